/*
 * Keeps a local project file, a ZIP archive, in step with its cloud copy. CheckSyncInfo is the way
 * in: it passes the gates, StartCompare hashes the entries on a worker thread, CompareReply reads
 * the service's diff, and DecideSyncStep picks what follows from the state and the trigger. A
 * download then runs through DoPull, Downloaded and Merged, an upload through DoPush, often from
 * the modal dialog that ShowProgressForm runs. These steps share the manager's members: the push
 * and pull diffs, the base version and the project info must come from the latest reply before a
 * transfer starts. FIsRuning admits one check at a time, and FinishSync releases it before it
 * calls the caller's continuation.
 */
#include "cloud/personal/UPersonalCloudManager.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireProjectCheck.h"
#include "PCommon/Pages/UWireProjectFile.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.MappedFile.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UQueuedCall.h"
#include "cloud/personal/FormCloudProgress.h"
#include "cloud/personal/FormCloudProjectInfoDlg.h"
#include "cloud/personal/UCloudStateManager.h"
#include "cloud/personal/UCloudUtils.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <pugixml.hpp>

namespace {

// Whether the bytes are a readable "Main.wfk".
bool IsReadableMain(const QByteArray& AText)
{
    // XML that parses is not enough: the document must also have a top-level "project" element, so
    // another well-formed file under this name is turned down.
    pugi::xml_document doc;
    return bool(doc.load_buffer(AText.constData(), size_t(AText.size()))) && doc.child("project");
}

QString CompactJson(const TWireJson& AValue)
{
    return QString::fromStdString(AValue.dump());
}

} // namespace

// The rules are tried from top to bottom, and the later ones rely on the earlier ones having
// returned. For example, csPush on stClose passes the first four tests and reaches ssShowProgress,
// while csPull or csConflict on stClose stops at ssFinish, so closing never offers a download.
// Once csNone is all that is left, only stPublish still has work to go on with.
TSyncStep DecideSyncStep(TCloudCheckedState AState, TSyncTrigger ATrigger, bool APromptOnOpen)
{
    using S = TCloudCheckedState;
    using T = TSyncTrigger;
    if (AState == S::csNone && ATrigger == T::stCustom)
        return TSyncStep::ssNoDiff;
    if (AState == S::csPush && ATrigger == T::stOpen)
        return TSyncStep::ssFinish;
    if (AState == S::csPull && ATrigger == T::stOpen && !APromptOnOpen)
        return TSyncStep::ssPullAtOnce;
    if (ATrigger == T::stClose && (AState == S::csPull || AState == S::csConflict))
        return TSyncStep::ssFinish;
    // By now the silent cases are gone, so what remains differs and needs the user: a conflict on
    // open, or a pull on open when APromptOnOpen is set.
    if (AState != S::csNone)
        return TSyncStep::ssShowProgress;
    return ATrigger == T::stPublish ? TSyncStep::ssContinuePublish : TSyncStep::ssInStep;
}

// Turns the service's comparison into a state plus the two diffs. The members ID,
// latestVersionPageCount and latestVersionTime must be present with the right types, otherwise it
// throws; latestVersion is optional. The two directions are judged by different rules, so a reply
// that has an empty "push" object and "pull": null gives csNone.
TCloudSyncInfo ParseSyncInfo(const TWireJson& AReply)
{
    const TWireJson* id = FindJsonMember(AReply, "ID");
    const TWireJson* pages = FindJsonMember(AReply, "latestVersionPageCount");
    const TWireJson* time = FindJsonMember(AReply, "latestVersionTime");
    if (!AReply.is_object() || !id || !id->is_string() || !pages || !pages->is_number_integer() || !time
        || !time->is_number_integer())
        throw ECloudSyncError(MessageTexts[msgCloudSyncReplyIncomplete]);
    TCloudSyncInfo info;
    bool push = false, pull = false;
    if (const TWireJson* p = FindJsonMember(AReply, "push"); p && p->is_object()) {
        const TWireJson* index = FindJsonMember(*p, "index");
        // Only added or updated entries make an upload. A push diff that lists nothing but removed
        // entries is not stored and leaves the push side unset.
        if (index && index->is_object() && (FindJsonMember(*index, "added") || FindJsonMember(*index, "updated"))) {
            info.Push = *p;
            push = true;
        }
    }
    const TWireJson* p = FindJsonMember(AReply, "pull");
    // Only an explicit null means there is nothing to download. If the member is absent, the pull
    // still counts, with an empty object as its diff.
    if (!p || !p->is_null()) {
        info.Pull = p ? *p : TWireJson::object();
        pull = true;
    }
    info.State = push && pull ? TCloudCheckedState::csConflict
               : push         ? TCloudCheckedState::csPush
               : pull         ? TCloudCheckedState::csPull
                              : TCloudCheckedState::csNone;
    info.CloudID = QString::fromStdString(id->get<std::string>());
    info.PageCount = int(pages->get<qint64>());
    info.LatestVersionTime = time->get<qint64>();
    // Without an integer here the field keeps its default. Users of the version test for a value
    // above zero before they rely on it.
    if (const TWireJson* version = FindJsonMember(AReply, "latestVersion"); version && version->is_number_integer())
        info.LatestVersion = version->get<qint64>();
    return info;
}

// Builds the client's side of the comparison: a compact JSON array with one object per digest,
// holding "name" and "MD5". The file is mapped rather than loaded, and Main.wfk must parse before
// the digests are computed. Whatever standard exception occurs, the caller gets one general
// message and the detail goes to the log.
QString BuildEntryIndex(const QString& AFileName)
{
    try {
        const TMappedFile file(AFileName);
        const QByteArray& bytes = file.Bytes();
        // Bounds and names are checked before anything is inflated.
        TZipArchive archive(bytes, false);
        if (!IsReadableMain(archive.Read(QStringLiteral("Main.wfk"))))
            throw ECloudSyncError(QStringLiteral("Main.wfk does not parse."));
        TWireJson index = TWireJson::array();
        for (const TZipEntryDigest& d : ZipEntryDigests(bytes, { QString::fromLatin1(KCloudThumbnailFolder) }))
            index.push_back({ { "name", d.Name.toStdString() }, { "MD5", d.MD5.toStdString() } });
        return CompactJson(index);
    } catch (const std::exception& e) {
        // Runs on a worker thread: logged here, shown by the caller.
        TLogger::GetInstance()->Error(QStringLiteral("TZIPManager.RetrievalMD5 Get MD5 error : ") + ExceptionMessage(e));
        throw ECloudSyncError(MessageTexts[msgCloudFileIndexError]);
    }
}

