// Deleting and locking children. Every user deletion is one undo step; a group that may
// not be empty never keeps a single child (it is dissolved) and a group that would be left
// empty goes itself.
#include <QGraphicsScene>
#include <QPointer>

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

void TWireGroup::RemoveChild(TWireComponent* ACom, bool AIsAddUndo, bool AAutoUnGroup)
{
    if (AIsAddUndo) {
        auto cmd = std::make_unique<TDeleteCmd>();
        cmd->AddComponent(ACom, ComponentXmlText(ACom));
        AddUndo(std::move(cmd));
    }
    DetachAndFree(ACom);
    ChildrenRemoved(AAutoUnGroup);
}

void TWireGroup::DetachAndFree(TWireComponent* ACom)
{
    FSelItems.removeAll(ACom);
    FItems.removeAll(ACom);
    ACom->SetParentGroup(nullptr);
    ACom->setParentItem(nullptr);
    delete ACom;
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
            canvas->EndEditGroup(this, false, nullptr);
            canvas->UnGroup(false, false, nullptr);
        } else {
            canvas->UnGroupItem(this, false, false);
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

void TWireGroup::DeleteSelComs(bool AIsAddUndo)
{
    if (!CanDeleteChildCom())
        return;
    if (!FItems.isEmpty() && !FItems.first()->RepeatID().isEmpty()) {
        DispatchEvent(std::make_unique<TWireComRemovedFromRepeaterMessage>(FSelItems));
        return;
    }
    IPageWorkerCanvas* canvas = Canvas();
    // What the deletion changes elsewhere (interactions aimed at what goes) is one step with it.
    TUndoStep step(AIsAddUndo && canvas ? canvas->UndoManager() : nullptr);
    if (!FItems.isEmpty())
        FEmptyPos = GetAvailableComsRect(FItems).topLeft();
    BeforeDelComs(nullptr);
    QPointer<TWireGroup> self(this);

    bool allSelected = true;
    for (TWireComponent* c : FItems)
        if (!FSelItems.contains(c))
            allSelected = false;
    // A deletion that dissolves no group is one delete step whose redo takes the components
    // off; what went before it above (interactions aimed at them) joins the step.
    const bool root = canvas && canvas->RootGroup() == this;
    const bool dissolves = allSelected
        ? !root && !FIsAllowEmpty && ParentGroup()
        : FItems.size() - FSelItems.size() <= 1 && !IsRootGroup() && !FIsAllowEmpty && canvas;
    if (auto session = AIsAddUndo && !dissolves ? EditSessionOf(this) : std::nullopt) {
        auto cmd = std::make_unique<TDeleteCmd>();
        const TWireComList sel = FSelItems;
        for (auto it = sel.crbegin(); it != sel.crend(); ++it)
            cmd->AddComponent(*it, ComponentXmlText(*it));
        session->Push(std::move(cmd));
        if (self)
            SelNone(true);
        if (canvas) {
            canvas->ContentChanged(canvas->ActiveGroup(), TPageContentChangedType::CcComDeleted);
            if (TWireGroup* active = canvas->ActiveGroup())
                active->AdjustChildRect();
        }
        return;
    }
    FIsStopZOrderChangedNotify = true;
    NotificationComsRemove(FSelItems);

    if (allSelected) {
        if (canvas && canvas->RootGroup() == this) {
            DeleteAllComs(false, AIsAddUndo);
            SelNone(true);
        } else if (FIsAllowEmpty || !ParentGroup()) {
            auto cmd = std::make_unique<TDeleteCmd>();
            DeleteSelectedInto(AIsAddUndo ? cmd.get() : nullptr);
            if (AIsAddUndo)
                AddUndo(std::move(cmd));
            if (self)
                SelNone(true);
        } else {
            TWireGroup* parent = ParentGroup();
            if (canvas)
                canvas->EndEditGroup(this, AIsAddUndo, nullptr);
            parent->DeleteCom2(this, AIsAddUndo, false, false); // this group is gone now
            parent->SelNone(true);
            if (!parent->IsAllowEmpty() && !parent->IsRootGroup() && parent->Count() == 1 && canvas) {
                canvas->EndEditGroup(parent, AIsAddUndo, nullptr);
                if (parent->ParentGroup() && parent->ParentGroup() == canvas->ActiveGroup())
                    canvas->UnGroup(AIsAddUndo, true, nullptr);
                else
                    canvas->UnGroupItem(parent, false, false);
            }
            if (canvas) {
                canvas->ContentChanged(canvas->ActiveGroup(), TPageContentChangedType::CcComDeleted);
                if (TWireGroup* active = canvas->ActiveGroup())
                    active->AdjustChildRect();
            }
            return;
        }
    } else {
        auto cmd = std::make_unique<TDeleteCmd>();
        const int remaining = int(FItems.size() - FSelItems.size());
        if (remaining > 1 || IsRootGroup() || FIsAllowEmpty || !canvas) {
            DeleteSelectedInto(AIsAddUndo ? cmd.get() : nullptr);
            if (AIsAddUndo)
                AddUndo(std::move(cmd));
            if (self)
                SelNone(true);
        } else {
            // One child would remain in a group that may not be empty: the deletion and the
            // dissolving of the group are one step.
            auto array = std::make_unique<TCmdArray>();
            const QString groupKey = TCommandBase::ComKey(this);
            const TWireComList sel = FSelItems;
            for (auto it = sel.crbegin(); it != sel.crend(); ++it) {
                cmd->AddComponent(*it, ComponentXmlText(*it));
                RemoveChild(*it, false, false);
            }
            array->AddCommand(std::move(cmd));
            if (IsActiveGroup())
                canvas->EndEditGroup(this, false, nullptr);
            auto unEdit = std::make_unique<TGroupCmd>();
            unEdit->SetGroupType(TGroupType::GtUnEditGroup);
            unEdit->SetGroupComKey(groupKey);
            array->AddCommand(std::move(unEdit));
            auto unGroup = std::make_unique<TGroupCmd>();
            unGroup->SetGroupType(TGroupType::GtUnGroup);
            unGroup->SetGroupComKey(groupKey);
            QPointer<TWireComponent> rest(FItems.isEmpty() ? nullptr : FItems.first());
            TWireGroup* parent = ParentGroup();
            if (parent && parent == canvas->ActiveGroup() && parent->SelItems().contains(this))
                canvas->UnGroup(false, false, nullptr);
            else
                canvas->UnGroupItem(this, false, false); // this group is gone now
            unGroup->AddComponent(rest, QString());
            array->AddCommand(std::move(unGroup));
            if (AIsAddUndo)
                RecordUndo(canvas, std::move(array));
            if (rest && rest->ParentGroup())
                rest->ParentGroup()->SelNone(true);
            canvas->ContentChanged(canvas->ActiveGroup(), TPageContentChangedType::CcComDeleted);
        }
    }
    if (self && canvas && canvas->ActiveGroup() == this) {
        FIsStopZOrderChangedNotify = false;
        NotificationComsZOrderChanged();
    }
    if (self)
        FIsStopZOrderChangedNotify = false;
    if (canvas) {
        canvas->ContentChanged(canvas->ActiveGroup(), TPageContentChangedType::CcComDeleted);
        if (TWireGroup* active = canvas->ActiveGroup())
            active->AdjustChildRect();
    }
}

void TWireGroup::DeleteCom2(TWireComponent* ACom, bool AIsAddUndo, bool AAutoUnGroup, bool AIsUpdateInteraction)
{
    if (!ACom || !FItems.contains(ACom))
        return;
    IPageWorkerCanvas* stepCanvas = AIsAddUndo ? Canvas() : nullptr;
    TUndoStep step(stepCanvas ? stepCanvas->UndoManager() : nullptr);
    if (OnBeforeDeleteCom)
        OnBeforeDeleteCom(ACom, AIsUpdateInteraction);
    NotificationComsRemove(TWireComList{ACom});
    IPageWorkerCanvas* canvas = Canvas();
    QPointer<TWireGroup> self(this);
    FIsStopZOrderChangedNotify = true;
    RemoveChild(ACom, AIsAddUndo, AAutoUnGroup);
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
    for (TWireComponent* c : AComs)
        DetachAndFree(c);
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

void TWireGroup::DeleteAllComs(bool ADelayFreeCom, bool AIsAddUndo)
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
    auto cmd = std::make_unique<TDeleteCmd>();
    const TWireComList items = FItems;
    FItems.clear();
    FSelItems.clear();
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        TWireComponent* c = *it;
        if (AIsAddUndo)
            cmd->AddComponent(c, ComponentXmlText(c));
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
    if (AIsAddUndo)
        AddUndo(std::move(cmd));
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

void TWireGroup::UnLockCom(TWireComponent* ACom, bool AIsAddUndo)
{
    if (!ACom)
        return;
    auto session = AIsAddUndo ? EditSessionOf(ACom) : std::nullopt;
    if (!session) {
        ACom->SetIsLocked(false, true);
        return;
    }
    session->Push(UnLockStep<TLockCmd>(ACom));
    // Unlocked by the user, the component is the selection.
    if (TWireGroup* parent = ACom->ParentGroup())
        parent->SelOneItem(ACom);
}

void TWireGroup::UnLockComSize(TWireComponent* ACom, bool AIsAddUndo)
{
    if (!ACom)
        return;
    if (auto session = AIsAddUndo ? EditSessionOf(ACom) : std::nullopt)
        session->Push(UnLockStep<TLockSizeCmd>(ACom));
    else
        ACom->SetSizeLocked(false);
}
