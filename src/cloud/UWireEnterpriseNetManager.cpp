/*
 * Turns team operations on members, groups, projects and shared libraries into HTTP calls, and
 * their JSON replies into records or confirmation texts. Calls go through Send, which separates
 * replies with code 0 from refusals, unreadable replies and network failures. Operations that
 * return data give Send a parser of their own; those that only confirm go through SendForText.
 * Results arrive later through the callbacks, so the parsers capture by value what they need from
 * the arguments. Either callback may be empty.
 */
#include "cloud/UWireEnterpriseNetManager.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Service/UURLHelper.h"

#include <utility>

namespace {

using TPairs = std::vector<std::pair<QString, QString>>;
using TReplyProc = std::function<void(const TWireJson& AReply)>;

// One call: "Token" (unless left out) and the query pairs in the address, the form
// pairs as multipart fields. A reply with code 0 goes to AOnReply, any other code's
// message to AFail; no reply gives AFail the operation's fixed text.
void Send(QObject* AOwner, const QString& AURL, THttpMethod AMethod, bool AWithToken, const TPairs& AQuery,
          const TPairs& AForm, TWireMessageID AFailText, TReplyProc AOnReply, TEnterpriseFail AFail)
{
    auto* request = new THttpRequest(AURL);
    request->SetMethod(AMethod);
    // These pairs and the token become address parameters, while the form pairs below travel in
    // the body.
    for (const auto& [name, value] : AQuery)
        request->AddParameter(name, value);
    if (AWithToken)
        request->AddParameter(QStringLiteral("Token"), GetHttpToken());
    for (const auto& [name, value] : AForm)
        request->AddFormHeader(name, value, FhText);
    // The callbacks are copied into the request's handlers, because Send has returned long before
    // they run.
    request->SuccessProc = [AOnReply, AFail, AFailText](const QString& AText) {
        const TServiceReply reply = ReadServiceReply(AText);
        // The transport worked but the service refused: its own message is passed on, not the
        // operation's fixed text.
        if (!reply.Succeeded) {
            if (AFail)
                AFail(reply.Message);
            return;
        }
        // A reply that cannot be read (a field of another type, an unknown role) fails the
        // call: the caller hears of it instead of waiting for an answer that never comes.
        try {
            // AOnReply also runs the caller's ASuccess, so an exception thrown there ends in the
            // same handler and leads to AFail.
            AOnReply(reply.Envelope);
        } catch (...) {
            LogHandledException(QStringLiteral("Team service reply"), TLevel::Error());
            if (AFail)
                AFail(MessageTexts[AFailText]);
        }
    };
    // The kind of network error is not passed on; the caller gets the operation's fixed text.
    request->FailProc = [AFail, AFailText](THttpError) {
        if (AFail)
            AFail(MessageTexts[AFailText]);
    };
    // The owner is optional; without one the request is not tied to the life of any object.
    if (AOwner)
        request->AddFreeNotifySelf(AOwner);
    // Started last, when parameters and both handlers are in place.
    request->Start();
}

// A call whose success is a confirmation text.
void SendForText(QObject* AOwner, const QString& AURL, const TPairs& AForm, TWireMessageID ASuccessText,
                 TWireMessageID AFailText, TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    // Always a POST with the token and no query pairs. The reply's content is ignored, since
    // reaching this callback already means success, and the text is looked up only then.
    Send(AOwner, AURL, HmPOST, true, {}, AForm, AFailText,
         [ASuccess, ASuccessText](const TWireJson&) {
             if (ASuccess)
                 ASuccess(MessageTexts[ASuccessText]);
         },
         std::move(AFail));
}

// Returns a reference into AReply, so the reply must outlive its use. A missing payload gives a
// shared null value, which must be static because a local one would be gone on return.
const TWireJson& Payload(const TWireJson& AReply)
{
    static const TWireJson none;
    const TWireJson* p = FindJsonMember(AReply, "payload");
    return p ? *p : none;
}

std::vector<TEnterpriseMember> Members(const TWireJson& AArray)
{
    std::vector<TEnterpriseMember> list;
    ParseMemberList(list, AArray);
    return list;
}

// Form fields are text, so numeric IDs are converted here.
QString Id(qint32 AValue) { return QString::number(AValue); }

// The address set is looked up at each call and dereferenced without a test, so it has to be set
// up before the first operation.
const TURLHelper::TEnterpriseURLs& Urls() { return *TURLHelper::TEnterpriseURL; }

} // namespace

