/*
 * Keeps a table's grid and cell matrix together, answers position and range queries on them, and
 * applies edits through commands that share those two objects. A query usually walks matrix
 * positions and reduces them to distinct cells, because a merged cell is found at several
 * positions. An edit changes row, column or cell objects through the grid or matrix, then brings
 * derived state up to date: Calculate after size changes, ReBuild after rows or columns are
 * inserted or deleted. Size commands also keep old values for their Redo, which puts those back.
 * Commands hold plain pointers into the facade, so the facade must outlive them.
 */
#include "components/table/UTableDaos.h"

#include <algorithm>
#include <cmath>

#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

namespace {

// Follows the current floating-point rounding mode, by default to nearest with halves to even:
// 20.5 gives 20 and 21.5 gives 22. Sizes are compared after this rounding, so a change that rounds
// away counts as no change.
float RoundSize(float AValue)
{
    return float(std::nearbyint(AValue));
}

// Every distinct cell of a rectangle of positions, row by row in the order first met.
// Cells are rectangles, so a cell is met first where neither the position to its left
// nor the one above (inside the rectangle) holds it.
void CollectDistinct(const TMatrixCellsMap& AMatrix, const TIndexRect& R, TCellList& AList)
{
    AList.clear();
    for (int r = R.Top; r <= R.Bottom; ++r)
        for (int c = R.Left; c <= R.Right; ++c) {
            TCellWrapper* cell = AMatrix.GetCell(r, c);
            if (cell && (c == R.Left || AMatrix.GetCell(r, c - 1) != cell)
                && (r == R.Top || AMatrix.GetCell(r - 1, c) != cell))
                AList.push_back(cell);
        }
}

// A merged cell is written once, with its row and column ranges as attributes, because
// GetTableCells lists it once. The grid's own elements follow in the same parent node.
void SaveCellsAndGrid(const TDataDaoFacade& AFacade, pugi::xml_node ANode)
{
    pugi::xml_node cells = ANode.append_child("cells");
    TCellList list;
    AFacade.GetTableCells(list);
    for (const TCellWrapper* cell : list) {
        pugi::xml_node node = cells.append_child("cell");
        const TIndexRect b = cell->IndexBounds();
        WriteXmlAttrStr(node, "rows", TTableUtils::RectToRowRangeStr(b));
        WriteXmlAttrStr(node, "cols", TTableUtils::RectToColRangeStr(b));
        cell->SaveToXML(node);
    }
    AFacade.TableGrid().SaveToXML(ANode);
}

// The grid must be read first: the cells refer to its rows and columns, and the matrix was built
// on this same grid object.
void ReadGridAndCells(TDataDaoFacade& AFacade, const pugi::xml_node& ANode)
{
    AFacade.TableGrid().ReadFromXML(ANode);
    AFacade.MatrixCellsMap().ReadFromXML(ANode);
}

} // namespace

// ---- TDataDaoFacade ----

TDataDaoFacade::TDataDaoFacade() : FGrid(std::make_unique<TTableGrid>())
{
    // The matrix keeps working on this grid through a plain pointer, so the grid has to exist
    // before it and stay the same object for the matrix's lifetime.
    FMatrix = std::make_unique<TMatrixCellsMap>(FGrid.get());
}

TDataDaoFacade::~TDataDaoFacade()
{
    // The matrix's cells refer to the grid's rows and columns: they go first.
    FMatrix.reset();
    FGrid.reset();
}

// ATemplate serves only to pick the layer by its runtime type; its contents are not read. A null
// template, or one that is neither row nor column, fails both casts and gives null.
TBaseMultiData* TDataDaoFacade::GetBaseData(const TBaseData* ATemplate, int ARowIndex, int AColIndex) const
{
    if (dynamic_cast<const TRowData*>(ATemplate))
        return GetRowData(ARowIndex);
    if (dynamic_cast<const TColData*>(ATemplate))
        return GetColData(AColIndex);
    return nullptr;
}

