#pragma once
// The user-interface message table: every text the program shows is read from
// MessageTexts by its identifier. The identifiers come from the key list in
// UMessageKeys.h (add a message there, see its comment); the key of msgFoo is "Foo".
#include <QString>
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>

enum TWireMessageID : int {
#define WIRE_MSG(Key) msg##Key,
#include "PCommon/Language/UMessageKeys.h"
#undef WIRE_MSG
};

// Number of message identifiers (counted from the key list, never written by hand).
inline constexpr std::size_t WireMessageCount = 0
#define WIRE_MSG(Key) + 1
#include "PCommon/Language/UMessageKeys.h"
#undef WIRE_MSG
    ;

// One text per message identifier, in identifier order.
using TWireMessageTexts = std::array<QString, WireMessageCount>;

// The texts of the current language, read from any thread. Empty until the first
// language is applied; replaced as a whole on every successful language switch: a
// reader keeps the table (or the text) it started with.
class TWireMessageTable {
public:
    // Constant-initialised: readable from other static initialisers.
    constexpr TWireMessageTable() = default;
    // A copy of the current text, unaffected by a switch that follows.
    QString operator[](std::size_t id) const;
    // The current table as a whole; it never changes.
    std::shared_ptr<const TWireMessageTexts> Snapshot() const;
    void Replace(const TWireMessageTexts& texts);
    TWireMessageTable& operator=(const TWireMessageTexts& texts)
    {
        Replace(texts);
        return *this;
    }
    // A new table with one text changed (tests and late corrections).
    void SetText(std::size_t id, const QString& text);

private:
    mutable std::mutex FLock;
    std::shared_ptr<const TWireMessageTexts> FTexts;
};

extern TWireMessageTable MessageTexts;

// The key of an identifier in a language pack: its name without "msg" (case kept).
QString GetMessageKey(TWireMessageID id);
// The same key as a plain ASCII literal.
const char* GetMessageKeyLatin1(TWireMessageID id);
// The identifier whose key is exactly that text ("Foo" for msgFoo); -1 when none is.
int FindMessageID(const QString& key);
