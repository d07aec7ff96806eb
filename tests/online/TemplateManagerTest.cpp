// The template catalogue against the stand-in: categories and lists merged into the
// index, a template downloaded once and kept across runs, the page list fetched page by
// page without letting the service's total run the requests away, downloads that fail
// leaving no file behind and answering once, and thumbnails asked for once per item.
#include "TemplateRoutes.h"
#include "support/AccountFixture.h"
#include "support/ProjectFixture.h"

#include "Tavren/Tavren.AppFolders.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "online/UWireProjectTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

// Counts by exact path. Template files and their thumbnails both come from "/files/templates", so
// a count for that path covers the two together.
size_t CountRequests(const StandInServer& AServer, const std::string& APath)
{
    size_t n = 0;
    for (const StandInRequest& r : AServer.recorded())
        n += r.path == APath ? 1 : 0;
    return n;
}

QStringList TitlesOf(const QList<TAbstractTemplate>& AList, TWireTemplateType AType)
{
    QStringList out;
    for (const TAbstractTemplate& t : AList)
        if (t.FTemplateType == AType)
            out << t.FTitle;
    return out;
}

nlohmann::ordered_json PageJson(int AIndex)
{
    return {{"id", "page" + std::to_string(AIndex)}, {"name", "Page " + std::to_string(AIndex)},
            {"platform", "WtMobile"}, {"updatetime", "2024-01-01T00:00:00.000Z"}};
}

} // namespace

class TemplateManagerTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        // The manager behind TemplateManager() outlives a test. It is freed so that the next use
        // builds one that reads the index afresh, with the account server already set up.
        FreeTemplateManager();
        // A downloaded template is kept only when it reads as a project, with the program's
        // document classes.
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        Accounts()->AddUser("ann@example.com", "secret-1", "Ann");
        ASSERT_TRUE(SignIn("ann@example.com", "secret-1").ok);
    }
    void TearDown() override
    {
        FreeTemplateManager();
        AccountTest::TearDown();
    }
    void Seed()
    {
        ASSERT_TRUE(FSeed.isValid());
        WriteTemplateSeed(FSeed.path());
        ASSERT_GT(SeedTemplates(*FServer, *Accounts(), FSeed.path()), 0);
    }
    // Runs a fetch of the manager and waits for its one answer.
    int Fetch(const std::function<void(std::function<void()>)>& ACall)
    {
        // The counter is shared with the callback, which may still be called after a timeout has
        // ended this method. The extra processEvents() gives a second answer already queued its
        // chance to arrive, so that callers comparing with 1 notice it.
        auto answers = std::make_shared<int>(0);
        ACall([answers] { ++*answers; });
        EXPECT_TRUE(testsupport::waitUntil([answers] { return *answers > 0; }, 10000));
        QCoreApplication::processEvents();
        return *answers;
    }
    TCallbackInfo Download(const TAbstractTemplate& ATemplate, QList<int>* AProgress = nullptr)
    {
        // Number of answers and the last one received, shared with the callback for the same
        // reason as in Fetch(). AProgress is held as a bare pointer, so the caller's list must
        // live as long as the download may report.
        auto result = std::make_shared<std::pair<int, TCallbackInfo>>();
        TemplateManager()->DownloadTemplate(
            &FOwner, ATemplate,
            [AProgress](int APercent) {
                if (AProgress)
                    AProgress->append(APercent);
            },
            [result](const TCallbackInfo& AResult) {
                ++result->first;
                result->second = AResult;
            });
        EXPECT_TRUE(testsupport::waitUntil([result] { return result->first > 0; }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(result->first, 1) << "answered once";
        return result->second;
    }

    QObject FOwner;
    QTemporaryDir FSeed;
};

TEST_F(TemplateManagerTest, ServedTemplatesAreDownloadedOnceAndKeptFromOneRunToTheNext)
{
    Seed();
    // Before the service has answered, our own templates are on offer.
    EXPECT_EQ(TitlesOf(TemplateManager()->TemplateList(), TWireTemplateType::ttProjectTemplate),
              QStringList({"Sign-in app", "Landing site", "Tablet dashboard"}));
    EXPECT_TRUE(IsBuiltInTemplate(TemplateManager()->TemplateList().first()));

    TemplateManager()->GetTemplateCategory(&FOwner);
    EXPECT_EQ(Fetch([](auto ADone) { TemplateManager()->GetTemplateListFromServer(nullptr, ADone); }), 1);
    // Two page functions must be in the index before this run ends, because the second run, which
    // calls just the template list fetch, expects to find them there.
    testsupport::waitUntil([] { return TemplateManager()->FileManager().PageFuncList().size() == 2; }, 10000);
    const QList<TAbstractTemplate> list = TemplateManager()->TemplateList();
    QList<TAbstractTemplate> served;
    for (const TAbstractTemplate& t : list)
        if (t.FTemplateType == TWireTemplateType::ttProjectTemplate)
            served << t;
    ASSERT_EQ(served.size(), 3);
    for (const TAbstractTemplate& t : served) {
        // The service's first answer replaces our own templates: three before and three after, but
        // none of them built in.
        EXPECT_FALSE(IsBuiltInTemplate(t)) << t.FID.toStdString();
        EXPECT_EQ(t.FID.size(), 24);
        EXPECT_TRUE(t.FUpdateTime.isValid());
    }
    // The categories come by a request of their own, which may answer after the lists.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return TemplateManager()->GetTemplateTypeTileByID(TTemplateCategory::tcTemplate, served[1].FCategoryID)
            == QStringLiteral("Websites");
    }, 10000));
    EXPECT_EQ(TemplateManager()->GetTemplateTypeIDByTitle(TTemplateCategory::tcPage, QStringLiteral("Settings")), 2);

    const TAbstractTemplate chosen = served[0];
    QList<int> progress;
    const TCallbackInfo done = Download(chosen, &progress);
    EXPECT_EQ(done.Code, 0) << done.ServerInfo.toStdString();
    EXPECT_TRUE(chosen.IsDownload());
    EXPECT_FALSE(progress.isEmpty());
    // Hidden files are listed too, so a partial download left under a dot name would be counted.
    EXPECT_TRUE(QDir(QFileInfo(chosen.LocalFilePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden).size() == 1)
        << "only the file itself, nothing written aside";
    // A page template comes from its own path, into its ".wz" file.
    EXPECT_EQ(Fetch([](auto ADone) { TemplateManager()->GetPageListFromServer(nullptr, ADone); }), 1);
    TAbstractTemplate page;
    for (const TAbstractTemplate& t : TemplateManager()->TemplateList())
        if (t.FTemplateType == TWireTemplateType::ttPageTemplate)
            page = t;
    ASSERT_FALSE(page.FID.isEmpty());
    EXPECT_EQ(Download(page).Code, 0);
    EXPECT_TRUE(page.IsDownload());
    EXPECT_TRUE(page.LocalFilePath().endsWith(QStringLiteral(".wz")));
    EXPECT_EQ(CountRequests(*FServer, "/samplepage/download"), 1u);

    // The next run reads the index and lists the service's templates again unchanged: the
    // download stays and nothing is fetched anew.
    const size_t files = CountRequests(*FServer, "/files/templates");
    // Freeing the manager stands for the end of a run. chosen is a copy and answers from disk, so
    // it can still be asked afterwards.
    FreeTemplateManager();
    EXPECT_EQ(TitlesOf(TemplateManager()->TemplateList(), TWireTemplateType::ttProjectTemplate).size(), 3);
    EXPECT_EQ(Fetch([](auto ADone) { TemplateManager()->GetTemplateListFromServer(nullptr, ADone); }), 1);
    EXPECT_TRUE(chosen.IsDownload());
    EXPECT_EQ(CountRequests(*FServer, "/files/templates"), files);
    EXPECT_EQ(TemplateManager()->PageFunctionList().size(), 2);
}

