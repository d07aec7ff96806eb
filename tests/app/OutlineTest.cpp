// The outline in the window, driven with the mouse on its rows: double clicks enter and
// leave groups, two slow clicks on a selected name open its editor, hovering a row marks
// the component on the canvas, the row menu runs the window's commands, and the title
// bar's switch gives the outline the whole right column.
#include "CanvasWindowFixture.h"
#include "PCommon/Language/UMessageID.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "editor/canvas/UWireTextInputer.h"
#include "editor/outline/FrameOutlineTree.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString kOutlineControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Shape" x="20" y="100" w="80" h="30" zOrder="0"/>)"
    R"(<control controlID="g" controlTypeID="__group__" x="200" y="100" w="200" h="48" zOrder="1">)"
    R"(<groupChildrenDescriptors>)"
    R"(<control controlID="x" controlTypeID="Label" x="0" y="0" w="100" h="48" zOrder="0"/>)"
    R"(<control controlID="y" controlTypeID="Shape" x="100" y="0" w="100" h="48" zOrder="1"/>)"
    R"(</groupChildrenDescriptors></control>)"
    R"(<control controlID="b" controlTypeID="Shape" x="20" y="200" w="80" h="30" zOrder="2"/>)"
    R"(<control controlID="c" controlTypeID="Shape" x="20" y="300" w="80" h="30" zOrder="3"/>)");

class OutlineTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kOutlineControls);
        Outline()->Load();
        QApplication::processEvents();
        Outline()->Clock = [this] { return FNow; };
    }
    TOutlineTreeView* Outline() const { return W()->Parts().Outline; }
    QTreeWidget* Tree() const { return Outline()->Tree(); }
    QWidget* List() const { return Tree()->viewport(); }
    QTreeWidgetItem* Row(const QString& AID) const { return Outline()->ItemOf(Com(AID)); }
    QPoint At(const QString& AID, int AColumn = TOutlineTreeView::ColName) const
    {
        const QRect r = Tree()->visualItemRect(Row(AID));
        return QPoint(Tree()->header()->sectionPosition(AColumn) + 8, r.center().y());
    }
    void ClickRow(const QString& AID, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QTest::mouseClick(List(), Qt::LeftButton, AModifiers, At(AID));
        QApplication::processEvents();
    }
    void DoubleClickRow(const QPoint& AAt)
    {
        QTest::mouseClick(List(), Qt::LeftButton, Qt::NoModifier, AAt);
        QTest::mouseDClick(List(), Qt::LeftButton, Qt::NoModifier, AAt);
        QTest::mouseRelease(List(), Qt::LeftButton, Qt::NoModifier, AAt);
        QApplication::processEvents();
    }
    void HoverTo(const QPoint& AAt)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(AAt), List()->mapToGlobal(QPointF(AAt)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(List(), &e);
    }
    void RightClick(const QPoint& AAt)
    {
        QContextMenuEvent e(QContextMenuEvent::Mouse, AAt, List()->mapToGlobal(AAt));
        QApplication::sendEvent(List(), &e);
    }
    QStringList Selected() const
    {
        QStringList ids;
        for (TWireComponent* c : Worker()->ActiveGroup()->SelItems())
            ids << c->ID();
        return ids;
    }
    bool Reloaded() { return testsupport::waitUntil([this] { return Row("a") != nullptr; }); }

    qint64 FNow = 100000;
};

TEST_F(OutlineTest, DoubleClicksEnterAndLeaveGroupsAndTypeTextInPlace)
{
    ASSERT_TRUE(Row("g"));
    EXPECT_EQ(Row("x"), nullptr) << "a group's rows show once it is entered";
    EXPECT_TRUE(Row("g")->data(TOutlineTreeView::ColName, TOutlineTreeView::RoleGroup).toBool());
    EXPECT_FALSE(Row("a")->data(TOutlineTreeView::ColName, TOutlineTreeView::RoleGroup).toBool());

    // Entering is one step of the page's history, as on the canvas.
    const int steps = Steps();
    DoubleClickRow(At("g"));
    ASSERT_TRUE(testsupport::waitUntil([this] { return Worker()->ActiveGroup() == Com("g") && Row("x"); }));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Row("x")->parent(), Row("g"));
    EXPECT_EQ(Row("g")->child(0), Row("y")) << "the top-most child first";

    // A click on a child selects it inside the group.
    ClickRow("y");
    EXPECT_EQ(Selected(), QStringList{"y"});

    // The group's row again: it is left, and selected on the canvas.
    DoubleClickRow(At("g"));
    ASSERT_TRUE(testsupport::waitUntil([this] { return Worker()->ActiveGroup() == Root() && Row("a") && !Row("x"); }));
    EXPECT_EQ(Selected(), QStringList{"g"});
    EXPECT_EQ(Steps(), steps + 2);
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::waitUntil([this] { return Worker()->ActiveGroup() == Com("g") && Row("x"); }))
        << "undo enters the group again, and the outline follows";

    // A double click on the empty part of the list leaves the group as well.
    DoubleClickRow(QPoint(60, List()->height() - 4));
    ASSERT_TRUE(testsupport::waitUntil([this] { return Worker()->ActiveGroup() == Root() && Row("a"); }));

    // A component that takes text opens the in-place editor.
    Key(Qt::Key_Escape);
    DoubleClickRow(At("a"));
    TWireTextInputer* inputer = Worker()->TextInputer();
    ASSERT_TRUE(inputer);
    EXPECT_TRUE(inputer->isVisible());
    QTest::keyClick(inputer, Qt::Key_Escape);
    QApplication::processEvents();
}

