/*
 * Lets the user pick the target component of an interaction from a pop-up tree of the page, or
 * link back to the source component by a label above it. The tree is built from the worker's root
 * group, and its rows carry component IDs that are looked up again when a row is used. A double
 * click or the label leads to HandOn, which reports the choice a moment later through FOnSelected.
 * The pop-up's Hide event drives the end of the selector: closing it from outside asks the owner
 * to release it, while ClosePopup only hides it.
 */
#include "editor/inspector/UInteractiveTargetComTreeSelector.h"
#include "Libs/KvLib/UKvGraphics.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
// Rows keep the component's ID and not its pointer, so a row that outlives its component does not
// hold a dangling pointer.
constexpr int kIdRole = Qt::UserRole;

// The source of the interaction: the first selected component of the active group. Null without a
// worker, an active group or a selection, and the callers check for that.
TWireComponent* FirstSelected(TWirePageWorker* AWorker)
{
    TWireGroup* active = AWorker ? AWorker->GetActiveGroup() : nullptr;
    return active && !active->SelItems().isEmpty() ? active->SelItems().front() : nullptr;
}
} // namespace

void TClickLabel::mouseReleaseEvent(QMouseEvent* AEvent)
{
    TKvlabel::mouseReleaseEvent(AEvent);
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()))
        Q_EMIT Clicked();
}

// ---- tree -------------------------------------------------------------------------------

TComponentTreeView::TComponentTreeView(QWidget* AOwner) : QTreeWidget(AOwner)
{
    setObjectName(QStringLiteral("ComponentTreeView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(17);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click picks a target here, so it must not fold or unfold the branch as well.
    setExpandsOnDoubleClick(false);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* AItem, int) { ItemDoubleClicked(AItem); });
}

// Rebuilds the whole tree with painting switched off, so the half-built state is not drawn.
// FPageWorker is set first because AddChildren asks it for the active group. A null worker leaves
// the tree empty.
void TComponentTreeView::SetPageWorker(TWirePageWorker* AWorker)
{
    FPageWorker = AWorker;
    setUpdatesEnabled(false);
    clear();
    if (AWorker && AWorker->GetRootGroup())
        AddChildren(AWorker->GetRootGroup(), nullptr, FirstSelected(AWorker));
    expandAll();
    setUpdatesEnabled(true);
}

// Walks the group depth first and adds a row for each listed child. A child that is not listed is
// left before the recursion, so its whole subtree is missing too. ASource gets the mark and may be
// null.
void TComponentTreeView::AddChildren(TWireGroup* AGroup, QTreeWidgetItem* AParentItem, TWireComponent* ASource)
{
    // Containers that edit their children themselves list none of them, scroll views
    // excepted; panels and content panels list all of theirs.
    const bool composite = dynamic_cast<ICompositeCom*>(AGroup) && AGroup->TypeID() != QLatin1String("ScrollView");
    const bool panel = AGroup->TypeID() == QLatin1String("Panel") || AGroup->TypeID() == QLatin1String("ContentPanel");
    for (TWireComponent* child : AGroup->Items()) {
        if (child->TypeID() == QLatin1String("Border"))
            continue;
        // For a child of a composite, supporting the target role is not enough: the first term is
        // false, and the child is listed only if it is a scroll view or scroll view content panel.
        // A content panel gets a row to hold its children, though ItemDoubleClicked refuses it as
        // a target.
        const bool listed = (child->IsSupportSetAsTarget() && !composite) || panel
            || child->TypeID() == QLatin1String("ScrollView") || child->TypeID() == QLatin1String("ScrollViewContentPanel");
        if (!listed)
            continue;
        // The constructor attaches the row to its parent item or to the tree, which then owns it;
        // the next clear() deletes it.
        auto* item = AParentItem ? new QTreeWidgetItem(AParentItem) : new QTreeWidgetItem(this);
        item->setText(0, child->Caption());
        item->setData(0, kIdRole, child->ID());
        if (child == ASource) {
            // Loaded once and shared by all trees. A failed load is remembered as a null image,
            // and the drawn disc is used each time.
            static const QImage mark = LoadBitmapFromResourceKey(QStringLiteral("tree_circle"));
            QPixmap pix = mark.isNull() ? QPixmap() : QPixmap::fromImage(mark);
            if (pix.isNull()) {
                // Without the picture the source still shows its mark: a filled disc.
                pix = QPixmap(10, 10);
                pix.fill(Qt::transparent);
                QPainter p(&pix);
                p.setRenderHint(QPainter::Antialiasing);
                p.setBrush(QColor::fromRgba(0xFFFE4066));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QRectF(1, 1, 8, 8));
            }
            item->setIcon(0, QIcon(pix));
        }
        auto* group = qobject_cast<TWireGroup*>(child);
        // A Master gets a row of its own but is never opened, so its inner components cannot be
        // picked here.
        if (!group || group->TypeID() == QLatin1String("Master"))
            continue;
        // A plain group opens only while it is the group being edited.
        if (group->TypeID() == QLatin1String("__group__") && (!FPageWorker || FPageWorker->GetActiveGroup() != group))
            continue;
        AddChildren(group, item, ASource);
    }
}

