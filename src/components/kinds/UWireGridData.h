#pragma once
// Two small helpers of the kinds that lay out text items: a grid of cells filled from an
// item list in a number of columns, and a text drawn as a row of password dots.
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "Libs/KvLib/UKvGraphics.h"

class QPainter;

// A grid of cells held as a list of rows; rows may have different lengths.
class TGridData {
public:
    // Fill row by row (left to right, then the next row) or column by column (top to
    // bottom, then the next column). The first name is spelled as stored.
    enum class TDataFitMode { dfLefRight, dfTopBottom };

    TGridData() = default;
    TGridData(const TGridData&) = delete;
    TGridData& operator=(const TGridData&) = delete;

    int RowCount() const { return int(FRows.size()); }
    // The length of the longest row.
    int ColumnCount() const;
    void Clear() { FRows.clear(); }

    // Lays the values out in AColumnCount columns. A missing list does nothing; a column
    // count of 0 or less raises "Incorrect ColumnCount" and leaves the grid as it was.
    void FitData(const QStringList* AValue, int AColumnCount, TDataFitMode AFitMode);
    void FitData(const QVariantList* AValue, int AColumnCount, TDataFitMode AFitMode);

    // A copy of the cell; an invalid variant outside the data. A negative index raises.
    QVariant GetCell(int ARow, int AColumn) const;
    // A row at or past the end appends exactly one row (rows are filled in order); a column
    // past the end of the row pads it with invalid variants.
    void SetCell(int ARow, int AColumn, const QVariant& AValue);
    // The row itself (owned by the grid); null past the end. A negative index raises.
    QVariantList* GetRow(int ARow);
    const QVariantList* GetRow(int ARow) const;
    // The column's value from every row (invalid for short rows); null at or past
    // ColumnCount.
    std::unique_ptr<QVariantList> GetColumn(int AColumn) const;

    // {"rows": [[cell, ...], ...]}; cells as JSON values, invalid ones as null.
    QJsonObject AsJSONObject() const;
    QString AsJSON(bool AIndent = false) const;

private:
    static void CheckIndex(int AIndex);
    std::vector<std::unique_ptr<QVariantList>> FRows;
};

// Draws the text as one dot per character in the painter's pen colour (the colour text is
// drawn in), at the opacity, aligned in the rectangle. Dots that would pass the right edge
// are not drawn, dots left of the left edge are skipped.
void DrawPasswordDots(QPainter& ACanvas, const QRectF& ARect, const QString& AText, TTextAlign AAlign, double AOpacity);
