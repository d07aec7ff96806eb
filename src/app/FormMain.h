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
class TWireComponent;
class TWireBaseIconAsset;
class TWireGroup;
class TWireLinks;
class TAddCmd;
class TWireLink;
class TInteractiveEntry;
struct TInteractiveRecord;
struct TTriggerRecord;
struct TDragObject;
enum class TDragOperation;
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
    QMenu* RecentMenu() const { return Mu_OpenRecent_Hot; }

    // ---- page worker ----
    void CreatePageWorker(const TWireProjectParams& AParams);
    // The page flow chart over the window (its command), and ending it.
    void ShowFlowChart() override;
    // A PNG picture of the selected components saved to a file the user names.
    void SaveSelectionAsImage() override;
    void CloseFlowChart();
    // The page-tree export dialog over the open project.
    TFlowChartPanel* FlowChart() const { return FFlowChart; }
    // The page mind map over the window; closing it writes the edited tree back.
    void ShowMindMap() override;
    TMindMapPresenter* MindMap() const { return FMindMap; }
    // Binds the open page to the inspector, the outline and the document.
    TPageController* PageController() const { return FPageController; }

    // ---- editing commands (FormMain.Actions.cpp) ----
    // Asks every command's rule afresh (the rules otherwise follow their announcements),
    // and tells the page's lock where the window's view of it differs.
    void UpdateActionStates();
    TCommandCatalogue* Commands() const { return FCommands; }

    // ---- the personal cloud (UPersonalCloudFlows.h) and the close flow ----
    TPersonalCloudFlows* PersonalCloud() const { return FPersonalCloud.get(); }
    TWindowCloseFlow* CloseFlow() const { return FCloseFlow.get(); }

    // ---- page locks, the page's menus and panels ----
    // A team page that another member holds (or nobody) may not be edited here: locking
    // clears the selection. Outside a team project a page is never locked.
    void SetPageIsLocked(bool AValue);
    bool PageIsLocked() const { return FPageIsLocked; }
    // Works out whether the user may edit the page and tells the window, the canvas, the
    // inspector and the outline (the page-locked notice), which close or open accordingly.
    void SendPageLockedMessage(TWirePage* APage);
    // Whether the user may edit the page: outside a team project, in a preview, or holding its lock.
    bool PageLockAllowsEdit(TWirePage* APage) const;
    // Pastes what the clipboard holds: text as a text area, a component sheet as its
    // components (at the point, or where the sheet chooses when the point is zero).
    void PasteIntoPage(const QPointF& APoint, bool AFromPoint) override;
    // The component menu (with a selection) or the canvas menu at a screen point.
    void ShowEditMenu(const QPoint& AGlobalPos);
    QMenu* ComponentMenu() const { return Pop_coms; }
    class TLayoutPanel* LayoutPanel() const { return FLayoutPanel; }
    class TWirePropPanelContainer* PropContainer() const { return FPropContainer; }
    class TOutlineTreeView* Outline() const { return FOutline; }
    QMenu* ProjectTreeMenu() const { return Pop_Projects; }

    // ---- panels and layout (FormMain.Panels.cpp) ----
    // Shows one library in the left panel (components, icons, masters, user libraries).
    void SwitchLibrary(TLibType AType);
    TLibType CurrentLibType() const { return FCurrentLibType; }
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
    // Lays the tool bar out: the run and sync group centred over the work area, the buttons
    // that find no room folded into the "»" menu (the left group's from its end first).
    void CenterToolbarGroup();
    // The tool bar buttons folded into the "»" menu, in the bar's order.
    QList<QToolButton*> FoldedToolButtons() const;
    TFrame_ComCatalog* ComCatalog() const { return FComCatalog; }
    QWidget* LibraryPanel(TLibType AType) const;
    QWidget* ToolbarCenter() const { return Lay_Toolbar_center; }
    class TPercentComboEdit* ZoomBox() const { return FZoomBox; }

    // ---- inserting content (FormMain.Insert.cpp) ----
    // A new component of the type at the point (active group coordinates), grid-snapped,
    // with one undo step when asked; none when refused.
    TWireComponent* InsertComponentByType(const QString& ATypeID, const QPointF& APoint, bool AIsAddUndo);
    // An "Icon" component showing the library icon, at the point of the active group (the
    // view's corner when none), as one undo step; the icon becomes a recent one.
    TWireComponent* InsertIconAsset(TWireBaseIconAsset* AAsset, std::optional<QPointF> AGroupPoint = std::nullopt);
    // Runs AMake (it makes the component and records it in the command) as one undoable
    // insertion into the active group; the new component ends selected.
    TWireComponent* InsertAsOneStep(const QString& AWhat, const std::function<TWireComponent*(TWireGroup*, class TAddCmd&)>& AMake);
    // An instance of the master on the open page (at the view's corner without a point), one undo step.
    TWireComponent* InsertMasterPage(TWireMasterPage* AMaster, std::optional<QPointF> AGroupPoint = std::nullopt);
    // The components of a user library's sheet on the open page at the point of the active
    // group ((12, 12) without one), as one undo step, selected; false when nothing was
    // placed (a sheet that is gone or damaged is reported).
    bool InsertUserLibComponent(class TWireUserLibComAsset* AAsset, std::optional<QPointF> AGroupPoint = std::nullopt,
                                int AUpgradeKind = 4);
    // Loads the signed-in user's component libraries and builds the "My Libraries" panel
    // the first time; false without a signed-in user.
    bool LoadUserLibs();
    class TFrame_UserLibs* UserLibPanel() const { return FUserLibPanel; }
    // After a component was added to the library: the panel shows it, open on that library.
    void ShowAddedUserLib(class TWireUserLibAsset* ALib) override;
    // A component placed by command: at the view corner, or at the content point given;
    // recorded as one undo step and selected.
    TWireComponent* InsertComponentAt(const QString& ATypeID, bool AAtViewCorner, float Y = 0, float X = 0);
    // The work area's part in the window's own drag: catalogue entries are copied in.
    void DoWorkerDragOver(const TDragObject& AData, const QPointF& AViewPoint, TDragOperation& AOperation);
    void DoWorkerDragDrop(const TDragObject& AData, const QPointF& AViewPoint);
    // A picture file placed at the point (active group coordinates) as an image or a GIF,
    // recorded into ACommand when given, else as an undo step of its own; none when it
    // cannot be loaded (AMessage then says why).
    TWireComponent* InsertImageFile(const QString& AFileName, const QPointF& APoint, QString& AMessage,
                                    TAddCmd* ACommand = nullptr);
    // An SVG file placed as a drawing, recorded as InsertImageFile does.
    TWireComponent* InsertSvgFile(const QString& AFileName, const QPointF& APoint, QString& AMessage,
                                  TAddCmd* ACommand = nullptr);
    // Whether files dragged from outside can be dropped on the page.
    bool CanDropFiles(const QStringList& AFiles) const;
    // Files dropped from outside at a point of the work area's viewport: a project opens,
    // pictures are placed 30 px apart, anything else is refused with a message.
    void DropFiles(const QStringList& AFiles, const QPointF& AViewPoint);
    // Ends the page's hand panning when it is on.
    void StopWorkerDragging();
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
    // A worker without an open page: says so.
    void ShowPageErrorHint();

    // ---- page links (FormMain.Links.cpp) ----
    class TWireLinkDragManager* LinkDragManager() const { return FLinkDragManager; }
    // Goes to a link's target page; a page that is gone is reported and the component's
    // links to it are emptied.
    void OnWorkerSkipToTargetPage(const QString& AComID, const QString& ATargetPageID);
    // Shows (or hides) the card of a link's target page at a point of the window.
    void OnPageLinkPanelShowTargetPageThumb(TWireLink* ALink, const QPointF& APos, bool AIsShow);
    // Asks for the event and command of a new interaction target and records them (the
    // interaction settings dialog); true when something was recorded.
    using TInteractiveTargetSelector = std::function<bool(TWireComponent* ASource, TInteractiveEntry* AEntry,
                                                          const QString& ATargetID, const QString& AParamName,
                                                          const QVariant& AValue, TInteractiveRecord& ARecord)>;
    void SetInteractiveTargetSelector(TInteractiveTargetSelector AValue) { FInteractiveTargetSelector = std::move(AValue); }

    // ---- what tests and later parts reach ----
    TProjectManager* ProjectManager() const { return FProjectManager.get(); }
    TWirePageWorker* PageWorker() const { return FPageWorker; }
    TWirePageWorkScrollArea* PageWorkArea() const { return FPageWorkArea; }
    // Distances on the canvas: made with the first page worker.
    class TMeasureMentManager* MeasureManager() const { return FMeasureManager; }
    // The fixed bands of long phone and tablet pages (none in other projects).
    class TScrollClipManager* ScrollClipManager() const;
    // The format painter's cover: made with the first page worker.
    class TFormatPainterLayer* FormatPainterLayer() const { return FFormatPainterLayer; }
    TWirePageWorkContainer* PageWorkContainer() const { return FPageWorkContainer; }
    QMenu* GuideLineMenu() const { return Pop_GuideLine; }
    TFrame_LibButtonBar* LibButtonBar() const { return FLibsButtonBar; }
    QWidget* TreeContainer() const { return Lay_Tree; }
    class TFrame_ProjectPanel* ProjectPanel() const { return Frame_ProjectPanel; }
    class TFrame_Help* HelpFrame() const { return FFrame_Help; }
    QWidget* HelpPanel() const { return Pnl_Help; }
    QWidget* MasterContainer() const { return Pnl_Master; }
    QWidget* LeftPanel() const { return Rect_LeftPanel; }
    QWidget* RightPanel() const { return Pnl_Right; }
    QWidget* WorkMain() const { return Lay_WorkMain; }
    QWidget* ToolBar() const { return Rect_Toolbar; }
    QTimer* IdleTimer() const { return Timer_Idel; }
    QString IdleTimerTag() const { return FIdleTimerTag; }
    QAction* Action(const QString& AName) const override;
    TFrameStartup* StartPage() const { return FStartPage.data(); }
    // Runs the window's command when it may run now.
    void RunAction(const QString& AName);
    bool IsActionListSuspended() const { return FActionListSuspended; }
    // ---- running the prototype in the window (preview) ----
    class TWirePreviewController* PreviewController() const;
    bool CanStartPreview() const { return FCanStartPreview; }
    // The player's cover over the window until its prototype runs (none in the editor).
    QWidget* PreviewCover() const { return FPreviewCtrl; }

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
    void PasteClipboardText(const QPointF& APoint, const QString& AText);
    // JPEG and PNG files on the clipboard become images (at most five, 12 apart); true
    // when it held one, pasted or refused.
    bool PasteImageFiles(const QPointF& APoint, QList<TWireComponent*>& ACreated);
    // A picture on the clipboard becomes an image; ABitmapPresent says one was there.
    TWireComponent* PasteClipboardImage(const QPointF& APoint, bool& ABitmapPresent);
    QPointF MousePointInContent() const;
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
    // The tool bar and the status bar (FormMain.Toolbar.cpp).
    void BuildToolbarGroups(class QHBoxLayout* ABar);
    void BuildStatusBarControls(class QHBoxLayout* AStatus);
    void WireToolbar();
    // A button's own visibility, as its command's rules say (the layout may fold it still).
    void SetToolButtonWanted(QToolButton* AButton, bool AWanted);
    void FillToolbarMoreMenu(QMenu* AMenu);
    void UpdateFullScreenButton();
    void UpdateGroupChain(const QList<class TWireGroup*>& AChain);
    void SyncGroupBackgroundToggle();
    QWidget* Lay_Right_ToolBar = nullptr;
    QWidget* Lay_Toolbar_SysButton = nullptr;
    QToolButton* Btn_ToolbarMore = nullptr;
    QList<QPointer<QToolButton>> FFoldedToolButtons;
    QLabel* Lab_GroupChain = nullptr;
    QToolButton* Btn_Setting = nullptr;
    QToolButton* Btn_ShowEditGroupBackground = nullptr;
    QToolButton* Btn_ShowPropWindow = nullptr;
    // How components outside an edited group show when the status bar's toggle shows them.
    TFreezeState FShownFreezeState = TFreezeState::FsLightVisible;
    void ApplyPanelVisibility();
    void HandleEscape();
    void HandleSpaceDown();
    void InsertByShortcutLetter(const QString& AText);
    // The mouse in the work area's viewport, when it is over it.
    bool MouseInWorkArea(QPointF& AViewPoint) const;
    QPointF ViewCornerPoint() const;
    void FitImageSizeToPage(TWireComponent* ACom, const QSize& ANatural);
    // A new component whose default size is larger than the page is made to fit it; APoint
    // is where it was asked to go.
    void FitDefaultSizeToPage(TWireComponent* ACom, const QPointF& APoint);
    // A component put at the default spot moves to the first free spot of the visible page
    // when that spot is taken; it stays when there is none.
    void MoveToFreeSpot(TWireComponent* ACom);
    // Makes the zoom box the first time; it shows the worker's zoom and gives it its steps.
    void InitZoomComboBox();

    void CreateLinkDragManager();
    void HookLinkDragManager(TWireComponent* ACom);
    // Hooks a component's own events (its web address, the hover over its links) to the
    // window; with ARecursive the children of a group too.
    void BindComponentEvents(TWireComponent* ACom, bool ARecursive);
    void ShowComLinkTargets(TWireComponent* ASource, const TTriggerRecord& ATrigger);
    void HideComLinkTargets();

    void CreatePageWorkContainer();
    void FreePageWorker();
    void BindWorkerEvents();
    // The link list's handles of a single selected component drag links as the bars on
    // the canvas do.
    void HookInspectorLinkButtons(const QList<TWireComponent*>& ASelection);
    // The link and interaction tabs: their changes go to the page's undo history.
    void BindInteractionPanels();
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
    QToolButton* Btn_Save = nullptr;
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
    QWidget* Lay_Toolbar_center = nullptr;
    QWidget* Lay_Scale = nullptr;
    QToolButton* Btn_ShowComLinksFlag = nullptr;
    class TPercentComboEdit* FZoomBox = nullptr;
    QWidget* Lay_Left_Toolbar = nullptr;
    bool FLayingOutToolbar = false;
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
    // The design-system panel's menu entry (FormMain.Design.cpp).
    void AddDesignMenu(QMenu* ALogoMenu);
    // The open team project saved as a personal project file the user names.
    void SaveTeamProjectAsPersonal() override;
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
    class TWireLinkDragManager* FLinkDragManager = nullptr;
    TInteractiveTargetSelector FInteractiveTargetSelector;
    QSizeF FWorkerFixViewAreaSize;
    QPointer<QObject> FPageBeforePreview;
    // The preview: one controller per run, freed after it ended; the view before it.
    void RunPreviewCommand() override;
    void StartPreview();
    // Stops a running preview; nothing when none runs.
    void StopPreview();
    void OnPreviewControllerStartBefore();
    void OnPreviewControllerEndAfter();
    void SetPreviewLayout(bool AEntering);
    void ToggleFullScreen() override;
    // While previewing, the editing commands rest; the ones put to rest come back after.
    void GateActionsForPreview(bool APreview);
    QPointer<class TWirePreviewController> FPreviewController;
    struct TPreviewStatusData {
        bool ShowGuide = false, ShowRule = false, FullScreen = false;
        bool LeftVisible = true, RightVisible = true;
        // The widths of the columns (left, work area, right) before the run.
        QList<int> Columns;
    } FPreviewStattusData;
    void RestoreColumns(const QList<int>& AWidths);
    QList<QPointer<QAction>> FPreviewRestingActions;

    bool FCanStartApp = false;
    bool FFirstShowTerthingNotify = false;
    bool FCanStartPreview = true;
    QWidget* FPreviewCtrl = nullptr;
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
