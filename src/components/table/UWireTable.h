#pragma once
// The Table component: a text component that wraps one table model through its services,
// draws the cells, the dividers between them and its own outer border, stores the model
// inside its element, and keeps one page link and one interaction entry per row. Every
// edit that changes the stored table is recorded on the page's edit path as one step that
// holds the table's content before and after it (a content step of the edit session).
#include <QPointer>
#include <memory>
#include <vector>

#include "components/model/UUndoCommands.h"
#include "components/model/UWireTextComponent.h"
#include "components/table/UTableServices.h"
#include "components/table/UTableSelection.h"
#include "editor/canvas/UWireTableInterface.h"

class TRange;

// One distinct cell as the table paints it: the cell and the rectangle it covers.
struct TTextCell {
    TCellWrapper* Cell = nullptr;
    QRectF Area;
    // The rectangle the text is drawn in: the area shrunk by 5 on every side.
    QRectF TextRect() const { return Area.adjusted(5, 5, -5, -5); }
};

// What the table stores of itself for undo: the model, and the rows' links and entries.
struct TTableState {
    TTableContent Content;
    QString Links;
    QString Entries;
    friend bool operator==(const TTableState& A, const TTableState& B)
    {
        return A.Content == B.Content && A.Links == B.Links && A.Entries == B.Entries;
    }
};

class TWireTable : public TWireTextComponent, public IWideSelBorderCom, public ITable, public IContentHolder {
    Q_OBJECT
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TWireStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
    // The cells' look for the inspector: what the selection's last cell shows, and applied
    // to the selected cells (rows, columns, the table) as one step of the page's history.
    Q_PROPERTY(quint32 CellFillColor READ CellFillColor WRITE SetCellFillColor)
    Q_PROPERTY(bool CellLineVisible READ CellLineVisible WRITE SetCellLineVisible)
    Q_PROPERTY(quint32 CellLineColor READ CellLineColor WRITE SetCellLineColor)
    Q_PROPERTY(TWireStrokeDash CellLineDashMode READ CellLineDashMode WRITE SetCellLineDashMode)
    Q_PROPERTY(TRange* CellLineWidth READ CellLineWidth WRITE SetCellLineWidth)
    Q_PROPERTY(TRange* CellWidth READ CellWidth WRITE SetCellWidth)
    Q_PROPERTY(TRange* CellHeight READ CellHeight WRITE SetCellHeight)
    Q_PROPERTY(TTableStyle TableStyle READ TableStyle WRITE SetTableStyle)
    Q_PROPERTY(quint32 TextColor READ CellTextColor WRITE SetCellTextColor)
    Q_PROPERTY(int TextSize READ CellTextSize WRITE SetCellTextSize)
    Q_PROPERTY(QString TextFontFamily READ CellTextFontFamily WRITE SetCellTextFontFamily)
    Q_PROPERTY(bool TextWordWrap READ GetTextWordwrap WRITE SetCellTextWordWrap)
    Q_PROPERTY(TFontStylesEnum* StylesEnum READ CellStylesEnum WRITE SetCellStylesEnum)
public:
    TWireTable();
    ~TWireTable() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    // ---- model and services ----
    TTableData* GetTableMode() const { return FTable; }
    TPropertyService* GetPropertyService() const { return FPropertyService.get(); }
    TCommandService* GetCommandService() const { return FCommandService.get(); }
    TDataDaoFacade& Facade() const { return FPropertyService->Facade(); }
    bool IsLoaded() const { return FIsLoaded; }
    bool IsSelectedTable() const { return FIsSelectedTable; }
    const std::vector<TTextCell>& CellControls() const { return FCellControls; }

