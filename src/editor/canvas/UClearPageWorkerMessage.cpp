#include "editor/canvas/UClearPageWorkerMessage.h"

#include <QPointer>
#include <vector>

namespace {
struct TEntry {
    QPointer<QObject> Owner;
    const QObject* Key;
    TClearPageWorkerMessage::TListener Listener;
};
// Main thread only, like the page workers that broadcast.
std::vector<TEntry>& Listeners()
{
    static std::vector<TEntry> list;
    return list;
}
} // namespace

void TClearPageWorkerMessage::Subscribe(QObject* AOwner, TListener AListener)
{
    Unsubscribe(AOwner);
    Listeners().push_back(TEntry{AOwner, AOwner, std::move(AListener)});
}

void TClearPageWorkerMessage::Unsubscribe(QObject* AOwner)
{
    std::erase_if(Listeners(), [AOwner](const TEntry& e) { return e.Key == AOwner || !e.Owner; });
}

void TClearPageWorkerMessage::Broadcast(TWirePageWorker* ASender)
{
    const TClearPageWorkerMessage message(ASender);
    // Listeners may unsubscribe while they are told.
    const std::vector<TEntry> snapshot = Listeners();
    for (const TEntry& e : snapshot)
        if (e.Owner && e.Listener)
            e.Listener(message);
    std::erase_if(Listeners(), [](const TEntry& e) { return !e.Owner; });
}
