// The editor window's own cost. Start: a fresh editor process per run (the bench started
// again in the editor's role, through the editor's own start), signed in to the stand-in,
// timed from the process's start to its first window shown, against a fresh process that
// takes the same start-up steps without the window; and the started editor's resident
// memory once its start has settled (signed in, no request running). Open: a 200-page
// project to its first page painted against the archive open and the canvas load alone.
// Prints each pair and its ratio, and the idle editor's memory against its bound.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <optional>

#include "AccountService.h"
#include "BenchProject.h"
#include "BenchSupport.h"
#include "PCommon/Access/UProfileSecrets.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWirePages.h"
#include "StandInServer.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "app/FormMain.h"
#include "app/UStartupServices.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/Tavren.Fonts.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireModelStartup.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {

constexpr QSize kViewSize(1600, 900);

void WaitFor(const std::function<bool()>& APredicate)
{
    while (!APredicate())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The role of a process the bench starts again, named by this variable: "window" (the
// editor's start), "plain" (the same steps without the window).
const char* const kRoleVariable = "WIREFOLD_BENCH_START_ROLE";
// The idle editor, signed in, holds at most this much resident memory.
constexpr double kIdleResidentBoundMB = 60;
// A started process that has not answered within this is reported as failed.
constexpr int kChildCapMs = 120000;

qint64 MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Report(const QByteArray& ALine)
{
    std::fputs(ALine.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// In the editor's role: the editor's own start. The moment its first window has been shown
// goes to the bench; then, once the start has settled (signed in online, no request running
// for a second, the window's deferred tasks done), its resident memory, and the editor quits.
int RunWindowRole(int& argc, char** argv)
{
    return RunEditorProcess(argc, argv, [] {
        TProfileSecrets::SetSecretServiceAllowed(false);
        auto* watch = new QTimer(qApp);
        auto shownAt = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
        auto quietSince = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
        QObject::connect(watch, &QTimer::timeout, qApp, [watch, shownAt, quietSince] {
            const auto now = std::chrono::steady_clock::now();
            if (!*shownAt) {
                if (!IsFirstShowDone())
                    return;
                *shownAt = now;
                Report("shown " + QByteArray::number(MonotonicNs()));
                return;
            }
            const TUserInfo* user = UserManager()->CurrentUser();
            const bool signedIn = user && user->FUserStatus == TUserLoginStatus::OnlineLogin;
            const bool quiet = signedIn && TNetworkServiceGroup::Instance().Count() == 0;
            if (!quiet)
                quietSince->reset();
            else if (!*quietSince)
                *quietSince = now;
            const bool settled = quiet && now - **quietSince >= std::chrono::seconds(1)
                && now - **shownAt >= std::chrono::seconds(3);
            if (!settled && now - **shownAt < std::chrono::seconds(30))
                return;
            watch->stop();
            // Where the memory is, for a profile: the settled editor's mappings, copied to the
            // file this variable names.
            if (const QByteArray smaps = qgetenv("WIREFOLD_BENCH_SMAPS"); !smaps.isEmpty()) {
                QFile in(QStringLiteral("/proc/self/smaps")), out(QString::fromLocal8Bit(smaps));
                if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    out.write(in.readAll());
            }
            Report("resident " + QByteArray::number(qlonglong(ProcessStatusKiB("VmRSS:"))) + " signed-in "
                   + QByteArray(signedIn ? "1" : "0"));
            QCoreApplication::quit();
        });
        watch->start(5);
    });
}

// After the application object: the sign-in kept in the profile file (no keyring), the
// options, the language and the kinds. False when the language cannot be loaded.
bool PrepareLanguageAndKinds()
{
    TProfileSecrets::SetSecretServiceAllowed(false);
    GetAppOption();
    if (!LanguageManager()->LoadDefaultLanguage())
        return false;
    InitComponentModelServices();
    RegisterWireKinds();
    return true;
}

// In the plain role: the same start-up steps without the window (the application object,
// options, language, catalogue, fonts and the stored sign-in).
int RunPlainRole(int& argc, char** argv)
{
    QApplication app(argc, argv);
    if (!PrepareLanguageAndKinds())
        return 1;
    TWireComModelManager& models = TWireComModelManager::Instance();
    models.Init(GetAppOption()->ComponentSkinType);
    models.Load();
    GetFontManager()->Load();
    UserManager()->AutoLoginUser();
    benchmark::DoNotOptimize(UserManager()->CheckLogin(false));
    Report("done " + QByteArray::number(MonotonicNs()));
    TNetworkServiceGroup::Instance().Shutdown();
    FreeUserManager();
    return 0;
}

// What a started process reported.
struct TChildRun {
    double Ms = -1;         // start to shown (or to done)
    double ResidentMB = -1; // the settled editor's resident memory
    bool SignedIn = false;
    QString Error;
};

QString GHome, GRuntime, GServiceHost;

TChildRun RunChild(const char* ARole)
{
    TChildRun run;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRoleVariable), QString::fromLatin1(ARole));
    env.insert(QStringLiteral("HOME"), GHome);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), GRuntime);
    env.insert(QStringLiteral("WIREFOLD_SERVICE_HOST"), GServiceHost);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setProgram(QCoreApplication::applicationFilePath());
    const qint64 startNs = MonotonicNs();
    child.start();
    if (!child.waitForFinished(kChildCapMs)) {
        child.kill();
        child.waitForFinished(10000);
        run.Error = QStringLiteral("the %1 process did not end").arg(QString::fromLatin1(ARole));
        return run;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() >= 2 && (words[0] == "shown" || words[0] == "done"))
            run.Ms = double(words[1].toLongLong() - startNs) / 1e6;
        else if (words.size() >= 4 && words[0] == "resident") {
            run.ResidentMB = words[1].toDouble() / 1024.0;
            run.SignedIn = words[3] == "1";
        }
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || run.Ms < 0)
        run.Error = QStringLiteral("the %1 process failed (exit %2): %3")
                        .arg(QString::fromLatin1(ARole))
                        .arg(child.exitCode())
                        .arg(QString::fromLocal8Bit(child.readAllStandardError().right(400)));
    return run;
}

