/*
 * Keeps an icon button's children arranged and its size fitted to them. Property setters forward
 * values to the shape, icon, label and badge, and those that can change the geometry end in
 * RequestLayout. That runs UpdateLayout, which measures the label, passes plain numbers to
 * LayoutIconButton and applies the resulting places to the children. Initialize must run first,
 * since it creates the icon size range and the child map; BindChildren then finds the children by
 * alias, and until it has, getters return fallbacks and layouts do nothing. The concrete kinds
 * call StartAs after the common Initialize, which would otherwise reset their choices.
 */
#include "components/kinds/UWireIconButtons.h"

#include "PCommon/Consts/UEnumStrUtils.h"
#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireIcons.h"
#include "components/kinds/UWireLabels.h"
#include "components/kinds/UWireShapes.h"
#include "components/model/UBasicComReader.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace {
// The aliases tie InitChildComMap to every GetChildByAlias lookup. The alarm needs an alias of its
// own because it is a second child of type "Shape".
const QString kShapeAlias = QStringLiteral("shape");
const QString kIconAlias = QStringLiteral("icon");
const QString kLabelAlias = QStringLiteral("label");
const QString kAlarmAlias = QStringLiteral("alarm");
// Opaque mid grey, reported by GetColor while no icon is bound.
constexpr TAlphaColor kNoIconColor = 0xFF666666u;
// Gap between the icon's square and the text.
constexpr double kTextGap = 4;

// Rounds to a whole number by the current floating point mode, which by default sends halves to
// the even neighbour: 8.5 gives 8 and 9.5 gives 10. Positions rounded this way put children on
// whole coordinates.
double HalfEven(double AValue)
{
    return std::nearbyint(AValue);
}
} // namespace

