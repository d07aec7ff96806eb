// Grouping and masters, and entering and leaving a group's edit mode. Each operation that a
// user starts is one undo step (TGroupCmd, TDissolveCmd, TEditGroupCmd) pushed through the
// page's edit session: its redo makes the change by the record-free Do... operations, which
// undo and redo run again later.
#include "editor/canvas/UWirePageWorker.h"

#include "components/model/UEditSession.h"

#include <algorithm>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireDispatchMessage.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRepeaterIntf.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWorkerCanvas.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWireSelectFrame.h"

namespace {
// A null component gives false, so callers need no check of their own. DoEditGroup and
// DoEndEditGroup use the answer to leave the editing flag of such a group alone.
bool IsInvisualInteractive(const TWireComponent* ACom)
{
    return ACom && TWireFactory::IsInvisualInteractiveCom(ACom->TypeID());
}

bool IsRepeaterGroup(const TWireComponent* ACom)
{
    return ACom && ACom->inherits("TWireRepeater");
}

// The sort is stable, so components with equal ZOrder keep the order they came in. WrapInNewGroup
// relies on this ascending order: it takes the last member as the topmost one.
void SortByZOrder(TWireComList& AList)
{
    std::stable_sort(AList.begin(), AList.end(),
                     [](const TWireComponent* a, const TWireComponent* b) { return a->ZOrder() < b->ZOrder(); });
}

void SetBounds(TWireComponent* ACom, const QRectF& ARect)
{
    ACom->SetPoisition(float(ARect.x()), float(ARect.y()));
    ACom->SetSize(ARect.size());
}

QRectF BoundsOf(const TWireComponent* ACom)
{
    return QRectF(ACom->X(), ACom->Y(), ACom->Width(), ACom->Height());
}

} // namespace

// Takes the members (sorted, all children of P) out of P into a new group of that kind
// placed where the topmost member was; the group takes the rectangle (P's coordinates) and
// the members keep their places on the page.
TWireGroup* TWirePageWorker::WrapInNewGroup(TWireGroup* P, const QList<TWireComponent*>& AMembers,
                                            const QString& ATypeID, const QRectF& ARect, const QString& ANewID)
{
    // The neighbour above the topmost member is kept as a pointer, because indexes shift once
    // members leave. With children 0 to 4, members 1 and 3 and the new group last, the list
    // becomes 0, 2, 4, G; G then moves to the index of 4, giving 0, 2, G, 4. With no neighbour
    // above, the group goes to the end.
    const int highest = std::max(0, AMembers.last()->ZOrder());
    TWireComponent* above = highest + 1 < P->Count() ? P->Items()[highest + 1] : nullptr;
    // Z-order notices stay off while the list is half rebuilt. Both ways out of the method must
    // turn them on again.
    P->SetIsStopZOrdeChangedNotify(true);
    auto* G = qobject_cast<TWireGroup*>(
        TWireFactory::CreateComponent(ATypeID, P, static_cast<IPageWorkerLayer*>(this), -1));
    // No member has left P yet, so a failed creation leaves the children as they were.
    if (!G) {
        P->SetIsStopZOrdeChangedNotify(false);
        return nullptr;
    }
    // The new group takes over P's handlers, so creating or deleting components inside it reaches
    // the same listeners.
    G->OnBeforeDeleteSelComs = P->OnBeforeDeleteSelComs;
    G->OnComCreated = P->OnComCreated;
    for (TWireComponent* c : AMembers)
        P->RemoveItem(c);
    P->NotificationComsRemove(AMembers);
    P->MoveItem(P->IndexOf(G), above ? P->IndexOf(above) : P->Count() - 1);
    // The ID is set before OnComCreated runs, so its listeners see the final one. An empty ANewID
    // keeps the ID the group was created with.
    if (!ANewID.isEmpty())
        G->_ResetID_(ANewID);
    if (P->OnComCreated)
        P->OnComCreated(P, G, true);
    P->RenumberZOrders(0);
    P->NotificationComsAdd(TWireComList{G});
    P->SetIsStopZOrdeChangedNotify(false);
    G->SetMinSize(QSizeF(1, 1));
    SetBounds(G, ARect);
    bool allComments = true;
    for (int i = 0; i < AMembers.size(); ++i) {
        TWireComponent* c = AMembers[i];
        // The position is read while the member still has its place in P's coordinates. A member
        // at (120, 80) in a rectangle starting at (100, 50) lands at (20, 30) in the group.
        // Inserting at i keeps the members' stacking order.
        const QPointF p = c->pos() - ARect.topLeft();
        c->SetIsSelected(false);
        // Members of a group that is not being edited take no hits themselves. DoEditGroup turns
        // their hit test on again, except for locked ones.
        c->SetHitTest(false);
        G->InsertItem(i, c);
        c->SetPoisition(float(p.x()), float(p.y()));
        allComments = allComments && c->IsCommentCom();
    }
    // A plain group counts as a comment only if all its members do; one ordinary member makes the
    // whole group ordinary. A master does not get this flag here.
    if (ATypeID == QLatin1String("__group__"))
        G->SetIsCommentCom(allComments);
    G->ConfirmSizeModeAndMinSize();
    // The ratios relate a child to its group, so they are recorded only after the group's bounds
    // and the children's positions are set.
    for (TWireComponent* c : G->Items())
        RecordComLayoutRatios(c, G);
    return G;
}

