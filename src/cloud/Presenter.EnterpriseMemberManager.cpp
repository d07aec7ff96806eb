/*
 * Carries out the member manager's actions by sending requests through the model and passing the
 * answers to the view. A request is opened with Begin and closed with End in whichever callback
 * answers, and the shared count between them keeps the busy layer up. Changes reach the model and
 * the view only after the service has accepted them, so a failure leaves the list as it was.
 * Callbacks hold the presenter weakly and do nothing once it has gone. A second, smaller presenter
 * only fetches the invitation link.
 */
#include "cloud/Presenter.EnterpriseMemberManager.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Access/UInputChecks.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"

#include <QPointer>
#include <algorithm>

// Returns the first error found, or an empty text when the input can be sent. Email and name are
// judged without surrounding spaces, the password as typed. A name of exactly the maximum length
// still passes.
QString NewMemberInputError(const TEnterpriseMember& AMember)
{
    if (!IsValidEmail(AMember.FEmail.trimmed()))
        return MessageTexts[msgUserPleaseInputCorrectEmail];
    const QString name = AMember.FName.trimmed();
    if (name.isEmpty() || name.size() > KEnterpriseNameMaxLength)
        return MessageTexts[msgEnterpriseMemberNameErrorHint];
    if (!IsPasswordLongEnough(AMember.FPassword))
        return MessageTexts[msgUserLoginPasswordLengthError];
    // The choice of roles depends on who is signed in; a role that user may not assign is refused
    // here, before any request.
    const std::vector<TEnterpriseRole> roles = AssignableRoles(SignedInTeamRole());
    if (std::find(roles.begin(), roles.end(), AMember.FRole) == roles.end())
        return MessageTexts[msgEnterpriseMemberAddFailedHint];
    return QString();
}

QString CompanyNameInputError(const QString& AName)
{
    const QString name = AName.trimmed();
    return name.isEmpty() || name.size() > KEnterpriseNameMaxLength ? MessageTexts[msgEnterpriseCompanyNameErrorHint] : QString();
}

// The model is a child of the presenter and goes with it. The callbacks check the presenter but
// not FView, so the view has to live as long as the presenter does.
TEnterpriseMemberManagerPresenter::TEnterpriseMemberManagerPresenter(IEnterpriseMemberManagerView* AView, QObject* AOwner)
    : Mvp::TMvpPresenter(AOwner), FView(AView), FModel(new TEnterpriseMemberManagerModel(this))
{
}

// The list and the groups are asked for together and answer in either order: the busy
// layer goes only when the last answer is in.
void TEnterpriseMemberManagerPresenter::Begin()
{
    // With two requests under way the count goes 0, 1, 2 and back to 0: the layer is shown at the
    // first step up and hidden at the last step down.
    if (FPending++ == 0)
        FView->ShowProgress();
}

void TEnterpriseMemberManagerPresenter::End()
{
    // The test for a positive count keeps a surplus End from taking it below zero, after which the
    // next Begin would not show the layer.
    if (FPending > 0 && --FPending == 0)
        FView->HideProgress();
}

// The failure handler for requests that need nothing put back in the view. It calls End itself, so
// Begin must have run before the request is sent.
TEnterpriseFail TEnterpriseMemberManagerPresenter::Toasting()
{
    QPointer<TEnterpriseMemberManagerPresenter> self(this);
    return [self](const QString& AText) {
        if (!self)
            return;
        self->FView->ToastHint(AText);
        self->End();
    };
}

void TEnterpriseMemberManagerPresenter::GetEnterpriseMemberList()
{
    Begin();
    QPointer<TEnterpriseMemberManagerPresenter> self(this);
    FModel->RequestMemberList(
        [self](const std::vector<TEnterpriseMember>& AList) {
            if (!self)
                return;
            self->FModel->RefreshMemberList(AList);
            // The view gets the model's list after the refresh rather than the raw reply, so both
            // hold the same members.
            self->FView->InitMemberList(self->FModel->MemberArray());
            self->End();
        },
        [self](const QString& AText) {
            if (!self)
                return;
            self->FView->ToastHint(AText);
            // Unlike the other failures, a missing member list also disables the view.
            self->FView->SetViewEnable(false);
            self->End();
        });
}

