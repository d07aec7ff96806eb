// The main window's life: the layout of its regions, the first show with and without a
// signed-in user, activation and the idle backups, closing with unsaved changes.
#include "WindowTestSupport.h"
#include "app/UWindowPreview.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireBackup.h"
#include "Tavren/UAppMode.h"
#include "editor/preview/UWirePreviewController.h"
#include "app/FrameLibButtonBar.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QTest>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

namespace {

// Backups that only record whether their timer runs.
class TRecordingBackups : public IProjectBackupManager {
public:
    // Static because the creator gives each recorder away in a unique_ptr and the test keeps no
    // pointer to it. The last StartTimer or StopTimer call decides the value.
    static inline bool Running = false;
    void StartTimer() override { Running = true; }
    void StopTimer() override { Running = false; }
    void LoadBackups() override {}
    std::optional<QString> ForceBackup(TBackupMode) override { return std::nullopt; }
    void RestoreProject(const QString&) override {}
};

// An account display whose dialogs are dismissed: nobody signs in.
class TRefusingDisplay : public IUserDisplay {
public:
    static inline int Welcomes = 0;
    void ShowUserInfo(const std::function<void(QObject*)>&, const std::function<void()>& ABack) override
    {
        // Calling back straight away stands for a dialog dismissed at once, so the caller goes on
        // within the same call. The check matters because calling an empty std::function throws.
        if (ABack)
            ABack();
    }
    void ShowWelcome(TWelcomeType, const std::function<void()>& ABack) override
    {
        ++Welcomes;
        if (ABack)
            ABack();
    }
    void ShowLogin(TLoginCallFrom, TLoginDialogType, const std::function<void(bool)>& ABack, bool) override
    {
        // False tells the caller that the login did not succeed.
        if (ABack)
            ABack(false);
    }
};

} // namespace

class MainWindowLifeTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        MainWindowTest::TearDown();
        // Mode and parameters are set through free functions and outlive the window. Resetting
        // them here also covers a player test that stopped at a failed ASSERT.
        SetPreviewAppMode(false);
        SetPreviewAppRestoreParams({});
    }
};

TEST_F(MainWindowLifeTest, FirstShowLaysOutTheRegionsWithoutAProject)
{
    SignIn();
    TFrm_Main* w = StartWindow();
    EXPECT_TRUE(IsFirstShowDone());
    EXPECT_EQ(w->windowTitle(), "Wirefold");
    EXPECT_TRUE(w->Parts().ToolBar->isVisible());
    EXPECT_EQ(w->Parts().ToolBar->height(), 36);
    EXPECT_TRUE(w->Parts().WorkMain->isVisible());
    EXPECT_FALSE(w->Parts().LeftPanel->isVisible()) << "the left panel waits for a project";
    EXPECT_EQ(w->Parts().ProjectManager, nullptr);
    EXPECT_EQ(w->Parts().PageWorker, nullptr);
    // Without a project there is nothing to save, but a new one can be created, so the two actions
    // must differ here.
    EXPECT_FALSE(w->Action("Act_ProjectSave")->isEnabled());
    EXPECT_TRUE(w->Action("Act_ProjectNew")->isEnabled());
    // Regions that later panels fill are there, labelled and empty (the property area
    // holds the selection's name and the inspector, which stays hidden until a page is
    // open, and the outline area the outline).
    const struct { const char* region; TWireMessageID title; int widgets; } regions[] = {
        {"Lay_Properties", msgMainPanelProperties, 3},
        {"Lay_Outline", msgMainPanelOutline, 2},
    };
    for (const auto& r : regions) {
        // The label's object name is the region's name plus "_Title", for example
        // "Lay_Properties_Title".
        auto* title = w->findChild<QLabel*>(QString::fromLatin1(r.region) + "_Title");
        ASSERT_NE(title, nullptr) << r.region;
        EXPECT_EQ(title->text(), MessageTexts[r.title]);
        // The count takes in the title label itself and hidden children too: title, selection name
        // and inspector make 3, title and outline make 2. Direct children only, so what the panels
        // hold inside does not change the number.
        EXPECT_EQ(title->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), r.widgets)
            << r.region;
    }
    EXPECT_NE(w->Parts().TreeContainer, nullptr);
    EXPECT_NE(w->Parts().MasterContainer, nullptr);
}