// Moves a group's children into its parent P at the group's place (their order and page
// positions kept) and frees the group; returns the children.
TWireComList TWirePageWorker::UnwrapGroup(TWireGroup* AGroup, bool AKeepComment)
{
    TWireGroup* P = AGroup->ParentGroup();
    const bool comment = AGroup->IsCommentCom();
    const QPointF origin = AGroup->pos();
    // This list is a copy, since the loop below takes the children out of the group one by one.
    const TWireComList children = AGroup->Items();
    TWireComList freed;
    // Children go in directly above the group, in their old order. A group at index 2 with three
    // children puts them at 3, 4 and 5, and they drop to 2, 3 and 4 when the group is removed.
    int index = P->IndexOf(AGroup);
    for (TWireComponent* c : children) {
        // Group position plus child position gives the place in P, the reverse of the subtraction
        // in WrapInNewGroup. It is read before RemoveItem, while the child still belongs to the
        // group.
        const QPointF p = c->pos() + origin;
        AGroup->RemoveItem(c);
        P->InsertItem(++index, c);
        c->SetPoisition(float(p.x()), float(p.y()));
        if (AKeepComment)
            c->SetIsCommentCom(comment);
        c->SetHitTest(!c->Locked());
        c->SetVisible(true);
        freed.append(c);
    }
    P->NotificationComsAdd(freed);
    P->NotificationComsRemove(TWireComList{AGroup});
    P->RemoveItem(AGroup);
    // The group is detached from both its logical parent and its graphics parent before it is
    // deleted. AGroup is dangling from here on, so callers must read whatever they need from it
    // beforehand.
    AGroup->SetParentGroup(nullptr);
    AGroup->setParentItem(nullptr);
    delete AGroup;
    P->RenumberZOrders(0);
    return freed;
}

// ---- grouping ----

TWireGroup* TWirePageWorker::Group(const QString& ANewGroupID)
{
    if (!FActiveGroup)
        return nullptr;
    TWireComList sel = FActiveGroup->SelItems();
    if (sel.isEmpty())
        return nullptr;
    TWireGroup* P = FActiveGroup;
    SortByZOrder(sel);
    auto cmd = std::make_unique<TGroupCmd>();
    cmd->SetGroupType(TGroupType::GtGroup);
    for (TWireComponent* c : sel) {
        // Returning here drops the unfinished command before it is pushed, so neither the page nor
        // the history changes.
        if (c->ParentGroup() != P)
            return nullptr; // members of one group only
        cmd->AddMember(c);
    }
    cmd->SetGroupComKey(TCommandBase::ComKey(sel.first()->GetGroupPathToRootGroup(), ANewGroupID));
    if (FEditSession->Push(std::move(cmd)) != TEditResult::Applied)
        return nullptr;
    // The new group is found through a member, as the push returns only a result. If the first
    // member still lies in P, nothing was wrapped and the caller gets null.
    TWireGroup* G = sel.first()->ParentGroup();
    return G != P ? G : nullptr;
}

// Works on whatever is selected in the active group at the time, so whoever replays a step must
// restore that selection first. The message is sent only when a group was really made.
TWireGroup* TWirePageWorker::DoGroup(const QString& ANewGroupID)
{
    if (!FActiveGroup)
        return nullptr;
    TWireComList sel = FActiveGroup->SelItems();
    TWireGroup* group = GroupItem(sel, ANewGroupID);
    if (group)
        FActiveGroup->DispatchEvent(std::make_unique<TWireGroupMessage>(group, sel));
    return group;
}

