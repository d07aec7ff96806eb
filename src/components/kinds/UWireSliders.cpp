/*
 * Implements a percentage slider whose base class keeps the value, colours and drag state, while
 * the horizontal and vertical classes supply the drawing and the conversion from a point to a
 * value. A left press in the preview starts a drag and goes through ProgressAtPress to
 * TakeProgress, which stores the value and repaints; later moves go through ProgressAtMove. The
 * drag state is mirrored in a scroll flag on the shared UI manager, so each way out of a drag has
 * to pass through SetDragging.
 */
#include "components/kinds/UWireSliders.h"

#include "Libs/KvComs/URootUI.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {
constexpr TAlphaColor kDisabledSliderColor = 0xFFCCCCCC;

// A thumb position as a value of the range: never outside 0 to 100.
float Percent(double AValue)
{
    return float(std::clamp(AValue, 0.0, 100.0));
}

void FillThumb(QPainter& ACanvas, TAlphaColor AColor, const std::function<void()>& ADraw)
{
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(QColor::fromRgba(AColor));
    ADraw();
    ACanvas.restore();
}

// The flat cap ends the line exactly at the given points, so the insets chosen by the callers are
// what is seen.
void DrawTrack(QPainter& ACanvas, TAlphaColor AColor, const QPointF& AFrom, const QPointF& ATo)
{
    ACanvas.save();
    ACanvas.setPen(QPen(QColor::fromRgba(AColor), 2, Qt::SolidLine, Qt::FlatCap));
    ACanvas.drawLine(AFrom, ATo);
    ACanvas.restore();
}
} // namespace

// ---- both sliders ----

TWireSliderEx::TWireSliderEx() : FProgress(std::make_unique<TRange>(30.f, 0.f, 100.f, 10.f)) {}

// The scroll flag belongs to the UI manager, which does not go away with the slider. Without this,
// a slider destroyed during a drag would leave scrolling switched off.
TWireSliderEx::~TWireSliderEx()
{
    SetDragging(false);
}

void TWireSliderEx::InitSlider(const QSizeF& ASize, const QSizeF& AMinSize, TComSizeModes AModes)
{
    SetSize(ASize);
    SetMinSize(AMinSize);
    SetSizeModes(AModes);
    FIsAutoDrawlSkin = false;
    SetIsForceHitTestInPreview(true);
}

// Copies only the value; the bounds of the range passed in are ignored. The finite test is needed
// because NaN compares false with both bounds and would otherwise get through.
void TWireSliderEx::SetProgress(TRange* AValue)
{
    if (!AValue || !std::isfinite(AValue->Value()) || AValue->Value() < FProgress->Min()
        || AValue->Value() > FProgress->Max())
        return;
    FProgress->SetValue(AValue->Value());
    Repaint();
}

void TWireSliderEx::SetTrackColor(TAlphaColor AValue)
{
    if (FTrackColor == AValue)
        return;
    FTrackColor = AValue;
    Repaint();
}

void TWireSliderEx::SetSliderColor(TAlphaColor AValue)
{
    if (FSliderColor == AValue)
        return;
    FSliderColor = AValue;
    Repaint();
}

void TWireSliderEx::SetSliderShapeType(TSliderShapeType AValue)
{
    FSliderShapeType = AValue;
    Repaint();
}

TAlphaColor TWireSliderEx::UsedTrackColor() const
{
    return Status() == TWireComStatus2::WsDisabled ? kDisabledSliderColor : FTrackColor;
}

TAlphaColor TWireSliderEx::UsedSliderColor() const
{
    return Status() == TWireComStatus2::WsDisabled ? kDisabledSliderColor : FSliderColor;
}

// Stores without a bounds check. The callers pass results of ProgressAtPress and ProgressAtMove,
// which stay within 0 to 100.
void TWireSliderEx::TakeProgress(float AValue)
{
    FProgress->SetValue(AValue);
    Repaint();
}

void TWireSliderEx::SetDragging(bool AValue)
{
    FMouseState = AValue;
    // The preview does not scroll while a thumb is dragged.
    if (TFormUIManager* ui = TRootUI::Manager())
        ui->StopScrollWhenDrag = AValue;
}

