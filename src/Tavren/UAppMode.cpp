#include "Tavren/UAppMode.h"

#include <atomic>

namespace {
std::atomic<bool> gPreviewAppMode {false};
// Written once at start-up, before any other thread runs.
TAppRestoreParams gRestoreParams;
} // namespace

bool IsPreviewAppMode()
{
    return gPreviewAppMode.load();
}

void SetPreviewAppMode(bool AValue)
{
    gPreviewAppMode.store(AValue);
}

TAppRestoreParams PreviewAppRestoreParams()
{
    return gRestoreParams;
}

void SetPreviewAppRestoreParams(const TAppRestoreParams& AParams)
{
    gRestoreParams = AParams;
}
