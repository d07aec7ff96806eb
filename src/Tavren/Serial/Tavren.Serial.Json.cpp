/*
 * Writes and reads values as a JSON tree on behalf of TAbstractSerializer. A node is a raw pointer
 * into the tree held by FRootJson, which the constructor creates and LoadFromStream replaces.
 * Writers go through AddValue and readers through ValueAt, so arrays and objects are told apart in
 * those two places. Adding to a container may move its existing children, so a child must be
 * filled before its next sibling is added.
 */
#include "Tavren/Serial/Tavren.Serial.Json.h"

#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UWireJson.h"

#include <cmath>

using json = nlohmann::ordered_json;

namespace {

std::string Utf8(const QString& AText)
{
    return AText.toStdString();
}

// Whole numbers are written without a fraction, as the invariant float text does.
json NumberOf(double AValue)
{
    constexpr double Exact = 9007199254740992.0; // 2^53
    // Below 2^53 a double holds every whole number exactly. 3.0 is written as 3, while 2.5 and
    // 1e16 stay floating-point values.
    if (std::isfinite(AValue) && std::trunc(AValue) == AValue && std::fabs(AValue) < Exact)
        return json(qint64(AValue));
    return json(AValue);
}

QString NumberText(const json& AValue)
{
    if (AValue.is_number_integer())
        return AValue.is_number_unsigned() ? QString::number(AValue.get<quint64>())
                                           : QString::number(AValue.get<qint64>());
    return FloatToStrInv(AValue.get<double>());
}

} // namespace

TJsonSerializer::TJsonSerializer(QMetaType AType)
    : TAbstractSerializer<nlohmann::ordered_json*>(AType), FRootJson(std::make_unique<json>())
{
    // Creates the root at once, so saving before anything is written gives an empty array or
    // object.
    GetRootElement(QString());
}

TJsonSerializer::TNode TJsonSerializer::GetRootElement(const QString&)
{
    // A list type's items form the root array (one repeated member name would lose them).
    if (FRootJson->is_null())
        *FRootJson = MemberMap().Map.isList ? json::array() : json::object();
    return FRootJson.get();
}

int TJsonSerializer::GetNodeChildCount(TNode ANode)
{
    AssertCondition(ANode && ANode->is_array(), QStringLiteral("TJsonSerializer: a JSON array was expected"));
    return int(ANode->size());
}

TJsonSerializer::TNode TJsonSerializer::GetChildByIndex(TNode ANode, int AIndex)
{
    AssertCondition(ANode && ANode->is_array(), QStringLiteral("TJsonSerializer: a JSON array was expected"));
    if (AIndex < 0 || size_t(AIndex) >= ANode->size())
        return nullptr;
    return &(*ANode)[size_t(AIndex)];
}

// A member whose value is JSON null still yields a node; only an absent name gives nullptr.
TJsonSerializer::TNode TJsonSerializer::FindChild(TNode ANode, const QString& AName)
{
    AssertCondition(ANode && ANode->is_object(), QStringLiteral("TJsonSerializer: a JSON object was expected"));
    auto it = ANode->find(Utf8(AName));
    return it == ANode->end() ? nullptr : &*it;
}

// In an array the name is dropped and the value is appended. In an object, an existing member of
// the same name is overwritten in its place.
TJsonSerializer::TNode TJsonSerializer::AddValue(TNode AParent, const QString& AName, json AValue)
{
    if (AParent->is_array()) {
        AParent->push_back(std::move(AValue));
        return &AParent->back();
    }
    json& member = (*AParent)[Utf8(AName)];
    member = std::move(AValue);
    return &member;
}

TJsonSerializer::TNode TJsonSerializer::AddObjectNode(TNode AParent, const QString& AName)
{
    return AddValue(AParent, AName, json::object());
}

TJsonSerializer::TNode TJsonSerializer::AddArrayNode(TNode AParent, const QString& AName)
{
    return AddValue(AParent, AName, json::array());
}

// The unnamed flag has no effect in any of the three writers: a value is stored the same way
// whatever it says.
void TJsonSerializer::WriteInteger(TNode AParent, const QString& AName, qint64 AValue, bool)
{
    AddValue(AParent, AName, json(AValue));
}

void TJsonSerializer::WriteFloat(TNode AParent, const QString& AName, double AValue, bool)
{
    AddValue(AParent, AName, NumberOf(AValue));
}