// Works in three steps: the icon's square, then the square and label by direction, then the icon
// and badge relative to those results. ShowAlarm is not consulted, so a hidden badge gets a place
// as well.
TIconButtonLayout LayoutIconButton(const TIconButtonLayoutInput& AIn)
{
    TIconButtonLayout out;
    // The square is derived from the width alone; the height only matters when the icon is centred
    // in it.
    const double iw = AIn.IconSize.width(), ih = AIn.IconSize.height();
    // The icon's square: the icon itself, or its diagonal with a tenth to spare for a shape.
    const double d = AIn.Style == TWireIconButtonStyle2::ibsNone ? iw : HalfEven(iw / std::cos(M_PI / 4) / 0.9);
    // For an icon 32 wide without a shape the side stays 32. With a circle or rectangle it is 32 /
    // 0.7071 / 0.9 = 50.28, rounded to 50.
    out.ShapeSide = d;
    const double lw = AIn.LabelSize.width(), lh = AIn.LabelSize.height();
    if (!AIn.ShowText) {
        out.Size = QSizeF(d, d);
        out.ShapePos = QPointF(0, 0);
        // A hidden label still has a place of its own, the same whenever it was measured
        // (the canvas draws hidden children in their hidden look): the top left corner,
        // clear of the icon's middle.
        out.LabelPos = QPointF(0, 0);
    } else {
        switch (AIn.Direction) {
        case TWireIconLabelDirection::WiTextBottom: {
            // The gap is added to the width too, so a label wider than the square keeps 2 units on
            // each side. With d = 32 and a 50 by 15 label the size is 54 by 51, the shape sits at
            // x = 11 and the label at (2, 36).
            const double w = std::max(d, lw) + kTextGap, h = lh + d + kTextGap;
            out.Size = QSizeF(w, h);
            out.ShapePos = QPointF(HalfEven((w - d) / 2), 0);
            out.LabelPos = QPointF(HalfEven((w - lw) / 2), h - lh);
            out.LabelAlign = THoriAlign::HaCenter;
            break;
        }
        case TWireIconLabelDirection::WiTextRight: {
            // The gap counts towards the height only when the label is the taller part. With d =
            // 32 and a 50 by 15 label the size is 86 by 32, and the label lands at x = 36, y = 8
            // (8.5 rounded to even).
            const double w = lw + d + kTextGap, h = std::max(lh + kTextGap, d);
            out.Size = QSizeF(w, h);
            out.ShapePos = QPointF(0, HalfEven((h - d) / 2));
            out.LabelPos = QPointF(out.ShapePos.x() + d + kTextGap, HalfEven((h - lh) / 2));
            out.LabelAlign = THoriAlign::HaLeft;
            break;
        }
        case TWireIconLabelDirection::WiTextLeft: {
            const double w = lw + d + kTextGap, h = std::max(lh + kTextGap, d);
            out.Size = QSizeF(w, h);
            // The label is placed first because the shape's x is counted from its right edge: a
            // label 50 wide puts the shape at 54.
            out.LabelPos = QPointF(0, HalfEven((h - lh) / 2));
            out.ShapePos = QPointF(out.LabelPos.x() + lw + kTextGap, HalfEven((h - d) / 2));
            out.LabelAlign = THoriAlign::HaRight;
            break;
        }
        }
    }
    // Centres the icon in its square wherever the direction put that square, so this must follow
    // the switch. A 32 icon in a 50 square is offset by 9; without a shape the horizontal offset
    // is 0.
    out.IconPos = QPointF(out.ShapePos.x() + HalfEven((d - iw) / 2), out.ShapePos.y() + HalfEven((d - ih) / 2));
    // The badge: a dot without text, a pill around its text otherwise.
    const double h = AIn.AlarmTextEmpty ? std::max(6.0, HalfEven(d / 6)) : std::max(12.0, HalfEven(d / 3));
    // The side of the square inscribed in a circle of diameter h, less 1, bounds the text height.
    // With d = 50 and some text, h = 17 and g = 11.02, so the text size is 11.
    const double g = std::cos(M_PI / 4) * h - 1;
    out.AlarmTextSize = int(HalfEven(g));
    // Starts as a circle. Text widens it by h - g on each side: with h = 17, text 20 wide gives 20
    // + 11.96 = 31.96, while text 4 wide still fits the circle of 17.
    double w = h;
    if (!AIn.AlarmTextEmpty) {
        // Measured at the text size just chosen, which is why the width arrives as a callback
        // rather than a number. Without a callback the text counts as 0 wide and the badge stays
        // round.
        const double text = AIn.AlarmTextWidth ? AIn.AlarmTextWidth(out.AlarmTextSize) : 0;
        w = std::max(h, text + 2 * (h - g));
    }
    // Anchored to the right edge of the whole component, text included, so a wider badge grows to
    // the left.
    out.AlarmRect = QRectF(out.Size.width() - w, 0, w, h);
    return out;
}

// ---- base ----

TWireIconButtonBase::TWireIconButtonBase() = default;

TWireIconButtonBase::~TWireIconButtonBase() = default;

void TWireIconButtonBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                     IPageWorkerLayer* APageLayer, int AZOrder)
{
    // Created before the base Initialize runs, because SetIconSize and both XML methods
    // dereference it without a check. The range starts at the default icon size and runs from 8 to
    // 1000.
    FIconSize = std::make_unique<TRange>(GetDefaultIconSize(), 8, 1000, 2);
    TWireCompositeComBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FIsFirstDisplay = true;
    InitChildComMap();
    FStyle = TWireIconButtonStyle2::ibsNone;
    FShowText = true;
    FShowAlarm = false;
    SetSize(QSizeF(GetDefaultIconSize(), GetDefaultIconSize()));
    SetMinSize(QSizeF(8, 8));
    // The size follows the content; it is never dragged.
    SetSizeModes(TComSizeModes());
}

void TWireIconButtonBase::InitChildComMap()
{
    // The list alternates component type and alias, so entries must be added in pairs.
    SetChildComMap({QStringLiteral("Shape"), kShapeAlias, QStringLiteral("Icon"), kIconAlias, QStringLiteral("Label"),
                    kLabelAlias, QStringLiteral("Shape"), kAlarmAlias});
}

