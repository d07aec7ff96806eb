/*
 * Checks how the application's options are stored, read back, reset to defaults and shared as a
 * process-wide object. Tests that load or save open a DataFolderScope first, since it redirects
 * the folder in which the options file lives. Data then runs from a TAppOption through Save() to
 * the file, and back through LoadAppOption() or as plain JSON through readJson, so the file can be
 * checked apart from the loader. The defaults table feeds the first test, and FileSizeLimit makes
 * a save fail on demand. The reset and key-value list tests work on objects in memory and need no
 * folder.
 */
#include <gtest/gtest.h>
#include "PCommon/DataFolderScope.h"
#include "support/TestSupport.h"
#include "PCommon/Consts/UOptionsMigration.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/LogCapture.h"
#include <QFile>
#include <csignal>
#include <sys/resource.h>
#include <nlohmann/json.hpp>
#include "support/JsonFile.h"

using json = nlohmann::ordered_json;

namespace {

// One row of the defaults table. Value goes through json::parse, so a string carries its own
// quotes inside the raw literal: R"j("True")j" is the JSON string "True", while R"j(280)j" is a
// number. Booleans are stored as strings, so a row written as a bare true would not match.
struct TExpectedKey {
    const char* Section; // "" for the top level
    const char* Key;
    const char* Value;   // the JSON the file holds
};

// Every stored key of a new options object, with the value its file holds.
const TExpectedKey FreshDefaults[] = {
    {"", "Version", R"j("1.0")j"},
    {"", "OpenProjectFilename", R"j("")j"},
    {"", "NetworkMode", R"j(0)j"},
    {"", "IsShowImportOldFavorites", R"j("True")j"},
    {"", "IsUseSingleLetterShortcut", R"j("False")j"},
    {"", "IsShowOlvaneAD", R"j("True")j"},
    {"", "IsShowAD", R"j("True")j"},
    {"", "IsShowHostingAD", R"j("True")j"},
    {"", "IsShowTeamAD", R"j("True")j"},
    {"", "IsShowTeam2AD", R"j("True")j"},
    {"", "IsShowSummer2017AD", R"j("True")j"},
    {"", "IsShowUX2017AD", R"j("True")j"},
    {"", "IsPromptProjectExceptionSave", R"j("True")j"},
    {"", "IsPromptShowLinkedSourcePage", R"j("True")j"},
    {"", "IsPromptUseFormatPainter", R"j("True")j"},
    {"", "IsCreatePageWithLinkByClone", R"j("False")j"},
    {"", "CreatePageWithLinkTitle", R"j("")j"},
    {"", "IsCreatePageAfterOpenPage", R"j("True")j"},
    {"", "ComponentSkinType", R"j("WcWireframe")j"},
    {"", "ComClassifyOpenedIndex", R"j(0)j"},
    {"", "IsUserLibMakeOldLibsCompatible", R"j("True")j"},
    {"", "UserLibAddComLibGuid", R"j("")j"},
    {"", "UserLibOpenedIndex", R"j(0)j"},
    {"", "CropSize", R"j("(100,100)")j"},
    {"", "IsPromptySyncWithOpenProject", R"j("True")j"},
    {"", "IsPromptSyncWithUpload", R"j("True")j"},
    {"", "IsPromptSyncWithClose", R"j("True")j"},
    {"", "IsPromptUpdateMaster", R"j("True")j"},
    {"", "IsLeftPanelVisible", R"j("True")j"},
    {"", "LeftPanelExpandWidth", R"j(280)j"},
    {"", "IsRightPanelVisible", R"j("True")j"},
    {"", "RightPanelExpandWidth", R"j(280)j"},
    {"", "PropertyWindowEmbedHeight", R"j(0)j"},
    {"", "IsShowDownloadAppForm", R"j("True")j"},
    {"", "IsShowCloudInfoForm", R"j("True")j"},
    {"", "InteractionPanelHeight", R"j(180)j"},
    {"", "IsInteractionPanelExpanded", R"j("True")j"},
    {"", "ClipImageBreakMode", R"j(0)j"},
    {"", "IsPromptLockPage", R"j("True")j"},
    {"", "IsPromptUnLockPage", R"j("True")j"},
    {"", "IsPromptUpdateToTeamFile", R"j("True")j"},
    {"", "IsPromptUpdateToTeamFileSucceed", R"j("True")j"},
    {"", "IsPromptTeamProjectCloseSync", R"j("True")j"},
    {"", "IsShowTeamADInfo", R"j("True")j"},
    {"", "IsShowLeftAD", R"j("True")j"},
    {"", "IsPromptNotices", R"j("True")j"},
    {"", "StartupProjectTypeIndex", R"j(0)j"},
    {"", "IsPromptTeamProjectAlert", R"j("True")j"},
    {"", "IsOpenMeasureMent", R"j("True")j"},
    {"", "ShowOnlineGuide", R"j("True")j"},
    {"proxy", "ProxyType", R"j("PtNone")j"},
    {"proxy", "ProxyPort", R"j(0)j"},
    {"proxy", "ProxyIpAdress", R"j("")j"},
    {"proxy", "ProxyUsername", R"j("")j"},
    {"proxy", "ProxyPassword", R"j("")j"},
    {"update", "IsCheckUpdate", R"j("True")j"},
    {"update", "NoneAlertVersion", R"j("")j"},
    {"update", "MajorAlreadyDownloadVersion", R"j("")j"},
    {"update", "MajorAlreadyDownloadPath", R"j("")j"},
    {"mobile", "PreviewID", R"j("")j"},
    {"mobile", "DragBlockPoint", R"j("(0,0)")j"},
    {"mobile", "ProjectTabIndex", R"j(0)j"},
    {"mobile", "IsShowPreviewCodeHelp", R"j("True")j"},
    {"export", "IsAppScopeAll", R"j("True")j"},
    {"export", "IsAppScopeSelectedPromptAgain", R"j("True")j"},
    {"export", "IsAppAfterOpenFolder", R"j("True")j"},
    {"export", "AppTargetDir", R"j("")j"},
    {"export", "IsAppExportMacApp", R"j("True")j"},
    {"export", "IsAppExportWinApp", R"j("True")j"},
    {"export", "IsAppExportLinuxApp", R"j("True")j"},
    {"export", "IsAppShowControllerPanel", R"j("True")j"},
    {"export", "IsAppShowPreviewTools", R"j("True")j"},
    {"export", "PicTargetDir", R"j("")j"},
    {"export", "PicZoomScale", R"j(0)j"},
    {"export", "PicIsCustomSize", R"j("False")j"},
    {"export", "PicCustomSize", R"j(0)j"},
    {"export", "IsPicTransparent", R"j("False")j"},
    {"export", "IsPicAfterOpenFolder", R"j("True")j"},
    {"export", "IsPicDisplayEquipment", R"j("True")j"},
    {"export", "IsPicAddPageNumber", R"j("True")j"},
    {"export", "IsAutoSortPageNumber", R"j("False")j"},
    {"export", "IsPicAllProject", R"j("False")j"},
    {"export", "IsPicAddBorder", R"j("False")j"},
    {"export", "IsPicIncludeChildPage", R"j("True")j"},
    {"export", "IsPicOverrideSavePicture", R"j("True")j"},
    {"export", "IsPicEffectiveArea", R"j("True")j"},
    {"export", "PicMarginLeft", R"j(0)j"},
    {"export", "PicMarginRight", R"j(0)j"},
    {"export", "PicMarginTop", R"j(0)j"},
    {"export", "PicMarginBottom", R"j(0)j"},
    {"export", "IsPicIncludeOutComs", R"j("True")j"},
    {"export", "IsPicIncludeCommentComs", R"j("True")j"},
    {"export", "PicPictureExtension", R"j("")j"},
    {"export", "PicPictureQuality", R"j(80)j"},
    {"export", "IsHtmlCompressZip", R"j("True")j"},
    {"export", "HtmlBackgroundColor", R"j(4293980400)j"},
    {"export", "IsHtmlAfterOpenFolder", R"j("True")j"},
    {"export", "IsHtmlShowControllerPanel", R"j("True")j"},
    {"export", "IsHtmlShowPreviewTools", R"j("True")j"},
    {"export", "IsHtmlShowIOSGuide", R"j("True")j"},
    {"export", "IsHtmlShowQRCode", R"j("True")j"},
    {"export", "HtmlTargetDir", R"j("")j"},
    {"export", "HtmlShellOS", R"j("iPhone")j"},
    {"export", "HtmlBrowserIcon", R"j("")j"},
    {"export", "IsHtmlShowInvitationInfo", R"j("True")j"},
    {"export", "IsHtmlShowAllPageNode", R"j("True")j"},
    {"export", "IsHtmlScopeAll", R"j("True")j"},
    {"export", "IsTreeAfterOpenFolder", R"j("False")j"},
    {"export", "IsTreeAfterOpenFile", R"j("True")j"},
    {"export", "IsShowHideNode", R"j("True")j"},
    {"export", "IsShowNodeParentHidden", R"j("False")j"},
    {"export", "TreeExportScope", R"j("esWhole")j"},
    {"export", "TreeBackgroundColor", R"j(4294967295)j"},
    {"export", "IsTreeShowBackgrondColor", R"j("True")j"},
    {"export", "TreeBackgroundTheme", R"j(0)j"},
    {"export", "IsTreeGradient", R"j("True")j"},
    {"project", "IsAutoBackup", R"j("True")j"},
    {"project", "AutoBackupInternal", R"j(10)j"},
    {"project", "IsCleanBackupMoreThanSettingSize", R"j("True")j"},
    {"project", "CleanBackupDirSize", R"j(200)j"},
    {"project", "IsShowPageThumb", R"j("True")j"},
    {"project", "LastMoveToPageID", R"j("")j"},
    {"project", "IsFirstCreateProject", R"j("True")j"},
    {"project", "IsShowPageQuickSearch", R"j("False")j"},
    {"project", "PageTrashHeight", R"j(275)j"},
    {"project", "LastOpenPages", R"j([])j"},
    {"project", "IsUpgradeMajorVersionDataNotify", R"j("True")j"},
    {"project", "LastChoosedPlatform", R"j("WtMobile")j"},
    {"project", "MobileDefaultSize", R"j("(0,0)")j"},
    {"project", "PadDefaultSize", R"j("(0,0)")j"},
    {"project", "WebDefaultSize", R"j("(0,0)")j"},
    {"project", "CustomDefaultSize", R"j("(0,0)")j"},
    {"project", "DefaultMobileSizeIndex", R"j(0)j"},
    {"project", "DefaultPadSizeIndex", R"j(0)j"},
    {"assets", "LastCustomComLibName", R"j("")j"},
    {"assets", "CustomComLibSortType", R"j("stSortByName")j"},
    {"assets", "LastTemplateLibName", R"j("")j"},
    {"assets", "TemplateLibSortType", R"j("stSortByName")j"},
    {"assets", "LastImageLibName", R"j("")j"},
    {"assets", "ImageLibSortType", R"j("stSortByName")j"},
    {"worker", "ImportImageMethod", R"j(0)j"},
    {"worker", "IsImportImageComIsOriginSize", R"j("True")j"},
    {"worker", "IsImportImageComIsCompress", R"j("False")j"},
    {"worker", "LastLinkAnimateType", R"j("AmNone")j"},
    {"worker", "IsDisplayBadLinkFrm", R"j("True")j"},
    {"worker", "IsDisplayDragLinkGuide", R"j("True")j"},
    {"worker", "IsSnapAlign", R"j("True")j"},
    {"worker", "IsSnapToGrid", R"j("False")j"},
    {"worker", "IsShowGrid", R"j("False")j"},
    {"worker", "GridSize", R"j(10)j"},
    {"worker", "GridLineColor", R"j(4282501078)j"},
    {"worker", "SnapLineColor", R"j(4282501078)j"},
    {"worker", "IsPageWorkShellFrameDefault", R"j("True")j"},
    {"worker", "PageWorkerShellFrameFillColor", R"j(4284900966)j"},
    {"worker", "PageWorkerShellFrameStrokeColor", R"j(4285558896)j"},
    {"worker", "PageworkerShellMode", R"j("SoIOS")j"},
    {"worker", "PageworkerShellDrawMode", R"j("SmNormal")j"},
    {"worker", "OldPageWorkerBackground", R"j(4294638330)j"},
    {"worker", "GuideLineColor", R"j(4282501078)j"},
    {"worker", "RulerMode", R"j("rmPixel")j"},
    {"worker", "IsShowRuler", R"j("False")j"},
    {"worker", "IsShowGuideLines", R"j("False")j"},
    {"worker", "IsLastShowGuideLines", R"j("False")j"},
    {"worker", "IsShowShellFrame", R"j("True")j"},
    {"worker", "GroupFreezeBgTransparency", R"j("FsLightVisible")j"},
    {"worker", "IsPasteComAtSamePlace", R"j("False")j"},
    {"worker", "IsSelectComIntersect", R"j("False")j"},
    {"worker", "IsPromptTransToPopupPanel", R"j("True")j"},
    {"worker", "IsShowComLinkFlag", R"j("True")j"},
    {"worker", "IsShowComInteractiveTargetFlag", R"j("True")j"},
    {"worker", "IsProportionLocked", R"j("False")j"},
    {"worker", "MultiComAdjustBoundMode", R"j("csmPerCom")j"},
    {"worker", "IsPromptWhenRepeaterEdited", R"j("True")j"},
    {"worker", "InteractiveEventType", R"j([])j"},
    {"worker", "InteractiveCmdName", R"j([])j"},
    {"worker", "PropPanelCategoryExpandState", R"j([])j"},
    {"preview", "IsCorrectDisplayLinkArea", R"j("False")j"},
    {"preview", "IsPreviewDisplayLinkArea", R"j("False")j"},
    {"preview", "IsPreviewLinkAreaWhenHover", R"j("False")j"},
    {"preview", "IsPreviewDisplayCommentComs", R"j("True")j"},
    {"preview", "IsPreviewDisplayRemark", R"j("True")j"},
    {"preview", "IsPreviewDisplayPageRemark", R"j("False")j"},
    {"preview", "IsPreviewSwitchPanel", R"j("False")j"},
    {"preview", "PreviewShellOS", R"j("SoIOS")j"},
    {"preview", "PreviewShellDrawMode", R"j("SmNormal")j"},
    {"preview", "PreviewBackgroundColor", R"j(4291085508)j"},
    {"preview", "PreviewScale", R"j(1.0)j"},
    {"preview", "ControllerQuickToolBarPos", R"j("(0,0)")j"},
    {"preview", "IsControllerQuickToolbarExpanded", R"j("True")j"},
    {"preview", "IsShowControllerQuickToolbar", R"j("True")j"},
    {"preview", "IsShowControllerPanel", R"j("True")j"},
    {"preview", "IsShowRemarkFlag", R"j("False")j"},
    {"preview", "IsHintLinksWhenClick", R"j("True")j"},
    {"preview", "IsScrollComments", R"j("True")j"},
    {"preview", "IsFullScreen", R"j("True")j"},
    {"preview", "IsPromptyFullScreen", R"j("True")j"},
    {"print", "ZoomScale", R"j(100)j"},
    {"print", "IsCenterLocation", R"j("True")j"},
    {"print", "ImgScale", R"j(2)j"},
    {"print", "MarginLeft", R"j(1.0)j"},
    {"print", "MarginTop", R"j(1.0)j"},
    {"print", "MarginRight", R"j(1.0)j"},
    {"print", "MarginBottom", R"j(1.0)j"},
    {"print", "Copies", R"j(1)j"},
    {"propertyPanel", "IsExpandLinkPanel", R"j("True")j"},
    {"propertyPanel", "IsExpandInteractivePanel", R"j("False")j"},
    {"propertyPanel", "IsShowComProperties", R"j("True")j"},
    {"propertyPanel", "ComPropertiesShow", R"j("PtProperty")j"},
    {"cloud", "NoShowTips", R"j([])j"},
    {"cloud", "ShowContributorsTips", R"j("True")j"},
    {"main", "ProjectSpliterPosition", R"j(500)j"},
    {"main", "LibsPanelExpandState", R"j("esNormal")j"},
    {"main", "OutlinePanelHeightRadio", R"j(0.3)j"},
    {"main", "OutlinePanelExpandState", R"j("esNormal")j"},
    {"main", "OutlinePanelUseDefaultHeight", R"j("True")j"},
    {"flowChart", "PageScale", R"j(0.5)j"},
    {"flowChart", "IsUseDefaultPageScale", R"j("True")j"},
    {"flowChart", "IsShowDeviceShell", R"j("True")j"},
    {"flowChart", "PageShowMode", R"j("smAutoLineWarp")j"},
    {"flowChart", "RowPageCount", R"j(6)j"},
    {"flowChart", "BackgroundColor", R"j(4293256677)j"},
    {"flowChart", "ShowLinkLineMode", R"j("lmShowAll")j"},
    {"flowChart", "LinkLineColor", R"j(4294852710)j"},
    {"flowChart", "PageSelectedLinkLineColor", R"j(4294852710)j"},
    {"flowChart", "PageSelectedBorderColor", R"j(4282501078)j"},
    {"flowChart", "SelectedPageFreezeLinkLine", R"j("True")j"},
    {"flowChart", "ShellBackgroundColor", R"j(4294638330)j"},
    {"flowChart", "ShellBorderColor", R"j(4288256409)j"},
    {"flowChart", "ShellScreenBorderColor", R"j(4290493371)j"},
    {"flowChart", "ShellScreenBorderVisible", R"j("True")j"},
    {"flowChart", "ShellStyle", R"j("sWireframe")j"},
    {"flowChart", "ShellIsShowVolumnButtons", R"j("True")j"},
    {"flowChart", "ExportImageBackgroundTransparent", R"j("False")j"},
    {"flowChart", "ExportImageContainLinkLine", R"j("True")j"},
    {"flowChart", "IsShowPageRamarkPanel", R"j("False")j"},
    {"flowChart", "PageTitleColor", R"j(4278190080)j"},
    {"flowChart", "PageIndexTitleColor", R"j(4278190080)j"},
    {"flowChart", "IsShowHideNode", R"j("True")j"},
    {"flowChart", "IsShowNodeParentHidden", R"j("False")j"},
    {"pageProperty", "ApplyTo", R"j("paAll")j"},
    {"pageProperty", "ApplyPageSize", R"j("True")j"},
    {"pageProperty", "ApplyPageColor", R"j("True")j"},
    {"pageProperty", "ApplyFontSize", R"j("True")j"},
    {"pageProperty", "ApplyFontFamily", R"j("True")j"},
    {"autoFit", "MaxTextLength", R"j(30)j"},
    {"autoFit", "MinTextLength", R"j(10)j"},
    {"autoFit", "FitType", R"j("ftText")j"},
    {"autoFit", "LastPosition", R"j("(0,0)")j"},
    {"autoFit", "IsCustomPositon", R"j("False")j"},
    {"mindmap", "BackgroundColor", R"j(0)j"},
    {"mindmap", "Theme", R"j("")j"},
    {"mindmap", "IsNodeGradient", R"j("False")j"},
    {"template", "PageCategoryID", R"j(-2)j"},
    {"comStyleLibrary", "IsPromptRemoveComStyle", R"j("True")j"},
    {"comStyleLibrary", "IsPromptRemoveComStyleLibrary", R"j("True")j"},
    {"comStyleLibrary", "LastUsedLibrary", R"j([])j"},
    {"design", "IsPropmtAddResWhenNoSelCom", R"j("True")j"},
    {"design", "IsPromptDesignSystemGoHome", R"j("True")j"},
    {"design", "LastPosition", R"j("(0,0)")j"},
    {"design", "LastToken", R"j("")j"},
    {"vexo", "LastSelectedTeamID", R"j("")j"},
    {"vexo", "LastSelectProjectID", R"j([])j"},
};

using testsupport::readJson;

// Finds a stored value without throwing. A missing section or key gives nullptr, and so does a
// section that is not an object, because contains() is false for such a value. The result points
// into root, so root has to outlive it and must not be a temporary.
const json* Lookup(const json& root, const char* section, const char* key)
{
    const json* place = &root;
    // An empty section name skips the descent: {"", "Version"} is looked up in the root itself,
    // {"proxy", "ProxyPort"} inside the proxy object.
    if (*section) {
        // at() throws on a missing key, so presence is tested before it is called.
        if (!root.contains(section))
            return nullptr;
        // A pointer can be moved on to the section; a reference could not be rebound, and a value
        // would copy the whole section.
        place = &root.at(section);
    }
    // at() returns a reference into the document, so the address stays valid after the function
    // returns.
    return place->contains(key) ? &place->at(key) : nullptr;
}

// Compares with a tolerance when the expected number or the stored one is a float, and exactly
// otherwise. A 0.3 that passed through a float reads back as about 0.30000001, which an exact
// comparison would refuse. Integers such as the colour 4294967295 stay exact, and the text "0"
// does not match the number 0.
void ExpectSameValue(const json& actual, const json& expected, const std::string& where)
{
    // The is_number() test keeps get<double>() away from expected values that are text. If a float
    // is expected and the file holds a string, get<double>() throws, which also fails the test.
    if (expected.is_number_float() || (expected.is_number() && actual.is_number_float()))
        EXPECT_NEAR(actual.get<double>(), expected.get<double>(), 1e-6) << where;
    else
        EXPECT_EQ(actual, expected) << where;
}

// Gives the file unparsed, for checks that JSON parsing would hide: how a character is escaped, or
// whether a file is the same byte for byte.
QByteArray ReadBytes(const QString& fileName) { return testsupport::readFile(fileName); }

// Limits the size of files this process writes, for as long as the object lives.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit drops, because its default action ends the process. With
    // the signal ignored, a write past the limit fails with EFBIG, and the code under test sees an
    // ordinary write error. The limit applies to the whole process, so the object's scope should
    // be short.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Reads both the soft and the hard limit, for the destructor to restore and as the base of
        // the new limit.
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        // Changes the soft limit alone. An unprivileged process cannot raise a hard limit again,
        // so lowering rlim_max as well would make the restore fail.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse. The limit goes up before the old handler comes back, so there
    // is no moment at which a long write could raise SIGXFSZ with its default action in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        signal(SIGXFSZ, FOldHandler);
    }
