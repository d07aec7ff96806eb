// The personal cloud in the main window: the sync command, the check after a personal
// project opens, the sync before it closes, and the sync-state badge; and which commands,
// personal or team, the sync and publish entries run for the open project.
#include "app/FormMain.h"
#include "editor/canvas/UPageController.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/UAppMode.h"
#include "cloud/UCloudCommands.h"
#include "cloud/personal/UPersonalCloudManager.h"
#include "cloud/teamsync/UProjectEnterprise.Sync.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/USyncButton.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

// The sync and publish entries, each a personal cloud command and its team command.
const std::pair<const char*, const char*> kSyncEntries[] = {
    {"Act_CloudProjectSync", "Act_EnterpriseSync"},
    {"Act_CloudProjectShare", "Act_EnterpriseShare"},
    {"Act_CloudProjectVersion", "Act_EnterpriseRevision"},
    {"Act_CloudProjectHelp", "Act_EnterpriseHelp"},
};

// Puts ATo where AFrom stands in the menu (a menu without AFrom keeps what it has).
void SwapMenuEntry(QMenu* AMenu, QAction* AFrom, QAction* ATo)
{
    if (!AMenu || !AFrom || !ATo || !AMenu->actions().contains(AFrom) || AMenu->actions().contains(ATo))
        return;
    AMenu->insertAction(AFrom, ATo);
    AMenu->removeAction(AFrom);
}

// The button follows ATo and runs it; what bound it to AFrom before is undone.
void RebindButton(QToolButton* AButton, QAction* AFrom, QAction* ATo)
{
    if (!AButton || !AFrom || !ATo)
        return;
    for (QAction* a : {AFrom, ATo}) {
        QObject::disconnect(AButton, &QToolButton::clicked, a, nullptr);
        QObject::disconnect(a, &QAction::changed, AButton, nullptr);
    }
    AButton->setEnabled(ATo->isEnabled());
    QObject::connect(ATo, &QAction::changed, AButton, [AButton, ATo] { AButton->setEnabled(ATo->isEnabled()); });
    QObject::connect(AButton, &QToolButton::clicked, ATo, [ATo] {
        if (ATo->isEnabled())
            ATo->trigger();
    });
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
    FPersonalCloudManager->OnProjectReloaded = [this] { FPageController->OpenTreeOpenPage(); };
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
    // A team project shows what its sync last found out: nothing before that.
    if (FPageWorker && FTeamSyncState && FProjectManager && FProjectManager->GetIsTeamProject())
        state = *FTeamSyncState == TEnterpriseProjectSyncState::psNeedSync ? TSyncState::SyChange : TSyncState::SyFinish;
    FSyncStateBtn->SetSyncState(state);
}

void TFrm_Main::SetTeamSyncState(TEnterpriseProjectSyncState AState)
{
    FTeamSyncState = AState;
    UpdateSyncBadge();
}

void TFrm_Main::UpdateSyncActions()
{
    const bool team = FProjectManager && FProjectManager->GetIsTeamProject();
    // The command of the open project's kind, and the one of the other kind.
    const auto own = [this, team](const std::pair<const char*, const char*>& AEntry) {
        return Action(QString::fromLatin1(team ? AEntry.second : AEntry.first));
    };
    const auto others = [this, team](const std::pair<const char*, const char*>& AEntry) {
        return Action(QString::fromLatin1(team ? AEntry.first : AEntry.second));
    };
    QMenu* menus[] = {findChild<QMenu*>(QStringLiteral("Mu_CloudHot")), findChild<QMenu*>(QStringLiteral("Pop_ProjectSync"))};
    for (const auto& entry : kSyncEntries)
        for (QMenu* menu : menus)
            SwapMenuEntry(menu, others(entry), own(entry));
    const auto button = [this](const char* AName) { return Rect_Toolbar->findChild<QToolButton*>(QString::fromLatin1(AName)); };
    RebindButton(button("Btn_SyncProject"), others(kSyncEntries[0]), own(kSyncEntries[0]));
    RebindButton(button("Btn_Share"), others(kSyncEntries[1]), own(kSyncEntries[1]));

    // Ctrl+F5 goes with the sync command of the project's kind (one key on two enabled
    // actions would reach neither).
    const QKeySequence key(QStringLiteral("Ctrl+F5"));
    QAction* sync = own(kSyncEntries[0]);
    QAction* other = others(kSyncEntries[0]);
    if (!sync || !other)
        return;
    other->setProperty("winShortCut", QKeySequence());
    sync->setProperty("winShortCut", key);
    if (FShortcutsSuspended) {
        // The keys come back when the suspension ends: the moved key with them.
        for (auto& [action, keys] : FActionEnableList)
            if (action == sync || action == other)
                keys = action == sync ? QList<QKeySequence>{key} : QList<QKeySequence>{};
    } else {
        other->setShortcut(QKeySequence());
        sync->setShortcut(key);
    }
    // The hint names the button's label (whole, where the bar cuts it) and the key.
    if (QToolButton* b = button("Btn_SyncProject"))
        b->setToolTip(MessageTexts[msgCloudProjectSync] + QStringLiteral(" (") + key.toString(QKeySequence::NativeText)
                      + QLatin1Char(')'));
    if (QToolButton* b = button("Btn_Share"))
        b->setToolTip(MessageTexts[msgCloudRelease]);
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
