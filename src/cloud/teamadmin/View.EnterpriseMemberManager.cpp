/*
 * Shows a team's members in a filterable list and turns clicks into presenter calls, with small
 * dialogs for a new member, the team's name and the invitation link. Data comes back through the
 * view methods: the presenter holds the member list and the groups, and the rows are rebuilt or
 * patched from them. A selected row can carry two combo boxes that change the member's group or
 * role, and they are built anew whenever the selection or the member's data changes. Busy flags
 * block input while a request runs, and the matching end call has to follow to release it. The
 * dialogs for a new member and for the team's name check their input in done, so a refused OK
 * leaves them open.
 */
#include "cloud/teamadmin/View.EnterpriseMemberManager.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UAppStatus.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UAccessManager.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"
#include "cloud/teamadmin/View.EnterpriseGroup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int KComboItemHeight = 24;
constexpr TAlphaColor KCompanyPromptBorder = 0xFF725603, KCompanyPromptBackground = 0xFFFACF4E;

// Asks about the signed-in user's right in the team as a whole. Where the action has a target
// member, MayActOnMember is the check to use, because it also weighs that member's role.
bool TeamAllowed(TOperationName AOperation) { return AccessManager()->HaveTeamPermission(AOperation, false); }

// A push button styled as plain text, so it keeps the clicked signal and keyboard access that a
// label would lack.
QPushButton* ActionLabel(QWidget* AParent, const char* AName)
{
    auto* button = new QPushButton(AParent);
    button->setObjectName(QString::fromLatin1(AName));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#8C8C8C;}QPushButton:hover{color:#FE4066;}"));
    return button;
}

// Shared by the editors inside a member row and by the dialog for a new member, so both open with
// the same item height.
QComboBox* MemberRowCombo(QWidget* AParent, const char* AName)
{
    auto* combo = new QComboBox(AParent);
    combo->setObjectName(QString::fromLatin1(AName));
    combo->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item{min-height:%1px;}").arg(KComboItemHeight));
    return combo;
}

// "None" (ID 0) and the groups, the entry of AGroupID selected ("None" for any other).
void FillGroupCombo(QComboBox* ACombo, const std::vector<TEnterpriseGroupInfo>& AGroups, qint32 AGroupID)
{
    ACombo->clear();
    ACombo->addItem(MessageTexts[msgEnterpriseNoGroup], 0);
    for (const TEnterpriseGroupInfo& g : AGroups)
        ACombo->addItem(g.FGroupName, g.FGroupID);
    // With groups 7 and 9 the entries are None, 7, 9: ID 9 selects index 2, an unknown ID 12 gives
    // -1 and falls back to 0, and 0 or a negative ID goes to None without a search.
    const int index = AGroupID > 0 ? ACombo->findData(AGroupID) : 0;
    ACombo->setCurrentIndex(index < 0 ? 0 : index);
}