private:
    rlimit FOld{};
    // The handler that signal() returned when it was replaced.
    sighandler_t FOldHandler;
};

} // namespace

// Saves a new object into an empty folder and checks the file in both directions: each table row
// must be stored with its value, and the number of stored values must equal the number of rows. A
// new option therefore needs a row in the table, or the count check fails.
TEST(AppOptions, FreshFileHoldsEveryDefault)
{
    // Has to exist before the load, so that LoadAppOption() finds no options file and starts from
    // the defaults.
    DataFolderScope data;
    std::unique_ptr<TAppOption> options = LoadAppOption();
    EXPECT_FALSE(QFileInfo::exists(GetOptionsFileName())) << "nothing is written before Save";
    options->Save();
    const json file = readJson(GetOptionsFileName());
    std::size_t count = 0;
    for (const TExpectedKey& e : FreshDefaults) {
        // Names the row in a failure message, for instance "proxy/ProxyPort", or "/Version" for a
        // top-level key.
        const std::string where = std::string(e.Section) + "/" + e.Key;
        const json* actual = Lookup(file, e.Section, e.Key);
        // Stops the test here, because the next line dereferences the pointer.
        ASSERT_NE(actual, nullptr) << where << " is not stored";
        ExpectSameValue(*actual, json::parse(e.Value), where);
        // Counts rows, not distinct keys, so a row entered twice would make the two totals differ.
        ++count;
    }
    // Nothing stored beyond the known keys (a stray or misspelt member would show here).
    std::size_t stored = 0;
    // A section adds the number of its members and a top-level value adds one: a file with just
    // Version and a template section holding PageCategoryID gives 1 + 1 = 2. An empty list inside
    // a section, such as LastOpenPages, still counts as one member.
    for (auto it = file.begin(); it != file.end(); ++it)
        stored += it.value().is_object() ? it.value().size() : 1;
    EXPECT_EQ(stored, count);
    // This check and the next need ordered_json, which keeps keys in file order. The default
    // nlohmann::json sorts them, which would put ClipImageBreakMode first and worker last.
    EXPECT_EQ(file.begin().key(), "Version") << "top-level settings come first";
    EXPECT_EQ(std::prev(file.end()).key(), "vexo") << "then the sections in their order";

    // Built directly instead of through LoadAppOption(), so it takes nothing from the file just
    // saved. Its Save() then overwrites that file.
    TAppOption again;
    again.Save();
    // Equality of ordered_json objects takes the order of the keys into account, so both saves
    // must also write them in the same sequence.
    EXPECT_EQ(readJson(GetOptionsFileName()), file) << "a new object saves the same file";
}

