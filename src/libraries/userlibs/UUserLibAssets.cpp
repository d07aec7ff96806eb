/*
 * Keeps a user's component libraries as folders under a group folder, with objects in memory that
 * mirror them. The group index lists the libraries; a library folder holds its own index, a sheet
 * per component, thumbnails and pictures. Loading goes from group to library to component, and
 * lookups search just what is loaded. Changes made through UpdateLibNode reach the objects after
 * the index is saved. Imports and downloads are unpacked beside the libraries and renamed into
 * place. The After... methods record replies of the cloud service that the caller already holds.
 */
#include "libraries/userlibs/UUserLibAssets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QBuffer>
#include <QDirIterator>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <pugixml.hpp>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UDialogForm.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "components/model/UWireIconAssets.h"

#include <QApplication>

namespace {
// The name of a component added without one.
const QString kDefaultComName = QString::fromUtf8("\xe6\x88\x91\xe7\x9a\x84\xe8\xb5\x84\xe6\xba\x90");

// Booleans read leniently: a missing or unreadable value is false.
bool ReadBool(const pugi::xml_node& ANode, const char* AName)
{
    return ReadXmlAttrBool(ANode, AName, false);
}

// A missing attribute or a null node reads as an empty text, as pugixml answers "" for both;
// optional attributes depend on this.
QString ReadText(const pugi::xml_node& ANode, const char* AName)
{
    return QString::fromUtf8(ANode.attribute(AName).value());
}

QString LocaleTimeText(const QDateTime& AValue)
{
    const QLocale locale;
    return AValue.toString(locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
                           + locale.timeFormat(QLocale::LongFormat));
}

QDateTime ParseLocaleTime(const QString& AText)
{
    const QLocale locale;
    QDateTime t = locale.toDateTime(AText, locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
                                               + locale.timeFormat(QLocale::LongFormat));
    // Text that does not fit the locale's formats, the empty text included, counts as now, so such
    // a component sorts among the newest.
    return t.isValid() ? t : QDateTime::currentDateTime();
}

// Written whole under a temporary name and renamed over AFileName, without waiting for the
// disk: a batch of adds flushes its files together before the index names them.
void WriteFileUnsynced(const QString& AFileName, const QByteArray& ABytes)
{
    // The temporary name lies in the same folder, which keeps the rename within one file system.
    const QString part = AFileName + QStringLiteral(".part");
    QFile file(part);
    // A short write counts as a failure too. The reason is fetched before close(), which resets
    // it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ABytes) != ABytes.size()) {
        const QString reason = file.errorString();
        file.close();
        QFile::remove(part);
        throw ETavrenError(QStringLiteral("Can not write \"%1\": %2").arg(AFileName, reason));
    }
    file.close();
    // The system's rename replaces an existing file in one step, where QFile::rename would refuse
    // to.
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(AFileName).constData()) != 0) {
        QFile::remove(part);
        throw ETavrenError(QStringLiteral("Can not write \"%1\"").arg(AFileName));
    }
}

// Everything written to the file system that holds AFolder reaches the disk.
void SyncFileSystemOf(const QString& AFolder)
{
    // The folder is opened just to have a descriptor: syncfs flushes the whole file system that
    // holds it, so one call covers the files of a batch however many there are.
    const int fd = ::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw ETavrenError(QStringLiteral("Can not flush \"%1\" to disk").arg(AFolder));
    }
    ::close(fd);
}

// Answers a null node when nothing matches. The node is a handle into ADoc and may be used no
// longer than the document lives.
pugi::xml_node FindLibNode(const pugi::xml_document& ADoc, const QString& AID)
{
    const QByteArray id = AID.toUtf8();
    for (pugi::xml_node n : ADoc.document_element().children("lib"))
        if (id == n.attribute("id").value())
            return n;
    return pugi::xml_node();
}

// The most pictures one import takes.
constexpr int kMaxImportPictures = 100;

// Library and component identifiers become file and folder names: only a bare name of
// GUID characters may, so that an index from elsewhere cannot reach outside the library.
bool IsSafeStoreID(const QString& AID)
{
    // "3f2a-9c" passes; an empty text, "a.b" and "../x" do not, as dots and slashes are outside
    // the set.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    return pattern.match(AID).hasMatch();
}

// The file a sheet's "URL" text names, when it lies inside the library folder; empty
// otherwise (the text is then left alone and nothing is done with it).
QString LibraryFileOf(const QString& ALibPath, const QString& AText)
{
    // Sheets may carry backslashes, so they are turned first. In a library at /libs/A,
    // "images\p.png" gives /libs/A/images/p.png, while "../B/p.png" cleans to /libs/B/p.png and is
    // refused.
    const QString relative = QString(AText).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return QString();
    const QString root = QDir::cleanPath(QDir(ALibPath).absolutePath());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + relative);
    // The slash at the end of the root matters: /libs/AB/p.png begins with /libs/A but does not
    // lie inside it.
    return path.startsWith(root + QLatin1Char('/')) ? path : QString();
}

void WriteEmptyGroupIndex(const QString& AFile)
{
    pugi::xml_document doc;
    doc.append_child("libs");
    SaveXmlToFile(doc, AFile);
}
} // namespace

// ---- one component ----

QString TWireUserLibComAsset::SheetFile() const
{
    // Derived from the present identifier at each call, so after a rename it names the new sheet.
    return QDir(FLib->GetPath()).filePath(Info.ID + QStringLiteral(".xml"));
}

bool TWireUserLibComAsset::CheckAsset() const
{
    // The sheet decides whether a component exists; a missing thumbnail does not count against it.
    return QFileInfo::exists(SheetFile());
}

bool TWireUserLibComAsset::Load(const QString& AID)
{
    Info.ID = AID;
    // Tested before a path is built, because the branch below deletes a file named after the
    // identifier.
    if (!IsSafeStoreID(AID)) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library component with an unusable identifier skipped: %1").arg(AID));
        return false;
    }
    const QString thumb = QDir(FLib->GetPath()).filePath(QStringLiteral("thumbs/") + AID + QStringLiteral(".png"));
    if (!CheckAsset()) {
        // A thumbnail without its sheet belongs to nothing and is cleared away.
        QFile::remove(thumb);
        return false;
    }
    // A picture that cannot be read leaves a null image, and the component still loads. Name, time
    // and owner are not set here; the caller fills them in.
    Thumb = QImage(thumb);
    return true;
}

