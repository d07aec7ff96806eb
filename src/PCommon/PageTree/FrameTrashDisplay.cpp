/*
 * Shows a document's trashed nodes as tiles in a panel laid over the bottom of its parent widget.
 * RebuildList makes one tile for each node of the trash module and stores the node's address in
 * it; the menu commands, the zoomer and drags get the node back through NodeOfItem. The tiles
 * don't own the nodes, so a tile must not be used after its node is gone. RefreshTrash only starts
 * a timer, while DisplayTrash rebuilds at once. The panel's height is kept in the project options,
 * read when the panel is created or shown and written when it is hidden or destroyed.
 */
#include "PCommon/PageTree/FrameTrashDisplay.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/FormProjectPaste.h"
#include "PCommon/PageTree/UThumbTileList.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

namespace {
constexpr int kTrashNodeRole = Qt::UserRole + 7;
constexpr int kTrashTileSide = 120;
constexpr int kTrashTileIcon = 96;

// The stored height is clamped on reading, so StoreHeight can write whatever it has: 0 comes back
// as 150, 300 as 300 and 900 as 500.
int StoredHeight()
{
    const int h = GetAppOption()->GetProject()->PageTrashHeight;
    return qBound(TTrashSplitter::kMinHeight, h, TTrashSplitter::kMaxHeight);
}
} // namespace

// ---- zoomer ---------------------------------------------------------------------------------

TTrashZoomer::TTrashZoomer(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("TrashZoomer"));
    // The zoomer must let the mouse through: if it came under the pointer and took the mouse, the
    // list would get a Leave event and hide it again.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(kSide, kSide);
    hide();
}

void TTrashZoomer::SetBitmap(const QImage& ABitmap)
{
    FImage = ABitmap;
    update();
}

// The picture is stretched to the frame less 4 pixels on each side, 152 x 152 for a side of 160.
// With no picture only the frame is drawn.
void TTrashZoomer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintThumbPopupFrame(p, rect());
    if (!FImage.isNull())
        p.drawImage(QRectF(rect().adjusted(4, 4, -4, -4)), FImage);
}

// ---- splitter -------------------------------------------------------------------------------

TTrashSplitter::TTrashSplitter(QWidget* AParent, QWidget* AControl) : QWidget(AParent), FControl(AControl)
{
    setObjectName(QStringLiteral("TrashSplitter"));
    setFixedHeight(5);
    setCursor(Qt::SizeVerCursor);
}

void TTrashSplitter::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor::fromRgba(0xFFE0E0E0));
}

void TTrashSplitter::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return;
    FPressed = true;
    // The drag is measured in global coordinates because the splitter moves along with the panel,
    // so local positions would shift during the drag.
    FDownPos = AEvent->globalPosition().toPoint();
    FOldControlSize = FControl->size();
}

void TTrashSplitter::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (!FPressed)
        return;
    // Moving up adds height: pressed at y 600 with a panel 200 high, a pointer at 550 gives 200 +
    // 50 = 250. The sum starts from the height at the press, so rounding or skipped moves don't
    // add up.
    const int height = FOldControlSize.height() + (FDownPos.y() - AEvent->globalPosition().toPoint().y());
    // Out of range the panel keeps the height it has.
    if (height < kMinHeight || height > kMaxHeight)
        return;
    FControl->resize(FControl->width(), height);
    // Resizing alone would move the bottom edge, so the panel is moved to keep that edge on the
    // parent's: in a parent 700 high, a height of 250 puts the top at 450.
    if (QWidget* parent = FControl->parentWidget())
        FControl->move(FControl->x(), parent->height() - height);
    update();
}

void TTrashSplitter::mouseReleaseEvent(QMouseEvent*) { FPressed = false; }

// ---- the panel ------------------------------------------------------------------------------

