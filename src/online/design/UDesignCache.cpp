/*
 * Keeps the list of design libraries and the selected library in step with their files on disk,
 * and supplies the pictures and component packages they refer to. TDesignResourceCache reads the
 * index first, because it names the library to load next. TDesignImgCache answers from disk when
 * the files are there and not marked as outdated, and otherwise starts a download.
 * CompareLibImages sets those marks from changed addresses and ResetImageUpdateFlags clears them.
 * The last functions write a component into a zip package and read one back through a temporary
 * folder that lasts until it is cleared.
 */
#include "online/design/UDesignCache.h"

#include "PCommon/Pages/UComSheetArchive.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "online/design/UResDownloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <nlohmann/json.hpp>

namespace {

void DeleteLibFolder(const QString& ALibID)
{
    const QString folder = GetLibFolder(ALibID);
    // The empty test matters before a recursive delete, because QDir takes an empty path as the
    // working directory.
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    if (!QDir(folder).removeRecursively())
        TLogger::GetInstance()->Warn(QStringLiteral("TDesignResourceCache: cannot delete ") + folder);
}

// Deletes the first of the files that exists and can be deleted.
void DeleteFirstExisting(const QString& AStem, std::initializer_list<const char*> AExts)
{
    // An empty stem would turn the extensions into file names of their own, such as ".png" in the
    // working directory.
    if (AStem.isEmpty())
        return;
    for (const char* ext : AExts) {
        const QString file = AStem + QLatin1String(ext);
        // Stops after one success: with both .png and .jpg present only the .png goes. If removal
        // fails, the next extension is tried.
        if (QFile::exists(file) && QFile::remove(file))
            return;
    }
}

bool IsPicture(const TResDataBase* ARes)
{
    return dynamic_cast<const TImageResData*>(ARes) != nullptr;
}

} // namespace

// ---- TDesignResourceCache ----

TDesignResourceCache::~TDesignResourceCache() = default;

// The order matters: LoadLibIndex sets the FSelectedLibID that the second call loads. If that
// library cannot be read, the one already in memory stays.
void TDesignResourceCache::Load()
{
    LoadLibIndex();
    LoadLibData(FSelectedLibID);
}

bool TDesignResourceCache::LoadLib(const QString& ALibID)
{
    return LoadLibData(ALibID);
}

// Rebuilds the list from the index file. A missing file gives an empty list, and a failure while
// reading is logged, with the entries read up to then kept.
void TDesignResourceCache::LoadLibIndex()
{
    FLibs.clear();
    const QString file = GetIndexFile();
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        try {
            const TWireJson doc = TWireJson::parse(ReadFileBytes(file).toStdString());
            FSelectedLibID = JsonMemberString(doc, "lastSelectedID");
            // A missing or unknown name falls back to logos, so FSelectedType always ends up
            // valid.
            if (!EntityTypeFromName(JsonMemberString(doc, "selectedEntity"), FSelectedType))
                FSelectedType = TEntityType::rtLogo;
            if (const TWireJson* libs = FindJsonMember(doc, "libs"); libs && libs->is_array())
                for (const auto& entry : *libs) {
                    TLibRec rec;
                    rec.ID = JsonMemberString(entry, "id");
                    rec.Name = JsonMemberString(entry, "name");
                    rec.UpdateAt = ParseDesignDateTime(JsonMemberString(entry, "updateAt"));
                    rec.IsChecked = rec.ID == FSelectedLibID;
                    FLibs.push_back(rec);
                }
        } catch (const TWireJson::exception&) {
            LogHandledException(QStringLiteral("TDesignResourceCache.LoadLibIndex"));
        } catch (const ETavrenError&) {
            LogHandledException(QStringLiteral("TDesignResourceCache.LoadLibIndex"));
        }
    }
    // Without a remembered choice the first library becomes the selected one, and its record is
    // ticked to match.
    if (FSelectedLibID.isEmpty() && !FLibs.empty()) {
        FSelectedLibID = FLibs.front().ID;
        FLibs.front().IsChecked = true;
    }
}

bool TDesignResourceCache::LoadLibData(const QString& ALibID)
{
    const QString file = GetLibIndexFile(ALibID);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false;
    // Parsed into a separate object that replaces the current library only on success, so a
    // damaged file does not cost the user the library already loaded.
    auto lib = std::make_unique<TLibData>();
    if (!lib->Parse(file))
        return false;
    // Also sets FSelectedLibID, taken from the parsed library and not from ALibID.
    SetSelectedLib(std::move(lib));
    return true;
}

