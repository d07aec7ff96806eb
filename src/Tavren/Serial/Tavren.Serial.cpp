/*
 * Converts QVariant values to a document tree and back, guided by a plan that TTypeMapping builds
 * once from the root type. Serialize walks value and plan together and hands each leaf to
 * WriteValue, while Deserialize loads the stream and walks the same plan over the nodes, with
 * ReadValue for the leaves. An invalid QVariant means "nothing to store" throughout reading, so a
 * missing or unusable leaf leaves its member alone. The node operations come from the derived
 * classes, and the text conversions for enumerations, sets, dates and geometry records are shared
 * by both directions.
 */
#include "Tavren/Serial/Tavren.Serial.h"

#include "Tavren/Tavren.SystemUtils.h"

#include <QAssociativeIterable>
#include <QDateTime>
#include <QMetaEnum>
#include <QSequentialIterable>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace {

// Deeper documents than this are refused: a type that contains itself would otherwise let
// a crafted document exhaust the stack.
constexpr int MaxNodeDepth = 512;

// The list is static because TMemberMap::List returns it by reference for maps without members.
const QList<TMemberMap>& EmptyPlan()
{
    static const QList<TMemberMap> empty;
    return empty;
}

// ---- value kinds ----

enum class TValueKind { vkInteger, vkChar, vkString, vkBoolean, vkEnumeration, vkSet, vkFloat, vkDateTime,
                        vkDate, vkTime, vkSpecialRecord, vkOther };

// Sorts a type into the group that WriteValue and ReadValue switch on. The built-in ids are tested
// first; enumerations have no fixed id and are recognised by their flag, and a QFlags type is told
// from a plain enumeration by its type name.
TValueKind KindOf(QMetaType AType)
{
    switch (AType.id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::SChar: case QMetaType::UChar:
        return TValueKind::vkInteger;
    case QMetaType::Char: case QMetaType::QChar: case QMetaType::Char16: case QMetaType::Char32:
        return TValueKind::vkChar;
    case QMetaType::QString:
        return TValueKind::vkString;
    case QMetaType::Bool:
        return TValueKind::vkBoolean;
    case QMetaType::Double: case QMetaType::Float:
        return TValueKind::vkFloat;
    case QMetaType::QDateTime:
        return TValueKind::vkDateTime;
    case QMetaType::QDate:
        return TValueKind::vkDate;
    case QMetaType::QTime:
        return TValueKind::vkTime;
    default:
        break;
    }
    if (IsSpecialRecordType(AType))
        return TValueKind::vkSpecialRecord;
    if (AType.isValid() && (AType.flags() & QMetaType::IsEnumeration))
        return QByteArray(AType.name()).startsWith("QFlags<") ? TValueKind::vkSet : TValueKind::vkEnumeration;
    return TValueKind::vkOther;
}

// The Q_ENUM or Q_FLAG of an enumeration or flags type.
QMetaEnum EnumOf(QMetaType AType)
{
    // The enclosing class or namespace holds the enumerator list; a type that is not registered
    // with Q_ENUM or a similar macro has no meta-object here and gives an invalid QMetaEnum.
    const QMetaObject* mo = AType.metaObject();
    if (!mo)
        return QMetaEnum();
    QByteArray name = AType.name();
    if (name.startsWith("QFlags<") && name.endsWith('>'))
        name = name.mid(7, name.size() - 8);
    const qsizetype colons = name.lastIndexOf("::");
    if (colons >= 0)
        name = name.mid(colons + 2);
    for (int i = 0; i < mo->enumeratorCount(); ++i) {
        const QMetaEnum e = mo->enumerator(i);
        // A flags type can be declared under a name other than its enumeration's, so both names
        // are compared.
        if (name == e.enumName() || name == e.name())
            return e;
    }
    return QMetaEnum();
}

// Reads the stored number straight from the variant's memory by its size, since enumerations and
// flags have no common C++ type here. The caller must pass an enumeration or flags value; other
// sizes than 1, 2, 4 and 8 give 0.
qint64 RawOrdinal(const QVariant& AValue)
{
    const void* p = AValue.constData();
    switch (AValue.metaType().sizeOf()) {
    case 1: return *static_cast<const qint8*>(p);
    case 2: return *static_cast<const qint16*>(p);
    case 4: return *static_cast<const qint32*>(p);
    case 8: return *static_cast<const qint64*>(p);
    default: return 0;
    }
}

// The reverse of RawOrdinal: starts from a default value of the type and overwrites its bytes, so
// the variant keeps the exact enumeration type. An unsupported size gives an invalid QVariant.
QVariant FromOrdinal(QMetaType AType, qint64 AOrdinal)
{
    QVariant v(AType);
    void* p = v.data();
    switch (AType.sizeOf()) {
    case 1: *static_cast<qint8*>(p) = qint8(AOrdinal); break;
    case 2: *static_cast<qint16*>(p) = qint16(AOrdinal); break;
    case 4: *static_cast<qint32*>(p) = qint32(AOrdinal); break;
    case 8: *static_cast<qint64*>(p) = AOrdinal; break;
    default: return QVariant();
    }
    return v;
}

// Clearing the lowest set bit leaves zero only for a power of two: 4 & 3 is 0, but 6 & 5 is 4.
bool IsSingleFlag(int AValue)
{
    return AValue != 0 && (AValue & (AValue - 1)) == 0;
}