// Here the payload is the link itself, a plain string, not an object.
void TWireEnterpriseNetManager::GetInvitationLink(QObject* AOwner, TEnterpriseText ASuccesss, TEnterpriseFail AFail)
{
    Send(AOwner, Urls().MemberInvatitionLink(), HmGET, true, {}, {}, msgEnterpriseMemberGetInviteLinkFailedHint,
         [ASuccesss](const TWireJson& AReply) {
             if (ASuccesss)
                 ASuccesss(JsonMemberString(AReply, "payload"));
         },
         std::move(AFail));
}

// Creates a member from the record's address, password, name, role and group. The service counts
// roles from 1 and the enum from 0, so a role with value 2 is sent as "3" and turned back on the
// way in.
void TWireEnterpriseNetManager::AddMember(QObject* AOwner, const TEnterpriseMember& AInfo,
                                          std::function<void(const TEnterpriseMember&)> ASuccess, TEnterpriseFail AFail)
{
    Send(AOwner, Urls().MemberAdd(), HmPOST, true, {},
         { { "email", AInfo.FEmail }, { "password", AInfo.FPassword }, { "name", AInfo.FName },
           { "role", Id(int(AInfo.FRole) + 1) }, { "groupID", Id(AInfo.FGroupInfo.FGroupID) } },
         msgEnterpriseMemberAddFailedHint,
         [AInfo, ASuccess](const TWireJson& AReply) {
             const TWireJson& p = Payload(AReply);
             // The new record is mixed: ID, name and role come from the service, which may differ
             // from what was asked; password and group are taken from the request.
             TEnterpriseMember m;
             m.FID = qint32(JsonMemberInt(p, "id"));
             m.FName = JsonMemberString(p, "name");
             // Takes the 1 off again and clamps to 0..3, so that the cast gets a value in that
             // range: 4 gives 3, 0 gives -1 and then 0, 9 gives 8 and then 3.
             m.FRole = TEnterpriseRole(qBound(qint64(0), JsonMemberInt(p, "role") - 1, qint64(3)));
             m.FPassword = AInfo.FPassword;
             m.FGroupInfo = AInfo.FGroupInfo;
             if (ASuccess)
                 ASuccess(m);
         },
         std::move(AFail));
}

// The reverse of SetMemberManager. Only the user ID is sent, so the rest of the record need not be
// filled.
void TWireEnterpriseNetManager::CancelMemberManager(QObject* AOwner, const TEnterpriseMember& AInfo, TEnterpriseText ASuccess,
                                                    TEnterpriseFail AFail)
{
    SendForText(AOwner, Urls().MemberCancelManager(), { { "userID", Id(AInfo.FID) } },
                msgEnterpriseMemberCancelManagerSucceedHint, msgEnterpriseMemberCancelManagerFailedHint,
                std::move(ASuccess), std::move(AFail));
}

// Name and home page are sent together each time, so AInfo must carry both even when one of them
// changed.
void TWireEnterpriseNetManager::CompanyEditInfo(QObject* AOwner, const TEnterpriseCompanyInfo& AInfo, TEnterpriseText ASuccess,
                                                TEnterpriseFail AFail)
{
    SendForText(AOwner, Urls().CompanyEditInfo(), { { "name", AInfo.FName }, { "homepage", AInfo.FHomePage } },
                msgEnterpriseCompanySetInfoSucceesHint, msgEnterpriseCompanySetInfoFailedHint, std::move(ASuccess),
                std::move(AFail));
}

