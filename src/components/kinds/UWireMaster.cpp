/*
 * Implements a container that stands for a master page. On load it finds the master by identifier
 * in the current page's document, or makes one from the element's own content, then rewrites the
 * XML element with the master's children and size before the base group reads it. Elements put
 * back by undo or redo skip that replacement and keep their content, size and identifiers. The
 * remaining methods refuse sizes below the minimum, make newly placed instances read-only and
 * paint the outlines.
 */
#include "components/kinds/UWireMaster.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "components/model/UWireControlXmlFixup.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWorkerInterface.h"

#include <QByteArray>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <sstream>

namespace {
QString MasterNodeText(const pugi::xml_node& ANode)
{
    std::ostringstream out;
    // print writes UTF-8 by default, which is what fromStdString expects; the raw format adds no
    // indentation.
    ANode.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

void SetMasterAttr(pugi::xml_node ANode, const char* AName, const QString& AValue)
{
    // An existing attribute is reused, because appending again would leave two of the same name
    // and a lookup finds the first.
    pugi::xml_attribute a = ANode.attribute(AName);
    if (!a)
        a = ANode.append_attribute(AName);
    a.set_value(AValue.toUtf8().constData());
}

// The master's "w" or "h" (0 when missing or no number), at most the side limit.
long long MasterSide(const pugi::xml_node& AControl, const char* AName)
{
    bool ok = false;
    const double v = QString::fromUtf8(AControl.attribute(AName).value()).trimmed().toDouble(&ok);
    // Written as a negated test so that NaN, which fails the comparison, also gives 0.
    if (!ok || !(v > 0))
        return 0;
    // The fraction is cut first: 320.9 gives 320, 0.5 gives 0 and 7000 gives 6000.
    return std::min<long long>(static_cast<long long>(v), TWireMaster::kMaxMasterSide);
}
} // namespace

void TWireMaster::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                             int AZOrder)
{
    // The new identifier and the generic title hold until XMLToProperty reads the element's
    // identifier and, when there is a document, the master's title.
    SetMasterID(NewGuidStr());
    FMasterName = MessageTexts[msgMaster];
    TWireCreateChildableGroup::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSizeModes(TComSizeModes());
    SetIsAllowEmpty(true);
}

QSizeF TWireMaster::GetMinSize() const
{
    return Count() > 0 ? TWireCreateChildableGroup::GetMinSize() : QSizeF(10, 10);
}

void TWireMaster::SetWidth(float AValue)
{
    // Too small a width is dropped, not clamped: on an empty instance 8 leaves the old width,
    // while 10 is accepted.
    if (AValue < GetMinSize().width())
        return;
    TWireCreateChildableGroup::SetWidth(AValue);
}

void TWireMaster::SetHeight(float AValue)
{
    if (AValue < GetMinSize().height())
        return;
    TWireCreateChildableGroup::SetHeight(AValue);
}

void TWireMaster::DoCreatedAsNewCom()
{
    TWireCreateChildableGroup::DoCreatedAsNewCom();
    // Set after the base's step, so that read-only is the mode left standing.
    SetEditMode(TModeGroupEditMode::emReadonly);
}

void TWireMaster::doAfterNewComCreated()
{
    TWireCreateChildableGroup::doAfterNewComCreated();
    DoSetIsShow(IsShow());
}

void TWireMaster::DoSetPropInitiaToInspector()
{
    TWireCreateChildableGroup::DoSetPropInitiaToInspector();
    for (const char* row : {"SizeLocked", "ExternalURL", "IsCommentCom", "RemarkText"})
        EnablePropertyInInspector(QString::fromLatin1(row), false);
}

TAlphaColor TWireMaster::MasterSelectionColor() const
{
    // The lock is tested first, so an instance both locked and auto-sized does not show the
    // auto-size blue.
    if (SizeLocked())
        return 0xFFFE4066;
    if (IsAutoSize())
        return 0xFF0000FF;
    return 0xFFFF33CC;
}

