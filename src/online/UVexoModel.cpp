/*
 * Turns each operation on the hand-off service into one HTTP request and its JSON answer into the
 * program's own types. Most methods follow the same path: Request builds the common part, the
 * method adds its query, fields or file, TServiceClient::Send sends it, and PayloadAnswer routes
 * the result to one of the two callbacks. SignIn has to succeed first, because it fills FToken,
 * which the other calls carry as their bearer token. The two upload methods share Upload, which
 * replaces some of Request's settings and reads the answer itself. Payloads of an unexpected shape
 * are not treated as failures: they give empty lists, empty objects or false.
 */
#include "online/UVexoModel.h"

#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Tavren.Logger.h"
#include "cloud/personal/UCloudData.h"

#include <QList>
#include <QPointer>

#include <utility>

namespace {

// The client's name as the service knows it: program, version and platform.
QString AppHeaderValue() { return QStringLiteral("vexo-for-wirefold|") + ClientVersion() + QStringLiteral("|linux"); }

// The service's answers hand the payload on, and a failure with the message first.
TServiceAnswer PayloadAnswer(std::function<void(const TWireJson& APayload)> AOnPayload, TErrorProc AFail)
{
    // Both callbacks are moved into the returned function because the answer arrives after the
    // calling method has returned. Each is tested before use, since calling an empty std::function
    // throws.
    return [AOnPayload = std::move(AOnPayload), AFail = std::move(AFail)](const TServiceResult& AResult) {
        if (!AResult.Succeeded()) {
            if (AFail)
                AFail(AResult.Message, AResult.Code);
        } else if (AOnPayload) {
            // The payload is lent by reference for the length of this call, so a handler copies
            // out what it wants to keep.
            AOnPayload(AResult.Payload);
        }
    };
}

// Prototypes carry their identifier in "_id", unlike teams, which use "id". The braces fill
// TVexoSubProject by position, ID first and then name, so reordering its fields would swap the two
// without a compile error where both are strings.
TVexoSubProject SubProjectOf(const TWireJson& AObject)
{
    return {JsonMemberString(AObject, "_id"), JsonMemberString(AObject, "name")};
}

} // namespace

TVexoModel::TVexoModel(QObject* AOwner) : QObject(AOwner)
{
    // The page addresses and the client name are fixed here for the life of the model; a site
    // address changed later reaches only a newly made model.
    InitURLs();
}

QString TVexoModel::ApiBaseURL()
{
    // Looked up on each call, so SignIn judges the address in force at that moment.
    return GetServiceAddress(TServiceAddress::saHandOffApiHost);
}

void TVexoModel::InitURLs()
{
    const QString web = GetServiceAddress(TServiceAddress::saIntlHandOffSite);
    // The placeholders are filled by position: project ID, prototype ID, token.
    // TVexoPersenter::OpenProjectURL passes its values in this order, so the two have to change
    // together.
    FCheckURL = web + QStringLiteral("/gotoprototype?appID=%s&prototypeID=%s&token=%s");
    FActiveTeamURL = web + QStringLiteral("/teams/new?%s");
    FCustomParam = AppHeaderValue();
}

TServiceRequest TVexoModel::Request(const QString& APath, bool AAuthorized) const
{
    // The returned request is a starting point: callers chain further settings on it, and a later
    // setting of the same kind replaces the one made here. Upload relies on this to change the
    // body type and drop the signature.
    TServiceRequest request(TServiceAddress::saHandOffApiHost, APath);
    // The GET and PUT calls are signed like the account service's; the sign-in is not.
    request.Body(TServiceBody::UrlEncoded).Header(QStringLiteral("X-WIREFOLD-APP"), FCustomParam).ClientVersion(false);
    // FToken is read when the request is built, so it is still empty for a call made before the
    // sign-in has answered. The sign-in itself passes false, having no token yet.
    request.Auth(AAuthorized ? TServiceAuth::Bearer : TServiceAuth::None, FToken);
    if (AAuthorized)
        request.Signed(smSignParameter);
    return request;
}

