/*
 * Sends the check, pull, merge and push requests of team project sync as uploads and turns the
 * replies into callbacks. A check is answered straight from the parsed reply, while pull, merge
 * and push read an address from the reply and fetch that data in a second transfer before they
 * answer with success. Outcomes travel as a TEnterpriseCallBackInfo, where code 0 means success.
 * The callbacks are wrapped in TAnswerOnce before a request starts, and the wrapper is handed on
 * through both transfers.
 */
#include "cloud/teamsync/UEnterpriseSync.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Tavren.Logger.h"
#include "cloud/personal/UCloudData.h"
#include "cloud/personal/UCloudUtils.h"

namespace {

TEnterpriseCallBackInfo Result(int ACode, const QString& AMessage)
{
    TEnterpriseCallBackInfo info;
    info.Code = ACode;
    info.ServerMessage = AMessage;
    return info;
}

// A failure as the callbacks receive it: the service's own code and text, or code 1 and
// the operation's text when no readable reply came.
TEnterpriseCallBackInfo FailureResult(const QString& AMessage, int ACode, TWireMessageID AOperationText)
{
    // Only a positive code is passed on. A failure that arrives with code 0 or below becomes 1,
    // because callers would read 0 as success.
    if (ACode > 0)
        return Result(ACode, AMessage);
    // The original message goes to the log only, since the caller gets the operation's general
    // text instead.
    TLogger::GetInstance()->Info(QStringLiteral("TWireEnterpriseSync failure: ") + AMessage);
    return Result(1, MessageTexts[AOperationText]);
}

// Appends the strings of one array to AOut. A member that is not found counts as an empty list and
// succeeds, but a value that is not an array, or an array with one entry that is not a string,
// fails. Entries read before the bad one stay in AOut, so the output is of use only after true.
bool ReadIDList(const TWireJson& AParent, const char* AName, QStringList& AOut)
{
    const TWireJson* list = FindJsonMember(AParent, AName);
    if (!list)
        return true;
    if (!list->is_array())
        return false;
    for (const TWireJson& id : *list) {
        if (!id.is_string())
            return false;
        AOut << QString::fromStdString(id.get<std::string>());
    }
    return true;
}

// An absent object means no changes and leaves AInfo as it was. The three lists are read in turn,
// and the first malformed one stops the rest.
bool ReadSyncInfo(const TWireJson* AObject, TSyncInfo& AInfo)
{
    if (!AObject)
        return true;
    if (!AObject->is_object())
        return false;
    return ReadIDList(*AObject, "add", AInfo.AddPages) && ReadIDList(*AObject, "update", AInfo.UpdatePages)
        && ReadIDList(*AObject, "remove", AInfo.RemovePages);
}

// Reads the "page" or "master" part of a check reply. The part itself must be there, but
// everything inside it is optional: an empty object {} gives true with no changes and no conflict.
bool ReadPart(const TWireJson* APart, TSyncInfo& ALocal, TSyncInfo& ARemote, TSyncConflictInfo& AConflict)
{
    if (!APart || !APart->is_object())
        return false;
    if (!ReadSyncInfo(FindJsonMember(*APart, "local"), ALocal) || !ReadSyncInfo(FindJsonMember(*APart, "remote"), ARemote))
        return false;
    const TWireJson* conflict = FindJsonMember(*APart, "conflict");
    if (!conflict)
        return true;
    if (!conflict->is_object())
        return false;
    // Both sides of a conflict have the same shape, so one loop fills MinSyncInfo from "mine" and
    // TheirsSyncInfo from "theirs". A side that is absent is skipped, while one that is not an
    // object makes the whole reply unreadable.
    for (auto [name, side] : { std::pair { "mine", &AConflict.MinSyncInfo }, std::pair { "theirs", &AConflict.TheirsSyncInfo } }) {
        const TWireJson* s = FindJsonMember(*conflict, name);
        if (s && !s->is_object())
            return false;
        if (s && (!ReadSyncInfo(FindJsonMember(*s, "local"), side->LocalInfo) || !ReadSyncInfo(FindJsonMember(*s, "remote"), side->RemoteInfo)))
            return false;
    }
    return ReadIDList(*conflict, "messages", AConflict.ServerMessage);
}

// The data a pull or merge reply names: "patch" wins over "index".
void DownloadReplyData(QObject* AOwner, const TWireJson& AReply, bool AIndexRequired, TEnterpriseDownloadProc AProc)
{
    TAnswerOnce<const TDownloadedFileRef&, bool, const TEnterpriseCallBackInfo&> answer(std::move(AProc));
    const TWireJson* payload = FindJsonMember(AReply, "payload");
    // For a pull, a missing or null payload means there is nothing to fetch: the answer has code 0
    // but null data, so a caller must check the data as well as the code. With AIndexRequired the
    // same reply is a failure with code 1.
    if (!payload || payload->is_null()) {
        if (AIndexRequired)
            answer(nullptr, false, Result(1, MessageTexts[msgEnterpriseProjectReplyIncomplete]));
        else
            answer(nullptr, false, Result(0, QString()));
        return;
    }
    // A payload of another type, such as an array, leaves both addresses empty and so ends as an
    // incomplete reply below, for a pull too.
    const QString patch = payload->is_object() ? JsonMemberString(*payload, "patch") : QString();
    const QString index = payload->is_object() ? JsonMemberString(*payload, "index") : QString();
    // Tells the caller which kind of data it gets. With both addresses present, the patch is
    // fetched and this is false; with only an index, it is true.
    const bool isIndex = patch.isEmpty();
    const QString url = isIndex ? index : patch;
    if (url.isEmpty()) {
        answer(nullptr, isIndex, Result(1, MessageTexts[msgEnterpriseProjectReplyIncomplete]));
        return;
    }
    // The data goes to a file and the callback receives a reference to it. A failed download is
    // reported as code 1 with null data, so it cannot be mistaken for a pull that had nothing to
    // fetch.
    TCloudRequest::DownloadToFile(
        AOwner, url,
        [answer, isIndex](const TDownloadedFileRef& AData) {
            answer(AData, isIndex, Result(0, MessageTexts[msgEnterpriseProjectSyncSucceedHint]));
        },
        [answer, isIndex](const QString& AMessage) {
            answer(nullptr, isIndex,
                   Result(1, DownloadFailureText(AMessage, MessageTexts[msgEnterpriseProjectDownloadFailedHint])));
        },
        {});
}

// The value is the path; the FhFile kind marks it as a file to send instead of plain text.
THeaderParam FileParam(const char* AName, const QString& APath)
{
    return MakeHeaderParam(QLatin1String(AName), APath, TParamValueKind::FhFile);
}

THeaderParam TextParam(const char* AName, const QString& AValue)
{
    return MakeHeaderParam(QLatin1String(AName), AValue);
}

void PullOrMerge(QObject* AOwner, TWireAddress AAddress, const THeaderParams& AParams, TWireMessageID AFailText,
                 bool AIndexRequired, TEnterpriseDownloadProc AProc)
{
    TAnswerOnce<const TDownloadedFileRef&, bool, const TEnterpriseCallBackInfo&> answer(std::move(AProc));
    // The reply handler needs the owner again for the second transfer. The guarded pointer turns
    // null if the owner is destroyed in between, where a raw one would dangle.
    QPointer<QObject> owner(AOwner);
    TServiceClient::Send(AOwner,
                         TServiceRequest(AAddress).Post().Body(TServiceBody::Upload).Busy(false).Params(AParams),
                         ServiceAnswer(
                             [owner, answer, AIndexRequired](const TWireJson& AReply) {
                                 // A good reply is not yet an answer: the caller hears back after
                                 // DownloadReplyData has finished, which may be after another
                                 // transfer.
                                 DownloadReplyData(owner, AReply, AIndexRequired,
                                                   [answer](const TDownloadedFileRef& AData, bool AIsIndex,
                                                            const TEnterpriseCallBackInfo& AResult) {
                                                       answer(AData, AIsIndex, AResult);
                                                   });
                             },
                             [answer, AFailText](const QString& AMessage, int ACode) {
                                 answer(nullptr, false, FailureResult(AMessage, ACode, AFailText));
                             }));
}

} // namespace

