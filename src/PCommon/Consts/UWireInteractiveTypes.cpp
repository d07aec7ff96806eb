/*
 * Keeps a link area (ID, shape, box and Alt text) and converts it, and single values, to XML
 * attribute text and back. TWireLinkArea writes and reads itself through the static helpers of
 * TInteractiveText. Numbers, booleans and coordinates are read in two stages: a quick one takes
 * the plain forms straight from the attribute's bytes, and what it refuses goes through a QString
 * to a more tolerant reader. Both stages must therefore agree on any text that both accept. A
 * missing attribute reads like an empty one, because pugixml gives "" as its value.
 */
#include "PCommon/Consts/UWireInteractiveTypes.h"

#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UUtf8Text.h"

#include <QByteArray>
#include <QUrl>
#include <QUuid>
#include <charconv>
#include <cmath>
#include <cstring>

#include "Tavren/UPlainNumbers.h"

// The ID is made on first request, so an area whose ID is set or read from a file costs no GUID.
// Once made it stays the same until SetID.
const QString& TWireLinkArea::ID() const
{
    if (!FIDMade) {
        FID = TInteractiveText::NewBracedGuid();
        FIDMade = true;
    }
    return FID;
}

// Empty text counts as an ID too: the flag is set, so ID() returns the empty text and makes no new
// one.
void TWireLinkArea::SetID(const QString& AID)
{
    FID = AID;
    FIDMade = true;
}

void TWireLinkArea::Assign(const TWireLinkArea& source)
{
    if (&source == this)
        return;
    // Asking through ID() makes the source's ID if it has none yet, so both areas end up with the
    // same one. Copying the bare field would let each make its own later.
    SetID(source.ID());
    Shape = source.Shape;
    Left = source.Left;
    Top = source.Top;
    Right = source.Right;
    Bottom = source.Bottom;
    Alt = source.Alt;
}

void TWireLinkArea::SetCoords(const QRectF& r)
{
    SetCoords(float(r.left()), float(r.top()), float(r.right()), float(r.bottom()));
}

void TWireLinkArea::SetCoords(float left, float top, float right, float bottom)
{
    Left = left;
    Top = top;
    Right = right;
    Bottom = bottom;
}

// The left and top edges belong to the area, the right and bottom ones do not: (0,0,100,28) holds
// (0,0) but not (100,0), so areas that touch never both claim a point. Shape is not consulted; the
// box alone decides.
bool TWireLinkArea::ContainsPoint(const QPointF& p) const
{
    return Left <= p.x() && p.x() < Right && Top <= p.y() && p.y() < Bottom;
}

// Compares through ID(), which gives an ID to an area that has none. Two fresh areas with equal
// boxes are therefore unequal.
bool TWireLinkArea::operator==(const TWireLinkArea& o) const
{
    return ID() == o.ID() && Shape == o.Shape && Left == o.Left && Top == o.Top && Right == o.Right
        && Bottom == o.Bottom && Alt == o.Alt;
}

void TWireLinkArea::WriteXml(pugi::xml_node area) const
{
    TInteractiveText::SetAttr(area, "shape", QString::number(int(Shape)));
    TInteractiveText::SetAttr(area, "alt", Alt);
    TInteractiveText::SetAttr(area, "ID", ID());
    TInteractiveText::SetAttr(area, "coords", TInteractiveText::CoordsText(Left, Top, Right, Bottom));
}

void TWireLinkArea::ReadXml(const pugi::xml_node& area)
{
    bool ok = false;
    const int shape = TInteractiveText::AttrInt(area, "shape", &ok);
    // Only the two known shapes are kept; anything else reads as a rectangle.
    Shape = (ok && shape == 1) ? TWireLinkAreaShape::StPath : TWireLinkAreaShape::StRectangle;
    Alt = TInteractiveText::Attr(area, "alt");
    SetID(TInteractiveText::Attr(area, "ID"));
    // A failed reading leaves the four fields as they were, so they are cleared here; otherwise a
    // reused area would keep its old box. The zero box contains no point.
    if (!TInteractiveText::AttrCoords(area, "coords", Left, Top, Right, Bottom))
        SetCoords(0, 0, 0, 0);
}

QString TInteractiveText::UrlEncode(const QString& text)
{
    return UrlEncodeSafe(text);
}

QString TInteractiveText::UrlDecodeText(QString text)
{
    return UrlDecodeSafe(std::move(text));
}

QString TInteractiveText::BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool TInteractiveText::ParseBool(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    if (ok)
        *ok = true;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Numbers count as well: "0" is false, "1", "-1" and "0.5" are true. Other text, the empty one
    // included, gives false with ok cleared.
    bool numeric = false;
    const double d = t.toDouble(&numeric);
    if (numeric)
        return d != 0;
    if (ok)
        *ok = false;
    return false;
}

