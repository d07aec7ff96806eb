/*
 * Keeps a group's children in FItems, where a child's index is both its z-order and its graphics
 * z-value, and builds hit testing, selection, reordering and change notices on that list.
 * Inserting, removing or moving a child ends in RenumberZOrders, which numbers the children at
 * once or, inside a TZOrderBatch, leaves work for the batch's end. FSelItems is a second list of
 * pointers into the same children, so a child that leaves the group has to leave both. Reordering
 * by the user is recorded as one TOrderCmd when an edit session exists. Code that changes FItems
 * directly must renumber afterwards, as ChangeComsZOrder and DissolveGroup do.
 */
#include "components/model/UWireGroup.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireFactory.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "Libs/KvComs/UWireColorsManager.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWorkerCanvas.h"

namespace {

// An event equal to one already in the list is dropped, so registering twice gives one call and a
// single removal is enough to undo it.
template <typename L>
void AddListener(std::vector<L>& AList, const L& AEvent)
{
    if (std::find(AList.begin(), AList.end(), AEvent) == AList.end())
        AList.push_back(AEvent);
}

// Removing an event that was never registered does nothing.
template <typename L>
void RemoveListener(std::vector<L>& AList, const L& AEvent)
{
    auto it = std::find(AList.begin(), AList.end(), AEvent);
    if (it != AList.end())
        AList.erase(it);
}

// The most recently registered listener first; a snapshot, so listeners may unregister.
template <typename L, typename... Args>
void CallListeners(const std::vector<L>& AList, Args&&... AArgs)
{
    // A listener removed during the round is still called in it, and one added during the round
    // waits for the next.
    const std::vector<L> copy = AList;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        if (it->Call)
            it->Call(AArgs...);
}

// Null counts as no master, so the result of ParentGroup() can be passed unchecked.
bool IsMaster(const TWireComponent* ACom)
{
    return ACom && ACom->TypeID() == QLatin1String("Master");
}

} // namespace

// ---- construction ----

TWireGroup::TWireGroup()
{
    FMinSize = QSizeF(1, 1);
}

TWireGroup::~TWireGroup()
{
    // Children go first, last to first, detached from the group so they do not call back.
    const TWireComList items = FItems;
    // Both lists are emptied before the first delete, so nothing reached from a child's destructor
    // can find an already deleted sibling through this group.
    FItems.clear();
    FSelItems.clear();
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        (*it)->SetParentGroup(nullptr);
        delete *it;
    }
}

void TWireGroup::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                            int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // Set again after the base class has run, so the 1 by 1 minimum holds whatever the base put
    // there.
    FMinSize = QSizeF(1, 1);
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    if (!IsRootGroup()) {
        // Every group of a page reports created components to the root group's handler.
        TWireGroup* g = AParentGroup;
        // The walk stops at the nearest root group. Without one above, OnComCreated stays as it
        // was; with one, the handler is copied, so a handler given to the root later does not
        // reach groups already initialized.
        while (g && !g->IsRootGroup())
            g = g->ParentGroup();
        if (g)
            OnComCreated = g->OnComCreated;
    }
}

IPageWorkerCanvas* TWireGroup::Canvas() const
{
    return WorkerCanvas(this);
}

QString TWireGroup::GetDisplayName() const
{
    if (Model())
        return TWireComponent::GetDisplayName();
    return MessageTexts[msgGroup];
}

// ---- children ----

void TWireGroup::InsertItem(int AIndex, TWireComponent* ACom)
{
    // An index out of range is clamped: with three children, 9 becomes 3 and appends, and -1
    // becomes 0. The component must already be out of its former group's FItems, since this method
    // does not touch that list.
    const int index = qBound(0, AIndex, int(FItems.size()));
    FItems.insert(index, ACom);
    // The flag is raised here and not lowered when such a child leaves; it only lets
    // SetInvisualComsBringtoFront skip groups that never had one.
    if (!FMayHoldInvisualComs && TWireFactory::IsInvisualInteractiveCom(ACom->TypeID()))
        FMayHoldInvisualComs = true;
    ACom->SetParentGroup(this);
    // Drawn by the page before it joins: outside the scene the flags change without the
    // scene's re-indexing and repainting of the item.
    if (IsDrawnByPage())
        ACom->SetDrawnByPage(true);
    ACom->setParentItem(this);
    // In a batch the new child needs its own number at once: the creation reads it.
    if (FZOrderBatchDepth > 0)
        ACom->SetZOrder(index);
    RenumberZOrders(index);
}

// Takes the child out of both lists but neither deletes it nor clears its parent group or parent
// item; that stays with the caller. Numbering from the freed index closes the gap: after removing
// index 1 of four children, the former 2 and 3 become 1 and 2.
void TWireGroup::RemoveItem(TWireComponent* ACom)
{
    FSelItems.removeAll(ACom);
    const int index = int(FItems.indexOf(ACom));
    if (index >= 0) {
        FItems.removeAt(index);
        RenumberZOrders(index);
    }
}

