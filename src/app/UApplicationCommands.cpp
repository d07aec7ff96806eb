/*
 * Registers the application-wide commands in the catalogue: sign-in, web pages, dialogs, panels,
 * text replacement, saving under another name and component fragments. Commands that need no page
 * are first gathered by name as plain callables, then wrapped in one loop that drops the command
 * context. Those that depend on the page, project or selection are added one by one, with a state
 * test and the signals that go with it. They all reach the window through the host interface,
 * whose pointer they keep, so the host must outlive the registered commands.
 */
#include "app/UApplicationCommands.h"

#include "app/FormMain.h"
#include "app/FormShortCuts.h"
#include "app/FormSmallDialogs.h"
#include "app/FormTextSearchAndReplace.h"
#include "app/UComFragment.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UMainManager.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"

#include "PCommon/Access/UUserManager.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

#include <QAction>
#include <QFileDialog>
#include <functional>
#include <map>

void RegisterApplicationCommands(TCommandCatalogue& ACatalogue, IApplicationCommandHost& AHost)
{
    IApplicationCommandHost* host = &AHost;
    // Keyed by name, so a name assigned twice would keep only its later callable, and the loop
    // below adds the commands in name order, not in the order written here.
    std::map<QString, std::function<void()>> commands;
    commands["Act_CleanRecent"] = [host] {
        // The list is emptied before the menu is rebuilt, so the rebuilt menu no longer finds the
        // old entries.
        HistoryProjectManager()->CleanAll();
        host->RebuildRecentMenu();
    };
    // A team project saved as a personal project file of its own.
    commands["Act_EnterpriseExportMP"] = [host] { host->SaveTeamProjectAsPersonal(); };
    commands["Act_Login"] = [host] {
        TUserManager* users = UserManager();
        // The login action is hidden only after a successful check. TAccountFlows shows it again
        // at sign-out.
        if (users && users->CheckLogin(true))
            if (QAction* login = host->Action(QStringLiteral("Act_Login")))
                login->setVisible(false);
    };
    // The addresses follow the language's region, so each is read when the command runs.
    const auto page = [](TWireAddress AAddress) {
        // Calling page() only stores which address is wanted. The lookup happens inside the
        // returned callable, and an empty address makes the command do nothing.
        return [AAddress] {
            if (const QString url = WireAddress(AAddress); !url.isEmpty())
                ShellOpenEx(url, false);
        };
    };
    commands["Act_Tutorial"] = page(TWireAddress::MainHelp);
    commands["Act_Support"] = page(TWireAddress::Support);
    commands["Act_Blog"] = page(TWireAddress::Blog);
    commands["Act_HomePage"] = page(TWireAddress::Website);
    commands["Act_Sample"] = page(TWireAddress::Sample);
    commands["Act_Slack"] = page(TWireAddress::SupportPage);
    commands["Act_Facebook"] = page(TWireAddress::SocialPage1);
    commands["Act_LinkedIn"] = page(TWireAddress::SocialPage2);
    commands["Act_ImportSketch"] = page(TWireAddress::ImportSketchHelp);
    commands["Act_CloudProjectHelp"] = page(TWireAddress::CloudProjectHelp);
    // The team help page is the signed-in user's own.
    commands["Act_EnterpriseHelp"] = [] {
        TUserInfo* user = UserManager() ? UserManager()->CurrentUser() : nullptr;
        // The address is a pattern filled with the user's FSID, so without a user, with an empty
        // FSID or before the URL helper is built there is nothing to open.
        if (!user || user->FSID.isEmpty() || !TURLHelper::IsBuilt())
            return;
        const QString pattern = WireAddress(TWireAddress::EnterpriseTeamHelp);
        if (!pattern.isEmpty())
            ShellOpenEx(FormatURL(pattern, {user->FSID}), false);
    };
    // The application's dialogs and panels.
    commands["Act_shortCuts"] = [host] {
        // The dialog lives on the stack and exec() blocks until it closes, so it is gone when the
        // command returns. The other dialogs here work the same way.
        TFrm_ShortCuts dialog(host->CommandWindow());
        dialog.exec();
    };
    commands["Act_Display_Setting"] = [host] { host->ShowAppSettings(); };
    commands["Act_Display_ProjectPanel"] = [host] { host->SwitchFuncPanel(TFuncPanelType::fpProject); };
    commands["Act_Display_Help"] = [host] {
        // Works as a toggle: from the help panel it goes to the project panel, and from any other
        // panel to help.
        host->SwitchFuncPanel(host->CurrentFuncPanelType() == TFuncPanelType::fpHelp ? TFuncPanelType::fpProject
                                                                                     : TFuncPanelType::fpHelp);
    };
    commands["Act_About"] = [host] {
        TFrm_About dialog(host->CommandWindow());
        dialog.exec();
    };
    commands["Act_WireWechat"] = [host] {
        TFrm_WireWechat dialog(host->CommandWindow());
        dialog.exec();
    };
    commands["Act_UserFeedback"] = [host] {
        // Feedback names its sender: without a signed-in user the login comes first.
        if (!UserManager()->CheckLogin(true))
            return;
        TFrm_UserFeedback dialog(host->CommandWindow());
        // Read after the login check, so a user who has only just signed in is the one handed
        // over.
        dialog.SetUserInfo(UserManager()->CurrentUser());
        dialog.exec();
    };
    commands["Act_ShowPropWindow"] = [] {}; // the status bar's button carries no command
    for (auto& [name, run] : commands) {
        TWindowCommand command;
        command.Name = name;
        // Moving the callable leaves an empty one in the map, which is not used again. The wrapper
        // ignores the context, and no State is set for these commands.
        command.Run = [run = std::move(run)](const TCommandContext&) { run(); };
        ACatalogue.Add(std::move(command));
    }

    using S = TCommandSignal;
    TWindowCommand replace;
    replace.Name = QStringLiteral("Act_Replace");
    replace.Run = [host](const TCommandContext& C) {
        // Repeats the test made by State, so that a run which reaches this point without a page
        // worker or project opens no dialog.
        if (!C.Worker || !C.Project)
            return;
        TFrm_TextSearchAndReplace dialog(host->CommandWindow());
        dialog.SetPageWorker(C.Worker);
        dialog.SetProjectManager(C.Project);
        dialog.exec();
    };
    replace.State = [](const TCommandContext& C) { return TCommandState::On(C.Worker && C.Project); };
    replace.Follows = S::Page;
    ACatalogue.Add(std::move(replace));

    // A team project is saved on the team's server only.
    TWindowCommand saveAs;
    saveAs.Name = QStringLiteral("Act_ProjectSaveAs");
    saveAs.Run = [host](const TCommandContext& C) {
        if (C.Worker && C.Worker->CurrentPage()) {
            // The page's components are stored first, so that the saved file holds the current
            // edits. The undo manager is marked as saved only when SaveAs returns true; after a
            // cancelled or failed save the project still counts as changed. The caption is
            // refreshed either way.
            C.Worker->SavePageComsData(true);
            if (MainManager().ProjectAction().SaveAs())
                C.Worker->GetUndoManager()->SetProjectSaveState();
            host->UpdateCaption();
        }
    };
    // All three conditions must hold: a worker with a personal project enables the command, while
    // the same worker with a team project disables it.
    saveAs.State = [](const TCommandContext& C) { return TCommandState::On(C.Worker && C.Project && !C.TeamProject); };
    saveAs.Follows = S::Page;
    ACatalogue.Add(std::move(saveAs));

    // Fragments: the selection written to a file, and a file's components placed at the menu's point.
    const auto fragment = [host](TWirePageWorker* AWorker) {
        // Each run gets a fresh fragment object. The returned pointer is a temporary in the
        // command's statement, so the object lives until the export or import call has finished.
        auto f = std::make_unique<TComFragment>();
        f->SetPageWorker(AWorker);
        f->SelectOpenFile = [host](const QString& AFilter) {
            // A selector set in MainFormDialogs takes the place of Qt's file dialog. It is looked
            // up at each call, so one set after registration still takes effect.
            return MainFormDialogs().SelectOpenFile ? MainFormDialogs().SelectOpenFile(AFilter)
                                                    : QFileDialog::getOpenFileName(host->CommandWindow(), QString(), QString(), AFilter);
        };
        f->SelectSaveFile = [host](const QString& AFilter, const QString& AProposed) {
            return MainFormDialogs().SelectSaveFile ? MainFormDialogs().SelectSaveFile(AFilter, AProposed)
                                                    : QFileDialog::getSaveFileName(host->CommandWindow(), QString(), AProposed, AFilter);
        };
        return f;
    };
    const TCommandSignals selection = TCommandSignals(S::Selection) | S::ActiveGroup | S::Page;
    // Export needs at least one selected component: a count of 0 disables it and 1 enables it.
    // Hence it is tied to the selection and active group signals as well as the page.
    ACatalogue.AddOnPage(QStringLiteral("Act_ExportControlFragment"),
                         [fragment](const TCommandContext& C) { fragment(C.Worker)->ExportFragment(); },
                         [](const TCommandContext& C) { return TCommandState::On(C.Count() > 0); }, selection);
    // Import needs only a page worker, not a selection, so the page signal is enough. The drop
    // point is asked of the host when the command runs.
    ACatalogue.AddOnPage(QStringLiteral("Act_ImportControlFragment"), [host, fragment](const TCommandContext& C) {
        fragment(C.Worker)->ImportFragment(host->PageMenuScreenPoint());
    }, [](const TCommandContext& C) { return TCommandState::On(C.Worker != nullptr); }, S::Page);
}
