#include "editor/outline/FrameOutlineTree.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "Tavren/USysUtils.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
constexpr int kOutlineRowHeight = 24;

// Blanks and control characters off both ends (codes up to 32 only).
QString TrimCtl(const QString& AText)
{
    int b = 0, e = int(AText.size());
    while (b < e && AText.at(b).unicode() <= 32)
        ++b;
    while (e > b && AText.at(e - 1).unicode() <= 32)
        --e;
    return AText.mid(b, e - b);
}

QString RowName(TWireComponent* ACom)
{
    return ACom->Caption() + QStringLiteral(" (") + ACom->DisplayName() + QLatin1Char(')');
}
} // namespace

TOutlineTreeView::TOutlineTreeView(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("OutlineTreeView"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    FTree = new TOutlineTree(this);
    FTree->setObjectName(QStringLiteral("OutlineTree"));
    FTree->setColumnCount(3);
    FTree->setHeaderHidden(true);
    FTree->setRootIsDecorated(false);
    FTree->setIndentation(20);
    FTree->setItemsExpandable(false);
    FTree->setExpandsOnDoubleClick(false);
    FTree->setUniformRowHeights(true);
    FTree->setSelectionMode(QAbstractItemView::NoSelection);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->header()->setStretchLastSection(false);
    FTree->header()->setSectionResizeMode(ColVisible, QHeaderView::Fixed);
    FTree->header()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    FTree->header()->setSectionResizeMode(ColLock, QHeaderView::Fixed);
    FTree->setColumnWidth(ColVisible, kOutlineRowHeight);
    FTree->setColumnWidth(ColLock, kOutlineRowHeight);
    FTree->viewport()->installEventFilter(this);
    FTree->installEventFilter(this);
    l->addWidget(FTree);
    // The drop indicator: a 2-pixel line in the accent colour where the row would go.
    FDropLine = new QWidget(FTree->viewport());
    FDropLine->setObjectName(QStringLiteral("DropLine"));
    FDropLine->setAutoFillBackground(true);
    QPalette pal = FDropLine->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFF41C7D6));
    FDropLine->setPalette(pal);
    FDropLine->hide();
    connect(FTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* AItem, int AColumn) {
        if (!FLoading && AColumn == ColName && FIsEditing)
            NameEdited(AItem);
    });
    // An editor closed without a change (Escape) shows the row's name again.
    connect(FTree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (!FIsEditing)
            return;
        FIsEditing = false;
        ScheduleLoad();
    });
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* AItem, int AColumn) {
        if (AColumn == ColName && ComOf(AItem)) {
            FIsEditing = true;
            FLoading = true;
            AItem->setText(ColName, ComOf(AItem)->Caption());
            FLoading = false;
            FTree->editItem(AItem, ColName);
        }
    });
}

TWireComponent* TOutlineTreeView::ComOf(const QTreeWidgetItem* AItem) const
{
    return FComs.value(const_cast<QTreeWidgetItem*>(AItem));
}

void TOutlineTreeView::Clear()
{
    EndDrag();
    FLoading = true;
    FTree->clear();
    FItems.clear();
    FComs.clear();
    FLoading = false;
    FIsEditing = false;
}

void TOutlineTreeView::FillItem(QTreeWidgetItem* AItem, TWireComponent* ACom)
{
    AItem->setText(ColVisible, ACom->IsShow() ? QStringLiteral("\u25C9") : QStringLiteral("\u25CB"));
    AItem->setToolTip(ColVisible, ACom->IsShow() ? QString() : QStringLiteral("hidden"));
    AItem->setText(ColName, RowName(ACom));
    AItem->setText(ColLock, ACom->Locked() ? QStringLiteral("\U0001F512") : QString());
    AItem->setSizeHint(ColName, QSize(10, kOutlineRowHeight));
    AItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
}

void TOutlineTreeView::AddItems(QTreeWidgetItem* AParent, TWireGroup* AGroup)
{
    QList<TWireComponent*> items = AGroup->Items();
    // The top-most component first.
    std::stable_sort(items.begin(), items.end(),
                     [](const TWireComponent* A, const TWireComponent* B) { return A->ZOrder() > B->ZOrder(); });
    for (TWireComponent* c : items) {
        auto* item = AParent ? new QTreeWidgetItem(AParent) : new QTreeWidgetItem(FTree);
        FillItem(item, c);
        FItems.insert(c, item);
        FComs.insert(item, c);
        // A group's rows show once it is entered.
        if (auto* g = qobject_cast<TWireGroup*>(c); g && g->IsEditing())
            AddItems(item, g);
    }
}

