#pragma once
#include <optional>
// The main window of an instance: its life (creation, initialisation, first show,
// activation, closing), the one open project and the page worker that shows its open
// page. Its sources are split by topic: FormMain.cpp (life cycle), FormMain.PageWorker.cpp
// (work area); its flows are classes of their own: UProjectFlows.h (open, create, close),
// UWindowCloseFlow.h (closing with a sync first), UPersonalCloudFlows.h, UTeamFlows.h,
// UAccountFlows.h, UTemplateFlows.h.
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QPoint>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <QKeySequence>

#include "app/FrameStartup.h"
#include "app/UAccountFlows.h"
#include "app/UPersonalCloudFlows.h"
#include "app/UProjectFlows.h"
#include "app/UTeamFlows.h"
#include "app/UTemplateFlows.h"
#include "app/UWindowCloseFlow.h"
#include "app/UApplicationCommands.h"
#include "cloud/UCloudCommands.h"
#include "online/UTemplateCommands.h"
#include "editor/canvas/UCanvasCommands.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "components/kinds/UComponentCommands.h"
#include "editor/preview/UPreviewCommands.h"
#include "flowchart/UFlowChartCommands.h"
#include "PWirefold/Export/UExportCommands.h"
#include "libraries/ULibraryCommands.h"
#include "Libs/KvComs/UWireForm.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Pages/UWirePages.h"
#include "flowchart/UFlowChartPanel.h"
#include "mindmap/Presenter.MindMap.h"

class QAction;
class QMenu;
class QEvent;
class QLabel;
class QSplitter;
class QTimer;
class QToolButton;
class QCloseEvent;
class QKeyEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QResizeEvent;
class QShowEvent;
class QChildEvent;
class TFrame_LibButtonBar;
enum class TCropType;
class TWireCacheManager;
class TFunctionModules;
class TFrame_ComCatalog;
class TInteractiveEntry;
struct TInteractiveRecord;
class TWireComponent;
class TWireGroup;
class TWireLink;
class TWireLinks;
enum class TLibType;
namespace OptionTypes {
enum class TLibsExpandState;
}
using OptionTypes::TLibsExpandState;
class TWirePageWorker;
class TPageController;
class TInspectorPageView;
class TOutlinePageView;
class TWirePageWorkScrollArea;
class TWirePageWorkContainer;
class IMultiInstanceService;
enum class TWireAppStatus;

// The type of the open project (personal or team), for the whole process.
TWireProjectType CurrentProjectType();
void SetCurrentProjectType(TWireProjectType AValue);
// True once the first-show tasks of the main window succeeded.
bool IsFirstShowDone();

// What the window asks of the outside that later parts of the program provide: the
// open dialog's file, the new-project dialog. Tests put answers of their own here.
struct TMainFormDialogs {
    // The file chosen in the open dialog; empty when cancelled.
    std::function<QString(const QString& AFilter)> SelectOpenFile;
    // The file named in the save dialog (filter, proposed name); empty when cancelled.
    std::function<QString(const QString& AFilter, const QString& AProposed)> SelectSaveFile;
    // The new-project dialog: 1 creates (AParams filled), 11 opens the template in
    // APath, anything else does nothing.
    std::function<int(TWireProjectType AType, TWireProjectParams& AParams, QString& APath)> NewProject;
    // Starts a program on its own (no shell, no arguments); false when it did not start.
    std::function<bool(const QString& AProgram)> StartProgram;
};
void SetMainFormDialogs(TMainFormDialogs ADialogs);
TMainFormDialogs& MainFormDialogs();