TEST_F(TemplateManagerTest, APageListIsFetchedPageByPageWithinBounds)
{
    // total reported, templates a page, failing page -> pages asked for, pages merged
    const struct {
        const char* Name;
        // The total is counted in pages of 100: a total of 100 needs one request, 101 two and 250
        // three, whatever number of entries a page really brings. A total of 1000000000 would need
        // 10000000 requests and is cut at KMaxPageRequests.
        long long Total;
        // An empty page ends the fetch even when the total promises more, hence the single request
        // in the case with nothing behind it.
        int PerPage;
        // Pages are numbered from 1, so 0 fails none.
        int FailOn;
        int Requests;
        // Pages are merged when the fetch is complete: a failure on page 2 merges nothing, though
        // page 1 had brought three.
        int Merged;
    } cases[] = {
        {"none", 0, 0, 0, 1, 0},
        {"one page", 100, 3, 0, 1, 3},
        {"two pages", 101, 3, 0, 2, 6},
        {"three pages", 250, 3, 0, 3, 9},
        {"a total that never ends", 1000000000LL, 1, 0, TTemplateManager::KMaxPageRequests, 100},
        {"a total with nothing behind it", 1000000000LL, 0, 0, 1, 0},
        {"a failure on page 2", 250, 3, 2, 2, 0},
    };
    for (const auto& c : cases) {
        FreeTemplateManager();
        // Removing the folder takes the index with it, so pages merged for one case are not
        // counted in the next. The manager is freed first, so that none holds the old list.
        QDir(GetTemplatesFolder()).removeRecursively();
        // Atomic and shared, since the route may run on another thread than the test and may
        // outlive this round of the loop.
        auto asked = std::make_shared<std::atomic<int>>(0);
        FServer->addRoute("GET", "/samplepage/pages", {[c, asked](const StandInRequest& r, StandInServer&) {
            ++*asked;
            const int index = std::stoi(r.queryValue("index"));
            if (index == c.FailOn)
                return StandInServer::envelope(nullptr, 5, "Busy.");
            nlohmann::ordered_json pages = nlohmann::ordered_json::array();
            // index * 1000 + i keeps the IDs apart between pages: page 1 gives 1000 to 1002, page
            // 2 gives 2000 to 2002.
            for (int i = 0; i < c.PerPage; ++i)
                pages.push_back(PageJson(index * 1000 + i));
            return StandInServer::envelope({{"pages", pages}, {"total", c.Total}});
        }});
        EXPECT_EQ(Fetch([](auto ADone) { TemplateManager()->GetPageListFromServer(nullptr, ADone); }), 1) << c.Name;
        EXPECT_EQ(asked->load(), c.Requests) << c.Name;
        EXPECT_EQ(TitlesOf(TemplateManager()->FileManager().TemplateList(), TWireTemplateType::ttPageTemplate).size(),
                  c.Merged)
            << c.Name;
        if (c.FailOn) {
            // The manager stays on the page that failed until it is told to clean up; the clean-up
            // sets it back to page 1.
            EXPECT_EQ(TemplateManager()->PageIndex(), c.FailOn) << "kept until cleaned";
            TemplateManager()->CleanPageTemplateInfo();
            EXPECT_EQ(TemplateManager()->PageIndex(), 1);
        }
    }
}

