#pragma once
// The user's side of project backups: the backups dialog (browse the backups of the open
// project or of every project, see a backup's pages, restore it or write it out as a new
// project file), the clean-up dialog (delete whole projects' backups) and the size check
// that offers the clean-up once the backup folder outgrows the limit in the options.
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Pages/UWireBackup.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

class TFrmProjectHistory : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrmProjectHistory(QWidget* AOwner = nullptr);
    ~TFrmProjectHistory() override;

    TBackupManager* HistoryManager() const { return FHistoryManager; }
    // Lists that manager's backups (a manager of all projects starts its scan here).
    void SetHistoryManager(TBackupManager* AValue);
    // The backup chosen; none while nothing is chosen.
    std::shared_ptr<TBackupEntry> CurrentHistoryEntry() const { return FCurrentProjectHistoryEntry; }

    // The save dialog of "Save As" (proposed path in, chosen path out, empty: cancelled);
    // tests answer it.
    static std::function<QString(const QString& AProposedPath)>& SaveAsChooser();

    QWidget* Rct_None() const { return FRct_None; }
    QLabel* Lab_None() const { return FLab_None; }
    QWidget* Lay_Content() const { return FLay_Content; }
    QWidget* Layout4() const { return FLayout4; }
    QComboBox* Cmb_SwitchProject() const { return FCmb_SwitchProject; }
    QLabel* Txt_Name() const { return FTxt_Name; }
    QLabel* Txt_Info() const { return FTxt_Info; }
    QListWidget* Lst_HistoryRecord() const { return FLst_HistoryRecord; }
    QLabel* Lab_BackupProperites() const { return FLab_BackupProperites; }
    QListWidget* Lst_HistoryThumb() const { return FLst_HistoryThumb; }
    QPushButton* Btn_Help() const { return FBtn_Help; }

    void Btn_OkClick();

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    void FormKeyDown(int AKey, const QString& AText, Qt::KeyboardModifiers AShift) override;
    void FormMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF& APos) override;

private:
    void FillDialog();
    void ListEntries(const TBackupEntryList& AEntries);
    void SelectRecord(int ARow);
    bool SaveAs();
    const TBackupEntryList* ShownEntries() const;

    TBackupManager* FHistoryManager = nullptr;
    std::shared_ptr<TBackupEntry> FCurrentProjectHistoryEntry;
    bool FIsShow = false;
    bool FIsLoading = false;
    QString FDateFormat;

    QWidget* FRct_None = nullptr;
    QProgressBar* FIndicator = nullptr;
    QLabel* FLab_None = nullptr;
    QWidget* FLay_Content = nullptr;
    QWidget* FLayout4 = nullptr;
    QLabel* FLab_Project = nullptr;
    QComboBox* FCmb_SwitchProject = nullptr;
    QLabel* FTxt_Name = nullptr;
    QLabel* FTxt_Info = nullptr;
    QListWidget* FLst_HistoryRecord = nullptr;
    QLabel* FLab_BackupProperites = nullptr;
    QListWidget* FLst_HistoryThumb = nullptr;
    QPushButton* FBtn_Help = nullptr;
};

class TFrmCleanBackup : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrmCleanBackup(QWidget* AOwner = nullptr);
    ~TFrmCleanBackup() override;

    // When set, only the open project is listed.
    TProjectManager* ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager* AValue) { FProjectManager = AValue; }

    QListWidget* List() const { return FList; }
    QCheckBox* Chk_SelectAll() const { return FChk_SelectAll; }
    QLabel* Lab_Empty() const { return FLab_Empty; }
    QWidget* BusyPanel() const { return FBusy; }
    // The project's name, its latest backup's date text and whether it is to be cleaned.
    QString ItemName(int ARow) const;
    QString ItemDate(int ARow) const;
    bool ItemChecked(int ARow) const;

    void Btn_CleanClick();

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void FillList();
    void SetBusy(bool AValue, const QString& AText);

    std::unique_ptr<TBackupManager> FHistoryManager;
    TProjectManager* FProjectManager = nullptr;
    QList<TBackupEntryList> FProjects;   // one row's backups each, newest first
    bool FStarted = false;
    QListWidget* FList = nullptr;
    QCheckBox* FChk_SelectAll = nullptr;
    QLabel* FLab_Empty = nullptr;
    QWidget* FBusy = nullptr;
    QLabel* FLab_Busy = nullptr;
};

// The prompt of the size check: clean up now, or not; and never again.
class TFrmCheckAlert : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrmCheckAlert(QWidget* AOwner = nullptr);

    QLabel* Text() const { return FText; }
    QCheckBox* Chk_NoAlert() const { return FChk_NoAlert; }
    QPushButton* Lab_MoreClean() const { return FLab_MoreClean; }

protected:
    void InitStringResource() override;

private:
    QLabel* FText = nullptr;
    QPushButton* FImg_Help = nullptr;
    QCheckBox* FChk_NoAlert = nullptr;
    QPushButton* FLab_MoreClean = nullptr;
};

// The backups dialog for the open project (or, without one, for every project). A backup
// chosen there is restored: over the open personal project (true is returned: the caller
// shows the project again), else written out as a project file whose path goes to
// APathProc.
bool ShowBackupHistory(TProjectManager* AManager, const std::function<void(const QString& APath)>& APathProc);
// The clean-up dialog, for the open project only when one is given.
void ShowCleanBackupDialog(TProjectManager* AManager);

class TBackupUtils {
public:
    // Measures the backup folder on a thread of its own and, once it holds at least the
    // limit of the options, asks on the main thread whether to clean up.
    static void CheckBackupDiskSizeAndClean();
    // How help pages open; tests replace it.
    static std::function<void(const QString& AURL)>& HelpPageOpener();
};