// The roles the user may give, the entry of ARole selected (the first when not offered).
void FillRoleCombo(QComboBox* ACombo, TEnterpriseRole ARole)
{
    ACombo->clear();
    // The role is stored as an int because the search below and the readers of the item data
    // compare and convert ints.
    for (TEnterpriseRole role : AssignableRoles(SignedInTeamRole()))
        ACombo->addItem(GetRoleDisplayText(role), int(role));
    const int index = ACombo->findData(int(ARole));
    // With no assignable role the combo stays empty and setCurrentIndex(0) has no effect, so
    // readers must cope with a missing current entry.
    ACombo->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

// Decides per member whether the signed-in user may carry out an operation. One's own entry is
// refused whatever the rights, so nobody removes or demotes themselves from the list.
bool MayActOnMember(const TEnterpriseMember& AMember, TOperationName AOperation)
{
    // A member ID of 0 means the own entry is not known. The comparison is then skipped and the
    // role check alone decides.
    const qint32 me = SignedInMemberID();
    if (me != 0 && AMember.FID == me)
        return false;
    return AccessManager()->HaveTeamPermisionToOther(AMember.FRole, AOperation, false);
}

// ---- team management ---------------------------------------------------------------------

TFrm_EnterpriseMemberManager::TFrm_EnterpriseMemberManager(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_EnterpriseMemberManager"));
    // The body is a layer of its own inside the content area: ShowProgress disables it while the
    // progress indicator is shown on the content area itself.
    auto* body = FBody = new QWidget(ContentArea());
    body->setObjectName(QStringLiteral("Lay_Background"));
    ContentArea()->layout()->addWidget(body);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 12, 24, 8);

    Lay_Company = new QWidget(body);
    Lay_Company->setObjectName(QStringLiteral("Lay_Company"));
    auto* company = new QHBoxLayout(Lay_Company);
    company->setContentsMargins(0, 0, 0, 0);
    Lab_Company = new QLabel(Lay_Company);
    Lab_Company->setObjectName(QStringLiteral("Lab_Company"));
    // The team name is free text, so markup in it must appear as typed and not be rendered.
    Lab_Company->setTextFormat(Qt::PlainText);
    QFont bold = Lab_Company->font();
    bold.setBold(true);
    Lab_Company->setFont(bold);
    Lab_CompanyInfo = ActionLabel(Lay_Company, "Lab_CompanyInfo");
    Lab_GroupManager = ActionLabel(Lay_Company, "Lab_GroupManager");
    Btn_Help = ActionLabel(Lay_Company, "Btn_Help");
    Btn_Help->setText(QStringLiteral("?"));
    company->addWidget(Lab_Company, 1);
    company->addWidget(Lab_CompanyInfo);
    company->addWidget(Lab_GroupManager);
    company->addWidget(Btn_Help);

    Lay_Filter = new QWidget(body);
    Lay_Filter->setObjectName(QStringLiteral("Lay_Filter"));
    auto* filter = new QHBoxLayout(Lay_Filter);
    filter->setContentsMargins(0, 0, 0, 0);
    Cmb_GroupFilter = new QComboBox(Lay_Filter);
    Cmb_GroupFilter->setObjectName(QStringLiteral("Cmb_GroupFilter"));
    // Entry 0 has to exist before the groups arrive: InitStringResource writes its text by index,
    // and its ID 0 makes FilterGroupID report all groups.
    Cmb_GroupFilter->addItem(QString(), 0);
    filter->addWidget(Cmb_GroupFilter);
    filter->addStretch(1);

    Lst_Members = new QListWidget(body);
    Lst_Members->setObjectName(QStringLiteral("Lst_Members"));
    Lst_Members->setSelectionMode(QAbstractItemView::SingleSelection);

    Lay_Buttons = new QWidget(body);
    Lay_Buttons->setObjectName(QStringLiteral("Lay_Buttons"));
    auto* buttons = new QHBoxLayout(Lay_Buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    const auto button = [this](const char* AName) {
        auto* b = new QPushButton(Lay_Buttons);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    Btn_Add = button("Btn_Add");
    Btn_Remove = button("Btn_Remove");
    Btn_Invite = button("Btn_Invite");
    Btn_Refresh = button("Btn_Refresh");
    // Nothing is selected yet; UpdateRemove switches the button on once a row is selected that the
    // user may remove.
    Btn_Remove->setEnabled(false);
    Btn_Invite->setEnabled(false);
    buttons->addWidget(Btn_Add);
    buttons->addWidget(Btn_Remove);
    buttons->addWidget(Btn_Invite);
    buttons->addStretch(1);
    buttons->addWidget(Btn_Refresh);

    layout->addWidget(Lay_Company);
    layout->addWidget(Lay_Filter);
    layout->addWidget(Lst_Members, 1);
    layout->addWidget(Lay_Buttons);
    DoCreateInitia(TDialogButtonTypes(BtCancel), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    resize(780, 650);

    // Changing the filter rebuilds the rows from the presenter's list without asking the service.
    // The new rows start unselected, so Remove goes off.
    connect(Cmb_GroupFilter, &QComboBox::currentIndexChanged, this, [this] {
        FillRows();
        Btn_Remove->setEnabled(false);
    });
    // A new selection moves the combo boxes to that row and decides anew whether Remove applies to
    // it.
    connect(Lst_Members, &QListWidget::itemSelectionChanged, this, [this] {
        ApplyRowEditors();
        UpdateRemove();
    });
    connect(Btn_Add, &QPushButton::clicked, this, &TFrm_EnterpriseMemberManager::AddClick);
    connect(Btn_Remove, &QPushButton::clicked, this, &TFrm_EnterpriseMemberManager::RemoveClick);
    connect(Btn_Invite, &QPushButton::clicked, this, &TFrm_EnterpriseMemberManager::InviteClick);
    connect(Btn_Refresh, &QPushButton::clicked, this, [this] {
        FPresenter->GetEnterpriseMemberList();
        FPresenter->GroupGetList();
    });
    connect(Lab_CompanyInfo, &QPushButton::clicked, this, &TFrm_EnterpriseMemberManager::ShowCompanyInfo);
    connect(Lab_GroupManager, &QPushButton::clicked, this, &TFrm_EnterpriseMemberManager::ShowGroupInfo);
    connect(Btn_Help, &QPushButton::clicked, this, [] {
        // The help address is filled with the user's FSID, so without a signed-in user, an FSID, a
        // built URL helper or an address pattern the click does nothing.
        const TUserInfo* user = UserManager() ? UserManager()->CurrentUser() : nullptr;
        if (!user || user->FSID.isEmpty() || !TURLHelper::IsBuilt())
            return;
        const QString pattern = WireAddress(TWireAddress::EnterpriseTeamManagerHelper);
        if (!pattern.isEmpty())
            ShellOpenEx(FormatURL(pattern, { user->FSID }), false);
    });

    // Created after the widgets and their connections, because the presenter's calls back into
    // this view write to the list, the filter and the buttons.
    FPresenter = new TEnterpriseMemberManagerPresenter(this, this);
    ApplyVisibility();
    Btn_Invite->setEnabled(TeamAllowed(soMemberAdd));
    FPresenter->GetEnterpriseMemberList();
    FPresenter->GroupGetList();
    // Shows the name the presenter holds at this moment; SetCompanyInfo replaces it when newer
    // data comes.
    Lab_Company->setText(FPresenter->CompanyInfo().FName);
}

TFrm_EnterpriseMemberManager::~TFrm_EnterpriseMemberManager()
{
    // The progress indicator is reached through a global function and not owned here, so a dialog
    // destroyed while busy has to hide it. The flag keeps it from hiding one it did not show.
    if (FBusy)
        ProgressIndicator()->Hide();
}

// Writes to the buttons and to filter entry 0, so all of them must exist before it runs. Group
// names in the filter come from the service and are left alone.
void TFrm_EnterpriseMemberManager::InitStringResource()
{
    SetTitle(MessageTexts[msgEnterpriseMemberManagerTitle]);
    Btn_Add->setText(MessageTexts[msgEnterpriseMemberAdd]);
    Btn_Remove->setText(MessageTexts[msgDelete]);
    Btn_Invite->setText(MessageTexts[msgEnterpriseMemberInvite]);
    Btn_Refresh->setText(MessageTexts[msgRefresh]);
    Btn_Help->setToolTip(MessageTexts[msgHelp]);
    Lab_CompanyInfo->setText(MessageTexts[msgEnterpriseCompanyInfoTitle]);
    Lab_GroupManager->setText(MessageTexts[msgEnterpriseGroupManagerTilte]);
    Cmb_GroupFilter->setItemText(0, MessageTexts[msgEnterpriseGroupAll]);
    ButtonCancel()->setText(MessageTexts[msgClose]);
}

// Combines the view switch with the user's rights, asked afresh on each call. Call it again after
// either may have changed.
void TFrm_EnterpriseMemberManager::ApplyVisibility()
{
    Lay_Filter->setVisible(FViewEnabled);
    Lab_CompanyInfo->setVisible(FViewEnabled && TeamAllowed(soCompanyEditInfo));
    Lab_GroupManager->setVisible(FViewEnabled && TeamAllowed(soGroupEditInfo));
    // These three follow the rights alone, since a hidden Lay_Buttons hides them too. If
    // FViewEnabled is false, Refresh disappears with the panel as well, while the member list
    // stays visible.
    Btn_Add->setVisible(TeamAllowed(soMemberAdd));
    Btn_Invite->setVisible(TeamAllowed(soMemberAdd));
    Btn_Remove->setVisible(TeamAllowed(soMemberRemove));
    Lay_Company->setVisible(FViewEnabled);
    Lay_Buttons->setVisible(FViewEnabled);
}

// 0 stands for all groups. A combo without a current entry has empty data, which also converts to
// 0, so the list is then unfiltered.
qint32 TFrm_EnterpriseMemberManager::FilterGroupID() const { return Cmb_GroupFilter->currentData().toInt(); }

// Searches the shown rows only: null can mean that the filter hides the member, not that the
// member has left the team.
TMemberListBoxItem* TFrm_EnterpriseMemberManager::RowOf(qint32 AMemberID) const
{
    for (int i = 0; i < Lst_Members->count(); ++i)
        if (auto* row = dynamic_cast<TMemberListBoxItem*>(Lst_Members->item(i)); row && row->MemberInfo().FID == AMemberID)
            return row;
    return nullptr;
}

// The list is in single selection mode, so the first selected item is the whole selection. Callers
// must handle null, which is the result when nothing is selected.
TMemberListBoxItem* TFrm_EnterpriseMemberManager::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = Lst_Members->selectedItems();
    return selected.isEmpty() ? nullptr : dynamic_cast<TMemberListBoxItem*>(selected.first());
}

void TFrm_EnterpriseMemberManager::AppendRow(const TEnterpriseMember& AMember)
{
    auto* item = new TMemberListBoxItem(Lst_Members);
    item->SetItemType(itMember);
    item->SetMemberInfo(AMember);
    // The rows are picked by selection here, not ticked.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    // The row widget is shared with lists that tick members, so its check box is looked up by name
    // and hidden; a row without one is left as it is.
    if (QWidget* check = item->Row()->findChild<QWidget*>(QStringLiteral("check")))
        check->hide();
    item->Row()->setProperty("rowStyle", QStringLiteral("listboxitementerprisemembermanager"));
}

void TFrm_EnterpriseMemberManager::FillRows()
{
    const qint32 group = FilterGroupID();
    // Clearing comes first, so a refill cannot double the rows. The selection is lost with them,
    // which is why callers switch Remove off afterwards.
    Lst_Members->clear();
    // With filter 7 just the members whose group ID is 7 get a row; with 0 all of them do. The
    // order is that of the presenter's list.
    for (const TEnterpriseMember& m : FPresenter->MemberList())
        if (group == 0 || m.FGroupInfo.FGroupID == group)
            AppendRow(m);
}

void TFrm_EnterpriseMemberManager::InitMemberList(const std::vector<TEnterpriseMember>&)
{
    // The filter applies to the whole list as the presenter holds it.
    FillRows();
    Btn_Remove->setEnabled(false);
    // Rights are read again with each new list, so the buttons follow them if they differ from
    // those at construction.
    ApplyVisibility();
}

void TFrm_EnterpriseMemberManager::InitGroupsList(const std::vector<TEnterpriseGroupInfo>& AList)
{
    // Clearing the combo and adding its first entry both change the current index, and each change
    // would rebuild the rows. The signals are blocked and FillRows runs once at the end instead.
    const QSignalBlocker quiet(Cmb_GroupFilter);
    Cmb_GroupFilter->clear();
    Cmb_GroupFilter->addItem(MessageTexts[msgEnterpriseGroupAll], 0);
    for (const TEnterpriseGroupInfo& g : AList)
        Cmb_GroupFilter->addItem(g.FGroupName, g.FGroupID);
    // The filter returns to all groups after each reload, so a chosen group that no longer exists
    // cannot linger as the filter.
    Cmb_GroupFilter->setCurrentIndex(0);
    FillRows();
    Btn_Remove->setEnabled(false);
}

void TFrm_EnterpriseMemberManager::AddMember(const TEnterpriseMember& AMember)
{
    // A member outside the chosen group gets no row now. The next FillRows under a fitting filter
    // shows it, as that reads the presenter's list.
    const qint32 group = FilterGroupID();
    if (group == 0 || AMember.FGroupInfo.FGroupID == group)
        AppendRow(AMember);
    UpdateRemove();
}

void TFrm_EnterpriseMemberManager::RemoveMember(const TEnterpriseMember& AMember)
{
    // Deleting a list item also takes it out of its list widget. There may be no row at all if the
    // filter hides the member.
    if (TMemberListBoxItem* row = RowOf(AMember.FID))
        delete row;
    // The removed row may have been the selected one, so the editors and Remove are set again for
    // whatever is selected now.
    ApplyRowEditors();
    UpdateRemove();
}

void TFrm_EnterpriseMemberManager::SetMemberInfo(const TEnterpriseMember& AMember)
{
    const qint32 group = FilterGroupID();
    // Runs backwards because a row may be deleted on the way: deleting row 3 of 5 moves row 4 to
    // index 3, which a forward loop would then skip.
    for (int i = Lst_Members->count() - 1; i >= 0; --i) {
        auto* row = dynamic_cast<TMemberListBoxItem*>(Lst_Members->item(i));
        if (!row || row->MemberInfo().FID != AMember.FID)
            continue;
        // A member moved out of the filtered group leaves the list. With filter 7 and a new group
        // 9 the row goes; with filter 0 it is updated in place.
        if (group != 0 && AMember.FGroupInfo.FGroupID != group)
            delete row;
        else
            row->SetMemberInfo(AMember);
    }
    // The combo boxes still show the old group and role, so they are rebuilt from the updated
    // member.
    ApplyRowEditors();
    UpdateRemove();
}

// Has to run after changes to the selection or to the selected member's data, since a new role can
// change whether that member may be removed.
void TFrm_EnterpriseMemberManager::UpdateRemove()
{
    const TMemberListBoxItem* row = SelectedRow();
    Btn_Remove->setEnabled(row && MayActOnMember(row->MemberInfo(), soMemberRemove));
}

// Drops the combo boxes of the last edited row and builds new ones on the selected row from the
// member's stored data. Calling it again for the same row is allowed and resets its combos.
void TFrm_EnterpriseMemberManager::ApplyRowEditors()
{
    // The editors belong to one row at a time: the previous row gets its plain role back.
    delete FRowGroup.data();
    // The combos are children of the row widget and die with it, so both pointers must turn null
    // when that happens; deleting null is harmless.
    delete FRowRole.data();
    if (FEditedRow)
        if (QWidget* role = FEditedRow->findChild<QWidget*>(QStringLiteral("role")))
            role->show();
    // Cleared before the early return below, so that with no selection no row counts as edited.
    FEditedRow = nullptr;
    TMemberListBoxItem* row = SelectedRow();
    if (!row || !row->Row())
        return;
    const TEnterpriseMember& m = row->MemberInfo();
    QWidget* widget = row->Row();
    auto* layout = qobject_cast<QHBoxLayout*>(widget->layout());
    FEditedRow = widget;
    // Group and role have separate rights, so a row may get both combos, one or none. One's own
    // row gets none, because MayActOnMember refuses it.
    if (layout && MayActOnMember(m, soGroupEditInfo)) {
        FRowGroup = MemberRowCombo(widget, "comboboxgroup");
        FillGroupCombo(FRowGroup, FPresenter->Groups(), m.FGroupInfo.FGroupID);
        layout->addWidget(FRowGroup);
        // The activated signal comes from the user's choice alone, so filling the combo or setting
        // its index in code starts no request.
        connect(FRowGroup.data(), &QComboBox::activated, this, &TFrm_EnterpriseMemberManager::GroupChosen);
    }
    if (layout && MayActOnMember(m, soMemberSetAdmin)) {
        FRowRole = MemberRowCombo(widget, "comboboxrole");
        FillRoleCombo(FRowRole, m.FRole);
        layout->addWidget(FRowRole);
        // The combo takes the place of the plain role text, which would otherwise stand beside it.
        // The next call of ApplyRowEditors shows the text again.
        if (QWidget* role = widget->findChild<QWidget*>(QStringLiteral("role")))
            role->hide();
        connect(FRowRole.data(), &QComboBox::activated, this, &TFrm_EnterpriseMemberManager::RoleChosen);
    }
}

void TFrm_EnterpriseMemberManager::GroupChosen(int AIndex)
{
    TMemberListBoxItem* row = SelectedRow();
    if (!row || !FRowGroup || AIndex < 0)
        return;
    const qint32 id = FRowGroup->itemData(AIndex).toInt();
    // Activated also fires when the current entry is picked again, so an unchanged group sends
    // nothing. A member without a group may carry 0 or a negative ID: choosing None then changes
    // nothing, while going from 7 to None (0) is sent.
    if (id == row->MemberInfo().FGroupInfo.FGroupID || (id == 0 && row->MemberInfo().FGroupInfo.FGroupID <= 0))
        return;
    FPresenter->GroupSetMember(row->MemberInfo(), { id, FRowGroup->itemText(AIndex) });
}

// Sends the chosen role unless the member already has it. The comparison uses the stored role, not
// the entry shown before, because FillRoleCombo shows the first entry when the stored role is not
// among those offered.
void TFrm_EnterpriseMemberManager::RoleChosen(int AIndex)
{
    TMemberListBoxItem* row = SelectedRow();
    if (!row || !FRowRole || AIndex < 0)
        return;
    const auto role = TEnterpriseRole(FRowRole->itemData(AIndex).toInt());
    if (role == row->MemberInfo().FRole)
        return;
    FPresenter->SetMemberRole(row->MemberInfo(), role);
}

// Rebuilding the combos from the row's stored member undoes a choice that did not take effect.
void TFrm_EnterpriseMemberManager::RestoreSelectedMember() { ApplyRowEditors(); }

// Calls are not counted: however often it is called, the first HideProgress ends the busy state.
void TFrm_EnterpriseMemberManager::ShowProgress()
{
    if (FBusy)
        return;
    FBusy = true;
    // Nothing starts a second change while one is under way, so answers never cross.
    FBody->setEnabled(false);
    ProgressIndicator()->Show(ContentArea());
}

void TFrm_EnterpriseMemberManager::HideProgress()
{
    if (!FBusy)
        return;
    FBusy = false;
    FBody->setEnabled(true);
    ProgressIndicator()->Hide();
}

void TFrm_EnterpriseMemberManager::ToastHint(const QString& AStr) { ShowTeamToast(AStr); }

// Hides the panels rather than greying them out; the disabled state of the body belongs to the
// progress pair alone.
void TFrm_EnterpriseMemberManager::SetViewEnable(bool AEnable)
{
    FViewEnabled = AEnable;
    ApplyVisibility();
}

void TFrm_EnterpriseMemberManager::SetCompanyInfo(const TEnterpriseCompanyInfo& AInfo)
{
    Lab_Company->setText(AInfo.FName);
    // The callback is optional, and calling an empty one would fail.
    if (OnCompanyInfoChange)
        OnCompanyInfoChange();
}

void TFrm_EnterpriseMemberManager::ShowGroupInfo()
{
    TFrm_EnterpriseGroupInfoDlg dialog(this);
    // The callback runs while the group dialog is still open, so it checks that this window still
    // exists before it uses the presenter.
    QPointer<TFrm_EnterpriseMemberManager> self(this);
    dialog.OnGroupRemove = [self] {
        if (!self)
            return;
        // Both lists are needed: members carry their group, and the filter and row combos offer
        // the groups.
        self->FPresenter->GetEnterpriseMemberList();
        self->FPresenter->GroupGetList();
    };
    dialog.exec();
}

void TFrm_EnterpriseMemberManager::ShowCompanyInfo()
{
    TFrm_EnterpriseCompanyInfoDlg dialog(this);
    dialog.SetInfo(FPresenter->CompanyInfo());
    // The dialog closes with mrOk only if the name passed its check. The label is not touched
    // here; it changes when the presenter calls SetCompanyInfo.
    if (dialog.exec() == mrOk)
        FPresenter->CompanyEditInfo(dialog.Info());
}

void TFrm_EnterpriseMemberManager::AddClick()
{
    // The dialog gets the groups as they are now and keeps that choice while open. Its callbacks
    // may capture this, since the dialog lives on the stack and ends before the method does.
    TFrm_EnterpriseAddMemberDlg dialog(FPresenter->Groups(), this);
    // The dialog stays until the service added the member: a refusal keeps what was typed.
    dialog.SubmitProc = [this](const TEnterpriseMember& AMember, std::function<void(const QString&)> ADone) {
        FPresenter->MemberAdd(AMember, std::move(ADone));
    };
    dialog.CheckEmailProc = [this](const QString& AEmail, std::function<void(const QString&)> ADone) {
        FPresenter->CheckNewMemberEmail(AEmail, std::move(ADone));
    };
    dialog.exec();
}

void TFrm_EnterpriseMemberManager::RemoveClick()
{
    TMemberListBoxItem* row = SelectedRow();
    if (!row)
        return;
    // A removal frees the member's pages and hands their projects over: one click must
    // not do it by mistake.
    const TEnterpriseMember member = row->MemberInfo();
    // A member without a name is shown by e-mail, so the question names someone in either case.
    // The answer is left in AlertModalResult and has to be read before another alert opens.
    TAlert::YesNo(FillPercent(MessageTexts[msgEnterpriseMemberRemoveQuery], { member.FName.isEmpty() ? member.FEmail : member.FName }));
    if (AlertModalResult == mrYes)
        FPresenter->MemberRemove(member);
}

void TFrm_EnterpriseMemberManager::InviteClick()
{
    TFormInviteMember dialog(this);
    dialog.exec();
}

// ---- a new member ------------------------------------------------------------------------

TFrm_EnterpriseAddMemberDlg::TFrm_EnterpriseAddMemberDlg(const std::vector<TEnterpriseGroupInfo>& AGroups, QWidget* AOwner)
    : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_EnterpriseAddMemberDlg"));
    auto* body = new QWidget(ContentArea());
    body->setObjectName(QStringLiteral("Lay_Background"));
    ContentArea()->layout()->addWidget(body);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 12, 24, 8);
    auto* form = new QFormLayout;
    const auto edit = [body](const char* AName) {
        auto* e = new QLineEdit(body);
        e->setObjectName(QString::fromLatin1(AName));
        return e;
    };
    Edt_Email = edit("Edt_Email");
    Edt_Email->setMaxLength(50);
    Edt_Name = edit("Edt_Name");
    Edt_Name->setMaxLength(KEnterpriseNameMaxLength);
    Edt_Password = edit("Edt_Password");
    Edt_Password->setEchoMode(QLineEdit::Password);
    Cmb_Role = MemberRowCombo(body, "Cmb_Role");
    // Member is preselected; if the user may not give that role, the first offered one is.
    FillRoleCombo(Cmb_Role, erMember);
    Cmb_Group = MemberRowCombo(body, "Cmb_Group");
    FillGroupCombo(Cmb_Group, AGroups, 0);
    // The order ties three places together: field 0 is the e-mail and 4 the group, and FLabels and
    // the texts in InitStringResource use the same indices. Change them together.
    QWidget* fields[5] = { Edt_Email, Edt_Name, Edt_Password, Cmb_Role, Cmb_Group };
    for (int i = 0; i < 5; ++i) {
        FLabels[i] = new QLabel(body);
        form->addRow(FLabels[i], fields[i]);
    }
    Lab_Error = new QLabel(body);
    Lab_Error->setObjectName(QStringLiteral("Lab_Error"));
    // The text can come from the service, so it is shown literally.
    Lab_Error->setTextFormat(Qt::PlainText);
    Lab_Error->setWordWrap(true);
    Lab_Error->setStyleSheet(QStringLiteral("color:#FE4066;"));
    Lab_Error->hide();
    // An account of its own cannot be made again for an address: such a person joins by
    // the invitation link, offered before anything is typed.
    Btn_Invite = new QPushButton(body);
    Btn_Invite->setObjectName(QStringLiteral("Btn_Invite"));
    Btn_Invite->setFlat(true);
    // In a dialog a push button is an auto-default one unless told otherwise, and Return could
    // then open the invitation instead of confirming.
    Btn_Invite->setAutoDefault(false);
    Btn_Invite->setCursor(Qt::PointingHandCursor);
    Btn_Invite->setStyleSheet(QStringLiteral("text-align: left; color: #1E88E5;"));
    Btn_Invite->setEnabled(TeamAllowed(soMemberAdd));
    layout->addLayout(form);
    layout->addWidget(Lab_Error);
    layout->addWidget(Btn_Invite);
    layout->addStretch(1);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    SetFormCanClose(true);
    resize(420 + KMarginLeft + KMarginRight, 330 + KMarginTop + KMarginBottom);
    connect(Btn_Invite, &QPushButton::clicked, this, [this] {
        TFormInviteMember invite(this);
        invite.exec();
    });
    // The signal comes on Return as well as on leaving the field, so EmailLeft has to sort out
    // repeats itself.
    connect(Edt_Email, &QLineEdit::editingFinished, this, [this] { EmailLeft(); });
}

