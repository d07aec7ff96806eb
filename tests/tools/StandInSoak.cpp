// A soak of the local stand-in: wirefold-services started on a fresh data folder, and N
// clients sending for a given time what the editor sends (lists, personal pushes and
// pulls, team checks, locks and merges, library and style syncs with their downloads,
// transfers, sign-ins). A few members share one library, which they patch and sync at
// once; one account has a second editor, which keeps using the design and hand-off
// services while the first signs out and back in. It prints the calls made, the errors
// by path and answer, the latencies (all calls, and the light ones another user waits
// on), the data folder's largest size and the stand-in's peak resident size; exit code 1
// when any call failed (any answer but the call's own, or a refusal it expects), a
// light call waited more than a second, or the data folder grew past --max-data-mb. The
// data folder goes at the end (the log stays) unless --keep is given.
//   standin_soak [--services BIN] [--clients N] [--seconds S] [--data DIR] [--max-data-mb M] [--keep]
#include "support/ProcessStatus.h"
#include "support/RawZip.h"
#include "support/SignedForm.h"
#include "support/TeamIndex.h"
#include "support/ZipEntries.h"
#include "Tavren/Tavren.ZipRaw.h"

#include <QCoreApplication>
#include <QString>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using testsupport::StatusKiB;

struct TOptions {
    std::string services;
    int clients = 20;
    int seconds = 1800;
    std::string data;
    long maxDataMiB = 4096;
    bool keep = false;
};

// What the clients saw, shared between them.
class TStats {
public:
    void Add(const std::string& kind, bool light, double ms)
    {
        std::lock_guard<std::mutex> lock(FLock);
        FAll.push_back(ms);
        if (light)
            FLight.push_back(ms);
        FByKind[kind].push_back(ms);
    }
    void Error(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(FLock);
        ++FErrors[what];
    }
    void Refused(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(FLock);
        ++FRefused[what];
    }
    size_t Calls() const
    {
        std::lock_guard<std::mutex> lock(FLock);
        return FAll.size();
    }
    size_t Errors() const
    {
        std::lock_guard<std::mutex> lock(FLock);
        size_t n = 0;
        for (const auto& [what, count] : FErrors)
            n += count;
        return n;
    }
    // Prints the report; returns the largest latency of a light call, in ms.
    double Print() const
    {
        std::lock_guard<std::mutex> lock(FLock);
        std::printf("calls: %zu (latency p50, p99, max in ms)\n", FAll.size());
        for (const auto& [kind, times] : FByKind)
            std::printf("  %-36s %8zu %8.1f %8.1f %8.1f\n", kind.c_str(), times.size(), Quantile(times, 0.5),
                        Quantile(times, 0.99), Quantile(times, 1.0));
        size_t errors = 0;
        for (const auto& [what, count] : FErrors)
            errors += count;
        std::printf("errors: %zu\n", errors);
        for (const auto& [what, count] : FErrors)
            std::printf("  %-60s %8zu\n", what.c_str(), count);
        size_t refused = 0;
        for (const auto& [what, count] : FRefused)
            refused += count;
        std::printf("expected refusals (a sync that must check again, or try again): %zu\n", refused);
        for (const auto& [what, count] : FRefused)
            std::printf("  %-60s %8zu\n", what.c_str(), count);
        const auto show = [](const char* name, const std::vector<double>& v) {
            std::printf("latency of %s: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", name, Quantile(v, 0.5), Quantile(v, 0.99),
                        Quantile(v, 1.0));
            return Quantile(v, 1.0);
        };
        show("all calls", FAll);
        return show("light calls (lists, sign-ins: what another user waits on)", FLight);
    }

private:
    static double Quantile(std::vector<double> v, double q)
    {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
    }

    mutable std::mutex FLock;
    std::vector<double> FAll, FLight;
    std::map<std::string, std::vector<double>> FByKind;
    std::map<std::string, size_t> FErrors, FRefused;
};

long long FolderBytes(const std::string& folder)
{
    long long total = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError))
            total += (long long)it->file_size(sizeError);
    }
    return total;
}