QString TInteractiveText::FloatText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // Coordinates are mostly whole numbers, whose text in this form is their integer text.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    // A float widened to double shows its rounding here: 0.1f is written as 0.100000001490116. NaN
    // and infinity also end up on this line, as they fail the range test above.
    return QString::number(value, 'g', 15);
}

QString TInteractiveText::CoordsText(float l, float t, float r, float b)
{
    return QLatin1Char('(') + FloatText(l) + QLatin1Char(',') + FloatText(t) + QLatin1Char(',')
        + FloatText(r) + QLatin1Char(',') + FloatText(b) + QLatin1Char(')');
}

namespace {
// The usual form of coordinates, "(0,0,100,28)": plain decimals ([-]digits[.digits])
// with no blanks. Reads it without building strings; false for anything else, which
// then takes the general reading below (the two agree wherever this one succeeds).
bool ParsePlainCoords(const char* buf, qsizetype n, float (&v)[4])
{
    int count = 0;
    qsizetype i = 0;
    while (i < n) {
        const char c = buf[i];
        // Brackets and commas are plain separators whose number and order are not checked, so
        // "0,0,100,28" reads the same as the bracketed form.
        if (c == '(' || c == ')' || c == ',') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (buf[i] == '-')
            ++i;
        const qsizetype intStart = i;
        while (i < n && buf[i] >= '0' && buf[i] <= '9')
            ++i;
        if (i == intStart)
            return false;
        const qsizetype intEnd = i;
        if (i < n && buf[i] == '.') {
            const qsizetype fracStart = ++i;
            while (i < n && buf[i] >= '0' && buf[i] <= '9')
                ++i;
            if (i == fracStart)
                return false;
        }
        // A number must end at a separator or at the end of the text. "1e3" stops at the "e" and
        // is left to the general reading.
        if (i < n && buf[i] != '(' && buf[i] != ')' && buf[i] != ',')
            return false;
        // Tested before storing, so that a fifth number cannot be written past the array.
        if (count == 4)
            return false;
        // Whole numbers of up to seven digits (nearly all coordinates) are exact as floats:
        // no decimal reading needed.
        if (i == intEnd && i - intStart <= 7) {
            // Seven digits give at most 9999999, which is below 2^24 = 16777216 and cannot
            // overflow the int.
            int whole = 0;
            for (qsizetype k = intStart; k < i; ++k)
                whole = whole * 10 + (buf[k] - '0');
            // For "-12", intStart lies one past start, which marks the sign. Negating the float
            // rather than the int keeps "-0" a negative zero, as a decimal reading gives it.
            v[count++] = intStart > start ? -float(whole) : float(whole);
            continue;
        }
        double d = 0;
        const auto res = std::from_chars(buf + start, buf + i, d);
        if (res.ec != std::errc() || res.ptr != buf + i || !std::isfinite(d))
            return false;
        v[count++] = float(d);
    }
    return count == 4;
}

bool ParsePlainCoords(QStringView text, float (&v)[4])
{
    char buf[128];
    const qsizetype n = text.size();
    // A text of 128 characters or more does not fit the buffer and takes the general reading.
    if (n >= qsizetype(sizeof(buf)))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return false;
        buf[i] = char(c);
    }
    return ParsePlainCoords(buf, n, v);
}

// The two words as files hold them; -1 for anything else (which takes ParseBool).
int PlainBool(const char* AText)
{
    if (std::strcmp(AText, "True") == 0)
        return 1;
    if (std::strcmp(AText, "False") == 0)
        return 0;
    return -1;
}
} // namespace

// Gives the index of the key, not its value. -1 means that no key matches; -2 means that the text
// has a non-ASCII byte and was not compared at all, since qstricmp folds the case of ASCII letters
// only.
int interactive_detail::FindAsciiKey(const QMetaEnum& AMeta, const char* AText)
{
    for (const char* p = AText; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return -2;
    for (int i = 0; i < AMeta.keyCount(); ++i)
        if (qstricmp(AText, AMeta.key(i)) == 0)
            return i;
    return -1;
}

bool TInteractiveText::ParseCoords(const QString& text, float& l, float& t, float& r, float& b)
{
    // Both readings fill a local array first, so the caller's four values change only on success.
    float plain[4];
    if (ParsePlainCoords(text, plain)) {
        l = plain[0];
        t = plain[1];
        r = plain[2];
        b = plain[3];
        return true;
    }
    QString normal = text;
    // "(0, 0, 100, 28)" becomes ",0, 0, 100, 28,"; the empty parts at the ends are skipped and
    // four remain, each trimmed before it is read.
    normal.replace(QLatin1Char('('), QLatin1Char(',')).replace(QLatin1Char(')'), QLatin1Char(','));
    const QStringList parts = normal.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return false;
    float v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double d = parts.at(i).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        v[i] = float(d);
    }
    l = v[0];
    t = v[1];
    r = v[2];
    b = v[3];
    return true;
}

