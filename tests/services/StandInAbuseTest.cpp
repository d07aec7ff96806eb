// The stand-in as its own process against abusive requests over loopback: each is
// refused, the process's resident size and its data folder stay within a bound, and a
// normal request of another user is answered meanwhile. Bounded in count and duration.
#include "AccountService.h"
#include "StandInServer.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "support/ProcessStatus.h"
#include "support/RawConnection.h"
#include "support/RawZip.h"
#include "support/SignedForm.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <httplib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::json;

using testsupport::StatusKiB;

qint64 FolderBytes(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

QByteArray DeepPages(int depth)
{
    QByteArray pages;
    for (int i = 0; i < depth; ++i)
        pages += "<page ID=\"p" + QByteArray::number(i) + "\" name=\"P\">";
    for (int i = 0; i < depth; ++i)
        pages += "</page>";
    return "<project name=\"Deep\"><pages>" + pages + "</pages></project>";
}

QByteArray ProjectZip(const QByteArray& mainIndex, const QList<QPair<QString, QByteArray>>& more = {})
{
    QList<QPair<QString, QByteArray>> entries { { QStringLiteral("Main.wfk"), mainIndex } };
    entries += more;
    return MakeZipArchive(entries);
}

// How many times longer a bystander may wait in a build with AddressSanitizer, which slows
// every request of the stand-in several times over.
#if defined(__SANITIZE_ADDRESS__)
constexpr long long KSanitizedSlower = 3;
#else
constexpr long long KSanitizedSlower = 1;
#endif

const QByteArray KSmallIndex = "<project name=\"Small\"><pages><page ID=\"p1\" name=\"One\"/></pages></project>";

// An archive of one entry stored under a name no extraction may write, or as a link.
QByteArray ClimbingZip(const QByteArray& name, bool symlink)
{
    QByteArray zip = testsupport::RawZip({ testsupport::StoredEntry(name, "/etc/passwd") });
    if (symlink) {
        const int central = zip.indexOf(QByteArray("PK\x01\x02", 4));
        const QByteArray madeBy("\x14\x03", 2);                // version 2.0, made on Unix
        const QByteArray link("\x00\x00\xFF\xA1", 4);          // S_IFLNK | 0777 in the high half
        zip.replace(central + 4, 2, madeBy);
        zip.replace(central + 38, 4, link);
    }
    return zip;
}

struct TReply {
    int status = 0;   // 0: no answer at all
    Json body = Json::object();
    std::string text;
};

class StandInAbuse : public ::testing::Test {
public:
    void SetUp() override
    {
        const QString bin = qEnvironmentVariable("WIREFOLD_SERVICES_BIN");
        if (bin.isEmpty() || !QFileInfo(bin).isExecutable())
            GTEST_SKIP() << "WIREFOLD_SERVICES_BIN does not name the stand-in";
        // The accounts are made in the database first; the process then serves it.
        {
            StandInServer seed(FData.path());
            AddStandardRoutes(seed);
            TAccountService& a = *seed.accounts();
            a.SetPasswordRounds(1000);
            const std::int64_t ann = a.AddUser("ann@example.com", "secret-1", "Ann");
            const std::int64_t bob = a.AddUser("bob@example.com", "secret-2", "Bob");
            TStandInStore& s = a.Store();
            s.Transaction([&] {
                s.Exec("INSERT INTO teams (name) VALUES ('Acme')");
                const std::int64_t team = s.LastInsertId();
                s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", { team, ann });
                s.Exec("UPDATE users SET team_id = ?, team_role = 'member' WHERE id = ?", { team, bob });
            });
            FAnn = a.NewSession(ann);
            FBob = a.NewSession(bob);
        }
        // Its log (codes, review notes) goes to a file beside, never into a pipe that fills.
        FProcess.setStandardErrorFile(FLogs.file(QStringLiteral("stand-in.log")));
        FProcess.setProgram(bin);
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer holds freed memory back in a quarantine, where the resident size
        // and its peak would count it: without one, freed memory is reused as by the usual
        // allocator, and the bounds on the process's memory mean what they say.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS"))
                               + QStringLiteral(":quarantine_size_mb=0:thread_local_quarantine_size_kb=0"));
        FProcess.setProcessEnvironment(environment);
#endif
        FProcess.setArguments({ QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), FData.path() });
        Start();
    }
    // Starts the process on the data folder (again, after it died).
    void Start()
    {
        FProcess.start();
        ASSERT_TRUE(FProcess.waitForStarted(30000));
        std::string line;
        while (line.find('\n') == std::string::npos && FProcess.waitForReadyRead(30000))
            line += FProcess.readAllStandardOutput().toStdString();
        const size_t colon = line.rfind(':');
        ASSERT_NE(colon, std::string::npos) << line;
        FPort = std::atoi(line.c_str() + colon + 1);
        ASSERT_GT(FPort, 0) << line;
    }
    void TearDown() override
    {
        if (FProcess.state() == QProcess::Running) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(30000))
                FProcess.kill();
        }
        FProcess.waitForFinished(30000);
    }

    bool Alive() { return FProcess.state() == QProcess::Running && !FProcess.waitForFinished(0); }
    qint64 Pid() const { return FProcess.processId(); }

    std::unique_ptr<httplib::Client> Client() const
    {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", FPort);
        client->set_connection_timeout(30);
        client->set_read_timeout(120);
        client->set_write_timeout(120);
        return client;
    }
    static TReply ReplyOf(const httplib::Result& res)
    {
        TReply r;
        if (!res)
            return r;
        r.status = res->status;
        r.text = res->body;
        r.body = Json::parse(res->body, nullptr, false);
        // Anything but an envelope reads as one without members.
        if (!r.body.is_object())
            r.body = Json::object();
        return r;
    }
    TReply Get(const std::string& target) const { return ReplyOf(Client()->Get(target)); }
    // A download's status and length, its bytes counted as they come rather than kept:
    // gathering tens of MiB into one growing string cost the test more than the stand-in.
    struct TLength {
        int status = 0;
        size_t bytes = 0;
    };
    TLength GetLength(const std::string& target) const
    {
        TLength r;
        const httplib::Result res = Client()->Get(target, [&r](const char*, size_t n) {
            r.bytes += n;
            return true;
        });
        if (res)
            r.status = res->status;
        return r;
    }
    TReply PostForm(const std::string& target, const httplib::Params& form) const
    {
        return ReplyOf(Client()->Post(target, form));
    }
    TReply PostParts(const std::string& target, const httplib::MultipartFormDataItems& items) const
    {
        return ReplyOf(Client()->Post(target, items));
    }
    TReply PersonalPush(const std::string& token, const std::string& localId, const QByteArray& zip) const
    {
        return PostParts("/v6/sync/push?Token=" + token,
                         { { "title", "Demo", "", "" }, { "patch", zip.toStdString(), "patch.zip", "application/zip" },
                           { "id", localId, "", "" }, { "diff", "", "", "" }, { "message", "m", "", "" } });
    }
    TReply TeamPush(const std::string& token, const QByteArray& zip) const
    {
        return PostParts("/v6/coprojectsync/push?Token=" + token,
                         { { "file", zip.toStdString(), "project.zip", "application/zip" }, { "message", "m", "", "" } });
    }
    // A normal request of Bob's: his projects.
    bool BobIsServed() const
    {
        const TReply r = Get("/v6/sync/list?Token=" + FBob);
        return r.status == 200 && r.body.is_object() && r.body.value("code", -1) == 0;
    }

    // Bob's calls, one after another for as long as work runs: how many, the slowest, and
    // whether one was refused.
    struct TBystander {
        int calls = 0;
        long long slowestMs = 0;
        bool refused = false;
    };
    TBystander WhileBobCalls(const std::function<void()>& work) const
    {
        std::atomic<bool> done { false };
        TBystander figures;
        std::thread bob([&] {
            do {
                const auto start = std::chrono::steady_clock::now();
                figures.refused = !BobIsServed() || figures.refused;
                figures.slowestMs = std::max<long long>(
                    figures.slowestMs,
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
                ++figures.calls;
            } while (!done);
        });
        work();
        done = true;
        bob.join();
        return figures;
    }

    testsupport::TempFolder FData, FLogs;
    QProcess FProcess;
    int FPort = 0;
    std::string FAnn, FBob;
};

// What a case sends, and what its answer must be.
struct TAbuseCase {
    const char* name;
    std::function<TReply(StandInAbuse&)> send;
    int status;                 // the HTTP status of the refusal
    const char* message;        // a part of the refusal's message
    long maxResidentGrowthKiB;  // of the stand-in, measured after the case
    qint64 maxDataGrowth;       // bytes of its data folder
};

