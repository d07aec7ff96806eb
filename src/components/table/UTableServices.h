#pragma once
// The services through which a Table component reaches its model: the property service
// owns the model and applies properties to the table, its rows, columns and cells as the
// cell selection says, sets the table style, spreads the table text over the cells, reads
// and writes the model's XML and keeps the rows' interactions and page links in step; the
// command service holds one reusable instance of every model command.
#include <QSizeF>
#include <QVariant>
#include <memory>
#include <vector>

#include "components/table/UTableDaos.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

class TRange;

// What the property service asks of the table's cell selection.
class ITableSelection {
public:
    virtual ~ITableSelection() = default;
    // Every cell of the table is selected.
    virtual bool IsSelectedAll() const = 0;
    // The rows (columns) the selection covers fully.
    virtual std::vector<int> SelectedRowIndexes() const = 0;
    virtual std::vector<int> SelectedColIndexes() const = 0;
    virtual TCellList SelectedCells() const = 0;
};

class TTableHelper {
public:
    TTableHelper() = delete;
    // The smallest index rectangle holding both.
    static TIndexRect ComboRange(const TIndexRect& AFirst, const TIndexRect& ASecond);
};

// In a namespace of its own: the window's instance services have a base of the same name.
namespace tableservice {
class TBaseService {
public:
    explicit TBaseService(TDataDaoFacade* AFacade) : FDataDaoFacade(AFacade) {}
    virtual ~TBaseService() = default;
    TBaseService(const TBaseService&) = delete;
    TBaseService& operator=(const TBaseService&) = delete;
    TDataDaoFacade& Facade() const { return *FDataDaoFacade; }

protected:
    TDataDaoFacade* FDataDaoFacade;
};
} // namespace tableservice

class TCommandService;

class TPropertyService : public tableservice::TBaseService {
public:
    // Creates and owns the model (a new 3 by 3 table).
    TPropertyService();
    ~TPropertyService() override;

    void SetService(ITableSelection* ASelection, TCommandService* ACommands);

    // A property applied to the current selection: the table layer when every cell is
    // selected, then the selected rows, columns and cells, each with a new edit number.
    void AplayVariantProperty(const QString& APropName, const QVariant& AValue);
    // A property applied to one cell.
    void AplayVariantProperty(TCellWrapper* ACell, const QString& APropName, const QVariant& AValue);
    // What the last of the cells shows; the built-in default without cells.
    QVariant CheckVariantProperty(const TCellList& ASelectedCells, const QString& APropName) const;
    // "TableStyle" (a TTableStyle ordinal) and "Text" (tab-separated, row by row).
    void AplayTableProperty(const QString& APropName, const QVariant& AValue);
    // "TableStyle" or "IsShow"; ADefault for any other name.
    QVariant GetTableProperty(const QString& APropName, const QVariant& ADefault = QVariant()) const;
    // The next edit number (and counts it).
    qint64 GetTopCellEditIndex() { return FTopCellEditIndex++; }

    // The table layer's children, then rows, columns and cells, in the component's element.
    void ReadFromXML(const pugi::xml_node& AXml);
    void SaveToXML(pugi::xml_node AXml) const;

    // After it, entry i and link i of the component's lists belong to row i, and the lists
    // hold one of each per row (the surplus is freed). The lists hold at least one entry
    // and one link per row when called.
    void UpdateInteractiveLinks(std::vector<std::unique_ptr<TInteractiveEntry>>& AInteractiveItems,
                                std::vector<std::unique_ptr<TWireLink>>& ALinkItems);

    // Every distinct cell, row by row; valid until the next call or ForgetCells.
    const TCellList& GetAllCells();
    void ForgetCells() { FCells.clear(); }
    const std::vector<float>& GetColWidths() const { return Facade().GetTableData().ColWidths; }
    const std::vector<float>& GetRowHeights() const { return Facade().GetTableData().RowHeights; }
    QRectF GetRowRectByIndex(int AIndex) const { return Facade().GetTableData().GetRowArea(AIndex); }
    float GetTableWidth() const { return Facade().GetTableData().TableWidth; }
    float GetTableHeight() const { return Facade().GetTableData().TableHeight; }
    // 20 per column wide; as high as the table with its last row at 20.
    QSizeF GetTableMinSize() const;
    // The ranges the inspector offers for "CellLineWidth" and for the cell sizes.
    TRange& DefaultThinckness() const { return *FDefaultThinckness; }
    TRange& DefaultCellRange() const { return *FDefaultCellRange; }

private:
    // Each numbered run takes an edit number of its own.
    void RunSetCommand(TBaseSetCommonPropCommand& ACommand, const QString& APropName, const QVariant& AValue,
                       bool AIsNumbered);
    void ResetFills(TTableStyle AStyle);
    void ResetBorders();
    void SetTableText(const QString& AText);

