// The update check against the stand-in: versions compared as numbers, the reply's bounds,
// download names that stay in the update folder, and the quiet download at start-up, which
// shows its notice only for a file that matches its published digest.
#include "TemplateRoutes.h"
#include "UpdateRoutes.h"
#include "support/AccountFixture.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/Tavren.AppFolders.h"
#include "online/FormUpdate.h"
#include "online/UUpdateManager.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QWidget>
#include <nlohmann/json.hpp>

TEST(UpdateVersion, LabelsCompareAsNumbers)
{
    const struct {
        const char* Offered;
        const char* Running;
        bool Newer;
    } cases[] = {{"3.10.0.0", "3.6.2.1", true}, {"3.6.2.2", "3.6.2.1", true}, {"4", "3.6.2.1", true},
                 {"3.6.2.1", "3.6.2.1", false}, {"3.6.2.0", "3.6.2.1", false}, {"3.6.10", "3.6.9.9", true},
                 {"10.0", "9.9", true}, {"2.9", "10.0", false}, {"", "3.6.2.1", false}, {"3.6.2.1.0", "3.6.2.1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(QString::fromLatin1(c.Offered), QString::fromLatin1(c.Running)), c.Newer)
            << c.Offered << " vs " << c.Running;
}

TEST(UpdateEntity, ReadsTheReplyWithinBoundsAndNamesItsFileSafely)
{
    // Star counts are clamped to 1 through 5: 9 is read as 5, while 0 and -4 both become 1.
    const struct {
        int Stars;
        int Read;
    } stars[] = {{9, 5}, {5, 5}, {3, 3}, {0, 1}, {-4, 1}};
    for (const auto& s : stars) {
        TUpdateEntity entity;
        // The raw literal is split in two so that the star count can be spliced in as a bare JSON
        // number. The notes carry padding on both sides to show that it is trimmed.
        entity.ParseWebSource(TWireJson::parse(R"({"code":0,"message":"New","value":{"version":"3.10.0.0","stars":)"
                                               + std::to_string(s.Stars)
                                               + R"(,"newerVersions":[{"version":"3.10.0.0","addTime":"2024-05-06T07:08:09Z","updateLog":"  Notes  "}]}})"));
        EXPECT_EQ(entity.Stars, s.Read) << s.Stars;
        EXPECT_EQ(entity.Message, QStringLiteral("New"));
        ASSERT_EQ(entity.VersionList.size(), 1);
        EXPECT_EQ(entity.VersionList[0].UpdateRecord, QStringLiteral("Notes"));
        // The trailing Z of addTime must be read as UTC, so the expected value names that zone
        // instead of local time.
        EXPECT_EQ(entity.VersionList[0].UpdateTime, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc()));
    }
    // The name comes from the last part of the address after decoding: %2F turns into a slash, so
    // "..%2F..%2F.bashrc" is cut down to its last piece, which also loses its leading dot. When no
    // usable name remains, "update.bin" stands in.
    const struct {
        const char* URL;
        const char* Name;
    } names[] = {{"https://example.com/get/wirefold-3.10.bin", "wirefold-3.10.bin"},
                 {"https://example.com/get/..%2F..%2F.bashrc", "bashrc"},
                 {"https://example.com/get/..", "update.bin"},
                 {"https://example.com/", "update.bin"},
                 {"", "update.bin"}};
    for (const auto& n : names) {
        TUpdateEntity entity;
        entity.DownloadURL = QString::fromLatin1(n.URL);
        EXPECT_EQ(entity.FileName(), QString::fromLatin1(n.Name)) << n.URL;
        // The prefix goes before the finished name, the fallback included, giving "en_update.bin".
        EXPECT_EQ(entity.FileName(QStringLiteral("en_")), QStringLiteral("en_") + QString::fromLatin1(n.Name));
    }
}

// Drives a real update manager against the fixture's server, with a plain widget as the main form
// and a list that records the files handed over.
class UpdateCheckTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // A fatal assertion in the base SetUp ends only that function, so the failure has to be
        // checked before its objects are used.
        if (HasFatalFailure())
            return;
        // The options are reached through a global accessor, so each test sets its own starting
        // state: check on, no version skipped.
        GetAppOption()->GetUpdate()->IsCheckUpdate = true;
        GetAppOption()->GetUpdate()->NoneAlertVersion.clear();
        FForm.resize(1000, 700);
        FManager.MainForm = [this]() -> QWidget* { return &FForm; };
        FManager.InstanceCount = [] { return 1; };
        FManager.OnInstallNotify = [this](const QString& AFile) { FShown << AFile; };
    }
    void TearDown() override
    {
        GetAppOption()->GetUpdate()->NoneAlertVersion.clear();
        AccountTest::TearDown();
    }
    // Counts the recorded requests for the path itself or anything below it: "/files/update/x"
    // counts for "/files/update", "/files/updates" does not.
    size_t Requests(const std::string& APath) const
    {
        size_t n = 0;
        for (const StandInRequest& r : FServer->recorded())
            n += r.path == APath || r.path.rfind(APath + "/", 0) == 0 ? 1 : 0;
        return n;
    }
    // Looked up afresh on each call, and null while the form has no notice.
    TFrame_MinorVersionUpdate* Notice() const { return FForm.findChild<TFrame_MinorVersionUpdate*>(); }
    // Runs the start-up check and waits for its answer (and a download it starts).
    void LaunchCheck()
    {
        // The record also holds earlier checks, so a new request shows only as a rise above this
        // count.
        const size_t before = Requests("/software/checkNewerVersionForWireupV2");
        FManager.CheckUpdate(true);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return Requests("/software/checkNewerVersionForWireupV2") > before; }, 10000));
        // The result is dropped on purpose: a quiet check shows no notice and simply uses up the
        // second. Tests that expect one wait again for longer.
        testsupport::waitUntil([&] { return Notice() != nullptr; }, 1000);
        QCoreApplication::processEvents();
    }

    // Declared before the manager, so it is destroyed after it and MainForm never returns a dead
    // widget.
    QWidget FForm;
    TUpdateManager FManager;
    QStringList FShown;
};

