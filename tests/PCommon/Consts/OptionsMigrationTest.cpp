/*
 * Checks how MigrateOptionsFile carries settings from the old options.wfo into the new
 * options2.wfo, and when NeedsOptionsMigration asks for that. The tests write one or both files
 * into a data folder of their own, run the migration and compare the resulting JSON or bytes. The
 * first test goes on through LoadAppOption and Save, because migrating alone does not end the need
 * for migration: that takes a Version in the new file, which is there only after saving. The
 * others cover the Version check, merging into a file that already has content, and input that
 * must leave both files untouched.
 */
#include <gtest/gtest.h>
#include "PCommon/DataFolderScope.h"
#include "PCommon/Consts/UOptionsMigration.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include <QFile>
#include <nlohmann/json.hpp>
#include "support/JsonFile.h"

using json = nlohmann::ordered_json;

namespace {

using testsupport::readJson;

// Read from disk on each call, so the same bytes serve as input and, after the migration, as proof
// that the old file was not altered.
QByteArray OldFixture()
{
    return testsupport::readFile(testsupport::fixturePath(QStringLiteral("options/options.wfo")));
}

// One expected member of the migrated file. The test also compares the number of rows with the
// number of members written, so a setting added to the fixture and the key map needs a row here,
// and a duplicate row would break the count.
struct TMigrated {
    // Must not be null, since the test looks at its first character to tell the top level from a
    // section.
    const char* Place; // "" for the top level
    // Compared with exact case, as JSON lookup is case-sensitive; the migration starts from no new
    // file here, so the spelling is the one it chooses itself.
    const char* Key;
    // Parsed before comparing, so a string carries its own quotes: "2" stands for the number 2,
    // while R"("False")" stands for the string False, the form in which booleans are stored.
    // Values such as "(12.5,40)" need the delimiter j, because their )" would otherwise end the
    // raw literal early.
    const char* Value; // JSON
};

// What the old fixture becomes: every row of the key map.
const TMigrated FromFixture[] = {
    {"export", "IsAppAfterOpenFolder", R"("False")"},
    {"export", "AppTargetDir", R"("/home/ann/apps")"},
    {"export", "IsAppExportMacApp", R"("False")"},
    {"export", "IsAppExportWinApp", R"("False")"},
    {"export", "IsAppShowControllerPanel", R"("False")"},
    {"export", "PicTargetDir", R"("/home/ann/images")"},
    {"export", "PicZoomScale", "2"},
    {"export", "IsPicTransparent", R"("True")"},
    {"export", "IsPicAfterOpenFolder", R"("False")"},
    {"export", "IsPicDisplayEquipment", R"("False")"},
    {"export", "IsPicAddPageNumber", R"("False")"},
    {"export", "IsPicAllProject", R"("True")"},
    {"export", "IsPicAddBorder", R"("True")"},
    {"export", "IsPicIncludeChildPage", R"("False")"},
    {"export", "IsPicOverrideSavePicture", R"("False")"},
    {"export", "IsPicEffectiveArea", R"("False")"},
    {"export", "PicMarginLeft", "5"},
    {"export", "PicMarginRight", "6"},
    {"export", "PicMarginTop", "7"},
    {"export", "PicMarginBottom", "8"},
    {"export", "IsPicIncludeOutComs", R"("False")"},
    {"export", "IsPicIncludeCommentComs", R"("False")"},
    {"export", "PicPictureExtension", R"(".jpg")"},
    {"export", "PicPictureQuality", "65"},
    {"export", "IsHtmlCompressZip", R"("False")"},
    {"export", "HtmlBackgroundColor", "4278222976"},
    {"export", "IsHtmlAfterOpenFolder", R"("False")"},
    {"export", "IsHtmlShowControllerPanel", R"("False")"},
    {"export", "IsHtmlShowIOSGuide", R"("False")"},
    {"export", "IsHtmlShowQRCode", R"("False")"},
    {"export", "HtmlTargetDir", R"("/home/ann/html")"},
    {"export", "HtmlShellOS", R"("Android")"},
    {"export", "IsHtmlShowInvitationInfo", R"("False")"},
    {"export", "IsTreeAfterOpenFolder", R"("True")"},
    {"export", "IsTreeAfterOpenFile", R"("False")"},
    {"export", "TreeExportScope", R"("esSelNodes")"},
    {"export", "TreeBackgroundColor", "4278190335"},
    {"export", "IsTreeShowBackgrondColor", R"("False")"},
    {"export", "TreeBackgroundTheme", "3"},
    {"export", "IsTreeGradient", R"("False")"},
    {"", "NetworkMode", "2"},
    {"", "IsShowImportOldFavorites", R"("False")"},
    {"", "IsUseSingleLetterShortcut", R"("True")"},
    {"", "IsShowOlvaneAD", R"("False")"},
    {"", "IsShowAD", R"("False")"},
    {"", "IsPromptProjectExceptionSave", R"("False")"},
    {"", "IsPromptySyncWithOpenProject", R"("False")"},
    {"", "IsPromptSyncWithUpload", R"("False")"},
    {"", "IsPromptSyncWithClose", R"("False")"},
    {"", "IsShowDownloadAppForm", R"("False")"},
    {"", "IsShowCloudInfoForm", R"("False")"},
    {"", "InteractionPanelHeight", "240"},
    {"", "IsInteractionPanelExpanded", R"("False")"},
    {"", "ClipImageBreakMode", "1"},
    {"", "OpenProjectFilename", R"("/home/ann/Projekte/Shop ä.wf")"},
    {"proxy", "ProxyType", R"("PtHttpProxy")"},
    {"proxy", "ProxyPort", "8080"},
    {"proxy", "ProxyIpAdress", R"("10.0.0.7")"},
    {"proxy", "ProxyUsername", R"("ann")"},
    {"proxy", "ProxyPassword", R"("s3cret")"},
    {"worker", "IsDisplayBadLinkFrm", R"("False")"},
    {"worker", "IsDisplayDragLinkGuide", R"("False")"},
    {"worker", "PageworkerShellMode", R"("SoAndroid")"},
    {"worker", "PageworkerShellDrawMode", R"("SmWireframe")"},
    {"worker", "IsShowRuler", R"("True")"},
    {"worker", "IsShowGuideLines", R"("True")"},
    {"worker", "IsLastShowGuideLines", R"("True")"},
    {"worker", "IsPromptTransToPopupPanel", R"("False")"},
    {"worker", "IsShowComLinkFlag", R"("False")"},
    {"worker", "IsShowComInteractiveTargetFlag", R"("False")"},
    {"preview", "ControllerQuickToolBarPos", R"j("(12.5,40)")j"},
    {"", "IsPromptShowLinkedSourcePage", R"("False")"},
    {"", "IsCreatePageWithLinkByClone", R"("True")"},
    {"", "CreatePageWithLinkTitle", R"("Linked page")"},
    {"worker", "IsImportImageComIsOriginSize", R"("False")"},
    {"worker", "IsImportImageComIsCompress", R"("True")"},
    {"worker", "IsSnapAlign", R"("False")"},
    {"worker", "IsSnapToGrid", R"("True")"},
    {"worker", "IsShowGrid", R"("True")"},
    {"worker", "GridSize", "8"},
    {"worker", "GridLineColor", "4294901760"},
    {"worker", "SnapLineColor", "4278255360"},
    {"worker", "IsPageWorkShellFrameDefault", R"("False")"},
    {"worker", "PageWorkerShellFrameFillColor", "4281545523"},
    {"worker", "PageWorkerShellFrameStrokeColor", "4282664004"},
    {"worker", "GuideLineColor", "4278190335"},
    {"worker", "RulerMode", R"("rmPercent")"},
    {"worker", "GroupFreezeBgTransparency", R"("FsVisible")"},
    {"worker", "IsPasteComAtSamePlace", R"("True")"},
    {"worker", "IsSelectComIntersect", R"("True")"},
    {"", "ComponentSkinType", R"("WcSketch")"},
    {"", "ComClassifyOpenedIndex", "4"},
    {"", "IsLeftPanelVisible", R"("False")"},
    {"", "LeftPanelExpandWidth", "300"},
    {"", "IsRightPanelVisible", R"("False")"},
    {"", "RightPanelExpandWidth", "320"},
    {"", "PropertyWindowEmbedHeight", "150"},
    {"assets", "LastCustomComLibName", R"("My library")"},
    {"assets", "CustomComLibSortType", R"("stSortByDate")"},
    {"assets", "LastTemplateLibName", R"("Templates")"},
    {"assets", "TemplateLibSortType", R"("stSortByDate")"},
    {"assets", "LastImageLibName", R"("Photos")"},
    {"assets", "ImageLibSortType", R"("stSortByName")"},
    {"worker", "ImportImageMethod", "2"},
    {"", "CropSize", R"j("(120,120)")j"},
    {"update", "IsCheckUpdate", R"("True")"},
    {"project", "IsAutoBackup", R"("False")"},
    {"project", "AutoBackupInternal", "25"},
    {"project", "IsCleanBackupMoreThanSettingSize", R"("False")"},
    {"project", "CleanBackupDirSize", "500"},
    {"project", "LastMoveToPageID", R"("5F1C2A4E-0000-4000-8000-0000000000AA")"},
    {"project", "IsFirstCreateProject", R"("False")"},
    {"project", "IsShowPageQuickSearch", R"("True")"},
    {"preview", "IsPreviewDisplayLinkArea", R"("True")"},
    {"preview", "IsPreviewLinkAreaWhenHover", R"("True")"},
    {"preview", "IsPreviewDisplayCommentComs", R"("False")"},
    {"preview", "IsPreviewDisplayRemark", R"("False")"},
    {"preview", "IsPreviewSwitchPanel", R"("True")"},
    {"preview", "PreviewBackgroundColor", "4286611584"},
    {"preview", "PreviewScale", "2"},
    {"preview", "PreviewShellOS", R"("SoAndroid")"},
    {"preview", "PreviewShellDrawMode", R"("SmNone")"},
};

} // namespace

