/*
 * Maps the serializer engine's node operations onto pugixml handles, which are light references
 * into the document held here. The document has to outlive each node handed out, and loading a new
 * one ends the use of the old handles.
 */
#pragma once
// The object serializer onto an XML document (pugixml): one element per member, the text of
// the element holding the value; list items are child elements named "item".
#include "Tavren/Serial/Tavren.Serial.h"

#include <pugixml.hpp>
#include <unordered_map>
#include <vector>

class TXmlSerializer : public TAbstractSerializer<pugi::xml_node> {
public:
    explicit TXmlSerializer(QMetaType AType);

    // Gives direct access to the live tree, not to a copy.
    pugi::xml_document& Document() { return FXmlDocument; }

protected:
    pugi::xml_node GetRootElement(const QString& AName) override;
    int GetNodeChildCount(pugi::xml_node ANode) override;
    pugi::xml_node GetChildByIndex(pugi::xml_node ANode, int AIndex) override;
    pugi::xml_node FindChild(pugi::xml_node ANode, const QString& AName) override;
    pugi::xml_node AddObjectNode(pugi::xml_node AParent, const QString& AName) override;
    pugi::xml_node AddArrayNode(pugi::xml_node AParent, const QString& AName) override;
    void WriteInteger(pugi::xml_node AParent, const QString& AName, qint64 AValue, bool AAsAttribute) override;
    void WriteFloat(pugi::xml_node AParent, const QString& AName, double AValue, bool AAsAttribute) override;
    void WriteText(pugi::xml_node AParent, const QString& AName, const QString& AValue, bool AAsAttribute) override;
    QVariant ReadInteger(pugi::xml_node ANode, const QString& AName, bool AAsAttribute, int AIndex) override;
    QVariant ReadFloat(pugi::xml_node ANode, const QString& AName, bool AAsAttribute, int AIndex) override;
    QVariant ReadText(pugi::xml_node ANode, const QString& AName, bool AAsAttribute, int AIndex) override;
    void LoadFromStream(const QByteArray& AStream) override;
    QByteArray SaveToStream() override;

private:
    void NewDocument();
    pugi::xml_document FXmlDocument;
    // Child elements of each list node read by index, keyed by pugixml's node pointer. Entries
    // belong to the currently loaded tree and are dropped on the next load.
    std::unordered_map<pugi::xml_node_struct*, std::vector<pugi::xml_node>> FIndexedChildren;
};
