// The personal cloud calls against the real stand-in: what each sends (order of the query,
// percent-encoding), how replies are read, and that every call answers exactly once,
// whatever the transport does.
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "support/AccountFixture.h"
#include "support/ProjectFixture.h"

#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.TransferLimits.h"
#include "cloud/personal/UCloudUtils.h"
#include "cloud/personal/UPublishManager.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// The one page of the project, marked by the text (a download must be a project that
// opens, so the page is a page).
QByteArray PageOne(const QByteArray& AMark)
{
    // The mark is an XML comment after the root element, so pages with different marks differ in
    // their bytes but still read as the same page.
    return "<wireup version=\"5.3\" minAllowVersion=\"5.3\" ID=\"p1\"><controls/></wireup><!--" + AMark + "-->";
}

// Builds the smallest project these tests need. The page ID p1 must agree in three places: the
// page list in Main.wfk, the entry name WFX/p1.wfx and the page's own ID attribute.
QByteArray ProjectZip(const QByteArray& APage1)
{
    TZipArchive zip;
    zip.Write(QStringLiteral("Main.wfk"), "<project><params><projectParam platform=\"WtPad\"/></params><pages>"
                                          "<page ID=\"p1\" isfolder=\"False\"/></pages></project>");
    zip.Write(QStringLiteral("WFX/p1.wfx"), PageOne(APage1));
    return zip.Commit();
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when it cannot be read.
qint64 ProcessMemory(const char* AField)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon belongs to the prefix, so a field whose name merely starts with the same letters
    // does not match.
    const QByteArray prefix = QByteArray(AField) + ':';
    // The value is given in kB and padded with blanks. A line "VmRSS:    2048 kB" is cut after the
    // colon, trimmed to "2048 kB", split at the space, and 2048 * 1024 gives 2097152 bytes.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Starts the process's peak resident memory afresh from what it holds now.
bool ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing 5 to this file sets the VmHWM peak back to the current resident size.
    // False means the file could not be opened or written, and then no peak can be trusted.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A change list with nothing added, updated or removed; the pushes here care only about the
// archive that goes with it.
QString EmptyDiff() { return QStringLiteral(R"({"index":{"added":[],"updated":[],"removed":[]}})"); }

} // namespace

