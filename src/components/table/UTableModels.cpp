/*
 * Models a table as layers of style (table, rows, columns, cells) over a grid, and moves it to and
 * from XML. The grid owns the rows and columns and turns their sizes into positions and indexes.
 * Cells hold pointers to rows and columns instead of numbers, so they follow them when others are
 * inserted or deleted. A matrix maps each position to the cell covering it and is rebuilt from the
 * cell list after a change; Calculate must have run first, since cells find their place by the
 * indexes it sets. Deleted rows and retired cells are kept aside because others may still point at
 * them.
 */
#include "components/table/UTableModels.h"

#include <cmath>

#include "Libs/KvComs/UKvRoutines.h"
#include "PCommon/Consts/UEnumStrUtils.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireTextComponent.h"

namespace {

// The index is not checked, so callers stay within 0 to TableSlotCount - 1. The list must hold a
// name for each slot: too few would compile, leave null pointers at the end of the array and crash
// here on the dereference.
const QString& SlotName(int ASlot)
{
    static const std::array<const QString*, TableSlotCount> names = {
        &tablenames::TextSize, &tablenames::TextFontFamily, &tablenames::TextWordWrap,
        &tablenames::FontWeightStyle, &tablenames::CellFillColor, &tablenames::TextColor,
        &tablenames::TextAlign, &tablenames::TextVAlign, &tablenames::TextFontStyles,
        &tablenames::CellLineColor, &tablenames::CellLineDashMode, &tablenames::CellLineVisible,
        &tablenames::CellLineWidth};
    return *names[size_t(ASlot)];
}

// These four names are the ones whose change also records an edit index, see the three-argument
// SetVariantProperty.
bool IsBorderName(const QString& AName)
{
    return AName == tablenames::CellLineVisible || AName == tablenames::CellLineWidth
        || AName == tablenames::CellLineColor || AName == tablenames::CellLineDashMode;
}

const QString TableCellTypeID = QStringLiteral("TableCell");

// Rows and columns from a file must have a size the layout can work with.
float SaneItemSize(double AValue, float ADefault, const char* AWhat)
{
    // Accepts sizes above 0 and up to 1e6 inclusive. NaN, infinity, 0 and negatives fall through
    // to the default with a warning: a stored row height of -5 loads as 30, while 0.5 is kept.
    if (std::isfinite(AValue) && AValue > 0 && AValue <= 1e6)
        return float(AValue);
    TLogger::GetInstance()->Warn(QStringLiteral("Table: a %1 of %2 read as %3")
                                     .arg(QLatin1String(AWhat), FloatToStrInv(AValue), FloatToStrInv(ADefault)));
    return ADefault;
}

int CountChildren(const pugi::xml_node& AParent, const char* AName)
{
    int n = 0;
    for (pugi::xml_node c = AParent.child(AName); c; c = c.next_sibling(AName))
        ++n;
    return n;
}

} // namespace

// ---- TBaseData ----

TBaseData::TBaseData()
{
    // The slots are filled directly, not through SetVariantProperty, so the starting values do not
    // count as changes.
    for (int i = 0; i < TableSlotCount; ++i)
        FSlots[size_t(i)] = TTableUtils::InitialValue(i);
}

TBaseData::~TBaseData() = default;

// The left and top edges belong to the area, the right and bottom ones do not. Neighbours
// therefore never both claim a shared edge: with rows 30 high, y = 30 lies in the second row and
// not in the first.
bool TBaseData::Contains(double AX, double AY) const
{
    return AX >= FAreaBound.left() && AX < FAreaBound.right() && AY >= FAreaBound.top() && AY < FAreaBound.bottom();
}

// Takes a point relative to the top-left corner of the area: with an area starting at (180, 30),
// the point (5, 5) becomes (185, 35).
QPointF TBaseData::LocalToAbsolute(double AX, double AY) const
{
    return {FAreaBound.left() + AX, FAreaBound.top() + AY};
}

// A value goes to one of three places: its fixed slot, the edit index field, or the FOther map for
// names that have neither. An unknown name is thus kept rather than refused, and each call counts
// as a change even when the value is the same.
void TBaseData::SetVariantProperty(const QString& AName, const QVariant& AValue)
{
    const TTablePropInfo info = TTableUtils::PropInfo(AName);
    if (info.Slot >= 0)
        FSlots[size_t(info.Slot)] = AValue;
    else if (AName == tablenames::EditIndex)
        FEditIndex = AValue.toLongLong();
    else
        FOther.insert(AName, AValue);
    Touch();
}

void TBaseData::SetVariantProperty(const QString& AName, const QVariant& AValue, qint64 AEditIndex)
{
    SetVariantProperty(AName, AValue);
    // For names other than the four border ones the given edit index is ignored, so a change of
    // text or colour leaves the stored one alone.
    if (IsBorderName(AName))
        SetEditIndex(AEditIndex);
}

// Looks in the same three places as the setter. A name that was never stored falls back to its
// default, so the caller cannot tell from the result whether it had been set.
QVariant TBaseData::GetVariantProperty(const QString& AName) const
{
    if (AName == tablenames::EditIndex)
        return FEditIndex;
    const TTablePropInfo info = TTableUtils::PropInfo(AName);
    if (info.Slot >= 0)
        return FSlots[size_t(info.Slot)];
    const auto it = FOther.constFind(AName);
    if (it != FOther.constEnd())
        return *it;
    return TTableUtils::GetDefaultProperty(AName);
}

void TBaseData::ReadFromXML(const pugi::xml_node&) {}

void TBaseData::SaveToXML(pugi::xml_node) const {}

bool TBaseData::ComparePropertyWith(const QString& AName, const TBaseData* AOther) const
{
    return AOther && UndoValuesEqual(GetVariantProperty(AName), AOther->GetVariantProperty(AName));
}

// Lists the slot names first and then the extra names this object holds. The edit index is not
// among them, so whoever copies by this list has to carry it over separately, as CopyDataFrom
// does.
QStringList TBaseData::PropertyNames() const
{
    QStringList names;
    names.reserve(TableSlotCount + FOther.size());
    for (int i = 0; i < TableSlotCount; ++i)
        names.append(SlotName(i));
    names.append(FOther.keys());
    return names;
}

// ---- TBaseDataEnable ----

void TBaseDataEnable::SetFlag(TTableFlag AFlag, bool AValue)
{
    std::uint16_t bits = std::uint16_t(AFlag);
    // A border flag takes the EditIndex flag with it in both directions. Clearing BorderColor
    // therefore also clears EditIndex, even while BorderVisible is still set; code that sets
    // several flags must set EditIndex last if it wants its own value to hold.
    if (bits & TableBorderFlags)
        bits |= std::uint16_t(TTableFlag::EditIndex);
    if (AValue)
        FFlags |= bits;
    else
        FFlags &= std::uint16_t(~bits);
    Touch();
}

// Names without a flag are passed over silently, and IsPropertyEnable answers false for them.
void TBaseDataEnable::SetPropertyEnable(const QString& AName, bool AValue)
{
    const TTablePropInfo info = TTableUtils::PropInfo(AName);
    if (info.Flag)
        SetFlag(TTableFlag(info.Flag), AValue);
}

bool TBaseDataEnable::IsPropertyEnable(const QString& AName) const
{
    const TTablePropInfo info = TTableUtils::PropInfo(AName);
    return info.Flag && IsFlag(TTableFlag(info.Flag));
}

