/*
 * Runs the window's personal cloud commands: sync, the check after opening, publishing, revisions
 * and the cloud project list. Create makes the sync manager, whose StateChanged signal
 * re-evaluates the sync command and refreshes the badge on the sync button. Each sync check first
 * hands the manager the current project and page worker, then calls CheckSyncInfo with a trigger
 * and a continuation. UpdateSyncActions exchanges personal and team commands in menus, toolbar
 * buttons and the Ctrl+F5 key to suit the open project. It finds the menus by the object names
 * given in AddCloudMenus, so those names must agree.
 */
#include "app/UPersonalCloudFlows.h"

#include "app/FormMain.h"
#include "app/UProjectFlows.h"
#include "editor/canvas/UPageController.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/UAppMode.h"
#include "app/FormMainHelper.h"
#include "cloud/personal/FormCloudProjectInfoDlg.h"
#include "cloud/personal/FormCloudProjects.h"
#include "cloud/personal/UCloudStateManager.h"
#include "cloud/personal/UPersonalCloudManager.h"
#include "cloud/personal/UPublishManager.h"
#include "cloud/teamsync/UProjectEnterprise.Sync.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/USyncButton.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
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
    // The last two tests make repeated calls harmless: once ATo has replaced AFrom, a further call
    // with the same pair finds nothing to do, and ATo is not listed twice.
    if (!AMenu || !AFrom || !ATo || !AMenu->actions().contains(AFrom) || AMenu->actions().contains(ATo))
        return;
    // The new entry goes in first because AFrom marks the position; removed earlier, it could no
    // longer serve as the anchor.
    AMenu->insertAction(AFrom, ATo);
    AMenu->removeAction(AFrom);
}

// The button follows ATo and runs it; what bound it to AFrom before is undone.
void RebindButton(QToolButton* AButton, QAction* AFrom, QAction* ATo)
{
    if (!AButton || !AFrom || !ATo)
        return;
    // Both actions are released, not just AFrom: when the project's kind has not changed, ATo is
    // already bound, and a second connection would trigger it twice per click.
    for (QAction* a : {AFrom, ATo}) {
        QObject::disconnect(AButton, &QToolButton::clicked, a, nullptr);
        QObject::disconnect(a, &QAction::changed, AButton, nullptr);
    }
    // The changed signal reports later changes only, so the present state is copied once by hand.
    AButton->setEnabled(ATo->isEnabled());
    QObject::connect(ATo, &QAction::changed, AButton, [AButton, ATo] { AButton->setEnabled(ATo->isEnabled()); });
    // ATo is given as the context object so that the disconnect above, which names the action as
    // receiver, can find this connection on the next call.
    QObject::connect(AButton, &QToolButton::clicked, ATo, [ATo] {
        if (ATo->isEnabled())
            ATo->trigger();
    });
}

} // namespace

TPersonalCloudFlows::TPersonalCloudFlows(TFrm_Main& AWindow) : FWindow(AWindow) {}

void TPersonalCloudFlows::Create()
{
    // The manager is the window's: its dialogs and its life go with the window.
    FManager = new TCloudProjectSyncManager(&FWindow);
    FManager->SetDialogParent(&FWindow);
    // Both steps are needed: one renews the command's state, the other the badge drawn on the
    // button.
    connect(FManager, &TCloudProjectSyncManager::StateChanged, this, [this] {
        EvaluateSyncCommand();
        UpdateSyncBadge();
    });
    // A reload replaces the project's content, so the page to work on is opened again through the
    // page tree.
    FManager->OnProjectReloaded = [this] { FWindow.FPageController->OpenTreeOpenPage(); };
    // Without this button in the toolbar FSyncStateBtn stays unset, which UpdateSyncBadge checks
    // for.
    if (auto* sync = FWindow.Rect_Toolbar->findChild<QToolButton*>(QStringLiteral("Btn_SyncProject"))) {
        FSyncStateBtn = new TSyncButton(sync);
        FSyncStateBtn->setObjectName(QStringLiteral("FSyncStateBtn"));
    }
}

