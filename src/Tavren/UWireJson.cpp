/*
 * Prepares JSON text for parsing and writes JSON values back as plain ASCII. RelaxJsonText,
 * JsonNestingDepth and DumpJsonAscii each walk the text once and keep track of whether they are
 * inside a string, taking a backslash together with the character after it so that an escaped
 * quote does not end the string. None of them validates the text. CheckJsonDepth turns the depth
 * count into an exception.
 */
#include "Tavren/UWireJson.h"
#include "Tavren/Tavren.Error.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <nlohmann/json.hpp>

QByteArray RelaxJsonText(const QByteArray& AText)
{
    QByteArray out;
    out.reserve(AText.size());
    bool inString = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const char c = AText[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < AText.size())
                out += AText[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == ',') {
            // Looks past white space for the next character. Only the comma is dropped: "[1, ]"
            // becomes "[1 ]", as the blanks are copied by later turns of the loop.
            qsizetype j = i + 1;
            while (j < AText.size() && std::strchr(" \t\r\n", AText[j]))
                ++j;
            if (j < AText.size() && (AText[j] == '}' || AText[j] == ']'))
                continue; // a comma before a closing brace or bracket
        } else if ((c == 'T' || c == 'F') && (i == 0 || !std::isalnum(uchar(AText[i - 1])))) {
            // The word must stand alone on both sides: "True" is rewritten, "True1" and "xTrue"
            // are copied unchanged.
            const char* word = c == 'T' ? "True" : "False";
            const qsizetype n = qsizetype(std::strlen(word));
            if (AText.mid(i, n) == word && (i + n >= AText.size() || !std::isalnum(uchar(AText[i + n])))) {
                out += c == 'T' ? "true" : "false";
                i += n - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

int JsonNestingDepth(std::string_view AText, int ALimit)
{
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < AText.size(); ++i) {
        const char c = AText[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Stops at the first bracket past the limit: with a limit of 2, "[[[[" returns 3, not
            // 4. That is enough for CheckJsonDepth, which only asks whether the limit was passed.
            if (deepest > ALimit)
                return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

void CheckJsonDepth(std::string_view AText, int AMaxDepth)
{
    if (JsonNestingDepth(AText, AMaxDepth) > AMaxDepth)
        throw ETavrenError(QStringLiteral("The JSON text nests deeper than %1 levels.").arg(AMaxDepth));
}

std::string DumpJsonAscii(const TWireJson& AValue)
{
    // The library escapes everything above U+007F as \u, but a few control characters
    // in their short forms: those are rewritten.
    const std::string text = AValue.dump(-1, ' ', true, TWireJson::error_handler_t::replace);
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inString) {
            inString = c == '"';
            out += c;
            continue;
        }
        if (c == '"') {
            inString = false;
            out += c;
            continue;
        }
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const char e = text[++i];
        const char* code = nullptr;
        switch (e) {
        case 'b': code = "\\u0008"; break;
        case 'f': code = "\\u000c"; break;
        case 'n': code = "\\u000a"; break;
        case 'r': code = "\\u000d"; break;
        case 't': code = "\\u0009"; break;
        default: break;
        }
        if (code) {
            out += code;
        } else {
            out += c;
            out += e;
        }
    }
    return out;
}