// Every abusive request gets a clear refusal, the process lives on within bounds of memory
// and disk, and Bob's request, sent while the abusive one is under way, is answered.
TEST_F(StandInAbuse, AbusiveRequestsAreRefusedWithinBoundsWhileOthersAreServed)
{
    const std::string deepJson = std::string(100000, '[') + std::string(100000, ']');
    // A library archive of 8 entries of 40 MiB of zeros each, 40 KiB apiece deflated (the
    // zeros deflated once: deflating them for every entry cost most of the test).
    const testsupport::TRawEntry zeros = testsupport::DeflatedEntry("zeros", QByteArray(40 << 20, '\0'));
    QList<testsupport::TRawEntry> bombEntries { testsupport::DeflatedEntry("index.xml", "<lib id=\"L\" name=\"Bomb\"/>") };
    for (int i = 0; i < 8; ++i)
        bombEntries.append(testsupport::Renamed(zeros, "images/z" + QByteArray::number(i) + ".png"));
    const std::string bomb = testsupport::RawZip(bombEntries).toStdString();
    // A style library of 8 styles whose files are 40 MiB of zeros each.
    QByteArray styleIndex = "<lib id=\"s1\" name=\"Styles\">";
    QList<testsupport::TRawEntry> styleEntries;
    for (int i = 0; i < 8; ++i) {
        styleIndex += "<style id=\"st" + QByteArray::number(i) + "\" name=\"S\"/>";
        styleEntries.append(testsupport::Renamed(zeros, "st" + QByteArray::number(i) + ".xml"));
    }
    styleEntries.prepend(testsupport::DeflatedEntry("index.xml", styleIndex + "</lib>"));
    const std::string styleBomb = testsupport::RawZip(styleEntries).toStdString();
    // 150,000 distinct short names: under the 1 MiB a form may have.
    std::string manyFields = "account=a";
    for (int i = 0; i < 150000; ++i) {
        manyFields += '&';
        for (int n = i; n > 0 || manyFields.back() == '&'; n /= 36)
            manyFields += "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
        manyFields += '=';
    }

    // A personal and a team project of Ann's, for the settings below.
    const TReply personal = PersonalPush(FAnn, "L-settings", ProjectZip(KSmallIndex));
    ASSERT_EQ(personal.body.value("code", -1), 0) << personal.text;
    const std::string personalId = personal.body.value("ID", std::string());
    const TReply team = TeamPush(FAnn, ProjectZip(KSmallIndex));
    ASSERT_EQ(team.body.value("code", -1), 0) << team.text;
    const std::string teamId = team.body["payload"].value("projectID", std::string());

    const std::vector<TAbuseCase> cases = {
        { "pages nested 40,000 deep in a personal push",
          [&](StandInAbuse& t) { return t.PersonalPush(FAnn, "L-deep", ProjectZip(DeepPages(40000))); }, 400,
          "nested too deeply", 64 << 10, 64 << 10 },
        { "pages nested 40,000 deep in a team push",
          [&](StandInAbuse& t) { return t.TeamPush(FAnn, ProjectZip(DeepPages(40000))); }, 400, "nested too deeply",
          64 << 10, 64 << 10 },
        { "pages nested 100,000 deep in a team check",
          [&](StandInAbuse& t) {
              return t.PostParts("/v6/coprojectsync/check?Token=" + FAnn,
                                 { { "id", teamId, "", "" },
                                   { "file", DeepPages(100000).toStdString(), "Main.wfk", "application/xml" } });
          },
          400, "nested too deeply", 64 << 10, 64 << 10 },
        { "JSON nested 100,000 deep in view settings",
          [&](StandInAbuse& t) {
              return t.PostForm("/v6/sync/config?Token=" + FAnn, { { "ID", personalId }, { "config", deepJson } });
          },
          400, "nested too deeply", 64 << 10, 64 << 10 },
        { "JSON nested 100,000 deep in team view settings",
          [&](StandInAbuse& t) {
              return t.PostForm("/v6/coprojectsync/config?Token=" + FAnn, { { "ID", teamId }, { "config", deepJson } });
          },
          400, "nested too deeply", 64 << 10, 64 << 10 },
        { "a library archive that inflates to 320 MiB",
          [&](StandInAbuse& t) {
              return t.PostParts("/v6/lib/upload?Token=" + FAnn, { { "file", bomb, "lib.zip", "application/zip" } });
          },
          400, "inflates to more than", 64 << 10, 64 << 10 },
        { "a style library that inflates to 320 MiB",
          [&](StandInAbuse& t) {
              return t.PostParts("/v6/style/upload?Token=" + FAnn, { { "file", styleBomb, "styles.zip", "application/zip" } });
          },
          200, "inflates to more than", 64 << 10, 64 << 10 },
        { "a template upload without a session",
          [&](StandInAbuse& t) {
              return t.PostParts("/v6/template/upload",
                                 { { "file", ProjectZip(KSmallIndex).toStdString(), "t.zip", "application/zip" } });
          },
          200, "sign in", 16 << 10, 0 },
        { "a template archive that inflates to 320 MiB",
          [&](StandInAbuse& t) {
              return t.PostParts("/v6/template/upload?Token=" + FAnn, { { "file", bomb, "t.zip", "application/zip" } });
          },
          400, "inflates to more than", 64 << 10, 64 << 10 },
        { "150,000 form fields in an anonymous sign-in",
          [&](StandInAbuse& t) {
              return ReplyOf(t.Client()->Post("/v6/user/login", manyFields, "application/x-www-form-urlencoded"));
          },
          413, "too many fields", 64 << 10, 0 },
        { "2,000 files in one upload",
          [&](StandInAbuse& t) {
              httplib::MultipartFormDataItems files;
              for (int i = 0; i < 2000; ++i)
                  files.push_back({ "file", "x", "f" + std::to_string(i) + ".txt", "text/plain" });
              return t.PostParts("/v6/transfer/upload", files);
          },
          413, "too many fields", 64 << 10, 0 },
        { "a review note of 1 MB",
          [&](StandInAbuse& t) {
              return t.PostForm("/v6/project/reviewnotify?Token=" + FAnn,
                                { { "id", personalId }, { "emails", "a@example.com" }, { "content", std::string(1000000, 'n') } });
          },
          413, "too long", 16 << 10, 64 << 10 },
        { "a host name other than this server's",
          [&](StandInAbuse& t) {
              httplib::Headers headers { { "Host", "attacker.example:" + std::to_string(t.FPort) } };
              return ReplyOf(t.Client()->Get("/v6/sync/list?Token=" + FAnn, headers));
          },
          421, "host name", 16 << 10, 0 },
    };
    for (const TAbuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that took the process down is reported; the next finds it running again.
        if (!Alive()) {
            FProcess.waitForFinished(30000);
            Start();
            ASSERT_TRUE(Alive());
        }
        const long residentBefore = StatusKiB(Pid(), "VmRSS");
        const qint64 dataBefore = FolderBytes(FData.path());
        std::future<TReply> abusive = std::async(std::launch::async, [&] { return c.send(*this); });
        EXPECT_TRUE(BobIsServed()) << "a normal request waited or failed";
        const TReply reply = abusive.get();
        // No answer at all: the process is given time to be seen gone.
        if (reply.status == 0)
            FProcess.waitForFinished(10000);
        if (!Alive()) {
            ADD_FAILURE() << "the stand-in died";
            continue;
        }
        EXPECT_EQ(reply.status, c.status) << reply.text.substr(0, 300);
        EXPECT_NE(reply.body.value("code", 0), 0) << reply.text.substr(0, 300);
        EXPECT_NE(reply.body.value("message", std::string()).find(c.message), std::string::npos) << reply.text.substr(0, 300);
        EXPECT_LT(StatusKiB(Pid(), "VmRSS") - residentBefore, c.maxResidentGrowthKiB);
        EXPECT_LE(FolderBytes(FData.path()) - dataBefore, c.maxDataGrowth);
        EXPECT_TRUE(BobIsServed());
    }
}

