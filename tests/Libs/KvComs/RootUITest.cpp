// Form input hooks: registration rules, dispatch order and what hooks may change.
#include <gtest/gtest.h>
#include "support/TestSupport.h"

#include "Libs/KvComs/URootUI.h"

#include <QStringList>

namespace {
// Exercises a form manager's input hooks with listeners that leave a trace: each handler appends
// its name to a shared log, so the log shows which hooks ran and in what order. A test registers
// handlers through the Hook calls, fires an event through the matching ExecHook call, then
// compares the log and the arguments passed by reference. The log is borrowed by pointer and must
// outlive every dispatch. The last test turns to the process-wide manager and so resets the
// process state first.
struct Listener {
    QString name;
    QStringList* log;
    bool raise = false;
    void Down(QObject*, Qt::MouseButton, TShiftState, float, float)
    {
        // Logging comes before the throw, so a failing hook still shows that it was reached.
        log->append(name);
        if (raise)
            throw std::runtime_error("hook failed");
    }
    void Move(QObject*, TShiftState, float, float) { log->append(name); }
    void Wheel(QObject*, TShiftState, int, bool& handled) { handled = true; log->append(name); }
    void Key(QObject*, quint16& key, QChar&, TShiftState)
    {
        log->append(name);
        key = 0;
    }
};
} // namespace

TEST(FormInputHooks, OrderDuplicatesAndPriority)
{
    TFormUIManager m;
    QStringList log;
    Listener a{"A", &log}, b{"B", &log}, c{"C", &log}, p{"P", &log}, a2{"A", &log};
    m.HookMouseDown(false, false, false, MakeMethodPointer(&a, &Listener::Down));
    m.HookMouseDown(false, false, false, MakeMethodPointer(&a, &Listener::Down)); // duplicate
    m.HookMouseDown(false, false, false, MakeMethodPointer(&b, &Listener::Down));
    m.HookMouseDown(false, false, false, MakeMethodPointer(&c, &Listener::Down));
    m.HookMouseDown(true, false, false, MakeMethodPointer(&p, &Listener::Down));
    m.HookMouseDown(false, false, false, MakeMethodPointer(&a2, &Listener::Down)); // same method, other object
    m.ExecHookMouseDown(Qt::LeftButton, {}, 1, 2);
    // Later registrations run first, and the one with the first flag set runs last: a2, c, b, a,
    // p. Both a2 and a log "A", so exactly two A entries show that the repeated registration was
    // dropped while the same method on another object was kept.
    EXPECT_EQ(log, QStringList({"A", "C", "B", "A", "P"}));

    log.clear();
    m.UnHookMouseDown(MakeMethodPointer(&c, &Listener::Down));
    m.UnHookMouseDown(MakeMethodPointer(&c, &Listener::Down)); // absent: nothing
    m.ExecHookMouseDown(Qt::LeftButton, {}, 1, 2);
    EXPECT_EQ(log, QStringList({"A", "B", "A", "P"}));
}

TEST(FormInputHooks, StopHookRefusesSomeRegistrationsAndAllDispatch)
{
    TFormUIManager m;
    QStringList log;
    Listener k{"K", &log}, mv{"M", &log};
    m.IsStopHook = true;
    m.HookKeyDown(false, false, false, MakeMethodPointer(&k, &Listener::Key));
    m.HookMouseMove(false, false, false, MakeMethodPointer(&mv, &Listener::Move));
    // The move hook was accepted although hooks are stopped, unlike the key hook above. The
    // stopped dispatch neither runs it nor stores the position, so GlobalX stays 0.
    m.ExecHookMouseMove({}, 10, 20);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(m.GlobalX(), 0.0f);
    m.IsStopHook = false;
    quint16 key = 65;
    QChar ch('a');
    m.ExecHookKeyDown(key, ch, {});
    m.ExecHookMouseMove({}, 10, 20);
    EXPECT_EQ(log, QStringList({"M"}));
    EXPECT_EQ(key, 65); // the key hook was refused
    EXPECT_EQ(m.GlobalX(), 10.0f);
    EXPECT_EQ(m.GlobalY(), 20.0f);
}

TEST(FormInputHooks, HooksChangeByReferenceAndFailuresStopTheDispatch)
{
    TFormUIManager m;
    QStringList log;
    Listener k{"K", &log}, w{"W", &log}, low{"low", &log}, bad{"bad", &log, true};
    m.HookKeyDown(false, false, false, MakeMethodPointer(&k, &Listener::Key));
    quint16 key = 65;
    QChar ch('a');
    m.ExecHookKeyDown(key, ch, {});
    EXPECT_EQ(key, 0);

    m.HookMouseWheel(false, true, false, MakeMethodPointer(&w, &Listener::Wheel));
    EXPECT_TRUE(m.StopMainMouseWheel);
    // Cleared by hand so that the repeat below can show that a refused duplicate does not raise
    // the flag again.
    m.StopMainMouseWheel = false;
    m.HookMouseWheel(false, true, false, MakeMethodPointer(&w, &Listener::Wheel)); // already there
    EXPECT_FALSE(m.StopMainMouseWheel);
    bool handled = false;
    m.ExecHookMouseWheel({}, 120, handled);
    EXPECT_TRUE(handled);

    log.clear();
    m.HookMouseUp(false, false, false, MakeMethodPointer(&low, &Listener::Down));
    // Registered last, this one runs first. Its exception stays inside the dispatch, which ends
    // there without reaching low.
    m.HookMouseUp(false, false, false, MakeMethodPointer(&bad, &Listener::Down));
    EXPECT_NO_THROW(m.ExecHookMouseUp(Qt::LeftButton, {}, 0, 0));
    EXPECT_EQ(log, QStringList({"bad"}));
}

TEST(FormInputHooks, GlobalManagerIsMadeByTheFirstRootUICall)
{
    testsupport::ResetProcessState(); // whatever ran before
    EXPECT_EQ(TRootUI::Manager(), nullptr);
    ASSERT_NE(RootUI(), nullptr);
    EXPECT_NE(TRootUI::Manager(), nullptr);
    EXPECT_EQ(RootUI(), RootUI());
}
