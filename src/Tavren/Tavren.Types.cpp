#include "Tavren/Tavren.Types.h"

#include <algorithm>

void TTavrenObservable::RegObserver(IObserver* observer)
{
    if (!observer || std::find(FObservers.begin(), FObservers.end(), observer) != FObservers.end())
        return;
    FObservers.push_back(observer);
}

void TTavrenObservable::UnRegObserver(IObserver* observer)
{
    auto it = std::find(FObservers.begin(), FObservers.end(), observer);
    if (observer && it != FObservers.end())
        FObservers.erase(it);
}

void TTavrenObservable::NotifyObservers(TMessageBase* message, bool dispose)
{
    std::unique_ptr<TMessageBase> owned(dispose ? message : nullptr);
    // The observers of the moment the notice starts: one registered meanwhile waits
    // for the next notice, one withdrawn meanwhile is not called any more, and
    // nobody is called twice.
    const std::vector<IObserver*> snapshot = FObservers;
    for (IObserver* observer : snapshot) {
        if (std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end())
            continue;
        observer->DoObserverNotify(message);
    }
}

std::shared_ptr<IObservable> CreateObservable() { return std::make_shared<TTavrenObservable>(); }
