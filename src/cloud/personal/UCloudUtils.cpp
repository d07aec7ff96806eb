/*
 * Builds the personal cloud service's requests, runs its downloads and turns its replies into the
 * records that callers use. A service call fills a TServiceRequest and gives it to
 * TServiceClient::Send with a pair of callbacks, so control returns before the reply is handled.
 * Downloads to disk go through DownloadFileTo, which writes a part file, lets the caller judge it
 * and then renames it; DownloadToFile adds a mapping on top, DownloadPatch a file name, and
 * DownloadProject a project check. TAnswerOnce wrappers are copied into the callbacks of one
 * operation, so that its different endings reach a single answer. The replaceable clock is the
 * state shared between calls, and it has its own lock.
 */
#include "cloud/personal/UCloudUtils.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireProjectCheck.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.TransferLimits.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.MappedFile.h"
#include "Tavren/Tavren.SystemUtils.h"
#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <filesystem>

namespace {

// Guards GClock, which SetClock writes and Now reads.
QMutex GClockLock;
std::function<QDateTime()> GClock;

// Fetched anew for each request that carries it and never kept here, so a token that changes is
// picked up by the next call.
QString Token() { return GetHttpToken(); }

} // namespace

bool IsWebAddress(const QString& AURL)
{
    // Strict mode rejects malformed text that the tolerant parser would repair and accept. Spaces
    // around the address are ignored for this test only; the caller's string is not changed.
    const QUrl url(AURL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// QSaveFile writes to a temporary file and takes the real name only in commit(). Leaving without a
// commit, as the failure path does, discards the temporary file and keeps the old one.
bool SaveFileAtomically(const QString& AFileName, const QByteArray& AData, QString* AError)
{
    // The order of the three tests matters: commit() is reached only after a complete write. A
    // failed write returns -1 and so differs from the size, while empty data writes 0 of 0 bytes
    // and is committed as an empty file.
    QSaveFile file(AFileName);
    if (file.open(QIODevice::WriteOnly) && file.write(AData) == AData.size() && file.commit())
        return true;
    // AError is touched on failure only, so a caller must not read it as a sign of success.
    if (AError)
        *AError = file.errorString();
    return false;
}

// Passing an empty function brings the system clock back, because Now tests GClock before calling
// it.
void TCloudRequest::SetClock(std::function<QDateTime()> AClock)
{
    QMutexLocker lock(&GClockLock);
    GClock = std::move(AClock);
}

// The replacement clock runs while the lock is held, and the lock is not recursive. A clock must
// therefore not call Now or SetClock itself, or it would wait for itself forever.
QDateTime TCloudRequest::Now()
{
    QMutexLocker lock(&GClockLock);
    return GClock ? GClock() : QDateTime::currentDateTime();
}

// No offset is applied, so 14:05:09.007 on the local clock ends as "14:05:09.007Z" in any time
// zone. The two times of one request must come from the same zone, or their difference would be
// off by the offset between them.
QString TCloudRequest::ClockText(const QDateTime& ATime)
{
    // The wall-clock reading marked "Z": the service uses only the difference of two.
    return ATime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// Sends the present time and the file's last change side by side, so that the service can tell the
// file's age without trusting this computer's clock to be right. A missing file raises before
// anything is sent, and then neither callback is called; the caller has to catch it.
void TCloudRequest::RequestSyncInfo(const TCloudProjectInfo& AInfo, const QString& AProjectID, TCloudReplyProc AOnSuccess,
                                    TCloudFailProc AOnFail, QObject* AOwner)
{
    // isFile() also turns away a folder of that name.
    const QFileInfo file(AInfo.Path);
    if (AInfo.Path.isEmpty() || !file.isFile())
        throw ETavrenError(QStringLiteral("The project file \"%1\" does not exist.").arg(AInfo.Path));
    // Local time, as the system clock behind Now gives, so both texts are read off the same wall
    // clock.
    const QDateTime saved = file.lastModified();
    // MessageOnly fits a callback that takes just the text into the place where PushPatch passes
    // one that takes text and code.
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::SyncPreSync, { Token() })
                             .Params({ MakeHeaderParam(QStringLiteral("title"), AInfo.Name),
                                       MakeHeaderParam(QStringLiteral("index"), AInfo.IndexJson),
                                       MakeHeaderParam(QStringLiteral("currentTime"), ClockText(Now())),
                                       MakeHeaderParam(QStringLiteral("updateTime"), ClockText(saved)),
                                       MakeHeaderParam(QStringLiteral("id"), AProjectID) })
                             .Post()
                             .Busy(false),
                         ServiceAnswer(std::move(AOnSuccess), MessageOnly(std::move(AOnFail))));
}

// The patch goes as a file parameter named by its path, with the diff and message as plain values
// beside it. The base version is what lets the service notice a push that came in between, so a
// caller that compared against a known revision should pass it.
void TCloudRequest::PushPatch(QObject* AOwner, const QString& ATitle, const QString& APatchFile, const QString& AProjectID,
                              const QString& ADiff, const QString& AMessage, TCloudReplyProc AOnSuccess,
                              TCloudFailProc AOnFail, TCloudProgressProc AOnProgress, qint64 ABaseVersion,
                              std::function<void()> AOnNewerRevision)
{
    THeaderParams params { MakeHeaderParam(QStringLiteral("title"), ATitle),
                           MakeHeaderParam(QStringLiteral("patch"), APatchFile, TParamValueKind::FhFile),
                           MakeHeaderParam(QStringLiteral("id"), AProjectID), MakeHeaderParam(QStringLiteral("diff"), ADiff),
                           MakeHeaderParam(QStringLiteral("message"), AMessage) };
    // Zero is a real value and is sent; only a negative one, such as the default -1, leaves the
    // parameter out.
    if (ABaseVersion >= 0)
        params.push_back(MakeHeaderParam(QStringLiteral("baseVersion"), QString::number(ABaseVersion)));
    // Both callbacks move into this one handler, which picks a single one of them for a failure.
    TCloudErrorProc onError = [AOnFail = std::move(AOnFail), AOnNewerRevision = std::move(AOnNewerRevision)](
                                  const QString& AText, int ACode) {
        // Code 3 with AOnNewerRevision given calls that alone, so the caller can compare again
        // instead of showing an error. Code 3 without it, or another code, goes to AOnFail with
        // the text.
        if (ACode == KCloudCodeNewerRevision && AOnNewerRevision)
            AOnNewerRevision();
        else if (AOnFail)
            AOnFail(AText);
    };
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::SyncPush)
                             .Post()
                             .Body(TServiceBody::Upload)
                             .Busy(false)
                             .Params(params)
                             .Progress(std::move(AOnProgress)),
                         ServiceAnswer(std::move(AOnSuccess), std::move(onError)));
}

