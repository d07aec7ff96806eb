/*
 * Keeps the selection of a table and copies and pastes through it. Clicks and drags change only
 * the single picks and the ranges (of cells, rows or columns); RebuildSelection then derives the
 * selected cells, rows and columns from them, so it has to run after each such change. The item
 * last clicked or hovered is kept beside the picks, as the anchor from which Shift extends. The
 * edit service works on whichever selector, commands and facade were bound last, and needs Bind
 * first. A copy leaves both tab-separated text and a grid of cell copies; a paste uses the grid
 * while the clipboard still holds that text, and otherwise splits the clipboard's text into
 * fields.
 */
#include "components/table/UTableSelection.h"

#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <unordered_set>
#include <algorithm>

#include "Libs/KvComs/UAppStatus.h"

namespace {
template <typename T>
bool Holds(const std::vector<T*>& AList, const T* AItem)
{
    return std::find(AList.begin(), AList.end(), AItem) != AList.end();
}

// Appends the items of ASource that AList does not hold yet, in ASource's order. A set
// beside the list keeps a select-all of a large table linear.
template <typename T>
void AppendMissing(std::vector<T*>& AList, const std::vector<T*>& ASource)
{
    std::unordered_set<const T*> held(AList.begin(), AList.end());
    for (T* item : ASource)
        if (held.insert(item).second)
            AList.push_back(item);
}

// The same, with the set kept by the caller across several appends to one list.
template <typename T>
void AppendMissing(std::vector<T*>& AList, std::unordered_set<const T*>& AHeld, const std::vector<T*>& ASource)
{
    // AHeld must match AList on entry: an item only in the set would be left out of the list, and
    // one only in the list would be added a second time.
    for (T* item : ASource)
        if (AHeld.insert(item).second)
            AList.push_back(item);
}

template <typename T>
void Remove(std::vector<T*>& AList, const T* AItem)
{
    AList.erase(std::remove(AList.begin(), AList.end(), AItem), AList.end());
}

// Adds AItem when absent (it becomes the anchor) or takes it out (an anchor it was goes).
template <typename T>
void Toggle(std::vector<T*>& AList, T* AItem, TBaseData*& AAnchor)
{
    // The anchor is passed by reference because a later Shift pick measures from it: one just
    // taken out must not remain the start of a range.
    if (!Holds(AList, AItem)) {
        AList.push_back(AItem);
        AAnchor = AItem;
    } else {
        Remove(AList, AItem);
        if (AAnchor == AItem)
            AAnchor = nullptr;
    }
}

// The position is read at the time of the call, so a row picked before an insertion above it gives
// its present index, not the one it was picked at.
template <typename T>
void AppendIndex(std::vector<int>& AList, const T* AItem)
{
    if (std::find(AList.begin(), AList.end(), AItem->ItemIndex()) == AList.end())
        AList.push_back(AItem->ItemIndex());
}

void AppendIndex(std::vector<int>& AList, int AIndex)
{
    if (std::find(AList.begin(), AList.end(), AIndex) == AList.end())
        AList.push_back(AIndex);
}

// A union of nothing is the empty rectangle; an empty rectangle never widens a union.
void Unite(QRectF& AUnion, const QRectF& ARect)
{
    if (ARect.isEmpty())
        return;
    AUnion = AUnion.isEmpty() ? ARect : AUnion.united(ARect);
}
} // namespace

// Cuts characters below code 33, which are the control characters and the space. The end is always
// trimmed, the start only with ALeading: a tab, tab, A, line feed becomes tab, tab, A without it
// and plain A with it. Text made only of such characters ends up empty with ALeading and also
// without it, since the trim from the end runs down to the start.
QString TrimControlChars(const QString& AText, bool ALeading)
{
    int from = 0, to = int(AText.size());
    while (ALeading && from < to && AText.at(from).unicode() < 33)
        ++from;
    while (to > from && AText.at(to - 1).unicode() < 33)
        --to;
    return AText.mid(from, to - from);
}

// ---- TSelectorService ----

TSelectorService::TSelectorService(TPropertyService* APropertyService) : TBaseService(&APropertyService->Facade()) {}

// The anchor and the hovered position are left alone on purpose of use: Shift picks clear the
// selection first and read the anchor afterwards. Reset is the call that forgets those too.
void TSelectorService::ClearSelected()
{
    FSelectedCells.clear();
    FSelectedRows.clear();
    FSelectedCols.clear();
    FMultiSelectedCells.clear();
    FRangeSelectedCells.clear();
    FMultiSelectedRows.clear();
    FRangeSelectedRows.clear();
    FMultiSelectedCols.clear();
    FRangeSelectedCols.clear();
}

void TSelectorService::Reset()
{
    ClearSelected();
    FLastMouseOnItem = nullptr;
    FLastMouseOnRowIndex = -1;
    FLastMouseOnColIndex = -1;
}

// Still having rows and columns in the grid is not enough: a cell merged away keeps them while the
// matrix gives its positions to another cell. So the matrix is asked for the cell at the top-left
// position, and only the very same object counts as valid.
bool TSelectorService::IsValidCell(const TCellWrapper* ACell) const
{
    if (!ACell || !ACell->IsEnable())
        return false;
    const TIndexRect b = ACell->IndexBounds();
    return Facade().GetCell(b.Top, b.Left) == ACell;
}

