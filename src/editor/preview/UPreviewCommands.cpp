/*
 * Adds two window commands to the catalogue whose actions go to the host, the preview command also
 * carrying a state test that needs a current page and a startable host.
 */
#include "editor/preview/UPreviewCommands.h"

#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UWirePageWorker.h"

void RegisterPreviewCommands(TCommandCatalogue& ACatalogue, IPreviewCommandHost& AHost)
{
    // The lambdas copy this pointer, so the host must live as long as the commands can run.
    IPreviewCommandHost* host = &AHost;
    TWindowCommand preview;
    preview.Name = QStringLiteral("Act_Preview");
    preview.Run = [host](const TCommandContext&) { host->RunPreviewCommand(); };
    // One run at a time, and the next only once the last has wound down.
    preview.State = [host](const TCommandContext& C) {
        return TCommandState::On(C.Worker && C.Worker->CurrentPage() && host->PreviewStartable());
    };
    preview.Follows = TCommandSignal::Page;
    ACatalogue.Add(std::move(preview));

    TWindowCommand full;
    full.Name = QStringLiteral("Act_FullScreen");
    full.Run = [host](const TCommandContext&) { host->ToggleFullScreen(); };
    full.RunsInPreview = true;
    ACatalogue.Add(std::move(full));
}