// Takes the whole fixture through migrating, loading, changing, saving and loading again. The
// order matters: the checks on the file must come before Save, which writes it anew with a
// Version.
TEST(OptionsMigration, EveryOldSettingMovesToItsNewPlace)
{
    // Has to live until the end of the test, because the later calls find the options files
    // through the folder it sets up.
    DataFolderScope data;
    const QString oldFile = data.Write(QStringLiteral("options.wfo"), OldFixture());
    ASSERT_TRUE(NeedsOptionsMigration());
    MigrateOptionsFile();
    const json migrated = readJson(GetOptionsFileName());
    std::size_t count = 0;
    for (const TMigrated& m : FromFixture) {
        // An empty Place has the terminating zero as its first character and so selects the root
        // object. For a missing section, at() throws and the test fails.
        const json& place = *m.Place ? migrated.at(m.Place) : migrated;
        // Stops here with the section and key in the message; otherwise at() below would throw
        // without naming the row.
        ASSERT_TRUE(place.contains(m.Key)) << m.Place << "/" << m.Key;
        EXPECT_EQ(place.at(m.Key), json::parse(m.Value)) << m.Place << "/" << m.Key;
        ++count;
    }
    // Counts the members actually written, to catch extra keys that the loop above cannot see. A
    // section counts with its number of members and a plain value as one, so a root with
    // NetworkMode and a proxy section of five members gives 6.
    std::size_t written = 0;
    for (auto it = migrated.begin(); it != migrated.end(); ++it)
        written += it.value().is_object() ? it.value().size() : 1;
    EXPECT_EQ(written, count) << "nothing but the mapped keys";
    EXPECT_EQ(testsupport::readFile(oldFile), OldFixture()) << "the old file is only read";
    EXPECT_TRUE(NeedsOptionsMigration()) << "no Version until the options are saved";

    // Loading takes the migrated values; saving ends the migration.
    std::unique_ptr<TAppOption> options = LoadAppOption();
    // The following checks sample the different kinds of value: a number, a size and a point kept
    // as text like "(120,120)", enumerations kept by name, and a path with a non-ASCII letter.
    EXPECT_EQ(options->LeftPanelExpandWidth, 300);
    EXPECT_EQ(options->CropSize, QSize(120, 120));
    EXPECT_EQ(options->Worker->RulerMode, TWireRulerMode::rmPercent);
    EXPECT_EQ(options->Worker->GroupFreezeBgTransparency, TFreezeState::FsVisible);
    EXPECT_EQ(options->Preview->ControllerQuickToolBarPos, QPointF(12.5, 40));
    EXPECT_EQ(options->Proxy->ProxyType, OptionTypes::TProxyType::PtHttpProxy);
    EXPECT_EQ(options->OpenProjectFilename, QStringLiteral("/home/ann/Projekte/Shop ä.wf"));
    // The migrated file does hold WcSketch, as the table demands; it is loading that replaces it
    // with WcWireframe.
    EXPECT_EQ(options->ComponentSkinType, TWireComponentSkinType::WcWireframe) << "the skin is fixed";
    EXPECT_EQ(options->Project->PageTrashHeight, 275) << "keys the old file never had keep their defaults";
    // Differs from the migrated 300, so a second copy from the old file, which is still in the
    // folder, would show in the last check.
    options->LeftPanelExpandWidth = 310;
    options->Save();
    EXPECT_FALSE(NeedsOptionsMigration());
    EXPECT_EQ(LoadAppOption()->LeftPanelExpandWidth, 310) << "the old value is not copied again";
}

