/*
 * Maps property names to a storage slot and an enable flag, supplies default values, and converts
 * between index ranges and their text form. The name table is built once and then only read; the
 * slot found there leads on to the initial value. Names without a slot, such as the cell sizes and
 * the edit index, have their defaults handled separately.
 */
#include "components/table/UTableUtils.h"

#include <QHash>
#include <QStringList>

#include "components/model/UWireComModels.h"

namespace {


// Built on the first call and kept for the life of the program. A new stored property needs an
// entry here as well as a case in InitialValue, or its default comes out invalid.
const QHash<QString, TTablePropInfo>& Vocabulary()
{
    using F = TTableFlag;
    static const QHash<QString, TTablePropInfo> table = [] {
        const auto f = [](F AFlag) { return std::uint16_t(AFlag); };
        QHash<QString, TTablePropInfo> h;
        h.insert(tablenames::TextSize, {int(TTableProp::TextSize), f(F::FontSize)});
        h.insert(tablenames::TextFontFamily, {int(TTableProp::TextFontFamily), f(F::FontFamily)});
        h.insert(tablenames::TextWordWrap, {int(TTableProp::TextWordWrap), f(F::TextWordWrap)});
        h.insert(tablenames::FontWeightStyle, {int(TTableProp::FontWeightStyle), f(F::FontWeight)});
        h.insert(tablenames::CellFillColor, {int(TTableProp::CellFillColor), f(F::BackColor)});
        h.insert(tablenames::TextColor, {int(TTableProp::TextColor), f(F::TextColor)});
        h.insert(tablenames::TextAlign, {int(TTableProp::TextAlign), f(F::TextHAlign)});
        h.insert(tablenames::TextVAlign, {int(TTableProp::TextVAlign), f(F::TextVAlign)});
        h.insert(tablenames::TextFontStyles, {int(TTableProp::TextFontStyles), f(F::FontStyles)});
        h.insert(tablenames::CellLineColor, {int(TTableProp::CellLineColor), f(F::BorderColor)});
        h.insert(tablenames::CellLineDashMode, {int(TTableProp::CellLineDashMode), f(F::BorderDashMode)});
        h.insert(tablenames::CellLineVisible, {int(TTableProp::CellLineVisible), f(F::BorderVisible)});
        h.insert(tablenames::CellLineWidth, {int(TTableProp::CellLineWidth), f(F::BorderLineWidth)});
        // The edit index has a flag but no slot, so its slot is -1 and GetDefaultProperty reaches
        // it by name.
        h.insert(tablenames::EditIndex, {-1, f(F::EditIndex)});
        return h;
    }();
    return table;
}

} // namespace

TTablePropInfo TTableUtils::PropInfo(const QString& AName)
{
    // An unknown name yields a default-constructed record, slot -1 and flag 0, rather than an
    // error.
    return Vocabulary().value(AName);
}

QVariant TTableUtils::InitialValue(int ASlot)
{
    // A slot outside the enum, -1 included, matches no case and ends in an invalid QVariant.
    switch (TTableProp(ASlot)) {
    case TTableProp::TextSize: return 12;
    case TTableProp::TextFontFamily: return QString();
    case TTableProp::TextWordWrap: return true;
    case TTableProp::FontWeightStyle: return QString();
    case TTableProp::CellFillColor: return quint32(0xFFFFFFFF);
    case TTableProp::TextColor: return quint32(0xFF000000);
    case TTableProp::TextAlign: return int(THoriAlign::HaCenter);
    case TTableProp::TextVAlign: return int(TVertAlign::VaMiddle);
    case TTableProp::TextFontStyles: return QStringLiteral("[]");
    case TTableProp::CellLineColor: return quint32(0xFFC5C5C5);
    case TTableProp::CellLineDashMode: return int(TWireStrokeDash::SdSolid);
    case TTableProp::CellLineVisible: return true;
    case TTableProp::CellLineWidth: return 1.0;
    }
    return {};
}

void TTableUtils::GetDefaultProperty(const QString& AName, QVariant& AValue)
{
    const TTablePropInfo info = PropInfo(AName);
    // The font family has to be tested before the general slot branch: its initial value is an
    // empty string, while the default reported here is the family the model manager gives at the
    // time of the call.
    if (info.Slot == int(TTableProp::TextFontFamily)) {
        AValue = TWireComModelManager::Instance().FontFamily();
    } else if (info.Slot >= 0) {
        AValue = InitialValue(info.Slot);
    } else if (AName == tablenames::CellWidth) {
        AValue = 180.0;
    } else if (AName == tablenames::CellHeight) {
        AValue = 30.0;
    } else if (AName == tablenames::EditIndex) {
        AValue = qint64(0);
    }
}

// Colours, alignment and borders are left out, so a change to them does not count as altering the
// text height.
bool TTableUtils::IsTextHeightProp(const QString& AName)
{
    return AName == tablenames::Text || AName == tablenames::TextFontFamily || AName == tablenames::TextSize
        || AName == tablenames::TextWordWrap || AName == tablenames::TextFontStyles
        || AName == tablenames::FontWeightStyle;
}

// Spaces around the numbers are allowed, so " 2 , 5 " gives (2, 5). The failure result (0, 0)
// looks the same as a valid "0,0", and the order is not checked: "5,2" gives (5, 2).
TIndexRange TTableUtils::GetIndexRange(const QString& AText)
{
    const QStringList parts = AText.split(QLatin1Char(','));
    if (parts.size() != 2)
        return {0, 0};
    bool ok1 = false, ok2 = false;
    const int first = parts[0].trimmed().toInt(&ok1);
    const int second = parts[1].trimmed().toInt(&ok2);
    if (!ok1 || !ok2)
        return {0, 0};
    return {first, second};
}

// For a rectangle with left 1, top 0, right 3 and bottom 2 this gives "0,2", and the column
// version below gives "1,3". GetIndexRange reads both forms back.
QString TTableUtils::RectToRowRangeStr(const TIndexRect& ABounds)
{
    return QString::number(ABounds.Top) + QLatin1Char(',') + QString::number(ABounds.Bottom);
}

QString TTableUtils::RectToColRangeStr(const TIndexRect& ABounds)
{
    return QString::number(ABounds.Left) + QLatin1Char(',') + QString::number(ABounds.Right);
}