// The window's parts and state as they are at the moment asked (a part the window makes
// anew later, such as the page worker, is asked for again): what tests and the window's
// own feature objects reach.
struct TMainParts {
    // ---- the project and its open page ----
    TProjectManager* ProjectManager = nullptr;
    TWirePageWorker* PageWorker = nullptr;
    TWirePageWorkScrollArea* PageWorkArea = nullptr;
    TWirePageWorkContainer* PageWorkContainer = nullptr;
    // Binds the open page to the inspector, the outline and the document.
    TPageController* PageController = nullptr;
    TCommandCatalogue* Commands = nullptr;
    // Distances on the canvas: made with the first page worker.
    class TMeasureMentManager* MeasureManager = nullptr;
    // The format painter's cover: made with the first page worker.
    class TFormatPainterLayer* FormatPainterLayer = nullptr;
    // The fixed bands of long phone and tablet pages (none in other projects).
    class TScrollClipManager* ScrollClipManager = nullptr;
    // Page links: link drags, target pages, the hover arrows of links.
    class TPageLinkBinding* Links = nullptr;
    // Puts new content on the open page: inserts, drops and pastes.
    class TPageInserter* Inserter = nullptr;
    // The page flow chart and the mind map while they cover the canvas.
    TFlowChartPanel* FlowChart = nullptr;
    TMindMapPresenter* MindMap = nullptr;
    // Running the prototype in the window.
    class TWindowPreview* Preview = nullptr;
    // The fixed bands of long pages over the canvas; exports and printing.
    class TScrollClipBands* ClipBands = nullptr;
    TFunctionModules* FunctionModules = nullptr;
    // ---- the columns and their panels ----
    // The columns: left panel, work area, right panel.
    QSplitter* MainSplitter = nullptr;
    QWidget* ToolBar = nullptr;
    class TMainToolbar* Toolbar = nullptr;
    // The tool bar's run and sync group, centred over the work area.
    QWidget* ToolbarCenter = nullptr;
    // The logo button that opens the main menu, the account button's group.
    QToolButton* LogoButton = nullptr;
    QWidget* AccountGroup = nullptr;
    // The page's room under the tool bar (the work area and its rulers).
    QWidget* WorkAreaPanel = nullptr;
    QWidget* StatusBar = nullptr;
    // The status bar's line for the open page, and its toggle of link marks.
    QLabel* PageStatusText = nullptr;
    QToolButton* LinkMarksToggle = nullptr;
    // The status bar's zoom box, made with the first page worker.
    class TPercentComboEdit* ZoomBox = nullptr;
    QWidget* LeftPanel = nullptr;
    QWidget* RightPanel = nullptr;
    QWidget* WorkMain = nullptr;
    QWidget* TreeContainer = nullptr;
    QWidget* MasterContainer = nullptr;
    QWidget* HelpPanel = nullptr;
    class TFrame_Help* HelpFrame = nullptr;
    class TFrame_ProjectPanel* ProjectPanel = nullptr;
    TFrame_LibButtonBar* LibButtonBar = nullptr;
    TFrame_ComCatalog* ComCatalog = nullptr;
    class TFrame_UserLibs* UserLibPanel = nullptr;
    class TLayoutPanel* LayoutPanel = nullptr;
    class TWirePropPanelContainer* PropContainer = nullptr;
    class TOutlineTreeView* Outline = nullptr;
    // What fills the window while no project is open.
    TFrameStartup* StartPage = nullptr;
    // The account button at the right end of the tool bar: the user's picture (grey while
    // nobody is signed in), the e-mail as its hint, a red badge with the number of unread
    // notices, blinking while an important one is unread.
    class TWireReviewMessageIcon* UserAvatarButton = nullptr;
    QWidget* NoticeBadge = nullptr;
    QLabel* NoticeCountText = nullptr;
    // ---- menus ----
    QMenu* RecentMenu = nullptr;
    QMenu* ComponentMenu = nullptr;
    QMenu* ProjectTreeMenu = nullptr;
    QMenu* GuideLineMenu = nullptr;
    // The language list (kept hidden while only one language is shipped).
    QMenu* LanguageMenu = nullptr;
    // ---- state ----
    TLibType CurrentLibType {};
    bool PageIsLocked = false;
    bool ActionListSuspended = false;
    QTimer* IdleTimer = nullptr;
    QString IdleTimerTag;
};

