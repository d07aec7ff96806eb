// The window's actions beyond the project commands of FormMain.cpp: every command with its
// shortcut and text, built from the commands the features register (their work and state
// rules live with them), the page menus, pasting into the page, and the announcements the
// state rules follow. Commands whose work comes with later parts of the program stand in
// the catalogue disabled, with a hint saying so.
#include "flowchart/UFlowChartPanel.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "PWirefold/Export/UWirePageworkerExportBitmapUtil.h"
#include "app/FormMain.h"
#include "online/design/UDesignCommands.h"
#include "online/design/UDesignSystemPluginManager.h"
#include "PWirefold/Export/UExportCommands.h"
#include "components/kinds/UComponentCommands.h"
#include "editor/canvas/UCanvasCommands.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/preview/UPreviewCommands.h"
#include "flowchart/UFlowChartCommands.h"
#include "libraries/ULibraryCommands.h"
#include "PCommon/PageTree/FrameProjectPanel.h"
#include "app/FormShortCuts.h"
#include "app/FormSmallDialogs.h"
#include "app/FormTextSearchAndReplace.h"
#include "app/UComFragment.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibManager.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include "app/FormMainHelper.h"
#include "app/FrameComLayout.h"
#include "app/FrameLibButtonBar.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "editor/outline/FrameOutlineTree.h"
#include "editor/preview/UWirePreviewController.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UWireNotices.h"
#include "components/kinds/UWireAnnotations.h"
#include "components/kinds/UWireImages.h"
#include "components/kinds/UWireLabels.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UAutoFitManager.h"
#include "editor/canvas/UCurvedLineAdjuster.h"
#include "editor/canvas/UComSheetPacker.h"
#include "editor/canvas/UCropImage.h"
#include "editor/canvas/UImageCropManager.h"
#include "editor/canvas/UMainManager.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWireRulers.h"
#include "components/kinds/UWireTransHelper.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "components/model/UWireTextComponent.h"
#include "PCommon/Consts/UWirefoldOptions.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCursor>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <map>

