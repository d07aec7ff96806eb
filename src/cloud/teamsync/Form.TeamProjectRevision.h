#pragma once
// The server revisions of one team project, newest first with their authors. A revision
// is saved as a personal project file of its own (with a new project ID, so that it never
// passes for the team project) and handed on to be opened; its preview address is copied.
#include "cloud/personal/FormCloudProjectInfoDlg.h"

#include <functional>

class TFormTeamProjectRevisions : public TFrm_CloudProjectInfoDlg {
    Q_OBJECT
public:
    explicit TFormTeamProjectRevisions(QWidget* AOwner);
    void SetProjectID(const QString& AValue) { SetProjectCloudID(AValue); }
    // Gets the saved file after the dialog closed with OK.
    std::function<void(const QString&)> OnDownloaded;

protected:
    void RequestRevisions() override;
    void DownloadRevision(const TCloudRevisionInfo& AInfo, const QString& AFile) override;
};

// Shows the revisions of the team project modally; a revision saved there goes to
// ADownloaded once the dialog closed.
void ShowTeamProjectRevisions(const QString& AProjectID, const QString& AProjectName,
                              std::function<void(const QString&)> ADownloaded);