// The result lists are rebuilt from nothing, never patched. Cells come in the order of picked
// rows, row ranges, picked columns, column ranges, cell range, single cells, and each stands where
// it was met first.
void TSelectorService::RebuildSelection()
{
    FSelectedCells.clear();
    FSelectedRows.clear();
    FSelectedCols.clear();
    // One set serves all the appends to FSelectedCells, so a cell lying in both a picked row and a
    // picked column is listed once.
    std::unordered_set<const TCellWrapper*> held;
    TCellList cells;
    // Cells of lines picked one by one stop being single picks of their own.
    const auto dropSinglePicks = [this](const TCellList& ALine) {
        if (FMultiSelectedCells.empty())
            return;
        const std::unordered_set<const TCellWrapper*> line(ALine.begin(), ALine.end());
        // Without this, a cell picked before its row would stay selected by itself when a Ctrl
        // pick takes the row out again.
        std::erase_if(FMultiSelectedCells, [&](const TCellWrapper* c) { return line.contains(c); });
    };
    for (TRowData* row : FMultiSelectedRows) {
        Facade().GetRowCells(cells, row->ItemIndex());
        dropSinglePicks(cells);
        AppendMissing(FSelectedCells, held, cells);
    }
    AppendMissing(FSelectedRows, FMultiSelectedRows);
    for (TRowData* row : FRangeSelectedRows) {
        Facade().GetRowCells(cells, row->ItemIndex());
        AppendMissing(FSelectedCells, held, cells);
    }
    AppendMissing(FSelectedRows, FRangeSelectedRows);
    for (TColData* col : FMultiSelectedCols) {
        Facade().GetColCells(cells, col->ItemIndex());
        dropSinglePicks(cells);
        AppendMissing(FSelectedCells, held, cells);
    }
    AppendMissing(FSelectedCols, FMultiSelectedCols);
    for (TColData* col : FRangeSelectedCols) {
        Facade().GetColCells(cells, col->ItemIndex());
        AppendMissing(FSelectedCells, held, cells);
    }
    AppendMissing(FSelectedCols, FRangeSelectedCols);
    AppendMissing(FSelectedCells, held, FRangeSelectedCells);
    AppendMissing(FSelectedCells, held, FMultiSelectedCells);
}

// Takes the rectangle around both cells, then the bounds of the cells found in it, so that a
// merged cell is not cut in half by the range. With no cells found the plain rectangle is
// returned.
TIndexRect TSelectorService::GetCellRangeBounds(TCellWrapper* A, TCellWrapper* B) const
{
    const TIndexRect around = TTableHelper::ComboRange(A->IndexBounds(), B->IndexBounds());
    TCellList cells;
    Facade().GetCellsByIndexBounds(around, cells);
    // Merged cells crossing the rectangle's edges widen it, once.
    return cells.empty() ? around : Facade().GetCellsIndexBounds(cells, false);
}

// Returns false when the selection was left as it was. A normal pick replaces everything and sets
// the anchor, Ctrl toggles one cell and keeps the rest, and Shift replaces everything with the
// range from the anchor to ACell.
bool TSelectorService::SelectCell(TCellWrapper* ACell, THotKey AHotKey)
{
    if (!ACell)
        return false;
    switch (AHotKey) {
    case THotKey::tsmNormal:
        ClearSelected();
        FLastMouseOnItem = ACell;
        FMultiSelectedCells = {ACell};
        break;
    case THotKey::tsmCtrl: {
        const TIndexRect b = ACell->IndexBounds();
        // A cell of a picked row or column cannot be toggled by itself: it is selected through the
        // line, and RebuildSelection would drop its single pick again. For a merged cell its top
        // row and left column decide.
        if (Holds(FMultiSelectedRows, Facade().GetRowData(b.Top))
            || Holds(FMultiSelectedCols, Facade().GetColData(b.Left)))
            return false;
        if (Holds(FRangeSelectedCells, ACell)) {
            // A Ctrl-click inside a range makes each of its cells a pick of its own first.
            AppendMissing(FMultiSelectedCells, FRangeSelectedCells);
            // The clicked cell is now among the single picks, so Toggle takes it out. Left in the
            // range as well, it would still come out selected.
            FRangeSelectedCells.clear();
        }
        TBaseData* anchor = FLastMouseOnItem;
        Toggle(FMultiSelectedCells, ACell, anchor);
        FLastMouseOnItem = anchor;
        break;
    }
    case THotKey::tsmShift: {
        ClearSelected();
        // The anchor may also be a row or a column, or a cell merged away since; in these cases
        // the clicked cell becomes the new anchor and a range of one. A usable anchor is not
        // moved, so several Shift-clicks in a row all measure from the same cell.
        auto* anchor = dynamic_cast<TCellWrapper*>(FLastMouseOnItem);
        if (anchor && IsValid(anchor)) {
            Facade().GetCellsByIndexBounds(GetCellRangeBounds(anchor, ACell), FRangeSelectedCells);
        } else {
            FLastMouseOnItem = ACell;
            FRangeSelectedCells = {ACell};
        }
        break;
    }
    }
    RebuildSelection();
    return true;
}

