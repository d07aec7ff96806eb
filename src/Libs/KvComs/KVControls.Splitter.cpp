// The splitter bar between side panels and the work area.
#include "Libs/KvComs/KVControls.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QLayout>

#include "Libs/KvLib/UKvGraphics.h"

// A splitter knows its own alignment; for other widgets it is kept in a dynamic property that
// SetControlAlign writes. A null widget or one without the property counts as None.
TAlignLayout ControlAlign(const QWidget* AControl)
{
    if (auto* s = qobject_cast<const TKVSplitter*>(AControl))
        return s->Align();
    const QVariant v = AControl ? AControl->property("KvAlign") : QVariant();
    return v.isValid() ? TAlignLayout(v.toInt()) : TAlignLayout::None;
}

// Records the alignment without moving the widget, except that a splitter's SetAlign also resizes
// it. Null is ignored.
void SetControlAlign(QWidget* AControl, TAlignLayout AAlign)
{
    if (auto* s = qobject_cast<TKVSplitter*>(AControl))
        s->SetAlign(AAlign);
    else if (AControl)
        AControl->setProperty("KvAlign", int(AAlign));
}

namespace {
// Left and right panels and the bars between them. None belongs to neither family, so a widget
// without an alignment is passed over as a neighbour.
bool IsVerticalFamily(TAlignLayout A)
{
    return A == TAlignLayout::Left || A == TAlignLayout::Right || A == TAlignLayout::MostLeft
           || A == TAlignLayout::MostRight;
}
bool IsHorizontalFamily(TAlignLayout A)
{
    return A == TAlignLayout::Top || A == TAlignLayout::Bottom || A == TAlignLayout::MostTop
           || A == TAlignLayout::MostBottom;
}
} // namespace

// The grip: paints itself through the splitter; a click is the splitter's double-click.
class TKVSplitterGrip : public QWidget {
public:
    explicit TKVSplitterGrip(TKVSplitter* AOwner) : QWidget(AOwner), FOwner(AOwner)
    {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        FOwner->PaintGrip(p, QRectF(rect()));
    }
    void enterEvent(QEnterEvent* AEvent) override
    {
        QWidget::enterEvent(AEvent);
        // Over the grip a click is meant, not a drag, so the bar gives up its split cursor until
        // leaveEvent restores it through CursorRule.
        FOwner->setCursor(Qt::ArrowCursor);
        // The flag is kept in the splitter because its PaintGrip chooses the colour.
        FOwner->FGripHover = true;
        update();
    }
    void leaveEvent(QEvent* AEvent) override
    {
        QWidget::leaveEvent(AEvent);
        FOwner->CursorRule();
        FOwner->FGripHover = false;
        update();
    }
    // An unaccepted press would pass to the splitter underneath and start a drag there.
    void mousePressEvent(QMouseEvent* AEvent) override { AEvent->accept(); }
    void mouseReleaseEvent(QMouseEvent* AEvent) override
    {
        if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()))
            Q_EMIT FOwner->DblClick(FOwner);
    }

private:
    TKVSplitter* FOwner;
};

TKVSplitter::TKVSplitter(QWidget* AParent) : QWidget(AParent)
{
    // The grip must exist before the alignment is set, since SetAlign calls PlaceGrip, which uses
    // it at once.
    FGripControl = new TKVSplitterGrip(this);
    resize(5, 5);
    SetAlign(TAlignLayout::Left);
}

QWidget* TKVSplitter::Grip() const { return FGripControl; }

// Anything outside the top and bottom family counts as a vertical bar, None included.
bool TKVSplitter::IsVerticalBar() const { return !IsHorizontalFamily(FAlign); }

// Decides along which axis the grip lies. PlaceGrip, GripArrow and PaintGrip all ask here, so they
// agree.
bool TKVSplitter::IsGripVerticallyCentred() const
{
    return FAlign != TAlignLayout::Top && FAlign != TAlignLayout::Bottom;
}

void TKVSplitter::SetAlign(TAlignLayout AValue)
{
    // The shorter side is taken as the thickness and carried over to the new direction. A bar of 5
    // x 400 becomes 5 x 5, and its length has to be set again by the layout or the caller.
    const int thickness = std::min(width(), height());
    FAlign = AValue;
    CursorRule();
    resize(thickness, thickness);
    PlaceGrip();
}

