#include "WindowTestSupport.h"
#include "editor/preview/UWirePreviewController.h"
#include "app/FormNewProject.h"
#include "Libs/KvComs/URootUI.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/PageTree/FrameMasterDisplay.h"
#include "PCommon/PageTree/FrameTrashDisplay.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UWireBackup.h"
#include "PCommon/Pages/UWireProjectFragment.h"
#include "PCommon/Pages/UWirePages.Desktop.h"
#include "app/UStartupServices.h"
#include "cloud/teamsync/Form.TeamProjectList.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "libraries/userlibs/UUserLibManager.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "support/ComponentEnvironment.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/UAppMode.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QApplication>
#include "Libs/KvComs/KvColorSelectors.h"
#include <QListWidget>
#include <QPushButton>
#include <QMouseEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWheelEvent>
#include <QToolButton>
#include <QTest>
#include <mutex>

void EnsureWindowEnvironment()
{
    static std::once_flag once;
    std::call_once(once, [] {
        StartComponentModel();
        RegisterWireKinds();
    });
    // Registrations a reset between passes may drop.
    TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
    TBackupManager::RegisterFactory();
    RegisterRecentProjectList();
    TWireProjectTree::RegisterProjectTreeDisplay();
    TFrame_MasterDisplay::RegisterMasterDisplay();
    TFrame_TrashDisplay::RegisterTrashDisplay();
}

namespace {
// The component model and the kinds are set up before the first test, so that what they
// put in place (the language's texts among it) belongs to the state that every test
// starts from and that the test main gives back after each one.
class TWindowEnvironment : public ::testing::Environment {
    void SetUp() override { EnsureWindowEnvironment(); }
};
const auto* const WindowEnvironment = ::testing::AddGlobalTestEnvironment(new TWindowEnvironment);
} // namespace

QString BoxText(QWidget* ADialog)
{
    QString text;
    for (QLabel* label : ADialog->findChildren<QLabel*>())
        if (label->wordWrap() && label->text().size() > text.size())
            text = label->text();
    return text;
}

void AnswerNextBox(QString* AText, const char* AButton)
{
    const QString button = QString::fromLatin1(AButton);
    testsupport::OnModal([AText, button](QDialog* ADialog) {
        if (AText)
            *AText = BoxText(ADialog);
        if (auto* b = ADialog->findChild<QAbstractButton*>(button))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            ADialog->reject();
    });
}

void AnswerBoxOver(const QMetaObject& AUnder, QString* AText, const char* AButton, std::function<void()> ABeforeClick)
{
    const QString button = QString::fromLatin1(AButton);
    auto* poll = testsupport::NewModalWatch();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &AUnder, AText, button, ABeforeClick] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible() || dlg->metaObject()->inherits(&AUnder))
            return;
        poll->stop();
        poll->deleteLater();
        if (AText)
            *AText = BoxText(dlg);
        if (ABeforeClick)
            ABeforeClick();
        if (auto* b = dlg->findChild<QAbstractButton*>(button))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            dlg->reject();
    });
    poll->start();
}

