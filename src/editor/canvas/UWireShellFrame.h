#pragma once
// The device shell drawn around the page.
#include <QGraphicsObject>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QImage>
#include <QString>
#include <functional>

#include "Tavren/UWireTypes.h"
#include "editor/canvas/UPageWorkerParams.h"

class QTimer;
class TWirePage;

// Left and Top: the page's offset inside the shell; Right and Bottom: the shell's total
// extra width and height.
struct TBounds {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
};


// What the shell reads of its page, taken on the main thread so that a frame on a render
// thread can draw a page's shell without touching the page.
struct TShellPageFacts {
    bool Valid = false;
    TWireScreenOrientation Orientation = TWireScreenOrientation::WoPortrait;
    TWirePlatform Platform = TWirePlatform::WtMobile;
    QSize DefaultPageSize;
    QSize PageSize;
    TAlphaColor Background = 0xFFFFFFFF;
    QString Title;
    static TShellPageFacts Of(TWirePage* APage);
};

class TWireShellFrame : public QGraphicsObject {
    Q_OBJECT
public:
    TWireShellFrame(QGraphicsItem* AParent, TWireWorkerParams* AParams, TWirePlatform APlatform);
    ~TWireShellFrame() override;

    // Where the device pictures come from (by resource name); a null image when missing.
    using TPictureLoader = std::function<QImage(const QString& AName)>;
    static void SetPictureLoader(TPictureLoader ALoader);

    const TBounds& FramePadding() const { return FFramePadding; }
    QSizeF ShellSize() const { return FShellSize; }
    void SetShellSize(const QSizeF& AValue) { FShellSize = AValue; }
    // The page size inside the shell.
    QSizeF ContentSize() const { return FContentSize; }
    void SetContentSize(const QSizeF& AValue);
    QRectF ContentRect() const { return FContentRect; }
    // Where the page's own fill leaves nothing of what lies below it, in the frame's
    // coordinates: empty when the page is not filled (the run on a device), when its colour
    // lets the background through, or when the frame draws nothing.
    QRectF OpaquePageRect() const;
    // The shell takes the whole size; the content is what is left inside the paddings.
    void RefreshSize(const QSizeF& AShellSize);
    // Takes the page's platform, orientation and colours (the current page).
    void SetPage(TWirePage* APage);
    TWirePage* Page() const { return FPage; }
    // A frame of its own for a page it must not read (render threads): as SetPage, from facts.
    void SetPageFacts(const TShellPageFacts& AFacts);
    void SetDefaultOrientation(TWireScreenOrientation AValue) { FDefaultOrientation = AValue; }
    TWireScreenOrientation ScreenOrientation() const { return FOrientation; }
    void SetScreenOrientation(TWireScreenOrientation AValue);
    TWirePlatform ProjectPlatform() const { return FPlatform; }
    void SetProjectPlatform(TWirePlatform AValue);
    float Zoom() const { return FZoom; }
    // The canvas zoom; the grid and outline keep one screen pixel.
    void SetZoom(float AValue);
    bool IsPreview() const { return FIsPreview; }
    void SetIsPreview(bool AValue);
    TShellDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TShellDrawMode AValue);
    TShellOS OS() const { return FOS; }
    void SetOS(TShellOS AValue);
    void SetIsShowGrid(bool AValue);
    bool IsShowGrid() const { return FIsShowGrid; }
    int GridSize() const { return FGridSize; }
    void SetGridSize(int AValue);
    TAlphaColor GridColor() const { return FGridColor; }
    void SetGridColor(TAlphaColor AValue);
    TAlphaColor FillColor() const { return FFillColor; }
    void SetFillColor(TAlphaColor AValue);
    TAlphaColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TAlphaColor AValue);
    // True: the built-in shell colours; false: those of the canvas settings.
    void SetUseDefaultTheme(bool AValue);
    bool UseDefaultTheme() const { return FUseDefaultTheme; }
    TAlphaColor PageColor() const { return FPageColor; }
    void SetPageColor(TAlphaColor AValue);
    bool DragIndicatorVisible() const { return FDragIndicatorVisible; }
    void SetDragIndicatorVisible(bool AValue);

    // All device inputs at once, without waiting for the change timer.
    void UpdateShellFace(const QSizeF& AContentSize, TWireScreenOrientation APageScreenOrientation,
                         TWireScreenOrientation AProjectScreenOrientation, TShellOS AShellOS, TShellDrawMode ADrawMode);
    // The change timer's work: reloads the pictures once after a run of device changes.
    void ApplyShellChanges();
    bool IsShellChangePending() const;
    // An iOS phone whose default page has the notched phones' aspect ratio.
    bool IsNotchedPhoneShell() const;
    QRectF TopCenterRect() const { return FTopCenterRect; }
    QRectF BottomCenterRect() const { return FBottomCenterRect; }
    bool HasWholePicture() const { return !FBorderBmp.isNull(); }

    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

    std::function<void(TWireShellFrame*)> OnShellChange;

protected:
    virtual void RequestShellUpdate();

private:
    bool IsDevicePlatform() const { return IsMobilePlatform(FPlatform); }
    void LoadShellMetrics();
    void TakeContentSizeFromPage();
    void CalcFrameLayout();
    void CalcCenterRects();
    // The page's fill, and whether it is made (not in the run on a device).
    QRectF PageFillRect() const;
    bool FillsPage() const;
    void ReloadPictures();
    QImage LoadPicture(const QString& AName) const;
    QString DeviceKey() const;
    void DrawNinePatchShell(QPainter* APainter, const QRectF& ABounds) const;
    void DrawVectorShell(QPainter* APainter, const QRectF& ABounds, double AScale) const;
    void DrawGrid(QPainter* APainter) const;
    void DrawDesktopWindow(QPainter* APainter, const QRectF& ABounds, double AScale) const;
    void DrawDragIndicator(QPainter* APainter, const QRectF& ABounds) const;
    void Changed();

    QImage FBorderBmp, FTopCenter, FBottomCenter;
    TShellDrawMode FDrawMode = TShellDrawMode::SmWireframe;
    TShellOS FOS = TShellOS::SoIOS;
    TWireScreenOrientation FOrientation = TWireScreenOrientation::WoPortrait;
    TWirePlatform FPlatform;
    QTimer* FPropertiesChangeTimer = nullptr;
    bool FOSChanged = false, FDrawModelChanged = false, FPlatformChanged = false, FScreenOrientationChanged = false;
    QSizeF FContentSize;
    TWirePage* FPage = nullptr;
    TShellPageFacts FFacts;
    // The page's values: read live from the page when one is set, else from the facts.
    TShellPageFacts PageFacts() const;
    QSizeF FShellSize;
    QRectF FContentRect;
    TBounds FFramePadding;
    float FInterSizeX = 0, FInterSizeY = 0;
    float FBorderTop = 0, FBorderBottom = 0, FBorderLeft = 0, FBorderRight = 0;
    QRectF FTopCenterRect, FBottomCenterRect;
    TAlphaColor FPageColor = 0xFFFFFFFF;
    bool FIsPreview = false;
    TAlphaColor FBorderColor = 0xFF000000;
    TAlphaColor FFillColor = 0xFF000000;
    bool FUseDefaultTheme = true;
    int FGridSize = 10;
    float FZoom = 1;
    TAlphaColor FGridColor = 0xFFFFFFFF;
    bool FIsShowGrid = false;
    TWireScreenOrientation FDefaultOrientation = TWireScreenOrientation::WoPortrait;
    bool FDragIndicatorVisible = true;
    TWireWorkerParams* FWorkerParams = nullptr;
};
