/*
 * General support for an application: raising errors, locale-free number and geometry texts, a
 * replaceable clock, deferred calls, desktop and file work, hashes, random and URL texts. The
 * number routines underlie the variant and geometry conversions. Deferred calls reach the main
 * thread through a queue or a timer object and run in RunGuarded, which hands a throw to a
 * replaceable handler or the log. The clock and that handler are shared state, each behind its own
 * mutex and copied out before being called. Folder creation resolves relative paths against
 * Documents.
 */
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UQueuedCall.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string_view>

// ---- raising and asserting ----

void RaiseError(const QString& message) { throw Exception(message); }
void RaiseTavrenError(const QString& message) { throw ETavrenError(message); }
void RaiseIngoreInfoError(const QString& message) { throw EIngoreInfoError(message); }
void RaiseUnknownError() { throw Exception(QStringLiteral("UnKnown Error.")); }

// Checked in every build, unlike the C assert macro, and raised as an exception the caller can
// catch.
void AssertCondition(bool condition, const QString& message)
{
    if (!condition)
        throw EAssertionFailed(message);
}

void AssertCondition2(bool condition, const QString& message) { AssertCondition(condition, message); }

// Sorts errno values into the few kinds a user can act on; whatever is not listed becomes
// ertOther.
TLastErrorType LastErrorTypeOf(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
    case EROFS:
        return TLastErrorType::ertPermissionError;
    case EBUSY:
    case ETXTBSY:
        return TLastErrorType::ertIsBeingUsed;
    case ENOSPC:
    case EDQUOT:
        return TLastErrorType::ertNotEnoughDiskSpace;
    case ENOMEM:
        return TLastErrorType::ertOutOfMemory;
    default:
        return TLastErrorType::ertOther;
    }
}

// Reads the calling thread's errno, so it must come right after the failed call: another library
// call in between may change it.
TLastErrorType GetLastErrorType() { return LastErrorTypeOf(errno); }

// ---- invariant numbers ----

void InitInvariantFormat()
{
    // Whatever slips through to the C library (a third-party parser, say) reads and
    // writes a point; our own conversions never depend on it.
    std::setlocale(LC_NUMERIC, "C");
}

namespace {

// The value rounded to `significant` digits: its digits without trailing zeros and
// the decimal exponent of the first digit (value = d.ddd x 10^exponent).
struct TDecimal {
    // Stays false for negative zero, so zero has a single form.
    bool Negative = false;
    std::string Digits; // empty for zero
    int Exponent = 0;
};

// Takes the digits from the text of to_chars: 1234.5 at 15 digits prints as
// "1.23450000000000e+03", which gives Digits "12345" and Exponent 3. The value must be finite, as
// the text of an infinity or NaN has no exponent to find; FormatFloatInv sorts those out
// beforehand.
TDecimal ToDecimal(double value, int significant)
{
    TDecimal d;
    d.Negative = std::signbit(value) && value != 0;
    if (value == 0)
        return d;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                             significant - 1);
    std::string s(buf, res.ptr);
    const size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    int exp10 = 0;
    // from_chars does not accept a leading '+', so that sign is stepped over; a '-' is left for it
    // to read.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp10);
    mant.erase(std::remove(mant.begin(), mant.end(), '.'), mant.end());
    while (!mant.empty() && mant.back() == '0')
        mant.pop_back();
    d.Digits = mant;
    d.Exponent = exp10;
    return d;
}

} // namespace

// Writes at most fifteen significant digits without trailing zeros, so 0.1 + 0.2 shows as 0.3.
// Values from 0.00001 up to 10^15 are written plainly, others with an exponent: 1e15 becomes
// "1E15" and 1.5e-7 becomes "1.5E-7". The returned length leaves out the closing zero byte.
int FloatToCharsInv(double value, char (&buffer)[kFloatTextCapacity])
{
    char* p = buffer;
    const auto put = [&p](std::string_view s) {
        std::memcpy(p, s.data(), s.size());
        p += s.size();
    };
    const auto finish = [&p, &buffer] {
        *p = 0;
        return int(p - buffer);
    };
    // Tested first because every ordered comparison with NaN is false and would let it fall
    // through to the digits.
    if (std::isnan(value)) {
        put("NAN");
        return finish();
    }
    if (value == 0) { // negative zero too
        *p++ = '0';
        return finish();
    }
    if (value < 0)
        *p++ = '-';
    if (std::isinf(value)) {
        put("INF");
        return finish();
    }
    const double a = std::fabs(value);
    // A whole number below 10^15 keeps all its digits: its integer text.
    if (a < 1e15 && a == std::trunc(a)) {
        // Below 10^15 a double holds whole numbers exactly, so the cast loses nothing. The last
        // byte of the buffer is kept for the closing zero.
        p = std::to_chars(p, buffer + kFloatTextCapacity - 1, qint64(a)).ptr;
        return finish();
    }
    // Fifteen significant digits, "d.dddddddddddddde-XX", then placed as the rules say.
    char sci[kFloatTextCapacity];
    // Precision 14 counts the digits after the point, which makes fifteen with the one before it.
    char* sciEnd = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 14).ptr;
    const char* e = std::find(sci, sciEnd, 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), sciEnd, exponent);
    char digits[kFloatTextCapacity];
    int n = 0;
    for (const char* c = sci; c != e; ++c)
        if (*c != '.')
            digits[n++] = *c;
    while (n > 1 && digits[n - 1] == '0')
        --n;
    const std::string_view all(digits, size_t(n));
    // The exponent is the one after rounding: 999999999999999.9 is below 10^15 but rounds to 1
    // with exponent 15 and so takes the form with an exponent.
    if (a >= 0.00001 && exponent < 15) {
        if (exponent >= 0) {
            const int intLen = exponent + 1;
            // Reached when rounding removed the fraction: 123456789012345.6 has become the fifteen
            // digits 123456789012346. Zeros stripped earlier are put back up to the point.
            if (n <= intLen) {
                put(all);
                std::memset(p, '0', size_t(intLen - n));
                p += intLen - n;
            } else {
                // For 1234.5 the digits are 12345 and the exponent 3, so four digits go before the
                // point and "5" after it.
                put(all.substr(0, size_t(intLen)));
                *p++ = '.';
                put(all.substr(size_t(intLen)));
            }
        } else {
            put("0.");
            // For 0.00123 the exponent is -3, so two zeros stand between the point and "123".
            std::memset(p, '0', size_t(-exponent - 1));
            p += -exponent - 1;
            put(all);
        }
    } else {
        *p++ = digits[0];
        if (n > 1) {
            *p++ = '.';
            put(all.substr(1));
        }
        *p++ = 'E';
        // Written without a plus sign or padding, as in "1E15".
        p = std::to_chars(p, buffer + kFloatTextCapacity - 1, exponent).ptr;
    }
    return finish();
}

