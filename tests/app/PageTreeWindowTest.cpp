// The page tree of the shown main window driven as a user does: clone the open page with
// its keys and rename it, delete a page into the trash, drag a page to another place, save
// and open the project again.
#include "CanvasWindowFixture.h"

#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireProjectFragment.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "editor/canvas/UWireTextInputer.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QLineEdit>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

class PageTreeWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QStringLiteral(
            R"(<control controlID="a" controlTypeID="Shape" x="20" y="100" w="80" h="30" zOrder="0"/>)"
            R"(<control controlID="b" controlTypeID="Shape" x="120" y="160" w="60" h="30" zOrder="1"/>)"
            R"(<control controlID="lab" controlTypeID="Label" x="40" y="220" w="160" h="30" zOrder="2"/>)"));
    }
    TWireProjectTree* Tree() const { return dynamic_cast<TWireProjectTree*>(W()->Parts().ProjectManager->Display()); }
    TWireAbstractDocument* Doc() const { return W()->Parts().ProjectManager->GetDocument(); }
    TWireAbstractNode* Page(const QString& ATitle) const
    {
        for (TWirePage* page : Doc()->GetAllPages())
            if (page->Title() == ATitle)
                return page;
        return nullptr;
    }
    QPoint CaptionOf(TWireAbstractNode* ANode) const
    {
        TWireTreeViewItem* item = Tree()->FindTreeViewItem(ANode);
        const QRect text = Tree()->ItemLayout(item).Text;
        return QPoint(text.left() + 4, text.center().y());
    }
    void ClickPage(TWireAbstractNode* ANode)
    {
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, CaptionOf(ANode));
        QApplication::processEvents();
    }
    void TreeKey(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QTest::keyClick(Tree(), AKey, AModifiers);
        QApplication::processEvents();
    }
    void SendToTree(QEvent::Type AType, const QPoint& APoint, Qt::MouseButtons AButtons)
    {
        QWidget* vp = Tree()->viewport();
        QMouseEvent e(AType, QPointF(APoint), QPointF(vp->mapToGlobal(APoint)),
                      AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    // The rename editor a clone opens is left as it is.
    void PressEscapeInRename()
    {
        if (Tree()->RenameEditor()->isVisible())
            QTest::keyClick(Tree()->RenameEditor(), Qt::Key_Escape);
    }
    // Right-clicks the node's caption on the window, as a user does, and answers the menu.
    void RightClick(TWireAbstractNode* ANode)
    {
        const QPoint at = Tree()->viewport()->mapTo(W(), CaptionOf(ANode));
        QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    }
    QMenu* OpenTreeMenuOn(TWireAbstractNode* ANode)
    {
        RightClick(ANode);
        testsupport::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); });
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Moves through the open menu with the arrow keys to the entry and presses Return;
    // false when the keys never reach it (hidden or disabled entries are skipped).
    static bool ChooseWithKeys(QMenu* AMenu, const QString& AName)
    {
        auto* target = AMenu->findChild<QAction*>(AName);
        for (int i = 0; target && i <= AMenu->actions().size(); ++i) {
            if (AMenu->activeAction() == target) {
                QTest::keyClick(AMenu, Qt::Key_Return);
                QApplication::processEvents();
                return true;
            }
            QTest::keyClick(AMenu, Qt::Key_Down);
        }
        AMenu->close();
        return false;
    }
    QStringList TopTitles() const
    {
        QStringList titles;
        for (const TWireAbstractNode* node : Doc()->MainModule()->AllNodeItems())
            titles << node->Title();
        return titles;
    }
};