bool TSelectorService::SelectCell(double AX, double AY, THotKey AHotKey)
{
    const TTableData& t = Facade().GetTableData();
    // Takes table coordinates. A point left of, above or beyond the table gives -1 on one of the
    // axes and selects nothing.
    const int row = IndexAtPosition(t.RowsBottomY, AY);
    const int col = IndexAtPosition(t.ColsRightX, AX);
    if (row < 0 || col < 0)
        return false;
    return SelectCell(Facade().GetCell(row, col), AHotKey);
}

namespace {
// Rows and columns pick alike: ARangeOf fills the range list from the anchor to the item.
template <typename T, typename FRange>
void SelectLine(T* AItem, THotKey AHotKey, std::vector<T*>& AMulti, std::vector<T*>& ARange, TBaseData*& AAnchor,
                const std::function<void()>& AClear, FRange ARangeOf)
{
    // Fills only the pick lists and the anchor; the caller runs RebuildSelection. AClear empties
    // AMulti and ARange too, so it must come before they are written. It also drops cells and
    // lines of the other direction, while Ctrl skips it and so lets picked rows and columns stand
    // together.
    switch (AHotKey) {
    case THotKey::tsmNormal:
        AClear();
        AMulti = {AItem};
        AAnchor = AItem;
        break;
    case THotKey::tsmCtrl:
        // As with cells, the range is first turned into single picks, so that Toggle can take one
        // line out of its middle: Ctrl on row 2 of the range 1 to 3 leaves rows 1 and 3.
        if (Holds(ARange, AItem)) {
            AppendMissing(AMulti, ARange);
            ARange.clear();
        }
        Toggle(AMulti, AItem, AAnchor);
        break;
    case THotKey::tsmShift:
        AClear();
        // The cast fails for an anchor of another kind, such as a cell before a row pick, and a
        // deleted line has index -1. Both cases start a new range at the picked line.
        if (auto* anchor = dynamic_cast<T*>(AAnchor); anchor && anchor->ItemIndex() >= 0) {
            ARangeOf(anchor->ItemIndex(), AItem->ItemIndex(), ARange);
        } else {
            AAnchor = AItem;
            ARange = {AItem};
        }
        break;
    }
}
} // namespace

void TSelectorService::SelectRow(TRowData* ARow, THotKey AHotKey)
{
    if (!ARow)
        return;
    SelectLine(ARow, AHotKey, FMultiSelectedRows, FRangeSelectedRows, FLastMouseOnItem, [this] { ClearSelected(); },
               [this](int A, int B, std::vector<TRowData*>& L) { Facade().GetRangeRows(A, B, L); });
    RebuildSelection();
}

void TSelectorService::SelectCol(TColData* ACol, THotKey AHotKey)
{
    if (!ACol)
        return;
    SelectLine(ACol, AHotKey, FMultiSelectedCols, FRangeSelectedCols, FLastMouseOnItem, [this] { ClearSelected(); },
               [this](int A, int B, std::vector<TColData*>& L) { Facade().GetRangeCols(A, B, L); });
    RebuildSelection();
}

// Everything is selected as one range of cells, with no row or column picked. The row and column
// indexes still come out complete, because AppendCoveredLines finds lines whose cells are all
// picked.
void TSelectorService::SelectAll()
{
    ClearSelected();
    FLastMouseOnItem = nullptr;
    Facade().GetTableCells(FRangeSelectedCells);
    RebuildSelection();
}

// AItem is the line where the drag began and AX, AY are relative to it. During the drag
// FLastMouseOnItem holds the line under the pointer, while the range is measured from AItem every
// time: from row 1 to row 3 and back to row 2 selects rows 1 to 3, then 1 to 2. The line last
// hovered remains as the anchor for a later Shift pick.
bool TSelectorService::DragOverBar(TBaseMultiData* AItem, double AX, double AY, bool ARows)
{
    if (!AItem)
        return false;
    const QPointF p = AItem->LocalToAbsolute(AX, AY);
    if (!FLastMouseOnItem)
        FLastMouseOnItem = AItem;
    // While the pointer stays within the same line the range cannot change, so most moves of a
    // drag end here without a rebuild.
    if (FLastMouseOnItem->Contains(p.x(), p.y()))
        return false;
    const int i = ARows ? RowIndexAtY(p.y()) : ColIndexAtX(p.x());
    FLastMouseOnItem = i < 0 ? nullptr
                       : ARows ? static_cast<TBaseData*>(Facade().GetRowData(i))
                               : static_cast<TBaseData*>(Facade().GetColData(i));
    // Off the table the selection stays as it was; only the hovered line is forgotten, and the
    // next move starts again from AItem.
    if (i < 0)
        return false;
    ClearSelected();
    if (ARows)
        Facade().GetRangeRows(AItem->ItemIndex(), i, FRangeSelectedRows);
    else
        Facade().GetRangeCols(AItem->ItemIndex(), i, FRangeSelectedCols);
    RebuildSelection();
    return true;
}

bool TSelectorService::SelectRangeRowByMove(TRowData* ARow, double AX, double AY)
{
    return DragOverBar(ARow, AX, AY, true);
}

bool TSelectorService::SelectRangeColByMove(TColData* ACol, double AX, double AY)
{
    return DragOverBar(ACol, AX, AY, false);
}