namespace {
// Marks a row without a message of its own. Its caption is then cut from the command's name:
// "Act_ZoomIn" loses its first four characters and reads "ZoomIn". Message ids must never take the
// value -1.
constexpr int kNoText = -1;

// Text is an int rather than a TWireMessageID so that it can also hold kNoText. Dots adds "..." to
// the caption, and an empty Key means that the command has no shortcut.
struct TCatalogueRow {
    const char* Name;
    int Text;
    bool Dots;
    const char* Key;
};

// The catalogue, in its tables' order.
const TCatalogueRow kCatalogue[] = {
        {"Act_BringToFront", msgBringToFront, false, "Ctrl+Shift+Up"},
        {"Act_SendToBack", msgSendToBack, false, "Ctrl+Shift+Down"},
        {"Act_MoveUpLayer", msgBringUp, false, "Ctrl+Up"},
        {"Act_MoveDownLayer", msgSendBack, false, "Ctrl+Down"},
        {"Act_MoveComLeft", kNoText, false, "Left"},
        {"Act_MoveComRight", kNoText, false, "Right"},
        {"Act_MoveComUp", kNoText, false, "Up"},
        {"Act_MoveComDown", kNoText, false, "Down"},
        {"Act_MoveComSnapGridLeft", kNoText, false, "Shift+Left"},
        {"Act_MoveComSnapGridRight", kNoText, false, "Shift+Right"},
        {"Act_MoveComSnapGridUp", kNoText, false, "Shift+Up"},
        {"Act_MoveComSnapGridDown", kNoText, false, "Shift+Down"},
        {"Act_SizeComByOnePixelLeft", kNoText, false, "Alt+Left"},
        {"Act_SizeComByOnePixelRight", kNoText, false, "Alt+Right"},
        {"Act_SizeComByOnePixelUp", kNoText, false, "Alt+Up"},
        {"Act_SizeComByOnePixelDown", kNoText, false, "Alt+Down"},
        {"Act_SetComSizeLarge", kNoText, false, "Ctrl+]"},
        {"Act_SetComSizeSmall", kNoText, false, "Ctrl+["},
        {"Act_TextComBold", kNoText, false, "Ctrl+B"},
        {"Act_TextComItalic", kNoText, false, "Ctrl+I"},
        {"Act_TextComUnderline", kNoText, false, "Ctrl+U"},
        {"Act_ComLeftAlign", kNoText, false, "Ctrl+Alt+L"},
        {"Act_ComHoriCenterAlign", kNoText, false, "Ctrl+Alt+C"},
        {"Act_ComRightAlign", kNoText, false, "Ctrl+Alt+R"},
        {"Act_ComTopAlign", kNoText, false, "Ctrl+Alt+T"},
        {"Act_ComVertCenterAlign", kNoText, false, "Ctrl+Alt+M"},
        {"Act_ComBottomAlign", kNoText, false, "Ctrl+Alt+B"},
        {"Act_ComSpaceHori", kNoText, false, "Ctrl+Shift+H"},
        {"Act_ComSpaceVert", kNoText, false, "Ctrl+Shift+U"},
        {"Act_DeleteCom", msgDelete, false, "Del"},
        {"Act_SelAllCom", msgSelectAll, false, "Ctrl+A"},
        {"Act_UnSelAllCom", kNoText, false, "Ctrl+Shift+A"},
        {"Act_LockCom", msgLock, false, "Ctrl+K"},
        {"Act_UnLockCom", msgUnlock, false, ""},
        {"Act_UnlockAllComs", msgUnlockAll, false, ""},
        {"Act_LockComSizeSwitch", msgSizeLocked, false, ""},
        {"Act_Group", msgCombineGroup, false, "Ctrl+G"},
        {"Act_EditGroup", msgEditGroup, false, "Ctrl+Shift+G"},
        {"Act_ImageComFitToWidth", msgWidth, false, ""},
        {"Act_ImageComFitToHeight", msgHeight, false, ""},
        {"Act_ImageComFitToActualSize", msgActualSize, false, ""},
        {"Act_ImageComInsertPicture", msgInsertImage, false, ""},
        {"Act_CropImage", msgCropImage, false, ""},
        {"Act_BreakImage", msgSliceImage, false, ""},
        {"Act_Master", msgProjectSetMasterAction, false, ""},
        {"Act_UnMaster", msgProjectUnmasterAction, false, ""},
        {"Act_TranstoPopupPanel", msgConvertComToPopup, false, ""},
        {"Act_TransToImg", msgConvertComToImage, false, ""},
        {"Act_TranstoRepeater", msgConvertComToRepeater, false, ""},
        {"Act_Remark", msgPropTitleRemark, false, "Ctrl+M"},
        {"Act_FormatPainter", msgFormatPainter, false, ""},
        {"Act_AutoFit", msgAutoFitTips, false, ""},
        {"Act_AddComToUserlib", msgAddToFavorites, false, ""},
        {"Act_ExportControlFragment", msgFragmentExportControl, false, ""},
        {"Act_ImportControlFragment", msgFragmentImportControl, false, ""},
        {"Act_CopyCom", msgCopy, false, "Ctrl+C"},
        {"Act_CutCom", msgCut, false, "Ctrl+X"},
        {"Act_PasteCom", msgPaste, false, "Ctrl+V"},
        {"Act_PasteComFromMousePoint", msgPaste, false, ""},
        {"Act_PasteStyle", msgPasteStyle, false, "Ctrl+Shift+V"},
        {"Act_CloneCom", msgClone, false, "Ctrl+D"},
        {"Act_CopyComToBitmap", msgCopyComToBitmap, false, ""},
        {"Act_SaveAsComsToImage", msgSaveAsComImage, true, ""},
        {"Act_Undo", msgUndo, false, "Ctrl+Z"},
        {"Act_Redo", msgRedo, false, "Ctrl+Y"},
        {"Act_ZoomIn", kNoText, false, "Ctrl+="},
        {"Act_ZoomOut", kNoText, false, "Ctrl+-"},
        {"Act_ZoomNone", kNoText, false, "Ctrl+1"},
        {"Act_DisplayGrid", kNoText, false, "Ctrl+,"},
        {"Act_AlignGrid", kNoText, false, "Ctrl+Shift+,"},
        {"Act_ShowRuler", msgMainDisplayRuler, false, "Ctrl+R"},
        {"Act_ShowGuideLines", msgMainDisplayGuideLines, false, "Ctrl+H"},
        {"Act_RulerModePixel", msgMainRulerModePixel, false, ""},
        {"Act_RulerModePercent", msgMainRulerModePercent, false, ""},
        {"Act_DeleteGuideline", msgMainDeleteGuideLine, false, ""},
        {"Act_DeleteAllGuidelines", msgMainDeleteAllGuideLine, false, ""},
        {"Act_LockGuideLine", kNoText, false, ""},
        {"Act_ChangeScreenOrint", kNoText, false, ""},
        {"Act_DisplayTextinputer", kNoText, false, ""},
        {"Act_FullScreen", kNoText, false, "F11"},
        {"Act_Preview", msgPreview, false, "F5"},
        {"Act_Run", msgMobilePreview, false, ""},
        {"Act_ShowFlowChart", msgFlowChartShow, false, ""},
        {"Act_MindMap", msgExportTreeKind_MindMap, false, ""},
        {"Act_ShowPropWindow", kNoText, false, ""},
        {"Act_Replace", msgReplaceCaption, false, ""},
        {"Act_RightSwitchLib", kNoText, false, "Ctrl+Tab"},
        {"Act_Display_ProjectPanel", kNoText, false, ""},
        {"Act_Display_Help", msgHelpPanel, false, ""},
        {"Act_ProjectSaveAs", msgSaveAs, true, "Ctrl+Shift+S"},
        {"Act_ProjectHistory", msgBackupCaption, true, ""},
        {"Act_CleanRecent", msgCleanAll, false, ""},
        {"Act_ProjectTemplateUpload", msgTemplateUploadProjectAsTemplate, true, ""},
        {"Act_ProjectExampleUpload", msgTemplateUploadProjectAsSample, true, ""},
        {"Act_ExportImages", msgExportPictureCaption, true, "Ctrl+E"},
        {"Act_ExportHtml", msgExportHtml, true, ""},
        {"Act_ExportApp", msgExportAppCation, true, ""},
        {"Act_ExportTree", msgExportProjectTree, true, ""},
        {"Act_PrintCurrentPage", msgPrint, true, "Ctrl+P"},
        {"Act_PrintAllPages", kNoText, false, "Ctrl+Shift+P"},
        {"Act_CloudProjectManage", msgMainOpenCloudProject, true, ""},
        {"Act_CloudProjectSync", msgCloudProjectSync, true, "Ctrl+F5"},
        {"Act_CloudProjectShare", msgCloudRelease, true, ""},
        {"Act_CloudProjectVersion", msgCloudProjectsVersion, true, ""},
        {"Act_CloudProjectHelp", msgCloudProjectHelp, false, ""},
        {"Act_EnterpriseNew", msgEnterpriseActionProjectNew, true, ""},
        {"Act_EnterpriseProjects", msgMainOpenTeamProject, true, ""},
        {"Act_EnterpriseSync", msgEnterpriseActionProjectSync, false, ""},
        {"Act_EnterpriseShare", msgEnterpriseActionShare, false, ""},
        {"Act_EnterpriseRevision", msgEnterpriseActionRevision, false, ""},
        {"Act_EnterpriseContributors", msgEnterpriseActionProjectContributorManager, false, ""},
        {"Act_EnterpriseMember", msgEnterpriseTeamManagerHint, false, ""},
        {"Act_EnterpriseHelp", msgHelp, false, ""},
        {"Act_EnterpriseExportMP", msgEnterpriseActionProjectExportPersionalFile, false, ""},
        {"Act_EnterpriseUpdateToTeamFile", msgEnterpriseActionUpdateToTeamFile, false, ""},
        {"Act_EnterpriseTeam", kNoText, false, ""},
        {"Act_UploadToVexo", msgVexoShare, true, ""},
        {"Act_Display_Setting", msgOption, true, ""},
        {"Act_Login", msgLogin, true, ""},
        {"Act_CheckForUpdate", msgCheckUpdate, true, ""},
        {"Act_About", msgAbout, true, ""},
        {"Act_shortCuts", msgShortcut, true, "Ctrl+F1"},
        {"Act_Tutorial", msgTutorials, false, "F1"},
        {"Act_Support", msgSupport, false, ""},
        {"Act_Blog", msgBlog, false, ""},
        {"Act_HomePage", msgHomePage, false, ""},
        {"Act_Sample", msgSample, false, ""},
        {"Act_Slack", msgAttentionSlack, false, ""},
        {"Act_Facebook", msgAttentionFacebook, false, ""},
        {"Act_WireWechat", msgWechatWirefold, false, ""},
        {"Act_LinkedIn", kNoText, false, ""},
        {"Act_ImportSketch", kNoText, false, ""},
        {"Act_UserFeedback", kNoText, false, ""},
        {"Act_MyDesignSystem", msgMyDesignSystem, false, ""},
};

// Where the Linux desktop's standard key for a command differs from the command's own, both
// work: the desktop's key is added after the command's.
const std::pair<const char*, const char*> kDesktopKeys[] = {
    {"Act_Redo", "Ctrl+Shift+Z"},
};

// Switched off while a text edit has the keyboard (it takes these keys itself).
const char* const kEditingSet[] = {
    "Act_CopyCom", "Act_CutCom", "Act_PasteStyle", "Act_CloneCom", "Act_DeleteCom", "Act_LockCom", "Act_Group",
    "Act_EditGroup", "Act_MoveComLeft", "Act_MoveComRight", "Act_MoveComUp", "Act_MoveComDown",
    "Act_MoveComSnapGridLeft", "Act_MoveComSnapGridRight", "Act_MoveComSnapGridUp", "Act_MoveComSnapGridDown",
    "Act_SizeComByOnePixelLeft", "Act_SizeComByOnePixelRight", "Act_SizeComByOnePixelUp",
    "Act_SizeComByOnePixelDown", "Act_SetComSizeLarge", "Act_SetComSizeSmall", "Act_BringToFront", "Act_SendToBack",
    "Act_MoveUpLayer", "Act_MoveDownLayer", "Act_UnSelAllCom", "Act_ComLeftAlign", "Act_ComHoriCenterAlign",
    "Act_ComRightAlign", "Act_ComTopAlign", "Act_ComVertCenterAlign", "Act_ComBottomAlign", "Act_ComSpaceHori",
    "Act_ComSpaceVert", "Act_TextComBold", "Act_TextComItalic", "Act_TextComUnderline",
    // and, for the in-place text editor, these as well
    "Act_PasteCom", "Act_SelAllCom", "Act_DisplayGrid", "Act_AlignGrid"};

// Names the dynamic property that keeps an action's own key. SetEditShortcutsEnabled empties the
// live shortcut and can only put it back from this property, so every action of the window needs
// it.
const char* const kWinShortCut = "winShortCut";

} // namespace

