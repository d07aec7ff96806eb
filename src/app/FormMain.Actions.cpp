// The window's action catalogue beyond the project commands of FormMain.cpp: every command
// with its shortcut and text, the state rules that enable them, the editing commands on
// the open page and the clipboard commands. Commands whose work comes with later parts of
// the program stand in the catalogue disabled, with a hint saying so.
#include "flowchart/UFlowChartPanel.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "PWirefold/Export/UWirePageworkerExportBitmapUtil.h"
#include "app/FormMain.h"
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

#include <QAbstractEventDispatcher>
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
constexpr int kNoText = -1;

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
        {"Act_ProjectTemplateUpload", msgTemplateUploadProjectAsTemplate, false, ""},
        {"Act_ProjectExampleUpload", msgTemplateUploadProjectAsSample, false, ""},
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
        {"Act_UploadToVexo", kNoText, false, ""},
        {"Act_Display_Setting", msgOption, true, ""},
        {"Act_Login", msgLogin, true, ""},
        {"Act_CheckForUpdate", msgCheckUpdate, false, ""},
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
        {"Act_MyDesignSystem", kNoText, false, ""},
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

const char* const kWinShortCut = "winShortCut";
const char* const kLater = "comesLater";

enum class TImageFitCommand { Width, Height, ActualSize };

// Fits the single selected image to its picture. Fitting one side records each changed
// bound as its own step; the actual size is one step holding width and height.
void FitSelectedImage(TWirePageWorker* AWorker, TImageFitCommand AHow)
{
    TWireGroup* active = AWorker->ActiveGroup();
    TWireComponent* one = active->SelItems().size() == 1 ? active->SelItems().first() : nullptr;
    auto* fit = dynamic_cast<IImageFit*>(one);
    if (!fit || !fit->IsLoadImage())
        return;
    const QStringList names = AHow == TImageFitCommand::ActualSize
                                  ? QStringList{QStringLiteral("Width"), QStringLiteral("Height")}
                                  : QStringList{QStringLiteral("Width"), QStringLiteral("Height"),
                                                QStringLiteral("X"), QStringLiteral("Y")};
    AWorker->EditSession()->ChangeWorkedOut(one, names, [&] {
        switch (AHow) {
        case TImageFitCommand::Width: fit->FitToWidth(); break;
        case TImageFitCommand::Height: fit->FitToHeight(); break;
        case TImageFitCommand::ActualSize: fit->ActualSize(); break;
        }
    });
    AWorker->UpdateSelection(false);
    if (TWireGroup* parent = one->ParentGroup(); parent && AHow == TImageFitCommand::ActualSize)
        parent->doChildComSized(one);
}

} // namespace

// ---- the catalogue ----------------------------------------------------------------------

void TFrm_Main::CreateActionCatalogue()
{
    const std::map<QString, std::function<void()>> commands = EditCommands();
    for (const TCatalogueRow& row : kCatalogue) {
        const QString name = QString::fromLatin1(row.Name);
        if (Action(name))
            continue; // one of the window's own project commands
        QString text = row.Text == kNoText ? name.mid(4) : MessageTexts[TWireMessageID(row.Text)];
        if (row.Dots)
            text += QStringLiteral("...");
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        if (row.Text != kNoText) {
            action->setProperty("textId", row.Text);
            action->setProperty("textSuffix", row.Dots ? QStringLiteral("...") : QString());
        }
        const QKeySequence key(QString::fromLatin1(row.Key));
        action->setProperty(kWinShortCut, key);
        QList<QKeySequence> keys{key};
        for (const auto& [command, desktopKey] : kDesktopKeys)
            if (name == QLatin1String(command))
                keys << QKeySequence(QString::fromLatin1(desktopKey));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        const auto it = commands.find(name);
        if (it == commands.end()) {
            action->setProperty(kLater, true);
            action->setEnabled(false);
            action->setToolTip(MessageTexts[msgCommandComesLater]);
            action->setStatusTip(MessageTexts[msgCommandComesLater]);
            continue;
        }
        const auto run = it->second;
        connect(action, &QAction::triggered, this, [this, run] {
            if (FActionListSuspended)
                return;
            // A command that is not enabled right now does nothing, also from its shortcut.
            UpdateActionStates();
            run();
            UpdateActionStates();
            // Locks, order, names and visibility changed by a command show in the outline.
            if (FOutline)
                FOutline->ScheduleLoad();
        });
    }
    for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        if (!a->property(kWinShortCut).isValid())
            a->setProperty(kWinShortCut, a->shortcut());
    BuildEditMenus();
    BuildProjectTreeMenu();
    // The layout tool bar heads the inspector's component view.
    if (FPropContainer) {
        FLayoutPanel = new TLayoutPanel(FPropContainer);
        FPropContainer->SetLayoutPanel(FLayoutPanel);
    }
    // The state follows the page on idle, as the actions of a desktop window do.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { UpdateActionStates(); });
}

