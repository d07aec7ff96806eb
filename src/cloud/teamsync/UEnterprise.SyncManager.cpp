/*
 * Sends the team project requests and turns the replies into records, lists or error texts for the
 * caller's callbacks. Most methods build a TServiceRequest and send it through TServiceClient with
 * a pair of lambdas, one for the reply and one for the failure; file downloads go through
 * TCloudRequest instead. The lambdas capture what they need by value, as they can run after the
 * method has returned. Where a project object is involved, a QPointer tells whether it still
 * exists when the reply comes. The methods keep no state between calls, so a caller passes the ID
 * or address from one step to the next itself.
 */
#include "cloud/teamsync/UEnterprise.SyncManager.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireBackup.h"
#include "PCommon/Pages/UWireProjectCheck.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.TransferLimits.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "cloud/personal/UPublishManager.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

// Turns name and value pairs into request parameters, in the order given. The names are passed on
// as spelled, and the requests below differ between "ID" and "id", so the spelling must not be
// unified. They are read as Latin-1, which suits the plain literals used here.
THeaderParams Params(std::initializer_list<std::pair<const char*, QString>> APairs)
{
    THeaderParams out;
    for (const auto& [key, value] : APairs)
        out.push_back(MakeHeaderParam(QLatin1String(key), value));
    return out;
}

} // namespace

// Downloads the file as it comes: the empty arguments mean that neither a check of the content nor
// a refusal handler is given, in contrast to DownloadRevision. On success the caller gets back the
// file name it passed in.
void TSyncManager::DownladProject(QObject* AOwner, const QString& AFileName, const QString& AURL,
                                  std::function<void(const QString&)> ASuccess, TCloudProgressProc AProgress,
                                  TCloudFailProc AFail)
{
    TAnswerOnce<const QString&> failure(std::move(AFail));
    // Creates the target folder with its parents first, since writing a file does not create them.
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    TCloudRequest::DownloadFileTo(
        AOwner, AURL, AFileName, {},
        [AFileName, ASuccess] {
            if (ASuccess)
                ASuccess(AFileName);
        },
        {}, [failure](const QString& AMessage) { failure(DownloadFailureText(AMessage, MessageTexts[msgRequestFileDownloadError])); },
        std::move(AProgress));
}

// Asks for the download address only and does not fetch the file. ASavePath is not used for the
// request; it is handed back with the address so that the caller can go on with DownladProject.
// Mind the order: ASuccess gets the address first and the path second, while DownladProject takes
// the path first.
void TSyncManager::GetProjectDownloadURL(QObject* AOwner, const QString& ASavePath, const QString& AProjectID,
                                         std::function<void(const QString&, const QString&)> ASuccess, TCloudFailProc AFail)
{
    TServiceClient::Send(
        AOwner, TServiceRequest(TWireAddress::TeamProjectDownloadByID).Params(Params({ { "ID", AProjectID } })),
        ServiceAnswer(
            [ASuccess, AFail, ASavePath](const TWireJson& AReply) {
                // The address is the payload itself.
                const TWireJson* payload = FindJsonMember(AReply, "payload");
                // A reply without a usable address counts as a failure even though the request
                // itself succeeded. The type is tested before get, which would throw on a payload
                // that is not a string.
                if (!payload || !payload->is_string() || payload->get<std::string>().empty()) {
                    if (AFail)
                        AFail(MessageTexts[msgEnterpriseProjectReplyIncomplete]);
                    return;
                }
                // An empty std::function throws when called, so the callback is tested first; the
                // other methods do the same with ASuccess.
                if (ASuccess)
                    ASuccess(QString::fromStdString(payload->get<std::string>()), ASavePath);
            },
            MessageOnly(AFail)));
}

// The counterpart of GetProjectDownloadURL for a project known by its key. Here the payload is an
// object, and it goes to the caller whole and unread.
void TSyncManager::GetProjectDownloadURLByKey(QObject* AOwner, const QString& AKey, std::function<void(const TWireJson&)> ASuccess,
                                              TCloudFailProc AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::TeamProjectDownloadByKey).Params(Params({ { "Key", AKey } })),
                         ServiceAnswer(
                             [ASuccess, AFail](const TWireJson& AReply) {
                                 const TWireJson* payload = FindJsonMember(AReply, "payload");
                                 if (!payload || !payload->is_object()) {
                                     if (AFail)
                                         AFail(MessageTexts[msgEnterpriseProjectReplyIncomplete]);
                                     return;
                                 }
                                 // The object is a part of AReply, passed by reference; a receiver
                                 // that needs it after the callback has to copy it.
                                 if (ASuccess)
                                     ASuccess(*payload);
                             },
                             MessageOnly(AFail)));
}

