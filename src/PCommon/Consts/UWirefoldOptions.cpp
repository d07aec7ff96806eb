/*
 * Keeps one options object for the whole process: resets it, loads it, saves it and shares part of
 * it with other threads. The first GetAppOption runs LoadAppOption under a once flag, publishes a
 * snapshot for components and then stores the pointer that later calls return. Changed fields stay
 * in memory until Save writes them, and reach CurrentComponentOptions after
 * PublishComponentOptions. The pointer is atomic and the snapshot has a mutex, but the fields
 * themselves have no lock. A reset runs from TAppOption down through its sections.
 */
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Consts/UOptionsMigration.h"
#include "Tavren/Serial/Tavren.Serial.Json.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/USysUtils.h"
#include <QFileInfo>
#include <atomic>
#include <memory>
#include <mutex>

// ---- key-value lists --------------------------------------------------------------------

namespace {

// The first pair with the key; none when absent.
template <typename TBean>
const TBean* FindPair(const TTavrenObjectList& AList, const QString& AKey)
{
    for (QObject* item : AList.Items()) {
        // The cast is not checked, so a list searched here must hold TBean items and nothing else.
        // Keys compare exactly, case included: a pair stored under "Abc" is not found by "abc".
        const auto* bean = static_cast<const TBean*>(item);
        if (bean->Key == AKey)
            return bean;
    }
    return nullptr;
}

// Sets every pair with the key, or appends one.
template <typename TBean, typename TValue>
void SetOrAppendPair(TTavrenObjectList& AList, const QString& AKey, const TValue& AValue)
{
    // The loop goes on after the first match, so duplicates end up alike: with pairs a=1 and a=2,
    // setting a to 3 gives a=3 twice and appends nothing.
    bool found = false;
    for (QObject* item : AList.Items()) {
        auto* bean = static_cast<TBean*>(item);
        if (bean->Key == AKey) {
            bean->Value = AValue;
            found = true;
        }
    }
    if (found)
        return;
    // A new key goes to the end, which keeps the insertion order, and the list receives the pair
    // with both fields already set.
    auto* bean = new TBean;
    bean->Key = AKey;
    bean->Value = AValue;
    AList.Append(bean);
}

} // namespace

QString TMapEntity::Get(const QString& AKey) const
{
    const TMapBean* bean = FindPair<TMapBean>(*this, AKey);
    // An absent key and a key stored with an empty value both give an empty string; the result
    // does not tell them apart.
    return bean ? bean->Value : QString();
}

void TMapEntity::Push(const QString& AKey, const QString& AValue)
{
    SetOrAppendPair<TMapBean>(*this, AKey, AValue);
}

bool TMapBoolean::Get(const QString& AKey) const
{
    const TMapBooleanBean* bean = FindPair<TMapBooleanBean>(*this, AKey);
    return bean ? bean->Value : true;
}

void TMapBoolean::Push(const QString& AKey, bool AValue)
{
    // With DefaultValue true, Push("a", false) stores a=false. Push("a", true) later takes the
    // branch below and removes that pair, after which Get("a") finds nothing and answers true.
    if (AValue != DefaultValue) {
        SetOrAppendPair<TMapBooleanBean>(*this, AKey, AValue);
        return;
    }
    for (int i = 0; i < Count(); ++i) {
        if (At(i)->Key == AKey) {
            // The return has to follow at once: Delete moves the later items down, so i no longer
            // stands for the same pair. A key that was not stored leaves the list as it is.
            Delete(i);
            return;
        }
    }
}

// ---- sections ----------------------------------------------------------------------------

TProxyData::TProxyData(QObject* AParent)
    : TAppBase(AParent)
{
}

TUpdateData::TUpdateData(QObject* AParent)
    : TAppBase(AParent)
{
}

void TUpdateData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    IsCheckUpdate = true;
    NoneAlertVersion = QString();
    MajorAlreadyDownloadVersion = QString();
    MajorAlreadyDownloadPath = QString();
}

TMobileData::TMobileData(QObject* AParent)
    : TAppBase(AParent)
{
}

void TMobileData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    PreviewID = QString();
    DragBlockPoint = QPointF(0, 0);
    ProjectTabIndex = 0;
    IsShowPreviewCodeHelp = true;
}