void TVexoModel::SignIn(std::function<void(const TVexoUserInfo& AUser)> ASuccess, TErrorProc AFail)
{
    // The user may be null when nobody is signed in to the editor. The e-mail is copied now
    // because the answer handler needs it later, when the current user may have changed.
    const TUserInfo* user = UserManager()->CurrentUser();
    const QString email = user ? user->Email() : QString();
    // The account's password goes only where nobody on the way can read it.
    if (!user || !CanCarrySecrets(ApiBaseURL())) {
        // Only the unsuitable address is logged; a missing user ends in the same failure for the
        // caller, but without a log entry.
        if (user)
            TLogger::GetInstance()->Warn(QStringLiteral("TVexoModel.SignIn: the hand-off address is neither https nor loopback"));
        // This failure is reported before SignIn returns, unlike one from the network. A caller
        // therefore has to finish its own preparations, such as showing a wait state, before
        // calling.
        if (AFail)
            AFail(MessageTexts[msgConnectionNetworkError], KServiceNoReply);
        return;
    }
    // The guarded pointer becomes null when the model is destroyed, so the handler can tell
    // whether there is still an object to store the token in.
    const QPointer<TVexoModel> self(this);
    TServiceClient::Send(this,
                         Request(QString::fromLatin1(KLoginPath), false)
                             .Post()
                             .Param(QStringLiteral("email"), email)
                             .Param(QStringLiteral("password"), user->FPassword)
                             // The session the token is taken under, by its hash: it ends with it.
                             .Param(QStringLiteral("session"), SessionTokenHash(user->FSID))
                             .FailText(MessageTexts[msgConnectionNetworkError]),
                         PayloadAnswer(
                             [self, email, ASuccess](const TWireJson& APayload) {
                                 if (!self)
                                     return;
                                 // The token is stored before ASuccess runs, because the receiver
                                 // may start the next call from inside it. The presenter does so
                                 // with LoadTeams, whose request already needs the new token.
                                 self->FToken = JsonMemberString(APayload, "token");
                                 TVexoUserInfo info;
                                 info.Email = email;
                                 info.Token = self->FToken;
                                 // The account part is optional: without a "user" object the
                                 // sign-in still succeeds, and ID and DefaultVexoTeamID keep their
                                 // initial values while e-mail and token are set.
                                 if (const TWireJson* account = FindJsonMember(APayload, "user");
                                     account && account->is_object()) {
                                     info.ID = JsonMemberInt(*account, "id");
                                     info.DefaultVexoTeamID = JsonMemberString(*account, "defaultVexoTeamID");
                                 }
                                 if (ASuccess)
                                     ASuccess(info);
                             },
                             std::move(AFail)));
}

void TVexoModel::LoadTeams(std::function<void(const QList<TTeam>& ATeams)> ASuccess, TErrorProc AFail)
{
    TServiceClient::Send(
        this, Request(QString::fromLatin1(KLoadTeamsPath), true).FailText(QString()),
        PayloadAnswer(
            [ASuccess](const TWireJson& APayload) {
                // Entries that are not objects are skipped, and a payload that is no array gives
                // an empty list, still reported as success. TTeam is filled name first and then
                // ID, the reverse of SubProjectOf.
                QList<TTeam> teams;
                if (APayload.is_array())
                    for (const TWireJson& item : APayload)
                        if (item.is_object())
                            teams.append({ JsonMemberString(item, "name"), JsonMemberString(item, "id") });
                if (ASuccess)
                    ASuccess(teams);
            },
            std::move(AFail)));
}

void TVexoModel::LoadProjects(const QString& ATeamID, std::function<void(TVexoProjectList& AProjects)> ASuccess,
                              TErrorProc AFail)
{
    // The team ID goes into the path through the "%s" of KLoadProjectsPath, while the two options
    // travel as query parameters.
    TServiceClient::Send(this,
                         Request(FormatURL(QString::fromLatin1(KLoadProjectsPath), { ATeamID }), true)
                             .Query(QStringLiteral("source"), QStringLiteral("wirefold"))
                             .Query(QStringLiteral("needAppSet"), QStringLiteral("true"))
                             .FailText(QString()),
                         PayloadAnswer(
                             [ASuccess](const TWireJson& APayload) {
                                 // The list lives only as long as this handler. It is handed over
                                 // as a non-const reference so that the receiver can move the
                                 // projects out; whatever it leaves behind is freed on return.
                                 TVexoProjectList projects;
                                 // FindJsonMember is asked only when the payload is an object. If
                                 // there is no "apps" member, the receiver gets an empty list
                                 // rather than a failure.
                                 if (const TWireJson* apps
                                     = APayload.is_object() ? FindJsonMember(APayload, "apps") : nullptr)
                                     projects = ParseVexoProjects(*apps);
                                 if (ASuccess)
                                     ASuccess(projects);
                             },
                             std::move(AFail)));
}

void TVexoModel::LoadSubProjects(const QString& AProjectID,
                                 std::function<void(const QList<TVexoSubProject>& AList)> ASuccess, TErrorProc AFail)
{
    TServiceClient::Send(this,
                         Request(FormatURL(QString::fromLatin1(KLoadSubProjectsPath), { AProjectID }), true)
                             .Query(QStringLiteral("source"), QStringLiteral("wirefold"))
                             .FailText(QString()),
                         PayloadAnswer(
                             [ASuccess](const TWireJson& APayload) {
                                 // The order of the service's array is kept, which matters to the
                                 // presenter: it falls back to the first entry when its earlier
                                 // choice is gone.
                                 QList<TVexoSubProject> list;
                                 if (APayload.is_array())
                                     for (const TWireJson& item : APayload)
                                         if (item.is_object())
                                             list.append(SubProjectOf(item));
                                 if (ASuccess)
                                     ASuccess(list);
                             },
                             std::move(AFail)));
}

