/*
 * Moves component values between typed form and the child elements of one bound XML element. A
 * read finds the child's text, parses it by type and turns to the type's defaults when the text is
 * missing or empty; a write first compares with the default and touches the element only when the
 * value differs. An element must be bound before either, since both raise without one. The
 * defaults are looked up once and kept, and reads can share a child list taken beforehand. The
 * free WireTextTo functions do the parsing and report bad text by returning the fallback they were
 * given.
 */
#include "components/model/UBasicComReader.h"
#include "components/model/UComDataDefault.h"
#include "components/model/UWirePropTable.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/UUtf8Text.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <strings.h>

namespace {
// The result is a view into the caller's bytes, so it lives only as long as they do. Just blank,
// tab, CR and LF count as space.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Expects bare digits: a sign, a "0x" prefix or trailing characters make it fail, as "1G" stops at
// the G. Sixteen digits are the most that fit 64 bits.
bool ParseHex(std::string_view s, quint64& out)
{
    if (s.empty() || s.size() > 16)
        return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The size is tested first because a view need not end in a zero, and strncasecmp could otherwise
// read past it.
bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}
} // namespace

bool WireTextToBool(std::string_view AText, bool ADefault)
{
    const std::string_view t = Trim(AText);
    if (t.size() == 4 && strncasecmp(t.data(), "true", 4) == 0)
        return true;
    if (t.size() == 5 && strncasecmp(t.data(), "false", 5) == 0)
        return false;
    // Anything else must be a number in full: "0.0" gives false, "-0.5" true, while "1 x" and
    // "inf" give the default.
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (!t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v))
        return v != 0;
    return ADefault;
}

qint64 WireTextToInt64(std::string_view AText, qint64 ADefault)
{
    // The sign comes off before the base is chosen, so "-$10" reads as -16. A second sign, as in
    // "--5", fails the digit test and gives the default.
    std::string_view t = Trim(AText);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (StartsWithNoCase(t, "0x") || (!t.empty() && t.front() == '$')) {
        t.remove_prefix(t.front() == '$' ? 1 : 2);
        quint64 v = 0;
        if (!ParseHex(t, v))
            return ADefault;
        // Hexadecimal is taken as a 64-bit pattern, so "$FFFFFFFFFFFFFFFF" is -1, whereas a
        // decimal number beyond the signed range gives the default.
        return negative ? -qint64(v) : qint64(v);
    }
    if (t.empty() || t.front() < '0' || t.front() > '9')
        return ADefault;
    quint64 v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, 10);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return ADefault;
    // The lowest value has a magnitude one above the highest, so the magnitude stays unsigned:
    // 9223372036854775808 with a minus is accepted, and without one gives the default.
    if (negative)
        return v > quint64(std::numeric_limits<qint64>::max()) + 1 ? ADefault : qint64(0 - v);
    return v > quint64(std::numeric_limits<qint64>::max()) ? ADefault : qint64(v);
}

double WireTextToFloat(std::string_view AText, double ADefault)
{
    std::string_view t = Trim(AText);
    // from_chars takes a leading minus but no plus, so the plus is removed here.
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    if (t.empty())
        return ADefault;
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // from_chars also reads "inf" and "nan"; isfinite keeps them out of the values. A number too
    // large for a double comes back as an error and gives the default too.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
        return ADefault;
    return v;
}

TAlphaColor WireTextToColor(std::string_view AText, TAlphaColor ADefault)
{
    std::string_view t = Trim(AText);
    quint64 v = 0;
    if (StartsWithNoCase(t, "0x") || (!t.empty() && (t.front() == '$' || t.front() == '#'))) {
        // In this branch a leading 0 can only belong to "0x", which is two characters; "$" and "#"
        // are one. The digits are used as they stand: "#FF0000" gives 0x00FF0000, with no alpha
        // added.
        t.remove_prefix(t.front() == '0' ? 2 : 1);
        if (!ParseHex(t, v))
            return ADefault;
    } else {
        if (t.empty() || t.front() < '0' || t.front() > '9')
            return ADefault;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v, 10);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size())
            return ADefault;
    }
    // The number is parsed in 64 bits so that one too wide for a colour is noticed here instead of
    // being cut to its low 32 bits.
    return v > 0xFFFFFFFFull ? ADefault : TAlphaColor(v);
}

QString WireFloatToText(double AValue)
{
    return FloatToStrInv(AValue);
}

