/*
 * Places drop-downs against an anchor, finds a component's outermost group, and moves components
 * between groups.
 */
#include "components/kinds/UWirePopupPlacement.h"

#include "components/model/UWireGroup.h"

QPointF WireDropDownPlacement(const QPointF& AAnchor, double AAnchorHeight, double ADropHeight, const QSizeF& ARootSize)
{
    QPointF p(AAnchor.x(), AAnchor.y() + AAnchorHeight);
    // Flips above the anchor when the drop would overflow in the lower part. With anchor y 500,
    // height 40, drop 200 and root 600, y goes from 540 to 300, so the drop ends at 500.
    if (p.y() + ADropHeight > ARootSize.height() && AAnchorHeight / 2 + p.y() > ARootSize.height() / 2)
        p.ry() -= ADropHeight + AAnchorHeight;
    return p;
}

// Returns null for a null component and also for one without a parent group, even if it is a group
// itself.
TWireGroup* WireTopGroupOf(const TWireComponent* ACom)
{
    TWireGroup* top = ACom ? ACom->ParentGroup() : nullptr;
    while (top && top->ParentGroup())
        top = top->ParentGroup();
    return top;
}

void MoveWireComponentTo(TWireComponent* ACom, TWireGroup* ATarget, const QPointF& APos)
{
    if (!ACom || !ATarget)
        return;
    if (TWireGroup* from = ACom->ParentGroup(); from != ATarget) {
        if (from)
            from->RemoveItem(ACom);
        ATarget->InsertItem(ATarget->Count(), ACom);
    } else {
        // The component is already counted here, so the last index is Count() - 1: 3 in a group of
        // 4.
        ATarget->MoveItem(ATarget->IndexOf(ACom), ATarget->Count() - 1);
    }
    ACom->SetPoisition(float(APos.x()), float(APos.y()));
}
