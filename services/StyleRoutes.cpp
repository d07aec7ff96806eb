// The style-library service of the stand-in: each user's uploaded style libraries, shared
// with other users by e-mail, kept as rows (a library, its styles with the version each
// was added or deleted in) and one file per style and thumbnail. Every accepted change
// bumps the library's version by one; a sync compares the client's library file with
// the stored styles, answers the styles the client lacks as a patch archive, names those
// it must upload ("toUpload") and those deleted here that it still holds ("toDelete"), and
// applies the client's own deletions. Replies carry their fields under "payload". The
// store's lock is held only to read and change rows: archives are unpacked and written
// outside it.
#include "AccountService.h"
#include "PersonalCloudRoutes.h"
#include "StandInServer.h"
#include "StandInBounds.h"
#include "StandInQuotas.h"
#include "Tavren/Tavren.ZipRaw.h"

#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace styles {

namespace {

using Json = nlohmann::ordered_json;
using personalcloud::CallerOf;
using personalcloud::Param;
using personalcloud::SplitList;

// Kept style files ("<library>-<style>.xml" and ".png") and the archives handed out.
constexpr const char* KStyleFiles = "styles";
constexpr const char* KStyleArchives = "stylezips";
constexpr int KCodeNoLibrary = 404;
// The styles one library holds (deleted ones aside): far beyond a real library.
constexpr size_t KMaxStyles = 5000;

std::string TooManyStyles()
{
    return "A style library holds at most " + std::to_string(KMaxStyles) + " styles.";
}

struct TRefused {
    int code;
    std::string message;
};

// A style or library identifier that may name a file: letters, digits, "-" and "_".
bool IsPlainId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

bool XmlBool(const pugi::xml_node& node, const char* name)
{
    std::string v = node.attribute(name).as_string();
    for (char& c : v)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return v == "true" || v == "1" || v == "yes";
}

struct TStyleRow {
    std::string id, typeId, name, owner, createTime;
    bool deleted = false;
    bool synced = false;   // client side only: "isSync"
};

struct TLibraryFile {
    std::string rootId, name, description;
    std::vector<TStyleRow> styles;
};

TLibraryFile ParseLibraryFile(const std::string& xml)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_doctype))
        throw TRefused { 1, "The library file is not readable." };
    const pugi::xml_node root = doc.document_element();
    TLibraryFile f;
    f.rootId = root.attribute("id").as_string();
    f.name = root.attribute("name").as_string();
    f.description = root.attribute("description").as_string();
    std::set<std::string> seen;
    for (const pugi::xml_node& n : root.children("style")) {
        TStyleRow s;
        s.id = n.attribute("id").as_string();
        if (!IsPlainId(s.id) || !seen.insert(s.id).second)
            continue;
        s.typeId = n.attribute("comTypeID").as_string();
        s.name = n.attribute("name").as_string();
        s.owner = n.attribute("owner").as_string();
        s.createTime = n.attribute("createtime").as_string();
        s.deleted = XmlBool(n, "isdeleted");
        s.synced = XmlBool(n, "isSync");
        f.styles.push_back(s);
    }
    return f;
}

std::string LibraryFileXml(const TLibraryFile& f)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("lib");
    for (const TStyleRow& s : f.styles) {
        pugi::xml_node n = root.append_child("style");
        n.append_attribute("id") = s.id.c_str();
        n.append_attribute("name") = s.name.c_str();
        n.append_attribute("owner") = s.owner.c_str();
        n.append_attribute("comTypeID") = s.typeId.c_str();
        n.append_attribute("isdeleted") = s.deleted ? "True" : "False";
        n.append_attribute("createtime") = s.createTime.c_str();
        n.append_attribute("isSync") = "True";
    }
    root.append_attribute("id") = f.rootId.c_str();
    root.append_attribute("name") = f.name.c_str();
    root.append_attribute("description") = f.description.c_str();
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration);
    return out.str();
}

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

std::string StyleFileName(const std::string& lib, const std::string& style, const char* ext)
{
    return lib + "-" + style + ext;
}

