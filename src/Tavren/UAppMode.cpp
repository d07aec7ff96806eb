#include "Tavren/UAppMode.h"

#include <atomic>

namespace {
std::atomic<bool> gPreviewAppMode {false};
} // namespace

bool IsPreviewAppMode()
{
    return gPreviewAppMode.load();
}

void SetPreviewAppMode(bool AValue)
{
    gPreviewAppMode.store(AValue);
}