// Of AInfo only the name is sent; the project is identified by AProjectID, and AInfo.ID is not
// read.
void TCloudRequest::PullPatch(QObject* AOwner, const TCloudProjectInfo& AInfo, const QString& AProjectID,
                              const QString& ADiff, TCloudReplyProc AOnSuccess, TCloudFailProc AOnFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::SyncPull)
                             .Params({ MakeHeaderParam(QStringLiteral("title"), AInfo.Name),
                                       MakeHeaderParam(QStringLiteral("id"), AProjectID),
                                       MakeHeaderParam(QStringLiteral("diff"), ADiff) })
                             .Post()
                             .Busy(false),
                         ServiceAnswer(std::move(AOnSuccess), MessageOnly(std::move(AOnFail))));
}

// Takes over the file: from this call on it is deleted either by the failing constructor or by the
// destructor.
TDownloadedFile::TDownloadedFile(const QString& AFileName) : FFileName(AFileName)
{
    try {
        FMap = std::make_unique<TMappedFile>(AFileName);
    } catch (...) {
        // A constructor that throws never has its destructor run, so the file must be removed here
        // or it would stay in the temporary folder.
        QFile::remove(AFileName);
        throw;
    }
}

// Unlinked first: the mapping stays readable until it goes right after.
TDownloadedFile::~TDownloadedFile()
{
    QFile::remove(FFileName);
}

const QByteArray& TDownloadedFile::Bytes() const
{
    return FMap->Bytes();
}

