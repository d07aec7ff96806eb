// The library service of the stand-in: users' component libraries in the cloud. A library
// is a folder "<data>/libs/<id>" (sheets, "thumbs/", "images/", "thumb.png") and rows of
// the tables "libs" and "lib_components"; every accepted change bumps its version by one.
// Archives handed out are written from the folder's files outside the store's lock.
// Components never change in place (a rename is a new ID), so a sync only adds and
// deletes, and a delete on either side wins. Replies carry their fields at the top level
// beside "code" and "message".
#include "AccountService.h"
#include "PersonalCloudRoutes.h"
#include "PublicLibrarySeed.h"
#include "StandInServer.h"
#include "StandInStore.h"
#include "StandInBounds.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "Tavren/USysUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>
#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Named, not anonymous: the stand-in's route files are compiled together.
namespace libraryroutes {

using Json = nlohmann::ordered_json;
using personalcloud::Param;
using personalcloud::SplitList;

constexpr int KCodeRefused = TAccountService::KCodeRefused;
constexpr int KCodeGone = 404;
// Kept download zips and patches.
constexpr const char* KFileFamily = "libfiles";
// The most entries a library archive may hold: 500 components with their pictures.
constexpr qint64 KMaxEntries = 20000;
// The left operand is widened to qint64 before the shift, so the product is worked out in 64 bits:
// 64 << 20 is 67,108,864 bytes, or 64 MiB, for one inflated entry.
constexpr qint64 KMaxEntryBytes = qint64(64) << 20;
// Libraries one account owns.
constexpr std::int64_t KMaxLibraries = 200;
// What one library holds in all, whatever the number of patches that brought it: the
// bytes of its files, and its components (deleted ones too: their rows stay).
constexpr qint64 KMaxLibraryBytes = qint64(256) << 20;
constexpr std::int64_t KMaxComponents = 10000;

// Takes the text as a number when stoll has used up the whole of it: "12" gives 12, while "12a"
// stops after two of three characters and gives def. Empty text and a number beyond 64 bits make
// stoll throw, which ends in def as well.
std::int64_t ToInt(const std::string& text, std::int64_t def)
{
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        return used == text.size() ? v : def;
    } catch (const std::exception&) {
        return def;   // not a number: the caller's default stands for it
    }
}

// An ID that passes holds neither a dot nor a slash, so it stays a single folder name below "libs"
// and cannot climb out of it. The UUIDs that Upload makes, 36 characters of hex digits and
// hyphens, fit the pattern.
bool IsLibId(const std::string& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    return pattern.match(QString::fromStdString(id)).hasMatch();
}

// The length is measured in UTF-8 bytes, not characters, so a name of accented letters reaches the
// limit sooner. ParseIndex puts component IDs through this test too, because sheets and thumbnails
// are stored under them.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && name.toUtf8().size() <= 255
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The entries a library folder may hold: files at its root, and files of "thumbs/" and
// "images/". Anything else (deeper folders, climbing names) is left out.
bool IsLibraryEntry(const QString& name)
{
    // The split is at the first slash and the rest must be a plain name. "thumbs/a.png" passes;
    // "thumbs/a/b.png" leaves "a/b.png", which still has a slash, and "thumbs/" leaves an empty
    // rest, so both are left out.
    const int slash = name.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return IsPlainName(name);
    const QString folder = name.left(slash);
    return (folder == QLatin1String("thumbs") || folder == QLatin1String("images")) && IsPlainName(name.mid(slash + 1));
}

// Answers 0 for a user who is not found. Callers test for a value above 0 to learn whether the
// user is in a team.
std::int64_t TeamOf(TStandInStore& s, std::int64_t user)
{
    auto row = s.QueryOne("SELECT team_id FROM users WHERE id = ?", { user });
    return row ? TStandInStore::Int((*row)[0]) : 0;
}

// ---- the tables ----

void CreateTables(TStandInStore& s)
{
    // Can run at every start: columns are added where the table lacks them, and the tables are
    // created if they are not there. It does not create "libs" itself, nor "lib_shares"; ALTER
    // TABLE needs "libs" to exist before this is called.
    s.Transaction([&] {
        std::set<std::string> columns;
        for (const auto& row : s.Query("PRAGMA table_info(libs)"))
            columns.insert(TStandInStore::Text(row[1]));
        // SQLite adds a NOT NULL column to an existing table only with a default that is not null,
        // so each column here has one. Rows already there get version 0, which FindLib treats as a
        // library not held, and bytes -1, which makes LibraryBytes count the folder.
        const std::pair<const char*, const char*> added[] = {
            { "name", "TEXT NOT NULL DEFAULT ''" },      { "description", "TEXT NOT NULL DEFAULT ''" },
            { "version", "INTEGER NOT NULL DEFAULT 0" }, { "is_public", "INTEGER NOT NULL DEFAULT 0" },
            { "preview_url", "TEXT NOT NULL DEFAULT ''" }, { "thumb", "INTEGER NOT NULL DEFAULT 0" },
            { "updated", "INTEGER NOT NULL DEFAULT 0" },
            // The bytes of the library's files; -1 until they are first counted.
            { "bytes", "INTEGER NOT NULL DEFAULT -1" },
        };
        for (const auto& [name, type] : added)
            if (!columns.count(name))
                s.Exec(std::string("ALTER TABLE libs ADD COLUMN ") + name + " " + type);
        // The primary key allows a component ID once in a library, deleted or not. The table keeps
        // its implicit rowid, by which ServerComponents sorts, so components come back in the
        // order they were added.
        s.Exec("CREATE TABLE IF NOT EXISTS lib_components (lib_id TEXT NOT NULL, comp_id TEXT NOT NULL,"
               " name TEXT NOT NULL DEFAULT '', isdeleted INTEGER NOT NULL DEFAULT 0, createtime TEXT NOT NULL DEFAULT '',"
               " owner TEXT NOT NULL DEFAULT '', changed_in INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (lib_id, comp_id))");
        s.Exec("CREATE TABLE IF NOT EXISTS lib_subscriptions (lib_id TEXT NOT NULL, user_id INTEGER NOT NULL,"
               " PRIMARY KEY (lib_id, user_id))");
    });
}

// A copy of the row as it was read. Code that raises the version in the table must raise it here
// as well before building an index or a reply from it, as Sync and Patch do.
struct TLibRow {
    std::string id, name, description, previewUrl;
    std::int64_t owner = 0, version = 0;
    bool isPublic = false;
};

// The test for version > 0 hides the rows that RequireSharingOwner inserts for a mere claim: they
// have an owner and perhaps sharers, but no content. The fields are read by position, so the
// column list and the indexes below must change together.
std::optional<TLibRow> FindLib(TStandInStore& s, const std::string& id)
{
    auto row = s.QueryOne("SELECT lib_id, owner, name, description, version, is_public, preview_url FROM libs"
                          " WHERE lib_id = ? AND version > 0", { id });
    if (!row)
        return std::nullopt;
    TLibRow lib;
    lib.id = TStandInStore::Text((*row)[0]);
    lib.owner = TStandInStore::Int((*row)[1]);
    lib.name = TStandInStore::Text((*row)[2]);
    lib.description = TStandInStore::Text((*row)[3]);
    lib.version = TStandInStore::Int((*row)[4]);
    lib.isPublic = TStandInStore::Int((*row)[5]) != 0;
    lib.previewUrl = TStandInStore::Text((*row)[6]);
    return lib;
}

