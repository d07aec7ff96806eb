// Publishing of personal cloud projects: publish and unpublish, the share password, the
// online view settings, a new share link, the browser icon upload, the review note and
// the page a share link opens. Every request needs a session, and the project must be
// the caller's own. Replies carry their fields at the top level, except the new share
// link, which comes under "payload", as the client reads them.
#include "AccountService.h"
#include "PersonalCloudRoutes.h"
#include "StandInBounds.h"
#include "StandInQuotas.h"
#include "StandInServer.h"
#include "TeamSyncRoutes.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Tavren.ZipRaw.h"

#include <QByteArray>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <cstdio>
#include <openssl/crypto.h>
#include <pugixml.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// A namespace of its own: unity builds put this file beside the other route files.
namespace publishroutes {

using namespace personalcloud;

// A share password as the client allows it: at most 12 characters, no blank inside.
bool IsValidPassword(const std::string& text)
{
    const QString p = QString::fromStdString(text);
    return p.size() <= 12 && !p.contains(QLatin1Char(' ')) && !p.contains(QChar(0x3000)) && p == p.trimmed();
}

// Six letters and digits, not used by another project.
std::string NewShareKey(TStandInStore& s)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (;;) {
        std::string key;
        for (int i = 0; i < 6; ++i)
            key += alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))];
        if (!s.QueryOne("SELECT 1 FROM cloud_projects WHERE share_key = ?", { key }))
            return key;
    }
}

std::string ShareURL(const StandInServer& server, const std::string& key)
{
    return server.baseUrl().toStdString() + "/demo/" + key;
}

// The titles of the pages (not folders) of a kept project archive, in their tree's order:
// only its index is read from the file.
std::vector<std::string> PageTitles(const QString& archive)
{
    std::vector<std::string> titles;
    if (archive.isEmpty())
        return titles;
    QByteArray main;
    try {
        main = ZipFileEntryBytes(archive, QStringLiteral("Main.wfk"));
    } catch (const EZipRawError& e) {
        std::fprintf(stderr, "wirefold-services: demo page without titles: %s\n", e.Message().toStdString().c_str());
        return titles;
    }
    pugi::xml_document doc;
    // Kept archives of older runs were not checked on their way in.
    if (!ParseBoundedXml(doc, main))
        return titles;
    const std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node parent) {
        for (pugi::xml_node page : parent.children("page")) {
            if (!page.attribute("isfolder").as_bool())
                titles.push_back(page.attribute("name").value());
            walk(page);
        }
    };
    walk(doc.child("project").child("pages"));
    return titles;
}

// The longest review note and list of addresses the log takes.
constexpr size_t KMaxNoteBytes = 10000;
constexpr size_t KMaxNoteAddressBytes = 2000;

// A request's text as one line of the log: line breaks and other control characters
// escaped, so that a note can never start a line of its own (such as a code's).
std::string LogText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(u));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::string HtmlText(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A page of our own (the share view, the invitation page): scripts never run, its forms
// post only back to this server, and no other site frames it.
StandInReply HtmlPage(const std::string& html, int status)
{
    StandInReply reply = StandInServer::plainText(html, status);
    reply.contentType = "text/html; charset=utf-8";
    reply.headers.emplace_back("Content-Security-Policy", "default-src 'none'; form-action 'self'; frame-ancestors 'none'");
    return reply;
}

// The share password's form; nothing of the project shows before it is given.
std::string PasswordForm(bool wrong)
{
    return std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Password</title></head><body>")
        + (wrong ? "<p>The password is not right.</p>" : "")
        + "<form method=\"post\"><label>Password <input type=\"password\" name=\"password\" autofocus></label>"
          " <button type=\"submit\">View</button></form></body></html>";
}

// Wrong share passwords that one browser on a link, and one link whoever tries it, may give
// within KWrongPasswordWindow seconds; beyond them tries are refused until the oldest is
// that old. Every local client comes from the loopback address, so a browser is told apart
// by the cookie its link's page gave it, which no other browser knows.
constexpr size_t KWrongPasswordsPerBrowser = 5;
constexpr size_t KWrongPasswordsPerLink = 20;
constexpr std::int64_t KWrongPasswordWindow = 900;
constexpr const char* KBrowserCookie = "wfshare";

// The share page's cookie of the request: 32 hexadecimal digits, else empty.
std::string BrowserCookie(const StandInRequest& r)
{
    const std::string header = r.header("Cookie");
    const std::string wanted = std::string(KBrowserCookie) + "=";
    size_t at = 0;
    while (at < header.size()) {
        const size_t start = header.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        const size_t end = std::min(header.find(';', start), header.size());
        if (header.compare(start, wanted.size(), wanted) == 0) {
            const std::string value = header.substr(start + wanted.size(), end - start - wanted.size());
            const bool hex = value.size() == 32
                && value.find_first_not_of("0123456789abcdef") == std::string::npos;
            return hex ? value : std::string();
        }
        at = end + 1;
    }
    return std::string();
}

// A browser without the cookie gets one, for this link's page only.
void GiveBrowserCookie(StandInReply& reply, const StandInRequest& r, const std::string& key)
{
    if (BrowserCookie(r).empty())
        reply.headers.emplace_back("Set-Cookie", std::string(KBrowserCookie) + "=" + RandomName() + "; Path=/demo/" + key
                                                     + "; HttpOnly; SameSite=Strict");
}

std::string TooManyTriesPage()
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Password</title></head><body>"
           "<p>Too many wrong passwords were given. Please try again later.</p></body></html>";
}