void TOutlineTreeView::Load()
{
    // Never under an open name editor: its row would go.
    if (FTree->IsEditingRow()) {
        ScheduleLoad();
        return;
    }
    Clear();
    if (!FPageWorker || !FPageWorker->GetRootGroup())
        return;
    FLoading = true;
    FTree->setUpdatesEnabled(false);
    AddItems(nullptr, FPageWorker->GetRootGroup());
    FTree->expandAll();
    FTree->setUpdatesEnabled(true);
    FLoading = false;
    SyncSelection();
}

void TOutlineTreeView::SyncSelection()
{
    if (!FPageWorker || !FPageWorker->ActiveGroup())
        return;
    const QList<TWireComponent*> sel = FPageWorker->ActiveGroup()->SelItems();
    FLoading = true;
    for (auto it = FComs.constBegin(); it != FComs.constEnd(); ++it) {
        const bool on = it.value() && sel.contains(it.value());
        QFont f = it.key()->font(ColName);
        if (f.bold() != on) {
            f.setBold(on);
            it.key()->setFont(ColName, f);
        }
        it.key()->setBackground(ColName, on ? QBrush(QColor::fromRgba(0x4041C7D6)) : QBrush());
        it.key()->setData(ColName, Qt::UserRole, on);
    }
    FLoading = false;
    if (!sel.isEmpty())
        if (QTreeWidgetItem* first = ItemOf(sel.front()))
            FTree->scrollToItem(first);
}

