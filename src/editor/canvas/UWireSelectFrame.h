#pragma once
// The selection frame over the selected components of the active group. Its geometry is
// in the page content's coordinates (grips of half-size 3 / zoom, as the sizing arithmetic
// expects); what the user sees is an unscaled overlay that draws 1-pixel strokes and
// grips of constant screen size.
#include <QGraphicsObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

#include "editor/canvas/USizeMoveControl.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWireTableEditor.h"
#include "editor/canvas/UWireTableInterface.h"

class TWirePageWorker;
class TWireComponent;
class TWireGroup;
class TWireSelectFrameVisual;
class THander;

// The eight handles, in the order their hit tests run.
enum class TFrameHandle { L, T, R, B, LT, RT, RB, LB };

class TWireSelectFrame : public QObject, public TSizeMoveControl, public IWireInputReceiver {
    Q_OBJECT
public:
    explicit TWireSelectFrame(TWirePageWorker* APageWorker);
    ~TWireSelectFrame() override;

    TWirePageWorker* PageWorker() const { return FPageWorker; }
    TWireSelectFrameVisual* Visual() const { return FVisual; }
    bool Visible() const { return FVisible; }
    QRectF Rect() const { return QRectF(FPos, FSize); }
    void SetBounds(const QRectF& ARect);
    bool AllComsIsFixedSize() const { return FAllComsIsFixedSize; }
    bool IsMouseDown() const { return FIsMouseDown; }
    bool Moving() const { return FIsMoving; }
    bool Cloning() const { return FCloning; }
    bool ShowHovered() const { return FShowHovered; }
    Qt::CursorShape Cursor() const { return FCursor; }

    void Refresh();
    void HideSelf();
    void ConfirmSizeModeAndMinSize();
    void ChangeSelComBound(const QString& APropName, int AValue);
    // Whether the handle exists for the present selection.
    bool HandleExists(TFrameHandle AHandle) const;
    QPointF HandlePoint(TFrameHandle AHandle) const;
    bool IsSizeHotContainPoint(const QPointF& AContentPos) const;
    // Whether an existing handle's widened square holds the point (content coordinates).
    bool HitHandle(const QPointF& AContentPos) const;
    bool PointInObjectLocal(const QPointF& ALocal) const;
    TWireGroup* GetActiveGroup() const;
    TWireComponent* GetSelOneCom() const;
    // The size label text, empty when it is not drawn at the present size and zoom.
    QString SizeLabelText() const;
    void MouseEnter();
    void MouseLeave();
    void KeyDown(int AKey, TShiftState AShift);

    // TSizeMoveControl
    QPointF SmPosition() const override { return FPos; }
    QSizeF SmSize() const override { return FSize; }
    void SmSetPosition(const QPointF& APos) override { FPos = APos; Changed(); }
    void SmSetSize(const QSizeF& ASize) override { FSize = ASize; Changed(); }
    QSizeF SmParentSize() const override;
    float GetGripSize2() const override;
    bool ConfirmSizeDirection() override;
    void UpdateHotStates(const QPointF& APoint) override;
    bool IsProportionSizingActive() const override;

    // A press handed over by a component; held until the release.
    void InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseMove(TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;

    // Whether a press counts as a hit on the frame.
    bool HitAvailable(TShiftState AShift) const;
    // The frame position for a drag delta (snapping to the grid unless AIgnoreSnap).
    QPointF CalcMovePosition(bool AIgnoreSnap, float ADX, float ADY, float AW, float AH);
    // The snapped point (frame coordinates) for a sizing step at a mouse point.
    QPointF CalcSizingPoint(const QPointF& ALocal);
    // Also hides the labels of selected lines while the frame holds the pointer.
    void SetMouseDownState(bool AValue);
    void SetIsMouseDownDispatchedFromCom(bool AValue) { FIsMouseDownDispatchedFromCom = AValue; }

    std::function<void()> OnFocused;

    // The editing overlay of a single selected table; none while no table was selected yet.
    ITableEditor* TableEditor() const { return FTableEditorGuard ? FTableEditor : nullptr; }
    // The single selected table while some of its cells are selected (cell mode).
    ITable* CellModeTable() const;
    // The append, detach and gap handles of a single selected repeater.
    THander* RepeaterHandles() const { return FRepeaterHandles; }

private:
    // Binds the overlay to the single selected table, or unbinds and hides it.
    void BindTableEditor();
    void Changed();
    QPointF SnapOffset() const;
    // The snapped point by the worker's snapping options: alignment, grid, both or none.
    QPointF ChooseSnapped(const QPointF& ARaw, const QPointF& AAlign, const QPointF& AGrid) const;
    bool& HotFlag(TFrameHandle AHandle);

    TWirePageWorker* FPageWorker;
    TWireSelectFrameVisual* FVisual = nullptr;
    QPointF FPos;
    QSizeF FSize;
    bool FVisible = false;
    bool FShowHovered = false;
    bool FAllComsIsFixedSize = false;
    bool FHot_LT_Old = false, FHot_LB_Old = false, FHot_RT_Old = false, FHot_RB_old = false;
    bool FCloning = false;
    bool FIsMoving = false;
    bool FOriginIsMouseDown = false;
    bool FIsMouseDownDispatchedFromCom = false;
    QPointF FOldPositionPoint;
    QPointF FDownPosOfPageWorker;
    QPointF FScreenMouseDownPos;
    Qt::CursorShape FCursor = Qt::ArrowCursor;
    ITableEditor* FTableEditor = nullptr;
    THander* FRepeaterHandles = nullptr;
    QPointer<QObject> FTableEditorGuard;
};

// The unscaled overlay that draws the frame.
class TWireSelectFrameVisual : public QGraphicsObject {
    Q_OBJECT
public:
    explicit TWireSelectFrameVisual(TWireSelectFrame* AFrame);
    void SyncGeometry();
    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    TWireSelectFrame* FFrame;
    QRectF FSceneRect;
};
