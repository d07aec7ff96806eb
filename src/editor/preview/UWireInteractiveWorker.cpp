/*
 * Plays interaction behaviours in a tree of workers: a manager starts one worker per behaviour,
 * which starts its targets, which start their commands, which run animations or one direct change.
 * Ends travel back up through FOnFinish: each level counts the reports of its children and reports
 * itself once the count equals their number, so a child that never reports would stall everything
 * above it. A child may finish inside its own Start, so state and lists are set up before children
 * start. A start request passes a short wait on the timeline and is checked again afterwards.
 * Finished workers stay in the manager's list until a later start sweeps them out.
 */
#include "editor/preview/UWireInteractiveWorker.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>

#include "Tavren/Tavren.Logger.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"
#include "editor/interaction/UWireInteractiveCommands.h"

namespace {

// Null until GetInteractiveManager creates it and again after ReleaseInteractiveManager, which
// deletes it.
TInteractiveManager* GManager = nullptr;

// A delay beyond a day is taken as a day: nobody waits longer in a preview, and the
// wait stays cancellable either way.
constexpr qint64 KMaxDelayMs = 24LL * 3600 * 1000;

void LogError(const QString& AText)
{
    TLogger::GetInstance()->Error(AText);
}

void LogInfo(const QString& AText)
{
    TLogger::GetInstance()->Info(AText);
}

// An id of 0 means that no call is pending. It is set back to 0 even when there is no timeline
// left to cancel on, so a second cancel does nothing.
void CancelCall(quint64& AId)
{
    if (AId != 0)
        if (TWireTimeline* t = TWireTimeline::Existing())
            t->Cancel(AId);
    AId = 0;
}

// A component that can still take part: not destroyed and still on a page's canvas.
bool IsUsable(const QPointer<TWireComponent>& ACom)
{
    return !ACom.isNull() && ACom->scene() != nullptr;
}

} // namespace

// ---- delay rotation ----

void RotateDelaysForward(std::vector<int>& ADelays)
{
    // Moves the first delay to the end: 0, 200, 300 becomes 200, 300, 0. Played from last to
    // first, the commands then wait 0, 300 and 200, so the gaps between neighbours mirror the
    // forward run.
    if (ADelays.size() > 1)
        std::rotate(ADelays.begin(), ADelays.begin() + 1, ADelays.end());
}

void RotateDelaysBack(std::vector<int>& ADelays)
{
    // The reverse iterators turn the same rotation to the right: 200, 300, 0 becomes 0, 200, 300
    // again, the exact inverse of RotateDelaysForward.
    if (ADelays.size() > 1)
        std::rotate(ADelays.rbegin(), ADelays.rbegin() + 1, ADelays.rend());
}

// ---- command worker ----

TInteractiveCommandWorker::TInteractiveCommandWorker(TInteractiveCommand* ACommand, bool AIsRecovery,
                                                     TWireComponent* ATargetCom)
    : FCommand(ACommand), FTargetCom(ATargetCom)
{
    // An unknown command name leaves FParser empty; Start then reports the command as skipped
    // instead of failing here.
    if (const TInteractiveParserFactory make = FindInteractiveCommandParserClass(ACommand->FCmdName)) {
        FParser = make();
        FParser->FIsDoRecovery = AIsRecovery;
        FParser->FCommand = ACommand;
        FParser->FTargetCom = ATargetCom;
    }
}

TInteractiveCommandWorker::~TInteractiveCommandWorker()
{
    // The delayed call and the signal connections capture this worker, so both must be gone before
    // it is.
    CancelCall(FDelayCall);
    DropAnimations();
}

// Cuts the connections and forgets the animations without stopping or deleting them. Their later
// signals no longer reach this worker.
void TInteractiveCommandWorker::DropAnimations()
{
    for (TAniSlot& slot : FAniItems) {
        QObject::disconnect(slot.Destroyed);
        QObject::disconnect(slot.Finished);
    }
    FAniItems.clear();
}