void TFrm_Main::BuildEditMenus()
{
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
    AddAutoFillMenu(Pop_coms);
    QMenu* fit = Pop_coms->addMenu(MessageTexts[msgComImageAutoFit]);
    fit->setObjectName(QStringLiteral("Mu_ImageFit"));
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
            UpdateActionStates();
            for (QAction* a : menu->actions())
                if (a->property("menuHidden").toBool())
                    a->setVisible(false);
        });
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
    const QPointF scene = FPageWorkArea->ViewToScene(FPageWorkArea->viewport()->mapFromGlobal(AGlobalPos));
    // A table's cell overlay shows menus of its own for its bars and cells.
    if (ITableEditor* editor = FPageWorker->SelFrame()->TableEditor();
        editor && editor->IsShown() && editor->HitTest(scene))
        return;
    FComPopupMenuMousePos = AGlobalPos;
    // The locked component under the menu's point, for unlocking it.
    const QPointF content = FPageWorker->SceneToContent(scene);
    FLockComInCurrentPos = FPageWorker->ActiveGroup()->FindLockedComByPoint(
        FPageWorker->ActiveGroup()->mapFromItem(FPageWorker->Content(), content));
    if (QAction* unlock = Action(QStringLiteral("Act_UnLockCom")))
        unlock->setProperty("menuHidden", !FLockComInCurrentPos);
    // The remark entry belongs to one component (its key works whatever the menu shows).
    if (QAction* remark = Action(QStringLiteral("Act_Remark")))
        remark->setProperty("menuHidden", FPageWorker->ActiveGroup()->SelItems().size() != 1);
    // Sample text belongs to a single text area.
    const QList<TWireComponent*>& selected = FPageWorker->ActiveGroup()->SelItems();
    const bool oneTextArea = selected.size() == 1 && dynamic_cast<ITextAutoFill*>(selected.first());
    for (const char* name : {"Mu_AutoFill", "Mu_Sp_AutoFill"})
        if (QAction* a = Pop_coms->findChild<QAction*>(QLatin1String(name)))
            a->setProperty("menuHidden", !oneTextArea);
    // The handles of a selected line choose by the point: on the line, its menu, beside it the page's.
    if (TCurvedLineAdujster* handles = FPageWorker->CurveAdjuster(); handles && handles->IsShown()) {
        handles->ShowPopupMenu(scene, AGlobalPos);
        return;
    }
    QMenu* menu = FPageWorker->ActiveGroup()->SelItems().isEmpty() ? Pop_WorkPageContent : Pop_coms;
    menu->popup(AGlobalPos);
}

// ---- commands -----------------------------------------------------------------------------

