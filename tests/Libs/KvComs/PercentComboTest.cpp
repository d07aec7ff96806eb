// The percentage box: what its text is read as, its bounds, and when it tells its owner.
#include "Libs/KvComs/KvPercentCombo.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(PercentComboEdit, TextIsNormalisedAndReadWithinTheSteps)
{
    // Blanks around the text and leading zeros go, and everything after the first percent sign is
    // cut, so "12%%3" gives "12%". A missing sign is not added, and a sign without digits leaves
    // nothing.
    const struct { const char* Text; const char* Normalised; } texts[] = {
        {"  50% ", "50%"}, {"0075", "75"}, {"12%%3", "12%"}, {"%", ""}, {"", ""}, {"007%", "7%"}};
    for (const auto& t : texts)
        EXPECT_EQ(TPercentComboEdit::NormaliseText(t.Text), t.Normalised) << t.Text;

    TPercentComboEdit box;
    EXPECT_EQ(box.MinValue(), 6);
    EXPECT_EQ(box.MaxValue(), 400);
    // Numbers are brought into the range 6 to 400, and text without a number reads as 100.
    const struct { const char* Text; int Value; } values[] = {{"50%", 50}, {"1000", 400}, {"2", 6}, {"%", 100}};
    for (const auto& v : values) {
        box.setEditText(v.Text);
        EXPECT_EQ(box.Value(), v.Value) << v.Text;
    }
    // A bound of -1 switches that limit off. Without any items the bounds become 0 and 100.
    box.SetMinValue(-1);
    box.SetMaxValue(-1);
    box.setEditText("2");
    EXPECT_EQ(box.Value(), 2) << "unbounded";
    box.SetItems({});
    EXPECT_EQ(box.MinValue(), 0);
    EXPECT_EQ(box.MaxValue(), 100);
}

TEST(PercentComboEdit, SettingTheValueIsSilentAndEnterTellsTheOwner)
{
    TPercentComboEdit box;
    QList<int> told;
    QObject::connect(&box, &TPercentComboEdit::ValueChosen, &box, [&told](int AValue) { told << AValue; });
    box.SetValue(500);
    EXPECT_EQ(box.currentText(), "400%") << "kept within the last step";
    EXPECT_TRUE(told.isEmpty());
    box.show();
    // The typed digits have to replace "400%" instead of being added to it.
    box.lineEdit()->selectAll();
    QTest::keyClicks(box.lineEdit(), "80");
    EXPECT_TRUE(told.isEmpty()) << "typing alone does not zoom";
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(told, QList<int>({80}));
    // The box still takes the typing, but Return no longer raises ValueChosen, so the list of told
    // values stays as it was.
    box.SetAllowCauseChange(false);
    box.lineEdit()->selectAll();
    QTest::keyClicks(box.lineEdit(), "90");
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(told, QList<int>({80})) << "changes held back";
    // Letters cannot be typed.
    box.lineEdit()->selectAll();
    // Only the 5 gets through, and no percent sign is added during typing.
    QTest::keyClicks(box.lineEdit(), "a5b");
    EXPECT_EQ(box.currentText(), "5");
}
