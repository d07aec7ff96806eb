#pragma once
// The group dialog of team management: the team's groups, a name edit to add one and
// Remove for the selected one. The team management dialog reloads its own lists through
// OnGroupRemove after every change.
#include "Libs/KvComs/UDialogForm.h"
#include "cloud/teamadmin/Model.EnterpriseGroup.h"

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFrm_EnterpriseGroupInfoDlg : public TFrm_Dialog, public IEnterpriseGroupView {
    Q_OBJECT
public:
    // Asks for the groups at once and stays busy until they answer.
    explicit TFrm_EnterpriseGroupInfoDlg(QWidget* AOwner = nullptr);
    ~TFrm_EnterpriseGroupInfoDlg() override;

    std::function<void()> OnGroupRemove;
    TEnterpriseGroupPresenter* Presenter() const { return FPresenter; }
    bool IsBusy() const { return FBusy; }

    void InitGroups(const std::vector<TEnterpriseGroupInfo>& AGroups) override;
    void AddGroup(const TEnterpriseGroupInfo& AGroup) override;
    void RemoveGroup(const TEnterpriseGroupInfo& AGroup) override;
    void ToastHint(const QString& AHint) override;

    QLabel* Lab_Name = nullptr;
    QLineEdit* Edt_Name = nullptr;
    QPushButton* Btn_Add = nullptr;
    QListWidget* Lst_Groups = nullptr;
    QPushButton* Btn_Remove = nullptr;

protected:
    void InitStringResource() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void AddClick();
    void RemoveClick();
    void SetBusy(bool AValue);
    void FillList(const std::vector<TEnterpriseGroupInfo>& AGroups);

    TEnterpriseGroupPresenter* FPresenter = nullptr;
    QWidget* FBody = nullptr;
    bool FBusy = false;
};
