/*
 * Checks the conversions between enumeration values and their text, for single values and for sets
 * of flags. Text is turned into a value and compared, and values are written out and read back to
 * show that both directions agree. Unknown text has two outcomes: a single value falls back to the
 * member with value 0, while a set raises EPropertyConvertError. The sample types are registered
 * with Qt's meta-object system, and the .moc include at the end brings in the data generated for
 * them.
 */
#include <gtest/gtest.h>
#include "PCommon/Consts/UEnumStrUtils.h"

// Types of the shapes the program stores: a plain enumeration, one whose names recur in
// another type, and a set over one bit per member.
namespace EnumTestTypes {
Q_NAMESPACE
enum class TWirePlatform { WtMobile, WtPad, WtWeb, WtDesktop, WtBlank, WtCustom };
Q_ENUM_NS(TWirePlatform)
enum class TWireHCurlyDir { DrTop, DrBottom };
Q_ENUM_NS(TWireHCurlyDir)
enum class TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)
} // namespace EnumTestTypes
// Scoped enumerations have no operator| of their own; without this line the combinations in the
// tables below would not compile.
Q_DECLARE_OPERATORS_FOR_FLAGS(EnumTestTypes::TFontStyles)

// The tests live beside their types so that these names win over the program's own.
namespace EnumTestTypes {

TEST(EnumStr, NamesConvertBothWaysWithoutRegardToCase)
{
    // Text that names no member gives WtMobile, the member with value 0. That covers an inner
    // space, empty text, a name of another enumeration and a number: "3" is not read as WtDesktop,
    // although that is its value.
    const struct { const char* text; TWirePlatform value; } cases[] = {
        {"WtWeb", TWirePlatform::WtWeb}, {"wtweb", TWirePlatform::WtWeb}, {"WTCUSTOM", TWirePlatform::WtCustom},
        {"Wt Web", TWirePlatform::WtMobile}, {"", TWirePlatform::WtMobile}, {"DrTop", TWirePlatform::WtMobile},
        {"3", TWirePlatform::WtMobile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToEnum<TWirePlatform>(QLatin1String(c.text)), c.value) << c.text;

    // Walking the registered keys means a member added to the type is tested without a new row.
    const QMetaEnum meta = QMetaEnum::fromType<TWirePlatform>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        const auto value = static_cast<TWirePlatform>(meta.value(i));
        EXPECT_EQ(EnumToStr(value), QLatin1String(meta.key(i)));
        EXPECT_EQ(StrToEnum<TWirePlatform>(EnumToStr(value)), value);
    }
    EXPECT_EQ(EnumToStr(TWireHCurlyDir::DrBottom), QStringLiteral("DrBottom"));
}

TEST(EnumStr, SetsAreBracketedNameLists)
{
    // Names come out in declaration order, not in the order they were combined: fsUnderline |
    // fsBold is written with fsBold first.
    const struct { TFontStyles set; const char* text; } writes[] = {
        {{}, "[]"},
        {TFontStyle::fsItalic, "[fsItalic]"},
        {TFontStyle::fsUnderline | TFontStyle::fsBold, "[fsBold,fsUnderline]"},
        {TFontStyle::fsBold | TFontStyle::fsItalic | TFontStyle::fsUnderline | TFontStyle::fsStrikeOut,
         "[fsBold,fsItalic,fsUnderline,fsStrikeOut]"},
    };
    for (const auto& c : writes) {
        EXPECT_EQ(SetToStr(c.set), QLatin1String(c.text));
        EXPECT_EQ(StrToSet<TFontStyles>(SetToStr(c.set)), c.set) << c.text;
    }

    // Reading is looser than writing: brackets may be missing or unclosed, blanks around names are
    // skipped and case is ignored.
    const struct { const char* text; TFontStyles set; } reads[] = {
        {" [fsBold,fsItalic]", TFontStyle::fsBold | TFontStyle::fsItalic},
        {"", {}},
        {"[", {}},
        {"FSSTRIKEOUT", TFontStyle::fsStrikeOut},
        {"[fsBold, fsUnderline]", TFontStyle::fsBold | TFontStyle::fsUnderline},
        // "]" separates like a comma: what follows it is read on.
        {"[fsBold] fsItalic", TFontStyle::fsBold | TFontStyle::fsItalic},
        {"fsBold, fsItalic", TFontStyle::fsBold | TFontStyle::fsItalic},
        {" [fsItalic]", TFontStyle::fsItalic},
    };
    for (const auto& c : reads)
        EXPECT_EQ(StrToSet<TFontStyles>(QLatin1String(c.text)), c.set) << c.text;
}

TEST(EnumStr, UnknownSetMemberRaisesWithItsName)
{
    for (const char* text : {"[fsBold,fsHeavy]", "fsHeavy", "[fsBold,,Wt]", "[fsBold]x", "[fsBold,Bold]"}) {
        try {
            StrToSet<TFontStyles>(QLatin1String(text));
            // Reached only if nothing was thrown; FAIL also leaves the test, so later texts are
            // not tried.
            FAIL() << text;
        } catch (const EPropertyConvertError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid property element: "))) << text;
            EXPECT_FALSE(e.Message().contains(QLatin1Char(','))) << "only the bad name: " << text;
        }
    }    for (const auto& [text, name] : {std::pair{"[fsBold,Bold]", "Bold"}, std::pair{"[fsBold]x", "x"}}) {
        // The exact message shows that the valid fsBold before the bad name is not reported.
        try {
            StrToSet<TFontStyles>(QLatin1String(text));
            FAIL() << text;
        } catch (const EPropertyConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid property element: ") + QLatin1String(name)) << text;
        }
    }
}

} // namespace EnumTestTypes

#include "EnumStrUtilsTest.moc"
