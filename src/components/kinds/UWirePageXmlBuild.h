#pragma once
// The standalone documents of a page that the run and the page flow draw from: included
// pages (shown by an applied include link) and masters expanded into plain components with
// identifiers of their own, z-orders renumbered. The stored page is never changed.
#include <QList>
#include <QStringList>
#include <memory>
#include <pugixml.hpp>

class TWireAbstractDocument;
class TWirePage;

// How much one page build may copy: pages that each include the next several times would
// otherwise grow without bound, and a page file may come from anyone.
inline constexpr long long kMaxIncludedControls = 200000;
inline constexpr int kMaxIncludeDepth = 32;

// Every Master component below the document's "controls" element becomes a "__group__"
// holding fresh copies of its master's components (an empty group when the master is
// missing). Masters that arrive with the copies stay as they are.
void ExpandMastersInXML(const TWireAbstractDocument* AProject, pugi::xml_document& ABuilt);

// Copies the components of ASource into ADest (those of an invisible interactive kind into
// ATop) and expands, below each copy, every applied include link into the included page's
// components. APath holds the pages being expanded; a page on it is not expanded again.
void ExpandIncludedPages(const TWireAbstractDocument* AProject, pugi::xml_node ATop, pugi::xml_node ADest,
                         pugi::xml_node ASource, QStringList& APath);
// The page-flow form: content panels keep their selected item only and invisible
// interactive components are left out.
void ExpandIncludedPagesForFlow(const TWireAbstractDocument* AProject, pugi::xml_node ATop, pugi::xml_node ADest,
                                pugi::xml_node ASource, QStringList& APath);

// The pages that applied include links bring into a page's builds, at any depth: each once,
// nearest first, the page itself not listed. A change of any of them changes the built page.
QList<TWirePage*> PagesIncludedBy(TWirePage* APage);

// The document the canvas loads a page from in the run (old clip bands become scroll
// views). Throws when the page cannot be read.
std::unique_ptr<pugi::xml_document> BuildPageXMLWithIncludes(TWirePage* APage);
// What the run loads a page from: null when the build would give the page's stored
// components as they are (nothing included, no master, no old clip band), so that the
// canvas loads those without a copy; otherwise BuildPageXMLWithIncludes.
std::unique_ptr<pugi::xml_document> BuildPreviewPageXML(TWirePage* APage);
// True when BuildPageXMLWithIncludes would copy the page's stored components unchanged but
// for z-orders numbered in document order.
bool PageBuildsAsStored(TWirePage* APage);
// The document the page flow draws a page and its link areas from.
std::unique_ptr<pugi::xml_document> BuildPageFlowXML(TWirePage* APage);