TEST_F(UpdateCheckTest, AQuietUpdateShowsItsNoticeOnlyForAFileThatMatchesItsDigest)
{
    TUpdateRelease release;
    release.version = "3.10.0.0";
    release.canAutoUpdate = true;
    release.stars = 5;
    release.notes = "Faster pages";
    PublishUpdate(*FServer, *Accounts(), release);
    LaunchCheck();
    ASSERT_TRUE(testsupport::waitUntil([&] { return Notice() != nullptr; }, 10000));
    const QString file = QDir(GetUpdateFolder()).filePath(QStringLiteral("en_wirefold-3.10.0.0.bin"));
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(Notice()->LabRecommand()->text(), QStringLiteral("Recommendation: ") + QString(5, QChar(0x2605)));
    // The slide: driven tick by tick, it stops 50 above the form's bottom and stays inside.
    while (Notice()->Tick(4)) {
    }
    // With a 400 by 90 notice on the 1000 by 700 form this is x 570, y 560: 30 from the right edge
    // and 50 from the bottom.
    EXPECT_EQ(Notice()->geometry(), QRect(1000 - 400 - 30, 700 - 90 - 50, 400, 90));
    EXPECT_EQ(Requests("/files/update"), 1u);

    // "Update now" hands the checked file over (the window shows it in its folder).
    QTest::mouseClick(Notice()->RectUpdateButton(), Qt::LeftButton);
    // Comparing the joined list catches a missing hand-over as well as a repeated one.
    EXPECT_EQ(FShown.join(u';').toStdString(), file.toStdString());

    // The next start finds the file in place and shows the notice without downloading.
    testsupport::waitUntil([&] { return Notice() == nullptr; }, 5000);
    LaunchCheck();
    ASSERT_TRUE(testsupport::waitUntil([&] { return Notice() != nullptr; }, 10000));
    // The count covers both launches, so it stays at one only if the second launch fetched
    // nothing.
    EXPECT_EQ(Requests("/files/update"), 1u);
}

