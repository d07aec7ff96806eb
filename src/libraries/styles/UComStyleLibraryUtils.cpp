/*
 * Copies the look of a component into a style entry, puts such an entry back onto a component, and
 * draws a preview of it. Both directions meet in one table that maps property names to style keys,
 * so a property with an empty or missing key takes part in neither. Applying runs in two passes
 * over the sorted names and can feed repeater siblings, an undo step and the editor. The preview
 * reuses the apply step on a temporary component placed in the same page tree, then photographs
 * and deletes it.
 */
#include "libraries/styles/UComStyleLibraryUtils.h"

#include "Libs/KvLib/UGlobalTypes.h"

#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UWireTypes.h"
#include "components/model/UAppRuntimeOptions.h"
#include "components/model/UEditSession.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireDispatchMessage.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWirePropConsts.h"
#include "components/model/UWorkerInterface.h"
#include "libraries/styles/UComStyleLibraryDatas.h"

#include <QMetaProperty>
#include <QPainter>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace {

// Every property that can take part in a style, in table order.
constexpr const char* kStyleProperties[] = {
    "TooltipDirection", "Color", "Alpha100", "CellWidth", "CellHeight", "CellLineVisible", "CellLineColor",
    "CellLineDashMode", "CellLineWidth", "BorderVisible", "BorderMode", "BorderColor", "DashMode", "Thickness",
    "SelectedTextColor", "SelectedColor", "ShapeTypeEnum", "IconSize", "Style", "IconColor", "HoveredColor",
    "ShowHover", "Size", "ShowText", "TriangleDirection", "ForegroundColor", "IsShowIndicator", "IndicatorType",
    "IndicatorDirection", "IndicatorPercentWidth", "IndicatorHeight", "DividerPercentHeight", "DividerColor",
    "RadiusIsPercent", "Radius", "IsCurved", "ArrowPointShowModes", "TextFontFamily", "FontWeightStyle", "TextSize",
    "StylesEnum", "TextHAlignEnum", "TextVAlignEnum", "TextColor", "LineSpacingMultiple", "IsTextPosCenter",
    "TextBackgroundColor", "TextBorderColor", "TextWordWrap", "TextPadding", "IsInterlace", "InterlaceColor",
    "IsOpen", "ShowVerticalScrollBar", "VScrollProgress", "ShowHorizontalScrollBar", "HScrollProgress", "Status",
    "ButtonStatus", "TabHeight", "TabWidth", "IsShowHead", "TipDirection", "CheckBoxStatus", "Progress",
    "TrackColor", "IndicatorColor", "BarStyle", "HCurlyDirection", "VCurlyDirection", "TabPosition",
    "BtnSelection", "IsFullScreen", "Transparent", "PhoneStatus", "ShowBack", "ShowMenu", "StrokeThickness",
    "TextDirection", "ItemHeight", "ShowMin", "ShowMax", "ShowClose", "ShowDrag", "TopHeight", "BottomHeight",
    "CanInput", "RowCount", "FlipHorizontal", "FlipVertical", "ShowHLine", "ShowVLine", "FitMode", "ColumnCount",
    "ColumnGap", "RowGap", "Gap", "IsShowTabBar", "RadioDirection", "ContentLayout", "KeyboardType", "ShowAlarm",
    "AlarmColor", "OnColor", "OffColor", "IsShowBackground", "IsBackgroundFade", "TabStyle", "TabDirection",
    "TabColor", "TabEdge", "PageContrlShape", "VTabDirection", "HTabDirection", "ScreenDirection",
    "KeyBoardDirection", "PointyDirection", "ShowSeparator", "SeparatorColor", "NodeIconStyle", "SliderShapeType",
    "IconVisible", "AxisVisible", "CheckBoxVisible", "TreeLineVisible", "AvatarTypeEnum", "AvatarShapeStyle",
    "IconColorStyle", "AvatarBorderColor", "AvatarColor", "SliderColor", "DataGridHeaderHeight", "HeaderColor",
    "HeaderTextColor", "InputModel", "TriangleType", "IsAutoSize", "RotationAngle", "IconBorderMode",
    "PlayInterval", "IsAutoPlay", "CanVertScroll", "CanHoriScroll", "ShowScrollBars"};

