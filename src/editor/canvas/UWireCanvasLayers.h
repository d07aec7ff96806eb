#pragma once
// The controls the page worker lays over or into the page: the page content (parent of the
// root group; guards the page size; hand panning), the top layer (rubber-band selection),
// the group-edit mask, and the page sizer.
#include <QGraphicsObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "editor/canvas/USizeMoveControl.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "Libs/KvLib/UGlobalTypes.h"

class QTimer;
class TWirePageWorker;
class TWireComponent;
class TWireGroup;

class TWirePageWorkerContent : public QGraphicsObject, public IWireInputReceiver, public TControlScreenshots<TWirePageWorkerContent> {
    Q_OBJECT
    // Its pictures are as large as the page, not as its far-reaching bounds.
    Q_PROPERTY(float Width READ Width)
    Q_PROPERTY(float Height READ Height)
public:
    // How far from the page's origin, in page units, a component may lie and still be drawn
    // and found by the scene: Qt draws and searches the components only through this item.
    // Far past any page, yet small enough that Qt's whole-pixel mapping of the bounds stays
    // within int at any zoom or picture scale up to a hundredfold.
    static constexpr double kComponentReach = 1e7;

    explicit TWirePageWorkerContent(TWirePageWorker* AOwner);
    TWirePageWorker* PageWorker() const { return FPageWorker; }
    float Width() const { return float(FSize.width()); }
    float Height() const { return float(FSize.height()); }
    QSizeF Size() const { return FSize; }
    // Only the worker's content-size operation may change the size; anything else raises.
    void SetWidth(float AValue);
    void SetHeight(float AValue);
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TAlphaColor AValue);

    void InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseMove(TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;

    // The page's own area, in the item's coordinates.
    QRectF PageRect() const { return QRectF(QPointF(0, 0), FSize); }
    // Reaches past the page as far as components may lie: the item contains the whole page
    // tree in its shape, so the scene indexes it alone, not every component below it.
    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    TWirePageWorker* FPageWorker;
    QPointF FMouseOriPos;
    QPointF FDragedBasePosition;
    TAlphaColor FBackgroundColor = 0xFFFFFFFF;
    QSizeF FSize;
};

class TWireTopLayer : public QGraphicsObject, public IWireInputReceiver, public TControlScreenshots<TWireTopLayer> {
    Q_OBJECT
public:
    explicit TWireTopLayer(TWirePageWorker* AOwner);
    TWirePageWorker* PageWorker() const { return FPageWorker; }
    bool IsSelecting() const { return FIsSelecting; }
    QRectF SelRect() const { return FSelRect; }
    QRectF BandBounds() const { return FBandBounds; }
    bool BandVisible() const { return FBandVisible; }
    void SetIsCanEndEditGroupWhenMouseUp(bool AValue) { FIsCanEndEditGroupWhenMouseUp = AValue; }
    // Whether the component falls under the band (R in the group's coordinates).
    static bool InScope(TWireComponent* ACom, const QRectF& R, bool AAlt);
    // Repaints done to show pre-selection changes (tests read it).
    int ScopeRepaints() const { return FScopeRepaints; }

    void InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseMove(TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;

    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    QRectF GroupRect() const;
    void UpdateBand(bool AAlt);

    TWirePageWorker* FPageWorker;
    bool FIsSelecting = false;
    QPointF FSelAnchorPoint;
    QRectF FSelRect;
    QRectF FBandBounds;
    bool FBandVisible = false;
    bool FIsCanEndEditGroupWhenMouseUp = false;
    int FScopeRepaints = 0;
};

class TWireEditGroupMaskLayer : public QGraphicsObject, public TControlScreenshots<TWireEditGroupMaskLayer> {
    Q_OBJECT
public:
    explicit TWireEditGroupMaskLayer(QGraphicsItem* AParent = nullptr);
    QRectF HollowRect() const { return FHollowRect; }
    void SetHollowRect(const QRectF& AValue);
    QRectF MaskRect() const { return FMaskRect; }
    void SetMaskRect(const QRectF& AValue);
    TAlphaColor MaskColor() const { return FMaskColor; }
    void SetMaskColor(TAlphaColor AValue);
    float MaskAlpha() const { return FMaskAlpha; }
    void SetMaskAlpha(float AValue);
    // The outline painted last; empty when nothing was painted.
    const QPainterPath& Path() const { return FPath; }

    QRectF boundingRect() const override { return FMaskRect; }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    QRectF FHollowRect;
    QPainterPath FPath;
    TAlphaColor FMaskColor = 0xFF000000;
    float FMaskAlpha = 0.08f;
    QRectF FMaskRect;
};

class TPageWorkerSizer : public QGraphicsObject, public TSizeMoveControl, public IWireInputReceiver, public TControlScreenshots<TPageWorkerSizer> {
    Q_OBJECT
public:
    // Pages never grow to this size in either direction.
    static constexpr float kMaxPageSide = 5000;

    explicit TPageWorkerSizer(TWirePageWorker* AOwner);
    ~TPageWorkerSizer() override;
    TWirePageWorker* PageWorker() const { return FPageWorker; }
    QTimer* Timer() const { return FTimer; }
    bool CtrlPress() const { return FCtrlPress; }
    void KeyDown(int AKey, TShiftState AShift);
    void KeyUp(int AKey, TShiftState AShift);
    // One auto-grow step (the timer runs it; tests call it).
    void TimerTick();
    // The size text of the box ("%d * %d"), empty while it is not shown.
    QString SizeText() const;

    void InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseMove(TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;

    QPointF SmPosition() const override { return pos(); }
    QSizeF SmSize() const override { return FSize; }
    void SmSetPosition(const QPointF& APos) override { setPos(APos); }
    void SmSetSize(const QSizeF& ASize) override;
    QSizeF SmParentSize() const override { return FSize; }
    void DoChangeSize(const QPointF& ASize) override;
    float GetGripSize2() const override;
    bool ConfirmSizeDirection() override;
    void UpdateHotStates(const QPointF&) override {}

    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    TWirePageWorker* FPageWorker;
    QTimer* FTimer;
    QPointF FMouseMovePos;
    bool FCtrlPress = false;
    QSizeF FSize;
};
