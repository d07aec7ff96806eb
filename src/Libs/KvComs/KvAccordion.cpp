/*
 * Lays out and paints a vertical stack of collapsible groups and turns mouse clicks on their bars
 * into expand changes. A click flips the state in the bar and emits a signal; the item then
 * recomputes its height, and the accordion restacks its items and reports the change. Heights grow
 * from the inside out: the content measures its children, the item adds bar and gap, the accordion
 * sums the items. The resize handlers pass on widths only, so they never start a layout pass.
 * After adding controls or expanding an item from code, call the accordion's ReCalcLayout to
 * restack.
 */
#include "Libs/KvComs/KvAccordion.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Tavren/USysUtils.h"

namespace {
// The room below a child in a content area: its "KvMarginBottom" property.
float MarginBelow(const QWidget* AChild)
{
    // A child without the property yields an invalid QVariant, which converts to 0.
    return AChild->property("KvMarginBottom").toFloat();
}

TButtonDirection DirectionOf(const QWidget* ABar)
{
    // Walks up to the nearest accordion at every call, so a changed setting counts from the next
    // paint or click on; a bar outside any accordion gets the default.
    for (const QObject* o = ABar; o; o = o->parent())
        if (const auto* a = qobject_cast<const TKvAccordion*>(o))
            return a->ButtonDirection;
    return TButtonDirection::bdLeft;
}

TButtonIcon IconOf(const QWidget* ABar)
{
    for (const QObject* o = ABar; o; o = o->parent())
        if (const auto* a = qobject_cast<const TKvAccordion*>(o))
            return a->ButtonIcon;
    return TButtonIcon::biPlus;
}

bool DoubleClickSwitches(const QWidget* ABar)
{
    for (const QObject* o = ABar; o; o = o->parent())
        if (const auto* a = qobject_cast<const TKvAccordion*>(o))
            return a->IsDoubleClickSwitchItem;
    return true;
}
} // namespace

// ---------------------------------------------------------------- bar

TKvAccordionItemBar::TKvAccordionItemBar(QWidget* AParent) : QWidget(AParent) {}

void TKvAccordionItemBar::SetTitle(const QString& AValue)
{
    FTitle = AValue;
    update();
}

void TKvAccordionItemBar::SetIsExpand(bool AValue)
{
    FIsExpand = AValue;
    update();
}

void TKvAccordionItemBar::Toggle()
{
    // The state flips before the signal goes out, because the item's handler reads it back from
    // the bar to choose the new height.
    FIsExpand = !FIsExpand;
    update();
    emit ExpandChanged();
}

QRectF TKvAccordionItemBar::ButtonRectFor() const
{
    // For a bar 200 wide and 26 high, top is (26 - 12) / 2 = 7, and the rectangle starts at x =
    // 176 on the right or at -2 on the left.
    const float top = float(std::round((height() - 12) / 2.0));
    const float left = DirectionOf(this) == TButtonDirection::bdRight ? float(width() - 22) : 0.0f;
    return QRectF(left - 2, top, 12, 12);
}

void TKvAccordionItemBar::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // Qt delivers a double click as release, double click, release. A first release on the button
    // toggles and sets this flag, so the double-click handler that follows does not toggle again;
    // each release starts by clearing it.
    FStopDblClick = false;
    if (AEvent->button() != Qt::LeftButton)
        return;
    if (!DoubleClickSwitches(this)) {
        Toggle();
        return;
    }
    // The area that reacts is 5 pixels larger on each side than the 12 by 12 rectangle, so 22 by
    // 22.
    if (ButtonRectFor().adjusted(-5, -5, 5, 5).contains(AEvent->position())) {
        Toggle();
        FStopDblClick = true;
    }
}

void TKvAccordionItemBar::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton && DoubleClickSwitches(this) && !FStopDblClick)
        Toggle();
}

void TKvAccordionItemBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, width(), height());
    if (FIsExpand)
        p.fillRect(r, QColor::fromRgba(0xFFF9F9F9));
    p.setPen(QPen(QColor::fromRgba(0xFFB9B9B9), 1));
    // The half pixel puts the one-pixel pen on pixel centres; on whole coordinates antialiasing
    // would smear the line over two rows.
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    const auto* item = qobject_cast<const TKvAccordionItem*>(parentWidget());
    // A collapsed bar needs no bottom line while another item follows, as the next bar's top line
    // closes it.
    if (FIsExpand || (item && item->IsLast()))
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    FButtonRect = ButtonRectFor();
    const bool arrow = IconOf(this) == TButtonIcon::biArrow;
    const float s = arrow ? 6 : 9;
    QRectF icon(std::round(FButtonRect.center().x() - s / 2), std::round(FButtonRect.center().y() - s / 2), s, s);
    icon.adjust(0.5, 0.5, -0.5, -0.5);
    const QColor ink = QColor::fromRgba(0xFF1A1A1A);
    if (arrow) {
        QPainterPath path;
        if (FIsExpand) {
            path.moveTo(icon.topRight());
            path.lineTo(icon.bottomRight());
            path.lineTo(icon.bottomLeft());
        } else {
            path.moveTo(icon.left(), icon.top() - 1);
            path.lineTo(icon.right(), icon.center().y());
            path.lineTo(icon.left(), icon.bottom() + 1);
        }
        path.closeSubpath();
        p.fillPath(path, ink);
    } else {
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(icon);
        p.drawLine(QPointF(icon.left() + 2, icon.center().y()), QPointF(icon.right() - 2, icon.center().y()));
        // The horizontal stroke alone reads as a minus; the vertical one turns it into a plus
        // while collapsed.
        if (!FIsExpand)
            p.drawLine(QPointF(icon.center().x(), icon.top() + 2), QPointF(icon.center().x(), icon.bottom() - 2));
    }
    QFont f(QueryDefaultFontFamily());
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    const float titleLeft = DirectionOf(this) == TButtonDirection::bdRight ? 0 : 16;
    p.drawText(QRectF(titleLeft, 0, width() - titleLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, FTitle);
}

// ---------------------------------------------------------------- content

void TKvAccordionItemContent::SetPadding(float ATop, float ABottom, float ALeft, float ARight)
{
    FPadTop = ATop;
    FPadBottom = ABottom;
    FPadLeft = ALeft;
    FPadRight = ARight;
}

void TKvAccordionItemContent::ReCalcLayout()
{
    float top = 0;
    bool any = false;
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // isHidden tests the child's own hidden state, not whether it is on screen, so children
        // still count while a collapsed content hides them.
        if (!w || w->isHidden())
            continue;
        any = true;
        w->setGeometry(int(FPadLeft), int(FPadTop + top), std::max(0, int(width() - FPadLeft - FPadRight)), w->height());
        top += w->height() + MarginBelow(w);
    }
    // With paddings of 4, children 20 and 30 high and a margin of 5 below the first, the children
    // sit at 4 and 29 and the height is 4 + 55 + 4 = 63. Without a counted child the padding is
    // dropped too.
    resize(width(), any ? int(std::ceil(FPadTop + top + FPadBottom)) : 0);
}

// ---------------------------------------------------------------- item

TKvAccordionItem::TKvAccordionItem(TKvAccordion* AOwner, const QString& AID)
    : QWidget(AOwner), FOwner(AOwner), FID(AID), FBar(new TKvAccordionItemBar(this)),
      FContent(new TKvAccordionItemContent(this))
{
    FBar->SetTitle(AID);
    connect(FBar, &TKvAccordionItemBar::ExpandChanged, this, &TKvAccordionItem::BarExpandChanged);
}

void TKvAccordionItem::AddControl(QWidget* AControl)
{
    // The content becomes the control's Qt parent and so its owner. Changing the parent makes a
    // widget invisible, and no layout runs here.
    AControl->setParent(FContent);
}

void TKvAccordionItem::SetIsExpand(bool AValue)
{
    FBar->SetIsExpand(AValue);
    // Only this item changes its height; the items below keep their places until the accordion
    // lays out again.
    ReCalcLayout();
}

void TKvAccordionItem::SetBarHeight(float AValue)
{
    FBarHeight = AValue;
    FBar->setGeometry(0, 0, width(), int(AValue));
    FContent->move(0, int(AValue + FContentGap));
}

void TKvAccordionItem::SetIsLast(bool AValue)
{
    // The accordion calls this in every layout pass, so an unchanged value must not cause a
    // repaint.
    if (FIsLast == AValue)
        return;
    FIsLast = AValue;
    FBar->update();
}

