/*
 * Carries the editor's calls to the design service: signing in, listing and reading libraries,
 * adding sections and resources, and uploading a component's picture and package. A call builds a
 * request, mostly through DesignRequest, and gives TServiceClient an answer from DesignAnswer,
 * which sorts the result into the success or the failure closure. Answers come after the call has
 * returned, so closures hold copies and watch the owner through a QPointer. Upload files are
 * temporary and are deleted here once answered. The token is kept between runs only in encrypted
 * form, through StoreToken and StoredToken.
 */
#include "online/design/UDesignSystemUtils.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.EncryptUtils.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SecurityOption.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UQueuedCall.h"
#include "components/model/UWireComBase.h"
#include "online/design/UDesignCache.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <cmath>

namespace {

// A path segment with every character that could end or change the segment encoded.
QString Segment(const QString& AValue)
{
    // Library and section IDs pass through here before they enter a path: "a/b" becomes "a%2Fb"
    // and stays one segment. The encoded bytes are plain ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(AValue));
}

QString TempFile(const QString& AExt)
{
    // The random name keeps uploads running at the same time from overwriting each other's file.
    // Only the path is made here; the caller writes the file and has to delete it.
    const QString folder = GetTempFolder();
    EnsureDirectory(folder);
    return folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + AExt;
}

void DeleteQuietly(const QString& AFile)
{
    // An empty path or a file already gone is no error, so cleanup code can call this without
    // checking first. A failed removal is logged and does not disturb the upload's own result.
    if (!AFile.isEmpty() && QFile::exists(AFile) && !QFile::remove(AFile))
        TLogger::GetInstance()->Warn(QStringLiteral("TDesignUtils: cannot delete ") + AFile);
}

// Which part of a code-0 reply the success closure gets.
enum class TReplyPart { Payload, Whole };

// A request of the service: below its host, with the bearer token in a header (never in
// the address); a PUT, or a POST with a body, sends its bytes as they are. AFailText is
// what a failure without a readable reply reports.
TServiceRequest DesignRequest(THttpMethod AMethod, const QString& APath, const QString& AToken,
                              const QString& AFailText, const QByteArray& ARawBody = QByteArray())
{
    TServiceRequest request(TServiceAddress::saDesignApiHost, APath);
    request.Method(AMethod).Auth(TServiceAuth::Bearer, AToken).ClientVersion(false).Busy(false).FailText(AFailText);
    // A null body, the default, leaves a POST without raw bytes, which lets UploadRequest choose
    // its own body kind. The test is isNull and not isEmpty, so an empty but non-null POST body is
    // still sent raw.
    if (AMethod == HmPut || (AMethod == HmPOST && !ARawBody.isNull()))
        request.Raw(ARawBody);
    return request;
}

// The payload (or the whole reply) to the success closure on code 0, else the failure's
// message to the failure closure; AAfterSuccess runs after a success.
TServiceAnswer DesignAnswer(TReplyPart APart, TOnlineRequest ASuccess, TRequestError AFailure,
                            std::function<void()> AAfterSuccess = {})
{
    // The closures are moved into the answer because it runs after this function has returned.
    // Each of them may be empty and is tested before its call.
    return [APart, ASuccess = std::move(ASuccess), AFailure = std::move(AFailure),
            AAfterSuccess = std::move(AAfterSuccess)](const TServiceResult& AResult) {
        if (!AResult.Succeeded()) {
            if (AFailure)
                AFailure(AResult.Message);
            return;
        }
        // A null payload becomes an empty object, so a success closure can look up members without
        // testing for null. A whole reply is passed on as it came.
        if (ASuccess)
            ASuccess(APart == TReplyPart::Whole      ? AResult.Reply
                         : AResult.Payload.is_null() ? TWireJson::object()
                                                     : AResult.Payload);
        // Runs even when no success closure was given, and after it when there is one.
        if (AAfterSuccess)
            AAfterSuccess();
    };
}

// A multipart upload of one file as the field "file", with the bearer token.
TServiceRequest UploadRequest(const QString& APath, const QString& AToken, const QString& AFile,
                              const QString& AFailText)
{
    TServiceRequest request = DesignRequest(HmPOST, APath, AToken, AFailText);
    request.Body(TServiceBody::Upload).Param(QStringLiteral("file"), AFile, TParamValueKind::FhFile);
    return request;
}

TWireJson Dimensions(TWireComponent* ACom)
{
    // Rounded to whole numbers, halves away from zero: 120.5 by 80.4 becomes 121 by 80.
    return {{"width", qint64(std::lround(ACom->Width()))}, {"height", qint64(std::lround(ACom->Height()))}};
}

} // namespace

