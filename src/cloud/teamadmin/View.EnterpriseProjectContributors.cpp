/*
 * Shows the contributors of one team project and turns clicks into requests to a presenter, which
 * answers by calling the view's interface methods. SetProjectInfo has to come first: it hands over
 * the project that the permission checks, the summary and the member request depend on. A request
 * locks the body through SetBusy, and RefreshMemberList, AfterAddMember or ToastHint unlocks it.
 * The ticks in the list are the selection: CheckedMembers reads them, and UpdateActionStates
 * combines them with the user's permissions to enable the buttons. A change of owner is passed on
 * to the caller through OnChangeOwner.
 */
#include "cloud/teamadmin/View.EnterpriseProjectContributors.h"

#include "Libs/KvComs/KvElidedLabel.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UInputChecks.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "cloud/teamadmin/FormEnterpriseSelectMemberDlg.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The row styles: tickable rows for those who may hand the project over.
const char* const KTickableStyle = "listboxitementerpriselibmember";
const char* const KPlainStyle = "listboxitementerprisemember";

// Either mark is enough, so a record with only the flag or only the role set still counts as the
// owner and can be neither removed nor made owner again.
bool IsOwnerRow(const TEnterpriseMember& AMember) { return AMember.FIsProjectOwner || AMember.FProjectRole == prOwner; }

} // namespace