// Gives each field a value unlike its default, such as GridSize 3 against 10, so that a kept value
// cannot be mistaken for a reset one. The two reset modes then run one after the other on the same
// object. Nothing is loaded or saved, so no data folder is needed.
TEST(AppOptions, RestoreDefaultKeepsWhatTheUserKeeps)
{
    TAppOption options;
    options.CropSize = QSize(7, 9);
    options.UserLibOpenedIndex = 3;
    options.IsShowAD = false;
    options.OpenProjectFilename = QStringLiteral("/tmp/a.wf");
    options.LeftPanelExpandWidth = 500;
    options.IsPromptNotices = false;
    // The two Project fields part ways in the first reset: IsFirstCreateProject stays false, while
    // AutoBackupInternal goes from 30 back to 10. A section is not kept or reset as a whole.
    options.Project->IsFirstCreateProject = false;
    options.Project->AutoBackupInternal = 30;
    options.Worker->GridSize = 3;
    options.Worker->InteractiveEventType->Push(QStringLiteral("Button"), QStringLiteral("AtClick"));
    options.Worker->PropPanelCategoryExpandState->Push(QStringLiteral("Font"), false);
    options.Cloud->SetIsShow(QStringLiteral("P1"));
    options.ComStyleLibrary->LastUsedLibrary->Push(QStringLiteral("k"), QStringLiteral("v"));
    options.VexoData->SetLastSelectProjectID(QStringLiteral("T1"), QStringLiteral("P9"));
    options.MainView->ProjectSpliterPosition = 11;
    options.AutoFitData->MaxTextLength = 99;
    options.AutoFitData->IsCustomPositon = true;
    options.Template->PageCategoryID = 5;
    options.Assets->LastImageLibName = QStringLiteral("Photos");
    options.MindMap->Theme = QStringLiteral("Dark");

    // The milder mode. The checks down to the MindMap theme cover values that must survive it, and
    // the group after them covers values that must return to their defaults.
    options.RestoreDefaultOption(TOptions::opRestoreDefault);
    EXPECT_EQ(options.CropSize, QSize(7, 9));
    EXPECT_EQ(options.UserLibOpenedIndex, 3);
    EXPECT_FALSE(options.IsShowAD);
    EXPECT_EQ(options.OpenProjectFilename, QStringLiteral("/tmp/a.wf"));
    EXPECT_FALSE(options.Project->IsFirstCreateProject);
    // Both Worker lists keep their entries while GridSize in the same section goes back to 10. A
    // reset that merely replaced the Worker object by a new one would fail here.
    EXPECT_EQ(options.Worker->InteractiveEventType->Get(QStringLiteral("Button")), QStringLiteral("AtClick"));
    EXPECT_FALSE(options.Worker->PropPanelCategoryExpandState->Get(QStringLiteral("Font")));
    EXPECT_EQ(options.VexoData->GetLastSelectProjectID(QStringLiteral("T1")), QStringLiteral("P9"));
    EXPECT_EQ(options.MainView->ProjectSpliterPosition, 11);
    // AutoFitData is split too: MaxTextLength keeps 99, while IsCustomPositon returns to false
    // further down.
    EXPECT_EQ(options.AutoFitData->MaxTextLength, 99);
    EXPECT_EQ(options.Template->PageCategoryID, 5);
    EXPECT_EQ(options.Assets->LastImageLibName, QStringLiteral("Photos")) << "assets are not reset";
    EXPECT_EQ(options.MindMap->Theme, QStringLiteral("Dark"));

    EXPECT_EQ(options.LeftPanelExpandWidth, 280);
    EXPECT_TRUE(options.IsPromptNotices);
    EXPECT_EQ(options.Project->AutoBackupInternal, 10);
    EXPECT_EQ(options.Worker->GridSize, 10);
    // GetIsShow() answers true for an id without an entry, so this result and the zero count on
    // the next line describe the same emptied list.
    EXPECT_TRUE(options.Cloud->GetIsShow(QStringLiteral("P1"))) << "the cloud tips are emptied";
    EXPECT_EQ(options.Cloud->NoShowTips->Count(), 0);
    EXPECT_EQ(options.ComStyleLibrary->LastUsedLibrary->Count(), 0);
    EXPECT_FALSE(options.AutoFitData->IsCustomPositon);

    // The stronger mode starts from what the first one kept. CropSize still holds (7,9) at this
    // point, so its return to (100,100) shows the difference between the modes.
    options.RestoreDefaultOption(TOptions::opInitialize);
    EXPECT_EQ(options.CropSize, QSize(100, 100));
    EXPECT_TRUE(options.IsShowAD);
    EXPECT_TRUE(options.Project->IsFirstCreateProject);
    EXPECT_EQ(options.OpenProjectFilename, QStringLiteral("/tmp/a.wf")) << "no reset touches it";
}

