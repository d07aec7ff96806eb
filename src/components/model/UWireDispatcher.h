#pragma once
// Typed change messages on a component: listeners subscribe to one exact message class
// on one control and receive each message of that class the control dispatches.
#include <QGraphicsObject>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>

#include "components/model/UWireDispatchMessage.h"

inline size_t qHash(const std::type_index& AKey, size_t ASeed = 0) noexcept
{
    return std::hash<std::type_index>()(AKey) ^ ASeed;
}

// A listener: a method bound to an object. Two listeners are the same when both the
// object and the method are the same.
struct TWireCustomMessageEvent {
    const void* Object = nullptr;
    QByteArray Method; // identity of the method (its pointer's bytes)
    std::function<void(TWireCustomMessage*)> Call;

    bool operator==(const TWireCustomMessageEvent& o) const { return Object == o.Object && Method == o.Method; }
    bool IsAssigned() const { return bool(Call); }
};

template <typename TObj, typename TMsg>
TWireCustomMessageEvent MakeMessageEvent(TObj* AObject, void (TObj::*AMethod)(TMsg*))
{
    static_assert(std::is_base_of_v<TWireCustomMessage, TMsg>);
    TWireCustomMessageEvent ev;
    ev.Object = AObject;
    ev.Method = QByteArray(reinterpret_cast<const char*>(&AMethod), int(sizeof(AMethod)));
    ev.Method.append(typeid(TObj).name());
    if (AObject && AMethod)
        ev.Call = [AObject, AMethod](TWireCustomMessage* m) { (AObject->*AMethod)(static_cast<TMsg*>(m)); };
    return ev;
}

class TWireDispatcherControl : public QGraphicsObject {
    Q_OBJECT
public:
    explicit TWireDispatcherControl(QGraphicsItem* AOwner = nullptr);
    ~TWireDispatcherControl() override;

    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    void AddEventListener(std::type_index AMessageClass, const TWireCustomMessageEvent& AEvent);
    void RemoveEventListener(std::type_index AMessageClass, const TWireCustomMessageEvent& AEvent);

    template <typename TMsg, typename TObj, typename TArg>
    void AddEventListener(TObj* AObject, void (TObj::*AMethod)(TArg*))
    {
        AddEventListener(std::type_index(typeid(TMsg)), MakeMessageEvent(AObject, AMethod));
    }
    template <typename TMsg, typename TObj, typename TArg>
    void RemoveEventListener(TObj* AObject, void (TObj::*AMethod)(TArg*))
    {
        RemoveEventListener(std::type_index(typeid(TMsg)), MakeMessageEvent(AObject, AMethod));
    }

    // Delivers the message to the listeners of its exact class and frees it.
    void DispatchEvent(std::unique_ptr<TWireCustomMessage> AMessage, bool AutoEnabledAfterExecute = true);

    void DisabledExecuteBy(std::type_index AMessageClass);
    void EnabledExecuteBy(std::type_index AMessageClass);
    template <typename TMsg> void DisabledExecuteBy() { DisabledExecuteBy(std::type_index(typeid(TMsg))); }
    template <typename TMsg> void EnabledExecuteBy() { EnabledExecuteBy(std::type_index(typeid(TMsg))); }

    // For inspection: whether a listener list exists for the class, and whether it is disabled.
    bool HasListenerList(std::type_index AMessageClass) const { return FMessageEventDictionary.contains(AMessageClass); }
    bool IsExecuteDisabled(std::type_index AMessageClass) const { return FMessageStateDictionary.value(AMessageClass, false); }

private:
    QHash<std::type_index, QList<TWireCustomMessageEvent>> FMessageEventDictionary;
    QHash<std::type_index, bool> FMessageStateDictionary;
};
