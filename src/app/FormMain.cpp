#include "app/FormMain.h"
#include "app/UPageInserter.h"
#include "app/UWindowPreview.h"
#include "app/UPageLinkBinding.h"
#include "app/UMainToolbar.h"
#include "editor/canvas/UPageController.h"
#include "editor/inspector/UInspectorPageView.h"
#include "editor/outline/UOutlinePageView.h"
#include "libraries/userlibs/UUserAssetsCompatible.h"
#include "online/UWireProjectTemplate.h"
#include "PCommon/PageTree/FrameHelp.h"
#include "PCommon/PageTree/FrameProjectPanel.h"
#include "PWirefold/Caches/UWireCache.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "libraries/styles/View.ComStyleLibrary.h"
#include "libraries/userlibs/UUserLibManager.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "editor/outline/FrameOutlineTree.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UAppStatus.h"
#include "Libs/KvComs/UWireColorsManager.h"
#include "PCommon/Access/UAccessManager.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/UAppMode.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UWireNotices.h"
#include "Tavren/UWireServices.h"
#include "Tavren/Service/UURLHelper.h"
#include "app/FormBackups.h"
#include "app/FrameComCatalog.h"
#include "app/FrameLibButtonBar.h"
#include "cloud/UNoticesManager.h"
#include "components/model/Tavren.Fonts.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireTextInputer.h"
#include "editor/preview/UTextInputManager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QShowEvent>
#include <QPainter>
#include <QSplitter>
#include <QTimer>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QToolButton>
#include <QVBoxLayout>

#include "app/FrameStartup.h"

namespace {
TFrm_Main* GMainForm = nullptr;
bool GIsFirstShowDone = false;
TWireProjectType GCurrentProjectType = TWireProjectType::ptPersonalProject;

// Colours of the fixed regions of the window.
constexpr QRgb KToolbarFill = 0xFF404040;
constexpr QRgb KLeftPanelFill = 0xFFE5E5E5;
constexpr QRgb KSplitterFill = 0xFFEEEEEE;

TLogger* MainLog() { return TLogger::GetInstance(); }

// The window's splitters fill their handles with the splitter colour themselves. A style
// sheet on the columns' splitter would do it too, but it applies to every panel below it:
// each widget of the window would then be polished by the style sheet style and keep its
// own style rules (about 3 MB for the idle window).
class TFilledSplitterHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(KSplitterFill)); }
};

class TFilledSplitter : public QSplitter {
public:
    TFilledSplitter(Qt::Orientation AOrientation, QWidget* AParent) : QSplitter(AOrientation, AParent) {}

protected:
    QSplitterHandle* createHandle() override { return new TFilledSplitterHandle(orientation(), this); }
};

void Fill(QWidget* AWidget, QRgb AColor)
{
    AWidget->setAutoFillBackground(true);
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(AColor));
    AWidget->setPalette(palette);
}

// A region that a later part of the window fills: a labelled, empty panel.
QWidget* NewRegion(QWidget* AParent, const QString& AName, const QString& ATitle)
{
    auto* region = new QWidget(AParent);
    region->setObjectName(AName);
    auto* layout = new QVBoxLayout(region);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* title = new QLabel(ATitle, region);
    title->setObjectName(AName + QStringLiteral("_Title"));
    layout->addWidget(title);
    layout->addStretch(1);
    return region;
}
} // namespace

TWireProjectType CurrentProjectType() { return GCurrentProjectType; }
// The page and document layers read the type through the base library's flag: both follow
// the project the window holds, so a project made after a team project is not one too.
void SetCurrentProjectType(TWireProjectType AValue)
{
    GCurrentProjectType = AValue;
    SetTeamProject(AValue == TWireProjectType::ptTeamProject);
}
bool IsFirstShowDone() { return GIsFirstShowDone; }
TFrm_Main* MainForm() { return GMainForm; }

// ---- creation ---------------------------------------------------------------------------

TFrm_Main::TFrm_Main(QWidget* AOwner) : TWireForm(AOwner)
{
    setObjectName(QStringLiteral("Frm_Main"));
    GMainForm = this;
    GIsFirstShowDone = false;
    FormCreate();
}

TFrm_Main::~TFrm_Main()
{
    ReleaseGlobalObjects();
    // The template index is written as the window goes.
    FreeTemplateManager();
    if (auto service = MultiInstance())
        service->DecrementProcessCount();
    if (GMainForm == this)
        GMainForm = nullptr;
}