// The list is passed by value, so sorting it here leaves the caller's order alone. An empty list,
// a first item without a parent, or members of different groups give null before anything is
// touched.
TWireGroup* TWirePageWorker::GroupItem(QList<TWireComponent*> ASelItems, const QString& ANewGroupID)
{
    if (ASelItems.isEmpty() || !ASelItems.first()->ParentGroup())
        return nullptr;
    TWireGroup* P = ASelItems.first()->ParentGroup();
    for (TWireComponent* c : ASelItems)
        if (c->ParentGroup() != P)
            return nullptr; // members of one group only
    SortByZOrder(ASelItems);
    const bool inActive = P == FActiveGroup;
    // In the active group the selection frame already encloses the members, and its rectangle is
    // mapped from FContent to P. In another group the frame says nothing about these items, so
    // their own bounds in P are used.
    const QRectF rect = inActive ? P->mapRectFromItem(FContent, FSelFrame->Rect()) : P->GetAvailableComsRect(ASelItems);
    TWireGroup* G = WrapInNewGroup(P, ASelItems, QStringLiteral("__group__"), rect, ANewGroupID);
    if (!G)
        return nullptr;
    // Selection belongs to the active group, so a group made elsewhere is not selected.
    if (inActive)
        P->SelOneItem(G);
    ContentChanged(this, TPageContentChangedType::CcContentPropChanged);
    return G;
}

void TWirePageWorker::UnGroup()
{
    auto* group = FActiveGroup ? qobject_cast<TWireGroup*>(FActiveGroup->GetSelOneItem()) : nullptr;
    if (!group || group->TypeID() == QLatin1String("Master"))
        return;
    // A repeater gives up its cells, which a group step could not make again: the step keeps
    // the repeater whole, so that undo brings its cells back as they were.
    if (dynamic_cast<IRepeater*>(group)) {
        FEditSession->Push(std::make_unique<TDissolveCmd>(group, false));
        return;
    }
    // One ungroup step: its redo takes the group apart and selects what it freed. The members
    // are named where they will lie.
    const QString path = group->GetGroupPathToRootGroup();
    auto cmd = std::make_unique<TGroupCmd>();
    cmd->SetGroupType(TGroupType::GtUnGroup);
    cmd->SetGroupCom(group);
    for (TWireComponent* c : group->Items())
        cmd->AddEntry(c->TypeID(), path, c->ID(), QString());
    FEditSession->Push(std::move(cmd));
}

// Takes apart the single selected group and does nothing for a master, which DoUnMaster handles.
// For a repeater no TWireUnGroupMessage is sent.
void TWirePageWorker::DoUnGroup(bool AIsSelComsAfterUnGroup, QList<TWireComponent*>* AResult)
{
    auto* group = FActiveGroup ? qobject_cast<TWireGroup*>(FActiveGroup->GetSelOneItem()) : nullptr;
    if (!group || group->TypeID() == QLatin1String("Master"))
        return;
    // A repeater gives up its cells first: its components are what the ungrouping frees.
    if (auto* repeater = dynamic_cast<IRepeater*>(group)) {
        repeater->ReleaseRepeat();
        UnGroupItem(group, AIsSelComsAfterUnGroup, AResult);
        return;
    }
    // Both repeat IDs are copied now because UnGroupItem deletes the group, and the message after
    // it still needs them.
    const QString groupRepeatID = group->RepeatID(), activeRepeatID = FActiveGroup->RepeatID();
    TWireGroup* active = FActiveGroup;
    UnGroupItem(group, AIsSelComsAfterUnGroup, AResult);
    // The message goes out only if the same group is still active after the ungrouping.
    if (FActiveGroup == active)
        active->DispatchEvent(std::make_unique<TWireUnGroupMessage>(activeRepeatID, groupRepeatID));
}

void TWirePageWorker::UnGroupItem(TWireGroup* AGroup, bool AIsSelect)
{
    UnGroupItem(AGroup, AIsSelect, nullptr);
}

void TWirePageWorker::UnGroupItem(TWireGroup* AGroup, bool AIsSelComsAfterUnGroup, QList<TWireComponent*>* AResult)
{
    TWireGroup* P = AGroup ? AGroup->ParentGroup() : nullptr;
    if (!P || AGroup->IsRootGroup())
        return;
    // The group is about to be deleted, so an active group must hand over to its parent first or
    // FActiveGroup would dangle.
    if (FActiveGroup == AGroup)
        FActiveGroup = P;
    P->SelNone(false);
    // The moves inside UnwrapGroup stay silent, and one z-order notice after them covers the whole
    // change.
    P->SetIsStopZOrdeChangedNotify(true);
    const TWireComList freed = UnwrapGroup(AGroup, true);
    P->SetIsStopZOrdeChangedNotify(false);
    P->NotificationComsZOrderChanged();
    if (AIsSelComsAfterUnGroup) {
        for (TWireComponent* c : freed)
            P->AddComToSelItems(c);
    }
    // The freed components are appended, so a caller can gather the results of several calls in
    // one list.
    if (AResult)
        *AResult += freed;
    // The selection is brought up to date and announced only when the parent is the active group.
    if (P == FActiveGroup) {
        P->SelCurrentItems();
        P->NotificationComsSelecteChanged();
    }
    ContentChanged(this, TPageContentChangedType::CcContentPropChanged);
}