TEST_F(OutlineTest, TwoSlowClicksOnASelectedNameOpenTheNameEditor)
{
    const auto editing = [this] { return static_cast<TOutlineTree*>(Tree())->IsEditingRow(); };
    const auto timer = [this] { return Outline()->findChild<QTimer*>("DelayEditorTimer"); };
    ClickRow("b");
    ASSERT_EQ(Selected(), QStringList{"b"});
    // 300 ms apart: too quick.
    FNow += 300;
    ClickRow("b");
    EXPECT_FALSE(timer()->isActive());
    // 800 ms after that: the editor opens 400 ms later.
    FNow += 800;
    ClickRow("b");
    EXPECT_TRUE(timer()->isActive());
    EXPECT_FALSE(editing());
    ASSERT_TRUE(testsupport::waitUntil(editing));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), Com("b")->Caption());
    CheckUndoRedo("slow-click rename", [&] {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "Header");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    });
    EXPECT_EQ(Com("b")->Caption(), "Header");
    ASSERT_TRUE(Reloaded());

    // 2.5 s apart: too slow.
    FNow += 5000;
    ClickRow("b");
    FNow += 2500;
    ClickRow("b");
    EXPECT_FALSE(timer()->isActive());

    // The first click on a row that was not selected only selects it.
    ClickRow("c");
    FNow += 800;
    ClickRow("c");
    EXPECT_TRUE(timer()->isActive());
    // A click elsewhere before the editor opens stops it.
    ClickRow("a");
    EXPECT_FALSE(timer()->isActive());
    QTest::qWait(450);
    EXPECT_FALSE(editing());
}