void TWireGroup::MoveItem(int AFrom, int ATo)
{
    // A bad source index is ignored, while a bad target is clamped to the first or last place.
    if (AFrom < 0 || AFrom >= FItems.size())
        return;
    const int to = qBound(0, ATo, int(FItems.size()) - 1);
    FItems.move(AFrom, to);
    // Children below the lower of the two indexes have not shifted: a move from 4 to 1 leaves
    // index 0 as it is.
    RenumberZOrders(qMin(AFrom, to));
}

// Brings the numbers of all children from AFrom upward back in line with their index. A negative
// AFrom counts as 0, and one equal to the size, as after removing the last child, numbers nothing.
void TWireGroup::RenumberZOrders(int AFrom)
{
    const int from = qMax(0, AFrom);
    if (FZOrderBatchDepth > 0) {
        // A child added at the end (a page's elements come in their order) takes its
        // number at once, while it is at hand: the batch's end then has no pass over all
        // the children to make. Anything earlier waits for the end.
        if (from == FItems.size() - 1)
            NumberChild(from);
        else if (from < FItems.size())
            FZOrderBatchFrom = FZOrderBatchFrom < 0 ? from : qMin(FZOrderBatchFrom, from);
        // Set even if no child waits for a number, such as after removing the last one, so the end
        // of the batch still repaints once.
        FZOrderBatchUpdate = true;
        return;
    }
    for (int i = from; i < FItems.size(); ++i)
        NumberChild(i);
    update();
}

void TWireGroup::NumberChild(int AIndex)
{
    TWireComponent* c = FItems[AIndex];
    c->SetZOrder(AIndex);
    // Compared first because setZValue passes even an equal value through the item's itemChange.
    if (c->zValue() != AIndex)
        c->setZValue(AIndex);
}

// Batches on one group may nest: the depth counts them, and only the one that brings it back to
// zero does the postponed work. The group must outlive the batch.
TWireGroup::TZOrderBatch::TZOrderBatch(TWireGroup* AGroup) : FGroup(AGroup)
{
    ++FGroup->FZOrderBatchDepth;
}

void TWireGroup::TZOrderBatch::Finish()
{
    // A repeated call is ignored, so each batch lowers the depth just once.
    if (FDone)
        return;
    FDone = true;
    if (--FGroup->FZOrderBatchDepth > 0)
        return;
    // The pending state is read and reset before renumbering. With the depth at zero,
    // RenumberZOrders takes its immediate path: changes at 5 and then 2 leave 2 here, and one pass
    // from 2 covers both. That pass repaints by itself, hence the separate update only when
    // nothing was left to number.
    const int from = FGroup->FZOrderBatchFrom;
    const bool update = FGroup->FZOrderBatchUpdate;
    FGroup->FZOrderBatchFrom = -1;
    FGroup->FZOrderBatchUpdate = false;
    if (from >= 0)
        FGroup->RenumberZOrders(from);
    else if (update)
        FGroup->update();
}

// Nested groups count themselves as well as their contents: one plain child plus a group of two
// gives 4.
int TWireGroup::GetComCount() const
{
    int n = 0;
    for (TWireComponent* c : FItems) {
        ++n;
        if (auto* g = qobject_cast<TWireGroup*>(c))
            n += g->GetComCount();
    }
    return n;
}

// Appends to the list without clearing it. The contents of a nested group come before the group
// itself, so a caller meets children ahead of their container.
void TWireGroup::GetAllChildComs(TWireComList& AList) const
{
    for (TWireComponent* c : FItems) {
        if (auto* g = qobject_cast<TWireGroup*>(c))
            g->GetAllChildComs(AList);
        AList.append(c);
    }
}

// Climbs the graphics parents first, and throws if no root is found, so it may only be called on a
// group that is attached to one.
TWireGroup* TWireGroup::RootGroup()
{
    TWireGroup* g = this;
    // dynamic_cast is needed because parentItem() returns a QGraphicsItem, which is no QObject. A
    // null parent ends the climb.
    while (auto* p = dynamic_cast<TWireGroup*>(g->parentItem()))
        g = p;
    // Covers a topmost item whose parent group is the root although the root is not its graphics
    // parent. One step reaches the root and ends the loop.
    while (!g->IsRootGroup() && g->ParentGroup() && g->ParentGroup()->IsRootGroup())
        g = g->ParentGroup();
    if (!g->IsRootGroup())
        throw ETavrenError(QStringLiteral("Wirefold internal error, not find root group!"));
    return g;
}

// Looks at direct children only; if several qualify, the one highest in the list wins.
TWireGroup* TWireGroup::GetChildGroupIfIgnoreSelfEdit() const
{
    TWireGroup* result = nullptr;
    for (TWireComponent* c : FItems)
        if (auto* g = qobject_cast<TWireGroup*>(c))
            if (g->isVisible() && g->IsIgnoreParentGroupEdit())
                result = g;
    return result;
}