struct TLibraryRow {
    std::string id, rootId, name, description;
    std::int64_t owner = 0, version = 0;
};

// The library when the caller owns it or it is shared with the caller.
TLibraryRow Accessible(TStandInStore& s, std::int64_t caller, const std::string& id)
{
    auto row = id.empty() ? std::nullopt
                          : s.QueryOne("SELECT id, root_id, name, description, owner, version FROM style_libs WHERE id = ?"
                                       " AND (owner = ? OR id IN (SELECT lib_id FROM style_shares WHERE user_id = ?))",
                                       { id, caller, caller });
    if (!row)
        throw TRefused { KCodeNoLibrary, "No such style library." };
    TLibraryRow l;
    l.id = TStandInStore::Text((*row)[0]);
    l.rootId = TStandInStore::Text((*row)[1]);
    l.name = TStandInStore::Text((*row)[2]);
    l.description = TStandInStore::Text((*row)[3]);
    l.owner = TStandInStore::Int((*row)[4]);
    l.version = TStandInStore::Int((*row)[5]);
    return l;
}

// Stored styles by identifier (deleted ones included).
std::map<std::string, TStyleRow> StoredStyles(TStandInStore& s, const std::string& lib)
{
    std::map<std::string, TStyleRow> out;
    for (const auto& row : s.Query("SELECT style_id, comTypeID, name, owner, createtime, isdeleted FROM style_items"
                                   " WHERE lib_id = ? ORDER BY rowid", { lib })) {
        TStyleRow st;
        st.id = TStandInStore::Text(row[0]);
        st.typeId = TStandInStore::Text(row[1]);
        st.name = TStandInStore::Text(row[2]);
        st.owner = TStandInStore::Text(row[3]);
        st.createTime = TStandInStore::Text(row[4]);
        st.deleted = TStandInStore::Int(row[5]) != 0;
        out[st.id] = st;
    }
    return out;
}

// A style archive within the bounds and the caller's budget, and its library file: one
// naming more styles than a library holds is refused before anything else is inflated.
struct TStyleArchive {
    standinbounds::TInflating held;
    TLibraryFile index;
    TStyleArchive(std::int64_t caller, const QByteArray& archive)
        : held(caller, standinbounds::CheckArchive(archive, "style archive", standinbounds::KMaxLibraryInflatedBytes)),
          index(IndexOf(archive))
    {
    }
    static TLibraryFile IndexOf(const QByteArray& archive)
    {
        QByteArray text;
        try {
            text = ZipEntryBytes(archive, QStringLiteral("index.xml"), standinbounds::KMaxLibraryInflatedBytes);
        } catch (const EZipRawError&) {
            throw TRefused { 1, "The archive is not readable: it holds no library file." };
        }
        TLibraryFile index = ParseLibraryFile(text.toStdString());
        if (size_t(std::count_if(index.styles.begin(), index.styles.end(), [](const TStyleRow& st) { return !st.deleted; }))
            > KMaxStyles)
            throw TRefused { 1, TooManyStyles() };
        return index;
    }
};

// The style files and thumbnails of a checked archive that its library file names, each
// inflated to a file of its own.
std::unique_ptr<standinbounds::TUnpacked> UnpackStyles(const StandInServer& server, const QByteArray& archive,
                                                       const TLibraryFile& index)
{
    std::set<QString> named;
    for (const TStyleRow& st : index.styles)
        if (!st.deleted) {
            named.insert(QString::fromStdString(st.id + ".xml"));
            named.insert(QString::fromStdString("thumbs/" + st.id + ".png"));
        }
    return std::make_unique<standinbounds::TUnpacked>(server.dataFolder(), archive, "style archive",
                                                      [&named](const QString& name) { return named.count(name) > 0; },
                                                      standinbounds::KMaxLibraryInflatedBytes,
                                                      standinbounds::KMaxLibraryInflatedBytes);
}

