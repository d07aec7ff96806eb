#pragma once
// The object serializer onto JSON (nlohmann ordered_json, so members keep their order): an
// object per structured value, an array per list, numbers as JSON numbers, everything else
// as JSON strings. The text written is plain ASCII (other characters as \u escapes).
#include "Tavren/Serial/Tavren.Serial.h"

#include <nlohmann/json.hpp>

class TJsonSerializer : public TAbstractSerializer<nlohmann::ordered_json*> {
public:
    using TNode = nlohmann::ordered_json*;
    explicit TJsonSerializer(QMetaType AType);

    const nlohmann::ordered_json* Root() const { return FRootJson.get(); }

protected:
    TNode GetRootElement(const QString& AName) override;
    int GetNodeChildCount(TNode ANode) override;
    TNode GetChildByIndex(TNode ANode, int AIndex) override;
    TNode FindChild(TNode ANode, const QString& AName) override;
    TNode AddObjectNode(TNode AParent, const QString& AName) override;
    TNode AddArrayNode(TNode AParent, const QString& AName) override;
    void WriteInteger(TNode AParent, const QString& AName, qint64 AValue, bool AAsAttribute) override;
    void WriteFloat(TNode AParent, const QString& AName, double AValue, bool AAsAttribute) override;
    void WriteText(TNode AParent, const QString& AName, const QString& AValue, bool AAsAttribute) override;
    QVariant ReadInteger(TNode ANode, const QString& AName, bool AAsAttribute, int AIndex) override;
    QVariant ReadFloat(TNode ANode, const QString& AName, bool AAsAttribute, int AIndex) override;
    QVariant ReadText(TNode ANode, const QString& AName, bool AAsAttribute, int AIndex) override;
    void LoadFromStream(const QByteArray& AStream) override;
    QByteArray SaveToStream() override;

private:
    TNode AddValue(TNode AParent, const QString& AName, nlohmann::ordered_json AValue);
    // The value a read addresses: the member of an object (index -1) or an array's element.
    const nlohmann::ordered_json* ValueAt(TNode ANode, const QString& AName, int AIndex) const;

    std::unique_ptr<nlohmann::ordered_json> FRootJson;
};
