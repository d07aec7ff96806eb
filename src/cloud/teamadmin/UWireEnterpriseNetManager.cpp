/*
 * Turns the team, group, project and library operations into requests to the team service and its
 * JSON replies into records. A method builds a TServiceRequest with its address, fields and
 * failure text, and passes it to TServiceClient::Send with a success end and a failure end.
 * Nothing is returned to the caller: the outcome arrives later through ASuccess or AFail.
 * Operations that only need confirming share TextAnswer, while the others read the reply
 * themselves, mostly from its "payload" member. The manager keeps no state between calls, so one
 * shared instance serves all callers.
 */
#include "cloud/teamadmin/UWireEnterpriseNetManager.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Service/UURLHelper.h"

#include <utility>

namespace {

// A call whose success is a confirmation text.
TServiceAnswer TextAnswer(TWireMessageID ASuccessText, TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    // The reply's content is ignored: reaching the success end is the confirmation. The text is
    // looked up when the answer arrives, not when the request is sent. ASuccess may be empty, and
    // then a success passes silently.
    return ServiceAnswer(
        [ASuccess, ASuccessText](const TWireJson&) {
            if (ASuccess)
                ASuccess(MessageTexts[ASuccessText]);
        },
        MessageOnly(std::move(AFail)));
}

// Returns a reference into AReply, so the result must not be kept beyond the reply. When there is
// no payload it refers to a static empty value, which lets callers read members without testing
// for null first.
const TWireJson& Payload(const TWireJson& AReply)
{
    static const TWireJson none;
    const TWireJson* p = FindJsonMember(AReply, "payload");
    return p ? *p : none;
}

// Returns records of its own, so the JSON may go away as soon as the call is over.
std::vector<TEnterpriseMember> Members(const TWireJson& AArray)
{
    std::vector<TEnterpriseMember> list;
    ParseMemberList(list, AArray);
    return list;
}

// Request fields are texts, so IDs and role numbers are sent in decimal.
QString Id(qint32 AValue) { return QString::number(AValue); }

} // namespace

// Here the payload is the link text itself, not an object with members, so it is read directly
// from the reply. AFail is copied into both ends instead of being moved, because a successful
// reply can still end as a failure.
void TWireEnterpriseNetManager::GetInvitationLink(QObject* AOwner, TEnterpriseText ASuccesss, TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseMemberInvatitionLink)
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseMemberGetInviteLinkFailedHint]),
                         ServiceAnswer(
                             [ASuccesss, AFail](const TWireJson& AReply) {
                                 // A reply without a link is no link to hand out.
                                 const QString link = JsonMemberString(AReply, "payload").trimmed();
                                 // A missing, empty or blank link ends in AFail with the same text
                                 // as a failed request, so ASuccesss never gets an empty link.
                                 if (link.isEmpty()) {
                                     if (AFail)
                                         AFail(MessageTexts[msgEnterpriseMemberGetInviteLinkFailedHint]);
                                 } else if (ASuccesss) {
                                     ASuccesss(link);
                                 }
                             },
                             MessageOnly(AFail)));
}