TEST_F(TemplateManagerTest, AFailedDownloadAnswersOnceAndLeavesNoTemplateBehind)
{
    Seed();
    Fetch([](auto ADone) { TemplateManager()->GetTemplateListFromServer(nullptr, ADone); });
    TAbstractTemplate chosen;
    for (const TAbstractTemplate& t : TemplateManager()->TemplateList())
        if (t.FTemplateType == TWireTemplateType::ttProjectTemplate && !IsBuiltInTemplate(t))
            chosen = t;
    ASSERT_FALSE(chosen.FID.isEmpty());

    // A download takes two requests, first for the address and then for the file. The faulted path
    // decides which one fails, and the message tells them apart: a garbled or refused address
    // gives one text, a refused or shortened file the other.
    const struct {
        const char* Name;
        StandInFault::Kind Kind;
        const char* Path;
        QString Message;
    } cases[] = {
        {"the file cut short", StandInFault::Truncate, "/files/templates", MessageTexts[msgCloudProjectDownloadFailedHint]},
        {"the file refused", StandInFault::Status, "/files/templates", MessageTexts[msgCloudProjectDownloadFailedHint]},
        {"no address", StandInFault::Status, "/template/download", MessageTexts[msgTemplateDownloadProjectFailedHint]},
        {"an unreadable address reply", StandInFault::Garble, "/template/download",
         MessageTexts[msgTemplateDownloadProjectFailedHint]},
    };
    for (const auto& c : cases) {
        StandInFault fault = MakeFault(c.Kind);
        fault.path = c.Path;
        FServer->injectFault(fault);
        const TCallbackInfo result = Download(chosen);
        EXPECT_EQ(result.Code, 1) << c.Name;
        EXPECT_EQ(result.ServerInfo, c.Message) << c.Name;
        // Holds for the shortened file as well: what did arrive may not be left where a finished
        // template is looked for.
        EXPECT_FALSE(chosen.IsDownload()) << c.Name;
        FServer->clearFaults();
    }
    // An unknown template: the service's own message.
    TAbstractTemplate unknown = chosen;
    // An ID of the usual 24 characters that no template has, so the refusal comes from the service
    // and is passed on in its words.
    unknown.FID = QStringLiteral("0123456789abcdef01234567");
    const TCallbackInfo refused = Download(unknown);
    EXPECT_EQ(refused.Code, 1);
    EXPECT_EQ(refused.ServerInfo, QStringLiteral("The template does not exist."));
    // And then it works.
    EXPECT_EQ(Download(chosen).Code, 0);
    EXPECT_TRUE(chosen.IsDownload());
}