// ---- searches ----

TWireComponent* TWireGroup::GetComByID(const QString& AComID, bool AUseRecursion) const
{
    // Without recursion only direct children are compared. In both modes this group's own ID is
    // not tested.
    if (!AUseRecursion) {
        for (TWireComponent* c : FItems)
            if (c->ID() == AComID)
                return c;
        return nullptr;
    }
    // Depth-first without recursion, so a deep page cannot exhaust the stack.
    std::vector<std::pair<const TWireGroup*, int>> stack{{this, 0}};
    while (!stack.empty()) {
        // These are references into the stack's last entry, and i++ below advances the stored
        // index, so the scan resumes at the next sibling once a nested group is done. Pushing or
        // popping invalidates them, which is why both happen as the last use in a turn.
        auto& [g, i] = stack.back();
        if (i >= g->FItems.size()) {
            stack.pop_back();
            continue;
        }
        TWireComponent* c = g->FItems[i++];
        if (c->ID() == AComID)
            return c;
        if (auto* cg = qobject_cast<TWireGroup*>(c))
            stack.emplace_back(cg, 0);
    }
    return nullptr;
}

// A group is compared before its contents, and the first match in list order wins, so a later
// component with the same alias is not found.
TWireComponent* TWireGroup::GetComByAlias(const QString& AAlias) const
{
    for (TWireComponent* c : FItems) {
        if (c->Alias() == AAlias)
            return c;
        if (auto* g = qobject_cast<TWireGroup*>(c))
            if (TWireComponent* r = g->GetComByAlias(AAlias))
                return r;
    }
    return nullptr;
}

// Tests direct children only and returns a nested group as a whole. Visibility is not considered
// here, unlike in HitTestComponent.
TWireComponent* TWireGroup::GetTopZOrderCom(const QPointF& AAbsolutePos, bool AIsIgnoreLockedCom) const
{
    TWireComponent* result = nullptr;
    for (TWireComponent* c : FItems) {
        if (AIsIgnoreLockedCom && c->Locked())
            continue;
        if (c->ContainSelectionPoints(c->mapFromScene(AAbsolutePos)) && (!result || c->ZOrder() > result->ZOrder()))
            result = c;
    }
    return result;
}

// Finds the topmost editable child under the point, given in this group's coordinates, and only
// then asks whether it is locked. An unlocked child lying above a locked one therefore gives null.
TWireComponent* TWireGroup::FindLockedComByPoint(const QPointF& APoint) const
{
    const QPointF abs = mapToScene(APoint);
    // Without a page layer, or with a scale that is not positive, sizes are taken at factor 1.
    const float zoom = PageLayer() && PageLayer()->GetScaleValue() > 0 ? PageLayer()->GetScaleValue() : 1;
    TWireComponent* result = nullptr;
    for (TWireComponent* c : FItems) {
        if (!c->CanEdited())
            continue;
        QRectF r(c->mapToScene(QPointF(0, 0)), QSizeF(c->Width() * zoom, c->Height() * zoom));
        // A level arrow may have no height, and an empty rectangle contains no point; growing it
        // by 2.5 on each side turns height 0 into a band 5 high.
        if (c->inherits("TWireArrowBase"))
            r.adjust(-2.5, -2.5, 2.5, 2.5);
        if (r.contains(abs) && (!result || c->ZOrder() > result->ZOrder()))
            result = c;
    }
    return result && result->Locked() ? result : nullptr;
}

// Searches from the top child down for the component under the point, then goes deeper only into
// certain groups. ASelCom steers this: groups around the selection are opened, while an unrelated
// ordinary group is returned whole.
TWireComponent* TWireGroup::DoFindTopInteractiveTargetCom(TWireComponent* ASelCom, const QPointF& AAbsolutePos)
{
    auto containsDescendant = [](TWireGroup* g, TWireComponent* c) {
        for (TWireGroup* p = c ? c->ParentGroup() : nullptr; p; p = p->ParentGroup())
            if (p == g)
                return true;
        return false;
    };
    TWireComponent* result = nullptr;
    for (int i = int(FItems.size()) - 1; i >= 0; --i) {
        TWireComponent* c = FItems[i];
        if (c->TypeID() != QLatin1String("Border") && c->ContainSelectionPoints(c->mapFromScene(AAbsolutePos))) {
            result = c;
            break;
        }
        // An edited group around the selection is kept as a fallback while the scan goes on. A
        // child hit further down still replaces it.
        if (auto* g = qobject_cast<TWireGroup*>(c))
            if (g->IsEditing() && containsDescendant(g, ASelCom))
                result = g;
    }
    if (auto* g = qobject_cast<TWireGroup*>(result)) {
        QString path;
        // The IDs of all groups above the selected component, nearest first, joined by commas.
        if (ASelCom && ASelCom->ParentGroup()) {
            path = ASelCom->ParentGroup()->ID();
            for (TWireGroup* p = ASelCom->ParentGroup()->ParentGroup(); p; p = p->ParentGroup())
                path += QLatin1Char(',') + p->ID();
        }
        const bool deeper = containsDescendant(g, ASelCom) || g->TypeID() == QLatin1String("ScrollView")
            || (g->ParentGroup() && g->ParentGroup()->TypeID() == QLatin1String("ScrollView"))
            || g->TypeID() == QLatin1String("Panel") || path.contains(g->ID());
        // The selected group itself is not opened. If the inner search finds nothing, the group
        // stays the result.
        if (g != ASelCom && deeper)
            if (TWireComponent* r = g->DoFindTopInteractiveTargetCom(ASelCom, AAbsolutePos))
                result = r;
    }
    // With no child under the point, the group answers for its own area, which is how an inner
    // search returns the container. The root never offers itself.
    if (!result && !IsRootGroup() && mapRectToScene(LocalRect()).contains(AAbsolutePos))
        result = this;
    return result;
}

