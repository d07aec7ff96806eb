/*
 * Runs the cloud side of the user's component libraries: an operation sends a request to the
 * library service, lets the loaded group (FGroup) record what the reply says, calls Rebuild where
 * the panels have to follow, and answers the caller with a TUserLibSyncCallBackInfo. Code 0 in
 * that answer means success. Replies come later, when the group or the library may be gone, so the
 * reply handlers keep the library's local identifier and look both up again. A sync is a chain:
 * CheckSyncInfo, SyncUserLib, the download of a patch if there is one, then UploadPatch if
 * something is to be sent. DownloadPublicLib likewise runs on into DownloadUserLib and undoes the
 * subscription when a step fails.
 */
#include "libraries/userlibs/UUserLibSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <memory>

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UPictureQueue.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Tavren.Logger.h"
#include "cloud/personal/UCloudData.h"
#include "cloud/personal/UCloudUtils.h"
#include "libraries/userlibs/UUserLibAssets.h"

namespace {

using TAnswer = TAnswerOnce<const TUserLibSyncCallBackInfo&>;

// A finished call as the reply handlers below see it. With Code 0, Json holds the reply and
// Message is empty; with another code, Message holds the text for the caller and Json stays as it
// is made by default, so it is read only after Code was tested.
struct TLibReply {
    int Code = 0;
    QString Message;
    TWireJson Json;
};
using TReplyProc = std::function<void(const TLibReply&)>;

// A number or a text of a reply as text (the service sends versions and IDs as numbers).
QString JsonText(const TWireJson& AObject, const char* AName)
{
    const TWireJson* v = FindJsonMember(AObject, AName);
    // A missing member reads as empty text, and so does one that is neither an integer nor a
    // string. Callers rely on this: an absent "patchPath" simply means that there is no patch to
    // fetch.
    if (!v)
        return QString();
    // The type is tested before the value is taken, since get would throw on a wrong one. The
    // integer 12 becomes "12"; a fraction such as 1.5 or a truth value falls through to the empty
    // text.
    if (v->is_number_integer())
        return QString::number(v->get<qint64>());
    return v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
}

QStringList JsonTexts(const TWireJson& AObject, const char* AName)
{
    QStringList out;
    // A missing member, or one that is no array, gives an empty list. Elements that are not text
    // are skipped, so ["a", 5, "b"] gives "a" and "b"; unlike JsonText, numbers are not turned
    // into text here.
    if (const TWireJson* list = FindJsonMember(AObject, AName); list && list->is_array())
        for (const TWireJson& v : *list)
            if (v.is_string())
                out << QString::fromStdString(v.get<std::string>());
    return out;
}

// One answer of a call: a reply with its code and message, or code 1 and the
// operation's own text when no readable reply came.
TServiceAnswer LibAnswer(TWireMessageID AFailure, TReplyProc AThen)
{
    return [then = std::move(AThen), AFailure](const TServiceResult& AResult) {
        if (!then)
            return;
        // The last case also catches a failure whose code is 0 or below: passed on as it is, a 0
        // would be read as success by the handlers, so it becomes 1. A positive code goes through
        // unchanged, because some handlers treat 404 in a way of their own.
        if (AResult.Succeeded())
            then(TLibReply { 0, QString(), AResult.Reply });
        else if (AResult.Code > 0)
            then(TLibReply { AResult.Code, AResult.Message, TWireJson() });
        else
            then(TLibReply { 1, MessageTexts[AFailure], TWireJson() });
    };
}

void Get(QObject* AOwner, TWireAddress AAddress, const THeaderParams& AParams, TWireMessageID AFailure,
         TReplyProc AThen)
{
    TServiceClient::Send(AOwner, TServiceRequest(AAddress).Params(AParams).Busy(false),
                         LibAnswer(AFailure, std::move(AThen)));
}

void Post(QObject* AOwner, TWireAddress AAddress, const THeaderParams& AParams, TWireMessageID AFailure,
          TReplyProc AThen)
{
    TServiceClient::Send(AOwner, TServiceRequest(AAddress).Post().Params(AParams).Busy(false),
                         LibAnswer(AFailure, std::move(AThen)));
}

// Differs from Post in the body kind alone. The operations that pass a file parameter (FhFile) go
// through here.
void Upload(QObject* AOwner, TWireAddress AAddress, const THeaderParams& AParams, TWireMessageID AFailure,
            TReplyProc AThen)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(AAddress).Post().Body(TServiceBody::Upload).Params(AParams).Busy(false),
                         LibAnswer(AFailure, std::move(AThen)));
}

