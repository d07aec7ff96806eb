/*
 * Shows the contributors of one team project and lets its owner invite, remove and rename them; a
 * change goes to the service first and reaches the rows only with the reply. The main dialog keeps
 * the list twice, as rows and in FMemberList: an invitation reloads both, while a removal or a new
 * name patches both in place. The picker and the rename dialog run modally on top of it.
 * SetProjectInfo has to come before the first showing, which is the one that loads the list.
 * Replies can outlive a dialog, so the service callbacks that touch one hold it through a
 * QPointer.
 */
#include "cloud/teamadmin/FormEnterpriseProjectContributors.h"

#include "Libs/KvComs/KvElidedLabel.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UInputChecks.h"
#include "Tavren/Service/UUserAccess.h"
#include "PCommon/Access/UWireEnterpriseType.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/USysUtils.h"
#include "cloud/teamsync/UEnterprise.SyncManager.h"
#include "cloud/teamsync/UEnterprise.TeamManager.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const KRowStyle = "listboxitementerprisecontributor";

// The avatar badge of a name: its colour and its letter.
QIcon AvatarIcon(const QString& AName)
{
    // GetNameAvatar gives two results: the colour as its return value and the letter through the
    // second argument, so it has to run before anything is painted.
    QString letter;
    const quint32 color = GetNameAvatar(AName, letter);
    QPixmap badge(28, 28);
    // A new QPixmap has undefined content; without this fill the corners outside the circle could
    // show garbage.
    badge.fill(Qt::transparent);
    QPainter p(&badge);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // fromRgba keeps the alpha byte of the colour, which the QColor constructor taking a plain
    // number would ignore.
    p.setBrush(QColor::fromRgba(color));
    p.drawEllipse(badge.rect());
    p.setPen(Qt::white);
    p.drawText(badge.rect(), Qt::AlignCenter, letter);
    return QIcon(badge);
}

} // namespace

// ---- rows -------------------------------------------------------------------------------

TMemberItem::TMemberItem(QListWidget* AList, const TEnterpriseMemberInfo& AMemberInfo, bool AShowRole)
    : QListWidgetItem(AList), FShowRole(AShowRole)
{
    // The role carries the name of the row style here, not a description of the member. It is set
    // once, as it stays the same when the member's record changes.
    setData(Qt::AccessibleDescriptionRole, QString::fromLatin1(KRowStyle));
    SetMemberInfo(AMemberInfo);
}

// Replaces the whole record and redraws the row from it, so text and badge cannot lag behind
// FMemberInfo. The rename in ModifyNameClick relies on this to refresh a row without a reload.
void TMemberItem::SetMemberInfo(const TEnterpriseMemberInfo& AValue)
{
    FMemberInfo = AValue;
    ApplyLook();
}

void TMemberItem::ApplyLook()
{
    const QString name = FMemberInfo.FName.trimmed();
    QString text = name.isEmpty() ? FMemberInfo.FEmail.trimmed() : name;
    if (FShowRole && FMemberInfo.FRole == erOwner)
        text += QStringLiteral("  \u00B7 ") + MessageTexts[msgEnterpriseProjectContributorsAuthor];
    setText(text);
    setIcon(AvatarIcon(FMemberInfo.FName));
}

// ---- the contributors dialog ------------------------------------------------------------