// Ordered from weakest to strongest. RequireLib and Sync compare the values by size, so a new
// level must be put at its rank, not at the end.
enum class TAccess { None, Reader, Writer, Owner };

// Tests the strongest right first, so a user who both shares and subscribes to a library is a
// Writer. The subscription is asked for after isPublic because it outlasts it: a subscriber stays
// a Reader when the library is no longer public.
TAccess AccessOf(TStandInStore& s, const TLibRow& lib, std::int64_t user)
{
    if (lib.owner == user)
        return TAccess::Owner;
    if (s.QueryOne("SELECT 1 FROM lib_shares WHERE lib_id = ? AND user_id = ?", { lib.id, user }))
        return TAccess::Writer;
    if (lib.isPublic)
        return TAccess::Reader;
    if (s.QueryOne("SELECT 1 FROM lib_subscriptions WHERE lib_id = ? AND user_id = ?", { lib.id, user }))
        return TAccess::Reader;
    return TAccess::None;
}

// The library the caller may reach at least as far as `least`; 404 when it is gone or
// the caller may not see it, 1 when the caller may see but not do this.
TLibRow RequireLib(TStandInStore& s, std::int64_t user, const std::string& id, TAccess least)
{
    // An ID of the wrong form is not looked up at all and ends as None, just like one that no row
    // has.
    auto lib = IsLibId(id) ? FindLib(s, id) : std::nullopt;
    const TAccess access = lib ? AccessOf(s, *lib, user) : TAccess::None;
    // A library that is hidden from the caller and one that does not exist get the same code and
    // text, so this reply does not tell whether the ID is in use.
    if (access == TAccess::None)
        throw TCloudRefusal { KCodeGone, "The library does not exist." };
    // For example, a Reader (1) asking for Writer (2) is refused here, while an Owner (3) passes.
    // The optional surely has a value from here on, since an empty one gave None above.
    if (int(access) < int(least))
        throw TCloudRefusal { KCodeRefused, least == TAccess::Owner ? "Only the library's owner may do this."
                                                                      : "You may not change this library." };
    return *lib;
}

// ---- the library's files ----

QString LibFolder(const StandInServer& server, const std::string& id)
{
    return personalcloud::FilePath(server, id, "libs");
}

// A file that is missing or cannot be opened gives the same empty result as an empty file, so a
// caller cannot tell these apart.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries of an uploaded library archive, each inflated to a file of its own; refuses
// one that cannot be read or breaks the bounds. Entries outside a library's layout are
// left out.
using TEntries = standinbounds::TUnpacked;

// The bounds are checked before anything is inflated into the data folder. ArchiveHandler has made
// the same check for its budget by then, but SeedPublicLibraries comes straight here, so the check
// must stay. The caller owns the unpacked entries and must keep them until AddComponents has moved
// the files it wants.
std::unique_ptr<TEntries> Unpack(const StandInServer& server, const QByteArray& archive)
{
    standinbounds::CheckArchive(archive, "library archive", standinbounds::KMaxLibraryInflatedBytes, KMaxEntries);
    return std::make_unique<TEntries>(server.dataFolder(), archive, "library archive", IsLibraryEntry, KMaxEntryBytes,
                                      standinbounds::KMaxLibraryInflatedBytes);
}

// Prefers the part named "file" and otherwise takes the first file sent, whatever its field. The
// result points into the request and is valid as long as the request is; it is null when no file
// came.
const StandInFile* UploadedFile(const StandInRequest& r)
{
    for (const StandInFile& f : r.files)
        if (f.field == "file")
            return &f;
    return r.files.empty() ? nullptr : &r.files.front();
}

// ---- indexes ----

struct TComponentRow {
    std::string id, name, createtime, owner;
    bool deleted = false;
};

// A missing attribute reads as empty text and so as false. IndexText writes the spellings "True"
// and "False".
bool ReadBool(const pugi::xml_node& n, const char* name)
{
    const std::string v = n.attribute(name).value();
    return v == "True" || v == "true" || v == "1";
}

// The rootId is the ID under which the client's index names the library. It is not compared with
// the cloud ID; Sync and Patch hand it back in the new index.
struct TIndex {
    std::string rootId, name, description;
    std::vector<TComponentRow> components;
};

// Reads an index in document order. An attribute that is missing becomes empty text, which is
// accepted for names and times but not for a component's ID.
TIndex ParseIndex(const QByteArray& text)
{
    pugi::xml_document doc;
    // load_buffer parses a copy, so the caller's bytes stay unchanged, and the flags leave a
    // document type declaration out of the tree.
    if (!doc.load_buffer(text.constData(), size_t(text.size()), pugi::parse_default & ~pugi::parse_doctype))
        throw TCloudRefusal { KCodeRefused, "The library index cannot be read." };
    pugi::xml_node root = doc.document_element();
    // Without a root element the node is null and its name is empty, so this one test covers that
    // case too.
    if (std::string(root.name()) != "lib")
        throw TCloudRefusal { KCodeRefused, "The library index cannot be read." };
    TIndex index;
    index.rootId = root.attribute("id").value();
    index.name = root.attribute("name").value();
    index.description = root.attribute("description").value();
    std::set<std::string> seen;
    for (pugi::xml_node n : root.children("component")) {
        TComponentRow c;
        c.id = n.attribute("id").value();
        // An ID becomes part of file names and of the primary key of "lib_components", so it must
        // be a plain name and occur once. The second of two components with the same ID finds it
        // in seen, and the whole index is refused.
        if (!IsPlainName(QString::fromStdString(c.id)) || !seen.insert(c.id).second)
            throw TCloudRefusal { KCodeRefused, "The library index names a component wrongly: " + c.id };
        c.name = n.attribute("name").value();
        c.createtime = n.attribute("createtime").value();
        c.owner = n.attribute("owner").value();
        c.deleted = ReadBool(n, "isdeleted");
        index.components.push_back(std::move(c));
    }
    return index;
}

// Deleted components are included: callers need them to know which IDs are used up and to tell
// clients what is gone. Code that wants live ones has to test the flag itself.
std::vector<TComponentRow> ServerComponents(TStandInStore& s, const std::string& lib)
{
    std::vector<TComponentRow> out;
    for (const auto& row : s.Query("SELECT comp_id, name, createtime, owner, isdeleted FROM lib_components"
                                   " WHERE lib_id = ? ORDER BY rowid", { lib })) {
        TComponentRow c;
        c.id = TStandInStore::Text(row[0]);
        c.name = TStandInStore::Text(row[1]);
        c.createtime = TStandInStore::Text(row[2]);
        c.owner = TStandInStore::Text(row[3]);
        c.deleted = TStandInStore::Int(row[4]) != 0;
        out.push_back(std::move(c));
    }
    return out;
}