void TFrm_Main::FormCreate()
{
    setWindowTitle(QStringLiteral("Wirefold"));
    FUserLibHasLoaded = false;
    setWindowState(windowState() | Qt::WindowMaximized);
    if (auto service = MultiInstance()) {
        service->RefreshServiceState();
        service->IncrementProcessCount();
    }
    // The page image cache lives as long as the window (its clean-up starts now).
    FCacheManager = std::make_unique<TWireCacheManager>();
    SetCacheManager(FCacheManager.get());
    FFunctionModules = std::make_unique<TFunctionModules>();
    SetFunctionModules(FFunctionModules.get());
    FPageController = new TPageController(this);
    FProjects = std::make_unique<TProjectFlows>(*this);
    FCloseFlow = std::make_unique<TWindowCloseFlow>(*this);
    FPersonalCloud = std::make_unique<TPersonalCloudFlows>(*this);
    FTeam = std::make_unique<TTeamFlows>(*this);
    FAccount = std::make_unique<TAccountFlows>(*this);
    FTemplates = std::make_unique<TTemplateFlows>(*this);
    FInserter = std::make_unique<TPageInserter>(*this);
    connect(FInserter.get(), &TPageInserter::ProjectFileDropped, this,
            [this](const QString& AFileName) { OpenProjectFromFile(AFileName, true); });
    FPreview = std::make_unique<TWindowPreview>(*this);
    connect(FPreview.get(), &TWindowPreview::StateChanged, this, &TFrm_Main::PreviewStateChanged);
    FLinks = std::make_unique<TPageLinkBinding>(*this);
    FToolbar = std::make_unique<TMainToolbar>(*this);
    BuildLayout();
    CreateActions();
    connect(WireNotices(), &TWireNotices::PageLocked, this,
            [this](const TWirePageLockedMessage& AMessage) { SetPageIsLocked(!AMessage.IsCanEdit); });
    // Files dragged from outside are the window's (pictures, projects).
    setAcceptDrops(true);
}

std::shared_ptr<IMultiInstanceService> TFrm_Main::MultiInstance() const
{
    return TWireServices::Support<IMultiInstanceService>();
}

int TFrm_Main::ProcessCount() const
{
    // Without the shared state of instances this one is alone.
    auto service = MultiInstance();
    return service ? service->GetProcessCount() : 1;
}