void TBaseDataEnable::CopyDataFrom(const TBaseDataEnable& AOther)
{
    // The names come from this layer, not from the other one: the slots plus the extra names
    // already held here. The flags are copied as a whole afterwards, so the values arrive whether
    // or not the source had them enabled.
    for (const QString& name : PropertyNames())
        SetVariantProperty(name, AOther.GetVariantProperty(name));
    FFlags = AOther.FFlags;
    SetEditIndex(AOther.GetEditIndex()); // also counts the change of the flags
}

void TBaseDataEnable::ReadFromXML(const pugi::xml_node& ANode)
{
    TWireComXmlReader reader(TableCellTypeID);
    reader.SetComXmlNode(ANode);
    ReadStyleChildren(ANode, reader);
}

// Works in two passes: first each value is stored, with the reader's default where the file has
// none, then the flags are set from which children really hold text. A value can thus be present
// with its flag off, and the layers below it still show through.
void TBaseDataEnable::ReadStyleChildren(const pugi::xml_node& ANode, TWireComXmlReader& AReader)
{
    using namespace tablenames;
    TWireComXmlReader::TChildList children(AReader);
    // Colours are kept as unsigned 32-bit values, the type the writer asks for with toUInt.
    const auto colour = [&](const char* AChild) {
        return QVariant(quint32(AReader.ReadXmlInteger(QLatin1String(AChild))));
    };
    SetVariantProperty(CellLineVisible, AReader.ReadXmlBoolean(QStringLiteral("cellBorderVisible")));
    // The child names here must match those in SaveStyleChildren letter for letter, odd spelling
    // included, or the value would be lost between saving and loading. The width is read as an
    // integer, as the writer rounds it to one.
    SetVariantProperty(CellLineWidth, double(AReader.ReadXmlInteger(QStringLiteral("cellBorderThinckness"))));
    SetVariantProperty(CellLineColor, colour("cellBorderColor"));
    SetVariantProperty(CellLineDashMode,
                       int(StrToStrokeDash(AReader.ReadXmlString(QStringLiteral("cellBorderDashMode")))));
    SetVariantProperty(CellFillColor, colour("backColor"));
    SetVariantProperty(TextSize, int(AReader.ReadXmlInteger(QStringLiteral("fontSize"))));
    SetVariantProperty(TextAlign, int(StrToHoriAlign(AReader.ReadXmlString(QStringLiteral("textHAlign")))));
    SetVariantProperty(TextVAlign, int(StrToVertAlign(AReader.ReadXmlString(QStringLiteral("textVAlign")))));
    SetVariantProperty(TextColor, colour("textColor"));
    SetVariantProperty(TextWordWrap, AReader.ReadXmlBoolean(QStringLiteral("textWordWrap")));
    const QString styles = AReader.ReadXmlString(QStringLiteral("textStyles"));
    StrToFontStyles(styles); // a name that is no style fails the read here, for every layer
    SetVariantProperty(TextFontStyles, styles);
    SetVariantProperty(TextFontFamily, UrlDecodeSafe(AReader.ReadXmlString(QStringLiteral("fontFamily"))));
    // A weight is written for every layer, empty where none was set; it reads back as it was
    // written (the reader's default, "Regular", would make the layer read back differ from
    // the one written).
    SetVariantProperty(FontWeightStyle, UrlDecodeSafe(ReadXmlChildText(ANode, "fontWeight")));
    SetEditIndex(AReader.ReadXmlInteger(QStringLiteral("editIndex")));

    // A child that exists but is empty counts as absent. The writer puts out the font children
    // even when they are empty, so their mere existence says nothing about the flag.
    const auto present = [&](const char* AChild) {
        const pugi::xml_node c = ANode.child(AChild);
        return c && *c.text().get() != '\0';
    };
    using F = TTableFlag;
    // The order matters at the end: setting or clearing a border flag drags EditIndex along, so
    // editIndex has to come after the four border entries. Placed earlier, its flag would end up
    // following whichever border entry came last.
    const std::pair<const char*, F> flags[] = {
        {"fontWeight", F::FontWeight},       {"fontFamily", F::FontFamily},
        {"textStyles", F::FontStyles},       {"cellBorderVisible", F::BorderVisible},
        {"cellBorderThinckness", F::BorderLineWidth}, {"cellBorderColor", F::BorderColor},
        {"cellBorderDashMode", F::BorderDashMode}, {"backColor", F::BackColor},
        {"fontSize", F::FontSize},           {"textHAlign", F::TextHAlign},
        {"textVAlign", F::TextVAlign},       {"textColor", F::TextColor},
        {"textWordWrap", F::TextWordWrap},   {"editIndex", F::EditIndex},
    };
    for (const auto& [child, flag] : flags)
        SetFlag(flag, present(child));
}

void TBaseDataEnable::SaveToXML(pugi::xml_node ANode) const
{
    SaveStyleChildren(ANode);
}

// Most values are written only when their flag is on, so a layer stores what it sets itself and a
// later read leaves the other flags off. Family, weight and styles are the exception and are
// written whatever their flags say.
void TBaseDataEnable::SaveStyleChildren(pugi::xml_node ANode) const
{
    using namespace tablenames;
    const auto number = [&](const QString& AName) { return QString::number(GetVariantProperty(AName).toLongLong()); };
    // Written as an unsigned decimal: 0xFFEEEEEE becomes 4293848814, where a signed 32-bit
    // conversion would give a negative number.
    const auto colour = [&](const QString& AName) { return QString::number(GetVariantProperty(AName).toUInt()); };
    const auto boolean = [&](const QString& AName) {
        return GetVariantProperty(AName).toBool() ? QStringLiteral("True") : QStringLiteral("False");
    };
    using F = TTableFlag;
    if (IsFlag(F::BackColor))
        WriteXmlChildText(ANode, "backColor", colour(CellFillColor));
    if (IsFlag(F::FontSize))
        WriteXmlChildText(ANode, "fontSize", number(TextSize));
    if (IsFlag(F::TextHAlign))
        WriteXmlChildText(ANode, "textHAlign", EnumToStr(THoriAlign(GetVariantProperty(TextAlign).toInt())));
    if (IsFlag(F::TextVAlign))
        WriteXmlChildText(ANode, "textVAlign", EnumToStr(TVertAlign(GetVariantProperty(TextVAlign).toInt())));
    if (IsFlag(F::TextColor))
        WriteXmlChildText(ANode, "textColor", colour(TextColor));
    if (IsFlag(F::TextWordWrap))
        WriteXmlChildText(ANode, "textWordWrap", boolean(TextWordWrap));
    WriteXmlChildText(ANode, "fontFamily", UrlEncodeSafe(GetVariantProperty(TextFontFamily).toString()));
    WriteXmlChildText(ANode, "fontWeight", UrlEncodeSafe(GetVariantProperty(FontWeightStyle).toString()));
    WriteXmlChildText(ANode, "textStyles", GetVariantProperty(TextFontStyles).toString());
    if (IsFlag(F::BorderVisible))
        WriteXmlChildText(ANode, "cellBorderVisible", boolean(CellLineVisible));
    if (IsFlag(F::BorderColor))
        WriteXmlChildText(ANode, "cellBorderColor", colour(CellLineColor));
    // The width is held as a double but stored whole. In the default rounding mode nearbyint sends
    // halves to the even neighbour, so 1.5 is written as 2 and 2.5 as 2 too.
    if (IsFlag(F::BorderLineWidth))
        WriteXmlChildText(ANode, "cellBorderThinckness",
                          QString::number(qint64(std::nearbyint(GetVariantProperty(CellLineWidth).toDouble()))));
    if (IsFlag(F::BorderDashMode))
        WriteXmlChildText(ANode, "cellBorderDashMode",
                          EnumToStr(TWireStrokeDash(GetVariantProperty(CellLineDashMode).toInt())));
    if (IsFlag(F::EditIndex))
        WriteXmlChildText(ANode, "editIndex", QString::number(GetEditIndex()));
}

