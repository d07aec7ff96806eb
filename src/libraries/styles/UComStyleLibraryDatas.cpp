/*
 * Holds component styles in memory and moves them to and from XML on disk. An index lists the
 * libraries, each library groups its entries by component type, and each entry has its own style
 * file with property values. Loading a library reads only the entries' descriptions; the values
 * are read later, when LoadFromFile is called on an entry. Identifiers become file and folder
 * names, so they are checked before paths are built from them. Changes made to lists and records
 * stay in memory until the matching Save is called, except where a method saves by itself.
 */
#include "libraries/styles/UComStyleLibraryDatas.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UComDataDefault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

namespace {

// Paths can be joined by plain appending after this: "C:\libs\a" becomes "C:/libs/a/". An empty
// path stays empty, as a lone slash would mean the root of the drive.
QString WithSlash(QString APath)
{
    APath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!APath.isEmpty() && !APath.endsWith(QLatin1Char('/')))
        APath += QLatin1Char('/');
    return APath;
}

QString DateText(const QDateTime& AValue)
{
    return AValue.toString(QLatin1String(kStyleDateTimeFormat));
}

QDateTime DateOfText(const QString& AText)
{
    const QDateTime t = QDateTime::fromString(AText, QLatin1String(kStyleDateTimeFormat));
    // A missing or malformed date counts as now, so such a style sorts among the newest and does
    // not make the load fail.
    return t.isValid() ? t : QDateTime::currentDateTime();
}

// Turns any standard exception into an ETavrenError with the same message, after logging it with
// the place it came from. Callers then need to catch one type only.
[[noreturn]] void LogAndRaise(const QString& AWhere, const std::exception& AError)
{
    const QString message = ExceptionMessage(AError);
    TLogger::GetInstance()->Error(AWhere + message);
    throw ETavrenError(message);
}

} // namespace

bool IsPlainStyleID(const QString& AID)
{
    // Neither a dot nor a slash can match, so an identifier such as "../x" is refused and cannot
    // lead out of the library's folder. Empty text fails too.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return plain.match(AID).hasMatch();
}

QString StyleValueText(const QVariant& AValue)
{
    // This text is both compared with the defaults and written to the style file, so its form
    // matters: QVariant alone would give "true" where "True" is used here.
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return WireFloatToText(AValue.toDouble());
    default:
        return AValue.toString();
    }
}

// ---- TComStyleEntry ----

TComStyleEntry::TComStyleEntry(const TStyleLibrary* ALibrary) : CreateTime(QDateTime::currentDateTime())
{
    // Without a library the paths are not set here, and the caller has to supply them before using
    // the entry's files.
    if (ALibrary) {
        LibID = ALibrary->ID;
        LibStylePath = ALibrary->StylesPath();
        LibThumbPath = ALibrary->ThumbsPath();
    }
}

std::unique_ptr<TComStyleEntry> TComStyleEntry::Clone() const
{
    auto copy = std::make_unique<TComStyleEntry>();
    copy->LibID = LibID;
    copy->LibStylePath = LibStylePath;
    copy->LibThumbPath = LibThumbPath;
    copy->ComTypeID = ComTypeID;
    copy->CreateTime = CreateTime;
    copy->StyleID = StyleID;
    copy->Owner = Owner;
    copy->StyleName = StyleName;
    copy->StylePropList = StylePropList;
    return copy;
}

void TComStyleEntry::AppendProp(const QString& APropName, const QVariant& APropValue)
{
    // A known name is overwritten where it stands, so names stay unique and keep their order.
    // LoadFromFile relies on this to lay file values over defaults.
    for (TStyleProp& p : StylePropList)
        if (p.PropName == APropName) {
            p.PropValue = APropValue;
            return;
        }
    StylePropList.push_back({APropName, APropValue});
}

// OValue is left untouched when the key is not found, so a caller can preset a fallback.
bool TComStyleEntry::TryGetValue(const QString& AKey, QVariant& OValue) const
{
    for (const TStyleProp& p : StylePropList)
        if (p.PropName == AKey) {
            OValue = p.PropValue;
            return true;
        }
    return false;
}