void TFrm_Main::BuildLayout()
{
    // The tool bar is a painted strip above everything, not a tool bar area.
    Rect_Toolbar = new QWidget(this);
    Rect_Toolbar->setObjectName(QStringLiteral("Rect_Toolbar"));
    Rect_Toolbar->setFixedHeight(36);
    Fill(Rect_Toolbar, KToolbarFill);
    auto* bar = new QHBoxLayout(Rect_Toolbar);
    bar->setContentsMargins(0, 0, 8, 0);
    bar->setSpacing(4);
    Btn_Wirefold = new QToolButton(Rect_Toolbar);
    Btn_Wirefold->setObjectName(QStringLiteral("Btn_Wirefold"));
    Btn_Wirefold->setText(QStringLiteral("Wirefold"));
    Btn_Wirefold->setFixedWidth(136);
    Btn_Wirefold->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(Btn_Wirefold);
    FToolbar->Build(bar);
    Btn_LayExpand = FToolbar->LayExpandButton();
    FAccount->CreateUserAvatarButton(bar);
    setMenuWidget(Rect_Toolbar);

    auto* centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("Lay_Client"));
    auto* centreLayout = new QHBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    Splitter_Main = new TFilledSplitter(Qt::Horizontal, centre);
    Splitter_Main->setObjectName(QStringLiteral("Splitter_Main"));
    Splitter_Main->setHandleWidth(5);
    Splitter_Main->setChildrenCollapsible(false);
    centreLayout->addWidget(Splitter_Main);
    TStartupCommands startup;
    startup.NewProject = [this](TWireProjectType AType) { FProjects->CreateNewProject(AType); };
    startup.OpenProjectFile = [this] { FProjects->OpenProjectFromFile(); };
    startup.OpenProject = [this](const QString& APath) { FProjects->OpenProjectFromFile(APath, true); };
    startup.TeamProjects = [this] { RunAction(QStringLiteral("Act_EnterpriseProjects")); };
    startup.TeamMembers = [this] { RunAction(QStringLiteral("Act_EnterpriseMember")); };
    startup.CloudProjects = [this] { RunAction(QStringLiteral("Act_CloudProjectManage")); };
    startup.SampleProjects = [this] { FTemplates->ShowSampleProjects(); };
    // The start page lies over the centre rather than in its layout, so that the panels
    // and the page area keep their sizes while no project is open.
    FStartPage = new TFrameStartup(startup, centre);
    FStartPage->hide();
    FStartPage->RefreshBlogInfo(true);
    centre->installEventFilter(this);

    // Left: library bar, libraries, then the project panel (page tree).
    Rect_LeftPanel = new QWidget(Splitter_Main);
    Rect_LeftPanel->setObjectName(QStringLiteral("Rect_LeftPanel"));
    Fill(Rect_LeftPanel, KLeftPanelFill);
    Rect_LeftPanel->setMinimumWidth(210);
    Rect_LeftPanel->setMaximumWidth(400);
    auto* left = new QVBoxLayout(Rect_LeftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    KVSplitter_Project = new TFilledSplitter(Qt::Vertical, Rect_LeftPanel);
    KVSplitter_Project->setObjectName(QStringLiteral("KVSplitter_Project"));
    KVSplitter_Project->setHandleWidth(5);
    KVSplitter_Project->setChildrenCollapsible(false);
    BuildLibraries(KVSplitter_Project);
    Lay_Project_Container = new QWidget(KVSplitter_Project);
    Lay_Project_Container->setObjectName(QStringLiteral("Lay_Project_Container"));
    auto* project = new QVBoxLayout(Lay_Project_Container);
    project->setContentsMargins(0, 0, 0, 0);
    project->setSpacing(0);
    // The page tree widget builds itself inside the project panel's Lay_Tree (its maker is
    // registered with the project manager); the master list inside the masters library.
    Frame_ProjectPanel = new TFrame_ProjectPanel(Lay_Project_Container, [this] { return FProjectManager.get(); });
    Frame_ProjectPanel->FOnMindMapClick = [this] { ShowMindMap(); };
    Frame_ProjectPanel->FOnPageTemplateClick = [this] { ShowNewTemplatePage(); };
    Frame_ProjectPanel->FOnContributorsClick = [this](const QString& ASyncID, const QString& ATitle, int AAuthor) {
        ShowProjectContributors(ASyncID, ATitle, AAuthor);
    };
    Frame_ProjectPanel->FOnLibsExpandChange = [this](TLibsExpandState AState) { SetLibsExpandState(AState); };
    Lay_Tree = Frame_ProjectPanel->TreeArea();
    project->addWidget(Frame_ProjectPanel, 1);
    // However far the libraries grow, a few rows of the page tree stay in view.
    Lay_Project_Container->setMinimumHeight(138);
    KVSplitter_Project->addWidget(Lay_Libs);
    KVSplitter_Project->addWidget(Lay_Project_Container);
    KVSplitter_Project->setStretchFactor(0, 1);
    KVSplitter_Project->setStretchFactor(1, 1);
    KVSplitter_Project->setSizes({qMax(100, GetAppOption()->GetMainView()->ProjectSpliterPosition), 300});
    left->addWidget(KVSplitter_Project, 1);

    // Middle: the work area above a 26 px status bar.
    Lay_WorkMain = new QWidget(Splitter_Main);
    Lay_WorkMain->setObjectName(QStringLiteral("Lay_WorkMain"));
    auto* work = new QVBoxLayout(Lay_WorkMain);
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    Lay_WorkArea = new QWidget(Lay_WorkMain);
    Lay_WorkArea->setObjectName(QStringLiteral("Lay_WorkArea"));
    auto* workArea = new QVBoxLayout(Lay_WorkArea);
    workArea->setContentsMargins(0, 0, 0, 0);
    work->addWidget(Lay_WorkArea, 1);
    Rect_StatusBar = new QWidget(Lay_WorkMain);
    Rect_StatusBar->setObjectName(QStringLiteral("Rect_StatusBar"));
    Rect_StatusBar->setFixedHeight(26);
    auto* status = new QHBoxLayout(Rect_StatusBar);
    status->setContentsMargins(8, 0, 8, 0);
    Lab_PageWokeStatus = new QLabel(Rect_StatusBar);
    Lab_PageWokeStatus->setObjectName(QStringLiteral("Lab_PageWokeStatus"));
    status->addWidget(Lab_PageWokeStatus);
    // Marks of links and interactions on the page, shown or hidden.
    Btn_ShowComLinksFlag = new QToolButton(Rect_StatusBar);
    Btn_ShowComLinksFlag->setObjectName(QStringLiteral("Btn_ShowComLinksFlag"));
    Btn_ShowComLinksFlag->setText(QStringLiteral("\u2691"));
    Btn_ShowComLinksFlag->setCheckable(true);
    Btn_ShowComLinksFlag->setAutoRaise(true);
    Btn_ShowComLinksFlag->setChecked(GetAppOption()->GetWorker()->IsShowComLinkFlag);
    connect(Btn_ShowComLinksFlag, &QToolButton::toggled, this, [this](bool AChecked) {
        TWorkerData* worker = GetAppOption()->GetWorker();
        worker->IsShowComLinkFlag = AChecked;
        worker->IsShowComInteractiveTargetFlag = AChecked;
        if (FPageWorker)
            FPageWorker->SetIsShowComLinkFlag(AChecked);
    });
    status->addWidget(Btn_ShowComLinksFlag);
    // The zoom box is made with the first page worker (InitZoomComboBox).
    Lay_Scale = new QWidget(Rect_StatusBar);
    Lay_Scale->setObjectName(QStringLiteral("Lay_Scale"));
    Lay_Scale->setFixedWidth(80);
    auto* scale = new QHBoxLayout(Lay_Scale);
    scale->setContentsMargins(0, 1, 0, 1);
    status->addWidget(Lay_Scale);
    FToolbar->BuildStatusBar(status);
    work->addWidget(Rect_StatusBar);

    // Right: the property panels over the outline.
    Pnl_Right = new QWidget(Splitter_Main);
    Pnl_Right->setObjectName(QStringLiteral("Pnl_Right"));
    Pnl_Right->setMinimumWidth(100);
    Pnl_Right->setMaximumWidth(600);
    auto* right = new QVBoxLayout(Pnl_Right);
    right->setContentsMargins(0, 0, 0, 0);
    auto* rightSplit = new TFilledSplitter(Qt::Vertical, Pnl_Right);
    rightSplit->setObjectName(QStringLiteral("Splitter_Right"));
    rightSplit->setHandleWidth(5);
    rightSplit->setChildrenCollapsible(false);
    Splitter_OutlineTree = rightSplit;
    QWidget* properties = NewRegion(rightSplit, QStringLiteral("Lay_Properties"), MessageTexts[msgMainPanelProperties]);
    // The inspector fills the property area below its title; it shows once a page is open.
    if (auto* layout = qobject_cast<QBoxLayout*>(properties->layout())) {
        layout->setContentsMargins(0, 6, 0, 0);
        layout->itemAt(0)->widget()->setContentsMargins(8, 0, 8, 0);
        delete layout->takeAt(1);
        // The property panels and the help frame take turns below the title.
        Pnl_Props = new QWidget(properties);
        Pnl_Props->setObjectName(QStringLiteral("Pnl_Props"));
        auto* props = new QVBoxLayout(Pnl_Props);
        props->setContentsMargins(0, 0, 0, 0);
        Tx_SelComName = new QLabel(Pnl_Props);
        Tx_SelComName->setObjectName(QStringLiteral("Tx_SelComName"));
        Tx_SelComName->setContentsMargins(8, 2, 8, 2);
        Tx_SelComName->setTextFormat(Qt::PlainText);
        props->addWidget(Tx_SelComName);
        FPropContainer = new TWirePropPanelContainer(Pnl_Props);
        FPropContainer->SetComStylePanel(new TFrameComStyleLibrary(FPropContainer));
        props->addWidget(FPropContainer, 1);
        layout->addWidget(Pnl_Props, 1);
        Pnl_Help = new QWidget(properties);
        Pnl_Help->setObjectName(QStringLiteral("Pnl_Help"));
        auto* help = new QVBoxLayout(Pnl_Help);
        help->setContentsMargins(0, 0, 0, 0);
        FFrame_Help = new TFrame_Help(Pnl_Help);
        help->addWidget(FFrame_Help);
        layout->addWidget(Pnl_Help, 1);
        Pnl_Help->hide();
        FPropContainer->HideSelf();
        FInspectorView = std::make_unique<TInspectorPageView>(FPropContainer, FPageController);
        FPageController->AddView(FInspectorView.get());
        BindInteractionPanels();
    }
    rightSplit->addWidget(properties);
    QWidget* outline = NewRegion(rightSplit, QStringLiteral("Lay_Outline"), MessageTexts[msgMainPanelOutline]);
    if (auto* layout = qobject_cast<QBoxLayout*>(outline->layout())) {
        delete layout->takeAt(1);
        FOutline = new TOutlineTreeView(outline);
        // The row menu shows the component commands as the rows' selection and state decide.
        connect(FOutline, &TOutlineTreeView::ItemMenuShowing, this,
                [this] { FollowCommandSignals(TCommandSignals(TCommandSignal::Selection) | TCommandSignal::Page); });
        // The outline's own title bar names it and holds its size switch.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->itemAt(0)->widget()->hide();
        layout->addWidget(FOutline, 1);
        FOutlineView = std::make_unique<TOutlinePageView>(FOutline);
        FPageController->AddView(FOutlineView.get());
    }
    rightSplit->addWidget(outline);
    right->addWidget(rightSplit);

    Splitter_Main->addWidget(Rect_LeftPanel);
    Splitter_Main->addWidget(Lay_WorkMain);
    Splitter_Main->addWidget(Pnl_Right);
    Splitter_Main->setStretchFactor(1, 1);
    setCentralWidget(centre);

    Timer_Idel = new QTimer(this);
    Timer_Idel->setObjectName(QStringLiteral("Timer_Idel"));
    Timer_Idel->setSingleShot(true);
    Timer_Idel->setInterval(0);
    connect(Timer_Idel, &QTimer::timeout, this, [this] { Timer_IdelTimer(); });
}

