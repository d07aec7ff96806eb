// The project document: searches and their order, notifications and suspension, node
// creation, cloning brackets, master references and the fixture project.
#include <gtest/gtest.h>

#include "support/MessageOverride.h"
#include "PagesTestSupport.h"
#include "support/TestSupport.h"
#include "Tavren/USysUtils.h"

using namespace pagestest;
using testsupport::TRecordingNotify;
using testsupport::TTestDocument;
namespace fx = testsupport::fixture;

namespace {

// Page tree (A, folder F with B and hidden H, C), trash T, master M.
struct SampleProject {
    // Creation order is sibling order: A, F and C under the main module, B before H inside F. The
    // walk and next-page tests compare against exactly this order, so a node added between these
    // lines shifts their expected results.
    SampleProject()
    {
        a = NewPage(document.MainModule(), "A");
        f = NewFolder(document.MainModule(), "F");
        b = NewPage(f, "B");
        h = NewPage(f, "H");
        h->SetIsShowNode(false);
        c = NewPage(document.MainModule(), "C");
        t = NewPage(document.TrashModule(), "T");
        m = document.AddMaster("M");
    }
    TTestDocument document;
    TWirePage *a, *b, *h, *c, *t;
    TWireModule* f;
    TWireMasterPage* m;
};

// The first walk names three node types and passes true, and gets all seven nodes. The second
// passes an empty type set and false: T and M drop out, while folder F and hidden H stay, so an
// empty set does not filter folders out and hiding a page does not keep it from a walk.
TEST(ProjectDocument, WalksGoPageTreeThenTrashThenMastersInPreOrder)
{
    SampleProject p;
    QStringList visited;
    p.document.TraverseAllNodes([&](TWireAbstractNode* node) { visited.append(node->Title()); },
                                {TNodeDataType::ndtPageData, TNodeDataType::ndtModuleData,
                                 TNodeDataType::ndtMasterPageData},
                                true);
    EXPECT_EQ(visited, QStringList({"A", "F", "B", "H", "C", "T", "M"}));

    visited.clear();
    p.document.TraverseAllNodes([&](TWireAbstractNode* node) { visited.append(node->Title()); }, {}, false);
    EXPECT_EQ(visited, QStringList({"A", "F", "B", "H", "C"}));
    EXPECT_THROW(p.document.TraverseAllNodes([](TWireAbstractNode*) {}, {TNodeDataType::ndtMainModuleData}, false),
                 EAssertionFailed);

    EXPECT_EQ(Titles(p.document.GetAllNodes({TNodeDataType::ndtModuleData})), QStringList({"F"}));
    EXPECT_EQ(p.document.GetAllPageCount(), 4);
    QStringList shown;
    for (TWirePage* page : p.document.GetAllPagesWithoutHide(false))
        shown.append(page->Title());
    EXPECT_EQ(shown, QStringList({"A", "B", "C"}));
    EXPECT_EQ(p.document.GetFirstPage(), p.a);
}

TEST(ProjectDocument, FindsNodesByIDInThePageTreeBeforeTheMasters)
{
    SampleProject p;
    EXPECT_EQ(p.document.FindNodeByID(p.b->ID()), p.b);
    EXPECT_EQ(p.document.FindNodeByID(p.m->ID()), p.m);
    EXPECT_EQ(p.document.FindNodeByID(p.t->ID()), nullptr); // the trash is not searched
    EXPECT_EQ(p.document.FindPageByID(p.f->ID()), nullptr); // a folder is no page
    EXPECT_EQ(p.document.FindMasterByID(p.m->ID()), p.m);
    EXPECT_EQ(p.document.FindMasterByID(p.a->ID()), nullptr);
    EXPECT_EQ(p.document.FindNodeByID("b0000000-0000-4000-8000-000000000001"), nullptr);
}

TEST(ProjectDocument, TeamProjectsHideDeletedPagesFromSearchesButNotFromFindAll)
{
    SampleProject p;
    TTeamScope team(p.document);
    // F alone gets the flag; B is never marked itself. FindPageByID misses B because a deleted
    // ancestor hides its subtree, while FindAllPageByID returns the same object, which shows that
    // the node was filtered and not removed.
    p.f->SetIsDeleted(true);
    EXPECT_EQ(p.document.FindPageByID(p.b->ID()), nullptr);
    EXPECT_EQ(p.document.FindAllPageByID(p.b->ID()), p.b);
    EXPECT_EQ(Titles(p.document.MainModule()->NodeItems()), QStringList({"A", "C"}));
    EXPECT_TRUE(p.f->NodeItems().isEmpty());
    EXPECT_EQ(Titles(p.document.MainModule()->GetAllVisibleNodes(false)), QStringList({"A", "C"}));
}

TEST(ProjectDocument, NextAndPreviousPagesLookInsideSiblingsFirst)
{
    SampleProject p;
    // F follows A, and the search goes into F before it looks at F's own siblings, so the answer
    // is B and not C.
    EXPECT_EQ(p.a->GetNextNode(TNodeDataType::ndtPageData), p.b);
    // H is the last child of F, so the search climbs out and goes on with F's next sibling, C.
    // Backwards from C it enters F at its end and meets H first; hidden pages count in both
    // directions.
    EXPECT_EQ(p.h->GetNextNode(TNodeDataType::ndtPageData), p.c);
    EXPECT_EQ(p.c->GetNextNode(TNodeDataType::ndtPageData), nullptr);
    EXPECT_EQ(p.c->GetPreviousNode(TNodeDataType::ndtPageData), p.h);
    // B is the first child of F, so going backwards reaches the parent itself: asked for a folder
    // the answer is F, asked for a page F is passed over and A is found.
    EXPECT_EQ(p.b->GetPreviousNode(TNodeDataType::ndtModuleData), p.f);
    EXPECT_EQ(p.b->GetPreviousNode(TNodeDataType::ndtPageData), p.a);
    EXPECT_EQ(p.document.MainModule()->GetLastNode(TNodeDataType::ndtPageData), p.c);
    EXPECT_THROW(p.document.MainModule()->GetFirstNode(TNodeDataType::ndtMainRecoveryModuleData), Exception);
    EXPECT_THROW(p.a->GetNextNode(TNodeDataType::ndtMainModuleData), EAssertionFailed);
}

TEST(ProjectDocument, SuspensionSilencesEventsButNotRemovals)
{
    SampleProject p;
    TRecordingNotify events;
    p.document.RegisterDocumentNotify(&events);
    p.document.RestartNotification(); // unpaired: stays at 0
    EXPECT_TRUE(p.document.CanUpdate());
    {
        // Inside this scope the rename and the modified flag are dropped, not queued: after it
        // ends the list holds just the removal. Since removals get through, a listener can let go
        // of a node that is leaving the tree.
        TNotificationSuspension suspension(&p.document);
        EXPECT_FALSE(p.document.CanUpdate());
        p.a->SetTitle("A2");
        p.c->SetIsModified(true);
        p.document.MainModule()->RemoveNode(p.c, true);
    }
    EXPECT_EQ(events.Events, QStringList({"Remove:C"}));
    events.Events.clear();
    p.a->SetTitle("A3");
    EXPECT_EQ(events.Events.first(), "Title:A3");
    EXPECT_TRUE(events.Events.contains("Modified:A3"));
}

TEST(ProjectDocument, NewNodesTakeDefaultTitlesAndAreAnnounced)
{
    // Fixes the default names, so the expected titles do not depend on the language texts in use.
    // It has to be alive while the nodes below are created.
    testsupport::MessageOverride texts({{msgPage, "Page"}, {msgModule, "Folder"}, {msgMaster, "Master"}});
    TTestDocument document;
    TRecordingNotify events;
    document.RegisterDocumentNotify(&events);
    document.ProjectParam()->Params.WirePlatform = TWirePlatform::WtWeb;
    document.ProjectParam()->Params.FDefaultPageSize = QSize(1100, 6000);

    // A null title asks for the default text. The first page gets "Page"; the second finds that
    // name in use and gets "Page1". Folder and master start from their own texts, so neither needs
    // a number.
    TWirePage* first = document.AddPage(document.MainModule(), QString());
    TWirePage* second = document.AddPage(document.MainModule(), QString());
    TWireModule* folder = document.AddModule(document.MainModule(), QString());
    TWireMasterPage* master = document.AddMaster(QString());
    EXPECT_EQ(first->Title(), "Page");
    EXPECT_EQ(second->Title(), "Page1");
    EXPECT_EQ(folder->Title(), "Folder");
    EXPECT_TRUE(folder->IsFolder());
    EXPECT_EQ(master->Title(), "Master");
    EXPECT_TRUE(master->CreateDate().isValid());
    EXPECT_TRUE(events.Events.contains("Add:Page1"));
    EXPECT_THROW(document.AddPage(nullptr, "x"), EAssertionFailed);

    Pages::TWirePageDocument* page = first->PageDocument();
    EXPECT_EQ(page->GetWirePlatform(), TWirePlatform::WtWeb);
    EXPECT_EQ(page->PageSize(), QSize(1100, 6000));
    EXPECT_EQ(page->GetID(), first->ID());
    EXPECT_EQ(page->GetPageVersion(), "5.3");
    EXPECT_TRUE(first->IsLoaded());
}

TEST(ProjectDocument, CloneBracketRetargetsLinksBetweenClonesOnce)
{
    TTestDocument document;
    TWirePage* a = NewPage(document.MainModule(), "A");
    TWirePage* b = NewPage(document.MainModule(), "B");
    TWirePage* other = NewPage(document.MainModule(), "Other");
    // Writes the XML directly, so no link source is recorded for these links. The link source
    // counts checked at the end therefore come from the clone bracket alone.
    const auto link = [](TWirePage* from, const QString& control, const QString& to) {
        pugi::xml_node controls = from->PageDocument()->GetControlsData();
        pugi::xml_node c = controls.append_child("control");
        WriteXmlAttrStr(c, "controlID", control);
        WriteXmlAttrStr(c.append_child("links").append_child("link"), "targetPageID", to);
    };
    // A and B point at each other, and B also points at a page that is not cloned. The pair shows
    // re-targeting both ways, the third link shows that an outside target is left alone.
    link(a, "XA", b->ID());
    link(b, "XB", a->ID());
    link(b, "XO", other->ID());

    TWirePage *a2 = nullptr, *b2 = nullptr;
    {
        TCloneBracket outer(document.CloneHubs());
        // B has no clone yet at this point, so XA cannot be re-targeted here. That is why the work
        // waits for the outermost bracket and not for the end of each Clone.
        a2 = static_cast<TWirePage*>(a->Clone(false, true));
        {
            TCloneBracket inner(document.CloneHubs());
            b2 = static_cast<TWirePage*>(b->Clone(false, true));
        }
        // Nothing is re-targeted before the outermost bracket closes.
        document.MainModule()->AddNode(a2, true, true);
        document.MainModule()->AddNode(b2, true, true);
    }
    const auto targets = [](TWirePage* page) {
        QStringList ids;
        page->PageDocument()->TraversalAllLink(
            [&](const QString& com, pugi::xml_node l) { ids.append(com + ">" + ReadXmlAttrStr(l, "targetPageID")); });
        return ids;
    };
    EXPECT_EQ(targets(a2), QStringList({"XA>" + b2->ID()}));
    EXPECT_EQ(targets(b2), QStringList({"XB>" + a2->ID(), "XO>" + other->ID()}));
    EXPECT_EQ(targets(a), QStringList({"XA>" + b->ID()}));
    ASSERT_EQ(b2->LinkSources()->Count(), 1);
    EXPECT_EQ(b2->LinkSources()->Items(0)->SourcePageID(), a2->ID());
    EXPECT_EQ(b2->LinkSources()->Items(0)->ComID(), "XA");
    ASSERT_EQ(a2->LinkSources()->Count(), 1);
    EXPECT_EQ(a2->LinkSources()->Items(0)->SourcePageID(), b2->ID());
    EXPECT_EQ(other->LinkSources()->Count(), 0);
    // The map from old to new IDs is empty once the outermost bracket has closed, so a later,
    // unrelated clone of B cannot pick up this pair.
    EXPECT_EQ(document.CloneHubs()->GetNewID(a->ID()), QString());
}

TEST(ProjectDocument, MasterReferenceCountsFollowThePage)
{
    TTestDocument document;
    TWireMasterPage* m1 = document.AddMaster("M1");
    TWireMasterPage* m2 = document.AddMaster("M2");
    TWirePage* page = NewPage(document.MainModule(), "P");
    const auto instance = [&](TWireMasterPage* master) {
        pugi::xml_node c = page->PageDocument()->GetControlsData().append_child("control");
        WriteXmlAttrStr(c, "controlTypeID", "Master");
        WriteXmlAttrStr(c, "masterID", master->ID());
        return c;
    };
    instance(m1);
    instance(m1);
    pugi::xml_node only = instance(m2);
    page->AfterUpdateData();
    EXPECT_EQ(m1->PageReference(page->ID()), 2);
    EXPECT_EQ(m2->PageReference(page->ID()), 1);
    EXPECT_EQ(page->GetUsingMasters(), QList<TWireMasterPage*>({m1, m2}));

    // The flag is cleared first so that the check after the refresh proves that the refresh set
    // it. Removing the single M2 instance takes its count from 1 to 0, and a changed count marks
    // the master as modified.
    m2->SetIsModified(false);
    page->PageDocument()->GetControlsData().remove_child(only);
    document.RefreshMasterReferenceInPage(page);
    EXPECT_FALSE(m2->HasPageReference(page->ID()));
    EXPECT_TRUE(m2->IsModified());
    m1->SetIsModified(false);
    document.RefreshMasterReferenceInPage(page);
    EXPECT_FALSE(m1->IsModified()); // unchanged counts leave the master alone

    instance(m1);
    // Overwrites the ID of a fresh instance with one that no master has. The refresh throws
    // instead of skipping it, and dropping the page's references afterwards still empties M1's
    // list.
    WriteXmlAttrStr(instance(m1), "masterID", "no-such-master");
    EXPECT_THROW(document.RefreshMasterReferenceInPage(page), Exception);
    document.RemoveMasterReferenceByRemovePageID(page->ID());
    EXPECT_TRUE(m1->PageReferences().isEmpty());
}

TEST(ProjectDocument, DeletedNodesRecordOnlySynchronisedNodesOnce)
{
    TTestDocument document;
    TWireModule* folder = NewFolder(document.MainModule(), "F");
    TWirePage* synced = NewPage(folder, "S");
    NewPage(folder, "New");
    synced->SetSyncVersion(3);
    folder->SetSyncVersion(1);
    TWireDeletedNodesModule* deleted = document.DeletedModule();
    // Children are recorded before their folder, so S is at index 0 and F at index 1. The page
    // "New" has no sync version and is left out; the second call finds both IDs present and adds
    // nothing.
    deleted->AddDeleteNodeByNode(folder);
    deleted->AddDeleteNodeByNode(folder);
    ASSERT_EQ(deleted->PageItems().size(), 2u);
    EXPECT_EQ(deleted->PageItems()[0]->ID, synced->ID());
    EXPECT_TRUE(deleted->PageItems()[1]->IsFloder);
    EXPECT_TRUE(deleted->PageItems()[1]->IsDeleted);
    EXPECT_EQ(TWireDeletedNodesModule::FindNodeData(folder->ID(), deleted->PageItems()), deleted->PageItems()[1].get());
}

TEST(ProjectDocument, RemovingAPageClearsTheLinksThatPointedAtIt)
{
    TTestDocument document;
    testsupport::LoadFixtureProject(document);
    TWirePage* cart = document.FindPageByID(fx::Cart);
    TWirePage* home = document.FindPageByID(fx::Home);
    // Called for its effect, the result is dropped: Home's image control becomes a recorded source
    // of links to the cart. The clean-up below is given just the cart and has to get from there to
    // Home.
    cart->LinkSources()->GetComLinkSource(fx::Home, fx::ImageControl);
    home->SetIsModified(false);
    document.CleanLinkPageReferenceWhenRemovePage(cart);
    QStringList targets;
    home->PageDocument()->TraversalAllLink(
        [&](const QString&, pugi::xml_node l) { targets.append(ReadXmlAttrStr(l, "targetPageID")); });
    // The link element itself stays and loses its target: one empty entry, not an empty list.
    EXPECT_EQ(targets, QStringList({QString()}));
    EXPECT_TRUE(home->IsModified());
}

TEST(ProjectDocument, FixtureProjectBuildsItsTree)
{
    TTestDocument document;
    testsupport::LoadFixtureProject(document);
    EXPECT_EQ(Titles(document.MainModule()->NodeItems()), QStringList({"Home", "Shop"}));
    TWirePage* cart = document.FindPageByID(fx::Cart);
    ASSERT_TRUE(cart);
    EXPECT_FALSE(cart->IsShowNodeInTree());
    EXPECT_EQ(cart->PageStatus(), TWirePageStatus::psBlue);
    EXPECT_EQ(cart->GetPath(), "WFX/" + fx::Cart + ".wfx");
    EXPECT_EQ(Titles(document.TrashModule()->NodeItems()), QStringList({"Old"}));
    TWireMasterPage* header = document.FindMasterByID(fx::Header);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->GetPath(), "Master/" + fx::Header + ".wfx");
    EXPECT_EQ(header->PageReference(fx::Home), 1);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.LastOpenPage, document.FindPageByID(fx::Home));
    EXPECT_EQ(document.NodeCount(), 5);

    // Loading a page takes its data out of the store; refreshing keeps the counts.
    TWirePage* home = document.FindPageByID(fx::Home);
    // Has to be asked before PageDocument(), which loads the page on demand. That call also takes
    // the page's entry out of the store and adds its ID to ResolvedPages.
    EXPECT_FALSE(home->IsLoaded());
    EXPECT_EQ(home->PageDocument()->GetValidRectWithXML(), QRectF(0, 0, 375, 170));
    EXPECT_FALSE(document.Store().IsExist(home->GetPath()));
    EXPECT_EQ(document.ResolvedPages, QStringList({fx::Home}));
    // Counts again from the loaded XML. The result equals the count the project was opened with,
    // 1, so the header is not marked as modified.
    home->AfterUpdateData();
    EXPECT_EQ(header->PageReference(fx::Home), 1);
    EXPECT_FALSE(header->IsModified());
    EXPECT_EQ(home->GetUsingMasters(), QList<TWireMasterPage*>({header}));
    EXPECT_EQ(header->MasterDocument()->MasterCtrlData().attribute("controlID").value(), fx::HeaderGroup.toStdString());

    // The thumbnail is read once from the store.
    EXPECT_EQ(home->Thumb().size(), QSize(1, 1));
    EXPECT_TRUE(home->IsLoadedThumb());
    EXPECT_FALSE(home->IsNeedMakeThumb());
    EXPECT_TRUE(cart->IsNeedMakeThumb());
}

} // namespace