// The indexes may come in either order: 4 and 2 append rows 2, 3 and 4. AList is not cleared, so
// several ranges can be gathered into one list without duplicates.
void TDataDaoFacade::GetRangeRows(int AFirst, int ASecond, std::vector<TRowData*>& AList) const
{
    const int lo = std::min(AFirst, ASecond), hi = std::max(AFirst, ASecond);
    if (lo < 0 || hi >= FGrid->RowCount())
        return;
    for (int i = lo; i <= hi; ++i)
        if (std::find(AList.begin(), AList.end(), FGrid->GetRow(i)) == AList.end())
            AList.push_back(FGrid->GetRow(i));
}

void TDataDaoFacade::GetRangeCols(int AFirst, int ASecond, std::vector<TColData*>& AList) const
{
    const int lo = std::min(AFirst, ASecond), hi = std::max(AFirst, ASecond);
    if (lo < 0 || hi >= FGrid->ColCount())
        return;
    for (int i = lo; i <= hi; ++i)
        if (std::find(AList.begin(), AList.end(), FGrid->GetCol(i)) == AList.end())
            AList.push_back(FGrid->GetCol(i));
}

void TDataDaoFacade::GetRowCells(TCellList& AList, int ARowIndex) const
{
    AList.clear();
    if (ARowIndex >= 0 && ARowIndex < FMatrix->MatrixRowCount())
        CollectDistinct(*FMatrix, {0, ARowIndex, FMatrix->MatrixColCount() - 1, ARowIndex}, AList);
}

void TDataDaoFacade::GetColCells(TCellList& AList, int AColIndex) const
{
    AList.clear();
    if (AColIndex >= 0 && AColIndex < FMatrix->MatrixColCount())
        CollectDistinct(*FMatrix, {AColIndex, 0, AColIndex, FMatrix->MatrixRowCount() - 1}, AList);
}

void TDataDaoFacade::GetTableCells(TCellList& AList) const
{
    // With no rows or columns the far edge becomes -1, the loops do not run, and the list just
    // comes back empty.
    CollectDistinct(*FMatrix, {0, 0, FMatrix->MatrixColCount() - 1, FMatrix->MatrixRowCount() - 1}, AList);
}

void TDataDaoFacade::GetCellsByIndexBounds(const TIndexRect& B, TCellList& AList) const
{
    AList.clear();
    // An invalid rectangle gives an empty list instead of being clipped to the table. One with
    // Right below Left passes this test, but yields no cells either, since the column loop never
    // starts.
    if (B.Top < 0 || B.Bottom >= FMatrix->MatrixRowCount() || B.Left < 0 || B.Right >= FMatrix->MatrixColCount()
        || B.Bottom < B.Top)
        return;
    CollectDistinct(*FMatrix, B, AList);
}

// Bounds are inclusive, so a span's position count is its width or height plus one: a cell over
// rows 0 to 1 and columns 0 to 2 adds 2 * 3 = 6 to ACovered. The products are taken in 64 bits.
TIndexRect TDataDaoFacade::UnionBounds(const TCellList& ACells, qint64& ACovered)
{
    ACovered = 0;
    TIndexRect u;
    bool first = true;
    for (const TCellWrapper* cell : ACells) {
        const TIndexRect b = cell->IndexBounds();
        if (first) {
            u = b;
            first = false;
        } else {
            u.Left = std::min(u.Left, b.Left);
            u.Top = std::min(u.Top, b.Top);
            u.Right = std::max(u.Right, b.Right);
            u.Bottom = std::max(u.Bottom, b.Bottom);
        }
        ACovered += qint64(b.Height() + 1) * (b.Width() + 1);
    }
    return u;
}

TIndexRect TDataDaoFacade::GetCellsIndexBounds(const TCellList& ACells, bool AIsFilled) const
{
    if (ACells.empty())
        return {};
    qint64 covered = 0;
    const TIndexRect u = UnionBounds(ACells, covered);
    // Cells tile their rectangle when the positions they cover add up to its area. Three single
    // cells in an L shape cover 3 of 4 positions and fail. The test relies on distinct cells,
    // since a repeated one is counted again.
    if (AIsFilled && covered != qint64(u.Height() + 1) * (u.Width() + 1))
        return {};
    return u;
}