// AFileName is neither opened nor written; it travels with the callback so that a caller with
// several patches under way can tell whose answer this is.
void TCloudRequest::DownloadPatch(QObject* AOwner, const QString& AFileName, const QString& AURL,
                                  std::function<void(const QString&, const TDownloadedFileRef&)> AOnSuccess,
                                  TCloudFailProc AOnFail, TCloudProgressProc AOnProgress)
{
    DownloadToFile(
        AOwner, AURL,
        [AFileName, AOnSuccess](const TDownloadedFileRef& APatch) {
            if (AOnSuccess)
                AOnSuccess(AFileName, APatch);
        },
        std::move(AOnFail), std::move(AOnProgress));
}

// Joins two steps that can fail, the download and the mapping, behind one failure callback. The
// file then belongs to the TDownloadedFile that AOnSuccess receives.
void TCloudRequest::DownloadToFile(QObject* AOwner, const QString& AURL,
                                   std::function<void(const TDownloadedFileRef&)> AOnSuccess, TCloudFailProc AOnFail,
                                   TCloudProgressProc AOnProgress)
{
    TAnswerOnce<const QString&> failure(std::move(AOnFail));
    // The random part keeps downloads that run at the same time, also from other processes, from
    // writing to one name.
    const QString file = QDir(QDir::tempPath()).filePath(QStringLiteral("wirefold-download-") + RandomString(12));
    // No check is passed, so DownloadFileTo cannot refuse the file and the refusal callback may
    // stay empty too.
    DownloadFileTo(
        AOwner, AURL, file, {},
        [file, AOnSuccess = std::move(AOnSuccess), failure] {
            // Declared outside the try so that AOnSuccess runs after it. An exception from the
            // caller's own code is then not mistaken for a mapping failure.
            TDownloadedFileRef kept;
            try {
                kept = std::make_shared<const TDownloadedFile>(file);
            } catch (const std::exception& e) {
                // The log keeps the technical reason, while the caller gets a text fit for the
                // user.
                TLogger::GetInstance()->Error(QStringLiteral("TCloudRequest.DownloadToFile: ") + ExceptionMessage(e));
                failure(MessageTexts[msgRequestFileDownloadError]);
                return;
            }
            // The callback may copy the reference to keep the file. If it doesn't, or if there is
            // no callback, the file is deleted when this lambda ends.
            if (AOnSuccess)
                AOnSuccess(kept);
        },
        {}, [failure](const QString& AMessage) { failure(AMessage); }, std::move(AOnProgress));
}

// Holds the whole download in memory, so it suits small content; DownloadToFile is the way for
// large files.
void TCloudRequest::DownloadFile(QObject* AOwner, const QString& AURL, std::function<void(const QByteArray&)> AOnSuccess,
                                 TCloudFailProc AOnFail, TCloudProgressProc AOnProgress)
{
    // Each wrapper stops only its own repeats. The callbacks below also ask the other wrapper
    // whether it has answered, so success and failure exclude each other and the first one wins.
    TAnswerOnce<const QByteArray&> success(std::move(AOnSuccess));
    TAnswerOnce<const QString&> failure(std::move(AOnFail));
    // This refusal is answered before the call returns, so the caller's state must be ready for
    // AOnFail by then.
    if (!IsWebAddress(AURL)) {
        failure(MessageTexts[msgCloudProjectDownloadFailedHint]);
        return;
    }
    auto* download = new TMemoryDownloader(AOwner);
    download->Download(
        AURL,
        [success, failure](const QByteArray& AData) {
            if (!failure.Answered())
                success(AData);
        },
        [success, failure](const QString& AText) {
            if (!success.Answered())
                failure(AText);
        },
        std::move(AOnProgress));
}

