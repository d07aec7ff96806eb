/*
 * Brings a team project and the service to the same state, as a chain of asynchronous steps that
 * hand on one shared run record. EnterpriseSync saves the project, then either uploads it for the
 * first time (Push, SendPush, Pushed) or checks it, pulls the service's changes, sends the
 * client's and writes the merged result (Check, Checked, PrepareMerge, SendMerge, Merged,
 * MergeWritten). The steps read the saved file, so saving comes first. End closes a run: it
 * removes the temporary files, restarts backups, clears FSyncing and reports. Downloaded data
 * stays out of the project file until all of it has arrived and been checked.
 */
#include "cloud/teamsync/UProjectEnterprise.Sync.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UProjectEnterprise.Helper.h"
#include "PCommon/Pages/UWireBackup.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireProjectCheck.h"
#include "PCommon/Pages/UWireProjectFile.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Service/UUserAccess.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UQueuedCall.h"
#include "cloud/teamsync/FormEnterpriseSyncDlg.h"
#include "cloud/personal/UCloudData.h"
#include "cloud/personal/UCloudUtils.h"
#include "cloud/teamsync/UEnterpriseFileManager.h"
#include "cloud/teamsync/UEnterprise.TeamManager.h"
#include "cloud/teamsync/UEnterpriseSync.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>
#include <pugixml.hpp>

namespace {

// Makes the folder and a unique name but not the file. Whoever asks for the path has to remove the
// file; during a run the path is kept in TRun so that End can do it.
QString TempFile(const QString& AExtension)
{
    const QString folder = GetTempFolder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + AExtension);
}

// Keeps the order of ATarget and skips what it holds already, also a repeat within AMore: [a, b]
// with [b, c, c] gives [a, b, c].
void AppendMissing(QStringList& ATarget, const QStringList& AMore)
{
    for (const QString& id : AMore)
        if (!ATarget.contains(id))
            ATarget << id;
}

TSyncInfo Union(const TSyncInfo& APlain, const TSyncInfo& AChosen)
{
    // The lists without conflict come first, then what the chosen side adds to them.
    TSyncInfo out = APlain;
    AppendMissing(out.AddPages, AChosen.AddPages);
    AppendMissing(out.UpdatePages, AChosen.UpdatePages);
    AppendMissing(out.RemovePages, AChosen.RemovePages);
    return out;
}

TWireJson ListsJson(const TSyncInfo& AInfo)
{
    auto ids = [](const QStringList& AList) {
        // Started as an array, so that an empty list is written as [] and not as null.
        TWireJson a = TWireJson::array();
        for (const QString& id : AList)
            a.push_back(id.toStdString());
        return a;
    };
    TWireJson j;
    j["add"] = ids(AInfo.AddPages);
    j["update"] = ids(AInfo.UpdatePages);
    j["remove"] = ids(AInfo.RemovePages);
    return j;
}

// Whether an index is this project's: a readable "Main.wfk" whose sync ID is ASyncID.
bool IsIndexOf(const QByteArray& AIndex, const QString& ASyncID)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(AIndex.constData(), size_t(AIndex.size())))
        return false;
    // With pugixml a missing element gives a null node that can be asked for children all the
    // same, so the chain needs no checks between its parts; testing the last node refuses an index
    // without team data.
    const pugi::xml_node team = doc.child("project").child("enterprise");
    return team && QString::fromUtf8(team.attribute("syncid").value()) == ASyncID;
}

// Whether a pulled archive holds only entries that stay inside the project.
bool IsSafeArchive(const QByteArray& AData)
{
    // The helper answers with a description of the problem; an empty text means it found none.
    if (const QString problem = ServiceArchiveProblem(AData); !problem.isEmpty()) {
        TLogger::GetInstance()->Error(QStringLiteral("TProjectHelper pulled data refused: ") + problem);
        return false;
    }
    try {
        const TZipArchive zip(AData, false);
        // One entry name that leads out of the project refuses the whole archive, not just that
        // entry.
        for (const QString& name : zip.Names())
            if (!IsSafeZipEntryName(name))
                return false;
        return true;
    } catch (const std::exception& e) {
        // Opening a malformed archive throws; here that becomes a plain false, as the callers
        // expect an answer and not an exception.
        TLogger::GetInstance()->Error(QStringLiteral("TProjectHelper pulled data is no archive: ") + ExceptionMessage(e));
        return false;
    }
}

} // namespace

// One sync from its start to its end.
struct TTeamProjectSync::TRun {
    // Ties the service calls to the component that asked for the sync; held weakly because that
    // component may go away first.
    QPointer<QObject> Owner;
    // When set, a successful run goes on with this instead of showing the result or calling
    // FCloseProc.
    std::function<void()> PublishProc;
    TSyncCheckInfo Info;
    // What to take over and what to send, with the chosen side of the conflicts already worked in;
    // filled by PrepareMerge.
    TMergeLists Lists;
    QString Choice = QStringLiteral("mine");
    QString Comment;
    // Temporary files of the run. A path stays empty until its file is needed, and End removes
    // those that are set.
    QString IndexFile, DiffFile, PatchFile;
    // The pulled archive, kept from the GetPages answer until Merged joins it with the merge
    // answer; null when nothing was pulled.
    TDownloadedFileRef Pulled;
    bool PulledIsIndex = false;
    bool BackupsStopped = false;
    // Stays true when the backup manager is of a type that cannot be asked, so that its timer is
    // started again at the end.
    bool BackupsWereOn = true;
    // Makes End work once per run, however many paths reach it.
    bool Ended = false;
};

bool TTeamProjectSync::TMergeLists::NeedsDownload() const
{
    // The local lists name what changes in this copy. Added and updated items need their data from
    // the service; removed ones do not, so a run with removals alone skips the pull.
    return !PageLocal.AddPages.isEmpty() || !PageLocal.UpdatePages.isEmpty() || !MasterLocal.AddPages.isEmpty()
        || !MasterLocal.UpdatePages.isEmpty();
}