TFrm_EnterpriseContributorsDlg::TFrm_EnterpriseContributorsDlg(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_EnterpriseContributorsDlg"));
    // The shared builder creates the widgets and this dialog only keeps pointers to them. The two
    // names passed in become those of the first action button and the address field, which the
    // generic frame calls FirstAction and Email.
    const TContributorsFrame frame = BuildContributorsFrame(ContentArea(), "Btn_ModifyName", "Edt_Email", false);
    Lab_Summary = frame.Summary;
    Lst_Members = frame.List;
    Lay_Action = frame.ActionRow;
    Btn_ModifyName = frame.FirstAction;
    Btn_Remove = frame.Remove;
    Lay_Input = frame.InputRow;
    Edt_Email = frame.Email;
    Lab_EmailPrompt = frame.EmailPrompt;
    Btn_RecentAdd = frame.OtherAdd;
    Btn_Add = frame.Add;
    Btn_Close = frame.Close;

    connect(Btn_Add, &QToolButton::clicked, this, [this] { AddClick(); });
    connect(Btn_RecentAdd, &QToolButton::clicked, this, [this] { RecentAddClick(); });
    connect(Btn_Remove, &QPushButton::clicked, this, [this] { RemoveClick(); });
    connect(Btn_ModifyName, &QPushButton::clicked, this, [this] { ModifyNameClick(); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(Lst_Members, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    // A double click takes the same path as the button, so ModifyNameClick has to repeat the
    // checks that the disabled button would otherwise make.
    connect(Lst_Members, &QListWidget::itemDoubleClicked, this, [this] { ModifyNameClick(); });
    // The prompt is a label of its own and not the line edit's placeholder, so it has to be hidden
    // and shown by hand as the text changes.
    connect(Edt_Email, &QLineEdit::textChanged, this,
            [this](const QString& AText) { Lab_EmailPrompt->setVisible(AText.isEmpty()); });

    // No standard buttons are requested, as the frame brings its own close button; Escape stays as
    // the shortcut.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    resize(480 + KMarginLeft + KMarginRight, 460 + KMarginTop + KMarginBottom);
}

TFrm_EnterpriseContributorsDlg::~TFrm_EnterpriseContributorsDlg() = default;

void TFrm_EnterpriseContributorsDlg::InitStringResource()
{
    // The title contains the project's name, which is empty until SetProjectInfo has stored a
    // project. That is why SetProjectInfo calls this method again.
    SetTitle(FillPercent(MessageTexts[msgEnterpriseProjectContributorsTitle], {FProjectInfo ? FProjectInfo->FTitle : QString()}));
    Btn_Remove->setText(MessageTexts[msgEnterpriseProjectContributorsRemove]);
    Btn_ModifyName->setText(MessageTexts[msgEnterpriseModifyContributorsName]);
    Btn_Close->setText(MessageTexts[msgClose]);
    SetContributorsPrompt(Lab_EmailPrompt, MessageTexts[msgEnterpriseProjectContributorsInputUserEmailPrompt]);
    Btn_Add->setText(QStringLiteral("+"));
    Btn_Add->setToolTip(MessageTexts[msgEnterpriseProjectContributorsAdd]);
    Btn_RecentAdd->setText(MessageTexts[msgEnterpriseProjectContributorsRecentAdd]);
    Btn_RecentAdd->setToolTip(MessageTexts[msgEnterpriseProjectContributorsRecentAdd]);
    UpdateSummary();
}

void TFrm_EnterpriseContributorsDlg::SetProjectInfo(const TProjectInfo& AValue)
{
    // Keeps a clone owned by the dialog, so the caller's object may change or go away while the
    // dialog is open. Later changes to that object are not seen here.
    FProjectInfo = AValue.Clone();
    Lay_Action->setVisible(IsMine());
    // isVisibleTo tells whether the row would show once the dialog does. Plain isVisible would be
    // false before the first showing and would hide the input row from the owner too.
    Lay_Input->setVisible(Lay_Action->isVisibleTo(this));
    InitStringResource();
}

void TFrm_EnterpriseContributorsDlg::SetProjectManager(TProjectManager* AValue) { FProjectManager = AValue; }

void TFrm_EnterpriseContributorsDlg::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // showEvent comes again each time the dialog is hidden and shown. The flag keeps a second
    // showing from reloading the list and clearing an address that is being typed.
    if (FLoadedOnce)
        return;
    FLoadedOnce = true;
    LoadContributors();
}

void TFrm_EnterpriseContributorsDlg::LoadContributors()
{
    if (!FProjectInfo)
        return;
    QPointer<TFrm_EnterpriseContributorsDlg> self(this);
    // The reply replaces everything at once: the document's list, the rows and FMemberList. Until
    // it arrives the old rows stay usable, and a failure leaves them as they are and only shows
    // the message.
    TSyncManager::GetContributorsInfo(
        this, FProjectInfo->FID,
        [self](const std::optional<TEnterpriseMemberList>& AList) {
            if (!self)
                return;
            QList<TEnterpriseMemberInfo> members;
            // A reply without a list is handled as an empty one, so the rows, the count and the
            // document's list all become empty.
            if (AList)
                members = QList<TEnterpriseMemberInfo>(AList->begin(), AList->end());
            if (self->FProjectManager)
                TTeamManager::Instance().StoreContributors(self->FProjectManager, members);
            // Clearing the list takes the selection with it, so both buttons go off first and come
            // back only when SelectionChanged finds a suitable row.
            self->Btn_Remove->setEnabled(false);
            self->Btn_ModifyName->setEnabled(false);
            self->Lst_Members->clear();
            self->FMemberList = members;
            // Passing the list to the constructor inserts the row and gives the list ownership of
            // it; a later clear() deletes it. A TMemberItem pointer kept across a reload is
            // therefore dangling.
            for (const TEnterpriseMemberInfo& m : members)
                new TMemberItem(self->Lst_Members, m, true);
            self->UpdateSummary();
            self->Edt_Email->clear();
            self->Edt_Email->setFocus();
        },
        [](const QString& AMessage) { TToast::ShowToast(AMessage); });
}

void TFrm_EnterpriseContributorsDlg::UpdateSummary()
{
    // Counts FMemberList and not the rows, so whoever changes the list has to update FMemberList
    // before calling this.
    Lab_Summary->setText(
        FillPercent(MessageTexts[msgEnterpriseProjectContributorsMemberHint], {QString::number(FMemberList.size())}));
}

void TFrm_EnterpriseContributorsDlg::SelectionChanged()
{
    // The current row and the selected row are separate things in Qt: a row can stay current after
    // its selection is gone. Both have to hold before a button is enabled.
    const auto* row = dynamic_cast<const TMemberItem*>(Lst_Members->currentItem());
    const bool selected = row && row->isSelected();
    // The user's own row can be neither removed nor renamed.
    const bool other = selected && row->MemberInfo().FEmail != SignedInUserEmail();
    Btn_Remove->setEnabled(other);
    Btn_ModifyName->setEnabled(other);
}

void TFrm_EnterpriseContributorsDlg::FormKeyDown(int AKey, const QString& AText, Qt::KeyboardModifiers AShift)
{
    // Set for any key, not just Enter. The release handled in eventFilter takes it back, so it
    // tells only whether some press was seen here since the last release in the address field.
    FIsKeyPressed = true;
    TFrm_Dialog::FormKeyDown(AKey, AText, AShift);
}

bool TFrm_EnterpriseContributorsDlg::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Enter invites on its release, and only when it went down here: a key released after
    // it went down in another dialog (the one that opened this) starts nothing.
    if (AEvent->type() == QEvent::KeyRelease && AWatched == Edt_Email) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // A held key can produce repeated release events. Skipping them keeps the flag until the
        // real release, so holding Enter sends one invitation and not a series.
        if (!key->isAutoRepeat()) {
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // The flag is read before it is cleared, and cleared for every real release. Example:
            // Enter pressed in the opening dialog and released here finds false and does nothing;
            // the next full press and release finds true and invites.
            const bool pressedHere = FIsKeyPressed;
            FIsKeyPressed = false;
            if (enter && pressedHere && IsMine())
                AddClick();
        }
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

void TFrm_EnterpriseContributorsDlg::AddClick()
{
    if (!FProjectInfo)
        return;
    // Sent as typed: an address with blanks is refused, never silently changed.
    const QString email = Edt_Email->text();
    // Checked before the request, so a malformed address costs no call and stays in the field for
    // correction.
    if (!IsValidEmail(email)) {
        TToast::ShowToast(MessageTexts[msgEnterpriseProjectContributorsInputUserEmailErrorHint]);
        return;
    }
    QPointer<TFrm_EnterpriseContributorsDlg> self(this);
    TSyncManager::AddProjectContributor(
        this, FProjectInfo->FID, email,
        [self](const QString& AEmail) {
            // An empty address in the reply means nothing to show, so the list is not reloaded.
            // Otherwise the reload adds the new row and, at its end, clears the field for the next
            // address.
            if (self && !AEmail.isEmpty())
                self->LoadContributors();
        },
        [](const QString& AMessage) { TToast::ShowToast(AMessage); });
}

void TFrm_EnterpriseContributorsDlg::RemoveClick()
{
    const auto* row = dynamic_cast<const TMemberItem*>(Lst_Members->currentItem());
    // The enabled state is part of the condition because it holds the rule from SelectionChanged
    // that the user's own row cannot be removed.
    if (!FProjectInfo || !row || !row->isSelected() || !Btn_Remove->isEnabled())
        return;
    QPointer<TFrm_EnterpriseContributorsDlg> self(this);
    TSyncManager::RemoveProjectContributor(
        this, FProjectInfo->FID, row->MemberInfo().FEmail,
        [self](const QString& AEmail) {
            if (!self)
                return;
            // The row is looked up again by address instead of being captured, since a reload may
            // have replaced every row while the request was running. If the address is no longer
            // listed, nothing changes.
            for (int i = self->Lst_Members->count() - 1; i >= 0; --i) {
                const auto* item = dynamic_cast<const TMemberItem*>(self->Lst_Members->item(i));
                if (item && item->MemberInfo().FEmail == AEmail) {
                    // takeItem only detaches the row and passes ownership to the caller, hence the
                    // delete.
                    delete self->Lst_Members->takeItem(i);
                    for (int j = 0; j < self->FMemberList.size(); ++j)
                        if (self->FMemberList[j].FEmail == AEmail) {
                            self->FMemberList.removeAt(j);
                            break;
                        }
                    // Both calls come after FMemberList has been shortened: the summary counts it,
                    // and the buttons have to follow whatever row is current now that the removed
                    // one is gone.
                    self->UpdateSummary();
                    self->SelectionChanged();
                    return;
                }
            }
        },
        [](const QString& AMessage) { TToast::ShowToast(AMessage); });
}

void TFrm_EnterpriseContributorsDlg::ModifyNameClick()
{
    auto* row = dynamic_cast<TMemberItem*>(Lst_Members->currentItem());
    if (!IsMine() || !Btn_ModifyName->isEnabled() || !row || !row->isSelected())
        return;
    TFormSetContributorName dialog(this);
    dialog.SetMember(row->MemberInfo());
    QPointer<QListWidget> list(Lst_Members);
    // Set before exec(), which blocks until the dialog closes; the callback runs inside that call.
    dialog.OnSuccess = [this, list, row](const TEnterpriseMemberInfo& AMember) {
        // The row may have gone while the dialog was open (a reload): then only the list
        // the next load brings counts.
        if (!list)
            return;
        // The pointer is only compared with the rows still in the list and is used after a match,
        // because a reload would have deleted the row it points to.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i) == row) {
                row->SetMemberInfo(AMember);
                for (TEnterpriseMemberInfo& m : FMemberList)
                    if (m.FEmail == AMember.FEmail)
                        m.FName = AMember.FName;
            }
    };
    dialog.exec();
}

void TFrm_EnterpriseContributorsDlg::RecentAddClick()
{
    if (!FProjectInfo)
        return;
    TFrm_EnterpriseAddContributorDlg picker(this);
    // Both fields have to be filled before exec(): the picker requests its contacts when it shows
    // and uses FMemberList to leave out those who already contribute.
    picker.ProjectID = FProjectInfo->FID;
    picker.AllMemberInfo = FMemberList;
    // The picker ends with mrOk once all its invitations were taken. The reload then fetches the
    // new contributors with their roles and names, which the picker does not hand back.
    if (picker.exec() == mrOk || picker.ModalResult() == mrOk)
        LoadContributors();
}

// ---- the picker of the latest added contacts --------------------------------------------

TFrm_EnterpriseAddContributorDlg::TFrm_EnterpriseAddContributorDlg(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_EnterpriseAddContributorDlg"));
    auto* body = new QWidget(ContentArea());
    body->setObjectName(QStringLiteral("Lay_Background"));
    ContentArea()->layout()->addWidget(body);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 16, 24, 8);
    Lst_Members = new QListWidget(body);
    Lst_Members->setObjectName(QStringLiteral("Lst_Members"));
    // Ticks take the place of the selection here, so several contacts can be chosen with plain
    // clicks and no modifier keys.
    Lst_Members->setSelectionMode(QAbstractItemView::NoSelection);
    Lab_None = new QLabel(body);
    Lab_None->setObjectName(QStringLiteral("Lab_None"));
    Lab_None->setWordWrap(true);
    Lab_None->hide();
    Btn_Invite = new QPushButton(body);
    Btn_Invite->setObjectName(QStringLiteral("Btn_Invite"));
    Btn_Invite->setEnabled(false);
    Btn_Cancel = new QPushButton(body);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Btn_Cancel);
    bottom->addWidget(Btn_Invite);
    layout->addWidget(Lst_Members, 1);
    layout->addWidget(Lab_None);
    layout->addLayout(bottom);

    connect(Btn_Invite, &QPushButton::clicked, this, [this] { InviteClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Toggles the tick by code. This works only because the rows are created without
    // ItemIsUserCheckable; with that flag a click on the box would be toggled by Qt and then
    // toggled back here.
    connect(Lst_Members, &QListWidget::itemClicked, this, [](QListWidgetItem* AItem) {
        AItem->setCheckState(AItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // The signal comes for any change to a row, its text or icon included, so all rows are counted
    // afresh instead of trusting the one that changed.
    connect(Lst_Members, &QListWidget::itemChanged, this, [this] {
        bool ticked = false;
        for (int i = 0; i < Lst_Members->count(); ++i)
            ticked = ticked || Lst_Members->item(i)->checkState() == Qt::Checked;
        Btn_Invite->setEnabled(ticked);
    });

    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    resize(400 + KMarginLeft + KMarginRight, 420 + KMarginTop + KMarginBottom);
}

void TFrm_EnterpriseAddContributorDlg::InitStringResource()
{
    SetTitle(MessageTexts[msgEnterpriseProjectAddContributorTitle]);
    Btn_Cancel->setText(MessageTexts[msgClose]);
    Btn_Invite->setText(MessageTexts[msgEnterpriseProjectAddContributorAdd]);
    Lab_None->setText(MessageTexts[msgEnterpriseProjectNoContributorToAddHint]);
}

void TFrm_EnterpriseAddContributorDlg::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (FLoadedOnce)
        return;
    FLoadedOnce = true;
    QPointer<TFrm_EnterpriseAddContributorDlg> self(this);
    TSyncManager::GetRecentAddContributorsInfo(
        this,
        [self](const std::optional<TEnterpriseMemberList>& AList) {
            if (!self)
                return;
            self->Lst_Members->clear();
            if (AList)
                for (const TEnterpriseMemberInfo& contact : *AList) {
                    // Contacts are matched by exact address. With three contacts of whom two
                    // contribute, one row is added; if all three contribute, the list stays empty
                    // and the hint shows.
                    const bool contributes =
                        std::any_of(self->AllMemberInfo.begin(), self->AllMemberInfo.end(),
                                    [&contact](const TEnterpriseMemberInfo& m) { return m.FEmail == contact.FEmail; });
                    if (contributes)
                        continue;
                    auto* row = new TMemberItem(self->Lst_Members, contact, false);
                    // The tick follows a click anywhere on the row.
                    row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
                    // Setting a state, even the unchecked one, is what makes Qt draw a box; a row
                    // without one has none.
                    row->setCheckState(Qt::Unchecked);
                }
            // Needed for an empty result: clear() sends no itemChanged, so the handler that
            // normally updates the button would not run.
            self->Btn_Invite->setEnabled(false);
            self->UpdateNone();
        },
        [](const QString& AMessage) { TToast::ShowToast(AMessage); });
}

void TFrm_EnterpriseAddContributorDlg::UpdateNone() { Lab_None->setVisible(Lst_Members->count() == 0); }

void TFrm_EnterpriseAddContributorDlg::InviteClick()
{
    // The ticked rows are gathered before the first request goes out, because each successful
    // reply takes a row out of the list and would shift the indexes.
    QList<TMemberItem*> ticked;
    for (int i = Lst_Members->count() - 1; i >= 0; --i)
        if (Lst_Members->item(i)->checkState() == Qt::Checked)
            ticked << static_cast<TMemberItem*>(Lst_Members->item(i));
    if (ticked.isEmpty())
        return;
    // The full number is set before any request starts, so an early reply cannot bring it to zero
    // while others are still to be sent. With three ticked and one refused it ends at 1 and the
    // picker stays open; with all three taken it reaches 0 and closes with mrOk.
    FAddCount = ticked.size();
    QPointer<TFrm_EnterpriseAddContributorDlg> self(this);
    for (TMemberItem* row : ticked)
        TSyncManager::AddProjectContributor(
            this, ProjectID, row->MemberInfo().FEmail,
            [self](const QString& AEmail) {
                if (!self)
                    return;
                // Finds the row by address, since replies may come in any order. The count goes
                // down even if no such row is left, so a missing row does not keep the picker
                // open.
                for (int i = self->Lst_Members->count() - 1; i >= 0; --i)
                    if (static_cast<TMemberItem*>(self->Lst_Members->item(i))->MemberInfo().FEmail == AEmail) {
                        delete self->Lst_Members->takeItem(i);
                        break;
                    }
                --self->FAddCount;
                self->UpdateNone();
                if (self->FAddCount == 0)
                    self->SetModalResult(mrOk);
            },
            // A failed invitation keeps its row, so the picker stays open.
            [](const QString& AMessage) { TToast::ShowToast(AMessage); });
}

// ---- the rename dialog ------------------------------------------------------------------

TFormSetContributorName::TFormSetContributorName(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FormSetContributorName"));
    auto* body = new QWidget(ContentArea());
    body->setObjectName(QStringLiteral("Lay_Background"));
    ContentArea()->layout()->addWidget(body);
    auto* layout = new QGridLayout(body);
    layout->setContentsMargins(24, 16, 24, 8);
    Lab_AccountCaption = new QLabel(body);
    Lab_Account = new QLabel(body);
    Lab_Account->setObjectName(QStringLiteral("Lab_Account"));
    Lab_Account->setTextFormat(Qt::PlainText);
    Lab_NameCaption = new QLabel(body);
    Edt_Name = new QLineEdit(body);
    Edt_Name->setObjectName(QStringLiteral("Edt_Name"));
    layout->addWidget(Lab_AccountCaption, 0, 0);
    layout->addWidget(Lab_Account, 0, 1);
    layout->addWidget(Lab_NameCaption, 1, 0);
    layout->addWidget(Edt_Name, 1, 1);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    // Off until the name field holds more than blanks; SetMember's text triggers the check below
    // when the member already has a name.
    ButtonOK()->setEnabled(false);
    // OK takes the name to the service first; the dialog closes only once it was taken.
    disconnect(ButtonOK(), nullptr, this, nullptr);
    connect(ButtonOK(), &QPushButton::clicked, this, [this] { OkClick(); });
    // Enter in the field bypasses the button, so OkClick itself checks whether the button is
    // enabled.
    connect(Edt_Name, &QLineEdit::returnPressed, this, [this] {
        if (ButtonOK()->isVisible())
            OkClick();
    });
    connect(Edt_Name, &QLineEdit::textChanged, this,
            [this](const QString& AText) { ButtonOK()->setEnabled(!AText.trimmed().isEmpty()); });
    resize(380 + KMarginLeft + KMarginRight, 160 + KMarginTop + KMarginBottom);
}

void TFormSetContributorName::InitStringResource()
{
    SetTitle(MessageTexts[msgEnterpriseModifyContributorsName]);
    Lab_AccountCaption->setText(MessageTexts[msgEnterpriseContributorsEmail]);
    Lab_NameCaption->setText(MessageTexts[msgEnterpriseContributorsName]);
}

void TFormSetContributorName::SetMember(const TEnterpriseMemberInfo& AValue)
{
    FMember = AValue;
    Edt_Name->setText(AValue.FName);
    Lab_Account->setText(AValue.FEmail);
}

void TFormSetContributorName::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    Edt_Name->setFocus();
    Edt_Name->selectAll();
}

void TFormSetContributorName::OkClick()
{
    // Guards the path through Enter, where a blank name could otherwise get in.
    if (!ButtonOK()->isEnabled())
        return;
    FMember.FName = Edt_Name->text().trimmed();
    if (FMember.FName.isEmpty())
        return;
    QPointer<TFormSetContributorName> self(this);
    // The dialog stays open while the request runs and after a failure, so the name can be
    // corrected and sent again. On success the callback receives the record from the reply, not
    // the one typed here.
    TTeamManager::Instance().SetContributorName(
        this, FMember,
        [self](const TEnterpriseMemberInfo& AMember) {
            if (!self)
                return;
            self->SetModalResult(mrOk);
            if (self->OnSuccess)
                self->OnSuccess(AMember);
        },
        [](const QString& AMessage) { TToast::ShowToast(AMessage); });
}

#include "moc_FormEnterpriseProjectContributors.cpp"