void TPersonalCloudFlows::EvaluateSyncCommand()
{
    if (FWindow.FCommands)
        FWindow.FCommands->Evaluate(QStringLiteral("Act_CloudProjectSync"));
}

void TPersonalCloudFlows::AddCloudMenus(QMenu* ALogoMenu)
{
    // The cloud sub-menu follows the project commands (a sub-menu's own entry cannot run a
    // command, so the cloud project list is its first entry).
    auto* cloud = new QMenu(MessageTexts[msgWirefoldCloud], ALogoMenu);
    cloud->setObjectName(QStringLiteral("Mu_CloudHot"));
    cloud->menuAction()->setObjectName(QStringLiteral("MenuItem_CloudProject"));
    const char* const entries[] = {"Act_CloudProjectManage", "-", "Act_CloudProjectSync", "Act_CloudProjectShare",
                                   "Act_CloudProjectVersion", "-", "Act_EnterpriseContributors", "-",
                                   "Act_CloudProjectHelp"};
    // A dash stands for a separator, and a command the window does not have is left out of the
    // menu.
    for (const char* name : entries) {
        if (QLatin1String(name) == QLatin1String("-"))
            cloud->addSeparator();
        else if (QAction* action = FWindow.Action(QString::fromLatin1(name)))
            cloud->addAction(action);
    }
    // The cloud menu goes before the entry that follows Act_ProjectClose. With entries New,
    // Act_ProjectClose, Exit the loop stops at index 1 at the latest and picks Exit, giving New,
    // Act_ProjectClose, separator, cloud, Exit. When the close command is last or absent, nothing
    // is picked and the menu is appended.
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
    auto* syncMenu = new QMenu(&FWindow);
    syncMenu->setObjectName(QStringLiteral("Pop_ProjectSync"));
    for (const char* name : {"Act_CloudProjectShare", "Act_CloudProjectVersion"})
        if (QAction* action = FWindow.Action(QString::fromLatin1(name)))
            syncMenu->addAction(action);
    if (auto* arrow = FWindow.Rect_Toolbar->findChild<QToolButton*>(QStringLiteral("Btn_SyncMenu")))
        connect(arrow, &QToolButton::clicked, this, [arrow, syncMenu] {
            // The point (0, height) is the arrow's lower left corner, so the menu opens right
            // below it. popup() returns at once and does not wait for a choice.
            syncMenu->popup(arrow->mapToGlobal(QPoint(0, arrow->height())));
        });
}

void TPersonalCloudFlows::UpdateSyncBadge()
{
    if (!FSyncStateBtn)
        return;
    TProjectManager* project = FWindow.FProjectManager.get();
    // The state starts as none and stays so without an open page, for a project that is neither
    // personal nor team, or when the manager reports cpsNone.
    TSyncState state = TSyncState::SyNone;
    if (FManager && FWindow.FPageWorker && IsPersonalProject(project))
        switch (FManager->ProjectState()) {
        case TCloudProjectState::cpsFinish: state = TSyncState::SyFinish; break;
        case TCloudProjectState::cpsModify: state = TSyncState::SyChange; break;
        case TCloudProjectState::cpsNone: break;
        }
    // A team project shows what its sync last found out: nothing before that.
    if (FWindow.FPageWorker && FTeamSyncState && project && project->GetIsTeamProject())
        state = *FTeamSyncState == TEnterpriseProjectSyncState::psNeedSync ? TSyncState::SyChange : TSyncState::SyFinish;
    FSyncStateBtn->SetSyncState(state);
}

void TPersonalCloudFlows::SetTeamSyncState(TEnterpriseProjectSyncState AState)
{
    // The state is stored, not just shown, because the manager's StateChanged also runs
    // UpdateSyncBadge, which would otherwise lose the team result.
    FTeamSyncState = AState;
    UpdateSyncBadge();
}

