#include "online/UVexoModel.h"

#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Tavren.Logger.h"
#include "cloud/UCloudData.h"

#include <QList>
#include <QPointer>

#include <utility>

namespace {

// The client's name as the service knows it: program, version and platform.
QString AppHeaderValue() { return QStringLiteral("vexo-for-wirefold|") + ClientVersion() + QStringLiteral("|linux"); }

const TWireJson& PayloadOf(const TWireJson& AReply)
{
    static const TWireJson none;
    const TWireJson* payload = FindJsonMember(AReply, "payload");
    return payload ? *payload : none;
}

TVexoSubProject SubProjectOf(const TWireJson& AObject)
{
    return {JsonMemberString(AObject, "_id"), JsonMemberString(AObject, "name")};
}

} // namespace

TVexoModel::TVexoModel(QObject* AOwner) : QObject(AOwner)
{
    InitURLs();
}

QString TVexoModel::ApiBaseURL()
{
    return GetServiceAddress(TServiceAddress::saHandOffApiHost);
}

void TVexoModel::InitURLs()
{
    const QString web = GetServiceAddress(TServiceAddress::saIntlHandOffSite);
    FCheckURL = web + QStringLiteral("/gotoprototype?appID=%s&prototypeID=%s&token=%s");
    FActiveTeamURL = web + QStringLiteral("/teams/new?%s");
    FCustomParam = AppHeaderValue();
}

THttpRequest* TVexoModel::NewRequest(const QString& APath, int AMethod, bool AAuthorized)
{
    auto* request = new THttpRequest(ApiBaseURL() + APath);
    request->SetMethod(THttpMethod(AMethod));
    // The GET and PUT calls are signed like the account service's; the sign-in is not.
    request->SetSignatureMode(AAuthorized ? smSignParameter : smNone);
    request->SetBodyType(btFormUrlencoded);
    request->AddHeader(QStringLiteral("X-WIREFOLD-APP"), FCustomParam);
    if (AAuthorized)
        request->AddHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + FToken);
    request->AddFreeNotifySelf(this);
    return request;
}

void TVexoModel::Send(THttpRequest* ARequest, TPayloadProc ASuccess, TErrorProc AFail, const QString& AFailText)
{
    const TAnswerOnce<const TWireJson&> succeed(std::move(ASuccess));
    const TAnswerOnce<int, const QString&> fail(std::move(AFail));
    // One answer of the two: whichever comes first.
    auto answered = std::make_shared<bool>(false);
    ARequest->SuccessProc = [succeed, fail, answered](const QString& AText) {
        if (std::exchange(*answered, true))
            return;
        const TServiceReply reply = ReadServiceReply(AText);
        if (!reply.Succeeded) {
            if (reply.Code < 0)
                TLogger::GetInstance()->Error(QStringLiteral("TVexoModel reply error: ") + reply.Detail);
            fail(reply.Code < 0 ? 1 : reply.Code, reply.Code < 0 ? QString() : reply.Message);
            return;
        }
        succeed(PayloadOf(reply.Envelope));
    };
    ARequest->FailProc = [fail, answered, AFailText](THttpError) {
        if (!std::exchange(*answered, true))
            fail(1, AFailText);
    };
    ARequest->Start();
}

