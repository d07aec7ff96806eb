#pragma once
// The box that asks for a new name of a team project (its top item in the page tree).
#include "Libs/KvComs/UDialogForm.h"

class QLabel;
class QLineEdit;

class TFrm_ProjectRenameDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    static constexpr int KMaxTitleLength = 60;

    explicit TFrm_ProjectRenameDlg(QWidget* AOwner = nullptr);

    // Puts the name into the edit and gives it the focus.
    void SetProjectTilte(const QString& AValue);
    // The name typed, without blanks around it.
    QString GetProjectTilte() const;
    QLineEdit* Edit() const { return FEdt_ProjectTitle; }

protected:
    void InitStringResource() override;

private:
    // OK only for a name that is not empty and is a valid file name; a bad one is shown.
    void Validate();

    QWidget* FLay_Background = nullptr;
    QLabel* FTxt_InputHint = nullptr;
    QLineEdit* FEdt_ProjectTitle = nullptr;
};