// Creates an account in the team from the address, password, name, role and group in AInfo. The
// role travels as its enum value plus one: value 2 is sent as 3, and a 3 in the reply becomes 2
// again. AInfo is captured by value because the answer needs it after this method has returned.
void TWireEnterpriseNetManager::AddMember(QObject* AOwner, const TEnterpriseMember& AInfo,
                                          std::function<void(const TEnterpriseMember&)> ASuccess, TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseMemberAdd)
                             .Post()
                             .Fields({ { "email", AInfo.FEmail },
                                       { "password", AInfo.FPassword },
                                       { "name", AInfo.FName },
                                       { "role", Id(int(AInfo.FRole) + 1) },
                                       { "groupID", Id(AInfo.FGroupInfo.FGroupID) } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseMemberAddFailedHint]),
                         ServiceAnswer(
                             [AInfo, ASuccess](const TWireJson& AReply) {
                                 // The ID, name and role are taken from the reply, so the caller
                                 // gets what the service stored. The ID is what later requests for
                                 // this member send as "userID".
                                 const TWireJson& p = Payload(AReply);
                                 TEnterpriseMember m;
                                 m.FID = qint32(JsonMemberInt(p, "id"));
                                 m.FName = JsonMemberString(p, "name");
                                 // The number is limited to 0 to 3 before it becomes an enum
                                 // value. A 0 in the reply gives -1 and is raised to 0, and a 9
                                 // gives 8 and is lowered to 3.
                                 m.FRole = TEnterpriseRole(qBound(qint64(0), JsonMemberInt(p, "role") - 1, qint64(3)));
                                 // The password and the group are not read from the reply, so they
                                 // are carried over from the request.
                                 m.FPassword = AInfo.FPassword;
                                 m.FGroupInfo = AInfo.FGroupInfo;
                                 if (ASuccess)
                                     ASuccess(m);
                             },
                             MessageOnly(std::move(AFail))));
}

// Asks whether an address already has an account. Success has two meanings that the caller tells
// apart by the text: empty when the address is not registered, otherwise the words to show. AFail
// means the question itself went unanswered.
void TWireEnterpriseNetManager::CheckMemberEmail(QObject* AOwner, const QString& AEmail, TEnterpriseText ASuccess,
                                                 TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseUserInfo)
                             .Post()
                             .Fields({ { "email", AEmail } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseMemberAddFailedHint]),
                         ServiceAnswer(
                             [ASuccess](const TWireJson& AReply) {
                                 const TWireJson& p = Payload(AReply);
                                 QString said;
                                 if (JsonMemberBool(p, "registered")) {
                                     // A registered address must never give an empty text, since
                                     // that would read as not registered. A blank message is
                                     // therefore replaced by the standard hint.
                                     said = JsonMemberString(p, "message").trimmed();
                                     if (said.isEmpty())
                                         said = MessageTexts[msgEnterpriseMemberAddInviteInstead];
                                 }
                                 if (ASuccess)
                                     ASuccess(said);
                             },
                             MessageOnly(std::move(AFail))));
}

// Takes the manager role away from a member and is the counterpart of SetMemberManager. Only the
// ID is sent: the address used states the change, and the role in AInfo is not looked at.
void TWireEnterpriseNetManager::CancelMemberManager(QObject* AOwner, const TEnterpriseMember& AInfo, TEnterpriseText ASuccess,
                                                    TEnterpriseFail AFail)
{
    TServiceClient::Send(
        AOwner,
        TServiceRequest(TWireAddress::EnterpriseMemberCancelManager)
            .Post()
            .Fields({ { "userID", Id(AInfo.FID) } })
            .Busy(false)
            .FailText(MessageTexts[msgEnterpriseMemberCancelManagerFailedHint]),
        TextAnswer(msgEnterpriseMemberCancelManagerSucceedHint, std::move(ASuccess), std::move(AFail)));
}

void TWireEnterpriseNetManager::CompanyEditInfo(QObject* AOwner, const TEnterpriseCompanyInfo& AInfo, TEnterpriseText ASuccess,
                                                TEnterpriseFail AFail)
{
    // Both fields are sent as they stand in AInfo, whether or not they changed. The success end
    // gives a text and no record, so the caller keeps its own copy of the new values.
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseCompanyEditInfo)
                             .Post()
                             .Fields({ { "name", AInfo.FName }, { "homepage", AInfo.FHomePage } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseCompanySetInfoFailedHint]),
                         TextAnswer(msgEnterpriseCompanySetInfoSucceesHint, std::move(ASuccess), std::move(AFail)));
}

void TWireEnterpriseNetManager::GetMemberList(QObject* AOwner, TEnterpriseMembers ASuccess, TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseMemberList)
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseMemberGetListFailedHint]),
                         ServiceAnswer(
                             [ASuccess](const TWireJson& AReply) {
                                 // The payload is the member array itself, unlike in
                                 // GetProjectMembers, where the array is one member of the
                                 // payload.
                                 const auto members = Members(Payload(AReply));
                                 if (ASuccess)
                                     ASuccess(members);
                             },
                             MessageOnly(std::move(AFail))));
}

