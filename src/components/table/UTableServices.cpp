/*
 * Applies property changes, table styles, text and XML to a table model owned by the property
 * service, and keeps one instance of each model command for reuse. A change travels from the
 * property service into a command from the command service: its targets are set first, then the
 * property name, value and edit number, and then it is executed. SetService links the two services
 * and the cell selection; until it has been called, selection-based changes do nothing, while XML
 * reading and writing fall back on temporary commands. The edit counter is shared by all numbered
 * changes and is lifted past the stored numbers after a read.
 */
#include "components/table/UTableServices.h"

#include <QStringList>

#include "Tavren/Tavren.Logger.h"
#include "Tavren/UWireTypes.h"

namespace n = tablenames;

// Each edge is taken on its own, so the result can also cover positions that lie in neither
// rectangle. With (left 0, top 0, right 1, bottom 1) and (3, 2, 4, 2) it is (0, 0, 4, 2).
TIndexRect TTableHelper::ComboRange(const TIndexRect& A, const TIndexRect& B)
{
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

// ---- TPropertyService ----

TPropertyService::TPropertyService()
    : TBaseService(nullptr), FOwnedFacade(std::make_unique<TDataDaoFacade>()),
      FDefaultThinckness(std::make_unique<TRange>(1, 1, 5, 1)),
      FDefaultCellRange(std::make_unique<TRange>(1, 20, 1000, 1))
{
    // The base class is constructed before FOwnedFacade exists, so it first gets a null pointer
    // and the real one is set here. Facade() dereferences the pointer and must not be used before
    // this line has run.
    FDataDaoFacade = FOwnedFacade.get();
}

// Defined here rather than in the header, where TRange is only declared: the unique_ptr members
// need the complete type to destroy it.
TPropertyService::~TPropertyService() = default;

void TPropertyService::SetService(ITableSelection* ASelection, TCommandService* ACommands)
{
    // Both pointers are borrowed and may be null. The selection and the commands must stay alive
    // for as long as they are set here.
    FSelectorService = ASelection;
    FCommandService = ACommands;
}

// The layers run in a fixed order, and each numbered run draws its own edit number even if its
// list is empty. With the counter at 5, rows get 5, columns 6 and cells 7, and the next change
// starts at 8. Changing the order would change which layer holds the latest number.
void TPropertyService::AplayVariantProperty(const QString& APropName, const QVariant& AValue)
{
    if (!FSelectorService || !FCommandService)
        return;
    const TCommandService& c = *FCommandService;
    if (FSelectorService->IsSelectedAll()) {
        // The table layer is an extra target, not a replacement: the row, column and cell runs
        // below still follow. It runs without an edit number, so TopIndex is not set for it.
        c.SetTableCommonPropCommand().TableData = &Facade().GetTableData();
        RunSetCommand(c.SetTableCommonPropCommand(), APropName, AValue, false);
    }
    c.SetRowCommonPropCommand().MultiIndexList = FSelectorService->SelectedRowIndexes();
    RunSetCommand(c.SetRowCommonPropCommand(), APropName, AValue, true);
    c.SetColCommonPropCommand().MultiIndexList = FSelectorService->SelectedColIndexes();
    RunSetCommand(c.SetColCommonPropCommand(), APropName, AValue, true);
    c.SetCellCommonPropCommand().MultiCellList = FSelectorService->SelectedCells();
    RunSetCommand(c.SetCellCommonPropCommand(), APropName, AValue, true);
}

void TPropertyService::AplayVariantProperty(TCellWrapper* ACell, const QString& APropName, const QVariant& AValue)
{
    if (!FCommandService)
        return;
    // The assignment replaces the targets left from the previous run of this shared command. The
    // selection is not consulted, so this overload works without a selection service.
    FCommandService->SetCellCommonPropCommand().MultiCellList = {ACell};
    RunSetCommand(FCommandService->SetCellCommonPropCommand(), APropName, AValue, true);
}

void TPropertyService::RunSetCommand(TBaseSetCommonPropCommand& ACommand, const QString& APropName,
                                     const QVariant& AValue, bool AIsNumbered)
{
    // The command is reused, so name and value are overwritten on every run. The targets must
    // already have been set by the caller, since Execute is called right here.
    ACommand.PropName = APropName;
    ACommand.PropValue = AValue;
    if (AIsNumbered)
        ACommand.TopIndex = GetTopCellEditIndex();
    ACommand.Execute();
}

QVariant TPropertyService::CheckVariantProperty(const TCellList& ASelectedCells, const QString& APropName) const
{
    // An empty list and a null last entry both lead to the built-in default.
    if (!ASelectedCells.empty() && ASelectedCells.back())
        return ASelectedCells.back()->GetPropertyToShow(APropName);
    return TTableUtils::GetDefaultProperty(APropName);
}

void TPropertyService::AplayTableProperty(const QString& APropName, const QVariant& AValue)
{
    if (APropName == QLatin1String("TableStyle")) {
        const auto style = TTableStyle(AValue.toInt());
        Facade().GetTableData().SetStyle(style);
        // The style decides which formatting is reset: title and interlace touch only fills, the
        // hidden-line styles only borders, and tsNone both. Any other style is just stored.
        if (style == TTableStyle::tsNone || style == TTableStyle::tsTitle || style == TTableStyle::tsInterlace)
            ResetFills(style);
        if (style == TTableStyle::tsNone || style == TTableStyle::tsHiddenRowLine
            || style == TTableStyle::tsHiddenColLine || style == TTableStyle::tsHiddenLine)
            ResetBorders();
    } else if (APropName == n::Text) {
        SetTableText(AValue.toString());
    }
}

// Rewrites the fills for a style: white goes to the table layer, the cells and columns lose their
// fill flag, and only the rows the style colours keep one. Title colours row 0; interlace colours
// rows with an odd index, so 1, 3 and 5, which are the second, fourth and sixth rows.
void TPropertyService::ResetFills(TTableStyle AStyle)
{
    Facade().GetTableData().SetVariantProperty(n::CellFillColor, quint32(0xFFFFFFFF));
    for (TCellWrapper* cell : GetAllCells())
        cell->SetFlag(TTableFlag::BackColor, false);
    const TTableGrid& grid = Facade().TableGrid();
    for (int r = 0; r < grid.RowCount(); ++r) {
        TRowData* row = grid.GetRow(r);
        if (r == 0 && AStyle == TTableStyle::tsTitle) {
            row->SetVariantProperty(n::CellFillColor, quint32(0xFF999999));
            row->SetFlag(TTableFlag::BackColor, true);
        } else if (r % 2 == 1 && AStyle == TTableStyle::tsInterlace) {
            row->SetVariantProperty(n::CellFillColor, quint32(0xFFEEEEEE));
            row->SetFlag(TTableFlag::BackColor, true);
        } else {
            row->SetFlag(TTableFlag::BackColor, false);
        }
    }
    for (const auto& col : grid.Cols())
        col->SetFlag(TTableFlag::BackColor, false);
}

// Writes the standard border into each cell itself and then switches off the border flags of rows
// and columns. Only the flags of those layers are cleared; the values they hold are left in place.
void TPropertyService::ResetBorders()
{
    for (TCellWrapper* cell : GetAllCells()) {
        cell->SetVariantProperty(n::CellLineVisible, true);
        cell->SetVariantProperty(n::CellLineColor, quint32(0xFFC5C5C5));
        cell->SetVariantProperty(n::CellLineWidth, 1.0);
        cell->SetVariantProperty(n::CellLineDashMode, int(TWireStrokeDash::SdSolid));
    }
    const auto clear = [](TBaseDataEnable& ALayer) {
        for (TTableFlag flag : {TTableFlag::BorderVisible, TTableFlag::BorderColor, TTableFlag::BorderLineWidth,
                                TTableFlag::BorderDashMode})
            ALayer.SetFlag(flag, false);
    };
    for (const auto& row : Facade().TableGrid().Rows())
        clear(*row);
    for (const auto& col : Facade().TableGrid().Cols())
        clear(*col);
}

// Spreads the text over the grid row by row. In a table of two columns, "a", "b" and "c" separated
// by tabs go to (0,0), (0,1) and (1,0), and (1,1) keeps its text. Surplus fields are not placed in
// any cell, and an empty text changes the table's own text but no cell.
void TPropertyService::SetTableText(const QString& AText)
{
    TDataDaoFacade& f = Facade();
    f.GetTableData().SetText(AText);
    if (AText.isEmpty())
        return; // no fields
    const QStringList fields = AText.split(QLatin1Char('\t'));
    const TMatrixCellsMap& m = f.MatrixCellsMap();
    const qint64 cols = m.MatrixColCount();
    for (int r = 0; r < m.MatrixRowCount(); ++r)
        for (int c = 0; c < m.MatrixColCount(); ++c) {
            // The column count is held in 64 bits so that the product is computed in 64 bits as
            // well.
            const qint64 i = r * cols + c;
            if (i >= fields.size())
                return;
            m.GetCell(r, c)->SetText(fields[qsizetype(i)]);
        }
}

QVariant TPropertyService::GetTableProperty(const QString& APropName, const QVariant& ADefault) const
{
    if (APropName == QLatin1String("TableStyle"))
        return int(Facade().GetTableData().Style());
    if (APropName == QLatin1String("IsShow"))
        return Facade().GetTableData().IsShow();
    return ADefault;
}

void TPropertyService::ReadFromXML(const pugi::xml_node& AXml)
{
    // The stored size is checked before the model reads anything from the element.
    TTableGrid::CheckStoredSize(AXml);
    Facade().GetTableData().ReadFromXML(AXml);
    // Stands in when no command service is set, and is built without an ITable. It is declared
    // outside the choice below because the reference may be bound to it until Execute has
    // returned.
    TInitFromXmlCommand spare(FDataDaoFacade, nullptr);
    TInitFromXmlCommand& read = FCommandService ? FCommandService->InitFromXmlCommand() : spare;
    read.XML = AXml;
    read.Execute();
    // The next number must lie above every number read, and the counter never goes back. With the
    // counter at 4, a highest stored number of 9 raises it to 10, while a highest of 1 leaves it
    // at 4.
    FTopCellEditIndex = std::max(FTopCellEditIndex, Facade().GetTopEditIndex() + 1);
}

void TPropertyService::SaveToXML(pugi::xml_node AXml) const
{
    Facade().GetTableData().SaveToXML(AXml);
    TSaveToXmlCommand spare(FDataDaoFacade, nullptr);
    TSaveToXmlCommand& save = FCommandService ? FCommandService->SaveToXmlCommand() : spare;
    save.XML = AXml;
    save.Execute();
}

const TCellList& TPropertyService::GetAllCells()
{
    // The list is a member refilled on each call, so callers get a reference to shared storage and
    // should not hold it across another call.
    Facade().GetTableCells(FCells);
    return FCells;
}

QSizeF TPropertyService::GetTableMinSize() const
{
    const TTableData& t = Facade().GetTableData();
    return {20.0 * t.ColCount, t.TableMinHeight};
}

void TPropertyService::UpdateInteractiveLinks(std::vector<std::unique_ptr<TInteractiveEntry>>& AInteractiveItems,
                                              std::vector<std::unique_ptr<TWireLink>>& ALinkItems)
{
    const TTableGrid& grid = Facade().TableGrid();
    const int rows = grid.RowCount();
    if (int(AInteractiveItems.size()) < rows || int(ALinkItems.size()) < rows) {
        // The component adds an entry and a link for every new row first; without them
        // the rows keep what they have rather than take what is not there.
        TLogger::GetInstance()->Warn(QStringLiteral("Table: %1 rows but %2 interaction entries and %3 links")
                                         .arg(rows)
                                         .arg(AInteractiveItems.size())
                                         .arg(ALinkItems.size()));
        return;
    }
    // When no row has an entry or a link yet, the lists are handed out by position, entry 0 to row
    // 0 and so on.
    const bool none = std::all_of(grid.Rows().begin(), grid.Rows().end(),
                                  [](const auto& r) { return !r->Interactive() && !r->Link(); });
    if (none)
        for (int r = 0; r < rows; ++r) {
            grid.GetRow(r)->SetInteractive(AInteractiveItems[size_t(r)].get());
            grid.GetRow(r)->SetLink(ALinkItems[size_t(r)].get());
        }
    // Finds an item by its address, not its content, and gives -1 when the list does not own it.
    const auto indexOf = [](const auto& AItems, const auto* AItem) {
        for (size_t i = 0; i < AItems.size(); ++i)
            if (AItems[i].get() == AItem)
                return int(i);
        return -1;
    };
    int j = int(AInteractiveItems.size()) - 1;
    for (int r = 0; r < rows; ++r) {
        TRowData* row = grid.GetRow(r);
        if (!row->Interactive() && !row->Link() && j >= 0) {
            row->SetInteractive(AInteractiveItems[size_t(j)].get());
            row->SetLink(ALinkItems[size_t(std::min<int>(j, int(ALinkItems.size()) - 1))].get());
            --j;
        }
        const int e = indexOf(AInteractiveItems, row->Interactive());
        if (e >= 0)
            std::swap(AInteractiveItems[size_t(e)], AInteractiveItems[size_t(r)]);
        const int l = indexOf(ALinkItems, row->Link());
        if (l >= 0)
            std::swap(ALinkItems[size_t(l)], ALinkItems[size_t(r)]);
    }
    // Shrinking destroys what lies past the last row, so it has to follow the swaps. If the middle
    // one of three rows was deleted, the entries a, b, c have become a, c, b by now, and b is
    // freed.
    AInteractiveItems.resize(size_t(rows));
    ALinkItems.resize(size_t(rows));
}

// ---- TCommandService ----

TCommandService::TCommandService(TPropertyService* APropertyService, ITable* ATable)
    : TBaseService(&APropertyService->Facade()), FTable(ATable)
{
    // The model belongs to the property service, which therefore has to outlive this service and
    // its commands.
    TDataDaoFacade* f = FDataDaoFacade;
    FChangeRowHeightCommand = std::make_unique<TBatchAdjustGridCommand>(f, ATable);
    // Row heights and column widths use the same command class; this flag makes the instance work
    // on rows.
    FChangeRowHeightCommand->IsAdjustRow = true;
    FAdjustRowHeightCommand = std::make_unique<TAdjustByTextComamnd>(f, ATable);
    FChangeColWidthCommand = std::make_unique<TBatchAdjustGridCommand>(f, ATable);
    FAdjustColWidthCommand = std::make_unique<TAdjustBetweenColCommand>(f, ATable);
    FRecoveryAutoHeightCommand = std::make_unique<TRecoveryAutoHeightCommand>(f, ATable);
    FChangeTableWidthCommand = std::make_unique<TChangeTableWidthCommand>(f, ATable);
    FChangeTableHeightCommand = std::make_unique<TChangeTableHeightCommand>(f, ATable);
    FInsertRowCommand = std::make_unique<TInsertRowCommand>(f, ATable);
    FInsertColCommand = std::make_unique<TInsertColCommand>(f, ATable);
    FDeleteRowCommand = std::make_unique<TDeleteRowCommand>(f, ATable);
    FDeleteColCommand = std::make_unique<TDeleteColCommand>(f, ATable);
    FComboCellCommand = std::make_unique<TComboCellCommand>(f, ATable);
    FSplitCellCommand = std::make_unique<TSplitCellCommand>(f, ATable);
    FSetTableCommonPropCommand = std::make_unique<TSetTablePropCommand>(f, ATable);
    FSetRowCommonPropCommand = std::make_unique<TSetRowPropCommand>(f, ATable);
    FSetColCommonPropCommand = std::make_unique<TSetColPropCommand>(f, ATable);
    FSetCellCommonPropCommand = std::make_unique<TSetCellPropCommand>(f, ATable);
    FInitFromXmlCommand = std::make_unique<TInitFromXmlCommand>(f, ATable);
    FSaveToXmlCommand = std::make_unique<TSaveToXmlCommand>(f, ATable);
}

TCommandService::~TCommandService() = default;

// These three commands keep lists of cell pointers between runs, which would dangle once the cells
// are freed. The row and column property commands hold plain indexes in their lists.
void TCommandService::ForgetCells()
{
    FComboCellCommand->MultiCellList.clear();
    FSplitCellCommand->MultiCellList.clear();
    FSetCellCommonPropCommand->MultiCellList.clear();
}