// Entries that would land outside the folder they are extracted to, or links, are refused
// by every route that takes a project archive; nothing is kept of them.
TEST_F(StandInAbuse, ArchivesWithClimbingNamesOrLinksAreRefused)
{
    const struct { const char* name; QByteArray entry; bool link; } entries[] = {
        { "parent folder", "../x", false },       { "absolute", "/tmp/x", false }, { "back slash", "..\\x", false },
        { "drive", "C:/x", false },               { "deeper parent", "a/../../x", false },
        { "symbolic link", "WFX/p1.wfx", true },
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        const QByteArray bad = ClimbingZip(e.entry, e.link);
        // A project archive with that entry beside a readable index.
        QByteArray project = testsupport::RawZip({ testsupport::StoredEntry("Main.wfk", KSmallIndex),
                                                   testsupport::StoredEntry(e.entry, "/etc/passwd") });
        if (e.link) {
            const int central = project.lastIndexOf(QByteArray("PK\x01\x02", 4));
            project.replace(central + 4, 2, QByteArray("\x14\x03", 2));
            project.replace(central + 38, 4, QByteArray("\x00\x00\xFF\xA1", 4));
        }
        const qint64 dataBefore = FolderBytes(FData.path());
        for (const TReply& r : { PersonalPush(FAnn, "L-climb", project), TeamPush(FAnn, project),
                                 PostParts("/v6/template/upload?Token=" + FAnn,
                                           { { "file", bad.toStdString(), "t.zip", "application/zip" } }) }) {
            EXPECT_EQ(r.status, 400) << r.text;
            EXPECT_NE(r.body.value("code", 0), 0) << r.text;
        }
        EXPECT_EQ(FolderBytes(FData.path()), dataBefore) << "nothing of a refused archive is kept";
    }
    // A plain project is taken as before.
    EXPECT_EQ(PersonalPush(FAnn, "L-plain", ProjectZip(KSmallIndex)).body.value("code", -1), 0);
}