// ---- rows and columns ----

void TRowData::ReadFromXML(const pugi::xml_node& ANode)
{
    TBaseDataEnable::ReadFromXML(ANode);
    // Both pointers are dropped, so nothing attached to the row before the read stays with the
    // newly read data.
    FInteractive = nullptr;
    FLink = nullptr;
    // A missing attribute and an unusable one end at the same height of 30, the first through the
    // text default here and the second through SaneItemSize.
    const double height = StrToFloatInv(ReadXmlAttrStr(ANode, "height", QStringLiteral("30")));
    SetItemValue(SaneItemSize(height, 30, "row height"));
    FIsAutoHeight = ReadXmlChildBool(ANode, "isAutoRowHeight", true);
}

void TRowData::SaveToXML(pugi::xml_node ANode) const
{
    TBaseDataEnable::SaveToXML(ANode);
    WriteXmlAttrStr(ANode, "height", FloatToStrInv(ItemValue()));
    WriteXmlChildBool(ANode, "isAutoRowHeight", FIsAutoHeight);
}

void TColData::ReadFromXML(const pugi::xml_node& ANode)
{
    TBaseDataEnable::ReadFromXML(ANode);
    // As with rows, a missing width and an unusable one both give 100.
    const double width = StrToFloatInv(ReadXmlAttrStr(ANode, "width", QStringLiteral("100")));
    SetItemValue(SaneItemSize(width, 100, "column width"));
}

void TColData::SaveToXML(pugi::xml_node ANode) const
{
    TBaseDataEnable::SaveToXML(ANode);
    WriteXmlAttrStr(ANode, "width", FloatToStrInv(ItemValue()));
}

// ---- TCellData ----

TCellData::TCellData() : FFontInfo(std::make_unique<TWireFontInfo>())
{
    ResetCellData();
}

TCellData::~TCellData() = default;

// Brings a cell back to the state of a new one: default lines, default font, empty text, edit
// index 0 and no property enabled. With the flags off, what the cell shows comes from its column,
// row or table again.
void TCellData::ResetCellData()
{
    FNotify = false;
    FIsOldVersion = false;
    FOldLines.fill(DefaultCellLine);
    FNotify = true;
    const QString family = TWireComModelManager::Instance().FontFamily();
    // This goes through the property setter, so the base slot and the font object both get the
    // family. Notifying is already on at this point, so a listener hears of this change.
    SetVariantProperty(tablenames::TextFontFamily, family);
    FFontInfo->SetDefaultFontFamily(family);
    SetEditIndex(0);
    SetAllPropertyEnable(false);
    FText.clear();
    FTextHeight = 30;
    FFontInfo->SetFontStyle({});
    FFontInfo->SetFamily(family);
    FNotify = true;
    Touch();
}

void TCellData::SetText(const QString& AValue)
{
    FText = AValue;
    Touch();
    DoTextPropertyChange();
}

void TCellData::DoTextPropertyChange()
{
    if (OnTextPropertyChange && FNotify)
        OnTextPropertyChange(this);
}

// Keeps two stores in step: the base class holds the raw value, while font names and the text are
// also passed to the members that are really used. Family, weight, styles, text, size and word
// wrap reach the listener; alignment, colours and borders return before the notification.
void TCellData::SetVariantProperty(const QString& AName, const QVariant& AValue)
{
    TBaseData::SetVariantProperty(AName, AValue);
    if (!AValue.isValid()) // Null: stored, nothing more
        return;
    using namespace tablenames;
    if (AName == TextFontFamily) {
        FFontInfo->SetFamily(AValue.toString());
    } else if (AName == FontWeightStyle) {
        FFontInfo->SetWeightStyle(AValue.toString());
    } else if (AName == TextFontStyles) {
        // A text that names no style throws here, after the base slot has taken it but before the
        // font changes. Reading the property still gives the old styles, because the getter asks
        // the font object.
        FFontInfo->SetFontStyle(StrToFontStyles(AValue.toString()));
    } else if (AName == tablenames::Text) {
        FText = AValue.toString();
    } else if (AName != TextSize && AName != TextWordWrap) {
        return;
    }
    DoTextPropertyChange();
}

// The font object is the authority for family, weight and styles, so a change made directly on it
// is seen here although the base slot still holds an older value.
QVariant TCellData::GetVariantProperty(const QString& AName) const
{
    using namespace tablenames;
    if (AName == TextFontFamily)
        return FFontInfo->Family();
    if (AName == FontWeightStyle)
        return FFontInfo->WeightStyle();
    if (AName == TextFontStyles)
        return FontStylesToStr(FFontInfo->FontStyle());
    return TBaseData::GetVariantProperty(AName);
}

void TCellData::PasteTextFrom(const TCellData& AOther)
{
    namespace n = tablenames;
    // Notifying is off during the copy, otherwise the listener would be called for the single
    // properties while the cell is half pasted. It gets one call at the end, when text, values and
    // flags agree.
    FNotify = false;
    FText = AOther.Text();
    Touch();
    for (const QString* name : {&n::TextSize, &n::TextAlign, &n::TextVAlign, &n::TextColor, &n::TextWordWrap,
                                &n::TextFontFamily, &n::FontWeightStyle, &n::TextFontStyles})
        SetVariantProperty(*name, AOther.GetVariantProperty(*name));
    using F = TTableFlag;
    // Turning the flags on makes the pasted look belong to the cell itself. Without this
    // GetPropertyToShow would go on taking size, alignment, colour and wrap from the row, column
    // or table.
    for (F flag : {F::FontSize, F::TextHAlign, F::TextVAlign, F::TextColor, F::TextWordWrap, F::FontFamily,
                   F::FontWeight, F::FontStyles})
        SetFlag(flag, true);
    FNotify = true;
    DoTextPropertyChange();
}

// Later steps override earlier ones. The style children are read first as for any layer, then the
// font element is loaded, and finally family, weight and styles are set once more, so the family
// and weight of a cell come from the font element and not from its fontFamily and fontWeight
// children.
void TCellData::ReadFromXML(const pugi::xml_node& ANode)
{
    TWireComXmlReader reader(TableCellTypeID);
    reader.SetComXmlNode(ANode);
    ReadStyleChildren(ANode, reader);
    ReadOldBorderLines(ANode, reader);
    FText = UrlDecodeSafe(reader.ReadXmlString(QStringLiteral("text")));
    FTextHeight = reader.ReadXmlFloat(QStringLiteral("textHeight"));
    const pugi::xml_node font = ANode.child("font");
    FFontInfo->XMLToProperty(font);
    const QString family = UrlDecodeSafe(ReadXmlAttrStr(font, "family"));
    // An empty family loads the default one, as a new cell has it.
    FFontInfo->SetFamily(family.isEmpty() ? FFontInfo->DefaultFontFamily() : family);
    FFontInfo->SetWeightStyle(UrlDecodeSafe(ReadXmlAttrStr(font, "weightStyle")));
    FFontInfo->SetFontStyle(StrToFontStyles(reader.ReadXmlString(QStringLiteral("textStyles"))));
    Touch();
}

