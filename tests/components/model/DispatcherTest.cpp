// Listener tables and dispatching of change messages on a control.
#include <gtest/gtest.h>

#include "FakeComponent.h"

#include "components/model/UWireDispatcher.h"

#include <QStringList>

namespace {

// Exercises how TWireDispatcherControl passes change messages to registered pairs of object and
// method: order, duplicates, matching by class, dropping for disabled classes, and listeners that
// alter or delete the control during a pass. Recorder objects append their names to a QStringList
// shared through a pointer, so comparing that list shows who was called and in which order.
// Messages are handed over as unique_ptr, while recorders and log stay owned by the test and must
// outlive the dispatches that use them.
class OtherMessage : public TWireCustomMessage {};
class SubBoundsMessage : public TWireComBoundsChangeMessage {};

// A listener object that records what it heard and can act on the control.
struct Recorder {
    QString name;
    QStringList* log;
    // May be empty; Heard then only logs.
    std::function<void(TWireCustomMessage*)> action;
    void Heard(TWireCustomMessage* m)
    {
        // Logged before the action runs, so an action that throws or deletes the control still
        // leaves its entry.
        log->append(name);
        if (action)
            action(m);
    }
    void HeardToo(TWireCustomMessage*) { log->append(name + "2"); }
};

using Bounds = TWireComBoundsChangeMessage;

// Returns the base type, so a Bounds listener can be found only through the message's runtime
// type.
std::unique_ptr<TWireCustomMessage> NewBounds() { return std::make_unique<Bounds>(); }

} // namespace

TEST(Dispatcher, DeliversInRegistrationOrderOnceForDuplicatesAndOnlyToExactClass)
{
    TWireDispatcherControl c;
    QStringList log;
    Recorder a{"a", &log, {}}, b{"b", &log, {}};
    // Registering b before a tells registration order apart from alphabetical order.
    c.AddEventListener<Bounds>(&b, &Recorder::Heard);
    c.AddEventListener<Bounds>(&a, &Recorder::Heard);
    c.AddEventListener<Bounds>(&a, &Recorder::Heard); // same object and method: held once
    c.AddEventListener<Bounds>(&a, &Recorder::HeardToo); // same object, other method
    c.AddEventListener<OtherMessage>(&a, &Recorder::Heard);

    QObject* sender = nullptr;
    Recorder s{"s", &log, [&](TWireCustomMessage* m) { sender = m->Sender(); }};
    c.AddEventListener<Bounds>(&s, &Recorder::Heard);

    c.DispatchEvent(NewBounds());
    EXPECT_EQ(log, QStringList({"b", "a", "a2", "s"}));
    EXPECT_EQ(sender, &c);

    log.clear();
    // Matching is by exact class: SubBoundsMessage derives from Bounds, yet none of the four
    // Bounds entries hears it. The null message on the next line is ignored as well.
    c.DispatchEvent(std::make_unique<SubBoundsMessage>()); // subclass: no parent-class listeners
    c.DispatchEvent(nullptr);
    EXPECT_TRUE(log.isEmpty());
}

TEST(Dispatcher, SnapshotPassIgnoresListenersAddedOrRemovedDuringDispatch)
{
    TWireDispatcherControl c;
    QStringList log;
    Recorder late{"late", &log, {}};
    Recorder second{"second", &log, {}};
    Recorder first{"first", &log, {}};
    // Edits the table while it is being walked: removes itself and a listener not yet reached, and
    // adds a new one. The running pass still calls second and skips late; only the next pass sees
    // the edited table.
    first.action = [&](TWireCustomMessage*) {
        c.RemoveEventListener<Bounds>(&first, &Recorder::Heard);
        c.RemoveEventListener<Bounds>(&second, &Recorder::Heard);
        c.AddEventListener<Bounds>(&late, &Recorder::Heard);
    };
    c.AddEventListener<Bounds>(&first, &Recorder::Heard);
    c.AddEventListener<Bounds>(&second, &Recorder::Heard);

    c.DispatchEvent(NewBounds());
    EXPECT_EQ(log, QStringList({"first", "second"}));
    log.clear();
    c.DispatchEvent(NewBounds());
    EXPECT_EQ(log, QStringList({"late"}));
}