// Runs in a fixed order: check the address, download into the part file, let AProblem judge it,
// rename, answer. ASaveName is not touched before the rename, so a failure at an earlier step
// leaves the old file as it was.
void TCloudRequest::DownloadFileTo(QObject* AOwner, const QString& AURL, const QString& ASaveName,
                                   std::function<QString(const QString&)> AProblem, std::function<void()> AOnSuccess,
                                   TCloudFailProc AOnRefused, TCloudFailProc AOnFail, TCloudProgressProc AOnProgress)
{
    TAnswerOnce<const QString&> failure(std::move(AOnFail));
    if (!IsWebAddress(AURL)) {
        failure(MessageTexts[msgCloudProjectDownloadFailedHint]);
        return;
    }
    // The part file lies in the target's own folder because a rename is a single step only within
    // one file system. "/home/u/plan.x" gives "/home/u/.plan.x.", eight random characters and
    // ".part".
    const QFileInfo target(ASaveName);
    // Cutting the name to 100 characters keeps the part name at 115 at most (1 + 100 + 1 + 8 + 5),
    // so the additions don't push a long name past the file system's limit. The random characters
    // separate two downloads to the same target.
    const QString part = target.absolutePath() + QStringLiteral("/.") + target.fileName().left(100) + QLatin1Char('.')
                         + RandomString(8) + QStringLiteral(".part");
    auto* download = new TFileDownload(AOwner);
    download->Download(
        AURL, part,
        [ASaveName, AProblem = std::move(AProblem), AOnSuccess = std::move(AOnSuccess), AOnRefused = std::move(AOnRefused),
         failure](const QString& AWritten) {
            // Without AProblem the text is empty and the file is accepted. A refusal goes to
            // AOnRefused alone and not to AOnFail, so a caller that passes a check must pass
            // AOnRefused as well to hear of it.
            if (const QString problem = AProblem ? AProblem(AWritten) : QString(); !problem.isEmpty()) {
                // Removed before the callback runs, so the caller finds the folder already clear.
                QFile::remove(AWritten);
                if (AOnRefused)
                    AOnRefused(problem);
                return;
            }
            // Renaming over the old file replaces it in one step: it stays whole until then.
            std::error_code error;
            // The overload with an error code reports a failure instead of throwing out of the
            // download's callback. encodeName gives the bytes Qt itself uses for file names, so
            // both libraries mean the same file.
            std::filesystem::rename(std::filesystem::path(QFile::encodeName(AWritten).toStdString()),
                                    std::filesystem::path(QFile::encodeName(ASaveName).toStdString()), error);
            // The rename can fail after a good download, for instance when the target is a folder.
            // The part file is then deleted, because nobody else knows its random name.
            if (error) {
                TLogger::GetInstance()->Error(QStringLiteral("TCloudRequest.DownloadFileTo: cannot replace ") + ASaveName
                                              + QStringLiteral(": ") + QString::fromStdString(error.message()));
                QFile::remove(AWritten);
                failure(MessageTexts[msgCloudProjectDownloadFailedHint]);
                return;
            }
            // Called after the rename, so the callback may open ASaveName at once and find the new
            // content.
            if (AOnSuccess)
                AOnSuccess();
        },
        [failure](const QString& AMessage) { failure(AMessage); }, std::move(AOnProgress));
}

// AShowIndicator decides the busy state of this request, so a caller that publishes in the
// background can pass false.
void TCloudRequest::PublishProject(QObject* AOwner, const TCloudProjectInfo& AInfo, TCloudReplyProc AOnSuccess,
                                   TCloudFailProc AOnFail, bool AShowIndicator)
{
    TServiceClient::Send(AOwner, TServiceRequest(TWireAddress::SyncPublish, { Token(), AInfo.ID }).Busy(AShowIndicator),
                         ServiceAnswer(std::move(AOnSuccess), MessageOnly(std::move(AOnFail))));
}

void TCloudRequest::UnPublishProject(QObject* AOwner, const TCloudProjectInfo& AInfo, TCloudReplyProc AOnSuccess,
                                     TCloudFailProc AOnFail)
{
    TServiceClient::Send(AOwner, TServiceRequest(TWireAddress::SyncUnpublish, { Token(), AInfo.ID }),
                         ServiceAnswer(std::move(AOnSuccess), MessageOnly(std::move(AOnFail))));
}

// The image is named by its path as a parameter of kind FhFile and goes with the Upload body, the
// same pairing that PushPatch uses.
void TCloudRequest::UploadImage(QObject* AOwner, const QString& AFileName, TCloudReplyProc AOnSuccess, TCloudFailProc AOnFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::UploadImage, { Token() })
                             .Post()
                             .Body(TServiceBody::Upload)
                             .Busy(false)
                             .Params({ MakeHeaderParam(QStringLiteral("file"), AFileName, TParamValueKind::FhFile) }),
                         ServiceAnswer(std::move(AOnSuccess), MessageOnly(std::move(AOnFail))));
}