// Keeps the style file (and thumbnail) of every style of the library file that the
// archive brings; answers those styles. The kept files are added to kept, so that a
// change refused after can take them back.
std::vector<TStyleRow> KeepStyleFiles(const StandInServer& server, const std::string& lib,
                                      const standinbounds::TUnpacked& entries, const TLibraryFile& file, QStringList& kept)
{
    std::vector<TStyleRow> added;
    for (const TStyleRow& st : file.styles) {
        const QString xmlName = QString::fromStdString(st.id + ".xml");
        if (st.deleted || !entries.Has(xmlName))
            continue;
        kept << personalcloud::FilePath(server, StyleFileName(lib, st.id, ".xml"), KStyleFiles);
        entries.MoveTo(xmlName, kept.back());
        const QString thumb = QString::fromStdString("thumbs/" + st.id + ".png");
        if (entries.Has(thumb)) {
            kept << personalcloud::FilePath(server, StyleFileName(lib, st.id, ".png"), KStyleFiles);
            entries.MoveTo(thumb, kept.back());
        }
        added.push_back(st);
    }
    return added;
}

void AddStyleRows(TStandInStore& s, const std::string& lib, const std::vector<TStyleRow>& styles, std::int64_t version)
{
    for (const TStyleRow& st : styles)
        s.Exec("INSERT OR REPLACE INTO style_items (lib_id, style_id, comTypeID, name, owner, isdeleted, createtime, changed_in)"
               " VALUES (?, ?, ?, ?, ?, 0, ?, ?)", { lib, st.id, st.typeId, st.name, st.owner, st.createTime, version });
}

// An archive of the library file listing the styles, followed by each style's thumbnail
// and style file (the transfer layout), written once, from the kept files, outside the
// store's lock, as a temporary file of the library; returns its name.
std::string KeepStylesArchive(const StandInServer& server, std::int64_t account, const TLibraryRow& lib,
                              const std::vector<TStyleRow>& styles, const std::string& kind)
{
    TLibraryFile file;
    file.rootId = lib.rootId;
    file.name = lib.name;
    file.description = lib.description;
    file.styles = styles;
    std::vector<TZipFileEntry> entries;
    entries.reserve(2 * styles.size() + 1);
    entries.push_back({ QStringLiteral("index.xml"), {}, Bytes(LibraryFileXml(file)) });
    for (const TStyleRow& st : styles) {
        const QFileInfo thumb(personalcloud::FilePath(server, StyleFileName(lib.id, st.id, ".png"), KStyleFiles));
        if (thumb.exists() && thumb.size() > 0)
            entries.push_back({ QString::fromStdString("thumbs/" + st.id + ".png"), thumb.filePath(), {} });
        // A style file that is not there goes as an empty entry, as the library file names it.
        const QString xml = personalcloud::FilePath(server, StyleFileName(lib.id, st.id, ".xml"), KStyleFiles);
        entries.push_back({ QString::fromStdString(st.id + ".xml"), QFileInfo::exists(xml) ? xml : QString(), {} });
    }
    return personalcloud::KeepTemporaryArchive(server, account, lib.id, kind, entries, KStyleArchives);
}

void Bump(TStandInStore& s, TLibraryRow& lib)
{
    ++lib.version;
    s.Exec("UPDATE style_libs SET version = ? WHERE id = ?", { lib.version, lib.id });
}

// The request's file field "file" (else its only file); refused without one.
const StandInFile& FileOf(const StandInRequest& r)
{
    for (const StandInFile& f : r.files)
        if (f.field == "file")
            return f;
    if (r.files.empty())
        throw TRefused { 1001, "No file received." };
    return r.files.front();
}

// Runs the work, which takes the store's transactions itself; a refusal becomes an
// envelope with its code.
StandInReply Refusing(const std::function<Json()>& work)
{
    try {
        Json payload;
        try {
            payload = work();
        } catch (const TCloudRefusal& refusal) {
            throw TRefused { refusal.code, refusal.message };
        } catch (const EZipRawError& e) {
            throw TRefused { 1, "The archive is not readable: " + e.Message().toStdString() };
        }
        return StandInServer::envelope(payload);
    } catch (const TRefused& refusal) {
        return StandInServer::envelope(nullptr, refusal.code, refusal.message);
    }
}