// Fetches the whole team; this is the list call that also puts the client's version in the
// address.
void TWireEnterpriseNetManager::GetMemberList(QObject* AOwner, TEnterpriseMembers ASuccess, TEnterpriseFail AFail)
{
    Send(AOwner, Urls().MemberList(), HmGET, true, { { "clientversion", ClientVersion() } }, {},
         msgEnterpriseMemberGetListFailedHint,
         [ASuccess](const TWireJson& AReply) {
             // Parsed before the test for a callback, so an unreadable list reaches AFail even
             // when ASuccess is empty.
             const auto members = Members(Payload(AReply));
             if (ASuccess)
                 ASuccess(members);
         },
         std::move(AFail));
}

// The one call here sent without the token; the phone number is all the form carries.
void TWireEnterpriseNetManager::GetMobilePhoneCode(QObject* AOwner, const QString& APhone, TEnterpriseText ASucceed,
                                                   TEnterpriseFail AFail)
{
    // Uses Send directly because SendForText always adds the token.
    Send(AOwner, Urls().SendCode(), HmPOST, false, {}, { { "phone", APhone } }, msgUserRegisterSendPhoneCodeFailedHint,
         [ASucceed](const TWireJson&) {
             if (ASucceed)
                 ASucceed(MessageTexts[msgUserRegisterSendPhoneCodeSucceedHint]);
         },
         std::move(AFail));
}

// Fetches the team's projects and turns each array item into a record, in the order of the reply.
void TWireEnterpriseNetManager::GetProjectList(QObject* AOwner,
                                               std::function<void(const std::vector<TEnterpriseProjectInfo>&)> ASuccess,
                                               TEnterpriseFail AFail)
{
    Send(AOwner, Urls().ProjectList(), HmGET, true, {}, {}, msgEnterpriseProjectGetListFailedHint,
         [ASuccess](const TWireJson& AReply) {
             std::vector<TEnterpriseProjectInfo> list;
             // One record is reused for all items and copied into the list. This works because the
             // loop assigns each of these fields every time; a field set only sometimes would keep
             // the value of the item before.
             TEnterpriseProjectInfo work;
             const TWireJson& payload = Payload(AReply);
             // A payload that is not an array counts as no projects: the caller gets an empty list
             // through ASuccess, not a failure.
             if (payload.is_array())
                 for (const TWireJson& item : payload) {
                     work.FServerID = JsonMemberString(item, "ID");
                     work.FTitle = JsonMemberString(item, "Title");
                     work.FUpdateTime = ISO8601TextToDate(JsonMemberString(item, "UpdateTime"));
                     work.FPlatform = StrToWirePlatform(JsonMemberString(item, "Platform"));
                     work.FShareURL = JsonMemberString(item, "ShareURL");
                     work.FKey = JsonMemberString(item, "Key");
                     work.FPassword = JsonMemberString(item, "Password");
                     work.FIsPublished = JsonMemberBool(item, "Published");
                     work.FOwner = qint32(JsonMemberInt(item, "UsreID"));
                     list.push_back(work);
                 }
             if (ASuccess)
                 ASuccess(list);
         },
         std::move(AFail));
}

// The project's ID goes in the address, and the reply gives two results at once: the contributors
// and the team's ID.
void TWireEnterpriseNetManager::GetProjectMembers(QObject* AOwner, const QString& AProjectServerID,
                                                  std::function<void(const std::vector<TEnterpriseMember>&, qint32)> ASuccess,
                                                  TEnterpriseFail AFail)
{
    Send(AOwner, Urls().ProjectContributors(), HmGET, true, { { "id", AProjectServerID } }, {},
         msgEnterpriseProjectGetContributorsFailedHint,
         [ASuccess](const TWireJson& AReply) {
             const TWireJson& p = Payload(AReply);
             const TWireJson* list = FindJsonMember(p, "contributors");
             // Without a "contributors" entry the parser is handed a null value in place of an
             // array.
             const auto members = Members(list ? *list : TWireJson());
             // A missing "teamID" is reported as 0, so callers can take 0 as "no team given".
             const qint32 teamId = FindJsonMember(p, "teamID") ? qint32(JsonMemberInt(p, "teamID")) : 0;
             if (ASuccess)
                 ASuccess(members, teamId);
         },
         std::move(AFail));
}

