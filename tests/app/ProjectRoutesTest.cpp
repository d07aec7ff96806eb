// Every road by which the window opens, creates and closes a project, and its refusals.
#include "WindowTestSupport.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "app/UStartupServices.h"
#include "editor/canvas/UWirePageWorker.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>

// Drives the main window through opening, creating and closing projects, starting each test from a
// signed-in window with no project open. Project files are written through FFiles, and requests go
// through W()->Projects(), a window action, a key press or the start-up hand-over. Results are
// read back from the window's Parts, the stored OpenProjectFilename, the recent list and the
// FInstances lists of files opened, closed, held elsewhere and handed over. Where a message box is
// expected, AnswerNextBox has to be armed before the call that raises it, because its text is
// checked as soon as that call returns.
class ProjectRoutesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // GoogleTest calls just this override, so the base set-up has to be called explicitly, and
        // before the window is started.
        MainWindowTest::SetUp();
        StartSignedInWindow();
    }
    TFrm_Main* W() const { return FWindow.get(); }
    QString OpenTitle() const
    {
        // Gives an empty string both without a worker and without a current page, so a test can
        // compare titles without checking for null first.
        return W()->Parts().PageWorker && W()->Parts().PageWorker->CurrentPage() ? W()->Parts().PageWorker->CurrentPage()->Title()
                                                                     : QString();
    }
};