void TWireMaster::DrawHoverBorder(QPainter& ACanvas)
{
    ACanvas.save();
    ACanvas.setOpacity(1);
    ACanvas.setPen(QPen(QColor::fromRgba(MasterSelectionColor()), GetSelectionStrokeThickness(), Qt::DashLine));
    ACanvas.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts a one-pixel pen on pixel centres: 100 x 40 is outlined from (0.5,
    // 0.5) to (99.5, 39.5).
    ACanvas.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
    ACanvas.restore();
}

void TWireMaster::DrawSelectedBackground(QPainter& ACanvas)
{
    const QRectF r = LocalRect().adjusted(0.5, 0.5, -0.5, -0.5);
    ACanvas.save();
    ACanvas.setOpacity(0.1);
    FillSolidRect(ACanvas, r, QColor::fromRgba(0xFFFF33CC));
    ACanvas.restore();
    DrawHoverBorder(ACanvas);
}

void TWireMaster::PropertyToXML(pugi::xml_node AComNode)
{
    TWireCreateChildableGroup::PropertyToXML(AComNode);
    SetMasterAttr(AComNode, "masterID", MasterID());
}

void TWireMaster::XMLToProperty(const pugi::xml_node& AComNode)
{
    // A pugi node is a handle, so the edits below change the caller's element in spite of the
    // const reference.
    pugi::xml_node n = AComNode;
    SetMasterID(QString::fromUtf8(n.attribute("masterID").value()));
    // Both conditions are needed: an element without children is filled from the master even
    // during undo.
    const bool putBack = TKeepControlIDs::Active() && n.child("groupChildrenDescriptors");

    TWirePage* page = PageLayer() ? PageLayer()->GetCurrentPage() : nullptr;
    TWireAbstractDocument* doc = page ? page->GetDocument() : nullptr;
    if (doc) {
        TWireMasterPage* master = MasterID().isEmpty() ? nullptr : doc->FindMasterByID(MasterID());
        // A deleted master, or one under a deleted parent, counts as missing, so this element
        // founds a new one.
        if (master && (master->IsDeleted() || master->IsParentDeleted()))
            master = nullptr;
        if (!master) {
            // The instance's own content becomes a new master's content.
            master = doc->AddMaster(QString());
            SetMasterID(master->ID());
            // Written before the element is copied into the new master, so the copy carries the
            // new identifier too.
            SetMasterAttr(n, "masterID", MasterID());
            master->MasterDocument()->LoadFromXml(MasterNodeText(n));
        }
        FMasterName = master->Title();
        // An instance that undo or redo puts back is the one that was, content and size.
        if (!putBack) {
            const pugi::xml_node control = master->MasterDocument()->MasterCtrlData();
            // The master's content replaces whatever children the element brought.
            while (pugi::xml_node old = n.child("groupChildrenDescriptors"))
                n.remove_child(old);
            // append_copy copies deeply, so renewing identifiers below leaves the master's own
            // tree untouched.
            if (pugi::xml_node descriptors = control.child("groupChildrenDescriptors"))
                n.append_copy(descriptors);
            // Removed first, since appending would otherwise leave duplicates behind the old
            // values.
            n.remove_attribute("w");
            n.remove_attribute("h");
            n.append_attribute("w").set_value(MasterSide(control, "w"));
            n.append_attribute("h").set_value(MasterSide(control, "h"));
        }
    }
    // Instances of one master never share component identifiers.
    if (!putBack)
        for (pugi::xml_node d = n.child("groupChildrenDescriptors"); d; d = d.next_sibling("groupChildrenDescriptors"))
            RenewIDsInSubtree(d);
    // Last, because the group has to read the element as rewritten above.
    TWireCreateChildableGroup::XMLToProperty(n);
}

#include "moc_UWireMaster.cpp"
