/*
 * Shows a message in a selectable label above a chosen set of buttons. The constructor already
 * configures the box with sample texts, so it is complete before a caller's own ConfigDlg call
 * replaces them.
 */
#include "Libs/KvComs/FormConfirmDlg.h"

#include <QLabel>

#include "PCommon/Language/UMessageID.h"

TFrm_ConfirmDlg::TFrm_ConfirmDlg(QWidget* AOwner)
    : TFrm_Dialog(AOwner)
{
    FLabel1 = NewMessageLabel(this, QStringLiteral("Label1"), 8);
    FLabel1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resize(500, 200);
    ConfigDlg(TDialogButtonTypes(BtYes) | BtNo | BtCancel, QStringLiteral("Information Text"),
              QStringLiteral("Confirm"));
}

void TFrm_ConfirmDlg::InitStringResource()
{
    setWindowTitle(MessageTexts[msgConfirm]);
}

// Sets both the window's title and the dialog's own title to the same text.
void TFrm_ConfirmDlg::ConfigDlg(TDialogButtonTypes AButtonTypes, const QString& AText, const QString& ATitle)
{
    DoCreateInitia(AButtonTypes, TDialogShortKeyTypes(StReturn) | StEscape, false);
    FLabel1->setText(AText);
    setWindowTitle(ATitle);
    SetTitle(ATitle);
}

#include "moc_FormConfirmDlg.cpp"
