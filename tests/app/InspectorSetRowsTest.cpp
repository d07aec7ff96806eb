// The inspector's rows of set values, driven with the mouse: the border-side selector of a
// rectangle shape and the head check boxes of an arrow. Each change is one step of the page,
// undone and redone, saved and read back.
#include "CanvasWindowFixture.h"
#include "PCommon/Language/UMessageID.h"

#include "Libs/KvComs/KvSetControls.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "editor/inspector/UWirePropertyPanel.h"

#include <QCheckBox>
#include <QTest>
#include <stdexcept>

namespace {

// Drives the inspector's editors for properties that hold a set of values: the border sides of a
// shape and the heads of an arrow. The window tests open a page with one of each, select by
// clicking a point on the canvas, fetch the row's editor by property name and click its parts. The
// result is then read from the component, from the editor and from the undo history. The last two
// tests use the widgets alone, without a window, to pin down how text and bits map to elements.
const QString kSetControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Arrow" x="100" y="100" w="10" h="10" zOrder="0">)"
    R"(<startPoint>(0,0)</startPoint><endPoint>(160,120)</endPoint><controlPoint>(160,0)</controlPoint></control>)"
    R"(<control controlID="s" controlTypeID="Shape" x="400" y="100" w="80" h="60" zOrder="1"/>)");

class InspectorSetRowsTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kSetControls);
        W()->resize(1400, 900);
        QApplication::processEvents();
    }
    // Escape closes the pop-up; the window takes the activation back, as on a desktop.
    void ClosePopup(TRectangleBorderModeSelector* ASelector)
    {
        // The pop-up may have closed by itself already, in which case no Escape is sent.
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(ASelector->IsPopup());
        // The callers run this inside the edit given to CheckUndoRedo, so the window is active
        // again before the check goes on.
        ASSERT_TRUE(ActivateAnew(W()));
    }
    template <class T>
    T* Editor(const QString& AProp) const
    {
        // Null when the property has no editor and also when its editor is of another class, so
        // callers assert before use.
        return qobject_cast<T*>(W()->Parts().PropContainer->EditorOf(AProp));
    }
};

TEST_F(InspectorSetRowsTest, TheBorderSideSelectorSwitchesARectanglesSidesOneStepEach)
{
    Click(QPointF(440, 130));
    auto* selector = Editor<TRectangleBorderModeSelector>("BorderMode");
    ASSERT_TRUE(selector);
    ASSERT_TRUE(selector->isVisible());
    // 15 is 1 for left, 2 for top, 4 for right and 8 for bottom.
    EXPECT_EQ(selector->Border(), 15) << "all four sides";
    CheckUndoRedo("left side off", [&] {
        QTest::mouseClick(selector, Qt::LeftButton);
        ASSERT_TRUE(selector->IsPopup());
        QWidget* left = selector->Panel()->findChild<QWidget*>("LeftBorder");
        QTest::mouseClick(left, Qt::LeftButton, {}, QPoint(left->width() / 2, left->height() / 2));
        QApplication::processEvents();
        ClosePopup(selector);
    });
    // Clearing left takes 1 from 15. The component gives the remaining 14 as names joined by bars,
    // the selector as bits.
    EXPECT_EQ(Com("s")->GetComponentPropValue("BorderMode").toString(), "bmTop|bmRight|bmBottom");
    EXPECT_EQ(selector->Border(), 2 | 4 | 8);
    // The bottom as well, from the open pop-up.
    CheckUndoRedo("bottom side off", [&] {
        QTest::mouseClick(selector, Qt::LeftButton);
        ASSERT_TRUE(selector->IsPopup());
        QWidget* bottom = selector->Panel()->findChild<QWidget*>("BottomBorder");
        QTest::mouseClick(bottom, Qt::LeftButton, {}, QPoint(bottom->width() / 2, bottom->height() / 2));
        QApplication::processEvents();
        ClosePopup(selector);
    });
    // Clearing bottom takes 8 from 14 and leaves 6, top and right. The first change must still be
    // in force here.
    EXPECT_EQ(selector->Border(), 2 | 4);
    SaveAndReopenEqual();
}