TExportData::TExportData(QObject* AParent)
    : TAppBase(AParent)
{
}

void TExportData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    IsAppScopeAll = true;
    IsAppScopeSelectedPromptAgain = true;
    IsAppAfterOpenFolder = true;
    AppTargetDir = QString();
    IsAppExportMacApp = true;
    IsAppExportWinApp = true;
    IsAppExportLinuxApp = true;
    IsAppShowControllerPanel = true;
    IsAppShowPreviewTools = true;
    PicTargetDir = QString();
    PicZoomScale = 0;
    IsPicTransparent = false;
    IsPicAfterOpenFolder = true;
    IsPicDisplayEquipment = true;
    IsPicAddPageNumber = true;
    IsAutoSortPageNumber = false;
    IsPicAllProject = false;
    IsPicAddBorder = false;
    IsPicIncludeChildPage = true;
    IsPicOverrideSavePicture = true;
    IsPicEffectiveArea = true;
    PicMarginLeft = 0;
    PicMarginRight = 0;
    PicMarginTop = 0;
    PicMarginBottom = 0;
    IsPicIncludeOutComs = true;
    IsPicIncludeCommentComs = true;
    PicPictureExtension = QString();
    PicPictureQuality = 80;
    IsHtmlCompressZip = true;
    HtmlBackgroundColor = 0xFFF0F0F0;
    IsHtmlAfterOpenFolder = true;
    IsHtmlShowControllerPanel = true;
    IsHtmlShowPreviewTools = true;
    IsHtmlShowIOSGuide = true;
    IsHtmlShowQRCode = true;
    HtmlTargetDir = QString();
    HtmlShellOS = QStringLiteral("iPhone");
    HtmlBrowserIcon = QString();
    IsHtmlShowInvitationInfo = true;
    IsHtmlShowAllPageNode = true;
    IsHtmlScopeAll = true;
    IsTreeAfterOpenFolder = false;
    IsTreeAfterOpenFile = true;
    IsShowHideNode = true;
    IsShowNodeParentHidden = false;
    TreeExportScope = TProjectTreeScope::esWhole;
    TreeBackgroundColor = 0xFFFFFFFF;
    IsTreeShowBackgrondColor = true;
    TreeBackgroundTheme = 0;
    IsTreeGradient = true;
}

TProjectData::TProjectData(QObject* AParent)
    : TAppBase(AParent)
{
}

void TProjectData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    IsAutoBackup = true;
    AutoBackupInternal = 10;
    IsCleanBackupMoreThanSettingSize = true;
    CleanBackupDirSize = 200;
    IsShowPageThumb = true;
    LastMoveToPageID = QString();
    // A new object starts with true here; a user who restores the defaults keeps the value reached
    // so far.
    if (AMode == TOptions::opInitialize)
        IsFirstCreateProject = true;
    IsShowPageQuickSearch = false;
    PageTrashHeight = 275;
    IsUpgradeMajorVersionDataNotify = true;
    DefaultMobileSizeIndex = 0;
    DefaultPadSizeIndex = 0;
}

TAssetsData::TAssetsData(QObject* AParent)
    : TAppBase(AParent)
{
}

TWorkerData::TWorkerData(QObject* AParent)
    : TAppBase(AParent)
{
}

// LastLinkAnimateType and the three key lists are left alone in both modes, so a user's reset does
// not forget them. IsShowComLinkFlag does change here, but components read it from a snapshot and
// see the new value after the next PublishComponentOptions.
void TWorkerData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    ImportImageMethod = 0;
    IsImportImageComIsOriginSize = true;
    IsImportImageComIsCompress = false;
    IsDisplayBadLinkFrm = true;
    IsDisplayDragLinkGuide = true;
    IsSnapAlign = true;
    IsSnapToGrid = false;
    IsShowGrid = false;
    GridSize = 10;
    GridLineColor = 0xFF41C7D6;
    SnapLineColor = 0xFF41C7D6;
    IsPageWorkShellFrameDefault = true;
    PageWorkerShellFrameFillColor = 0xFF666666;
    PageWorkerShellFrameStrokeColor = 0xFF707070;
    PageworkerShellMode = TShellOS::SoIOS;
    PageworkerShellDrawMode = TShellDrawMode::SmNormal;
    OldPageWorkerBackground = 0xFFFAFAFA;
    GuideLineColor = 0xFF41C7D6;
    RulerMode = TWireRulerMode::rmPixel;
    IsShowRuler = false;
    IsShowGuideLines = false;
    IsLastShowGuideLines = false;
    IsShowShellFrame = true;
    GroupFreezeBgTransparency = TFreezeState::FsLightVisible;
    IsPasteComAtSamePlace = false;
    IsSelectComIntersect = false;
    IsPromptTransToPopupPanel = true;
    IsShowComLinkFlag = true;
    IsShowComInteractiveTargetFlag = true;
    IsProportionLocked = false;
    MultiComAdjustBoundMode = TMultiComAdjustBoundMode::csmPerCom;
    IsPromptWhenRepeaterEdited = true;
}

