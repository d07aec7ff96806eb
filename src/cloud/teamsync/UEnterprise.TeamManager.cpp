/*
 * Remembers which team project is open, as a sync ID and a file name, and signals when either one
 * changes. The other methods hold no state of their own: they pass requests on to TSyncManager and
 * EnterpriseNetManager or run the modal dialogs. The quiet contributor refresh goes from
 * EnterpriseContributors through GetContributors to StoreContributors, which writes the list into
 * the document and then signals.
 */
#include "cloud/teamsync/UEnterprise.TeamManager.h"

#include "Libs/KvComs/UDialogForm.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "cloud/teamsync/Form.TeamProjectList.h"
#include "cloud/teamadmin/FormEnterpriseProjectContributors.h"
#include "cloud/teamsync/UEnterprise.SyncManager.h"
#include "cloud/teamadmin/UWireEnterpriseNetManager.h"

#include <QPointer>

// The manager is created with new and not deleted, so code that runs late during exit can still
// reach it.
TTeamManager& TTeamManager::Instance()
{
    static TTeamManager* manager = new TTeamManager;
    return *manager;
}

void TTeamManager::SetOpenProjectID(const QString& AValue)
{
    // Setting the same value again is silent. A switch that changes both ID and file name signals
    // twice, and a listener to the first signal still sees the other value unchanged.
    if (FOpenProjectID == AValue)
        return;
    FOpenProjectID = AValue;
    emit OpenProjectChanged();
}

void TTeamManager::SetOpenProjectFileName(const QString& AValue)
{
    if (FOpenProjectFileName == AValue)
        return;
    FOpenProjectFileName = AValue;
    emit OpenProjectChanged();
}

bool TTeamManager::IsOpenProject(const TProjectInfo& AProject) const
{
    // An ID decides alone: a record whose ID differs is not the open one, even if its file is.
    if (!AProject.FID.isEmpty())
        return AProject.FID == FOpenProjectID;
    // Without the empty check, a record with neither ID nor path would match whenever no file is
    // open.
    return !AProject.FLocalPath.isEmpty() && AProject.FLocalPath == FOpenProjectFileName;
}

void TTeamManager::LoadProjectInfoList(QObject* AOwner, std::function<void(TProjectInfoList&)> ASuccess,
                                       std::function<void(const QString&)> AFail)
{
    TSyncManager::LoadProjectInfoList(AOwner, std::move(ASuccess), std::move(AFail));
}

namespace {

QList<TEnterpriseMemberInfo> AsMemberInfos(const std::vector<TEnterpriseMember>& AMembers)
{
    QList<TEnterpriseMemberInfo> list;
    for (const TEnterpriseMember& m : AMembers) {
        TEnterpriseMemberInfo info;
        info.FID = m.FID;
        info.FEmail = m.FEmail;
        info.FName = m.FName;
        info.FRole = erMember;
        list.append(info);
    }
    return list;
}

} // namespace

void TTeamManager::EnterpriseContributors(QWidget* AOwner, const TProjectInfo& AProjectInfo, bool AIsShowDlg,
                                          TProjectManager* AProjectManager)
{
    // Null when no project manager is given, which the dialog path accepts and the quiet path
    // treats as nothing to refresh.
    TWireDocument* document = AProjectManager ? AProjectManager->GetDocument() : nullptr;
    if (!AIsShowDlg) {
        if (document)
            GetContributors(AProjectManager, AProjectInfo.FID);
        return;
    }
    TFrm_EnterpriseContributorsDlg dialog(AOwner ? AOwner : GetMainForm());
    dialog.SetProjectInfo(AProjectInfo);
    dialog.SetProjectManager(AProjectManager);
    dialog.exec();
}

void TTeamManager::StoreContributors(TProjectManager* AManager, const QList<TEnterpriseMemberInfo>& AMembers)
{
    // A null manager must be accepted here, because GetContributors hands over a guarded pointer
    // that may have been cleared by the time its reply arrives.
    TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    if (!document || !document->EnterpriseParams())
        return;
    // The list is replaced before the signal, so listeners that read the document see the new
    // members.
    document->EnterpriseParams()->FMemberList = AMembers;
    emit ContributorsChanged(AManager);
}

void TTeamManager::GetContributors(TProjectManager* AManager, const QString& AID)
{
    if (!AManager)
        return;
    // Becomes null when the manager is destroyed, so a late reply ends in StoreContributors
    // without touching freed memory.
    QPointer<TProjectManager> manager(AManager);
    // No failure handler: a failure keeps the list the document has, the last one the
    // service gave.
    EnterpriseNetManager()->GetProjectMembers(
        AManager, AID,
        [this, manager](const std::vector<TEnterpriseMember>& AMembers, qint32) {
            StoreContributors(manager, AsMemberInfos(AMembers));
        },
        nullptr);
}

void TTeamManager::SetContributorName(QObject* AOwner, const TEnterpriseMemberInfo& AMember,
                                      std::function<void(const TEnterpriseMemberInfo&)> ASuccess,
                                      std::function<void(const QString&)> AFail)
{
    EnterpriseNetManager()->SetContributorName(
        AOwner, AMember.FEmail, AMember.FName,
        [AMember, ASuccess] {
            if (ASuccess)
                ASuccess(AMember);
        },
        std::move(AFail));
}

void TTeamManager::ShowTeamProjectList(std::function<void(const QString&)> ADownloadSuccess)
{
    // Declared outside the inner block because the dialog's handler writes to it by reference. The
    // block destroys the dialog before ADownloadSuccess runs; an empty name means nothing was
    // chosen.
    QString file;
    {
        TFormTeamProjectList dialog(GetMainForm());
        dialog.OnOpenDownloadProject = [&file](const QString& AFile) { file = AFile; };
        dialog.exec();
    }
    if (!file.isEmpty() && ADownloadSuccess)
        ADownloadSuccess(file);
}

#include "moc_UEnterprise.TeamManager.cpp"