// The base class sees each press, but a drag starts only in the preview, with the left button, on
// an enabled slider and inside its rectangle. The value changes at once, before the pointer moves.
void TWireSliderEx::MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    TWireComponent::MouseDown(AButton, AShift, AX, AY);
    const QPointF p(AX, AY);
    if (!GetIsPreview() || AButton != Qt::LeftButton || Status() == TWireComStatus2::WsDisabled
        || !LocalRect().contains(p))
        return;
    SetDragging(true);
    TakeProgress(ProgressAtPress(p));
}

void TWireSliderEx::MouseMove(TShiftState AShift, float AX, float AY)
{
    TWireComponent::MouseMove(AShift, AX, AY);
    // The canvas keeps sending the moves of a press to the slider, wherever the pointer goes.
    if (FMouseState)
        TakeProgress(ProgressAtMove(QPointF(AX, AY)));
}

// Release of whichever button ends the drag. The value stays as the last press or move left it.
void TWireSliderEx::MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    if (FMouseState)
        SetDragging(false);
    TWireComponent::MouseUp(AButton, AShift, AX, AY);
}

void TWireSliderEx::DoSetIsPreview(bool AValue)
{
    TWireComponent::DoSetIsPreview(AValue);
    // The preview may end while the button is still down, so the drag is closed here without
    // waiting for a release.
    if (!AValue && FMouseState)
        SetDragging(false);
}

void TWireSliderEx::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("progress"), FProgress->Value());
    r.WriteXmlColor(QStringLiteral("sliderColor"), FSliderColor);
    r.WriteXmlColor(QStringLiteral("trackColor"), FTrackColor);
    r.WriteXmlString(QStringLiteral("sliderShapeType"), WireEnumName(FSliderShapeType));
    r.WriteXmlString(QStringLiteral("state"), WireEnumName(Status()));
}

void TWireSliderEx::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The loaded value goes through SetProgress, so one outside the bounds leaves the current
    // progress in place.
    ReadWireRangeKeeping(r, QStringLiteral("progress"), *FProgress, [this](TRange* v) { SetProgress(v); });
    SetSliderColor(r.ReadXmlColor(QStringLiteral("sliderColor")));
    SetTrackColor(r.ReadXmlColor(QStringLiteral("trackColor")));
    SetSliderShapeType(r.ReadXmlEnum<TSliderShapeType>(QStringLiteral("sliderShapeType")));
    SetStatus(r.ReadXmlEnum<TWireComStatus2>(QStringLiteral("state")));
}

// ---- horizontal slider ----

void TWireHSliderEx::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireSliderEx::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitSlider(QSizeF(200, 14), QSizeF(50, 14), TDirection::SmHori);
}

// The thumb's travel is shortened so that it stays inside at both ends. At width 200 and value 30
// the tab's centre is 4 + 1.92 * 30 = 61.6, rounded to 62; a round or square thumb of 14 starts at
// 1.86 * 30 = 55.8, rounded to 56.
void TWireHSliderEx::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = LocalRect();
    const double w = r.width(), h = r.height(), p = FProgress->Value();
    const double cy = std::nearbyint(r.center().y());
    DrawTrack(ACanvas, UsedTrackColor(), QPointF(r.left() + 2, cy), QPointF(r.right() - 2, cy));
    FillThumb(ACanvas, UsedSliderColor(), [&] {
        if (FSliderShapeType == SIncisive) {
            const double x = std::nearbyint(r.left() + 4 + (w - 8) / 100 * p);
            const double top = std::nearbyint(r.top() + 1), bottom = std::nearbyint(r.bottom() - 1);
            QPainterPath tab;
            tab.moveTo(x, top);
            tab.lineTo(x + 4, top + 3);
            tab.lineTo(x + 4, bottom);
            tab.lineTo(x - 4, bottom);
            tab.lineTo(x - 4, top + 3);
            tab.closeSubpath();
            ACanvas.drawPath(tab);
            return;
        }
        const QRectF thumb(std::nearbyint(r.left() + (w - h) / 100 * p), r.top(), h, h);
        if (FSliderShapeType == SCircle)
            ACanvas.drawEllipse(thumb.toRect());
        else
            ACanvas.drawRect(thumb.toRect());
    });
}

