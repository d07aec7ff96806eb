#pragma once
// The dialog of a personal cloud sync: says whether the cloud copy, the local project or
// both changed, lets the user upload (with a comment) or download, shows the transfer's
// progress and its end. It transfers nothing itself: its buttons call the sync manager,
// which reports progress, completion and failure back.
#include "Libs/KvComs/UDialogForm.h"
#include "cloud/personal/UCloudData.h"

#include <QDateTime>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

struct TLocalProjectInfo {
    QString Name;
    int PageCount = 0;
    QDateTime LastUpdateTime;
};

// The modal result of Finish.
constexpr int mrClose = 8;

class TForm_CloudProgress : public TFrm_Dialog {
    Q_OBJECT
public:
    enum class TSyncAction { saUpload, saDownload };
    using TPullProc = std::function<void(QObject* AOwner, const TCloudProjectInfo& AInfo)>;
    using TPushProc = std::function<void(QObject* AOwner, const TCloudProjectInfo& AInfo, const QString& AComment)>;

    explicit TForm_CloudProgress(QWidget* AOwner = nullptr);

    void SetCheckedState(TCloudCheckedState AState);
    TCloudCheckedState CheckedState() const { return FCheckedState; }
    void SetAutoStart(bool AValue);
    void SetCloudProjectInfo(const TCloudProjectInfo& AInfo) { FCloudProjectInfo = AInfo; }
    void SetLocalProjectInfo(const TLocalProjectInfo& AInfo) { FLocalProjectInfo = AInfo; }
    TPullProc OnPull;
    TPushProc OnPush;

    void OnProgress(int APercent);
    void Complete();
    void Failed();
    // Replaces the sync message (the completion text names a backup, for one).
    void SetSyncMessage(const QString& AText);
    // The comparison ran again (the cloud copy changed during an upload): the dialog asks
    // again, with its buttons, for what differs now (set the cloud side's info first).
    void AskAgain(TCloudCheckedState AState);
    // A question of the caller's own in place of the state's message (an earlier revision
    // made the newest, for one).
    void SetQuestion(const QString& AText) { FQuestion = AText; }

    QPushButton* UploadButton() const { return FBtnUpload; }
    QPushButton* DownloadButton() const { return FBtnDownload; }
    QPushButton* FinishButton() const { return FBtnFinish; }
    QPushButton* CancelButton() const { return FBtnCancel2; }
    QLineEdit* CommentEdit() const { return FComment; }
    QLabel* SyncMessage() const { return FMessage; }
    QLabel* ConflictMarker() const { return FConflict; }
    QLabel* StateIcon() const { return FStateIcon; }
    QProgressBar* ProgressBar() const { return FProgress; }
    QWidget* Details() const { return FDetails; }
    QLabel* CloudSide() const { return FCloudSide; }
    QLabel* LocalSide() const { return FLocalSide; }
    TSyncAction SyncAction() const { return FSyncAction; }

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void UpdateButtons();
    void UpdateLayout();
    void UpdateSyncMessage();
    void UpdateTitle();
    void StartDownload();
    void StartPush();
    void SetTransferring(bool AValue);

    TCloudProjectInfo FCloudProjectInfo;
    TLocalProjectInfo FLocalProjectInfo;
    TCloudCheckedState FCheckedState = TCloudCheckedState::csNone;
    bool FIsAutoStart = false;
    bool FStarted = false;
    TSyncAction FSyncAction = TSyncAction::saUpload;
    QString FQuestion;

    QLabel* FStateIcon = nullptr;
    QLabel* FMessage = nullptr;
    QLabel* FConflict = nullptr;
    QPushButton* FViewDetails = nullptr;
    QWidget* FDetails = nullptr;
    QLabel* FCloudSide = nullptr;
    QLabel* FLocalSide = nullptr;
    QLineEdit* FComment = nullptr;
    QProgressBar* FProgress = nullptr;
    QWidget* FButtonBar = nullptr;
    QPushButton* FBtnUpload = nullptr;
    QPushButton* FBtnDownload = nullptr;
    QPushButton* FBtnFinish = nullptr;
    QPushButton* FBtnCancel2 = nullptr;
};