// Fixes what counts as having a Version, going by the new file alone, as no old file is written
// here.
TEST(OptionsMigration, RunsOnlyWhenTheNewFileLacksAVersion)
{
    // A null text means that no file is written. The key is found in any case, but an empty value
    // counts as no Version. Broken JSON reports false, so a file that cannot be read is not taken
    // for one waiting to be filled.
    const struct { const char* current; bool needed; } cases[] = {
        {nullptr, true},
        {R"({"Version":"1.0"})", false},
        {R"({"version":"2.1"})", false},
        {R"({"VERSION":""})", true},
        {R"({"LeftPanelExpandWidth":200})", true},
        {R"({"Version":)", false},
    };
    for (const auto& c : cases) {
        // Created inside the loop so that no row sees the file of the row before it; the first row
        // depends on there being none.
        DataFolderScope data;
        if (c.current)
            data.Write(QStringLiteral("options2.wfo"), c.current);
        EXPECT_EQ(NeedsOptionsMigration(), c.needed) << (c.current ? c.current : "no file");
    }
}

// Covers merging: old values win over existing ones, while members the old file says nothing about
// stay.
TEST(OptionsMigration, KeepsTheNewFileAndFillsIt)
{
    DataFolderScope data;
    // Section and key names here differ in case from those of the new file, the ruler mode is a
    // number that must become a name, and the crop size has a width but no height.
    data.Write(QStringLiteral("options.wfo"),
        R"({"interface":{"LEFTPANELEXPANDWIDTH":300},"pageworker":{"rulerMode":0},"crop":{"size":{"width":64}}})");
    // Has no Version, and spells a key and a section differently from what the migration would
    // write itself.
    data.Write(QStringLiteral("options2.wfo"),
        R"({"leftPanelExpandWidth":100,"Worker":{"GridSize":7},"proxy":"not an object","mobile":{"ProjectTabIndex":2}})");
    MigrateOptionsFile();
    const json migrated = readJson(GetOptionsFileName());
    EXPECT_EQ(migrated.at("leftPanelExpandWidth"), 300) << "an existing member keeps its spelling, gets the value";
    // A second member differing only in case would leave two competing values for one setting.
    EXPECT_FALSE(migrated.contains("LeftPanelExpandWidth"));
    // The old pageworker section has no grid size, so the 7 must survive although RulerMode is
    // added to the same section.
    EXPECT_EQ(migrated.at("Worker").at("GridSize"), 7);
    EXPECT_EQ(migrated.at("Worker").at("RulerMode"), "rmPixel") << "sections are found in any case";
    // With only a width of 64 given, the height takes the same value.
    EXPECT_EQ(migrated.at("CropSize"), "(64,64)");
    // The new file had no update section either, so the migration has to create it.
    EXPECT_EQ(migrated.at("update").at("IsCheckUpdate"), "False") << "copied even without an update object";
    EXPECT_EQ(migrated.at("proxy"), "not an object") << "no row of the old file touches it";
    EXPECT_EQ(migrated.at("mobile").at("ProjectTabIndex"), 2);
}