// AThen gets the bytes and an empty text, or null and the operation's failure text. The pointer is
// good only while AThen runs, so the bytes must be used or copied there and not kept.
void Download(QObject* AOwner, const QString& AURL, TWireMessageID AFailure,
              std::function<void(const QByteArray* AData, const QString& AFailure)> AThen,
              TDownloadKind AKind = TDownloadKind::Data)
{
    // One wrapped callback is shared by the refusal below and by the success and failure handlers,
    // which hold copies of it.
    const auto then = TAnswerOnce<const QByteArray*, const QString&>(std::move(AThen));
    // Only addresses of the web reach the downloader.
    const QUrl url(AURL);
    // QUrl gives the scheme in lower case, so an address written with "HTTPS" passes as well. An
    // empty address has an empty scheme and is refused here, which is how a reply that lacks its
    // download address ends as an ordinary download failure.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library download from \"%1\" refused").arg(AURL));
        then(nullptr, MessageTexts[AFailure]);
        return;
    }
    // The downloader's own message goes to the log; the caller gets the text of the operation that
    // failed.
    const auto failed = [then, AFailure](const QString& AMessage) {
        TLogger::GetInstance()->Warn(QStringLiteral("User library download failed: ") + AMessage);
        then(nullptr, MessageTexts[AFailure]);
    };
    // A library or its patch may be large: it goes through a file, read mapped while AThen
    // runs. Pictures are small and bounded as pictures.
    if (AKind == TDownloadKind::Data) {
        TCloudRequest::DownloadToFile(
            AOwner, AURL, [then](const TDownloadedFileRef& AFile) { then(&AFile->Bytes(), QString()); }, failed, {});
        return;
    }
    auto* download = new TMemoryDownloader(AOwner);
    download->Download(
        AURL, [then](const QByteArray& AData) { then(&AData, QString()); }, failed, {}, AKind);
}

// The objects of a library list reply, read by ARead, up to MaxListedCloudLibs of them: a
// reply of thousands would make as many libraries here. ACut tells whether it had more.
template <class TInfo>
std::vector<TInfo> ReadListed(const TWireJson& ALibs, const QString& AWhich, bool& ACut,
                              const std::function<TInfo(const TWireJson&)>& ARead)
{
    std::vector<TInfo> list;
    ACut = false;
    for (const TWireJson& j : ALibs) {
        // Entries that are no objects are passed over before the limit is tested, so they neither
        // count towards it nor make the list look cut.
        if (!j.is_object())
            continue;
        // The limit is tested when one more object turns up, not when the list becomes full. With
        // a limit of 200, a reply of exactly 200 objects is complete and ACut stays false; with
        // 201, the first 200 are kept and ACut becomes true. The callers need this difference,
        // because they remove nothing on the strength of a cut list.
        if (list.size() >= size_t(MaxListedCloudLibs)) {
            TLogger::GetInstance()->Warn(QStringLiteral("The %1 library list was cut at %2 entries.").arg(AWhich).arg(MaxListedCloudLibs));
            ACut = true;
            break;
        }
        list.push_back(ARead(j));
    }
    return list;
}

// An address of the library service itself, where the session's token may go: nowhere else,
// and never in the clear beyond this machine.
bool IsServiceAddress(const QUrl& AURL)
{
    // The address of the public list stands for the whole service: scheme, host and port must
    // match it, the path may differ. Without the test for an empty host, two addresses that have
    // none would count as equal. The port is compared as written, so an address that spells out
    // the default port does not match one that leaves it out; it is then fetched without the
    // token.
    const QUrl service(WireAddress(TWireAddress::LibPublicLibs));
    return service.isValid() && !service.host().isEmpty() && AURL.scheme() == service.scheme()
        && AURL.host().compare(service.host(), Qt::CaseInsensitive) == 0 && AURL.port(-1) == service.port(-1)
        && CanCarrySecrets(AURL.toString());
}

// Fills the three common fields. The share methods add their users to the result afterwards; AGuid
// is empty where the answer concerns no single local library, as with the two lists.
TUserLibSyncCallBackInfo Info(const QString& AGuid, int ACode, const QString& AMessage)
{
    TUserLibSyncCallBackInfo info;
    info.LibGuid = AGuid;
    info.Code = ACode;
    info.ServerMessage = AMessage;
    return info;
}

} // namespace

TWireUserLibSync::TWireUserLibSync(QObject* AParent) : QObject(AParent) {}

// Does nothing while OnRebuild is not set. The operations call it after the group has recorded the
// change and before they answer, so the rebuild has been asked for by the time the caller's
// callback runs.
void TWireUserLibSync::Rebuild(const QString& ALibGuid)
{
    if (OnRebuild)
        OnRebuild(ALibGuid);
}