// The reply's content is dropped: AOnSuccess only learns that the request succeeded. An empty
// password is sent as it is and not refused here.
void TCloudRequest::SetSharePassword(QObject* AOwner, const QString& ACloudID, const QString& APassword,
                                     std::function<void()> AOnSuccess, TCloudFailProc AOnFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::SyncSetPassword, { Token() })
                             .Params({ MakeHeaderParam(QStringLiteral("ID"), ACloudID),
                                       MakeHeaderParam(QStringLiteral("password"), APassword) })
                             .Post(),
                         ServiceAnswer(
                             [AOnSuccess](const TWireJson&) {
                                 if (AOnSuccess)
                                     AOnSuccess();
                             },
                             MessageOnly(std::move(AOnFail))));
}

// AConfig is passed on as text without being parsed, so its form is a matter between the caller
// and the service.
void TCloudRequest::SetShareConfig(QObject* AOwner, const QString& ACloudID, const QString& AConfig,
                                   TCloudReplyProc AOnSuccess, TCloudFailProc AOnFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::SyncConfig)
                             .Params({ MakeHeaderParam(QStringLiteral("ID"), ACloudID),
                                       MakeHeaderParam(QStringLiteral("config"), AConfig) })
                             .Post(),
                         ServiceAnswer(std::move(AOnSuccess), MessageOnly(std::move(AOnFail))));
}

// AOnError goes in without MessageOnly, so this caller sees the code as well as the text.
void TCloudRequest::RequestCloudProjectList(QObject* AOwner,
                                            std::function<void(const std::vector<TCloudProjectInfo>&)> AOnSuccess,
                                            TCloudErrorProc AOnError)
{
    TServiceClient::Send(AOwner, TServiceRequest(TWireAddress::SyncList, { Token() }),
                         ServiceAnswer(
                             [AOnSuccess](const TWireJson& AReply) {
                                 // A reply whose "projects" is missing or no array still counts as
                                 // success and gives an empty list. Entries that are not objects
                                 // are skipped and don't count towards MaxReplyListRows, which
                                 // limits the accepted ones.
                                 std::vector<TCloudProjectInfo> list;
                                 if (const TWireJson* projects = FindJsonMember(AReply, "projects");
                                     projects && projects->is_array())
                                     for (const TWireJson& p : *projects)
                                         if (p.is_object() && list.size() < size_t(MaxReplyListRows))
                                             list.push_back(CloudProjectFromJson(p));
                                 if (AOnSuccess)
                                     AOnSuccess(list);
                             },
                             std::move(AOnError)));
}

// The address values are told apart by position only. Here the cloud ID comes before the token,
// the reverse of RequestDownloadURL, so the two must not be swapped to match.
void TCloudRequest::RemoveProject(QObject* AOwner, const QString& ACloudID, TCloudReplyProc AOnSuccess,
                                  TCloudFailProc AOnFail)
{
    TServiceClient::Send(AOwner, TServiceRequest(TWireAddress::SyncDelete, { ACloudID, Token() }),
                         ServiceAnswer(std::move(AOnSuccess), MessageOnly(std::move(AOnFail))));
}

// Only asks for the address; the reply is handed on unread, and the caller takes the address from
// it and starts the download.
void TCloudRequest::RequestDownloadURL(QObject* AOwner, const QString& ACloudID, TCloudReplyProc AOnSuccess,
                                       TCloudFailProc AOnFail)
{
    TServiceClient::Send(AOwner, TServiceRequest(TWireAddress::SyncDownload, { Token(), ACloudID }),
                         ServiceAnswer(std::move(AOnSuccess), MessageOnly(std::move(AOnFail))));
}

void TCloudRequest::CheckProjectExists(QObject* AOwner, const QString& ATitle, const QString& AProjectID,
                                       TCloudReplyProc AOnSuccess, TCloudFailProc AOnFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::SyncExists, { Token() })
                             .Params({ MakeHeaderParam(QStringLiteral("title"), ATitle),
                                       MakeHeaderParam(QStringLiteral("id"), AProjectID) })
                             .Post()
                             .Busy(false),
                         ServiceAnswer(std::move(AOnSuccess), MessageOnly(std::move(AOnFail))));
}

