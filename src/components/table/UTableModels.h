#pragma once
// The model of a Table component: four layers of one property vocabulary (the table, each
// row, each column, each cell), the grid of rows and columns with its computed layout, and
// the matrix that maps every grid position to the one cell covering it. A cell spans rows
// and columns by reference, so inserting or deleting elsewhere moves it without any
// renumbering. Plain C++: nothing here paints or knows the canvas.
#include <QRectF>
#include <QHash>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "components/model/UBasicFontInfo.h"
#include "components/table/UTableUtils.h"

class TTableGrid;
class TInteractiveEntry;
class TWireLink;
class TWireComXmlReader;

// What AWrite writes into an empty element: that element's children as raw XML text.
QString TableXmlChildrenText(const std::function<void(pugi::xml_node)>& AWrite);

// One layer: a bag of the vocabulary's values plus names outside it, and an edit index.
class TBaseData {
public:
    TBaseData();
    virtual ~TBaseData();
    TBaseData(const TBaseData&) = delete;
    TBaseData& operator=(const TBaseData&) = delete;

    QRectF AreaBound() const { return FAreaBound; }
    void SetAreaBound(const QRectF& AValue) { FAreaBound = AValue; }

    // Left and top edges inside, right and bottom outside.
    virtual bool Contains(double AX, double AY) const;
    virtual QPointF LocalToAbsolute(double AX, double AY) const;
    virtual void SetVariantProperty(const QString& AName, const QVariant& AValue);
    // The same, and for the four border names the edit index becomes AEditIndex: edit
    // indexes record the order in which borders were styled.
    void SetVariantProperty(const QString& AName, const QVariant& AValue, qint64 AEditIndex);
    virtual QVariant GetVariantProperty(const QString& AName) const;
    virtual void ReadFromXML(const pugi::xml_node& ANode);
    virtual void SaveToXML(pugi::xml_node ANode) const;

    qint64 GetEditIndex() const { return FEditIndex; }
    void SetEditIndex(qint64 AValue)
    {
        FEditIndex = AValue;
        Touch();
    }
    // Changes with every change of what the layer stores.
    quint64 Version() const { return FVersion; }
    // False without Other; else whether both layers hold equal values for the name.
    bool ComparePropertyWith(const QString& AName, const TBaseData* AOther) const;
    // The names the layer holds: the vocabulary's thirteen, then the others.
    QStringList PropertyNames() const;

protected:
    // The stored value of a vocabulary slot (no defaults, no cell font).
    const QVariant& SlotValue(TTableProp AProp) const { return FSlots[size_t(AProp)]; }
    void Touch() { ++FVersion; }

private:
    QRectF FAreaBound;
    std::array<QVariant, TableSlotCount> FSlots;
    QHash<QString, QVariant> FOther; // names outside the vocabulary
    qint64 FEditIndex = 0;
    quint64 FVersion = 0;
};

// A layer with one enable flag per property: a flag says the layer sets that property.
class TBaseDataEnable : public TBaseData {
public:
    bool IsFlag(TTableFlag AFlag) const { return (FFlags & std::uint16_t(AFlag)) != 0; }
    // Writing a border flag writes the edit-index flag too.
    void SetFlag(TTableFlag AFlag, bool AValue);
    std::uint16_t Flags() const { return FFlags; }

    bool IsBackColorEnable() const { return IsFlag(TTableFlag::BackColor); }
    bool IsFontSizeEnable() const { return IsFlag(TTableFlag::FontSize); }
    bool IsFontFamilyEnable() const { return IsFlag(TTableFlag::FontFamily); }
    bool IsFontWeightEnable() const { return IsFlag(TTableFlag::FontWeight); }
    bool IsFontStylesEnable() const { return IsFlag(TTableFlag::FontStyles); }
    bool IsEditIndexEnable() const { return IsFlag(TTableFlag::EditIndex); }

    // Names outside the vocabulary are ignored by the setter and answered false.
    void SetPropertyEnable(const QString& AName, bool AValue);
    bool IsPropertyEnable(const QString& AName) const;
    void SetAllPropertyEnable(bool AValue)
    {
        FFlags = AValue ? TableAllFlags : 0;
        Touch();
    }
    // The other layer's values for every name held here, its flags and its edit index.
    void CopyDataFrom(const TBaseDataEnable& AOther);

    // The style children of the layer's element.
    void ReadFromXML(const pugi::xml_node& ANode) override;
    void SaveToXML(pugi::xml_node ANode) const override;

protected:
    void ReadStyleChildren(const pugi::xml_node& ANode, TWireComXmlReader& AReader);
    void SaveStyleChildren(pugi::xml_node ANode) const;

private:
    std::uint16_t FFlags = 0;
};