void TWireUserLibSync::GetAllCloudUserLibInfo(QObject* AOwner, TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    // Without an owner given, the request belongs to this object.
    Get(AOwner ? AOwner : this, TWireAddress::EnterpriseLibList, {}, msgUserLibGetAllCloudLibsFailedHint,
        [this, answer](const TLibReply& AReply) {
            TUserLibSyncCallBackInfo info = Info(QString(), AReply.Code, AReply.Message);
            const TWireJson* libs = AReply.Code == 0 ? FindJsonMember(AReply.Json, "libs") : nullptr;
            if (AReply.Code == 0 && (!libs || !libs->is_array())) {
                // No list is not an empty list: read as one, it would mark every shared library deleted.
                answer(Info(QString(), 1, MessageTexts[msgUserLibGetAllCloudLibsFailedHint]));
                return;
            }
            // The group can go while the request is under way (the user signed out). The service
            // did answer, so the code stays 0, but there is nothing to record the list in.
            if (AReply.Code != 0 || !FGroup) {
                answer(info);
                return;
            }
            bool cut = false;
            const auto list = ReadListed<TWireUserLibSyncInfo>(*libs, QStringLiteral("cloud"), cut, [](const TWireJson& j) {
                TWireUserLibSyncInfo lib;
                lib.LibID = JsonText(j, "id");
                lib.Name = JsonText(j, "name");
                lib.Description = JsonText(j, "description");
                lib.Version = JsonText(j, "version");
                lib.OwnerEmail = JsonText(j, "ownerEmail");
                lib.SharedCount = int(JsonMemberInt(j, "SharedCount"));
                lib.isPublic = JsonMemberBool(j, "isPublic");
                return lib;
            });
            // Collects the outcome of both steps below, so that the panels are rebuilt once at
            // most. The loop walks a copy of the group's list, which stays whole whatever the
            // group does to its own while a library is marked.
            bool changed = false;
            // Shared libraries the list lacks were deleted in the cloud, or unshared; of a
            // list that was cut, what is missing may lie beyond the cut.
            for (TWireUserLibAsset* lib : cut ? QList<TWireUserLibAsset*>() : QList<TWireUserLibAsset*>(FGroup->UserLibList())) {
                // This list can speak only for libraries known as shared. Public ones have a list
                // of their own, and a library without a cloud identifier could not be found in any
                // list.
                if (!lib->Info.IsShared || lib->Info.IsPublicLib || lib->Info.LibID.isEmpty())
                    continue;
                // Libraries are matched by the cloud's identifier (LibID), while the group's
                // methods take the local one (ID). Mixing the two up would find nothing.
                const bool listed = std::any_of(list.begin(), list.end(), [lib](const auto& c) { return c.LibID == lib->Info.LibID; });
                if (!listed && FGroup->AfterCheckSyncInfoDeleted(lib->Info.ID))
                    changed = true;
            }
            // An empty array is a valid answer: the loop above has then dealt with the shared
            // libraries, and nothing is left to take in.
            if (!list.empty() && FGroup->AfterGetAllCloudUserLibInfoComplete(list))
                changed = true;
            if (changed)
                Rebuild();
            answer(info);
        });
}

void TWireUserLibSync::GetAllPublicLibInfo(QObject* AOwner, TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    Get(AOwner ? AOwner : this, TWireAddress::LibPublicLibs, {}, msgUserLibGetAllCloudLibsFailedHint,
        [this, answer](const TLibReply& AReply) {
            const TWireJson* libs = AReply.Code == 0 ? FindJsonMember(AReply.Json, "libs") : nullptr;
            // Must come before the loop below, which takes a library's absence from the list as
            // proof that the service no longer offers it.
            if (AReply.Code == 0 && (!libs || !libs->is_array())) {
                // No list is not an empty list: read as one, it would remove every public library.
                answer(Info(QString(), 1, MessageTexts[msgUserLibGetAllCloudLibsFailedHint]));
                return;
            }
            if (AReply.Code != 0 || !FGroup) {
                answer(Info(QString(), AReply.Code, AReply.Message));
                return;
            }
            bool cut = false;
            const auto list = ReadListed<TWirePublicLibInfo>(*libs, QStringLiteral("public"), cut, [](const TWireJson& j) {
                TWirePublicLibInfo lib;
                lib.LibID = JsonText(j, "id");
                lib.Name = JsonText(j, "name");
                lib.Description = JsonText(j, "description");
                lib.Version = JsonText(j, "version");
                lib.ShareCount = int(JsonMemberInt(j, "SharedCount"));
                lib.ThumbURL = JsonText(j, "thumbURL");
                lib.OwnerID = JsonText(j, "userID");
                lib.OwnerName = JsonText(j, "userName");
                lib.OwnerEmail = JsonText(j, "userEmail");
                lib.IsAdd = JsonMemberBool(j, "isAdded");
                lib.PreviewURL = JsonText(j, "previewURL");
                return lib;
            });
            // The copy is needed here: AfterCheckLocalPublicLibDeleted takes the library out of
            // the group, which would disturb a loop over the group's own list.
            bool changed = false;
            // Of a list that was cut, what is missing may lie beyond the cut: nothing goes.
            for (TWireUserLibAsset* lib : QList<TWireUserLibAsset*>(cut ? QList<TWireUserLibAsset*>() : FGroup->UserLibList())) {
                // The user's own and shared libraries are not expected in the public list, so
                // their absence says nothing.
                if (!lib->Info.IsPublicLib)
                    continue;
                const bool listed = std::any_of(list.begin(), list.end(), [lib](const auto& c) { return c.LibID == lib->Info.LibID; });
                if (!listed && FGroup->AfterCheckLocalPublicLibDeleted(lib->Info.ID))
                    changed = true;
            }
            // The thumbnails are fetched as the browser's rows come into view.
            if (!list.empty() && FGroup->AfterGetAllPublicLibInfoComplete(list))
                changed = true;
            if (changed)
                Rebuild();
            answer(Info(QString(), 0, QString()));
        });
}