// The target of an address the service gave ("http://127.0.0.1:<port>/files/...").
std::string Target(const std::string& url)
{
    if (url.rfind("http", 0) != 0)
        return url;
    const size_t path = url.find('/', url.find("//") + 2);
    return path == std::string::npos ? std::string("/") : url.substr(path);
}

// One client of the soak: an account of the team, with its own projects and libraries.
class TClient {
public:
    // What a client does besides what every client does.
    enum TRole {
        Plain,
        SignsOut,       // its sign-in now and then signs out first: its account has a second editor
        SecondEditor,   // the second editor of an account: design and hand-off calls only
    };

    TClient(int index, int port, TStats& stats, std::string teamProject, int pages, TRole role = Plain)
        : FIndex(index), FClient("127.0.0.1", port), FStats(stats), FTeamProject(std::move(teamProject)), FPages(pages),
          FRole(role), FRandom(unsigned(index) * 7919u + 17u + (role == SecondEditor ? 1u : 0u))
    {
        FClient.set_connection_timeout(30);
        FClient.set_read_timeout(180);
        FClient.set_write_timeout(180);
    }

    std::string Email() const { return "soak" + std::to_string(FIndex) + "@example.com"; }

    bool SignIn()
    {
        const Json reply = Call("sign-in", true, [&] {
            return FClient.Post("/v6/user/login",
                                testsupport::SignedForm({ { QStringLiteral("email"), QString::fromStdString(Email()) },
                                                          { QStringLiteral("password"), QStringLiteral("soak-password") } }),
                                "application/x-www-form-urlencoded");
        });
        if (reply.value("code", -1) != 0)
            return false;
        FToken = reply["payload"].value("sid", std::string());
        return !FToken.empty();
    }

    const std::string& Library() const { return FLibrary; }
    const std::string& Token() const { return FToken; }
    // A library the client patches and syncs with other members at once.
    void ShareLibrary(const std::string& id) { FShared = id; }

    // A library and a style library of the client's own, made once; the second editor
    // takes its design and hand-off tokens instead, as the editor does at its sign-in.
    void Prepare()
    {
        if (FRole == SecondEditor) {
            const Json design = Call("design sign-in", true, [&] {
                return FClient.Post("/design/v1/user/signin",
                                    httplib::Params { { "email", Email() }, { "password", "soak-password" } });
            });
            FDesignToken = design.contains("payload") && design["payload"].is_object()
                ? design["payload"].value("token", std::string())
                : std::string();
            const Json handOff = Call("hand-off sign-in", true, [&] {
                return FClient.Post("/vexo/api/user/signin", HandOffHeaders(),
                                    httplib::Params { { "email", Email() }, { "password", "soak-password" } });
            });
            FHandOffToken = handOff.contains("payload") && handOff["payload"].is_object()
                ? handOff["payload"].value("token", std::string())
                : std::string();
            return;
        }
        QList<QPair<QString, QByteArray>> lib { { QStringLiteral("index.xml"), LibraryIndex(5) } };
        for (int k = 0; k < 5; ++k) {
            lib.append({ QStringLiteral("c%1.xml").arg(k), QStringLiteral("<sheet><img src=\"p%1.png\"/></sheet>").arg(k).toUtf8() });
            lib.append({ QStringLiteral("images/p%1.png").arg(k), testsupport::Incompressible(32 << 10, FRandom()) });
        }
        FLibrary = Call("library upload", false, [&] {
                       return Upload("/v6/lib/upload", { { "file", MakeZipArchive(lib).toStdString(), "lib.zip", "application/zip" } });
                   }).value("id", std::string());
        QByteArray styles = "<lib id=\"s" + QByteArray::number(FIndex) + "\" name=\"Styles\">";
        QList<QPair<QString, QByteArray>> styleArchive;
        for (int k = 0; k < 3; ++k) {
            styles += "<style id=\"st" + QByteArray::number(k) + "\" name=\"S\" comTypeID=\"Label\"/>";
            styleArchive.append({ QStringLiteral("st%1.xml").arg(k), "<style/>" });
        }
        styleArchive.prepend({ QStringLiteral("index.xml"), styles + "</lib>" });
        FStyles = Call("style upload", false, [&] {
                      return Upload("/v6/style/upload", { { "file", MakeZipArchive(styleArchive).toStdString(), "s.zip", "application/zip" } });
                  })["payload"]
                      .value("id", std::string());
    }

