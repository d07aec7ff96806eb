// Deleting and locking children. Every user deletion is one undo step, pushed through the
// page's edit session; a group that may not be empty never keeps a single child (it is
// dissolved) and a group that would be left empty goes itself.
#include <QGraphicsScene>
#include <QPointer>
#include <QSet>

#include "Libs/KvComs/UPromptWindows.h"
#include "Tavren/Tavren.Error.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWorkerCanvas.h"

bool TWireGroup::CanDeleteChildCom() const
{
    bool allowed = !FSelItems.isEmpty();
    if (FEditMode == TModeGroupEditMode::emCreateDeleteChildDeny || FEditMode == TModeGroupEditMode::emReadonly)
        allowed = false;
    else if (FEditMode == TModeGroupEditMode::emDeleteLastChildDeny)
        allowed = allowed && FItems.size() > 1;
    IPageWorkerCanvas* canvas = Canvas();
    if (canvas && (canvas->WorkerStatus() == TPageWorkerStatus::WsClearingPage
                   || canvas->WorkerStatus() == TPageWorkerStatus::WsDestroy))
        return true;
    return allowed;
}

void TWireGroup::BeforeDelComs(const TWireComList* AComs)
{
    const TWireComList& list = AComs ? *AComs : FSelItems;
    if (!list.isEmpty() && OnBeforeDeleteSelComs)
        OnBeforeDeleteSelComs(list);
}

void TWireGroup::RemoveChild(TWireComponent* ACom, bool AAutoUnGroup)
{
    DetachAndFree(ACom);
    ChildrenRemoved(AAutoUnGroup);
}

namespace {
// Frees a component already taken out of its group's lists.
void FreeDetached(TWireComponent* ACom)
{
    ACom->SetParentGroup(nullptr);
    ACom->setParentItem(nullptr);
    delete ACom;
}
} // namespace

void TWireGroup::DetachAndFree(TWireComponent* ACom)
{
    FSelItems.removeAll(ACom);
    FItems.removeAll(ACom);
    FreeDetached(ACom);
}

void TWireGroup::ChildrenRemoved(bool AAutoUnGroup)
{
    ResetComsZOrder();
    IPageWorkerCanvas* canvas = Canvas();
    if (canvas)
        canvas->CloseCurveAdjuster();
    if (FItems.size() == 1 && !IsRootGroup() && AAutoUnGroup && !FIsAllowEmpty && canvas) {
        // The canvas dissolves this group: nothing of it may be touched afterwards.
        if (IsActiveGroup()) {
            canvas->DoEndEditGroup(this, nullptr);
            canvas->DoUnGroup(false, nullptr);
        } else {
            canvas->UnGroupItem(this, false);
        }
    }
}

void TWireGroup::DeleteSelectedInto(TDeleteCmd* ACommand)
{
    // All go first and the group renumbers once (renumbering per child is quadratic).
    const TWireComList sel = FSelItems;
    for (auto it = sel.crbegin(); it != sel.crend(); ++it) {
        if (ACommand)
            ACommand->AddComponent(*it, ComponentXmlText(*it));
        DetachAndFree(*it);
    }
    ChildrenRemoved(true);
}

namespace {
// Leaving the group's edit mode, as a step of its own inside a deletion.
std::unique_ptr<TEditGroupCmd> LeaveStep(TWireGroup* AGroup)
{
    auto cmd = std::make_unique<TEditGroupCmd>();
    cmd->SetEditGroupType(TEditGroupType::egtEndEditGroup);
    cmd->SetGroupCom(AGroup);
    cmd->SetUnEditGroup(AGroup);
    return cmd;
}

// Ungrouping a group that keeps the one child ARest, named where it lies afterwards.
std::unique_ptr<TGroupCmd> UnGroupStep(TWireGroup* AGroup, TWireComponent* ARest)
{
    auto cmd = std::make_unique<TGroupCmd>();
    cmd->SetGroupType(TGroupType::GtUnGroup);
    cmd->SetGroupCom(AGroup);
    if (ARest)
        cmd->AddEntry(ARest->TypeID(), AGroup->GetGroupPathToRootGroup(), ARest->ID(), QString());
    return cmd;
}
} // namespace

