/*
 * Shows the groups of a team in a list and lets the user add one by name or remove the selected
 * one. Each click sets the busy state and passes a TEnterpriseGroupInfo to FPresenter; the outcome
 * comes back through InitGroups, AddGroup, RemoveGroup or ToastHint, and each of these ends the
 * busy state. After a change the list is rebuilt from the presenter's Groups() instead of being
 * patched in place.
 */
#include "cloud/teamadmin/View.EnterpriseGroup.h"

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "cloud/teamadmin/Model.EnterpriseMemberManager.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_EnterpriseGroupInfoDlg::TFrm_EnterpriseGroupInfoDlg(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_EnterpriseGroupInfoDlg"));
    FBody = new QWidget(ContentArea());
    FBody->setObjectName(QStringLiteral("Lay_Background"));
    ContentArea()->layout()->addWidget(FBody);
    auto* layout = new QVBoxLayout(FBody);
    layout->setContentsMargins(24, 12, 24, 8);
    Lab_Name = new QLabel(FBody);
    Lab_Name->setObjectName(QStringLiteral("Lab_Name"));
    Edt_Name = new QLineEdit(FBody);
    Edt_Name->setObjectName(QStringLiteral("Edt_Name"));
    Edt_Name->setMaxLength(KEnterpriseNameMaxLength);
    Edt_Name->installEventFilter(this);
    Btn_Add = new QPushButton(FBody);
    Btn_Add->setObjectName(QStringLiteral("Btn_Add"));
    Btn_Add->setEnabled(false);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(Lab_Name);
    addRow->addWidget(Edt_Name, 1);
    addRow->addWidget(Btn_Add);
    Lst_Groups = new QListWidget(FBody);
    Lst_Groups->setObjectName(QStringLiteral("Lst_Groups"));
    Btn_Remove = new QPushButton(FBody);
    Btn_Remove->setObjectName(QStringLiteral("Btn_Remove"));
    Btn_Remove->setEnabled(false);
    auto* removeRow = new QHBoxLayout;
    removeRow->addStretch(1);
    removeRow->addWidget(Btn_Remove);
    layout->addLayout(addRow);
    layout->addWidget(Lst_Groups, 1);
    layout->addLayout(removeRow);
    DoCreateInitia(TDialogButtonTypes(BtCancel), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    resize(420 + KMarginLeft + KMarginRight, 420 + KMarginTop + KMarginBottom);

    // Blanks alone keep the button off, and programmatic changes count too: the clear() in
    // FillList switches it off through this signal.
    connect(Edt_Name, &QLineEdit::textChanged, this,
            [this](const QString& AText) { Btn_Add->setEnabled(!AText.trimmed().isEmpty()); });
    connect(Btn_Add, &QPushButton::clicked, this, &TFrm_EnterpriseGroupInfoDlg::AddClick);
    connect(Btn_Remove, &QPushButton::clicked, this, &TFrm_EnterpriseGroupInfoDlg::RemoveClick);
    connect(Lst_Groups, &QListWidget::itemSelectionChanged, this,
            [this] { Btn_Remove->setEnabled(!Lst_Groups->selectedItems().isEmpty()); });

    FPresenter = new TEnterpriseGroupPresenter(this, this);
    // The list is still empty here; FBody stays disabled until InitGroups or ToastHint ends the
    // busy state.
    FPresenter->GetGroups();
    SetBusy(true);
}

TFrm_EnterpriseGroupInfoDlg::~TFrm_EnterpriseGroupInfoDlg()
{
    // A dialog destroyed during a request gets no SetBusy(false), so the indicator has to be
    // hidden here.
    if (FBusy)
        ProgressIndicator()->Hide();
}

void TFrm_EnterpriseGroupInfoDlg::InitStringResource()
{
    SetTitle(MessageTexts[msgEnterpriseGroupManagerTilte]);
    Lab_Name->setText(MessageTexts[msgEnterpriseGroupAdd]);
    Btn_Add->setText(MessageTexts[msgAdd]);
    Btn_Remove->setText(MessageTexts[msgDelete]);
    ButtonCancel()->setText(MessageTexts[msgClose]);
}