// Sends the name alone; the group's ID is assigned by the service.
void TWireEnterpriseNetManager::GroupAdd(QObject* AOwner, const TEnterpriseGroupInfo& AGroup,
                                         std::function<void(const TEnterpriseGroupInfo&)> ASuccess, TEnterpriseFail AFail)
{
    Send(AOwner, Urls().GroupAdd(), HmPOST, true, {}, { { "name", AGroup.FGroupName } }, msgEnterpriseGroupAddFailedHint,
         [AGroup, ASuccess](const TWireJson& AReply) {
             // The payload is the new ID as a bare number. It is joined with the name from the
             // request, so the caller gets a complete group without fetching the list again.
             TEnterpriseGroupInfo g { qint32(JsonMemberInt(AReply, "payload")), AGroup.FGroupName };
             if (ASuccess)
                 ASuccess(g);
         },
         std::move(AFail));
}

// Fetches the groups as pairs of ID and name, keeping the order of the reply.
void TWireEnterpriseNetManager::GroupGetList(QObject* AOwner,
                                             std::function<void(const std::vector<TEnterpriseGroupInfo>&)> ASuccess,
                                             TEnterpriseFail AFail)
{
    Send(AOwner, Urls().GroupList(), HmGET, true, {}, {}, msgEnterpriseGroupGetListFailedHint,
         [ASuccess](const TWireJson& AReply) {
             std::vector<TEnterpriseGroupInfo> groups;
             const TWireJson& payload = Payload(AReply);
             // As with the projects, a payload of another kind gives an empty list and counts as
             // success.
             if (payload.is_array())
                 for (const TWireJson& item : payload)
                     groups.push_back({ qint32(JsonMemberInt(item, "id")), JsonMemberString(item, "name") });
             if (ASuccess)
                 ASuccess(groups);
         },
         std::move(AFail));
}

// The group is identified by ID alone. The form field is called "group" here, but "groupID" in
// GroupSetMember and AddMember; the names are not interchangeable.
void TWireEnterpriseNetManager::GroupRemove(QObject* AOwner, const TEnterpriseGroupInfo& AGroup, TEnterpriseText ASuccess,
                                            TEnterpriseFail AFail)
{
    SendForText(AOwner, Urls().GroupRemove(), { { "group", Id(AGroup.FGroupID) } }, msgEnterpriseGroupRemoveSucceedHint,
                msgEnterpriseGroupRemoveFailedHint, std::move(ASuccess), std::move(AFail));
}

// Links a member to a group by their two IDs. Neither record is changed here, so a caller that
// shows the group has to update its own copy on success.
void TWireEnterpriseNetManager::GroupSetMember(QObject* AOwner, const TEnterpriseMember& AMember, const TEnterpriseGroupInfo& AGroup,
                                               TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    SendForText(AOwner, Urls().GroupSetMember(), { { "userID", Id(AMember.FID) }, { "groupID", Id(AGroup.FGroupID) } },
                msgEnterpriseGroupSetSucceedHint, msgEnterpriseGroupSetFailedHint, std::move(ASuccess), std::move(AFail));
}

// Joins the members' addresses into one text and hands over to the variant below, so both ways of
// sharing use the same address and the same messages.
void TWireEnterpriseNetManager::LibAddMember(QObject* AOwner, const QString& ALibServerID,
                                             const std::vector<TEnterpriseMember>& AUserList, TEnterpriseText ASuccess,
                                             TEnterpriseFail AFail)
{
    LibAddMemberByEmail(AOwner, ALibServerID, JoinMemberEmails(AUserList), std::move(ASuccess), std::move(AFail));
}

