// The editor against a service that answers hostile things: the stand-in's own routes are
// replaced by ones that send what a broken or malicious service might. Each case asserts
// the refusal the user sees, that the open project's file stays byte for byte as it was,
// and that the window kept running its events meanwhile (the longest stall of the main
// thread, measured by a timer of the test's own).
#include "CloudEditorDriver.h"
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"
#include "support/FileWrites.h"
#include "support/ProjectFixture.h"
#include "support/RawZip.h"
#include "support/StallProbe.h"

#include "Libs/KvComs/UAppStatus.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/Tavren.TransferLimits.h"
#include "cloud/personal/FormShareOptions.h"
#include "cloud/View.Welcome.h"
#include "Tavren/LogCapture.h"
#include "support/ToastSupport.h"
#include "app/FrameStartup.h"
#include "app/UAccountFlows.h"
#include "libraries/icons/UWireReviewMessageIcon.h"
#include "cloud/personal/UCloudStateManager.h"
#include "cloud/personal/UCloudUtils.h"
#include "cloud/personal/UPublishManager.h"
#include "online/UWireAbstractTemplate.h"
#include "online/UWireTemplateSyncManager.h"
#include "online/design/View.Design.h"

#include <QBuffer>
#include <QClipboard>
#include <QTabBar>
#include <QDir>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <nlohmann/json.hpp>
#include <zlib.h>

using namespace clouddriver;

namespace {

const std::string KCloudID = "0123456789abcdef01234567";

QByteArray FixtureEntry(const QString& AName)
{
    for (const auto& [name, data] : testsupport::FixtureProjectEntries())
        if (name == AName)
            return data;
    return {};
}

QByteArray PatchOf(const QList<QPair<QString, QByteArray>>& AEntries, quint32 AUnixMode = 0)
{
    TZipArchive zip;
    for (const auto& [name, data] : AEntries)
        zip.Write(name, data, ZipCompressionLevel, AUnixMode);
    return zip.Commit();
}

// An archive written byte by byte, for names the archive writer refuses to write.
QByteArray RawPatchOf(const QByteArray& AName, const QByteArray& AData)
{
    testsupport::TRawEntry e;
    e.Name = AName;
    e.Data = AData;
    e.Crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(AData.constData()), uInt(AData.size())));
    e.DeclaredSize = quint32(AData.size());
    return testsupport::RawZip({ e });
}

// The bytes in gzip's form, as a service that compresses unasked sends them.
std::string GzipOf(const std::string& AText)
{
    z_stream z {};
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(AText.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AText.data()));
    z.avail_in = uInt(AText.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// The check's reply that a newer revision changed the home page, with as many extra
// members as asked (a wide reply).
std::string PullStateReply(int AExtraMembers)
{
    std::string body = R"({"code":0,"message":"","ID":")" + KCloudID
                       + R"(","latestVersionPageCount":2,"latestVersionTime":1700000000,"push":null,)"
                         R"("pull":{"index":{"updated":[{"name":")" + KHome.toStdString() + R"(","MD5":"0"}]}})";
    for (int i = 0; i < AExtraMembers; ++i)
        body += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
    return body + "}";
}

class HostileRepliesWindowTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        EnsureWindowEnvironment();
        // What the window registers at its start, for the tests that need no window.
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ReleaseAppStatusManager();
        TCloudStateManager::ReleaseInstance();
        Accounts()->AddUser("sam@example.com", "sam-pw-1", "Sam");
        ASSERT_TRUE(SignIn("sam@example.com", "sam-pw-1").ok);
        TZipArchive zip;
        for (const auto& [name, data] : testsupport::FixtureProjectEntries())
            zip.Write(name, data);
        FFile = FFiles.file(QStringLiteral("Shop.wf"));
        ASSERT_TRUE(SaveFileAtomically(FFile, zip.Commit()));
    }
    void TearDown() override
    {
        FWindow.reset();
        if (FLibraryFolderSet)
            UserLibManager().SetRootFolder(QString());
        SetDownloadByteLimit(0);
        SetDownloadReadTimeout(0);
        HistoryProjectManager()->CleanAll();
        ReleaseAppStatusManager();
        TCloudStateManager::ReleaseInstance();
        AccountTest::TearDown();
    }

    // The window on its start page.
    void StartWindow()
    {
        FWindow = std::make_unique<TFrm_Main>();
        FWindow->Initialize();
        FWindow->resize(1280, 800);
        FWindow->show();
        ASSERT_TRUE(testsupport::waitUntil([] { return IsFirstShowDone(); }, 20000));
        FWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    }
    void StartEditor()
    {
        StartWindow();
        ASSERT_FALSE(HasFatalFailure());
        FWindow->OpenProjectFromFile(FFile, true);
        ASSERT_NE(FWindow->Parts().PageWorker, nullptr);
        ASSERT_TRUE(testsupport::waitUntil([this] { return !FWindow->PersonalCloud()->PersonalCloudManager()->IsRuning(); }, 20000));
    }

    // The stand-in answers the route with these bytes from now on.
    void AnswerWith(const std::string& AMethod, const std::string& APath, std::string ABody,
                    std::string AContentType = "application/json; charset=utf-8", StandInPairs AHeaders = {})
    {
        FServer->addRoute(AMethod, APath, { [ABody, AContentType, AHeaders](const StandInRequest&, StandInServer&) {
            StandInReply reply;
            reply.contentType = AContentType;
            reply.body = ABody;
            reply.headers = AHeaders;
            return reply;
        } });
    }

    // The service's answers for one case: the check's reply, and the patch a pull brings.
    void Serve(std::string ACheckReply, QByteArray APatch)
    {
        AnswerWith("POST", "/sync/preSync", ACheckReply);
        const std::string url = FServer->baseUrl().toStdString() + "/hostile/patch";
        AnswerWith("POST", "/sync/pull",
                   nlohmann::json { { "code", 0 }, { "message", "" }, { "ID", KCloudID }, { "URL", url } }.dump());
        AnswerWith("GET", "/hostile/patch", APatch.toStdString(), "application/zip");
    }

    // The user's libraries in a folder of the test's own, for the tests that use them;
    // the window loads the signed-in user's group from it.
    void UseLibraryFolder()
    {
        UserLibManager().SetRootFolder(FFiles.file(QStringLiteral("user_libs")));
        FLibraryFolderSet = true;
    }

    testsupport::TempFolder FFiles;
    QString FFile;
    std::unique_ptr<TFrm_Main> FWindow;
    bool FLibraryFolderSet = false;
};