bool TDesignResourceCache::SaveLibs()
{
    // An empty list is not saved, so an index already on disk is not overwritten with nothing.
    if (FLibs.empty())
        return false;
    TWireJson libs = TWireJson::array();
    for (const TLibRec& rec : FLibs)
        libs.push_back({{"id", rec.ID.toStdString()}, {"name", rec.Name.toStdString()},
                        {"updateAt", DesignDateTimeText(rec.UpdateAt).toStdString()}});
    TWireJson doc = TWireJson::object();
    doc["libs"] = std::move(libs);
    doc["lastSelectedID"] = FSelectedLibID.toStdString();
    doc["selectedEntity"] = EntityTypeName(FSelectedType).toStdString();
    // The path is looked up once and then reused by later saves until Clear() empties it.
    if (FIndexFile.isEmpty())
        FIndexFile = GetIndexFile();
    if (FIndexFile.isEmpty())
        return false;
    try {
        EnsureFileDirectory(FIndexFile);
        WriteFileAtomically(FIndexFile, QByteArray::fromStdString(doc.dump(2)));
        return true;
    } catch (const ETavrenError&) {
        LogHandledException(QStringLiteral("TDesignResourceCache.SaveLibIndex"));
    }
    return false;
}

bool TDesignResourceCache::SaveLib()
{
    return FSelectedLib && FSelectedLib->Save();
}

// Resets memory only; the files on disk stay.
void TDesignResourceCache::Clear()
{
    FLibs.clear();
    FSelectedLib.reset();
    FSelectedLibID.clear();
    FIndexFile.clear();
    FSelectedType = TEntityType::rtLogo;
}

void TDesignResourceCache::SetLibs(const std::vector<TLibRec>& ALibs)
{
    QStringList gone;
    // Folders are removed only when both lists have entries, so an empty new list does not wipe
    // the local copies. With old libraries A and B and new ones B and C, only the folder of A is
    // deleted.
    if (!FLibs.empty() && !ALibs.empty())
        for (const TLibRec& rec : FLibs)
            if (std::none_of(ALibs.begin(), ALibs.end(), [&](const TLibRec& n) { return n.ID == rec.ID; }))
                gone << rec.ID;
    FLibs = ALibs;
    for (const QString& id : gone)
        DeleteLibFolder(id);
}

// The previous library is destroyed here, so pointers to its sections or resources must not be
// used afterwards. Passing null drops the library but keeps the selected ID.
void TDesignResourceCache::SetSelectedLib(std::unique_ptr<TLibData> ALib)
{
    FSelectedLib = std::move(ALib);
    if (FSelectedLib)
        FSelectedLibID = FSelectedLib->LibID();
}

// ---- TDesignImgCache ----

TDesignImgCache* TDesignImgCache::I()
{
    // The pointer turns null by itself when the application object deletes the cache, so a later
    // call makes a new one instead of returning a dead object.
    static QPointer<TDesignImgCache> cache;
    if (!cache) {
        cache = new TDesignImgCache();
        if (QCoreApplication::instance())
            cache->setParent(QCoreApplication::instance());
    }
    return cache;
}

void TDesignImgCache::QueryImageCache(QObject* AOwner, TImageResData* ARes, TCacheCallBack ACallback)
{
    if (!ARes)
        return;
    const QString file = ARes->FileName();
    // A resource without its own thumbnail uses the full file in its place.
    QString thumb = ARes->ThumbFile().isEmpty() ? file : ARes->ThumbFile();
    const QString url = ARes->URL();
    QString thumbURL = url;
    if (const auto* bitmap = dynamic_cast<const TBitmapResData*>(ARes))
        thumbURL = bitmap->ThumbURL();
    // A thousand tiles ask at once: a thumbnail that is the file itself is looked up once.
    if (!file.isEmpty() && !ARes->NeedUpdate() && QFileInfo::exists(file) && (thumb == file || QFileInfo::exists(thumb))) {
        // Files already on disk are reported at once, before this method returns, so callers must
        // be ready for the callback during the call itself.
        if (ACallback)
            ACallback(file, thumb);
        return;
    }
    // A picture that is not an SVG gets a separate .png thumbnail path here, so the thumbnail does
    // not share the name of the full file. An SVG keeps serving as its own thumbnail.
    if (ARes->ResType() != TResDataType::dtSVG && !thumbURL.isEmpty() && (thumb == file || thumb.isEmpty()))
        thumb = GetThumbFile(FLibID, ARes->ResID(), QStringLiteral(".png"));
    TDownloadQueue::I()->Post(AOwner, file, thumb, url, thumbURL, std::move(ACallback));
}

