#pragma once
// A closure handed to another thread through Qt's event queue (a queued call).
//
// Qt orders the hand-over with locks of its own, which ThreadSanitizer cannot see (Qt is
// not built with it): the closure, written on the posting thread and run on the
// receiving one, reads there as a race. Under ThreadSanitizer the closure tells the tool
// of that order itself: once it sits where it will be run from, it releases its own
// address, and it acquires that address before it runs or goes. It releases it again
// once it ran, for Qt's call object goes with whichever thread lets go of it last, which
// may be the posting one. Without ThreadSanitizer QueueCall is a plain queued
// QMetaObject::invokeMethod.
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define WIREFOLD_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define WIREFOLD_THREAD_SANITIZER 1
#endif
#endif

#ifdef WIREFOLD_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace TavrenQueued {

// What one thread wrote before Release(mark) comes, for ThreadSanitizer, before what
// another does after Acquire(mark): for hand-overs ordered by Qt, which the tool cannot see.
inline void Release([[maybe_unused]] const void* mark)
{
#ifdef WIREFOLD_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(mark));
#endif
}

inline void Acquire([[maybe_unused]] const void* mark)
{
#ifdef WIREFOLD_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(mark));
#endif
}

// The closure as Qt keeps it. Qt moves it into its call object last of all (after the
// object's own fields), and a std::function moves or copies it into storage of its own,
// so the release at the end of each move or copy covers every write the posting thread
// made to it. A move or copy may itself run on the receiving thread (QtConcurrent moves
// the closure out of its call object there before it runs it), so it first acquires
// what the one it reads from released.
template <class F>
class THandedOver {
public:
    explicit THandedOver(F proc) : FProc(std::move(proc)) { Placed(); }
    // What is left of the one moved from goes with whichever thread lets go of it.
    THandedOver(THandedOver&& other) : FProc(std::move(Acquired(other).FProc))
    {
        Placed();
        other.Placed();
    }
    // For std::function, which copies what it holds.
    THandedOver(const THandedOver& other) : FProc(Acquired(other).FProc) { Placed(); }
    THandedOver& operator=(const THandedOver&) = delete;
    THandedOver& operator=(THandedOver&&) = delete;
    // Destroyed on either thread, run or not (a call whose context went first never runs).
    ~THandedOver() { Taken(); }

    decltype(auto) operator()()
    {
        struct TRan {
            THandedOver* self;
            ~TRan() { self->Placed(); }
        } ran{this};
        Taken();
        return FProc();
    }

private:
    void Placed() { Release(this); }
    void Taken() const { Acquire(this); }
    template <class T>
    static T& Acquired(T& other)
    {
        other.Taken();
        return other;
    }

    F FProc;
};

} // namespace TavrenQueued

// Runs proc on context's thread from its event loop, after the call returns; dropped
// when context is destroyed first. False when Qt refuses the call (no context).
template <class F>
bool QueueCall(QObject* context, F&& proc)
{
    using TProc = std::decay_t<F>;
    return QMetaObject::invokeMethod(context, TavrenQueued::THandedOver<TProc>(std::forward<F>(proc)),
                                     Qt::QueuedConnection);
}

// Runs work on one of pool's threads. Qt hands it over as it does a queued call, so it is
// told to ThreadSanitizer the same way.
template <class F>
void StartInPool(QThreadPool& pool, F&& work)
{
    pool.start(std::function<void()>(TavrenQueued::THandedOver<std::decay_t<F>>(std::forward<F>(work))));
}

// Runs work on Qt's shared thread pool, then done with work's result on context's thread,
// from its event loop; done is dropped when context goes first. work runs to its end
// regardless and catches what it throws. Qt is told only that the work ended (a finished
// future, which a watcher owned by context hears of): the result waits aside, shared by
// both ends, so whichever end lets go of it last frees it and no thread but the worker
// writes it. Qt's task and watcher hand-overs are invisible to ThreadSanitizer, so the
// worker releases the result's address once it is written and done acquires it.
template <class F, class D>
void RunAside(QObject* context, F&& work, D&& done)
{
    using TWork = std::decay_t<F>;
    using TResult = std::invoke_result_t<TWork&>;
    auto result = std::make_shared<std::optional<TResult>>();
    QFutureInterface<void> promise;
    promise.reportStarted();
    auto* watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, result, done = std::decay_t<D>(std::forward<D>(done))]() mutable {
                         watcher->deleteLater();
                         TavrenQueued::Acquire(result.get());
                         done(std::move(**result));
                     });
    watcher->setFuture(promise.future());
    StartInPool(*QThreadPool::globalInstance(), [promise, result, work = TWork(std::forward<F>(work))]() mutable {
        result->emplace(work());
        TavrenQueued::Release(result.get());
        promise.reportFinished();
    });
}