// Reads borders stored separately for each side. A single non-empty child is enough to mark the
// cell as old: with just leftBorderColor present, GetCellLine takes all four sides from FOldLines.
// Fields without a child keep the value they had, which for a new cell is DefaultCellLine.
void TCellData::ReadOldBorderLines(const pugi::xml_node& ANode, TWireComXmlReader&)
{
    FIsOldVersion = false;
    const std::pair<const char*, TPosDirection> sides[] = {{"left", TPosDirection::DtLeft},
                                                           {"top", TPosDirection::DtUp},
                                                           {"right", TPosDirection::DtRight},
                                                           {"bottom", TPosDirection::DtDown}};
    for (const auto& [side, direction] : sides) {
        // The array is indexed by the numeric value of the direction, so the order of the sides in
        // the list above has no effect on where a line is stored.
        TCellLine& line = FOldLines[size_t(direction)];
        const auto text = [&](const char* AWhat) {
            return ReadXmlChildText(ANode, QLatin1String(side) + QLatin1String(AWhat));
        };
        const QString visible = text("BorderVisible");
        if (!visible.isEmpty()) {
            FIsOldVersion = true;
            line.IsShow = WireTextToBool(visible.toStdString(), false);
        }
        const QString thickness = text("BorderThinckness");
        if (!thickness.isEmpty()) {
            FIsOldVersion = true;
            line.Thinckness = float(WireTextToInt64(thickness.toStdString(), 0));
        }
        const QString colour = text("BorderColor");
        if (!colour.isEmpty()) {
            FIsOldVersion = true;
            line.Color = TAlphaColor(WireTextToInt64(colour.toStdString(), 0));
        }
        const QString dash = text("BorderDashMode");
        if (!dash.isEmpty()) {
            FIsOldVersion = true;
            line.DashMode = StrToStrokeDash(dash);
        }
    }
}

void TCellData::SaveToXML(pugi::xml_node ANode) const
{
    SaveStyleChildren(ANode);
    TWireComXmlReader writer(TableCellTypeID);
    writer.SetComXmlNode(ANode);
    writer.WriteXmlString(QStringLiteral("text"), UrlEncodeSafe(FText));
    writer.WriteXmlFloat(QStringLiteral("textHeight"), FTextHeight);
    // An existing font element is reused, so saving twice into the same node does not leave two of
    // them.
    pugi::xml_node font = ANode.child("font");
    if (!font)
        font = ANode.append_child("font");
    FFontInfo->PropertyToXML(font);
}

// The element x is just a holder to write into. Its children are turned to text one after another
// and joined, so the holder itself does not appear in the result.
QString TableXmlChildrenText(const std::function<void(pugi::xml_node)>& AWrite)
{
    pugi::xml_document doc;
    const pugi::xml_node node = doc.append_child("x");
    AWrite(node);
    QString text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        text += XmlNodeToText(child);
    return text;
}

QString TCellData::XmlFragment() const
{
    return TableXmlChildrenText([this](pugi::xml_node ANode) { SaveToXML(ANode); });
}

// ---- TCellWrapper ----

TCellWrapper::TCellWrapper(TTableGrid* AGrid, TIndexRange AColRange, TIndexRange ARowRange) : FGrid(AGrid)
{
    // Only indexes inside the grid count: walk no further than it reaches.
    const int firstRow = std::max(ARowRange.first, 0);
    const int lastRow = std::min(ARowRange.second, AGrid->RowCount() - 1);
    for (int r = firstRow; r <= lastRow; ++r)
        FRows.push_back(AGrid->GetRow(r));
    const int firstCol = std::max(AColRange.first, 0);
    const int lastCol = std::min(AColRange.second, AGrid->ColCount() - 1);
    for (int c = firstCol; c <= lastCol; ++c)
        FCols.push_back(AGrid->GetCol(c));
    InheritFonts();
}

// Copies the font of the covered rows and columns into the cell, since GetPropertyToShow reads the
// font from the cell alone. One enabled font flag on a layer is enough to take family, styles and
// weight together. Columns come after rows, so where both set a font the column wins.
void TCellWrapper::InheritFonts()
{
    using namespace tablenames;
    const auto inherit = [this](const TBaseDataEnable* ALayer) {
        if (!ALayer->IsFontFamilyEnable() && !ALayer->IsFontWeightEnable() && !ALayer->IsFontStylesEnable())
            return;
        SetVariantProperty(TextFontFamily, ALayer->GetVariantProperty(TextFontFamily));
        // New cells fill the matrix during every rebuild: a style text that names no style
        // leaves the cell's styles as they are rather than leave a position without a cell.
        try {
            SetVariantProperty(TextFontStyles, ALayer->GetVariantProperty(TextFontStyles));
        } catch (const EPropertyConvertError& e) {
            TLogger::GetInstance()->Warn(QStringLiteral("Table: %1").arg(e.Message()));
        }
        SetVariantProperty(FontWeightStyle, ALayer->GetVariantProperty(FontWeightStyle));
        SetFlag(TTableFlag::FontFamily, true);
        SetFlag(TTableFlag::FontWeight, true);
        SetFlag(TTableFlag::FontStyles, true);
    };
    for (const TRowData* row : FRows)
        inherit(row);
    for (const TColData* col : FCols)
        inherit(col);
}

namespace {
template <class T>
bool InGrid(const T* AItem, T* (TTableGrid::*AGet)(int) const, const TTableGrid* AGrid)
{
    // The index alone is not enough, because it is refreshed only by Calculate. After a row is
    // inserted at 0, the old first row still says 0 until then, but the grid holds another row
    // there. Comparing the pointers catches that. The item is read here, so it must still be
    // alive, deleted or not.
    return AItem->ItemIndex() != -1 && (AGrid->*AGet)(AItem->ItemIndex()) == AItem;
}
} // namespace

// One surviving row and one surviving column are enough: a merged cell that loses part of its rows
// stays in the table, while one that loses all its rows or all its columns is out.
bool TCellWrapper::IsEnable() const
{
    const bool row = std::any_of(FRows.begin(), FRows.end(),
                                 [this](const TRowData* r) { return InGrid(r, &TTableGrid::GetRow, FGrid); });
    const bool col = std::any_of(FCols.begin(), FCols.end(),
                                 [this](const TColData* c) { return InGrid(c, &TTableGrid::GetCol, FGrid); });
    return row && col;
}

int TCellWrapper::RowCount() const
{
    return int(std::count_if(FRows.begin(), FRows.end(),
                             [this](const TRowData* r) { return InGrid(r, &TTableGrid::GetRow, FGrid); }));
}

int TCellWrapper::ColCount() const
{
    return int(std::count_if(FCols.begin(), FCols.end(),
                             [this](const TColData* c) { return InGrid(c, &TTableGrid::GetCol, FGrid); }));
}

// Gives a rectangle only when the rows and the columns have no gaps, tested by comparing the count
// with the distance. Rows 1 and 3 count 2 but span 3, so the result is the default rectangle.
// PlaceCells calls ResetIndexBounds first to close such gaps.
TIndexRect TCellWrapper::IndexBounds() const
{
    const TTableData& table = FGrid->TableData();
    int minRow = table.RowCount, maxRow = 0, rows = 0;
    for (const TRowData* r : FRows) {
        if (r->ItemIndex() == -1)
            continue;
        minRow = std::min(minRow, r->ItemIndex());
        maxRow = std::max(maxRow, r->ItemIndex());
        ++rows;
    }
    int minCol = table.ColCount, maxCol = 0, cols = 0;
    for (const TColData* c : FCols) {
        if (c->ItemIndex() == -1)
            continue;
        minCol = std::min(minCol, c->ItemIndex());
        maxCol = std::max(maxCol, c->ItemIndex());
        ++cols;
    }
    if (rows == maxRow - minRow + 1 && cols == maxCol - minCol + 1)
        return {minCol, minRow, maxCol, maxRow};
    return {};
}