// Builds the lists for one answer to the conflicts. Pages and masters are treated apart: where a
// kind has no conflict, its plain lists are taken as they are. Example: with
// PageRemoteInfo.UpdatePages [a] and the chosen side's RemoteInfo.UpdatePages [b], the result
// sends [a, b].
TTeamProjectSync::TMergeLists TTeamProjectSync::MergeLists(const TSyncCheckInfo& AInfo, bool AMine)
{
    const TSyncConflictPagesInfo& page = AMine ? AInfo.PageConflictInfo.MinSyncInfo : AInfo.PageConflictInfo.TheirsSyncInfo;
    const TSyncConflictPagesInfo& master = AMine ? AInfo.MasterConflictInfo.MinSyncInfo : AInfo.MasterConflictInfo.TheirsSyncInfo;
    TMergeLists out;
    out.PageLocal = AInfo.PageHasConflict() ? Union(AInfo.PageLocalInfo, page.LocalInfo) : AInfo.PageLocalInfo;
    out.PageRemote = AInfo.PageHasConflict() ? Union(AInfo.PageRemoteInfo, page.RemoteInfo) : AInfo.PageRemoteInfo;
    out.MasterLocal = AInfo.MasterHasConflict() ? Union(AInfo.MasterLocalInfo, master.LocalInfo) : AInfo.MasterLocalInfo;
    out.MasterRemote = AInfo.MasterHasConflict() ? Union(AInfo.MasterRemoteInfo, master.RemoteInfo) : AInfo.MasterRemoteInfo;
    return out;
}

QByteArray TTeamProjectSync::DiffJson(const TMergeLists& ALists)
{
    // Two kinds, page and master, each with local and remote, each of those with add, update and
    // remove. The same file goes along with the pull and with the merge, so both requests speak of
    // the same lists.
    TWireJson j;
    j["page"] = { { "local", ListsJson(ALists.PageLocal) }, { "remote", ListsJson(ALists.PageRemote) } };
    j["master"] = { { "local", ListsJson(ALists.MasterLocal) }, { "remote", ListsJson(ALists.MasterRemote) } };
    return QByteArray::fromStdString(j.dump());
}

TTeamProjectSync::TTeamProjectSync(TProjectManager* AManager) : QObject(AManager), FManager(AManager)
{
    // Of finds the object by this name; both texts must stay equal, or every call of Of would make
    // another one.
    setObjectName(QStringLiteral("TeamProjectSync"));
}

// Gives the one sync object of a manager, made on first use. It is a child of the manager and is
// deleted with it; without a manager there is none.
TTeamProjectSync* TTeamProjectSync::Of(TProjectManager* AManager)
{
    if (!AManager)
        return nullptr;
    if (auto* existing = AManager->findChild<TTeamProjectSync*>(QStringLiteral("TeamProjectSync"), Qt::FindDirectChildrenOnly))
        return existing;
    return new TTeamProjectSync(AManager);
}

TEnterpriseProjectSyncState TTeamProjectSync::SyncState() const
{
    // Unsent local changes outrank the last state learned from the service. FState is left alone,
    // so its value shows again once FIsModified is cleared.
    const TWireDocument* document = FManager ? FManager->GetDocument() : nullptr;
    if (document && document->EnterpriseParams() && document->EnterpriseParams()->FIsModified)
        return TEnterpriseProjectSyncState::psNeedSync;
    return FState;
}

QWidget* TTeamProjectSync::DialogParent() const
{
    return FDialogParent ? FDialogParent.data() : MainWindowOrNone();
}

void TTeamProjectSync::Notify(TEnterpriseProjectSyncState AState)
{
    // Stored before the signal, so a listener that asks SyncState sees the new value. The signal
    // is sent even when the state is the same as before.
    FState = AState;
    Q_EMIT SyncStateChanged(AState);
}

void TTeamProjectSync::ShowAlert(const QString& AText)
{
    // Takes away a window still showing, so that two do not lie on top of each other when one step
    // follows another.
    HideAlert();
    // No pending events are run here: a sync must not re-enter the window's handlers.
    FAlert = new TFullScreenAlertWindow(DialogParent());
    FAlert->SetPrompt(AText, QString());
    FAlert->show();
    // Drawn at once, over the place of a dialog that just closed: the work that follows
    // holds the window until it is done.
    FAlert->repaint();
}

void TTeamProjectSync::HideAlert()
{
    if (FAlert) {
        FAlert->hide();
        FAlert->deleteLater();
    }
    // Cleared at once although the deletion comes later, so repeated calls do nothing and progress
    // reports no longer reach the old window.
    FAlert = nullptr;
}

void TTeamProjectSync::StopBackups(const std::shared_ptr<TRun>& ARun)
{
    IProjectBackupManager* backups = FManager ? FManager->BackupManager() : nullptr;
    // Check and PrepareMerge both come here in one run; the first call decides, and what it noted
    // about the earlier setting is not overwritten.
    if (!backups || ARun->BackupsStopped)
        return;
    if (auto* manager = dynamic_cast<TBackupManager*>(backups))
        ARun->BackupsWereOn = manager->GetBackupEnable();
    backups->StopTimer();
    ARun->BackupsStopped = true;
}

// The one way out of a started run. With ASucceeded false, ANeedSync says whether the state
// becomes "need sync"; a cancelled dialog passes false and leaves the state as it was.
void TTeamProjectSync::End(const std::shared_ptr<TRun>& ARun, bool ASucceeded, const QString& AMessage, bool ANeedSync)
{
    if (ARun->Ended)
        return;
    ARun->Ended = true;
    HideAlert();
    for (const QString& file : { ARun->IndexFile, ARun->DiffFile, ARun->PatchFile })
        if (!file.isEmpty())
            QFile::remove(file);
    // Cleared before the signals below, so that a listener may start a new sync from them.
    FSyncing = false;
    // Timed backups start again if this run stopped them and they were on before; a user who had
    // them off keeps them off.
    if (ARun->BackupsStopped && ARun->BackupsWereOn && FManager && FManager->BackupManager())
        FManager->BackupManager()->StartTimer();
    if (!ASucceeded && ANeedSync)
        Notify(TEnterpriseProjectSyncState::psNeedSync);
    // Set before the signal. Callers also read it after End, to show the same text as a toast.
    FLastMessage = AMessage;
    Q_EMIT SyncFinished(ASucceeded, AMessage);
}

