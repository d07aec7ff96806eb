/*
 * Sets up and paints four input-like controls: a numeric stepper, a date-time picker, a colour
 * picker and a search box. Initialize runs the base set-up first and then puts the kind's own size
 * and limits over it, and DrawComponent paints from the current size, so positions are worked out
 * anew at each drawing. The search box holds more state: a corner radius, a text direction, a
 * status and a recoloured magnifier that is dropped when its colour may change and made again in
 * PrepareDraw. Its extra properties are written to and read from the component's XML.
 */
#include "components/kinds/UWirePickers.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {
void FillPolygon(QPainter& ACanvas, std::initializer_list<QPointF> APoints, TAlphaColor AColor)
{
    QPainterPath p;
    bool first = true;
    for (const QPointF& pt : APoints) {
        if (first)
            p.moveTo(pt);
        else
            p.lineTo(pt);
        first = false;
    }
    p.closeSubpath();
    // The save and restore pair keeps the smoothing hint from reaching whatever the caller draws
    // next.
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.fillPath(p, QColor::fromRgba(AColor));
    ACanvas.restore();
}

void StrokeInside(QPainter& ACanvas, const QRectF& ARect, TAlphaColor AColor, double ARadius = 0)
{
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, ARadius > 0);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(QColor::fromRgba(AColor), 1));
    // A pen of width 1 is centred on its line, so moving the line in by half a pixel keeps the
    // stroke within ARect. For a left edge at 0 the line runs at 0.5 and covers 0 to 1.
    const QRectF r = ARect.adjusted(0.5, 0.5, -0.5, -0.5);
    if (ARadius > 0)
        ACanvas.drawRoundedRect(r, ARadius, ARadius);
    else
        ACanvas.drawRect(r);
    ACanvas.restore();
}
} // namespace

// ---- numeric stepper ----

void TWireNumericStepper::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                     IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(75, GetDefaultInputHeight()));
    SetMinSize(QSizeF(10, 16));
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
}

void TWireNumericStepper::InitModelProperties()
{
    // The base runs first, so that the default text set afterwards is the one that stays.
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireNumericStepper::SetDefaultText()
{
    TWireTextComponent::SetDefaultText();
    FText = QStringLiteral("3");
}

void TWireNumericStepper::DrawComponent(QPainter& ACanvas)
{
    const QRectF l = LocalRect();
    FillSolidRect(ACanvas, l, Qt::white);
    // The right-hand 20 pixels are kept for the arrows and stay white. A control no wider than
    // that shows the white box alone, without border or text.
    const QRectF f = l.adjusted(0, 0, -20, 0);
    if (f.width() <= 0)
        return;
    FillSolidRect(ACanvas, f, QColor::fromRgba(GetColor()));
    if (BorderVisible()) {
        StrokeInside(ACanvas, l, BorderColor());
        const QRectF in = l.adjusted(0.5, 0.5, -0.5, -0.5);
        // Puts the divider where the field colour ends: for a box from 0 to 75, in.right() is
        // 74.5, and 54.5 rounds to 55, which is also the right edge of f.
        const double x = std::round(in.right() - 20);
        DrawPixelLine(ACanvas, BorderColor(), false, x, in.top() + 1, x, in.bottom() - 1);
    }
    const QRectF text = f.adjusted(3, 3, -3, -3);
    if (text.width() > 0 && text.height() > 0) {
        ApplyCanvasFont(ACanvas);
        DrawWireItemLine(ACanvas, this, text, THoriAlign::HaRight, TVertAlign::VaMiddle, Text());
    }
    // The arrow box is 10 wide and leaves 5 pixels on both sides within the strip: at width 75 it
    // runs from 60 to 70.
    const QRectF a(Width() - 15, (Height() - 12) / 2, 10, 12);
    if (a.left() > 0) {
        const double mid = a.center().y();
        // The two triangles stop one pixel short of the middle, which leaves a gap of 2 between
        // them.
        FillPolygon(ACanvas, {{a.center().x(), a.top()}, {a.right(), mid - 1}, {a.left(), mid - 1}}, 0xFF666666);
        FillPolygon(ACanvas, {{a.left(), mid + 1}, {a.right(), mid + 1}, {a.center().x(), a.bottom()}}, 0xFF666666);
    }
}

// ---- date-time picker ----

void TWireDateTimePicker::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                     IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    const float h = GetDefaultInputHeight();
    SetSize(QSizeF(4 * h, h));
    SetMinSize(QSizeF(10, 24));
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    // The calendar picture is drawn in its own box, never as the catalogue skin.
    FIsAutoDrawlSkin = false;
    // Fetched once here and reused by each drawing.
    FCalendar = WireFirstAssetPicture(this);
}

