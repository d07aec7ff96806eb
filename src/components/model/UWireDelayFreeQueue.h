#pragma once
// Components removed from a page are freed later, in batches: each tick of the queue's
// timer frees the oldest batch, and never more than two batches wait after a tick.
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QTimer;

class TWireComponentDelayFreeQueue : public QObject {
    Q_OBJECT
public:
    explicit TWireComponentDelayFreeQueue(QObject* AOwner = nullptr);
    ~TWireComponentDelayFreeQueue() override;

    // Queues the objects as one batch; the queue owns them from now on.
    void PushDelayFreeQueue(const std::vector<QObject*>& AList);
    void Clear();
    int DelayFreeTime() const { return FDelayFreeTime; }
    void SetDelayFreeTime(int AValue);
    int BatchCount() const { return int(FInstanceList.size()); }
    QTimer* Timer() const { return FTimer; }
    // One timer step (the timer calls it; tests call it instead of waiting).
    void Tick();

private:
    void FreeOldest();

    QTimer* FTimer;
    int FDelayFreeTime = 3000;
    std::vector<std::vector<QPointer<QObject>>> FInstanceList;
};
