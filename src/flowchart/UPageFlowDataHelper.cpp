/*
 * Collects the rectangles of a page's links, with their target page IDs, from the page's XML.
 * LoadPageLinkAreas takes the page size from the root, lets ReadPageLinkAreas walk the control
 * tree and turn control coordinates into page coordinates, then replaces the caller's list with
 * the trimmed result. The areas keep document order, a control's own links before those of its
 * group children.
 */
#include "flowchart/UPageFlowDataHelper.h"

#include <algorithm>
#include <pugixml.hpp>

#include "PCommon/Consts/UWireInteractiveTypes.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

namespace {

bool Meets(const TLinkRect& A, const TLinkRect& B)
{
    // Strict comparisons: rectangles that merely share an edge do not meet, whereas Within accepts
    // shared edges.
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

bool Within(const TLinkRect& AInner, const TLinkRect& AOuter)
{
    return AInner.Left >= AOuter.Left && AInner.Top >= AOuter.Top && AInner.Right <= AOuter.Right
        && AInner.Bottom <= AOuter.Bottom;
}

// Appends without clearing, since it calls itself for nested groups; AOffset is the summed
// position of the enclosing groups, zero at the top.
void ReadPageLinkAreas(QList<TLinkArea>& AList, const pugi::xml_node& AElement, QPoint AOffset, const TLinkRect& APage)
{
    for (pugi::xml_node k = AElement.first_child(); k; k = k.next_sibling()) {
        if (k.type() != pugi::node_element)
            continue;
        const int dx = ReadXmlAttrInt(k, "x", 0), dy = ReadXmlAttrInt(k, "y", 0);
        for (pugi::xml_node l : k.child("links").children()) {
            const QString target = ReadXmlAttrStr(l, "targetPageID");
            const TWireLinkType type = WireEnumFromName<TWireLinkType>(ReadXmlAttrStr(l, "linkType"), TWireLinkType::ltPageLink);
            if (target.isEmpty() || type == TWireLinkType::ltIncludePage)
                continue;
            const pugi::xml_node area = l.child("area");
            float a = 0, b = 0, c = 0, d = 0;
            if (!area || !TInteractiveText::ParseCoords(ReadXmlAttrStr(area, "coords"), a, b, c, d))
                continue;
            TLinkRect r{int(a), int(b), int(c), int(d)};
            if (r.IsEmpty())
                continue;
            // Coords are relative to the control: in a group at 10,20 a child at 5,5 puts an area
            // starting at 0,0 at 15,25.
            r = TLinkRect{r.Left + dx + AOffset.x(), r.Top + dy + AOffset.y(), r.Right + dx + AOffset.x(),
                          r.Bottom + dy + AOffset.y()};
            const TLinkRect grown = APage.Inflated(1, 1);
            if (Within(r, grown) || Meets(r, grown))
                AList.append({r, target});
        }
        if (pugi::xml_node children = k.child("groupChildrenDescriptors"))
            ReadPageLinkAreas(AList, children, AOffset + QPoint(dx, dy), APage);
    }
}

} // namespace

void LoadPageLinkAreas(QList<TLinkArea>& AList, const pugi::xml_document& ADocument)
{
    const pugi::xml_node root = ADocument.document_element();
    AssertCondition(bool(root), QStringLiteral("The page description must be given."));
    const TLinkRect page{0, 0, ReadXmlAttrInt(root, "measureW", 0), ReadXmlAttrInt(root, "measureH", 0)};
    QList<TLinkArea> found;
    ReadPageLinkAreas(found, root.child("controls"), QPoint(0, 0), page);
    AList.clear();
    const TLinkRect grown = page.Inflated(1, 1);
    // An overhang within the margin of 1 is kept: on a page 100 wide, 90 to 101 stays, but 90 to
    // 120 becomes 90 to 100.
    for (const TLinkArea& a : found) {
        if (Within(a.Rect, grown))
            AList.append(a);
        else if (Meets(a.Rect, grown))
            AList.append({TLinkRect{std::max(a.Rect.Left, page.Left), std::max(a.Rect.Top, page.Top),
                                    std::min(a.Rect.Right, page.Right), std::min(a.Rect.Bottom, page.Bottom)},
                          a.PageID});
    }
}