// Sets the starting look of freshly created children, called from doCreateNewComChildren.
// Overrides call this version first and then change what differs. It finds children by alias
// rather than through FAlarm and FLabel, which only BindChildren fills.
void TWireIconButtonBase::InitNewChildren()
{
    if (auto* alarm = qobject_cast<TWireShape*>(GetChildByAlias(kAlarmAlias))) {
        alarm->SetColor(0xFFFF0000u);
        alarm->SetTextColor(0xFFFFFFFFu);
        alarm->SetMultilineText(QStringLiteral("2"));
    }
    if (auto* label = qobject_cast<TWireLabel*>(GetChildByAlias(kLabelAlias))) {
        label->SetTextSize(12);
        label->SetTextHAlign(THoriAlign::HaCenter);
    }
}

void TWireIconButtonBase::doCreateNewComChildren()
{
    TWireCompositeComBase::doCreateNewComChildren();
    InitNewChildren();
}

// Caches the typed child pointers that the rest of the class relies on. A child that is absent or
// of another type leaves its pointer null, and the layout request and edit mode then wait for a
// later call that finds all four.
void TWireIconButtonBase::BindChildren()
{
    FShape = qobject_cast<TWireShape*>(GetChildByAlias(kShapeAlias));
    FIcon = qobject_cast<TWireIcon*>(GetChildByAlias(kIconAlias));
    FLabel = qobject_cast<TWireLabel*>(GetChildByAlias(kLabelAlias));
    FAlarm = qobject_cast<TWireShape*>(GetChildByAlias(kAlarmAlias));
    if (FAlarm) {
        FAlarm->SetBorderVisible(false);
        FAlarm->RadiusObject()->InitValue(100, true);
    }
    if (FShape && FIcon && FLabel && FAlarm) {
        RequestLayout();
        SetEditMode(TModeGroupEditMode::emReadonly);
        // The command takes its starting colour from the label, so it can only be added once the
        // label is bound. The flag keeps a repeated bind from adding it twice.
        if (!FTextColorCmdAdded) {
            InteractiveCmdsSupported()->InitSetTextColorCmd(TextColor());
            FTextColorCmdAdded = true;
        }
    }
}

void TWireIconButtonBase::doAfterNewComCreated()
{
    TWireCompositeComBase::doAfterNewComCreated();
    BindChildren();
}

// Entry point for anything that changes the content's geometry. Several requests made during one
// layout collapse into a single flag, so at most one further layout follows in PrepareDraw.
void TWireIconButtonBase::RequestLayout()
{
    // Text is measured without a canvas, so the layout runs at once; only a layout asked
    // for while one runs waits for the next drawing.
    if (FInLayout) {
        FIsResetLayout = true;
        return;
    }
    FIsResetLayout = false;
    UpdateLayout();
    Repaint();
}

// Catches up on a layout that was postponed, before anything is drawn. FIsFirstDisplay is cleared
// only afterwards, so that a size changed by this first pass is not announced to the inspector.
void TWireIconButtonBase::PrepareDraw(QPainter& ACanvas)
{
    TWireCompositeComBase::PrepareDraw(ACanvas);
    if (FIsResetLayout) {
        FIsResetLayout = false;
        UpdateLayout();
    }
    FIsFirstDisplay = false;
}

void TWireIconButtonBase::DoSizeChanged()
{
    TWireCompositeComBase::DoSizeChanged();
    // A size set from outside is answered with a new layout, which puts the content's size back.
    // Without the FInLayout test, the SetSize inside UpdateLayout would flag another layout for
    // every drawing.
    if (!FInLayout && HasAllChildren())
        RequestLayout();
}

