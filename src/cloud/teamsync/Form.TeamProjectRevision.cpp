/*
 * Lists a team project's stored revisions in a dialog and downloads the one picked to a local
 * file. ShowTeamProjectRevisions sets the project's ID and name, then runs the dialog modally.
 * Both requests go through TSyncManager and answer by callback: the list is converted to
 * TCloudRevisionInfo for DoGetRevisionsResult, while a finished download stores the file name and
 * closes the dialog with mrOk. That file name is the only result passed back to the caller.
 */
#include "cloud/teamsync/Form.TeamProjectRevision.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "cloud/teamsync/UEnterprise.SyncManager.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

TFormTeamProjectRevisions::TFormTeamProjectRevisions(QWidget* AOwner) : TFrm_CloudProjectInfoDlg(AOwner, nullptr)
{
    setObjectName(QStringLiteral("FormTeamProjectRevisions"));
    SetShowOwner();
    resize(700 + KMarginLeft + KMarginRight, 430 + KMarginTop + KMarginBottom);
}

void TFormTeamProjectRevisions::RequestRevisions()
{
    // The QPointer turns null once the dialog is destroyed, so an answer arriving after that is
    // dropped.
    QPointer<TFormTeamProjectRevisions> self(this);
    TSyncManager::GetProjectHistoryVersion(
        this, FProjectCloudID,
        [self](const std::vector<TProjectHistoryVersionInfo>& AList) {
            if (!self)
                return;
            // The service lists the newest first, numbered down to 1; the dialog takes the
            // first revision first.
            std::vector<TCloudRevisionInfo> revisions;
            // Versions 3, 2, 1 become 1, 2, 3; an empty list stays empty.
            for (auto it = AList.rbegin(); it != AList.rend(); ++it) {
                const TProjectHistoryVersionInfo& v = *it;
                TCloudRevisionInfo r;
                r.Version = v.Version;
                r.Owner = v.Owner;
                r.SyncTime = v.SyncTime;
                r.Comments = v.Comments;
                r.DownloadURL = v.DownloadURL;
                r.PreviewURL = v.PreviewURL;
                revisions.push_back(r);
            }
            self->DoGetRevisionsResult(revisions);
        },
        [self](const QString& AMessage) {
            if (!self)
                return;
            // A failure also delivers a result, an empty list, before the message appears.
            self->DoGetRevisionsResult({});
            TToast::ShowToast(AMessage);
        });
}

void TFormTeamProjectRevisions::DownloadRevision(const TCloudRevisionInfo& AInfo, const QString& AFile)
{
    // Both the success and the error callback must undo this busy state.
    SetBusy(true);
    ShowProgress(0);
    QPointer<TFormTeamProjectRevisions> self(this);
    TSyncManager::DownloadRevision(
        this, AFile, AInfo.DownloadURL,
        [self](const QString& AFile) {
            if (!self)
                return;
            self->Lay_Progress->hide();
            self->SetBusy(false);
            // Set before the modal result, because the caller reads it once exec returns.
            self->FProjectFileName = AFile;
            self->SetModalResult(mrOk);
        },
        [self](int APercent) {
            if (self)
                self->ShowProgress(APercent);
        },
        [self](const QString& AMessage) {
            if (!self)
                return;
            self->Lay_Progress->hide();
            self->SetBusy(false);
            TAlert::Ok(AMessage);
        });
}

void ShowTeamProjectRevisions(const QString& AProjectID, const QString& AProjectName,
                              std::function<void(const QString&)> ADownloaded)
{
    // Declared outside the block so the name outlives the dialog, which is destroyed before
    // ADownloaded runs.
    QString file;
    {
        TFormTeamProjectRevisions dialog(GetMainForm());
        dialog.SetProjectID(AProjectID);
        dialog.SetProjectName(AProjectName);
        if (dialog.exec() == mrOk || dialog.ModalResult() == mrOk)
            file = dialog.ProjectFileName();
    }
    // Without mrOk the name stays empty and nothing is reported.
    if (!file.isEmpty() && ADownloaded)
        ADownloaded(file);
}

#include "moc_Form.TeamProjectRevision.cpp"