void TWireDateTimePicker::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireDateTimePicker::SetDefaultText()
{
    TWireTextComponent::SetDefaultText();
    FText = QStringLiteral("03 / 10 / 2014");
}

void TWireDateTimePicker::DrawComponent(QPainter& ACanvas)
{
    // Without the calendar picture nothing is drawn, neither the field nor the text.
    if (FCalendar.isNull())
        return;
    const QRectF l = LocalRect();
    // The picture is a square as high as the control, but 64 at most, and sits at the right edge,
    // centred in height. At 200 by 80 it covers x from 136 to 200 and y from 8 to 72.
    const double s = std::min(double(Height()), 64.0);
    const QRectF box(QPointF(std::max(0.0, l.right() - s), (l.bottom() - s) / 2), QPointF(l.right(), (l.bottom() + s) / 2));
    // The white ground lies one pixel inside the box and shows through wherever the picture is
    // transparent.
    FillSolidRect(ACanvas, box.adjusted(1, 1, -1, -1), Qt::white);
    ACanvas.drawImage(box, FCalendar);
    // The field stops 2 pixels before the picture, at 134 in a control of 200 by 80. On a narrow
    // control the maximum brings its width down to zero, and the test below skips it.
    const QRectF field(l.topLeft(), QPointF(std::max(l.left(), l.right() - s - 2), l.bottom()));
    if (field.width() > 0) {
        FillSolidRect(ACanvas, field, QColor::fromRgba(GetColor()));
        StrokeInside(ACanvas, field, BorderColor());
    }
    // The text keeps a quarter of the height free on both sides, so at 200 by 80 it runs from 20
    // to 116. The width can turn negative on a narrow control, hence the test before drawing.
    const QRectF text(QPointF(l.left() + Height() / 4, l.top()), QPointF(l.right() - s - Height() / 4, l.bottom()));
    if (text.width() > 0) {
        ApplyCanvasFont(ACanvas);
        DrawWireItemLine(ACanvas, this, text, THoriAlign::HaLeft, TVertAlign::VaMiddle, Text());
    }
}

// ---- colour picker ----

void TWireColorPicker::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                  IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(24, 24));
    SetColor(0xFF2B78E4);
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
}

void TWireColorPicker::DrawComponent(QPainter& ACanvas)
{
    const QRectF l = LocalRect();
    StrokeInside(ACanvas, l, 0xFF666666);
    // The corner mark and the swatch are cut along parallel diagonals. At 24 by 24 the mark joins
    // (23,17) and (17,23) while the swatch is cut from (22,16) to (16,22), which leaves a thin gap
    // between them.
    const QRectF c = l.adjusted(1, 1, -1, -1);
    FillPolygon(ACanvas, {{c.right(), c.bottom() - 6}, c.bottomRight(), {c.right() - 6, c.bottom()}}, 0xFF666666);
    const QRectF s = l.adjusted(2, 2, -2, -2);
    FillPolygon(ACanvas,
                {s.topLeft(), s.topRight(), {s.right(), s.bottom() - 6}, {s.right() - 6, s.bottom()}, s.bottomLeft()},
                GetColor());
}

// ---- search box ----

TWireSearchBox::TWireSearchBox() : FRadiusObject(std::make_unique<TRadiusObject>(this)) {}

TWireSearchBox::~TWireSearchBox() = default;