// Gathers the children's measurements, computes the layout and applies it. Shape, icon and label
// are required; the badge is optional. FInLayout stays set from measuring to the last child
// change, so the size changes made here cannot start a nested layout.
void TWireIconButtonBase::UpdateLayout()
{
    if (!FLabel || !FIcon || !FShape || FInLayout)
        return;
    FInLayout = true;
    // Must precede reading the label's size below, or the layout would use the extent of the
    // previous text or font.
    FLabel->MeasureTextSize();
    TIconButtonLayoutInput in;
    in.IconSize = FIcon->Size();
    in.Style = FStyle;
    in.ShowText = FShowText;
    in.Direction = FTextDirection;
    in.LabelSize = FLabel->Size();
    in.ShowAlarm = FShowAlarm;
    in.AlarmTextEmpty = !FAlarm || FAlarm->Text().isEmpty();
    QPointer<TWireShape> alarm = FAlarm;
    // Captures a guarded pointer rather than this, and yields 0 if the badge is gone. The font
    // size is held to at least 1 because QFont accepts only positive pixel sizes.
    in.AlarmTextWidth = [alarm](int ASize) -> double {
        if (!alarm)
            return 0;
        QFont f = alarm->CanvasFont();
        f.setPixelSize(std::max(1, ASize));
        return QFontMetricsF(f).horizontalAdvance(alarm->Text());
    };
    const TIconButtonLayout l = LayoutIconButton(in);
    // Remembered before SetSize so that the end of the method can tell whether the layout really
    // changed the size.
    const QSizeF before = Size();
    FShape->SetSize(QSizeF(l.ShapeSide, l.ShapeSide));
    SetSize(l.Size);
    FShape->SetPoisition(float(l.ShapePos.x()), float(l.ShapePos.y()));
    FLabel->SetPoisition(float(l.LabelPos.x()), float(l.LabelPos.y()));
    // A hidden label keeps its alignment, since the layout then only carries the default HaCenter
    // and would overwrite a left or right one.
    if (FShowText)
        FLabel->SetTextHAlign(l.LabelAlign);
    FLabel->SetIsShow(FShowText);
    FIcon->SetPoisition(float(l.IconPos.x()), float(l.IconPos.y()));
    if (FAlarm) {
        FAlarm->SetIsShow(FShowAlarm);
        FAlarm->SetTextSize(l.AlarmTextSize);
        FAlarm->SetSize(l.AlarmRect.size());
        FAlarm->SetPoisition(float(l.AlarmRect.x()), float(l.AlarmRect.y()));
    }
    FShape->SetIsShow(FStyle != TWireIconButtonStyle2::ibsNone);
    // With ibsNone the hidden shape keeps its last type; otherwise anything but a circle becomes a
    // rectangle.
    if (FStyle != TWireIconButtonStyle2::ibsNone)
        FShape->SetShapeType(FStyle == TWireIconButtonStyle2::ibsCircle ? TShapeType::SbEllipse : TShapeType::SbRectangle);
    FInLayout = false;
    // Once shown, a size the layout changed reaches the inspector.
    if (!FIsFirstDisplay && before != Size()) {
        NotifyWorkerPropertyChanged(QStringLiteral("Width"));
        NotifyWorkerPropertyChanged(QStringLiteral("Height"));
    }
}

// Uses the label's bounds as placed by the last layout, so the whole label box counts, not just
// the glyphs. Hidden text never matches.
bool TWireIconButtonBase::IsPointInText(const QPointF& APoint) const
{
    if (!FShowText || !FLabel)
        return false;
    return QRectF(FLabel->pos(), FLabel->Size()).contains(APoint);
}

// ---- forwarded properties ----

TAlphaColor TWireIconButtonBase::GetColor() const
{
    return FIcon ? FIcon->GetColor() : kNoIconColor;
}

// Stored in the base as well as the icon, though GetColor reads only the icon.
void TWireIconButtonBase::SetColor(TAlphaColor AValue)
{
    TWireCompositeComBase::SetColor(AValue);
    if (FIcon)
        FIcon->SetColor(AValue);
}