// ---- the catalogue ----------------------------------------------------------------------

void TFrm_Main::CreateActionCatalogue()
{
    // The catalogue object comes first because each Register call below writes into it. The
    // features register before the table is walked, so their commands are known by the time an
    // action is passed to Bind. Menus, states and signals follow at the end, as they need the
    // finished actions.
    FCommands = new TCommandCatalogue(this, this);
    RegisterEditCommands(*FCommands, *this);
    RegisterArrangeCommands(*FCommands);
    RegisterViewCommands(*FCommands, *this);
    RegisterComponentCommands(*FCommands, *this);
    RegisterPreviewCommands(*FCommands, *this);
    RegisterLibraryCommands(*FCommands, *this);
    RegisterExportCommands(*FCommands, *this);
    RegisterProjectViewCommands(*FCommands, *this);
    RegisterApplicationCommands(*FCommands, *this);
    RegisterCloudCommands(*FCommands, *this);
    CreateUpdateManager();
    RegisterTemplateCommands(*FCommands, *this);
    RegisterTeamCommands(*FCommands, *this);
    RegisterDesignCommands(*FCommands);
    // The phone-app hint's publish button publishes the open project, as the command of
    // its kind does (the hint holds the window's commands while it shows).
    if (FFunctionModules)
        connect(FFunctionModules.get(), &TFunctionModules::PublishRequested, this, [this] {
            // The kind of project is asked when the button is pressed, not when the connection is
            // made, so the choice fits whatever project is open by then.
            if (FProjectManager && FProjectManager->GetIsTeamProject())
                PublishTeamProject();
            else
                PublishPersonalProject();
        });
    // Qt runs the slots of a signal in the order they were connected. These two therefore run
    // before the ProjectStateChanged handler that FollowWindowSignals adds at the end of this
    // method.
    connect(this, &TFrm_Main::ProjectStateChanged, this, &TFrm_Main::FollowOpenTeamProject);
    connect(this, &TFrm_Main::ProjectStateChanged, this, &TFrm_Main::UpdateSyncActions);
    // A running prototype has the window to itself.
    connect(this, &TFrm_Main::PreviewStateChanged, this, [this] {
        if (FCommands)
            TDesignSystemPluginManager::I()->Preview(FCommands->Context().Preview);
    });
    for (const TCatalogueRow& row : kCatalogue) {
        const QString name = QString::fromLatin1(row.Name);
        // An action that already exists under this name wins, and keeps the text and key it was
        // made with; the table's row is then not used.
        if (Action(name))
            continue; // one of the window's own project commands
        QString text = row.Text == kNoText ? name.mid(4) : MessageTexts[TWireMessageID(row.Text)];
        if (row.Dots)
            text += QStringLiteral("...");
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        if (row.Text != kNoText) {
            // The message id and the suffix stay with the action, so its caption can be put
            // together again from them. Rows without a message get neither property.
            action->setProperty("textId", row.Text);
            action->setProperty("textSuffix", row.Dots ? QStringLiteral("...") : QString());
        }
        const QKeySequence key(QString::fromLatin1(row.Key));
        // Only the command's own key is stored here, not the desktop's extra one.
        action->setProperty(kWinShortCut, key);
        // The command's own key goes first because QAction treats the first of its shortcuts as
        // the primary one, the one shortcut() returns. Act_Redo thus ends up with Ctrl+Y followed
        // by Ctrl+Shift+Z.
        QList<QKeySequence> keys{key};
        for (const auto& [command, desktopKey] : kDesktopKeys)
            if (name == QLatin1String(command))
                keys << QKeySequence(QString::fromLatin1(desktopKey));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // An action's shortcut works only once the action belongs to a widget. Adding it to the
        // window makes the key work for commands that appear in no menu or tool bar.
        addAction(action);
        FCommands->Bind(action);
    }
    // Gives the stored key to the actions the loop above passed over. It has to happen while their
    // shortcuts are still in place, since a key emptied earlier would be stored as empty. Rows
    // without a key are not touched again: an empty key sequence still makes a valid property.
    // Only direct children are visited, which leaves out actions owned by menus or panels.
    for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        if (!a->property(kWinShortCut).isValid())
            a->setProperty(kWinShortCut, a->shortcut());
    // The menus look their entries up by name and leave out those they don't find, so they are
    // built only after all actions exist.
    BuildEditMenus();
    BuildProjectTreeMenu();
    // The layout tool bar heads the inspector's component view.
    if (FPropContainer) {
        FLayoutPanel = new TLayoutPanel(FPropContainer);
        FPropContainer->SetLayoutPanel(FLayoutPanel);
    }
    // The states are worked out once in full here; from the next line on, signals keep them up to
    // date piece by piece.
    UpdateActionStates();
    FollowWindowSignals();
}