void TFrm_Main::CreateActions()
{
    struct TActionRow {
        const char* Name;
        TWireMessageID Text;
        bool Dots;
        QKeySequence Key;
        std::function<void()> Run;
    };
    const TActionRow rows[] = {
        {"Act_ProjectNew", msgMainNewProject, false, QKeySequence(QStringLiteral("Ctrl+Shift+N")),
         [this] { FProjects->CreateNewProject(TWireProjectType::ptPersonalProject); }},
        {"Act_ProjectOpen", msgMainOpenProject, true, QKeySequence(QStringLiteral("Ctrl+O")),
         [this] { FProjects->OpenProjectFromFile(); }},
        {"Act_ProjectSave", msgSave, false, QKeySequence(QStringLiteral("Ctrl+S")), [this] { FProjects->SaveProject(); }},
        {"Act_ProjectClose", msgMainCloseProject, false, QKeySequence(QStringLiteral("Ctrl+W")),
         [this] {
             FCloseFlow->SetTrigger(TProjectCloseTrigger::_ctCustom);
             FProjects->CloseProject(true);
         }},
        {"Act_ProjectHistory", msgBackupCaption, true, QKeySequence(), [this] { FProjects->ShowBackups(); }},
        {"Act_Exit", msgExit, false, QKeySequence(), [this] { close(); }},
    };
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Pop_MainHot"));
    for (const TActionRow& row : rows) {
        auto* action = new QAction(MessageTexts[row.Text] + (row.Dots ? QStringLiteral("...") : QString()), this);
        action->setObjectName(QString::fromLatin1(row.Name));
        action->setProperty("textId", int(row.Text));
        action->setProperty("textSuffix", row.Dots ? QStringLiteral("...") : QString());
        action->setShortcut(row.Key);
        action->setShortcutContext(Qt::WindowShortcut);
        const auto run = row.Run;
        // Every command passes here, so a suspended list stops them all at once.
        connect(action, &QAction::triggered, this, [this, run] {
            if (!FActionListSuspended)
                run();
        });
        addAction(action);
        if (QString::fromLatin1(row.Name) == QLatin1String("Act_Exit") ||
            QString::fromLatin1(row.Name) == QLatin1String("Act_ProjectSave") ||
            QString::fromLatin1(row.Name) == QLatin1String("Act_ProjectHistory"))
            menu->addSeparator();
        menu->addAction(action);
    }
    AddNewWindowEntry(menu, Action(QStringLiteral("Act_ProjectSave")));
    Btn_Wirefold->setMenu(menu);
    FPersonalCloud->Create();
    CreateActionCatalogue();
    FPersonalCloud->AddCloudMenus(menu);
    FTeam->AddTeamMenus(menu);
    AddDesignMenu(menu);
    // The catalogue's commands of the logo menu, before the window's last entry.
    if (QAction* exit = Action(QStringLiteral("Act_Exit")))
        if (QAction* replace = Action(QStringLiteral("Act_Replace"))) {
            menu->insertAction(exit, replace);
            if (QAction* command = Action(QStringLiteral("Act_MindMap")))
                menu->insertAction(exit, command);
            menu->insertSeparator(exit);
        }
    // The exports in a sub-menu of their own (the team project's personal file after its
    // separator, which collapses away with it for a personal project), then printing.
    if (QAction* exit = Action(QStringLiteral("Act_Exit"))) {
        auto* exports = new QMenu(MessageTexts[msgExport], menu);
        exports->setObjectName(QStringLiteral("Mu_Export"));
        exports->menuAction()->setObjectName(QStringLiteral("Mu_Export"));
        for (const char* name : {"Act_ExportImages", "Act_ExportHtml", "Act_ExportApp", "Act_ExportTree", "-",
                                 "Act_EnterpriseExportMP"}) {
            if (qstrcmp(name, "-") == 0)
                exports->addSeparator();
            else if (QAction* a = Action(QString::fromLatin1(name)))
                exports->addAction(a);
        }
        menu->insertMenu(exit, exports);
        if (QAction* print = Action(QStringLiteral("Act_PrintCurrentPage")))
            menu->insertAction(exit, print);
    }
    FTemplates->AddTemplateMenuEntries(menu);
    AddRecentMenu(menu, Action(QStringLiteral("Act_ProjectOpen")));
    AddHelpMenuEntries(menu);
    FAccount->CreateLanguageMenu(menu);
    WirePanels();
}

