/*
 * Builds the cloud and team window commands and adds them to the catalogue. A command's Run hands
 * the work to the host window, the team manager or the project's sync object. Where a command
 * depends on the open project, it also sets State, which works out from the context whether it is
 * on, together with Follows, which names the project and page signals. The small functions ahead
 * of the registration answer what kind of project is open and where it lives on the service, and
 * both the State and the Run handlers use them.
 */
#include "cloud/UCloudCommands.h"

#include "PCommon/Access/UUserManager.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWirePagesTypes.h"
#include "cloud/teamsync/Form.TeamProjectRevision.h"
#include "cloud/personal/FormCloudProjectInfoDlg.h"
#include "cloud/teamsync/UEnterprise.Data.h"
#include "cloud/teamsync/UEnterprise.TeamManager.h"
#include "cloud/personal/UPersonalCloudManager.h"
#include "cloud/teamsync/UProjectEnterprise.Sync.h"
#include "cloud/teamadmin/View.EnterpriseMemberManager.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QPointer>
#include <utility>

namespace {
// The project pointer is tested first, so a State handler that puts this check in front may use
// C.Project after it.
bool IsOpenTeamProject(const TCommandContext& C) { return C.Project && C.HasDocument && C.TeamProject; }
} // namespace

bool IsPersonalProject(const TProjectManager* AManager)
{
    // False with no manager or no document, so a false result does not mean that a team project is
    // open.
    return AManager && AManager->GetDocument() && !AManager->GetDocument()->IsTeamProjectType();
}

QString TeamSyncIDOf(const TProjectManager* AManager)
{
    // A missing manager, document or set of enterprise parameters gives the same empty string as a
    // project without a sync ID, so callers need to test only for empty.
    const TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    return document && document->EnterpriseParams() ? document->EnterpriseParams()->FSyncID : QString();
}

std::unique_ptr<TProjectInfo> OpenTeamProjectInfo(const TProjectManager* AManager)
{
    // AManager must not be null here, although TeamSyncIDOf accepts null; the contributors command
    // checks it before calling.
    auto info = std::make_unique<TProjectInfo>();
    info->FID = TeamSyncIDOf(AManager);
    info->FTitle = AManager->GetName();
    const TWireDocument* document = AManager->GetDocument();
    const TUserInfo* user = UserManager() ? UserManager()->CurrentUser() : nullptr;
    bool numeric = false;
    const int userID = user ? user->FID.toInt(&numeric) : 0;
    // The numeric flag matters because toInt gives 0 for an ID that is no number. Without it, a
    // user ID such as "abc" would match a project whose FAuthor is 0.
    info->SetIsMine(document && document->EnterpriseParams() && numeric
                    && document->EnterpriseParams()->FAuthor == userID);
    return info;
}

void RegisterCloudCommands(TCommandCatalogue& ACatalogue, ICloudCommandHost& AHost)
{
    // The handlers keep this bare pointer, so the host must outlive the catalogue's use of them.
    // The same holds in RegisterTeamCommands.
    ICloudCommandHost* host = &AHost;
    TWindowCommand sync;
    sync.Name = QStringLiteral("Act_CloudProjectSync");
    sync.Run = [host](const TCommandContext&) { host->SyncPersonalProject(); };
    // Team projects sync through the team commands; a personal sync runs one at a time.
    sync.State = [host](const TCommandContext& C) {
        TCloudProjectSyncManager* cloud = host->PersonalCloudManager();
        // Without a personal cloud manager the command stays off, and the null test has to come
        // before IsRuning is asked.
        return TCommandState::On(C.Worker && IsPersonalProject(C.Project) && cloud && !cloud->IsRuning());
    };
    sync.Follows = TCommandSignal::Project | TCommandSignal::Page;
    ACatalogue.Add(std::move(sync));

    TWindowCommand list;
    list.Name = QStringLiteral("Act_CloudProjectManage");
    list.Run = [host](const TCommandContext&) { host->ShowCloudProjectList(); };
    ACatalogue.Add(std::move(list));
    // Publishing and the revision history act on the open project.
    const std::pair<const char*, void (ICloudCommandHost::*)()> onProject[] = {
        {"Act_CloudProjectShare", &ICloudCommandHost::PublishPersonalProject},
        {"Act_CloudProjectVersion", &ICloudCommandHost::ShowPersonalRevisions}};
    // Both entries differ only in name and host method, so one more command of this kind needs
    // just another row in the table.
    for (const auto& [name, run] : onProject) {
        TWindowCommand command;
        command.Name = QString::fromLatin1(name);
        // The init capture run = run is needed because C++17 does not let a lambda capture a
        // structured binding directly. The copy also outlives the table, which is local to this
        // function.
        command.Run = [host, run = run](const TCommandContext&) { (host->*run)(); };
        command.State = [](const TCommandContext& C) { return TCommandState::On(C.Worker && C.Project); };
        command.Follows = TCommandSignal::Project | TCommandSignal::Page;
        ACatalogue.Add(std::move(command));
    }
    // A revision downloaded from the history opens like any project file.
    CloudProjectManager()->FOpenDownloadProject = [host](const QString& AFile) { host->OpenOrReloadProject(AFile); };
}