// FGripHeight is the length along the bar and FGripWidth the size across it, whichever way the bar
// runs; a width of 0 means the bar's full thickness. A length of 60 on a 5 x 400 bar puts the grip
// at y 170.
void TKVSplitter::PlaceGrip()
{
    FGripControl->setVisible(FShowGrip);
    if (IsGripVerticallyCentred()) {
        const int w = FGripWidth > 0 ? FGripWidth : width();
        FGripControl->setGeometry(0, (height() - FGripHeight) / 2, w, FGripHeight);
    } else {
        const int h = FGripWidth > 0 ? FGripWidth : height();
        FGripControl->setGeometry((width() - FGripHeight) / 2, 0, FGripHeight, h);
    }
    FGripControl->update();
}

void TKVSplitter::SetGripHeight(int AValue) { FGripHeight = AValue; PlaceGrip(); update(); }
void TKVSplitter::SetGripWidth(int AValue) { FGripWidth = AValue; PlaceGrip(); update(); }

void TKVSplitter::SetShowGrip(bool AValue)
{
    if (AValue == FShowGrip)
        return;
    FShowGrip = AValue;
    FGripControl->setVisible(AValue);
    update();
}

void TKVSplitter::SetDragAvailable(bool AValue)
{
    FDragAvailable = AValue;
    CursorRule();
}

void TKVSplitter::CursorRule()
{
    if (!FDragAvailable)
        setCursor(Qt::ArrowCursor);
    else if (FAlign == TAlignLayout::Top || FAlign == TAlignLayout::Bottom)
        setCursor(Qt::SplitVCursor);
    else
        setCursor(Qt::SplitHCursor);
}

void TKVSplitter::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    PlaceGrip();
}

// The arrow points to where the panel would fold away, or back out when the bar already lies
// against the parent's edge. A Left bar at x 200 shows Left, and at x 0 it shows Right.
TSplitterArrow TKVSplitter::GripArrow() const
{
    const QWidget* parent = parentWidget();
    if (IsGripVerticallyCentred()) {
        if (FAlign == TAlignLayout::Left)
            return x() != 0 ? TSplitterArrow::Left : TSplitterArrow::Right;
        if (FAlign == TAlignLayout::Right)
            return (parent && x() + width() != parent->width()) ? TSplitterArrow::Right : TSplitterArrow::Left;
        return TSplitterArrow::None;
    }
    if (FAlign == TAlignLayout::Top)
        return y() != 0 ? TSplitterArrow::Up : TSplitterArrow::Down;
    if (FAlign == TAlignLayout::Bottom)
        return (parent && y() + height() != parent->height()) ? TSplitterArrow::Down : TSplitterArrow::Up;
    return TSplitterArrow::None;
}

void TKVSplitter::PaintGrip(QPainter& APainter, const QRectF& ARect)
{
    APainter.setRenderHint(QPainter::Antialiasing);
    // A hover colour of 0 means that none is set, and the normal colour stays.
    const TAlphaColor fill = (FGripHover && FGripHoverColor != 0) ? FGripHoverColor : FGripColor;
    APainter.fillRect(ARect, ToQColor(fill));
    // The arrow's box is a square as wide as the bar is thick, centred in the grip, so a longer
    // grip does not stretch the arrow.
    const double side = std::min(width(), height());
    QRectF s(ARect.center().x() - side / 2, ARect.center().y() - side / 2, side, side);
    RoundRectF(s);
    if (IsGripVerticallyCentred())
        s.adjust(0, 0.5, 0, -0.5);
    else
        s.adjust(0.5, 0, -0.5, 0);
    QPolygonF tri;
    const QPointF c = s.center();
    switch (GripArrow()) {
    case TSplitterArrow::Left:
        tri << QPointF(s.left(), c.y()) << s.topRight() << s.bottomRight();
        break;
    case TSplitterArrow::Right:
        tri << s.topLeft() << QPointF(s.right(), c.y()) << s.bottomLeft();
        break;
    case TSplitterArrow::Up:
        tri << QPointF(c.x(), s.top()) << s.bottomRight() << s.bottomLeft();
        break;
    case TSplitterArrow::Down:
        tri << QPointF(c.x(), s.bottom()) << s.topLeft() << s.topRight();
        break;
    case TSplitterArrow::None:
        // The background is already filled, so a grip without a direction is a plain coloured
        // block.
        return;
    }
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(Qt::white);
    APainter.drawPolygon(tri);
}