void TInteractiveCommandWorker::Start()
{
    if (!FCommand || IsRunning())
        return;
    // Slots of an earlier run would otherwise be counted with the new ones and the finish count
    // would never match.
    DropAnimations();
    FState = TInteractiveWorkStateType::wsNone;
    FItemFinishCount = 0;
    FState = TInteractiveWorkStateType::wsRunning;
    if (!FParser) {
        LogInfo(QStringLiteral("TInteractiveCommandWorker.Start: unknown command \"%1\" skipped.").arg(FCommand->FCmdName));
        // Reported as a normal finish, not a termination, because only then does a sequence go on
        // to the next command.
        ReportFinish(false);
        return;
    }
    if (!IsUsable(FTargetCom)) {
        LogInfo(QStringLiteral("TInteractiveCommandWorker.Start: the target of \"%1\" no longer exists.")
                    .arg(FCommand->FCmdName));
        ReportFinish(true);
        return;
    }
    TWireFloatAniList anis;
    try {
        FParser->ParseCommand(anis);
    } catch (const std::exception& e) {
        // Bad parameters skip the command; the run goes on with the next one.
        for (const auto& a : anis)
            delete a.data();
        LogError(QStringLiteral("TInteractiveCommandWorker.Start: command \"%1\" skipped: %2")
                     .arg(FCommand->FCmdName, QString::fromUtf8(e.what())));
        ReportFinish(false);
        return;
    }
    for (const auto& a : anis)
        FAniItems.push_back({a, false, {}, {}});
    const bool animated = FParser->IsNeedAniWork();
    // With nothing to animate no signal would ever complete the command, so it is reported at
    // once, without waiting for its delay.
    if (animated && FAniItems.empty()) {
        ReportFinish(false);
        return;
    }
    // FUsedDelay is the value that the target worker rotates for a reverse run, so it can differ
    // between two runs of the same command.
    qint64 delay = FCommand->FUsedDelay;
    if (delay > KMaxDelayMs) {
        LogInfo(QStringLiteral("TInteractiveCommandWorker.Start: delay of %1 ms of \"%2\" bounded to one day.")
                    .arg(delay)
                    .arg(FCommand->FCmdName));
        // A delay of two days, 172800000 ms, becomes 86400000 ms here.
        delay = KMaxDelayMs;
    }
    auto run = [this, animated] { animated ? RunAnimations() : RunDirect(); };
    // Without a delay the command runs inside Start and may already have reported its end when
    // Start returns. Callers must not rely on it still running afterwards.
    if (delay <= 0) {
        run();
        return;
    }
    FDelayCall = TWireTimeline::Instance()->CallLater(delay, [this, run] {
        // Cleared before the run, because Terminate takes a non-zero id as "still waiting" and
        // would then drop the animations instead of ending them.
        FDelayCall = 0;
        run();
    });
}

void TInteractiveCommandWorker::RunAnimations()
{
    if (FParser->FAniBeginProc)
        FParser->FAniBeginProc();
    // Indexes, not iterators: a finish during the loop may not change the list, but the
    // slots are read after each start.
    for (size_t i = 0; i < FAniItems.size(); ++i) {
        TWireFloatAni* ani = FAniItems[i].Ani;
        // An animation that vanished during the delay still has to be counted, or the command
        // would never complete.
        if (!ani) {
            AniFinished(i, true);
            continue;
        }
        // Raises zero and negative durations to 1 ms, so the animation has a positive length.
        ani->DurationMs = std::max(1, ani->DurationMs);
        // No context object: the worker is no QObject; its slots disconnect when it drops them.
        FAniItems[i].Finished = QObject::connect(
            ani, &TWireFloatAni::Finished, [this, i](TWireFloatAni* a) { AniFinished(i, a->IsFinishByTernimate()); });
        // A target freed while it animates frees its animations: that ends them.
        FAniItems[i].Destroyed = QObject::connect(ani, &QObject::destroyed, [this, i] { AniFinished(i, true); });
        ani->Start();
        // Catches an animation that is no longer running right after its start. If its signal was
        // already handled, Done is set, or the list is empty because it was the last one; the size
        // test therefore has to come first.
        if (i < FAniItems.size() && !FAniItems[i].Done && FAniItems[i].Ani && !FAniItems[i].Ani->IsRunning())
            AniFinished(i, FAniItems[i].Ani->IsFinishByTernimate());
    }
}

void TInteractiveCommandWorker::RunDirect()
{
    auto direct = [this] {
        if (!FParser->FDirectProc)
            return;
        try {
            // An exception from the change is logged and goes no further, so the finish report and
            // the commands that follow are not lost.
            FParser->FDirectProc();
        } catch (const std::exception& e) {
            LogError(QStringLiteral("TInteractiveCommandWorker: command \"%1\" failed: %2")
                         .arg(FCommand->FCmdName, QString::fromUtf8(e.what())));
        }
    };
    if (FindInteractiveCommandIsFire(FCommand->FCmdName)) {
        // The panel's own "atFire" starts after this run reported, so it is not refused
        // as busy. The parser outlives the report: workers are freed only when idle.
        ReportFinish(false);
        direct();
    } else {
        direct();
        ReportFinish(false);
    }
}