// Reads one name list ("added", "updated" or "removed") from a diff's "index" object. It is
// lenient on purpose of its callers: a null diff, a missing list or a malformed entry yields fewer
// names or none, and never an exception, so a cleared FPullIndex simply gives an empty list.
QStringList DiffEntryNames(const TWireJson& ADiff, const char* AList)
{
    QStringList out;
    const TWireJson* index = ADiff.is_object() ? FindJsonMember(ADiff, "index") : nullptr;
    const TWireJson* list = index && index->is_object() ? FindJsonMember(*index, AList) : nullptr;
    if (list && list->is_array())
        for (const TWireJson& e : *list)
            if (e.is_object())
                if (const QString name = JsonMemberString(e, "name"); !name.isEmpty())
                    out << name;
    return out;
}

// Works in four stages: check the patch, merge it with the local archive in memory, check the
// merged project, then replace the file. The file on disk is touched only in the last stage, so a
// failure in the first three leaves it unchanged. Failures are thrown as ECloudSyncError with a
// text for the user. AProgress may be empty, and it is called on the thread that runs the merge.
void MergePatchIntoFile(const QString& AFileName, const QByteArray& APatch, const QSet<QString>& ARemoved,
                        const std::function<void(int)>& AProgress)
{
    // Kept outside the checking block because the names are needed twice more: to see whether the
    // patch carries its own Main.wfk, and to have its pages read in the merged result.
    QStringList brought;
    try {
        // What came from outside is checked first: a readable archive whose names stay
        // inside it, and a readable index when it brings one. Even a patch of nothing
        // is an archive: an empty body is a download that went wrong.
        {
            if (const QString problem = ServiceArchiveProblem(APatch); !problem.isEmpty())
                throw ECloudSyncError(problem);
            TZipArchive patch(APatch, false);
            brought = patch.Names();
            for (const QString& name : brought)
                if (!IsSafeZipEntryName(name))
                    throw ECloudSyncError(QStringLiteral("Unsafe entry name ") + name);
            if (patch.Contains(QStringLiteral("Main.wfk")) && !IsReadableMain(patch.Read(QStringLiteral("Main.wfk"))))
                throw ECloudSyncError(QStringLiteral("The patch's Main.wfk does not parse."));
        }
    } catch (const std::exception& e) {
        TWireLogger::Submit(QStringLiteral("TZIPManager.Meger"), QStringLiteral("Meger patch to ZIP error : ") + ExceptionMessage(e));
        throw ECloudSyncError(MessageTexts[msgCloudDownloadNotProject] + QLatin1Char('\n') + ExceptionMessage(e));
    }
    QByteArray merged;
    try {
        // The mapping lives only inside this try block, so it is released before
        // WriteProjectFileAtomically replaces the file. Windows does not let a file be replaced
        // while it is still mapped.
        const TMappedFile localFile(AFileName);
        const QByteArray& local = localFile.Bytes();
        const TZipArchive localZip(local, false);
        QSet<QString> removed = ARemoved;
        // The trailing slash limits the match to entries inside the folder; an entry whose name
        // merely starts with the same letters is not added to the removal set.
        const QString thumbs = QString::fromLatin1(KCloudThumbnailFolder) + QLatin1Char('/');
        for (const QString& name : localZip.Names())
            if (name.startsWith(thumbs))
                removed.insert(name);
        const QString index = QStringLiteral("Main.wfk");
        // The merged archive needs a Main.wfk from one side. If the patch has none, the local one
        // must exist and must not be listed as removed, otherwise the merge is refused before it
        // is made.
        const bool patchIndex = brought.contains(index);
        if (!patchIndex && (!localZip.Contains(index) || removed.contains(index)))
            throw ECloudSyncError(MessageTexts[msgCloudDownloadNotProject]);
        // Entries are copied as stored.
        merged = MergeZipRaw(local, APatch, removed);
    } catch (const ECloudSyncError&) {
        // Passed on unchanged so that the specific message survives; the handler below would
        // replace it with the general merge error.
        throw;
    } catch (const std::exception& e) {
        TWireLogger::Submit(QStringLiteral("TZIPManager.Meger"), QStringLiteral("Meger ZIP patch error : ") + ExceptionMessage(e));
        throw ECloudSyncError(MessageTexts[msgCloudMergerPatchError]);
    }
    // The result must open as the project reader opens a project, with every page the
    // patch brings read as a page, before it replaces the file: a refused patch leaves
    // the file as it was and says why.
    int told = -1;
    const auto pagesRead = [&AProgress, &told](int ADone, int ATotal) {
        // The product is taken in 64 bits because ADone * 100 leaves the int range above about 21
        // million. Only a changed percentage is passed on: with 40000 pages the value moves once
        // every 400 pages, which keeps the calls to about a hundred.
        const int percent = ATotal > 0 ? int(qint64(ADone) * 100 / ATotal) : 100;
        if (percent != told) {
            told = percent;
            AProgress(percent);
        }
    };
    // An empty function is handed over when no progress is wanted, because pagesRead itself would
    // call the empty AProgress and throw.
    if (const QString problem = ProjectArchiveProblem(merged, brought,
                                                      AProgress ? std::function<void(int, int)>(pagesRead)
                                                                : std::function<void(int, int)>());
        !problem.isEmpty()) {
        TWireLogger::Submit(QStringLiteral("TZIPManager.Meger"), QStringLiteral("The merged project does not open: ") + problem);
        throw ECloudSyncError(MessageTexts[msgCloudDownloadNotProject] + QLatin1Char('\n') + problem);
    }
    try {
        WriteProjectFileAtomically(AFileName, merged);
    } catch (const std::exception& e) {
        TWireLogger::Submit(QStringLiteral("TZIPManager.Meger"), QStringLiteral("Meger ZIP patch error : ") + ExceptionMessage(e));
        throw ECloudSyncError(MessageTexts[msgCloudMergerPatchError]);
    }
}

