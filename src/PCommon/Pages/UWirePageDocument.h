#pragma once
// The XML documents of pages ("wireup") and masters ("master"): the components under
// "controls", the page's own settings as root attributes and inside "param".
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "components/model/UWirePageDocument_new.h"
#include "Tavren/UWireTypes.h"

// One guide line: IsHori means its handle sits on the horizontal ruler and it marks an x
// position.
struct TGuideLineValue {
    bool IsHori = true;
    bool IsLocked = false;
    float Value = 0;
    bool operator==(const TGuideLineValue&) const = default;
};

// The link element and the ID of the component that owns it.
using TTraversalLinkProc = std::function<void(const QString& AComID, pugi::xml_node ALink)>;

class TWireAbstractPageDocument {
public:
    virtual ~TWireAbstractPageDocument() = default;

    QString GetPageVersion() const;
    void SetPageVersion(const QString& AValue);
    QString GetMinAllowVersion() const;
    void SetMinAllowVersion(const QString& AValue);
    QString GetID() const;
    void SetID(const QString& AValue);
    // The "controls" element; empty when absent.
    pugi::xml_node GetControlsData() const;

    // Discards the XML and makes the empty form.
    virtual void CreateNew() = 0;
    // Parse errors raise; the document is then left empty.
    virtual void LoadFromStream(const QByteArray& AStream) = 0;
    // UTF-8 with a byte-order mark, no declaration, two-space indentation.
    QByteArray SaveToStream() const;
    // Every "link" below "controls" with the ID of its component.
    void TraversalAllLink(const TTraversalLinkProc& AProc) const;
    // The non-empty component IDs of every "control" below "controls", at any depth.
    QSet<QString> GetAllComIds() const;
    QString WriteToString() const;

    pugi::xml_document& XmlDocument() { return *FXmlDocument; }
    const pugi::xml_document& XmlDocument() const { return *FXmlDocument; }

protected:
    TWireAbstractPageDocument();
    pugi::xml_node Root() const { return FXmlDocument->document_element(); }
    void LoadDocument(const QByteArray& AStream);

    std::unique_ptr<pugi::xml_document> FXmlDocument;
};

namespace Pages {

// What the component model sees of it is the page-document interface of its own layer;
// the project documents work on the whole of it.
class TWirePageDocument : public TWireAbstractPageDocument, public ::TWirePageDocument {
public:
    TWirePageDocument();

    void CreateNew() override;
    void LoadFromStream(const QByteArray& AStream) override;

    // "param", appended when missing.
    pugi::xml_node ParamData();

    TWirePlatform GetWirePlatform() const override;
    void SetWirePlatform(TWirePlatform AValue);
    QSize PageSize() const override;
    void SetPageSize(const QSize& AValue);
    QSize DefaultPageSize() const;
    void SetDefaultPageSize(const QSize& AValue);
    TWireScreenOrientation GetScreenOrientation() const override;
    void SetScreenOrientation(TWireScreenOrientation AValue);
    float MobilePageRatio() const;
    void SetMobilePageRatio(float AValue);
    QRectF ClipArea() const;
    void SetClipArea(const QRectF& AValue);
    int ComponentCount() const;
    void SetComponentCount(int AValue);
    int ComsCoumt() const;
    QString FontFamily() const override;
    // Also gives every font that follows the page default the new family.
    void SetFontFamily(const QString& AValue);
    int FontSize() const override;
    // Stores the value itself; every component that follows the default gets the
    // effective size (the platform's size for 0).
    void SetFontSize(int AValue);
    // 0 (none) for a colour that is not fully opaque.
    TAlphaColor BackgroundColor() const;
    void SetBackgroundColor(TAlphaColor AValue);
    QString Remark() const;
    void SetRemark(const QString& AValue);
    // None when the page has no "guideLines" (adds an empty "param" when it was missing).
    std::optional<QList<TGuideLineValue>> GuideLineValueList();
    void SetGuideLineValueList(const QList<TGuideLineValue>& AValue);

    // The distinct master IDs of the master instances, in document order.
    QStringList GetAllRefMasterID() const;
    // Master ID -> number of components below "controls" that refer to it.
    QMap<QString, int> GetMasterReference() const;
    // The bounding rectangle of the top-level components, always containing the origin.
    QRectF GetValidRectWithXML() const;
};

} // namespace Pages

class TWireMasterDocument : public TWireAbstractPageDocument {
public:
    TWireMasterDocument();

    void CreateNew() override;
    void LoadFromStream(const QByteArray& AStream) override;
    // The master's root component: the "control" of "controls", created when missing.
    pugi::xml_node MasterCtrlData();
    // Makes the master's component a copy of the XML text's document element; parse
    // errors raise.
    void LoadFromXml(const QString& AXmlStr);
};