// Finds the panel to resize by testing a point just beyond the bar on the panel's side. For a Left
// bar at (200, 0) the point is (199, 0). The first match in the order of the parent's children
// wins; hidden and disabled widgets are left out. Null means there is nothing to drag.
QWidget* TKVSplitter::FindNeighbour() const
{
    QWidget* parent = parentWidget();
    if (!parent)
        return nullptr;
    QPointF probe;
    switch (FAlign) {
    case TAlignLayout::Top:
        probe = QPointF(x(), y() - 1);
        break;
    case TAlignLayout::Left:
    case TAlignLayout::MostLeft:
        probe = QPointF(x() - 1, y());
        break;
    case TAlignLayout::Right:
    case TAlignLayout::MostRight:
        probe = QPointF(x() + width() + 1, y());
        break;
    case TAlignLayout::Bottom:
        probe = QPointF(x(), y() + height() + 1);
        break;
    default:
        return nullptr;
    }
    const bool vertical = IsVerticalBar();
    const bool towardsStart = FAlign == TAlignLayout::Top || FAlign == TAlignLayout::Left
                              || FAlign == TAlignLayout::MostLeft;
    for (QObject* o : parent->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c == this || c->isHidden() || !c->isEnabled())
            continue;
        const TAlignLayout a = ControlAlign(c);
        if (vertical ? !IsVerticalFamily(a) : !IsHorizontalFamily(a))
            continue;
        QRectF r(c->geometry());
        // A panel folded to zero has no area to hit, so it is widened by one pixel away from the
        // bar. With a Left panel and its bar both at x 0, the probe at -1 then falls on the panel,
        // and it can be pulled open again.
        if (r.width() == 0) {
            if (towardsStart)
                r.setLeft(r.left() - 1);
            else
                r.setRight(r.right() + 1);
        }
        if (r.height() == 0) {
            if (towardsStart)
                r.setTop(r.top() - 1);
            else
                r.setBottom(r.bottom() + 1);
        }
        // Right and bottom edges belong to the rectangle, as the platform's point test has it.
        if (probe.x() >= r.left() && probe.x() <= r.right() && probe.y() >= r.top() && probe.y() <= r.bottom())
            return c;
    }
    return nullptr;
}

// Returns the neighbour's new size for a pointer position, with FControl already set. Positions
// are relative to the bar, which travels with the panel, so the offset is added to the current
// size and not to the size at the press. For Right and Bottom a positive offset makes the panel
// smaller.
float TKVSplitter::SplitStep(const QPointF& APoint, float& ASplit) const
{
    ASplit = float(IsVerticalBar() ? APoint.x() - FDownPos.x() : APoint.y() - FDownPos.y());
    float size = 0;
    switch (FAlign) {
    case TAlignLayout::Top:
        size = FControl->height() + ASplit;
        break;
    case TAlignLayout::Left:
    case TAlignLayout::MostLeft:
        size = FControl->width() + ASplit;
        break;
    case TAlignLayout::Right:
    case TAlignLayout::MostRight:
        size = FControl->width() - ASplit;
        break;
    case TAlignLayout::Bottom:
        size = FControl->height() - ASplit;
        break;
    default:
        return 0;
    }
    const float unclamped = size;
    if (size < FMinSize)
        size = FMinSize;
    else if (size > FMaxSize)
        size = FMaxSize;
    // Takes the part cut off by the limits out of the offset as well. A Left panel 200 wide, moved
    // by 30 with a maximum of 220, ends at 220 with an offset of 20; the mirrored Right case moves
    // by -30 and ends at -20.
    if (size != unclamped) {
        if (FAlign == TAlignLayout::Right || FAlign == TAlignLayout::Bottom || FAlign == TAlignLayout::MostRight)
            ASplit += unclamped - size;
        else
            ASplit += size - unclamped;
    }
    return size;
}