// "[a,b]": the names of the members, in declaration order.
QString SetToText(const QMetaEnum& AEnum, qint64 AValue)
{
    QStringList names;
    for (int i = 0; i < AEnum.keyCount(); ++i) {
        const int v = AEnum.value(i);
        // Zero and combined keys are left out because their bits are already named one by one.
        // With Read = 1, Write = 2 and Both = 3, the value 3 gives "[Read,Write]".
        if (IsSingleFlag(v) && (AValue & v) == v)
            names.append(QString::fromLatin1(AEnum.key(i)));
    }
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Looks for an exact match over all keys before it ignores case, so that two keys differing only
// in case stay distinct. The result 0 can also be a real key value, which is why AFound has to be
// checked.
int EnumValueOf(const QMetaEnum& AEnum, const QString& AName, bool* AFound)
{
    const QByteArray name = AName.trimmed().toUtf8();
    for (int i = 0; i < AEnum.keyCount(); ++i)
        if (name == AEnum.key(i)) {
            *AFound = true;
            return AEnum.value(i);
        }
    for (int i = 0; i < AEnum.keyCount(); ++i)
        if (qstricmp(name.constData(), AEnum.key(i)) == 0) {
            *AFound = true;
            return AEnum.value(i);
        }
    *AFound = false;
    return 0;
}

// Accepts the text with or without brackets and ors the named values together; "[]" and empty text
// give 0. An unknown name raises an error instead of being dropped, unlike an unknown name of a
// plain enumeration.
qint64 TextToSet(const QMetaEnum& AEnum, const QString& AText)
{
    QString text = AText.trimmed();
    if (text.startsWith(QLatin1Char('[')))
        text = text.mid(1);
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (close >= 0)
        text = text.left(close);
    qint64 result = 0;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty())
            continue;
        bool found = false;
        const int v = EnumValueOf(AEnum, part, &found);
        if (!found)
            throw EXmlSerializationError(QStringLiteral("Invalid property element: %1").arg(part.trimmed()));
        // Combined keys are accepted here although SetToText does not write them.
        result |= v;
    }
    return result;
}

// Dates travel as day numbers counted from 1899-12-30, the time of day as the fraction.
const QDate DayZero(1899, 12, 30);
// A double, so that dividing an integer count of milliseconds keeps the fraction.
constexpr double MsecsPerDay = 86400000.0;

// The whole part is the day and the fraction the time of day. 1899-12-31 at 06:00 becomes 1.25,
// and 1899-12-29 at 06:00 becomes -1.25. An invalid time counts as midnight.
double DateTimeToDays(const QDate& ADate, const QTime& ATime)
{
    const double days = double(DayZero.daysTo(ADate));
    const double fraction = ATime.isValid() ? ATime.msecsSinceStartOfDay() / MsecsPerDay : 0.0;
    // Before day zero the fraction still counts forward from midnight.
    return days < 0 ? days - fraction : days + fraction;
}

// Undoes DateTimeToDays: truncation towards zero yields the day on both sides of day zero, and the
// absolute fraction yields the time. For -1.25 the day is -1 and the time 06:00.
void DaysToDateTime(double ADays, QDate& ADate, QTime& ATime)
{
    const double whole = std::trunc(ADays);
    qint64 msecs = qint64(std::llround(std::fabs(ADays - whole) * MsecsPerDay));
    qint64 day = qint64(whole);
    // Rounding to milliseconds can reach a full day, which QTime cannot hold. For 1.9999999999 the
    // fraction rounds to 86400000, so the result is day 2 at midnight. The carry moves away from
    // zero, as the day number does.
    if (msecs >= qint64(MsecsPerDay)) {
        msecs -= qint64(MsecsPerDay);
        day += ADays < 0 ? -1 : 1;
    }
    ADate = DayZero.addDays(day);
    ATime = QTime::fromMSecsSinceStartOfDay(int(msecs));
}

// ---- special record texts ----

QString IntText(qint64 AValue)
{
    return QString::number(AValue);
}

// Succeeds only for a bracketed list of exactly ACount numbers. Empty parts are kept by the split,
// so they count towards the total. After a failure ANumbers may hold some of the values and must
// not be used.
bool ParseNumbers(const QString& AText, int ACount, QList<double>& ANumbers)
{
    QString text = AText.trimmed();
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return false;
    const QStringList parts = text.mid(1, text.size() - 2).split(QLatin1Char(','));
    if (parts.size() != ACount)
        return false;
    ANumbers.clear();
    for (const QString& part : parts) {
        double v = 0;
        if (!TryStrToFloatInv(part.trimmed(), v))
            return false;
        ANumbers.append(v);
    }
    return true;
}

// Rounds halves to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundInt(double AValue)
{
    return int(std::nearbyint(AValue));
}

} // namespace

// ---- attributes ----

void RegisterSerialAttributes()
{
    // The flag makes repeated calls harmless; TTypeMapping calls this before it looks at
    // attributes, so no start-up order is needed.
    static std::once_flag once;
    std::call_once(once, [] {
        TAttrUtils::RegisterAttributeClass(QStringLiteral("TTavrenNameAttribute"), [](const QString& arg) {
            return std::make_shared<TTavrenNameAttribute>(arg);
        });
        TAttrUtils::RegisterAttributeClass(QStringLiteral("tvRootAttribute"), [](const QString& arg) {
            return std::make_shared<tvRootAttribute>(arg);
        });
        TAttrUtils::RegisterAttributeClass(QStringLiteral("tvElementAttribute"), [](const QString& arg) {
            return std::make_shared<tvElementAttribute>(arg);
        });
        // The argument is ignored, since the attribute's presence alone carries the meaning.
        TAttrUtils::RegisterAttributeClass(QStringLiteral("tvIgnoreAttribute"), [](const QString&) {
            return std::make_shared<tvIgnoreAttribute>();
        });
    });
}

// ---- special records ----

bool IsSpecialRecordType(QMetaType AType)
{
    switch (AType.id()) {
    case QMetaType::QSize: case QMetaType::QSizeF: case QMetaType::QPoint: case QMetaType::QPointF:
    case QMetaType::QRect: case QMetaType::QRectF:
        return true;
    default:
        return false;
    }
}

