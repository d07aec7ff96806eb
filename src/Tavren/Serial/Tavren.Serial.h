#pragma once
// The object serializer: objects (Q_OBJECT classes) and records (Q_GADGETs) to and from a
// document, by walking their members through the type information. One engine decides what
// is written and read; Tavren.Serial.Xml and Tavren.Serial.Json map it onto a document model.
//
// What a type can say about itself (see Tavren.RttiUtils for the Q_CLASSINFO form):
//   Q_CLASSINFO("tvRoot", "options")       the name of the type's root node
//   Q_CLASSINFO("tvElement:Code", "code")  the node name of the member Code
//   Q_CLASSINFO("tvIgnore:Cache", "")      the member Cache is neither written nor read
//
// Value forms: integers and floats as numbers, texts as texts, Booleans and enumerations
// (Q_ENUM) by value name, sets (Q_FLAG) as "[a,b]", QSize/QSizeF/QPoint/QPointF/QRect/QRectF
// as "(..,..)" texts with invariant numbers, QDateTime/QDate/QTime as day numbers counted
// from 1899-12-30. Lists are dynamic arrays (QList<T> and other sequential containers) or
// collection classes (see TTavrenObjectList); their items are nodes named "item".
// Dictionaries (QMap, QHash, QVariantMap) are lists of "item" nodes with "Key" and "Value".
//
// Ownership: a deserialized object belongs to the caller; an object the reader creates for a
// writable object property is handed to the property's setter, which takes it over.
#include "Tavren/Serial/Tavren.RttiUtils.h"

#include <QByteArray>
#include <QSet>
#include <map>
#include <memory>

class EXmlSerializationError : public Exception {
public:
    using Exception::Exception;
};

// ---- attributes ----

class TCustomTavrenAttribute : public TCustomAttribute {
public:
    QString ClassName() const override { return QStringLiteral("TCustomTavrenAttribute"); }
};

class TTavrenNameAttribute : public TCustomTavrenAttribute {
public:
    explicit TTavrenNameAttribute(const QString& AName) : Name(AName) {}
    QString ClassName() const override { return QStringLiteral("TTavrenNameAttribute"); }
    QString Name;
};

// On a type: the name of its root node.
class tvRootAttribute : public TTavrenNameAttribute {
public:
    using TTavrenNameAttribute::TTavrenNameAttribute;
    QString ClassName() const override { return QStringLiteral("tvRootAttribute"); }
};

// On a member: the name of its node.
class tvElementAttribute : public TTavrenNameAttribute {
public:
    using TTavrenNameAttribute::TTavrenNameAttribute;
    QString ClassName() const override { return QStringLiteral("tvElementAttribute"); }
};

// On a member: it is not serialized.
class tvIgnoreAttribute : public TCustomTavrenAttribute {
public:
    QString ClassName() const override { return QStringLiteral("tvIgnoreAttribute"); }
};

// Makes the attribute classes above known to TAttrUtils (done by the serializer itself).
void RegisterSerialAttributes();

// ---- the plan of a type ----

enum class TMemberNodeType { ntNone, ntElement, ntAttribute };

struct TMemberMap {
    TRttiMember Member;       // none for a type's root plan and for list items
    QString NodeName;
    QString ItemNodeName;     // "item" for a list type's root plan, empty for a list member
    TMemberNodeType NodeType = TMemberNodeType::ntElement;
    bool isList = false;
    bool isDictionary = false;
    QMetaType Type;           // the member's (or root's, or item's) type
    QMetaType ElementType;    // list: the item type; dictionary: the value type
    QMetaType KeyType;        // dictionary: the key type
    // The plans of the members: of a structured type, or of a list's item type. Plans of
    // types are shared by the type mapping, so that types that contain themselves work.
    const QList<TMemberMap>* Members = nullptr;

    const QList<TMemberMap>& List() const;
    bool HasMembers() const { return Members && !Members->isEmpty(); }
};

class TTypeMapping {
public:
    TTypeMapping() = default;
    TTypeMapping(const TTypeMapping&) = delete;
    TTypeMapping& operator=(const TTypeMapping&) = delete;

    void Populate(QMetaType AType);
    static QString XmlSafeName(const QString& AName);
    // The root node name of a type: its tvRoot name, else its safe type name.
    static QString RootNodeName(QMetaType AType);

