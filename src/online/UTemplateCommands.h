#pragma once
// The template, hand-off and update commands: the open project uploaded as a template or
// a sample (the upload dialog, the template service, the address it answers opened in
// the browser) or to the hand-off service, and the check for updates.
class TCommandCatalogue;
class TUpdateManager;
class QWidget;

// What these commands ask of the window.
class ITemplateCommandHost {
public:
    virtual ~ITemplateCommandHost() = default;
    // The parent of the dialogs.
    virtual QWidget* CommandWindow() = 0;
    virtual TUpdateManager* UpdateManager() const = 0;
};

void RegisterTemplateCommands(TCommandCatalogue& ACatalogue, ITemplateCommandHost& AHost);
