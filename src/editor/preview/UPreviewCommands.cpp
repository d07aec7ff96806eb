#include "editor/preview/UPreviewCommands.h"

#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UWirePageWorker.h"

void RegisterPreviewCommands(TCommandCatalogue& ACatalogue)
{
    TWindowCommand preview;
    preview.Name = QStringLiteral("Act_Preview");
    preview.Run = [](const TCommandContext& C) { C.Host->RunPreviewCommand(); };
    // One run at a time, and the next only once the last has wound down.
    preview.State = [](const TCommandContext& C) {
        return TCommandState::On(C.Worker && C.Worker->CurrentPage() && C.Host->PreviewStartable());
    };
    preview.Follows = TCommandSignal::Page;
    ACatalogue.Add(std::move(preview));

    TWindowCommand full;
    full.Name = QStringLiteral("Act_FullScreen");
    full.Run = [](const TCommandContext& C) { C.Host->ToggleFullScreen(); };
    full.RunsInPreview = true;
    ACatalogue.Add(std::move(full));
}