// The body of the reply is not read. The address passed in goes back to ASuccess, so a caller with
// several requests under way knows which member was added.
void TSyncManager::AddProjectContributor(QObject* AOwner, const QString& AProjectSyncID, const QString& AMemberEmail,
                                         std::function<void(const QString&)> ASuccess, TCloudFailProc AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::CoProjectAddContributor)
                             .Params(Params({ { "id", AProjectSyncID }, { "email", AMemberEmail } }))
                             .Post(),
                         ServiceAnswer(
                             [ASuccess, AMemberEmail](const TWireJson&) {
                                 if (ASuccess)
                                     ASuccess(AMemberEmail);
                             },
                             MessageOnly(AFail)));
}

// Mirrors AddProjectContributor with the same parameters and the same answer, the address of the
// member concerned.
void TSyncManager::RemoveProjectContributor(QObject* AOwner, const QString& AProjectSyncID, const QString& AMemberEmail,
                                            std::function<void(const QString&)> ASuccess, TCloudFailProc AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::CoProjectRemoveContributor)
                             .Params(Params({ { "id", AProjectSyncID }, { "email", AMemberEmail } }))
                             .Post(),
                         ServiceAnswer(
                             [ASuccess, AMemberEmail](const TWireJson&) {
                                 if (ASuccess)
                                     ASuccess(AMemberEmail);
                             },
                             MessageOnly(AFail)));
}

// Reads members from either of two forms: the payload is the array itself, or an object with the
// array under "contributors". A missing or null payload gives nullopt, which lets the caller tell
// "no list sent" from an empty list.
std::optional<TEnterpriseMemberList> TSyncManager::ReadMemberList(const TWireJson& AReply)
{
    const TWireJson* payload = FindJsonMember(AReply, "payload");
    if (!payload || payload->is_null())
        return std::nullopt;
    const TWireJson* list = payload;
    if (payload->is_object())
        list = FindJsonMember(*payload, "contributors");
    TEnterpriseMemberList out;
    // Anything that is not an object is skipped, so an array of two member objects and a number
    // gives two members. If there is no array at all, the result is an empty list.
    if (list && list->is_array())
        for (const TWireJson& member : *list)
            if (member.is_object())
                out.push_back(ReadEnterpriseMemberInfo(member));
    return out;
}

// A reply without a payload still arrives through ASuccess, as nullopt; AFail gets failed requests
// only. The receiver therefore has to test the optional before using it.
void TSyncManager::GetContributorsInfo(QObject* AOwner, const QString& AProjectSyncID,
                                       std::function<void(const std::optional<TEnterpriseMemberList>&)> ASuccess,
                                       TCloudFailProc AFail)
{
    TServiceClient::Send(
        AOwner, TServiceRequest(TWireAddress::CoProjectContributors).Params(Params({ { "id", AProjectSyncID } })),
        ServiceAnswer(
            [ASuccess](const TWireJson& AReply) {
                if (ASuccess)
                    ASuccess(ReadMemberList(AReply));
            },
            MessageOnly(AFail)));
}

// Needs no project ID, as the request takes no parameters. The reply is read by the same
// ReadMemberList as the contributors, with the same meaning of nullopt.
void TSyncManager::GetRecentAddContributorsInfo(QObject* AOwner,
                                                std::function<void(const std::optional<TEnterpriseMemberList>&)> ASuccess,
                                                TCloudFailProc AFail)
{
    TServiceClient::Send(AOwner, TServiceRequest(TWireAddress::UserContacts),
                         ServiceAnswer(
                             [ASuccess](const TWireJson& AReply) {
                                 if (ASuccess)
                                     ASuccess(ReadMemberList(AReply));
                             },
                             MessageOnly(AFail)));
}

// Has one callback for both outcomes: success is reported with a default record, failure with Code
// 1 and the message. A caller has to look at Code, since being called does not mean that the locks
// were released.
void TSyncManager::FreeUserAllLockPages(QObject* AOwner, const QString& AProjectSyncID,
                                        std::function<void(const TEnterpriseCallBackInfo&)> ACallBackProc)
{
    // Both lambdas below share this one callback, so it is wrapped instead of being captured as it
    // is.
    TAnswerOnce<const TEnterpriseCallBackInfo&> answer(std::move(ACallBackProc));
    TServiceClient::Send(
        AOwner,
        TServiceRequest(TWireAddress::EnterpriseProjectLockFree).Params(Params({ { "id", AProjectSyncID } })).Post(),
        ServiceAnswer([answer](const TWireJson&) { answer(TEnterpriseCallBackInfo()); },
                      [answer](const QString& AMessage, int) {
                          TEnterpriseCallBackInfo info;
                          info.Code = 1;
                          info.ServerMessage = AMessage;
                          answer(info);
                      }));
}

