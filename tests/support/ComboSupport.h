#pragma once
// Choosing a combo box entry the way a keyboard user does.
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

namespace testsupport {

// Focuses the combo, opens its list with F4, moves to the entry with the text by arrow
// keys and takes it with Return: one choice, as the combo reports it. False when no entry
// has the text or the list did not open and close.
inline bool ChooseByKeys(QComboBox* ACombo, const QString& AText)
{
    const int target = ACombo ? ACombo->findText(AText) : -1;
    if (target < 0)
        return false;
    ACombo->setFocus();
    QTest::keyClick(ACombo, Qt::Key_F4);
    QAbstractItemView* view = ACombo->view();
    if (!waitUntil([view] { return view->isVisible(); }, 5000))
        return false;
    while (view->currentIndex().row() < target)
        QTest::keyClick(view, Qt::Key_Down);
    while (view->currentIndex().row() > target)
        QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
    if (!waitUntil([view] { return !view->isVisible(); }, 5000))
        return false;
    // The offscreen platform does not hand activation back from a closed list; a desktop
    // does, and toasts show over the active form.
    ACombo->window()->activateWindow();
    (void)QTest::qWaitForWindowActive(ACombo->window());
    return true;
}

} // namespace testsupport
