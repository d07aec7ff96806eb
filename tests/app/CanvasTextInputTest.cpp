// Typing a component's text in place on the shown window: double click or F2 opens the
// floating editor, Enter, Escape and a click elsewhere end it, and a changed text is one
// undo step.
#include "CanvasWindowFixture.h"

#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UWireTextInputer.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>

namespace {

// Drives the in-place text editor with simulated clicks and keys, then checks the component's
// text, the undo header and the page DOM. Each test starts on a page with the same three controls:
// two that take text and an image that does not. The editor helpers send keys to whichever editor
// is current, while the fixture's Key and Click go to the canvas viewport, so the choice of helper
// decides who receives the input. Text, header and DOM are read before an edit and compared after
// commit, cancel, undo or redo.
const QString kTextControls = QStringLiteral(
    R"(<control controlID="lab" controlTypeID="Label" x="40" y="60" w="120" h="24" zOrder="0"/>)"
    R"(<control controlID="area" controlTypeID="TextArea" x="40" y="200" w="200" h="120" zOrder="1"/>)"
    R"(<control controlID="img" controlTypeID="Image" x="300" y="60" w="80" h="40" zOrder="2"/>)");

class CanvasTextInputTest : public CanvasWindowTest {
protected:
    // OpenPageWith runs the base window set-up itself, so no separate call to the base SetUp is
    // needed here.
    void SetUp() override { OpenPageWith(kTextControls); }
    TWireTextInputer* Inputer() const { return Worker()->TextInputer(); }
    // Reads the component, not the open editor, so during typing it still gives the uncommitted
    // text. The cast result is used unchecked: the ID must name an existing component that
    // implements IComTextInputer.
    QString TextOf(const QString& AID) const
    {
        return dynamic_cast<IComTextInputer*>(Com(AID))->GetInputText();
    }
    // Only differences matter: tests compare with a value taken earlier, so whatever the header
    // stood at after loading the page plays no part.
    int Steps() const { return Worker()->GetUndoManager()->CurrentPage()->Header(); }
    void TypeInEditor(const QString& AText)
    {
        // The editor is looked up on each call, so the same helper serves the single-line edit and
        // the memo.
        QTest::keyClicks(Inputer()->CurrentEditor(), AText);
        QApplication::processEvents();
    }
    void KeyInEditor(Qt::Key AKey)
    {
        QTest::keyClick(Inputer()->CurrentEditor(), AKey);
        QApplication::processEvents();
    }
};

TEST_F(CanvasTextInputTest, DoubleClickTypeEnterIsOneUndoStep)
{
    const QString old = TextOf("lab");
    const int steps = Steps();
    // Taken before the double click, so the comparison after Ctrl+Z also covers anything that
    // selecting or opening the editor might have changed.
    const QString before = PageDom(Worker());
    DoubleClick(Bounds("lab").center());
    ASSERT_TRUE(Inputer()->isVisible());
    EXPECT_FALSE(Inputer()->IsMultiLine());
    EXPECT_EQ(Inputer()->parentWidget(), W()) << "the editor lies on the window";
    EXPECT_EQ(Inputer()->Edit()->selectedText(), old) << "the whole text is selected";
    EXPECT_FALSE(Worker()->GetUndoManager()->Enable()) << "no recording while typing";
    EXPECT_EQ(QApplication::focusWidget(), Inputer()->Edit());

    TypeInEditor("Hel");
    // Away to another window and back: the typing goes on in the editor.
    ASSERT_TRUE(ActivateAnew(W()));
    EXPECT_EQ(QApplication::focusWidget(), Inputer()->Edit());
    TypeInEditor("lo");
    EXPECT_EQ(TextOf("lab"), old) << "the component changes only at the end";
    KeyInEditor(Qt::Key_Return);
    EXPECT_FALSE(Inputer()->isVisible());
    EXPECT_TRUE(Worker()->GetUndoManager()->Enable());
    EXPECT_EQ(TextOf("lab"), "Hello");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(Worker()->CurrentPage()->IsModified());
    const QString typed = PageDom(Worker());

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TextOf("lab"), old);
    // An empty difference means the two pages are equal; comparing the DOM catches side effects
    // that the label's text alone would not show.
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(TextOf("lab"), "Hello");
    EXPECT_EQ(DomDifference(typed, PageDom(Worker())).toStdString(), "");
}

