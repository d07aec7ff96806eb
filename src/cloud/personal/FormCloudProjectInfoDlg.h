#pragma once
// The revision history of one personal cloud project: every upload is a revision, listed
// newest first; a revision can be downloaded into a file of its own and opened, and its
// preview address copied. The team project revisions derive from it: they name each
// revision's author and have their own source and download.
#include "Libs/KvComs/UDialogForm.h"
#include "cloud/personal/UCloudData.h"

#include <QPointer>
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class TKvElidedLabel;
class TCloudProjectNet;

// One row: number, date, comment, and on the selected row the download and preview buttons.
class TFrame_CloudProjectInfoRender : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_CloudProjectInfoRender(QWidget* AParent = nullptr);
    void SetProjectInfo(const TCloudRevisionInfo& AValue);
    const TCloudRevisionInfo& ProjectInfo() const { return FProjectInfo; }
    void SetIsSelected(bool AValue);

    // Shows the author column (team revisions).
    void SetShowOwner(bool AValue);

    QLabel* Lab_Version = nullptr;
    QLabel* Lab_Owner = nullptr;
    QLabel* Lab_Date = nullptr;
    QLabel* Lab_Comment = nullptr;
    QPushButton* Btn_Download = nullptr;
    QPushButton* Btn_Preview = nullptr;
    std::function<void(const TCloudRevisionInfo&)> FOnDownLoad;
    std::function<void(const TCloudRevisionInfo&)> FOnPreview;

private:
    TCloudRevisionInfo FProjectInfo;
    bool FIsSelected = false;
};

class TFrm_CloudProjectInfoDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    TFrm_CloudProjectInfoDlg(QWidget* AOwner, TCloudProjectNet* ANet);
    void SetProjectName(const QString& AValue);
    void SetProjectCloudID(const QString& AValue) { FProjectCloudID = AValue; }
    void SetIsDemo(bool AValue) { FIsDemo = AValue; }
    // The file a revision was downloaded to (valid after OK).
    QString ProjectFileName() const { return FProjectFileName; }
    bool IsBusy() const { return FBusy; }
    // The row frames, first row first.
    std::vector<TFrame_CloudProjectInfoRender*> Rows() const;

    QLabel* Lab_Name = nullptr;
    QListWidget* List = nullptr;
    QWidget* Rect_Busy = nullptr;
    QLabel* Lab_NoRevision = nullptr;
    QWidget* Lay_Progress = nullptr;
    QProgressBar* Bar_Progress = nullptr;
    QLabel* Lab_Progress = nullptr;
    QPushButton* Btn_Close = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    // Asks for the revisions; the answer goes to DoGetRevisionsResult (first revision first).
    virtual void RequestRevisions();
    // Downloads a revision into AFile (the user chose it) and ends with the progress row hidden.
    virtual void DownloadRevision(const TCloudRevisionInfo& AInfo, const QString& AFile);
    void SetBusy(bool AValue);
    void DoGetRevisionsResult(const std::vector<TCloudRevisionInfo>& AList);
    // Shows a transfer's percentage; the row shows only between 0 and 100.
    void ShowProgress(int APercent);
    // Adds the author column to the header and the rows.
    void SetShowOwner();
    QString FProjectName;
    QString FProjectFileName;
    QString FProjectCloudID;

private:
    void DoInitList(const std::vector<TCloudRevisionInfo>& AList, bool AWithPreview);
    void DoShowDemo();
    void UpdateSelection();
    void CopyPreviewURL(const TCloudRevisionInfo& AInfo);
    void DownloadProject(const TCloudRevisionInfo& AInfo);
    void AskOpen();

    TCloudProjectNet* FNet = nullptr;
    bool FIsDemo = false;
    bool FBusy = false;
    bool FStarted = false;
    bool FShowOwner = false;
    TKvElidedLabel* FHeader[4] = {};
};

// Shows the revision dialog, one at a time, and opens what it downloaded.
class TWireCloudProjectManager {
public:
    TWireCloudProjectManager();
    ~TWireCloudProjectManager();
    // Does nothing while a revision dialog is shown. After a download the user chose to
    // open, AOpenProc gets the file, or without one the open handler below.
    void ShowCloudProjectInfo(bool AIsDemo, const QString& AProjectCloudID, const QString& AProjectName,
                              std::function<void(const QString&)> AOpenProc = {});
    bool IsShown() const { return FIsShowProjectManagerDlg; }
    TCloudProjectNet* Net() const { return FNetManager.get(); }
    // The main window's routine that opens a project file.
    std::function<void(const QString&)> FOpenDownloadProject;

    // The files that hold an earlier revision downloaded here, while the program runs: such
    // a file is not the cloud's newest, and not changed until the user edits it.
    bool IsRevisionFile(const QString& AFile) const { return FRevisionFiles.contains(RevisionKey(AFile)); }
    bool IsRevisionEdited(const QString& AFile) const { return FRevisionFiles.value(RevisionKey(AFile)); }
    void MarkRevisionEdited(const QString& AFile);
    // The file became the newest revision (or another project): an ordinary file again.
    void ForgetRevisionFile(const QString& AFile) { FRevisionFiles.remove(RevisionKey(AFile)); }

private:
    static QString RevisionKey(const QString& AFile);
    bool FIsShowProjectManagerDlg = false;
    QHash<QString, bool> FRevisionFiles;   // file -> edited since it was downloaded
    std::unique_ptr<TCloudProjectNet> FNetManager;
};

TWireCloudProjectManager* CloudProjectManager();

// The file a cloud download goes to (empty: cancelled). The user picks it; tests answer it.
std::function<QString(const QString& AProposedName)>& SelectCloudDownloadFileHook();
