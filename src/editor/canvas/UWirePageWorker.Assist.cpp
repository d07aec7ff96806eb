// The assist tool bar of the page worker: made on the view on first use, refreshed with the
// selection frame, placed again after scrolling and zooming.
#include "editor/canvas/UComAssistToolbar.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

void TWirePageWorker::RefreshAssistToolbar()
{
    if (!FScrollArea || FWorkerStatus == TPageWorkerStatus::WsDestroy)
        return;
    if (!FAssistToolbar) {
        FAssistToolbar = new TAssistToolbar(FScrollArea->viewport(), this);
        connect(FAssistToolbar, &TAssistToolbar::ActionExecuted, this,
                [this](TAssistToolbar*, TWireComponent* ACom, TWireComAssistActionKind AKind) {
                    emit AssistActionExecuted(this, ACom, AKind);
                });
    }
    FAssistToolbar->Refresh();
}

void TWirePageWorker::HideAssistToolbar()
{
    if (FAssistToolbar)
        FAssistToolbar->HideSelf();
}

void TWirePageWorker::PlaceAssistToolbar()
{
    if (FAssistToolbar && FAssistToolbar->CanShow())
        FAssistToolbar->UpdatePos();
}

TAssistToolbar* TWirePageWorker::AssistToolbar() const
{
    return FAssistToolbar.data();
}

void TWirePageWorker::DeleteAssistToolbar()
{
    delete FAssistToolbar.data();
}