void ChooseColour(TKvComboColorBox* ABox, TColorRef AColor)
{
    QTest::mouseClick(ABox, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    ASSERT_TRUE(ABox->IsPopupVisible());
    TColorBlock* block = nullptr;
    for (TColorBlock* b : ABox->ColorGrid()->Items())
        if (b->Color == AColor)
            block = b;
    ASSERT_NE(block, nullptr);
    QTest::mouseClick(block, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    if (ABox->IsPopupVisible())
        QTest::mouseClick(ABox, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
}

void SendMouse(QWidget* ATo, QEvent::Type AType, const QPoint& AGlobal, Qt::MouseButtons AButtons)
{
    const QPointF local = ATo->mapFromGlobal(AGlobal);
    QMouseEvent e(AType, local, AGlobal, AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, AButtons,
                  Qt::NoModifier);
    QApplication::sendEvent(ATo, &e);
}

bool DragListItemTo(TFrm_Main* AWindow, QListWidget* AList, QListWidgetItem* AItem, const QPoint& AGlobalTarget)
{
    AList->scrollToItem(AItem);
    QApplication::processEvents();
    QWidget* vp = AList->viewport();
    return DragFromTo(AWindow, vp, vp->mapToGlobal(AList->visualItemRect(AItem).center()), AGlobalTarget);
}

bool DragFromTo(TFrm_Main* AWindow, QWidget* AFrom, const QPoint& AGlobalStart, const QPoint& AGlobalTarget)
{
    SendMouse(AFrom, QEvent::MouseButtonPress, AGlobalStart, Qt::LeftButton);
    SendMouse(AFrom, QEvent::MouseMove, AGlobalStart + QPoint(12, 12), Qt::LeftButton);
    const bool started = AWindow->IsDragDrop();
    SendMouse(AFrom, QEvent::MouseMove, (AGlobalStart + AGlobalTarget) / 2, Qt::LeftButton);
    SendMouse(AFrom, QEvent::MouseMove, AGlobalTarget, Qt::LeftButton);
    SendMouse(AFrom, QEvent::MouseButtonRelease, AGlobalTarget, Qt::NoButton);
    QApplication::processEvents();
    return started;
}

bool ChooseFromMenu(const std::function<void()>& AOpen, const QString& AActionName)
{
    auto chosen = std::make_shared<bool>(false);
    auto done = std::make_shared<bool>(false);
    auto* poll = testsupport::NewModalWatch();
    poll->setInterval(5);
    const QDeadlineTimer deadline(20000);
    QObject::connect(poll, &QTimer::timeout, [poll, chosen, done, deadline, AActionName] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            if (deadline.hasExpired()) {   // no menu came up: stop looking
                poll->stop();
                poll->deleteLater();
                *done = true;
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        *done = true;
        for (QAction* action : menu->actions())
            if (action->objectName() == AActionName && action->isVisible() && action->isEnabled()) {
                const QRect place = menu->actionGeometry(action);
                QTest::mouseMove(menu, place.center());
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, place.center());
                *chosen = true;
                return;
            }
        menu->close();
    });
    poll->start();
    // A button's menu waits in its own loop until chosen; a pop-up menu returns at once.
    AOpen();
    testsupport::waitUntil([done] { return *done; }, 25000);
    return *chosen;
}

TOpenedUrls::TOpenedUrls()
{
    for (const char* scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

TOpenedUrls::~TOpenedUrls()
{
    for (const char* scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

bool ChooseFromLogoSubMenu(QWidget* AWindow, const QString& ASubMenu, const QString& AActionName)
{
    return ChooseFromLogoSubMenu(AWindow, ASubMenu, [AActionName](QAction* A) { return A->objectName() == AActionName; });
}

bool ChooseFromLogoSubMenu(QWidget* AWindow, const QString& ASubMenu, const std::function<bool(QAction*)>& AMatch,
                           const std::function<void(QMenu*)>& AInspect)
{
    auto* logo = AWindow->findChild<QToolButton*>(QStringLiteral("Btn_Wirefold"));
    if (!logo)
        return false;
    auto chosen = std::make_shared<bool>(false);
    auto done = std::make_shared<bool>(false);
    auto openedSub = std::make_shared<bool>(false);
    auto* poll = testsupport::NewModalWatch();
    poll->setInterval(5);
    const QDeadlineTimer deadline(20000);
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const auto finish = [&] {
            poll->stop();
            poll->deleteLater();
            *done = true;
        };
        // A failed search closes the sub-menu and the menu under it (the logo button
        // waits for that one).
        const auto closeAll = [] {
            for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i)
                QApplication::activePopupWidget()->close();
        };
        if (!menu || !menu->isVisible()) {
            if (deadline.hasExpired())
                finish();
            return;
        }
        if (menu->objectName() == ASubMenu) {
            if (AInspect)
                AInspect(menu);
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && AMatch(action) && action->isVisible() && action->isEnabled()) {
                    const QPoint at = menu->actionGeometry(action).center();
                    QTest::mouseMove(menu, at);
                    // The run of the dialog starts inside the click: stop polling first.
                    finish();
                    *chosen = true;
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
                    return;
                }
            finish();
            closeAll();
            return;
        }
        if (*openedSub)
            return; // the sub-menu is on its way
        for (QAction* action : menu->actions())
            if (action->menu() && action->menu()->objectName() == ASubMenu && action->isVisible()
                && action->isEnabled()) {
                const QPoint at = menu->actionGeometry(action).center();
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
                *openedSub = true;
                return;
            }
        finish();
        closeAll();
    });
    poll->start();
    QTest::mouseClick(logo, Qt::LeftButton);
    testsupport::waitUntil([done] { return *done; }, 25000);
    return *chosen;
}

void CloseTeamProjectListWhenShown(bool* AListed)
{
    testsupport::OnModal([AListed](QDialog* ADialog) {
        auto* list = qobject_cast<TFormTeamProjectList*>(ADialog);
        *AListed = list != nullptr;
        if (!list) {
            ADialog->reject();
            return;
        }
        // Close closes once the list has come (a user without a team gets it empty).
        EXPECT_TRUE(testsupport::waitUntil([list] { return !list->IsBusy(); }, 30000));
        QTest::mouseClick(list->Btn_Close, Qt::LeftButton);
    });
}

bool ChooseFromLogoMenu(QWidget* AWindow, const QString& AActionName)
{
    auto* logo = AWindow->findChild<QToolButton*>(QStringLiteral("Btn_Wirefold"));
    if (!logo)
        return false;
    return ChooseFromMenu([logo] { QTest::mouseClick(logo, Qt::LeftButton); }, AActionName);
}

bool ActivateAnew(QWidget* AWindow)
{
    static QPointer<QWidget> elsewhere;
    if (!elsewhere) {
        elsewhere = new QWidget;
        elsewhere->setObjectName(QStringLiteral("ElsewhereWindow"));
        elsewhere->resize(40, 40);
    }
    elsewhere->show();
    elsewhere->activateWindow();
    // Should the helper not take the focus, the window's own activation below still says
    // whether it is active.
    (void)QTest::qWaitForWindowActive(elsewhere);
    elsewhere->hide();
    AWindow->activateWindow();
    return QTest::qWaitForWindowActive(AWindow);
}

bool RunNewProjectDialog(TFrm_Main* AWindow, TWirePlatform APlatform,
                         const std::function<void(TFrm_NewProject2*)>& AUser)
{
    GetAppOption()->GetProject()->LastChoosedPlatform = APlatform;
    bool shown = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TFrm_NewProject2*>(ADialog);
        if (!d) {
            ADialog->reject();
            return;
        }
        shown = true;
        AUser(d);
    });
    EXPECT_TRUE(ActivateAnew(AWindow));
    QTest::keyClick(AWindow, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    return shown;
}

void MainWindowTest::SetUp()
{
    EnsureWindowEnvironment();
    // Runs start and follow each other at once; the suites that check the pauses ask for
    // them back (the kept state gives the defaults back after each test).
    SetPreviewPauses({1, 1});
    // A wheel taken by a scroll layer or the canvas bars of a scroll view leaves no trace.
    if (TFormUIManager* ui = TRootUI::Manager())
        ui->StopMainMouseWheel = false;
    ReleaseAppStatusManager();
    FreeUserManager();
    // The style libraries are loaded anew for each window's user, and their questions are
    // asked as on a first run.
    TComStyleLibraryManager::FreeInstance();
    GetAppOption()->GetComStyleLibrary()->IsPromptRemoveComStyle = true;
    GetAppOption()->GetComStyleLibrary()->IsPromptRemoveComStyleLibrary = true;
    GetAppOption()->GetComStyleLibrary()->GetLastUsedLibrary()->Clear();
    // Each window reads the user's component libraries from a folder of its own test, with
    // the first library open and the file dialog in place for picture imports.
    UserLibManager().SetRootFolder(FFiles.file(QStringLiteral("user_libs")));
    UserLibManager().PictureChooser = nullptr;
    UserLibManager().FileChooser = nullptr;
    UserLibManager().SetIsShowManagerDlg(false);
    GetAppOption()->UserLibOpenedIndex = 0;
    GetAppOption()->UserLibAddComLibGuid.clear();
    // Nobody signed in on an earlier run: no profile.
    QFile::remove(QDir(GetUserDataFolder()).filePath(QStringLiteral("Wirefold.dat")));
    TAppOption* options = GetAppOption();
    options->OpenProjectFilename.clear();
    options->IsPromptProjectExceptionSave = true;
    options->GetProject()->AutoBackupInternal = 10;
    // The panels a test left switched (the libraries' expand state, the right panel's tab)
    // are kept in the options too: each window starts with a first run's.
    options->GetMainView()->LibsPanelExpandState = TLibsExpandState::esNormal;
    options->GetMainView()->OutlinePanelExpandState = TLibsExpandState::esNormal;
    options->GetMainView()->OutlinePanelHeightRadio = 0.3f;
    options->GetMainView()->OutlinePanelUseDefaultHeight = true;
    options->GetProperties()->ComPropertiesShow = TWireComPropPanelType::PtProperty;
    options->GetProject()->IsShowPageQuickSearch = false;
    // The page-template dialog opens on the function chosen last; the built-in templates
    // are written anew when first asked for.
    options->GetTemplate()->PageCategoryID = -2;
    QDir(GetTemplatesFolder()).removeRecursively();
    options->GetProject()->PageTrashHeight = 275;
    // The canvas settings a test changed are saved to the options, which outlive a window:
    // each window starts with those of a first run.
    const TWorkerData defaults;
    TWorkerData* worker = options->GetWorker();
    worker->IsSnapAlign = defaults.IsSnapAlign;
    worker->IsSnapToGrid = defaults.IsSnapToGrid;
    worker->IsShowGrid = defaults.IsShowGrid;
    worker->GridSize = defaults.GridSize;
    worker->GroupFreezeBgTransparency = defaults.GroupFreezeBgTransparency;
    worker->SnapLineColor = defaults.SnapLineColor;
    worker->GridLineColor = defaults.GridLineColor;
    worker->IsPageWorkShellFrameDefault = defaults.IsPageWorkShellFrameDefault;
    worker->PageWorkerShellFrameFillColor = defaults.PageWorkerShellFrameFillColor;
    worker->PageWorkerShellFrameStrokeColor = defaults.PageWorkerShellFrameStrokeColor;
    worker->MultiComAdjustBoundMode = defaults.MultiComAdjustBoundMode;
    worker->IsSelectComIntersect = defaults.IsSelectComIntersect;
    // The modal note on entering a repeater's cells would stop a test that enters one.
    worker->IsPromptWhenRepeaterEdited = false;
    // A run's zoom and markup choices are kept for the next run: each window's first run
    // starts with those of a first start.
    TPreviewData* preview = options->GetPreview();
    preview->PreviewScale = 1.0f;
    preview->IsPreviewDisplayCommentComs = true;
    preview->IsScrollComments = true;
    // Data fill's panel choices (its view, lengths and place) start as a first run's.
    const TAutoFitData fillDefaults;
    TAutoFitData* fill = options->GetAutoFitData();
    fill->MaxTextLength = fillDefaults.MaxTextLength;
    fill->MinTextLength = fillDefaults.MinTextLength;
    fill->FitType = fillDefaults.FitType;
    fill->LastPosition = fillDefaults.LastPosition;
    fill->IsCustomPositon = fillDefaults.IsCustomPositon;
    // The flow chart's look, its page choices and the remark panel are kept in the options.
    options->GetFlowChart()->RestoreDefaultOption(TOptions::opRestoreDefault);
    // A start page test's tab stays in the options.
    options->StartupProjectTypeIndex = 0;
    // The crop tool keeps its last rectangle size and slice mode in the options.
    options->CropSize = QSize(100, 100);
    options->ClipImageBreakMode = 0;
    // Inspector groups a test folded stay folded in the options.
    if (worker->PropPanelCategoryExpandState)
        worker->PropPanelCategoryExpandState->Clear();
    // The new-project dialog's stored sizes and devices start as a first run's too.
    TProjectData* project = options->GetProject();
    for (QSize* size : {&project->MobileDefaultSize, &project->PadDefaultSize, &project->WebDefaultSize,
                        &project->CustomDefaultSize})
        *size = QSize(0, 0);
    project->DefaultMobileSizeIndex = 0;
    project->DefaultPadSizeIndex = 0;
    TProjectManager::TUserInterface ui;
    ui.SelectSaveFileName = [this](const QString&) { return FSaveAsName; };
    TProjectManager::SetUserInterface(ui);
    // Importing pages asks its questions in the program's yes/no box, which a test answers;
    // no file dialog: a test that imports from a file names it.
    TProjectFragment::TUserInterface fragments;
    fragments.AskYesNo = AskYesNoBox;
    TProjectFragment::SetUserInterface(fragments);
    SetMainFormDialogs({});
}

void MainWindowTest::TearDown()
{
    FWindow.reset();
    if (FInstances)
        TWireServices::UnRegisterService(std::static_pointer_cast<IServiceBase>(FInstances));
    FInstances.reset();
    TProjectManager::SetUserInterface({});
    TProjectFragment::SetUserInterface({});
    SetMainFormDialogs({});
    FreeUserManager();
    TUserManager::RegisterDisplayClass(nullptr);
    ReleaseAppStatusManager();
    HistoryProjectManager()->CleanAll();
}

void MainWindowTest::SignIn()
{
    TUserInfo user;
    user.SetEmail(QStringLiteral("ann@example.org"));
    user.FPassword = QStringLiteral("ann-pw1");
    UserManager()->SetCurrentUser(&user);
}

void MainWindowTest::RegisterInstances()
{
    FInstances = std::make_shared<TFakeInstances>();
    TWireServices::RegisterService(std::static_pointer_cast<IServiceBase>(FInstances));
}

bool ShowActiveWindow(std::unique_ptr<TFrm_Main>& AWindow)
{
    AWindow = std::make_unique<TFrm_Main>();
    AWindow->Initialize();
    AWindow->resize(1280, 800);
    AWindow->show();
    if (!testsupport::waitUntil([] { return IsFirstShowDone(); }, 20000))
        return false;
    AWindow->activateWindow();
    return QTest::qWaitForWindowActive(AWindow.get());
}

TFrm_Main* MainWindowTest::StartWindow()
{
    FWindow = std::make_unique<TFrm_Main>();
    FWindow->Initialize();
    FWindow->resize(1280, 800);
    FWindow->show();
    testsupport::waitUntil([] { return IsFirstShowDone(); }, 5000);
    return FWindow.get();
}

TFrm_Main* MainWindowTest::StartSignedInWindow()
{
    SignIn();
    RegisterInstances();
    return StartWindow();
}

void MainWindowTest::AnswerSaveAs(const QString& AFileName)
{
    FSaveAsName = AFileName;
}

QString MainWindowTest::WriteProject(const QString& AName, const QStringList& APageTitles)
{
    const QString path = FFiles.file(AName);
    TProjectManager manager;
    IProjectEvents listener;   // agrees to every save
    manager.Events()->RegisterEvents(&listener);
    TWireProjectParams params;
    params.Create(TWirePlatform::WtWeb, QSizeF());
    params.FDefaultPageSize = QSize(800, 600);
    if (!manager.CreateNew(nullptr, nullptr, params))
        return QString();
    for (const QString& title : APageTitles)
        manager.GetDocument()->AddPage(manager.GetDocument()->MainModule(), title);
    const QString old = FSaveAsName;
    FSaveAsName = path;
    const bool saved = manager.Save();
    FSaveAsName = old;
    return saved ? path : QString();
}

QString MainWindowTest::OpenNewProject(const QString& AName)
{
    const QString file = WriteProject(AName, {"Second"});
    if (file.isEmpty())
        return QString();
    FWindow->OpenProjectFromFile(file, true);
    return FWindow->Parts().PageWorker ? file : QString();
}

bool OpenPageFromTree(TFrm_Main* AWindow, TWirePage* APage)
{
    auto* tree = dynamic_cast<TWireProjectTree*>(AWindow->Parts().ProjectManager->Display());
    TWireTreeViewItem* item = tree && APage ? tree->FindTreeViewItem(APage) : nullptr;
    if (!item || !tree->IsItemVisible(item))
        return false;
    // A row out of sight is wheeled into view first, as the user would.
    QWidget* vp = tree->viewport();
    QRect text = tree->ItemLayout(item).Text;
    for (int turn = 0; turn < 200 && !vp->rect().contains(text.center()); ++turn) {
        const int notch = text.center().y() < 0 ? 120 : -120;
        const QPointF at = vp->rect().center();
        QWheelEvent wheel(at, vp->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &wheel);
        QApplication::processEvents();
        text = tree->ItemLayout(item).Text;
    }
    if (!vp->rect().contains(text.center()))
        return false;
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(text.left() + 4, text.center().y()));
    QApplication::processEvents();
    return AWindow->Parts().PageWorker->CurrentPage() == APage;
}

void MainWindowTest::FocusPage()
{
    FWindow->activateWindow();
    QApplication::setActiveWindow(FWindow.get());
    FWindow->Parts().PageWorkArea->viewport()->setFocus();
    QApplication::processEvents();
}
