/*
 * Pins down the exact texts that the conversion helpers write and read for numbers, points,
 * rectangles, URLs, random strings and system errors. Most number tests are tables of input and
 * expected text, run through a helper that repeats the body under a German locale, so a decimal
 * comma leaking in from the C library or Qt shows up as a mismatch. Writers and readers are also
 * chained, so a change to one side's format must be matched on the other. The locale is
 * process-wide state, which the helper puts back after the second pass.
 */
#include <gtest/gtest.h>
#include "Tavren/Tavren.SystemUtils.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QUrl>
#include <clocale>
#include <cmath>
#include <limits>

namespace {

// Runs the body once as it is and once under a German locale (decimal comma) in
// both the C library and Qt.
void UnderBothLocales(const std::function<void()>& body)
{
    body();
    // Copied into a string because the pointer from setlocale may refer to storage that the next
    // setlocale call overwrites.
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    const QLocale oldQt;
    // A fatal assertion returns from this helper only: without the German locale the second pass
    // is skipped, the failure is recorded and the calling test goes on.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the German locale is not installed";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    body();
    std::setlocale(LC_ALL, oldC.c_str());
    QLocale::setDefault(oldQt);
}

TEST(FloatToStrInv, GeneralFormWithAPoint)
{
    // Values carry at most 15 significant digits, so 0.1 + 0.2 gives "0.3". The choice of notation
    // follows the rounded digits at the top: 999999999999999 stays fixed, while 999999999999999.5
    // rounds up to a sixteenth digit and becomes "1E15". At the lower end 0.00001 is still fixed
    // and 0.0000099 turns to "9.9E-6". Negative zero loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-1.5, "-1.5"},
        {12.5, "12.5"},
        {100.0, "100"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {123456789012345678e3, "1.23456789012346E20"},
        {0.00001, "0.00001"},
        {0.000015, "0.000015"},
        {0.0000099, "9.9E-6"},
        {1.5e-6, "1.5E-6"},
        {-2.5e-7, "-2.5E-7"},
        {1e-300, "1E-300"},
        {5e-324, "4.94065645841247E-324"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), "NAN"},
        {-28.0, "-28"},
        {100000000000000.0, "100000000000000"},
        {999999999999999.5, "1E15"},
        {0.000009999999999999999, "1E-5"}, // rounds up, but lies below the fixed range
        {-1234.56774902344, "-1234.56774902344"},
        {-std::numeric_limits<double>::max(), "-1.79769313486232E308"},
    };
    UnderBothLocales([&] {
        for (const auto& c : cases) {
            EXPECT_EQ(FloatToStrInv(c.value), QString::fromLatin1(c.text)) << c.text;
            // The same text into a buffer, as the document writers take it.
            char buffer[kFloatTextCapacity];
            // The returned length leaves out the terminating zero, which must still be written at
            // buffer[n].
            const int n = FloatToCharsInv(c.value, buffer);
            EXPECT_EQ(std::string(buffer, size_t(n)), c.text);
            EXPECT_EQ(buffer[n], 0) << c.text;
        }
    });
}

TEST(StrToFloatInv, ReadsPointTextsAndRejectsTheRest)
{
    // Blanks around the number, a leading plus and a missing digit on one side of the point are
    // accepted. A value too small for a double, such as 1e-400, reads as 0, whereas the too large
    // 1e400 is in the rejected list.
    const struct {
        const char* text;
        double value;
    } good[] = {
        {"0", 0},           {"1.5", 1.5},          {" -2.25 ", -2.25}, {"+3", 3},      {".5", 0.5},
        {"5.", 5},          {"1E15", 1e15},         {"1.5E-6", 1.5e-6}, {"2e+3", 2000}, {"1e-400", 0},
        {"0.333333333333333", 0.333333333333333},
    };
    // The last entry is a superscript two in UTF-8, a number character outside ASCII that must not
    // pass as a digit; it is why this list is read with fromUtf8.
    const char* bad[] = {"", " ", "1,5", "1.2.3", "abc", "1e", "e5", "--1", "1 2", "0x10", "1.5E+-2", "1e400", "\xc2\xb2"};
    UnderBothLocales([&] {
        for (const auto& c : good) {
            EXPECT_DOUBLE_EQ(StrToFloatInv(QString::fromLatin1(c.text)), c.value) << c.text;
            // No good text has the value -99, so getting it back would mean the default was used
            // instead of the parsed number.
            EXPECT_DOUBLE_EQ(StrToFloatDefInv(QString::fromLatin1(c.text), -99), c.value) << c.text;
        }
        for (const char* t : bad) {
            const QString text = QString::fromUtf8(t);
            EXPECT_THROW(StrToFloatInv(text), EConvertError) << t;
            EXPECT_EQ(StrToFloatDefInv(text, -99), -99) << t;
        }
    });
    EXPECT_TRUE(std::isinf(StrToFloatInv(QStringLiteral("-INF"))));
    // NaN compares unequal even to itself, so it can't be an entry in the table above and needs
    // isnan.
    EXPECT_TRUE(std::isnan(StrToFloatInv(QStringLiteral("NAN"))));
    try {
        StrToFloatInv(QStringLiteral("1,5"));
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'1,5' is not a valid floating point value"));
    }
}

