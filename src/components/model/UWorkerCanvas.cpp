/*
 * Leads from a component through its page layer to the editing canvas.
 */
#include "components/model/UWorkerCanvas.h"

IPageWorkerCanvas* IPageWorkerLayer::GetWorkerCanvas() const
{
    // Sideways cast between unrelated interfaces; gives null when the object implements no canvas.
    return dynamic_cast<IPageWorkerCanvas*>(const_cast<IPageWorkerLayer*>(this));
}

IPageWorkerCanvas* WorkerCanvas(const TWireComponent* ACom)
{
    IPageWorkerLayer* layer = ACom ? ACom->PageLayer() : nullptr;
    return layer ? layer->GetWorkerCanvas() : nullptr;
}