void TFrm_EnterpriseAddMemberDlg::EmailLeft()
{
    const QString email = Edt_Email->text().trimmed();
    // Just the last address asked about is remembered: leaving the field twice with A asks once,
    // while A, then B, then A again asks three times.
    if (!CheckEmailProc || email.isEmpty() || email == FCheckedEmail)
        return;
    // Set before the request, so leaving the field again while the answer is pending does not ask
    // twice.
    FCheckedEmail = email;
    QPointer<TFrm_EnterpriseAddMemberDlg> self(this);
    CheckEmailProc(email, [self, email](const QString& ASaid) {
        // An answer about an address typed over since is no answer.
        if (!self || self->Edt_Email->text().trimmed() != email)
            return;
        // An empty answer means no objection. It hides the label only if FShowsEmailAnswer is set,
        // so an input error shown before any e-mail objection stays.
        if (!ASaid.isEmpty()) {
            self->Lab_Error->setText(ASaid);
            self->Lab_Error->show();
            self->FShowsEmailAnswer = true;
        } else if (self->FShowsEmailAnswer) {
            self->Lab_Error->hide();
            self->FShowsEmailAnswer = false;
        }
    });
}

void TFrm_EnterpriseAddMemberDlg::InitStringResource()
{
    SetTitle(MessageTexts[msgEnterpriseMemberAdd]);
    const TWireMessageID texts[5] = { msgEmail, msgEnterpriseMemberName, msgPassword, msgEnterpriseMemberRole,
                                      msgEnterpriseMemberGroup };
    for (int i = 0; i < 5; ++i)
        FLabels[i]->setText(MessageTexts[texts[i]]);
    Btn_Invite->setText(MessageTexts[msgEnterpriseMemberAddInviteInstead]);
    Btn_Invite->setToolTip(Btn_Invite->text());
}

