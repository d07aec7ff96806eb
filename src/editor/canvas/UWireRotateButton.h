#pragma once
// The button beside a phone or tablet page that turns it between portrait and landscape. It
// lies on the page worker (shell coordinates), outside the page: above its top right corner
// on a portrait page, right of its top edge on a landscape one; the preview has none.
#include <QGraphicsObject>
#include <functional>

#include "editor/canvas/UWirePageWorkScrollArea.h"

class TWireRotateButton : public QGraphicsObject, public IWireInputReceiver {
    Q_OBJECT
public:
    static constexpr int kSize = 24;

    explicit TWireRotateButton(QGraphicsItem* AParent);

    // The click handler; a disabled button ignores presses.
    std::function<void()> OnClick;
    bool IsHot() const { return FIsHot; }
    void SetHot(bool AValue);
    // A scene point on the button (only while it shows).
    bool HitScene(const QPointF& AScenePos) const;

    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

    void InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseMove(TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;

private:
    bool FIsHot = false;
    bool FPressed = false;
};