TWireGroup* TWirePageWorker::Master(const QString& ANewGroupID)
{
    if (!FActiveGroup || FActiveGroup->SelItems().isEmpty() || !TWireFactory::IsRegistered(QStringLiteral("Master")))
        return nullptr;
    TWireComList sel = FActiveGroup->SelItems();
    SortByZOrder(sel);
    // One master step: its redo wraps the selection and, the first time, gives the new
    // instance its master page.
    auto cmd = std::make_unique<TGroupCmd>();
    cmd->SetGroupType(TGroupType::GtMaster);
    for (TWireComponent* c : sel)
        cmd->AddMember(c);
    cmd->SetGroupComKey(TCommandBase::ComKey(sel.first()->GetGroupPathToRootGroup(), ANewGroupID));
    TWireGroup* P = FActiveGroup;
    if (FEditSession->Push(std::move(cmd)) != TEditResult::Applied)
        return nullptr;
    TWireGroup* M = sel.first()->ParentGroup();
    return M != P ? M : nullptr;
}

// Wraps the selection but sets no master ID and adds no master page. That is left to
// NewMasterMade, so this part can run again on redo without adding another page to the project.
TWireGroup* TWirePageWorker::DoMaster(const QString& ANewGroupID)
{
    if (!FActiveGroup || FActiveGroup->SelItems().isEmpty() || !TWireFactory::IsRegistered(QStringLiteral("Master")))
        return nullptr;
    TWireComList sel = FActiveGroup->SelItems();
    SortByZOrder(sel);
    TWireGroup* P = FActiveGroup;
    // The frame's rectangle is taken before the selection it encloses is cleared.
    const QRectF rect = P->mapRectFromItem(FContent, FSelFrame->Rect());
    P->SelNone(false);
    TWireGroup* M = WrapInNewGroup(P, sel, QStringLiteral("Master"), rect, ANewGroupID);
    if (!M)
        return nullptr;
    P->SelOneItem(M);
    ContentChanged(this, TPageContentChangedType::CcContentPropChanged);
    return M;
}

// The instance gets its master page and ID before the signal, so listeners can already look the
// master up.
void TWirePageWorker::NewMasterMade(TWireGroup* AMaster)
{
    GiveMasterItsPage(AMaster);
    emit MasterCreated(this, AMaster);
}

void TWirePageWorker::UnMaster()
{
    auto* M = FActiveGroup ? qobject_cast<TWireGroup*>(FActiveGroup->GetSelOneItem()) : nullptr;
    if (!M || M->TypeID() != QLatin1String("Master"))
        return;
    // The master page stays in the project. The step keeps the instance as it was (with
    // its master page), so no change escapes the history.
    FEditSession->Push(std::make_unique<TDissolveCmd>(M, true));
}

void TWirePageWorker::DoUnMaster(bool AIsSelComsAfterUnMaster, QList<TWireComponent*>* AResult)
{
    auto* M = FActiveGroup ? qobject_cast<TWireGroup*>(FActiveGroup->GetSelOneItem()) : nullptr;
    if (!M || M->TypeID() != QLatin1String("Master"))
        return;
    TWireGroup* P = FActiveGroup;
    P->SetIsStopZOrdeChangedNotify(true);
    P->SelNone(false);
    // Unlike an ungrouping, this passes false, so the children keep their own comment flags
    // instead of taking the instance's.
    const TWireComList freed = UnwrapGroup(M, false);
    if (AIsSelComsAfterUnMaster)
        for (TWireComponent* c : freed)
            P->AddComToSelItems(c);
    if (AResult)
        *AResult += freed;
    P->SetIsStopZOrdeChangedNotify(false);
    P->RenumberZOrders(0);
    P->SelCurrentItems();
    ContentChanged(this, TPageContentChangedType::CcContentPropChanged);
}

// ---- group edit mode ----

bool TWirePageWorker::ActiveGroupIsInEdit() const
{
    return FActiveGroup && FActiveGroup != FRootGroup && FActiveGroup->IsEditing();
}

// The invisible and light states replace the component's own alpha instead of scaling it: a
// component with alpha 0.8 shows at 0.5 in the light state. The visible state uses its own alpha,
// or 1 if it has none.
float TWirePageWorker::FreezeOpacity(const TWireComponent* ACom) const
{
    switch (FParams->FreezeState()) {
    case TFreezeState::FsInvisible: return 0;
    case TFreezeState::FsLightVisible: return 0.5f;
    case TFreezeState::FsVisible: break;
    }
    return ACom->Alpha() ? ACom->Alpha()->Value() : 1.0f;
}