// Gives an archive with just the named entries of the project file. DoPush calls it directly, so
// unlike the hashing and the merge it runs on the manager's own thread.
QByteArray ExtractPatch(const QString& AFileName, const QSet<QString>& ANames)
{
    try {
        const TMappedFile file(AFileName);
        return SelectZipEntriesRaw(file.Bytes(), ANames);
    } catch (const std::exception& e) {
        TWireLogger::Submit(QStringLiteral("TZIPManager.ExtractPatch"), ExceptionMessage(e));
        throw ECloudSyncError(MessageTexts[msgCloudExtractPatchError]);
    }
}

// Either limit is enough, and a value equal to its limit still passes. DoPush treats the result as
// a question to the user, not as a refusal.
bool IsPatchTooLarge(qint64 APatchBytes, int APageCount)
{
    return APatchBytes > KCloudPatchSizeLimit || APageCount > KCloudPageCountLimit;
}

// Builds the diff that makes an earlier revision the newest one: all that the client holds is sent
// as "updated", and what only the cloud holds is listed as "removed". Example: the client holds A
// and B, the pull adds C and updates B, and the push removes D. Then updated is A and B, and
// removed is C and D; B stays out of removed because the client holds it.
TWireJson RevisionPushIndex(const QString& AClientIndex, const TWireJson& APull, const TWireJson& APush)
{
    // The last argument turns exceptions off: text that does not parse gives a discarded value,
    // for which is_array() is false, so the loop is skipped.
    const TWireJson client = TWireJson::parse(AClientIndex.toStdString(), nullptr, false);
    QSet<QString> held;
    TWireJson updated = TWireJson::array();
    if (client.is_array())
        for (const TWireJson& e : client)
            if (e.is_object())
                if (const QString name = JsonMemberString(e, "name"); !name.isEmpty()) {
                    held.insert(name);
                    updated.push_back({ { "name", name.toStdString() } });
                }
    // What the newest revision holds and the client does not: entries it added or changed
    // since the client's revision, and entries of that revision the client removed.
    TWireJson removed = TWireJson::array();
    // Keeps a name from being listed twice when more than one of the source lists mentions it.
    QSet<QString> named;
    const auto remove = [&](const QString& AName) {
        if (!held.contains(AName) && !named.contains(AName)) {
            named.insert(AName);
            removed.push_back({ { "name", AName.toStdString() } });
        }
    };
    for (const char* list : { "added", "updated" })
        for (const QString& name : DiffEntryNames(APull, list))
            remove(name);
    for (const QString& name : DiffEntryNames(APush, "removed"))
        remove(name);
    TWireJson diff;
    diff["index"] = { { "added", TWireJson::array() }, { "updated", updated }, { "removed", removed } };
    return diff;
}

// ---- the manager -------------------------------------------------------------------

// One check: its trigger and its continuation, answered once.
struct TCloudProjectSyncManager::TCheck {
    TSyncTrigger Trigger = TSyncTrigger::stCustom;
    TAnswerOnce<> CallBack;
};

TCloudProjectSyncManager::TCloudProjectSyncManager(QObject* AOwner) : QObject(AOwner)
{
    // 300000 ms is five minutes. The timer is only set up here; it is started by
    // DoCheckProjectExistCloud when a request fails, and serves as its retry.
    FCheckTimer.setInterval(300000);
    FCheckTimer.setSingleShot(false);
    connect(&FCheckTimer, &QTimer::timeout, this, &TCloudProjectSyncManager::DoCheckProjectExistCloud);
}

TCloudProjectSyncManager::~TCloudProjectSyncManager() = default;

// Setting the same manager again changes nothing. For a different one the pending retry is
// stopped, since it belonged to the former project.
void TCloudProjectSyncManager::SetProjectManager(TProjectManager* AValue)
{
    if (FProjectManager == AValue)
        return;
    FProjectManager = AValue;
    FCheckTimer.stop();
    // Another project (or none): nothing is known of its cloud state yet.
    SetProjectState(TCloudProjectState::cpsNone);
}

// Resetting the failure count gives DoCheckProjectExistCloud its full number of retries again.
void TCloudProjectSyncManager::SetPageWorker(TWirePageWorker* AValue)
{
    FPageWorker = AValue;
    FCheckCount = 0;
}

// StateChanged is sent only on a real change, and after the field is set, so a listener reads the
// new value. SetRunning follows the same rule and shares the signal, so a listener must look at
// both values.
void TCloudProjectSyncManager::SetProjectState(TCloudProjectState AValue)
{
    if (FProjectState == AValue)
        return;
    FProjectState = AValue;
    Q_EMIT StateChanged();
}

// FIsRuning is more than a display flag: ValidateLimit refuses a new check while it is set. Each
// path that ends a check must therefore clear it, or later checks are turned away.
void TCloudProjectSyncManager::SetRunning(bool AValue)
{
    if (FIsRuning == AValue)
        return;
    FIsRuning = AValue;
    Q_EMIT StateChanged();
}

// An opened earlier revision is also marked as edited. Without that mark NeedsSyncBeforeClose
// would go on treating it as merely looked at and would never offer to sync it.
void TCloudProjectSyncManager::MarkProjectStateToChange()
{
    if (IsOpenedRevision())
        CloudProjectManager()->MarkRevisionEdited(FProjectManager->FileName());
    SetProjectState(TCloudProjectState::cpsModify);
}

// Gives false when no project is set, so callers may use FProjectManager without a further test
// once this has returned true.
bool TCloudProjectSyncManager::IsOpenedRevision() const
{
    return FProjectManager && CloudProjectManager()->IsRevisionFile(FProjectManager->FileName());
}

// With cpsNone the project does not count as modified, so NeedsSyncBeforeClose stays false until
// MarkProjectStateToChange or a comparison says otherwise.
void TCloudProjectSyncManager::MarkProjectStateToCreateNew()
{
    SetProjectState(TCloudProjectState::cpsNone);
}

// Ends a check and answers its caller. The current check and the running flag are cleared before
// the continuation is called, because the continuation may start another check, which
// ValidateLimit would refuse while the flag is set. FCurrent is reset only if it is still this
// check.
void TCloudProjectSyncManager::FinishSync(const std::shared_ptr<TCheck>& ACheck)
{
    if (FCurrent == ACheck)
        FCurrent.reset();
    SetRunning(false);
    ACheck->CallBack();
}

