// Running the page on the canvas: entering and leaving the preview state, loading pages
// while interactions may still run, on-load interactions and the stop pass.
#include "editor/canvas/UWirePageWorker.h"

#include <QPointer>
#include <QSet>
#include <algorithm>
#include <functional>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Tavren.Error.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireControlXmlFixup.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UPageWorkerParams.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWireSelectFrame.h"

namespace {
// Every component below the group, each before what lies inside it.
void ForEachComDeep(TWireGroup* AGroup, const std::function<void(TWireComponent*)>& AProc)
{
    // Null simply ends the walk. RemoveComInteractive relies on this: it passes a cast that is
    // null whenever the component is not a group.
    if (!AGroup)
        return;
    // The starting group itself is never handed to AProc; a caller that needs it handles it
    // separately, as SetComsPreviewFlag does.
    for (TWireComponent* c : AGroup->Items()) {
        AProc(c);
        if (auto* g = qobject_cast<TWireGroup*>(c))
            ForEachComDeep(g, AProc);
    }
}
} // namespace

// Editing is closed while the worker still counts as an editor, then the flag turns, then the
// components get it, and PreviewChanged goes out last. A call with the value already held only
// moves the focus.
void TWirePageWorker::SetIsPreview(bool AValue)
{
    if (AValue != FIsPreview) {
        if (AValue) {
            FOldPageBeforePreivew = FCurrentPage;
            // Each run starts with no places of its own.
            FRunPageLastPosition.clear();
            HideTextInputer(1);
            EndEditAllGroup();
            if (FActiveGroup)
                FActiveGroup->SelNone(true);
        }
        // From here LoadPage throws and LoadPageInPreviewState is accepted. FCurrentPageShownByRun
        // is left alone, so the first load of the run still stores the scroll place of the page
        // being left among the editor's places.
        FIsPreview = AValue;
        FSelFrame->HideSelf();
        FShellFrame->SetIsPreview(AValue);
        if (AValue) {
            if (FEditGroupMaskLayer)
                FEditGroupMaskLayer->setVisible(false);
            if (FCurveAdjuster)
                CloseCurveAdjuster();
        } else {
            // Markup components show again in the editor.
            FParams->SetIsDisplayCommentComs(true);
            // Cleared before PreviewChanged is emitted, so a listener can no longer read the page
            // the run began on from here.
            FOldPageBeforePreivew = nullptr;
        }
        // Reaches only the components on the page now; those of a page loaded later in the run get
        // the flag from doLoad.
        SetComsPreviewFlag(FRootGroup, FIsPreview);
        SetRotateButtonVisible();
        emit PreviewChanged(this, FIsPreview);
    }
    if (FScrollArea)
        FScrollArea->setFocus(Qt::OtherFocusReason);
}

void TWirePageWorker::SetComsPreviewFlag(TWireGroup* AGroup, bool AValue)
{
    if (!AGroup)
        return;
    AGroup->SetIsPreview(AValue);
    ForEachComDeep(AGroup, [AValue](TWireComponent* c) { c->SetIsPreview(AValue); });
}

// The run's counterpart of LoadPage: it throws outside the run, and a null page is ignored here
// rather than clearing the canvas.
void TWirePageWorker::LoadPageInPreviewState(TWirePage* APage, std::function<void()> AAfterProc, int AAfterProcDelay,
                                             bool ADelayFreeCom, bool ANeedSave)
{
    if (!FIsPreview)
        throw Exception(QStringLiteral("Can not use this method in no-preview state."));
    if (!APage)
        return;
    IInteractionRunner* runner = InteractionRunner();
    if (runner && runner->IsRunning()) {
        // The page is loaded once every interaction has stopped; a later request replaces
        // this one, so only the last page asked for is loaded.
        QPointer<TWirePageWorker> self(this);
        // APage is held as a plain pointer, so it must outlive the wait. On this path AAfterProc
        // follows the load at once, with a delay of 0 whatever AAfterProcDelay was.
        runner->SetTerminateFinishProc([self, APage, AAfterProc, ADelayFreeCom, ANeedSave] {
            // The worker may be gone or the run over by the time the interactions have stopped;
            // then neither the load nor AAfterProc happens.
            if (self && self->FIsPreview)
                self->doLoadPageInPreviewState(APage, AAfterProc, 0, ADelayFreeCom, ANeedSave);
        });
        // Called after the finish procedure is set, so that it is already in place should the
        // stopping end within this call.
        runner->TerminateAll();
        return;
    }
    doLoadPageInPreviewState(APage, std::move(AAfterProc), AAfterProcDelay, ADelayFreeCom, ANeedSave);
}