TPreviewData::TPreviewData(QObject* AParent)
    : TAppBase(AParent)
{
}

void TPreviewData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    IsPreviewDisplayLinkArea = false;
    IsPreviewLinkAreaWhenHover = false;
    IsPreviewDisplayCommentComs = true;
    IsPreviewDisplayRemark = true;
    IsPreviewDisplayPageRemark = false;
    IsPreviewSwitchPanel = false;
    PreviewShellOS = TShellOS::SoIOS;
    PreviewShellDrawMode = TShellDrawMode::SmNormal;
    PreviewBackgroundColor = 0xFFC4C4C4;
    PreviewScale = 1.0f;
    IsControllerQuickToolbarExpanded = true;
    IsShowControllerQuickToolbar = true;
    IsShowControllerPanel = true;
    IsShowRemarkFlag = false;
    IsHintLinksWhenClick = true;
    IsScrollComments = true;
    IsFullScreen = true;
    IsPromptyFullScreen = true;
}

TPrintData::TPrintData(QObject* AParent)
    : TAppBase(AParent)
{
}

void TPrintData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    ZoomScale = 100;
    IsCenterLocation = true;
    ImgScale = 2;
    MarginLeft = 1.0f;
    MarginTop = 1.0f;
    MarginRight = 1.0f;
    MarginBottom = 1.0f;
    Copies = 1;
}

TPropertiesPanelData::TPropertiesPanelData(QObject* AParent)
    : TAppBase(AParent)
{
}

void TPropertiesPanelData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    IsExpandLinkPanel = true;
    IsExpandInteractivePanel = false;
    IsShowComProperties = true;
    ComPropertiesShow = TWireComPropPanelType::PtProperty;
}

TCloudData::TCloudData(QObject* AParent)
    : TAppBase(AParent)
{
}

void TCloudData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    // With the list empty, GetIsShow answers true for every project again. When a new TAppOption
    // is built, the list is still empty and this changes nothing.
    NoShowTips->Clear();
    ShowContributorsTips = true;
}

TMainLayoutData::TMainLayoutData(QObject* AParent)
    : TAppBase(AParent)
{
}

TFlowChartData::TFlowChartData(QObject* AParent)
    : TAppBase(AParent)
{
}

void TFlowChartData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    PageScale = 0.5f;
    IsUseDefaultPageScale = true;
    IsShowDeviceShell = true;
    PageShowMode = TFlowChartShowMode::smAutoLineWarp;
    RowPageCount = 6;
    BackgroundColor = 0xFFE5E5E5;
    ShowLinkLineMode = TShowLinkLineMode::lmShowAll;
    LinkLineColor = 0xFFFE4066;
    PageSelectedLinkLineColor = 0xFFFE4066;
    PageSelectedBorderColor = 0xFF41C7D6;
    SelectedPageFreezeLinkLine = true;
    ShellBackgroundColor = 0xFFFAFAFA;
    ShellBorderColor = 0xFF999999;
    ShellScreenBorderColor = 0xFFBBBBBB;
    ShellScreenBorderVisible = true;
    ShellStyle = TShellStyle::sWireframe;
    ShellIsShowVolumnButtons = true;
    ExportImageBackgroundTransparent = false;
    ExportImageContainLinkLine = true;
    IsShowPageRamarkPanel = false;
    PageTitleColor = 0xFF000000;
    PageIndexTitleColor = 0xFF000000;
    IsShowHideNode = true;
    IsShowNodeParentHidden = false;
}

TPagePropertyData::TPagePropertyData(QObject* AParent)
    : TAppBase(AParent)
{
}

