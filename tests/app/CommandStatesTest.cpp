// The commands' states follow what changed them at once: the next key finds its command
// enabled or disabled as the page now is, with no idle pass of the event loop between an
// edit and that key.
#include "CanvasWindowFixture.h"

#include "PCommon/PageTree/FrameProjectPanel.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "editor/outline/FrameOutlineTree.h"

#include <QAction>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <map>

namespace {

// Simulated clicks and keys drive the window, and tables say which commands must then be enabled.
// The first test runs a chain of steps over one page, where a step starts from the selection, undo
// history and stacking the step before it left, so steps cannot be reordered or dropped alone. The
// second adds a folder to the page tree and compares two panel buttons with the position of the
// clicked row. The three shapes here do not overlap and have z orders 0 to 2, so "c" starts on top
// and "a" at the back.
const QString kStatesControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Shape" x="20" y="100" w="80" h="30" zOrder="0"/>)"
    R"(<control controlID="b" controlTypeID="Shape" x="120" y="160" w="60" h="30" zOrder="1"/>)"
    R"(<control controlID="c" controlTypeID="Shape" x="40" y="300" w="60" h="30" zOrder="2"/>)");

class CommandStatesTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kStatesControls);
        Outline()->Load();
        QApplication::processEvents();
    }
    TOutlineTreeView* Outline() const { return W()->Parts().Outline; }
    // Sends the click to the tree's viewport, since visualItemRect answers in viewport
    // coordinates. The x lies 8 pixels inside the name column and the y at the middle of the row,
    // so the press lands on the name cell. The item is looked up anew on each call.
    void ClickRow(const QString& AID)
    {
        QTreeWidget* tree = Outline()->Tree();
        const QRect r = tree->visualItemRect(Outline()->ItemOf(Com(AID)));
        const QPoint at(tree->header()->sectionPosition(TOutlineTreeView::ColName) + 8, r.center().y());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    // A name that finds no action reads as disabled, so only an expected true also proves that the
    // action exists.
    bool Enabled(const char* AName) const
    {
        QAction* a = W()->Action(QString::fromLatin1(AName));
        return a && a->isEnabled();
    }
};

TEST_F(CommandStatesTest, EachEditLeavesTheNextKeyItsCommandsState)
{
    // A copy of the starting position, against which the drag, undo and redo steps compare "b".
    // The shape itself is looked up by ID each time, so no pointer is held across its deletion and
    // return.
    const QPointF home = Com("b")->pos();
    struct Step {
        const char* Name;
        std::function<void()> Act;
        // The keys are compared by address, not by text. That suffices because the map is only
        // iterated; a lookup by name would not be reliable.
        std::map<const char*, bool> States;
        // What the step's keys did, where they depend on the state the step before left.
        std::function<bool()> Done;
    };
    const Step steps[] = {
        {"nothing selected", [&] { Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier); },
         {{"Act_DeleteCom", false}, {"Act_CopyCom", false}, {"Act_Undo", false}, {"Act_Redo", false}}, nullptr},
        {"a row of the outline selects", [&] { ClickRow(QStringLiteral("a")); },
         {{"Act_DeleteCom", true}, {"Act_CopyCom", true}, {"Act_BringToFront", true}, {"Act_Undo", false}},
         [&] { return Worker()->ActiveGroup()->SelItems() == QList<TWireComponent*>{Com("a")}; }},
        {"a drag on the canvas is one step to undo", [&] {
             // The press is at the centre of "b" (120 + 60/2, 160 + 30/2), and the drag ends 40
             // further right and down. It also leaves "b" selected, which the later Del step
             // relies on.
             DragThrough(QPointF(150, 175), {QPointF(170, 195), QPointF(190, 215)});
         },
         {{"Act_Undo", true}, {"Act_Redo", false}, {"Act_SendToBack", true}},
         [&] { return Com("b")->pos() != home; }},
        {"Ctrl+Z right after the drag undoes it", [&] { Key(Qt::Key_Z, Qt::ControlModifier); },
         {{"Act_Undo", false}, {"Act_Redo", true}}, [&] { return Com("b")->pos() == home; }},
        {"Ctrl+Y redoes it", [&] { Key(Qt::Key_Y, Qt::ControlModifier); },
         {{"Act_Undo", true}, {"Act_Redo", false}}, [&] { return Com("b")->pos() != home; }},
        {"Del removes the selection", [&] { Key(Qt::Key_Delete); },
         {{"Act_DeleteCom", false}, {"Act_CopyCom", false}, {"Act_Undo", true}},
         [&] { return Com("b") == nullptr; }},
        {"Ctrl+Z brings it back", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }, {{"Act_Redo", true}},
         [&] { return Com("b") != nullptr; }},
        {"the top component chosen in the outline", [&] { ClickRow(QStringLiteral("c")); },
         {{"Act_BringToFront", false}, {"Act_MoveUpLayer", false}, {"Act_SendToBack", true}},
         [&] { return Worker()->ActiveGroup()->SelItems() == QList<TWireComponent*>{Com("c")}; }},
        {"Ctrl+Shift+Down sends it to the back", [&] { Key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier); },
         {{"Act_BringToFront", true}, {"Act_SendToBack", false}, {"Act_MoveDownLayer", false}},
         [&] { return Com("c")->ZOrder() == 0; }},
        {"locked by its key, which lets the selection go", [&] {
             // The centre of "a": 20 + 80/2 and 100 + 30/2. The click moves the selection from "c"
             // to "a", so the lock key acts on "a".
             Click(QPointF(60, 115));
             Key(Qt::Key_K, Qt::ControlModifier);
         },
         {{"Act_DeleteCom", false}, {"Act_CopyCom", false}, {"Act_UnlockAllComs", true}},
         [&] { return Com("a")->Locked() && Worker()->ActiveGroup()->SelItems().isEmpty(); }},
    };
    for (const Step& step : steps) {
        step.Act();
        // An empty Done, as in the first step, means there is only the command state to check.
        if (step.Done) {
            EXPECT_TRUE(step.Done()) << step.Name;
        }
        for (const auto& [name, enabled] : step.States)
            EXPECT_EQ(Enabled(name), enabled) << step.Name << ": " << name;
    }
}