// Collects the input as it stands, without checking it; done passes it through NewMemberInputError
// first.
TEnterpriseMember TFrm_EnterpriseAddMemberDlg::Member() const
{
    TEnterpriseMember m;
    m.FEmail = Edt_Email->text().trimmed();
    m.FName = Edt_Name->text().trimmed();
    // Not trimmed, unlike the e-mail and the name: spaces can be part of a password.
    m.FPassword = Edt_Password->text();
    // With no role on offer the least assumption is made and the member becomes a guest.
    m.FRole = Cmb_Role->count() > 0 ? TEnterpriseRole(Cmb_Role->currentData().toInt()) : erGuest;
    // Entry 0 is None, whose display text is no group name: it yields ID 0 with an empty name,
    // while a real group yields its ID and name.
    m.FGroupInfo = { Cmb_Group->currentData().toInt(), Cmb_Group->currentIndex() > 0 ? Cmb_Group->currentText() : QString() };
    return m;
}

void TFrm_EnterpriseAddMemberDlg::done(int AResult)
{
    // While a submission runs, Cancel and Escape are ignored too. The dialog can be closed again
    // only after Submitted, so whoever sets SubmitProc must call the callback on failure as well.
    if (FSubmitting)
        return;
    if (AResult == mrOk) {
        const QString error = NewMemberInputError(Member());
        if (!error.isEmpty()) {
            Lab_Error->setText(error);
            Lab_Error->show();
            return;
        }
        // The dialog stays open here and Submitted closes it later. Without a SubmitProc it closes
        // with mrOk at once.
        if (SubmitProc) {
            // Set before the call, because an answer may arrive inside it; set afterwards, the
            // flag would stay on and lock the dialog.
            FSubmitting = true;
            ButtonOK()->setEnabled(false);
            Lab_Error->hide();
            QPointer<TFrm_EnterpriseAddMemberDlg> self(this);
            SubmitProc(Member(), [self](const QString& AError) {
                if (self)
                    self->Submitted(AError);
            });
            return;
        }
    }
    TFrm_Dialog::done(AResult);
}

