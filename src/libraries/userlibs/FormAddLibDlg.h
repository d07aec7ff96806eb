#pragma once
// Asks for a library's name, description and thumbnail: to create a library, or filled
// from one to edit it. OK answers mrOk only when something changed.
#include <QImage>

#include "Libs/KvComs/UDialogForm.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TWireUserLibAsset;
class TWireUserLibGroup;

class TFrm_AddLibDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_AddLibDlg(QWidget* AOwner = nullptr);
    // Edit mode: the library's texts and thumbnail.
    void SetUserLib(TWireUserLibAsset* ALib);
    QString LibName() const;
    QString LibDescription() const;
    bool IsThumbMotified() const { return FIsThumbMotified; }
    // The picture chosen as thumbnail (made square); the shown one when none was chosen.
    QImage Thumb() const { return FThumb; }
    // The file the thumbnail was read from; empty when none was chosen.
    QString ThumbPath() const { return FThumbPath; }

    QLineEdit* Edt_Name = nullptr;
    QPlainTextEdit* Memo_Description = nullptr;
    QToolButton* Img_Thumb = nullptr;
    QPushButton* Btn_Yes = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    // The callout that says why a name is refused.
    QLabel* Lbl_PopupContent = nullptr;

    static constexpr int kMaxNameLength = 50;
    static constexpr int kMaxDescriptionLength = 200;
    static constexpr int kThumbSide = 150;

protected:
    void InitStringResource() override;
    void FormKeyDown(int AKey, const QString& AText, Qt::KeyboardModifiers AShift) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void UpdateYes();
    void PickThumb();
    void ShowThumb(const QImage& AImage);
    void Confirm();
    QLabel* FLab_Name = nullptr;
    QLabel* FLab_Description = nullptr;
    QLabel* FLab_Thumb = nullptr;
    QString FLibName;
    QString FLibDescription;
    QString FThumbPath;
    QImage FThumb;
    bool FIsThumbMotified = false;
};

// Edits the library in the dialog over AParent and stores what the user changed: name,
// description and thumbnail. A failure to store is told to the user. True when the
// library changed.
bool EditUserLibInDialog(QWidget* AParent, TWireUserLibGroup& AGroup, TWireUserLibAsset* ALib);