// Runs the work in one transaction; a refusal becomes an envelope with its code.
StandInReply Run(TStandInStore& s, const std::function<Json()>& work)
{
    return Refusing([&] {
        Json payload;
        s.Transaction([&] { payload = work(); });
        return payload;
    });
}

// The addresses of a share or unshare: "emails" joined by ",", or one "email".
std::vector<std::string> Emails(const StandInRequest& r)
{
    std::vector<std::string> out = SplitList(Param(r, "emails"));
    for (const std::string& e : SplitList(Param(r, "email")))
        out.push_back(e);
    return out;
}

TLibraryRow Owned(TStandInStore& s, std::int64_t caller, const std::string& id)
{
    TLibraryRow lib = Accessible(s, caller, id);
    if (lib.owner != caller)
        throw TRefused { 1, "Only the library's owner may change its sharing." };
    return lib;
}

void CreateTables(TStandInStore& s)
{
    s.Transaction([&] {
        s.Exec("CREATE TABLE IF NOT EXISTS style_libs (id TEXT PRIMARY KEY, owner INTEGER NOT NULL, name TEXT NOT NULL,"
               " description TEXT NOT NULL, version INTEGER NOT NULL, root_id TEXT NOT NULL)");
        s.Exec("CREATE TABLE IF NOT EXISTS style_items (lib_id TEXT NOT NULL, style_id TEXT NOT NULL,"
               " comTypeID TEXT NOT NULL, name TEXT NOT NULL, owner TEXT NOT NULL, isdeleted INTEGER NOT NULL,"
               " createtime TEXT NOT NULL, changed_in INTEGER NOT NULL, PRIMARY KEY (lib_id, style_id))");
        s.Exec("CREATE TABLE IF NOT EXISTS style_shares (lib_id TEXT NOT NULL, user_id INTEGER NOT NULL,"
               " PRIMARY KEY (lib_id, user_id))");
    });
}

Json List(TStandInStore& s, std::int64_t caller)
{
    Json libs = Json::array();
    for (const auto& row : s.Query(
             "SELECT l.id, l.name, l.version, u.email, (SELECT COUNT(*) FROM style_shares WHERE lib_id = l.id),"
             " l.description FROM style_libs l JOIN users u ON u.id = l.owner"
             " WHERE l.owner = ? OR l.id IN (SELECT lib_id FROM style_shares WHERE user_id = ?) ORDER BY l.rowid",
             { caller, caller }))
        libs.push_back({ { "id", TStandInStore::Text(row[0]) }, { "name", TStandInStore::Text(row[1]) },
                         { "version", TStandInStore::Int(row[2]) }, { "ownerEmail", TStandInStore::Text(row[3]) },
                         { "sharedCount", TStandInStore::Int(row[4]) },
                         { "description", TStandInStore::Text(row[5]) } });
    return { { "libs", libs } };
}

// A new library of the caller. The archive is inflated, read and kept outside the store's
// lock, which is held only to check the caller, and to check it again and add the rows.
Json Upload(const StandInRequest& r, TStandInStore& s, const StandInServer& server)
{
    std::int64_t caller = 0;
    s.Transaction([&] { caller = CallerOf(s, r); });
    const StandInFile& upload = FileOf(r);
    const QByteArray archive = upload.bytes();
    const TStyleArchive checked(caller, archive);
    const TLibraryFile& index = checked.index;
    if (!IsPlainId(index.rootId))
        throw TRefused { 1, "The library has no usable identifier." };
    const auto entries = UnpackStyles(server, archive, index);
    TLibraryRow lib;
    lib.id = personalcloud::NewId();
    lib.rootId = index.rootId;
    lib.name = index.name;
    lib.description = index.description;
    lib.owner = caller;
    lib.version = 1;
    QStringList kept;
    try {
        const std::vector<TStyleRow> added = KeepStyleFiles(server, lib.id, *entries, index, kept);
        s.Transaction([&] {
            // A session that ended while the archive was unpacked adds nothing.
            if (CallerOf(s, r) != caller)
                throw TRefused { TAccountService::KCodeNotSignedIn, "Please sign in again." };
            if (TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM style_libs WHERE owner = ?", { caller }))[0])
                >= server.quotas().maxStyleLibraries)
                throw TRefused { 1, "You hold as many style libraries as an account may keep." };
            s.Exec("INSERT INTO style_libs (id, owner, name, description, version, root_id) VALUES (?, ?, ?, ?, 1, ?)",
                   { lib.id, caller, lib.name, lib.description, lib.rootId });
            AddStyleRows(s, lib.id, added, lib.version);
        });
    } catch (...) {
        // Nothing of a refused upload stays behind.
        for (const QString& path : kept)
            QFile::remove(path);
        throw;
    }
    return { { "id", lib.id }, { "version", lib.version } };
}

