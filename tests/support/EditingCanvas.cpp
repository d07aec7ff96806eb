/*
 * Builds a shown scroll area and a page worker inside it, handing the area to the caller's pointer
 * and returning the worker.
 */
#include "support/EditingCanvas.h"

namespace testsupport {

TWirePageWorker* MakeEditingCanvas(std::unique_ptr<TWirePageWorkScrollArea>& AArea, TWirePlatform APlatform,
                                   QSize AViewSize, QSize ADefaultPageSize)
{
    // Replaces any earlier area, so a worker got from that one must not be used afterwards.
    AArea = std::make_unique<TWirePageWorkScrollArea>();
    AArea->resize(AViewSize);
    AArea->show();
    TWireProjectParams params;
    params.WirePlatform = APlatform;
    params.FDefaultPageSize = ADefaultPageSize;
    auto* worker = new TWirePageWorker(AArea.get(), QSizeF(AViewSize), params);
    worker->setVisible(true);
    return worker;
}

} // namespace testsupport
