#pragma once
// Kinds that a mobile or pad page docks to one of its edges when they are created on the
// page itself: bars at the top, the keyboard and the navigation bar at the bottom, the
// letter strip at the right.
enum class TWireDockEdge { Top, Bottom, Right };

class IWireMobileDockCom {
public:
    virtual ~IWireMobileDockCom() = default;
    virtual TWireDockEdge DockEdge() const = 0;
    // The height that keeps the kind's picture proportions at the width (bottom kinds).
    virtual float DockHeightForWidth(float AWidth) const = 0;
};