TEST_F(PageTreeWindowTest, CloneRenameDeleteAndDragPagesThenReopen)
{
    ASSERT_NE(Tree(), nullptr);
    TWireAbstractNode* home = Worker()->CurrentPage();
    ASSERT_NE(home, nullptr);
    const QString homeTitle = home->Title();
    ASSERT_EQ(TopTitles(), (QStringList{homeTitle, "Second"}));

    // Ctrl+D on the open page: the clone opens on the canvas with the page's components,
    // and its title is typed in at once.
    ClickPage(home);
    TreeKey(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(Doc()->GetAllPageCount(), 3);
    ASSERT_NE(Worker()->CurrentPage(), home);
    EXPECT_EQ(Root()->Count(), 3) << "the clone shows the page's components";
    QLineEdit* editor = Tree()->RenameEditor();
    ASSERT_TRUE(editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Copy"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Worker()->CurrentPage()->Title(), QStringLiteral("Copy"));
    EXPECT_EQ(TopTitles(), (QStringList{homeTitle, "Copy", "Second"}));

    // Delete with the question answered Yes: "Second" goes to the trash and the page
    // above it opens.
    TWireAbstractNode* second = Page(QStringLiteral("Second"));
    ClickPage(second);
    ASSERT_EQ(Worker()->CurrentPage(), second);
    QString asked;
    AnswerNextBox(&asked, "BtnYes");
    QTest::keyPress(Tree(), Qt::Key_Delete);
    QTest::keyRelease(Tree(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringLiteral("Are you sure you want to delete the selected item(s)?"));
    EXPECT_TRUE(second->IsTrashNode());
    EXPECT_EQ(TopTitles(), (QStringList{homeTitle, "Copy"}));
    EXPECT_EQ(Worker()->CurrentPage()->Title(), QStringLiteral("Copy"));

    // Drag "Copy" far right over the top item: into it, at the top as the folder is open.
    TWireAbstractNode* copy = Page(QStringLiteral("Copy"));
    const QPoint start = CaptionOf(copy);
    SendToTree(QEvent::MouseButtonPress, start, Qt::LeftButton);
    SendToTree(QEvent::MouseMove, start + QPoint(0, 8), Qt::LeftButton);
    ASSERT_TRUE(W()->IsDragDrop());
    const QRect top = Tree()->visualItemRect(Tree()->TopItem(0));
    const QPoint into(top.left() + 2 * Tree()->indentation() + 10, top.bottom() - 2);
    SendToTree(QEvent::MouseMove, into, Qt::LeftButton);
    SendToTree(QEvent::MouseMove, into + QPoint(1, 0), Qt::LeftButton);
    SendToTree(QEvent::MouseButtonRelease, into, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(TopTitles(), (QStringList{"Copy", homeTitle}));

    // Saved and opened again: the order, the trash and the clone's components are kept.
    // The question box took the activation; the user comes back to the page and saves.
    FocusPage();
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(Doc()->IsModified());
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    EXPECT_EQ(TopTitles(), (QStringList{"Copy", homeTitle}));
    EXPECT_EQ(Doc()->GetAllPageCount(), 2);
    Tree()->OpenPage(dynamic_cast<TWirePage*>(Page(QStringLiteral("Copy"))));
    EXPECT_EQ(Worker()->CurrentPage()->Title(), QStringLiteral("Copy"));
    EXPECT_EQ(Root()->Count(), 3);
}

TEST_F(PageTreeWindowTest, ThePointerOverTheTreeBuildsTheOpenPagesThumbnailAndShowsIt)
{
    TWirePage* page = Worker()->CurrentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->IsNeedMakeThumb());
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // Not while a text is typed in place: rendering would end the typing.
    Click(Bounds("lab").center());
    Key(Qt::Key_F2);
    ASSERT_TRUE(Worker()->TextInputer() && Worker()->TextInputer()->isVisible());
    QApplication::sendEvent(Tree(), &enter);
    EXPECT_TRUE(Worker()->TextInputer()->isVisible());
    EXPECT_TRUE(page->IsNeedMakeThumb());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_FALSE(Worker()->TextInputer()->isVisible());
    // Entering the tree renders the open page's missing thumbnail.
    QTest::mouseMove(Tree()->viewport(), QPoint(2, Tree()->viewport()->height() - 2));
    QApplication::sendEvent(Tree(), &enter);
    ASSERT_FALSE(page->Thumb().isNull());
    EXPECT_FALSE(page->IsNeedMakeThumb());
    // Hovering the page shows it enlarged on the window, right of the tree.
    const QPoint at = CaptionOf(page);
    QTest::mouseMove(Tree()->viewport(), at + QPoint(1, 0));
    QTest::mouseMove(Tree()->viewport(), at);
    TPageZoomer* zoomer = Tree()->PageZoomer();
    ASSERT_NE(zoomer, nullptr);
    EXPECT_TRUE(zoomer->isVisible());
    EXPECT_EQ(zoomer->parentWidget(), W());
    EXPECT_EQ(zoomer->Title(), page->Title());
    EXPECT_EQ(zoomer->size(), page->Thumb().size() + QSize(24, 24));
}

TEST_F(PageTreeWindowTest, TheTreesMenuFollowsTheSelectionAndRunsItsEntries)
{
    TWireAbstractNode* home = Worker()->CurrentPage();
    TWireAbstractNode* second = Page(QStringLiteral("Second"));
    ASSERT_NE(second, nullptr);
    auto rightClick = [this](TWireAbstractNode* ANode) {
        const QPoint at = Tree()->viewport()->mapTo(W(), CaptionOf(ANode));
        QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    };
    // Opened on the top item: what needs a page is off, the team entries are hidden.
    rightClick(Doc()->MainModule());
    ASSERT_TRUE(testsupport::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_EQ(menu, W()->Parts().ProjectTreeMenu);
    auto entry = [menu](const char* AName) { return menu->findChild<QAction*>(QLatin1String(AName)); };
    EXPECT_FALSE(entry("Mu_ProjectDelete")->isEnabled());
    EXPECT_FALSE(entry("Mu_ProjectClone")->isEnabled());
    EXPECT_TRUE(entry("Mu_ProjectNewPage")->isEnabled());
    EXPECT_TRUE(entry("Mu_ProjectNewPage")->text().endsWith(QStringLiteral("\tCtrl+Enter")));
    EXPECT_FALSE(entry("Mu_ProjectLockPage")->isVisible());
    EXPECT_FALSE(entry("Mu_ProjectCloneSingle")->isVisible());
    menu->close();

    // On a page: its clone comes right after it.
    EXPECT_TRUE(ChooseFromMenu([&] { rightClick(second); }, QStringLiteral("Mu_ProjectClone")));
    PressEscapeInRename();
    EXPECT_EQ(TopTitles(), (QStringList{home->Title(), "Second", "Second1"}));

    // "Copy to" with the box: the copy goes right after the page chosen there.
    testsupport::OnModal([this, home](QDialog* ADialog) {
        auto* tree = ADialog->findChild<TWireTreeView*>(QStringLiteral("TreeView"));
        auto* ok = ADialog->findChild<QAbstractButton*>(QStringLiteral("BtnOk"));
        if (!tree || !ok || !tree->FindTreeViewItem(home)) {
            ADialog->reject();
            return;
        }
        TWireTreeViewItem* item = tree->FindTreeViewItem(home);
        const QRect text = tree->ItemLayout(item).Text;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(text.left() + 4, text.center().y()));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_TRUE(ChooseFromMenu([&] { rightClick(second); }, QStringLiteral("Mu_ProjectCopyTo")));
    QApplication::processEvents();
    EXPECT_EQ(TopTitles(), (QStringList{home->Title(), "Second2", "Second", "Second1"}));
}

TEST_F(PageTreeWindowTest, TheTreesMenuShowsShortcutsTeamEntriesCuttingAndTheHistory)
{
    TWireAbstractNode* home = Worker()->CurrentPage();
    TWireAbstractNode* second = Page(QStringLiteral("Second"));
    ASSERT_NE(second, nullptr);

    // The keys in the right-hand column are texts only: the tree keeps its own keys.
    QMenu* menu = OpenTreeMenuOn(home);
    ASSERT_EQ(menu, W()->Parts().ProjectTreeMenu);
    const std::pair<const char*, const char*> shortcuts[] = {
        {"Mu_ProjectNewPage", "Ctrl+Enter"}, {"Mu_ProjectNewModule", "Ctrl+Shift+Enter"}, {"Mu_ProjectRename", "F2"},
        {"Mu_ProjectDelete", "Del"},         {"Mu_ProjectClone", "Ctrl+D"},               {"Mu_ProjectCopy", "Ctrl+C"},
        {"Mu_ProjectCut", "Ctrl+X"},         {"Mu_ProjectPaste", "Ctrl+V"},               {"Mu_ProjectPageBack", "Alt+Left"},
        {"Mu_ProjectPageForward", "Alt+Right"}};
    for (const auto& [name, keys] : shortcuts) {
        QAction* entry = menu->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->text().section(u'\t', 1), QLatin1String(keys)) << name;
        EXPECT_TRUE(entry->shortcut().isEmpty()) << name;
    }
    menu->close();

    // Where the menu opens and what project it is: the lock entries follow the team,
    // "Move To..." follows "Cut".
    struct TCase {
        const char* What;
        TWireAbstractNode* Node;
        TWireProjectType Type;
        bool Team;
        bool CanCut;
    };
    const TCase cases[] = {
        {"the top item of a personal project", Doc()->MainModule(), TWireProjectType::ptPersonalProject, false, false},
        {"a page of a personal project", second, TWireProjectType::ptPersonalProject, false, true},
        // In a team project only a page the user holds may be cut; nobody holds this one.
        {"a page of a team project", second, TWireProjectType::ptTeamProject, true, false},
    };
    for (const TCase& c : cases) {
        SetCurrentProjectType(c.Type);
        menu = OpenTreeMenuOn(c.Node);
        ASSERT_NE(menu, nullptr) << c.What;
        for (const char* name : {"Mu_Sp_LockPage", "Mu_ProjectLockPage", "Mu_ProjectUnLockPage", "Mu_ProjectUnLockAllPages"})
            EXPECT_EQ(menu->findChild<QAction*>(QLatin1String(name))->isVisible(), c.Team) << c.What << ": " << name;
        EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("Mu_ProjectCut"))->isEnabled(), c.CanCut) << c.What;
        EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("Mu_ProjectMoveTo"))->isEnabled(), c.CanCut) << c.What;
        EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("Mu_ExportFragment"))->isEnabled()) << c.What;
        menu->close();
    }
    SetCurrentProjectType(TWireProjectType::ptPersonalProject);

    // The history: nothing before the first page; after opening a second one, back
    // (chosen with the keys) returns to it and forward goes on again.
    menu = OpenTreeMenuOn(home);
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("Mu_ProjectPageBack"))->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("Mu_ProjectPageForward"))->isEnabled());
    menu->close();
    ClickPage(second);
    ASSERT_EQ(Worker()->CurrentPage(), second);
    menu = OpenTreeMenuOn(second);
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("Mu_ProjectPageForward"))->isEnabled());
    ASSERT_TRUE(ChooseWithKeys(menu, QStringLiteral("Mu_ProjectPageBack")));
    EXPECT_EQ(Worker()->CurrentPage(), home);
    menu = OpenTreeMenuOn(home);
    ASSERT_TRUE(ChooseWithKeys(menu, QStringLiteral("Mu_ProjectPageForward")));
    EXPECT_EQ(Worker()->CurrentPage(), second);
}

TEST_F(PageTreeWindowTest, ExportPagesFromTheTreesMenuWritesTheFragmentChosen)
{
    TWireAbstractNode* second = Page(QStringLiteral("Second"));
    ASSERT_NE(second, nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Second.wz"));
    QString proposed;
    TProjectFragment::TUserInterface ui;
    ui.SelectExportFile = [&](const QString& AProposed) {
        proposed = AProposed;
        return file;
    };
    TProjectFragment::SetUserInterface(ui);
    const auto reset = qScopeGuard([] { TProjectFragment::SetUserInterface({}); });
    QString said;
    AnswerNextBox(&said, "BtnOk");
    ASSERT_TRUE(ChooseFromMenu([&] { RightClick(second); }, QStringLiteral("Mu_ExportFragment")));
    testsupport::waitUntil([&] { return !said.isEmpty(); });
    EXPECT_EQ(proposed, QStringLiteral("Second"));
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    EXPECT_EQ(said, QStringLiteral("Export completed."));
}

} // namespace
