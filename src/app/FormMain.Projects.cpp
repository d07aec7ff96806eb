// Opening, creating and closing the window's one project.
#include "PWirefold/Export/UFunctionModules.h"
#include "app/FormMain.h"
#include "app/UPageLinkBinding.h"
#include "editor/canvas/UPageController.h"
#include "cloud/personal/UPersonalCloudManager.h"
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

// The title a message names a project file by: team files by their stored title (none
// is kept yet, so the bare name), personal files without folder and extension.
QString ProjectTitleOf(const QString& AFileName, bool AWithExtension)
{
    const QFileInfo info(AFileName);
    if (AFileName.endsWith(QLatin1String("wft")))
        return info.completeBaseName();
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

void TFrm_Main::HandleOpenMessage(const QByteArray& AData)
{
    const QString fileName = ProjectOpenMessageFileName(AData);
    if (!fileName.isEmpty())
        OpenProjectFromFile(fileName, false);
}

void TFrm_Main::OpenProjectFromFile()
{
    const QString filter = QStringLiteral("Wirefold Project (*.wf)");
    QString fileName;
    if (Dialogs().SelectOpenFile)
        fileName = Dialogs().SelectOpenFile(filter);
    else
        fileName = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (!fileName.isEmpty())
        DoOpenProjectFromFile(fileName, true);
}

void TFrm_Main::OpenProjectFromFile(const QString& AFileName, bool IsAlert)
{
    if (QFileInfo(AFileName).isFile()) {
        DoOpenProjectFromFile(AFileName, true);
        return;
    }
    if (IsAlert)
        TAlert::Ok(FillText(MessageTexts[msgProjectFileNotFound], ProjectTitleOf(AFileName, true)));
}

void TFrm_Main::OpenProjectFromExample(const QString& AFileName, bool IsAlert)
{
    if (!QFileInfo(AFileName).isFile()) {
        if (IsAlert)
            TAlert::Ok(FillText(MessageTexts[msgProjectFileNotFound], ProjectTitleOf(AFileName, true)));
        return;
    }
    DoOpenProjectFromFile(AFileName, false);
    if (auto service = MultiInstance())
        service->SetCloseProject(AFileName);
    // A sample opens as a new, unnamed project: its first save asks for a name.
    if (FProjectManager && FProjectManager->GetDocument()) {
        FProjectManager->SetFileName(QString());
        FProjectManager->GetDocument()->ProjectParam()->ProjectType = TWireProjectType::ptPersonalProject;
        SetCurrentProjectType(TWireProjectType::ptPersonalProject);
        UpdateCaption();
    }
}

void TFrm_Main::OpenOrReloadProject(const QString& AFileName)
{
    if (FProjectManager && FProjectManager->GetDocument() && IsSameFilePath(FProjectManager->FileName(), AFileName)) {
        FProjectManager->ReloadProject();
        FPageController->OpenTreeOpenPage();
        return;
    }
    OpenProjectFromFile(AFileName, true);
}

void TFrm_Main::DoOpenProjectFromFile(const QString& FileName, bool AIsAddToHistory)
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
    if ((modal && modal != this) || QApplication::activePopupWidget())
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
    if (FProjectManager && FProjectManager->GetDocument() && IsSameFilePath(FProjectManager->FileName(), FileName))
        return;
    // 7. Another instance holds it.
    if (auto service = MultiInstance(); service && service->IsProjectOpened(FileName)) {
        TAlert::Ok(FillText(MessageTexts[msgProjectIsOpenedError], ProjectTitleOf(FileName, false)));
        return;
    }
    // 8. The opening status holds until the end, whatever happens.
    SetAppStatus(TWireAppStatus::asOpeningProject);
    const TScopeExit release([] { RestoreAppStatus(TWireAppStatus::asOpeningProject); });

    // 10. Close the current project (with its save prompt) first; a sync on close opens
    // the file itself once it has closed the project.
    SetCloseTrigger(TProjectCloseTrigger::_ctOpenFile, FileName);
    if (!CloseProject(true)) {
        // The user kept the current project: nothing of the requested file is recorded,
        // so neither this nor another instance takes it for open.
        return;
    }
    CreateProjectTree();
    const bool opened = FProjectManager->OpenProject(Lay_Tree, Pnl_Master, FileName,
                                                     AIsAddToHistory && !IsPreviewAppMode());
    if (!opened) {
        // The manager has shown its message; the window stays as it was, without a project.
        UnbindProject();
        SetProjectOpenState(false);
        return;
    }
    SetCurrentProjectType(FProjectManager->GetDocument()->ProjectParam()->ProjectType);
    AfterCreateProject();
    if (!FPageWorker)
        CreatePageWorker(FProjectManager->GetDocument()->ProjectParam()->Params);
    if (IMasterDisplay* masters = FProjectManager->Masters())
        masters->RefreshMasters();
    FPageController->OpenTreeOpenPage();
    Btn_LayExpand->setVisible(true);
    FPageController->StorePageSize();
    ApplyPanelVisibility();
    UpdateCaption();
    FPageWorker->setVisible(true);
    SetProjectOpenState(true);

    // 12. Recorded as open: in the options (for the next start) and for other instances.
    QCoreApplication::processEvents();
    TAppOption* options = GetAppOption();
    options->OpenProjectFilename = FileName;
    options->Save();
    if (auto service = MultiInstance())
        service->SetOpenProject(FileName);
    // A personal project's cloud copy is looked up (and its changes fetched when asked so).
    CheckPersonalCloudAfterOpen();
}

