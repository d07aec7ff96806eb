#pragma once
// Page images of pages that are not on the canvas, drawn on render threads: each page is
// built from a copy of its XML and drawn by the same snapshot code as the live page. The
// images in flight are bounded by bytes, so that a project of large pages cannot fill the
// memory while the consumer is slower than the threads.
#include <QImage>
#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "PWirefold/Export/UWirePageworkerExportBitmapUtil.h"

namespace pugi {
class xml_document;
}
class QThreadPool;
class TQuickPreviewPageLayer;
class TWirePage;

// What a render thread needs of one page, copied on the main thread.
struct TPageRenderInput {
    QString PageID;
    QString Title;
    std::shared_ptr<const pugi::xml_document> Xml;
    std::shared_ptr<TQuickPreviewPageLayer> Layer;
    TShellPageFacts Shell;
    TWireScreenOrientation ProjectOrientation = TWireScreenOrientation::WoPortrait;
    QSize DefaultPageSize;
    // The shell colours of the canvas settings (used unless drawn with the default theme).
    bool IsShellFrameDrawDefault = false;
    TAlphaColor ShellFillColor = 0xFF666666;
    TAlphaColor ShellStrokeColor = 0xFF707070;
    // Why the page's document could not be read (the page is then drawn as a placeholder).
    QString LoadFailure;

    // Main thread: copies the page's document and what its components ask of the page.
    static TPageRenderInput FromPage(TWirePage* APage, const TWireProjectParams& AProject,
                                     const TWireWorkerParams* AParams = nullptr);
};

// A component drawn alone beside its page (for players that move it).
struct TPageRenderLayer {
    QString ComID;
    QImage Image;
    // The picture encoded on the render thread, when the renderer encodes.
    QByteArray Encoded;
    // Where it lies, in page coordinates.
    QRectF Bound;
    bool Visible = true;
    // Not -1: the component as a command leaves it (the command's number on its page).
    int State = -1;
};

struct TPageRenderResult {
    QString PageID;
    QImage Image;
    // The page picture encoded on the render thread, when the renderer encodes.
    QByteArray Encoded;
    std::vector<TPageRenderLayer> Layers;
    // What a renderer of its own adds about the page.
    QByteArray Data;
    float Scale = 1;
    // Where the page's top-left corner lies in the image, in pixels.
    QPointF Origin;
    // Set when the page could not be drawn: the image is then a placeholder.
    QString Failure;
    bool Failed() const { return !Failure.isEmpty(); }
};

// A page built from its XML on the calling thread, as a snapshot subject. Build raises when
// the page cannot be built.
class TOffscreenPageSubject : public ISnapshotSubject {
public:
    // Pages larger than this on a side are refused: they are no page a device or a window
    // shows, and building them costs far more than their capped picture is worth.
    static constexpr int MaxPageSide = 16384;

    explicit TOffscreenPageSubject(const TPageRenderInput& AInput);
    ~TOffscreenPageSubject() override;

    TWireRootGroup* SnapRootGroup() const override { return FRoot.get(); }
    QRectF SnapPageArea() const override { return QRectF(QPointF(0, 0), FPageSize); }
    QRectF SnapWorkerRect() const override { return QRectF(QPointF(0, 0), FWorkerSize); }
    TBounds SnapShellPadding() const override { return FPadding; }
    TWirePlatform SnapPlatform() const override { return FPlatform; }
    TAlphaColor SnapPageBackground() const override { return FBackground; }
    void SnapPaintShellFrame(QPainter& APainter, const QRectF& ARect, float AScale) override;

private:
    std::unique_ptr<TWireShellFrame> FShell;
    std::unique_ptr<TWireRootGroup> FRoot;
    QSizeF FPageSize;
    QSizeF FWorkerSize;
    TBounds FPadding;
    TWirePlatform FPlatform = TWirePlatform::WtMobile;
    TAlphaColor FBackground = 0xFFFFFFFF;
};

class TPageRenderPool {
public:
    // AThreads 0: min(ideal thread count, 8). AMaxBytesInFlight: the images drawn and not
    // yet handed to the consumer (at least one page is always in flight).
    explicit TPageRenderPool(int AThreads = 0, qint64 AMaxBytesInFlight = qint64(512) << 20);
    ~TPageRenderPool();

    int ThreadCount() const;
    using TConsumer = std::function<void(TPageRenderResult&& AResult)>;
    using TRenderer = std::function<TPageRenderResult(const TPageRenderInput& AInput, const TExportOptions& AOptions)>;
    // Draws every page and hands each result to AConsume on the calling thread, in the
    // order they finish. A page that fails gives a placeholder and a log line. ARenderer
    // draws one page on a render thread (RenderOne unless given). When AConsume or
    // ARenderer raises, the pages not yet started are dropped, the running ones finish,
    // and then the (first) error passes on: Render never returns while a page it started
    // is still being drawn.
    void Render(const std::vector<TPageRenderInput>& AInputs, const TExportOptions& AOptions, const TConsumer& AConsume,
                const TRenderer& ARenderer = nullptr);
    // The bytes of the largest page image the options can make of the page.
    static qint64 EstimateBytes(const TPageRenderInput& AInput, const TExportOptions& AOptions);
    // One page on the calling thread (what each render thread runs).
    static TPageRenderResult RenderOne(const TPageRenderInput& AInput, const TExportOptions& AOptions);
    // The grey picture with a cross that stands for a page that could not be drawn.
    static QImage Placeholder(const QSize& ASize);

    qint64 PeakBytesInFlight() const { return FPeakBytes; }

private:
    std::unique_ptr<QThreadPool> FPool;
    qint64 FMaxBytes;
    qint64 FPeakBytes = 0;
};