// A pull whose patch would leave the project unopenable, or that is no patch at all, is
// refused with a message, and the project file is the same byte for byte; so is a check
// reply too large to read. A wide check reply is read without holding up the window.
TEST_F(HostileRepliesWindowTest, APullOfWhatWouldBreakTheProjectIsRefusedAndTheWindowRuns)
{
    StartEditor();
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray main = FixtureEntry(QStringLiteral("Main.wfk"));
    QByteArray deep = "\xEF\xBB\xBF<project version=\"2.9\">";
    deep += QByteArray("<page>").repeated(100000) + QByteArray("</page>").repeated(100000) + "</project>";
    QByteArray doctype = main;
    doctype.replace("<project ", "<!DOCTYPE project [<!ENTITY e \"x\">]><project ");
    QByteArray climbingID = main;
    climbingID.replace("A0000000-0000-4000-8000-000000000001", "../../x");
    const QByteArray garbagePage = PatchOf({ { KHome, "\xff\xfe not a page" } });
    const QByteArray pullState = QByteArray::fromStdString(PullStateReply(0));
    const QString notProject = MessageTexts[msgCloudDownloadNotProject];
    // The download says what stopped it: trying again would not help.
    const QString downloadTooLarge = QString(MessageTexts[msgDownloadTooLarge]).replace(QLatin1String("%d"), QStringLiteral("1"));
    const QString tooLarge = QString(MessageTexts[msgReplyTooLarge]).replace(QLatin1String("%d"), QStringLiteral("8"));
    const struct {
        const char* what;
        std::string check;
        QByteArray patch;
        bool dialog;       // the check succeeds and the progress dialog shows
        QString refusal;   // how the message the user reads begins
    } cases[] = {
        { "a page that is no page", pullState.toStdString(), garbagePage, true, notProject },
        { "an index nested 100000 deep", pullState.toStdString(), PatchOf({ { IndexEntryName, deep } }), true, notProject },
        { "an index with a document type", pullState.toStdString(), PatchOf({ { IndexEntryName, doctype } }), true,
          notProject },
        { "a page whose ID climbs", pullState.toStdString(), PatchOf({ { IndexEntryName, climbingID } }), true, notProject },
        { "an entry that climbs", pullState.toStdString(), RawPatchOf("../x.wfx", "<x/>"), true, notProject },
        { "a link entry", pullState.toStdString(), PatchOf({ { QStringLiteral("Config/link"), "/etc/passwd" } }, 0120777),
          true, notProject },
        { "an empty body", pullState.toStdString(), QByteArray(), true, notProject },
        { "a patch beyond the download bound", pullState.toStdString(),
          RawPatchOf("Config/Big.bin", QByteArray(3 << 20, 'x')), true, downloadTooLarge },
        { "a wide check reply", PullStateReply(200000), garbagePage, true, notProject },
        { "a check reply beyond the reply bound",
          R"({"code":0,"message":")" + std::string(size_t(9) << 20, 'x') + "\"}", QByteArray(), false, tooLarge },
    };
    // The large patch is stored, so that its download passes this bound.
    SetDownloadByteLimit(qint64(1) << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Serve(c.check, c.patch);
        const QByteArray before = ReadFile(FFile);
        testsupport::StallProbe probe;
        QString refusal;
        if (c.dialog) {
            const std::shared_ptr<TDialogRun> run = Sync(FWindow.get(), "BtnDownload");
            EXPECT_TRUE(run->shown);
            EXPECT_FALSE(run->finish);
            refusal = run->error;
        } else {
            AnswerNextBox(&refusal, "BtnOk");
            ASSERT_TRUE(ComeBackTo(FWindow.get()));
            QTest::keyClick(FWindow.get(), Qt::Key_F5, Qt::ControlModifier);
            EXPECT_TRUE(testsupport::waitUntil([&] { return !refusal.isEmpty(); }, 30000));
            EXPECT_TRUE(testsupport::waitUntil([this] { return !FWindow->PersonalCloud()->PersonalCloudManager()->IsRuning(); }, 30000));
        }
        ASSERT_FALSE(c.refusal.isEmpty()) << "the texts are loaded";
        EXPECT_TRUE(refusal.startsWith(c.refusal)) << refusal.left(300).toStdString();
        if (c.refusal == notProject) {
            EXPECT_GT(refusal.size(), c.refusal.size()) << "the refusal says why: " << refusal.toStdString();
        }
        EXPECT_EQ(ReadFile(FFile), before) << "the project file stays byte for byte";
        EXPECT_LT(probe.LongestMs(), testsupport::KMaxWindowStallMs) << "the window kept running its events";
        testsupport::StopModalWatches();
        ASSERT_TRUE(FWindow->Parts().ProjectManager && FWindow->Parts().ProjectManager->GetDocument());
    }
}

