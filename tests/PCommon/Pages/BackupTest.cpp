// Backups: names, the property entry, timed and forced backups with an injected clock,
// the limit per project, the folder scan, restores and their refusals.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireBackup.h"
#include "PCommon/Pages/UWirePages.h"
#include "ProjectFilesTestSupport.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/USysUtils.h"

using namespace pagestest;

namespace {

// Runs the backup manager on real files in the backup folder, with its clock and its user dialogs
// replaced by callbacks that the tests control. The fixture installs these as static settings
// before a project is opened and removes them afterwards, because they refer to the running test.
// Backup names carry the time to the second, so a test moves the clock on whenever it needs a
// separate file. The list returned here is shared by the whole program run: the message callback
// appends to it, and it is cleared before each test, so a test sees only its own messages.
QStringList& Messages()
{
    static QStringList texts;
    return texts;
}

class BackupTest : public ProjectFilesTest {
protected:
    void SetUp() override
    {
        ProjectFilesTest::SetUp();
        Messages().clear();
        // A fixed start, which appears in file names as 20240105130405.
        Time = QDateTime(QDate(2024, 1, 5), QTime(13, 4, 5));
        // The clock reads the member at each call, so assigning to Time is all a test needs to do
        // to move it.
        TBackupManager::SetClock([this] { return Time; });
        TBackupManager::TUserInterface ui;
        ui.ShowMessage = [](const QString& AText) { Messages().append(AText); };
        // RestoreAnswer stays unset until a test fills it, which stands for a user who chose no
        // target.
        ui.SelectRestoreTarget = [this](const QString&) { return RestoreAnswer; };
        ui.AskYesNo = [](const QString&) { return true; };
        TBackupManager::SetUserInterface(ui);
        // Registered before any test opens a project, since the tests expect the opened project to
        // have a TBackupManager.
        TBackupManager::RegisterFactory();
        // The tests count files exactly, so backups left by an earlier run must be gone before the
        // first one is written.
        QDir(GetBackupFolder()).removeRecursively();
    }
    void TearDown() override
    {
        // The callbacks capture this fixture, so they must be taken out before it is destroyed.
        TBackupManager::SetClock(nullptr);
        TBackupManager::SetUserInterface({});
        TBackupFactory::RegisterCreator(nullptr);
        QDir(GetBackupFolder()).removeRecursively();
        ProjectFilesTest::TearDown();
    }

    // Writes the fixture project into the temporary folder and opens it from there. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value, so the manager comes back
    // even when opening failed.
    std::unique_ptr<TProjectManager> OpenFixture()
    {
        Path = Folder.write(QStringLiteral("Demo Shop.wf"), FixtureArchive());
        auto manager = std::make_unique<TProjectManager>();
        EXPECT_TRUE(manager->OpenProject(nullptr, nullptr, Path, false));
        return manager;
    }
    // Gives null when the project has no backup manager or one of another type, which is why most
    // callers check the result first.
    static TBackupManager* Backups(TProjectManager& AManager) { return dynamic_cast<TBackupManager*>(AManager.BackupManager()); }
    // Lists files only, sorted by name, and leaves out subfolders.
    static QStringList BackupFiles() { return QDir(GetBackupFolder()).entryList(QDir::Files, QDir::Name); }