// Unlike IndexBounds this does not mind gaps: it takes the smallest and greatest index in each
// direction. Without a live row or a live column the result is an empty rectangle.
QRectF TCellWrapper::Area() const
{
    // The union of the covered cell rectangles is the one spanning the outermost ones.
    const TTableData& table = FGrid->TableData();
    int minRow = INT_MAX, maxRow = -1, minCol = INT_MAX, maxCol = -1;
    for (const TRowData* r : FRows)
        if (r->ItemIndex() != -1) {
            minRow = std::min(minRow, r->ItemIndex());
            maxRow = std::max(maxRow, r->ItemIndex());
        }
    for (const TColData* c : FCols)
        if (c->ItemIndex() != -1) {
            minCol = std::min(minCol, c->ItemIndex());
            maxCol = std::max(maxCol, c->ItemIndex());
        }
    if (maxRow < 0 || maxCol < 0)
        return {};
    const QRectF a = table.GetCellArea(minRow, minCol);
    const QRectF b = table.GetCellArea(maxRow, maxCol);
    const QRectF u = a.united(b);
    return u.isEmpty() ? QRectF() : u;
}

// Closes the gaps an insertion leaves. A cell over rows 0 and 1 has its rows at 0 and 2 after a
// row is inserted between them; the list is refilled with 0, 1 and 2, so the merged cell takes in
// the new row. Deleted rows drop out. If none is left, greatest stays -1 and the list stays empty.
void TCellWrapper::ResetIndexBounds()
{
    int least = INT_MAX, greatest = -1;
    for (const TRowData* r : FRows)
        if (InGrid(r, &TTableGrid::GetRow, FGrid)) {
            least = std::min(least, r->ItemIndex());
            greatest = std::max(greatest, r->ItemIndex());
        }
    FRows.clear();
    for (int i = least; i <= greatest && greatest >= 0; ++i)
        FRows.push_back(FGrid->GetRow(i));
    least = INT_MAX;
    greatest = -1;
    for (const TColData* c : FCols)
        if (InGrid(c, &TTableGrid::GetCol, FGrid)) {
            least = std::min(least, c->ItemIndex());
            greatest = std::max(greatest, c->ItemIndex());
        }
    FCols.clear();
    for (int i = least; i <= greatest && greatest >= 0; ++i)
        FCols.push_back(FGrid->GetCol(i));
}

void TCellWrapper::ClearSpan()
{
    FRows.clear();
    FCols.clear();
}

// Each row and column is held once. A repeated entry would raise the count in IndexBounds above
// the real span and make a whole cell look as if it had gaps.
void TCellWrapper::AddSpan(TRowData* ARow, TColData* ACol)
{
    if (std::find(FRows.begin(), FRows.end(), ARow) == FRows.end())
        FRows.push_back(ARow);
    if (std::find(FCols.begin(), FCols.end(), ACol) == FCols.end())
        FCols.push_back(ACol);
}

void TCellWrapper::KeepTopLeft()
{
    // The corner has to be found before the lists are emptied, as the bounds are worked out from
    // them.
    const TIndexRect b = IndexBounds();
    TRowData* row = FGrid->GetRow(b.Top);
    TColData* col = FGrid->GetCol(b.Left);
    FRows.clear();
    FCols.clear();
    if (row)
        FRows.push_back(row);
    if (col)
        FCols.push_back(col);
}

// Finds the value to draw by asking the layers in order of strength: the cell itself, then
// columns, rows, the table, and last the default. The loops do not stop at the first hit, so a
// later layer replaces an earlier one: with a fill set on both a row and a column, the column's is
// shown.
QVariant TCellWrapper::GetPropertyToShow(const QString& AName) const
{
    using namespace tablenames;
    // The font lives in the cell: its names never go through the layers.
    if (AName == TextFontFamily)
        return FontInfo().Family();
    if (AName == FontWeightStyle)
        return FontInfo().WeightStyle();
    if (AName == TextFontStyles)
        return FontStylesToStr(FontInfo().FontStyle());
    if (AName == CellWidth)
        return Area().width();
    if (AName == CellHeight)
        return Area().height();
    QVariant value = TTableUtils::GetDefaultProperty(AName);
    const TTablePropInfo info = TTableUtils::PropInfo(AName);
    // A name without a flag cannot be enabled on any layer, so its default is the answer at once.
    if (!info.Flag)
        return value;
    const TTableFlag flag = TTableFlag(info.Flag);
    if (IsFlag(flag))
        return GetVariantProperty(AName);
    bool found = false;
    for (const TRowData* row : FRows)
        if (row->IsFlag(flag)) {
            value = row->GetVariantProperty(AName);
            found = true;
        }
    for (const TColData* col : FCols)
        if (col->IsFlag(flag)) {
            value = col->GetVariantProperty(AName);
            found = true;
        }
    const TTableData& table = FGrid->TableData();
    if (!found && table.IsFlag(flag)) {
        value = table.GetVariantProperty(AName);
        found = true;
    }
    // The striping of a table style is the weakest fill and applies only when no layer has set
    // one. The top row of the cell decides: under tsInterlace rows 1, 3, 5 are tinted, and a
    // merged cell over rows 1 and 2 is tinted whole.
    if (!found && AName == CellFillColor) {
        const int top = IndexBounds().Top;
        if (table.Style() == TTableStyle::tsInterlace && top % 2 == 1)
            value = quint32(0xFFEEEEEE);
        else if (table.Style() == TTableStyle::tsTitle && top == 0)
            value = quint32(0xFF999999);
    }
    return value;
}

QVariant TCellWrapper::GetVariantProperty(const QString& AName) const
{
    if (AName == tablenames::CellWidth)
        return Area().width();
    if (AName == tablenames::CellHeight)
        return Area().height();
    return TCellData::GetVariantProperty(AName);
}

TCellLine TCellWrapper::GetCellLine(TPosDirection ADirection) const
{
    // An old cell has a line of its own for each side. Otherwise the cell has one border
    // description, and the direction makes no difference.
    if (IsOldVersion())
        return OldBorderLine(ADirection);
    TCellLine line;
    line.IsShow = BorderVisible();
    line.Color = BorderColor();
    line.DashMode = BorderDashMode();
    line.Thinckness = BorderLineWidth();
    return line;
}

// Takes the text and the eight text properties into a cell that stands outside the grid; fill and
// borders are left out. The enable flags of the copy stay off, which suits PasteTextFrom: it reads
// the values and sets the flags on the receiving cell itself.
std::unique_ptr<TCellData> TCellWrapper::CopyCellData() const
{
    namespace n = tablenames;
    auto copy = std::make_unique<TCellData>();
    copy->SetText(Text());
    copy->SetVariantProperty(n::TextSize, FontSize());
    copy->SetVariantProperty(n::TextAlign, int(TextHAlign()));
    copy->SetVariantProperty(n::TextVAlign, int(TextVAlign()));
    copy->SetVariantProperty(n::TextColor, TextColor());
    copy->SetVariantProperty(n::TextWordWrap, TextWordWrap());
    copy->SetVariantProperty(n::TextFontFamily, FontFamily());
    copy->SetVariantProperty(n::FontWeightStyle, FontWeight());
    copy->SetVariantProperty(n::TextFontStyles, FontStylesToStr(FontStyles()));
    return copy;
}