    void Step()
    {
        if (FRole == SecondEditor) {
            DesignAndHandOff();
            return;
        }
        const int pick = int(FRandom() % 100);
        if (pick < 30)
            List();
        else if (pick < 45)
            PersonalSync();
        else if (pick < 60)
            TeamSync();
        else if (pick < 70 && !FShared.empty() && FRandom() % 2 == 0)
            SharedLibrary();
        else if (pick < 70)
            LibrarySync();
        else if (pick < 80)
            StyleSync();
        else if (pick < 90)
            Transfer();
        else if (FRole == SignsOut)
            SignOutAndIn();
        else
            SignIn();
    }

private:
    using TAnswer = std::function<httplib::Result()>;

    // The first editor of an account with two signs this session out and signs in again.
    void SignOutAndIn()
    {
        Call("sign-out", true, [&] { return FClient.Post("/v6/user/logout?Token=" + FToken, httplib::Params {}); });
        SignIn();
    }

    static httplib::Headers HandOffHeaders(const std::string& token = {})
    {
        httplib::Headers headers { { "X-WIREFOLD-APP", "vexo-for-wirefold|3.6.2.1|linux" } };
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        return headers;
    }

    // The second editor keeps working with the design and hand-off services on the tokens
    // it took at its sign-in, whatever the first editor's session does meanwhile.
    void DesignAndHandOff()
    {
        const httplib::Headers design { { "Authorization", "Bearer " + FDesignToken } };
        const Json libs = Call("design library list", true, [&] { return FClient.Get("/design/v1/lib/libList", design); });
        if (libs.contains("payload") && libs["payload"].is_array() && !libs["payload"].empty()) {
            const std::string id = libs["payload"][0].value("_id", std::string());
            Call("design library", false, [&] {
                return FClient.Get("/design/v1/lib/" + httplib::detail::encode_query_param(id), design);
            });
        }
        Call("hand-off teams", true, [&] {
            return FClient.Get("/vexo/api/team?" + testsupport::SignedForm({}), HandOffHeaders(FHandOffToken));
        });
        // At an editor's pace, not a loop's: a call or two a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + FRandom() % 400));
    }

    // Members patch and sync one library at once: each patch brings a component of its own
    // and the pictures all components share again (replacing them), every other patch
    // deletes the component of the one before, and a sync from nothing takes every
    // component the library holds. A sync that meets files changing under it may be asked
    // to try again.
    void SharedLibrary()
    {
        const std::set<std::string> busy = { "busy" };
        if (FRandom() % 2 == 0) {
            const std::string com = "m" + std::to_string(FIndex) + "-" + std::to_string(++FSharedPatches);
            QByteArray sheet = "<ComponentLib>";
            QList<QPair<QString, QByteArray>> entries {
                { QStringLiteral("index.xml"), "<lib id=\"shared\" name=\"Shared\"><component id=\"" + QByteArray::fromStdString(com)
                                                   + "\" name=\"C\"/></lib>" } };
            for (int k = 0; k < 4; ++k) {
                sheet += "<URL>images/shared-" + QByteArray::number(k) + ".png</URL>";
                entries.append({ QStringLiteral("images/shared-%1.png").arg(k),
                                 testsupport::Incompressible(qsizetype(16 << 10) + qsizetype(FRandom() % 64) * 256, FRandom()) });
            }
            entries.append({ QString::fromStdString(com) + QStringLiteral(".xml"), sheet + "</ComponentLib>" });
            entries.append({ QStringLiteral("thumbs/") + QString::fromStdString(com) + QStringLiteral(".png"),
                             testsupport::Incompressible(4 << 10, FRandom()) });
            Call("shared library patch", false, [&] {
                return Upload("/v6/lib/patch", { { "id", FShared, "", "" },
                                                 { "file", MakeZipArchive(entries).toStdString(), "upload.zip", "application/zip" } });
            });
            if (FSharedPatches % 2 == 0) {
                const std::string gone = "m" + std::to_string(FIndex) + "-" + std::to_string(FSharedPatches - 1);
                const std::string index = "<lib id=\"shared\" name=\"Shared\"><component id=\"" + gone
                    + "\" name=\"C\" isdeleted=\"True\"/></lib>";
                const Json synced = Call("shared library sync", false, [&] {
                    return Upload("/v6/lib/sync", { { "id", FShared, "", "" }, { "file", index, "index.xml", "text/xml" } });
                }, busy);
                Fetch("shared library sync patch", synced.value("patchPath", std::string()));
            }
            return;
        }
        const Json synced = Call("shared library sync", false, [&] {
            return Upload("/v6/lib/sync", { { "id", FShared, "", "" }, { "file", "<lib id=\"shared\" name=\"Shared\"/>", "index.xml", "text/xml" } });
        }, busy);
        Fetch("shared library sync patch", synced.value("patchPath", std::string()));
        const Json download = Call("shared library download", false, [&] {
            return FClient.Get("/v6/lib/download?Token=" + FToken + "&id=" + FShared);
        }, busy);
        Fetch("shared library download file", download.value("URL", std::string()));
    }