// AEmail can hold several addresses in one string, in the form JoinMemberEmails makes;
// LibAddMember relies on this.
void TWireEnterpriseNetManager::LibAddMemberByEmail(QObject* AOwner, const QString& ALibServerID, const QString& AEmail,
                                                    TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    SendForText(AOwner, Urls().LibAddMember(), { { "id", ALibServerID }, { "emails", AEmail } },
                msgEnterpriseLibShareSucceedHint, msgEnterpriseLibShareFailedHint, std::move(ASuccess), std::move(AFail));
}

// Members are named by e-mail address, as when adding, so the records need FEmail and not FID.
void TWireEnterpriseNetManager::LibRemoveMember(QObject* AOwner, const QString& ALibServerID,
                                                const std::vector<TEnterpriseMember>& AUserList, TEnterpriseText ASuccess,
                                                TEnterpriseFail AFail)
{
    SendForText(AOwner, Urls().LibRemoveMember(), { { "id", ALibServerID }, { "emails", JoinMemberEmails(AUserList) } },
                msgEnterpriseLibUnShareSucceedHint, msgEnterpriseLibUnShareFailedHint, std::move(ASuccess), std::move(AFail));
}

// A GET with the library's ID in the address, while the calls that change the sharing send that ID
// as a form field.
void TWireEnterpriseNetManager::GetLibShareMemberList(QObject* AOwner, const QString& ALibServerID, TEnterpriseMembers ASuccess,
                                                      TEnterpriseFail AFail)
{
    Send(AOwner, Urls().LibShareMemberList(), HmGET, true, { { "id", ALibServerID } }, {},
         msgEnterpriseLibGetShareListFailedHint,
         [ASuccess](const TWireJson& AReply) {
             // This list is not under "payload".
             const TWireJson* users = FindJsonMember(AReply, "users");
             // If "users" is missing, the parser gets a null value, as in GetProjectMembers.
             const auto members = Members(users ? *users : TWireJson());
             if (ASuccess)
                 ASuccess(members);
         },
         std::move(AFail));
}

// Takes one address or several joined ones in the "emails" field; ProjectAddMember passes a joined
// list through here.
void TWireEnterpriseNetManager::ProjectAddContributor(QObject* AOwner, const QString& AProjectID, const QString& AEmail,
                                                      TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    SendForText(AOwner, Urls().ProjectAddContributor(), { { "id", AProjectID }, { "emails", AEmail } },
                msgEnterpriseProjectAddContributorSucceedHint, msgEnterpriseProjectAddContributorFailedHint,
                std::move(ASuccess), std::move(AFail));
}

// A shortcut for callers that hold member records: only their addresses are used, and the messages
// are those of ProjectAddContributor.
void TWireEnterpriseNetManager::ProjectAddMember(QObject* AOwner, const QString& AProjectServerID,
                                                 const std::vector<TEnterpriseMember>& AMember, TEnterpriseText ASuccess,
                                                 TEnterpriseFail AFail)
{
    ProjectAddContributor(AOwner, AProjectServerID, JoinMemberEmails(AMember), std::move(ASuccess), std::move(AFail));
}

// The new owner is given by user ID, unlike contributors, who are given by address, so AMember
// needs a valid FID.
void TWireEnterpriseNetManager::ProjectChangeOwner(QObject* AOwner, const QString& AProjectServerID, const TEnterpriseMember& AMember,
                                                   TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    SendForText(AOwner, Urls().ProjectChangeOwner(), { { "id", AProjectServerID }, { "userID", Id(AMember.FID) } },
                msgEnterpriseProjectChangeOwnerSucceedHint, msgEnterpriseProjectChangeOwnerFailedHint, std::move(ASuccess),
                std::move(AFail));
}

// The counterpart of ProjectAddMember. It joins the addresses itself, and one request covers all
// the members passed in.
void TWireEnterpriseNetManager::ProjectRemoveMember(QObject* AOwner, const QString& AProjectServerID,
                                                    const std::vector<TEnterpriseMember>& AMember, TEnterpriseText ASuccess,
                                                    TEnterpriseFail AFail)
{
    SendForText(AOwner, Urls().ProjectRemoveContributor(), { { "id", AProjectServerID }, { "emails", JoinMemberEmails(AMember) } },
                msgEnterpriseProjectRemoveContributorSucceedHint, msgEnterpriseProjectRemoveContributorFailedHint,
                std::move(ASuccess), std::move(AFail));
}

