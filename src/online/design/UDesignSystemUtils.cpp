#include "online/design/UDesignSystemUtils.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.EncryptUtils.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SecurityOption.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWireComBase.h"
#include "online/design/UDesignCache.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <cmath>

namespace {

// A path segment with every character that could end or change the segment encoded.
QString Segment(const QString& AValue)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(AValue));
}

QString TempFile(const QString& AExt)
{
    const QString folder = GetTempFolder();
    EnsureDirectory(folder);
    return folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + AExt;
}

void DeleteQuietly(const QString& AFile)
{
    if (!AFile.isEmpty() && QFile::exists(AFile) && !QFile::remove(AFile))
        TLogger::GetInstance()->Warn(QStringLiteral("TDesignUtils: cannot delete ") + AFile);
}

// Which part of a code-0 reply the success closure gets.
enum class TReplyPart { Payload, Whole };

// Hands a reply text to exactly one closure: the payload (or the whole reply) on code
// 0, the reply's message on another code, AFailText when no reply could be read.
void HandleReply(const QString& AText, TReplyPart APart, const QString& AFailText, const TOnlineRequest& ASuccess,
                 const TRequestError& AFailure)
{
    const TServiceReply reply = ReadServiceReply(AText);
    if (!reply.Succeeded) {
        if (AFailure)
            AFailure(reply.Code < 0 ? AFailText : reply.Message);
        return;
    }
    if (!ASuccess)
        return;
    if (APart == TReplyPart::Whole) {
        ASuccess(reply.Envelope);
        return;
    }
    const TWireJson* payload = FindJsonMember(reply.Envelope, "payload");
    ASuccess(payload ? *payload : TWireJson::object());
}

// One request of the service. The bearer token goes in a header, never in the address.
void Send(QObject* AOwner, THttpMethod AMethod, const QString& APath, const QString& AToken, const QByteArray& ARawBody,
          const QString& AFailText, std::function<void(const QString&)> AOnReply,
          TRequestError AFailure)
{
    auto* request = new THttpRequest(TDesignUtils::ServiceURL(APath));
    request->SetMethod(AMethod);
    if (!AToken.isEmpty())
        request->AddHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + AToken);
    if (AMethod == HmPut || (AMethod == HmPOST && !ARawBody.isNull())) {
        request->SetBodyType(btRaw);
        request->SetBody(ARawBody);
    }
    request->SuccessProc = [onReply = std::move(AOnReply)](const QString& AText) { onReply(AText); };
    request->FailProc = [AFailure, AFailText](THttpError) {
        if (AFailure)
            AFailure(AFailText);
    };
    request->AddFreeNotifySelf(AOwner ? AOwner : DefaultOwner());
    request->Start();
}

void Call(QObject* AOwner, THttpMethod AMethod, const QString& APath, const QString& AToken, const QByteArray& ARawBody,
          TReplyPart APart, const QString& AFailText, TOnlineRequest ASuccess, TRequestError AFailure,
          std::function<void()> AAfterSuccess = {})
{
    Send(AOwner, AMethod, APath, AToken, ARawBody, AFailText,
         [APart, AFailText, ASuccess, AFailure, AAfterSuccess](const QString& AText) {
             bool succeeded = false;
             HandleReply(AText, APart, AFailText,
                         [&](const TWireJson& AValue) {
                             succeeded = true;
                             if (ASuccess)
                                 ASuccess(AValue);
                         },
                         AFailure);
             if (succeeded && AAfterSuccess)
                 AAfterSuccess();
         },
         AFailure);
}

// A multipart upload of one file as the field "file", with the bearer token.
void UploadFile(QObject* AOwner, const QString& APath, const QString& AToken, const QString& AFile,
                std::function<void(const QString& AText)> AOnReply, std::function<void()> AOnFailed)
{
    auto* uploader = new TFileUploader(TDesignUtils::ServiceURL(APath));
    uploader->AddHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + AToken);
    uploader->AddFormHeader(QStringLiteral("file"), AFile, FhFile);
    uploader->OnCompleteProc = [uploader, AOnReply] { AOnReply(uploader->Response()); };
    uploader->OnFailedProc = [AOnFailed] { AOnFailed(); };
    uploader->AddFreeNotifySelf(AOwner ? AOwner : DefaultOwner());
    uploader->Start();
}

TWireJson Dimensions(TWireComponent* ACom)
{
    return {{"width", qint64(std::lround(ACom->Width()))}, {"height", qint64(std::lround(ACom->Height()))}};
}

} // namespace

QString TDesignUtils::ServiceURL(const QString& APath)
{
    return GetServiceAddress(TServiceAddress::saDesignApiHost) + APath;
}