// Keys that are not the property name with a lower-case first letter.
constexpr std::pair<const char*, const char*> kSpecialKeys[] = {
    {"TooltipDirection", "tipCornerDirection"}, {"Alpha100", "opacity"}, {"CellWidth", "itemWidth"},
    {"CellHeight", "itemHeight"}, {"CellLineVisible", "cellBorderVisible"}, {"CellLineColor", "cellBorderColor"},
    {"CellLineDashMode", "cellBorderDashMode"}, {"CellLineWidth", "cellBorderThinckness"},
    {"ShapeTypeEnum", "shapeBorderType"}, {"HoveredColor", "hoverdColor"}, {"ForegroundColor", "ForegroundColor"},
    {"ArrowPointShowModes", "arrowPointShowMode"}, {"FontWeightStyle", "weightStyle"},
    {"StylesEnum", "textStyles"}, {"TextHAlignEnum", "textAlign"}, {"TextVAlignEnum", "textVAlign"},
    {"ShowVerticalScrollBar", "verticalScrollbarShow"}, {"VScrollProgress", "verticalScrollbarProgress"},
    {"ShowHorizontalScrollBar", "horizontalScrollbarShow"}, {"HScrollProgress", "horizontalScrollbarProgress"},
    {"IsShowHead", "showHeader"}, {"TipDirection", "topCornerDirection"}, {"CheckBoxStatus", "state"},
    {"IndicatorColor", "indicatoryColor"}, {"HCurlyDirection", "direction"}, {"VCurlyDirection", "direction"},
    {"VTabDirection", "direction"}, {"HTabDirection", "direction"}, {"ScreenDirection", "direction"},
    {"KeyBoardDirection", "direction"}, {"PointyDirection", "direction"}, {"BtnSelection", "selection"},
    {"IsFullScreen", "fullScreen"}, {"Transparent", "isTransparent"}, {"PhoneStatus", "phoneType"},
    {"RowCount", ""}, {"RadioDirection", "textDirection"}, {"AlarmColor", "AlarmColor"},
    {"PageContrlShape", "shapeType"}, {"NodeIconStyle", "iconStyle"}, {"SliderShapeType", "sliderShapeTyype"},
    {"AxisVisible", "axisvisible"}, {"CheckBoxVisible", "checkboxvisible"}, {"TreeLineVisible", "treelinevisible"},
    {"AvatarTypeEnum", "avatarType"}, {"IconColorStyle", "avatarColorStyle"},
    {"AvatarBorderColor", "avatarBackgroundColor"}, {"DataGridHeaderHeight", "headerHeight"},
    {"IconBorderMode", "buttonStyle"}};

// Set once more after all others: their valid values depend on other properties.
bool IsSecondPassProperty(const QString& AName)
{
    // The first pass goes by sorted name, so "Radius" is set before "RadiusIsPercent" and
    // "FontWeightStyle" before "TextFontFamily"; the repeat sets them again with the other values
    // in place.
    return AName == QLatin1String("Radius") || AName == QLatin1String("FontWeightStyle")
        || AName == QLatin1String("ColumnCount");
}

// Not part of a style, but what a thumbnail shows of its component.
constexpr const char* kThumbContentProperties[] = {"SvgData", "IconData", "URL", "IsAutoTextColor"};

// A style's value (its file text) against a component's (typed): equal when they are one
// value or have one text form.
bool SameStyleValue(const QVariant& ACurrent, const QVariant& AStyle)
{
    // The typed comparison comes first; the text form catches values that differ only in type,
    // such as the number 12 against the text "12" read from a file.
    return UndoValuesEqual(ACurrent, AStyle) || StyleValueText(ACurrent) == StyleValueText(AStyle);
}

