#pragma once
// The application's message bus: one list of listeners per message class. A listener
// belongs to an owner object and is called until it is removed or the owner is destroyed.
// Main thread only.
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

template <class TMessage>
class TWireMessageBus {
public:
    using TListener = std::function<void(const TMessage&)>;

    // One listener per owner: subscribing again replaces it.
    static void Subscribe(QObject* AOwner, TListener AListener)
    {
        Unsubscribe(AOwner);
        Listeners().push_back(TEntry{AOwner, AOwner, std::move(AListener)});
    }

    static void Unsubscribe(QObject* AOwner)
    {
        std::erase_if(Listeners(), [AOwner](const TEntry& e) { return e.Key == AOwner || !e.Owner; });
    }

    static void Broadcast(const TMessage& AMessage)
    {
        // Listeners may subscribe or unsubscribe while they are told.
        const std::vector<TEntry> snapshot = Listeners();
        for (const TEntry& e : snapshot)
            if (e.Owner && e.Listener && IsSubscribed(e.Key))
                e.Listener(AMessage);
        std::erase_if(Listeners(), [](const TEntry& e) { return !e.Owner; });
    }

    static bool IsSubscribed(const QObject* AOwner)
    {
        for (const TEntry& e : Listeners())
            if (e.Key == AOwner && e.Owner)
                return true;
        return false;
    }

private:
    struct TEntry {
        QPointer<QObject> Owner;
        const QObject* Key;
        TListener Listener;
    };
    static std::vector<TEntry>& Listeners()
    {
        static std::vector<TEntry> list;
        return list;
    }
};