// Reads the entry's description from the library's index only; the property values live in the
// style file and come with LoadFromFile.
void TComStyleEntry::ParseFromXML(const pugi::xml_node& ANode)
{
    Clear();
    StyleID = ReadXmlAttrStr(ANode, "id");
    StyleName = ReadXmlAttrStr(ANode, "name");
    Owner = ReadXmlAttrStr(ANode, "owner");
    ComTypeID = ReadXmlAttrStr(ANode, "comTypeID");
    IsDeleted = ReadXmlAttrBool(ANode, "isdeleted", false);
    CreateTime = DateOfText(ReadXmlAttrStr(ANode, "createtime"));
    IsSync = ReadXmlAttrBool(ANode, "isSync", false);
}

void TComStyleEntry::SaveToXML(pugi::xml_node ANode) const
{
    WriteXmlAttrStr(ANode, "id", StyleID);
    WriteXmlAttrStr(ANode, "name", StyleName);
    WriteXmlAttrStr(ANode, "owner", Owner);
    WriteXmlAttrStr(ANode, "comTypeID", ComTypeID);
    WriteXmlAttrBool(ANode, "isdeleted", IsDeleted);
    WriteXmlAttrStr(ANode, "createtime", DateText(CreateTime));
    WriteXmlAttrBool(ANode, "isSync", IsSync);
}

void TComStyleEntry::LoadFromFile()
{
    // A list that holds anything counts as loaded, so repeated calls cost nothing and values
    // already set in memory are not overwritten by the file.
    if (!StylePropList.empty())
        return;
    if (!IsPlainStyleID(StyleID))
        throw ETavrenError(QStringLiteral("The style identifier is not a file name: ") + StyleID);
    pugi::xml_document doc;
    try {
        LoadXmlFromFile(doc, FileName());
        if (XmlNodeName(doc.document_element()) != QLatin1String("style"))
            throw ETavrenError(QStringLiteral("The file holds no style: ") + FileName());
    } catch (const std::exception& e) {
        LogAndRaise(QStringLiteral("TComStyleEntry.LoadFromFile : "), e);
    }
    // The defaults go in first and the file's values after them, because SaveToFile leaves out
    // whatever equals a default. If the default Radius is 4 and the file says 16, the list ends
    // with a single Radius of 16. Values from the file arrive as text, whatever type they had when
    // saved.
    const TWireComDefaultData* defaults = GetComDefaultDataMaps().GetComDefaultData(ComTypeID);
    for (auto it = defaults->Values().cbegin(); it != defaults->Values().cend(); ++it)
        AppendProp(it.key(), it.value());
    for (pugi::xml_node child : doc.document_element().children())
        if (child.type() == pugi::node_element)
            AppendProp(XmlNodeName(child), UrlDecodeSafe(XmlNodeText(child)));
}

void TComStyleEntry::SaveToFile()
{
    try {
        if (!IsPlainStyleID(StyleID))
            throw ETavrenError(QStringLiteral("The style identifier is not a file name: ") + StyleID);
        const TWireComDefaultData* defaults = GetComDefaultDataMaps().GetComDefaultData(ComTypeID);
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("style");
        WriteXmlAttrStr(root, "id", StyleID);
        WriteXmlAttrStr(root, "name", StyleName);
        for (const TStyleProp& p : StylePropList) {
            const QString text = StyleValueText(p.PropValue);
            // Defaults are looked up by component type, so ComTypeID must be the same at saving
            // and loading for the omitted values to come back unchanged.
            if (defaults->IsDefault(p.PropName, text))
                continue;
            WriteXmlChildText(root, p.PropName, UrlEncodeSafe(text));
        }
        EnsureFileDirectory(FileName());
        SaveXmlToFile(doc, FileName(), pugi::format_default | pugi::format_no_declaration);
    } catch (...) {
        // The entry is cleared after a failure just as after a success, and the exception goes on
        // with its own type, not through LogAndRaise.
        Clear();
        throw;
    }
    Clear();
}

// ---- TComStyleList ----

bool TComStyleList::AppendStyle(std::unique_ptr<TComStyleEntry>& AValue, bool AIsForceReplace)
{
    // AValue is a reference so that ownership moves only on success: after true the caller's
    // pointer is empty, after false it still holds the entry. A forced replacement frees the old
    // entry and keeps its position.
    int index = -1;
    if (ContainerStyleID(AValue->StyleID, index)) {
        if (!AIsForceReplace)
            return false;
        ComStyleEntryList[size_t(index)] = std::move(AValue);
        return true;
    }
    ComStyleEntryList.push_back(std::move(AValue));
    return true;
}