double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues.empty() ? -1 : AValues[AValues.size() / 2];
}

std::vector<double> GStartMs, GPlainMs, GResidentMB;
bool GAllSignedIn = true;

// A 200-page project of label pages (about 150 KB of page XML each).
QString WriteBigProject(const QString& AFolder)
{
    TWireDocument document;
    document.ProjectParam()->Params.WirePlatform = TWirePlatform::WtWeb;
    document.ProjectParam()->Params.FDefaultPageSize = QSize(1100, 6000);
    {
        TNotificationSuspension suspension(&document);
        for (int i = 0; i < benchproject::kPages; ++i) {
            auto* page = new TWirePage(document.MainModule(), NewGuidStr());
            page->SetTitle(QStringLiteral("Page %1").arg(i));
            document.MainModule()->AddNode(page, false, false);
            document.GetDataStore()->AddResource(page->GetPath(), benchproject::PageXml(i));
        }
    }
    QByteArray archive;
    document.Write(&archive, true, true);
    const QString path = AFolder + QStringLiteral("/Big.wf");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(archive);
    return path;
}

void OpenInWindow(TFrm_Main& AWindow, const QString& AFile)
{
    AWindow.OpenProjectFromFile(AFile, false);
    // Painted: the work area rendered with the page on it.
    const QPixmap shot = AWindow.Parts().PageWorkArea->viewport()->grab();
    benchmark::DoNotOptimize(shot.cacheKey());
    AWindow.Projects()->CloseProject(false);
}

void OpenWithoutWindow(const QString& AFile)
{
    TProjectManager manager;
    IProjectEvents listener;
    manager.Events()->RegisterEvents(&listener);
    manager.OpenProject(nullptr, nullptr, AFile, false);
    TWirePageWorkScrollArea area;
    area.resize(kViewSize);
    area.show();
    auto* worker = new TWirePageWorker(&area, QSizeF(kViewSize), manager.GetDocument()->ProjectParam()->Params);
    worker->setVisible(true);
    worker->LoadPage(manager.GetDocument()->GetFirstPage(), false, false);
    const QPixmap shot = area.viewport()->grab();
    benchmark::DoNotOptimize(shot.cacheKey());
    delete worker;
}

QString GBigProject;
TFrm_Main* GOpenWindow = nullptr;

