/*
 * Computes where the parts of a scroll bar go and paints them. The two geometry functions turn a
 * rectangle and a progress into buttons, track and thumb, and DrawScrollBar paints from that
 * result, so a change of layout belongs in the geometry. The small helpers set the pen or brush
 * they need and leave it on the painter; DrawScrollBar saves and restores the painter around them.
 */
#include "components/model/UWireScrollBars.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <cmath>

namespace {

constexpr double kStroke = 1; // the bar's one stroke thickness
const QColor kLine = QColor::fromRgba(0xFF666666);
const QColor kButton = QColor::fromRgba(0xFFDDDDDD);

double NearestEven(double v)
{
    // Rounds to a whole number, not to an even one: 7.2 gives 7, 2.5 gives 2 and 3.5 gives 4 in
    // the default rounding mode.
    return std::nearbyint(v); // halves to even
}

void FillTriangle(QPainter& c, const QPolygonF& p)
{
    c.setPen(Qt::NoPen);
    c.setBrush(kLine);
    c.drawPolygon(p);
}

void Line(QPainter& c, const QPointF& a, const QPointF& b)
{
    QPen pen(kLine, kStroke);
    pen.setCapStyle(Qt::FlatCap);
    c.setPen(pen);
    c.drawLine(a, b);
}

void Outline(QPainter& c, const QRectF& r)
{
    QPen pen(kLine, kStroke);
    pen.setJoinStyle(Qt::MiterJoin);
    c.setPen(pen);
    // The brush left by FillTriangle would otherwise fill the whole bar.
    c.setBrush(Qt::NoBrush);
    const double h = kStroke / 2;
    // Moved in by half the stroke, so the line lies wholly inside r.
    c.drawRect(r.adjusted(h, h, -h, -h));
}

} // namespace

TScrollBarGeometry HorizontalScrollBarGeometry(const QRectF& ARect, float AProgress)
{
    TScrollBarGeometry g;
    // The buttons are squares as wide as the bar is high. For a 200 x 20 bar at the origin the
    // track runs from x 20 to 180.
    const double side = ARect.height();
    g.StartButton = QRectF(ARect.left(), ARect.top(), side, side);
    g.EndButton = QRectF(ARect.left() + ARect.width() - side, ARect.top(), side, side);
    g.Track = QRectF(QPointF(ARect.left() + side, ARect.top() + 2), QPointF(ARect.right() - side, ARect.bottom() - 2));
    const double len = NearestEven(g.Track.width() * 0.4);
    // The thumb travels over what it leaves free of the track. With a track of 160 it is 64 long,
    // so progress 50 gives 50 * 96 / 100 = 48 and progress 100 ends it exactly at the track's end.
    // AProgress is not limited here.
    const double offset = NearestEven(double(AProgress) * (g.Track.width() - len) / 100);
    g.Thumb = QRectF(g.Track.left() + offset, g.Track.top(), len, g.Track.height());
    return g;
}

TScrollBarGeometry VerticalScrollBarGeometry(const QRectF& ARect, float AProgress)
{
    TScrollBarGeometry g;
    const double side = ARect.width();
    g.StartButton = QRectF(ARect.left(), ARect.top(), side, side);
    g.EndButton = QRectF(ARect.left(), ARect.top() + ARect.height() - side, side, side);
    g.Track = QRectF(QPointF(ARect.left() + 2, ARect.top() + side), QPointF(ARect.right() - 2, ARect.bottom() - side));
    const double len = NearestEven(g.Track.height() * 0.4);
    // Same sum along the height: a 20 x 200 bar at progress 50 has its thumb from y 68 to 132.
    const double offset = NearestEven(double(AProgress) * (g.Track.height() - len) / 100);
    g.Thumb = QRectF(g.Track.left(), g.Track.top() + offset, g.Track.width(), len);
    return g;
}

// One routine for both bars: the vertical one is the horizontal one with the axes exchanged.
static void DrawScrollBar(QPainter& ACanvas, const QRectF& ARect, float AProgress, float AOpacity, bool AVertical)
{
    const TScrollBarGeometry g = AVertical ? VerticalScrollBarGeometry(ARect, AProgress)
                                           : HorizontalScrollBarGeometry(ARect, AProgress);
    const double t = kStroke;
    ACanvas.save();
    // setOpacity replaces the value, so the painter's own opacity is multiplied in: 0.5 and 0.5
    // give 0.25.
    ACanvas.setOpacity(ACanvas.opacity() * AOpacity);
    ACanvas.fillRect(ARect, Qt::white);

    const QRectF a = g.StartButton, b = g.EndButton;
    ACanvas.fillRect(a, kButton);
    ACanvas.fillRect(b, kButton);
    const QPointF ca = a.center(), cb = b.center();
    if (AVertical) {
        // The dividing line lies on the button's edge towards the track, half a stroke inside the
        // button.
        Line(ACanvas, QPointF(a.left() + t / 2, a.bottom() - t / 2), QPointF(a.right() - t / 2, a.bottom() - t / 2));
        FillTriangle(ACanvas, QPolygonF{QPointF(ca.x() - 4, ca.y() + 3), QPointF(ca.x(), ca.y() - 4), QPointF(ca.x() + 4, ca.y() + 3)});
        Line(ACanvas, QPointF(b.left() + t / 2, b.top() + t / 2), QPointF(b.right() - t / 2, b.top() + t / 2));
        FillTriangle(ACanvas, QPolygonF{QPointF(cb.x() - 4, cb.y() - 3), QPointF(cb.x() + 4, cb.y() - 3), QPointF(cb.x(), cb.y() + 4)});
    } else {
        Line(ACanvas, QPointF(a.right() - t / 2, a.top() + t / 2), QPointF(a.right() - t / 2, a.bottom() - t / 2));
        FillTriangle(ACanvas, QPolygonF{QPointF(ca.x() - 4, ca.y()), QPointF(ca.x() + 3, ca.y() - 4), QPointF(ca.x() + 3, ca.y() + 4)});
        Line(ACanvas, QPointF(b.left() + t / 2, b.top() + t / 2), QPointF(b.left() + t / 2, b.bottom() - t / 2));
        FillTriangle(ACanvas, QPolygonF{QPointF(cb.x() + 4, cb.y()), QPointF(cb.x() - 3, cb.y() - 4), QPointF(cb.x() - 3, cb.y() + 4)});
    }
    // Drawn after the white ground and the buttons, which would cover it.
    Outline(ACanvas, ARect);
    ACanvas.fillRect(g.Thumb, kLine);
    ACanvas.restore();
}

void DrawHorizontalScrollBar(QPainter& ACanvas, const QRectF& ARect, float AProgress, float AOpacity)
{
    DrawScrollBar(ACanvas, ARect, AProgress, AOpacity, false);
}

void DrawVerticalScrollBar(QPainter& ACanvas, const QRectF& ARect, float AProgress, float AOpacity)
{
    DrawScrollBar(ACanvas, ARect, AProgress, AOpacity, true);
}
