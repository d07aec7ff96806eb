/*
 * Keeps cell values in separately owned rows of uneven length and reads them back by cell, row,
 * column or as JSON; a separate function paints a text as dots. FitData turns a flat list into
 * cells through SetCell, in an order that brings up each new row right after the last one. SetCell
 * depends on that order because it adds one row at a time. Reads past the data give an invalid
 * variant or null instead of growing the grid.
 */
#include "components/kinds/UWireGridData.h"

#include "Tavren/Tavren.Error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <nlohmann/json.hpp>

int TGridData::ColumnCount() const
{
    int n = 0;
    for (const auto& row : FRows)
        n = std::max(n, int(row->size()));
    return n;
}

// Rejects negative indexes only. The upper end is left to the callers, because a read past it has
// an empty answer and a write there grows the grid.
void TGridData::CheckIndex(int AIndex)
{
    if (AIndex < 0)
        throw std::out_of_range("List index out of bounds (" + std::to_string(AIndex) + ")");
}

void TGridData::FitData(const QStringList* AValue, int AColumnCount, TDataFitMode AFitMode)
{
    if (!AValue)
        return;
    QVariantList values;
    values.reserve(AValue->size());
    for (const QString& s : *AValue)
        values.append(QVariant(s));
    FitData(&values, AColumnCount, AFitMode);
}

void TGridData::FitData(const QVariantList* AValue, int AColumnCount, TDataFitMode AFitMode)
{
    if (!AValue)
        return;
    // Checked before Clear, so a refused column count leaves the old cells in place.
    if (AColumnCount <= 0)
        throw Exception(QStringLiteral("Incorrect ColumnCount"));
    Clear();
    const int n = int(AValue->size());
    // Rounds up: 7 values in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (n + AColumnCount - 1) / AColumnCount;
    int next = 0;
    // With 7 values in 3 columns the columns take 3, 3 and 1 values. With 4 values in 3 columns
    // there are 2 rows, the third column gets nothing, and ColumnCount then returns 2.
    if (AFitMode == TDataFitMode::dfTopBottom) {
        // The first column makes the rows in order; later columns fill them.
        for (int c = 0; c < AColumnCount && next < n; ++c)
            for (int r = 0; r < rows && next < n; ++r)
                SetCell(r, c, AValue->at(next++));
        return;
    }
    for (int r = 0; r < rows && next < n; ++r)
        for (int c = 0; c < AColumnCount && next < n; ++c)
            SetCell(r, c, AValue->at(next++));
}

QVariant TGridData::GetCell(int ARow, int AColumn) const
{
    CheckIndex(ARow);
    CheckIndex(AColumn);
    if (ARow >= RowCount())
        return QVariant();
    const QVariantList& row = *FRows[size_t(ARow)];
    return AColumn < row.size() ? row.at(AColumn) : QVariant();
}

void TGridData::SetCell(int ARow, int AColumn, const QVariant& AValue)
{
    CheckIndex(ARow);
    CheckIndex(AColumn);
    QVariantList* row = nullptr;
    // With 2 rows present, a write to row 5 lands in the new row 2, so callers must fill rows in
    // sequence.
    if (ARow >= RowCount()) {
        FRows.push_back(std::make_unique<QVariantList>());
        row = FRows.back().get();
    } else {
        row = FRows[size_t(ARow)].get();
    }
    if (AColumn >= row->size()) {
        // A row of 1 cell written at column 3 first gets two invalid cells, so the value ends up
        // at index 3.
        while (row->size() < AColumn)
            row->append(QVariant());
        row->append(AValue);
    } else {
        (*row)[AColumn] = AValue;
    }
}

QVariantList* TGridData::GetRow(int ARow)
{
    CheckIndex(ARow);
    return ARow < RowCount() ? FRows[size_t(ARow)].get() : nullptr;
}

const QVariantList* TGridData::GetRow(int ARow) const
{
    return const_cast<TGridData*>(this)->GetRow(ARow);
}

std::unique_ptr<QVariantList> TGridData::GetColumn(int AColumn) const
{
    // A negative column gives null here, unlike GetCell, which raises.
    if (AColumn < 0 || AColumn >= ColumnCount())
        return nullptr;
    auto column = std::make_unique<QVariantList>();
    for (const auto& row : FRows)
        column->append(AColumn < row->size() ? row->at(AColumn) : QVariant());
    return column;
}

QJsonObject TGridData::AsJSONObject() const
{
    QJsonArray rows;
    for (const auto& row : FRows) {
        QJsonArray cells;
        for (const QVariant& v : *row)
            cells.append(v.isValid() ? QJsonValue::fromVariant(v) : QJsonValue());
        rows.append(cells);
    }
    QJsonObject o;
    o.insert(QStringLiteral("rows"), rows);
    return o;
}

QString TGridData::AsJSON(bool AIndent) const
{
    return QString::fromUtf8(
        QJsonDocument(AsJSONObject()).toJson(AIndent ? QJsonDocument::Indented : QJsonDocument::Compact));
}

void DrawPasswordDots(QPainter& ACanvas, const QRectF& ARect, const QString& AText, TTextAlign AAlign, double AOpacity)
{
    const int n = int(AText.size());
    if (n == 0)
        return;
    // Dots are spaced at half the font size: size 12 gives a step of 6, made of a dot 5 wide and a
    // gap of 1.
    const int d = RoundEven(FontSizeOf(ACanvas.font()) / 2.0);
    if (d <= 1)
        return;
    const double total = double(n) * d;
    double left = ARect.left();
    if (AAlign == TTextAlign::Center)
        left = ARect.left() + (ARect.width() - total) / 2;
    else if (AAlign == TTextAlign::Trailing)
        left = ARect.right() - total;
    const double top = ARect.top() + (ARect.height() - d) / 2;
    // Whole pixels, so every dot looks the same.
    QRectF box(RoundEven(left), RoundEven(top), d - 1, d - 1);
    ACanvas.save();
    ACanvas.setOpacity(ACanvas.opacity() * AOpacity);
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    // The pen's colour has to be read before the next line, which replaces the pen.
    ACanvas.setBrush(ACanvas.pen().color());
    ACanvas.setPen(Qt::NoPen);
    // Stops at the first dot past the right edge. Centred or trailing text wider than the
    // rectangle starts left of it, so those first dots are stepped over without drawing.
    for (int i = 0; i < n && box.right() <= ARect.right(); ++i) {
        if (box.left() >= ARect.left())
            ACanvas.drawEllipse(box);
        box.translate(box.width() + 1, 0);
    }
    ACanvas.restore();
}