void TFrm_Main::ShowBackups()
{
    if (FPageWorker)
        if (TWireGroup* group = FPageWorker->GetActiveGroup())
            group->SelNone(true);
    if (FPageWorker)
        FPageWorker->SavePageComsData(true);
    const bool reloaded = ShowBackupHistory(FProjectManager.get(), [this](const QString& APath) {
        QMetaObject::invokeMethod(this, [this, APath] { DoOpenProjectFromFile(APath, true); }, Qt::QueuedConnection);
    });
    // Restored over the open project: the page shows what the backup holds.
    if (reloaded && FProjectManager && FProjectManager->GetDocument())
        FPageController->OpenTreeOpenPage();
}

void TFrm_Main::CreateNewProject(TWireProjectType AProjectType)
{
    TWireProjectParams params;
    QString path;
    int result = 0;
    if (Dialogs().NewProject) {
        result = Dialogs().NewProject(AProjectType, params, path);
    } else {
        TFrm_NewProject2 dialog(this);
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
        if (auto service = MultiInstance())
            service->SetCloseProject(path);
        if (AProjectType != TWireProjectType::ptPersonalProject && AProjectType != TWireProjectType::ptTeamProject)
            throw ETavrenError(QStringLiteral("UnKnown Error."));
        if (FProjectManager && FProjectManager->GetDocument()) {
            FProjectManager->SetFileName(QString());
            FProjectManager->GetDocument()->ProjectParam()->ProjectType = AProjectType;
            SetCurrentProjectType(AProjectType);
            UpdateCaption();
        }
    }
}

void TFrm_Main::CreateProjectFromParams(const TWireProjectParams& AParams, bool APrompt, TWireProjectType AProjectType)
{
    SetCloseTrigger(TProjectCloseTrigger::_ctCreateNew);
    FCloseAfterSync.Params = AParams;
    FCloseAfterSync.ProjectType = AProjectType;
    if (!CloseProject(APrompt))
        return;
    SetCurrentProjectType(AProjectType);
    CreateProjectTree();
    TWireProjectParams params = AParams;
    // A page needs a size to be drawn: parameters without one get their platform's.
    if (params.FDefaultPageSize.isEmpty())
        params.FDefaultPageSize = DefaultNewProjectParams(params.WirePlatform).FDefaultPageSize;
    if (!FProjectManager->CreateNew(Lay_Tree, Pnl_Master, params)) {
        UnbindProject();
        SetProjectOpenState(false);
        return;
    }
    FProjectManager->GetDocument()->ProjectParam()->ProjectType = AProjectType;
    AfterCreateProject();
    UpdateCaption();
    CreatePageWorker(FProjectManager->GetDocument()->ProjectParam()->Params);
    FPageController->OpenTreeOpenPage();
    FPageWorker->setVisible(true);
    FPageController->StorePageSize();
    GetAppOption()->GetProject()->LastChoosedPlatform = FPageWorker->ProjectParams().WirePlatform;
    Btn_LayExpand->setVisible(true);
    ApplyPanelVisibility();
    SetProjectOpenState(true);
    CheckPersonalCloudAfterOpen();
}

