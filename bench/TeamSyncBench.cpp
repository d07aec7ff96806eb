// Team sync of a 200-page team project (pages of some 150 KB of XML, a 100 KB picture and
// a thumbnail each) against the local stand-in: what a check sends (the index only,
// against the whole file) and what a merge of one changed page sends (that page's
// entries and the index, built as the sync builds them), each answered by the service.
#include "AccountService.h"
#include "BenchProject.h"
#include "BenchSupport.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "StandInServer.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "cloud/teamsync/UProjectEnterprise.Sync.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// The bench project as a team project, uploaded once; the copy here has the service's
// index (sync ID, every page at revision 1) and one page changed since.
struct TTeamBench {
    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    std::string token, projectID;
    QByteArray synced;   // the archive right after the upload
    QByteArray changed;  // the same with one page changed
    QString changedPage;
    QByteArray index;    // what a check sends
    QByteArray patch;    // what the merge sends
    QByteArray diff;
    qint64 changedEntries = 0;   // the changed page's stored entries
    int pictures = 0;
    qint64 indexStored = 0;      // the index as stored
};

QByteArray Post(TTeamBench& B, const std::string& APath, const httplib::MultipartFormDataItems& AItems)
{
    httplib::Client client("127.0.0.1", B.server->port());
    client.set_read_timeout(120);
    client.set_write_timeout(120);
    auto res = client.Post("/v6" + APath + "?Token=" + B.token, AItems);
    return res ? QByteArray::fromStdString(res->body) : QByteArray();
}

TTeamBench* Bench()
{
    static TTeamBench* bench = [] {
        auto* b = new TTeamBench;
        b->server = std::make_unique<StandInServer>(b->dir.path());
        AddStandardRoutes(*b->server);
        b->server->accounts()->SetPasswordRounds(1000);
        b->server->start(0);
        TAccountService* a = b->server->accounts();
        const std::int64_t user = a->AddUser("b@example.com", "bench-pw1", "B");
        a->Store().Transaction([&] {
            a->Store().Exec("INSERT INTO teams (name) VALUES ('Bench')");
            a->Store().Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", { a->Store().LastInsertId(), user });
        });
        b->token = a->NewSession(user);

        // The bench project written as a team project.
        QByteArray archive = benchproject::BuildProject(b->dir.path());
        TWireDocument reader;
        reader.Open(&archive, TDocumentOpenMode::omReadWrite, QStringLiteral("bench"));
        reader.ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
        QByteArray team;
        reader.Write(&team, true, true);
        const Json pushed = Json::parse(Post(*b, "/coprojectsync/push", { { "file", team.toStdString(), "p.wft", "" } }).toStdString());
        b->projectID = pushed["payload"]["projectID"].get<std::string>();
        httplib::Client client("127.0.0.1", b->server->port());
        const std::string url = pushed["payload"]["indexURL"].get<std::string>();
        const QByteArray stamped = QByteArray::fromStdString(client.Get(url.substr(b->server->baseUrl().size()))->body);

        // The member's copy: the stamped index, then one page changed and saved.
        TWireDocument document;
        QByteArray copy = team;
        document.Open(&copy, TDocumentOpenMode::omReadWrite, QStringLiteral("bench"));
        document.EnterpriseUpdateIndexData(&copy, stamped);
        b->synced = copy;
        TWireDocument member;
        QByteArray mine = copy;
        member.Open(&mine, TDocumentOpenMode::omReadWrite, QStringLiteral("bench"));
        TWireAbstractNode* page = member.MainModule()->GetAllVisibleNodes(false).at(100);
        b->changedPage = page->ID();
        page->SetTitle(QStringLiteral("changed"));
        member.Write(&mine, false, false);
        b->changed = mine;

        // What the sync sends: the index of a check, and the patch of the merge.
        b->index = *member.EnterpriseGetMainIndexFilePath(&mine);
        member.ExtractPagesData(&b->patch, { b->changedPage }, {});
        TTeamProjectSync::TMergeLists lists;
        lists.PageRemote.UpdatePages = { b->changedPage };
        b->diff = TTeamProjectSync::DiffJson(lists);
        // The page's entries: its XML, its thumbnail and the pictures it uses.
        QSet<QString> entries = { QStringLiteral("WFX/") + b->changedPage + QStringLiteral(".wfx"),
                                  ThumbFolderName + QLatin1Char('/') + b->changedPage + QStringLiteral(".png") };
        for (const QString& key : static_cast<TWireAbstractPage*>(page)->ImageList()->Keys())
            entries.insert(AssetFolderName + QLatin1Char('/') + key);
        b->pictures = entries.size() - 2;
        b->changedEntries = SelectZipEntriesRaw(b->changed, entries).size();
        b->indexStored = SelectZipEntriesRaw(b->changed, { IndexEntryName }).size();
        return b;
    }();
    return bench;
}