// ACell is the cell where the drag began and AX, AY count from its top-left corner. The hovered
// position is kept as a row and a column index, apart from the anchor, which this drag does not
// change.
bool TSelectorService::SelectRangeCellByMove(TCellWrapper* ACell, double AX, double AY)
{
    if (!ACell)
        return false;
    const QRectF area = ACell->Area();
    const QPointF p(area.left() + AX, area.top() + AY);
    // The first move after a Reset has no hovered position yet and takes the top-left one of the
    // starting cell.
    if (FLastMouseOnRowIndex == -1 || FLastMouseOnColIndex == -1) {
        const TIndexRect b = ACell->IndexBounds();
        FLastMouseOnRowIndex = b.Top;
        FLastMouseOnColIndex = b.Left;
    }
    // GetCellArea answers the zero rectangle for indexes the table no longer has, so a position
    // remembered from a larger table does not hold the drag back. The rectangle is that of one
    // grid position, so moving within a merged cell may still rebuild the same range.
    const QRectF hovered = Facade().GetTableData().GetCellArea(FLastMouseOnRowIndex, FLastMouseOnColIndex);
    if (!hovered.isEmpty() && hovered.contains(p))
        return false;
    const int c = ColIndexAtX(p.x());
    const int r = RowIndexAtY(p.y());
    if (c < 0 || r < 0)
        return false;
    TCellWrapper* target = Facade().GetCell(r, c);
    if (!target)
        return false;
    ClearSelected();
    FLastMouseOnRowIndex = r;
    FLastMouseOnColIndex = c;
    Facade().GetCellsByIndexBounds(GetCellRangeBounds(ACell, target), FRangeSelectedCells);
    RebuildSelection();
    return true;
}

int TSelectorService::IndexAtPosition(const std::vector<float>& AEdges, double AValue)
{
    if (AEdges.empty() || AValue < 0 || AValue > AEdges.back())
        return -1;
    int lo = 0, hi = int(AEdges.size()) - 1;
    while (hi >= lo) {
        if (AValue <= AEdges[size_t(lo)])
            return lo;
        if (hi >= 1 && AValue >= AEdges[size_t(hi - 1)] && AValue <= AEdges[size_t(hi)])
            return hi;
        const int mid = (lo + hi) / 2;
        // A value no edge test holds (not a number) would not narrow the window.
        if (mid == lo && hi == lo + 1)
            return -1;
        if (AValue < AEdges[size_t(mid)])
            hi = mid;
        else
            lo = mid;
    }
    return -1;
}

namespace {
// The line (row or column) holding V: first the hovered line and its near neighbours, since
// a drag moves little between two events, then the search over the edges.
int LineAt(const std::vector<float>& AEdges, const std::vector<QRectF>& ABounds, int AHovered, double AValue,
           bool AVertical)
{
    if (AEdges.empty() || AValue < 0 || AValue > AEdges.back())
        return -1;
    // The hovered index is only a hint. Each guess is checked against the list's size and the
    // line's own bounds, so a stale hint costs the search below but cannot give a wrong line.
    if (AHovered != -1)
        for (int guess : {AHovered, AHovered - 1, AHovered + 1, AHovered - 2, AHovered + 2}) {
            if (guess < 0 || guess >= int(ABounds.size()))
                continue;
            const QRectF& r = ABounds[size_t(guess)];
            const double from = AVertical ? r.top() : r.left(), to = AVertical ? r.bottom() : r.right();
            // The far edge is left out, so a value on a shared edge goes to the line after it. The
            // table's very last edge therefore matches no guess and is left to the search, which
            // counts it to the last line.
            if (AValue >= from && AValue < to)
                return guess;
        }
    return TSelectorService::IndexAtPosition(AEdges, AValue);
}
} // namespace

int TSelectorService::RowIndexAtY(double AY) const
{
    const TTableData& t = Facade().GetTableData();
    return LineAt(t.RowsBottomY, t.RowBounds, FLastMouseOnRowIndex, AY, true);
}

int TSelectorService::ColIndexAtX(double AX) const
{
    const TTableData& t = Facade().GetTableData();
    return LineAt(t.ColsRightX, t.ColBounds, FLastMouseOnColIndex, AX, false);
}

// Works only from a selection of exactly one valid cell. When there is no neighbour in that
// direction the selection stays and the result is false.
bool TSelectorService::SwitchSelect(TPosDirection ADirection, bool AIsAutoWrap)
{
    TCellWrapper* c = GetSelOneCell();
    if (!c)
        return false;
    TCellWrapper* n = Facade().GetNeighborCellData(c, ADirection, AIsAutoWrap);
    if (!n || n == c)
        return false;
    ClearSelected();
    FMultiSelectedCells = {n};
    RebuildSelection();
    return true;
}

// Gives none for an empty selection and for two or more valid cells. Retired cells still in the
// list are passed over, so they do not hide the one that is left.
TCellWrapper* TSelectorService::GetSelOneCell() const
{
    TCellWrapper* one = nullptr;
    for (TCellWrapper* c : FSelectedCells) {
        if (!IsValid(c))
            continue;
        if (one)
            return nullptr;
        one = c;
    }
    return one;
}