// While a push of Ann's is merging its archive, which the store's lock no longer covers,
// Bob is answered: the push is held at its archive (a pipe that is fed only after Bob's
// answer) and cannot finish before.
TEST_F(StandInAbuse, ABigPushHoldsNobodyElseUp)
{
    const TReply first = PersonalPush(FAnn, "L-held", ProjectZip(KSmallIndex));
    ASSERT_EQ(first.body.value("code", -1), 0) << first.text;
    const QDir cloud(FData.path() + QStringLiteral("/cloud"));
    const QStringList kept = cloud.entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const QString archive = cloud.filePath(kept.front());
    QFile original(archive);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    ASSERT_TRUE(QFile::remove(archive));
    ASSERT_EQ(::mkfifo(archive.toLocal8Bit().constData(), 0600), 0);

    std::future<TReply> push = std::async(std::launch::async, [&] {
        return PersonalPush(FAnn, "L-held", ProjectZip(KSmallIndex, { { QStringLiteral("WFX/p2.wfx"), "two" } }));
    });
    std::future<bool> bob = std::async(std::launch::async, [&] { return BobIsServed(); });
    // Generous: a request held behind the push never comes back before the pipe is fed.
    const bool answered = bob.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(answered) << "Bob waited for Ann's push";
    EXPECT_NE(push.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the push went past its archive";
    // Feeding the pipe lets the push go on.
    {
        QFile pipe(archive);
        ASSERT_TRUE(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        pipe.write(bytes);
    }
    EXPECT_TRUE(bob.get());
    const TReply second = push.get();
    EXPECT_EQ(second.body.value("code", -1), 0) << second.text;
}

// What requests leave behind is bounded: an unchanged push adds no revision, pulled
// patches go with their project, failed sign-ins under huge account names keep no rows,
// a look at a library's sharers claims nothing, codes are limited per number, and a
// review note cannot write a line of its own into the log.
TEST_F(StandInAbuse, WhatRequestsLeaveBehindIsBounded)
{
    const QByteArray zip = ProjectZip(KSmallIndex, { { QStringLiteral("WFX/p1.wfx"), "one" } });
    const TReply pushed = PersonalPush(FAnn, "L-same", zip);
    ASSERT_EQ(pushed.body.value("code", -1), 0) << pushed.text;
    const std::string id = pushed.body.value("ID", std::string());
    {
        SCOPED_TRACE("an unchanged push");
        const qint64 dataBefore = FolderBytes(FData.path());
        EXPECT_EQ(PersonalPush(FAnn, "L-same", MakeZipArchive({})).body.value("code", -1), 0);
        EXPECT_EQ(Get("/v6/sync/revisions2?Token=" + FAnn + "&ID=" + id).body["revisions"].size(), 1u);
        EXPECT_LT(FolderBytes(FData.path()) - dataBefore, 64 << 10);
    }
    {
        SCOPED_TRACE("pulled patches go with their project");
        const std::string diff = R"({"index":{"added":[{"name":"WFX/p1.wfx"}],"updated":[],"removed":[]}})";
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(PostForm("/v6/sync/pull?Token=" + FAnn, { { "id", "L-same" }, { "diff", diff } }).body.value("code", -1), 0);
        ASSERT_EQ(Get("/v6/sync/delete?Token=" + FAnn + "&ID=" + id).body.value("code", -1), 0);
        EXPECT_TRUE(QDir(FData.path() + QStringLiteral("/cloud")).entryList(QDir::Files).isEmpty());
    }
    {
        SCOPED_TRACE("failed sign-ins under account names of 200 KB");
        const qint64 dataBefore = FolderBytes(FData.path());
        for (int i = 0; i < 20; ++i) {
            const QString account(200000, QChar('a' + i));
            const TReply r = ReplyOf(Client()->Post("/v6/user/login",
                testsupport::SignedForm({ { "account", account }, { "email", account }, { "password", "x" } }),
                "application/x-www-form-urlencoded"));
            EXPECT_EQ(r.body.value("code", -1), TAccountService::KCodeWrongPassword) << r.text.substr(0, 300);
        }
        EXPECT_LT(FolderBytes(FData.path()) - dataBefore, 256 << 10);
    }
    {
        SCOPED_TRACE("a look at the sharers of a library the service does not hold");
        EXPECT_EQ(Get("/v6/lib/sharedusers?Token=" + FBob + "&id=lib-new-1").body.value("code", -1), 0);
        const TReply share = PostForm("/v6/lib/share?Token=" + FAnn, { { "id", "lib-new-1" }, { "emails", "bob@example.com" } });
        EXPECT_EQ(share.body.value("code", -1), 0) << "Bob's look claimed the library: " << share.text;
    }
    {
        SCOPED_TRACE("verification codes per number");
        // Every local client has the loopback address: one asking for many numbers stops
        // no one else's; a number asked for again at once is refused.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(PostForm("/v6/user/sendcode", { { "phone", "1380000000" + std::to_string(i) } }).body.value("code", -1), 0) << i;
        EXPECT_NE(PostForm("/v6/user/sendcode", { { "phone", "13800000000" } }).body.value("code", -1), 0);
    }
    {
        SCOPED_TRACE("a review note that would forge a line of the log");
        const TReply team = TeamPush(FAnn, ProjectZip(KSmallIndex));
        const std::string teamId = team.body["payload"].value("projectID", std::string());
        const TReply r = PostForm("/v6/project/reviewnotify?Token=" + FAnn,
                                  { { "id", teamId }, { "emails", "a@example.com" },
                                    { "content", "fine\nwirefold-services: verification code for 13999999999: 123456" } });
        EXPECT_EQ(r.body.value("code", -1), 0) << r.text;
        // The process writes its log to its error output, which goes to a file.
        QFile file(FLogs.file(QStringLiteral("stand-in.log")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string log = file.readAll().toStdString();
        EXPECT_NE(log.find("review note"), std::string::npos) << log;
        EXPECT_EQ(log.find("\nwirefold-services: verification code for 13999999999"), std::string::npos) << log;
    }
}

// Verification codes asked for by one client for many numbers: the whole service sends
// only its bound's worth a minute, the rest are refused. The log, which holds the codes,
// keeps its size: past its bound it moves to "<log>.1" and a new one starts, where the
// newest code is found.
TEST_F(StandInAbuse, CodesOfTheWholeServiceAndTheLogHoldingThemAreBounded)
{
    {
        SCOPED_TRACE("codes of many numbers from one client");
        const auto begun = std::chrono::steady_clock::now();
        int sent = 0;
        for (int i = 0; i < 100; ++i)
            if (PostForm("/v6/user/sendcode", { { "phone", std::to_string(13500000000LL + i) } }).body.value("code", -1) == 0)
                ++sent;
        // Each minute the asking lasted frees the bound's worth again: it took far less.
        const long long minutes = std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - begun).count();
        const int bound = TStandInQuotas().codesPerMinute;
        EXPECT_GE(sent, bound);
        EXPECT_LE(sent, bound * int(minutes + 1));
        QFile file(FLogs.file(QStringLiteral("stand-in.log")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().count("verification code for"), sent) << "a refused code is written nowhere";
    }

    SCOPED_TRACE("the log of a stand-in run as the run script runs it, on a small bound");
    const QString log = FLogs.file(QStringLiteral("wirefold-services.log"));
    constexpr qint64 KLogBytes = 16 << 10;
    QProcess run;
    run.setProgram(FProcess.program());
    run.setArguments({ QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), FData.path(),
                       QStringLiteral("--log-kib"), QString::number(KLogBytes >> 10), QStringLiteral("--codes-per-minute"),
                       QStringLiteral("5000") });
    run.setStandardOutputFile(log, QIODevice::Append);
    run.setStandardErrorFile(log, QIODevice::Append);
    run.start();
    ASSERT_TRUE(run.waitForStarted(30000));
    const auto stop = [&run] {
        run.terminate();
        if (!run.waitForFinished(30000))
            run.kill();
        run.waitForFinished(30000);
    };
    int port = 0;
    const bool listening = testsupport::waitUntil([&] {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = file.readAll();
        const int at = text.indexOf("listening on 127.0.0.1:");
        if (at >= 0 && text.indexOf('\n', at) > 0)
            port = text.mid(at + 23, text.indexOf('\n', at) - at - 23).toInt();
        return port > 0 || run.state() != QProcess::Running;
    }, 30000);
    ASSERT_TRUE(listening && port > 0) << "the stand-in did not start";
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60);
    // Some fifty KiB of code lines, a request after another.
    constexpr int KCodes = 800;
    const std::string last = std::to_string(13400000000LL + KCodes - 1);
    for (int i = 0; i < KCodes; ++i) {
        const auto res = client.Post("/v6/user/sendcode", httplib::Params { { "phone", std::to_string(13400000000LL + i) } });
        ASSERT_TRUE(res && Json::parse(res->body, nullptr, false).value("code", -1) == 0) << i;
    }
    stop();

    // Each grows past the bound by a request's lines at most; no other file is kept.
    const QString aside = log + QStringLiteral(".1");
    ASSERT_TRUE(QFileInfo::exists(aside)) << "the log never moved aside";
    EXPECT_LE(QFileInfo(log).size(), KLogBytes + 256);
    EXPECT_LE(QFileInfo(aside).size(), KLogBytes + 256);
    EXPECT_EQ(QDir(FLogs.path()).entryList({ QStringLiteral("wirefold-services.log*") }, QDir::Files),
              (QStringList { QStringLiteral("wirefold-services.log"), QStringLiteral("wirefold-services.log.1") }));
    EXPECT_EQ(QFileInfo(log).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions())
        << "the log the stand-in starts anew is the user's alone";
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    const size_t at = text.find("verification code for " + last + ": ");
    ASSERT_NE(at, std::string::npos) << "the newest code is not in the log";
    const std::string code = text.substr(at + std::strlen("verification code for ") + last.size() + 2, 6);
    StandInServer records(FData.path());
    AddStandardRoutes(records);
    EXPECT_EQ(records.accounts()->LastCode(last), code);
}

// Texts that are no UTF-8 are kept replaced, never answered with a 500; a page number
// beyond any list answers an empty page; a team index is written back unindented, and a
// kept file is sent as it is read, not copied whole per download.
TEST_F(StandInAbuse, OddButHarmlessRequestsAreAnsweredPlainly)
{
    {
        SCOPED_TRACE("fields that are no UTF-8");
        const TReply report = PostForm("/v6/feedback/error", { { "text", "bad \xff\xfe text" } });
        EXPECT_EQ(report.status, 200) << report.text;
        const TReply upload = PostParts("/v6/template/upload?Token=" + FAnn,
                                        { { "file", ProjectZip(KSmallIndex).toStdString(), "t.zip", "application/zip" },
                                          { "name", "bad \xff\xfe name", "", "" } });
        EXPECT_EQ(upload.status, 200) << upload.text;
        EXPECT_EQ(upload.body.value("code", -1), 0) << upload.text;
    }
    {
        SCOPED_TRACE("a page number beyond any list");
        const QByteArray page = MakeZipArchive({ { QStringLiteral("data.wf"), "page" } });
        const TReply up = PostParts("/v6/template/upload?Token=" + FAnn,
                                    { { "file", page.toStdString(), "p.zip", "application/zip" },
                                      { "type", "ttPageTemplate", "", "" }, { "name", "One", "", "" } });
        ASSERT_EQ(up.body.value("code", -1), 0) << up.text;
        // Some come with the stand-in; this one at least is on the first page.
        EXPECT_GE(Get("/v6/samplepage/pages?index=1&size=10").body["payload"]["pages"].size(), 1u);
        for (const char* index : { "9223372036854775807", "99999999999999999999", "4611686018427387904" }) {
            SCOPED_TRACE(index);
            const TReply r = Get(std::string("/v6/samplepage/pages?size=10&index=") + index);
            EXPECT_EQ(r.body.value("code", -1), 0) << r.text;
            EXPECT_EQ(r.body["payload"]["pages"].size(), 0u) << r.text;
        }
    }
    {
        SCOPED_TRACE("a team index 900 levels deep");
        const TReply team = TeamPush(FAnn, ProjectZip(DeepPages(900)));
        ASSERT_EQ(team.body.value("code", -1), 0) << team.text.substr(0, 300);
        const std::string url = team.body["payload"].value("indexURL", std::string());
        const TReply index = Get(url.substr(url.find("/files/")));
        ASSERT_EQ(index.status, 200);
        // Indented, the closing tags alone would take 900 * 900 blanks.
        EXPECT_LT(index.text.size(), size_t(200) << 10);
    }
    {
        SCOPED_TRACE("four downloads of a 32 MiB archive at once");
        // Bytes that no archive writer can shrink.
        QByteArray noise(32 << 20, Qt::Uninitialized);
        std::mt19937 random(7);
        for (qsizetype i = 0; i < noise.size(); i += 4) {
            const std::uint32_t word = random();
            std::memcpy(noise.data() + i, &word, 4);
        }
        const QByteArray big = testsupport::RawZip({ testsupport::StoredEntry("Main.wfk", KSmallIndex),
                                                     testsupport::StoredEntry("WFX/big.bin", noise) });
        const TReply pushed = PersonalPush(FAnn, "L-big", big);
        ASSERT_EQ(pushed.body.value("code", -1), 0) << pushed.text;
        const TReply download = Get("/v6/sync/download?Token=" + FAnn + "&ID=" + pushed.body.value("ID", std::string()));
        const std::string url = download.body.value("URL", std::string());
        ASSERT_FALSE(url.empty()) << download.text;
        const TLength one = GetLength(url.substr(url.find("/files/")));
        ASSERT_GT(one.bytes, size_t(32) << 20) << one.status;
        const long peakBefore = StatusKiB(Pid(), "VmHWM");
        std::vector<std::future<size_t>> downloads;
        for (int i = 0; i < 4; ++i)
            downloads.push_back(std::async(std::launch::async, [&] { return GetLength(url.substr(url.find("/files/"))).bytes; }));
        for (auto& d : downloads)
            EXPECT_GT(d.get(), size_t(32) << 20);
        EXPECT_LT(StatusKiB(Pid(), "VmHWM") - peakBefore, long(32) << 10) << "downloads were copied whole";
    }
}

// A library archive is inflated entry by entry onto disk: the stand-in's peak of memory does
// not grow with what the archive inflates to, and one refused after unpacking leaves no
// file behind. Bob is answered meanwhile.
TEST_F(StandInAbuse, LibraryArchivesAreInflatedOntoDiskNotIntoMemory)
{
    // 56 MiB of pictures once inflated (the bound is 64 MiB), some 56 KiB deflated; the
    // zeros are deflated once for every archive and picture.
    const testsupport::TRawEntry zeros = testsupport::DeflatedEntry("zeros", QByteArray(8 << 20, '\0'));
    const auto archive = [&](const QByteArray& index, const QList<QPair<QString, QByteArray>>& sheets) {
        QList<testsupport::TRawEntry> entries { testsupport::DeflatedEntry("index.xml", index) };
        for (const auto& [name, bytes] : sheets)
            entries.append(testsupport::DeflatedEntry(name.toUtf8(), bytes));
        for (int i = 0; i < 7; ++i)
            entries.append(testsupport::Renamed(zeros, "images/z" + QByteArray::number(i) + ".png"));
        return testsupport::RawZip(entries).toStdString();
    };
    const QByteArray withC1 = "<lib id=\"L\" name=\"Pictures\"><component id=\"c1\" name=\"One\"/></lib>";
    const QByteArray withC2 = "<lib id=\"L\" name=\"Pictures\"><component id=\"c2\" name=\"Two\"/></lib>";
    const TReply made = PostParts("/v6/lib/upload?Token=" + FAnn,
                                  { { "file", MakeZipArchive({ { QStringLiteral("index.xml"), "<lib id=\"L\" name=\"Small\"/>" } })
                                                  .toStdString(),
                                      "lib.zip", "application/zip" } });
    ASSERT_EQ(made.body.value("code", -1), 0) << made.text;
    const std::string libId = made.body.value("id", std::string());
    // The last picture's checksum is wrong in both its headers: found only once inflated.
    QByteArray damaged = MakeZipArchive({ { QStringLiteral("index.xml"), withC2 }, { QStringLiteral("c2.xml"), "<sheet/>" },
                                          { QStringLiteral("images/a.png"), QByteArray(24 << 20, 'a') },
                                          { QStringLiteral("images/b.png"), QByteArray(24 << 20, 'b') } });
    damaged[damaged.lastIndexOf(QByteArray("PK\x03\x04", 4)) + 14] ^= 0x5A;
    damaged[damaged.lastIndexOf(QByteArray("PK\x01\x02", 4)) + 16] ^= 0x5A;

    const auto upload = [&](const std::string& zip) {
        return PostParts("/v6/lib/upload?Token=" + FAnn, { { "file", zip, "lib.zip", "application/zip" } });
    };
    const auto patch = [&](const std::string& zip) {
        return PostParts("/v6/lib/patch?Token=" + FAnn, { { "id", libId, "", "" }, { "file", zip, "patch.zip", "application/zip" } });
    };
    const struct {
        const char* name;
        std::function<TReply()> send;
        bool accepted;
        const char* message;   // of a refusal
    } cases[] = {
        { "an upload of 56 MiB of pictures", [&] { return upload(archive(withC1, { { QStringLiteral("c1.xml"), "<sheet/>" } })); },
          true, "" },
        { "a patch of 56 MiB of pictures", [&] { return patch(archive(withC2, { { QStringLiteral("c2.xml"), "<sheet/>" } })); },
          true, "" },
        { "an upload whose component lacks its sheet", [&] { return upload(archive(withC1, {})); }, false, "is missing" },
        { "a patch whose last picture is damaged", [&] { return patch(damaged.toStdString()); }, false, "not a readable archive" },
    };
    // Unpacked in the process's own work folder, the only run on the data folder here.
    const QDir work(FData.path() + QStringLiteral("/work"));
    const auto unpacked = [&] {
        QStringList left;
        for (const QString& run : work.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            left += QDir(work.filePath(run)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        return left;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The peak starts again from what the process holds now.
        {
            std::ofstream clear("/proc/" + std::to_string(Pid()) + "/clear_refs");
            clear << "5";
        }
        const long peakBefore = StatusKiB(Pid(), "VmHWM");
        const qint64 dataBefore = FolderBytes(FData.path());
        std::future<TReply> sent = std::async(std::launch::async, c.send);
        EXPECT_TRUE(BobIsServed());
        const TReply reply = sent.get();
        ASSERT_TRUE(Alive());
        EXPECT_EQ(reply.body.value("code", -1) == 0, c.accepted) << reply.text.substr(0, 300);
        if (!c.accepted) {
            EXPECT_NE(reply.body.value("message", std::string()).find(c.message), std::string::npos) << reply.text.substr(0, 300);
        }
        EXPECT_LT(StatusKiB(Pid(), "VmHWM") - peakBefore, 16 << 10) << "the inflated entries were held in memory";
        const qint64 grown = FolderBytes(FData.path()) - dataBefore;
        if (c.accepted) {
            EXPECT_GE(grown, qint64(56) << 20) << "the pictures are kept";
        } else {
            EXPECT_LT(grown, 64 << 10) << "nothing of a refused archive is kept";
        }
        EXPECT_TRUE(unpacked().isEmpty()) << "unpacked files outlived their request: " << unpacked().join(u' ').toStdString();
    }
}

// Library and style archives are written from the kept files outside the store's lock: a
// download or a sync's patch is held at one of its files (a pipe fed only after Bob's
// answer), Bob is answered meanwhile, and fed, the request finishes with the bytes fed.
TEST_F(StandInAbuse, ArchivesAreWrittenOutsideTheStoresLock)
{
    const QByteArray index = "<lib id=\"L\" name=\"Kit\"><component id=\"c1\" name=\"One\"/></lib>";
    const TReply lib = PostParts("/v6/lib/upload?Token=" + FAnn,
                                 { { "file",
                                     MakeZipArchive({ { QStringLiteral("index.xml"), index },
                                                      { QStringLiteral("c1.xml"), "<ComponentLib><URL>images/p.png</URL></ComponentLib>" },
                                                      { QStringLiteral("thumbs/c1.png"), "thumb of c1" },
                                                      { QStringLiteral("images/p.png"), "picture" } })
                                         .toStdString(),
                                     "lib.zip", "application/zip" } });
    ASSERT_EQ(lib.body.value("code", -1), 0) << lib.text;
    const std::string libId = lib.body.value("id", std::string());
    const QByteArray styleIndex = "<lib id=\"s1\" name=\"Styles\"><style id=\"st1\" name=\"S\"/></lib>";
    const TReply styles = PostParts("/v6/style/upload?Token=" + FAnn,
                                    { { "file",
                                        MakeZipArchive({ { QStringLiteral("index.xml"), styleIndex },
                                                         { QStringLiteral("st1.xml"), "<style/>" },
                                                         { QStringLiteral("thumbs/st1.png"), "thumb of st1" } })
                                            .toStdString(),
                                        "styles.zip", "application/zip" } });
    ASSERT_EQ(styles.body.value("code", -1), 0) << styles.text;
    const std::string styleId = styles.body["payload"].value("id", std::string());
    const QString data = FData.path();
    // A sync of a client that holds none of the library's components or styles.
    const auto syncEmpty = [&](const std::string& path, const std::string& id, const std::string& libraryFile) {
        return PostParts(path + "?Token=" + FAnn, { { "id", id, "", "" }, { "version", "1", "", "" },
                                                    { "file", libraryFile, "index.xml", "application/xml" } });
    };

    const struct {
        const char* name;
        QString held;        // the kept file the request is held at
        QString entry;       // its entry in the archive
        std::function<TReply()> send;
        std::function<std::string(const TReply&)> url;
    } cases[] = {
        { "a library download", data + QStringLiteral("/libs/%1/thumbs/c1.png").arg(QString::fromStdString(libId)),
          QStringLiteral("thumbs/c1.png"), [&] { return Get("/v6/lib/download?Token=" + FAnn + "&id=" + libId); },
          [](const TReply& r) { return r.body.value("URL", std::string()); } },
        { "a library sync's patch", data + QStringLiteral("/libs/%1/thumbs/c1.png").arg(QString::fromStdString(libId)),
          QStringLiteral("thumbs/c1.png"), [&] { return syncEmpty("/v6/lib/sync", libId, "<lib id=\"L\" name=\"Kit\"/>"); },
          [](const TReply& r) { return r.body.value("patchPath", std::string()); } },
        { "a style library download", data + QStringLiteral("/styles/%1-st1.xml").arg(QString::fromStdString(styleId)),
          QStringLiteral("st1.xml"), [&] { return Get("/v6/style/download?Token=" + FAnn + "&id=" + styleId); },
          [](const TReply& r) { return r.body["payload"].value("URL", std::string()); } },
        { "a style library sync's patch", data + QStringLiteral("/styles/%1-st1.xml").arg(QString::fromStdString(styleId)),
          QStringLiteral("st1.xml"),
          [&] { return syncEmpty("/v6/style/sync", styleId, "<lib id=\"s1\" name=\"Styles\"/>"); },
          [](const TReply& r) { return r.body["payload"].value("patchPath", std::string()); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile original(c.held);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();
        ASSERT_TRUE(QFile::remove(c.held));
        ASSERT_EQ(::mkfifo(c.held.toLocal8Bit().constData(), 0600), 0);

        std::future<TReply> held = std::async(std::launch::async, c.send);
        // The pipe opens for writing without waiting once the request opens it to read: then
        // the request is at its file, and Bob asks.
        int pipe = -1;
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return (pipe = ::open(c.held.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, 30000))
            << "the request never read its file";
        std::future<bool> bob = std::async(std::launch::async, [&] { return BobIsServed(); });
        // Generous: a request held behind the other never comes back before the pipe is fed.
        EXPECT_EQ(bob.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "Bob waited for Ann's archive";
        EXPECT_NE(held.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the archive went past its file";
        ::fcntl(pipe, F_SETFL, 0);
        EXPECT_EQ(::write(pipe, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(pipe);
        EXPECT_TRUE(bob.get());
        const TReply reply = held.get();
        EXPECT_EQ(reply.body.value("code", -1), 0) << reply.text;
        const std::string url = c.url(reply);
        ASSERT_NE(url.find("/files/"), std::string::npos) << reply.text;
        const TReply archive = Get(url.substr(url.find("/files/")));
        ASSERT_EQ(archive.status, 200);
        EXPECT_EQ(ZipEntryBytes(QByteArray::fromStdString(archive.text), c.entry), bytes);
        // The kept file again, for the next case.
        ASSERT_TRUE(QFile::remove(c.held));
        QFile again(c.held);
        ASSERT_TRUE(again.open(QIODevice::WriteOnly));
        again.write(bytes);
    }
}

// A library whose eight components name one picture of 40 MiB (and more besides, 56 MiB in
// all) is downloaded and synced with that picture once, each picture read from its file as
// the archive is written: the stand-in's peak of memory does not grow with the library.
TEST_F(StandInAbuse, LibraryArchivesAreWrittenFromTheirFilesNotFromMemory)
{
    QByteArray index = "<lib id=\"L\" name=\"Shared\">";
    QList<testsupport::TRawEntry> entries;
    for (int i = 0; i < 8; ++i) {
        const QByteArray id = "c" + QByteArray::number(i);
        index += "<component id=\"" + id + "\" name=\"C\"/>";
        entries.append(testsupport::DeflatedEntry(id + ".xml", "<ComponentLib><URL>images/big.png</URL><URL>images/small"
                                                                   + QByteArray::number(i % 2) + ".png</URL></ComponentLib>"));
    }
    entries.prepend(testsupport::DeflatedEntry("index.xml", index + "</lib>"));
    entries.append(testsupport::DeflatedEntry("images/big.png", QByteArray(40 << 20, '\0')));
    const testsupport::TRawEntry zeros = testsupport::DeflatedEntry("zeros", QByteArray(8 << 20, '\0'));
    entries.append(testsupport::Renamed(zeros, "images/small0.png"));
    entries.append(testsupport::Renamed(zeros, "images/small1.png"));
    const TReply made = PostParts("/v6/lib/upload?Token=" + FAnn,
                                  { { "file", testsupport::RawZip(entries).toStdString(), "lib.zip", "application/zip" } });
    ASSERT_EQ(made.body.value("code", -1), 0) << made.text;
    const std::string libId = made.body.value("id", std::string());

    const struct {
        const char* name;
        std::function<TReply()> send;
        const char* url;
    } cases[] = {
        { "a download", [&] { return Get("/v6/lib/download?Token=" + FAnn + "&id=" + libId); }, "URL" },
        { "a sync's patch",
          [&] {
              return PostParts("/v6/lib/sync?Token=" + FAnn,
                               { { "id", libId, "", "" }, { "version", "0", "", "" },
                                 { "file", "<lib id=\"mine\" name=\"Shared\"/>", "index.xml", "application/xml" } });
          },
          "patchPath" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream clear("/proc/" + std::to_string(Pid()) + "/clear_refs");
            clear << "5";
        }
        const long peakBefore = StatusKiB(Pid(), "VmHWM");
        const TReply reply = c.send();
        ASSERT_EQ(reply.status, 200) << reply.text.substr(0, 300);
        ASSERT_EQ(reply.body.value("code", -1), 0) << reply.text.substr(0, 300);
        EXPECT_LT(StatusKiB(Pid(), "VmHWM") - peakBefore, 16 << 10) << "the archive was built in memory";
        const std::string url = reply.body.value(c.url, std::string());
        ASSERT_NE(url.find("/files/"), std::string::npos) << reply.text;
        const TReply archive = Get(url.substr(url.find("/files/")));
        ASSERT_EQ(archive.status, 200);
        QStringList pictures;
        for (const TZipEntryDigest& entry : ZipEntryDigests(QByteArray::fromStdString(archive.text)))
            if (entry.Name.startsWith(QLatin1String("images/")))
                pictures << entry.Name;
        pictures.sort();
        EXPECT_EQ(pictures, QStringList({ QStringLiteral("images/big.png"), QStringLiteral("images/small0.png"),
                                          QStringLiteral("images/small1.png") }));
    }
}

// A push to a project of 10,000 entries that changes one of them adds rows for that entry
// only, however many entries the project holds; a pre-sync still compares with the
// revision the client had.
TEST_F(StandInAbuse, APushAddsRowsOnlyForWhatItChanged)
{
    QList<QPair<QString, QByteArray>> project { { QStringLiteral("Main.wfk"), KSmallIndex } };
    for (int i = 0; i < 10000; ++i)
        project.append({ QStringLiteral("WFX/p%1.wfx").arg(i), "page " + QByteArray::number(i) });
    const TReply first = PersonalPush(FAnn, "L-many", MakeZipArchive(project));
    ASSERT_EQ(first.body.value("code", -1), 0) << first.text;
    const QDateTime firstSaved = QDateTime::currentDateTimeUtc();
    // A new process: what the first push wrote is in the database file, none in its journal.
    FProcess.terminate();
    ASSERT_TRUE(FProcess.waitForFinished(30000));
    Start();
    const auto databaseBytes = [&] {
        qint64 total = 0;
        for (const char* name : { "standin.db", "standin.db-wal" })
            total += QFileInfo(FData.path() + QLatin1Char('/') + QLatin1String(name)).size();
        return total;
    };
    const qint64 before = databaseBytes();
    for (int i = 0; i < 3; ++i) {
        const std::string diff = R"({"index":{"added":[],"updated":[{"name":"WFX/p)" + std::to_string(i)
            + R"(.wfx"}],"removed":[]}})";
        const TReply pushed = PostParts("/v6/sync/push?Token=" + FAnn,
                                        { { "title", "Demo", "", "" },
                                          { "patch", MakeZipArchive({ { QStringLiteral("WFX/p%1.wfx").arg(i), "changed" } }).toStdString(),
                                            "patch.zip", "application/zip" },
                                          { "id", "L-many", "", "" }, { "diff", diff, "", "" }, { "message", "m", "", "" } });
        ASSERT_EQ(pushed.body.value("code", -1), 0) << pushed.text;
    }
    // Rows for every entry would be some 1.5 MB a push.
    EXPECT_LT(databaseBytes() - before, qint64(512) << 10) << "a push stored every entry's row";

    // The client still at the first revision: the three changes are to pull, nothing to push.
    Json index = Json::array();
    for (const TZipEntryDigest& d : ZipEntryDigests(MakeZipArchive(project)))
        index.push_back({ { "name", d.Name.toStdString() }, { "MD5", d.MD5.toStdString() } });
    const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");
    const TReply compared = PostParts("/v6/sync/preSync?Token=" + FAnn,
                                      { { "title", "Demo", "", "" }, { "id", "L-many", "", "" }, { "index", index.dump(), "", "" },
                                        { "currentTime", QDateTime::currentDateTimeUtc().toString(format).toStdString(), "", "" },
                                        { "updateTime", firstSaved.toString(format).toStdString(), "", "" } });
    ASSERT_EQ(compared.body.value("code", -1), 0) << compared.text.substr(0, 300);
    EXPECT_TRUE(compared.body["push"].is_null()) << compared.text.substr(0, 300);
    std::set<std::string> pulled;
    for (const Json& e : compared.body["pull"]["index"]["updated"])
        pulled.insert(e.value("name", std::string()));
    EXPECT_EQ(pulled, (std::set<std::string> { "WFX/p0.wfx", "WFX/p1.wfx", "WFX/p2.wfx" }));
}

// While Ann pushes a change of one entry into a project of 99,000 entries, Bob's calls, sent
// one after another all along, are each answered within the second a light call may take
// (the store's own work, which does not depend on the machine's load, is compared across
// project sizes in the personal cloud route tests). The change is kept, and a pre-sync of a
// client that has it finds nothing to push or pull.
TEST_F(StandInAbuse, AOneEntryPushToAProjectOfManyEntriesHoldsNobodyUp)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer slows the stand-in's every step by more than any bound on a wait would allow";
#endif
    constexpr int KEntries = 99000;
    // Named as a project's pictures are: below their folder, by an identifier.
    const auto name = [](int i) {
        return QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/%1-5B0E-4C9B-8E1A-3D5F7A9C2B4E.png").arg(i, 8, 10, QLatin1Char('0'));
    };
    QList<QPair<QString, QByteArray>> project { { QStringLiteral("Main.wfk"), KSmallIndex } };
    for (int i = 0; i < KEntries; ++i)
        project.append({ name(i), "picture " + QByteArray::number(i) });
    const TReply first = PersonalPush(FAnn, "L-entries", MakeZipArchive(project));
    ASSERT_EQ(first.body.value("code", -1), 0) << first.text.substr(0, 300);

    // Three pushes, each of one entry changed.
    TReply pushed;
    const TBystander bob = WhileBobCalls([&] {
        for (int i = 0; i < 3 && pushed.body.value("code", 0) == 0; ++i) {
            const Json updated = { { { "name", name(i).toStdString() } } };
            const std::string diff =
                Json { { "index", { { "added", Json::array() }, { "updated", updated }, { "removed", Json::array() } } } }.dump();
            pushed = PostParts("/v6/sync/push?Token=" + FAnn,
                               { { "title", "Demo", "", "" },
                                 { "patch", MakeZipArchive({ { name(i), "changed" } }).toStdString(), "patch.zip", "application/zip" },
                                 { "id", "L-entries", "", "" }, { "diff", diff, "", "" }, { "message", "m", "", "" } });
        }
    });
    RecordProperty("bystanderSlowestMs", int(bob.slowestMs));
    ASSERT_EQ(pushed.body.value("code", -1), 0) << pushed.text.substr(0, 300);
    EXPECT_GT(bob.calls, 0);
    EXPECT_FALSE(bob.refused);
    EXPECT_LT(bob.slowestMs, 1000 * KSanitizedSlower) << "Bob waited for the push to go through the project's entries";

    // The new revision holds the change and every other entry as it was.
    const std::string id = pushed.body.value("ID", std::string());
    EXPECT_EQ(Get("/v6/sync/revisions2?Token=" + FAnn + "&ID=" + id).body["revisions"].size(), 4u);
    const std::string url = Get("/v6/sync/download?Token=" + FAnn + "&ID=" + id).body.value("URL", std::string());
    ASSERT_NE(url.find("/files/"), std::string::npos);
    const QByteArray latest = QByteArray::fromStdString(Get(url.substr(url.find("/files/"))).text);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ZipEntryBytes(latest, name(i)), QByteArray("changed")) << i;
    EXPECT_EQ(ZipEntryBytes(latest, name(3)), QByteArray("picture 3"));
    EXPECT_EQ(ZipEntryDigests(latest).size(), size_t(KEntries) + 1);
}

// The largest anonymous memory (what the process cannot give back to files) it held while
// work ran, sampled from outside as the work goes on.
long PeakAnonymousKiB(qint64 pid, const std::function<void()>& work)
{
    std::atomic<bool> done { false };
    std::atomic<long> peak { StatusKiB(pid, "RssAnon") };
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), StatusKiB(pid, "RssAnon"));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    work();
    done = true;
    sampler.join();
    return std::max(peak.load(), StatusKiB(pid, "RssAnon"));
}

