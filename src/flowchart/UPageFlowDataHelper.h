#pragma once
// The link areas of a page (the hot areas of its page links with their target pages), read
// from the page's standalone XML description.
#include <QList>
#include <QString>

#include "flowchart/ULinkLinePath.h"

namespace pugi {
class xml_document;
class xml_node;
}

struct TLinkArea {
    TLinkRect Rect;
    QString PageID;
    bool operator==(const TLinkArea&) const = default;
};

// Fills the list with the areas of every page link (not those including another page, not
// those without a target), groups' children placed by their groups, clipped to the page.
void LoadPageLinkAreas(QList<TLinkArea>& AList, const pugi::xml_document& ADocument);