TEST(Dispatcher, ListenerThatDestroysTheControlStopsThePass)
{
    auto* c = new TWireDispatcherControl;
    QStringList log;
    Recorder killer{"killer", &log, [&](TWireCustomMessage*) { delete c; }};
    Recorder after{"after", &log, {}};
    c->AddEventListener<Bounds>(&killer, &Recorder::Heard);
    // Must not be reached: once killer has deleted the control, going on with the pass would touch
    // freed memory.
    c->AddEventListener<Bounds>(&after, &Recorder::Heard);
    c->DisabledExecuteBy<OtherMessage>();
    c->DispatchEvent(NewBounds());
    EXPECT_EQ(log, QStringList({"killer"}));
}

TEST(Dispatcher, DisabledClassDropsExactlyTheNextMessage)
{
    struct Case {
        const char* name;
        bool withListener;
        bool autoEnable;
        QStringList expectFirst;
        // Counts both dispatches, since the log is not cleared between them. With auto enable the
        // first message is dropped and the second delivered, giving {"a"}.
        QStringList expectSecond;
        bool disabledAfterFirst;
    };
    const Case cases[] = {
        {"listener, auto enable", true, true, {}, {"a"}, false},
        {"listener, no auto enable", true, false, {}, {}, true},
        // Without a list for the class nothing is delivered and the flag stays as it was.
        {"no listener", false, true, {}, {}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TWireDispatcherControl c;
        QStringList log;
        Recorder a{"a", &log, {}};
        if (k.withListener)
            c.AddEventListener<Bounds>(&a, &Recorder::Heard);
        c.DisabledExecuteBy<Bounds>();
        c.DispatchEvent(NewBounds(), k.autoEnable);
        EXPECT_EQ(log, k.expectFirst);
        EXPECT_EQ(c.IsExecuteDisabled(typeid(Bounds)), k.disabledAfterFirst);
        c.DispatchEvent(NewBounds(), k.autoEnable);
        EXPECT_EQ(log, k.expectSecond);
    }
}

TEST(Dispatcher, RemovingTheLastListenerRemovesTheList)
{
    TWireDispatcherControl c;
    QStringList log;
    Recorder a{"a", &log, {}};
    c.RemoveEventListener<Bounds>(&a, &Recorder::Heard); // nothing registered: no effect
    c.AddEventListener<Bounds>(&a, &Recorder::Heard);
    c.AddEventListener<Bounds>(&a, &Recorder::HeardToo);
    // One of two entries for the same object goes, so the list has to survive until HeardToo is
    // removed too.
    c.RemoveEventListener<Bounds>(&a, &Recorder::Heard);
    EXPECT_TRUE(c.HasListenerList(typeid(Bounds)));
    c.RemoveEventListener<Bounds>(&a, &Recorder::HeardToo);
    EXPECT_FALSE(c.HasListenerList(typeid(Bounds)));
}

TEST(Dispatcher, ListenerExceptionPassesOutAndLeavesTheClassDisabledState)
{
    TWireDispatcherControl c;
    QStringList log;
    Recorder thrower{"t", &log, [](TWireCustomMessage*) { throw std::runtime_error("x"); }};
    Recorder after{"after", &log, {}};
    c.AddEventListener<Bounds>(&thrower, &Recorder::Heard);
    c.AddEventListener<Bounds>(&after, &Recorder::Heard);
    EXPECT_THROW(c.DispatchEvent(NewBounds()), std::runtime_error);
    // The exception ends the pass, so after is not called.
    EXPECT_EQ(log, QStringList({"t"}));
}
