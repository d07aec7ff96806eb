#pragma once
// The one access object of a table's model (TDataDaoFacade: grid, matrix and the queries
// the editor asks) and the commands through which every change of the table's structure,
// sizes and styles goes. The table's services create one instance of each command and
// reuse it: a caller fills the command's properties and calls Execute, which says whether
// the model changed. Commands report their effect to the component through ITable.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <pugixml.hpp>
#include <vector>

#include "components/table/UTableModels.h"
#include "editor/canvas/UWireTableInterface.h"

using TCellList = std::vector<TCellWrapper*>;

// A table's stored form (the table layer's children, "cells", "rows" and "cols" in one
// element) held as pieces of XML text that unchanged cells share from one take to the
// next: the state an undo step of a table edit keeps before and after, for little more
// than what the edit changed.
class TTableContent {
public:
    QString Text() const { return FPieces.join(QString()); }
    bool IsEmpty() const { return FPieces.isEmpty(); }
    friend bool operator==(const TTableContent& A, const TTableContent& B) { return A.Text() == B.Text(); }

private:
    friend class TDataDaoFacade;
    QStringList FPieces;
};

class TDataDaoFacade {
public:
    // A 3 by 3 table with its default cells.
    TDataDaoFacade();
    ~TDataDaoFacade();
    TDataDaoFacade(const TDataDaoFacade&) = delete;
    TDataDaoFacade& operator=(const TDataDaoFacade&) = delete;

    TTableGrid& TableGrid() { return *FGrid; }
    const TTableGrid& TableGrid() const { return *FGrid; }
    TMatrixCellsMap& MatrixCellsMap() { return *FMatrix; }
    const TMatrixCellsMap& MatrixCellsMap() const { return *FMatrix; }

    TTableData& GetTableData() { return FGrid->TableData(); }
    const TTableData& GetTableData() const { return FGrid->TableData(); }
    TRowData* GetRowData(int AIndex) const { return FGrid->GetRow(AIndex); }
    TColData* GetColData(int AIndex) const { return FGrid->GetCol(AIndex); }
    // The row (for a row template) or the column (for a column template) at the index.
    TBaseMultiData* GetBaseData(const TBaseData* ATemplate, int ARowIndex, int AColIndex) const;
    // Appends the rows (columns) between the two indexes that AList does not hold yet;
    // nothing when the range reaches outside the table.
    void GetRangeRows(int AFirst, int ASecond, std::vector<TRowData*>& AList) const;
    void GetRangeCols(int AFirst, int ASecond, std::vector<TColData*>& AList) const;

    TCellWrapper* GetCell(int ARowIndex, int AColIndex) const { return FMatrix->GetCell(ARowIndex, AColIndex); }
    // The distinct cells along a row, a column, the table or a rectangle of positions, in
    // the order they are first met (row by row). The lists are emptied first.
    void GetRowCells(TCellList& AList, int ARowIndex) const;
    void GetColCells(TCellList& AList, int AColIndex) const;
    void GetTableCells(TCellList& AList) const;
    void GetCellsByIndexBounds(const TIndexRect& ABounds, TCellList& AList) const;
    // The rectangle the cells cover; with AIsFilled the zero rectangle unless they tile it.
    TIndexRect GetCellsIndexBounds(const TCellList& ACells, bool AIsFilled) const;
    // Two or more cells that tile their rectangle.
    bool IsCanCombo(const TCellList& ACells) const;
    // The merged cells met in a range, relative to its top-left corner.
    void GetComboRanges(const TIndexRect& ASelectRange, std::vector<TIndexRect>& ARanges) const;
    // The cell one step away; the cell itself at the table's edge. Only a step right wraps.
    TCellWrapper* GetNeighborCellData(TCellWrapper* ACell, TPosDirection ADirection, bool AIsAutoWrap) const;
    // Every position's text, tab between positions, no row separator.
    QString GetTableText() const;
    qint64 GetTopEditIndex() const;

