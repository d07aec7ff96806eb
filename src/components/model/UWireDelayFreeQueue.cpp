/*
 * Deletes objects some time after they were handed over, so that removing them costs little at
 * once. A push appends a batch and restarts the timer, each tick deletes from the front of the
 * list, and the timer stops when nothing waits. Entries are guarded pointers: an object destroyed
 * elsewhere in the meantime reads as null and its delete does nothing.
 */
#include "components/model/UWireDelayFreeQueue.h"

#include <QTimer>

#include "Tavren/Tavren.Logger.h"

TWireComponentDelayFreeQueue::TWireComponentDelayFreeQueue(QObject* AOwner) : QObject(AOwner), FTimer(new QTimer(this))
{
    FTimer->setInterval(FDelayFreeTime);
    connect(FTimer, &QTimer::timeout, this, &TWireComponentDelayFreeQueue::Tick);
}

TWireComponentDelayFreeQueue::~TWireComponentDelayFreeQueue()
{
    Clear();
    FTimer->stop();
}

void TWireComponentDelayFreeQueue::SetDelayFreeTime(int AValue)
{
    if (AValue == FDelayFreeTime)
        return;
    FDelayFreeTime = AValue;
    FTimer->setInterval(AValue);
}

void TWireComponentDelayFreeQueue::PushDelayFreeQueue(const std::vector<QObject*>& AList)
{
    if (AList.empty())
        return;
    std::vector<QPointer<QObject>> batch;
    batch.reserve(AList.size());
    for (QObject* o : AList)
        batch.emplace_back(o);
    FInstanceList.push_back(std::move(batch));
    // Starting a running timer begins its interval again, so each push also puts off the next
    // tick.
    FTimer->start();
}

void TWireComponentDelayFreeQueue::FreeOldest()
{
    // The batch leaves the list before any delete runs, so a destructor that pushes more objects
    // cannot disturb the one being walked.
    std::vector<QPointer<QObject>> batch = std::move(FInstanceList.front());
    FInstanceList.erase(FInstanceList.begin());
    for (QPointer<QObject>& o : batch)
        delete o.data();
}

void TWireComponentDelayFreeQueue::Tick()
{
    if (!FInstanceList.empty()) {
        FreeOldest();
        TLogger::GetInstance()->Trace(QStringLiteral("TWireComponentDelayFreeQueue free one, Count = %1").arg(FInstanceList.size()));
    }
    // With five batches waiting, the step above frees one and this loop two more, leaving two.
    while (FInstanceList.size() > 2)
        FreeOldest();
    if (FInstanceList.empty())
        FTimer->stop();
    else if (!FTimer->isActive())
        FTimer->start();
}

void TWireComponentDelayFreeQueue::Clear()
{
    // Stops the timer on every way out, even when a destructor run by the loop pushed a batch and
    // started it again.
    struct StopAtEnd {
        QTimer* T;
        ~StopAtEnd() { T->stop(); }
    } stop{FTimer};
    while (!FInstanceList.empty())
        FreeOldest();
}

#include "moc_UWireDelayFreeQueue.cpp"