void TWireGroup::FindTopInteractiveTargetCom(const QPointF& AAbsolutePos, TWireComponent*& AResultCom)
{
    AResultCom = nullptr;
    IPageWorkerCanvas* canvas = Canvas();
    TWireGroup* active = canvas ? canvas->ActiveGroup() : nullptr;
    if (!active || active->SelItems().isEmpty())
        return;
    // The first selected component stands for the whole selection; with no active group or an
    // empty selection the result stays null.
    AResultCom = DoFindTopInteractiveTargetCom(active->SelItems().first(), AAbsolutePos);
    // Moves outward to the nearest component that may be a target, and ends in null when none up
    // to the top qualifies.
    while (AResultCom && !AResultCom->IsSupportSetAsTarget())
        AResultCom = AResultCom->ParentGroup();
    if (auto* g = qobject_cast<TWireGroup*>(AResultCom); g && g->IsRootGroup())
        AResultCom = nullptr;
    // A child that fills its master exactly gives way to the master.
    if (AResultCom && IsMaster(AResultCom->ParentGroup()) && AResultCom->LocalRect() == AResultCom->ParentGroup()->LocalRect())
        AResultCom = AResultCom->ParentGroup();
}

TWireComponent* TWireGroup::HitTestComponent(const QPointF& AScenePos)
{
    // Children from the top of the z-order down; a group's own children before the group.
    for (int i = int(FItems.size()) - 1; i >= 0; --i) {
        TWireComponent* c = FItems[i];
        // An invisible group takes its whole content out of the search.
        if (!c->isVisible())
            continue;
        const QPointF local = c->mapFromScene(AScenePos);
        // What a group clips away of its children (content scrolled out of a scroll view's
        // window) is not there for the pointer either: such a group is not searched there,
        // and a hit is taken only where no container of it cuts it off.
        if (auto* g = qobject_cast<TWireGroup*>(c))
            if (!(g->flags() & QGraphicsItem::ItemClipsChildrenToShape) || g->contains(local))
                if (TWireComponent* r = g->HitTestComponent(AScenePos))
                    return r;
        // A group whose own HitTest() is false has still had its children searched above; it is
        // only passed over itself.
        if (c->HitTest() && c->contains(local) && !IsClippedAwayAt(c, AScenePos))
            return c;
    }
    return nullptr;
}

// ---- selection ----

void TWireGroup::AddComToSelItems(TWireComponent* ACom)
{
    // Only a child can be selected here: a stranger would be deleted from the wrong group.
    if (!ACom || ACom->ParentGroup() != this)
        return;
    // No notice goes out here: SelAll adds components one by one and then has SelCurrentItems sort
    // them and inform the listeners.
    FSelItems.append(ACom);
    ACom->SetIsSelected(true);
}

void TWireGroup::RemoveComToSelItems(TWireComponent* ACom)
{
    if (!ACom)
        return;
    FSelItems.removeOne(ACom);
    ACom->SetIsSelected(false);
}

void TWireGroup::SelNone(bool AIsUpadteSelection)
{
    // Closed before the page check, so an open colour popup goes away even on a group without a
    // page.
    TWireColorsManager& colors = ColorsManager();
    if (colors.IsPopup())
        colors.Close();
    IPageWorkerCanvas* canvas = Canvas();
    // Without a current page the selection stays as it was and no notice is sent.
    if (!canvas || !canvas->HasCurrentPage())
        return;
    FSelItems.clear();
    // Clears the flag on every child, not just the listed ones, so none stays marked if flag and
    // list had drifted apart.
    for (TWireComponent* c : FItems)
        c->SetIsSelected(false);
    // False saves the editor refresh and the repaint; the listeners are told in either case.
    if (AIsUpadteSelection) {
        if (IWorkerEditor* e = PageLayer() ? PageLayer()->GetWorkerEditor() : nullptr)
            e->UpdateSelection(true);
        update();
    }
    NotificationComsSelecteChanged();
}