bool TDataDaoFacade::IsCanCombo(const TCellList& ACells) const
{
    if (ACells.size() < 2)
        return false;
    qint64 covered = 0;
    const TIndexRect u = UnionBounds(ACells, covered);
    return covered == qint64(u.Height() + 1) * (u.Width() + 1);
}

void TDataDaoFacade::GetComboRanges(const TIndexRect& R, std::vector<TIndexRect>& ARanges) const
{
    ARanges.clear();
    const auto insideRecorded = [&](int ARow, int ACol) {
        const int rr = ARow - R.Top, cc = ACol - R.Left;
        return std::any_of(ARanges.begin(), ARanges.end(),
                           [&](const TIndexRect& x) { return x.ContainsHalfOpen(cc, rr); });
    };
    // Measures X from the given position by walking right along that row and down along that
    // column until another cell or none is met. The walk is not limited to R, so a merge reaching
    // past the range is recorded at its full extent to the right and below.
    const auto record = [&](const TCellWrapper* X, int r0, int c0) {
        int right = c0;
        while (GetCell(r0, right + 1) == X)
            ++right;
        int bottom = r0;
        while (GetCell(bottom + 1, c0) == X)
            ++bottom;
        ARanges.push_back({c0 - R.Left, r0 - R.Top, right - R.Left, bottom - R.Top});
    };
    for (int r = R.Top; r <= R.Bottom; ++r)
        for (int c = R.Left; c <= R.Right; ++c) {
            const TCellWrapper* w = GetCell(r, c);
            const TCellWrapper* wl = GetCell(r, c - 1);
            const TCellWrapper* wu = GetCell(r - 1, c);
            if (wl && wl == w && !insideRecorded(r, c - 1))
                record(wl, r, c - 1);
            if (wu && wu == w && !insideRecorded(r - 1, c))
                record(wu, r - 1, c);
        }
}

TCellWrapper* TDataDaoFacade::GetNeighborCellData(TCellWrapper* ACell, TPosDirection ADirection,
                                                  bool AIsAutoWrap) const
{
    // Steps start from the edges of the whole merged cell, not from one position, and land level
    // with its top or left edge. From a cell on rows 1 to 2 and columns 0 to 1, right leads to row
    // 1, column 2, and down to row 3, column 0. ACell must not be null.
    const TIndexRect b = ACell->IndexBounds();
    int row = b.Top, col = b.Left;
    switch (ADirection) {
    case TPosDirection::DtLeft:
        if (b.Left - 1 < 0)
            return ACell;
        col = b.Left - 1;
        break;
    case TPosDirection::DtRight:
        if (b.Right + 1 < FMatrix->MatrixColCount()) {
            col = b.Right + 1;
        } else if (AIsAutoWrap && b.Bottom + 1 < FMatrix->MatrixRowCount()) {
            col = 0;
            row = b.Bottom + 1;
        } else {
            return ACell;
        }
        break;
    case TPosDirection::DtUp:
        if (b.Top - 1 < 0)
            return ACell;
        row = b.Top - 1;
        break;
    case TPosDirection::DtDown:
        if (b.Bottom + 1 >= FMatrix->MatrixRowCount())
            return ACell;
        row = b.Bottom + 1;
        break;
    default:
        RaiseError(QStringLiteral("未定义的方向"));
    }
    return GetCell(row, col);
}

QString TDataDaoFacade::GetTableText() const
{
    QString text;
    bool first = true;
    for (int r = 0; r < FMatrix->MatrixRowCount(); ++r)
        for (int c = 0; c < FMatrix->MatrixColCount(); ++c) {
            // The tab goes before each text but the first, so none trails. Positions are walked
            // here rather than distinct cells, so a merged cell's text appears once for each
            // position it covers.
            if (!first)
                text += QLatin1Char('\t');
            first = false;
            text += GetCell(r, c)->Text();
        }
    return text;
}

