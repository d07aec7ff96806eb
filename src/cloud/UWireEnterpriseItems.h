#pragma once
// The list box row that shows one team member (avatar badge, name, address, role and a
// check box), the collection of the checked members, and the message boxes the team
// dialogs use for service messages.
#include "PCommon/Access/UWireEnterpriseType.h"

#include <QListWidgetItem>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <vector>

class QLabel;
class QListWidget;
class QWidget;
class TKvCheckBox;

class TMemberListBoxItem : public QListWidgetItem {
public:
    // Appends itself to the list box, with the row that shows the member.
    explicit TMemberListBoxItem(QListWidget* AListBox);
    ~TMemberListBoxItem() override;
    TMemberListBoxItem(const TMemberListBoxItem&) = delete;
    TMemberListBoxItem& operator=(const TMemberListBoxItem&) = delete;

    const TEnterpriseMember& MemberInfo() const { return FMemberInfo; }
    // Copies the record and shows it.
    void SetMemberInfo(const TEnterpriseMember& AValue);
    TMemberItemType ItemType() const { return FItemType; }
    void SetItemType(TMemberItemType AValue);
    bool IsChecked() const { return checkState() == Qt::Checked; }
    void SetIsChecked(bool AValue) { setCheckState(AValue ? Qt::Checked : Qt::Unchecked); }

    // The row's parts, named like the elements of the row style: "colortag" (its fill
    // colour in the property "fillColor"), "indextag", "name", "email", "role", "check".
    QWidget* Row() const { return FRow; }
    // Keeps the row's check box in step with the item's check state.
    void setData(int ARole, const QVariant& AValue) override;

private:
    void ApplyLook();
    TEnterpriseMember FMemberInfo;
    TMemberItemType FItemType = itMember;
    QPointer<QWidget> FRow;
    QLabel* FColorTag = nullptr;
    QLabel* FIndexTag = nullptr;
    QLabel* FName = nullptr;
    QLabel* FEmail = nullptr;
    QLabel* FRole = nullptr;
    TKvCheckBox* FCheck = nullptr;
};

// The members of the checked member items, from the last item to the first.
std::vector<TEnterpriseMember> GetCheckedMembers(const QListWidget* AListBox);

// A service message in an alert box with an OK button, or as a toast.
void ShowTeamAlert(const QString& AText);
void ShowTeamToast(const QString& AText);