TEST_F(TemplateManagerTest, NamesAndAddressesFromRepliesStayHarmless)
{
    // A service that names its template with parent steps and sends a file address.
    const std::string base = FServer->baseUrl().toStdString();
    FServer->addRoute("GET", "/template/templates", {[](const StandInRequest&, StandInServer&) {
        nlohmann::ordered_json t = {{"id", "../../../x"}, {"name", "../../../../escape"}, {"platform", "WtMobile"}};
        return StandInServer::envelope({{"templates", nlohmann::ordered_json::array({t})}});
    }});
    // Shared with the route, which outlives this body until the fixture stops the server.
    auto mode = std::make_shared<std::atomic<int>>(0);
    FServer->addRoute("GET", "/template/download", {[mode, base](const StandInRequest&, StandInServer&) {
        // mode picks the reply: 0 gives an address on this server, 1 a file address, which has to
        // be refused although it is well formed.
        const std::string url = *mode == 0 ? base + "/files/raw" : "file:///etc/hostname";
        return StandInServer::envelope({{"URL", url}});
    }});
    // A template is kept only when it opens as a project: the fixture project is one.
    TZipArchive project;
    for (const auto& [name, data] : testsupport::FixtureProjectEntries())
        project.Write(name, data);
    const QByteArray projectBytes = project.Commit();
    FServer->addRoute("GET", "/files/raw", {[projectBytes](const StandInRequest&, StandInServer&) {
        StandInReply reply;
        reply.contentType = "application/octet-stream";
        reply.body = projectBytes.toStdString();
        return reply;
    }});
    Fetch([](auto ADone) { TemplateManager()->GetTemplateListFromServer(nullptr, ADone); });
    const QList<TAbstractTemplate> list = TemplateManager()->TemplateList();
    ASSERT_FALSE(list.isEmpty());
    const TAbstractTemplate odd = list.first();
    // The title is kept as the service sent it. Cleaning happens when the path is made, so the ID
    // gives "x", the title "escape", and the file lies at project/x/escape.wf.
    ASSERT_EQ(odd.FTitle, QStringLiteral("../../../../escape"));
    ASSERT_EQ(Download(odd).Code, 0);
    // canonicalFilePath() resolves links and parent steps and gives an empty text for a file that
    // does not exist, so the check below also shows that the file was written. Both sides are
    // resolved, as the data folder may itself lie behind a link.
    const QString written = QFileInfo(odd.LocalFilePath()).canonicalFilePath();
    EXPECT_TRUE(written.startsWith(QFileInfo(GetTemplatesFolder()).canonicalFilePath() + u'/')) << written.toStdString();
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), projectBytes);
    EXPECT_FALSE(QFileInfo::exists(QDir(GetUserDataFolder()).filePath(QStringLiteral("escape.wf"))));

    // Only web addresses are fetched.
    QFile::remove(written);
    *mode = 1;
    // The first download was removed just above, so IsDownload() would turn true again if the file
    // address had been fetched.
    EXPECT_EQ(Download(odd).Code, 1);
    EXPECT_FALSE(odd.IsDownload());
}

TEST_F(TemplateManagerTest, AListItemAsksForAMissingThumbnailOnce)
{
    Seed();
    Fetch([](auto ADone) { TemplateManager()->GetTemplateListFromServer(nullptr, ADone); });
    TAbstractTemplate served;
    for (const TAbstractTemplate& t : TemplateManager()->TemplateList())
        if (t.FTemplateType == TWireTemplateType::ttProjectTemplate && !IsBuiltInTemplate(t))
            served = t;
    ASSERT_FALSE(served.FThumbURL.isEmpty());
    // Clears what the list fetch recorded, so the count below covers the thumbnail alone.
    FServer->clearRecorded();
    FServer->setControlEnabled(true);
    QListWidget list;
    auto* item = new TTemplateListItem(&list, served);
    EXPECT_TRUE(item->IsRequest());
    EXPECT_EQ(item->Bitmap(), TTemplateListItem::PlaceholderPicture());
    // The constructor has already asked for the picture, and this second showing must not start
    // another request; the count of 1 below checks it.
    item->SetTemplate(served);   // shown again before the thumbnail came
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo(served.LocalThumbPath()).isFile(); }, 10000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return item->Bitmap() != TTemplateListItem::PlaceholderPicture(); }, 10000));
    EXPECT_EQ(CountRequests(*FServer, "/files/templates"), 1u);

    // No thumbnail address, or the blank entry: nothing is asked for.
    TAbstractTemplate bare = served;
    // A new ID gives a thumbnail path of its own. With the old one the item would find the picture
    // just downloaded.
    bare.FID = QStringLiteral("bare");
    bare.FThumbURL.clear();
    auto* plain = new TTemplateListItem(&list, bare);
    EXPECT_FALSE(plain->IsRequest());
    EXPECT_EQ(plain->Bitmap(), TTemplateListItem::PlaceholderPicture());
    TAbstractTemplate blank;
    blank.FIsEmpty = true;
    // The blank entry does get an address, so it is FIsEmpty that keeps the item from asking.
    blank.FThumbURL = served.FThumbURL;
    auto* empty = new TTemplateListItem(&list, blank);
    EXPECT_FALSE(empty->IsRequest());
    EXPECT_EQ(empty->Bitmap(), TTemplateListItem::EmptyPicture());
}
