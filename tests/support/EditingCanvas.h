#pragma once
// An editing canvas shown offscreen: a scroll area of the given size holding a page worker
// for projects of the platform, as the window makes one.
#include <QSize>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

namespace testsupport {

// The worker belongs to the area.
TWirePageWorker* MakeEditingCanvas(std::unique_ptr<TWirePageWorkScrollArea>& AArea, TWirePlatform APlatform,
                                   QSize AViewSize = QSize(800, 600), QSize ADefaultPageSize = QSize(1024, 768));

} // namespace testsupport
