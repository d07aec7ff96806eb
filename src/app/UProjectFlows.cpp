// Opening, creating and closing the window's one project.
#include "app/UProjectFlows.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "app/FormMain.h"
#include "app/UPageLinkBinding.h"
#include "app/UPersonalCloudFlows.h"
#include "app/UTeamFlows.h"
#include "app/UWindowCloseFlow.h"
#include "editor/canvas/UPageController.h"
#include "cloud/personal/UPersonalCloudManager.h"
#include "cloud/teamsync/UEnterpriseFileManager.h"
#include "editor/preview/UWireLinkDragManager.h"
#include "editor/canvas/UAutoFitManager.h"
#include "PCommon/PageTree/FrameProjectPanel.h"
#include "app/FormBackups.h"
#include "app/FormMainHelper.h"
#include "app/FormNewProject.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "editor/canvas/UWireTextInputer.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UAppMode.h"
#include "Tavren/UWireServices.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/outline/FrameOutlineTree.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QToolButton>

TMainFormDialogs& MainFormDialogs()
{
    static TMainFormDialogs dialogs;
    return dialogs;
}

namespace {
TMainFormDialogs& Dialogs()
{
    return MainFormDialogs();
}

// Runs the callable when the scope ends, whatever way it ends.
template <class F>
class TScopeExit {
public:
    explicit TScopeExit(F AProc) : FProc(std::move(AProc)) {}
    ~TScopeExit() { FProc(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F FProc;
};

// The title a message names a project file by: a team file by the title its name in the
// team store carries (its bare name when it carries none), a personal file by its name
// without folder, and with its extension when asked.
QString ProjectTitleOf(const QString& AFileName, bool AWithExtension)
{
    const QFileInfo info(AFileName);
    if (AFileName.endsWith(QLatin1String("wft"))) {
        const QString title = TEnterpriseFileManager::GetFileTitleName(AFileName);
        return title.isEmpty() ? info.completeBaseName() : title;
    }
    return AWithExtension ? info.fileName() : info.completeBaseName();
}

QString FillText(QString AText, const QString& AValue)
{
    return AText.replace(QLatin1String("%s"), AValue);
}
} // namespace

void SetMainFormDialogs(TMainFormDialogs ADialogs)
{
    Dialogs() = std::move(ADialogs);
}

bool IsProjectFileName(const QString& AFileName)
{
    const QString lower = AFileName.toLower();
    return lower.endsWith(QLatin1String("wf")) || lower.endsWith(QLatin1String("wft"));
}

QByteArray ProjectOpenMessageText(const QString& AFileName)
{
    return QByteArray(reinterpret_cast<const char*>(AFileName.utf16()), AFileName.size() * 2);
}

QString ProjectOpenMessageFileName(const QByteArray& AData)
{
    const int count = int(AData.size() / 2);
    return QString(reinterpret_cast<const QChar*>(AData.constData()), count);
}

TProjectFlows::TProjectFlows(TFrm_Main& AWindow) : FWindow(AWindow) {}

TProjectManager* TProjectFlows::Project() const
{
    return FWindow.FProjectManager.get();
}

void TProjectFlows::HandleOpenMessage(const QByteArray& AData)
{
    const QString fileName = ProjectOpenMessageFileName(AData);
    if (!fileName.isEmpty())
        OpenProjectFromFile(fileName, false);
}

void TProjectFlows::OpenProjectFromFile()
{
    const QString filter = QStringLiteral("Wirefold Project (*.wf)");
    QString fileName;
    if (Dialogs().SelectOpenFile)
        fileName = Dialogs().SelectOpenFile(filter);
    else
        fileName = QFileDialog::getOpenFileName(&FWindow, QString(), QString(), filter);
    if (!fileName.isEmpty())
        DoOpenProjectFromFile(fileName, true);
}

void TProjectFlows::OpenProjectFromFile(const QString& AFileName, bool IsAlert)
{
    if (QFileInfo(AFileName).isFile()) {
        DoOpenProjectFromFile(AFileName, true);
        return;
    }
    if (IsAlert)
        TAlert::Ok(FillText(MessageTexts[msgProjectFileNotFound], ProjectTitleOf(AFileName, true)));
}

void TProjectFlows::OpenProjectFromExample(const QString& AFileName, bool IsAlert)
{
    if (!QFileInfo(AFileName).isFile()) {
        if (IsAlert)
            TAlert::Ok(FillText(MessageTexts[msgProjectFileNotFound], ProjectTitleOf(AFileName, true)));
        return;
    }
    DoOpenProjectFromFile(AFileName, false);
    if (auto service = FWindow.MultiInstance())
        service->SetCloseProject(AFileName);
    // A sample opens as a new, unnamed project: its first save asks for a name.
    if (Project() && Project()->GetDocument()) {
        Project()->SetFileName(QString());
        Project()->GetDocument()->ProjectParam()->ProjectType = TWireProjectType::ptPersonalProject;
        SetCurrentProjectType(TWireProjectType::ptPersonalProject);
        UpdateCaption();
    }
}

void TProjectFlows::OpenOrReloadProject(const QString& AFileName)
{
    if (Project() && Project()->GetDocument() && IsSameFilePath(Project()->FileName(), AFileName)) {
        Project()->ReloadProject();
        FWindow.FPageController->OpenTreeOpenPage();
        return;
    }
    OpenProjectFromFile(AFileName, true);
}

void TProjectFlows::DoOpenProjectFromFile(const QString& FileName, bool AIsAddToHistory)
{
    // 1. Only project files.
    if (!IsProjectFileName(FileName)) {
        TAlert::Ok(FillText(MessageTexts[msgProjectExtensionError], QStringLiteral("wf")));
        return;
    }
    TWireAppStatusManager* status = AppStatusManager();
    // 2, 3. Not during a preview, nor over a modal dialog or a pop-up.
    if (status->AppStatus() == TWireAppStatus::asPreview)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if ((modal && modal != &FWindow) || QApplication::activePopupWidget())
        return;
    // 4. An export runs.
    if (status->AppStatus() == TWireAppStatus::asExporting) {
        TAlert::YesNo(MessageTexts[msgMainIsExportingStatus]);
        return;
    }
    // 5. Another open or close runs: this request waits, replacing an earlier one.
    if (status->AppStatus() == TWireAppStatus::asOpeningProject
        || status->AppStatus() == TWireAppStatus::asClosingProject) {
        status->FilePath = FileName;
        status->StatusProc = [this](const QString& APath) { DoOpenProjectFromFile(APath, true); };
        return;
    }
    // 6. The file is open here already.
    if (Project() && Project()->GetDocument() && IsSameFilePath(Project()->FileName(), FileName))
        return;
    // 7. Another instance holds it.
    if (auto service = FWindow.MultiInstance(); service && service->IsProjectOpened(FileName)) {
        TAlert::Ok(FillText(MessageTexts[msgProjectIsOpenedError], ProjectTitleOf(FileName, false)));
        return;
    }
    // 8. The opening status holds until the end, whatever happens.
    SetAppStatus(TWireAppStatus::asOpeningProject);
    const TScopeExit release([] { RestoreAppStatus(TWireAppStatus::asOpeningProject); });

    // 10. Close the current project (with its save prompt) first; a sync on close opens
    // the file itself once it has closed the project.
    FWindow.FCloseFlow->SetTrigger(TProjectCloseTrigger::_ctOpenFile, FileName);
    if (!CloseProject(true)) {
        // The user kept the current project: nothing of the requested file is recorded,
        // so neither this nor another instance takes it for open.
        return;
    }
    CreateProjectTree();
    const bool opened = Project()->OpenProject(FWindow.Lay_Tree, FWindow.Pnl_Master, FileName,
                                                     AIsAddToHistory && !IsPreviewAppMode());
    if (!opened) {
        // The manager has shown its message; the window stays as it was, without a project.
        UnbindProject();
        FWindow.SetProjectOpenState(false);
        return;
    }
    SetCurrentProjectType(Project()->GetDocument()->ProjectParam()->ProjectType);
    AfterCreateProject();
    if (!FWindow.FPageWorker)
        FWindow.CreatePageWorker(Project()->GetDocument()->ProjectParam()->Params);
    if (IMasterDisplay* masters = Project()->Masters())
        masters->RefreshMasters();
    FWindow.FPageController->OpenTreeOpenPage();
    FWindow.Btn_LayExpand->setVisible(true);
    FWindow.FPageController->StorePageSize();
    FWindow.ApplyPanelVisibility();
    UpdateCaption();
    FWindow.FPageWorker->setVisible(true);
    FWindow.SetProjectOpenState(true);

    // 12. Recorded as open: in the options (for the next start) and for other instances.
    QCoreApplication::processEvents();
    TAppOption* options = GetAppOption();
    options->OpenProjectFilename = FileName;
    options->Save();
    if (auto service = FWindow.MultiInstance())
        service->SetOpenProject(FileName);
    // A personal project's cloud copy is looked up (and its changes fetched when asked so).
    FWindow.FPersonalCloud->CheckAfterOpen();
}

void TProjectFlows::ShowBackups()
{
    if (FWindow.FPageWorker)
        if (TWireGroup* group = FWindow.FPageWorker->GetActiveGroup())
            group->SelNone(true);
    if (FWindow.FPageWorker)
        FWindow.FPageWorker->SavePageComsData(true);
    const bool reloaded = ShowBackupHistory(Project(), [this](const QString& APath) {
        QMetaObject::invokeMethod(this, [this, APath] { DoOpenProjectFromFile(APath, true); }, Qt::QueuedConnection);
    });
    // Restored over the open project: the page shows what the backup holds.
    if (reloaded && Project() && Project()->GetDocument())
        FWindow.FPageController->OpenTreeOpenPage();
}

void TProjectFlows::CreateNewProject(TWireProjectType AProjectType)
{
    TWireProjectParams params;
    QString path;
    int result = 0;
    if (Dialogs().NewProject) {
        result = Dialogs().NewProject(AProjectType, params, path);
    } else {
        TFrm_NewProject2 dialog(&FWindow);
        dialog.SetProjectPlatform(GetAppOption()->GetProject()->LastChoosedPlatform);
        dialog.SetNewProjectType(AProjectType);
        result = dialog.exec();
        if (result == mrOk)
            params = dialog.ProjectParams();
        else if (result == TFrm_NewProject2::KOpenTemplateResult)
            path = dialog.FilePath();
    }
    if (result == 1) {
        CreateProjectFromParams(params, true, AProjectType);
    } else if (result == 11) {
        DoOpenProjectFromFile(path, false);
        if (auto service = FWindow.MultiInstance())
            service->SetCloseProject(path);
        if (AProjectType != TWireProjectType::ptPersonalProject && AProjectType != TWireProjectType::ptTeamProject)
            throw ETavrenError(QStringLiteral("UnKnown Error."));
        if (Project() && Project()->GetDocument()) {
            Project()->SetFileName(QString());
            Project()->GetDocument()->ProjectParam()->ProjectType = AProjectType;
            SetCurrentProjectType(AProjectType);
            UpdateCaption();
        }
    }
}

void TProjectFlows::CreateProjectFromParams(const TWireProjectParams& AParams, bool APrompt,
                                            TWireProjectType AProjectType)
{
    FWindow.FCloseFlow->SetNewProjectTrigger(AParams, AProjectType);
    if (!CloseProject(APrompt))
        return;
    SetCurrentProjectType(AProjectType);
    CreateProjectTree();
    TWireProjectParams params = AParams;
    // A page needs a size to be drawn: parameters without one get their platform's.
    if (params.FDefaultPageSize.isEmpty())
        params.FDefaultPageSize = DefaultNewProjectParams(params.WirePlatform).FDefaultPageSize;
    if (!Project()->CreateNew(FWindow.Lay_Tree, FWindow.Pnl_Master, params)) {
        UnbindProject();
        FWindow.SetProjectOpenState(false);
        return;
    }
    Project()->GetDocument()->ProjectParam()->ProjectType = AProjectType;
    AfterCreateProject();
    UpdateCaption();
    FWindow.CreatePageWorker(Project()->GetDocument()->ProjectParam()->Params);
    FWindow.FPageController->OpenTreeOpenPage();
    FWindow.FPageWorker->setVisible(true);
    // A new personal project has no cloud copy: nothing the project before it knew of the
    // cloud holds for it.
    if (AProjectType == TWireProjectType::ptPersonalProject)
        if (TCloudProjectSyncManager* cloud = FWindow.FPersonalCloud->PersonalCloudManager())
            cloud->MarkProjectStateToCreateNew();
    FWindow.FPageController->StorePageSize();
    GetAppOption()->GetProject()->LastChoosedPlatform = FWindow.FPageWorker->ProjectParams().WirePlatform;
    FWindow.Btn_LayExpand->setVisible(true);
    FWindow.ApplyPanelVisibility();
    // A new phone or tablet project previews, publishes and exports in the frame of the
    // device it was made for until it is previewed in another.
    if (IsMobileProjectParams(params)) {
        const TWireMobileType mobile = params.FMobileType;
        Project()->GetDocument()->PreviewParam()->SetShellOS(
            mobile == TWireMobileType::wmtIOS || mobile == TWireMobileType::wmtPad ? TShellOS::SoIOS
                                                                                  : TShellOS::SoAndroid);
    }
    FWindow.SetProjectOpenState(true);
    FWindow.FPersonalCloud->CheckAfterOpen();
}

bool TProjectFlows::CloseProject(bool APrompt)
{
    if (!FWindow.FPageWorker || !Project())
        return true;
    TAutoFitManager::I().Hide();
    // The open mind map's edits reach the project before it closes.
    if (FWindow.FMindMap)
        FWindow.FMindMap->DoCloseEvent();
    bool result = false;
    SetAppStatus(TWireAppStatus::asClosingProject);
    const TScopeExit release([] { RestoreAppStatus(TWireAppStatus::asClosingProject); });
    QString fileName = Project()->FileName();
    bool saved = false;
    if (!APrompt || IsPreviewAppMode()) {
        DoNormalCloseProject(result);
    } else {
        // The page's components go into the document first, so the prompt knows of them.
        FWindow.FPageWorker->SavePageComsData(true);
        const TProjectCloseStatusSet answer = Project()->CloseProject();
        if (answer & int(TProjectCloseStatus::pcsCloseSave))
            saved = true;
        // The sync on close keeps the project open and closes it when it has ended.
        if ((answer & int(TProjectCloseStatus::pcsCloseOK)) && saved && FWindow.FCloseFlow->HandCloseToSync())
            return false;
        if (answer & int(TProjectCloseStatus::pcsCloseOK))
            DoNormalCloseProject(result);
    }
    return result;
}

void TProjectFlows::DoNormalCloseProject(bool& AResult)
{
    FWindow.StopImageCrop();
    FWindow.Timer_Idel->stop();
    FWindow.Btn_Wirefold->setFocus();
    FWindow.FPageBeforePreview = nullptr;
    const QString fileName = Project() ? Project()->FileName() : QString();
    // The final part runs even when freeing the worker or the project raises.
    const TScopeExit finalPart([this, fileName, &AResult] {
        if (!fileName.isEmpty())
            if (auto service = FWindow.MultiInstance())
                service->SetCloseProject(fileName);
        TAppOption* options = GetAppOption();
        options->OpenProjectFilename.clear();
        options->Save();
        AResult = true;
        FWindow.Btn_LayExpand->setVisible(false);
    });
    try {
        FWindow.FreePageWorker();
        UnbindProject();
        // No page is open: nothing stays closed to editing.
        FWindow.SendPageLockedMessage(nullptr);
        FWindow.SetProjectOpenState(false);
        UpdateCaption();
    } catch (...) {
        TLogger::GetInstance()->Error(QStringLiteral("TProjectFlows.DoNormalCloseProject ")
                                      + ExceptionMessage(std::current_exception()));
    }
}

void TProjectFlows::CreateProjectTree()
{
    UnbindProject();
    FWindow.FProjectManager = std::make_unique<TProjectManager>(&FWindow);
    Project()->Events()->RegisterEvents(this);
    FWindow.FPageController->SetProjectManager(Project());
    // A team project's changes show on the badge as soon as they are made.
    FWindow.FPersonalCloud->ForgetTeamSyncState();
    Project()->SetOnSyncStateChange(
        [this](TEnterpriseProjectSyncState AState) { FWindow.FPersonalCloud->SetTeamSyncState(AState); });
    if (IsPreviewAppMode()) {
        Project()->SetIsUseBackup(false);
        Project()->SetReadOnly(true);
    }
}

void TProjectFlows::UnbindProject()
{
    // The phone preview serves the open project: it ends with it.
    if (FWindow.FFunctionModules)
        FWindow.FFunctionModules->StopMobilePreview();
    HistoryProjectManager()->SetCurrentProjectFileName(QString());
    // The cloud state was the project's: it goes with it.
    if (TCloudProjectSyncManager* cloud = FWindow.FPersonalCloud->PersonalCloudManager())
        cloud->SetProjectManager(nullptr);
    if (Project())
        Project()->Events()->RegisterEvents(nullptr);
    FWindow.FPageController->SetProjectManager(nullptr);
    // The link drags outlive the project: they must not reach the manager freed here.
    if (TWireLinkDragManager* links = FWindow.FLinks->Manager())
        links->SetProjectManager(nullptr);
    FWindow.FProjectManager.reset();
}

void TProjectFlows::AfterCreateProject()
{
    if (!Project())
        return;
    HistoryProjectManager()->SetCurrentProjectFileName(Project()->FileName());
    if (auto* tree = dynamic_cast<TWireProjectTree*>(Project()->Display()))
        tree->SetPopupMenu(FWindow.Pop_Projects);
    FWindow.Frame_ProjectPanel->AfterCreateProjectAction();
    FWindow.FPersonalCloud->UpdateSyncActions();
    FWindow.FTeam->CheckAfterOpen();
}

void TProjectFlows::UpdateCaption()
{
    const QString caption = Project() && Project()->GetDocument() ? Project()->GetProjectCaption() : QString();
    FWindow.setWindowTitle(caption.isEmpty() ? QStringLiteral("Wirefold") : caption);
}

bool TProjectFlows::SaveProject()
{
    if (!Project() || !Project()->GetDocument())
        return false;
    // Kept disabled while the save runs, and enabled again on every way out.
    QAction* save = FWindow.Action(QStringLiteral("Act_ProjectSave"));
    save->setEnabled(false);
    const TScopeExit enable([save] { save->setEnabled(true); });
    // A group being edited holds its children where editing put them: leave it first. The
    // project's save event writes the page and shows the saving state.
    if (FWindow.FPageWorker)
        FWindow.FPageWorker->EndEditAllGroup();
    const bool saved = Project()->Save();
    if (saved && FWindow.FPageWorker)
        FWindow.FPageWorker->GetUndoManager()->SetProjectSaveState();
    if (saved) {
        HistoryProjectManager()->SetCurrentProjectFileName(Project()->FileName());
        UpdateCaption();
    }
    return saved;
}

// ---- the project's events of this window ------------------------------------------------

void TProjectFlows::DoProjectReloadEvent(TProjectReloadEvent AEvent)
{
    if (AEvent == TProjectReloadEvent::evtBeforeReload) {
        SetAppStatus(TWireAppStatus::asSuspend);
        return;
    }
    RestoreAppStatus(TWireAppStatus::asSuspend);
    UpdateCaption();
}

void TProjectFlows::DoProjectPageChangeEvent(TWireAbstractNode* APage, TPageChangeMode AMode)
{
    // The page controller has saved, removed, reloaded or opened the page already.
    if (AMode == TPageChangeMode::PmNone && APage)
        FWindow.Frame_ProjectPanel->OnPageChange(APage);
    if (!dynamic_cast<TWirePage*>(APage) || !FWindow.FPageWorker)
        return;
    if (AMode == TPageChangeMode::PmRemove)
        FWindow.FPageWorkArea->viewport()->update();
    else if (AMode == TPageChangeMode::PmRename)
        // The status bar names the page by its path.
        FWindow.UpdatePageStatusText(true, false);
}

void TProjectFlows::DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType AType)
{
    Q_UNUSED(AType);
    if (AEvent == TProjectSaveEvent::evtBeforeSave) {
        FWindow.UpdatePageStatusText(true, true);
        return;
    }
    FWindow.UpdatePageStatusText(true, false);
    UpdateCaption();
}

void TProjectFlows::DoProjectCreateMasterEvent(TWireMasterPage* AMasterPage)
{
    FWindow.DoProjectCreateMasterEvent(AMasterPage);
}

void TProjectFlows::DoProjectCloseEvent()
{
    // The project manager asks to close the project, without the save prompt. A manager
    // that is only being filled (a new or opening project) has nothing to close yet.
    if (!Project() || !Project()->GetDocument() || !FWindow.FPageWorker)
        return;
    const QPointer<QObject> manager(Project());
    QMetaObject::invokeMethod(this, [this, manager] {
        if (manager && manager == Project())
            CloseProject(false);
    }, Qt::QueuedConnection);
}

void TProjectFlows::DoPageSelectedChange(const QList<TWireAbstractNode*>& APages)
{
    FWindow.Frame_ProjectPanel->OnPageSelectedChange(APages);
}

void TProjectFlows::DoProjectModifiedChangeEvent()
{
    UpdateCaption();
    TCloudProjectSyncManager* cloud = FWindow.FPersonalCloud->PersonalCloudManager();
    if (cloud && Project() && Project()->GetDocument()
        && Project()->GetDocument()->IsModified())
        cloud->MarkProjectStateToChange();
    if (Project() && FWindow.FFunctionModules)
        FWindow.FFunctionModules->RefreshMobilePreview();
}