void TJsonSerializer::WriteText(TNode AParent, const QString& AName, const QString& AValue, bool)
{
    AddValue(AParent, AName, json(Utf8(AValue)));
}

// An index of 0 or more selects an array element and ignores the name; a negative index selects an
// object member by name. A null node, an index past the end and an absent name all give nullptr.
const json* TJsonSerializer::ValueAt(TNode ANode, const QString& AName, int AIndex) const
{
    if (!ANode)
        return nullptr;
    if (AIndex >= 0) {
        AssertCondition(ANode->is_array(), QStringLiteral("TJsonSerializer: a JSON array was expected"));
        return size_t(AIndex) < ANode->size() ? &(*ANode)[size_t(AIndex)] : nullptr;
    }
    AssertCondition(ANode->is_object(), QStringLiteral("TJsonSerializer: a JSON object was expected"));
    auto it = ANode->find(Utf8(AName));
    return it == ANode->end() ? nullptr : &*it;
}

QVariant TJsonSerializer::ReadText(TNode ANode, const QString& AName, bool, int AIndex)
{
    const json* v = ValueAt(ANode, AName, AIndex);
    if (!v)
        return QVariant();
    if (v->is_string())
        return QString::fromStdString(v->get_ref<const std::string&>());
    // Numbers and booleans are accepted as text too: 42 reads as "42" and true as "True".
    if (v->is_number())
        return NumberText(*v);
    if (v->is_boolean())
        return v->get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    return QVariant(); // null, objects and arrays hold no simple value
}

QVariant TJsonSerializer::ReadInteger(TNode ANode, const QString& AName, bool AAsAttribute, int AIndex)
{
    const json* v = ValueAt(ANode, AName, AIndex);
    if (v && v->is_number_integer())
        return v->is_number_unsigned() ? QVariant(qint64(v->get<quint64>())) : QVariant(v->get<qint64>());
    if (v && v->is_number_float()) {
        const double d = v->get<double>();
        // Out of range has no integer (and converting it would be undefined).
        constexpr double KLimit = 9223372036854775808.0; // 2^63
        // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. The upper limit is
        // exclusive because qint64 ends at 2^63 - 1; 1e19 gives an invalid value.
        return std::isfinite(d) && d > -KLimit && d < KLimit ? QVariant(qint64(std::trunc(d))) : QVariant();
    }
    // Reached for strings, booleans, null, containers and absent values. A string such as "42" is
    // parsed, and whatever has no text stays invalid.
    const QVariant text = ReadText(ANode, AName, AAsAttribute, AIndex);
    return text.isValid() ? IntegerFromText(text.toString()) : QVariant();
}

QVariant TJsonSerializer::ReadFloat(TNode ANode, const QString& AName, bool AAsAttribute, int AIndex)
{
    const json* v = ValueAt(ANode, AName, AIndex);
    // Accepts integers as well, since whole floats are written without a fraction.
    if (v && v->is_number())
        return v->get<double>();
    const QVariant text = ReadText(ANode, AName, AAsAttribute, AIndex);
    return text.isValid() ? FloatFromText(text.toString()) : QVariant();
}

void TJsonSerializer::LoadFromStream(const QByteArray& AStream)
{
    // Bounded before parsing: unknown members are parsed too, however deep they nest.
    if (JsonNestingDepth(std::string_view(AStream.constData(), size_t(AStream.size()))) > KMaxJsonDepth)
        throw EXmlSerializationError(QStringLiteral("The document is nested too deeply."));
    // The last argument turns exceptions off, so bad text gives a discarded value. Parsing into a
    // local lets the check run before the current tree is replaced. The root keeps its address
    // after the move, but nodes below it from the old tree are no longer valid.
    json parsed = json::parse(AStream.constBegin(), AStream.constEnd(), nullptr, false);
    AssertCondition(!parsed.is_discarded(), QStringLiteral("TJsonSerializer: the text is not JSON"));
    *FRootJson = std::move(parsed);
}

QByteArray TJsonSerializer::SaveToStream()
{
    const std::string text = DumpJsonAscii(*FRootJson);
    // The length is passed along and the bytes are copied, so the result outlives the local
    // string.
    return QByteArray(text.data(), qsizetype(text.size()));
}