// Covers the two list types behind the options. TMapEntity keeps one entry per key in the order of
// first insertion, and TMapBoolean keeps an entry just for a value that differs from its default.
TEST(AppOptions, KeyValueListsStoreOnlyWhatTheyMust)
{
    TMapEntity entity;
    entity.Push(QStringLiteral("a"), QStringLiteral("1"));
    entity.Push(QStringLiteral("b"), QStringLiteral("2"));
    // Finds the existing key and changes its entry, which leaves a=3, b=2. A list that appended
    // would hold three entries, and one that removed and added again would put b first.
    entity.Push(QStringLiteral("a"), QStringLiteral("3"));
    // Stops the test before At(0) if the count is wrong.
    ASSERT_EQ(entity.Count(), 2);
    EXPECT_EQ(entity.At(0)->Key, QStringLiteral("a")) << "changed in place, order kept";
    EXPECT_EQ(entity.Get(QStringLiteral("a")), QStringLiteral("3"));
    // A key that is not found gives an empty string, not an error.
    EXPECT_EQ(entity.Get(QStringLiteral("A")), QString()) << "keys are exact";

    // The first argument is the value that Get() returns for a key without an entry, as the check
    // on "absent" at the end shows.
    TMapBoolean flags(true, nullptr);
    // One list goes through the rows in order, so each row starts from the state the one before it
    // left. Pushing true on the empty list stores nothing (0), false stores an entry (1), false
    // again adds no second one (1), and true removes it (0), because the default already says the
    // same.
    const struct { bool push; int count; bool get; } steps[] = {
        {true, 0, true}, {false, 1, false}, {false, 1, false}, {true, 0, true},
    };
    for (const auto& s : steps) {
        flags.Push(QStringLiteral("k"), s.push);
        EXPECT_EQ(flags.Count(), s.count);
        EXPECT_EQ(flags.Get(QStringLiteral("k")), s.get);
    }
    EXPECT_TRUE(flags.Get(QStringLiteral("absent")));
}