TEST_F(ProjectRoutesTest, OnlyNamesEndingInWfOrWftAreProjects)
{
    // Just the ending counts, in either case and with no dot needed: "nodot-wf" and "x.xwf" pass
    // because they end in "wf", while "plan.wf.bak" fails although ".wf" occurs inside it.
    const struct { const char* name; bool accepted; } cases[] = {
        {"plan.wf", true}, {"PLAN.WF", true}, {"team.wft", true}, {"x.xwf", true}, {"nodot-wf", true},
        {"plan.wfx", false}, {"plan.zip", false}, {"plan.wf.bak", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProjectFileName(c.name), c.accepted) << c.name;

    // The file really exists, so the refusal below comes from its name and not from a missing
    // file.
    const QString file = FFiles.write("plan.wfx", "not a project");
    QString text;
    AnswerNextBox(&text, "BtnOk");
    W()->Projects()->DoOpenProjectFromFile(file, true);
    EXPECT_EQ(text, "Oops! Wirefold is incompatible with this file. Only the file with extension name\" .wf\" can be opened.");
    EXPECT_EQ(W()->Parts().ProjectManager, nullptr);
}

TEST_F(ProjectRoutesTest, OpeningAFileShowsItsFirstPageAndRecordsIt)
{
    // The titles name the pages added after the project's first one, so two titles give the three
    // pages expected below.
    const QString file = WriteProject("Plan.wf", {"Second", "Third"});
    ASSERT_FALSE(file.isEmpty());
    W()->OpenProjectFromFile(file, true);
    ASSERT_NE(W()->Parts().ProjectManager, nullptr);
    EXPECT_EQ(W()->Parts().ProjectManager->FileName(), file);
    EXPECT_EQ(W()->Parts().ProjectManager->GetDocument()->GetAllPageCount(), 3);
    // Compares pointers: the worker has to show the document's own page object, not one that
    // merely has the same title.
    EXPECT_EQ(W()->Parts().PageWorker->CurrentPage(), W()->Parts().ProjectManager->GetDocument()->GetFirstPage());
    EXPECT_TRUE(W()->Parts().PageWorker->isVisible());
    EXPECT_EQ(W()->windowTitle(), "Plan");
    EXPECT_TRUE(W()->Parts().LeftPanel->isVisible());
    EXPECT_TRUE(W()->Action("Act_ProjectSave")->isEnabled());
    EXPECT_EQ(GetAppOption()->OpenProjectFilename, file);
    EXPECT_EQ(FInstances->Opened, QStringList{file});
    EXPECT_TRUE(HistoryProjectManager()->HistoryList().contains(file));
    EXPECT_EQ(AppStatusManager()->AppStatus(), TWireAppStatus::asNormal);

    // The same file again: nothing happens, no prompt.
    TProjectManager* manager = W()->Parts().ProjectManager;
    // No answer is armed here. An unchanged manager pointer and a single Opened entry together
    // show that the project was not closed and loaded again.
    W()->OpenProjectFromFile(file, true);
    EXPECT_EQ(W()->Parts().ProjectManager, manager);
    EXPECT_EQ(FInstances->Opened.size(), 1);

    // Closing forgets it everywhere.
    EXPECT_TRUE(W()->Projects()->CloseProject(true));
    EXPECT_EQ(W()->Parts().ProjectManager, nullptr);
    EXPECT_EQ(W()->Parts().PageWorker, nullptr);
    EXPECT_EQ(W()->windowTitle(), "Wirefold");
    EXPECT_TRUE(GetAppOption()->OpenProjectFilename.isEmpty());
    EXPECT_EQ(FInstances->Closed, QStringList{file});
}

// Another spelling of the open file (a "." step, a ".." step, a link, a relative path)
// chosen in the open dialog is the open file: nothing closes, reopens or is recorded.
TEST_F(ProjectRoutesTest, AnotherSpellingOfTheOpenFileIsTheOpenFile)
{
    const QString file = WriteProject("Plan.wf", {"Second"});
    ASSERT_FALSE(file.isEmpty());
    // The folder has to exist for the "sub/.." spelling to lead back to the file on disk.
    ASSERT_TRUE(QDir(FFiles.path()).mkdir(QStringLiteral("sub")));
    // The link carries the .wf ending itself, since names with another ending are refused before
    // anything is opened.
    ASSERT_TRUE(QFile::link(file, FFiles.file(QStringLiteral("Link.wf"))));
    QString typed = file;
    TMainFormDialogs dialogs;
    // Captures typed by reference, so the loop below changes what the dialog returns by assigning
    // to typed, without installing the dialogs again.
    dialogs.SelectOpenFile = [&typed](const QString&) { return typed; };
    SetMainFormDialogs(dialogs);
    // Ctrl+O is a window shortcut and Qt delivers it just to an active window, so activation has
    // to succeed before the first key click.
    ASSERT_TRUE(ActivateAnew(W()));
    QTest::keyClick(W(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_NE(W()->Parts().ProjectManager, nullptr);
    TProjectManager* manager = W()->Parts().ProjectManager;
    ASSERT_EQ(FInstances->Opened, QStringList{file});

    const QStringList spellings = {
        FFiles.path() + QStringLiteral("/./Plan.wf"),
        FFiles.path() + QStringLiteral("/sub/../Plan.wf"),
        FFiles.file(QStringLiteral("Link.wf")),
        QDir::current().relativeFilePath(file),
    };
    for (const QString& spelling : spellings) {
        typed = spelling;
        QTest::keyClick(W(), Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(W()->Parts().ProjectManager, manager) << spelling.toStdString();
        EXPECT_EQ(FInstances->Opened.size(), 1) << spelling.toStdString();
        EXPECT_TRUE(FInstances->Closed.isEmpty()) << spelling.toStdString();
    }
    // The recent list knows the file once, by its one spelling.
    const QStringList recent = HistoryProjectManager()->HistoryList();
    // Counts with IsSameFilePath instead of comparing strings, so a second entry under a different
    // spelling would raise the count to 2 and fail the test.
    EXPECT_EQ(std::count_if(recent.begin(), recent.end(),
                            [&](const QString& AName) { return IsSameFilePath(AName, file); }), 1);
    // value(0) yields an empty string for an empty list, so that case fails the comparison instead
    // of reading out of range.
    EXPECT_EQ(recent.value(0), CanonicalFilePath(file));
}

TEST_F(ProjectRoutesTest, RefusedOpensTellWhyAndChangeNothing)
{
    const QString held = WriteProject("Held.wf", {});
    FInstances->HeldElsewhere << held;
    const QString missing = FFiles.file("Gone.wf");
    // The missing file appears twice: with alert set it is reported, without it the open fails
    // silently.
    const struct { QString file; bool alert; QString message; } cases[] = {
        {held, true, "Held is already open in another instance of Wirefold."},
        {missing, true, "\"Gone.wf\", File does not exist."},
        {missing, false, QString()},
    };
    for (const auto& c : cases) {
        QString text;
        // For the silent case no answer is armed; text stays empty and so equals that row's empty
        // message.
        if (!c.message.isEmpty())
            AnswerNextBox(&text, "BtnOk");
        W()->OpenProjectFromFile(c.file, c.alert);
        EXPECT_EQ(text, c.message) << c.file.toStdString();
        EXPECT_EQ(W()->Parts().ProjectManager, nullptr);
        EXPECT_TRUE(FInstances->Opened.isEmpty());
    }
}

TEST_F(ProjectRoutesTest, AFileThatFailsToOpenLeavesTheWindowUsable)
{
    // A project is opened first so that the failed open has something to replace; this shows the
    // state after the old project is gone and the new one did not load.
    const QString good = WriteProject("Good.wf", {"Second"});
    W()->OpenProjectFromFile(good, true);
    ASSERT_NE(W()->Parts().PageWorker, nullptr);
    // The name passes the ending check, so the failure comes from reading the contents.
    const QString broken = FFiles.write("Broken.wf", "this is no archive");

    QString text;
    AnswerNextBox(&text, "BtnOk");
    W()->OpenProjectFromFile(broken, true);
    EXPECT_EQ(text, MessageTexts[msgProjectFileFormatInvalid]);
    EXPECT_EQ(W()->Parts().ProjectManager, nullptr) << "the previous project was closed first";
    EXPECT_EQ(W()->Parts().PageWorker, nullptr);
    EXPECT_EQ(W()->windowTitle(), "Wirefold");
    // The status has to return to normal even after a failure: while it is asOpeningProject,
    // further requests are held back, and the open at the end of this test would not run.
    EXPECT_EQ(AppStatusManager()->AppStatus(), TWireAppStatus::asNormal);
    EXPECT_FALSE(FInstances->Opened.contains(broken));
    EXPECT_NE(GetAppOption()->OpenProjectFilename, broken);

    // And it still opens the next file.
    W()->OpenProjectFromFile(good, true);
    EXPECT_NE(W()->Parts().PageWorker, nullptr);
    EXPECT_EQ(OpenTitle(), W()->Parts().ProjectManager->GetDocument()->GetFirstPage()->Title());
}

TEST_F(ProjectRoutesTest, ARequestDuringAnOpenWaitsAndTheLastOneWins)
{
    const QString b = WriteProject("B.wf", {});
    const QString c = WriteProject("C.wf", {});
    // Sets the status by hand to stand for an open in progress, so both requests below arrive
    // while the window is busy.
    SetAppStatus(TWireAppStatus::asOpeningProject);
    W()->Projects()->DoOpenProjectFromFile(b, true);
    W()->Projects()->DoOpenProjectFromFile(c, true);
    EXPECT_EQ(W()->Parts().ProjectManager, nullptr);
    // Leaving the opening status is what runs the waiting request. There is room for one: C
    // replaces B, and Opened holds C alone, so B was never opened in between.
    RestoreAppStatus(TWireAppStatus::asOpeningProject);
    ASSERT_NE(W()->Parts().ProjectManager, nullptr);
    EXPECT_EQ(W()->Parts().ProjectManager->FileName(), c);
    EXPECT_EQ(FInstances->Opened, QStringList{c});
}

TEST_F(ProjectRoutesTest, AKeptProjectIsNotRecordedUnderTheRequestedName)
{
    const QString first = WriteProject("First.wf", {});
    const QString second = WriteProject("Second.wf", {});
    W()->OpenProjectFromFile(first, true);
    TWireDocument* document = W()->Parts().ProjectManager->GetDocument();
    // The added page leaves unsaved changes, so opening the second file first asks about them.
    // Cancel then stops the open, and the stored name and the Opened list must still show the
    // first file.
    document->AddPage(document->MainModule(), "Unsaved");
    AnswerNextBox(nullptr, "BtnCancel");
    W()->OpenProjectFromFile(second, true);
    EXPECT_EQ(W()->Parts().ProjectManager->FileName(), first);
    EXPECT_EQ(GetAppOption()->OpenProjectFilename, first);
    EXPECT_EQ(FInstances->Opened, QStringList{first});
}

TEST_F(ProjectRoutesTest, TheOpenMessageOfAnotherInstanceOpensItsFile)
{
    // Seven bytes give three characters: the odd last byte is dropped.
    const QByteArray seven("a\0b\0c\0d", 7);
    // Each character takes two bytes, low byte first: the pairs a-0, b-0 and c-0 decode to "abc",
    // and the lone "d" has no partner. The array is built with an explicit length because its zero
    // bytes would otherwise end it after "a".
    EXPECT_EQ(ProjectOpenMessageFileName(seven), "abc");
    const QString file = WriteProject("Sent.wf", {});
    // Writer and reader of the message have to agree on the encoding, so a full path must survive
    // the round trip.
    EXPECT_EQ(ProjectOpenMessageFileName(ProjectOpenMessageText(file)), file);

    W()->Projects()->HandleOpenMessage(ProjectOpenMessageText(file));
    ASSERT_NE(W()->Parts().ProjectManager, nullptr);
    EXPECT_EQ(W()->Parts().ProjectManager->FileName(), file);
    // A missing file from a message opens nothing and asks nothing.
    W()->Projects()->HandleOpenMessage(ProjectOpenMessageText(FFiles.file("Nothing.wf")));
    // The project opened by the first message is still there, so a missing file must be rejected
    // before the current project is closed.
    EXPECT_EQ(W()->Parts().ProjectManager->FileName(), file);
}

TEST_F(ProjectRoutesTest, TheOpenDialogAndTheExampleRoutes)
{
    const QString chosen = WriteProject("Chosen.wf", {});
    TMainFormDialogs dialogs;
    QString filter;
    // Records the filter it is given and returns the prepared path. It refers to locals of this
    // test, so it must not be called after the test ends.
    dialogs.SelectOpenFile = [&](const QString& AFilter) { filter = AFilter; return chosen; };
    SetMainFormDialogs(dialogs);
    W()->Action("Act_ProjectOpen")->trigger();
    EXPECT_EQ(filter, "Wirefold Project (*.wf)");
    ASSERT_NE(W()->Parts().ProjectManager, nullptr);
    EXPECT_EQ(W()->Parts().ProjectManager->FileName(), chosen);

    // A sample opens as a new, unnamed personal project, held by nobody.
    const QString sample = WriteProject("Sample.wf", {"Two"});
    W()->Projects()->OpenProjectFromExample(sample, true);
    ASSERT_NE(W()->Parts().ProjectManager, nullptr);
    EXPECT_TRUE(W()->Parts().ProjectManager->FileName().isEmpty());
    // The sample's pages are kept, its first page plus "Two"; what it loses is its file name.
    EXPECT_EQ(W()->Parts().ProjectManager->GetDocument()->GetAllPageCount(), 2);
    EXPECT_TRUE(FInstances->Closed.contains(sample));
    EXPECT_EQ(CurrentProjectType(), TWireProjectType::ptPersonalProject);
}

TEST_F(ProjectRoutesTest, ANewProjectFromTheDialogOrFromATemplate)
{
    TMainFormDialogs dialogs;
    int answer = 1;
    const QString templ = WriteProject("Template.wf", {"Two", "Three"});
    // Captures answer by reference, so each step picks the outcome by assigning to it: 1 makes a
    // blank project, 11 opens the template at APath, and 2 leaves the current project alone.
    dialogs.NewProject = [&](TWireProjectType, TWireProjectParams& AParams, QString& APath) {
        AParams.Create(TWirePlatform::WtWeb, QSizeF());
        AParams.FDefaultPageSize = QSize(1100, 6000);
        // The path is filled in for every answer, yet after answer 1 the project has one page and
        // not the template's three, so the path counts for 11 alone.
        APath = templ;
        return answer;
    };
    SetMainFormDialogs(dialogs);
    W()->Projects()->CreateNewProject(TWireProjectType::ptPersonalProject);
    ASSERT_NE(W()->Parts().PageWorker, nullptr);
    EXPECT_EQ(W()->Parts().ProjectManager->GetDocument()->GetAllPageCount(), 1);
    EXPECT_EQ(W()->Parts().PageWorker->ProjectParams().FDefaultPageSize, QSize(1100, 6000));
    EXPECT_EQ(GetAppOption()->GetProject()->LastChoosedPlatform, TWirePlatform::WtWeb);
    EXPECT_NE(W()->Parts().PageWorker->CurrentPage(), nullptr);

    answer = 11;
    QString question;
    // The project just created counts as unsaved although nothing was edited, so replacing it
    // raises the save question.
    AnswerNextBox(&question, "BtnNo");   // the new project is not kept
    W()->Projects()->CreateNewProject(TWireProjectType::ptPersonalProject);
    EXPECT_EQ(question, MessageTexts[msgMainSaveProjectQuery]);
    ASSERT_NE(W()->Parts().ProjectManager, nullptr);
    EXPECT_EQ(W()->Parts().ProjectManager->GetDocument()->GetAllPageCount(), 3);
    EXPECT_TRUE(W()->Parts().ProjectManager->FileName().isEmpty()) << "a template becomes a new unnamed project";
    EXPECT_TRUE(FInstances->Closed.contains(templ));

    answer = 2;
    TProjectManager* kept = W()->Parts().ProjectManager;
    W()->Projects()->CreateNewProject(TWireProjectType::ptPersonalProject);
    EXPECT_EQ(W()->Parts().ProjectManager, kept);
}

TEST_F(ProjectRoutesTest, AStartWithAProjectHeldElsewhereHandsItOver)
{
    const QString file = WriteProject("Shared.wf", {});
    // The held list stores the full path while the command line gets a relative one, so the two
    // match just when the argument is resolved first.
    const QString relative = QDir::current().relativeFilePath(file);
    FInstances->HeldElsewhere << file;
    EXPECT_TRUE(OpenInRunningInstance({"wirefold", relative}));
    EXPECT_EQ(FInstances->HandedOver, QStringList{file}) << "the canonical path, however it was typed";

    const QString free = WriteProject("Free.wf", {});
    // A free file, a missing file and no argument each give false, and the HandedOver count below
    // stays at the one entry from the held file. The first argument is the program's name, so a
    // list of one has no file in it.
    EXPECT_FALSE(OpenInRunningInstance({"wirefold", free}));
    EXPECT_FALSE(OpenInRunningInstance({"wirefold", FFiles.file("missing.wf")}));
    EXPECT_FALSE(OpenInRunningInstance({"wirefold"}));
    EXPECT_EQ(FInstances->HandedOver.size(), 1);
}