bool TComStyleList::ContainerStyleID(const QString& AStyleID, int& OIndex) const
{
    for (size_t i = 0; i < ComStyleEntryList.size(); ++i)
        if (ComStyleEntryList[i]->StyleID == AStyleID) {
            OIndex = int(i);
            return true;
        }
    OIndex = -1;
    return false;
}

bool TComStyleList::RemoveStyle(const QString& AStyleID, std::unique_ptr<TComStyleEntry>* OTaken)
{
    int index = -1;
    if (!ContainerStyleID(AStyleID, index))
        return false;
    auto& slot = ComStyleEntryList[size_t(index)];
    // A synchronised style is only marked as deleted and stays in the list, so the mark can be
    // saved. The result is still true, but OTaken receives nothing; a caller must not take true to
    // mean it now holds the entry.
    if (slot->IsSync) {
        slot->IsDeleted = true;
        return true;
    }
    // Moved out before the erase, which would otherwise destroy the entry. If the caller passes no
    // OTaken, it is freed on return.
    std::unique_ptr<TComStyleEntry> taken = std::move(slot);
    ComStyleEntryList.erase(ComStyleEntryList.begin() + index);
    if (OTaken)
        *OTaken = std::move(taken);
    return true;
}

void TComStyleList::ParseFromXML(const pugi::xml_node& ANode, const TStyleLibrary* ALibrary)
{
    ComStyleEntryList.clear();
    ComTypeID = ReadXmlAttrStr(ANode, "comTypeID");
    for (pugi::xml_node child : ANode.children()) {
        if (child.type() != pugi::node_element)
            continue;
        auto entry = std::make_unique<TComStyleEntry>(ALibrary);
        entry->ParseFromXML(child);
        // The list's type overrides whatever the entry's own attribute says, so a list never mixes
        // component types after parsing.
        entry->ComTypeID = ComTypeID;
        // With two entries of the same identifier the first stays; the second is still owned by
        // the local pointer and is freed at the end of the pass.
        AppendStyle(entry, false);
    }
}

// Entries are written directly under the given node, with no element for the list. A library's
// lists thus share one root, and loading regroups them by each entry's comTypeID.
void TComStyleList::SaveToXML(pugi::xml_node ANode) const
{
    for (const auto& e : ComStyleEntryList)
        e->SaveToXML(ANode.append_child("style"));
}

void TComStyleList::Sort()
{
    // Newest first; entries with equal times keep their present order.
    std::stable_sort(ComStyleEntryList.begin(), ComStyleEntryList.end(),
                     [](const auto& A, const auto& B) { return A->CreateTime > B->CreateTime; });
}

std::unique_ptr<TComStyleList> TComStyleList::Clone() const
{
    auto copy = std::make_unique<TComStyleList>(ComTypeID);
    for (const auto& e : ComStyleEntryList)
        copy->ComStyleEntryList.push_back(e->Clone());
    return copy;
}

void TComStyleList::Assign(const TComStyleList* ASource)
{
    AssertCondition(ASource != nullptr, QStringLiteral("TComStyleList.Assign: no source"));
    // Only the component type is taken over; the entries of both lists stay as they are.
    ComTypeID = ASource->ComTypeID;
}

// ---- TStyleLibrary ----

void TStyleLibrary::SetLibraryPath(const QString& AValue)
{
    // All other paths derive from this one. For "C:/libs/a" the index is "C:/libs/a/index.xml" and
    // the style files lie in "C:/libs/a/styles/".
    FLibraryPath = WithSlash(AValue);
    FIndexFileName = FLibraryPath + QStringLiteral("index.xml");
    FThumbsPath = FLibraryPath + QStringLiteral("thumbs/");
    FStylesPath = FLibraryPath + QStringLiteral("styles/");
}