TWireComXmlReader::TWireComXmlReader(const QString& ATypeID, const TWireComDefaultData* ADefaults)
    : FComDefaultData(ADefaults), FTypeID(ATypeID)
{
}

// Fetches the array that Default(TComBaseProp) indexes. It is taken from this type's defaults, so
// Defaults() has to be resolved first.
void TWireComXmlReader::BindBaseDefaults()
{
    FBaseDefaults = ComBasePropTable().DefaultsOf(Defaults());
}

// Looks the type up on first use and keeps the pointer. Default and DefaultBytes use the result
// unchecked, so the type must have defaults.
const TWireComDefaultData* TWireComXmlReader::Defaults()
{
    if (!FComDefaultData)
        FComDefaultData = GetComDefaultDataMaps().GetComDefaultData(FTypeID);
    return FComDefaultData;
}

void TWireComXmlReader::RaiseNotBound()
{
    throw EAssertionFailed(QStringLiteral("No XML element bound to the reader."));
}

namespace {
// Compares a child's UTF-8 name with a property name. 1: equal, 0: different, -1: the
// property name holds a character that is not plain ASCII, which a character-by-character
// comparison cannot settle.
int CompareAsciiName(const char* AName, const QChar* AProp, qsizetype ASize)
{
    for (qsizetype i = 0; i < ASize; ++i) {
        const char16_t c = AProp[i].unicode();
        // A zero must be caught here: it would match the end of the child's name, and the loop
        // would then run on past it.
        if (c >= 0x80 || c == 0)
            return -1;
        if (AName[i] != char(c))
            return 0; // also where the child's name ends first
    }
    // The child's name must end here as well, or "Width2" would pass for "Width".
    return AName[ASize] == 0 ? 1 : 0;
}

// The text of the first of the children whose name is the property name: 1 found, 0 not
// there, -1 undecided (see CompareAsciiName).
template <typename Children>
int FindChildText(const Children& AChildren, const QChar* AProp, qsizetype ASize, std::string_view& AText)
{
    for (const pugi::xml_node c : AChildren) {
        const int same = CompareAsciiName(c.name(), AProp, ASize);
        if (same > 0)
            AText = c.text().get();
        // An undecided result ends the walk too, since the doubt lies in the property name and the
        // caller then has to search in another way.
        if (same != 0)
            return same;
    }
    return 0;
}
} // namespace

// The list is handed to the reader only after every child is in it, so a partly filled one is
// never searched. On an unbound reader it stays empty and unused.
TWireComXmlReader::TChildList::TChildList(TWireComXmlReader& AReader) : FReader(AReader)
{
    if (!AReader.FBound)
        return;
    for (pugi::xml_node c = AReader.FXmlNode.first_child(); c; c = c.next_sibling()) {
        // Reached only when a further child exists, so an element with exactly 24 children still
        // uses the list.
        if (FCount == kCapacity)
            return; // too many: the reader keeps walking the element itself
        FEntries[FCount++] = c;
    }
    AReader.FChildren = this;
}

TWireComXmlReader::TChildList::~TChildList()
{
    // Binding another element or starting another list may have replaced this one; only its own
    // registration is withdrawn.
    if (FReader.FChildren == this)
        FReader.FChildren = nullptr;
}

// The returned view points into the document, so it must be used before the child's text changes
// or the document goes away.
std::string_view TWireComXmlReader::ChildText(const QString& APropName) const
{
    CheckNode();
    // One walk over the children (or the list taken of them), comparing against the
    // property name as it stands: most elements hold few children and most names differ
    // in their first letter.
    const QChar* prop = APropName.constData();
    const qsizetype n = APropName.size();
    if (n > 0) {
        std::string_view text;
        const int found = FChildren
            ? FindChildText(std::span(FChildren->FEntries, size_t(FChildren->FCount)), prop, n, text)
            : FindChildText(FXmlNode.children(), prop, n, text);
        // Zero means no such child and returns the empty view, which the readers take as "use the
        // default". Only the undecided -1 goes on.
        if (found >= 0)
            return text;
    }
    // Serves empty names and names with non-ASCII or zero characters, which pugixml compares as
    // UTF-8 bytes.
    const QByteArray name = APropName.toUtf8();
    return FXmlNode.child(name.constData()).text().get();
}

std::string_view TWireComXmlReader::DefaultBytes(const QString& APropName)
{
    return Defaults()->GetDefaultBytes(APropName);
}