QAction* TFrm_Main::Action(const QString& AName) const
{
    return findChild<QAction*>(AName, Qt::FindDirectChildrenOnly);
}

void TFrm_Main::RunAction(const QString& AName)
{
    if (QAction* action = Action(AName); action && action->isEnabled())
        action->trigger();
}

void TFrm_Main::Initialize()
{
    AppInit();
}

void TFrm_Main::AppInit()
{
    // 1. The work area and the tool bar wait for the first show.
    Lay_WorkMain->setVisible(false);
    Rect_Toolbar->setVisible(false);
    // 2. Temporary folders.
    QDir().mkpath(GetTempFolder());
    QDir().mkpath(QDir(GetUserDataFolder()).filePath(QStringLiteral("temp")));
    // 4. Flags and the application status.
    FFirstShowTerthingNotify = true;
    FCanStartApp = true;
    FStatusConnection = connect(AppStatusManager(), &TWireAppStatusManager::Change, this, [this] { DoAppStatusChange(); });
    // 5, 6. Fonts and the global colour swatches.
    GetFontManager();
    ColorsManager().Load();
    // 7. Size before the window manager maximises it.
    resize(1200, 700);
    if (IsPreviewAppMode())
        FPreview->CoverWindow();
    // 8. Account: the user manager reports to this window, then signs in from the profile.
    TWireLogger::SetEnabled(true);
    TUserManager* users = UserManager();
    users->SetEnabled(!IsPreviewAppMode());
    users->OnLoginStateChange = [this](TLoginStatus AStatus) { FAccount->DoLoginStateChange(AStatus); };
    users->OnRefreshUserInfoChange = [this](QObject*, TLoginStatus AStatus) { FAccount->DoLoginStateChange(AStatus); };
    users->OnQuit = [this](QObject*) { close(); };
    users->OnNewRegisterUser = [](TUserInfo*) {};
    users->OnBeforeLogout = [this](QObject*, bool& ACanLogout) { FCloseFlow->BeforeLogout(ACanLogout); };
    users->OnAfterLogout = [this](QObject*) { FAccount->AfterLogout(); };
    AccessManager();
    users->AutoLoginUser();
    // 10. The component catalogue: without it nothing can be placed on a page.
    TWireComModelManager& models = TWireComModelManager::Instance();
    models.Init(GetAppOption()->ComponentSkinType);
    if (!models.Load())
        throw ETavrenError(QStringLiteral("Cannot load component model file(coms.model)."));
    // 15-18. Panels (the left one as wide as the user left it) and the work container.
    const int leftWidth = qBound(210, GetAppOption()->LeftPanelExpandWidth, 400);
    const int rightWidth = StartRightPanelWidth();
    Splitter_Main->setSizes({leftWidth, qMax(1, width() - leftWidth - rightWidth), rightWidth});
    Rect_LeftPanel->setVisible(false);
    CreatePageWorkContainer();
    // The catalogue lists, from the models just loaded, and the buttons' hints.
    FillCatalogLists();
    SwitchLibrary(TLibType::LtCom);
    SetLibsExpandState(GetAppOption()->GetMainView()->LibsPanelExpandState);
    BindOutline();
    SetMainHints();
    // 21. Page-link dragging and the hover arrows of links.
    FLinks->CreateManager();
    // Focus changes switch the editing shortcuts (page tree versus canvas).
    FFocusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANew) { FormFocusChanged(ANew); });
}

