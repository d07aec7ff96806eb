/*
 * Runs delayed calls and property animations from one clock. Calls wait in a list sorted by due
 * time and animations in a second list; Process runs what is due and then ticks the animations,
 * driven by two Qt timers in real time or by Advance in manual time. Whatever changes either list
 * goes on to Rearm, which sets the timers to match. An animation registers itself in Start, works
 * out its value from the elapsed time on each tick, and leaves the list in Finish or Stop before
 * anyone hears of its end.
 */
#include "editor/preview/UWireTimeline.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "Tavren/Tavren.Logger.h"
#include "components/model/UWireComBase.h"

namespace {

// Null before the first Instance call and again after DestroyTimeline. The animations' clean-up
// tests this pointer instead of calling Instance, which would make a new timeline.
TWireTimeline* GTimeline = nullptr;

void DestroyTimeline()
{
    // Runs as a post routine while the application object is being destroyed. The pointer is
    // cleared so that animations destroyed later skip their deregistration.
    delete GTimeline;
    GTimeline = nullptr;
}

// A real-time timer is armed for at most this long and re-armed, so that calls far in
// the future (a delay of weeks) never overflow the timer's interval.
constexpr qint64 KMaxArmMs = 3600 * 1000;

} // namespace

TWireTimeline* TWireTimeline::Instance()
{
    if (!GTimeline) {
        GTimeline = new TWireTimeline();
        qAddPostRoutine(DestroyTimeline);
    }
    return GTimeline;
}

TWireTimeline::TWireTimeline(QObject* AParent)
    : QObject(AParent), FCallTimer(new QTimer(this)), FFrameTimer(new QTimer(this))
{
    FElapsed.start();
    // Single shot, because Rearm sets it anew for whichever call is first in the list; the frame
    // timer repeats by itself.
    FCallTimer->setSingleShot(true);
    FCallTimer->setTimerType(Qt::PreciseTimer);
    FFrameTimer->setInterval(KFrameMs);
    FFrameTimer->setTimerType(Qt::PreciseTimer);
    connect(FCallTimer, &QTimer::timeout, this, [this] { Process(); });
    connect(FFrameTimer, &QTimer::timeout, this, [this] { Process(); });
}

TWireTimeline* TWireTimeline::Existing()
{
    return GTimeline;
}

qint64 TWireTimeline::Now() const
{
    return FManual ? FManualNow : FElapsed.elapsed();
}

// A negative delay counts as zero. Even a zero delay only queues the call and arms the timer, so
// AProc never runs before the caller has its id.
quint64 TWireTimeline::CallLater(qint64 ADelayMs, std::function<void()> AProc, QObject* AOwner)
{
    TCall call;
    const quint64 id = FNextId++;
    call.Id = id;
    call.Due = Now() + std::max<qint64>(0, ADelayMs);
    call.Proc = std::move(AProc);
    call.Owner = AOwner;
    // A null Owner alone could mean "none given" or "destroyed since"; this flag tells them apart
    // when the call comes due.
    call.HasOwner = AOwner != nullptr;
    // upper_bound places the new call behind those with the same due time, so equal times run in
    // the order they were asked for. At time 50 a delay of 150 gives 200, which goes after a call
    // already waiting for 200.
    const auto at = std::upper_bound(FCalls.begin(), FCalls.end(), call.Due,
                                     [](qint64 due, const TCall& c) { return due < c.Due; });
    FCalls.insert(at, std::move(call));
    Rearm();
    return id;
}

// An unknown id is ignored, and so is that of a call already running, since Process takes a call
// off the list before it runs it.
void TWireTimeline::Cancel(quint64 AId)
{
    const auto it = std::find_if(FCalls.begin(), FCalls.end(), [AId](const TCall& c) { return c.Id == AId; });
    if (it != FCalls.end()) {
        FCalls.erase(it);
        Rearm();
    }
}

bool TWireTimeline::IsPending(quint64 AId) const
{
    return std::any_of(FCalls.begin(), FCalls.end(), [AId](const TCall& c) { return c.Id == AId; });
}