bool TFrm_Main::CloseProject(bool APrompt)
{
    if (!FPageWorker || !FProjectManager)
        return true;
    TAutoFitManager::I().Hide();
    // The open mind map's edits reach the project before it closes.
    if (FMindMap)
        FMindMap->DoCloseEvent();
    bool result = false;
    SetAppStatus(TWireAppStatus::asClosingProject);
    const TScopeExit release([] { RestoreAppStatus(TWireAppStatus::asClosingProject); });
    QString fileName = FProjectManager->FileName();
    bool saved = false;
    if (!APrompt || IsPreviewAppMode()) {
        DoNormalCloseProject(saved, result);
    } else {
        // The page's components go into the document first, so the prompt knows of them.
        FPageWorker->SavePageComsData(true);
        const TProjectCloseStatusSet answer = FProjectManager->CloseProject();
        if (answer & int(TProjectCloseStatus::pcsCloseSave))
            saved = true;
        // The sync on close keeps the project open and closes it when it has ended.
        if ((answer & int(TProjectCloseStatus::pcsCloseOK)) && saved && (HandCloseToCloudSync() || HandCloseToTeamSync()))
            return false;
        if (answer & int(TProjectCloseStatus::pcsCloseOK))
            DoNormalCloseProject(saved, result);
    }
    return result;
}

void TFrm_Main::DoNormalCloseProject(bool ASaved, bool& AResult)
{
    Q_UNUSED(ASaved);
    StopImageCrop();
    Timer_Idel->stop();
    Btn_Wirefold->setFocus();
    FPageBeforePreview = nullptr;
    const QString fileName = FProjectManager ? FProjectManager->FileName() : QString();
    // The final part runs even when freeing the worker or the project raises.
    const TScopeExit finalPart([this, fileName, &AResult] {
        if (!fileName.isEmpty())
            if (auto service = MultiInstance())
                service->SetCloseProject(fileName);
        TAppOption* options = GetAppOption();
        options->OpenProjectFilename.clear();
        options->Save();
        AResult = true;
        Btn_LayExpand->setVisible(false);
    });
    try {
        FreePageWorker();
        UnbindProject();
        // No page is open: nothing stays closed to editing.
        SendPageLockedMessage(nullptr);
        SetProjectOpenState(false);
        UpdateCaption();
    } catch (...) {
        TLogger::GetInstance()->Error(QStringLiteral("TFrm_Main.DoNormalCloseProject ")
                                      + ExceptionMessage(std::current_exception()));
    }
}

void TFrm_Main::CreateProjectTree()
{
    UnbindProject();
    FProjectManager = std::make_unique<TProjectManager>(this);
    FProjectManager->Events()->RegisterEvents(this);
    FPageController->SetProjectManager(FProjectManager.get());
    // A team project's changes show on the badge as soon as they are made.
    FTeamSyncState.reset();
    FProjectManager->SetOnSyncStateChange([this](TEnterpriseProjectSyncState AState) { SetTeamSyncState(AState); });
    if (IsPreviewAppMode()) {
        FProjectManager->SetIsUseBackup(false);
        FProjectManager->SetReadOnly(true);
    }
}

void TFrm_Main::UnbindProject()
{
    // The phone preview serves the open project: it ends with it.
    if (FFunctionModules)
        FFunctionModules->StopMobilePreview();
    HistoryProjectManager()->SetCurrentProjectFileName(QString());
    // The cloud state was the project's: it goes with it.
    if (FPersonalCloudManager)
        FPersonalCloudManager->SetProjectManager(nullptr);
    if (FProjectManager)
        FProjectManager->Events()->RegisterEvents(nullptr);
    FPageController->SetProjectManager(nullptr);
    // The link drags outlive the project: they must not reach the manager freed here.
    if (TWireLinkDragManager* links = FLinks->Manager())
        links->SetProjectManager(nullptr);
    FProjectManager.reset();
}

