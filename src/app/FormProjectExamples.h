#pragma once
// Opens a sample project: the samples that fit a platform (and, for phones and tablets,
// a device size) and a category; the chosen sample's file is what the caller opens.
#include "Libs/KvComs/UDialogForm.h"
#include "online/UWireAbstractTemplate.h"

#include <QList>

class TFrame_TemplateZoomer;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TPlatformItemGroup;

class TFrm_ProjectExamples : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_ProjectExamples(QWidget* AOwner = nullptr);

    // The chosen sample's file, valid after OK.
    QString FilePath() const { return FFilePath; }

    TPlatformItemGroup* PlatformGroup() const { return FPlatformGroup; }
    QComboBox* CmbCategory() const { return Cmb_Category; }
    QComboBox* CmbPageSize() const { return Cmb_PageSize; }
    QWidget* LaySize() const { return Lay_Size; }
    QListWidget* LstExamples() const { return Lst_Examples; }
    TFrame_TemplateZoomer* TemplateZoomer() const { return FTemplateZoomer; }
    QLabel* TxtNoExample() const { return Txt_NoExample; }
    QPushButton* BtnOK() const { return Btn_OK; }

protected:
    void InitStringResource() override;
    // Shown: the service's samples are asked for, and listed when they arrive.
    void showEvent(QShowEvent* AEvent) override;

private:
    TFrame_TemplateZoomer* FTemplateZoomer = nullptr;
    bool IsFit(const TAbstractTemplate& ATemplate) const;
    void SelectPlatform(TWirePlatform APlatform);
    void LoadCategories();
    void LoadList();
    void OpenSelected();

    bool FAsked = false;
    TWirePlatform FPlatform = TWirePlatform::WtMobile;
    int FCategoryID = -2;
    int FWidth = 0;
    int FHeight = 0;
    QString FFilePath;
    QList<TAbstractTemplate> FListed;

    TPlatformItemGroup* FPlatformGroup = nullptr;
    QWidget* Rect_Platform = nullptr;
    QLabel* Txt_Platform = nullptr;
    QLabel* Txt_PageCategory = nullptr;
    QComboBox* Cmb_Category = nullptr;
    QWidget* Lay_Size = nullptr;
    QLabel* Txt_Size = nullptr;
    QComboBox* Cmb_PageSize = nullptr;
    QWidget* Rect_List = nullptr;
    QListWidget* Lst_Examples = nullptr;
    QLabel* Txt_NoExample = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