void TWireTimeline::SetManual(bool AManual)
{
    // Without this, asking for manual time twice would set the manual clock back to 0.
    if (FManual == AManual)
        return;
    // Pending calls keep their remaining wait across the switch.
    const qint64 before = Now();
    FManual = AManual;
    // Manual time starts at 0, real time goes on from FElapsed. A call due at 5300 when the clock
    // shows 5000 is moved to 300 on the switch to manual, still 300 ms away.
    const qint64 after = AManual ? (FManualNow = 0) : FElapsed.elapsed();
    for (TCall& c : FCalls)
        c.Due += after - before;
    Rearm();
}

void TWireTimeline::Advance(qint64 AMs)
{
    if (!FManual)
        return;
    // Each step goes to the nearest of the target, the first due call, the next frame and the next
    // animation end, so a call sees its own due time as Now. From 0, Advance(40) with a call due
    // at 20 and a 30 ms animation just started stops at 16, 20, 30 and 40.
    const qint64 target = FManualNow + std::max<qint64>(0, AMs);
    for (;;) {
        qint64 next = target;
        if (!FCalls.empty())
            next = std::min(next, FCalls.front().Due);
        if (RunningAnimationCount() > 0)
            next = std::min({next, FManualNow + KFrameMs, NextAnimationEnd()});
        // An overdue call would give an earlier time; the clock must not run backwards.
        FManualNow = std::max(next, FManualNow);
        Process();
        // Animations tick after the calls, so a finish handler may have queued a zero-delay call
        // at the target time. Another round runs it within this Advance.
        if (FManualNow >= target && (FCalls.empty() || FCalls.front().Due > target))
            break;
    }
}

void TWireTimeline::AddAnimation(TWireFloatAni* AAni)
{
    // Restarting a running animation registers it again; one entry keeps it at one tick per round.
    if (std::find(FAnis.begin(), FAnis.end(), AAni) == FAnis.end())
        FAnis.emplace_back(AAni);
    Rearm();
}

void TWireTimeline::RemoveAnimation(TWireFloatAni* AAni)
{
    // Also sweeps out entries whose animation is gone. In the animation's own destructor its
    // QPointer is not yet null, so there the comparison with AAni finds it.
    FAnis.erase(std::remove_if(FAnis.begin(), FAnis.end(),
                               [AAni](const QPointer<TWireFloatAni>& a) { return a.isNull() || a == AAni; }),
                FAnis.end());
    Rearm();
}

int TWireTimeline::RunningAnimationCount() const
{
    return int(std::count_if(FAnis.begin(), FAnis.end(), [](const QPointer<TWireFloatAni>& a) { return !a.isNull(); }));
}

qint64 TWireTimeline::NextAnimationEnd() const
{
    // The maximum stands for "no end", as when all animations loop, and so never wins the minimum
    // in Advance.
    qint64 end = std::numeric_limits<qint64>::max();
    for (const auto& a : FAnis)
        if (a)
            if (const auto e = a->EndTime())
                end = std::min(end, *e);
    return end;
}

void TWireTimeline::Process()
{
    // Re-entrant on purpose: a call may open a modal box, whose loop must keep the
    // animations and the other delays going.
    const qint64 now = Now();
    // Calls that become due meanwhile (a zero delay) run in this round too.
    while (!FCalls.empty() && FCalls.front().Due <= now) {
        // Moved out and erased before it runs: the call may queue or cancel others, or re-enter
        // Process through a nested event loop, and must not be found there a second time.
        TCall call = std::move(FCalls.front());
        FCalls.erase(FCalls.begin());
        if (call.HasOwner && call.Owner.isNull())
            continue;
        // A call that throws a std::exception is logged, so the calls after it and the animations
        // still get their turn.
        try {
            call.Proc();
        } catch (const std::exception& e) {
            TLogger::GetInstance()->Error(QStringLiteral("TWireTimeline.Process: a delayed call failed: ")
                                          + QString::fromUtf8(e.what()));
        }
    }
    // Works on a copy, because a tick can finish an animation and change FAnis, and a finish
    // handler can start others. The copied pointers turn null when an animation is deleted
    // meanwhile.
    const std::vector<QPointer<TWireFloatAni>> anis = FAnis;
    for (const auto& a : anis)
        if (a && a->IsRunning())
            a->Tick(now);
    Rearm();
}