bool TCellWrapper::CompareWith(const QString& AName, const TCellWrapper* AOther) const
{
    if (!AOther)
        return false;
    if (AName == tablenames::CellWidth)
        return Area().width() == AOther->Area().width();
    if (AName == tablenames::CellHeight)
        return Area().height() == AOther->Area().height();
    return ComparePropertyWith(AName, AOther);
}

// The text is cached, as building it runs a whole XML document. The version alone would not do as
// a key: a row inserted above moves the cell without changing its data, so the bounds are compared
// too. The returned reference is to the cache and its content changes when the text is built
// again.
const QString& TCellWrapper::XmlElement() const
{
    const TIndexRect b = IndexBounds();
    if (FXmlElementVersion != Version() || !(FXmlElementBounds == b)) {
        FXmlElement = QStringLiteral("<cell rows=\"") + TTableUtils::RectToRowRangeStr(b) + QStringLiteral("\" cols=\"")
            + TTableUtils::RectToColRangeStr(b) + QStringLiteral("\">") + XmlFragment() + QStringLiteral("</cell>");
        FXmlElementVersion = Version();
        FXmlElementBounds = b;
    }
    return FXmlElement;
}

// ---- TTableData ----

QRectF TTableData::GetCellArea(int ARowIndex, int AColIndex) const
{
    // An index outside the table gives an empty rectangle, so callers may ask without checking
    // first. The row and column variants below behave the same way.
    if (ARowIndex < 0 || ARowIndex >= int(CellBoundsMatrix.size()))
        return {};
    const auto& row = CellBoundsMatrix[size_t(ARowIndex)];
    if (AColIndex < 0 || AColIndex >= int(row.size()))
        return {};
    return row[size_t(AColIndex)];
}

QRectF TTableData::GetRowArea(int ARowIndex) const
{
    return ARowIndex >= 0 && ARowIndex < int(RowBounds.size()) ? RowBounds[size_t(ARowIndex)] : QRectF();
}

QRectF TTableData::GetColArea(int AColIndex) const
{
    return AColIndex >= 0 && AColIndex < int(ColBounds.size()) ? ColBounds[size_t(AColIndex)] : QRectF();
}

// ---- TTableGrid ----

TTableGrid::TTableGrid()
{
    // A new table has three rows of 30 and three columns of 180, which is 540 by 90.
    // InitDefaultCells counts on this three by three shape.
    for (int i = 0; i < 3; ++i) {
        FRows.push_back(std::make_unique<TRowData>(30));
        FCols.push_back(std::make_unique<TColData>(180));
    }
    Calculate();
}

TTableGrid::~TTableGrid()
{
    ClearGrid();
}

TRowData* TTableGrid::GetRow(int AIndex) const
{
    return AIndex >= 0 && AIndex < int(FRows.size()) ? FRows[size_t(AIndex)].get() : nullptr;
}

TColData* TTableGrid::GetCol(int AIndex) const
{
    return AIndex >= 0 && AIndex < int(FCols.size()) ? FCols[size_t(AIndex)].get() : nullptr;
}

// Rebuilds the whole layout from the item sizes, walking row by row and adding up widths and
// heights, and gives rows and columns their current index. In a new table the cell at row 1,
// column 2 gets x 360, y 30, width 180, height 30. It has to run after rows or columns are added,
// removed or resized; until then the table data and indexes describe the earlier state.
void TTableGrid::Calculate()
{
    TTableData& t = FTableData;
    t.CellBoundsMatrix.clear();
    t.RowHeights.clear();
    t.ColWidths.clear();
    t.RowsBottomY.clear();
    t.ColsRightX.clear();
    t.RowBounds.clear();
    t.ColBounds.clear();
    t.RowHeights.reserve(FRows.size());
    t.RowsBottomY.reserve(FRows.size());
    t.RowBounds.reserve(FRows.size());
    t.CellBoundsMatrix.reserve(FRows.size());
    float y = 0;
    float x = 0;
    for (size_t j = 0; j < FRows.size(); ++j) {
        TRowData* row = FRows[j].get();
        const float h = row->ItemValue();
        row->SetItemIndex(int(j));
        t.RowHeights.push_back(h);
        x = 0;
        std::vector<QRectF> cells;
        cells.reserve(FCols.size());
        for (size_t i = 0; i < FCols.size(); ++i) {
            TColData* col = FCols[i].get();
            const float w = col->ItemValue();
            const QRectF r(x, y, w, h);
            x += w;
            // Column data is the same in all rows, so it is collected once, during the first one.
            // A grid without rows would therefore report no columns either.
            if (j == 0) {
                t.ColWidths.push_back(w);
                t.ColBounds.push_back(r);
                t.ColsRightX.push_back(x);
                col->SetItemIndex(int(i));
            }
            // The bounds of a column start as its first cell and grow with each row, ending at the
            // full height: column 1 of a new table ends as x 180 to 360, y 0 to 90.
            QRectF& bound = t.ColBounds[i];
            bound = bound.united(r);
            col->SetAreaBound(bound);
            cells.push_back(r);
        }
        const QRectF rowRect(0, y, x, h);
        t.RowBounds.push_back(rowRect);
        row->SetAreaBound(rowRect);
        y += h;
        t.RowsBottomY.push_back(y);
        t.CellBoundsMatrix.push_back(std::move(cells));
    }
    t.TableWidth = x;
    t.TableHeight = y;
    t.RowCount = int(t.RowHeights.size());
    t.ColCount = int(t.ColWidths.size());
    // All rows but the last keep their height and the last counts as 20: a new table gives 90 - 30
    // + 20 = 80.
    t.TableMinHeight = t.TableHeight - (t.RowHeights.empty() ? 0 : t.RowHeights.back()) + 20;
}

namespace {

// A new row or column sized like its template (the one before it, or the first one) and
// looking like the table layer.
template <class T>
std::unique_ptr<T> NewItemAt(const std::vector<std::unique_ptr<T>>& AItems, int AIndex, const TTableData& ATable)
{
    // The list must not be empty; both callers check that. Inserting at 2 copies the size of item
    // 1, and inserting at 0 that of the present first item.
    const T* templ = AItems[size_t(AIndex == 0 ? 0 : AIndex - 1)].get();
    auto item = std::make_unique<T>(templ->ItemValue());
    item->CopyDataFrom(ATable);
    return item;
}

template <class T>
bool InsertItem(std::vector<std::unique_ptr<T>>& AItems, int AIndex, std::unique_ptr<T> AItem)
{
    AItems.insert(AItems.begin() + AIndex, std::move(AItem));
    return true;
}

// Deleted rows and columns stay alive among the invalid ones; the last one stays.
template <class T>
bool DeleteItem(std::vector<std::unique_ptr<T>>& AItems, std::vector<std::unique_ptr<T>>& AInvalid, int AIndex)
{
    if (AIndex < 0 || AIndex >= int(AItems.size()) || AItems.size() <= 1)
        return false;
    // Index -1 is the mark by which the cells see that the item has left the grid. The object
    // itself must live on, since cells still hold pointers to it and read that index.
    AItems[size_t(AIndex)]->SetItemIndex(-1);
    AInvalid.push_back(std::move(AItems[size_t(AIndex)]));
    AItems.erase(AItems.begin() + AIndex);
    return true;
}

} // namespace