std::map<QString, std::function<void()>> TFrm_Main::EditCommands()
{
    std::map<QString, std::function<void()>> c;
    const auto onWorker = [this](std::function<void(TWirePageWorker*)> AWork) {
        return [this, AWork] {
            if (FPageWorker && FPageWorker->ActiveGroup())
                AWork(FPageWorker);
        };
    };
    const std::pair<const char*, TPosDirection> moves[] = {
        {"Left", TPosDirection::DtLeft}, {"Right", TPosDirection::DtRight}, {"Up", TPosDirection::DtUp},
        {"Down", TPosDirection::DtDown}};
    for (const auto& [side, dir] : moves) {
        const TPosDirection d = dir;
        c[QStringLiteral("Act_MoveCom%1").arg(QLatin1String(side))] = onWorker([d](TWirePageWorker* w) { w->MoveCom(d, false); });
        c[QStringLiteral("Act_MoveComSnapGrid%1").arg(QLatin1String(side))] =
            onWorker([d](TWirePageWorker* w) { w->MoveCom(d, true); });
        c[QStringLiteral("Act_SizeComByOnePixel%1").arg(QLatin1String(side))] =
            onWorker([d](TWirePageWorker* w) { w->SizeComByOnePixel(d); });
    }
    c["Act_ShowFlowChart"] = [this] { ShowFlowChart(); };
    c["Act_ChangeScreenOrint"] = [this] { ChangeScreenOrientation(); };
    c["Act_MindMap"] = [this] { ShowMindMap(); };
    // Every export, print and phone-preview command runs through the hub, which reports
    // its own failures.
    const auto withProject = [this](std::function<void(TFunctionModules*)> AWork) {
        return [this, AWork] {
            if (FPageWorker && FProjectManager && FProjectManager->GetDocument() && FFunctionModules
                && FFunctionModules->Adapter())
                AWork(FFunctionModules.get());
        };
    };
    c["Act_ExportTree"] = withProject([this](TFunctionModules* f) { f->ExportTree(this); });
    c["Act_ExportApp"] = withProject([this](TFunctionModules* f) {
        FPageWorker->SavePageComsData(true);
        f->ExportApp(this);
    });
    c["Act_ExportHtml"] = withProject([this](TFunctionModules* f) {
        FPageWorker->SavePageComsData(true);
        f->ExportHtml(this);
    });
    c["Act_Run"] = withProject([this](TFunctionModules* f) {
        if (FPageWorker->ActiveGroup())
            f->StartMobilePreview(this);
    });
    c["Act_ExportImages"] = withProject([this](TFunctionModules* f) { f->ExportPictures(this); });
    c["Act_PrintCurrentPage"] = withProject([this](TFunctionModules* f) { f->Print(this, TPrintType::PtCurrentPage); });
    c["Act_PrintAllPages"] = withProject([this](TFunctionModules* f) { f->Print(this, TPrintType::PtProject); });
    c["Act_SaveAsComsToImage"] = onWorker([this](TWirePageWorker*) { SaveSelectionAsImage(); });
    c["Act_SetComSizeLarge"] = onWorker([](TWirePageWorker* w) { w->SetComPropSizeIncrease(); });
    c["Act_SetComSizeSmall"] = onWorker([](TWirePageWorker* w) { w->SetComPropSizeDecrease(); });
    c["Act_TextComBold"] = onWorker([](TWirePageWorker* w) { w->SetSelectedTextComponentFontStyle(TFontStyle::fsBold); });
    c["Act_TextComItalic"] =
        onWorker([](TWirePageWorker* w) { w->SetSelectedTextComponentFontStyle(TFontStyle::fsItalic); });
    c["Act_TextComUnderline"] =
        onWorker([](TWirePageWorker* w) { w->SetSelectedTextComponentFontStyle(TFontStyle::fsUnderline); });
    const std::pair<const char*, TComsAlignment> aligns[] = {
        {"Act_ComLeftAlign", TComsAlignment::CaLeft},         {"Act_ComHoriCenterAlign", TComsAlignment::CaCenter},
        {"Act_ComRightAlign", TComsAlignment::CaRight},       {"Act_ComTopAlign", TComsAlignment::CaTop},
        {"Act_ComVertCenterAlign", TComsAlignment::CaMiddle}, {"Act_ComBottomAlign", TComsAlignment::CaBottom},
        {"Act_ComSpaceHori", TComsAlignment::CaEqualSpaceHori}, {"Act_ComSpaceVert", TComsAlignment::CaEqualSpaceVert}};
    for (const auto& [name, mode] : aligns) {
        const TComsAlignment m = mode;
        c[QString::fromLatin1(name)] = onWorker([m](TWirePageWorker* w) {
            w->ActiveGroup()->ChangeComsAlignment(m);
            w->RefreshSelFrame();
        });
    }
    const std::pair<const char*, TComsZOrderMode> orders[] = {
        {"Act_BringToFront", TComsZOrderMode::CzBringToFront}, {"Act_SendToBack", TComsZOrderMode::CzSendToBack},
        {"Act_MoveUpLayer", TComsZOrderMode::CzBringForward}, {"Act_MoveDownLayer", TComsZOrderMode::CzBringBackward}};
    for (const auto& [name, mode] : orders) {
        const TComsZOrderMode m = mode;
        c[QString::fromLatin1(name)] = onWorker([m](TWirePageWorker* w) {
            if (!w->ActiveGroup()->SelItems().isEmpty())
                w->ActiveGroup()->ChangeComsZOrder(m);
        });
    }
    c["Act_DeleteCom"] = onWorker([](TWirePageWorker* w) {
        if (w->ActiveGroup()->CanDeleteChildCom())
            w->ActiveGroup()->DeleteSelComs(true);
    });
    c["Act_SelAllCom"] = onWorker([](TWirePageWorker* w) { w->ActiveGroup()->SelAll(); });
    c["Act_UnSelAllCom"] = onWorker([](TWirePageWorker* w) { w->ActiveGroup()->SelNone(true); });
    c["Act_LockCom"] = onWorker([](TWirePageWorker* w) { w->ActiveGroup()->LockComs(); });
    c["Act_UnLockCom"] = onWorker([this](TWirePageWorker* w) {
        if (FLockComInCurrentPos && FLockComInCurrentPos->ParentGroup()) {
            w->ActiveGroup()->UnLockCom(FLockComInCurrentPos, true);
            w->SetCurrentPageModified();
        }
    });
    c["Act_UnlockAllComs"] = onWorker([](TWirePageWorker* w) { w->GetRootGroup()->UnLockAllComs(); });
    c["Act_LockComSizeSwitch"] = onWorker([](TWirePageWorker* w) { w->ActiveGroup()->LockComsSizeSwitch(); });
    c["Act_Group"] = onWorker([this](TWirePageWorker*) {
        if (Action(QStringLiteral("Act_Group"))->data().toInt() == 1)
            MainManager().EditAction().UnGroup();
        else
            MainManager().EditAction().Group();
    });
    c["Act_EditGroup"] = onWorker([](TWirePageWorker* w) {
        TWireGroup* active = w->ActiveGroup();
        auto* one = active->SelItems().size() == 1 ? qobject_cast<TWireGroup*>(active->SelItems().first()) : nullptr;
        if (one && !one->IsRootGroup())
            w->EditGroup(one, true, nullptr);
        else if (active != w->RootGroup() && active->ParentGroup() && active->IsEditing())
            w->EndEditGroup(active, true, nullptr);
    });
    // Ctrl+Tab walks the libraries of the left panel: components, icons, user libraries, masters.
    c["Act_RightSwitchLib"] = [this] {
        static constexpr TLibType order[] = {TLibType::LtCom, TLibType::LtIcon, TLibType::LtUserLibs, TLibType::LtMaster};
        const auto at = std::find(std::begin(order), std::end(order), FCurrentLibType);
        SwitchLibrary(at == std::end(order) || at + 1 == std::end(order) ? order[0] : *(at + 1));
    };
    c["Act_Master"] = onWorker([](TWirePageWorker* w) { w->Master(true, QString()); });
    c["Act_UnMaster"] = onWorker([](TWirePageWorker* w) { w->UnMaster(true, true, nullptr); });
    c["Act_CopyCom"] = onWorker([](TWirePageWorker* w) { w->CopyComToClipboard(); });
    c["Act_CopyComToBitmap"] = onWorker([](TWirePageWorker* w) { w->CopyComBitmapToClipoard(); });
    c["Act_TransToImg"] = onWorker([](TWirePageWorker* w) {
        if (!w->ActiveGroup()->SelItems().isEmpty())
            TransToImage(w, w->ActiveGroup()->SelItems().first());
    });
    c["Act_AddComToUserlib"] = onWorker([this](TWirePageWorker* w) {
        const TWireComList sel = w->ActiveGroup()->SelItems();
        if (sel.isEmpty())
            return;
        UserLibManager().OnAddComToLib = [this](TWireUserLibAsset* ALib, const QString& AName) {
            if (FPageWorker && ALib && ALib->CheckPermission()) {
                FPageWorker->AddComToUserLib(ALib, AName);
                ShowAddedUserLib(ALib);
            }
        };
        UserLibManager().ShowAddComToMyLibDlg(this, sel.first()->Caption());
    });
    c["Act_TranstoPopupPanel"] = onWorker([](TWirePageWorker* w) {
        const TWireComList sel = w->ActiveGroup()->SelItems();
        if (sel.isEmpty())
            return;
        if (std::all_of(sel.begin(), sel.end(), [](TWireComponent* c) { return TWireFactory::CanTranstlateToPopup(c); }))
            TransToPopupPanel(w);
        else
            TAlert::Ok(MessageTexts[msgComTranstoPopupPanelWarning]);
    });
    c["Act_TranstoRepeater"] = onWorker([](TWirePageWorker* w) {
        if (TWireFactory::CanTranstlateToRepeater(w->ActiveGroup()->SelItems()))
            TransToRepeater(w);
    });
    c["Act_CutCom"] = onWorker([](TWirePageWorker* w) {
        if (w->CopyComToClipboard() && w->ActiveGroup()->CanDeleteChildCom())
            w->ActiveGroup()->DeleteSelComs(true);
    });
    c["Act_PasteCom"] = [this] {
        // A text edit with the keyboard pastes the text itself.
        if (!IsTextEditWidget(QApplication::focusWidget()))
            PasteIntoPage(QPointF(0, 0), false);
    };
    c["Act_PasteComFromMousePoint"] = onWorker([this](TWirePageWorker* w) {
        const QPointF content = w->SceneToContent(
            FPageWorkArea->ViewToScene(FPageWorkArea->viewport()->mapFromGlobal(FComPopupMenuMousePos)));
        PasteIntoPage(content - w->ActiveGroup()->PosOffset(), true);
    });
    c["Act_PasteStyle"] = onWorker([](TWirePageWorker* w) { w->PasteComStyleFromCurrent(); });
    c["Act_CloneCom"] = onWorker([](TWirePageWorker* w) {
        if (!w->ActiveGroup()->SelItems().isEmpty())
            w->ActiveGroup()->CloneCom(QPointF(6, 6));
    });
    c["Act_FormatPainter"] = onWorker([this](TWirePageWorker*) { StartFormatPainter(); });
    // The data fill panel opens under its tool bar button, and the command closes it again.
    c["Act_AutoFit"] = onWorker([this](TWirePageWorker*) {
        TAutoFitManager& fill = TAutoFitManager::I();
        if (fill.Visible()) {
            fill.Hide();
            FPageWorkArea->viewport()->update();
        } else {
            QWidget* button = Rect_Toolbar->findChild<QToolButton*>(QStringLiteral("Btn_AutoFit"));
            fill.Show(button && button->isVisible() ? button : static_cast<QWidget*>(FPageWorkArea));
        }
    });
    // A new picture for the one selected image or image carousel, through the import dialog.
    c["Act_ImageComInsertPicture"] = onWorker([](TWirePageWorker* w) {
        const QList<TWireComponent*> sel = w->ActiveGroup()->SelItems();
        if (sel.size() != 1)
            return;
        if (auto* image = qobject_cast<TWireImage*>(sel.first()))
            image->LoadImage();
        else if (auto* carousel = qobject_cast<TWireCoverFlow*>(sel.first()))
            carousel->LoadImage();
    });
    c["Act_ImageComFitToWidth"] = onWorker([](TWirePageWorker* w) { FitSelectedImage(w, TImageFitCommand::Width); });
    c["Act_ImageComFitToHeight"] = onWorker([](TWirePageWorker* w) { FitSelectedImage(w, TImageFitCommand::Height); });
    c["Act_ImageComFitToActualSize"] =
        onWorker([](TWirePageWorker* w) { FitSelectedImage(w, TImageFitCommand::ActualSize); });
    c["Act_Remark"] = onWorker([this](TWirePageWorker*) { EditSelectedRemark(); });
    c["Act_CropImage"] = onWorker([this](TWirePageWorker*) { StartImageCrop(TCropType::ctCrop); });
    c["Act_BreakImage"] = onWorker([this](TWirePageWorker*) { StartImageCrop(TCropType::ctBreak); });
    c["Act_Undo"] = onWorker([this](TWirePageWorker* w) {
        w->GetUndoManager()->Undo();
        AfterUndoRedo();
    });
    c["Act_Redo"] = onWorker([this](TWirePageWorker* w) {
        w->GetUndoManager()->Redo();
        AfterUndoRedo();
    });
    c["Act_ZoomIn"] = onWorker([](TWirePageWorker* w) { w->ZoomIn(); });
    c["Act_ZoomOut"] = onWorker([](TWirePageWorker* w) { w->ZoomOut(); });
    c["Act_ZoomNone"] = onWorker([](TWirePageWorker* w) { w->ZoomNone(); });
    c["Act_DisplayGrid"] = onWorker([](TWirePageWorker* w) { w->Params().SetIsShowGrid(!w->Params().IsShowGrid()); });
    c["Act_AlignGrid"] = onWorker([](TWirePageWorker* w) { w->Params().SetIsSnapToGrid(!w->Params().IsSnapToGrid()); });
    // Rulers and guide lines; the shown state is kept in the options.
    c["Act_ShowRuler"] = [this] {
        if (!FPageWorkContainer)
            return;
        const bool show = !FPageWorkContainer->IsShowRuler();
        FPageWorkContainer->SetIsShowRuler(show);
        GetAppOption()->GetWorker()->IsShowRuler = show;
    };
    const auto fragment = [this](TWirePageWorker* AWorker) {
        auto f = std::make_unique<TComFragment>();
        f->SetPageWorker(AWorker);
        f->SelectOpenFile = [this](const QString& AFilter) {
            return MainFormDialogs().SelectOpenFile ? MainFormDialogs().SelectOpenFile(AFilter)
                                            : QFileDialog::getOpenFileName(this, QString(), QString(), AFilter);
        };
        f->SelectSaveFile = [this](const QString& AFilter, const QString& AProposed) {
            return MainFormDialogs().SelectSaveFile ? MainFormDialogs().SelectSaveFile(AFilter, AProposed)
                                            : QFileDialog::getSaveFileName(this, QString(), AProposed, AFilter);
        };
        return f;
    };
    c["Act_ExportControlFragment"] = onWorker([fragment](TWirePageWorker* w) { fragment(w)->ExportFragment(); });
    c["Act_ImportControlFragment"] =
        onWorker([this, fragment](TWirePageWorker* w) { fragment(w)->ImportFragment(FComPopupMenuMousePos); });
    c["Act_Replace"] = [this] {
        if (!FPageWorker || !FProjectManager)
            return;
        TFrm_TextSearchAndReplace dialog(this);
        dialog.SetPageWorker(FPageWorker);
        dialog.SetProjectManager(FProjectManager.get());
        dialog.exec();
    };
    c["Act_shortCuts"] = [this] {
        TFrm_ShortCuts dialog(this);
        dialog.exec();
    };
    c["Act_Display_Setting"] = [this] { ShowAppSettings(); };
    c["Act_Display_ProjectPanel"] = [this] { SwitchFuncPanel(TFuncPanelType::fpProject); };
    c["Act_Display_Help"] = [this] {
        SwitchFuncPanel(FCurrentFuncPanelType == TFuncPanelType::fpHelp ? TFuncPanelType::fpProject
                                                                        : TFuncPanelType::fpHelp);
    };
    c["Act_About"] = [this] {
        TFrm_About dialog(this);
        dialog.exec();
    };
    c["Act_WireWechat"] = [this] {
        TFrm_WireWechat dialog(this);
        dialog.exec();
    };
    c["Act_UserFeedback"] = [this] {
        // Feedback names its sender: without a signed-in user the login comes first.
        if (!UserManager()->CheckLogin(true))
            return;
        TFrm_UserFeedback dialog(this);
        dialog.SetUserInfo(UserManager()->CurrentUser());
        dialog.exec();
    };
    c["Act_ShowGuideLines"] = [this] {
        if (!FPageWorkContainer)
            return;
        const bool show = !FPageWorkContainer->IsShowGuideLines();
        FPageWorkContainer->SetIsShowGuideLines(show);
        GetAppOption()->GetWorker()->IsShowGuideLines = show;
    };
    for (const auto& [name, mode] : {std::pair{"Act_RulerModePixel", TWireRulerMode::rmPixel},
                                     std::pair{"Act_RulerModePercent", TWireRulerMode::rmPercent}}) {
        const TWireRulerMode m = mode;
        c[QString::fromLatin1(name)] = [this, m] {
            if (!FPageWorkContainer)
                return;
            FPageWorkContainer->RulerManager()->SetRulerMode(m);
            GetAppOption()->GetWorker()->RulerMode = m;
        };
    }
    c["Act_DeleteGuideline"] = [this] {
        if (FPageWorkContainer)
            FPageWorkContainer->DeleteGuideLine();
    };
    c["Act_DeleteAllGuidelines"] = [this] {
        if (FPageWorkContainer && !FPageWorkContainer->GuideLineButtons().isEmpty()) {
            FPageWorkContainer->DeleteAllGuideLines();
            FPageWorkContainer->GuideLinesChanged();
        }
    };
    c["Act_LockGuideLine"] = [this] {
        if (FPageWorkContainer)
            FPageWorkContainer->LockGuideLine();
    };
    c["Act_DisplayTextinputer"] = onWorker([](TWirePageWorker* w) { w->ShowTextInputer(); });
    c["Act_FullScreen"] = [this] { ToggleFullScreen(); };
    c["Act_Preview"] = [this] { RunPreviewCommand(); };
    c["Act_ShowPropWindow"] = [] {}; // the status bar's button carries no command
    c["Act_ProjectSaveAs"] = [this] {
        if (FPageWorker && FPageWorker->CurrentPage()) {
            FPageWorker->SavePageComsData(true);
            if (MainManager().ProjectAction().SaveAs())
                FPageWorker->GetUndoManager()->SetProjectSaveState();
            UpdateCaption();
        }
    };
    AddApplicationCommands(c);
    return c;
}