// Writes the numbers in brackets, separated by commas, in the form ParseNumbers expects. A type
// that IsSpecialRecordType does not accept gives an empty text.
QString SpecialRecordToText(const QVariant& AValue)
{
    const auto pair = [](const QString& a, const QString& b) {
        return QLatin1Char('(') + a + QLatin1Char(',') + b + QLatin1Char(')');
    };
    const auto quad = [](const QString& a, const QString& b, const QString& c, const QString& d) {
        return QLatin1Char('(') + a + QLatin1Char(',') + b + QLatin1Char(',') + c + QLatin1Char(',') + d
            + QLatin1Char(')');
    };
    switch (AValue.metaType().id()) {
    case QMetaType::QSize: {
        const QSize s = AValue.toSize();
        return pair(IntText(s.width()), IntText(s.height()));
    }
    case QMetaType::QSizeF: {
        const QSizeF s = AValue.toSizeF();
        return pair(FloatToStrInv(s.width()), FloatToStrInv(s.height()));
    }
    case QMetaType::QPoint: {
        const QPoint p = AValue.toPoint();
        return pair(FloatToStrInv(p.x()), FloatToStrInv(p.y()));
    }
    case QMetaType::QPointF: {
        const QPointF p = AValue.toPointF();
        return pair(FloatToStrInv(p.x()), FloatToStrInv(p.y()));
    }
    case QMetaType::QRect: {
        // Right and bottom are the far edges (left + width), not QRect's last pixel.
        const QRect r = AValue.toRect();
        // The sums are formed in 64 bits so that a rectangle near the int limit does not overflow.
        // A rectangle at (10,20) of size 30 by 40 becomes "(10,20,40,60)".
        return quad(IntText(r.x()), IntText(r.y()), IntText(qint64(r.x()) + r.width()),
                    IntText(qint64(r.y()) + r.height()));
    }
    case QMetaType::QRectF: {
        const QRectF r = AValue.toRectF();
        return quad(FloatToStrInv(r.left()), FloatToStrInv(r.top()), FloatToStrInv(r.right()),
                    FloatToStrInv(r.bottom()));
    }
    default:
        return QString();
    }
}

// Malformed text gives a zero record rather than an invalid value, so it replaces what the member
// held. The types treat fractions differently: QSize refuses them and becomes (0,0), QPoint cuts
// them off, and QRect rounds them.
QVariant TextToSpecialRecord(QMetaType AType, const QString& AText)
{
    QList<double> n;
    switch (AType.id()) {
    case QMetaType::QSize:
        if (!ParseNumbers(AText, 2, n) || n[0] != std::trunc(n[0]) || n[1] != std::trunc(n[1]))
            return QSize(0, 0);
        return QSize(int(n[0]), int(n[1]));
    case QMetaType::QSizeF:
        return ParseNumbers(AText, 2, n) ? QSizeF(n[0], n[1]) : QSizeF(0, 0);
    case QMetaType::QPoint:
        return ParseNumbers(AText, 2, n) ? QPoint(int(std::trunc(n[0])), int(std::trunc(n[1]))) : QPoint(0, 0);
    case QMetaType::QPointF:
        return ParseNumbers(AText, 2, n) ? QPointF(n[0], n[1]) : QPointF(0, 0);
    case QMetaType::QRect:
        if (!ParseNumbers(AText, 4, n))
            return QRect(0, 0, 0, 0);
        // Each edge is rounded before the width is taken, so the edges land where the text puts
        // them: "(0.4,0,10.6,5)" gives x = 0 and a width of 11 - 0 = 11.
        return QRect(RoundInt(n[0]), RoundInt(n[1]), RoundInt(n[2]) - RoundInt(n[0]), RoundInt(n[3]) - RoundInt(n[1]));
    case QMetaType::QRectF:
        if (!ParseNumbers(AText, 4, n))
            return QRectF(0, 0, 0, 0);
        // The second pair is the bottom right corner, not a size, matching what
        // SpecialRecordToText writes.
        return QRectF(QPointF(n[0], n[1]), QPointF(n[2], n[3]));
    default:
        return QVariant();
    }
}

// Takes base 10 only and ignores surrounding blanks. Text that is no number, or lies outside the
// 64-bit signed range, gives an invalid QVariant.
QVariant IntegerFromText(const QString& AText)
{
    bool ok = false;
    const qint64 v = AText.trimmed().toLongLong(&ok, 10);
    return ok ? QVariant(v) : QVariant();
}

QVariant FloatFromText(const QString& AText)
{
    return StrToFloatInv(AText.trimmed());
}

// Prefers the usual invariant text and keeps it if it reads back as the same double. Otherwise the
// shortest text that identifies the value is used: when 0.1 + 0.2 would read back as 0.3, it is
// written as 0.30000000000000004. Infinities and NaN skip the comparison, which NaN could not
// pass.
QString FloatToTextExact(double AValue)
{
    const QString text = FloatToStrInv(AValue);
    double back = 0;
    if (!std::isfinite(AValue) || (TryStrToFloatInv(text, back) && back == AValue))
        return text;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue);
    QString shortest = QString::fromLatin1(buffer, result.ptr - buffer);
    // "1.5e-06" becomes "1.5E-6", as the invariant form writes exponents.
    const qsizetype e = shortest.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString exponent = shortest.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        if (negative || exponent.startsWith(QLatin1Char('+')))
            exponent = exponent.mid(1);
        // Leading zeros go, but the last digit stays, so the exponent is not left empty. "1e+20"
        // ends up as "1E20".
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent = exponent.mid(1);
        shortest = shortest.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    return shortest;
}

// ---- the plan ----

const QList<TMemberMap>& TMemberMap::List() const
{
    // Callers can loop over the result without testing Members for null.
    return Members ? *Members : EmptyPlan();
}

// Angle brackets cannot stand in an element name, so "TList<int>" becomes "TList.int.".
QString TTypeMapping::XmlSafeName(const QString& AName)
{
    QString name = AName;
    name.replace(QLatin1Char('<'), QLatin1Char('.'));
    name.replace(QLatin1Char('>'), QLatin1Char('.'));
    return name;
}

