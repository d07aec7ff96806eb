/*
 * Runs posted tasks one after another on a single worker thread. Post puts a task at the end of a
 * waiting list and signals the worker, which moves tasks one by one to a running list, runs the
 * work and then the completion, and sleeps once the list is empty. The atomic task state settles
 * whether a task starts or is interrupted first, and the lists are touched only under one guard. A
 * separate event mutex covers the wake-up and quit flags. The pool sits behind a shared pointer,
 * so each call holds its own reference while Shutdown takes the global one away.
 */
#include "Tavren/UExecutor.h"
#include "Tavren/Tavren.HandledException.h"

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QCoreApplication>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// ---- task entities ---------------------------------------------------------------------

void TDefaultTaskEntity::SetState(TTaskState state)
{
    FState.store(state);
}

TTaskState TDefaultTaskEntity::GetState() const
{
    return FState.load();
}

// The strong exchange matters: it fails only when the state really differs, and RunTask reads a
// failure as "interrupted before the start" and skips the work. `expected` is a copy, so the state
// found on failure does not reach the caller.
bool TDefaultTaskEntity::ChangeState(TTaskState expected, TTaskState state)
{
    return FState.compare_exchange_strong(expected, state);
}

// An empty procedure is allowed and simply does nothing; the same holds for the completion.
void TTaskEntity::TaskRuning()
{
    if (FRuningProc)
        FRuningProc(*this);
}

void TTaskEntity::TaskDone()
{
    if (FDoneProc)
        FDoneProc(*this);
}

// ---- the pool --------------------------------------------------------------------------

namespace {

void reportCompletionFailure(const QString& message)
{
    // A completion that throws on the worker must not end the process.
    TLogger::GetInstance()->Error(QStringLiteral("TWireThreadPool.RunTask: a task's completion failed: ") + message);
}

class TWireThreadPool {
public:
    // The thread starts in the constructor body, when the mutexes, lists and flags that Execute
    // uses at once already exist.
    TWireThreadPool() { FWorker = std::thread([this] { Execute(); }); }

    ~TWireThreadPool()
    {
        Quit();
        Join();
        // Tasks still waiting are dropped without their completion.
    }

    // Tells the worker to leave its loop after the task it runs, if any.
    void Quit()
    {
        {
            std::lock_guard<std::mutex> lock(FEventMutex);
            FIsQuit = true;
            // Quitting also counts as a signal, otherwise a sleeping worker would never wake to
            // see FIsQuit.
            FSignalled = true;
        }
        FWorkerEvent.notify_all();
    }

    bool IsWorkerThread() const { return FWorker.get_id() == std::this_thread::get_id(); }

    // Does nothing once the worker has been joined, so the destructor may call it again after
    // Shutdown did.
    void Join()
    {
        if (FWorker.joinable() && !IsWorkerThread())
            FWorker.join();
    }

    void Add(const IWorkerTaskPtr& task)
    {
        AssertCondition(task != nullptr, QStringLiteral("TWireThreadPool.Add: the task is nil"));
        {
            std::lock_guard<std::recursive_mutex> guard(FWorkerGuard);
            // The state must be stWaiting before the worker can see the task: RunTask starts only
            // from that state, and a task still in stPending would be completed without its work.
            task->SetState(stWaiting);
            FTaskWaitingList.push_back(task);
        }
        Signal();
    }

    // Whoever takes the task off the waiting list completes it. If the worker got there first,
    // nothing happens here and RunTask calls the completion, so it is not called twice.
    void Remove(const IWorkerTaskPtr& task)
    {
        if (!TakeWaiting(task))
            return;
        task->TaskDone();
    }

    void TerminateTask(const IWorkerTaskPtr& task)
    {
        // The completion runs outside the guard, so that it may call into the pool.
        if (TakeWaiting(task)) {
            // Set before the completion, which can then tell from GetState that the work never
            // ran.
            task->SetState(stInterrupt);
            task->TaskDone();
            return;
        }
        // A task stays in the running list until its completion has returned. If it is already
        // stDone by now, both exchanges in Interrupt fail and the state is kept.
        std::lock_guard<std::recursive_mutex> guard(FWorkerGuard);
        if (std::find(FTaskRuningList.begin(), FTaskRuningList.end(), task) != FTaskRuningList.end())
            Interrupt(*task);
    }

    void TerminateAllTask()
    {
        std::deque<IWorkerTaskPtr> withdrawn;
        {
            std::lock_guard<std::recursive_mutex> guard(FWorkerGuard);
            for (const IWorkerTaskPtr& task : FTaskRuningList)
                task->ChangeState(stRuning, stInterrupt);
            // The whole list is taken in one step under the guard, so the worker cannot start any
            // of these tasks while they are being completed below.
            withdrawn.swap(FTaskWaitingList);
        }
        for (auto it = withdrawn.rbegin(); it != withdrawn.rend(); ++it) {
            (*it)->SetState(stInterrupt);
            (*it)->TaskDone();
        }
    }

private:
    bool TakeWaiting(const IWorkerTaskPtr& task)
    {
        std::lock_guard<std::recursive_mutex> guard(FWorkerGuard);
        const auto it = std::find(FTaskWaitingList.begin(), FTaskWaitingList.end(), task);
        if (it == FTaskWaitingList.end())
            return false;
        FTaskWaitingList.erase(it);
        return true;
    }

    // A task the worker has taken may not have started yet: it then skips its work.
    static void Interrupt(IWorkerTask& task)
    {
        if (!task.ChangeState(stRuning, stInterrupt))
            task.ChangeState(stWaiting, stInterrupt);
    }