QString TDesignUtils::ServiceURL(const QString& APath)
{
    return GetServiceAddress(TServiceAddress::saDesignApiHost) + APath;
}

bool TDesignUtils::IsSecretSafeURL(const QString& AURL)
{
    return CanCarrySecrets(AURL);
}

void TDesignUtils::Sigin(QObject* AOwner, const QString& AEmail, const QString& APassword, TOnlineRequest ASuccess,
                         TRequestError AFailure)
{
    // Built only for the check. The request further down names the same host and path again, and
    // the two have to stay in step, or the check would cover another address than the one the
    // password goes to.
    const QString url = ServiceURL(QStringLiteral("/v1/user/signin"));
    if (!IsSecretSafeURL(url)) {
        // The password would travel readable: it is not sent at all.
        TLogger::GetInstance()->Warn(QStringLiteral("TDesignUtils.Sigin: refused an insecure service address."));
        if (AFailure)
            AFailure(MessageTexts[msgDesignSystemInsecureService]);
        return;
    }
    TServiceRequest request(TServiceAddress::saDesignApiHost, QStringLiteral("/v1/user/signin"));
    request.Post()
        .Body(TServiceBody::UrlEncoded)
        .Auth(TServiceAuth::None)
        .ClientVersion(false)
        .Busy(false)
        .FailText(QString())
        .Param(QStringLiteral("email"), AEmail)
        .Param(QStringLiteral("password"), APassword);
    // The session the token is taken under, by its hash (the session's token stays with the
    // account service): signing out of it ends the token too, while the same account's
    // other sessions keep theirs.
    if (const QString session = GetHttpToken(); !session.isEmpty())
        request.Param(QStringLiteral("session"), SessionTokenHash(session));
    TServiceClient::Send(AOwner, std::move(request),
                         DesignAnswer(TReplyPart::Payload, std::move(ASuccess), std::move(AFailure)));
}

void TDesignUtils::RequestMyLibs(QObject* AOwner, const QString& AToken, TOnlineRequest ASuccess, TRequestError AFailure)
{
    // Asks for the whole reply, so this success closure sees the envelope around the payload,
    // unlike those of the other calls.
    TServiceClient::Send(AOwner, DesignRequest(HmGET, QStringLiteral("/v1/lib/libList"), AToken, QString()),
                         DesignAnswer(TReplyPart::Whole, std::move(ASuccess), std::move(AFailure)));
}

void TDesignUtils::RequestLibInfoByID(QObject* AOwner, const QString& AToken, const QString& ALibID,
                                      std::function<void(std::unique_ptr<TLibData>)> ASuccess, TRequestError AFailure,
                                      std::function<void(int)> AProgress)
{
    // Made on the request's thread, handed over once the answer runs.
    auto read = std::make_shared<std::unique_ptr<TLibData>>();
    // The library can take a while to read, so the owner may be destroyed before a progress step
    // or the answer arrives.
    const QPointer<QObject> owner(AOwner);
    TServiceRequest request = DesignRequest(HmGET, QStringLiteral("/v1/lib/") + Segment(ALibID), AToken, QString());
    // A unique_ptr cannot be copied but a std::function has to be, so the shared holder carries
    // the library from this closure to the success closure below. Parsing and saving are done here
    // to keep that work off the main thread.
    request.Prepare([read, owner, AProgress](const TServiceResult& AResult) {
        const auto tell = [owner, AProgress](int APercent) {
            if (!AProgress)
                return;
            // Told on the main thread, where the owner is looked at.
            QueueCall(
                QCoreApplication::instance(), [owner, AProgress, APercent] {
                    // The owner can vanish between queueing and running; the step is then dropped,
                    // since the progress closure may reach into the owner.
                    if (owner)
                        AProgress(APercent);
                });
        };
        auto lib = std::make_unique<TLibData>();
        lib->Parse(AResult.Payload.is_null() ? TWireJson::object() : AResult.Payload, TDesignJsonSource::Reply, tell);
        // Done before the hand-over, so the success closure gets a library whose Save has already
        // run.
        lib->Save();
        *read = std::move(lib);
    });
    TServiceClient::Send(AOwner, std::move(request),
                         DesignAnswer(
                             TReplyPart::Payload,
                             [read, ASuccess](const TWireJson&) {
                                 // The move makes the caller the library's only owner and leaves
                                 // the shared holder empty.
                                 if (ASuccess && *read)
                                     ASuccess(std::move(*read));
                             },
                             std::move(AFailure)));
}