// Covers the cases in which nothing may be written: the old file is missing, cut short or empty,
// or the new one is cut short or not an object.
TEST(OptionsMigration, BadOrMissingFilesLeaveEverythingAsItWas)
{
    // Null means the file is not created, whereas "" creates an empty one. In the last two rows
    // the old file is valid and holds 300, so it is only the state of the new file that prevents
    // the copy.
    const struct { const char* oldFile; const char* newFile; } cases[] = {
        {nullptr, R"({"LeftPanelExpandWidth":200})"},
        {"{\"app\":", R"({"LeftPanelExpandWidth":200})"},
        {"", nullptr},
        {R"({"interface":{"leftPanelExpandWidth":300}})", R"({"LeftPanelExpandWidth":)"},
        {R"({"interface":{"leftPanelExpandWidth":300}})", "[1,2]"},
    };
    for (const auto& c : cases) {
        DataFolderScope data;
        if (c.oldFile)
            data.Write(QStringLiteral("options.wfo"), c.oldFile);
        if (c.newFile)
            data.Write(QStringLiteral("options2.wfo"), c.newFile);
        MigrateOptionsFile();
        // Compares bytes rather than parsed JSON, since two of these texts do not parse and even a
        // rewrite with other spacing would count as a change.
        if (c.newFile)
            EXPECT_EQ(testsupport::readFile(GetOptionsFileName()), QByteArray(c.newFile)) << c.newFile;
        else
            EXPECT_FALSE(QFileInfo::exists(GetOptionsFileName()));
        // Shows that no additional file, such as a temporary copy, is left behind. The first and
        // third rows expect one file, the others two.
        EXPECT_EQ(QDir(GetUserDataFolder()).entryList(QDir::Files).size(), (c.oldFile ? 1 : 0) + (c.newFile ? 1 : 0));
    }
}