// An index equal to the row count appends. The layout is not redone here, so indexes and table
// data are stale until Calculate runs, which ReBuild of the matrix does; the same holds for the
// column and delete variants.
bool TTableGrid::DoInsertRow(int AIndex)
{
    if (AIndex < 0 || AIndex > int(FRows.size()) || FRows.empty())
        return false;
    auto row = NewItemAt(FRows, AIndex, FTableData);
    // Automatic height is not among the style data CopyDataFrom carries, so it is taken from the
    // template row separately, after the same rule as the size.
    row->SetIsAutoHeight(FRows[size_t(AIndex == 0 ? 0 : AIndex - 1)]->IsAutoHeight());
    return InsertItem(FRows, AIndex, std::move(row));
}

bool TTableGrid::DoInsertCol(int AIndex)
{
    if (AIndex < 0 || AIndex > int(FCols.size()) || FCols.empty())
        return false;
    return InsertItem(FCols, AIndex, NewItemAt(FCols, AIndex, FTableData));
}

bool TTableGrid::DoDeleteRow(int AIndex)
{
    return DeleteItem(FRows, FInvalidRows, AIndex);
}

bool TTableGrid::DoDeleteCol(int AIndex)
{
    return DeleteItem(FCols, FInvalidCols, AIndex);
}

// Frees the deleted items along with the live ones, which ends their use as a safeguard: a cell
// that still spans any of them must be given ClearSpan before its lists are read again.
void TTableGrid::ClearGrid()
{
    FRows.clear();
    FCols.clear();
    FInvalidRows.clear();
    FInvalidCols.clear();
}

void TTableGrid::CheckStoredSize(const pugi::xml_node& ANode)
{
    const qint64 rowCount = CountChildren(ANode.child("rows"), "row");
    const qint64 colCount = CountChildren(ANode.child("cols"), "col");
    // A missing list counts as 1, matching the single row or column ReadFromXML puts in its place.
    // The product is taken in 64 bits, since 100000 by 100000 would overflow an int and could slip
    // under the limit.
    if (std::max<qint64>(rowCount, 1) * std::max<qint64>(colCount, 1) > MaxPositions)
        throw ETavrenError(QStringLiteral("The table is too large: %1 rows by %2 columns (at most %3 cells).")
                               .arg(rowCount)
                               .arg(colCount)
                               .arg(MaxPositions));
}

void TTableGrid::ReadFromXML(const pugi::xml_node& ANode)
{
    // Refused before anything is freed or allocated: the table stays as it was.
    CheckStoredSize(ANode);
    // Read aside first: a row or column that fails to read leaves the grid (and the cells
    // that point at its rows and columns) as it was.
    std::vector<std::unique_ptr<TRowData>> rows;
    std::vector<std::unique_ptr<TColData>> cols;
    for (pugi::xml_node r = ANode.child("rows").child("row"); r; r = r.next_sibling("row")) {
        // The size given here is a placeholder, as ReadFromXML sets one from the attribute or its
        // default.
        rows.push_back(std::make_unique<TRowData>(25));
        rows.back()->ReadFromXML(r);
    }
    for (pugi::xml_node c = ANode.child("cols").child("col"); c; c = c.next_sibling("col")) {
        cols.push_back(std::make_unique<TColData>(100));
        cols.back()->ReadFromXML(c);
    }
    // A table needs a row and a column: a damaged one opens with one rather than
    // failing its whole page.
    if (rows.empty()) {
        TLogger::GetInstance()->Warn(QStringLiteral("Table: no rows stored; read as one row"));
        rows.push_back(std::make_unique<TRowData>(30));
        rows.back()->CopyDataFrom(FTableData);
    }
    if (cols.empty()) {
        TLogger::GetInstance()->Warn(QStringLiteral("Table: no columns stored; read as one column"));
        cols.push_back(std::make_unique<TColData>(100));
        cols.back()->CopyDataFrom(FTableData);
    }
    // From here on nothing is parsed any more, so the old items can go. Calculate follows at once
    // because cells created afterwards look up their rows and columns and rely on valid indexes.
    ClearGrid();
    FRows = std::move(rows);
    FCols = std::move(cols);
    Calculate();
}

// Rows and columns are written in index order and without a number. The ranges stored with the
// cells refer to them by position, so this order must be kept.
void TTableGrid::SaveToXML(pugi::xml_node ANode) const
{
    pugi::xml_node rows = ANode.append_child("rows");
    for (const auto& row : FRows)
        row->SaveToXML(rows.append_child("row"));
    pugi::xml_node cols = ANode.append_child("cols");
    for (const auto& col : FCols)
        col->SaveToXML(cols.append_child("col"));
}

// ---- TMatrixCellsMap ----

TMatrixCellsMap::TMatrixCellsMap(TTableGrid* AGrid) : FGrid(AGrid)
{
    InitDefaultCells();
    RebuildMatrix();
}

TMatrixCellsMap::~TMatrixCellsMap() = default;

// Null means outside the matrix or, while a rebuild is under way, a position not yet taken.
// PlaceCells uses the second meaning to test for free places.
TCellWrapper* TMatrixCellsMap::GetCell(int ARowIndex, int AColIndex) const
{
    if (ARowIndex < 0 || ARowIndex >= int(FMatrix.size()))
        return nullptr;
    const auto& row = FMatrix[size_t(ARowIndex)];
    if (AColIndex < 0 || AColIndex >= int(row.size()))
        return nullptr;
    return row[size_t(AColIndex)];
}

void TMatrixCellsMap::InitDefaultCells()
{
    const QStringList parts = MessageTexts[msgComDefaultTextTable].split(QLatin1Char(','));
    // Unless the message splits into exactly three titles no default cells are made, and
    // RebuildMatrix fills the table with empty ones. The titles go to the first row only.
    if (parts.size() != 3)
        return;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            auto cell = std::make_unique<TCellWrapper>(FGrid, TTableUtils::GetIndexRange(c),
                                                       TTableUtils::GetIndexRange(r));
            if (r == 0)
                cell->SetText(parts[c]);
            FCurrentCells.push_back(std::move(cell));
        }
}

// For changes to rows or columns, where the indexes must be renewed before the cells are placed.
// Merging and splitting leave the grid alone and call RebuildMatrix directly.
void TMatrixCellsMap::ReBuild()
{
    FGrid->Calculate();
    RebuildMatrix();
}

// Starts from a matrix of null pointers in the current size, places the existing cells and then
// fills what is left. Afterwards each position has a cell, which ComboCell relies on when it uses
// GetCell without a null check.
void TMatrixCellsMap::RebuildMatrix()
{
    const TTableData& t = FGrid->TableData();
    FMatrix.assign(size_t(std::max(t.RowCount, 0)), std::vector<TCellWrapper*>(size_t(std::max(t.ColCount, 0))));
    PlaceCells();
    FillEmptyPositions();
}

// The cell is moved aside instead of destroyed, so a pointer obtained from GetCell earlier still
// leads to an object.
void TMatrixCellsMap::Retire(std::unique_ptr<TCellWrapper> ACell)
{
    ACell->DropXmlElement();
    FInvalidCells.push_back(std::move(ACell));
}