TEST_F(CanvasTextInputTest, EscapeAndUnchangedCommitsRecordNothing)
{
    const QString old = TextOf("lab");
    const int steps = Steps();
    Click(Bounds("lab").center());
    Key(Qt::Key_F2);
    ASSERT_TRUE(Inputer()->isVisible()) << "F2 opens the editor";
    TypeInEditor("Dropped");
    KeyInEditor(Qt::Key_Escape);
    EXPECT_FALSE(Inputer()->isVisible());
    EXPECT_EQ(TextOf("lab"), old);
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(Worker()->GetUndoManager()->Enable());

    // Enter on the canvas opens it as well; committing the same text records nothing.
    Key(Qt::Key_Return);
    // No click comes in between: the label must still be selected after Escape for Return to
    // reopen its editor.
    ASSERT_TRUE(Inputer()->isVisible());
    KeyInEditor(Qt::Key_Return);
    EXPECT_EQ(TextOf("lab"), old);
    EXPECT_EQ(Steps(), steps);

    // An image takes no text.
    Click({340, 80});
    // The point clicked is the image's centre, 300 + 80/2 and 60 + 40/2, so F2 acts on a selected
    // component and not on an empty selection.
    Key(Qt::Key_F2);
    EXPECT_FALSE(Inputer()->isVisible());
}

TEST_F(CanvasTextInputTest, ClickElsewhereCommitsAndTheMemoKeepsLineBreaks)
{
    const QString before = PageDom(Worker());
    DoubleClick({100, 260});
    ASSERT_TRUE(Inputer()->isVisible());
    ASSERT_TRUE(Inputer()->IsMultiLine());
    // A third of the window height, rounded to the nearest integer: a height of 800 gives 266.67
    // and so 267.
    EXPECT_EQ(Inputer()->height(), int(std::nearbyint(W()->height() / 3.0)));
    TypeInEditor("one");
    KeyInEditor(Qt::Key_Return);
    EXPECT_TRUE(Inputer()->isVisible()) << "Enter makes a new line in the memo";
    TypeInEditor("two");
    // Read after the typing but before the click, so the one extra step can only come from the
    // commit.
    const int steps = Steps();
    // A press on the empty page, away from the editor.
    const QPointF away(600, 500);
    // The editor is a child of the window, so the point is mapped from the viewport to window
    // coordinates first. Click sends its event straight to the viewport whatever lies on top, so
    // this guard keeps the click one that a user could really make.
    ASSERT_FALSE(Inputer()->geometry().contains(Area()->viewport()->mapTo(W(), ViewOf(away))));
    Click(away);
    EXPECT_FALSE(Inputer()->isVisible());
    EXPECT_EQ(TextOf("area"), "one\ntwo");
    EXPECT_EQ(Steps(), steps + 1);
    const QString typed = PageDom(Worker());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(TextOf("area"), "one\ntwo");
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(typed, PageDom(Worker())).toStdString(), "");
}

TEST_F(CanvasTextInputTest, SingleLineDropsPastedLineBreaksAndMemoStopsAtItsLimit)
{
    Click(Bounds("lab").center());
    Key(Qt::Key_F2);
    ASSERT_TRUE(Inputer()->isVisible());
    QGuiApplication::clipboard()->setText("a\r\nb\nc");
    QTest::keyClick(Inputer()->Edit(), Qt::Key_V, Qt::ControlModifier);
    // Both kinds of line break vanish without leaving a space, and the text after the first break
    // is kept.
    EXPECT_EQ(Inputer()->Edit()->text(), "abc");
    KeyInEditor(Qt::Key_Return);
    EXPECT_EQ(TextOf("lab"), "abc");

    Click({100, 260});
    Key(Qt::Key_F2);
    ASSERT_TRUE(Inputer()->IsMultiLine());
    QGuiApplication::clipboard()->setText(QString(TMemoInputer::kMaxLength + 50, QLatin1Char('x')));
    QTest::keyClick(Inputer()->Memo(), Qt::Key_V, Qt::ControlModifier);
    // The paste is 50 characters too long; an exact match with the limit shows that it is cut, not
    // refused as a whole.
    EXPECT_EQ(Inputer()->Memo()->toPlainText().size(), TMemoInputer::kMaxLength);
    KeyInEditor(Qt::Key_Escape);
}

