/*
 * Keeps a local list of a team's groups in step with the team service. The presenter starts a
 * request through the model; on success it updates the model's list before the view, and on
 * failure it only shows the text as a toast. The callbacks hold the presenter in a QPointer and do
 * nothing once it is gone. The view is a plain pointer the presenter does not own, so it must live
 * as long as the presenter.
 */
#include "cloud/teamadmin/Model.EnterpriseGroup.h"

#include "PCommon/Language/UMessageID.h"
#include "cloud/teamadmin/Model.EnterpriseMemberManager.h"

#include <QPointer>
#include <algorithm>

void TEnterpriseGroupModel::AddGroup(const TEnterpriseGroupInfo& AGroup)
{
    // Clearing the ID first keeps a single entry for the group: with IDs 3, 5, 8 listed, adding 5
    // again gives 3, 8, 5 with the new record.
    RemoveGroup(AGroup);
    FGroups.push_back(AGroup);
}

void TEnterpriseGroupModel::RemoveGroup(const TEnterpriseGroupInfo& AGroup)
{
    // Matches on the ID alone, so a renamed group is still found; an unknown ID leaves the list
    // unchanged.
    FGroups.erase(std::remove_if(FGroups.begin(), FGroups.end(),
                                 [&](const TEnterpriseGroupInfo& g) { return g.FGroupID == AGroup.FGroupID; }),
                  FGroups.end());
}

void TEnterpriseGroupModel::RequestGroups(std::function<void(const std::vector<TEnterpriseGroupInfo>&)> ASuccess,
                                          TEnterpriseFail AFail)
{
    EnterpriseNetManager()->GroupGetList(this, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseGroupModel::RequestAddGroup(const TEnterpriseGroupInfo& AGroup,
                                            std::function<void(const TEnterpriseGroupInfo&)> ASuccess, TEnterpriseFail AFail)
{
    EnterpriseNetManager()->GroupAdd(this, AGroup, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseGroupModel::RequestRemoveGroup(const TEnterpriseGroupInfo& AGroup, TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    EnterpriseNetManager()->GroupRemove(this, AGroup, std::move(ASuccess), std::move(AFail));
}

TEnterpriseGroupPresenter::TEnterpriseGroupPresenter(IEnterpriseGroupView* AView, QObject* AOwner)
    : Mvp::TMvpPresenter(AOwner), FView(AView), FModel(new TEnterpriseGroupModel(this))
{
}

void TEnterpriseGroupPresenter::GetGroups()
{
    QPointer<TEnterpriseGroupPresenter> self(this);
    FModel->RequestGroups(
        [self](const std::vector<TEnterpriseGroupInfo>& AGroups) {
            if (!self)
                return;
            self->FModel->SetGroups(AGroups);
            self->FView->InitGroups(AGroups);
        },
        [self](const QString& AText) {
            if (self)
                self->FView->ToastHint(AText);
        });
}

void TEnterpriseGroupPresenter::AddGroup(const TEnterpriseGroupInfo& AGroup)
{
    TEnterpriseGroupInfo sent = AGroup;
    sent.FGroupName = sent.FGroupName.trimmed();
    // The limit applies to the trimmed name, which is also what gets sent: "  Design  " counts as
    // 6 characters, and a name of spaces only is empty and refused.
    if (sent.FGroupName.isEmpty() || sent.FGroupName.size() > KEnterpriseNameMaxLength) {
        FView->ToastHint(MessageTexts[msgEnterpriseGroupNameErrorHint]);
        return;
    }
    QPointer<TEnterpriseGroupPresenter> self(this);
    FModel->RequestAddGroup(
        sent,
        [self](const TEnterpriseGroupInfo& AAdded) {
            if (!self)
                return;
            // The record from the answer is listed, not the one sent, because later removals match
            // on its ID.
            self->FModel->AddGroup(AAdded);
            self->FView->AddGroup(AAdded);
        },
        [self](const QString& AText) {
            if (self)
                self->FView->ToastHint(AText);
        });
}

void TEnterpriseGroupPresenter::RemoveGroup(const TEnterpriseGroupInfo& AGroup)
{
    QPointer<TEnterpriseGroupPresenter> self(this);
    FModel->RequestRemoveGroup(
        AGroup,
        [self, AGroup](const QString& AText) {
            if (!self)
                return;
            self->FView->ToastHint(AText);
            self->FModel->RemoveGroup(AGroup);
            self->FView->RemoveGroup(AGroup);
        },
        [self](const QString& AText) {
            if (self)
                self->FView->ToastHint(AText);
        });
}
