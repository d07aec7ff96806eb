#pragma once
// The user-interface message table: every text the program shows is read from
// MessageTexts by its identifier. The identifiers come from the key list in
// UMessageKeys.h (add a message there, see its comment); the key of msgFoo is "Foo".
#include <QString>
#include <array>
#include <cstddef>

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

// The texts of the current language. Empty until the first language is applied;
// replaced as a whole on every successful language switch, never entry by entry.
extern TWireMessageTexts MessageTexts;

// The key of an identifier in a language pack: its name without "msg" (case kept).
QString GetMessageKey(TWireMessageID id);
// The same key as a plain ASCII literal.
const char* GetMessageKeyLatin1(TWireMessageID id);