void TDesignUtils::ResponseNewSection(QObject* AOwner, const QString& AToken, const TSectionRec& ASection,
                                      TOnlineRequest ASuccess, TRequestError AFailure)
{
    // Both values go into one arg call, which fills the markers in a single pass. With chained
    // calls, an encoded ID such as "a%20b" would have its "%20" taken for another marker.
    const QString path = QStringLiteral("/v1/lib/%1/add/%2").arg(Segment(ASection.LibID), EntityTypeSegment(ASection.EntityType));
    const QString failText = QString(MessageTexts[msgDesignSystemAddSectionFailt]).replace(QLatin1String("%s"), EntityTypeText(ASection.EntityType));
    const QPointer<QObject> owner(AOwner);
    // Copied because ASection is a reference and may be gone when the answer arrives.
    const QString libID = ASection.LibID;
    TServiceClient::Send(
        AOwner, DesignRequest(HmPut, path, AToken, failText, NewSectionJSON(ASection).toUtf8()),
        DesignAnswer(TReplyPart::Payload, std::move(ASuccess), std::move(AFailure), [owner, AToken, libID] {
            // Sent only after the service has accepted the section, and only while the owner that
            // the new request needs still exists.
            if (owner)
                NotifyLibUpdated(owner, AToken, libID);
        }));
}

void TDesignUtils::ResponseRes(QObject* AOwner, const QString& AToken, const TResponseResDataRec& ARes, TOnlineRequest ASuccess,
                               TRequestError AFailure)
{
    // Follows the same course as ResponseNewSection, with the section as the last path segment.
    // ARes.Data goes out as UTF-8 just as given, so the caller has to supply the complete body.
    const QString path = QStringLiteral("/v1/lib/%1/add/%2/%3")
                             .arg(Segment(ARes.LibID), EntityTypeSegment(ARes.EntityType), Segment(ARes.SectionID));
    const QString failText = QString(MessageTexts[msgDesignSystemUploadResourceFailt]).replace(QLatin1String("%s"), EntityTypeText(ARes.EntityType));
    const QPointer<QObject> owner(AOwner);
    const QString libID = ARes.LibID;
    TServiceClient::Send(
        AOwner, DesignRequest(HmPut, path, AToken, failText, ARes.Data.toUtf8()),
        DesignAnswer(TReplyPart::Payload, std::move(ASuccess), std::move(AFailure), [owner, AToken, libID] {
            if (owner)
                NotifyLibUpdated(owner, AToken, libID);
        }));
}

void TDesignUtils::NotifyLibUpdated(QObject* AOwner, const QString& AToken, const QString& ALibID)
{
    // The answer is left empty: the add before it has already reported success, and a failed
    // notification does not change that.
    TServiceClient::Send(AOwner,
                         DesignRequest(HmPOST, QStringLiteral("/v1/lib/%1/notify").arg(Segment(ALibID)), AToken,
                                       QString(), QByteArrayLiteral("{\"updated\":true}")),
                         {});
}