// A failure the transport can name is told as what it is: a check reply that comes
// gzip-encoded though only the bytes as they are were asked for, and a pulled patch that
// trickles in far below the pace a download must keep once its read time-out has passed.
// Neither changes the project file.
TEST_F(HostileRepliesWindowTest, AReplyInAFormNotAskedForAndATricklingDownloadSayWhatHappened)
{
    StartEditor();
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray before = ReadFile(FFile);

    // The check reply, compressed as the header says: only the form was not asked for.
    AnswerWith("POST", "/sync/preSync", GzipOf(PullStateReply(0)), "application/json; charset=utf-8",
               { { "Content-Encoding", "gzip" } });
    QString told;
    AnswerNextBox(&told, "BtnOk");
    ASSERT_TRUE(ComeBackTo(FWindow.get()));
    QTest::keyClick(FWindow.get(), Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !told.isEmpty(); }, 30000));
    EXPECT_EQ(told, QStringLiteral("The service answered in a form that was not asked for (Content-Encoding: gzip)."));
    EXPECT_TRUE(testsupport::waitUntil([this] { return !FWindow->PersonalCloud()->PersonalCloudManager()->IsRuning(); }, 30000));
    testsupport::StopModalWatches();
    EXPECT_EQ(ReadFile(FFile), before);

    // A byte every 200 ms: the patch would take hours; the pace rule applies after 500 ms.
    Serve(PullStateReply(0), PatchOf({ { KHome, QByteArray(64 << 10, 'x') } }, 0));
    StandInFault trickle = MakeFault(StandInFault::Slow, 200);
    trickle.path = "/hostile/patch";
    trickle.chunkBytes = 1;
    trickle.times = -1;
    FServer->injectFault(trickle);
    SetDownloadReadTimeout(500);
    const std::shared_ptr<TDialogRun> run = Sync(FWindow.get(), "BtnDownload");
    FServer->clearFaults();
    EXPECT_TRUE(run->shown);
    EXPECT_FALSE(run->finish);
    EXPECT_EQ(run->error, QStringLiteral("The download was too slow and timed out."));
    EXPECT_EQ(ReadFile(FFile), before);
}