void TWireUserLibSync::FetchPublicThumb(const QString& ACloudID, const QString& AURL)
{
    // The file name stays empty without a group, without an address, or when the cloud identifier
    // is not a plain one (PublicThumbFile refuses it). In these cases nothing is fetched and
    // nobody is told.
    const QString file = FGroup && !AURL.isEmpty() ? FGroup->PublicThumbFile(ACloudID) : QString();
    if (file.isEmpty())
        return;
    QDir().mkpath(FGroup->PublicThumbFolder());
    QUrl address(AURL);
    QUrlQuery query(address);
    query.addQueryItem(QStringLiteral("clientversion"), QStringLiteral("3.6.2.1"));
    // The service shows a library's picture only to those who may read the library.
    if (IsServiceAddress(address) && !GetHttpToken().isEmpty())
        query.addQueryItem(QStringLiteral("Token"), GetHttpToken());
    address.setQuery(query);
    // Not awaited: the row finds the file when it comes (whole, or not at all).
    TPictureQueue::I().Fetch(address.toString(), file);
}

// Subscribes in three steps: the service records the subscription, the group marks it, and the
// content is downloaded. A failure in any of them goes through takeBack, so neither side is meant
// to keep a subscription whose content did not arrive.
void TWireUserLibSync::DownloadPublicLib(const QString& ALibGuid, const QString& ACloudID, TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    if (!FGroup || !FGroup->FindLib(ALibGuid)) {
        answer(Info(ALibGuid, 1, MessageTexts[msgUserLibDownloadPublicLibFailedHint]));
        return;
    }
    // Not subscribed after all: the cloud forgets a subscription it may have recorded (a
    // lost reply leaves that open), then the caller hears why.
    const auto takeBack = [this, ACloudID, answer](const TUserLibSyncCallBackInfo& AInfo) {
        // The failure may have come before the group marked the subscription, so the local mark is
        // cleared only when it is set.
        if (FGroup && FGroup->FindLib(AInfo.LibGuid) && FGroup->FindLib(AInfo.LibGuid)->Info.IsAddPublicLib)
            FGroup->AfterCheckDownloadPublicLibComplete(AInfo.LibGuid, false);
        // How the undo went does not change the answer: the caller gets the first failure, AInfo.
        // If the download failed with code 1 and the undo succeeds, the answer is still code 1; if
        // the undo fails as well, that is only logged.
        Post(this, TWireAddress::LibRemovePublicLib, { MakeHeaderParam(QStringLiteral("id"), ACloudID) },
             msgUserLibRemovePublicLibFaildHint, [answer, AInfo](const TLibReply& AUndo) {
                 if (AUndo.Code != 0)
                     TLogger::GetInstance()->Info(
                         QStringLiteral("No subscription of %1 to take back: %2").arg(AInfo.LibGuid, AUndo.Message));
                 answer(AInfo);
             });
    };
    Post(this, TWireAddress::LibAddPublicLib, { MakeHeaderParam(QStringLiteral("id"), ACloudID) },
         msgUserLibDownloadPublicLibFailedHint, [this, ALibGuid, ACloudID, answer, takeBack](const TLibReply& AReply) {
             if (AReply.Code != 0) {
                 takeBack(Info(ALibGuid, AReply.Code, AReply.Message));
                 return;
             }
             // The subscription is recorded before the download starts. If it cannot be, the
             // service already holds one, hence takeBack and not a plain answer.
             if (!FGroup || !FGroup->AfterCheckDownloadPublicLibComplete(ALibGuid)) {
                 takeBack(Info(ALibGuid, 1, MessageTexts[msgUserLibDownloadPublicLibFailedHint]));
                 return;
             }
             // On success DownloadUserLib has already rebuilt the panels, and its answer is passed
             // on as it is.
             DownloadUserLib(ALibGuid, ACloudID, [answer, takeBack](const TUserLibSyncCallBackInfo& AInfo) {
                 if (AInfo.Code == 0)
                     answer(AInfo);
                 else
                     takeBack(AInfo);
             });
         });
}