// The list holds guarded pointers, so a component deleted while frozen reads as null and is
// skipped.
void TWirePageWorker::ApplyFreezeState()
{
    for (const QPointer<TWireComponent>& c : FFreezeComItems)
        if (c)
            c->setOpacity(FreezeOpacity(c));
}

// Walks from the group's parent up to the root and freezes what lies beside the edited chain. With
// A in the root and B in A, editing B freezes B's siblings and A's siblings but not A, which is in
// FGroupChainItems. The chain must therefore be up to date before this is called.
void TWirePageWorker::FreezeOutside(TWireGroup* AGroup)
{
    for (TWireGroup* level = AGroup->ParentGroup(); level; level = level->ParentGroup()) {
        for (TWireComponent* c : level->Items()) {
            if (c == AGroup || FGroupChainItems.contains(c))
                continue;
            c->SetHitTest(false);
            c->setOpacity(FreezeOpacity(c));
            // Siblings of an outer group were already listed when that group was entered; the
            // check keeps them from being listed twice.
            if (!FFreezeComItems.contains(c))
                FFreezeComItems.append(c);
        }
        if (level == FRootGroup)
            break;
    }
}

// Undoes the freeze for one level only. Levels further out stay frozen, since the parent itself
// may still be in edit. Locked components get their opacity back but no hit test.
void TWirePageWorker::UnfreezeSiblings(TWireGroup* AGroup)
{
    TWireGroup* P = AGroup->ParentGroup();
    if (!P)
        return;
    for (TWireComponent* c : P->Items()) {
        if (c == AGroup)
            continue;
        c->SetHitTest(!c->Locked());
        c->setOpacity(c->Alpha() ? c->Alpha()->Value() : 1.0f);
        FFreezeComItems.removeAll(QPointer<TWireComponent>(c));
    }
    // Entries whose component has been deleted in the meantime are null by now and are dropped as
    // well.
    FFreezeComItems.removeAll(QPointer<TWireComponent>());
}

void TWirePageWorker::GiveMasterItsPage(TWireGroup* AMaster)
{
    TWireAbstractDocument* doc = FCurrentPage ? FCurrentPage->GetDocument() : nullptr;
    if (!doc || !AMaster)
        return;
    TWireMasterPage* master = doc->AddMaster(MessageTexts[msgMaster]);
    // The ID is set before the instance is written out as XML, so the master page is filled from
    // an instance already tied to it.
    AMaster->SetMasterID(master->ID());
    master->MasterDocument()->LoadFromXml(ComponentXmlText(AMaster));
    master->SetThumb(CaptureGroupAndSelectIt(AMaster));
    master->SetIsModified(true);
}

void TWirePageWorker::EditGroup(TWireGroup* AGroup)
{
    if (!AGroup || AGroup->IsRootGroup() || AGroup->EditMode() == TModeGroupEditMode::emReadonly)
        return;
    // Undo and redo replay a step the user already agreed to: only the user is asked.
    if (AGroup->TypeID() == QLatin1String("Master") && !ConfirmMasterEdit(AGroup))
        return;
    auto cmd = std::make_unique<TEditGroupCmd>();
    cmd->SetEditGroupType(TEditGroupType::egtEditGroup);
    cmd->SetGroupCom(AGroup);
    // Inside a repeater's cell only the repeater records; entering one is recorded all the
    // same (as its own record), since the entering itself hands the recording over.
    const bool ownerRecords = FUndoManager->OwnRecordsOnly();
    if (ownerRecords)
        FEditSession->Push(std::move(cmd));
    else
        FEditSession->PushOwn(std::move(cmd));
    // After the push FActiveGroup is the innermost group entered, which may lie deeper than
    // AGroup. The walk stops below AGroup's parent, so tips appear for repeaters entered by this
    // step, not for those already in edit around it.
    for (TWireGroup* g = FActiveGroup; g && g != AGroup->ParentGroup(); g = g->ParentGroup())
        if (IsRepeaterGroup(g))
            if (auto* r = dynamic_cast<IRepeater*>(g))
                r->ShowEditingTips();
}