// Counts one animation as ended. The same end can arrive as a signal, as the object's destruction
// or through a direct call, and Done lets only the first through. With three animations the first
// two calls return early and the third completes the command.
void TInteractiveCommandWorker::AniFinished(size_t AIndex, bool AIsByTerminate)
{
    if (AIndex >= FAniItems.size() || FAniItems[AIndex].Done)
        return;
    FAniItems[AIndex].Done = true;
    // A finished animation may be destroyed later; that must not arrive here as a second end.
    QObject::disconnect(FAniItems[AIndex].Destroyed);
    ++FItemFinishCount;
    if (FItemFinishCount < int(FAniItems.size()))
        return;
    // Dropped before anything is reported, so a handler that starts this worker again finds no old
    // slots. AIndex is no longer valid from here on.
    DropAnimations();
    FState = TInteractiveWorkStateType::wsNone;
    // The end procedure runs only after a natural end. What counts is how the last animation
    // ended, since AIsByTerminate comes from that call.
    if (!AIsByTerminate && FParser && FParser->IsNeedAniWork() && FParser->FAniEndProc)
        FParser->FAniEndProc();
    ReportFinish(AIsByTerminate);
}

void TInteractiveCommandWorker::ReportFinish(bool AIsByTerminate)
{
    // The worker is idle before the callback runs, so a Start made from within the callback is not
    // refused.
    FState = TInteractiveWorkStateType::wsNone;
    FItemFinishCount = 0;
    if (FOnFinish)
        FOnFinish(this, AIsByTerminate);
}

// Ends the command in whichever phase it is: idle, waiting for its delay, or animating.
void TInteractiveCommandWorker::Terminate()
{
    if (!IsRunning()) {
        // Even an idle command reports, so that the parent's count can still reach the number of
        // its children when a sequence is stopped before its later commands began.
        ReportFinish(true);
        return;
    }
    if (FDelayCall != 0) {
        CancelCall(FDelayCall);
        DropAnimations();
        ReportFinish(true);
        return;
    }
    // Each animation's end completes the command; gone ones count at once.
    for (size_t i = 0; i < FAniItems.size(); ++i) {
        if (FAniItems[i].Done)
            continue;
        if (TWireFloatAni* ani = FAniItems[i].Ani)
            ani->Ternimate();
        else
            AniFinished(i, true);
        // The last end has emptied the slot list and reported the finish; there is nothing left to
        // stop.
        if (!IsRunning())
            break;
    }
}

// ---- target worker ----

TInteractiveTargetWorker::TInteractiveTargetWorker(TInteractiveTarget* ATarget, TWireComponent*)
    : FTarget(ATarget), FTargetCom(ATarget ? ATarget->FTargetCom : nullptr)
{
}

// True when the coming run has to undo the previous one. The answer changes when CommandFinished
// flips FShouldRecovery, so Start keeps it in FRecovering for the length of the run.
bool TInteractiveTargetWorker::IsRecovering() const
{
    return FTarget->FIsAutoRecovery && FTarget->FShouldRecovery;
}

// Rotates the delays over all commands of the target, unchecked ones included, and writes them
// back into the commands themselves. The change outlasts this worker, which is why a rotation for
// a reverse run has to be undone.
void TInteractiveTargetWorker::RotateDelays(bool AForward)
{
    auto& cmds = FTarget->FCommandItems.Items;
    std::vector<int> delays;
    delays.reserve(cmds.size());
    for (const auto& c : cmds)
        delays.push_back(c->FUsedDelay);
    AForward ? RotateDelaysForward(delays) : RotateDelaysBack(delays);
    for (size_t i = 0; i < cmds.size(); ++i)
        cmds[i]->FUsedDelay = delays[i];
}