// Looks at the cells, not at how they were picked: picking every row counts as much as SelectAll.
// A table without cells counts as wholly selected.
bool TSelectorService::IsSelectedAll() const
{
    TCellList all;
    Facade().GetTableCells(all);
    const std::unordered_set<const TCellWrapper*> selected(FSelectedCells.begin(), FSelectedCells.end());
    return std::all_of(all.begin(), all.end(), [&](const TCellWrapper* c) { return selected.contains(c); });
}

// Adds the lines whose every position belongs to a picked cell. A merged cell answers at each
// position it covers: in a row of three columns, a cell over columns 0 and 1 and the cell in
// column 2 together cover the row. Cells selected only through a picked row or column do not count
// here.
void TSelectorService::AppendCoveredLines(std::vector<int>& AList, bool ARows) const
{
    if (FMultiSelectedCells.empty() && FRangeSelectedCells.empty())
        return;
    std::unordered_set<const TCellWrapper*> picked(FMultiSelectedCells.begin(), FMultiSelectedCells.end());
    picked.insert(FRangeSelectedCells.begin(), FRangeSelectedCells.end());
    const TMatrixCellsMap& m = Facade().MatrixCellsMap();
    const int lines = ARows ? m.MatrixRowCount() : m.MatrixColCount();
    const int across = ARows ? m.MatrixColCount() : m.MatrixRowCount();
    // With no positions to test, every line would pass as covered.
    if (across == 0)
        return;
    for (int i = 0; i < lines; ++i) {
        bool covered = true;
        for (int j = 0; j < across && covered; ++j)
            covered = picked.contains(ARows ? m.GetCell(i, j) : m.GetCell(j, i));
        if (covered)
            AppendIndex(AList, i);
    }
}

// The indexes come without duplicates but not sorted: picked rows in pick order, then the range,
// then the rows covered by picked cells. Picked columns add no rows, unlike in
// GetRowIndexesByCells.
std::vector<int> TSelectorService::SelectedRowIndexes() const
{
    std::vector<int> result;
    for (const TRowData* r : FMultiSelectedRows)
        AppendIndex(result, r);
    for (const TRowData* r : FRangeSelectedRows)
        AppendIndex(result, r);
    AppendCoveredLines(result, true);
    return result;
}

std::vector<int> TSelectorService::SelectedColIndexes() const
{
    std::vector<int> result;
    for (const TColData* c : FMultiSelectedCols)
        AppendIndex(result, c);
    for (const TColData* c : FRangeSelectedCols)
        AppendIndex(result, c);
    AppendCoveredLines(result, false);
    return result;
}

namespace {
// The lines (rows or columns) a selection touches: every line when lines across them are
// picked, otherwise the picked lines and the lines the picked cells span.
template <typename TLine>
std::vector<int> LinesTouched(bool AAcrossPicked, int ALineCount, const std::vector<TLine*>& AMulti,
                              const std::vector<TLine*>& ARange, const TCellList& ACells,
                              int TIndexRect::*AFirst, int TIndexRect::*ALast)
{
    // The two member pointers choose the direction: Top and Bottom for rows, Left and Right for
    // columns. Bounds include their last index, so a picked cell spanning rows 1 to 3 adds 1, 2
    // and 3. A picked column crosses every row, and so all rows are returned without looking
    // further.
    std::vector<int> result;
    if (AAcrossPicked) {
        for (int i = 0; i < ALineCount; ++i)
            result.push_back(i);
        return result;
    }
    for (const TLine* line : AMulti)
        AppendIndex(result, line);
    for (const TLine* line : ARange)
        AppendIndex(result, line);
    for (const TCellWrapper* c : ACells) {
        const TIndexRect b = c->IndexBounds();
        for (int i = b.*AFirst; i <= b.*ALast; ++i)
            AppendIndex(result, i);
    }
    return result;
}
} // namespace

// Holds the cells picked as cells, not those selected through lines. One present in both lists
// comes twice, which does no harm in LinesTouched because AppendIndex skips an index it already
// has.
TCellList TSelectorService::ValidPickedCells() const
{
    TCellList cells;
    for (const TCellList* list : {&FMultiSelectedCells, &FRangeSelectedCells})
        for (TCellWrapper* c : *list)
            if (IsValid(c))
                cells.push_back(c);
    return cells;
}

std::vector<int> TSelectorService::GetRowIndexesByCells() const
{
    return LinesTouched(!FMultiSelectedCols.empty() || !FRangeSelectedCols.empty(), Facade().TableGrid().RowCount(),
                        FMultiSelectedRows, FRangeSelectedRows, ValidPickedCells(), &TIndexRect::Top,
                        &TIndexRect::Bottom);
}

std::vector<int> TSelectorService::GetColIndexesByCells() const
{
    return LinesTouched(!FMultiSelectedRows.empty() || !FRangeSelectedRows.empty(), Facade().TableGrid().ColCount(),
                        FMultiSelectedCols, FRangeSelectedCols, ValidPickedCells(), &TIndexRect::Left,
                        &TIndexRect::Right);
}

// Appends one rectangle for each single pick and does not empty ARects first; ranges are left to
// SelectedRangeRect.
void TSelectorService::SelectedMuitRects(std::vector<QRectF>& ARects) const
{
    for (const TCellWrapper* c : FMultiSelectedCells)
        if (IsValid(c))
            ARects.push_back(c->Area());
    for (const TRowData* r : FMultiSelectedRows)
        ARects.push_back(r->AreaBound());
    for (const TColData* c : FMultiSelectedCols)
        ARects.push_back(c->AreaBound());
}

