// The interaction player on a page loaded on the canvas, in manual time.
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

#include "ContainerFakes.h"
#include "PreviewTestSupport.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/preview/UPreview.h"
#include "support/PageDom.h"

namespace {

// Source button, target shape, a second button and the container stand-ins.
QString StandardPage()
{
    // The probes below repeat these numbers as literals: SHP starts at (200, 100) with 100 x 50,
    // and BTN at x 400. Moving a control here means changing them there too.
    return PreviewCtl(QStringLiteral("SRC"), QStringLiteral("Button"), 10, 10, 100, 40, 1)
        + PreviewCtl(QStringLiteral("SHP"), QStringLiteral("Shape"), 200, 100, 100, 50, 2)
        + PreviewCtl(QStringLiteral("BTN"), QStringLiteral("Button"), 400, 300, 80, 30, 3)
        + PreviewCtl(QStringLiteral("POP"), QStringLiteral("PopupPanel"), 500, 10, 100, 100, 4)
        + PreviewCtl(QStringLiteral("POQ"), QStringLiteral("PopupPanel"), 650, 10, 100, 100, 5)
        + PreviewCtl(QStringLiteral("STK"), QStringLiteral("StackPanel"), 500, 200, 100, 100, 6)
        + PreviewCtl(QStringLiteral("CNT"), QStringLiteral("ContentPanel"), 650, 200, 100, 100, 7)
        + PreviewCtl(QStringLiteral("SCR"), QStringLiteral("ScrollView"), 500, 400, 100, 200, 8)
        + PreviewCtl(QStringLiteral("HOV"), QStringLiteral("HoverPanel"), 650, 400, 100, 100, 9);
}

// A panel that reacts to "atFire" (with some command of its own).
void GiveFireEntry(TPlayerFixture* AFixture, TWireComponent* APanel, TWireComponent* ATarget)
{
    (void)AFixture;
    // The entry at index 0 must already exist on the panel. The Move keeps its defaults, so a
    // fired panel shifts ATarget by 200.
    APanel->AddInteractiveCmd(APanel->InteractiveEntries()->Item(0), QStringLiteral("atFire"), ATarget,
                              QStringLiteral("Move"), true);
}

} // namespace

// Loads the standard page for each test and keeps its three main components at hand. Tests add
// commands with Add, start them with Fire and move the manual clock with Advance.
class InteractionPlayer : public TPlayerFixture {
public:
    void SetUp() override
    {
        TPlayerFixture::SetUp();
        LoadControls(StandardPage());
        Src = Com(QStringLiteral("SRC"));
        Shp = Com(QStringLiteral("SHP"));
        Btn = Com(QStringLiteral("BTN"));
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use the
        // three pointers without a check.
        ASSERT_TRUE(Src && Shp && Btn);
        // The hook captures this fixture and therefore must not outlive it; TearDown clears it
        // before anything else.
        SetInteractiveToastHook([this](const QString& t) { Toasts << t; });
    }
    void TearDown() override
    {
        SetInteractiveToastHook(nullptr);
        TPlayerFixture::TearDown();
    }
    // Not owned. Loading a page again replaces the components, so a test that calls LoadControls
    // has to look up the pointers it uses again.
    TWireComponent* Src = nullptr;
    TWireComponent* Shp = nullptr;
    TWireComponent* Btn = nullptr;
    QStringList Toasts;
};