// A tvRootAttribute on the class decides the name; without one it is the class name, or the
// meta-type name for types without a meta-object.
QString TTypeMapping::RootNodeName(QMetaType AType)
{
    RegisterSerialAttributes();
    if (const QMetaObject* mo = TSvRttiInfo::MetaObjectOf(AType)) {
        std::shared_ptr<tvRootAttribute> root;
        if (TAttrUtils::HasAttribute(mo, root))
            return root->Name;
        return XmlSafeName(QString::fromLatin1(mo->className()));
    }
    return XmlSafeName(QString::fromLatin1(AType.name()));
}

// Builds the plan for the root. Dictionaries are tested first because they need key and value
// types, and a type counts as a list only if it can be both enumerated and added to, since one
// plan serves writing and reading.
void TTypeMapping::Populate(QMetaType AType)
{
    RegisterSerialAttributes();
    Map = TMemberMap();
    Map.NodeType = TMemberNodeType::ntElement;
    Map.Type = AType;
    Map.NodeName = RootNodeName(AType);
    if (IsDictionaryType(AType)) {
        FillAsList(Map, AType);
        Map.ItemNodeName = QStringLiteral("item");
        return;
    }
    if (TEnumerableFactory::IsTypeSupported(AType) && TElementAddFactory::TypeSupported(AType)) {
        FillAsList(Map, AType);
        Map.ItemNodeName = QStringLiteral("item");
        return;
    }
    // May be null for a type without a meta-object; List() then shows no members.
    Map.Members = MembersOf(AType);
}

void TTypeMapping::FillAsList(TMemberMap& AMap, QMetaType AType)
{
    // Set for dictionaries too, so code that tells the two apart has to test isDictionary first.
    AMap.isList = true;
    if (IsDictionaryType(AType)) {
        // An empty instance is enough, because the key and value types come from the container's
        // meta information and not from its entries.
        QVariant probe(AType);
        QAssociativeIterable iterable;
        QMetaType::view(AType, probe.data(), QMetaType::fromType<QAssociativeIterable>(), &iterable);
        AMap.isDictionary = true;
        AMap.KeyType = iterable.metaContainer().keyMetaType();
        AMap.ElementType = iterable.metaContainer().mappedMetaType();
    } else {
        AMap.ElementType = TElementAddFactory::GetAddType(AType);
    }
    // Members describes the element type, not the list itself. Null marks elements that are
    // written as plain values.
    AMap.Members = TSvRttiInfo::IsStructuredType(AMap.ElementType) ? MembersOf(AMap.ElementType) : nullptr;
}

// Returns the one shared plan of a type, built on first use. The lists are held through
// unique_ptr, so the pointers stored in member maps stay valid while more plans are added; they
// live as long as this TTypeMapping.
const QList<TMemberMap>* TTypeMapping::MembersOf(QMetaType AType)
{
    const QMetaObject* mo = TSvRttiInfo::MetaObjectOf(AType);
    if (!mo)
        return nullptr;
    auto it = FTypePlans.find(AType.id());
    if (it != FTypePlans.end())
        return it->second.get();
    // Entered before it is filled, so that a type reached again from its own members
    // shares this plan instead of recursing without end.
    QList<TMemberMap>* plan = FTypePlans.emplace(AType.id(), std::make_unique<QList<TMemberMap>>()).first->second.get();
    // Filled in a local list and assigned at the end; maps that already hold the plan's address
    // see the finished content then.
    QList<TMemberMap> members;
    for (const TRttiMember& member : TSvRttiInfo::GetMembers(mo)) {
        TMemberMap map = BuildMemberMap(member);
        if (map.NodeType != TMemberNodeType::ntNone)
            members.append(map);
    }
    *plan = members;
    return plan;
}

// Decides how one member takes part: attributes first, then whether it is a list, and last whether
// it can be accessed. A result of ntNone tells MembersOf to drop the member.
TMemberMap TTypeMapping::BuildMemberMap(const TRttiMember& AMember)
{
    TMemberMap map;
    map.Member = AMember;
    map.NodeName = AMember.Name();
    map.NodeType = TMemberNodeType::ntElement;
    map.Type = AMember.Type();

    int others = 0;
    // Attributes are applied in turn, so of tvIgnoreAttribute and tvElementAttribute the later one
    // wins.
    for (const TAttributePtr& attr : TAttrUtils::AllAttributes(AMember)) {
        if (dynamic_cast<const tvIgnoreAttribute*>(attr.get())) {
            map.NodeType = TMemberNodeType::ntNone;
            map.NodeName.clear();
        } else if (auto element = dynamic_cast<const tvElementAttribute*>(attr.get())) {
            map.NodeType = TMemberNodeType::ntElement;
            map.NodeName = element->Name;
        } else if (dynamic_cast<const TCustomTavrenAttribute*>(attr.get())) {
            // A single attribute that reaches this branch is enough for the error below.
            ++others;
        }
    }
    if (others > 0) {
        const QMetaObject* declaring = AMember.DeclaringType();
        throw EXmlSerializationError(QStringLiteral("A member can have only one TCustomXmlAttribute: %1.%2")
                                         .arg(QString::fromLatin1(declaring ? declaring->className() : ""),
                                              AMember.Name()));
    }
    if (map.NodeType == TMemberNodeType::ntNone)
        return map;

    const QMetaType type = map.Type;
    // Lists return before the access test, because a list object can be filled in place without a
    // setter.
    if (IsDictionaryType(type)
        || (TEnumerableFactory::IsTypeSupported(type) && TElementAddFactory::TypeSupported(type))) {
        FillAsList(map, type);
        return map;
    }
    const bool isClass = TSvRttiInfo::IsClassType(type);
    // An object needs only a getter, as its own members can be filled through the pointer. Other
    // values are read as copies and have to be written back, so they need both.
    if (isClass ? !AMember.IsReadable() : !(AMember.IsReadable() && AMember.IsWritable())) {
        map.NodeType = TMemberNodeType::ntNone;
        return map;
    }
    if (TSvRttiInfo::IsStructuredType(type))
        map.Members = MembersOf(type);
    return map;
}

// ---- the engine ----

