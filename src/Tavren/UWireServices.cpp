/*
 * Keeps the ordered list of services behind the registry. Every registration ends in the shared
 * pointer overload, which refuses null and duplicates, and entries are matched by object address.
 * The order matters because Support returns the first match.
 */
#include "Tavren/UWireServices.h"

#include <algorithm>

std::vector<std::shared_ptr<IServiceBase>>& TWireServices::Services()
{
    static std::vector<std::shared_ptr<IServiceBase>> list;
    return list;
}

namespace {
// The same object is the same service, whichever way it was handed over.
auto Find(std::vector<std::shared_ptr<IServiceBase>>& list, const IServiceBase* service)
{
    return std::find_if(list.begin(), list.end(), [service](const auto& s) { return s.get() == service; });
}
} // namespace

bool TWireServices::RegisterService(std::shared_ptr<IServiceBase> service, int index)
{
    auto& list = Services();
    if (!service || Find(list, service.get()) != list.end())
        return false;
    // With three services listed, index 1 inserts before the second, while 3 or -1 appends.
    if (index >= 0 && index < int(list.size()))
        list.insert(list.begin() + index, std::move(service));
    else
        list.push_back(std::move(service));
    return true;
}

bool TWireServices::UnRegisterService(const std::shared_ptr<IServiceBase>& service)
{
    return UnRegisterService(service.get());
}

bool TWireServices::RegisterService(IServiceBase* service, int index)
{
    if (!service)
        return false;
    // The empty deleter keeps the list from freeing an object it does not own.
    return RegisterService(std::shared_ptr<IServiceBase>(service, [](IServiceBase*) {}), index);
}

bool TWireServices::UnRegisterService(IServiceBase* service)
{
    auto& list = Services();
    auto it = Find(list, service);
    if (!service || it == list.end())
        return false;
    list.erase(it);
    return true;
}