// A check of the changed copy: only the index goes out, and the service finds the page.
void BM_TeamCheck(benchmark::State& state)
{
    TTeamBench* b = Bench();
    std::string lists;
    for (auto _ : state) {
        const QByteArray reply = Post(*b, "/coprojectsync/check",
                                      { { "file", b->index.toStdString(), "i.wfk", "" }, { "id", b->projectID, "", "" } });
        const Json j = Json::parse(reply.toStdString(), nullptr, false);
        lists = j.is_object() ? j["payload"]["page"]["remote"]["update"].dump() : "no reply";
    }
    if (lists != "[\"" + b->changedPage.toStdString() + "\"]")
        state.SkipWithError(("the check found " + lists).c_str());
    state.counters["project_MB"] = double(b->changed.size()) / 1e6;
    state.counters["sent_KB"] = double(b->index.size()) / 1e3;
    state.counters["sent_per_project"] = double(b->index.size()) / double(b->changed.size());
}

// The merge of the one changed page, against the revision the upload made.
void BM_TeamMergeOnePage(benchmark::State& state)
{
    TTeamBench* b = Bench();
    std::int64_t code = -1;
    for (auto _ : state) {
        state.PauseTiming();
        // Every round merges against a fresh project of the same content.
        b->server->accounts()->Store().Transaction([&] {
            b->server->accounts()->Store().Exec("UPDATE project_versions SET version = 1 WHERE project_id = ?", { b->projectID });
            b->server->accounts()->Store().Exec("DELETE FROM team_revisions WHERE project_id = ? AND rev > 1", { b->projectID });
        });
        state.ResumeTiming();
        const QByteArray reply = Post(*b, "/coprojectsync/merge",
                                      { { "id", b->projectID, "", "" }, { "message", "", "", "" }, { "baseVersion", "1", "", "" },
                                        { "choose", "mine", "", "" }, { "diff", b->diff.toStdString(), "d.json", "" },
                                        { "file", b->patch.toStdString(), "p.zip", "" } });
        const Json j = Json::parse(reply.toStdString(), nullptr, false);
        code = j.is_object() ? j.value("code", -1) : -1;
    }
    if (code != 0)
        state.SkipWithError("the merge was refused");
    const double allowed = 1.5 * double(b->changedEntries) + double(b->indexStored);
    state.counters["patch_KB"] = double(b->patch.size()) / 1e3;
    state.counters["page_pictures"] = b->pictures;
    state.counters["page_entries_KB"] = double(b->changedEntries) / 1e3;
    state.counters["index_KB"] = double(b->indexStored) / 1e3;
    // At most 1: the patch is within 1.5 times the changed entries plus the index.
    state.counters["ratio_to_allowed"] = double(b->patch.size()) / allowed;
    state.counters["ratio_to_entries_plus_index"] = double(b->patch.size()) / double(b->changedEntries + b->indexStored);
}

} // namespace

BENCHMARK(BM_TeamCheck)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeamMergeOnePage)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBench(argc, argv, [] {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        return std::make_unique<int>(1);
    }, [] {});
}