void TFrm_Main::FollowWindowSignals()
{
    using S = TCommandSignal;
    // These sources aren't tied to one page worker; a worker's own signals are connected in
    // FollowWorkerSignals. Passing the window as the context object ends the connections when the
    // window is destroyed, which matters because the clipboard belongs to the application and may
    // outlive it.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { FollowCommandSignals(S::Clipboard); });
    connect(&TAutoFitManager::I(), &TAutoFitManager::ResourcesChanged, this,
            [this] { FollowCommandSignals(S::DataFill); });
    connect(this, &TFrm_Main::PreviewStateChanged, this, [this] { FollowCommandSignals(S::Preview); });
    connect(this, &TFrm_Main::CoveringViewChanged, this, [this] { FollowCommandSignals(S::CoveringView); });
    connect(this, &TFrm_Main::ProjectStateChanged, this, [this] { FollowCommandSignals(S::Project); });
}

void TFrm_Main::FollowWorkerSignals(TWirePageWorker* AWorker)
{
    using S = TCommandSignal;
    using W = TWirePageWorker;
    // To be called once for each worker. Connections to lambdas aren't checked for duplicates, so
    // a second call for the same worker would make every signal recompute the states twice.
    connect(AWorker, &W::SelectionChanged, this, [this] { FollowCommandSignals(S::Selection); });
    connect(AWorker, &W::GroupChainChanged, this, [this] { FollowCommandSignals(S::ActiveGroup); });
    connect(AWorker, &W::PageContentChanged, this, [this] { FollowCommandSignals(S::Page); });
    connect(AWorker, &W::ComPropsChanged, this, [this] { FollowCommandSignals(S::Page); });
    connect(AWorker, &W::ZoomChanged, this, [this] { FollowCommandSignals(S::Zoom); });
    connect(AWorker, &W::PreviewChanged, this, [this] { FollowCommandSignals(S::Preview); });
    // Another page, or the first page of a project that has just opened.
    connect(AWorker, &W::PageLoaded, this, [this] { FollowCommandSignals(TCommandSignals(S::Page) | S::Project); });
    TUndoManager* undo = AWorker->GetUndoManager();
    // A recorded step and an undo both change what can be undone or redone, so both lead to the
    // same recomputation.
    connect(undo, &TUndoManager::StepRecorded, this, [this] { FollowCommandSignals(S::UndoHistory); });
    connect(undo, &TUndoManager::UndoHappened, this, [this] { FollowCommandSignals(S::UndoHistory); });
}

void TFrm_Main::FollowCommandSignals(TCommandSignals ASignals)
{
    using S = TCommandSignal;
    // Signals may come in before the catalogue is made or while the window is being taken down;
    // there are no states to work out then.
    if (FReleased || !FCommands)
        return;
    // The project's own commands (the window's) follow the project, the preview and the views.
    const bool window = ASignals & (TCommandSignals(S::Preview) | S::Project | S::CoveringView);
    // The preview state is read only if the window's own commands are concerned. A zoom change,
    // for example, leaves window false, so the gate and the project rules are skipped and only the
    // catalogue follows it.
    const bool preview = window && FCommands->Context().Preview;
    if (window) {
        // The gate is lifted before the rules and the catalogue set their states, and laid on
        // again after both. In this order the rules work on ungated actions, and during a preview
        // the gate has the last word; gating earlier would let Follow overwrite it.
        GateActionsForPreview(false);
        ApplyProjectRules(preview);
    }
    FCommands->Follow(ASignals);
    if (window)
        GateActionsForPreview(preview);
    if (Frame_ProjectPanel && (ASignals & (TCommandSignals(S::Project) | S::Page | S::PageLock)))
        Frame_ProjectPanel->SetButtonEnabledState();
}

