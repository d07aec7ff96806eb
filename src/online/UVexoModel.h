#pragma once
// The client of the hand-off service: signs in with the editor's account, lists the
// user's teams, a team's projects and a project's prototypes, creates projects, uploads a
// project file as a new prototype or a new version of one, and asks whether a prototype's
// stored file differs from a local one. Every call names the client in "X-WIREFOLD-APP";
// every call but the sign-in carries the service's own bearer token, never the account
// service's token. Each request is tied to the model: freeing it abandons them. Every
// call answers exactly once, on the main thread.
#include "Tavren/Service/UServiceClient.h"
#include "online/UVexoTypes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TVexoModel : public QObject {
public:
    // The paths below the service's API address; "%s" is filled per call.
    static constexpr const char* KLoginPath = "/user/signin";
    static constexpr const char* KLoadTeamsPath = "/team";
    static constexpr const char* KLoadProjectsPath = "/wirefold/allAppAndAppSet/%s";
    static constexpr const char* KLoadSubProjectsPath = "/wirefold/prototype/all/%s";
    static constexpr const char* KCreateProjectPath = "/app";
    static constexpr const char* KUploadNewProjectPath = "/wirefold/prototype/new-wirefold/%s";
    static constexpr const char* KUpdateProjectPath = "/wirefold/prototype/update-wirefold/%s/%s";
    static constexpr const char* KCheckShouldUpdatePath = "/app/prototype/shouldUpdate/%s/%s";
    // Uploads may take a while on a slow line.
    static constexpr int KUploadReadTimeout = 180000;

    explicit TVexoModel(QObject* AOwner = nullptr);

    const QString& Token() const { return FToken; }
    // The prototype's page on the web site, to be filled with the project ID, the
    // prototype ID and the token (FormatURL).
    const QString& CheckURL() const { return FCheckURL; }
    // The web page where a user sets up a team, to be filled with the token.
    const QString& ActiveTeamURL() const { return FActiveTeamURL; }
    const QString& CustomParam() const { return FCustomParam; }

    // With the e-mail and password of the editor's signed-in user, taken when called.
    void SignIn(std::function<void(const TVexoUserInfo& AUser)> ASuccess, TErrorProc AFail);
    void LoadTeams(std::function<void(const QList<TTeam>& ATeams)> ASuccess, TErrorProc AFail);
    // The tree of the team's projects and app sets; the receiver takes the projects.
    void LoadProjects(const QString& ATeamID, std::function<void(TVexoProjectList& AProjects)> ASuccess, TErrorProc AFail);
    void LoadSubProjects(const QString& AProjectID, std::function<void(const QList<TVexoSubProject>& AList)> ASuccess,
                         TErrorProc AFail);
    // AAppSetID: the parent app set, empty for the top level.
    void CreateProject(const QString& AName, const QString& ATeamID, const QString& AAppSetID,
                       std::function<void(std::unique_ptr<TVexoProject>& AProject)> ASuccess, TErrorProc AFail);
    void UploadNewSubProject(const TUploadNewSubProjectData& AData, const TUploadFileEvents& AEvents);
    void UpdateExistSubProject(const TUpdateExistSubProjectData& AData, const TUploadFileEvents& AEvents);
    // A reply without "shouldUpdate" reads false.
    void CheckShouldUpdate(const QString& AProjectID, const QString& ASubProjectID, const QString& AClientHash,
                           std::function<void(bool AShouldUpdate)> ASuccess, TErrorProc AFail);

    // The API address in force (the hand-off API host setting).
    static QString ApiBaseURL();

private:
    // A call of the service: the client's name and, when authorized, the bearer token
    // and the signature.
    TServiceRequest Request(const QString& APath, bool AAuthorized) const;
    void Upload(const QString& APath, const QString& AFileName, const QString& AName, const TUploadFileEvents& AEvents);
    void InitURLs();

    QString FToken;
    QString FCheckURL;
    QString FActiveTeamURL;
    QString FCustomParam;
};