// Null clears the selection. Every child's flag is set from the comparison, so the previously
// selected ones lose theirs in the same pass.
void TWireGroup::SelOneItem(TWireComponent* ACom)
{
    FSelItems.clear();
    if (ACom)
        FSelItems.append(ACom);
    for (TWireComponent* c : FItems)
        c->SetIsSelected(c == ACom);
    NotificationComsSelecteChanged();
    if (IWorkerEditor* e = PageLayer() ? PageLayer()->GetWorkerEditor() : nullptr)
        e->UpdateSelection(true);
    update();
}

void TWireGroup::SelCurrentItems()
{
    if (FSelItems.isEmpty()) {
        SelNone(true);
    } else {
        // Ascending order matters to ChangeComsZOrder, which compares neighbours in the list and
        // takes the first and last entries as the bottom and top of the selection.
        std::stable_sort(FSelItems.begin(), FSelItems.end(),
                         [](TWireComponent* a, TWireComponent* b) { return a->ZOrder() < b->ZOrder(); });
        if (FSelItems.size() == 1) {
            // The pointer is passed by value, so SelOneItem can empty FSelItems before putting it
            // back.
            SelOneItem(FSelItems.first());
        } else {
            for (TWireComponent* c : FSelItems)
                c->SetIsSelected(true);
            if (IWorkerEditor* e = PageLayer() ? PageLayer()->GetWorkerEditor() : nullptr)
                e->UpdateSelection(true);
        }
    }
    // For a single component SelOneItem has already told the listeners.
    if (FSelItems.size() != 1)
        NotificationComsSelecteChanged();
}

void TWireGroup::SelAll()
{
    SelNone(true);
    // A sole child is selected even if it is of the invisual kind; among several children that
    // kind is left out.
    if (FItems.size() == 1) {
        TWireComponent* c = FItems.first();
        if (!c->Locked() && c->CanEdited())
            AddComToSelItems(c);
    } else {
        for (TWireComponent* c : FItems)
            if (!c->Locked() && c->CanEdited() && !TWireFactory::IsInvisualInteractiveCom(c->TypeID()))
                AddComToSelItems(c);
    }
    SelCurrentItems();
}

TWireComponent* TWireGroup::GetSelOneItem() const
{
    return FSelItems.size() == 1 ? FSelItems.first() : nullptr;
}

// An empty selection counts as one type, because the loop has nothing to compare.
TComSelectionMode TWireGroup::GetComSelecionMode() const
{
    for (TWireComponent* c : FSelItems)
        if (c->TypeID() != FSelItems.first()->TypeID())
            return TComSelectionMode::CsMultiType;
    return TComSelectionMode::CsSameType;
}

bool TWireGroup::SelItemsCanMove() const
{
    // Needed because all_of is true for an empty range, which would let an empty selection be
    // moved.
    if (FSelItems.isEmpty())
        return false;
    return std::all_of(FSelItems.begin(), FSelItems.end(), [](TWireComponent* c) { return c->CanMove(); });
}

bool TWireGroup::SelItemsCanSize() const
{
    if (FSelItems.isEmpty())
        return false;
    // A component with no size mode at all blocks sizing for the whole selection.
    return std::all_of(FSelItems.begin(), FSelItems.end(), [](TWireComponent* c) { return c->SizeModes() != TComSizeModes(); });
}

void TWireGroup::RefreshSels()
{
    if (IWorkerEditor* e = PageLayer() ? PageLayer()->GetWorkerEditor() : nullptr)
        e->UpdateSelection(false);
}

QImage TWireGroup::MakeScreenShotForSelComs()
{
    if (FSelItems.isEmpty())
        return QImage();
    // Copied because SelNone empties FSelItems. The selection is not restored afterwards.
    const TWireComList list = FSelItems;
    SelNone(true);
    return SnapComponents(list);
}

// Paints the components in list order, later ones over earlier ones, into a transparent image just
// large enough for their rotated bounds. An empty list or a size that rounds to zero gives a null
// image.
QImage TWireGroup::SnapComponents(const TWireComList& AComs)
{
    if (AComs.isEmpty())
        return QImage();
    QRectF all;
    for (TWireComponent* c : AComs)
        all |= GetRotationRect(c);
    const QSize size(int(std::nearbyint(all.width())), int(std::nearbyint(all.height())));
    if (size.isEmpty())
        return QImage();
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be filled before anything is painted with
    // transparency.
    img.fill(Qt::transparent);
    QPainter p(&img);
    for (TWireComponent* c : AComs) {
        p.save();
        p.translate(-all.topLeft());
        // Left factor first: a point goes from the component to this group, then is shifted by the
        // corner of the bounds. A component at (30, 40) without rotation, in bounds starting at
        // (20, 40), is drawn at (10, 0).
        p.setTransform(c->itemTransform(this) * p.transform());
        PaintItemTree(p, c);
        p.restore();
    }
    return img;
}

