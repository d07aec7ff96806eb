/*
 * Gathers stand-alone helpers for texts, encodings, files, resources, widgets, dates and XML. XML
 * travels as whole buffers: file bytes are read, parsed by pugixml and measured for depth before a
 * caller gets the tree, and a saved tree is turned into bytes first and then put in place by a
 * rename. Values inside XML go through the same integer and boolean parsers as ordinary texts,
 * falling back to the caller's default when a parse fails. Parsers named Try report failure by
 * their result, while file reading, file writing and XML loading throw. Functions that need
 * widgets, fonts or the cursor first check which kind of application object exists.
 */
#include "Tavren/USysUtils.h"

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <algorithm>
#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QStringConverter>
#include <QSysInfo>
#include <QUuid>
#include <QWidget>

#include <cmath>
#include <iconv.h>
#include <limits>
#include <unistd.h>

// ---- texts and names -------------------------------------------------------------------

bool SameTextEx(const QString& a, const QString& b, bool linguistic)
{
    // The system locale's own lower-casing comes first, so its special case pairs count. What
    // follows is a comparison by case folding and not by sorting rules, so letters that differ by
    // an accent stay different.
    if (linguistic) {
        const QLocale locale = QLocale::system();
        return QString::compare(locale.toLower(a), locale.toLower(b), Qt::CaseInsensitive) == 0;
    }
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString NewGuidStr()
{
    // The result has 36 characters, hyphens included, with the hexadecimal digits in upper case.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString GetClientOSName()
{
    // The services know desktop clients by this name; it is what they expect, not a
    // description of the running system.
    return QStringLiteral("windows");
}

QString ToBackslashPath(const QString& path)
{
    QString result = path;
    result.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return result;
}

bool IsHttpURL(const QString& text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

QString GetFirstLine(const QString& text)
{
    // The cut is made at the line feed alone: "a\r\nb" gives "a\r", and a text without a line feed
    // comes back whole.
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    return lf < 0 ? text : text.left(lf);
}

bool HasCtrlKey(Qt::KeyboardModifiers shift)
{
    return shift.testFlag(Qt::ControlModifier);
}

QString FillPercent(QString text, const QStringList& values)
{
    // The search resumes after each inserted value, so a placeholder inside a value is not filled
    // again. "%s of %d" with "%d" and "5" becomes "%d of %d" with from at 2, and then "%d of 5".
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype s = text.indexOf(QLatin1String("%s"), from);
        const qsizetype d = text.indexOf(QLatin1String("%d"), from);
        // The earlier of the two placeholders is taken, whatever its letter; -1 stands for not
        // found and must not win the minimum.
        const qsizetype at = s < 0 ? d : (d < 0 ? s : std::min(s, d));
        // Values left over are ignored here, just as placeholders left over stay in the text when
        // the values run out.
        if (at < 0)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

void SplitDelimitedText(QStringList& list, int mode, const QString& text)
{
    // The list is emptied before the mode is checked, so it loses its old entries even when the
    // mode is refused.
    list.clear();
    if (mode == SplitModeCommas) {
        list = text.split(QLatin1Char(','));
        // A single entry means there was no ASCII comma, and then the full-width comma is tried. A
        // text holding both kinds is split at the ASCII ones alone, and an empty text gives one
        // empty entry.
        if (list.size() == 1)
            list = text.split(QChar(0xFF0C));
        return;
    }
    if (mode != SplitModeLines)
        RaiseError(QStringLiteral("Delimite mode error."));
    QString line;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')) {
            list.append(line);
            line.clear();
        } else if (c == QLatin1Char('\r')) {
            // A carriage return ends a line just when it is the last character; anywhere else it
            // is dropped. "a\r\nb" therefore gives "a" and "b", and "a\r" gives "a".
            if (i == n - 1) {
                list.append(line);
                line.clear();
            }
        } else {
            line.append(c);
        }
    }
    // The rest after the last break counts if it has characters, so a text that ends in a line
    // break gets no empty entry at its end.
    if (!line.isEmpty())
        list.append(line);
}

QString GetInvalidNamePattern(bool withPoint)
{
    // Inside the brackets the point is an ordinary character, so withPoint adds just that one
    // character to the set.
    return withPoint ? QStringLiteral("[\\/:?*\"<>|.]") : QStringLiteral("[\\/:?*\"<>|]");
}

namespace {
const QRegularExpression& invalidNameExpression(bool withPoint)
{
    // Both expressions are compiled on the first call and then shared; the language makes the
    // initialization of such local statics safe between threads.
    static const QRegularExpression withP(GetInvalidNamePattern(true));
    static const QRegularExpression withoutP(GetInvalidNamePattern(false));
    return withPoint ? withP : withoutP;
}
} // namespace

QString ReplaceInvalidNameChars(const QString& text, const QString& replacement)
{
    QString result = text;
    // The set with the point is used, so the dot before an extension goes too: "a.b" with "_"
    // becomes "a_b". Pass a base name if the extension has to survive.
    result.replace(invalidNameExpression(true), replacement);
    return result;
}

bool IsValidFileName(const QString& name, bool forbidPoint)
{
    // A point at either end is refused whatever forbidPoint says; the flag decides about points in
    // the middle. An empty name passes both tests.
    if (name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('.')))
        return false;
    return !invalidNameExpression(forbidPoint).match(name).hasMatch();
}

QString SafeFileComponent(const QString& text)
{
    // One pass, whatever the length of the text (names come from replies too): leading
    // dots and then blanks go, the rest is taken while it fits 200 UTF-8 bytes.
    constexpr qsizetype KMaxBytes = 200;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Besides separators and wildcards this drops control characters and 0x7F. Halves of surrogate
    // pairs pass, which the pair handling below relies on.
    const auto kept = [](QChar c) {
        return c != u'/' && c != u'\\' && c.unicode() >= 0x20 && c.unicode() != 0x7F && c != u':' && c != u'*'
            && c != u'?' && c != u'"' && c != u'<' && c != u'>' && c != u'|';
    };
    // Leading dots first, then blanks, each counted among the characters that are kept.
    while (i < n && (!kept(text.at(i)) || text.at(i) == u'.'))
        ++i;
    while (i < n && (!kept(text.at(i)) || text.at(i).isSpace()))
        ++i;
    QString out;
    qsizetype bytes = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (!kept(c))
            continue;
        // The width is the UTF-8 length of the character: 1 byte below 0x80, 2 below 0x800,
        // otherwise 3. Counting here avoids encoding the text again for each character.
        qsizetype width = c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        // A pair of surrogates is one character of four bytes: taken together or not at all.
        const bool pair = c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate();
        if (pair)
            width = 4;
        // The loop stops at the first character that does not fit instead of looking for a
        // narrower one, so the result stays a prefix. With three-byte characters 66 fit (198
        // bytes), and a 67th would make 201.
        if (bytes + width > KMaxBytes)
            break;
        out.append(c);
        // Stepping i here consumes the low half as well, so the loop does not meet it again as a
        // character of its own.
        if (pair)
            out.append(text.at(++i));
        bytes += width;
    }
    // Trimmed after the length cut, because the cut itself may leave a blank at the end. Removing
    // characters cannot break the byte limit.
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

namespace {
// Both bounds are inclusive and hold a two-byte code as first byte * 256 + second byte. The ranges
// do not overlap, so at most one matches, and codes in a gap between them have no letter.
struct PinyinRange { int first; int last; char letter; };
// GB2312 orders its first level of characters by reading; each range shares an initial.
constexpr PinyinRange kPinyinRanges[] = {
    {45217, 45252, 'A'}, {45253, 45760, 'B'}, {45761, 46317, 'C'}, {46318, 46825, 'D'},
    {46826, 47009, 'E'}, {47010, 47296, 'F'}, {47297, 47613, 'G'}, {47614, 48118, 'H'},
    {48119, 49061, 'J'}, {49062, 49323, 'K'}, {49324, 49895, 'L'}, {49896, 50370, 'M'},
    {50371, 50613, 'N'}, {50614, 50621, 'O'}, {50622, 50905, 'P'}, {50906, 51386, 'Q'},
    {51387, 51445, 'R'}, {51446, 52217, 'S'}, {52218, 52697, 'T'}, {52698, 52979, 'W'},
    {52980, 53640, 'X'}, {53689, 54480, 'Y'}, {54481, 55289, 'Z'},
};

// The GBK bytes of one character; empty when it has none. GBK is the code page the
// initials table is written for, whatever the system's own code page.
QByteArray toGbk(iconv_t cd, char32_t ucs)
{
    // The character is handed over as its four bytes in memory order, while the descriptor is
    // opened for UTF-32LE, so this counts on a little-endian machine.
    char in[4];
    const char32_t c = ucs;
    std::memcpy(in, &c, 4);
    char out[8];
    char* inp = in;
    char* outp = out;
    size_t inLeft = 4, outLeft = sizeof(out);
    // One descriptor serves the whole text. This call puts it back into its initial state, so a
    // character that failed to convert cannot affect the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
        return {};
    // iconv lowers outLeft by what it wrote, so the difference is the number of bytes produced.
    return QByteArray(out, static_cast<qsizetype>(sizeof(out) - outLeft));
}
} // namespace

QString GetPinyinInitials(const QString& text)
{
    // Without a converter for GBK the text is returned unchanged, not emptied.
    iconv_t cd = iconv_open("GBK", "UTF-32LE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text;
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text) {
        QChar out = ch;
        // ASCII is copied as it is. Surrogate halves are too, since half a pair is no character
        // that could be converted.
        if (ch.unicode() >= 0x80 && !ch.isSurrogate()) {
            const QByteArray gbk = toGbk(cd, ch.unicode());
            if (gbk.size() == 2) {
                // The casts matter where char is signed, for bytes from 0x80 up would turn
                // negative. The bytes D6 D0 give 214 * 256 + 208 = 54992, which lies in 54481 to
                // 55289 and yields "Z".
                const int code = static_cast<unsigned char>(gbk[0]) * 256 + static_cast<unsigned char>(gbk[1]);
                for (const PinyinRange& r : kPinyinRanges) {
                    if (code >= r.first && code <= r.last) {
                        out = QLatin1Char(r.letter);
                        break;
                    }
                }
            }
        }
        // Each UTF-16 unit gives exactly one unit, so the result is as long as the text.
        // Characters outside the ranges stay themselves.
        result.append(out);
    }
    iconv_close(cd);
    return result;
}

// ---- numbers in texts ------------------------------------------------------------------

namespace {
// Integer texts as the classic runtime reads them: leading blanks, a sign, then decimal
// digits or hexadecimal ones after "$", "x", "X", "0x" or "0X". Hexadecimal wraps at the
// type's width (colours such as 0xFF41C7D6 fit an int); decimal overflow fails.
template <typename T>
bool parseInteger(const QString& text, T& value)
{
    using U = std::make_unsigned_t<T>;
    // The digits of the unsigned type are its full width: 32 for int and 64 for qint64.
    constexpr int bits = std::numeric_limits<U>::digits;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    // The sign is read before the hexadecimal prefix, so "-$10" is accepted and gives -16, while
    // "$-10" fails.
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i < n && (text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Nothing is left after the sign or prefix, so "", "-", "$" and "0x" fail. A plain "0" does
    // not get here, because the prefix test needs a second character.
    if (i >= n)
        return false;
    // The digits are gathered without a sign, so the overflow tests and the wrapping below stay
    // within defined unsigned arithmetic.
    U magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        if (hex) {
            // If the top four bits are in use, the next shift would lose them. For an int eight
            // significant digits fit and a ninth fails; leading zeros do not count.
            if (magnitude >> (bits - 4))
                return false;
            magnitude = static_cast<U>((magnitude << 4) | static_cast<U>(digit));
        } else {
            // A negative number may go one further than a positive one: "-2147483648" fits an int
            // and "2147483648" does not.
            const U limit = negative ? static_cast<U>(std::numeric_limits<T>::max()) + 1u
                                     : static_cast<U>(std::numeric_limits<T>::max());
            // Tested before multiplying, so the product cannot overflow. With limit 2147483647 and
            // magnitude 214748364, digit 7 allows 2147483640 / 10 = 214748364 and passes; digit 8
            // allows 214748363 and fails.
            if (magnitude > (limit - static_cast<U>(digit)) / 10u)
                return false;
            magnitude = static_cast<U>(magnitude * 10u + static_cast<U>(digit));
        }
    }
    // Negated while still unsigned, because the lowest value has no positive counterpart in the
    // signed type.
    if (negative)
        magnitude = static_cast<U>(U(0) - magnitude);
    // The output is written at this point alone, so a failed parse leaves the caller's variable as
    // it was. As bits of an int, 0xFF41C7D6 becomes -12466218.
    value = static_cast<T>(magnitude);
    return true;
}
} // namespace

bool TryTextToInt(const QString& text, int& value) { return parseInteger<int>(text, value); }
bool TryTextToInt64(const QString& text, qint64& value) { return parseInteger<qint64>(text, value); }

bool TryTextToBool(const QString& text, bool& value)
{
    // The two words are tried before the number, in any case. Any number that parses counts too:
    // "0" is false, "1" and "-1" are true. On failure value is left alone.
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    double number;
    if (!TryStrToFloatInv(text, number))
        return false;
    value = number != 0;
    return true;
}

// ---- text encodings --------------------------------------------------------------------

bool DetectByteOrderMark(const QByteArray& bytes, TTextEncoding& encoding, int& markLength)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = TTextEncoding::Utf8;
        markLength = 3;
        return true;
    }
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = TTextEncoding::Utf16LE;
        markLength = 2;
        return true;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        encoding = TTextEncoding::Utf16BE;
        markLength = 2;
        return true;
    }
    // With no mark, encoding keeps what the caller put in while markLength becomes 0.
    // DecodeTextDetectingBOM relies on this to pass its fallback through.
    markLength = 0;
    return false;
}

