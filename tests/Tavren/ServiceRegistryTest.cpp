/*
 * Puts small clock services into the process-wide registry and checks how they are found by
 * interface, in which order, and how they leave again. Some are registered through a shared
 * pointer, one through a plain pointer to an object that withdraws itself in its destructor. The
 * registry outlives a test, so counts are compared with the one taken at the start and what was
 * registered is withdrawn before the end.
 */
#include <gtest/gtest.h>
#include "Tavren/Tavren.Types.h"
#include "Tavren/UWireServices.h"

namespace {

class IClockService : public virtual IServiceBase {
public:
    virtual QString Name() = 0;
};

class INeverImplemented : public virtual IServiceBase {
public:
    virtual void Nothing() = 0;
};

class TClock : public IClockService {
public:
    explicit TClock(QString name) : FName(std::move(name)) {}
    QString Name() override { return FName; }

private:
    QString FName;
};

// A service whose owner frees it, registering itself for its lifetime.
class TSelfRegistered : public TCommonInterfaced, public IClockService {
public:
    // The registry gets a plain pointer and must not free it: the test keeps the object on the
    // stack. Withdrawing in the destructor keeps the registry from holding a dangling pointer.
    TSelfRegistered() { TWireServices::RegisterService(static_cast<IServiceBase*>(this)); }
    ~TSelfRegistered() override { TWireServices::UnRegisterService(static_cast<IServiceBase*>(this)); }
    QString Name() override { return QStringLiteral("self"); }
};

TEST(ServiceRegistry, RegisterOrderLookupAndWithdraw)
{
    const int before = TWireServices::Count();
    auto first = std::make_shared<TClock>(QStringLiteral("first"));
    auto second = std::make_shared<TClock>(QStringLiteral("second"));

    EXPECT_TRUE(TWireServices::RegisterService(first, -1));
    EXPECT_FALSE(TWireServices::RegisterService(first, -1)); // the same service again
    EXPECT_FALSE(TWireServices::RegisterService(std::shared_ptr<IServiceBase>(), -1));
    EXPECT_EQ(TWireServices::Count(), before + 1);
    EXPECT_EQ(TWireServices::Support<IClockService>()->Name(), QStringLiteral("first"));

    // Index 0 puts a service first, so it is found before those registered earlier.
    EXPECT_TRUE(TWireServices::RegisterService(second, 0));
    EXPECT_EQ(TWireServices::Support<IClockService>()->Name(), QStringLiteral("second"));

    // With no implementation registered the lookup answers false and the pointer stays null.
    std::shared_ptr<INeverImplemented> none;
    EXPECT_FALSE(TWireServices::Support(none));
    EXPECT_EQ(none, nullptr);

    EXPECT_TRUE(TWireServices::UnRegisterService(second));
    EXPECT_FALSE(TWireServices::UnRegisterService(second));
    EXPECT_EQ(TWireServices::Support<IClockService>()->Name(), QStringLiteral("first"));
    EXPECT_TRUE(TWireServices::UnRegisterService(first));
    EXPECT_EQ(TWireServices::Count(), before);
    EXPECT_FALSE(TWireServices::UnRegisterService(std::make_shared<TClock>(QStringLiteral("never"))));

    // An index past the end appends.
    EXPECT_TRUE(TWireServices::RegisterService(first, 0));
    // With first already at index 0, 99 is past the end. Second lands behind it, so first is still
    // found.
    EXPECT_TRUE(TWireServices::RegisterService(second, 99));
    EXPECT_EQ(TWireServices::Support<IClockService>()->Name(), QStringLiteral("first"));
    TWireServices::UnRegisterService(first);
    TWireServices::UnRegisterService(second);
}

TEST(ServiceRegistry, AServiceOwnedElsewhereWithdrawsWithItsOwner)
{
    const int before = TWireServices::Count();
    {
        TSelfRegistered self;
        EXPECT_EQ(TWireServices::Count(), before + 1);
        EXPECT_EQ(TWireServices::Support<IClockService>()->Name(), QStringLiteral("self"));
        // The duplicate check works on plain pointers too.
        EXPECT_FALSE(TWireServices::RegisterService(static_cast<IServiceBase*>(&self)));
    }
    EXPECT_EQ(TWireServices::Count(), before);
    EXPECT_EQ(TWireServices::Support<IClockService>(), nullptr);
}

} // namespace