TEST_F(UpdateCheckTest, AFileThatDoesNotMatchItsDigestIsDeletedAndNothingShows)
{
    TUpdateRelease release;
    release.version = "3.10.0.0";
    release.canAutoUpdate = true;
    release.md5 = "00000000000000000000000000000000";
    PublishUpdate(*FServer, *Accounts(), release);
    LaunchCheck();
    // The download must have been requested first; before that there is no file, and the wait for
    // its absence would succeed at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return Requests("/files/update") == 1; }, 10000));
    const QString file = QDir(GetUpdateFolder()).filePath(QStringLiteral("en_wirefold-3.10.0.0.bin"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !QFileInfo::exists(file); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Notice(), nullptr);
    EXPECT_TRUE(FShown.isEmpty());
}

TEST_F(UpdateCheckTest, TheStartUpCheckKeepsQuietForTheRunningTheSkippedOrAnOlderVersion)
{
    // The running version, then an older one, then the skipped one: nothing at all.
    for (const char* version : {"", "3.6.2.0", "3.12.0.0"}) {
        if (*version) {
            TUpdateRelease release;
            release.version = version;
            release.canAutoUpdate = true;
            PublishUpdate(*FServer, *Accounts(), release);
        }
        // On the last pass the offered version is neither the running nor an older one, so this
        // entry alone keeps the check quiet.
        GetAppOption()->GetUpdate()->NoneAlertVersion = QStringLiteral("3.12.0.0");
        LaunchCheck();
        EXPECT_EQ(Notice(), nullptr) << version;
        EXPECT_EQ(Requests("/files/update"), 0u) << version;
    }
    // With the check at start-up turned off nothing is asked.
    GetAppOption()->GetUpdate()->IsCheckUpdate = false;
    // LaunchCheck cannot serve here, because it fails unless a request arrives.
    const size_t before = Requests("/software/checkNewerVersionForWireupV2");
    FManager.CheckUpdate(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(Requests("/software/checkNewerVersionForWireupV2"), before);
}

TEST_F(UpdateCheckTest, IgnoringANoticeOfFewStarsStoresTheVersionAndAnImportantOneAsksFirst)
{
    // Three and four stars lie on either side of the limit from which ignoring needs a
    // confirmation.
    for (const int stars : {3, 4}) {
        GetAppOption()->GetUpdate()->NoneAlertVersion.clear();
        TUpdateRelease release;
        release.version = "3.10.0." + std::to_string(stars);
        release.canAutoUpdate = true;
        release.stars = stars;
        PublishUpdate(*FServer, *Accounts(), release);
        LaunchCheck();
        ASSERT_TRUE(testsupport::waitUntil([&] { return Notice() != nullptr; }, 10000));
        QString asked;
        // The answer is arranged before the click, since a dialog opened by the click has to be
        // dealt with while the click is still being handled.
        if (stars >= 4)
            testsupport::OnModal([&asked](QDialog* ADialog) {
                asked = QStringLiteral("asked");
                if (auto* yes = ADialog->findChild<QAbstractButton*>(QStringLiteral("BtnYes")))
                    QTest::mouseClick(yes, Qt::LeftButton);
                else
                    ADialog->reject();
            });
        QTest::mouseClick(Notice()->LabIgnoreThis(), Qt::LeftButton);
        EXPECT_EQ(asked.isEmpty(), stars < 4) << stars;
        // Both passes end with the version stored, whether or not a question came first.
        EXPECT_EQ(GetAppOption()->GetUpdate()->NoneAlertVersion, QString::fromStdString(release.version));
        EXPECT_TRUE(testsupport::waitUntil([&] { return Notice() == nullptr; }, 5000));
    }
}