QByteArray ByteOrderMark(TTextEncoding encoding)
{
    // Ansi has no mark and gives an empty array, so the result can be put before encoded text for
    // any encoding. The marks are the ones DetectByteOrderMark recognizes.
    switch (encoding) {
    case TTextEncoding::Utf8: return QByteArray("\xEF\xBB\xBF", 3);
    case TTextEncoding::Utf16LE: return QByteArray("\xFF\xFE", 2);
    case TTextEncoding::Utf16BE: return QByteArray("\xFE\xFF", 2);
    case TTextEncoding::Ansi: break;
    }
    return {};
}

namespace {
QStringConverter::Encoding qtEncoding(TTextEncoding encoding)
{
    // Ansi is converted as UTF-8, exactly like Utf8; in the functions here the two differ just in
    // the byte order mark.
    switch (encoding) {
    case TTextEncoding::Utf16LE: return QStringConverter::Utf16LE;
    case TTextEncoding::Utf16BE: return QStringConverter::Utf16BE;
    case TTextEncoding::Ansi:
    case TTextEncoding::Utf8: break;
    }
    return QStringConverter::Utf8;
}
} // namespace

QString DecodeText(const QByteArray& bytes, TTextEncoding encoding, int offset)
{
    // The decoder lives for this one call and gets the whole text, so no half sequence is carried
    // over to a later call.
    QStringDecoder decoder(qtEncoding(encoding), QStringConverter::Flag::Stateless);
    // An offset past the end is pulled back to the end and gives an empty text. It must not be
    // negative.
    return decoder.decode(QByteArrayView(bytes).sliced(qMin<qsizetype>(offset, bytes.size())));
}