// Decides whether a check may start and brings the file on disk up to date, since the comparison
// hashes that file and not the project in memory. The caller must have made sure that
// FProjectManager is set. It can show dialogs and save the project; false means that the check
// must not go on.
bool TCloudProjectSyncManager::ValidateLimit(TSyncTrigger ATrigger)
{
    if (FIsRuning)
        return false;
    if (FProjectManager->FileName() == TProjectManager::DemoProjectPath())
        return false;
    // Moves the page's pending edits into the project first, so that the CanSave test and the save
    // below take them in.
    if (FPageWorker)
        FPageWorker->SavePageComsData(true);
    bool result = true;
    // A project that still needs SaveAs is handled by trigger: opening is refused silently,
    // publishing is refused with a message, and closing or a manual sync asks the user and saves
    // under a chosen name.
    if (FProjectManager->CanSaveAs()) {
        switch (ATrigger) {
        case TSyncTrigger::stOpen: return false;
        case TSyncTrigger::stPublish: TAlert::Ok(MessageTexts[msgCloudSyncIsNewProjectAlert]); return false;
        case TSyncTrigger::stClose:
        case TSyncTrigger::stCustom:
            TAlert::YesNo(MessageTexts[msgCloudSyncIsNewProjectAlert]);
            if (AlertModalResult != mrOk && AlertModalResult != mrYes)
                return false;
            // FProjectManager is tested again after the question, here and further down, because a
            // modal dialog runs an event loop in which the project can be closed.
            result = FProjectManager && FProjectManager->SaveAs();
            break;
        }
    }
    if (result && FProjectManager && FProjectManager->CanSave())
        result = FProjectManager->Save();
    return result && FProjectManager;
}

// True only if the user wants the prompt, the state manager says a push is due for this project,
// and the project is marked cpsModify. An unedited earlier revision is ruled out first.
bool TCloudProjectSyncManager::NeedsSyncBeforeClose() const
{
    // An earlier revision just opened differs from the cloud, but the user changed nothing.
    if (IsOpenedRevision() && !CloudProjectManager()->IsRevisionEdited(FProjectManager->FileName()))
        return false;
    return FProjectManager && GetAppOption()->IsPromptSyncWithClose
        && TCloudStateManager::I().IsNeedPushWhenClosing(FProjectManager->GetID(), FProjectManager->GetName())
        && FProjectState == TCloudProjectState::cpsModify;
}

bool TCloudProjectSyncManager::ValidateNeedSyncBeforeClose()
{
    if (!NeedsSyncBeforeClose())
        return false;
    TAppOption* option = GetAppOption();
    // Passed to the prompt and written back whichever button is pressed, so the choice not to be
    // asked again also holds when the answer is no.
    bool again = option->IsPromptSyncWithClose;
    const int answer = TAlert::PromptAgain(TDialogButtonTypes(BtYes) | BtNo, MessageTexts[msgEnterpriseProjectCloseSyncQuery], again);
    option->IsPromptSyncWithClose = again;
    return answer == mrOk || answer == mrYes;
}

// Asks the service whether the project has a cloud copy and links or unlinks the local record
// accordingly. It returns at once; the answer arrives later. A reply without "exist" changes no
// record.
void TCloudProjectSyncManager::DoCheckProjectExistCloud()
{
    if (!FProjectManager)
        return;
    // Id and name are copied now and used in the reply, so the record that changes is that of the
    // project asked about, even if another one has been opened since.
    const QString id = FProjectManager->GetID(), name = FProjectManager->GetName();
    // A QPointer turns null when its object is destroyed, so a late answer finds that out instead
    // of calling into a dead manager. The other asynchronous steps use the same guard.
    QPointer<TCloudProjectSyncManager> self(this);
    TCloudRequest::CheckProjectExists(
        this, name, id,
        [self, id, name](const TWireJson& AReply) {
            if (!self)
                return;
            // Only the service's own word unlinks a project, never an outage.
            if (JsonMemberBool(AReply, "exist"))
                TCloudStateManager::I().AddRecord(id, JsonMemberString(AReply, "ID"), name);
            else if (FindJsonMember(AReply, "exist"))
                TCloudStateManager::I().RemoveRecord(id, name);
            // An answer of either kind ends the retries and clears the failure count.
            self->FCheckCount = 0;
            self->FCheckTimer.stop();
        },
        [self](const QString& AMessage) {
            if (!self)
                return;
            TLogger::GetInstance()->Info(QStringLiteral("TCloudProjectSyncManager.DoCheckProjectExistCloud failed: ") + AMessage);
            // The first and second failures start the five-minute timer, and the third stops it.
            // With the service down, that makes three attempts over roughly ten minutes.
            ++self->FCheckCount;
            if (self->FCheckCount < 3)
                self->FCheckTimer.start();
            else
                self->FCheckTimer.stop();
        });
}

// Starts a check, or answers the caller at once if there is nothing to do. The gates run in order:
// a project must be set, ValidateLimit must agree, then closing asks the user and opening looks at
// the options. A refusal calls the continuation so that opening or closing goes on; for stPublish,
// a refusal by ValidateLimit does not call it, and publishing stops.
void TCloudProjectSyncManager::CheckSyncInfo(TSyncTrigger ATrigger, std::function<void()> ACallBack)
{
    auto check = std::make_shared<TCheck>();
    check->Trigger = ATrigger;
    check->CallBack = TAnswerOnce<>(std::move(ACallBack));
    // Without a project there is nothing to sync: the caller goes on at once.
    if (!FProjectManager) {
        check->CallBack();
        return;
    }
    TLogger::GetInstance()->Info(QStringLiteral("TCloudProjectSyncManager.ValidateLimit"));
    if (!ValidateLimit(ATrigger)) {
        // A refused check answers its own caller; a running check keeps its own.
        if (ATrigger != TSyncTrigger::stPublish)
            check->CallBack();
        return;
    }
    if (ATrigger == TSyncTrigger::stClose) {
        TLogger::GetInstance()->Info(QStringLiteral("TCloudProjectSyncManager.ValidateNeedSyncBeforClose"));
        if (!ValidateNeedSyncBeforeClose()) {
            check->CallBack();
            return;
        }
    }
    if (ATrigger == TSyncTrigger::stOpen) {
        TLogger::GetInstance()->Info(QStringLiteral("TCloudProjectSyncManager.DoCheckProjectExistCloud"));
        // Done before the option is tested, so the link to the cloud copy is refreshed on opening
        // even when no sync is wanted.
        DoCheckProjectExistCloud();
        // An earlier revision is opened to be looked at: a download over it is not offered.
        if (!GetAppOption()->IsPromptySyncWithOpenProject || IsOpenedRevision()) {
            check->CallBack();
            return;
        }
    }
    StartCompare(check);
}

