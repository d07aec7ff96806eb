/*
 * Checks input, sends team changes through the model and shows the outcome in the view. Most
 * actions of the management presenter go through Run, which counts the request as pending, starts
 * it and counts it off after its answer; the busy layer stays up while the count is above zero.
 * Model and view change only once the service has accepted a request, so a failure leaves the list
 * as it was. The invitation presenter has its own model and its own loading display and does not
 * take part in that count.
 */
#include "cloud/teamadmin/Presenter.EnterpriseMemberManager.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Access/UInputChecks.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "cloud/teamsync/UEnterprise.TeamManager.h"

#include <QPointer>
#include <algorithm>

// Returns the text of the first check that fails, in the order email, name, password, role; an
// empty string means the member may be sent. It trims email and name itself, so raw input can be
// passed, but the password is tested as typed.
QString NewMemberInputError(const TEnterpriseMember& AMember)
{
    if (!IsValidEmail(AMember.FEmail.trimmed()))
        return MessageTexts[msgUserPleaseInputCorrectEmail];
    const QString name = AMember.FName.trimmed();
    if (name.isEmpty() || name.size() > KEnterpriseNameMaxLength)
        return MessageTexts[msgEnterpriseMemberNameErrorHint];
    if (!IsPasswordLongEnough(AMember.FPassword))
        return MessageTexts[msgUserLoginPasswordLengthError];
    // The role is checked against what the signed-in user may give: an admin adding another admin
    // is refused, because AssignableRoles(erAdmin) holds only erMember and erGuest.
    const std::vector<TEnterpriseRole> roles = AssignableRoles(SignedInTeamRole());
    if (std::find(roles.begin(), roles.end(), AMember.FRole) == roles.end())
        return MessageTexts[msgEnterpriseMemberAddFailedHint];
    return QString();
}

QString CompanyNameInputError(const QString& AName)
{
    const QString name = AName.trimmed();
    // A name of 20 characters after trimming passes and one of 21 does not.
    return name.isEmpty() || name.size() > KEnterpriseNameMaxLength ? MessageTexts[msgEnterpriseCompanyNameErrorHint] : QString();
}

// The model is a child of the presenter and goes with it; the view is not owned and has to outlive
// the presenter's use of it.
TEnterpriseMemberManagerPresenter::TEnterpriseMemberManagerPresenter(IEnterpriseMemberManagerView* AView, QObject* AOwner)
    : Mvp::TMvpPresenter(AOwner), FView(AView), FModel(new TEnterpriseMemberManagerModel(this))
{
}

// The list and the groups are asked for together and answer in either order: the busy
// layer goes only when the last answer is in.
void TEnterpriseMemberManagerPresenter::Begin()
{
    // Only the step from 0 to 1 shows the layer. With two requests the count goes 0, 1, 2, then
    // back to 1 and 0, and the layer is shown once and hidden once.
    if (FPending++ == 0)
        FView->ShowProgress();
}

void TEnterpriseMemberManagerPresenter::End()
{
    // The test for a positive count keeps an extra call from driving it below zero, after which
    // the next Begin would not show the layer.
    if (FPending > 0 && --FPending == 0)
        FView->HideProgress();
}

// One request under the busy layer, which ends after its one answer whatever the answer did.
template <class TStart, class TSuccess, class TFail>
void TEnterpriseMemberManagerPresenter::Run(TStart AStart, TSuccess AOnSuccess, TFail AOnFail)
{
    // Comes before the start so that even an answer given at once finds its request counted;
    // otherwise End would do nothing and the layer would then stay up.
    Begin();
    StartAnsweredOnce(this, std::move(AStart), std::move(AOnSuccess), std::move(AOnFail), [this] { End(); });
}

TEnterpriseFail TEnterpriseMemberManagerPresenter::Toasting()
{
    return [this](const QString& AText) { FView->ToastHint(AText); };
}

// AChanged is the record as it will be after success, while AStart decides what is sent. Both are
// separate because a group change sends the old record plus the group, and a role change sends the
// changed record.
void TEnterpriseMemberManagerPresenter::ChangeInPlace(const TEnterpriseMember& AChanged,
                                                      const std::function<void(TEnterpriseText, TEnterpriseFail)>& AStart)
{
    Run(AStart,
        [this, AChanged](const QString&) {
            FModel->SetMemberInfo(AChanged);
            FView->SetMemberInfo(AChanged);
        },
        [this](const QString& AText) {
            // The row still holds what the member had: showing it again puts the combo back.
            FView->RestoreSelectedMember();
            FView->ToastHint(AText);
        });
}

void TEnterpriseMemberManagerPresenter::GetEnterpriseMemberList()
{
    Run([this](auto ASuccess, auto AFail) { FModel->RequestMemberList(ASuccess, AFail); },
        [this](const std::vector<TEnterpriseMember>& AList) {
            // Refreshing the model first also updates the signed-in user's role, so that role is
            // current when the view fills its rows.
            FModel->RefreshMemberList(AList);
            FView->InitMemberList(FModel->MemberArray());
        },
        [this](const QString& AText) {
            FView->ToastHint(AText);
            // Without the member list there is nothing to manage, so the view is disabled; a
            // failed group request has no such effect.
            FView->SetViewEnable(false);
        });
}