void TFrm_EnterpriseAddMemberDlg::Submitted(const QString& AError)
{
    // Released in both outcomes, so after a refusal the user can correct the input and try again.
    FSubmitting = false;
    ButtonOK()->setEnabled(true);
    if (AError.isEmpty()) {
        // Calls the base method directly: the own done would check the input and submit the member
        // a second time.
        TFrm_Dialog::done(mrOk);
        return;
    }
    Lab_Error->setText(AError);
    Lab_Error->show();
}

// ---- the team's name -----------------------------------------------------------------------

TFrm_EnterpriseCompanyInfoDlg::TFrm_EnterpriseCompanyInfoDlg(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_EnterpriseCompanyInfoDlg"));
    auto* body = new QWidget(ContentArea());
    body->setObjectName(QStringLiteral("Lay_Background"));
    ContentArea()->layout()->addWidget(body);
    auto* form = new QFormLayout(body);
    form->setContentsMargins(24, 12, 24, 8);
    Lab_Name = new QLabel(body);
    Edt_Name = new QLineEdit(body);
    Edt_Name->setObjectName(QStringLiteral("Edt_Name"));
    Edt_Name->setMaxLength(KEnterpriseNameMaxLength);
    Lab_HomePage = new QLabel(body);
    Edt_HomePage = new QLineEdit(body);
    Edt_HomePage->setObjectName(QStringLiteral("Edt_HomePage"));
    form->addRow(Lab_Name, Edt_Name);
    form->addRow(Lab_HomePage, Edt_HomePage);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    SetFormCanClose(true);
    resize(400 + KMarginLeft + KMarginRight, 160 + KMarginTop + KMarginBottom);
    // Also fires when SetInfo fills in a stored name, which is how OK becomes enabled without any
    // typing. A name of blanks alone counts as empty.
    connect(Edt_Name, &QLineEdit::textChanged, this, [this](const QString& AText) {
        ButtonOK()->setEnabled(!AText.trimmed().isEmpty());
        if (!AText.trimmed().isEmpty())
            TPromptMessage::HidePrompt();
    });
    // The hint waits until the field is left, so clearing the name in order to type a new one does
    // not bring it up.
    connect(Edt_Name, &QLineEdit::editingFinished, this, [this] {
        if (Edt_Name->text().trimmed().isEmpty())
            TPromptMessage::ShowPrompt(Edt_Name, MessageTexts[msgEnterpriseCompanyNameErrorHint], KCompanyPromptBackground, KCompanyPromptBorder);
    });
    // The name is still empty. If SetInfo brings an empty name, textChanged does not fire and OK
    // stays off.
    ButtonOK()->setEnabled(false);
}