    httplib::Result Upload(const std::string& path, const httplib::MultipartFormDataItems& items)
    {
        return FClient.Post(path + "?Token=" + FToken, items);
    }

    // Makes the call, times it and judges its answer: an envelope with code 0 (or one of
    // `expected`, a refusal that a sync meets when another member came first).
    Json Call(const std::string& kind, bool light, const TAnswer& send, const std::set<std::string>& expected = {})
    {
        const auto begin = Clock::now();
        const httplib::Result res = send();
        FStats.Add(kind, light, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        if (!res) {
            FStats.Error(kind + ": no answer (" + httplib::to_string(res.error()) + ")");
            return Json::object();
        }
        if (res->status != 200) {
            FStats.Error(kind + ": HTTP " + std::to_string(res->status));
            return Json::object();
        }
        Json reply = Json::parse(res->body, nullptr, false);
        if (!reply.is_object()) {
            FStats.Error(kind + ": no envelope");
            return Json::object();
        }
        const int code = reply.value("code", 0);
        if (code != 0) {
            const std::string message = reply.value("message", std::string());
            for (const std::string& e : expected)
                if (message.find(e) != std::string::npos) {
                    FStats.Refused(kind + ": " + e);
                    return reply;
                }
            FStats.Error(kind + ": code " + std::to_string(code) + " (" + message.substr(0, 60) + ")");
        }
        return reply;
    }

    // Fetches a file the service named; its bytes are counted, not kept.
    void Fetch(const std::string& kind, const std::string& url)
    {
        if (url.empty())
            return;
        const auto begin = Clock::now();
        size_t bytes = 0;
        const httplib::Result res = FClient.Get(Target(url), [&](const char*, size_t n) {
            bytes += n;
            return true;
        });
        FStats.Add(kind, false, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        if (!res || res->status != 200 || bytes == 0)
            FStats.Error(kind + ": " + (res ? "HTTP " + std::to_string(res->status) : std::string("no answer")));
    }

    void List()
    {
        static const char* const lists[] = { "/v6/sync/list", "/v6/coproject/list", "/v6/lib/list", "/v6/style/list",
                                             "/v6/template/templates" };
        const std::string path = lists[FRandom() % 5];
        Call("list " + path, true, [&] { return FClient.Get(path + "?Token=" + FToken); });
    }

    QByteArray Page(size_t size) { return testsupport::Incompressible(qsizetype(size), FRandom()); }

    // The editor's personal sync: the comparison, the upload of what changed, and now and
    // then the download of what the cloud has.
    void PersonalSync()
    {
        const std::string local = "soak-" + std::to_string(FIndex) + "-" + std::to_string(FRandom() % 2);
        const std::string now = "2030-01-01T00:00:00.000Z";
        Call("personal preSync", false, [&] {
            return FClient.Post("/v6/sync/preSync?Token=" + FToken,
                                httplib::Params { { "id", local }, { "index", "[]" }, { "currentTime", now }, { "updateTime", now } });
        });
        // Mostly a page of some kilobytes, as an edit changes one; now and then a large one
        // (a page with pictures).
        const size_t size = FRandom() % 20 == 0 ? size_t(512) << 10 : size_t(2 << 10) + FRandom() % (30 << 10);
        const std::string page = "WFX/p" + std::to_string(FRandom() % 8) + ".wfx";
        const QByteArray patch = testsupport::RawZip({ testsupport::StoredEntry("Main.wfk",
                                                                                "<project name=\"Soak\"><pages><page ID=\"p1\" name=\"One\"/></pages></project>"),
                                                       testsupport::StoredEntry(QByteArray::fromStdString(page), Page(size)) });
        Call("personal push", false, [&] {
            return Upload("/v6/sync/push", { { "patch", patch.toStdString(), "patch.zip", "application/zip" }, { "id", local, "", "" },
                                             { "title", "Soak", "", "" }, { "message", "soak", "", "" } });
        });
        if (FRandom() % 3 == 0) {
            const Json diff = { { "index", { { "added", { { { "name", page } } } }, { "updated", Json::array() }, { "removed", Json::array() } } } };
            const Json pulled = Call("personal pull", false, [&] {
                return FClient.Post("/v6/sync/pull?Token=" + FToken, httplib::Params { { "id", local }, { "diff", diff.dump() } });
            });
            Fetch("personal pull file", pulled.value("URL", std::string()));
        }
    }

    // The editor's team sync of the client's own page: the check, the page's lock, the merge
    // of the page, the lock freed.
    void TeamSync()
    {
        const std::string mine = "p" + std::to_string(FIndex % FPages);
        std::vector<testsupport::TNode> nodes;
        const Json checked = Call("team check", false, [&] {
            std::vector<testsupport::TNode> index;
            for (int p = 0; p < FPages; ++p)
                index.push_back({ "p" + std::to_string(p), FBase });
            return Upload("/v6/coprojectsync/check", { { "file", testsupport::TeamMain(index, FBase, FTeamProject), "index.wfk",
                                                         "application/octet-stream" },
                                                       { "id", FTeamProject, "", "" } });
        }, { "up to date" });
        if (!checked.contains("payload") || !checked["payload"].is_object())
            return;
        FBase = checked["payload"].value("base_version", FBase);
        Call("team lock", false, [&] {
            return FClient.Post("/v6/coprojectlock/lock?Token=" + FToken, httplib::Params { { "id", FTeamProject }, { "pageIDs", mine } });
        });
        for (int p = 0; p < FPages; ++p)
            nodes.push_back({ "p" + std::to_string(p), FBase, "p" + std::to_string(p) == mine });
        const Json lists = { { "add", Json::array() }, { "update", Json::array() }, { "remove", Json::array() } };
        Json diff = { { "page", { { "local", lists }, { "remote", lists } } }, { "master", { { "local", lists }, { "remote", lists } } } };
        diff["page"]["remote"]["update"] = { mine };
        const QByteArray patch = testsupport::ZipOf({ { "Main.wfk", testsupport::TeamMain(nodes, FBase, FTeamProject) },
                                                      { "WFX/" + mine + ".wfx", Page(size_t(2 << 10) + FRandom() % (64 << 10)).toBase64().toStdString() } });
        const Json merged = Call("team merge", false, [&] {
            return Upload("/v6/coprojectsync/merge", { { "id", FTeamProject, "", "" }, { "message", "soak", "", "" },
                                                       { "baseVersion", std::to_string(FBase), "", "" }, { "choose", "mine", "", "" },
                                                       { "diff", diff.dump(), "diff.json", "application/json" },
                                                       { "file", patch.toStdString(), "patch.zip", "application/zip" } });
        }, { "changed by another member" });
        if (merged.value("code", -1) == 0)
            Fetch("team merged index", merged.contains("payload") ? merged["payload"].value("index", std::string()) : std::string());
        Call("team free lock", false, [&] {
            return FClient.Post("/v6/coprojectlock/freelock?Token=" + FToken, httplib::Params { { "id", FTeamProject }, { "pageIDs", mine } });
        });
    }

    QByteArray LibraryIndex(int components) const
    {
        QByteArray index = "<lib id=\"L" + QByteArray::number(FIndex) + "\" name=\"Kit\">";
        for (int k = 0; k < components; ++k)
            index += "<component id=\"c" + QByteArray::number(k) + "\" name=\"C\"/>";
        return index + "</lib>";
    }

    // A client without the library's components: the sync sends them, then a download.
    void LibrarySync()
    {
        if (FLibrary.empty())
            return;
        const Json synced = Call("library sync", false, [&] {
            return Upload("/v6/lib/sync", { { "id", FLibrary, "", "" }, { "file", LibraryIndex(0).toStdString(), "index.xml", "text/xml" } });
        });
        Fetch("library sync patch", synced.value("patchPath", std::string()));
        const Json download = Call("library download", false, [&] { return FClient.Get("/v6/lib/download?Token=" + FToken + "&id=" + FLibrary); });
        Fetch("library download file", download.value("URL", std::string()));
    }

    void StyleSync()
    {
        if (FStyles.empty())
            return;
        const std::string file = "<lib id=\"s" + std::to_string(FIndex) + "\" name=\"Styles\" description=\"\"/>";
        const Json synced = Call("style sync", false, [&] {
            return Upload("/v6/style/sync", { { "id", FStyles, "", "" }, { "file", file, "lib.xml", "text/xml" } });
        });
        if (synced.contains("payload") && synced["payload"].is_object())
            Fetch("style sync patch", synced["payload"].value("patchPath", std::string()));
        const Json download = Call("style download", false, [&] { return FClient.Get("/v6/style/download?Token=" + FToken + "&id=" + FStyles); });
        if (download.contains("payload") && download["payload"].is_object())
            Fetch("style download file", download["payload"].value("URL", std::string()));
    }

    // Now and then, as a user shares a file: the service takes only so many from one place
    // within ten minutes.
    void Transfer()
    {
        if (Clock::now() - FLastTransfer < std::chrono::seconds(120)) {
            List();
            return;
        }
        FLastTransfer = Clock::now();
        const QByteArray bytes = Page(size_t(1 << 10) + FRandom() % (64 << 10));
        const Json sent = Call("transfer upload", false, [&] {
            return FClient.Post("/v6/transfer/upload", httplib::MultipartFormDataItems { { "file", bytes.toStdString(), "shot.png", "image/png" } });
        });
        if (sent.contains("payload") && sent["payload"].contains("files") && !sent["payload"]["files"].empty())
            Fetch("transfer file", "/v6/transfer/file?name=" + sent["payload"]["files"][0].value("name", std::string()));
    }

    const int FIndex;
    httplib::Client FClient;
    TStats& FStats;
    const std::string FTeamProject;
    const int FPages;
    const TRole FRole;
    std::mt19937 FRandom;
    std::string FToken, FLibrary, FStyles;
    std::string FShared;             // the library the client patches and syncs with other members
    int FSharedPatches = 0;
    std::string FDesignToken, FHandOffToken;
    int FBase = 1;   // the revision the client last checked against
    Clock::time_point FLastTransfer {};
};

bool ParseOptions(int argc, char** argv, TOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--services" && hasValue)
            o.services = argv[++i];
        else if (a == "--clients" && hasValue)
            o.clients = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seconds" && hasValue)
            o.seconds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--data" && hasValue)
            o.data = argv[++i];
        else if (a == "--max-data-mb" && hasValue)
            o.maxDataMiB = std::atol(argv[++i]);
        else if (a == "--keep")
            o.keep = true;
        else
            return false;
    }
    if (o.services.empty()) {
        // The test build puts the tool in "tests/" beside the stand-in's folder.
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        o.services = (self.parent_path().parent_path() / "wirefold-services").string();
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs("usage: standin_soak [--services BIN] [--clients N] [--seconds S] [--data DIR] [--max-data-mb M] [--keep]\n",
                   stderr);
        return 2;
    }
    char scratch[] = "/tmp/wirefold-soak-XXXXXX";
    const std::string work = options.data.empty() ? std::string(::mkdtemp(scratch)) : options.data;
    const std::string data = work + "/data";
    const std::string log = work + "/wirefold-services.log";
    std::filesystem::create_directories(data);

    // The stand-in, as a user runs it, on the fresh data folder.
    pid_t services = 0;
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const char* args[] = { options.services.c_str(), "--port", "0", "--data", data.c_str(), nullptr };
        if (posix_spawn(&services, options.services.c_str(), &actions, nullptr, const_cast<char* const*>(args), environ) != 0) {
            std::fprintf(stderr, "cannot start %s\n", options.services.c_str());
            return 2;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    int port = 0;
    for (int i = 0; i < 600 && port == 0; ++i) {
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line))
            if (const size_t at = line.find("listening on 127.0.0.1:"); at != std::string::npos)
                port = std::atoi(line.c_str() + at + 23);
        if (port == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (port == 0) {
        std::fprintf(stderr, "the stand-in did not start; see %s\n", log.c_str());
        ::kill(services, SIGTERM);
        return 2;
    }
    std::printf("stand-in %s on port %d, data folder %s; %d clients for %d s\n", options.services.c_str(), port, data.c_str(),
                options.clients, options.seconds);
    std::fflush(stdout);

    // The team: its owner registers it and makes the other accounts members; a team project
    // with a page for each client, which all of them work on.
    httplib::Client owner("127.0.0.1", port);
    owner.set_read_timeout(120);
    const auto form = [](const std::vector<std::pair<QString, QString>>& fields) { return testsupport::SignedForm(fields); };
    const auto ownerReply = owner.Post("/v6/user/register",
                                       form({ { QStringLiteral("email"), QStringLiteral("soak0@example.com") },
                                              { QStringLiteral("password"), QStringLiteral("soak-password") },
                                              { QStringLiteral("name"), QStringLiteral("Soak team") } }),
                                       "application/x-www-form-urlencoded");
    const Json registered = ownerReply ? Json::parse(ownerReply->body, nullptr, false) : Json();
    const std::string ownerToken = registered.is_object() && registered.contains("payload") ? registered["payload"].value("sid", std::string()) : std::string();
    if (ownerToken.empty()) {
        std::fprintf(stderr, "the team's owner could not register: %s\n", ownerReply ? ownerReply->body.c_str() : "no answer");
        ::kill(services, SIGTERM);
        return 2;
    }
    std::string emails;
    for (int i = 1; i < options.clients; ++i) {
        const std::string email = "soak" + std::to_string(i) + "@example.com";
        owner.Post("/v6/team/createmember?Token=" + ownerToken,
                   form({ { QStringLiteral("email"), QString::fromStdString(email) }, { QStringLiteral("password"), QStringLiteral("soak-password") },
                          { QStringLiteral("name"), QStringLiteral("Soak %1").arg(i) } }),
                   "application/x-www-form-urlencoded");
        emails += (emails.empty() ? "" : ",") + email;
    }
    const int pages = std::max(1, options.clients);
    std::vector<testsupport::TNode> nodes;
    testsupport::TZipEntries project;
    for (int p = 0; p < pages; ++p) {
        nodes.push_back({ "p" + std::to_string(p), 0 });
        project["WFX/p" + std::to_string(p) + ".wfx"] = "page " + std::to_string(p);
    }
    project["Main.wfk"] = testsupport::TeamMain(nodes, 0, "");
    const auto pushed = owner.Post("/v6/coprojectsync/push?Token=" + ownerToken,
                                   httplib::MultipartFormDataItems { { "file", testsupport::ZipOf(project).toStdString(), "p.wft", "application/zip" } });
    const Json first = pushed ? Json::parse(pushed->body, nullptr, false) : Json();
    const std::string teamProject = first.is_object() && first.contains("payload") ? first["payload"].value("projectID", std::string()) : std::string();
    if (teamProject.empty()) {
        std::fprintf(stderr, "the team project could not be made: %s\n", pushed ? pushed->body.c_str() : "no answer");
        ::kill(services, SIGTERM);
        return 2;
    }
    if (!emails.empty())
        owner.Post("/v6/coprojectsync/addcontributor?Token=" + ownerToken,
                   form({ { QStringLiteral("id"), QString::fromStdString(teamProject) }, { QStringLiteral("emails"), QString::fromStdString(emails) } }),
                   "application/x-www-form-urlencoded");

    TStats stats;
    std::vector<std::unique_ptr<TClient>> clients;
    // The last account has two editors: the first signs out and back in now and then, the
    // second keeps using the design and hand-off services.
    const int paired = options.clients - 1;
    for (int i = 0; i <= options.clients; ++i) {
        const bool second = i == options.clients;
        const int account = second ? paired : i;
        clients.push_back(std::make_unique<TClient>(account, port, stats, teamProject, pages,
                                                    second ? TClient::SecondEditor
                                                           : account == paired ? TClient::SignsOut : TClient::Plain));
        if (!clients.back()->SignIn()) {
            std::fprintf(stderr, "%s could not sign in\n", clients.back()->Email().c_str());
            ::kill(services, SIGTERM);
            return 2;
        }
        clients.back()->Prepare();
    }
    // The first client's library is shared with a few members, who patch and sync it with
    // it at once.
    const int members = std::min(options.clients, 4);
    for (int i = 1; i < members; ++i)
        owner.Post("/v6/lib/share?Token=" + clients[0]->Token(),
                   httplib::Params { { "id", clients[0]->Library() }, { "email", clients[size_t(i)]->Email() } });
    for (int i = 0; i < members; ++i)
        clients[size_t(i)]->ShareLibrary(clients[0]->Library());

    // The data folder and the stand-in's memory, sampled as the clients run.
    std::atomic<bool> done { false };
    long long maxData = 0;
    long maxResident = 0;
    const auto started = Clock::now();
    std::thread sampler([&] {
        auto lastLine = Clock::now();
        while (!done) {
            maxData = std::max(maxData, FolderBytes(data));
            maxResident = std::max(maxResident, StatusKiB(services, "VmRSS"));
            if (Clock::now() - lastLine >= std::chrono::seconds(30)) {
                lastLine = Clock::now();
                std::printf("t=%4lds calls=%zu errors=%zu data=%.1f MiB resident=%.1f MiB\n",
                            long(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count()), stats.Calls(),
                            stats.Errors(), double(FolderBytes(data)) / 1048576.0, double(StatusKiB(services, "VmRSS")) / 1024.0);
                std::fflush(stdout);
            }
            for (int i = 0; i < 20 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const auto deadline = started + std::chrono::seconds(options.seconds);
    std::vector<std::thread> running;
    for (auto& client : clients)
        running.emplace_back([&client, deadline] {
            while (Clock::now() < deadline)
                client->Step();
        });
    for (std::thread& t : running)
        t.join();
    done = true;
    sampler.join();
    maxData = std::max(maxData, FolderBytes(data));
    const long peakResident = std::max(maxResident, StatusKiB(services, "VmHWM"));
    const long long endData = FolderBytes(data);
    ::kill(services, SIGTERM);
    int status = 0;
    ::waitpid(services, &status, 0);
    if (!options.keep) {
        std::error_code error;
        std::filesystem::remove_all(data, error);
    }

    std::printf("---- after %d s with %d clients (and a second editor of one account)\n", options.seconds, options.clients);
    const double lightMax = stats.Print();
    std::printf("data folder: largest %.1f MiB, at the end %.1f MiB (bound %ld MiB)\n", double(maxData) / 1048576.0,
                double(endData) / 1048576.0, options.maxDataMiB);
    std::printf("stand-in peak resident size: %.1f MiB\n", double(peakResident) / 1024.0);
    std::printf("stand-in log: %s\n", log.c_str());
    bool failed = false;
    if (stats.Errors() > 0) {
        std::printf("FAILED: calls failed\n");
        failed = true;
    }
    if (lightMax > 1000.0) {
        std::printf("FAILED: a light call waited more than 1 s\n");
        failed = true;
    }
    if (maxData > (long long)options.maxDataMiB << 20) {
        std::printf("FAILED: the data folder grew past its bound\n");
        failed = true;
    }
    return failed ? 1 : 0;
}