class TFrm_Main : public TWireForm,
                  public IWindowCommandHost,
                  public IEditCommandHost,
                  public IViewCommandHost,
                  public IComponentCommandHost,
                  public IPreviewCommandHost,
                  public IProjectViewCommandHost,
                  public IExportCommandHost,
                  public ILibraryCommandHost,
                  public IApplicationCommandHost {
    Q_OBJECT
public:
    explicit TFrm_Main(QWidget* AOwner = nullptr);
    ~TFrm_Main() override;

    // Runs AppInit; the caller ends the process when it raises (see FormCreate).
    void Initialize();

    // ---- projects (opening, creating, saving and closing: UProjectFlows.h) ----
    TProjectFlows* Projects() const { return FProjects.get(); }
    // Opens a project file (a missing one reported when IsAlert), as the project flows do.
    void OpenProjectFromFile(const QString& AFileName, bool IsAlert);
    void UpdateCaption() override;
    // The settings dialog over the open project (its page, work area and backups).
    void ShowAppSettings() override;
    // The logo menu's "Reopen": the recent project files that exist, the open one left
    // out, numbered, then "Clear all" (FormMain.Commands.cpp).
    void RebuildRecentMenu() override;

    // ---- page worker ----
    void CreatePageWorker(const TWireProjectParams& AParams);
    // The page flow chart over the window (its command), and ending it.
    void ShowFlowChart() override;
    // A PNG picture of the selected components saved to a file the user names.
    void SaveSelectionAsImage() override;
    void CloseFlowChart();
    // The page mind map over the window; closing it writes the edited tree back.
    void ShowMindMap() override;

    // ---- editing commands (FormMain.Actions.cpp) ----
    // Asks every command's rule afresh (the rules otherwise follow their announcements),
    // and tells the page's lock where the window's view of it differs.
    void UpdateActionStates();

    // ---- the personal cloud (UPersonalCloudFlows.h) and the close flow ----
    TPersonalCloudFlows* PersonalCloud() const { return FPersonalCloud.get(); }
    TWindowCloseFlow* CloseFlow() const { return FCloseFlow.get(); }

    // ---- page locks, the page's menus and panels ----
    // A team page that another member holds (or nobody) may not be edited here: locking
    // clears the selection. Outside a team project a page is never locked.
    void SetPageIsLocked(bool AValue);
    // Works out whether the user may edit the page and tells the window, the canvas, the
    // inspector and the outline (the page-locked notice), which close or open accordingly.
    void SendPageLockedMessage(TWirePage* APage);
    // Whether the user may edit the page: outside a team project, in a preview, or holding its lock.
    bool PageLockAllowsEdit(TWirePage* APage) const;
    // Pastes what the clipboard holds (TPageInserter::Paste).
    void PasteIntoPage(const QPointF& APoint, bool AFromPoint) override;
    // The component menu (with a selection) or the canvas menu at a screen point.
    void ShowEditMenu(const QPoint& AGlobalPos);

    // ---- panels and layout (FormMain.Panels.cpp) ----
    // Shows one library in the left panel (components, icons, masters, user libraries).
    void SwitchLibrary(TLibType AType);
    // Focuses the search box of the library shown.
    void FocusLibrarySearch();
    // Fills the catalogue lists from the component models of the current platform.
    void FillCatalogLists();
    void SetLeftPanelHidden(bool AHidden);
    // The split between the libraries and the page tree (normal, libraries only, tabs only).
    void SetLibsExpandState(TLibsExpandState AState);
    // The outline's row menu and its size in the right column (normal, or the whole column).
    void BindOutline();
    void SetOutlineExpandState(TLibsExpandState AState);
    void SetRightPanelHidden(bool AHidden);
    // The right column shows the property panels or the help frame.
    using TFuncPanelType = ::TFuncPanelType;
    void SwitchFuncPanel(TFuncPanelType AKind) override;
    TFuncPanelType CurrentFuncPanelType() const override { return FCurrentFuncPanelType; }
    // The project panel's page-template and contributors buttons.
    void ShowNewTemplatePage();
    void ShowProjectContributors(const QString& ASyncID, const QString& ATitle, int AAuthor);
    // The side-panel button's state and hint follow the panels.
    void UpdateLayoutButton();
    // Hints of the tool bar buttons (at start and after a language change).
    void SetMainHints();
    QWidget* LibraryPanel(TLibType AType) const;

    // ---- user libraries (FormMain.UserLibs.cpp) ----
    // Loads the signed-in user's component libraries and builds the "My Libraries" panel
    // the first time; false without a signed-in user.
    bool LoadUserLibs();
    // After a component was added to the library: the panel shows it, open on that library.
    void ShowAddedUserLib(class TWireUserLibAsset* ALib) override;

    // ---- editing tools ----
    // The format painter command: paints the selected component's style onto others.
    void StartFormatPainter() override;
    void CloseFormatPainter();
    // Crops or slices the single selected image (the tool ends with Enter, Esc or its bar).
    void StartImageCrop(TCropType AType) override;
    void EditSelectedRemark() override;
    void StopImageCrop();
    // Takes the shortcuts of every action but those named away, and gives them back.
    void SuspendActionShortcuts(const QStringList& AKeep);
    void RestoreActionShortcuts();

    // ---- running the prototype in the window (TWindowPreview) ----
    void RunPreviewCommand() override;
    void ToggleFullScreen() override;

    // ---- what tests and later parts reach ----
    TMainParts Parts() const;
    QAction* Action(const QString& AName) const override;
    // Runs the window's command when it may run now.
    void RunAction(const QString& AName);

    // ---- the account button, sign-in and sign-out, the language (UAccountFlows.h) ----
    TAccountFlows* Account() const { return FAccount.get(); }

    // The idle timer's work (the window stayed inactive for the backup interval).
    void Timer_IdelTimer();
    void FormActivate();
    void FormDeactivate();

signals:
    // A preview started or ended, or the next may start.
    void PreviewStateChanged();
    // The page flow chart or the mind map opened or closed over the canvas.
    void CoveringViewChanged();
    // A project opened or closed.
    void ProjectStateChanged();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void childEvent(QChildEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    // A master dropped from the master list is placed on the open page (the project
    // flows hear the project's events).
    void DoProjectCreateMasterEvent(TWireMasterPage* AMasterPage);

private:
    void FormCreate();
    void AppInit();
    void BuildLayout();
    void CreateActions();
    void CreateActionCatalogue();
    void BuildEditMenus();
    // The settings, the help pages, the shortcut list and the "Wirefold Classic" menu
    // (updates, web pages, about box) in the logo menu, before its last entry.
    void AddHelpMenuEntries(QMenu* AMenu);
    // The page tree's context menu: its entries hand page-tree actions to the tree.
    void BuildProjectTreeMenu();
    void PrepareProjectTreeMenu();
    // "New window" in the logo menu, before the entry named.
    void AddNewWindowEntry(QMenu* AMenu, QAction* ABefore);
    // The component menu's sample-text submenu of a single text area.
    void AddAutoFillMenu(QMenu* AMenu);
    // Fills the single selected text area anew or clears it, as one undo step.
    void AutoFillSelectedText(bool AClear);
    QPoint PageMenuScreenPoint() const override { return FComPopupMenuMousePos; }
    // The announcements the command rules follow: the window's own, and the page worker's.
    void FollowWindowSignals();
    void FollowWorkerSignals(TWirePageWorker* AWorker);
    // Evaluates the rules that follow these announcements, and the window's project rules.
    void FollowCommandSignals(TCommandSignals ASignals);
    // The component menu's picture fit entries, asked as it opens.
    void UpdateImageFitMenu();

    // IWindowCommandHost and the features' command hosts
    QWidget* CommandWindow() override { return this; }
    TWirePageWorker* CommandPageWorker() const override { return FPageWorker; }
    bool CoveringViewShown() const override { return FFlowChart || FMindMap; }
    TProjectManager* CommandProject() const override { return FProjectManager.get(); }
    TWirePageWorkContainer* CommandWorkContainer() const override { return FPageWorkContainer; }
    bool CommandPageLocked() const override { return FPageIsLocked; }
    bool HistoryFree() const override { return FPropContainer != nullptr; }
    bool CommandsSuspended() const override { return FActionListSuspended; }
    bool PreviewStartable() const override;
    bool TextEditHasKeyboard() const override;
    QPointF MenuPointInGroup() const override;
    TWireComponent* LockedComponentUnderMenu() const override;
    void ToggleDataFill() override;
    void SwitchToNextLibrary() override;
    TFunctionModules* CommandFunctionModules() const override { return FFunctionModules.get(); }
    void CommandRan() override;
    // "Reopen" after the open command of the logo menu.
    void AddRecentMenu(QMenu* AMenu, QAction* AAfter);
    void OnMenuItem_Recent_Click(QAction* AItem);
    void FormShow();
    void DoRuningAdditionTaskWhenFormShow();
    // Hands the heap pages the start freed back to the system, once, after the first show.
    void ReleaseStartMemory();
    void ReleaseGlobalObjects();
    void DoAppStatusChange();
    void FormClose();
    void FormFocusChanged(QWidget* ANew);
    void SetActionListSuspended(bool AValue);
    // The rules of the project, team and cloud commands (visibility and the new-project command).
    void ApplyProjectRules(bool APreview);
    void SetEditShortcutsEnabled(bool AValue);
    void SetProjectOpenState(bool AIsOpen);
    void BuildLibraries(QWidget* AParent);
    void WirePanels();
    // The tool bar and the status bar's controls.
    std::unique_ptr<class TMainToolbar> FToolbar;
    void ApplyPanelVisibility();
    void HandleEscape();
    void HandleSpaceDown();
    void InsertByShortcutLetter(const QString& AText);
    // The mouse in the work area's viewport, when it is over it.
    bool MouseInWorkArea(QPointF& AViewPoint) const;
    // Makes the zoom box the first time; it shows the worker's zoom and gives it its steps.
    void InitZoomComboBox();


    void CreatePageWorkContainer();
    void FreePageWorker();
    void BindWorkerEvents();
    // The link and interaction tabs: their changes go to the page's undo history.
    void BindInteractionPanels();
public:
    // A component chosen as an interaction target (from the interaction tab, or by a link
    // dropped on it): the user picks the event and command, the change is one step of the
    // page's history, and the inspector shows its interaction tab with the new entry.
    // AAsk asks for the event and command (the interaction settings dialog); true when it
    // filled the record.
    using TInteractionTargetAsk = std::function<bool(TWireComponent* ASource, TInteractiveEntry* AEntry,
                                                     const QString& ATargetID, const QString& AParamName,
                                                     const QVariant& AValue, TInteractiveRecord& ARecord)>;
    void ChooseInteractionTarget(TWireComponent* ASourceCom, TInteractiveEntry* AEntry, const QString& ANewTargetID,
                                 const QString& AParamName, const QVariant& AValue, const TInteractionTargetAsk& AAsk);
private:
    // The interaction settings dialog's question, as the interaction tab asks it.
    TInteractionTargetAsk AskInteractionTarget();
    // The link tab's new page: asks for it, makes it (a clone of the open page or a blank
    // one after it) and points the component's link at it, one step of the page's history.
    void CreatePageFromLink(const QString& AComID, TWireLink* ALink);
    // After an undo or redo the link and interaction tabs show the restored data.
    void AfterUndoRedo() override;
    // The status bar's line for the open page: project, page path and size (or that a
    // large project is being saved).
    void UpdatePageStatusText(bool ARepaint, bool ASaving);
    // The name of what is selected above the inspector: the page's title without a
    // selection, the component's name, or the names and count of several.
    void UpdateSelectionName();

    std::shared_ptr<IMultiInstanceService> MultiInstance() const;
    int ProcessCount() const;

    // layout (names as the rest of the window's parts use them)
    QWidget* Rect_Toolbar = nullptr;
    QToolButton* Btn_Wirefold = nullptr;
    QToolButton* Btn_LayExpand = nullptr;
    QWidget* Lay_User = nullptr;
    QSplitter* Splitter_Main = nullptr;
    QWidget* Rect_LeftPanel = nullptr;
    QWidget* Lay_Libs = nullptr;
    QWidget* Pnl_ResourceMain = nullptr;
    QWidget* Pnl_Coms = nullptr;
    QWidget* Pnl_Icons = nullptr;
    QWidget* Pnl_MyLibs = nullptr;
    TFrame_ComCatalog* FComCatalog = nullptr;
    QWidget* Lay_Scale = nullptr;
    QToolButton* Btn_ShowComLinksFlag = nullptr;
    class TPercentComboEdit* FZoomBox = nullptr;
    QSplitter* KVSplitter_Project = nullptr;
    // The properties above the outline in the right column.
    QSplitter* Splitter_OutlineTree = nullptr;
    // The right column's width at start: the one the user left, within its bounds.
    int StartRightPanelWidth() const;
    // The outline's height from its stored share of the column (at least 200 px by default).
    void ApplyOutlineHeight();
    TLibType FCurrentLibType {};
    bool FIsRuningSwitchLeftPanel = false;
    bool FKeyPress = false;
    QWidget* Lay_Project_Container = nullptr;
    class TFrame_ProjectPanel* Frame_ProjectPanel = nullptr;
    // What fills the window while no project is open.
    QPointer<TFrameStartup> FStartPage;
    QWidget* Lay_Tree = nullptr;
    QWidget* Pnl_Master = nullptr;
    QWidget* Lay_WorkMain = nullptr;
    QWidget* Lay_WorkArea = nullptr;
    QWidget* Rect_StatusBar = nullptr;
    QLabel* Lab_PageWokeStatus = nullptr;
    QLabel* Tx_SelComName = nullptr;
    QWidget* Pnl_Right = nullptr;
    QWidget* Pnl_Props = nullptr;
    QWidget* Pnl_Help = nullptr;
    class TFrame_Help* FFrame_Help = nullptr;
    TFuncPanelType FCurrentFuncPanelType = TFuncPanelType::fpProject;
    QTimer* Timer_Idel = nullptr;
    QString FIdleTimerTag;
    TFrame_LibButtonBar* FLibsButtonBar = nullptr;
    QMenu* Pop_coms = nullptr;
    TCommandCatalogue* FCommands = nullptr;
    class TLayoutPanel* FLayoutPanel = nullptr;
    class TWirePropPanelContainer* FPropContainer = nullptr;
    class TOutlineTreeView* FOutline = nullptr;
    QMenu* Pop_WorkPageContent = nullptr;
    QMenu* Pop_Projects = nullptr;
    QMenu* Mu_OpenRecent_Hot = nullptr;
    QPoint FComPopupMenuMousePos;
    QPointer<TWireComponent> FLockComInCurrentPos;
    Qt::WindowStates FStateBeforeFullScreen;

    std::unique_ptr<TProjectManager> FProjectManager;
    // The window's flows, each with the members it alone uses; they reach the window's
    // parts as its friends.
    std::unique_ptr<TProjectFlows> FProjects;
    std::unique_ptr<TWindowCloseFlow> FCloseFlow;
    std::unique_ptr<TPersonalCloudFlows> FPersonalCloud;
    std::unique_ptr<TTeamFlows> FTeam;
    std::unique_ptr<TAccountFlows> FAccount;
    std::unique_ptr<TTemplateFlows> FTemplates;
    friend class TProjectFlows;
    friend class TWindowCloseFlow;
    friend class TPersonalCloudFlows;
    friend class TTeamFlows;
    friend class TAccountFlows;
    friend class TTemplateFlows;
    // Puts new content on the open page (inserts, drops, pastes).
    std::unique_ptr<class TPageInserter> FInserter;
    // The design-system panel's menu entry (FormMain.Design.cpp).
    void AddDesignMenu(QMenu* ALogoMenu);
    // The open team project saved as a personal project file the user names.
    void SaveTeamProjectAsPersonal() override;
    // The same; with AOpen (the work of a team the user was taken out of) it is proposed in
    // the documents folder under the project's name and the saved file opens in place of
    // the team project. True when it was saved.
    bool SaveTeamProjectAsPersonalFile(bool AOpen);
    // Completes a picked interaction target through the trigger and command dialog.
    std::shared_ptr<class TInteractiveTargetComSelector> FInteractiveTargetComSelector;
    std::unique_ptr<TWireCacheManager> FCacheManager;
    // Exports and printing of the open project.
    std::unique_ptr<TFunctionModules> FFunctionModules;
    QPointer<TFlowChartPanel> FFlowChart;
    QPointer<TMindMapPresenter> FMindMap;
    void CloseMindMap(bool AChanged, const QString& APageID);
    TWirePageWorkScrollArea* FPageWorkArea = nullptr;
    TWirePageWorkContainer* FPageWorkContainer = nullptr;
    class TMeasureMentManager* FMeasureManager = nullptr;
    class TScrollClipBands* FClipBands = nullptr;
    // Turns a blank phone or tablet page between portrait and landscape (a page holding
    // components stays as it is and the user is told why).
    void ChangeScreenOrientation() override;
    class TFormatPainterLayer* FFormatPainterLayer = nullptr;
    // Shortcuts put aside while the format painter runs, each with the key it had.
    std::vector<std::pair<QPointer<QAction>, QList<QKeySequence>>> FActionEnableList;
    bool FShortcutsSuspended = false;
    QMenu* Pop_GuideLine = nullptr;
    QMenu* Pop_Ruler = nullptr;
    TWirePageWorker* FPageWorker = nullptr;
    TPageController* FPageController = nullptr;
    std::unique_ptr<TInspectorPageView> FInspectorView;
    std::unique_ptr<TOutlinePageView> FOutlineView;
    // Page links: link drags, target pages, the hover arrows of links.
    std::unique_ptr<class TPageLinkBinding> FLinks;
    QSizeF FWorkerFixViewAreaSize;
    QPointer<QObject> FPageBeforePreview;
    // The preview: one controller per run, freed after it ended; the view before it.
    std::unique_ptr<class TWindowPreview> FPreview;

    bool FCanStartApp = false;
    bool FFirstShowTerthingNotify = false;
    bool FUserLibHasLoaded = false;
    class TFrame_UserLibs* FUserLibPanel = nullptr;
    bool FActionListSuspended = false;
    bool FEditShortcutsEnabled = true;
    bool FFirstShowQueued = false;
    bool FReleased = false;
    bool FPageIsLocked = false;
    QMetaObject::Connection FFocusConnection;
    QMetaObject::Connection FStatusConnection;
};

// Project file names end with "wf" or "wft", in any case (no dot needed).
bool IsProjectFileName(const QString& AFileName);
// The bytes of another instance's "open" message for a file (UTF-16) and back.
QByteArray ProjectOpenMessageText(const QString& AFileName);
QString ProjectOpenMessageFileName(const QByteArray& AData);

// The running main window, none before it exists and after it is gone.
TFrm_Main* MainForm();
