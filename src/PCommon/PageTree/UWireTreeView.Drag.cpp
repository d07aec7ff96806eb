// Dragging the tree's selected items through the main form's own drag, working out where a
// drop would land, the drop line, scrolling near the edges and handing the drop to the
// page trees (which decide whether it is allowed and what it does).
#include <QCursor>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "PCommon/PageTree/UWireTreeView.h"

namespace {
// The pointer has to leave this square around the press point before a drag starts.
constexpr int kDragSquareHalf = 4;
constexpr int kSlideInterval = 100;
constexpr int kDragOverInterval = 1200;

// Descends through last children for as long as the current item is expanded; a collapsed or
// childless item is returned as it is.
TWireTreeViewItem* LastVisibleDescendant(TWireTreeViewItem* AItem)
{
    while (AItem->isExpanded() && AItem->childCount() > 0)
        AItem = static_cast<TWireTreeViewItem*>(AItem->child(AItem->childCount() - 1));
    return AItem;
}

// The item drawn just above AItem: the previous sibling's last shown descendant, else the parent.
TWireTreeViewItem* ItemAbove(TWireTreeViewItem* AItem, QTreeWidget* ATree)
{
    QTreeWidgetItem* holder = AItem->parent();
    const int index = holder ? holder->indexOfChild(AItem) : ATree->indexOfTopLevelItem(AItem);
    // Index 0 has no previous sibling, so the parent is the row above. For the first top-level
    // item holder is null, and the caller gets null.
    if (index <= 0)
        return static_cast<TWireTreeViewItem*>(holder);
    auto* previous = static_cast<TWireTreeViewItem*>(holder ? holder->child(index - 1) : ATree->topLevelItem(index - 1));
    return LastVisibleDescendant(previous);
}
} // namespace

// Both timers repeat until stopped. The mouse, focus and drop handlers use them without a null
// check, so this has to run in the constructor.
void TWireTreeView::SetupDragTimers()
{
    FContentSlideTimer = new QTimer(this);
    FContentSlideTimer->setInterval(kSlideInterval);
    connect(FContentSlideTimer, &QTimer::timeout, this, &TWireTreeView::SlideTimerFired);
    FDragOverTimer = new QTimer(this);
    FDragOverTimer->setInterval(kDragOverInterval);
    connect(FDragOverTimer, &QTimer::timeout, this, &TWireTreeView::DragOverTimerFired);
}

// The tree travels as a plain QObject pointer, the type IsOwnDragSource unpacks and compares with
// this.
QVariant TWireTreeView::OwnDragSource() const { return QVariant::fromValue(static_cast<QObject*>(const_cast<TWireTreeView*>(this))); }

bool TWireTreeView::IsOwnDragSource(const QVariant& ASource) const
{
    return ASource.canConvert<QObject*>() && ASource.value<QObject*>() == this;
}

// Counts the item itself: a top-level item is level 1, its child 2, and null gives 0.
int TWireTreeView::ItemLevel(const TWireTreeViewItem* AItem)
{
    int level = 0;
    for (const QTreeWidgetItem* p = AItem; p; p = p->parent())
        ++level;
    return level;
}

// ---- starting ----------------------------------------------------------------------------

bool TWireTreeView::TryStartDrag(const QPoint& AViewportPoint, Qt::MouseButtons AButtons)
{
    if (!(AButtons & Qt::LeftButton) || !FStartDrag || !FIsDragAllowed || FMouseDownPoint.isNull())
        return false;
    if (!ItemAtPoint(AViewportPoint))
        return false;
    const QPoint d = AViewportPoint - FMouseDownPoint;
    // The square is half open: offsets from -4 to 3 stay inside on each axis, so moving 4 to the
    // right starts a drag while 4 to the left does not yet.
    if (d.x() >= -kDragSquareHalf && d.x() < kDragSquareHalf && d.y() >= -kDragSquareHalf && d.y() < kDragSquareHalf)
        return false;
    // Cleared before the remaining checks, so a refused drag is not tried again on every mouse
    // move; the next press arms it again.
    FStartDrag = false;
    CopyMultiSelectedToInternal();
    auto* form = dynamic_cast<TWireForm*>(window());
    if (!form || FInternalMultiSelected.isEmpty() || !CanStartDrag())
        return false;
    const QImage image = DragImage(FInternalMultiSelected);
    if (image.isNull())
        return false;
    // The image keeps its grip point under the pointer.
    const QRect first = visualItemRect(FInternalMultiSelected.first());
    // With the first row's corner at (20, 48) and the press at (35, 55) the offset is (-15, -7),
    // the corner as seen from the pointer.
    form->SetDragThumbOffset(QPointF(first.topLeft() - FMouseDownPoint));
    FDragList = FInternalMultiSelected;
    SortItemsByIndex(FDragList, true);
    FDragData.DragSource = OwnDragSource();
    form->FMBeginDragDrop(OwnDragSource(), image, 1);
    FContentSlideTimer->start();
    // The press ends here, as if the button had come up.
    FPressedItem = nullptr;
    return true;
}

