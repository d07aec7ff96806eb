#pragma once
// Free routines that rewrite component XML before it becomes components again: fresh
// identifiers (and repeat identifiers) for pasted, imported and cloned fragments with the
// interaction targets following them, z-order renumbering, the content panel's selected
// item, and the upgrade of the old clip band of long phone and tablet pages into a scroll
// view.
#include <QRectF>
#include <QSize>
#include <QString>
#include <pugixml.hpp>
#include <vector>

#include "Tavren/UWireTypes.h"

// The alias of the scroll view that stands in for the clip band of an old long page.
inline const QString kClipAreaScrollViewAlias = QStringLiteral(
    "__________________________ClidArea_______________________0000000000000000000000");

// Parses the text, renews the control identifiers below its root (see
// RenewControlIDsInNode) and writes the document back. Text that is empty or does not
// parse is left as it was.
void RenewControlIDsInXML(QString& AText, int AFirstZOrder);
// New identifiers for every control below the element; interaction targets that named an
// old identifier (letters compared without regard to case, first match) name the new one.
// AFirstZOrder other than -1 renumbers the element's direct children from it. Nothing
// changes when no control lies below.
void RenewControlIDsInNode(pugi::xml_node AElement, int AFirstZOrder);
// New identifiers for every control below the element, targets remapped by exact match
// (an identifier met twice maps to its last renewal); empty targets stay; z-orders stay.
void RenewIDsInSubtree(pugi::xml_node AElement);
// Every control below the root gets a repeat identifier of its own.
void RenewRepeatIDsInXML(QString& AText);
void RenewRepeatIDsInNode(pugi::xml_node ARoot);
// Controls that lie in no repeater item lose their repeat identifier.
void RemoveRepeatIDsOutsideRepeaterInXML(QString& AText);
void RemoveRepeatIDsOutsideRepeaterInNode(pugi::xml_node ARoot);
// True for a repeater item or a control inside one.
bool IsInRepeaterItem(const pugi::xml_node& AControl);
// The "control" elements below the node in document order (the node left out), taken before
// anything changes.
std::vector<pugi::xml_node> ControlsBelow(pugi::xml_node ARoot);
// zOrder 0, 1, 2 ... on the element's children, down through groupChildrenDescriptors.
void RenumberZOrdersInXML(pugi::xml_node AElement);
// Every content panel below keeps only its selected item (then at index 0).
void KeepSelectedContentPanelItems(pugi::xml_node AElement);

// The old clip band of a long phone or tablet page becomes a scroll view holding the
// components inside the band; those below it move up. Pages that do not qualify stay.
void ConvertOldClipAreaToScrollView(TWireScreenOrientation AProjectOrientation, pugi::xml_node APageRoot);
// Fills AControl as the scroll view for the grown clip band AClip on a screen of ADefault
// inside a page of AMeasured, and gives back its content panel's children element.
pugi::xml_node BuildScrollViewForClipArea(pugi::xml_node AControl, const QRectF& AClip, const QSize& ADefault,
                                          const QSize& AMeasured);