template <class TNode>
TAbstractSerializer<TNode>::TAbstractSerializer(QMetaType AType)
    : FMemberMap(std::make_unique<TTypeMapping>()), FRootType(AType)
{
    // The plan is built once per serializer and reused by each later call; a refused attribute
    // therefore shows up as an exception here and not during writing.
    FMemberMap->Populate(AType);
}

template <class TNode>
QByteArray TAbstractSerializer<TNode>::Serialize(const QVariant& AValue)
{
    // An exception in an earlier run can leave objects in the set, since they are removed only
    // when SerializeNode ends normally. Without the clearing they would be skipped now.
    FWritePath.clear();
    SerializeNode(AValue, FMemberMap->Map, TNode(), true);
    return SaveToStream();
}

// Writes a list, a dictionary or a structure below AParent; at the root AParent is unused and
// GetRootElement supplies the node. Nested structures and lists recurse, and leaves go to
// WriteValue.
template <class TNode>
void TAbstractSerializer<TNode>::SerializeNode(const QVariant& AValue, const TMemberMap& AMap, TNode AParent,
                                               bool AAtRoot)
{
    const bool asAttribute = AMap.NodeType == TMemberNodeType::ntAttribute;
    if (AMap.isList) {
        // The container is created before the value is examined, so an invalid or null list at the
        // root still leaves an empty node.
        TNode container = AAtRoot ? GetRootElement(AMap.NodeName) : AddArrayNode(AParent, AMap.NodeName);
        TMemberMap itemMap = AMap;
        itemMap.isList = false;
        itemMap.isDictionary = false;
        // The item is not a member of anything: its map keeps only the element type, the element's
        // members and a node name.
        itemMap.Member = TRttiMember();
        itemMap.Type = AMap.ElementType;
        itemMap.NodeName = AMap.ItemNodeName.isEmpty() ? QStringLiteral("item") : AMap.ItemNodeName;
        if (!AValue.isValid())
            return;
        if (AMap.isDictionary) {
            QAssociativeIterable iterable;
            // QMetaType::view takes a non-const pointer, so it works on a copy and AValue stays as
            // it is.
            QVariant copy = AValue;
            if (!QMetaType::view(copy.metaType(), copy.data(), QMetaType::fromType<QAssociativeIterable>(), &iterable))
                return;
            itemMap.NodeName = QStringLiteral("Value");
            for (auto it = iterable.begin(); it != iterable.end(); ++it) {
                // Each entry becomes an item node with a "Key" and a "Value" below it. The names
                // are the ones DeserializeDictionary looks for.
                TNode item = AddObjectNode(container, itemMap.ItemNodeName.isEmpty() ? QStringLiteral("item")
                                                                                      : itemMap.ItemNodeName);
                WriteValue(AMap.KeyType, it.key(), item, QStringLiteral("Key"), asAttribute);
                const QVariant mapped = it.value();
                if (itemMap.HasMembers())
                    SerializeNode(mapped, itemMap, item, false);
                else
                    WriteValue(AMap.ElementType, mapped, item, QStringLiteral("Value"), asAttribute);
            }
            return;
        }
        // A null list object has nothing to enumerate.
        if (TSvRttiInfo::IsClassType(AValue.metaType()) && !TSvRttiInfo::ObjectOf(AValue))
            return;
        std::unique_ptr<TValueEnumerator> items = TEnumerableFactory(AValue).GetEnumerator();
        while (items->MoveNext()) {
            const QVariant item = items->GetCurrent();
            if (itemMap.HasMembers()) {
                // Null objects in a list are left out, so the list read back can be shorter than
                // the one written.
                if (TSvRttiInfo::ObjectOf(item) || !TSvRttiInfo::IsClassType(item.metaType()))
                    SerializeNode(item, itemMap, container, false);
            } else {
                WriteValue(AMap.ElementType, item, container, itemMap.NodeName, asAttribute);
            }
        }
        return;
    }

    QObject* obj = TSvRttiInfo::ObjectOf(AValue);
    if (obj) {
        // FWritePath holds only the objects between the root and the current one. An object
        // reached twice side by side is therefore written twice; only a way back to an ancestor is
        // cut.
        if (FWritePath.contains(obj))
            return; // an object that contains itself is written once
        FWritePath.insert(obj);
    }
    TNode node = AAtRoot ? GetRootElement(AMap.NodeName) : AddObjectNode(AParent, AMap.NodeName);
    for (const TMemberMap& member : AMap.List()) {
        const QVariant v = TSvRttiInfo::GetValue(member.Member, AValue);
        // A null object writes no node at all, and reading then finds nothing and leaves the
        // member as it is.
        if (!v.isValid() || (TSvRttiInfo::IsClassType(v.metaType()) && !TSvRttiInfo::ObjectOf(v)))
            continue;
        if (member.isList || member.HasMembers()) {
            // Tested here as well because the list branch of SerializeNode returns before it looks
            // at FWritePath.
            if (QObject* inner = TSvRttiInfo::ObjectOf(v); inner && FWritePath.contains(inner))
                continue;
            SerializeNode(v, member, node, false);
        } else {
            WriteValue(member.Type, v, node, member.NodeName, member.NodeType == TMemberNodeType::ntAttribute);
        }
    }
    if (obj)
        FWritePath.remove(obj);
}

