#include "components/model/UWireComOverlay.h"

#include <QPainter>
#include <vector>

#include "components/model/UWireGroup.h"

TWireComOverlay::TWireComOverlay(TWireGroup* ARootGroup, QGraphicsItem* AParent) : QGraphicsItem(AParent), FRootGroup(ARootGroup)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

QRectF TWireComOverlay::boundingRect() const
{
    if (!FRootGroup)
        return QRectF();
    // Wherever a component can be, at any zoom: the overlay draws above each of them. The
    // union of the components' bounds cost a walk over every component at each paint.
    constexpr qreal kFar = 1e7;
    return QRectF(-kFar, -kFar, 2 * kFar, 2 * kFar);
}

void TWireComOverlay::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!APainter || !FRootGroup)
        return;
    APainter->save();
    APainter->setTransform(sceneTransform().inverted() * APainter->transform());
    PaintOverlay(*APainter, FRootGroup);
    APainter->restore();
}

void TWireComOverlay::PaintOverlay(QPainter& APainter, TWireGroup* ARootGroup)
{
    if (!ARootGroup)
        return;
    const QTransform base = APainter.transform();
    // Bottom to top, so upper components' markers stay above lower ones.
    std::vector<TWireComponent*> order;
    std::vector<std::pair<TWireGroup*, int>> walk{{ARootGroup, 0}};
    while (!walk.empty()) {
        auto& [g, i] = walk.back();
        if (i >= g->Count()) {
            walk.pop_back();
            continue;
        }
        TWireComponent* c = g->Items()[i++];
        if (!c->isVisible())
            continue;
        // Only the components with something to draw or bring up to date: placing the
        // painter for each of a page's components cost more than their whole overlay.
        if (c->HasAfterPaint())
            order.push_back(c);
        if (auto* cg = qobject_cast<TWireGroup*>(c))
            walk.emplace_back(cg, 0);
    }
    // AfterPaint keeps the painter's state itself: only the transform changes between components.
    for (TWireComponent* c : order) {
        APainter.setTransform(c->sceneTransform() * base);
        c->AfterPaint(APainter);
    }
    APainter.setTransform(base);
}

TWireComponent* TWireHoverRouter::Hovered() const
{
    return FHovered;
}

void TWireHoverRouter::PointerMoved(const QPointF& AScenePos)
{
    SetHovered(FRootGroup ? FRootGroup->HitTestComponent(AScenePos) : nullptr);
}

void TWireHoverRouter::PointerLeft()
{
    SetHovered(nullptr);
}

void TWireHoverRouter::SetHovered(TWireComponent* ACom)
{
    if (ACom == FHovered)
        return;
    // Leave before enter, like a pointer moving from one control onto the next.
    if (TWireComponent* old = FHovered)
        old->DoMouseLeave();
    FHovered = ACom;
    if (ACom)
        ACom->DoMouseEnter();
}
