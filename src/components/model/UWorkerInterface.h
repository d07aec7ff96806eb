#pragma once
// What a component asks of the page layer it lives on, and what it tells the page
// editor. The editing canvas and the quick-preview layer implement the layer.
#include <QString>
#include <QStringList>
#include <memory>

#include "Tavren/UWireTypes.h"

class IPageWorkerCanvas;
class TWireComponent;
class TWirePage;
class TWirePageDocument;
struct TComponentOptions;

// Status of the page worker.
enum class TPageWorkerStatus { WsInitialling, WsNormal, WsLoadingPage, WsClearingPage, WsPreview, WsDestroy, WsChangePage };

// What changed on the page, as the page worker reports it.
enum class TPageContentChangedType { CcComCreated, CcComDeleted, CcComDeletedAll, CcComProperyChanged,
    CcContentPropChanged, CcUndo };

class IWorkerEditor {
public:
    virtual ~IWorkerEditor() = default;
    // Shows or hides one row of the property inspector.
    virtual void DisplayPropertiesInInspector(const QString& APropName, bool AIsShow, bool AIsUpdateAtOnce) = 0;
    // Enables or disables one row of the property inspector.
    virtual void EnabledPropertiesInInspector(const QString& APropName, bool AIsEnabled) = 0;
    // Redraws the selection handles (true after a selection change).
    virtual void UpdateSelection(bool AIsSelectionChanged) = 0;
    // Reports changed properties of a component (of the active group's selection when
    // ACom is none) to the property panel and marks the page content as changed.
    virtual void NotifyPropertiesChange(TWireComponent* ACom, const QStringList& APropNames, bool AForceUpdate) = 0;
};

class IPageWorkerLayer {
public:
    virtual ~IPageWorkerLayer() = default;
    virtual bool GetIsPreview() const = 0;
    virtual TWirePlatform GetPageDocumentPlatform() const = 0;
    // The page document, or none.
    virtual TWirePageDocument* GetPageDocument() const = 0;
    // The zoom, 1 = 100 %.
    virtual float GetScaleValue() const = 0;
    virtual IWorkerEditor* GetWorkerEditor() const = 0;
    // The canvas the layer is, or none. A layer that is one answers without a cast (asked
    // for every component at every paint of the overlay).
    virtual IPageWorkerCanvas* GetWorkerCanvas() const;
    virtual TWirePage* GetCurrentPage() const = 0;
    // The options the layer's components are built with, as one snapshot taken on the
    // main thread (by default the one published last).
    virtual std::shared_ptr<const TComponentOptions> GetComponentOptions() const;
};

// Implemented by objects (components) that live on a page layer, so that shared value
// objects can reach the layer of the component they belong to.
class IPageWorkerLayerOwner {
public:
    virtual ~IPageWorkerLayerOwner() = default;
    virtual IPageWorkerLayer* GetPageWorkerLayer() const = 0;
    virtual TWireComponent* GetOwnerComponent() = 0;
};
