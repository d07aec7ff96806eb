/*
 * Matches stored names against the keys of an enumeration and cuts a set text into names, for the
 * conversion templates in the header.
 */
#include "PCommon/Consts/UEnumStrUtils.h"

namespace enumstr_detail {

int FindKeyIndex(const QMetaEnum& meta, QStringView text)
{
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (text.compare(QLatin1StringView(meta.key(i)), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList SplitSetText(const QString& text)
{
    QStringList names;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('[')))
        ++i;
    // A "]" only separates: whatever follows it is read on, so "[fsBold]x" names "x".
    const auto isSeparator = [&](qsizetype k) {
        return text[k] == QLatin1Char(',') || text[k] == QLatin1Char(' ') || text[k] == QLatin1Char(']');
    };
    // "[fsBold, fsItalic]" gives "fsBold" and "fsItalic"; the comma and the blank between them are
    // skipped as one run.
    while (i < n) {
        const qsizetype start = i;
        while (i < n && !isSeparator(i))
            ++i;
        // The name is empty only when the text starts with a separator, as "[]" does after its
        // bracket; nothing is stored then.
        if (i > start)
            names.append(text.mid(start, i - start));
        while (i < n && isSeparator(i))
            ++i;
    }
    return names;
}

void RaiseInvalidElement(const QString& name)
{
    throw EPropertyConvertError(QStringLiteral("Invalid property element: %1").arg(name));
}

} // namespace enumstr_detail
