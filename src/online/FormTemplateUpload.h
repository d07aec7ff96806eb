#pragma once
// Collects the title, category and description for uploading the open project as a
// sample or a template; the caller adds what the project says (platform, size, pages).
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Pages/UWireProjectFragment.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFrm_TemplateUpload : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_TemplateUpload(QWidget* AOwner = nullptr);

    // The title follows the kind; the categories are those of the kind on offer.
    void SetTemplateType(TWireTemplateType AValue);
    TWireTemplateType TemplateType() const { return FTemplateType; }
    // The trimmed title and description, and the chosen category's ID.
    TTemplateUploadOptions Options() const;

    QLineEdit* EdtTitle() const { return Edt_Title; }
    QComboBox* CmbType() const { return Cmb_Type; }
    QPlainTextEdit* MemDescription() const { return Mem_Description; }
    QPushButton* BtnUpload() const { return Btn_Upload; }
    QPushButton* BtnCancel() const { return Btn_Cancel; }

protected:
    void InitStringResource() override;

private:
    TWireTemplateType FTemplateType = TWireTemplateType::ttProjectTemplate;
    QLabel* Txt_Title = nullptr;
    QLineEdit* Edt_Title = nullptr;
    QLabel* Txt_Type = nullptr;
    QComboBox* Cmb_Type = nullptr;
    QLabel* Txt_Description = nullptr;
    QPlainTextEdit* Mem_Description = nullptr;
    QPushButton* Btn_Upload = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
