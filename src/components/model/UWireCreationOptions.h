#pragma once
// The component options a run of creations reads. A page load makes thousands of
// components for one page layer on one thread: the walk takes the layer's options once,
// and each component it makes reads them here instead of asking the layer again.
#include <memory>

class IPageWorkerLayer;
struct TComponentOptions;

class TCreationOptionsScope {
public:
    explicit TCreationOptionsScope(IPageWorkerLayer* ALayer);
    ~TCreationOptionsScope();
    TCreationOptionsScope(const TCreationOptionsScope&) = delete;
    TCreationOptionsScope& operator=(const TCreationOptionsScope&) = delete;

    // The options of the innermost scope on this thread when it was opened for ALayer;
    // null otherwise (the caller then asks the layer).
    static const TComponentOptions* Held(const IPageWorkerLayer* ALayer);

private:
    TCreationOptionsScope* FOuter;
    const IPageWorkerLayer* FLayer;
    std::shared_ptr<const TComponentOptions> FOptions;
};