void TTeamProjectSync::Reload()
{
    // The project's contributors live with the open document only: the reloaded one keeps
    // them, so that pages another member changed name him, and asks the service again, as
    // that member may be new to the project.
    QList<TEnterpriseMemberInfo> members;
    // Copied before the reload, which puts another document in place of this one.
    if (TWireDocument* document = FManager->GetDocument(); document && document->EnterpriseParams())
        members = document->EnterpriseParams()->FMemberList;
    // Throws when the file cannot be opened; the callers catch it and decide whether the run
    // failed.
    FManager->ReloadProjectThrowException(false);
    if (TWireDocument* document = FManager->GetDocument(); document && document->EnterpriseParams()) {
        // A list that came with the reloaded document is kept; the old one fills in when there is
        // none.
        if (document->EnterpriseParams()->FMemberList.isEmpty())
            document->EnterpriseParams()->FMemberList = members;
        if (const QString syncID = TProjectHelper::SyncID(FManager); !syncID.isEmpty())
            TTeamManager::Instance().GetContributors(FManager, syncID);
    }
}

// Takes the index out of the project file on disk, not out of the document in memory, so unsaved
// edits would be missing from it. Throws when the file cannot be read, holds no index or the copy
// cannot be written; on success the caller has to remove the file.
QString TTeamProjectSync::WriteIndexFile()
{
    TWireDocument* document = FManager->GetDocument();
    QByteArray archive = ReadProjectFile(FManager->FileName(), MaxProjectFileSize);
    const std::optional<QByteArray> index = document->EnterpriseGetMainIndexFilePath(&archive);
    if (!index)
        throw ETavrenError(QStringLiteral("The project file holds no readable index."));
    const QString path = TempFile(QStringLiteral(".wfk"));
    QString error;
    if (!SaveFileAtomically(path, *index, &error))
        throw ETavrenError(error);
    return path;
}

// ---- A: the sync ------------------------------------------------------------------------

void TTeamProjectSync::EnterpriseSync(QObject* AComponent, std::function<void()> APublishProc)
{
    auto run = std::make_shared<TRun>();
    run->Owner = AComponent ? AComponent : static_cast<QObject*>(FManager.data());
    run->PublishProc = std::move(APublishProc);
    TWireDocument* document = FManager ? FManager->GetDocument() : nullptr;
    // A second request during a running sync is answered at once with a failure. End is not used
    // here: it would clear FSyncing, which belongs to the run in progress.
    if (!document || !document->EnterpriseParams() || FSyncing) {
        Q_EMIT SyncFinished(false, QString());
        return;
    }
    TWireEnterpriseParam* team = document->EnterpriseParams();
    if (FManager->CanSaveAs()) {
        // A new team project is kept in the store of local team projects.
        const QString path = EnterpriseFileManager().MakeFilePath(FManager->GetName(), FManager->GetID(), team->FSyncID);
        QDir().mkpath(EnterpriseFileManager().GetFileFolder());
        if (path.isEmpty() || !FManager->SaveAsTo(path)) {
            // Set just so that this failure leaves through End like that of a started run, which
            // keeps the message and clears the flag again.
            FSyncing = true;
            End(run, false, MessageTexts[msgEnterpriseProjectSyncFailedHint], false);
            TToast::ShowToast(FLastMessage);
            return;
        }
    } else if (FManager->CanSave() && !FManager->Save()) {
        Q_EMIT SyncFinished(false, QString());
        return;
    }
    FSyncing = true;
    // Without a sync ID the service does not know the project yet, so there is nothing to compare
    // and everything is uploaded.
    if (team->FSyncID.isEmpty())
        Push(run);
    else
        Check(run);
}

// ---- B: the first upload ---------------------------------------------------------------------

void TTeamProjectSync::Push(const std::shared_ptr<TRun>& ARun)
{
    if (FManager->CanSaveAs()) {
        End(ARun, false, QString(), false);
        return;
    }
    QString comment;
    {
        TFrm_EnterpriseSyncDlg dialog(DialogParent());
        dialog.SetSyncState(TEnterpriseSyncState::ssPush);
        dialog.SetProjectName(FManager->GetName());
        const int result = dialog.exec();
        if (!FManager)
            return;
        // Cancelling is no failure to report: the message is empty and the shown state does not
        // change.
        if (result != mrOk) {
            End(ARun, false, QString(), false);
            return;
        }
        comment = dialog.SyncComments();
    }
    // The wait window shows, and the window is drawn again where the dialog was, before the
    // project is saved and sent: that work holds the window for a while.
    ShowAlert(MessageTexts[msgEnterpriseProjectPushHint]);
    // Sending waits for the next turn of the event loop, after the closed dialog and the new wait
    // window have had their chance to be drawn.
    QPointer<TTeamProjectSync> self(this);
    QTimer::singleShot(0, this, [self, ARun, comment] {
        if (self)
            self->SendPush(ARun, comment);
    });
}

void TTeamProjectSync::SendPush(const std::shared_ptr<TRun>& ARun, const QString& AComment)
{
    // Tested again because the event loop ran since Push, and the project may have been closed in
    // that time.
    if (!FManager || FManager->CanSaveAs()) {
        End(ARun, false, QString(), false);
        return;
    }
    // The uploader becomes the author of the project and of its pages.
    TWireDocument* document = FManager->GetDocument();
    const int me = SignedInUser().NumericID();
    if (document->EnterpriseParams()->FAuthor != me)
        document->EnterpriseParams()->FAuthor = me;
    for (TWireAbstractNode* node : document->MainModule()->GetAllVisibleNodes(false))
        if (node->Author() != me)
            node->SetAuthor(me);
    // Set even if no author differed. The upload reads the file by its name, so the new authors
    // must be in it before the request goes out.
    document->SetIsModified(true);
    if (!FManager->Save()) {
        End(ARun, false, MessageTexts[msgEnterpriseProjectSyncFailedHint], true);
        return;
    }
    // Stopped after the last save and before the upload, so that no timed backup runs while the
    // answer is awaited; End starts the timer again.
    StopBackups(ARun);
    QPointer<TTeamProjectSync> self(this);
    TWireEnterpriseSync::Push(ARun->Owner, AComment, FManager->FileName(),
                              [self, ARun](const QString& AProjectID, const std::optional<QByteArray>& AIndex,
                                           const TEnterpriseCallBackInfo& AResult) {
                                  if (self)
                                      self->Pushed(ARun, AProjectID, AIndex, AResult);
                              });
}

