/*
 * Declares the dialog whose widgets are built once by the constructor and refilled by each
 * ConfigDlg call; the accessors hand out those same widgets, which stay the dialog's own.
 */
#pragma once
// A message box with an optional link under the message.
#include "Libs/KvComs/UDialogForm.h"

class TFrmAlert : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrmAlert(QWidget* AOwner = nullptr);
    void ConfigDlg(TDialogButtonTypes AButtonTypes, const QString& AText, const QString& ATitle,
                   const QString& ALinkText, const QString& ALinkURL);
    QLabel* Lab_Content() const { return FLab_Content; }
    QWidget* Layout2() const { return FLayout2; }
    QLabel* Text_Link() const { return FText_Link; }
    QString LinkURL() const { return FLinkURL; }

private:
    QLabel* FLab_Content = nullptr;
    QWidget* FLayout2 = nullptr;
    QLabel* FText_Link = nullptr;
    QString FLinkURL;
};