// An unchanged style returns before the inspector rows are refreshed; DoSetPropInitiaToInspector
// sets them up from the current state in any case.
void TWireIconButtonBase::SetStyle(TWireIconButtonStyle2 AValue)
{
    if (AValue == FStyle)
        return;
    FStyle = AValue;
    RefreshStyleRows();
    RequestLayout();
}

void TWireIconButtonBase::SetShowText(bool AValue)
{
    FShowText = AValue;
    RefreshTextRows();
    RequestLayout();
}

void TWireIconButtonBase::SetShowAlarm(bool AValue)
{
    FShowAlarm = AValue;
    RefreshAlarmRows();
    RequestLayout();
}

void TWireIconButtonBase::SetTextDirection(TWireIconLabelDirection AValue)
{
    FTextDirection = AValue;
    RequestLayout();
}

// Null is ignored. The icon is resized to a square before the layout is requested, because
// UpdateLayout reads the icon child's size and not FIconSize.
void TWireIconButtonBase::SetIconSize(const TRange* AValue)
{
    if (!AValue)
        return;
    FIconSize->CopyFrom(AValue);
    if (FIcon)
        FIcon->SetSize(QSizeF(FIconSize->Value(), FIconSize->Value()));
    RequestLayout();
}

// The bound badge takes precedence; FAlarmColor only answers while there is none. AlarmText
// follows the same rule.
TAlphaColor TWireIconButtonBase::AlarmColor() const
{
    return FAlarm ? FAlarm->GetColor() : FAlarmColor;
}

// Needs no layout, as a colour does not affect the geometry.
void TWireIconButtonBase::SetAlarmColor(TAlphaColor AValue)
{
    FAlarmColor = AValue;
    if (FAlarm)
        FAlarm->SetColor(AValue);
}

QString TWireIconButtonBase::AlarmText() const
{
    return FAlarm ? FAlarm->Text() : FAlarmText;
}

// The layout must follow because the text decides both the form and the width: going from "2" to
// an empty text turns the pill into a dot.
void TWireIconButtonBase::SetAlarmText(const QString& AValue)
{
    FAlarmText = AValue;
    if (FAlarm)
        FAlarm->SetMultilineText(AValue);
    RequestLayout();
}

// Without a shape this reports 0, which is fully transparent, and the setter drops its value.
TAlphaColor TWireIconButtonBase::BackgroundColor() const
{
    return FShape ? FShape->GetColor() : 0;
}

void TWireIconButtonBase::SetBackgroundColor(TAlphaColor AValue)
{
    if (FShape)
        FShape->SetColor(AValue);
}

TAlphaColor TWireIconButtonBase::BorderColor() const
{
    return FShape ? FShape->BorderColor() : TWireCompositeComBase::BorderColor();
}

void TWireIconButtonBase::SetBorderColor(TAlphaColor AValue)
{
    TWireCompositeComBase::SetBorderColor(AValue);
    if (FShape)
        FShape->SetBorderColor(AValue);
}

// Null until the shape is bound, so callers must check it. ShapeRadius and StylesEnum behave
// alike.
TRange* TWireIconButtonBase::Thickness() const
{
    return FShape ? FShape->Thickness() : nullptr;
}

void TWireIconButtonBase::SetThickness(const TRange* AValue)
{
    if (FShape)
        FShape->SetThickness(AValue);
}

TRange* TWireIconButtonBase::ShapeRadius() const
{
    return FShape ? FShape->Radius() : nullptr;
}

void TWireIconButtonBase::SetShapeRadius(const TRange* AValue)
{
    if (FShape)
        FShape->SetRadius(AValue);
}

bool TWireIconButtonBase::RadiusIsPercent() const
{
    return FShape && FShape->RadiusIsPercent();
}

void TWireIconButtonBase::SetRadiusIsPercent(bool AValue)
{
    if (FShape)
        FShape->SetRadiusIsPercent(AValue);
}

TRotationAngle TWireIconButtonBase::RotationAngle() const
{
    return FIcon ? FIcon->RotationAngle() : TRotationAngle::TdZero;
}