TEST_F(MainWindowLifeTest, WithoutASignedInUserTheWindowCloses)
{
    TUserManager::RegisterDisplayClass([] { return std::make_unique<TRefusingDisplay>(); });
    // The counter is static and would carry over from an earlier use, so it starts from 0 here for
    // the exact counts below.
    TRefusingDisplay::Welcomes = 0;

    // Alone: the welcome dialog is offered; refusing it closes the window.
    TFrm_Main* w = StartWindow();
    EXPECT_EQ(TRefusingDisplay::Welcomes, 1);
    // The close may come only after StartWindow has returned, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(testsupport::waitUntil([w] { return !w->isVisible(); }));
    EXPECT_EQ(w->Parts().ProjectManager, nullptr);
    FWindow.reset();

    // Beside another instance: a message instead of the dialog, then the window closes.
    RegisterInstances();
    // A process count of 2 makes this window believe that a second instance is running.
    FInstances->ProcessCount = 2;
    QString text;
    // Set up before the window starts, because the box waits for an answer while the start or the
    // wait below is still running.
    AnswerNextBox(&text, "BtnOk");
    w = StartWindow();
    ASSERT_TRUE(testsupport::waitUntil([w] { return !w->isVisible(); }));
    EXPECT_EQ(text, MessageTexts[msgMainLoginWirefoldAlert]);
    // Still 1 from the first window: the second one showed its message without offering the
    // welcome dialog.
    EXPECT_EQ(TRefusingDisplay::Welcomes, 1);
}

TEST_F(MainWindowLifeTest, ANoteAboutAnImproperlyClosedProjectShowsOnce)
{
    SignIn();
    RegisterInstances();
    TAppOption* options = GetAppOption();

    // Beside another instance the left-over name is that instance's open project.
    FInstances->ProcessCount = 2;
    // The options keep the name of the open project. A name found at start means either a project
    // that was not closed properly or one that another instance has open, and the process count
    // tells the two apart.
    options->OpenProjectFilename = FFiles.file("left-over.wf");
    StartWindow();
    EXPECT_EQ(options->OpenProjectFilename, FFiles.file("left-over.wf"));
    EXPECT_TRUE(options->IsPromptProjectExceptionSave);
    FWindow.reset();

    // The name is still in the options from the first window. With a single process no other
    // instance can own it, so this start has to report it.
    FInstances->ProcessCount = 1;
    QString text;
    AnswerNextBox(&text, "BtnNo");
    StartWindow();
    // Only the beginning and the end of the text are compared; what stands between them is left
    // open.
    EXPECT_TRUE(text.startsWith(MessageTexts[msgMainProjectLastTimeSaveFailed])) << text.toStdString();
    EXPECT_TRUE(text.endsWith(MessageTexts[msgMainOpenBackupsNow])) << "it leads to the backups";
    // Name and flag are reset although the answer was "No". These resets are what the test checks
    // for "once"; it starts no third window.
    EXPECT_TRUE(options->OpenProjectFilename.isEmpty());
    EXPECT_FALSE(options->IsPromptProjectExceptionSave);
}

TEST_F(MainWindowLifeTest, AnIdleWindowSwitchesBackupsOffUntilItIsActiveAgain)
{
    // Registered before the project is created, since that is when the project gets its backups
    // from the factory.
    TBackupFactory::RegisterCreator([](TProjectManager*) { return std::make_unique<TRecordingBackups>(); });
    SignIn();
    TFrm_Main* w = StartWindow();
    TWireProjectParams params;
    params.Create(TWirePlatform::WtWeb, QSizeF());
    w->Projects()->CreateProjectFromParams(params, false, TWireProjectType::ptPersonalProject);
    ASSERT_NE(w->Parts().ProjectManager, nullptr);
    // Creating the project must have started the timer; otherwise the later checks for a stopped
    // and restarted timer would prove nothing.
    ASSERT_TRUE(TRecordingBackups::Running);

    // The handlers are called directly, so the test does not depend on the desktop really moving
    // the focus.
    w->FormDeactivate();
    EXPECT_TRUE(w->Parts().IdleTimer->isActive());
    // 10 + 1 = 11 minutes, and 11 * 60 * 1000 = 660000 ms.
    EXPECT_EQ(w->Parts().IdleTimer->interval(), 660000) << "AutoBackupInternal 10 minutes plus one";
    EXPECT_TRUE(w->Parts().ActionListSuspended);
    // Activated before the timer fired: nothing changed.
    w->FormActivate();
    EXPECT_FALSE(w->Parts().IdleTimer->isActive());
    EXPECT_TRUE(TRecordingBackups::Running);
    EXPECT_FALSE(w->Parts().ActionListSuspended);

    w->FormDeactivate();
    // Calls the timer's handler by hand instead of waiting eleven minutes for it to fire.
    w->Timer_IdelTimer();
    EXPECT_FALSE(TRecordingBackups::Running);
    // The tag records that idling switched the backups off. The next FormActivate starts them
    // again and clears it.
    EXPECT_EQ(w->Parts().IdleTimerTag, "Disable");
    w->FormActivate();
    EXPECT_TRUE(TRecordingBackups::Running);
    EXPECT_TRUE(w->Parts().IdleTimerTag.isEmpty());
    // The window goes while the recorder is still the registered creator; only then is
    // TBackupManager registered again, so the recorder does not stay behind in the factory.
    FWindow.reset();
    TBackupManager::RegisterFactory();
}