void TFrm_Main::BuildEditMenus()
{
    // A "-" makes a separator, and a name without an action is left out silently. The menus share
    // the very QAction objects that carry the shortcuts, so hiding or disabling a menu entry also
    // affects its key.
    const auto add = [this](QMenu* AMenu, const QStringList& ANames) {
        for (const QString& n : ANames) {
            if (n == QLatin1String("-"))
                AMenu->addSeparator();
            else if (QAction* a = Action(n))
                AMenu->addAction(a);
        }
    };
    Pop_coms = new QMenu(this);
    Pop_coms->setObjectName(QStringLiteral("Pop_coms"));
    add(Pop_coms, {"Act_Group", "Act_EditGroup", "-", "Act_Master", "Act_UnMaster", "Act_TranstoPopupPanel",
                   "Act_TransToImg", "Act_TranstoRepeater", "-", "Act_CutCom", "Act_CloneCom", "Act_CopyCom",
                   "Act_CopyComToBitmap", "Act_PasteComFromMousePoint", "Act_PasteStyle", "Act_SelAllCom", "-",
                   "Act_MoveUpLayer", "Act_MoveDownLayer", "Act_BringToFront", "Act_SendToBack", "-"});
    // Pop_coms is filled in several steps because entries appear in the order they are added: the
    // sample text entries and the image fit sub-menu have to land between the layer commands and
    // the lock commands.
    AddAutoFillMenu(Pop_coms);
    QMenu* fit = Pop_coms->addMenu(MessageTexts[msgComImageAutoFit]);
    fit->setObjectName(QStringLiteral("Mu_ImageFit"));
    // The sub-menu and the action that opens it carry the same name; the type given to findChild
    // decides which one is found. UpdateImageFitMenu looks for the QMenu and goes on to its action
    // from there.
    fit->menuAction()->setObjectName(QStringLiteral("Mu_ImageFit"));
    add(fit, {"Act_ImageComFitToWidth", "Act_ImageComFitToHeight", "Act_ImageComFitToActualSize"});
    add(Pop_coms, {"Act_LockCom", "Act_UnlockAllComs", "Act_LockComSizeSwitch", "Act_DeleteCom", "-",
                   "Act_ImageComInsertPicture", "Act_CropImage", "Act_BreakImage", "Act_AddComToUserlib",
                   "Act_ExportControlFragment", "Act_SaveAsComsToImage", "Act_Remark"});
    Pop_WorkPageContent = new QMenu(this);
    Pop_WorkPageContent->setObjectName(QStringLiteral("Pop_WorkPageContent"));
    add(Pop_WorkPageContent, {"Act_Undo", "Act_Redo", "-", "Act_Group", "Act_PasteComFromMousePoint",
                              "Act_SelAllCom", "-", "Act_UnLockCom", "Act_UnlockAllComs",
                              "Act_ImportControlFragment"});
    for (QMenu* menu : {Pop_coms, Pop_WorkPageContent}) {
        // A hidden action's shortcut is dead: hide menu entries only while the menu shows.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            // What the entries show is asked as the menu opens.
            FollowCommandSignals(TCommandSignals(TCommandSignal::Selection) | TCommandSignal::Page
                                 | TCommandSignal::Clipboard);
            // Has to run before the loop below, since it sets the menuHidden mark of the
            // sub-menu's entry, which the loop then reads.
            if (menu == Pop_coms)
                UpdateImageFitMenu();
            for (QAction* a : menu->actions())
                if (a->property("menuHidden").toBool())
                    a->setVisible(false);
        });
        // Every entry is made visible again, not just the ones hidden on opening, so that all
        // shortcuts work once more. An entry of these two menus must therefore be hidden through
        // its menuHidden mark; a plain setVisible(false) would be lost at the next closing.
        connect(menu, &QMenu::aboutToHide, this, [menu] {
            for (QAction* a : menu->actions())
                a->setVisible(true);
        });
    }
}

void TFrm_Main::ShowEditMenu(const QPoint& AGlobalPos)
{
    // The running prototype has no editing menu.
    if (!FPageWorker || !FPageWorker->ActiveGroup() || FPageWorker->IsPreview())
        return;
    // The point goes from the screen to the viewport, then to the scene, and below on to the page
    // content and the active group. Each hit test needs the point in its own coordinates.
    const QPointF scene = FPageWorkArea->ViewToScene(FPageWorkArea->viewport()->mapFromGlobal(AGlobalPos));
    // A table's cell overlay shows menus of its own for its bars and cells.
    if (ITableEditor* editor = FPageWorker->SelFrame()->TableEditor();
        editor && editor->IsShown() && editor->HitTest(scene))
        return;
    // Kept for the commands that act at the place of the click, since the pointer has moved on to
    // an entry by the time one of them runs. MenuPointInGroup converts it.
    FComPopupMenuMousePos = AGlobalPos;
    // The locked component under the menu's point, for unlocking it.
    const QPointF content = FPageWorker->SceneToContent(scene);
    // The result is null where no locked component lies under the point. The unlock entry is then
    // marked hidden, and LockedComponentUnderMenu returns null.
    FLockComInCurrentPos = FPageWorker->ActiveGroup()->FindLockedComByPoint(
        FPageWorker->ActiveGroup()->mapFromItem(FPageWorker->Content(), content));
    if (QAction* unlock = Action(QStringLiteral("Act_UnLockCom")))
        unlock->setProperty("menuHidden", !FLockComInCurrentPos);
    // The remark entry belongs to one component (its key works whatever the menu shows).
    if (QAction* remark = Action(QStringLiteral("Act_Remark")))
        remark->setProperty("menuHidden", FPageWorker->ActiveGroup()->SelItems().size() != 1);
    // Sample text belongs to a single text area.
    const QList<TWireComponent*>& selected = FPageWorker->ActiveGroup()->SelItems();
    // The size is tested first, as first() must not be called on an empty list. The cast then asks
    // whether the one selected component offers the sample text interface.
    const bool oneTextArea = selected.size() == 1 && dynamic_cast<ITextAutoFill*>(selected.first());
    for (const char* name : {"Mu_AutoFill", "Mu_Sp_AutoFill"})
        if (QAction* a = Pop_coms->findChild<QAction*>(QLatin1String(name)))
            a->setProperty("menuHidden", !oneTextArea);
    // The handles of a selected line choose by the point: on the line, its menu, beside it the page's.
    if (TCurvedLineAdujster* handles = FPageWorker->CurveAdjuster(); handles && handles->IsShown()) {
        handles->ShowPopupMenu(scene, AGlobalPos);
        return;
    }
    // With nothing selected the page's menu opens, otherwise the components' menu. popup() returns
    // at once, unlike exec(), so whatever the chosen command needs is kept in members and not in
    // locals of this method.
    QMenu* menu = FPageWorker->ActiveGroup()->SelItems().isEmpty() ? Pop_WorkPageContent : Pop_coms;
    menu->popup(AGlobalPos);
}

