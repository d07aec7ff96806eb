/*
 * Declares the upload dialog as a passive view. The dialog owns the presenter and lends it out
 * through Presenter(), while results come back through the IVexoView overrides, which cover list
 * refreshes, upload progress, messages and waiting. The public accessors hand out the dialog's own
 * widgets as plain pointers, so outside code can read and drive the controls without taking them
 * over. TVexoProjectManager is the short way in for callers that have only a parent widget and a
 * project manager.
 */
#pragma once
// The dialog that uploads the open project to the hand-off service: a team box, a tree
// box of the team's projects (inside app sets), a box of prototype names, buttons to
// refresh, to create a project and to upload, a progress panel, a result panel and a tip
// for users without a team. The presenter holds the flow; the dialog is its view.
#include "Libs/KvComs/UDialogForm.h"
#include "online/UVexoPresenter.h"

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TProjectManager;
class TTreeViewComboBox;

// TFrm_Dialog has to stay first in the base list: Qt's meta-object compiler expects the QObject
// base there, and IVexoView is a plain interface beside it.
class TForm_UploadVexo : public TFrm_Dialog, public IVexoView {
    Q_OBJECT
public:
    explicit TForm_UploadVexo(QWidget* AOwner = nullptr);
    ~TForm_UploadVexo() override;

    // The project whose saved file is uploaded.
    void SetProjectManager(TProjectManager* AValue) { FProjectManager = AValue; }
    TProjectManager* ProjectManager() const { return FProjectManager; }
    // Lends the presenter only; the unique_ptr keeps ownership, so the result must not be deleted
    // or kept beyond the life of the dialog.
    TVexoPersenter* Presenter() const { return FPersenter.get(); }

    // IVexoView
    void RefreshTeamList() override;
    void RefreshProjectList() override;
    void RefreshSubProjectList() override;
    void ShowUploadProgress(int APercent) override;
    void ShowUploadSuccess(const QString& AText) override;
    void ShowNotice(const QString& AText) override;
    void ShowUploadError(const QString& AText) override;
    void ShowError(const QString& AText) override;
    void ShowWaiting(bool AWaiting) override;

    QComboBox* CmbTeam() const { return Cmb_Team; }
    TTreeViewComboBox* ProjectBox() const { return FProjectCombBox; }
    TTreeViewComboBox* PathBox() const { return FPathComboBox; }
    QComboBox* CmbSubProject() const { return Cmb_SubProjet; }
    QToolButton* BtnAddNewProject() const { return Btn_AddNewProject; }
    QToolButton* BtnRefreshProjects() const { return Btn_RefreshProjects; }
    QToolButton* BtnRefreshSubProject() const { return Btn_RefreshSubProject; }
    QPushButton* BtnUpload() const { return Btn_Upload; }
    QPushButton* BtnCancel() const { return Btn_Cancel; }
    QWidget* PnlProgress() const { return Pnl_Progress; }
    QProgressBar* ProgressUpload() const { return Progress_Upload; }
    QWidget* PnlMessage() const { return Pnl_Message; }
    QLabel* LabMsg() const { return Lab_Msg; }
    QLabel* LabSupport() const { return Lab_Support; }
    QPushButton* BtnCheckProject() const { return Btn_CheckProject; }
    QPushButton* BtnCancelCheck() const { return Btn_CancelCheck; }
    QWidget* LayCreateProject() const { return Lay_CreateProject; }
    QLineEdit* EdtProjectName() const { return Edt_ProjectName; }
    QPushButton* BtnCreate() const { return Btn_Create; }
    QPushButton* BtnCancelCreateProject() const { return Btn_CancelCreateProject; }
    QWidget* LayNoTeamTips() const { return Lay_NoTeamTips; }
    QPushButton* BtnActive() const { return Btn_Active; }
    QWidget* LayWait() const { return Lay_Wait; }

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    // Qt calls this only for objects on which the dialog was installed as a filter; a true result
    // stops the event before it reaches the watched object.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void UpdateButtons();
    void ShowOver(QWidget* ALayer);
    void ShowMessagePanel(bool ASuccess, const QString& AText);
    void DoShowCreateNewProjectPanel();
    void HideCreateProjectPanel(bool AClearName);
    void UploadClick();
    void ActiveClick();

    // As a member, the presenter is destroyed before the base class deletes the remaining child
    // widgets.
    std::unique_ptr<TVexoPersenter> FPersenter;
    TProjectManager* FProjectManager = nullptr;
    // Both flags start false, so a new dialog counts as neither signed in nor activated until its
    // code says otherwise.
    bool FSignedIn = false;
    bool FActivated = false;

    // The widget pointers from here on start null and do not own what they point to through C++;
    // deletion is left to Qt's parent and child tree.
    QWidget* FBody = nullptr;
    QComboBox* Cmb_Team = nullptr;
    QLabel* Txt_Team = nullptr;
    QLabel* Txt_Project = nullptr;
    QWidget* Lay_Projects = nullptr;
    TTreeViewComboBox* FProjectCombBox = nullptr;
    QToolButton* Btn_AddNewProject = nullptr;
    QToolButton* Btn_RefreshProjects = nullptr;
    QLabel* Txt_SubProject = nullptr;
    QComboBox* Cmb_SubProjet = nullptr;
    QToolButton* Btn_RefreshSubProject = nullptr;
    QPushButton* Btn_Upload = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    QWidget* Pnl_Progress = nullptr;
    QProgressBar* Progress_Upload = nullptr;
    QLabel* Lab_Upload = nullptr;

    QWidget* Pnl_Message = nullptr;
    QLabel* Img_Success = nullptr;
    QLabel* Img_Error = nullptr;
    QLabel* Lab_Msg = nullptr;
    QLabel* Lab_Support = nullptr;
    QPushButton* Btn_CheckProject = nullptr;
    QPushButton* Btn_CancelCheck = nullptr;

    QWidget* Lay_CreateProject = nullptr;
    QLabel* Txt_CreateTitle = nullptr;
    QLabel* Txt_ProjectName = nullptr;
    QLineEdit* Edt_ProjectName = nullptr;
    QLabel* Txt_Path = nullptr;
    QWidget* Lay_Path = nullptr;
    // A separate widget from FProjectCombBox although of the same type, so a choice made in one
    // does not show in the other unless code carries it over.
    TTreeViewComboBox* FPathComboBox = nullptr;
    QPushButton* Btn_Create = nullptr;
    QPushButton* Btn_CancelCreateProject = nullptr;
    QToolButton* Btn_CloseCreate = nullptr;

    QWidget* Lay_NoTeamTips = nullptr;
    QLabel* Tx_NoTeam = nullptr;
    QPushButton* Btn_Active = nullptr;

    QWidget* Lay_Wait = nullptr;
};

// Opens the upload dialog for the open project.
class TVexoProjectManager {
public:
    // Static and without state, so callers need no object of this class.
    static void Execute(QWidget* AParent, TProjectManager* AProjectManager);
};