TFrm_EnterpriseProjectContributors::TFrm_EnterpriseProjectContributors(QWidget* AOwner)
    : TFrm_Dialog(AOwner), FPresenter(std::make_unique<TEnterpriseProjectContributorsPresenter>(this))
{
    setObjectName(QStringLiteral("Frm_EnterpriseProjectContributors"));
    // The shared builder makes the widgets and gives them back in a struct. They are copied into
    // the members before the connects below, which need them to exist.
    const TContributorsFrame frame = BuildContributorsFrame(ContentArea(), "Btn_ChangeOwner", "Edt_UserEmail", true);
    Lay_Body = frame.Body;
    Lab_Summary = frame.Summary;
    Lst_Members = frame.List;
    Lay_Action = frame.ActionRow;
    Btn_ChangeOwner = frame.FirstAction;
    Btn_Remove = frame.Remove;
    Lay_Input = frame.InputRow;
    Edt_UserEmail = frame.Email;
    Lab_EmailPrompt = frame.EmailPrompt;
    Btn_RecentAdd = frame.OtherAdd;
    Btn_Add = frame.Add;
    Btn_Close = frame.Close;
    // Disabled until the user's permission is known.
    Btn_Add->setEnabled(false);

    connect(Btn_Add, &QToolButton::clicked, this, [this] { Btn_AddClick(); });
    connect(Btn_RecentAdd, &QToolButton::clicked, this, [this] { Btn_RecentAddClick(); });
    connect(Btn_Remove, &QPushButton::clicked, this, [this] { Btn_RemoveClick(); });
    connect(Btn_ChangeOwner, &QPushButton::clicked, this, [this] { Btn_ChangeOwnerClick(); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(Lst_Members, &QListWidget::itemClicked, this, [this](QListWidgetItem* AItem) { Lst_MembersItemClick(AItem); });
    // A tick set on the row or in its box.
    connect(Lst_Members, &QListWidget::itemChanged, this, [this] { TickChanged(); });
    connect(Edt_UserEmail, &QLineEdit::textChanged, this, [this] { Edt_UserEmailChangeTracking(); });
    // Enter bypasses the Add button, so the busy check is made here to keep a second request from
    // starting while one is running.
    connect(Edt_UserEmail, &QLineEdit::returnPressed, this, [this] {
        if (!FBusy)
            Btn_AddClick();
    });

    // No standard dialog buttons are asked for, as the frame brings its own Close button. Escape
    // is the one shortcut set.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    resize(520 + KMarginLeft + KMarginRight, 460 + KMarginTop + KMarginBottom);
}

TFrm_EnterpriseProjectContributors::~TFrm_EnterpriseProjectContributors()
{
    // A view destroyed in the middle of a request gets no later SetBusy(false), so the indicator
    // is taken down here.
    if (FBusy)
        ProgressIndicator()->Hide();
}

void TFrm_EnterpriseProjectContributors::InitStringResource()
{
    SetTitle(MessageTexts[msgEnterpriseProjectContributors]);
    SetContributorsPrompt(Lab_EmailPrompt, MessageTexts[msgEnterpriseProjectContributorsInputUserEmailPrompt]);
    Btn_ChangeOwner->setText(MessageTexts[msgEnterpriseProjectChangeOwner]);
    Btn_Remove->setText(MessageTexts[msgDelete]);
    Btn_Close->setText(MessageTexts[msgClose]);
    Btn_Add->setText(MessageTexts[msgAdd]);
    Btn_Add->setToolTip(MessageTexts[msgAdd]);
    Btn_RecentAdd->setText(MessageTexts[msgEnterpriseProjectAddTeamMember]);
    Btn_RecentAdd->setToolTip(MessageTexts[msgEnterpriseProjectAddTeamMember]);
    // The summary is put together from a message text, the project title and the row count, so a
    // change of the texts has to compose it again.
    UpdateSummary();
}

// Gives a default record for null or for an item of another type, so callers can compare the ID
// without checking the row first.
TEnterpriseMember TFrm_EnterpriseProjectContributors::MemberOf(const QListWidgetItem* AItem)
{
    const auto* row = dynamic_cast<const TMemberListBoxItem*>(AItem);
    return row ? row->MemberInfo() : TEnterpriseMember();
}

void TFrm_EnterpriseProjectContributors::SetProjectInfo(const TEnterpriseProjectInfo& AProjectInfo)
{
    // The project goes to the presenter before the permission is asked, because CheckPermission
    // and GetMemberList take nothing but what the presenter already holds.
    FPresenter->SetProjectInfo(AProjectInfo);
    Btn_Add->setEnabled(FPresenter->CheckPermission(soProjectMemberInvite));
    FPresenter->GetMemberList();
    SetBusy(true);
}

// A flag, not a counter: two calls with true are undone by one call with false. The early return
// keeps the indicator's Show and Hide paired.
void TFrm_EnterpriseProjectContributors::SetBusy(bool AValue)
{
    if (FBusy == AValue)
        return;
    FBusy = AValue;
    Lay_Body->setEnabled(!AValue);
    if (AValue)
        ProgressIndicator()->Show(Lay_Body);
    else
        ProgressIndicator()->Hide();
}

// Builds one row holding its own copy of the member. ATickable decides three things together: the
// style, whether the box is visible, and the checkable flag that Lst_MembersItemClick tests.
// Changing one without the others would give a row that looks tickable but isn't, or the reverse.
void TFrm_EnterpriseProjectContributors::AppendRow(const TEnterpriseMember& AMember, bool ATickable)
{
    auto* item = new TMemberListBoxItem(Lst_Members);
    item->SetItemType(itContributor);
    item->SetMemberInfo(AMember);
    item->Row()->setProperty("styleLookup", QString::fromLatin1(ATickable ? KTickableStyle : KPlainStyle));
    // Only those who may hand the project over tick rows.
    if (QWidget* box = item->Row()->findChild<QWidget*>(QStringLiteral("check")))
        box->setVisible(ATickable);
    if (!ATickable)
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
}

// Replaces the whole list with the service's answer, so earlier ticks are lost. It also ends the
// load: the address field is emptied and the body unlocked before the buttons are worked out for
// the new rows.
void TFrm_EnterpriseProjectContributors::RefreshMemberList(const std::vector<TEnterpriseMember>& AMembers)
{
    Lst_Members->clear();
    const bool tickable = FPresenter->CheckPermission(soProjectMemberChangeOwner);
    for (const TEnterpriseMember& m : AMembers) {
        AppendRow(m, tickable);
        // The service's word on who owns the project wins over the record the caller had.
        if (m.FIsProjectOwner && FPresenter->ProjectInfo().FOwner != m.FID) {
            // The presenter learns the owner before the callback runs, so a caller that looks at
            // the presenter from there sees the new owner.
            FPresenter->SetOwner(m.FID);
            if (OnChangeOwner)
                OnChangeOwner(m.FID);
        }
    }
    UpdateSummary();
    Edt_UserEmail->clear();
    SetBusy(false);
    UpdateActionStates();
}

void TFrm_EnterpriseProjectContributors::AddMembers(const std::vector<TEnterpriseMember>& AMembers)
{
    const bool tickable = FPresenter->CheckPermission(soProjectMemberChangeOwner);
    for (const TEnterpriseMember& m : AMembers)
        AppendRow(m, tickable);
    UpdateSummary();
    UpdateActionStates();
}

// Takes out at most one row per member given, matched by ID; an ID that isn't listed is passed
// over.
void TFrm_EnterpriseProjectContributors::RemoveMembers(const std::vector<TEnterpriseMember>& AMembers)
{
    for (const TEnterpriseMember& gone : AMembers)
        for (int i = Lst_Members->count() - 1; i >= 0; --i)
            if (MemberOf(Lst_Members->item(i)).FID == gone.FID) {
                // takeItem hands the item over to the caller, so it must be deleted here or it
                // would leak.
                delete Lst_Members->takeItem(i);
                break;
            }
    UpdateSummary();
    UpdateActionStates();
}

// Runs the picker modally, giving it AMembers as context, and sends the picked members to the
// presenter. Cancelling or picking nobody returns before SetBusy, so the view stays usable.
void TFrm_EnterpriseProjectContributors::ShowAddMember(const std::vector<TEnterpriseMember>& AMembers)
{
    TSelectMemberDlgInfo info;
    info.FTitle = MessageTexts[msgEnterpriseProjectContributorsAdd];
    info.FOKText = MessageTexts[msgOK];
    info.FCancelText = MessageTexts[msgCancel];
    info.FIsContainSelf = true;
    info.FAddMembers = AMembers;
    TFrm_EnterpriseSelectMemberDlg picker(this);
    picker.InitDlgInfo(info);
    // Either the return value or the dialog's own result may say OK; the picker counts as
    // cancelled when neither does.
    if (picker.exec() != mrOk && picker.ModalResult() != mrOk)
        return;
    const std::vector<TEnterpriseMember> picked = picker.SelectMembers();
    if (picked.empty())
        return;
    // Locked before the request goes out, because the answer unlocks: an answer that arrived
    // before the lock would leave the view locked.
    SetBusy(true);
    FPresenter->AddMembers(picked);
}

// Rebuilds the rows instead of changing them in place, since handing the project over can change
// both the owner's mark and the user's right to tick rows. The permission is therefore asked again
// here.
void TFrm_EnterpriseProjectContributors::AfterChangeOwner()
{
    Lst_Members->clear();
    const bool tickable = FPresenter->CheckPermission(soProjectMemberChangeOwner);
    for (const TEnterpriseMember& m : FPresenter->Contributors())
        AppendRow(m, tickable);
    UpdateSummary();
    UpdateActionStates();
    if (OnChangeOwner)
        OnChangeOwner(FPresenter->ProjectInfo().FOwner);
}

void TFrm_EnterpriseProjectContributors::AfterAddMember() { SetBusy(false); }

// A message also marks the end of a request, so showing one unlocks the view.
void TFrm_EnterpriseProjectContributors::ToastHint(const QString& AHintStr)
{
    TToast::ShowToast(AHintStr);
    SetBusy(false);
}

void TFrm_EnterpriseProjectContributors::UpdateSummary()
{
    // Counts the rows in the list, not the presenter's records, so it must run after rows were
    // added or removed.
    Lab_Summary->setText(FillPercent(MessageTexts[msgEnterpriseProjectContributorInfo],
                                     {FPresenter->ProjectInfo().FTitle, QString::number(Lst_Members->count())}));
}

std::vector<TEnterpriseMember> TFrm_EnterpriseProjectContributors::CheckedMembers() const
{
    return GetCheckedMembers(Lst_Members);
}

// Derives what is visible and enabled from the permissions and the ticks. With two ticked
// contributors, neither of them the owner, removal can be enabled but the handover can't, as that
// needs exactly one. With the owner among the ticked, both are disabled.
void TFrm_EnterpriseProjectContributors::UpdateActionStates()
{
    const bool manage = FPresenter->CheckPermission(soProjectMemberChangeOwner);
    Lay_Action->setVisible(manage);
    Lay_Input->setVisible(manage);
    Btn_ChangeOwner->setVisible(true);
    Btn_Add->setEnabled(FPresenter->CheckPermission(soProjectMemberInvite));
    const std::vector<TEnterpriseMember> ticked = CheckedMembers();
    const bool ownerTicked = std::any_of(ticked.begin(), ticked.end(), IsOwnerRow);
    Btn_Remove->setEnabled(!ticked.empty() && !ownerTicked && FPresenter->CheckPermission(soProjectMemberRemove));
    Btn_ChangeOwner->setEnabled(ticked.size() == 1 && !ownerTicked && manage);
}

// A click anywhere on a tickable row flips its tick. Rows without the checkable flag, and clicks
// during a request, are ignored.
void TFrm_EnterpriseProjectContributors::Lst_MembersItemClick(QListWidgetItem* AItem)
{
    auto* row = dynamic_cast<TMemberListBoxItem*>(AItem);
    if (!row || FBusy || !(row->flags() & Qt::ItemIsUserCheckable))
        return;
    row->SetIsChecked(!row->IsChecked());
}

void TFrm_EnterpriseProjectContributors::TickChanged()
{
    // With nothing ticked both buttons are off whatever the permissions say, so the permissions
    // are asked only when there is a tick.
    if (CheckedMembers().empty()) {
        Btn_Remove->setEnabled(false);
        Btn_ChangeOwner->setEnabled(false);
    } else {
        UpdateActionStates();
    }
}

void TFrm_EnterpriseProjectContributors::Edt_UserEmailChangeTracking()
{
    Lab_EmailPrompt->setVisible(Edt_UserEmail->text().trimmed().isEmpty());
}

void TFrm_EnterpriseProjectContributors::Btn_AddClick()
{
    const QString email = Edt_UserEmail->text().trimmed();
    // The check comes before SetBusy, so a malformed address gives a hint and leaves the field
    // open for correction.
    if (!IsValidEmail(email)) {
        TToast::ShowToast(MessageTexts[msgEnterpriseProjectContributorsInputUserEmailErrorHint]);
        return;
    }
    SetBusy(true);
    FPresenter->AddContributor(email);
}

void TFrm_EnterpriseProjectContributors::Btn_RecentAddClick()
{
    ShowAddMember(FPresenter->Contributors());
}

void TFrm_EnterpriseProjectContributors::Btn_RemoveClick()
{
    const std::vector<TEnterpriseMember> ticked = CheckedMembers();
    if (ticked.empty())
        return;
    SetBusy(true);
    // The rows stay until the presenter calls RemoveMembers on this view, so a failed request
    // leaves the list as it was.
    FPresenter->RemoveMembers(ticked);
}

void TFrm_EnterpriseProjectContributors::Btn_ChangeOwnerClick()
{
    // The one ticked row, not the row clicked last: a click that unticks a row must not
    // make that row the new owner.
    const std::vector<TEnterpriseMember> ticked = CheckedMembers();
    // Repeats the conditions that enable the button, so the handover does not rest on the button's
    // state being up to date.
    if (ticked.size() != 1 || IsOwnerRow(ticked.front()))
        return;
    SetBusy(true);
    FPresenter->ChangeOwner(ticked.front());
}

#include "moc_View.EnterpriseProjectContributors.cpp"
