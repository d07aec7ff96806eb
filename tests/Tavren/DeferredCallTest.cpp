/*
 * Exercises calls that run later on the main thread: after a delay through CallByTimeOut, or once
 * events are processed through CallBySyncThread. A test queues closures that change captured
 * locals, then waits with waitUntil until the change shows. The last two tests follow an exception
 * out of a closure, first to an installed handler and then, with none set, into the log file.
 * Handler and log folder outlast a single call, so both are set back after the wait.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "Tavren/Tavren.FileAppender.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <thread>

using testsupport::waitUntil;

// Not inlined and outside the anonymous namespace, so it keeps a frame and a symbol of its own;
// the log test at the end looks for its name in the trace.
[[gnu::noinline]] void WirefoldTestFailsLater()
{
    throw std::out_of_range("index 7 of 3");
}

namespace {

bool OnMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

TEST(CallByTimeOut, ZeroDelayRunsInsideTheCall)
{
    int runs = 0;
    CallByTimeOut(0, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(CallByTimeOut, RunsLaterOnceAndNeverAfterItsOwnerIsGone)
{
    std::vector<QString> order;
    auto* owner = new QObject;
    auto* keptOwner = new QObject;
    CallByTimeOut(5, [&] { order.push_back(QStringLiteral("owned, owner freed")); }, owner);
    CallByTimeOut(5, [&] { order.push_back(QStringLiteral("owned, owner kept")); }, keptOwner);
    CallByTimeOut(10, [&] { order.push_back(QStringLiteral("unowned")); });
    EXPECT_TRUE(order.empty()); // not inside the call
    // No events have been processed yet, so the 5 ms timer cannot have fired before its owner
    // goes.
    delete owner;
    // The unowned one fires last; by then every earlier timer has had its turn.
    ASSERT_TRUE(waitUntil([&] { return order.size() >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("owned, owner kept"), QStringLiteral("unowned")}));
    // A fired timer with an owner stays, disabled, until the owner goes; then it goes too.
    auto liveTimers = [] {
        // processEvents alone may leave deleteLater requests pending, so they are delivered here;
        // otherwise timers already given up would still be counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return QCoreApplication::instance()->findChildren<TavrenSystemUtils::TWireTimer*>().size();
    };
    // Three timers were made: one went with its owner, the unowned one went after firing, and the
    // one of keptOwner is left.
    EXPECT_EQ(liveTimers(), 1);
    EXPECT_TRUE(QCoreApplication::instance()->findChild<TavrenSystemUtils::TWireTimer*>()->HasFired());
    delete keptOwner;
    EXPECT_TRUE(waitUntil([&] { return liveTimers() == 0; }));
}

TEST(CallByTimeOut, FromAWorkerThreadRunsOnTheMainThread)
{
    std::atomic<bool> ran{false}, onMain{false};
    // The worker ends without running an event loop, so the call has to be carried by the main
    // thread. onMain is stored before ran, so it is valid once ran is seen.
    std::thread worker([&] { CallByTimeOut(1, [&] { onMain = OnMainThread(); ran = true; }); });
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return ran.load(); }));
    EXPECT_TRUE(onMain.load());
}

TEST(CallBySyncThread, RunsLaterOnTheMainThreadFromAnyThread)
{
    int mainRuns = 0;
    CallBySyncThread([&] { ++mainRuns; });
    EXPECT_EQ(mainRuns, 0); // later, even when called on the main thread
    ASSERT_TRUE(waitUntil([&] { return mainRuns == 1; }));

    std::atomic<int> runs{0}, offMain{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 25; ++i)
                CallBySyncThread([&] {
                    // Counted before runs goes up, so offMain is final when runs reaches 4 * 25 =
                    // 100.
                    if (!OnMainThread())
                        ++offMain;
                    ++runs;
                });
        });
    for (auto& w : workers)
        w.join();
    ASSERT_TRUE(waitUntil([&] { return runs.load() == 100; }));
    EXPECT_EQ(offMain.load(), 0);
}

TEST(DeferredCalls, AnExceptionInTheClosureReachesTheHandlerNotTheEventLoop)
{
    std::vector<QString> failures;
    SetDeferredCallFailureHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            failures.push_back(ExceptionMessage(ex));
        }
    });
    bool after = false;
    // A zero delay runs at once, under the same guard.
    EXPECT_NO_THROW(CallByTimeOut(0, [] { throw std::runtime_error("at once failed"); }));
    CallBySyncThread([] { RaiseTavrenError(QStringLiteral("sync failed")); });
    CallByTimeOut(1, [] { throw std::runtime_error("timer failed"); });
    // Due well after the 1 ms timer, so the earlier failures have been reported when this one ends
    // the wait.
    CallByTimeOut(15, [&] { after = true; });
    ASSERT_TRUE(waitUntil([&] { return after; }));
    // The handler refers to the local list and must not outlive it.
    SetDeferredCallFailureHandler(nullptr);
    EXPECT_EQ(failures, (std::vector<QString>{QStringLiteral("at once failed"), QStringLiteral("sync failed"),
                                              QStringLiteral("timer failed")}));
}

TEST(DeferredCalls, WithoutAHandlerTheFailureIsLoggedWithItsTrace)
{
    testsupport::TempFolder tmp;
    SetLogFolder(tmp.path());
    TLogger* root = TLogger::GetInstance();
    auto* appender = dynamic_cast<TFileAppender*>(root->GetAllAppenders().GetAppender(0).get());
    ASSERT_NE(appender, nullptr);
    const QString file = appender->FileName();
    // The file may already hold text; reading from this offset leaves just what the test caused.
    const qint64 sizeBefore = QFileInfo(file).size();

    bool after = false;
    CallBySyncThread([] { WirefoldTestFailsLater(); });
    // Queued behind the failing closure: once it has run, the failure has been dealt with, and the
    // queue has survived it.
    CallBySyncThread([&] { after = true; });
    ASSERT_TRUE(waitUntil([&] { return after; }));
    SetLogFolder(QString());

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(sizeBefore);
    const QString written = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("Error: CallBySyncThread/CallByTimeOut: index 7 of 3")));
    EXPECT_TRUE(written.contains(QStringLiteral("WirefoldTestFailsLater"))) << qPrintable(written);
}

} // namespace