QTreeWidgetItem* TComponentTreeView::ItemOf(const QString& AComID) const
{
    // The iterator takes only a non-const tree, hence the cast; nothing is changed during the
    // walk. The first row with the ID wins, and null means there is none.
    for (QTreeWidgetItemIterator it(const_cast<TComponentTreeView*>(this)); *it; ++it)
        if ((*it)->data(0, kIdRole).toString() == AComID)
            return *it;
    return nullptr;
}

// Resolves the row against the current root group, so the result can be null even for a valid row;
// callers have to check it.
TWireComponent* TComponentTreeView::ComOf(QTreeWidgetItem* AItem) const
{
    if (!AItem || !FPageWorker || !FPageWorker->GetRootGroup())
        return nullptr;
    return FPageWorker->GetRootGroup()->GetComByID(AItem->data(0, kIdRole).toString(), true);
}

void TComponentTreeView::ItemDoubleClicked(QTreeWidgetItem* AItem)
{
    TWireComponent* com = ComOf(AItem);
    if (!com)
        return;
    // The refusal returns before FClickProc, so the pop-up stays open for another choice.
    if (com->TypeID() == QLatin1String("ScrollViewContentPanel")) {
        TToast::ShowToast(MessageTexts[msgInteractionTargetIsInvalid].replace(QLatin1String("%s"), com->Caption()));
        return;
    }
    if (FClickProc)
        FClickProc(com);
}

// ---- selector ---------------------------------------------------------------------------

TInteractiveComSelector::TInteractiveComSelector() = default;

// The filter is removed before hiding; otherwise the Hide event would come back to this object
// while it is being destroyed. deleteLater lets an event the pop-up is still handling finish
// first.
TInteractiveComSelector::~TInteractiveComSelector()
{
    if (FPopup) {
        FPopup->removeEventFilter(this);
        FPopup->hide();
        FPopup->deleteLater();
    }
}