// Changes made inside a repeater's item reach the repeater, which copies them to the
// item's siblings.
void NotifyRepeater(TWireComponent* ACom, const QString& AName, const QVariant& ANew, const QVariant& AOld,
                    bool AForce)
{
    // An empty RepeatID means the component is not inside a repeater, so there are no siblings to
    // tell.
    if (ACom->RepeatID().isEmpty())
        return;
    // AForce skips this comparison, so a caller without a meaningful old value can pass an empty
    // one and the message is still sent.
    if (!AForce && SameStyleValue(AOld, ANew))
        return;
    ACom->DispatchEvent(std::make_unique<TWireComPropertyChangeMessage>(AName, ANew, nullptr, AForce));
}

// The class's published properties in declaration order (a later duplicate of a name
// under another case is dropped).
QStringList ClassProperties(const TWireComponent* ACom)
{
    return ACom->PublishedPropertyNames();
}

} // namespace

// Built on the first call and shared from then on; the returned reference stays valid for the life
// of the program.
const QHash<QString, QString>& StyleKeyTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const char* name : kStyleProperties) {
            // The default key only lowers the first letter: "TextSize" gives "textSize".
            // "CellLineColor" first gives "cellLineColor" and is then replaced by
            // "cellBorderColor" from the special rows.
            QString key = QString::fromLatin1(name);
            key[0] = key[0].toLower();
            t.insert(QString::fromLatin1(name), key);
        }
        // A later row with the same name replaces the earlier value.
        for (const auto& [name, key] : kSpecialKeys)
            t.insert(QString::fromLatin1(name), QString::fromLatin1(key));
        // The map cannot be inverted: "CellHeight" and "ItemHeight" both end as "itemHeight", and
        // several direction properties share "direction". Look up from name to key, not the other
        // way.
        return t;
    }();
    return table;
}

// Gives an empty string for a name outside the table and also for "RowCount", whose row is
// deliberately blank; callers read empty as "not part of a style".
QString StyleKeyOf(const QString& APropName)
{
    return StyleKeyTable().value(APropName);
}

// Adds the component's values to the entry without clearing it first, so pass a fresh one. Each
// call also gives the entry a new StyleID.
void BuilderComStyleEntry(TWireComponent* ACom, TComStyleEntry* AEntry)
{
    AssertCondition(ACom && AEntry, QStringLiteral("BuilderComStyleEntry: no component or entry"));
    // The property map is filled on first need; this must come before the loop, which asks it
    // whether each property may be copied.
    if (TPropMap::Count() == 0)
        TPropMap::Initialize();
    for (const QString& name : ClassProperties(ACom)) {
        const QString key = StyleKeyOf(name);
        // Both conditions must hold: the name needs a key to be stored under, and the property map
        // must allow copying it.
        if (key.isEmpty() || !TPropMap::GetIsSupportStyleCopy(name))
            continue;
        AEntry->AppendProp(key, ACom->GetComponentPropValue(name));
    }
    AEntry->ComTypeID = ACom->TypeID();
    AEntry->StyleID = NewGuidStr();
}

// ACom and AEntry must not be null; AStep may be, and then nothing is recorded for undo.
// Properties for which the entry has no value keep what the component has.
void ApplyStyleToCom(TWireComponent* ACom, const TComStyleEntry* AEntry, bool ALast, TWorkedOutStep* AStep)
{
    QStringList names = ClassProperties(ACom);
    // Sorting makes the order of setting independent of the order of declaration, which matters
    // because one property can influence how another is accepted.
    names.sort();
    std::vector<std::pair<QString, QVariant>> again;
    std::vector<std::pair<QString, QVariant>> olds;
    QStringList changed;
    for (const QString& name : names) {
        const QString key = StyleKeyOf(name);
        QVariant styleValue;
        if (key.isEmpty() || !AEntry->TryGetValue(key, styleValue))
            continue;
        const QVariant old = ACom->GetComponentPropValue(name);
        // An equal value is skipped entirely: no set, no message to the repeater, no undo record
        // and no second pass.
        if (SameStyleValue(old, styleValue))
            continue;
        ACom->SetComponentPropValue(name, styleValue);
        // Kept from before the first set, so undo returns to the state before both passes. A
        // property that ends at its old value again is left out of the step.
        olds.emplace_back(name, old);
        // The value is read back rather than taken from the style, because the setter may have
        // adjusted it; the siblings then get what the component really holds.
        NotifyRepeater(ACom, name, ACom->GetComponentPropValue(name), old, false);
        if (IsSecondPassProperty(name))
            again.emplace_back(name, styleValue);
        if (ALast)
            changed << name;
    }
    for (const auto& [name, value] : again) {
        ACom->SetComponentPropValue(name, value);
        // Forced, since the siblings need this second set too, even when the value looks the same
        // as after the first pass.
        NotifyRepeater(ACom, name, ACom->GetComponentPropValue(name), QVariant(), true);
    }
    // The values as the component holds them after both passes: what the step's redo sets.
    if (AStep)
        for (const auto& [name, old] : olds)
            if (const QVariant now = ACom->GetComponentPropValue(name); !UndoValuesEqual(old, now))
                AStep->Value(ACom, name, old, now);
    // With ALast false the editor hears nothing, which suits a series of calls or a temporary
    // component. The list sent holds this component's names only and may be empty.
    if (ALast) {
        IPageWorkerLayer* layer = ACom->GetPageWorkerLayer();
        if (IWorkerEditor* editor = layer ? layer->GetWorkerEditor() : nullptr)
            editor->NotifyPropertiesChange(ACom, changed, false);
    }
}

