// The project manager: opening with its error messages, saving so that nothing is ever
// lost (failures at every step, a full disk, a read-only folder, a process killed before
// the rename), save as, create, close, and a second process finding the project in use.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocumentCompatibile.h"
#include "PCommon/Pages/UWirePages.h"
#include "../../Tavren/LogCapture.h"
#include "PagesTestSupport.h"
#include "ProjectFilesTestSupport.h"

using namespace pagestest;

namespace {

// The fixture written entry by entry, each stored, after AEdit changed the raw entries.
QByteArray RawFixture(const std::function<void(QList<TRawEntry>&)>& AEdit)
{
    // AEdit works on raw records and not on a TZipArchive, so it can build what a normal write
    // would not: a second entry with the same name, a checksum that does not match, or bytes that
    // contradict their compression method.
    QList<TRawEntry> entries;
    for (const auto& [name, bytes] : FixtureWith())
        entries.append(StoredEntry(name.toUtf8(), bytes));
    AEdit(entries);
    return RawZip(entries);
}

// Makes the named entry's stored bytes something that does not inflate.
void Garble(QList<TRawEntry>& AEntries, const QString& AName)
{
    // Changes each entry with that name and does nothing when there is none, unlike ReplaceIn,
    // which fails the test. A mistyped name would therefore show up only as an open that
    // unexpectedly succeeds.
    for (TRawEntry& e : AEntries)
        if (e.Name == AName.toUtf8()) {
            // Method 8 is deflate in the ZIP format, so a reader passes the bytes below to the
            // inflater, which rejects them. With the stored method they would simply be copied out
            // and the decompression error would not occur.
            e.Method = 8;
            e.Data = QByteArray("\xff\xfe\xfd not deflated at all");
        }
}

// One list for the whole process. The manager gets its alert object from the factory and owns it,
// so a test has no handle on it and reads the texts here. SetUp empties the list; tests that
// compare it as a whole clear it again before the step they check.
QStringList& AlertTexts()
{
    static QStringList texts;
    return texts;
}

class TRecordingAlert : public TProjectDefaultAlert {
public:
    void Alert(const QString& AContent) override { AlertTexts().append(AContent); }
};

// Factories are registered by type and not as an object, so they cannot be handed test data. What
// they create reports through AlertTexts() instead.
class TRecordingFactory : public TProjectDefaultFactory {
public:
    std::unique_ptr<IProjectAlert> CreateProjectAlert() override { return std::make_unique<TRecordingAlert>(); }
};

// Fails the first write of the index into an archive that already holds pages.
class TFailingIndexStrategy : public TProjectDefaultDocumentStrategy {
public:
    // Static for the same reason: the strategy is created inside the factory. The value is the
    // number of index writes still to fail, so setting it to 1 breaks one write and lets the next
    // one pass.
    static inline int Failures = 0;
    void AddResource(const QString& APath, const QByteArray& AStream) override
    {
        // The check for Home's page is what tells the two ways of saving apart: an index that goes
        // into an archive already holding pages fails, one written before the pages does not.
        // Throwing before the base call means that the index is not stored at all.
        if (Failures > 0 && APath == IndexEntryName && IsExist(PagePath(fx::Home))) {
            --Failures;
            throw ETavrenError(QStringLiteral("injected index failure"));
        }
        TProjectDefaultDocumentStrategy::AddResource(APath, AStream);
    }
};

class TFailingIndexFactory : public TRecordingFactory {
public:
    // Derives from the recording factory, so alerts are still collected while the storage is the
    // failing one.
    std::unique_ptr<IDocumentStrategy> CreateDocumentStrategy() override
    {
        return std::make_unique<TFailingIndexStrategy>();
    }
};

// Turns each callback into a short string, so a test can check order and number of events with
// plain list comparisons. Page events carry the numeric value of their mode, and the tests build
// their expected text from the same enum.
class TRecordingListener : public IProjectEvents {
public:
    void DoProjectPageChangeEvent(TWireAbstractNode*, TPageChangeMode AMode) override
    {
        Events.append(QStringLiteral("page:%1").arg(int(AMode)));
    }
    void DoProjectModifiedChangeEvent() override { Events.append(QStringLiteral("modified")); }
    void DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType) override
    {
        Events.append(AEvent == TProjectSaveEvent::evtBeforeSave ? QStringLiteral("before save")
                                                                  : QStringLiteral("after save"));
    }
    // The return value decides whether the save as goes ahead. The event is recorded before the
    // answer is given, so a refused attempt appears in the list too.
    bool DoProjectBeforeSaveAs(const QString& AFilename) override
    {
        Events.append(QStringLiteral("save as ") + QFileInfo(AFilename).fileName());
        return AllowSaveAs;
    }
    QStringList Events;
    bool AllowSaveAs = true;
};

// What the simulated user answers, and what was shown to them. An empty SaveAsAnswer stands for a
// cancelled file dialog. For CloseAnswer the close test shows the meanings: 6 saves and closes, 7
// closes without saving, 2 cancels, which is the default here.
struct TUiRecord {
    QString SaveAsAnswer;
    int CloseAnswer = 2;
    int Questions = 0;
    QStringList SaveErrorBoxes;
};

class ProjectManagerTest : public ProjectFilesTest {
protected:
    void SetUp() override
    {
        // The base registers the default factory and the next line replaces it with the recording
        // one. Swapped, the default factory would win and AlertTexts() would stay empty.
        ProjectFilesTest::SetUp();
        TProjectManagerFactory::RegisterFactoryClass<TRecordingFactory>();
        AlertTexts().clear();
        Ui = std::make_shared<TUiRecord>();
        // The hooks capture this shared pointer by value, so the record stays alive for as long as
        // a hook does, even if one is called after the fixture is gone.
        const std::shared_ptr<TUiRecord> ui = Ui;
        TProjectManager::TUserInterface hooks;
        hooks.SelectSaveFileName = [ui](const QString&) { return ui->SaveAsAnswer; };
        hooks.AskYesNoCancel = [ui](const QString&, const QString&) {
            ++ui->Questions;
            return ui->CloseAnswer;
        };
        hooks.ShowSaveError = [ui](const QString& AText, const QString&, const QString&) {
            ui->SaveErrorBoxes.append(AText);
        };
        TProjectManager::SetUserInterface(hooks);
        // Captures the fixture itself, unlike the hooks above. The hook is static and outlives the
        // test unless it is taken back, which is why TearDown has to reset it; otherwise a later
        // open would append to a destroyed list.
        TProjectManager::SetRecentProjectHook([this](const QString& AFile) { Recent.append(AFile); });
    }
    void TearDown() override
    {
        TProjectManager::SetUserInterface({});
        TProjectManager::SetRecentProjectHook(nullptr);
        ProjectFilesTest::TearDown();
    }

    QString WriteFixture(const QString& AName = QStringLiteral("Demo Shop.wf"))
    {
        return Folder.write(AName, FixtureArchive());
    }

    testsupport::TempFolder Folder;
    std::shared_ptr<TUiRecord> Ui;
    QStringList Recent;
};

