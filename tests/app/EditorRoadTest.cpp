// The first road of a user through the editor, against the real stand-in on loopback:
// register in the welcome dialog, create a project, add pages, see a page, save; then a
// new window signs in from the profile, reopens the file and finds every page.
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UWireBackup.h"
#include "cloud/View.EnterpriseLoginRegister.h"
#include "cloud/View.Welcome.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

void TypeInto(QLineEdit* AEdit, const QString& AText)
{
    AEdit->clear();
    QTest::keyClicks(AEdit, AText);
}

// Answers the modal dialogs of the road as a user would, one action per dialog page:
// the welcome dialog (Register, then "Start" on its greeting), the registration form,
// and any message box (OK, its text kept) or question (declined).
class TRoadResponder : public QObject {
public:
    TRoadResponder(QString AEmail, QString APassword) : FEmail(std::move(AEmail)), FPassword(std::move(APassword))
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { Poll(); });
        timer->start(10);
    }
    QStringList Boxes;
    QStringList Steps;

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* welcome = qobject_cast<TFormWelcome1*>(modal)) {
            const int page = welcome->Pages()->currentIndex();
            if (Done(welcome, page))
                return;
            if (page == 0) {
                Steps << "welcome: register";
                Later(welcome->RegisterButton());
            } else {
                Steps << "welcome: start";
                Later(welcome->StartButton());
            }
            return;
        }
        if (auto* form = qobject_cast<TFrm_EnterpriseLoginRegister*>(modal)) {
            TFrame_EnterpriseRegister* frame = form->RegisterFrame();
            if (!frame || !frame->isVisible() || Done(form, 0))
                return;
            Steps << "register";
            TypeInto(frame->EmailEdit(), FEmail);
            TypeInto(frame->PasswordEdit(), FPassword);
            TypeInto(frame->ConfirmEdit(), FPassword);
            TypeInto(frame->CompanyEdit(), QStringLiteral("Road Co"));
            if (!frame->AgreementBox()->isChecked())
                QTest::mouseClick(frame->AgreementBox(), Qt::LeftButton);
            Later(frame->RegisterButton());
            return;
        }
        // A message box is read and closed; a question (the note that leads to the
        // backups after an earlier run ended badly) is declined.
        for (const char* name : {"BtnOk", "BtnNo"}) {
            auto* button = modal->findChild<QAbstractButton*>(QString::fromLatin1(name));
            if (!button || !button->isVisible())
                continue;
            if (Done(modal, 0))
                return;
            Boxes << BoxText(modal);
            Later(button);
            return;
        }
    }
    // A click may open the next modal dialog, whose loop would hold this poll: click
    // from the event loop instead.
    void Later(QAbstractButton* AButton)
    {
        const QPointer<QAbstractButton> button(AButton);
        QMetaObject::invokeMethod(this, [button] {
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
        }, Qt::QueuedConnection);
    }
    // True when this dialog page was answered already (the dialog is still closing).
    bool Done(QWidget* ADialog, int APage)
    {
        const QPair<QObject*, int> key(ADialog, APage);
        if (FAnswered.contains(key))
            return true;
        FAnswered << key;
        return false;
    }

    QString FEmail, FPassword;
    QList<QPair<QObject*, int>> FAnswered;
};

class EditorRoadTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        EnsureWindowEnvironment();
        ReleaseAppStatusManager();
        // The program's own account dialogs, answered by the responder.
        RegisterAccountDisplays();
        FreeUserManager();
        TProjectManager::TUserInterface ui;
        ui.SelectSaveFileName = [this](const QString& AProposed) {
            FProposed = AProposed;
            return FFiles.file(QStringLiteral("Road.wf"));
        };
        TProjectManager::SetUserInterface(ui);
        TMainFormDialogs dialogs;
        dialogs.NewProject = [](TWireProjectType, TWireProjectParams& AParams, QString&) {
            AParams.Create(TWirePlatform::WtWeb, QSizeF());
            AParams.FDefaultPageSize = QSize(800, 600);
            return 1;
        };
        SetMainFormDialogs(dialogs);
    }
    void TearDown() override
    {
        FWindow.reset();
        FResponder.reset();
        SetMainFormDialogs({});
        TProjectManager::SetUserInterface({});
        HistoryProjectManager()->CleanAll();
        ReleaseAppStatusManager();
        AccountTest::TearDown();
        TUserManager::RegisterDisplayClass(nullptr);
    }

    TFrm_Main* StartEditor()
    {
        FWindow = std::make_unique<TFrm_Main>();
        FWindow->Initialize();
        FWindow->resize(1280, 800);
        FWindow->show();
        return FWindow.get();
    }

    // Registers, creates a project with three pages (a label on the second), shows the
    // second page and saves; returns the saved file.
    QString DriveTheRoad()
    {
        FResponder = std::make_unique<TRoadResponder>(QStringLiteral("road@example.com"), QStringLiteral("road-pw1"));
        TFrm_Main* w = StartEditor();
        EXPECT_TRUE(testsupport::waitUntil([] { return IsFirstShowDone(); }, 20000)) << FResponder->Steps.join(", ").toStdString();
        EXPECT_NE(UserManager()->CurrentUser(), nullptr);
        if (!UserManager()->CurrentUser())
            return QString();
        EXPECT_EQ(UserManager()->CurrentUser()->Email(), "road@example.com");
        bool registered = false;
        for (const StandInRequest& r : FServer->recorded())
            registered = registered || (r.path == "/user/register" && r.fieldValue("email") == "road@example.com");
        EXPECT_TRUE(registered) << "registered at the stand-in";
        EXPECT_TRUE(w->isVisible());

        // The dialogs held the commands; the window takes them back when it is active.
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        EXPECT_FALSE(w->Parts().ActionListSuspended);
        w->Action(QStringLiteral("Act_ProjectNew"))->trigger();
        EXPECT_NE(w->Parts().PageWorker, nullptr);
        if (!w->Parts().PageWorker)
            return QString();
        // Pages are added in the page tree; a new page opens on the canvas.
        IProjectDisplay* tree = w->Parts().ProjectManager->Display();
        EXPECT_TRUE(w->Parts().TreeContainer->isAncestorOf(tree->GetControl()));
        EXPECT_TRUE(tree->CanExecuteAction(TProjectAction::paNewPage));
        auto* second = dynamic_cast<TWirePage*>(tree->ExecuteAction(TProjectAction::paNewPage));
        EXPECT_NE(second, nullptr);
        EXPECT_EQ(w->Parts().PageWorker->CurrentPage(), second) << "a new page opens";
        // The tree's own key adds the third page, as a user types it.
        QTest::keyClick(tree->GetControl(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(w->Parts().ProjectManager->GetDocument()->GetAllPageCount(), 3);
        EXPECT_NE(w->Parts().PageWorker->CurrentPage(), second);
        tree->OpenPage(second);
        EXPECT_EQ(w->Parts().PageWorker->CurrentPage(), second);
        FLabelPage = second ? second->Title() : QString();
        for (TWirePage* page : w->Parts().ProjectManager->GetDocument()->GetAllPages())
            FTitles << page->Title();
        QList<TWireComponent*> created;
        w->Parts().PageWorker->CreateComInSpecifiedGroup(QString(),
            QStringLiteral(R"(<control controlID="L1" controlTypeID="Label" x="40" y="40" w="160" h="30" zOrder="0"/>)"),
            &created);
        EXPECT_EQ(created.size(), 1);
        if (!created.isEmpty())
            FLabelPos = created.front()->pos();
        EXPECT_EQ(w->Parts().PageWorker->GetActiveGroup()->Items().size(), 1);

        w->Action(QStringLiteral("Act_ProjectSave"))->trigger();
        const QString file = FFiles.file(QStringLiteral("Road.wf"));
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(w->Parts().ProjectManager->FileName(), file);
        EXPECT_EQ(w->windowTitle(), "Road");
        EXPECT_TRUE(w->Action(QStringLiteral("Act_ProjectSave"))->isEnabled());
        return file;
    }

    testsupport::TempFolder FFiles;
    std::unique_ptr<TFrm_Main> FWindow;
    std::unique_ptr<TRoadResponder> FResponder;
    QString FProposed;
    QPointF FLabelPos;
    QString FLabelPage;
    QStringList FTitles;
};

TEST_F(EditorRoadTest, ANewUserRegistersCreatesAProjectAddsPagesAndSaves)
{
    const QString file = DriveTheRoad();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(FResponder->Steps.contains("register")) << FResponder->Steps.join(", ").toStdString();
    EXPECT_EQ(FProposed, "Project.wf");
    EXPECT_FALSE(FWindow->Parts().ProjectManager->GetDocument()->IsModified());
    // What is saved is what the window showed (the window lets go of the file first).
    ASSERT_TRUE(FWindow->Projects()->CloseProject(true));
    TProjectManager reread;
    IProjectEvents listener;
    reread.Events()->RegisterEvents(&listener);
    ASSERT_TRUE(reread.OpenProject(nullptr, nullptr, file, false));
    EXPECT_EQ(reread.GetDocument()->GetAllPageCount(), 3);
    EXPECT_EQ(AppStatusManager()->AppStatus(), TWireAppStatus::asNormal);
}

TEST_F(EditorRoadTest, ASecondStartReopensTheProjectAndFindsEveryPage)
{
    const QString file = DriveTheRoad();
    ASSERT_FALSE(file.isEmpty());
    // Quit: the project is saved, so nothing asks.
    ASSERT_TRUE(FWindow->close());
    FWindow.reset();
    FreeUserManager();
    ReleaseAppStatusManager();

    // The next start signs in from the profile and opens the file as the command line
    // or the recent list would.
    TFrm_Main* w = StartEditor();
    ASSERT_TRUE(testsupport::waitUntil([] { return IsFirstShowDone(); }, 20000));
    ASSERT_NE(UserManager()->CurrentUser(), nullptr);
    EXPECT_EQ(UserManager()->CurrentUser()->Email(), "road@example.com");
    w->OpenProjectFromFile(file, true);
    ASSERT_NE(w->Parts().ProjectManager, nullptr);
    TWireDocument* document = w->Parts().ProjectManager->GetDocument();
    QStringList titles;
    for (TWirePage* page : document->GetAllPages())
        titles << page->Title();
    EXPECT_EQ(titles, FTitles);
    // Every page loads; the label is back on its page.
    for (TWirePage* page : document->GetAllPages()) {
        ASSERT_TRUE(OpenPageFromTree(w, page)) << page->Title().toStdString();
        const QList<TWireComponent*> coms = w->Parts().PageWorker->GetActiveGroup()->Items();
        if (page->Title() == FLabelPage) {
            ASSERT_EQ(coms.size(), 1);
            EXPECT_EQ(coms.front()->TypeID(), "Label");
            EXPECT_EQ(coms.front()->pos(), FLabelPos);
        } else {
            EXPECT_TRUE(coms.isEmpty()) << page->Title().toStdString();
        }
    }
}

} // namespace