    TMemberMap Map;

private:
    const QList<TMemberMap>* MembersOf(QMetaType AType);
    TMemberMap BuildMemberMap(const TRttiMember& AMember);
    void FillAsList(TMemberMap& AMap, QMetaType AType);

    std::map<int, std::unique_ptr<QList<TMemberMap>>> FTypePlans;
};

// Whether a type is written as one text: QSize, QSizeF, QPoint, QPointF, QRect, QRectF.
bool IsSpecialRecordType(QMetaType AType);
QString SpecialRecordToText(const QVariant& AValue);
// The value read from the text; zeros when it does not parse.
QVariant TextToSpecialRecord(QMetaType AType, const QString& AText);

// Numbers read from texts, shared by the document mappings: a decimal 64-bit integer (an
// invalid value when the text is no integer), and an invariant float (a malformed text
// raises EConvertError).
QVariant IntegerFromText(const QString& AText);
QVariant FloatFromText(const QString& AText);

// The invariant text of a float; where 15 significant digits would not give the same value
// back, the shortest text that does (written as the invariant form writes exponents).
QString FloatToTextExact(double AValue);

// ---- the engine ----

template <class TNode>
class TAbstractSerializer {
public:
    explicit TAbstractSerializer(QMetaType AType);
    virtual ~TAbstractSerializer() = default;
    TAbstractSerializer(const TAbstractSerializer&) = delete;
    TAbstractSerializer& operator=(const TAbstractSerializer&) = delete;

    // Writes the object or record that the value holds; returns the document's bytes.
    QByteArray Serialize(const QVariant& AValue);
    // Reads a new value of the serializer's type (for a class a new object the caller owns).
    QVariant Deserialize(const QByteArray& AStream);

    const TTypeMapping& MemberMap() const { return *FMemberMap; }
    QMetaType RootType() const { return FRootType; }

protected:
    virtual TNode GetRootElement(const QString& AName) = 0;
    virtual int GetNodeChildCount(TNode ANode) = 0;
    virtual TNode GetChildByIndex(TNode ANode, int AIndex) = 0;
    virtual TNode FindChild(TNode ANode, const QString& AName) = 0;
    virtual TNode AddObjectNode(TNode AParent, const QString& AName) = 0;
    virtual TNode AddArrayNode(TNode AParent, const QString& AName) = 0;
    virtual void WriteInteger(TNode AParent, const QString& AName, qint64 AValue, bool AAsAttribute) = 0;
    virtual void WriteFloat(TNode AParent, const QString& AName, double AValue, bool AAsAttribute) = 0;
    virtual void WriteText(TNode AParent, const QString& AName, const QString& AValue, bool AAsAttribute) = 0;
    // The value read, or an invalid value when the node or the number is absent.
    virtual QVariant ReadInteger(TNode ANode, const QString& AName, bool AAsAttribute, int AIndex) = 0;
    virtual QVariant ReadFloat(TNode ANode, const QString& AName, bool AAsAttribute, int AIndex) = 0;
    virtual QVariant ReadText(TNode ANode, const QString& AName, bool AAsAttribute, int AIndex) = 0;
    virtual void LoadFromStream(const QByteArray& AStream) = 0;
    virtual QByteArray SaveToStream() = 0;

    static bool IsNode(TNode ANode) { return static_cast<bool>(ANode); }

private:
    void SerializeNode(const QVariant& AValue, const TMemberMap& AMap, TNode AParent, bool AAtRoot);
    void WriteValue(QMetaType AType, const QVariant& AValue, TNode AParent, const QString& AName,
                    bool AAsAttribute);
    QVariant DeserializeNode(TNode ANode, const TMemberMap& AMap, QVariant* AInstance, int ADepth);
    QVariant DeserializeList(TNode ANode, const TMemberMap& AMap, QVariant* AInstance, int ADepth);
    QVariant DeserializeDictionary(TNode ANode, const TMemberMap& AMap, int ADepth);
    QVariant DeserializeStructure(TNode ANode, const TMemberMap& AMap, QVariant* AInstance, int ADepth);
    QVariant ReadValue(QMetaType AType, TNode ANode, const QString& AName, bool AAsAttribute, int AIndex);

    std::unique_ptr<TTypeMapping> FMemberMap;
    QMetaType FRootType;
    QSet<QObject*> FWritePath; // objects being written, so that a cycle ends
};