// The root ID and the version are passed apart from lib because they can differ from it: Sync and
// Patch write the client's own root ID, and Sync may have raised the version after lib was read.
// Name and description come from the server's row, not from the client's index.
std::string IndexText(const std::string& rootId, const TLibRow& lib, std::int64_t version,
                      const std::vector<TComponentRow>& components)
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("utf-8");
    pugi::xml_node root = doc.append_child("lib");
    root.append_attribute("id").set_value(rootId.c_str());
    root.append_attribute("name").set_value(lib.name.c_str());
    root.append_attribute("description").set_value(lib.description.c_str());
    root.append_attribute("version").set_value(std::to_string(version).c_str());
    for (const TComponentRow& c : components) {
        pugi::xml_node n = root.append_child("component");
        n.append_attribute("id").set_value(c.id.c_str());
        n.append_attribute("name").set_value(c.name.c_str());
        n.append_attribute("isdeleted").set_value(c.deleted ? "True" : "False");
        n.append_attribute("createtime").set_value(c.createtime.c_str());
        n.append_attribute("owner").set_value(c.owner.c_str());
    }
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str();
}

// The names of the pictures in "images/" that the sheet names: an attribute or a text of
// it whose last path part is exactly a picture's name. An unreadable sheet names none.
std::vector<QString> SheetPictures(const QString& folder, const QString& sheetFile)
{
    // Any failure to open or parse ends in an empty list, so a component with a broken sheet is
    // still archived, only without pictures. The result keeps the order in which the pictures are
    // first named.
    QFile file(sheetFile);
    pugi::xml_document sheet;
    if (!file.open(QIODevice::ReadOnly) || !ParseBoundedXml(sheet, file.readAll()))
        return {};
    // pugixml calls for_each for each node below the one traversed, and the answer true keeps it
    // going. Attribute values are looked at on every node, text on plain text and CDATA nodes.
    struct TNamed : pugi::xml_tree_walker {
        QString images;
        std::vector<QString> found;
        std::set<QString> seen;
        void Consider(const char* value)
        {
            // Backslashes become slashes first, so that paths in the Windows style split alike: "
            // C:\pics\a.png " becomes "C:/pics/a.png" and then "a.png".
            QString name = QString::fromUtf8(value).trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole value.
            name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
            // Any value of the sheet comes through here, numbers and captions included; what makes
            // it a picture is that "images/" has a file of that name. The plain-name test must
            // come first: an empty value would otherwise name the folder itself, which exists.
            if (IsPlainName(name) && !seen.count(name) && QFileInfo::exists(images + name)) {
                seen.insert(name);
                found.push_back(name);
            }
        }
        bool for_each(pugi::xml_node& node) override
        {
            for (const pugi::xml_attribute a : node.attributes())
                Consider(a.value());
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
                Consider(node.value());
            return true;
        }
    } named;
    // The trailing slash is needed because Consider appends the name directly, and the path must
    // be set before the traversal starts.
    named.images = folder + QStringLiteral("/images/");
    sheet.traverse(named);
    return named.found;
}

// The entries of a component: the pictures its sheet names that no component before it
// in the archive brought (pictures), its thumbnail and its sheet. Each is read from its
// file as the archive is written.
void AddComponentFiles(const QString& folder, const std::string& id, std::set<QString>& pictures,
                       std::vector<TZipFileEntry>& entries)
{
    const QString sheetName = QString::fromStdString(id) + QStringLiteral(".xml");
    const QString sheet = folder + QLatin1Char('/') + sheetName;
    // The set is shared by all components of one archive. If two sheets name "a.png", insert
    // succeeds for the first and fails for the second, and the archive has one entry for the
    // picture.
    for (const QString& picture : SheetPictures(folder, sheet))
        if (pictures.insert(picture).second)
            entries.push_back({ QStringLiteral("images/") + picture, folder + QStringLiteral("/images/") + picture, {} });
    const QString thumb = QStringLiteral("thumbs/") + QString::fromStdString(id) + QStringLiteral(".png");
    // A component without a thumbnail is normal; the entry is then simply left out, unlike a
    // missing sheet.
    if (QFileInfo::exists(folder + QLatin1Char('/') + thumb))
        entries.push_back({ thumb, folder + QLatin1Char('/') + thumb, {} });
    // A sheet that is not there goes as an empty entry, as the index names it.
    if (QFileInfo::exists(sheet))
        entries.push_back({ sheetName, sheet, {} });
    else
        entries.push_back({ sheetName, {}, {} });
}