// The range's one surrounding rectangle. Rows are asked only when the cells gave no area, and
// columns only when the rows gave none either.
QRectF TSelectorService::SelectedRangeRect() const
{
    QRectF u;
    for (const TCellWrapper* c : FRangeSelectedCells)
        if (IsValid(c))
            Unite(u, c->Area());
    if (u.isEmpty())
        for (const TRowData* r : FRangeSelectedRows)
            Unite(u, Facade().GetTableData().GetRowArea(r->ItemIndex()));
    if (u.isEmpty())
        for (const TColData* c : FRangeSelectedCols)
            Unite(u, Facade().GetTableData().GetColArea(c->ItemIndex()));
    return u.isEmpty() ? QRectF() : u;
}

// To be called after rows, columns or cells were removed or merged. Walking FSelectedCells is
// enough to find stale cell picks, since RebuildSelection has put every picked cell in it.
void TSelectorService::FilterInvalidCell()
{
    for (auto it = FSelectedCells.rbegin(); it != FSelectedCells.rend();) {
        TCellWrapper* c = *it;
        if (IsValid(c)) {
            ++it;
            continue;
        }
        Remove(FMultiSelectedCells, c);
        Remove(FRangeSelectedCells, c);
        // Erasing through a reverse iterator needs the forward one for the same item, which is
        // std::next(it).base(). The erase returns the item after it, and the reverse iterator made
        // from that reads the item before it: taking B out of A, B, C goes on with A.
        it = std::make_reverse_iterator(FSelectedCells.erase(std::next(it).base()));
    }
    // Rows and columns deleted from the grid leave the picks as well.
    const auto gone = [](const TBaseMultiData* AItem) { return AItem->ItemIndex() < 0; };
    // A deleted line has index -1 and can still be asked for it, because the grid keeps deleted
    // rows and columns alive.
    std::erase_if(FMultiSelectedRows, gone);
    std::erase_if(FRangeSelectedRows, gone);
    std::erase_if(FSelectedRows, gone);
    std::erase_if(FMultiSelectedCols, gone);
    std::erase_if(FRangeSelectedCols, gone);
    std::erase_if(FSelectedCols, gone);
    // The anchor is checked by itself, as it need not be among the picks. Kept, it would let the
    // next Shift pick start from something no longer in the table.
    if (auto* item = dynamic_cast<TBaseMultiData*>(FLastMouseOnItem); item && gone(item))
        FLastMouseOnItem = nullptr;
    if (auto* cell = dynamic_cast<TCellWrapper*>(FLastMouseOnItem); cell && !IsValid(cell))
        FLastMouseOnItem = nullptr;
}

// Finds the room for editing a text larger than its cell. A wrapping cell grows downwards and
// ATextHeight is compared with the height; without wrapping it grows to the right and the same
// value is compared with the width. With three rows of 30 and 100 needed from the top one, the
// height goes 30, 60, 90 and then, with no row left, doubles to 180.
QRectF TSelectorService::GetExtendEditingRect(TCellWrapper* AEditingCell, float ATextHeight) const
{
    if (!AEditingCell)
        return {};
    QRectF r = AEditingCell->Area();
    TCellWrapper* current = AEditingCell;
    const bool wraps = AEditingCell->TextWordWrap();
    // Each step grows the rectangle (a neighbour, or doubling at the table's edge), so a
    // bounded number of steps reaches any finite height; an empty cell would never grow.
    if ((wraps ? r.height() : r.width()) <= 0)
        return r;
    for (int guard = 0; guard < 100000 && (wraps ? r.height() : r.width()) < ATextHeight; ++guard) {
        TCellWrapper* n = Facade().GetNeighborCellData(current, wraps ? TPosDirection::DtDown : TPosDirection::DtRight,
                                                       false);
        if (!n || n == current) {
            if (wraps)
                r.setHeight(r.height() * 2);
            else
                r.setWidth(r.width() * 2);
        } else {
            r = r.united(n->Area());
            // The next neighbour is sought from the cell just joined; asked from the edited cell
            // again, it would be the same one and the rectangle would stop growing.
            current = n;
        }
    }
    return r;
}

// ---- TEditService ----

TEditService& TEditService::Instance()
{
    // One service serves all tables in turn. Bind changes the table but keeps what was copied, so
    // cells copied in one table can be pasted into another with their structure.
    static TEditService service;
    return service;
}

TEditService::TEditService() = default;
TEditService::~TEditService() = default;

// The methods that check for a binding test only the selector, so the three pointers have to be
// set and cleared together.
void TEditService::Bind(TSelectorService* ASelector, TCommandService* ACommands, TDataDaoFacade* AFacade)
{
    FSelectorService = ASelector;
    FCommandService = ACommands;
    FDataDaoFacade = AFacade;
}

TIndexRect TEditService::SelectionBounds() const
{
    TCellList cells;
    FSelectorService->GetSelectedCells(cells);
    return FDataDaoFacade->GetCellsIndexBounds(cells, false);
}