// Reads the sheet from disk at each call and answers one element as XML text, with its picture
// paths pointing to temporary copies. The stored sheet is not changed. A missing or unreadable
// sheet raises an error that carries the component's name.
QString TWireUserLibComAsset::GetData() const
{
    if (!CheckAsset())
        throw ETavrenError(QString(MessageTexts[msgAssetLibraryHasBeanDeleted]).replace(QLatin1String("%s"), Info.Name));
    pugi::xml_document doc;
    try {
        LoadXmlFromFile(doc, SheetFile());
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library sheet %1 unreadable: %2").arg(SheetFile(), e.Message()));
        throw ETavrenError(QString(MessageTexts[msgUserLibComDamagedHint]).replace(QLatin1String("%s"), Info.Name));
    }
    // The receiving page gets pictures of its own; a sheet from an imported or downloaded
    // library may only name files inside its library folder.
    const QString libRoot = QDir::cleanPath(QDir(FLib->GetPath()).absolutePath());
    for (pugi::xpath_node x : doc.select_nodes("//URL")) {
        pugi::xml_node url = x.node();
        const QString relative = XmlNodeText(url).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (relative.isEmpty())
            continue;
        const QString path = QDir::cleanPath(libRoot + QLatin1Char('/') + relative);
        QString copy;
        if (!QDir::isAbsolutePath(relative) && path.startsWith(libRoot + QLatin1Char('/')))
            copy = CopyToTempFolder(path);
        else
            TLogger::GetInstance()->Warn(QStringLiteral("User library sheet %1 names a file outside its library: %2")
                                             .arg(SheetFile(), relative));
        // For a path outside the library the copy is still empty, so the address is blanked and
        // the component arrives without that picture.
        url.text().set(copy.toUtf8().constData());
    }
    pugi::xml_node root = doc.document_element();
    // Sheets come in three shapes: an inner "ComponentLib", an inner "wireup", or the root itself
    // as the sheet.
    pugi::xml_node sheet = root.child("ComponentLib");
    if (!sheet)
        sheet = root.child("wireup");
    if (sheet) {
        // Just the inner element is handed out, so version and platform are carried over from the
        // outer root where the inner one lacks them.
        for (const char* name : {"version", "platform"})
            if (!sheet.attribute(name) && root.attribute(name))
                sheet.append_attribute(name).set_value(root.attribute(name).value());
    } else {
        sheet = root;
        // Fills in what is missing and leaves what is there: a root with version "5.3" keeps it
        // and gets minAllowVersion "4.3" and platform "WtMobile" if those are absent. Roots of
        // another name go out as they are.
        if (QLatin1String(root.name()) == QLatin1String("ComponentLib")) {
            if (!root.attribute("version"))
                root.append_attribute("version").set_value("4.3");
            if (!root.attribute("minAllowVersion"))
                root.append_attribute("minAllowVersion").set_value("4.3");
            if (!root.attribute("platform"))
                root.append_attribute("platform").set_value("WtMobile");
        }
    }
    std::ostringstream out;
    // Raw format adds no indentation or line breaks between the elements.
    sheet.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// ---- one library ----

TWireUserLibAsset::TWireUserLibAsset(const QString& ALibID, TWireUserLibGroup* AGroup) : FGroup(AGroup)
{
    // With an empty identifier a new one is drawn, which no index lists yet. The listing is then
    // read from the group index file, so an entry has to be saved there before its object is made.
    Info.ID = ALibID.isEmpty() ? NewGuidStr() : ALibID;
    pugi::xml_document doc;
    try {
        LoadXmlFromFile(doc, FGroup->GetIndexPath());
    } catch (const Exception&) {
        LogHandledException(QStringLiteral("TWireUserLibAsset.TWireUserLibAsset"));
        // An unreadable index does not leave the constructor as an exception: the object stays
        // with its identifier and the default values.
        return;
    }
    const pugi::xml_node n = FindLibNode(doc, Info.ID);
    if (!n)
        return;
    // Name, description and owner name are stored URL-encoded; the remaining texts are stored
    // plain.
    Info.Name = UrlDecodeSafe(ReadText(n, "name"));
    Info.Description = UrlDecodeSafe(ReadText(n, "description"));
    Info.LibID = ReadText(n, "libid");
    Info.Version = ReadText(n, "version");
    Info.OwnerID = ReadText(n, "ownerid");
    Info.OwnerEmail = ReadText(n, "owneremail");
    Info.OwnerName = UrlDecodeSafe(ReadText(n, "ownername"));
    Info.IsShared = ReadBool(n, "share");
    Info.ShareCount = n.attribute("sharecount").as_int(0);
    Info.IsShow = ReadBool(n, "show");
    Info.IsDeleted = ReadBool(n, "isdeleted");
    Info.IsMotified = ReadBool(n, "ismotified");
    Info.IsNeedDownLoad = ReadBool(n, "isneeddownload");
    Info.IsCloudDeleted = ReadBool(n, "isclouddeleted");
    Info.IsPublicLib = ReadBool(n, "ispubliclib");
    Info.IsAddPublicLib = ReadBool(n, "isaddpubliclib");
    Info.IsThumbMotified = ReadBool(n, "isthumbmotified");
    Info.PreviewURL = ReadText(n, "previewurl");
}

TWireUserLibAsset::~TWireUserLibAsset() = default;

QString TWireUserLibAsset::GetPath() const
{
    return QDir(FGroup->GetPath()).filePath(Info.ID);
}

QString TWireUserLibAsset::GetIndexPath() const
{
    return QDir(GetPath()).filePath(QStringLiteral("index.xml"));
}

QString TWireUserLibAsset::GetThumbFile() const
{
    return QDir(GetPath()).filePath(QStringLiteral("thumb.png"));
}

bool TWireUserLibAsset::CheckUserLib() const
{
    // Tests the folder alone; a listed library that is not downloaded yet answers false.
    return QFileInfo(GetPath()).isDir();
}

bool TWireUserLibAsset::Load()
{
    // False here means already loaded, not failed. To read the disk again, go through ReLoad,
    // which clears the flag.
    if (FIsLoad)
        return false;
    // Read again within a batch: what it added is listed first.
    EnterPending(true);
    pugi::xml_document doc;
    try {
        // A listed public library has no folder until it is downloaded: nothing to read.
        if (QFileInfo::exists(GetPath()))
            LoadXmlFromFile(doc, GetIndexPath());
    } catch (const Exception& e) {
        // The library then counts as loaded and is empty; the damaged index is left as it is.
        TLogger::GetInstance()->Warn(QStringLiteral("User library %1 has no readable index: %2").arg(Info.ID, e.Message()));
    }
    // Deleted components stay in the index as marks and are passed over. So are entries whose
    // sheet is gone, because Load answers false for them.
    for (pugi::xml_node n : doc.document_element().children("component")) {
        if (ReadBool(n, "isdeleted"))
            continue;
        auto com = std::make_unique<TWireUserLibComAsset>(this);
        if (!com->Load(ReadText(n, "id")))
            continue;
        com->Info.Name = UrlDecodeSafe(ReadText(n, "name"));
        com->Info.CreateTime = ParseLocaleTime(ReadText(n, "createtime"));
        com->Info.Owner = n.attribute("owner").as_int(0);
        FAssetList.push_back(std::move(com));
    }
    SortByTime();
    FIsLoad = true;
    return true;
}

void TWireUserLibAsset::SortByTime()
{
    // Newest first. The sort is stable, so components with the same time keep the order in which
    // the index lists them.
    std::stable_sort(FAssetList.begin(), FAssetList.end(), [](const auto& A, const auto& B) {
        return A->Info.CreateTime > B->Info.CreateTime;
    });
}

int TWireUserLibAsset::GetAvailableComCount() const
{
    return int(std::count_if(FAssetList.begin(), FAssetList.end(), [](const auto& c) { return !c->Info.IsDeleted; }));
}

// AProc makes the component out of a file; this method sets the limits and shows the progress. The
// result counts the files handed over without an exception.
int TWireUserLibAsset::ImportPictures(const QStringList& AFiles, const std::function<void(const QString&)>& AProc)
{
    if (AFiles.isEmpty())
        return 0;
    // The limit is for the whole selection: with 101 files none is imported, rather than the first
    // 100.
    if (AFiles.size() > kMaxImportPictures) {
        TAlert::Ok(MessageTexts[msgUserLibImportMaxPicturesHint]);
        return 0;
    }
    int handed = 0;
    bool full = false;
    // The pictures become components listed in the index together.
    const TAddBatch batch(this);
    std::unique_ptr<TFullScreenAlertWindow> wait;
    try {
        // Without a window to cover, the import runs with no progress display.
        if (QWidget* form = GetMainForm() ? GetMainForm() : QApplication::activeWindow()) {
            wait = std::make_unique<TFullScreenAlertWindow>(form);
            wait->show();
            wait->raise();
        }
        for (int i = 0; i < AFiles.size(); ++i) {
            // Asked again before each picture, since AProc adds to the list that is counted here.
            if (GetAvailableComCount() >= kMaxComs) {
                // The wait window goes before the alert opens, as it would lie over it.
                wait.reset();
                TAlert::Ok(MessageTexts[msgUserLibExceedMaxComsHint]);
                full = true;
                break;
            }
            if (wait) {
                wait->SetPrompt(QString(MessageTexts[msgImportImageCount]).replace(QLatin1String("%d"), QString::number(AFiles.size())),
                                QString(MessageTexts[msgImportImageProgress]).replace(QLatin1String("%d"), QString::number(i + 1)));
                // Lets the window repaint, but other waiting events run as well, so nothing
                // reached from them may destroy this library during the loop.
                QApplication::processEvents();
            }
            AProc(AFiles.at(i));
            ++handed;
        }
    } catch (const std::exception& e) {
        wait.reset();
        TLogger::GetInstance()->Warn(QStringLiteral("Importing pictures into %1: %2").arg(Info.ID, QString::fromUtf8(e.what())));
        TAlert::Ok(MessageTexts[msgAssetImportImagesError]);
        // Components made before the failure stay, and the batch lists them as it ends.
        return handed;
    }
    wait.reset();
    if (handed > 0)
        TToast::ShowToast(MessageTexts[msgImportCompleted]);
    else if (full)
        TToast::ShowToast(MessageTexts[msgImportFail]);
    return handed;
}

void TWireUserLibAsset::AddComAsset(const TWireUserLibComAssetEntry& AEntry)
{
    // For callers that expect an exception in place of null; the empty message leaves the wording
    // to them.
    if (!Add(AEntry))
        throw ETavrenError(QString());
}

// Writes thumbnail, pictures and sheet, then lists the component in the index. Null means that the
// library has no folder; a failed write raises ETavrenError after the files made so far are
// removed. The component belongs to the library, and the pointer ends with Remove or ReLoad.
TWireUserLibComAsset* TWireUserLibAsset::Add(const TWireUserLibComAssetEntry& AEntry)
{
    if (!CheckUserLib())
        return nullptr;
    const QString id = NewGuidStr();
    const QString name = AEntry.Name.isEmpty() ? kDefaultComName : AEntry.Name;
    const QDir lib(GetPath());
    QStringList written;
    try {
        lib.mkpath(QStringLiteral("thumbs"));
        const QString thumb = lib.filePath(QStringLiteral("thumbs/") + id + QStringLiteral(".png"));
        QFile::remove(thumb);
        // In a batch the picture is encoded in memory and written without a flush, because one
        // flush at the end serves the whole batch. Outside a batch QSaveFile puts the file in
        // place at commit.
        if (FBatchDepth > 0) {
            QByteArray png;
            QBuffer buffer(&png);
            if (!buffer.open(QIODevice::WriteOnly) || !AEntry.Thumb.save(&buffer, "PNG"))
                throw ETavrenError(QString());
            WriteFileUnsynced(thumb, png);
        } else {
            QSaveFile thumbFile(thumb);
            if (!thumbFile.open(QIODevice::WriteOnly) || !AEntry.Thumb.save(&thumbFile, "PNG") || !thumbFile.commit())
                throw ETavrenError(QString());
        }
        // Noted after the file is complete, so a failure further down deletes exactly what this
        // call has made.
        written << thumb;

        pugi::xml_document sheet;
        LoadXmlFromText(sheet, AEntry.Source);
        // The pictures go into the library under names of their own.
        lib.mkpath(QStringLiteral("images"));
        for (pugi::xpath_node x : sheet.select_nodes("//URL")) {
            pugi::xml_node url = x.node();
            // The source's addresses must be file paths that can be read now. The picture
            // "/tmp/a.png" is copied to "images/", a new GUID and ".png", and the sheet then names
            // it relative to the library.
            const QString from = XmlNodeText(url);
            if (from.isEmpty())
                continue;
            const QString suffix = QFileInfo(from).suffix();
            const QString relative = QStringLiteral("images/") + NewGuidStr()
                + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
            const QString to = lib.filePath(relative);
            // QFile::copy does not overwrite, which is no obstacle under a fresh name; a failure
            // therefore points to the source or the disk.
            if (!QFile::copy(from, to))
                throw EFileNotFoundError(from);
            written << to;
            url.text().set(relative.toUtf8().constData());
        }
        const QString sheetFile = lib.filePath(id + QStringLiteral(".xml"));
        if (FBatchDepth > 0)
            WriteFileUnsynced(sheetFile, SaveXmlToBytes(sheet));
        else
            SaveXmlToFile(sheet, sheetFile);
        written << sheetFile;
    } catch (const ETavrenError&) {
        for (const QString& f : written)
            QFile::remove(f);
        throw;
    } catch (const std::exception&) {
        for (const QString& f : written)
            QFile::remove(f);
        throw ETavrenError(QString());
    }
    // The library index lists it, now or when the batch ends.
    FPending.push_back({id, UrlEncodeSafe(name), LocaleTimeText(QDateTime::currentDateTime()),
                        QString::number(FGroup->OwnerID.toInt())});
    // Outside a batch the entry is listed at once and without the extra flush, since the files
    // went through the ordinary saves.
    if (FBatchDepth == 0)
        EnterPending(false);
    // Loaded back from the folder rather than filled from the entry, which confirms that the sheet
    // is there.
    auto com = std::make_unique<TWireUserLibComAsset>(this);
    if (!com->Load(id))
        throw ETavrenError(QStringLiteral("load failure"));
    com->Info.Name = AEntry.Name;
    com->Info.CreateTime = QDateTime::currentDateTime();
    com->Info.Owner = FGroup->OwnerID.toInt();
    TWireUserLibComAsset* result = com.get();
    FAssetList.push_back(std::move(com));
    Info.IsMotified = true;
    // In a batch the group index and the order wait for the batch's end; until then new components
    // stand at the end of the list.
    if (FBatchDepth == 0) {
        FGroup->MarkModified(Info.ID);
        SortByTime();
    }
    return result;
}

void TWireUserLibAsset::EnterPending(bool ASync)
{
    if (FPending.empty())
        return;
    // The list is emptied before the work starts, so entries that cannot be written now are not
    // tried again later.
    const std::vector<TPendingEntry> pending = std::exchange(FPending, {});
    // An index that cannot be written is only logged: the components' files stay.
    try {
        // The files of a batch were written without waiting for the disk: they reach it
        // before the index names them.
        if (ASync)
            SyncFileSystemOf(GetPath());
        pugi::xml_document index;
        // One load and one save serve all pending entries: a batch of 100 pictures writes this
        // index once instead of 100 times.
        LoadXmlFromFile(index, GetIndexPath());
        for (const TPendingEntry& e : pending) {
            pugi::xml_node n = index.document_element().append_child("component");
            WriteXmlAttrStr(n, "id", e.ID);
            WriteXmlAttrStr(n, "name", e.Name);
            WriteXmlAttrBool(n, "isdeleted", false);
            WriteXmlAttrStr(n, "createtime", e.CreateTime);
            WriteXmlAttrStr(n, "owner", e.Owner);
        }
        SaveXmlToFile(index, GetIndexPath());
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library index not updated: %1").arg(e.Message()));
    }
}

TWireUserLibAsset::TAddBatch::TAddBatch(TWireUserLibAsset* ALib) : FLib(ALib)
{
    // A counter, so batches may lie within one another: Add sees a batch while it is above zero. A
    // null library is accepted and does nothing.
    if (FLib)
        ++FLib->FBatchDepth;
}

TWireUserLibAsset::TAddBatch::~TAddBatch()
{
    // With two nested batches the inner end brings the depth from 2 to 1 and returns; the outer
    // end brings it to 0 and does the listing.
    if (!FLib || --FLib->FBatchDepth > 0)
        return;
    // Asked beforehand, because EnterPending empties the list.
    const bool added = !FLib->FPending.empty();
    FLib->EnterPending(true);
    if (added) {
        FLib->FGroup->MarkModified(FLib->Info.ID);
        FLib->SortByTime();
    }
}

// ---- the group ----

TWireUserLibGroup::TWireUserLibGroup(const QString& AGroupPath) : FPath(AGroupPath)
{
    // An empty path stands for no user: nothing is made on disk, and Load leaves the group empty.
    if (FPath.isEmpty())
        return;
    QDir().mkpath(FPath);
    if (!QFileInfo::exists(GetIndexPath())) {
        try {
            WriteEmptyGroupIndex(GetIndexPath());
        } catch (const Exception& e) {
            TLogger::GetInstance()->Warn(QStringLiteral("User library index not written: %1").arg(e.Message()));
        }
    }
}

TWireUserLibGroup::~TWireUserLibGroup()
{
    Clear();
}

QString TWireUserLibGroup::GroupFolderOf(const QString& AEmail)
{
    // The folder name is the address in Base64: "a@b" gives "YUBi". Without an address there is no
    // folder, which the constructor takes as no user.
    if (AEmail.isEmpty())
        return QString();
    // "/" is no part of a folder name; the same address always gives the same name.
    return QString::fromLatin1(AEmail.toUtf8().toBase64()).replace(QLatin1Char('/'), QLatin1Char('_'));
}

QString TWireUserLibGroup::GetIndexPath() const
{
    return QDir(FPath).filePath(QStringLiteral("index.xml"));
}

void TWireUserLibGroup::Clear()
{
    // The shown list borrows its pointers from the full list, so it is emptied before the
    // libraries are deleted. Their components go with them; whoever holds pointers to either must
    // let go first.
    FShowUserLibList.clear();
    qDeleteAll(FUserLibList);
    FUserLibList.clear();
}

// Frees the present libraries, reads the index and makes new objects. True on all its paths; a
// damaged index shows in FIndexBackup, which names the copy put aside.
bool TWireUserLibGroup::Load()
{
    Clear();
    FIndexBackup.clear();
    if (FPath.isEmpty())
        return true;
    QDir().mkpath(FPath);
    pugi::xml_document doc;
    try {
        if (!QFileInfo::exists(GetIndexPath()))
            WriteEmptyGroupIndex(GetIndexPath());
        LoadXmlFromFile(doc, GetIndexPath());
    } catch (const Exception& e) {
        // Kept aside for the user, and an empty index in its place.
        const QString backup = QDir(FPath).filePath(
            QStringLiteral("Index_%1.xml").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"))));
        // Copied under a time-stamped name and then removed, to make room for the empty index.
        QFile::copy(GetIndexPath(), backup);
        QFile::remove(GetIndexPath());
        FIndexBackup = backup;
        TLogger::GetInstance()->Warn(QStringLiteral("User library index unreadable (%1), kept as %2").arg(e.Message(), backup));
        try {
            WriteEmptyGroupIndex(GetIndexPath());
        } catch (const Exception&) {
            LogHandledException(QStringLiteral("TWireUserLibGroup.Load"));
        }
        return true;
    }
    for (pugi::xml_node n : doc.document_element().children("lib")) {
        // Each library has its own try block, so one that raises is dropped and the others still
        // load.
        try {
            if (!IsSafeStoreID(ReadText(n, "id"))) {
                TLogger::GetInstance()->Warn(QStringLiteral("User library with an unusable identifier skipped: %1").arg(ReadText(n, "id")));
                continue;
            }
            auto lib = std::make_unique<TWireUserLibAsset>(ReadText(n, "id"), this);
            // A library the cloud listed but that is not downloaded has no folder yet.
            const bool listedOnly = lib->Info.IsNeedDownLoad && (lib->Info.IsPublicLib || lib->Info.IsShared);
            // A missing folder is accepted just for a library that still waits for its download.
            // Others without a folder are left out of memory, while their index entry stays.
            if (lib->Info.IsDeleted || (!listedOnly && !lib->CheckUserLib()))
                continue;
            if (lib->Info.IsShow) {
                // Components are read for shown libraries; a hidden one is read when ShowLib or a
                // sync needs it.
                lib->Load();
                FShowUserLibList.append(lib.get());
            }
            // Ownership passes to this list here; Clear and RemoveLib delete from it.
            FUserLibList.append(lib.release());
        } catch (const std::exception& e) {
            TLogger::GetInstance()->Warn(QStringLiteral("User library dropped: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    SortByName();
    return true;
}

void TWireUserLibGroup::SortByName()
{
    // Plain QString order, which compares character codes, so capital letters come before small
    // ones: "Zoo" stands before "apple".
    const auto byName = [](const TWireUserLibAsset* A, const TWireUserLibAsset* B) { return A->Info.Name < B->Info.Name; };
    std::stable_sort(FUserLibList.begin(), FUserLibList.end(), byName);
    std::stable_sort(FShowUserLibList.begin(), FShowUserLibList.end(), byName);
}

QString TWireUserLibGroup::Add(const QString& AName, const QString& ADescription, const QImage& AThumb, bool AWithFolder)
{
    // Makes no index of its own: the constructor or Load has to have put one there.
    if (FPath.isEmpty() || !QFileInfo::exists(GetIndexPath()))
        return QString();
    const QString id = NewGuidStr();
    try {
        pugi::xml_document doc;
        LoadXmlFromFile(doc, GetIndexPath());
        AppendLibNode(doc, id, AName, ADescription);
        SaveXmlToFile(doc, GetIndexPath());
        // Without a folder the library is merely listed, as for a public library whose content
        // comes with its download.
        if (AWithFolder) {
            const QDir group(FPath);
            group.mkpath(id + QStringLiteral("/thumbs"));
            group.mkpath(id + QStringLiteral("/images"));
            // Every library has a thumbnail: the one given, else the built-in picture.
            const QImage thumb = AThumb.isNull() ? LoadBitmapFromResourceKey(QStringLiteral("userlib_thumb")) : AThumb;
            QSaveFile thumbFile(group.filePath(id + QStringLiteral("/thumb.png")));
            // A thumbnail that cannot be written is logged, and the library is still made.
            if (!thumbFile.open(QIODevice::WriteOnly) || !thumb.save(&thumbFile, "PNG") || !thumbFile.commit())
                TLogger::GetInstance()->Warn(QStringLiteral("User library %1 has no thumbnail").arg(id));
            pugi::xml_document index;
            // The library's own index repeats identifier and texts because it travels with exports
            // and uploads; what the program shows is read from the group index.
            pugi::xml_node root = index.append_child("lib");
            WriteXmlAttrStr(root, "id", id);
            WriteXmlAttrStr(root, "name", UrlEncodeSafe(AName));
            WriteXmlAttrStr(root, "description", UrlEncodeSafe(ADescription));
            WriteXmlAttrStr(root, "version", QStringLiteral("1"));
            SaveXmlToFile(index, group.filePath(id + QStringLiteral("/index.xml")));
        }
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library not created: %1").arg(e.Message()));
        return QString();
    }
    // Made after the save, as the constructor reads the entry back from the file. With no folder
    // Load finds no components, which is not an error.
    auto lib = std::make_unique<TWireUserLibAsset>(id, this);
    lib->Load();
    FShowUserLibList.append(lib.get());
    FUserLibList.append(lib.release());
    SortByName();
    return id;
}

pugi::xml_node TWireUserLibGroup::AppendLibNode(pugi::xml_document& ADoc, const QString& AID, const QString& AName,
                                                const QString& ADescription) const
{
    // Writes each attribute that the library's constructor reads, so a new entry depends on no
    // defaults. It starts as shown, changed, unshared and owned by the signed-in user; callers
    // that list a cloud library overwrite those values afterwards.
    pugi::xml_node n = ADoc.document_element().append_child("lib");
    WriteXmlAttrStr(n, "id", AID);
    WriteXmlAttrStr(n, "name", UrlEncodeSafe(AName));
    WriteXmlAttrStr(n, "description", UrlEncodeSafe(ADescription));
    WriteXmlAttrStr(n, "libid", QString());
    WriteXmlAttrStr(n, "version", QStringLiteral("1"));
    WriteXmlAttrStr(n, "ownerid", OwnerID);
    WriteXmlAttrStr(n, "owneremail", OwnerEmail);
    WriteXmlAttrStr(n, "ownername", UrlEncodeSafe(OwnerName));
    WriteXmlAttrBool(n, "share", false);
    WriteXmlAttrStr(n, "sharecount", QStringLiteral("0"));
    WriteXmlAttrBool(n, "ismotified", true);
    WriteXmlAttrBool(n, "show", true);
    WriteXmlAttrBool(n, "isdeleted", false);
    WriteXmlAttrBool(n, "isneeddownload", false);
    WriteXmlAttrBool(n, "isclouddeleted", false);
    WriteXmlAttrBool(n, "ispubliclib", false);
    WriteXmlAttrBool(n, "isaddpubliclib", false);
    WriteXmlAttrStr(n, "previewurl", QString());
    WriteXmlAttrBool(n, "isthumbmotified", false);
    return n;
}

TWireUserLibAsset* TWireUserLibGroup::CreateLib(const QString& AName, const QString& ADescription, const QImage& AThumb)
{
    // A failed Add answers an empty identifier, for which FindLib gives null.
    return FindLib(Add(AName, ADescription, AThumb));
}

TWireUserLibAsset* TWireUserLibGroup::FindLib(const QString& ALibGuid) const
{
    // Looks for the local identifier among the loaded libraries. The cloud's identifier is a
    // different one, kept in Info.LibID.
    if (ALibGuid.isEmpty())
        return nullptr;
    for (TWireUserLibAsset* lib : FUserLibList)
        if (lib->Info.ID == ALibGuid)
            return lib;
    return nullptr;
}

// Sets the mark in the group index file alone; callers set Info.IsMotified themselves. False when
// the library is not listed or the index cannot be read or written.
bool TWireUserLibGroup::MarkModified(const QString& ALibGuid)
{
    try {
        pugi::xml_document doc;
        LoadXmlFromFile(doc, GetIndexPath());
        pugi::xml_node n = FindLibNode(doc, ALibGuid);
        if (!n)
            return false;
        WriteXmlAttrBool(n, "ismotified", true);
        SaveXmlToFile(doc, GetIndexPath());
        return true;
    } catch (const Exception&) {
        LogHandledException(QStringLiteral("TWireUserLibGroup.MarkModified"));
        return false;
    }
}

// ---- changing a library's components ----

bool TWireUserLibAsset::ReLoad()
{
    // Destroys the component objects, so pointers to them end here, even for components that are
    // still on disk.
    FAssetList.clear();
    FIsLoad = false;
    const QString id = Info.ID;
    // A short-lived object reads the group index through the constructor, and its values replace
    // the present ones, including what was held in memory alone.
    const TWireUserLibAsset fresh(id, FGroup);
    Info = fresh.Info;
    return Load();
}

TWireUserLibComAsset* TWireUserLibAsset::FindComAsset(const QString& AID) const
{
    for (const auto& com : FAssetList)
        if (com->Info.ID == AID)
            return com.get();
    return nullptr;
}

// Marks the component deleted in the index, then removes its files and its object. ACom is gone
// after a success, and also when its sheet was missing, because ReLoad rebuilds the list.
bool TWireUserLibAsset::Remove(TWireUserLibComAsset* ACom)
{
    if (!ACom)
        return false;
    if (!ACom->CheckAsset()) {
        ReLoad();
        return false;
    }
    // Compared by address: a component of another library is refused even if the identifiers are
    // equal.
    const auto it = std::find_if(FAssetList.begin(), FAssetList.end(), [ACom](const auto& c) { return c.get() == ACom; });
    if (!CheckUserLib() || !QFileInfo::exists(GetIndexPath()) || it == FAssetList.end())
        return false;
    const QString id = ACom->Info.ID;
    EnterPending(true);
    // The index first: a component whose entry could not be marked keeps its files.
    try {
        pugi::xml_document index;
        LoadXmlFromFile(index, GetIndexPath());
        // The entry stays, marked as deleted. AfterDownloadUserLibPatch then finds the identifier
        // known and does not bring the component back.
        for (pugi::xml_node n : index.document_element().children("component"))
            if (ReadText(n, "id") == id)
                WriteXmlAttrBool(n, "isdeleted", true);
        SaveXmlToFile(index, GetIndexPath());
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library component %1 not removed: %2").arg(id, e.Message()));
        return false;
    }
    const QDir lib(GetPath());
    try {
        // The pictures are known from the sheet alone, so it is read before it is deleted. An
        // unreadable sheet leaves its pictures behind but does not stop the removal.
        pugi::xml_document sheet;
        LoadXmlFromFile(sheet, ACom->SheetFile());
        for (pugi::xpath_node x : sheet.select_nodes("//URL")) {
            const QString file = LibraryFileOf(GetPath(), XmlNodeText(x.node()));
            if (!file.isEmpty())
                QFile::remove(file);
        }
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("Pictures of user library component %1 left: %2").arg(id, e.Message()));
    }
    QFile::remove(lib.filePath(QStringLiteral("thumbs/") + id + QStringLiteral(".png")));
    QFile::remove(ACom->SheetFile());
    // The object ends here; nothing below may use ACom.
    FAssetList.erase(it);
    Info.IsMotified = true;
    return FGroup->MarkModified(Info.ID);
}

// A renamed component gets a new identifier: its files are copied under new names, one save of the
// index swaps the entries, and the old files go last. Until that save a failure deletes the copies
// and leaves the old component whole.
bool TWireUserLibAsset::Rename(TWireUserLibComAsset* ACom, const QString& AName)
{
    if (!ACom || !ACom->CheckAsset())
        return false;
    if (!CheckUserLib() || !QFileInfo::exists(GetIndexPath()) || !FindComAsset(ACom->Info.ID))
        return false;
    EnterPending(true);
    const QString oldID = ACom->Info.ID;
    const QString newID = NewGuidStr();
    const QDir lib(GetPath());
    QStringList written;  // the new copies, removed again when anything fails
    QStringList oldFiles; // removed once the index lists the new entry
    const auto undo = [&written] {
        for (const QString& f : written)
            QFile::remove(f);
    };
    try {
        pugi::xml_document sheet;
        LoadXmlFromFile(sheet, ACom->SheetFile());
        lib.mkpath(QStringLiteral("images"));
        for (pugi::xpath_node x : sheet.select_nodes("//URL")) {
            pugi::xml_node url = x.node();
            const QString from = LibraryFileOf(GetPath(), XmlNodeText(url));
            // An address that is empty or leads outside the library is kept as it stands.
            if (from.isEmpty())
                continue;
            const QString suffix = QFileInfo(from).suffix();
            const QString relative = QStringLiteral("images/") + NewGuidStr()
                + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
            if (!QFile::copy(from, lib.filePath(relative)))
                throw ETavrenError(QStringLiteral("The picture %1 could not be copied.").arg(from));
            written << lib.filePath(relative);
            oldFiles << from;
            url.text().set(relative.toUtf8().constData());
        }
        pugi::xml_node root = sheet.document_element();
        pugi::xml_node control = root.child("control");
        // The control lies directly under the root or one level deeper, within "ComponentLib". A
        // sheet with neither is copied without a caption.
        if (!control)
            control = root.child("ComponentLib").child("control");
        if (control) {
            if (!control.attribute("caption"))
                control.append_attribute("caption");
            control.attribute("caption").set_value(UrlEncodeSafe(AName).toUtf8().constData());
        }
        const QString newSheet = lib.filePath(newID + QStringLiteral(".xml"));
        // Noted before the save, unlike the other copies, so that a half-written sheet is removed
        // as well.
        written << newSheet;
        SaveXmlToFile(sheet, newSheet);
        const QString oldThumb = lib.filePath(QStringLiteral("thumbs/") + oldID + QStringLiteral(".png"));
        if (QFileInfo::exists(oldThumb)) {
            const QString newThumb = lib.filePath(QStringLiteral("thumbs/") + newID + QStringLiteral(".png"));
            if (!QFile::copy(oldThumb, newThumb))
                throw ETavrenError(QStringLiteral("The thumbnail %1 could not be copied.").arg(oldThumb));
            written << newThumb;
            oldFiles << oldThumb;
        }
        oldFiles << ACom->SheetFile();

        // One save of the index: the old entry marked deleted and the new one listed.
        pugi::xml_document index;
        LoadXmlFromFile(index, GetIndexPath());
        for (pugi::xml_node n : index.document_element().children("component"))
            if (ReadText(n, "id") == oldID)
                WriteXmlAttrBool(n, "isdeleted", true);
        pugi::xml_node n = index.document_element().append_child("component");
        WriteXmlAttrStr(n, "id", newID);
        WriteXmlAttrStr(n, "name", UrlEncodeSafe(AName));
        WriteXmlAttrBool(n, "isdeleted", false);
        WriteXmlAttrStr(n, "createtime", LocaleTimeText(QDateTime::currentDateTime()));
        // The turning point: before it the old component counts and undo() clears the copies;
        // after it the new one counts and the old files may go.
        SaveXmlToFile(index, GetIndexPath());
    } catch (const Exception& e) {
        undo();
        TLogger::GetInstance()->Warn(QStringLiteral("User library component %1 not renamed: %2").arg(oldID, e.Message()));
        return false;
    }
    for (const QString& f : oldFiles)
        QFile::remove(f);
    // The same object takes the new identifier, so pointers to the component stay valid, in
    // contrast to Remove and ReLoad.
    ACom->Load(newID);
    ACom->Info.Name = AName;
    ACom->Info.IsDeleted = false;
    ACom->Info.CreateTime = QDateTime::currentDateTime();
    ACom->Info.Owner = FGroup->OwnerID.toInt();
    Info.IsMotified = true;
    // The creation time is now the present moment, which moves the component towards the front.
    SortByTime();
    return FGroup->MarkModified(Info.ID);
}

// ---- changing the group's libraries ----

bool TWireUserLibGroup::UpdateLibNode(const QString& ALibGuid, const std::function<bool(pugi::xml_node&)>& AChange)
{
    // Reads the index afresh, lets AChange edit the one entry and saves. When AChange answers
    // false, nothing is written. The node is valid during the callback alone, as its document ends
    // with this call.
    try {
        pugi::xml_document doc;
        LoadXmlFromFile(doc, GetIndexPath());
        pugi::xml_node n = FindLibNode(doc, ALibGuid);
        if (!n || !AChange(n))
            return false;
        SaveXmlToFile(doc, GetIndexPath());
        return true;
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library index not written: %1").arg(e.Message()));
        return false;
    }
}

bool TWireUserLibGroup::EditLibInfo(const QString& ALibGuid, const QString& AName, const QString& ADescription,
                                   bool AIsThumbMotified)
{
    TWireUserLibAsset* lib = FindLib(ALibGuid);
    if (!lib)
        return false;
    const bool saved = UpdateLibNode(ALibGuid, [&](pugi::xml_node& n) {
        WriteXmlAttrStr(n, "name", UrlEncodeSafe(AName));
        WriteXmlAttrStr(n, "description", UrlEncodeSafe(ADescription));
        WriteXmlAttrBool(n, "ismotified", true);
        if (AIsThumbMotified)
            WriteXmlAttrBool(n, "isthumbmotified", true);
        return true;
    });
    // The objects are still untouched at this point, so memory and file agree after a failure.
    if (!saved)
        return false;
    // The library's own index carries the texts too (for the cloud); the group index rules.
    try {
        pugi::xml_document index;
        LoadXmlFromFile(index, lib->GetIndexPath());
        pugi::xml_node root = index.document_element();
        WriteXmlAttrStr(root, "name", UrlEncodeSafe(AName));
        WriteXmlAttrStr(root, "description", UrlEncodeSafe(ADescription));
        SaveXmlToFile(index, lib->GetIndexPath());
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library %1 index not renamed: %2").arg(ALibGuid, e.Message()));
    }
    lib->Info.Name = AName;
    lib->Info.Description = ADescription;
    lib->Info.IsMotified = true;
    // Set but not cleared here: a picture change that still waits for its upload must survive a
    // later edit of the texts.
    if (AIsThumbMotified)
        lib->Info.IsThumbMotified = true;
    SortByName();
    return true;
}

bool TWireUserLibGroup::ShowLib(const QString& ALibGuid, bool AIsShow)
{
    TWireUserLibAsset* lib = FindLib(ALibGuid);
    if (!lib || !UpdateLibNode(ALibGuid, [AIsShow](pugi::xml_node& n) {
            WriteXmlAttrBool(n, "show", AIsShow);
            return true;
        }))
        return false;
    lib->Info.IsShow = AIsShow;
    if (AIsShow) {
        // Reads the components when the library is shown for the first time; later calls find it
        // loaded. Hiding keeps them in memory.
        lib->Load();
        if (!FShowUserLibList.contains(lib))
            FShowUserLibList.append(lib);
        SortByName();
    } else {
        FShowUserLibList.removeAll(lib);
    }
    return true;
}

bool TWireUserLibGroup::RemoveLib(TWireUserLibAsset* ALib, bool AIsDeleteXmlNode)
{
    // The identifier is tested because the folder it names is about to be deleted with everything
    // in it.
    if (!ALib || !FUserLibList.contains(ALib) || !IsSafeStoreID(ALib->Info.ID))
        return false;
    const bool isPublic = ALib->Info.IsPublicLib;
    // The index first: when it cannot be written the library stays whole.
    const bool saved = UpdateLibNode(ALib->Info.ID, [&](pugi::xml_node& n) {
        // Three outcomes: with AIsDeleteXmlNode the entry disappears; a public library stays
        // listed as one to download again; the user's own keeps an entry marked deleted, which
        // Load passes over.
        if (AIsDeleteXmlNode)
            return n.parent().remove_child(n);
        WriteXmlAttrBool(n, "show", false);
        WriteXmlAttrBool(n, "isneeddownload", true);
        if (isPublic) {
            WriteXmlAttrBool(n, "isaddpubliclib", false);
            WriteXmlAttrBool(n, "ismotified", true);
        } else {
            WriteXmlAttrBool(n, "isdeleted", true);
        }
        return true;
    });
    if (!saved)
        return false;
    // Leftover files are only logged, as the index no longer offers the library's content.
    if (!QDir(ALib->GetPath()).removeRecursively())
        TLogger::GetInstance()->Warn(QStringLiteral("User library folder %1 not fully removed").arg(ALib->GetPath()));
    FShowUserLibList.removeAll(ALib);
    if (!isPublic || AIsDeleteXmlNode) {
        FUserLibList.removeAll(ALib);
        // ALib is invalid from here on. In the other branch the same object lives on, without its
        // components.
        delete ALib;
    } else {
        // A known public library that is no longer subscribed.
        ALib->ReLoad();
    }
    return true;
}

bool TWireUserLibGroup::ExportLib(const QString& ALibGuid, const QString& AFileName)
{
    TWireUserLibAsset* lib = FindLib(ALibGuid);
    // Written whole or not at all: a failed export leaves no half file (nor clobbers one).
    return lib && lib->CheckUserLib() && !AFileName.isEmpty() && lib->CompressLib(AFileName);
}

// ---- importing a library file ----

TWireUserLibFileImport::TWireUserLibFileImport(const QString& AFileName, const QString& AGroupPath)
    : FFileName(AFileName), FGroupPath(AGroupPath)
{
}

TWireUserLibFileImport::~TWireUserLibFileImport()
{
    // Clears away an unpacked folder that was not taken over; after MoveTo the name is empty and
    // nothing is touched.
    if (!FFolder.isEmpty())
        QDir(FFolder).removeRecursively();
}

// Ends an import: ADetail is meant for the log and AProblem for the user. It answers false so that
// Run can return it directly, and it removes what was unpacked so far.
bool TWireUserLibFileImport::Refuse(const QString& ADetail, const QString& AProblem)
{
    FReady = false;
    FDetail = ADetail;
    FProblem = AProblem;
    if (!FFolder.isEmpty())
        QDir(FFolder).removeRecursively();
    FFolder.clear();
    return false;
}

// Checks the file and unpacks it without touching a library object; InstallLib makes the library
// from the result. The tests go from cheap to costly, and nothing is written to disk until they
// have passed.
bool TWireUserLibFileImport::Run()
{
    if (FFileName.isEmpty() || !QFileInfo::exists(FFileName) || QFileInfo(FFileName).isDir())
        return Refuse(QStringLiteral("no such file"));
    // The extension is compared exactly: other library files are of the older format.
    if (!FFileName.endsWith(TWireUserLibGroup::LibFileExt()))
        return Refuse(QStringLiteral("not a library file of this version"));
    // Required to exist, as the unpacked folder is made inside it.
    if (FGroupPath.isEmpty() || !QFileInfo(FGroupPath).isDir())
        return Refuse(QStringLiteral("no library folder to import into"));
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(QStringLiteral("the file cannot be read"));
    const QByteArray bytes = file.readAll();
    file.close();
    // The limit is filled in here, while "%d" stays open for the count, which comes from either of
    // two places below.
    const QString tooMany = QString(MessageTexts[msgUserLibImportTooManyEntriesHint])
                                .replace(QLatin1String("%s"), QLocale().toString(kMaxEntries));
    // Counted from the archive's end record before the archive is opened at all.
    const qint64 declared = DeclaredZipEntryCount(bytes);
    if (declared > kMaxEntries)
        return Refuse(QStringLiteral("%1 entries").arg(declared), QString(tooMany).replace(QLatin1String("%d"), QLocale().toString(declared)));
    try {
        const TZipArchive zip(bytes, false);
        const QStringList names = zip.Names();
        // Counted again from the names really found, since the number in the end record is just
        // what the file declares.
        if (names.size() > kMaxEntries)
            return Refuse(QStringLiteral("%1 entries").arg(names.size()),
                          QString(tooMany).replace(QLatin1String("%d"), QLocale().toString(names.size())));
        if (!zip.Contains(QStringLiteral("index.xml")) || !zip.Contains(QStringLiteral("thumb.png")))
            return Refuse(QStringLiteral("index or thumbnail missing"));
        pugi::xml_document index;
        LoadXmlFromBytes(index, zip.Read(QStringLiteral("index.xml")));
        const pugi::xml_node root = index.document_element();
        // The root has to be "lib" with a hyphen in its identifier, as a GUID has.
        if (QLatin1String(root.name()) != QLatin1String("lib") || !ReadText(root, "id").contains(QLatin1Char('-')))
            return Refuse(QStringLiteral("no library index"));
        // Kept for InstallLib; the library's name is taken from the file name instead.
        FDescription = UrlDecodeSafe(ReadText(root, "description"));
        // Every component the index lists comes with its sheet: a library that would load
        // with fewer components than it lists is refused, naming the first one missing.
        for (pugi::xml_node n : root.children("component")) {
            if (ReadBool(n, "isdeleted"))
                continue;
            const QString id = ReadText(n, "id");
            // An identifier that may not become a file name is treated like a missing sheet,
            // because Load would drop that component.
            if (IsSafeStoreID(id) && zip.Contains(id + QStringLiteral(".xml")))
                continue;
            const QString name = UrlDecodeSafe(ReadText(n, "name"));
            return Refuse(QStringLiteral("the sheet of component %1 (%2) is missing").arg(id, name),
                          QString(MessageTexts[msgUserLibImportComMissingHint])
                              .replace(QLatin1String("%s"), name.isEmpty() ? id : name));
        }
        // The names are all tested before the first file is written.
        for (const QString& name : names)
            if (!IsSafeZipEntryName(name))
                throw EZipArchiveError(QStringLiteral("The entry \"%1\" leaves the library folder.").arg(name));
        // Unpacked beside the libraries, on the same disk: the group takes it with one
        // rename, and a failure on the way leaves nothing of it.
        FFolder = QDir(FGroupPath).filePath(QStringLiteral(".import-") + NewGuidStr());
        // FFolder is already set, so Refuse and the destructor can clear a folder that was made in
        // part.
        if (!QDir().mkpath(FFolder))
            return Refuse(QStringLiteral("the folder %1 cannot be made").arg(FFolder));
        ExtractArchiveInto(zip, FFolder);
    } catch (const EZipArchiveBoundError& e) {
        // Caught apart from the other errors because the user gets a message about the size.
        return Refuse(e.Message(), MessageTexts[msgUserLibImportTooLargeHint]);
    } catch (const Exception& e) {
        return Refuse(e.Message());
    }
    FReady = true;
    return true;
}

bool TWireUserLibFileImport::MoveTo(const QString& AFolder)
{
    // The new name must be free: QDir::rename does not replace an existing folder. On failure this
    // object keeps the unpacked folder and deletes it later.
    if (!FReady || FFolder.isEmpty() || !QDir().rename(FFolder, AFolder))
        return false;
    FFolder.clear();
    FReady = false;
    return true;
}

TWireUserLibAsset* TWireUserLibGroup::ImportLib(const QString& AFileName, QString* ADetail, QString* AProblem)
{
    TWireUserLibFileImport import(AFileName, FPath);
    import.Run();
    return InstallLib(import, ADetail, AProblem);
}

TWireUserLibAsset* TWireUserLibGroup::InstallLib(TWireUserLibFileImport& AImport, QString* ADetail, QString* AProblem)
{
    // Both output texts may be null; the log gets the reason in either case.
    const auto fail = [ADetail, AProblem](const QString& AWhy, const QString& AForUser = QString()) -> TWireUserLibAsset* {
        TLogger::GetInstance()->Warn(QStringLiteral("User library not imported: %1").arg(AWhy));
        if (ADetail)
            *ADetail = AWhy;
        if (AProblem)
            *AProblem = AForUser;
        return nullptr;
    };
    if (!AImport.IsReady())
        return fail(AImport.Detail().isEmpty() ? QStringLiteral("the file was not read") : AImport.Detail(), AImport.Problem());
    // The folder was unpacked under one user's group path. If another user has signed in since,
    // the paths differ and the import is refused.
    if (FPath.isEmpty() || AImport.GroupPath() != FPath)
        return fail(QStringLiteral("the file was unpacked for another user's libraries"));
    // The library gets a fresh local identifier, so importing the same file twice gives two
    // libraries.
    TWireUserLibAsset* lib = CreateLib(QFileInfo(AImport.FileName()).completeBaseName(), AImport.Description());
    if (!lib || !lib->CheckUserLib())
        return fail(QStringLiteral("the library could not be made"));
    // The unpacked folder takes the place of the new library's: the file's own index and
    // thumbnail replace the ones just written, as when the entries were extracted there.
    const QString path = lib->GetPath();
    // The folder CreateLib has just made stands in the way of the rename and is removed first. If
    // either step fails, the new entry is taken out again, so no listed library is left without
    // content.
    if (!QDir(path).removeRecursively() || !AImport.MoveTo(path)) {
        RemoveLib(lib, true);
        return fail(QStringLiteral("the unpacked library could not be moved to %1").arg(path));
    }
    // An archive may hold no thumbnails or pictures, in which case unpacking makes no such
    // folders.
    QDir(path).mkpath(QStringLiteral("thumbs"));
    QDir(path).mkpath(QStringLiteral("images"));
    // CreateLib loaded an empty library; this reads the components that came with the file.
    lib->ReLoad();
    return lib;
}

// ---- cloud sync ----

namespace {
// The entries a library folder holds: files at its root and in "thumbs/" and "images/".
// What a reply or a downloaded zip names anywhere else is never written.
bool IsLibraryEntry(const QString& AName)
{
    // "thumbs/a.png" has the right shape; "other/a.png" and "images/x/a.png" do not. Files ending
    // in ".zip" at the root are refused as well, which keeps "upload.zip" and "templib.zip" out of
    // exports.
    if (!IsSafeZipEntryName(AName) || AName.endsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = AName.split(QLatin1Char('/'));
    if (parts.size() == 1)
        return IsValidFileName(parts[0], false) && !parts[0].endsWith(QLatin1String(".zip"));
    return parts.size() == 2 && (parts[0] == QLatin1String("thumbs") || parts[0] == QLatin1String("images"))
        && IsValidFileName(parts[1], false);
}

QStringList ComponentIDs(const pugi::xml_node& ARoot)
{
    QStringList ids;
    // Deleted entries are included, and callers need them to recognise a component that was
    // removed.
    for (pugi::xml_node n : ARoot.children("component"))
        ids << ReadText(n, "id");
    return ids;
}
} // namespace

QString TWireUserLibAsset::UploadZipPath() const
{
    return QDir(GetPath()).filePath(QStringLiteral("upload.zip"));
}

// Packs the components named in AUpload, and the thumbnail if it changed, into "upload.zip". True
// without a file means that there was nothing to send, so callers look for the file itself.
bool TWireUserLibAsset::BuildUploadZip(const QStringList& AUpload)
{
    QFile::remove(UploadZipPath());
    if (AUpload.isEmpty() && !Info.IsThumbMotified)
        return true;
    try {
        pugi::xml_document index;
        LoadXmlFromFile(index, GetIndexPath());
        pugi::xml_node root = index.document_element();
        for (pugi::xml_node n = root.child("component"); n;) {
            // Fetched first, because a removed node no longer leads to its neighbour.
            const pugi::xml_node next = n.next_sibling("component");
            if (!AUpload.contains(ReadText(n, "id")))
                root.remove_child(n);
            n = next;
        }
        std::ostringstream text;
        // The trimmed index exists in memory and in the archive; the library's own index file is
        // not changed.
        index.save(text);
        TZipArchive zip;
        zip.Write(QStringLiteral("index.xml"), QByteArray::fromStdString(text.str()));
        const QDir lib(GetPath());
        const auto add = [&zip, &lib](const QString& AEntry, const QString& AFile) {
            QFile file(AFile);
            // A file that cannot be read ends the whole patch, rather than sending it incomplete.
            if (!file.open(QIODevice::ReadOnly))
                throw ETavrenError(QStringLiteral("%1 cannot be read").arg(AFile));
            zip.Write(AEntry, file.readAll());
        };
        if (Info.IsThumbMotified && QFileInfo::exists(GetThumbFile()))
            add(QStringLiteral("thumb.png"), GetThumbFile());
        for (const QString& id : AUpload) {
            // An identifier without a sheet adds no files, and its entry in the trimmed index
            // still goes along.
            if (!IsSafeStoreID(id) || !QFileInfo::exists(lib.filePath(id + QStringLiteral(".xml"))))
                continue;
            // The pictures the sheet names, when they lie in the library folder.
            pugi::xml_document sheet;
            LoadXmlFromFile(sheet, lib.filePath(id + QStringLiteral(".xml")));
            for (pugi::xpath_node url : sheet.select_nodes("//URL")) {
                const QString file = LibraryFileOf(GetPath(), XmlNodeText(url.node()));
                // Stored under its bare file name in "images/", the folder where Add and Rename
                // put the pictures.
                if (!file.isEmpty() && QFileInfo(file).isFile())
                    add(QStringLiteral("images/") + QFileInfo(file).fileName(), file);
            }
            const QString thumb = lib.filePath(QStringLiteral("thumbs/") + id + QStringLiteral(".png"));
            if (QFileInfo::exists(thumb))
                add(QStringLiteral("thumbs/") + id + QStringLiteral(".png"), thumb);
            add(id + QStringLiteral(".xml"), lib.filePath(id + QStringLiteral(".xml")));
        }
        const QByteArray bytes = zip.Commit();
        QSaveFile out(UploadZipPath());
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw ETavrenError(QStringLiteral("%1 cannot be written").arg(UploadZipPath()));
        return true;
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library %1: no upload patch: %2").arg(Info.ID, e.Message()));
        QFile::remove(UploadZipPath());
        return false;
    }
}

namespace {

// Puts the whole folder AFresh in the place of ATarget with renames only: the old folder
// moves aside first and comes back when the new one cannot take its name. AFresh is gone
// afterwards either way.
void SwapFolderIn(const QString& AFresh, const QString& ATarget)
{
    const QString old = ATarget + QStringLiteral(".old-") + NewGuidStr();
    // On a first download there is no old folder, and the later steps on that name then have no
    // effect.
    if (QFileInfo::exists(ATarget) && !QDir().rename(ATarget, old)) {
        QDir(AFresh).removeRecursively();
        throw ETavrenError(QStringLiteral("the library folder cannot be replaced"));
    }
    if (!QDir().rename(AFresh, ATarget)) {
        // Gives the old folder its name back, so the library is there again when the error is
        // raised.
        QDir().rename(old, ATarget);
        QDir(AFresh).removeRecursively();
        throw ETavrenError(QStringLiteral("the library folder cannot be replaced"));
    }
    // Deleted at the very end, when the new content already stands in its place.
    QDir(old).removeRecursively();
}

} // namespace

// Merges downloaded components into the library: unknown ones are added, while those already
// listed keep their index entry. After a success the components are loaded anew and earlier
// pointers are invalid; a refused patch changes nothing.
bool TWireUserLibAsset::AfterDownloadUserLibPatch(const QByteArray& AZip)
{
    try {
        const TZipArchive zip(AZip, false);
        pugi::xml_document index;
        LoadXmlFromFile(index, GetIndexPath());
        pugi::xml_node root = index.document_element();
        const QStringList known = ComponentIDs(root);
        if (zip.Contains(QStringLiteral("index.xml"))) {
            pugi::xml_document patch;
            LoadXmlFromBytes(patch, zip.Read(QStringLiteral("index.xml")));
            for (pugi::xml_node n : patch.document_element().children("component")) {
                const QString id = ReadText(n, "id");
                // The known identifiers include deleted ones, so a component removed here is not
                // listed again by a patch that still has it.
                if (known.contains(id))
                    continue;
                if (!IsSafeStoreID(id)) {
                    TLogger::GetInstance()->Warn(QStringLiteral("User library %1: patch component \"%2\" refused").arg(Info.ID, id));
                    continue;
                }
                // A deleted entry may come without a sheet, as it is listed merely as a mark.
                if (!ReadBool(n, "isdeleted") && !zip.Contains(id + QStringLiteral(".xml")))
                    throw ETavrenError(QStringLiteral("the patch lacks the sheet of component %1").arg(id));
                pugi::xml_node c = root.append_child("component");
                // Copied as they are, without decoding, because both indexes hold the name
                // encoded.
                for (const char* name : { "id", "name", "isdeleted", "createtime", "owner" })
                    c.append_attribute(name).set_value(n.attribute(name).value());
            }
        }
        // Applied to a copy beside the library, files first and then the index that names
        // them, and swapped in whole: a patch refused on the way leaves the library as it was.
        const QString copy = GetPath() + QStringLiteral(".patch-") + NewGuidStr();
        try {
            CopyDirectory(GetPath(), copy);
            // The patch's index is left out because it names the patch alone and the merged one is
            // saved below. The library's own thumbnail stays too.
            ExtractArchiveInto(zip, copy, [](const QString& AName) {
                return AName != QLatin1String("index.xml") && AName != QLatin1String("thumb.png") && IsLibraryEntry(AName);
            });
            SaveXmlToFile(index, QDir(copy).filePath(QFileInfo(GetIndexPath()).fileName()));
        } catch (const Exception&) {
            QDir(copy).removeRecursively();
            throw;
        }
        SwapFolderIn(copy, GetPath());
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library %1: patch not merged: %2").arg(Info.ID, e.Message()));
        return false;
    }
    // Memory still shows the state before the merge until this call.
    ReLoad();
    return true;
}

bool TWireUserLibAsset::CompressLib(const QString& APath) const
{
    try {
        TZipArchive zip;
        const QDir root(GetPath());
        QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QStringList names;
        while (it.hasNext())
            names << root.relativeFilePath(it.next());
        // Sorted, so the order of the entries does not depend on how the file system lists the
        // folder.
        names.sort();
        // Entries are named by their place in the library folder, whatever folders lie above it.
        for (const QString& name : names) {
            if (!IsLibraryEntry(name))
                continue;
            QFile file(root.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                throw ETavrenError(QStringLiteral("%1 cannot be read").arg(file.fileName()));
            zip.Write(name, file.readAll());
        }
        const QByteArray bytes = zip.Commit();
        QSaveFile out(APath);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw ETavrenError(QStringLiteral("%1 cannot be written").arg(APath));
        return true;
    } catch (const Exception& e) {
        // Nothing was written over a file already there.
        TLogger::GetInstance()->Warn(QStringLiteral("User library %1 not written as a zip: %2").arg(Info.ID, e.Message()));
        return false;
    }
}

QString TWireUserLibGroup::CompressLib(const QString& ALibGuid)
{
    TWireUserLibAsset* lib = FindLib(ALibGuid);
    if (!lib || !lib->CheckUserLib())
        return QString();
    const QString path = QDir(lib->GetPath()).filePath(QStringLiteral("templib.zip"));
    // A leftover of an earlier call is removed first; if that fails, the answer is empty rather
    // than the path of an old archive.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return QString();
    return lib->CompressLib(path) ? path : QString();
}

bool TWireUserLibGroup::AfterGetAllCloudUserLibInfoComplete(const std::vector<TWireUserLibSyncInfo>& AList)
{
    if (FPath.isEmpty() || !QFileInfo::exists(GetIndexPath()))
        return false;
    // The whole list is worked into one reading of the group index, written once: read
    // and written per entry, a long list held the window for a minute and more.
    pugi::xml_document doc;
    try {
        LoadXmlFromFile(doc, GetIndexPath());
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library index not read: %1").arg(e.Message()));
        return false;
    }
    // The nodes are handles into doc, so changes made through them go out with the one save below.
    QHash<QString, pugi::xml_node> nodes;
    for (pugi::xml_node n : doc.document_element().children("lib"))
        nodes.insert(ReadText(n, "id"), n);
    QHash<QString, TWireUserLibAsset*> byCloudID;
    // Every listing may name other libraries: what the group keeps of them is bounded in
    // all, as one listing is.
    int held = 0;
    for (TWireUserLibAsset* lib : FUserLibList) {
        // Libraries without a cloud identifier share the empty key; no listed library can meet it,
        // since an empty identifier is refused below.
        byCloudID.insert(lib->Info.LibID, lib);
        // Public libraries are not counted towards the limit.
        if (!lib->Info.LibID.isEmpty() && !lib->Info.IsPublicLib)
            ++held;
    }
    int leftOut = 0;
    QSet<QString> listed;
    QStringList added;
    QList<TWireUserLibAsset*> rewritten;
    bool outcome = false;
    for (const TWireUserLibSyncInfo& cloud : AList) {
        if (!IsSafeStoreID(cloud.LibID)) {
            TLogger::GetInstance()->Warn(QStringLiteral("Cloud library with an unusable identifier skipped: %1").arg(cloud.LibID));
            continue;
        }
        // A library listed twice is made once.
        if (listed.contains(cloud.LibID))
            continue;
        listed.insert(cloud.LibID);
        if (TWireUserLibAsset* known = byCloudID.value(cloud.LibID)) {
            // A public library that is known but not subscribed turns into a subscription; for
            // another library the user has permission on, just the share count is taken over.
            if (known->Info.IsPublicLib && !known->Info.IsAddPublicLib) {
                // Subscribed elsewhere (the cloud lists it among the user's own): this copy
                // becomes the subscription, from what the public list told of it.
                TWirePublicLibInfo subscribed;
                subscribed.LibID = known->Info.LibID;
                // Kept texts are decoded; the rewrite takes them as the service sends them.
                subscribed.Name = UrlEncodeSafe(known->Info.Name);
                subscribed.Description = UrlEncodeSafe(known->Info.Description);
                subscribed.Version = known->Info.Version;
                subscribed.OwnerID = known->Info.OwnerID;
                subscribed.OwnerEmail = known->Info.OwnerEmail;
                subscribed.OwnerName = known->Info.OwnerName;
                subscribed.PreviewURL = known->Info.PreviewURL;
                subscribed.IsAdd = true;
                pugi::xml_node n = nodes.value(known->Info.ID);
                outcome = bool(n);
                if (n) {
                    // The flags for download, display and local changes are kept, because the
                    // entry is not new.
                    WritePublicLibNode(n, subscribed, false);
                    rewritten.append(known);
                }
            } else if (!known->Info.IsPublicLib && known->CheckPermission()) {
                known->Info.ShareCount = cloud.SharedCount;
                outcome = true;
            }
            continue;
        }
        // Libraries that are already known were handled above, so the limit holds back new ones
        // only; their number is logged once at the end.
        if (held >= MaxListedCloudLibs) {
            ++leftOut;
            continue;
        }
        ++held;
        // Listed only: its folder comes with its download.
        const QString id = NewGuidStr();
        // Decoded here because AppendLibNode encodes again; otherwise the text would end up
        // encoded twice.
        pugi::xml_node n = AppendLibNode(doc, id, UrlDecodeSafe(cloud.Name), UrlDecodeSafe(cloud.Description));
        // An entry without an owner's address counts as the user's own.
        const bool mine = cloud.OwnerEmail.isEmpty() || cloud.OwnerEmail == OwnerEmail;
        WriteXmlAttrStr(n, "libid", cloud.LibID);
        WriteXmlAttrStr(n, "version", cloud.Version);
        WriteXmlAttrBool(n, "ispubliclib", cloud.isPublic);
        if (!cloud.OwnerEmail.isEmpty())
            WriteXmlAttrStr(n, "owneremail", cloud.OwnerEmail);
        if (mine) {
            WriteXmlAttrStr(n, "sharecount", QString::number(cloud.SharedCount));
        } else {
            // AppendLibNode has put in the signed-in user as owner, which is wrong for somebody
            // else's library, so both values are blanked.
            WriteXmlAttrStr(n, "ownerid", QString());
            WriteXmlAttrStr(n, "ownername", QString());
        }
        // Shared and waiting for download together let Load accept the library although it has no
        // folder yet.
        WriteXmlAttrBool(n, "share", true);
        WriteXmlAttrBool(n, "ismotified", false);
        WriteXmlAttrBool(n, "isneeddownload", true);
        added.append(id);
        outcome = true;
    }
    if (leftOut > 0)
        TLogger::GetInstance()->Warn(QStringLiteral("%1 libraries of the cloud list were left out: the group keeps at most %2 "
                                                    "cloud libraries.")
                                         .arg(leftOut)
                                         .arg(MaxListedCloudLibs));
    // Nothing in the index was changed, so it is not written; a new share count lives in memory
    // alone.
    if (added.isEmpty() && rewritten.isEmpty())
        return outcome;
    try {
        SaveXmlToFile(doc, GetIndexPath());
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library index not written: %1").arg(e.Message()));
        return false;
    }
    // The objects are made after the save because their constructor reads the index file. If the
    // save fails, memory keeps its earlier list.
    for (const QString& id : added) {
        auto lib = std::make_unique<TWireUserLibAsset>(id, this);
        lib->Load();
        if (lib->Info.IsShow)
            FShowUserLibList.append(lib.get());
        FUserLibList.append(lib.release());
    }
    for (TWireUserLibAsset* lib : rewritten)
        ReloadRewritten(lib, QString());
    if (outcome)
        SortByName();
    return outcome;
}

QString TWireUserLibGroup::PublicThumbFolder() const
{
    // Lies beside the group folder, so groups under the same parent folder share it: for
    // "/store/abc" it is "/store/publicthumb".
    return FPath.isEmpty() ? QString() : QDir::cleanPath(FPath + QStringLiteral("/../publicthumb"));
}

QString TWireUserLibGroup::PublicThumbFile(const QString& ACloudID) const
{
    // The identifier comes from the service and becomes a file name, so one that does not fit
    // gives no path at all.
    if (!IsSafeStoreID(ACloudID) || FPath.isEmpty())
        return QString();
    return QDir(PublicThumbFolder()).filePath(ACloudID + QStringLiteral(".png"));
}

void TWireUserLibGroup::WritePublicLibNode(pugi::xml_node& ANode, const TWirePublicLibInfo& ACloud, bool AIsNew) const
{
    // An empty address does not count as the user's own here, unlike in the user's cloud list.
    const bool mine = !ACloud.OwnerEmail.isEmpty() && ACloud.OwnerEmail == OwnerEmail;
    // Decoded and encoded again, so a text that arrives encoded is not encoded a second time.
    WriteXmlAttrStr(ANode, "name", UrlEncodeSafe(UrlDecodeSafe(ACloud.Name)));
    WriteXmlAttrStr(ANode, "description", UrlEncodeSafe(UrlDecodeSafe(ACloud.Description)));
    WriteXmlAttrStr(ANode, "libid", ACloud.LibID);
    WriteXmlAttrStr(ANode, "version", ACloud.Version);
    WriteXmlAttrStr(ANode, "ownerid", ACloud.OwnerID);
    WriteXmlAttrStr(ANode, "ownername", UrlEncodeSafe(ACloud.OwnerName));
    WriteXmlAttrStr(ANode, "owneremail", ACloud.OwnerEmail);
    WriteXmlAttrBool(ANode, "share", true);
    WriteXmlAttrBool(ANode, "isclouddeleted", false);
    WriteXmlAttrBool(ANode, "ispubliclib", true);
    WriteXmlAttrBool(ANode, "isaddpubliclib", ACloud.IsAdd);
    WriteXmlAttrStr(ANode, "previewurl", ACloud.PreviewURL);
    // Set for a new entry alone. For a known library these flags tell what the user has shown,
    // changed or downloaded, and a fresh listing must not overwrite that.
    if (AIsNew) {
        WriteXmlAttrBool(ANode, "ismotified", false);
        WriteXmlAttrBool(ANode, "isneeddownload", true);
        WriteXmlAttrBool(ANode, "show", mine);
    }
}

void TWireUserLibGroup::ReloadRewritten(TWireUserLibAsset* ALib, const QString& AThumbURL)
{
    ALib->ReLoad();
    // The index does not keep this address, so it has to be set after ReLoad has replaced the
    // values.
    ALib->Info.ThumbURL = AThumbURL;
    if (!ALib->Info.IsShow)
        FShowUserLibList.removeAll(ALib);
}

bool TWireUserLibGroup::RewritePublicLib(TWireUserLibAsset* ALib, const TWirePublicLibInfo& ACloud, bool AIsNew)
{
    // The entry is saved first and the object is then read back from it; a failed save leaves the
    // object as it was.
    if (!UpdateLibNode(ALib->Info.ID, [&](pugi::xml_node& n) {
            WritePublicLibNode(n, ACloud, AIsNew);
            return true;
        }))
        return false;
    ReloadRewritten(ALib, ACloud.ThumbURL);
    return true;
}

bool TWireUserLibGroup::AfterGetAllPublicLibInfoComplete(const std::vector<TWirePublicLibInfo>& AList)
{
    bool outcome = false;
    for (const TWirePublicLibInfo& cloud : AList) {
        // The identifier names the thumbnail file and every later request: a plain one only.
        if (!IsSafeStoreID(cloud.LibID)) {
            TLogger::GetInstance()->Warn(QStringLiteral("Public library with an unusable identifier skipped: %1").arg(cloud.LibID));
            continue;
        }
        TWireUserLibAsset* lib = nullptr;
        for (TWireUserLibAsset* known : FUserLibList)
            if (known->Info.LibID == cloud.LibID)
                lib = known;
        // The owner's own library made public stays theirs to change and sync.
        if (lib && !lib->Info.IsPublicLib && lib->Info.OwnerEmail == OwnerEmail)
            continue;
        // A new library is first added without a folder, as shown and changed. RewritePublicLib
        // then corrects those flags, which is why it has to know that the entry is new.
        const bool isNew = !lib;
        if (isNew) {
            // Listed only: its folder comes with its download.
            lib = FindLib(Add(UrlDecodeSafe(cloud.Name), UrlDecodeSafe(cloud.Description), QImage(), false));
            if (!lib) {
                outcome = false;
                continue;
            }
        }
        outcome = RewritePublicLib(lib, cloud, isNew);
    }
    if (outcome)
        SortByName();
    return outcome;
}

bool TWireUserLibGroup::AfterCheckLocalPublicLibDeleted(const QString& ALibGuid)
{
    TWireUserLibAsset* lib = FindLib(ALibGuid);
    // Applies to public libraries alone; for the user's own library it answers false and removes
    // nothing.
    return lib && lib->Info.IsPublicLib && RemoveLib(lib, true);
}

bool TWireUserLibGroup::AfterCheckDownloadPublicLibComplete(const QString& ALibGuid, bool ASubscribed)
{
    TWireUserLibAsset* lib = FindLib(ALibGuid);
    if (!lib || !UpdateLibNode(ALibGuid, [ASubscribed](pugi::xml_node& n) {
            WriteXmlAttrBool(n, "isaddpubliclib", ASubscribed);
            // A subscription shows that the cloud still has the library, so the deleted mark goes.
            // Ending a subscription says nothing about that and leaves the mark alone.
            if (ASubscribed)
                WriteXmlAttrBool(n, "isclouddeleted", false);
            return true;
        }))
        return false;
    lib->Info.IsAddPublicLib = ASubscribed;
    if (ASubscribed)
        lib->Info.IsCloudDeleted = false;
    return true;
}

bool TWireUserLibGroup::AfterCheckSyncInfoDeleted(const QString& ALibGuid)
{
    TWireUserLibAsset* lib = FindLib(ALibGuid);
    if (!lib)
        return false;
    // The cloud no longer has this library. Its folder and components stay; it is merely hidden,
    // unshared and marked, and a public one also loses its subscription.
    const bool isPublic = lib->Info.IsPublicLib;
    if (!UpdateLibNode(ALibGuid, [isPublic](pugi::xml_node& n) {
            WriteXmlAttrBool(n, "share", false);
            WriteXmlAttrStr(n, "sharecount", QStringLiteral("0"));
            WriteXmlAttrBool(n, "show", false);
            WriteXmlAttrBool(n, "isclouddeleted", true);
            if (isPublic)
                WriteXmlAttrBool(n, "isaddpubliclib", false);
            return true;
        }))
        return false;
    lib->Info.IsShared = false;
    lib->Info.IsShow = false;
    lib->Info.ShareCount = 0;
    lib->Info.IsCloudDeleted = true;
    if (isPublic)
        lib->Info.IsAddPublicLib = false;
    FShowUserLibList.removeAll(lib);
    return true;
}

// Replaces the library's folder with the downloaded one and updates its flags. The old copy stays
// whole if the archive is refused; after a success the components are new objects.
bool TWireUserLibGroup::AfterDownloadUserLibComplete(const QString& ALibGuid, const QByteArray& AZip)
{
    TWireUserLibAsset* lib = FindLib(ALibGuid);
    if (!lib)
        return false;
    try {
        const TZipArchive zip(AZip, false);
        if (!zip.Contains(QStringLiteral("index.xml")))
            throw ETavrenError(QStringLiteral("the library zip has no index"));
        // Every component the index lists comes with its sheet.
        pugi::xml_document index;
        LoadXmlFromBytes(index, zip.Read(QStringLiteral("index.xml")));
        // Tested before anything is unpacked: an archive that would load with fewer components
        // than it lists is refused.
        for (pugi::xml_node n : index.document_element().children("component")) {
            const QString id = ReadText(n, "id");
            if (!ReadBool(n, "isdeleted") && (!IsSafeStoreID(id) || !zip.Contains(id + QStringLiteral(".xml"))))
                throw ETavrenError(QStringLiteral("the library zip lacks the sheet of component %1").arg(id));
        }
        // Unpacked beside the library and swapped in whole: a failure leaves the old copy.
        const QString fresh = QDir(FPath).filePath(QStringLiteral(".download-") + NewGuidStr());
        QDir().mkpath(fresh);
        try {
            ExtractArchiveInto(zip, fresh, [](const QString& AName) { return IsLibraryEntry(AName); });
        } catch (const Exception&) {
            // The swap has not begun, so removing this folder is enough to undo the attempt.
            QDir(fresh).removeRecursively();
            throw;
        }
        // The archive may have had nothing for these folders, which a library folder is expected
        // to have.
        QDir(fresh).mkpath(QStringLiteral("thumbs"));
        QDir(fresh).mkpath(QStringLiteral("images"));
        SwapFolderIn(fresh, lib->GetPath());
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library %1 not downloaded: %2").arg(ALibGuid, e.Message()));
        return false;
    }
    const bool isPublic = lib->Info.IsPublicLib;
    // Written after the swap, so the entry does not claim a download that is not on disk.
    if (!UpdateLibNode(ALibGuid, [](pugi::xml_node& n) {
            WriteXmlAttrBool(n, "share", true);
            WriteXmlAttrBool(n, "ismotified", false);
            WriteXmlAttrBool(n, "isneeddownload", false);
            WriteXmlAttrBool(n, "isclouddeleted", false);
            return true;
        }))
        return false;
    lib->ReLoad();
    // A downloaded public library is shown even if it was hidden; for others the stored choice
    // decides.
    if (isPublic)
        return ShowLib(ALibGuid, true);
    if (lib->Info.IsShow && !FShowUserLibList.contains(lib)) {
        FShowUserLibList.append(lib);
        SortByName();
    } else if (!lib->Info.IsShow) {
        FShowUserLibList.removeAll(lib);
    }
    return true;
}

// Applies a sync reply in a fixed order: components deleted elsewhere go first, then the upload
// patch is packed, then the merged index replaces the old one, and the group index follows.
bool TWireUserLibGroup::AfterGetUserLibSyncInfoComplete(const QString& ALibGuid, const QString& AVersion,
                                                        const QString& ANewIndex, const QStringList& ADelete,
                                                        const QStringList& AUpload)
{
    TWireUserLibAsset* lib = FindLib(ALibGuid);
    if (!lib)
        return false;
    // A hidden library may not have been read yet, and FindComAsset would then find nothing to
    // delete.
    lib->Load();
    for (const QString& id : ADelete) {
        TWireUserLibComAsset* com = lib->FindComAsset(id);
        // Already gone here: nothing left to remove.
        if (com && !lib->Remove(com))
            return false;
    }
    // Has to run before the index is replaced, because the patch takes its entries from the
    // library's present index.
    if (!lib->BuildUploadZip(AUpload))
        return false;
    pugi::xml_document index;
    try {
        LoadXmlFromBytes(index, ANewIndex.toUtf8());
        const pugi::xml_node root = index.document_element();
        if (QLatin1String(root.name()) != QLatin1String("lib"))
            throw ETavrenError(QStringLiteral("no library index"));
        // Identifiers are all checked before the save, so a refused index leaves the file on disk
        // alone.
        for (const QString& id : ComponentIDs(root))
            if (!IsSafeStoreID(id))
                throw ETavrenError(QStringLiteral("the index names component \"%1\"").arg(id));
        SaveXmlToFile(index, lib->GetIndexPath());
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library %1: merged index refused: %2").arg(ALibGuid, e.Message()));
        // The patch belongs to the refused reply, and its presence would count as an upload that
        // is still waiting.
        QFile::remove(lib->UploadZipPath());
        return false;
    }
    // A handle into index, which is declared outside the try block so that it is still alive here.
    const pugi::xml_node root = index.document_element();
    // Still changed while the patch waits to be sent: a failed upload sends it next time.
    const bool pending = QFileInfo::exists(lib->UploadZipPath());
    return UpdateLibNode(ALibGuid, [&](pugi::xml_node& n) {
        // The merged index carries the name and description, which are taken over into the group
        // index that the program reads.
        WriteXmlAttrStr(n, "name", UrlEncodeSafe(UrlDecodeSafe(ReadText(root, "name"))));
        WriteXmlAttrStr(n, "description", UrlEncodeSafe(UrlDecodeSafe(ReadText(root, "description"))));
        WriteXmlAttrStr(n, "version", AVersion);
        WriteXmlAttrBool(n, "ismotified", pending);
        return true;
    }) && lib->ReLoad();
}

// Records a finished upload: the index from the reply becomes the library's own, and both change
// marks are cleared along with the new number in "version".
bool TWireUserLibGroup::AfterUploadUserLibPatchComplete(const QString& ALibGuid, const QString& AVersion,
                                                        const QString& ANewIndex)
{
    TWireUserLibAsset* lib = FindLib(ALibGuid);
    if (!lib)
        return false;
    try {
        pugi::xml_document index;
        LoadXmlFromBytes(index, ANewIndex.toUtf8());
        // Checked first, since the identifiers become file names once the library is loaded.
        for (const QString& id : ComponentIDs(index.document_element()))
            if (!IsSafeStoreID(id))
                throw ETavrenError(QStringLiteral("the index names component \"%1\"").arg(id));
        SaveXmlToFile(index, lib->GetIndexPath());
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library %1: index after upload refused: %2").arg(ALibGuid, e.Message()));
        return false;
    }
    return UpdateLibNode(ALibGuid, [&](pugi::xml_node& n) {
        WriteXmlAttrStr(n, "version", AVersion);
        WriteXmlAttrBool(n, "ismotified", false);
        WriteXmlAttrBool(n, "isthumbmotified", false);
        return true;
    }) && lib->ReLoad();
}

// Ties the local library to its cloud copy. From then on the cloud list recognises it by the
// stored identifier and does not add it a second time.
bool TWireUserLibGroup::AfterPublishComplete(const QString& ALibGuid, const QString& ACloudID, const QString& AVersion)
{
    TWireUserLibAsset* lib = FindLib(ALibGuid);
    if (!lib || !IsSafeStoreID(ACloudID))
        return false;
    if (!UpdateLibNode(ALibGuid, [&](pugi::xml_node& n) {
            WriteXmlAttrStr(n, "libid", ACloudID);
            WriteXmlAttrStr(n, "version", AVersion);
            WriteXmlAttrBool(n, "ismotified", false);
            WriteXmlAttrBool(n, "isthumbmotified", false);
            WriteXmlAttrBool(n, "share", true);
            return true;
        }))
        return false;
    lib->Info.LibID = ACloudID;
    lib->Info.Version = AVersion;
    lib->Info.IsMotified = false;
    lib->Info.IsThumbMotified = false;
    lib->Info.IsShared = true;
    return true;
}

bool TWireUserLibGroup::AfterUnpublishUserLibComplete(const QString& ALibGuid)
{
    TWireUserLibAsset* lib = FindLib(ALibGuid);
    if (!lib || !UpdateLibNode(ALibGuid, [](pugi::xml_node& n) {
            // Back to the state of a library that was not published: without a cloud identifier it
            // no longer counts towards the limit on cloud libraries. Folder and components are not
            // touched.
            WriteXmlAttrStr(n, "libid", QString());
            WriteXmlAttrStr(n, "version", QStringLiteral("1"));
            WriteXmlAttrBool(n, "ismotified", false);
            WriteXmlAttrBool(n, "share", false);
            return true;
        }))
        return false;
    lib->Info.LibID.clear();
    lib->Info.Version = QStringLiteral("1");
    lib->Info.IsMotified = false;
    lib->Info.IsShared = false;
    return true;
}

bool TWireUserLibGroup::AfterGetShareUsersComplete(const QString& ALibGuid, int ACount)
{
    TWireUserLibAsset* lib = FindLib(ALibGuid);
    if (!lib || !UpdateLibNode(ALibGuid, [ACount](pugi::xml_node& n) {
            WriteXmlAttrStr(n, "sharecount", QString::number(ACount));
            return true;
        }))
        return false;
    // Set after the save has succeeded, so memory and index show the same count.
    lib->Info.ShareCount = ACount;
    return true;
}