// Gives 0 when there are no cells or none has an edit index above 0.
qint64 TDataDaoFacade::GetTopEditIndex() const
{
    qint64 top = 0;
    TCellList cells;
    GetTableCells(cells);
    for (const TCellWrapper* cell : cells)
        top = std::max(top, cell->EditIndex());
    return top;
}

TTableContent TDataDaoFacade::TakeContent() const
{
    TTableContent content;
    QStringList& pieces = content.FPieces;
    TCellList cells;
    GetTableCells(cells);
    // The six extra entries are the opening and closing root tags, the table data, the two cells
    // tags and the grid.
    pieces.reserve(qsizetype(cells.size()) + 6);
    pieces << QStringLiteral("<TableContent>");
    pieces << TableXmlChildrenText([this](pugi::xml_node ANode) { GetTableData().SaveToXML(ANode); });
    pieces << QStringLiteral("<cells>");
    for (const TCellWrapper* cell : cells)
        pieces << cell->XmlElement();
    pieces << QStringLiteral("</cells>");
    pieces << TableXmlChildrenText([this](pugi::xml_node ANode) { TableGrid().SaveToXML(ANode); });
    pieces << QStringLiteral("</TableContent>");
    return content;
}

void TDataDaoFacade::LoadContent(const QString& AContent)
{
    pugi::xml_document doc;
    LoadXmlFromText(doc, AContent);
    const pugi::xml_node root = doc.child("TableContent");
    if (!root)
        RaiseTavrenError(QStringLiteral("No table content to load."));
    // The root and size checks come before the first ReadFromXML, because from there on the model
    // is overwritten in place.
    TTableGrid::CheckStoredSize(root);
    GetTableData().ReadFromXML(root);
    // The existing grid and matrix are refilled rather than replaced, so the pointers that
    // commands took at construction stay valid.
    ReadGridAndCells(*this, root);
}

// ---- TBaseCommand ----

TBaseCommand::TBaseCommand(TDataDaoFacade* AFacade, ITable* ATable)
    : FFacade(AFacade), FTable(ATable), FGrid(&AFacade->TableGrid()), FMatrix(&AFacade->MatrixCellsMap())
{
}

// DoNotifyChanged runs for false as well, so an override has to test IsChanged itself before it
// reports.
void TBaseCommand::SetIsChanged(bool AValue)
{
    FIsChanged = AValue;
    DoNotifyChanged();
}

void TBaseCommand::EndTransation()
{
    // The lock must be lifted before notifying, or the overrides would return at their lock test
    // and the merges or splits would go unreported. It is a plain flag, not a counter, so calls do
    // not nest.
    FIsNotifyLocked = false;
    DoNotifyChanged();
}

// A height set here turns auto height off, so a later fit to text leaves the row alone. If the
// rounded height equals the current one, nothing is touched and auto height stays as it was.
// Recalculating the grid is left to the caller.
bool TBaseCommand::ApplyRowHeight(int AIndex, float AValue)
{
    TRowData* row = FGrid->GetRow(AIndex);
    const float h = RoundSize(AValue);
    if (!row || row->ItemValue() == h)
        return false;
    row->SetItemValue(h);
    row->SetIsAutoHeight(false);
    return true;
}

bool TBaseCommand::ApplyColWidth(int AIndex, float AValue)
{
    TColData* col = FGrid->GetCol(AIndex);
    const float w = RoundSize(AValue);
    if (!col || col->ItemValue() == w)
        return false;
    col->SetItemValue(w);
    // A new width can change how text wraps, so the cells are told to measure again. As with row
    // heights, Calculate is the caller's job.
    NotifyCellsTextChanged();
    return true;
}

void TBaseCommand::NotifyCellsTextChanged()
{
    TCellList cells;
    FFacade->GetTableCells(cells);
    for (TCellWrapper* cell : cells)
        if (cell->OnTextPropertyChange)
            cell->OnTextPropertyChange(nullptr);
}

