// The message bus: listeners per message class and owner, never told once removed or gone.
#include "Tavren/UWireMessageBus.h"
#include "Tavren/UWireTypes.h"

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

TEST(MessageBus, EachOwnerHearsItsClassUntilRemovedOrGone)
{
    using TLockBus = TWireMessageBus<TWirePageLockedMessage>;
    using TEntryBus = TWireMessageBus<TWireEntryIndexChangedMessage>;
    QStringList heard;
    auto a = std::make_unique<QObject>();
    auto b = std::make_unique<QObject>();
    TLockBus::Subscribe(a.get(), [&](const TWirePageLockedMessage& m) { heard << QStringLiteral("a%1").arg(m.IsCanEdit); });
    TLockBus::Subscribe(b.get(), [&](const TWirePageLockedMessage& m) { heard << QStringLiteral("b%1").arg(m.IsCanEdit); });
    TEntryBus::Subscribe(a.get(), [&](const TWireEntryIndexChangedMessage& m) { heard << QStringLiteral("e%1").arg(m.EntryIndex); });

    TLockBus::Broadcast(TWirePageLockedMessage(false));
    EXPECT_EQ(heard, QStringList({"a0", "b0"}));

    // Subscribing again replaces the owner's listener; the other class keeps its own.
    heard.clear();
    TLockBus::Subscribe(a.get(), [&](const TWirePageLockedMessage&) { heard << QStringLiteral("a-new"); });
    TLockBus::Broadcast(TWirePageLockedMessage(true));
    TEntryBus::Broadcast(TWireEntryIndexChangedMessage(3));
    EXPECT_EQ(heard, QStringList({"b1", "a-new", "e3"}));

    // A listener that removes another while it is told: the removed one hears nothing.
    heard.clear();
    TLockBus::Unsubscribe(a.get());
    auto c = std::make_unique<QObject>();
    TLockBus::Subscribe(c.get(), [&](const TWirePageLockedMessage&) {
        heard << QStringLiteral("c");
        TLockBus::Unsubscribe(b.get());
    });
    TLockBus::Subscribe(b.get(), [&](const TWirePageLockedMessage&) { heard << QStringLiteral("b"); });
    TLockBus::Broadcast(TWirePageLockedMessage(true));
    EXPECT_EQ(heard, QStringList({"c"})) << "b, told after c, was removed first";
    EXPECT_FALSE(TLockBus::IsSubscribed(b.get()));

    // A destroyed owner is never called.
    heard.clear();
    c.reset();
    TLockBus::Broadcast(TWirePageLockedMessage(true));
    TEntryBus::Broadcast(TWireEntryIndexChangedMessage(4));
    EXPECT_EQ(heard, QStringList({"e4"}));
    TEntryBus::Unsubscribe(a.get());
    TEntryBus::Broadcast(TWireEntryIndexChangedMessage(5));
    EXPECT_EQ(heard, QStringList({"e4"}));
}