// The bytes of the library's files, counted once from its folder and kept since.
qint64 LibraryBytes(TStandInStore& s, const StandInServer& server, const std::string& lib)
{
    // The count is kept in the row, so the folder is walked at most while the value is negative.
    // Upload writes 0 for its new row, so a fresh library is never walked; rows that got the
    // column later start at -1. An unknown library answers 0.
    auto row = s.QueryOne("SELECT bytes FROM libs WHERE lib_id = ?", { lib });
    qint64 bytes = row ? TStandInStore::Int((*row)[0]) : 0;
    if (bytes >= 0)
        return bytes;
    bytes = 0;
    // Hidden files count too, because an entry whose name starts with a dot is a plain name and
    // may be stored.
    QDirIterator it(LibFolder(server, lib), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += it.nextFileInfo().size();
    s.Exec("UPDATE libs SET bytes = ? WHERE lib_id = ?", { std::int64_t(bytes), lib });
    return bytes;
}

// Removes the sheet and the thumbnail. Pictures stay, since sheets of other components may name
// the same ones. A file that is absent or cannot be deleted takes nothing off the count.
void RemoveComponentFiles(TStandInStore& s, const QString& folder, const std::string& lib, const std::string& id)
{
    qint64 removed = 0;
    for (const QString& name : { QString::fromStdString(id) + QStringLiteral(".xml"),
                                 QStringLiteral("thumbs/") + QString::fromStdString(id) + QStringLiteral(".png") }) {
        const QFileInfo file(folder + QLatin1Char('/') + name);
        if (file.exists() && QFile::remove(file.filePath()))
            removed += file.size();
    }
    // Uncounted libraries must be left alone: with bytes at -1 and 500 bytes removed, MAX would
    // give 0, which LibraryBytes would take for a real count. Left at -1, the folder is counted
    // later without these files.
    if (removed > 0)
        s.Exec("UPDATE libs SET bytes = MAX(bytes - ?, 0) WHERE lib_id = ? AND bytes >= 0", { std::int64_t(removed), lib });
}

// Stores the components of an archive that the library lacks (files and rows, changed in
// `version`), and the archive's library thumbnail; answers how many components were
// added. Every component added must bring its sheet, and the library must stay within
// its bounds.
int AddComponents(TStandInStore& s, const StandInServer& server, const std::string& lib,
                  const TEntries& entries, const TIndex& index, std::int64_t version)
{
    // Deleted components are known as well, so an archive cannot bring back an ID that was once
    // deleted.
    std::set<std::string> known;
    for (const TComponentRow& c : ServerComponents(s, lib))
        known.insert(c.id);
    // The pointers lead into index.components, which stays unchanged for the whole call.
    std::vector<const TComponentRow*> fresh;
    for (const TComponentRow& c : index.components) {
        if (known.count(c.id))
            continue;
        // A component that arrives already deleted needs no sheet; it is stored for its row alone.
        if (!c.deleted && !entries.Has(QString::fromStdString(c.id) + QStringLiteral(".xml")))
            throw TCloudRefusal { KCodeRefused, "The sheet of component " + c.id + " is missing." };
        fresh.push_back(&c);
    }
    // Known IDs, deleted ones included, count with the new ones: 9,990 known and 10 new just fit,
    // an eleventh is refused.
    if (std::int64_t(known.size() + fresh.size()) > KMaxComponents)
        throw TCloudRefusal { KCodeRefused, "A library holds at most " + std::to_string(KMaxComponents) + " components." };
    const QString folder = LibFolder(server, lib);
    std::vector<QString> kept;
    qint64 grown = 0;
    // Selects what will be stored and how much the folder grows by it, without moving anything
    // yet. The refusals come before the first move, so an archive that is too large leaves the
    // library's files as they were.
    for (const auto& [name, file] : entries.Files()) {
        // The index is not kept as a file. It is built from the rows by IndexText whenever one is
        // handed out.
        if (name == QLatin1String("index.xml"))
            continue;
        // A component the library holds already keeps its files: they never change in place.
        const QString base = QFileInfo(name).completeBaseName();
        // The base name is the component's ID: "thumbs/ab.png" gives "ab". completeBaseName cuts
        // at the last dot alone, so the sheet "a.b.xml" still gives the ID "a.b". Pictures and
        // "thumb.png" pass this test and may replace a stored file.
        if (name.endsWith(QLatin1String(".xml")) || name.startsWith(QLatin1String("thumbs/")))
            if (known.count(base.toStdString()))
                continue;
        const QFileInfo there(folder + QLatin1Char('/') + name);
        // A replaced file counts by its difference: 5,000 bytes over a stored 3,000 add 2,000, and
        // a smaller file makes the sum shrink.
        grown += QFileInfo(file).size() - (there.exists() ? there.size() : 0);
        kept.push_back(name);
    }
    // This must run before the files are moved. On a library not yet counted it walks the folder,
    // and files already moved there would be counted twice, once in the walk and once in grown.
    const qint64 bytes = LibraryBytes(s, server, lib) + grown;
    if (bytes > KMaxLibraryBytes)
        throw TCloudRefusal { KCodeRefused, "A library holds at most " + std::to_string(KMaxLibraryBytes >> 20)
                                                + " MiB of files; this change would take it beyond." };
    for (const QString& name : kept)
        entries.MoveTo(name, folder + QLatin1Char('/') + name);
    // The total is written before the rows are added, because RemoveComponentFiles below subtracts
    // from the stored value.
    s.Exec("UPDATE libs SET bytes = ? WHERE lib_id = ?", { std::int64_t(bytes), lib });
    // A component that comes deleted gets its row too, so that its ID is known from now on; files
    // the archive brought for it are removed again and taken off the count.
    for (const TComponentRow* c : fresh) {
        s.Exec("INSERT INTO lib_components (lib_id, comp_id, name, isdeleted, createtime, owner, changed_in)"
               " VALUES (?, ?, ?, ?, ?, ?, ?)",
               { lib, c->id, c->name, std::int64_t(c->deleted), c->createtime, c->owner, version });
        if (c->deleted)
            RemoveComponentFiles(s, folder, lib, c->id);
    }
    return int(fresh.size());
}

void SetVersion(TStandInStore& s, const std::string& lib, std::int64_t version)
{
    s.Exec("UPDATE libs SET version = ?, updated = ? WHERE lib_id = ?", { version, personalcloud::NowMs(), lib });
}

// A new library of the caller from an uploaded library archive.

Json Upload(TStandInStore& s, const StandInServer& server, std::int64_t owner, const TEntries& entries)
{
    // COUNT(*) yields a row even when nothing matches, so the result can be used unchecked. Rows
    // that merely claim a library for sharing count as well. With 200 rows the next upload is
    // refused.
    if (TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM libs WHERE owner = ?", { owner }))[0]) >= KMaxLibraries)
        throw TCloudRefusal { KCodeRefused, "You hold as many libraries as an account may keep.", 403 };
    if (!entries.Has(QStringLiteral("index.xml")))
        throw TCloudRefusal { KCodeRefused, "The library archive has no index." };
    const TIndex index = ParseIndex(entries.Bytes(QStringLiteral("index.xml")));
    // Each upload gets a new ID, whatever ID the archive's index names, so uploading the same
    // archive twice makes two libraries.
    const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    // The row must be there before AddComponents runs, which reads and updates its byte count. The
    // explicit 0 replaces the default of -1, so the new library counts as already measured. Both
    // callers run this within a transaction.
    s.Exec("INSERT INTO libs (lib_id, owner, name, description, version, thumb, updated, bytes) VALUES (?, ?, ?, ?, 1, ?, ?, 0)",
           { id, owner, index.name, index.description, std::int64_t(entries.Has(QStringLiteral("thumb.png"))),
             personalcloud::NowMs() });
    AddComponents(s, server, id, entries, index, 1);
    return { { "id", id }, { "version", 1 } };
}

// An archive of the index text and the files of the components, each picture once,
// written outside the store's lock as a temporary file of the library; returns its name.
std::string KeepComponentsArchive(const StandInServer& server, std::int64_t account, const TLibRow& lib, const std::string& kind,
                                  const std::string& index, bool withThumb, const std::vector<TComponentRow>& components)
{
    // An entry holds a name and either the path of a file or its bytes. The index is made from
    // text and passed as bytes; the other entries name files in the library's folder, which must
    // still be there when the archive is written.
    const QString folder = LibFolder(server, lib.id);
    std::vector<TZipFileEntry> entries;
    entries.push_back({ QStringLiteral("index.xml"), {}, QByteArray::fromStdString(index) });
    if (withThumb && QFileInfo::exists(folder + QStringLiteral("/thumb.png")))
        entries.push_back({ QStringLiteral("thumb.png"), folder + QStringLiteral("/thumb.png"), {} });
    std::set<QString> pictures;
    // Deleted components stay in the index text, so the client learns of them, but bring no files.
    for (const TComponentRow& c : components)
        if (!c.deleted)
            AddComponentFiles(folder, c.id, pictures, entries);
    return personalcloud::KeepTemporaryArchive(server, account, lib.id, kind, entries, KFileFamily);
}

// The whole library as a zip, its index naming it by its cloud ID.
std::string DownloadArchive(const StandInServer& server, std::int64_t account, const TLibRow& lib,
                            const std::vector<TComponentRow>& components)
{
    // Here the library's thumbnail goes along; a sync's patch leaves it out.
    return KeepComponentsArchive(server, account, lib, "lib", IndexText(lib.id, lib, lib.version, components), true, components);
}

// ---- requests ----

// What a sync answers, but for the patch of the components the client lacks (missing),
// which is written once the store is free again.
struct TSyncAnswer {
    // Lacks "patchPath" until SyncReply has written the patch and adds it.
    Json reply;
    // Carries the version after the sync, so the patch's index shows the same version as the
    // reply.
    TLibRow lib;
    std::string rootId;
    std::vector<TComponentRow> missing;
};

// Compares the client's index with the rows and settles each component. Deletions are carried out
// on the server at once; uploads are merely asked for and come later through "/lib/patch". It runs
// within SyncReply's transaction, and the files for the client are left to the caller.
TSyncAnswer Sync(TStandInStore& s, const StandInServer& server, std::int64_t user, const StandInRequest& r)
{
    const TLibRow lib = RequireLib(s, user, Param(r, "id"), TAccess::Reader);
    // A Reader may sync too, but nothing of the client's index then changes the library.
    const bool writer = AccessOf(s, lib, user) >= TAccess::Writer;
    const StandInFile* file = UploadedFile(r);
    if (!file)
        throw TCloudRefusal { KCodeRefused, "No library index received." };
    const TIndex client = ParseIndex(file->bytes());

    std::vector<TComponentRow> server_ = ServerComponents(s, lib.id);
    // The pointers lead into server_, so that vector must not grow or be replaced while the map is
    // used. The merged index below is therefore built in a copy.
    std::map<std::string, TComponentRow*> onServer;
    for (TComponentRow& c : server_)
        onServer[c.id] = &c;
    std::set<std::string> onClient;
    auto toDelete = Json::array();
    auto toUpload = Json::array();
    std::vector<std::string> deleteOnServer;
    // Say the client has A live, B deleted and C live, and the server has B live, C deleted and D
    // live. For a writer A goes to toUpload, B to deleteOnServer and C to toDelete; D is found
    // further down as missing. A component in the same state on both sides needs nothing.
    for (const TComponentRow& c : client.components) {
        onClient.insert(c.id);
        const auto it = onServer.find(c.id);
        if (it == onServer.end()) {
            if (!c.deleted && writer)
                toUpload.push_back(c.id);
        } else if (c.deleted && !it->second->deleted) {
            if (writer)   // a reader's own delete does not reach the library
                deleteOnServer.push_back(c.id);
        } else if (!c.deleted && it->second->deleted) {
            toDelete.push_back(c.id);
        }
    }
    // Stays as it was unless this sync deletes something. Components to upload do not raise it;
    // the patch that brings them does.
    std::int64_t version = lib.version;
    const QString folder = LibFolder(server, lib.id);
    if (!deleteOnServer.empty()) {
        // All deletions of one sync share one step: three components deleted at version 7 give
        // version 8, not 10.
        version = lib.version + 1;
        for (const std::string& id : deleteOnServer) {
            s.Exec("UPDATE lib_components SET isdeleted = 1, changed_in = ? WHERE lib_id = ? AND comp_id = ?",
                   { version, lib.id, id });
            // The copy in memory must follow the table, because the merged index and the list of
            // missing components are built from it.
            onServer[id]->deleted = true;
            RemoveComponentFiles(s, folder, lib.id, id);
        }
        SetVersion(s, lib.id, version);
    }
    // What the client lacks comes as a patch.
    TSyncAnswer answer;
    for (const TComponentRow& c : server_)
        if (!c.deleted && !onClient.count(c.id))
            answer.missing.push_back(c);
    // The merged index: the server's components, then the client's it lacks (to upload,
    // or removed before they ever reached it).
    std::vector<TComponentRow> merged = server_;
    // A reader's own live components are left out of the new index, as they will not be uploaded.
    // A writer's are named in it already, before their files have arrived.
    for (const TComponentRow& c : client.components)
        if (!onServer.count(c.id) && (c.deleted || writer))
            merged.push_back(c);
    Json& reply = answer.reply;
    reply["toDelete"] = toDelete;
    reply["toUpload"] = toUpload;
    reply["newIndex"] = IndexText(client.rootId, lib, version, merged);
    reply["version"] = version;
    answer.lib = lib;
    answer.lib.version = version;
    answer.rootId = client.rootId;
    return answer;
}

// A sync: its rows are read and changed in one transaction; the patch is written after it.
StandInReply SyncReply(TStandInStore& store, const StandInServer& server, const StandInRequest& r)
{
    // The answer is declared within the inner work, so each run of that work starts from an empty
    // one. The caller is kept from the transaction because the archive is stored for that account
    // afterwards.
    return personalcloud::Refusing([&] {
        return personalcloud::WithFreshRows([&] {
            TSyncAnswer answer;
            std::int64_t caller = 0;
            store.Transaction([&] {
                caller = personalcloud::CallerOf(store, r);
                answer = Sync(store, server, caller, r);
            });
            std::string patchPath;
            // A client that lacks nothing gets an empty "patchPath" and no archive is written.
            if (!answer.missing.empty()) {
                const std::string index = IndexText(answer.rootId, answer.lib, answer.lib.version, answer.missing);
                // The patch's index lists just the missing components, under the client's own root
                // ID, whereas the reply's "newIndex" lists the merged state.
                patchPath = personalcloud::FileUrl(
                    server, KeepComponentsArchive(server, caller, answer.lib, "patch", index, false, answer.missing), KFileFamily);
            }
            answer.reply["patchPath"] = patchPath;
            return personalcloud::TopLevel(answer.reply);
        });
    });
}

Json Patch(TStandInStore& s, const StandInServer& server, std::int64_t user, const StandInRequest& r, const TEntries& entries)
{
    // The right to write is asked for again although the route's check did so: that was in an
    // earlier transaction, and the share or the library may have gone while the archive was
    // inflated.
    TLibRow lib = RequireLib(s, user, Param(r, "id"), TAccess::Writer);
    if (!entries.Has(QStringLiteral("index.xml")))
        throw TCloudRefusal { KCodeRefused, "The patch has no index." };
    const TIndex index = ParseIndex(entries.Bytes(QStringLiteral("index.xml")));
    // The new version is used for the added rows before it is known whether there will be any. If
    // nothing is added, no row has it and the library keeps its version.
    const std::int64_t next = lib.version + 1;
    int changes = AddComponents(s, server, lib.id, entries, index, next);
    // AddComponents has already stored the picture; here it is noted in the row and counted as a
    // change, so a patch with just a new library thumbnail raises the version too.
    if (entries.Has(QStringLiteral("thumb.png"))) {
        s.Exec("UPDATE libs SET thumb = 1 WHERE lib_id = ?", { lib.id });
        ++changes;
    }
    if (changes > 0) {
        // The copy is raised along with the table, since the index and the reply below are written
        // from it: a library at 7 answers 8 in both places.
        lib.version = next;
        SetVersion(s, lib.id, next);
    }
    return { { "newIndex", IndexText(index.rootId, lib, lib.version, ServerComponents(s, lib.id)) },
             { "version", lib.version } };
}

// "SharedCount" counts the users the library is shared with, not those who subscribe to it. If the
// owner's account is not found, the address is empty.
Json LibJson(TStandInStore& s, const TLibRow& lib)
{
    auto owner = s.QueryOne("SELECT email, name FROM users WHERE id = ?", { lib.owner });
    const std::int64_t shared =
        TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM lib_shares WHERE lib_id = ?", { lib.id }))[0]);
    Json j;
    j["id"] = lib.id;
    j["name"] = lib.name;
    j["description"] = lib.description;
    j["version"] = lib.version;
    j["ownerEmail"] = owner ? TStandInStore::Text((*owner)[0]) : std::string();
    j["SharedCount"] = shared;
    j["isPublic"] = lib.isPublic;
    return j;
}

// Takes the library from everyone: sharers and subscribers lose their rows, and the archives kept
// for download go with the folder. Callers must have checked for the owner. Table names cannot be
// bound as parameters, so they come from the fixed list.
void RemoveLibrary(TStandInStore& s, const StandInServer& server, const std::string& id)
{
    for (const char* table : { "lib_components", "lib_shares", "lib_subscriptions", "libs" })
        s.Exec(std::string("DELETE FROM ") + table + " WHERE lib_id = ?", { id });
    QDir(LibFolder(server, id)).removeRecursively();
    personalcloud::RemoveFilesOf(server, id, KFileFamily);
}

// The caller owns the library's sharing. A library the service does not hold yet is
// claimed by the first team member who shares it (the team client shares its own IDs).
void RequireSharingOwner(TStandInStore& s, std::int64_t user, const std::string& id, bool teamClaim)
{
    if (id.empty())
        throw TCloudRefusal { KCodeRefused, "No such library." };
    // Looks at the table directly, not through FindLib, so that rows with version 0, claimed
    // earlier for sharing alone, are found with their owner.
    auto owner = s.QueryOne("SELECT owner FROM libs WHERE lib_id = ?", { id });
    if (!owner) {
        // Without teamClaim an unknown library is simply gone. With it, the caller must belong to
        // a team before the ID can be claimed.
        if (!teamClaim || TeamOf(s, user) <= 0)
            throw TCloudRefusal { teamClaim ? KCodeRefused : KCodeGone, teamClaim ? "You are not a member of a team."
                                                                                : "The library does not exist." };
        // Version stays at its default 0, so the claim holds the sharing but the library is not
        // listed, synced or downloaded. After a normal return the user is the owner in either
        // case.
        s.Exec("INSERT INTO libs (lib_id, owner) VALUES (?, ?)", { id, user });
    } else if (TStandInStore::Int((*owner)[0]) != user) {
        throw TCloudRefusal { KCodeRefused, "Only the library's owner may change its sharing." };
    }
}

using TWork = std::function<Json(const StandInRequest&, TStandInStore&, StandInServer&, std::int64_t)>;

// The handler keeps a reference to the store, which must outlive the server's use of the route,
// and its own copy of work. The caller is determined before work runs, so work can rely on a known
// user.
StandInHandler Handler(TStandInStore& store, TWork work)
{
    return [&store, work](const StandInRequest& r, StandInServer& server) {
        return personalcloud::Guarded(store, [&] {
            return personalcloud::TopLevel(work(r, store, server, personalcloud::CallerOf(store, r)));
        });
    };
}

// A route that takes a library archive: the caller is checked (check), the archive read
// and inflated outside the store's lock, and then work runs in a transaction of its own.
StandInHandler ArchiveHandler(TStandInStore& store, const char* missing,
                              std::function<void(const StandInRequest&, TStandInStore&, std::int64_t)> check,
                              std::function<Json(const StandInRequest&, TStandInStore&, StandInServer&, std::int64_t, const TEntries&)> work)
{
    // The handler keeps the pointer missing, not a copy of its text, so it must be given a string
    // literal or something that lives as long.
    return [&store, missing, check, work](const StandInRequest& r, StandInServer& server) {
        return personalcloud::Refusing([&] {
            std::int64_t user = 0;
            // Comes before the archive is looked at, so a caller without the right is refused
            // before anything is inflated. What it found may be outdated by the second
            // transaction, so work has to check rights again where they matter.
            store.Transaction([&] {
                user = personalcloud::CallerOf(store, r);
                check(r, store, user);
            });
            const StandInFile* file = UploadedFile(r);
            if (!file)
                throw TCloudRefusal { KCodeRefused, missing };
            const QByteArray archive = file->bytes();
            // Every entry is held inflated on disk until the work is done: within the account's budget.
            const standinbounds::TInflating held(
                user, standinbounds::CheckArchive(archive, "library archive", standinbounds::KMaxLibraryInflatedBytes, KMaxEntries));
            // Declared after held and therefore destroyed before it: the unpacked entries are gone
            // by the time the account's budget is given back.
            const std::unique_ptr<TEntries> entries = Unpack(server, archive);
            StandInReply reply;
            store.Transaction([&] { reply = personalcloud::TopLevel(work(r, store, server, user, *entries)); });
            return reply;
        });
    };
}

// Serves two clients, told apart by their parameters: "emails" marks the team client, while the
// library client sends "email", "toUsers" or "userID". Ownership is settled first in either
// branch, so apply can take the user for the owner.
Json ShareChange(const StandInRequest& r, TStandInStore& s, std::int64_t user, bool share)
{
    const std::string lib = Param(r, "id");
    Json reply = Json::object();
    auto apply = [&](std::int64_t member) {
        if (member == user)
            throw TCloudRefusal { KCodeRefused, "You own this library." };
        // Sharing twice with the same member is ignored, and ending a share that does not exist
        // deletes nothing; neither is an error.
        if (share)
            s.Exec("INSERT OR IGNORE INTO lib_shares (lib_id, user_id) VALUES (?, ?)", { lib, member });
        else
            s.Exec("DELETE FROM lib_shares WHERE lib_id = ? AND user_id = ?", { lib, member });
    };
    if (r.hasField("emails") || r.hasQuery("emails")) {
        // The team client: members of the caller's team by address.
        RequireSharingOwner(s, user, lib, true);
        const std::int64_t team = TeamOf(s, user);
        for (const std::string& email : SplitList(Param(r, "emails"))) {
            // The member must be in the caller's own team; an account that exists in another team
            // is refused like an unknown address.
            auto m = s.QueryOne("SELECT id FROM users WHERE email = ? AND team_id = ?", { email, team });
            if (!m)
                throw TCloudRefusal { KCodeRefused, "Not a member of your team: " + email };
            apply(TStandInStore::Int((*m)[0]));
        }
        return reply;
    }
    RequireSharingOwner(s, user, lib, false);
    // An address is taken here for sharing alone. Unsharing goes by "userID", and the reply
    // carries the account's ID that it needs.
    if (share && (r.hasField("email") || r.hasQuery("email"))) {
        const std::string email = Param(r, "email");
        auto m = s.QueryOne("SELECT id, email FROM users WHERE email = ?", { email });
        if (!m)
            throw TCloudRefusal { KCodeRefused, "No account has the address " + email + "." };
        apply(TStandInStore::Int((*m)[0]));
        reply["user"] = { { "id", TStandInStore::Int((*m)[0]) }, { "email", TStandInStore::Text((*m)[1]) } };
        return reply;
    }
    const std::vector<std::string> ids = SplitList(share ? Param(r, "toUsers") : Param(r, "userID"));
    if (ids.empty())
        throw TCloudRefusal { KCodeRefused, "Nobody to share with." };
    for (const std::string& text : ids) {
        // The text must be a number as a whole: "12x" becomes -1 and not 12, so it cannot hit
        // account 12 by accident. The refusal then shows the text as it was sent.
        const std::int64_t id = ToInt(text, -1);
        if (!s.QueryOne("SELECT 1 FROM users WHERE id = ?", { id }))
            throw TCloudRefusal { KCodeRefused, "No such account: " + text };
        apply(id);
    }
    return reply;
}


// Marks a library public (or not) and gives it a preview address: no client call makes a
// library public. Answers false for an unknown library.
bool SetLibraryPublic(TAccountService& accounts, const std::string& id, bool isPublic, const std::string& previewUrl)
{
    // The version stays the same, so clients are not told to sync. Rows that only claim a library
    // for sharing are not matched and answer false. Existing subscriptions remain when a library
    // is made private.
    TStandInStore& s = accounts.Store();
    bool found = false;
    s.Transaction([&] {
        found = s.Exec("UPDATE libs SET is_public = ?, preview_url = ? WHERE lib_id = ? AND version > 0",
                       { std::int64_t(isPublic), previewUrl, id }) > 0;
    });
    return found;
}

// Adds the library files ("*.wfl") of the folder as public libraries of a service account,
// unless public libraries exist already. Answers how many were added.
int SeedPublicLibraries(StandInServer& server, TAccountService& accounts, const QString& folder)
{
    TStandInStore& s = accounts.Store();
    // Sorted by name, so the libraries are inserted, and later listed by rowid, in that order.
    const QStringList files = QDir(folder).entryList({ QStringLiteral("*.wfl") }, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return 0;
    bool seeded = false;
    // One public library of any owner is enough to stop the seeding, so a restart adds nothing
    // twice.
    s.Transaction([&] { seeded = s.QueryOne("SELECT 1 FROM libs WHERE is_public = 1").has_value(); });
    if (seeded)
        return 0;
    std::int64_t owner = 0;
    s.Transaction([&] {
        // The account may exist from an earlier start, for instance when each file was refused
        // then, and is used again.
        if (auto row = s.QueryOne("SELECT id FROM users WHERE email = ?", { std::string("libraries@wirefold.invalid") }))
            owner = TStandInStore::Int((*row)[0]);
    });
    // The password is a random UUID that is not stored or shown here; the account exists to own
    // the libraries.
    if (owner == 0)
        owner = accounts.AddUser("libraries@wirefold.invalid", QUuid::createUuid().toString().toStdString(), "Wirefold");
    int added = 0;
    for (const QString& name : files) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // Each file has its own transaction and its own catch, so one that is refused is reported
        // and the rest still go in. Failures other than a refusal are not caught here.
        try {
            s.Transaction([&] {
                // The unpacked entries are a temporary that lives to the end of this statement,
                // and so until Upload has moved its files.
                const Json reply = Upload(s, server, owner, *Unpack(server, bytes));
                // Upload makes a private library; it is marked public in the same transaction.
                s.Exec("UPDATE libs SET is_public = 1 WHERE lib_id = ?", { reply["id"].get<std::string>() });
            });
            ++added;
        } catch (const TCloudRefusal& refusal) {
            std::fprintf(stderr, "wirefold-services: public library %s refused: %s\n", qPrintable(name),
                         refusal.message.c_str());
        }
    }
    return added;
}

void Register(StandInServer& server, TAccountService& accounts)
{
    TStandInStore& store = accounts.Store();
    // Must precede the routes and the seeding, which use the added columns.
    CreateTables(store);

    server.addRoute("GET", "/lib/list", { Handler(store, [](const StandInRequest&, TStandInStore& s, StandInServer&, std::int64_t user) {
        auto libs = Json::array();
        // Owned and shared libraries are listed; public ones the user merely subscribes to are
        // not. The filter on version is the same as FindLib's, so the result of FindLib below can
        // be used unchecked.
        for (const auto& row : s.Query("SELECT lib_id FROM libs WHERE version > 0 AND (owner = ? OR lib_id IN"
                                       " (SELECT lib_id FROM lib_shares WHERE user_id = ?)) ORDER BY rowid", { user, user }))
            libs.push_back(LibJson(s, *FindLib(s, TStandInStore::Text(row[0]))));
        return Json { { "libs", libs } };
    }) });

    server.addRoute("GET", "/lib/publiclibs", { Handler(store, [](const StandInRequest&, TStandInStore& s, StandInServer& sv, std::int64_t user) {
        auto libs = Json::array();
        for (const auto& row : s.Query("SELECT lib_id FROM libs WHERE version > 0 AND is_public = 1 ORDER BY rowid")) {
            const TLibRow lib = *FindLib(s, TStandInStore::Text(row[0]));
            auto owner = s.QueryOne("SELECT email, name FROM users WHERE id = ?", { lib.owner });
            // Asks the folder, not the column "thumb", so the address is given only when there is
            // a file behind it.
            const bool thumb = QFileInfo::exists(LibFolder(sv, lib.id) + QStringLiteral("/thumb.png"));
            Json j = LibJson(s, lib);
            // These fields come from LibJson. The owner's address is given as "userEmail" here,
            // and every library in this list is public.
            j.erase("ownerEmail");
            j.erase("isPublic");
            j["thumbURL"] = thumb ? sv.baseUrl().toStdString() + "/lib/thumb?id=" + lib.id : std::string();
            j["userID"] = lib.owner;
            j["userName"] = owner ? TStandInStore::Text((*owner)[1]) : std::string();
            j["userEmail"] = owner ? TStandInStore::Text((*owner)[0]) : std::string();
            j["isAdded"] = s.QueryOne("SELECT 1 FROM lib_subscriptions WHERE lib_id = ? AND user_id = ?", { lib.id, user }).has_value();
            j["previewURL"] = lib.previewUrl;
            libs.push_back(j);
        }
        return Json { { "libs", libs } };
    }) });

    server.addRoute("GET", "/lib/check", { Handler(store, [](const StandInRequest& r, TStandInStore& s, StandInServer&, std::int64_t user) {
        const TLibRow lib = RequireLib(s, user, Param(r, "id"), TAccess::Reader);
        // A client at version 3 of a library at 5 must sync, one at 5 need not. Text that is no
        // number counts as 0, which is below the version of any library held, so such a client is
        // told to sync.
        return Json { { "needSync", ToInt(Param(r, "version"), 0) < lib.version } };
    }) });

    // Does not go through Handler, because the patch has to be written after the transaction has
    // ended.
    server.addRoute("POST", "/lib/sync", { [&store](const StandInRequest& r, StandInServer& sv) {
        return SyncReply(store, sv, r);
    }, false, false, KJsonBodyLimit * 8 });

    server.addRoute("POST", "/lib/patch", { ArchiveHandler(store, "No patch received.",
        [](const StandInRequest& r, TStandInStore& s, std::int64_t user) { RequireLib(s, user, Param(r, "id"), TAccess::Writer); },
        [](const StandInRequest& r, TStandInStore& s, StandInServer& sv, std::int64_t user, const TEntries& entries) {
            return Patch(s, sv, user, r, entries);
        }), false, false, KTransferBodyLimit });

    // The check is empty: a library of one's own needs no right beyond being a known caller, and
    // ArchiveHandler determines the caller itself. The limit on owned libraries is applied in
    // Upload.
    server.addRoute("POST", "/lib/upload", { ArchiveHandler(store, "No library received.",
        [](const StandInRequest&, TStandInStore&, std::int64_t) {},
        [](const StandInRequest&, TStandInStore& s, StandInServer& sv, std::int64_t user, const TEntries& entries) {
            return Upload(s, sv, user, entries);
        }), false, false, KTransferBodyLimit });

    // The rows are read in a short transaction; the archive is written after it.
    server.addRoute("GET", "/lib/download", { [&store](const StandInRequest& r, StandInServer& sv) {
        return personalcloud::Refusing([&] {
            return personalcloud::WithFreshRows([&] {
                TLibRow lib;
                std::vector<TComponentRow> components;
                std::int64_t caller = 0;
                store.Transaction([&] {
                    caller = personalcloud::CallerOf(store, r);
                    lib = RequireLib(store, caller, Param(r, "id"), TAccess::Reader);
                    components = ServerComponents(store, lib.id);
                });
                // Library and components come from the same transaction, so the version in the
                // index belongs to the components listed with it.
                return personalcloud::TopLevel(
                    { { "URL", personalcloud::FileUrl(sv, DownloadArchive(sv, caller, lib, components), KFileFamily) } });
            });
        });
    } });

    server.addRoute("GET", "/files/libfiles", { [](const StandInRequest& r, StandInServer& sv) {
        return personalcloud::ServeKeptFile(r, sv, KFileFamily);
    } });
    // A library's picture is for those who may read the library.
    server.addRoute("GET", "/lib/thumb", { [&store](const StandInRequest& r, StandInServer& sv) {
        return personalcloud::Guarded(store, [&] {
            const TLibRow lib = RequireLib(store, personalcloud::CallerOf(store, r), r.queryValue("id"), TAccess::Reader);
            const QByteArray bytes = ReadBytes(LibFolder(sv, lib.id) + QStringLiteral("/thumb.png"));
            // No thumbnail and an empty file are answered alike. A library the caller may not see
            // is refused by RequireLib before this.
            if (bytes.isEmpty())
                return StandInServer::failure(404, "No such picture.");
            StandInReply reply;
            reply.contentType = "image/png";
            reply.body = bytes.toStdString();
            return reply;
        });
    } });

    server.addRoute("POST", "/lib/addpubliclib", { Handler(store, [](const StandInRequest& r, TStandInStore& s, StandInServer&, std::int64_t user) {
        const TLibRow lib = RequireLib(s, user, Param(r, "id"), TAccess::Reader);
        // Being able to read is not enough: a member of a shared private library gets this far but
        // cannot subscribe to it. Subscribing a second time changes nothing.
        if (!lib.isPublic)
            throw TCloudRefusal { KCodeRefused, "The library is not public." };
        s.Exec("INSERT OR IGNORE INTO lib_subscriptions (lib_id, user_id) VALUES (?, ?)", { lib.id, user });
        return Json::object();
    }) });
    server.addRoute("POST", "/lib/removepubliclib", { Handler(store, [](const StandInRequest& r, TStandInStore& s, StandInServer&, std::int64_t user) {
        const std::string id = Param(r, "id");
        // Works on the caller's own row without RequireLib, so a subscription can be ended
        // whatever has become of the library.
        if (s.Exec("DELETE FROM lib_subscriptions WHERE lib_id = ? AND user_id = ?", { id, user }) == 0)
            throw TCloudRefusal { KCodeGone, "The library is not subscribed." };
        return Json::object();
    }) });

    server.addRoute("POST", "/lib/remove", { Handler(store, [](const StandInRequest& r, TStandInStore& s, StandInServer& sv, std::int64_t user) {
        const TLibRow lib = RequireLib(s, user, Param(r, "id"), TAccess::Reader);
        // The owner removes the library for everyone. Anyone else just leaves it, losing both the
        // share and the subscription; a reader of a public library who has neither still gets a
        // success.
        if (lib.owner == user) {
            RemoveLibrary(s, sv, lib.id);
        } else {
            s.Exec("DELETE FROM lib_shares WHERE lib_id = ? AND user_id = ?", { lib.id, user });
            s.Exec("DELETE FROM lib_subscriptions WHERE lib_id = ? AND user_id = ?", { lib.id, user });
        }
        return Json::object();
    }) });

    server.addRoute("POST", "/lib/share", { Handler(store, [](const StandInRequest& r, TStandInStore& s, StandInServer&, std::int64_t user) {
        return ShareChange(r, s, user, true);
    }) });
    server.addRoute("POST", "/lib/unshare", { Handler(store, [](const StandInRequest& r, TStandInStore& s, StandInServer&, std::int64_t user) {
        return ShareChange(r, s, user, false);
    }) });
    // The library client and the team client spell this path differently.
    const StandInHandler sharedUsers = Handler(store, [](const StandInRequest& r, TStandInStore& s, StandInServer&, std::int64_t user) {
        const std::string lib = Param(r, "id");
        auto users = Json::array();
        // A look claims nothing: a library the service does not hold yet has no sharers.
        if (!lib.empty() && TeamOf(s, user) > 0 && !s.QueryOne("SELECT 1 FROM libs WHERE lib_id = ?", { lib }))
            return Json { { "users", users } };
        // For a team member an unknown library was answered above, so the claim in
        // RequireSharingOwner cannot happen here. What remains is the test that the caller is the
        // owner; without a team an unknown library is answered as gone.
        RequireSharingOwner(s, user, lib, TeamOf(s, user) > 0);
        for (const auto& row : s.Query("SELECT user_id FROM lib_shares WHERE lib_id = ? ORDER BY user_id", { lib }))
            users.push_back(TAccountService::MemberRecord(s, TStandInStore::Int(row[0])));
        return Json { { "users", users } };
    });
    server.addRoute("GET", "/lib/sharedusers", { sharedUsers });
    server.addRoute("GET", "/lib/SharedUsers", { sharedUsers });

    // Test control: a library becomes public ({"id", "public", "previewURL"}).
    TAccountService* service = &accounts;
    server.addRoute("POST", "/__standin/lib/public", { [service](const StandInRequest& r, StandInServer&) {
        // With exceptions turned off, malformed JSON gives a discarded value, which is not an
        // object and so falls under the 400 below.
        const auto j = nlohmann::json::parse(r.body, nullptr, false);
        if (!j.is_object() || !j.contains("id") || !j["id"].is_string())
            return StandInServer::envelope(nullptr, 400, "An id is needed.");
        // Without "public" the library is made public, and without "previewURL" its preview
        // address is cleared.
        if (!SetLibraryPublic(*service, j["id"].get<std::string>(), j.value("public", true), j.value("previewURL", std::string())))
            return StandInServer::envelope(nullptr, 404, "No such library.");
        return StandInServer::envelope(nullptr);
    } });

    SeedStandInPublicLibraries(server, accounts);
}

} // namespace libraryroutes

void AddLibraryRoutes(StandInServer& server, TAccountService& accounts)
{
    libraryroutes::Register(server, accounts);
}
