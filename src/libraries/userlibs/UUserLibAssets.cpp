#include "libraries/userlibs/UUserLibAssets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UDialogForm.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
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
    return t.isValid() ? t : QDateTime::currentDateTime();
}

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
    return QDir(FLib->GetPath()).filePath(Info.ID + QStringLiteral(".xml"));
}

bool TWireUserLibComAsset::CheckAsset() const
{
    return QFileInfo::exists(SheetFile());
}

bool TWireUserLibComAsset::Load(const QString& AID)
{
    Info.ID = AID;
    const QString thumb = QDir(FLib->GetPath()).filePath(QStringLiteral("thumbs/") + AID + QStringLiteral(".png"));
    if (!CheckAsset()) {
        QFile::remove(thumb);
        return false;
    }
    Thumb = QImage(thumb);
    return true;
}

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
        url.text().set(copy.toUtf8().constData());
    }
    pugi::xml_node root = doc.document_element();
    pugi::xml_node sheet = root.child("ComponentLib");
    if (!sheet)
        sheet = root.child("wireup");
    if (sheet) {
        for (const char* name : {"version", "platform"})
            if (!sheet.attribute(name) && root.attribute(name))
                sheet.append_attribute(name).set_value(root.attribute(name).value());
    } else {
        sheet = root;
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
    sheet.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// ---- one library ----

TWireUserLibAsset::TWireUserLibAsset(const QString& ALibID, TWireUserLibGroup* AGroup) : FGroup(AGroup)
{
    Info.ID = ALibID.isEmpty() ? NewGuidStr() : ALibID;
    pugi::xml_document doc;
    try {
        LoadXmlFromFile(doc, FGroup->GetIndexPath());
    } catch (const Exception&) {
        return;
    }
    const pugi::xml_node n = FindLibNode(doc, Info.ID);
    if (!n)
        return;
    Info.Name = UrlDecodeSafe(ReadText(n, "name"));
    Info.Description = UrlDecodeSafe(ReadText(n, "description"));
    Info.IsShow = ReadBool(n, "show");
    Info.IsDeleted = ReadBool(n, "isdeleted");
    Info.IsMotified = ReadBool(n, "ismotified");
    Info.IsPublicLib = ReadBool(n, "ispubliclib");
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
    return QFileInfo(GetPath()).isDir();
}

bool TWireUserLibAsset::Load()
{
    if (FIsLoad)
        return false;
    pugi::xml_document doc;
    try {
        LoadXmlFromFile(doc, GetIndexPath());
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library %1 has no readable index: %2").arg(Info.ID, e.Message()));
    }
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
    std::stable_sort(FAssetList.begin(), FAssetList.end(), [](const auto& A, const auto& B) {
        return A->Info.CreateTime > B->Info.CreateTime;
    });
}

int TWireUserLibAsset::GetAvailableComCount() const
{
    return int(std::count_if(FAssetList.begin(), FAssetList.end(), [](const auto& c) { return !c->Info.IsDeleted; }));
}

int TWireUserLibAsset::ImportPictures(const QStringList& AFiles, const std::function<void(const QString&)>& AProc)
{
    if (AFiles.isEmpty())
        return 0;
    if (AFiles.size() > kMaxImportPictures) {
        TAlert::Ok(MessageTexts[msgUserLibImportMaxPicturesHint]);
        return 0;
    }
    int handed = 0;
    bool full = false;
    std::unique_ptr<TFullScreenAlertWindow> wait;
    try {
        if (QWidget* form = GetMainForm() ? GetMainForm() : QApplication::activeWindow()) {
            wait = std::make_unique<TFullScreenAlertWindow>(form);
            wait->show();
            wait->raise();
        }
        for (int i = 0; i < AFiles.size(); ++i) {
            if (GetAvailableComCount() >= kMaxComs) {
                wait.reset();
                TAlert::Ok(MessageTexts[msgUserLibExceedMaxComsHint]);
                full = true;
                break;
            }
            if (wait) {
                wait->SetPrompt(QString(MessageTexts[msgImportImageCount]).replace(QLatin1String("%d"), QString::number(AFiles.size())),
                                QString(MessageTexts[msgImportImageProgress]).replace(QLatin1String("%d"), QString::number(i + 1)));
                QApplication::processEvents();
            }
            AProc(AFiles.at(i));
            ++handed;
        }
    } catch (const std::exception& e) {
        wait.reset();
        TLogger::GetInstance()->Warn(QStringLiteral("Importing pictures into %1: %2").arg(Info.ID, QString::fromUtf8(e.what())));
        TAlert::Ok(MessageTexts[msgAssetImportImagesError]);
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
    if (!Add(AEntry))
        throw ETavrenError(QString());
}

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
        QSaveFile thumbFile(thumb);
        if (!thumbFile.open(QIODevice::WriteOnly) || !AEntry.Thumb.save(&thumbFile, "PNG") || !thumbFile.commit())
            throw ETavrenError(QString());
        written << thumb;

        pugi::xml_document sheet;
        LoadXmlFromText(sheet, AEntry.Source);
        // The pictures go into the library under names of their own.
        lib.mkpath(QStringLiteral("images"));
        for (pugi::xpath_node x : sheet.select_nodes("//URL")) {
            pugi::xml_node url = x.node();
            const QString from = XmlNodeText(url);
            if (from.isEmpty())
                continue;
            const QString suffix = QFileInfo(from).suffix();
            const QString relative = QStringLiteral("images/") + NewGuidStr()
                + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
            const QString to = lib.filePath(relative);
            if (!QFile::copy(from, to))
                throw EFileNotFoundError(from);
            written << to;
            url.text().set(relative.toUtf8().constData());
        }
        const QString sheetFile = lib.filePath(id + QStringLiteral(".xml"));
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
    // The library index lists it (an index that cannot be written is only logged).
    try {
        pugi::xml_document index;
        LoadXmlFromFile(index, GetIndexPath());
        pugi::xml_node n = index.document_element().append_child("component");
        WriteXmlAttrStr(n, "id", id);
        WriteXmlAttrStr(n, "name", UrlEncodeSafe(name));
        WriteXmlAttrBool(n, "isdeleted", false);
        WriteXmlAttrStr(n, "createtime", LocaleTimeText(QDateTime::currentDateTime()));
        WriteXmlAttrStr(n, "owner", QString::number(FGroup->OwnerID.toInt()));
        SaveXmlToFile(index, GetIndexPath());
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library index not updated: %1").arg(e.Message()));
    }
    auto com = std::make_unique<TWireUserLibComAsset>(this);
    if (!com->Load(id))
        throw ETavrenError(QStringLiteral("load failure"));
    com->Info.Name = AEntry.Name;
    com->Info.CreateTime = QDateTime::currentDateTime();
    com->Info.Owner = FGroup->OwnerID.toInt();
    TWireUserLibComAsset* result = com.get();
    FAssetList.push_back(std::move(com));
    Info.IsMotified = true;
    FGroup->MarkModified(Info.ID);
    SortByTime();
    return result;
}

// ---- the group ----

TWireUserLibGroup::TWireUserLibGroup(const QString& AGroupPath) : FPath(AGroupPath)
{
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
    FShowUserLibList.clear();
    qDeleteAll(FUserLibList);
    FUserLibList.clear();
}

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
        QFile::copy(GetIndexPath(), backup);
        QFile::remove(GetIndexPath());
        FIndexBackup = backup;
        TLogger::GetInstance()->Warn(QStringLiteral("User library index unreadable (%1), kept as %2").arg(e.Message(), backup));
        try {
            WriteEmptyGroupIndex(GetIndexPath());
        } catch (const Exception&) {
        }
        return true;
    }
    for (pugi::xml_node n : doc.document_element().children("lib")) {
        try {
            auto lib = std::make_unique<TWireUserLibAsset>(ReadText(n, "id"), this);
            if (lib->Info.IsDeleted || !lib->CheckUserLib())
                continue;
            if (lib->Info.IsShow) {
                lib->Load();
                FShowUserLibList.append(lib.get());
            }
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
    const auto byName = [](const TWireUserLibAsset* A, const TWireUserLibAsset* B) { return A->Info.Name < B->Info.Name; };
    std::stable_sort(FUserLibList.begin(), FUserLibList.end(), byName);
    std::stable_sort(FShowUserLibList.begin(), FShowUserLibList.end(), byName);
}

QString TWireUserLibGroup::Add(const QString& AName, const QString& ADescription)
{
    if (FPath.isEmpty() || !QFileInfo::exists(GetIndexPath()))
        return QString();
    const QString id = NewGuidStr();
    try {
        pugi::xml_document doc;
        LoadXmlFromFile(doc, GetIndexPath());
        pugi::xml_node n = doc.document_element().append_child("lib");
        WriteXmlAttrStr(n, "id", id);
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
        SaveXmlToFile(doc, GetIndexPath());

        const QDir group(FPath);
        group.mkpath(id + QStringLiteral("/thumbs"));
        group.mkpath(id + QStringLiteral("/images"));
        pugi::xml_document index;
        pugi::xml_node root = index.append_child("lib");
        WriteXmlAttrStr(root, "id", id);
        WriteXmlAttrStr(root, "name", UrlEncodeSafe(AName));
        WriteXmlAttrStr(root, "description", UrlEncodeSafe(ADescription));
        WriteXmlAttrStr(root, "version", QStringLiteral("1"));
        SaveXmlToFile(index, group.filePath(id + QStringLiteral("/index.xml")));
    } catch (const Exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library not created: %1").arg(e.Message()));
        return QString();
    }
    auto lib = std::make_unique<TWireUserLibAsset>(id, this);
    lib->Load();
    FShowUserLibList.append(lib.get());
    FUserLibList.append(lib.release());
    SortByName();
    return id;
}

TWireUserLibAsset* TWireUserLibGroup::CreateLib(const QString& AName, const QString& ADescription)
{
    return FindLib(Add(AName, ADescription));
}

TWireUserLibAsset* TWireUserLibGroup::FindLib(const QString& ALibGuid) const
{
    if (ALibGuid.isEmpty())
        return nullptr;
    for (TWireUserLibAsset* lib : FUserLibList)
        if (lib->Info.ID == ALibGuid)
            return lib;
    return nullptr;
}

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
        return false;
    }
}
