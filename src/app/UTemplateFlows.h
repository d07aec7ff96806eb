#pragma once
// Templates, hand-off and updates in the main window (the commands are online's own,
// online/UTemplateCommands.h): their logo-menu entries; the update manager, whose checked
// download is shown in its folder, never run; the sample projects; and the first-show
// tasks: the template categories at once, the update check 800 ms later.
#include <QObject>

#include "online/UTemplateCommands.h"

class QMenu;
class TFrm_Main;

class TTemplateFlows final : public QObject, public ITemplateCommandHost {
    Q_OBJECT
public:
    explicit TTemplateFlows(TFrm_Main& AWindow);

    // Makes the update manager (before the template commands are registered).
    void CreateUpdateManager();
    // The upload commands' entries, before the logo menu's exit entry.
    void AddTemplateMenuEntries(QMenu* AMenu);
    void StartTemplateTasks();
    // The sample-projects dialog; the chosen sample opens as a new project without a file.
    void ShowSampleProjects();

    // ITemplateCommandHost
    QWidget* CommandWindow() override;
    TUpdateManager* UpdateManager() const override { return FUpdateManager; }

private:
    TFrm_Main& FWindow;
    TUpdateManager* FUpdateManager = nullptr;
};
