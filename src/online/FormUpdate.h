#pragma once
// The update dialog (release notes, then the download of a major update) and the notice
// that slides into the main window's lower right corner when a quietly downloaded update
// is ready. Both write the user's skip choice into the options; neither runs anything it
// downloaded: the dialog hands the checked file back, the notice calls the manager.
#include "Libs/KvComs/UDialogForm.h"
#include "online/UUpdateManager.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TFileDownload;

class TUpdateForm : public TFrm_Dialog {
    Q_OBJECT
public:
    TUpdateForm(QWidget* AParent, const TUpdateEntity& AEntity);

    // The downloaded and checked file, valid when the dialog closed with OK.
    QString SavePath() const { return FSavePath; }
    bool IsDownloading() const { return FDownload != nullptr; }

    QCheckBox* ChkAutoUpdate() const { return chk_AutoUpdate; }
    QLabel* LblVersion() const { return Lbl_Version; }
    QPlainTextEdit* MemContent() const { return Mem_Content; }
    QPushButton* BtnGotoHomePage() const { return Btn_GotoHomePage; }
    QPushButton* BtnSkipThisVersion() const { return Btn_SkipThisVersion; }
    QPushButton* BtnUpdateNow() const { return btn_UpdateNow; }
    QLabel* LblDownloading() const { return Lbl_downloading; }
    QProgressBar* PrgDownloading() const { return Prg_Downlading; }
    QPushButton* BtnCancel() const { return Btn_cancel; }

protected:
    void InitStringResource() override;
    void reject() override;

private:
    void GotoHomePage();
    void UpdateNow();
    // Ends a running download; true when there was one.
    bool CancelDownload();
    // Asked before a running download is given up: true to give it up.
    bool ConfirmCancel();

    TUpdateEntity FEntity;
    QPointer<TFileDownload> FDownload;
    QString FSavePath;
    bool FSucceeded = false;

    QWidget* Lay_UpdateInfo = nullptr;
    QCheckBox* chk_AutoUpdate = nullptr;
    QLabel* Lbl_Version = nullptr;
    QPlainTextEdit* Mem_Content = nullptr;
    QPushButton* Btn_GotoHomePage = nullptr;
    QPushButton* Btn_SkipThisVersion = nullptr;
    QPushButton* btn_UpdateNow = nullptr;
    QWidget* Lay_Download = nullptr;
    QLabel* Lbl_downloading = nullptr;
    QProgressBar* Prg_Downlading = nullptr;
    QPushButton* Btn_cancel = nullptr;
};

class TFrame_MinorVersionUpdate : public QWidget {
    Q_OBJECT
public:
    static constexpr int KWidth = 400;
    static constexpr int KHeight = 90;
    static constexpr int KNotesHeight = 244;

    explicit TFrame_MinorVersionUpdate(QWidget* AForm);

    void SetUpdateEntity(const TUpdateEntity& AEntity);
    // Places the notice below the form's bottom edge and starts sliding it up.
    void AniShow();
    // One step of the slide: up by AStep until the top reaches the form's height minus the
    // notice's height minus 50; false once there (then kept inside the form).
    bool Tick(int AStep);
    // Frees the notice a moment later.
    void Close();
    std::function<void()> FOnImmediateUpdate;

    QLabel* LabRecommand() const { return Lab_recommand; }
    QPushButton* LabIgnoreThis() const { return Lab_IgnoreThis; }
    QPushButton* LabViewNotes() const { return Lab_ViewNotes; }
    QPushButton* RectUpdateButton() const { return Rect_UpdateButton; }
    QPlainTextEdit* MemNotes() const { return Mem_Notes; }
    QTimer* TimerFormAni() const { return Timer_FormAni; }
    QTimer* TimerNotesAni() const { return Timer_NotesAni; }

private:
    void IgnoreThis();
    void ViewNotes();
    // Moves the notice back inside the form where it lies beyond it.
    void KeepInside();

    TUpdateEntity FEntity;
    QLabel* Lab_Info = nullptr;
    QLabel* Lab_recommand = nullptr;
    QPushButton* Lab_IgnoreThis = nullptr;
    QPushButton* Lab_ViewNotes = nullptr;
    QPushButton* Rect_UpdateButton = nullptr;
    QPlainTextEdit* Mem_Notes = nullptr;
    QTimer* Timer_FormAni = nullptr;
    QTimer* Timer_NotesAni = nullptr;
};