// ---- pasting into the page ---------------------------------------------------------------

void TFrm_Main::PasteIntoPage(const QPointF& APoint, bool AFromPoint)
{
    if (!FPageWorker || !FPageWorker->CurrentPage() || !FPageWorker->ActiveGroup())
        return;
    TWireGroup* group = FPageWorker->ActiveGroup();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    const bool sheet = !TCopyHelper::GetClipboartValidXML().isEmpty();
    QList<TWireComponent*> images;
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
    if (TWireComponent* image = sheet ? nullptr : PasteClipboardImage(APoint, bitmap)) {
        group->SelOneItem(image);
        FPageWorker->SetCurrentPageModified();
        return;
    }
    if (bitmap)
        return;
    if (!sheet && mime && mime->hasText() && !mime->text().isEmpty()) {
        PasteClipboardText(APoint.isNull() ? MousePointInContent() : APoint, mime->text());
        return;
    }
    // The sheet: where it lands depends on whether its components are in view.
    QList<TWireComponent*> pasted;
    QPointF point = APoint;
    bool autoPlace = false, fromPoint = AFromPoint;
    if (point.isNull()) {
        const QRectF R = TCopyHelper::SourceComBounds(TCopyHelper::GetClipboartValidXML());
        const QRectF view = FPageWorker->GetActualVisualWorkContentRect();
        if (R.intersects(view)) {
            autoPlace = true;
        } else {
            point = QPointF(std::floor(view.center().x() - R.width() / 2 + 0.5),
                            std::floor(view.center().y() - R.height() / 2 + 0.5));
            fromPoint = true;
        }
    }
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
    for (TWireComponent* c : pasted)
        cmd->AddComponent(c, ComponentXmlText(c));
    FPageWorker->EditSession()->AddDrafts(std::move(cmd), pasted);
    FPageWorker->SetCurrentPageModified();
}

