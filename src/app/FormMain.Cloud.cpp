// The personal cloud in the main window: the sync command, the check after a personal
// project opens, the sync before it closes, and the sync-state badge.
#include "app/FormMain.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/UAppMode.h"
#include "cloud/UPersonalCloudManager.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/USyncButton.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

bool IsPersonalProject(const TProjectManager* AManager)
{
    return AManager && AManager->GetDocument() && !AManager->GetDocument()->IsTeamProjectType();
}

} // namespace

void TFrm_Main::CreatePersonalCloud()
{
    FPersonalCloudManager = new TCloudProjectSyncManager(this);
    FPersonalCloudManager->SetDialogParent(this);
    connect(FPersonalCloudManager, &TCloudProjectSyncManager::StateChanged, this, [this] {
        if (FCommands)
            FCommands->Evaluate(QStringLiteral("Act_CloudProjectSync"));
        UpdateSyncBadge();
    });
    FPersonalCloudManager->OnProjectReloaded = [this] { LoadCurrentPage(); };
    if (auto* sync = Rect_Toolbar->findChild<QToolButton*>(QStringLiteral("Btn_SyncProject"))) {
        FSyncStateBtn = new TSyncButton(sync);
        FSyncStateBtn->setObjectName(QStringLiteral("FSyncStateBtn"));
    }
}

void TFrm_Main::AddCloudMenus(QMenu* ALogoMenu)
{
    // The cloud sub-menu follows the project commands (a sub-menu's own entry cannot run a
    // command, so the cloud project list is its first entry).
    auto* cloud = new QMenu(MessageTexts[msgWirefoldCloud], ALogoMenu);
    cloud->setObjectName(QStringLiteral("Mu_CloudHot"));
    cloud->menuAction()->setObjectName(QStringLiteral("MenuItem_CloudProject"));
    const char* const entries[] = {"Act_CloudProjectManage", "-", "Act_CloudProjectSync", "Act_CloudProjectShare",
                                   "Act_CloudProjectVersion", "-", "Act_EnterpriseContributors", "-",
                                   "Act_CloudProjectHelp"};
    for (const char* name : entries) {
        if (QLatin1String(name) == QLatin1String("-"))
            cloud->addSeparator();
        else if (QAction* action = Action(QString::fromLatin1(name)))
            cloud->addAction(action);
    }
    const QList<QAction*> items = ALogoMenu->actions();
    QAction* before = nullptr;
    for (int i = 0; i + 1 < items.size(); ++i)
        if (items[i]->objectName() == QLatin1String("Act_ProjectClose"))
            before = items[i + 1];
    if (before) {
        ALogoMenu->insertSeparator(before);
        ALogoMenu->insertMenu(before, cloud);
    } else {
        ALogoMenu->addMenu(cloud);
    }
    // The arrow beside the sync button: publish and the revision history.
    auto* syncMenu = new QMenu(this);
    syncMenu->setObjectName(QStringLiteral("Pop_ProjectSync"));
    for (const char* name : {"Act_CloudProjectShare", "Act_CloudProjectVersion"})
        if (QAction* action = Action(QString::fromLatin1(name)))
            syncMenu->addAction(action);
    if (auto* arrow = Rect_Toolbar->findChild<QToolButton*>(QStringLiteral("Btn_SyncMenu")))
        connect(arrow, &QToolButton::clicked, this, [arrow, syncMenu] {
            syncMenu->popup(arrow->mapToGlobal(QPoint(0, arrow->height())));
        });
}

void TFrm_Main::UpdateSyncBadge()
{
    if (!FSyncStateBtn)
        return;
    TSyncState state = TSyncState::SyNone;
    if (FPersonalCloudManager && FPageWorker && IsPersonalProject(FProjectManager.get()))
        switch (FPersonalCloudManager->ProjectState()) {
        case TCloudProjectState::cpsFinish: state = TSyncState::SyFinish; break;
        case TCloudProjectState::cpsModify: state = TSyncState::SyChange; break;
        case TCloudProjectState::cpsNone: break;
        }
    FSyncStateBtn->SetSyncState(state);
}

void TFrm_Main::SetCloseTrigger(TProjectCloseTrigger ATrigger, const QString& AFileName)
{
    FCloseAfterSync = TCloseAfterSync();
    FCloseAfterSync.Trigger = ATrigger;
    FCloseAfterSync.FileName = AFileName;
}