TEST(StrToFloatInv, RoundTripsWrittenNumbersToFifteenDigits)
{
    // The fixed seed makes every run test the same 2000 values, so a failure can be repeated.
    QRandomGenerator rng(4711);
    for (int i = 0; i < 2000; ++i) {
        const double mantissa = rng.generateDouble() * 2 - 1;
        const double v = mantissa * std::pow(10.0, rng.bounded(-30, 30));
        const double back = StrToFloatInv(FloatToStrInv(v));
        // Rounding to 15 significant digits moves a value by at most 5 parts in 10^15, which fits
        // the relative tolerance of 1e-14. The text itself must be stable: writing the value read
        // back gives the same characters.
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << qPrintable(FloatToStrInv(v));
        EXPECT_EQ(FloatToStrInv(back), FloatToStrInv(v));
    }
}

TEST(FormatFloatInv, PatternsOfTheClassicKind)
{
    // Rounding works on the decimal digits, with halves going away from zero: the double for 2.675
    // lies slightly below it, yet "0.00" gives "2.68", and "0" turns 2.5 into "3". A result that
    // rounds to zero drops its minus, as -0.04 does. Semicolons separate the patterns for
    // positive, negative and zero values, quoted text is copied, a percent sign doesn't scale, and
    // an empty pattern gives the general form.
    const struct {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        {"0.00", 2.675, "2.68"},
        {"0.00", 1.005, "1.01"},
        {"0.00", -1.5, "-1.50"},
        {"#.#", 3.14159, "3.1"},
        {"#.#", 3, "3"},
        {"#.##", 0.5, ".5"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 2, "2"},
        {"0.0", -0.04, "0.0"},
        {"0", 2.5, "3"},
        {"0", 9.6, "10"},
        {"000", 7, "007"},
        {"#", 0, ""},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0", -999, "-999"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.0E-0", 0.00012, "1.2E-4"},
        {"0.0E-0", 1200, "1.2E3"},
        {"0;(0);\"zero\"", -5, "(5)"},
        {"0;(0);\"zero\"", 0, "zero"},
        {"0;(0);\"zero\"", 7, "7"},
        {"'x'0' px'", 5, "x5 px"},
        {"0%", 12, "12%"},
        {"", 1.5, "1.5"},
    };
    UnderBothLocales([&] {
        for (const auto& c : cases)
            EXPECT_EQ(FormatFloatInv(QString::fromLatin1(c.pattern), c.value), QString::fromLatin1(c.text))
                << c.pattern << " " << c.value;
    });
}

TEST(VarToStrInv, FloatsBooleansAndTheRest)
{
    UnderBothLocales([] {
        EXPECT_EQ(VarToStrInv(QVariant(1.5)), QStringLiteral("1.5"));
        // 0.25 is exact in binary, so widening the float to double adds no stray digits.
        EXPECT_EQ(VarToStrInv(QVariant(float(0.25f))), QStringLiteral("0.25"));
        EXPECT_EQ(VarToStrInv(QVariant(1e-7)), QStringLiteral("1E-7"));
        EXPECT_EQ(VarToStrInv(QVariant(true)), QStringLiteral("True"));
        EXPECT_EQ(VarToStrInv(QVariant(false)), QStringLiteral("False"));
        EXPECT_EQ(VarToStrInv(QVariant(-42)), QStringLiteral("-42"));
        EXPECT_EQ(VarToStrInv(QVariant(QStringLiteral("text"))), QStringLiteral("text"));
        EXPECT_EQ(VarToStrInv(QVariant()), QString());
    });
    QVariant v(3);
    EXPECT_FALSE(IsVarNull(v));
    SetVarNull(v);
    EXPECT_TRUE(IsVarNull(v));
    // The first byte is the length, so the array holds 6 bytes for 5 characters.
    EXPECT_EQ(ShortStrToStr(QByteArray("\x05TEdit", 6)), QStringLiteral("TEdit"));
    EXPECT_EQ(ShortStrToStr(QByteArray("\x09TEd", 4)), QStringLiteral("TEd")); // length beyond the data
    EXPECT_EQ(ShortStrToStr(QByteArray()), QString());
}

