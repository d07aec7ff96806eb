/*
 * Paints two progress components from owned TRange values and carries their state to and from the
 * component XML. Setters store a value and ask for a repaint, and painting reads the fields
 * afresh; the one cached result is the bar's stripe tile. The bar either fills a share of its
 * width or covers itself with a picture fetched from the model during Initialize. For the circle,
 * Ring() supplies the geometry from which both the track and the indicator are built, so the two
 * stay aligned. Loading goes through the same setters as editing.
 */
#include "components/kinds/UWireProgress.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

// ---- progress bar ----

TWireProgressBar::TWireProgressBar() : FProgress(std::make_unique<TRange>(30.f, 0.f, 100.f, 10.f)) {}

// unique_ptr needs the complete TRange where the destructor is compiled, so it is defined here and
// not in the header.
TWireProgressBar::~TWireProgressBar() = default;

void TWireProgressBar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                  IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(100, 20));
    // The stripe picture is drawn by the bar itself, never as the catalogue skin.
    FIsAutoDrawlSkin = false;
    // Without a model or an image asset FStripe stays null, and the stripe style then shows the
    // bare track.
    if (TWireComModel* model = Model())
        if (!model->ImageAssetData().empty())
            FStripe = model->ImageAssetData().front()->GetResourceBitmap();
}

void TWireProgressBar::SetProgress(TRange* AValue)
{
    // The value is copied into the bar's own range, so the caller keeps its object; null changes
    // nothing.
    if (!AValue)
        return;
    FProgress->CopyFrom(AValue);
    Repaint();
}

void TWireProgressBar::SetBarStyle(TWireProgressStyle AValue)
{
    if (FBarStyle == AValue)
        return;
    FBarStyle = AValue;
    // The style decides which properties the inspector offers, so a change of style has to refresh
    // it as well.
    DoSetPropInitiaToInspector();
    Repaint();
}

void TWireProgressBar::SetIndicatorColor(TAlphaColor AValue)
{
    if (FIndicatorColor == AValue)
        return;
    FIndicatorColor = AValue;
    Repaint();
}

void TWireProgressBar::SetTrackColor(TAlphaColor AValue)
{
    if (FTrackColor == AValue)
        return;
    FTrackColor = AValue;
    Repaint();
}

void TWireProgressBar::DoSetPropInitiaToInspector()
{
    TWireComponent::DoSetPropInitiaToInspector();
    // Progress and IndicatorColor matter in the bar style only: the stripe branch of DrawComponent
    // reads neither.
    const bool bar = FBarStyle == TWireProgressStyle::WfBar;
    DisplayPropertyInInspector(QStringLiteral("Progress"), bar, true);
    DisplayPropertyInInspector(QStringLiteral("IndicatorColor"), bar, true);
}

void TWireProgressBar::DrawComponent(QPainter& ACanvas)
{
    const QRectF local = LocalRect();
    // With a visible border the content stays one unit inside each edge, so it does not paint over
    // the border line.
    const QRectF r = BorderVisible() ? local.adjusted(1, 1, -1, -1) : local;
    FillRoundRectWithBorder(ACanvas, local, BorderColor(), 0, 1, FTrackColor, BorderVisible());
    if (FBarStyle == TWireProgressStyle::WfBar) {
        // The fill ends at the value's share of r.right(): with r.right() at 100, a value of 30
        // ends it at x = 30.
        if (FProgress->Value() > 0)
            FillSolidRect(ACanvas,
                          QRectF(QPointF(r.left(), r.top()), QPointF(FProgress->Value() / 100 * r.right(), r.bottom())),
                          QColor::fromRgba(FIndicatorColor));
        return;
    }
    // A null picture has a width of 0, so it must be ruled out before the division that follows.
    if (FStripe.isNull() || r.width() <= 0 || r.height() <= 0)
        return;
    // The number of whole pictures that fit decides the drawing: 60 wide on a bar of 100 gives 1
    // and is stretched over the bar, 40 wide gives 2 and is repeated.
    const int n = int(r.width() / FStripe.width());
    if (n <= 1) {
        ACanvas.drawImage(r, FStripe);
        return;
    }
    const int h = int(Height());
    if (h <= 0)
        return;
    // The tile keeps the picture's width but takes the bar's height, and is made again only when
    // that height changes. FStripe is assigned in Initialize alone, so height is the only thing to
    // compare.
    if (FStripeTile.isNull() || FStripeTile.height() != h) {
        FStripeTile = QImage(FStripe.width(), h, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; without the clearing they would show through
        // transparent parts of the picture.
        FStripeTile.fill(Qt::transparent);
        QPainter p(&FStripeTile);
        p.drawImage(QRectF(FStripeTile.rect()), FStripe);
    }
    QBrush brush(FStripeTile);
    ACanvas.fillRect(r, brush);
}

void TWireProgressBar::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Only Value() of the range is stored, and the names used here must match those in
    // XMLToProperty.
    r.WriteXmlFloat(QStringLiteral("progress"), FProgress->Value());
    r.WriteXmlString(QStringLiteral("barStyle"), WireEnumName(FBarStyle));
    r.WriteXmlColor(QStringLiteral("trackColor"), FTrackColor);
    r.WriteXmlColor(QStringLiteral("indicatorColor"), FIndicatorColor);
}