TFrame_TrashDisplay::TFrame_TrashDisplay(QWidget* AParent, TProjectManager* AProjectManager)
    : QFrame(AParent), FProjectManager(AProjectManager)
{
    setObjectName(QStringLiteral("Frame_TrashDisplay"));
    // The panel lies over other widgets, which would show through without a filled background.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The panel is both the splitter's parent and the control it resizes.
    FSplitter = new TTrashSplitter(this, this);
    layout->addWidget(FSplitter);
    Rect_Remark_Title = new QWidget(this);
    Rect_Remark_Title->setObjectName(QStringLiteral("Rect_Remark_Title"));
    Rect_Remark_Title->setFixedHeight(28);
    auto* title = new QHBoxLayout(Rect_Remark_Title);
    title->setContentsMargins(8, 0, 4, 0);
    Txt_Title = new QLabel(Rect_Remark_Title);
    Txt_Title->setObjectName(QStringLiteral("Txt_Title"));
    title->addWidget(Txt_Title, 1);
    Btn_Close = new QToolButton(Rect_Remark_Title);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setText(QStringLiteral("\u00D7"));
    Btn_Close->setAutoRaise(true);
    title->addWidget(Btn_Close);
    layout->addWidget(Rect_Remark_Title);
    Lst_Trash = new TKVListBox(this);
    Lst_Trash->setObjectName(QStringLiteral("Lst_Trash"));
    SetUpThumbTileList(Lst_Trash, kTrashTileIcon);
    // The tree takes the list entry as the drag's source; no picture follows the pointer.
    Lst_Trash->DragThumbType = TDragThumbType::TbNone;
    // Mouse events over a list's tiles go to its viewport, not to the list itself, so the filter
    // has to sit there.
    Lst_Trash->viewport()->installEventFilter(this);
    layout->addWidget(Lst_Trash, 1);

    Popup_Trash = new QMenu(this);
    Popup_Trash->setObjectName(QStringLiteral("Popup_Trash"));
    Mem_MoveTo = Popup_Trash->addAction(QString());
    Mem_MoveTo->setObjectName(QStringLiteral("Mem_MoveTo"));
    Mem_Delete = Popup_Trash->addAction(QString());
    Mem_Delete->setObjectName(QStringLiteral("Mem_Delete"));
    Mem_DeleteAll = Popup_Trash->addAction(QString());
    Mem_DeleteAll->setObjectName(QStringLiteral("Mem_DeleteAll"));
    connect(Mem_MoveTo, &QAction::triggered, this, [this] { DoMoveTo(); });
    connect(Mem_Delete, &QAction::triggered, this, [this] { DoDelete(); });
    connect(Mem_DeleteAll, &QAction::triggered, this, [this] { DoDeleteAll(); });
    connect(Lst_Trash, &TKVListBox::ContextMenuAt, this, [this](const QPoint& AGlobal) {
        // The commands are enabled just before the menu opens, so they match the selection of that
        // moment.
        UpdatePopup();
        Popup_Trash->popup(AGlobal);
    });
    connect(Btn_Close, &QToolButton::clicked, this, [this] {
        if (FCloseCallback)
            FCloseCallback();
    });

    Timer_Refresh = new QTimer(this);
    Timer_Refresh->setSingleShot(true);
    Timer_Refresh->setInterval(kRefreshDelay);
    connect(Timer_Refresh, &QTimer::timeout, this, [this] { RebuildList(); });

    QWidget* form = MainWindowOrNone();
    // The zoomer is a child of the window, because a child of the panel would be clipped at the
    // panel's edges. The window may destroy it first, hence the QPointer.
    FZoomer = new TTrashZoomer(form ? form : window());
    if (AParent)
        AParent->installEventFilter(this);
    // An explicit hide keeps the panel from appearing together with its parent; DisplayTrash shows
    // it.
    hide();
    resize(AParent ? AParent->width() : 200, StoredHeight());
    UpdateTexts();
}