void TTeamProjectSync::Pushed(const std::shared_ptr<TRun>& ARun, const QString& AProjectID,
                              const std::optional<QByteArray>& AIndex, const TEnterpriseCallBackInfo& AResult)
{
    HideAlert();
    if (!FManager) {
        End(ARun, false, QString(), false);
        return;
    }
    // A success code without an index is a failure too, as the sync ID and the revisions could not
    // be written into the file.
    if (AResult.Code != 0 || !AIndex) {
        TToast::ShowToast(AResult.ServerMessage);
        End(ARun, false, AResult.ServerMessage, true);
        return;
    }
    // Remembered because the rename below changes the manager's file name, and the old file is
    // then deleted by this path.
    const QString oldFile = FManager->FileName();
    try {
        // The index must carry the very ID the answer names; this is tested before the project
        // file is touched.
        if (!IsIndexOf(*AIndex, AProjectID))
            throw ETavrenError(MessageTexts[msgEnterpriseProjectDownloadNotProject]);
        // The stamped index (sync ID, every page at revision 1) goes into the file at once.
        FManager->UpdatePagesData(oldFile, *AIndex, true, QStringList());
        // The file now has the stamped index but the open document still has the old one; a later
        // save would write the old one back.
        Reload();
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("EnterprisePush update main.wfk Failed. ") + ExceptionMessage(e));
        TToast::ShowToast(MessageTexts[msgEnterpriseProjectUploadFailedHint]);
        End(ARun, false, MessageTexts[msgEnterpriseProjectUploadFailedHint], true);
        return;
    }
    // A file of the store is named by its sync ID from now on, so that the team project
    // list finds it.
    const QFileInfo old(oldFile);
    // A project kept in some other folder stays where the user put it; just files lying directly
    // in the store's folder are renamed.
    if (old.absolutePath() == QFileInfo(EnterpriseFileManager().GetFileFolder()).absoluteFilePath()) {
        const QString named = EnterpriseFileManager().MakeFilePath(FManager->GetName(), FManager->GetID(), AProjectID);
        // The order protects the work: the old file goes once the new one is saved. An equal name
        // is skipped, as deleting the old file would then delete the only copy.
        if (!named.isEmpty() && named != oldFile && FManager->SaveAsTo(named))
            EnterpriseFileManager().DeleteFileByFilePath(oldFile);
    }
    Notify(TEnterpriseProjectSyncState::psNone);
    Q_EMIT ProjectUploaded(AProjectID);
    // The run is ended before the follow-up starts, since publishing may itself ask for a sync and
    // would be turned away while FSyncing is set.
    const std::function<void()> publish = ARun->PublishProc;
    End(ARun, true, MessageTexts[msgEnterpriseProjectPushSucceedHint], false);
    AfterPush();
    if (publish) {
        publish();
        return;
    }
    ShowResult(FLastMessage);
    // An upload asked for by the close prompt lets the close go on.
    if (FCloseProc)
        FCloseProc();
}

void TTeamProjectSync::AfterPush()
{
    TWireDocument* document = FManager ? FManager->GetDocument() : nullptr;
    if (!document)
        return;
    QStringList ids;
    // The pages come from the reloaded document, so they are those of the uploaded file.
    for (TWireAbstractNode* node : document->MainModule()->GetAllVisibleNodes(false))
        ids << node->ID();
    if (ids.isEmpty())
        return;
    // The uploader holds every page until handing them over.
    QPointer<TProjectManager> manager(FManager);
    // One request locks all pages, their IDs joined by commas; the callback gets the same text
    // back.
    TProjectHelper::EnterpriseLockPages(FManager, ids.join(QLatin1Char(',')),
                                        [manager](const QString& AIDs, const TEnterpriseCallBackInfo& AInfo) {
                                            if (AInfo.Code != 0) {
                                                TToast::ShowToast(AInfo.ServerMessage);
                                                return;
                                            }
                                            // The document is asked for again: it may have been
                                            // reloaded or closed since the request was sent.
                                            TWireDocument* doc = manager ? manager->GetDocument() : nullptr;
                                            if (!doc)
                                                return;
                                            // Undoes the join: "p1,p2" gives p1 and p2. A page
                                            // added since then is not in the list and gets no lock
                                            // mark; one deleted meanwhile is simply not met.
                                            const QStringList locked = AIDs.split(QLatin1Char(','));
                                            for (TWireAbstractNode* node : doc->MainModule()->GetAllVisibleNodes(false))
                                                if (locked.contains(node->ID()))
                                                    node->SetLockInfoIsMine();
                                        });
}

// ---- C, D: the check -------------------------------------------------------------------------

void TTeamProjectSync::Check(const std::shared_ptr<TRun>& ARun)
{
    if (FManager->CanSaveAs()) {
        End(ARun, false, QString(), false);
        return;
    }
    // Asked for along with the check, so the page locks shown are brought up to date whatever the
    // check answers.
    TProjectHelper::EnterpriseGetPagesLockInfo(FManager);
    ShowAlert(MessageTexts[msgEnterpriseProjectCheckHint]);
    StopBackups(ARun);
    try {
        ARun->IndexFile = WriteIndexFile();
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TProjectHelper.EnterpriseCheck ") + ExceptionMessage(e));
        // End comes first because it stores the message that the toast then shows.
        End(ARun, false, MessageTexts[msgEnterpriseProjectCheckSyncInfoFailedHint], true);
        TToast::ShowToast(FLastMessage);
        return;
    }
    QPointer<TTeamProjectSync> self(this);
    // The index alone is sent: it is enough for the service to tell which pages differ, and page
    // data follows in the merge.
    TWireEnterpriseSync::Check(ARun->Owner, ARun->IndexFile, TProjectHelper::SyncID(FManager),
                               [self, ARun](const TSyncCheckInfo& AInfo, const TEnterpriseCallBackInfo& AResult) {
                                   if (self)
                                       self->Checked(ARun, AInfo, AResult);
                               });
}