// Large pushes at once are spooled to files as they arrive and merged from there into the
// revision's file: the process's own memory does not grow with them (192 MiB of archives
// here), nor with the size of the project a small push goes into. Bob is served meanwhile.
TEST_F(StandInAbuse, LargePushesAreSpooledNotHeldInMemory)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's shadow of every byte the stand-in touches, files it maps too, is anonymous "
                    "memory that stays: resident size says nothing here";
#endif
    const QByteArray noise = testsupport::Incompressible(32 << 20, 7);
    const QByteArray large = testsupport::RawZip({ testsupport::StoredEntry("Main.wfk", KSmallIndex), testsupport::StoredEntry("WFX/big.bin", noise) });
    const struct {
        const char* name;
        std::function<std::vector<TReply>()> send;
        long maxGrowthKiB;
    } cases[] = {
        { "four personal and two team pushes of 32 MiB at once",
          [&] {
              std::vector<std::future<TReply>> sent;
              for (int i = 0; i < 4; ++i)
                  sent.push_back(std::async(std::launch::async, [&, i] { return PersonalPush(FAnn, "L-large-" + std::to_string(i), large); }));
              for (int i = 0; i < 2; ++i)
                  sent.push_back(std::async(std::launch::async, [&] { return TeamPush(FAnn, large); }));
              EXPECT_TRUE(BobIsServed());
              std::vector<TReply> replies;
              for (auto& f : sent)
                  replies.push_back(f.get());
              return replies;
          },
          64 << 10 },
        { "a small push into a project of 32 MiB",
          [&] { return std::vector<TReply> { PersonalPush(FAnn, "L-large-0", ProjectZip(KSmallIndex, { { QStringLiteral("WFX/p2.wfx"), "two" } })) }; },
          16 << 10 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = StatusKiB(Pid(), "RssAnon");
        std::vector<TReply> replies;
        const long peak = PeakAnonymousKiB(Pid(), [&] { replies = c.send(); });
        for (const TReply& r : replies) {
            EXPECT_EQ(r.status, 200) << r.text.substr(0, 300);
            EXPECT_EQ(r.body.value("code", -1), 0) << r.text.substr(0, 300);
        }
        EXPECT_LT(peak - before, c.maxGrowthKiB) << "the stand-in held what was pushed in its own memory";
        ASSERT_TRUE(Alive());
    }
    // What was pushed is kept whole.
    const TReply list = Get("/v6/sync/list?Token=" + FAnn);
    ASSERT_EQ(list.body["projects"].size(), 4u) << list.text.substr(0, 300);
    const TReply download = Get("/v6/sync/download?Token=" + FAnn + "&ID=" + list.body["projects"][0].value("ID", std::string()));
    const std::string url = download.body.value("URL", std::string());
    const TLength kept = GetLength(url.substr(url.find("/files/")));
    EXPECT_GT(kept.bytes, size_t(32) << 20);
}