// ---- the window's services to the commands ------------------------------------------------

bool TFrm_Main::TextEditHasKeyboard() const { return IsTextEditWidget(QApplication::focusWidget()); }

// Turns the point stored by ShowEditMenu into the active group's coordinates by way of the page
// content, then takes off the group's offset: content point (120, 80) with an offset of (20, 30)
// gives (100, 50). The screen point is converted at the time of the call, so the current scroll
// position and zoom apply. The page worker and its active group must exist.
QPointF TFrm_Main::MenuPointInGroup() const
{
    const QPointF content = FPageWorker->SceneToContent(
        FPageWorkArea->ViewToScene(FPageWorkArea->viewport()->mapFromGlobal(FComPopupMenuMousePos)));
    return content - FPageWorker->ActiveGroup()->PosOffset();
}

TWireComponent* TFrm_Main::LockedComponentUnderMenu() const { return FLockComInCurrentPos.data(); }

// A preview can start only if no preview controller exists yet and the window's own flag allows
// it.
bool TFrm_Main::PreviewStartable() const { return !FPreviewController && FCanStartPreview; }

void TFrm_Main::ToggleDataFill()
{
    // The data fill panel opens under its tool bar button, and the command closes it again.
    TAutoFitManager& fill = TAutoFitManager::I();
    if (fill.Visible()) {
        fill.Hide();
        FPageWorkArea->viewport()->update();
    } else {
        QWidget* button = Rect_Toolbar->findChild<QToolButton*>(QStringLiteral("Btn_AutoFit"));
        // If the button is missing or not visible, the panel opens against the page area instead.
        // The cast gives both branches of the conditional one common type.
        fill.Show(button && button->isVisible() ? button : static_cast<QWidget*>(FPageWorkArea));
    }
}

// Steps through the four libraries in the order of the array and starts over after the last:
// LtMaster leads back to LtCom. A current library that isn't in the array leads to LtCom as well.
// The test for end() comes first because at + 1 may not be formed from it.
void TFrm_Main::SwitchToNextLibrary()
{
    static constexpr TLibType order[] = {TLibType::LtCom, TLibType::LtIcon, TLibType::LtUserLibs, TLibType::LtMaster};
    const auto at = std::find(std::begin(order), std::end(order), FCurrentLibType);
    SwitchLibrary(at == std::end(order) || at + 1 == std::end(order) ? order[0] : *(at + 1));
}

void TFrm_Main::CommandRan()
{
    // Locks, order, names and visibility changed by a command show in the outline.
    if (FOutline)
        FOutline->ScheduleLoad();
}

// ---- pasting into the page ---------------------------------------------------------------

void TFrm_Main::PasteIntoPage(const QPointF& APoint, bool AFromPoint)
{
    // What the clipboard holds is tried in a fixed order: image files, a bitmap, plain text and
    // last a sheet of components. The first kind that applies ends the method, so the order
    // decides what happens when the clipboard offers several kinds at once.
    if (!FPageWorker || !FPageWorker->CurrentPage() || !FPageWorker->ActiveGroup())
        return;
    TWireGroup* group = FPageWorker->ActiveGroup();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // A valid sheet rules out the bitmap and text attempts below. Components copied along with a
    // picture or a text version of themselves are thus pasted as components.
    const bool sheet = !TCopyHelper::GetClipboartValidXML().isEmpty();
    QList<TWireComponent*> images;
    // The call reports in two ways: the list receives the components made, and the result says
    // whether the paste was dealt with as image files. True with an empty list ends the method
    // further down without trying another kind.
    const bool imageFiles = PasteImageFiles(QPointF(std::round(APoint.x()), std::round(APoint.y())), images);
    group->SelNone(false);
    if (!images.isEmpty()) {
        for (TWireComponent* c : images)
            group->AddComToSelItems(c);
        group->SelCurrentItems();
        FPageWorker->SetCurrentPageModified();
        return;
    }
    if (imageFiles)
        return;
    bool bitmap = false;
    // For a sheet the call is skipped and bitmap stays false, so control falls through to the
    // sheet part. Otherwise bitmap plays the same part as imageFiles above: true without a
    // component ends the paste.
    if (TWireComponent* image = sheet ? nullptr : PasteClipboardImage(APoint, bitmap)) {
        group->SelOneItem(image);
        FPageWorker->SetCurrentPageModified();
        return;
    }
    if (bitmap)
        return;
    if (!sheet && mime && mime->hasText() && !mime->text().isEmpty()) {
        // A null point means that the caller gave no place, and the text then goes to the mouse.
        // QPointF counts (0, 0) as null, so the content's origin can't be passed as a place of its
        // own.
        PasteClipboardText(APoint.isNull() ? MousePointInContent() : APoint, mime->text());
        return;
    }
    // The sheet: where it lands depends on whether its components are in view.
    QList<TWireComponent*> pasted;
    QPointF point = APoint;
    bool autoPlace = false, fromPoint = AFromPoint;
    if (point.isNull()) {
        // Without a given place, the area the components were copied from decides. If part of it
        // is in view, the paste places them automatically; otherwise they are centred in the
        // visible part of the page, where the user will see them.
        const QRectF R = TCopyHelper::SourceComBounds(TCopyHelper::GetClipboartValidXML());
        const QRectF view = FPageWorker->GetActualVisualWorkContentRect();
        if (R.intersects(view)) {
            autoPlace = true;
        } else {
            // Adding 0.5 and taking the floor rounds to whole pixels. With the view's centre at
            // (500, 400) and a sheet of 200 by 101, the corner is floor(400.5) = 400 and
            // floor(350) = 350.
            point = QPointF(std::floor(view.center().x() - R.width() / 2 + 0.5),
                            std::floor(view.center().y() - R.height() / 2 + 0.5));
            // The computed corner now counts as a given point, even though the caller passed
            // AFromPoint as false.
            fromPoint = true;
        }
    }
    // A non-empty result is the reason for a refusal, already worded for the user. It is shown and
    // nothing is added to the page.
    const QString refused = FPageWorker->PasteComFromClipboard(pasted, autoPlace, point, fromPoint);
    if (!refused.isEmpty()) {
        TAlert::Ok(refused);
        return;
    }
    if (pasted.isEmpty()) {
        group->SelNone(true);
        return;
    }
    // The pasted components are drafts: the session's add makes them again, one step.
    auto cmd = std::make_unique<TAddCmd>();
    // Each draft's XML is recorded in the command while the draft still exists, as the components
    // are made again from it.
    for (TWireComponent* c : pasted)
        cmd->AddComponent(c, ComponentXmlText(c));
    // The command is moved away here, and the pointers in pasted stand for drafts, so neither is
    // used after this call.
    FPageWorker->EditSession()->AddDrafts(std::move(cmd), pasted);
    FPageWorker->SetCurrentPageModified();
}