void TMatrixCellsMap::PlaceCells()
{
    // The earlier cell keeps a contested position. A later cell that an earlier one cuts
    // into (only a damaged file does that) keeps just its top-left position when that is
    // free and is retired otherwise, so every cell covers exactly its bounds.
    std::vector<std::unique_ptr<TCellWrapper>> placed;
    placed.reserve(FCurrentCells.size());
    const auto isFree = [this](const TIndexRect& b) {
        for (int r = b.Top; r <= b.Bottom; ++r)
            for (int c = b.Left; c <= b.Right; ++c)
                if (GetCell(r, c))
                    return false;
        return true;
    };
    for (auto& cell : FCurrentCells) {
        if (!cell)
            continue;
        if (!cell->IsEnable()) {
            Retire(std::move(cell));
            continue;
        }
        // Needed before the bounds are read: an insertion inside a merged cell leaves a gap, and
        // IndexBounds would then return its default rectangle instead of the real place.
        cell->ResetIndexBounds();
        TIndexRect b = cell->IndexBounds();
        if (!isFree(b)) {
            if (GetCell(b.Top, b.Left)) {
                TLogger::GetInstance()->Warn(QStringLiteral("Table: an overlapped cell at %1,%2 is dropped")
                                                 .arg(b.Top)
                                                 .arg(b.Left));
                Retire(std::move(cell));
                continue;
            }
            TLogger::GetInstance()->Warn(
                QStringLiteral("Table: an overlapping cell at %1,%2 keeps one position").arg(b.Top).arg(b.Left));
            // Example: a first cell holds position 1,1 and a later one claims rows 0 to 2 and
            // columns 0 to 2. Its corner 0,0 is free, so it shrinks to that position, and
            // FillEmptyPositions covers the other seven.
            cell->KeepTopLeft();
            b = cell->IndexBounds();
        }
        for (int r = b.Top; r <= b.Bottom; ++r)
            for (int c = b.Left; c <= b.Right; ++c)
                if (r >= 0 && r < int(FMatrix.size()) && c >= 0 && c < int(FMatrix[size_t(r)].size()))
                    FMatrix[size_t(r)][size_t(c)] = cell.get();
        // Moving the owner does not move the cell, so the plain pointers just written into the
        // matrix remain right.
        placed.push_back(std::move(cell));
    }
    FCurrentCells.swap(placed);
}

void TMatrixCellsMap::FillEmptyPositions()
{
    for (size_t r = 0; r < FMatrix.size(); ++r)
        for (size_t c = 0; c < FMatrix[r].size(); ++c) {
            if (FMatrix[r][c])
                continue;
            // The constructor takes over the fonts of the row and column, so a cell in a new row
            // comes up with their font and not the plain default.
            auto cell = std::make_unique<TCellWrapper>(FGrid, TTableUtils::GetIndexRange(int(c)),
                                                       TTableUtils::GetIndexRange(int(r)));
            FMatrix[r][c] = cell.get();
            FCurrentCells.push_back(std::move(cell));
        }
}

void TMatrixCellsMap::RetireAllCells()
{
    // A read frees the rows and columns these cells span: they let go of them first, so a
    // selection or command still holding one finds a cell outside the table, not freed rows.
    for (auto& cell : FCurrentCells)
        if (cell) {
            cell->ClearSpan();
            Retire(std::move(cell));
        }
    FCurrentCells.clear();
    // The matrix keeps its size but loses its pointers, so until the next rebuild GetCell answers
    // null instead of a retired cell.
    for (auto& row : FMatrix)
        std::fill(row.begin(), row.end(), nullptr);
}

// Merges the inclusive range into the cell at its top-left corner. The other cells lose their
// span, which makes IsEnable false, and the rebuild retires them. A cell reaching beyond the range
// goes as a whole; its positions outside are filled with new cells. Bounds that are reversed or
// leave the matrix are refused before anything changes.
bool TMatrixCellsMap::ComboCell(const TIndexRect& ABounds, bool AIsComboText)
{
    if (FMatrix.empty() || FMatrix.front().empty())
        return false;
    const int cols = int(FMatrix.front().size());
    if (ABounds.Left < 0 || ABounds.Right >= cols || ABounds.Top < 0 || ABounds.Bottom >= int(FMatrix.size())
        || ABounds.Left > ABounds.Right || ABounds.Top > ABounds.Bottom)
        return false;
    TCellWrapper* target = GetCell(ABounds.Top, ABounds.Left);
    QString text = target->Text();
    for (int r = ABounds.Top; r <= ABounds.Bottom; ++r)
        for (int c = ABounds.Left; c <= ABounds.Right; ++c) {
            TCellWrapper* cell = GetCell(r, c);
            if (cell != target) {
                cell->ClearSpan();
                // A merged cell turns up at several positions but its text may count once. As
                // cells are rectangles walked in reading order, a repeat has the same cell
                // directly above or to the left within the range. The matrix itself is not changed
                // during the loop, so these lookups stay valid.
                const bool seen = (r > ABounds.Top && GetCell(r - 1, c) == cell)
                    || (c > ABounds.Left && GetCell(r, c - 1) == cell);
                if (!seen) {
                    // With AIsComboText the texts are joined with two spaces, so "a" and "b"
                    // become "a  b". Otherwise the first non-empty text in reading order is kept
                    // and the rest is dropped.
                    if (AIsComboText)
                        text = text + QStringLiteral("  ") + cell->Text();
                    else if (text.isEmpty())
                        text = cell->Text();
                }
            }
            target->AddSpan(FGrid->GetRow(r), FGrid->GetCol(c));
        }
    target->SetVariantProperty(tablenames::Text, TrimBlank(text));
    RebuildMatrix();
    return true;
}

// The cell keeps its text and style and shrinks to its top-left position. The rebuild covers the
// positions it gives up with new, empty cells.
bool TMatrixCellsMap::SplitCell(TCellWrapper* ACell)
{
    const TIndexRect b = ACell->IndexBounds();
    if (b.Width() < 1 && b.Height() < 1)
        return false;
    ACell->KeepTopLeft();
    RebuildMatrix();
    return true;
}

// The grid must have been read already: the cell ranges are cut to its rows and columns, and its
// size sets how many cells are accepted.
void TMatrixCellsMap::ReadFromXML(const pugi::xml_node& ANode)
{
    RetireAllCells();
    const qint64 positions = qint64(FGrid->RowCount()) * FGrid->ColCount();
    qint64 accepted = 0;
    try {
        for (pugi::xml_node node = ANode.child("cells").first_child(); node; node = node.next_sibling()) {
            // Text and comments between the cells are skipped and do not use up the allowance.
            if (node.type() != pugi::node_element)
                continue;
            // More cells than positions cannot all be placed: a damaged file is not
            // allowed to make the table allocate without bound.
            if (accepted >= positions) {
                TLogger::GetInstance()->Warn(QStringLiteral("Table: cells beyond the %1 positions are dropped")
                                                 .arg(positions));
                break;
            }
            // A cell without a range is taken as position 0,0. If an earlier cell already lies
            // there, PlaceCells drops the later one.
            const TIndexRange rows = TTableUtils::GetIndexRange(ReadXmlAttrStr(node, "rows", QStringLiteral("0,0")));
            const TIndexRange cols = TTableUtils::GetIndexRange(ReadXmlAttrStr(node, "cols", QStringLiteral("0,0")));
            auto cell = std::make_unique<TCellWrapper>(FGrid, cols, rows);
            cell->ReadFromXML(node);
            // The cell joins the list only after it has been read in full, so one that fails is
            // not placed, while those before it are kept by the rebuild in the handler.
            FCurrentCells.push_back(std::move(cell));
            ++accepted;
        }
    } catch (...) {
        // The table stays whole (every position covered) for whoever handles the error.
        RebuildMatrix();
        throw;
    }
    RebuildMatrix();
}
