#pragma once
// A table's cell selection and the process's cell clipboard.
//
// TSelectorService keeps what the user picked (cells one by one, a Shift or drag range,
// whole rows and columns from the overlay's bars) apart from the effective selection that
// every edit works on, because a Ctrl-click must be able to take one cell back out of a
// range. TEditService copies cells as a structure with their merges and as tab and CR LF
// text; a paste whose clipboard text is still that text pastes the structure, any other
// text is spread over the cells as lines and fields.
#include <QRectF>
#include <memory>
#include <vector>

#include "Tavren/UWireTypes.h"
#include "components/table/UTableServices.h"

// The text without the control characters and blanks (codes below 33) at its end, and at
// its start too unless ALeading is false: how cell texts come in from the clipboard and
// the text inputer.
QString TrimControlChars(const QString& AText, bool ALeading = true);

class TSelectorService : public tableservice::TBaseService, public ITableSelection {
public:
    explicit TSelectorService(TPropertyService* APropertyService);

    // Empties every list; the anchor and the hovered position stay.
    void ClearSelected();
    // Forgets everything, the anchor and the hovered position too: the model is about to
    // be replaced and the rows, columns and cells held here go with it.
    void Reset();

    bool SelectCell(TCellWrapper* ACell, THotKey AHotKey);
    // X and Y in table coordinates; a point outside the table selects nothing.
    bool SelectCell(double AX, double AY, THotKey AHotKey);
    void SelectRow(TRowData* ARow, THotKey AHotKey);
    void SelectCol(TColData* ACol, THotKey AHotKey);
    void SelectAll();
    // Drags: X and Y relative to the pressed item; true when the selection changed.
    bool SelectRangeRowByMove(TRowData* ARow, double AX, double AY);
    bool SelectRangeColByMove(TColData* ACol, double AX, double AY);
    bool SelectRangeCellByMove(TCellWrapper* ACell, double AX, double AY);
    // Moves a single selected cell one step; false when there is not exactly one.
    bool SwitchSelect(TPosDirection ADirection, bool AIsAutoWrap);

    // A cell still in the table: its rows and columns in the grid and the matrix holding it
    // (a cell merged away keeps its rows but is no longer shown).
    bool IsValidCell(const TCellWrapper* ACell) const;
    TCellWrapper* GetSelOneCell() const;
    void GetSelectedCells(TCellList& ACells) const { ACells = FSelectedCells; }
    bool IsCanComboCells() const { return Facade().IsCanCombo(FSelectedCells); }
    // The rows (columns) the selection touches.
    std::vector<int> GetRowIndexesByCells() const;
    std::vector<int> GetColIndexesByCells() const;
    // Appends the rectangles of cells, rows and columns picked one by one.
    void SelectedMuitRects(std::vector<QRectF>& ARects) const;
    QRectF SelectedRangeRect() const;
    // Drops cells that left the table.
    void FilterInvalidCell();
    // Room for the text inputer of a cell: its area grown down (wrapping text) or to the
    // right over neighbours until it reaches ATextHeight.
    QRectF GetExtendEditingRect(TCellWrapper* AEditingCell, float ATextHeight) const;

    // ---- ITableSelection ----
    bool IsSelectedAll() const override;
    std::vector<int> SelectedRowIndexes() const override;
    std::vector<int> SelectedColIndexes() const override;
    TCellList SelectedCells() const override { return FSelectedCells; }

    const std::vector<TRowData*>& SelectedRows() const { return FSelectedRows; }
    const std::vector<TColData*>& SelectedCols() const { return FSelectedCols; }

    // The index of the edge range holding V among ascending right (bottom) edges; -1 outside.
    static int IndexAtPosition(const std::vector<float>& AEdges, double AValue);
    int RowIndexAtY(double AY) const;
    int ColIndexAtX(double AX) const;

private:
    void RebuildSelection();
    // A drag over the row (column) bar from the pressed item.
    bool DragOverBar(TBaseMultiData* AItem, double AX, double AY, bool ARows);
    TIndexRect GetCellRangeBounds(TCellWrapper* A, TCellWrapper* B) const;
    // Appends each row (column) whose every position lies in a cell picked one by one or
    // by range.
    void AppendCoveredLines(std::vector<int>& AList, bool ARows) const;
    // The cells picked one by one and by range that are still in the table.
    TCellList ValidPickedCells() const;
    bool IsValid(const TCellWrapper* ACell) const { return IsValidCell(ACell); }

    TCellList FSelectedCells;
    std::vector<TRowData*> FSelectedRows;
    std::vector<TColData*> FSelectedCols;
    TCellList FMultiSelectedCells;
    TCellList FRangeSelectedCells;
    int FLastMouseOnRowIndex = -1;
    int FLastMouseOnColIndex = -1;
    // The anchor of Shift selections; during bar drags the row or column last hovered.
    TBaseData* FLastMouseOnItem = nullptr;
    std::vector<TRowData*> FMultiSelectedRows;
    std::vector<TRowData*> FRangeSelectedRows;
    std::vector<TColData*> FMultiSelectedCols;
    std::vector<TColData*> FRangeSelectedCols;
};

// The cell clipboard, one per process: copies outlive the table they came from, so cells
// copied from one table paste with their text styles into another.
class TEditService {
public:
    static TEditService& Instance();
    TEditService();
    ~TEditService();

    // The table whose selection later calls work on; none unbinds.
    void Bind(TSelectorService* ASelector, TCommandService* ACommands, TDataDaoFacade* AFacade);
    bool IsBoundTo(const TSelectorService* ASelector) const { return ASelector && FSelectorService == ASelector; }

    // Copies the selected cells (structure and text); the clipboard text is also put on
    // the system clipboard.
    void CopySelCellsContent();
    // True when any cell received text.
    bool PasteSelCellsContent();
    // A key moves the single selected cell: arrows, Enter down, Tab right wrapping.
    bool SwitchSelect(int AKey);

    const QString& CopyText() const { return FCopyText; }
    // The text BuildCopyText gives for the structure held (also for the tests).
    QString BuildCopyText() const;

private:
    struct TSlotRow {
        std::vector<const TCellData*> Slots;
    };
    void BuildCopyStructure();
    bool PasteCopyStructure(const TIndexRect& ABounds);
    bool PasteText(const TIndexRect& ABounds, const QString& AText);
    TIndexRect SelectionBounds() const;

    TSelectorService* FSelectorService = nullptr;
    TCommandService* FCommandService = nullptr;
    TDataDaoFacade* FDataDaoFacade = nullptr;
    std::vector<TSlotRow> FCopyStructure;
    std::vector<std::unique_ptr<TCellData>> FCellDatas;
    std::vector<TIndexRect> FComboRanges;
    QString FCopyText;
};
