/*
 * SetUp registers the project factory and the tree display before it creates the manager, so that
 * CreateNew builds a TWireProjectTree, which the fixture then fetches through Display(). Tests
 * mostly call BuildShop, which adds nodes to the document and reloads a tree, and then reach a
 * node's item through Item and drive it with clicks and keys. Page events land in the shared
 * Listener, and Reload empties its event lists so that a test sees what its own steps cause. The
 * node and tree pointers are borrowed and end with the manager in TearDown.
 */
#pragma once
// A real project manager with its editable page tree shown offscreen, a listener of its
// page events, and a small project (Home, Shop with Cart and Pay, About) to work on.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStringList>
#include <memory>

#include "PageTreeTestSupport.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWirePageFactory.h"
#include "PCommon/Pages/UWirePages.Desktop.h"
#include "PCommon/Pages/UWirePages.h"

namespace pagetreetest {

class TProjectTreeListener : public IProjectEvents {
public:
    void DoProjectPageChangeEvent(TWireAbstractNode* APage, TPageChangeMode AMode) override
    {
        // Indexed by the mode's integer value, so the order must match TPageChangeMode, and a new
        // mode needs its name at the same position.
        static const char* const names[] = {"None", "OnlySave", "Remove", "Rename", "Reload"};
        Events.append(QString::fromLatin1(names[int(AMode)]) + ":" + (APage ? APage->Title() : QString()));
        // Sampled during the event, so entry i tells whether a notice was up when Events[i]
        // arrived.
        NoticeShown.append(TPopInfo::Current() != nullptr);
    }
    void DoPageSelectedChange(const QList<TWireAbstractNode*>& APages) override
    {
        QStringList titles;
        for (const TWireAbstractNode* page : APages)
            titles.append(page->Title());
        // One entry per report: Cart and Pay together give "Cart,Pay", an empty selection gives an
        // empty string.
        Selections.append(titles.join(','));
    }
    QStringList Events;
    QList<bool> NoticeShown;
    QStringList Selections;
};

class ProjectTreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        TWireProjectTree::RegisterProjectTreeDisplay();
        Manager = std::make_unique<TProjectManager>();
        Manager->Events()->RegisterEvents(&Listener);
        TWireProjectParams params;
        params.WirePlatform = TWirePlatform::WtWeb;
        params.FDefaultPageSize = QSize(1100, 6000);
        ASSERT_TRUE(Manager->CreateNew(nullptr, nullptr, params));
        Document = Manager->GetDocument();
        Tree = dynamic_cast<TWireProjectTree*>(Manager->Display());
        ASSERT_NE(Tree, nullptr);
        Home = Document->GetFirstPage();
        ASSERT_NE(Home, nullptr);
    }

    void TearDown() override
    {
        // The manager goes first, while the listener still exists; clearing the static creator
        // keeps it from reaching the next test.
        Manager.reset();
        TProjectManager::RegisterProjectDisplayCreator(nullptr);
    }

    // Home, Shop (Cart, Pay), About, loaded into the tree and shown.
    void BuildShop(TWireSimpleProjectTree* ATree = nullptr)
    {
        Shop = Document->AddModule(Document->MainModule(), QStringLiteral("Shop"));
        Cart = Document->AddPage(Shop, QStringLiteral("Cart"));
        Pay = Document->AddPage(Shop, QStringLiteral("Pay"));
        About = Document->AddPage(Document->MainModule(), QStringLiteral("About"));
        Reload(ATree);
    }

    void Reload(TWireSimpleProjectTree* ATree = nullptr)
    {
        TWireSimpleProjectTree* tree = ATree ? ATree : Tree;
        // True loads hidden pages as visible items too.
        tree->LoadProject(true);
        tree->expandAll();
        tree->resize(320, 480);
        tree->show();
        // A failed ASSERT leaves just this helper, and the calling test runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree));
        Listener.Events.clear();
        Listener.NoticeShown.clear();
    }

    TWireTreeViewItem* Item(TWireAbstractNode* ANode, TWireTreeView* ATree = nullptr)
    {
        return (ATree ? ATree : Tree)->FindTreeViewItem(ANode);
    }

    // Selects the nodes' items by a click and Ctrl clicks.
    void Select(const QList<TWireAbstractNode*>& ANodes)
    {
        // The plain click replaces the earlier selection, and first() needs a non-empty list.
        ClickItem(Tree, Item(ANodes.first()));
        for (int i = 1; i < ANodes.count(); ++i)
            ClickItem(Tree, Item(ANodes.at(i)), Qt::ControlModifier);
        QTest::keyRelease(Tree, Qt::Key_Control);
    }

    struct TPredicateCase {
        QList<TWireAbstractNode*> Selection;
        TProjectAction Action;
        bool Expected;
    };
    template <std::size_t N>
    void CheckPredicates(const TPredicateCase (&ACases)[N])
    {
        for (const TPredicateCase& c : ACases) {
            SCOPED_TRACE(c.Selection.first()->Title().toStdString() + " " + std::to_string(int(c.Action)));
            Select(c.Selection);
            EXPECT_EQ(Tree->CanExecuteAction(c.Action), c.Expected);
        }
    }

    // Reads the document's nodes, while ItemTitles reads the tree's items; comparing both shows
    // whether they are in step.
    static QStringList Titles(const TWireAbstractNode* AParent)
    {
        QStringList titles;
        for (const TWireAbstractNode* node : AParent->AllNodeItems())
            titles.append(node->Title());
        return titles;
    }

    static QStringList ItemTitles(TWireTreeViewItem* AParent)
    {
        QStringList titles;
        for (int i = 0; i < AParent->childCount(); ++i)
            titles.append(AParent->ChildItem(i)->DataSource()->Title());
        return titles;
    }

    // Declared before Manager, so it is destroyed after it.
    TProjectTreeListener Listener;
    std::unique_ptr<TProjectManager> Manager;
    TWireDocument* Document = nullptr;
    TWireProjectTree* Tree = nullptr;
    TWirePage* Home = nullptr;
    TWireModule* Shop = nullptr;
    TWirePage* Cart = nullptr;
    TWirePage* Pay = nullptr;
    TWirePage* About = nullptr;
};

} // namespace pagetreetest