void TPagePropertyData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    ApplyTo = TPagePropsApplyRang::paAll;
    ApplyPageSize = true;
    ApplyPageColor = true;
    ApplyFontSize = true;
    ApplyFontFamily = true;
}

TAutoFitData::TAutoFitData(QObject* AParent)
    : TAppBase(AParent)
{
}

void TAutoFitData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    IsCustomPositon = false;
}

TMindMapData::TMindMapData(QObject* AParent)
    : TAppBase(AParent)
{
}

TTemplateData::TTemplateData(QObject* AParent)
    : TAppBase(AParent)
{
}

TComStyleLibraryData::TComStyleLibraryData(QObject* AParent)
    : TAppBase(AParent)
{
}

void TComStyleLibraryData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    IsPromptRemoveComStyle = true;
    IsPromptRemoveComStyleLibrary = true;
    LastUsedLibrary->Clear();
}

TDesignData::TDesignData(QObject* AParent)
    : TAppBase(AParent)
{
}

void TDesignData::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    IsPropmtAddResWhenNoSelCom = true;
    IsPromptDesignSystemGoHome = true;
}

TVexoData::TVexoData(QObject* AParent)
    : TAppBase(AParent)
{
}

TAppOption::TAppOption(QObject* AParent)
    : TAppBase(AParent)
{
    // The sections exist by now, because member initializers run before the constructor body, and
    // the reset calls through their pointers. The class is final, so this virtual call from a
    // constructor reaches the override below. Values read from a file come later and replace what
    // is set here.
    RestoreDefaultOption(TOptions::opInitialize);
}

// OpenProjectFilename, NetworkMode, CreatePageWithLinkTitle and PropertyWindowEmbedHeight are not
// touched in either mode: they start from their initializers and survive a user's reset.
void TAppOption::RestoreDefaultOption(TOptions AMode)
{
    TAppBase::RestoreDefaultOption(AMode);
    Version = QStringLiteral("1.0");
    // A reset by the user keeps these; only a new object starts from them.
    if (AMode == TOptions::opInitialize) {
        IsShowImportOldFavorites = true;
        IsShowOlvaneAD = true;
        IsShowAD = true;
        IsShowHostingAD = true;
        IsShowTeamAD = true;
        IsShowTeam2AD = true;
        IsShowSummer2017AD = true;
        IsShowUX2017AD = true;
        ComponentSkinType = TWireComponentSkinType::WcWireframe;
        ComClassifyOpenedIndex = 0;
        IsUserLibMakeOldLibsCompatible = true;
        UserLibAddComLibGuid = QString();
        UserLibOpenedIndex = 0;
        CropSize = QSize(100, 100);
        IsShowTeamADInfo = true;
    }
    // From here on both modes act alike, so these lines overwrite what the user had chosen. The
    // change is in memory; a Save has to follow to make it last.
    IsUseSingleLetterShortcut = false;
    IsPromptProjectExceptionSave = true;
    IsPromptShowLinkedSourcePage = true;
    IsPromptUseFormatPainter = true;
    IsCreatePageWithLinkByClone = false;
    IsCreatePageAfterOpenPage = true;
    IsPromptySyncWithOpenProject = true;
    IsPromptSyncWithUpload = true;
    IsPromptSyncWithClose = true;
    IsPromptUpdateMaster = true;
    IsLeftPanelVisible = true;
    LeftPanelExpandWidth = 280;
    IsRightPanelVisible = true;
    RightPanelExpandWidth = 280;
    IsShowDownloadAppForm = true;
    IsShowCloudInfoForm = true;
    InteractionPanelHeight = 180;
    IsInteractionPanelExpanded = true;
    ClipImageBreakMode = 0;
    IsPromptLockPage = true;
    IsPromptUnLockPage = true;
    IsPromptUpdateToTeamFile = true;
    IsPromptUpdateToTeamFileSucceed = true;
    IsPromptTeamProjectCloseSync = true;
    IsShowLeftAD = true;
    IsPromptNotices = true;
    StartupProjectTypeIndex = 0;
    IsPromptTeamProjectAlert = true;
    IsOpenMeasureMent = true;
    ShowOnlineGuide = true;
    // The mode is handed on so that a section can keep values of its own, as Project does with
    // IsFirstCreateProject. Assets and Template are not called and keep their values. A new
    // section with an override needs a line here, or its reset does not run.
    Proxy->RestoreDefaultOption(AMode);
    Update->RestoreDefaultOption(AMode);
    Mobile->RestoreDefaultOption(AMode);
    ExportData->RestoreDefaultOption(AMode);
    Project->RestoreDefaultOption(AMode);
    Worker->RestoreDefaultOption(AMode);
    Preview->RestoreDefaultOption(AMode);
    Print->RestoreDefaultOption(AMode);
    Properties->RestoreDefaultOption(AMode);
    Cloud->RestoreDefaultOption(AMode);
    MainView->RestoreDefaultOption(AMode);
    FlowChart->RestoreDefaultOption(AMode);
    PagePropertyData->RestoreDefaultOption(AMode);
    AutoFitData->RestoreDefaultOption(AMode);
    MindMap->RestoreDefaultOption(AMode);
    ComStyleLibrary->RestoreDefaultOption(AMode);
    Design->RestoreDefaultOption(AMode);
    VexoData->RestoreDefaultOption(AMode);
}