TEST_F(ProjectManagerTest, ImmediateSaveWritesNothingAndARenameMovesThePageBehindTheMasters)
{
    const QString path = WriteFixture();
    const QByteArray original = testsupport::readFile(path);
    TProjectManager manager;
    // The last argument asks for an entry in the recent list. It is true here and Recent holds the
    // path; tests that pass false find no entry for the opened file.
    ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, path, true)) << AlertTexts().join(" | ").toStdString();
    EXPECT_EQ(manager.FileName(), path);
    EXPECT_EQ(Recent, QStringList{path});
    EXPECT_EQ(manager.GetProjectCaption(), QStringLiteral("Demo Shop"));
    EXPECT_FALSE(manager.CanSave());
    // Save returns false when there is nothing to save, so a false result alone does not mean
    // failure. The byte comparison that follows shows that the file was not even rewritten with
    // equal content.
    EXPECT_FALSE(manager.Save());
    EXPECT_EQ(testsupport::readFile(path), original);

    manager.GetDocument()->FindNodeByID(fx::Cart)->SetTitle(QStringLiteral("Basket"));
    EXPECT_TRUE(manager.CanSave());
    ASSERT_TRUE(manager.Save()) << AlertTexts().join(" | ").toStdString();
    EXPECT_FALSE(manager.CanSave());
    const QByteArray saved = testsupport::readFile(path);
    EXPECT_EQ(saved, *manager.MemoryStream());
    // Entries that did not change keep their place: thumbnail, asset, Home, Old, Header. The
    // renamed cart is taken out and added again behind them, followed by the index and the other
    // project-wide entries, which are written last.
    EXPECT_EQ(EntryNamesOf(saved),
              (QStringList{ThumbPath(fx::Home), AssetPath(fx::AssetKey), PagePath(fx::Home), PagePath(fx::Old),
                           MasterPath(fx::Header), PagePath(fx::Cart), IndexEntryName, PreviewEntryName,
                           ColorsEntryName, LinkSourceEntryName}));
    EXPECT_EQ(FilesBelow(Folder.path()), QStringList{QStringLiteral("Demo Shop.wf")});

    // The same process opening it again finds it in use, until the first one closes.
    TProjectManager second;
    // The first manager is still alive and holds the project, so even the same process is refused.
    // The refused manager has no document afterwards.
    EXPECT_FALSE(second.OpenProject(nullptr, nullptr, path, false));
    EXPECT_EQ(AlertTexts().constLast(), MessageTexts[msgProjectReadErrorByFileIsOccupied]);
    EXPECT_EQ(second.GetDocument(), nullptr);
}

TEST_F(ProjectManagerTest, AFailedSaveLeavesTheFileAsItWasAndTellsWhy)
{
    // Each row gives the stage at which the write fails, the errno it fails with and the message
    // the user has to see. The message follows from the error and not from the stage: Rename
    // appears with EROFS as a permission problem and with EBUSY as a file in use, while EIO has no
    // text of its own and gets the general one.
    const struct {
        TFileWriteStage Stage;
        int Error;
        TWireMessageID Message; // msgProjectSaveError: the box with the help link
    } cases[] = {
        {TFileWriteStage::Create, EACCES, msgProjectSaveErrorByPermission},
        {TFileWriteStage::Write, ENOSPC, msgProjectSaveErrorByNotEnoughDiskSpace},
        {TFileWriteStage::Write, ENOMEM, msgProjectSaveErrorByOutOfMemory},
        {TFileWriteStage::Sync, EIO, msgProjectSaveError},
        {TFileWriteStage::Rename, EROFS, msgProjectSaveErrorByPermission},
        {TFileWriteStage::Rename, EBUSY, msgProjectSaveErrorByIsBeingUsed},
    };
    int index = 0;
    for (const auto& c : cases) {
        // A file of its own for each case, so leftovers of one cannot hide or cause a failure in
        // the next. The name is also the filter that looks for temporary files.
        const QString name = QStringLiteral("case%1.wf").arg(index++);
        const QString path = WriteFixture(name);
        const QByteArray original = testsupport::readFile(path);
        AlertTexts().clear();
        Ui->SaveErrorBoxes.clear();
        {
            // The inner scope ends the manager before the file is opened again below. If it lived
            // on, it would still hold the project and the reopen would be refused as occupied.
            TProjectManager manager;
            ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, path, false));
            manager.GetDocument()->FindNodeByID(fx::Cart)->SetTitle(QStringLiteral("Basket"));
            // Returns the errno at the chosen stage and 0, meaning carry on, at the others. The
            // lambda refers to the loop variable and the hook is global, so it must be reset
            // before this round ends, and before the second Save, which has to succeed.
            SetFileWriteFault([&](TFileWriteStage AStage, const QString&) { return AStage == c.Stage ? c.Error : 0; });
            EXPECT_FALSE(manager.Save()) << name.toStdString();
            SetFileWriteFault(nullptr);

            EXPECT_EQ(testsupport::readFile(path), original) << name.toStdString();
            EXPECT_FALSE(FilesBelow(Folder.path()).join(' ').contains(QStringLiteral(".XXXXXX")));
            // A temporary file carries the project's file name inside its own, so a leftover would
            // make this 2.
            EXPECT_EQ(FilesBelow(Folder.path()).filter(name).size(), 1) << "no temporary file is left";
            // The general error goes through the ShowSaveError hook, the specific ones through the
            // alert. Each branch compares the whole list, so a message shown twice fails as well.
            if (c.Message == msgProjectSaveError)
                EXPECT_EQ(Ui->SaveErrorBoxes, QStringList{MessageTexts[msgProjectSaveError]}) << name.toStdString();
            else
                EXPECT_EQ(AlertTexts(), QStringList{MessageTexts[c.Message]}) << name.toStdString();
            // The changes are still there to be saved again.
            EXPECT_TRUE(manager.CanSave());
            // The failed save must not clear the modified flags. If it did, the retry on the next
            // line would find nothing to save and return false.
            EXPECT_TRUE(manager.GetDocument()->FindNodeByID(fx::Cart)->IsModified());
            ASSERT_TRUE(manager.Save()) << name.toStdString();
        }
        TProjectManager reopened;
        ASSERT_TRUE(reopened.OpenProject(nullptr, nullptr, path, false));
        EXPECT_EQ(reopened.GetDocument()->FindNodeByID(fx::Cart)->Title(), QStringLiteral("Basket"));
    }
}

// A small file system of our own, when the machine lets us mount one.
class TTmpfs {
public:
    TTmpfs(const QString& AFolder, const QString& ASize) : FFolder(AFolder)
    {
        QDir().mkpath(AFolder);
        // Mounting normally needs root rights. A refusal is not an error here: it leaves FMounted
        // false and the test that uses this skips itself.
        FMounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                               QStringLiteral("-o"), QStringLiteral("size=") + ASize,
                                                               QStringLiteral("tmpfs"), AFolder}) == 0;
    }
    // Unmounts only what was mounted. The object has to go before the folder that holds the mount
    // point and after the managers that have files open on it; as a local variable declared before
    // the managers it is destroyed in that order.
    ~TTmpfs()
    {
        if (FMounted)
            QProcess::execute(QStringLiteral("umount"), {FFolder});
    }
    bool Mounted() const { return FMounted; }
    // Changes the mounted file system in place, so the project file written earlier is still
    // there, now read-only. A fresh mount would start out empty.
    bool RemountReadOnly() const
    {
        return QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("remount,ro"), FFolder}) == 0;
    }

private:
    QString FFolder;
    bool FMounted = false;
};

