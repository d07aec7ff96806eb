/*
 * Drives the phone preview from three inputs: a project, a server switch and the user's clicks.
 * SetProjectManager, SetActive, GoRefresh and GoShowIPListView all lead to PrepareCopy, which
 * leaves the copy's path in FPreviewFilename, or empties it when the copy fails. The view is told
 * of success only when that path is set and the server is active, so an error on show is not
 * covered by a code that cannot work. The port is chosen before the server manager is made and
 * given back after it has stopped.
 */
#include "PWirefold/Export/Presenter.LocalWebServer.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWirePages.h"
#include "PWirefold/Export/ULocalWbSvr.h"
#include "PWirefold/Export/View.LocalWebServer.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/UWireServices.h"
#include "Tavren/USysUtils.h"

#include <QFileInfo>

namespace {
TLogger* PreviewLog()
{
    return TLogger::GetInstance(QStringLiteral("MobilePreview"));
}
} // namespace

// The port has to be settled before the manager is built, because the manager takes it in its
// constructor. Without the service FWebPort keeps KDefaultWebPort.
TLocalWebServerPresenter::TLocalWebServerPresenter(QObject* AOwner) : Mvp::TMvpPresenter(AOwner)
{
    // Running instances share the table of preview ports: each takes a free one.
    if (auto service = TWireServices::Support<IMultiInstanceService>()) {
        FWebPort = service->GetAvailablePort();
        service->SetUsePort(FWebPort);
        // Tells the destructor that the port came from the shared table; the default port is not
        // released there.
        FPortReserved = true;
    }
    FServerManager = std::make_unique<TLocalWebServerManager>(quint16(FWebPort), false);
    connect(FServerManager.get(), &TLocalWebServerManager::ActivationFailed, this,
            [this] { ShowStatus(TLocalWebServerStatus::lwLaunchError, MessageTexts[msgWebServerCannotActive]); });
}

// ActivationFailed is disconnected first, so that stopping the server cannot call ShowStatus on a
// presenter that is being destroyed.
TLocalWebServerPresenter::~TLocalWebServerPresenter()
{
    // The server's threads end before the port goes back to the shared table.
    disconnect(FServerManager.get(), nullptr, this, nullptr);
    FServerManager->SetActive(false);
    if (FPortReserved)
        if (auto service = TWireServices::Support<IMultiInstanceService>())
            service->ReleaseProt(FWebPort);
    FServerManager.reset();
}

void TLocalWebServerPresenter::DoShow()
{
    Mvp::TMvpPresenter::DoShow();
    ShowStatus(TLocalWebServerStatus::lwLaunchBefore);
}

void TLocalWebServerPresenter::DoCreateBinding(QWidget* AParent)
{
    Mvp::IMvpView* view = BindingView(&TFrameLocalWebServer::staticMetaObject, AParent);
    FLocalWebView = dynamic_cast<ILocalWebServerView*>(view);
    FViewControl = view->GetViewControl();
}

void TLocalWebServerPresenter::DoAlignView(Mvp::IMvpView* AView)
{
    // The card floats over the window instead of filling it.
    AView->SetAlignLayout(Mvp::TAlignLayout::None);
}

void TLocalWebServerPresenter::ShowStatus(TLocalWebServerStatus AStatus, const QString& AError)
{
    // FViewControl is a QPointer and turns null when the widget is destroyed, while FLocalWebView
    // is a plain pointer that would dangle. Testing both drops a status that arrives before the
    // view is bound or after it is gone.
    if (FLocalWebView && FViewControl)
        FLocalWebView->UpdateWebServerStatus(AStatus, AError);
}

void TLocalWebServerPresenter::SetProjectManager(TProjectManager* AProjectManager)
{
    FProjectManager = AProjectManager;
    PrepareCopy();
}

void TLocalWebServerPresenter::PrepareCopy()
{
    if (!FProjectManager)
        return;
    // A modified project is saved first, so the phone sees what the editor shows.
    if (FProjectManager->CanSave() && !FProjectManager->Save())
        return;
    // Either source is enough to treat the project as a team project; the flag goes into both the
    // copy's path and the server's project data.
    const bool team = IsTeamProject() || FProjectManager->GetIsTeamProject();
    const QString id = FProjectManager->GetID();
    try {
        FPreviewFilename = LocalPreviewCopyPath(GetTempFolder(), id, team);
        FServerManager->SetProject(id, FProjectManager->GetName(), team, FPreviewFilename);
        ReplaceFileAtomically(FProjectManager->FileName(), FPreviewFilename);
    } catch (...) {
        PreviewLog()->Error(QStringLiteral("Preview copy failed: ") + ExceptionMessage(std::current_exception()));
        // The empty name is the mark of a missing copy: SetActive and GoRefresh test it and leave
        // the error on show.
        FPreviewFilename.clear();
        ShowStatus(TLocalWebServerStatus::lwLaunchError, MessageTexts[msgWebServerCreateFileError]);
    }
}

void TLocalWebServerPresenter::SetActive(bool AValue)
{
    // The copy is prepared before the server starts, so the first request already finds this state
    // of the project. Stopping needs no copy.
    if (AValue)
        PrepareCopy();
    FServerManager->SetActive(AValue);
    // GetActive is asked again because activation can fail; ActivationFailed has then shown its
    // own error.
    if (AValue && FServerManager->GetActive() && !FPreviewFilename.isEmpty())
        ShowStatus(TLocalWebServerStatus::lwLaunchSuccess);
}

bool TLocalWebServerPresenter::GetActive() const
{
    return FServerManager->GetActive();
}

QStringList TLocalWebServerPresenter::GetIPList() const
{
    return FServerManager->IPList();
}

QString TLocalWebServerPresenter::GetRunURL() const
{
    return FServerManager->GetRunURL();
}

void TLocalWebServerPresenter::GoRefresh()
{
    PrepareCopy();
    if (FServerManager->GetActive() && !FPreviewFilename.isEmpty())
        ShowStatus(TLocalWebServerStatus::lwLaunchSuccess);
}

void TLocalWebServerPresenter::RefreshWebServer()
{
    if (FLocalWebView && FViewControl && FServerManager->GetActive())
        FLocalWebView->NotifyRefresh();
}

void TLocalWebServerPresenter::GoShowIPListView()
{
    // A restart reads the addresses again.
    if (FServerManager->GetActive())
        FServerManager->SetActive(false);
    FServerManager->SetActive(true);
    {
        TFrm_WebPreviewSetting dialog(nullptr);
        dialog.SetIPList(FServerManager->IPList());
        dialog.SetIP(FServerManager->GetIP());
        dialog.exec();
        if (dialog.ModalResult() == mrOk) {
            // The address is changed only while the server is stopped, and the start that follows
            // binds to the new one.
            FServerManager->SetActive(false);
            FServerManager->SetIP(dialog.GetIP());
            FServerManager->SetActive(true);
        }
    }
    // Runs after Cancel as well, since the server was restarted above in either case and the view
    // has to show the current address.
    GoRefresh();
}

void TLocalWebServerPresenter::GoClose()
{
    // Nothing is torn down here; whoever listens to Closed decides what happens to the presenter.
    emit Closed();
}

void TLocalWebServerPresenter::GoHelpError()
{
    TLocalWebServerManager::HelpError();
}

// ---- the window's one preview ----------------------------------------------------------

#include "moc_Presenter.LocalWebServer.cpp"
