/*
 * Two independent helpers for the built-in JSON: one copies the text in a single pass that tracks
 * whether it is inside a string, the other reads a resource whole.
 */
#include "components/model/UWireJson.h"
#include "components/model/UAppRes.h"

#include <QFile>
#include <cstring>
#include <strings.h>

QByteArray RelaxJsonText(const QByteArray& AText)
{
    QByteArray out;
    out.reserve(AText.size());
    bool inString = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const char c = AText[i];
        if (inString) {
            out += c;
            // The escaped character is copied together with its backslash, so the quote in \" does
            // not end the string.
            if (c == '\\' && i + 1 < AText.size())
                out += AText[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == ',') {
            qsizetype j = i + 1;
            while (j < AText.size() && std::strchr(" \t\r\n", AText[j]))
                ++j;
            if (j < AText.size() && (AText[j] == '}' || AText[j] == ']'))
                continue; // a comma before a closing brace or bracket
        } else if ((c == 'T' || c == 'F') && (i == 0 || !std::isalnum(uchar(AText[i - 1])))) {
            const char* word = c == 'T' ? "True" : "False";
            const qsizetype n = qsizetype(std::strlen(word));
            if (AText.mid(i, n) == word && (i + n >= AText.size() || !std::isalnum(uchar(AText[i + n])))) {
                out += c == 'T' ? "true" : "false";
                // The loop's own ++i adds the last step: for "True" at 0, i becomes 3 and the next
                // character read is at 4.
                i += n - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QByteArray ReadBuiltInResource(const QString& AName, bool* AFound)
{
    QFile f(ResourceFileOfKey(AName));
    const bool ok = f.open(QIODevice::ReadOnly);
    // This flag tells a missing resource from an empty one, as both return no bytes.
    if (AFound)
        *AFound = ok;
    return ok ? f.readAll() : QByteArray();
}
