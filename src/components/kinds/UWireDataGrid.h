#pragma once
// The data grid: a table drawn from its text, one line a row and one comma-separated field
// a cell. The first row is the header, whose cells may end in sort marks ("^", "v", "^v");
// "[]", "[x]", "()" and "(o)" cells show check box and radio glyphs; a last line in braces
// ("{4,2R,4R,2C}") gives the columns' shares of the width and their alignments. Every row
// carries its own page link and interaction entry.
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireTextComponent.h"

class TWireDataGrid : public TWireMultiLinksTextComponent {
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
    Q_PROPERTY(TRange* ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(TRange* DataGridHeaderHeight READ DataGridHeaderHeight WRITE SetDataGridHeaderHeight)
    Q_PROPERTY(bool IsShowHead READ IsShowHead WRITE SetIsShowHead)
    Q_PROPERTY(quint32 HeaderColor READ HeaderColor WRITE SetHeaderColor)
    Q_PROPERTY(quint32 HeaderTextColor READ HeaderTextColor WRITE SetHeaderTextColor)
    Q_PROPERTY(bool IsInterlace READ IsInterlace WRITE SetIsInterlace)
    Q_PROPERTY(quint32 InterlaceColor READ InterlaceColor WRITE SetInterlaceColor)
    Q_PROPERTY(bool ShowVLine READ ShowVLine WRITE SetShowVLine)
    Q_PROPERTY(bool ShowHLine READ ShowHLine WRITE SetShowHLine)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange* VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
public:
    // The sort mark at the end of a header cell.
    enum class TSortMark { None, Up, Down, Both };
    // A header cell's shown text and its sort mark.
    static TSortMark TakeSortMark(QString& AText);

    TWireDataGrid();
    ~TWireDataGrid() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    TRange* ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(const TRange* AValue);
    TRange* DataGridHeaderHeight() const { return FDataGridHeaderHeight.get(); }
    void SetDataGridHeaderHeight(const TRange* AValue);
    bool IsShowHead() const { return FShowHeader; }
    void SetIsShowHead(bool AValue);
    TAlphaColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TAlphaColor AValue);
    TAlphaColor HeaderTextColor() const { return FHeaderTextColor; }
    void SetHeaderTextColor(TAlphaColor AValue);
    bool IsInterlace() const { return FIsInterLace; }
    void SetIsInterlace(bool AValue);
    TAlphaColor InterlaceColor() const { return FInterlaceColor; }
    void SetInterlaceColor(TAlphaColor AValue);
    bool ShowVLine() const { return FShowVline; }
    void SetShowVLine(bool AValue);
    bool ShowHLine() const { return FShowHLine; }
    void SetShowHLine(bool AValue);
    TAlphaColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TAlphaColor AValue);
    TAlphaColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TAlphaColor AValue);

    // The rows' cells as the text gives them (the configuration line included).
    const std::vector<QStringList>& CellItems() const { return FCellItems; }
    int RowCount() const { return FRowCount; }
    int ColumnCount() const { return FColumnCount; }
    bool LastLineIsConfig() const { return FLstIsCfg; }
    // Per column: the measured width, the share in percent (0: the measured width is kept)
    // and the alignment letter of the configuration.
    const QList<int>& MeasuredCellWidths() const { return FCellWidth; }
    const QList<double>& ColumnScales() const { return FColumnScale; }
    const QStringList& CellAligns() const { return FCellAlignCfg; }
    // The column's drawn width at the component's current width.
    double ColumnWidth(int AColumn, bool AHeaderRow = false) const;
    // What the last paint laid out: column widths in percent of the width, row rectangles.
    const QList<double>& ColumnRatios() const { return FColumnRadio; }
    const QList<QRectF>& RowRects() const { return FRowRatio; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetPropInitiaToInspector() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoSetText(const QString& AValue) override;
    void DoMeasureText() override;
    void DrawComponent(QPainter& ACanvas) override;
    // The drawing sets the rows' hot areas.
    void UpdateDefaultLinkArea() override {}

private:
    double Margin() const;
    double GlyphSize() const;
    double ScrollBarWidth() const;
    double BodyRowHeight(int ARow) const;
    double HeaderRowHeight() const;
    void ApplyConfigLine(const QString& ALine);
    // The rows from the top, then steps of the item height, down to the bottom: index, top, height.
    void WalkRowsToBottom(double AHeaderHeight, const std::function<void(int, double, double)>& AVisit) const;
    template <typename T>
    void ChangeAndRepaint(T& AField, T AValue)
    {
        if (AField != AValue) {
            AField = AValue;
            Repaint();
        }
    }
    void DrawInterlace(QPainter& ACanvas, double AHeaderHeight);
    void DrawHorizontalLines(QPainter& ACanvas, double AHeaderHeight);
    void DrawVerticalLines(QPainter& ACanvas);
    void DrawCell(QPainter& ACanvas, int ARow, int AColumn, double AX, double AY, double AWidth, double AHeight);
    void DrawHeaderCell(QPainter& ACanvas, int AColumn, double AX, double AWidth, double AHeight);
    // A glyph cell's glyph in the box; false when the text is no glyph.
    bool DrawGlyphText(QPainter& ACanvas, const QString& AText, const QRectF& ABox) const;
    THoriAlign ColumnAlign(int AColumn) const;

    std::unique_ptr<TRange> FItemHeight;
    std::unique_ptr<TRange> FDataGridHeaderHeight;
    bool FShowHeader = true;
    TAlphaColor FHeaderColor = 0xFF999999;
    TAlphaColor FHeaderTextColor = 0xFF000000;
    bool FIsInterLace = true;
    TAlphaColor FInterlaceColor = 0xFFEEEEEE;
    bool FShowVline = true;
    bool FShowHLine = false;
    TAlphaColor FSeparatorColor = 0xFF666666;
    TAlphaColor FSelectedTextColor = 0xFF000000;

    std::vector<QStringList> FCellItems;
    int FRowCount = 0;
    int FColumnCount = 0;
    QList<int> FCellWidth;
    QList<int> FRowHeight;
    int FTextMeasureWidth = 0;
    bool FLstIsCfg = false;
    QList<double> FColumnScale;
    int FLockCellWidth = 0;
    QStringList FCellAlignCfg;
    QList<double> FColumnRadio;
    QList<QRectF> FRowRatio;
    // The rows were measured since the text last changed.
    bool FIsAllow = false;
};