std::unique_ptr<TCommandBase> TWireGroup::DeleteSelStep()
{
    IPageWorkerCanvas* canvas = Canvas();
    auto gone = std::make_unique<TDeleteCmd>();
    const TWireComList sel = FSelItems;
    for (auto it = sel.crbegin(); it != sel.crend(); ++it)
        gone->AddComponent(*it, ComponentXmlText(*it));
    const bool allSelected = sel.size() == FItems.size();
    const bool root = canvas && canvas->RootGroup() == this;
    TWireGroup* parent = ParentGroup();
    if (allSelected && !root && !FIsAllowEmpty && parent) {
        // The emptied group goes itself; a parent left with one child is dissolved with it.
        auto step = std::make_unique<TCmdArray>();
        if (IsActiveGroup())
            step->AddCommand(LeaveStep(this));
        auto group = std::make_unique<TDeleteCmd>();
        group->SetIsAutoUnGroup(false);
        group->AddComponent(this, ComponentXmlText(this));
        step->AddCommand(std::move(group));
        if (!parent->IsAllowEmpty() && !parent->IsRootGroup() && parent->Count() == 2 && canvas) {
            TWireComponent* rest = parent->Items()[parent->Items()[0] == this ? 1 : 0];
            if (parent->IsActiveGroup() || IsActiveGroup())
                step->AddCommand(LeaveStep(parent));
            step->AddCommand(UnGroupStep(parent, rest));
        }
        return step;
    }
    if (allSelected || FItems.size() - sel.size() > 1 || IsRootGroup() || FIsAllowEmpty || !canvas)
        return gone;
    // One child would remain in a group that may not be empty: the deletion dissolves the
    // group, and undo makes the group again before the children come back into it.
    TWireComponent* rest = nullptr;
    for (TWireComponent* c : FItems)
        if (!sel.contains(c))
            rest = c;
    auto step = std::make_unique<TCmdArray>();
    step->AddCommand(std::move(gone));
    auto unEdit = std::make_unique<TGroupCmd>();
    unEdit->SetGroupType(TGroupType::GtUnEditGroup);
    unEdit->SetGroupCom(this);
    step->AddCommand(std::move(unEdit));
    step->AddCommand(UnGroupStep(this, rest));
    return step;
}

void TWireGroup::DeleteSelComs()
{
    if (!CanDeleteChildCom())
        return;
    if (!FItems.isEmpty() && !FItems.first()->RepeatID().isEmpty()) {
        DispatchEvent(std::make_unique<TWireComRemovedFromRepeaterMessage>(FSelItems));
        return;
    }
    auto session = EditSessionOf(this);
    if (!session) {
        RemoveSelComs();
        return;
    }
    IPageWorkerCanvas* canvas = Canvas();
    // What the deletion changes elsewhere (interactions aimed at what goes) is one step with it.
    TEditSession::TMacro step = session->Macro();
    if (!FItems.isEmpty())
        FEmptyPos = GetAvailableComsRect(FItems).topLeft();
    BeforeDelComs(nullptr);
    QPointer<TWireGroup> self(this);
    session->Push(DeleteSelStep());
    if (self)
        SelNone(true);
    if (canvas) {
        canvas->ContentChanged(canvas->ActiveGroup(), TPageContentChangedType::CcComDeleted);
        if (TWireGroup* active = canvas->ActiveGroup())
            active->AdjustChildRect();
    }
}

void TWireGroup::RemoveSelComs()
{
    if (!CanDeleteChildCom())
        return;
    if (!FItems.isEmpty())
        FEmptyPos = GetAvailableComsRect(FItems).topLeft();
    BeforeDelComs(nullptr);
    IPageWorkerCanvas* canvas = Canvas();
    QPointer<TWireGroup> self(this);
    FIsStopZOrderChangedNotify = true;
    NotificationComsRemove(FSelItems);
    DeleteSelectedInto(nullptr);
    if (self) {
        SelNone(true);
        FIsStopZOrderChangedNotify = false;
        NotificationComsZOrderChanged();
    }
    if (canvas) {
        canvas->ContentChanged(canvas->ActiveGroup(), TPageContentChangedType::CcComDeleted);
        if (TWireGroup* active = canvas->ActiveGroup())
            active->AdjustChildRect();
    }
}