void TTeamProjectSync::Checked(const std::shared_ptr<TRun>& ARun, const TSyncCheckInfo& AInfo,
                               const TEnterpriseCallBackInfo& AResult)
{
    HideAlert();
    QFile::remove(ARun->IndexFile);
    // Emptied so that End does not try to remove the same file again.
    ARun->IndexFile.clear();
    if (!FManager) {
        End(ARun, false, QString(), false);
        return;
    }
    // Nothing to sync: the run ends as a success without a merge, and the project file is not
    // rewritten.
    if (AResult.Code == 2) {
        Notify(TEnterpriseProjectSyncState::psNone);
        TProjectHelper::EnterpriseGetPagesLockInfo(FManager);
        // Publishing goes on after the sync operation ended.
        const std::function<void()> publish = ARun->PublishProc;
        End(ARun, true, MessageTexts[msgEnterpriseProjectSyncSucceedHint], false);
        if (publish) {
            publish();
            return;
        }
        // The text comes from FLastMessage, which End has just set.
        ShowResult(FLastMessage);
        // The sync was asked for while closing. FIsModified is cleared first, so that SyncState no
        // longer answers "need sync" when the close goes on.
        if (FCloseProc) {
            if (TWireDocument* document = FManager->GetDocument())
                document->EnterpriseParams()->FIsModified = false;
            FCloseProc();
        }
        return;
    }
    // Kept apart from other failures because the run can be repeated once the user has signed in
    // again.
    if (AResult.Code == KServiceSessionEnded) {
        SessionEnded(ARun, AResult.ServerMessage);
        return;
    }
    if (AResult.Code != 0) {
        CheckRefused(ARun, AResult.ServerMessage);
        return;
    }
    ARun->Info = AInfo;
    // When there is nothing to upload and no conflict, the user has nothing to decide. The merge
    // starts without a dialog, and "mine" adds nothing to the lists, since the conflict lists are
    // left out.
    if (!AInfo.IsNeedUploadData() && !AInfo.PageHasConflict() && !AInfo.MasterHasConflict()) {
        StartMerge(ARun, true, QString());
        return;
    }
    // The dialog's own event loop runs after the reply's delivery has returned.
    QPointer<TTeamProjectSync> self(this);
    QTimer::singleShot(0, this, [self, ARun] {
        if (!self || !self->FManager) {
            if (self)
                self->End(ARun, false, QString(), false);
            return;
        }
        bool mine = true;
        QString comment;
        int result = mrCancel;
        {
            // The inner block destroys the dialog before the merge begins; the answers are copied
            // out of it first.
            TFrm_EnterpriseSyncDlg dialog(self->DialogParent());
            dialog.SetSyncState(TEnterpriseSyncState::ssSync);
            dialog.SetSyncCheckInfo(ARun->Info);
            dialog.SetProjectName(self->FManager ? self->FManager->GetName() : QString());
            result = dialog.exec();
            mine = dialog.IsMineSelected();
            comment = dialog.SyncComments();
        }
        // The dialog ran an event loop in which this object may have been deleted, so nothing of
        // it is touched before this test.
        if (!self)
            return;
        if (result == mrOk && self->FManager) {
            self->StartMerge(ARun, mine, comment);
            return;
        }
        self->End(ARun, false, QString(), false);
        // Declining the sync does not hold up a close that is under way, but a publish that was
        // asked for is dropped together with the sync.
        if (!ARun->PublishProc && self->FCloseProc && self->FManager) {
            if (TWireDocument* document = self->FManager->GetDocument())
                document->EnterpriseParams()->FIsModified = false;
            // Closing may delete this object and the callback stored in it. A copy is called a
            // moment later, when this function has returned.
            const std::function<void()> close = self->FCloseProc;
            QTimer::singleShot(1, self, [close] { close(); });
        }
    });
}

// ---- E: the merge ----------------------------------------------------------------------------

void TTeamProjectSync::StartMerge(const std::shared_ptr<TRun>& ARun, bool AMine, const QString& AComment)
{
    // As with the first upload: the wait window is drawn before the backup and the pages
    // to send are written.
    ShowAlert(MessageTexts[msgEnterpriseProjectSyncHint]);
    // Both ways into the merge, with and without the dialog, pass here and go on in PrepareMerge
    // on the next turn of the event loop.
    QPointer<TTeamProjectSync> self(this);
    QTimer::singleShot(0, this, [self, ARun, AMine, AComment] {
        if (self)
            self->PrepareMerge(ARun, AMine, AComment);
    });
}