bool TCloudData::GetIsShow(const QString& AProjectID) const
{
    return NoShowTips->Get(AProjectID).isEmpty();
}

void TCloudData::SetIsShow(const QString& AProjectID)
{
    // The ID is stored as its own value because GetIsShow takes a non-empty text as the sign of a
    // hidden tip: after SetIsShow("p1") the list holds p1=p1 and GetIsShow("p1") is false.
    // Repeating the call rewrites that pair and adds none.
    NoShowTips->Push(AProjectID, AProjectID);
}

QString TVexoData::GetLastSelectProjectID(const QString& ATeamID) const
{
    return LastSelectProjectID->Get(ATeamID);
}

void TVexoData::SetLastSelectProjectID(const QString& ATeamID, const QString& AProjectID)
{
    LastSelectProjectID->Push(ATeamID, AProjectID);
}

// ---- the file ----------------------------------------------------------------------------

namespace {
// The options as the file holds them, and options read back from such a text (none when
// the text holds no options; raises when it is not one).
QByteArray OptionsText(TAppOption& AOptions)
{
    // The variant carries the pointer and no copy, so the text shows the fields as they are during
    // this call, unsaved changes included.
    return TJsonSerializer(QMetaType::fromType<TAppOption*>()).Serialize(QVariant::fromValue(&AOptions));
}

std::unique_ptr<TAppOption> OptionsFromText(const QByteArray& AText)
{
    const QVariant value = TJsonSerializer(QMetaType::fromType<TAppOption*>()).Deserialize(AText);
    // A variant that holds no TAppOption* gives null here, which both callers test for. QVariant
    // does not delete a raw pointer, so the unique_ptr takes over that duty.
    return std::unique_ptr<TAppOption>(value.value<TAppOption*>());
}
} // namespace

void TAppOption::Save()
{
    try {
        // The text is complete before the file is touched, so a failure while serializing leaves
        // the file alone too.
        const QByteArray text = OptionsText(*this);
        // Written whole or not at all: a failed save leaves the last good file in place.
        WriteFileAtomically(GetOptionsFileName(), text);
    } catch (...) {
        // Saving the options must never disturb what the user is doing, but goes in the log.
        TLogger::GetInstance()->Error(QStringLiteral("TAppOption.Save ") + GetOptionsFileName() + QStringLiteral(" info = ")
                                      + ExceptionMessage(std::current_exception()));
    }
}

std::unique_ptr<TAppOption> LoadAppOption()
{
    try {
        // Comes before the test for the file, so that a file produced by the migration is read in
        // the same run. A migration that raises ends in the catch below and gives the defaults.
        if (NeedsOptionsMigration())
            MigrateOptionsFile();
        const QString fileName = GetOptionsFileName();
        if (!QFileInfo::exists(fileName))
            return std::make_unique<TAppOption>();
        // A file that cannot be read raises, which gives the defaults below.
        std::unique_ptr<TAppOption> options = OptionsFromText(ReadFileBytes(fileName));
        if (!options)
            return std::make_unique<TAppOption>();
        // Whatever the file holds, loaded options start with the wireframe skin; a stored
        // ComponentSkinType has no effect on the next start.
        options->ComponentSkinType = TWireComponentSkinType::WcWireframe;
        return options;
    } catch (...) {
        // The file that failed to load stays on disk until the next Save replaces it with the
        // options then in memory.
        TLogger::GetInstance()->Error(QStringLiteral("LoadAppOption: the defaults replace ") + GetOptionsFileName()
                                      + QStringLiteral(" info = ") + ExceptionMessage(std::current_exception()));
        return std::make_unique<TAppOption>();
    }
}