QByteArray EncodeText(const QString& text, TTextEncoding encoding)
{
    // No byte order mark is added; a caller that wants one puts the result of ByteOrderMark in
    // front.
    QStringEncoder encoder(qtEncoding(encoding), QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString DecodeTextDetectingBOM(const QByteArray& bytes, TTextEncoding fallback)
{
    // The fallback goes in as the starting value and survives when there is no mark. The bytes FF
    // FE 41 00 switch it to Utf16LE with mark 2, and the rest decodes to "A".
    TTextEncoding encoding = fallback;
    int mark = 0;
    DetectByteOrderMark(bytes, encoding, mark);
    return DecodeText(bytes, encoding, mark);
}

QStringList SplitTextLines(const QString& text)
{
    // Unlike the line mode of SplitDelimitedText, a lone carriage return ends a line here:
    // "a\r\nb\rc" gives "a", "b" and "c".
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // Skipping the line feed makes the pair count as one break; otherwise an empty line
            // would follow each of them.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // What follows the last break is added if there is anything, so "a\n" gives one line, while
    // "a\n\n" gives "a" and an empty one.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QByteArray ReadFileBytes(const QString& fileName)
{
    QFile file(fileName);
    // A missing file gets its own exception type, so callers can tell it from one that exists but
    // cannot be read.
    if (!file.exists())
        throw EFileNotFoundError(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ETavrenError(QStringLiteral("Can not read \"%1\": %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll has no failure result of its own. Without this check a read that broke off halfway
    // would pass for the complete file.
    if (file.error() != QFileDevice::NoError)
        throw ETavrenError(QStringLiteral("Can not read \"%1\": %2").arg(fileName, file.errorString()));
    return bytes;
}

namespace {
void WriteThroughSaveFile(const QString& fileName, const QByteArray& bytes, bool ownerOnly)
{
    // QSaveFile writes to a temporary file and renames it over the target in commit(), so the old
    // contents stay in place until the new ones are complete.
    QSaveFile file(fileName);
    // Unbuffered, so that a short write (disk full, size limit) is seen here and the old
    // file stays, instead of a buffered flush failing unnoticed inside commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw ETavrenError(QStringLiteral("Can not write \"%1\": %2").arg(fileName, file.errorString()));
    // Narrowed on the open file before any byte is in it; the rename keeps the mode.
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // The text is taken before cancelWriting(), which sets an error of its own and would hide
        // the real reason.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw ETavrenError(QStringLiteral("Can not protect \"%1\": %2").arg(fileName, reason));
    }
    // The order matters: a short write ends the test early, so commit() is not reached and the
    // target is not replaced.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw ETavrenError(QStringLiteral("Can not write \"%1\": %2").arg(fileName, reason));
    }
}
} // namespace

void WriteFileAtomically(const QString& fileName, const QByteArray& bytes)
{
    WriteThroughSaveFile(fileName, bytes, false);
}

void WriteOwnerOnlyFileAtomically(const QString& fileName, const QByteArray& bytes)
{
    // The folder is narrowed too, but only if it belongs to the running user. This shuts other
    // users out of everything else in it. Its outcome is not checked, whereas failing to narrow
    // the file itself throws.
    const QFileInfo folder(QFileInfo(fileName).absolutePath());
    if (folder.isDir() && folder.ownerId() == ::getuid())
        QFile::setPermissions(folder.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    WriteThroughSaveFile(fileName, bytes, true);
}

// ---- resources, forms and platform services -------------------------------------------

std::unique_ptr<QIODevice> CreateRCDataStream(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    // Resource names are case-sensitive, so the spelling given is tried first and then its
    // upper-case form: "wait" looks for ":/wait" and then ":/WAIT". The device returned is already
    // open and belongs to the caller.
    for (const QString& candidate : {name, name.toUpper()}) {
        auto file = std::make_unique<QFile>(QStringLiteral(":/") + candidate);
        if (file->open(QIODevice::ReadOnly))
            return file;
    }
    return nullptr;
}

QImage LoadBitmapFromResourceKey(const QString& key)
{
    // A missing resource and one that cannot be decoded both give a null image, so callers test
    // isNull().
    const std::unique_ptr<QIODevice> stream = CreateRCDataStream(key);
    if (!stream)
        return {};
    QImage image;
    if (!image.loadFromData(stream->readAll()))
        return {};
    return image;
}

QString ResourceKeyFromPath(const QString& path)
{
    // Double separators go first so that each becomes one "_"; replaced singly they would leave
    // two. "img//a (1).png" becomes "img_a (1).png" and then "img_a__1_.png". Points are kept.
    QString key = path;
    key.replace(QLatin1String("//"), QLatin1String("_"));
    key.replace(QLatin1String("\\\\"), QLatin1String("_"));
    for (const QChar c : {QLatin1Char(' '), QLatin1Char('('), QLatin1Char(')'), QLatin1Char('\\'), QLatin1Char('/')})
        key.replace(c, QLatin1Char('_'));
    return key;
}

QImage LoadBitmapFromResourcePath(const QString& path)
{
    return LoadBitmapFromResourceKey(ResourceKeyFromPath(path));
}

int GetImageFileType(const QString& fileName)
{
    // The type is judged by the first two bytes and not by the extension. A file that cannot be
    // opened or is shorter than that counts as unknown.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return ImageFileUnknown;
    const QByteArray head = file.read(2);
    if (head.size() < 2)
        return ImageFileUnknown;
    // Made unsigned first, for a signed char holding 0xFF would compare as -1 and miss its case.
    const auto b0 = static_cast<unsigned char>(head[0]);
    const auto b1 = static_cast<unsigned char>(head[1]);
    if (b0 == 0x42 && b1 == 0x4D) return ImageFileBmp;
    if (b0 == 0xFF && b1 == 0xD8) return ImageFileJpeg;
    if (b0 == 0x47 && b1 == 0x49) return ImageFileGif;
    if (b0 == 0x0A && b1 == 0x05) return ImageFilePcx;
    if (b0 == 0x89 && b1 == 0x50) return ImageFilePng;
    return ImageFileUnknown;
}

QSize GetDefaultDialogSize()
{
    return QSize(500, 200);
}

QWidget* FindParentForm(QWidget* control)
{
    // The walk starts at the control itself, so a window is its own form. A null control, or one
    // whose chain holds no window, gives null.
    for (QWidget* w = control; w; w = w->parentWidget())
        if (w->isWindow())
            return w;
    return nullptr;
}

QWidget* GetActiveOrMainForm()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // A modal form that is closing (already hidden) goes with what is shown over it, and
    // with no form active a notice still shows, over the main form.
    QWidget* active = QApplication::activeWindow();
    // An active window that is not modal is passed over as well, and the main form is returned for
    // it.
    if (active && active->isModal() && active->isVisible())
        return active;
    return MainWindowOrNone();
}

QWidget* MainWindowOrNone()
{
    // The cast gives null both when there is no application object yet and when it is one without
    // widgets, so the widget list is not touched in either case.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // The main form is the program's one main window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

QObject* DefaultOwner()
{
    // The main window is preferred, so what it owns goes with it. Without one the application
    // object takes over, which is null before it has been created.
    if (QWidget* main = MainWindowOrNone())
        return main;
    return QCoreApplication::instance();
}

QImage CaptureFormBitmap(QWidget* form)
{
    // Checked before the first use of form, which the next line already dereferences.
    AssertCondition(form != nullptr, QStringLiteral("CaptureFormBitmap: form is nil"));
    const QScreen* screen = form->screen();
    // The image is sized in device pixels while the form measures in logical ones: 200 x 100 at a
    // scale of 1.5 gives 300 x 150.
    const double scale = screen ? screen->devicePixelRatio() : 1.0;
    const QSize client = form->size();
    QImage image(qRound(client.width() * scale), qRound(client.height() * scale),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that it draws in the form's logical coordinates and
    // fills the larger image.
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels. DrawChildren leaves out the form's own background, so
    // whatever no child covers stays transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    form->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

void SetAppCursor(Qt::CursorShape cursor)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        RaiseError(QStringLiteral("Can not support the CursorService."));
    // One application-wide cursor: the arrow means "no override".
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    // The loop has emptied Qt's whole stack, overrides set elsewhere included, so at most one
    // entry is on it after this call.
    if (cursor != Qt::ArrowCursor)
        QGuiApplication::setOverrideCursor(QCursor(cursor));
}

double QueryDefaultFontSize()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 12;
    // Sizes of the kit are device-independent pixels; a point is 96/72 of them.
    const QFont font = QGuiApplication::font();
    // Qt gives -1 as pixel size for a font that was set in points, and then the conversion below
    // applies: 9 points make 12 pixels.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * 96.0 / 72.0;
}

QString QueryDefaultFontFamily()
{
    // There is no substitute for a family name, so this raises, where QueryDefaultFontSize answers
    // 12.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        RaiseError(QStringLiteral("Can not support the SystemFontService."));
    return QGuiApplication::font().family();
}

QPointF QueryMousePos()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        RaiseError(QStringLiteral("Can not support the MouseService."));
    // The position is in global screen coordinates; a widget has to map it to its own.
    return QPointF(QCursor::pos());
}

// ---- dates and the operating system ---------------------------------------------------

namespace {
// Formats a date-time with a classic pattern; "/" and ":" stand for the separators.
QString formatClassicPattern(const QString& pattern, const QDateTime& value,
                             QChar dateSeparator, QChar timeSeparator)
{
    const QDate d = value.date();
    const QTime t = value.time();
    const QLocale locale = QLocale::system();
    QString out;
    const qsizetype n = pattern.size();
    bool lastWasHour = false;
    // Looked up over the whole pattern in advance, because the marker normally comes after the
    // hours it changes.
    bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                      || pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    // Measures how many equal characters, in either case, follow from i. That length picks the
    // form of each field: "d", "dd", "ddd" or "dddd".
    auto run = [&](qsizetype i) {
        const QChar c = pattern.at(i).toLower();
        qsizetype j = i;
        while (j < n && pattern.at(j).toLower() == c)
            ++j;
        return j - i;
    };
    auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); };
    for (qsizetype i = 0; i < n;) {
        const QChar raw = pattern.at(i);
        const QChar c = raw.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text is copied without its quotes. If the closing quote is absent, the rest
            // of the pattern is taken, and i ends up past n, which ends the loop.
            const qsizetype end = pattern.indexOf(raw, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // The markers have to be tested before single letters, or the "m" in "am/pm" would be read
        // as a month.
        if (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (pattern.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        const qsizetype len = run(i);
        const bool letter = QStringLiteral("ymdhnsz").contains(c);
        bool hour = false;
        if (c == QLatin1Char('y')) {
            // Up to two letters give the year within its century, three or more give four digits:
            // 2024 is "24" for "yy" and "2024" for "yyyy".
            out += len <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
        } else if (c == QLatin1Char('m')) {
            // At 14:05 "hh:mm" gives "14:05", because "mm" follows the hour, while in "yyyy-mm" it
            // is the month. Three or more letters mean a month name even after an hour.
            if (lastWasHour && len <= 2)
                out += len == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            else if (len == 1) out += QString::number(d.month());
            else if (len == 2) out += pad(d.month(), 2);
            else if (len == 3) out += locale.monthName(d.month(), QLocale::ShortFormat);
            else out += locale.monthName(d.month(), QLocale::LongFormat);
        } else if (c == QLatin1Char('d')) {
            if (len == 1) out += QString::number(d.day());
            else if (len == 2) out += pad(d.day(), 2);
            else if (len == 3) out += locale.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else out += locale.dayName(d.dayOfWeek(), QLocale::LongFormat);
        } else if (c == QLatin1Char('h')) {
            int h = t.hour();
            // On the twelve-hour clock 13 becomes 1, while 0 and 12 both show as 12.
            if (twelveHour) {
                h %= 12;
                if (h == 0) h = 12;
            }
            out += len == 1 ? QString::number(h) : pad(h, 2);
            hour = true;
        } else if (c == QLatin1Char('n')) {
            out += len == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
        } else if (c == QLatin1Char('s')) {
            out += len == 1 ? QString::number(t.second()) : pad(t.second(), 2);
        } else if (c == QLatin1Char('z')) {
            // Three or more letters pad the milliseconds, so 7 gives "007"; fewer give "7".
            out += len >= 3 ? pad(t.msec(), 3) : QString::number(t.msec());
        } else if (raw == QLatin1Char('/')) {
            out += QString(len, dateSeparator);
        } else if (raw == QLatin1Char(':')) {
            out += QString(len, timeSeparator);
        } else {
            // Everything else is copied as it stands, in its own case, including letters that mean
            // nothing here.
            out += pattern.mid(i, len);
        }
        // An "m" after an hour (separators between them aside) means minutes.
        if (letter)
            lastWasHour = hour;
        i += len;
    }
    return out;
}
} // namespace

QString UserLongTimeFormat()
{
    // This is a pattern in Qt's own notation, not a classic one, so it goes to QLocale and not to
    // formatClassicPattern. The time zone part is cut because a bare time has no zone: "HH:mm:ss
    // t" becomes "HH:mm:ss".
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return format.trimmed();
}

QString FormatDateTimeWith(const QString& dateFormat, const QString& timeFormat, const QDateTime& value)
{
    // A time of exactly 00:00:00.000 is taken as a date without a time and is left out of the text
    // in both branches.
    const bool midnight = value.time() == QTime(0, 0);
    // With no date format the system's formats are used for both parts, and timeFormat is not
    // looked at.
    if (dateFormat.isEmpty()) {
        const QLocale locale = QLocale::system();
        QString text = locale.toString(value.date(), QLocale::ShortFormat);
        if (!midnight)
            text += QLatin1Char(' ') + locale.toString(value.time(), UserLongTimeFormat());
        return text;
    }
    QString text = formatClassicPattern(dateFormat, value, QLatin1Char('/'), QLatin1Char(':'));
    if (!midnight)
        text += QLatin1Char(' ') + formatClassicPattern(timeFormat, value, QLatin1Char('/'), QLatin1Char(':'));
    return text;
}

QString FormatDateTimeClassic(const QString& pattern, const QDateTime& value)
{
    // Unlike FormatDateTimeWith this has no rule for midnight: the pattern alone decides whether a
    // time appears.
    return formatClassicPattern(pattern, value, QLatin1Char('/'), QLatin1Char(':'));
}

QDateTime ISO8601TextToDate(const QString& text)
{
    // An offset in the text is honoured, and a text without one is read as local time. Either way
    // the result is in UTC: "12:00:00+02:00" becomes 10:00.
    QDateTime value = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!value.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return value.toUTC();
}

QString DateToISO8601Text(const QDateTime& value)
{
    // The clock reading is relabelled as UTC and not converted, so value must already be in UTC,
    // as ISO8601TextToDate returns it.
    QDateTime utc(value.date(), value.time(), Qt::UTC);
    return utc.toString(Qt::ISODateWithMs);
}

QString GetOSArchitectureName()
{
    // This asks for the processor of the running system, not the one the program was built for.
    // Anything but the two names below, such as "arm64", gives the unknown text.
    const QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == QLatin1String("x86_64"))
        return QStringLiteral("IntelX64");
    if (arch == QLatin1String("i386"))
        return QStringLiteral("IntelX86");
    return QStringLiteral("UNKNOWN OS architecture");
}

QString GetOSPlatformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("MacOS");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QStringLiteral("UNKNOWN OS Platform");
#endif
}

QString GetOSInfoText()
{
    // The kernel release ("6.1.0-18-amd64") carries major, minor and build numbers.
    const QStringList release = QSysInfo::kernelVersion().split(QRegularExpression(QStringLiteral("[.-]")));
    // A part that is absent or not a number counts as 0, so a short or unusual release cannot
    // fail. "6.1.0-18-amd64" splits into 6, 1, 0, 18 and "amd64", giving major 6, minor 1 and
    // build 0.
    auto part = [&](int i) {
        bool ok = false;
        const int v = i < release.size() ? release.at(i).toInt(&ok) : 0;
        return ok ? v : 0;
    };
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    text += QSysInfo::prettyProductName() + crlf;
    text += QStringLiteral("Architecture: ") + GetOSArchitectureName() + crlf;
    text += QStringLiteral("Platform: ") + GetOSPlatformName() + crlf;
    text += QStringLiteral("Build: ") + QString::number(part(2)) + crlf;
    text += QStringLiteral("Major: ") + QString::number(part(0)) + crlf;
    text += QStringLiteral("Minor: ") + QString::number(part(1)) + crlf;
    text += QStringLiteral("Name: ") + QSysInfo::productType() + crlf;
    text += QStringLiteral("Service Pack - Major: 0") + crlf;
    text += QStringLiteral("Service Pack - Minor: 0") + crlf;
    return text;
}

void LogVariant(const QVariant& value)
{
    qDebug().noquote() << VarToStrInv(value);
}

void LogRect(const QRectF& rect)
{
    // Six fixed decimals keep the output free of exponents. The last two values logged are width
    // and height, not the right and bottom edges.
    auto f = [](double v) { return QString::number(v, 'f', 6); };
    qDebug().noquote() << QStringLiteral("rect: (%1 , %2 , %3 , %4)")
                              .arg(f(rect.left()), f(rect.top()), f(rect.width()), f(rect.height()));
}

void LogValues(const QVariantList& values)
{
    QStringList texts;
    for (const QVariant& v : values)
        texts.append(VarToStrInv(v));
    qDebug().noquote() << texts.join(QStringLiteral(" , "));
}

// ---- XML -------------------------------------------------------------------------------

namespace {
QString fromUtf8(const char* text) { return QString::fromUtf8(text); }

const char* attrTextOrNull(const pugi::xml_node& node, const XmlName& name)
{
    // Null means that the attribute is absent, while one that is present but empty gives "". The
    // readers below need this difference to decide when def applies.
    const pugi::xml_attribute a = node.attribute(name.c_str());
    return a ? a.value() : nullptr;
}

const char* childTextOrNull(const pugi::xml_node& node, const XmlName& name)
{
    // As with attributes, null means no such child; a child without text gives "".
    const pugi::xml_node child = FindXmlChild(node, name);
    return child ? child.text().get() : nullptr;
}

bool boolOf(const char* text, bool def)
{
    bool value;
    // The local is left unset on purpose: it is read only when text exists and the parse
    // succeeded. An empty or malformed text gives def.
    return text && TryTextToBool(fromUtf8(text), value) ? value : def;
}

int intOf(const char* text, int def)
{
    int value;
    return text && TryTextToInt(fromUtf8(text), value) ? value : def;
}

qint64 int64Of(const char* text, qint64 def)
{
    qint64 value;
    return text && TryTextToInt64(fromUtf8(text), value) ? value : def;
}

double floatOf(const char* text, double def)
{
    return StrToFloatDefInv(text ? fromUtf8(text) : QString(), def);
}

void setAttr(pugi::xml_node node, const XmlName& name, const QByteArray& value)
{
    // An existing attribute is reused, so it keeps its place and is not doubled. On an empty node
    // pugixml ignores both calls, and nothing is written.
    pugi::xml_attribute a = node.attribute(name.c_str());
    if (!a)
        a = node.append_attribute(name.c_str());
    a.set_value(value.constData());
}
} // namespace

QString ReadXmlAttrStr(const pugi::xml_node& node, const XmlName& name, const QString& def)
{
    // Here def stands for an absent attribute alone; an empty one gives an empty text. The numeric
    // and boolean readers also use it for text that does not parse.
    const char* text = attrTextOrNull(node, name);
    return text ? fromUtf8(text) : def;
}

bool ReadXmlAttrBool(const pugi::xml_node& node, const XmlName& name, bool def)
{
    return boolOf(attrTextOrNull(node, name), def);
}

int ReadXmlAttrInt(const pugi::xml_node& node, const XmlName& name, int def)
{
    return intOf(attrTextOrNull(node, name), def);
}

qint64 ReadXmlAttrInt64(const pugi::xml_node& node, const XmlName& name, qint64 def)
{
    return int64Of(attrTextOrNull(node, name), def);
}

double ReadXmlAttrFloat(const pugi::xml_node& node, const XmlName& name, double def)
{
    return floatOf(attrTextOrNull(node, name), def);
}

QString ReadXmlChildText(const pugi::xml_node& node, const XmlName& name, const QString& def)
{
    const char* text = childTextOrNull(node, name);
    return text ? fromUtf8(text) : def;
}

bool ReadXmlChildBool(const pugi::xml_node& node, const XmlName& name, bool def)
{
    return boolOf(childTextOrNull(node, name), def);
}

int ReadXmlChildInt(const pugi::xml_node& node, const XmlName& name, int def)
{
    return intOf(childTextOrNull(node, name), def);
}

qint64 ReadXmlChildInt64(const pugi::xml_node& node, const XmlName& name, qint64 def)
{
    return int64Of(childTextOrNull(node, name), def);
}

double ReadXmlChildFloat(const pugi::xml_node& node, const XmlName& name, double def)
{
    return floatOf(childTextOrNull(node, name), def);
}

void WriteXmlAttrStr(pugi::xml_node node, const XmlName& name, const QString& value)
{
    setAttr(node, name, value.toUtf8());
}

void WriteXmlAttrBool(pugi::xml_node node, const XmlName& name, bool value)
{
    // These are the words TryTextToBool looks for first, so ReadXmlAttrBool gets the value back.
    setAttr(node, name, value ? QByteArrayLiteral("True") : QByteArrayLiteral("False"));
}

void WriteXmlAttrInt(pugi::xml_node node, const XmlName& name, int value)
{
    setAttr(node, name, QByteArray::number(value));
}

void WriteXmlAttrInt64(pugi::xml_node node, const XmlName& name, qint64 value)
{
    setAttr(node, name, QByteArray::number(value));
}

void WriteXmlAttrFloat(pugi::xml_node node, const XmlName& name, double value)
{
    setAttr(node, name, FloatToStrInv(value).toUtf8());
}

pugi::xml_node WriteXmlChildText(pugi::xml_node node, const XmlName& name, const QString& value)
{
    // The first child of that name is reused and others of the same name are left alone. The child
    // is returned so that the caller can go on filling it.
    pugi::xml_node child = FindXmlChild(node, name);
    if (!child)
        child = node.append_child(name.c_str());
    child.text().set(value.toUtf8().constData());
    return child;
}

pugi::xml_node WriteXmlChildBool(pugi::xml_node node, const XmlName& name, bool value)
{
    return WriteXmlChildText(node, name, BoolToText(value));
}

pugi::xml_node WriteXmlChildInt(pugi::xml_node node, const XmlName& name, int value)
{
    return WriteXmlChildText(node, name, QString::number(value));
}

pugi::xml_node WriteXmlChildInt64(pugi::xml_node node, const XmlName& name, qint64 value)
{
    return WriteXmlChildText(node, name, QString::number(value));
}

pugi::xml_node WriteXmlChildFloat(pugi::xml_node node, const XmlName& name, double value)
{
    return WriteXmlChildText(node, name, FloatToStrInv(value));
}

pugi::xml_node FindXmlChild(const pugi::xml_node& node, const XmlName& name)
{
    const char* wanted = name.c_str();
    // The type test matters because a processing instruction has a name too and could match. Names
    // compare byte for byte, and the first match in document order wins.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(child.name(), wanted) == 0)
            return child;
    return {};
}

bool HasXmlChild(const pugi::xml_node& node, const XmlName& name)
{
    return static_cast<bool>(FindXmlChild(node, name));
}

void ClearXmlNode(pugi::xml_node node)
{
    // Removing from the end until nothing is left avoids stepping on from a node that has just
    // been deleted. The node itself and its name remain.
    while (pugi::xml_attribute a = node.last_attribute())
        node.remove_attribute(a);
    while (pugi::xml_node child = node.last_child())
        node.remove_child(child);
}

void CopyXmlNode(pugi::xml_node destination, const pugi::xml_node& source)
{
    // The old contents go first, so destination must be neither source nor one of its ancestors,
    // or what is to be copied would be deleted. The name of destination is kept.
    ClearXmlNode(destination);
    for (pugi::xml_attribute a = source.first_attribute(); a; a = a.next_attribute())
        destination.append_attribute(a.name()).set_value(a.value());
    for (pugi::xml_node child = source.first_child(); child; child = child.next_sibling())
        destination.append_copy(child);
}

QString XmlNodeName(const pugi::xml_node& node)
{
    return fromUtf8(node.name());
}

QString XmlNodeText(const pugi::xml_node& node)
{
    return fromUtf8(node.text().get());
}

int XmlElementDepth(const pugi::xml_node& node, int limit)
{
    // Walks the tree in a loop instead of by recursion, so a very deep document cannot exhaust the
    // stack while it is being measured. The node itself does not count: a document with
    // <a><b/></a> gives 2, and an empty one 0.
    int deepest = 0;
    int depth = 1;
    for (pugi::xml_node n = node.first_child(); n;) {
        // Text and comments are visited but do not add depth, since the limit concerns elements.
        if (n.type() == pugi::node_element && depth > deepest) {
            deepest = depth;
            // Once past the limit the exact depth no longer matters. The result is then greater
            // than limit, which is what callers have to test for.
            if (deepest > limit)
                return deepest;
        }
        if (const pugi::xml_node child = n.first_child()) {
            n = child;
            ++depth;
            continue;
        }
        // Climbs until some ancestor has a following sibling, lowering depth in step. Arriving
        // back at the starting node means the whole subtree has been seen.
        while (!n.next_sibling()) {
            n = n.parent();
            --depth;
            if (!n || n == node)
                return deepest;
        }
        n = n.next_sibling();
    }
    return deepest;
}

QString TXmlReadResult::Reason() const
{
    // The parse error comes first, because the depth is measured only on a tree that parsed.
    if (!Parsed)
        return QStringLiteral("XML error at offset %1: %2")
            .arg(Parsed.offset)
            .arg(QString::fromUtf8(Parsed.description()));
    if (TooDeep)
        return QStringLiteral("XML elements are nested too deeply (more than %1 levels).").arg(MaxXmlElementDepth);
    return QString();
}

TXmlReadResult ParseBoundedXml(pugi::xml_document& doc, const void* data, size_t size, unsigned options,
                               pugi::xml_encoding encoding)
{
    TXmlReadResult result;
    // The parser itself keeps no stack per level; only what walks the tree afterwards does.
    result.Parsed = doc.load_buffer(data, size, options, encoding);
    if (result.Parsed)
        result.TooDeep = XmlElementDepth(doc) > MaxXmlElementDepth;
    // pugixml keeps the part it read before an error, so the document is reset and a caller that
    // goes on regardless finds it empty, not half filled.
    if (!result)
        doc.reset();
    return result;
}

TXmlReadResult ParseBoundedXml(pugi::xml_document& doc, const QByteArray& bytes, unsigned options,
                               pugi::xml_encoding encoding)
{
    return ParseBoundedXml(doc, bytes.constData(), static_cast<size_t>(bytes.size()), options, encoding);
}

void LoadXmlFromBytes(pugi::xml_document& doc, const QByteArray& bytes)
{
    const TXmlReadResult result = ParseBoundedXml(doc, bytes);
    if (!result)
        throw ETavrenError(result.Reason());
}

void LoadXmlFromText(pugi::xml_document& doc, const QString& text)
{
    // The text is converted to UTF-8 here and the encoding is fixed to match, so an encoding named
    // in the XML declaration does not count.
    const TXmlReadResult result = ParseBoundedXml(doc, text.toUtf8(), XmlParseOptions, pugi::encoding_utf8);
    if (!result)
        throw ETavrenError(result.Reason());
}

void LoadXmlFromFile(pugi::xml_document& doc, const QString& fileName)
{
    // Two kinds of failure pass through: those of ReadFileBytes for a file that is missing or
    // unreadable, and ETavrenError for contents that are refused.
    LoadXmlFromBytes(doc, ReadFileBytes(fileName));
}

namespace {
// Collects the output in memory. pugixml delivers it in several pieces, so write() has to append
// and must not replace.
struct ByteWriter : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};
} // namespace

QByteArray SaveXmlToBytes(const pugi::xml_document& doc, unsigned flags)
{
    ByteWriter writer;
    // The tab is used when flags ask for indentation. The output is UTF-8 whatever encoding the
    // document was read from.
    doc.save(writer, "\t", flags, pugi::encoding_utf8);
    return writer.bytes;
}

QString XmlNodeToText(const pugi::xml_node& node, unsigned flags)
{
    ByteWriter writer;
    // Prints this node with what is below it, without the declaration that saving a document can
    // add.
    node.print(writer, "\t", flags, pugi::encoding_utf8);
    return QString::fromUtf8(writer.bytes);
}

void SaveXmlToFile(const pugi::xml_document& doc, const QString& fileName, unsigned flags)
{
    // The document is turned into bytes in full before the file is opened, and a failed write
    // throws and leaves the earlier file in place.
    WriteFileAtomically(fileName, SaveXmlToBytes(doc, flags));
}