void TFrm_Main::PasteClipboardText(const QPointF& APoint, const QString& AText)
{
    TWireGroup* group = FPageWorker->ActiveGroup();
    if (!TWireFactory::IsRegistered(QStringLiteral("TextArea")))
        return;
    TWireComponent* area = group->CreateNewCom(QStringLiteral("TextArea"), APoint, false, QString());
    if (!area)
        return;
    area->SetComponentPropValue(QStringLiteral("MultilineText"), AText.left(5120));
    area = FPageWorker->EditSession()->AddDraft(area);
    if (!area)
        return;
    group->SelOneItem(area);
    FPageWorker->SetCurrentPageModified();
}

QPointF TFrm_Main::MousePointInContent() const
{
    const QPoint view = FPageWorkArea->viewport()->mapFromGlobal(QCursor::pos());
    QPointF p = FPageWorker->SceneToContent(FPageWorkArea->ViewToScene(view));
    const QRectF visible = FPageWorker->GetActualVisualWorkContentRect();
    if (!visible.contains(p))
        p = visible.topLeft() + QPointF(24, 24);
    return QPointF(std::trunc(p.x()), std::trunc(p.y()));
}

void TFrm_Main::SaveSelectionAsImage()
{
    TWireGroup* active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (!active || active->SelItems().isEmpty())
        return;
    // Overlay marks are never part of a picture; invisible components are left out.
    QImage picture = TExportBitmapUtil::SnapBitmap(active->SelItems(), true, 1);
    if (picture.isNull()) {
        const QRectF r = active->GetSelComsRect();
        picture = QImage(std::max(1, int(r.width())), std::max(1, int(r.height())), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    const QString filter = QStringLiteral("PNG (*.png)");
    const QString proposed = NewGuidStr() + QStringLiteral(".png");
    QString file = MainFormDialogs().SelectSaveFile ? MainFormDialogs().SelectSaveFile(filter, proposed)
                                                    : QFileDialog::getSaveFileName(this, QString(), proposed, filter);
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".png");
    // Written whole or not at all: an existing file is only replaced by a complete picture.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG") || !out.commit()) {
        out.cancelWriting();
        TAlert::Ok(FillPercent(MessageTexts[msgExportFileCannotWrite], {file}));
    }
}

