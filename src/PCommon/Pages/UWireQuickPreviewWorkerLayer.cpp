/*
 * Builds a page preview from XML through a creator object and keeps its image, component count and
 * failure. LoadPageData takes a snapshot of the page's settings into a new layer,
 * StartCreateComponent passes that layer to a new creator, and LoadDone collects the results and
 * raises the event. LoadPageData therefore has to come before the start.
 */
#include "PCommon/Pages/UWireQuickPreviewWorkerLayer.h"

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireComCreator.h"
#include "PCommon/Pages/UWireNoneEditor.h"
#include "PCommon/Pages/UWirePageDocument.h"

#include <cmath>

// ---- TQuickPreviewPageLayer ----

TQuickPreviewPageLayer::TQuickPreviewPageLayer() : FEditor(std::make_unique<TWireNoneEditor>()) {}
TQuickPreviewPageLayer::~TQuickPreviewPageLayer() = default;

void TQuickPreviewPageLayer::Assign(TWirePage* APage, const ::TWirePageDocument* ADocument)
{
    FPage = APage;
    if (!ADocument && APage)
        ADocument = APage->PageDocument();
    // Without a document the old values stay in the fields, but this flag hides them: the platform
    // then reads as WtMobile and GetPageDocument gives null.
    FHasDocument = ADocument != nullptr;
    if (!ADocument)
        return;
    FOrientation = ADocument->GetScreenOrientation();
    FPageSize = ADocument->PageSize();
    FPlatform = ADocument->GetWirePlatform();
    FFontSize = ADocument->FontSize();
    FFontFamily = ADocument->FontFamily();
}

TWirePlatform TQuickPreviewPageLayer::GetPageDocumentPlatform() const
{
    return FHasDocument ? FPlatform : TWirePlatform::WtMobile;
}

::TWirePageDocument* TQuickPreviewPageLayer::GetPageDocument() const
{
    // The layer is itself the page document, so it hands out its own address.
    return FHasDocument ? const_cast<TQuickPreviewPageLayer*>(this) : nullptr;
}

IWorkerEditor* TQuickPreviewPageLayer::GetWorkerEditor() const
{
    return FEditor.get();
}

// ---- TWireQuickPreviewWorkerLayer ----

TWireQuickPreviewWorkerLayer::TWireQuickPreviewWorkerLayer(QObject* AOwner)
    : QObject(AOwner), FPageLayer(std::make_shared<TQuickPreviewPageLayer>())
{
}

TWireQuickPreviewWorkerLayer::~TWireQuickPreviewWorkerLayer()
{
    // A build still waiting is withdrawn; one that runs finishes on its own data.
    if (FCreator) {
        // The callback captures this object, so it is cleared before the stop; a late call would
        // reach a destroyed layer.
        FCreator->OnLayerAfterLoaded = nullptr;
        FCreator->StopLoadPageLayer();
    }
}

void TWireQuickPreviewWorkerLayer::LoadPageData(TWirePage* APage, const ::TWirePageDocument* ADocument)
{
    auto layer = std::make_shared<TQuickPreviewPageLayer>();
    layer->Assign(APage, ADocument);
    // Replaced, not refilled: a running build shares the previous layer and keeps its data
    // unchanged.
    FPageLayer = layer;
    if (layer->HasDocument())
        FLayerSize = layer->PageSize();
}

void TWireQuickPreviewWorkerLayer::StartCreateComponent(const pugi::xml_document& AXmlDocument)
{
    FCreator = std::make_unique<TWirePageLayerQuickPreviewCreator>();
    FCreator->ImageSize = FImageSize;
    FCreator->OnLayerAfterLoaded = [this](TWireAbstractComCreator* s) { LoadDone(s); };
    FCreator->CreatePageLayerComponent(FPageLayer, AXmlDocument);
}

void TWireQuickPreviewWorkerLayer::StopCreateComponent()
{
    if (FCreator)
        FCreator->StopLoadPageLayer();
}

void TWireQuickPreviewWorkerLayer::LoadDone(TWireAbstractComCreator*)
{
    if (!FCreator)
        return;
    FImage = FCreator->Image();
    FComponentCount = FCreator->ComponentCount();
    FFailure = FCreator->Failure();
    // The creator may still be on the call stack: kept until the next load or the layer's end.
    FFinishedCreator = std::move(FCreator);
    // Raised last, with the results stored and FCreator empty, so a handler can read them or start
    // the next build.
    if (OnLoadDoneEvent)
        OnLoadDoneEvent(this);
}

#include "moc_UWireQuickPreviewWorkerLayer.cpp"
