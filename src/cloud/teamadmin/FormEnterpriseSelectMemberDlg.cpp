/*
 * Lets the user tick members of the enterprise and returns the ticked ones through SelectMembers.
 * The constructor already requests the members, while the caller says whom to leave out later
 * through InitDlgInfo, so either may come first; FLoaded tells whether the list can be filled yet.
 * FillList builds the rows from the model, and OK is enabled only while at least one row is
 * ticked.
 */
#include "cloud/teamadmin/FormEnterpriseSelectMemberDlg.h"

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "cloud/teamadmin/Model.EnterpriseMemberManager.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TFrm_EnterpriseSelectMemberDlg::TFrm_EnterpriseSelectMemberDlg(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_EnterpriseSelectMemberDlg"));
    auto* body = new QWidget(ContentArea());
    body->setObjectName(QStringLiteral("Lay_Background"));
    ContentArea()->layout()->addWidget(body);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 12, 24, 8);
    Lst_Members = new QListWidget(body);
    Lst_Members->setObjectName(QStringLiteral("Lst_Members"));
    Lst_Members->setProperty("rowStyle", QStringLiteral("listboxitementerpriselibmember"));
    Lab_Hint = new QLabel(body);
    Lab_Hint->setObjectName(QStringLiteral("Lab_Hint"));
    Lab_Hint->setTextFormat(Qt::PlainText);
    Lab_Hint->setWordWrap(true);
    Lab_Hint->hide();
    layout->addWidget(Lst_Members, 1);
    layout->addWidget(Lab_Hint);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    resize(420 + KMarginLeft + KMarginRight, 460 + KMarginTop + KMarginBottom);
    ButtonOK()->setEnabled(false);
    connect(Lst_Members, &QListWidget::itemClicked, this, &TFrm_EnterpriseSelectMemberDlg::RowClicked);
    // A tick through the row's own box counts like a click on the row.
    connect(Lst_Members, &QListWidget::itemChanged, this, [this] { UpdateOK(); });

    FMemberModel = new TEnterpriseMemberManagerModel(this);
    // Comes before the request, so that a reply arriving at once finds the busy state to end.
    SetBusy(true);
    QPointer<TFrm_EnterpriseSelectMemberDlg> self(this);
    FMemberModel->RequestMemberList(
        [self](const std::vector<TEnterpriseMember>& AMembers) {
            if (!self)
                return;
            self->SetBusy(false);
            // The model has to take the members first, because FillList reads them from there and
            // not from the reply.
            self->FMemberModel->RefreshMemberList(AMembers);
            self->FLoaded = true;
            self->FillList();
        },
        [self](const QString& AMessage) {
            if (!self)
                return;
            // FLoaded stays false after a failure, so InitDlgInfo will not try to fill the list
            // and OK remains disabled under the message.
            self->Lab_Hint->setText(AMessage);
            self->Lab_Hint->show();
            self->SetBusy(false);
        });
}

TFrm_EnterpriseSelectMemberDlg::~TFrm_EnterpriseSelectMemberDlg()
{
    // If the dialog goes while the request is running, the callbacks find no dialog and do
    // nothing, so the indicator has to be hidden here.
    if (FBusy)
        ProgressIndicator()->Hide();
}

void TFrm_EnterpriseSelectMemberDlg::InitStringResource()
{
    SetTitle(FInfo.FTitle.isEmpty() ? MessageTexts[msgEnterpriseSelectMemberTitle] : FInfo.FTitle);
    // An empty text keeps the button's present caption.
    if (!FInfo.FOKText.isEmpty())
        ButtonOK()->setText(FInfo.FOKText);
    if (!FInfo.FCancelText.isEmpty())
        ButtonCancel()->setText(FInfo.FCancelText);
}

void TFrm_EnterpriseSelectMemberDlg::InitDlgInfo(const TSelectMemberDlgInfo& AInfo)
{
    FInfo = AInfo;
    InitStringResource();
    // The members may have come before the caller said whom to leave out.
    if (FLoaded)
        FillList();
}

std::vector<TEnterpriseMember> TFrm_EnterpriseSelectMemberDlg::SelectMembers() const { return GetCheckedMembers(Lst_Members); }

void TFrm_EnterpriseSelectMemberDlg::FillList()
{
    // An ID of 0 turns the check for the user's own row off. Example: with own ID 7 and
    // FIsContainSelf false, member 7 is left out; with ID 0 only those in FAddMembers are.
    // Rebuilding also drops earlier ticks.
    const qint32 me = SignedInMemberID();
    Lst_Members->clear();
    for (const TEnterpriseMember& m : FMemberModel->MemberArray()) {
        const bool listed = std::any_of(FInfo.FAddMembers.begin(), FInfo.FAddMembers.end(),
                                        [&m](const TEnterpriseMember& AOther) { return AOther.FID == m.FID; });
        if (listed || (!FInfo.FIsContainSelf && me != 0 && m.FID == me))
            continue;
        auto* item = new TMemberListBoxItem(Lst_Members);
        item->SetItemType(itMember);
        item->SetMemberInfo(m);
    }
    UpdateOK();
}

void TFrm_EnterpriseSelectMemberDlg::SetBusy(bool AValue)
{
    // Calls that change nothing are ignored, so each Show of the indicator is paired with one
    // Hide.
    if (FBusy == AValue)
        return;
    FBusy = AValue;
    if (AValue)
        ProgressIndicator()->Show(ContentArea());
    else
        ProgressIndicator()->Hide();
}

void TFrm_EnterpriseSelectMemberDlg::RowClicked(QListWidgetItem* AItem)
{
    auto* item = dynamic_cast<TMemberListBoxItem*>(AItem);
    if (!item)
        return;
    item->SetIsChecked(!item->IsChecked());
    UpdateOK();
}

void TFrm_EnterpriseSelectMemberDlg::UpdateOK() { ButtonOK()->setEnabled(!GetCheckedMembers(Lst_Members).empty()); }