// ---- first show -------------------------------------------------------------------------

void TFrm_Main::showEvent(QShowEvent* AEvent)
{
    TWireForm::showEvent(AEvent);
    // A modal sign-in or a close inside the show event itself is fragile: run it queued.
    if (GIsFirstShowDone || FFirstShowQueued)
        return;
    FFirstShowQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        FFirstShowQueued = false;
        FormShow();
    }, Qt::QueuedConnection);
}

void TFrm_Main::FormShow()
{
    if (GIsFirstShowDone)
        return;
    Rect_Toolbar->setVisible(true);
    Lay_WorkMain->setVisible(true);
    FWorkerFixViewAreaSize = QSizeF(FPageWorkArea->viewport()->size());
    SetProjectOpenState(false);
    TAppOption* options = GetAppOption();
    bool openBackups = false;
    if (!IsPreviewAppMode() && ProcessCount() == 1 && options->IsPromptProjectExceptionSave
        && !options->OpenProjectFilename.isEmpty()) {
        // The note leads to where the project can be restored from.
        TAlert::YesNo(MessageTexts[msgMainProjectLastTimeSaveFailed] + QStringLiteral("\r\n\r\n")
                      + MessageTexts[msgMainOpenBackupsNow]);
        openBackups = AlertModalResult == mrYes;
        options->OpenProjectFilename.clear();
        options->IsPromptProjectExceptionSave = false;
        options->Save();
    }
    // The project of the command line opens before the sign-in gate.
    const QStringList args = QCoreApplication::arguments();
    const QString demo = IsPreviewAppMode() ? PreviewAppRestoreParams().ProjectPath : QString();
    if (!demo.isEmpty() && QFileInfo(demo).isFile())
        FProjects->OpenProjectFromFile(demo, false); // the project a demo package carries
    else if (args.size() > 1 && !args.at(1).isEmpty() && QFileInfo(args.at(1)).isFile())
        FProjects->OpenProjectFromFile(QFileInfo(args.at(1)).absoluteFilePath(), true);
    // 7. A player runs its prototype at once (whether the window is active yet or not).
    if (IsPreviewAppMode()) {
        FCommands->Evaluate(QStringLiteral("Act_Preview"));
        QAction* run = Action(QStringLiteral("Act_Preview"));
        if (!run || !run->isEnabled())
            throw ETavrenError(QStringLiteral("run not error."));
        FPreview->Run();
    }
    try {
        DoRuningAdditionTaskWhenFormShow();
        GIsFirstShowDone = true;
        ReleaseStartMemory();
        if (openBackups && FCanStartApp)
            QMetaObject::invokeMethod(this, [this] { FProjects->ShowBackups(); }, Qt::QueuedConnection);
    } catch (...) {
        MainLog()->Error(QStringLiteral("FormShow DoRuningAdditionTaskWhenFormShow error. ")
                         + ExceptionMessage(std::current_exception()));
        throw;
    }
}

