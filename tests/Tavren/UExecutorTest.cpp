/*
 * Checks the background executor, which runs posted tasks one after another on a single worker
 * thread and calls a completion procedure for each. Post returns the task, which can then be
 * withdrawn, interrupted or asked for its state. Most tests first block the worker with a Gate,
 * queue tasks behind it, act on the queue, then open the gate and wait on a promise set by the
 * last completion; the Journal then shows what ran, in which order and on which thread. The pool
 * belongs to the process and not to a test, so the fixture shuts it down after each one.
 */
#include <gtest/gtest.h>

#include "Tavren/UExecutor.h"
#include "LogCapture.h"
#include "support/TestSupport.h"

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records what the tasks did, in order, and on which thread.
struct Journal {
    // Guards the members below, because completions run on the worker or, for withdrawn tasks, on
    // the calling thread.
    std::mutex lock;
    std::vector<std::string> events;
    std::map<std::string, int> doneCount;
    std::map<std::string, std::thread::id> doneThread;
    // The state as the completion saw it, which the task's state at the end of the test would not
    // reveal.
    std::map<std::string, TTaskState> stateAtDone;

    void add(const std::string& e)
    {
        std::lock_guard<std::mutex> g(lock);
        events.push_back(e);
    }
    // Returns a copy, so a comparison can't collide with a worker that is still adding events.
    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> g(lock);
        return events;
    }
    // The returned procedure keeps a pointer to this journal, so the journal has to outlive every
    // task that may still run it.
    TTaskProc run(const std::string& name)
    {
        return [this, name](IWorkerTask&) { add("run " + name); };
    }
    TTaskProc done(const std::string& name, std::promise<void>* finished = nullptr)
    {
        return [this, name, finished](IWorkerTask& task) {
            {
                std::lock_guard<std::mutex> g(lock);
                events.push_back("done " + name);
                ++doneCount[name];
                doneThread[name] = std::this_thread::get_id();
                stateAtDone[name] = task.GetState();
            }
            // Set after the lock is released, since the waiting test may then end and destroy the
            // journal with its mutex. Setting the promise also makes the writes above visible to
            // the waiter, which is why tests read the maps without locking.
            if (finished)
                finished->set_value();
        };
    }
};

// A task that holds the worker until released, so that others queue up behind it.
struct Gate {
    // A promise can be set, and its future taken, only once, so a gate serves a single task.
    std::promise<void> started;
    std::promise<void> release;
    // Takes its future from release, so it must be declared after it.
    std::shared_future<void> opened{release.get_future().share()};
    // Starts with a value that no test expects, so a work procedure that never got past the gate
    // is noticed.
    TTaskState seenAfterRelease = stPending;

    TTaskProc work()
    {
        return [this](IWorkerTask& task) {
            started.set_value();
            opened.wait();
            seenAfterRelease = task.GetState();
        };
    }
    // Posts the holding task and returns once the worker runs it.
    IWorkerTaskPtr hold(Journal& j, const std::string& name, std::promise<void>* finished = nullptr)
    {
        IWorkerTaskPtr task = TExecutor::Post(work(), j.done(name, finished));
        // Without this wait the task might still be in the queue, and a test meaning to act on a
        // running task would withdraw it instead.
        started.get_future().wait();
        return task;
    }
};

class TExecutorTest : public ::testing::Test {
protected:
    // Ends the worker between tests, so each test's first Post starts a new pool and no task is
    // carried over.
    void TearDown() override { TExecutor::Shutdown(); }
};

TEST_F(TExecutorTest, RunsTasksInPostingOrderEachFollowedByItsCompletion)
{
    Journal j;
    Gate gate;
    std::promise<void> last;
    auto g = gate.hold(j, "gate");
    std::vector<IWorkerTaskPtr> tasks;
    for (const char* name : {"a", "b", "c"})
        tasks.push_back(TExecutor::Post(j.run(name), j.done(name, name == std::string("c") ? &last : nullptr)));
    // The only worker is held by the gate, so none of the three can have started yet.
    for (const auto& t : tasks)
        EXPECT_EQ(t->GetState(), stWaiting);
    gate.release.set_value();
    last.get_future().wait();

    // The gate's own work writes no event, so only its completion appears.
    EXPECT_EQ(j.snapshot(), (std::vector<std::string>{"done gate", "run a", "done a", "run b", "done b", "run c", "done c"}));
    for (const auto& t : tasks)
        EXPECT_EQ(t->GetState(), stDone);
    EXPECT_NE(j.doneThread["a"], std::this_thread::get_id());
}