// ---- sizes ----

void TBatchAdjustGridCommand::RecordOldValues()
{
    // An index without a row or column adds no entry, which leaves this list shorter than
    // MultiIndexList; Redo then refuses, since values and indexes would no longer pair up.
    FOldValues.clear();
    for (int index : MultiIndexList) {
        if (IsAdjustRow) {
            if (const TRowData* row = FGrid->GetRow(index))
                FOldValues.push_back(row->ItemValue());
        } else if (const TColData* col = FGrid->GetCol(index)) {
            FOldValues.push_back(col->ItemValue());
        }
    }
}

bool TBatchAdjustGridCommand::Execute()
{
    // Tested before rounding, so 19.8 is refused although it would round to 20. The values
    // recorded by an earlier run are kept in that case.
    if (NewValue < MinItemSize)
        return false;
    RecordOldValues();
    bool changed = false;
    // The Apply call stands to the left of the || so that it runs for each index; the other way
    // round, the first change would short-circuit the rest.
    for (int index : MultiIndexList)
        changed = (IsAdjustRow ? ApplyRowHeight(index, NewValue) : ApplyColWidth(index, NewValue)) || changed;
    if (changed) {
        FGrid->Calculate();
        if (FTable)
            FTable->TableAreaChanged();
    }
    return changed;
}

bool TBatchAdjustGridCommand::Redo()
{
    // Old values are matched to indexes by place in the list, so MultiIndexList must be the same
    // as when they were recorded.
    if (MultiIndexList.size() != FOldValues.size())
        return false;
    bool changed = false;
    for (size_t i = 0; i < MultiIndexList.size(); ++i)
        changed = (IsAdjustRow ? ApplyRowHeight(MultiIndexList[i], FOldValues[i])
                               : ApplyColWidth(MultiIndexList[i], FOldValues[i]))
            || changed;
    if (changed) {
        FGrid->Calculate();
        if (FTable)
            FTable->TableAreaChanged();
    }
    return changed;
}

bool TAdjustBetweenColCommand::Execute()
{
    TColData* col = FGrid->GetCol(AdjustIndex);
    if (NewValue < MinItemSize || !col)
        return false;
    // Recorded before the shift, so Redo can run the same shift back towards this width.
    FOldValue = col->ItemValue();
    return ShiftColBorder(col, NewValue);
}

bool TAdjustBetweenColCommand::Redo()
{
    TColData* col = FGrid->GetCol(AdjustIndex);
    return col && ShiftColBorder(col, FOldValue);
}

bool TAdjustBetweenColCommand::ShiftColBorder(TColData* ACol, float AValue)
{
    // The difference is taken before the column is changed and is passed on unrounded. Widths 100
    // and 80 with a new value of 130.5 give d = 30.5, then 130 and 49.5 rounded to 50, so the pair
    // still adds up to 180. The last column has no neighbour to give way, so the table's width
    // changes instead.
    const float d = AValue - ACol->ItemValue();
    if (d == 0)
        return false;
    ACol->SetItemValue(RoundSize(AValue));
    if (TColData* next = FGrid->GetCol(AdjustIndex + 1))
        next->SetItemValue(RoundSize(next->ItemValue() - d));
    FGrid->Calculate();
    NotifyCellsTextChanged();
    return true;
}

TAdjustByTextComamnd::TAdjustByTextComamnd(TDataDaoFacade* AFacade, ITable* ATable)
    : TBatchAdjustGridCommand(AFacade, ATable)
{
    // RecordOldValues and the inherited Redo choose between rows and columns by this flag.
    IsAdjustRow = true;
}

float TAdjustByTextComamnd::GetRowTextHeight(int ARow) const
{
    float h = 30;
    TCellList cells;
    FFacade->GetRowCells(cells, ARow);
    for (const TCellWrapper* cell : cells)
        if (cell->IndexBounds().Height() == 0)
            h = std::max(h, cell->TextHeight());
    return h;
}