TEST_F(ProjectManagerTest, AFullDiskAndAReadOnlyFolderLoseNothing)
{
    const QString mountPoint = Folder.file(QStringLiteral("small"));
    TTmpfs tmpfs(mountPoint, QStringLiteral("192k"));
    if (!tmpfs.Mounted())
        GTEST_SKIP() << "no permission to mount a file system here";
    const QString path = mountPoint + QStringLiteral("/Demo Shop.wf");
    ASSERT_TRUE(QFile::copy(WriteFixture(), path));
    const QByteArray original = testsupport::readFile(path);
    {
        TProjectManager manager;
        ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, path, false));
        // Incompressible text, larger than the file system.
        QByteArray noise;
        // 800 * 1024 / 16 is 51,200 rounds of 16 characters, 819,200 bytes in all. A hex digit
        // carries 4 bits, so compression can at best about halve this to some 400 KB, still more
        // than twice the 192 KB of the file system.
        for (int i = 0; i < 800 * 1024 / 16; ++i)
            noise += QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Md5).toHex().left(16);
        TWirePage* home = manager.GetDocument()->FindPageByID(fx::Home);
        home->PageDocument()->GetControlsData().append_child("note").text().set(noise.constData());
        // The note was put straight into the XML, which does not mark the page. Without this line
        // Save would have nothing to write and would return false for the wrong reason.
        home->SetIsModified(true);
        // The error comes from the real file system this time, not from the injected fault, so the
        // whole path from the write to the message is covered.
        EXPECT_FALSE(manager.Save());
        EXPECT_EQ(AlertTexts().constLast(), MessageTexts[msgProjectSaveErrorByNotEnoughDiskSpace]);
        EXPECT_EQ(testsupport::readFile(path), original);
        EXPECT_EQ(FilesBelow(mountPoint), QStringList{QStringLiteral("Demo Shop.wf")});
    }
    // The manager above is gone by now. Linux refuses to remount a file system read-only while a
    // file on it is open for writing.
    ASSERT_TRUE(tmpfs.RemountReadOnly());
    TProjectManager manager;
    EXPECT_FALSE(manager.OpenProject(nullptr, nullptr, path, false));
    EXPECT_EQ(AlertTexts().constLast(), MessageTexts[msgProjectReadErrorByReadonly]);
    // The same file that was just refused opens once the manager is told to read only. Editing is
    // still possible; only Save fails, with the permission message, and the file keeps its bytes.
    manager.SetReadOnly(true);
    ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, path, false));
    manager.GetDocument()->FindNodeByID(fx::Cart)->SetTitle(QStringLiteral("Basket"));
    EXPECT_FALSE(manager.Save());
    EXPECT_EQ(AlertTexts().constLast(), MessageTexts[msgProjectSaveErrorByPermission]);
    EXPECT_EQ(testsupport::readFile(path), original);
}

// ---- a second process --------------------------------------------------------------------

// Runs in a child process started by the tests below (never on its own).
TEST(ProjectChildProcess, DISABLED_Run)
{
    // The mode arrives through the environment. Without it the test skips, so a normal run that
    // includes the disabled tests passes over it.
    const QString mode = qEnvironmentVariable("WF_PROJECT_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP();
    // A plain TEST has no fixture to register the recording factory, so it happens here. Without
    // it AlertTexts() would be empty and the "failed" line below would carry no reason.
    TProjectManagerFactory::RegisterFactoryClass<TRecordingFactory>();
    TProjectManager manager;
    if (!manager.OpenProject(nullptr, nullptr, qEnvironmentVariable("WF_PROJECT_FILE"), false)) {
        std::printf("failed: %s\n", AlertTexts().join(QStringLiteral(" | ")).toUtf8().constData());
        std::fflush(stdout);
        return;
    }
    if (mode == QLatin1String("hold")) {
        std::printf("opened\n");
        // Output to a pipe is buffered. Without the flush the parent would not see the line while
        // this process blocks below, and would wait for its whole minute.
        std::fflush(stdout);
        std::string line;
        // Blocks until the parent closes the input, which ends getline with end of file. The
        // process then returns normally, so the manager is destroyed and the project released in
        // the regular way.
        std::getline(std::cin, line);
    } else if (mode == QLatin1String("killsave")) {
        manager.GetDocument()->FindNodeByID(fx::Cart)->SetTitle(QStringLiteral("Basket"));
        // Dies with the new bytes written and flushed, before they replace the file.
        SetFileWriteFault([](TFileWriteStage AStage, const QString&) {
            // SIGKILL cannot be caught and runs no destructors, so what the save has written so
            // far stays on disk exactly as it is at this stage. The fault hook serves only as a
            // place to stop; it reports no error itself.
            if (AStage == TFileWriteStage::Rename)
                std::raise(SIGKILL);
            return 0;
        });
        manager.Save();
        // Reached only when the process was not killed. The parent then sees a normal exit instead
        // of a crash and prints this output with its failure.
        std::printf("survived\n");
        std::fflush(stdout);
    }
}

// Starts this same test program again as a second process, restricted to the one disabled test
// above, and collects its output. A separate process is needed because a lock held by another
// process, and one left by a killed process, cannot be shown within one.
class TChildProcess {
public:
    TChildProcess(const QString& AMode, const QString& AFile)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child must not empty the suite's sandbox as a fresh test run does.
        env.remove(QStringLiteral("WIREFOLD_TEST_SANDBOX"));
        env.insert(QStringLiteral("WF_PROJECT_CHILD"), AMode);
        env.insert(QStringLiteral("WF_PROJECT_FILE"), AFile);
        FProcess.setProcessEnvironment(env);
        // Both arguments are needed: the filter selects the test, but its DISABLED_ prefix keeps
        // it from running unless disabled tests are allowed as well.
        FProcess.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=ProjectChildProcess.DISABLED_Run"),
                        QStringLiteral("--gtest_also_run_disabled_tests")});
        FProcess.waitForStarted();
    }
    ~TChildProcess()
    {
        // A failed ASSERT leaves the test early with the child still waiting for input. Killing it
        // here, and waiting until it is gone, keeps it from holding the project for the tests that
        // follow.
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }
    bool WaitForLine(const QByteArray& ALine)
    {
        // Output arrives in pieces, so it is gathered and searched as a whole. A "failed" in it
        // ends the wait at once instead of after 60 seconds, and the last condition then turns
        // that into false, because the awaited line is not there.
        return testsupport::waitUntil(
            [&] {
                FOutput += FProcess.readAllStandardOutput();
                return FOutput.contains(ALine) || FOutput.contains("failed");
            },
            60000)
            && FOutput.contains(ALine);
    }
    QProcess& Process() { return FProcess; }
    const QByteArray& Output() const { return FOutput; }

private:
    QProcess FProcess;
    QByteArray FOutput;
};

TEST_F(ProjectManagerTest, AnotherProcessHoldingTheProjectMakesItOccupied)
{
    const QString path = WriteFixture();
    {
        TChildProcess child(QStringLiteral("hold"), path);
        ASSERT_TRUE(child.WaitForLine("opened")) << child.Output().toStdString();
        TProjectManager manager;
        EXPECT_FALSE(manager.OpenProject(nullptr, nullptr, path, false));
        EXPECT_EQ(AlertTexts().constLast(), MessageTexts[msgProjectReadErrorByFileIsOccupied]);
        // Gives the child's getline its end of file. Waiting for the exit afterwards matters:
        // until then the project may still be held and the open below could be refused.
        child.Process().closeWriteChannel();
        ASSERT_TRUE(child.Process().waitForFinished(60000));
    }
    TProjectManager manager;
    EXPECT_TRUE(manager.OpenProject(nullptr, nullptr, path, false)) << AlertTexts().join(" | ").toStdString();
}

