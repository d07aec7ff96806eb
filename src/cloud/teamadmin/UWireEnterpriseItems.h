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
class TKvElidedLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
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
    // The member's tick. It is kept apart from the view's check state: the row's own box
    // is the one tick box of the row, and a check state would have the view draw another
    // under it. Setting it tells the list (itemChanged) like any change of the item.
    static constexpr int KTickRole = Qt::UserRole + 1;
    bool IsChecked() const { return data(KTickRole).toBool(); }
    void SetIsChecked(bool AValue) { setData(KTickRole, AValue); }

    // The row's parts, named like the elements of the row style: "colortag" (its fill
    // colour in the property "fillColor"), "indextag", "name", "email", "role", "check".
    QWidget* Row() const { return FRow; }
    // Keeps the row's check box in step with the item's tick.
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

// The body both contributor dialogs share, top to bottom: a summary line, the list, an
// action row (a first action and Remove, hidden until the user's rights are known), an
// input row (the address edit with its prompt inside, the button that adds from another
// list and the add button, hidden likewise) and Close.
struct TContributorsFrame {
    QWidget* Body = nullptr;
    QLabel* Summary = nullptr;
    QListWidget* List = nullptr;
    QWidget* ActionRow = nullptr;
    QPushButton* FirstAction = nullptr;
    QPushButton* Remove = nullptr;
    QWidget* InputRow = nullptr;
    QLineEdit* Email = nullptr;
    TKvElidedLabel* EmailPrompt = nullptr;
    QToolButton* OtherAdd = nullptr;
    QToolButton* Add = nullptr;
    QPushButton* Close = nullptr;
};
// Builds it in AContent's layout; the names are the object names of the first action and
// of the address edit, and ASplitter puts a line in front of the button that adds from
// another list.
TContributorsFrame BuildContributorsFrame(QWidget* AContent, const char* AFirstActionName, const char* AEmailName,
                                          bool ASplitter);
// The prompt inside the address edit: cut with "…" where the edit is narrower, and the
// whole text the edit's hint.
void SetContributorsPrompt(TKvElidedLabel* APrompt, const QString& AText);

// A service message in an alert box with an OK button, or as a toast.
void ShowTeamAlert(const QString& AText);
void ShowTeamToast(const QString& AText, int ADuration = 0);