void TWireSearchBox::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    const float h = GetDefaultInputHeight();
    SetSize(QSizeF(4 * h, h));
    SetMinSize(QSizeF(24, 24));
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    SetBorderColor(0xFF666666);
    // The radius starts as 100 percent, so DoSizeChanged leaves it alone until an absolute radius
    // is chosen.
    FRadiusObject->InitValue(100, true);
    // Kept as the lower limit for the height in DoMeasureText.
    FCreatedHeight = h;
    FIsAutoDrawlSkin = false;
    FMagnifier = WireFirstAssetPicture(this);
    SetCanInputTextWhenPreview(true);
}

void TWireSearchBox::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireSearchBox::SetDefaultText()
{
    TWireTextComponent::SetDefaultText();
    // The search box starts blank, a case for which DoMeasureText has a width of its own.
    FText.clear();
}

void TWireSearchBox::SetBoxStatus(TWireComStatus1 AValue)
{
    if (FBoxStatus == AValue)
        return;
    FBoxStatus = AValue;
    // The picture's colour depends on the status, so the old one is dropped before the repaint and
    // PrepareDraw makes a new one.
    FMagnifierDrawn = QImage();
    Repaint();
}

void TWireSearchBox::SetBorderColor(TAlphaColor AValue)
{
    TWireTextComponent::SetBorderColor(AValue);
    // The magnifier takes its colour from the border, so a picture made earlier no longer fits.
    FMagnifierDrawn = QImage();
}

void TWireSearchBox::SetRadius(TRange* AValue)
{
    if (!AValue)
        return;
    FRadiusObject->SetRadius(AValue);
    Repaint();
}

void TWireSearchBox::SetRadiusIsPercent(bool AValue)
{
    FRadiusObject->SetIsPercent(AValue);
    Repaint();
}

void TWireSearchBox::SetTextDirection(TWireTextDirection AValue)
{
    if (FTextDirection == AValue)
        return;
    FTextDirection = AValue;
    Repaint();
}

void TWireSearchBox::DoSizeChanged()
{
    TWireTextComponent::DoSizeChanged();
    // A percentage needs no new value when the size changes. An absolute radius is replaced below
    // by half the shorter side, whatever it was before.
    if (FRadiusObject->IsPercent())
        return;
    // Only the value is new; minimum, maximum and frequency are carried over. A box of 100 by 31
    // gets 15, since 15.5 is cut down.
    TRange r(std::trunc(std::min(Width(), Height()) / 2), FRadiusObject->Radius()->Min(),
             FRadiusObject->Radius()->Max(), FRadiusObject->Radius()->Frequency());
    FRadiusObject->SetRadius(&r);
    FRadiusObject->VerifyRadius();
    NotifyWorkerPropertyChanged(QStringLiteral("Radius"));
}

void TWireSearchBox::DoSetIsAutoSize(bool AValue)
{
    TWireTextComponent::DoSetIsAutoSize(AValue);
    // With automatic size the text decides the extent, so no direction is left for resizing by
    // hand. Switching it off brings both back unless the size is locked.
    if (AValue)
        SetSizeModes(TComSizeModes());
    else if (!SizeLocked())
        SetSizeModes(TDirection::SmHori | TDirection::SmVert);
}

void TWireSearchBox::DoMeasureText()
{
    if (!IsAutoSize())
        return;
    const QFont font = CanvasFont();
    // Blank text gets the width of a newly created box. Otherwise the padded text width is rounded
    // up and 30 is added: 70.2 becomes 71 and then 101.
    const float w = Text().isEmpty() ? 4 * GetDefaultInputHeight() : float(std::ceil(TextWidthWithPadding(font, Text()))) + 30;
    SetSize(QSizeF(w, std::max(FCreatedHeight, float(std::ceil(WireTextHeight(font, Text()))))));
}

