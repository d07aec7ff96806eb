#pragma once
// The contributors view of a team project: its contributors with the owner marked, and, as
// far as the user may, an invitation by e-mail address, team members added through the
// member picker, contributors removed and the project handed to another contributor.
#include "Libs/KvComs/KvElidedLabel.h"
#include "Libs/KvComs/UDialogForm.h"
#include "cloud/teamadmin/Presenter.EnterpriseProjectContributors.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

class TFrm_EnterpriseProjectContributors : public TFrm_Dialog, public IEnterpriseProjectContributorsView {
    Q_OBJECT
public:
    explicit TFrm_EnterpriseProjectContributors(QWidget* AOwner = nullptr);
    ~TFrm_EnterpriseProjectContributors() override;

    // The entry point: the project, then its contributors load from the service.
    void SetProjectInfo(const TEnterpriseProjectInfo& AProjectInfo);
    // Called with the new owner's ID when the project changed hands (here, or as the
    // service lists it).
    std::function<void(qint32 ANewOwner)> OnChangeOwner;

    TEnterpriseProjectContributorsPresenter* Presenter() const { return FPresenter.get(); }
    bool IsBusy() const { return FBusy; }
    // The member of a row.
    static TEnterpriseMember MemberOf(const QListWidgetItem* AItem);

    // IEnterpriseProjectContributorsView
    void RefreshMemberList(const std::vector<TEnterpriseMember>& AMembers) override;
    void AddMembers(const std::vector<TEnterpriseMember>& AMembers) override;
    void RemoveMembers(const std::vector<TEnterpriseMember>& AMembers) override;
    void ShowAddMember(const std::vector<TEnterpriseMember>& AMembers) override;
    void AfterChangeOwner() override;
    void AfterAddMember() override;
    void ToastHint(const QString& AHintStr) override;

    QLabel* Lab_Summary = nullptr;
    QListWidget* Lst_Members = nullptr;
    QWidget* Lay_Action = nullptr;
    QPushButton* Btn_Remove = nullptr;
    QPushButton* Btn_ChangeOwner = nullptr;
    QWidget* Lay_Input = nullptr;
    QLineEdit* Edt_UserEmail = nullptr;
    TKvElidedLabel* Lab_EmailPrompt = nullptr;
    QToolButton* Btn_RecentAdd = nullptr;
    QToolButton* Btn_Add = nullptr;
    QPushButton* Btn_Close = nullptr;
    QWidget* Lay_Body = nullptr;

protected:
    void InitStringResource() override;

private:
    void Btn_AddClick();
    void Btn_RecentAddClick();
    void Btn_RemoveClick();
    void Btn_ChangeOwnerClick();
    void Lst_MembersItemClick(QListWidgetItem* AItem);
    void TickChanged();
    void Edt_UserEmailChangeTracking();
    void AppendRow(const TEnterpriseMember& AMember, bool ATickable);
    std::vector<TEnterpriseMember> CheckedMembers() const;
    void UpdateSummary();
    void UpdateActionStates();
    void SetBusy(bool AValue);

    std::unique_ptr<TEnterpriseProjectContributorsPresenter> FPresenter;
    bool FBusy = false;
};