void TWireIconButtonBase::SetRotationAngle(TRotationAngle AValue)
{
    if (FIcon)
        FIcon->SetRotationAngle(AValue);
}

bool TWireIconButtonBase::FlipHorizontal() const
{
    return FIcon && FIcon->FlipHorizontal();
}

void TWireIconButtonBase::SetFlipHorizontal(bool AValue)
{
    if (FIcon)
        FIcon->SetFlipHorizontal(AValue);
}

bool TWireIconButtonBase::FlipVertical() const
{
    return FIcon && FIcon->FlipVertical();
}

void TWireIconButtonBase::SetFlipVertical(bool AValue)
{
    if (FIcon)
        FIcon->SetFlipVertical(AValue);
}

void TWireIconButtonBase::SetIconData(IIconAssetData* AValue)
{
    if (FIcon)
        FIcon->SetIconData(AValue);
    // The rotation row depends on the kind of icon now loaded, so it is refreshed after the new
    // data is set: hidden for a font icon or when there is no icon. SetSvgData repeats this, since
    // either call can switch the kind.
    DisplayPropertyInInspector(QStringLiteral("RotationAngle"), FIcon && !FIcon->IsExistFontIcon(), false);
}

void TWireIconButtonBase::SetSvgData(const ISvgAssetData* AValue)
{
    if (FIcon)
        FIcon->SetSvgData(AValue);
    DisplayPropertyInInspector(QStringLiteral("RotationAngle"), FIcon && !FIcon->IsExistFontIcon(), false);
}

QString TWireIconButtonBase::Text() const
{
    return FLabel ? FLabel->Text() : QString();
}

void TWireIconButtonBase::SetText(const QString& AValue)
{
    if (FLabel)
        FLabel->SetMultilineText(AValue);
    RequestLayout();
}

QString TWireIconButtonBase::TextFontFamily() const
{
    return FLabel ? FLabel->TextFontFamily() : QString();
}

void TWireIconButtonBase::SetTextFontFamily(const QString& AValue)
{
    if (FLabel)
        FLabel->SetTextFontFamily(AValue);
    RequestLayout();
}

TAlphaColor TWireIconButtonBase::TextColor() const
{
    return FLabel ? FLabel->TextColor() : 0xFF000000u;
}

void TWireIconButtonBase::SetTextColor(TAlphaColor AValue)
{
    if (FLabel)
        FLabel->SetTextColor(AValue);
}

int TWireIconButtonBase::TextSize() const
{
    return FLabel ? FLabel->TextSize() : 12;
}

// Any size other than 12 turns off the label's default text size; passing 12 leaves that setting
// as it was. The layout follows because the label's extent changes with the font.
void TWireIconButtonBase::SetTextSize(int AValue)
{
    if (FLabel) {
        FLabel->SetTextSize(AValue);
        if (AValue != 12)
            FLabel->SetUseDefaultTextSize(false);
    }
    RequestLayout();
}

TFontStylesEnum* TWireIconButtonBase::StylesEnum() const
{
    return FLabel ? FLabel->StylesEnum() : nullptr;
}

void TWireIconButtonBase::SetStylesEnum(TFontStylesEnum* AValue)
{
    if (FLabel)
        FLabel->SetStylesEnum(AValue);
    RequestLayout();
}

void TWireIconButtonBase::SetAlpha(const TRange* AValue)
{
    if (FIcon)
        FIcon->SetAlpha(AValue);
    TWireCompositeComBase::SetAlpha(AValue);
}

// ---- inspector, commands, input ----

void TWireIconButtonBase::RefreshStyleRows()
{
    const bool shape = FStyle != TWireIconButtonStyle2::ibsNone;
    for (const char* row : {"BorderVisible", "Thickness", "BorderColor", "BackgroundColor"})
        DisplayPropertyInInspector(QString::fromLatin1(row), shape, false);
    const bool rect = FStyle == TWireIconButtonStyle2::ibsRectangle;
    DisplayPropertyInInspector(QStringLiteral("Radius"), rect, false);
    DisplayPropertyInInspector(QStringLiteral("RadiusIsPercent"), rect, false);
}