TEST(TextForms, PointsSizesAndRectangles)
{
    UnderBothLocales([] {
        EXPECT_EQ(PointToText(QPoint(3, -4)), QStringLiteral("(3,-4)"));
        EXPECT_EQ(TextToPoint(QStringLiteral(" ( 3 , -4 ) ")), QPoint(3, -4));
        EXPECT_EQ(SizeToText(QSize(800, 600)), QStringLiteral("(800,600)"));
        EXPECT_EQ(SizeFToText(QSizeF(12.5, 40)), QStringLiteral("(12.5,40)"));
        EXPECT_EQ(TextToPointF(QStringLiteral("(1.5,-2.25)")), QPointF(1.5, -2.25));
        // A malformed text gives the zero point here, while TextToPoint throws for the same kind
        // of input.
        EXPECT_EQ(TextToPointF(QStringLiteral("(1,5;2)")), QPointF(0, 0));

        const QRect r(10, 20, 30, 40);
        // The text holds left, top, left + width and top + height: 10 + 30 = 40 and 20 + 40 = 60.
        // QRect::right() would give 39, one less.
        EXPECT_EQ(RectToText(r), QStringLiteral("(10,20,40,60)"));
        EXPECT_EQ(TextToRect(RectToText(r)), r);
        // Halves round to the even neighbour: 0.5, 1.5, 10.5 and 11.5 become 0, 2, 10 and 12,
        // which leaves a size of 10 by 10.
        EXPECT_EQ(TextToRect(QStringLiteral("(0.5,1.5,10.5,11.5)")), QRect(QPoint(0, 2), QSize(10, 10)));

        // The same rounding applies when writing, so 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0;
        // fractions don't survive this form.
        EXPECT_EQ(RectFToText(QRectF(QPointF(2.5, 3.5), QPointF(10.5, -0.5))),
                  QStringLiteral("{\"left\":2,\"top\":4,\"right\":10,\"bottom\":0}"));
        EXPECT_EQ(TextToRectF(QStringLiteral("{\"left\":1, \"top\" : 2,\"right\":30,\"bottom\":40,\"z\":9}")),
                  QRectF(QPointF(1, 2), QPointF(30, 40)));
        // The unquoted key isn't recognised, and edges not found stay 0 rather than making the
        // whole text fail.
        EXPECT_EQ(TextToRectF(QStringLiteral("{left:7,\"top\":2}")), QRectF(QPointF(0, 2), QPointF(0, 0)));
    });
    EXPECT_THROW(TextToPoint(QStringLiteral("(3;4)")), EConvertError);
    EXPECT_THROW(TextToPoint(QStringLiteral("(a,4)")), EConvertError);
}

TEST(TextForms, RectangleArrays)
{
    EXPECT_TRUE(TextToRectFArray(QStringLiteral("[]")).isEmpty());
    EXPECT_EQ(RectFArrayToText({}), QStringLiteral("[]"));
    // Whole coordinates, since the writer rounds and fractions would break the comparison after
    // reading back.
    const QList<QRectF> two = {QRectF(QPointF(1, 2), QPointF(3, 4)), QRectF(QPointF(-5, 6), QPointF(7, 80))};
    const QString text = RectFArrayToText(two);
    EXPECT_EQ(text, QStringLiteral("[{\"left\":1,\"top\":2,\"right\":3,\"bottom\":4},"
                                   "{\"left\":-5,\"top\":6,\"right\":7,\"bottom\":80}]"));
    EXPECT_EQ(TextToRectFArray(text), two);
}