// A project or a template downloaded from the service replaces nothing unless it opens as
// what it claims to be: an empty body, an error page, an archive without an index or
// with a page that is no page, and an archive with a climbing or link entry are each
// refused by the cloud project download (into a chosen file, and from the cloud list) and
// by the template download; the chosen file keeps its bytes and no template is kept.
TEST_F(HostileRepliesWindowTest, DownloadsThatAreNotWhatTheyClaimReplaceNothing)
{
    const std::string url = FServer->baseUrl().toStdString() + "/hostile/download";
    QByteArray served;
    FServer->addRoute("GET", "/hostile/download", { [&served](const StandInRequest&, StandInServer&) {
        StandInReply reply;
        reply.contentType = "application/zip";
        reply.body = served.toStdString();
        return reply;
    } });
    AnswerWith("GET", "/sync/download", nlohmann::json { { "code", 0 }, { "message", "" }, { "URL", url } }.dump());
    AnswerWith("GET", "/template/download",
               nlohmann::json { { "code", 0 }, { "message", "" }, { "payload", { { "URL", url } } } }.dump());
    QList<QPair<QString, QByteArray>> noPage;
    for (const auto& [name, data] : testsupport::FixtureProjectEntries())
        noPage << qMakePair(name, name == KHome ? QByteArray("\xff\xfe not a page") : data);
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        { "an empty body", QByteArray() },
        { "an error page", "<html>502 Bad Gateway</html>" },
        { "an archive without an index", PatchOf({ { KHome, FixtureEntry(KHome) } }) },
        { "an archive with a page that is no page", PatchOf(noPage) },
        { "an archive with a climbing entry", RawPatchOf("../../outside.wf", "x") },
        { "an archive with a link entry", PatchOf({ { QStringLiteral("Config/link"), "/etc/passwd" } }, 0120777) },
    };
    const QString target = FFiles.write(QStringLiteral("chosen/Old.wf"), "the user's old file");
    QObject owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        served = c.body;
        testsupport::StallProbe probe;

        TNetCallBackInfo direct;
        bool directDone = false;
        TCloudProjectNet(&owner).DownloadProject(&owner, QStringLiteral("p1"), QString::fromStdString(url), target,
                                                 [&](const TNetCallBackInfo& AInfo) {
                                                     direct = AInfo;
                                                     directDone = true;
                                                 },
                                                 {});
        ASSERT_TRUE(testsupport::waitUntil([&] { return directDone; }, 20000));
        EXPECT_NE(direct.Code, 0);
        EXPECT_EQ(ReadFile(target), "the user's old file");

        QString listFailure;
        bool listDone = false;
        TCloudProjectsManager(&owner).DownloadCloudProject(
            &owner, QString::fromStdString(KCloudID), target, [&] { listDone = true; },
            [&](const QString& AMessage) {
                listFailure = AMessage;
                listDone = true;
            },
            {});
        ASSERT_TRUE(testsupport::waitUntil([&] { return listDone; }, 20000));
        EXPECT_FALSE(listFailure.isEmpty());
        EXPECT_EQ(ReadFile(target), "the user's old file");

        TAbstractTemplate chosen;
        chosen.FID = QStringLiteral("T-1");
        chosen.FTitle = QStringLiteral("Shop");
        chosen.FTemplateType = TWireTemplateType::ttProjectTemplate;
        TCallbackInfo templateResult { -1, QString() };
        TTemplateSyncManager::DownloadTemplate(&owner, chosen, {}, [&](const TCallbackInfo& AResult) { templateResult = AResult; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return templateResult.Code != -1; }, 20000));
        EXPECT_NE(templateResult.Code, 0);
        EXPECT_FALSE(QFileInfo::exists(chosen.LocalFilePath())) << "no template kept, so it is fetched again";
        EXPECT_FALSE(chosen.IsDownload());

        EXPECT_LT(probe.LongestMs(), testsupport::KMaxWindowStallMs);
        EXPECT_FALSE(QFileInfo::exists(FFiles.file(QStringLiteral("outside.wf"))));
    }
    EXPECT_EQ(QDir(FFiles.file(QStringLiteral("chosen"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList { QStringLiteral("Old.wf") });
}

// A list reply of hundreds of thousands of rows fills a bounded list: the cloud project
// list keeps the first rows up to the bound, and the window keeps running meanwhile.
TEST_F(HostileRepliesWindowTest, AVeryLongListReplyFillsABoundedList)
{
    std::string body = R"({"code":0,"message":"","projects":[)";
    for (int i = 0; i < 200000; ++i)
        body += std::string(i ? "," : "") + R"({"ID":")" + std::to_string(i) + R"(","title":"P"})";
    body += "]}";
    AnswerWith("GET", "/sync/list", body);
    QObject owner;
    testsupport::StallProbe probe;
    std::optional<size_t> rows;
    TCloudRequest::RequestCloudProjectList(
        &owner, [&](const std::vector<TCloudProjectInfo>& AList) { rows = AList.size(); },
        [&](const QString& AMessage, int) { ADD_FAILURE() << AMessage.toStdString(); rows = 0; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return rows.has_value(); }, 30000));
    EXPECT_EQ(*rows, size_t(MaxReplyListRows));
    EXPECT_LT(probe.LongestMs(), testsupport::KMaxWindowStallMs);
}

// A template list naming a template with a million characters makes file names in one
// pass and bounded: the window keeps running while the list is read and its files named.
TEST_F(HostileRepliesWindowTest, ATemplateListWithEndlessNamesKeepsTheWindowRunning)
{
    const std::string endless(1000000, 'n');
    const std::string body = nlohmann::json { { "code", 0 }, { "message", "" },
                                              { "payload", { { "templates", { { { "id", "T-1" }, { "name", endless } },
                                                                              { { "id", endless }, { "name", "Shop" } } } } } } }
                                 .dump();
    AnswerWith("GET", "/template/templates", body);
    QObject owner;
    testsupport::StallProbe probe;
    std::optional<QList<TAbstractTemplate>> listed;
    TTemplateSyncManager::GetTemplateList(&owner, TWireTemplateType::ttProjectTemplate,
                                          [&](const QList<TAbstractTemplate>& AList, const TCallbackInfo&) { listed = AList; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return listed.has_value(); }, 30000));
    ASSERT_EQ(listed->size(), 2);
    for (const TAbstractTemplate& t : *listed) {
        EXPECT_FALSE(t.IsDownload());
        const QString file = t.LocalFilePath();
        if (!t.FID.isEmpty()) {
            EXPECT_LE(QFileInfo(file).fileName().toUtf8().size(), 255);
        }
        EXPECT_LE(t.FID.size(), 128) << "an endless ID names no file";
    }
    EXPECT_LT(probe.LongestMs(), testsupport::KMaxWindowStallMs);
}