bool TDesignUtils::IsSecretSafeURL(const QString& AURL)
{
    const QUrl url(AURL);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void TDesignUtils::Sigin(QObject* AOwner, const QString& AEmail, const QString& APassword, TOnlineRequest ASuccess,
                         TRequestError AFailure)
{
    const QString url = ServiceURL(QStringLiteral("/v1/user/signin"));
    if (!IsSecretSafeURL(url)) {
        // The password would travel readable: it is not sent at all.
        TLogger::GetInstance()->Warn(QStringLiteral("TDesignUtils.Sigin: refused an insecure service address."));
        if (AFailure)
            AFailure(MessageTexts[msgDesignSystemInsecureService]);
        return;
    }
    auto* request = new THttpRequest(url);
    request->SetMethod(HmPOST);
    request->SetBodyType(btFormUrlencoded);
    request->AddFormHeader(QStringLiteral("email"), AEmail, FhText);
    request->AddFormHeader(QStringLiteral("password"), APassword, FhText);
    request->SuccessProc = [ASuccess, AFailure](const QString& AText) {
        HandleReply(AText, TReplyPart::Payload, QString(), ASuccess, AFailure);
    };
    request->FailProc = [AFailure](THttpError) {
        if (AFailure)
            AFailure(QString());
    };
    request->AddFreeNotifySelf(AOwner ? AOwner : DefaultOwner());
    request->Start();
}

void TDesignUtils::RequestMyLibs(QObject* AOwner, const QString& AToken, TOnlineRequest ASuccess, TRequestError AFailure)
{
    Call(AOwner, HmGET, QStringLiteral("/v1/lib/libList"), AToken, QByteArray(), TReplyPart::Whole, QString(),
         std::move(ASuccess), std::move(AFailure));
}

void TDesignUtils::RequestLibInfoByID(QObject* AOwner, const QString& AToken, const QString& ALibID, TOnlineRequest ASuccess,
                                      TRequestError AFailure)
{
    Call(AOwner, HmGET, QStringLiteral("/v1/lib/") + Segment(ALibID), AToken, QByteArray(), TReplyPart::Payload, QString(),
         std::move(ASuccess), std::move(AFailure));
}

void TDesignUtils::ResponseNewSection(QObject* AOwner, const QString& AToken, const TSectionRec& ASection,
                                      TOnlineRequest ASuccess, TRequestError AFailure)
{
    const QString path = QStringLiteral("/v1/lib/%1/add/%2").arg(Segment(ASection.LibID), EntityTypeSegment(ASection.EntityType));
    const QString failText = QString(MessageTexts[msgDesignSystemAddSectionFailt]).replace(QLatin1String("%s"), EntityTypeText(ASection.EntityType));
    const QPointer<QObject> owner(AOwner);
    const QString libID = ASection.LibID;
    Call(AOwner, HmPut, path, AToken, NewSectionJSON(ASection).toUtf8(), TReplyPart::Payload, failText, std::move(ASuccess),
         std::move(AFailure), [owner, AToken, libID] {
             if (owner)
                 NotifyLibUpdated(owner, AToken, libID);
         });
}

void TDesignUtils::ResponseRes(QObject* AOwner, const QString& AToken, const TResponseResDataRec& ARes, TOnlineRequest ASuccess,
                               TRequestError AFailure)
{
    const QString path = QStringLiteral("/v1/lib/%1/add/%2/%3")
                             .arg(Segment(ARes.LibID), EntityTypeSegment(ARes.EntityType), Segment(ARes.SectionID));
    const QString failText = QString(MessageTexts[msgDesignSystemUploadResourceFailt]).replace(QLatin1String("%s"), EntityTypeText(ARes.EntityType));
    const QPointer<QObject> owner(AOwner);
    const QString libID = ARes.LibID;
    Call(AOwner, HmPut, path, AToken, ARes.Data.toUtf8(), TReplyPart::Payload, failText, std::move(ASuccess), std::move(AFailure),
         [owner, AToken, libID] {
             if (owner)
                 NotifyLibUpdated(owner, AToken, libID);
         });
}

void TDesignUtils::NotifyLibUpdated(QObject* AOwner, const QString& AToken, const QString& ALibID)
{
    Send(AOwner, HmPOST, QStringLiteral("/v1/lib/%1/notify").arg(Segment(ALibID)), AToken, QByteArrayLiteral("{\"updated\":true}"),
         QString(), [](const QString&) {}, {});
}

void TDesignUtils::UploadComImage(QObject* AOwner, const QString& AToken, TWireComponent* ACom, TOnlineRequest ASuccess,
                                  TRequestError AFailure)
{
    if (!ACom)
        return;
    const QString file = TempFile(QStringLiteral(".png"));
    const QImage shot = ACom->MakeShotFeatureBitmap();
    if (shot.isNull() || !shot.save(file, "PNG")) {
        DeleteQuietly(file);
        if (AFailure)
            AFailure(MessageTexts[msgDesignSystemUploadComImageFailt]);
        return;
    }
    const qint64 size = QFileInfo(file).size();
    if (size > KMaxComImageBytes) {
        DeleteQuietly(file);
        if (AFailure)
            AFailure(MessageTexts[msgDesignSystemComImageIsTooMax]);
        return;
    }
    const TWireJson dims = Dimensions(ACom);
    const QString caption = ACom->Caption();
    UploadFile(
        AOwner, QStringLiteral("/v1/uploadFiles"), AToken, file,
        [file, dims, caption, size, ASuccess, AFailure](const QString& AText) {
            HandleReply(AText, TReplyPart::Payload, MessageTexts[msgDesignSystemUploadComImageFailt],
                        [&](const TWireJson& APayload) {
                            TWireJson payload = APayload.is_object() ? APayload : TWireJson::object();
                            payload["dimensions"] = dims;
                            payload["extension"] = ".png";
                            payload["fileName"] = file.toStdString();
                            payload["name"] = caption.toStdString();
                            payload["size"] = size;
                            if (ASuccess)
                                ASuccess(payload);
                        },
                        AFailure);
            DeleteQuietly(file);
        },
        [file, AFailure] {
            DeleteQuietly(file);
            if (AFailure)
                AFailure(MessageTexts[msgDesignSystemUploadComImageFailt]);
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
    const QString pictureName = (caption.isEmpty() ? ACom->TypeID() : caption) + QStringLiteral(".png");
    const TWireJson dims = Dimensions(ACom);
    // The package is written now, while the selection is the one the user asked for.
    QString package;
    try {
        package = WriteComPackage(ACom);
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("TDesignUtils.UploadComSource"));
    }
    if (package.isEmpty()) {
        if (AFailure)
            AFailure(MessageTexts[msgDesignSystemUploadComResourceFailt]);
        return;
    }
    UploadComImage(
        AOwner, AToken, ACom,
        [owner, AToken, package, caption, pictureName, dims, ASuccess, AFailure](const TWireJson& APicture) {
            QString thumbURL = JsonMemberString(APicture, "thumbURL");
            if (thumbURL.isEmpty())
                thumbURL = JsonMemberString(APicture, "url");
            const qint64 size = JsonMemberInt(APicture, "size");
            if (!owner) {
                DeleteQuietly(package);
                return;
            }
            UploadFile(
                owner, QStringLiteral("/v1/uploadComponentFiles"), AToken, package,
                [=](const QString& AText) {
                    DeleteQuietly(package);
                    HandleReply(AText, TReplyPart::Payload, MessageTexts[msgDesignSystemUploadComResourceFailt],
                                [&](const TWireJson& APayload) {
                                    TWireJson payload = APayload.is_object() ? APayload : TWireJson::object();
                                    payload["fileName"] = pictureName.toStdString();
                                    payload["thumbURL"] = thumbURL.toStdString();
                                    payload["source"] = "wirefold";
                                    payload["extension"] = ".zip";
                                    payload["name"] = caption.toStdString();
                                    payload["fileURL"] = JsonMemberString(APayload, "URL").toStdString();
                                    // "URL" is the picture's address: keys are read without regard
                                    // to case, so the package's own "URL" gives way to it.
                                    for (auto it = payload.begin(); it != payload.end();)
                                        it = QString::fromStdString(it.key()).compare(QLatin1String("url"), Qt::CaseInsensitive) == 0
                                                 ? payload.erase(it)
                                                 : std::next(it);
                                    payload["URL"] = thumbURL.toStdString();
                                    payload["dimensions"] = dims;
                                    payload["size"] = size;
                                    if (ASuccess)
                                        ASuccess(payload);
                                },
                                AFailure);
                },
                [package, AFailure] {
                    DeleteQuietly(package);
                    if (AFailure)
                        AFailure(MessageTexts[msgDesignSystemUploadComResourceFailt]);
                });
        },
        [package, AFailure](const QString& AMessage) {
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
    try {
        return DesDecryptText(stored, GetOptionFieldKeyText());
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("TDesignUtils.StoredToken"));
    }
    return {};
}

void TDesignUtils::StoreToken(const QString& AToken)
{
    QString stored;
    if (!AToken.isEmpty()) {
        try {
            stored = DesEncryptText(AToken, GetOptionFieldKeyText());
        } catch (const std::exception&) {
            // Never the plain token: without a cipher nothing is kept.
            LogHandledException(QStringLiteral("TDesignUtils.StoreToken"));
        }
    }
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
    case TEntityType::rtComponent:
        break;
    }
    return MessageTexts[msgDesignSystemEntityTypeComponent];
}
