/*
 * Shows a team member as a row widget laid over a list item, and keeps the row's check box and the
 * item's check state equal. A click travels from the box to the item, a change by code from the
 * item to the box through setData, and each side stops once both agree. Changes of the record or
 * the item type end in ApplyLook, which fills all the labels anew. The free functions gather the
 * checked members and show messages.
 */
#include "cloud/UWireEnterpriseItems.h"

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr int KMemberBadgeSize = 28;

// Plain text makes a name or address that contains markup appear as it was typed.
QLabel* MemberRowLabel(QWidget* AParent, const char* AName)
{
    auto* label = new QLabel(AParent);
    label->setObjectName(QString::fromLatin1(AName));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TMemberListBoxItem::TMemberListBoxItem(QListWidget* AListBox) : QListWidgetItem(AListBox)
{
    setFlags(flags() | Qt::ItemIsUserCheckable);
    // The base version is called directly because the row and its box do not exist yet.
    QListWidgetItem::setData(Qt::CheckStateRole, int(Qt::Unchecked));
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("MemberRow"));
    FCheck = new TKvCheckBox(row);
    FCheck->setObjectName(QStringLiteral("check"));
    FColorTag = MemberRowLabel(row, "colortag");
    FColorTag->setFixedSize(KMemberBadgeSize, KMemberBadgeSize);
    // The letter's label is a child of the badge and covers it fully; its transparent background
    // lets the badge colour through.
    FIndexTag = MemberRowLabel(FColorTag, "indextag");
    FIndexTag->setAlignment(Qt::AlignCenter);
    FIndexTag->setGeometry(0, 0, KMemberBadgeSize, KMemberBadgeSize);
    FIndexTag->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    FName = MemberRowLabel(row, "name");
    FEmail = MemberRowLabel(row, "email");
    FRole = MemberRowLabel(row, "role");
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(FName);
    texts->addWidget(FEmail);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(FCheck);
    layout->addWidget(FColorTag);
    layout->addLayout(texts, 1);
    layout->addWidget(FRole);
    // Set only when all parts exist: setData and ApplyLook take a non-null FRow as the sign that
    // they may use them.
    FRow = row;
    // The row widget lives as long as the item's row in the view: a click on its box
    // changes the item's own check state, which the other users of the item read.
    QObject::connect(FCheck, &QCheckBox::toggled, row, [this](bool AChecked) {
        // The comparison ends the round trip: setting the item calls setData, which finds the box
        // already equal.
        if (IsChecked() != AChecked)
            SetIsChecked(AChecked);
    });
    // Texts come before the size hint, so that the row is measured with its labels filled.
    ApplyLook();
    setSizeHint(row->sizeHint());
    if (AListBox)
        AListBox->setItemWidget(this, row);
}

TMemberListBoxItem::~TMemberListBoxItem()
{
    // In a list box the view owns the row; an item that never joined one owns it itself.
    if (FRow && !FRow->parent())
        delete FRow;
}

void TMemberListBoxItem::SetMemberInfo(const TEnterpriseMember& AValue)
{
    FMemberInfo = AValue;
    ApplyLook();
}

void TMemberListBoxItem::SetItemType(TMemberItemType AValue)
{
    FItemType = AValue;
    ApplyLook();
}

// Check state changes made through setCheckState pass here too, so this one place brings the box
// up to date.
void TMemberListBoxItem::setData(int ARole, const QVariant& AValue)
{
    QListWidgetItem::setData(ARole, AValue);
    if (ARole == Qt::CheckStateRole && FRow && FCheck->isChecked() != IsChecked())
        FCheck->setChecked(IsChecked());
}

void TMemberListBoxItem::ApplyLook()
{
    // A row taken out of its list box loses its row widget with it.
    if (!FRow)
        return;
    QString letter;
    // The colour is read as alpha, red, green, blue from the top byte down: 0xFF3366CC becomes
    // rgba(51,102,204,255). The radius of 28 / 2 = 14 makes the square badge round.
    const quint32 color = GetNameAvatar(FMemberInfo.FName, letter);
    FColorTag->setProperty("fillColor", color);
    FColorTag->setStyleSheet(QStringLiteral("background-color:rgba(%1,%2,%3,%4);border-radius:%5px;")
                                 .arg((color >> 16) & 0xFF)
                                 .arg((color >> 8) & 0xFF)
                                 .arg(color & 0xFF)
                                 .arg(color >> 24)
                                 .arg(KMemberBadgeSize / 2));
    FIndexTag->setText(letter);
    FName->setText(FMemberInfo.FName);
    FEmail->setText(FMemberInfo.FEmail);
    QString role;
    // Members show their role, with "-" and the group name added when the group ID is above 0.
    // Other item types show a text only for the project owner; otherwise the empty string clears
    // what stood there before.
    if (FItemType == itMember) {
        role = GetRoleDisplayText(FMemberInfo.FRole);
        if (FMemberInfo.FGroupInfo.FGroupID > 0)
            role = QStringLiteral("%1-%2").arg(role, FMemberInfo.FGroupInfo.FGroupName);
    } else if (FMemberInfo.FIsProjectOwner) {
        role = MessageTexts[msgEnterpriseMemberRoleOwner];
    }
    FRole->setText(role);
}

// Reads the item's own state, not the box. Null gives an empty result and items of another class
// are skipped. With A, B, C in the list and A and C checked, the result is C, A.
std::vector<TEnterpriseMember> GetCheckedMembers(const QListWidget* AListBox)
{
    std::vector<TEnterpriseMember> members;
    if (!AListBox)
        return members;
    for (int i = AListBox->count() - 1; i >= 0; --i) {
        const auto* item = dynamic_cast<const TMemberListBoxItem*>(AListBox->item(i));
        if (item && item->IsChecked())
            members.push_back(item->MemberInfo());
    }
    return members;
}

void ShowTeamAlert(const QString& AText)
{
    TAlert::Ok(AText);
}

void ShowTeamToast(const QString& AText)
{
    TToast::ShowToast(AText);
}
