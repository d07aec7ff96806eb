#pragma once
// The export-image dialog: target folder, scope, format and quality, zoom or target width,
// transparency, device shell, border, outside and comment components, the content area
// with margins and hidden pages, with a live preview of the current page drawn with those
// choices. The choices are remembered in the export section of the options.
#include <QString>
#include <functional>
#include <memory>

#include "Libs/KvComs/UDialogForm.h"
#include "PWirefold/Export/UExportUtils.h"
#include "PWirefold/Export/UWirePageworkerExportBitmapUtil.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TKvCheckBox;
class TKvRadioButton;
class TKvSpinBox;
class TProjectManager;
class TWirePageWorker;

// What the dialog's controls hold, for the two platform rules below.
struct TExportImageChoices {
    QString FilePath;
    TProjectTreeScope Scope = TProjectTreeScope::esSelNodes;
    int PageNumbers = 0;
    int ZoomScale = 1;  // 1, 2 or 3
    bool Custom = false;
    float CustomWidth = 0;
    bool Transparent = false;
    bool OpenFolder = false;
    bool ShowFrame = false;
    bool IOS = true;
    bool AddBorder = false;
    bool IncludeOverComs = false;
    bool IncludeComment = false;
    bool Jpg = false;
    float Quality = 80;
    bool ContainChildPage = false;
    bool EffectiveArea = false;
    TBounds Margin;
    bool ShowHidePages = false;
    bool ShowNodeParentHidden = false;
    bool ShowIndexTitle = false;
};

namespace ExportImage {
// The export's setting for the platform.
TExportPictureSetting SettingOf(TWirePlatform APlatform, const TExportImageChoices& AChoices);
// The preview's snapshot options for the platform at the preview scale.
TExportOptions PreviewOptionsOf(TWirePlatform APlatform, const TExportImageChoices& AChoices, float AScale);
// The folder the target edit settles on: the text (its folder when it names a file), the
// remembered folder, or Documents; an existing folder or Documents.
QString ResolveTargetFolder(const QString& AText, const QString& ARemembered);
// How the Browse button asks for a folder (title, start folder); empty when cancelled.
// Tests replace it; an empty function restores the folder dialog.
using TFolderChooser = std::function<QString(QWidget* AParent, const QString& ATitle, const QString& AStart)>;
void SetFolderChooser(TFolderChooser AChooser);
} // namespace ExportImage

class TFrm_ExportImage : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_ExportImage(QWidget* AOwner = nullptr);
    ~TFrm_ExportImage() override;

    TWirePageWorker* PageWorker() const { return FPageWorker; }
    void SetPageWorker(TWirePageWorker* AValue);
    TProjectManager* ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager* AValue);
    // Read from the controls each time.
    TExportPictureSetting Setting() const;
    // Stores every remembered choice in the export options.
    void SaveToHistory();

    TExportImageChoices Choices() const;
    TProjectTreeScope ExportScope() const { return FExportScope; }
    int PageNumbers() const { return FPageNumbers; }
    const QImage& PreviewImage() const { return FPreviewImage; }
    const QString& Extension() const { return Extension_; }

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    TWirePlatform Platform() const;
    void LoadHistory();
    void RefreshPreview();
    void RefreshTarget();
    void ScopeChange();
    void ShowFrameChange();
    void JpgChange();
    void CustomChange();
    void EffectiveAreaChange();
    void ShowHidePagesChange();
    void Confirm();
    void BrowseFolder();

    TWirePageWorker* FPageWorker = nullptr;
    TProjectManager* FProjectManager = nullptr;
    float FZoomScale = 1;
    TProjectTreeScope FExportScope = TProjectTreeScope::esSelNodes;
    int FPageNumbers = 0;
    TExportOptions FOptions;
    bool IsShow = false;
    QString Extension_ = QStringLiteral(".png");
    QImage FPreviewImage;

    QLabel* label_export_position = nullptr;
    QLineEdit* edt_FilePath = nullptr;
    QPushButton* btn_OpenFile = nullptr;
    TKvCheckBox* chk_Transparent = nullptr;
    TKvCheckBox* chk_OpenFolder = nullptr;
    QWidget* Lay_Facade = nullptr;
    TKvCheckBox* Chk_ShowFrame = nullptr;
    QWidget* Lay_FaceType = nullptr;
    TKvRadioButton* Rb_IOS = nullptr;
    TKvRadioButton* Rb_Android = nullptr;
    QWidget* Layout_Border = nullptr;
    TKvCheckBox* Chk_AddBorder = nullptr;
    TKvCheckBox* chk_IncludeOverComs = nullptr;
    TKvCheckBox* chk_IncludeCommentCom = nullptr;
    TKvCheckBox* Chk_ShowHidePages = nullptr;
    QWidget* Lay_ShowNodeParentHidden = nullptr;
    TKvCheckBox* Chk_ShowNodeParentHidden = nullptr;
    QLabel* Lab_ExportScope = nullptr;
    TKvRadioButton* RadioButton_Selected = nullptr;
    TKvRadioButton* RadioButton_AllProject = nullptr;
    TKvCheckBox* Chk_ContianChildPage = nullptr;
    QWidget* Lyt_Scale = nullptr;
    QLabel* Lbl1 = nullptr;
    TKvRadioButton* RadioBtn_OneScale = nullptr;
    TKvRadioButton* RadioBtn_TwoScale = nullptr;
    TKvRadioButton* RadioBtn_ThreeScale = nullptr;
    TKvRadioButton* Rb_Custom = nullptr;
    QWidget* Lay_CustomSize = nullptr;
    QLabel* Lab_CustomWidth = nullptr;
    TKvSpinBox* Sp_CustomWidth = nullptr;
    QWidget* Lyt_ImgType = nullptr;
    QLabel* Lbl2 = nullptr;
    TKvRadioButton* Rb_PNG = nullptr;
    TKvRadioButton* Rb_JPG = nullptr;
    QWidget* Lyt_Quality = nullptr;
    QLabel* Lbl3 = nullptr;
    TKvSpinBox* LSB_Quality = nullptr;
    QWidget* Layout7 = nullptr;
    QWidget* Layout9 = nullptr;
    QLabel* Lab_Margin = nullptr;
    QLabel* Lab_Top = nullptr;
    QLabel* Lab_Bottom = nullptr;
    QLabel* Lab_Left = nullptr;
    QLabel* Lab_Right = nullptr;
    TKvSpinBox* SpinBox_MarginTop = nullptr;
    TKvSpinBox* SpinBox_MarginBottom = nullptr;
    TKvSpinBox* SpinBox_MarginRight = nullptr;
    TKvSpinBox* SpinBox_MarginLeft = nullptr;
    QWidget* Layout10 = nullptr;
    TKvCheckBox* Chk_ExportEffectiveArea = nullptr;
    QWidget* Rect_Preview = nullptr;
    QLabel* Img_Preview = nullptr;
};