void TWireUserLibSync::CheckSyncInfo(const QString& ALibGuid, TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    TWireUserLibAsset* lib = FGroup ? FGroup->FindLib(ALibGuid) : nullptr;
    if (!lib) {
        answer(Info(ALibGuid, 1, MessageTexts[msgUserLibSyncFailedHint]));
        return;
    }
    // Only the identifier and the version held here are sent; the service decides by them whether
    // a sync is needed. The index file itself goes up in SyncUserLib.
    Get(this, TWireAddress::LibCheck,
        { MakeHeaderParam(QStringLiteral("id"), lib->Info.LibID),
          MakeHeaderParam(QStringLiteral("version"), lib->Info.Version) },
        msgUserLibSyncFailedHint, [this, ALibGuid, answer](const TLibReply& AReply) {
            if (AReply.Code == 0 && JsonMemberBool(AReply.Json, "needSync")) {
                // From here SyncUserLib's result is this method's answer.
                SyncUserLib(ALibGuid, [answer](const TUserLibSyncCallBackInfo& AInfo) { answer(AInfo); });
                return;
            }
            // 404 means that the cloud no longer has the library: it is marked so and hidden, and
            // its folder stays. The caller still gets the 404 and its message, not a success.
            if (AReply.Code == 404 && FGroup && FGroup->AfterCheckSyncInfoDeleted(ALibGuid))
                Rebuild();
            // Code 0 without "needSync" means that both sides agree already, which is reported as
            // a successful sync.
            answer(Info(ALibGuid, AReply.Code, AReply.Code == 0 ? MessageTexts[msgUserLibSyncSucceedHint] : AReply.Message));
        });
}

void TWireUserLibSync::SyncUserLib(const QString& ALibGuid, TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    TWireUserLibAsset* lib = FGroup ? FGroup->FindLib(ALibGuid) : nullptr;
    // The index file is what the request uploads, so a library without one cannot be synced and no
    // request is made.
    if (!lib || !QFileInfo::exists(lib->GetIndexPath())) {
        answer(Info(ALibGuid, 1, MessageTexts[msgUserLibSyncFailedHint]));
        return;
    }
    const THeaderParams params { MakeHeaderParam(QStringLiteral("id"), lib->Info.LibID),
                                 MakeHeaderParam(QStringLiteral("version"), lib->Info.Version),
                                 MakeHeaderParam(QStringLiteral("file"), lib->GetIndexPath(), TParamValueKind::FhFile) };
    Upload(this, TWireAddress::LibSync, params, msgUserLibSyncFailedHint,
           [this, ALibGuid, answer](const TLibReply& AReply) {
               if (AReply.Code == 404) {
                   if (FGroup && FGroup->AfterCheckSyncInfoDeleted(ALibGuid))
                       Rebuild();
                   answer(Info(ALibGuid, AReply.Code, AReply.Message));
                   return;
               }
               if (AReply.Code != 0) {
                   answer(Info(ALibGuid, AReply.Code, AReply.Message));
                   return;
               }
               // Say the reply deletes A, asks for B and names a patch. The group removes A, packs
               // B into "upload.zip" and installs the new index and version; the patch is then
               // downloaded and merged; finally UploadPatch sends the zip, and its result is the
               // answer. Without a patch the middle step is left out, and without a zip the sync
               // ends with a rebuild.
               const QStringList toDelete = JsonTexts(AReply.Json, "toDelete");
               const QStringList toUpload = JsonTexts(AReply.Json, "toUpload");
               const QString patchPath = JsonText(AReply.Json, "patchPath");
               // This has to precede the download and the upload: it builds the zip whose
               // existence is tested further down, and installs the index that the patch is then
               // merged into.
               if (!FGroup
                   || !FGroup->AfterGetUserLibSyncInfoComplete(ALibGuid, JsonText(AReply.Json, "version"),
                                                               JsonText(AReply.Json, "newIndex"), toDelete, toUpload)) {
                   answer(Info(ALibGuid, 1, MessageTexts[msgUserLibSyncFailedHint]));
                   return;
               }
               if (!patchPath.isEmpty()) {
                   Download(this, patchPath, msgUserLibSyncFailedHint,
                            [this, ALibGuid, answer](const QByteArray* AData, const QString& AFailure) {
                                TWireUserLibAsset* lib = FGroup ? FGroup->FindLib(ALibGuid) : nullptr;
                                // Three failures share one answer: the download failed, the
                                // library went meanwhile, or the patch could not be read. Only the
                                // first brings a text of its own in AFailure.
                                if (!AData || !lib || !lib->AfterDownloadUserLibPatch(*AData)) {
                                    answer(
                                        Info(ALibGuid, 1, AData ? MessageTexts[msgUserLibSyncFailedHint] : AFailure));
                                    return;
                                }
                                // The file itself is the signal: the group leaves no zip when
                                // there is nothing to send. It is looked for after the merge, so
                                // the upload starts only when the downloaded part is in place.
                                if (QFileInfo::exists(lib->UploadZipPath())) {
                                    UploadPatch(ALibGuid,
                                                [answer](const TUserLibSyncCallBackInfo& AInfo) { answer(AInfo); });
                                    return;
                                }
                                Rebuild(ALibGuid);
                                answer(Info(ALibGuid, 0, MessageTexts[msgUserLibSyncSucceedHint]));
                            });
                   return;
               }
               // FGroup was tested above within this same handler, so it can be used here without
               // another test.
               TWireUserLibAsset* lib = FGroup->FindLib(ALibGuid);
               if (lib && QFileInfo::exists(lib->UploadZipPath())) {
                   UploadPatch(ALibGuid, [answer](const TUserLibSyncCallBackInfo& AInfo) { answer(AInfo); });
                   return;
               }
               Rebuild(ALibGuid);
               answer(Info(ALibGuid, 0, MessageTexts[msgUserLibSyncSucceedHint]));
           });
}