// A row or a column.
class TBaseMultiData : public TBaseDataEnable {
public:
    explicit TBaseMultiData(float AItemValue) : FItemValue(AItemValue) {}
    // The row's height or the column's width.
    float ItemValue() const { return FItemValue; }
    void SetItemValue(float AValue) { FItemValue = AValue; }
    bool IsInvalid() const { return FIsInvalid; }
    void SetIsInvalid(bool AValue) { FIsInvalid = AValue; }
    // Position in the grid, -1 once deleted.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int AValue) { FItemIndex = AValue; }

private:
    float FItemValue = 0;
    bool FIsInvalid = false;
    int FItemIndex = 0;
};

class TRowData : public TBaseMultiData {
public:
    explicit TRowData(float AHeight) : TBaseMultiData(AHeight) {}
    // The height follows the text.
    bool IsAutoHeight() const { return FIsAutoHeight; }
    void SetIsAutoHeight(bool AValue) { FIsAutoHeight = AValue; }
    // The interaction and page link of the row, owned by the component.
    TInteractiveEntry* Interactive() const { return FInteractive; }
    void SetInteractive(TInteractiveEntry* AValue) { FInteractive = AValue; }
    TWireLink* Link() const { return FLink; }
    void SetLink(TWireLink* AValue) { FLink = AValue; }

    void ReadFromXML(const pugi::xml_node& ANode) override;
    void SaveToXML(pugi::xml_node ANode) const override;

private:
    bool FIsAutoHeight = true;
    TInteractiveEntry* FInteractive = nullptr;
    TWireLink* FLink = nullptr;
};

class TColData : public TBaseMultiData {
public:
    explicit TColData(float AWidth) : TBaseMultiData(AWidth) {}
    void ReadFromXML(const pugi::xml_node& ANode) override;
    void SaveToXML(pugi::xml_node ANode) const override;
};

// Content and style of one cell.
class TCellData : public TBaseDataEnable {
public:
    using TNotifyEvent = std::function<void(TCellData* ASender)>;

    TCellData();
    ~TCellData() override;

    const TWireFontInfo& FontInfo() const { return *FFontInfo; }
    // For one change of the font: taking it counts as a change.
    TWireFontInfo& FontInfo()
    {
        Touch();
        return *FFontInfo;
    }
    QString Text() const { return FText; }
    // Stores the text and reports a text change.
    void SetText(const QString& AValue);
    // The height the text needs, margins included, as the cell's painter measures it.
    float TextHeight() const { return FTextHeight; }
    void SetTextHeight(float AValue)
    {
        FTextHeight = AValue;
        Touch();
    }
    // Cells read from the old form draw one border per side.
    bool IsOldVersion() const { return FIsOldVersion; }
    const TCellLine& OldBorderLine(TPosDirection ASide) const { return FOldLines[size_t(ASide)]; }

    // Fired on a change of the text or of what shapes it, while notifying is allowed.
    TNotifyEvent OnTextPropertyChange;
    bool IsNotifyAllowed() const { return FNotify; }
    void SetNotifyAllowed(bool AValue) { FNotify = AValue; }
    void DoTextPropertyChange();

    // The text and the text-shaping properties of another cell; the eight text flags on,
    // fill and borders untouched; one notification.
    void PasteTextFrom(const TCellData& AOther);

    void SetVariantProperty(const QString& AName, const QVariant& AValue) override;
    using TBaseData::SetVariantProperty;
    QVariant GetVariantProperty(const QString& AName) const override;
    void ReadFromXML(const pugi::xml_node& ANode) override;
    void SaveToXML(pugi::xml_node ANode) const override;
    // The children SaveToXML writes, as raw XML text.
    QString XmlFragment() const;

protected:
    void ResetCellData();

private:
    void ReadOldBorderLines(const pugi::xml_node& ANode, TWireComXmlReader& AReader);

    std::unique_ptr<TWireFontInfo> FFontInfo;
    QString FText;
    float FTextHeight = 30;
    bool FNotify = true;
    bool FIsOldVersion = false;
    std::array<TCellLine, 4> FOldLines; // by TPosDirection: left, right, up, down
};

// A cell placed in the grid: the rows and columns it spans, by reference.
class TCellWrapper : public TCellData {
public:
    TCellWrapper(TTableGrid* AGrid, TIndexRange AColRange, TIndexRange ARowRange);