void TEnterpriseMemberManagerPresenter::GroupGetList()
{
    Run([this](auto ASuccess, auto AFail) { FModel->RequestGroups(ASuccess, AFail); },
        [this](const std::vector<TEnterpriseGroupInfo>& AGroups) {
            // MemberAdd later looks up group names in this list.
            FModel->SetGroups(AGroups);
            FView->InitGroupsList(AGroups);
        },
        // The filter keeps the groups it had.
        [](const QString&) {});
}

void TEnterpriseMemberManagerPresenter::GroupSetMember(const TEnterpriseMember& AMember, const TEnterpriseGroupInfo& AGroup)
{
    TEnterpriseMember changed = AMember;
    // A group ID of 0 or less means no group, so the local record gets an empty group instead of
    // the given one. The request still receives AGroup as it came.
    changed.FGroupInfo = AGroup.FGroupID > 0 ? AGroup : TEnterpriseGroupInfo();
    ChangeInPlace(changed, [this, AMember, AGroup](TEnterpriseText ASuccess, TEnterpriseFail AFail) {
        FModel->RequestGroupSetMember(AMember, AGroup, std::move(ASuccess), std::move(AFail));
    });
}

void TEnterpriseMemberManagerPresenter::SetMemberRole(const TEnterpriseMember& AMemberInfo, TEnterpriseRole ANewRole)
{
    TEnterpriseMember changed = AMemberInfo;
    changed.FRole = ANewRole;
    // The changed record is sent, because the request reads the new role from it.
    ChangeInPlace(changed, [this, changed](TEnterpriseText ASuccess, TEnterpriseFail AFail) {
        FModel->RequestSetRole(changed, std::move(ASuccess), std::move(AFail));
    });
}

void TEnterpriseMemberManagerPresenter::MemberRemove(const TEnterpriseMember& AMemberInfo)
{
    Run([this, AMemberInfo](auto ASuccess, auto AFail) { FModel->RequestMemberRemove(AMemberInfo, ASuccess, AFail); },
        [this, AMemberInfo](const QString& AText) {
            FView->ToastHint(AText);
            // The model looks for an equal record, so AMemberInfo must be the member as listed,
            // not an edited copy.
            FModel->RemoveMemberFromList(AMemberInfo);
            FView->RemoveMember(AMemberInfo);
            // Sent last, when list and view no longer hold the member, and it carries only the ID.
            emit TTeamManager::Instance().MemberRemoved(AMemberInfo.FID);
        },
        Toasting());
}

void TEnterpriseMemberManagerPresenter::CompanyEditInfo(const TEnterpriseCompanyInfo& ACompanyInfo)
{
    TEnterpriseCompanyInfo info = ACompanyInfo;
    info.FName = info.FName.trimmed();
    info.FHomePage = info.FHomePage.trimmed();
    // Only the name is checked; the home page is trimmed and sent as it is, even when empty.
    const QString error = CompanyNameInputError(info.FName);
    if (!error.isEmpty()) {
        FView->ToastHint(error);
        return;
    }
    Run([this, info](auto ASuccess, auto AFail) { FModel->RequestCompanyEditInfo(info, ASuccess, AFail); },
        [this, info](const QString& AText) {
            // The reply is just a text, so the trimmed record that was sent is what gets stored in
            // the signed-in user's record and shown.
            FModel->SetCompanyInfo(info);
            FView->ToastHint(AText);
            FView->SetCompanyInfo(info);
        },
        Toasting());
}

// With AOnDone set, errors go to it and not to a toast, and an empty string reports success. This
// covers both the input check and the service's refusal, so the caller hears of every outcome in
// one place.
void TEnterpriseMemberManagerPresenter::MemberAdd(const TEnterpriseMember& AMemberInfo,
                                                  std::function<void(const QString& AError)> AOnDone)
{
    TEnterpriseMember sent = AMemberInfo;
    sent.FEmail = sent.FEmail.trimmed();
    sent.FName = sent.FName.trimmed();
    const QString error = NewMemberInputError(sent);
    // Refused input ends here before Run, so no request is counted and the busy layer does not
    // appear.
    if (!error.isEmpty()) {
        if (AOnDone)
            AOnDone(error);
        else
            FView->ToastHint(error);
        return;
    }
    TEnterpriseFail failed = AOnDone ? TEnterpriseFail([AOnDone](const QString& AText) { AOnDone(AText); }) : Toasting();
    Run([this, sent](auto ASuccess, auto AFail) { FModel->RequestMemberAdd(sent, ASuccess, AFail); },
        [this, sent, AOnDone](const TEnterpriseMember& AAdded) {
            // Starts from the reply, which brings the new ID and group, then puts back the name,
            // email and role that were sent. A group ID missing from the model's list keeps the
            // reply's own group record.
            TEnterpriseMember added = AAdded;
            added.FName = sent.FName;
            added.FEmail = sent.FEmail;
            added.FRole = sent.FRole;
            // The list shows the group by name; the reply names only its ID.
            for (const TEnterpriseGroupInfo& g : FModel->Groups())
                if (g.FGroupID == added.FGroupInfo.FGroupID)
                    added.FGroupInfo = g;
            // The password stays with the one request that needed it.
            added.FPassword.clear();
            FModel->AddMemberToList(added);
            FView->AddMember(added);
            FView->ToastHint(MessageTexts[msgEnterpriseMemberAddSucceedHint]);
            // Called after the list and view hold the member, so the caller can rely on both.
            if (AOnDone)
                AOnDone(QString());
        },
        std::move(failed));
}