void TWirePageWorker::DoEditGroup(TWireGroup* AGroup, TWireGroup* AUnGroup)
{
    if (!AGroup || AGroup->IsRootGroup() || AGroup->EditMode() == TModeGroupEditMode::emReadonly)
        return;
    TWireGroup* O = FActiveGroup;
    O->SelNone(true);
    O->SetIsStopEditChangedNotify(true);
    // An invisual interactive group keeps its editing flag while a group inside it is edited.
    // DoEndEditGroup matches this by not setting the flag on return.
    if (IsInvisualInteractive(O))
        O->SetIsStopEditChangedNotify(false);
    else
        O->SetIsEditing(false);
    FActiveGroup = AGroup;
    AGroup->SetIsEditing(true);
    const bool repeater = IsRepeaterGroup(AGroup);
    if (repeater)
        FIsEditingRepeater = true;
    // A group directly under the root starts a new chain; a deeper one extends the chain of its
    // parents.
    if (AGroup->ParentGroup() == FRootGroup)
        FGroupChainItems.clear();
    FGroupChainItems.append(AGroup);
    FreezeOutside(AGroup);
    // Origin and old bounds must be read before SetBounds below enlarges the group to its editing
    // rectangle. DoEndEditGroup needs the old bounds to restore or shift the group.
    const QPointF originInRoot = AGroup->mapToItem(FRootGroup, QPointF(0, 0));
    AGroup->SetOldBoundBeforeEdit(BoundsOf(AGroup));
    if (AGroup->IsAllowEmpty() && AGroup->Count() == 0)
        AGroup->SetEmptyPos(AGroup->pos());
    if (TWireGroup* parent = AGroup->ParentGroup())
        SetBounds(AGroup, parent->mapRectFromScene(AGroup->GetEditingRect()));
    if (AGroup->ChildrenCoordinateMode() == TGroupChildCoordinateMode::cmRelative)
        AGroup->SetPosOffset(AGroup->mapToItem(FContent, QPointF(0, 0)));
    for (TWireComponent* c : AGroup->Items()) {
        c->SetHitTest(!c->Locked());
        // In absolute mode children carry page positions during the edit: a child at (10, 10) in a
        // group whose origin is (200, 100) becomes (210, 110). DoEndEditGroup takes the same
        // origin off again.
        if (AGroup->ChildrenCoordinateMode() == TGroupChildCoordinateMode::cmAbsolute)
            c->SetPoisition(float(c->X() + originInRoot.x()), float(c->Y() + originInRoot.y()));
    }
    // Recorded after the children were converted, so that DoEndEditGroup compares it with
    // positions in the same coordinates. The difference tells how far the content's top left
    // corner moved during the edit.
    AGroup->SetItemsOldAvailablePosBeforeEdit(
        AGroup->Items().isEmpty() ? QPointF() : AGroup->GetAvailableComsRect(AGroup->Items()).topLeft());
    RefreshEditGroupMaskLayer();
    AGroup->DispatchEvent(std::make_unique<TWireGroupEditChangedMessage>(true, O));
    TWireGroup* outermost = AUnGroup ? AUnGroup : AGroup;
    // A group that passes its edit on to a child enters that child at once, so one call can go
    // several levels down and FActiveGroup ends at the innermost.
    if (TWireGroup* inner = AGroup->GetChildGroupIfIgnoreSelfEdit())
        DoEditGroup(inner, outermost);
    // Inside a repeater's cell each edit is recorded by the repeater, as one step for all cells.
    if (repeater)
        FUndoManager->SetOwnRecordsOnly(true);
    emit GroupChainChanged(this, FGroupChainItems);
    UpdateSelection(true);
}

void TWirePageWorker::EndEditGroup(TWireGroup* AGroup)
{
    // There is nothing to leave in these cases, so no step is pushed and only the mask is
    // refreshed.
    if (!AGroup || !AGroup->IsEditing() || FActiveGroup == FRootGroup || AGroup->IsRootGroup()) {
        RefreshEditGroupMaskLayer();
        return;
    }
    // Leaving goes on out of the groups edited with their parent: undo enters the outermost
    // one left again, which enters the rest.
    TWireGroup* outermost = AGroup;
    while (outermost->IsIgnoreParentGroupEdit() && outermost->ParentGroup()
           && outermost->ParentGroup() != FRootGroup)
        outermost = outermost->ParentGroup();
    auto cmd = std::make_unique<TEditGroupCmd>();
    cmd->SetEditGroupType(TEditGroupType::egtEndEditGroup);
    cmd->SetGroupCom(outermost);
    // The step holds both ends: the outermost group for undo to enter, and the group the user
    // actually left, where redo starts.
    cmd->SetUnEditGroup(AGroup);
    // A guarded pointer, so that an instance freed during the push is noticed and not reloaded.
    const QPointer<TWireGroup> master(outermost->TypeID() == QLatin1String("Master") ? outermost : nullptr);
    FEditSession->Push(std::move(cmd));
    if (master && FWorkerStatus == TPageWorkerStatus::WsNormal && FCurrentPage)
        ReloadAfterMasterEdit(master);
}

