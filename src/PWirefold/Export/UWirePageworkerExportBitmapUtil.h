#pragma once
// Pictures of pages and components outside the live canvas: the page image (cache,
// exports, printing) and component and selection pictures. The algorithms work on an
// ISnapshotSubject, so that the page loaded in the editor and a page built offscreen from
// its XML on a render thread are drawn by the same code.
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "editor/canvas/UWireShellFrame.h"

class QPainter;
class TWireComponent;
class TWireGroup;
class TWireRootGroup;
class TWirePageWorker;

enum class TWireImageUseType { UsOther, UsHtml, UsPng, UsPreview };

// The options of a page or component snapshot.
class TExportOptions {
public:
    TBitmapType BitmapType() const { return FBitmapType; }
    // A JPEG target has no transparency.
    void SetBitmapType(TBitmapType AValue);
    bool IsTransparentBackground() const { return FBitmapType != TBitmapType::BtJPG && FIsTransparentBackground; }
    void SetIsTransparentBackground(bool AValue) { FIsTransparentBackground = FBitmapType != TBitmapType::BtJPG && AValue; }
    TWireImageUseType UseType = TWireImageUseType::UsOther;

    float Scale = 1.0f;
    // Target width in pixels of mobile and pad pages; 0 = by Scale.
    float Width = 0;
    bool IsIncludeDeviceShell = false;
    bool IsIncludeBorderLine = true;
    bool IsIncludeOverBoundsComs = false;
    bool IsIncludeOverBoundsCommentComs = false;
    bool IsIncludeCommentComs = true;
    QString Watermark;
    TBounds Margin;  // left, top, right, bottom
    bool IsExportValidRect = true;
    TShellOS ShellOS = TShellOS::SoAndroid;
    TShellDrawMode ShellDrawMode = TShellDrawMode::SmWireframe;

private:
    TBitmapType FBitmapType = TBitmapType::BtPNG;
    bool FIsTransparentBackground = true;
};

// A component's picture with its place in its parent.
class TWireComSnapBmpData {
public:
    TWireComSnapBmpData(QImage ABitmap, QPointF APoint) : Bitmap(std::move(ABitmap)), Point(APoint) {}
    QImage Bitmap;
    QPointF Point;
};

// What a page snapshot draws: the page loaded in the editor, or one built offscreen.
class ISnapshotSubject {
public:
    virtual ~ISnapshotSubject() = default;
    virtual TWireRootGroup* SnapRootGroup() const = 0;
    // The page itself, in worker coordinates of its content (origin 0, 0).
    virtual QRectF SnapPageArea() const = 0;
    // The worker with its shell frame.
    virtual QRectF SnapWorkerRect() const = 0;
    virtual TBounds SnapShellPadding() const = 0;
    virtual TWirePlatform SnapPlatform() const = 0;
    virtual TAlphaColor SnapPageBackground() const = 0;
    // Paints the device shell or window frame into ARect at the scale.
    virtual void SnapPaintShellFrame(QPainter& APainter, const QRectF& ARect, float AScale) = 0;
    // Before and after drawing: the subject hides and restores what it shows on screen only.
    virtual void SnapBegin() {}
    virtual void SnapEnd() {}
};

// One component's part in the effective area of a page image.
struct TSnapComBound {
    QRectF Bound;
    bool IsComment = false;
    bool IsInvisibleInteractive = false;
};

// Where a page image's parts land and how large it is.
struct TPageImageLayout {
    QRectF Output;       // O
    QPointF Origin;      // D: where the page's top-left lands (unscaled)
    QRectF PageArea;     // A after the moves
    QRectF ShellRect;    // S after placing
    float Scale = 1;     // k after the limits
    QSize PixelSize;
    // An empty web or blank page: the picture is only cleared and returned.
    bool IsEmptyOutput = false;
};

namespace ExportBitmap {
constexpr int MaxImageSide = 6000;
// The effective area V of a page image.
QRectF CalcEffectiveArea(TWirePlatform APlatform, const QRectF& APageArea, const QList<TSnapComBound>& AComs,
                         const TExportOptions& AOptions);
// Output rectangle, origin, scale and pixel size of a page image (steps 2 to 6).
TPageImageLayout CalcPageImageLayout(TWirePlatform APlatform, const QRectF& APageArea, const QRectF& AWorkerRect,
                                     const TBounds& APadding, const QRectF& AEffectiveArea,
                                     const TExportOptions& AOptions);
} // namespace ExportBitmap

class TExportBitmapUtil {
public:
    // One component at a scale; null for no component or on failure.
    static QImage SnapBitmap(TWireComponent* AControl, float AScale);
    // The selection at scale 1 (AScale is not applied); null when the union is empty.
    static QImage SnapBitmap(const QList<TWireComponent*>& AControls, bool AIgnoreInVisibleComs, float AScale);
    // Null unless the component is a comment component.
    static std::unique_ptr<TWireComSnapBmpData> SnapComBmpData(TWireComponent* ACom, float AScale);
    // The page image; AImgScale receives the scale applied after the size limit.
    // AOrigin receives where the page's top-left corner lies in the image, in pixels.
    static QImage SnapBitmapWithImg(ISnapshotSubject& ASubject, const TExportOptions& AOptions,
                                    float* AImgScale = nullptr, QPointF* AOrigin = nullptr);
    static QImage SnapBitmapWithImg(TWirePageWorker* APageWorker, const TExportOptions& AOptions,
                                    float* AImgScale = nullptr);
    // Hides the flags of every component of the group (recursing), or gives them the
    // worker option IsShowComLinkFlag.
    static void ChangeAdditionalVisible(TWireGroup* AGroup, bool AVisible);
};

// The whole-page picture of the page loaded in the worker (the worker's screenshot at a
// scale, pages of the HTML package); AOffset receives where the picture's origin lies in
// page coordinates. Failures are logged and raised again; the worker is put back first.
QImage SnapBitmapWithExport(TWirePageWorker* APageWorker, const TExportOptions& AOptions, QPointF* AOffset = nullptr);
// Points the worker's screenshot at a scale to SnapBitmapWithExport (called at start-up).
void RegisterExportSnapshotHooks();

// The page loaded in the page worker as a snapshot subject (main thread).
class TPageWorkerSnapshotSubject : public ISnapshotSubject {
public:
    explicit TPageWorkerSnapshotSubject(TWirePageWorker* AWorker) : FWorker(AWorker) {}
    TWireRootGroup* SnapRootGroup() const override;
    QRectF SnapPageArea() const override;
    QRectF SnapWorkerRect() const override;
    TBounds SnapShellPadding() const override;
    TWirePlatform SnapPlatform() const override;
    TAlphaColor SnapPageBackground() const override;
    void SnapPaintShellFrame(QPainter& APainter, const QRectF& ARect, float AScale) override;
    void SnapBegin() override;
    void SnapEnd() override;

private:
    TWirePageWorker* FWorker;
    bool FGrid = false;
};