QString FloatToStrInv(double value)
{
    char text[kFloatTextCapacity];
    const int n = FloatToCharsInv(value, text);
    return QString::fromLatin1(text, n);
}

// Checks the syntax by hand before from_chars converts it, so the accepted form is fixed: blanks
// around the number, one sign, digits with a point, and an exponent, or INF and NAN in any case.
// The output is assigned on success alone; a failed call leaves it as it was.
bool TryStrToFloatInv(const QString& text, double& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    std::string s;
    s.reserve(size_t(t.size()));
    for (QChar c : t) {
        // Keeps other scripts' digits and signs out, so each character fits the one-byte string
        // used from here on.
        if (c.unicode() > 127)
            return false;
        s += char(c.unicode());
    }
    size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    const std::string rest = s.substr(i);
    auto upper = [](std::string x) {
        for (char& ch : x)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        return x;
    };
    if (upper(rest) == "INF") {
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (upper(rest) == "NAN") {
        value = std::nan("");
        return true;
    }
    // mantissa: digits [. digits], at least one digit; exponent: e[+-]digits
    size_t j = i;
    int mantDigits = 0;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
        ++j;
        ++mantDigits;
    }
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            ++j;
            ++mantDigits;
        }
    }
    // "5." and ".5" pass, as one digit on either side is enough; a lone "." or "e5" does not.
    if (mantDigits == 0)
        return false;
    bool negativeExponent = false;
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        ++j;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            negativeExponent = s[j] == '-';
            ++j;
        }
        int expDigits = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            ++j;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Anything left over makes the text invalid, such as the comma in "1,5" or the blank in "1 2".
    if (j != s.size())
        return false;
    // from_chars takes no '+' sign in the exponent? It does; but not before the number.
    double v = 0;
    // Begins behind the sign, which is applied to the result at the end.
    auto res = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars reports too large and too small with the same code, so the exponent's sign
        // decides: "1e400" fails and "1e-400" reads as zero.
        if (!negativeExponent)
            return false; // too large for a double
        v = 0; // smaller than the smallest double
    } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
        return false;
    }
    value = negative ? -v : v;
    return true;
}