void TFrm_Main::ReleaseStartMemory()
{
#ifdef __GLIBC__
    // The start builds and frees much (every kind drawn once for the catalogue, the icon
    // libraries for one of them): once the events queued by the first show have run, the
    // free pages amid the heap go back to the system. Once only; the allocator is not
    // retuned, as trimming on every free would slow the writers. Once per process too: a
    // later window (the test suites make one per test) starts on a heap already trimmed,
    // and trimming again only hands back pages its own start faults in anew.
    static bool trimmed = false;
    if (trimmed)
        return;
    trimmed = true;
    QTimer::singleShot(0, this, [] { malloc_trim(0); });
#endif
}

void TFrm_Main::DoRuningAdditionTaskWhenFormShow()
{
    TUserManager* users = UserManager();
    if (!IsPreviewAppMode() && !users->CheckLogin(false)) {
        if (ProcessCount() <= 1) {
            if (!users->CheckLogin(true)) {
                QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
                return;
            }
        } else {
            TAlert::Ok(MessageTexts[msgMainLoginWirefoldAlert]);
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
            return;
        }
    }
    if (auto service = MultiInstance())
        service->RegisterUserNotification(users);
    // Libraries of older versions join the user's store before it loads.
    if (TUserInfo* user = users->CurrentUser())
        RunUserAssetsUpgrade(this, user->Email(), user->FID, user->FNickName);
    LoadUserLibs();
    // The template categories are asked for at once; the backup folder is measured once
    // the window has settled.
    if (!IsPreviewAppMode()) {
        FTemplates->StartTemplateTasks();
        CallByTimeOut(2000, [] { TBackupUtils::CheckBackupDiskSizeAndClean(); }, this);
    }
}

// ---- activation -------------------------------------------------------------------------

void TFrm_Main::changeEvent(QEvent* AEvent)
{
    TWireForm::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
}

void TFrm_Main::FormActivate()
{
    if (auto service = MultiInstance())
        service->RefreshServiceState();
    if (AppStatusManager()->AppStatus() == TWireAppStatus::asQuitApp)
        return;
    Timer_Idel->stop();
    if (FProjectManager && FProjectManager->IsUseBackup() && FIdleTimerTag == QLatin1String("Disable")) {
        if (IProjectBackupManager* backups = FProjectManager->BackupManager())
            backups->StartTimer();
    }
    FIdleTimerTag.clear();
    SetEditShortcutsEnabled(FPageWorker != nullptr);
    SetActionListSuspended(AppStatusManager()->AppStatus() != TWireAppStatus::asNormal);
    // Typing in place goes on where the user left it.
    if (TWireTextInputer* inputer = FPageWorker ? FPageWorker->TextInputer() : nullptr; inputer && inputer->isVisible()) {
        SetEditShortcutsEnabled(false);
        inputer->SetSelfFocus();
    }
}

void TFrm_Main::FormDeactivate()
{
    if (AppStatusManager()->AppStatus() == TWireAppStatus::asQuitApp)
        return;
    Timer_Idel->stop();
    Timer_Idel->setInterval(GetAppOption()->GetProject()->AutoBackupInternal * 60000 + 60000);
    Timer_Idel->start();
    if (FPageWorker)
        FPageWorker->HideTopLayer();
    SetEditShortcutsEnabled(false);
    SetActionListSuspended(true);
}

void TFrm_Main::Timer_IdelTimer()
{
    Timer_Idel->stop();
    FIdleTimerTag.clear();
    if (FProjectManager && FProjectManager->IsUseBackup() && FProjectManager->BackupManager()) {
        FProjectManager->BackupManager()->StopTimer();
        FIdleTimerTag = QStringLiteral("Disable");
    }
}

void TFrm_Main::DoAppStatusChange()
{
    const TWireAppStatus status = AppStatusManager()->AppStatus();
    if (FProjectManager) {
        if (IProjectDisplay* display = FProjectManager->Display()) {
            const bool busy = status == TWireAppStatus::asExporting || status == TWireAppStatus::asPreview
                              || status == TWireAppStatus::asSuspend;
            display->SetProjectStatus(busy ? TProjectStatus::psSuspended : TProjectStatus::psNormal);
        }
        if (IProjectBackupManager* backups = FProjectManager->BackupManager()) {
            if (!IsPreviewAppMode() && status == TWireAppStatus::asNormal && FProjectManager->IsUseBackup())
                backups->StartTimer();
            else
                backups->StopTimer();
        }
    }
    SetEditShortcutsEnabled(status == TWireAppStatus::asNormal && FPageWorker);
    SetActionListSuspended(status != TWireAppStatus::asNormal);
}

