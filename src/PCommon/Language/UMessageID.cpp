/*
 * Keeps the current message texts behind a mutex and maps message identifiers to pack keys and
 * back. Readers take a shared pointer to an immutable table, and writers install a new table
 * instead of changing the old one.
 */
#include "PCommon/Language/UMessageID.h"

#include <QHash>

TWireMessageTable MessageTexts;

namespace {
// A local static is created on first use, so it also works for reads during static initialisation.
const std::shared_ptr<const TWireMessageTexts>& EmptyTable()
{
    static const auto empty = std::make_shared<const TWireMessageTexts>();
    return empty;
}
} // namespace

QString TWireMessageTable::operator[](std::size_t id) const
{
    // The local pointer keeps the table alive while the text is copied, even if Replace runs
    // meanwhile.
    const std::shared_ptr<const TWireMessageTexts> texts = Snapshot();
    return id < texts->size() ? (*texts)[id] : QString();
}

std::shared_ptr<const TWireMessageTexts> TWireMessageTable::Snapshot() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FTexts ? FTexts : EmptyTable();
}

void TWireMessageTable::Replace(const TWireMessageTexts& texts)
{
    // Declared before the lock, so after the swap the old table is released only once the mutex is
    // free.
    auto table = std::make_shared<const TWireMessageTexts>(texts);
    std::lock_guard<std::mutex> lock(FLock);
    FTexts.swap(table);
}

void TWireMessageTable::SetText(std::size_t id, const QString& text)
{
    if (id >= WireMessageCount)
        return;
    std::lock_guard<std::mutex> lock(FLock);
    // The copy is made under the lock; otherwise a concurrent Replace could be overwritten with
    // older texts.
    auto table = std::make_shared<TWireMessageTexts>(FTexts ? *FTexts : TWireMessageTexts());
    (*table)[id] = text;
    FTexts = std::move(table);
}

namespace {
// Built from the same key list as the enum, so position and identifier always agree.
constexpr std::array<const char*, WireMessageCount> MessageKeys = {
#define WIRE_MSG(Key) #Key,
#include "PCommon/Language/UMessageKeys.h"
#undef WIRE_MSG
};
} // namespace

const char* GetMessageKeyLatin1(TWireMessageID id)
{
    // A negative identifier becomes a huge index and gets the empty key too.
    const auto index = static_cast<std::size_t>(id);
    return index < MessageKeys.size() ? MessageKeys[index] : "";
}

QString GetMessageKey(TWireMessageID id)
{
    return QString::fromLatin1(GetMessageKeyLatin1(id));
}

int FindMessageID(const QString& key)
{
    // Built once, on the first call; lookups are case-sensitive.
    static const QHash<QString, int> ids = [] {
        QHash<QString, int> h;
        for (std::size_t i = 0; i < WireMessageCount; ++i)
            h.insert(QString::fromLatin1(MessageKeys[i]), int(i));
        return h;
    }();
    return ids.value(key, -1);
}
