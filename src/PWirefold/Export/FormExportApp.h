#pragma once
// The demo-package dialog behind the window's "Export to demo package": the target
// folder, the packages to write (Windows, macOS, Linux), whether to open the folder
// afterwards, the player's control panel and tool bar, and the scope.
#include "Libs/KvComs/UDialogForm.h"

#include <QPointer>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TProjectManager;

struct TExportAppOptions {
    QString FilePath;
    bool IsExportWin = false;
    bool IsExportMac = false;
    bool IsExportLinux = false;
    bool IsAfterOpenFloder = false;
    bool IsShowControllerPanel = false;
    bool IsShowPreviewTools = false;
    bool IsOnlyExportSelected = false;
};

class TFrmExportApp : public TFrm_Dialog {
    Q_OBJECT
public:
    // The folder chooser of Browse (empty: cancelled); tests answer it themselves.
    static std::function<QString()>& SelectFolderHook();

    explicit TFrmExportApp(QWidget* AOwner = nullptr);
    void SetProjectManager(TProjectManager* AProjectManager) { FProjectManager = AProjectManager; }
    // The choices, also stored in the export options.
    TExportAppOptions GetExportAppOptions();

    QLabel* label_export_position = nullptr;
    QLineEdit* edt_FilePath = nullptr;
    QPushButton* btn_OpenFile = nullptr;
    QCheckBox* chk_CompleteOpenFile = nullptr;
    QCheckBox* Chk_ExportWinExe = nullptr;
    QCheckBox* Chk_ExportMacApp = nullptr;
    QToolButton* Img_HelpMac = nullptr;
    QCheckBox* Chk_ExportLinuxApp = nullptr;
    QLabel* Lab_Tip = nullptr;
    QCheckBox* Chk_ShowPanel = nullptr;
    QCheckBox* Chk_ShowPreviewTools = nullptr;
    QLabel* Lab_ExportScope = nullptr;
    QRadioButton* RadioButton_AllProject = nullptr;
    QRadioButton* RadioButton_Selected = nullptr;

protected:
    void InitStringResource() override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void UpdateOk();
    void OkClick();
    // The package files the export would replace, joined by ",".
    QString ExistingPackages() const;

    QPointer<TProjectManager> FProjectManager;
};
