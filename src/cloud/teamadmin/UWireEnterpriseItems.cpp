/*
 * Provides the widgets the team dialogs share: the member row of a list box, the common body of
 * the contributor dialogs, and the alert and toast for service messages. A row keeps its tick in
 * the item's data under KTickRole and mirrors it in a check box, each side updating the other just
 * when they differ. GetCheckedMembers later reads those ticks, not the boxes. Changes of the
 * member record or the item type go through ApplyLook, which rewrites the row's texts and badge
 * from the stored values.
 */
#include "cloud/teamadmin/UWireEnterpriseItems.h"

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/KvElidedLabel.h"
#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int KMemberBadgeSize = 28;

// Plain text is forced because the labels show names and addresses: with Qt's automatic detection,
// a name containing markup would be rendered instead of shown as typed.
QLabel* MemberRowLabel(QWidget* AParent, const char* AName)
{
    auto* label = new QLabel(AParent);
    label->setObjectName(QString::fromLatin1(AName));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Keeps the prompt inside its edit as the edit is sized: never wider than the edit.
class TPromptFitter : public QObject {
public:
    // The prompt is the filter's parent, so the two are deleted together and FPrompt stays valid
    // for as long as the filter exists.
    explicit TPromptFitter(TKvElidedLabel* APrompt) : QObject(APrompt), FPrompt(APrompt) {}
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::Show)
            Fit(static_cast<QWidget*>(AWatched));
        // The event is only observed. Returning true would keep the edit from handling its own
        // resize and show events.
        return false;
    }
    void Fit(QWidget* AEdit)
    {
        // An edit 200 wide and 30 high gives the prompt a width of 188 and a height of 24, or its
        // size hint's height if that is larger. An edit 10 wide would give -2, which is raised to
        // 0.
        constexpr int KLeft = 6, KTop = 3;
        FPrompt->setGeometry(KLeft, KTop, std::max(0, AEdit->width() - 2 * KLeft),
                             std::max(FPrompt->sizeHint().height(), AEdit->height() - 2 * KTop));
    }

private:
    TKvElidedLabel* FPrompt;
};

} // namespace

TMemberListBoxItem::TMemberListBoxItem(QListWidget* AListBox) : QListWidgetItem(AListBox)
{
    // Tickable until the list says otherwise; the tick itself is the row box's, not a
    // check state the view would draw as a second box.
    setFlags(flags() | Qt::ItemIsUserCheckable);
    // The base version is called because there is no row yet whose check box could follow the
    // tick.
    QListWidgetItem::setData(KTickRole, false);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("MemberRow"));
    FCheck = new TKvCheckBox(row);
    FCheck->setObjectName(QStringLiteral("check"));
    FColorTag = MemberRowLabel(row, "colortag");
    FColorTag->setFixedSize(KMemberBadgeSize, KMemberBadgeSize);
    FIndexTag = MemberRowLabel(FColorTag, "indextag");
    FIndexTag->setAlignment(Qt::AlignCenter);
    FIndexTag->setGeometry(0, 0, KMemberBadgeSize, KMemberBadgeSize);
    // A style sheet without a selector also applies to child widgets, so the badge colour set on
    // FColorTag would reach this label too. The transparent background stops that.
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
    FRow = row;
    // The row widget lives as long as the item's row in the view: a click on its box
    // changes the item's tick, which the other users of the item read.
    QObject::connect(FCheck, &QCheckBox::toggled, row, [this](bool AChecked) {
        // The comparison ends the round trip. A click stores the tick, and setData then finds the
        // box already equal. A tick set by code changes the box, whose signal arrives here and
        // finds the item already equal.
        if (IsChecked() != AChecked)
            SetIsChecked(AChecked);
    });
    ApplyLook();
    // The list takes the row height from the item's size hint, not from the widget placed on it.
    // The badge of 28 and the margins of 4 above and below make it at least 36.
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

void TMemberListBoxItem::setData(int ARole, const QVariant& AValue)
{
    // The value is stored first, because the comparison below reads it back through IsChecked.
    // Other roles pass straight through.
    QListWidgetItem::setData(ARole, AValue);
    if (ARole == KTickRole && FRow && FCheck->isChecked() != IsChecked())
        FCheck->setChecked(IsChecked());
}

// Rewrites the whole row from FMemberInfo and FItemType, so it can be called after either changes.
// The labels are plain pointers to children of the row, which is why the one test of FRow covers
// them all.
void TMemberListBoxItem::ApplyLook()
{
    // A row taken out of its list box loses its row widget with it.
    if (!FRow)
        return;
    QString letter;
    // The colour is packed as alpha, red, green, blue from the top byte down: 0xFF336699 becomes
    // rgba(51,102,153,255). The radius is half the badge size, 14 of 28, which makes the badge a
    // circle.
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
    if (FItemType == itMember) {
        role = GetRoleDisplayText(FMemberInfo.FRole);
        // A group ID of 0 or less means no group, and the role stands alone. Otherwise the group
        // name follows it, as in "Role-Group". Both texts are filled in by one arg call, so a "%1"
        // inside a name is not replaced again.
        if (FMemberInfo.FGroupInfo.FGroupID > 0)
            role = QStringLiteral("%1-%2").arg(role, FMemberInfo.FGroupInfo.FGroupName);
    } else if (FMemberInfo.FIsProjectOwner) {
        role = MessageTexts[msgEnterpriseMemberRoleOwner];
    }
    FRole->setText(role);
}