TEST_F(CanvasTextInputTest, EditorStaysInsideTheWindow)
{
    // Negative coordinates become 0.
    Inputer()->SetMaster(Com("lab"));
    Inputer()->Popup(-30, -20);
    EXPECT_EQ(Inputer()->pos(), QPoint(0, 0));
    Inputer()->Close(TWireTextInputer::crCancel);
    // Below and right of the window: pulled in so that all of it shows.
    Inputer()->Popup(5000, 5000);
    // QRect::right() is left + width - 1, so one is added to get the outer edge; bottom() works
    // the same way.
    EXPECT_EQ(Inputer()->geometry().right() + 1, W()->width());
    EXPECT_EQ(Inputer()->geometry().bottom() + 1, W()->height());
    EXPECT_EQ(Inputer()->width(), TWireTextInputer::kWidth);
    Inputer()->Close(TWireTextInputer::crCancel);
    EXPECT_THROW(Inputer()->SetMaster(Com("img")), std::exception);
}

TEST_F(CanvasTextInputTest, DeletingTheEditedComponentDropsTheEdit)
{
    const int count = Root()->Count();
    DoubleClick(Bounds("lab").center());
    ASSERT_TRUE(Inputer()->isVisible());
    TypeInEditor("never");
    // Becomes null by itself if the deletion destroys the component, so the check below works
    // whether the object is freed or kept alive.
    QPointer<TWireComponent> lab = Com("lab");
    const QString old = TextOf("lab");
    // Called directly because the keyboard focus is in the editor, where a Delete key would edit
    // the text. The double click has already selected the label.
    Root()->DeleteSelComs();
    EXPECT_EQ(Root()->Count(), count - 1);
    EXPECT_FALSE(Inputer()->isVisible());
    if (lab) {
        EXPECT_EQ(dynamic_cast<IComTextInputer*>(lab.data())->GetInputText(), old);
    }
    // Undo brings it back as it was.
    Key(Qt::Key_Z, Qt::ControlModifier);
    // Looked up by ID again, since undo may bring back a different object from the one deleted.
    EXPECT_EQ(TextOf("lab"), old);
    EXPECT_TRUE(Worker()->GetUndoManager()->Enable());
}

TEST_F(CanvasTextInputTest, SpaceBarOverTheSelectedTextComponentTypesInPlace)
{
    Click(Bounds("lab").center());
    const QPoint over = Area()->viewport()->mapToGlobal(ViewOf(Bounds("lab").center()));
    QCursor::setPos(over);
    // The space bar case depends on the real pointer position, which synthetic mouse events do not
    // set, so the test is skipped where setPos has no effect.
    if (QCursor::pos() != over)
        GTEST_SKIP() << "this platform does not move the pointer";
    FocusPage();
    // Press and release are sent separately: the editor must open on the press alone, and the
    // release then goes to the editor, which has taken over the keyboard.
    QTest::keyPress(Area()->viewport(), Qt::Key_Space);
    ASSERT_TRUE(Inputer()->isVisible()) << "no panning: the text opens";
    EXPECT_FALSE(Worker()->IsDragging());
    QTest::keyRelease(Inputer()->CurrentEditor(), Qt::Key_Space);
    KeyInEditor(Qt::Key_Escape);
    // Away from it, the space bar pans as before.
    QCursor::setPos(Area()->viewport()->mapToGlobal(ViewOf({600, 500})));
    FocusPage();
    QTest::keyPress(Area()->viewport(), Qt::Key_Space);
    EXPECT_FALSE(Inputer()->isVisible());
    // Releases the key so that it is not left held down when the test ends.
    QTest::keyRelease(Area()->viewport(), Qt::Key_Space);
}

} // namespace