QString TInteractiveText::NewBracedGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString TInteractiveText::Attr(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

int TInteractiveText::AttrInt(const pugi::xml_node& node, const char* name, bool* ok)
{
    const char* text = node.attribute(name).value();
    int value = 0;
    if (ReadPlainInt(text, true, value)) {
        if (ok)
            *ok = true;
        return value;
    }
    // When this fails too, the result is 0 and ok is false.
    return QString::fromUtf8(text).toInt(ok);
}

uint TInteractiveText::AttrUInt(const pugi::xml_node& node, const char* name, bool* ok)
{
    const char* text = node.attribute(name).value();
    int value = 0;
    if (ReadPlainInt(text, false, value)) {
        if (ok)
            *ok = true;
        return uint(value);
    }
    return QString::fromUtf8(text).toUInt(ok);
}

bool TInteractiveText::AttrBool(const pugi::xml_node& node, const char* name)
{
    const char* text = node.attribute(name).value();
    const int plain = PlainBool(text);
    return plain >= 0 ? plain == 1 : ParseBool(QString::fromUtf8(text));
}

bool TInteractiveText::AttrCoords(const pugi::xml_node& node, const char* name, float& l, float& t, float& r,
                                  float& b)
{
    const char* text = node.attribute(name).value();
    const size_t n = std::strlen(text);
    float plain[4];
    if (!ParsePlainCoords(text, qsizetype(n), plain))
        return ParseCoords(QString::fromUtf8(text, qsizetype(n)), l, t, r, b);
    l = plain[0];
    t = plain[1];
    r = plain[2];
    b = plain[3];
    return true;
}

// The shortcuts must return the same QVariant types as VariantFromText, int and bool, because
// VarTypeOf later decides by the stored type.
QVariant TInteractiveText::AttrVariant(const pugi::xml_node& node, const char* name, int varType, bool* ok)
{
    const char* text = node.attribute(name).value();
    if (varType == VtInteger) {
        int value = 0;
        if (ReadPlainInt(text, true, value)) {
            if (ok)
                *ok = true;
            return value;
        }
    } else if (varType == VtBoolean) {
        if (const int plain = PlainBool(text); plain >= 0) {
            if (ok)
                *ok = true;
            return plain == 1;
        }
    }
    return VariantFromText(QString::fromUtf8(text), varType, ok);
}

void TInteractiveText::SetAttr(pugi::xml_node node, const char* name, const QString& value)
{
    // An existing attribute is overwritten, so a name never appears twice through this call. The
    // node is a handle: passing it by value still changes the document. pugixml copies the text,
    // so the temporary may go afterwards.
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(TUtf8Text(value).c_str());
}

// Removes attributes and children but keeps the node itself. The first one is fetched anew each
// time, as a removed handle can no longer be used to step on.
void TInteractiveText::EmptyNode(pugi::xml_node node)
{
    while (node.first_attribute())
        node.remove_attribute(node.first_attribute());
    while (node.first_child())
        node.remove_child(node.first_child());
}

int TInteractiveText::VarTypeOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return VtBoolean;
    case QMetaType::Float:
    case QMetaType::Double:
        return VtFloat;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        return VtInteger;
    // Unsigned int goes with the 64-bit types because values such as 4294967295 do not fit an int.
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return VtInt64;
    default:
        return VtString;
    }
}

QString TInteractiveText::VariantText(const QVariant& value)
{
    switch (VarTypeOf(value)) {
    case VtBoolean:
        return BoolText(value.toBool());
    case VtFloat:
        return FloatText(value.toDouble());
    case VtInteger:
    case VtInt64:
        // Values above 9223372036854775807 would turn negative through toLongLong.
        if (value.metaType().id() == QMetaType::ULongLong)
            return QString::number(value.toULongLong());
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

// A failed conversion still returns a value of the requested type (0 or false), so only ok tells
// it from a real zero. Any other type code takes the text as it is, untrimmed, and succeeds.
QVariant TInteractiveText::VariantFromText(const QString& text, int varType, bool* ok)
{
    bool good = true;
    QVariant result;
    switch (varType) {
    case VtInteger: {
        const int v = text.trimmed().toInt(&good);
        result = v;
        break;
    }
    case VtInt64: {
        const qint64 v = text.trimmed().toLongLong(&good);
        result = v;
        break;
    }
    case VtBoolean:
        result = ParseBool(text, &good);
        break;
    case VtFloat: {
        const double v = text.trimmed().toDouble(&good);
        result = v;
        break;
    }
    default:
        result = text;
        break;
    }
    if (ok)
        *ok = good;
    return result;
}

#include "moc_UWireInteractiveTypes.cpp"