// A sync: its rows are read and changed in one transaction; the styles the client lacks
// are written as a patch after it.
Json SyncOnce(const StandInRequest& r, TStandInStore& s, const StandInServer& server)
{
    TLibraryRow lib;
    std::vector<TStyleRow> missing;
    Json payload;
    std::int64_t caller = 0;
    s.Transaction([&] {
        caller = CallerOf(s, r);
        lib = Accessible(s, caller, Param(r, "id"));
        const TLibraryFile client = ParseLibraryFile(FileOf(r).bytes().toStdString());
        const std::map<std::string, TStyleRow> stored = StoredStyles(s, lib.id);

        bool changed = false;
        // The owner's name and description travel with the library file.
        if (caller == lib.owner && (client.name != lib.name || client.description != lib.description)
            && !client.name.empty()) {
            s.Exec("UPDATE style_libs SET name = ?, description = ? WHERE id = ?", { client.name, client.description, lib.id });
            lib.name = client.name;
            lib.description = client.description;
            changed = true;
        }
        Json toUpload = Json::array(), toDelete = Json::array();
        std::vector<std::string> tombstones;
        std::set<std::string> known;
        for (const TStyleRow& st : client.styles) {
            known.insert(st.id);
            const auto it = stored.find(st.id);
            const bool here = it != stored.end() && !it->second.deleted;
            const bool goneHere = it != stored.end() && it->second.deleted;
            if (st.deleted) {
                if (here)
                    tombstones.push_back(st.id);
            } else if (goneHere) {
                toDelete.push_back(st.id);   // a deletion on either side wins
            } else if (!here) {
                toUpload.push_back(st.id);   // new on the client, or never arrived here
            }
        }
        if (changed || !tombstones.empty()) {
            Bump(s, lib);
            for (const std::string& id : tombstones)
                s.Exec("UPDATE style_items SET isdeleted = 1, changed_in = ? WHERE lib_id = ? AND style_id = ?",
                       { lib.version, lib.id, id });
        }
        for (const auto& [id, st] : stored)
            if (!st.deleted && !known.count(id))
                missing.push_back(st);
        payload = { { "version", lib.version }, { "toUpload", toUpload }, { "toDelete", toDelete } };
        for (const std::string& id : tombstones)
            for (const char* ext : { ".xml", ".png" })
                QFile::remove(personalcloud::FilePath(server, StyleFileName(lib.id, id, ext), KStyleFiles));
    });
    payload["patchPath"] =
        missing.empty() ? std::string()
                        : personalcloud::FileUrl(server, KeepStylesArchive(server, caller, lib, missing, "patch"), KStyleArchives);
    return payload;
}

Json Sync(const StandInRequest& r, TStandInStore& s, const StandInServer& server)
{
    return personalcloud::WithFreshRows([&] { return SyncOnce(r, s, server); });
}