void TKVSplitter::mousePressEvent(QMouseEvent* AEvent)
{
    QWidget::mousePressEvent(AEvent);
    QWidget* parent = parentWidget();
    if (AEvent->button() != Qt::LeftButton || !FDragAvailable || !parent)
        return;
    FPressed = true;
    FDownPos = AEvent->position();
    FControl = FindNeighbour();
    // The press stays recorded, but mouseMoveEvent needs a neighbour too, so such a drag resizes
    // nothing.
    if (!FControl)
        return;
    float available;
    // The limit is what the parent has left after its margins, the visible side panels and bars,
    // and FMinSize for the rest. The neighbour's own width is added back because it is being
    // replaced. For 1000 wide, minimum 100, two panels of 200 and two bars of 5: 1000 - 100 - 410
    // + 200 = 690.
    if (IsVerticalBar()) {
        const QMargins pad = parent->contentsMargins();
        available = parent->width() - FMinSize - pad.left() - pad.right();
        for (QObject* o : parent->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            if (c && !c->isHidden() && IsVerticalFamily(ControlAlign(c)))
                available -= c->width();
        }
        available += FControl->width();
    } else {
        available = FControl->height() + parent->height() - FMinSize;
    }
    FMaxSize = std::min(FMaxSize, available);
    float split;
    FNewSize = SplitStep(AEvent->position(), split);
    FSplit = split;
}

void TKVSplitter::mouseMoveEvent(QMouseEvent* AEvent)
{
    QWidget::mouseMoveEvent(AEvent);
    CursorRule();
    if (!FPressed || !FControl)
        return;
    float split;
    float size = SplitStep(AEvent->position(), split);
    // In a narrow parent the maximum may lie below the minimum, and SplitStep can then return less
    // than the minimum. With limits 50 and 40, a size of 60 comes back as 40 and is raised to 50
    // here.
    size = std::max(size, FMinSize);
    FNewSize = size;
    FSplit = split;
    if (size != FOldSize) {
        const int s = int(size);
        // A layout would override a plain resize, so inside one the size is fixed and the layout
        // moves the widgets. Outside a layout the geometry is set directly and FollowNeighbour
        // moves the bar.
        const bool inLayout = FControl->parentWidget() && FControl->parentWidget()->layout();
        switch (FAlign) {
        case TAlignLayout::Top:
            inLayout ? FControl->setFixedHeight(s) : FControl->resize(FControl->width(), s);
            break;
        case TAlignLayout::Left:
        case TAlignLayout::MostLeft:
            inLayout ? FControl->setFixedWidth(s) : FControl->resize(s, FControl->height());
            break;
        case TAlignLayout::Right:
        case TAlignLayout::MostRight:
            // A right panel must keep its outer edge, so its left edge moves instead: x 600 and
            // width 200 resized to 250 gives x 550, with the right edge still at 800. The Bottom
            // case does the same for the height.
            if (inLayout)
                FControl->setFixedWidth(s);
            else
                FControl->setGeometry(FControl->x() + FControl->width() - s, FControl->y(), s, FControl->height());
            break;
        case TAlignLayout::Bottom:
            if (inLayout)
                FControl->setFixedHeight(s);
            else
                FControl->setGeometry(FControl->x(), FControl->y() + FControl->height() - s, FControl->width(), s);
            break;
        default:
            break;
        }
        FOldSize = size;
        if (!inLayout)
            FollowNeighbour();
    }
    // Sent for each drag move, even if the limits kept the size from changing.
    Q_EMIT Change(this);
}

// Must run after the panel has its new geometry. It also keeps the pressed spot of the bar under
// the pointer, which SplitStep needs, as it measures the next offset from there.
void TKVSplitter::FollowNeighbour()
{
    // Outside a layout the bar keeps to its neighbour's edge, as its alignment asks.
    const QRect n = FControl->geometry();
    switch (FAlign) {
    case TAlignLayout::Top:
        move(x(), n.y() + n.height());
        break;
    case TAlignLayout::Left:
    case TAlignLayout::MostLeft:
        move(n.x() + n.width(), y());
        break;
    case TAlignLayout::Right:
    case TAlignLayout::MostRight:
        move(n.x() - width(), y());
        break;
    case TAlignLayout::Bottom:
        move(x(), n.y() - height());
        break;
    default:
        break;
    }
}

void TKVSplitter::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QWidget::mouseReleaseEvent(AEvent);
    FPressed = false;
    // The neighbour is looked up afresh at the next press, so a panel that was swapped or hidden
    // in between is not held on to.
    FControl = nullptr;
}

void TKVSplitter::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    // The base handler calls mousePressEvent, so the second press sets up a drag as well; the
    // release that follows ends it.
    QWidget::mouseDoubleClickEvent(AEvent);
    Q_EMIT DblClick(this);
}
