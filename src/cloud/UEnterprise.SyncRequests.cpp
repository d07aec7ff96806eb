/*
 * Sends the team service's project requests and turns the replies into records, files or a plain
 * success. Apart from DownloadRevision, each public function goes through Send, which unwraps the
 * reply so that the reply handlers run only when the service reports success. DownloadProject
 * chains both ways: it asks for the address through Send, fetches the bytes with DownloadRevision,
 * then checks and saves them. Objects that may vanish while a request is under way are held
 * through QPointer and tested before use.
 */
#include "cloud/UEnterprise.SyncRequests.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Tavren.Logger.h"
#include "cloud/UCloudUtils.h"

#include <QPointer>
#include <QSaveFile>

namespace teamsync {
namespace {

using TPairs = std::vector<std::pair<QString, QString>>;

// One call with "Token" in the address; GET sends the pairs in the query, POST as form
// fields. Code 0 hands the reply to AOnReply, anything else a text to AFail.
void Send(QObject* AOwner, const QString& AURL, THttpMethod AMethod, const TPairs& APairs,
          std::function<void(const TWireJson&)> AOnReply, TFailProc AFail)
{
    auto* request = new THttpRequest(AURL);
    request->SetMethod(AMethod);
    request->AddParameter(QStringLiteral("Token"), GetHttpToken());
    for (const auto& [name, value] : APairs) {
        if (AMethod == HmGET)
            request->AddParameter(name, value);
        else
            request->AddFormHeader(name, value, FhText);
    }
    // The handlers capture the procedures by value, because Send has returned long before an
    // answer comes.
    request->SuccessProc = [AOnReply, AFail](const QString& AText) {
        const TServiceReply reply = ReadServiceReply(AText);
        if (!reply.Succeeded) {
            if (AFail)
                AFail(reply.Message);
            return;
        }
        // A reply that cannot be read still answers the caller, as a failure.
        try {
            AOnReply(reply.Envelope);
        } catch (...) {
            LogHandledException(QStringLiteral("teamsync reply"));
            if (AFail)
                AFail(MessageTexts[msgRequestUnKownError]);
        }
    };
    // A timeout has its own text; every other transport error shares the general one.
    request->FailProc = [AFail](THttpError AError) {
        if (AFail)
            AFail(AError == hEConnectionTimeout ? MessageTexts[msgRequestConnectTimeOut]
                                                  : MessageTexts[msgRequestUnKownError]);
    };
    // A null owner is accepted, and the request is then tied to no object.
    if (AOwner)
        request->AddFreeNotifySelf(AOwner);
    // Started last, once the parameters and both handlers are in place.
    request->Start();
}

// The pointer is followed at each call, so TTeamURL must be set before the first request.
const TURLHelper::TTeamURLs& Urls() { return *TURLHelper::TTeamURL; }

} // namespace

void GetProjectHistoryVersion(QObject* AOwner, const QString& AProjectID,
                              std::function<void(const std::vector<TProjectHistoryVersionInfo>&)> ASuccess,
                              TFailProc AFail)
{
    Send(AOwner, Urls().ProjectRevisions(), HmGET, {{QStringLiteral("ID"), AProjectID}},
         [ASuccess](const TWireJson& AReply) {
             std::vector<TProjectHistoryVersionInfo> list;
             const TWireJson* payload = FindJsonMember(AReply, "payload");
             // A payload that is missing or no array counts as success with an empty list.
             if (payload && payload->is_array())
                 for (const TWireJson& item : *payload) {
                     TProjectHistoryVersionInfo info;
                     // An item that is no object still adds a default record, so the list keeps
                     // the payload's length and order: three items with one null among them give
                     // three records.
                     if (item.is_object())
                         ReadHistoryVersionInfo(item, info);
                     list.push_back(info);
                 }
             if (ASuccess)
                 ASuccess(list);
         },
         std::move(AFail));
}

void DownloadRevision(QObject* AOwner, const QString& AURL, std::function<void(const QByteArray&)> ASuccess,
                      TFailProc AFail, TProgressProc AProgress)
{
    // The address comes from the service: only a web address is fetched.
    if (!IsWebAddress(AURL)) {
        // AFail runs before DownloadRevision returns here, so a caller must be ready for the
        // answer at once.
        if (AFail)
            AFail(MessageTexts[msgRequestFileDownloadError]);
        return;
    }
    auto* download = new TMemoryDownloader(AOwner);
    // The downloader's own error text is dropped in favour of the general download message.
    download->Download(AURL, std::move(ASuccess),
                       [AFail](const QString&) {
                           if (AFail)
                               AFail(MessageTexts[msgRequestFileDownloadError]);
                       },
                       std::move(AProgress));
}

void DownloadProject(QObject* AOwner, const QString& AProjectID, const QString& AFileName,
                     std::function<void(const QString&)> ASuccess, TFailProc AFail, TProgressProc AProgress)
{
    // AOwner must not be null here, although Send accepts null: a null owner looks the same as one
    // destroyed meanwhile, and the reply is then dropped without calling either procedure.
    QPointer<QObject> owner(AOwner);
    // AFail is copied into this call and not moved, because the reply handler in the same argument
    // list copies it too, and the order in which arguments are evaluated is not fixed.
    Send(AOwner, Urls().ProjectDownloadByID(), HmGET, {{QStringLiteral("ID"), AProjectID}},
         [owner, AFileName, ASuccess, AFail, AProgress](const TWireJson& AReply) {
             const TWireJson* payload = FindJsonMember(AReply, "payload");
             // A payload that is missing or no string becomes an empty address, which is left to
             // the address check in DownloadRevision.
             const QString url = payload && payload->is_string() ? QString::fromStdString(payload->get<std::string>())
                                                                 : QString();
             if (!owner)
                 return;
             DownloadRevision(
                 owner, url,
                 [AFileName, ASuccess, AFail](const QByteArray& AData) {
                     if (!TProjectManager::ValidateFileFormat(AData)) {
                         TLogger::GetInstance()->Warn(QStringLiteral("team project download is no project: ")
                                     + TProjectManager::FileFormatProblem(AData));
                         if (AFail)
                             AFail(MessageTexts[msgRequestFileDownloadError]);
                         return;
                     }
                     QSaveFile file(AFileName);
                     // QSaveFile writes to a temporary file and replaces the target only in
                     // commit. If 4096 of 5000 bytes were written, the size test fails, commit is
                     // skipped and the old file stays.
                     if (!file.open(QIODevice::WriteOnly) || file.write(AData) != AData.size() || !file.commit()) {
                         if (AFail)
                             AFail(MessageTexts[msgRequestFileDownloadError]);
                         return;
                     }
                     if (ASuccess)
                         ASuccess(AFileName);
                 },
                 AFail, AProgress);
         },
         AFail);
}

void PublishedProject(QObject* AOwner, TProjectInfo* AProject, std::function<void()> ASuccess, TFailProc AFail)
{
    // The state is read once, before sending, and decides both the address and the result. A
    // published project goes to the unpublish address and ends with SetIsPublished(false), even if
    // its flag changed in between.
    const bool published = AProject->IsPublished();
    QPointer<TProjectInfo> project(AProject);
    Send(AOwner, published ? Urls().ProjectUnPublishe() : Urls().ProjectPublishe(), HmPOST,
         {{QStringLiteral("id"), AProject->FID}},
         [project, published, ASuccess](const TWireJson& AReply) {
             // The record may be deleted while the request runs. Its fields are then skipped, but
             // ASuccess is still called.
             if (project) {
                 project->SetIsPublished(!published);
                 project->SetKey(JsonMemberString(AReply, "Key"));
                 project->SetShareURL(JsonMemberString(AReply, "ShareURL"));
                 project->SetPassword(JsonMemberString(AReply, "Password"));
                 project->FQRCodeURL = JsonMemberString(AReply, "URL");
             }
             if (ASuccess)
                 ASuccess();
         },
         std::move(AFail));
}

void ChangeSharePassword(QObject* AOwner, const QString& AProjectID, const QString& APassword,
                         std::function<void()> ASuccess, TFailProc AFail)
{
    // Only the ID is passed in, so no project record changes here; a caller that shows the
    // password updates its record in ASuccess.
    Send(AOwner, Urls().ProjectSetSharePassword(), HmPOST,
         {{QStringLiteral("id"), AProjectID}, {QStringLiteral("password"), APassword}},
         [ASuccess](const TWireJson&) {
             if (ASuccess)
                 ASuccess();
         },
         std::move(AFail));
}

void RemoveCloudProject(QObject* AOwner, const QString& AProjectID, std::function<void()> ASuccess, TFailProc AFail)
{
    // Concerns the service's copy only; a local file of the project is not touched.
    Send(AOwner, Urls().ProjectDelete(), HmPOST, {{QStringLiteral("id"), AProjectID}},
         [ASuccess](const TWireJson&) {
             if (ASuccess)
                 ASuccess();
         },
         std::move(AFail));
}

} // namespace teamsync