void TVexoModel::CreateProject(const QString& AName, const QString& ATeamID, const QString& AAppSetID,
                               std::function<void(std::unique_ptr<TVexoProject>& AProject)> ASuccess, TErrorProc AFail)
{
    // Creation is a PUT with its values as fields instead of query parameters. An empty AAppSetID
    // is sent as it is and means the top level.
    TServiceClient::Send(this,
                         Request(QString::fromLatin1(KCreateProjectPath), true)
                             .Method(HmPut)
                             .Fields({ { QStringLiteral("name"), AName },
                                       { QStringLiteral("teamID"), ATeamID },
                                       { QStringLiteral("appSetID"), AAppSetID },
                                       { QStringLiteral("source"), QStringLiteral("wirefold") },
                                       { QStringLiteral("type"), QStringLiteral("sub-rirav-app") },
                                       { QStringLiteral("tagID"), QStringLiteral("all") } })
                             .FailText(QString()),
                         PayloadAnswer(
                             [ASuccess](const TWireJson& APayload) {
                                 // The pointer is never null on success, but a payload that is no
                                 // object leaves the project with its initial values. The receiver
                                 // takes ownership by moving from the reference; otherwise the
                                 // project is freed when the handler ends.
                                 auto project = std::make_unique<TVexoProject>();
                                 if (APayload.is_object()) {
                                     project->ID = JsonMemberString(APayload, "_id");
                                     project->Name = JsonMemberString(APayload, "name");
                                     project->IsAppSet = JsonMemberBool(APayload, "isAppSet");
                                 }
                                 if (ASuccess)
                                     ASuccess(project);
                             },
                             std::move(AFail)));
}

void TVexoModel::Upload(const QString& APath, const QString& AFileName, const QString& AName,
                        const TUploadFileEvents& AEvents)
{
    // Request sets up a signed, form-encoded call; the chain below turns it into an unsigned file
    // upload. These settings have to follow Request, or its own would win.
    TServiceRequest request = Request(APath, true);
    request.Post()
        .Body(TServiceBody::Upload)
        .Signed(smNone)
        .Busy(false)
        .FailText(MessageTexts[msgConnectionNetworkError]);
    request.Param(QStringLiteral("file"), AFileName, TParamValueKind::FhFile);
    // Only a new prototype sends a name. UpdateExistSubProject passes an empty one, so the
    // parameter is left out altogether instead of being sent blank.
    if (!AName.isEmpty())
        request.Param(QStringLiteral("name"), AName);
    request.Progress(AEvents.Progress);
    // Success and Fail are copied out of AEvents because the caller's object may be gone when the
    // answer comes. PayloadAnswer is not used here, since a failure without a message gets the
    // general network text instead.
    TServiceClient::Send(
        this, std::move(request), [succeed = AEvents.Success, fail = AEvents.Fail](const TServiceResult& AResult) {
            if (!AResult.Succeeded()) {
                if (fail)
                    fail(AResult.Message.isEmpty() ? MessageTexts[msgConnectionNetworkError] : AResult.Message,
                         AResult.Code);
            } else if (succeed) {
                // An answer that is no object still counts as a finished upload and yields a
                // prototype with an empty ID. Receivers have to test the ID before using it, as
                // the presenter's UploadEvents does.
                succeed(AResult.Payload.is_object() ? SubProjectOf(AResult.Payload) : TVexoSubProject());
            }
        });
}

void TVexoModel::UploadNewSubProject(const TUploadNewSubProjectData& AData, const TUploadFileEvents& AEvents)
{
    Upload(FormatURL(QString::fromLatin1(KUploadNewProjectPath), {AData.AppID}), AData.FileName, AData.ModuleName, AEvents);
}

void TVexoModel::UpdateExistSubProject(const TUpdateExistSubProjectData& AData, const TUploadFileEvents& AEvents)
{
    // The two IDs fill the path in the order project, then prototype. With project "p1" and
    // prototype "m7" it ends in "update-wirefold/p1/m7".
    Upload(FormatURL(QString::fromLatin1(KUpdateProjectPath), {AData.AppID, AData.ModuleID}), AData.FileName, QString(),
           AEvents);
}

void TVexoModel::CheckShouldUpdate(const QString& AProjectID, const QString& ASubProjectID, const QString& AClientHash,
                                   std::function<void(bool AShouldUpdate)> ASuccess, TErrorProc AFail)
{
    TServiceClient::Send(
        this,
        Request(FormatURL(QString::fromLatin1(KCheckShouldUpdatePath), { AProjectID, ASubProjectID }), true)
            .Query(QStringLiteral("clientHash"), AClientHash)
            .Query(QStringLiteral("source"), QStringLiteral("wirefold"))
            .FailText(QString()),
        PayloadAnswer(
            [ASuccess](const TWireJson& APayload) {
                // A payload that is no object also reads as false, so the caller is told that no
                // update is needed and not that the check failed.
                const bool update = APayload.is_object() && JsonMemberBool(APayload, "shouldUpdate");
                if (ASuccess)
                    ASuccess(update);
            },
            std::move(AFail)));
}