TEST_F(OutlineTest, HoveringARowMarksItsComponentOnTheCanvas)
{
    HoverTo(At("b"));
    EXPECT_TRUE(Com("b")->IsHovered());
    EXPECT_TRUE(Row("b")->data(TOutlineTreeView::ColName, TOutlineTreeView::RoleHovered).toBool());
    HoverTo(At("c"));
    EXPECT_FALSE(Com("b")->IsHovered());
    EXPECT_TRUE(Com("c")->IsHovered());
    EXPECT_FALSE(Row("b")->data(TOutlineTreeView::ColName, TOutlineTreeView::RoleHovered).toBool());
    // Leaving the list takes the mark away.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(List(), &leave);
    EXPECT_FALSE(Com("c")->IsHovered());

    // A locked component is not marked: the canvas would not pick it either.
    Click(QPointF(60, 215));
    Key(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(Com("b")->Locked());
    ASSERT_TRUE(Reloaded());
    HoverTo(At("b"));
    EXPECT_FALSE(Com("b")->IsHovered());
}

TEST_F(OutlineTest, TheRowMenuRunsTheWindowsCommandsOnTheRowsSelection)
{
    QStringList entries;
    for (QAction* a : Outline()->ItemPopupMenu()->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(entries, (QStringList{"Act_CopyCom", "Act_CopyComToBitmap", "Act_CutCom", "Act_PasteCom", "Act_CloneCom",
                                    "Act_DeleteCom", "-", "Act_MoveUpLayer", "Act_MoveDownLayer", "-", "Mn_Rename",
                                    "Act_LockCom"}));

    // A right click on a row that is not selected selects it first.
    ClickRow("a");
    CheckUndoRedo("clone from the row menu", [&] {
        EXPECT_TRUE(ChooseFromMenu([&] { RightClick(At("c")); }, "Act_CloneCom"));
        QApplication::processEvents();
    });
    EXPECT_EQ(Root()->Count(), 5);
    ASSERT_TRUE(Reloaded());
    EXPECT_EQ(Tree()->topLevelItemCount(), 5);

    ASSERT_TRUE(Reloaded());
    CheckUndoRedo("one layer down from the row menu", [&] {
        EXPECT_TRUE(ChooseFromMenu([&] { RightClick(At("b")); }, "Act_MoveDownLayer"));
    });
    EXPECT_LT(Com("b")->ZOrder(), Com("g")->ZOrder());

    ASSERT_TRUE(Reloaded());
    CheckUndoRedo("lock from the row menu", [&] {
        EXPECT_TRUE(ChooseFromMenu([&] { RightClick(At("c")); }, "Act_LockCom"));
    });
    EXPECT_TRUE(Com("c")->Locked());
    ASSERT_TRUE(Reloaded());
    // No menu on a locked row, nor on the eye column.
    RightClick(At("c"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    RightClick(At("a", TOutlineTreeView::ColVisible));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Rename opens the editor of the selected row.
    ASSERT_TRUE(ChooseFromMenu([&] { RightClick(At("a")); }, "Mn_Rename"));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Renamed");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Com("a")->Caption(), "Renamed");
    SaveAndReopenEqual();
}

TEST_F(OutlineTest, SelectionClicksKeepOrClearTheCanvasSelection)
{
    ClickRow("a");
    ClickRow("b", Qt::ControlModifier);
    ASSERT_EQ(Selected(), (QStringList{"a", "b"}));
    // A plain click on one of the selected rows selects it alone; Ctrl toggles rows.
    FNow += 100;
    ClickRow("a");
    EXPECT_EQ(Selected(), QStringList{"a"});
    ClickRow("c", Qt::ControlModifier);
    ClickRow("b", Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (QStringList{"a", "b", "c"}));
    ClickRow("c", Qt::ControlModifier);
    EXPECT_EQ(Selected(), (QStringList{"a", "b"}));
    // A plain click on a row outside the group being edited clears the selection.
    DoubleClickRow(At("g"));
    ASSERT_TRUE(testsupport::waitUntil([this] { return Worker()->ActiveGroup() == Com("g") && Row("x"); }));
    ClickRow("y");
    ASSERT_EQ(Selected(), QStringList{"y"});
    ClickRow("c");
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_EQ(Worker()->ActiveGroup(), Com("g"));
}

// Two components selected on the canvas; a click on one of their rows and Delete take that
// one only, whether the row was the first or the last picked.
TEST_F(OutlineTest, DeleteAfterAClickOnOneOfTheSelectedRowsTakesThatComponentOnly)
{
    for (const QString& picked : {QStringLiteral("b"), QStringLiteral("c")}) {
        Click(QPointF(60, 215));
        Click(QPointF(60, 315), Qt::ShiftModifier);
        ASSERT_EQ(Selected().size(), 2);
        ASSERT_TRUE(Reloaded());
        FNow += 3000;
        ClickRow(picked);
        EXPECT_EQ(Selected(), QStringList{picked});
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, Qt::Key_Delete);
        QApplication::processEvents();
        EXPECT_EQ(Com(picked), nullptr) << picked.toStdString();
        const QString other = picked == QLatin1String("b") ? QStringLiteral("c") : QStringLiteral("b");
        EXPECT_TRUE(Com(other)) << "deleting " << picked.toStdString() << " took " << other.toStdString() << " too";
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(Com("b") && Com("c"));
    }
}

TEST_F(OutlineTest, TheSizeSwitchGivesTheOutlineTheWholeColumnAndBack)
{
    QWidget* properties = W()->findChild<QWidget*>("Lay_Properties");
    ASSERT_TRUE(properties);
    EXPECT_TRUE(properties->isVisible());
    EXPECT_EQ(Outline()->findChild<QLabel*>("Lab_Title")->text(), MessageTexts[msgComOutline]);
    QWidget* icon = Outline()->ExpandIcon();
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_EQ(Outline()->ExpandState(), TLibsExpandState::esMax);
    EXPECT_FALSE(properties->isVisible());
    EXPECT_EQ(GetAppOption()->GetMainView()->OutlinePanelExpandState, TLibsExpandState::esMax);
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_EQ(Outline()->ExpandState(), TLibsExpandState::esNormal);
    EXPECT_TRUE(properties->isVisible());
    EXPECT_EQ(GetAppOption()->GetMainView()->OutlinePanelExpandState, TLibsExpandState::esNormal);
}

// Many rows: a component picked on the canvas whose row is out of view scrolls it in.
class OutlineScrollTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        QString controls;
        for (int i = 0; i < 60; ++i)
            controls += QStringLiteral(R"(<control controlID="r%1" controlTypeID="Shape" x="%2" y="%3" w="30" h="20" zOrder="%1"/>)")
                            .arg(i)
                            .arg(20 + (i % 10) * 40)
                            .arg(100 + (i / 10) * 30);
        OpenPageWith(controls);
        W()->Parts().Outline->Load();
        QApplication::processEvents();
    }
};

TEST_F(OutlineScrollTest, ACanvasPickScrollsItsRowIntoView)
{
    QTreeWidget* tree = W()->Parts().Outline->Tree();
    const auto inView = [&](const QString& AID) {
        const QRect r = tree->visualItemRect(W()->Parts().Outline->ItemOf(Com(AID)));
        return tree->viewport()->rect().contains(r);
    };
    ASSERT_FALSE(inView("r0")) << "the bottom row starts out of view";
    Click(QPointF(35, 110));
    ASSERT_EQ(Worker()->ActiveGroup()->GetSelOneItem(), Com("r0"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return inView("r0"); }));
    // And back up to the top row.
    Click(QPointF(20 + 9 * 40 + 15, 100 + 5 * 30 + 10));
    ASSERT_EQ(Worker()->ActiveGroup()->GetSelOneItem(), Com("r59"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return inView("r59"); }));
}

} // namespace
