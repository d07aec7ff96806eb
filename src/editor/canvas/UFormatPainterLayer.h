#pragma once
// The format painter: while open it covers the main window and takes every press. A click
// on a component gives it the style of the component selected on the page, a drag over the
// page paints every component the band takes; any other press closes it. Two mirror bars
// over the canvas's own bars keep the page scrollable underneath.
#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollBar;
class TWirePageWorker;
class TWireComponent;

class TFormatPainterLayer : public QWidget {
    Q_OBJECT
public:
    explicit TFormatPainterLayer(QWidget* AParent);

    bool IsOpen() const { return FIsOpen; }
    void SetIsOpen(bool AValue);
    TWirePageWorker* PageWorker() const;
    void SetPageWorker(TWirePageWorker* AValue);
    bool IsSelecting() const { return FIsSelecting; }
    QRectF SelRect() const { return FSelRect; }
    QScrollBar* HScrollBar() const { return FHScrollBar; }
    QScrollBar* VScrollBar() const { return FVScrollBar; }

    std::function<void()> OnClose;

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void Open();
    void Close();
    void MirrorBar(QScrollBar* AMirror, QScrollBar* ASource);
    // The canvas viewport's rectangle in layer coordinates.
    QRect CanvasRect() const;
    // The band in the active group's coordinates.
    QRectF GroupRect() const;
    void UpdateScope(bool AAlt);

    bool FIsOpen = false;
    QPointer<TWireComponent> FCurrentSourceCom;
    QPointer<TWirePageWorker> FPageWorker;
    QScrollBar* FHScrollBar = nullptr;
    QScrollBar* FVScrollBar = nullptr;
    QRectF FSelRect;
    QPointF FSelAnchorPoint;
    QPointF FMousePt;
    bool FIsSelecting = false;
};