void TFrm_Main::AfterCreateProject()
{
    if (!FProjectManager)
        return;
    HistoryProjectManager()->SetCurrentProjectFileName(FProjectManager->FileName());
    if (auto* tree = dynamic_cast<TWireProjectTree*>(FProjectManager->Display()))
        tree->SetPopupMenu(Pop_Projects);
    Frame_ProjectPanel->AfterCreateProjectAction();
    UpdateSyncActions();
    CheckTeamProjectAfterOpen();
}

void TFrm_Main::UpdateCaption()
{
    const QString caption = FProjectManager && FProjectManager->GetDocument() ? FProjectManager->GetProjectCaption()
                                                                                : QString();
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Wirefold") : caption);
}

bool TFrm_Main::SaveProject()
{
    if (!FProjectManager || !FProjectManager->GetDocument())
        return false;
    // Kept disabled while the save runs, and enabled again on every way out.
    QAction* save = Action(QStringLiteral("Act_ProjectSave"));
    save->setEnabled(false);
    const TScopeExit enable([save] { save->setEnabled(true); });
    // A group being edited holds its children where editing put them: leave it first. The
    // project's save event writes the page and shows the saving state.
    if (FPageWorker)
        FPageWorker->EndEditAllGroup();
    const bool saved = FProjectManager->Save();
    if (saved && FPageWorker)
        FPageWorker->GetUndoManager()->SetProjectSaveState();
    if (saved) {
        HistoryProjectManager()->SetCurrentProjectFileName(FProjectManager->FileName());
        UpdateCaption();
    }
    return saved;
}

// ---- the project's events of this window ------------------------------------------------

void TFrm_Main::DoProjectReloadEvent(TProjectReloadEvent AEvent)
{
    if (AEvent == TProjectReloadEvent::evtBeforeReload) {
        SetAppStatus(TWireAppStatus::asSuspend);
        return;
    }
    RestoreAppStatus(TWireAppStatus::asSuspend);
    UpdateCaption();
}

void TFrm_Main::DoProjectPageChangeEvent(TWireAbstractNode* APage, TPageChangeMode AMode)
{
    // The page controller has saved, removed, reloaded or opened the page already.
    if (AMode == TPageChangeMode::PmNone && APage)
        Frame_ProjectPanel->OnPageChange(APage);
    if (!dynamic_cast<TWirePage*>(APage) || !FPageWorker)
        return;
    if (AMode == TPageChangeMode::PmRemove)
        FPageWorkArea->viewport()->update();
    else if (AMode == TPageChangeMode::PmRename)
        // The status bar names the page by its path.
        UpdatePageStatusText(true, false);
}

void TFrm_Main::DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType AType)
{
    Q_UNUSED(AType);
    if (AEvent == TProjectSaveEvent::evtBeforeSave) {
        UpdatePageStatusText(true, true);
        return;
    }
    UpdatePageStatusText(true, false);
    UpdateCaption();
}

void TFrm_Main::DoProjectCloseEvent()
{
    // The project manager asks to close the project, without the save prompt. A manager
    // that is only being filled (a new or opening project) has nothing to close yet.
    if (!FProjectManager || !FProjectManager->GetDocument() || !FPageWorker)
        return;
    const QPointer<QObject> manager(FProjectManager.get());
    QMetaObject::invokeMethod(this, [this, manager] {
        if (manager && manager == FProjectManager.get())
            CloseProject(false);
    }, Qt::QueuedConnection);
}

void TFrm_Main::DoPageSelectedChange(const QList<TWireAbstractNode*>& APages)
{
    Frame_ProjectPanel->OnPageSelectedChange(APages);
}

void TFrm_Main::DoProjectModifiedChangeEvent()
{
    UpdateCaption();
    if (FPersonalCloudManager && FProjectManager && FProjectManager->GetDocument()
        && FProjectManager->GetDocument()->IsModified())
        FPersonalCloudManager->MarkProjectStateToChange();
    if (FProjectManager && FFunctionModules)
        FFunctionModules->RefreshMobilePreview();
}

