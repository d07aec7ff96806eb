#pragma once
// A question with a "don't prompt again" check box and an optional help link.
#include "Libs/KvComs/UDialogForm.h"

class QCheckBox;

class TFrm_PromptAgain : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_PromptAgain(QWidget* AOwner = nullptr);
    void ConfigDlg(TDialogButtonTypes AButtonTypes);

    QString HelpUrl() const { return FHelpUrl; }
    void SetHelpUrl(const QString& AValue) { FHelpUrl = AValue; }
    QString HelpText() const { return FHelpText; }
    void SetHelpText(const QString& AValue);
    void SetText(const QString& AValue);

    QLabel* Text1() const { return FText1; }
    QWidget* Lay_Help() const { return FLay_Help; }
    QLabel* Lab_Help() const { return FLab_Help; }
    QCheckBox* CheckBox() const { return FCheckBox; }

    // True while the user wants to see this prompt again.
    bool IsPromptAgain = true;

protected:
    void InitStringResource() override;

private:
    QLabel* FText1 = nullptr;
    QWidget* FLay_Help = nullptr;
    QLabel* FImg_help = nullptr;
    QLabel* FLab_Help = nullptr;
    QCheckBox* FCheckBox = nullptr;
    QString FHelpUrl;
    QString FHelpText;
};