TEST_F(ProjectManagerTest, AProcessKilledBeforeTheRenameLeavesTheOldFile)
{
    const QString path = WriteFixture();
    const QByteArray original = testsupport::readFile(path);
    TChildProcess child(QStringLiteral("killsave"), path);
    ASSERT_TRUE(child.Process().waitForFinished(60000));
    // Qt reports death by a signal as a crash exit. This proves that the child got as far as the
    // rename and was stopped there, so the unchanged file is no accident.
    EXPECT_EQ(child.Process().exitStatus(), QProcess::CrashExit) << child.Process().readAllStandardOutput().toStdString();
    EXPECT_EQ(testsupport::readFile(path), original);
    const QDir folder(Folder.path());
    // The names begin with a dot, so they are listed only with the Hidden flag. Sorting makes the
    // result comparable; capital letters come before small ones, which puts Lnk123 ahead of ab12C
    // in the expected list.
    const auto hidden = [&] {
        QStringList names = folder.entryList({QStringLiteral(".Demo Shop.wf.*")}, QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };
    ASSERT_EQ(hidden().size(), 1) << "the killed save left its written file";
    // Only the project's own pattern goes: not another project's, not a shorter name, not
    // a visible file, not a link (nor what it points at).
    const QStringList kept = {QStringLiteral(".Demo Shop.wf.ab12C"), QStringLiteral(".Other.wf.ab12CD"),
                              QStringLiteral("Demo Shop.wf.ab12CD"), QStringLiteral(".Demo Shop.wf.ab12CD.x")};
    for (const QString& name : kept)
        Folder.write(name, "keep");
    const QString outside = Folder.write(QStringLiteral("elsewhere.txt"), "keep");
    // The link's name fits the pattern completely, six characters included, so what keeps it is
    // that it is a link and not a regular file.
    ASSERT_TRUE(QFile::link(outside, Folder.file(QStringLiteral(".Demo Shop.wf.Lnk123"))));

    // The killed process's lock does not keep the project occupied.
    TProjectManager manager;
    // Opening for writing clears the killed save's file, and the cart still has its old title: the
    // unfinished save is discarded and not picked up.
    EXPECT_TRUE(manager.OpenProject(nullptr, nullptr, path, false)) << AlertTexts().join(" | ").toStdString();
    EXPECT_EQ(manager.GetDocument()->FindNodeByID(fx::Cart)->Title(), QStringLiteral("Cart"));
    EXPECT_EQ(hidden(), (QStringList{QStringLiteral(".Demo Shop.wf.Lnk123"), QStringLiteral(".Demo Shop.wf.ab12C"),
                                     QStringLiteral(".Demo Shop.wf.ab12CD.x")}));
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(Folder.file(name))) << name.toStdString();
    EXPECT_EQ(testsupport::readFile(outside), QByteArray("keep"));

    // A save clears them too.
    Folder.write(QStringLiteral(".Demo Shop.wf.Zz9Yy8"), "left");
    // The project needs a change here, since a save without one does nothing and would not clear
    // the file either.
    manager.GetDocument()->FindNodeByID(fx::Cart)->SetTitle(QStringLiteral("Basket"));
    ASSERT_TRUE(manager.Save());
    EXPECT_FALSE(QFileInfo::exists(Folder.file(QStringLiteral(".Demo Shop.wf.Zz9Yy8"))));

    // A read-only open leaves them: the project's holder may be saving right now.
    Folder.write(QStringLiteral(".Demo Shop.wf.Rr5Ss6"), "left");
    TProjectManager reader;
    // The first manager still holds the project at this point. A read-only open succeeds beside it
    // because it takes no lock, and for the same reason it cannot know whether the file is in use.
    reader.SetReadOnly(true);
    EXPECT_TRUE(reader.OpenProject(nullptr, nullptr, path, false));
    EXPECT_TRUE(QFileInfo::exists(Folder.file(QStringLiteral(".Demo Shop.wf.Rr5Ss6"))));
}

// ---- open errors, save as, create, close -----------------------------------------------