// Distinguishes three cases: the package is missing and is queued together with its thumbnail;
// both are usable and are reported at once; or only the thumbnail has to be fetched.
void TDesignImgCache::QueryComCache(QObject* AOwner, TComResData* ARes, TCacheCallBack ACallback)
{
    if (!ARes)
        return;
    const QString file = ARes->SourceFileName();
    const QString thumb = ARes->ThumbFile();
    const QString url = ARes->SourceURL();
    const QString thumbURL = ARes->ThumbURL().isEmpty() ? ARes->URL() : ARes->ThumbURL();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        TDownloadQueue::I()->Post(AOwner, file, thumb, url, thumbURL, std::move(ACallback));
        return;
    }
    // With no address to fetch a thumbnail from, a missing one is accepted and its path is still
    // passed on.
    if ((QFileInfo::exists(thumb) || thumbURL.isEmpty()) && !ARes->NeedUpdate()) {
        if (ACallback)
            ACallback(file, thumb);
        return;
    }
    // The package on disk is reused and only the thumbnail is fetched. The path and the callback
    // are captured by value because the lambda may run after this method has returned, and
    // ACallback is called only from the success lambda.
    DownloadResFile(
        AOwner, thumbURL, thumb,
        [file, ACallback](const QString& AThumb) {
            if (ACallback)
                ACallback(file, AThumb);
        },
        [](const QString&) {});
}

void TDesignImgCache::ClearCacheByDelIDs(const QStringList& AIDs)
{
    for (const QString& id : AIDs) {
        // The ID becomes part of file names that are about to be deleted, so one that fails the
        // check is skipped and the rest continue.
        if (!IsPlainDesignID(id))
            continue;
        const QString package = GetComSourceFile(FLibID, id);
        if (!package.isEmpty() && QFile::exists(package) && !QFile::remove(package))
            TLogger::GetInstance()->Warn(QStringLiteral("TDesignImgCache: cannot delete ") + package);
        // The path is requested without an extension because the stored format is not known here;
        // the listed ones are tried in turn.
        DeleteFirstExisting(GetThumbFile(FLibID, id, QString()), {".png", ".jpg", ".jpeg"});
        DeleteFirstExisting(GetResFile(FLibID, id, QString()), {".png", ".jpg", ".gif", ".jpeg", ".svg"});
    }
}

void TDesignImgCache::Clear()
{
    FLibID.clear();
    FUserName.clear();
}

// ---- comparison ----

void CompareLibImages(const TLibData* AOld, TLibData* ANew, QStringList& AIDs)
{
    // Only two versions of the same library can be compared; otherwise neither the flags nor AIDs
    // change.
    if (!AOld || !ANew || AOld->LibID() != ANew->LibID())
        return;
    for (const TEntityType kind : {TEntityType::rtLogo, TEntityType::rtIcon, TEntityType::rtImage, TEntityType::rtComponent}) {
        // Looked up by identifier, the first of each as GetSection and GetResource find it:
        // a library of thousands of resources is compared in one pass.
        QHash<QString, const TSectionData*> newSections;
        for (const auto& section : ANew->GetEntity(kind)->Sections())
            if (!newSections.contains(section->SectionID()))
                newSections.insert(section->SectionID(), section.get());
        for (const auto& oldSection : AOld->GetEntity(kind)->Sections()) {
            // Null when the section no longer exists. The resource table then stays empty, and
            // every picture of the old section counts as removed.
            const TSectionData* newSection = newSections.value(oldSection->SectionID());
            QHash<QString, TResDataBase*> newResources;
            if (newSection)
                for (const auto& res : newSection->Resources())
                    if (!newResources.contains(res->ResID()))
                        newResources.insert(res->ResID(), res.get());
            for (const auto& oldRes : oldSection->Resources()) {
                // Looked up only within the section of the same ID, so a picture moved to another
                // section is listed as gone from its old one.
                TResDataBase* newRes = newResources.value(oldRes->ResID());
                if (!newRes) {
                    // IDs are added to what AIDs already holds, and only for picture resources.
                    if (IsPicture(oldRes.get()))
                        AIDs << oldRes->ResID();
                    continue;
                }
                auto* newImage = dynamic_cast<TImageResData*>(newRes);
                const auto* oldImage = dynamic_cast<const TImageResData*>(oldRes.get());
                if (!newImage)
                    continue;
                // A changed concrete type counts as outdated even when the address is the same.
                // For equal types the flag is written either way, so an unchanged address also
                // clears an earlier mark. Resources without an old counterpart are not touched.
                if (!oldImage || typeid(*oldImage) != typeid(*newImage))
                    newImage->SetNeedUpdate(true);
                else
                    newImage->SetNeedUpdate(newImage->URL() != oldImage->URL());
            }
        }
    }
}