// Writes one leaf. The form follows the type the value really has, not the declared AType, which
// is used only for the geometry records. Types outside the known groups raise an error.
template <class TNode>
void TAbstractSerializer<TNode>::WriteValue(QMetaType AType, const QVariant& AValue, TNode AParent,
                                            const QString& AName, bool AAsAttribute)
{
    if (IsSpecialRecordType(AType)) {
        WriteText(AParent, AName, SpecialRecordToText(AValue), AAsAttribute);
        return;
    }
    const QMetaType valueType = AValue.metaType();
    switch (KindOf(valueType)) {
    case TValueKind::vkInteger:
        if (valueType.id() == QMetaType::ULongLong || valueType.id() == QMetaType::ULong)
            WriteInteger(AParent, AName, qint64(AValue.toULongLong()), AAsAttribute);
        else
            WriteInteger(AParent, AName, AValue.toLongLong(), AAsAttribute);
        return;
    case TValueKind::vkChar:
    case TValueKind::vkString:
        WriteText(AParent, AName, AValue.toString(), AAsAttribute);
        return;
    case TValueKind::vkBoolean:
        WriteText(AParent, AName, AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False"), AAsAttribute);
        return;
    case TValueKind::vkEnumeration: {
        const QMetaEnum e = EnumOf(valueType);
        // A number without a key is written as empty text. ReadValue finds no key for that and
        // returns nothing, so the member keeps its value.
        const char* key = e.isValid() ? e.valueToKey(int(RawOrdinal(AValue))) : nullptr;
        WriteText(AParent, AName, key ? QString::fromLatin1(key) : QString(), AAsAttribute);
        return;
    }
    case TValueKind::vkSet:
        WriteText(AParent, AName, SetToText(EnumOf(valueType), RawOrdinal(AValue)), AAsAttribute);
        return;
    case TValueKind::vkFloat:
        if (valueType.id() == QMetaType::Float) {
            // A single is written as its own shortest text, not as the double it widens to.
            char buffer[32];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, AValue.toFloat());
            // 0.1f is printed as "0.1" and parsed again as the double 0.1, where plain widening
            // would give 0.10000000149011612. The widened value is set first as the fallback if
            // nothing can be parsed.
            double widened = AValue.toDouble();
            std::from_chars(buffer, result.ptr, widened);
            WriteFloat(AParent, AName, widened, AAsAttribute);
        } else {
            WriteFloat(AParent, AName, AValue.toDouble(), AAsAttribute);
        }
        return;
    case TValueKind::vkDateTime: {
        const QDateTime dt = AValue.toDateTime();
        // Invalid dates and times write no node, here and in the two cases below, so reading does
        // not touch the member.
        if (dt.isValid())
            WriteFloat(AParent, AName, DateTimeToDays(dt.date(), dt.time()), AAsAttribute);
        return;
    }
    case TValueKind::vkDate:
        if (AValue.toDate().isValid())
            WriteFloat(AParent, AName, DateTimeToDays(AValue.toDate(), QTime()), AAsAttribute);
        return;
    case TValueKind::vkTime:
        if (AValue.toTime().isValid())
            WriteFloat(AParent, AName, AValue.toTime().msecsSinceStartOfDay() / MsecsPerDay, AAsAttribute);
        return;
    case TValueKind::vkSpecialRecord:
        WriteText(AParent, AName, SpecialRecordToText(AValue), AAsAttribute);
        return;
    case TValueKind::vkOther:
        break;
    }
    throw EXmlSerializationError(QStringLiteral("Type not Supported, yet...")
                                 + QString::fromLatin1(valueType.isValid() ? valueType.name() : "invalid"));
}

// Loading has to come first, since GetRootElement would otherwise look at the previous document.
// There is no instance to fill, so the root is created anew and handed to the caller.
template <class TNode>
QVariant TAbstractSerializer<TNode>::Deserialize(const QByteArray& AStream)
{
    LoadFromStream(AStream);
    TNode root = GetRootElement(FMemberMap->Map.NodeName);
    return DeserializeNode(root, FMemberMap->Map, nullptr, 0);
}

// Chooses the reader by the shape of the plan. ADepth starts at 0 for the root and grows by one
// with each nested node; the plan of a recursive type has no end of its own, so this count limits
// the recursion.
template <class TNode>
QVariant TAbstractSerializer<TNode>::DeserializeNode(TNode ANode, const TMemberMap& AMap, QVariant* AInstance,
                                                     int ADepth)
{
    AssertCondition(IsNode(ANode), QStringLiteral("TAbstractSerializer.DeserializeNode: missing node %1")
                                       .arg(AMap.NodeName));
    if (ADepth > MaxNodeDepth)
        throw EXmlSerializationError(QStringLiteral("The document is nested too deeply."));
    // Comes before the list test because a dictionary's map has isList set as well.
    if (AMap.isDictionary)
        return DeserializeDictionary(ANode, AMap, ADepth);
    if (AMap.isList)
        return DeserializeList(ANode, AMap, AInstance, ADepth);
    return DeserializeStructure(ANode, AMap, AInstance, ADepth);
}

namespace {
// Frees an object that the reader created until somebody takes it over.
struct TCreatedObject {
    // A QPointer becomes null when the object is destroyed elsewhere, so it is not deleted twice.
    QPointer<QObject> Object;
    ~TCreatedObject()
    {
        // An object with a parent is left alone, since its parent deletes it.
        if (Object && !Object->parent())
            delete Object.data();
    }
    // Call this once ownership has passed on; until then an early return or an exception deletes
    // the object.
    void Release() { Object = nullptr; }
};

// Two null objects do not count as the same, so a null value still goes through the setter.
bool SameObject(const QVariant& A, const QVariant& B)
{
    QObject* a = TSvRttiInfo::ObjectOf(A);
    return a && a == TSvRttiInfo::ObjectOf(B);
}
} // namespace

