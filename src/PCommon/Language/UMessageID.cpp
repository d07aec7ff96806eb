#include "PCommon/Language/UMessageID.h"

TWireMessageTexts MessageTexts;

namespace {
constexpr std::array<const char*, WireMessageCount> MessageKeys = {
#define WIRE_MSG(Key) #Key,
#include "PCommon/Language/UMessageKeys.h"
#undef WIRE_MSG
};
} // namespace

const char* GetMessageKeyLatin1(TWireMessageID id)
{
    const auto index = static_cast<std::size_t>(id);
    return index < MessageKeys.size() ? MessageKeys[index] : "";
}

QString GetMessageKey(TWireMessageID id)
{
    return QString::fromLatin1(GetMessageKeyLatin1(id));
}