void TCloudRequest::NotifyReview(QObject* AOwner, const QString& AProjectID, const QString& AContent,
                                 const QString& AEmails, TCloudReplyProc AOnSuccess, TCloudFailProc AOnFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::TeamReviewNotify)
                             .Params({ MakeHeaderParam(QStringLiteral("id"), AProjectID),
                                       MakeHeaderParam(QStringLiteral("content"), AContent),
                                       MakeHeaderParam(QStringLiteral("emails"), AEmails) })
                             .Post(),
                         ServiceAnswer(std::move(AOnSuccess), MessageOnly(std::move(AOnFail))));
}

// ---- TCloudProjectNet --------------------------------------------------------------

TCloudProjectNet::TCloudProjectNet(QObject* AOwner) : QObject(AOwner) {}

// AFreeComponent, not this object, owns the request, so the two may end at different times. The
// answer goes to the callback and a copy stays in FRevisions for Revisions().
void TCloudProjectNet::GetProjectInfoList(QObject* AFreeComponent, const QString& AProjectName, const QString& ACloudID,
                                          TRevisionsProc ACallBack)
{
    // Emptied at the start, so Revisions() shows nothing from an earlier project while the request
    // runs, nor after it fails.
    FRevisions.clear();
    TAnswerOnce<const std::vector<TCloudRevisionInfo>&, const TNetCallBackInfo&> answer(std::move(ACallBack));
    // The reply may come after this object is gone. The guarded pointer then turns null and only
    // the stored copy is skipped; the callback is still answered.
    QPointer<TCloudProjectNet> self(this);
    TServiceClient::Send(
        AFreeComponent,
        TServiceRequest(TWireAddress::SyncRevisions)
            .Query(QStringLiteral("title"), AProjectName)
            .Query(QStringLiteral("ID"), ACloudID)
            .Busy(false),
        ServiceAnswer(
            [self, answer](const TWireJson& AReply) {
                std::vector<TCloudRevisionInfo> list;
                const TWireJson* revisions = FindJsonMember(AReply, "revisions");
                if (revisions && revisions->is_array()) {
                    // Walks the reply from its end and numbers from 1 in that order: entries c, b,
                    // a become a = 1, b = 2, c = 3. The number is made here and not read from the
                    // reply.
                    int version = 0;
                    // The newest ones, up to the bound of a list.
                    for (auto it = revisions->rbegin(); it != revisions->rend() && version < MaxReplyListRows; ++it) {
                        TCloudRevisionInfo r;
                        r.Version = ++version;
                        // Converted to UTC so that the times compare alike whatever offset the
                        // text names. Text that doesn't parse gives an invalid time, but the row
                        // stays, so the numbering has no gaps.
                        r.SyncTime = QDateTime::fromString(JsonMemberString(*it, "AddTime"), Qt::ISODateWithMs).toUTC();
                        r.Comments = JsonMemberString(*it, "Message");
                        r.DownloadURL = JsonMemberString(*it, "URL");
                        r.PreviewURL = JsonMemberString(*it, "PreviewURL");
                        list.push_back(r);
                    }
                }
                TNetCallBackInfo info;
                info.Code = int(JsonMemberInt(AReply, "code"));
                info.ServerMessage = JsonMemberString(AReply, "message");
                // Stored before the answer, so the callback can already use Revisions().
                if (self)
                    self->FRevisions = list;
                answer(list, info);
            },
            [answer](const QString& AMessage, int ACode) {
                // A transport failure answers too, so that the dialog ends its busy state.
                TNetCallBackInfo info;
                // A failure must not carry code 0, which stands for success: 3 stays 3, while 0 or
                // -1 becomes 1.
                info.Code = ACode > 0 ? ACode : 1;
                info.ServerMessage = AMessage;
                answer({}, info);
            }));
}