// Sets both timers from the present lists. An overdue call gives a wait of 0; one three hours away
// wakes the timer each hour, and the early rounds find it not due and arm again.
void TWireTimeline::Rearm()
{
    if (FManual) {
        FCallTimer->stop();
        FFrameTimer->stop();
        return;
    }
    if (FCalls.empty())
        FCallTimer->stop();
    else
        FCallTimer->start(int(std::clamp<qint64>(FCalls.front().Due - Now(), 0, KMaxArmMs)));
    if (RunningAnimationCount() > 0) {
        // Starting an active timer would begin its interval again, so frequent calls to Rearm
        // could keep putting off the next frame.
        if (!FFrameTimer->isActive())
            FFrameTimer->start();
    } else {
        FFrameTimer->stop();
    }
}

// ---- TWireFloatAni ----

namespace {

struct TAniProp {
    const char* Name;
    double (*Read)(TWireComponent*);
    void (*Write)(TWireComponent*, double);
};

// Reading, writing and the check for a valid name all go through this table, so a new animatable
// property needs just one row here.
const TAniProp KAniProps[] = {
    {"Position.X", [](TWireComponent* c) { return double(c->X()); }, [](TWireComponent* c, double v) { c->SetX(float(v)); }},
    {"Position.Y", [](TWireComponent* c) { return double(c->Y()); }, [](TWireComponent* c, double v) { c->SetY(float(v)); }},
    {"Width", [](TWireComponent* c) { return double(c->Width()); }, [](TWireComponent* c, double v) { c->SetWidth(float(v)); }},
    {"Height", [](TWireComponent* c) { return double(c->Height()); }, [](TWireComponent* c, double v) { c->SetHeight(float(v)); }},
    {"Scale.X", [](TWireComponent* c) { return double(c->ScaleX()); }, [](TWireComponent* c, double v) { c->SetScaleX(float(v)); }},
    {"Scale.Y", [](TWireComponent* c) { return double(c->ScaleY()); }, [](TWireComponent* c, double v) { c->SetScaleY(float(v)); }},
    {"RotateAngle", [](TWireComponent* c) { return double(c->RotateAngle()); },
     [](TWireComponent* c, double v) { c->SetRotateAngle(float(v)); }},
    {"Opacity", [](TWireComponent* c) { return c->opacity(); }, [](TWireComponent* c, double v) { c->setOpacity(v); }},
};

const TAniProp* FindAniProp(const QString& AName)
{
    for (const TAniProp& p : KAniProps)
        if (AName.compare(QLatin1String(p.Name), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

} // namespace

TWireFloatAni::TWireFloatAni(TWireComponent* ATarget) : QObject(ATarget) {}

TWireFloatAni::TWireFloatAni(QObject* AParent, std::function<double()> ARead, std::function<void(double)> AWrite)
    : QObject(AParent), FRead(std::move(ARead)), FWrite(std::move(AWrite))
{
}

std::optional<double> TWireFloatAni::Read() const
{
    if (FRead)
        return FRead();
    return ReadProperty(Target(), PropertyName);
}

void TWireFloatAni::Write(double AValue)
{
    if (FWrite)
        FWrite(AValue);
    else
        WriteProperty(Target(), PropertyName, AValue);
}

// Marking the run as reported keeps it silent. FStarted stays set, so a later Ternimate does not
// report it either.
void TWireFloatAni::Stop()
{
    FRunning = false;
    FReported = true;
    if (GTimeline)
        GTimeline->RemoveAnimation(this);
}

TWireFloatAni::~TWireFloatAni()
{
    if (GTimeline)
        GTimeline->RemoveAnimation(this);
}

bool TWireFloatAni::IsAnimatableProperty(const QString& APropName)
{
    return FindAniProp(APropName) != nullptr;
}

std::optional<double> TWireFloatAni::ReadProperty(TWireComponent* ACom, const QString& APropName)
{
    const TAniProp* p = FindAniProp(APropName);
    if (!p || !ACom)
        return std::nullopt;
    return p->Read(ACom);
}

void TWireFloatAni::WriteProperty(TWireComponent* ACom, const QString& APropName, double AValue)
{
    if (const TAniProp* p = FindAniProp(APropName); p && ACom)
        p->Write(ACom, AValue);
}

TWireComponent* TWireFloatAni::Target() const
{
    return qobject_cast<TWireComponent*>(parent());
}

// Does nothing without a target or a write function. Starting again during a run begins a new one
// from the present value or StartValue, with no finish report for the run cut short.
void TWireFloatAni::Start()
{
    if (!FWrite && !Target())
        return;
    // The start value is read now, after the command's delay, not when it was parsed.
    FFrom = StartFromCurrent ? Read().value_or(StartValue) : StartValue;
    FIsFinishByTernimate = false;
    FReported = false;
    FStarted = true;
    FRunning = true;
    FStartTime = TWireTimeline::Instance()->Now();
    Write(FFrom);
    // A run without duration ends inside Start, even when set to loop, so Finished must be
    // connected before. With AutoReverse it ends on the value it began with.
    if (DurationMs <= 0) {
        Finish(AutoReverse ? FFrom : StopValue);
        return;
    }
    TWireTimeline::Instance()->AddAnimation(this);
}

std::optional<qint64> TWireFloatAni::EndTime() const
{
    if (!FRunning || Loop)
        return std::nullopt;
    // The way back doubles the time: a reversing 200 ms run started at 1000 ends at 1400.
    return FStartTime + qint64(DurationMs) * (AutoReverse ? 2 : 1);
}

// From 0 to 100 in 200 ms, linear and reversing: at 250 ms the local time folds back to 400 - 250
// = 150, giving 75. Looping without reverse, 450 ms is 50 ms into the third round, giving 25.
double TWireFloatAni::ValueAt(qint64 AElapsed) const
{
    const qint64 d = std::max(1, DurationMs);
    const qint64 cycle = AutoReverse ? 2 * d : d;
    qint64 local = Loop ? AElapsed % cycle : std::min(AElapsed, cycle);
    // The way back of an auto-reversing run plays the easing backwards.
    const bool back = AutoReverse && local > d;
    if (back)
        local = cycle - local;
    // Only the progress is clamped. Back and elastic easings may still carry the value past either
    // end.
    const double progress = std::clamp(double(local) / double(d), 0.0, 1.0);
    return FFrom + (StopValue - FFrom) * Easing.valueForProgress(progress);
}

void TWireFloatAni::Tick(qint64 ANow)
{
    if (!FRunning)
        return;
    const qint64 elapsed = ANow - FStartTime;
    // The end is tested first so that the last write is the exact end value, however late the
    // frame comes.
    if (const auto end = EndTime(); end && ANow >= *end) {
        Finish(AutoReverse ? FFrom : StopValue);
        return;
    }
    Write(ValueAt(elapsed));
}

void TWireFloatAni::Ternimate()
{
    // Set before Finish, so that a handler of Finished can already tell a termination from a
    // normal end.
    FIsFinishByTernimate = true;
    if (FRunning) {
        Finish(Loop ? StopValue : (AutoReverse ? FFrom : StopValue));
        return;
    }
    // Idle: only one that never reported this run (or never ran) reports now.
    if (FStarted)
        return;
    FReported = true;
    emit Finished(this);
}

// The order lets a handler start the animation again: it leaves the timeline and is marked
// reported before the signal, so nothing here undoes the new run afterwards.
void TWireFloatAni::Finish(double AFinalValue)
{
    FRunning = false;
    if (GTimeline)
        GTimeline->RemoveAnimation(this);
    Write(AFinalValue);
    if (FReported)
        return;
    FReported = true;
    emit Finished(this);
}

QEasingCurve ToInterpolationType(int AValue, bool AOut)
{
    switch (AValue) {
    case 2:
        return AOut ? QEasingCurve::OutCirc : QEasingCurve::InCirc;
    case 3:
        return AOut ? QEasingCurve::OutBack : QEasingCurve::InBack;
    case 4:
        return AOut ? QEasingCurve::OutElastic : QEasingCurve::InElastic;
    case 5:
        return AOut ? QEasingCurve::OutBounce : QEasingCurve::InBounce;
    default:
        return QEasingCurve::Linear;
    }
}

QString ToAnimationPropName(const QString& AName)
{
    static const std::pair<const char*, const char*> KNames[] = {
        {"X", "Position.X"}, {"Y", "Position.Y"}, {"ScaleX", "Scale.X"}, {"ScaleY", "Scale.Y"}, {"Alpha", "Opacity"}};
    for (const auto& [from, to] : KNames)
        if (AName.compare(QLatin1String(from), Qt::CaseInsensitive) == 0)
            return QLatin1String(to);
    // Other names pass unchanged, so "Width" or an already converted "Position.X" may be given
    // too.
    return AName;
}
#include "moc_UWireTimeline.cpp"