// The only call here that sets Auth, and it sets it to None, so it does not depend on a signed-in
// user. Its texts are those of user registration, and as with TextAnswer the reply's content is
// not read.
void TWireEnterpriseNetManager::GetMobilePhoneCode(QObject* AOwner, const QString& APhone, TEnterpriseText ASucceed,
                                                   TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseSendCode)
                             .Post()
                             .Fields({ { "phone", APhone } })
                             .Auth(TServiceAuth::None)
                             .Busy(false)
                             .FailText(MessageTexts[msgUserRegisterSendPhoneCodeFailedHint]),
                         ServiceAnswer(
                             [ASucceed](const TWireJson&) {
                                 if (ASucceed)
                                     ASucceed(MessageTexts[msgUserRegisterSendPhoneCodeSucceedHint]);
                             },
                             MessageOnly(std::move(AFail))));
}

void TWireEnterpriseNetManager::GetProjectList(QObject* AOwner,
                                               std::function<void(const std::vector<TEnterpriseProjectInfo>&)> ASuccess,
                                               TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseProjectList)
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseProjectGetListFailedHint]),
                         ServiceAnswer(
                             [ASuccess](const TWireJson& AReply) {
                                 std::vector<TEnterpriseProjectInfo> list;
                                 // One record is reused for all items. That works because each
                                 // field read in the loop is assigned again in each round. A field
                                 // set only under a condition would carry the previous project's
                                 // value into the next one.
                                 TEnterpriseProjectInfo work;
                                 const TWireJson& payload = Payload(AReply);
                                 // A payload that is not an array gives an empty list, which is
                                 // still reported as success.
                                 if (payload.is_array())
                                     for (const TWireJson& item : payload) {
                                         // The keys of this list begin with capitals, unlike "id"
                                         // and "name" in the group list, so the reading code
                                         // cannot simply be shared. FTeamID and FIsMine are not
                                         // filled here and keep their initial values.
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
                             MessageOnly(std::move(AFail))));
}

// Delivers the contributors together with the project's team ID, which the permission check needs
// later. The project is named in the query, and no fields are posted.
void TWireEnterpriseNetManager::GetProjectMembers(QObject* AOwner, const QString& AProjectServerID,
                                                  std::function<void(const std::vector<TEnterpriseMember>&, qint32)> ASuccess,
                                                  TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseProjectContributors)
                             .Queries({ { "id", AProjectServerID } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseProjectGetContributorsFailedHint]),
                         ServiceAnswer(
                             [ASuccess](const TWireJson& AReply) {
                                 const TWireJson& p = Payload(AReply);
                                 const TWireJson* list = FindJsonMember(p, "contributors");
                                 // Without a "contributors" member an empty value is parsed
                                 // instead. The temporary lives until Members returns, which is
                                 // long enough because the records it returns are its own.
                                 const auto members = Members(list ? *list : TWireJson());
                                 // The key is looked for first, so a missing team ID gives 0
                                 // whatever JsonMemberInt returns for an absent member.
                                 const qint32 teamId
                                     = FindJsonMember(p, "teamID") ? qint32(JsonMemberInt(p, "teamID")) : 0;
                                 if (ASuccess)
                                     ASuccess(members, teamId);
                             },
                             MessageOnly(std::move(AFail))));
}

void TWireEnterpriseNetManager::GroupAdd(QObject* AOwner, const TEnterpriseGroupInfo& AGroup,
                                         std::function<void(const TEnterpriseGroupInfo&)> ASuccess, TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseGroupAdd)
                             .Post()
                             .Fields({ { "name", AGroup.FGroupName } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseGroupAddFailedHint]),
                         ServiceAnswer(
                             [AGroup, ASuccess](const TWireJson& AReply) {
                                 // The payload is the new group's ID as a bare number. The reply's
                                 // name is not read, so the name comes from the request, and the
                                 // caller gets a complete record to add to its list.
                                 TEnterpriseGroupInfo g { qint32(JsonMemberInt(AReply, "payload")), AGroup.FGroupName };
                                 if (ASuccess)
                                     ASuccess(g);
                             },
                             MessageOnly(std::move(AFail))));
}

