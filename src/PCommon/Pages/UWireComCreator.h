#pragma once
// Builders of a page layer's components from the page XML. The quick-preview builder runs
// on the task executor's worker: it builds the page's component tree there without a
// scene, paints it into an image, frees it there, and hands only the image to the main
// thread.
#include <QImage>
#include <QPointer>
#include <QSize>
#include <functional>
#include <memory>
#include <pugixml.hpp>

#include "Tavren/UExecutor.h"
#include "components/model/UWorkerInterface.h"

class TWireGroup;

class TWireAbstractComCreator {
public:
    using TNotifyEvent = std::function<void(TWireAbstractComCreator* ASender)>;

    virtual ~TWireAbstractComCreator() = default;

    // Both must be given. The document is copied: the page may change meanwhile.
    void CreatePageLayerComponent(std::shared_ptr<IPageWorkerLayer> APageLayer, const pugi::xml_document& AXmlDocument);
    void StopLoadPageLayer() { DoStopLoadPageLayer(); }

    // Fired on the main thread (a call from another thread is handed over without waiting).
    void DispatchBeforeLoadEvent();
    void DispatchAfterLoadedEvent();

    TNotifyEvent OnLayerBeforeLoad;
    TNotifyEvent OnLayerAfterLoaded;

protected:
    virtual void DoCreatePageLayerComponent() = 0;
    virtual void DoStopLoadPageLayer() {}

    std::shared_ptr<IPageWorkerLayer> FPageLayer;
    std::shared_ptr<pugi::xml_document> FXmlDocument;
    // Dropped with the creator, so that a late hand-over finds nobody to call.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// Builds the children of a "controls"-like element into a group, depth-first in document
// order, as long as AKeepGoing answers true (checked between two components).
void BuildQuickPreviewChildren(TWireGroup* AGroup, const pugi::xml_node& AElement, IPageWorkerLayer* ALayer,
                               const std::function<bool()>& AKeepGoing, int ADepth = 0);

class TWirePageLayerQuickPreviewCreator : public TWireAbstractComCreator {
public:
    // The page's picture: the size (the page size when empty, else the page scaled to fit)
    // and the picture made by the last build.
    QSize ImageSize;
    QImage Image() const;
    int ComponentCount() const;
    // Set when the build failed (the picture then shows what was built).
    QString Failure() const;

protected:
    void DoCreatePageLayerComponent() override;
    void DoStopLoadPageLayer() override;

private:
    struct TResult;
    IWorkerTaskPtr FTask;
    std::shared_ptr<TResult> FResult;
};
