/*
 * Keeps a list of listeners and a disabled flag for each message class, and calls the listeners
 * directly, in the order they were added, before DispatchEvent returns. A listener may change the
 * lists or destroy the control during the pass, so the pass works on a copy and checks after each
 * call that the control still stands.
 */
#include "components/model/UWireDispatcher.h"
#include "Libs/KvComs/UPromptRoutines.h"

#include <QPointer>

TWireDispatcherControl::TWireDispatcherControl(QGraphicsItem* AOwner) : QGraphicsObject(AOwner) {}

TWireDispatcherControl::~TWireDispatcherControl()
{
    SetDestroying(this);
    FMessageEventDictionary.clear();
    FMessageStateDictionary.clear();
    ClearDestroying(this);
}

void TWireDispatcherControl::AddEventListener(std::type_index AMessageClass, const TWireCustomMessageEvent& AEvent)
{
    QList<TWireCustomMessageEvent>& list = FMessageEventDictionary[AMessageClass];
    // Adding the same object and method twice keeps one entry, so the listener is called once per
    // message.
    if (!list.contains(AEvent))
        list.append(AEvent);
}

void TWireDispatcherControl::RemoveEventListener(std::type_index AMessageClass, const TWireCustomMessageEvent& AEvent)
{
    auto it = FMessageEventDictionary.find(AMessageClass);
    if (it == FMessageEventDictionary.end())
        return;
    const qsizetype i = it->indexOf(AEvent);
    if (i >= 0)
        it->removeAt(i);
    // Dropping the empty list keeps HasListenerList truthful and lets a dispatch for this class
    // return early.
    if (it->isEmpty())
        FMessageEventDictionary.erase(it);
}

void TWireDispatcherControl::DispatchEvent(std::unique_ptr<TWireCustomMessage> AMessage, bool AutoEnabledAfterExecute)
{
    // Delivery is immediate and to every listener: none waits for another to be freed,
    // and listeners must hear every change.
    if (!AMessage)
        return;
    AMessage->FSender = this;
    // Typeid on the dereferenced message gives its derived class, which is the key the listeners
    // registered under.
    const std::type_index cls(typeid(*AMessage));
    const auto it = FMessageEventDictionary.constFind(cls);
    if (it == FMessageEventDictionary.constEnd())
        return;
    const bool disabled = FMessageStateDictionary.value(cls, false);
    // Turns null if a listener deletes this control, which the loop tests before touching any
    // member.
    QPointer<TWireDispatcherControl> self(this);
    if (!disabled) {
        // A snapshot: listeners added or removed during the pass do not change it.
        const QList<TWireCustomMessageEvent> snapshot = *it;
        for (const TWireCustomMessageEvent& ev : snapshot) {
            if (!ev.IsAssigned())
                continue;
            ev.Call(AMessage.get());
            if (!self || IsDestroying(self.data()))
                return; // the control is going: touch nothing of it any more
        }
    }
    // By default a disabled class is skipped for one dispatch and then enabled again; pass false
    // to leave the flag as it is.
    if (AutoEnabledAfterExecute && self && !IsDestroying(this))
        FMessageStateDictionary[cls] = false;
}

void TWireDispatcherControl::DisabledExecuteBy(std::type_index AMessageClass)
{
    FMessageStateDictionary[AMessageClass] = true;
}

void TWireDispatcherControl::EnabledExecuteBy(std::type_index AMessageClass)
{
    FMessageStateDictionary[AMessageClass] = false;
}

#include "moc_UWireDispatcher.cpp"