bool TFrm_Main::HandCloseToCloudSync()
{
    if (IsPreviewAppMode() || !FPersonalCloudManager || FPersonalCloudManager->IsLocked()
        || FPersonalCloudManager->IsRuning() || !FPageWorker || !IsPersonalProject(FProjectManager.get())
        || GetHttpToken().isEmpty())
        return false;
    FPersonalCloudManager->SetProjectManager(FProjectManager.get());
    FPersonalCloudManager->SetPageWorker(FPageWorker);
    if (!FPersonalCloudManager->NeedsSyncBeforeClose())
        return false;
    DoSyncPersonalProjectWhenClose();
    return true;
}

void TFrm_Main::DoSyncPersonalProjectWhenClose()
{
    QPointer<TFrm_Main> self(this);
    FPersonalCloudManager->CheckSyncInfo(TSyncTrigger::stClose, [self] {
        // The close runs once the check's dialogs have ended and the close that started
        // the check has returned.
        if (self)
            QTimer::singleShot(0, self.data(), [self] {
                if (self)
                    self->FinishCloseAfterSync();
            });
    });
}

void TFrm_Main::FinishCloseAfterSync()
{
    const TCloseAfterSync after = std::exchange(FCloseAfterSync, TCloseAfterSync());
    // No second sync starts while the project closes.
    FPersonalCloudManager->Locked();
    const bool closed = CloseProject(false);
    FPersonalCloudManager->UnLocked();
    if (!closed)
        return;
    switch (after.Trigger) {
    case TProjectCloseTrigger::_ctCreateNew: CreateProjectFromParams(after.Params, false, after.ProjectType); break;
    case TProjectCloseTrigger::_ctOpenFile: DoOpenProjectFromFile(after.FileName, true); break;
    case TProjectCloseTrigger::_ctCustom: break; // the start page shows with no project open
    case TProjectCloseTrigger::_ctExit: QTimer::singleShot(10, this, [this] { close(); }); break;
    case TProjectCloseTrigger::_ctLogout: UserManager()->Logout(); break;
    }
}

void TFrm_Main::AddCloudCommands(TCommandCatalogue& ACatalogue)
{
    TWindowCommand sync;
    sync.Name = QStringLiteral("Act_CloudProjectSync");
    sync.Run = [this](const TCommandContext&) { SyncPersonalProject(); };
    // Team projects sync through the team commands; a personal sync runs one at a time.
    sync.State = [this](const TCommandContext& C) {
        return TCommandState::On(C.Worker && IsPersonalProject(C.Project) && FPersonalCloudManager
                                 && !FPersonalCloudManager->IsRuning());
    };
    sync.Follows = TCommandSignal::Project | TCommandSignal::Page;
    ACatalogue.Add(std::move(sync));
}

void TFrm_Main::SyncPersonalProject()
{
    if (!FPersonalCloudManager || !FPageWorker || !IsPersonalProject(FProjectManager.get()))
        return;
    if (GetHttpToken().isEmpty()) {
        TAlert::Ok(MessageTexts[msgCloudUploadNotSignedIn]);
        return;
    }
    FPersonalCloudManager->SetProjectManager(FProjectManager.get());
    FPersonalCloudManager->SetPageWorker(FPageWorker);
    FPersonalCloudManager->CheckSyncInfo(TSyncTrigger::stCustom, [this] {
        if (FCommands)
            FCommands->Evaluate(QStringLiteral("Act_CloudProjectSync"));
    });
}

void TFrm_Main::CheckPersonalCloudAfterOpen()
{
    if (!FPersonalCloudManager || !FPageWorker || !IsPersonalProject(FProjectManager.get()))
        return;
    FPersonalCloudManager->SetProjectManager(FProjectManager.get());
    FPersonalCloudManager->SetPageWorker(FPageWorker);
    // Without an account there is no cloud to ask.
    if (GetHttpToken().isEmpty())
        return;
    FPersonalCloudManager->CheckSyncInfo(TSyncTrigger::stOpen, [this] {
        if (FCommands)
            FCommands->Evaluate(QStringLiteral("Act_CloudProjectSync"));
    });
}