void TEnterpriseMemberManagerPresenter::GroupGetList()
{
    Begin();
    QPointer<TEnterpriseMemberManagerPresenter> self(this);
    FModel->RequestGroups(
        [self](const std::vector<TEnterpriseGroupInfo>& AGroups) {
            if (!self)
                return;
            // The model keeps the groups as well, because MemberAdd looks up a new member's group
            // there.
            self->FModel->SetGroups(AGroups);
            self->FView->InitGroupsList(AGroups);
            self->End();
        },
        [self](const QString&) {
            // The filter keeps the groups it had.
            if (self)
                self->End();
        });
}

void TEnterpriseMemberManagerPresenter::GroupSetMember(const TEnterpriseMember& AMember, const TEnterpriseGroupInfo& AGroup)
{
    Begin();
    QPointer<TEnterpriseMemberManagerPresenter> self(this);
    FModel->RequestGroupSetMember(
        AMember, AGroup,
        [self, AMember, AGroup](const QString&) {
            if (!self)
                return;
            TEnterpriseMember changed = AMember;
            changed.FGroupInfo = AGroup;
            // An ID of 0 or less means no group. The whole record is reset, so a name passed along
            // with ID 0 does not stay with the member.
            if (changed.FGroupInfo.FGroupID <= 0)
                changed.FGroupInfo = TEnterpriseGroupInfo();
            self->FModel->SetMemberInfo(changed);
            self->FView->SetMemberInfo(changed);
            self->End();
        },
        [self](const QString& AText) {
            if (!self)
                return;
            // The view may already show the newly picked group, so the selected member is shown
            // again from its unchanged data.
            self->FView->RestoreSelectedMember();
            self->FView->ToastHint(AText);
            self->End();
        });
}

void TEnterpriseMemberManagerPresenter::SetMemberRole(const TEnterpriseMember& AMemberInfo, TEnterpriseRole ANewRole)
{
    // The new role goes into a copy, which is both what is sent and what model and view receive on
    // success.
    TEnterpriseMember changed = AMemberInfo;
    changed.FRole = ANewRole;
    Begin();
    QPointer<TEnterpriseMemberManagerPresenter> self(this);
    FModel->RequestSetRole(
        changed,
        [self, changed](const QString&) {
            if (!self)
                return;
            self->FModel->SetMemberInfo(changed);
            self->FView->SetMemberInfo(changed);
            self->End();
        },
        [self](const QString& AText) {
            if (!self)
                return;
            // The row still holds the old role: showing it again puts the combo back.
            self->FView->RestoreSelectedMember();
            self->FView->ToastHint(AText);
            self->End();
        });
}

void TEnterpriseMemberManagerPresenter::MemberRemove(const TEnterpriseMember& AMemberInfo)
{
    Begin();
    QPointer<TEnterpriseMemberManagerPresenter> self(this);
    FModel->RequestMemberRemove(
        AMemberInfo,
        [self, AMemberInfo](const QString& AText) {
            if (!self)
                return;
            self->FView->ToastHint(AText);
            self->FModel->RemoveMemberFromList(AMemberInfo);
            self->FView->RemoveMember(AMemberInfo);
            self->End();
        },
        Toasting());
}

void TEnterpriseMemberManagerPresenter::CompanyEditInfo(const TEnterpriseCompanyInfo& ACompanyInfo)
{
    TEnterpriseCompanyInfo info = ACompanyInfo;
    info.FName = info.FName.trimmed();
    info.FHomePage = info.FHomePage.trimmed();
    // Checked before Begin, so a refused name sends nothing and leaves the busy count alone. The
    // trimmed values are the ones sent, stored and shown.
    const QString error = CompanyNameInputError(info.FName);
    if (!error.isEmpty()) {
        FView->ToastHint(error);
        return;
    }
    Begin();
    QPointer<TEnterpriseMemberManagerPresenter> self(this);
    FModel->RequestCompanyEditInfo(
        info,
        [self, info](const QString& AText) {
            if (!self)
                return;
            self->FModel->SetCompanyInfo(info);
            self->FView->ToastHint(AText);
            self->FView->SetCompanyInfo(info);
            self->End();
        },
        Toasting());
}