TEST_F(ProjectManagerTest, OpenErrorsNameTheirCauseAndLeaveNoProject)
{
    const QString invalid = MessageTexts[msgProjectFileFormatInvalid];
    const struct {
        const char* Name;
        QByteArray Bytes; // empty name below: the file is not created
        QString Message;
        const char* Detail = nullptr; // what the log holds instead
    } cases[] = {
        {"text.wf", QByteArray("just some text"), invalid},
        {"noindex.wf", FixtureArchive([](TEntries& e) { RemoveEntry(e, IndexEntryName); }), invalid},
        {"slip.wf", RawZip({StoredEntry("../../evil.txt", "x"), StoredEntry("Main.wfk", "x")}), invalid},
        {"truncated.wf", FixtureArchive().left(300), invalid},
        // A second index after the first: a save would replace only one of them.
        {"twins.wf", RawFixture([](QList<TRawEntry>& e) { e.append(StoredEntry("Main.wfk", "<project/>")); }),
         invalid, "two entries named Main.wfk"},
        // The library's own texts ("Zlib error: data error", a CRC error, a name read in
        // the old code page) go to the log, never to the user.
        {"damaged.wf", RawFixture([](QList<TRawEntry>& e) { Garble(e, PagePath(fx::Home)); }), invalid,
         "Zlib error"},
        {"crc.wf", RawFixture([](QList<TRawEntry>& e) {
             // The bytes in this name are not valid UTF-8, so the entry tests the reading of such
             // names together with the checksum.
             e.append(StoredEntry("Config/\xc4\xe3\xba\xc3.xml", "x"));
             // Flipping one bit makes the checksum wrong whatever its right value is. It is done
             // on the added entry only, so the rest of the project stays readable.
             e.last().Crc ^= 1;
         }),
         invalid, "CRC error"},
        // A page nesting 100,000 groups: refused as read, before any walk over it.
        {"deep.wf", FixtureArchive([](TEntries& e) {
             // Each round opens two elements, so the page ends up 200,000 levels deep. The second
             // loop closes them in reverse, which keeps the XML well formed: the page is refused
             // for its depth and not for a syntax error.
             QByteArray deep;
             for (int i = 0; i < 100000; ++i)
                 deep += "<control controlTypeID=\"__group__\"><groupChildrenDescriptors>";
             for (int i = 0; i < 100000; ++i)
                 deep += "</groupChildrenDescriptors></control>";
             ReplaceIn(e, PagePath(fx::Home), "</controls>", QString::fromLatin1(deep) + "</controls>");
         }),
         invalid, "nested too deeply"},
        {"newer.wf", FixtureArchive([](TEntries& e) {
             // This file is well formed and has a valid structure; it only asks for a newer
             // program. It therefore gets a message of its own and not the one for an invalid
             // format.
             ReplaceIn(e, IndexEntryName, "<projectParam version=\"2.9\" minAllowVersion=\"2.9\"",
                       "<projectParam version=\"3.0\" minAllowVersion=\"2.95\"");
         }),
         MessageTexts[msgProjectOpenErrorByHighVersion]},
    };
    for (const auto& c : cases) {
        AlertTexts().clear();
        const QString path = Folder.write(QString::fromLatin1(c.Name), c.Bytes);
        TProjectManager manager;
        // The capture has to start before the open. The alert must equal the plain message
        // exactly, so a library text that reached the user would fail above, and one that got lost
        // would fail in the log check.
        const TLogCapture log;
        EXPECT_FALSE(manager.OpenProject(nullptr, nullptr, path, true)) << c.Name;
        EXPECT_EQ(AlertTexts(), QStringList{c.Message}) << c.Name;
        if (c.Detail) {
            EXPECT_TRUE(log.Messages().join(QLatin1Char('\n')).contains(QLatin1String(c.Detail)))
                << c.Name << " leaves its detail in the log: " << log.Messages().join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(manager.GetDocument(), nullptr) << c.Name;
        // A failed open must also bring the status back to normal, or the manager would go on
        // looking busy after the error.
        EXPECT_EQ(manager.WorkerStatus(), TWorkerStatus::psNormal) << c.Name;
    }
    // The entry in slip.wf is named to land two folders up if it were unpacked under its own name.
    EXPECT_FALSE(QFileInfo::exists(Folder.path() + QStringLiteral("/../../evil.txt")));
    // The opens above passed true, yet a file that did not open is not put on the recent list.
    EXPECT_TRUE(Recent.isEmpty());

    AlertTexts().clear();
    TProjectManager manager;
    EXPECT_FALSE(manager.OpenProject(nullptr, nullptr, Folder.file(QStringLiteral("missing.wf")), false));
    ASSERT_EQ(AlertTexts().size(), 1);
    // Only the start is compared: after the general text and a line break the alert goes on with
    // further detail.
    EXPECT_TRUE(AlertTexts().constFirst().startsWith(MessageTexts[msgProjectReadFileError] + QStringLiteral("\r\n")));

    // A file without write permission gets it back (a file we own), then opens.
    const QString path = WriteFixture(QStringLiteral("locked.wf"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_TRUE(manager.OpenProject(nullptr, nullptr, path, false));
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
}

TEST_F(ProjectManagerTest, SaveAsWritesANewFileAndKeepsTheOldOne)
{
    const QString path = WriteFixture();
    const QByteArray original = testsupport::readFile(path);
    // Declared before the manager and so destroyed after it. The manager is given the address
    // only, and this order keeps it valid until the manager has finished closing.
    TRecordingListener listener;
    TProjectManager manager;
    manager.Events()->RegisterEvents(&listener);
    ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, path, false));

    Ui->SaveAsAnswer.clear();
    EXPECT_FALSE(manager.SaveAs());
    // A name that is nothing but a dot and an extension is refused with a message, and no file is
    // created for it.
    Ui->SaveAsAnswer = Folder.file(QStringLiteral(".hidden"));
    EXPECT_FALSE(manager.SaveAs());
    EXPECT_EQ(AlertTexts().constLast(), MessageTexts[msgEnterpriseProjectTreeRenameInvalid]);
    EXPECT_EQ(FilesBelow(Folder.path()), QStringList{QStringLiteral("Demo Shop.wf")});

    // The listener may stop it.
    Ui->SaveAsAnswer = Folder.file(QStringLiteral("Copy"));
    listener.AllowSaveAs = false;
    EXPECT_FALSE(manager.SaveAs());
    EXPECT_EQ(FilesBelow(Folder.path()), QStringList{QStringLiteral("Demo Shop.wf")});
    listener.AllowSaveAs = true;
    ASSERT_TRUE(manager.SaveAs()) << AlertTexts().join(" | ").toStdString();
    // One event for the refused attempt and one for the permitted one; the cancelled dialog and
    // the invalid name did not reach the listener. Both show that ".wf" was added to "Copy" before
    // the listener was asked.
    EXPECT_EQ(listener.Events.filter(QStringLiteral("save as")),
              (QStringList{QStringLiteral("save as Copy.wf"), QStringLiteral("save as Copy.wf")}));
    const QString copy = Folder.file(QStringLiteral("Copy.wf"));
    EXPECT_EQ(manager.FileName(), copy);
    // The main module's title follows the new file name, without its extension.
    EXPECT_EQ(manager.GetDocument()->MainModule()->Title(), QStringLiteral("Copy"));
    EXPECT_EQ(testsupport::readFile(path), original);
    EXPECT_TRUE(TProjectManager::ValidateFileFormatPath(copy));
    EXPECT_EQ(Recent, QStringList{copy});
    // The old file is free again, the new one taken.
    TProjectManager other;
    // Save as moves the lock along with the file name: the old file can be opened by someone else
    // while the manager is still alive, and the copy cannot.
    EXPECT_TRUE(other.OpenProject(nullptr, nullptr, path, false));
    TProjectManager third;
    EXPECT_FALSE(third.OpenProject(nullptr, nullptr, copy, false));
}

TEST_F(ProjectManagerTest, ANewProjectSavesThroughSaveAsAndClosingAsksOnlyWhenModified)
{
    TRecordingListener listener;
    auto manager = std::make_unique<TProjectManager>();
    manager->Events()->RegisterEvents(&listener);
    TWireProjectParams params;
    params.WirePlatform = TWirePlatform::WtWeb;
    params.FDefaultPageSize = QSize(1100, 6000);
    ASSERT_TRUE(manager->CreateNew(nullptr, nullptr, params));
    EXPECT_EQ(Titles(manager->GetDocument()->MainModule()->NodeItems()), QStringList{"Home"});
    EXPECT_TRUE(manager->CanSaveAs());

    Ui->SaveAsAnswer = Folder.file(QStringLiteral("Fresh.wf"));
    // A created project has no file yet, so Save asks for a name as save as does and takes the one
    // from SaveAsAnswer. After that CanSaveAs turns false, which the next line checks.
    ASSERT_TRUE(manager->Save()) << AlertTexts().join(" | ").toStdString();
    EXPECT_FALSE(manager->CanSaveAs());
    // The result of closing is a set of flags. With nothing modified the project closes with both
    // set and no question is put to the user.
    const int both = int(TProjectCloseStatus::pcsCloseOK) | int(TProjectCloseStatus::pcsCloseSave);
    EXPECT_EQ(manager->CloseProject(), both);
    EXPECT_EQ(Ui->Questions, 0);

    // Answer, expected flags, and whether the file changes. Answer 7 closes and drops the edit, 2
    // gives 0, which means stay open, and 6 saves first and so returns both flags.
    const struct {
        int Answer;
        int Result;
        bool Saved;
    } answers[] = {{7, int(TProjectCloseStatus::pcsCloseOK), false}, {2, 0, false}, {6, both, true}};
    for (const auto& a : answers) {
        const QByteArray before = testsupport::readFile(manager->FileName());
        // Each round needs a new title, or the project would count as unmodified after a save and
        // no question would come. The document is still there after CloseProject, so the same
        // manager serves all three rounds, and "Start 6" is the title that ends up in the file.
        manager->GetDocument()->GetFirstPage()->SetTitle(QStringLiteral("Start %1").arg(a.Answer));
        Ui->CloseAnswer = a.Answer;
        EXPECT_EQ(manager->CloseProject(), a.Result) << a.Answer;
        EXPECT_EQ(testsupport::readFile(manager->FileName()) != before, a.Saved) << a.Answer;
    }
    EXPECT_EQ(Ui->Questions, 3);
    // Destroying the manager releases the file, so that the one below can open it.
    manager.reset();
    TProjectManager reopened;
    ASSERT_TRUE(reopened.OpenProject(nullptr, nullptr, Folder.file(QStringLiteral("Fresh.wf")), false));
    EXPECT_EQ(Titles(reopened.GetDocument()->MainModule()->NodeItems()), QStringList{"Start 6"});
    EXPECT_EQ(reopened.GetDocument()->ProjectParam()->Params.WirePlatform, TWirePlatform::WtWeb);
}

TEST_F(ProjectManagerTest, AnIncrementalWriteThatFailsIsRepairedByAFullRewrite)
{
    // Replaces the factory that SetUp registered, and does so before the manager opens the
    // project, because that is what takes its storage from the factory.
    TProjectManagerFactory::RegisterFactoryClass<TFailingIndexFactory>();
    const QString path = WriteFixture();
    TProjectManager manager;
    ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, path, false));
    TWireDocument* document = manager.GetDocument();
    TWireAbstractNode* cart = document->FindNodeByID(fx::Cart);
    cart->ParentNode()->RemoveNode(cart, true);
    // Marks the page tree as modified explicitly, so that Save has work to do whatever the removal
    // itself marks.
    document->MainModule()->SetIsModified(true);
    ASSERT_TRUE(document->RemoveItems().contains(fx::Cart));

    // The incremental write fails after the removed pages were taken off the list; the
    // complete rewrite that follows still leaves them out.
    TFailingIndexStrategy::Failures = 1;
    // Traced: the incremental write reaches the index, the counter drops from 1 to 0 and the write
    // throws; the full rewrite then passes because the counter is 0. Save reports success, so the
    // user does not notice the first failure.
    ASSERT_TRUE(manager.Save()) << AlertTexts().join(" | ").toStdString();
    // Shows that the injected failure really took place. If it stayed at 1, the save would have
    // succeeded in one go and the test would prove nothing.
    EXPECT_EQ(TFailingIndexStrategy::Failures, 0);
    const QByteArray saved = testsupport::readFile(path);
    EXPECT_FALSE(EntryNamesOf(saved).contains(PagePath(fx::Cart)));
    EXPECT_EQ(EntryNamesOf(saved).first(), ThumbPath(fx::Home));
}

