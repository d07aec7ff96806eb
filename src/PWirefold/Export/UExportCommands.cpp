/*
 * Fills the command catalogue with the export, print and phone preview commands. AddExport wraps
 * each one's work in a common guard and pairs it with a rule that says when the command is
 * enabled. The rule and the guard are separate tests, so an enabled command can still do nothing
 * when the hub or its adapter is absent.
 */
#include "PWirefold/Export/UExportCommands.h"

#include "PCommon/Pages/UWirePages.h"
#include "PWirefold/Export/FormPrinter.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
using TWork = std::function<void(const TCommandContext&, TFunctionModules*)>;
using TRule = std::function<TCommandState(const TCommandContext&)>;

void AddExport(TCommandCatalogue& ACatalogue, IExportCommandHost* host, const char* AName, TWork AWork, TRule AState)
{
    TWindowCommand c;
    c.Name = QString::fromLatin1(AName);
    // The hub is fetched from the host at each run and not stored, so a command follows whatever
    // hub the host has at that moment.
    c.Run = [AWork, host](const TCommandContext& C) {
        TFunctionModules* hub = host->CommandFunctionModules();
        if (C.Worker && C.HasDocument && hub && hub->Adapter())
            AWork(C, hub);
    };
    c.State = std::move(AState);
    c.Follows = TCommandSignal::Page;
    ACatalogue.Add(std::move(c));
}
} // namespace

void RegisterExportCommands(TCommandCatalogue& ACatalogue, IExportCommandHost& AHost)
{
    // The lambdas keep this pointer, so AHost must outlive the catalogue's commands.
    IExportCommandHost* host = &AHost;
    const TRule withPage = [](const TCommandContext& C) { return TCommandState::On(C.Worker && C.Project); };
    const TRule withDocument = [](const TCommandContext& C) {
        return TCommandState::On(C.Worker && C.HasDocument);
    };
    AddExport(ACatalogue, host, "Act_ExportTree",
              [](const TCommandContext& C, TFunctionModules* F) { F->ExportTree(C.Host->CommandWindow()); },
              [](const TCommandContext& C) { return TCommandState::On(C.HasDocument); });
    AddExport(ACatalogue, host, "Act_ExportApp", [](const TCommandContext& C, TFunctionModules* F) {
        // The open page's components are saved into its data first, so that the export works on
        // the page as it stands in the editor.
        C.Worker->SavePageComsData(true);
        F->ExportApp(C.Host->CommandWindow());
    }, withPage);
    AddExport(ACatalogue, host, "Act_ExportHtml", [](const TCommandContext& C, TFunctionModules* F) {
        C.Worker->SavePageComsData(true);
        F->ExportHtml(C.Host->CommandWindow());
    }, withPage);
    AddExport(ACatalogue, host, "Act_ExportImages",
              [](const TCommandContext& C, TFunctionModules* F) { F->ExportPictures(C.Host->CommandWindow()); },
              withDocument);
    AddExport(ACatalogue, host, "Act_PrintCurrentPage", [](const TCommandContext& C, TFunctionModules* F) {
        F->Print(C.Host->CommandWindow(), TPrintType::PtCurrentPage);
    }, withDocument);
    AddExport(ACatalogue, host, "Act_PrintAllPages", [](const TCommandContext& C, TFunctionModules* F) {
        F->Print(C.Host->CommandWindow(), TPrintType::PtProject);
    }, withDocument);
    // The prototype on a phone: phone and tablet projects only.
    AddExport(ACatalogue, host, "Act_Run", [](const TCommandContext& C, TFunctionModules* F) {
        if (C.Active)
            F->StartMobilePreview(C.Host->CommandWindow());
    }, [](const TCommandContext& C) {
        // The rule looks at the platform alone; that a document is open is tested by AddExport's
        // guard, and an active window by the work itself.
        return TCommandState::On(C.Worker && IsMobilePlatform(C.Worker->ProjectParams().WirePlatform));
    });
}