// Takes a snapshot of the project, hashes its file on a worker and sends the index to the service.
// The answer goes to CompareReply and every failure to CompareFailed. FProjectManager must be set,
// and the file must have been saved already, which ValidateLimit sees to.
void TCloudProjectSyncManager::StartCompare(const std::shared_ptr<TCheck>& ACheck)
{
    FCurrent = ACheck;
    // Starts from a fresh object so that no cloud ID, page count or time of an earlier comparison
    // is carried over.
    FProjectInfo = TCloudProjectInfo();
    FProjectInfo.Name = FProjectManager->GetName();
    FProjectInfo.Path = FProjectManager->FileName();
    if (FPageWorker)
        FProjectInfo.platform = FPageWorker->ProjectParams().WirePlatform;
    SetRunning(true);
    // Reading and hashing a large project takes a while: off the UI thread.
    struct TIndexResult {
        QString Index;
        QString Error;
    };
    // Path and id are copied into locals, so the worker reads no member of the manager.
    const QString path = FProjectInfo.Path;
    const QString projectId = FProjectManager->GetID();
    const auto buildIndex = [path] {
        TIndexResult result;
        try {
            result.Index = BuildEntryIndex(path);
        } catch (const std::exception& e) {
            // The exception is carried back as text in the result, because it must not leave the
            // worker function. An empty Error means success.
            result.Error = ExceptionMessage(e);
        }
        return result;
    };
    RunAside(this, buildIndex, [this, ACheck, projectId](const TIndexResult& result) {
        if (!result.Error.isEmpty()) {
            CompareFailed(ACheck, result.Error);
            return;
        }
        const QString index = result.Index;
        // While the file was being hashed the project may have been closed or another check may
        // have become the current one. The index is then of no use, and this check ends without a
        // request.
        if (FCurrent != ACheck || !FProjectManager) {
            FinishSync(ACheck);
            return;
        }
        FProjectInfo.IndexJson = index;
        TLogger::GetInstance()->Info(QStringLiteral("TCloudProjectSyncManager.Start GetSyncInfo"));
        QPointer<TCloudProjectSyncManager> self(this);
        try {
            TCloudRequest::RequestSyncInfo(
                FProjectInfo, projectId,
                [self, ACheck](const TWireJson& AReply) {
                    if (self)
                        self->CompareReply(ACheck, AReply);
                },
                [self, ACheck](const QString& AMessage) {
                    if (self)
                        self->CompareFailed(ACheck, AMessage);
                },
                this);
        } catch (const std::exception& e) {
            CompareFailed(ACheck, ExceptionMessage(e));
        }
    });
}

// The common end for a failed comparison. stPublish and stCustom show the error, while stOpen and
// stClose only log it and carry on, so that an outage does not block opening or closing a project.
void TCloudProjectSyncManager::CompareFailed(const std::shared_ptr<TCheck>& ACheck, const QString& AMessage)
{
    TLogger::GetInstance()->Debug(QStringLiteral("TCloudProjectSyncManager.GetSyncInfo Error ") + AMessage);
    if (ACheck->Trigger == TSyncTrigger::stPublish || ACheck->Trigger == TSyncTrigger::stCustom)
        ShowSyncError(AMessage);
    if (ACheck->Trigger == TSyncTrigger::stPublish) {
        // Publishing stops here: its continuation is not called.
        if (FCurrent == ACheck)
            FCurrent.reset();
        SetRunning(false);
        return;
    }
    FinishSync(ACheck);
}

// Chooses the next step from the service's answer. A check that ends here goes through FinishSync;
// one that needs a transfer or the dialog stays running until that part finishes it.
void TCloudProjectSyncManager::CompareReply(const std::shared_ptr<TCheck>& ACheck, const TWireJson& AReply)
{
    TCloudSyncInfo info;
    try {
        info = ParseSyncInfo(AReply);
    } catch (const ECloudSyncError& e) {
        CompareFailed(ACheck, e.Message());
        return;
    }
    TakeSyncInfo(info);
    // TakeSyncInfo may have turned a conflict into an upload, so the decision below uses the
    // adjusted state. The diffs in info remain as the service sent them, which the revision branch
    // needs because FPullIndex may have been cleared.
    info.State = FCheckedState;
    // The project counts as modified until the switch below finds both sides equal and sets
    // cpsFinish.
    SetProjectState(TCloudProjectState::cpsModify);
    if (IsOpenedRevision() && info.State != TCloudCheckedState::csNone && ACheck->Trigger != TSyncTrigger::stOpen) {
        // An earlier revision is never merged with the newest: it becomes the newest, if
        // the user says so, or stays as it is.
        FPushIndex = RevisionPushIndex(FProjectInfo.IndexJson, info.Pull, info.Push);
        FCheckedState = TCloudCheckedState::csPush;
        const QString question = FillPercent(MessageTexts[msgCloudRevisionMakeNewestQuery], { FProjectInfo.Name });
        QTimer::singleShot(0, this, [this, ACheck, question] {
            ShowProgressForm(ACheck, TCloudCheckedState::csPush, question);
        });
        return;
    }
    switch (DecideSyncStep(info.State, ACheck->Trigger, GetAppOption()->IsPromptySyncWithOpenProject)) {
    case TSyncStep::ssNoDiff:
        SetProjectState(TCloudProjectState::cpsFinish);
        TAlert::Ok(MessageTexts[msgCloudProjectNoDiff]);
        FinishSync(ACheck);
        break;
    case TSyncStep::ssFinish: FinishSync(ACheck); break;
    // No dialog is open on this path, so DoPull and the steps after it finish the check
    // themselves.
    case TSyncStep::ssPullAtOnce: DoPull(ACheck, FDialogParent); break;
    case TSyncStep::ssShowProgress: {
        // The dialog's own event loop runs after the reply's delivery has returned.
        const TCloudCheckedState state = info.State;
        QTimer::singleShot(0, this, [this, ACheck, state] { ShowProgressForm(ACheck, state); });
        break;
    }
    case TSyncStep::ssInStep:
    case TSyncStep::ssContinuePublish:
        SetProjectState(TCloudProjectState::cpsFinish);
        FinishSync(ACheck);
        break;
    }
}

