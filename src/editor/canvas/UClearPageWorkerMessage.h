#pragma once
// Sent to every listener when a page worker takes its page off the canvas (kinds that run
// timers over their pictures stop them).
#include <QObject>
#include <functional>

class TWirePageWorker;

class TClearPageWorkerMessage {
public:
    explicit TClearPageWorkerMessage(TWirePageWorker* ASender) : Sender(ASender) {}
    TWirePageWorker* Sender;

    using TListener = std::function<void(const TClearPageWorkerMessage&)>;
    // The listener is called until it is removed or its owner is destroyed.
    static void Subscribe(QObject* AOwner, TListener AListener);
    static void Unsubscribe(QObject* AOwner);
    static void Broadcast(TWirePageWorker* ASender);
};