void ResetImageUpdateFlags(TLibData* ALib)
{
    if (!ALib)
        return;
    for (const auto& entity : ALib->Entities())
        for (const auto& section : entity->Sections())
            for (const auto& res : section->Resources())
                if (auto* image = dynamic_cast<TImageResData*>(res.get()))
                    image->SetNeedUpdate(false);
}

// ---- component package ----

QString WriteComPackage(TWireComponent* ACom)
{
    // The component serves only to find its group, which supplies the sheet. An empty result means
    // there was no component, no group or no sheet, and no file is written.
    TWireGroup* group = ACom ? ACom->ParentGroup() : nullptr;
    const QString sheet = group ? group->GetSelComXmlDataSheets() : QString();
    if (sheet.isEmpty())
        return {};
    TZipArchive zip;
    PackComSheet(zip, sheet);
    const QString folder = GetTempFolder();
    // A fresh UUID keeps packages from overwriting each other. The file is not removed here; the
    // caller receives its path.
    const QString file = folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".zip");
    EnsureDirectory(folder);
    WriteFileAtomically(file, zip.Commit());
    return file;
}

namespace {
// Empty until a folder name is needed; afterwards the packages read share that folder until it is
// cleared.
QString GUnpackFolder;
} // namespace

QString DesignUnpackFolder()
{
    // Only chooses the name; the folder is not created here.
    if (GUnpackFolder.isEmpty())
        GUnpackFolder = QDir(GetTempFolder()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    return GUnpackFolder;
}

void ClearDesignUnpackFolder()
{
    if (GUnpackFolder.isEmpty())
        return;
    if (QDir(GUnpackFolder).exists() && !QDir(GUnpackFolder).removeRecursively())
        TLogger::GetInstance()->Warn(QStringLiteral("ClearDesignUnpackFolder: cannot delete ") + GUnpackFolder);
    // Forgotten even if deletion failed, so the next package is unpacked into a new folder.
    GUnpackFolder.clear();
}

QString ReadComPackage(const QString& APackage)
{
    if (APackage.isEmpty() || !QFileInfo::exists(APackage))
        return {};
    const TZipArchive zip(ReadFileBytes(APackage), false);
    const QString folder = DesignUnpackFolder();
    const QByteArray unpacked = UnpackComSheet(zip, folder).toUtf8();
    // The unpacked pictures go when the panel closes; the page keeps its own copies, in
    // the store its saved pictures are read from, so that nothing on the page points there.
    pugi::xml_document doc;
    // A sheet that cannot be parsed gives an empty result, the same as a missing package.
    if (!ParseBoundedXml(doc, unpacked, pugi::parse_default))
        return {};
    const QString store = TWireDocument::ImageCacheFolder();
    // The matching nodes are collected before the loop starts, so changing their text inside it
    // does not disturb the iteration.
    for (const pugi::xpath_node& found : doc.select_nodes("//URL")) {
        pugi::xml_node url = found.node();
        const QString file = QString::fromUtf8(url.text().get());
        // Only files lying directly in the unpack folder are moved over: a.png there qualifies,
        // while sub/a.png or a path elsewhere keeps its text unchanged.
        if (file.isEmpty() || QFileInfo(file).absolutePath() != QDir(folder).absolutePath())
            continue;
        const QString kept = QDir(store).filePath(TWireDocument::ImageKeyOfFile(file));
        // A file already stored under this key is reused without copying again, and the sheet is
        // pointed at it in either case.
        if (!QFileInfo::exists(kept))
            CopyFileForce(file, kept);
        url.text().set(kept.toUtf8().constData());
    }
    std::ostringstream out;
    // Raw format adds no indentation or line breaks to the returned text.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}
