#pragma once
// What the canvas puts above the page: the overlay item that draws every component's
// selection, hover outline, hot areas and markers (components never paint these), and the
// hover router that keeps one hovered component, the topmost hit-testable one under the
// pointer, and tells it when the pointer enters and leaves.
#include <QGraphicsItem>
#include <QPointF>
#include <QPointer>
#include <QRectF>

class QPainter;
class TWireComponent;
class TWireGroup;

class TWireComOverlay : public QGraphicsItem {
public:
    explicit TWireComOverlay(TWireGroup* ARootGroup, QGraphicsItem* AParent = nullptr);
    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;
    // Draws the overlay of every component below the root into a painter in scene coordinates.
    static void PaintOverlay(QPainter& APainter, TWireGroup* ARootGroup);

private:
    QPointer<TWireGroup> FRootGroup;
};

class TWireHoverRouter {
public:
    explicit TWireHoverRouter(TWireGroup* ARootGroup) : FRootGroup(ARootGroup) {}
    // The pointer moved to a scene point (or left the page with none).
    void PointerMoved(const QPointF& AScenePos);
    void PointerLeft();
    TWireComponent* Hovered() const;

private:
    void SetHovered(TWireComponent* ACom);
    QPointer<TWireGroup> FRootGroup;
    QPointer<TWireComponent> FHovered;
};