// Reads the groups as pairs of ID and name, in the order of the reply. As with the project list, a
// payload that is not an array ends in success with an empty list.
void TWireEnterpriseNetManager::GroupGetList(QObject* AOwner,
                                             std::function<void(const std::vector<TEnterpriseGroupInfo>&)> ASuccess,
                                             TEnterpriseFail AFail)
{
    TServiceClient::Send(
        AOwner,
        TServiceRequest(TWireAddress::EnterpriseGroupList)
            .Busy(false)
            .FailText(MessageTexts[msgEnterpriseGroupGetListFailedHint]),
        ServiceAnswer(
            [ASuccess](const TWireJson& AReply) {
                std::vector<TEnterpriseGroupInfo> groups;
                const TWireJson& payload = Payload(AReply);
                if (payload.is_array())
                    for (const TWireJson& item : payload)
                        groups.push_back({ qint32(JsonMemberInt(item, "id")), JsonMemberString(item, "name") });
                if (ASuccess)
                    ASuccess(groups);
            },
            MessageOnly(std::move(AFail))));
}

void TWireEnterpriseNetManager::GroupRemove(QObject* AOwner, const TEnterpriseGroupInfo& AGroup, TEnterpriseText ASuccess,
                                            TEnterpriseFail AFail)
{
    // The ID goes out under "group" here, but under "groupID" when a member is added or moved. The
    // name in AGroup is not sent.
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseGroupRemove)
                             .Post()
                             .Fields({ { "group", Id(AGroup.FGroupID) } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseGroupRemoveFailedHint]),
                         TextAnswer(msgEnterpriseGroupRemoveSucceedHint, std::move(ASuccess), std::move(AFail)));
}

// The target is AGroup. The group stored in AMember is not looked at, so the caller may pass the
// member's record as it was before the change.
void TWireEnterpriseNetManager::GroupSetMember(QObject* AOwner, const TEnterpriseMember& AMember, const TEnterpriseGroupInfo& AGroup,
                                               TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseGroupSetMember)
                             .Post()
                             .Fields({ { "userID", Id(AMember.FID) }, { "groupID", Id(AGroup.FGroupID) } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseGroupSetFailedHint]),
                         TextAnswer(msgEnterpriseGroupSetSucceedHint, std::move(ASuccess), std::move(AFail)));
}

// Shares a library with several members by joining their addresses into one text. Members are
// identified by FEmail here, so a record holding only an ID is not enough.
void TWireEnterpriseNetManager::LibAddMember(QObject* AOwner, const QString& ALibServerID,
                                             const std::vector<TEnterpriseMember>& AUserList, TEnterpriseText ASuccess,
                                             TEnterpriseFail AFail)
{
    LibAddMemberByEmail(AOwner, ALibServerID, JoinMemberEmails(AUserList), std::move(ASuccess), std::move(AFail));
}

// AEmail is sent unchanged as "emails", so it can hold a single address or the joined text that
// LibAddMember passes.
void TWireEnterpriseNetManager::LibAddMemberByEmail(QObject* AOwner, const QString& ALibServerID, const QString& AEmail,
                                                    TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseLibAddMember)
                             .Post()
                             .Fields({ { "id", ALibServerID }, { "emails", AEmail } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseLibShareFailedHint]),
                         TextAnswer(msgEnterpriseLibShareSucceedHint, std::move(ASuccess), std::move(AFail)));
}