void TWireUserLibSync::UploadPatch(const QString& ALibGuid, TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    TWireUserLibAsset* lib = FGroup ? FGroup->FindLib(ALibGuid) : nullptr;
    // Having no zip is no error: nothing is to be sent, so the sync counts as done.
    if (!lib || !QFileInfo::exists(lib->UploadZipPath())) {
        answer(Info(ALibGuid, 0, MessageTexts[msgUserLibSyncSucceedHint]));
        return;
    }
    // The path is kept by value for the reply handler, which must remove the file even when the
    // library has gone by then.
    const QString zip = lib->UploadZipPath();
    const THeaderParams params { MakeHeaderParam(QStringLiteral("id"), lib->Info.LibID),
                                 MakeHeaderParam(QStringLiteral("file"), zip, TParamValueKind::FhFile) };
    Upload(this, TWireAddress::LibPatch, params, msgUserLibSyncFailedHint,
           [this, ALibGuid, zip, answer](const TLibReply& AReply) {
               // Done before the reply is looked at, so a refused upload leaves no zip behind
               // either. A leftover would be taken for fresh work by the next sync's test; that
               // sync builds a new one from what the service then asks for.
               QFile::remove(zip);
               if (AReply.Code != 0) {
                   answer(Info(ALibGuid, AReply.Code, AReply.Message));
                   return;
               }
               // The service answers the upload with a new version and index of its own. Until the
               // group has stored them the sync is not complete, so a failure here is reported
               // although the upload went through.
               if (!FGroup
                   || !FGroup->AfterUploadUserLibPatchComplete(ALibGuid, JsonText(AReply.Json, "version"),
                                                               JsonText(AReply.Json, "newIndex"))) {
                   answer(Info(ALibGuid, 1, MessageTexts[msgUserLibSyncFailedHint]));
                   return;
               }
               Rebuild(ALibGuid);
               answer(Info(ALibGuid, 0, MessageTexts[msgUserLibSyncSucceedHint]));
           });
}

void TWireUserLibSync::PublishUserLib(const QString& ALibGuid, TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    // An unknown library and a zip that cannot be made both leave the path empty and end in the
    // same failure.
    const QString zip = FGroup && FGroup->FindLib(ALibGuid) ? FGroup->CompressLib(ALibGuid) : QString();
    if (zip.isEmpty()) {
        answer(Info(ALibGuid, 1, MessageTexts[msgUserLibUploadFailedHint]));
        return;
    }
    // No identifier is sent, since the cloud hands one out: the reply's "id" is recorded as the
    // library's cloud identifier, together with its version.
    Upload(this, TWireAddress::LibUpload, { MakeHeaderParam(QStringLiteral("file"), zip, TParamValueKind::FhFile) },
           msgUserLibUploadFailedHint, [this, ALibGuid, zip, answer](const TLibReply& AReply) {
               QFile::remove(zip);
               if (AReply.Code != 0) {
                   answer(Info(ALibGuid, AReply.Code, AReply.Message));
                   return;
               }
               if (!FGroup || !FGroup->AfterPublishComplete(ALibGuid, JsonText(AReply.Json, "id"), JsonText(AReply.Json, "version"))) {
                   answer(Info(ALibGuid, 1, MessageTexts[msgUserLibUploadFailedHint]));
                   return;
               }
               Rebuild(ALibGuid);
               answer(Info(ALibGuid, 0, MessageTexts[msgUserLibUploadSucceedHint]));
           });
}