// A failed doLoad throws through here to the caller, unlike in LoadPage, which catches it and
// returns false; AAfterProc is then not run.
void TWirePageWorker::doLoadPageInPreviewState(TWirePage* APage, std::function<void()> AAfterProc,
                                               int AAfterProcDelay, bool ADelayFreeCom, bool ANeedSave)
{
    // As a load in the editor: the whole page changes, one repaint of it.
    {
        TPageRepaintsHold held(FContent);
        // Must come before doLoad: with ANeedSave that writes the components into the page being
        // left, with whatever values they hold at that moment.
        RestoreComsPropsForInteraction(FRootGroup);
        // A refusal gives up both the load and AAfterProc, though the properties have been
        // restored by then.
        if (!FRootGroup->doBeforeSkipPage())
            return;
        doLoad(APage, ADelayFreeCom, ANeedSave);
    }
    if (!AAfterProc)
        return;
    // With no delay the procedure has finished before this method returns.
    if (AAfterProcDelay <= 0)
        AAfterProc();
    else
        CallWireDeferred(AAfterProcDelay, std::move(AAfterProc), this);
}

// Null stands for the whole page. Each component is started before those inside it.
void TWirePageWorker::StartOnLoadInteraction(TWireGroup* AGroup)
{
    TWireGroup* group = AGroup ? AGroup : FRootGroup;
    if (!group)
        return;
    // A copy: an on-load command may add or remove components.
    const QList<QPointer<TWireComponent>> items = [group] {
        QList<QPointer<TWireComponent>> list;
        for (TWireComponent* c : group->Items())
            list << c;
        return list;
    }();
    for (const QPointer<TWireComponent>& c : items) {
        // A QPointer turns null when its object is deleted, so a component removed by an earlier
        // one's command is skipped.
        if (!c)
            continue;
        TInteractiveEntries* entries = c->InteractiveEntries();
        // Only the first entry is started: of a component with two entries, the second is not
        // passed on here.
        if (c->IsSupportSetAsSource() && entries->Count() > 0)
            c->StartInteraction(QStringLiteral("atLoad"), entries->Item(0), nullptr);
        // The pointer is read again because the command just started may have deleted the
        // component; the cast of a null pointer is null and the descent is skipped.
        if (auto* g = qobject_cast<TWireGroup*>(c.data()))
            StartOnLoadInteraction(g);
    }
}


void TWirePageWorker::RestoreComsPropsForInteraction(TWireGroup* AGroup)
{
    ForEachComDeep(AGroup, [](TWireComponent* c) { c->RestorePropsForInteraction(); });
}

void TWirePageWorker::RestoreComsState(TWireGroup* AGroup)
{
    ForEachComDeep(AGroup, [](TWireComponent* c) { c->RestoreAllStates(); });
}

// Ends the run's components and waits for their reports. With 3 components below the root, the
// third report calls FinishStopPreview.
void TWirePageWorker::BeforeStopPreviewAction()
{
    // Counted once: counting the page again at every component's report made the stop
    // quadratic in the page's size.
    const int total = FRootGroup->GetAllChildComCount();
    // With no components there would be no report to wait for, so the stop finishes at once.
    if (total == 0) {
        FinishStopPreview();
        return;
    }
    // An earlier stop pass leaves its final count here; without the reset the equality below would
    // not be met at the right report.
    FRootGroup->BeforeStopPreviewActionCount = 0;
    FRootGroup->OnBeforeStopPreviewAllFinished = [this, total](TWireRootGroup* ARoot) {
        ++ARoot->BeforeStopPreviewActionCount;
        // Equality, not "at least", so a surplus report does not announce the end a second time.
        if (ARoot->BeforeStopPreviewActionCount == total)
            FinishStopPreview();
    };
    ::BeforeStopPreviewAction(FRootGroup);
}

// Only announces that the stop is ready; FIsPreview stays set until SetIsPreview(false) is called.
void TWirePageWorker::FinishStopPreview()
{
    emit PreviewStopReady(this);
}

namespace {
void CollectTexts(TWireGroup* AGroup, bool AIsWhole, bool AIsIncludeHideCom, const QRectF& ASceneRect,
                  QList<std::pair<QPointF, QString>>& AOut)
{
    for (TWireComponent* c : AGroup->Items()) {
        // A hidden group is passed over with everything inside it, even children that are
        // themselves set to show.
        if (!AIsIncludeHideCom && (!c->IsShow() || !c->isVisible()))
            continue;
        const QRectF scene = c->mapRectToScene(QRectF(0, 0, c->Width(), c->Height()));
        if (auto* t = qobject_cast<TWireTextComponent*>(c)) {
            const QString text = t->GetText().trimmed();
            // Touching the rectangle is enough; the text need not lie wholly inside it.
            if (!text.isEmpty() && (AIsWhole || scene.intersects(ASceneRect)))
                AOut.append({scene.topLeft(), text});
        }
        // Descends without testing the group against the rectangle, since a child may lie outside
        // its group's bounds.
        if (auto* g = qobject_cast<TWireGroup*>(c))
            CollectTexts(g, AIsWhole, AIsIncludeHideCom, ASceneRect, AOut);
    }
}
} // namespace

