#pragma once
// The device shell drawn around the page, and the display parameters of a page worker.
#include <QGraphicsObject>
#include <QRectF>
#include <QSizeF>
#include <functional>

#include "Tavren/UWireTypes.h"

class TWirePage;
class TWireWorkerParams;

// Left and Top: the page's offset inside the shell; Right and Bottom: the shell's total
// extra width and height.
struct TBounds {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
};


class TWireShellFrame : public QGraphicsObject {
    Q_OBJECT
public:
    TWireShellFrame(QGraphicsItem* AParent, TWireWorkerParams* AParams, TWirePlatform APlatform);

    const TBounds& FramePadding() const { return FFramePadding; }
    QSizeF ShellSize() const { return FShellSize; }
    // The page size inside the shell.
    QSizeF ContentSize() const;
    void RefreshSize(const QSizeF& AShellSize);
    void SetPage(TWirePage* APage);
    TWirePage* Page() const { return FPage; }
    void SetDefaultOrientation(TWireScreenOrientation AValue) { FDefaultOrientation = AValue; }
    TWireScreenOrientation ScreenOrientation() const { return FOrientation; }
    void SetScreenOrientation(TWireScreenOrientation AValue);
    void SetZoom(float AValue) { FZoom = AValue; }
    void SetIsPreview(bool AValue) { FIsPreview = AValue; }
    TShellDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TShellDrawMode AValue);
    TShellOS OS() const { return FOS; }
    void SetOS(TShellOS AValue);
    void SetIsShowGrid(bool AValue) { FIsShowGrid = AValue; update(); }
    bool IsShowGrid() const { return FIsShowGrid; }
    void SetGridSize(int AValue) { FGridSize = AValue; update(); }
    void SetGridColor(TAlphaColor AValue) { FGridColor = AValue; update(); }
    void SetFillColor(TAlphaColor AValue) { FFillColor = AValue; update(); }
    void SetBorderColor(TAlphaColor AValue) { FBorderColor = AValue; update(); }
    void SetUseDefaultTheme(bool AValue) { FUseDefaultTheme = AValue; update(); }
    bool UseDefaultTheme() const { return FUseDefaultTheme; }
    TAlphaColor PageColor() const { return FPageColor; }
    void SetPageColor(TAlphaColor AValue) { FPageColor = AValue; update(); }

    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

    std::function<void(TWireShellFrame*)> OnShellChange;

private:
    void UpdatePadding();

    TWirePlatform FPlatform;
    TBounds FFramePadding;
    QSizeF FShellSize;
    TWirePage* FPage = nullptr;
    TWireScreenOrientation FDefaultOrientation = TWireScreenOrientation::WoPortrait;
    TWireScreenOrientation FOrientation = TWireScreenOrientation::WoPortrait;
    float FZoom = 1;
    bool FIsPreview = false;
    TShellDrawMode FDrawMode = TShellDrawMode::SmNormal;
    TShellOS FOS = TShellOS::SoIOS;
    bool FIsShowGrid = false;
    int FGridSize = 10;
    TAlphaColor FGridColor = 0xFFEEEEEE;
    TAlphaColor FFillColor = 0xFF666666;
    TAlphaColor FBorderColor = 0xFF707070;
    TAlphaColor FPageColor = 0xFFFFFFFF;
    bool FUseDefaultTheme = true;
};

// What the worker does after one of its display parameters changed.
class IPageWorkerParams {
public:
    virtual ~IPageWorkerParams() = default;
    virtual void ApplyParamChange() = 0;
    virtual void ApplySnapAlignLinesColor() = 0;
    virtual void ApplyFreezeState() = 0;
    virtual void ApplyIsDispalyLinkArea() = 0;
    virtual void ApplyIsDisplayLinkAreaWhenHover() = 0;
    virtual void ApplyIsDisplayCommentComs() = 0;
};

class TWireWorkerParams {
public:
    explicit TWireWorkerParams(IPageWorkerParams* AOwner) : FOwner(AOwner) {}

    bool IsShowGrid() const { return FIsShowGrid; }
    void SetIsShowGrid(bool AValue);
    bool IsSnapToGrid() const { return FIsSnapToGrid; }
    void SetIsSnapToGrid(bool AValue) { FIsSnapToGrid = AValue; }
    bool IsSnapAlign() const { return FIsSnapAlign; }
    void SetIsSnapAlign(bool AValue) { FIsSnapAlign = AValue; }
    int SnapGridSize() const { return FSnapGridSize; }
    void SetSnapGridSize(int AValue);
    TAlphaColor GridLineColor() const { return FGridLineColor; }
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TAlphaColor AValue);
    TAlphaColor SnapLineColor() const { return FSnapLineColor; }
    void SetSnapLineColor(TAlphaColor AValue);
    bool IsShellFrameDrawDefault() const { return FIsShellFrameDrawDefault; }
    TAlphaColor ShellFillColor() const { return FShellFillColor; }
    TAlphaColor ShellStrokeColor() const { return FShellStrokeColor; }
    bool IsDisplayCommentComs() const { return FIsDisplayCommentComs; }
    void SetIsDisplayCommentComs(bool AValue);
    bool IsDisplayLinkArea() const { return FIsDisplayLinkArea; }
    void SetIsDisplayLinkArea(bool AValue);

private:
    IPageWorkerParams* FOwner;
    bool FIsShowGrid = false;
    bool FIsSnapToGrid = false;
    bool FIsSnapAlign = true;
    int FSnapGridSize = 10;
    TAlphaColor FGridLineColor = 0xFFEEEEEE;
    TAlphaColor FBackgroundColor = 0xFFFFFFFF;
    TAlphaColor FSnapLineColor = 0xFFFE4066;
    bool FIsShellFrameDrawDefault = true;
    TAlphaColor FShellFillColor = 0xFF666666;
    TAlphaColor FShellStrokeColor = 0xFF707070;
    bool FIsDisplayCommentComs = true;
    bool FIsDisplayLinkArea = false;
};