double StrToFloatInv(const QString& text)
{
    double v = 0;
    if (!TryStrToFloatInv(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

double StrToFloatDefInv(const QString& text, double defaultValue)
{
    double v = 0;
    return TryStrToFloatInv(text, v) ? v : defaultValue;
}

// ---- FormatFloatInv ----

namespace {

// Cuts a pattern at semicolons outside quotes. The quotes stay in the pieces because FormatSection
// interprets them again: "0;'a;b'" gives "0" and "'a;b'". There is at least one piece, even for an
// empty pattern.
QStringList SplitSections(const QString& pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// Rounds the decimal digits to `keep` digits after the first, half away from zero
// (as a user would round the shown value).
TDecimal RoundDigits(TDecimal d, int keepSignificant)
{
    // Keeping zero digits is still meaningful: 0.7 without decimals has exponent -1, its 7 rounds
    // up and the result is 1. A negative count means the value lies more than one place below the
    // last one shown, as 0.04 without decimals does, and becomes zero.
    if (keepSignificant < 0) {
        d.Digits.clear();
        return d;
    }
    if (int(d.Digits.size()) <= keepSignificant)
        return d;
    const bool up = d.Digits[size_t(keepSignificant)] >= '5';
    d.Digits.resize(size_t(keepSignificant));
    if (up) {
        // Carries through nines: 1.996 kept to three digits turns "199" into "200", which the
        // trimming below shortens to "2" with the exponent unchanged.
        int k = keepSignificant - 1;
        while (k >= 0 && d.Digits[size_t(k)] == '9') {
            d.Digits[size_t(k)] = '0';
            --k;
        }
        if (k >= 0) {
            ++d.Digits[size_t(k)];
        } else {
            d.Digits.insert(d.Digits.begin(), '1'); // 9.99 -> 10.0
            ++d.Exponent;
        }
    }
    // Restores the form without trailing zeros that the carry may have broken; zero ends up as
    // empty digits.
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    return d;
}

// Formats a value by one pattern section in two passes: the first counts placeholders, the second
// copies literals and puts the digits in. With "#,##0.00" and 1234.5 the counts are four integer
// places, one of them required, and two required decimals; the digits become "1,234" and "50", and
// the result is "1,234.50".
QString FormatSection(const QString& section, double value, bool withSign)
{
    // Pass 1: shape of the pattern.
    int intPlaceholders = 0, intZeros = 0, fracZeros = 0, fracAll = 0, expMinDigits = 0;
    bool seenPoint = false, thousands = false, scientific = false, expAlwaysSign = false;
    bool seenIntZero = false;
    int pointIndex = -1;
    {
        QChar quote;
        for (int i = 0; i < section.size(); ++i) {
            const QChar c = section[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (scientific) {
                // Behind the exponent mark only zeros matter; they set its minimum number of
                // digits.
                if (c == u'0')
                    ++expMinDigits;
            } else if (c == u'0' || c == u'#') {
                if (seenPoint) {
                    ++fracAll;
                    // Remembers the place of the last '0', so a '#' to its left is required as
                    // well: ".0#0" demands three decimals.
                    if (c == u'0')
                        fracZeros = fracAll;
                } else {
                    ++intPlaceholders;
                    if (c == u'0')
                        seenIntZero = true;
                    // From the first '0' onward each integer place is required, so "#0##" shows at
                    // least three digits.
                    if (seenIntZero)
                        ++intZeros;
                }
            } else if (c == u'.' && !seenPoint) {
                seenPoint = true;
                pointIndex = i;
            } else if (c == u',') {
                thousands = true;
            } else if ((c == u'E' || c == u'e') && i + 1 < section.size()
                       && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
                // An E counts as an exponent mark only with a sign behind it; otherwise it is
                // literal text. The sign is skipped here so that it is not examined again.
                scientific = true;
                expAlwaysSign = section[i + 1] == u'+';
                ++i;
            }
        }
    }
    if (intPlaceholders == 0 && fracAll == 0 && !scientific) {
        // No digit placeholder: the literal text alone.
        QString out;
        QChar quote;
        for (QChar c : section) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    out += c;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else {
                out += c;
            }
        }
        // Returned before the sign is added: a negative value shows just this text.
        return out;
    }

    // The digits: integer part and fraction.
    std::string intDigits, fracDigits;
    int exponent = 0;
    // Fifteen digits drop the noise of binary storage before rounding: 1.005 is stored slightly
    // lower, yet its digits here are "1005", so two decimals give 1.01.
    const TDecimal d15 = ToDecimal(value, 15);
    if (scientific) {
        const int intCount = std::max(1, intPlaceholders);
        // As many digits as the pattern has places are kept, one before the point at least. With
        // "0.00E+00", 12345 keeps "123" and exponent 4, giving "1.23E+04".
        TDecimal r = RoundDigits(d15, intCount + fracAll);
        if (!r.Digits.empty()) {
            // Each further integer place lowers the exponent by one: "00.0E+0" shows 12345 as
            // "12.3E+3".
            exponent = r.Exponent - (intCount - 1);
            std::string all = r.Digits;
            all.resize(size_t(intCount + fracAll), '0');
            intDigits = all.substr(0, size_t(intCount));
            fracDigits = all.substr(size_t(intCount));
        } else {
            intDigits = std::string(size_t(intCount), '0');
            fracDigits = std::string(size_t(fracAll), '0');
        }
    } else {
        // Round to fracAll places after the point.
        TDecimal r = d15;
        // The digits to keep are those before the point, Exponent + 1, plus the decimals: 1234.5
        // with two decimals keeps up to six.
        if (!r.Digits.empty())
            r = RoundDigits(d15, d15.Exponent + 1 + fracAll);
        if (!r.Digits.empty()) {
            if (r.Exponent >= 0) {
                std::string all = r.Digits;
                // Puts back zeros that were trimmed: 1200 is held as "12" with exponent 3.
                if (int(all.size()) < r.Exponent + 1)
                    all.append(size_t(r.Exponent + 1 - int(all.size())), '0');
                intDigits = all.substr(0, size_t(r.Exponent + 1));
                fracDigits = all.substr(size_t(r.Exponent + 1));
            } else {
                // Zeros between the point and the first digit: 0.05 has exponent -2 and gives
                // "05". The integer part stays empty, so "#.00" shows 0.5 as ".50" and a '0' place
                // is needed for the leading zero.
                fracDigits = std::string(size_t(-r.Exponent - 1), '0') + r.Digits;
            }
        }
        // This only pads, since the rounding above left no more than fracAll decimals.
        fracDigits.resize(size_t(fracAll), '0');
    }
    // Leading zeros demanded by the pattern.
    if (int(intDigits.size()) < intZeros)
        intDigits.insert(0, size_t(intZeros - int(intDigits.size())), '0');
    // Optional trailing fraction digits that are zero are left out.
    int fracShown = fracAll;
    // With "0.0##" and 1.5 the decimals "500" shrink to "5"; the loop stops at the places a '0'
    // requires.
    while (fracShown > fracZeros && fracDigits[size_t(fracShown - 1)] == '0')
        --fracShown;
    if (thousands && !scientific) {
        std::string grouped;
        const int n = int(intDigits.size());
        for (int i = 0; i < n; ++i) {
            grouped += intDigits[size_t(i)];
            // A comma follows a digit when the digits still to come are a multiple of three,
            // except after the last one. Padding zeros are already in and are grouped too.
            if ((n - 1 - i) % 3 == 0 && i != n - 1)
                grouped += ',';
        }
        intDigits = grouped;
    }

    // Pass 2: write, literals at their places.
    QString out;
    bool intWritten = false, pointWritten = false;
    int fracIndex = 0;
    bool inExponent = false;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        // Swallows the run of zeros behind the exponent mark; the first other character ends the
        // exponent and is handled as usual below.
        if (inExponent) {
            if (c == u'0')
                continue; // exponent digits were written with the sign
            inExponent = false;
        }
        if ((c == u'0' || c == u'#') && (pointIndex < 0 || i < pointIndex)) {
            // The whole integer part goes out at the first placeholder.
            if (!intWritten)
                out += QString::fromLatin1(intDigits.data(), int(intDigits.size()));
            intWritten = true;
            continue;
        }
        if (i == pointIndex) {
            pointWritten = true;
            // A pattern such as ".00" has no integer place, so the integer part is written here
            // and 12.34 does not lose its 12.
            if (!intWritten) {
                out += QString::fromLatin1(intDigits.data(), int(intDigits.size()));
                intWritten = true;
            }
            // The point goes away with its decimals: "0.##" shows 3 as "3".
            if (fracShown > 0)
                out += u'.';
            continue;
        }
        if ((c == u'0' || c == u'#') && pointWritten) {
            if (fracIndex < fracShown)
                out += QChar::fromLatin1(fracDigits[size_t(fracIndex)]);
            ++fracIndex;
            continue;
        }
        if (c == u',')
            continue;
        if ((c == u'E' || c == u'e') && i + 1 < section.size() && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            // Covers patterns that reach the exponent mark without an integer place or a point.
            if (!intWritten) {
                out += QString::fromLatin1(intDigits.data(), int(intDigits.size()));
                intWritten = true;
            }
            out += c;
            if (exponent < 0)
                out += u'-';
            else if (expAlwaysSign)
                out += u'+';
            QString digits = QString::number(std::abs(exponent));
            if (digits.size() < expMinDigits)
                digits = QString(expMinDigits - digits.size(), u'0') + digits;
            out += digits;
            ++i;
            inExponent = true;
            continue;
        }
        out += c;
    }
    // Looks at the digits actually shown, so -0.001 under "0.00" gives "0.00" and not "-0.00".
    const bool anyNonZero = std::any_of(intDigits.begin(), intDigits.end(), [](char ch) { return ch >= '1' && ch <= '9'; })
        || std::any_of(fracDigits.begin(), fracDigits.begin() + fracShown, [](char ch) { return ch >= '1' && ch <= '9'; });
    // The minus goes before leading literals too: "$0" shows -5 as "-$5".
    if (withSign && value < 0 && anyNonZero)
        out.prepend(u'-');
    return out;
}

} // namespace

// Up to three sections apply to positive, negative and zero values. An absent or empty second or
// third one falls back to the first, and values without digits (NaN, infinity) ignore the pattern.
QString FormatFloatInv(const QString& pattern, double value)
{
    if (pattern.isEmpty() || std::isnan(value) || std::isinf(value))
        return FloatToStrInv(value);
    const QStringList sections = SplitSections(pattern);
    // Chosen by the exact value, not the rounded one: 0.001 under "0.00;;none" still uses the
    // first section and shows "0.00".
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return FormatSection(sections[2], 0, false);
    // The section gets the magnitude and no automatic minus, so "0;(0)" shows -5 as "(5)".
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return FormatSection(sections[1], -value, false);
    return FormatSection(sections[0], value, true);
}

// Numbers with a fraction use the invariant form, and booleans read "True" and "False" where
// QVariant itself would write them in lower case. Null and invalid values give an empty text.
QString VarToStrInv(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStrInv(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

bool IsVarNull(const QVariant& value) { return !value.isValid() || value.isNull(); }

void SetVarNull(QVariant& value) { value = QVariant(); }

QString ShortStrToStr(const QByteArray& shortString)
{
    if (shortString.isEmpty())
        return QString();
    // The first byte holds the length and is read unsigned, for lengths above 127. It is cut to
    // the bytes present: a length of 5 before "abc" yields three.
    const int len = std::min<int>(static_cast<unsigned char>(shortString[0]), int(shortString.size()) - 1);
    return QString::fromUtf8(shortString.constData() + 1, len);
}

// ---- clock ----

namespace {
QMutex gNowLock;
// A local static is built on first use, so the function also works when called while other units'
// globals are being initialised.
std::function<QDateTime()>& NowFunction()
{
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime GetNow()
{
    std::function<QDateTime()> fn;
    {
        QMutexLocker lock(&gNowLock);
        // Copied under the lock and called after it is released, so a clock function may itself
        // call SetNowFunction without a deadlock.
        fn = NowFunction();
    }
    return fn ? fn() : QDateTime::currentDateTime();
}

void SetNowFunction(std::function<QDateTime()> now)
{
    QMutexLocker lock(&gNowLock);
    NowFunction() = std::move(now);
}

// Empty while the system clock is in use; handing the result back to SetNowFunction restores the
// earlier state.
std::function<QDateTime()> GetNowFunction()
{
    QMutexLocker lock(&gNowLock);
    return NowFunction();
}

// ---- deferred calls ----

namespace {
QMutex gFailureLock;
std::function<void(std::exception_ptr)>& FailureHandler()
{
    static std::function<void(std::exception_ptr)> fn;
    return fn;
}

// Used when no handler is set: the message goes to the log together with the stack trace taken
// from the exception.
void DefaultDeferredFailure(std::exception_ptr e)
{
    TLogger::GetInstance()->Log(TLevel::Error(), e,
                                QStringLiteral("CallBySyncThread/CallByTimeOut: ") + ExceptionMessage(e) + u'\n'
                                    + StackTraceOf(e).ToString());
}

// Without an application object no thread counts as the main one.
bool IsMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
} // namespace

void SetDeferredCallFailureHandler(std::function<void(std::exception_ptr)> handler)
{
    QMutexLocker lock(&gFailureLock);
    FailureHandler() = std::move(handler);
}

std::function<void(std::exception_ptr)> GetDeferredCallFailureHandler()
{
    QMutexLocker lock(&gFailureLock);
    return FailureHandler();
}

// Runs a closure so that no exception leaves it, not even one that is not a std::exception; an
// empty closure does nothing.
void RunGuarded(const std::function<void()>& proc)
{
    try {
        if (proc)
            proc();
    } catch (...) {
        std::function<void(std::exception_ptr)> handler;
        {
            QMutexLocker lock(&gFailureLock);
            // Taken out under the lock and called outside it, so that a handler may replace
            // itself.
            handler = FailureHandler();
        }
        try {
            (handler ? handler : DefaultDeferredFailure)(std::current_exception());
        } catch (...) {
            // A failing failure handler must not end the process either.
            LogHandledException(QStringLiteral("RunGuarded"), TLevel::Error());
        }
    }
}

// A one-shot timer that holds its closure and manages its own life. Without a notify owner it
// deletes itself after firing; with one it stays, spent, until that owner is destroyed. It needs a
// thread with an event loop, so CallByTimeOut creates it on the main thread.
TavrenSystemUtils::TWireTimer::TWireTimer(int delayMs, std::function<void()> proc, QObject* notifyOwner)
    // Owned by the main window once it exists, so that it frees the timers left at the end.
    : QObject(DefaultOwner()), FTimer(new QTimer(this)), FTimerProc(std::move(proc)),
      FNotifyOwner(notifyOwner), FHadOwner(notifyOwner != nullptr)
{
    FTimer->setSingleShot(true);
    FTimer->setInterval(delayMs);
    connect(FTimer, &QTimer::timeout, this, &TavrenSystemUtils::TWireTimer::OnTimer);
    if (notifyOwner)
        // The owner's end takes the timer with it; a closure not yet run never runs.
        connect(notifyOwner, &QObject::destroyed, this, [this] {
            FTimer->stop();
            // Dropped at once, which releases what the closure captured without waiting for the
            // deferred deletion.
            FTimerProc = nullptr;
            deleteLater();
        });
    FTimer->start();
}

TavrenSystemUtils::TWireTimer::~TWireTimer() = default;

void TavrenSystemUtils::TWireTimer::OnTimer()
{
    FTimer->stop();
    FFired = true;
    // Taken out of the member before the call, so its captures are released when this function
    // ends even if the timer lives on, and an owner destroyed during the call does not clear a
    // closure that is running.
    std::function<void()> proc = std::move(FTimerProc);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    FTimerProc = nullptr;
    // An owner that went away on another thread may not have told us yet.
    if (!FHadOwner || FNotifyOwner)
        RunGuarded(proc);
    if (!FHadOwner)
        deleteLater();
}

// With no delay the closure runs before the call returns, on the calling thread and regardless of
// the owner. Otherwise it runs on the main thread later, or not at all if there is no application
// object or the owner is gone by then.
void CallByTimeOut(int delayMs, std::function<void()> proc, QObject* owner)
{
    if (delayMs <= 0) {
        // At once, but under the same guard as a timed call: a throw is logged, not passed on.
        RunGuarded(proc);
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (IsMainThread()) {
        new TavrenSystemUtils::TWireTimer(delayMs, std::move(proc), owner);
        return;
    }
    // Timers live on the main thread: make it there.
    QPointer<QObject> guard(owner);
    // A QPointer is null both for no owner and for one that has died; this flag keeps the two
    // apart in the queued call.
    const bool hasOwner = owner != nullptr;
    QueueCall(
        app,
        [delayMs, proc = std::move(proc), guard, hasOwner]() mutable {
            if (hasOwner && !guard)
                return;
            // The delay starts counting here, once the main thread has got to the queued call.
            new TavrenSystemUtils::TWireTimer(delayMs, std::move(proc), guard.data());
        });
}

// Goes through the queue even when called on the main thread, with no shortcut for that case.
void CallBySyncThread(std::function<void()> proc)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !proc)
        return;
    QueueCall(app, [proc = std::move(proc)] { RunGuarded(proc); });
}

// ---- shell ----

namespace {
// Turns a URL or a file path into a URL. A plain path has no scheme and a drive letter gives one
// of a single letter, so both end up as local files; a relative path is taken against the current
// folder.
QUrl TargetUrl(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    // A scheme of one letter is a Windows drive, not a URL.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}
} // namespace

void ShellOpen(const QString& target) { ShellOpenEx(target, false); }

// Gives 33 when the desktop accepted the target and 0 when it refused. A missing local file is
// checked beforehand because the yes or no of openUrl could not name that reason.
int ShellOpenEx(const QString& target, bool /*maximized: the desktop decides how the opened program shows*/)
{
    const QUrl url = TargetUrl(target);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return 2; // file not found
    return QDesktopServices::openUrl(url) ? 33 : 0;
}

void ShowInExplorer(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
        // Waits for the answer, at most two seconds, because the fallback depends on it; the
        // caller is blocked meanwhile.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
        // No file manager service: open the folder that holds the file.
        ShellOpen(info.absolutePath());
        return;
    }
    ShellOpen(path);
}

// The program is detached and may outlive this one; the result says whether it started, not how it
// ended.
bool RunProgram(const QString& program, const QStringList& parameters, bool /*visible*/)
{
    // Each parameter reaches the program as one argument, blanks included, so no
    // quoting is needed; a program shows its own window or none.
    return QProcess::startDetached(program, parameters);
}

// ---- MD5 ----

namespace {
QString HexUpper(const QByteArray& digest) { return QString::fromLatin1(digest.toHex().toUpper()); }
} // namespace

// A seekable stream is hashed whole, wherever it stood, and is left at its end. A sequential one
// cannot go back and is hashed from its current position.
QString GetStreamMD5(QIODevice& stream)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!stream.isSequential())
        stream.seek(0);
    hash.addData(&stream);
    return HexUpper(hash.result());
}

QString GetFileMD5(const QString& fileName)
{
    QFile file(fileName);
    // Tested apart from opening, so callers can tell a missing file from one that cannot be read.
    if (!file.exists())
        throw EFileNotFoundError(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return GetStreamMD5(file);
}

QString GetStringMD5(const QString& text)
{
    // Hashed as UTF-8, so the result equals that of a file holding the same text in UTF-8 without
    // a byte-order mark.
    return HexUpper(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5));
}

// ---- files and folders ----

QString GetDocumentsFolder()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return docs;
}

QString ExpandDocumentsPath(const QString& path)
{
    // Resolved against Documents without touching the process-wide current folder,
    // which other threads rely on.
    QString p = path;
    // Backslashes become separators, then "." and ".." are resolved: "a\..\b.txt" ends as b.txt in
    // Documents. An absolute path keeps its place.
    p.replace(u'\\', u'/');
    return QDir::cleanPath(QDir(GetDocumentsFolder()).absoluteFilePath(p));
}

void EnsureDirectory(const QString& folder)
{
    QString path = ExpandDocumentsPath(folder);
    if (QFileInfo(path).isDir())
        return;
    QStringList missing;
    int levels = 0;
    // Climbs until something exists, collecting the missing levels with the outermost first: for
    // /d/a/b with just /d present the list is /d/a, /d/a/b, the order in which they must be made.
    while (!QFileInfo(path).exists()) {
        // A bound on the climb; a deeper path raises instead of being created.
        if (++levels > 100)
            throw EDirPathError();
        missing.prepend(path);
        const int cut = path.lastIndexOf(u'/');
        if (cut < 0)
            throw EDirPathError();
        // A cut at position 0 means the parent is the root, which left(0) would turn into an empty
        // path.
        path = cut == 0 ? QStringLiteral("/") : path.left(cut);
    }
    if (!QFileInfo(path).isDir())
        throw EDirPathError(QStringLiteral("Cannot create folder \"%1\": \"%2\" is a file.").arg(folder, path));
    for (const QString& level : missing) {
        // A failed mkdir is fine if the folder is there now, as when another thread or process has
        // just made it.
        if (!QDir().mkdir(level) && !QFileInfo(level).isDir())
            throw EDirPathError(QStringLiteral("Cannot create folder \"%1\": %2").arg(level, QString::fromLocal8Bit(std::strerror(errno))));
    }
}

void EnsureFileDirectory(const QString& fileName)
{
    EnsureDirectory(QFileInfo(ExpandDocumentsPath(fileName)).path());
}

namespace {
void AddOwnerWrite(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}
} // namespace

void CopyFileForce(const QString& source, const QString& destination)
{
    if (source == destination)
        return;
    // QFile::copy does not overwrite, so the old file goes first. The link is tested separately
    // because exists() follows links and is false for one whose target is gone.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
        DeleteFileIfExists(destination, true);
    EnsureFileDirectory(destination);
    QFile src(source);
    if (!src.copy(destination))
        throw Exception(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(source, destination, src.errorString()));
    // The copy takes over the source's permissions; a read-only source would otherwise leave a
    // file that cannot be updated later.
    AddOwnerWrite(destination);
}

// Merges into an existing folder: files of the same name are replaced and others stay. The first
// failure raises and leaves what has been copied so far.
void CopyDirectory(const QString& source, const QString& destination)
{
    EnsureDirectory(destination);
    const QDir src(source);
    for (const QFileInfo& f : src.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        CopyFileForce(f.absoluteFilePath(), QDir(destination).filePath(f.fileName()));
    for (const QFileInfo& d : src.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        CopyDirectory(d.absoluteFilePath(), QDir(destination).filePath(d.fileName()));
}

void DeleteFileIfExists(const QString& fileName, bool raiseOnError)
{
    const QFileInfo info(fileName);
    if (!info.exists() && !info.isSymLink())
        return;
    // Changing permissions follows a link, so for links this would alter the target, while the
    // removal below concerns the link itself.
    if (!info.isSymLink())
        AddOwnerWrite(fileName);
    QFile f(fileName);
    if (!f.remove() && raiseOnError)
        throw Exception(QStringLiteral("Cannot delete file \"%1\": %2").arg(fileName, f.errorString()));
}

void DeleteDirectoryFiles(const QString& folder, bool recursive, bool removeFolder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        DeleteFileIfExists(f.absoluteFilePath(), true);
    // Subfolders are emptied and removed even when the folder itself is to stay; removeFolder
    // concerns the top level alone.
    if (recursive)
        for (const QFileInfo& d : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            DeleteDirectoryFiles(d.absoluteFilePath(), true, true);
    if (removeFolder && dir.exists()) {
        AddOwnerWrite(folder);
        QDir().rmdir(folder); // a folder that is not empty stays
    }
}

namespace {
QDateTime CreationTime(const QFileInfo& info)
{
    // Not every file system records a creation time; the time of the last change stands in for it.
    QDateTime t = info.birthTime();
    if (!t.isValid())
        t = info.lastModified();
    if (!t.isValid())
        throw Exception(QStringLiteral("Cannot read the times of \"%1\".").arg(info.absoluteFilePath()));
    return t;
}

// One "now" is handed down the recursion, so the whole tree is judged by the same moment. A null
// or empty filter lets every file through.
void DeleteOldFilesIn(const QString& folder, int days, const std::function<bool(const QString&)>* filter,
                      const QDateTime& now)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Whole days, rounded down: a file of 47 hours counts as one day old and survives a limit
        // of two.
        const qint64 age = CreationTime(f).msecsTo(now) / (24LL * 3600 * 1000);
        if (age >= days && (!filter || !*filter || (*filter)(f.absoluteFilePath())))
            DeleteFileIfExists(f.absoluteFilePath(), true);
    }
    for (const QFileInfo& d : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        DeleteOldFilesIn(d.absoluteFilePath(), days, filter, now);
        // Removes subfolders that are empty after the pass, including those that already were. The
        // top folder is kept.
        if (QDir(d.absoluteFilePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            QDir().rmdir(d.absoluteFilePath());
    }
}
} // namespace

// Takes the time from GetNow, so a replaced clock also decides which files are old.
void DeleteOldFiles(const QString& folder, int days) { DeleteOldFilesIn(folder, days, nullptr, GetNow()); }

void DeleteOldFiles(const QString& folder, int days, const std::function<bool(const QString&)>& filter)
{
    DeleteOldFilesIn(folder, days, &filter, GetNow());
}

qint64 GetDirectorySize(const QString& folder, bool recursive)
{
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    qint64 total = 0;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        total += f.size();
    if (recursive)
        for (const QFileInfo& d : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            if (!d.isSymLink())
                total += GetDirectorySize(d.absoluteFilePath(), true);
    return total;
}

QStringList GetDirectoryFiles(const QString& folder)
{
    QStringList out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        out << f.absoluteFilePath();
    return out;
}

QStringList GetFilesInDir(const QString& folder, const QString& extension)
{
    QStringList out;
    // The extension is compared as a plain ending without regard to case, so it should include its
    // point: "txt" alone would also match "notes-txt".
    for (const QString& f : GetDirectoryFiles(folder))
        if (extension.isEmpty() || f.endsWith(extension, Qt::CaseInsensitive))
            out << f;
    return out;
}

qint64 GetFileSizeByPath(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.isFile() ? info.size() : 0;
}

QString CanonicalFilePath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; the cleaned absolute path then
    // serves, with links unresolved.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Two empty paths do not count as the same file, and links are resolved before comparing.
bool IsSameFilePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && CanonicalFilePath(a) == CanonicalFilePath(b);
}

// ---- random texts ----

QString RandomString(int count)
{
    // 26 + 26 + 10 characters make the 62 used as the bound below; the two must change together,
    // and the closing zero byte stays out of reach.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";
    QString out;
    out.reserve(std::max(0, count));
    // The shared generator is seeded once from the system: texts made in the same
    // millisecond differ (they serve as request nonces).
    for (int i = 0; i < count; ++i)
        out += QChar::fromLatin1(alphabet[QRandomGenerator::global()->bounded(62)]);
    return out;
}

// Draws again while the text equals the old one. The limit of 1000 tries ensures an end.
QString RandomStringExcept(const QString& oldText, int count)
{
    QString s = RandomString(count);
    // With count 0 no other text exists.
    for (int tries = 0; s == oldText && count > 0 && tries < 1000; ++tries)
        s = RandomString(count);
    return s;
}

// ---- text forms ----

namespace {
QString IntText(qint64 v) { return QString::number(v); } // QString::number ignores the locale

// The whole text must be a decimal integer within int range, blanks around it aside; anything else
// raises.
int StrictInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text.trimmed()));
    return v;
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return int(std::nearbyint(v)); }

// "(a,b,...)" -> its items; no parentheses gives the text split at commas.
QStringList BracketItems(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(u'('))
        t.remove(0, 1);
    if (t.endsWith(u')'))
        t.chop(1);
    return t.split(u',');
}
} // namespace

QString PointToText(const QPoint& point)
{
    return u'(' + IntText(point.x()) + u',' + IntText(point.y()) + u')';
}

// Drops the first and last character, whatever they are, and splits at the first comma: "(3, 4)"
// reads as 3 and 4. Unreadable text raises, whereas TextToPointF falls back to the origin.
QPoint TextToPoint(const QString& text)
{
    const QString t = text.trimmed();
    const QString inner = t.size() >= 2 ? t.mid(1, t.size() - 2) : QString();
    const int comma = inner.indexOf(u',');
    if (comma < 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid point").arg(text));
    return QPoint(StrictInt(inner.left(comma)), StrictInt(inner.mid(comma + 1)));
}

QString SizeToText(const QSize& size)
{
    return u'(' + IntText(size.width()) + u',' + IntText(size.height()) + u')';
}

QString SizeFToText(const QSizeF& size)
{
    return u'(' + FloatToStrInv(size.width()) + u',' + FloatToStrInv(size.height()) + u')';
}

QPointF TextToPointF(const QString& text)
{
    const QStringList items = BracketItems(text);
    double x = 0, y = 0;
    if (items.size() != 2 || !TryStrToFloatInv(items[0], x) || !TryStrToFloatInv(items[1], y))
        return QPointF(0, 0); // an unreadable point reads as the origin
    return QPointF(x, y);
}

// Writes the far edges as x + width and y + height, not as QRect::right(), which is one less:
// position 10,20 with size 30 by 40 gives "(10,20,40,60)". The sums are made in 64 bits so they
// cannot overflow.
QString RectToText(const QRect& rect)
{
    return u'(' + IntText(rect.x()) + u',' + IntText(rect.y()) + u',' + IntText(qint64(rect.x()) + rect.width()) + u','
        + IntText(qint64(rect.y()) + rect.height()) + u')';
}

QRect TextToRect(const QString& text)
{
    const QStringList items = BracketItems(text);
    double v[4] = {0, 0, 0, 0};
    if (items.size() != 4)
        return QRect();
    for (int i = 0; i < 4; ++i)
        if (!TryStrToFloatInv(items[i], v[i]))
            return QRect();
    // Fractions are accepted and rounded, then the size is the difference of the edges, the
    // reverse of RectToText.
    const int l = RoundHalfEven(v[0]), t = RoundHalfEven(v[1]), r = RoundHalfEven(v[2]), b = RoundHalfEven(v[3]);
    return QRect(l, t, r - l, b - t);
}

QString RectFToText(const QRectF& rect)
{
    return QStringLiteral("{\"left\":%1,\"top\":%2,\"right\":%3,\"bottom\":%4}")
        .arg(RoundHalfEven(rect.left()))
        .arg(RoundHalfEven(rect.top()))
        .arg(RoundHalfEven(rect.right()))
        .arg(RoundHalfEven(rect.bottom()));
}

// Reads the form RectFToText writes by splitting at commas and colons. The order of the keys is
// free, unknown ones are skipped and missing ones count as 0, but a value that is not an integer
// raises.
QRectF TextToRectF(const QString& text)
{
    QString t = text;
    t.remove(u'{');
    t.remove(u'}');
    double l = 0, tp = 0, r = 0, b = 0;
    for (const QString& item : t.split(u',')) {
        const int colon = item.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = item.left(colon).trimmed();
        const QString value = item.mid(colon + 1).trimmed();
        // The keys are compared with their quotes, since those are still part of the text.
        double* target = key == QLatin1String("\"left\"")     ? &l
                         : key == QLatin1String("\"top\"")    ? &tp
                         : key == QLatin1String("\"right\"")  ? &r
                         : key == QLatin1String("\"bottom\"") ? &b
                                                              : nullptr;
        if (target)
            *target = StrictInt(value);
    }
    return QRectF(QPointF(l, tp), QPointF(r, b));
}

QString RectFArrayToText(const QList<QRectF>& rects)
{
    QStringList items;
    for (const QRectF& r : rects)
        items << RectFToText(r);
    return u'[' + items.join(u',') + u']';
}

QList<QRectF> TextToRectFArray(const QString& text)
{
    QString t = text;
    t.remove(u'[');
    t.remove(u']');
    QList<QRectF> out;
    QString item;
    for (QChar c : t) {
        if (c == u'{') {
            // Discards what stood between two rectangles, such as the separating comma.
            item.clear();
        } else if (c == u'}') {
            out << TextToRectF(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return out;
}

// ---- URL texts ----

QString UrlEncodeSafe(const QString& text)
{
    // Most texts written (empty ones, plain words) need no escape: only their blanks change.
    bool plain = true;
    bool blanks = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ') {
            blanks = true;
        } else if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
                     || u == u'.' || u == u'_' || u == u'~')) {
            plain = false;
            break;
        }
    }
    if (plain) {
        if (!blanks)
            return text;
        QString out = text;
        out.replace(u' ', u'+');
        return out;
    }
    // Blanks are exempted here and become '+' afterwards, while a real plus is already "%2B": "a
    // b+c" gives "a+b%2Bc", so decoding is unambiguous.
    QByteArray encoded = QUrl::toPercentEncoding(text, " ");
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

QString UrlDecodeSafe(QString text)
{
    // Most stored texts hold nothing to decode: hand them back without the round trip
    // (a lone surrogate still takes the round trip, which replaces it).
    bool plus = false;
    bool other = false;
    // Read through a const view: iterating the string itself would detach a shared one.
    for (const QChar c : std::as_const(text)) {
        if (c == u'+') {
            plus = true;
        } else if (c == u'%' || c.isSurrogate()) {
            other = true;
            break;
        }
    }
    if (!other) {
        if (!plus)
            return text;
        // Only blanks to restore: the byte round trip below would give just this.
        text.replace(u'+', u' ');
        return text;
    }
    // Decoded as bytes, because one character may span several escapes, as "%C3%A9" does.
    const QByteArray in = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(in.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%') {
            // A broken escape returns the input untouched, plus signs included: "50%" stays "50%"
            // rather than being half decoded.
            if (i + 2 >= in.size())
                return text;
            const int hi = hex(in[i + 1]), lo = hex(in[i + 2]);
            if (hi < 0 || lo < 0)
                return text;
            bytes += char(hi * 16 + lo);
            i += 2;
        } else {
            bytes += c;
        }
    }
    // Stateless makes a UTF-8 sequence cut off at the end count as an error instead of waiting for
    // more input; the original text is then returned.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString out = decoder.decode(bytes);
    if (decoder.hasError())
        return text;
    return out;
}

#include "moc_Tavren.SystemUtils.cpp"