    std::unique_ptr<TDataDaoFacade> FOwnedFacade;
    TCellList FCells;
    ITableSelection* FSelectorService = nullptr;
    TCommandService* FCommandService = nullptr;
    qint64 FTopCellEditIndex = 1;
    std::unique_ptr<TRange> FDefaultThinckness;
    std::unique_ptr<TRange> FDefaultCellRange;
};

// One instance of every model command, created on the property service's model and the
// component's ITable and reused for every run.
class TCommandService : public tableservice::TBaseService {
public:
    TCommandService(TPropertyService* APropertyService, ITable* ATable);
    ~TCommandService() override;

    TBatchAdjustGridCommand& ChangeRowHeightCommand() const { return *FChangeRowHeightCommand; }
    TBatchAdjustGridCommand& ChangeColWidthCommand() const { return *FChangeColWidthCommand; }
    TAdjustBetweenColCommand& AdjustColWidthCommand() const { return *FAdjustColWidthCommand; }
    TAdjustByTextComamnd& AdjustRowHeightCommand() const { return *FAdjustRowHeightCommand; }
    TRecoveryAutoHeightCommand& RecoveryAutoHeightCommand() const { return *FRecoveryAutoHeightCommand; }
    TChangeTableWidthCommand& ChangeTableWidthCommand() const { return *FChangeTableWidthCommand; }
    TChangeTableHeightCommand& ChangeTableHeightCommand() const { return *FChangeTableHeightCommand; }
    TInsertRowCommand& InsertRowCommand() const { return *FInsertRowCommand; }
    TInsertColCommand& InsertColCommand() const { return *FInsertColCommand; }
    TDeleteRowCommand& DeleteRowCommand() const { return *FDeleteRowCommand; }
    TDeleteColCommand& DeleteColCommand() const { return *FDeleteColCommand; }
    TComboCellCommand& ComboCellCommand() const { return *FComboCellCommand; }
    TSplitCellCommand& SplitCellCommand() const { return *FSplitCellCommand; }
    TSetTablePropCommand& SetTableCommonPropCommand() const { return *FSetTableCommonPropCommand; }
    TSetRowPropCommand& SetRowCommonPropCommand() const { return *FSetRowCommonPropCommand; }
    TSetColPropCommand& SetColCommonPropCommand() const { return *FSetColCommonPropCommand; }
    TSetCellPropCommand& SetCellCommonPropCommand() const { return *FSetCellCommonPropCommand; }
    TInitFromXmlCommand& InitFromXmlCommand() const { return *FInitFromXmlCommand; }
    TSaveToXmlCommand& SaveToXmlCommand() const { return *FSaveToXmlCommand; }
    // The commands forget the cells of their last run (before the model frees retired cells).
    void ForgetCells();

private:
    ITable* FTable;
    std::unique_ptr<TBatchAdjustGridCommand> FChangeRowHeightCommand;
    std::unique_ptr<TAdjustByTextComamnd> FAdjustRowHeightCommand;
    std::unique_ptr<TBatchAdjustGridCommand> FChangeColWidthCommand;
    std::unique_ptr<TAdjustBetweenColCommand> FAdjustColWidthCommand;
    std::unique_ptr<TRecoveryAutoHeightCommand> FRecoveryAutoHeightCommand;
    std::unique_ptr<TChangeTableWidthCommand> FChangeTableWidthCommand;
    std::unique_ptr<TChangeTableHeightCommand> FChangeTableHeightCommand;
    std::unique_ptr<TInsertRowCommand> FInsertRowCommand;
    std::unique_ptr<TInsertColCommand> FInsertColCommand;
    std::unique_ptr<TDeleteRowCommand> FDeleteRowCommand;
    std::unique_ptr<TDeleteColCommand> FDeleteColCommand;
    std::unique_ptr<TComboCellCommand> FComboCellCommand;
    std::unique_ptr<TSplitCellCommand> FSplitCellCommand;
    std::unique_ptr<TSetTablePropCommand> FSetTableCommonPropCommand;
    std::unique_ptr<TSetRowPropCommand> FSetRowCommonPropCommand;
    std::unique_ptr<TSetColPropCommand> FSetColCommonPropCommand;
    std::unique_ptr<TSetCellPropCommand> FSetCellCommonPropCommand;
    std::unique_ptr<TInitFromXmlCommand> FInitFromXmlCommand;
    std::unique_ptr<TSaveToXmlCommand> FSaveToXmlCommand;
};