void TPersonalCloudFlows::UpdateSyncActions()
{
    // With no project open the personal commands are chosen.
    const bool team = FWindow.FProjectManager && FWindow.FProjectManager->GetIsTeamProject();
    // The command of the open project's kind, and the one of the other kind.
    const auto own = [this, team](const std::pair<const char*, const char*>& AEntry) {
        return FWindow.Action(QString::fromLatin1(team ? AEntry.second : AEntry.first));
    };
    const auto others = [this, team](const std::pair<const char*, const char*>& AEntry) {
        return FWindow.Action(QString::fromLatin1(team ? AEntry.first : AEntry.second));
    };
    // Either menu may be missing; SwapMenuEntry ignores a null one. Pop_ProjectSync holds only the
    // publish and revision entries, so for a team project these two are swapped there while the
    // sync and help pairs change nothing.
    QMenu* menus[] = {FWindow.findChild<QMenu*>(QStringLiteral("Mu_CloudHot")),
                      FWindow.findChild<QMenu*>(QStringLiteral("Pop_ProjectSync"))};
    for (const auto& entry : kSyncEntries)
        for (QMenu* menu : menus)
            SwapMenuEntry(menu, others(entry), own(entry));
    const auto button = [this](const char* AName) {
        return FWindow.Rect_Toolbar->findChild<QToolButton*>(QString::fromLatin1(AName));
    };
    // The indexes depend on the order of kSyncEntries: 0 is the sync pair, 1 the publish pair.
    RebindButton(button("Btn_SyncProject"), others(kSyncEntries[0]), own(kSyncEntries[0]));
    RebindButton(button("Btn_Share"), others(kSyncEntries[1]), own(kSyncEntries[1]));

    // Ctrl+F5 goes with the sync command of the project's kind (one key on two enabled
    // actions would reach neither).
    const QKeySequence key(QStringLiteral("Ctrl+F5"));
    QAction* sync = own(kSyncEntries[0]);
    QAction* other = others(kSyncEntries[0]);
    if (!sync || !other)
        return;
    // The property keeps the key apart from the live shortcut, so it is updated even while
    // shortcuts are suspended.
    other->setProperty("winShortCut", QKeySequence());
    sync->setProperty("winShortCut", key);
    if (FWindow.FShortcutsSuspended) {
        // The keys come back when the suspension ends: the moved key with them.
        for (auto& [action, keys] : FWindow.FActionEnableList)
            if (action == sync || action == other)
                keys = action == sync ? QList<QKeySequence>{key} : QList<QKeySequence>{};
    } else {
        // The key is cleared on one action before it is set on the other, so the two never hold it
        // together.
        other->setShortcut(QKeySequence());
        sync->setShortcut(key);
    }
    // The hint names the cloud sync and its key (the text's trailing blank would double
    // the one before the key).
    if (QToolButton* b = button("Btn_SyncProject"))
        b->setToolTip(MessageTexts[msgCloudSync].trimmed() + QStringLiteral(" (") + key.toString(QKeySequence::NativeText)
                      + QLatin1Char(')'));
    if (QToolButton* b = button("Btn_Share"))
        b->setToolTip(MessageTexts[msgCloudRelease]);
}

void TPersonalCloudFlows::SyncPersonalProject()
{
    TProjectManager* project = FWindow.FProjectManager.get();
    if (!FManager || !FWindow.FPageWorker || !IsPersonalProject(project))
        return;
    // Here the user asked for the sync, so a missing sign-in is answered with a message;
    // CheckAfterOpen stays silent in the same case.
    if (GetHttpToken().isEmpty()) {
        TAlert::Ok(MessageTexts[msgCloudUploadNotSignedIn]);
        return;
    }
    FManager->SetProjectManager(project);
    FManager->SetPageWorker(FWindow.FPageWorker);
    // The continuation re-evaluates the sync command once the check lets it run.
    FManager->CheckSyncInfo(TSyncTrigger::stCustom, [this] { EvaluateSyncCommand(); });
}