void TStyleLibrary::Load()
{
    Clear();
    LoadProblems.clear();
    // An empty ID asks for the view of all libraries: the library path is then the root folder,
    // and each subfolder with an index.xml is merged into this object.
    if (ID.isEmpty()) {
        FIsAll = true;
        // Each file read below overwrites ID and Name with its own. They are put back afterwards,
        // since a later Load would otherwise see a filled ID and take this for a single library.
        const QString keepName = Name, keepID = ID;
        const QDir root(FLibraryPath);
        // Folders are read in name order, which also settles duplicates: for the same component
        // type and style identifier, the first folder's entry stays.
        for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString file = root.filePath(folder + QStringLiteral("/index.xml"));
            if (!QFileInfo::exists(file))
                continue;
            // One damaged library must not hide the styles of all the others.
            try {
                LoadFile(file, true, folder);
            } catch (const std::exception& e) {
                // The error was already logged in LoadFile; the folder's name is kept here so that
                // the caller can tell which library failed.
                LoadProblems << folder + QStringLiteral(": ") + ExceptionMessage(e);
            }
        }
        Name = keepName;
        ID = keepID;
        return;
    }
    FIsAll = false;
    // A library without an index file is simply empty, which is not an error.
    if (QFileInfo::exists(FIndexFileName))
        LoadFile(FIndexFileName, false, ID);
}

void TStyleLibrary::LoadFile(const QString& AFileName, bool AIsAllView, const QString& AFolderID)
{
    try {
        pugi::xml_document doc;
        LoadXmlFromFile(doc, AFileName);
        ReadDocument(doc, true, AIsAllView, AFolderID);
    } catch (const std::exception& e) {
        LogAndRaise(QStringLiteral("TStyleLibrary.Load : "), e);
    }
}

void TStyleLibrary::ParseFromXML(const pugi::xml_document& AXMLDocument)
{
    try {
        // Nothing is cleared first, so parsed styles join those already held. Files are not
        // checked either: entries are kept even when their style files are not on disk.
        ReadDocument(AXMLDocument, false, false, ID);
    } catch (const std::exception& e) {
        LogAndRaise(QStringLiteral("TStyleLibrary.ParseFromXML : "), e);
    }
}

void TStyleLibrary::ReadDocument(const pugi::xml_document& ADoc, bool ACheckFiles, bool AIsAllView,
                                 const QString& AFolderID)
{
    const pugi::xml_node root = ADoc.document_element();
    if (XmlNodeName(root) != QLatin1String("lib"))
        throw ETavrenError(QStringLiteral("The file is no style library."));
    ID = ReadXmlAttrStr(root, "id");
    Name = UrlDecodeSafe(ReadXmlAttrStr(root, "name"));
    Description = UrlDecodeSafe(ReadXmlAttrStr(root, "description"));
    // In the view of all libraries the styles lie in the folder being read, whatever
    // identifier its file claims.
    const QString folder = AIsAllView ? FLibraryPath + AFolderID + QLatin1Char('/') : FLibraryPath;
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // The entry takes LibID and its paths from this library, so ID has to be read from the
        // root before this point.
        auto entry = std::make_unique<TComStyleEntry>(this);
        if (AIsAllView) {
            entry->LibID = AFolderID;
            entry->LibStylePath = folder + QStringLiteral("styles/");
            entry->LibThumbPath = folder + QStringLiteral("thumbs/");
        }
        entry->ParseFromXML(child);
        if (!IsPlainStyleID(entry->StyleID)) {
            TLogger::GetInstance()->Error(QStringLiteral("TStyleLibrary.Load : a style named \"%1\" is skipped.")
                                              .arg(entry->StyleID));
            continue;
        }
        // An entry whose style file is gone is dropped, except one marked as deleted: that one is
        // kept so that its mark survives the next Save.
        if (ACheckFiles && !entry->IsDeleted && !QFileInfo::exists(entry->FileName()))
            continue;
        AppendComStyle(std::move(entry));
    }
}

void TStyleLibrary::Save()
{
    try {
        // The subfolders are made even for an empty library, so thumbnails can be written straight
        // after the first Save.
        for (const QString& folder : {FLibraryPath, FThumbsPath, FStylesPath})
            if (!QDir().mkpath(folder))
                RaiseUnknownError();
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("lib");
        for (const auto& list : ComLibraryList)
            list->SaveToXML(root);
        WriteXmlAttrStr(root, "id", ID);
        WriteXmlAttrStr(root, "name", UrlEncodeSafe(Name));
        WriteXmlAttrStr(root, "description", UrlEncodeSafe(Description));
        SaveXmlToFile(doc, FIndexFileName, pugi::format_default | pugi::format_no_declaration);
    } catch (const std::exception& e) {
        LogAndRaise(QStringLiteral("TStyleLibrary.Save : "), e);
    }
}

