#pragma once
// Small building blocks many managers are made of: objects that implement
// interfaces while their owner decides their lifetime, and the observer pattern
// for notices such as a change of the display language.
#include <memory>
#include <vector>

// The base of message objects handed to observers (and to message listeners).
class TMessageBase {
public:
    virtual ~TMessageBase() = default;
};

// Implements interfaces without reference counting: whoever made it frees it.
// Asking whether it offers an interface is a dynamic_cast (see Supports).
class TCommonInterfaced {
public:
    TCommonInterfaced() = default;
    virtual ~TCommonInterfaced() = default;
    TCommonInterfaced(const TCommonInterfaced&) = delete;
    TCommonInterfaced& operator=(const TCommonInterfaced&) = delete;
};

// True (and the interface in `out`) when the object implements the interface I.
template <class I, class T>
bool Supports(T* object, I*& out)
{
    out = dynamic_cast<I*>(object);
    return out != nullptr;
}

class IObserver {
public:
    virtual ~IObserver() = default;
    // The observer reads the message and never frees it.
    virtual void DoObserverNotify(TMessageBase* message) = 0;
};

// Observers are not owned: one unregisters itself before it goes away.
class IObservable {
public:
    virtual ~IObservable() = default;
    virtual void RegObserver(IObserver* observer) = 0;
    virtual void UnRegObserver(IObserver* observer) = 0;
    // Calls the observers in registration order; frees the message afterwards when
    // `dispose` is set, also when an observer fails (the failure goes on to the caller).
    virtual void NotifyObservers(TMessageBase* message, bool dispose) = 0;
    virtual int GetObserverCount() = 0;
};

class TTavrenObservable : public IObservable {
public:
    void RegObserver(IObserver* observer) override;
    void UnRegObserver(IObserver* observer) override;
    void NotifyObservers(TMessageBase* message, bool dispose) override;
    int GetObserverCount() override { return int(FObservers.size()); }

private:
    std::vector<IObserver*> FObservers;
};

std::shared_ptr<IObservable> CreateObservable();

// The base of objects that hold a panel's saved state.
class TAbstractMemento {
public:
    virtual ~TAbstractMemento() = default;
};