void TFrm_Main::FormFocusChanged(QWidget* ANew)
{
    if (AppStatusManager()->AppStatus() == TWireAppStatus::asQuitApp || !FPageWorker || !ANew)
        return;
    if (Lay_Project_Container->isAncestorOf(ANew)) {
        if (TWireGroup* group = FPageWorker->GetActiveGroup())
            group->SelNone(true);
        SetEditShortcutsEnabled(false);
    } else if (ANew->inherits("QLineEdit") || ANew->inherits("QTextEdit") || ANew->inherits("QPlainTextEdit")) {
        SetEditShortcutsEnabled(false);
    } else if (FPropContainer && FPropContainer->isAncestorOf(ANew)) {
        // The inspector's editors take their own keys (arrows in a drop-down).
        SetEditShortcutsEnabled(false);
    } else if (Lay_WorkArea->isAncestorOf(ANew)) {
        SetEditShortcutsEnabled(true);
    }
}

void TFrm_Main::resizeEvent(QResizeEvent* AEvent)
{
    TWireForm::resizeEvent(AEvent);
    FPreview->LayCover();
    if (AppStatusManager()->AppStatus() == TWireAppStatus::asQuitApp)
        return;
    if (FPageWorker) {
        FPageWorker->ReAlignScroll();
        CloseFormatPainter();
    }
}

void TFrm_Main::childEvent(QChildEvent* AEvent)
{
    TWireForm::childEvent(AEvent);
    // A dialog made with the window as owner holds the commands until the next activation.
    // The child is still being built when it is added: look at it once it is complete.
    if (AEvent->type() != QEvent::ChildAdded)
        return;
    const QPointer<QObject> child(AEvent->child());
    QMetaObject::invokeMethod(this, [this, child] {
        if (child && child->inherits("QDialog"))
            SetActionListSuspended(true);
    }, Qt::QueuedConnection);
}

void TFrm_Main::SetActionListSuspended(bool AValue)
{
    FActionListSuspended = AValue;
}


// ---- closing ----------------------------------------------------------------------------

void TFrm_Main::closeEvent(QCloseEvent* AEvent)
{
    if (!FCloseFlow->QueryClose()) {
        AEvent->ignore();
        return;
    }
    FormClose();
    AEvent->accept();
    TWireForm::closeEvent(AEvent);
}

void TFrm_Main::FormClose()
{
    TAppOption* options = GetAppOption();
    if (Rect_LeftPanel->isVisible())
        options->LeftPanelExpandWidth = qRound(double(Rect_LeftPanel->width()));
    if (Pnl_Right->isVisible())
        options->RightPanelExpandWidth = qRound(double(Pnl_Right->width()));
    options->Save();
    // The run's text editor belongs to no window once this one goes.
    TTextInputManager::FreeSelf();
}

void TFrm_Main::ReleaseGlobalObjects()
{
    if (FReleased)
        return;
    FReleased = true;
    disconnect(FFocusConnection);
    disconnect(FStatusConnection);
    FreePageWorker();
    if (FFunctionModules) {
        FFunctionModules->CloseModalForms();
        SetFunctionModules(nullptr);
        FFunctionModules.reset();
    }
    if (FCacheManager) {
        FCacheManager->Save();
        SetCacheManager(nullptr);
        FCacheManager.reset();
    }
    FProjects->UnbindProject();
    ColorsManager().Save();
    TUserManager* users = UserManager();
    users->OnLoginStateChange = nullptr;
    users->OnRefreshUserInfoChange = nullptr;
    users->OnQuit = nullptr;
    users->OnBeforeLogout = nullptr;
    users->OnAfterLogout = nullptr;
    TNoticesManager::I()->Stop();
    // A quitting process leaves the status as it found it for the next window.
    RestoreAppStatus(TWireAppStatus::asQuitApp);
    // A player leaves nothing of its unpacked package behind.
    if (IsPreviewAppMode() && !PreviewAppRestoreParams().PreviewDir.isEmpty())
        QDir(PreviewAppRestoreParams().PreviewDir).removeRecursively();
    // Old temporary files go when the last instance ends.
    if (auto service = MultiInstance(); !service || service->IsNeedCleanTemp())
        DeleteOldFiles(GetTempFolder(), 7);
}

// ---- routes to the project flows --------------------------------------------------------

void TFrm_Main::OpenProjectFromFile(const QString& AFileName, bool IsAlert)
{
    FProjects->OpenProjectFromFile(AFileName, IsAlert);
}

void TFrm_Main::UpdateCaption()
{
    FProjects->UpdateCaption();
}

#include "moc_FormMain.cpp"