void TWireIconButtonBase::RefreshAlarmRows()
{
    DisplayPropertyInInspector(QStringLiteral("AlarmColor"), FShowAlarm, false);
    DisplayPropertyInInspector(QStringLiteral("AlarmText"), FShowAlarm, false);
}

// Text rows are disabled rather than hidden, so they stay in the inspector while the text is off.
void TWireIconButtonBase::RefreshTextRows()
{
    for (const char* row : {"Text", "TextFontFamily", "TextSize", "TextColor", "StylesEnum", "TextDirection"})
        EnablePropertyInInspector(QString::fromLatin1(row), FShowText);
}

// Brings every conditional row in line with the current state. This matters after loading, because
// XMLToProperty writes the fields directly and skips the setters that refresh the rows.
void TWireIconButtonBase::DoSetPropInitiaToInspector()
{
    TWireCompositeComBase::DoSetPropInitiaToInspector();
    if (GetIsPreview())
        return;
    RefreshTextRows();
    RefreshAlarmRows();
    RefreshStyleRows();
    DisplayPropertyInInspector(QStringLiteral("SizeLocked"), false, false);
    DisplayPropertyInInspector(QStringLiteral("RotationAngle"), FIcon && !FIcon->IsExistFontIcon(), false);
}

void TWireIconButtonBase::InitInteractiveCmdsSupported()
{
    // The icon's own: the button is moved, scaled and recoloured as its icon is.
    InitIconInteractiveCmds(InteractiveCmdsSupported(), GetColor());
}

// Passes the key on to the icon and returns false whatever the base or the icon answers.
bool TWireIconButtonBase::DoExecuteReturnKey()
{
    TWireCompositeComBase::DoExecuteReturnKey();
    if (FIcon)
        FIcon->DoExecuteReturnKey();
    return false;
}

void TWireIconButtonBase::MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    TWireCompositeComBase::MouseDown(AButton, AShift, AX, AY);
    // A double click on the icon is the icon's own (its library); elsewhere nothing.
    if (AButton == Qt::LeftButton && AShift.testFlag(TShiftStateFlag::ssDouble) && !GetIsPreview() && FIcon
        && QRectF(FIcon->pos(), FIcon->Size()).contains(QPointF(AX, AY)))
        FIcon->DoExecuteReturnKey();
}

// ---- stored form ----

void TWireIconButtonBase::PropertyToXML(pugi::xml_node AComNode)
{
    TWireCompositeComBase::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    // The reader is shared state, so it is pointed at this component's node before any value is
    // written. XMLToProperty does the same before reading.
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("style"), WireEnumName(FStyle));
    r.WriteXmlString(QStringLiteral("textDirection"), WireEnumName(FTextDirection));
    // Stored as a whole number, so a fractional size does not survive saving: 24.5 is written as
    // 24.
    r.WriteXmlInteger(QStringLiteral("iconSize"), qint64(HalfEven(FIconSize->Value())));
    r.WriteXmlBoolean(QStringLiteral("showText"), FShowText);
    r.WriteXmlBoolean(QStringLiteral("showAlarm"), FShowAlarm);
    // The badge's real look is stored with the badge child; these keep what was read.
    r.WriteXmlInteger(QStringLiteral("AlarmColor"), qint64(quint32(FAlarmColor)));
    r.WriteXmlString(QStringLiteral("AlarmText"), FAlarmText);
}