QString TStyleLibrary::Zip() const
{
    // The program's own temporary folder: a fixed name in the shared system folder could
    // be planted beforehand by another local user.
    const QString path = QDir(GetTempFolder()).filePath(QStringLiteral("comStyleLibrary_") + ID + QStringLiteral(".zip"));
    TZipArchive zip;
    auto readFile = [](const QString& AFile) {
        QFile f(AFile);
        if (!f.open(QIODevice::ReadOnly))
            throw EFileNotFoundError(AFile);
        return f.readAll();
    };
    // The archive is made from the files on disk, while memory only supplies the list of entries,
    // so unsaved changes to the index are not in it. A missing index raises an error.
    zip.Write(QStringLiteral("index.xml"), readFile(FIndexFileName));
    for (const auto& list : ComLibraryList)
        for (const auto& e : list->ComStyleEntryList) {
            // A missing thumbnail or style file is passed over. Thumbnails go under "thumbs/", but
            // style files go to the archive's top level, unlike the "styles/" folder on disk.
            if (QFileInfo::exists(e->ThumbFile()))
                zip.Write(QStringLiteral("thumbs/") + e->StyleID + QStringLiteral(".png"), readFile(e->ThumbFile()));
            if (QFileInfo::exists(e->FileName()))
                zip.Write(e->StyleID + QStringLiteral(".xml"), readFile(e->FileName()));
        }
    const QByteArray bytes = zip.Commit();
    EnsureFileDirectory(path);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a short or failed
    // write leaves an earlier archive intact.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw ETavrenError(QStringLiteral("The file cannot be written: ") + path);
    return path;
}

TComStyleList* TStyleLibrary::FilterByComTypeID(const QString& AComTypeID) const
{
    // The library keeps ownership of the list returned; null means it has no style of this type
    // yet.
    for (const auto& list : ComLibraryList)
        if (list->ComTypeID == AComTypeID)
            return list.get();
    return nullptr;
}

TComStyleList* TStyleLibrary::AppendComStyle(std::unique_ptr<TComStyleEntry> AStyleEntry)
{
    // The first style of a type creates its list. The list is returned even when the style was a
    // duplicate and got dropped, so the result does not tell whether it was added.
    TComStyleList* list = FilterByComTypeID(AStyleEntry->ComTypeID);
    if (!list) {
        ComLibraryList.push_back(std::make_unique<TComStyleList>(AStyleEntry->ComTypeID));
        list = ComLibraryList.back().get();
    }
    list->AppendStyle(AStyleEntry, false); // a duplicate is freed with AStyleEntry
    return list;
}

void TStyleLibrary::IsSync()
{
    // From here on RemoveStyle only marks these entries as deleted. The flag reaches the disk with
    // the next Save.
    for (const auto& list : ComLibraryList)
        for (const auto& e : list->ComStyleEntryList)
            e->IsSync = true;
}

std::unique_ptr<TStyleLibrary> TStyleLibrary::Clone() const
{
    auto copy = std::make_unique<TStyleLibrary>();
    copy->ID = ID;
    copy->Name = Name;
    for (const auto& list : ComLibraryList)
        copy->ComLibraryList.push_back(list->Clone());
    return copy;
}

// ---- TLibraryRecList ----

std::unique_ptr<TLibraryRecList> TLibraryRecList::Clone() const
{
    auto copy = std::make_unique<TLibraryRecList>();
    for (const auto& r : Items)
        copy->Items.push_back(r->Clone());
    return copy;
}

bool TLibraryRecList::TryGetValue(const QString& ALibID, TLibraryRec*& OValue) const
{
    OValue = nullptr;
    // An empty identifier must not be searched for, as it would match any record that has no
    // LibID.
    if (ALibID.isEmpty())
        return false;
    // The loop runs to the end, so the last of several matching records wins.
    for (const auto& r : Items)
        if (r->LibID == ALibID)
            OValue = r.get();
    return OValue != nullptr;
}

// ---- TStyleLibraryIndex ----

TStyleLibraryIndex::TStyleLibraryIndex(const QString& ALibraryPath)
{
    SetPath(ALibraryPath);
}

void TStyleLibraryIndex::SetPath(const QString& ALibraryPath)
{
    // An empty path stands for the program's own style library folder.
    FLibraryPath = WithSlash(ALibraryPath.isEmpty() ? GetComStyleLibrarysFolder() : ALibraryPath);
    FIndexFileName = FLibraryPath + QStringLiteral("index.xml");
}