// A published project of 160 MiB that no archive writer shrinks: four views of its share
// page (anyone with the link) and four pulls of all its entries by its owner, all at once.
// The page reads the project's index alone, outside the store's lock, and a pull writes its
// patch entry by entry from the kept archive: Bob is answered within a second all along,
// and the stand-in's resident size grows by far less than one copy of the archive.
TEST_F(StandInAbuse, ViewsAndPullsOfALargeProjectHoldNeitherTheStoreNorItsBytes)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's shadow of every byte the stand-in touches is anonymous memory that stays";
#endif
    constexpr int KEntries = 40;
    constexpr qsizetype KEntryBytes = qsizetype(4) << 20;
    std::string pulledDiff;
    {
        QList<testsupport::TRawEntry> entries { testsupport::StoredEntry("Main.wfk", KSmallIndex) };
        Json added = Json::array();
        for (int i = 0; i < KEntries; ++i) {
            const QByteArray name = "WFX/p" + QByteArray::number(i) + ".bin";
            entries.append(testsupport::StoredEntry(name, testsupport::Incompressible(KEntryBytes, unsigned(100 + i))));
            added.push_back({ { "name", name.toStdString() } });
        }
        const TReply pushed = PersonalPush(FAnn, "L-large", testsupport::RawZip(entries));
        ASSERT_EQ(pushed.body.value("code", -1), 0) << pushed.text.substr(0, 300);
        pulledDiff = Json { { "index", { { "added", added }, { "updated", Json::array() }, { "removed", Json::array() } } } }.dump();
    }
    const TReply list = Get("/v6/sync/list?Token=" + FAnn);
    ASSERT_EQ(list.body["projects"].size(), 1u) << list.text;
    const TReply published = Get("/v6/sync/publish?Token=" + FAnn + "&ID=" + list.body["projects"][0].value("ID", std::string()));
    const std::string key = published.body.value("Key", std::string());
    ASSERT_FALSE(key.empty()) << published.text;

    {
        std::ofstream clear("/proc/" + std::to_string(Pid()) + "/clear_refs");
        clear << "5";
    }
    const long residentBefore = StatusKiB(Pid(), "VmRSS");
    std::vector<TReply> viewed, pulled;
    const TBystander bob = WhileBobCalls([&] {
        std::vector<std::future<TReply>> views, pulls;
        for (int i = 0; i < 4; ++i) {
            views.push_back(std::async(std::launch::async, [&] { return Get("/demo/" + key); }));
            pulls.push_back(std::async(std::launch::async, [&] {
                return PostForm("/v6/sync/pull?Token=" + FAnn, { { "id", "L-large" }, { "diff", pulledDiff } });
            }));
        }
        for (auto& v : views)
            viewed.push_back(v.get());
        for (auto& p : pulls)
            pulled.push_back(p.get());
    });
    const long grownKiB = StatusKiB(Pid(), "VmHWM") - residentBefore;

    for (const TReply& v : viewed) {
        EXPECT_EQ(v.status, 200) << v.text.substr(0, 300);
        EXPECT_NE(v.text.find("<li>One</li>"), std::string::npos) << v.text.substr(0, 300);
    }
    for (const TReply& p : pulled) {
        ASSERT_EQ(p.body.value("code", -1), 0) << p.text.substr(0, 300);
        const std::string url = p.body.value("URL", std::string());
        ASSERT_NE(url.find("/files/"), std::string::npos) << p.text;
        EXPECT_GT(GetLength(url.substr(url.find("/files/"))).bytes, size_t(KEntries) * size_t(KEntryBytes));
    }
    EXPECT_GT(bob.calls, 0);
    EXPECT_FALSE(bob.refused);
    RecordProperty("bystanderSlowestMs", int(bob.slowestMs));
    RecordProperty("residentGrowthKiB", int(grownKiB));
    EXPECT_LT(bob.slowestMs, 1000 * KSanitizedSlower) << "Bob waited behind the views or the pulls";
    EXPECT_LT(grownKiB, long(300) << 10) << "the archive was held in memory";
}