    // The stored table, and back (a table beyond TTableGrid::MaxPositions is refused and
    // the table stays as it was).
    TTableContent TakeContent() const;
    void LoadContent(const TTableContent& AContent) { LoadContent(AContent.Text()); }
    // The same as one text.
    QString SaveContent() const { return TakeContent().Text(); }
    void LoadContent(const QString& AContent);

private:
    // The sums of GetCellsIndexBounds: the union and the positions the cells cover.
    static TIndexRect UnionBounds(const TCellList& ACells, qint64& ACovered);

    std::unique_ptr<TTableGrid> FGrid;
    std::unique_ptr<TMatrixCellsMap> FMatrix;
};

// ---- commands ----

class TBaseCommand {
public:
    TBaseCommand(TDataDaoFacade* AFacade, ITable* ATable);
    virtual ~TBaseCommand() = default;
    TBaseCommand(const TBaseCommand&) = delete;
    TBaseCommand& operator=(const TBaseCommand&) = delete;

    bool IsChanged() const { return FIsChanged; }
    // Also reports the change (as the command does it).
    void SetIsChanged(bool AValue);
    // True when the model changed.
    virtual bool Execute() = 0;
    // Reverts what the last Execute recorded (the table's own name for it); true when it
    // did. Undo of table edits goes through the stored content, not through this.
    virtual bool Redo() { return true; }
    // Merges and splits run between these report once, at the end.
    virtual void BeginTransation() { FIsNotifyLocked = true; }
    virtual void EndTransation();

protected:
    virtual void DoNotifyChanged() {}
    // Rounded halves to even; minimum sizes are the callers'.
    bool ApplyRowHeight(int AIndex, float AValue);
    bool ApplyColWidth(int AIndex, float AValue);
    // Cells measure their text again.
    void NotifyCellsTextChanged();

    TDataDaoFacade* FFacade;
    ITable* FTable;
    TTableGrid* FGrid;
    TMatrixCellsMap* FMatrix;
    bool FIsNotifyLocked = false;

private:
    bool FIsChanged = false;
};

class TAdjustGridCommand : public TBaseCommand {
public:
    using TBaseCommand::TBaseCommand;
    static constexpr float MinItemSize = 20;
};

// One height for several rows or one width for several columns.
class TBatchAdjustGridCommand : public TAdjustGridCommand {
public:
    using TAdjustGridCommand::TAdjustGridCommand;
    std::vector<int> MultiIndexList;
    float NewValue = 0;
    bool IsAdjustRow = false;
    bool Execute() override;
    bool Redo() override;

protected:
    void RecordOldValues();
    std::vector<float> FOldValues;
};

// The line between a column and the next one dragged: the next column gives way.
class TAdjustBetweenColCommand : public TAdjustGridCommand {
public:
    using TAdjustGridCommand::TAdjustGridCommand;
    int AdjustIndex = 0;
    float NewValue = 0;
    bool Execute() override;
    bool Redo() override;

private:
    bool ShiftColBorder(TColData* ACol, float AValue);
    float FOldValue = 0;
};

// Auto-height rows fitted to their text.
class TAdjustByTextComamnd : public TBatchAdjustGridCommand {
public:
    TAdjustByTextComamnd(TDataDaoFacade* AFacade, ITable* ATable);
    bool Execute() override;
    // At least 30: the highest text of the row's one-row cells.
    float GetRowTextHeight(int ARow) const;
};

// Rows switched back to auto height, then fitted.
class TRecoveryAutoHeightCommand : public TAdjustByTextComamnd {
public:
    using TAdjustByTextComamnd::TAdjustByTextComamnd;
    bool Execute() override;
    bool Redo() override;

private:
    std::vector<bool> FOldAutoHeights;
};

// The component resized to a new width: the columns scale, none below 20.
class TChangeTableWidthCommand : public TBatchAdjustGridCommand {
public:
    using TBatchAdjustGridCommand::TBatchAdjustGridCommand;
    bool Execute() override;
};

