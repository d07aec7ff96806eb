#pragma once
// The "Options" dialog: the user settings on pages (edit, system, cloud sync), each change
// written into the options at once and handed to the open page, its work container and
// the project's backups. It has no OK or Cancel: a close button and a link that restores
// the defaults.
#include "Libs/KvComs/UDialogForm.h"
#include "Tavren/UWireTypes.h"

#include <functional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TKvComboColorBox;
class TProjectManager;
class TWireCacheManager;
class TWirePageWorker;
class TWirePageWorkContainer;

enum class TSettingType { StPage = 0, StPreview = 1, StSystem = 2, StSync = 3 };

// False on this system: the "Preview" page of older systems is not offered.
bool IsOldSystemPreviewPage();

class TFrmAppSetting : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrmAppSetting(QWidget* AOwner = nullptr);

    void SetPageWorker(TWirePageWorker* AValue);
    void SetPageWorkerContainer(TWirePageWorkContainer* AValue) { FPageWorkerContainer = AValue; }
    void SetProjectManager(TProjectManager* AValue) { FProjectManager = AValue; }
    // The page picture cache, cleared when the shell colours change.
    void SetPageImageCache(TWireCacheManager* AValue) { FPageImageCache = AValue; }
    std::function<void()> OnComLinkFlagVisibleChanged;

    void SwitchAppSetting(TSettingType APage);
    // Fills every control from the options and applies them.
    void LoadSettings();

    // What tests read and click.
    QListWidget* LstControl() const { return Lst_Control; }
    QWidget* Page(TSettingType AType) const;
    QCheckBox* Check(const char* AName) const;
    QComboBox* Combo(const char* AName) const;
    TKvComboColorBox* ColorBox(const char* AName) const;
    QRadioButton* Radio(const char* AName) const;
    QSpinBox* BackupInterval() const { return NumberEdit_BackupInternal; }
    QWidget* ShellGroup() const { return Lay_ShellFrame2; }
    QWidget* ShortcutTable() const { return Lay_ShortcutTable; }
    QPushButton* BtnClose() const { return Btn_Close; }
    QPushButton* LabRestoreDefault() const { return Lab_RestoreDefault; }
    QPushButton* BtnBackupClean() const { return Btn_SystemBackupClean; }
    QLabel* ShellGroupTitle() const { return Lab_ShellFrame2; }

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    // Entering the backup interval selects its whole text.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildEditPage();
    void BuildSystemPage();
    void BuildSyncPage();
    void Connect();
    // The options as they stand, handed to the open page (also after a reset).
    void ApplyAll();
    void ApplyShowGrid();
    void ApplyGridSize();
    void ApplyShell();
    void ApplyBackup();
    void UpdateEnabling();
    void Lab_RestoreDefaultClick();

    TWirePageWorker* FPageWorker = nullptr;
    TWirePageWorkContainer* FPageWorkerContainer = nullptr;
    TProjectManager* FProjectManager = nullptr;
    TWireCacheManager* FPageImageCache = nullptr;
    bool FLoading = false;

    QListWidget* Lst_Control = nullptr;
    QWidget* Lay_Pages = nullptr;
    QWidget* Lay_System = nullptr;
    QWidget* Lay_Sync = nullptr;
    QWidget* Lay_Preview = nullptr;
    QWidget* Lay_ShellFrame2 = nullptr;
    QLabel* Lab_ShellFrame2 = nullptr;
    QWidget* Lay_ShortcutTable = nullptr;
    QSpinBox* NumberEdit_BackupInternal = nullptr;
    QPushButton* Btn_SystemBackupClean = nullptr;
    QPushButton* Btn_Close = nullptr;
    QPushButton* Lab_RestoreDefault = nullptr;
    // Texts set in InitStringResource: the control and its message.
    std::vector<std::pair<QWidget*, int>> FTexts;
};