    // ---- outer border ----
    TRange* Thickness() const { return FThickness.get(); }
    void SetThickness(const TRange* AValue);
    TWireStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TWireStrokeDash AValue);

    // ---- edits: each one step of the page's history when it changed the table ----
    // Rows (columns) inserted before or after the given one; false when nothing changed.
    bool InsertRow(int ARowIndex, TTableInsertMode AMode, int ACount = 1);
    bool InsertCol(int AColIndex, TTableInsertMode AMode, int ACount = 1);
    bool DeleteRow(int ARowIndex);
    bool DeleteCol(int AColIndex);
    // The row's height; with a modifier every row takes it. Limited so that the table's
    // bottom stays within 6000.
    bool ChangeRowHeight(int ARowIndex, float ANewHeight, THotKey AHotKey = THotKey::tsmNormal);
    // The line right of the column dragged (the next column gives way); with a modifier
    // every column takes the width, limited so that the table's right edge stays within 6000.
    bool ChangeColWidth(int AColIndex, float ANewWidth, THotKey AHotKey = THotKey::tsmNormal);
    // The text of the cell at the position; the rows fit their text afterwards.
    bool SetCellText(int ARowIndex, int AColIndex, const QString& AText);
    // The selected cells merged (their texts joined), or the selected merged cells split.
    bool ComboCell();
    bool SplitCell();
    // The selected cells' texts emptied; false without a selected cell.
    bool DeleteSelCellsContent() override;
    // The cell clipboard: copy the selected cells, paste into the selected cells.
    void CopySelCellsContent() override;
    bool PasteSelCellsContent() override;
    // The rows (the selected ones holding the row, else it alone) back to their text's height.
    bool AdjustRowByText(int ARowIndex);

    // ---- cell selection ----
    TSelectorService& Selector() const { return *FSelection; }
    // Table mode (the component is selected as a whole) or cell mode (cells are).
    bool IsSelectTable() const override { return FIsSelectedTable; }
    void SetIsSelectTable(bool AValue);
    // Back to table mode with no cell selected.
    void SwitchToCheckTable() override;
    // X and Y in table coordinates; switches to cell mode.
    bool SelectCell(double AX, double AY, THotKey AHotKey);
    void SelectAll() override;
    // Moves the single selected cell one step without wrapping.
    bool SwitchSelect(TPosDirection ADirection) override;
    bool IsSelectedAll() const { return FSelection->IsSelectedAll(); }
    std::vector<int> SelectedRowIndexes() const { return FSelection->SelectedRowIndexes(); }
    std::vector<int> SelectedColIndexes() const { return FSelection->SelectedColIndexes(); }
    // The rows (columns) holding selected cells.
    std::vector<int> LightedRowIndexes() const { return FSelection->GetRowIndexesByCells(); }
    std::vector<int> LightedColIndexes() const { return FSelection->GetColIndexesByCells(); }
    void SelectedMuitRects(std::vector<QRectF>& ARects) const { FSelection->SelectedMuitRects(ARects); }
    QRectF SelectedRangeRect() const { return FSelection->SelectedRangeRect(); }
    // After each change of the selection: the editor reads the cell properties again and
    // the overlay marks the selection.
    void SelectChanged();
    // The cell rows of the inspector are enabled in cell mode only.
    void UpdateCellPropertyRows();
    // The editing overlay bound to the table (binding selects the table as a whole).
    void SetTableEditor(ITableEditor* AEditor) override;
    ITableEditor* GetEditor() const override { return FTableEditor; }

    // ---- the cells' look (inspector properties) ----
    quint32 CellFillColor() const { return Shown(tablenames::CellFillColor).toUInt(); }
    void SetCellFillColor(quint32 AValue) { ApplyCells(tablenames::CellFillColor, AValue); }
    bool CellLineVisible() const { return Shown(tablenames::CellLineVisible).toBool(); }
    void SetCellLineVisible(bool AValue) { ApplyCells(tablenames::CellLineVisible, AValue); }
    quint32 CellLineColor() const { return Shown(tablenames::CellLineColor).toUInt(); }
    void SetCellLineColor(quint32 AValue) { ApplyCells(tablenames::CellLineColor, AValue); }
    TWireStrokeDash CellLineDashMode() const { return TWireStrokeDash(Shown(tablenames::CellLineDashMode).toInt()); }
    void SetCellLineDashMode(TWireStrokeDash AValue) { ApplyCells(tablenames::CellLineDashMode, int(AValue)); }
    // One range object each for the width and the cell sizes (the property service's): read
    // its value before reading the next.
    TRange* CellLineWidth() const;
    void SetCellLineWidth(const TRange* AValue);
    TRange* CellWidth() const;
    TRange* CellHeight() const;
    void SetCellWidth(const TRange* AValue);
    void SetCellHeight(const TRange* AValue);
    TTableStyle TableStyle() const { return FTable->Style(); }
    void SetTableStyle(TTableStyle AValue);
    quint32 CellTextColor() const { return Shown(tablenames::TextColor).toUInt(); }
    void SetCellTextColor(quint32 AValue) { ApplyCells(tablenames::TextColor, AValue); }
    int CellTextSize() const { return Shown(tablenames::TextSize).toInt(); }
    void SetCellTextSize(int AValue) { ApplyCells(tablenames::TextSize, AValue); }
    QString CellTextFontFamily() const { return Shown(tablenames::TextFontFamily).toString(); }
    void SetCellTextFontFamily(const QString& AValue) { ApplyCells(tablenames::TextFontFamily, AValue); }
    void SetCellTextWordWrap(bool AValue);
    // The text component's style object holding what the selection shows.
    TFontStylesEnum* CellStylesEnum() const;
    void SetCellStylesEnum(TFontStylesEnum* AValue);
    THoriAlign GetTextHAlign() const override { return THoriAlign(Shown(tablenames::TextAlign).toInt()); }
    void SetTextHAlign(THoriAlign AValue) override;
    TVertAlign GetTextVAlign() const override { return TVertAlign(Shown(tablenames::TextVAlign).toInt()); }
    void SetTextVAlign(TVertAlign AValue) override;
    bool GetTextWordwrap() const override { return Shown(tablenames::TextWordWrap).toBool(); }
    QString GetFontWeightStyle() const override { return Shown(tablenames::FontWeightStyle).toString(); }
    void SetFontWeightStyle(const QString& AValue) override;
    // A row height (column width) set from the inspector for the selection: a merged cell
    // spreads it over its rows (columns), the other touched ones take it as it is; refused
    // when the table would reach past 6000.
    bool SetCellSize(float AValue, bool ARows);
    // The cells' look is recorded as the table's content before and after: a step holding
    // one shown value would write it back into whatever cells are selected at undo time.
    bool RecordsOwnEdit(const QString& APropName) const override;

    // ---- state for undo ----
    TTableState TakeState() const;
    // Puts back a state taken before: the model, the rows' links and entries, the size.
    void RestoreState(const TTableState& AState);
    // ---- IContentHolder: the same as history states ----
    TContentStatePtr TakeContentState() const override { return MakeContentState(TakeState()); }
    void RestoreContentState(const TContentState& AState) override;

    // ---- ITable ----
    void TableAreaChanged() override;
    void MatrixChanged() override;
    void RefreshSelect() override;
    void ClearSelect() override;
    void PropertyChanged(const QString& APropName) override;

    // ---- painting, also for the benchmarks ----
    // Each shown divider between neighbouring cells: horizontal ones, then vertical ones.
    void GetDividerLines(std::vector<TCellLine>& AHoriLines, std::vector<TCellLine>& AVertLines) const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;
    void SetDefaultText() override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
    void DoSizeChanged() override;
    void DoSetIsShow(bool AValue) override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetText(const QString& AText) override;
    void InitInteractiveCmdsSupported() override;
    void InitModelProperties() override;
    void DoSetPropInitiaToInspector() override;
    void UpdateDefaultLinkArea() override {}