// Signs in one user and offers two helpers that turn the asynchronous calls into plain steps: one
// pushes a revision, the other fetches the revision list. FOwner is the owner given to the calls,
// so their answers can arrive for as long as the fixture lives.
class CloudRequestTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // A failed ASSERT in the base leaves only the base's function, so this one has to stop by
        // itself.
        if (HasFatalFailure())
            return;
        // A download is kept only once the project reader opened it.
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        Accounts()->AddUser("ann@example.com", "secret-1", "Ann");
        ASSERT_TRUE(SignIn("ann@example.com", "secret-1").ok);
        // The address tests compare the token in each query with this one; an empty token would
        // make that comparison worthless.
        ASSERT_FALSE(GetHttpToken().isEmpty());
    }
    // Pushes a project archive holding APage1 as page 1; returns the cloud ID.
    QString PushRevision(const QByteArray& APage1, const QString& AMessage)
    {
        // The same file is written over by each push, which is fine because every push is waited
        // for before the function returns.
        const QString file = FDir.filePath(QStringLiteral("patch.zip"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(ProjectZip(APage1));
        // Closing writes out what is still buffered; the push reads the file by its name.
        out.close();
        QString id;
        bool done = false;
        // The project name and local ID are the same in each call, so the first push creates the
        // project and later ones add revisions to it. The callbacks refer to local variables,
        // which is why the function waits for them. A failure also sets done, so that it is
        // reported at once and not after a timeout.
        TCloudRequest::PushPatch(&FOwner, QStringLiteral("Demo"), file, QStringLiteral("L1"), EmptyDiff(), AMessage,
                                 [&](const TWireJson& r) { id = JsonMemberString(r, "ID"); done = true; },
                                 [&](const QString& m) { ADD_FAILURE() << m.toStdString(); done = true; }, {});
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
        return id;
    }
    // What one revision request answered. The counter tells "not answered yet" from "answered with
    // an empty list".
    struct TRevisions {
        int answers = 0;
        std::vector<TCloudRevisionInfo> list;
        TNetCallBackInfo info;
    };
    std::shared_ptr<TRevisions> Revisions(TCloudProjectNet& net, const QString& id)
    {
        // The result is shared with the callback, so an answer that comes after the wait has ended
        // still finds its storage.
        auto r = std::make_shared<TRevisions>();
        net.GetProjectInfoList(&FOwner, QStringLiteral("Demo"), id,
                               [r](const std::vector<TCloudRevisionInfo>& l, const TNetCallBackInfo& i) {
                                   ++r->answers;
                                   r->list = l;
                                   r->info = i;
                               });
        testsupport::waitUntil([r] { return r->answers > 0; }, 10000);
        return r;
    }

    QObject FOwner;
    QTemporaryDir FDir;
};

// Project records as the list reads them.
TEST(CloudProjectRecord, ReadsTheListedFields)
{
    struct Case {
        const char* json;
        TWirePlatform platform;
        const char* key;
        bool hasDate;
    };
    // Mobile and pad projects keep their key; web and desktop ones read with an empty key even
    // though the record has one. An unknown platform such as "Toaster" reads as WtMobile and keeps
    // its key. A time of 0 is a real date, while a missing time leaves the date empty.
    const Case cases[] = {
        { R"({"ID":"a","Platform":"WtMobile","Key":"K1","LatestVersionTime":0})", TWirePlatform::WtMobile, "K1", true },
        { R"({"ID":"a","Platform":"WtPad","Key":"K2"})", TWirePlatform::WtPad, "K2", false },
        { R"({"ID":"a","Platform":"WtWeb","Key":"K3"})", TWirePlatform::WtWeb, "", false },
        { R"({"ID":"a","Platform":"WtDesktop","Key":"K4"})", TWirePlatform::WtDesktop, "", false },
        { R"({"ID":"a","Platform":"Toaster","Key":"K5"})", TWirePlatform::WtMobile, "K5", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const TCloudProjectInfo info = CloudProjectFromJson(TWireJson::parse(c.json));
        EXPECT_EQ(info.platform, c.platform);
        EXPECT_EQ(info.key, QString::fromLatin1(c.key));
        EXPECT_EQ(info.LastDate.isEmpty(), !c.hasDate);
    }
    // Zero is the value most easily mistaken for "no time", so it is also checked for the exact
    // date it gives.
    const TCloudProjectInfo epoch = CloudProjectFromJson(TWireJson::parse(R"({"LatestVersionTime":0})"));
    EXPECT_EQ(epoch.LatestVersionTime(), QDateTime::fromSecsSinceEpoch(0).toLocalTime());
    // The expected text is built through the local time zone as well, so the test does not depend
    // on where it runs.
    EXPECT_EQ(epoch.LastDate, QDateTime::fromSecsSinceEpoch(0).toLocalTime().toString(QStringLiteral("MM/dd/yyyy HH:mm")));
}

TEST(CloudAddress, OnlyWebAddressesAreOpened)
{
    const std::pair<const char*, bool> cases[] = {
        { "http://127.0.0.1:8080/files/cloud?name=a.zip", true }, { "https://example.com/demo/abc", true },
        { "HTTPS://example.com/", true }, { "file:///etc/passwd", false }, { "javascript:alert(1)", false },
        { "ftp://example.com/x", false }, { "", false }, { "http://", false }, { "/relative/path", false },
    };
    for (const auto& [url, ok] : cases)
        EXPECT_EQ(IsWebAddress(QString::fromLatin1(url)), ok) << url;
}

// The query of each address call: which comes first, and every value percent-encoded.
TEST_F(CloudRequestTest, AddressesPutTheirValuesInOrderAndEncoded)
{
    // Each special character would do harm if sent raw: & would start a new pair, = could split
    // name from value, and the space, the slash and the accented letter need encoding or must
    // survive it.
    const QString id = QStringLiteral("a&b=c d/é");
    struct Case {
        const char* path;
        // Takes the function to call when the request is answered. Success and failure both lead
        // to it, because only what was sent matters here and the service may well refuse such an
        // ID.
        std::function<void(std::function<void()>)> call;
        const char* firstKey;
    };
    const Case cases[] = {
        { "/sync/delete", [&](auto done) { TCloudRequest::RemoveProject(&FOwner, id, [done](auto&) { done(); }, [done](auto&) { done(); }); }, "ID" },
        { "/sync/download", [&](auto done) { TCloudRequest::RequestDownloadURL(&FOwner, id, [done](auto&) { done(); }, [done](auto&) { done(); }); }, "Token" },
        { "/sync/publish", [&](auto done) { TCloudProjectInfo p; p.ID = id; TCloudRequest::PublishProject(&FOwner, p, [done](auto&) { done(); }, [done](auto&) { done(); }, false); }, "Token" },
        { "/sync/unpublish", [&](auto done) { TCloudProjectInfo p; p.ID = id; TCloudRequest::UnPublishProject(&FOwner, p, [done](auto&) { done(); }, [done](auto&) { done(); }); }, "Token" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Requests from signing in or from the previous case must go, so that the one left is the
        // one under test.
        FServer->clearRecorded();
        bool done = false;
        c.call([&] { done = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
        const auto recorded = FServer->recorded();
        // Exactly one request is expected: a call that repeated itself or asked for something else
        // first would fail here.
        ASSERT_EQ(recorded.size(), 1u);
        const StandInRequest& r = recorded.front();
        EXPECT_EQ(r.path, c.path);
        ASSERT_FALSE(r.query.empty());
        // The order matters as well as the content: deleting starts with the ID, the other three
        // with the token.
        EXPECT_EQ(r.query.front().first, c.firstKey);
        EXPECT_EQ(r.queryValue("ID"), id.toStdString());   // decoded back whole: nothing leaked into other pairs
        // The decoded value alone could hide a raw ampersand, so the undecoded query is searched
        // too.
        EXPECT_EQ(r.rawQuery.find("a&b"), std::string::npos) << r.rawQuery;
        EXPECT_EQ(r.queryValue("Token"), GetHttpToken().toStdString());
    }
}

// Revisions come oldest first as 1, 2, 3 from a list that the service sends newest first;
// a download saves the revision and says so; a failed one reports code 1.
TEST_F(CloudRequestTest, RevisionsAreNumberedAndDownloaded)
{
    TCloudProjectNet net;
    const QString id = PushRevision("first", QStringLiteral("one"));
    ASSERT_EQ(id.size(), 24);
    // This ID has the right length but belongs to no project, so the service itself answers with
    // an error: a code other than 0 and no revisions.
    auto none = Revisions(net, QStringLiteral("000000000000000000000000"));
    EXPECT_NE(none->info.Code, 0);
    EXPECT_TRUE(none->list.empty());

    // Pushed under the same project name, so these become revisions 2 and 3 of the project whose
    // ID is held above.
    PushRevision("second", QStringLiteral("two"));
    PushRevision("third", QStringLiteral("three"));
    auto r = Revisions(net, id);
    ASSERT_EQ(r->info.Code, 0);
    ASSERT_EQ(r->list.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Index 0 is version 1, so the oldest comes first; the dialog shows them the other way
        // round.
        EXPECT_EQ(r->list[size_t(i)].Version, i + 1);
        EXPECT_EQ(r->list[size_t(i)].PreviewURL, QStringLiteral("-"));
        EXPECT_EQ(r->list[size_t(i)].SyncTime.timeSpec(), Qt::UTC);
    }
    EXPECT_EQ(r->list[0].Comments, QStringLiteral("one"));
    EXPECT_EQ(r->list[2].Comments, QStringLiteral("three"));
    // The object also keeps the last list it received, besides handing it to the callback.
    EXPECT_EQ(net.Revisions().size(), 3u);

    // Two downloads at once through one object: each answers its own caller once.
    struct TGot {
        int answers = 0;
        TNetCallBackInfo info;
    };
    // Each download has its own counter and result, so an answer delivered to the wrong caller
    // shows up as a wrong count or a missing answer.
    auto first = std::make_shared<TGot>(), last = std::make_shared<TGot>();
    const QString firstFile = FDir.filePath(QStringLiteral("r1.wf")), lastFile = FDir.filePath(QStringLiteral("r3.wf"));
    net.DownloadProject(&FOwner, id, r->list[0].DownloadURL, firstFile, [first](const TNetCallBackInfo& i) { ++first->answers; first->info = i; }, {});
    net.DownloadProject(&FOwner, id, r->list[2].DownloadURL, lastFile, [last](const TNetCallBackInfo& i) { ++last->answers; last->info = i; }, {});
    // Both must have answered before the files are opened, as the two can finish in either order.
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->answers && last->answers; }, 10000));
    EXPECT_EQ(first->info.Code, 0);
    EXPECT_EQ(first->info.ServerMessage, MessageTexts[msgCloudProjectIsDownloaded]);
    EXPECT_EQ(last->info.Code, 0);
    QFile f1(firstFile), f3(lastFile);
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly) && f3.open(QIODevice::ReadOnly));
    // The page inside tells the revisions apart: the first file must hold the mark "first" and the
    // other "third", so the two transfers were not mixed up.
    EXPECT_EQ(TZipArchive(f1.readAll(), false).Read(QStringLiteral("WFX/p1.wfx")), PageOne("first"));
    EXPECT_EQ(TZipArchive(f3.readAll(), false).Read(QStringLiteral("WFX/p1.wfx")), PageOne("third"));

    // A download that fails, and one from an address that is not a web address.
    const std::pair<QString, const char*> failing[] = {
        { FServer->baseUrl() + QStringLiteral("/files/cloud?name=missing.zip"), "missing file" },
        { QStringLiteral("file:///etc/hostname"), "not a web address" },
    };
    // The first address reaches the service but names no file; the second has a scheme that is
    // refused. Both give the same code and the same message.
    for (const auto& [url, what] : failing) {
        SCOPED_TRACE(what);
        auto got = std::make_shared<TGot>();
        const QString target = FDir.filePath(QStringLiteral("failed.wf"));
        net.DownloadProject(&FOwner, id, url, target, [got](const TNetCallBackInfo& i) { ++got->answers; got->info = i; }, {});
        ASSERT_TRUE(testsupport::waitUntil([&] { return got->answers > 0; }, 10000));
        EXPECT_EQ(got->info.Code, 1);
        EXPECT_EQ(got->info.ServerMessage, MessageTexts[msgCloudProjectDownloadFailedHint]);
        // The target did not exist before, so a failure must not leave even an empty file under
        // that name.
        EXPECT_FALSE(QFile::exists(target));
    }
}