// A public library's picture is kept only when it is a picture of a picture's weight: in
// the public library browser, opened from the panel, the row of a library whose
// "thumbnail" is a 64 MB download, or a page, keeps the built-in picture and nothing is
// kept for it, while a real picture shows in its row.
TEST_F(HostileRepliesWindowTest, APublicLibrarysPictureIsKeptOnlyWhenItIsOne)
{
    UseLibraryFolder();
    StartEditor();
    ASSERT_FALSE(HasFatalFailure());
    QByteArray png;
    {
        QImage picture(9, 7, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&out, "PNG"));
    }
    // Zeros the size of many pictures, without taking the room on the disk.
    const QString heavy = FFiles.file(QStringLiteral("heavy.png"));
    {
        QFile file(heavy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(64) << 20));
    }
    auto asked = std::make_shared<std::atomic<int>>(0);
    FServer->addRoute("GET", "/hostile/thumb", { [png, heavy, asked](const StandInRequest& r, StandInServer&) {
        ++*asked;
        const std::string which = r.queryValue("n");
        if (which == "heavy")
            return StandInServer::fileReply(heavy, "image/png");
        StandInReply reply;
        reply.contentType = which == "page" ? "text/html" : "image/png";
        reply.body = which == "page" ? "<html><body>Not here</body></html>" : png.toStdString();
        return reply;
    } });
    const std::string thumb = FServer->baseUrl().toStdString() + "/hostile/thumb?n=";
    const std::vector<std::pair<std::string, std::string>> served { { "Good-1", "good" }, { "Heavy-1", "heavy" },
                                                                    { "Page-1", "page" } };
    nlohmann::json libs = nlohmann::json::array();
    for (const auto& [id, which] : served)
        libs.push_back({ { "id", id }, { "name", "Kit " + which }, { "description", "" }, { "version", 1 },
                         { "SharedCount", 0 }, { "thumbURL", thumb + which }, { "userID", 9 }, { "userName", "Eve" },
                         { "userEmail", "eve@example.com" }, { "isAdded", false }, { "previewURL", "" } });
    AnswerWith("GET", "/lib/publiclibs", nlohmann::json { { "code", 0 }, { "message", "" }, { "libs", libs } }.dump());

    TFrame_UserLibs* panel = OpenMyLibraries(FWindow.get());
    ASSERT_NE(panel, nullptr);
    TWireUserLibGroup* group = UserLibManager().LoadedGroup();
    ASSERT_NE(group, nullptr);
    bool shown = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* browser = qobject_cast<TFrm_PublicLibManagerDlg*>(ADialog);
        ASSERT_NE(browser, nullptr) << ADialog->metaObject()->className();
        shown = true;
        const auto closeAtEnd = qScopeGuard([browser] { QTest::mouseClick(browser->Btn_Cancel, Qt::LeftButton); });
        ASSERT_TRUE(testsupport::waitUntil([browser] { return !browser->IsBusy() && browser->Rows().size() == 3; }, 30000));
        const auto rowOf = [browser](const QString& AName) -> TFrame_PublicLibItem* {
            for (TFrame_PublicLibItem* row : browser->Rows())
                if (row->Lab_Name->text() == AName)
                    return row;
            return nullptr;
        };
        TFrame_PublicLibItem* good = rowOf(QStringLiteral("Kit good"));
        ASSERT_NE(good, nullptr);
        // Every picture asked for and every transfer ended; the real one is shown.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return *asked == 3 && TNetworkServiceGroup::Instance().Count() == 0
                && good->Img_Thumb->pixmap().size() == QSize(9, 7);
        }, 30000));
        EXPECT_TRUE(QFileInfo::exists(group->PublicThumbFile(QStringLiteral("Good-1"))));
        const QImage builtIn = QPixmap::fromImage(LoadBitmapFromResourceKey(QStringLiteral("userlib_thumb"))).toImage();
        ASSERT_FALSE(builtIn.isNull());
        for (const auto& [name, id] : { std::pair { "Kit heavy", "Heavy-1" }, std::pair { "Kit page", "Page-1" } }) {
            SCOPED_TRACE(name);
            TFrame_PublicLibItem* row = rowOf(QLatin1String(name));
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->Img_Thumb->pixmap().toImage(), builtIn) << "the row keeps the built-in picture";
            EXPECT_FALSE(QFileInfo::exists(group->PublicThumbFile(QLatin1String(id)))) << "nothing kept as its picture";
        }
    });
    QTest::mouseClick(panel->SubscribeButton(), Qt::LeftButton);
    EXPECT_TRUE(shown);
    testsupport::waitUntil([] { return !qobject_cast<TFrm_PublicLibManagerDlg*>(QApplication::activeModalWidget()); }, 30000);
}

