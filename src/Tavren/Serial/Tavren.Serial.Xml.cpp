/*
 * Stores the serializer's document in a pugixml tree and supplies the node operations the engine
 * calls. When writing, elements are appended below a declaration and SaveToStream turns the tree
 * into UTF-8 bytes. When reading, LoadFromStream fills the tree first, and lookups then go by name
 * for members or by position for list items. Numbers travel as text, so the integer and float
 * methods are thin layers over WriteText and ReadText.
 */
#include "Tavren/Serial/Tavren.Serial.Xml.h"

#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

namespace {



// Text values keep their line ends and blanks exactly; no DTD is ever processed.
constexpr unsigned ParseOptions = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;

} // namespace

TXmlSerializer::TXmlSerializer(QMetaType AType) : TAbstractSerializer<pugi::xml_node>(AType)
{
    NewDocument();
}

void TXmlSerializer::NewDocument()
{
    FXmlDocument.reset();
    // The declaration is appended first because pugixml saves nodes in document order and it has
    // to precede the root element.
    pugi::xml_node decl = FXmlDocument.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
}

// Serves both directions: when reading it returns the loaded root whatever its name is, and AName
// is used only to create a root in a document that has none.
pugi::xml_node TXmlSerializer::GetRootElement(const QString& AName)
{
    pugi::xml_node root = FXmlDocument.document_element();
    if (!root)
        root = FXmlDocument.append_child(AName.toStdString().c_str());
    return root;
}

// Counts by the same rule as GetChildByIndex, so each index below the count finds an element.
int TXmlSerializer::GetNodeChildCount(pugi::xml_node ANode)
{
    int count = 0;
    for (pugi::xml_node child = ANode.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            ++count;
    return count;
}

// Elements only: comments, processing instructions and stray text between items are no
// items. The children of the list being read are kept, so that reading it stays linear.
pugi::xml_node TXmlSerializer::GetChildByIndex(pugi::xml_node ANode, int AIndex)
{
    // The key is pugixml's internal node pointer, which stays meaningful only while the loaded
    // tree exists; LoadFromStream therefore empties the map before it resets the document.
    auto found = FIndexedChildren.find(ANode.internal_object());
    if (found == FIndexedChildren.end()) {
        std::vector<pugi::xml_node> children;
        for (pugi::xml_node child = ANode.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element)
                children.push_back(child);
        found = FIndexedChildren.emplace(ANode.internal_object(), std::move(children)).first;
    }
    const std::vector<pugi::xml_node>& children = found->second;
    // A negative or too large index gives a null node, which tests as false.
    return AIndex >= 0 && size_t(AIndex) < children.size() ? children[size_t(AIndex)] : pugi::xml_node();
}

pugi::xml_node TXmlSerializer::FindChild(pugi::xml_node ANode, const QString& AName)
{
    return ANode.child(AName.toStdString().c_str());
}

pugi::xml_node TXmlSerializer::AddObjectNode(pugi::xml_node AParent, const QString& AName)
{
    return AParent.append_child(AName.toStdString().c_str());
}

// XML has no array node, so a list container is an ordinary element, just as for AddObjectNode.
pugi::xml_node TXmlSerializer::AddArrayNode(pugi::xml_node AParent, const QString& AName)
{
    return AParent.append_child(AName.toStdString().c_str());
}

void TXmlSerializer::WriteInteger(pugi::xml_node AParent, const QString& AName, qint64 AValue, bool AAsAttribute)
{
    WriteText(AParent, AName, QString::number(AValue), AAsAttribute);
}

void TXmlSerializer::WriteFloat(pugi::xml_node AParent, const QString& AName, double AValue, bool AAsAttribute)
{
    WriteText(AParent, AName, FloatToTextExact(AValue), AAsAttribute);
}

void TXmlSerializer::WriteText(pugi::xml_node AParent, const QString& AName, const QString& AValue, bool AAsAttribute)
{
    const std::string name = AName.toStdString();
    if (AAsAttribute) {
        AParent.append_attribute(name.c_str()) = AValue.toStdString().c_str();
        return;
    }
    // Appends without looking for an element of the same name, which is what lets list items
    // repeat one name.
    AParent.append_child(name.c_str()).text().set(AValue.toStdString().c_str());
}

// Returns an invalid QVariant when the attribute or element is absent. With AIndex 0 or higher the
// element is chosen by position and its name is not compared.
QVariant TXmlSerializer::ReadText(pugi::xml_node ANode, const QString& AName, bool AAsAttribute, int AIndex)
{
    if (AAsAttribute) {
        pugi::xml_attribute attr = ANode.attribute(AName.toStdString().c_str());
        return attr ? QVariant(QString::fromUtf8(attr.value())) : QVariant();
    }
    pugi::xml_node child = AIndex >= 0 ? GetChildByIndex(ANode, AIndex) : ANode.child(AName.toStdString().c_str());
    if (!child)
        return QVariant();
    // An element without text gives a valid empty string, so callers can tell an empty member from
    // a missing one.
    return QString::fromUtf8(child.text().get());
}

// Both a missing node and text that is no integer end as an invalid QVariant.
QVariant TXmlSerializer::ReadInteger(pugi::xml_node ANode, const QString& AName, bool AAsAttribute, int AIndex)
{
    const QVariant text = ReadText(ANode, AName, AAsAttribute, AIndex);
    return text.isValid() ? IntegerFromText(text.toString()) : QVariant();
}

QVariant TXmlSerializer::ReadFloat(pugi::xml_node ANode, const QString& AName, bool AAsAttribute, int AIndex)
{
    const QVariant text = ReadText(ANode, AName, AAsAttribute, AIndex);
    return text.isValid() ? FloatFromText(text.toString()) : QVariant();
}

void TXmlSerializer::LoadFromStream(const QByteArray& AStream)
{
    FIndexedChildren.clear();
    FXmlDocument.reset();
    const TXmlReadResult result = ParseBoundedXml(FXmlDocument, AStream, ParseOptions);
    // A syntax error is reported first because it carries an offset; the second test covers the
    // other reasons for which the bounded parse refuses a document.
    if (!result.Parsed)
        throw EXmlSerializationError(QStringLiteral("The XML document cannot be read: %1 at offset %2")
                                         .arg(QString::fromLatin1(result.Parsed.description()))
                                         .arg(qint64(result.Parsed.offset)));
    if (!result)
        throw EXmlSerializationError(result.Reason());
    // Input that holds only a declaration or comments parses, yet leaves nothing to read from.
    if (!FXmlDocument.document_element())
        throw EXmlSerializationError(QStringLiteral("The XML document has no root element."));
}

QByteArray TXmlSerializer::SaveToStream()
{
    struct TWriter : pugi::xml_writer {
        std::string Bytes;
        void write(const void* data, size_t size) override { Bytes.append(static_cast<const char*>(data), size); }
    } writer;
    FXmlDocument.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    // The bytes are copied, so the result outlives the local writer.
    return QByteArray(writer.Bytes.data(), qsizetype(writer.Bytes.size()));
}