// Each row is grabbed from the viewport and placed relative to the corner of the united rectangle:
// rows at y 40 and 88 land at 0 and 48, with the gap left transparent. An empty union gives a null
// image, which makes TryStartDrag give up.
QImage TWireTreeView::DragImage(const TWireTreeViewItems& AItems) const
{
    QRect bounds;
    for (TWireTreeViewItem* item : AItems)
        bounds |= visualItemRect(item);
    if (bounds.isEmpty())
        return QImage();
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(windowOpacity());
    for (TWireTreeViewItem* item : AItems) {
        const QRect row = visualItemRect(item);
        if (!row.isEmpty())
            painter.drawPixmap(row.topLeft() - bounds.topLeft(), viewport()->grab(row));
    }
    return image;
}

// ---- hovering ----------------------------------------------------------------------------

void TWireTreeView::DragOver(const TDragObject& AData, const QPointF& APoint, TDragOperation& AOperation)
{
    const QPoint treePoint = APoint.toPoint();
    TWireTreeViewItem* item = ItemAtPoint(viewport()->mapFrom(this, treePoint));
    if (item && item == FDragHoverItem) {
        UpdateDragMarker(treePoint);
        AOperation = TDragOperation::Move;
    } else {
        // The old item is left before the new one is entered, because ItemDragLeave switches off
        // the drop line that ItemDragEnter may then switch on.
        if (FDragHoverItem)
            ItemDragLeave(FDragHoverItem);
        FDragHoverItem = item;
        SetMoveOverItem(item);
        if (item) {
            ItemDragEnter(item, AData, treePoint);
            AOperation = TDragOperation::Move;
        } else {
            AOperation = TDragOperation::None;
        }
    }
    viewport()->update();
}

void TWireTreeView::ItemDragEnter(TWireTreeViewItem* AItem, const TDragObject& AData, const QPoint& ATreePoint)
{
    // Without acceptance the item's DragEnter flag stays off, so later moves over it are ignored
    // by UpdateDragMarker too.
    if (!IsAcceptedDragSource(AData.Source))
        return;
    FDragData.DragSource = AData.Source;
    // Has to precede UpdateDragMarker, which returns at once for an item without this flag.
    AItem->SetDragEnter(true);
    UpdateDragMarker(ATreePoint);
    FShowDragPropmtLine = true;
}

void TWireTreeView::ItemDragLeave(TWireTreeViewItem* AItem)
{
    AItem->SetDragEnter(false);
    FShowDragPropmtLine = false;
    viewport()->update();
}

void TWireTreeView::DragLeave()
{
    if (FDragHoverItem)
        ItemDragLeave(FDragHoverItem);
    FDragHoverItem = nullptr;
    // Also disarms a pending expand, since DragOverTimerFired does nothing without this item.
    FMoveOverItem = nullptr;
    FShowDragPropmtLine = false;
    viewport()->update();
}

void TWireTreeView::UpdateDragMarker(const QPoint& ATreePoint)
{
    TWireTreeViewItem* item = FDragHoverItem;
    if (!item || !item->DragEnter())
        return;
    const QPoint point = viewport()->mapFrom(this, ATreePoint);
    const QRect row = visualItemRect(item);
    // Both the pointer and the items are measured from the top level's left edge, so a level
    // deeper is one indent further right.
    const int origin = topLevelItemCount() > 0 ? visualItemRect(topLevelItem(0)).left() : 0;
    TWireTreeViewItem* target = item;
    // The upper half of a row aims at the gap above it, which means the row above becomes the
    // target. With a height of 24, offsets 0 to 11 take ItemAbove and 12 onwards the item itself.
    if (point.y() - row.top() < row.height() / 2.0) {
        target = ItemAbove(item, this);
        if (!target)
            return;
    }
    ResolveDropTarget(target, point.x() - origin);
}

// Turns the pointer's horizontal position into a nesting depth. With an indent of 20 and a level 3
// target, targetX is 40: x 61 drops into the target, x 50 after it, and x 25 gives wanted = 25 /
// 20 + 1 = 2, so the loop climbs to the level 2 ancestor and drops after that. A hidden target
// leaves the previous result standing.
void TWireTreeView::ResolveDropTarget(TWireTreeViewItem* ATarget, int APointerX)
{
    if (!ATarget || ATarget->isHidden())
        return;
    const int indent = std::max(1, indentation());
    const int targetX = (ItemLevel(ATarget) - 1) * indent;
    if (APointerX > targetX + indent) {
        FDragData.DragMarker = TDragMarker::DmEnter;
        FDragData.DestItem = ATarget;
        FDragData.ParentItem = ATarget;
        return;
    }
    if (APointerX <= targetX) {
        const int wanted = std::max(1, APointerX / indent + 1);
        while (ItemLevel(ATarget) != wanted && ATarget->ParentItem())
            ATarget = ATarget->ParentItem();
    }
    FDragData.DragMarker = TDragMarker::DmAfter;
    FDragData.DestItem = ATarget;
    // A top-level target stands in for its missing parent, because DragDrop and DropLine take a
    // null ParentItem to mean that there is no target.
    FDragData.ParentItem = ATarget->ParentItem() ? ATarget->ParentItem() : ATarget;
}