void TVexoModel::SignIn(std::function<void(const TVexoUserInfo& AUser)> ASuccess, TErrorProc AFail)
{
    const TUserInfo* user = UserManager()->CurrentUser();
    const QString email = user ? user->Email() : QString();
    // The account's password goes only where nobody on the way can read it.
    if (!user || !CanCarrySecrets(ApiBaseURL())) {
        if (user)
            TLogger::GetInstance()->Warn(QStringLiteral("TVexoModel.SignIn: the hand-off address is neither https nor loopback"));
        if (AFail)
            AFail(1, MessageTexts[msgConnectionNetworkError]);
        return;
    }
    THttpRequest* request = NewRequest(QString::fromLatin1(KLoginPath), HmPOST, false);
    request->AddFormHeader(QStringLiteral("email"), email, FhText);
    request->AddFormHeader(QStringLiteral("password"), user->FPassword, FhText);
    const QPointer<TVexoModel> self(this);
    Send(request,
         [self, email, ASuccess](const TWireJson& APayload) {
             if (!self)
                 return;
             self->FToken = JsonMemberString(APayload, "token");
             TVexoUserInfo info;
             info.Email = email;
             info.Token = self->FToken;
             if (const TWireJson* account = FindJsonMember(APayload, "user"); account && account->is_object()) {
                 info.ID = JsonMemberInt(*account, "id");
                 info.DefaultVexoTeamID = JsonMemberString(*account, "defaultVexoTeamID");
             }
             if (ASuccess)
                 ASuccess(info);
         },
         std::move(AFail), MessageTexts[msgConnectionNetworkError]);
}

void TVexoModel::LoadTeams(std::function<void(const QList<TTeam>& ATeams)> ASuccess, TErrorProc AFail)
{
    Send(NewRequest(QString::fromLatin1(KLoadTeamsPath), HmGET, true),
         [ASuccess](const TWireJson& APayload) {
             QList<TTeam> teams;
             if (APayload.is_array())
                 for (const TWireJson& item : APayload)
                     if (item.is_object())
                         teams.append({JsonMemberString(item, "name"), JsonMemberString(item, "id")});
             if (ASuccess)
                 ASuccess(teams);
         },
         std::move(AFail), QString());
}

void TVexoModel::LoadProjects(const QString& ATeamID, std::function<void(TVexoProjectList& AProjects)> ASuccess,
                              TErrorProc AFail)
{
    THttpRequest* request = NewRequest(FormatURL(QString::fromLatin1(KLoadProjectsPath), {ATeamID}), HmGET, true);
    request->AddParameter(QStringLiteral("source"), QStringLiteral("wirefold"));
    request->AddParameter(QStringLiteral("needAppSet"), QStringLiteral("true"));
    Send(request,
         [ASuccess](const TWireJson& APayload) {
             TVexoProjectList projects;
             if (const TWireJson* apps = APayload.is_object() ? FindJsonMember(APayload, "apps") : nullptr)
                 projects = ParseVexoProjects(*apps);
             if (ASuccess)
                 ASuccess(projects);
         },
         std::move(AFail), QString());
}

void TVexoModel::LoadSubProjects(const QString& AProjectID,
                                 std::function<void(const QList<TVexoSubProject>& AList)> ASuccess, TErrorProc AFail)
{
    THttpRequest* request = NewRequest(FormatURL(QString::fromLatin1(KLoadSubProjectsPath), {AProjectID}), HmGET, true);
    request->AddParameter(QStringLiteral("source"), QStringLiteral("wirefold"));
    Send(request,
         [ASuccess](const TWireJson& APayload) {
             QList<TVexoSubProject> list;
             if (APayload.is_array())
                 for (const TWireJson& item : APayload)
                     if (item.is_object())
                         list.append(SubProjectOf(item));
             if (ASuccess)
                 ASuccess(list);
         },
         std::move(AFail), QString());
}

void TVexoModel::CreateProject(const QString& AName, const QString& ATeamID, const QString& AAppSetID,
                               std::function<void(std::unique_ptr<TVexoProject>& AProject)> ASuccess, TErrorProc AFail)
{
    THttpRequest* request = NewRequest(QString::fromLatin1(KCreateProjectPath), HmPut, true);
    const std::pair<const char*, QString> fields[] = {
        {"name", AName},         {"teamID", ATeamID},  {"appSetID", AAppSetID},
        {"source", QStringLiteral("wirefold")}, {"type", QStringLiteral("sub-rirav-app")}, {"tagID", QStringLiteral("all")}};
    for (const auto& [key, value] : fields)
        request->AddFormHeader(QString::fromLatin1(key), value, FhText);
    Send(request,
         [ASuccess](const TWireJson& APayload) {
             auto project = std::make_unique<TVexoProject>();
             if (APayload.is_object()) {
                 project->ID = JsonMemberString(APayload, "_id");
                 project->Name = JsonMemberString(APayload, "name");
                 project->IsAppSet = JsonMemberBool(APayload, "isAppSet");
             }
             if (ASuccess)
                 ASuccess(project);
         },
         std::move(AFail), QString());
}