// Removes the member from the team as a whole, by user ID; ProjectRemoveMember and LibRemoveMember
// deal with a single project or library.
void TWireEnterpriseNetManager::RemoveMember(QObject* AOwner, const TEnterpriseMember& AInfo, TEnterpriseText ASuccess,
                                             TEnterpriseFail AFail)
{
    SendForText(AOwner, Urls().MemberRemove(), { { "userID", Id(AInfo.FID) } }, msgEnterpriseMemberRemoveSucceedHint,
                msgEnterpriseMemberRemoveFailedHint, std::move(ASuccess), std::move(AFail));
}

// Sends name, role and password together whether they changed or not, so AInfo must hold the full
// record; an unfilled password goes out as an empty field. The role is shifted by 1 as in
// AddMember: enum value 0 is sent as "1".
void TWireEnterpriseNetManager::SetMemberInfo(QObject* AOwner, const TEnterpriseMember& AInfo, TEnterpriseText ASuccess,
                                              TEnterpriseFail AFail)
{
    SendForText(AOwner, Urls().MemberUpdateInfo(),
                { { "userID", Id(AInfo.FID) }, { "name", AInfo.FName }, { "role", Id(int(AInfo.FRole) + 1) },
                  { "password", AInfo.FPassword } },
                msgEnterpriseMemberSetInfoSucceedHint, msgEnterpriseMemberSetInfoFailedHint, std::move(ASuccess),
                std::move(AFail));
}

// Differs from CancelMemberManager only in the address and the messages. AInfo.FRole is not sent,
// and the caller's record is left as it was.
void TWireEnterpriseNetManager::SetMemberManager(QObject* AOwner, const TEnterpriseMember& AInfo, TEnterpriseText ASuccess,
                                                 TEnterpriseFail AFail)
{
    SendForText(AOwner, Urls().MemberSetManager(), { { "userID", Id(AInfo.FID) } }, msgEnterpriseMemberSetManagerSucceedHint,
                msgEnterpriseMemberSetManagerFailedHint, std::move(ASuccess), std::move(AFail));
}

// Here the role travels as the text from RoleToText, not as the shifted number that AddMember and
// SetMemberInfo send, so the two forms must not be swapped.
void TWireEnterpriseNetManager::SetMemberRole(QObject* AOwner, const TEnterpriseMember& AMember, TEnterpriseText ASuccess,
                                              TEnterpriseFail AFail)
{
    SendForText(AOwner, Urls().MemberSetRole(), { { "userID", Id(AMember.FID) }, { "role", RoleToText(AMember.FRole) } },
                msgEnterpriseMemberSetRoleSucceedHint, msgEnterpriseMemberSetRoleFailedHint, std::move(ASuccess),
                std::move(AFail));
}

// Names a contributor, who is identified by address. The call uses the team's set of addresses
// instead of the enterprise one, and a general error text for failures.
void TWireEnterpriseNetManager::SetContributorName(QObject* AOwner, const QString& AEmail, const QString& AName,
                                                   std::function<void()> ASuccess, TEnterpriseFail AFail)
{
    // Goes through Send and not SendForText because success has no confirmation text: the callback
    // takes no argument.
    Send(AOwner, TURLHelper::TTeamURL->SetMemberName(), HmPOST, true, {}, { { "email", AEmail }, { "name", AName } },
         msgRequestUnKownError,
         [ASuccess](const TWireJson&) {
             if (ASuccess)
                 ASuccess();
         },
         std::move(AFail));
}

// Gives access to one shared manager, made on the first call and kept until the program ends. The
// caller does not own it and must not delete it.
TWireEnterpriseNetManager* EnterpriseNetManager()
{
    static TWireEnterpriseNetManager manager;
    return &manager;
}
