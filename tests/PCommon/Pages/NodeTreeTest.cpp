// The project node tree: titles, outline numbers, inserts, removal, the trash, clones,
// lock records and the format errors that damaged project data must raise.
#include <QSet>
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "PagesTestSupport.h"
#include "support/TestSupport.h"

using namespace pagestest;
using testsupport::TTestDocument;

namespace {

// Each test builds its own TTestDocument, fills it through NewPage and NewFolder, changes nodes
// and reads the tree back. Those helpers create a node with its parent, set the title and then
// list it with AddNode, so naming a parent and being listed under it are separate steps. Many
// checks rest on the modified flag and the random code, which is why tests clear the flag just
// before the call they examine. Team and demo mode are process-wide, so each test that turns one
// on must turn it back before it ends.
struct UniqueTitleCase {
    const char* name;
    QStringList siblings;
    // Titles added after the siblings and then flagged deleted, which makes them free for reuse:
    // with "Page" live and "Page1" deleted, a new "Page" becomes "Page1".
    QStringList deletedSiblings;
    QString title;
    QString expected;
};

class UniqueTitleTest : public ::testing::TestWithParam<UniqueTitleCase> {};

// The page is built by hand because NewPage passes false for both AddNode flags and would keep a
// clashing title as it is.
TEST_P(UniqueTitleTest, AddingWithAutoRenameGivesAFreeTitle)
{
    const UniqueTitleCase& c = GetParam();
    TTestDocument document;
    TWireModule* folder = NewFolder(document.MainModule(), QStringLiteral("Folder"));
    // Added without renaming, so the siblings carry exactly the titles in the table, even "Home
    // 3".
    for (const QString& title : c.siblings)
        NewPage(folder, title);
    for (const QString& title : c.deletedSiblings)
        NewPage(folder, title)->SetIsDeleted(true);

    auto* page = new TWirePage(folder, NewGuidStr());
    page->SetTitle(c.title);
    // The title was set while the page was not yet listed, so a rename can only come from this
    // call. The folder takes over the page here.
    folder->AddNode(page, true, true);
    EXPECT_EQ(page->Title(), c.expected);
}

// The expected titles follow one pattern: trailing ASCII digits and the blank before them are
// dropped, then the base is tried, then the base with 1, 2 and so on. "Home 3" gives the free base
// "Home"; "Page" with "Page" and "Page1" taken gives "Page2"; "123" leaves no base, so counting
// starts at "1", which is taken, and ends at "2". The name lambda supplies the gtest case names,
// which must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Titles, UniqueTitleTest,
    ::testing::Values(
        UniqueTitleCase{"FreeTitleIsKept", {"Home"}, {}, "Page", "Page"},
        UniqueTitleCase{"CounterSkipsTakenTitles", {"Page", "Page1"}, {}, "Page", "Page2"},
        UniqueTitleCase{"DeletedSiblingsDoNotCount", {"Page"}, {"Page1"}, "Page", "Page1"},
        UniqueTitleCase{"TrailingNumberIsDroppedAndBlankTrimmed", {"Home 3"}, {}, "Home 3", "Home"},
        UniqueTitleCase{"DigitsOnlyCountFromOne", {"123", "1"}, {}, "123", "2"},
        UniqueTitleCase{"TrailingFullStopGetsAOne", {"Notes."}, {}, "Notes.", "Notes.1"},
        UniqueTitleCase{"TrailingFullStopCountsOnTheBase", {"Notes.", "Notes.1"}, {}, "Notes.", "Notes.2"},
        UniqueTitleCase{"FullWidthDigitsArePartOfTheName", {"Page２"}, {}, "Page２", "Page２1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NodeTree, TitleSetterTrimsAndIgnoresEmptyAndEqualValues)
{
    TTestDocument document;
    TWirePage* page = NewPage(document.MainModule(), QStringLiteral("Home"));
    // Building the page also went through SetTitle, so both flags are cleared to make the later
    // checks depend on the calls below alone.
    page->SetIsModified(false);
    page->SetIsSpecialModified(false);
    const QString code = page->RandomCode();

    // An empty title and the current title are both ignored: no flag is set and the random code
    // stays, so nothing looks changed to code that compares codes.
    page->SetTitle(QString());
    page->SetTitle(QStringLiteral("Home"));
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(page->RandomCode(), code);

    page->SetTitle(QStringLiteral(" \tNew\n "));
    EXPECT_EQ(page->Title(), "New");
    EXPECT_TRUE(page->IsModified());
    EXPECT_TRUE(page->IsSpecialModified());
    EXPECT_NE(page->RandomCode(), code);
    // Ideographic blanks belong to the title.
    page->SetTitle(QStringLiteral("\u3000Top"));
    // QString::trimmed() would strip U+3000, because QChar::isSpace() counts it as a space, so a
    // setter built on it fails here.
    EXPECT_EQ(page->Title(), QStringLiteral("\u3000Top"));
}

TEST(NodeTree, RandomCodesAreTenCharactersOfTheSixtyOneLetterAndDigitAlphabet)
{
    TTestDocument document;
    TWirePage* page = NewPage(document.MainModule(), QStringLiteral("Home"));
    // 26 capitals, 26 small letters and the digits 1 to 9 make 61; "0" is left out.
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789");
    QSet<QChar> seen;
    // 30,000 characters: with "0" among 62 it would show about 480 times.
    for (int i = 0; i < 3000; ++i) {
        const QString previous = page->RandomCode();
        // The flag stays true after the first round, yet each call must still draw a new code.
        page->SetIsModified(true);
        const QString code = page->RandomCode();
        ASSERT_EQ(code.size(), NodeRandomCodeLength);
        // With 61 to the power of 10 possible codes, an equal neighbour means that the code was
        // not renewed, not bad luck.
        ASSERT_NE(code, previous);
        for (const QChar c : code) {
            ASSERT_TRUE(alphabet.contains(c)) << code.toStdString();
            seen.insert(c);
        }
    }
    // Together with the alphabet check in the loop this proves that all 61 characters occur and no
    // others. Each is expected about 490 times, so a missing one is no accident.
    EXPECT_EQ(seen.size(), 61);
    EXPECT_EQ(NewNodeRandomCode().size(), 10);
}

TEST(NodeTree, OutlineNumbersFollowTheVisibleOrder)
{
    TTestDocument document;
    TWireAbstractNode* root = document.MainModule();
    TWirePage* first = NewPage(root, "A");
    TWireModule* folder = NewFolder(root, "B");
    TWirePage* inner1 = NewPage(folder, "B1");
    TWireModule* sub = NewFolder(folder, "B2");
    TWirePage* deep = NewPage(sub, "B2a");
    // A std::function, because the lambda has to call itself. A node is numbered before its
    // children, so "2" exists before "2.2" and "2.2.1". The root itself is not numbered and its
    // index stays empty.
    std::function<void(TWireAbstractNode*)> number = [&](TWireAbstractNode* node) {
        for (TWireAbstractNode* child : node->NodeItems()) {
            child->SetTitleIndex();
            number(child);
        }
    };
    number(root);
    EXPECT_EQ(root->IndexTitle(), "");
    EXPECT_EQ(first->IndexTitle(), "1");
    EXPECT_EQ(folder->IndexTitle(), "2");
    EXPECT_EQ(inner1->IndexTitle(), "2.1");
    EXPECT_EQ(sub->IndexTitle(), "2.2");
    EXPECT_EQ(deep->IndexTitle(), "2.2.1");

    EXPECT_EQ(deep->TitleWithIndex(), "B2a");
    // Until this option is on, TitleWithIndex gives the bare title even though the index is
    // already set.
    document.ProjectParam()->Params.FIsShowIndexTitle = true;
    EXPECT_EQ(deep->TitleWithIndex(), "2.2.1 B2a");
    EXPECT_EQ(deep->GetTreePath("/"), "/B/B2/B2a");
    // Deleting the folder above is enough to drop the number from the page's title; the page is
    // not flagged itself.
    sub->SetIsDeleted(true);
    EXPECT_EQ(deep->TitleWithIndex(), "B2a");
}

TEST(NodeTree, SuspensionFreezesCodesAndDatesButNotTheFlag)
{
    TTestDocument document;
    TFixedClock clock(QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
    TWirePage* page = NewPage(document.MainModule(), "Home");
    page->SetIsModified(false);
    // An invalid date makes any stamp visible, whichever time it would carry.
    page->SetModifiedDate(QDateTime());
    const QString code = page->RandomCode();
    {
        TNotificationSuspension suspension(&document);
        page->SetIsModified(true);
    }
    EXPECT_TRUE(page->IsModified());
    // The change made during the suspension is not made up for when it ends: the flag is set, but
    // code and date are still the old ones.
    EXPECT_EQ(page->RandomCode(), code);
    EXPECT_FALSE(page->ModifiedDate().isValid());

    // The clock's lambda reads Now at each call, so moving it here changes the next stamp.
    clock.Now = clock.Now.addSecs(60);
    // The flag is already true, and the call must still renew the code and the date.
    page->SetIsModified(true);
    EXPECT_NE(page->RandomCode(), code);
    EXPECT_EQ(page->ModifiedDate(), clock.Now);
    EXPECT_TRUE(page->IsDataModified());
}

TEST(NodeTree, InsertingAChildAgainMovesItOnlyInAPersonalProject)
{
    for (const bool team : {false, true}) {
        TTestDocument document;
        // Held by pointer because the personal run needs no scope. It is declared after the
        // document, so team mode is switched back before the document goes, at the end of each
        // pass.
        std::unique_ptr<TTeamScope> scope;
        if (team)
            scope = std::make_unique<TTeamScope>(document);
        TWireAbstractNode* root = document.MainModule();
        NewPage(root, "A");
        TWirePage* b = NewPage(root, "B");
        NewPage(root, "C");
        // B is already a child. A personal project moves it to the front; a team project leaves
        // the order alone.
        root->InsertNode(0, b, false, false);
        EXPECT_EQ(Titles(root->NodeItems()), team ? QStringList({"A", "B", "C"}) : QStringList({"B", "A", "C"}))
            << (team ? "team" : "personal");
        // Re-inserting does not rename a node after itself.
        root->InsertNode(5, b, true, true);
        // Index 5 lies past the three children and both rename flags are on. If B counted its own
        // title as taken, it would become "B1".
        EXPECT_EQ(b->Title(), "B");
    }
}

TEST(NodeTree, FreeingAFolderRecordsItsPagesOnceAndReportsEvenWhileSuspended)
{
    TTestDocument document;
    testsupport::TRecordingNotify events;
    document.RegisterDocumentNotify(&events);
    TWireModule* folder = NewFolder(document.MainModule(), "Shop");
    TWirePage* a = NewPage(folder, "A");
    TWireModule* sub = NewFolder(folder, "Sub");
    TWirePage* b = NewPage(sub, "B");
    // Copied now, because RemoveNode with true frees the nodes and their IDs could not be read
    // afterwards.
    const QString aID = a->ID(), bID = b->ID();
    // A is listed beforehand to show that removal does not add an ID twice.
    document.RemoveItems().append(aID);
    const int before = document.NodeCount();
    // Drops the events raised while the tree was built.
    events.Events.clear();

    {
        TNotificationSuspension suspension(&document);
        document.MainModule()->RemoveNode(folder, true);
    }
    // Pages are recorded, folders are not: neither Shop nor Sub appears.
    EXPECT_EQ(document.RemoveItems(), QStringList({aID, bID}));
    // Children are reported before the folder that holds them, and the suspension does not hold
    // these events back.
    EXPECT_EQ(events.Events, QStringList({"Remove:A", "Remove:B", "Remove:Sub", "Remove:Shop"}));
    // The four nodes are Shop, A, Sub and B.
    EXPECT_EQ(document.NodeCount(), before - 4);
    EXPECT_TRUE(document.MainModule()->NodeItems().isEmpty());
}

TEST(NodeTree, MovingAFolderToTheTrashLeavesItsPagesFlatInPreOrder)
{
    TTestDocument document;
    testsupport::TRecordingNotify events;
    document.RegisterDocumentNotify(&events);
    TWireModule* folder = NewFolder(document.MainModule(), "Shop");
    NewPage(folder, "A");
    TWireModule* sub = NewFolder(folder, "Sub");
    NewPage(sub, "B");
    NewPage(sub, "C");
    NewPage(folder, "D");
    NewPage(document.MainModule(), "Home");

    folder->MoveToTrash();
    // Sub's pages come where Sub stood, between A and D, and the folder levels are gone.
    EXPECT_EQ(Titles(document.TrashModule()->NodeItems()), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(Titles(document.MainModule()->NodeItems()), QStringList({"Home"}));
    for (TWireAbstractNode* page : document.TrashModule()->NodeItems())
        EXPECT_TRUE(page->IsTrashNode());
    EXPECT_TRUE(events.Events.contains("Remove:Shop"));
    EXPECT_TRUE(events.Events.contains("Trash:B"));
    EXPECT_TRUE(events.Events.contains("TrashChange"));
    // Four pages in the trash and Home. Trash pages still count; the two folders and the built-in
    // modules do not.
    EXPECT_EQ(document.NodeCount(), 5);
    // Already in the trash: nothing happens.
    document.TrashModule()->NodeItems().first()->MoveToTrash();
    EXPECT_EQ(document.TrashModule()->NodeItems().size(), 4);
}

TEST(NodeTree, CloneCopiesDataAndKeepsOrRenewsTheID)
{
    TTestDocument document;
    TWireModule* folder = NewFolder(document.MainModule(), "Shop");
    TWirePage* page = NewPage(folder, "Cart");
    page->SetPageStatus(TWirePageStatus::psRed);
    page->PageDocument()->SetRemark("kept");

    // A clone names the folder as its parent but is not in its list, so the caller owns it and
    // must free it.
    std::unique_ptr<TWireAbstractNode> same(page->Clone(false, false));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->ID(), page->ID());
    EXPECT_EQ(same->ParentNode(), folder);
    EXPECT_EQ(same->PageStatus(), TWirePageStatus::psRed);
    EXPECT_EQ(folder->AllNodeItems().size(), 1u); // the clone is not listed

    std::unique_ptr<TWireAbstractNode> deep(folder->Clone(true, true));
    ASSERT_TRUE(deep);
    EXPECT_NE(deep->ID(), folder->ID());
    ASSERT_EQ(deep->AllNodeItems().size(), 1u);
    // AllNodeItems hands out the base type. The cast holds because the only child cloned here is a
    // page.
    auto* copy = static_cast<TWirePage*>(deep->AllNodeItems().front());
    // New IDs reach down into the sub-tree, so copy and original can stand in one project.
    EXPECT_NE(copy->ID(), page->ID());
    EXPECT_EQ(copy->Title(), "Cart");
    EXPECT_EQ(copy->PageDocument()->Remark(), "kept");
    EXPECT_TRUE(deep->IsFolder());
}

TEST(NodeTree, LockRecordsBelongToTheSignedInMember)
{
    TTestDocument document;
    TTeamScope team(document);
    // AddModule fills in the lock record and author from the signed-in user, whereas the page from
    // NewPage below starts with no holder.
    TWireModule* folder = document.AddModule(document.MainModule(), "Shop");
    EXPECT_EQ(folder->LockEidtorInfo().UserID, 42);
    EXPECT_EQ(folder->LockEidtorInfo().UserName, "Ann");
    EXPECT_EQ(folder->Author(), 42);
    EXPECT_TRUE(folder->IsLockedEditor());
    EXPECT_FALSE(folder->CanLockCurrentPage()); // it holds a lock itself

    TWirePage* page = NewPage(folder, "Cart");
    EXPECT_FALSE(page->IsLockedEditor()); // nobody holds it
    EXPECT_TRUE(page->CanLockCurrentPage());
    TEnterprisePageLockInfo other;
    other.UserID = 7;
    page->SetLockEidtorInfo(other);
    folder->SetDefaultLockInfo(true);
    EXPECT_FALSE(folder->CanLockCurrentPage()); // another member holds a page below
    // After SetDefaultLockInfo the folder counts as unlocked, and the page held by user 7 is left
    // out, so the result is the folder's ID alone.
    EXPECT_EQ(folder->GetAllVisibleNoLockNodesID(true), folder->ID());

    page->SetIsModified(true);
    // The editor is the signed-in user, even though user 7 holds the lock.
    EXPECT_EQ(page->LastEditor(), 42);

    // Demo mode overrides the lock of user 7. It must be switched off again, or later tests in the
    // same process would see it.
    SetDemoPlayerMode(true);
    EXPECT_TRUE(page->IsLockedEditor());
    SetDemoPlayerMode(false);
}

TEST(NodeTree, DamagedTreeDataRaisesFormatErrors)
{
    TTestDocument document;
    EXPECT_THROW(TWirePage(document.MainModule(), QString()), EProjectFormatError);
    EXPECT_THROW(NodeDataTypeFromName("ndtPicture"), EProjectFormatError);
    EXPECT_THROW(PageStatusFromName("psPurple"), EProjectFormatError);
    EXPECT_EQ(PageStatusFromName("psGray"), TWirePageStatus::psGray);
    EXPECT_EQ(NodeDataTypeFromName("ndtModuleData"), TNodeDataType::ndtModuleData);

    // A folder inside itself or inside its own child.
    TWireModule* outer = NewFolder(document.MainModule(), "Outer");
    TWireModule* inner = NewFolder(outer, "Inner");
    // Accepting an ancestor as a child would close a loop, and any walk down the tree would never
    // end.
    EXPECT_THROW(inner->AddNode(outer, false, false), EProjectFormatError);
    EXPECT_THROW(outer->AddNode(outer, false, false), EProjectFormatError);
    EXPECT_THROW(outer->MoveToParent(inner), EProjectFormatError);
    // The refused calls must leave both parent links as they were.
    EXPECT_EQ(inner->ParentNode(), outer);
    EXPECT_EQ(outer->ParentNode(), document.MainModule());

    // A page that holds a folder cannot go to the trash; nothing moves.
    TWirePage* page = NewPage(document.MainModule(), "Odd");
    NewFolder(page, "Inside");
    // The refusal has to come before the first change, as the page's parent and the empty trash
    // show.
    EXPECT_THROW(page->MoveToTrash(), EProjectFormatError);
    EXPECT_EQ(page->ParentNode(), document.MainModule());
    EXPECT_TRUE(document.TrashModule()->NodeItems().isEmpty());

    // Two nodes with one ID.
    auto* twin = new TWirePage(document.MainModule(), inner->ID());
    // AddNode accepts the repeated ID; CheckNodeIDs is the step that finds it.
    document.MainModule()->AddNode(twin, false, false);
    EXPECT_THROW(document.CheckNodeIDs(), EProjectFormatError);
}

TEST(NodeTree, NestingAndSizeAreBounded)
{
    TTestDocument document;
    TWireAbstractNode* parent = document.MainModule();
    bool raised = false;
    // The limit of five extra levels ends the loop even if no error comes.
    for (int level = 0; level < MaxProjectNodeDepth + 5 && !raised; ++level) {
        try {
            // When NewFolder throws, the assignment does not happen, so parent stays the deepest
            // accepted folder and its level can be checked below.
            parent = NewFolder(parent, "F");
        } catch (const EProjectFormatError&) {
            raised = true;
        }
    }
    EXPECT_TRUE(raised);
    EXPECT_LE(parent->Level(), MaxProjectNodeDepth);

    // A detached sub-tree larger than the bound cannot join the project at once.
    TTestDocument big;
    auto* folder = new TWireModule(big.MainModule(), NewGuidStr());
    // The folder is not listed yet, so filling it raises nothing. With the folder itself it holds
    // one node more than MaxProjectNodeCount.
    for (int i = 0; i < MaxProjectNodeCount; ++i)
        folder->AddNode(new TWirePage(folder, NewGuidStr()), false, false);
    EXPECT_THROW(big.MainModule()->AddNode(folder, false, false), EProjectFormatError);
    // A refused AddNode does not take ownership, so the folder is still the test's to delete.
    delete folder;
    EXPECT_EQ(big.NodeCount(), 0);
}

TEST(NodeTree, MastersSortByNameOrWholeDays)
{
    TTestDocument document;
    TWireMainMasterModule* masters = document.MasterModule();
    const QDateTime day(QDate(2024, 3, 1), QTime(12, 0));
    TWireMasterPage* b = document.AddMaster("beta");
    TWireMasterPage* a = document.AddMaster("Alpha");
    TWireMasterPage* c = document.AddMaster("gamma");
    // Dates are beta 3 March 12:00, Alpha 1 March 13:00 and gamma 1 March 12:00.
    b->SetCreateDate(day.addDays(2));
    a->SetCreateDate(day.addSecs(3600));
    c->SetCreateDate(day);

    masters->SetSortType(TAssetSortType::stSortByName);
    EXPECT_EQ(Titles(masters->NodeItems()), QStringList({"Alpha", "beta", "gamma"}));
    // Comparing full times would put gamma before Alpha. Whole days make them equal, so a stable
    // sort keeps the order left by the name sort.
    masters->SetSortType(TAssetSortType::stSortByDate);
    // Alpha and gamma lie an hour apart: equal, so they keep their order.
    EXPECT_EQ(Titles(masters->NodeItems()), QStringList({"Alpha", "gamma", "beta"}));
}

TEST(NodeTree, IncomingLinksStayFreeOfDuplicatesAndInvalidComponents)
{
    TTestDocument document;
    TWirePage* target = NewPage(document.MainModule(), "Target");
    target->SetIsModified(false);
    TWireComLinkSources* sources = target->LinkSources();
    // Looks up the record for page P1 and component X1 and creates it if there is none; the second
    // call returns the same pointer.
    TWireComLinkSource* first = sources->GetComLinkSource("P1", "X1");
    EXPECT_EQ(sources->GetComLinkSource("P1", "X1"), first);
    EXPECT_EQ(sources->Count(), 1);

    // CreateComLinkSource adds a record without searching for an equal one, which is how the
    // duplicate gets in.
    sources->CreateComLinkSource()->SetComID("X1");
    sources->Items(1)->SetSourcePageID("P1");
    // Cleared again so that the flag below can only come from the clean-up.
    target->SetIsModified(false);
    sources->CheckAndCleanEqualLinkSource();
    EXPECT_EQ(sources->Count(), 1);
    EXPECT_TRUE(target->IsModified());

    // X1 is no component of the page's own document.
    sources->CleanInvalidLinkSource();
    EXPECT_FALSE(sources->HaveSourceLink());
}

TEST(NodeTree, ThumbnailsAreKeptSquareAndStampedWithTheRandomCode)
{
    TTestDocument document;
    TWirePage* page = NewPage(document.MainModule(), "Home");
    EXPECT_TRUE(page->IsNeedMakeThumb());
    QImage wide(320, 160, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    page->SetThumb(wide);
    // 320 x 160 is scaled to 160 x 80 and centred, so the picture fills rows 40 to 119. Row 10 is
    // therefore transparent and row 80 red.
    EXPECT_EQ(page->Thumb().size(), QSize(160, 160));
    EXPECT_EQ(page->Thumb().pixelColor(80, 10).alpha(), 0); // above the scaled picture
    EXPECT_EQ(page->Thumb().pixelColor(80, 80), QColor(Qt::red));
    // The stamp records which state the picture shows. Once a change renews the random code, the
    // two differ and a new thumbnail is due.
    EXPECT_EQ(page->ThumbCode(), page->RandomCode());
    EXPECT_FALSE(page->IsNeedMakeThumb());
    page->SetIsModified(true);
    EXPECT_TRUE(page->IsNeedMakeThumb());
    {
        TNotificationSuspension suspension(&document);
        page->SetThumb(wide);
    }
    // A thumbnail set during a suspension does not get the current code, so it still counts as
    // outdated.
    EXPECT_TRUE(page->IsNeedMakeThumb());
    page->SetThumb(QImage());
    EXPECT_TRUE(page->Thumb().isNull());
}

TEST(NodeTree, ReleasedNodesTellTheirObservers)
{
    // Declared before the document, so the observer outlives every node that could still notify
    // it.
    class Observer : public IObserver {
    public:
        void DoObserverNotify(TMessageBase* message) override
        {
            // Other message types are ignored. The ID is copied during the call, because the node
            // is on its way out and must not be kept by pointer.
            if (auto* released = dynamic_cast<TWireNodeReleaseMessage*>(message))
                ReleasedID = released->Node->ID();
        }
        QString ReleasedID;
    } observer;
    TTestDocument document;
    TWirePage* page = NewPage(document.MainModule(), "Gone");
    const QString id = page->ID();
    page->Observable()->RegObserver(&observer);
    document.MainModule()->RemoveNode(page, true);
    EXPECT_EQ(observer.ReleasedID, id);
}

} // namespace
