/*
 * Shows and edits the members a library is shared with. The base dialog builds the widgets and
 * handles the clicks, while each subclass constructor supplies a TLibraryShareService bound to one
 * library and then requests the list. Answers go into FModel first and from there to the rows, the
 * count and the empty hint. A request sets FBusy, which disables the content until its success or
 * failure callback clears it. ShowUserLibShareDialog runs one of these dialogs modally and carries
 * its final count back to the library.
 */
#include "libraries/ULibraryShareDialogs.h"

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UInputChecks.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "cloud/teamadmin/FormEnterpriseSelectMemberDlg.h"
#include "cloud/teamadmin/UWireEnterpriseNetManager.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibManager.h"
#include "libraries/styles/UComStyleLibrarysManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

void TLibraryShareModel::AddMember(const TEnterpriseMember& AMember)
{
    // Removing first keeps one entry per member; a member added again moves to the end with its
    // new record.
    RemoveMember(AMember);
    FMembers.push_back(AMember);
}

void TLibraryShareModel::RemoveMember(const TEnterpriseMember& AMember)
{
    // Walks backwards, so an erase shifts only entries already visited. An entry goes only when
    // both FID and FEmail match.
    for (int i = int(FMembers.size()) - 1; i >= 0; --i)
        if (FMembers[size_t(i)].FID == AMember.FID && FMembers[size_t(i)].FEmail == AMember.FEmail)
            FMembers.erase(FMembers.begin() + i);
}

