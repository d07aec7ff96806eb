#pragma once
// The message box behind TAlert's plain boxes: a message and a chosen set of buttons.
#include "Libs/KvComs/UDialogForm.h"

class TFrm_ConfirmDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_ConfirmDlg(QWidget* AOwner = nullptr);
    void ConfigDlg(TDialogButtonTypes AButtonTypes, const QString& AText, const QString& ATitle);
    QLabel* Label1() const { return FLabel1; }

protected:
    void InitStringResource() override;

private:
    QLabel* FLabel1 = nullptr;
};