// Reports through one callback, like FreeUserAllLockPages. A successful reply is still turned into
// a failure when it holds no address.
void TSyncManager::ResetCloudURL(QObject* AOwner, const QString& AProjectSyncID,
                                 std::function<void(const TCloudProjectResetURLCallBackInfo&)> ACallBack)
{
    TAnswerOnce<const TCloudProjectResetURLCallBackInfo&> answer(std::move(ACallBack));
    TServiceClient::Send(
        AOwner, TServiceRequest(TWireAddress::EnterpriseResetCloud).Params(Params({ { "ID", AProjectSyncID } })).Post(),
        ServiceAnswer(
            [answer](const TWireJson& AReply) {
                TCloudProjectResetURLCallBackInfo info;
                info.ServerMessage = JsonMemberString(AReply, "message");
                // A missing payload, or one that is not an object, leaves URL empty, and the test
                // below then reports the failure.
                if (const TWireJson* payload = FindJsonMember(AReply, "payload"); payload && payload->is_object()) {
                    info.URL = JsonMemberString(*payload, "URL");
                    // Lower-case here, unlike the personal cloud's.
                    info.Key = JsonMemberString(*payload, "key");
                }
                // A reset that brings no link reset nothing the user can use.
                if (info.URL.trimmed().isEmpty()) {
                    info.Code = 1;
                    // Replaces the message read from the reply, so the user sees why the result is
                    // of no use.
                    info.ServerMessage = MessageTexts[msgCloudResetLinkFailed];
                }
                answer(info);
            },
            [answer](const QString& AMessage, int) {
                TCloudProjectResetURLCallBackInfo info;
                info.Code = 1;
                info.ServerMessage = AMessage;
                answer(info);
            }));
}

// Fetches a revision through the plain DownladProject, so the file is stored as the service sends
// it. DownloadRevision is the variant that checks the file and converts it to a personal project.
void TSyncManager::DownloadHistoryVersion(QObject* AOwner, const QString& ASavePath, const QString& ADownloadURL,
                                          std::function<void(const QString&)> ASuccess, TCloudProgressProc AProgress,
                                          TCloudFailProc AFail)
{
    DownladProject(AOwner, ASavePath, ADownloadURL, std::move(ASuccess), std::move(AProgress), std::move(AFail));
}

// Downloads a revision and lets the file through only after it was checked and converted. There
// are two ways to fail: the download itself fails, or the content is refused; both end in the same
// AFail, with different texts. Unlike DownladProject, this method does not create the target
// folder itself.
void TSyncManager::DownloadRevision(QObject* AOwner, const QString& ASavePath, const QString& ADownloadURL,
                                    std::function<void(const QString&)> ASuccess, TCloudProgressProc AProgress,
                                    TCloudFailProc AFail)
{
    TAnswerOnce<const QString&> failure(std::move(AFail));
    TCloudRequest::DownloadFileTo(
        AOwner, ADownloadURL, ASavePath,
        [](const QString& APart) {
            // The check works on the downloaded part and answers with a text: empty accepts the
            // file, anything else is the reason for refusing it. The test for a project file comes
            // first, so that the conversion below is not tried on something else, such as an error
            // page.
            if (const QString problem = DownloadedProjectFileProblem(APart); !problem.isEmpty())
                return problem;
            try {
                // Changes the part in place, before ASuccess hears of ASavePath, so the receiver
                // gets the converted file.
                TeamFileAsPersonalProject(APart);
                return QString();
            } catch (const std::exception& e) {
                // The reason is the answer: the download is refused with it.
                return ExceptionMessage(e);
            }
        },
        [ASuccess, ASavePath] {
            if (ASuccess)
                ASuccess(ASavePath);
        },
        [failure](const QString& AProblem) {
            // The log keeps the reason as the check gave it; the user gets the text that
            // DownloadRefusalText makes of it.
            TLogger::GetInstance()->Warn(QStringLiteral("team revision download refused: ") + AProblem);
            failure(DownloadRefusalText(AProblem, MessageTexts[msgCloudDownloadNotProject]));
        },
        [failure](const QString& AMessage) {
            failure(DownloadFailureText(AMessage, MessageTexts[msgRequestFileDownloadError]));
        },
        std::move(AProgress));
}

