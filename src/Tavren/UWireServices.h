#pragma once
// A process-wide registry through which one part of the program offers a service
// and others find it by interface, without knowing its class.
#include <QString>
#include <memory>
#include <vector>

class IServiceBase {
public:
    virtual ~IServiceBase() = default;
};

class IUserInfoChange;

// The state that running instances of the program share (processes, open
// projects, sign-in, preview web ports); the multi-instance manager implements it.
class IMultiInstanceService : public virtual IServiceBase {
public:
    virtual void RefreshServiceState() = 0;
    virtual int GetAvailablePort() = 0;
    virtual void SetUsePort(int port) = 0;
    virtual void ReleaseProt(int port) = 0;
    virtual bool IsProjectOpened(const QString& path) = 0;
    virtual void SetOpenProject(const QString& path) = 0;
    virtual void SetCloseProject(const QString& path) = 0;
    virtual void OpenProjectByExternalInstance(const QString& path) = 0;
    virtual void IncrementProcessCount() = 0;
    virtual void DecrementProcessCount() = 0;
    virtual bool IsNeedCleanTemp() = 0;
    virtual int GetProcessCount() = 0;
    virtual bool GetUserLogin() = 0;
    virtual void SetUserLogin(bool login) = 0;
    virtual void RegisterUserNotification(IUserInfoChange* userNotification) = 0;
};

// Main thread only.
class TWireServices {
public:
    // False for a missing service or one already listed; otherwise inserts it at
    // `index` when 0 <= index < count, else appends it.
    static bool RegisterService(std::shared_ptr<IServiceBase> service, int index = -1);
    static bool UnRegisterService(const std::shared_ptr<IServiceBase>& service);
    // For an object whose owner frees it (TCommonInterfaced): listed without being
    // owned; it must unregister before it goes away.
    static bool RegisterService(IServiceBase* service, int index = -1);
    static bool UnRegisterService(IServiceBase* service);
    // The first registered service that implements I.
    template <class I>
    static bool Support(std::shared_ptr<I>& out)
    {
        for (const std::shared_ptr<IServiceBase>& s : Services())
            if (auto found = std::dynamic_pointer_cast<I>(s)) {
                out = std::move(found);
                return true;
            }
        return false;
    }
    template <class I>
    static std::shared_ptr<I> Support()
    {
        std::shared_ptr<I> out;
        Support(out);
        return out;
    }
    static int Count() { return int(Services().size()); }
    // Forgets every service (between tests).
    static void Reset() { Services().clear(); }
    // The registered services in order, and a list put back in their place (between tests).
    static std::vector<std::shared_ptr<IServiceBase>> Registered() { return Services(); }
    static void Restore(std::vector<std::shared_ptr<IServiceBase>> services) { Services() = std::move(services); }

private:
    static std::vector<std::shared_ptr<IServiceBase>>& Services();
};