TLibraryRec* TStyleLibraryIndex::Items(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return LibraryList.Items[size_t(AIndex)].get();
}

void TStyleLibraryIndex::Load()
{
    Clear();
    if (!QFileInfo::exists(FIndexFileName))
        return;
    try {
        pugi::xml_document doc;
        LoadXmlFromFile(doc, FIndexFileName);
        LoadFromXML(doc);
    } catch (const std::exception& e) {
        // Records read before the failure are dropped, so the index is either complete or empty
        // when the exception leaves.
        Clear();
        LogAndRaise(QStringLiteral("TStylelibraryIndex.Load : "), e);
    }
}

void TStyleLibraryIndex::LoadFromStream(const QByteArray& ABytes)
{
    // Unlike Load, this clears nothing beforehand and logs no error: records are added to those
    // already held, and exceptions reach the caller as they are.
    pugi::xml_document doc;
    LoadXmlFromBytes(doc, ABytes);
    LoadFromXML(doc);
}

void TStyleLibraryIndex::LoadFromXML(const pugi::xml_document& AXMLDom)
{
    const pugi::xml_node root = AXMLDom.document_element();
    if (XmlNodeName(root) != QLatin1String("libs"))
        throw ETavrenError(QStringLiteral("The file is no style library index."));
    Version = ReadXmlAttrStr(root, "version", QStringLiteral("1.0"));
    for (pugi::xml_node lib : root.children("lib")) {
        auto rec = std::make_unique<TLibraryRec>();
        rec->ID = ReadXmlAttrStr(lib, "id");
        rec->Name = UrlDecodeSafe(ReadXmlAttrStr(lib, "name"));
        rec->OwnerEmail = ReadXmlAttrStr(lib, "owner");
        rec->LibID = ReadXmlAttrStr(lib, "libid");
        rec->Version = ReadXmlAttrInt(lib, "version", 0);
        rec->SetIsModify(ReadXmlAttrBool(lib, "isModify", false));
        rec->Description = UrlDecodeSafe(ReadXmlAttrStr(lib, "description"));
        // The identifier names the library's folder, so a record that fails the check is logged
        // and left out while the others still load.
        if (!IsPlainStyleID(rec->ID)) {
            TLogger::GetInstance()->Error(QStringLiteral("TStylelibraryIndex.Load : a library named \"%1\" is skipped.")
                                              .arg(rec->ID));
            continue;
        }
        LibraryList.Items.push_back(std::move(rec));
    }
}

void TStyleLibraryIndex::Reload(const QString& ALibraryPath)
{
    SetPath(ALibraryPath);
    // Set before Load, which returns without reading a version when the new path has no index
    // file.
    Version = QStringLiteral("1.0");
    Load();
}

void TStyleLibraryIndex::Save()
{
    try {
        pugi::xml_document doc;
        // The declaration must be the first node of the document, so it is appended before the
        // root.
        pugi::xml_node decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "utf-8";
        decl.append_attribute("standalone") = "yes";
        pugi::xml_node root = doc.append_child("libs");
        WriteXmlAttrStr(root, "version", Version);
        for (const auto& r : LibraryList.Items) {
            pugi::xml_node lib = root.append_child("lib");
            WriteXmlAttrStr(lib, "id", r->ID);
            WriteXmlAttrStr(lib, "name", UrlEncodeSafe(r->Name));
            WriteXmlAttrStr(lib, "owner", r->OwnerEmail);
            WriteXmlAttrStr(lib, "libid", r->LibID);
            WriteXmlAttrInt(lib, "version", r->Version);
            WriteXmlAttrBool(lib, "isModify", r->IsModify());
            WriteXmlAttrStr(lib, "description", UrlEncodeSafe(r->Description));
        }
        EnsureDirectory(FLibraryPath);
        SaveXmlToFile(doc, FIndexFileName);
    } catch (const std::exception& e) {
        LogAndRaise(QStringLiteral("TStyleLibraryIndex.Save : "), e);
    }
}

TLibraryRec* TStyleLibraryIndex::ItemByID(const QString& AID) const
{
    const int i = ItemIndexByID(AID);
    return i < 0 ? nullptr : Items(i);
}

int TStyleLibraryIndex::ItemIndexByID(const QString& AID) const
{
    for (int i = 0; i < Count(); ++i)
        if (LibraryList.Items[size_t(i)]->ID == AID)
            return i;
    return -1;
}