bool TAdjustByTextComamnd::Execute()
{
    RecordOldValues();
    bool changed = false;
    for (int index : MultiIndexList) {
        TRowData* row = FGrid->GetRow(index);
        // Rows with a height set by hand are skipped, though RecordOldValues has already stored
        // their values, which keeps the old list in step with the indexes.
        if (!row || !row->IsAutoHeight())
            continue;
        const float h = RoundSize(GetRowTextHeight(index));
        if (h != row->ItemValue()) {
            row->SetItemValue(h);
            changed = true;
        }
    }
    if (changed)
        FGrid->Calculate();
    return changed;
}

bool TRecoveryAutoHeightCommand::Execute()
{
    FOldValues.clear();
    FOldAutoHeights.clear();
    for (int index : MultiIndexList) {
        TRowData* row = FGrid->GetRow(index);
        // A missing row still adds an entry, so the flags line up with MultiIndexList by position.
        FOldAutoHeights.push_back(row && row->IsAutoHeight());
        if (row)
            row->SetIsAutoHeight(true);
    }
    // The flags must be on before this call, because the fit skips rows without auto height.
    return TAdjustByTextComamnd::Execute();
}

bool TRecoveryAutoHeightCommand::Redo()
{
    if (MultiIndexList.size() != FOldValues.size())
        return false;
    for (size_t i = 0; i < MultiIndexList.size() && i < FOldAutoHeights.size(); ++i)
        if (TRowData* row = FGrid->GetRow(MultiIndexList[i]))
            row->SetIsAutoHeight(FOldAutoHeights[i]);
    return true;
}

// Scales by running totals so that rounding errors do not pile up: each width is the exact total
// so far minus what has been placed, and the last column takes the remainder. Three columns of 50
// going from 150 to 200 become 67, 66 and 67.
bool TChangeTableWidthCommand::Execute()
{
    const TTableData& t = FGrid->TableData();
    const float W = t.TableWidth;
    const float N = NewValue;
    if (W == N || FGrid->ColCount() == 0)
        return false;
    const double ratio = double(N) / double(W);
    double exact = 0;
    float placed = 0;
    std::vector<float> widths;
    const int n = FGrid->ColCount();
    for (int i = 0; i < n; ++i) {
        exact += double(FGrid->GetCol(i)->ItemValue()) * ratio;
        float w = (i == n - 1) ? RoundSize(N - placed) : RoundSize(float(exact - placed));
        w = std::max(w, MinItemSize);
        placed += w;
        widths.push_back(w);
    }
    // Columns lifted to the minimum overshoot: take the excess back from the left.
    float excess = placed - N;
    // Each column gives up what it can down to the minimum until the excess is gone. Columns of
    // 100 and 30 going from 130 to 65 first get 50 and 15, the latter lifted to 20; the excess of
    // 5 then makes the first 45. If all columns reach 20, the rest of the excess stays and the
    // table ends up wider than asked: three columns cannot go below 60.
    for (size_t i = 0; excess > 0 && i < widths.size(); ++i) {
        const float old = widths[i];
        float w = old - excess;
        if (w <= MinItemSize)
            w = MinItemSize;
        excess -= old - w;
        widths[i] = w;
    }
    FOldValues.clear();
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        TColData* col = FGrid->GetCol(i);
        FOldValues.push_back(col->ItemValue());
        // Rounded again because a fractional NewValue makes the excess, and so the trimmed widths,
        // fractional.
        const float w = RoundSize(widths[size_t(i)]);
        if (w != col->ItemValue()) {
            col->SetItemValue(w);
            changed = true;
        }
    }
    if (changed) {
        FGrid->Calculate();
        NotifyCellsTextChanged();
    }
    return changed;
}