// Saves values unlike the defaults and reads them back with a second object. They cover the kinds
// of value the file holds: text, sizes, points, enums, colours, floats and lists.
TEST(AppOptions, StoredValuesReadBack)
{
    DataFolderScope data;
    {
        // The block destroys the writing object before the load, so the values checked afterwards
        // come from the file.
        TAppOption options;
        // The ü in the path serves the escape check on the raw bytes below.
        options.OpenProjectFilename = QStringLiteral("/home/ann/Entwürfe/Shop.wf");
        options.CropSize = QSize(120, 80);
        options.Worker->GridSize = 12;
        options.Worker->RulerMode = TWireRulerMode::rmPercent;
        options.Worker->LastLinkAnimateType = TWireLinkAnimateType::AmIris;
        options.Worker->PropPanelCategoryExpandState->Push(QStringLiteral("Font"), false);
        // 1.5 is exact in binary, so the way through text and back need not lose anything.
        options.Preview->PreviewScale = 1.5f;
        options.Preview->ControllerQuickToolBarPos = QPointF(12.5, -3);
        // This is 2164195328, above the signed 32-bit maximum of 2147483647, so passing it through
        // a signed int on the way would show in the value read back.
        options.ExportData->HtmlBackgroundColor = 0x80FF0000;
        options.Proxy->ProxyType = OptionTypes::TProxyType::PtSocksProxy;
        // P2 goes in before P1, which is not sorted order, so a list that sorted its entries on
        // saving or loading would fail the check on At(0).
        for (const char* project : {"P2", "P1"}) {
            // The list receives the raw pointer through Add(), and the test does not delete it.
            auto* page = new TLastOpenPage;
            page->ProjectID = QLatin1String(project);
            page->PageID = QStringLiteral("page of ") + QLatin1String(project);
            options.Project->LastOpenPages->Add(page);
        }
        options.Save();
    }
    const QByteArray text = ReadBytes(GetOptionsFileName());
    // Looks for six characters in the file: a backslash, u and 00fc, the code point of ü.
    // Unescaped UTF-8 would hold the two bytes C3 BC instead.
    EXPECT_TRUE(text.contains("\\u00fc")) << "non-ASCII characters are escaped";
    // Accepts both spellings, so the check does not depend on whether the writer puts a space
    // after the colon.
    EXPECT_TRUE(text.contains("\"CropSize\":\"(120,80)\"") || text.contains("\"CropSize\": \"(120,80)\""));

    std::unique_ptr<TAppOption> options = LoadAppOption();
    EXPECT_EQ(options->OpenProjectFilename, QStringLiteral("/home/ann/Entwürfe/Shop.wf"));
    EXPECT_EQ(options->CropSize, QSize(120, 80));
    EXPECT_EQ(options->Worker->GridSize, 12);
    EXPECT_EQ(options->Worker->RulerMode, TWireRulerMode::rmPercent);
    EXPECT_EQ(options->Worker->LastLinkAnimateType, TWireLinkAnimateType::AmIris);
    EXPECT_FALSE(options->Worker->PropPanelCategoryExpandState->Get(QStringLiteral("Font")));
    EXPECT_FLOAT_EQ(options->Preview->PreviewScale, 1.5f);
    EXPECT_EQ(options->Preview->ControllerQuickToolBarPos, QPointF(12.5, -3));
    EXPECT_EQ(options->ExportData->HtmlBackgroundColor, 0x80FF0000u);
    EXPECT_EQ(options->Proxy->ProxyType, OptionTypes::TProxyType::PtSocksProxy);
    // Guards the two At() calls that follow.
    ASSERT_EQ(options->Project->LastOpenPages->Count(), 2);
    EXPECT_EQ(options->Project->LastOpenPages->At(0)->ProjectID, QStringLiteral("P2"));
    EXPECT_EQ(options->Project->LastOpenPages->At(1)->PageID, QStringLiteral("page of P1"));
}