void TWireUserLibSync::DownloadUserLib(const QString& ALibGuid, const QString& ACloudID, TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    if (!FGroup || !FGroup->FindLib(ALibGuid)) {
        answer(Info(ALibGuid, 1, MessageTexts[msgUserLibDownloadFailedHint]));
        return;
    }
    // The first of two requests: this one merely asks where the zip lies, and Download then
    // fetches it.
    Get(this, TWireAddress::LibDownload, { MakeHeaderParam(QStringLiteral("id"), ACloudID) },
        msgUserLibDownloadFailedHint, [this, ALibGuid, answer](const TLibReply& AReply) {
            if (AReply.Code != 0) {
                answer(Info(ALibGuid, AReply.Code, AReply.Message));
                return;
            }
            Download(this, JsonText(AReply.Json, "URL"), msgUserLibDownloadFailedHint,
                     [this, ALibGuid, answer](const QByteArray* AData, const QString& AFailure) {
                         // Also reached when the reply named no address, since Download refuses an
                         // empty one.
                         if (!AData) {
                             answer(Info(ALibGuid, 1, AFailure));
                             return;
                         }
                         // A zip that does not load is a failure, not a success with a sad text.
                         if (!FGroup || !FGroup->AfterDownloadUserLibComplete(ALibGuid, *AData)) {
                             answer(Info(ALibGuid, 1, MessageTexts[msgUserLibDownloadFailedHint]));
                             return;
                         }
                         Rebuild(ALibGuid);
                         answer(Info(ALibGuid, 0, MessageTexts[msgUserLibDownloadSucceedHint]));
                     });
        });
}

void TWireUserLibSync::RemoveUserLib(const QString& ALibGuid, const QString& ACloudID, TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    if (!FGroup || !FGroup->FindLib(ALibGuid)) {
        answer(Info(ALibGuid, 1, MessageTexts[msgUserLibRemoveFailedHint]));
        return;
    }
    // The cloud goes first. If it refuses, the local library is untouched and the removal can be
    // tried again.
    Post(this, TWireAddress::LibRemove, { MakeHeaderParam(QStringLiteral("id"), ACloudID) }, msgUserLibRemoveFailedHint,
         [this, ALibGuid, answer](const TLibReply& AReply) {
             // Gone already (404) counts as removed: the local copy follows.
             if (AReply.Code != 0 && AReply.Code != 404) {
                 answer(Info(ALibGuid, AReply.Code, AReply.Message));
                 return;
             }
             TWireUserLibAsset* lib = FGroup ? FGroup->FindLib(ALibGuid) : nullptr;
             // A library that has gone meanwhile needs no removal and counts as success. The flag
             // true takes its element out of the group index altogether; RemovePublicLib passes
             // false.
             if (lib && !FGroup->RemoveLib(lib, true)) {
                 answer(Info(ALibGuid, 1, MessageTexts[msgUserLibRemoveFailedHint]));
                 return;
             }
             Rebuild();
             answer(Info(ALibGuid, 0, MessageTexts[msgUserLibRemoveSucceedHint]));
         });
}

// Sends the same request as RemoveUserLib, but the local library stays and only its record of
// being published is taken back.
void TWireUserLibSync::RemovePublishUserLib(const QString& ALibGuid, const QString& ACloudID, TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    if (!FGroup || !FGroup->FindLib(ALibGuid)) {
        answer(Info(ALibGuid, 1, MessageTexts[msgUserLibRemovePublishFailedHint]));
        return;
    }
    Post(this, TWireAddress::LibRemove, { MakeHeaderParam(QStringLiteral("id"), ACloudID) },
         msgUserLibRemovePublishFailedHint, [this, ALibGuid, answer](const TLibReply& AReply) {
             // Unlike in RemoveUserLib, a 404 is a failure here, and the local record stays as it
             // was.
             if (AReply.Code != 0) {
                 answer(Info(ALibGuid, AReply.Code, AReply.Message));
                 return;
             }
             if (!FGroup || !FGroup->AfterUnpublishUserLibComplete(ALibGuid)) {
                 answer(Info(ALibGuid, 1, MessageTexts[msgUserLibRemovePublishFailedHint]));
                 return;
             }
             Rebuild(ALibGuid);
             answer(Info(ALibGuid, 0, QString()));
         });
}

