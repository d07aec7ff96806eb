#pragma once
// Keeps the open personal project and its cloud copy in step: compares the project
// archive with the cloud copy entry by entry, lets the user upload or download what
// differs, merges downloads into the project file, and records the link between them.
// Every check answers its continuation exactly once.
#include "cloud/personal/UCloudData.h"
#include "cloud/personal/UCloudUtils.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "Tavren/Tavren.Error.h"

#include "PCommon/Pages/UWirePages.h"
#include "editor/canvas/UWirePageWorker.h"
#include "cloud/personal/FormCloudProgress.h"
class QWidget;
class TFullScreenAlertWindow;

// A failure of the sync with a message for the user.
class ECloudSyncError : public ETavrenError {
public:
    using ETavrenError::ETavrenError;
};

// What a finished comparison leads to.
enum class TSyncStep {
    ssNoDiff,           // tell the user the cloud is up to date; in step
    ssFinish,           // end the check (the project stays as it is)
    ssPullAtOnce,       // download without asking
    ssShowProgress,     // show the progress dialog for the user's choice
    ssInStep,           // end the check; in step
    ssContinuePublish,  // nothing to sync: publishing goes on
};
// The decision after a successful comparison, by its result, the trigger and the option
// that asks before syncing when a project opens.
TSyncStep DecideSyncStep(TCloudCheckedState AState, TSyncTrigger ATrigger, bool APromptOnOpen);

// A pre-sync reply read. A push counts when its "index" lists "added" or "updated"; a
// pull unless it is null (a missing one counts).
struct TCloudSyncInfo {
    TCloudCheckedState State = TCloudCheckedState::csNone;
    TWireJson Push;
    TWireJson Pull;
    QString CloudID;
    int PageCount = 0;
    qint64 LatestVersionTime = 0;
    // The newest cloud revision the comparison saw; below 0 when the reply did not say.
    qint64 LatestVersion = -1;
};
// Raises ECloudSyncError (msgCloudSyncReplyIncomplete) when "ID", "latestVersionPageCount"
// or "latestVersionTime" is missing or of the wrong type.
TCloudSyncInfo ParseSyncInfo(const TWireJson& AReply);

// The thumbnail folder of a project archive; its entries are never synced.
inline constexpr const char* KCloudThumbnailFolder = "9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E";

// The entry index of a project file as compact JSON; raises ECloudSyncError
// (msgCloudFileIndexError) when the file is no readable project.
QString BuildEntryIndex(const QString& AFileName);
// The names of one list ("added", "updated", "removed") of a diff object.
QStringList DiffEntryNames(const TWireJson& ADiff, const char* AList);
// Merges a downloaded patch into the project file, atomically: the patch's entries, then
// the local ones it neither replaces nor removes (thumbnails are drawn again). Raises
// ECloudSyncError, with the reason after the message, and leaves the file as it was when
// the patch is no archive (an empty body is none) or the result would not open as the
// project reader opens a project.
// AProgress is told how far the reading of what the patch brings has come, in percent;
// any thread may run the merge.
void MergePatchIntoFile(const QString& AFileName, const QByteArray& APatch, const QSet<QString>& ARemoved,
                        const std::function<void(int APercent)>& AProgress = {});
// The patch of a push: the named entries of the project file, copied as stored.
QByteArray ExtractPatch(const QString& AFileName, const QSet<QString>& ANames);
// The push that makes the client's project the cloud's newest revision whatever revision
// it started from: every entry of AClientIndex (the entry index) uploaded, and the entries
// of the newest revision that the client lacks removed. APull and APush are the pre-sync
// reply's lists (against the revision the client started from).
TWireJson RevisionPushIndex(const QString& AClientIndex, const TWireJson& APull, const TWireJson& APush);
// A push asks first when the patch exceeds this or the project has more pages.
inline constexpr qint64 KCloudPatchSizeLimit = 52428800;
inline constexpr int KCloudPageCountLimit = 200;
bool IsPatchTooLarge(qint64 APatchBytes, int APageCount);

class TCloudProjectSyncManager : public QObject {
    Q_OBJECT
public:
    explicit TCloudProjectSyncManager(QObject* AOwner = nullptr);
    ~TCloudProjectSyncManager() override;