// ---- state rules ----------------------------------------------------------------------------

void TFrm_Main::UpdateActionStates()
{
    if (FReleased)
        return;
    if (Frame_ProjectPanel)
        Frame_ProjectPanel->SetButtonEnabledState();
    const auto set = [this](const char* AName, bool AEnabled) {
        if (QAction* a = Action(QString::fromLatin1(AName)); a && !a->property(kLater).toBool())
            a->setEnabled(AEnabled);
    };
    GateActionsForPreview(false);
    // A lock changes with any reply of the team service; asking the open page is cheap, and
    // only a change is told (each notice closes the lock layer's explanation).
    if (PageLockAllowsEdit(FPageWorker ? FPageWorker->CurrentPage() : nullptr) == FPageIsLocked)
        SendPageLockedMessage(FPageWorker ? FPageWorker->CurrentPage() : nullptr);
    // The page flow chart covers the canvas: its commands wait until the chart closes.
    TWirePageWorker* w = FFlowChart || FMindMap ? nullptr : FPageWorker;
    TWireGroup* active = w ? w->ActiveGroup() : nullptr;
    const QList<TWireComponent*> sel = active ? active->SelItems() : QList<TWireComponent*>();
    const int N = int(sel.size());
    TWireComponent* one = N == 1 ? sel.first() : nullptr;
    const bool preview = w && w->IsPreview();
    const bool anyLocked = std::any_of(sel.begin(), sel.end(), [](TWireComponent* c) { return c->Locked(); });
    const bool canMove = N > 0 && std::all_of(sel.begin(), sel.end(), [](TWireComponent* c) { return c->CanMove(); });

    for (const char* name : {"Act_MoveComLeft", "Act_MoveComRight", "Act_MoveComUp", "Act_MoveComDown",
                             "Act_MoveComSnapGridLeft", "Act_MoveComSnapGridRight", "Act_MoveComSnapGridUp",
                             "Act_MoveComSnapGridDown"})
        set(name, canMove && !anyLocked);
    for (const char* name : {"Act_SizeComByOnePixelLeft", "Act_SizeComByOnePixelRight", "Act_SizeComByOnePixelUp",
                             "Act_SizeComByOnePixelDown", "Act_SetComSizeLarge", "Act_SetComSizeSmall",
                             "Act_TextComBold", "Act_TextComItalic", "Act_TextComUnderline"})
        set(name, N > 0 && !anyLocked);
    for (const char* name : {"Act_ComLeftAlign", "Act_ComHoriCenterAlign", "Act_ComRightAlign", "Act_ComTopAlign",
                             "Act_ComVertCenterAlign", "Act_ComBottomAlign", "Act_ComSpaceHori", "Act_ComSpaceVert"})
        set(name, active && N > 1);
    const bool front = one && one->ZOrder() == active->Count() - 1;
    const bool back = one && one->ZOrder() == 0;
    set("Act_ShowFlowChart", FProjectManager && FProjectManager->GetDocument() && !FFlowChart && !FMindMap && !preview);
    set("Act_ExportTree", FProjectManager && FProjectManager->GetDocument() && !preview);
    set("Act_MindMap", FProjectManager && FProjectManager->GetDocument() && !FMindMap && !FFlowChart && !preview);
    const TWirePlatform platform = w ? w->ProjectParams().WirePlatform : TWirePlatform::WtWeb;
    set("Act_Run", w && !preview && IsMobilePlatform(platform));
    set("Act_Preview", w && !preview && w->CurrentPage() && !FPreviewController && FCanStartPreview);
    set("Act_ExportApp", w && FProjectManager && !preview);
    set("Act_ExportHtml", w && FProjectManager && !preview);
    set("Act_BringToFront", N > 0 && !front);
    set("Act_MoveUpLayer", N > 0 && !front);
    set("Act_SendToBack", N > 0 && !back);
    set("Act_MoveDownLayer", N > 0 && !back);
    set("Act_DeleteCom", N > 0 && active->CanDeleteChildCom() && !anyLocked);
    set("Act_CutCom", N > 0 && active->CanDeleteChildCom() && !anyLocked);
    set("Act_CopyCom", N > 0);
    set("Act_CopyComToBitmap", N > 0 && !preview);
    set("Act_SaveAsComsToImage", N > 0 && !preview);
    const bool project = w && FProjectManager && FProjectManager->GetDocument() && !preview;
    for (const char* name : {"Act_ExportImages", "Act_PrintCurrentPage", "Act_PrintAllPages"})
        set(name, project);
    set("Act_TransToImg", N > 0 && !preview);
    set("Act_TranstoPopupPanel", N > 0 && !preview);
    set("Act_AddComToUserlib", N > 0 && !preview);
    if (QAction* add = Action(QStringLiteral("Act_AddComToUserlib")))
        add->setProperty("menuHidden", N == 0);
    set("Act_TranstoRepeater", N > 0 && !preview && TWireFactory::CanTranstlateToRepeater(sel));
    set("Act_CloneCom", N > 0 && !anyLocked);
    set("Act_LockCom", N > 0);
    set("Act_LockComSizeSwitch", N > 0);
    set("Act_UnSelAllCom", N > 0);
    set("Act_UnLockCom", w != nullptr);
    set("Act_UnlockAllComs", w != nullptr);
    set("Act_SelAllCom", active && active->Count() > 0 && !preview && !FPageIsLocked);
    set("Act_PasteCom", w && !preview && !FPageIsLocked);
    set("Act_RightSwitchLib", w && !preview);
    set("Act_PasteComFromMousePoint", w && !preview);
    TUndoManager* undo = w ? w->GetUndoManager() : nullptr;
    set("Act_Replace", w && FProjectManager);
    set("Act_ExportControlFragment", N > 0 && !preview);
    set("Act_ImportControlFragment", w && !preview);
    // A colour drop-down records each choice as it is made, so undo need not wait for it to close.
    const bool historyFree = FPropContainer != nullptr;
    set("Act_Undo", undo && undo->CanUndo() && !preview && historyFree && !FPageIsLocked);
    set("Act_Redo", undo && undo->CanRedo() && !preview && historyFree && !FPageIsLocked);
    for (const char* name : {"Act_ZoomIn", "Act_ZoomOut", "Act_ZoomNone", "Act_DisplayGrid", "Act_AlignGrid"})
        set(name, w != nullptr);
    set("Act_ProjectSaveAs", w && FProjectManager && !FProjectManager->GetIsTeamProject());
    for (const char* name : {"Act_ShowRuler", "Act_ShowGuideLines", "Act_RulerModePixel", "Act_RulerModePercent",
                             "Act_DeleteAllGuidelines"})
        set(name, w != nullptr && FPageWorkContainer);
    set("Act_DisplayTextinputer", one && dynamic_cast<IComTextInputer*>(one) && !preview);
    if (FPageWorkContainer) {
        TGuideLineButton* current = FPageWorkContainer->CurrentGuidelineButton();
        const bool onLine = current && FPageWorkContainer->GuideLineButtons().contains(current);
        set("Act_DeleteGuideline", w && onLine);
        set("Act_LockGuideLine", w && onLine);
        const auto check = [this](const char* AName, bool AValue) {
            if (QAction* a = Action(QString::fromLatin1(AName)))
                a->setChecked(AValue);
        };
        check("Act_ShowRuler", FPageWorkContainer->IsShowRuler());
        check("Act_ShowGuideLines", FPageWorkContainer->IsShowGuideLines());
        check("Act_LockGuideLine", onLine && current->IsLocked());
        const bool pixel = FPageWorkContainer->RulerManager()->RulerMode() == TWireRulerMode::rmPixel;
        check("Act_RulerModePixel", pixel);
        check("Act_RulerModePercent", !pixel);
    }
    // Data fill is offered once its resources are there.
    const bool fillResources = TAutoFitManager::I().ResourceCount() > 0;
    set("Act_AutoFit", w && !preview && fillResources);
    if (QAction* fill = Action(QStringLiteral("Act_AutoFit")))
        fill->setVisible(fillResources);
    if (auto* button = Rect_Toolbar->findChild<QToolButton*>(QStringLiteral("Btn_AutoFit")))
        button->setVisible(fillResources);
    ApplyProjectRules(preview);
    const bool takesPicture = (qobject_cast<TWireImage*>(one) || qobject_cast<TWireCoverFlow*>(one)) && !preview;
    set("Act_ImageComInsertPicture", takesPicture);
    if (QAction* a = Action(QStringLiteral("Act_ImageComInsertPicture")))
        a->setProperty("menuHidden", !takesPicture);
    // Crop and slice: a single image with a picture, outside a repeater.
    const auto* picture = dynamic_cast<ICropImage*>(one);
    const bool croppable = picture && picture->CropSourceBitmap() && one->RepeatID().isEmpty() && !preview;
    for (const char* name : {"Act_CropImage", "Act_BreakImage"}) {
        set(name, croppable);
        if (QAction* a = Action(QString::fromLatin1(name)))
            a->setProperty("menuHidden", !croppable);
    }
    // The fit sub-menu belongs to a single fittable image and works once it has a picture.
    const auto* fittable = dynamic_cast<IImageFit*>(one);
    if (auto* fitMenu = Pop_coms ? Pop_coms->findChild<QMenu*>(QStringLiteral("Mu_ImageFit")) : nullptr) {
        fitMenu->menuAction()->setProperty("menuHidden", !fittable);
        fitMenu->menuAction()->setEnabled(fittable && fittable->IsLoadImage() && !preview);
    }
    for (const char* name : {"Act_ImageComFitToWidth", "Act_ImageComFitToHeight", "Act_ImageComFitToActualSize"})
        set(name, fittable && fittable->IsLoadImage() && !preview);
    set("Act_Remark", one && !preview && !qobject_cast<TWireStickyNote*>(one));
    set("Act_FormatPainter", one && !preview && !TWireFactory::IsInvisualInteractiveCom(one->TypeID())
                                 && !one->inherits("TWireTable"));
    // Paste style: a style source, and not a single table.
    set("Act_PasteStyle", w && w->CurrentSourceStyleCom() && !(one && one->inherits("TWireTable")));
    const bool isMaster = one && one->TypeID() == QLatin1String("Master");
    set("Act_UnMaster", isMaster && !preview);
    // Masters are made on the page itself (the root group), of components that may become one.
    set("Act_Master", N > 0 && !isMaster && !preview && active == w->RootGroup()
                          && std::all_of(sel.begin(), sel.end(), TWireFactory::CanTranstlateToMaster));
    if (QAction* unmaster = Action(QStringLiteral("Act_UnMaster")))
        unmaster->setProperty("menuHidden", !isMaster);
    if (QAction* master = Action(QStringLiteral("Act_Master")))
        master->setProperty("menuHidden", N == 0 || isMaster);

    // Group or ungroup, by the selection.
    if (QAction* group = Action(QStringLiteral("Act_Group"))) {
        bool shown = false;
        int tag = 0;
        const bool anyMaster =
            std::any_of(sel.begin(), sel.end(), [](TWireComponent* c) { return c->TypeID() == QLatin1String("Master"); });
        if (N == 1 && !anyMaster) {
            tag = 1;
            shown = qobject_cast<TWireGroup*>(one) && !dynamic_cast<ICompositeCom*>(one);
        } else if (N >= 2 && !anyMaster) {
            shown = active == w->RootGroup() || active->IsAllowEmpty() || N < active->Count();
        }
        group->setData(tag);
        group->setText(MessageTexts[tag == 1 ? msgUnGroup : msgCombineGroup]);
        group->setProperty("menuHidden", !shown);
        group->setEnabled(shown);
    }
    if (QAction* edit = Action(QStringLiteral("Act_EditGroup"))) {
        auto* g = qobject_cast<TWireGroup*>(one);
        bool shown = false;
        int tag = 0;
        if (g && g->EditMode() != TModeGroupEditMode::emReadonly && !g->IsRootGroup()
            && g->TypeID() != QLatin1String("Master")) {
            shown = true;
        } else if (active && active != w->RootGroup() && active->IsEditing()) {
            shown = true;
            tag = 1;
        }
        edit->setData(tag);
        edit->setText(MessageTexts[tag == 1 ? msgEndEditGroup : msgEditGroup]);
        edit->setProperty("menuHidden", !shown);
        edit->setEnabled(shown);
    }
    GateActionsForPreview(preview);
}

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
    const bool locked = AValue && FProjectManager && FProjectManager->GetIsTeamProject();
    const bool locking = locked && !FPageIsLocked;
    // Set first: clearing the selection recomputes the command states, which ask again.
    FPageIsLocked = locked;
    if (locking && FPageWorker && FPageWorker->ActiveGroup())
        FPageWorker->ActiveGroup()->SelNone(true);
}