void TWireProgressBar::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    ReadWireRangeKeeping(r, QStringLiteral("progress"), *FProgress, [this](TRange* v) { SetProgress(v); });
    SetBarStyle(r.ReadXmlEnum<TWireProgressStyle>(QStringLiteral("barStyle")));
    SetTrackColor(r.ReadXmlColor(QStringLiteral("trackColor")));
    SetIndicatorColor(r.ReadXmlColor(QStringLiteral("indicatorColor")));
}

// ---- circle progress bar ----

TWireCircleProgresser::TWireCircleProgresser()
    : FProgress(std::make_unique<TRange>(70.f, 0.f, 100.f, 10.f)),
      FThickness(std::make_unique<TRange>(5.f, 1.f, 16.f, 1.f))
{
}

TWireCircleProgresser::~TWireCircleProgresser() = default;

void TWireCircleProgresser::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                       IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // A side with no measured length falls back to 60.
    SetSize(QSizeF(MeasuredW() > 0 ? MeasuredW() : 60, MeasuredH() > 0 ? MeasuredH() : 60));
    SetIsProportionAlways(true);
}

void TWireCircleProgresser::InitInteractiveCmdsSupported()
{
    // Calls TWireComponent and not the direct base TWireTextComponent, so whatever the text class
    // sets up in its own version is bypassed; the text colour command is then added by hand.
    TWireComponent::InitInteractiveCmdsSupported();
    InteractiveCmdsSupported()->InitSetTextColorCmd(TextColor());
}

void TWireCircleProgresser::DoSetPropInitiaToInspector()
{
    TWireTextComponent::DoSetPropInitiaToInspector();
    // The caption is made from the value in DrawComponent, so Text would have no visible effect
    // here.
    DisplayPropertyInInspector(QStringLiteral("Text"), false, true);
}

void TWireCircleProgresser::SetProgress(TRange* AValue)
{
    if (!AValue)
        return;
    FProgress->CopyFrom(AValue);
    Repaint();
}

void TWireCircleProgresser::SetThickness(TRange* AValue)
{
    if (!AValue)
        return;
    FThickness->CopyFrom(AValue);
    Repaint();
}

void TWireCircleProgresser::SetIndicatorColor(TAlphaColor AValue)
{
    if (FIndicatorColor == AValue)
        return;
    FIndicatorColor = AValue;
    Repaint();
}

void TWireCircleProgresser::SetTrackColor(TAlphaColor AValue)
{
    if (FTrackColor == AValue)
        return;
    FTrackColor = AValue;
    Repaint();
}

TWireCircleProgresser::TRing TWireCircleProgresser::Ring() const
{
    // The ring sits in the largest centred square. At 100 by 60 with thickness 5 the square is 60
    // wide from x = 20, the centre (50, 30), the outer radius 30 and the inner 25.
    const double side = std::min(Width(), Height());
    QRectF s(QPointF(std::round((Width() - side) / 2), std::round((Height() - side) / 2)), QSizeF(side, side));
    const double t = FThickness->Value();
    const QRectF inner = s.adjusted(t, t, -t, -t);
    // The inner radius can be negative: side 20 with thickness 16 leaves an inner width of -12 and
    // a radius of -6. DrawComponent therefore tests r before it cuts the hole.
    return {inner.center(), std::nearbyint(side / 2), std::nearbyint(inner.width() / 2)};
}