// Every command with its delay and animation; the target's state at chosen instants.
// The run starts 10 ms after the event; times below count from the event.
TEST_F(InteractionPlayer, EveryCommandAtItsInstants)
{
    struct Probe {
        // Milliseconds since the event, not since the previous probe; probes must be listed in
        // rising order because the clock only moves forward.
        qint64 At;
        std::function<void(InteractionPlayer*)> Check;
        const char* What;
    };
    struct Case {
        const char* Name;
        const char* Target;
        const char* Cmd;
        // Runs after the command was added with its defaults, so a case states only what differs
        // from them.
        std::function<void(TInteractiveCommand*)> Setup;
        std::vector<Probe> Probes;
    };
    // Interpolated positions are floating-point results and get a small tolerance; end values are
    // mostly compared exactly.
    auto near = [](double a, double b) { return std::abs(a - b) < 0.01; };
    // A default animation lasts 200 ms and starts at 10, which puts its middle at 110 and its end
    // at 210. The default Move adds 200 to x, so SHP goes from 200 through 300 to 400.
    const Case cases[] = {
        {"move by, linear", "SHP", "Move", [](TInteractiveCommand*) {},
         {{10, [&](auto* f) { EXPECT_TRUE(near(f->Shp->X(), 200)); }, "start"},
          {110, [&](auto* f) { EXPECT_TRUE(near(f->Shp->X(), 300)) << f->Shp->X(); }, "half way"},
          {210, [&](auto* f) { EXPECT_TRUE(near(f->Shp->X(), 400)) << f->Shp->X(); }, "end"}}},
        {"move to, direct after a delay", "SHP", "Move",
         [](TInteractiveCommand* c) {
             // With interpolation 0 the move is applied in one step when the delay ends: 10 + 300
             // = 310, and nothing may have changed at 309.
             Set(c, "MoveMode", 1), Set(c, "ToX", 30), Set(c, "ToY", 40), Set(c, "AniInterpolation", 0);
             Set(c, "Delay", 300);
         },
         {{309, [](auto* f) { EXPECT_EQ(f->Shp->X(), 200); }, "still waiting"},
          {310, [](auto* f) { EXPECT_EQ(f->Shp->pos(), QPointF(30, 40)); }, "applied"}}},
        {"move with a 1.5 s duration, out", "SHP", "Move",
         [](TInteractiveCommand* c) {
             // The run lasts from 10 to 1510, so 760 is half way. A linear move would be at 300
             // there, and the out form has to be beyond it.
             Set(c, "AniDuration", 1500), Set(c, "AniInterpolation", 2), Set(c, "AniInterpolationTypeOut", true);
         },
         {{760, [](auto* f) { EXPECT_GT(f->Shp->X(), 300); }, "out easing runs ahead of linear"},
          {1510, [](auto* f) { EXPECT_EQ(f->Shp->X(), 400); }, "end"}}},
        {"move with zero duration", "SHP", "Move", [](TInteractiveCommand* c) { Set(c, "AniDuration", 0); },
         {{11, [](auto* f) { EXPECT_EQ(f->Shp->X(), 400); }, "a 1-ms animation"}}},
        {"move, auto reverse", "SHP", "Move", [](TInteractiveCommand* c) { Set(c, "AniAutoReverse", true); },
         {{210, [](auto* f) { EXPECT_TRUE(std::abs(f->Shp->X() - 400) < 0.01); }, "out"},
          {310, [](auto* f) { EXPECT_TRUE(std::abs(f->Shp->X() - 300) < 0.01); }, "on the way back"},
          {410, [](auto* f) { EXPECT_EQ(f->Shp->X(), 200); }, "back"}}},
        {"move, looping", "SHP", "Move", [](TInteractiveCommand* c) { Set(c, "AniLoop", true); },
         {{110, [](auto* f) { EXPECT_TRUE(std::abs(f->Shp->X() - 300) < 0.01); }, "first round"},
          {2110, [](auto* f) {
               // 2110 is ten rounds of 200 ms after the first probe, so the shape is half way once
               // more.
               EXPECT_TRUE(std::abs(f->Shp->X() - 300) < 0.01);
               EXPECT_TRUE(f->Manager->IsRunning());
           }, "still looping"}}},
        {"resize from the centre", "SHP", "Resize",
         [](TInteractiveCommand* c) { Set(c, "ResizeDirection", 4), Set(c, "ToWidth", 40); },
         {{210, [](auto* f) {
               // 100 + 40 = 140 wide; holding the centre moves x back by half of the growth, 200 -
               // 20 = 180.
               EXPECT_EQ(f->Shp->Width(), 140);
               EXPECT_EQ(f->Shp->X(), 180);
           }, "grown about its centre"}}},
        {"scale from the centre", "SHP", "Scale", [](TInteractiveCommand*) {},
         {{210, [](auto* f) {
               // The default goes from scale 1 to 2. Growing by 100 x 50 about the centre moves
               // the origin to 200 - 50 = 150 and 100 - 25 = 75.
               EXPECT_EQ(f->Shp->ScaleX(), 2);
               EXPECT_EQ(f->Shp->X(), 150);
               EXPECT_EQ(f->Shp->Y(), 75);
           }, "doubled, centre kept"}}},
        {"rotate clockwise", "SHP", "Rotate", [](TInteractiveCommand*) {},
         {{110, [](auto* f) { EXPECT_TRUE(std::abs(f->Shp->RotateAngle() - 45) < 0.01); }, "half"},
          {210, [](auto* f) {
               EXPECT_EQ(f->Shp->RotateAngle(), 90);
               EXPECT_EQ(f->Shp->RotationCenter(), QPointF(0.5, 0.5));
           }, "quarter turn about the centre"}}},
        {"hide by fading", "SHP", "Change Visibility", [](TInteractiveCommand*) {},
         {{110, [](auto* f) {
               EXPECT_TRUE(std::abs(f->Shp->opacity() - 0.5) < 0.01);
               // The shape counts as shown until the fade has ended; hiding it earlier would cut
               // the fade off.
               EXPECT_TRUE(f->Shp->IsShow());
           }, "half faded"},
          {210, [](auto* f) { EXPECT_FALSE(f->Shp->IsShow()); }, "hidden at the end"}}},
        {"toggle without animation, forcing the control", "SHP", "Change Visibility",
         [](TInteractiveCommand* c) { Set(c, "AniInterpolation", 0), Set(c, "ForceSetVisible", true); },
         {{10, [](auto* f) {
               EXPECT_FALSE(f->Shp->IsShow());
               // ForceSetVisible carries the change to the control's Visible as well as to IsShow.
               EXPECT_FALSE(f->Shp->Visible());
           }, "flipped at once"}}},
        {"set colour after a delay", "SHP", "Set Color",
         [](TInteractiveCommand* c) { Set(c, "ToValue", QVariant::fromValue<quint32>(0xFF112233u)), Set(c, "Delay", 50); },
         {{59, [](auto* f) { EXPECT_NE(f->Shp->GetColor(), 0xFF112233u); }, "before"},
          {60, [](auto* f) { EXPECT_EQ(f->Shp->GetColor(), 0xFF112233u); }, "after"}}},
        {"set text colour", "BTN", "Set Text Color",
         [](TInteractiveCommand* c) { Set(c, "ToValue", QVariant::fromValue<quint32>(0xFF445566u)); },
         {{10, [](auto* f) {
               // Read through the published property by name, since the base component pointer is
               // all the test has here.
               EXPECT_EQ(f->Btn->GetComponentPropValue(QStringLiteral("TextColor")).toUInt(), 0xFF445566u);
           }, "applied"}}},
        {"set text", "BTN", "Set Text", [](TInteractiveCommand* c) { Set(c, "ToValue", QStringLiteral("Done!")); },
         {{10, [](auto* f) { EXPECT_EQ(dynamic_cast<TWireTextComponent*>(f->Btn)->Text(), QStringLiteral("Done!")); },
           "applied"}}},
        {"scroll to the centre before the delay", "SCR", "Scroll Position",
         [](TInteractiveCommand* c) { Set(c, "ScrollTo", 1), Set(c, "Delay", 500); },
         {{10, [](auto* f) {
               // (1001 - 200) / 2 = 400.5 rounds half to even.
               EXPECT_EQ(dynamic_cast<TFakeScrollView*>(f->Com(QStringLiteral("SCR")))->Position, 400);
           }, "scrolled during the parse"}}},
        {"switch a stack panel beyond its items", "STK", "Switch Stack Panel",
         [](TInteractiveCommand* c) { Set(c, "SelecedIndex", 5); },
         {{10, [](auto* f) {
               // Index 5 lies outside the stack's three items. The refusal shows the message and
               // sends the panel no value at all.
               EXPECT_EQ(f->Toasts, QStringList{QStringLiteral("The target layer does not exist.")});
               EXPECT_TRUE(dynamic_cast<TFakeStackPanel*>(f->Com(QStringLiteral("STK")))->Values.empty());
           }, "refused with the toast"}}},
        {"switch a content panel", "CNT", "Switch Stack Panel", [](TInteractiveCommand* c) { Set(c, "SelecedIndex", 2); },
         {{10, [](auto* f) { EXPECT_EQ(dynamic_cast<TFakeContentPanel*>(f->Com(QStringLiteral("CNT")))->Index, 2); },
           "switched"}}},
        {"pop a panel up", "POP", "Popup State Change", [](TInteractiveCommand* c) { Set(c, "Value", 0); },
         {{10, [](auto* f) {
               // The panel is told at 10. Its own atFire run then needs another 10 to start and
               // 200 to move BTN, which gives the 220 of the next probe.
               const auto& v = dynamic_cast<TFakePopupPanel*>(f->Com(QStringLiteral("POP")))->Values;
               // Fatal, because the next line reads the first element. It leaves only this check,
               // not the whole test.
               ASSERT_EQ(v.size(), 1u);
               EXPECT_EQ(v[0].toInt(), 0);
           }, "panel told"},
          {220, [](auto* f) { EXPECT_EQ(f->Com(QStringLiteral("BTN"))->X(), 400 + 200); }, "its atFire ran"}}},
        {"hover a panel", "HOV", "Hover", [](TInteractiveCommand* c) { Set(c, "Value", 1); },
         {{10, [](auto* f) {
               const auto& v = dynamic_cast<TFakeHoverPanel*>(f->Com(QStringLiteral("HOV")))->Values;
               ASSERT_EQ(v.size(), 1u);
               EXPECT_EQ(v[0].toInt(), 1);
           }, "panel told"}}},
        {"popup on a plain shape is skipped", "SHP", "Popup State Change", [](TInteractiveCommand*) {},
         {{10, [](auto* f) {
               // A command the target cannot take still has to let the run finish once, or the
               // player would stay busy.
               EXPECT_EQ(f->FinishCount, 1);
               EXPECT_EQ(f->Shp->X(), 200);
           }, "finished, nothing changed"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh page per case, so positions, colours and added commands do not carry over into
        // the next one.
        LoadControls(StandardPage());
        Src = Com(QStringLiteral("SRC"));
        Shp = Com(QStringLiteral("SHP"));
        Btn = Com(QStringLiteral("BTN"));
        Toasts.clear();
        FinishCount = 0;
        // Gives these panels an atFire entry that moves BTN, so a case can see whether telling the
        // panel also started its own interactions.
        for (const char* panel : {"POP", "STK", "CNT", "HOV"})
            GiveFireEntry(this, Com(QLatin1String(panel)), Btn);
        TWireComponent* target = Com(QLatin1String(c.Target));
        ASSERT_TRUE(target);
        TInteractiveRecord rec = Add(Src, target, QLatin1String(c.Cmd));
        c.Setup(rec.Command);
        // Taken right before the event, as the probe times count from here.
        const qint64 start = Now();
        Fire(Src);
        for (const Probe& p : c.Probes) {
            SCOPED_TRACE(p.What);
            // Advance takes a distance, so the absolute probe time is turned into what is left of
            // it. For a probe at 110 after one at 10 that is 100.
            Advance(start + p.At - Now());
            p.Check(this);
        }
        // The looping case would otherwise run on into the next page. The second that follows lets
        // work still pending run out before the reload.
        Manager->TerminateAll();
        Advance(1000);
    }
}

TEST_F(InteractionPlayer, SequenceAndParallel)
{
    for (const auto mode : {TInteractiveExecuteMode::emSequence, TInteractiveExecuteMode::emParallel}) {
        LoadControls(StandardPage());
        Src = Com(QStringLiteral("SRC"));
        Shp = Com(QStringLiteral("SHP"));
        TInteractiveRecord move = Add(Src, Shp, QStringLiteral("Move"));
        TInteractiveRecord turn = Add(Src, Shp, QStringLiteral("Rotate"));
        // Both commands have to land on one target record, because the execution mode set below
        // belongs to that record.
        ASSERT_EQ(move.Target, turn.Target);
        move.Target->FExecMode = mode;
        const qint64 start = Now();
        FinishCount = 0;
        Fire(Src);
        // At 210 the move is done in both modes. The rotation is done as well in parallel, but has
        // not turned yet in sequence.
        Advance(start + 210 - Now());
        EXPECT_EQ(Shp->X(), 400);
        const bool parallel = mode == TInteractiveExecuteMode::emParallel;
        EXPECT_EQ(Shp->RotateAngle(), parallel ? 90 : 0);
        // In sequence the second animation follows the first: 10 + 200 + 200 = 410.
        Advance(start + 410 - Now());
        EXPECT_EQ(Shp->RotateAngle(), 90);
        // One finish for the whole run, not one per command.
        EXPECT_EQ(FinishCount, 1);
        EXPECT_FALSE(Manager->IsRunning());
    }
}

// With auto recovery a target alternates: the first run applies the commands, the next one takes
// them back from last to first.
TEST_F(InteractionPlayer, AutoRecoveryRunsBackWithMirroredDelays)
{
    TInteractiveRecord a = Add(Src, Shp, QStringLiteral("Move"));
    TInteractiveRecord b = Add(Src, Shp, QStringLiteral("Set Color"));
    Set(a.Command, "Delay", 100);
    // Applied in one step, so that only the delays decide when something changes.
    Set(a.Command, "AniInterpolation", 0);
    Set(b.Command, "Delay", 300);
    Set(b.Command, "ToValue", QVariant::fromValue<quint32>(0xFF0000FFu));
    a.Target->FIsAutoRecovery = true;
    const quint32 colour = Shp->GetColor();
    // Forward: A at 100, then B 300 later.
    qint64 t0 = Now();
    Fire(Src);
    // 10 for the start plus A's delay of 100. B's delay counts from there and ends at 410.
    Advance(t0 + 110 - Now());
    EXPECT_EQ(Shp->X(), 400);
    EXPECT_EQ(Shp->GetColor(), colour);
    Advance(t0 + 410 - Now());
    EXPECT_EQ(Shp->GetColor(), 0xFF0000FFu);
    EXPECT_FALSE(Manager->IsRunning());
    // Back: B first after 100, then A after 300 more.
    t0 = Now();
    Fire(Src);
    // The delays 100 and 300 are rotated to 300 and 100 for the way back. B runs first and waits
    // 100, then A waits 300, so the changes again fall at 110 and 410.
    Advance(t0 + 109 - Now());
    EXPECT_EQ(Shp->GetColor(), 0xFF0000FFu);
    Advance(t0 + 110 - Now());
    EXPECT_EQ(Shp->GetColor(), colour);
    EXPECT_EQ(Shp->X(), 400);
    Advance(t0 + 410 - Now());
    EXPECT_EQ(Shp->X(), 200);
    // The stored delays are back as they were.
    EXPECT_EQ(a.Command->FUsedDelay, 100);
    EXPECT_EQ(b.Command->FUsedDelay, 300);
}

TEST_F(InteractionPlayer, TerminateDuringADelayAppliesNothingAndRunsTheProcOnce)
{
    TInteractiveRecord rec = Add(Src, Shp, QStringLiteral("Move"));
    Set(rec.Command, "Delay", 500);
    int procRuns = 0;
    bool byTerminate = false;
    // Replaces the finish handler set before, so this one has to do the counting itself.
    Manager->FOnFinish = [&](void*, bool b) { byTerminate = b, ++FinishCount; };
    Manager->SetTerminateFinishProc([&] { ++procRuns; });
    Fire(Src);
    // The delay lasts until 510, so the run is active but has applied nothing yet.
    Advance(100);
    ASSERT_TRUE(Manager->IsRunning());
    Manager->TerminateAll();
    // Finish is reported within TerminateAll; the clock has not moved since.
    EXPECT_EQ(FinishCount, 1);
    EXPECT_TRUE(byTerminate);
    EXPECT_EQ(procRuns, 1);
    // Passes the time at which the delayed move would have been due. A timer left behind would
    // show as a changed x.
    Advance(1000);
    EXPECT_EQ(Shp->X(), 200);
    // A later termination (a second run stopped) does not run it again.
    Fire(Src);
    Advance(50);
    Manager->TerminateAll();
    EXPECT_EQ(FinishCount, 2);
    // The procedure is used up by the first termination and would have to be set again for
    // another.
    EXPECT_EQ(procRuns, 1);
}

TEST_F(InteractionPlayer, TwoSourcesFiveMillisecondsApartFinishOnce)
{
    Add(Src, Shp, QStringLiteral("Move"));
    Add(Btn, Com(QStringLiteral("POQ")), QStringLiteral("Rotate"));
    Fire(Src);
    Advance(5);
    Fire(Btn);
    // The clock is now at 210. The first run has just ended, but the second started at 15 and
    // lasts until 215, so the player as a whole is not finished.
    Advance(205);
    EXPECT_EQ(FinishCount, 0);
    EXPECT_TRUE(Manager->IsRunning());
    Advance(20);
    // Overlapping runs report one common finish, when the last of them ends.
    EXPECT_EQ(FinishCount, 1);
    EXPECT_EQ(Shp->X(), 400);
    EXPECT_EQ(Com(QStringLiteral("POQ"))->RotateAngle(), 90);
}

TEST_F(InteractionPlayer, BusyTargetsAndOnLoadDuplicatesAreRefused)
{
    Add(Src, Shp, QStringLiteral("Move"));
    Add(Btn, Shp, QStringLiteral("Rotate"));
    Fire(Src);
    Advance(50);
    // Makes sure the refusal is tested against a running move, and not after it or before its
    // start.
    ASSERT_TRUE(Manager->IsBusy(Shp));
    Fire(Btn); // refused: its target moves
    Advance(500);
    // The refused event is dropped, not queued: long after the move has ended the shape is still
    // unturned.
    EXPECT_EQ(Shp->RotateAngle(), 0);
    EXPECT_EQ(Shp->X(), 400);

    // A source holding "Terminate" for the busy target may start, and cuts the move short.
    TWireComponent* stopper = Com(QStringLiteral("POQ"));
    Add(stopper, Shp, QStringLiteral("Terminate"));
    bool byTerminate = false;
    Manager->FOnFinish = [&](void*, bool b) { byTerminate = b, ++FinishCount; };
    FinishCount = 0;
    const qint64 t0 = Now();
    Fire(Src);
    // This second move goes from 400 to 600 and is still near its beginning when the stopper
    // fires.
    Advance(50);
    ASSERT_TRUE(Manager->IsBusy(Shp));
    Fire(stopper);
    // The stopper fired at 50 and starts at 60. At 70 the move is over, although on its own it
    // would last until 210.
    Advance(t0 + 70 - Now());
    EXPECT_EQ(Shp->X(), 600) << "jumped to the end of the move";
    EXPECT_FALSE(Manager->IsRunning());
    // The run that was cut short and the one that cut it share a single finish.
    EXPECT_EQ(FinishCount, 1);

    // A second on-load start for the same lead target while the first runs is refused.
    LoadControls(StandardPage());
    Src = Com(QStringLiteral("SRC"));
    Shp = Com(QStringLiteral("SHP"));
    Btn = Com(QStringLiteral("BTN"));
    Add(Src, Shp, QStringLiteral("Move"), QStringLiteral("atLoad"));
    TInteractiveRecord other = Add(Btn, Shp, QStringLiteral("Set Color"), QStringLiteral("atLoad"));
    Set(other.Command, "ToValue", QVariant::fromValue<quint32>(0xFF00FF00u));
    Fire(Src, QStringLiteral("atLoad"));
    Fire(Btn, QStringLiteral("atLoad"));
    // The lead target is listed as soon as the event fires, before the deferred start. That is how
    // the second event is refused although nothing runs yet.
    EXPECT_EQ(Manager->LoadingTargetList(), QStringList{QStringLiteral("SHP")});
    Advance(300);
    EXPECT_NE(Shp->GetColor(), 0xFF00FF00u);
    // The entry has to go when the run ends, or later on-load starts for this target would be
    // refused too.
    EXPECT_TRUE(Manager->LoadingTargetList().isEmpty());
}

TEST_F(InteractionPlayer, AnOnLoadStartThatMakesNoWorkerDoesNotBlockTheNext)
{
    Add(Src, Shp, QStringLiteral("Move"), QStringLiteral("atLoad"));
    Fire(Src, QStringLiteral("atLoad"));
    Manager->TerminateAll(); // before the deferred start: it makes no worker
    Advance(50);
    // The entry made by the event must be removed even when the start is called off. If it stayed,
    // the next event would be refused and the shape would never move.
    EXPECT_TRUE(Manager->LoadingTargetList().isEmpty());
    Fire(Src, QStringLiteral("atLoad"));
    Advance(300);
    EXPECT_EQ(Shp->X(), 400);
}

TEST_F(InteractionPlayer, BadDataIsSkippedOrBounded)
{
    // An unknown command, a command whose number is no number and a good one.
    TInteractiveRecord unknown = Add(Src, Shp, QStringLiteral("Fly Away"));
    TInteractiveRecord broken = Add(Src, Shp, QStringLiteral("Move"));
    // This text cannot be read as a number, so the parser raises for the command. Only that
    // command is lost; the rotation behind it still runs.
    Set(broken.Command, "ByX", QStringLiteral("lots"));
    TInteractiveRecord good = Add(Src, Shp, QStringLiteral("Rotate"));
    (void)unknown, (void)good;
    Fire(Src);
    Advance(300);
    EXPECT_EQ(Shp->X(), 200);
    EXPECT_EQ(Shp->RotateAngle(), 90);
    EXPECT_EQ(FinishCount, 1);
    EXPECT_FALSE(Manager->IsRunning());

    // A target that no longer exists: the behaviour does not start at all.
    TInteractiveRecord gone = Add(Btn, Com(QStringLiteral("POQ")), QStringLiteral("Move"));
    (void)gone;
    delete Com(QStringLiteral("POQ"));
    Fire(Btn);
    Advance(500);
    // Still the count of the first run: a start that is refused reports no finish.
    EXPECT_EQ(FinishCount, 1);
    // The one worker counted is the finished one of the first run; the refused start has added
    // none.
    EXPECT_EQ(Manager->ActiveWorkerCount(), 1);
}

TEST_F(InteractionPlayer, ATargetFreedWhileItAnimatesEndsTheRun)
{
    Add(Src, Shp, QStringLiteral("Move"));
    bool byTerminate = false;
    Manager->FOnFinish = [&](void*, bool b) { byTerminate = b, ++FinishCount; };
    Fire(Src);
    Advance(100);
    // Deleted in the middle of its move. The run has to end from within the deletion, as the
    // checks below come before the clock moves again.
    delete Shp;
    // Cleared so that the fixture keeps no pointer to the deleted component.
    Shp = nullptr;
    EXPECT_EQ(FinishCount, 1);
    EXPECT_TRUE(byTerminate);
    // Goes past the planned end at 210; an animation step left over would write to the deleted
    // shape.
    Advance(500);
    EXPECT_FALSE(Manager->IsRunning());
}

TEST_F(InteractionPlayer, DelaysOfYearsWaitAndStopCleanly)
{
    TInteractiveRecord rec = Add(Src, Shp, QStringLiteral("Move"));
    Set(rec.Command, "Delay", 3.0e13); // about a thousand years
    Fire(Src);
    // Ten days are far more than the one-day bound and far less than the delay asked for, so the
    // move can only have happened through the bound.
    Advance(10LL * 24 * 3600 * 1000);
    EXPECT_EQ(Shp->X(), 400) << "bounded to a day";
    Fire(Src);
    Advance(1000);
    EXPECT_TRUE(Manager->IsRunning());
    Manager->TerminateAll();
    EXPECT_FALSE(Manager->IsRunning());
    // Stopping has to remove the long timer as well, and not just mark the run as ended.
    EXPECT_EQ(TWireTimeline::Instance()->PendingCount(), 0);
}

TEST_F(InteractionPlayer, TenThousandCommandsOnOneComponentAreBounded)
{
    TInteractiveRecord first = Add(Src, Shp, QStringLiteral("Move"));
    Set(first.Command, "AniInterpolation", 0);
    // Each applied command adds exactly 1 to x, so the position counts how many have run.
    Set(first.Command, "ByX", 1);
    // Starts at 1 because the first command exists already; 10000 in all.
    for (int i = 1; i < 10000; ++i) {
        auto cmd = std::make_unique<TInteractiveCommand>();
        cmd->Assign(*first.Command);
        first.Target->FCommandItems.Append(std::move(cmd));
    }
    first.Target->FExecMode = TInteractiveExecuteMode::emParallel;
    Fire(Src);
    Advance(20);
    // Commands beyond the limit are left out and the run still ends normally, with one finish.
    EXPECT_EQ(Shp->X(), 200 + TInteractiveTargetWorker::KMaxCommands);
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_EQ(FinishCount, 1);
    // In sequence, each direct command starts the next from its finish: bounded too.
    first.Target->FExecMode = TInteractiveExecuteMode::emSequence;
    Fire(Src);
    Advance(20);
    // The second run starts where the first ended and adds the same limited number, hence twice
    // the limit from 200.
    EXPECT_EQ(Shp->X(), 200 + 2 * TInteractiveTargetWorker::KMaxCommands);
    EXPECT_EQ(FinishCount, 2);
}

TEST_F(InteractionPlayer, CommandsThatTriggerEachOtherStayBoundedAndStop)
{
    auto* a = dynamic_cast<TFakePopupPanel*>(Com(QStringLiteral("POP")));
    auto* b = dynamic_cast<TFakePopupPanel*>(Com(QStringLiteral("POQ")));
    ASSERT_TRUE(a && b);
    // Each panel's atFire drives the other one, so a single event starts a chain with no end of
    // its own.
    a->AddInteractiveCmd(a->InteractiveEntries()->Item(0), QStringLiteral("atFire"), b, QStringLiteral("Popup State Change"), true);
    b->AddInteractiveCmd(b->InteractiveEntries()->Item(0), QStringLiteral("atFire"), a, QStringLiteral("Popup State Change"), true);
    Add(Src, a, QStringLiteral("Popup State Change"));
    Fire(Src);
    Advance(5000);
    // Remembered before stopping, to show afterwards that not one more value arrives.
    const size_t calls = a->Values.size() + b->Values.size();
    EXPECT_GT(calls, 100u);
    // Finished workers have to be released while the chain goes on. Hundreds of rounds may leave
    // no more than four in both lists together.
    EXPECT_LE(Manager->ActiveWorkerCount() + Manager->TrashWorkerCount(), 4) << "memory stays flat";
    Manager->TerminateAll();
    Advance(1000);
    EXPECT_EQ(a->Values.size() + b->Values.size(), calls) << "stopped";
    EXPECT_FALSE(Manager->IsRunning());
}

TEST_F(InteractionPlayer, ARunLeavesThePageAndItsHistoryUntouched)
{
    const QString before = PageDom(Worker);
    // There may be no undo page yet; that counts as no steps.
    const int steps = Worker->GetUndoManager()->CurrentPage() ? Worker->GetUndoManager()->CurrentPage()->Count() : 0;
    TInteractiveRecord move = Add(Src, Shp, QStringLiteral("Move"));
    TInteractiveRecord text = Add(Src, Btn, QStringLiteral("Set Text"));
    TInteractiveRecord scale = Add(Src, Shp, QStringLiteral("Scale"));
    TInteractiveRecord turn = Add(Src, Shp, QStringLiteral("Rotate"));
    // Turns about the top left instead of the middle, so the run really changes the rotation
    // centre and the last check has something to restore.
    Set(turn.Command, "CenterMode", 0);
    Set(text.Command, "ToValue", QStringLiteral("changed"));
    (void)move, (void)scale;
    // The commands added above are page data; the run must not add to them.
    const QString withInteractions = PageDom(Worker);
    Fire(Src);
    Advance(1000);
    // Proves that the run took place. Without it the comparisons below would also hold for a run
    // that did nothing.
    ASSERT_EQ(Shp->RotateAngle(), 90);
    EXPECT_EQ(Worker->GetUndoManager()->CurrentPage() ? Worker->GetUndoManager()->CurrentPage()->Count() : 0, steps);
    // Ending the preview puts the page back, so the comparison has to come after it.
    EndPreview();
    EXPECT_EQ(DomDifference(withInteractions, PageDom(Worker)).toStdString(), "");
    EXPECT_EQ(Shp->RotationCenter(), QPointF(0.5, 0.5)) << "dotted snapshot names restore too";
}

TEST_F(InteractionPlayer, VisibilityFadesInToTheStoredOpacityAndRecoversToTheOpposite)
{
    // Written out because this shape needs a stored opacity of 0.8.
    LoadControls(QStringLiteral(R"(<control controlID="SRC" controlTypeID="Button" x="10" y="10" w="100" h="40" zOrder="1"/>)"
                                R"(<control controlID="SHP" controlTypeID="Shape" x="200" y="100" w="100" h="50" zOrder="2">)"
                                R"(<opacity>0.8</opacity></control>)"));
    Src = Com(QStringLiteral("SRC"));
    Shp = Com(QStringLiteral("SHP"));
    // Starts hidden, so the default command, which toggles, has to show it.
    Shp->SetIsShow(false);
    Add(Src, Shp, QStringLiteral("Change Visibility"));
    qint64 t0 = Now();
    Fire(Src);
    Advance(t0 + 10 - Now());
    // The shape is made visible at the start of the fade, with opacity 0. Showing it only at the
    // end would leave nothing to see.
    EXPECT_TRUE(Shp->IsShow());
    EXPECT_TRUE(Shp->Visible());
    EXPECT_NEAR(Shp->opacity(), 0, 0.001);
    Advance(t0 + 110 - Now());
    // Half of the stored 0.8, not of full opacity.
    EXPECT_NEAR(Shp->opacity(), 0.4, 0.01);
    Advance(t0 + 210 - Now());
    EXPECT_NEAR(Shp->opacity(), 0.8, 0.001);
    EXPECT_TRUE(Shp->IsShow());

    // "Show" with auto recovery hides on the next run, and shows again on the third.
    LoadControls(StandardPage());
    Src = Com(QStringLiteral("SRC"));
    Shp = Com(QStringLiteral("SHP"));
    TInteractiveRecord show = Add(Src, Shp, QStringLiteral("Change Visibility"));
    Set(show.Command, "Value", 0);
    Set(show.Command, "AniInterpolation", 0);
    show.Target->FIsAutoRecovery = true;
    Shp->SetIsShow(false);
    // The run back from "show" gives the opposite state, hidden, and the third run is a forward
    // one again.
    for (const bool shown : {true, false, true}) {
        Fire(Src);
        Advance(20);
        EXPECT_EQ(Shp->IsShow(), shown);
    }
}

TEST_F(InteractionPlayer, DisabledTargetsAndMissingPropertiesStillFinish)
{
    TInteractiveRecord off = Add(Src, Shp, QStringLiteral("Move"));
    // An unchecked target is left out, yet the run still reports its finish at its start time.
    off.Target->FIsChecked = false;
    Fire(Src);
    Advance(10);
    EXPECT_EQ(FinishCount, 1);
    EXPECT_EQ(Shp->X(), 200);

    // A colour on a kind without a colour: nothing changes, but the delay is waited.
    TWireComponent* panel = Com(QStringLiteral("POP"));
    // Secures the premise of this part: with a Color property the command would simply be applied.
    ASSERT_FALSE(panel->HasPublishedProperty(QStringLiteral("Color")));
    TInteractiveRecord colour = Add(Btn, panel, QStringLiteral("Set Color"));
    Set(colour.Command, "Delay", 300);
    Set(colour.Command, "ToValue", QVariant::fromValue<quint32>(0xFF123456u));
    const qint64 t0 = Now();
    Fire(Btn);
    // The delay ends at 10 + 300 = 310, so one millisecond earlier the count is still that of the
    // first run.
    Advance(t0 + 309 - Now());
    EXPECT_EQ(FinishCount, 1);
    Advance(1);
    EXPECT_EQ(FinishCount, 2);
}

TEST_F(InteractionPlayer, ThePageWorkerReachesThePlayerThroughItsSeam)
{
    // Both names have to lead to the same object for the calls below to concern the run started
    // here.
    ASSERT_EQ(InteractionRunner(), Manager);
    TInteractiveRecord rec = Add(Src, Shp, QStringLiteral("Move"));
    // Keeps the run alive until it is terminated, however far the clock moves.
    Set(rec.Command, "AniLoop", true);
    Fire(Src);
    Advance(50);
    EXPECT_TRUE(InteractionRunner()->IsRunning());
    int loads = 0;
    InteractionRunner()->SetTerminateFinishProc([&] { ++loads; });
    InteractionRunner()->TerminateAll();
    EXPECT_FALSE(InteractionRunner()->IsRunning());
    // The procedure runs within TerminateAll, without any time passing.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(Shp->X(), 400) << "a looping animation stops at its stop value";
    // Cleared before a termination, the procedure does not run.
    InteractionRunner()->SetTerminateFinishProc([&] { ++loads; });
    InteractionRunner()->ClearTerminateFinishProc();
    Fire(Src);
    Advance(50);
    InteractionRunner()->TerminateAll();
    // Unchanged from the first part: the second procedure was cleared and adds nothing.
    EXPECT_EQ(loads, 1);
    ReleaseInteractiveManager();
    EXPECT_EQ(InteractionRunner(), nullptr);
    // Renews the fixture's pointer after the release, so that the tear-down has a current manager
    // to work with.
    Manager = GetInteractiveManager();
}

TEST_F(InteractionPlayer, TransitionSnapshotsAreOpaqueContentAtScaleOne)
{
    // No page gives a null image, not one filled with the background.
    EXPECT_TRUE(MakePageSnapshot(nullptr, 0xFFFFFFFFu).isNull());
    // The canvas is zoomed to 2, yet the snapshot below has to measure the root group's own size.
    Worker->SetScaleValue(2);
    // A transparent background is made opaque.
    const QImage shot = MakePageSnapshot(Worker->GetRootGroup(), 0x00336699u);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(QSizeF(shot.size()), Worker->GetRootGroup()->Size());
    // No control reaches down to y 700, the lowest one ending at 400 + 200 = 600, so this pixel
    // shows the background. Comparing with an opaque colour checks the alpha too.
    EXPECT_EQ(shot.pixelColor(5, 700), QColor(0x33, 0x66, 0x99));
    // The middle of SHP: 200 + 100 / 2 and 100 + 50 / 2.
    EXPECT_NE(shot.pixelColor(250, 125), QColor(0x33, 0x66, 0x99)) << "the shape is drawn";
}