void TPersonalCloudFlows::CheckAfterOpen()
{
    TProjectManager* project = FWindow.FProjectManager.get();
    if (!FManager || !FWindow.FPageWorker || !IsPersonalProject(project))
        return;
    // The manager learns of the opened project before the sign-in test, so it does not keep
    // pointing at the previous one when there is no account.
    FManager->SetProjectManager(project);
    FManager->SetPageWorker(FWindow.FPageWorker);
    // Without an account there is no cloud to ask.
    if (GetHttpToken().isEmpty())
        return;
    FManager->CheckSyncInfo(TSyncTrigger::stOpen, [this] { EvaluateSyncCommand(); });
}

// ---- publishing, revisions and the cloud project list ------------------------------------

void TPersonalCloudFlows::ShowCloudProjectList()
{
    if (GetHttpToken().isEmpty()) {
        TAlert::Ok(MessageTexts[msgCloudUploadNotSignedIn]);
        return;
    }
    // The list calls back when a project file is to be opened; the guarded pointer turns that into
    // nothing if this object has been destroyed by then.
    QPointer<TPersonalCloudFlows> self(this);
    ShowCloudProjects([self](const QString& AFile) {
        if (self)
            self->OpenOrReloadProject(AFile);
    });
}

void TPersonalCloudFlows::OpenOrReloadProject(const QString& AFileName)
{
    FWindow.FProjects->OpenOrReloadProject(AFileName);
}

void TPersonalCloudFlows::PublishPersonalProject()
{
    TProjectManager* project = FWindow.FProjectManager.get();
    // A team project is published by the team's command.
    if (!project || !project->GetDocument() || !FManager || project->GetDocument()->IsTeamProjectType())
        return;
    // This comes after the silent tests, so the sign-in message appears only for a project this
    // command could publish.
    if (GetHttpToken().isEmpty()) {
        TAlert::Ok(MessageTexts[msgCloudUploadNotSignedIn]);
        return;
    }
    if (FWindow.FFunctionModules)
        FWindow.FFunctionModules->StopMobilePreview();
    // The check works on whatever project the manager was last given, so the open one is set
    // first.
    FManager->SetProjectManager(project);
    FManager->SetPageWorker(FWindow.FPageWorker);
    // The continuation may run after the window's state has changed, so it holds only a guarded
    // pointer and fetches project, document and page worker again instead of capturing them.
    QPointer<TPersonalCloudFlows> self(this);
    // The check runs the continuation only when the cloud copy is up to date.
    FManager->CheckSyncInfo(TSyncTrigger::stPublish, [self] {
        if (!self)
            return;
        TFrm_Main& window = self->FWindow;
        TProjectManager* manager = window.FProjectManager.get();
        if (!manager || !manager->GetDocument() || !self->FManager || !window.FPageWorker)
            return;
        TCloudProjectInfo info = self->FManager->ProjectInfo();
        // The manager's project record is copied, then its name and platform are overwritten with
        // those of the open project, so a project renamed since the record was made is published
        // under its present name.
        info.Name = manager->GetName();
        info.platform = window.FPageWorker->ProjectParams().WirePlatform;
        // The shell comes from the document's preview settings, not from the cloud record.
        const TShellOS shell = manager->GetDocument()->PreviewParam()->ShellOS();
        TPublishManager::PublishOpenProject(
            &window, info, manager, shell, [](const TCloudProjectInfo&) {},
            [](const QString& AMessage) { TAlert::Ok(AMessage); });
    });
}

void TPersonalCloudFlows::ShowPersonalRevisions()
{
    TProjectManager* project = FWindow.FProjectManager.get();
    if (!project || !project->GetDocument())
        return;
    // A project for which CanSaveAs() holds gets the new-project message instead of a revision
    // list.
    if (project->CanSaveAs()) {
        TAlert::Ok(MessageTexts[msgCloudSyncIsNewProjectAlert]);
        return;
    }
    // The same name serves both to look up the cloud ID and as the name passed to the dialog, so
    // the two cannot differ.
    const QString name = project->GetName();
    CloudProjectManager()->ShowCloudProjectInfo(IsDemoProject(project), GetProjectCloudID(project->GetID(), name),
                                                name);
}