// Checks the trimmed input, sends it and builds the new list entry from two sources: the reply
// gives the member's ID and group ID, while name, email and role are taken from what was sent.
void TEnterpriseMemberManagerPresenter::MemberAdd(const TEnterpriseMember& AMemberInfo)
{
    TEnterpriseMember sent = AMemberInfo;
    sent.FEmail = sent.FEmail.trimmed();
    sent.FName = sent.FName.trimmed();
    const QString error = NewMemberInputError(sent);
    if (!error.isEmpty()) {
        FView->ToastHint(error);
        return;
    }
    Begin();
    QPointer<TEnterpriseMemberManagerPresenter> self(this);
    FModel->RequestMemberAdd(
        sent,
        [self, sent](const TEnterpriseMember& AAdded) {
            if (!self)
                return;
            TEnterpriseMember added = AAdded;
            added.FName = sent.FName;
            added.FEmail = sent.FEmail;
            added.FRole = sent.FRole;
            // The list shows the group by name; the reply names only its ID.
            for (const TEnterpriseGroupInfo& g : self->FModel->Groups())
                if (g.FGroupID == added.FGroupInfo.FGroupID)
                    added.FGroupInfo = g;
            // The password stays with the one request that needed it.
            added.FPassword.clear();
            self->FModel->AddMemberToList(added);
            self->FView->AddMember(added);
            self->FView->ToastHint(MessageTexts[msgEnterpriseMemberAddSucceedHint]);
            self->End();
        },
        Toasting());
}

void TEnterpriseMemberManagerPresenter::MemberEditInfo(const TEnterpriseMember& AMemberInfo)
{
    Begin();
    QPointer<TEnterpriseMemberManagerPresenter> self(this);
    // The password goes out with the request only; the copy kept for the model and the view has it
    // cleared.
    TEnterpriseMember kept = AMemberInfo;
    kept.FPassword.clear();
    FModel->RequestMemberEditInfo(
        AMemberInfo,
        [self, kept](const QString& AText) {
            if (!self)
                return;
            self->FView->ToastHint(AText);
            self->FModel->SetMemberInfo(kept);
            self->FView->SetMemberInfo(kept);
            self->End();
        },
        Toasting());
}

// Switches between member and admin: an admin becomes a member, a member becomes an admin. An
// owner is left alone without a message, and a guest raises an error. Both cases are settled
// before Begin, so the busy count is not touched.
void TEnterpriseMemberManagerPresenter::SetManager(const TEnterpriseMember& AMemberInfo)
{
    if (AMemberInfo.FRole == erGuest)
        throw ETavrenError(QStringLiteral("UnKnown Error."));
    if (AMemberInfo.FRole == erOwner)
        return;
    const bool cancel = AMemberInfo.FRole == erAdmin;
    TEnterpriseMember changed = AMemberInfo;
    changed.FRole = cancel ? erMember : erAdmin;
    Begin();
    QPointer<TEnterpriseMemberManagerPresenter> self(this);
    const auto success = [self, changed](const QString& AText) {
        if (!self)
            return;
        self->FModel->SetMemberInfo(changed);
        self->FView->SetMemberInfo(changed);
        self->FView->ToastHint(AText);
        self->End();
    };
    const TEnterpriseFail fail = Toasting();
    // The request receives the member with the old role; the changed copy is used only by the
    // success handler, which both directions share.
    if (cancel)
        FModel->RequestCancelManager(AMemberInfo, success, fail);
    else
        FModel->RequestSetManager(AMemberInfo, success, fail);
}

void TEnterpriseMemberManagerPresenter::InviteMember()
{
    Begin();
    QPointer<TEnterpriseMemberManagerPresenter> self(this);
    FModel->RequestGetInvitationLink(
        [self](const QString& ALink) {
            if (!self)
                return;
            // The clipboard is written only once the link has arrived, so a failure leaves its
            // content as it was.
            SetClipboardText(ALink);
            self->FView->ToastHint(MessageTexts[msgEnterpriseMemberInviteLinkCopyHint]);
            self->End();
        },
        Toasting());
}

// Updates the model and the view without a request, for changes that need not be sent from here.
void TEnterpriseMemberManagerPresenter::SetMemberInfo(const TEnterpriseMember& AMember)
{
    FModel->SetMemberInfo(AMember);
    FView->SetMemberInfo(AMember);
}

TInviteMemberPresenter::TInviteMemberPresenter(IInviteMemberView* AView, QObject* AOwner)
    : Mvp::TMvpPresenter(AOwner), FView(AView), FModel(new TEnterpriseMemberManagerModel(this))
{
}

// Loading is shown per request here, without a count. Both callbacks end it: success fills in the
// link first, failure ends the loading and then shows the message.
void TInviteMemberPresenter::RequestInviteURL()
{
    FView->BeginLoading();
    QPointer<TInviteMemberPresenter> self(this);
    FModel->RequestGetInvitationLink(
        [self](const QString& ALink) {
            if (!self)
                return;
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
