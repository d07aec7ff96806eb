// The loaded-page set and the life cycle of page data: store -> loaded document ->
// store, the canvas transition, and the bound of the set in automatic mode.
#include <gtest/gtest.h>

#include <QThread>

#include "PagesTestSupport.h"
#include "support/TestSupport.h"

using namespace pagestest;
using testsupport::TTestDocument;
namespace fx = testsupport::fixture;

namespace {

// A project of stored pages P0..Pn-1 whose data sits in the store.
struct StoredPages {
    // The data is put straight into the store under each page's path, so the pages start out
    // unloaded. Each remark repeats the title, which lets a test tell whose data came back.
    explicit StoredPages(int ACount)
    {
        for (int i = 0; i < ACount; ++i) {
            TWirePage* page = NewPage(document.MainModule(), QStringLiteral("P%1").arg(i));
            Pages::TWirePageDocument xml;
            xml.SetRemark(page->Title());
            document.Store().AddResource(page->GetPath(), xml.SaveToStream());
            pages.append(page);
        }
    }
    // Gives the titles in the order of the set, oldest first. The cast relies on the document
    // using TWireDocumentPageDataManagement.
    QStringList Loaded() const
    {
        QStringList titles;
        auto* set = static_cast<TWireDocumentPageDataManagement*>(document.PageDataManagement());
        for (TWireAbstractPage* page : set->LoadPageList())
            titles.append(page->Title());
        return titles;
    }
    TTestDocument document;
    QList<TWirePage*> pages;
};

TEST(LoadedPages, AddingAPageAgainMovesItToTheEnd)
{
    StoredPages p(3);
    for (TWirePage* page : p.pages)
        page->LoadPage();
    // Loading gave P0, P1, P2. Adding P0 again moves it instead of listing it twice, and a null
    // page is ignored.
    p.document.PageDataManagement()->AddLoadedPage(p.pages[0]);
    p.document.PageDataManagement()->AddLoadedPage(nullptr);
    EXPECT_EQ(p.Loaded(), QStringList({"P1", "P2", "P0"}));
}

// The mode is left as the document sets it. Asking for PageDocument loads a page too, and 25 pages
// are more than automatic mode keeps.
TEST(LoadedPages, ManualModeNeverUnloads)
{
    StoredPages p(25);
    for (TWirePage* page : p.pages)
        page->PageDocument();
    EXPECT_EQ(p.Loaded().size(), 25);
    for (TWirePage* page : p.pages)
        EXPECT_TRUE(page->IsLoaded());
}

TEST(LoadedPages, AutomaticModeUnloadsOnlyTheOldestBeyondTheBound)
{
    StoredPages p(21);
    IDocumentPageDataManagement* set = p.document.PageDataManagement();
    set->SetWorkerMode(TPageDataManagementWorkerMode::wmAutoManagement);
    for (int i = 0; i < 20; ++i)
        p.pages[i]->LoadPage();
    EXPECT_EQ(p.Loaded().size(), 20);
    // Twenty pages fill the set, so the 21st pushes out P0, the oldest, and P1 becomes the first.
    p.pages[20]->LoadPage();
    EXPECT_EQ(p.Loaded().size(), 20);
    EXPECT_FALSE(p.pages[0]->IsLoaded());
    EXPECT_TRUE(p.pages[1]->IsLoaded());
    EXPECT_EQ(p.Loaded().first(), "P1");
    // The unloaded page went back to the store with its data.
    EXPECT_EQ(p.pages[0]->PageDocument()->Remark(), "P0");
}

// A clean handler is expected to take the page out of the set. This one only counts: the third
// page exceeds the bound of two, the handler is called once, and the set is then emptied rather
// than trying the same page again.
TEST(LoadedPages, AHandlerThatLeavesThePageLoadedEmptiesTheSet)
{
    TWireDocumentPageDataManagement set;
    StoredPages p(3);
    int calls = 0;
    set.RegisterCleanPageDataEvent([&](TWireAbstractPage*) { ++calls; });
    set.SetMaxAllowLoadPageCount(2);
    for (TWirePage* page : p.pages) {
        page->LoadPage();
        set.AddLoadedPage(page);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(set.LoadPageList().empty());

    TWireDocumentPageDataManagement failing;
    failing.SetMaxAllowLoadPageCount(1);
    failing.RegisterCleanPageDataEvent([](TWireAbstractPage*) { throw ETavrenError("disk full"); });
    failing.AddLoadedPage(p.pages[0]);
    // An exception from the handler must not reach the code that adds a page; the set is emptied
    // in this case as well.
    EXPECT_NO_THROW(failing.AddLoadedPage(p.pages[1]));
    EXPECT_TRUE(failing.LoadPageList().empty());
}

TEST(LoadedPages, OneTrimAtTheEndOfTheOutermostBracket)
{
    StoredPages p(4);
    TWireDocumentPageDataManagement set;
    QStringList unloaded;
    set.SetMaxAllowLoadPageCount(2);
    // This handler does the full job: it saves the page's data to the store and then removes the
    // page from the set, so trimming can move on to the next oldest.
    set.RegisterCleanPageDataEvent([&](TWireAbstractPage* page) {
        unloaded.append(page->Title());
        p.document.SavePageToDataStore(page);
        set.RemoveLoadedPage(page);
    });
    for (TWirePage* page : p.pages)
        page->LoadPage();
    {
        // Nothing is unloaded while the bracket lives. When it ends, four pages against a bound of
        // two make P0 and P1 go, in that order.
        TLoadPageDataBracket bracket(&set);
        for (TWirePage* page : p.pages)
            set.AddLoadedPage(page);
        EXPECT_TRUE(unloaded.isEmpty());
    }
    EXPECT_EQ(unloaded, QStringList({"P0", "P1"}));
}

TEST(LoadedPages, APageOnTheCanvasStaysOutOfTheSet)
{
    StoredPages p(2);
    TWirePage* page = p.pages[0];
    // A page has to be loaded before it can go onto the canvas.
    EXPECT_THROW(page->SetIsLoadToWorker(true), EAssertionFailed);
    page->LoadPage();
    page->SetIsLoadToWorker(true);
    EXPECT_TRUE(p.Loaded().isEmpty());
    p.pages[1]->LoadPage();
    // On leaving the canvas the page joins the set as the newest, behind P1, which was loaded in
    // the meantime.
    page->SetIsLoadToWorker(false);
    EXPECT_EQ(p.Loaded(), QStringList({"P1", "P0"}));
}

TEST(LoadedPages, LoadAndRecycleMoveDataBetweenStoreAndPage)
{
    StoredPages p(1);
    TWirePage* page = p.pages[0];
    const QString path = page->GetPath();
    EXPECT_EQ(page->PageDocument()->Remark(), "P0");
    EXPECT_EQ(page->PageDocument()->GetID(), page->ID());
    // Loading moves the data out of the store, so the page now holds the only copy. Recycling it
    // in this state throws and keeps the page loaded; the data has to be stored first, as is done
    // below.
    EXPECT_FALSE(p.document.Store().IsExist(path));
    EXPECT_THROW(page->RecyclePage(), Exception);
    EXPECT_TRUE(page->IsLoaded());

    p.document.Store().AddResource(path, page->SaveToStream());
    page->SetIsModified(true);
    page->RecyclePage();
    EXPECT_FALSE(page->IsLoaded());
    EXPECT_FALSE(page->IsModified());
    EXPECT_TRUE(p.Loaded().isEmpty());
    EXPECT_TRUE(page->SaveToStream().contains("P0")); // unloaded: the stored entry
}

TEST(LoadedPages, APageThatCannotBeReadKeepsItsStoredData)
{
    StoredPages p(1);
    TWirePage* page = p.pages[0];
    // The elements are never closed, so reading fails. The entry must then still be in the store
    // unchanged, since loading normally takes it out.
    p.document.Store().AddResource(page->GetPath(), "<wireup><controls>");
    EXPECT_THROW(page->LoadPage(), ETavrenError);
    EXPECT_FALSE(page->IsLoaded());
    EXPECT_EQ(p.document.Store().LoadResource(page->GetPath()), "<wireup><controls>");
    EXPECT_TRUE(p.Loaded().isEmpty());
}

TEST(LoadedPages, AFreedPageLeavesTheSet)
{
    StoredPages p(2);
    p.pages[0]->LoadPage();
    p.pages[1]->LoadPage();
    // The set holds plain pointers, so a page that is freed while loaded must leave it, or the set
    // would point to freed memory.
    p.document.MainModule()->RemoveNode(p.pages[0], true);
    EXPECT_EQ(p.Loaded(), QStringList({"P1"}));
}

TEST(LoadedPages, TheTreeCanBeBuiltAndWalkedOnAWorkerThread)
{
    QString titles;
    // The document is created, used and destroyed on the worker thread. The thread only collects
    // text, and the test compares it after the wait, so both threads never use the string at once.
    QThread* worker = QThread::create([&] {
        TTestDocument document;
        testsupport::LoadFixtureProject(document);
        document.TraverseAllPages([&](TWirePage* page) { titles += page->Title() + ";"; });
        titles += document.FindPageByID(fx::Home)->PageDocument()->GetWirePlatform() == TWirePlatform::WtMobile
            ? "mobile"
            : "other";
    });
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    delete worker;
    // The folder Shop adds nothing, because the walk visits pages only.
    EXPECT_EQ(titles, "Home;Cart;mobile");
}

} // namespace