void TFrm_Main::ApplyProjectRules(bool APreview)
{
    const auto show = [this](const char* AName, bool AVisible) {
        if (QAction* a = Action(QString::fromLatin1(AName)))
            a->setVisible(AVisible);
    };
    const bool project = FProjectManager != nullptr;
    const bool document = project && FProjectManager->GetDocument();
    const bool team = project && FProjectManager->GetIsTeamProject();
    const bool worker = FPageWorker != nullptr;
    if (QAction* a = Action(QStringLiteral("Act_ProjectNew")))
        a->setEnabled(!worker || !APreview);
    show("Act_ProjectClose", worker);
    show("Act_PasteCom", worker);
    // A team project is kept on the team's server: no mind map and no upgrade to a team file.
    show("Act_MindMap", !team && project && worker && document);
    show("Act_EnterpriseUpdateToTeamFile", !team && project);
    show("Act_EnterpriseExportMP", team && worker);
    const TWirePlatform platform = worker ? FPageWorker->ProjectParams().WirePlatform : TWirePlatform::WtWeb;
    show("Act_ShowFlowChart", project && worker && document && IsMobilePlatform(platform));
    for (const char* name : {"Act_ProjectTemplateUpload", "Act_ProjectExampleUpload", "Act_UploadToVexo"})
        show(name, false);
    show("Act_LinkedIn", !IsChineseInterface());
}

void TFrm_Main::SetEditShortcutsEnabled(bool AValue)
{
    FEditShortcutsEnabled = AValue;
    // The format painter holds every shortcut; its close gives them back.
    if (FShortcutsSuspended)
        return;
    const bool textInput = !AValue && IsTextEditWidget(QApplication::focusWidget());
    for (const char* name : kEditingSet) {
        QAction* a = Action(QString::fromLatin1(name));
        if (!a)
            continue;
        const bool alwaysOn = !textInput
            && (qstrcmp(name, "Act_PasteCom") == 0 || qstrcmp(name, "Act_SelAllCom") == 0
                || qstrcmp(name, "Act_DisplayGrid") == 0 || qstrcmp(name, "Act_AlignGrid") == 0);
        a->setShortcut(AValue || alwaysOn ? a->property(kWinShortCut).value<QKeySequence>() : QKeySequence());
    }
}
