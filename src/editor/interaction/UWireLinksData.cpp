/*
 * Keeps a component's page links, decides which of them can be followed, and moves them to and
 * from XML. The collection owns its links through unique pointers and holds one trigger and one
 * transition for the group; its setters copy a changed value down to the links already present.
 * Validity is worked out on demand from target, area and link type, and the point and availability
 * queries rest on it. The string forms only wrap the element forms with parsing and saving.
 */
#include "editor/interaction/UWireLinksData.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/USysUtils.h"

#include <sstream>
#include <stdexcept>

using X = TInteractiveText;

const QString TWireLink::BackTarget = QStringLiteral("command:back");

TWireLink::TWireLink()
    : FTitle(MessageTexts[msgLink])
{
}

// The new ID is stored before the handler runs, so the handler can read it from the link. It fires
// on every call, even when the ID is the same as before.
void TWireLink::SetTargetPageID(const QString& value)
{
    FTargetPageID = value;
    if (FonLinkChange)
        FonLinkChange(this);
}

// Writes the target field directly instead of through SetTargetPageID, so copying does not call
// FonLinkChange.
void TWireLink::Assign(const TWireLink& source)
{
    FTargetPageID = source.FTargetPageID;
    FArea.Assign(source.FArea);
    FTitle = source.FTitle;
    FEnabled = source.FEnabled;
    FEventType = source.FEventType;
    FAnimate = source.FAnimate;
    FAnimateDuration = source.FAnimateDuration;
    FAnimateAutoDelay = source.FAnimateAutoDelay;
}

// Emptying the target is enough to make IsValidLink false for either link type. Title, trigger and
// transition keep their values.
void TWireLink::Clear()
{
    FTargetPageID.clear();
    FArea.SetCoords(0, 0, 0, 0);
}

bool TWireLink::IsValidLink() const
{
    // An include link needs no hot area: a target and the apply flag are enough. Other links need
    // a target and an area that is not all zero.
    if (FLinkType == TWireLinkType::ltIncludePage)
        return !FTargetPageID.isEmpty() && FIsApplyIncludePage;
    return !FTargetPageID.isEmpty() && !FArea.IsZero();
}

// Going back counts as a valid link but names no page, so a caller that wants to look up a page by
// ID should ask here.
bool TWireLink::IsValidPageLink() const
{
    return IsValidLink() && FTargetPageID != BackTarget;
}

// Takes ownership. The returned pointer survives later growth of the list, since the vector moves
// only the unique pointers, and lasts until the link is removed.
TWireLink* TWireLinks::Add(std::unique_ptr<TWireLink> link)
{
    FItems.push_back(std::move(link));
    return FItems.back().get();
}

void TWireLinks::Assign(const TWireLinks& source)
{
    Clear();
    FEventType = source.FEventType;
    FAnimate = source.FAnimate;
    FAnimateDuration = source.FAnimateDuration;
    FAnimateAutoDelay = source.FAnimateAutoDelay;
    for (const auto& l : source.FItems) {
        auto copy = std::make_unique<TWireLink>();
        copy->Assign(*l);
        FItems.push_back(std::move(copy));
    }
}

void TWireLinks::Clear()
{
    FItems.clear();
    FEventType = TPageLinkEventType::AtClick;
    FAnimate = TWireLinkAnimateType::AmNone;
    FAnimateDuration = 0;
    FAnimateAutoDelay = 0;
}

// Where areas overlap, the earlier link in the list wins.
TWireLink* TWireLinks::GetLinkByPoint(const QPointF& p) const
{
    for (const auto& l : FItems)
        if (l->IsValidLink() && l->ContainsPoint(p))
            return l.get();
    return nullptr;
}

bool TWireLinks::HasAvailabelSkipPageLink() const
{
    for (const auto& l : FItems)
        if (l->IsValidLink() && l->FLinkType == TWireLinkType::ltPageLink)
            return true;
    return false;
}

bool TWireLinks::HasAvailablePageLink() const
{
    for (const auto& l : FItems)
        if (l->IsValidLink())
            return true;
    return false;
}