    // The flag remembers a signal sent while the worker is busy. If a task is added just after the
    // worker found the list empty, the next wait returns at once and the task is not left lying.
    void Signal()
    {
        {
            std::lock_guard<std::mutex> lock(FEventMutex);
            FSignalled = true;
        }
        FWorkerEvent.notify_one();
    }

    bool Quitting()
    {
        std::lock_guard<std::mutex> lock(FEventMutex);
        return FIsQuit;
    }

    void Execute()
    {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(FEventMutex);
                FWorkerEvent.wait(lock, [this] { return FSignalled; });
                FSignalled = false; // auto-reset
                if (FIsQuit) {
                    FSignalled = true;
                    FWorkerEvent.notify_all();
                    return;
                }
            }
            // One signal may stand for several added tasks, so the list is emptied before the
            // worker sleeps again.
            for (;;) {
                // Asked before each task, so that Quit ends the loop after the current one even
                // when more are waiting.
                if (Quitting())
                    return;
                IWorkerTaskPtr task;
                {
                    std::lock_guard<std::recursive_mutex> guard(FWorkerGuard);
                    if (FTaskWaitingList.empty())
                        break;
                    task = FTaskWaitingList.front();
                    FTaskWaitingList.pop_front();
                    FTaskRuningList.push_back(task);
                }
                RunTask(task);
            }
        }
    }

    void RunTask(const IWorkerTaskPtr& task)
    {
        // Fails when TerminateTask set stInterrupt after the task was taken but before it started;
        // the work is then skipped, yet the completion below still runs.
        if (task->ChangeState(stWaiting, stRuning)) {
            try {
                task->TaskRuning();
            } catch (...) {
                // A failing work procedure only ends its own task.
                LogHandledException(QStringLiteral("TWireThreadPool: a task's work procedure failed"), TLevel::Error());
            }
            task->SetState(stDone);
        }
        try {
            task->TaskDone();
        } catch (const std::exception& e) {
            reportCompletionFailure(ExceptionMessage(e));
        } catch (...) {
            reportCompletionFailure(QStringLiteral("unknown exception"));
        }
        // Taken only after the completion, so other threads can add or withdraw tasks while it
        // runs.
        std::lock_guard<std::recursive_mutex> guard(FWorkerGuard);
        const auto it = std::find(FTaskRuningList.begin(), FTaskRuningList.end(), task);
        if (it != FTaskRuningList.end())
            FTaskRuningList.erase(it);
    }

    std::recursive_mutex FWorkerGuard;
    std::deque<IWorkerTaskPtr> FTaskWaitingList;
    std::vector<IWorkerTaskPtr> FTaskRuningList;

    std::mutex FEventMutex;
    std::condition_variable FWorkerEvent;
    bool FSignalled = false;
    bool FIsQuit = false;

    std::thread FWorker;
};

// Guards only the gPool pointer; the pool's own data has its own locks.
std::mutex gPoolMutex;
// Shared, so that a call reaching the pool keeps it alive while Shutdown runs on another thread.
std::shared_ptr<TWireThreadPool> gPool;

void shutdownAtApplicationEnd()
{
    TExecutor::Shutdown();
}

std::shared_ptr<TWireThreadPool> pool()
{
    // The routine is registered once for the process, because Shutdown ends whichever pool exists
    // when it is called.
    static bool hooked = false;
    std::lock_guard<std::mutex> lock(gPoolMutex);
    if (!gPool) {
        gPool = std::make_shared<TWireThreadPool>();
        // Join the worker while the application's objects still exist.
        if (!hooked && QCoreApplication::instance()) {
            qAddPostRoutine(shutdownAtApplicationEnd);
            hooked = true;
        }
    }
    return gPool;
}

// Unlike pool(), never creates one: withdrawing a task or asking for the state must not start a
// worker thread.
std::shared_ptr<TWireThreadPool> existingPool()
{
    std::lock_guard<std::mutex> lock(gPoolMutex);
    return gPool;
}

} // namespace

// ---- TExecutor -------------------------------------------------------------------------

IWorkerTaskPtr TExecutor::Post(TTaskProc runingProc, TTaskProc doneProc)
{
    const std::shared_ptr<TWireThreadPool> p = pool();
    IWorkerTaskPtr task = std::make_shared<TTaskEntity>(std::move(runingProc), std::move(doneProc));
    p->Add(task);
    return task;
}

void TExecutor::Remove(const IWorkerTaskPtr& task)
{
    if (const auto p = existingPool(); p && task)
        p->Remove(task);
}

void TExecutor::TerminateTask(const IWorkerTaskPtr& task)
{
    if (const auto p = existingPool(); p && task)
        p->TerminateTask(task);
}

void TExecutor::TerminateAllTask()
{
    if (const auto p = existingPool())
        p->TerminateAllTask();
}

void TExecutor::Shutdown()
{
    std::shared_ptr<TWireThreadPool> ending;
    {
        std::lock_guard<std::mutex> lock(gPoolMutex);
        if (gPool) {
            // The worker cannot wait for itself to end.
            AssertCondition(!gPool->IsWorkerThread(), QStringLiteral("TExecutor.Shutdown: called from a task of the executor"));
            gPool->Quit();
        }
        // Emptying gPool under the lock makes IsActive false from here on. The join follows
        // outside the lock, since a task still running may itself call TExecutor and would
        // otherwise block on gPoolMutex while this thread waits for it.
        ending = std::move(gPool);
    }
    // Joined here while this call still holds the pool, so that a caller on another thread
    // that reached the pool just before never frees it under the worker.
    if (ending)
        ending->Join();
    ending.reset();
}

bool TExecutor::IsActive()
{
    return existingPool() != nullptr;
}
