/*
 * Runs the contributor requests of one project and carries their answers to the model and the
 * view. A public request method hands Run two steps: one that starts the model's request and one
 * that takes its success. A failure goes to the view as a toast. On success the model is changed
 * before the view's list is touched, so a view that reads the contributors back while updating
 * gets the new state. CheckPermission sends nothing and answers from the project record and the
 * access manager.
 */
#include "cloud/teamadmin/Presenter.EnterpriseProjectContributors.h"

#include "PCommon/Access/UAccessManager.h"

TEnterpriseProjectContributorsPresenter::TEnterpriseProjectContributorsPresenter(IEnterpriseProjectContributorsView* AView,
                                                                                 QObject* AOwner)
    : Mvp::TMvpPresenter(AOwner), FView(AView), FModel(std::make_unique<TEnterpriseProjectContributorsModel>())
{
}

TEnterpriseProjectContributorsPresenter::~TEnterpriseProjectContributorsPresenter() = default;

// The answers come back through the model, which owns the requests: once the presenter
// (and with it the model) is gone nothing arrives, so the view pointer is never stale.
// Whatever an answer does, even throw, the view leaves its busy state after it.
template <class TStart, class TSuccess>
void TEnterpriseProjectContributorsPresenter::Run(TStart AStart, TSuccess AOnSuccess, std::function<void()> AAfter)
{
    // Without a closing step of its own, a request ends by telling the view to leave its busy
    // state, after success and failure alike.
    if (!AAfter)
        AAfter = [this] { FView->AfterAddMember(); };
    StartAnsweredOnce(this, std::move(AStart), std::move(AOnSuccess), [this](const QString& AMessage) { FView->ToastHint(AMessage); },
                      std::move(AAfter));
}

void TEnterpriseProjectContributorsPresenter::GetMemberList()
{
    Run([this](auto ASuccess, auto AFail) { FModel->RequestMembers(ASuccess, AFail); },
        [this](const std::vector<TEnterpriseMember>& AMembers, qint32 ATeamID) {
            FModel->RefreshMemberList(AMembers);
            FModel->SetTeamID(ATeamID);
            FView->RefreshMemberList(AMembers);
        });
}

void TEnterpriseProjectContributorsPresenter::AddContributor(const QString& AEmail)
{
    // Success reloads the list, and the view stays busy until that answer is in.
    auto reloading = std::make_shared<bool>(false);
    // The flag is shared because both lambdas run after this method has returned.
    Run([this, AEmail](auto ASuccess, auto AFail) { FModel->RequestAddContributor(AEmail, ASuccess, AFail); },
        [this, reloading](const QString&) {
            // The flag is set after the reload has started. If GetMemberList throws, it stays
            // false and the closing step still ends the busy state, as it does when the adding
            // itself fails.
            GetMemberList();
            *reloading = true;
        },
        [this, reloading] {
            if (!*reloading)
                FView->AfterAddMember();
        });
}

void TEnterpriseProjectContributorsPresenter::AddMembers(const std::vector<TEnterpriseMember>& AMembers)
{
    // The members are captured by value, since the answer comes later than the caller's list may
    // live. The reply brings just a text, so the rows added are the ones that were asked for.
    Run([this, AMembers](auto ASuccess, auto AFail) { FModel->RequestAddMembers(AMembers, ASuccess, AFail); },
        [this, AMembers](const QString& AText) {
            FView->ToastHint(AText);
            FModel->AddMember(AMembers);
            FView->AddMembers(AMembers);
        });
}

void TEnterpriseProjectContributorsPresenter::RemoveMembers(const std::vector<TEnterpriseMember>& AMembers)
{
    Run([this, AMembers](auto ASuccess, auto AFail) { FModel->RequestRemoveMembers(AMembers, ASuccess, AFail); },
        [this, AMembers](const QString& AText) {
            FView->ToastHint(AText);
            FModel->RemoveMember(AMembers);
            FView->RemoveMembers(AMembers);
        });
}

void TEnterpriseProjectContributorsPresenter::ChangeOwner(const TEnterpriseMember& AMemberInfo)
{
    Run([this, AMemberInfo](auto ASuccess, auto AFail) { FModel->RequestChangeOwner(AMemberInfo, ASuccess, AFail); },
        [this, AMemberInfo](const QString& AText) {
            FModel->ChangeOwner(AMemberInfo);
            FView->AfterChangeOwner();
            FView->ToastHint(AText);
        });
}

bool TEnterpriseProjectContributorsPresenter::CheckPermission(TOperationName AOperation) const
{
    const TEnterpriseProjectInfo& project = FModel->ProjectInfo();
    // An ID of 0 is kept from matching: with self 0 and FOwner 0 the two would be equal, and a
    // user without an ID would pass as the owner.
    const qint32 self = SignedInUser().NumericID();
    if ((self != 0 && self == project.FOwner) || project.FIsMine)
        return true;
    return AccessManager()->HaveTeamProjectPermission(AOperation, project.FTeamID, false);
}

#include "moc_Presenter.EnterpriseProjectContributors.cpp"
