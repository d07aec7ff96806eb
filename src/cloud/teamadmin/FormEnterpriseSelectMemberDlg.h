#pragma once
// The member picker: the members of the signed-in user's team, each with a tick box, less
// those the caller already has and, unless asked for, less the user. The contributors
// dialogs and the library sharing dialogs take the ticked members from it.
//
// Use: create it, call InitDlgInfo (title, button texts, whether the user is listed, the
// members to leave out), exec(); on mrOk read SelectMembers().
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Access/UWireEnterpriseType.h"

#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class TEnterpriseMemberManagerModel;

class TFrm_EnterpriseSelectMemberDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    // Asks the team service for the members at once; the list fills when they arrive.
    explicit TFrm_EnterpriseSelectMemberDlg(QWidget* AOwner = nullptr);
    ~TFrm_EnterpriseSelectMemberDlg() override;

    void InitDlgInfo(const TSelectMemberDlgInfo& AInfo);
    const TSelectMemberDlgInfo& Info() const { return FInfo; }
    // The ticked members, from the last row to the first.
    std::vector<TEnterpriseMember> SelectMembers() const;
    TEnterpriseMemberManagerModel* MemberModel() const { return FMemberModel; }
    // True from creation until the member list answered.
    bool IsBusy() const { return FBusy; }

    QListWidget* Lst_Members = nullptr;
    QLabel* Lab_Hint = nullptr;

protected:
    void InitStringResource() override;

private:
    void FillList();
    void SetBusy(bool AValue);
    void RowClicked(QListWidgetItem* AItem);
    void UpdateOK();

    TEnterpriseMemberManagerModel* FMemberModel = nullptr;
    TSelectMemberDlgInfo FInfo;
    bool FBusy = false;
    bool FLoaded = false;
};