// The zoomer belongs to the window and would outlive the panel, so it is deleted here. If the
// window has already destroyed it, the QPointer is null and the delete does nothing.
TFrame_TrashDisplay::~TFrame_TrashDisplay()
{
    Timer_Refresh->stop();
    StoreHeight();
    delete FZoomer.data();
}

void TFrame_TrashDisplay::RegisterTrashDisplay()
{
    // The creator takes the manager first, the constructor the parent first. The returned pointer
    // owns the panel, which is also a Qt child of AParent, so it has to be released before AParent
    // is destroyed.
    TProjectManager::RegisterTrashDisplayCreator(
        [](TProjectManager* AManager, QWidget* AParent) -> std::unique_ptr<ITrashDisplay> {
            return std::make_unique<TFrame_TrashDisplay>(AParent, AManager);
        });
}

void TFrame_TrashDisplay::UpdateTexts()
{
    Mem_MoveTo->setText(MessageTexts[msgProjectMoveTo]);
    Mem_Delete->setText(MessageTexts[msgDelete]);
    Mem_DeleteAll->setText(MessageTexts[msgDeleteAll]);
    Txt_Title->setText(MessageTexts[msgProjectPageTrash]);
}

void TFrame_TrashDisplay::StoreHeight() { GetAppOption()->GetProject()->PageTrashHeight = height(); }

void TFrame_TrashDisplay::PlaceInParent()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    setGeometry(0, parent->height() - height(), parent->width(), height());
}

// Follows the parent's size, the viewport's size and the pointer over the tiles. No event is
// swallowed: each one goes on to the base class. A hidden panel ignores the parent's resizes,
// since DisplayTrash places it anew.
bool TFrame_TrashDisplay::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize && isVisible()) {
        PlaceInParent();
    } else if (AWatched == Lst_Trash->viewport() && AEvent->type() == QEvent::Resize) {
        // The columns share the viewport's width, which the list sets after its own resize.
        LayoutColumns();
    } else if (AWatched == Lst_Trash->viewport() && FZoomer) {
        switch (AEvent->type()) {
        case QEvent::Enter: {
            // Beside the list's top-right corner, kept inside the window.
            QWidget* form = FZoomer->parentWidget();
            QPoint at = Lst_Trash->mapTo(form, QPoint(Lst_Trash->width(), 0));
            at.setY(qMax(0, at.y()));
            // In a window 700 high the zoomer's top can be at most 700 - 4 - 160 = 536, so a list
            // corner at 600 is pulled up to 536. In a window too short for it the top stays at 0.
            if (at.y() + FZoomer->height() > form->height() - 4)
                at.setY(qMax(0, form->height() - 4 - FZoomer->height()));
            FZoomer->move(at);
            break;
        }
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(AEvent);
            QListWidgetItem* item = Lst_Trash->itemAt(move->position().toPoint());
            // Empty space gives a null item and so a null page; a node that isn't a page fails the
            // cast. Both hide the zoomer.
            auto* page = dynamic_cast<TWireAbstractPage*>(NodeOfItem(item));
            if (page) {
                FZoomer->SetBitmap(page->Thumb());
                FZoomer->show();
                FZoomer->raise();
            } else {
                FZoomer->hide();
            }
            break;
        }
        case QEvent::Leave: FZoomer->hide(); break;
        default: break;
        }
    }
    return QFrame::eventFilter(AWatched, AEvent);
}

void TFrame_TrashDisplay::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    LayoutColumns();
}

void TFrame_TrashDisplay::LayoutColumns() { LayoutThumbTileColumns(Lst_Trash, kTrashTileSide); }

// The height must be set before PlaceInParent, which works out the top edge from it. The tiles are
// rebuilt directly, because RefreshTrash ignores requests while the panel is hidden.
void TFrame_TrashDisplay::DisplayTrash()
{
    resize(parentWidget() ? parentWidget()->width() : width(), StoredHeight());
    PlaceInParent();
    show();
    RebuildList();
    raise();
}