void TOutlineTreeView::ItemPressed(QTreeWidgetItem* AItem, int AColumn, Qt::KeyboardModifiers AModifiers)
{
    TWireComponent* com = ComOf(AItem);
    TWireGroup* active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (!com || !active)
        return;
    if (AColumn == ColVisible) {
        // Hiding and showing is one undo step of the page.
        FPageWorker->AssignComPropValue({com}, QStringLiteral("IsShow"), !com->IsShow(), nullptr, false);
        if (OnEdited)
            OnEdited();
        ScheduleLoad();
        return;
    }
    if (AColumn == ColLock && com->Locked() && com->ParentGroup()) {
        com->ParentGroup()->UnLockCom(com, true);
        if (OnEdited)
            OnEdited();
        ScheduleLoad();
        return;
    }
    if (com->ParentGroup() != active)
        return;
    QList<TWireComponent*> sel = active->SelItems();
    if (AModifiers & (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (sel.contains(com))
            sel.removeAll(com);
        else
            sel.append(com);
    } else {
        sel = {com};
    }
    active->SelNone(false);
    for (TWireComponent* c : sel)
        active->AddComToSelItems(c);
    active->SelCurrentItems();
    SyncSelection();
}

bool TOutlineTreeView::StartEditSelectedName()
{
    if (!FPageWorker || !FPageWorker->ActiveGroup() || FPageWorker->ActiveGroup()->SelItems().size() != 1)
        return false;
    QTreeWidgetItem* item = ItemOf(FPageWorker->ActiveGroup()->SelItems().front());
    if (!item)
        return false;
    FIsEditing = true;
    FLoading = true;
    item->setText(ColName, ComOf(item)->Caption());
    FLoading = false;
    FTree->editItem(item, ColName);
    return true;
}

void TOutlineTreeView::NameEdited(QTreeWidgetItem* AItem)
{
    FIsEditing = false;
    TWireComponent* com = ComOf(AItem);
    if (!com)
        return;
    const QString name = TrimCtl(AItem->text(ColName));
    // An empty name is refused: the row keeps the name it had.
    if (name.isEmpty() || name == com->Caption()) {
        // An empty name is refused: the row shows the name it had.
        FLoading = true;
        FillItem(AItem, com);
        FLoading = false;
        return;
    }
    FPageWorker->AssignComPropValue({com}, QStringLiteral("Caption"), name, nullptr, false);
    if (OnEdited)
        OnEdited();
    // The row is rebuilt after the editor has let go of it.
    ScheduleLoad();
}

void TOutlineTreeView::ScheduleLoad()
{
    if (FLoadPending)
        return;
    FLoadPending = true;
    QMetaObject::invokeMethod(this, [this] {
        FLoadPending = false;
        Load();
    }, Qt::QueuedConnection);
}

void TOutlineTreeView::EndDrag()
{
    FDragItem = nullptr;
    FDragging = false;
    if (FDropLine)
        FDropLine->hide();
}

void TOutlineTreeView::DragMove(const QPoint& APos)
{
    QTreeWidgetItem* target = FTree->itemAt(APos);
    if (!target || target->parent() != FDragItem->parent()) {
        FDropLine->hide();
        return;
    }
    const QRect r = FTree->visualItemRect(target);
    const int y = APos.y() > r.center().y() ? r.bottom() : r.top();
    FDropLine->setGeometry(r.left() + FTree->columnWidth(ColVisible), y - 1, FTree->viewport()->width(), 2);
    FDropLine->show();
    FDropLine->raise();
}

void TOutlineTreeView::DragDrop(const QPoint& APos)
{
    TWireComponent* com = ComOf(FDragItem);
    QTreeWidgetItem* parent = FDragItem->parent();
    const int count = parent ? parent->childCount() : FTree->topLevelItemCount();
    QTreeWidgetItem* target = FTree->itemAt(APos);
    // Above the first row or below the last one: that row.
    if (!target && count > 0)
        target = APos.y() < 0 ? (parent ? parent->child(0) : FTree->topLevelItem(0))
                              : (parent ? parent->child(count - 1) : FTree->topLevelItem(count - 1));
    TWireComponent* over = target ? ComOf(target) : nullptr;
    // Only among its siblings: a drop never moves a component into another group.
    if (!com || !over || over == com || target->parent() != parent || !com->ParentGroup() || over->Locked())
        return;
    const QRect r = FTree->visualItemRect(target);
    const bool lowerHalf = APos.y() > r.center().y();
    const int z = over->ZOrder();
    // Rows higher up stand in front: the upper half of a row puts the component above it.
    const int to = com->ZOrder() < z ? (lowerHalf ? z - 1 : z) : (lowerHalf ? z : z + 1);
    if (to == com->ZOrder())
        return;
    com->ParentGroup()->MoveComToZOrder(com, to);
    if (OnEdited)
        OnEdited();
    ScheduleLoad();
}

bool TOutlineTreeView::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FTree->viewport() && AEvent->type() == QEvent::MouseMove && FDragItem) {
        auto* e = static_cast<QMouseEvent*>(AEvent);
        if (!(e->buttons() & Qt::LeftButton)) {
            EndDrag();
        } else {
            if (!FDragging && (e->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance())
                FDragging = true;
            if (FDragging)
                DragMove(e->position().toPoint());
        }
        return FDragging;
    }
    if (AWatched == FTree->viewport() && AEvent->type() == QEvent::MouseButtonRelease && FDragItem) {
        const bool dragging = FDragging;
        if (dragging)
            DragDrop(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
        EndDrag();
        if (dragging)
            return true;
    }
    if (AWatched == FTree->viewport() && AEvent->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(AEvent);
        const QPoint at = e->position().toPoint();
        QTreeWidgetItem* item = FTree->itemAt(at);
        if (e->button() == Qt::LeftButton && item && !FIsEditing) {
            ItemPressed(item, FTree->columnAt(at.x()), e->modifiers());
            // A drag starts from the one selected row of the group being edited, unlocked.
            TWireComponent* com = ComOf(item);
            TWireGroup* active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
            if (com && active && com->ParentGroup() == active && !com->Locked() && active->SelItems().size() == 1
                && FTree->columnAt(at.x()) == ColName) {
                FDragItem = item;
                FPressPos = at;
            }
            return false;
        }
        if (!item && FPageWorker && FPageWorker->ActiveGroup() && !FIsEditing)
            FPageWorker->ActiveGroup()->SelNone(true);
    }
    if (AWatched == FTree && AEvent->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_F2 && !FIsEditing)
        return StartEditSelectedName();
    return QWidget::eventFilter(AWatched, AEvent);
}