void TFrm_EnterpriseCompanyInfoDlg::InitStringResource()
{
    SetTitle(MessageTexts[msgEnterpriseCompanyInfoTitle]);
    Lab_Name->setText(MessageTexts[msgEnterpriseCompanyName]);
    Lab_HomePage->setText(MessageTexts[msgEnterpriseCompanyHomepage]);
}

void TFrm_EnterpriseCompanyInfoDlg::SetInfo(const TEnterpriseCompanyInfo& AValue)
{
    // The whole record is kept, since Info starts from it and hands back unchanged the fields that
    // have no edit here.
    FInfo = AValue;
    Edt_Name->setText(AValue.FName);
    Edt_HomePage->setText(AValue.FHomePage);
}

TEnterpriseCompanyInfo TFrm_EnterpriseCompanyInfoDlg::Info() const
{
    TEnterpriseCompanyInfo info = FInfo;
    info.FName = Edt_Name->text().trimmed();
    info.FHomePage = Edt_HomePage->text().trimmed();
    return info;
}

void TFrm_EnterpriseCompanyInfoDlg::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // The name is selected on showing, so typing replaces it at once.
    Edt_Name->setFocus();
    Edt_Name->selectAll();
}

void TFrm_EnterpriseCompanyInfoDlg::done(int AResult)
{
    // Cancel keeps the stored name; only an empty name is refused.
    if (AResult == mrOk && !CompanyNameInputError(Edt_Name->text()).isEmpty()) {
        TPromptMessage::ShowPrompt(Edt_Name, MessageTexts[msgEnterpriseCompanyNameErrorHint], KCompanyPromptBackground, KCompanyPromptBorder);
        return;
    }
    // Takes the prompt away on OK and Cancel alike, so it does not outlast the dialog.
    TPromptMessage::HidePrompt();
    TFrm_Dialog::done(AResult);
}