TEST_F(ProjectManagerTest, AFailedFileWriteKeepsRemovedPagesForTheNextSave)
{
    const QString path = WriteFixture();
    TProjectManager manager;
    ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, path, false));
    TWireAbstractNode* cart = manager.GetDocument()->FindNodeByID(fx::Cart);
    cart->ParentNode()->RemoveNode(cart, true);
    manager.GetDocument()->MainModule()->SetIsModified(true);
    // Fails after the new archive has been written in full, just before it replaces the old file.
    // By then the save has already dealt with the list of removed pages.
    SetFileWriteFault([](TFileWriteStage AStage, const QString&) { return AStage == TFileWriteStage::Rename ? EIO : 0; });
    EXPECT_FALSE(manager.Save());
    SetFileWriteFault(nullptr);
    EXPECT_TRUE(EntryNamesOf(testsupport::readFile(path)).contains(PagePath(fx::Cart)));
    // The first save failed, so the cart's page is still in the file. This one can take it out
    // only if the removal is still on record; a list emptied by the failed attempt would leave the
    // page in the file for good.
    ASSERT_TRUE(manager.Save());
    EXPECT_FALSE(EntryNamesOf(testsupport::readFile(path)).contains(PagePath(fx::Cart)));
}

TEST_F(ProjectManagerTest, ChangesReachTheListenerAndPagePropertiesApplyToEveryPage)
{
    const QString path = WriteFixture();
    TRecordingListener listener;
    TProjectManager manager;
    manager.Events()->RegisterEvents(&listener);
    ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, path, false));
    TWireDocument* document = manager.GetDocument();

    // A change in a master marks the master module and leaves the page tree unmarked; the cart's
    // new title below does the reverse for the main module. The first check has to come before
    // that rename.
    document->FindMasterByID(fx::Header)->SetTitle(QStringLiteral("Top"));
    EXPECT_TRUE(document->MasterModule()->IsModified());
    EXPECT_FALSE(document->MainModule()->IsModified());
    listener.Events.clear();
    document->FindNodeByID(fx::Cart)->SetTitle(QStringLiteral("Basket"));
    EXPECT_TRUE(document->MainModule()->IsModified());
    EXPECT_TRUE(listener.Events.contains(QStringLiteral("modified")));

    TPageProperties unchanged;
    // A reference and not a copy, so the last check on it sees the colour that SetPagePropertites
    // stored in the project.
    const TWireProjectParams& defaults = document->ProjectParam()->Params;
    unchanged.BackgroundColor = defaults.FBackgroundColor;
    unchanged.PageSize = defaults.FDefaultPageSize;
    unchanged.FontSize = defaults.FDefaultFontSize;
    // The last argument selects which properties to apply, here the colour alone. The values equal
    // the project's current ones, so nothing is changed and the result is false.
    EXPECT_FALSE(manager.Properities()->SetPagePropertites(unchanged, true, PagePropBit(TPageProp::PageColor)));

    TPageProperties red = unchanged;
    red.BackgroundColor = 0xFFFF0000u;
    listener.Events.clear();
    ASSERT_TRUE(manager.Properities()->SetPagePropertites(red, true, PagePropBit(TPageProp::PageColor)));
    // The page event with PmOnlySave comes first and the one with PmReload last, so a listener can
    // hand over pending edits before the pages change and show them again afterwards.
    EXPECT_EQ(listener.Events.first(), QStringLiteral("page:%1").arg(int(TPageChangeMode::PmOnlySave)));
    EXPECT_EQ(listener.Events.last(), QStringLiteral("page:%1").arg(int(TPageChangeMode::PmReload)));
    EXPECT_EQ(document->FindPageByID(fx::Home)->PageDocument()->BackgroundColor(), TAlphaColor(0xFFFF0000u));
    EXPECT_EQ(document->FindPageByID(fx::Cart)->PageDocument()->BackgroundColor(), TAlphaColor(0xFFFF0000u));
    EXPECT_FALSE(document->TrashModule()->NodeItems().first()->IsModified()) << "the trash keeps its pages";
    EXPECT_EQ(defaults.FBackgroundColor, TAlphaColor(0xFFFF0000u));

    listener.Events.clear();
    ASSERT_TRUE(manager.Save());
    EXPECT_EQ(listener.Events.first(), QStringLiteral("before save"));
    EXPECT_EQ(listener.Events.last(), QStringLiteral("after save"));
    manager.Events()->RegisterEvents(nullptr);
}

// Shared between test and fake: the manager owns the fake it gets from the creator, so the test
// steers it and reads its calls through this record.
struct TBackupRecord {
    QStringList Calls;
    bool Fail = false;
};