// What a publish answers: the view code, the address, the password and the settings.
Json PublishedFields(TStandInStore& s, const std::string& projectId)
{
    const auto row = s.QueryOne("SELECT share_key, share_url, password, config FROM cloud_projects WHERE id = ?",
                                { projectId });
    Json config = Json::parse(TStandInStore::Text((*row)[3]), nullptr, false);
    if (config.is_discarded() || !config.is_object())
        config = nullptr;
    return { { "ID", projectId },
             { "Key", TStandInStore::Text((*row)[0]) },
             { "ShareURL", TStandInStore::Text((*row)[1]) },
             { "Password", TStandInStore::Text((*row)[2]) },
             { "Config", config } };
}

void Register(StandInServer& server, TAccountService& accounts)
{
    TStandInStore* db = &accounts.Store();
    TAccountService* service = &accounts;

    server.addRoute("GET", "/sync/publish", { [db](const StandInRequest& r, StandInServer& sv) {
        return Guarded(*db, [&] {
            const TCloudProjectRow p = ProjectById(*db, CallerOf(*db, r), personalcloud::Param(r, "ID"));
            // A project published before keeps its link; the first publication makes one.
            const std::string key = p.shareKey.empty() ? NewShareKey(*db) : p.shareKey;
            db->Exec("UPDATE cloud_projects SET published = 1, share_key = ?, share_url = ? WHERE id = ?",
                     { key, ShareURL(sv, key), p.id });
            return TopLevel(PublishedFields(*db, p.id));
        });
    } });

    server.addRoute("GET", "/sync/unpublish", { [db](const StandInRequest& r, StandInServer&) {
        return Guarded(*db, [&] {
            const TCloudProjectRow p = ProjectById(*db, CallerOf(*db, r), personalcloud::Param(r, "ID"));
            db->Exec("UPDATE cloud_projects SET published = 0 WHERE id = ?", { p.id });
            return TopLevel();
        });
    } });

    server.addRoute("POST", "/sync/setpassword", { [db](const StandInRequest& r, StandInServer&) {
        return Guarded(*db, [&] {
            const TCloudProjectRow p = ProjectById(*db, CallerOf(*db, r), personalcloud::Param(r, "ID"));
            const std::string password = personalcloud::Param(r, "password");
            if (!IsValidPassword(password))
                throw TCloudRefusal { KCodeRefused, "The password cannot contain spaces and has at most 12 characters." };
            db->Exec("UPDATE cloud_projects SET password = ? WHERE id = ?", { password, p.id });
            return TopLevel();
        });
    } });

    server.addRoute("POST", "/sync/config", { [db](const StandInRequest& r, StandInServer&) {
        return Guarded(*db, [&] {
            const TCloudProjectRow p = ProjectById(*db, CallerOf(*db, r), personalcloud::Param(r, "ID"));
            const Json config = Json::parse(personalcloud::Param(r, "config"), nullptr, false);
            if (config.is_discarded() || !config.is_object())
                throw TCloudRefusal { KCodeRefused, "The view settings are not a JSON object." };
            db->Exec("UPDATE cloud_projects SET config = ? WHERE id = ?", { config.dump(), p.id });
            return TopLevel();
        });
    } });

    // The one reply of the family with its fields under "payload".
    server.addRoute("POST", "/sync/resetshareinfo", { [db](const StandInRequest& r, StandInServer& sv) {
        return Guarded(*db, [&] {
            const TCloudProjectRow p = ProjectById(*db, CallerOf(*db, r), personalcloud::Param(r, "ID"));
            const std::string key = NewShareKey(*db);
            const std::string url = ShareURL(sv, key);
            db->Exec("UPDATE cloud_projects SET share_key = ?, share_url = ? WHERE id = ?", { key, url, p.id });
            return StandInServer::envelope({ { "URL", url }, { "Key", key } });
        });
    } });

    server.addRoute("POST", "/upload/image", { [db](const StandInRequest& r, StandInServer& sv) {
        return Guarded(*db, [&] {
            const std::int64_t caller = CallerOf(*db, r);
            const StandInFile* picture = nullptr;
            for (const StandInFile& f : r.files)
                if (f.field == "file")
                    picture = &f;
            if (!picture || picture->empty())
                throw TCloudRefusal { KCodeRefused, "No picture received." };
            const QByteArray bytes = picture->bytes();
            if (!bytes.startsWith("\x89PNG") && !bytes.startsWith("\xFF\xD8"))
                throw TCloudRefusal { KCodeRefused, "The icon must be a PNG or JPEG picture." };
            // An account keeps its newest icons only.
            const std::string prefix = "icon-u" + std::to_string(caller);
            standinquota::Expire(QFileInfo(FilePath(sv, prefix)).absolutePath(), std::numeric_limits<std::int32_t>::max(),
                                 sv.quotas().maxIconsPerAccount - 1, std::numeric_limits<qint64>::max(),
                                 { QString::fromStdString(prefix) + QStringLiteral("-*") });
            return TopLevel({ { "URL", FileUrl(sv, KeepFile(sv, prefix, bytes)) } });
        });
    }, false, false, KTransferBodyLimit });

    // Nothing sends mail here: the note goes to the log, like the verification codes.
    server.addRoute("POST", "/project/reviewnotify", { [db, service](const StandInRequest& r, StandInServer&) {
        return Guarded(*db, [&] {
            const std::string id = personalcloud::Param(r, "id");
            // A personal project of the caller's, else a team project the caller works on.
            if (!db->QueryOne("SELECT 1 FROM cloud_projects WHERE id = ? AND owner = ?", { id, CallerOf(*db, r) }))
                teamsync::CheckTeamCaller(*db, r, id);
            const std::string emails = personalcloud::Param(r, "emails");
            const std::string content = personalcloud::Param(r, "content");
            if (emails.size() > KMaxNoteAddressBytes || content.size() > KMaxNoteBytes)
                throw TCloudRefusal { KCodeRefused, "The review note is too long.", 413 };
            service->LogCode("wirefold-services: review note for project " + LogText(id) + " to [" + LogText(emails)
                             + "]: " + LogText(content));
            return TopLevel();
        });
    } });

    // The page a share link opens: the published project's page titles, and before them,
    // when the project has a share password, only a form that asks for it (posted back to
    // the same address).
    auto wrongByBrowser = std::make_shared<standinbounds::TAttemptWindow>(KWrongPasswordsPerBrowser, KWrongPasswordWindow);
    auto wrongByLink = std::make_shared<standinbounds::TAttemptWindow>(KWrongPasswordsPerLink, KWrongPasswordWindow);
    const StandInHandler demo = [db, service, wrongByBrowser, wrongByLink](const StandInRequest& r, StandInServer& sv) {
        const std::string key = r.path.substr(std::string("/demo/").size());
        std::string id, title, password;
        std::int64_t rev = 0;
        bool team = false;
        db->Transaction([&] {
            if (key.empty())
                return;
            if (const auto row = db->QueryOne("SELECT id, title, latest_rev, password FROM cloud_projects"
                                              " WHERE share_key = ? AND published = 1", { key })) {
                id = TStandInStore::Text((*row)[0]);
                title = TStandInStore::Text((*row)[1]);
                rev = TStandInStore::Int((*row)[2]);
                password = TStandInStore::Text((*row)[3]);
            } else if (const auto other = db->QueryOne("SELECT id, title, password FROM projects WHERE share_key = ? AND published = 1",
                                                       { key })) {
                team = true;
                id = TStandInStore::Text((*other)[0]);
                title = TStandInStore::Text((*other)[1]);
                password = TStandInStore::Text((*other)[2]);
            }
        });
        if (id.empty())
            return StandInServer::plainText("No published project has this link.", 404);
        if (!password.empty()) {
            // Browsers without the cookie share one count per link.
            const std::string browser = key + "\n" + BrowserCookie(r);
            const auto answer = [&](const std::string& html, int status) {
                StandInReply reply = HtmlPage(html, status);
                GiveBrowserCookie(reply, r, key);
                return reply;
            };
            if (r.method != "POST")
                return answer(PasswordForm(false), 200);
            const std::int64_t now = service->Now();
            if (wrongByBrowser->Refuses(browser, now) || wrongByLink->Refuses(key, now))
                return answer(TooManyTriesPage(), 429);
            const std::string given = r.fieldValue("password");
            if (given.size() != password.size() || CRYPTO_memcmp(given.data(), password.data(), password.size()) != 0) {
                wrongByBrowser->Take(browser, now);
                wrongByLink->Take(key, now);
                return answer(PasswordForm(true), 403);
            }
        }
        // Only the kept file's name is read under the store's lock; its index after it.
        QString archive;
        db->Transaction([&] {
            if (team) {
                archive = teamsync::LatestTeamArchivePath(*db, sv, id);
            } else if (const std::string name = RevisionArchiveName(*db, id, rev); !name.empty()) {
                archive = FilePath(sv, name);
            }
        });
        std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + HtmlText(title)
            + "</title></head><body><h1>" + HtmlText(title) + "</h1><ul>";
        for (const std::string& page : PageTitles(archive))
            html += "<li>" + HtmlText(page) + "</li>";
        html += "</ul></body></html>";
        return HtmlPage(html, 200);
    };
    server.addRoute("GET", "/demo/*", { demo });
    server.addRoute("POST", "/demo/*", { demo });
}

} // namespace publishroutes

void AddPublishRoutes(StandInServer& server, TAccountService& accounts)
{
    publishroutes::Register(server, accounts);
}
