/*
 * Asks for a target library and a component name, and hands the answers out through getters; the
 * component itself is not stored here. SetUserLibGroup picks one of two modes: a combo of the
 * libraries that pass CheckPermission, or an edit for a new library's name when there are none.
 * The mode has no field of its own, since IsNewLibrary reads it back from whether that edit is
 * hidden. Changes of text or choice run UpdateYes, and Confirm takes the enabled state of Btn_Yes
 * as its test of valid input.
 */
#include "libraries/userlibs/FormAddComToLibDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibDialogParts.h"

namespace {
// Set as the maximum length of both edits, so typed, pasted and preset names alike are cut at 50
// characters.
constexpr int kMaxNameLength = 50;
}

TFrm_AddComToLibDlg::TFrm_AddComToLibDlg(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_AddComToLibDlg"));
    auto* grid = new QGridLayout();
    FLab_AddTo = new QLabel(ContentArea());
    FLab_Name = new QLabel(ContentArea());
    Combo_UserLibs = new QComboBox(ContentArea());
    Combo_UserLibs->setObjectName(QStringLiteral("Combo_UserLibs"));
    Combo_UserLibs->setMaxVisibleItems(5);
    Edt_AddUserLibName = new QLineEdit(ContentArea());
    Edt_AddUserLibName->setObjectName(QStringLiteral("Edt_AddUserLibName"));
    Edt_AddUserLibName->setMaxLength(kMaxNameLength);
    // The explicit hide keeps the edit from appearing along with the dialog, and makes
    // IsNewLibrary answer false until SetUserLibGroup finds nothing to choose.
    Edt_AddUserLibName->hide();
    Edt_Name = new QLineEdit(ContentArea());
    Edt_Name->setObjectName(QStringLiteral("Edt_Name"));
    Edt_Name->setMaxLength(kMaxNameLength);
    Lbl_PopupContent = MakeNameCallout(ContentArea());
    grid->addWidget(FLab_AddTo, 0, 0);
    grid->addWidget(Combo_UserLibs, 0, 1);
    grid->addWidget(Edt_AddUserLibName, 1, 1);
    grid->addWidget(Lbl_PopupContent, 2, 1);
    grid->addWidget(FLab_Name, 3, 0);
    grid->addWidget(Edt_Name, 3, 1);
    Btn_Yes = new QPushButton(ContentArea());
    Btn_Yes->setObjectName(QStringLiteral("Btn_Yes"));
    Btn_Yes->setEnabled(false);
    Btn_Cancel = new QPushButton(ContentArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    LayOutLibDialog(this, grid, {Btn_Cancel, Btn_Yes});
    DoCreateInitia(TDialogButtonTypes(), StEscape, false);
    SetFormCanClose(true);
    connect(Edt_Name, &QLineEdit::textChanged, this, [this] { UpdateYes(); });
    connect(Edt_AddUserLibName, &QLineEdit::textChanged, this, [this] { UpdateYes(); });
    connect(Combo_UserLibs, &QComboBox::currentIndexChanged, this, [this] { UpdateYes(); });
    connect(Btn_Yes, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    resize(420 + KMarginLeft + KMarginRight, 220 + KMarginTop + KMarginBottom);
}

void TFrm_AddComToLibDlg::InitStringResource()
{
    SetTitle(MessageTexts[msgUserLibAddComToLibTitle]);
    Btn_Cancel->setText(MessageTexts[msgCancel]);
    Btn_Yes->setText(MessageTexts[msgOK]);
    FLab_AddTo->setText(MessageTexts[msgUserLibAddComToLib]);
    FLab_Name->setText(MessageTexts[msgUserLibComName]);
}

void TFrm_AddComToLibDlg::SetUserLibGroup(TWireUserLibGroup* AGroup)
{
    Combo_UserLibs->clear();
    if (AGroup)
        for (TWireUserLibAsset* lib : AGroup->ShowUserLibList())
            if (lib->CheckPermission())
                Combo_UserLibs->addItem(lib->Info.Name, lib->Info.ID);
    const bool choose = Combo_UserLibs->count() > 0;
    Combo_UserLibs->setVisible(choose);
    Edt_AddUserLibName->setVisible(!choose);
    if (choose) {
        // findData gives -1 when the stored library is not among the items, for instance because
        // the user may not change it; index 0 is taken then.
        const int last = Combo_UserLibs->findData(GetAppOption()->UserLibAddComLibGuid);
        Combo_UserLibs->setCurrentIndex(last >= 0 ? last : 0);
    }
    // Filling the combo may have run UpdateYes while the old mode was still showing, and switching
    // the visibility sends no signal, so the button is worked out again here.
    UpdateYes();
}

void TFrm_AddComToLibDlg::SetComName(const QString& AName)
{
    Edt_Name->setText(AName);
    Edt_Name->selectAll();
    Edt_Name->setFocus();
    UpdateYes();
}

QString TFrm_AddComToLibDlg::GetUserLibID() const
{
    return Combo_UserLibs->currentIndex() >= 0 ? Combo_UserLibs->currentData().toString() : QString();
}

bool TFrm_AddComToLibDlg::IsNewLibrary() const
{
    // isHidden tells whether the edit itself was hidden. isVisible would also be false while the
    // dialog is closed, which is when a caller reads the answer after OK.
    return !Edt_AddUserLibName->isHidden();
}

QString TFrm_AddComToLibDlg::NewLibraryName() const
{
    return Edt_AddUserLibName->text().trimmed();
}

QString TFrm_AddComToLibDlg::ComName() const
{
    return Edt_Name->text().trimmed();
}

void TFrm_AddComToLibDlg::UpdateYes()
{
    const bool named = !ComName().isEmpty();
    if (!IsNewLibrary()) {
        Btn_Yes->setEnabled(named && Combo_UserLibs->currentIndex() >= 0);
        return;
    }
    // A library is a folder: its name must be a valid file name without dots.
    const QString lib = NewLibraryName();
    const bool valid = IsValidFileName(Edt_AddUserLibName->text(), true);
    Lbl_PopupContent->setText(MessageTexts[msgUserLibNameErrorByFormatHint]);
    // An empty edit gets no callout, as nothing wrong has been typed yet; the test of the trimmed
    // name below still keeps OK disabled.
    Lbl_PopupContent->setVisible(!valid && !Edt_AddUserLibName->text().isEmpty());
    Btn_Yes->setEnabled(named && !lib.isEmpty() && valid);
}

void TFrm_AddComToLibDlg::Confirm()
{
    if (!Btn_Yes->isEnabled())
        return;
    // In new-library mode the combo has no items, so an empty identifier is stored here.
    GetAppOption()->UserLibAddComLibGuid = GetUserLibID();
    SetModalResult(mrOk);
}

void TFrm_AddComToLibDlg::FormKeyDown(int AKey, const QString& AText, Qt::KeyboardModifiers AShift)
{
    // Enter takes the same path as a click on OK; while OK is disabled the key goes to the base
    // dialog instead.
    if ((AKey == Qt::Key_Return || AKey == Qt::Key_Enter) && Btn_Yes->isEnabled()) {
        Confirm();
        return;
    }
    TFrm_Dialog::FormKeyDown(AKey, AText, AShift);
}