// Puts back what DoEditGroup changed: bounds, child coordinates, hit tests, freezing, chain and
// active group. It calls itself for the parent when the group is edited together with it.
void TWirePageWorker::DoEndEditGroup(TWireGroup* AGroup, TWireGroup* AUnGroup)
{
    if (!AGroup || !AGroup->IsEditing() || FActiveGroup == FRootGroup || AGroup->IsRootGroup()) {
        RefreshEditGroupMaskLayer();
        return;
    }
    AGroup->SelNone(true);
    const bool absolute = AGroup->ChildrenCoordinateMode() == TGroupChildCoordinateMode::cmAbsolute;
    if (AGroup->IsChildrenLayoutAutoSize() && !AGroup->Items().isEmpty()) {
        const QRectF R = AGroup->GetAvailableComsRect(AGroup->Items());
        AGroup->ConfirmSizeModeAndMinSize();
        const QSizeF min = AGroup->GetMinSize();
        const QSizeF size(std::max(R.width(), min.width()), std::max(R.height(), min.height()));
        const QPointF oldItems = AGroup->ItemsOldAvailablePosBeforeEdit();
        const QRectF old = AGroup->OldBoundBeforeEdit();
        // The group moves by as much as its content's top left corner did. If that was at x 210 on
        // entering and is at 190 now, a group whose old left was 200 goes to 180. Its size is that
        // of the content, but not below the minimum.
        SetBounds(AGroup, QRectF(QPointF(R.left() - oldItems.x() + old.left(), R.top() - oldItems.y() + old.top()), size));
        for (TWireComponent* c : AGroup->Items()) {
            c->SetHitTest(false);
            // Taking off the content's corner makes the outermost child start at 0: a child at x
            // 190 with R.left() 190 ends at 0. The same subtraction serves both coordinate modes.
            c->SetPoisition(float(c->X() - R.left()), float(c->Y() - R.top()));
            c->SetIsSelected(false);
            RecordComLayoutRatios(c, AGroup);
        }
    } else {
        const QRectF old = AGroup->OldBoundBeforeEdit();
        for (TWireComponent* c : AGroup->Items()) {
            c->SetHitTest(false);
            if (absolute) {
                // The origin comes from the old bounds, as the group still has its editing
                // rectangle here and its present position would give a wrong offset. Children in
                // relative mode keep their positions.
                const QPointF originInRoot = AGroup->ParentGroup()
                    ? AGroup->ParentGroup()->mapToItem(FRootGroup, old.topLeft())
                    : old.topLeft();
                c->SetPoisition(float(c->X() - originInRoot.x()), float(c->Y() - originInRoot.y()));
            }
            c->SetIsSelected(false);
        }
        SetBounds(AGroup, old);
    }
    // The link areas took the editing bounds when the group painted inside them; the link
    // bars placed below must find those of the bounds it has again.
    AGroup->RefreshDefaultLinkArea();
    UnfreezeSiblings(AGroup);
    TWireGroup* P = AGroup->ParentGroup();
    for (TWireComponent* c : P->Items())
        if (c != AGroup && c->Locked())
            c->SetHitTest(false);
    FGroupChainItems.removeAll(AGroup);
    AGroup->SetIsEditing(false);
    FActiveGroup = P;
    // The parent takes up editing again, except for the kind whose flag was never cleared on
    // entering.
    if (!IsInvisualInteractive(P))
        P->SetIsEditing(true);
    P->SelOneItem(AGroup);
    RefreshEditGroupMaskLayer();
    AGroup->DispatchEvent(std::make_unique<TWireGroupEditChangedMessage>(false, P));
    emit GroupChainChanged(this, FGroupChainItems);
    TWireGroup* outermost = AUnGroup ? AUnGroup : AGroup;
    const bool repeater = IsRepeaterGroup(AGroup);
    // The inner call returns here, so the content change, the GroupEditEnded signal and the master
    // write-back below happen once, for the last group left.
    if (AGroup->IsIgnoreParentGroupEdit() && P != FRootGroup) {
        DoEndEditGroup(P, outermost);
        return;
    }
    if (repeater) {
        // Only now, with the repeater itself left, does ordinary recording resume; DoEditGroup had
        // restricted it on entering.
        FUndoManager->SetOwnRecordsOnly(false);
        FIsEditingRepeater = false;
    }
    ContentChanged(this, TPageContentChangedType::CcContentPropChanged);
    emit GroupEditEnded(this, AGroup);
    UpdateSelection(true);
    // Clearing or destroying a page also closes its groups, and that must not overwrite the
    // master.
    if (AGroup->TypeID() == QLatin1String("Master") && FWorkerStatus != TPageWorkerStatus::WsClearingPage
        && FWorkerStatus != TPageWorkerStatus::WsDestroy && FCurrentPage)
        WriteBackMaster(AGroup);
}