QString TWirePageWorker::GetComsText(bool AIsWhole, bool AIsIncludeHideCom, const QRectF& ASceneRect)
{
    QList<std::pair<QPointF, QString>> texts;
    CollectTexts(FRootGroup, AIsWhole, AIsIncludeHideCom, ASceneRect, texts);
    // Top to bottom, then left to right: texts at (50,10), (10,10) and (0,40) come out second,
    // first, third. Tops are compared exactly, so 10 and 10.5 count as different rows. Texts at
    // the same point keep the order of the walk.
    std::stable_sort(texts.begin(), texts.end(), [](const auto& A, const auto& B) {
        return A.first.y() != B.first.y() ? A.first.y() < B.first.y() : A.first.x() < B.first.x();
    });
    QStringList lines;
    for (const auto& t : texts)
        lines << t.second;
    return lines.join(QLatin1Char('\n'));
}

// ---- interaction maintenance while editing ----

namespace {

bool AimsAtAny(const TInteractiveEntry& AEntry, const QSet<QString>& ATargetIDs)
{
    for (const auto& ev : AEntry.FData.FEventItems.Items)
        for (const auto& b : ev->FBehaviourItems)
            for (const auto& t : b->FTargetItems)
                if (ATargetIDs.contains(t->FTargetID))
                    return true;
    return false;
}

} // namespace

void TWirePageWorker::RemoveComInteractive(TWireComponent* ACom)
{
    if (!ACom || !FRootGroup)
        return;
    // Deleting a group takes its contents too, so interactions aimed at any component inside it
    // are cleaned as well.
    QSet<QString> gone{ACom->ID()};
    ForEachComDeep(qobject_cast<TWireGroup*>(ACom), [&](TWireComponent* c) { gone.insert(c->ID()); });
    // Lives until the method returns, so the changes to all components fall within it.
    TUndoStep step(FUndoManager);
    ForEachComDeep(FRootGroup, [&](TWireComponent* c) {
        // What goes keeps its own interactions: the deletion's record holds them.
        if (c == ACom || ACom->isAncestorOf(c))
            return;
        TInteractiveEntries* entries = c->InteractiveEntries();
        std::vector<std::pair<TInteractiveEntry*, TInteractiveData>> changed;
        for (int i = 0; entries && i < entries->Count(); ++i) {
            TInteractiveEntry* entry = entries->Item(i);
            if (!AimsAtAny(*entry, gone))
                continue;
            changed.emplace_back(entry, TInteractiveData());
            // The copy is taken before any target is removed, because SetInteraction below needs
            // the state before as well as the changed entry.
            entry->FData.AssignTo(&changed.back().second);
        }
        if (changed.empty())
            return;
        // The panel's place may point into what is taken out.
        c->LastInteractiveRec.Clear();
        for (auto& [entry, before] : changed) {
            for (const QString& id : gone)
                entry->RemoveTargetByID(id);
            FEditSession->SetInteraction(c, before, entry);
        }
    });
}

// Writes straight into the stored entries, with no undo step and no record of the old value,
// unlike RemoveComInteractive.
void TWirePageWorker::UpdateComInteractiveCmdParam(TWireComponent* ATargetCom, const QString& ACommandName,
                                                   const QString& AParamName, const QVariant& AValue)
{
    if (!ATargetCom || !FRootGroup)
        return;
    const QString id = ATargetCom->ID();
    ForEachComDeep(FRootGroup, [&](TWireComponent* c) {
        TInteractiveEntries* entries = c->InteractiveEntries();
        for (int i = 0; entries && i < entries->Count(); ++i)
            for (const auto& ev : entries->Item(i)->FData.FEventItems.Items) {
                // Only the first behaviour of an event is updated, and front() on an empty list is
                // undefined.
                if (ev->FBehaviourItems.empty())
                    continue;
                for (const auto& t : ev->FBehaviourItems.front()->FTargetItems)
                    if (t->FTargetID == id)
                        t->FCommandItems.SetCmdParamValue(ACommandName, AParamName, AValue);
            }
    });
}

bool TWirePageWorker::ComInClipAreaInPreview(const TWireComponent* ACom) const
{
    if (!ACom || !FRootGroup)
        return false;
    const TWireComponent* clip = FRootGroup->GetComByAlias(kClipAreaScrollViewAlias);
    // An item is not its own ancestor, so the clip view itself gives false, as does a page without
    // one.
    return clip && clip->isAncestorOf(ACom);
}
