#include "PWirefold/Export/UWirePageworkerExportBitmapUtil.h"
#include "editor/preview/UWireInteractiveWorker.h"
#include "app/UStartupServices.h"
#include "cloud/teamsync/UPageLockCalls.h"
#include "PWirefold/Export/UWireExportApp.h"
#include "app/FormMain.h"
#include "app/UMultiInstanceService.h"
#include "app/UWireErrorFeedBack.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UDialogForm.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/PageTree/FrameMasterDisplay.h"
#include "PCommon/PageTree/FrameTrashDisplay.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UWireBackup.h"
#include "PCommon/Pages/UWireProjectFragment.h"
#include "PCommon/Pages/UWirePages.Desktop.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UExecutor.h"
#include "Tavren/UWireServices.h"
#include "cloud/FormProxy.h"
#include "cloud/View.Welcome.h"
#include "components/kinds/UWireSvg.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "libraries/icons/FormImportImage.h"
#include "libraries/icons/UIconManager.h"
#include "components/model/Tavren.Fonts.h"
#include "components/model/UWireModelStartup.h"
#include "editor/canvas/UAutoFitManager.h"
#include "editor/canvas/UMeasurementManager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QThread>
#include <memory>

TBeforeRequestCallback::TBeforeRequestCallback(std::function<QString()> ALanguageKey)
    : FLanguageKey(std::move(ALanguageKey))
{
    if (!FLanguageKey)
        FLanguageKey = [] { return LanguageManager()->CurrentLanguageID().LangKey; };
}

void TBeforeRequestCallback::BeforeRequest(TBaseRequest* ARequest)
{
    // Before the catalogue is built the API address is empty, and an empty text would
    // match every URL: nothing is an API request then.
    if (!ARequest || WireAddress(TWireAddress::ApiBase).isEmpty())
        return;
    try {
        if (!ARequest->GetURL().contains(WireAddress(TWireAddress::ApiBase)))
            return;
        ARequest->AddParameter(QStringLiteral("clientversion"), ClientVersion(), false);
        ARequest->AddParameter(QStringLiteral("system"), GetClientOSName(), false);
        ARequest->AddParameter(QStringLiteral("lang"), FLanguageKey(), false);
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TBeforeRequestCallback.BeforeRequest ") + ExceptionMessage(e));
    }
}

void RegisterBeforeRequestCallback()
{
    TNetworkServiceGroup::Instance().RegisterCallback(std::make_shared<TBeforeRequestCallback>());
}

void ConfigureLogging()
{
    SetLogFolder(GetLogsFolder());
    SetDefaultLogLevel(TLevel::Info());
    SetLogProcessId(int32_t(QCoreApplication::applicationPid()));
}

void RegisterStartupServices()
{
    ConfigureLogging();
    GetFontManager()->Load();
    RegisterBeforeRequestCallback();
    RegisterExportSnapshotHooks();
    TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
    // Open projects are backed up and join the recent-project list.
    TBackupManager::RegisterFactory();
    RegisterRecentProjectList();
    RegisterProjectUserInterface();
    // The page tree widget is the project's page tree.
    TWireProjectTree::RegisterProjectTreeDisplay();
    // The master list and the recycle bin of the open project.
    TFrame_MasterDisplay::RegisterMasterDisplay();
    TFrame_TrashDisplay::RegisterTrashDisplay();
    // The account asks for its dialogs through the display registered here.
    RegisterAccountDisplays();
    RegisterCallFeedback();
    // The page tree takes and frees team page locks through the team service's calls.
    RegisterPageLockCalls();
    // Components in preview start their interactions through the player.
    GetInteractiveManager();
}

bool AskYesNoBox(const QString& AText)
{
    TAlert::YesNo(AText);
    return AlertModalResult == mrYes;
}