void TSyncManager::NotifyReview(QObject* AOwner, const QString& AProjectID, const QString& AContent, const QString& AEmails,
                                TCloudReplyProc ASuccess, TCloudFailProc AFail)
{
    TCloudRequest::NotifyReview(AOwner, AProjectID, AContent, AEmails, std::move(ASuccess), std::move(AFail));
}

// Serves callers directly and also as the password step of SetHTMLConfig. The new password is not
// handed back, so a caller that holds a TProjectInfo updates it itself.
void TSyncManager::ChangeSharePassword(QObject* AOwner, const QString& AProjectID, const QString& ANewPwd,
                                       std::function<void()> ASuccess, TCloudFailProc AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::TeamProjectSetSharePassword)
                             .Params(Params({ { "id", AProjectID }, { "password", ANewPwd } }))
                             .Post(),
                         ServiceAnswer(
                             [ASuccess](const TWireJson&) {
                                 if (ASuccess)
                                     ASuccess();
                             },
                             MessageOnly(AFail)));
}

// Works as a switch: a published project is withdrawn, any other is published, depending on the
// flag at the time of the call. A null project returns at once, without calling ASuccess or AFail.
void TSyncManager::PublishedProject(QObject* AOwner, TProjectInfo* AProject, std::function<void(TProjectInfo*)> ASuccess,
                                    std::function<void(const QString&, TProjectInfo*)> AFail)
{
    if (!AProject)
        return;
    // The project may be destroyed while the request is under way. The QPointer then turns null,
    // and neither callback is called, since both would be handed the project.
    QPointer<TProjectInfo> project(AProject);
    const TWireAddress address
        = AProject->IsPublished() ? TWireAddress::TeamProjectUnPublishe : TWireAddress::TeamProjectPublishe;
    TServiceClient::Send(AOwner, TServiceRequest(address).Params(Params({ { "id", AProject->FID } })).Post(),
                         ServiceAnswer(
                             [project, ASuccess](const TWireJson& AReply) {
                                 if (!project)
                                     return;
                                 // The flag changes only after the service has confirmed, so a
                                 // failed request leaves the project as it was.
                                 project->SetIsPublished(!project->IsPublished());
                                 project->SetKey(JsonMemberString(AReply, "Key"));
                                 project->SetShareURL(JsonMemberString(AReply, "ShareURL"));
                                 project->SetPassword(JsonMemberString(AReply, "Password"));
                                 // A plain field, so unlike the setters above it triggers no
                                 // "Change". ASuccess comes after it and sees all values of the
                                 // reply.
                                 project->FQRCodeURL = JsonMemberString(AReply, "URL");
                                 if (ASuccess)
                                     ASuccess(project);
                             },
                             MessageOnly([project, AFail](const QString& AMessage) {
                                 if (project && AFail)
                                     AFail(AMessage, project);
                             })));
}

// Deletes the project on the service only; the TProjectInfo object stays, and ASuccess gets it to
// do the rest. As in PublishedProject, a null project returns without a callback.
void TSyncManager::RemoveCloudProject(QObject* AOwner, TProjectInfo* AProject, std::function<void(TProjectInfo*)> ASuccess,
                                      TCloudFailProc AFail)
{
    if (!AProject)
        return;
    QPointer<TProjectInfo> project(AProject);
    TServiceClient::Send(
        AOwner, TServiceRequest(TWireAddress::TeamProjectDelete).Params(Params({ { "id", AProject->FID } })).Post(),
        ServiceAnswer(
            [project, ASuccess](const TWireJson&) {
                // If the object is gone by now, ASuccess is left out. AFail does not depend on it,
                // because it takes just the message.
                if (project && ASuccess)
                    ASuccess(project);
            },
            MessageOnly(AFail)));
}