    testsupport::TempFolder Folder;
    QString Path;
    QDateTime Time;
    QString RestoreAnswer;
};

TEST_F(BackupTest, NamesAreSafeAndIntervalsFallBackToTenMinutes)
{
    const QDateTime t(QDate(2024, 1, 5), QTime(13, 4, 5));
    // The name is the id in braces, the title, and the time as year to second without separators.
    EXPECT_EQ(TBackupManager::BackupFileName(QStringLiteral("A"), QStringLiteral("Shop"), t), QStringLiteral("{A}-Shop-20240105130405.wfxbak"));
    // Both the id and the title come from project data, so neither may bring a path separator or a
    // parent step into the name. Each bad character becomes an underscore: "x}/" turns into "x__".
    const QString hostile = TBackupManager::BackupFileName(QStringLiteral("x}/../y"), QStringLiteral("../../etc/passwd"), t);
    EXPECT_FALSE(hostile.contains(QLatin1Char('/')));
    EXPECT_FALSE(hostile.contains(QLatin1String("..")));
    EXPECT_TRUE(hostile.startsWith(QLatin1String("{x__")));
    // This character takes 3 bytes in UTF-8, so the title alone would be 900 bytes against a limit
    // of 255. The title is shortened and the time and extension at the end are kept, since the
    // scan needs them.
    const QString longName = TBackupManager::BackupFileName(QStringLiteral("A"), QString(300, QChar(0x4E2D)), t);
    EXPECT_LE(longName.toUtf8().size(), 255);
    EXPECT_TRUE(longName.endsWith(QLatin1String("-20240105130405.wfxbak")));

    auto manager = OpenFixture();
    TBackupManager* backups = Backups(*manager);
    ASSERT_NE(backups, nullptr);
    // Minutes from 5 to 60 are taken and returned as milliseconds, so 5 gives 300000. The values
    // just outside, 4 and 61, give 600000, which is ten minutes.
    for (const auto& [minutes, ms] : std::initializer_list<std::pair<int, int>>{{4, 600000}, {61, 600000}, {5, 300000}, {60, 3600000}}) {
        backups->SetBackupInterval(minutes);
        EXPECT_EQ(backups->GetBackupInterval(), ms) << minutes;
    }
    // The project's own switch wins: while it is off, enabling the backups has no effect.
    manager->SetIsUseBackup(false);
    backups->SetBackupEnable(true);
    EXPECT_FALSE(backups->GetBackupEnable());
}

TEST_F(BackupTest, TimedBackupsWriteOnlyAfterChangesAndHoldTheUnsavedProject)
{
    auto manager = OpenFixture();
    TBackupManager* backups = Backups(*manager);
    ASSERT_NE(backups, nullptr);
    // The first run writes a backup although nothing was edited since the project was opened.
    backups->DoBackupTimer();
    ASSERT_EQ(BackupFiles().size(), 1);
    // The clock moves on so that a second backup would get a name of its own. Without this step it
    // could overwrite the first one, and the count would not show it.
    Time = Time.addSecs(60);
    backups->DoBackupTimer();
    EXPECT_EQ(BackupFiles().size(), 1) << "nothing changed since the last backup";

    manager->GetDocument()->FindNodeByID(fx::Cart)->SetTitle(QStringLiteral("Basket"));
    // Midnight checks that the zeros of the time are kept, both in the file name and in the
    // property entry.
    Time = QDateTime(QDate(2024, 1, 6), QTime(0, 0));
    backups->DoBackupTimer();
    ASSERT_EQ(BackupFiles().size(), 2);
    EXPECT_EQ(manager->WorkerStatus(), TWorkerStatus::psNormal);
    EXPECT_TRUE(manager->CanSave()) << "a backup leaves the project modified";

    const QString newest = GetBackupFolder() + QStringLiteral("/{") + manager->GetID() + QStringLiteral("}-Demo Shop-20240106000000.wfxbak");
    ASSERT_TRUE(QFileInfo::exists(newest)) << BackupFiles().join(QLatin1Char(' ')).toStdString();
    const QByteArray archive = testsupport::readFile(newest);
    // The whole property text is compared, so the order of the lines, the line ends between them
    // and the missing one after the last line are all fixed. ProjectPath names the project file,
    // not the backup.
    EXPECT_EQ(QString::fromUtf8(EntryOf(archive, BackupPropertyEntryName)),
              QStringLiteral("ProjectName=Demo Shop\r\nProjectID=%1\r\nBackupMode=bmNormal\r\nBackupTime=2024-01-06 00:00:00\r\n"
                             "ProjectPath=%2\r\nProjectType=ptPersonalProject")
                  .arg(manager->GetID(), Path));
    // Unchanged entries come over as they were; the backup opens with the change.
    EXPECT_EQ(EntryOf(archive, PagePath(fx::Home)), EntryOf(*manager->MemoryStream(), PagePath(fx::Home)));
    TWireDocument copy;
    // The type is set before opening, so that the file is read as a backup.
    copy.SetDocumentType(TDocumentType::dtBackup);
    copy.Open(newest);
    // The new title was never saved to the project file, so it can only have come from the
    // document in memory.
    EXPECT_EQ(copy.FindNodeByID(fx::Cart)->Title(), QStringLiteral("Basket"));
}

TEST_F(BackupTest, ABackupOfATeamProjectIsAPersonalCopyWithAProjectIDOfItsOwn)
{
    auto manager = OpenFixture();
    manager->GetDocument()->ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
    SetTeamProject(true);
    const QString teamID = manager->GetID();
    const auto entry = Backups(*manager)->ForceBackupEntry(TBackupMode::bmNormal);
    // Switched off again before the first ASSERT, because a failing ASSERT leaves the function at
    // once and would leave team mode on for later tests.
    SetTeamProject(false);
    ASSERT_NE(entry, nullptr);
    const QByteArray archive = testsupport::readFile(entry->FBackupFilename);
    pugi::xml_document index;
    LoadXmlFromBytes(index, EntryOf(archive, IndexEntryName));
    const pugi::xml_node root = index.document_element();
    const QString backupID = ReadXmlAttrStr(root, "ID");
    EXPECT_FALSE(backupID.isEmpty());
    EXPECT_NE(backupID, teamID) << "restoring it must not make a second copy of the team project";
    EXPECT_EQ(ReadXmlAttrStr(root.child("params").child("projectParam"), "projectType"), QStringLiteral("ptPersonalProject"));
    // The element must be missing altogether; a pugixml node that was not found converts to false.
    EXPECT_FALSE(root.child("enterprise"));
}

TEST_F(BackupTest, TheSixtyFirstBackupRemovesTheOldestAndTheScanListsNewestFirst)
{
    auto manager = OpenFixture();
    TBackupManager* backups = Backups(*manager);
    ASSERT_NE(backups, nullptr);
    // This backup has another mode than the rest but counts towards the same limit, and as the
    // oldest it is the one to go.
    const QString first = backups->ForceBackupEntry(TBackupMode::bmAdjustment)->FBackupFilename;
    // Together with the first one this writes one backup more than the limit allows.
    for (int i = 1; i <= MaxBackupsPerProject; ++i) {
        // One second is the smallest step that gives a new file name.
        Time = Time.addSecs(1);
        ASSERT_NE(backups->ForceBackupEntry(TBackupMode::bmNormal), nullptr) << i;
    }
    EXPECT_EQ(BackupFiles().size(), MaxBackupsPerProject);
    EXPECT_FALSE(QFileInfo::exists(first));
    // The list in memory must drop the removed backup along with the file.
    EXPECT_EQ(backups->BackupList().size(), MaxBackupsPerProject);

    // A damaged backup and one of another project lie beside them.
    QFile::copy(backups->BackupList().first()->FBackupFilename,
                GetBackupFolder() + QStringLiteral("/{") + manager->GetID() + QStringLiteral("}-Broken-20990101000000.wfxbak"));
    {
        // The archive holds a real index but no property entry. The inner block closes the file,
        // so its bytes are on disk before the scan starts.
        QByteArray bare = ZipOf({{IndexEntryName, EntryOf(*manager->MemoryStream(), IndexEntryName)}});
        QFile f(GetBackupFolder() + QStringLiteral("/{") + manager->GetID() + QStringLiteral("}-Bare-20990101000000.wfxbak"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bare);
    }
    // The title has a hyphen of its own, so the name can only be split correctly by looking for
    // the time after the last hyphen.
    QFile::copy(backups->BackupList().first()->FBackupFilename, GetBackupFolder() + QStringLiteral("/{B}-My-Shop-20230102030405.wfxbak"));

    // A second manager on the same project starts with an empty list, so what it shows comes from
    // the folder and not from the backups made above.
    TBackupManager scan(manager.get());
    bool done = false;
    scan.SetLoadCompleteCallback([&] { done = true; });
    scan.LoadBackups();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    // The copy named "Broken" reads as the newest project backup it holds; "Bare" has no
    // property entry and is left out; "{B}" is another project's.
    ASSERT_EQ(scan.BackupList().size(), MaxBackupsPerProject + 1);
    // Equal times are allowed, because the copy named "Broken" carries the same recorded time as
    // the backup it was copied from.
    for (qsizetype i = 1; i < scan.BackupList().size(); ++i)
        EXPECT_GE(scan.BackupList()[i - 1]->FBackupTime, scan.BackupList()[i]->FBackupTime);

    // Without a project the manager lists the backups of all projects, grouped by project: here
    // the opened one and "{B}".
    TBackupManager all(nullptr);
    all.SetLoadMode(TBackupLoadMode::BlSimple);
    // Must be reset, or the wait below would end at once on the first scan's answer.
    done = false;
    all.SetLoadCompleteCallback([&] { done = true; });
    all.LoadBackups();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    ASSERT_EQ(all.AllBackupList().size(), 2);
    const auto& other = all.AllBackupList().last();
    ASSERT_EQ(other.size(), 1);
    // The simple mode goes by the file name: the copied archive itself still says "Demo Shop".
    EXPECT_EQ(other.first()->FProjectName, QStringLiteral("My-Shop"));
    // Only the date is kept in this mode; 03:04:05 from the name becomes midnight.
    EXPECT_EQ(other.first()->FBackupTime, QDateTime(QDate(2023, 1, 2), QTime(0, 0)));
}

TEST_F(BackupTest, RestoresWriteTheBackupOverTheProjectAndRefuseUnsafeTargets)
{
    auto manager = OpenFixture();
    TBackupManager* backups = Backups(*manager);
    ASSERT_NE(backups, nullptr);
    const auto entry = backups->ForceBackupEntry(TBackupMode::bmNormal);
    ASSERT_NE(entry, nullptr);
    // The backup was taken before this change, so after the restore the title must be "Cart" again
    // although "Basket" had been saved.
    manager->GetDocument()->FindNodeByID(fx::Cart)->SetTitle(QStringLiteral("Basket"));
    ASSERT_TRUE(manager->Save());
    // Gives a backup forced by the restore a different name from the one being restored.
    Time = Time.addSecs(5);
    // Copied out first, because the restore reloads the project and replaces its backup manager.
    const QString backupFile = entry->FBackupFilename;
    Backups(*manager)->RestoreProject(backupFile);
    ASSERT_NE(manager->GetDocument(), nullptr) << Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(manager->GetDocument()->FindNodeByID(fx::Cart)->Title(), QStringLiteral("Cart"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('|')).toStdString();
    // The reload brought a backup manager of its own.
    backups = Backups(*manager);
    ASSERT_NE(backups, nullptr);

    // A backup's own text decides where a global restore writes: only a safe target is
    // taken as it is; otherwise the user is asked, and without an answer nothing is written.
    const QStringList before = FilesBelow(Folder.path());
    // Four kinds of refused target: a relative path, one that climbs out of its folder, one in a
    // system folder, and one with the wrong extension.
    for (const QString& target : {QStringLiteral("relative/Shop.wf"), Folder.path() + QStringLiteral("/../escape.wf"),
                                  QStringLiteral("/etc/Shop.wf"), Folder.path() + QStringLiteral("/Shop.exe")}) {
        Messages().clear();
        // Works on a copy, so the changed path does not reach the entry in the project's list.
        auto hostile = std::make_shared<TBackupEntry>(*entry);
        hostile->FProjectPath = target;
        QString opened;
        // The callback receives the path of the restored project, so an empty string afterwards
        // means that nothing was opened.
        backups->RestoreProjectByGlobal(hostile, [&](const QString& APath) { opened = APath; });
        EXPECT_TRUE(opened.isEmpty()) << target.toStdString();
        EXPECT_EQ(Messages(), QStringList{MessageTexts[msgBackupRestoreTargetInvalid]}) << target.toStdString();
    }
    EXPECT_EQ(FilesBelow(Folder.path()), before);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/Shop.wf")));

    // Now the user does answer. The relative path is still not used; the project is written to the
    // chosen file and opened from there.
    RestoreAnswer = Folder.file(QStringLiteral("Chosen.wf"));
    auto relative = std::make_shared<TBackupEntry>(*entry);
    relative->FProjectPath = QStringLiteral("Shop.wf");
    QString opened;
    backups->RestoreProjectByGlobal(relative, [&](const QString& APath) { opened = APath; });
    EXPECT_EQ(opened, RestoreAnswer);
    EXPECT_TRUE(TProjectManager::ValidateFileFormatPath(RestoreAnswer));
}

TEST_F(BackupTest, NeverSavedProjectsAreNotRestoredAndTheDiskSizeDropsStrayFiles)
{
    TProjectManager manager;
    TWireProjectParams params;
    ASSERT_TRUE(manager.CreateNew(nullptr, nullptr, params));
    TBackupManager backups(&manager);
    // No file is written under this name, so the one message shows that the refusal comes before
    // the backup is read.
    auto entry = std::make_shared<TBackupEntry>(&backups, Folder.file(QStringLiteral("x.wfxbak")));
    backups.RestoreProject(entry);
    EXPECT_EQ(Messages(), QStringList{MessageTexts[msgBackupRestoreProjectBeforeSave]});

    QDir().mkpath(GetBackupFolder() + QStringLiteral("/sub"));
    // Three files of 1000 bytes each are written, so a result of 1000 means that exactly one of
    // them was counted.
    const QByteArray body(1000, 'x');
    for (const QString& name : {QStringLiteral("a.wfxbak"), QStringLiteral("stray.txt"), QStringLiteral("sub/inner.wfxbak")}) {
        QFile f(GetBackupFolder() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    // Asking for the size also tidies the folder: files of another type and files in subfolders
    // are deleted, while the subfolder itself stays.
    EXPECT_EQ(TBackupManager::GetBackupDiskSize(), 1000);
    EXPECT_FALSE(QFileInfo::exists(GetBackupFolder() + QStringLiteral("/stray.txt")));
    EXPECT_FALSE(QFileInfo::exists(GetBackupFolder() + QStringLiteral("/sub/inner.wfxbak")));
    EXPECT_TRUE(QFileInfo::exists(GetBackupFolder() + QStringLiteral("/sub")));
}

TEST_F(BackupTest, OpeningAnOldProjectKeepsItsUnchangedBytesAsAConversionBackup)
{
    // Packs an index and one page of the old format into an archive, under the entry names that a
    // project file uses.
    TEntries entries;
    for (const auto& [entry, file] : QList<QPair<QString, QString>>{
             {IndexEntryName, QStringLiteral("Main.wfk")},
             {PagePath(QStringLiteral("A1000000-0000-4000-8000-000000000001")), QStringLiteral("Home.wfx")}})
        entries.append({entry, testsupport::readFile(testsupport::fixturePath(QStringLiteral("old/v10/") + file))});
    const QByteArray old = ZipOf(entries);
    Path = Folder.write(QStringLiteral("Old Shop.wf"), old);
    TProjectManager manager;
    ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, Path, false)) << Messages().join(QLatin1Char('|')).toStdString();
    // Opening alone writes this backup; the test neither edits nor forces anything.
    ASSERT_EQ(BackupFiles().size(), 1);
    const QByteArray backup = testsupport::readFile(GetBackupFolder() + QLatin1Char('/') + BackupFiles().first());
    // The mode is stored under exactly this spelling.
    EXPECT_TRUE(QString::fromUtf8(EntryOf(backup, BackupPropertyEntryName)).contains(QStringLiteral("BackupMode=bmProjectCovert")));
    EXPECT_EQ(EntryOf(backup, IndexEntryName), EntryOf(old, IndexEntryName));
    // The project file itself now holds the current format.
    const QByteArray written = testsupport::readFile(Path);
    EXPECT_TRUE(EntryOf(written, IndexEntryName).contains("version=\"2.9\""));
    // The property entry belongs to backups only and must not get into the project file when that
    // is rewritten.
    EXPECT_FALSE(TZipArchive(written, false).Contains(BackupPropertyEntryName));

    // The backup browser shows the conversion backup as it is, converted in memory only.
    const QString backupPath = GetBackupFolder() + QLatin1Char('/') + BackupFiles().first();
    // An entry can load its project without a backup manager, as the null shows.
    TBackupEntry entry(nullptr, backupPath);
    EXPECT_TRUE(entry.LoadProject());
    EXPECT_FALSE(entry.FNameList.isEmpty());
    // There is one thumbnail for each page name, so the two lists can be read by the same index.
    EXPECT_EQ(entry.FThumbList.size(), entry.FNameList.size());
    EXPECT_EQ(testsupport::readFile(backupPath), backup) << "a preview writes nothing";
}

TEST_F(BackupTest, ABackupOfAnOlderProjectIsPreviewedWithoutWritingIt)
{
    // Index 2.8 and pages 5.2, as a conversion backup keeps them.
    const QByteArray old = FixtureArchive([](TEntries& e) {
        // The version and the lowest allowed version are lowered together, for the pages and then
        // for the project, so the index reads as an older one throughout.
        ReplaceIn(e, IndexEntryName, "<pageParam version=\"5.3\" minAllowVersion=\"5.3\"",
                  "<pageParam version=\"5.2\" minAllowVersion=\"5.2\"");
        ReplaceIn(e, IndexEntryName, "<projectParam version=\"2.9\" minAllowVersion=\"2.9\"",
                  "<projectParam version=\"2.8\" minAllowVersion=\"2.8\"");
    });
    const QString path = Folder.write(QStringLiteral("{P}-Old-20240105130405.wfxbak"), old);
    TBackupEntry entry(nullptr, path);
    ASSERT_TRUE(entry.LoadProject());
    EXPECT_TRUE(entry.FNameList.contains(QStringLiteral("Home"))) << entry.FNameList.join(QLatin1Char('|')).toStdString();
    // Compares the file byte for byte, so a conversion written back to it would show.
    EXPECT_EQ(testsupport::readFile(path), old);

    // The document read from such bytes holds the pages; the bytes stay as they were.
    QByteArray bytes = old;
    TWireDocument document;
    document.SetDocumentType(TDocumentType::dtBackup);
    // The document gets a pointer to the bytes, so it could change them; the comparison below
    // shows that the conversion leaves them alone.
    document.Open(&bytes, TDocumentOpenMode::omRead, QString());
    EXPECT_EQ(bytes, old);
    EXPECT_NE(document.FindNodeByID(fx::Home), nullptr);
}

// The folder is read on a thread while the project opens; a backup forced meanwhile (as
// an edit or a restore forces one) stays in the project's list when the reading ends.
TEST_F(BackupTest, ABackupWrittenWhileTheFolderIsReadStaysListed)
{
    // SetUp removed the folder, so it is made again before the project opens and its scan begins.
    QDir().mkpath(GetBackupFolder());
    auto manager = OpenFixture();
    TBackupManager* backups = Backups(*manager);
    ASSERT_NE(backups, nullptr);
    // The event loop has not run since the project was opened, so the scan's result is still
    // pending. A wait placed before this line would end the overlap that the test needs.
    ASSERT_TRUE(backups->IsProjectLoading()) << "the scan's answer waits for the event loop";
    const auto forced = backups->ForceBackupEntry(TBackupMode::bmNormal);
    ASSERT_NE(forced, nullptr);
    // Waiting lets the event loop run, and with it the scan's result reaches the list.
    ASSERT_TRUE(testsupport::waitUntil([backups] { return !backups->IsProjectLoading(); }));
    // Exactly one entry: the forced backup is not lost when the result arrives, nor listed twice
    // if the scan found its file as well.
    ASSERT_EQ(backups->BackupList().size(), 1);
    EXPECT_EQ(backups->BackupList().first()->FBackupFilename, forced->FBackupFilename);
}

} // namespace
