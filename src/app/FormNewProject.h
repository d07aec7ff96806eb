#pragma once
// The new-project dialog: six platform tiles (phone, pad, web, desktop, blank, custom),
// the device list and page size of the chosen platform, landscape, and a team project's
// name; its second page lists the project templates to start from. The main window's
// new-project command shows it and creates the project from its parameters.
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Pages/UWirePagesTypes.h"
#include "Tavren/UWireTypes.h"
#include "online/UWireAbstractTemplate.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class TFrame_TemplateZoomer;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;

// One entry of a device list.
struct TMobileSize {
    QString Title;
    float Width = 0;
    float Height = 0;
    TWireMobileType MobileType = TWireMobileType::wmtNone;
};

// The device lists of the phone and pad tiles (the last entry of each is "Custom") and
// the sizes of the "Others" menu.
std::vector<TMobileSize> MobileAppSizeMap();
std::vector<TMobileSize> PadAppSizeMap();
const std::vector<TMobileSize>& MoreAppSizeMap();

// Downloads a template a dialog's list offers: its entry in AList shows the progress,
// AWhileBusy is disabled until the answer, a failure is shown; ADone gets the local file.
void DownloadListedTemplate(QWidget* AOwner, const TAbstractTemplate& AChosen, QListWidget* AList, QWidget* AWhileBusy,
                            const std::function<void(const QString&)>& ADone);

// A platform tile's picture: the outline of the kind of screen, drawn by us.
QPixmap PlatformPicture(TWirePlatform APlatform);

// The six tiles of the platforms, one selected: a tile's index is its platform's value.
class TPlatformItemGroup : public QObject {
    Q_OBJECT
public:
    explicit TPlatformItemGroup(QWidget* AContent);
    // A tile of 104 x 120 at column x 124 + 10, row x 140 + 20.
    QAbstractButton* AddItem(const QPixmap& AImage, const QString& ATitle, int AColumn, int ARow);
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int AValue);
    TWirePlatform GetWirePlatform() const;
    QAbstractButton* Item(int AIndex) const;
    // The tile's name, elided to the tile's width with the whole name as its tooltip.
    void SetItemTitle(int AIndex, const QString& ATitle);
    // The tiles in one row across the content, AItemWidth wide and as high as the content:
    // tile i + 1 starts the content's width / count (rounded, halves to even) after tile i.
    // The row follows the content's later resizes.
    void RefreshContent(int AItemWidth);
    int Count() const { return int(FItems.size()); }
    std::function<void(TPlatformItemGroup*, int ANew, int AOld)> OnSelectedChange;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void LayOutRow();
    QWidget* FContent;
    std::vector<QAbstractButton*> FItems;
    std::vector<QString> FTitles;   // whole, as given
    int FSelectedIndex = 0;
    int FRowItemWidth = 0;   // 0: the tiles keep their grid
};

class TFrm_NewProject2 : public TFrm_Dialog {
    Q_OBJECT
public:
    // The modal result that opens a downloaded template project.
    static constexpr int KOpenTemplateResult = 11;

    explicit TFrm_NewProject2(QWidget* AOwner = nullptr);
    ~TFrm_NewProject2() override;

    TWireProjectParams ProjectParams() const { return GetProjectParams(); }
    void SetProjectPlatform(TWirePlatform AValue);
    void SetNewProjectType(TWireProjectType AValue);
    QString FilePath() const { return FFilePath; }