void RegisterProjectUserInterface()
{
    TProjectManager::TUserInterface ui;
    ui.SelectSaveFileName = [](const QString& AProposedName) {
        return QFileDialog::getSaveFileName(GetMainForm(), QString(), AProposedName,
                                            QStringLiteral("Wirefold Project (*.wf)"));
    };
    ui.ShowSaveError = [](const QString& AText, const QString& ALinkText, const QString& AURL) {
        if (ALinkText.isEmpty())
            TAlert::Ok(AText);
        else
            TAlert::Ok(AText, ALinkText, AURL, QString());
    };
    TProjectManager::SetUserInterface(std::move(ui));

    // What restoring a backup asks and tells.
    TBackupManager::TUserInterface backups;
    backups.SelectRestoreTarget = [](const QString& AProposedName) {
        return QFileDialog::getSaveFileName(GetMainForm(), QString(), AProposedName,
                                            QStringLiteral("Wirefold Project (*.wf)"));
    };
    backups.AskYesNo = AskYesNoBox;
    backups.ShowMessage = [](const QString& AText) { TAlert::Ok(AText); };
    TBackupManager::SetUserInterface(std::move(backups));

    // The page tree's page fragments: the file to write or read, and the questions.
    TProjectFragment::TUserInterface fragments;
    fragments.SelectExportFile = [](const QString& AProposedName) {
        QFileDialog dialog(GetMainForm(), QString(), AProposedName, QStringLiteral("(*.wz)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("wz"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                        : QString();
    };
    fragments.SelectImportFile = [] {
        return QFileDialog::getOpenFileName(GetMainForm(), QString(), QString(),
                                            QStringLiteral("(*.wz *.wf);;(*.wz);;(*.wf)"));
    };
    fragments.AskYesNo = AskYesNoBox;
    TProjectFragment::SetUserInterface(std::move(fragments));

    // Pictures for images and image carousels: from a file, a web address or the photo search.
    RegisterImportImageDialog();

    // The SVG picture's file, picked by a double click on it.
    SetSvgFilePicker([] {
        return QFileDialog::getOpenFileName(GetMainForm(), QString(), QString(), QStringLiteral("SVG (*.svg)"));
    });
}

QStringList GetUsableFontFamilies(TFontManager* AFontManager)
{
    QStringList result;
    if (!AFontManager)
        return result;
    for (const QString& family : AFontManager->AvailableFamilies())
        if (!IsBuiltInIconFontName(family))
            result << family;
    return result;
}

bool LoadDefaultLanguage()
{
    return LanguageManager()->LoadDefaultLanguage();
}

bool OpenInRunningInstance(const QStringList& AArguments)
{
    if (AArguments.size() < 2 || AArguments.at(1).isEmpty())
        return false;
    const QFileInfo file(AArguments.at(1));
    if (!file.isFile())
        return false;
    auto service = TWireServices::Support<IMultiInstanceService>();
    if (!service)
        return false;
    const QString path = CanonicalFilePath(file.filePath());
    if (!service->IsProjectOpened(path))
        return false;
    service->OpenProjectByExternalInstance(path);
    return true;
}

std::unique_ptr<QLockFile> TakeInstanceLock()
{
    auto lock = std::make_unique<QLockFile>(
        QDir(GetRuntimeFolder()).filePath(QStringLiteral("Tavren_Wirefold_21EA5DA6-603F-41F0-8558-063050B36184.lock")));
    // Only marks that an instance runs: never waited on.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

namespace {
// The report of a failed start goes out before the process ends (up to 5 s).
void WaitForReports()
{
    const QDeadlineTimer deadline(5000);
    while (TNetworkServiceGroup::Instance().Count() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
}

void ShowStartError(const QString& AText)
{
    QMessageBox::critical(nullptr, QStringLiteral("Wirefold"), AText, QMessageBox::Yes);
}
} // namespace

int StartMainForm()
{
    const std::unique_ptr<QLockFile> instanceLock = TakeInstanceLock();
    auto form = std::make_unique<TFrm_Main>();
    try {
        form->Initialize();
    } catch (const ETavrenError& e) {
        ShowStartError(e.Message());
        TWireLogger::Submit(QStringLiteral("TFrm_Main.AppInit"), e.Message());
        WaitForReports();
        return 1;
    } catch (...) {
        TWireLogger::Submit(QStringLiteral("TFrm_Main.AppInit"), ExceptionMessage(std::current_exception()));
        ShowStartError(MessageTexts[msgMainAppInitiaError]);
        WaitForReports();
        return 1;
    }
    // Another start hands this instance a project, or asks it to come to the front.
    if (TMultiInstanceManager* instances = GetMultiInstanceManager(); instances && instances->Messages()) {
        TFrm_Main* window = form.get();
        QObject::connect(instances->Messages(), &TInstanceMessages::ActivateRequested, window,
                         [window] { RestoreInstanceWindow(window); });
        QObject::connect(instances->Messages(), &TInstanceMessages::OpenProjectRequested, window,
                         [window](const QString& APath) {
                             RestoreInstanceWindow(window);
                             window->OpenProjectFromFile(APath, false);
                         });
    }
    form->showMaximized();
    const int code = QApplication::exec();
    form.reset();
    StopBackgroundThreads();
    return code;
}

void StopBackgroundThreads()
{
    // Requests still running are cancelled and every thread they or the backups started
    // is joined; then the task pool's worker.
    TNetworkServiceGroup::Instance().Shutdown();
    TExecutor::Shutdown();
    FreeUserManager();
}

int RunApplication()
{
    // Numbers in files and requests use a point, whatever the user's locale.
    InitInvariantFormat();
    RegisterStartupServices();
    TLogger::GetInstance()->Info(QStringLiteral("application start."));
    if (!LoadDefaultLanguage()) {
        TLogger::GetInstance()->Error(QStringLiteral("load default language error."));
        return 1;
    }
    // An executable that carries a demo package runs as its player: the package is
    // unpacked into a folder of its own and no other instance is told of this one.
    {
        TWireExportAppResource resource;
        if (RestorePreviewAppParams(resource)) {
            if (TMultiInstanceManager* instances = GetMultiInstanceManager())
                instances->SetEnable(false);
            TLogger::GetInstance()->Info(QStringLiteral("demo player: ") + PreviewAppRestoreParams().ProjectPath);
        }
    }

    // The language decides the service region, so the addresses exist only after it.
    TWireLogger::SetEnabled(true);
    // Catalogue titles, fonts and the property panel follow the language from here on.
    InitComponentModelServices();
    RegisterWireKinds();
    // Icon components find their icons in the icon libraries; a library that cannot be
    // loaded leaves its icons empty (logged) rather than stopping the start.
    RegisterIconLibraryLookups();
    // A demo player carries its icon library but not the icon fonts: it does not ask for them.
    if (IsPreviewAppMode())
        GetIconManager()->SetCheckFonts(false);
    // The libraries themselves (several MB) load when the icon panel is first shown or an
    // icon is first looked up; their fonts are registered here, on the main thread.
    GetIconManager()->RegisterFonts();
    // Every request goes through the proxy the user set.
    ApplyStoredProxyParams();
    // Hints are shown by the window's own hint manager.
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);

    // Exceptions no operation caught go to the error-feedback dialog and its report.
    InstallWireErrorFeedBack();

    if (OpenInRunningInstance(QCoreApplication::arguments()))
        return 0;
    return StartMainForm();
}

int RunEditorProcess(int& argc, char** argv, const std::function<void()>& AStarted)
{
    // Every event delivery is guarded: an exception escaping a slot reaches the handler.
    TWireApplication app(argc, argv);
    if (AStarted)
        AStarted();
    // Files shipped in "StartUp" beside the program go to the user's data once; a copy that
    // fails is logged and the program starts all the same.
    QString failed;
    if (!CopyStartUpFolder(QDir(GetExeFolder()).filePath(QStringLiteral("StartUp")), GetRoamingAppDataFolder(), &failed))
        TLogger::GetInstance()->Error(QStringLiteral("Start-up copy failed: ") + failed);
    // Data fill's resources are prepared beside the start; the quit waits for them.
    TAutoFitManager::I().ExtractResource();
    // The shared state of running instances exists before anything asks for it.
    InitMultiInstanceManager();
    const int code = RunApplication();
    FreeMultiInstanceManager();
    return code;
}