void TTeamProjectSync::PrepareMerge(const std::shared_ptr<TRun>& ARun, bool AMine, const QString& AComment)
{
    if (!FManager) {
        End(ARun, false, QString(), false);
        return;
    }
    // What the merge replaces stays recoverable: "theirs" can be undone from this backup.
    // A copy with no work of its own loses nothing to the merge, and needs none.
    FLastBackup.clear();
    // A null pointer here means no backup, either because the check found no local changes or
    // because the manager has none.
    IProjectBackupManager* backups = ARun->Info.HasLocalChanges() ? FManager->BackupManager() : nullptr;
    if (backups) {
        // No backup, no merge: the run stops here, before anything has been sent or replaced.
        const std::optional<QString> backup = backups->ForceBackup(TBackupMode::bmNormal);
        if (!backup) {
            End(ARun, false, MessageTexts[msgEnterpriseProjectMergeFailedHint], true);
            TToast::ShowToast(FLastMessage);
            return;
        }
        FLastBackup = *backup;
    }
    // Comes after the forced backup. Check has normally stopped the timer already, and the call
    // then changes nothing.
    StopBackups(ARun);
    ARun->Choice = AMine ? QStringLiteral("mine") : QStringLiteral("theirs");
    ARun->Comment = AComment;
    const QFileInfo file(FManager->FileName());
    TWireDocument* document = FManager->GetDocument();
    // Exceeding either limit is enough to ask; a project exactly at the limit passes without a
    // question.
    if (file.size() > KSizeLimit || document->GetAllPageCount() > KPageLimit) {
        TAlert::YesNo(MessageTexts[msgCloudProjectIsTooLarge]);
        // The answer is read from AlertModalResult, which the alert sets. Anything but Yes or OK
        // ends the run with the state at "need sync".
        if (AlertModalResult != mrYes && AlertModalResult != mrOk) {
            End(ARun, false, QString(), true);
            return;
        }
    }
    // From here on the lists, not the check's answer, say what is pulled, sent and removed.
    ARun->Lists = MergeLists(ARun->Info, AMine);
    ARun->DiffFile = TempFile(QStringLiteral(".json"));
    if (!SaveFileAtomically(ARun->DiffFile, DiffJson(ARun->Lists))) {
        End(ARun, false, MessageTexts[msgEnterpriseProjectMergeFailedHint], true);
        TToast::ShowToast(FLastMessage);
        return;
    }
    // With nothing to add or update locally, the run goes straight to the upload, and Pulled stays
    // null.
    if (!ARun->Lists.NeedsDownload()) {
        SendMerge(ARun);
        return;
    }
    QPointer<TTeamProjectSync> self(this);
    TWireEnterpriseSync::GetPages(
        ARun->Owner, TProjectHelper::SyncID(FManager), ARun->Comment, ARun->Choice, ARun->Info.BaseVersion, ARun->DiffFile,
        [self, ARun](const TDownloadedFileRef& AData, bool AIsIndexFile, const TEnterpriseCallBackInfo& AResult) {
            if (!self)
                return;
            if (AResult.Code != 0) {
                self->End(ARun, false, AResult.ServerMessage, true);
                TToast::ShowToast(AResult.ServerMessage);
                return;
            }
            // Kept in memory: nothing reaches the project file until the merge succeeded.
            if (AData && !AIsIndexFile && !IsSafeArchive(AData->Bytes())) {
                self->End(ARun, false, MessageTexts[msgEnterpriseProjectDownloadNotProject], true);
                TToast::ShowToast(self->FLastMessage);
                return;
            }
            if (AData && !AIsIndexFile)
                ARun->Pulled = AData;
            // Reached without data as well: the service may have nothing to send, and the merge
            // still has to take place.
            self->SendMerge(ARun);
        });
}

void TTeamProjectSync::SendMerge(const std::shared_ptr<TRun>& ARun)
{
    if (!FManager) {
        End(ARun, false, QString(), false);
        return;
    }
    // The remote lists name what changes on the service's side. Added and updated pages are sent
    // alike and once: add [p4] and update [p2, p4] give [p4, p2].
    QStringList pages = ARun->Lists.PageRemote.AddPages;
    AppendMissing(pages, ARun->Lists.PageRemote.UpdatePages);
    QStringList masters = ARun->Lists.MasterRemote.AddPages;
    AppendMissing(masters, ARun->Lists.MasterRemote.UpdatePages);
    // Only the changed pages and masters, with the index; the service holds the rest, and
    // the pulled entries too. With nothing to send the file is an empty archive.
    try {
        QByteArray patch;
        if (pages.isEmpty() && masters.isEmpty())
            patch = EmptyZipArchive();
        else
            FManager->GetDocument()->ExtractPagesData(&patch, pages, masters);
        // Covers an extraction that gives no bytes although pages were named; the request still
        // carries a valid archive.
        if (patch.isEmpty())
            patch = EmptyZipArchive();
        ARun->PatchFile = TempFile(QStringLiteral(".zip"));
        QString error;
        // Thrown into the handler just below, so a failed write ends the run in the same way as a
        // failed extraction.
        if (!SaveFileAtomically(ARun->PatchFile, patch, &error))
            throw ETavrenError(error);
    } catch (const std::exception& e) {
        TWireLogger::Submit(QStringLiteral("TProjectHelper.DoExtractSyncData MakePathZip"), ExceptionMessage(e));
        End(ARun, false, MessageTexts[msgEnterpriseProjectMergeFailedHint], true);
        TToast::ShowToast(FLastMessage);
        return;
    }
    QPointer<TTeamProjectSync> self(this);
    // Comment, choice, base version and diff file are the same as in the pull, so the service
    // answers both requests on the same basis.
    TWireEnterpriseSync::Merge(
        ARun->Owner, TProjectHelper::SyncID(FManager), ARun->Comment, ARun->Choice, ARun->Info.BaseVersion, ARun->DiffFile,
        ARun->PatchFile,
        [self, ARun](const TDownloadedFileRef& AData, bool AIsIndexFile, const TEnterpriseCallBackInfo& AResult) {
            if (self)
                self->Merged(ARun, AData, AIsIndexFile, AResult);
        });
}