QString TWireGroup::GetComXmlDataSheet(TWireComponent* ASourceCom)
{
    return GetComsXmlDataSheet(TWireComList{ASourceCom});
}

QString TWireGroup::GetComsXmlDataSheet(const TWireComList& ASourceComList)
{
    IPageWorkerCanvas* canvas = Canvas();
    return canvas ? canvas->PackCopyData(ASourceComList) : QString();
}

QString TWireGroup::GetSelComXmlDataSheets()
{
    return FSelItems.isEmpty() ? QString() : GetComsXmlDataSheet(FSelItems);
}

// Leaves ACom's own state alone and clears only its siblings, so at most one child stays hovered.
void TWireGroup::ChildHovered(TWireComponent* ACom)
{
    for (TWireComponent* c : FItems)
        if (c != ACom && c->IsHovered()) {
            c->SetIsHovered(false);
        }
}

// ---- z-order ----

void TWireGroup::ResetComsZOrder()
{
    RenumberZOrders(0);
    NotificationComsZOrderChanged();
}

void TWireGroup::SetInvisualComsBringtoFront()
{
    // A group that never held a pop-up kind has none to move: a page load would
    // otherwise look at every child again after each level it reads.
    if (!FMayHoldInvisualComs)
        return;
    TWireComList popups;
    for (TWireComponent* c : FItems)
        if (TWireFactory::IsInvisualInteractiveCom(c->TypeID()))
            popups.append(c);
    // Collected before moving, so no loop runs over FItems while it is reordered. Taking them from
    // the bottom keeps their mutual order: with pop-ups at 1 and 3 of five children, they end at 3
    // and 4.
    for (TWireComponent* c : popups)
        c->DoChangeZOrder(Count() - 1);
}

void TWireGroup::MoveComToZOrder(TWireComponent* ACom, int AToZOrder)
{
    if (!ACom)
        return;
    // One order step, whose redo moves the component; off an editing canvas (no history) it
    // is moved as it is.
    auto cmd = std::make_unique<TOrderCmd>();
    // The target is clamped: 9 among five children becomes 4. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp does not allow.
    cmd->AddComponent(ACom, IndexOf(ACom), std::clamp(AToZOrder, 0, std::max(0, int(Count()) - 1)));
    if (auto session = EditSessionOf(ACom))
        session->Push(std::move(cmd));
    else
        ACom->DoChangeZOrder(AToZOrder);
    // Runs after the move, so a component sent to the top still ends below the pop-ups.
    SetInvisualComsBringtoFront();
    FIsStopZOrderChangedNotify = false;
    NotificationComsZOrderChanged();
    ACom->DispatchEvent(std::make_unique<TWireComZOrderChangedMessage>(AToZOrder));
    ContentChanged(TPageContentChangedType::CcComProperyChanged);
}