// Fills the fields directly instead of calling the setters, so that one layout at the end covers
// all the changes. Names and value forms must stay in step with PropertyToXML.
void TWireIconButtonBase::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireCompositeComBase::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    FStyle = r.ReadXmlEnum<TWireIconButtonStyle2>(QStringLiteral("style"));
    FTextDirection = r.ReadXmlEnum<TWireIconLabelDirection>(QStringLiteral("textDirection"));
    // The icon child keeps the size stored with it.
    const qint64 size = r.ReadXmlInteger(QStringLiteral("iconSize"));
    // A stored size outside the range, such as 0 or 5000, is ignored and the current value stays.
    if (size >= FIconSize->Min() && size <= FIconSize->Max())
        FIconSize->SetValue(float(size));
    FShowText = r.ReadXmlBoolean(QStringLiteral("showText"));
    FShowAlarm = r.ReadXmlBoolean(QStringLiteral("showAlarm"));
    // Narrowing through quint32 mirrors the writer, which stores the colour as a non-negative
    // number. Only the fallback field changes here, not the badge child.
    FAlarmColor = TAlphaColor(quint32(r.ReadXmlInteger(QStringLiteral("AlarmColor"))));
    FAlarmText = r.ReadXmlString(QStringLiteral("AlarmText"));
    RequestLayout();
}

// ---- the kinds ----

QString TWireIconButtonCommon::GetDisplayName() const
{
    // The catalogue title where there is one (never the group's word).
    const QString name = TWireComponent::GetDisplayName();
    // The qualified call above bypasses overrides in the classes between; an empty result falls
    // back to the message table's title.
    return name.isEmpty() ? MessageTexts[msgComTitleIconButtonCommon] : name;
}

// Goes through the setters so that inspector rows and layout follow each choice. Call it after the
// common Initialize, which sets style, text and badge back to none, shown and hidden.
void TWireIconButtonBase::StartAs(TWireIconButtonStyle2 AStyle, bool AShowText, bool AShowAlarm)
{
    SetStyle(AStyle);
    SetShowText(AShowText);
    SetShowAlarm(AShowAlarm);
    SetSizeModes(TComSizeModes());
}

void TWireIconLabel2::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                 int AZOrder)
{
    TWireIconButtonCommon::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    StartAs(TWireIconButtonStyle2::ibsNone, true, false);
}

void TWireIconLabel2::InitNewChildren()
{
    // The common look comes first because it sets the label to size 12, which the mobile size of
    // 14 below has to replace.
    TWireIconButtonCommon::InitNewChildren();
    // The catalogue's look: a dark grey icon over black text, larger on phones and tablets.
    if (auto* icon = qobject_cast<TWireIcon*>(GetChildByAlias(kIconAlias)))
        icon->SetColor(0xFF444444u);
    if (auto* label = qobject_cast<TWireLabel*>(GetChildByAlias(kLabelAlias))) {
        label->SetTextColor(0xFF000000u);
        if (IsMobileDocument())
            label->SetTextSize(14);
    }
}

void TWireIconButton2::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                  int AZOrder)
{
    TWireIconButtonCommon::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // With the text hidden, the component is exactly the circle's square: a 32 icon gives a 50 by
    // 50 button.
    StartAs(TWireIconButtonStyle2::ibsCircle, false, false);
}

void TWireIconButton2::InitNewChildren()
{
    TWireIconButtonCommon::InitNewChildren();
    // The catalogue's look: a dark grey icon in a white circle with a dark grey outline.
    if (auto* icon = qobject_cast<TWireIcon*>(GetChildByAlias(kIconAlias)))
        icon->SetColor(0xFF444444u);
    if (auto* shape = qobject_cast<TWireShape*>(GetChildByAlias(kShapeAlias))) {
        shape->SetColor(0xFFFFFFFFu);
        shape->SetBorderColor(0xFF444444u);
        shape->SetBorderVisible(true);
    }
}

// Has no InitNewChildren of its own, so a new one carries the common badge look: a white "2" on
// red. With neither shape nor text the component is as large as the icon's square, and the badge
// lies over its top right corner.
void TWireAlarmIcon2::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                 int AZOrder)
{
    TWireIconButtonCommon::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    StartAs(TWireIconButtonStyle2::ibsNone, false, true);
}

#include "moc_UWireIconButtons.cpp"