// ---- the invitation link -------------------------------------------------------------------

TFormInviteMember::TFormInviteMember(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FormInviteMember"));
    auto* body = new QWidget(ContentArea());
    body->setObjectName(QStringLiteral("Lay_Background"));
    ContentArea()->layout()->addWidget(body);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 12, 24, 8);
    Lab_Prompt = new QLabel(body);
    Lab_Prompt->setObjectName(QStringLiteral("Lab_Prompt"));
    Lab_Prompt->setWordWrap(true);
    Edt_URL = new QLineEdit(body);
    Edt_URL->setObjectName(QStringLiteral("Edt_URL"));
    // The link can be selected and copied by hand but not altered, so Btn_Copy copies exactly what
    // InitURL set.
    Edt_URL->setReadOnly(true);
    Btn_Copy = new QPushButton(body);
    Btn_Copy->setObjectName(QStringLiteral("Btn_Copy"));
    Btn_Copy->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(Edt_URL, 1);
    row->addWidget(Btn_Copy);
    layout->addWidget(Lab_Prompt);
    layout->addLayout(row);
    DoCreateInitia(TDialogButtonTypes(BtCancel), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    resize(550, 240);
    connect(Btn_Copy, &QPushButton::clicked, this, [this] {
        SetClipboardText(Edt_URL->text());
        ShowTeamToast(MessageTexts[msgEnterpriseMemberInviteLinkCopyHint]);
    });
    FPresenter = new TInviteMemberPresenter(this, this);
}