// Loads a file that names just a few keys. Defaults are replaced key by key, even within a
// section: worker supplies IsShowGrid and leaves GridSize at 10. The skin is the exception, since
// the file says WcSketch and WcWireframe is expected.
TEST(AppOptions, FileValuesWinMissingOnesKeepDefaultsSkinIsForced)
{
    DataFolderScope data;
    // The name has to match the one GetOptionsFileName() gives, or the load would find no file and
    // the 333 below would fail. Booleans are written as the string "True", in the form Save()
    // uses.
    data.Write(QStringLiteral("options2.wfo"), R"({"Version":"1.0","ComponentSkinType":"WcSketch",
        "LeftPanelExpandWidth":333,"worker":{"IsShowGrid":"True"},"print":{"Copies":4}})");
    std::unique_ptr<TAppOption> options = LoadAppOption();
    EXPECT_EQ(options->ComponentSkinType, TWireComponentSkinType::WcWireframe);
    EXPECT_EQ(options->LeftPanelExpandWidth, 333);
    EXPECT_TRUE(options->Worker->IsShowGrid);
    EXPECT_EQ(options->Worker->GridSize, 10) << "a key the file lacks keeps its default";
    EXPECT_EQ(options->Print->Copies, 4);
    EXPECT_EQ(options->Print->ZoomScale, 100);
    // The file has no template section at all, and its default must survive that as well as a
    // single missing key.
    EXPECT_EQ(options->Template->PageCategoryID, -2);
}

