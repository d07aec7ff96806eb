#pragma once
// The crop frame: a transparent layer over the whole main window while an image is cropped
// or sliced. In crop mode it shows a crop rectangle with eight handles that the user drags,
// moves and confirms; in slice mode dashed guide lines through a slice point that follows
// the mouse. It knows no images or pages: it works on rectangles in its own coordinates
// (the main window's client coordinates) and reports the result through its events.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

enum class TCropType { ctCrop, ctBreak };
// Which cuts a slice makes: at x and y (four pieces), at y (upper and lower), at x (left
// and right). The values are what the option "ClipImageBreakMode" stores.
enum class TBreakMode { BmVH, BmV, BmH, BmCancel };

class TCropGuideLine;

class TCropFrame : public QWidget {
    Q_OBJECT
public:
    enum class TState { none, Cmove, resizeAll, resizeH, resizeW };
    static constexpr float kHandleSize = 12;

    explicit TCropFrame(QWidget* AParent);

    QRectF CropRect() const { return FCropRect; }
    // Stores the rectangle rounded to whole numbers; it is not fitted into the image.
    void SetCropRect(const QRectF& AValue);
    // Keeps the crop rectangle inside the image's rectangle.
    void FitCropRect();
    QRectF ActivityRect() const { return FActivityRect; }
    void SetActivityRect(const QRectF& AValue);
    QRectF BitmapRect() const { return FBitmapRect; }
    void SetBitmapRect(const QRectF& AValue) { FBitmapRect = AValue; }
    float ScaleValue() const { return FScaleValue; }
    void SetScaleValue(float AValue);
    bool IsSuspended() const { return FIsSuspended; }
    void SetIsSuspended(bool AValue);
    TCropType CropType() const { return FCropType; }
    void SetCropType(TCropType AValue);
    QPointF BreakPoint() const { return FBreakPoint; }
    void SetBreakPoint(const QPointF& AValue);
    TBreakMode BreakMode() const { return FBreakMode; }
    // Also written to the option "ClipImageBreakMode" at once.
    void SetBreakMode(TBreakMode AValue);

    // What is shown while dragging: the crop rectangle's place and size in image pixels.
    QString Info() const { return FInfo; }
    bool IsButtonDown() const { return FIsButtonDown; }
    int FocusIndex() const { return FFocusIndex; }
    TState State() const { return FState; }
    const QList<QRectF>& CtrPoints() const { return FCtrPoints; }
    QWidget* HortLine() const;
    QWidget* VertLine() const;

    // ---- the geometry, without a widget ----
    // The eight 12 x 12 handle squares, clockwise from the top-left corner.
    static QList<QRectF> HandleSquares(const QRectF& ARect);
    // The rectangle cut down to the bitmap rectangle's size and moved inside it.
    static QRectF FittedRect(const QRectF& ARect, const QRectF& ABitmapRect);
    // One drag step of the handle (0..7) to the point (already inside the bitmap): the
    // handle index follows the corner or edge now under the mouse when the drag crosses.
    static QRectF DragHandle(const QRectF& ARect, int& AFocusIndex, const QPointF& APoint, bool AShift);
    static QString SizeInfo(const QRectF& ACropRect, const QRectF& ABitmapRect, float AScale);

signals:
    // The crop or slice ended; ASubmit is false when it was cancelled.
    void CropEnded(const QRectF& ARect, bool ASubmit);
    void BreakEnded(const QPointF& APoint, TBreakMode AMode, bool ASubmit);
    void Resized();
    // The input the tool that shows the frame follows, sent before the frame's own handling.
    void KeyPressed(QKeyEvent* AEvent);
    void KeyReleased(QKeyEvent* AEvent);
    void WheelTurned(QWheelEvent* AEvent);
    void MouseMoved(QMouseEvent* AEvent);
    void MouseReleased(QMouseEvent* AEvent);

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    bool event(QEvent* AEvent) override;

private:
    void EndCrop(bool ASubmit);
    void EndBreak(bool ASubmit);
    void UpdateBreakLines();
    void ShowBreakLines();
    void HideBreakLines();
    void UpdateCursor(const QPointF& APoint);

    QRectF FCropRect;
    QRectF FActivityRect;
    QRectF FBitmapRect;
    QPointF FStartPoint;
    bool FIsButtonDown = false;
    bool FCanCrop = false;
    QString FInfo;
    QList<QRectF> FCtrPoints;
    TState FState = TState::none;
    int FFocusIndex = -1;
    TCropType FCropType = TCropType::ctCrop;
    QPointF FBreakPoint;
    TBreakMode FBreakMode = TBreakMode::BmVH;
    TCropGuideLine* FHortLine = nullptr;
    TCropGuideLine* FVertLine = nullptr;
    float FScaleValue = 1;
    bool FIsSuspended = false;
};