// Returns a null image when the component has no parent group or the sample cannot be created, so
// callers must be ready for one.
QImage BuildStyleThumb(TWireComponent* ACom, const TComStyleEntry* AEntry)
{
    TWireGroup* root = ACom->ParentGroup();
    // Stops at the root group, or at the topmost group if none on the way up is marked as root.
    while (root && !root->IsRootGroup() && root->ParentGroup())
        root = root->ParentGroup();
    if (!root)
        return QImage();
    // Declared before the deletion guard below and therefore released after it: the flag still
    // holds while the sample is removed.
    TRuntimeFlagGuard frozen(QStringLiteral("isFreezedWorker"), true);
    TWireComponent* sample = root->CreateNewCom(ACom->TypeID(), QPointF(0, 0), QString());
    if (!sample)
        return QImage();
    // Set up as soon as the sample exists, so it leaves the page on every later exit, exceptions
    // included. The returned image is made before the guard runs.
    const auto remove = qScopeGuard([root, sample] { root->DeleteCom2(sample, false, false); });
    ApplyStyleToCom(sample, AEntry, false, nullptr); // nothing of the sample is recorded
    {
        // Off the editing canvas a text kind sizes itself on its first paint: one paint
        // nobody sees gives the sample its size.
        QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
        // The inner block ends the painter before its image goes away; one pixel is enough because
        // the result is thrown away.
        QPainter measuring(&scratch);
        PaintItemTree(measuring, sample);
    }
    for (const char* prop : kThumbContentProperties) {
        const QString name = QString::fromLatin1(prop);
        if (!sample->HasPublishedProperty(name) || !ACom->HasPublishedProperty(name))
            continue;
        const QVariant value = ACom->GetComponentPropValue(name);
        // A null or invalid value is not copied, so the sample keeps its own default content.
        if (value.isValid() && !value.isNull())
            sample->SetComponentPropValue(name, value);
    }
    // Fit into a box of at least 300 on each side; a sample is never enlarged.
    const QSizeF minSize = sample->GetMinSize();
    // A sample with a minimum width of 400 gets a box 400 wide, so it is not squeezed below what
    // it accepts.
    const double boxW = std::max(300.0, minSize.width()), boxH = std::max(300.0, minSize.height());
    const double w = sample->Width(), h = sample->Height();
    if (w > 0 && h > 0) {
        // A 600 by 450 sample in a 300 by 300 box gives min(0.5, 0.67, 1) = 0.5 and becomes 300 by
        // 225; one of 100 by 50 gives 1 and keeps its size. The check above keeps a zero size out
        // of the division.
        const double scale = std::min({boxW / w, boxH / h, 1.0});
        sample->SetWidth(float(std::round(w * scale)));
        sample->SetHeight(float(std::round(h * scale)));
    }
    return sample->MakeShotFeatureBitmap();
}