void TWireUserLibSync::RemovePublicLib(const QString& ALibGuid, const QString& ACloudID, TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    if (!FGroup || !FGroup->FindLib(ALibGuid)) {
        answer(Info(ALibGuid, 1, MessageTexts[msgUserLibRemovePublicLibFaildHint]));
        return;
    }
    Post(this, TWireAddress::LibRemovePublicLib, { MakeHeaderParam(QStringLiteral("id"), ACloudID) },
         msgUserLibRemovePublicLibFaildHint, [this, ALibGuid, answer](const TLibReply& AReply) {
             if (AReply.Code != 0) {
                 answer(Info(ALibGuid, AReply.Code, AReply.Message));
                 return;
             }
             TWireUserLibAsset* lib = FGroup ? FGroup->FindLib(ALibGuid) : nullptr;
             // With false the element stays in the group index, marked deleted, while the folder
             // goes.
             if (lib && !FGroup->RemoveLib(lib, false)) {
                 answer(Info(ALibGuid, 1, MessageTexts[msgUserLibRemovePublicLibFaildHint]));
                 return;
             }
             Rebuild();
             answer(Info(ALibGuid, 0, QString()));
         });
}

void TWireUserLibSync::GetShareUserList(const QString& ALibGuid, const QString& ACloudID, TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    Get(this, TWireAddress::LibSharedUsers, { MakeHeaderParam(QStringLiteral("id"), ACloudID) },
        msgUserLibGetShareUserListFailedHint, [this, ALibGuid, answer](const TLibReply& AReply) {
            TUserLibSyncCallBackInfo info = Info(ALibGuid, AReply.Code, AReply.Message);
            if (AReply.Code == 0) {
                // A reply without a "users" array gives an empty list, and the share count is then
                // recorded as 0.
                if (const TWireJson* users = FindJsonMember(AReply.Json, "users"); users && users->is_array())
                    for (const TWireJson& u : *users)
                        info.ShareUserList.push_back({ JsonText(u, "id"), JsonText(u, "email") });
                // With three users listed the group stores a count of 3. Whether that could be
                // written does not affect the answer: the caller gets the users either way.
                if (FGroup)
                    FGroup->AfterGetShareUsersComplete(ALibGuid, int(info.ShareUserList.size()));
            }
            answer(info);
        });
}

void TWireUserLibSync::ShareUser(const QString& ALibGuid, const QString& ACloudID, const QString& AEmail,
                                 TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    Post(this, TWireAddress::LibShare,
         { MakeHeaderParam(QStringLiteral("id"), ACloudID), MakeHeaderParam(QStringLiteral("email"), AEmail) },
         msgUserLibAddShareUserFailedHint, [ALibGuid, answer](const TLibReply& AReply) {
             TUserLibSyncCallBackInfo info = Info(ALibGuid, AReply.Code, AReply.Message);
             // On success the list holds one entry, the new member with the identifier and address
             // the service reports. The group's share count is not touched here; GetShareUserList
             // records it.
             if (AReply.Code == 0)
                 if (const TWireJson* user = FindJsonMember(AReply.Json, "user"))
                     info.ShareUserList.push_back({ JsonText(*user, "id"), JsonText(*user, "email") });
             answer(info);
         });
}

void TWireUserLibSync::DeleteShareUser(const QString& ALibGuid, const QString& ACloudID, const QString& AUserID,
                                       TUserLibSyncCallBack ACallBack)
{
    const TAnswer answer(std::move(ACallBack));
    Post(this, TWireAddress::LibUnshare,
         { MakeHeaderParam(QStringLiteral("id"), ACloudID), MakeHeaderParam(QStringLiteral("userID"), AUserID) },
         msgUserLibRemoveShareUserFailedHint, [ALibGuid, AUserID, answer](const TLibReply& AReply) {
             TUserLibSyncCallBackInfo info = Info(ALibGuid, AReply.Code, AReply.Message);
             // The reply names no user that is read here, so the one removed is handed back from
             // the request, with an empty address. A caller can tell by the identifier whom to
             // take off its list.
             if (AReply.Code == 0)
                 info.ShareUserList.push_back({ AUserID, QString() });
             answer(info);
         });
}

void TWireUserLibSync::SharetoUsers(QObject* AOwner, const QString& ACloudID, const QString& AUserIDs,
                                    TUserLibSyncCallBack ACallBack)
{
    // Uses the same service address as ShareUser, but names the members in "toUsers", passed on
    // exactly as given, where ShareUser sends one "email". No local identifier is known here, so
    // the answer's LibGuid is empty and the group records nothing.
    const TAnswer answer(std::move(ACallBack));
    Post(AOwner ? AOwner : this, TWireAddress::LibShare,
         { MakeHeaderParam(QStringLiteral("id"), ACloudID), MakeHeaderParam(QStringLiteral("toUsers"), AUserIDs) },
         msgUserLibShareFailedHint,
         [answer](const TLibReply& AReply) { answer(Info(QString(), AReply.Code, AReply.Message)); });
}

#include "moc_UUserLibSync.cpp"