void TWireSearchBox::PrepareDraw(QPainter& ACanvas)
{
    TWireTextComponent::PrepareDraw(ACanvas);
    // Recolouring is done once and reused until a setter drops the result. A missing source
    // picture leaves it null, and DrawComponent then skips it.
    if (FMagnifierDrawn.isNull() && !FMagnifier.isNull()) {
        // The disabled form uses the faded border colour. Otherwise the alpha is forced to full,
        // so a translucent or invisible border still gives a solid magnifier.
        const TAlphaColor c = FBoxStatus == TWireComStatus1::CsDisabled ? GetFadedColor(BorderColor())
                                                                         : (BorderColor() | 0xFF000000u);
        FMagnifierDrawn = WireRecolouredPicture(FMagnifier, c);
    }
}

void TWireSearchBox::DrawComponent(QPainter& ACanvas)
{
    const QRectF l = LocalRect();
    const bool disabled = FBoxStatus == TWireComStatus1::CsDisabled;
    const float radius = FRadiusObject->UsedRadiusValue();
    FillRoundRectWithBorder(ACanvas, l, disabled ? GetFadedColor(BorderColor()) : BorderColor(), radius, 1, GetColor(),
                            BorderVisible());
    // tdLeft puts the text on the left and the magnifier on the right; otherwise they change
    // places. The magnifier is 16 wide and 8 away from its edge, so 24 pixels are kept free for
    // it.
    const bool left = FTextDirection == TWireTextDirection::tdLeft;
    const QRectF pic(left ? Width() - 24 : 8, (Height() - 16) / 2, 16, 16);
    if (!FMagnifierDrawn.isNull())
        ACanvas.drawImage(pic, FMagnifierDrawn);
    ApplyCanvasFont(ACanvas);
    if (disabled)
        ACanvas.setPen(QColor::fromRgba(GetFadedColor(TextColor())));
    QRectF text = left ? QRectF(QPointF(8, l.top()), QPointF(l.right() - 24, l.bottom()))
                       : QRectF(QPointF(24, l.top()), QPointF(l.right() - 8, l.bottom()));
    const double ih = std::min(double(Height()) - 2, 2.0 * TextSize());
    // The input area is worked out as part of drawing, so it follows the size, text size and
    // direction of the last drawing. With height 30 and text size 12 it is 24 high and starts at
    // 3.
    FInputRect = QRectF(text.left() + 1, std::round((Height() - ih) / 2), text.width() - 2, ih);
    const double pad = std::round(TextSize() / 3.0);
    // This padding applies to the drawn text alone; the input area was taken from the wider
    // rectangle above.
    text.adjust(pad, 0, -pad, 0);
    if (text.width() > 0)
        DrawWireItemLine(ACanvas, this, text, THoriAlign::HaLeft, TVertAlign::VaMiddle, Text());
}

void TWireSearchBox::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    // The reader works on the node it was last given, so it is pointed at this component's node
    // before the writes below.
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("state"), WireEnumName(FBoxStatus));
    r.WriteXmlBoolean(QStringLiteral("radiusIsPercent"), FRadiusObject->IsPercent());
    r.WriteXmlFloat(QStringLiteral("radius"), FRadiusObject->Radius()->Value());
    r.WriteXmlString(QStringLiteral("textDirection"), WireEnumName(FTextDirection));
}

void TWireSearchBox::XMLToProperty(const pugi::xml_node& AComNode)
{
    // The base reads first. Should it change the size, DoSizeChanged may reset an absolute radius,
    // so the stored radius has to be applied afterwards.
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Goes through the setter, so that a magnifier made for the former status is dropped.
    SetBoxStatus(r.ReadXmlEnum<TWireComStatus1>(QStringLiteral("state")));
    const float radius = r.ReadXmlFloat(QStringLiteral("radius"));
    const bool percent = r.ReadXmlBoolean(QStringLiteral("radiusIsPercent"));
    // A negative or malformed radius keeps the kind's own.
    FRadiusObject->InitValue(std::isfinite(radius) && radius >= 0 ? radius : 100, percent);
    FTextDirection = r.ReadXmlEnum<TWireTextDirection>(QStringLiteral("textDirection"), TWireTextDirection::tdRight);
}

#include "moc_UWirePickers.cpp"
