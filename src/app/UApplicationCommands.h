#pragma once
// The application's own window commands: the recent list, the account, the help, support
// and web pages, the application's dialogs and panels, replace, save as, fragments, and a
// team project saved as a personal file.
#include <QPoint>
#include <QString>

class QAction;
class QWidget;
class TCommandCatalogue;

// The right column shows the property panels or the help frame.
enum class TFuncPanelType { fpProject, fpHelp };

// What the application's commands ask of the window.
class IApplicationCommandHost {
public:
    virtual ~IApplicationCommandHost() = default;
    virtual QWidget* CommandWindow() = 0;
    virtual QAction* Action(const QString& AName) const = 0;
    virtual void RebuildRecentMenu() = 0;
    virtual void UpdateCaption() = 0;
    virtual void ShowAppSettings() = 0;
    virtual void SwitchFuncPanel(TFuncPanelType AKind) = 0;
    virtual TFuncPanelType CurrentFuncPanelType() const = 0;
    // The open team project saved as a personal project file the user names.
    virtual void SaveTeamProjectAsPersonal() = 0;
    // Where the page menu was opened, on the screen.
    virtual QPoint PageMenuScreenPoint() const = 0;
};

void RegisterApplicationCommands(TCommandCatalogue& ACatalogue, IApplicationCommandHost& AHost);