void TWireGroup::DeleteChild(TWireComponent* ACom, bool AAutoUnGroup, bool AIsUpdateInteraction)
{
    if (!ACom || !FItems.contains(ACom))
        return;
    auto session = EditSessionOf(this);
    if (!session) {
        DeleteCom2(ACom, AAutoUnGroup, AIsUpdateInteraction);
        return;
    }
    TEditSession::TMacro step = session->Macro();
    if (OnBeforeDeleteCom)
        OnBeforeDeleteCom(ACom, AIsUpdateInteraction);
    auto cmd = std::make_unique<TDeleteCmd>();
    cmd->SetIsAutoUnGroup(AAutoUnGroup);
    cmd->AddComponent(ACom, ComponentXmlText(ACom));
    session->Push(std::move(cmd));
}

void TWireGroup::DeleteCom2(TWireComponent* ACom, bool AAutoUnGroup, bool AIsUpdateInteraction)
{
    if (!ACom || !FItems.contains(ACom))
        return;
    if (OnBeforeDeleteCom)
        OnBeforeDeleteCom(ACom, AIsUpdateInteraction);
    NotificationComsRemove(TWireComList{ACom});
    IPageWorkerCanvas* canvas = Canvas();
    QPointer<TWireGroup> self(this);
    FIsStopZOrderChangedNotify = true;
    RemoveChild(ACom, AAutoUnGroup);
    if (self) {
        FIsStopZOrderChangedNotify = false;
        NotificationComsZOrderChanged();
    }
    if (canvas) {
        canvas->CloseCurveAdjuster();
        canvas->ContentChanged(canvas->ActiveGroup(), TPageContentChangedType::CcComDeleted);
    }
}

void TWireGroup::DeleteComs2(const TWireComList& AComs, bool AAutoUnGroup)
{
    if (AComs.isEmpty())
        return;
    if (OnBeforeDeleteCom)
        for (TWireComponent* c : AComs)
            OnBeforeDeleteCom(c, false);
    NotificationComsRemove(AComs);
    IPageWorkerCanvas* canvas = Canvas();
    QPointer<TWireGroup> self(this);
    FIsStopZOrderChangedNotify = true;
    // The lists are walked once for all that go (once per component is quadratic in a
    // large paste taken back).
    const QSet<TWireComponent*> gone(AComs.cbegin(), AComs.cend());
    const auto goes = [&gone](TWireComponent* c) { return gone.contains(c); };
    FSelItems.removeIf(goes);
    FItems.removeIf(goes);
    for (TWireComponent* c : AComs)
        FreeDetached(c);
    ChildrenRemoved(AAutoUnGroup);
    if (self) {
        FIsStopZOrderChangedNotify = false;
        NotificationComsZOrderChanged();
    }
    if (canvas)
        canvas->ContentChanged(canvas->ActiveGroup(), TPageContentChangedType::CcComDeleted);
}

void TWireGroup::PrepareDelayRelease(TWireComponent* ACom)
{
    if (auto* n = dynamic_cast<IComponentDelayReleaseNotify*>(ACom))
        n->DelayReleaseNotify();
    if (auto* g = qobject_cast<TWireGroup*>(ACom))
        for (TWireComponent* c : g->Items())
            PrepareDelayRelease(c);
    ACom->setParentItem(nullptr);
    // An item without a parent stays in its scene as a top-level item: drawn at its own
    // position over the next page and still taking presses. A component waiting to be freed
    // leaves the scene at once.
    if (QGraphicsScene* scene = ACom->scene())
        scene->removeItem(ACom);
}

