#pragma once
// Background work on one worker thread: tasks run in the order they were posted, each
// work procedure followed by its completion procedure; interruption is cooperative.
#include <atomic>
#include <functional>
#include <memory>

enum TTaskState { stPending, stWaiting, stRuning, stInterrupt, stDone };

class IWorkerTask {
public:
    virtual ~IWorkerTask() = default;
    virtual void SetState(TTaskState state) = 0;
    virtual TTaskState GetState() const = 0;
    // Exchanges the state only when it is still `expected`; true when it was.
    virtual bool ChangeState(TTaskState expected, TTaskState state) = 0;
    virtual void TaskRuning() = 0;
    virtual void TaskDone() = 0;
};

using IWorkerTaskPtr = std::shared_ptr<IWorkerTask>;

class TDefaultTaskEntity : public IWorkerTask {
public:
    void SetState(TTaskState state) override;
    TTaskState GetState() const override;
    bool ChangeState(TTaskState expected, TTaskState state) override;

private:
    std::atomic<TTaskState> FState{stPending};
};

using TTaskProc = std::function<void(IWorkerTask& task)>;

class TTaskEntity : public TDefaultTaskEntity {
public:
    TTaskEntity(TTaskProc runingProc, TTaskProc doneProc)
        : FRuningProc(std::move(runingProc)), FDoneProc(std::move(doneProc)) {}
    void TaskRuning() override;
    void TaskDone() override;
    const TTaskProc& RuningProc() const { return FRuningProc; }
    const TTaskProc& DoneProc() const { return FDoneProc; }

private:
    TTaskProc FRuningProc;
    TTaskProc FDoneProc;
};

// The only entry point; the pool behind it is made on first use and lives until the
// application ends (its worker is joined then).
class TExecutor {
public:
    TExecutor() = delete;
    // Posted from the main thread; work and completion run on the worker.
    static IWorkerTaskPtr Post(TTaskProc runingProc, TTaskProc doneProc);
    // A task still waiting is withdrawn and completed on the calling thread; its state
    // stays as it was.
    static void Remove(const IWorkerTaskPtr& task);
    // A waiting task is withdrawn as interrupted; a running one is asked to stop.
    static void TerminateTask(const IWorkerTaskPtr& task);
    // Every running task is asked to stop; every waiting one is withdrawn as interrupted
    // and completed on the calling thread, newest first.
    static void TerminateAllTask();
    // Ends the pool: the worker finishes the task it runs and is joined; waiting tasks are
    // dropped without completion. Called when the application ends; a later Post starts
    // a new pool.
    static void Shutdown();
    // Whether a pool exists; false as soon as Shutdown has told the worker to stop.
    static bool IsActive();
};