void TWireGroup::ChangeComsZOrder(TComsZOrderMode AMode)
{
    if (FSelItems.isEmpty())
        return;
    // True if the selection has no gaps: orders 2, 3, 4 qualify and 2, 4 do not.
    bool consecutive = true;
    for (int i = 1; i < FSelItems.size(); ++i)
        if (FSelItems[i]->ZOrder() != FSelItems[i - 1]->ZOrder() + 1)
            consecutive = false;
    // A gapless block already at the end it is heading for has nowhere to go, and returning here
    // avoids an empty history step. A selection at 2 and 4 of five goes on, since bringing it to
    // the front closes the gap.
    if (consecutive) {
        const bool up = AMode == TComsZOrderMode::CzBringToFront || AMode == TComsZOrderMode::CzBringForward;
        if (up && FSelItems.last() == FItems.last())
            return;
        if (!up && FSelItems.first() == FItems.first())
            return;
    }
    // Copies, because the moves below reorder FItems, and the old orders must be read before the
    // first of them.
    const TWireComList sel = FSelItems;
    const TWireComList before = FItems;
    std::vector<int> oldZ;
    for (TWireComponent* c : sel)
        oldZ.push_back(c->ZOrder());
    auto cmd = std::make_unique<TOrderCmd>();
    // Mutes the notice for each single move; it is lifted before the one notice at the end.
    FIsStopZOrderChangedNotify = true;
    const QRectF r = GetSelComsRect();
    switch (AMode) {
    // From the lowest up, each goes on top of the one before, so the selection keeps its inner
    // order. Sending to back runs the other way for the same reason.
    case TComsZOrderMode::CzBringToFront:
        for (TWireComponent* c : sel)
            c->BringtoFrontSelf();
        break;
    case TComsZOrderMode::CzSendToBack:
        for (auto it = sel.crbegin(); it != sel.crend(); ++it)
            (*it)->SendToBackSelf();
        break;
    case TComsZOrderMode::CzBringForward: {
        // Looks above the selection for the nearest sibling that overlaps it; siblings that do not
        // touch it are passed over, and with no overlap the target is the top. If the highest
        // selected is at 2 and the overlap at 5, all move by 3. The uppermost goes first, so the
        // others do not have to pass it.
        const int l = sel.last()->ZOrder();
        int t = Count() - 1;
        for (int z = l + 1; z < Count(); ++z)
            if (GetRotationRect(FItems[z]).intersects(r)) {
                t = z;
                break;
            }
        for (auto it = sel.crbegin(); it != sel.crend(); ++it)
            (*it)->BringForwardSelf(t - l);
        break;
    }
    case TComsZOrderMode::CzBringBackward: {
        // The mirror image: the step is zero or negative, such as -3 from 4 to an overlapping
        // sibling at 1, and with no overlap the target is the bottom.
        const int f = sel.size() >= 2 ? sel.first()->ZOrder() : sel.last()->ZOrder();
        int t = 0;
        for (int z = f - 1; z >= 0; --z)
            if (GetRotationRect(FItems[z]).intersects(r)) {
                t = z;
                break;
            }
        for (TWireComponent* c : sel)
            c->SendBackwardSelf(t - f);
        break;
    }
    }
    SetInvisualComsBringtoFront();
    const bool forward = AMode == TComsZOrderMode::CzBringToFront || AMode == TComsZOrderMode::CzBringForward;
    for (int k = 0; k < sel.size(); ++k) {
        // Upward modes record the selection from its lowest member, downward ones from its
        // highest. The same i picks the component and its old order, so the pair stays matched.
        const int i = forward ? k : int(sel.size()) - 1 - k;
        cmd->AddComponent(sel[i], oldZ[size_t(i)], sel[i]->ZOrder());
    }
    // The new order is worked out by the moves above; on a page with a history the children
    // go back to where they were and the order step's redo makes the change.
    if (auto session = cmd->IsValid() ? EditSessionOf(this) : std::nullopt) {
        FItems = before;
        // Assigning the list back does not touch the numbers held by the children, so they are
        // redone before the push; the step then starts from a list and numbers that agree.
        RenumberZOrders(0);
        session->Push(std::move(cmd));
    }
    FIsStopZOrderChangedNotify = false;
    NotificationComsZOrderChanged();
    DispatchEvent(std::make_unique<TWireGroupChangeComsZOrderMessage>(AMode));
    ContentChanged(TPageContentChangedType::CcComProperyChanged);
}

// ---- listeners ----

void TWireGroup::AddComsAddNotify(const TWireGroupAddChildEvent& AEvent) { AddListener(FAddChildEvents, AEvent); }
void TWireGroup::RemoveComsAddNotify(const TWireGroupAddChildEvent& AEvent) { RemoveListener(FAddChildEvents, AEvent); }
void TWireGroup::AddComsRemoveNotify(const TWireGroupRemoveChildEvent& AEvent) { AddListener(FRemoveChildEvents, AEvent); }
void TWireGroup::RemoveComsRemoveNotify(const TWireGroupRemoveChildEvent& AEvent) { RemoveListener(FRemoveChildEvents, AEvent); }
void TWireGroup::AddComsZOrderChangedNotify(const TWireGroupChildZOrderChangedEvent& AEvent) { AddListener(FChangeChildZOrderEvents, AEvent); }
void TWireGroup::RemoveComsZOrderChangedNotify(const TWireGroupChildZOrderChangedEvent& AEvent) { RemoveListener(FChangeChildZOrderEvents, AEvent); }
void TWireGroup::AddComsSelectedChangedNotify(const TWireGroupSelectedsChangedEvent& AEvent) { AddListener(FSelChangedEvents, AEvent); }
void TWireGroup::RemoveComsSelectedChangedNotify(const TWireGroupSelectedsChangedEvent& AEvent) { RemoveListener(FSelChangedEvents, AEvent); }
void TWireGroup::AddGroupEditChangedNotify(const TWireGroupEditChangedEvent& AEvent) { AddListener(FEditChangedEvents, AEvent); }
void TWireGroup::RemoveGroupEditChangedNotify(const TWireGroupEditChangedEvent& AEvent) { RemoveListener(FEditChangedEvents, AEvent); }

void TWireGroup::NotificationComsAdd(const TWireComList& AComs)
{
    CallListeners(FAddChildEvents, this, AComs);
}

void TWireGroup::NotificationComsRemove(const TWireComList& AComs)
{
    CallListeners(FRemoveChildEvents, this, AComs);
}

void TWireGroup::NotificationComsZOrderChanged()
{
    // Silent while ChangeComsZOrder is moving several components, and in preview.
    if (FIsStopZOrderChangedNotify || GetIsPreview())
        return;
    CallListeners(FChangeChildZOrderEvents, this);
}

void TWireGroup::NotificationComsSelecteChanged()
{
    if (GetIsPreview())
        return;
    CallListeners(FSelChangedEvents);
}