bool TFrm_EnterpriseGroupInfoDlg::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Enter released in the name edit adds, under the button's own condition.
    if (AWatched == Edt_Name && AEvent->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && Btn_Add->isEnabled() && !FBusy) {
            AddClick();
            return true;
        }
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

void TFrm_EnterpriseGroupInfoDlg::SetBusy(bool AValue)
{
    // Repeated calls with the same value stop here, which keeps each Show paired with one Hide.
    if (FBusy == AValue)
        return;
    FBusy = AValue;
    FBody->setEnabled(!AValue);
    if (AValue)
        ProgressIndicator()->Show(ContentArea());
    else
        ProgressIndicator()->Hide();
}

// Replaces all rows, empties the name edit and ends the busy state. Clearing drops the selection,
// so Btn_Remove goes off as well.
void TFrm_EnterpriseGroupInfoDlg::FillList(const std::vector<TEnterpriseGroupInfo>& AGroups)
{
    Lst_Groups->clear();
    for (const TEnterpriseGroupInfo& g : AGroups) {
        auto* item = new QListWidgetItem(g.FGroupName, Lst_Groups);
        // The id travels with the row, because RemoveClick needs it and the visible text is only
        // the name.
        item->setData(Qt::UserRole, g.FGroupID);
    }
    Edt_Name->clear();
    Btn_Remove->setEnabled(false);
    SetBusy(false);
}

void TFrm_EnterpriseGroupInfoDlg::InitGroups(const std::vector<TEnterpriseGroupInfo>& AGroups) { FillList(AGroups); }

void TFrm_EnterpriseGroupInfoDlg::AddClick()
{
    // Typing "  Sales " sends { 0, "Sales" }; the real id is read later from the presenter's list.
    const QString name = Edt_Name->text().trimmed();
    if (name.isEmpty() || FBusy)
        return;
    // Busy is set before the call, so that even an immediate answer finds it set and can end it.
    SetBusy(true);
    FPresenter->AddGroup({ 0, name });
}

// The argument is ignored, since Groups() supplies the rows with their ids.
void TFrm_EnterpriseGroupInfoDlg::AddGroup(const TEnterpriseGroupInfo&)
{
    FillList(FPresenter->Groups());
    Btn_Remove->setEnabled(false);
    // Must follow FillList: a disabled widget refuses focus, and the edit is disabled until busy
    // ends.
    Edt_Name->setFocus();
    if (OnGroupRemove)
        OnGroupRemove();
}

void TFrm_EnterpriseGroupInfoDlg::RemoveClick()
{
    // QListWidget selects a single row by default, so the first selected item is the only one.
    QListWidgetItem* item = Lst_Groups->selectedItems().isEmpty() ? nullptr : Lst_Groups->selectedItems().first();
    if (!item) {
        Btn_Remove->setEnabled(false);
        return;
    }
    SetBusy(true);
    FPresenter->RemoveGroup({ item->data(Qt::UserRole).toInt(), item->text() });
}

void TFrm_EnterpriseGroupInfoDlg::RemoveGroup(const TEnterpriseGroupInfo&)
{
    if (OnGroupRemove)
        OnGroupRemove();
    // Keep what was typed meanwhile: only the list is rebuilt.
    const QString typed = Edt_Name->text();
    FillList(FPresenter->Groups());
    // Restoring the text after FillList has cleared it also fires textChanged, which enables
    // Btn_Add again if the name isn't blank.
    Edt_Name->setText(typed);
}

// Leaves the rows and the typed name as they are, so the user can correct the name and try again.
void TFrm_EnterpriseGroupInfoDlg::ToastHint(const QString& AHint)
{
    ShowTeamToast(AHint);
    SetBusy(false);
}