void TDesignUtils::UploadComImage(QObject* AOwner, const QString& AToken, TWireComponent* ACom, TOnlineRequest ASuccess,
                                  TRequestError AFailure)
{
    // A null component ends the call quietly; neither closure runs.
    if (!ACom)
        return;
    const QString file = TempFile(QStringLiteral(".png"));
    const QImage shot = ACom->MakeShotFeatureBitmap();
    // A failed save can leave a partly written file behind, so the file is deleted on this path
    // too.
    if (shot.isNull() || !shot.save(file, "PNG")) {
        DeleteQuietly(file);
        if (AFailure)
            AFailure(MessageTexts[msgDesignSystemUploadComImageFailt]);
        return;
    }
    const qint64 size = QFileInfo(file).size();
    // A picture of exactly KMaxComImageBytes still passes; one byte more is refused before
    // anything is sent.
    if (size > KMaxComImageBytes) {
        DeleteQuietly(file);
        if (AFailure)
            AFailure(MessageTexts[msgDesignSystemComImageIsTooMax]);
        return;
    }
    // Size and caption are read now, because the component may have been changed or deleted by the
    // time the answer comes.
    const TWireJson dims = Dimensions(ACom);
    const QString caption = ACom->Caption();
    TServiceClient::Send(AOwner,
                         UploadRequest(QStringLiteral("/v1/uploadFiles"), AToken, file,
                                       MessageTexts[msgDesignSystemUploadComImageFailt]),
                         [file, dims, caption, size,
                          answer = DesignAnswer(
                              TReplyPart::Payload,
                              [=](const TWireJson& APayload) {
                                  // The reply is copied, or replaced by an empty object when it is
                                  // something else, because setting a key on a non-object JSON
                                  // value would throw. The local values then overwrite members of
                                  // the same name from the service.
                                  TWireJson payload = APayload.is_object() ? APayload : TWireJson::object();
                                  payload["dimensions"] = dims;
                                  payload["extension"] = ".png";
                                  payload["fileName"] = file.toStdString();
                                  payload["name"] = caption.toStdString();
                                  payload["size"] = size;
                                  if (ASuccess)
                                      ASuccess(payload);
                              },
                              AFailure)](const TServiceResult& AResult) {
                             // Deleted before the answer is sorted, so the file goes on success
                             // and failure alike, and even if a caller's closure throws.
                             DeleteQuietly(file);
                             answer(AResult);
                         });
}

void TDesignUtils::UploadComSource(QObject* AOwner, const QString& AToken, TWireComponent* ACom, TOnlineRequest ASuccess,
                                   TRequestError AFailure)
{
    if (!ACom)
        return;
    const QPointer<QObject> owner(AOwner);
    const QPointer<TWireComponent> com(ACom);
    const QString caption = ACom->Caption();
    // A component without a caption is named by its type, so the picture name is never just
    // ".png". The "name" member sent back later keeps the empty caption.
    const QString pictureName = (caption.isEmpty() ? ACom->TypeID() : caption) + QStringLiteral(".png");
    const TWireJson dims = Dimensions(ACom);
    // The package is written now, while the selection is the one the user asked for.
    QString package;
    try {
        package = WriteComPackage(ACom);
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("TDesignUtils.UploadComSource"));
    }
    // Catches both cases at once: a package that could not be written and an exception logged
    // above, which leaves the string empty.
    if (package.isEmpty()) {
        if (AFailure)
            AFailure(MessageTexts[msgDesignSystemUploadComResourceFailt]);
        return;
    }
    // The picture goes first because the final payload needs its address and size. The package is
    // uploaded only from the success closure, so a failed picture ends the whole operation with
    // one failure message.
    UploadComImage(
        AOwner, AToken, ACom,
        [owner, AToken, package, caption, pictureName, dims, ASuccess, AFailure](const TWireJson& APicture) {
            // The thumbnail's address is preferred; the address of the full picture stands in when
            // the reply has none.
            QString thumbURL = JsonMemberString(APicture, "thumbURL");
            if (thumbURL.isEmpty())
                thumbURL = JsonMemberString(APicture, "url");
            // This is the byte size of the PNG, put into the payload by UploadComImage, and not
            // the size of the package.
            const qint64 size = JsonMemberInt(APicture, "size");
            // Without an owner the second upload cannot start, so the package is removed here,
            // where no later answer would do it.
            if (!owner) {
                DeleteQuietly(package);
                return;
            }
            TServiceClient::Send(owner,
                                 UploadRequest(QStringLiteral("/v1/uploadComponentFiles"), AToken, package,
                                               MessageTexts[msgDesignSystemUploadComResourceFailt]),
                                 [package,
                                  answer = DesignAnswer(
                                      TReplyPart::Payload,
                                      [=](const TWireJson& APayload) {
                                          TWireJson payload = APayload.is_object() ? APayload : TWireJson::object();
                                          payload["fileName"] = pictureName.toStdString();
                                          payload["thumbURL"] = thumbURL.toStdString();
                                          payload["source"] = "wirefold";
                                          payload["extension"] = ".zip";
                                          payload["name"] = caption.toStdString();
                                          // Read from the untouched APayload, before the loop
                                          // below removes every spelling of "url" from the copy.
                                          // If the package is at P and the thumbnail at T, the
                                          // result has fileURL P and URL T. "thumbURL" and
                                          // "fileURL" survive the loop because whole keys are
                                          // compared.
                                          payload["fileURL"] = JsonMemberString(APayload, "URL").toStdString();
                                          // "URL" is the picture's address: keys are read without regard
                                          // to case, so the package's own "URL" gives way to it.
                                          for (auto it = payload.begin(); it != payload.end();)
                                              it = QString::fromStdString(it.key()).compare(QLatin1String("url"),
                                                                                            Qt::CaseInsensitive)
                                                      == 0
                                                  ? payload.erase(it)
                                                  : std::next(it);
                                          // Has to come after the loop, which would otherwise
                                          // erase it again.
                                          payload["URL"] = thumbURL.toStdString();
                                          payload["dimensions"] = dims;
                                          payload["size"] = size;
                                          if (ASuccess)
                                              ASuccess(payload);
                                      },
                                      AFailure)](const TServiceResult& AResult) {
                                     // From here on the package belongs to this answer, which
                                     // deletes it whatever the result. AFailure can therefore be
                                     // passed on directly, without the cleanup that the picture's
                                     // failure closure needs.
                                     DeleteQuietly(package);
                                     answer(AResult);
                                 });
        },
        [package, AFailure](const QString& AMessage) {
            // The picture failed, so the package written in advance will not be sent and has to be
            // removed before the caller is told.
            DeleteQuietly(package);
            if (AFailure)
                AFailure(AMessage);
        });
}

