#pragma once
// The flow of the hand-off upload dialog: sign-in, the user's teams, the chosen team's
// tree of projects and app sets, the chosen project's prototypes; new projects; and the
// upload of the saved project file, as a new prototype, or as a new version of the
// prototype of that name when the service says its stored file differs (an unchanged
// file sends nothing). The chosen team, and per team the chosen project, are remembered
// in the options. The dialog is its view and forwards the user's actions.
#include "online/UVexoModel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class IVexoView {
public:
    virtual ~IVexoView() = default;
    virtual void RefreshTeamList() = 0;
    virtual void RefreshProjectList() = 0;
    virtual void RefreshSubProjectList() = 0;
    virtual void ShowUploadProgress(int APercent) = 0;
    virtual void ShowUploadSuccess(const QString& AText) = 0;
    virtual void ShowNotice(const QString& AText) = 0;
    virtual void ShowUploadError(const QString& AText) = 0;
    virtual void ShowError(const QString& AText) = 0;
    virtual void ShowWaiting(bool AWaiting) = 0;
};

class TVexoPersenter {
public:
    // The ID of the root node that holds the team's top-level projects and app sets.
    static inline const QString KRootID = QStringLiteral("ROOT");

    // The model's requests belong to AViewComponent (the dialog) and end with it.
    TVexoPersenter(IVexoView* AView, QObject* AViewComponent);
    ~TVexoPersenter();
    TVexoPersenter(const TVexoPersenter&) = delete;
    TVexoPersenter& operator=(const TVexoPersenter&) = delete;

    const QList<TTeam>& Teams() const { return FTeams; }
    const QString& CurrentTeamID() const { return FSelectedTeamID; }
    const QString& CurrentProjectID() const { return FSelectedProjectID; }
    const QString& CurrentSubProjectID() const { return FSelectSubProjectID; }
    // One root node "/" (ID "ROOT", an app set) whose children are the team's tree; empty
    // without a team.
    const TVexoProjectList& ProjectList() const { return FProjectList; }
    const QList<TVexoSubProject>& SubProjectList() const { return FSubProjectList; }
    // The current project among the top-level entries and the children of top-level app sets.
    TVexoProject* SelectedProject() const;
    TVexoModel* Model() const { return FModel; }

    void SignIn();
    void LoadTeams();
    void LoadProjects();
    void LoadSubProjects();
    void SwitchTeam(const QString& ATeamID);
    // An empty ID: no project.
    void SwitchProject(const QString& AProjectID);
    // APath: the parent app set's ID, empty for the top level.
    void CreateNewProject(const QString& AName, const QString& APath, std::function<void()> ASuccess);
    void StartUpload(const QString& AFileName, const QString& AModelName);
    void CheckShouldUpdate(const QString& AFileName, const QString& AModelName);
    void CreateNewSubProject(const QString& AFileName, const QString& AModelName);
    void UpdataExistSubProject(const QString& AModelID, const QString& AFileName);
    // As CreateNewSubProject; the hash is not sent.
    void UploadNewSubProject(const QString& AFileName, const QString& AModelName, const QString& AClientHash);
    void OpenProjectURL();
    void OpenActiveTeamURL();

    // The transfer's share of the bar: 90 at most, halves rounded to even.
    static int TransferPercent(int APercent);

private:
    void RememberProject();
    TUploadFileEvents UploadEvents();
    // The service's message, or ours when it sent none.
    static QString Or(const QString& AMessage, int AOurText);

    IVexoView* FView;
    QPointer<TVexoModel> FModel;
    QList<TTeam> FTeams;
    QString FSelectedTeamID;
    QString FSelectedProjectID;
    QString FSelectSubProjectID;
    TVexoProjectList FProjectList;
    TVexoUserInfo FCurrentUserInfo;
    QList<TVexoSubProject> FSubProjectList;
};
