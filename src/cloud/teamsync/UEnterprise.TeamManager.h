#pragma once
// The user interface's one entry to team projects: which team project the main window has
// open (so that the team project list recognises it), the user's team projects for that
// list, the open project's contributors (shown in their dialog, or refreshed quietly in
// the document), the renaming of a contributor, and the list dialog itself.
#include "cloud/teamsync/UEnterprise.Data.h"

#include "PCommon/Access/UEnterpriseTypes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TProjectManager;

using TProjectInfoList = std::vector<std::unique_ptr<TProjectInfo>>;

class TTeamManager : public QObject {
    Q_OBJECT
public:
    // The process's one manager, made on first use.
    static TTeamManager& Instance();

    // The open team project's sync ID (empty: none open, or never uploaded) and its file.
    const QString& OpenProjectID() const { return FOpenProjectID; }
    void SetOpenProjectID(const QString& AValue);
    const QString& OpenProjectFileName() const { return FOpenProjectFileName; }
    void SetOpenProjectFileName(const QString& AValue);
    // Whether a listed project is the open one: by its ID, or by its file when it has none.
    bool IsOpenProject(const TProjectInfo& AProject) const;

    // The user's team projects on the service; the success takes over the records.
    void LoadProjectInfoList(QObject* AOwner, std::function<void(TProjectInfoList&)> ASuccess,
                             std::function<void(const QString&)> AFail);

    // With AIsShowDlg the contributors dialog of the project shows modally (the list it
    // loads replaces the document's when AProjectManager is given); without it the
    // document's contributor list is refreshed from the service (nothing without a
    // project manager holding a document).
    void EnterpriseContributors(QWidget* AOwner, const TProjectInfo& AProjectInfo, bool AIsShowDlg,
                                TProjectManager* AProjectManager);
    // Replaces the document's contributor list by the service's, every entry as "member".
    // A failure keeps the old list; a reply after the document closed is dropped.
    void GetContributors(TProjectManager* AManager, const QString& AID);
    // Renames a contributor within the team's projects; the success gets the member as sent.
    void SetContributorName(QObject* AOwner, const TEnterpriseMemberInfo& AMember,
                            std::function<void(const TEnterpriseMemberInfo&)> ASuccess,
                            std::function<void(const QString&)> AFail);

    // Replaces the document's contributor list (nothing without a document).
    void StoreContributors(TProjectManager* AManager, const QList<TEnterpriseMemberInfo>& AMembers);

    // Shows the team project list modally; a project downloaded or picked there goes to
    // ADownloadSuccess after the dialog closed.
    void ShowTeamProjectList(std::function<void(const QString&)> ADownloadSuccess);

signals:
    void OpenProjectChanged();
    // The contributor list of the document of AManager was replaced.
    void ContributorsChanged(TProjectManager* AManager);
    // The team project list removed a project (its sync ID, or its file when it had none).
    void ProjectRemoved(const QString& AID, const QString& AFileName);
    // Team management took a member out of the team; the service freed the member's locks.
    void MemberRemoved(qint32 AMemberID);

private:
    TTeamManager() = default;
    QString FOpenProjectID;
    QString FOpenProjectFileName;
};
