/*
 * Turns measurement records into lines, labels and outlines in view coordinates and paints them on
 * a widget laid over its parent. The free layout functions do the geometry and the cutting at the
 * view's far edges. Each setter for records or view size stores its value and calls Changed, which
 * lays everything out anew and shows or hides the widget. paintEvent draws just those ready
 * layouts, so a record changed without Changed would leave a stale picture.
 */
#include "editor/canvas/UMeasurementLayer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {
QFont MeasureLabelFont()
{
    // Measuring and painting share this font; with different ones the label boxes would not fit
    // their text.
    QFont f;
    f.setPixelSize(10);
    return f;
}
} // namespace

TMeasuringLineLayout LayoutMeasuringLine(const TMeasureMentRec& ARec, const QSizeF& AViewSize, double ATextWidth)
{
    TMeasuringLineLayout l;
    const bool vert = ARec.Direction() == TMesureLineDirection::Vert;
    // The line runs along the middle of a strip 10 wide.
    QPointF P = ARec.Position();
    QSizeF L;
    if (vert) {
        // A vertical line at x 100 from y 20 to 80 gets a strip at (95, 20), 10 by 60; its main
        // line runs at x 100.5 from 20.5 to 79.5.
        L = QSizeF(10, ARec.Height());
        P.rx() -= 5;
    } else {
        L = QSizeF(ARec.Width(), 10);
        P.ry() -= 5;
    }
    l.Bounds = QRectF(P, L);
    l.Text = ARec.Text();
    const double VW = AViewSize.width(), VH = AViewSize.height();
    const double across = vert ? ARec.StartPoint.x() : ARec.StartPoint.y();
    // A line within one unit of the view's edge, or beyond it, is left out, though Bounds and Text
    // are already filled.
    l.Drawn = 1 < across && across < (vert ? VW : VH) - 1;
    if (!l.Drawn)
        return l;
    const auto at = [&P](double AX, double AY) { return P + QPointF(AX, AY); };
    if (vert) {
        if (VH > P.y() + 0.5)
            l.StartTick = QLineF(at(0.5, 0.5), at(10.5, 0.5));
        if (VH > P.y() + L.height())
            l.EndTick = QLineF(at(0.5, L.height() - 0.5), at(10.5, L.height() - 0.5));
        // A line past the far edge is cut there and loses its end tick: for a strip 60 high
        // starting at y 20 in a view 50 high, end is min(60, 30) - 0.5 = 29.5.
        const double end = std::min(L.height(), VH - P.y()) - 0.5;
        if (0.5 < end)
            l.MainLine = QLineF(at(5.5, 0.5), at(5.5, end));
    } else {
        if (VW > P.x() + 0.5)
            l.StartTick = QLineF(at(0.5, L.height() - 10.5), at(0.5, L.height() - 0.5));
        if (VW > P.x() + L.width())
            l.EndTick = QLineF(at(L.width() - 0.5, L.height() - 10.5), at(L.width() - 0.5, L.height() - 0.5));
        const double end = std::min(L.width(), VW - P.x()) - 0.5;
        if (0.5 < end)
            l.MainLine = QLineF(at(0.5, L.height() - 5.5), at(end, L.height() - 5.5));
    }
    // The number beside a vertical line, above a horizontal one, kept inside the view.
    const double lw = ATextWidth + 2;
    // For a horizontal line at y 100 the strip starts at 95 and the label at 95 + 10 - 25 = 80, so
    // the box, 20 high, ends on the line.
    QPointF local = vert ? QPointF(10, std::nearbyint((L.height() - 20) / 2))
                         : QPointF(std::nearbyint((L.width() - lw) / 2), L.height() - 25);
    QPointF inParent = P + local;
    if (inParent.x() < 1)
        inParent.setX(1);
    if (inParent.y() < 0)
        inParent.setY(1);
    l.Label = QRectF(inParent, QSizeF(lw, 20));
    // The label was pushed in only from the left and top; if it passes the right or bottom edge,
    // it is hidden as a whole.
    l.LabelVisible = l.Label.right() <= VW && l.Label.bottom() <= VH;
    return l;
}

std::optional<QLineF> LayoutExtensionCord(const TExtensionCordRec& ARec, const QSizeF& AViewSize)
{
    const QPointF P = ARec.Position();
    if (ARec.Direction() == TMesureLineDirection::Vert) {
        // The explicit double is needed because Height() is an int. A cord one unit long ends at
        // 0.5 and is dropped.
        const double end = std::min<double>(ARec.Height(), AViewSize.height() - P.y()) - 0.5;
        if (end <= 0.5)
            return std::nullopt;
        return QLineF(P + QPointF(0.5, 0.5), P + QPointF(0.5, end));
    }
    const double end = std::min<double>(ARec.Width(), AViewSize.width() - P.x()) - 0.5;
    if (end <= 0.5)
        return std::nullopt;
    return QLineF(P + QPointF(0.5, 0.5), P + QPointF(end, 0.5));
}