// Takes the selection as a grid of slots over its bounds, each slot pointing at a copy of the cell
// covering it. The copies belong to FCellDatas and are separate from the table, so later edits do
// not reach them. An empty selection leaves the structure empty.
void TEditService::BuildCopyStructure()
{
    if (!FSelectorService)
        return;
    TCellList cells;
    FSelectorService->GetSelectedCells(cells);
    const TIndexRect b = FDataDaoFacade->GetCellsIndexBounds(cells, false);
    FCopyStructure.clear();
    FCellDatas.clear();
    FComboRanges.clear();
    if (cells.empty())
        return;
    // Height and Width are last minus first index: columns 1 to 3 have width 2 and need three
    // slots. Slots start as null and stay so where a position within the bounds is not selected.
    FCopyStructure.assign(size_t(b.Height() + 1), TSlotRow{std::vector<const TCellData*>(size_t(b.Width() + 1))});
    for (TCellWrapper* cell : cells) {
        if (!FSelectorService->IsValidCell(cell))
            continue;
        TIndexRect r = cell->IndexBounds();
        // Makes the bounds relative to the selection's corner: with the corner at row 2, column 1,
        // a cell over rows 2 to 3 and columns 1 to 2 becomes rows 0 to 1 and columns 0 to 1.
        // PasteCopyStructure adds the target's corner back.
        r = {r.Left - b.Left, r.Top - b.Top, r.Right - b.Left, r.Bottom - b.Top};
        if (r.Left < 0 || r.Top < 0 || r.Bottom >= int(FCopyStructure.size())
            || r.Right >= int(FCopyStructure.front().Slots.size()))
            continue;
        FCellDatas.push_back(cell->CopyCellData());
        const TCellData* copy = FCellDatas.back().get();
        // Every position of a merged cell points at the same copy; BuildCopyText recognises the
        // merged cell by these equal pointers.
        for (int row = r.Top; row <= r.Bottom; ++row)
            for (int col = r.Left; col <= r.Right; ++col)
                FCopyStructure[size_t(row)].Slots[size_t(col)] = copy;
        // Only cells covering more than one position are noted, as the merges a paste has to
        // repeat.
        if (r.Width() > 0 || r.Height() > 0)
            FComboRanges.push_back(r);
    }
}

// Fields are parted by tabs and lines by CR LF, with none after the last line. A skipped slot
// writes no separator either: a row whose slots are A, A, B gives A, tab, B. Neighbouring null
// slots are equal as well and shrink in the same way.
QString TEditService::BuildCopyText() const
{
    QString text;
    const size_t rows = FCopyStructure.size();
    for (size_t i = 0; i < rows; ++i) {
        const auto& line = FCopyStructure[i].Slots;
        for (size_t j = 0; j < line.size(); ++j) {
            const TCellData* p = line[j];
            // A cell spanning several positions is written once, at its bottom-right slot.
            if (i + 1 < rows && FCopyStructure[i + 1].Slots[j] == p)
                continue;
            if (j + 1 < line.size() && line[j + 1] == p)
                continue;
            if (p)
                text += p->Text();
            if (j + 1 < line.size())
                text += QLatin1Char('\t');
            else if (i + 1 < rows)
                text += QStringLiteral("\r\n");
        }
    }
    return text;
}

void TEditService::CopySelCellsContent()
{
    if (!FSelectorService)
        return;
    BuildCopyStructure();
    // The text is kept so that a paste can tell whether the clipboard still holds this copy.
    FCopyText = BuildCopyText();
    SetClipboardText(FCopyText);
}

bool TEditService::PasteSelCellsContent()
{
    if (!FSelectorService)
        return false;
    TCellList cells;
    FSelectorService->GetSelectedCells(cells);
    if (cells.empty())
        return false;
    const TIndexRect b = SelectionBounds();
    const QString t = GetClipboardText();
    // Equal text means nothing else was put on the clipboard since, so the text look and the
    // merges can be pasted too. Any other text has no such structure and goes in as plain fields.
    if (!FCopyText.isEmpty() && t == FCopyText)
        return PasteCopyStructure(b);
    return PasteText(b, t);
}

namespace {
// The target of a paste of R rows by C columns into the selection's bounds: as many whole
// copies as fit in each direction, at least one.
TIndexRect PasteRect(const TIndexRect& ABounds, int ARows, int ACols)
{
    TIndexRect t = ABounds;
    if (ARows <= 0 || ACols <= 0)
        return t;
    const int height = ABounds.Height() + 1, width = ABounds.Width() + 1;
    // With 5 rows selected and 2 copied, 2 * (5 / 2) = 4 rows are filled and the fifth is left
    // alone. With 7 copied the target is 7 rows, reaching past the selection.
    t.Bottom = ARows < height ? t.Top + ARows * (height / ARows) - 1 : t.Top + ARows - 1;
    t.Right = ACols < width ? t.Left + ACols * (width / ACols) - 1 : t.Left + ACols - 1;
    return t;
}

} // namespace