TEST_F(TExecutorTest, RemoveWithdrawsOnlyWaitingTasks)
{
    Journal j;
    Gate gate;
    std::promise<void> last;
    auto running = gate.hold(j, "running");
    auto waiting = TExecutor::Post(j.run("waiting"), j.done("waiting"));
    auto after = TExecutor::Post(j.run("after"), j.done("after", &last));

    TExecutor::Remove(waiting);
    // Completed at once, on this thread, without a state change and without running.
    EXPECT_EQ(j.doneCount["waiting"], 1);
    EXPECT_EQ(j.doneThread["waiting"], std::this_thread::get_id());
    EXPECT_EQ(waiting->GetState(), stWaiting);

    TExecutor::Remove(running); // already taken by the worker: no effect
    TExecutor::Remove(waiting); // twice: nothing more
    TExecutor::Remove(nullptr);
    gate.release.set_value();
    last.get_future().wait();

    // The withdrawn task completes before the gate opens and so comes first. There is no "run
    // waiting", as its work was never called.
    EXPECT_EQ(j.snapshot(), (std::vector<std::string>{"done waiting", "done running", "run after", "done after"}));
    EXPECT_EQ(j.doneCount["running"], 1);
    EXPECT_NE(j.doneThread["running"], std::this_thread::get_id());
    EXPECT_EQ(running->GetState(), stDone);
}

TEST_F(TExecutorTest, TerminateAllInterruptsRunningAndWithdrawsWaitingNewestFirst)
{
    Journal j;
    Gate gate;
    std::promise<void> runningDone;
    auto running = gate.hold(j, "running", &runningDone);
    auto first = TExecutor::Post(j.run("first"), j.done("first"));
    auto second = TExecutor::Post(j.run("second"), j.done("second"));

    TExecutor::TerminateAllTask();
    // Withdrawn tasks complete inside the call, on this thread, so their events are there as soon
    // as it returns. The running task is still held by the gate and is missing.
    EXPECT_EQ(j.snapshot(), (std::vector<std::string>{"done second", "done first"}));
    // Unlike Remove, which leaves the state at stWaiting, terminating marks the task before its
    // completion is called.
    EXPECT_EQ(j.stateAtDone["first"], stInterrupt);
    EXPECT_EQ(j.doneThread["second"], std::this_thread::get_id());
    // A running task is only marked. Its work has to look at GetState and return by itself.
    EXPECT_EQ(running->GetState(), stInterrupt);

    gate.release.set_value();
    runningDone.get_future().wait();
    EXPECT_EQ(gate.seenAfterRelease, stInterrupt); // the work could return early
    // Once the work returns, stDone replaces stInterrupt, so a completion can't tell from the
    // state that its task was interrupted.
    EXPECT_EQ(j.stateAtDone["running"], stDone);
    EXPECT_EQ(j.doneCount["first"] + j.doneCount["second"] + j.doneCount["running"], 3);
}

TEST_F(TExecutorTest, TerminateTaskStopsOneTask)
{
    Journal j;
    Gate gate;
    std::promise<void> last;
    auto running = gate.hold(j, "running");
    auto waiting = TExecutor::Post(j.run("waiting"), j.done("waiting"));
    auto other = TExecutor::Post(j.run("other"), j.done("other", &last));

    TExecutor::TerminateTask(waiting);
    EXPECT_EQ(waiting->GetState(), stInterrupt);
    EXPECT_EQ(j.doneCount["waiting"], 1);
    TExecutor::TerminateTask(running);
    EXPECT_EQ(running->GetState(), stInterrupt);
    TExecutor::TerminateTask(nullptr);

    gate.release.set_value();
    last.get_future().wait();
    EXPECT_EQ(gate.seenAfterRelease, stInterrupt);
    EXPECT_EQ(running->GetState(), stDone);
    EXPECT_EQ(other->GetState(), stDone);
    EXPECT_EQ(j.snapshot(), (std::vector<std::string>{"done waiting", "done running", "run other", "done other"}));
}