QRectF LayoutMeasureRectangle(const TBoundsRec& ARec, const QSizeF& AViewSize)
{
    const QRectF& a = ARec.AbsoluteBounds;
    // Position and size are rounded apart, so the outline keeps its size while it moves: x 10.4
    // and width 20.4 give 10 to 30, not 31.
    const double x = std::nearbyint(a.x()), y = std::nearbyint(a.y());
    double right = x + std::nearbyint(a.width()), bottom = y + std::nearbyint(a.height());
    right = std::min(right, AViewSize.width());
    bottom = std::min(bottom, AViewSize.height());
    if (right - x <= 0 || bottom - y <= 0)
        return QRectF();
    return QRectF(QPointF(x, y), QPointF(right, bottom));
}

// ---- the layer ----------------------------------------------------------------------------------

TMeasureMentLayer::TMeasureMentLayer(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("MeasureMentLayer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void TMeasureMentLayer::SetParentControl(QWidget* AParent)
{
    // In Qt setParent hides the widget, so it stays out of sight until Changed shows it again.
    setParent(AParent);
    if (AParent)
        setGeometry(AParent->rect());
}

void TMeasureMentLayer::SetViewSize(const QSizeF& AValue)
{
    FViewSize = AValue;
    Changed();
}

std::vector<TMeasuringLineLayout> TMeasureMentLayer::LayoutLines(const TMeasureMentRecs& ARecs) const
{
    const QFontMetricsF metrics(MeasureLabelFont());
    std::vector<TMeasuringLineLayout> out;
    out.reserve(ARecs.size());
    for (const TMeasureMentRec& r : ARecs)
        out.push_back(LayoutMeasuringLine(r, FViewSize, metrics.horizontalAdvance(r.Text())));
    return out;
}

void TMeasureMentLayer::SetMeasureMnetCordRecs(const TMeasureMentRecs& AValue)
{
    FLineRecs = AValue;
    Changed();
}

void TMeasureMentLayer::SetExtensionRecs(const TExtensionCordRecs& AValue)
{
    FCordRecs = AValue;
    Changed();
}

void TMeasureMentLayer::SetEqualSpacingRecs(const TEqualSpacingRecs& AValue)
{
    // Spacing marks look exactly like distance lines.
    FSpacingRecs.clear();
    // Create sorts the points and rounds the value, so a gap of 20.4 is labelled 20.
    for (const TEqualSpacingRec& r : AValue)
        FSpacingRecs.push_back(TMeasureMentRec::Create(r.StartPoint, r.EndPoint, r.Value));
    Changed();
}

void TMeasureMentLayer::SetMeasureBoundsRecs(const TBoundsRecs& AValue)
{
    FBoundsRecs = AValue;
    Changed();
}

void TMeasureMentLayer::HideAll()
{
    FLineRecs.clear();
    FSpacingRecs.clear();
    FCordRecs.clear();
    FBoundsRecs.clear();
    Changed();
}

void TMeasureMentLayer::Changed()
{
    FLines = LayoutLines(FLineRecs);
    FSpacingLines = LayoutLines(FSpacingRecs);
    FCords.clear();
    for (const TExtensionCordRec& r : FCordRecs)
        if (auto line = LayoutExtensionCord(r, FViewSize))
            FCords.push_back(*line);
    FRects.clear();
    for (const TBoundsRec& r : FBoundsRecs) {
        const QRectF rect = LayoutMeasureRectangle(r, FViewSize);
        if (!rect.isEmpty())
            FRects.push_back(rect);
    }
    if (parentWidget() && geometry() != parentWidget()->rect())
        setGeometry(parentWidget()->rect());
    setVisible(!IsEmpty());
    // While the parent is hidden isVisible is false even after setVisible(true), so there is
    // nothing to raise or repaint.
    if (isVisible()) {
        raise();
        update();
    }
}

bool TMeasureMentLayer::IsEmpty() const
{
    return FLines.empty() && FSpacingLines.empty() && FCords.empty() && FRects.empty();
}

QStringList TMeasureMentLayer::ShownTexts() const
{
    QStringList texts;
    for (const auto* list : {&FLines, &FSpacingLines})
        for (const TMeasuringLineLayout& l : *list)
            if (l.Drawn && l.LabelVisible)
                texts << l.Text;
    return texts;
}

void TMeasureMentLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor color = QColor::fromRgba(kMeasureColor);
    QPen solid(color, 1);
    // Qt's default square cap would lengthen a line by half the pen width at each end.
    solid.setCapStyle(Qt::FlatCap);
    QPen dashed = solid;
    dashed.setStyle(Qt::DashLine);
    p.setFont(MeasureLabelFont());
    p.setBrush(Qt::NoBrush);
    p.setPen(solid);
    // Moved half a pixel inwards, the one-pixel outline stays inside the rectangle.
    for (const QRectF& r : FRects)
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(dashed);
    for (const QLineF& l : FCords)
        p.drawLine(l);
    for (const auto* list : {&FLines, &FSpacingLines})
        for (const TMeasuringLineLayout& l : *list) {
            if (!l.Drawn)
                continue;
            // The cords left the dashed pen set; ticks, line and text need the solid one.
            p.setPen(solid);
            for (const auto& line : {l.StartTick, l.EndTick, l.MainLine})
                if (line)
                    p.drawLine(*line);
            if (l.LabelVisible)
                p.drawText(l.Label, Qt::AlignCenter, l.Text);
        }
}