class TFakeBackupManager : public IProjectBackupManager {
public:
    explicit TFakeBackupManager(std::shared_ptr<TBackupRecord> ARecord) : FRecord(std::move(ARecord)) {}
    void StartTimer() override {}
    void StopTimer() override {}
    void LoadBackups() override {}
    std::optional<QString> ForceBackup(TBackupMode AMode) override
    {
        // The call is recorded before the failure is decided, so a failed backup appears in the
        // list as well. A successful one returns a name that the restore must hand back, which
        // ties the two calls together.
        FRecord->Calls.append(QStringLiteral("backup %1").arg(int(AMode)));
        if (FRecord->Fail)
            return std::nullopt;
        return QStringLiteral("backup-1");
    }
    void RestoreProject(const QString& ABackup) override { FRecord->Calls.append(QStringLiteral("restore ") + ABackup); }

private:
    std::shared_ptr<TBackupRecord> FRecord;
};

TEST_F(ProjectManagerTest, ReloadTakesABackupFirstAndRestoresItWhenTheReopenFails)
{
    const auto record = std::make_shared<TBackupRecord>();
    // Registered before the manager exists, so that the manager gets the fake. The creator is
    // static; the last line of the test removes it, or later tests would be given this fake too.
    TBackupFactory::RegisterCreator([record](TProjectManager*) { return std::make_unique<TFakeBackupManager>(record); });
    const QString path = WriteFixture();
    TRecordingListener listener;
    TProjectManager manager;
    manager.Events()->RegisterEvents(&listener);
    ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, path, false));

    // Unsaved edits are dropped; the file's state comes back.
    manager.GetDocument()->FindNodeByID(fx::Cart)->SetTitle(QStringLiteral("Basket"));
    listener.Events.clear();
    ASSERT_TRUE(manager.ReloadProject());
    // A single entry: the backup was taken, and since the file opened again there was nothing to
    // restore.
    EXPECT_EQ(record->Calls, QStringList{QStringLiteral("backup %1").arg(int(TBackupMode::bmSynchronize))});
    EXPECT_EQ(listener.Events.first(), QStringLiteral("page:%1").arg(int(TPageChangeMode::PmOnlySave)));
    EXPECT_EQ(manager.GetDocument()->FindNodeByID(fx::Cart)->Title(), QStringLiteral("Cart"));

    // The file turned unreadable: the forced backup is restored.
    record->Calls.clear();
    manager.GetDocument()->FindNodeByID(fx::Cart)->SetTitle(QStringLiteral("Basket"));
    // The file is removed and written anew instead of being overwritten, so what the manager may
    // still have open is not changed under it; the path now leads to a different file, which is no
    // project.
    ASSERT_TRUE(QFile::remove(path));
    Folder.write(QStringLiteral("Demo Shop.wf"), QByteArray("broken"));
    // True although the file could not be opened, because the restored backup takes its place. The
    // order in the list matters: the backup has to exist before the reopen is tried.
    EXPECT_TRUE(manager.ReloadProject());
    EXPECT_EQ(record->Calls, (QStringList{QStringLiteral("backup %1").arg(int(TBackupMode::bmSynchronize)),
                                          QStringLiteral("restore backup-1")}));

    // Without a backup nothing is reopened.
    Folder.write(QStringLiteral("Demo Shop.wf"), FixtureArchive());
    ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, path, false));
    // With no backup to fall back on, reloading could lose the unsaved edit. The manager stops
    // with a message before it touches the document, and the title "Basket" is still there.
    record->Fail = true;
    manager.GetDocument()->FindNodeByID(fx::Cart)->SetTitle(QStringLiteral("Basket"));
    AlertTexts().clear();
    manager.ReloadProject();
    EXPECT_EQ(AlertTexts(), QStringList{MessageTexts[msgProjectReloadErrorByFailedBackup]});
    EXPECT_EQ(manager.GetDocument()->FindNodeByID(fx::Cart)->Title(), QStringLiteral("Basket"));
    manager.Events()->RegisterEvents(nullptr);
    TBackupFactory::RegisterCreator(nullptr);
}

TEST_F(ProjectManagerTest, ExtractedPagesCarryTheWholeIndexAndOnlyTheirOwnFiles)
{
    QByteArray archive = FixtureArchive();
    TWireDocument document;
    document.Open(&archive, TDocumentOpenMode::omReadWrite, QString());
    QByteArray part;
    // Shop and the unknown ID add no entry and cause no error. The index goes in unshortened: it
    // still names Home, whose page is not part of the extract.
    document.ExtractPagesData(&part, {fx::Cart, fx::Shop, QStringLiteral("unknown")}, {fx::Header});
    EXPECT_EQ(EntryNamesOf(part), (QStringList{PagePath(fx::Cart), MasterPath(fx::Header), IndexEntryName}));
    EXPECT_TRUE(QString::fromUtf8(EntryOf(part, IndexEntryName)).contains(QStringLiteral("name=\"Home\"")));
}

TEST_F(ProjectManagerTest, TheDemoProjectOpensReadOnlyAndStaysOffTheRecentList)
{
    const QString demo = TProjectManager::DemoProjectPath();
    QDir().mkpath(QFileInfo(demo).absolutePath());
    ASSERT_TRUE(Folder.write(QStringLiteral("demo.wf"), FixtureArchive()).size() > 0);
    // QFile::copy does not overwrite an existing file, so a demo left by an earlier run would make
    // the next line fail.
    QFile::remove(demo);
    ASSERT_TRUE(QFile::copy(Folder.file(QStringLiteral("demo.wf")), demo));
    TProjectManager first;
    // Nobody calls SetReadOnly here: the path alone makes the project read-only. It also keeps it
    // off the recent list although the last argument asks for an entry.
    ASSERT_TRUE(first.OpenProject(nullptr, nullptr, demo, true));
    EXPECT_EQ(first.Display()->GetProjectStatus(), TProjectStatus::psReadonly);
    EXPECT_TRUE(Recent.isEmpty());
    // A read-only open takes no lock: a second window shows the demo too.
    TProjectManager second;
    EXPECT_TRUE(second.OpenProject(nullptr, nullptr, demo, true));
    QFile::remove(demo);
}

