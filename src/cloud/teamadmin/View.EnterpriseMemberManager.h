#pragma once
// Team management: the members of the user's team filtered by group, the selected row's
// group and role changed in place, members added by e-mail address and removed, the
// invitation link, the team's name and website, and the group dialog. What a row offers
// follows the user's team role; nobody changes an owner or their own row.
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Access/UOperationTypes.h"
#include "cloud/teamadmin/Presenter.EnterpriseMemberManager.h"

#include <QComboBox>
#include <QPointer>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TMemberListBoxItem;

class TFrm_EnterpriseMemberManager : public TFrm_Dialog, public IEnterpriseMemberManagerView {
    Q_OBJECT
public:
    // Asks for the members and the groups at once.
    explicit TFrm_EnterpriseMemberManager(QWidget* AOwner = nullptr);
    ~TFrm_EnterpriseMemberManager() override;

    // Runs after the team's name or website was saved.
    std::function<void()> OnCompanyInfoChange;
    TEnterpriseMemberManagerPresenter* Presenter() const { return FPresenter; }
    bool IsBusy() const { return FBusy; }
    // The row of the member, or none.
    TMemberListBoxItem* RowOf(qint32 AMemberID) const;
    // The selected row's in-place editors (none while no row, or a row the user may not
    // change, is selected).
    QComboBox* RowGroupCombo() const { return FRowGroup; }
    QComboBox* RowRoleCombo() const { return FRowRole; }

    void ShowGroupInfo() override;
    void ShowCompanyInfo() override;
    void InitMemberList(const std::vector<TEnterpriseMember>& AList) override;
    void InitGroupsList(const std::vector<TEnterpriseGroupInfo>& AList) override;
    void AddMember(const TEnterpriseMember& AMember) override;
    void RemoveMember(const TEnterpriseMember& AMember) override;
    void SetMemberInfo(const TEnterpriseMember& AMember) override;
    void SetCompanyInfo(const TEnterpriseCompanyInfo& AInfo) override;
    void ToastHint(const QString& AStr) override;
    void HideProgress() override;
    void ShowProgress() override;
    void RestoreSelectedMember() override;
    void SetViewEnable(bool AEnable) override;

    QWidget* Lay_Company = nullptr;
    QLabel* Lab_Company = nullptr;
    QPushButton* Lab_CompanyInfo = nullptr;
    QPushButton* Lab_GroupManager = nullptr;
    QPushButton* Btn_Help = nullptr;
    QWidget* Lay_Filter = nullptr;
    QComboBox* Cmb_GroupFilter = nullptr;
    QListWidget* Lst_Members = nullptr;
    QWidget* Lay_Buttons = nullptr;
    QPushButton* Btn_Add = nullptr;
    QPushButton* Btn_Remove = nullptr;
    QPushButton* Btn_Invite = nullptr;
    QPushButton* Btn_Refresh = nullptr;

protected:
    void InitStringResource() override;

private:
    void ApplyVisibility();
    void FillRows();
    void AppendRow(const TEnterpriseMember& AMember);
    TMemberListBoxItem* SelectedRow() const;
    void UpdateRemove();
    // Puts the selected row's editors in place, filled from the row's record.
    void ApplyRowEditors();
    void GroupChosen(int AIndex);
    void RoleChosen(int AIndex);
    void AddClick();
    void InviteClick();
    void RemoveClick();
    qint32 FilterGroupID() const;

    TEnterpriseMemberManagerPresenter* FPresenter = nullptr;
    QPointer<QComboBox> FRowGroup;
    QPointer<QComboBox> FRowRole;
    QPointer<QWidget> FEditedRow;
    QWidget* FBody = nullptr;
    bool FBusy = false;
    bool FViewEnabled = true;
};

// Whether the signed-in user may change the row of a member: never their own row, else
// as the permission table allows the operation on the member's role.
bool MayActOnMember(const TEnterpriseMember& AMember, TOperationName AOperation);

// A new member: e-mail address, name, password, role (the roles the user may give) and
// group. OK stays open and names what is wrong until the input is sound, and, with
// SubmitProc, until the service added the member: a refusal is shown here, with what was
// typed kept. An address that has an account already joins by the invitation link, which
// the dialog offers from the start.
class TFrm_EnterpriseAddMemberDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    TFrm_EnterpriseAddMemberDlg(const std::vector<TEnterpriseGroupInfo>& AGroups, QWidget* AOwner = nullptr);
    TEnterpriseMember Member() const;
    // Sends the member; ADone gets the refusal's text, or an empty one once added.
    std::function<void(const TEnterpriseMember& AMember, std::function<void(const QString& AError)> ADone)> SubmitProc;
    // Asks whether the address typed has an account; ADone gets why it cannot be added as a
    // new one (empty: it can). Asked when the address is left, before the rest is typed.
    std::function<void(const QString& AEmail, std::function<void(const QString& ASaid)> ADone)> CheckEmailProc;
    bool IsSubmitting() const { return FSubmitting; }

    QLineEdit* Edt_Email = nullptr;
    QLineEdit* Edt_Name = nullptr;
    QLineEdit* Edt_Password = nullptr;
    QComboBox* Cmb_Role = nullptr;
    QComboBox* Cmb_Group = nullptr;
    QLabel* Lab_Error = nullptr;
    QPushButton* Btn_Invite = nullptr;

protected:
    void InitStringResource() override;
    void done(int AResult) override;

private:
    void Submitted(const QString& AError);
    void EmailLeft();
    QLabel* FLabels[5] = {};
    // The address last asked about, and whether the error shown is its answer.
    QString FCheckedEmail;
    bool FShowsEmailAnswer = false;
    bool FSubmitting = false;
};

// The team's name (1 to 20 characters) and website.
class TFrm_EnterpriseCompanyInfoDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_EnterpriseCompanyInfoDlg(QWidget* AOwner = nullptr);
    TEnterpriseCompanyInfo Info() const;
    void SetInfo(const TEnterpriseCompanyInfo& AValue);

    QLineEdit* Edt_Name = nullptr;
    QLineEdit* Edt_HomePage = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    void done(int AResult) override;

private:
    QLabel* Lab_Name = nullptr;
    QLabel* Lab_HomePage = nullptr;
    TEnterpriseCompanyInfo FInfo;
};

// The invitation link, fetched on showing, with Copy.
class TFormInviteMember : public TFrm_Dialog, public IInviteMemberView {
    Q_OBJECT
public:
    explicit TFormInviteMember(QWidget* AOwner = nullptr);
    ~TFormInviteMember() override;

    void InitURL(const QString& AURL) override;
    void EndLoading() override;
    void BeginLoading() override;
    void ShowToast(const QString& AText) override;
    bool IsLoading() const { return FLoading; }

    QLabel* Lab_Prompt = nullptr;
    QLineEdit* Edt_URL = nullptr;
    QPushButton* Btn_Copy = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    TInviteMemberPresenter* FPresenter = nullptr;
    bool FLoading = false;
    bool FRequested = false;
};