void TTeamProjectSync::Merged(const std::shared_ptr<TRun>& ARun, const TDownloadedFileRef& AData, bool AIsIndexFile,
                              const TEnterpriseCallBackInfo& AResult)
{
    HideAlert();
    if (!FManager) {
        End(ARun, false, QString(), false);
        return;
    }
    // A reply that reports success but brings no data cannot be written into the project, and
    // fails with a text of its own.
    if (AResult.Code != 0 || !AData) {
        const QString message = AResult.Code != 0 ? AResult.ServerMessage : MessageTexts[msgEnterpriseProjectReplyIncomplete];
        End(ARun, false, message, true);
        TToast::ShowToast(message);
        return;
    }
    // Pages to take out of the local file, whether the service or this copy removed them; an ID in
    // both lists counts once.
    QStringList removed = ARun->Lists.PageLocal.RemovePages;
    AppendMissing(removed, ARun->Lists.PageRemote.RemovePages);
    // The archives are read, checked and put together aside: a team archive may hold tens
    // of thousands of entries. The wait window keeps the user's hands off the project
    // from here to the reload.
    ShowAlert(MessageTexts[msgEnterpriseProjectSyncHint]);
    // What the work aside hands back. An empty Error means that Before and Update are filled;
    // otherwise the other fields are not used.
    struct TPrepared {
        QByteArray Before; // the file as it was, put back should the merged one not reload
        QByteArray Update;
        bool IsIndex = false;
        QString Error;
    };
    // Noted now for two uses: the work aside reads this file, and the result is accepted only if
    // the manager still has the same file open.
    const QString file = FManager->FileName();
    // The downloads stay in their files, mapped, until the work aside let go of them.
    auto prepare = [file, merged = AData, isIndex = AIsIndexFile, pulled = ARun->Pulled,
                    syncID = TProjectHelper::SyncID(FManager)] {
        TPrepared out;
        try {
            // The work uses captured values alone and no member of this object, so it does not
            // depend on what the main thread does meanwhile.
            const QByteArray& data = merged->Bytes();
            // The pulled pages and the merged index land together, or nothing does.
            out.Before = ReadProjectFile(file, MaxProjectFileSize);
            out.IsIndex = isIndex;
            // An index is checked by its sync ID, an archive by its form and its entry names; a
            // failed check leaves through the handler below.
            if (isIndex && !IsIndexOf(data, syncID))
                throw ETavrenError(QStringLiteral("The merged index belongs to another project."));
            if (!isIndex && !IsSafeArchive(data))
                throw ETavrenError(QStringLiteral("The merged data is no archive of this project."));
            if (pulled) {
                // An index takes the place of the index entry within the pulled archive; an
                // archive is merged with the pulled one entry by entry. Both give an archive, so
                // IsIndex becomes false even if the answer was an index.
                out.Update = isIndex ? ReplaceZipEntry(pulled->Bytes(), IndexEntryName, data) : MergeZipRaw(pulled->Bytes(), data);
                out.IsIndex = false;
            } else {
                // A copy of its own: the mapped bytes go with the download's file.
                out.Update = QByteArray(data.constData(), data.size());
            }
        } catch (const std::exception& e) {
            // Handed to the main thread, which fails the merge with it.
            out.Error = ExceptionMessage(e);
        }
        return out;
    };
    RunAside(this, std::move(prepare), [this, ARun, file, removed](const TPrepared& prepared) {
        // The project may have been closed or another opened meanwhile.
        if (!FManager || FManager->FileName() != file) {
            End(ARun, false, QString(), false);
            return;
        }
        if (!prepared.Error.isEmpty()) {
            MergeRefused(ARun, prepared.Error);
            return;
        }
        WritePrepared(ARun, prepared.Update, prepared.IsIndex, removed, prepared.Before);
    });
}

void TTeamProjectSync::WritePrepared(const std::shared_ptr<TRun>& ARun, const QByteArray& AUpdate, bool AIsIndex,
                                     const QStringList& ARemoved, const QByteArray& ABefore)
{
    // The archive's entries are read and checked aside, with the progress in the wait
    // window.
    QPointer<TTeamProjectSync> self(this);
    // Pages, index and removals go in with one call, so the file is not left with new pages under
    // an old index between two writes.
    FManager->UpdatePagesDataAside(
        AUpdate, AIsIndex, ARemoved,
        [self](int APercent) {
            // The alert may have been closed by then, and the report is skipped. The trailing
            // percent sign is no placeholder: 40 gives "40%".
            if (self && self->FAlert)
                self->FAlert->SetPrompt(MessageTexts[msgEnterpriseProjectSyncHint], QStringLiteral("%1%").arg(APercent));
        },
        [self, ARun, ABefore](const QString& AError) {
            if (!self)
                return;
            self->HideAlert();
            // An empty text means the file was written; anything else is the reason why it was
            // not.
            if (!AError.isEmpty())
                self->MergeRefused(ARun, AError);
            else
                self->MergeWritten(ARun, ABefore);
        });
}

void TTeamProjectSync::MergeRefused(const std::shared_ptr<TRun>& ARun, const QString& AReason)
{
    // The detailed reason goes to the log, and the user gets a general text through End and the
    // toast.
    TLogger::GetInstance()->Error(QStringLiteral("TProjectHelper.DoExtractSyncData merge ") + AReason);
    End(ARun, false, MessageTexts[msgEnterpriseProjectDownloadNotProject], true);
    TToast::ShowToast(FLastMessage);
}

void TTeamProjectSync::MergeWritten(const std::shared_ptr<TRun>& ARun, const QByteArray& ABefore)
{
    if (!FManager) {
        End(ARun, false, QString(), false);
        return;
    }
    // Built before the run ends, while its lists and the backup's path are at hand.
    const QString message = MergedMessage(ARun);
    // The project is about to close, so the merged file is left on disk and not loaded once more.
    // FIsModified is cleared in the document that is still open.
    if (!ARun->PublishProc && FCloseProc) {
        if (TWireDocument* document = FManager->GetDocument())
            document->EnterpriseParams()->FIsModified = false;
        End(ARun, true, message, false);
        FCloseProc();
        return;
    }
    try {
        Reload();
    } catch (const std::exception& e) {
        // A merge that leaves a project the editor cannot open failed: the file goes back
        // to what it was before the merge.
        TLogger::GetInstance()->Error(QStringLiteral("TProjectHelper.DoExtractSyncData reload ") + ExceptionMessage(e));
        // Done before End, so that listeners told of the failure find the earlier file in place
        // again.
        RestoreAfterFailedMerge(ABefore);
        End(ARun, false, MessageTexts[msgEnterpriseProjectMergeFailedHint], true);
        TToast::ShowToast(FLastMessage);
        return;
    }
    Notify(TEnterpriseProjectSyncState::psNone);
    TProjectHelper::EnterpriseGetPagesLockInfo(FManager);
    // Copied and called after End, as in Pushed, because the follow-up must find no sync running.
    const std::function<void()> publish = ARun->PublishProc;
    End(ARun, true, message, false);
    if (publish)
        publish();
    else
        ShowResult(message);
}

QString TTeamProjectSync::MergedMessage(const std::shared_ptr<TRun>& ARun) const
{
    const TMergeLists& lists = ARun->Lists;
    // The backup matters where this copy itself was changed. With PageLocal.UpdatePages [p3] and a
    // backup, the message gets a second line naming it; with nothing but pages sent, it stays at
    // one line.
    const bool downloaded = lists.NeedsDownload() || !lists.PageLocal.RemovePages.isEmpty();
    QString message = MessageTexts[msgEnterpriseProjectSyncSucceedHint];
    // The backup is named as the personal sync names it: where it lies, and how to get it back.
    if (downloaded && !FLastBackup.isEmpty())
        message += QLatin1Char('\n') + FillPercent(MessageTexts[msgCloudSyncBackupKept], { FLastBackup });
    return message;
}

