#pragma once
// One library in the library manager dialog: its thumbnail, name, description and owner,
// with the operations that fit it (show in "My libraries", edit, export, upload, share,
// sync, delete or unsubscribe). A cloud operation covers the list with the dialog's busy
// layer until its answer, which a toast reports.
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class TWireUserLibAsset;
struct TWireUserLibInfo;

// Which row controls a library shows, from its flags and the signed-in user's address.
struct TUserLibRowButtons {
    bool Edit = false;
    bool Sync = false;
    bool Export = false;
    bool Delete = false;
    bool Publish = false;
    bool Share = false;
    bool Show = false;
    bool ShowChecked = false;
    bool Owner = false;      // owner title and address
    bool ShareCount = false;
    bool PublicBadge = false;
    bool StruckOut = false;  // deleted on the cloud: name struck out, texts greyed
};
TUserLibRowButtons UserLibRowButtons(const TWireUserLibInfo& AInfo, const QString& AUserEmail);

class TFrame_UserLibItem : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_UserLibItem(QWidget* AParent = nullptr);
    TWireUserLibAsset* UserLib() const { return FUserLib; }
    void SetUserLib(TWireUserLibAsset* ALib);
    // Tells the dialog that the row of that name is gone (its library was deleted).
    std::function<void(const QString& ARowName)> OnDelete;
    // Shows or hides the dialog's busy layer while a cloud request runs.
    std::function<void(bool AShow)> ShowShade;

    QLabel* Img_Thumb = nullptr;
    QLabel* Img_IsPublic = nullptr;
    QLabel* Lab_Name = nullptr;
    QLabel* Lab_Description = nullptr;
    QLabel* Lab_OwnerTitle = nullptr;
    QLabel* Lab_OwnerEmail = nullptr;
    QLabel* Lab_Sharecount = nullptr;
    QCheckBox* Chk_LibShow = nullptr;
    QToolButton* Btn_Edit = nullptr;
    QToolButton* Btn_Export = nullptr;
    QToolButton* Btn_Sync = nullptr;
    QToolButton* Btn_Delete = nullptr;
    QPushButton* Btn_Publish = nullptr;
    QPushButton* Btn_Share = nullptr;

private:
    void InitStringResource();
    void LoadLibInfo();
    void UpdateRowButtons();
    void ShowChanged(bool AShow);
    void EditLib();
    void ExportLib();
    void DeleteLib();
    void PublishLib();
    void ShareLib();
    void SyncLib();
    void Shade(bool AShow);
    // The answer of a cloud request started by this row (the row may be gone by then).
    void Answered(int ACode, const QString& AMessage, const QString& ASucceeded);
    TWireUserLibAsset* FUserLib = nullptr;
    bool FIsShowShareDlg = false;
    bool FIsShow = false;
    bool FIsShowEditDlg = false;
};