// Whatever goes wrong in transport, each call answers exactly once; a revision list that
// fails in transport still answers, so that a dialog can end its busy state.
TEST_F(CloudRequestTest, EveryCallAnswersOnceUnderTransportFaults)
{
    // The project is pushed before any fault is set, so there is something real to list and
    // download.
    const QString id = PushRevision("first", QStringLiteral("one"));
    // A garbled file is still a file to the transport: the sync reads what it holds.
    struct TFaultCase {
        StandInFault::Kind kind;
        const char* what;
        bool downloadArrives;
    };
    // Garbled bytes make a JSON reply unreadable, so the list and the exists call fail with it.
    // The file download only carries bytes and does not look into them, so there the garbled reply
    // counts as arrived. The other three faults fail everywhere.
    const TFaultCase faults[] = {
        { StandInFault::Drop, "drop", false }, { StandInFault::Garble, "garble", true },
        { StandInFault::Status, "status 500", false }, { StandInFault::Truncate, "truncate", false },
    };
    for (const auto& [kind, what, downloadArrives] : faults) {
        SCOPED_TRACE(what);
        struct TCount {
            // Successes and failures are counted apart and not kept as flags, so a second answer
            // or one of each kind can be seen.
            int success = 0, failure = 0;
            int code = 0;
        };
        auto list = std::make_shared<TCount>();
        auto exists = std::make_shared<TCount>();
        auto download = std::make_shared<TCount>();

        // The same fault is set three times with different paths, so each of the calls below meets
        // it on its own request.
        StandInFault fault = MakeFault(kind);
        fault.path = "/sync/revisions2";
        FServer->injectFault(fault);
        TCloudProjectNet net;
        net.GetProjectInfoList(&FOwner, QStringLiteral("Demo"), id, [list](const auto& l, const TNetCallBackInfo& i) {
            (i.Code == 0 ? list->success : list->failure)++;
            list->code = i.Code;
            // A failed list must come back empty, without entries from a reply that was read in
            // part.
            EXPECT_TRUE(l.empty());
        });

        fault.path = "/sync/exists";
        FServer->injectFault(fault);
        TCloudRequest::CheckProjectExists(&FOwner, QStringLiteral("Demo"), QStringLiteral("L1"),
                                          [exists](const TWireJson&) { ++exists->success; },
                                          [exists](const QString& m) { ++exists->failure; EXPECT_FALSE(m.isEmpty()); });

        fault.path = "/files/cloud";
        FServer->injectFault(fault);
        bool urlDone = false;
        // The download takes two steps. Asking for the address is not disturbed, since the fault
        // is on /files/cloud, and only the transfer started from its answer meets the fault.
        TCloudRequest::RequestDownloadURL(&FOwner, id, [&](const TWireJson& r) {
            urlDone = true;
            TCloudRequest::DownloadFile(&FOwner, JsonMemberString(r, "URL"),
                                        [download](const QByteArray&) { ++download->success; },
                                        [download](const QString&) { ++download->failure; }, {});
        }, [&](const QString&) { urlDone = true; });

        ASSERT_TRUE(testsupport::waitUntil([&] {
            // The download's count is part of the condition because urlDone becomes true before
            // the transfer has even begun.
            return list->success + list->failure > 0 && exists->success + exists->failure > 0 && urlDone
                && download->success + download->failure > 0;
        }, 15000));
        // Late second answers would arrive with the event loop running on.
        testsupport::waitUntil([&] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
        // The counts are compared with exactly 1 after all network services have ended, so an
        // answer that came twice fails here.
        EXPECT_EQ(list->failure, 1);
        EXPECT_EQ(list->success, 0);
        EXPECT_EQ(list->code, 1);
        EXPECT_EQ(exists->failure, 1);
        EXPECT_EQ(exists->success, 0);
        // For "garble" this expects no failure and one success; for the other three faults, one
        // failure and no success.
        EXPECT_EQ(download->failure, downloadArrives ? 0 : 1);
        EXPECT_EQ(download->success, downloadArrives ? 1 : 0);
        // Faults that were not used up would otherwise hit the requests of the next round.
        FServer->clearFaults();
    }
}

// A call whose owner goes first never answers.
TEST_F(CloudRequestTest, NoAnswerAfterTheOwnerIsGone)
{
    // No path is set, so the delay applies to the next request whatever it is. It keeps the reply
    // back until the owner has been destroyed.
    FServer->injectFault(MakeFault(StandInFault::Delay, 300));
    int answers = 0;
    {
        // The block ends right after the call is made, so the owner is gone while its request is
        // still under way. The counter lives outside and can be read afterwards.
        QObject owner;
        TCloudRequest::CheckProjectExists(&owner, QStringLiteral("Demo"), QStringLiteral("L1"),
                                          [&](const TWireJson&) { ++answers; }, [&](const QString&) { ++answers; });
    }
    // Without this check the test would also pass if the request had never been sent.
    ASSERT_TRUE(FServer->waitForRequests(1, 10000));
    // Once no network service is left, nothing remains that could still answer, so a count of 0 is
    // final.
    testsupport::waitUntil([&] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
    EXPECT_EQ(answers, 0);
}

// A project far larger than what reading it needs is downloaded into a file beside the
// target and checked there: the process's peak memory grows by a small part of its size,
// and the target holds it whole. A download beyond the bound, or one that is no project,
// leaves the old target as it was and nothing beside it.
TEST_F(CloudRequestTest, ALargeProjectDownloadGoesToDiskAndARefusedOneLeavesNothing)
{
    // 192 megabytes, or 201326592 bytes: three times the growth in memory that is allowed below,
    // so a download held in memory cannot pass.
    constexpr qint64 KLarge = qint64(192) << 20;
    QByteArray filler(qsizetype(KLarge), Qt::Uninitialized);
    // The fixed seed gives the same bytes in each run. Random data does not compress, and the
    // count is in 32-bit numbers: 201326592 / 4 = 50331648.
    QRandomGenerator(74).fillRange(reinterpret_cast<quint32*>(filler.data()), filler.size() / 4);
    const QString served = FDir.filePath(QStringLiteral("served/large.wf"));
    const QString notProject = FDir.filePath(QStringLiteral("served/noise.bin"));
    ASSERT_TRUE(QDir().mkpath(FDir.filePath(QStringLiteral("served"))));
    {
        TZipArchive zip;
        for (const auto& [name, data] : testsupport::FixtureProjectEntries())
            zip.Write(name, data);
        // A project's bulk is its pictures, stored as they are: compressed already.
        zip.Write(AssetFolderName + QStringLiteral("/0123456789ABCDEF0123456789ABCDEF.png"), filler, 0);
        ASSERT_TRUE(SaveFileAtomically(served, zip.Commit()));
        // The same bytes without an archive around them: as large as the project, but nothing the
        // project reader can open.
        ASSERT_TRUE(SaveFileAtomically(notProject, filler));
    }
    // The test's own copy is released before memory is measured. If it were still held, freeing it
    // later could hide what the download takes.
    filler = QByteArray();
    const qint64 servedSize = QFileInfo(served).size();
    ASSERT_GT(servedSize, KLarge);
    QString current;
    // The route refers to the variable and not to a file, so each case changes what the same
    // address serves by assigning to it.
    FServer->addRoute("GET", "/test/large", { [&current](const StandInRequest&, StandInServer&) {
        return StandInServer::fileReply(current, "application/zip");
    } });
    const QString url = FServer->baseUrl() + QStringLiteral("/test/large");
    // The limit holds for the whole process, so it goes back to the default even when an ASSERT
    // leaves the test early.
    const auto restore = qScopeGuard([] { SetDownloadByteLimit(0); });
    const struct {
        const char* what;
        QString file;
        qint64 bound;   // megabytes; 0 keeps the default
        bool kept;
    } cases[] = {
        { "a large project", served, 0, true },
        { "beyond the bound", served, 64, false },
        { "no project", notProject, 0, false },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        current = c.file;
        // For the second case 64 << 20 is 67108864 bytes, well under the served size. A bound of 0
        // stays 0 and brings back the default after it.
        SetDownloadByteLimit(c.bound << 20);
        // Each case has its own folder, target1 to target3, so whatever is found beside the target
        // was left by that case.
        const QString folder = FDir.filePath(QStringLiteral("target%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/Chosen.wf");
        // The old content is what a refused download must leave untouched, and what a good one
        // must replace.
        ASSERT_TRUE(SaveFileAtomically(target, "the old file"));

        // The peak is reset first and the current size read after it; otherwise the peak of
        // building the large archive would count as growth.
        ASSERT_TRUE(ResetPeakMemory()) << "the peak memory can be measured afresh";
        const qint64 start = ProcessMemory("VmRSS");
        ASSERT_GT(start, 0);
        TNetCallBackInfo direct;
        bool directDone = false;
        TCloudProjectNet net;
        net.DownloadProject(&FOwner, QStringLiteral("p1"), url, target, [&](const TNetCallBackInfo& AInfo) {
            direct = AInfo;
            directDone = true;
        }, {});
        ASSERT_TRUE(testsupport::waitUntil([&] { return directDone; }, 120000));
        // The highest resident size during the download, less the size before it, so memory that
        // was taken and given back in between is counted too.
        const qint64 growth = ProcessMemory("VmHWM") - start;
        EXPECT_EQ(direct.Code, c.kept ? 0 : 1);
        if (c.kept) {
            EXPECT_LT(growth, qint64(64) << 20) << "the download did not pass through memory";
            EXPECT_EQ(QFileInfo(target).size(), servedSize);
            QFile got(target), sent(served);
            ASSERT_TRUE(got.open(QIODevice::ReadOnly) && sent.open(QIODevice::ReadOnly));
            bool same = true;
            // Both files are compared in pieces of 1 megabyte, so neither is loaded whole. Their
            // sizes were compared above, so stopping at the end of the served file is enough.
            while (same && !sent.atEnd())
                same = sent.read(1 << 20) == got.read(1 << 20);
            EXPECT_TRUE(same) << "the target holds the project whole";
        } else {
            EXPECT_EQ(testsupport::readFile(target), "the old file");
        }

        // The same through the cloud project list's download.
        if (!c.kept) {
            QString failure;
            bool done = false;
            // The address request is answered with the large file's address, so the manager's own
            // two steps, address and then transfer, run against the same data.
            FServer->addRoute("GET", "/sync/download", { [url](const StandInRequest&, StandInServer&) {
                StandInReply reply;
                reply.body = nlohmann::json { { "code", 0 }, { "message", "" }, { "URL", url.toStdString() } }.dump();
                return reply;
            } });
            // The manager is a temporary that is gone at the end of this statement, long before
            // the transfer ends. The answer therefore depends on FOwner, which is still alive, and
            // not on the manager.
            TCloudProjectsManager(&FOwner).DownloadCloudProject(&FOwner, QStringLiteral("0123456789abcdef01234567"), target,
                                                                [&] { done = true; },
                                                                [&](const QString& AMessage) {
                                                                    failure = AMessage;
                                                                    done = true;
                                                                },
                                                                {});
            ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 120000));
            EXPECT_FALSE(failure.isEmpty());
            EXPECT_EQ(testsupport::readFile(target), "the old file");
        }
        // The services must have ended before the folder is listed, since a transfer still closing
        // could have its own file there.
        ASSERT_TRUE(testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000));
        // Hidden entries are listed as well, so a leftover working file would be found even if its
        // name starts with a dot.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { "Chosen.wf" })
            << "nothing is left beside the target";
    }
}
