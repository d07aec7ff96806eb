#pragma once
// The interaction player: runs a started behaviour's targets and their commands, in
// sequence or in parallel, after their delays, through the commands' parsers; reverses
// auto-recovering targets on every second run, stops runs on request and reports when
// everything has finished. Main thread only; time comes from TWireTimeline.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "components/model/UWireComBase.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/preview/UWireInteractiveCmdParse.h"

class TInteractiveManager;

// Finish reports: the sender and whether the finish came from a termination.
using TInteractionFinishEvent = std::function<void(void* ASender, bool AIsByTerminate)>;

// Rotates the delays of a target's commands for a reverse run (forward) and back again.
void RotateDelaysForward(std::vector<int>& ADelays);
void RotateDelaysBack(std::vector<int>& ADelays);

class TInteractiveCommandWorker {
public:
    TInteractiveCommandWorker(TInteractiveCommand* ACommand, bool AIsRecovery, TWireComponent* ATargetCom);
    ~TInteractiveCommandWorker();
    TInteractiveCommandWorker(const TInteractiveCommandWorker&) = delete;
    TInteractiveCommandWorker& operator=(const TInteractiveCommandWorker&) = delete;

    void Start();
    void Terminate();
    TInteractiveCommand* Command() const { return FCommand; }
    bool IsRunning() const { return FState == TInteractiveWorkStateType::wsRunning; }
    std::function<void(TInteractiveCommandWorker*, bool)> FOnFinish;

private:
    struct TAniSlot {
        QPointer<TWireFloatAni> Ani;
        bool Done = false;
        QMetaObject::Connection Destroyed;
        QMetaObject::Connection Finished;
    };
    void RunAnimations();
    void RunDirect();
    void AniFinished(size_t AIndex, bool AIsByTerminate);
    void ReportFinish(bool AIsByTerminate);
    void DropAnimations();

    TInteractiveCommand* FCommand;
    QPointer<TWireComponent> FTargetCom;
    std::unique_ptr<TWireInteractiveCmdParser> FParser;
    std::vector<TAniSlot> FAniItems;
    quint64 FDelayCall = 0;
    TInteractiveWorkStateType FState = TInteractiveWorkStateType::wsNone;
    int FItemFinishCount = 0;
};

// What a behaviour worker and a target worker share: children run in order or all at
// once, a finish count, and termination of every child.
template <typename TSelf, typename TChild>
class TInteractiveParentWorker {
public:
    bool IsRunning() const { return FState == TInteractiveWorkStateType::wsRunning; }
    // Running: terminates every child, whose reports then finish this one; idle: reports
    // its own finish by termination at once.
    void Terminate()
    {
        if (!IsRunning()) {
            if (FOnFinish)
                FOnFinish(static_cast<TSelf*>(this), true);
            return;
        }
        FTargetItemsTerminating = true;
        ForEachChild([](TChild& AChild) { AChild.Terminate(); });
    }
    std::function<void(TSelf*, bool)> FOnFinish;

protected:
    void Reset()
    {
        FState = TInteractiveWorkStateType::wsNone;
        FItemFinishCount = 0;
        FTargetItemsTerminating = false;
    }
    // Calls the operation on every child in order. A child's report may run anything, so
    // the list is indexed afresh each time, and children added meanwhile wait.
    template <typename TCall>
    void ForEachChild(TCall ACall)
    {
        const size_t n = FItems.size();
        for (size_t i = 0; i < n && i < FItems.size(); ++i)
            ACall(*FItems[i]);
    }

    std::vector<std::unique_ptr<TChild>> FItems;
    TInteractiveWorkStateType FState = TInteractiveWorkStateType::wsNone;
    int FItemFinishCount = 0;
    bool FTargetItemsTerminating = false;
};

class TInteractiveTargetWorker : public TInteractiveParentWorker<TInteractiveTargetWorker, TInteractiveCommandWorker> {
public:
    TInteractiveTargetWorker(TInteractiveTarget* ATarget, TWireComponent* ASource);
    void Start();
    TInteractiveCommandWorker* FindCommand(const QString& ACmdName) const;
    TInteractiveTarget* Target() const { return FTarget; }
    TWireComponent* TargetCom() const { return FTargetCom; }