std::unique_ptr<TStyleLibrary> TStyleLibraryIndex::GetStyleLibrary(const QString& ALibraryID) const
{
    // The empty identifier is let through on purpose: the folder is then the root itself, and the
    // library becomes the view of all libraries. Any other odd name gives null, as does a missing
    // folder.
    if (!ALibraryID.isEmpty() && !IsPlainStyleID(ALibraryID))
        return nullptr;
    const QString folder = FLibraryPath + ALibraryID;
    if (!QFileInfo(folder).isDir())
        return nullptr;
    auto lib = std::make_unique<TStyleLibrary>();
    lib->SetLibraryPath(folder);
    // Must be set before Load, which chooses between one library and all of them by this value.
    lib->ID = ALibraryID;
    lib->Load();
    return lib;
}

int TStyleLibraryIndex::AppendLibrary(const TLibraryRec* ALibrary)
{
    int found = -1;
    for (int i = 0; i < Count(); ++i)
        if (LibraryList.Items[size_t(i)]->ID == ALibrary->ID)
            found = i;
    if (found < 0) {
        auto rec = std::make_unique<TLibraryRec>();
        rec->ID = ALibrary->ID;
        LibraryList.Items.push_back(std::move(rec));
        found = Count() - 1;
    }
    // An existing record is updated in place, so pointers to it, such as SelectedItem, stay valid.
    // The argument is only read and remains the caller's.
    TLibraryRec* rec = Items(found);
    rec->OwnerEmail = ALibrary->OwnerEmail;
    rec->Name = ALibrary->Name;
    rec->Version = ALibrary->Version;
    rec->LibID = ALibrary->LibID;
    rec->Description = ALibrary->Description;
    rec->SharedCount = ALibrary->SharedCount;
    return found;
}

std::unique_ptr<TLibraryRec> TStyleLibraryIndex::Remove(const QString& ALocalID)
{
    const int i = ItemIndexByID(ALocalID);
    if (i < 0)
        return nullptr;
    std::unique_ptr<TLibraryRec> taken = std::move(LibraryList.Items[size_t(i)]);
    LibraryList.Items.erase(LibraryList.Items.begin() + i);
    // The record now belongs to the caller and may soon be freed, so the selection must not go on
    // pointing to it.
    if (SelectedItem == taken.get())
        SelectedItem = nullptr;
    return taken;
}

std::unique_ptr<TLibraryRec> TStyleLibraryIndex::DeleteLibSource(const TLibraryRec* ALib)
{
    const QString id = ALib->ID;
    // An empty identifier would name the root folder and take every library with it; the check
    // keeps the removal to a single library's folder. The record leaves the list either way, but
    // the index file changes only at the next Save.
    if (IsPlainStyleID(id)) {
        const QString folder = FLibraryPath + id + QLatin1Char('/');
        if (QFileInfo(folder).isDir())
            QDir(folder).removeRecursively();
    }
    return Remove(id);
}

void TStyleLibraryIndex::DeleteLibSource(const QString& AID)
{
    if (AID.isEmpty())
        return;
    if (TLibraryRec* rec = ItemByID(AID))
        DeleteLibSource(rec);
}

void TStyleLibraryIndex::UpdateCloudInfo(const QString& AID, const QString& ALibID, int AVersion)
{
    for (const auto& r : LibraryList.Items)
        if (r->ID == AID) {
            r->LibID = ALibID;
            r->Version = AVersion;
        }
    // Saves at once, even when no record matched, whereas UpdateLibraryName changes memory only
    // and leaves saving to its caller.
    Save();
}

void TStyleLibraryIndex::UpdateLibraryName(const QString& ALibraryID, const QString& ANewName)
{
    if (TLibraryRec* rec = ItemByID(ALibraryID))
        rec->Name = ANewName;
}

QList<QPair<QString, TLibraryRec*>> TStyleLibraryIndex::BuilderItems() const
{
    QList<QPair<QString, TLibraryRec*>> items;
    // The first item stands for all libraries and carries a null record, so users of the list must
    // test the pointer. The other pointers belong to the index and last only as long as their
    // records stay in it.
    items.append({MessageTexts[msgComStyleLibraryAll], nullptr});
    for (const auto& r : LibraryList.Items)
        items.append({r->Name, r.get()});
    return items;
}