void TFrame_TrashDisplay::HideTrash()
{
    hide();
    // The zoomer isn't a child of the panel, so hiding the panel doesn't hide it.
    if (FZoomer)
        FZoomer->hide();
    StoreHeight();
}

void TFrame_TrashDisplay::RefreshTrash()
{
    if (!isVisible())
        return;
    // Starting a running timer restarts it: requests at 0, 50 and 90 ms lead to one rebuild at
    // about 190 ms.
    Timer_Refresh->start();
}

// Only the callback and the visibility are carried over; the height travels through the project
// options.
TTrashMemento TFrame_TrashDisplay::SaveStateToMemento() const { return {FCloseCallback, isVisible()}; }

void TFrame_TrashDisplay::RestoreStateByMemento(const TTrashMemento& AMemento)
{
    RegisterCloseCallback(AMemento.CloseCallback);
    if (AMemento.IsTrashDisplay)
        DisplayTrash();
    else
        HideTrash();
}

TWireAbstractNode* TFrame_TrashDisplay::NodeOfItem(const QListWidgetItem* AItem)
{
    return AItem ? reinterpret_cast<TWireAbstractNode*>(AItem->data(kTrashNodeRole).value<quintptr>()) : nullptr;
}

// A drag can come from anywhere, so the source counts only if it is a list item and that item
// belongs to this list; otherwise the result is null.
TWireAbstractNode* TFrame_TrashDisplay::DraggedNode(const QVariant& ASource) const
{
    if (!ASource.canConvert<QListWidgetItem*>())
        return nullptr;
    QListWidgetItem* item = ASource.value<QListWidgetItem*>();
    return item && item->listWidget() == Lst_Trash ? NodeOfItem(item) : nullptr;
}