namespace {
// Lock guards the pointer Current and not what it points to; the snapshot is const, so readers use
// it without a lock.
struct TPublishedOptions {
    std::mutex Lock;
    std::shared_ptr<const TComponentOptions> Current;
};

TPublishedOptions& PublishedOptions()
{
    // A local static is built on first use, by one thread even when several arrive together.
    static TPublishedOptions published;
    return published;
}

void Publish(const TAppOption& AOptions)
{
    // Built before the lock is taken, so that the locked part is a mere swap. Afterwards this
    // local holds the previous snapshot; as it is declared before the lock, it is released after
    // the mutex, and freeing it does not hold up readers.
    auto snapshot = std::make_shared<const TComponentOptions>(TComponentOptions::From(AOptions));
    TPublishedOptions& p = PublishedOptions();
    std::lock_guard<std::mutex> lock(p.Lock);
    p.Current.swap(snapshot);
}
} // namespace

namespace {
// Never destroyed at exit: the options are a QObject tree that may outlive the
// application object. Only ResetAppOption replaces it.
std::atomic<TAppOption*> AppOptionInstance{nullptr};
std::once_flag AppOptionLoaded;
} // namespace

TAppOption* GetAppOption()
{
    // Threads that arrive during the load wait here and then find the pointer stored. Code run
    // inside must not ask for GetAppOption or CurrentComponentOptions, which would wait on this
    // same flag; Publish gets the options as an argument instead. If the load raises, the flag
    // stays unset and the next call tries again.
    std::call_once(AppOptionLoaded, [] {
        TAppOption* loaded = LoadAppOption().release();
        Publish(*loaded);
        AppOptionInstance.store(loaded);
    });
    return AppOptionInstance.load();
}

namespace {
void ReplaceAppOption(std::unique_ptr<TAppOption> AOptions)
{
    // Uses up the once flag first. Otherwise the first GetAppOption after the replacement would
    // load the file and store that object over the new one.
    GetAppOption();
    Publish(*AOptions);
    // The old object goes together with its sections, so pointers to either are dead after this
    // line. Snapshots are separate copies and live on.
    delete AppOptionInstance.exchange(AOptions.release());
}
} // namespace

void ResetAppOption()
{
    ReplaceAppOption(std::make_unique<TAppOption>());
}

QByteArray AppOptionText()
{
    return OptionsText(*GetAppOption());
}

void RestoreAppOption(const QByteArray& AText)
{
    // Parsed before anything is replaced: a text that raises leaves the current options and their
    // snapshot in place. ComponentSkinType stays as the text has it, where LoadAppOption would set
    // it.
    std::unique_ptr<TAppOption> options = OptionsFromText(AText);
    ReplaceAppOption(options ? std::move(options) : std::make_unique<TAppOption>());
}

TComponentOptions TComponentOptions::From(const TAppOption& AOptions)
{
    // Copies values, so later changes to AOptions do not reach the snapshot. A field added to
    // TComponentOptions needs a line here, or it keeps its initializer.
    TComponentOptions o;
    o.IsShowComLinkFlag = AOptions.Worker->IsShowComLinkFlag;
    o.LastLinkAnimateType = AOptions.Worker->LastLinkAnimateType;
    return o;
}

std::shared_ptr<const TComponentOptions> CurrentComponentOptions()
{
    GetAppOption(); // loaded (and the first snapshot taken) once, on whichever thread asks first
    TPublishedOptions& p = PublishedOptions();
    // Copying the shared_ptr needs the lock because Publish may be swapping it at that moment. The
    // caller's copy then keeps its snapshot alive after later swaps.
    std::lock_guard<std::mutex> lock(p.Lock);
    return p.Current;
}

void PublishComponentOptions()
{
    Publish(*GetAppOption());
}

#include "moc_UWirefoldOptions.cpp"