void TVexoModel::Upload(const QString& APath, const QString& AFileName, const QString& AName,
                        const TUploadFileEvents& AEvents)
{
    const TAnswerOnce<const TVexoSubProject&> succeed(AEvents.Success);
    const TAnswerOnce<int, const QString&> fail(AEvents.Fail);
    auto* upload = new TFileUploader(ApiBaseURL() + APath);
    upload->SetReadTimeout(KUploadReadTimeout);
    upload->AddHeader(QStringLiteral("X-WIREFOLD-APP"), FCustomParam);
    upload->AddHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + FToken);
    upload->AddFormHeader(QStringLiteral("file"), AFileName, FhFile);
    if (!AName.isEmpty())
        upload->AddFormHeader(QStringLiteral("name"), AName, FhText);
    upload->OnProgressProc = [progress = AEvents.Progress](int APercent) {
        if (progress)
            progress(APercent);
    };
    upload->OnCompleteProc = [upload, succeed, fail] {
        const TServiceReply reply = ReadServiceReply(upload->Response());
        if (!reply.Succeeded) {
            if (reply.Code < 0)
                TLogger::GetInstance()->Error(QStringLiteral("TVexoModel upload reply error: ") + reply.Detail);
            fail(reply.Code < 0 ? 1 : reply.Code,
                 reply.Code < 0 || reply.Message.isEmpty() ? MessageTexts[msgConnectionNetworkError] : reply.Message);
            return;
        }
        const TWireJson& payload = PayloadOf(reply.Envelope);
        succeed(payload.is_object() ? SubProjectOf(payload) : TVexoSubProject());
    };
    upload->OnFailedProc = [fail] { fail(1, MessageTexts[msgConnectionNetworkError]); };
    upload->SetAutoRelease(true);
    upload->AddFreeNotifySelf(this);
    upload->Start();
}

void TVexoModel::UploadNewSubProject(const TUploadNewSubProjectData& AData, const TUploadFileEvents& AEvents)
{
    Upload(FormatURL(QString::fromLatin1(KUploadNewProjectPath), {AData.AppID}), AData.FileName, AData.ModuleName, AEvents);
}

void TVexoModel::UpdateExistSubProject(const TUpdateExistSubProjectData& AData, const TUploadFileEvents& AEvents)
{
    Upload(FormatURL(QString::fromLatin1(KUpdateProjectPath), {AData.AppID, AData.ModuleID}), AData.FileName, QString(),
           AEvents);
}

void TVexoModel::CheckShouldUpdate(const QString& AProjectID, const QString& ASubProjectID, const QString& AClientHash,
                                   std::function<void(bool AShouldUpdate)> ASuccess, TErrorProc AFail)
{
    THttpRequest* request =
        NewRequest(FormatURL(QString::fromLatin1(KCheckShouldUpdatePath), {AProjectID, ASubProjectID}), HmGET, true);
    request->AddParameter(QStringLiteral("clientHash"), AClientHash);
    request->AddParameter(QStringLiteral("source"), QStringLiteral("wirefold"));
    Send(request,
         [ASuccess](const TWireJson& APayload) {
             const bool update = APayload.is_object() && JsonMemberBool(APayload, "shouldUpdate");
             if (ASuccess)
                 ASuccess(update);
         },
         std::move(AFail), QString());
}