std::vector<TEnterpriseMember> GetCheckedMembers(const QListWidget* AListBox)
{
    std::vector<TEnterpriseMember> members;
    if (!AListBox)
        return members;
    // With ticks on items 0 and 2 the result holds item 2 and then item 0. Hidden rows count too,
    // since only the tick is asked, and items of another class are skipped.
    for (int i = AListBox->count() - 1; i >= 0; --i) {
        const auto* item = dynamic_cast<const TMemberListBoxItem*>(AListBox->item(i));
        if (item && item->IsChecked())
            members.push_back(item->MemberInfo());
    }
    return members;
}

TContributorsFrame BuildContributorsFrame(QWidget* AContent, const char* AFirstActionName, const char* AEmailName,
                                          bool ASplitter)
{
    TContributorsFrame f;
    f.Body = new QWidget(AContent);
    f.Body->setObjectName(QStringLiteral("Lay_Background"));
    // AContent must already have a layout, as it is used here without a test. The returned struct
    // owns nothing: the widgets belong to their Qt parents, and its pointers are valid only while
    // those live.
    AContent->layout()->addWidget(f.Body);
    auto* layout = new QVBoxLayout(f.Body);
    layout->setContentsMargins(24, 16, 24, 8);
    f.Summary = MemberRowLabel(f.Body, "Lab_Summary");
    f.List = new QListWidget(f.Body);
    f.List->setObjectName(QStringLiteral("Lst_Members"));
    // Selection is separate from the ticks: one row can be selected while several are ticked.
    f.List->setSelectionMode(QAbstractItemView::SingleSelection);

    f.ActionRow = new QWidget(f.Body);
    f.ActionRow->setObjectName(QStringLiteral("Lay_Action"));
    auto* actions = new QHBoxLayout(f.ActionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    f.FirstAction = new QPushButton(f.ActionRow);
    f.FirstAction->setObjectName(QString::fromLatin1(AFirstActionName));
    f.Remove = new QPushButton(f.ActionRow);
    f.Remove->setObjectName(QStringLiteral("Btn_Remove"));
    actions->addStretch(1);
    actions->addWidget(f.FirstAction);
    actions->addWidget(f.Remove);

    f.InputRow = new QWidget(f.Body);
    f.InputRow->setObjectName(QStringLiteral("Lay_Input"));
    auto* input = new QHBoxLayout(f.InputRow);
    input->setContentsMargins(0, 0, 0, 0);
    f.Email = new QLineEdit(f.InputRow);
    f.Email->setObjectName(QString::fromLatin1(AEmailName));
    // The prompt sits inside the edit and lets clicks through to it.
    f.EmailPrompt = new TKvElidedLabel(f.Email);
    f.EmailPrompt->setObjectName(QStringLiteral("Lab_EmailPrompt"));
    f.EmailPrompt->setAttribute(Qt::WA_TransparentForMouseEvents);
    f.EmailPrompt->setEnabled(false);
    // The prompt is not in a layout, so this filter is what gives it its geometry when the edit is
    // shown or resized.
    f.Email->installEventFilter(new TPromptFitter(f.EmailPrompt));
    f.OtherAdd = new QToolButton(f.InputRow);
    f.OtherAdd->setObjectName(QStringLiteral("Btn_RecentAdd"));
    f.Add = new QToolButton(f.InputRow);
    f.Add->setObjectName(QStringLiteral("Btn_Add"));
    input->addWidget(f.Email, 1);
    if (ASplitter) {
        auto* splitter = new QFrame(f.InputRow);
        splitter->setObjectName(QStringLiteral("Line_Split"));
        splitter->setFrameShape(QFrame::VLine);
        input->addWidget(splitter);
    }
    input->addWidget(f.OtherAdd);
    input->addWidget(f.Add);

    f.Close = new QPushButton(f.Body);
    f.Close->setObjectName(QStringLiteral("Btn_Close"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(f.Close);

    layout->addWidget(f.Summary);
    layout->addWidget(f.List, 1);
    layout->addWidget(f.ActionRow);
    layout->addWidget(f.InputRow);
    layout->addLayout(bottom);
    // The rows start hidden and both action buttons disabled, so the dialog using the frame has to
    // show and enable them itself.
    f.ActionRow->hide();
    f.InputRow->hide();
    f.Remove->setEnabled(false);
    f.FirstAction->setEnabled(false);
    return f;
}

void ShowTeamAlert(const QString& AText)
{
    TAlert::Ok(AText);
}

void ShowTeamToast(const QString& AText, int ADuration)
{
    // A true result means the toast is already up, and the fallback below would show it twice.
    if (TToast::ShowToast(AText, true, ADuration))
        return;
    // No window is active (a dialog has just closed): the dialog still up, else the main
    // window, shows it rather than nothing.
    QWidget* form = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : MainWindowOrNone();
    // With neither a modal dialog nor a main window there is nothing to show the text on, and it
    // is dropped.
    if (!form)
        return;
    auto* toast = new TToast(form);
    toast->SetText(AText, true, ADuration);
    // The text is set before this point because the position is worked out from the toast's size.
    // A toast of 200 by 40 on a form of 800 by 600 goes to 300, 280.
    toast->move((form->width() - toast->width()) / 2, (form->height() - toast->height()) / 2);
    toast->show();
    toast->raise();
}

void SetContributorsPrompt(TKvElidedLabel* APrompt, const QString& AText)
{
    APrompt->SetFullText(AText);
    // The prompt lets the pointer through, so the edit carries the whole text as its hint.
    if (QWidget* edit = APrompt->parentWidget())
        edit->setToolTip(AText);
}
