// The editor window's own cost: start to the first window shown (signed in, with the
// stand-in up) against the same start-up steps without the window, and opening a
// 200-page project to its first page painted against the archive open and the canvas
// load alone. Prints each pair and its ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>

#include "AccountService.h"
#include "BenchProject.h"
#include "BenchSupport.h"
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

// Start: the window made, initialised and shown until its first-show tasks are done.
void StartWindow()
{
    TFrm_Main window;
    window.Initialize();
    window.resize(kViewSize);
    window.show();
    WaitFor([] { return IsFirstShowDone(); });
    benchmark::DoNotOptimize(window.isVisible());
}

// The same start-up steps without the window: the catalogue, fonts and the sign-in.
void StartWithoutWindow()
{
    TWireComModelManager& models = TWireComModelManager::Instance();
    models.Init(GetAppOption()->ComponentSkinType);
    models.Load();
    GetFontManager();
    UserManager()->AutoLoginUser();
    benchmark::DoNotOptimize(UserManager()->CheckLogin(false));
}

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
    const QPixmap shot = AWindow.PageWorkArea()->viewport()->grab();
    benchmark::DoNotOptimize(shot.cacheKey());
    AWindow.CloseProject(false);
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

void BM_StartToFirstWindow(benchmark::State& state)
{
    for (auto _ : state)
        StartWindow();
}
BENCHMARK(BM_StartToFirstWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartWithoutWindow(benchmark::State& state)
{
    for (auto _ : state)
        StartWithoutWindow();
}
BENCHMARK(BM_StartWithoutWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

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
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    GetAppOption();
    if (!LanguageManager()->LoadDefaultLanguage())
        return 1;
    InitComponentModelServices();
    RegisterWireKinds();
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    TWireProjectTree::RegisterProjectTreeDisplay();

    // The stand-in on loopback with the user the window signs in.
    QTemporaryDir data;
    StandInServer server(data.path());
    AddStandardRoutes(server);
    server.accounts()->SetPasswordRounds(1000);
    if (server.start(0) <= 0)
        return 1;
    SetServiceAddress(TServiceAddress::saIntlApiHost, server.baseUrl());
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

    const double start = MedianMs(StartWindow, 5);
    const double startPlain = MedianMs(StartWithoutWindow, 5);
    std::printf("start to first window shown %.1f ms, the same steps without the window %.1f ms (%.2f x)\n", start,
                startPlain, start / startPlain);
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
    return 0;
}