// Each bad file must still give an object with defaults, stay as it is during loading and be
// replaced by the next Save(). Two of the files carry a width of 33 beside the damage; the
// expected 280 shows that such a file is dropped whole, not applied up to the bad part.
TEST(AppOptions, BadFilesGiveDefaultsAndStayUntilSaved)
{
    // The order matters: the log check picks the first four entries by their index. An entry
    // inserted among them needs the bound of 4 raised, or the check covers a different set.
    const char* badFiles[] = {
        "",
        "{\"Version\":\"1.0\",\"LeftPanelExpandWidth\":33",
        "not json at all",
        "[1,2,3]",
        "{\"Version\":\"1.0\",\"worker\":5,\"LeftPanelExpandWidth\":33}",
        "{\"Version\":\"1.0\",\"LeftPanelExpandWidth\":\"wide\"}",
        "{\"Version\":\"1.0\",\"project\":{\"LastOpenPages\":{\"ProjectID\":\"x\"}}}",
        "\xFF\xFE\x00garbage",
    };
    // bad has to be a reference to the array element, because &bad - badFiles is used as its
    // index. With a copy of the pointer, that subtraction would involve an address outside the
    // array.
    for (const char* const& bad : badFiles) {
        // A new folder for each round, so the options saved in one round are not found by the
        // next.
        DataFolderScope data;
        const QByteArray original(bad);
        const QString path = data.Write(QStringLiteral("options2.wfo"), original);
        // Capturing starts before the load, which is where the message is written.
        TLogCapture log;
        std::unique_ptr<TAppOption> options = LoadAppOption();
        ASSERT_TRUE(options) << bad;
        // Files that are no options document at all.
        if (&bad - badFiles < 4) {
            // Demands exactly one message: none would hide the reason, and two would report one
            // failure twice.
            EXPECT_EQ(log.Messages().filter(QStringLiteral("LoadAppOption")).size(), 1) << "the reason is logged: " << bad;
        }
        EXPECT_EQ(options->LeftPanelExpandWidth, 280) << bad;
        EXPECT_EQ(options->Worker->GridSize, 10) << bad;
        // Compared before Save(), which may replace the file.
        EXPECT_EQ(ReadBytes(path), original) << "loading never rewrites the file: " << bad;
        options->Save();
        // Parsing the saved file also shows that nothing of the bad content is left around the new
        // JSON.
        const json saved = readJson(path);
        EXPECT_EQ(saved.at("Version"), "1.0") << bad;
        EXPECT_EQ(saved.at("worker").at("GridSize"), 10) << bad;
    }
}

