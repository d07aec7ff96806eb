// After a component is placed from the catalogue (dropped or double-clicked) it is selected
// and the canvas has the keyboard: the arrows move it and F2 edits its text, whatever had
// the keyboard before. Redo answers the Linux desktop's Ctrl+Shift+Z as well as Ctrl+Y.
#include "CanvasWindowFixture.h"

#include "app/FrameComCatalog.h"
#include "components/model/UWireComponentEditor.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UWireTextInputer.h"

namespace {

// Places components from the catalogue strip with real drag, mouse and key events and checks that
// the keyboard goes to the canvas afterwards, and that two shortcuts redo. A test takes the single
// selected component as the one just placed, then sends keys to whichever widget holds the
// application's focus. If the strip kept the keyboard, the arrows would go there and the
// component's position would not change, which is what the comparisons catch. One arrow press
// counts as one content unit.
class InsertKeyboardTest : public CanvasWindowTest {
protected:
    // Starting from an empty page is what lets the first test expect exactly two components at its
    // end.
    void SetUp() override { OpenPageWith(QString()); }
    TComCatalogList* Basic() const { return W()->Parts().ComCatalog->BasicList(); }
    // Returns null when the strip holds no entry of that kind, so callers assert on the result
    // before using it.
    QListWidgetItem* Entry(const QString& AType) const
    {
        for (int i = 0; i < Basic()->count(); ++i)
            if (TFrame_ComCatalog::TypeIDOfItem(Basic()->item(i)) == AType)
                return Basic()->item(i);
        return nullptr;
    }
    // Null unless exactly one component is selected, so a placement that leaves nothing or several
    // selected fails at the caller's check.
    TWireComponent* Selected() const
    {
        const auto& sel = Worker()->ActiveGroup()->SelItems();
        return sel.size() == 1 ? sel.first() : nullptr;
    }
    // A key where the keyboard is, as the user types it.
    void Type(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        // The focus is read anew at each press instead of naming the canvas; a fixed target would
        // hide a keyboard left elsewhere.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, AKey, AModifiers);
        QApplication::processEvents();
    }
    // The cast is dereferenced directly, so pass a component that implements IComTextInputer.
    QString TextOf(TWireComponent* ACom) const { return dynamic_cast<IComTextInputer*>(ACom)->GetInputText(); }
};

TEST_F(InsertKeyboardTest, ArrowsAndF2ActOnTheComponentJustPlaced)
{
    // Dropped from the catalogue strip, which had the keyboard.
    QListWidgetItem* label = Entry(QStringLiteral("Label"));
    ASSERT_NE(label, nullptr);
    // The strip takes the keyboard first; otherwise the focus check below could pass just because
    // the canvas had it all along.
    Basic()->setFocus();
    const QPoint target = Area()->viewport()->mapToGlobal(ViewOf({200, 150}));
    ASSERT_TRUE(DragListItemTo(W(), Basic(), label, target));
    TWireComponent* dropped = Selected();
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->TypeID(), "Label");
    EXPECT_TRUE(QApplication::focusWidget() == Area() || QApplication::focusWidget() == Area()->viewport())
        << "the canvas has the keyboard, not "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() + " "
                + QApplication::focusWidget()->metaObject()->className() : std::string("nothing"));
    Type(Qt::Key_Right);
    Type(Qt::Key_Down);
    // Dropped at (200, 150), then one step right and one down: (201, 151).
    EXPECT_EQ(QPointF(dropped->X(), dropped->Y()), QPointF(201, 151)) << "the arrows move the new label";
    Type(Qt::Key_F2);
    ASSERT_TRUE(Worker()->TextInputer()->isVisible()) << "F2 edits the new label";
    QTest::keyClicks(Worker()->TextInputer()->CurrentEditor(), QStringLiteral("Named"));
    QTest::keyClick(Worker()->TextInputer()->CurrentEditor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(TextOf(dropped), "Named");

    // Double-clicked in the strip: the strip had the keyboard and the click.
    QListWidgetItem* button = Entry(QStringLiteral("Button"));
    ASSERT_NE(button, nullptr);
    // visualItemRect gives a clickable place only when the entry is scrolled into view.
    Basic()->scrollToItem(button);
    QApplication::processEvents();
    Basic()->setFocus();
    QTest::mouseDClick(Basic()->viewport(), Qt::LeftButton, Qt::NoModifier, Basic()->visualItemRect(button).center());
    QApplication::processEvents();
    TWireComponent* placed = Selected();
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(placed->TypeID(), "Button");
    // A double click names no target point, so the spot is read here and the move is judged
    // relative to it.
    const QPointF at(placed->X(), placed->Y());
    Type(Qt::Key_Left);
    EXPECT_EQ(QPointF(placed->X(), placed->Y()), at - QPointF(1, 0));
    EXPECT_EQ(Root()->Count(), 2);
}

TEST_F(InsertKeyboardTest, CtrlShiftZRedoesAsCtrlYDoes)
{
    QListWidgetItem* label = Entry(QStringLiteral("Label"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(DragListItemTo(W(), Basic(), label, Area()->viewport()->mapToGlobal(ViewOf({80, 60}))));
    TWireComponent* placed = Selected();
    ASSERT_NE(placed, nullptr);
    Type(Qt::Key_Right);
    ASSERT_EQ(placed->X(), 81);
    // One undo takes back the move alone, 81 to 80, and leaves the placement, so the component is
    // still there to be read.
    Type(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(placed->X(), 80);
    Type(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(placed->X(), 81) << "Ctrl+Shift+Z redoes";
    // Undone once more so that Ctrl+Y has a step to redo; without this X would be 81 already and
    // prove nothing.
    Type(Qt::Key_Z, Qt::ControlModifier);
    Type(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(placed->X(), 81) << "Ctrl+Y still redoes";
}

} // namespace
