#pragma once
// "My collaboration projects": the user's team projects, those of the local store that
// were never uploaded and those the team service lists, with type, last update, share
// address, view code, password and state. Per row the user opens (downloads) a project,
// publishes or unpublishes it, sets its share password, copies or opens its address,
// sees its revisions, removes it, notifies reviewers, sees its contributors and replaces
// the local copy with the service's. What a row offers follows the user's team rights.
#include "Libs/KvComs/KvElidedLabel.h"
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Access/UOperationTypes.h"
#include "cloud/teamsync/UEnterprise.TeamManager.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTimer;

// The row actions, in the order of the buttons' tags.
enum class TSyncProjectAction {
    paPublished, paPassword, paCopyURL, paCheck, paDownload, paHistory, paRemove, paReview, paTeam, paReplace
};

// The team right an action needs.
TOperationName ActionOperation(TSyncProjectAction AAction);
// Whether the user may run the action on the project: with team access the project's
// team decides; without it everything but removing another's project is allowed.
bool IsTeamProjectActionAllowed(const TProjectInfo& AProject, TSyncProjectAction AAction, bool AIsAlertPrompt);

// One row: the project's cells and its buttons.
class TFrameProjectItemRender : public QWidget {
    Q_OBJECT
public:
    static constexpr int KColumnWidths[10] = {175, 80, 140, 175, 90, 100, 100, 50, 140, 0};

    explicit TFrameProjectItemRender(QWidget* AParent = nullptr);
    ~TFrameProjectItemRender() override;
    // The row takes the record over and follows its changes.
    void SetProjectInfo(std::unique_ptr<TProjectInfo> AValue);
    TProjectInfo* ProjectInfo() const { return FProjectInfo.get(); }
    void SetSelected(bool AValue);
    // Applies the record and the user's rights again.
    void Refresh();

    std::function<void(TProjectInfo*, TSyncProjectAction)> OnProjectAction;

    TKvElidedLabel* Lab_Name = nullptr;
    QLabel* Lab_Platform = nullptr;
    QLabel* Lab_LastModifyDate = nullptr;
    QPushButton* Lab_URL = nullptr;
    QLabel* Lab_Code = nullptr;
    QLabel* Lab_Pwd = nullptr;
    QPushButton* Btn_Team = nullptr;
    QLabel* Img_State = nullptr;
    QLabel* Img_NoSync = nullptr;
    QPushButton* Btn_Publish = nullptr;
    QWidget* Lay_Action = nullptr;
    QPushButton* Btn_Copy = nullptr;
    QPushButton* Btn_Review = nullptr;
    QPushButton* Btn_Download = nullptr;
    QPushButton* Btn_Del = nullptr;
    QPushButton* Btn_Setting = nullptr;
    QPushButton* Btn_HistoryVersion = nullptr;
    QPushButton* Btn_Replace = nullptr;

private:
    void ShowRecord();
    void ApplyPermissions();
    void RunAction(TSyncProjectAction AAction);

    std::unique_ptr<TProjectInfo> FProjectInfo;
    bool FSelected = false;
};

class TFormTeamProjectList : public TFrm_Dialog {
    Q_OBJECT
public:
    static constexpr int KSearchDelayMs = 100;

    explicit TFormTeamProjectList(QWidget* AOwner = nullptr);
    ~TFormTeamProjectList() override;
    // Gets the file to open; the dialog closes with OK afterwards.
    std::function<void(const QString&)> OnOpenDownloadProject;

    // The rows, first row first.
    QList<TFrameProjectItemRender*> Rows() const;
    bool IsBusy() const { return FBusy; }
    // Runs the action on the row's record as its button does.
    void RunAction(TProjectInfo* AProject, TSyncProjectAction AAction);

    QLineEdit* Edt_Search = nullptr;
    QListWidget* Lst_Project = nullptr;
    QLabel* Lab_Msg = nullptr;
    QPushButton* Btn_Refresh = nullptr;
    QPushButton* Btn_Close = nullptr;
    QProgressBar* Pb_Download = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void LoadProjects();
    void AddRow(std::unique_ptr<TProjectInfo> AProject);
    void SetBusy(bool AValue);
    void DoSearch();
    void UpdateSelection();
    TFrameProjectItemRender* RowOf(const TProjectInfo* AProject) const;
    void DoDownload(TProjectInfo* AProject, bool AReplace);
    void DoRemove(TProjectInfo* AProject);
    void RemoveRow(TProjectInfo* AProject);
    void DoPublish(TProjectInfo* AProject);
    void DoPassword(TProjectInfo* AProject);
    void DoReview(TProjectInfo* AProject);
    void DoTeam(TProjectInfo* AProject);
    void OpenFile(const QString& AFileName);
    // Copies the changed record into the search base.
    void KeepRecord(const TProjectInfo* AProject);

    TProjectInfoList FProjectList;   // copies of every listed record: what searches filter
    QTimer* FSearchTimer = nullptr;
    QList<QLabel*> FHeaderLabels;
    bool FBusy = false;
    bool FStarted = false;
};

// The replace question: Yes overwrites the local file with the service's version.
class TFormForceDownloadTips : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFormForceDownloadTips(QWidget* AOwner = nullptr);
    QLabel* Lab_Tips = nullptr;
    QPushButton* Btn_Yes = nullptr;
    QPushButton* Btn_No = nullptr;

protected:
    void InitStringResource() override;
};
