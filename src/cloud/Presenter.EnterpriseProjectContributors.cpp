/*
 * Carries contributor actions from the view to the model's requests and brings the answers back to
 * both. After a contributor is added by email the whole list is fetched again; added, removed or
 * newly owning members are applied from the caller's own records once the service agrees. On
 * success the model changes before the view does, and on failure the view gets the message while
 * this code leaves the model alone.
 */
#include "cloud/Presenter.EnterpriseProjectContributors.h"

#include "PCommon/Access/UAccessManager.h"

TEnterpriseProjectContributorsPresenter::TEnterpriseProjectContributorsPresenter(IEnterpriseProjectContributorsView* AView,
                                                                                 QObject* AOwner)
    : Mvp::TMvpPresenter(AOwner), FView(AView), FModel(std::make_unique<TEnterpriseProjectContributorsModel>())
{
}

TEnterpriseProjectContributorsPresenter::~TEnterpriseProjectContributorsPresenter() = default;

// The answers come back through the model, which owns the requests: once the presenter
// (and with it the model) is gone nothing arrives, so the view pointer is never stale.
void TEnterpriseProjectContributorsPresenter::GetMemberList()
{
    FModel->RequestMembers(
        [this](const std::vector<TEnterpriseMember>& AMembers, qint32 ATeamID) {
            FModel->RefreshMemberList(AMembers);
            FModel->SetTeamID(ATeamID);
            FView->RefreshMemberList(AMembers);
            FView->AfterAddMember();
        },
        [this](const QString& AMessage) {
            FView->ToastHint(AMessage);
            FView->AfterAddMember();
        });
}

void TEnterpriseProjectContributorsPresenter::AddContributor(const QString& AEmail)
{
    // AfterAddMember is called here only on failure. A successful add goes on to GetMemberList,
    // which calls it in both of its outcomes.
    FModel->RequestAddContributor(
        AEmail, [this](const QString&) { GetMemberList(); },
        [this](const QString& AMessage) {
            FView->AfterAddMember();
            FView->ToastHint(AMessage);
        });
}

void TEnterpriseProjectContributorsPresenter::AddMembers(const std::vector<TEnterpriseMember>& AMembers)
{
    // The success handler holds its own copy of AMembers, because the caller's vector may be gone
    // by the time the answer arrives.
    FModel->RequestAddMembers(
        AMembers,
        [this, AMembers](const QString& AText) {
            FView->ToastHint(AText);
            FModel->AddMember(AMembers);
            FView->AddMembers(AMembers);
        },
        [this](const QString& AMessage) { FView->ToastHint(AMessage); });
}

void TEnterpriseProjectContributorsPresenter::RemoveMembers(const std::vector<TEnterpriseMember>& AMembers)
{
    FModel->RequestRemoveMembers(
        AMembers,
        [this, AMembers](const QString& AText) {
            FView->ToastHint(AText);
            FModel->RemoveMember(AMembers);
            FView->RemoveMembers(AMembers);
        },
        [this](const QString& AMessage) { FView->ToastHint(AMessage); });
}

void TEnterpriseProjectContributorsPresenter::ChangeOwner(const TEnterpriseMember& AMemberInfo)
{
    FModel->RequestChangeOwner(
        AMemberInfo,
        [this, AMemberInfo](const QString& AText) {
            // The model is told before the view, so a call back into the presenter from
            // AfterChangeOwner meets a model that already has the change.
            FModel->ChangeOwner(AMemberInfo);
            FView->AfterChangeOwner();
            FView->ToastHint(AText);
        },
        [this](const QString& AMessage) { FView->ToastHint(AMessage); });
}

bool TEnterpriseProjectContributorsPresenter::CheckPermission(TOperationName AOperation) const
{
    const TEnterpriseProjectInfo& project = FModel->ProjectInfo();
    const qint32 self = SignedInUser().NumericID();
    // A user ID of 0 never counts as the owner: with self and FOwner both 0, the comparison alone
    // would grant everything. Only users who are not the owner are put to the access manager.
    if ((self != 0 && self == project.FOwner) || project.FIsMine)
        return true;
    return AccessManager()->HaveTeamProjectPermission(AOperation, project.FTeamID, false);
}

#include "moc_Presenter.EnterpriseProjectContributors.cpp"
