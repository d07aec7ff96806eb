// The timer: its stored interval, its placeholder drawn on a worker thread, and arming,
// firing, following its link or running its "atLoad" interaction in the preview.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireLabels.h"
#include "components/kinds/UWireTimer.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
class TimerKindFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }
    KindPreviewPage Page{TWirePlatform::WtWeb};
    QList<TWireLink*> Followed;

    TWireTimer* AddTimer()
    {
        auto* timer = qobject_cast<TWireTimer*>(Page.Add(QStringLiteral("Timer")));
        if (timer)
            timer->OnTriggerLinkEvent = [this](TWireComponent*, TWireLink* ALink) { Followed << ALink; };
        return timer;
    }
    static void SetInterval(TWireTimer* ATimer, float AValue)
    {
        TRange r(AValue, 0, 100000, 100);
        ATimer->SetInterval(&r);
    }
    // The page starting the timer in the preview, as a page load does.
    static void StartAtLoad(TWireTimer* ATimer)
    {
        ATimer->StartInteraction(QStringLiteral("atLoad"), ATimer->InteractiveEntries()->Item(0), nullptr);
    }
};

TEST_F(TimerKindFixture, OffersOnlyTheLoadEventAndNoCommands)
{
    TWireTimer* timer = AddTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->Interval()->Value(), 1000);
    EXPECT_EQ(timer->Interval()->Max(), 100000);
    EXPECT_EQ(timer->EditMode(), TModeGroupEditMode::emReadonly);
    ASSERT_EQ(timer->SupportedEvents().size(), 1);
    EXPECT_EQ(timer->SupportedEvents().front().EventType, QStringLiteral("atLoad"));
    EXPECT_TRUE(timer->InteractiveCmdsSupported()->Count() == 0);
    EXPECT_FALSE(timer->AllowTransToMaster());

    // An event the timer does not offer neither arms it nor clears it.
    StartAtLoad(timer);
    EXPECT_FALSE(timer->IsArmed()); // entry 0 has no "atLoad" event: disarmed
    timer->StartInteraction(QStringLiteral("atClick"), timer->InteractiveEntries()->Item(0), nullptr);
    EXPECT_FALSE(timer->IsArmed());

    // In the preview the timer takes no room.
    Page.StartPreview();
    timer->Open();
    EXPECT_EQ(timer->Size(), QSizeF(0, 0));
}

TEST_F(TimerKindFixture, IntervalRoundTripsAndBadValuesKeepThePreviousOne)
{
    TWireTimer* fresh = AddTimer();
    TKindXml defaults(fresh);
    EXPECT_EQ(defaults.Value("interval"), nullptr);

    TKindXml fixture;
    fixture.Set("interval", "2500");
    TWireTimer* read = AddTimer();
    read->XMLToProperty(fixture.Node);
    EXPECT_EQ(read->Interval()->Value(), 2500);
    TKindXml written(read);
    EXPECT_STREQ(written.Value("interval"), "2500");

    for (const char* bad : {"-5", "100001", "99999999999999", "soon", "1.5e3x"}) {
        TKindXml stored;
        stored.Set("interval", bad);
        read->XMLToProperty(stored.Node);
        EXPECT_EQ(read->Interval()->Value(), 2500) << bad;
    }
}

TEST_F(TimerKindFixture, FollowsItsLinkAfterTheIntervalInsteadOfTheInteraction)
{
    auto* label = Page.Add(QStringLiteral("Label"));
    TWireTimer* timer = AddTimer();
    TInteractiveEntry* entry = timer->InteractiveEntries()->Item(0);
    timer->AddInteractiveCmd(entry, QStringLiteral("atLoad"), label, QStringLiteral("Hide"), true);
    timer->Links()->Item(0)->SetTargetPageID(QStringLiteral("page-2"));
    SetInterval(timer, 100);
    Page.StartPreview();
    StartAtLoad(timer);
    EXPECT_TRUE(timer->IsArmed());
    EXPECT_TRUE(Followed.isEmpty());
    // The interval was taken at the arming: changing it now changes nothing.
    SetInterval(timer, 5000);
    EXPECT_EQ(timer->ArmedInterval(), 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Followed.size() == 1; }, 3000));
    EXPECT_EQ(Followed.front(), timer->Links()->Item(0));
    EXPECT_FALSE(timer->IsArmed());
    EXPECT_TRUE(label->IsShow());

    // Started again, the timer keeps the interval of its first arming.
    StartAtLoad(timer);
    EXPECT_EQ(timer->ArmedInterval(), 100);
    // Leaving the preview disarms it.
    for (TWireComponent* c : Page.Root->Items())
        c->SetIsPreview(false);
    EXPECT_FALSE(timer->IsArmed());
    EXPECT_TRUE(timer->TriggerEventType().isEmpty());
}

TEST_F(TimerKindFixture, ZeroIntervalFiresAtOnceAndNoTargetDoesNothing)
{
    TWireTimer* linked = AddTimer();
    linked->Links()->Item(0)->SetTargetPageID(QStringLiteral("page-3"));
    linked->AddInteractiveCmd(linked->InteractiveEntries()->Item(0), QStringLiteral("atLoad"), linked,
                              QStringLiteral("Hide"), true);
    SetInterval(linked, 0);

    TWireTimer* idle = AddTimer();
    idle->InteractiveEntries()->Item(0)->CreateNewTarget(QStringLiteral("atLoad"), QStringLiteral("gone"),
                                                         idle->LastInteractiveRec, true);
    SetInterval(idle, 50);
    Page.StartPreview();
    StartAtLoad(linked);
    ASSERT_EQ(Followed.size(), 1); // at once, before any event loop turn
    EXPECT_FALSE(linked->IsArmed());

    StartAtLoad(idle);
    EXPECT_TRUE(idle->IsArmed());
    EXPECT_EQ(idle->TriggerEventType(), QStringLiteral("atLoad"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !idle->IsArmed(); }, 3000));
    EXPECT_EQ(Followed.size(), 1);

    // Removal from the page disarms.
    StartAtLoad(idle);
    idle->DelayReleaseNotify();
    EXPECT_FALSE(idle->IsArmed());
}

// The placeholder painted on a worker thread, on every platform.
TEST(TimerKindPictures, PlaceholderPaintedOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    const char* page = R"X(<controls>
      <control controlID="T" controlTypeID="Timer" x="20" y="20" w="46" h="46" zOrder="0"><interval>300</interval></control>
    </controls>)X";
    for (const TWirePlatform platform : {TWirePlatform::WtDesktop, TWirePlatform::WtWeb, TWirePlatform::WtMobile,
                                         TWirePlatform::WtPad}) {
        SCOPED_TRACE(int(platform));
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, platform, QSize(120, 120), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/timer-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)).arg(int(platform)));
        int drawn = 0;
        for (int y = 20; y < 66; ++y)
            for (int x = 20; x < 66; ++x)
                drawn += img.pixel(x, y) != 0xFFFFFFFFu;
        EXPECT_GT(drawn, 100) << "the placeholder is drawn";
        EXPECT_EQ(img.pixel(5, 5), 0xFFFFFFFFu);
    }
}

} // namespace