// Builds the content for both dialogs. With AByEmail set there is an address edit, Btn_Add sends
// the address and Btn_RecentAdd opens the team picker. Without it those two widgets stay null and
// Btn_Add itself opens the picker, so code shared by both forms must test the pointers.
TFrm_LibraryShareDlg::TFrm_LibraryShareDlg(QWidget* AOwner, const QString& ATitle, const QString& ALibName, bool AByEmail)
    : TFrm_Dialog(AOwner)
{
    SetTitle(ATitle);
    FPickerTitle = MessageTexts[AByEmail ? msgEnterpriseLibAddTitle : msgEnterpriseProjectContributorsAdd];
    Lay_Background = new QWidget(ContentArea());
    ContentArea()->layout()->addWidget(Lay_Background);
    auto* layout = new QVBoxLayout(Lay_Background);
    layout->setContentsMargins(24, 4, 24, 18);
    Lab_Name = new QLabel(ALibName, Lay_Background);
    Lab_Name->setObjectName(QStringLiteral("Lab_Name"));
    // Keeps markup characters in a library name visible as typed instead of rendering them.
    Lab_Name->setTextFormat(Qt::PlainText);
    layout->addWidget(Lab_Name);
    Lab_ShareCount = new QLabel(Lay_Background);
    Lab_ShareCount->setObjectName(QStringLiteral("Lab_ShareCount"));
    layout->addWidget(Lab_ShareCount);
    auto* edit = new QHBoxLayout;
    if (AByEmail) {
        Edt_UserEmail = new QLineEdit(Lay_Background);
        Edt_UserEmail->setObjectName(QStringLiteral("Edt_UserEmail"));
        Edt_UserEmail->setPlaceholderText(MessageTexts[msgEnterpriseProjectContributorsInputUserEmailPrompt]);
        edit->addWidget(Edt_UserEmail, 1);
    } else {
        edit->addStretch(1);
    }
    Btn_Add = new QPushButton(MessageTexts[msgAdd], Lay_Background);
    Btn_Add->setObjectName(QStringLiteral("Btn_Add"));
    Btn_Add->setEnabled(false);   // until the member list has arrived
    edit->addWidget(Btn_Add);
    if (AByEmail) {
        Btn_RecentAdd = new QPushButton(MessageTexts[msgEnterpriseProjectAddTeamMember], Lay_Background);
        Btn_RecentAdd->setObjectName(QStringLiteral("Btn_RecentAdd"));
        Btn_RecentAdd->setProperty("styleLookup", QStringLiteral("ButtonRedstyle"));
        Btn_RecentAdd->setEnabled(false);
        edit->addWidget(Btn_RecentAdd);
        Btn_Add->setProperty("styleLookup", QStringLiteral("ButtonRedstyle"));
    }
    layout->addLayout(edit);
    Lst_User = new QListWidget(Lay_Background);
    Lst_User->setObjectName(QStringLiteral("Lst_User"));
    layout->addWidget(Lst_User, 1);
    Lab_NoMember = new QLabel(MessageTexts[msgEnterpriseLibShareNoMemberHint], Lay_Background);
    Lab_NoMember->setObjectName(QStringLiteral("Lab_NoMember"));
    Lab_NoMember->setVisible(false);   // until the list arrives
    layout->addWidget(Lab_NoMember);
    auto* buttons = new QHBoxLayout;
    Btn_Remove = new QPushButton(MessageTexts[AByEmail ? msgDelete : msgRemove], Lay_Background);
    Btn_Remove->setObjectName(QStringLiteral("Btn_Remove"));
    Btn_Remove->setEnabled(false);
    buttons->addWidget(Btn_Remove);
    buttons->addStretch(1);
    Btn_Close = new QPushButton(MessageTexts[msgClose], Lay_Background);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    buttons->addWidget(Btn_Close);
    layout->addLayout(buttons);
    // No standard buttons are asked for: Btn_Close does the closing, with Escape as the one short
    // key.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    resize(420 + KMarginLeft + KMarginRight, 380 + KMarginTop + KMarginBottom);
    Lab_ShareCount->setText(FillPercent(MessageTexts[msgUserLibShareCount], {QStringLiteral("0")}));

    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    if (AByEmail) {
        connect(Btn_Add, &QPushButton::clicked, this, &TFrm_LibraryShareDlg::AddByEmail);
        connect(Edt_UserEmail, &QLineEdit::returnPressed, this, &TFrm_LibraryShareDlg::AddByEmail);
        connect(Btn_RecentAdd, &QPushButton::clicked, this, &TFrm_LibraryShareDlg::ShowAddMember);
    } else {
        connect(Btn_Add, &QPushButton::clicked, this, &TFrm_LibraryShareDlg::ShowAddMember);
    }
    connect(Btn_Remove, &QPushButton::clicked, this, &TFrm_LibraryShareDlg::RemoveChecked);
    // Rows are not user-checkable, so a click changes the check state here and nowhere else. The
    // change fires itemChanged, which in turn sets Btn_Remove.
    connect(Lst_User, &QListWidget::itemClicked, this, [this](QListWidgetItem* AItem) {
        AItem->setCheckState(AItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // Looks at every row, because unchecking one must leave Btn_Remove enabled while another is
    // still checked.
    connect(Lst_User, &QListWidget::itemChanged, this, [this] {
        bool any = false;
        for (int i = 0; i < Lst_User->count(); ++i)
            any = any || Lst_User->item(i)->checkState() == Qt::Checked;
        Btn_Remove->setEnabled(any);
    });
}


// Marks a request as running or ended. The flag stops the handlers that test it, and disabling
// Lay_Background blocks input to the content, so both have to change together.
void TFrm_LibraryShareDlg::SetBusy(bool ABusy)
{
    FBusy = ABusy;
    Lay_Background->setEnabled(!ABusy);
}

// Ends the busy state and shows the text. It is the failure answer of each request and the first
// step of the picker's add and of the remove answer.
void TFrm_LibraryShareDlg::ToastHint(const QString& AText)
{
    SetBusy(false);
    TToast::ShowToast(AText);
}

// Loads the whole list and replaces model and rows with it. The add buttons are enabled only by a
// successful answer, so they stay off after a failed first load.
void TFrm_LibraryShareDlg::RequestMembers()
{
    SetBusy(true);
    FService.GetMembers(
        this,
        [this](const std::vector<TEnterpriseMember>& AMembers) {
            FModel.RefreshMemberList(AMembers);
            RefreshMembers();
            Btn_Add->setEnabled(true);
            if (Btn_RecentAdd)
                Btn_RecentAdd->setEnabled(true);
            SetBusy(false);
        },
        [this](const QString& AText) { ToastHint(AText); });
}

void TFrm_LibraryShareDlg::RefreshMembers()
{
    {
        // Refilling must not run the itemChanged handler once per row. AppendRow blocks signals
        // too; the inner blocker restores the blocked state it found, so nesting them works.
        const QSignalBlocker quiet(Lst_User);
        Lst_User->clear();
        for (const TEnterpriseMember& m : FModel.GetMembers())
            AppendRow(m);
    }
    // The new rows are all unchecked, and with signals blocked no handler has updated the button.
    Btn_Remove->setEnabled(false);
    UpdateCount();
}

void TFrm_LibraryShareDlg::AppendRow(const TEnterpriseMember& AMember)
{
    // The item joins the list in its constructor, so the data, flag and check settings below would
    // each fire itemChanged.
    const QSignalBlocker quiet(Lst_User);
    auto* item = new QListWidgetItem(
        AMember.FName.isEmpty() ? AMember.FEmail : AMember.FName + QStringLiteral(" <") + AMember.FEmail + QLatin1Char('>'), Lst_User);
    // The address is the row's key: adding and removing find rows by it, not by the displayed
    // text.
    item->setData(Qt::UserRole, AMember.FEmail);
    // Checked by a click anywhere on the row (the list toggles it), not by the box alone.
    item->setFlags(Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
}

void TFrm_LibraryShareDlg::ShowAddMember()
{
    // The picker is useless without a service call that can add, and an empty std::function tests
    // false here.
    if (FBusy || !FService.AddMembers)
        return;
    TSelectMemberDlgInfo info;
    info.FTitle = FPickerTitle;
    info.FOKText = MessageTexts[msgOK];
    info.FCancelText = MessageTexts[msgCancel];
    info.FIsContainSelf = false;
    // The picker receives the members already listed, so it can tell them from the rest of the
    // team.
    info.FAddMembers = FModel.GetMembers();
    std::vector<TEnterpriseMember> picked;
    {
        // The inner scope destroys the picker before the request starts; only the copied selection
        // lives on.
        TFrm_EnterpriseSelectMemberDlg picker(this);
        picker.InitDlgInfo(info);
        if (picker.exec() != mrOk && picker.ModalResult() != mrOk)
            return;
        picked = picker.SelectMembers();
    }
    if (picked.empty())
        return;
    SetBusy(true);
    FService.AddMembers(
        this, picked,
        [this, picked](const QString& AText) {
            ToastHint(AText);
            // The lists change only after the service has accepted the members. Each picked member
            // loses its old row and gets a new one at the end, the same order FModel.AddMember
            // produces.
            for (const TEnterpriseMember& m : picked) {
                // A member listed already keeps one row.
                for (int i = Lst_User->count() - 1; i >= 0; --i)
                    if (Lst_User->item(i)->data(Qt::UserRole).toString() == m.FEmail)
                        delete Lst_User->takeItem(i);
                FModel.AddMember(m);
                AppendRow(m);
            }
            UpdateCount();
        },
        [this](const QString& AText) { ToastHint(AText); });
}

void TFrm_LibraryShareDlg::UpdateCount()
{
    // Count and empty hint both come from the model, so it must be up to date before this is
    // called.
    Lab_ShareCount->setText(FillPercent(MessageTexts[msgUserLibShareCount], {QString::number(FModel.GetMemberCount())}));
    Lab_NoMember->setVisible(FModel.GetMemberCount() == 0);
}

void TFrm_LibraryShareDlg::AddByEmail()
{
    // Return in the edit also lands here, past the disabled button, so the button's state is
    // tested as well. That keeps adding off until the list has arrived.
    if (FBusy || !Edt_UserEmail || !Btn_Add->isEnabled())
        return;
    const QString email = Edt_UserEmail->text().trimmed();
    if (!IsValidEmail(email)) {
        ToastHint(MessageTexts[msgEnterpriseProjectContributorsInputUserEmailErrorHint]);
        return;
    }
    SetBusy(true);
    FService.AddByEmail(
        this, email,
        [this](const QString& AText) {
            Edt_UserEmail->clear();
            TToast::ShowToast(AText);
            // The content stays busy from the add through this second request, whose answer ends
            // it.
            RequestMembers();   // the service knows the member's name and identifier
        },
        [this](const QString& AText) { ToastHint(AText); });
}

void TFrm_LibraryShareDlg::RemoveChecked()
{
    if (FBusy)
        return;
    // Collects full records, since the service needs more than the address a row holds. They are
    // copied, so the callback can use them after the model has changed.
    std::vector<TEnterpriseMember> members;
    for (int i = Lst_User->count() - 1; i >= 0; --i)
        if (Lst_User->item(i)->checkState() == Qt::Checked)
            for (const TEnterpriseMember& m : FModel.GetMembers())
                if (m.FEmail == Lst_User->item(i)->data(Qt::UserRole).toString())
                    members.push_back(m);
    if (members.empty())
        return;
    SetBusy(true);
    FService.RemoveMembers(
        this, members,
        [this, members](const QString& AText) {
            ToastHint(AText);
            // The model shrinks only once the service has confirmed; a failure leaves the rows and
            // their checks as they were.
            for (const TEnterpriseMember& m : members)
                FModel.RemoveMember(m);
            RefreshMembers();
        },
        [this](const QString& AText) { ToastHint(AText); });
}

TFrm_EnterpriseStyleShareDlg::TFrm_EnterpriseStyleShareDlg(QWidget* AOwner, const TLibraryRec& ALib)
    : TFrm_LibraryShareDlg(AOwner, MessageTexts[msgComStyleLibraryShareTile], ALib.Name, false), FLib(ALib)
{
    setObjectName(QStringLiteral("Frm_EnterpriseStyleShareDlg"));
    // The record is this dialog's own copy: the calls below outlive no dialog.
    TLibraryShareService service;
    TComStyleLibraryCloudManager* cloud = TComStyleLibraryManager::I()->CloudManager();
    service.GetMembers = [this, cloud](QObject* AOwner, auto ASuccess, auto AFail) {
        // The cloud manager takes the failure callback before the success callback, the reverse of
        // this service's order. The same holds for the two calls below.
        cloud->GetShareMembers(AOwner, &FLib, AFail, ASuccess);
    };
    service.AddMembers = [this, cloud](QObject* AOwner, const std::vector<TEnterpriseMember>& AMembers, auto ASuccess,
                                       auto AFail) { cloud->ShareToMembers(AOwner, &FLib, AFail, ASuccess, AMembers); };
    service.RemoveMembers = [this, cloud](QObject* AOwner, const std::vector<TEnterpriseMember>& AMembers, auto ASuccess,
                                          auto AFail) { cloud->RemoveShareMembers(AOwner, &FLib, AFail, ASuccess, AMembers); };
    // The service must be in place first, because RequestMembers calls GetMembers without testing
    // it. AddByEmail is left unset, matching the false passed to the base.
    SetService(std::move(service));
    RequestMembers();
}

TFrm_EnterpriseLibShareDlg::TFrm_EnterpriseLibShareDlg(QWidget* AOwner, const QString& ALibServerID,
                                                       const QString& ALibName)
    : TFrm_LibraryShareDlg(AOwner, MessageTexts[msgShare], ALibName, true)
{
    setObjectName(QStringLiteral("Frm_EnterpriseLibShareDlg"));
    TLibraryShareService service;
    // The identifier is captured by value, as the calls run after the constructor's arguments are
    // gone.
    service.GetMembers = [ALibServerID](QObject* AOwner, auto ASuccess, auto AFail) {
        EnterpriseNetManager()->GetLibShareMemberList(AOwner, ALibServerID, ASuccess, AFail);
    };
    service.AddByEmail = [ALibServerID](QObject* AOwner, const QString& AEmail, auto ASuccess, auto AFail) {
        EnterpriseNetManager()->LibAddMemberByEmail(AOwner, ALibServerID, AEmail, ASuccess, AFail);
    };
    service.AddMembers = [ALibServerID](QObject* AOwner, const std::vector<TEnterpriseMember>& AMembers, auto ASuccess,
                                        auto AFail) {
        EnterpriseNetManager()->LibAddMember(AOwner, ALibServerID, AMembers, ASuccess, AFail);
    };
    service.RemoveMembers = [ALibServerID](QObject* AOwner, const std::vector<TEnterpriseMember>& AMembers, auto ASuccess,
                                           auto AFail) {
        EnterpriseNetManager()->LibRemoveMember(AOwner, ALibServerID, AMembers, ASuccess, AFail);
    };
    SetService(std::move(service));
    RequestMembers();
}

// Returns false without showing anything when there is no library, no loaded group or no LibID,
// which the service calls need.
bool ShowUserLibShareDialog(QWidget* AParent, TWireUserLibAsset* ALib)
{
    TWireUserLibGroup* group = UserLibManager().LoadedGroup();
    if (!ALib || !group || ALib->Info.LibID.isEmpty())
        return false;
    // Copied before the modal loop, during which the library may be deleted; afterwards it is
    // looked up again by this id and ALib is not used.
    const QString id = ALib->Info.ID;
    int count = 0;
    {
        TFrm_EnterpriseLibShareDlg dialog(AParent, ALib->Info.LibID, ALib->Info.Name);
        dialog.exec();
        // Read inside the scope, while the dialog and its model still exist.
        count = dialog.ShareCount();
    }
    // The row shows the count the dialog ended with (the library may be gone meanwhile).
    if (TWireUserLibAsset* lib = group->FindLib(id); lib && lib->Info.ShareCount != count)
        group->AfterGetShareUsersComplete(id, count);
    return true;
}