// Stores a reply for the transfers that may follow, and is used by the first comparison and by
// CompareAgain. Example for the conflict rule: if the cloud's latest version is 7 and the revision
// recorded for this file is 7, the conflict becomes csPush; if the recorded one is 6, it stays a
// conflict.
void TCloudProjectSyncManager::TakeSyncInfo(const TCloudSyncInfo& AInfo)
{
    FPushIndex = AInfo.Push;
    FPullIndex = AInfo.Pull;
    FCheckedState = AInfo.State;
    // The service finds the base of a comparison by the file's time and the entries it
    // holds; a page changed again after this editor's own upload looks as if another
    // device had changed it too. When the cloud still holds the very revision this file
    // was last in step with, nobody else changed it: what differs is the local work.
    if (AInfo.State == TCloudCheckedState::csConflict && AInfo.LatestVersion > 0 && FProjectManager
        && TCloudStateManager::I().Revision(FProjectManager->GetID(), FProjectManager->GetName(), FProjectManager->FileName())
               == AInfo.LatestVersion) {
        TLogger::GetInstance()->Info(QStringLiteral("TCloudProjectSyncManager: the cloud holds this file's own revision: an upload"));
        FCheckedState = TCloudCheckedState::csPush;
        // An upload has nothing to bring in, so the pull diff is dropped together with the
        // conflict.
        FPullIndex = TWireJson();
    }
    // The version this comparison saw. DoPush sends it with the upload and derives the next
    // version from it if the reply names none, and Merged records it as the file's revision after
    // a download.
    FBaseVersion = AInfo.LatestVersion;
    FProjectInfo.ID = AInfo.CloudID;
    FProjectInfo.PageCount = AInfo.PageCount;
    // The service gives seconds since the epoch; the time is kept in local time.
    FProjectInfo.SetLatestVersionTime(QDateTime::fromSecsSinceEpoch(AInfo.LatestVersionTime).toLocalTime());
}

// An upload was refused because the cloud copy changed since the comparison (another
// device uploaded meanwhile): compare again, and the dialog asks again with what differs
// now, a conflict in most cases, so that neither side's changes are lost unseen.
void TCloudProjectSyncManager::CompareAgain()
{
    TLogger::GetInstance()->Info(QStringLiteral("TCloudProjectSyncManager.CompareAgain: the cloud copy changed meanwhile"));
    QPointer<TCloudProjectSyncManager> self(this);
    // Shared by the three ways this can fail: an incomplete reply, a failed request and an
    // exception while the request is being made. The dialog then shows the failure.
    auto failed = [self](const QString& AMessage) {
        if (self)
            self->ShowSyncError(AMessage);
    };
    try {
        // FProjectInfo still holds the index made by StartCompare, so the local file is not hashed
        // again; only the cloud's side of the comparison is new.
        TCloudRequest::RequestSyncInfo(
            FProjectInfo, FProjectManager ? FProjectManager->GetID() : QString(),
            [self, failed](const TWireJson& AReply) {
                if (!self)
                    return;
                try {
                    self->TakeSyncInfo(ParseSyncInfo(AReply));
                } catch (const ECloudSyncError& e) {
                    failed(e.Message());
                    return;
                }
                if (self->FProgressForm) {
                    self->FProgressForm->SetCloudProjectInfo(self->FProjectInfo);
                    self->FProgressForm->AskAgain(self->FCheckedState);
                }
            },
            failed, this);
    } catch (const std::exception& e) {
        failed(ExceptionMessage(e));
    }
}

// Runs the modal dialog and ends the check once it closes. Transfers start from the dialog's
// OnPull and OnPush, and their replies arrive while exec() is still running. AQuestion is empty
// except when an earlier revision is to become the newest.
void TCloudProjectSyncManager::ShowProgressForm(const std::shared_ptr<TCheck>& ACheck, TCloudCheckedState AState,
                                                const QString& AQuestion)
{
    TLocalProjectInfo local;
    local.Name = FProjectInfo.Name;
    local.PageCount = FProjectManager->GetDocument() ? FProjectManager->GetDocument()->GetAllPageCount() : 0;
    local.LastUpdateTime = QFileInfo(FProjectInfo.Path).lastModified();
    TForm_CloudProgress form(FDialogParent);
    // Other methods test this pointer to learn whether a dialog is open, which decides where
    // progress goes and who ends the check. The form lives on this function's stack, so the
    // pointer must not be used after it returns.
    FProgressForm = &form;
    QPointer<TCloudProjectSyncManager> self(this);
    form.OnPull = [self, ACheck](QObject* AOwner, const TCloudProjectInfo&) {
        if (self)
            self->DoPull(ACheck, AOwner);
    };
    form.OnPush = [self, ACheck](QObject* AOwner, const TCloudProjectInfo&, const QString& AComment) {
        if (self)
            self->DoPush(ACheck, AOwner, AComment);
    };
    form.SetCheckedState(AState);
    form.SetCloudProjectInfo(FProjectInfo);
    form.SetLocalProjectInfo(local);
    form.SetQuestion(AQuestion);
    // A question is answered by the user, never passed by an automatic start.
    form.SetAutoStart(ACheck->Trigger == TSyncTrigger::stPublish && AState == TCloudCheckedState::csPush && AQuestion.isEmpty());
    form.exec();
    const int result = form.ModalResult();
    // The dialog's event loop can outlive the manager, so no member may be touched before this
    // test.
    if (!self)
        return;
    FProgressForm = nullptr;
    // A dismissed dialog must not let publishing go on. The continuation is replaced by an empty
    // one, so the FinishSync below only clears the running state.
    if (ACheck->Trigger == TSyncTrigger::stPublish && result != mrOk && result != mrYes)
        ACheck->CallBack = TAnswerOnce<>();
    FinishSync(ACheck);
}

void TCloudProjectSyncManager::ShowSyncError(const QString& AMessage)
{
    TAlert::Ok(AMessage);
    if (FProgressForm)
        FProgressForm->Failed();
}

