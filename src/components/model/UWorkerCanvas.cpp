#include "components/model/UWorkerCanvas.h"

IPageWorkerCanvas* WorkerCanvas(const TWireComponent* ACom)
{
    return ACom ? dynamic_cast<IPageWorkerCanvas*>(ACom->PageLayer()) : nullptr;
}