// Ends the sharing for the given members. Like the adding, it identifies them by address and sends
// them all in one request, so there is one answer for the whole list and not one for each member.
void TWireEnterpriseNetManager::LibRemoveMember(QObject* AOwner, const QString& ALibServerID,
                                                const std::vector<TEnterpriseMember>& AUserList, TEnterpriseText ASuccess,
                                                TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseLibRemoveMember)
                             .Post()
                             .Fields({ { "id", ALibServerID }, { "emails", JoinMemberEmails(AUserList) } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseLibUnShareFailedHint]),
                         TextAnswer(msgEnterpriseLibUnShareSucceedHint, std::move(ASuccess), std::move(AFail)));
}

void TWireEnterpriseNetManager::GetLibShareMemberList(QObject* AOwner, const QString& ALibServerID, TEnterpriseMembers ASuccess,
                                                      TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseLibShareMemberList)
                             .Queries({ { "id", ALibServerID } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseLibGetShareListFailedHint]),
                         ServiceAnswer(
                             [ASuccess](const TWireJson& AReply) {
                                 // This list is not under "payload".
                                 const TWireJson* users = FindJsonMember(AReply, "users");
                                 // A reply without "users" is parsed as an empty value and reaches
                                 // ASuccess as a list, not AFail.
                                 const auto members = Members(users ? *users : TWireJson());
                                 if (ASuccess)
                                     ASuccess(members);
                             },
                             MessageOnly(std::move(AFail))));
}

// Adds contributors by address, so they need not be known by an ID yet. AEmail goes unchanged into
// "emails", which lets ProjectAddMember use this method for several members at once.
void TWireEnterpriseNetManager::ProjectAddContributor(QObject* AOwner, const QString& AProjectID, const QString& AEmail,
                                                      TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    TServiceClient::Send(
        AOwner,
        TServiceRequest(TWireAddress::EnterpriseProjectAddContributor)
            .Post()
            .Fields({ { "id", AProjectID }, { "emails", AEmail } })
            .Busy(false)
            .FailText(MessageTexts[msgEnterpriseProjectAddContributorFailedHint]),
        TextAnswer(msgEnterpriseProjectAddContributorSucceedHint, std::move(ASuccess), std::move(AFail)));
}

void TWireEnterpriseNetManager::ProjectAddMember(QObject* AOwner, const QString& AProjectServerID,
                                                 const std::vector<TEnterpriseMember>& AMember, TEnterpriseText ASuccess,
                                                 TEnterpriseFail AFail)
{
    // The callbacks are moved on because this method does not use them itself. The texts for
    // success and failure are therefore the same for one address and for many.
    ProjectAddContributor(AOwner, AProjectServerID, JoinMemberEmails(AMember), std::move(ASuccess), std::move(AFail));
}

// The new owner is identified by the numeric ID, while adding and removing contributors go by
// address. AMember must therefore have its FID filled in.
void TWireEnterpriseNetManager::ProjectChangeOwner(QObject* AOwner, const QString& AProjectServerID, const TEnterpriseMember& AMember,
                                                   TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseProjectChangeOwner)
                             .Post()
                             .Fields({ { "id", AProjectServerID }, { "userID", Id(AMember.FID) } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseProjectChangeOwnerFailedHint]),
                         TextAnswer(msgEnterpriseProjectChangeOwnerSucceedHint, std::move(ASuccess), std::move(AFail)));
}

// Takes the members off the project, identified by their joined addresses, with one answer for all
// of them. Their place in the team is a separate matter, handled by RemoveMember.
void TWireEnterpriseNetManager::ProjectRemoveMember(QObject* AOwner, const QString& AProjectServerID,
                                                    const std::vector<TEnterpriseMember>& AMember, TEnterpriseText ASuccess,
                                                    TEnterpriseFail AFail)
{
    TServiceClient::Send(
        AOwner,
        TServiceRequest(TWireAddress::EnterpriseProjectRemoveContributor)
            .Post()
            .Fields({ { "id", AProjectServerID }, { "emails", JoinMemberEmails(AMember) } })
            .Busy(false)
            .FailText(MessageTexts[msgEnterpriseProjectRemoveContributorFailedHint]),
        TextAnswer(msgEnterpriseProjectRemoveContributorSucceedHint, std::move(ASuccess), std::move(AFail)));
}

