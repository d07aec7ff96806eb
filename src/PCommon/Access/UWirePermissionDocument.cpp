/*
 * Parses the XML permission table into one record per role, kept in the order of the document. The
 * constructors hand the built-in resource or a given text to Load, which reads the "team" and
 * "project" sections and uses ReadItems for the rules below each role. The order matters to code
 * that searches the lists for a first match.
 */
#include "PCommon/Access/UWirePermissionDocument.h"

#include "PCommon/Consts/UEnumStrUtils.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/USysUtils.h"

#include <QIODevice>
#include <pugixml.hpp>

namespace {

// A name among the value names of its type (letter case ignored, as the table was
// always read); the first value for an unknown, empty or missing name.
template <class T>
T NameValue(const pugi::xml_node& ANode, const char* AAttribute)
{
    // pugixml gives an empty string for a missing attribute, so that case takes the same path as
    // an unknown name.
    return StrToEnum<T>(QString::fromUtf8(ANode.attribute(AAttribute).value()));
}

qint32 StateOf(const pugi::xml_node& ANode)
{
    // A state that is missing or no whole number becomes 0, so " 1 " reads as 1 and "yes" as 0.
    bool ok = false;
    const int v = QString::fromUtf8(ANode.attribute("state").value()).trimmed().toInt(&ok);
    return ok ? v : 0;
}

void ReadItems(const pugi::xml_node& ARole, TAbstractOperationData& AData)
{
    // Only the first "single" and the first "toOther" are read. Each element below them counts as
    // a rule whatever its tag; comments and text between them are skipped.
    if (const pugi::xml_node single = ARole.child("single"))
        for (const pugi::xml_node item : single.children())
            if (item.type() == pugi::node_element)
                AData.FSingleList.push_back({ StateOf(item), NameValue<TOperationName>(item, "operation") });
    // The braces fill the item by position, so their order must follow the fields of
    // TToOtherOperationItem.
    if (const pugi::xml_node other = ARole.child("toOther"))
        for (const pugi::xml_node item : other.children())
            if (item.type() == pugi::node_element)
                AData.FToOtherList.push_back({ NameValue<TEnterpriseRole>(item, "targetTeamRole"),
                                               NameValue<TEnterpriseProjectRole>(item, "targetProjectRole"),
                                               StateOf(item), NameValue<TOperationName>(item, "operation") });
}

} // namespace

TPermissionDocument::TPermissionDocument()
{
    const std::unique_ptr<QIODevice> stream = CreateRCDataStream(QStringLiteral("ENTERPRISE_PERMISSION_DEFAULT"));
    if (!stream)
        throw ETavrenError(QStringLiteral("Resource ENTERPRISE_PERMISSION_DEFAULT not found"));
    Load(stream->readAll());
}

TPermissionDocument::TPermissionDocument(const QByteArray& AXml)
{
    Load(AXml);
}

void TPermissionDocument::Load(const QByteArray& AXml)
{
    FTeamList.clear();
    FProjectList.clear();
    pugi::xml_document doc;
    // No DTD or entity processing: parse_default does not expand external entities.
    if (!ParseBoundedXml(doc, AXml, pugi::parse_default))
        throw ETavrenError(QStringLiteral("The permission table is not readable."));
    const pugi::xml_node root = doc.document_element();
    // A missing section leaves its list empty; a null pugixml node simply has no children.
    if (const pugi::xml_node team = root.child("team"))
        for (const pugi::xml_node role : team.children())
            if (role.type() == pugi::node_element) {
                auto data = std::make_unique<TTeamOperationData>();
                data->FRole = NameValue<TEnterpriseRole>(role, "name");
                ReadItems(role, *data);
                FTeamList.push_back(std::move(data));
            }
    if (const pugi::xml_node project = root.child("project"))
        for (const pugi::xml_node role : project.children())
            if (role.type() == pugi::node_element) {
                auto data = std::make_unique<TProjectOperationData>();
                data->FRole = NameValue<TEnterpriseProjectRole>(role, "name");
                ReadItems(role, *data);
                FProjectList.push_back(std::move(data));
            }
}