// True means the edit may go on. The user is asked only if the option is on, the master is known
// and at least one other page was listed.
bool TWirePageWorker::ConfirmMasterEdit(TWireGroup* AMaster)
{
    if (!AMaster)
        return false;
    if (!GetAppOption()->IsPromptUpdateMaster)
        return true;
    TWireAbstractDocument* doc = FCurrentPage ? FCurrentPage->GetDocument() : nullptr;
    TWireMasterPage* master = doc ? doc->FindMasterByID(AMaster->MasterID()) : nullptr;
    if (!master)
        return true;
    QString text = MessageTexts[msgProjectUpdateMasterMessages];
    bool listed = false;
    int taken = 0;
    for (const auto& [pageID, count] : master->PageReferences()) {
        Q_UNUSED(count);
        // At most three references are looked at, and the fourth becomes the dots. The current
        // page counts too: if it is among the first three of four, no more than two paths appear.
        if (++taken == 4) {
            text += QStringLiteral("\n...");
            break;
        }
        if (pageID == FCurrentPage->ID())
            continue;
        if (TWireAbstractNode* page = doc->FindNodeByID(pageID)) {
            text += QLatin1Char('\n') + page->GetTreePath(QStringLiteral("/"));
            listed = true;
        }
    }
    if (!listed)
        return true;
    bool promptAgain = true;
    const int answer = TAlert::PromptAgain(TDialogButtonTypes(BtOk) | BtCancel, text,
                                           promptAgain, QString(), QString(), MessageTexts[msgProjectUpdateMasterPrompt]);
    if (answer == mrCancel)
        return false;
    // The choice about asking again is stored only when the user agrees; cancelling leaves the
    // option as it was.
    GetAppOption()->IsPromptUpdateMaster = promptAgain;
    return true;
}

// Needs a current page and an active group, which it uses unchecked; DoEndEditGroup tests the page
// and has just made the parent active. The selection is cleared before the instance is written out
// and captured.
void TWirePageWorker::WriteBackMaster(TWireGroup* AMaster)
{
    FActiveGroup->SelNone(true);
    TWireAbstractDocument* doc = FCurrentPage->GetDocument();
    TWireMasterPage* master = doc ? doc->FindMasterByID(AMaster->MasterID()) : nullptr;
    if (!master)
        return;
    master->MasterDocument()->LoadFromXml(ComponentXmlText(AMaster));
    master->SetThumb(CaptureGroupAndSelectIt(AMaster));
    master->SetIsModified(true);
    for (const auto& [pageID, count] : master->PageReferences()) {
        Q_UNUSED(count);
        // Of the pages that use this master, only those locked by an editor are marked modified.
        // An ID that finds no node, or a node that is not a page, fails the cast and is skipped.
        if (auto* page = dynamic_cast<TWireAbstractPage*>(doc->FindNodeByID(pageID)); page && page->IsLockedEditor())
            page->SetIsModified(true);
    }
}

void TWirePageWorker::ReloadAfterMasterEdit(TWireGroup* AMaster)
{
    TWireAbstractDocument* doc = FCurrentPage ? FCurrentPage->GetDocument() : nullptr;
    if (!AMaster || !doc || !doc->FindMasterByID(AMaster->MasterID()))
        return;
    // Reading the page again frees the instance, so it waits until whoever left the group
    // has returned.
    const QString id = AMaster->ID();
    TWirePage* page = FCurrentPage;
    QMetaObject::invokeMethod(
        this,
        [this, id, page] {
            // The user may have changed pages before the call runs, so page and status are tested
            // again. The page pointer is only compared, not followed.
            if (FCurrentPage != page || FWorkerStatus != TPageWorkerStatus::WsNormal)
                return;
            // Saving must come first, since the reload reads the page from its stored data and
            // would lose the edits.
            SavePageComsData(false);
            Reload();
            if (TWireComponent* again = FRootGroup->GetComByID(id, false)) {
                FRootGroup->SelOneItem(again);
                UpdateSelection(true);
            }
        },
        Qt::QueuedConnection);
}

// Forgets the edit state without leaving the groups: bounds, opacity and hit tests of components
// are not restored. Recording restricted by a repeater is released here, as no DoEndEditGroup will
// do it.
void TWirePageWorker::ResetGroupChain()
{
    FActiveGroup = FRootGroup;
    FGroupChainItems.clear();
    FFreezeComItems.clear();
    if (FIsEditingRepeater && FUndoManager)
        FUndoManager->SetOwnRecordsOnly(false);
    FIsEditingRepeater = false;
}

// Leaves from the innermost group outwards, each turn pushing a step that may cover several
// levels. If a turn leaves the active group unchanged, for instance because the step was not
// applied, the break prevents an endless loop.
void TWirePageWorker::EndEditAllGroup()
{
    while (FActiveGroup && FActiveGroup != FRootGroup && FActiveGroup->IsEditing()) {
        TWireGroup* g = FActiveGroup;
        EndEditGroup(g);
        if (FActiveGroup == g)
            break;
    }
    FIsEditingRepeater = false;
}