void TTeamProjectSync::ShowResult(const QString& AText)
{
    ShowTeamToast(AText, TToast::ReadingDuration(AText));
}

void TTeamProjectSync::SessionEnded(const std::shared_ptr<TRun>& ARun, const QString& AMessage)
{
    // The editor has signed out and offers the sign-in: the sync goes on once the user
    // signed in again, and ends quietly otherwise.
    End(ARun, false, AMessage, true);
    TUserManager* users = UserManager();
    // When no sign-in is offered there is no signal to wait for, and the run stays ended.
    if (!users || !users->IsOfferingSignIn())
        return;
    QPointer<TTeamProjectSync> self(this);
    // Owner and publish step are copied for a new run, as the old one is finished. Should the
    // owner be gone by then, EnterpriseSync puts the manager in its place.
    const QPointer<QObject> owner = ARun->Owner;
    const std::function<void()> publish = ARun->PublishProc;
    // The connection serves once, whether the user signs in or not, so a later sign-in does not
    // start a forgotten sync. With this object as context it also ends when the object is deleted.
    connect(users, &TUserManager::SignInAfterSessionEnded, this, [self, owner, publish](bool ASignedIn) {
        if (self && ASignedIn && self->FManager)
            self->EnterpriseSync(owner, publish);
    }, Qt::SingleShotConnection);
}

void TTeamProjectSync::CheckRefused(const std::shared_ptr<TRun>& ARun, const QString& AMessage)
{
    QPointer<TTeamProjectSync> self(this);
    // The sync ends only once it is known whether the account still belongs to a team.
    const auto tell = [self, ARun, AMessage](bool ALeftTeam) {
        if (!self)
            return;
        // Without a way to keep the project as a personal one there is nothing to offer, so the
        // service's own message is shown.
        if (!ALeftTeam || !self->FKeepAsPersonalProc) {
            self->End(ARun, false, AMessage, true);
            TAlert::Ok(AMessage);
            return;
        }
        // The service only says the account has no team: the project's team had it, so
        // it was taken out of it.
        self->End(ARun, false, MessageTexts[msgEnterpriseSyncRemovedFromTeam], true);
        TAlert::YesNo(MessageTexts[msgEnterpriseSyncRemovedFromTeam] + QStringLiteral("\r\n")
                      + MessageTexts[msgEnterpriseSyncLeftTeamQuery]);
        // Tested again because the alert ran an event loop and the object or its callback may be
        // gone.
        if (!self || AlertModalResult != mrYes || !self->FKeepAsPersonalProc)
            return;
        // A copy: keeping the work may close the project, and this sync with it.
        const std::function<void()> keep = self->FKeepAsPersonalProc;
        keep();
    };
    TUserManager* users = UserManager();
    // Without a signed-in user the team cannot be asked for, and the refusal is reported as it
    // came.
    if (!users || !users->CurrentUser()) {
        tell(false);
        return;
    }
    // The user data held here may be older than the refusal, so they are fetched afresh. A failed
    // fetch counts as "still in the team", which leads to the plain message.
    users->RefreshUserInfo(
        this,
        [tell] {
            const TUserInfo* user = UserManager() ? UserManager()->CurrentUser() : nullptr;
            // A team ID of 0 or less means no team: 0 takes the way of a removed member, 12 that
            // of an ordinary refusal.
            tell(user && user->FEnterpriseInfo.FID <= 0);
        },
        [tell](const QString&) { tell(false); });
}

void TTeamProjectSync::RestoreAfterFailedMerge(const QByteArray& ABefore)
{
    // Empty bytes are not written: they would replace the project file with nothing.
    if (!FManager || ABefore.isEmpty())
        return;
    try {
        // The file is put back first and reloaded after, so the open document matches the state
        // before the merge.
        WriteProjectFileAtomically(FManager->FileName(), ABefore);
        FManager->ReloadProjectThrowException(false);
    } catch (const std::exception& e) {
        // The failure is told already; the backup stays for the user to restore by hand.
        TLogger::GetInstance()->Error(QStringLiteral("TProjectHelper.DoExtractSyncData restore ") + ExceptionMessage(e));
    }
}

// ---- F: the state in the background ---------------------------------------------------------

void TTeamProjectSync::EnterpriseCheckProjectSyncState()
{
    // A project without a document, a sync ID or a file of its own cannot be compared, so it
    // counts as needing a sync without a request.
    if (!FManager || !FManager->GetDocument() || TProjectHelper::SyncID(FManager).isEmpty() || FManager->CanSaveAs()) {
        Notify(TEnterpriseProjectSyncState::psNeedSync);
        return;
    }
    TProjectHelper::EnterpriseGetPagesLockInfo(FManager);
    QString index;
    try {
        index = WriteIndexFile();
    } catch (const std::exception& e) {
        // Only a state to show: the next sync reports what is wrong.
        TLogger::GetInstance()->Info(QStringLiteral("TProjectHelper.EnterpriseCheckProjectSyncState ") + ExceptionMessage(e));
        // The state shown before stays, as nothing new was learned.
        return;
    }
    // Nothing is written here, so timed backups stay as they are.
    QPointer<TTeamProjectSync> self(this);
    // Tied to the manager and outside any run: FSyncing is not set, and a sync started meanwhile
    // is not turned away because of it.
    TWireEnterpriseSync::Check(FManager, index, TProjectHelper::SyncID(FManager),
                               [self, index](const TSyncCheckInfo&, const TEnterpriseCallBackInfo& AResult) {
                                   // Removed before looking at this object, so the file goes even
                                   // if the object is gone. It belongs to no run, and End would
                                   // not find it.
                                   QFile::remove(index);
                                   // Code 2 alone means nothing to sync. Differences (0) and
                                   // failed checks alike are shown as "need sync".
                                   if (self)
                                       self->Notify(AResult.Code == 2 ? TEnterpriseProjectSyncState::psNone
                                                                      : TEnterpriseProjectSyncState::psNeedSync);
                               });
}

#include "moc_UProjectEnterprise.Sync.cpp"