// Three widths tell the states apart: 300 is in the good file, 290 is set in memory, and 280 would
// be the default. After the failed save the file must still hold the old bytes, and after the
// second one it must hold 290.
TEST(AppOptions, SaveReplacesTheFileWholeOrNotAtAll)
{
    DataFolderScope data;
    const QByteArray good = "{\"Version\":\"1.0\",\"LeftPanelExpandWidth\":300}";
    const QString path = data.Write(QStringLiteral("options2.wfo"), good);
    std::unique_ptr<TAppOption> options = LoadAppOption();
    options->LeftPanelExpandWidth = 290;
    {
        // A disk that takes only a few hundred bytes: the save cannot complete (this
        // holds for any user, unlike file permissions).
        FileSizeLimit limit(512);
        TLogCapture log;
        // The key names of the export section alone take more than 512 bytes, so the write has to
        // fail partway through.
        options->Save();
        EXPECT_EQ(log.Messages().filter(QStringLiteral("TAppOption.Save")).size(), 1) << "the failure is logged";
    }
    // Compares bytes, not parsed values, so a file that was cut short or written anew with the
    // same settings would fail too.
    EXPECT_EQ(ReadBytes(path), good) << "a failed save leaves the last good file";
    // Lists the whole folder, so a temporary file left behind by the failed save would show up as
    // a second entry.
    EXPECT_EQ(QDir(GetUserDataFolder()).entryList(QDir::Files), QStringList{QStringLiteral("options2.wfo")})
        << "and no partial file beside it";
    // The same object saves again once the limit is lifted: a failure must not block a later save,
    // and the 290 set before it must still be there to write.
    options->Save();
    EXPECT_EQ(readJson(path).at("LeftPanelExpandWidth"), 290);
}

// Tests share one process: what a case changes in the options must not reach the next.
TEST(AppOptions, ProcessResetRestoresDefaultsAndTheirSnapshot)
{
    TAppOption* options = GetAppOption();
    options->Worker->IsShowComLinkFlag = false;
    options->OpenProjectFilename = QStringLiteral("/somewhere/changed.wf");
    // CurrentComponentOptions() gives a separate snapshot, so the changed flag has to be published
    // to get there. The reset then has two things to undo, the options object and the snapshot.
    PublishComponentOptions();
    // Without this check the test could pass although the change had not reached the snapshot.
    ASSERT_FALSE(CurrentComponentOptions()->IsShowComLinkFlag);
    // Shares ownership of the changed snapshot, so it stays alive when the reset puts another in
    // its place.
    const std::shared_ptr<const TComponentOptions> held = CurrentComponentOptions();

    // The options pointer is not used after this call. The checks ask GetAppOption() again, so
    // they hold whether the reset replaces the object or refills it.
    testsupport::ResetProcessState();

    // A newly built object supplies the expected values, so the test need not change when a
    // default does.
    const TAppOption defaults;
    EXPECT_EQ(GetAppOption()->OpenProjectFilename, defaults.OpenProjectFilename);
    EXPECT_EQ(GetAppOption()->Worker->IsShowComLinkFlag, defaults.Worker->IsShowComLinkFlag);
    EXPECT_EQ(CurrentComponentOptions()->IsShowComLinkFlag, defaults.Worker->IsShowComLinkFlag);
    EXPECT_FALSE(held->IsShowComLinkFlag); // a reader keeps the snapshot it took
}
