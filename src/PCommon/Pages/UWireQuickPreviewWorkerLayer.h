#pragma once
// Stands in for the editing canvas towards the components of a page that is shown but
// not edited (the page flow chart's thumbnails): the page's components are built from the
// page XML on the worker thread and painted there; the layer receives the picture.
#include <QImage>
#include <QObject>
#include <QSize>
#include <functional>
#include <memory>
#include <pugixml.hpp>

#include "components/model/UWirePageDocument_new.h"
#include "components/model/UWorkerInterface.h"

class TWirePage;
class TWireAbstractComCreator;
class TWirePageLayerQuickPreviewCreator;

// What the layer's components see of the page: values copied on the main thread when the
// page is given, so that the worker never reads the live page document.
class TQuickPreviewPageLayer : public IPageWorkerLayer, public ::TWirePageDocument {
public:
    TQuickPreviewPageLayer();
    ~TQuickPreviewPageLayer() override;
    void Assign(TWirePage* APage, const ::TWirePageDocument* ADocument);

    // IPageWorkerLayer
    bool GetIsPreview() const override { return false; }
    TWirePlatform GetPageDocumentPlatform() const override;
    ::TWirePageDocument* GetPageDocument() const override;
    float GetScaleValue() const override { return 1.0f; }
    IWorkerEditor* GetWorkerEditor() const override;
    TWirePage* GetCurrentPage() const override { return FPage; }

    // TWirePageDocument
    TWireScreenOrientation GetScreenOrientation() const override { return FOrientation; }
    QSize PageSize() const override { return FPageSize; }
    TWirePlatform GetWirePlatform() const override { return FPlatform; }
    int FontSize() const override { return FFontSize; }
    QString FontFamily() const override { return FFontFamily; }

    bool HasDocument() const { return FHasDocument; }

private:
    TWirePage* FPage = nullptr;
    bool FHasDocument = false;
    TWireScreenOrientation FOrientation = TWireScreenOrientation::WoPortrait;
    QSize FPageSize;
    TWirePlatform FPlatform = TWirePlatform::WtMobile;
    int FFontSize = 0;
    QString FFontFamily;
    std::unique_ptr<IWorkerEditor> FEditor;
};

class TWireQuickPreviewWorkerLayer : public QObject {
    Q_OBJECT
public:
    explicit TWireQuickPreviewWorkerLayer(QObject* AOwner = nullptr);
    ~TWireQuickPreviewWorkerLayer() override;

    // Remembers the page and copies what its components ask of it (main thread).
    void LoadPageData(TWirePage* APage, const ::TWirePageDocument* ADocument = nullptr);
    // Starts building the page's components on the worker (one load per layer).
    void StartCreateComponent(const pugi::xml_document& AXmlDocument);
    // A build that has not started is withdrawn (the load-done event fires at once); a
    // running one goes on to its end.
    void StopCreateComponent();

    IPageWorkerLayer* PageLayer() const { return FPageLayer.get(); }
    QSize LayerSize() const { return FLayerSize; }
    // The picture's size; the page size when not set.
    void SetImageSize(const QSize& ASize) { FImageSize = ASize; }
    bool IsLoading() const { return FCreator != nullptr; }
    // The picture of the last build (null until one finished).
    QImage Image() const { return FImage; }
    int ComponentCount() const { return FComponentCount; }
    QString Failure() const { return FFailure; }

    // Fired on the main thread when the components were built and painted.
    std::function<void(TWireQuickPreviewWorkerLayer* ASender)> OnLoadDoneEvent;

private:
    void LoadDone(TWireAbstractComCreator* ASender);

    std::shared_ptr<TQuickPreviewPageLayer> FPageLayer;
    std::unique_ptr<TWirePageLayerQuickPreviewCreator> FCreator;
    // A creator whose load ended waits here: it may still be on the call stack.
    std::unique_ptr<TWirePageLayerQuickPreviewCreator> FFinishedCreator;
    QSize FLayerSize;
    QSize FImageSize;
    QImage FImage;
    int FComponentCount = 0;
    QString FFailure;
};
