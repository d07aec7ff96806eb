// The list box's own item drag, handed to the main window's in-window drag.
#include "Libs/KvComs/KVControls.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <cmath>

#include "Libs/KvComs/UWireForm.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Tavren.HandledException.h"

TKVListBox::TKVListBox(QWidget* AParent) : QListWidget(AParent)
{
    // The platform's own item drag never starts: drags go through the main window.
    setDragEnabled(false);
    // Together with the ignoring drag handlers below, this keeps the list from being a drop target
    // itself.
    setAcceptDrops(false);
}

int TKVListBox::GetMultiCount() const
{
    int n = 0;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            ++n;
    return n;
}

// Records what mouseMoveEvent needs to decide on a drag. The base call has to come before the
// selection is read, because it is the base that selects the pressed item.
void TKVListBox::mousePressEvent(QMouseEvent* AEvent)
{
    FStartDrag = true;
    FIsDrag = false;
    FDragPoint = AEvent->position().toPoint();
    QListWidget::mousePressEvent(AEvent);
    // Whether the press took an item: a quick move off a narrow item may clear the selection
    // before the drag starts, and the drag still belongs to the pressed item.
    QListWidgetItem* pressed = itemAt(FDragPoint);
    FPressSelected = pressed && pressed->isSelected();
}

// Builds the picture that follows the pointer. A thumb provider, if set, takes precedence;
// otherwise the item is grabbed from the viewport and used whole or cut to ThumbSize. A null image
// is a valid result and means a drag without a picture.
QImage TKVListBox::MakeDragThumb(QListWidgetItem* AItem)
{
    try {
        if (FItemDragThumb) {
            const QImage pic = FItemDragThumb->GetItemDragThumb(AItem);
            if (!IsShowSnapToGuide)
                return pic.copy();
            QImage thumb(pic.size(), QImage::Format_ARGB32_Premultiplied);
            thumb.fill(Qt::transparent);
            QPainter p(&thumb);
            p.drawImage(0, 0, pic);
            p.setPen(QPen(QColor::fromRgba(0xFF41C7D6), 1));
            // The guide lines mark the left and top edges of the picture; the 0.5 centres them on
            // the first pixel column and row.
            p.drawLine(QPointF(0.5, 0), QPointF(0.5, thumb.height()));
            p.drawLine(QPointF(0, 0.5), QPointF(thumb.width(), 0.5));
            return thumb;
        }
        const QImage shot = viewport()->grab(visualItemRect(AItem)).toImage();
        if (DragThumbOffset.isNull())
            return shot;
        // An empty size would give a null image, which cannot be painted on.
        if (ThumbSize.isEmpty())
            return QImage();
        QImage thumb(ThumbSize, QImage::Format_ARGB32_Premultiplied);
        thumb.fill(Qt::transparent);
        QPainter p(&thumb);
        p.setOpacity(0.5);
        // Cuts a ThumbSize piece at the offset, unless that piece would reach the right or bottom
        // edge of the shot; then the whole shot is scaled into the frame. For a 200 x 100 shot and
        // an 80 x 60 thumb, offset (50, 30) cuts a piece, while (50, 40) reaches 100 and scales.
        if (ThumbSize.width() + DragThumbOffset.x() >= shot.width()
            || ThumbSize.height() + DragThumbOffset.y() >= shot.height())
            p.drawImage(QRectF(1, 1, ThumbSize.width() - 2, ThumbSize.height() - 2), shot);
        else
            p.drawImage(QPointF(0, 0), shot, QRectF(DragThumbOffset, ThumbSize));
        // Half opacity was for the picture; the dashed frame is drawn at full strength.
        p.setOpacity(1);
        QPen pen(QColor::fromRgba(0xFF41C7D6), 1, Qt::DashLine);
        p.setPen(pen);
        p.drawRect(QRectF(0.5, 0.5, ThumbSize.width() - 1, ThumbSize.height() - 1));
        return thumb;
    } catch (...) {
        LogHandledException(QStringLiteral("TKVListBox.MakeDragThumb"));
        return QImage(); // the drag goes on without a picture
    }
}

void TKVListBox::mouseMoveEvent(QMouseEvent* AEvent)
{
    QListWidget::mouseMoveEvent(AEvent);
    const QPoint pos = AEvent->position().toPoint();
    QListWidgetItem* it = itemAt(FDragPoint);
    // The square reaches 4 pixels each way from the pointer, so a drag starts once the pointer is
    // at least 5 pixels from the press point in x or y.
    const QRect near(pos.x() - 4, pos.y() - 4, 9, 9);
    if (!it || !FAllowDrag || FIsDrag || !FStartDrag || !FPressSelected
        || !(AEvent->buttons() & Qt::LeftButton) || near.contains(FDragPoint))
        return;
    setCurrentItem(it);
    // The base move handler may have changed the selection, so the pressed item is selected again
    // before it is drawn and handed over.
    it->setSelected(true);
    const QRect itemRect = visualItemRect(it);
    // The press point in window coordinates is the value for TbLeft, whose case leaves it as it
    // is. The other cases replace it with a point measured within the item.
    QPointF hold = viewport()->mapTo(window(), FDragPoint);
    switch (DragThumbType) {
    case TDragThumbType::TbNone:
        hold = QPointF(FDragPoint - itemRect.topLeft());
        break;
    case TDragThumbType::TbCenter:
        hold = QPointF(itemRect.width() / 2.0, itemRect.height() / 2.0);
        break;
    case TDragThumbType::TbLeftTop:
        hold = QPointF(0, 0);
        break;
    case TDragThumbType::TbLeft:
        break;
    }
    auto* form = qobject_cast<TWireForm*>(MainWindowOrNone());
    // The form takes the negated point: a press 12 right and 7 down inside the item gives (-12,
    // -7) for TbNone. Without such a form the positive point is left as text in the window's tag.
    if (form)
        form->SetDragThumbOffset(-hold);
    else
        SetControlTagString(window(), QStringLiteral("(%1,%2)").arg(hold.x()).arg(hold.y()));
    const QImage thumb = MakeDragThumb(it);
    QVariant source;
    // The drag source is either the object stored in the item's data, null if there is none, or
    // the item pointer itself. Whoever reads the source has to expect the matching type.
    if (IsUseItemDataToDragSource)
        source = QVariant::fromValue(it->data(kListItemDataRole).value<QObject*>());
    else
        source = QVariant::fromValue(it);
    if (form)
        form->FMBeginDragDrop(source, thumb, 1);
    // Keeps further moves of the same press from starting a second drag; the release or the next
    // press clears it.
    FIsDrag = true;
}

