#pragma once
// The clock of the interaction player and the preview: one-shot delayed calls and the
// frames of the float animations, in time order. In the program it follows real time;
// tests switch it to manual time and advance it themselves, so nothing waits for real.
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QTimer;
class TWireComponent;
class TWireFloatAni;

class TWireTimeline : public QObject {
    Q_OBJECT
public:
    // The process's timeline, made on first use on the main thread and freed with the
    // application object.
    static TWireTimeline* Instance();
    // The timeline when it exists (null after the application object went), for clean-up
    // that must not make a new one.
    static TWireTimeline* Existing();

    // Milliseconds since the timeline was made (or the manual time).
    qint64 Now() const;
    // Runs the call once, ADelayMs from now (0: at the next processing, never inside this
    // call); dropped when AOwner, when given, is destroyed first. Gives an id for Cancel.
    quint64 CallLater(qint64 ADelayMs, std::function<void()> AProc, QObject* AOwner = nullptr);
    void Cancel(quint64 AId);
    bool IsPending(quint64 AId) const;
    int PendingCount() const { return int(FCalls.size()); }

    // Manual time (tests): nothing runs until Advance, which steps through due calls,
    // animation frames and animation ends in time order.
    void SetManual(bool AManual);
    bool IsManual() const { return FManual; }
    void Advance(qint64 AMs);

    // Animations register while they run.
    void AddAnimation(TWireFloatAni* AAni);
    void RemoveAnimation(TWireFloatAni* AAni);
    int RunningAnimationCount() const;

    // Frame interval of the animations.
    static constexpr int KFrameMs = 16;

private:
    explicit TWireTimeline(QObject* AParent = nullptr);
    struct TCall {
        quint64 Id = 0;
        qint64 Due = 0;
        std::function<void()> Proc;
        QPointer<QObject> Owner;
        bool HasOwner = false;
    };
    // Runs what is due at the current time, then one frame of every running animation.
    void Process();
    void Rearm();
    qint64 NextAnimationEnd() const;

    std::vector<TCall> FCalls; // sorted by due time, then id
    std::vector<QPointer<TWireFloatAni>> FAnis;
    QTimer* FCallTimer;
    QTimer* FFrameTimer;
    QElapsedTimer FElapsed;
    bool FManual = false;
    qint64 FManualNow = 0;
    quint64 FNextId = 1;
};

// One float property of a component animated from a start to a stop value. It is a child
// of the component, so it goes with it. Properties are named as the stored commands name
// them: "Position.X", "Position.Y", "Width", "Height", "Scale.X", "Scale.Y",
// "RotateAngle", "Opacity".
class TWireFloatAni : public QObject {
    Q_OBJECT
public:
    explicit TWireFloatAni(TWireComponent* ATarget);
    // An animation of any value, read and written through the two calls; it goes with its
    // parent.
    TWireFloatAni(QObject* AParent, std::function<double()> ARead, std::function<void(double)> AWrite);
    ~TWireFloatAni() override;

    // Whether the name is one of the animatable properties above.
    static bool IsAnimatableProperty(const QString& APropName);
    static std::optional<double> ReadProperty(TWireComponent* ACom, const QString& APropName);
    static void WriteProperty(TWireComponent* ACom, const QString& APropName, double AValue);

    QString PropertyName;
    int DurationMs = 200;
    bool StartFromCurrent = true;
    double StartValue = 0;
    double StopValue = 0;
    QEasingCurve Easing{QEasingCurve::Linear};
    bool AutoReverse = false;
    bool Loop = false;

signals:
    // Called once per run when the animation ends, is stopped by Ternimate, or is asked to
    // end while idle.
    void Finished(TWireFloatAni*);

public:
    bool IsRunning() const { return FRunning; }
    bool IsFinishByTernimate() const { return FIsFinishByTernimate; }
    TWireComponent* Target() const;

    void Start();
    // Stops where it is, without a finish report.
    void Stop();
    // Ends the animation early: a finite one jumps to its end, a looping one takes its
    // stop value; either way the finish is reported, flagged as a termination.
    void Ternimate();
    // One frame at the timeline's time.
    void Tick(qint64 ANow);
    // The timeline time at which the running animation ends; none when it loops.
    std::optional<qint64> EndTime() const;

private:
    double ValueAt(qint64 AElapsed) const;
    std::optional<double> Read() const;
    void Write(double AValue);
    std::function<double()> FRead;
    std::function<void(double)> FWrite;
    void Finish(double AFinalValue);

    bool FRunning = false;
    bool FReported = true;
    bool FStarted = false;
    bool FIsFinishByTernimate = false;
    qint64 FStartTime = 0;
    double FFrom = 0;
};

// The easing of an "AniInterpolation" value (2 circular, 3 back, 4 elastic, 5 bounce,
// else linear), in or out.
QEasingCurve ToInterpolationType(int AValue, bool AOut);
// The property name an animation uses for a command's name ("X" gives "Position.X").
QString ToAnimationPropName(const QString& AName);