void TInteractiveTargetWorker::Start()
{
    if (!FTarget || IsRunning())
        return;
    Reset();
    FRecovering = IsRecovering();
    const bool sequence = FTarget->FExecMode == TInteractiveExecuteMode::emSequence;
    // Only a sequence needs this: parallel commands each count their delay from the same moment,
    // so order plays no part.
    if (FRecovering && sequence)
        RotateDelays(true);
    // Frees the command workers of the previous run, which cancels delays they still hold.
    FItems.clear();
    int skipped = 0;
    for (const auto& cmd : FTarget->FCommandItems.Items) {
        if (!cmd->FIsChecked)
            continue;
        // Only checked commands count towards the limit; the rest are counted just for the log.
        if (int(FItems.size()) >= KMaxCommands) {
            ++skipped;
            continue;
        }
        auto worker = std::make_unique<TInteractiveCommandWorker>(cmd.get(), FRecovering, FTargetCom);
        worker->FOnFinish = [this](TInteractiveCommandWorker*, bool byTerminate) { CommandFinished(byTerminate); };
        FItems.push_back(std::move(worker));
    }
    if (skipped > 0)
        LogInfo(QStringLiteral("TInteractiveTargetWorker.Start: %1 commands beyond the first %2 of one target skipped.")
                    .arg(skipped)
                    .arg(KMaxCommands));
    // A target without checked commands reports a normal finish, so the behaviour moves on to its
    // next target.
    if (FItems.empty()) {
        if (FOnFinish)
            FOnFinish(this, false);
        return;
    }
    // Set before the children start, because a command without delay may finish inside its Start,
    // and CommandFinished starts the next one only while this worker is running.
    FState = TInteractiveWorkStateType::wsRunning;
    if (FTarget->FExecMode == TInteractiveExecuteMode::emParallel) {
        ForEachChild([](auto& AChild) { AChild.Start(); });
    } else {
        (FRecovering ? FItems.back() : FItems.front())->Start();
    }
}

// Takes one command's report and either closes the run or starts the next command of a sequence.
void TInteractiveTargetWorker::CommandFinished(bool AIsByTerminate)
{
    ++FItemFinishCount;
    const int n = int(FItems.size());
    const bool sequence = FTarget->FExecMode == TInteractiveExecuteMode::emSequence;
    if (FItemFinishCount == n) {
        FTarget->FIsLoop = false;
        if (FTarget->FIsAutoRecovery) {
            // Puts the delays back as they were before the reverse run, so that the next forward
            // run waits as configured.
            if (FRecovering && sequence)
                RotateDelays(false);
            // Successive runs of an auto-recovering target alternate between forward and reverse.
            // A terminated run flips the flag as well once all commands have reported.
            FTarget->FShouldRecovery = !FTarget->FShouldRecovery;
        }
        Reset();
        if (FOnFinish)
            FOnFinish(this, AIsByTerminate);
        return;
    }
    if (sequence && !AIsByTerminate && IsRunning() && !FTargetItemsTerminating && FItemFinishCount < n) {
        // A reverse run counts down. Of three commands Start launched index 2; after one finish
        // the next is 3 - 1 - 1 = 1, after two it is 0. Forward, the finish count itself is the
        // next index.
        const int next = FRecovering ? n - FItemFinishCount - 1 : FItemFinishCount;
        FItems[size_t(next)]->Start();
    }
}

// Returns the first match or null. The worker stays owned by FItems and is freed by the next
// Start.
TInteractiveCommandWorker* TInteractiveTargetWorker::FindCommand(const QString& ACmdName) const
{
    for (const auto& w : FItems)
        if (w->Command() && w->Command()->FCmdName == ACmdName)
            return w.get();
    return nullptr;
}

// ---- behaviour worker ----

void TInteractiveWorker::Start(TInteractiveBehaviour* ABehaviour)
{
    FBehaviour = ABehaviour;
    if (!ABehaviour || ABehaviour->FTargetItems.empty() || IsRunning())
        return;
    try {
        Reset();
        FItems.clear();
        for (const auto& target : ABehaviour->FTargetItems) {
            if (!target->FIsChecked)
                continue;
            auto worker = std::make_unique<TInteractiveTargetWorker>(target.get(), FSource);
            worker->FOnFinish = [this](TInteractiveTargetWorker*, bool byTerminate) { TargetFinished(byTerminate); };
            FItems.push_back(std::move(worker));
        }
        // With no checked target nobody below would report, so the behaviour reports its own
        // finish.
        if (FItems.empty()) {
            if (FOnFinish)
                FOnFinish(this, false);
            return;
        }
        FState = TInteractiveWorkStateType::wsRunning;
        if (ABehaviour->FExecMode == TInteractiveExecuteMode::emParallel) {
            ForEachChild([](auto& AChild) { AChild.Start(); });
        } else {
            FItems.front()->Start();
        }
    } catch (const std::exception& e) {
        // The behaviour does nothing more; it is reported finished so that the player
        // does not wait for it for ever.
        LogError(QStringLiteral("TInteractiveWorker.Start: ") + QString::fromUtf8(e.what()));
        Reset();
        if (FOnFinish)
            FOnFinish(this, false);
    }
}