TEST(ProjectIndexRules, DeletedNodesBecomeFlatRecordsOnlyWhenTheServiceKnowsThem)
{
    pugi::xml_document index;
    // The cases: F is deleted and known to the service, with a synchronised child, an
    // unsynchronised one and one deleted by itself; G is a deleted folder that was never
    // synchronised, and B a page like that. The sync version is what says that the service knows a
    // node.
    LoadXmlFromBytes(index, QByteArray(
        "<project><pages>"
        "<page ID=\"A\"/>"
        "<page ID=\"F\" isfolder=\"True\" isdeleted=\"True\" syncversion=\"2\">"
        "<page ID=\"F1\" syncversion=\"1\"/><page ID=\"F2\"/><page ID=\"F3\" isdeleted=\"True\" syncversion=\"5\"/>"
        "</page>"
        "<page ID=\"G\" isfolder=\"True\" isdeleted=\"True\"><page ID=\"G1\"/></page>"
        "<page ID=\"B\" isdeleted=\"True\"/>"
        "</pages><masters><master ID=\"M1\" isdeleted=\"True\" syncversion=\"3\"/><master ID=\"M2\"/></masters>"
        "</project>"));
    const pugi::xml_node root = index.document_element();
    ExtractDeletedRecords(root);
    // Lists direct children only, so nested records would be missing from the result. This is how
    // the checks below show that the records are flat.
    const auto ids = [](const pugi::xml_node& AList) {
        QStringList list;
        for (const pugi::xml_node child : AList.children())
            list.append(ReadXmlAttrStr(child, "ID"));
        return list;
    };
    EXPECT_EQ(ids(root.child("pages")), QStringList{"A"});
    // F1 has no deleted flag of its own and is recorded because its folder is deleted. F2, G, G1
    // and B have no sync version and vanish without a record. Later siblings come first and
    // children before their folder, hence F3, F1, F.
    EXPECT_EQ(ids(root.child("deletes").child("pages")), (QStringList{"F3", "F1", "F"}));
    EXPECT_FALSE(root.child("deletes").child("pages").first_child().first_child());
    EXPECT_TRUE(ReadXmlAttrBool(root.child("deletes").child("pages").child("page"), "isdeleted", false));
    EXPECT_EQ(ids(root.child("masters")), QStringList{"M2"});
    EXPECT_EQ(ids(root.child("deletes").child("masters")), QStringList{"M1"});

    // Back into the tree lists for the server: last record first.
    EXPECT_TRUE(MoveDeletedIntoTree(root));
    // Taking the last record first turns F3, F1, F back into F, F1, F3, behind the page that was
    // there. They stay beside each other and F1 does not return into F. The second call finds no
    // records left and says so with false.
    EXPECT_EQ(ids(root.child("pages")), (QStringList{"A", "F", "F1", "F3"}));
    EXPECT_FALSE(MoveDeletedIntoTree(root));

    // Without any master record the merged index still has its master list.
    QByteArray pagesOnly("<project><pages><page ID=\"A\"/></pages><deletes><pages>"
                         "<page ID=\"B\" isdeleted=\"True\" syncversion=\"1\"/></pages><masters/></deletes></project>");
    TWireDocument::MergeDeletedIntoIndex(pagesOnly);
    pugi::xml_document merged;
    LoadXmlFromBytes(merged, pagesOnly);
    EXPECT_EQ(ids(merged.document_element().child("pages")), (QStringList{"A", "B"}));
    EXPECT_TRUE(merged.document_element().child("masters"));
}

TEST_F(ProjectManagerTest, TeamPageDataMergesIntoTheFileKeepingTheLocalTrash)
{
    const QString path = WriteFixture();
    TProjectManager manager;
    ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, path, false));
    const QByteArray newHome = "<wireup version=\"5.3\" ID=\"" + fx::Home.toUtf8() + "\"><controls/></wireup>";
    // The server's index knows nothing of the local trash and lists one deleted page, G, in the
    // page list. Both have to be dealt with by the merge.
    const QByteArray serverIndex =
        "<project version=\"2.9\" name=\"Server\" ID=\"" + fx::ProjectID.toUtf8()
        + "\"><pages><page name=\"Home\" ID=\"" + fx::Home.toUtf8()
        + "\"/><page name=\"Gone\" ID=\"G\" isdeleted=\"True\" syncversion=\"4\"/></pages><masters/></project>";
    const QByteArray update = ZipOf({{PagePath(fx::Home), newHome}, {IndexEntryName, serverIndex}});
    // The false says that the update is an archive and not a bare index. The last list names pages
    // to remove; the cart goes, but Old lies in the local trash and keeps its file.
    ASSERT_TRUE(manager.UpdatePagesData(path, update, false, {fx::Cart, fx::Old}));

    const QByteArray merged = testsupport::readFile(path);
    const QStringList names = EntryNamesOf(merged);
    EXPECT_EQ(EntryOf(merged, PagePath(fx::Home)), newHome);
    EXPECT_FALSE(names.contains(PagePath(fx::Cart)));
    EXPECT_TRUE(names.contains(PagePath(fx::Old))) << "a trash page keeps its file";
    const QString index = QString::fromUtf8(EntryOf(merged, IndexEntryName));
    // Name and page list come from the server, the trash from the local file, and G has moved from
    // the page list into the deletes.
    EXPECT_TRUE(index.contains(QStringLiteral("name=\"Server\"")));
    EXPECT_TRUE(index.contains(QStringLiteral("<trash>")));
    EXPECT_TRUE(index.contains(QStringLiteral("name=\"Old\"")));
    EXPECT_TRUE(index.contains(QStringLiteral("<deletes>")));

    QByteArray stream = merged;
    // Works in the other direction for sending: the deleted pages leave the separate list again,
    // so that list must not hold a page in the result.
    const std::optional<QByteArray> forServer = manager.GetDocument()->EnterpriseGetMainIndexFilePath(&stream);
    ASSERT_TRUE(forServer.has_value());
    EXPECT_FALSE(QString::fromUtf8(*forServer).contains(QStringLiteral("<deletes>\n    <pages>\n      <page")));

    // Without an index there is no trash to merge, and this is an error with a fixed text, not an
    // empty result. The malformed XML below gets the same treatment from its own method.
    QByteArray noIndex = ZipOf({{PagePath(fx::Home), newHome}});
    EXPECT_EQ(testsupport::MessageOf<ETavrenError>([&] {
                  manager.GetDocument()->EnterpriseUpdateIndexData(&noIndex, serverIndex);
              }),
              QStringLiteral("TWireDocument.MergeLocalTrash main.wfk missing."));
    EXPECT_EQ(testsupport::MessageOf<ETavrenError>([&] {
                  QByteArray bad = "<project";
                  manager.GetDocument()->ExtractDeleteData(bad);
              }),
              QStringLiteral("TWireDocument.ExtractDeleteData Error."));
}

// A team merge writes only what opens as a project: pages replaced by garbage or an index
// whose pages have a blank ID are refused, the file stays byte for byte, and the refusal
// says why.
TEST_F(ProjectManagerTest, ATeamMergeThatWouldNotOpenIsRefusedAndLeavesTheFile)
{
    const QString path = WriteFixture();
    TProjectManager manager;
    ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, path, false));
    const QByteArray before = testsupport::readFile(path);
    const auto indexWithHomeID = [](const QByteArray& AID) {
        return "<project version=\"2.9\" name=\"Server\" ID=\"" + fx::ProjectID.toUtf8()
               + "\"><pages><page name=\"Home\" ID=\"" + AID + "\"/></pages><masters/></project>";
    };
    // The first three updates are archives, the last is the bare index and so passes true. One
    // case has an empty ID and one a single space: a blank ID is refused like a missing one.
    const struct {
        const char* what;
        QByteArray update;
        bool indexOnly;
    } cases[] = {
        { "a page replaced by garbage", ZipOf({{PagePath(fx::Home), "\xff\xfe not a page"}}), false },
        { "a master replaced by garbage", ZipOf({{MasterPath(fx::Header), "<wireup"}}), false },
        { "a page with an empty ID", ZipOf({{IndexEntryName, indexWithHomeID("")}}), false },
        { "a page with a blank ID", indexWithHomeID(" "), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // MessageOf gives a marker text when nothing was thrown, so a merge that went through is
        // told apart from one refused with an empty message.
        const QString message = testsupport::MessageOf<Exception>(
            [&] { manager.UpdatePagesData(path, c.update, c.indexOnly, {}); });
        EXPECT_NE(message, QStringLiteral("<no exception>"));
        EXPECT_FALSE(message.trimmed().isEmpty()) << "says why";
        // Each refusal leaves the file as it was, so the copy read once at the start serves for
        // every case and the next one begins from the same project.
        EXPECT_EQ(testsupport::readFile(path), before);
    }
}

} // namespace

