#include "Libs/KvComs/UPinyin.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <mutex>

namespace {
// The syllable of every ideograph that has one (the program's "pinyin.txt" resource).
const QHash<char32_t, QString>& Syllables()
{
    static QHash<char32_t, QString> table;
    static std::once_flag once;
    std::call_once(once, [] {
        QFile f(QStringLiteral(":/kit/pinyin.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            if (tab <= 0)
                continue;
            const QString syllable = line.left(tab);
            for (char32_t c : line.mid(tab + 1).toUcs4())
                table.insert(c, syllable);
        }
    });
    return table;
}

// The Greek letters of the double-byte code page, in alphabetical order.
const char* const kGreek[24] = {"a", "b", "g", "d", "e", "z", "e", "th", "i", "k", "l", "m",
                                "n", "x", "o", "p", "r", "s", "t", "u", "ph", "kh", "ps", "o"};

int GreekIndex(char32_t c)
{
    // Capitals U+0391..U+03A9 and small letters U+03B1..U+03C9, each without the gap
    // (U+03A2, unassigned) and the final sigma (U+03C2), which the code page lacks.
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2)
        return int(c - 0x0391) - (c > 0x03A2 ? 1 : 0);
    if (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2)
        return int(c - 0x03B1) - (c > 0x03C2 ? 1 : 0);
    return -1;
}

// Enumerated and circled numbers of the code page's number forms, as their digits.
QString NumberForm(char32_t c)
{
    struct Block {
        char32_t first;
        int count;
    };
    static const Block blocks[] = {{0x2170, 10}, {0x2488, 20}, {0x2474, 20}, {0x2460, 10}, {0x3220, 10}, {0x2160, 12}};
    for (const Block& b : blocks)
        if (c >= b.first && c < b.first + char32_t(b.count))
            return QString::number(int(c - b.first) + 1);
    return QString();
}
} // namespace

QString GetPinyin(const QString& AText, bool AFullSyllables, bool AUpperCaseResult)
{
    QString result;
    for (char32_t c : AText.toUcs4()) {
        if (c < 0x80) {
            result += QString(QChar(char16_t(c))).toUpper();
            continue;
        }
        // Full-width forms stand for their plain letters and signs.
        if (c >= 0xFF01 && c <= 0xFF5E) {
            result += QChar(char16_t(c - 0xFEE0));
            continue;
        }
        if (c == 0xFFE5 || c == 0xFFE3) {
            result += QLatin1Char(c == 0xFFE5 ? '$' : '~');
            continue;
        }
        if (const int g = GreekIndex(c); g >= 0) {
            const QString letter = QString::fromLatin1(kGreek[g]);
            result += AUpperCaseResult ? letter.toUpper() : letter;
            continue;
        }
        if (const QString n = NumberForm(c); !n.isEmpty()) {
            result += n;
            continue;
        }
        const auto it = Syllables().constFind(c);
        if (it == Syllables().constEnd()) {
            result += QLatin1Char('?');
            continue;
        }
        const QString part = AFullSyllables ? *it : it->left(1);
        result += AUpperCaseResult ? part.toUpper() : part;
    }
    return result;
}
