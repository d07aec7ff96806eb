#pragma once
// The property vocabulary that every layer of a table (table, row, column, cell) shares,
// its defaults and flags, the index-range texts of the table's XML form, and the small
// types the table's editing overlay passes around.
#include <QPointF>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <utility>

#include "Tavren/UWireTypes.h"

// The named properties every layer holds, in slot order; names outside them are stored
// beside them without default or flag.
enum class TTableProp : int {
    TextSize,
    TextFontFamily,
    TextWordWrap,
    FontWeightStyle,
    CellFillColor,
    TextColor,
    TextAlign,
    TextVAlign,
    TextFontStyles,
    CellLineColor,
    CellLineDashMode,
    CellLineVisible,
    CellLineWidth,
};
inline constexpr int TableSlotCount = 13;

// The enable flags of a layer, one bit each, in the order the layers declare them.
enum class TTableFlag : std::uint16_t {
    BackColor = 1u << 0,
    FontSize = 1u << 1,
    TextHAlign = 1u << 2,
    TextVAlign = 1u << 3,
    TextColor = 1u << 4,
    TextWordWrap = 1u << 5,
    FontFamily = 1u << 6,
    FontWeight = 1u << 7,
    FontStyles = 1u << 8,
    BorderVisible = 1u << 9,
    BorderColor = 1u << 10,
    BorderLineWidth = 1u << 11,
    BorderDashMode = 1u << 12,
    EditIndex = 1u << 13,
};
inline constexpr std::uint16_t TableAllFlags = 0x3FFF;
inline constexpr std::uint16_t TableBorderFlags = 0x1E00;

namespace tablenames {
inline const QString TextSize = QStringLiteral("TextSize");
inline const QString TextFontFamily = QStringLiteral("TextFontFamily");
inline const QString TextWordWrap = QStringLiteral("TextWordWrap");
inline const QString FontWeightStyle = QStringLiteral("FontWeightStyle");
inline const QString CellFillColor = QStringLiteral("CellFillColor");
inline const QString TextColor = QStringLiteral("TextColor");
inline const QString TextAlign = QStringLiteral("TextAlign");
inline const QString TextVAlign = QStringLiteral("TextVAlign");
inline const QString TextFontStyles = QStringLiteral("TextFontStyles");
inline const QString CellLineColor = QStringLiteral("CellLineColor");
inline const QString CellLineDashMode = QStringLiteral("CellLineDashMode");
inline const QString CellLineVisible = QStringLiteral("CellLineVisible");
inline const QString CellLineWidth = QStringLiteral("CellLineWidth");
inline const QString CellWidth = QStringLiteral("CellWidth");
inline const QString CellHeight = QStringLiteral("CellHeight");
inline const QString EditIndex = QStringLiteral("editIndex");
inline const QString Text = QStringLiteral("Text");
} // namespace tablenames

// Where a name lives in a layer: its slot (-1 outside the vocabulary's stored thirteen) and
// its flag (0 for none).
struct TTablePropInfo {
    int Slot = -1;
    std::uint16_t Flag = 0;
};

// One side of a cell's border.
struct TCellLine {
    QPointF StartPoint;
    QPointF EndPoint;
    bool IsShow = true;
    TAlphaColor Color = 0xFFC5C5C5;
    TWireStrokeDash DashMode = TWireStrokeDash::SdSolid;
    float Thinckness = 1;
};
inline constexpr TCellLine DefaultCellLine{};

// What the overlay's buttons and menus ask of the table.
enum class TEditAction {
    eaPrependRow,
    eaAppendRow,
    eaPrepend3Rows,
    eaAppend3Rows,
    eaRemoveRow,
    eaPrependColumn,
    eaAppendColumn,
    eaPrepend3Columns,
    eaAppend3Columns,
    eaRemoveColumn,
    eaCutText,
    eaCopyText,
    eaPasteText,
    eaComboCell,
    eaSplitCell,
    eaNone
};
enum class TBarItemMode { imRow, imColumn };
struct TMenuItemConfig {
    TEditAction Action = TEditAction::eaNone;
    QString Text;
};

// A first and last index, both included.
using TIndexRange = std::pair<int, int>;

// A rectangle of grid positions, edges included: Left and Right are columns, Top and
// Bottom rows. Width and Height count steps (Right - Left), so one position is 0 by 0.
struct TIndexRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsZero() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
    // Inside with the right and bottom edges excluded.
    bool ContainsHalfOpen(int ACol, int ARow) const
    {
        return ACol >= Left && ACol < Right && ARow >= Top && ARow < Bottom;
    }
    friend bool operator==(const TIndexRect&, const TIndexRect&) = default;
};

class TTableUtils {
public:
    TTableUtils() = delete;
    static TTablePropInfo PropInfo(const QString& AName);
    // The built-in default of a name; AValue is left as passed for a name without one.
    static void GetDefaultProperty(const QString& AName, QVariant& AValue);
    static QVariant GetDefaultProperty(const QString& AName)
    {
        QVariant v;
        GetDefaultProperty(AName, v);
        return v;
    }
    // The value every new layer holds for a slot.
    static QVariant InitialValue(int ASlot);
    // Names whose change alters the height a cell's text needs.
    static bool IsTextHeightProp(const QString& AName);
    // "first,last" into a range; anything but two integers gives (0, 0).
    static TIndexRange GetIndexRange(const QString& AText);
    static TIndexRange GetIndexRange(int AIndex) { return {AIndex, AIndex}; }
    // "top,bottom" and "left,right" of index bounds.
    static QString RectToRowRangeStr(const TIndexRect& ABounds);
    static QString RectToColRangeStr(const TIndexRect& ABounds);
};