TEST_F(InspectorSetRowsTest, TheHeadCheckBoxesSwitchAnArrowsHeadsOneStepEach)
{
    // The curve runs from (100, 100) to (260, 220) with its control point at (260, 100). Halfway
    // along, a quadratic curve is at 100 + 0.5 * 160 + 0.25 * 160 = 220 across and 100 + 0.25 *
    // 120 = 130 down, so this click hits the line itself.
    Click(QPointF(220, 130));
    ASSERT_EQ(Worker()->ActiveGroup()->GetSelOneItem(), Com("a"));
    auto* panel = Editor<TSetPropPanel>("ArrowPointShowModes");
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->isVisible());
    QCheckBox* start = panel->BoxOf("waStartArrow");
    QCheckBox* end = panel->BoxOf("waEndArrow");
    ASSERT_TRUE(start && end);
    EXPECT_EQ(start->text(), MessageTexts[msgPropArrowShowModeStartArrow]);
    EXPECT_FALSE(start->isChecked() || end->isChecked()) << "this arrow has no heads";
    // Looks the arrow up at each call, because the project is closed and reopened below and a
    // stored pointer would not outlive that.
    const auto heads = [&] { return Com("a")->GetComponentPropValue("ArrowPointShowModes").toInt(); };
    // (The arrow's bounds grow with its heads, so the page is compared by the heads alone.)
    const int steps = Steps();
    // Six pixels from the left edge lies on the box itself; the middle of a wide row could fall
    // beyond its text.
    QTest::mouseClick(end, Qt::LeftButton, {}, QPoint(6, end->height() / 2));
    QApplication::processEvents();
    // The end head counts 2 and the start head 1, so the value goes 0, 2, 3, and the undo below
    // returns it to 2.
    EXPECT_EQ(heads(), 2);
    EXPECT_EQ(Steps(), steps + 1);
    QTest::mouseClick(start, Qt::LeftButton, {}, QPoint(6, start->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(heads(), 3);
    EXPECT_TRUE(start->isChecked() && end->isChecked());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(heads(), 2);
    EXPECT_FALSE(start->isChecked()) << "the row follows the undo";
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(heads(), 3);
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker() && Com("a"));
    EXPECT_EQ(heads(), 3);
}

TEST(SetPropPanel, ChecksTheNamedElementsAndRefusesWithoutElements)
{
    TSetPropPanel panel;
    // Without elements there is nothing to match a name against, so reading and setting both
    // throw.
    EXPECT_THROW(panel.Value(), std::runtime_error);
    EXPECT_THROW(panel.SetValue("a"), std::runtime_error);
    panel.SetElements({"first", "second", "third"}, {"First", "", "Third"});
    EXPECT_EQ(panel.BoxOf("second")->text(), "second") << "the name without a text";
    // Names may be separated by commas or spaces and may be quoted, and they come back joined by
    // plain commas. "First" is the text of an element, not its name, and matching minds the case,
    // so it checks nothing. One panel serves the whole list, so a value must also clear what the
    // one before it had checked.
    struct {
        const char* Text;
        const char* Value;
    } cases[] = {{"first,third", "first,third"}, {"second third", "second,third"}, {"\"first\", second", "first,second"},
                 {"", ""}, {"First", ""}};
    for (const auto& c : cases) {
        panel.SetValue(c.Text);
        EXPECT_EQ(panel.Value(), c.Value) << c.Text;
    }
}

TEST(BorderModeSelector, TheSidesAreBitsLeftTopRightBottom)
{
    TRectangleBorderModeSelector selector;
    // 5 is 1 + 4, left and right, which would come out as other sides if the bit order changed.
    selector.SetBorder(5);
    EXPECT_TRUE(selector.Panel()->findChild<TRectangleBorderShower*>("LeftBorder")->Selected());
    EXPECT_TRUE(selector.Panel()->findChild<TRectangleBorderShower*>("RightBorder")->Selected());
    EXPECT_FALSE(selector.Panel()->findChild<TRectangleBorderShower*>("TopBorder")->Selected());
    EXPECT_FALSE(selector.Panel()->findChild<TRectangleBorderShower*>("BottomBorder")->Selected());
    EXPECT_EQ(selector.Border(), 5);
}

} // namespace