TFormInviteMember::~TFormInviteMember()
{
    // As the indicator is not owned by the dialog, one still loading has to hide it when it is
    // destroyed.
    if (FLoading)
        ProgressIndicator()->Hide();
}

void TFormInviteMember::InitStringResource()
{
    SetTitle(MessageTexts[msgEnterpriseMemberInviteTitle]);
    Lab_Prompt->setText(MessageTexts[msgEnterpriseMemberInvitePromptInfo]);
    Btn_Copy->setText(MessageTexts[msgCopy]);
    ButtonCancel()->setText(MessageTexts[msgClose]);
}

void TFormInviteMember::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Show events can come more than once for the same dialog; the flag keeps the link from being
    // requested again.
    if (!FRequested) {
        FRequested = true;
        FPresenter->RequestInviteURL();
    }
}

void TFormInviteMember::BeginLoading()
{
    FLoading = true;
    ProgressIndicator()->Show(ContentArea());
    Btn_Copy->setEnabled(false);
    // Closing is blocked while the link is on its way, so EndLoading must follow on failure too.
    SetFormCanClose(false);
}

// Call it after InitURL: it reads the edit to decide whether Copy is enabled, and InitURL does not
// touch the button. After a failed request the edit is empty and Copy stays off.
void TFormInviteMember::EndLoading()
{
    if (FLoading)
        ProgressIndicator()->Hide();
    FLoading = false;
    // Without a link there is nothing to copy.
    Btn_Copy->setEnabled(!Edt_URL->text().isEmpty());
    SetFormCanClose(true);
}

void TFormInviteMember::InitURL(const QString& AURL) { Edt_URL->setText(AURL); }

void TFormInviteMember::ShowToast(const QString& AText)
{
    // An empty text means there is nothing to tell, and no empty toast appears.
    if (!AText.isEmpty())
        ShowTeamToast(AText);
}