// Another run on the same data folder holding a long transaction leaves this run's
// requests waiting; past the wait they are answered "busy, try again", an envelope the
// editor shows, never a 500 (seventeen at once, as a team's editors ask), and once the
// store is free they are served again.
TEST_F(StandInAbuse, AStoreHeldByAnotherRunAnswersBusyNotAnError)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((FData.path() + QStringLiteral("/standin.db")).toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<std::future<TReply>> lists;
    for (int i = 0; i < 17; ++i)
        lists.push_back(std::async(std::launch::async, [&] { return Get("/v6/sync/list?Token=" + FBob); }));
    for (auto& list : lists) {
        const TReply r = list.get();
        EXPECT_EQ(r.status, 200) << r.text;
        EXPECT_EQ(r.body.value("code", -1), KCodeBusy) << r.text;
        EXPECT_EQ(r.body.value("message", std::string()), KBusyMessage) << r.text;
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(BobIsServed());
}

// Inside one run, a transaction waits for the one holding the store: past its wait it is
// refused as busy, not run alongside; one still waiting runs once the store is free.
TEST(StandInStoreTurns, ATransactionWaitsForTheOneHoldingTheStore)
{
    TStandInStore store{QString()};
    store.Transaction([&] { store.Exec("CREATE TABLE turns(v INTEGER)"); });
    std::promise<void> holding, release;
    std::thread holder([&] {
        store.Transaction([&] {
            store.Exec("INSERT INTO turns(v) VALUES (1)");
            holding.set_value();
            release.get_future().wait();
        });
    });
    holding.get_future().wait();
    store.SetBusyWait(std::chrono::milliseconds(1));
    bool ran = false;
    EXPECT_THROW(store.Transaction([&] { ran = true; }), EStandInBusy);
    EXPECT_FALSE(ran);
    store.SetBusyWait(TStandInStore::KBusyWait);
    std::thread waiter([&] { store.Transaction([&] { store.Exec("INSERT INTO turns(v) VALUES (2)"); }); });
    release.set_value();
    holder.join();
    waiter.join();
    std::vector<std::int64_t> kept;
    store.Transaction([&] {
        for (const TSqlRow& row : store.Query("SELECT v FROM turns ORDER BY v"))
            kept.push_back(TStandInStore::Int(row.at(0)));
    });
    EXPECT_EQ(kept, (std::vector<std::int64_t> { 1, 2 }));
}

// A start removes what no record names and no living run may be writing: revision files
// that a run killed between keeping them and recording them left (and the leftovers of
// writes cut short), once they are older than a margin; temporary files and transfers past
// their age; the work folders of runs that ended. What records name, what is younger than
// the margin, what is no kept file of a family, and the work folder of a run living beside
// it stay.
TEST_F(StandInAbuse, AStartSweepsWhatNoRecordNamesAndLeavesOtherRunsAlone)
{
    const TReply personal = PersonalPush(FAnn, "L-sweep", ProjectZip(KSmallIndex, { { QStringLiteral("WFX/p1.wfx"), "one" } }));
    ASSERT_EQ(personal.body.value("code", -1), 0) << personal.text;
    const TReply team = TeamPush(FAnn, ProjectZip(KSmallIndex));
    ASSERT_EQ(team.body.value("code", -1), 0) << team.text;
    const QStringList keptCloud = QDir(FData.path() + QStringLiteral("/cloud")).entryList(QDir::Files);
    const QStringList keptTeam = QDir(FData.path() + QStringLiteral("/team")).entryList(QDir::Files);
    ASSERT_EQ(keptCloud.size(), 1);
    ASSERT_EQ(keptTeam.size(), 2);

    // A run beside this one, living on after this one stops and starts again.
    QProcess beside;
    beside.setProgram(FProcess.program());
    beside.setArguments(FProcess.arguments());
    beside.setStandardErrorFile(FLogs.file(QStringLiteral("beside.log")));
    beside.start();
    ASSERT_TRUE(beside.waitForStarted(30000));
    std::string line;
    while (line.find('\n') == std::string::npos && beside.waitForReadyRead(30000))
        line += beside.readAllStandardOutput().toStdString();
    ASSERT_NE(line.find("listening"), std::string::npos) << line;
    const QDir work(FData.path() + QStringLiteral("/work"));
    ASSERT_EQ(work.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2) << "each run has a work folder of its own";
    const QString besidePrefix = QString::number(beside.processId()) + QLatin1Char('-');
    QString besideFolder;
    for (const QString& name : work.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.startsWith(besidePrefix))
            besideFolder = work.filePath(name);
    ASSERT_FALSE(besideFolder.isEmpty());

    TearDown();
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-2 * 3600);
    const auto plant = [&](const QString& name, const QDateTime& at) {
        const QString path = FData.path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("planted");
        f.close();
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(at, QFileDevice::FileModificationTime));
        return path;
    };
    const QString id(24, QLatin1Char('a')), random(32, QLatin1Char('b'));
    const QStringList gone = {
        plant(QStringLiteral("cloud/%1-r2-%2.zip").arg(id, random), old),
        plant(QStringLiteral("cloud/%1-r3-%2.zip.Xy12Ab").arg(id, random), old),
        plant(QStringLiteral("team/%1-i2-%2.zip").arg(id, random), old),
        plant(QStringLiteral("team/%1-r2-%2.zip").arg(id, random), old),
        plant(QStringLiteral("cloud/%1~pull-%2.zip").arg(id, random), old),
        plant(QStringLiteral("transfer/%1-old.bin").arg(random), old.addDays(-1)),
        plant(QStringLiteral("work/1-deadbeef/part-x"), old),
        plant(QStringLiteral("work/1-deadbeef.lock"), old),
    };
    const QStringList stay = {
        plant(QStringLiteral("cloud/%1-r4-%2.zip").arg(id, random), QDateTime::currentDateTimeUtc()),
        plant(QStringLiteral("cloud/icon-%1.zip").arg(random), old),
        plant(QStringLiteral("transfer/%1-new.bin").arg(random), QDateTime::currentDateTimeUtc()),
        plant(QFileInfo(besideFolder).fileName().prepend(QStringLiteral("work/")) + QStringLiteral("/part-y"), old),
    };
    Start();

    for (const QString& path : gone)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(FData.path() + QStringLiteral("/work/1-deadbeef")));
    for (const QString& path : stay)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& name : keptCloud)
        EXPECT_TRUE(QFileInfo::exists(FData.path() + QStringLiteral("/cloud/") + name)) << name.toStdString();
    for (const QString& name : keptTeam)
        EXPECT_TRUE(QFileInfo::exists(FData.path() + QStringLiteral("/team/") + name)) << name.toStdString();
    EXPECT_EQ(Get("/v6/sync/revisions2?Token=" + FAnn + "&ID=" + personal.body.value("ID", std::string())).body["revisions"].size(), 1u);
    EXPECT_TRUE(BobIsServed());
    beside.terminate();
    EXPECT_TRUE(beside.waitForFinished(30000));
    EXPECT_FALSE(QFileInfo::exists(besideFolder)) << "a run that ends removes its own work folder";
}
} // namespace