TKvAccordionItem* TKvAccordionItem::GetNext() const
{
    const int i = FOwner->Items().indexOf(const_cast<TKvAccordionItem*>(this));
    // An item that is not in the list has index -1 and gets null, as does the last one.
    return i >= 0 && i + 1 < FOwner->Items().size() ? FOwner->Items()[i + 1] : nullptr;
}

TKvAccordionItem* TKvAccordionItem::GetPrior() const
{
    const int i = FOwner->Items().indexOf(const_cast<TKvAccordionItem*>(this));
    return i > 0 ? FOwner->Items()[i - 1] : nullptr;
}

void TKvAccordionItem::ReCalcLayout()
{
    // The width goes first because the content derives its children's widths from its own.
    FContent->resize(width(), FContent->height());
    FContent->ReCalcLayout();
    bool any = false;
    for (QObject* o : FContent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden())
            any = true;
    FBar->setGeometry(0, 0, width(), int(FBarHeight));
    if (!any) {
        // A group without rows shows nothing: no title squeezed into no height.
        FBar->hide();
        FContent->hide();
        resize(width(), 0);
        return;
    }
    FBar->show();
    FContent->move(0, int(FBarHeight + FContentGap));
    FContent->setVisible(GetIsExpand());
    // With a bar of 26, a gap of 2 and a content of 63, the item is 91 high when expanded and 26
    // when collapsed.
    resize(width(), GetIsExpand() ? int(FBarHeight + FContentGap + FContent->height()) : int(FBarHeight));
}

void TKvAccordionItem::BarExpandChanged()
{
    // The new height is in place before the signal, so listeners can already rely on it.
    ReCalcLayout();
    update();
    emit ExpandChanged();
}

void TKvAccordionItem::resizeEvent(QResizeEvent*)
{
    FContent->resize(width(), FContent->height());
    FBar->resize(width(), int(FBarHeight));
}

// ---------------------------------------------------------------- accordion

TKvAccordion::TKvAccordion(QWidget* AParent) : QWidget(AParent)
{
    resize(200, height());
}

TKvAccordionItem* TKvAccordion::FindItem(const QString& AID) const
{
    // IDs are not checked for duplicates when items are added; the first match wins.
    for (TKvAccordionItem* i : FItems)
        if (i->ID() == AID)
            return i;
    return nullptr;
}

TKvAccordionItem* TKvAccordion::AddAccordionItem(const QString& ACategoryID, bool AIsRefreshLayoutAtOnce)
{
    // A provisional position below the existing child widgets, summed before the new item becomes
    // a child itself. ReCalcLayout replaces it.
    int top = 0;
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o))
            top += w->height();
    auto* item = new TKvAccordionItem(this, ACategoryID);
    // The gap is only stored, so it has to be set before SetBarHeight, which uses it to place the
    // content.
    item->SetContentGap(ItemContentGap);
    item->setGeometry(0, top, width(), int(ItemBarHeight));
    item->SetBarHeight(ItemBarHeight);
    connect(item, &TKvAccordionItem::ExpandChanged, this, [this, item] {
        ReCalcLayout();
        update();
        emit ItemExpandChanged(this, item->GetIsExpand(), item);
    });
    FItems.append(item);
    // A child created under a parent that is already visible stays hidden until it is shown.
    item->show();
    // When adding many items, pass false and call ReCalcLayout once at the end.
    if (AIsRefreshLayoutAtOnce)
        ReCalcLayout();
    return item;
}

void TKvAccordion::ReCalcLayout()
{
    float top = 0;
    for (int i = 0; i < FItems.size(); ++i) {
        TKvAccordionItem* item = FItems[i];
        item->resize(width(), item->height());
        item->ReCalcLayout();
        // Items 26, 91 and 0 high land at 0, 26 and 117, and the accordion becomes 117 high.
        item->move(0, int(top));
        item->SetIsLast(i == FItems.size() - 1);
        item->raise();
        top += item->height();
    }
    // The minimum must change before the resize: Qt bounds a resize by the minimum size, so the
    // old, larger one would stop the accordion from shrinking.
    setMinimumHeight(int(top));
    resize(width(), int(top));
}

void TKvAccordion::resizeEvent(QResizeEvent*)
{
    for (TKvAccordionItem* item : FItems)
        item->resize(width(), item->height());
}

void TKvAccordion::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
}
