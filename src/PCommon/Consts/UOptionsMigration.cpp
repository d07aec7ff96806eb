/*
 * Carries settings from the old options file into the new one. NeedsOptionsMigration tells whether
 * to run MigrateOptionsFile, which loads the files, walks MigrationMap from top to bottom and
 * writes the result back in one step. For each row MigratedValue finds the old value and converts
 * it through the As... helpers, and SetMember stores it at the top level or in a section. Names
 * are matched without regard to letter case on both sides. An exception while reading or
 * converting is logged and not passed on.
 */
#include "PCommon/Consts/UOptionsMigration.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Tavren.HandledException.h"
#include <QDir>
#include <QFileInfo>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

using json = nlohmann::ordered_json;

namespace {

// Names the conversion a row asks for. A new form needs its own case in MigratedValue, as a form
// without one copies nothing. An old value of an unexpected type is no error: the As... helpers
// turn it into false, 0 or text.
enum class TValueForm {
    BoolText,       // a Boolean, written "True" or "False"
    Number,         // a 64-bit integer
    Text,           // a string
    TreeScope,      // non-zero: "esWhole", zero: "esSelNodes"
    RulerMode,      // non-zero: "rmPercent", zero: "rmPixel"
    ShellOS,        // non-zero: "SoAndroid", zero: "SoIOS"
    ShellDrawMode,  // 0: "SmNormal", 1: "SmWireframe", else "SmNone"
    PointXY,        // point text of the old key and its "...Y" twin
    PointSquare,    // point text of the old value twice
    BoolTextAlways, // a Boolean copied even when absent (then "False")
};

// One setting and its move. The rows are filled by position, so a new field belongs at the end
// with a default, as OldKey2 has. OldKey must keep its spelling apart from letter case: with
// "isOpenFloder" changed to "isOpenFolder", FindMember would no longer find that member and the
// row would be skipped. For example, "proxyPort" below "app" goes to "ProxyPort" in the section
// "proxy".
struct TMigrationRow {
    const char* OldPath;  // "app", or "project/export": objects below the old root
    const char* OldKey;
    const char* NewPlace; // "" for the top level, else the section's element name
    const char* NewKey;
    TValueForm Form;
    const char* OldKey2 = nullptr; // the second coordinate of PointXY
};

// Every setting the older program kept, and where it lives now.
const TMigrationRow MigrationMap[] = {
    {"project/exportApp", "isOpenFloder", "export", "IsAppAfterOpenFolder", TValueForm::BoolText},
    {"project/exportApp", "filePath", "export", "AppTargetDir", TValueForm::Text},
    {"project/exportApp", "isExportMacApp", "export", "IsAppExportMacApp", TValueForm::BoolText},
    {"project/exportApp", "isExportWinApp", "export", "IsAppExportWinApp", TValueForm::BoolText},
    {"project/exportApp", "showControllerPanel", "export", "IsAppShowControllerPanel", TValueForm::BoolText},

    {"project/export", "filePath", "export", "PicTargetDir", TValueForm::Text},
    {"project/export", "zoomScale", "export", "PicZoomScale", TValueForm::Number},
    {"project/export", "isTransparent", "export", "IsPicTransparent", TValueForm::BoolText},
    {"project/export", "isOpenFloder", "export", "IsPicAfterOpenFolder", TValueForm::BoolText},
    {"project/export", "isDisplayEquipment", "export", "IsPicDisplayEquipment", TValueForm::BoolText},
    {"project/export", "isAddPageNumber", "export", "IsPicAddPageNumber", TValueForm::BoolText},
    {"project/export", "isAllProject", "export", "IsPicAllProject", TValueForm::BoolText},
    {"project/export", "isAddBorder", "export", "IsPicAddBorder", TValueForm::BoolText},
    {"project/export", "isIncludeChildPage", "export", "IsPicIncludeChildPage", TValueForm::BoolText},
    {"project/export", "isOverrideSave", "export", "IsPicOverrideSavePicture", TValueForm::BoolText},
    {"project/export", "isEffectiveArea", "export", "IsPicEffectiveArea", TValueForm::BoolText},
    {"project/export", "marginLeft", "export", "PicMarginLeft", TValueForm::Number},
    {"project/export", "marginRight", "export", "PicMarginRight", TValueForm::Number},
    {"project/export", "marginTop", "export", "PicMarginTop", TValueForm::Number},
    {"project/export", "marginBottom", "export", "PicMarginBottom", TValueForm::Number},
    {"project/export", "includeOutComs", "export", "IsPicIncludeOutComs", TValueForm::BoolText},
    {"project/export", "includeCommentComs", "export", "IsPicIncludeCommentComs", TValueForm::BoolText},
    {"project/export", "exportPictureType", "export", "PicPictureExtension", TValueForm::Text},
    {"project/export", "exportPictureQuality", "export", "PicPictureQuality", TValueForm::Number},

    {"project/exportHtml", "isExportZipFile", "export", "IsHtmlCompressZip", TValueForm::BoolText},
    {"project/exportHtml", "BackgroundColor", "export", "HtmlBackgroundColor", TValueForm::Number},
    {"project/exportHtml", "isOpenFloder", "export", "IsHtmlAfterOpenFolder", TValueForm::BoolText},
    {"project/exportHtml", "isShowControlPanel", "export", "IsHtmlShowControllerPanel", TValueForm::BoolText},
    {"project/exportHtml", "isShowiOSGuide", "export", "IsHtmlShowIOSGuide", TValueForm::BoolText},
    {"project/exportHtml", "isShowQRCode", "export", "IsHtmlShowQRCode", TValueForm::BoolText},
    {"project/exportHtml", "filePath", "export", "HtmlTargetDir", TValueForm::Text},
    {"project/exportHtml", "ShellOS", "export", "HtmlShellOS", TValueForm::Text},
    {"project/exportHtml", "isShowInvitationInfo", "export", "IsHtmlShowInvitationInfo", TValueForm::BoolText},

    {"app", "ExportProjectTreeOpenFolder", "export", "IsTreeAfterOpenFolder", TValueForm::BoolText},
    {"app", "ExportProjectTreeOpenFile", "export", "IsTreeAfterOpenFile", TValueForm::BoolText},
    {"app", "ExportProjectTreeScope", "export", "TreeExportScope", TValueForm::TreeScope},
    {"app", "exportProjectTreeBackgroundColor", "export", "TreeBackgroundColor", TValueForm::Number},
    {"app", "exportProjectTreeShowBackgroundColor", "export", "IsTreeShowBackgrondColor", TValueForm::BoolText},
    {"app", "exportProjectTreeBackgroundTheme", "export", "TreeBackgroundTheme", TValueForm::Number},
    {"app", "exportProjectTreeGradient", "export", "IsTreeGradient", TValueForm::BoolText},
    {"app", "networkMode", "", "NetworkMode", TValueForm::Number},
    {"app", "showImportOldFavorites", "", "IsShowImportOldFavorites", TValueForm::BoolText},
    {"app", "isUseSingleLetterShortcut", "", "IsUseSingleLetterShortcut", TValueForm::BoolText},
    {"app", "isShowOlvaneAD", "", "IsShowOlvaneAD", TValueForm::BoolText},
    {"app", "isShowAD", "", "IsShowAD", TValueForm::BoolText},
    {"app", "promptProjectExceptionSave", "", "IsPromptProjectExceptionSave", TValueForm::BoolText},
    {"app", "showPreSyncPrompt", "", "IsPromptySyncWithOpenProject", TValueForm::BoolText},
    {"app", "showSavePromptWithBeginSync", "", "IsPromptSyncWithUpload", TValueForm::BoolText},
    {"app", "showSyncPromptyWithClose", "", "IsPromptSyncWithClose", TValueForm::BoolText},
    {"app", "ShowDownloadAppForm", "", "IsShowDownloadAppForm", TValueForm::BoolText},
    {"app", "ShowCloudInfoForm", "", "IsShowCloudInfoForm", TValueForm::BoolText},
    {"app", "interactionPanelHeight", "", "InteractionPanelHeight", TValueForm::Number},
    {"app", "interactionPanelExpanded", "", "IsInteractionPanelExpanded", TValueForm::BoolText},
    {"app", "clipImageBreakMode", "", "ClipImageBreakMode", TValueForm::Number},
    {"app", "openFilename", "", "OpenProjectFilename", TValueForm::Text},
    {"app", "proxyType", "proxy", "ProxyType", TValueForm::Text},
    {"app", "proxyPort", "proxy", "ProxyPort", TValueForm::Number},
    {"app", "proxyAddress", "proxy", "ProxyIpAdress", TValueForm::Text},
    {"app", "proxyUsername", "proxy", "ProxyUsername", TValueForm::Text},
    {"app", "proxyPassord", "proxy", "ProxyPassword", TValueForm::Text},
    {"app", "isDisplayBadLinkPromptFrm", "worker", "IsDisplayBadLinkFrm", TValueForm::BoolText},
    {"app", "isDisplayDragLinkGuide", "worker", "IsDisplayDragLinkGuide", TValueForm::BoolText},
    {"app", "pageWorkerShellMode", "worker", "PageworkerShellMode", TValueForm::Text},
    {"app", "pageWorkerShellDrawMode", "worker", "PageworkerShellDrawMode", TValueForm::Text},
    {"app", "isShowRuler", "worker", "IsShowRuler", TValueForm::BoolText},
    {"app", "isShowGuideLines", "worker", "IsShowGuideLines", TValueForm::BoolText},
    {"app", "isLastShowGuideLines", "worker", "IsLastShowGuideLines", TValueForm::BoolText},
    {"app", "isPromptTransToPopupPanel", "worker", "IsPromptTransToPopupPanel", TValueForm::BoolText},
    {"app", "comLinkFlagVisible", "worker", "IsShowComLinkFlag", TValueForm::BoolText},
    {"app", "comInteractiveTargetFlagVisible", "worker", "IsShowComInteractiveTargetFlag", TValueForm::BoolText},
    {"app", "PreviewControllerQuickToolbarPosX", "preview", "ControllerQuickToolBarPos", TValueForm::PointXY,
     "PreviewControllerQuickToolbarPosY"},

    {"pageworker", "isPromptShowLinkedSourcePage", "", "IsPromptShowLinkedSourcePage", TValueForm::BoolText},
    {"pageworker", "isCreatePageWithLinkByClone", "", "IsCreatePageWithLinkByClone", TValueForm::BoolText},
    {"pageworker", "createPageWithLinkTitle", "", "CreatePageWithLinkTitle", TValueForm::Text},
    {"pageworker", "importImageComIsOriginSize", "worker", "IsImportImageComIsOriginSize", TValueForm::BoolText},
    {"pageworker", "importImageComIsCompress", "worker", "IsImportImageComIsCompress", TValueForm::BoolText},
    {"pageworker", "isSnapAlign", "worker", "IsSnapAlign", TValueForm::BoolText},
    {"pageworker", "isSnapToGrid", "worker", "IsSnapToGrid", TValueForm::BoolText},
    {"pageworker", "isShowGrid", "worker", "IsShowGrid", TValueForm::BoolText},
    {"pageworker", "gridSize", "worker", "GridSize", TValueForm::Number},
    {"pageworker", "gridLineColor", "worker", "GridLineColor", TValueForm::Number},
    {"pageworker", "snapLineColor", "worker", "SnapLineColor", TValueForm::Number},
    {"pageworker", "isPageWorkShellFrameDefault", "worker", "IsPageWorkShellFrameDefault", TValueForm::BoolText},
    {"pageworker", "pageWorkerShellFrameFillColor", "worker", "PageWorkerShellFrameFillColor", TValueForm::Number},
    {"pageworker", "pageWorkerShellFrameStrokeColor", "worker", "PageWorkerShellFrameStrokeColor", TValueForm::Number},
    {"pageworker", "guideLineColor", "worker", "GuideLineColor", TValueForm::Number},
    {"pageworker", "rulerMode", "worker", "RulerMode", TValueForm::RulerMode},
    {"pageworker", "groupFreezeState", "worker", "GroupFreezeBgTransparency", TValueForm::Text},
    {"pageworker", "isPasteComAtSamePlace", "worker", "IsPasteComAtSamePlace", TValueForm::BoolText},
    {"pageworker", "isSelectComIntersect", "worker", "IsSelectComIntersect", TValueForm::BoolText},

    {"interface", "componentSkin", "", "ComponentSkinType", TValueForm::Text},
    {"interface", "comClassifyLastOpenItem", "", "ComClassifyOpenedIndex", TValueForm::Number},
    {"interface", "leftPanelVisible", "", "IsLeftPanelVisible", TValueForm::BoolText},
    {"interface", "leftPanelExpandWidth", "", "LeftPanelExpandWidth", TValueForm::Number},
    {"interface", "rightPanelVisible", "", "IsRightPanelVisible", TValueForm::BoolText},
    {"interface", "rightPanelExpandWidth", "", "RightPanelExpandWidth", TValueForm::Number},
    {"interface", "propertyWindowEmbedHeight", "", "PropertyWindowEmbedHeight", TValueForm::Number},
    {"interface", "lastCustomLibName", "assets", "LastCustomComLibName", TValueForm::Text},
    {"interface", "customLibSortType", "assets", "CustomComLibSortType", TValueForm::Text},
    {"interface", "lastTemplateLibName", "assets", "LastTemplateLibName", TValueForm::Text},
    {"interface", "templateLibSortType", "assets", "TemplateLibSortType", TValueForm::Text},
    {"interface", "lastImageLibName", "assets", "LastImageLibName", TValueForm::Text},
    {"interface", "imageLibSortType", "assets", "ImageLibSortType", TValueForm::Text},
    {"interface", "importImageMethod", "worker", "ImportImageMethod", TValueForm::Number},

    {"crop/size", "width", "", "CropSize", TValueForm::PointSquare},

    {"update", "isAutoUpdate", "update", "IsCheckUpdate", TValueForm::BoolTextAlways},

    {"project", "isAutoBackup", "project", "IsAutoBackup", TValueForm::BoolText},
    {"project", "autoBackupInternal", "project", "AutoBackupInternal", TValueForm::Number},
    {"project", "IsCleanProjectMoreThanSettingSize", "project", "IsCleanBackupMoreThanSettingSize", TValueForm::BoolText},
    {"project", "cleanHistoryProjectDirectorySize", "project", "CleanBackupDirSize", TValueForm::Number},
    {"project", "lastMoveToPageID", "project", "LastMoveToPageID", TValueForm::Text},
    {"project", "isFirstDisplaySkinSelectForm", "project", "IsFirstCreateProject", TValueForm::BoolText},
    {"project", "isShowPageQuickSearch", "project", "IsShowPageQuickSearch", TValueForm::BoolText},

    {"preview", "isDisplayLinkArea", "preview", "IsPreviewDisplayLinkArea", TValueForm::BoolText},
    {"preview", "isDisplayLinkAreaWhenHover", "preview", "IsPreviewLinkAreaWhenHover", TValueForm::BoolText},
    {"preview", "isDisplayCommentComs", "preview", "IsPreviewDisplayCommentComs", TValueForm::BoolText},
    {"preview", "isDisplayRemark", "preview", "IsPreviewDisplayRemark", TValueForm::BoolText},
    {"preview", "isPreviewSwitchPanel", "preview", "IsPreviewSwitchPanel", TValueForm::BoolText},
    {"preview", "previewBackgroundColor", "preview", "PreviewBackgroundColor", TValueForm::Number},
    {"preview", "PreviewScale", "preview", "PreviewScale", TValueForm::Number},
    {"preview", "shellOS", "preview", "PreviewShellOS", TValueForm::ShellOS},
    {"preview", "ShellDrawMode", "preview", "PreviewShellDrawMode", TValueForm::ShellDrawMode},
};

bool SameName(const std::string& a, const char* b)
{
    return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The member with the name in any case; none when absent or the value is no object.
json* FindMember(json& object, const char* name)
{
    // The test lets callers pass whatever a file holds, a string or an array included, without an
    // exception.
    if (!object.is_object())
        return nullptr;
    // The search follows the file's order, so among keys that differ only in case the first one is
    // taken. The pointer leads into the object itself; adding a member to that object can move the
    // others and leave the pointer dangling, as ordered_json keeps its members in a vector.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (SameName(it.key(), name))
            return &it.value();
    }
    return nullptr;
}

// Replaces the member with the name in any case, or adds it with this spelling.
json& SetMember(json& object, const char* name, json value)
{
    // An existing key keeps its spelling: with "networkmode" in the file, setting "NetworkMode"
    // changes that member and adds no second one.
    if (json* existing = FindMember(object, name)) {
        *existing = std::move(value);
        return *existing;
    }
    // object must be a JSON object or null here, because operator[] with a name throws on other
    // types.
    object[name] = std::move(value);
    return object[name];
}

// Walks the path one object at a time: "project/export" looks for "project" in the root and then
// for "export" in what it found. The result is an object or null, so a caller can search it
// without a further type test.
json* FindPath(json& root, const char* path)
{
    json* node = &root;
    for (const QString& part : QString::fromLatin1(path).split(QLatin1Char('/'))) {
        // The Latin-1 copy lives until the end of this statement, which is enough because
        // FindMember returns a pointer into the JSON and not into the name.
        node = FindMember(*node, part.toLatin1().constData());
        if (!node || !node->is_object())
            return nullptr;
    }
    return node;
}

// Accepts a flag as Boolean, number or text: 0 is false and any other number true. Null, arrays,
// objects and unreadable text give false.
bool AsBool(const json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    if (value.is_string()) {
        bool result = false;
        return TryTextToBool(QString::fromStdString(value.get<std::string>()), result) && result;
    }
    return false;
}

// Brings a value to a whole number, with 0 for what cannot be read, null, arrays and objects
// included.
qint64 AsInt64(const json& value)
{
    // is_number_integer also holds for unsigned numbers, so only floats are left for the next
    // test.
    if (value.is_number_integer())
        return value.get<qint64>();
    // The cast cuts the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (value.is_number_float())
        return static_cast<qint64>(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_string()) {
        qint64 result = 0;
        return TryTextToInt64(QString::fromStdString(value.get<std::string>()).trimmed(), result) ? result : 0;
    }
    return 0;
}

// Unlike in AsInt64, a Boolean gives 0 here, even true, since only numbers and text are read.
double AsDouble(const json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return StrToFloatDefInv(QString::fromStdString(value.get<std::string>()).trimmed(), 0);
    return 0;
}

std::string AsText(const json& value)
{
    // Strings must be taken first, because dump() would put quotes around them.
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return std::string();
    if (value.is_boolean())
        return BoolToText(value.get<bool>()).toStdString();
    if (value.is_number_float())
        return FloatToStrInv(value.get<double>()).toStdString();
    // Integers, arrays and objects are left for dump(), which writes 5 as 5 and an array in
    // compact form, such as [1,2].
    return value.dump();
}

std::string PointText(double x, double y)
{
    // The text has the form "(x,y)" with no blank after the comma.
    return (QLatin1Char('(') + FloatToStrInv(x) + QLatin1Char(',') + FloatToStrInv(y) + QLatin1Char(')')).toStdString();
}

// The new value of a row; none when the row has nothing to copy.
std::optional<json> MigratedValue(json& oldRoot, const TMigrationRow& row)
{
    // Both lookups may fail: a missing path leaves area null, and old is then null as well.
    json* area = FindPath(oldRoot, row.OldPath);
    json* old = area ? FindMember(*area, row.OldKey) : nullptr;
    // Must come before the test for a missing value, because this form gives a result in that case
    // too. An old file without "update" therefore sets "IsCheckUpdate" to "False", replacing a
    // value the new file already has.
    if (row.Form == TValueForm::BoolTextAlways)
        return json(BoolToText(old && AsBool(*old)).toStdString());
    // The row is skipped, so the new file keeps what it has for this key. A member that is present
    // but null goes on and is converted.
    if (!old)
        return std::nullopt;
    switch (row.Form) {
    case TValueForm::BoolText:
        // The new file holds flags as text: an old 1 or true becomes "True", and 0 becomes
        // "False".
        return json(BoolToText(AsBool(*old)).toStdString());
    case TValueForm::Number:
        return json(AsInt64(*old));
    case TValueForm::Text:
        return json(AsText(*old));
    case TValueForm::TreeScope:
        // Anything AsInt64 reads as 0, unreadable text included, falls to the second name; the
        // next two cases work alike.
        return json(AsInt64(*old) != 0 ? "esWhole" : "esSelNodes");
    case TValueForm::RulerMode:
        return json(AsInt64(*old) != 0 ? "rmPercent" : "rmPixel");
    case TValueForm::ShellOS:
        return json(AsInt64(*old) != 0 ? "SoAndroid" : "SoIOS");
    case TValueForm::ShellDrawMode: {
        const qint64 mode = AsInt64(*old);
        // 0 gives "SmNormal", 1 gives "SmWireframe", and 2 or -1 gives "SmNone". Unreadable text
        // reads as 0 and so gives "SmNormal".
        return json(mode == 0 ? "SmNormal" : mode == 1 ? "SmWireframe" : "SmNone");
    }
    case TValueForm::PointXY: {
        // area cannot be null here, since old was found in it. Without the second key the y part
        // is 0, so an x of 120 alone gives the point of 120 and 0.
        const json* y = FindMember(*area, row.OldKey2);
        return json(PointText(AsDouble(*old), y ? AsDouble(*y) : 0));
    }
    case TValueForm::PointSquare:
        // One old width serves as both coordinates, so 300 becomes a point with 300 twice.
        return json(PointText(AsDouble(*old), AsDouble(*old)));
    // Answered before the switch; the case is listed so that the switch names each form.
    case TValueForm::BoolTextAlways:
        break;
    }
    return std::nullopt;
}

// json::parse throws on bad syntax and on an empty file, so a caller needs a try block, as both
// callers here have.
json ParseJsonFile(const QString& fileName)
{
    const QByteArray bytes = ReadFileBytes(fileName);
    return json::parse(bytes.constBegin(), bytes.constEnd());
}

} // namespace