// The component resized to a new height: only the last row changes.
class TChangeTableHeightCommand : public TBaseCommand {
public:
    using TBaseCommand::TBaseCommand;
    float NewValue = 0;
    bool Execute() override;
    bool Redo() override;

private:
    float FOldHeight = 0;
    bool FOldAutoHeight = true;
};

class TInsertCommand : public TBaseCommand {
public:
    using TBaseCommand::TBaseCommand;
    std::vector<int> MultiIndexList;
    TTableInsertMode InsertMode = TTableInsertMode::timPrepend;
    int InsertNum = 1;
    bool Execute() override;

protected:
    virtual bool DoInsert(int AIndex) = 0;
};

class TInsertRowCommand : public TInsertCommand {
public:
    using TInsertCommand::TInsertCommand;

protected:
    bool DoInsert(int AIndex) override { return FGrid->DoInsertRow(AIndex); }
};

class TInsertColCommand : public TInsertCommand {
public:
    using TInsertCommand::TInsertCommand;

protected:
    bool DoInsert(int AIndex) override { return FGrid->DoInsertCol(AIndex); }
};

class TDeleteCommand : public TBaseCommand {
public:
    using TBaseCommand::TBaseCommand;
    std::vector<int> MultiIndexList;
    bool Execute() override;

protected:
    virtual bool DoDelete(int AIndex) = 0;
};

class TDeleteRowCommand : public TDeleteCommand {
public:
    using TDeleteCommand::TDeleteCommand;

protected:
    bool DoDelete(int AIndex) override { return FGrid->DoDeleteRow(AIndex); }
};

class TDeleteColCommand : public TDeleteCommand {
public:
    using TDeleteCommand::TDeleteCommand;

protected:
    bool DoDelete(int AIndex) override { return FGrid->DoDeleteCol(AIndex); }
};

// Merge.
class TComboCellCommand : public TBaseCommand {
public:
    using TBaseCommand::TBaseCommand;
    TCellList MultiCellList;
    bool IsComboText = true;
    bool Execute() override;

protected:
    void DoNotifyChanged() override;
};

class TSplitCellCommand : public TComboCellCommand {
public:
    using TComboCellCommand::TComboCellCommand;
    bool Execute() override;

protected:
    void DoNotifyChanged() override;
};

// One property set on a layer; TopIndex is the edit index border edits get.
class TBaseSetCommonPropCommand : public TBaseCommand {
public:
    using TBaseCommand::TBaseCommand;
    QString PropName;
    QVariant PropValue;
    qint64 TopIndex = 0;
    bool Execute() override;

protected:
    virtual bool DoExecute() = 0;
    // A coarser layer's value shows through: the finer layers' flags go off.
    void ClearCellFlagsAt(int ARow, int ACol);
};

class TSetTablePropCommand : public TBaseSetCommonPropCommand {
public:
    using TBaseSetCommonPropCommand::TBaseSetCommonPropCommand;
    TBaseDataEnable* TableData = nullptr;

protected:
    bool DoExecute() override;
};

class TSetRowPropCommand : public TBaseSetCommonPropCommand {
public:
    using TBaseSetCommonPropCommand::TBaseSetCommonPropCommand;
    std::vector<int> MultiIndexList;

protected:
    bool DoExecute() override;
};

class TSetColPropCommand : public TSetRowPropCommand {
public:
    using TSetRowPropCommand::TSetRowPropCommand;

protected:
    bool DoExecute() override;
};

class TSetCellPropCommand : public TBaseSetCommonPropCommand {
public:
    using TBaseSetCommonPropCommand::TBaseSetCommonPropCommand;
    TCellList MultiCellList;

protected:
    bool DoExecute() override;
};

// Reads rows, columns and cells from the component's element.
class TInitFromXmlCommand : public TBaseCommand {
public:
    using TBaseCommand::TBaseCommand;
    pugi::xml_node XML;
    bool Execute() override;
};

// Writes "cells", "rows" and "cols" into the component's element.
class TSaveToXmlCommand : public TInitFromXmlCommand {
public:
    using TInitFromXmlCommand::TInitFromXmlCommand;
    bool Execute() override;
};