void TWireLinks::SetEventType(TPageLinkEventType value)
{
    FEventType = value;
    for (const auto& l : FItems)
        l->FEventType = value;
}

void TWireLinks::SetAnimate(TWireLinkAnimateType value)
{
    FAnimate = value;
    for (const auto& l : FItems)
        l->FAnimate = value;
}

void TWireLinks::SetAnimateDuration(int value)
{
    FAnimateDuration = value;
    for (const auto& l : FItems)
        l->FAnimateDuration = value;
}

void TWireLinks::SetAnimateAutoDelay(quint32 value)
{
    FAnimateAutoDelay = value;
    for (const auto& l : FItems)
        l->FAnimateAutoDelay = value;
}

void TWireLinks::ExportToXML(pugi::xml_node node) const
{
    X::EmptyNode(node);
    X::SetAttr(node, "eventType", WireEnumName(FEventType));
    X::SetAttr(node, "animate", WireEnumName(FAnimate));
    X::SetAttr(node, "animateAutoDelay", QString::number(FAnimateAutoDelay));
    X::SetAttr(node, "animateDuration", QString::number(FAnimateDuration));
    for (const auto& l : FItems) {
        pugi::xml_node ln = node.append_child("link");
        X::SetAttr(ln, "targetPageID", l->FTargetPageID);
        X::SetAttr(ln, "linkType", WireEnumName(l->FLinkType));
        X::SetAttr(ln, "isApplyIncludePage", X::BoolText(l->FIsApplyIncludePage));
        X::SetAttr(ln, "title", X::UrlEncode(l->FTitle));
        l->FArea.WriteXml(ln.append_child("area"));
    }
}

void TWireLinks::ImportFromXML(const pugi::xml_node& node)
{
    if (!node)
        return;
    FAnimate = InteractiveEnumFromText<TWireLinkAnimateType>(node.attribute("animate").value());
    bool ok = false;
    const int duration = X::AttrInt(node, "animateDuration", &ok);
    FAnimateDuration = ok ? duration : 500;
    const uint delay = X::AttrUInt(node, "animateAutoDelay", &ok);
    FAnimateAutoDelay = ok ? delay : 0;
    FEventType = InteractiveEnumFromText<TPageLinkEventType>(node.attribute("eventType").value());
    FItems.clear();
    // Any child element is read as a link whatever its name; text and comment nodes are passed
    // over.
    for (pugi::xml_node ln = node.first_child(); ln; ln = ln.next_sibling()) {
        if (ln.type() != pugi::node_element)
            continue;
        auto link = std::make_unique<TWireLink>();
        // The link is new and has no handler yet, so this setter notifies nobody during import.
        link->SetTargetPageID(X::Attr(ln, "targetPageID"));
        link->FLinkType = InteractiveEnumFromText<TWireLinkType>(ln.attribute("linkType").value());
        link->FIsApplyIncludePage = X::AttrBool(ln, "isApplyIncludePage");
        link->FTitle = X::UrlDecode(X::Attr(ln, "title"));
        link->FEventType = FEventType;
        link->FAnimateAutoDelay = FAnimateAutoDelay;
        if (pugi::xml_node area = ln.child("area"))
            link->FArea.ReadXml(area);
        FItems.push_back(std::move(link));
    }
}

QString TWireLinks::ToXmlStr() const
{
    pugi::xml_document doc;
    ExportToXML(doc.append_child("links"));
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

void TWireLinks::ImportFromXMLStr(const QString& text)
{
    pugi::xml_document doc;
    // No DTD or entity processing: the text may come from a file or the clipboard.
    const TXmlReadResult r = ParseBoundedXml(doc, text.toUtf8(), pugi::parse_default & ~pugi::parse_doctype,
                                             pugi::encoding_utf8);
    if (!r || !doc.document_element())
        throw Exception(QStringLiteral("Malformed link XML: ") + r.Reason());
    ImportFromXML(doc.document_element());
}