// Puts the text into a new TextArea at the given point and selects it. It returns without any
// change if that kind isn't registered; the group and the page worker have been checked by
// PasteIntoPage.
void TFrm_Main::PasteClipboardText(const QPointF& APoint, const QString& AText)
{
    TWireGroup* group = FPageWorker->ActiveGroup();
    if (!TWireFactory::IsRegistered(QStringLiteral("TextArea")))
        return;
    TWireComponent* area = group->CreateNewCom(QStringLiteral("TextArea"), APoint, QString());
    if (!area)
        return;
    // Longer text is cut without a message: of 6000 characters the first 5120 are kept.
    area->SetComponentPropValue(QStringLiteral("MultilineText"), AText.left(5120));
    // From here on area is the component the session returned and no longer the draft, so
    // selecting has to wait until after this call. Null means that nothing was added.
    area = FPageWorker->EditSession()->AddDraft(area);
    if (!area)
        return;
    group->SelOneItem(area);
    FPageWorker->SetCurrentPageModified();
}

// Gives the mouse position in page content coordinates, cut to whole pixels. If the mouse is
// outside the visible part, a spot 24 units in from its top left corner is used, so pasted text is
// always placed in view: a visible area starting at (100.5, 200) gives (124, 224).
QPointF TFrm_Main::MousePointInContent() const
{
    const QPoint view = FPageWorkArea->viewport()->mapFromGlobal(QCursor::pos());
    QPointF p = FPageWorker->SceneToContent(FPageWorkArea->ViewToScene(view));
    const QRectF visible = FPageWorker->GetActualVisualWorkContentRect();
    if (!visible.contains(p))
        p = visible.topLeft() + QPointF(24, 24);
    return QPointF(std::trunc(p.x()), std::trunc(p.y()));
}

