#pragma once
// The handles the selection frame shows around a single selected repeater: a tab below it
// that appends a row, a tab to its right that appends a column, the button on the last
// pressed cell that detaches it from the template or restores it, and the gap handle that
// drags a gap (or a cell's far edge) between the cells. They lie in the page content's
// coordinates at the frame's place, so they scale with the page.
#include <QGraphicsObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <functional>

#include "components/model/UWireRepeaterIntf.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "Libs/KvLib/UGlobalTypes.h"

class TWirePageWorker;
class TWireComponent;

class TAppendBtn : public QGraphicsObject {
    Q_OBJECT
public:
    explicit TAppendBtn(QGraphicsItem* AParent);
    TDirection Mode() const { return FMode; }
    // SmVert: 40 x 12 (a row); SmHori: 12 x 40 (a column).
    void SetMode(TDirection AValue);
    QSizeF Size() const { return FSize; }
    bool IsHot() const { return FHot; }
    void SetHot(bool AValue);
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), FSize); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    TDirection FMode = TDirection::SmVert;
    QSizeF FSize{40, 12};
    bool FHot = false;
};

class TDetachedBtn : public QGraphicsObject {
    Q_OBJECT
public:
    explicit TDetachedBtn(QGraphicsItem* AParent);
    bool IsDetached() const { return FIsDetached; }
    // Also sets the hint: "Restore" when detached, else "Separate".
    void SetIsDetached(bool AValue);
    IRepeaterItem* Item() const { return FItemGuard ? FItem : nullptr; }
    void SetItem(IRepeaterItem* AItem);
    bool IsHot() const { return FHot; }
    void SetHot(bool AValue);
    // Whether the selection frame holds a press (nothing is drawn then).
    std::function<bool()> IsFramePressed;
    QRectF boundingRect() const override { return QRectF(0, 0, 12, 12); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    bool FIsDetached = false;
    IRepeaterItem* FItem = nullptr;
    QPointer<QObject> FItemGuard;
    bool FHot = false;
};

// The gap handle: placed by the repeater while the pointer moves over a cell edge.
class TGaper : public QGraphicsObject, public IGaper {
    Q_OBJECT
public:
    explicit TGaper(QGraphicsItem* AParent);
    static constexpr float kGripSize = 3;

    void Init(float AHoriGap, float AVertGap) override;
    void UpdateBounds(TGaperMode AMode, const QRectF& ABounds, float AMinPos, TGaperDownMode ADownPos) override;
    void SetReferencePoint(float AValue) override { FReferencePoint = AValue; }
    TGaperMode Mode() const { return FMode; }
    TGaperDownMode DownPos() const { return FDownPos; }
    QRectF Bounds() const { return QRectF(pos(), FSize); }
    bool IsPressed() const { return FPressed; }
    // Whether the point (the parent's coordinates) lies in the grip zone of the handle.
    bool GripContains(const QPointF& APoint) const;
    void Press(const QPointF& APoint);
    void Move(const QPointF& APoint);
    // Ends the drag: the repeater's layout changes when the gap changed.
    void Release(const QPointF& APoint);
    void Reset();
    void SetRepeater(IRepeater* ARepeater, QObject* AGuard);

signals:
    void GapChanged();

public:
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), FSize).adjusted(-40, -20, 40, 20); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    float Along(const QPointF& APoint) const { return float(FMode == TGaperMode::gmHori ? APoint.x() : APoint.y()); }
    bool IsLeading() const { return FDownPos == TGaperDownMode::dpLeft || FDownPos == TGaperDownMode::dpTop; }

    TGaperMode FMode = TGaperMode::gmNone;
    float FMinPos = 0;
    TGaperDownMode FDownPos = TGaperDownMode::dpTop;
    QPointF FOldPos;
    QSizeF FSize;
    QSizeF FOldSize;
    float FReferencePoint = 0;
    bool FPressed = false;
    QPointF FPressPoint;
    IRepeater* FRepeater = nullptr;
    QPointer<QObject> FRepeaterGuard;
};

// The container of the handles; not hit-testable itself.
class THander : public QGraphicsObject, public IWireInputReceiver, public TControlScreenshots<THander> {
    Q_OBJECT
public:
    THander(TWirePageWorker* AWorker, QGraphicsItem* AParent);

    TWireComponent* Comp() const { return FCom; }
    // Shows the handles for a single selected repeater at the frame's rectangle (content
    // coordinates); none hides them.
    void SetComp(TWireComponent* ACom, const QRectF& AFrameRect);
    void HideHandles();
    TAppendBtn* VertBtn() const { return FVertBtn; }
    TAppendBtn* HorBtn() const { return FHorBtn; }
    TDetachedBtn* DetachedButton() const { return FDetachedButton; }
    TGaper* Gaper() const { return FGaper; }
    bool IsMouseDown() const { return FIsMouseDown; }
    // The frame's press on the selected repeater reached it, and its release.
    void PressHook();
    void ReleaseHook();
    // Whether a press at the scene point is the handles' own.
    bool HitTest(const QPointF& AScenePos) const;
    // The pointer moves over the page without a press: hover states and the gap handle.
    Qt::CursorShape PointerMoved(const QPointF& AScenePos);

signals:
    void AppendRequested(TDirection);

public:
    void InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseMove(TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

private:
    IRepeater* Repeater() const;
    void PlaceButtons();
    void PlaceDetachButton();
    void UpdateButtons();
    QGraphicsItem* ItemAt(const QPointF& ALocal) const;

    TWirePageWorker* FWorker;
    QPointer<TWireComponent> FCom;
    QSizeF FSize;
    TAppendBtn* FVertBtn;
    TAppendBtn* FHorBtn;
    TDetachedBtn* FDetachedButton;
    TGaper* FGaper;
    bool FIsMouseDown = false;
    QGraphicsItem* FPressed = nullptr;
};