// Clears AInfo first, so nothing from an earlier check survives. On false it may be partly filled
// and must not be used; Check therefore answers a failure with a fresh, empty record.
bool TWireEnterpriseSync::ReadCheckInfo(const TWireJson& APayload, TSyncCheckInfo& AInfo)
{
    AInfo = TSyncCheckInfo();
    if (!APayload.is_object())
        return false;
    const TWireJson* base = FindJsonMember(APayload, "base_version");
    // The base version must be a JSON integer. A reply with "3" as a string or 3.0 as a fraction
    // is refused.
    if (!base || !base->is_number_integer())
        return false;
    AInfo.BaseVersion = qint32(base->get<qint64>());
    AInfo.ShareURL = JsonMemberString(APayload, "ShareURL");
    AInfo.Meta.clear();
    // Both parts are required, so a reply that has "page" but lacks "master" is unreadable as a
    // whole.
    return ReadPart(FindJsonMember(APayload, "page"), AInfo.PageLocalInfo, AInfo.PageRemoteInfo, AInfo.PageConflictInfo)
        && ReadPart(FindJsonMember(APayload, "master"), AInfo.MasterLocalInfo, AInfo.MasterRemoteInfo, AInfo.MasterConflictInfo);
}

void TWireEnterpriseSync::Check(QObject* AOwner, const QString& AFilePath, const QString& AProjectSyncID,
                                TEnterpriseCheckProc ACheckProc)
{
    TAnswerOnce<const TSyncCheckInfo&, const TEnterpriseCallBackInfo&> answer(std::move(ACheckProc));
    // Uploads the file at AFilePath together with the project's sync ID. The comparison is the
    // service's work; here its result is only parsed.
    TServiceClient::Send(
        AOwner,
        TServiceRequest(TWireAddress::CoProjectSyncCheck)
            .Post()
            .Body(TServiceBody::Upload)
            .Busy(false)
            .Params({ FileParam("file", AFilePath), TextParam("id", AProjectSyncID) }),
        ServiceAnswer(
            [answer](const TWireJson& AReply) {
                TSyncCheckInfo info;
                const TWireJson* payload = FindJsonMember(AReply, "payload");
                if (!payload || !ReadCheckInfo(*payload, info)) {
                    answer(TSyncCheckInfo(), Result(1, MessageTexts[msgEnterpriseProjectReplyIncomplete]));
                    return;
                }
                // Success passes on the service's own message, unlike the other operations, which
                // use a fixed text once their download is done.
                answer(info, Result(0, JsonMemberString(AReply, "message")));
            },
            [answer](const QString& AMessage, int ACode) {
                answer(TSyncCheckInfo(), FailureResult(AMessage, ACode, msgEnterpriseProjectCheckSyncInfoFailedHint));
            }));
}