// Targets of a sequence always run from first to last, because the finish count is the next index.
// Reversal happens only among the commands within a target. A terminated target does not start its
// successor.
void TInteractiveWorker::TargetFinished(bool AIsByTerminate)
{
    ++FItemFinishCount;
    const int n = int(FItems.size());
    if (FItemFinishCount == n) {
        if (FBehaviour)
            FBehaviour->FIsLoop = false;
        Reset();
        if (FOnFinish)
            FOnFinish(this, AIsByTerminate);
        return;
    }
    if (FBehaviour && FBehaviour->FExecMode == TInteractiveExecuteMode::emSequence && !AIsByTerminate && IsRunning()
        && !FTargetItemsTerminating && FItemFinishCount < n)
        FItems[size_t(FItemFinishCount)]->Start();
}

TInteractiveCommandWorker* TInteractiveWorker::FindCommand(const QString& ACmdName) const
{
    for (const auto& t : FItems)
        if (TInteractiveCommandWorker* c = t->FindCommand(ACmdName))
            return c;
    return nullptr;
}

// ---- manager ----

TInteractiveManager::TInteractiveManager()
{
    // Must happen before the first command worker looks up its parser by name.
    RegisterInteractiveCommandParsers();
}

TInteractiveManager::~TInteractiveManager()
{
    // Waiting starts capture this manager and must not fire once it is gone.
    for (quint64& id : FPendingStarts)
        CancelCall(id);
    FActiveWorkers.clear();
    FTrashPool.clear();
}

// A component is busy as the source of a running worker or as the target of a running target
// worker. Finished workers stay in the list for a while and are passed over; null is never busy.
bool TInteractiveManager::IsBusy(const TWireComponent* ACom) const
{
    if (!ACom)
        return false;
    for (const auto& w : FActiveWorkers) {
        if (!w->IsRunning())
            continue;
        if (w->Source() == ACom)
            return true;
        for (const auto& t : w->Items())
            if (t->IsRunning() && t->TargetCom() == ACom)
                return true;
    }
    return false;
}

void TInteractiveManager::Start(const QString& AEventType, TWireComponent* ASourceCom, TWireComponent*,
                                TInteractiveBehaviour* ABehaviour)
{
    if (!ABehaviour || !ASourceCom || IsBusy(ASourceCom))
        return;
    TWireComponent* lead = nullptr;
    // Checks every target, checked or not, and refuses the start if one is busy, unless the source
    // holds a "Terminate" for it. Walking backwards leaves the first target of the behaviour in
    // lead.
    for (auto it = ABehaviour->FTargetItems.rbegin(); it != ABehaviour->FTargetItems.rend(); ++it) {
        TWireComponent* com = (*it)->FTargetCom;
        if (IsBusy(com) && !ASourceCom->HasTerminteCmd(com))
            return;
        lead = com;
    }
    const bool isLoad = AEventType == QLatin1String("atLoad") && lead;
    const QString leadID = lead ? lead->ID() : QString();
    // Lets only one on-load start per lead target through. The ID is released when all workers
    // have finished, when the start comes to nothing, or by a TerminateAll while nothing runs.
    if (isLoad) {
        if (FLoadingTargetList.contains(leadID))
            return;
        FLoadingTargetList << leadID;
    }
    FIsTerminate = false;
    // Guarded pointers, since either component may be destroyed during the wait of 10 ms.
    QPointer<TWireComponent> source = ASourceCom;
    QPointer<TWireComponent> leadPtr = lead;
    // The id is known only when CallLater returns, after the lambda has been built; the shared
    // value lets the lambda read it later and remove itself from FPendingStarts.
    auto id = std::make_shared<quint64>(0);
    *id = TWireTimeline::Instance()->CallLater(
        10,
        [this, source, ABehaviour, leadPtr, leadID, isLoad, id] {
            FPendingStarts.erase(std::remove(FPendingStarts.begin(), FPendingStarts.end(), *id), FPendingStarts.end());
            DeferredStart(source, ABehaviour, leadPtr, leadID, isLoad);
        });
    FPendingStarts.push_back(*id);
}