// Scales x by the width less 4 for the tab, or less the thumb's size for the others. At 200 by 14,
// a press at 98 gives 50 for the tab, and a press at 93 gives 50 for a round thumb.
float TWireHSliderEx::ProgressAtPress(const QPointF& APoint) const
{
    const double x = APoint.x(), w = Width(), h = Height();
    if (FSliderShapeType == SIncisive)
        return x > w - 4 ? 100 : Percent(x / (w - 4) * 100);
    return x > w - h ? 100 : Percent(x / (w - h) * 100);
}

// Has its own end zones, so a drag reaches 0 and 100 before the very edge. At width 200 the tab
// gives 0 below 4, 100 above 192, and 50 at 96. Round and square thumbs give 0 below half the
// height; at 192.5 their quotient is about 100.26, which Percent cuts to 100.
float TWireHSliderEx::ProgressAtMove(const QPointF& APoint) const
{
    const double x = APoint.x(), w = Width(), h = Height();
    if (FSliderShapeType == SIncisive) {
        if (x < 4)
            return 0;
        return x > w - 8 ? 100 : Percent(x / (w - 8) * 100);
    }
    if (x < h / 2)
        return 0;
    return x > w - h / 2 ? 100 : Percent(x / (w - 8) * 100);
}

// ---- vertical slider ----

void TWireVSliderEx::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireSliderEx::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitSlider(QSizeF(14, 200), QSizeF(14, 50), TDirection::SmVert);
}

// Zero is at the top and the value grows downwards; rest is the share left below the thumb. At
// height 200 and value 30, rest is 70: the tab's y is 192 - 134.4 = 57.6, rounded to 58, plus 4,
// which is 62.
void TWireVSliderEx::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = LocalRect();
    const double w = r.width(), h = r.height(), rest = 100 - FProgress->Value();
    const double cx = std::nearbyint(r.center().x());
    DrawTrack(ACanvas, UsedTrackColor(), QPointF(cx, r.top() + 1), QPointF(cx, r.bottom() - 1));
    FillThumb(ACanvas, UsedSliderColor(), [&] {
        if (FSliderShapeType == SIncisive) {
            const double y = std::nearbyint((r.bottom() - 8) - (h - 8) / 100 * rest) + 4;
            const double right = std::nearbyint(r.right() - 1), left = std::nearbyint(r.left() + 1);
            QPainterPath tab;
            tab.moveTo(right, y);
            tab.lineTo(right - 3, y + 4);
            tab.lineTo(left, y + 4);
            tab.lineTo(left, y - 4);
            tab.lineTo(right - 3, y - 4);
            tab.closeSubpath();
            ACanvas.drawPath(tab);
            return;
        }
        const QRectF thumb(r.left(), std::nearbyint((r.bottom() - w) - (h - w) / 100 * rest), w, w);
        if (FSliderShapeType == SCircle)
            ACanvas.drawEllipse(thumb.toRect());
        else
            ACanvas.drawRect(thumb.toRect());
    });
}

// Measures from the bottom and subtracts from 100, to match the drawing. At 14 by 200, the tab
// gives 50 at y 102 (98 of 196), and the other shapes give 50 at y 104 (96 of 192).
float TWireVSliderEx::ProgressAtPress(const QPointF& APoint) const
{
    const double y = APoint.y(), w = Width(), h = Height();
    if (FSliderShapeType == SIncisive)
        return y < 4 ? 0 : Percent(100 - (h - y) / (h - 4) * 100);
    return y < w ? 0 : Percent(100 - (h - y) / (h - 8) * 100);
}

// At 14 by 200 the tab gives 0 above y 8, 100 below 196, and 50 at 104. Round and square thumbs
// give 0 above 14, 100 below 193, and 50 at 107, where 93 of 186 remain.
float TWireVSliderEx::ProgressAtMove(const QPointF& APoint) const
{
    const double y = APoint.y(), w = Width(), h = Height();
    if (FSliderShapeType == SIncisive) {
        if (y < 8)
            return 0;
        return y > h - 4 ? 100 : Percent(100 - (h - y) / (h - 8) * 100);
    }
    if (y < w)
        return 0;
    return y > h - w / 2 ? 100 : Percent(100 - (h - y) / (h - w) * 100);
}

#include "moc_UWireSliders.cpp"