    // Commands beyond this many on one target are skipped (with a log line).
    static constexpr int KMaxCommands = 1000;

private:
    void CommandFinished(bool AIsByTerminate);
    bool IsRecovering() const;
    void RotateDelays(bool AForward);

    TInteractiveTarget* FTarget;
    QPointer<TWireComponent> FTargetCom;
    bool FRecovering = false;
};

class TInteractiveWorker : public TInteractiveParentWorker<TInteractiveWorker, TInteractiveTargetWorker> {
public:
    explicit TInteractiveWorker(TWireComponent* ASource) : FSource(ASource) {}
    void Start(TInteractiveBehaviour* ABehaviour);
    TInteractiveCommandWorker* FindCommand(const QString& ACmdName) const;
    TWireComponent* Source() const { return FSource; }
    const std::vector<std::unique_ptr<TInteractiveTargetWorker>>& Items() const { return FItems; }

private:
    void TargetFinished(bool AIsByTerminate);

    QPointer<TWireComponent> FSource;
    TInteractiveBehaviour* FBehaviour = nullptr;
};

class TInteractiveManager : public IInteractionRunner {
public:
    TInteractiveManager();
    ~TInteractiveManager() override;

    void Start(const QString& AEventType, TWireComponent* ASourceCom, TWireComponent* ARootSourceCom,
               TInteractiveBehaviour* ABehaviour);
    void TerminateAll() override;
    void TerminateWorker(TInteractiveWorker* AWorker);
    void TerminateHoveredWorker(TWireComponent* ASourceCom);
    void TerminateWorkerByTargetCom(TWireComponent* ATerminateSourceCom, TWireComponent* ATargetCom);
    TInteractiveWorker* FindWorkerBySourceCom(TWireComponent* ASourceCom) const;
    void RegisterExtraFinishProc(std::function<void()> AProc);
    void ClearTrashPool();
    bool IsBusy(const TWireComponent* ACom) const;

    bool IsRunning() const override { return FState == TInteractiveWorkStateType::wsRunning; }
    void SetTerminateFinishProc(std::function<void()> AProc) override { FTerminateFinishProc = std::move(AProc); }
    void ClearTerminateFinishProc() override { FTerminateFinishProc = nullptr; }

    TInteractionFinishEvent FOnFinish;
    TInteractiveWorkStateType State() const { return FState; }
    int ActiveWorkerCount() const { return int(FActiveWorkers.size()); }
    int TrashWorkerCount() const { return int(FTrashPool.size()); }
    const QStringList& LoadingTargetList() const { return FLoadingTargetList; }

private:
    void DeferredStart(QPointer<TWireComponent> ASource, TInteractiveBehaviour* ABehaviour, QPointer<TWireComponent> ALead,
                       const QString& ALeadID, bool AIsLoad);
    void WorkerFinished(TInteractiveWorker* AWorker, bool AIsByTerminate);
    void ForgetLoading(bool AIsLoad, const QString& ALeadID);

    TInteractiveWorkStateType FState = TInteractiveWorkStateType::wsNone;
    int FItemFinishCount = 0;
    bool FIsTerminate = false;
    std::function<void()> FTerminateFinishProc;
    QStringList FLoadingTargetList;
    std::vector<std::unique_ptr<TInteractiveWorker>> FActiveWorkers;
    std::vector<std::unique_ptr<TInteractiveWorker>> FTrashPool;
    std::vector<std::function<void()>> FExtraFinishProcs;
    std::vector<quint64> FPendingStarts;
};

// The player, made on first use: it registers itself as the components' interaction
// starter and runner, and the command parsers with the command table.
TInteractiveManager* GetInteractiveManager();
// Frees the player (pending runs are dropped); the next GetInteractiveManager makes a new
// one. The application object's end calls it too.
void ReleaseInteractiveManager();