    // What tests and the window read.
    TPlatformItemGroup* PlatformGroup() const { return FPlatformGroup; }
    TWirePlatform SelectedPlatform() const { return FPlatform; }
    QComboBox* CmbMobilePageSize() const { return Cmb_MobilePageSize; }
    QSpinBox* EdtWidth() const { return Edt_Width; }
    QSpinBox* EdtHeight() const { return Edt_Height; }
    QCheckBox* ChkLandscape() const { return Chk_landscape; }
    QPushButton* LabMoreAppSize() const { return Lab_MoreAppSize; }
    QMenu* PopMoreAppSize() const { return Pop_MoreAppSize; }
    QWidget* LayPageSize() const { return Lay_PageSize; }
    QWidget* LayCustomSize() const { return Lay_CustomSize; }
    QWidget* LayScreenO() const { return Lay_screenO; }
    QWidget* LayTitle() const { return Lay_Title; }
    QLineEdit* EdtTitle() const { return Edt_Title; }
    QWidget* LayNew() const { return Lay_New; }
    QWidget* LayTemplate() const { return Lay_Template; }
    QPushButton* BtnOK() const { return Btn_OK; }
    QPushButton* BtnCancel() const { return Btn_Cancel; }
    QComboBox* CmbCategory() const { return Cmb_Category; }
    QListWidget* LstTemplate() const { return Lst_Template; }
    TFrame_TemplateZoomer* TemplateZoomer() const { return FTemplateZoomer; }
    QLabel* LabTemplateNone() const { return Lab_TemplateNone; }
    TWireMobileType MobileType() const { return FMobileType; }

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    void done(int AResult) override;

private:
    TFrame_TemplateZoomer* FTemplateZoomer = nullptr;
    void ResizePanelTo(int AWidth, int AHeight);
    void InitPlatformGroup();
    void InitMoreAppSizeMenu();
    void OnPlatformSelectedChange(int ANew, int AOld);
    void ApplyPlatform(int AIndex);
    void Cmb_MobilePageSizeChange();
    void LoadLastPlatformSize(TWirePlatform APlatform, int ADefaultWidth, int ADefaultHeight);
    void SaveLastPlatformSize(TWirePlatform APlatform);
    void SetBoxes(int AWidth, int AHeight);
    void FocusWidth();
    QSize GetInputPageSize() const;
    TWireProjectParams GetProjectParams() const;
    void Btn_CancelClick();
    void LoadTemplateCategories();
    void LoadTemplateList();
    bool IsTemplateMatched(const TAbstractTemplate& ATemplate) const;
    // The template of the selected entry (the blank one at row 0), or none.
    const TAbstractTemplate* SelectedTemplate() const;
    void Mu_OpenClick();
    // A team project's name: empty or not a valid file name is refused with a bubble.
    bool CheckTitle();

    TPlatformItemGroup* FPlatformGroup = nullptr;
    TWireProjectParams FProjectParams;
    TWirePlatform FProjectPlatform = TWirePlatform::WtMobile;
    TWirePlatform FPlatform = TWirePlatform::WtMobile;
    TWireProjectType FProjectType = TWireProjectType::ptPersonalProject;
    TWireMobileType FMobileType = TWireMobileType::wmtNone;
    int FOldMobilePageSizeSelIndex = 0;
    int FOldPadPageSizeSelIndex = 0;
    int FWidth = 0;
    int FHeight = 0;
    bool FIsLandscapte = false;
    int FCategoryID = 1;
    QString FFilePath;
    // The listed entries, row by row: the blank project first.
    QList<TAbstractTemplate> FListed;
    // Set while the tiles change by program, not by the user: no size is stored then.
    bool FSettingPlatform = false;

    QWidget* Lay_Background = nullptr;
    QWidget* Lay_New = nullptr;
    QWidget* Rect_Platform = nullptr;
    QWidget* Lay_Title = nullptr;
    QLabel* Lab_Title = nullptr;
    QLineEdit* Edt_Title = nullptr;
    QWidget* Lay_PageSize = nullptr;
    QLabel* Lab_PageSize = nullptr;
    QComboBox* Cmb_MobilePageSize = nullptr;
    QWidget* Lay_CustomSize = nullptr;
    QWidget* Lay_W = nullptr;
    QWidget* Lay_H = nullptr;
    QLabel* Lab_W = nullptr;
    QLabel* Lab_H = nullptr;
    QSpinBox* Edt_Width = nullptr;
    QSpinBox* Edt_Height = nullptr;
    QPushButton* Lab_MoreAppSize = nullptr;
    QMenu* Pop_MoreAppSize = nullptr;
    QWidget* Lay_screenO = nullptr;
    QLabel* Lab_screenO = nullptr;
    QCheckBox* Chk_landscape = nullptr;
    QWidget* Lay_Template = nullptr;
    QLabel* Img_Category = nullptr;
    QComboBox* Cmb_Category = nullptr;
    QListWidget* Lst_Template = nullptr;
    QLabel* Lab_TemplateNone = nullptr;
    QMenu* Pop_Template = nullptr;
    QAction* Mu_Open = nullptr;
    QAction* Mu_View = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
