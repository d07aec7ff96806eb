#pragma once
// The test's own measure of whether the window stays responsive: a timer on the main
// thread that fires every few milliseconds and keeps the longest gap between two of its
// firings (nested event loops of dialogs count: their events run the timer too).
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace testsupport {

class StallProbe {
public:
    StallProbe()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 now = FClock.elapsed();
            FLongest = qMax(FLongest, now - FLast);
            FLast = now;
        });
        Restart();
    }
    // Measures afresh from now.
    void Restart()
    {
        FClock.start();
        FLast = 0;
        FLongest = 0;
        FTimer.start();
    }
    // The longest the main thread went without running its events, in milliseconds, up
    // to now.
    qint64 LongestMs() const { return qMax(FLongest, FClock.elapsed() - FLast); }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
};

// Generous for a loaded machine of two cores; a reply read on the main thread, a quadratic
// parse or a synchronous wait for the network goes far beyond it.
inline constexpr qint64 KMaxWindowStallMs = 4000;

} // namespace testsupport