QString TWireComXmlReader::ReadXmlString(const QString& APropName)
{
    const std::string_view t = ChildText(APropName);
    if (t.empty())
        return WireDefaultText(Default(APropName));
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

// A missing or empty value reads as the type's default, already parsed when loaded.
bool TWireComXmlReader::ReadXmlBoolean(const QString& APropName)
{
    const std::string_view t = ChildText(APropName);
    // Text that is present but unreadable gives false, not the type's default, even where that
    // default is true.
    return t.empty() ? WireDefaultBool(Default(APropName)) : WireTextToBool(t, false);
}

float TWireComXmlReader::ReadXmlFloat(const QString& APropName)
{
    const std::string_view t = ChildText(APropName);
    // As with booleans, unreadable text gives a fixed value, here 0; only missing or empty text
    // takes the default.
    return float(t.empty() ? WireDefaultFloat(Default(APropName)) : WireTextToFloat(t, 0));
}

qint64 TWireComXmlReader::ReadXmlInteger(const QString& APropName)
{
    const std::string_view t = ChildText(APropName);
    return t.empty() ? WireDefaultInteger(Default(APropName)) : WireTextToInt64(t, 0);
}

TAlphaColor TWireComXmlReader::ReadXmlColor(const QString& APropName)
{
    const std::string_view t = ChildText(APropName);
    // Unlike the basic reads, colours use the type's default for unreadable text as well, so it is
    // parsed before the child's text.
    const TAlphaColor fallback = WireTextToColor(DefaultBytes(APropName), 0);
    return t.empty() ? fallback : WireTextToColor(t, fallback);
}

void TWireComXmlReader::ReadXmlFill(const QString& APropName, TColorValue& AFill)
{
    // Tries one text and tells whether it set the fill. On failure AFill is untouched, which lets
    // the same steps run again on the default's text.
    auto apply = [&AFill](std::string_view text) {
        const TAlphaColor kNone = 0;
        std::string_view t = Trim(text);
        if (t.empty())
            return false;
        // A leading digit, "$" or "#" marks a plain colour; anything else is handed to the fill's
        // own parser.
        if ((t.front() >= '0' && t.front() <= '9') || t.front() == '$' || t.front() == '#') {
            bool ok = true;
            const TAlphaColor c = WireTextToColor(t, kNone);
            // Parsing again with another fallback tells a stored 0 from bad text: "0" gives 0 both
            // times, while "12x" gives 0 and then 1.
            if (c == kNone && WireTextToColor(t, 1) == 1)
                ok = false; // unreadable, not a real 0
            if (!ok)
                return false;
            AFill.Color = c;
            AFill.FillKind = TColorFillKind::ftSolid;
            return true;
        }
        // Parsed into a temporary, so an exception halfway cannot leave AFill half changed.
        TColorValue parsed;
        try {
            parsed.ParseValue(QString::fromUtf8(t.data(), qsizetype(t.size())));
        } catch (const std::exception&) {
            // A colour text that does not read: the caller keeps its default fill.
            LogHandledException(QStringLiteral("TWireComXmlReader.ReadXmlFill"), TLevel::Debug());
            return false;
        }
        AFill.Assign(&parsed);
        return true;
    };
    // When the default's text fails too, AFill keeps what the caller passed in.
    if (!apply(ChildText(APropName)))
        apply(DefaultBytes(APropName));
}

void TWireComXmlReader::ReadXmlRange(const QString& APropName, TRange& ARange)
{
    const double fallback = WireTextToFloat(DefaultBytes(APropName), 0);
    const std::string_view t = ChildText(APropName);
    ARange.SetValue(float(t.empty() ? fallback : WireTextToFloat(t, fallback)));
}

// Expects a bound element, which the callers check. A child appended here does not enter a
// TChildList already taken.
void TWireComXmlReader::SetChildText(TName AName, std::string_view ZText)
{
    // Declared at function level because AName.Utf8 may point into it until the last use below.
    std::optional<TUtf8Text> converted;
    if (!AName.Utf8)
        AName.Utf8 = converted.emplace(*AName.Name).c_str();
    // A value written twice keeps one element, holding the last text.
    pugi::xml_node child = FXmlNode.child(AName.Utf8);
    if (child) {
        child.text().set(ZText.data(), ZText.size());
        return;
    }
    FXmlNode.append_child(AName.Utf8).append_child(pugi::node_pcdata).set_value(ZText.data(), ZText.size());
}

void TWireComXmlReader::WriteString(TName AName, const TWireComDefaultValue* ADefault, const QString& AValue)
{
    CheckNode();
    // Without a default, an empty string counts as the default and is left out.
    if (ADefault ? ADefault->Text == AValue : AValue.isEmpty())
        return;
    // As far as the first zero character, which ends the stored text.
    const TUtf8Text text(AValue);
    SetChildText(AName, std::string_view(text.c_str()));
}

// Numbers and booleans are ASCII: their text equals the default's text exactly when
// its UTF-8 bytes do, so they are compared and written without becoming strings.
void TWireComXmlReader::WriteText(TName AName, const TWireComDefaultValue* ADefault, std::string_view ZText)
{
    CheckNode();
    // Without a default, only empty text is left out, so a number or boolean such as "0" or
    // "False" is written.
    if (ADefault ? std::string_view(ADefault->Bytes.constData(), size_t(ADefault->Bytes.size())) == ZText : ZText.empty())
        return;
    SetChildText(AName, ZText);
}

// Most values are their defaults: where the default's text is exactly what this value
// would write, an equal value is left out before any text is made.
void TWireComXmlReader::WriteBoolean(TName AName, const TWireComDefaultValue* ADefault, bool AValue)
{
    if (ADefault && ADefault->BoolTextIsExact && AValue == ADefault->AsBool) {
        // The check still runs, so an unbound reader raises even when there is nothing to write.
        CheckNode();
        return;
    }
    WriteText(AName, ADefault, AValue ? std::string_view("True") : std::string_view("False"));
}

void TWireComXmlReader::WriteFloat(TName AName, const TWireComDefaultValue* ADefault, float AValue)
{
    // Equal numbers write the same text (both zeros write "0"); unequal ones can still
    // share a text, so they are compared as text below.
    if (ADefault && ADefault->FloatTextIsExact && double(AValue) == ADefault->AsFloat) {
        CheckNode();
        return;
    }
    char text[kFloatTextCapacity];
    const int n = FloatToCharsInv(double(AValue), text);
    WriteText(AName, ADefault, std::string_view(text, size_t(n)));
}

void TWireComXmlReader::WriteInteger(TName AName, const TWireComDefaultValue* ADefault, qint64 AValue)
{
    if (ADefault && ADefault->IntegerTextIsExact && AValue == ADefault->AsInteger) {
        CheckNode();
        return;
    }
    char text[24];
    // The longest value, -9223372036854775808, takes 20 characters; one place is held back for the
    // closing zero.
    char* end = std::to_chars(text, text + sizeof text - 1, AValue).ptr;
    *end = 0;
    WriteText(AName, ADefault, std::string_view(text, size_t(end - text)));
}

void TWireComXmlReader::WriteXmlString(const QString& APropName, const QString& AValue)
{
    // The name travels as a pointer and becomes UTF-8 only if the value is really written.
    WriteString(TName{nullptr, &APropName}, Default(APropName), AValue);
}

void TWireComXmlReader::WriteXmlBoolean(const QString& APropName, bool AValue)
{
    WriteBoolean(TName{nullptr, &APropName}, Default(APropName), AValue);
}

void TWireComXmlReader::WriteXmlFloat(const QString& APropName, float AValue)
{
    WriteFloat(TName{nullptr, &APropName}, Default(APropName), AValue);
}

void TWireComXmlReader::WriteXmlInteger(const QString& APropName, qint64 AValue)
{
    WriteInteger(TName{nullptr, &APropName}, Default(APropName), AValue);
}

void TWireComXmlReader::WriteXmlString(TComBaseProp AProp, const QString& AValue)
{
    WriteString(TName{ComBasePropName(AProp)}, Default(AProp), AValue);
}

void TWireComXmlReader::WriteXmlBoolean(TComBaseProp AProp, bool AValue)
{
    WriteBoolean(TName{ComBasePropName(AProp)}, Default(AProp), AValue);
}

void TWireComXmlReader::WriteXmlFloat(TComBaseProp AProp, float AValue)
{
    WriteFloat(TName{ComBasePropName(AProp)}, Default(AProp), AValue);
}

void TWireComXmlReader::WriteXmlInteger(TComBaseProp AProp, qint64 AValue)
{
    WriteInteger(TName{ComBasePropName(AProp)}, Default(AProp), AValue);
}

void TWireComXmlReader::WriteXmlColor(const QString& APropName, TAlphaColor AValue)
{
    // Colours are stored as decimal numbers: 0xFF000000 is written as "4278190080".
    WriteXmlInteger(APropName, qint64(AValue));
}