// A patch adds the styles the library lacks. The caller is checked, and then the rows
// read and added, in two short transactions; the archive is unpacked between them.
Json Patch(const StandInRequest& r, TStandInStore& s, const StandInServer& server)
{
    std::int64_t caller = 0;
    s.Transaction([&] {
        caller = CallerOf(s, r);
        Accessible(s, caller, Param(r, "id"));
    });
    const QByteArray archive = FileOf(r).bytes();
    const TStyleArchive checked(caller, archive);
    const auto entries = UnpackStyles(server, archive, checked.index);
    TLibraryRow lib;
    s.Transaction([&] {
        // The library as it is now: another change may have come first.
        lib = Accessible(s, CallerOf(s, r), Param(r, "id"));
        // Styles deleted here stay deleted: a patch only adds what the service lacks.
        const std::map<std::string, TStyleRow> stored = StoredStyles(s, lib.id);
        TLibraryFile index = checked.index;
        std::vector<TStyleRow> fresh;
        for (const TStyleRow& st : index.styles)
            if (!stored.count(st.id))
                fresh.push_back(st);
        index.styles = fresh;
        const size_t live =
            size_t(std::count_if(stored.begin(), stored.end(), [](const auto& st) { return !st.second.deleted; }));
        if (live + size_t(std::count_if(fresh.begin(), fresh.end(), [](const TStyleRow& st) { return !st.deleted; }))
            > KMaxStyles)
            throw TRefused { 1, TooManyStyles() };
        QStringList kept;
        const std::vector<TStyleRow> added = KeepStyleFiles(server, lib.id, *entries, index, kept);
        if (!added.empty()) {
            AddStyleRows(s, lib.id, added, lib.version + 1);
            Bump(s, lib);
        }
    });
    return { { "version", lib.version } };
}

// A download: the rows are read in a short transaction, the archive written after it.
Json Download(const StandInRequest& r, TStandInStore& s, const StandInServer& server)
{
    return personalcloud::WithFreshRows([&]() -> Json {
        TLibraryRow lib;
        std::vector<TStyleRow> live;
        std::int64_t caller = 0;
        s.Transaction([&] {
            caller = CallerOf(s, r);
            lib = Accessible(s, caller, Param(r, "id"));
            for (const auto& [id, st] : StoredStyles(s, lib.id))
                if (!st.deleted)
                    live.push_back(st);
        });
        const std::string name = KeepStylesArchive(server, caller, lib, live, "lib");
        return { { "URL", personalcloud::FileUrl(server, name, KStyleArchives) }, { "version", lib.version } };
    });
}

Json Remove(const StandInRequest& r, TStandInStore& s, const StandInServer& server)
{
    const std::int64_t caller = CallerOf(s, r);
    const TLibraryRow lib = Accessible(s, caller, Param(r, "id"));
    if (lib.owner != caller) {
        s.Exec("DELETE FROM style_shares WHERE lib_id = ? AND user_id = ?", { lib.id, caller });
        return nullptr;
    }
    for (const auto& [id, st] : StoredStyles(s, lib.id))
        for (const char* ext : { ".xml", ".png" })
            QFile::remove(personalcloud::FilePath(server, StyleFileName(lib.id, id, ext), KStyleFiles));
    s.Exec("DELETE FROM style_items WHERE lib_id = ?", { lib.id });
    s.Exec("DELETE FROM style_shares WHERE lib_id = ?", { lib.id });
    s.Exec("DELETE FROM style_libs WHERE id = ?", { lib.id });
    personalcloud::RemoveFilesOf(server, lib.id, KStyleArchives);
    return nullptr;
}

// A member as the team lists answer one; an account outside any team counts as a member.
Json Member(const TSqlRow& row)
{
    const std::string role = TStandInStore::Text(row[3]);
    return { { "id", TStandInStore::Int(row[0]) }, { "name", TStandInStore::Text(row[1]) },
             { "email", TStandInStore::Text(row[2]) }, { "teamRole", role.empty() ? std::string("member") : role },
             { "teamGroup", TStandInStore::Int(row[4]) }, { "teamGroupName", "" } };
}

Json SharedUsers(const StandInRequest& r, TStandInStore& s)
{
    const TLibraryRow lib = Accessible(s, CallerOf(s, r), Param(r, "id"));
    Json users = Json::array();
    for (const auto& row : s.Query("SELECT id, name, email, team_role, team_group FROM users WHERE id IN"
                                   " (SELECT user_id FROM style_shares WHERE lib_id = ?) ORDER BY id", { lib.id }))
        users.push_back(Member(row));
    return { { "users", users } };
}