// Downloads in two requests: the first sends the pull diff and gets back a URL and the cloud ID,
// the second fetches the patch from that URL and hands it to Downloaded. Progress is shown only
// while a dialog is open.
void TCloudProjectSyncManager::DoPull(const std::shared_ptr<TCheck>& ACheck, QObject* AOwner)
{
    TLogger::GetInstance()->Info(QStringLiteral("TCloudProjectSyncManager.DoPull || ") + FProjectInfo.ID);
    QPointer<TCloudProjectSyncManager> self(this);
    // Noted before the request is sent. With a dialog, a failure leaves the check open for another
    // try, and ShowProgressForm ends it on closing; without one, the failure handler must end it.
    const bool withDialog = FProgressForm;
    auto failed = [self, ACheck, withDialog](const QString& AMessage) {
        if (!self)
            return;
        self->ShowSyncError(AMessage);
        // Without the dialog nothing waits for another try: the check ends.
        if (!withDialog)
            self->FinishSync(ACheck);
    };
    TCloudRequest::PullPatch(
        AOwner ? AOwner : this, FProjectInfo, FProjectManager->GetID(), CompactJson(FPullIndex),
        [self, ACheck, AOwner, failed](const TWireJson& AReply) {
            if (!self)
                return;
            const QString url = JsonMemberString(AReply, "URL");
            const QString cloudId = JsonMemberString(AReply, "ID");
            if (cloudId.isEmpty() || url.isEmpty()) {
                failed(MessageTexts[msgCloudSyncReplyIncomplete]);
                return;
            }
            // Kept for Merged, which links the local project to this cloud ID.
            self->FProjectInfo.ID = cloudId;
            TLogger::GetInstance()->Info(QStringLiteral("TCloudProjectSyncManager.DoDownloadPatch || ") + cloudId);
            TCloudRequest::DownloadPatch(
                AOwner ? AOwner : self.data(), self->FProjectInfo.Path, url,
                [self, ACheck](const QString&, const TDownloadedFileRef& APatch) {
                    if (self)
                        self->Downloaded(ACheck, APatch);
                },
                [failed](const QString& AMessage) {
                    failed(DownloadFailureText(AMessage, MessageTexts[msgCloudProjectDownloadFailedHint]));
                },
                [self](int APercent) {
                    if (self && self->FProgressForm)
                        self->FProgressForm->OnProgress(APercent);
                });
        },
        failed);
}

// Prepares the merge of a downloaded patch: backs up local work in a conflict, collects the
// entries to remove, and starts the merge on a worker. The outcome reaches Merged as a text, where
// empty means success.
void TCloudProjectSyncManager::Downloaded(const std::shared_ptr<TCheck>& ACheck, const TDownloadedFileRef& APatch)
{
    const bool withDialog = FProgressForm;
    if (!FProjectManager) {
        FinishSync(ACheck);
        return;
    }
    QString backup;
    try {
        // Local changes that the download replaces are kept first, as a backup. A plain
        // pull finds none: the project is as it was at the last sync, and the cloud holds that.
        if (FCheckedState == TCloudCheckedState::csConflict) {
            // If there is no backup manager or no backup was written, the pull stops here, before
            // the project file has been touched.
            IProjectBackupManager* backups = FProjectManager->BackupManager();
            const std::optional<QString> written = backups ? backups->ForceBackup(TBackupMode::bmSynchronize) : std::nullopt;
            if (!written)
                throw ECloudSyncError(MessageTexts[msgCloudMergerPatchError]);
            backup = *written;
        }
    } catch (const std::exception& e) {
        ShowSyncError(ExceptionMessage(e));
        if (!withDialog)
            FinishSync(ACheck);
        return;
    }
    QSet<QString> removed;
    for (const QString& name : DiffEntryNames(FPullIndex, "removed"))
        removed.insert(name);
    // The patch is checked and merged into the file aside: a patch of tens of thousands
    // of pages is read page by page. The wait window shows how far, and keeps the user's
    // hands off the project until it is read again.
    ShowMergeWindow();
    const QString file = FProjectInfo.Path;
    const QPointer<TCloudProjectSyncManager> self(this);
    const auto progress = [self](int APercent) {
        // Told on the main thread, where the manager is looked at.
        QueueCall(
            QCoreApplication::instance(), [self, APercent] {
                if (self && self->FMergeWindow)
                    self->FMergeWindow->SetPrompt(MessageTexts[msgCloudPulling], QStringLiteral("%1%").arg(APercent));
            });
    };
    // Captures by value all that it needs, because this function returns long before the worker is
    // done.
    const auto merge = [file, APatch, removed, progress]() -> QString {
        try {
            MergePatchIntoFile(file, APatch->Bytes(), removed, progress);
            return QString();
        } catch (const std::exception& e) {
            // Handed to the main thread, which fails the pull with it.
            return ExceptionMessage(e);
        }
    };
    RunAside(this, merge, [this, ACheck, file, backup, withDialog](const QString& problem) {
        // Taken down before Merged, which may open a modal alert.
        HideMergeWindow();
        Merged(ACheck, file, backup, problem, withDialog);
    });
}

// Finishes a pull after the worker is done: records the link and the revision, reloads the project
// and reports. AProblem is thrown as an exception so that a failed merge and a failed reload share
// one way out. Neither sets cpsFinish.
void TCloudProjectSyncManager::Merged(const std::shared_ptr<TCheck>& ACheck, const QString& AFile, const QString& ABackup,
                                      const QString& AProblem, bool AWithDialog)
{
    // The project may have been closed, or another opened, meanwhile.
    if (!FProjectManager || FProjectManager->FileName() != AFile) {
        FinishSync(ACheck);
        return;
    }
    try {
        if (!AProblem.isEmpty())
            throw ECloudSyncError(AProblem);
        TCloudStateManager::I().AddRecord(FProjectManager->GetID(), FProjectInfo.ID, FProjectInfo.Name);
        // The file holds the cloud's newest revision now, the one the comparison saw.
        if (FBaseVersion > 0)
            TCloudStateManager::I().SetRevision(FProjectManager->GetID(), FProjectInfo.Name, FBaseVersion, FProjectInfo.Path);
        FProjectManager->ReloadProjectThrowException(false);
        if (OnProjectReloaded)
            OnProjectReloaded();
        FLastCompletionText = MessageTexts[msgCloudDownloadFinish];
        if (!ABackup.isEmpty())
            FLastCompletionText += QLatin1Char('\n') + FillPercent(MessageTexts[msgCloudSyncBackupKept], { ABackup });
    } catch (const std::exception& e) {
        ShowSyncError(ExceptionMessage(e));
        if (!AWithDialog)
            FinishSync(ACheck);
        return;
    }
    SetProjectState(TCloudProjectState::cpsFinish);
    // With a dialog the check is not finished here: the dialog shows the result, and
    // ShowProgressForm calls FinishSync when it closes.
    if (FProgressForm) {
        FProgressForm->Complete();
        FProgressForm->SetSyncMessage(FLastCompletionText);
    } else {
        FinishSync(ACheck);
    }
}