// Reads the revisions in the order the service sends them and numbers them here. A payload that is
// missing or not an array gives an empty list through ASuccess, not a failure.
void TSyncManager::GetProjectHistoryVersion(QObject* AOwner, const QString& AProjectID,
                                            std::function<void(const std::vector<TProjectHistoryVersionInfo>&)> ASuccess,
                                            TCloudFailProc AFail)
{
    TServiceClient::Send(
        AOwner, TServiceRequest(TWireAddress::TeamProjectRevisions).Params(Params({ { "ID", AProjectID } })),
        ServiceAnswer(
            [ASuccess](const TWireJson& AReply) {
                std::vector<TProjectHistoryVersionInfo> list;
                // Entries that are not objects are skipped and take no number, and rows beyond
                // MaxReplyListRows are dropped, so a huge reply cannot grow the list without
                // limit.
                if (const TWireJson* payload = FindJsonMember(AReply, "payload"); payload && payload->is_array())
                    for (const TWireJson& entry : *payload)
                        if (entry.is_object() && list.size() < size_t(MaxReplyListRows)) {
                            TProjectHistoryVersionInfo info;
                            ReadHistoryVersionInfo(entry, info);
                            list.push_back(info);
                        }
                // Numbering has to wait until the list is complete, because it counts down from
                // the size: three rows get 3, 2 and 1. The oldest revision is number 1 as long as
                // the newest comes first.
                for (size_t i = 0; i < list.size(); ++i)
                    list[i].Version = qint32(list.size() - i);
                if (ASuccess)
                    ASuccess(list);
            },
            MessageOnly(AFail)));
}

// Saves the share settings in two requests, one for the options and one for the password. Both are
// given to SubmitShareOptions as steps; a step reports through ANext when it succeeded and through
// AStepFail when it did not.
void TSyncManager::SetHTMLConfig(QObject* AOwner, const QString& AProjectID, const QString& ASharePassword,
                                 const THtmlOptions& AOption, std::function<void()> ASuccess, TCloudFailProc AFail)
{
    SubmitShareOptions(
        AOwner, AOption,
        [AProjectID](QObject* AStepOwner, const QString& AConfig, std::function<void()> ANext,
                     TCloudFailProc AStepFail) {
            // Uses AStepOwner, the owner handed to the step, rather than AOwner. ANext is called
            // without a test, so it must not be empty.
            TServiceClient::Send(AStepOwner,
                                 TServiceRequest(TWireAddress::TeamProjectOnlineConfig)
                                     .Params(Params({ { "ID", AProjectID }, { "config", AConfig } }))
                                     .Post(),
                                 ServiceAnswer([ANext](const TWireJson&) { ANext(); }, MessageOnly(AStepFail)));
        },
        [AProjectID, ASharePassword](QObject* AStepOwner, std::function<void()> ANext, TCloudFailProc AStepFail) {
            // Callable without an object, as the step captures just the ID and the password.
            ChangeSharePassword(AStepOwner, AProjectID, ASharePassword, ANext, AStepFail);
        },
        std::move(ASuccess), std::move(AFail));
}

// Forwards to SetHTMLConfig without an owner. The parameters are ordered differently, with the
// options first here and last of the three there; ID and password are both strings, so the
// compiler would not notice if they were swapped.
void TSyncManager::SubmitHTMLConfigByCurrentProject(const THtmlOptions& AOption, const QString& AID, const QString& APassword,
                                                    std::function<void()> ASuccess, TCloudFailProc AFailt)
{
    SetHTMLConfig(nullptr, AID, APassword, AOption, std::move(ASuccess), std::move(AFailt));
}

// Loads the team projects as TProjectInfo objects. As with the revisions, a missing payload gives
// an empty list through ASuccess, entries that are not objects are skipped, and MaxReplyListRows
// limits the length.
void TSyncManager::LoadProjectInfoList(QObject* AOwner, std::function<void(std::vector<std::unique_ptr<TProjectInfo>>&)> ASuccess,
                                       TCloudFailProc AFail)
{
    TServiceClient::Send(AOwner, TServiceRequest(TWireAddress::EnterpriseProjectList),
                         ServiceAnswer(
                             [ASuccess](const TWireJson& AReply) {
                                 std::vector<std::unique_ptr<TProjectInfo>> list;
                                 if (const TWireJson* payload = FindJsonMember(AReply, "payload");
                                     payload && payload->is_array())
                                     for (const TWireJson& entry : *payload)
                                         if (entry.is_object() && list.size() < size_t(MaxReplyListRows))
                                             list.push_back(TProjectInfo::ParseFromJSON(entry));
                                 // The list is passed as a changeable reference so that the
                                 // receiver can move the projects out. Those left in it are
                                 // destroyed when this lambda returns, so plain pointers to them
                                 // must not be kept.
                                 if (ASuccess)
                                     ASuccess(list);
                             },
                             MessageOnly(AFail)));
}