// Fills the list object the member already holds, if there is one, and otherwise a new list. The
// items go in through a TElementAdd, and the finished list is returned to the caller for storing.
template <class TNode>
QVariant TAbstractSerializer<TNode>::DeserializeList(TNode ANode, const TMemberMap& AMap, QVariant* AInstance,
                                                     int ADepth)
{
    const QMetaType listType = AMap.Type;
    QVariant list;
    TCreatedObject created;
    if (TSvRttiInfo::IsClassType(listType)) {
        if (AInstance && AMap.Member.IsValid())
            list = TSvRttiInfo::GetValue(AMap.Member, *AInstance);
        if (!TSvRttiInfo::ObjectOf(list)) {
            list = TSvRttiInfo::CreateType(listType);
            created.Object = TSvRttiInfo::ObjectOf(list);
        }
        QObject* obj = TSvRttiInfo::ObjectOf(list);
        if (!obj)
            return QVariant();
        // An existing list is emptied first so that the document replaces its content instead of
        // adding to it. A class without a parameterless Clear keeps its items.
        const QMetaMethod clear = TSvRttiInfo::GetBasicMethod(QStringLiteral("Clear"), obj->metaObject());
        if (clear.isValid() && clear.parameterCount() == 0)
            TSvRttiInfo::Invoke(obj, clear, {});
    } else {
        // A dynamic array is rebuilt from the document, like a collection after Clear.
        list = TSvRttiInfo::CreateType(listType);
    }
    std::unique_ptr<TElementAdd> adder = TElementAddFactory::CreateElementAdd(list);

    TMemberMap itemMap = AMap;
    itemMap.isList = false;
    // With the member cleared, DeserializeStructure takes the type from itemMap.Type and creates a
    // new object for each item.
    itemMap.Member = TRttiMember();
    itemMap.Type = AMap.ElementType;
    itemMap.NodeName = AMap.ItemNodeName.isEmpty() ? QStringLiteral("item") : AMap.ItemNodeName;
    const bool asAttribute = AMap.NodeType == TMemberNodeType::ntAttribute;
    const int count = GetNodeChildCount(ANode);
    for (int i = 0; i < count; ++i) {
        QVariant item;
        if (itemMap.HasMembers()) {
            TNode child = GetChildByIndex(ANode, i);
            if (IsNode(child))
                item = DeserializeNode(child, itemMap, nullptr, ADepth + 1);
        } else {
            // The index selects the item by position; in this call the node name is not what tells
            // the items apart.
            item = ReadValue(AMap.ElementType, ANode, itemMap.NodeName, asAttribute, i);
        }
        // An item that cannot be read is skipped, and the ones after it move up.
        if (item.isValid())
            adder->Add(item); // the list takes a new item object over
    }
    adder->AddFinalize();
    created.Release();
    return adder->List();
}

// Builds a new dictionary from the item nodes. An entry without a usable key is dropped, while a
// key without a readable value gets the default of the value type.
template <class TNode>
QVariant TAbstractSerializer<TNode>::DeserializeDictionary(TNode ANode, const TMemberMap& AMap, int ADepth)
{
    QVariant dict(AMap.Type);
    // The iterable is a view onto dict's own data, so setValue below changes dict directly.
    QAssociativeIterable iterable;
    if (!QMetaType::view(dict.metaType(), dict.data(), QMetaType::fromType<QAssociativeIterable>(), &iterable))
        return QVariant();
    TMemberMap valueMap;
    valueMap.NodeName = QStringLiteral("Value");
    valueMap.Type = AMap.ElementType;
    valueMap.Members = AMap.Members;
    const int count = GetNodeChildCount(ANode);
    for (int i = 0; i < count; ++i) {
        TNode child = GetChildByIndex(ANode, i);
        if (!IsNode(child))
            continue;
        QVariant key = ReadValue(AMap.KeyType, child, QStringLiteral("Key"), false, -1);
        if (!key.isValid())
            continue;
        QVariant value;
        if (valueMap.HasMembers()) {
            TNode valueNode = FindChild(child, valueMap.NodeName);
            if (IsNode(valueNode))
                value = DeserializeNode(valueNode, valueMap, nullptr, ADepth + 1);
        } else {
            value = ReadValue(AMap.ElementType, child, valueMap.NodeName, false, -1);
        }
        if (!value.isValid())
            value = QVariant(AMap.ElementType);
        // Key and value must have exactly the container's types before they are inserted; an entry
        // that cannot be converted is passed over.
        if (key.metaType() != AMap.KeyType && !key.convert(AMap.KeyType))
            continue;
        if (value.metaType() != AMap.ElementType && !value.convert(AMap.ElementType))
            continue;
        // In a QMap or QHash a repeated key keeps the value read last.
        iterable.setValue(key, value);
    }
    return dict;
}

// Reads a record or an object member by member. Records start from their default value and are
// returned as a copy to store; an object already held by the owner's member is filled in place,
// and a missing one is created. An invalid result tells the caller that there is nothing to store.
template <class TNode>
QVariant TAbstractSerializer<TNode>::DeserializeStructure(TNode ANode, const TMemberMap& AMap,
                                                          QVariant* AInstance, int ADepth)
{
    // List items and dictionary values have no member, so their type comes from the map.
    const QMetaType type = AMap.Member.IsValid() ? AMap.Member.Type() : (AMap.Type.isValid() ? AMap.Type : FRootType);
    if (!TSvRttiInfo::IsStructuredType(type))
        throw EXmlSerializationError(QStringLiteral("Expecting a structured type to Deserialize"));

    QVariant value;
    TCreatedObject floating;      // a new object not yet held by anybody
    bool createdForMember = false; // a new object stored in the owner's member at once
    if (TSvRttiInfo::IsRecordType(type)) {
        value = QVariant(type);
    } else if (!AInstance || !AMap.Member.IsValid()) {
        value = TSvRttiInfo::CreateType(type);
        floating.Object = TSvRttiInfo::ObjectOf(value);
    } else {
        value = TSvRttiInfo::GetValue(AMap.Member, *AInstance);
        if (!TSvRttiInfo::ObjectOf(value)) {
            value = TSvRttiInfo::CreateType(type);
            if (AMap.Member.IsWritable()) {
                // Stored before its members are read, so the owner holds the new object during the
                // nested reading. The end of the method takes it back if nothing was read.
                TSvRttiInfo::SetValue(AMap.Member, *AInstance, value);
                createdForMember = true;
            } else {
                // A read-only member that is null cannot hold the new object, so it stays in
                // floating and is freed on return.
                floating.Object = TSvRttiInfo::ObjectOf(value);
            }
        }
    }
    if (!value.isValid())
        return QVariant();

    bool anyRead = false;
    for (const TMemberMap& member : AMap.List()) {
        QVariant v;
        if (member.isList || member.HasMembers()) {
            TNode child = FindChild(ANode, member.NodeName);
            // Passing value's address lets the nested reader find and fill the object this member
            // already holds.
            if (IsNode(child))
                v = DeserializeNode(child, member, &value, ADepth + 1);
        } else {
            v = ReadValue(member.Type, ANode, member.NodeName, member.NodeType == TMemberNodeType::ntAttribute, -1);
        }
        if (!v.isValid())
            continue;
        // Counted before the setter test, since a read-only object or list filled in place is also
        // data that was read.
        anyRead = true;
        if (!member.Member.IsWritable())
            continue;
        // The nested reader may have filled the member's own object; calling the setter again with
        // the same pointer is avoided.
        const QVariant current = TSvRttiInfo::GetValue(member.Member, value);
        if (SameObject(current, v))
            continue; // filled in place
        TSvRttiInfo::SetValue(member.Member, value, v);
    }

    // An empty node for a member that was null leaves it null: the new object is taken out of the
    // owner first and deleted afterwards, so the owner does not keep a dangling pointer.
    if (createdForMember && !anyRead) {
        QPointer<QObject> obj = TSvRttiInfo::ObjectOf(value);
        TSvRttiInfo::SetValue(AMap.Member, *AInstance, TSvRttiInfo::ObjectValue(type, nullptr));
        if (obj)
            delete obj.data(); // unless the setter already freed it
        return QVariant();
    }
    if (!createdForMember && AInstance && AMap.Member.IsValid() && floating.Object) {
        // The member cannot take a new object (read-only and empty): nothing keeps it.
        return QVariant();
    }
    // From here the caller is responsible for the object.
    floating.Release();
    return value;
}