// The user's own cloud library list, of thousands, opens the library manager with the
// first 200 libraries of it; the group index is written once for the whole list and no
// folder is made for a library that is only listed.
TEST_F(HostileRepliesWindowTest, AVeryLongCloudLibraryListIsBoundedAndWrittenOnce)
{
    UseLibraryFolder();
    StartEditor();
    ASSERT_FALSE(HasFatalFailure());
    nlohmann::json libs = nlohmann::json::array();
    for (int i = 0; i < 3000; ++i)
        libs.push_back({ { "id", "Cloud-" + std::to_string(i) }, { "name", "Lib%20" + std::to_string(10000 + i) },
                         { "description", "" }, { "version", 1 }, { "ownerEmail", "sam@example.com" },
                         { "SharedCount", 0 }, { "isPublic", false } });
    AnswerWith("GET", "/lib/list", nlohmann::json { { "code", 0 }, { "message", "" }, { "libs", libs } }.dump());
    ASSERT_NE(OpenMyLibraries(FWindow.get()), nullptr);
    TWireUserLibGroup* group = UserLibManager().LoadedGroup();
    ASSERT_NE(group, nullptr);
    testsupport::FolderChanges changes(group->GetPath());
    ASSERT_TRUE(changes.Watching());
    int rows = 0;
    EXPECT_TRUE(WithLibraryRow(FWindow.get(), QStringLiteral("Lib 10199"), [&](TFrame_UserLibItem* ARow) {
        auto* dialog = qobject_cast<TFrm_UserLibManagerDlg*>(ARow->window());
        ASSERT_NE(dialog, nullptr);
        rows = int(dialog->Rows().size());
    })) << "the last library within the bound is listed";
    EXPECT_EQ(rows, 200);
    EXPECT_EQ(group->UserLibList().size(), 200);
    for (TWireUserLibAsset* lib : group->UserLibList())
        EXPECT_NE(lib->Info.LibID, QStringLiteral("Cloud-200")) << "beyond the bound";
    EXPECT_EQ(changes.Writes(QStringLiteral("index.xml")), 1) << "the group index is written once";
    EXPECT_EQ(changes.FoldersMade(), 0) << "a library only listed has no folder";
}

// Listings that each name other libraries, within the bound of one listing each, do not
// add up past it: four openings of the library manager, each listing 300 new libraries,
// leave the group with the first 200 of the first listing, and the log says how many
// were left out each time.
TEST_F(HostileRepliesWindowTest, CloudLibraryListingsTogetherKeepTheBoundOfOne)
{
    UseLibraryFolder();
    StartEditor();
    ASSERT_FALSE(HasFatalFailure());
    TLogCapture log;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        nlohmann::json libs = nlohmann::json::array();
        for (int i = 0; i < 300; ++i) {
            const std::string id = "R" + std::to_string(round) + "-" + std::to_string(1000 + i);
            libs.push_back({ { "id", id }, { "name", "Lib%20" + id }, { "description", "" }, { "version", 1 },
                             { "ownerEmail", "sam@example.com" }, { "SharedCount", 0 }, { "isPublic", false } });
        }
        AnswerWith("GET", "/lib/list", nlohmann::json { { "code", 0 }, { "message", "" }, { "libs", libs } }.dump());
        // A row is enabled once the listing is worked in.
        int rows = 0;
        EXPECT_TRUE(WithLibraryRow(FWindow.get(), QStringLiteral("Lib R0-1000"), [&](TFrame_UserLibItem* ARow) {
            rows = int(qobject_cast<TFrm_UserLibManagerDlg*>(ARow->window())->Rows().size());
        }));
        EXPECT_EQ(rows, MaxListedCloudLibs);
        TWireUserLibGroup* group = UserLibManager().LoadedGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->UserLibList().size(), MaxListedCloudLibs);
        for (TWireUserLibAsset* lib : group->UserLibList())
            EXPECT_TRUE(lib->Info.LibID.startsWith(QLatin1String("R0-"))) << lib->Info.LibID.toStdString();
    }
    // The first listing is cut at 200 by itself; each later one adds nothing of its 200.
    EXPECT_EQ(log.Messages().filter(QStringLiteral("200 libraries of the cloud list were left out")).size(), 3)
        << log.Messages().join(QLatin1Char('\n')).right(2000).toStdString();
}

// A design library of megabytes is read off the window's thread, with its progress shown:
// the panel, opened from the logo menu, shows how far the reading has come while the
// window goes on with its events, and then the library.
TEST_F(HostileRepliesWindowTest, ALargeDesignLibraryIsReadWhileTheWindowGoesOn)
{
    SetServiceAddress(TServiceAddress::saDesignApiHost, FServer->baseUrl() + QStringLiteral("/design"));
    const auto restore = qScopeGuard([] { SetServiceAddress(TServiceAddress::saDesignApiHost, QString()); });
    GetAppOption()->GetDesign()->LastToken.clear();
    StartEditor();
    ASSERT_FALSE(HasFatalFailure());
    nlohmann::json colors = nlohmann::json::array();
    for (int section = 0; section < 80; ++section) {
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < 1000; ++i)
            items.push_back({ { "_id", "c" + std::to_string(section) + "x" + std::to_string(i) },
                              { "name", "Colour " + std::to_string(i) }, { "desc", "" }, { "value", "#336699" },
                              { "libID", "big-lib" } });
        colors.push_back({ { "_id", "s" + std::to_string(section) }, { "name", "Section " + std::to_string(section) },
                           { "desc", "" }, { "libID", "big-lib" }, { "items", items } });
    }
    nlohmann::json library = { { "_id", "big-lib" }, { "name", "Big kit" }, { "updateAt", "2024-01-01T00:00:00.000Z" },
                               { "color", colors } };
    const std::string listBody = nlohmann::json { { "code", 0 }, { "message", "" },
                                                  { "payload", { { { "_id", "big-lib" }, { "name", "Big kit" },
                                                                   { "updateAt", "2024-01-01T00:00:00.000Z" } } } } }
                                     .dump();
    const std::string libraryBody = nlohmann::json { { "code", 0 }, { "message", "" }, { "payload", library } }.dump();
    FServer->addRoute("GET", "/design/v1/lib/*", { [listBody, libraryBody](const StandInRequest& r, StandInServer&) {
        StandInReply reply;
        reply.body = r.path.size() >= 7 && r.path.compare(r.path.size() - 7, 7, "libList") == 0 ? listBody : libraryBody;
        return reply;
    } });
    ASSERT_TRUE(ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_MyDesignSystem")));
    auto* panel = FWindow->findChild<TFrameDesign*>();
    ASSERT_NE(panel, nullptr);
    // What the mask shows, as seen from the window's own event loop: it fires only while
    // that loop turns.
    std::set<int> seen;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (panel->IsMasked() && panel->MaskIndicator()->maximum() == 100)
            seen.insert(panel->MaskIndicator()->value());
    });
    watch.start();
    ASSERT_TRUE(testsupport::waitUntil([panel] { return panel->CurrentLib() && !panel->IsMasked(); }, 60000));
    watch.stop();
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int APercent) { return APercent > 0 && APercent < 100; }))
        << "the window ran its events while the library was read, and showed how far it had come";
    EXPECT_EQ(panel->CurrentLib()->Name(), QStringLiteral("Big kit"));
    EXPECT_EQ(panel->CurrentLib()->GetEntity(TEntityType::rtColor)->Sections().size(), 80u);
    EXPECT_EQ(panel->MaskIndicator()->maximum(), 0) << "the indicator goes round again for what comes next";
}