// Sent in preview too, as are the add and remove notices; only order and selection notices are
// held back there.
void TWireGroup::NotificationGroupEditChanged()
{
    CallListeners(FEditChangedEvents);
}

// ---- delegation to children ----

void TWireGroup::DoSetIsShowInParent(bool AValue)
{
    TWireComponent::DoSetIsShowInParent(AValue);
    // Children receive the value the group holds after the base call, not the raw argument.
    for (TWireComponent* c : FItems)
        c->DoSetIsShowInParent(IsShowInParent());
}

void TWireGroup::SetIsDrawNoShowState(bool AValue)
{
    TWireComponent::SetIsDrawNoShowState(AValue);
    for (TWireComponent* c : FItems)
        c->SetIsDrawNoShowState(AValue);
}

void TWireGroup::SetIsShowLinkAreaWhenHover(bool AValue)
{
    TWireComponent::SetIsShowLinkAreaWhenHover(AValue);
    for (TWireComponent* c : FItems)
        c->SetIsShowLinkAreaWhenHover(AValue);
}

void TWireGroup::DoSetLinkAreaOpacity()
{
    for (TWireComponent* c : FItems)
        c->SetLinkAreaOpacity(LinkAreaOpacity());
}

// Stops at the first child that refuses, so those after it are not asked. A group without children
// agrees.
bool TWireGroup::doBeforeSkipPage()
{
    for (TWireComponent* c : FItems)
        if (!c->doBeforeSkipPage())
            return false;
    return true;
}

void TWireGroup::DoSetIsPreview(bool AValue)
{
    TWireComponent::DoSetIsPreview(AValue);
    ApplyMasterShowState();
}

// Selection marks appear only while the parent is being edited and is its own content panel; a
// group without a parent draws none.
void TWireGroup::DrawSelectionState(QPainter& ACanvas)
{
    TWireGroup* p = ParentGroup();
    if (p && p->ContentPanel() == p && p->IsEditing())
        TWireComponent::DrawSelectionState(ACanvas);
}

void TWireGroup::MouseMove(TShiftState AShift, float AX, float AY)
{
    TWireComponent::MouseMove(AShift, AX, AY);
    FMousePoint = QPointF(AX, AY);
}

// Passes on the show value already in force, so that it is applied again after the preview mode
// has changed. Groups without a master ID are left alone.
void TWireGroup::ApplyMasterShowState()
{
    if (!FMasterID.isEmpty())
        DoSetIsShow(IsShow());
}

// Sends the group's current state down again, so a child created after it was set gets it too.
void TWireGroup::doAfterNewComCreated()
{
    DoSetIsShowInParent(IsShowInParent());
}

// ---- page worker helpers ----

bool TWireGroup::IsActiveGroup() const
{
    IPageWorkerCanvas* canvas = Canvas();
    return canvas && canvas->ActiveGroup() == this;
}

void TWireGroup::OffsetSelection(float, float, bool)
{
    // The page worker's operation of that name does nothing.
}

void TWireGroup::RefreshSelectFrame()
{
    if (IPageWorkerCanvas* canvas = Canvas())
        canvas->RefreshSelFrame();
}

void TWireGroup::ContentChanged(TPageContentChangedType AType)
{
    if (IPageWorkerCanvas* canvas = Canvas())
        canvas->ContentChanged(this, AType);
}

// ---- dissolving ----

TWireComList TWireGroup::DissolveGroup(TWireGroup* AGroup)
{
    TWireComList freed;
    TWireGroup* parent = AGroup ? AGroup->ParentGroup() : nullptr;
    if (!parent || AGroup->IsRootGroup())
        return freed;
    int index = parent->IndexOf(AGroup);
    parent->FSelItems.removeAll(AGroup);
    const TWireComList children = AGroup->FItems;
    // Emptied before the delete below, because the group's destructor deletes whatever FItems
    // still holds.
    AGroup->FItems.clear();
    AGroup->FSelItems.clear();
    for (TWireComponent* c : children) {
        // The child keeps its place on the page.
        const QPointF p = AGroup->mapToParent(c->pos());
        // The position was mapped first, since it changes meaning with the new parent item: a
        // child at (10, 5) in an unrotated group at (100, 50) belongs at (110, 55).
        c->SetParentGroup(nullptr);
        // Inserting right after the group keeps the order: for a group at 2 with two children they
        // land at 3 and 4, and become 2 and 3 once it is gone. InsertItem also gives them a new
        // parent item, without which Qt would delete them along with the group.
        parent->InsertItem(++index, c);
        c->SetPoisition(float(p.x()), float(p.y()));
        freed.append(c);
    }
    // Taken out of the list directly; ResetComsZOrder below then renumbers from 0 and informs the
    // order listeners.
    parent->FItems.removeAll(AGroup);
    AGroup->SetParentGroup(nullptr);
    AGroup->setParentItem(nullptr);
    delete AGroup;
    parent->ResetComsZOrder();
    return freed;
}

#include "moc_UWireGroup.cpp"