// Reads one leaf by its declared type, the counterpart of WriteValue. AIndex -1 addresses a member
// by name, 0 or higher a list item. Missing or unusable content gives an invalid QVariant, while a
// type outside the known groups raises an error.
template <class TNode>
QVariant TAbstractSerializer<TNode>::ReadValue(QMetaType AType, TNode ANode, const QString& AName,
                                               bool AAsAttribute, int AIndex)
{
    if (IsSpecialRecordType(AType)) {
        const QString text = ReadText(ANode, AName, AAsAttribute, AIndex).toString();
        // Empty text means no value; only text that is present but malformed becomes the zero
        // record.
        return text.isEmpty() ? QVariant() : TextToSpecialRecord(AType, text);
    }
    switch (KindOf(AType)) {
    case TValueKind::vkInteger: {
        QVariant v = ReadInteger(ANode, AName, AAsAttribute, AIndex);
        if (v.isValid() && !v.convert(AType))
            return QVariant();
        return v;
    }
    case TValueKind::vkChar: {
        const QVariant v = ReadText(ANode, AName, AAsAttribute, AIndex);
        if (!v.isValid())
            return QVariant();
        const QString text = v.toString();
        // Only the first character counts, and an empty text gives the null character instead of
        // no value.
        QVariant c = QVariant::fromValue(text.isEmpty() ? QChar() : text.at(0));
        if (AType.id() != QMetaType::QChar && !c.convert(AType))
            return QVariant();
        return c;
    }
    case TValueKind::vkString: {
        const QVariant v = ReadText(ANode, AName, AAsAttribute, AIndex);
        return v.isValid() ? QVariant(v.toString()) : QVariant();
    }
    case TValueKind::vkBoolean: {
        const QVariant v = ReadText(ANode, AName, AAsAttribute, AIndex);
        if (!v.isValid())
            return QVariant();
        const QString text = v.toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return QVariant(); // no value of the type: the member keeps its value
    }
    case TValueKind::vkEnumeration: {
        const QVariant v = ReadText(ANode, AName, AAsAttribute, AIndex);
        const QMetaEnum e = EnumOf(AType);
        if (!v.isValid() || !e.isValid())
            return QVariant();
        bool found = false;
        const int ordinal = EnumValueOf(e, v.toString(), &found);
        return found ? FromOrdinal(AType, ordinal) : QVariant();
    }
    case TValueKind::vkSet: {
        const QVariant v = ReadText(ANode, AName, AAsAttribute, AIndex);
        const QMetaEnum e = EnumOf(AType);
        if (!v.isValid() || !e.isValid())
            return QVariant();
        // Unlike a single enumeration name, an unknown name in a set ends the reading with the
        // exception from TextToSet.
        return FromOrdinal(AType, TextToSet(e, v.toString()));
    }
    case TValueKind::vkFloat: {
        QVariant v = ReadFloat(ANode, AName, AAsAttribute, AIndex);
        if (v.isValid() && !v.convert(AType))
            return QVariant();
        return v;
    }
    case TValueKind::vkDateTime:
    case TValueKind::vkDate:
    case TValueKind::vkTime: {
        const QVariant v = ReadFloat(ANode, AName, AAsAttribute, AIndex);
        if (!v.isValid())
            return QVariant();
        QDate date;
        QTime time;
        // All three types share the day number format; a date ignores the fraction and a time
        // ignores the day, so 1.25 read as a time is 06:00.
        DaysToDateTime(v.toDouble(), date, time);
        if (AType.id() == QMetaType::QDate)
            return date;
        if (AType.id() == QMetaType::QTime)
            return time;
        return QDateTime(date, time);
    }
    case TValueKind::vkSpecialRecord:
    case TValueKind::vkOther:
        break;
    }
    throw EXmlSerializationError(QStringLiteral("Type not Supported, yet...")
                                 + QString::fromLatin1(AType.isValid() ? AType.name() : "invalid"));
}

// The template bodies are in this source file, so each node type needs its explicit instantiation
// here, after the definitions. A serializer over another node type would not link without its own
// line.
template class TAbstractSerializer<pugi::xml_node>;
template class TAbstractSerializer<nlohmann::ordered_json*>;

#include "moc_Tavren.Serial.cpp"