    const std::vector<TRowData*>& Rows() const { return FRows; }
    const std::vector<TColData*>& Cols() const { return FCols; }
    TTableGrid* Grid() const { return FGrid; }

    // At least one of its rows and one of its columns is still in the grid.
    bool IsEnable() const;
    int RowCount() const;
    int ColCount() const;
    // The grid positions it covers; the zero rectangle when they are not contiguous.
    TIndexRect IndexBounds() const;
    // Its rectangle in table coordinates.
    QRectF Area() const;
    // Makes the spanned rows and columns contiguous again (a row inserted inside it joins).
    void ResetIndexBounds();
    // Merging: the cell loses (ClearSpan) or gains (AddSpan) positions.
    void ClearSpan();
    void AddSpan(TRowData* ARow, TColData* ACol);
    // Splitting: only the top row and the left column are kept.
    void KeepTopLeft();

    // The value shown, resolved through cell, rows, columns, table and the table's style.
    QVariant GetPropertyToShow(const QString& AName) const;
    QVariant GetVariantProperty(const QString& AName) const override;
    TAlphaColor BackColor() const { return GetPropertyToShow(tablenames::CellFillColor).toUInt(); }
    int FontSize() const { return GetPropertyToShow(tablenames::TextSize).toInt(); }
    THoriAlign TextHAlign() const { return THoriAlign(GetPropertyToShow(tablenames::TextAlign).toInt()); }
    TVertAlign TextVAlign() const { return TVertAlign(GetPropertyToShow(tablenames::TextVAlign).toInt()); }
    TAlphaColor TextColor() const { return GetPropertyToShow(tablenames::TextColor).toUInt(); }
    bool TextWordWrap() const { return GetPropertyToShow(tablenames::TextWordWrap).toBool(); }
    QString FontWeight() const { return FontInfo().WeightStyle(); }
    TFontStyles FontStyles() const { return FontInfo().FontStyle(); }
    QString FontFamily() const { return FontInfo().Family(); }
    bool BorderVisible() const { return GetPropertyToShow(tablenames::CellLineVisible).toBool(); }
    TAlphaColor BorderColor() const { return GetPropertyToShow(tablenames::CellLineColor).toUInt(); }
    float BorderLineWidth() const { return GetPropertyToShow(tablenames::CellLineWidth).toFloat(); }
    TWireStrokeDash BorderDashMode() const
    {
        return TWireStrokeDash(GetPropertyToShow(tablenames::CellLineDashMode).toInt());
    }
    qint64 EditIndex() const { return GetPropertyToShow(tablenames::EditIndex).toLongLong(); }

    // One side of the border; the points are the caller's to fill.
    TCellLine GetCellLine(TPosDirection ADirection) const;
    // What the cell shows (text and text look) as a new unplaced cell, flags off.
    std::unique_ptr<TCellData> CopyCellData() const;
    bool CompareWith(const QString& AName, const TCellWrapper* AOther) const;
    // Its "cell" element with its bounds, as raw XML text; kept until the cell or its
    // bounds change, so a table's content is taken again at the cost of its changed cells.
    const QString& XmlElement() const;
    // A retired cell keeps only its identity's worth: the kept element text goes.
    void DropXmlElement() const
    {
        FXmlElement = QString();
        FXmlElementVersion = ~quint64(0);
    }

private:
    void InheritFonts();
    mutable QString FXmlElement;
    mutable quint64 FXmlElementVersion = ~quint64(0);
    mutable TIndexRect FXmlElementBounds;

    std::vector<TRowData*> FRows;
    std::vector<TColData*> FCols;
    TTableGrid* FGrid = nullptr;
};

// The table layer, with the layout that the grid computes.
class TTableData : public TBaseDataEnable {
public:
    TTableStyle Style() const { return FStyle; }
    void SetStyle(TTableStyle AValue) { FStyle = AValue; }
    bool IsShow() const { return FIsShow && FIsParentShow; }
    void SetIsShow(bool AValue) { FIsShow = AValue; }
    void SetIsParentShow(bool AValue) { FIsParentShow = AValue; }
    QString Text() const { return FText; }
    void SetText(const QString& AValue) { FText = AValue; }

    // Layout results (Calculate).
    std::vector<float> RowHeights;
    std::vector<float> ColWidths;
    std::vector<float> RowsBottomY;
    std::vector<float> ColsRightX;
    std::vector<QRectF> RowBounds;
    std::vector<QRectF> ColBounds;
    std::vector<std::vector<QRectF>> CellBoundsMatrix;
    int RowCount = 0;
    int ColCount = 0;
    float TableWidth = 0;
    float TableHeight = 0;
    float TableMinHeight = 0;