QString TDesignUtils::StoredToken()
{
    const QString stored = GetAppOption()->Design->LastToken;
    if (stored.isEmpty())
        return {};
    // A stored value that cannot be decrypted, for instance after the key text changed, is logged
    // and reads as no token, so callers handle it like a user who is not signed in.
    try {
        return DesDecryptText(stored, GetOptionFieldKeyText());
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("TDesignUtils.StoredToken"));
    }
    return {};
}

void TDesignUtils::StoreToken(const QString& AToken)
{
    // Stays empty for an empty token, which makes StoreToken with an empty string the way to
    // forget the stored one.
    QString stored;
    if (!AToken.isEmpty()) {
        try {
            stored = DesEncryptText(AToken, GetOptionFieldKeyText());
        } catch (const std::exception&) {
            // Never the plain token: without a cipher nothing is kept.
            LogHandledException(QStringLiteral("TDesignUtils.StoreToken"));
        }
    }
    // Assigned in every case, so a failed encryption also wipes the earlier token instead of
    // leaving an outdated one in place.
    GetAppOption()->Design->LastToken = stored;
}

QString TDesignUtils::EntityTypeText(TEntityType AType)
{
    switch (AType) {
    case TEntityType::rtLogo:
        return MessageTexts[msgDesignSystemEntityTypeLogo];
    case TEntityType::rtColor:
        return MessageTexts[msgDesignSystemEntityTypeColor];
    case TEntityType::rtIcon:
        return MessageTexts[msgDesignSystemEntityTypeIcon];
    case TEntityType::rtImage:
        return MessageTexts[msgDesignSystemEntityTypeImage];
    case TEntityType::rtFontStyle:
        return MessageTexts[msgDesignSystemEntityTypeFontStyle];
    // Shares the return after the switch, which also serves a value outside the enumeration.
    // Having no default lets compilers warn when a new entity type is not handled here.
    case TEntityType::rtComponent:
        break;
    }
    return MessageTexts[msgDesignSystemEntityTypeComponent];
}