void TWireGroup::DeleteAllComs(bool ADelayFreeCom)
{
    if (!CanDeleteChildCom())
        return;
    if (!FItems.isEmpty())
        FEmptyPos = GetAvailableComsRect(FItems).topLeft();
    SelNone(true);
    IPageWorkerCanvas* canvas = Canvas();
    if (canvas) {
        canvas->CloseCurveAdjuster();
        canvas->HideTextInputer(2);
    }
    auto* root = qobject_cast<TWireRootGroup*>(this);
    if (ADelayFreeCom && !root)
        throw Exception(QStringLiteral("Assertion failed: delayed release is for the root group only (UWireGroup.Delete.cpp)"));
    const TWireComList items = FItems;
    FItems.clear();
    FSelItems.clear();
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        TWireComponent* c = *it;
        c->SetParentGroup(nullptr);
        // A component freed here leaves its parent and the scene in its own destructor,
        // which skips the geometry change and the top-level bookkeeping that taking it out
        // first would cost for every component of the page.
        if (ADelayFreeCom)
            PrepareDelayRelease(c);
        else if (!IsDestroying(c))
            delete c;
        else
            c->setParentItem(nullptr);
    }
    if (ADelayFreeCom)
        root->PushComItemsToDelay(items);
    ContentChanged(TPageContentChangedType::CcComDeletedAll);
}

namespace {
// The locks (or size locks) of the components turned over, as one step: a command locking
// those that were free and one freeing those that were locked.
template <typename TCmd>
std::unique_ptr<TCommandBase> LockSwitchStep(const TWireComList& AComs, bool (TWireComponent::*ALocked)() const)
{
    auto lock = std::make_unique<TCmd>();
    lock->SetLockType(TLockType::LtLock);
    auto unlock = std::make_unique<TCmd>();
    unlock->SetLockType(TLockType::LtUnLock);
    for (TWireComponent* c : AComs)
        ((c->*ALocked)() ? unlock : lock)->AddComponent(c, QString());
    if (unlock->Count() == 0)
        return lock;
    if (lock->Count() == 0)
        return unlock;
    auto step = std::make_unique<TCmdArray>();
    step->AddCommand(std::move(lock));
    step->AddCommand(std::move(unlock));
    return step;
}

// One unlock (or size unlock) of a component.
template <typename TCmd>
std::unique_ptr<TCmd> UnLockStep(TWireComponent* ACom)
{
    auto cmd = std::make_unique<TCmd>();
    cmd->SetLockType(TLockType::LtUnLock);
    cmd->AddComponent(ACom, QString());
    return cmd;
}
} // namespace

void TWireGroup::LockComs()
{
    if (FSelItems.isEmpty())
        return;
    const TWireComList sel = FSelItems;
    if (auto session = EditSessionOf(this)) {
        session->Push(LockSwitchStep<TLockCmd>(sel, &TWireComponent::Locked));
        // The selection follows the last component, as turning them over one by one leaves it.
        if (sel.last()->ParentGroup() == this) {
            if (sel.last()->Locked())
                SelNone(true);
            else
                SelOneItem(sel.last());
        }
    } else {
        for (TWireComponent* c : sel)
            c->SetIsLocked(!c->Locked(), true);
    }
    if (IPageWorkerCanvas* canvas = Canvas())
        canvas->SetCurrentPageModified();
}

void TWireGroup::LockComsSizeSwitch()
{
    if (FSelItems.isEmpty())
        return;
    const TWireComList sel = FSelItems;
    if (auto session = EditSessionOf(this)) {
        session->Push(LockSwitchStep<TLockSizeCmd>(sel, &TWireComponent::SizeLocked));
    } else {
        for (TWireComponent* c : sel)
            c->SetSizeLocked(!c->SizeLocked());
    }
    RefreshSelectFrame();
}

void TWireGroup::UnLockCom(TWireComponent* ACom)
{
    if (!ACom)
        return;
    auto session = EditSessionOf(ACom);
    if (!session) {
        ACom->SetIsLocked(false, true);
        return;
    }
    session->Push(UnLockStep<TLockCmd>(ACom));
    // Unlocked by the user, the component is the selection.
    if (TWireGroup* parent = ACom->ParentGroup())
        parent->SelOneItem(ACom);
}

void TWireGroup::UnLockComSize(TWireComponent* ACom)
{
    if (!ACom)
        return;
    if (auto session = EditSessionOf(ACom))
        session->Push(UnLockStep<TLockSizeCmd>(ACom));
    else
        ACom->SetSizeLocked(false);
}
