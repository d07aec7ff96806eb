#pragma once
// The graffiti's in-place editor: over the page worker the page turns grey around the
// component, whose rectangle becomes a white drawing area; a small bar under it offers
// Clear, Cancel and OK. It takes every press while open; strokes that leave the drawing
// area are cut at its border. OK or a press on the grey keeps the drawing, Cancel drops it.
#include <QGraphicsObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include "components/kinds/UWireGraffiti.h"
#include "components/model/UWireComponentEditor.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"

class IPageWorkerCanvas;

class TGraffitiCanvas : public QGraphicsObject, public IComponentEditor, public IWireInputReceiver {
    Q_OBJECT
public:
    enum class TButton { None, Clear, Cancel, Ok };
    static constexpr int kButtonSize = 24; // screen pixels
    static constexpr int kBarPadding = 2;

    TGraffitiCanvas(TWireComponent* AOwner, IGraffitiCallback* ACallback);
    ~TGraffitiCanvas() override;

    TWireComponent* Component() const { return FComponent; }
    // Drawing-area coordinates.
    const TGraffitiPointList& PointList() const { return FPointList; }
    void SetPointList(const TGraffitiPointList& AValue);
    void ClearPoints() { FPointList.clear(); }
    // Places the drawing area (editor coordinates) and the bar under it.
    void SetDrawRectangle(const QRectF& AValue);
    QRectF DrawRect() const { return FDrawRect; }
    // The bar's rectangle and a button's, in editor coordinates.
    QRectF BarRect() const;
    QRectF ButtonRect(TButton AButton) const;
    bool IsDrawing() const { return FIsDraw; }
    bool IsClosing() const { return FTimer.isActive(); }
    // Closes without committing and without the close steps (the graffiti is going away).
    void Discard();

    // ---- IComponentEditor ----
    void ShowEditor(TWireComponent* AComponent) override;
    void CloseEditor() override;
    void AdjustEditorSize() override;

    // ---- the pointer (scene points) ----
    void InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseMove(TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), FSize); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    TButton ButtonAt(const QPointF& APos) const;
    void StartClose(bool ACancelled);
    void DrawAreaMouseDown(const QPointF& APos);
    void DrawAreaMouseMove(const QPointF& APos);
    bool InsideArea(const QPointF& APos) const;
    void PaintButton(QPainter& APainter, TButton AButton) const;
    IPageWorkerCanvas* Canvas() const;

    IGraffitiCallback* FCallback;
    QPointer<TWireComponent> FComponent;
    bool FIsDraw = false;
    bool FIsMoveOverZone = false;
    bool FIsCancelled = false;
    bool FClosed = false;
    QRectF FDrawRect;
    QSizeF FSize;
    TGraffitiPointList FPointList;
    QPointF FPrveDrawPoint;
    QTimer FTimer;
};
