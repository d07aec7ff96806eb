/*
 * Shows trashed pages as draggable tiles and keeps the ordered ID list behind them.
 * BuildFromProject fills both from the document's trash module; afterwards RecycleNode and
 * DragTrashNode change the ID list first and FreshTrash rebuilds the tiles from it. The tiles are
 * thus a disposable view, while the list is the state that outlives a rebuild. A drag sends out
 * only the page's ID, and its tile stays until DragTrashNode is called with that ID.
 */
#include "mindmap/UMindMapTrashContent.h"

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Tavren.Error.h"
#include "mindmap/UMindMapContent.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

namespace UMindMapTrashContent {

namespace {
constexpr int KPageRole = Qt::UserRole + 7;
constexpr int KIDRole = Qt::UserRole + 8;
} // namespace

TTrashContent::TTrashContent(QWidget* AOwner) : TKVListBox(AOwner)
{
    setObjectName(QStringLiteral("TrashContent"));
    setViewMode(QListView::IconMode);
    setIconSize(QSize(120, 96));
    setGridSize(QSize(124, 124));
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    // The view's built-in dragging stays off because mouseMoveEvent starts its own drag with the
    // page ID as payload.
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

TWirePage* TTrashContent::ItemPage(const QListWidgetItem* AItem)
{
    // The cast back from void* is valid only because AddTrashItem stores exactly a TWirePage*;
    // storing a base class pointer there could yield a wrong address.
    return AItem ? static_cast<TWirePage*>(AItem->data(KPageRole).value<void*>()) : nullptr;
}

QString TTrashContent::PageTitle(const QString& APageID) const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(KIDRole).toString() == APageID)
            return item(i)->text();
    return QString();
}

void TTrashContent::BuildFromProject(TProjectManager* AProjectManager)
{
    FProjectManager = AProjectManager;
    FillTrash();
}

void TTrashContent::FillTrash()
{
    // Cleared before the document check, so a null project leaves both the list and the tiles
    // empty.
    FTrashPageList.clear();
    clear();
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (!doc)
        return;
    setUpdatesEnabled(false);
    for (TWireAbstractNode* node : doc->TrashModule()->NodeItems())
        if (auto* page = dynamic_cast<TWirePage*>(node)) {
            AddTrashItem(page);
            FTrashPageList << page->ID();
        }
    setUpdatesEnabled(true);
}

void TTrashContent::AddTrashItem(TWirePage* APage)
{
    auto* it = new QListWidgetItem(this);
    it->setData(KPageRole, QVariant::fromValue<void*>(APage));
    it->setData(KIDRole, APage->ID());
    it->setText(APage->Title());
    it->setSizeHint(QSize(120, 120));
    if (APage->Thumb().isNull()) {
        QImage white(120, 120, QImage::Format_ARGB32_Premultiplied);
        white.fill(0xFFFFFFFF);
        APage->SetThumb(white);
    }
    it->setIcon(QIcon(QPixmap::fromImage(APage->Thumb())));
}

void TTrashContent::FreshTrash()
{
    clear();
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (!doc)
        return;
    setUpdatesEnabled(false);
    for (const QString& id : FTrashPageList) {
        // A page just deleted in the map can still sit in the project's main module, so that is
        // searched before the trash module.
        TWireAbstractNode* node = doc->MainModule()->FindNodeByID(id);
        if (!node)
            node = doc->TrashModule()->FindNodeByID(id);
        auto* page = dynamic_cast<TWirePage*>(node);
        if (!page) {
            // Painting must be switched on again before the throw, or the list would stay frozen.
            setUpdatesEnabled(true);
            throw ETavrenError(QStringLiteral("TTrashContent.FreshTrash Page not find"));
        }
        AddTrashItem(page);
    }
    setUpdatesEnabled(true);
}

bool TTrashContent::RecycleNode(const QStringList& APageIDs)
{
    if (APageIDs.isEmpty())
        return false;
    for (const QString& id : APageIDs)
        if (!FTrashPageList.contains(id))
            FTrashPageList << id;
    FreshTrash();
    return true;
}

void TTrashContent::DragTrashNode(const QString& APageID)
{
    // Rebuilds only if the ID was listed; an unknown ID costs nothing.
    if (FTrashPageList.removeAll(APageID) > 0)
        FreshTrash();
}

void TTrashContent::CheckNodes()
{
    for (int i = 0; i < count(); ++i) {
        // Children are taken from the back until none remain, so no iterator is held across a
        // removal.
        TWirePage* page = ItemPage(item(i));
        if (!page)
            throw ETavrenError(QStringLiteral("TTrashContent CheckNodes Failed."));
        // A page in the recycle bin keeps no children.
        while (!page->AllNodeItems().empty())
            page->RemoveNode(page->AllNodeItems().back(), false);
    }
}

void TTrashContent::mousePressEvent(QMouseEvent* AEvent)
{
    QListWidget::mousePressEvent(AEvent);
    FPressPoint = AEvent->position().toPoint();
}

void TTrashContent::mouseMoveEvent(QMouseEvent* AEvent)
{
    // With a start distance of 10, moving 6 across and 5 down gives 11 and starts the drag.
    if (!(AEvent->buttons() & Qt::LeftButton) ||
        (AEvent->position().toPoint() - FPressPoint).manhattanLength() < QApplication::startDragDistance()) {
        QListWidget::mouseMoveEvent(AEvent);
        return;
    }
    // Looks under the press point, so the tile first grabbed is dragged even if the pointer has
    // already reached its neighbour.
    QListWidgetItem* it = itemAt(FPressPoint);
    if (!it)
        return;
    // Tiles go onto the map's nodes, never to another place in this list.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(UMindMapContent::KTrashPageMime), it->data(KIDRole).toString().toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(it->icon().pixmap(60, 60));
    // Blocks until the drag ends; a DragTrashNode call meanwhile deletes the items, so the tile
    // pointer must not be used after this.
    drag->exec(Qt::MoveAction);
}

} // namespace UMindMapTrashContent
