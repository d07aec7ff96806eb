// The icon and label in the window: its text typed in place after a double click, one
// undo step, the component growing with its text.
#include "CanvasWindowFixture.h"
#include "app/UPageInserter.h"

#include "components/kinds/UWireIconButtons.h"
#include "components/kinds/UWireLabels.h"
#include "editor/canvas/UWireTextInputer.h"

// Edits an inserted icon label through the canvas's in-place editor, then compares its text, width
// and undo count with values saved before the double click.
class IconButtonWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override { OpenPageWith(QString()); }
};

TEST_F(IconButtonWindowTest, ItsTextIsTypedInPlaceAsOneStep)
{
    auto* label = qobject_cast<TWireIconLabel2*>(W()->Parts().Inserter->InsertComponentAt(QStringLiteral("IconLabel2"), false, 100, 100));
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->Count(), 4);
    const QString old = label->Text();
    const double width = label->Width();
    // The child's position is relative to the component, so both positions are added, plus half
    // the child's size, to hit the middle of the text.
    const QPointF inText = label->pos() + label->LabelChild()->pos()
        + QPointF(label->LabelChild()->Width() / 2, label->LabelChild()->Height() / 2);
    // Read after the insertion, so that only steps added by the edit count.
    const int steps = Steps();
    DoubleClick(inText);
    TWireTextInputer* inputer = Worker()->TextInputer();
    ASSERT_TRUE(inputer->isVisible());
    QTest::keyClicks(inputer->CurrentEditor(), QStringLiteral("Notifications"));
    QTest::keyClick(inputer->CurrentEditor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(label->Text(), "Notifications");
    EXPECT_GT(label->Width(), width) << "the component follows its text";
    // A text child 80 wide must give a component 84 wide.
    EXPECT_EQ(label->Width(), label->LabelChild()->Width() + 4);
    // Thirteen typed letters, Return and the resize together add one step, so a single Ctrl+Z must
    // restore both text and width.
    EXPECT_EQ(Steps(), steps + 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(label->Text(), old);
    EXPECT_EQ(label->Width(), width);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(label->Text(), "Notifications");
}