bool TEditService::PasteCopyStructure(const TIndexRect& ABounds)
{
    if (FCopyStructure.empty() || FCopyStructure.front().Slots.empty())
        return false;
    const int R = int(FCopyStructure.size());
    const int C = int(FCopyStructure.front().Slots.size());
    bool result = false;
    // A single copied cell goes into each selected cell, even when the selection is not a
    // rectangle, and needs no merging.
    if (R == 1 && C == 1) {
        const TCellData* copy = FCopyStructure.front().Slots.front();
        if (!copy)
            return false;
        TCellList cells;
        FSelectorService->GetSelectedCells(cells);
        for (TCellWrapper* cell : cells)
            if (FSelectorService->IsValidCell(cell)) {
                cell->PasteTextFrom(*copy);
                result = true;
            }
        return result;
    }
    const TIndexRect t = PasteRect(ABounds, R, C);
    // Every tile's merges are checked before the first one runs: a tile reaching past the
    // table would otherwise leave the merges before it done and no text written.
    std::vector<TCellList> merges;
    // Steps over whole tiles only: with Top 1, Bottom 4 and two copied rows, dy takes 1 and 3.
    for (int dy = t.Top; dy + R <= t.Bottom + 1; dy += R)
        for (int dx = t.Left; dx + C <= t.Right + 1; dx += C)
            for (const TIndexRect& m : FComboRanges) {
                TCellList cells;
                FDataDaoFacade->GetCellsByIndexBounds({m.Left + dx, m.Top + dy, m.Right + dx, m.Bottom + dy}, cells);
                // One cell already covers the whole range, so there is nothing to merge.
                if (cells.size() == 1)
                    continue;
                if (!FDataDaoFacade->IsCanCombo(cells))
                    return false;
                merges.push_back(std::move(cells));
            }
    TComboCellCommand& merge = FCommandService->ComboCellCommand();
    merge.BeginTransation();
    // A failed merge is remembered rather than returned at once, because EndTransation must still
    // be reached to close what was begun.
    bool merged = true;
    for (TCellList& cells : merges) {
        merge.MultiCellList = std::move(cells);
        // The old texts need not be joined, since the copied ones are written over them below.
        merge.IsComboText = false;
        if (!merge.Execute())
            merged = false;
    }
    if (merged)
        for (int n = 0; n <= t.Height(); ++n)
            for (int m = 0; m <= t.Width(); ++m) {
                // The remainders repeat the copy over the target: with two copied rows, target row
                // 3 takes copied row 1. The cells are looked up only now, because the merges have
                // changed which cell covers a position. Null slots and positions outside the table
                // are skipped.
                const TCellData* copy = FCopyStructure[size_t(n % R)].Slots[size_t(m % C)];
                TCellWrapper* cell = FDataDaoFacade->GetCell(t.Top + n, t.Left + m);
                if (copy && cell) {
                    cell->PasteTextFrom(*copy);
                    result = true;
                }
            }
    merge.EndTransation();
    return merged && result;
}

// Fills the target from tab-separated lines, repeating them as PasteRect allows. The table is not
// enlarged and nothing is merged; fields past its edge are dropped.
bool TEditService::PasteText(const TIndexRect& ABounds, const QString& AText)
{
    // A line end at the close of the text would count as one more, empty line and blank a row of
    // cells. Leading tabs are kept, as they stand for empty first fields.
    const QString text = TrimControlChars(AText, false);
    if (text.isEmpty())
        return false;
    std::vector<QStringList> lines;
    int fields = 0;
    // Lines end in CR LF on the clipboard of other systems and in LF alone on this one.
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        lines.push_back(line.split(QLatin1Char('\t')));
        // The widest line sets the width of the target.
        fields = std::max(fields, int(lines.back().size()));
    }
    if (lines.empty() || fields < 1)
        return false;
    const int L = int(lines.size());
    const TIndexRect u = PasteRect(ABounds, L, fields);
    bool result = false;
    // Position (n, m) of the target takes field m mod F of line n mod L; only positions
    // inside the table are visited, however far the lines reach past it. From the
    // bottom-right up, so a merged cell ends with the field of its top-left position.
    const int lastRow = std::min(u.Bottom, FDataDaoFacade->MatrixCellsMap().MatrixRowCount() - 1);
    const int lastCol = std::min(u.Right, FDataDaoFacade->MatrixCellsMap().MatrixColCount() - 1);
    // For a merged cell over columns 0 and 1 and the fields A and B, B is written first and A then
    // replaces it.
    for (int row = lastRow; row >= u.Top; --row) {
        const QStringList& line = lines[size_t((row - u.Top) % L)];
        for (int col = lastCol; col >= u.Left; --col) {
            TCellWrapper* cell = FDataDaoFacade->GetCell(row, col);
            if (!cell)
                continue;
            const int j = (col - u.Left) % fields;
            // A line shorter than the widest one empties the cells it has no field for, so old
            // text does not stay between the pasted fields.
            cell->SetText(j < int(line.size()) ? TrimControlChars(line.at(j)) : QString());
            result = true;
        }
    }
    return result;
}

// Every key without a case of its own moves right, so the caller has to pass only keys meant to
// move the selection. Key 9 is one of these and alone asks for wrapping.
bool TEditService::SwitchSelect(int AKey)
{
    if (!FSelectorService)
        return false;
    TPosDirection direction = TPosDirection::DtRight;
    switch (AKey) {
    case 40:
    case 13:
        direction = TPosDirection::DtDown;
        break;
    case 38:
        direction = TPosDirection::DtUp;
        break;
    case 37:
        direction = TPosDirection::DtLeft;
        break;
    default:
        break;
    }
    return FSelectorService->SwitchSelect(direction, AKey == 9);
}