// Replaces a wait window that is still up. With neither a dialog nor a parent widget none is
// created, and progress messages then find FMergeWindow null and do nothing.
void TCloudProjectSyncManager::ShowMergeWindow()
{
    HideMergeWindow();
    // Over the progress dialog when it shows, which is modal; else over the window.
    QWidget* over = FProgressForm ? static_cast<QWidget*>(FProgressForm.data()) : FDialogParent.data();
    if (!over)
        return;
    FMergeWindow = new TFullScreenAlertWindow(over);
    FMergeWindow->SetPrompt(MessageTexts[msgCloudPulling], QStringLiteral("0%"));
    FMergeWindow->show();
}

void TCloudProjectSyncManager::HideMergeWindow()
{
    if (FMergeWindow) {
        // deleteLater() waits for the event loop, so the window is hidden first to vanish at once.
        // Clearing the pointer makes a second call harmless and keeps queued progress messages
        // away from the old window.
        FMergeWindow->hide();
        FMergeWindow->deleteLater();
    }
    FMergeWindow = nullptr;
}

// Packs the added and updated entries into a temporary file and uploads it with the diff. Removed
// entries travel only as names in that diff. For an earlier revision RevisionPushIndex has listed
// every held entry as updated, so the whole content is sent. If the service reports that the cloud
// copy has changed since FBaseVersion, the last callback runs CompareAgain instead of overwriting
// it.
void TCloudProjectSyncManager::DoPush(const std::shared_ptr<TCheck>& ACheck, QObject* AOwner, const QString& AComment)
{
    QSet<QString> names;
    for (const char* list : { "added", "updated" })
        for (const QString& name : DiffEntryNames(FPushIndex, list))
            names.insert(name);
    TLogger::GetInstance()->Info(QStringLiteral("TCloudProjectSyncManager.DoPush Project Name = ") + FProjectInfo.Name);
    auto closeDialog = [this](int AResult) {
        if (FProgressForm) {
            FProgressForm->SetFormCanClose(true);
            FProgressForm->SetModalResult(AResult);
        }
    };
    // QTemporaryFile deletes its file when destroyed. The success callback holds a copy of this
    // pointer, which keeps the file on disk after this function has returned and the upload is
    // still reading it.
    auto patchFile = std::make_shared<QTemporaryFile>();
    try {
        const QByteArray patch = ExtractPatch(FProjectInfo.Path, names);
        // A short write counts as a failure, and flush() brings out errors such as a full disk
        // that buffering would otherwise hide until after the upload had begun.
        if (!patchFile->open() || patchFile->write(patch) != patch.size() || !patchFile->flush())
            throw ECloudSyncError(MessageTexts[msgCloudExtractPatchError]);
        patchFile->close();
    } catch (const std::exception& e) {
        ShowSyncError(ExceptionMessage(e));
        closeDialog(mrCancel);
        return;
    }
    const int pages = FProjectManager->GetDocument() ? FProjectManager->GetDocument()->GetAllPageCount() : 0;
    if (IsPatchTooLarge(patchFile->size(), pages)) {
        TAlert::YesNo(MessageTexts[msgCloudProjectIsTooLarge]);
        if (AlertModalResult != mrYes && AlertModalResult != mrOk) {
            closeDialog(mrCancel);
            return;
        }
    }
    QPointer<TCloudProjectSyncManager> self(this);
    const QString projectId = FProjectManager->GetID();
    TCloudRequest::PushPatch(
        AOwner ? AOwner : this, FProjectInfo.Name, patchFile->fileName(), projectId, CompactJson(FPushIndex), AComment,
        [self, ACheck, patchFile, projectId](const TWireJson& AReply) {
            if (!self)
                return;
            const QString cloudId = JsonMemberString(AReply, "ID");
            if (cloudId.isEmpty()) {
                self->ShowSyncError(MessageTexts[msgCloudSyncReplyIncomplete]);
                return;
            }
            self->FProjectInfo.ID = cloudId;
            TCloudStateManager::I().AddRecord(projectId, cloudId, self->FProjectInfo.Name);
            // The upload is the cloud's newest revision, the one after the comparison's.
            const qint64 uploaded = JsonMemberInt(AReply, "latestVersion");
            TCloudStateManager::I().SetRevision(projectId, self->FProjectInfo.Name,
                                                uploaded > 0 ? uploaded : qMax<qint64>(0, self->FBaseVersion) + 1,
                                                self->FProjectInfo.Path);
            // What was uploaded is the newest revision now, an earlier one included.
            CloudProjectManager()->ForgetRevisionFile(self->FProjectInfo.Path);
            // The file now holds what the cloud's newest revision holds: its time says so,
            // so that the next comparison starts from that revision.
            QFile file(self->FProjectInfo.Path);
            // setFileTime() needs an open file, and ReadWrite opens it without truncating. If it
            // cannot be opened, the old time stays and the upload still counts as done.
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
            self->SetProjectState(TCloudProjectState::cpsFinish);
            self->FLastCompletionText = MessageTexts[msgCloudUploadFinish];
            // For publishing the dialog closes at once with mrOk, which makes ShowProgressForm
            // keep the continuation so that publishing goes on. Otherwise the dialog stays open
            // and shows that the upload is complete.
            if (ACheck->Trigger == TSyncTrigger::stPublish && self->FProgressForm) {
                self->FProgressForm->SetFormCanClose(true);
                self->FProgressForm->SetModalResult(mrOk);
            } else if (self->FProgressForm) {
                self->FProgressForm->Complete();
            } else {
                self->FinishSync(ACheck);
            }
        },
        [self, closeDialog](const QString& AMessage) {
            if (!self)
                return;
            // The service's text goes to the log, and the user sees a general message. Closing
            // with mrCancel also makes ShowProgressForm drop a publish continuation.
            TLogger::GetInstance()->Error(QStringLiteral("TCloudProjectSyncManager.Push Error ") + AMessage);
            closeDialog(mrCancel);
            TAlert::Ok(MessageTexts[msgCloudSyncErrorByDisconnect]);
        },
        [self](int APercent) {
            if (self && self->FProgressForm)
                self->FProgressForm->OnProgress(APercent);
        },
        FBaseVersion,
        [self] {
            if (self)
                self->CompareAgain();
        });
}

#include "moc_UPersonalCloudManager.cpp"
