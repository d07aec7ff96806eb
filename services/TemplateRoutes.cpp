// The template service of the stand-in. Lists answer under "payload" ("samples",
// "templates", or "pages" with "total"); a download answers the address of the file,
// which "/files/templates" serves.
#include "TemplateRoutes.h"
#include "AccountService.h"
#include "PersonalCloudRoutes.h"
#include "StandInBounds.h"
#include "StandInQuotas.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "StandInDisk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <pugixml.hpp>

#include <algorithm>
#include <charconv>

namespace templates {

namespace {

using Json = nlohmann::ordered_json;

// Templates one account may upload.
constexpr std::int64_t KMaxTemplatesPerAccount = 200;

// TemplateJson reads these columns by position, from row[0] for id to row[17] for update_time, so
// a column added or moved here must be matched there. The text ends before any WHERE, and each
// list appends its own filter and order. The file column is left out: Download looks it up by
// itself.
constexpr const char* KColumns =
    "SELECT id, kind, name, platform, width, height, is_landscape, description, author_name, project_version,"
    " page_version, thumb, category_id, page_count, content_category_id, layout_category_id, add_time, update_time"
    " FROM templates";

// Creates the folder on demand, so writers and readers need no setup step; mkpath also succeeds
// when the folder is already there.
QString Folder(const StandInServer& server)
{
    const QString folder = server.dataFolder() + QStringLiteral("/templates");
    QDir().mkpath(folder);
    return folder;
}

// An empty name means that no file was kept, as with a template without a picture, and gives an
// empty address instead of a link with no name in it. Otherwise the name goes into the query as it
// stands.
std::string FileUrl(const StandInServer& server, const std::string& name)
{
    return name.empty() ? std::string() : server.baseUrl().toStdString() + "/files/templates?name=" + name;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    standindisk::SaveWholeFile(path, bytes.constData(), bytes.size());
}

// Keeps bytes under a new plain name in the folder; returns the name.
std::string Keep(const StandInServer& server, const std::string& extension, const QByteArray& bytes)
{
    // With the extensions passed here (.wf, .wz, .png), such a name never matches the
    // "template-*.zip" pattern by which CreateUploadTable finds whole uploads.
    const std::string name = "t" + personalcloud::RandomName() + extension;
    WriteFile(Folder(server) + QLatin1Char('/') + QString::fromStdString(name), bytes);
    return name;
}

// Milliseconds since 1970 become ISO text in UTC: 0 gives "1970-01-01T00:00:00.000Z". The result
// does not depend on the time zone of the machine.
std::string TimeText(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(Qt::ISODateWithMs).toStdString();
}

// Turns one row selected with KColumns into the object that the lists answer. File names become
// full addresses here, so the store holds bare names and stays valid when the base address
// changes.
Json TemplateJson(const TSqlRow& row, const StandInServer& server)
{
    const std::string kind = TStandInStore::Text(row[1]);
    Json t = { { "id", TStandInStore::Text(row[0]) },
               { "name", TStandInStore::Text(row[2]) },
               { "platform", TStandInStore::Text(row[3]) },
               { "width", TStandInStore::Int(row[4]) },
               { "height", TStandInStore::Int(row[5]) },
               { "is_landscape", TStandInStore::Int(row[6]) },
               { "description", TStandInStore::Text(row[7]) },
               { "author_name", TStandInStore::Text(row[8]) },
               { "project_version", TStandInStore::Text(row[9]) },
               { "page_version", TStandInStore::Text(row[10]) },
               { "thumb_URL", FileUrl(server, TStandInStore::Text(row[11])) } };
    // A page is sorted by content and by layout and carries two category numbers; the other kinds
    // have one category, a page count and the address of a preview page.
    if (kind == "page") {
        t["content_category_id"] = TStandInStore::Int(row[14]);
        t["layout_category_id"] = TStandInStore::Int(row[15]);
    } else {
        t["preview_URL"] = server.baseUrl().toStdString() + "/template/view?id=" + TStandInStore::Text(row[0]);
        t["category_id"] = TStandInStore::Int(row[12]);
        t["page_count"] = TStandInStore::Int(row[13]);
    }
    t["addtime"] = TimeText(TStandInStore::Int(row[16]));
    t["updatetime"] = TimeText(TStandInStore::Int(row[17]));
    return t;
}

// Runs at each start, so both statements leave existing tables alone. Category numbers are unique
// only within their type: the same id may stand under two types. The owner of a template may be
// NULL, which is how Insert stores a template that belongs to no account.
void CreateTables(TStandInStore& s)
{
    s.Transaction([&] {
        s.Exec("CREATE TABLE IF NOT EXISTS template_categories (type TEXT NOT NULL, id INTEGER NOT NULL, name TEXT NOT NULL,"
               " PRIMARY KEY (type, id))");
        s.Exec("CREATE TABLE IF NOT EXISTS templates (id TEXT PRIMARY KEY, kind TEXT NOT NULL, name TEXT NOT NULL,"
               " platform TEXT NOT NULL, width INTEGER NOT NULL, height INTEGER NOT NULL, is_landscape INTEGER NOT NULL,"
               " description TEXT NOT NULL, author_name TEXT NOT NULL, project_version TEXT NOT NULL,"
               " page_version TEXT NOT NULL, thumb TEXT NOT NULL, file TEXT NOT NULL, category_id INTEGER NOT NULL,"
               " page_count INTEGER NOT NULL, content_category_id INTEGER NOT NULL, layout_category_id INTEGER NOT NULL,"
               " add_time INTEGER NOT NULL, update_time INTEGER NOT NULL, owner INTEGER)");
    });
}

// Every upload that is kept, listed or not, with its owner and the bytes its files take.
void CreateUploadTable(TStandInStore& s, const StandInServer& server)
{
    // Tells whether this call created the table. The look into sqlite_master has to come before
    // the CREATE, after which the table would be found in any case.
    bool made = false;
    s.Transaction([&] {
        made = !s.QueryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'template_uploads'");
        s.Exec("CREATE TABLE IF NOT EXISTS template_uploads (name TEXT PRIMARY KEY, owner INTEGER, bytes INTEGER NOT NULL,"
               " add_time INTEGER NOT NULL)");
    });
    // The folder is scanned only in the run that creates the table; later uploads add their own
    // rows. Without a data folder the path would start at the root of the file system, so nothing
    // is scanned.
    if (!made || server.dataFolder().isEmpty())
        return;
    // Uploads kept before they were counted are counted now, as no one's.
    const QFileInfoList kept = QDir(Folder(server)).entryInfoList({ QStringLiteral("template-*.zip") }, QDir::Files);
    // The key is the file name without ".zip", the same form that Upload stores:
    // "template-abc.zip" is entered as "template-abc". A NULL owner never equals a bound account
    // number, so these rows count against no one's quota.
    s.Transaction([&] {
        for (const QFileInfo& f : kept)
            s.Exec("INSERT OR IGNORE INTO template_uploads (name, owner, bytes, add_time) VALUES (?, NULL, ?, ?)",
                   { f.completeBaseName().toStdString(), std::int64_t(f.size()), f.lastModified().toMSecsSinceEpoch() });
    });
}

// The values of one row on their way to Insert, filled by Listed from an upload's form or by Seed
// from seed.json. The members thumb and file hold plain names in the template folder, not paths,
// and the files are written before the row is. An owner of 0 means no account.
struct TNewTemplate {
    std::string kind, name, platform = "WtMobile", description, author, projectVersion, pageVersion, thumb, file;
    std::int64_t width = 0, height = 0, landscape = 0, category = 0, pageCount = 0, content = 0, layout = 0, owner = 0;
};

// Opens no transaction of its own: both callers run it inside theirs, so that it commits or rolls
// back with their other statements. Returns the new id, which the caller needs for the template's
// address.
std::string Insert(TStandInStore& s, const TNewTemplate& t)
{
    const std::string id = personalcloud::NewId();
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    // The values are bound in the order of the column list, so the two must change together. Both
    // times start out equal, and owner 0 is written as NULL.
    s.Exec("INSERT INTO templates (id, kind, name, platform, width, height, is_landscape, description, author_name,"
           " project_version, page_version, thumb, file, category_id, page_count, content_category_id,"
           " layout_category_id, add_time, update_time, owner) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           { id, t.kind, t.name, t.platform, t.width, t.height, t.landscape, t.description, t.author, t.projectVersion,
             t.pageVersion, t.thumb, t.file, t.category, t.pageCount, t.content, t.layout, now, now,
             t.owner ? TSqlValue(t.owner) : TSqlValue(nullptr) });
    return id;
}

// A number from a form field; 0 for anything else.
std::int64_t Number(const std::string& text)
{
    // std::stoll reads leading digits and ignores what follows, so "12px" gives 12. Text without a
    // leading number, or a number too large for 64 bits, makes it throw, and both end as 0.
    try {
        return text.empty() ? 0 : std::stoll(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// The page of a list asked for. A number beyond any list, however large, is a page past
// its end (whose offset still fits), never one that wraps round to another page.
std::int64_t PageIndex(const std::string& text)
{
    // Large enough to lie past any real list, small enough for the offset in Pages: with the
    // largest size of 100, (1000000000 - 1) * 100 is 99999999900, far inside 64 bits.
    constexpr std::int64_t KPastTheEnd = 1000000000;
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    // std::from_chars reports overflow separately from text that is no number, which Number cannot
    // do. The two cases need different answers here: a huge number is a page past the end, while
    // garbage means the first page.
    const auto [stop, error] = std::from_chars(text.data(), end, v);
    if (error == std::errc::result_out_of_range && !text.empty() && text.front() != '-')
        return KPastTheEnd;
    // Reached by empty text, by trailing characters such as "3x", and by negative numbers too
    // small for 64 bits. All of these ask for page 1.
    if (error != std::errc() || stop != end)
        return 1;
    // Pages count from 1, so 0 and negative numbers also become 1, which keeps the offset in Pages
    // from going below zero.
    return std::clamp<std::int64_t>(v, 1, KPastTheEnd);
}

// A type without categories, or a request that names none on record, gets an empty list and not an
// error.
StandInReply Categories(const StandInRequest& r, TStandInStore& s)
{
    Json list = Json::array();
    s.Transaction([&] {
        for (const auto& row : s.Query("SELECT id, name FROM template_categories WHERE type = ? ORDER BY id",
                                       { personalcloud::Param(r, "type") }))
            list.push_back({ { "id", TStandInStore::Int(row[0]) }, { "name", TStandInStore::Text(row[1]) } });
    });
    return StandInServer::envelope(list);
}

// Answers the whole list of one kind without paging, under the key given by field. Rows inserted
// in the same millisecond, as seeded ones can be, share their add_time; rowid then keeps them in
// order of insertion.
StandInReply List(TStandInStore& s, const StandInServer& server, const char* kind, const char* field)
{
    Json list = Json::array();
    s.Transaction([&] {
        for (const auto& row : s.Query(std::string(KColumns) + " WHERE kind = ? ORDER BY add_time, rowid", { kind }))
            list.push_back(TemplateJson(row, server));
    });
    return StandInServer::envelope({ { field, list } });
}

StandInReply Pages(const StandInRequest& r, TStandInStore& s, const StandInServer& server)
{
    const std::int64_t index = PageIndex(personalcloud::Param(r, "index"));
    // A missing or unreadable size arrives as 0 and is raised to 1; 500 is cut to 100. The upper
    // bound is also what PageIndex relies on to keep the offset in range.
    const std::int64_t size = std::clamp<std::int64_t>(Number(personalcloud::Param(r, "size")), 1, 100);
    Json pages = Json::array();
    std::int64_t total = 0;
    s.Transaction([&] {
        // COUNT(*) yields a row even for an empty table, so the result can be dereferenced without
        // a check. Counting and reading share one transaction, so that the total belongs to the
        // same state as the page.
        total = TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM templates WHERE kind = 'page'"))[0]);
        // Index 3 with size 20 gives an offset of 40, which skips the first two pages. An offset
        // past the end gives an empty list, still with the true total.
        for (const auto& row : s.Query(std::string(KColumns) + " WHERE kind = 'page' ORDER BY add_time, rowid LIMIT ? OFFSET ?",
                                       { size, (index - 1) * size }))
            pages.push_back(TemplateJson(row, server));
    });
    return StandInServer::envelope({ { "pages", pages }, { "total", total } });
}

// Answers where the file is, not the file itself; the client fetches that from /files/templates in
// a second request. The flag pages keeps the two download routes apart: the id of a page asked for
// at /template/download is answered as not existing, and the reverse.
StandInReply Download(const StandInRequest& r, TStandInStore& s, const StandInServer& server, bool pages)
{
    std::optional<TSqlRow> row;
    s.Transaction([&] {
        row = s.QueryOne(std::string("SELECT file FROM templates WHERE id = ? AND ") + (pages ? "kind = 'page'" : "kind <> 'page'"),
                         { personalcloud::Param(r, "id") });
    });
    if (!row)
        return StandInServer::envelope(nullptr, 1, "The template does not exist.");
    return StandInServer::envelope({ { "URL", FileUrl(server, TStandInStore::Text((*row)[0])) } });
}

// The picture of the first page a template archive lists.
QByteArray FirstPagePicture(const QByteArray& zip)
{
    try {
        const QByteArray index = ZipEntryBytes(zip, QStringLiteral("pages/pages.xml"));
        pugi::xml_document doc;
        if (!doc.load_buffer(index.constData(), size_t(index.size())))
            return {};
        // pugixml returns empty nodes and attributes for whatever is missing, so the chain needs
        // no checks between its steps: an index without pages simply gives an empty name.
        const std::string thumb = doc.child("pages").child("pageitem").attribute("thumbfile").value();
        // The name comes from inside the archive. With separators refused, the lookup below stays
        // among the entries directly under "pages/".
        if (thumb.empty() || thumb.find_first_of("/\\") != std::string::npos)
            return {};
        return ZipEntryBytes(zip, QStringLiteral("pages/") + QString::fromStdString(thumb));
    } catch (const EZipRawError&) {
        return {};   // a template without pictures keeps the client's placeholder
    }
}

StandInReply Listed(const StandInRequest& r, TStandInStore& s, StandInServer& server, const QByteArray& archive,
                    std::int64_t owner, const std::string& stored, std::vector<std::string>& files);

// A template upload of a signed-in user: the archive and the form's fields are kept as
// they came, and the project in it ("data.wf") joins the list of its kind.
StandInReply Upload(const StandInRequest& r, TStandInStore& s, TAccountService& accounts, StandInServer& server)
{
    // The archive is recognised by the signature that starts a zip file, not by its form field or
    // file name. The first match wins, and the pointer refers into r.files, so it is valid as long
    // as the request is.
    const StandInFile* zip = nullptr;
    for (const StandInFile& f : r.files)
        if (f.startsWith("PK\x03\x04")) {
            zip = &f;
            break;
        }
    if (!zip)
        return StandInServer::envelope(nullptr, 1001, "No template archive received.");
    const std::string token = personalcloud::Param(r, "Token");
    // An owner of 0 stands for not signed in, whether the token is absent or belongs to no one.
    // The check comes before anything is written, so these early returns have nothing to clean up.
    const std::int64_t owner = token.empty() ? 0 : accounts.UserOfToken(token);
    if (!owner)
        return StandInServer::envelope(nullptr, TAccountService::KCodeNotSignedIn, "Please sign in again.");
    const QByteArray archive = zip->bytes();
    // Its address is all a download needs: a name that no one guesses.
    const std::string stored = "template-" + personalcloud::RandomName();
    const QString folder = Folder(server);
    // Every file this upload may leave on disk. Listed appends the project and the picture as it
    // keeps them, so removeAll and the final byte count cover those as well.
    std::vector<std::string> files { stored + ".zip", stored + ".json" };
    // Texts that are no UTF-8 are kept replaced, as the replies are.
    const QByteArray fields = QByteArray::fromStdString(
        PairsObject(r.fields).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    bool counted = false;
    // May run at any stage: removing a file that was not written yet merely fails without effect,
    // and the row is deleted only once counted says that it was inserted.
    const auto removeAll = [&] {
        for (const std::string& name : files)
            QFile::remove(folder + QLatin1Char('/') + QString::fromStdString(name));
        if (counted)
            s.Transaction([&] { s.Exec("DELETE FROM template_uploads WHERE name = ?", { stored }); });
    };
    try {
        // The limits on the archive are checked before the quota row, the files and the reading of
        // entries in Listed, so an archive refused here has cost no room.
        standinbounds::CheckArchive(archive, "template archive", standinbounds::KMaxLibraryInflatedBytes);
        // Counted before anything is kept, listed or not: an account keeps so many uploads
        // and so many bytes of them.
        s.Transaction([&] {
            // SUM over no rows is NULL, which COALESCE turns into 0 for an account's first upload.
            // Check and insert share one transaction, and a refusal thrown inside it leaves before
            // the new row is added.
            const TSqlRow mine = *s.QueryOne("SELECT COUNT(*), COALESCE(SUM(bytes), 0) FROM template_uploads WHERE owner = ?",
                                             { owner });
            // The new upload is not in the count yet, hence >=: with a limit of 3, an account that
            // has 2 may add one more, and an account that has 3 is refused.
            if (TStandInStore::Int(mine[0]) >= server.quotas().maxTemplateUploads)
                throw TCloudRefusal { personalcloud::KCodeRefused, "You have uploaded as many templates as an account may ("
                                                                       + std::to_string(server.quotas().maxTemplateUploads) + ")." };
            // Filling the room exactly is allowed, since only a sum above the limit is refused.
            // The shift by 20 turns bytes into MiB for the message: 52428800 becomes 50.
            if (TStandInStore::Int(mine[1]) + archive.size() > server.quotas().maxTemplateBytes)
                throw TCloudRefusal { personalcloud::KCodeRefused, "Your templates take as much room as an account may ("
                                                                       + std::to_string(server.quotas().maxTemplateBytes >> 20) + " MiB)." };
            // Enters the size of the archive alone for now; the other files do not exist yet, and
            // their bytes are added once they do.
            s.Exec("INSERT INTO template_uploads (name, owner, bytes, add_time) VALUES (?, ?, ?, ?)",
                   { stored, owner, std::int64_t(archive.size()), QDateTime::currentMSecsSinceEpoch() });
            counted = true;
        });
        zip->keepAs(folder + QLatin1Char('/') + QString::fromStdString(files[0]));
        WriteFile(folder + QLatin1Char('/') + QString::fromStdString(files[1]), fields);
        // Has to come before the bytes are summed, because it extends files. A refusal or failure
        // inside it reaches the handlers below, which then also remove what it kept.
        StandInReply reply = Listed(r, s, server, archive, owner, stored, files);
        qint64 bytes = 0;
        for (const std::string& name : files)
            bytes += standinquota::FileBytes(folder + QLatin1Char('/') + QString::fromStdString(name));
        // Replaces the first figure with the size of all files of the upload, so the account's
        // next upload is measured against what is really on disk.
        s.Transaction([&] { s.Exec("UPDATE template_uploads SET bytes = ? WHERE name = ?", { std::int64_t(bytes), stored }); });
        return reply;
    } catch (const TCloudRefusal& refusal) {
        // The cleanup comes first, then the refusal becomes a normal reply that carries its own
        // code, message and HTTP status.
        removeAll();
        StandInReply refused = StandInServer::envelope(nullptr, refusal.code, refusal.message);
        refused.status = refusal.status;
        return refused;
    } catch (...) {
        // Nothing of an upload that failed stays behind.
        removeAll();
        throw;
    }
}

// The project of a kept template upload ("data.wf") joins the list of its kind.
StandInReply Listed(const StandInRequest& r, TStandInStore& s, StandInServer& server, const QByteArray& archive,
                    std::int64_t owner, const std::string& stored, std::vector<std::string>& files)
{
    // Stays empty when the archive has no readable "data.wf" or an empty one. Then no template row
    // is added, the upload itself stays kept and counted, and the reply carries an empty id.
    QByteArray project;
    bool listed = true;
    try {
        project = ZipEntryBytes(archive, QStringLiteral("data.wf"));
    } catch (const EZipRawError&) {
        // Kept as it came, but without a project there is nothing to list.
        listed = false;
    }
    std::string id;
    if (listed && !project.isEmpty()) {
        bool full = false;
        // A second limit beside the upload quota: this one counts an account's rows in the lists,
        // while the quota also counts uploads that were never listed.
        s.Transaction([&] {
            full = TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM templates WHERE owner = ?", { owner }))[0])
                >= KMaxTemplatesPerAccount;
        });
        // Thrown after the archive is on disk and counted; Upload catches it, takes both back and
        // answers with status 403.
        if (full)
            throw TCloudRefusal { personalcloud::KCodeRefused, "You have uploaded as many templates as an account may.", 403 };
        const std::string type = personalcloud::Param(r, "type");
        TNewTemplate t;
        // A type that is unknown or missing counts as an ordinary template. The resulting kind
        // decides the list the entry appears in, the download route that finds it and the
        // extension of its file.
        t.kind = type == "ttSampleTemplate" ? "sample" : type == "ttPageTemplate" ? "page" : "template";
        t.name = personalcloud::Param(r, "name");
        t.platform = personalcloud::Param(r, "platform");
        t.width = Number(personalcloud::Param(r, "width"));
        t.height = Number(personalcloud::Param(r, "height"));
        // Only the exact spelling "True" sets the flag; "true" or "1" leaves it at 0.
        t.landscape = personalcloud::Param(r, "islandscape") == "True" ? 1 : 0;
        t.description = personalcloud::Param(r, "description");
        t.projectVersion = personalcloud::Param(r, "projectVersion");
        t.pageVersion = personalcloud::Param(r, "pageVersion");
        t.pageCount = Number(personalcloud::Param(r, "pageCount"));
        t.category = Number(personalcloud::Param(r, "categoryID"));
        // The form has a single category. For a page it is answered as content_category_id, while
        // layout_category_id stays 0; the other kinds answer category itself.
        t.content = t.category;
        t.owner = owner;
        t.file = Keep(server, t.kind == "page" ? ".wz" : ".wf", project);
        // Noted right after the file is written and before the next step that can throw, so that a
        // failure while the picture is read or the row inserted still removes it.
        files.push_back(t.file);
        const QByteArray picture = FirstPagePicture(archive);
        // A template without a picture keeps an empty name, which FileUrl later answers as an
        // empty address.
        t.thumb = picture.isEmpty() ? std::string() : Keep(server, ".png", picture);
        if (!t.thumb.empty())
            files.push_back(t.thumb);
        s.Transaction([&] {
            if (t.owner) {
                // The author is the account's name, or its email when the name is empty. It is
                // copied into the row, so a later change of the account does not alter templates
                // already listed.
                auto user = s.QueryOne("SELECT name, email FROM users WHERE id = ?", { t.owner });
                if (user)
                    t.author = TStandInStore::Text((*user)[0]).empty() ? TStandInStore::Text((*user)[1])
                                                                        : TStandInStore::Text((*user)[0]);
            }
            id = Insert(s, t);
        });
    }
    const std::string view = server.baseUrl().toStdString() + "/template/view?id=" + id;
    // One address only: the client reads its keys without regard to case.
    return StandInServer::envelope({ { "name", stored }, { "URL", view }, { "id", id } });
}

StandInReply ServeFile(const StandInRequest& r, StandInServer& server)
{
    const std::string name = r.queryValue("name");
    // The name comes from the request and is joined to the folder, so whatever could lead out of
    // it is refused: the dot names, both kinds of separator, and a zero byte, at which some file
    // functions would end the name.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos
        || name.find('\0') != std::string::npos)
        return StandInServer::failure(400, "Bad file name.");
    return StandInServer::fileReply(Folder(server) + QLatin1Char('/') + QString::fromStdString(name),
                                    name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 ? "image/png"
                                                                                                   : "application/octet-stream");
}

} // namespace

// Fills an empty store from seed.json and the files beside it, and returns the number of templates
// added. It returns 0 without changes when the file is missing, is no JSON object, or the store
// already holds a template, so repeated starts do not add the seed twice. The tables must exist
// before the call.
int Seed(StandInServer& server, TAccountService& accounts, const QString& folder)
{
    QFile file(folder + QStringLiteral("/seed.json"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // With exceptions switched off, broken JSON yields a discarded value, which the test for an
    // object below turns away together with arrays and plain values.
    const Json seed = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!seed.is_object())
        return 0;
    TStandInStore& s = accounts.Store();
    bool empty = true;
    // Any template counts, uploaded ones included: once a user's template is listed, the seed is
    // no longer applied.
    s.Transaction([&] { empty = TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM templates"))[0]) == 0; });
    if (!empty)
        return 0;
    // A key that is missing or of another type reads as empty text, and as 0 in the helper after
    // it, so one odd field does not stop the seed.
    const auto text = [](const Json& o, const char* k) { return o.contains(k) && o[k].is_string() ? o[k].get<std::string>() : std::string(); };
    const auto number = [](const Json& o, const char* k) { return o.contains(k) && o[k].is_number_integer() ? o[k].get<std::int64_t>() : 0; };
    const auto bytesOf = [&](const std::string& name) {
        QFile f(folder + QLatin1Char('/') + QString::fromStdString(name));
        // The test for separators stands first, so a name that points outside the seed folder is
        // never opened.
        return name.find_first_of("/\\") == std::string::npos && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    std::vector<TNewTemplate> rows;
    if (seed.contains("templates") && seed["templates"].is_array())
        for (const Json& e : seed["templates"]) {
            if (!e.is_object())
                continue;
            const QByteArray project = bytesOf(text(e, "file"));
            // An entry whose project cannot be read is left out, since its download would have
            // nothing to serve; the entries after it still go in.
            if (project.isEmpty())
                continue;
            TNewTemplate t;
            // Taken as written. Only "sample", "template" and "page" are asked for by the list
            // routes, so an entry of another kind appears in none of them.
            t.kind = text(e, "kind");
            t.name = text(e, "name");
            t.platform = text(e, "platform");
            t.width = number(e, "width");
            t.height = number(e, "height");
            t.landscape = number(e, "is_landscape");
            t.description = text(e, "description");
            t.author = text(e, "author_name");
            t.projectVersion = text(e, "project_version");
            t.pageVersion = text(e, "page_version");
            t.category = number(e, "category_id");
            t.pageCount = number(e, "page_count");
            t.content = number(e, "content_category_id");
            t.layout = number(e, "layout_category_id");
            // Copied into the template folder under a new name, so the seed folder is not needed
            // once seeding is done.
            t.file = Keep(server, t.kind == "page" ? ".wz" : ".wf", project);
            const QByteArray thumb = bytesOf(text(e, "thumb"));
            t.thumb = thumb.isEmpty() ? std::string() : Keep(server, ".png", thumb);
            rows.push_back(t);
        }
    // The files are in place before this point, so the transaction holds database work only, and
    // categories and templates appear together. A category listed twice keeps its last name.
    s.Transaction([&] {
        if (seed.contains("categories") && seed["categories"].is_array())
            for (const Json& c : seed["categories"])
                if (c.is_object())
                    s.Exec("INSERT OR REPLACE INTO template_categories (type, id, name) VALUES (?, ?, ?)",
                           { text(c, "type"), number(c, "id"), text(c, "name") });
        for (const TNewTemplate& t : rows)
            Insert(s, t);
    });
    // Counts templates only: a seed with nothing but categories stores them and still returns 0,
    // and Register then goes on to the next folder.
    return int(rows.size());
}

// The order matters: the tables come first, then the seed, which queries and fills them, then the
// routes, which read them. The first seed folder that adds templates ends the search, and the data
// folder is tried before the one beside the program.
void Register(StandInServer& server, TAccountService& accounts)
{
    // The handlers outlive this call, so they capture these pointers by value instead of
    // references to locals. The account service and its store must therefore live as long as the
    // server answers requests.
    TStandInStore* db = &accounts.Store();
    TAccountService* service = &accounts;
    CreateTables(*db);
    CreateUploadTable(*db, server);
    // The seed the build writes beside the stand-in, or one put into its data folder.
    for (const QString& folder : { server.dataFolder() + QStringLiteral("/seed/templates"),
                                   GetExeFolder() + QStringLiteral("/seed/templates") })
        if (!server.dataFolder().isEmpty() && Seed(server, accounts, folder) > 0)
            break;

    server.addRoute("GET", "/template/categories", { [db](const StandInRequest& r, StandInServer&) { return Categories(r, *db); } });
    server.addRoute("GET", "/template/samples",
                    { [db](const StandInRequest&, StandInServer& sv) { return List(*db, sv, "sample", "samples"); } });
    server.addRoute("GET", "/template/templates",
                    { [db](const StandInRequest&, StandInServer& sv) { return List(*db, sv, "template", "templates"); } });
    server.addRoute("GET", "/samplepage/pages", { [db](const StandInRequest& r, StandInServer& sv) { return Pages(r, *db, sv); } });
    // This route and /samplepage/download share one function; only the last argument, which picks
    // the kind, differs.
    server.addRoute("GET", "/template/download",
                    { [db](const StandInRequest& r, StandInServer& sv) { return Download(r, *db, sv, false); } });
    server.addRoute("GET", "/samplepage/download",
                    { [db](const StandInRequest& r, StandInServer& sv) { return Download(r, *db, sv, true); } });
    server.addRoute("POST", "/template/upload",
                    { [db, service](const StandInRequest& r, StandInServer& sv) { return Upload(r, *db, *service, sv); },
                      false, false, KTransferBodyLimit });
    // Needs no store: the file name in the address is enough to find the file.
    server.addRoute("GET", "/files/templates", { ServeFile });
    // The web page of a template: a placeholder naming it.
    server.addRoute("GET", "/template/view", { [db](const StandInRequest& r, StandInServer&) {
        // Stays empty for an unknown id, and the reply is then just "Template" and not an error.
        // The name is sent as plain text, so markup in it is not interpreted as a page.
        std::string name;
        db->Transaction([&] {
            if (auto row = db->QueryOne("SELECT name FROM templates WHERE id = ?", { r.queryValue("id") }))
                name = TStandInStore::Text((*row)[0]);
        });
        return StandInServer::plainText(name.empty() ? "Template" : "Template: " + name);
    } });
}

} // namespace templates

// Makes Seed callable for a folder of the caller's choice. It queries the templates table straight
// away, so AddTemplateRoutes, which creates the tables, has to have run on the same store at some
// time before.
int SeedTemplates(StandInServer& server, TAccountService& accounts, const QString& folder)
{
    return templates::Seed(server, accounts, folder);
}

void AddTemplateRoutes(StandInServer& server, TAccountService& accounts)
{
    templates::Register(server, accounts);
}