// A pulled patch of 20,000 pages is checked and merged off the window's thread: while it
// is read, the window runs its events and its wait window over the progress dialog shows
// how far the reading has come; then the project holds the pages and the dialog says so.
TEST_F(HostileRepliesWindowTest, APullOfManyPagesIsMergedWhileTheWindowGoesOn)
{
    StartEditor();
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray page = FixtureEntry(KHome);
    ASSERT_FALSE(page.isEmpty());
    TZipArchive zip;
    zip.Write(KHome, page, 0);
    QString last;
    for (int i = 0; i < 20000; ++i) {
        last = QStringLiteral("WFX/B%1-0000-4000-8000-000000000001.wfx").arg(i, 7, 10, QLatin1Char('0'));
        zip.Write(last, page, 0);
    }
    Serve(PullStateReply(0), zip.Commit());

    // What the wait window shows, as seen from the window's own event loop: it fires only
    // while that loop turns.
    std::set<QString> seen;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* wait = qobject_cast<TFullScreenAlertWindow*>(w);
                wait && wait->isVisible() && wait->InfoTitle()->text() == MessageTexts[msgCloudPulling])
                seen.insert(wait->PromptDetail()->text());
    });
    watch.start();
    const std::shared_ptr<TDialogRun> run = Sync(FWindow.get(), "BtnDownload");
    watch.stop();
    EXPECT_TRUE(run->finish) << run->error.toStdString();
    EXPECT_TRUE(run->completion.startsWith(MessageTexts[msgCloudDownloadFinish])) << run->completion.toStdString();
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const QString& ADetail) {
        const int percent = QString(ADetail).remove(QLatin1Char('%')).toInt();
        return ADetail.endsWith(QLatin1Char('%')) && percent > 0 && percent < 100;
    })) << "the window ran its events while the patch was read, and showed how far it had come";
    EXPECT_EQ(Entry(FFile, last), page) << "the project holds the pulled pages";
    ASSERT_TRUE(FWindow->Parts().ProjectManager && FWindow->Parts().ProjectManager->GetDocument());
}

// A share link reset whose reply brings no link says that the reset failed, and the share
// dialog keeps the link and view code it showed: of a personal project and of a team
// project alike.
TEST_F(HostileRepliesWindowTest, AShareLinkResetWithoutALinkSaysItFailed)
{
    AnswerWith("POST", "/sync/resetshareinfo", R"({"code":0,"message":"","payload":{"Key":"NEW1"}})");
    AnswerWith("POST", "/coprojectsync/resetshareinfo", R"({"code":0,"message":""})");
    StartWindow();
    ASSERT_FALSE(HasFatalFailure());
    for (const bool team : { false, true }) {
        SCOPED_TRACE(team ? "a team project" : "a personal project");
        TFrm_ReleaseAlert alert(nullptr, nullptr);
        TPublishProjectParam published(QStringLiteral("P-1"), QStringLiteral("AB12"), QStringLiteral("http://u"),
                                       QStringLiteral("http://share/1"), QString(), TWirePlatform::WtMobile);
        published.IsTeamProject = team;
        alert.Apply(published, {});
        alert.show();
        testsupport::ClearToasts();
        QTest::mouseClick(alert.Btn_ResetUrl, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([] { return !testsupport::ShownToasts().isEmpty(); }, 20000));
        EXPECT_EQ(testsupport::ShownToasts().last().Text, MessageTexts[msgCloudResetLinkFailed]);
        EXPECT_EQ(alert.ShareURL(), QStringLiteral("http://share/1"));
        EXPECT_EQ(alert.Edt_Key->text(), QStringLiteral("AB12"));
        QTest::mouseClick(alert.Btn_Close, Qt::LeftButton);
    }
}

