// The player's clock, in real and in manual time.
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

#include "editor/preview/UWireTimeline.h"

TEST(Timeline, RealTimeCallsRunCancelAndFollowTheirOwner)
{
    TWireTimeline* t = TWireTimeline::Instance();
    t->SetManual(false);
    QStringList ran;
    auto owner = std::make_unique<QObject>();
    // Queued in the reverse of their due times, so the result "a", "b" shows that the wait decides
    // the order and not the call.
    t->CallLater(20, [&] { ran << QStringLiteral("b"); });
    t->CallLater(5, [&] { ran << QStringLiteral("a"); });
    const quint64 cancelled = t->CallLater(10, [&] { ran << QStringLiteral("cancelled"); });
    t->CallLater(10, [&] { ran << QStringLiteral("owned"); }, owner.get());
    t->Cancel(cancelled);
    // No event loop has run since the calls were queued, so the owned call is still pending when
    // its owner goes.
    owner.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() >= 2; }, 2000));
    // Both dropped calls were due at 10 ms; the extra wait gives them time to show up wrongly.
    QTest::qWait(30);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // A long wait stays pending without overflowing the platform timer.
    const quint64 far = t->CallLater(40LL * 24 * 3600 * 1000, [] {});
    // 40 days are 3,456,000,000 ms, above the signed 32-bit limit of 2,147,483,647. A wrapped wait
    // would be negative and could run during these 10 ms.
    QTest::qWait(10);
    EXPECT_TRUE(t->IsPending(far));
    t->Cancel(far);
}

TEST(Timeline, ManualTimeKeepsOrderAndRemainingWaits)
{
    TWireTimeline* t = TWireTimeline::Instance();
    t->SetManual(false);
    QStringList ran;
    // Queued in real time: the switch to manual carries over what is left of the 50 ms, so it
    // comes due no later than "second".
    t->CallLater(50, [&] { ran << QStringLiteral("first"); });
    t->SetManual(true);
    t->CallLater(50, [&] { ran << QStringLiteral("second"); });
    t->CallLater(10, [&] {
        ran << QStringLiteral("early");
        // A zero wait runs in the same step, after what is due now.
        t->CallLater(0, [&] { ran << QStringLiteral("chained"); });
    });
    t->Advance(9);
    EXPECT_TRUE(ran.isEmpty());
    // 9 + 41 reaches 50 in one step. "early" runs at 10 and queues "chained" for that same
    // instant, ahead of both calls waiting near 50.
    t->Advance(41);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("early"), QStringLiteral("chained"), QStringLiteral("first"),
                                QStringLiteral("second")}));
    t->SetManual(false);
}