void TInteractiveManager::ForgetLoading(bool AIsLoad, const QString& ALeadID)
{
    // An on-load start that made no worker must not block the next one for that target.
    if (AIsLoad)
        FLoadingTargetList.removeAll(ALeadID);
}

// The second half of Start, after the wait. It repeats the checks because components may have gone
// or become busy meanwhile. Each early return also releases the on-load ID.
void TInteractiveManager::DeferredStart(QPointer<TWireComponent> ASource, TInteractiveBehaviour* ABehaviour,
                                        QPointer<TWireComponent> ALead, const QString& ALeadID, bool AIsLoad)
{
    if (!IsUsable(ASource)) {
        FState = TInteractiveWorkStateType::wsNone;
        FItemFinishCount = 0;
        ForgetLoading(AIsLoad, ALeadID);
        return;
    }
    // The busy lead target is exempt here as at the start for a source that holds a
    // "Terminate" for it: otherwise such a command could never reach a running target.
    const bool leadBusy = ALead && IsBusy(ALead) && !ASource->HasTerminteCmd(ALead);
    if (leadBusy || IsBusy(ASource)) {
        qDebug() << "TInteractiveManager: start refused, busy:" << (ALead ? ALead->TypeID() : ASource->TypeID());
        ForgetLoading(AIsLoad, ALeadID);
        return;
    }
    // Finished workers of earlier runs are idle now: free the ones trashed last time and
    // trash these, so repeating interactions keep memory flat.
    ClearTrashPool();
    for (auto it = FActiveWorkers.begin(); it != FActiveWorkers.end();) {
        if (!(*it)->IsRunning()) {
            FTrashPool.push_back(std::move(*it));
            it = FActiveWorkers.erase(it);
        } else {
            ++it;
        }
    }
    FState = TInteractiveWorkStateType::wsNone;
    // After the sweep the list holds only running workers, so counting starts afresh. With two
    // still running plus the new one, three reports are needed before WorkerFinished closes the
    // run.
    FItemFinishCount = 0;
    // TerminateAll also covers starts that are still waiting: if its flag is still set here, no
    // worker is made.
    if (FIsTerminate) {
        ForgetLoading(AIsLoad, ALeadID);
        return;
    }
    auto worker = std::make_unique<TInteractiveWorker>(ASource);
    TInteractiveWorker* w = worker.get();
    w->FOnFinish = [this](TInteractiveWorker* AWorker, bool byTerminate) { WorkerFinished(AWorker, byTerminate); };
    FActiveWorkers.push_back(std::move(worker));
    // List entry and state come before Start: a behaviour that finishes at once calls
    // WorkerFinished, which ignores reports in state wsNone and compares its count with the list's
    // size.
    FState = TInteractiveWorkStateType::wsRunning;
    w->Start(ABehaviour);
}

void TInteractiveManager::WorkerFinished(TInteractiveWorker* AWorker, bool AIsByTerminate)
{
    if (FState == TInteractiveWorkStateType::wsNone)
        return;
    ++FItemFinishCount;
    // Told for each worker as it ends, while the procedures below wait for the last one.
    if (TWireComponent* source = AWorker ? AWorker->Source() : nullptr)
        source->doAfterInteractionFinish(AIsByTerminate);
    // Other behaviours are still running; the worker whose report completes the count closes the
    // run for all.
    if (FItemFinishCount != int(FActiveWorkers.size()))
        return;
    FState = TInteractiveWorkStateType::wsNone;
    FItemFinishCount = 0;
    std::vector<std::function<void()>> extras;
    // Swapped out first, so a procedure that registers another one adds it for the next finish
    // instead of changing the list being walked.
    extras.swap(FExtraFinishProcs);
    for (const auto& proc : extras)
        proc();
    if (FOnFinish)
        FOnFinish(this, AIsByTerminate);
    FLoadingTargetList.clear();
    if (AIsByTerminate && FTerminateFinishProc) {
        // One-shot: a later termination must not run it (and load that page) again.
        std::function<void()> proc = std::move(FTerminateFinishProc);
        FTerminateFinishProc = nullptr;
        proc();
    }
}