// Removes one member from the team, by ID alone. The caller takes the row out of its own list on
// success, as the answer brings only a text.
void TWireEnterpriseNetManager::RemoveMember(QObject* AOwner, const TEnterpriseMember& AInfo, TEnterpriseText ASuccess,
                                             TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseMemberRemove)
                             .Post()
                             .Fields({ { "userID", Id(AInfo.FID) } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseMemberRemoveFailedHint]),
                         TextAnswer(msgEnterpriseMemberRemoveSucceedHint, std::move(ASuccess), std::move(AFail)));
}

// Sends name, role and password together, each as it stands in AInfo. A caller that changes one of
// them must start from a filled record, because the other two are sent as well.
void TWireEnterpriseNetManager::SetMemberInfo(QObject* AOwner, const TEnterpriseMember& AInfo, TEnterpriseText ASuccess,
                                              TEnterpriseFail AFail)
{
    // The role goes out as a number, the enum value plus one as in AddMember, so value 1 is sent
    // as 2. SetMemberRole sends the same role as a text instead, and the two forms must not be
    // mixed up.
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseMemberUpdateInfo)
                             .Post()
                             .Fields({ { "userID", Id(AInfo.FID) },
                                       { "name", AInfo.FName },
                                       { "role", Id(int(AInfo.FRole) + 1) },
                                       { "password", AInfo.FPassword } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseMemberSetInfoFailedHint]),
                         TextAnswer(msgEnterpriseMemberSetInfoSucceedHint, std::move(ASuccess), std::move(AFail)));
}

// Makes a member a manager. As in CancelMemberManager, the ID is all that is sent, and the caller
// updates the role in its own record once the answer is in.
void TWireEnterpriseNetManager::SetMemberManager(QObject* AOwner, const TEnterpriseMember& AInfo, TEnterpriseText ASuccess,
                                                 TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseMemberSetManager)
                             .Post()
                             .Fields({ { "userID", Id(AInfo.FID) } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseMemberSetManagerFailedHint]),
                         TextAnswer(msgEnterpriseMemberSetManagerSucceedHint, std::move(ASuccess), std::move(AFail)));
}

// The role to set is read from AMember.FRole, so the caller passes a record that already holds the
// new role. To be able to go back after a failure, it has to keep the old record itself.
void TWireEnterpriseNetManager::SetMemberRole(QObject* AOwner, const TEnterpriseMember& AMember, TEnterpriseText ASuccess,
                                              TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::EnterpriseMemberSetRole)
                             .Post()
                             .Fields({ { "userID", Id(AMember.FID) }, { "role", RoleToText(AMember.FRole) } })
                             .Busy(false)
                             .FailText(MessageTexts[msgEnterpriseMemberSetRoleFailedHint]),
                         TextAnswer(msgEnterpriseMemberSetRoleSucceedHint, std::move(ASuccess), std::move(AFail)));
}

// The person is identified by address, so no ID is needed. Success brings no text, which is why
// this does not use TextAnswer, and a failure falls back on a general message instead of one about
// names.
void TWireEnterpriseNetManager::SetContributorName(QObject* AOwner, const QString& AEmail, const QString& AName,
                                                   std::function<void()> ASuccess, TEnterpriseFail AFail)
{
    TServiceClient::Send(AOwner,
                         TServiceRequest(TWireAddress::TeamSetMemberName)
                             .Post()
                             .Fields({ { "email", AEmail }, { "name", AName } })
                             .Busy(false)
                             .FailText(MessageTexts[msgRequestUnKownError]),
                         ServiceAnswer(
                             [ASuccess](const TWireJson&) {
                                 if (ASuccess)
                                     ASuccess();
                             },
                             MessageOnly(std::move(AFail))));
}

TWireEnterpriseNetManager* EnterpriseNetManager()
{
    // Created on the first call and kept until the program ends. Callers share it through the
    // pointer and must not delete it.
    static TWireEnterpriseNetManager manager;
    return &manager;
}
