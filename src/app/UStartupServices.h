#pragma once
// The program's start: the registrations that come before everything, the hook through
// which every request to the services tells them who is calling, the hand-over of a
// project to the instance that holds it, and the main window's run.
#include "Tavren/Tavren.HttpUtils.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;
class TFontManager;

// Adds "clientversion", "system" and "lang" to every request for the service API
// (a URL that contains WireAddress(TWireAddress::ApiBase)); other requests pass unchanged. Raises nothing.
class TBeforeRequestCallback : public IBeforeRequestCallback {
public:
    // The language key by default comes from the language manager.
    explicit TBeforeRequestCallback(std::function<QString()> ALanguageKey = {});
    void BeforeRequest(TBaseRequest* ARequest) override;

private:
    std::function<QString()> FLanguageKey;
};

// Registers the before-request hook with the request group (once, at start-up).
void RegisterBeforeRequestCallback();
// Log folder "<user data>/logs", level Info for new loggers, this process's id.
void ConfigureLogging();
// The registrations before the language: logging, fonts, the request hook, the desktop
// project managers (with backups and the recent list) and the account dialogs.
void RegisterStartupServices();
// The program's yes/no box: true when the user answered Yes.
bool AskYesNoBox(const QString& AText);
// The save-as file dialog and the save-error box of the project managers.
void RegisterProjectUserInterface();
// The installed families a user may pick for text: every family but the icon fonts.
QStringList GetUsableFontFamilies(TFontManager* AFontManager);
bool LoadDefaultLanguage();
// When the first argument names a project file that another instance holds, that
// instance is asked to come forward and true is returned: this start ends there. The
// path is compared in its canonical form, so two spellings of one file are one project.
bool OpenInRunningInstance(const QStringList& AArguments);
// The lock that marks a running instance: "<runtime>/Tavren_Wirefold_…​.lock", taken
// without waiting and kept for the run; none when another instance holds it.
std::unique_ptr<QLockFile> TakeInstanceLock();
// Creates the main window, runs its initialisation (a failure shows its message, is
// reported and ends the process with code 1), shows it and runs the event loop.
int StartMainForm();
// At quit: cancels live requests and joins every background thread of the process.
void StopBackgroundThreads();
// The whole start, in order; the process's exit code.
int RunApplication();
// The editor's process from main() on: the application object, the files shipped for the
// user's data, data fill's resources, the instances' shared state, then RunApplication.
// AStarted runs once the application object exists (a harness that measures the start
// watches it from there).
int RunEditorProcess(int& argc, char** argv, const std::function<void()>& AStarted = {});