void TFrame_TrashDisplay::RebuildList()
{
    // A refresh still waiting would only repeat this work. Clearing the list also drops the
    // selection.
    Timer_Refresh->stop();
    Lst_Trash->setUpdatesEnabled(false);
    Lst_Trash->clear();
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (doc && doc->TrashModule()) {
        for (TWireAbstractNode* node : doc->TrashModule()->NodeItems()) {
            auto* item = new QListWidgetItem(node->Title());
            item->setData(kTrashNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
            item->setToolTip(node->Title());
            if (auto* page = dynamic_cast<TWireAbstractPage*>(node)) {
                // A page without a thumbnail shows white, and keeps that thumbnail.
                if (page->Thumb().isNull()) {
                    QImage white(120, 120, QImage::Format_ARGB32_Premultiplied);
                    white.fill(Qt::white);
                    page->SetThumb(white);
                }
                item->setIcon(QIcon(QPixmap::fromImage(
                    FitPictureToArea(page->Thumb(), QSize(kTrashTileIcon, kTrashTileIcon)))));
            }
            Lst_Trash->addItem(item);
        }
    }
    LayoutColumns();
    Lst_Trash->setUpdatesEnabled(true);
}

QListWidgetItem* TFrame_TrashDisplay::SelectedItem() const
{
    const QList<QListWidgetItem*> selected = Lst_Trash->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TFrame_TrashDisplay::UpdatePopup()
{
    const bool selected = SelectedItem() != nullptr;
    Mem_MoveTo->setEnabled(selected);
    Mem_Delete->setEnabled(selected);
    Mem_DeleteAll->setEnabled(Lst_Trash->count() > 0);
}

// Removes the node from its parent first and the tile after it. Does nothing without a selection
// or a document.
void TFrame_TrashDisplay::DeleteSelectedPage()
{
    QListWidgetItem* item = SelectedItem();
    TWireAbstractNode* node = NodeOfItem(item);
    if (!node || !FProjectManager || !FProjectManager->GetDocument())
        return;
    {
        // The suspension covers only the removal and ends with this block, before the tile is
        // deleted.
        TNotificationSuspension suspended(FProjectManager->GetDocument());
        if (TWireAbstractNode* parent = node->ParentNode())
            parent->RemoveNode(node, true);
    }
    // Deleting a list item also takes it out of its list. The pointer may not move afterwards, so
    // the zoomer is hidden here too.
    delete item;
    if (FZoomer)
        FZoomer->hide();
}

// Deletes whatever is selected when the delay ends, not at the time of the call. The QPointer
// covers a panel destroyed in between.
void TFrame_TrashDisplay::RemoveSelectItems()
{
    CallByTimeOut(10, [self = QPointer<TFrame_TrashDisplay>(this)] {
        if (self)
            self->DeleteSelectedPage();
    }, this);
}

void TFrame_TrashDisplay::EnableDragAndRemoveSelectedItems()
{
    // Dragging is off from now until about 200 ms later, well past the deletion at about 10 ms, so
    // no new drag can start from the tile about to go.
    Lst_Trash->SetAllowDrag(false);
    RemoveSelectItems();
    CallByTimeOut(200, [self = QPointer<TFrame_TrashDisplay>(this)] {
        if (self)
            self->Lst_Trash->SetAllowDrag(true);
    }, this);
}

void TFrame_TrashDisplay::DoDelete()
{
    if (!SelectedItem())
        return;
    TAlert::YesNo(MessageTexts[msgSureWantToDeleteSingle]);
    // The answer comes back in a shared variable, so it has to be read before another alert is
    // shown.
    if (AlertModalResult == mrYes || AlertModalResult == mrOk)
        DeleteSelectedPage();
}

void TFrame_TrashDisplay::DoDeleteAll()
{
    TAlert::YesNo(MessageTexts[msgProjectIsClearAllTrash]);
    if (AlertModalResult != mrYes && AlertModalResult != mrOk)
        return;
    // The tiles go before their nodes, so none is left holding the address of a removed node.
    Lst_Trash->clear();
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (!doc || !doc->TrashModule())
        return;
    TNotificationSuspension suspended(doc);
    // The loop runs over its own copy of the list, because RemoveNode changes the module's list on
    // the way.
    const QList<TWireAbstractNode*> pages = doc->TrashModule()->NodeItems();
    for (TWireAbstractNode* node : pages)
        doc->TrashModule()->RemoveNode(node, true);
}

// Asks for a target in the paste dialog, restores the selected node there and then deletes the
// original from the bin. Each failed check or a cancelled dialog leaves the bin as it was.
void TFrame_TrashDisplay::DoMoveTo()
{
    TWireAbstractNode* node = NodeOfItem(SelectedItem());
    auto* tree = FProjectManager ? dynamic_cast<TWireProjectTree*>(FProjectManager->Display()) : nullptr;
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (!node || !tree || !doc)
        return;
    QString id;
    {
        TFrmProjectPaste dialog(MainWindowOrNone(), TClipboardType::CtCut, tree);
        if (dialog.exec() != QDialog::Accepted)
            return;
        id = dialog.TargetNodeID();
    }
    if (id.isEmpty())
        return;
    // The main module is matched by its own ID before the other nodes are searched, so the top
    // level can be a target too.
    TWireAbstractNode* target = id == doc->MainModule()->ID() ? doc->MainModule() : doc->FindNodeByID(id);
    // In a team project the target must also report IsLockedEditor(); otherwise nothing is
    // restored.
    if (!target || (FProjectManager->GetIsTeamProject() && !target->IsLockedEditor()))
        return;
    // A page restored from the bin is a copy with a new ID.
    TWireAbstractNode* restored = tree->RestoreTrashNode(node, target);
    // The original goes only once a copy exists: a null result keeps it in the bin.
    // DeleteSelectedPage works on the selection, so the tile must still be selected here.
    if (restored)
        DeleteSelectedPage();
}
