// The window's parts as tests and the window's feature objects reach them.
#include "app/FormMain.h"
#include "app/UAccountFlows.h"
#include "app/UMainToolbar.h"
#include "editor/canvas/UScrollClipBands.h"

// Copies the window's present parts into a plain structure, so that other code can reach them
// without access to the members. The pointers are borrowed: the window and its smart pointers go
// on owning the objects, and a caller must not delete them. The result is a snapshot, so a part
// made or replaced later shows up only in a new call.
TMainParts TFrm_Main::Parts() const
{
    TMainParts p;
    p.ProjectManager = FProjectManager.get();
    p.PageWorker = FPageWorker;
    p.PageWorkArea = FPageWorkArea;
    p.PageWorkContainer = FPageWorkContainer;
    p.PageController = FPageController;
    p.Commands = FCommands;
    p.MeasureManager = FMeasureManager;
    p.FormatPainterLayer = FFormatPainterLayer;
    // Null as long as there are no clip bands; the account parts further down follow the same rule
    // while FAccount is not set.
    p.ScrollClipManager = FClipBands ? FClipBands->Manager() : nullptr;
    p.Links = FLinks.get();
    p.Inserter = FInserter.get();
    p.FlowChart = FFlowChart;
    p.MindMap = FMindMap;
    p.Preview = FPreview.get();
    p.ClipBands = FClipBands;
    p.FunctionModules = FFunctionModules.get();
    p.MainSplitter = Splitter_Main;
    p.ToolBar = Rect_Toolbar;
    p.Toolbar = FToolbar.get();
    p.LogoButton = Btn_Wirefold;
    p.AccountGroup = Lay_User;
    p.WorkAreaPanel = Lay_WorkArea;
    p.StatusBar = Rect_StatusBar;
    p.PageStatusText = Lab_PageWokeStatus;
    p.LinkMarksToggle = Btn_ShowComLinksFlag;
    // Asked of the tool bar without a test, so the structure can be taken only once FToolbar
    // exists.
    p.ToolbarCenter = FToolbar->CentreGroup();
    p.ZoomBox = FZoomBox;
    p.LeftPanel = Rect_LeftPanel;
    p.RightPanel = Pnl_Right;
    p.WorkMain = Lay_WorkMain;
    p.TreeContainer = Lay_Tree;
    p.MasterContainer = Pnl_Master;
    p.HelpPanel = Pnl_Help;
    p.HelpFrame = FFrame_Help;
    p.ProjectPanel = Frame_ProjectPanel;
    p.LibButtonBar = FLibsButtonBar;
    p.ComCatalog = FComCatalog;
    p.UserLibPanel = FUserLibPanel;
    p.LayoutPanel = FLayoutPanel;
    p.PropContainer = FPropContainer;
    p.Outline = FOutline;
    p.StartPage = FStartPage.data();
    p.UserAvatarButton = FAccount ? FAccount->UserAvatarButton() : nullptr;
    p.NoticeBadge = FAccount ? FAccount->NoticeBadge() : nullptr;
    p.NoticeCountText = FAccount ? FAccount->NoticeCountText() : nullptr;
    p.RecentMenu = Mu_OpenRecent_Hot;
    p.ComponentMenu = Pop_coms;
    p.ProjectTreeMenu = Pop_Projects;
    p.GuideLineMenu = Pop_GuideLine;
    p.LanguageMenu = FAccount ? FAccount->LanguageMenu() : nullptr;
    // From here some entries are plain values, not pointers: they keep the state at the time of
    // the call and don't follow the window.
    p.CurrentLibType = FCurrentLibType;
    p.PageIsLocked = FPageIsLocked;
    p.ActionListSuspended = FActionListSuspended;
    p.IdleTimer = Timer_Idel;
    p.IdleTimerTag = FIdleTimerTag;
    return p;
}