TEST_F(MainWindowLifeTest, ClosingWithUnsavedChangesAsksAndCancelKeepsEverything)
{
    SignIn();
    TFrm_Main* w = StartWindow();
    const QString file = WriteProject("kept.wf", {"Second"});
    w->OpenProjectFromFile(file, true);
    ASSERT_NE(w->Parts().PageWorker, nullptr);
    TWireDocument* document = w->Parts().ProjectManager->GetDocument();
    // The file has two pages, its first one and "Second". This third page exists only in memory,
    // which gives the counts of 3 after Cancel and 2 when the file is read again.
    document->AddPage(document->MainModule(), "Unsaved");
    ASSERT_TRUE(document->IsModified());

    QString question;
    AnswerNextBox(&question, "BtnCancel");
    // QWidget::close returns false when the window refuses to close, which is how Cancel shows
    // here.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(question, MessageTexts[msgMainSaveProjectQuery]);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Parts().ProjectManager->GetDocument(), document);
    EXPECT_NE(w->Parts().PageWorker, nullptr);
    EXPECT_EQ(document->GetAllPageCount(), 3);
    // A cancelled close must not leave the application in its quitting state; asQuitApp is
    // expected only after the close that succeeds below.
    EXPECT_EQ(AppStatusManager()->AppStatus(), TWireAppStatus::asNormal);

    // "No" closes without saving: the file keeps its two pages.
    AnswerNextBox(nullptr, "BtnNo");
    EXPECT_TRUE(w->close());
    EXPECT_EQ(w->Parts().ProjectManager, nullptr);
    EXPECT_EQ(AppStatusManager()->AppStatus(), TWireAppStatus::asQuitApp);
    // A separate manager reads the file from disk, so the count does not come from the closed
    // window's document.
    TProjectManager reread;
    ASSERT_TRUE(reread.OpenProject(nullptr, nullptr, file, false));
    EXPECT_EQ(reread.GetDocument()->GetAllPageCount(), 2);
}

TEST_F(MainWindowLifeTest, ADialogOwnedByTheWindowHoldsTheCommands)
{
    SignIn();
    TFrm_Main* w = StartWindow();
    w->FormActivate();
    ASSERT_FALSE(w->Parts().ActionListSuspended);
    // The dialog is never shown: being owned by the window is enough to suspend the commands.
    auto* dialog = new QDialog(w);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->Parts().ActionListSuspended);
    // A suspended list runs no command.
    w->Action("Act_ProjectNew")->trigger();
    // Had the action run, it would have opened the new-project dialog, as it does further down
    // once the list is active again.
    EXPECT_EQ(w->Parts().ProjectManager, nullptr);
    delete dialog;
    // The list is checked only after the window is activated again, not straight after the dialog
    // is deleted.
    w->FormActivate();
    EXPECT_FALSE(w->Parts().ActionListSuspended);
    // The new-project dialog comes up; Return creates the project it proposes.
    bool asked = false;
    // The handler has to be in place before the trigger, because the modal dialog runs inside that
    // call and Return must be pressed while it is open.
    testsupport::OnModal([&](QDialog* ADialog) {
        asked = true;
        QTest::keyClick(ADialog, Qt::Key_Return);
    });
    w->Action("Act_ProjectNew")->trigger();
    EXPECT_TRUE(asked);
    EXPECT_NE(w->Parts().ProjectManager, nullptr);
}

