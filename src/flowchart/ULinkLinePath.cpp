/*
 * Stores routed paths per page and the segments they occupy, and answers two kinds of question:
 * which path lies under a point, and whether a stretch of a row or column is already taken. Hit
 * tests use rectangles that BuildLinkArea derives from the points, so it has to run after the last
 * change to a path. Occupied stretches are split by direction and kept as disjoint intervals per
 * coordinate, which lets a lookup check a single neighbour.
 */
#include "flowchart/ULinkLinePath.h"

#include <algorithm>

#include "Tavren/Tavren.Error.h"

// ---- TLinkLinePath ----

void TLinkLinePath::Clear()
{
    FPathList.clear();
    StartRect = TLinkRect();
}

const TLinkPathPoint& TLinkLinePath::Item(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1).").arg(AIndex));
    return FPathList[size_t(AIndex)];
}

void TLinkLinePath::SetItem(int AIndex, const TLinkPathPoint& AValue)
{
    if (AIndex < 0 || AIndex >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1).").arg(AIndex));
    FPathList[size_t(AIndex)] = AValue;
}

void TLinkLinePath::BuildLinkArea()
{
    FLinkArea.clear();
    FLinkArea.push_back(StartRect.Inflated(1, 1));
    for (size_t i = 1; i < FPathList.size(); ++i) {
        const QPoint p0 = FPathList[i - 1].Point, p1 = FPathList[i].Point;
        // Puts the smaller end first for axis-parallel segments. From (10,50) to (10,20) it swaps
        // the ends, and the area becomes 8 to 12 by 19 to 51, so a thin line can be hit a little
        // beside it.
        const bool forward = p0.x() < p1.x() || p0.y() < p1.y();
        const QPoint a = forward ? p0 : p1, b = forward ? p1 : p0;
        const int dx = p0.x() == p1.x() ? 2 : 1;
        const int dy = p0.y() == p1.y() ? 2 : 1;
        FLinkArea.push_back(TLinkRect{a.x(), a.y(), b.x(), b.y()}.Inflated(dx, dy));
    }
}

bool TLinkLinePath::ContainPoint(QPoint APoint) const
{
    return std::any_of(FLinkArea.begin(), FLinkArea.end(), [&](const TLinkRect& r) { return r.Contains(APoint); });
}

// ---- TLinkSortList ----

bool TLinkSortList::HasLine(int AKey, int AFrom, int ATo) const
{
    auto it = FLines.constFind(AKey);
    if (it == FLines.cend())
        return false;
    const auto& list = *it;
    // The intervals are disjoint and sorted: only the last one starting at or before ATo can meet.
    auto after = std::upper_bound(list.begin(), list.end(), ATo,
                                  [](int v, const std::pair<int, int>& r) { return v < r.first; });
    // With [0,10] and [20,30] stored, a query for [12,18] looks at [0,10] and finds nothing, while
    // [30,40] meets [20,30] because touching ends count. The query needs AFrom <= ATo.
    return after != list.begin() && std::prev(after)->second >= AFrom;
}

void TLinkSortList::Add(int AKey, int AFrom, int ATo)
{
    // Refusing a conflict is what keeps the intervals disjoint. A partly overlapping segment is
    // dropped whole, not merged: after [0,10], adding [5,20] leaves 11 to 20 free.
    if (HasLine(AKey, AFrom, ATo))
        return;
    auto& list = FLines[AKey];
    const std::pair<int, int> item(AFrom, ATo);
    list.insert(std::upper_bound(list.begin(), list.end(), item), item);
}

int TLinkSortList::Count() const
{
    int n = 0;
    for (const auto& list : FLines)
        n += int(list.size());
    return n;
}

// ---- TLinkLineCaches ----

void TLinkLineCaches::AddLinkLine(const TLinkLinePath* APath)
{
    if (!APath)
        return;
    // Starts at 1 because a segment needs a point before it. A MoveTo further on begins a new
    // stretch and adds no segment.
    for (int i = 1; i < APath->Count(); ++i) {
        const TLinkPathPoint& p = APath->Item(i);
        if (p.Kind == TLinkPathPointKind::LineTo)
            AddLine(APath->Item(i - 1).Point, p.Point);
        else if (p.Kind != TLinkPathPointKind::MoveTo)
            throw Exception(QStringLiteral("UnKnown Error."));
    }
}

void TLinkLineCaches::AddLine(QPoint S, QPoint E)
{
    // A segment of zero length passes this test first and is kept as a vertical one.
    if (S.x() == E.x())
        FVerticalLines.Add(S.x(), std::min(S.y(), E.y()), std::max(S.y(), E.y()));
    else if (S.y() == E.y())
        FHorizontalLines.Add(S.y(), std::min(S.x(), E.x()), std::max(S.x(), E.x()));
}

bool TLinkLineCaches::HasLine(QPoint S, QPoint E) const
{
    // Only segments on the same x or y conflict. Lines that cross at a right angle do not.
    if (S.x() == E.x() && FVerticalLines.HasLine(S.x(), std::min(S.y(), E.y()), std::max(S.y(), E.y())))
        return true;
    if (S.y() == E.y() && FHorizontalLines.HasLine(S.y(), std::min(S.x(), E.x()), std::max(S.x(), E.x())))
        return true;
    return false;
}

void TLinkLineCaches::Clear()
{
    FVerticalLines.Clear();
    FHorizontalLines.Clear();
}

// ---- lists ----

TLinkLinePath* TPageLinkLineList::FinLinkLinePath(QPoint APoint) const
{
    // Searches backwards because later paths of a page are painted over earlier ones, so the one
    // on top is found.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if ((*it)->ContainPoint(APoint))
            return it->get();
    return nullptr;
}

void TDocumentLinkLines::AddLinePath(TWirePage* APage, std::unique_ptr<TLinkLinePath> APath)
{
    if (!APage || !APath)
        return;
    TPageLinkLineList* list = GetLineListByPage(APage);
    if (!list) {
        // A list is made with the page's first path, so a page without lines has none. The lists
        // are held by pointer, and growing the vector leaves earlier list addresses valid.
        FLists.push_back(std::make_unique<TPageLinkLineList>(APage));
        list = FLists.back().get();
    }
    list->Add(std::move(APath));
}

TPageLinkLineList* TDocumentLinkLines::GetLineListByPage(TWirePage* APage) const
{
    for (const auto& l : FLists)
        if (l->Page() == APage)
            return l.get();
    return nullptr;
}

TLinkLinePath* TDocumentLinkLines::FinLinkLinePath(QPoint APoint) const
{
    for (auto it = FLists.rbegin(); it != FLists.rend(); ++it)
        if (TLinkLinePath* p = (*it)->FinLinkLinePath(APoint))
            return p;
    return nullptr;
}