void TWireTreeView::ClearDropTarget()
{
    FDragData.DestItem = nullptr;
    FDragData.ParentItem = nullptr;
    FDragData.DragSource = QVariant();
    FDragData.DragMarker = TDragMarker::DmAfter;
}

// ---- dropping ----------------------------------------------------------------------------

void TWireTreeView::DragDrop(const TDragObject& AData, const QPointF& APoint)
{
    FContentSlideTimer->stop();
    if (FDragHoverItem)
        ItemDragLeave(FDragHoverItem);
    FDragHoverItem = nullptr;
    FMoveOverItem = nullptr;
    FDragOverTimer->stop();
    TWireTreeViewItem* item = ItemAtPoint(viewport()->mapFrom(this, APoint.toPoint()));
    if (item) {
        ItemDragLeave(item);
        FOldMouseDownItem = nullptr;
        // FDragData is cleared further down, after DoDrop, so the target is still in place here; a
        // refused drop goes through the same clearing.
        if (FDragData.DestItem && FDragData.ParentItem && CanDrop()) {
            DoDrop(AData.Source);
            FDragList.clear();
            if (item->ItemType() == TItemType::ItModule && !item->isExpanded())
                item->SetExpanded(true);
        }
        doItemsLayout();
    }
    ClearDropTarget();
    FDragList.clear();
    FShowDragPropmtLine = false;
    viewport()->update();
}

// ---- the drop line -----------------------------------------------------------------------

QLine TWireTreeView::DropLine() const
{
    TWireTreeViewItem* dest = FDragData.DestItem;
    if (!dest || !FDragData.ParentItem)
        return QLine();
    const int indent = indentation();
    QRect row = visualItemRect(dest);
    QPoint a = row.bottomLeft() + QPoint(0, 1);
    QPoint b = QPoint(viewport()->width() - 1, a.y());
    if (FDragData.DragMarker == TDragMarker::DmEnter) {
        a.rx() += indent + 20;
    } else {
        // The subtree of an expanded item lies between it and its next sibling, so a line meaning
        // "after" goes below the last descendant.
        if (dest->isExpanded() && dest->childCount() > 0) {
            row = visualItemRect(LastVisibleDescendant(dest));
            a.ry() = b.ry() = row.bottom() + 1;
        }
        if (dest == topLevelItem(0))
            a.rx() += indent + 20;
    }
    return QLine(a, b);
}

void TWireTreeView::paintEvent(QPaintEvent* AEvent)
{
    // The rows are painted first so that the drop line ends up on top of them.
    QTreeWidget::paintEvent(AEvent);
    if (FShowDragPropmtLine)
        PaintDropLine();
}

void TWireTreeView::PaintDropLine()
{
    const QLine line = DropLine();
    if (line.isNull())
        return;
    QPainter painter(viewport());
    painter.setOpacity(windowOpacity());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(CanDrop() ? FDragFlagColor : FDisableDragPromptColor), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(line.p1()) - QPointF(0, 3), 3, 3);
    painter.drawLine(line);
}

// ---- scrolling and expanding while dragging ------------------------------------------------

void TWireTreeView::OpenSlideMode() { FContentSlideTimer->start(); }

void TWireTreeView::CloseSlideMode() { FContentSlideTimer->stop(); }

void TWireTreeView::SlideTimerFired()
{
    // A drag that ended somewhere else leaves nothing to scroll for.
    auto* form = dynamic_cast<TWireForm*>(window());
    if (!form || !form->IsDragDrop()) {
        FContentSlideTimer->stop();
        return;
    }
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (!rect().contains(p))
        return;
    int step = 0;
    // With 24 pixel items and a height of 300, y below 24 scrolls up and y above 264 scrolls down.
    // In a view so low that both tests hold, the second one wins.
    if (p.y() < ItemHeight())
        step = -GetSlideStep();
    if (p.y() + 1.5 * ItemHeight() > height())
        step = GetSlideStep();
    if (step != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
}

void TWireTreeView::SetMoveOverItem(TWireTreeViewItem* AItem)
{
    FMoveOverItem = AItem;
    if (!FIsMoveOverEnable)
        return;
    // Stopped and started again so that each newly hovered item gets the full 1200 ms.
    FDragOverTimer->stop();
    if (FMoveOverItem && FIsUseDragOverTimer)
        FDragOverTimer->start();
}

void TWireTreeView::DragOverTimerFired()
{
    FDragOverTimer->stop();
    // This toggles, so resting on an expanded item closes it. It happens once per hover, because
    // the timer was stopped first.
    if (FMoveOverItem && CanExpandOnDragOver(FMoveOverItem))
        FMoveOverItem->SetExpanded(!FMoveOverItem->isExpanded());
}

void TWireTreeView::focusOutEvent(QFocusEvent* AEvent)
{
    FContentSlideTimer->stop();
    QTreeWidget::focusOutEvent(AEvent);
}