Json Share(const StandInRequest& r, TStandInStore& s, bool share)
{
    const std::int64_t caller = CallerOf(s, r);
    const TLibraryRow lib = Owned(s, caller, Param(r, "id"));
    const std::vector<std::string> emails = Emails(r);
    if (emails.empty())
        throw TRefused { 1, "No member given." };
    for (const std::string& email : emails) {
        auto user = s.QueryOne("SELECT id FROM users WHERE email = ? COLLATE NOCASE", { email });
        if (!user)
            throw TRefused { 1, "No such user: " + email };
        const std::int64_t id = TStandInStore::Int((*user)[0]);
        if (id == caller)
            continue;   // the owner has the library anyway
        if (share)
            s.Exec("INSERT OR IGNORE INTO style_shares (lib_id, user_id) VALUES (?, ?)", { lib.id, id });
        else
            s.Exec("DELETE FROM style_shares WHERE lib_id = ? AND user_id = ?", { lib.id, id });
    }
    return nullptr;
}

} // namespace

void Register(StandInServer& server, TAccountService& accounts)
{
    TStandInStore* db = &accounts.Store();
    CreateTables(*db);
    const auto route = [&server, db](const char* method, const char* path,
                                      std::function<Json(const StandInRequest&, TStandInStore&, StandInServer&)> work,
                                      size_t maxBody = KJsonBodyLimit) {
        server.addRoute(method, path, { [db, work](const StandInRequest& r, StandInServer& sv) {
                                           return Run(*db, [&] { return work(r, *db, sv); });
                                       },
                                        false, false, maxBody });
    };
    route("GET", "/style/list", [](const StandInRequest& r, TStandInStore& s, StandInServer&) { return List(s, CallerOf(s, r)); });
    route("GET", "/style/check", [](const StandInRequest& r, TStandInStore& s, StandInServer&) {
        const TLibraryRow lib = Accessible(s, CallerOf(s, r), Param(r, "id"));
        std::int64_t version = 0;
        try {
            version = std::stoll(Param(r, "version"));
        } catch (const std::exception&) {
            version = 0;   // an unreadable version is one that needs a sync
        }
        return Json { { "needSync", version < lib.version }, { "version", lib.version } };
    });
    // The routes that write or unpack an archive take the store's transactions themselves.
    const auto unlocked = [&server, db](const char* method, const char* path,
                                        Json (*work)(const StandInRequest&, TStandInStore&, const StandInServer&),
                                        size_t maxBody = KJsonBodyLimit) {
        server.addRoute(method, path, { [db, work](const StandInRequest& r, StandInServer& sv) {
                                           return Refusing([&] { return work(r, *db, sv); });
                                       },
                                        false, false, maxBody });
    };
    unlocked("POST", "/style/sync", Sync, KTransferBodyLimit);
    unlocked("POST", "/style/patch", Patch, KTransferBodyLimit);
    unlocked("POST", "/style/upload", Upload, KTransferBodyLimit);
    for (const char* method : { "POST", "GET" }) {
        route(method, "/style/remove", Remove);
        unlocked(method, "/style/download", Download);
    }
    // The Parts spell the shared-users path in more than one way.
    for (const char* path : { "/style/sharedUsers", "/style/sharedusers", "/style/SharedUsers" })
        route("GET", path, [](const StandInRequest& r, TStandInStore& s, StandInServer&) { return SharedUsers(r, s); });
    route("POST", "/style/share", [](const StandInRequest& r, TStandInStore& s, StandInServer&) { return Share(r, s, true); });
    route("POST", "/style/unshare", [](const StandInRequest& r, TStandInStore& s, StandInServer&) { return Share(r, s, false); });
    server.addRoute("GET", std::string("/files/") + KStyleArchives, { [](const StandInRequest& r, StandInServer& sv) {
        return personalcloud::ServeKeptFile(r, sv, KStyleArchives);
    } });
}

} // namespace styles

void AddStyleRoutes(StandInServer& server, TAccountService& accounts)
{
    styles::Register(server, accounts);
}