QString GetOptionsFileName()
{
    return QDir(GetUserDataFolder()).filePath(QStringLiteral("options2.wfo"));
}

// A separate file in the same folder; it is only read here, so the old settings survive a
// migration.
QString GetOldOptionsFileName()
{
    return QDir(GetUserDataFolder()).filePath(QStringLiteral("options.wfo"));
}

// True when the new file is missing or has no usable version. Nothing in MigrationMap sets
// "version", so after a migration the answer stays true until the file receives one.
bool NeedsOptionsMigration()
{
    if (!QFileInfo::exists(GetOptionsFileName()))
        return true;
    try {
        json options = ParseJsonFile(GetOptionsFileName());
        const json* version = FindMember(options, "version");
        // A missing version, null and "" all ask for a migration. A number, even 0, counts as a
        // version.
        return !version || version->is_null() || (version->is_string() && version->get<std::string>().empty());
    } catch (...) {
        LogHandledException(QStringLiteral("NeedsOptionsMigration"));
        // A file that cannot be read gives false, so the caller is not told to migrate over it.
        return false;
    }
}

// Each value found replaces the one in the new file, so a second run would put the old settings
// back over later changes.
void MigrateOptionsFile()
{
    if (!QFileInfo::exists(GetOldOptionsFileName()))
        return;
    try {
        json oldRoot = ParseJsonFile(GetOldOptionsFileName());
        // Starts from the present options, so members the map does not name are kept.
        json newRoot = QFileInfo::exists(GetOptionsFileName()) ? ParseJsonFile(GetOptionsFileName()) : json::object();
        // SetMember needs an object to add to; a file with another kind of root is left untouched.
        if (!newRoot.is_object())
            return;
        for (const TMigrationRow& row : MigrationMap) {
            std::optional<json> value = MigratedValue(oldRoot, row);
            if (!value)
                continue;
            if (*row.NewPlace == '\0') {
                SetMember(newRoot, row.NewKey, std::move(*value));
                continue;
            }
            // Looked up again for each row, because a top-level member added by an earlier row can
            // move the sections in memory.
            json* section = FindMember(newRoot, row.NewPlace);
            // A missing section is created, and one that holds something other than an object is
            // replaced by an empty object, its old content lost.
            if (!section || !section->is_object())
                section = &SetMember(newRoot, row.NewPlace, json::object());
            SetMember(*section, row.NewKey, std::move(*value));
        }
        // Written once after all rows, so an exception in the loop leaves the file as it was.
        // dump(2, ' ', true) indents by two blanks and escapes characters outside ASCII.
        WriteFileAtomically(GetOptionsFileName(), QByteArray::fromStdString(newRoot.dump(2, ' ', true)));
    } catch (...) {
        // An old file we cannot read leaves the options as they are.
        LogHandledException(QStringLiteral("MigrateOptionsFile"));
    }
}