TEST_F(TExecutorTest, FailingProceduresDoNotStopTheWorker)
{
    Journal j;
    TLogCapture log;
    std::promise<void> last;
    // A throwing work procedure still gets its completion, and the task ends as stDone like one
    // that succeeded.
    auto bad = TExecutor::Post([](IWorkerTask&) { throw std::runtime_error("work failed"); }, j.done("bad"));
    // Throws an int, so a handler for std::exception alone would let it escape and end the
    // process.
    auto badDone = TExecutor::Post(j.run("badDone"), [](IWorkerTask&) { throw 42; });
    auto next = TExecutor::Post(j.run("next"), j.done("next", &last));
    last.get_future().wait();

    EXPECT_EQ(j.snapshot(), (std::vector<std::string>{"done bad", "run badDone", "run next", "done next"}));
    EXPECT_EQ(j.stateAtDone["bad"], stDone);
    EXPECT_EQ(badDone->GetState(), stDone);
    EXPECT_EQ(log.Messages().filter(QStringLiteral("TWireThreadPool.RunTask")).size(), 1);
}

TEST_F(TExecutorTest, ShutdownJoinsTheWorkerAndDropsWaitingTasks)
{
    Journal j;
    Gate gate;
    auto running = gate.hold(j, "running");
    auto dropped = TExecutor::Post(j.run("dropped"), j.done("dropped"));

    // Shutdown waits for the running task, which stays blocked until the gate opens below. Calling
    // it on this thread would never return.
    std::thread ender([] { TExecutor::Shutdown(); });
    // IsActive turns false while the worker is still busy. Opening the gate before that could let
    // the worker go on to the waiting task.
    ASSERT_TRUE(testsupport::waitUntil([] { return !TExecutor::IsActive(); }));
    gate.release.set_value();
    ender.join();

    // The running task finished before Shutdown returned; the waiting one never ran.
    EXPECT_EQ(j.snapshot(), std::vector<std::string>{"done running"});
    // Shutdown drops waiting tasks silently: no completion is called and the state is unchanged,
    // unlike with TerminateAllTask.
    EXPECT_EQ(dropped->GetState(), stWaiting);

    // A later post starts a fresh pool.
    std::promise<void> again;
    TExecutor::Post(j.run("again"), j.done("again", &again));
    again.get_future().wait();
    EXPECT_EQ(j.doneCount["again"], 1);
}

TEST_F(TExecutorTest, ShutdownFromATaskIsRefusedAndTheWorkerGoesOn)
{
    Journal j;
    std::promise<void> last;
    std::atomic<bool> refused { false };
    TExecutor::Post(
        [&refused](IWorkerTask&) {
            try {
                // The worker would have to wait for its own end here, so the call throws instead
                // and leaves the pool active.
                TExecutor::Shutdown();
            } catch (const std::exception&) {
                refused = true;
            }
        },
        j.done("stopper"));
    TExecutor::Post(j.run("next"), j.done("next", &last));
    last.get_future().wait();
    EXPECT_TRUE(refused.load());
    EXPECT_TRUE(TExecutor::IsActive());
    EXPECT_EQ(j.snapshot(), (std::vector<std::string>{"done stopper", "run next", "done next"}));
}

TEST_F(TExecutorTest, WithdrawingWhileAnotherThreadShutsDownIsSafe)
{
    // Each round races a withdrawal against a shutdown; the sanitizer builds catch a pool
    // freed under the caller.
    for (int round = 0; round < 50; ++round) {
        Journal j;
        // The previous round ended with a shutdown, so every round starts a new pool.
        auto task = TExecutor::Post(j.run("t"), j.done("t"));
        std::thread ender([] { TExecutor::Shutdown(); });
        // Depending on timing, each of these calls may find the task waiting, running or finished,
        // or the pool already gone, and must cope with all of these.
        TExecutor::Remove(task);
        TExecutor::TerminateTask(task);
        TExecutor::TerminateAllTask();
        ender.join();
        EXPECT_FALSE(TExecutor::IsActive());
        // The count is 0 if the shutdown dropped the task and 1 if it ran or was withdrawn. A
        // count of 2 would mean that two threads both completed it.
        EXPECT_LE(j.doneCount["t"], 1);
    }
}

} // namespace