    // The stored rectangle, or the zero rectangle for an index outside the lists.
    QRectF GetCellArea(int ARowIndex, int AColIndex) const;
    QRectF GetRowArea(int ARowIndex) const;
    QRectF GetColArea(int AColIndex) const;

private:
    TTableStyle FStyle = TTableStyle::tsNone;
    bool FIsShow = true;
    bool FIsParentShow = true;
    QString FText;
};

// The rows and columns of one table and their layout.
class TTableGrid {
public:
    // The most positions (rows times columns) a table may have; a stored table beyond it
    // is refused rather than allocated.
    static constexpr qint64 MaxPositions = 250000;

    // Three rows of 30 and three columns of 180.
    TTableGrid();
    ~TTableGrid();
    TTableGrid(const TTableGrid&) = delete;
    TTableGrid& operator=(const TTableGrid&) = delete;

    TTableData& TableData() { return FTableData; }
    const TTableData& TableData() const { return FTableData; }
    int RowCount() const { return int(FRows.size()); }
    int ColCount() const { return int(FCols.size()); }
    TRowData* GetRow(int AIndex) const;
    TColData* GetCol(int AIndex) const;
    const std::vector<std::unique_ptr<TRowData>>& Rows() const { return FRows; }
    const std::vector<std::unique_ptr<TColData>>& Cols() const { return FCols; }

    // The layout pass: sizes into positions and rectangles.
    void Calculate();
    // Structure edits; the layout stays stale until the caller rebuilds.
    bool DoInsertRow(int AIndex);
    bool DoInsertCol(int AIndex);
    bool DoDeleteRow(int AIndex);
    bool DoDeleteCol(int AIndex);

    // Raises when the element holds more rows times columns than MaxPositions.
    static void CheckStoredSize(const pugi::xml_node& ANode);
    void ReadFromXML(const pugi::xml_node& ANode);
    void SaveToXML(pugi::xml_node ANode) const;
    void ClearGrid();

private:
    TTableData FTableData;
    std::vector<std::unique_ptr<TRowData>> FRows;
    std::vector<std::unique_ptr<TColData>> FCols;
    // Deleted, kept alive: cells that spanned them may still point at them.
    std::vector<std::unique_ptr<TRowData>> FInvalidRows;
    std::vector<std::unique_ptr<TColData>> FInvalidCols;
};

// Every grid position to the one cell covering it.
class TMatrixCellsMap {
public:
    explicit TMatrixCellsMap(TTableGrid* AGrid);
    ~TMatrixCellsMap();
    TMatrixCellsMap(const TMatrixCellsMap&) = delete;
    TMatrixCellsMap& operator=(const TMatrixCellsMap&) = delete;

    TTableGrid* Grid() const { return FGrid; }
    // None for an index outside the matrix.
    TCellWrapper* GetCell(int ARowIndex, int AColIndex) const;
    int MatrixRowCount() const { return int(FMatrix.size()); }
    int MatrixColCount() const { return FMatrix.empty() ? 0 : int(FMatrix.front().size()); }
    const std::vector<std::unique_ptr<TCellWrapper>>& CurrentCells() const { return FCurrentCells; }
    int InvalidCellCount() const { return int(FInvalidCells.size()); }
    // Frees the retired cells. For the table alone, once nothing holds one any more: its
    // selection, its commands' cell lists, its painted cells and its text inputer let go first.
    void FreeRetiredCells() { FInvalidCells.clear(); }

    // The layout pass, then the matrix again.
    void ReBuild();
    void RebuildMatrix();
    // Merges the cells of the bounds into the one at its top-left corner.
    bool ComboCell(const TIndexRect& ABounds, bool AIsComboText);
    // Gives a merged cell's positions but its top-left one back to new cells.
    bool SplitCell(TCellWrapper* ACell);
    void ReadFromXML(const pugi::xml_node& ANode);

private:
    void InitDefaultCells();
    void PlaceCells();
    void FillEmptyPositions();
    void RetireAllCells();
    void Retire(std::unique_ptr<TCellWrapper> ACell);

    TTableGrid* FGrid = nullptr;
    std::vector<std::vector<TCellWrapper*>> FMatrix;
    std::vector<std::unique_ptr<TCellWrapper>> FCurrentCells;
    // Retired cells stay alive until the table frees them: a selection may still hold them.
    std::vector<std::unique_ptr<TCellWrapper>> FInvalidCells;
};
