/*
 * Checks how an observable calls its observers and how an interface is found on an object at run
 * time. Recording observers append their names to one shared log, so a single comparison shows who
 * was called, in which order and how often. Messages count their own live instances, which shows
 * when the observable has freed one. The observers are locals declared before the observable that
 * lists them by address, so they outlive it.
 */
#include <gtest/gtest.h>
#include "Tavren/Tavren.Types.h"

#include <functional>
#include <stdexcept>

namespace {

// Adds one to an outside counter while it lives, so a count back at 0 proves the destructor ran.
class TCountedMessage : public TMessageBase {
public:
    explicit TCountedMessage(int* alive) : FAlive(alive) { ++*FAlive; }
    ~TCountedMessage() override { --*FAlive; }

private:
    int* FAlive;
};

// Records its calls in a shared log and runs an optional action on each.
class TRecordingObserver : public IObserver {
public:
    TRecordingObserver(QString name, QStringList* log) : FName(std::move(name)), FLog(log) {}
    std::function<void()> OnNotify;
    void DoObserverNotify(TMessageBase*) override
    {
        *FLog << FName;
        // The name is logged before the action, so a throwing observer still leaves its trace. An
        // empty std::function must not be called, since that throws std::bad_function_call.
        if (OnNotify)
            OnNotify();
    }

private:
    QString FName;
    QStringList* FLog;
};

TEST(Observable, RegistrationOrderDuplicatesAndMissingObservers)
{
    QStringList log;
    TRecordingObserver a(QStringLiteral("a"), &log), b(QStringLiteral("b"), &log), c(QStringLiteral("c"), &log);
    auto subject = CreateObservable();
    subject->RegObserver(&b);
    subject->RegObserver(&a);
    subject->RegObserver(&b); // already there
    subject->RegObserver(nullptr);
    subject->RegObserver(&c);
    EXPECT_EQ(subject->GetObserverCount(), 3);
    subject->NotifyObservers(nullptr, false);
    EXPECT_EQ(log, QStringList({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));

    subject->UnRegObserver(&a);
    subject->UnRegObserver(&a); // not listed any more
    subject->UnRegObserver(nullptr);
    log.clear();
    subject->NotifyObservers(nullptr, false);
    EXPECT_EQ(log, QStringList({QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(Observable, TheMessageIsFreedWhenAskedEvenWhenAnObserverFails)
{
    int alive = 0;
    QStringList log;
    TRecordingObserver ok(QStringLiteral("ok"), &log), failing(QStringLiteral("failing"), &log);
    failing.OnNotify = [] { throw std::runtime_error("observer failed"); };
    auto subject = CreateObservable();

    // With nobody registered the message must still be freed, as the caller has given it up.
    subject->NotifyObservers(new TCountedMessage(&alive), true); // no observers
    EXPECT_EQ(alive, 0);

    subject->RegObserver(&ok);
    auto* kept = new TCountedMessage(&alive);
    subject->NotifyObservers(kept, false);
    EXPECT_EQ(alive, 1); // not disposed: still the caller's
    delete kept;

    // failing is registered after ok; its exception must reach the caller, and the message must be
    // gone all the same.
    subject->RegObserver(&failing);
    EXPECT_THROW(subject->NotifyObservers(new TCountedMessage(&alive), true), std::runtime_error);
    EXPECT_EQ(alive, 0);
}

TEST(Observable, ChangesDuringANotification)
{
    QStringList log;
    TRecordingObserver a(QStringLiteral("a"), &log), b(QStringLiteral("b"), &log), c(QStringLiteral("c"), &log),
        late(QStringLiteral("late"), &log);
    auto subject = CreateObservable();
    subject->RegObserver(&a);
    subject->RegObserver(&b);
    subject->RegObserver(&c);

    // a registers a newcomer and withdraws b and itself: nobody twice, nobody past the end.
    a.OnNotify = [&] {
        // late joins during the walk and is first called in the next one, while b is dropped
        // before its turn. The log therefore reads a, c.
        subject->RegObserver(&late);
        subject->UnRegObserver(&b);
        subject->UnRegObserver(&a);
    };
    subject->NotifyObservers(nullptr, false);
    EXPECT_EQ(log, QStringList({QStringLiteral("a"), QStringLiteral("c")}));

    log.clear();
    subject->NotifyObservers(nullptr, false);
    EXPECT_EQ(log, QStringList({QStringLiteral("c"), QStringLiteral("late")}));

    // The last observer withdraws everybody while the list is walked.
    log.clear();
    // late is called last, after c, so it empties the list at the very end of the walk.
    late.OnNotify = [&] {
        subject->UnRegObserver(&c);
        subject->UnRegObserver(&late);
    };
    subject->NotifyObservers(nullptr, false);
    EXPECT_EQ(log, QStringList({QStringLiteral("c"), QStringLiteral("late")}));
    EXPECT_EQ(subject->GetObserverCount(), 0);
}

class IGreeter {
public:
    virtual ~IGreeter() = default;
    virtual QString Greet() = 0;
};

class TGreeter : public TCommonInterfaced, public IGreeter {
public:
    QString Greet() override { return QStringLiteral("hello"); }
};

TEST(CommonInterfaced, SupportsAnswersByImplementedInterface)
{
    TGreeter greeter;
    TCommonInterfaced* base = &greeter;
    IGreeter* asGreeter = nullptr;
    ASSERT_TRUE(Supports(base, asGreeter));
    EXPECT_EQ(asGreeter->Greet(), QStringLiteral("hello"));
    TCommonInterfaced plain;
    // asGreeter still points to greeter here, so the next check shows that a failed query resets
    // it to null.
    EXPECT_FALSE(Supports(&plain, asGreeter));
    EXPECT_EQ(asGreeter, nullptr);
}

} // namespace
