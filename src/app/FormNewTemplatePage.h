#pragma once
// Adds pages from a page template: the templates that fit the open project (its platform,
// and for phones and tablets its page width), by function or found by title; the chosen
// template's file is what the caller imports.
#include "Libs/KvComs/UDialogForm.h"
#include "online/UWireAbstractTemplate.h"

#include <QList>

class TFrame_TemplateZoomer;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TProjectManager;

class TFrm_NewTemplatePage : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_NewTemplatePage(QWidget* AOwner = nullptr);
    ~TFrm_NewTemplatePage() override;

    void SetProjectManager(TProjectManager* AValue);
    // The chosen template's file, valid after OK.
    QString FilePath() const { return FFilePath; }

    QComboBox* CmbCategory() const { return Cmb_Category; }
    QLineEdit* EdtSearch() const { return Edt_Search; }
    QPushButton* BtnSearch() const { return Btn_Search; }
    QListWidget* LstTemplate() const { return Lst_Template; }
    TFrame_TemplateZoomer* TemplateZoomer() const { return FTemplateZoomer; }
    QLabel* TxtNoTemplate() const { return Txt_NoTemplate; }
    QPushButton* BtnOK() const { return Btn_OK; }
    QPushButton* BtnCancel() const { return Btn_Cancel; }

protected:
    void InitStringResource() override;
    // Shown: the service's page templates are asked for, and listed when they arrive.
    void showEvent(QShowEvent* AEvent) override;

private:
    TFrame_TemplateZoomer* FTemplateZoomer = nullptr;
    bool IsFit(const TAbstractTemplate& ATemplate, const QString& ASearch) const;
    void LoadCategories();
    void LoadTemplateList(const QString& ASearch);
    void OpenSelected();

    bool FAsked = false;
    int FFuncID = -2;
    TProjectManager* FProjectManger = nullptr;
    QString FFilePath;
    QList<TAbstractTemplate> FListed;

    QLabel* Txt_Category = nullptr;
    QComboBox* Cmb_Category = nullptr;
    QLineEdit* Edt_Search = nullptr;
    QPushButton* Btn_Search = nullptr;
    QWidget* Rect_List = nullptr;
    QListWidget* Lst_Template = nullptr;
    QLabel* Txt_NoTemplate = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