    void SetProjectManager(TProjectManager* AValue);
    TProjectManager* ProjectManager() const { return FProjectManager; }
    void SetPageWorker(TWirePageWorker* AValue);
    // Where the dialogs of a sync show (the main window).
    void SetDialogParent(QWidget* AValue) { FDialogParent = AValue; }

    // Runs one check; returns at once. ACallBack runs exactly once when the check ends,
    // also when it cannot start.
    void CheckSyncInfo(TSyncTrigger ATrigger, std::function<void()> ACallBack = {});

    void MarkProjectStateToChange();
    void MarkProjectStateToCreateNew();
    void Locked() { FIsLocked = true; }
    void UnLocked() { FIsLocked = false; }
    bool IsLocked() const { return FIsLocked; }
    bool IsRuning() const { return FIsRuning; }
    TCloudProjectState ProjectState() const { return FProjectState; }
    TCloudCheckedState CheckedState() const { return FCheckedState; }
    const TCloudProjectInfo& ProjectInfo() const { return FProjectInfo; }
    // The progress dialog while it is shown.
    TForm_CloudProgress* ProgressForm() const { return FProgressForm; }
    // What the last finished transfer said (a download that replaced local changes
    // names their backup here).
    const QString& LastCompletionText() const { return FLastCompletionText; }
    // Failed existence checks since the project was opened.
    int CheckCount() const { return FCheckCount; }
    bool IsCheckTimerActive() const { return FCheckTimer.isActive(); }

    // Whether closing the open project asks to sync it first: the option asks so, the
    // project is linked to a cloud copy and has changes the cloud has not seen.
    bool NeedsSyncBeforeClose() const;

    // Called after a download was merged and the project read again from its file.
    std::function<void()> OnProjectReloaded;

Q_SIGNALS:
    // The running state or the project state changed.
    void StateChanged();

private:
    struct TCheck;
    void SetProjectState(TCloudProjectState AValue);
    void SetRunning(bool AValue);
    bool ValidateLimit(TSyncTrigger ATrigger);
    bool ValidateNeedSyncBeforeClose();
    void DoCheckProjectExistCloud();
    void StartCompare(const std::shared_ptr<TCheck>& ACheck);
    void CompareReply(const std::shared_ptr<TCheck>& ACheck, const TWireJson& AReply);
    void CompareFailed(const std::shared_ptr<TCheck>& ACheck, const QString& AMessage);
    // AQuestion, when given, is asked in place of the state's message.
    void ShowProgressForm(const std::shared_ptr<TCheck>& ACheck, TCloudCheckedState AState, const QString& AQuestion = {});
    // The open file holds an earlier revision from the history.
    bool IsOpenedRevision() const;
    void DoPull(const std::shared_ptr<TCheck>& ACheck, QObject* AOwner);
    void Downloaded(const std::shared_ptr<TCheck>& ACheck, const TDownloadedFileRef& APatch);
    // The patch merged into the file (AProblem empty) or refused: the project is read again.
    void Merged(const std::shared_ptr<TCheck>& ACheck, const QString& AFile, const QString& ABackup, const QString& AProblem,
                bool AWithDialog);
    void ShowMergeWindow();
    void HideMergeWindow();
    void DoPush(const std::shared_ptr<TCheck>& ACheck, QObject* AOwner, const QString& AComment);
    void TakeSyncInfo(const TCloudSyncInfo& AInfo);
    void CompareAgain();
    void ShowSyncError(const QString& AMessage);
    void FinishSync(const std::shared_ptr<TCheck>& ACheck);

    QPointer<TProjectManager> FProjectManager;
    QPointer<TWirePageWorker> FPageWorker;
    QPointer<QWidget> FDialogParent;
    QPointer<TForm_CloudProgress> FProgressForm;
    // Over the progress dialog, or the window, while a pulled patch is merged aside.
    QPointer<TFullScreenAlertWindow> FMergeWindow;
    std::shared_ptr<TCheck> FCurrent;
    bool FIsRuning = false;
    bool FIsLocked = false;
    TCloudProjectState FProjectState = TCloudProjectState::cpsNone;
    TCloudCheckedState FCheckedState = TCloudCheckedState::csNone;
    TCloudProjectInfo FProjectInfo;
    TWireJson FPullIndex;
    TWireJson FPushIndex;
    qint64 FBaseVersion = -1;
    QString FLastCompletionText;
    int FCheckCount = 0;
    QTimer FCheckTimer;
};