// Gives DownloadFileTo three endings, saved, refused and failed, and turns each into one
// TNetCallBackInfo. AProjectID is not sent anywhere; it comes back in the answer so that the
// caller can match it. This object is not captured, so the download doesn't depend on its
// lifetime.
void TCloudProjectNet::DownloadProject(QObject* AFreeComponent, const QString& AProjectID, const QString& AURL,
                                       const QString& ASaveName, std::function<void(const TNetCallBackInfo&)> ACallBack,
                                       TCloudProgressProc AProgress)
{
    // The callbacks belong to this download alone: a second download keeps its own.
    TAnswerOnce<const TNetCallBackInfo&> answer(std::move(ACallBack));
    // Kept by name because it stands for the failure of the address check, the transfer and the
    // rename alike.
    auto failed = [answer, AProjectID](const QString& AMessage) {
        TNetCallBackInfo info;
        info.ProjectID = AProjectID;
        info.Code = 1;
        info.ServerMessage = DownloadFailureText(AMessage, MessageTexts[msgCloudProjectDownloadFailedHint]);
        answer(info);
    };
    // DownloadedProjectFileProblem reads the finished part file, so a page or a broken file sent
    // in place of a project can't overwrite the chosen one.
    TCloudRequest::DownloadFileTo(
        AFreeComponent, AURL, ASaveName, DownloadedProjectFileProblem,
        [answer, AProjectID] {
            TNetCallBackInfo info;
            info.ProjectID = AProjectID;
            info.Code = 0;
            info.ServerMessage = MessageTexts[msgCloudProjectIsDownloaded];
            answer(info);
        },
        [answer, AProjectID](const QString& AProblem) {
            // Only a project that opens replaces the chosen file.
            TLogger::GetInstance()->Error(QStringLiteral("TCloudProjectNet.DownloadProject: no project: ") + AProblem);
            // Code 1 is also that of a failed download; the caller can tell a refusal only by its
            // text.
            TNetCallBackInfo info;
            info.ProjectID = AProjectID;
            info.Code = 1;
            info.ServerMessage = DownloadRefusalText(AProblem, MessageTexts[msgCloudDownloadNotProject]);
            answer(info);
        },
        failed, std::move(AProgress));
}

// Code 0 in the answer promises a usable link, so both callbacks below adjust what they got before
// passing it on.
void TCloudProjectNet::ResetProjectURL(QObject* AOwner, const QString& ACloudID,
                                       std::function<void(const TCloudProjectResetURLCallBackInfo&)> ACallBack)
{
    TAnswerOnce<const TCloudProjectResetURLCallBackInfo&> answer(std::move(ACallBack));
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::SyncResetShareInfo)
                             .Params({ MakeHeaderParam(QStringLiteral("ID"), ACloudID) })
                             .Post(),
                         ServiceAnswer(
                             [answer](const TWireJson& AReply) {
                                 TCloudProjectResetURLCallBackInfo info;
                                 info.Code = int(JsonMemberInt(AReply, "code"));
                                 info.ServerMessage = JsonMemberString(AReply, "message");
                                 // Without a payload object URL and Key stay empty, which the test
                                 // below then turns into a failure if the code was 0.
                                 if (const TWireJson* payload = FindJsonMember(AReply, "payload");
                                     payload && payload->is_object()) {
                                     info.URL = JsonMemberString(*payload, "URL");
                                     info.Key = JsonMemberString(*payload, "Key");
                                 }
                                 // A reset that brings no link reset nothing the user can use.
                                 if (info.Code == 0 && info.URL.trimmed().isEmpty()) {
                                     // Only a reply with code 0 and a blank URL comes here; a
                                     // refusal with its own code keeps that code and the service's
                                     // text.
                                     info.Code = 1;
                                     info.ServerMessage = MessageTexts[msgCloudResetLinkFailed];
                                 }
                                 answer(info);
                             },
                             [answer](const QString& AMessage, int ACode) {
                                 // Code 7 with a text passes through as both, while code 0 or -1
                                 // becomes 1 with the general reset message.
                                 TCloudProjectResetURLCallBackInfo info;
                                 // A service refusal keeps its code and text; a failed transport gets ours.
                                 info.Code = ACode > 0 ? ACode : 1;
                                 info.ServerMessage = ACode > 0 ? AMessage : MessageTexts[msgCloudResetLinkFailed];
                                 answer(info);
                             }));
}
