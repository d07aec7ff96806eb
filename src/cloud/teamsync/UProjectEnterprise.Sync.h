#pragma once
// Team sync of the open project: a project never uploaded goes up whole; one with a sync
// ID is checked against the service, conflicts are settled in the sync dialog, the
// service's changes are pulled and the project's own merged on the service, and the merged
// result replaces the project file in one atomic write only once everything arrived. Every
// way a sync ends goes through one place that hides the wait window, ends the operation,
// gives timed backups back and marks the project as needing a sync when it failed.
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UEnterprise.Types.h"
#include "PCommon/Pages/UWirePages.h"
#include "cloud/personal/UCloudUtils.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>


class TTeamProjectSync : public QObject {
    Q_OBJECT
public:
    // A merge asks before it sends more than this or more pages.
    static constexpr qint64 KSizeLimit = 52428800;
    static constexpr int KPageLimit = 500;

    // The one sync of a project manager, made on first use and freed with it.
    static TTeamProjectSync* Of(TProjectManager* AManager);

    // Runs a whole sync. APublishProc, when given, runs once the project is in agreement
    // with the service, instead of the success message. Refused while a sync runs.
    void EnterpriseSync(QObject* AComponent = nullptr, std::function<void()> APublishProc = {});
    // Works out whether the project needs a sync, in the background and without dialogs.
    void EnterpriseCheckProjectSyncState();

    // psNeedSync while the project holds team changes not yet synced.
    TEnterpriseProjectSyncState SyncState() const;
    bool IsSyncing() const { return FSyncing; }
    // Called (with nothing) when a sync started by the close prompt has finished, so
    // that the project can be closed; no step touches the project afterwards.
    void SetCloseProc(std::function<void()> AProc) { FCloseProc = std::move(AProc); }
    // Offered when the service refuses a sync because the user is no longer in the team:
    // saves the project's work as a personal project.
    void SetKeepAsPersonalProc(std::function<void()> AProc) { FKeepAsPersonalProc = std::move(AProc); }
    // Where the dialogs and the wait window show (the main window by default).
    void SetDialogParent(QWidget* AValue) { FDialogParent = AValue; }
    // What the last finished sync said; names the backup kept before a merge.
    QString LastMessage() const { return FLastMessage; }
    // The backup written before the last merge.
    QString LastBackup() const { return FLastBackup; }
    // The wait window while a request runs.
    TFullScreenAlertWindow* WaitWindow() const { return FAlert; }

    // The four lists a merge sends (page and master, local and remote): each plain list
    // first, then what the chosen side of the conflicts adds to it.
    struct TMergeLists {
        TSyncInfo PageLocal, PageRemote, MasterLocal, MasterRemote;
        bool NeedsDownload() const;
    };
    static TMergeLists MergeLists(const TSyncCheckInfo& AInfo, bool AMine);
    // The diff file's compact JSON.
    static QByteArray DiffJson(const TMergeLists& ALists);

Q_SIGNALS:
    void SyncStateChanged(TEnterpriseProjectSyncState AState);
    // The project got its sync ID from a first upload.
    void ProjectUploaded(const QString& ASyncID);
    // Every sync ends here exactly once (also when refused, cancelled or failed).
    void SyncFinished(bool ASucceeded, const QString& AMessage);

private:
    struct TRun;
    explicit TTeamProjectSync(TProjectManager* AManager);

    void Push(const std::shared_ptr<TRun>& ARun);
    void SendPush(const std::shared_ptr<TRun>& ARun, const QString& AComment);
    void Pushed(const std::shared_ptr<TRun>& ARun, const QString& AProjectID, const std::optional<QByteArray>& AIndex,
                const TEnterpriseCallBackInfo& AResult);
    void AfterPush();
    void Check(const std::shared_ptr<TRun>& ARun);
    void Checked(const std::shared_ptr<TRun>& ARun, const TSyncCheckInfo& AInfo, const TEnterpriseCallBackInfo& AResult);
    void StartMerge(const std::shared_ptr<TRun>& ARun, bool AMine, const QString& AComment);
    void PrepareMerge(const std::shared_ptr<TRun>& ARun, bool AMine, const QString& AComment);
    void SendMerge(const std::shared_ptr<TRun>& ARun);
    // Puts the file as it was before the merge back after a merge the editor
    // could not reload.
    void RestoreAfterFailedMerge(const QByteArray& ABefore);
    void Merged(const std::shared_ptr<TRun>& ARun, const TDownloadedFileRef& AData, bool AIsIndexFile,
                const TEnterpriseCallBackInfo& AResult);
    // Writes the merge, checked aside, as the project's file.
    void WritePrepared(const std::shared_ptr<TRun>& ARun, const QByteArray& AUpdate, bool AIsIndex,
                       const QStringList& ARemoved, const QByteArray& ABefore);
    // A merge whose data would not make a project that opens: failed, the file as it was.
    void MergeRefused(const std::shared_ptr<TRun>& ARun, const QString& AReason);
    // After the merged file was written: reloaded, or put back as ABefore was.
    void MergeWritten(const std::shared_ptr<TRun>& ARun, const QByteArray& ABefore);
    // A check the service refused: told, and when the account has left the team meanwhile,
    // the work can be kept as a personal project.
    void CheckRefused(const std::shared_ptr<TRun>& ARun, const QString& AMessage);
    // A check the service refused because it ended the session: the sync goes on once the
    // user has signed in again.
    void SessionEnded(const std::shared_ptr<TRun>& ARun, const QString& AMessage);
    // What a finished merge says: download wording (with the backup) only when it brought
    // something from the service.
    QString MergedMessage(const std::shared_ptr<TRun>& ARun) const;
    // The result of a sync, shown long enough to read.
    static void ShowResult(const QString& AText);
    // The one end of every path.
    void End(const std::shared_ptr<TRun>& ARun, bool ASucceeded, const QString& AMessage, bool ANeedSync);
    void Notify(TEnterpriseProjectSyncState AState);
    void ShowAlert(const QString& AText);
    void HideAlert();
    void StopBackups(const std::shared_ptr<TRun>& ARun);
    QString WriteIndexFile();
    // Reloads the project from its file (throws as the reload does).
    void Reload();
    QWidget* DialogParent() const;

    QPointer<TProjectManager> FManager;
    QPointer<QWidget> FDialogParent;
    QPointer<TFullScreenAlertWindow> FAlert;
    TEnterpriseProjectSyncState FState = TEnterpriseProjectSyncState::psNone;
    bool FSyncing = false;
    std::function<void()> FCloseProc;
    std::function<void()> FKeepAsPersonalProc;
    QString FLastMessage;
    QString FLastBackup;
};