// ADone gets the service's text on success and an empty string both for a malformed address and
// for a failed check, so those two look the same to the caller. It is called without a test and
// must be set. The check skips Run and shows no busy layer.
void TEnterpriseMemberManagerPresenter::CheckNewMemberEmail(const QString& AEmail, std::function<void(const QString&)> ADone)
{
    if (!IsValidEmail(AEmail.trimmed())) {
        ADone(QString());
        return;
    }
    FModel->RequestEmailCheck(AEmail.trimmed(), ADone, [ADone](const QString&) { ADone(QString()); });
}

void TEnterpriseMemberManagerPresenter::MemberEditInfo(const TEnterpriseMember& AMemberInfo)
{
    // Two records are needed: AMemberInfo goes to the service with the password, and this copy
    // without it goes into the list and the view.
    TEnterpriseMember kept = AMemberInfo;
    kept.FPassword.clear();
    Run([this, AMemberInfo](auto ASuccess, auto AFail) { FModel->RequestMemberEditInfo(AMemberInfo, ASuccess, AFail); },
        [this, kept](const QString& AText) {
            FView->ToastHint(AText);
            FModel->SetMemberInfo(kept);
            FView->SetMemberInfo(kept);
        },
        Toasting());
}

// Switches between member and manager: an erAdmin becomes erMember through the cancel request, and
// an erMember becomes erAdmin through the set request. For the owner nothing happens, and a guest
// raises ETavrenError, so callers must not offer this for guests.
void TEnterpriseMemberManagerPresenter::SetManager(const TEnterpriseMember& AMemberInfo)
{
    if (AMemberInfo.FRole == erGuest)
        throw ETavrenError(QStringLiteral("UnKnown Error."));
    if (AMemberInfo.FRole == erOwner)
        return;
    const bool cancel = AMemberInfo.FRole == erAdmin;
    TEnterpriseMember changed = AMemberInfo;
    changed.FRole = cancel ? erMember : erAdmin;
    // The service gets the record with the old role, since the choice of request already says what
    // changes; the new role is only applied locally after success.
    Run(
        [this, cancel, AMemberInfo](auto ASuccess, auto AFail) {
            if (cancel)
                FModel->RequestCancelManager(AMemberInfo, ASuccess, AFail);
            else
                FModel->RequestSetManager(AMemberInfo, ASuccess, AFail);
        },
        [this, changed](const QString& AText) {
            FModel->SetMemberInfo(changed);
            FView->SetMemberInfo(changed);
            FView->ToastHint(AText);
        },
        Toasting());
}

void TEnterpriseMemberManagerPresenter::InviteMember()
{
    Run([this](auto ASuccess, auto AFail) { FModel->RequestGetInvitationLink(ASuccess, AFail); },
        [this](const QString& ALink) {
            // The answer's text is the link itself and goes to the clipboard, which is why the
            // toast uses a fixed message instead.
            SetClipboardText(ALink);
            FView->ToastHint(MessageTexts[msgEnterpriseMemberInviteLinkCopyHint]);
        },
        Toasting());
}

// Sends nothing: it brings the list and the view in line with a record the caller already has.
void TEnterpriseMemberManagerPresenter::SetMemberInfo(const TEnterpriseMember& AMember)
{
    FModel->SetMemberInfo(AMember);
    FView->SetMemberInfo(AMember);
}

TInviteMemberPresenter::TInviteMemberPresenter(IInviteMemberView* AView, QObject* AOwner)
    : Mvp::TMvpPresenter(AOwner), FView(AView), FModel(new TEnterpriseMemberManagerModel(this))
{
}

void TInviteMemberPresenter::RequestInviteURL()
{
    // Loading begins before the request, and both callbacks end it, so an answer of either kind
    // clears the display.
    FView->BeginLoading();
    QPointer<TInviteMemberPresenter> self(this);
    FModel->RequestGetInvitationLink(
        [self](const QString& ALink) {
            if (!self)
                return;
            // The address is in place before loading ends, so the view does not appear ready
            // without it.
            self->FView->InitURL(ALink);
            self->FView->EndLoading();
        },
        [self](const QString& AText) {
            if (!self)
                return;
            self->FView->EndLoading();
            self->FView->ShowToast(AText);
        });
}