void TKVListBox::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QListWidget::mouseReleaseEvent(AEvent);
    FStartDrag = false;
    FIsDrag = false;
}

void TKVListBox::focusOutEvent(QFocusEvent* AEvent)
{
    QListWidget::focusOutEvent(AEvent);
    if (FIsDrag) {
        // With this cleared, no new drag can start until the next press.
        FStartDrag = false;
        if (auto* form = qobject_cast<TWireForm*>(MainWindowOrNone()))
            form->FMStopDrop();
    }
}

// Settles the selection before ContextMenuAt goes out, so the menu works on what the user sees. A
// click on a selected item keeps a multiple selection, a click on an unselected one replaces it,
// and a click on empty space clears it. Updates are off meanwhile, so the steps in between are not
// painted.
void TKVListBox::contextMenuEvent(QContextMenuEvent* AEvent)
{
    setUpdatesEnabled(false);
    QListWidgetItem* it = itemAt(viewport()->mapFromGlobal(AEvent->globalPos()));
    if (it) {
        if (!it->isSelected())
            clearSelection();
        it->setSelected(true);
        // NoUpdate moves the current item without touching the selection, which would otherwise
        // shrink to this one item.
        setCurrentItem(it, QItemSelectionModel::NoUpdate);
    } else {
        clearSelection();
        setCurrentRow(-1);
    }
    setUpdatesEnabled(true);
    Q_EMIT ContextMenuAt(AEvent->globalPos());
    QListWidget::contextMenuEvent(AEvent);
}

// An ignored drag event is offered to the parent widget, so a drop can still be taken further up.
void TKVListBox::dragEnterEvent(QDragEnterEvent* AEvent) { AEvent->ignore(); }
void TKVListBox::dragMoveEvent(QDragMoveEvent* AEvent) { AEvent->ignore(); }

// ---- TKVGridListBox ----

TKVGridListBox::TKVGridListBox(QWidget* AParent, int ARowHeight) : TKVListBox(AParent), FRowHeight(ARowHeight)
{
    setViewMode(QListView::IconMode);
    // Static movement stops Qt from letting the user move the cells. Item drags come from
    // TKVListBox, which is why SetAllowDrag is called below.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    SetAllowDrag(true);
    DragThumbType = TDragThumbType::TbLeftTop;
}

void TKVGridListBox::SetColumns(int AValue)
{
    // FColumns is used as a divisor in RowsNeeded and ApplyGrid, so it must stay at 1 or more.
    AValue = qMax(1, AValue);
    if (AValue == FColumns)
        return;
    FColumns = AValue;
    ApplyGrid();
}

void TKVGridListBox::SetColumnsFollowWidth(int ACellWidth)
{
    // Just stored: the column count changes at the next resize. Zero or less turns the following
    // off.
    FFollowCellWidth = qMax(0, ACellWidth);
}

int TKVGridListBox::RowsNeeded() const
{
    // Division rounded up: 10 items in 4 columns give 13 / 4 = 3 rows, 8 items give 2, and an
    // empty list gives 0.
    return (count() + FColumns - 1) / FColumns;
}

void TKVGridListBox::ApplyGrid()
{
    const int width = qMax(1, viewport()->width());
    // Rounding down makes sure the columns fit side by side: a viewport 403 wide with 4 columns
    // gets cells of 100.
    setGridSize(QSize(qMax(1, width / FColumns), FRowHeight));
}

void TKVGridListBox::resizeEvent(QResizeEvent* AEvent)
{
    TKVListBox::resizeEvent(AEvent);
    // One column more than would fit at the asked width, so cells come out narrower and not wider.
    // At 500 wide with cells of 120, 4 + 1 = 5 columns of 100 result.
    if (FFollowCellWidth > 0)
        FColumns = qMax(1, int(std::trunc(double(AEvent->size().width()) / FFollowCellWidth)) + 1);
    ApplyGrid();
}

void TKVGridListBox::mousePressEvent(QMouseEvent* AEvent)
{
    const QPoint at = AEvent->position().toPoint();
    // Both corners belong to the rectangle, so it is 9 by 9, the same reach as the drag test in
    // TKVListBox::mouseMoveEvent.
    FPressRange = QRect(at - QPoint(4, 4), at + QPoint(4, 4));
    TKVListBox::mousePressEvent(AEvent);
}