void TInteractiveComSelector::Popup(QWidget* AParent, QWidget* APlacementTarget, const QString& AEventType,
                                    TWirePageWorker* APageWorker)
{
    Q_UNUSED(AEventType);
    FPageWorker = APageWorker;
    // Qt::Popup makes a click outside close the window by itself; the filter installed below
    // learns of it through the Hide event.
    FPopup = new QFrame(AParent, Qt::Popup);
    FPopup->setObjectName(QStringLiteral("InteractiveComSelector"));
    FPopup->setFrameShape(QFrame::Box);
    FPopup->setStyleSheet(QStringLiteral("QFrame#InteractiveComSelector { border: 1px solid #393939; background: white; }"));
    FPopup->resize(300, 400);
    FPopup->installEventFilter(this);
    auto* column = new QVBoxLayout(FPopup);
    column->setContentsMargins(2, 0, 2, 2);
    column->setSpacing(2);
    auto* header = new QFrame(FPopup);
    header->setObjectName(QStringLiteral("Rect_Header"));
    header->setFixedHeight(30);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 2, 10, 2);
    FSelfLink = new TClickLabel(header);
    FSelfLink->setObjectName(QStringLiteral("Lab_LinkToSelf"));
    FSelfLink->setWordWrap(false);
    FSelfLink->setCursor(Qt::PointingHandCursor);
    FSelfLink->SetIsLink(true);
    FSelfLink->SetIsUnderLineAlways(true);
    FSelfLink->SetIsShowLinkColor(true);
    FSelfLink->SetFontNormalColor(0xFF333333);
    FSelfLink->SetLinkColor(0xFFFE4066);
    // With a source captioned Button 1 the label ends in " (Button 1)"; without a selection it
    // stays the bare message.
    QString text = MessageTexts[msgInteractionLinkToSelf];
    if (TWireComponent* source = FirstSelected(APageWorker))
        text += QStringLiteral(" (") + source->Caption() + QLatin1Char(')');
    FSelfLink->setText(text);
    headerRow->addWidget(FSelfLink);
    headerRow->addStretch(1);
    column->addWidget(header);
    FTree = new TComponentTreeView(FPopup);
    FTree->FClickProc = [this](TWireComponent* ACom) { HandOn(ACom); };
    FTree->SetPageWorker(APageWorker);
    column->addWidget(FTree, 1);
    // A single click only highlights a row; the line under the tree says what picks one.
    FHint = new QLabel(MessageTexts[msgInteractionPickTargetHint], FPopup);
    FHint->setObjectName(QStringLiteral("Lab_PickHint"));
    FHint->setWordWrap(true);
    FHint->setContentsMargins(8, 2, 8, 4);
    FHint->setStyleSheet(QStringLiteral("color: #808080;"));
    column->addWidget(FHint);
    // The source is looked up at the time of the click, not when the pop-up was built. With
    // nothing selected by then, the click does nothing.
    connect(FSelfLink, &TClickLabel::Clicked, this, [this] {
        if (TWireComponent* source = FirstSelected(FPageWorker))
            HandOn(source);
    });
    // Above the placement target, as its pop-ups open.
    if (APlacementTarget)
        PlacePopupOnScreen(FPopup, GlobalRect(APlacementTarget), true);
    FPopup->show();
}

// Reports the choice to FOnSelected but does not close the pop-up; that is left to the receiver. A
// null component or a missing handler ends it here.
void TInteractiveComSelector::HandOn(TWireComponent* ACom)
{
    if (!FOnSelected || !ACom)
        return;
    // Later, once the click and the pop-up's own handling are over.
    const QString id = ACom->ID();
    // By the time the call runs, the selector or the component may be gone. The weak pointer
    // covers the first, and looking the ID up again covers the second; if either fails, nothing is
    // reported.
    const QPointer<TInteractiveComSelector> self(this);
    CallByTimeOut(2, [self, id] {
        if (!self || !self->FPageWorker || !self->FPageWorker->GetRootGroup())
            return;
        if (TWireComponent* com = self->FPageWorker->GetRootGroup()->GetComByID(id, true))
            self->FOnSelected(self, com);
    });
}

// FAutoRelease is cleared before hiding because hide() delivers the Hide event at once, and
// eventFilter would otherwise schedule Release. The selector stays alive after this and its owner
// has to dispose of it.
void TInteractiveComSelector::ClosePopup()
{
    FAutoRelease = false;
    if (FPopup)
        FPopup->hide();
}

// The selector does not delete itself; it asks its owner through FCloseSelf. Without that callback
// nothing happens.
void TInteractiveComSelector::Release()
{
    if (FCloseSelf)
        FCloseSelf();
}

// Giving the keyboard back happens however the pop-up was closed, while the release depends on
// FAutoRelease. The base call returns false, so the pop-up still handles the event itself.
bool TInteractiveComSelector::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FPopup && AEvent->type() == QEvent::Hide) {
        // The keyboard goes back to the window the pop-up came from, with its shortcuts.
        if (QWidget* owner = FPopup->parentWidget(); owner && owner->window()->isVisible())
            owner->window()->activateWindow();
    }
    if (AWatched == FPopup && AEvent->type() == QEvent::Hide && FAutoRelease) {
        // Closed by a click elsewhere: the selector goes, once the event is over.
        const QPointer<TInteractiveComSelector> self(this);
        // Releasing right here could destroy the selector inside its own filter call. The weak
        // pointer makes the delayed call harmless if the owner has deleted the selector in the
        // meantime.
        CallByTimeOut(0, [self] {
            if (self)
                self->Release();
        });
    }
    return QObject::eventFilter(AWatched, AEvent);
}

#include "moc_UInteractiveTargetComTreeSelector.cpp"
