#pragma once
// The least of a pop-up's placement that a drop-down needs: where it opens over the page
// (below its anchor, or above it when it would pass the bottom of the page and the anchor
// lies in the page's lower half), and moving a component between its own group and the page
// while it is open.
#include <QPointF>
#include <QSizeF>

class TWireComponent;
class TWireGroup;

// The top-left, in the page's root coordinates, of a drop-down ADropHeight high that opens
// under an anchor whose top-left is AAnchor and whose height is AAnchorHeight, on a page
// of ARootSize.
QPointF WireDropDownPlacement(const QPointF& AAnchor, double AAnchorHeight, double ADropHeight,
                              const QSizeF& ARootSize);

// The topmost group above the component (the page's root group), or none.
TWireGroup* WireTopGroupOf(const TWireComponent* ACom);

// Makes the component the last (topmost) child of ATarget, at APos in ATarget's coordinates.
void MoveWireComponentTo(TWireComponent* ACom, TWireGroup* ATarget, const QPointF& APos);