void RegisterTeamCommands(TCommandCatalogue& ACatalogue, ITeamCommandHost& AHost)
{
    using S = TCommandSignal;
    ITeamCommandHost* host = &AHost;
    // Holds the host pointer by value, so the copies taken by the list and revision handlers stay
    // usable after this function returns.
    const auto open = [host](const QString& AFile) { host->OpenOrReloadProject(AFile); };

    TWindowCommand create;
    create.Name = QStringLiteral("Act_EnterpriseNew");
    create.Run = [host](const TCommandContext&) { host->CreateNewProject(TWireProjectType::ptTeamProject); };
    ACatalogue.Add(std::move(create));

    TWindowCommand list;
    list.Name = QStringLiteral("Act_EnterpriseProjects");
    list.Run = [open](const TCommandContext&) { TTeamManager::Instance().ShowTeamProjectList(open); };
    ACatalogue.Add(std::move(list));

    // The members of the user's team; a new team name shows on the start page at once.
    TWindowCommand members;
    members.Name = QStringLiteral("Act_EnterpriseMember");
    members.Run = [host](const TCommandContext& C) {
        TFrm_EnterpriseMemberManager dialog(C.Host->CommandWindow());
        // Set before exec, which blocks until the dialog closes; the dialog lives on the stack and
        // is gone when Run returns.
        dialog.OnCompanyInfoChange = [host] { host->TeamInfoChanged(); };
        dialog.exec();
    };
    ACatalogue.Add(std::move(members));

    // Revisions and contributors need the project's place on the service.
    const auto uploaded = [](const TCommandContext& C) {
        // A team project that was never uploaded has an empty sync ID, so revisions and
        // contributors stay off for it while sync and share can be on.
        return TCommandState::On(IsOpenTeamProject(C) && !TeamSyncIDOf(C.Project).isEmpty());
    };
    TWindowCommand revision;
    revision.Name = QStringLiteral("Act_EnterpriseRevision");
    revision.Run = [open](const TCommandContext& C) {
        if (C.Project && !TeamSyncIDOf(C.Project).isEmpty())
            ShowTeamProjectRevisions(TeamSyncIDOf(C.Project), C.Project->GetName(), open);
    };
    revision.State = uploaded;
    revision.Follows = S::Project | S::Page;
    ACatalogue.Add(std::move(revision));

    // A sync runs one at a time; publishing syncs first when the project has changes the
    // service has not seen.
    const auto syncable = [](const TCommandContext& C) {
        // The order matters: the sync object is looked up only after IsOpenTeamProject has shown
        // that there is a project.
        return TCommandState::On(IsOpenTeamProject(C) && !TTeamProjectSync::Of(C.Project)->IsSyncing());
    };
    TWindowCommand sync;
    sync.Name = QStringLiteral("Act_EnterpriseSync");
    sync.Run = [](const TCommandContext& C) {
        // Group editing is ended before the checks below, so it ends even when no sync follows.
        if (C.Worker)
            C.Worker->EndEditAllGroup();
        // Run repeats the tests instead of relying on State, so a call made while the command
        // should be off does nothing.
        if (!C.Project || !C.Project->GetDocument() || !C.Project->GetIsTeamProject())
            return;
        TTeamProjectSync* team = TTeamProjectSync::Of(C.Project);
        if (!team->IsSyncing())
            team->EnterpriseSync(C.Host->CommandWindow());
    };
    sync.State = syncable;
    sync.Follows = S::Project | S::Page;
    ACatalogue.Add(std::move(sync));

    TWindowCommand share;
    share.Name = QStringLiteral("Act_EnterpriseShare");
    share.Run = [host](const TCommandContext&) { host->PublishTeamProject(); };
    share.State = syncable;
    share.Follows = S::Project | S::Page;
    ACatalogue.Add(std::move(share));

    TWindowCommand contributors;
    contributors.Name = QStringLiteral("Act_EnterpriseContributors");
    contributors.Run = [](const TCommandContext& C) {
        if (!C.Project || TeamSyncIDOf(C.Project).isEmpty())
            return;
        const auto info = OpenTeamProjectInfo(C.Project);
        // The record is destroyed when this handler returns, so the reference passed here is valid
        // only for the length of the call.
        TTeamManager::Instance().EnterpriseContributors(C.Host->CommandWindow(), *info, true, C.Project);
    };
    contributors.State = uploaded;
    contributors.Follows = S::Project | S::Page;
    ACatalogue.Add(std::move(contributors));

    // The team command of the catalogue that does nothing of its own.
    TWindowCommand teamEntry;
    teamEntry.Name = QStringLiteral("Act_EnterpriseTeam");
    teamEntry.Run = [](const TCommandContext&) {};
    ACatalogue.Add(std::move(teamEntry));

    TWindowCommand convert;
    convert.Name = QStringLiteral("Act_EnterpriseUpdateToTeamFile");
    convert.Run = [host](const TCommandContext&) { host->ConvertToTeamProject(); };
    // The counterpart of IsOpenTeamProject with the last test reversed: for an open document
    // exactly one of the two holds.
    convert.State = [](const TCommandContext& C) {
        return TCommandState::On(C.Project && C.HasDocument && !C.TeamProject);
    };
    convert.Follows = S::Project | S::Page;
    ACatalogue.Add(std::move(convert));
}
