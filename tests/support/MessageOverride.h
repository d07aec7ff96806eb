/*
 * The constructor saves each id's current text from the shared MessageTexts before overwriting it,
 * and the destructor writes the saved texts back, so an instance must outlive the code that reads
 * the messages.
 */
#pragma once
// Puts message texts in place for a test and the old ones back afterwards.
#include "PCommon/Language/UMessageID.h"

#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

namespace testsupport {

class MessageOverride {
public:
    MessageOverride(TWireMessageID id, const QString& text) : MessageOverride({{id, text}}) {}
    MessageOverride(std::initializer_list<std::pair<TWireMessageID, QString>> texts)
    {
        for (const auto& [id, text] : texts) {
            FOld.emplace_back(id, MessageTexts[id]);
            MessageTexts.SetText(id, text);
        }
    }
    ~MessageOverride()
    {
        // Restored backwards for ids listed twice: setting A then B over O saves O, A, and undoing
        // A first ends at O.
        for (auto it = FOld.rbegin(); it != FOld.rend(); ++it)
            MessageTexts.SetText(it->first, it->second);
    }
    MessageOverride(const MessageOverride&) = delete;
    MessageOverride& operator=(const MessageOverride&) = delete;

private:
    std::vector<std::pair<TWireMessageID, QString>> FOld;
};

} // namespace testsupport