// A row chosen in the page tree that opens no page (a folder) still sets the project
// panel's buttons: moving up and down follow the row's place at once.
TEST_F(CommandStatesTest, TheProjectPanelsButtonsFollowTheRowChosenInThePageTree)
{
    TFrame_ProjectPanel* panel = W()->Parts().ProjectPanel;
    auto* tree = dynamic_cast<TWireProjectTree*>(W()->Parts().ProjectManager->Display());
    ASSERT_TRUE(panel && tree);
    TWireAbstractDocument* doc = W()->Parts().ProjectManager->GetDocument();
    QTest::mouseClick(panel->Button(QStringLiteral("BtnNewFolder")), Qt::LeftButton);
    QApplication::processEvents();
    TWireAbstractNode* folder = nullptr;
    for (TWireAbstractNode* node : doc->MainModule()->NodeItems())
        if (!dynamic_cast<TWirePage*>(node))
            folder = node;
    ASSERT_NE(folder, nullptr);
    const QList<TWireAbstractNode*> rows = doc->MainModule()->NodeItems();
    // With a single row, first and last would be the same node and the table below would
    // contradict itself.
    ASSERT_GE(rows.size(), 2);
    const auto click = [&](TWireAbstractNode* ANode) {
        const QRect text = tree->ItemLayout(tree->FindTreeViewItem(ANode)).Text;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(text.left() + 4, text.center().y()));
        QApplication::processEvents();
    };
    const auto enabled = [&](const char* AName) { return panel->Button(QString::fromLatin1(AName))->isEnabled(); };
    struct Row {
        const char* Name;
        TWireAbstractNode* Node;
        bool Up, Down;
    };
    // The folder's place is read from the list, not assumed. With rows {page, folder}, it expects
    // up enabled and down disabled, the same as the last row.
    const bool folderFirst = rows.first() == folder;
    const Row cases[] = {
        {"the first row", rows.first(), false, true},
        {"the folder", folder, !folderFirst, folder != rows.last()},
        {"the first row again", rows.first(), false, true},
        {"the last row", rows.last(), true, false},
    };
    // The first row comes up twice, so the buttons must also change back after another row was
    // chosen.
    for (const Row& r : cases) {
        click(r.Node);
        EXPECT_EQ(enabled("Btn_ProjectMoveUp"), r.Up) << r.Name;
        EXPECT_EQ(enabled("Btn_ProjectMoveDown"), r.Down) << r.Name;
    }
}

} // namespace