bool TChangeTableHeightCommand::Execute()
{
    // The whole difference goes to the last row: a table of 120 with a last row of 40, set to 150,
    // gives that row 70.
    const float d = NewValue - FGrid->TableData().TableHeight;
    if (d == 0 || FGrid->RowCount() == 0)
        return false;
    TRowData* last = FGrid->GetRow(FGrid->RowCount() - 1);
    const float h = RoundSize(last->ItemValue() + d);
    if (h == last->ItemValue())
        return false;
    // Saved after the checks, so a call that changes nothing keeps the state of the last effective
    // one.
    FOldHeight = last->ItemValue();
    FOldAutoHeight = last->IsAutoHeight();
    last->SetItemValue(h);
    // The height now comes from the resize, so a later fit to text must not replace it.
    last->SetIsAutoHeight(false);
    FGrid->Calculate();
    return true;
}

// Needs an earlier Execute that returned true, with no rows added or removed at the end since: the
// last row is looked up afresh, not remembered.
bool TChangeTableHeightCommand::Redo()
{
    if (FGrid->RowCount() == 0)
        return false;
    TRowData* last = FGrid->GetRow(FGrid->RowCount() - 1);
    last->SetItemValue(RoundSize(FOldHeight));
    last->SetIsAutoHeight(FOldAutoHeight);
    FGrid->Calculate();
    return true;
}

// ---- structure ----

bool TInsertCommand::Execute()
{
    if (MultiIndexList.empty())
        return false;
    // Sorts the caller's own list, so the front is the lowest index and the back the highest. For
    // 4 and 2, prepending inserts at 2 and appending at 5.
    std::sort(MultiIndexList.begin(), MultiIndexList.end());
    int index = 0;
    if (InsertMode == TTableInsertMode::timPrepend)
        index = MultiIndexList.front();
    else if (InsertMode == TTableInsertMode::timAppend)
        index = MultiIndexList.back() + 1;
    else
        RaiseUnknownError();
    bool any = false;
    // All insertions use the same index. DoInsert comes first in the || so that it still runs
    // after one has succeeded.
    for (int i = 0; i < InsertNum; ++i)
        any = DoInsert(index) || any;
    // The matrix is rebuilt once after all the grid changes, not after each insertion.
    if (any)
        FMatrix->ReBuild();
    return any;
}

bool TDeleteCommand::Execute()
{
    std::sort(MultiIndexList.begin(), MultiIndexList.end());
    bool any = false;
    // Deletes from the highest index down, so the lower ones still name the same rows or columns:
    // with 1 and 3, deleting 1 first would move 3 to 2. The indexes must be distinct, since a
    // repeated one would delete whatever has moved into its place.
    for (auto it = MultiIndexList.rbegin(); it != MultiIndexList.rend(); ++it)
        any = DoDelete(*it) || any;
    if (any)
        FMatrix->ReBuild();
    return any;
}

bool TComboCellCommand::Execute()
{
    if (MultiCellList.size() < 2)
        return false;
    const TIndexRect bounds = FFacade->GetCellsIndexBounds(MultiCellList, true);
    // GetCellsIndexBounds answers with the zero rectangle when the cells do not tile, so this
    // stops a merge with gaps. One row of two cells has width 1 and height 0 and goes on.
    if (bounds.Width() <= 0 && bounds.Height() <= 0)
        return false;
    // Setting the flag also sends the report, unless a transaction holds it back.
    SetIsChanged(FMatrix->ComboCell(bounds, IsComboText));
    return IsChanged();
}

void TComboCellCommand::DoNotifyChanged()
{
    if (!IsChanged() || FIsNotifyLocked || !FTable)
        return;
    FTable->RefreshSelect();
    FTable->PropertyChanged(tablenames::Text);
    FTable->MatrixChanged();
}

bool TSplitCellCommand::Execute()
{
    bool result = false;
    for (TCellWrapper* cell : MultiCellList) {
        if (!cell || !cell->IsEnable())
            continue;
        const TIndexRect b = cell->IndexBounds();
        // A cell on a single position has nothing to split; one more row or column is enough to go
        // on.
        if (b.Width() < 1 && b.Height() < 1)
            continue;
        result = FMatrix->SplitCell(cell);
    }
    SetIsChanged(result);
    return IsChanged();
}