// Renders the selected components and writes them as a PNG to a file the user chooses. It ends
// quietly if nothing is selected or the file choice is cancelled.
void TFrm_Main::SaveSelectionAsImage()
{
    TWireGroup* active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (!active || active->SelItems().isEmpty())
        return;
    // Overlay marks are never part of a picture; invisible components are left out.
    QImage picture = TExportBitmapUtil::SnapBitmap(active->SelItems(), true, 1);
    // No picture comes back when there was nothing to draw, for example if all selected components
    // are invisible. A transparent picture of the selection's size is saved instead, at least 1 by
    // 1, because an image with a side of 0 would be null and couldn't be saved.
    if (picture.isNull()) {
        const QRectF r = active->GetSelComsRect();
        picture = QImage(std::max(1, int(r.width())), std::max(1, int(r.height())), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    const QString filter = QStringLiteral("PNG (*.png)");
    // A fresh GUID as the proposed name keeps the proposal from matching an existing file.
    const QString proposed = NewGuidStr() + QStringLiteral(".png");
    // A chooser set in MainFormDialogs takes the place of the file dialog; an empty path means
    // cancelled in both cases.
    QString file = MainFormDialogs().SelectSaveFile ? MainFormDialogs().SelectSaveFile(filter, proposed)
                                                    : QFileDialog::getSaveFileName(this, QString(), proposed, filter);
    if (file.isEmpty())
        return;
    // A name typed without an extension gets one, so "screen" becomes "screen.png"; a name that
    // has an extension is left as it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".png");
    // Written whole or not at all: an existing file is only replaced by a complete picture.
    QSaveFile out(file);
    // The steps run in this order and stop at the first failure. QSaveFile writes to a temporary
    // file and only commit() puts it in place of the target, so a failed save leaves an existing
    // file as it was.
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG") || !out.commit()) {
        out.cancelWriting();
        TAlert::Ok(FillPercent(MessageTexts[msgExportFileCannotWrite], {file}));
    }
}

// ---- state rules ----------------------------------------------------------------------------

void TFrm_Main::UpdateActionStates()
{
    if (FReleased || !FCommands)
        return;
    // The lock of the open page as the window knows it, told afresh where it differs.
    TWirePage* page = FPageWorker ? FPageWorker->CurrentPage() : nullptr;
    // The two values have opposite senses: one says that editing is allowed, the other that the
    // page is locked. Being equal therefore means they disagree. If editing is allowed (true)
    // while the window still believes the page locked (true), the lock is announced again; true
    // and false agree, and nothing is sent.
    if (PageLockAllowsEdit(page) == FPageIsLocked)
        SendPageLockedMessage(page);
    // All bits set stands for every signal at once, so the project rules, the preview gate, the
    // catalogue and the project panel are all brought up to date.
    FollowCommandSignals(TCommandSignals::fromInt(~0u));
}

void TFrm_Main::UpdateImageFitMenu()
{
    // The fit sub-menu belongs to a single fittable image and works once it has a picture.
    auto* fitMenu = Pop_coms ? Pop_coms->findChild<QMenu*>(QStringLiteral("Mu_ImageFit")) : nullptr;
    if (!fitMenu)
        return;
    const TCommandContext context = FCommands->Context();
    // The cast gives null both when One() returns null and when the component has no image fit
    // interface. The entry is hidden in either case, and the enabled test below stops before using
    // the pointer.
    const auto* fittable = dynamic_cast<IImageFit*>(context.One());
    fitMenu->menuAction()->setProperty("menuHidden", !fittable);
    fitMenu->menuAction()->setEnabled(fittable && fittable->IsLoadImage() && !context.Preview);
}

// Answers whether the page may be edited as far as locks go. Locks count only in a team project,
// outside a preview and with a page given; in every other case the answer is true. Where they do
// count, the page's IsLockedEditor() decides.
bool TFrm_Main::PageLockAllowsEdit(TWirePage* APage) const
{
    const bool team = FProjectManager && FProjectManager->GetIsTeamProject();
    const bool preview = FPageWorker && FPageWorker->IsPreview();
    return !team || preview || !APage || APage->IsLockedEditor();
}

void TFrm_Main::SendPageLockedMessage(TWirePage* APage)
{
    // The window hears it too (SetPageIsLocked), with the canvas, inspector and outline.
    emit WireNotices()->PageLocked(TWirePageLockedMessage(PageLockAllowsEdit(APage)));
}

void TFrm_Main::SetPageIsLocked(bool AValue)
{
    // Outside a team project a lock message has no effect, and the window's flag stays false.
    const bool locked = AValue && FProjectManager && FProjectManager->GetIsTeamProject();
    // True only on the change from unlocked to locked, so it has to be worked out before the flag
    // is overwritten below. A repeated lock message finds the flag already set and leaves the
    // selection alone.
    const bool locking = locked && !FPageIsLocked;
    // Set first: clearing the selection recomputes the command states, which ask again.
    FPageIsLocked = locked;
    if (locking && FPageWorker && FPageWorker->ActiveGroup())
        FPageWorker->ActiveGroup()->SelNone(true);
    FollowCommandSignals(TCommandSignal::PageLock);
}

void TFrm_Main::ApplyProjectRules(bool APreview)
{
    // Visibility does more than tidy the menus: the shortcut of an invisible action doesn't work,
    // so a rule that hides a command also takes its key away.
    const auto show = [this](const char* AName, bool AVisible) {
        if (QAction* a = Action(QString::fromLatin1(AName)))
            a->setVisible(AVisible);
    };
    const bool project = FProjectManager != nullptr;
    const bool document = project && FProjectManager->GetDocument();
    const bool team = project && FProjectManager->GetIsTeamProject();
    const bool worker = FPageWorker != nullptr;
    // The command for a new project is disabled only while a page worker exists and a preview
    // runs.
    if (QAction* a = Action(QStringLiteral("Act_ProjectNew")))
        a->setEnabled(!worker || !APreview);
    show("Act_ProjectClose", worker);
    show("Act_PasteCom", worker);
    // A team project is kept on the team's server: no mind map and no upgrade to a team file.
    show("Act_MindMap", !team && project && worker && document);
    show("Act_EnterpriseUpdateToTeamFile", !team && project);
    show("Act_EnterpriseExportMP", team && worker);
    // Without a page worker there are no project parameters to read. WtWeb just fills the variable
    // then, as the flow chart rule below asks for a worker anyway.
    const TWirePlatform platform = worker ? FPageWorker->ProjectParams().WirePlatform : TWirePlatform::WtWeb;
    show("Act_ShowFlowChart", project && worker && document && IsMobilePlatform(platform));
    // A personal project goes up as a template or a sample; a team project stays the team's.
    for (const char* name : {"Act_ProjectTemplateUpload", "Act_ProjectExampleUpload"})
        show(name, !team && project && document);
    // Unlike the template and sample uploads above, this one doesn't ask about the kind of
    // project: any open document will do.
    show("Act_UploadToVexo", project && document);
    show("Act_LinkedIn", !IsChineseInterface());
}

// Gives the editing commands their keys or takes them away, so that a text edit with the keyboard
// receives the keys itself. Only the shortcuts change; the actions stay enabled and can still be
// chosen from menus.
void TFrm_Main::SetEditShortcutsEnabled(bool AValue)
{
    // Stored before the early return, so that a change made while the shortcuts are suspended
    // isn't lost and the right state can be restored afterwards.
    FEditShortcutsEnabled = AValue;
    // The format painter holds every shortcut; its close gives them back.
    if (FShortcutsSuspended)
        return;
    const bool textInput = !AValue && IsTextEditWidget(QApplication::focusWidget());
    for (const char* name : kEditingSet) {
        QAction* a = Action(QString::fromLatin1(name));
        if (!a)
            continue;
        // Four commands keep their keys unless the focus is in a widget that IsTextEditWidget
        // accepts. With AValue false and the focus elsewhere, Ctrl+V and Ctrl+A still work while
        // Ctrl+C is taken away; with the focus in such a widget all of them are.
        const bool alwaysOn = !textInput
            && (qstrcmp(name, "Act_PasteCom") == 0 || qstrcmp(name, "Act_SelAllCom") == 0
                || qstrcmp(name, "Act_DisplayGrid") == 0 || qstrcmp(name, "Act_AlignGrid") == 0);
        // setShortcut replaces the action's whole list of shortcuts, and the stored property holds
        // only the command's own key. A command listed in both kEditingSet and kDesktopKeys would
        // lose its desktop key here; Act_Redo, the one entry of kDesktopKeys, isn't in the set.
        a->setShortcut(AValue || alwaysOn ? a->property(kWinShortCut).value<QKeySequence>() : QKeySequence());
    }
}