// Each iteration a fresh process in ARole, timed from its start to what it reports.
void TimeFreshProcesses(benchmark::State& AState, const char* ARole, std::vector<double>& ATimes)
{
    for (auto _ : AState) {
        const TChildRun run = RunChild(ARole);
        if (!run.Error.isEmpty()) {
            AState.SkipWithError(run.Error.toUtf8().constData());
            return;
        }
        AState.SetIterationTime(run.Ms / 1000.0);
        ATimes.push_back(run.Ms);
        if (run.ResidentMB >= 0) {
            GResidentMB.push_back(run.ResidentMB);
            GAllSignedIn = GAllSignedIn && run.SignedIn;
        }
    }
}

void BM_StartToFirstWindow(benchmark::State& state)
{
    TimeFreshProcesses(state, "window", GStartMs);
    state.counters["idle_resident_MB"] = Median(GResidentMB);
}
BENCHMARK(BM_StartToFirstWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_StartWithoutWindow(benchmark::State& state)
{
    TimeFreshProcesses(state, "plain", GPlainMs);
}
BENCHMARK(BM_StartWithoutWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_OpenToFirstPagePainted(benchmark::State& state)
{
    for (auto _ : state)
        OpenInWindow(*GOpenWindow, GBigProject);
}
BENCHMARK(BM_OpenToFirstPagePainted)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ArchiveOpenAndCanvasLoad(benchmark::State& state)
{
    for (auto _ : state)
        OpenWithoutWindow(GBigProject);
}
BENCHMARK(BM_ArchiveOpenAndCanvasLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    const QByteArray role = qgetenv(kRoleVariable);
    if (role == "window")
        return RunWindowRole(argc, argv);
    if (role == "plain")
        return RunPlainRole(argc, argv);
    QApplication app(argc, argv);
    QTemporaryDir home, runtime;
    qputenv("HOME", home.path().toUtf8());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    GHome = home.path();
    GRuntime = runtime.path();
    // The started editors read the sign-in stored here from the profile file.
    if (!PrepareLanguageAndKinds())
        return 1;
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    TWireProjectTree::RegisterProjectTreeDisplay();

    // The stand-in on loopback with the user the window signs in.
    QTemporaryDir data;
    StandInServer server(data.path());
    AddStandardRoutes(server);
    server.accounts()->SetPasswordRounds(1000);
    if (server.start(0) <= 0)
        return 1;
    GServiceHost = server.baseUrl();
    SetServiceAddress(TServiceAddress::saIntlApiHost, GServiceHost);
    TURLHelper::RefreshURLs(mslEnglish);
    server.accounts()->AddUser("bench@example.com", "bench-pw1");
    TUserInfo user;
    user.SetEmail(QStringLiteral("bench@example.com"));
    user.FPassword = QStringLiteral("bench-pw1");
    UserManager()->SetCurrentUser(&user);

    GBigProject = WriteBigProject(data.path());
    TFrm_Main window;
    window.Initialize();
    window.resize(kViewSize);
    window.show();
    WaitFor([] { return IsFirstShowDone(); });
    GOpenWindow = &window;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    int code = 0;
    if (!GStartMs.empty() && !GPlainMs.empty()) {
        const double start = Median(GStartMs), startPlain = Median(GPlainMs);
        std::printf("fresh process, start to first window shown %.1f ms, the same steps without the window %.1f ms "
                    "(%.2f x)\n", start, startPlain, start / startPlain);
    }
    if (!GResidentMB.empty()) {
        const double resident = Median(GResidentMB);
        std::printf("idle editor after start, %s: %.1f MB resident (bound %.0f MB)\n",
                    GAllSignedIn ? "signed in" : "NOT signed in", resident, kIdleResidentBoundMB);
        if (!GAllSignedIn) {
            std::fprintf(stderr, "the started editor did not sign in to the stand-in\n");
            code = 1;
        }
    }
    const double open = MedianMs([&] { OpenInWindow(window, GBigProject); }, 3);
    const double openPlain = MedianMs([] { OpenWithoutWindow(GBigProject); }, 3);
    std::printf("200-page project, open to first page painted %.1f ms, archive open and canvas load alone %.1f ms "
                "(%.2f x)\n", open, openPlain, open / openPlain);
    benchmark::Shutdown();
    GOpenWindow = nullptr;
    window.close();
    TNetworkServiceGroup::Instance().Shutdown();
    FreeUserManager();
    server.stop();
    return code;
}