void TSplitCellCommand::DoNotifyChanged()
{
    TComboCellCommand::DoNotifyChanged();
    // Repeated because a return inside the inherited method does not end this one. The selection
    // is cleared last, after the inherited report has refreshed it.
    if (!IsChanged() || FIsNotifyLocked || !FTable)
        return;
    FTable->ClearSelect();
    FTable->PropertyChanged(tablenames::Text);
}

// ---- properties ----

bool TBaseSetCommonPropCommand::Execute()
{
    // The subclass changes the layer first and the component hears of it afterwards, so it reads
    // the new values when it reacts. A false result sends nothing.
    const bool result = DoExecute();
    if (result && FTable)
        FTable->PropertyChanged(PropName);
    return result;
}

void TBaseSetCommonPropCommand::ClearCellFlagsAt(int ARow, int ACol)
{
    if (TCellWrapper* cell = FFacade->GetCell(ARow, ACol))
        cell->SetPropertyEnable(PropName, false);
}

// Sets the value on the table layer, then turns the property's flag off on all rows, columns and
// cells, since one left on would keep hiding the table's value. Without TableData nothing changes
// and nothing is reported.
bool TSetTablePropCommand::DoExecute()
{
    if (!TableData)
        return false;
    TableData->SetVariantProperty(PropName, PropValue);
    TableData->SetPropertyEnable(PropName, true);
    for (const auto& row : FGrid->Rows())
        row->SetPropertyEnable(PropName, false);
    for (const auto& col : FGrid->Cols())
        col->SetPropertyEnable(PropName, false);
    for (int r = 0; r < FMatrix->MatrixRowCount(); ++r)
        for (int c = 0; c < FMatrix->MatrixColCount(); ++c)
            ClearCellFlagsAt(r, c);
    return true;
}

// Clears the flag at each position of the row, so a merged cell that lies only partly in it is
// cleared too. Column flags are left as they are. Missing rows are skipped, and the result is true
// even if none was found.
bool TSetRowPropCommand::DoExecute()
{
    for (int index : MultiIndexList) {
        TRowData* row = FGrid->GetRow(index);
        if (!row)
            continue;
        row->SetVariantProperty(PropName, PropValue, TopIndex);
        row->SetPropertyEnable(PropName, true);
        for (int c = 0; c < FMatrix->MatrixColCount(); ++c)
            ClearCellFlagsAt(index, c);
    }
    return true;
}

// Mirrors the row command with positions walked down the column; row flags stay untouched.
bool TSetColPropCommand::DoExecute()
{
    for (int index : MultiIndexList) {
        TColData* col = FGrid->GetCol(index);
        if (!col)
            continue;
        col->SetVariantProperty(PropName, PropValue, TopIndex);
        col->SetPropertyEnable(PropName, true);
        for (int r = 0; r < FMatrix->MatrixRowCount(); ++r)
            ClearCellFlagsAt(r, index);
    }
    return true;
}

// Cells are the finest layer, so there are no flags below them to turn off. Null entries in the
// list are skipped.
bool TSetCellPropCommand::DoExecute()
{
    for (TCellWrapper* cell : MultiCellList) {
        if (!cell)
            continue;
        cell->SetPropertyEnable(PropName, true);
        cell->SetVariantProperty(PropName, PropValue, TopIndex);
    }
    return true;
}

// ---- XML ----

bool TInitFromXmlCommand::Execute()
{
    // Fills rows, columns and cells from the caller's node; unlike LoadContent, it does not read
    // the table layer's own data.
    ReadGridAndCells(*FFacade, XML);
    return true;
}

bool TSaveToXmlCommand::Execute()
{
    // Appends to the node in XML, which the caller must set beforehand. The model is only read, so
    // true here does not mean that it changed.
    SaveCellsAndGrid(*FFacade, XML);
    return true;
}