TEST(UrlTexts, EncodeDecodeAndFailuresGiveTheInput)
{
    const QString plain = QStringLiteral("a b&c=d/\u00e9+%");
    const QString encoded = UrlEncodeSafe(plain);
    // A space becomes a plus and a real plus becomes %2B, which keeps decoding unambiguous. The
    // accented letter takes two escapes, one for each UTF-8 byte.
    EXPECT_EQ(encoded, QStringLiteral("a+b%26c%3Dd%2F%C3%A9%2B%25"));
    EXPECT_EQ(UrlDecodeSafe(encoded), plain);
    EXPECT_EQ(UrlEncodeSafe(QStringLiteral("Az09-._~")), QStringLiteral("Az09-._~"));
    EXPECT_EQ(UrlEncodeSafe(QString()), QString());
    EXPECT_EQ(UrlEncodeSafe(QStringLiteral(" Item one ")), QStringLiteral("+Item+one+"));
    // Texts that need no escape take a shortcut: every character, alone and among plain
    // ones, comes out as the full percent-encoding gives it.
    for (char16_t u = 0; u < 0x80; ++u) {
        for (const QString& text : {QString(QChar(u)), QStringLiteral("a ") + QChar(u) + QStringLiteral("b")}) {
            // Spaces are exempted from the escaping and replaced afterwards; real pluses are
            // already %2B by then, so the two can't be confused.
            QByteArray full = QUrl::toPercentEncoding(text, " ");
            full.replace(' ', '+');
            EXPECT_EQ(UrlEncodeSafe(text), QString::fromLatin1(full)) << int(u);
        }
    }
    // A lone percent sign, non-hex digits, an incomplete UTF-8 sequence and a cut-off escape: each
    // gives back the whole input, not a partly decoded text.
    for (const QString& broken : {QStringLiteral("100%"), QStringLiteral("%zz"), QStringLiteral("%C3"), QStringLiteral("a%4")})
        EXPECT_EQ(UrlDecodeSafe(broken), broken);
    EXPECT_EQ(UrlDecodeSafe(QStringLiteral("%E4%BD%A0%e5%a5%bd")), QStringLiteral("\u4f60\u597d"));
    // A text handed over is decoded in place; one that someone else still holds stays as it was.
    const QString held = QString::fromLatin1("Item+3+%");
    for (const QString& stored : {QString::fromLatin1("Item+3"), held}) {
        // The copy shares its data with stored, so decoding in place must detach first, or stored
        // would lose its plus.
        QString handed = stored;
        const QString decoded = UrlDecodeSafe(std::move(handed));
        EXPECT_EQ(decoded, stored == held ? held : QStringLiteral("Item 3"));
        EXPECT_TRUE(stored.contains(QLatin1Char('+')));
    }
}

TEST(RandomString, AlphabetLengthAndVariety)
{
    // With 62 characters and length 10 there are about 8 * 10^17 strings, so a repeat among 200
    // even draws is practically ruled out.
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890");
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString s = RandomString(10);
        ASSERT_EQ(s.size(), 10);
        for (QChar c : s)
            EXPECT_TRUE(alphabet.contains(c));
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 200); // made within the same millisecond, still all different
    EXPECT_EQ(RandomString(0), QString());
    // With even draws of one character out of 62, 50 calls would hit "A" more than half the time
    // if the excluded text weren't avoided.
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(RandomStringExcept(QStringLiteral("A"), 1), QStringLiteral("A"));
}

TEST(LastErrorType, MapsSystemErrors)
{
    EXPECT_EQ(LastErrorTypeOf(EACCES), TLastErrorType::ertPermissionError);
    EXPECT_EQ(LastErrorTypeOf(EPERM), TLastErrorType::ertPermissionError);
    EXPECT_EQ(LastErrorTypeOf(EBUSY), TLastErrorType::ertIsBeingUsed);
    EXPECT_EQ(LastErrorTypeOf(ETXTBSY), TLastErrorType::ertIsBeingUsed);
    EXPECT_EQ(LastErrorTypeOf(ENOSPC), TLastErrorType::ertNotEnoughDiskSpace);
    EXPECT_EQ(LastErrorTypeOf(EDQUOT), TLastErrorType::ertNotEnoughDiskSpace);
    EXPECT_EQ(LastErrorTypeOf(ENOMEM), TLastErrorType::ertOutOfMemory);
    EXPECT_EQ(LastErrorTypeOf(ENOENT), TLastErrorType::ertOther);
    // errno is set directly before the call, as library calls in between could overwrite it.
    errno = ENOSPC;
    EXPECT_EQ(GetLastErrorType(), TLastErrorType::ertNotEnoughDiskSpace);
}

} // namespace
