#pragma once
// Choosing a combo box entry the way a keyboard user does.
#include <QComboBox>
#include <QTest>

namespace testsupport {

// Focuses the combo and moves to the entry with the text by arrow keys (each move is the
// user's choice, as the combo reports it); false when no entry has the text.
inline bool ChooseByKeys(QComboBox* ACombo, const QString& AText)
{
    const int target = ACombo ? ACombo->findText(AText) : -1;
    if (target < 0)
        return false;
    ACombo->setFocus();
    while (ACombo->currentIndex() < target)
        QTest::keyClick(ACombo, Qt::Key_Down);
    while (ACombo->currentIndex() > target)
        QTest::keyClick(ACombo, Qt::Key_Up);
    return true;
}

} // namespace testsupport