void TWireEnterpriseSync::GetPages(QObject* AOwner, const QString& AProjectSyncID, const QString& AComments,
                                   const QString& AChoose, int ABaseVersion, const QString& ADiffFilePath,
                                   TEnterpriseDownloadProc ADownloadProc)
{
    // The false argument allows a reply without payload: such a pull succeeds with null data. The
    // diff file travels with the base version and the choice as fields of one upload.
    PullOrMerge(AOwner, TWireAddress::CoProjectSyncPull,
                { TextParam("id", AProjectSyncID), TextParam("message", AComments),
                  TextParam("baseVersion", QString::number(ABaseVersion)), TextParam("choose", AChoose),
                  FileParam("diff", ADiffFilePath) },
                msgEnterpriseProjectGetPagesFailedHint, false, std::move(ADownloadProc));
}

void TWireEnterpriseSync::Merge(QObject* AOwner, const QString& AProjectSyncID, const QString& AComments, const QString& AChoose,
                                int ABaseVersion, const QString& ADiffFilePath, const QString& APatchFilePath,
                                TEnterpriseDownloadProc ADownloadProc)
{
    // A merge always answers with the merged index: a reply without one is incomplete.
    PullOrMerge(AOwner, TWireAddress::CoProjectSyncMerge,
                { TextParam("id", AProjectSyncID), TextParam("message", AComments),
                  TextParam("baseVersion", QString::number(ABaseVersion)), TextParam("choose", AChoose),
                  FileParam("diff", ADiffFilePath), FileParam("file", APatchFilePath) },
                msgEnterpriseProjectMergeFailedHint, true, std::move(ADownloadProc));
}

void TWireEnterpriseSync::Push(QObject* AOwner, const QString& AComments, const QString& AFilePath,
                               TEnterprisePushProc AUpdateIndexProc)
{
    TAnswerOnce<const QString&, const std::optional<QByteArray>&, const TEnterpriseCallBackInfo&> answer(std::move(AUpdateIndexProc));
    // Guards the owner for the index download, which starts only when the push reply has arrived.
    QPointer<QObject> owner(AOwner);
    TServiceClient::Send(
        AOwner,
        TServiceRequest(TWireAddress::CoProjectSyncPush)
            .Post()
            .Body(TServiceBody::Upload)
            .Busy(false)
            .Params({ FileParam("file", AFilePath), TextParam("message", AComments) }),
        ServiceAnswer(
            [owner, answer](const TWireJson& AReply) {
                const TWireJson* payload = FindJsonMember(AReply, "payload");
                const QString projectID
                    = payload && payload->is_object() ? JsonMemberString(*payload, "projectID") : QString();
                const QString url
                    = payload && payload->is_object() ? JsonMemberString(*payload, "indexURL") : QString();
                // Without the new project's index there is nothing to go on with: a failure,
                // never silence.
                if (projectID.isEmpty() || url.isEmpty()) {
                    // Needs both values. The ID is still passed on when only the index address is
                    // missing, so an ID in the answer does not by itself mean success.
                    answer(projectID, std::nullopt, Result(1, MessageTexts[msgEnterpriseProjectUploadFailedHint]));
                    return;
                }
                TCloudRequest::DownloadFile(
                    owner, url,
                    [answer, projectID](const QByteArray& AData) {
                        // The index is held in memory as a byte array, not in a file as for pull
                        // and merge. Even an empty download arrives as a set optional; nullopt is
                        // kept for failures.
                        answer(projectID, AData, Result(0, MessageTexts[msgEnterpriseProjectSyncSucceedHint]));
                    },
                    [answer, projectID](const QString& AMessage) {
                        // By now the service has answered the push with a project ID, and only
                        // fetching the index failed. The ID goes along with code 1, so the caller
                        // can tell which project it concerns.
                        answer(projectID, std::nullopt,
                               Result(1, DownloadFailureText(AMessage, MessageTexts[msgEnterpriseProjectUploadFailedHint])));
                    },
                    [](int APercent) { TLogger::GetInstance()->Debug(QString::number(APercent)); });
            },
            [answer](const QString& AMessage, int ACode) {
                // The request itself failed, so there is no project ID to report and the callback
                // gets an empty one.
                answer(QString(), std::nullopt, FailureResult(AMessage, ACode, msgEnterpriseProjectUploadFailedHint));
            }));
}
