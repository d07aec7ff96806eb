#pragma once
// The presenters of team management and of the invitation link: they turn the team
// service's answers into model changes and view calls. A failed role or group change
// puts the row back; a failed add, remove or rename changes nothing.
#include "Tavren/Framework/Mvp.Framework.h"
#include "cloud/teamadmin/Model.EnterpriseMemberManager.h"

#include <QString>
#include <vector>

// What the team management presenter asks of its dialog.
class IEnterpriseMemberManagerView {
public:
    virtual ~IEnterpriseMemberManagerView() = default;
    virtual void ShowGroupInfo() = 0;
    virtual void ShowCompanyInfo() = 0;
    virtual void InitMemberList(const std::vector<TEnterpriseMember>& AList) = 0;
    virtual void InitGroupsList(const std::vector<TEnterpriseGroupInfo>& AList) = 0;
    virtual void AddMember(const TEnterpriseMember& AMember) = 0;
    virtual void RemoveMember(const TEnterpriseMember& AMember) = 0;
    virtual void SetMemberInfo(const TEnterpriseMember& AMember) = 0;
    virtual void SetCompanyInfo(const TEnterpriseCompanyInfo& AInfo) = 0;
    virtual void ToastHint(const QString& AStr) = 0;
    virtual void HideProgress() = 0;
    virtual void ShowProgress() = 0;
    virtual void RestoreSelectedMember() = 0;
    virtual void SetViewEnable(bool AEnable) = 0;
};

class TEnterpriseMemberManagerPresenter : public Mvp::TMvpPresenter {
    Q_OBJECT
public:
    explicit TEnterpriseMemberManagerPresenter(IEnterpriseMemberManagerView* AView, QObject* AOwner = nullptr);

    TEnterpriseMemberManagerModel* Model() const { return FModel; }
    TEnterpriseCompanyInfo CompanyInfo() const { return FModel->CompanyInfo(); }
    void SetCompanyInfo(const TEnterpriseCompanyInfo& AValue) { FModel->SetCompanyInfo(AValue); }
    std::vector<TEnterpriseGroupInfo> Groups() const { return FModel->Groups(); }
    std::vector<TEnterpriseMember> MemberList() const { return FModel->MemberArray(); }
    // Requests under way; the view shows its busy layer while there are any.
    int PendingCount() const { return FPending; }

    void GetEnterpriseMemberList();
    void GroupGetList();
    void GroupSetMember(const TEnterpriseMember& AMember, const TEnterpriseGroupInfo& AGroup);
    void SetMemberRole(const TEnterpriseMember& AMemberInfo, TEnterpriseRole ANewRole);
    void MemberRemove(const TEnterpriseMember& AMemberInfo);
    void CompanyEditInfo(const TEnterpriseCompanyInfo& ACompanyInfo);
    // A new member by e-mail address, name, password, role and group; input the service
    // would refuse is refused here with its message and sends nothing. With AOnDone the
    // outcome goes there (empty on success, else why it failed) instead of a toast.
    void MemberAdd(const TEnterpriseMember& AMemberInfo, std::function<void(const QString& AError)> AOnDone = {});
    // Whether the address of a member to add has an account already, asked as soon as it is
    // typed: ADone gets the service's words for it, else an empty text (also when the
    // question went unanswered: the adding itself tells then).
    void CheckNewMemberEmail(const QString& AEmail, std::function<void(const QString& ASaid)> ADone);
    void MemberEditInfo(const TEnterpriseMember& AMemberInfo);
    // An admin becomes a member, a member an admin; an owner stays. Raises
    // ETavrenError "UnKnown Error." for a guest.
    void SetManager(const TEnterpriseMember& AMemberInfo);
    void InviteMember();
    void SetMemberInfo(const TEnterpriseMember& AMember);

private:
    void Begin();
    void End();
    // Starts a request through AStart (given the two ends to hand the model) and answers
    // it once with AOnSuccess or AOnFail, the busy layer up meanwhile.
    template <class TStart, class TSuccess, class TFail>
    void Run(TStart AStart, TSuccess AOnSuccess, TFail AOnFail);
    // The failure of a request that changes nothing: its text as a toast.
    TEnterpriseFail Toasting();
    // A role or group change of one member in place: the row shows it once the service
    // took it; a failure shows the row as it was.
    void ChangeInPlace(const TEnterpriseMember& AChanged, const std::function<void(TEnterpriseText, TEnterpriseFail)>& AStart);

    IEnterpriseMemberManagerView* FView;
    TEnterpriseMemberManagerModel* FModel;
    int FPending = 0;
};

// What is wrong with a new member's input, or empty text: an e-mail address, a name of
// 1 to 20 characters, a password of at least 6 characters and a role below the user's.
QString NewMemberInputError(const TEnterpriseMember& AMember);
// What is wrong with a team's name, or empty text: 1 to 20 characters after trimming.
QString CompanyNameInputError(const QString& AName);

// What the invitation presenter asks of its dialog.
class IInviteMemberView {
public:
    virtual ~IInviteMemberView() = default;
    virtual void InitURL(const QString& AURL) = 0;
    virtual void EndLoading() = 0;
    virtual void BeginLoading() = 0;
    virtual void ShowToast(const QString& AText) = 0;
};

class TInviteMemberPresenter : public Mvp::TMvpPresenter {
    Q_OBJECT
public:
    explicit TInviteMemberPresenter(IInviteMemberView* AView, QObject* AOwner = nullptr);
    void RequestInviteURL();

private:
    IInviteMemberView* FView;
    TEnterpriseMemberManagerModel* FModel;
};