// The team owner's invitation: a reply without a link says that the link could not be
// had, and the invitation dialog offers nothing to copy, so no empty text is copied and
// called a link.
TEST_F(HostileRepliesWindowTest, AnInvitationReplyWithoutALinkCopiesNothing)
{
    ASSERT_TRUE(RegisterTeamOwner(QStringLiteral("owner@example.com"), QStringLiteral("owner-pw1"), QStringLiteral("Acme")));
    AnswerWith("GET", "/team/invitationlink", R"({"code":0,"message":"","payload":""})");
    StartWindow();
    ASSERT_FALSE(HasFatalFailure());
    QGuiApplication::clipboard()->setText(QStringLiteral("what was copied before"));
    TFrameStartup* page = FWindow->Parts().StartPage;
    ASSERT_TRUE(page);
    QTabBar* tabs = page->ProjectTypeTabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    auto* manage = page->findChild<QPushButton*>(QStringLiteral("Btn_TeamManager"));
    ASSERT_TRUE(manage && manage->isVisible());
    bool invited = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* dialog = qobject_cast<TFrm_EnterpriseMemberManager*>(ADialog);
        ASSERT_NE(dialog, nullptr) << ADialog->metaObject()->className();
        const auto closeAtEnd = qScopeGuard([dialog] { QTest::mouseClick(dialog->ButtonCancel(), Qt::LeftButton); });
        ASSERT_TRUE(testsupport::waitUntil([dialog] { return !dialog->IsBusy() && dialog->Lst_Members->count() > 0; }, 20000));
        testsupport::OnModal([&](QDialog* AInvite) {
            auto* invite = qobject_cast<TFormInviteMember*>(AInvite);
            ASSERT_NE(invite, nullptr) << AInvite->metaObject()->className();
            invited = true;
            const auto closeInvite = qScopeGuard([invite] { QTest::mouseClick(invite->ButtonCancel(), Qt::LeftButton); });
            ASSERT_TRUE(testsupport::waitUntil([] { return !testsupport::ShownToasts().isEmpty(); }, 20000));
            EXPECT_EQ(testsupport::ShownToasts().last().Text, MessageTexts[msgEnterpriseMemberGetInviteLinkFailedHint]);
            EXPECT_TRUE(invite->Edt_URL->text().isEmpty());
            EXPECT_FALSE(invite->Btn_Copy->isEnabled()) << "nothing to copy";
            QTest::mouseClick(invite->Btn_Copy, Qt::LeftButton);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("what was copied before"));
        });
        testsupport::ClearToasts();
        QTest::mouseClick(dialog->Btn_Invite, Qt::LeftButton);
    });
    QTest::mouseClick(manage, Qt::LeftButton);
    EXPECT_TRUE(invited);
}

// A sign-out the service refuses is logged and told: the user, signed out here from the
// user information that the avatar opens, reads that the service did not end the session,
// and why.
TEST_F(HostileRepliesWindowTest, ASignOutTheServiceRefusesIsLoggedAndTold)
{
    // The user information and sign-in dialogs of the program itself.
    FreeUserManager();
    RegisterAccountDisplays();
    ASSERT_TRUE(SignIn("sam@example.com", "sam-pw-1").ok);
    // Signed, as the service's account replies are.
    FServer->addRoute("POST", "/user/logout", { [](const StandInRequest&, StandInServer&) {
        return StandInServer::envelope(nullptr, 1003, "The session could not be ended.");
    }, false, true });
    StartWindow();
    ASSERT_FALSE(HasFatalFailure());
    TLogCapture log;
    testsupport::ClearToasts();
    const QString told = FillPercent(MessageTexts[msgUserLogoutNotEnded], { QStringLiteral("The session could not be ended.") });
    bool signedOut = false, toldOverSignIn = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* info = qobject_cast<TFormUserInfo1*>(ADialog);
        ASSERT_NE(info, nullptr) << ADialog->metaObject()->className();
        // Signed out, the program asks for a sign-in: the user reads the notice there, and
        // then leaves, which closes the window.
        testsupport::OnModal([&](QDialog* ALogin) {
            signedOut = UserManager()->CurrentUser() == nullptr;
            toldOverSignIn = testsupport::waitUntil([&] {
                for (const testsupport::TToastSeen& toast : testsupport::ShownToasts())
                    if (toast.Text == told)
                        return true;
                return false;
            }, 20000);
            testsupport::OnModal([](QDialog* AAlert) {
                QTest::mouseClick(AAlert->findChild<QAbstractButton*>(QStringLiteral("BtnYes")), Qt::LeftButton);
            });
            QTest::keyClick(ALogin, Qt::Key_Escape);
        });
        QTest::mouseClick(info->LogoutButton(), Qt::LeftButton);
    });
    TWireReviewMessageIcon* avatar = FWindow->Account()->UserAvatarButton();
    QTest::mouseClick(avatar, Qt::LeftButton, Qt::NoModifier, avatar->rect().center());
    EXPECT_TRUE(signedOut);
    EXPECT_TRUE(toldOverSignIn) << "the user is told";
    EXPECT_EQ(log.Messages().filter(QStringLiteral("did not end the session (The session could not be ended.)")).size(), 1)
        << "and it is logged";
}

} // namespace