QPainterPath TWireCircleProgresser::BuildIndicatorPath() const
{
    const auto [c, R, r] = Ring();
    const double progress = FProgress->Value();
    QPainterPath p;
    p.setFillRule(Qt::OddEvenFill);
    // A full ring is two whole circles, the inner one cut out by the odd-even rule, with no
    // joining lines at twelve o'clock.
    if (progress >= 100) {
        p.addEllipse(c, R, R);
        if (r > 0)
            p.addEllipse(c, r, r);
        return p;
    }
    if (progress <= 0)
        return p;
    // A value of 25 gives a = 90: the outer arc runs from twelve to three o'clock, a line leads in
    // to the inner circle, and the inner arc sweeps back by 90 to twelve.
    const double a = progress * 3.6;
    // Qt's angles run counter-clockwise from three o'clock: twelve o'clock is 90, and the
    // fill runs clockwise (negative sweep).
    p.moveTo(c.x(), c.y() - R);
    p.arcTo(QRectF(c.x() - R, c.y() - R, 2 * R, 2 * R), 90, -a);
    // Screen y grows downwards, so an angle of a - 90 passed to cos and sin runs clockwise from
    // three o'clock and meets the end of the outer arc.
    const double rad = (a - 90) * M_PI / 180;
    p.lineTo(c.x() + r * std::cos(rad), c.y() + r * std::sin(rad));
    p.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90 - a, a);
    p.closeSubpath();
    return p;
}

void TWireCircleProgresser::DrawComponent(QPainter& ACanvas)
{
    // The track lies under the indicator: the same circle, in the square within the bounds,
    // so a component wider than high does not paint a track larger than itself.
    const auto [c, R, r] = Ring();
    // save and restore confine antialiasing to the ring. The font is applied after them, because
    // restore drops painter settings made in between.
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath track;
    track.setFillRule(Qt::OddEvenFill);
    track.addEllipse(c, R, R);
    if (r > 0)
        track.addEllipse(c, r, r);
    ACanvas.fillPath(track, QColor::fromRgba(FTrackColor));
    ACanvas.fillPath(BuildIndicatorPath(), QColor::fromRgba(FIndicatorColor));
    ACanvas.restore();
    ApplyCanvasFont(ACanvas);
    const double w = Width();
    // The caption takes the middle three quarters of the width: 60 wide gives a 45 by 45 square
    // starting at 7.5.
    const QRectF text(w * 0.125, w * 0.125, w * 0.75, w * 0.75);
    DrawWireItemLine(ACanvas, this, text, THoriAlign::HaCenter, TVertAlign::VaMiddle,
                     QString::number(int(std::nearbyint(FProgress->Value()))) + QLatin1Char('%'));
}

void TWireCircleProgresser::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The circle stores its range as "value" where the bar uses "progress", so the two formats
    // cannot be swapped.
    r.WriteXmlFloat(QStringLiteral("value"), FProgress->Value());
    r.WriteXmlFloat(QStringLiteral("thickness"), FThickness->Value());
    r.WriteXmlColor(QStringLiteral("indicatorColor"), FIndicatorColor);
    r.WriteXmlColor(QStringLiteral("trackColor"), FTrackColor);
}

void TWireCircleProgresser::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    ReadWireRangeKeeping(r, QStringLiteral("value"), *FProgress, [this](TRange* v) { SetProgress(v); });
    ReadWireRangeKeeping(r, QStringLiteral("thickness"), *FThickness, [this](TRange* v) { SetThickness(v); });
    SetIndicatorColor(r.ReadXmlColor(QStringLiteral("indicatorColor")));
    SetTrackColor(r.ReadXmlColor(QStringLiteral("trackColor")));
}

#include "moc_UWireProgress.cpp"
