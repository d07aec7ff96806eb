/*
 * Creates the root group of a page and does the work that spans it: waiting components, unlocking
 * and the end of a preview. Create sets up the root and gives it its queue. Removed components
 * gather in FDelayFreeItems until DestroyDelayedFreeComs hands them to that queue; the destructor
 * deletes those still waiting.
 */
#include "components/model/UWireRootGroup.h"

#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"

#include <QPainter>

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "components/model/UWireDelayFreeQueue.h"
#include "components/model/UWorkerCanvas.h"

TWireRootGroup::TWireRootGroup() = default;

TWireRootGroup::~TWireRootGroup()
{
    for (TWireComponent* c : FDelayFreeItems)
        delete c;
    FDelayFreeItems.clear();
    FDelayFreeeQueue.reset();
}

TWireRootGroup* TWireRootGroup::Create(QGraphicsItem* AParent, QObject* APageWorker)
{
    // The cast also yields null for a null pointer, so both cases end in the exception.
    auto* layer = dynamic_cast<IPageWorkerLayer*>(APageWorker);
    if (!layer)
        throw Exception(QStringLiteral("UnKnown Error."));
    return Create(AParent, layer);
}

TWireRootGroup* TWireRootGroup::Create(QGraphicsItem* AParent, IPageWorkerLayer* APageLayer)
{
    if (!APageLayer)
        throw Exception(QStringLiteral("UnKnown Error."));
    // Held by the unique_ptr until release(), so an exception during set-up does not leak the
    // root.
    auto root = std::make_unique<TWireRootGroup>();
    root->FBaseID = 0;
    root->Initialize(nullptr, QStringLiteral("__group__"), APageLayer, -1);
    root->SetZOrder(-1);
    root->AfterConstruction();
    root->SetIsEditing(true);
    root->setParentItem(AParent);
    root->FDelayFreeeQueue = std::make_unique<TWireComponentDelayFreeQueue>();
    return root.release();
}

QString TWireRootGroup::GetDisplayName() const
{
    return MessageTexts[msgRootGroup];
}

void TWireRootGroup::SetIsApplyColor(bool AValue)
{
    FIsApplyColor = AValue;
    Repaint();
}

void TWireRootGroup::DrawComponent(QPainter& ACanvas)
{
    TWireGroup::DrawComponent(ACanvas);
    if (FIsApplyColor)
        ACanvas.fillRect(LocalRect(), QColor::fromRgba(GetColor()));
}

void TWireRootGroup::PushComItemsToDelay(const TWireComList& AList)
{
    // Stored last to first: A, B, C waits as C, B, A.
    for (auto it = AList.crbegin(); it != AList.crend(); ++it)
        FDelayFreeItems.push_back(*it);
}

void TWireRootGroup::DestroyDelayedFreeComs()
{
    if (FDelayFreeItems.empty())
        return;
    std::vector<QObject*> batch(FDelayFreeItems.begin(), FDelayFreeItems.end());
    // Emptied before the hand-over, so the destructor cannot delete components the queue has
    // received.
    FDelayFreeItems.clear();
    FDelayFreeeQueue->PushDelayFreeQueue(batch);
}

void TWireRootGroup::UnLockAllComs()
{
    IPageWorkerCanvas* canvas = WorkerCanvas(this);
    TWireGroup* active = canvas ? canvas->ActiveGroup() : this;
    auto cmd = std::make_unique<TLockCmd>();
    cmd->SetLockType(TLockType::LtUnLock);
    TWireComList locked;
    // Depth-first in list order; a group's own lock first, then its children.
    std::vector<std::pair<TWireGroup*, int>> stack{{this, 0}};
    while (!stack.empty()) {
        // A reference to the counter on the stack, so i++ is remembered when the group comes up
        // again. emplace_back may move the storage: g and i must not be used after it.
        auto& [g, i] = stack.back();
        if (i >= g->Count()) {
            stack.pop_back();
            continue;
        }
        TWireComponent* c = g->Items()[i++];
        if (c->CanEdited() && c->Locked()) {
            cmd->AddComponent(c, QString());
            locked.append(c);
        }
        if (auto* cg = qobject_cast<TWireGroup*>(c))
            stack.emplace_back(cg, 0);
    }
    if (cmd->Count() == 0)
        return;
    // One unlock step, whose redo frees them; off an editing canvas (no history) they are
    // freed as they are.
    if (auto session = EditSessionOf(this)) {
        session->Push(std::move(cmd));
        return;
    }
    for (TWireComponent* c : locked) {
        c->SetIsLocked(false, false);
        // Only direct children of the active group become hit-testable; without a canvas that
        // group is this root.
        if (c->ParentGroup() == active)
            c->SetHitTest(true);
    }
}

void BeforeStopPreviewAction(TWireGroup* AGroup)
{
    TWireComList all;
    AGroup->GetAllChildComs(all);
    for (TWireComponent* c : all) {
        // Set before the action starts, so a component that finishes at once still reports. The
        // root's callback runs once per report, and AGroup must live until the last one.
        c->OnBeforeStopPreviewFinished = [AGroup](TWireComponent*) {
            TWireGroup* root = AGroup->IsRootGroup() ? AGroup : AGroup->RootGroup();
            if (auto* r = qobject_cast<TWireRootGroup*>(root); r && r->OnBeforeStopPreviewAllFinished)
                r->OnBeforeStopPreviewAllFinished(r);
        };
        c->doBeforeStopPreviewAction();
    }
}

#include "moc_UWireRootGroup.cpp"