private:
    // Runs an edit as one step: the state before it and after it are recorded when they differ.
    template <typename TEdit>
    bool RunEdit(TEdit AEdit);
    // The component takes the grid's new size and limits, rebuilds what it draws from the
    // model (ARebuild), and the editor and the overlay follow.
    template <typename TRebuild>
    void AfterGridChange(TRebuild ARebuild);
    bool RunInsert(TInsertCommand& ACommand, int AIndex, const std::vector<int>& ASelected, TTableInsertMode AMode,
                   int ACount);
    bool RunDelete(TDeleteCommand& ACommand, int AIndex, const std::vector<int>& ASelected);
    void RebuildCellControls();
    // After the model was read anew: the cells it retired are freed once everything of the
    // table that may hold one (selection, commands, painted cells, text inputer) let go.
    void FreeRetiredCells();
    void UpdateCellControlRects();
    void SyncRowItems();
    void UpdateRowLinkAreas();
    void UpdateComSize();
    void ResetMinSize() { SetMinSize(QSizeF(4, 4)); }
    bool AutoRowHeight();
    void MeasureCell(TCellWrapper* ACell);
    void MarkModified();
    // Rows (columns) an edit at the index reaches: the selected ones holding it, else it alone.
    std::vector<int> IndexListFor(int AIndex, const std::vector<int>& ASelected) const;
    void DrawCells(QPainter& ACanvas) const;
    void DrawInnerLines(QPainter& ACanvas) const;
    void DrawOuterBorder(QPainter& ACanvas) const;
    // What the selection shows of a cell property, and a cell property applied to it.
    QVariant Shown(const QString& AName) const;
    void ApplyCells(const QString& AName, const QVariant& AValue);

    std::unique_ptr<TSelectorService> FSelection;
    ITableEditor* FTableEditor = nullptr;
    std::unique_ptr<TPropertyService> FPropertyService;
    std::unique_ptr<TCommandService> FCommandService;
    std::vector<TTextCell> FCellControls;
    TTableData* FTable = nullptr;
    bool FIsSelectedTable = false;
    bool FIsLoaded = false;
    std::unique_ptr<TRange> FThickness;
    TWireStrokeDash FDashMode = TWireStrokeDash::SdSolid;
    // Nested edits record once, at the outermost.
    int FEditDepth = 0;
    TTableState FEditBefore;
    // Set while the component takes the table's size, so that the size change is not
    // taken for a resize by the user.
    bool FIsTakingTableSize = false;
};