void TInteractiveManager::TerminateAll()
{
    FIsTerminate = true;
    if (FState == TInteractiveWorkStateType::wsRunning) {
        // Indexed afresh: a worker's report may run anything.
        const size_t n = FActiveWorkers.size();
        // The bound n leaves alone workers that are added while the loop runs, and the second test
        // covers a list that has become shorter.
        for (size_t i = 0; i < n && i < FActiveWorkers.size(); ++i)
            FActiveWorkers[i]->Terminate();
    } else {
        // Nothing runs: no finish will empty the list, so on-load starts stay possible.
        FLoadingTargetList.clear();
    }
}

void TInteractiveManager::TerminateWorker(TInteractiveWorker* AWorker)
{
    if (AWorker)
        AWorker->Terminate();
}

// Stops the source's first worker that contains a "Hover" command. It returns straight after
// Terminate, because the reports may change the list that the loop walks.
void TInteractiveManager::TerminateHoveredWorker(TWireComponent* ASourceCom)
{
    for (const auto& w : FActiveWorkers)
        if (w->Source() == ASourceCom && w->FindCommand(QStringLiteral("Hover"))) {
            w->Terminate();
            return;
        }
}

// Stops what runs on ATargetCom, matched by ID. Targets started by ATerminateSourceCom itself are
// left out, so the source of a "Terminate" does not stop its own behaviour.
void TInteractiveManager::TerminateWorkerByTargetCom(TWireComponent* ATerminateSourceCom, TWireComponent* ATargetCom)
{
    if (FState != TInteractiveWorkStateType::wsRunning || !ATargetCom)
        return;
    try {
        const QString id = ATargetCom->ID();
        std::vector<TInteractiveTargetWorker*> found;
        for (const auto& w : FActiveWorkers)
            for (const auto& t : w->Items())
                if (t->Target() && t->Target()->FTargetID == id && t->Target()->FSourceCom != ATerminateSourceCom
                    && std::find(found.begin(), found.end(), t.get()) == found.end())
                    found.push_back(t.get());
        // Collected first and stopped afterwards, because Terminate triggers finish reports while
        // the lists would still be walked.
        for (TInteractiveTargetWorker* t : found)
            t->Terminate();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TInteractiveManager.TerminateWorkerByTargetCom: ") + QString::fromUtf8(e.what()));
    }
}

// May return a worker that has already finished but was not yet swept out. The manager keeps
// ownership, so callers should not hold the pointer beyond later starts.
TInteractiveWorker* TInteractiveManager::FindWorkerBySourceCom(TWireComponent* ASourceCom) const
{
    for (const auto& w : FActiveWorkers)
        if (w->Source() == ASourceCom)
            return w.get();
    return nullptr;
}

// The procedure runs once, when the last active worker has finished and before FOnFinish.
// Registered while nothing runs, it waits for the end of the next run.
void TInteractiveManager::RegisterExtraFinishProc(std::function<void()> AProc)
{
    FExtraFinishProcs.push_back(std::move(AProc));
}

void TInteractiveManager::ClearTrashPool()
{
    try {
        FTrashPool.clear();
    } catch (...) {
        LogError(QStringLiteral("TInteractiveManager.ClearTrashPool Error!"));
        FTrashPool.clear();
    }
}

// Creates the manager on first use and hooks it up as runner and starter, so interactions can
// reach it without knowing this class. After a release the next call builds a new one.
TInteractiveManager* GetInteractiveManager()
{
    if (!GManager) {
        GManager = new TInteractiveManager();
        SetInteractionRunner(GManager);
        SetInteractionStarter([](const QString& AEventType, TWireComponent* ASource, TInteractiveBehaviour* ABehaviour,
                                 TWireComponent* ARootSource) {
            if (GManager)
                GManager->Start(AEventType, ASource, ARootSource, ABehaviour);
        });
        // Added once per process, even if the manager is released and created again. Qt runs the
        // routine when the application object is destroyed, ahead of static destruction.
        static bool routineAdded = false;
        if (!routineAdded) {
            routineAdded = true;
            qAddPostRoutine(ReleaseInteractiveManager);
        }
    }
    return GManager;
}

void ReleaseInteractiveManager()
{
    if (!GManager)
        return;
    // The hooks go first, so nothing can reach the manager through them while it is being deleted.
    SetInteractionStarter(nullptr);
    SetInteractionRunner(nullptr);
    TInteractiveManager* m = GManager;
    // Cleared before the delete, so code called from the destructor does not find a half-destroyed
    // manager here.
    GManager = nullptr;
    delete m;
}
