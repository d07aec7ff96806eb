#pragma once
// What the canvas asks of the content panel of a scroll view while the panel is edited:
// the canvas shows its own scroll bars for it and scrolls or resizes the panel.
#include <QPointF>

class TWireComponent;

class IScrollViewContentPanel {
public:
    virtual ~IScrollViewContentPanel() = default;
    // The scroll view whose window shows the panel; none while the panel is loose.
    virtual TWireComponent* ScrollViewCom() const = 0;
    virtual bool ViewCanHoriScroll() const = 0;
    virtual bool ViewCanVertScroll() const = 0;
    virtual bool IsSupportUsesScrollWhenEdit() const = 0;
    // How far the content is scrolled: minus the panel's position in the view.
    virtual QPointF ScrollPos() const = 0;
    virtual void SetScrollPos(const QPointF& AValue) = 0;
};