TEST_F(MainWindowLifeTest, TheLibraryBarRaisesItsEvents)
{
    // The bar works on its own here, without a main window or a sign-in.
    TFrame_LibButtonBar bar;
    QList<TLibType> types;
    QList<TLibsExpandState> states;
    bar.FLibTypeChangedProc = [&types](TLibType t) { types << t; };
    bar.FOnLibsExpandStateChageProc = [&states](TLibsExpandState s) { states << s; };
    bar.SetLibType(TLibType::LtCom);
    bar.SetLibType(TLibType::LtCom);
    EXPECT_EQ(types.size(), 2) << "the type already shown still raises the event";
    EXPECT_EQ(bar.Tab(TLibType::LtMaster)->toolTip(), "Master (Ctrl+Tab)");
    EXPECT_EQ(bar.Tab(TLibType::LtUserLibs)->toolTip(), "My Libraries (Ctrl+Tab)");

    // The method pointer wins over the closure.
    QList<TLibType> method;
    bar.FOnLibTypeChanged = [&method](TLibType t) { method << t; };
    bar.SetLibType(TLibType::LtIcon);
    EXPECT_EQ(method, QList<TLibType>{TLibType::LtIcon});
    // Still the two earlier events: with FOnLibTypeChanged set, the closure is no longer called.
    EXPECT_EQ(types.size(), 2);

    // The hint names what the next click will do, not the present state: "Expand" while normal,
    // "Restore" while at the maximum.
    EXPECT_EQ(bar.ExpandHint(), "Expand");
    bar.Btn_LayoutClick();
    EXPECT_EQ(bar.LibsExpandState(), TLibsExpandState::esMax);
    EXPECT_EQ(bar.ExpandHint(), "Restore");
    bar.Btn_LayoutClick();
    EXPECT_EQ(bar.LibsExpandState(), TLibsExpandState::esNormal);
    EXPECT_EQ(states, (QList<TLibsExpandState>{TLibsExpandState::esMax, TLibsExpandState::esNormal}));
    // The second click already brought the bar back to esNormal. Unlike SetLibType, this setter
    // stays silent when the value does not change.
    bar.SetLibsExpandState(TLibsExpandState::esNormal);
    EXPECT_EQ(states.size(), 2) << "an unchanged state raises nothing";
}

TEST_F(MainWindowLifeTest, APlayerShowsItsCoverThenRunsItsPrototypeAtOnceAndEndsWithIt)
{
    const QString file = WriteProject(QStringLiteral("Player.wf"), {QStringLiteral("Second")});
    ASSERT_FALSE(file.isEmpty());
    SetPreviewAppMode(true);
    SetPreviewAppRestoreParams({QString(), file, QString()});
    RegisterInstances();
    // Built by hand instead of through StartWindow, so that the cover can be checked between
    // Initialize and the first show.
    FWindow = std::make_unique<TFrm_Main>();
    FWindow->Initialize();
    // Until the run begins the player shows the run's background, never an empty editor.
    QWidget* cover = FWindow->Parts().Preview->Cover();
    ASSERT_TRUE(cover);
    // The window is not shown yet, so isVisible would be false. isVisibleTo asks whether the cover
    // would show once the window does.
    EXPECT_TRUE(cover->isVisibleTo(FWindow.get()));
    EXPECT_EQ(cover->palette().color(QPalette::Window).rgba(), GetAppOption()->GetPreview()->PreviewBackgroundColor);
    FWindow->resize(1280, 800);
    FWindow->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(cover->geometry(), FWindow->rect()) << "the cover follows the window's size";
    ASSERT_TRUE(testsupport::waitUntil([] { return IsFirstShowDone(); }, 5000));

    // No editor step needed: the prototype runs, and the cover is gone once it does.
    ASSERT_TRUE(FWindow->Parts().Preview->Controller());
    ASSERT_TRUE(FWindow->Parts().PageWorker);
    EXPECT_TRUE(FWindow->Parts().PageWorker->IsPreview());
    EXPECT_EQ(AppStatusManager()->AppStatus(), TWireAppStatus::asPreview);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !FWindow->Parts().Preview->Cover(); }, 5000));
    EXPECT_FALSE(FWindow->Parts().ToolBar->isVisible());

    // Escape ends the run, and the player with it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !FWindow->Parts().Preview->Controller()->Prompt(); }, 5000));
    // Escape is sent only when the prompt has gone and the first page has loaded, so that it meets
    // a settled run.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !FWindow->Parts().Preview->Controller()->IsLoadingFirstPage(); }, 10000));
    // focusWidget is null while no widget of the application has the keyboard focus; the key then
    // goes to the window itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : FWindow.get(), Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !FWindow->isVisible(); }, 5000));
}
