/*
 * Draws the design panel's small pictures with QPainter and keeps them by key. A request looks in
 * the table first and draws on a miss, so a key is drawn once in the life of the program. The
 * shapes are black so that callers can recolour them.
 */
#include "online/design/UDesignPictograms.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr int KSide = 16;

QImage Draw(const QString& AKey)
{
    QImage img(KSide, KSide, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black, 1.5);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (AKey == QLatin1String("design_type_logo")) {
        // a star
        QPainterPath star;
        // Ten points 36 degrees apart alternate between radius 7 and 3. The angle starts at -90
        // degrees, which is up because y grows downwards, so the first tip is at (8, 1.5).
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2) ? 3.0 : 7.0;
            const double a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(8 + r * std::cos(a), 8.5 + r * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
    } else if (AKey == QLatin1String("design_type_color")) {
        // a palette of three dots
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // The brush is set after the outer circle is drawn; set earlier, it would fill the circle
        // and hide the dots.
        p.setBrush(Qt::black);
        for (const QPointF c : {QPointF(5.5, 6), QPointF(10.5, 6), QPointF(8, 10.5)})
            p.drawEllipse(c, 1.3, 1.3);
    } else if (AKey == QLatin1String("design_type_icon")) {
        // a circle with a check
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawPolyline(QPolygonF({QPointF(5, 8.5), QPointF(7.2, 10.5), QPointF(11, 5.5)}));
    } else if (AKey == QLatin1String("design_type_image")) {
        // a framed mountain with a sun
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.drawPolyline(QPolygonF({QPointF(2, 12), QPointF(6, 7.5), QPointF(9, 10.5), QPointF(11, 8.5),
                                  QPointF(14, 12)}));
        p.drawEllipse(QPointF(11, 5.5), 1.2, 1.2);
    } else if (AKey == QLatin1String("design_type_fontstyle")) {
        // a capital T
        p.drawLine(QPointF(3, 3), QPointF(13, 3));
        p.drawLine(QPointF(8, 3), QPointF(8, 13.5));
        p.drawLine(QPointF(6, 13.5), QPointF(10, 13.5));
    } else if (AKey == QLatin1String("design_type_component")) {
        // four blocks
        for (const QPointF o : {QPointF(1.5, 1.5), QPointF(9, 1.5), QPointF(1.5, 9), QPointF(9, 9)})
            p.drawRect(QRectF(o, QSizeF(5.5, 5.5)));
    } else if (AKey == QLatin1String("design_color_fill")) {
        // a filled square
        p.setBrush(Qt::black);
        p.drawRect(QRectF(3, 3, 10, 10));
    } else if (AKey == QLatin1String("design_color_text")) {
        // the letter A
        p.drawPolyline(QPolygonF({QPointF(3.5, 13.5), QPointF(8, 2.5), QPointF(12.5, 13.5)}));
        p.drawLine(QPointF(5.3, 9.5), QPointF(10.7, 9.5));
    } else if (AKey == QLatin1String("design_color_border")) {
        // a hollow square with a thick frame
        p.setPen(QPen(Qt::black, 2.5));
        // The pen is centred on the edge, so a width of 2.5 covers 2.25 to 13.75 and stays inside
        // the 16 pixels.
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
    } else {
        return {};
    }
    return img;
}

} // namespace

QImage DesignPictogram(const QString& AKey)
{
    // Unknown keys are stored as well, with a null picture. The table has no lock, so calls must
    // come from one thread.
    static QHash<QString, QImage> cache;
    auto it = cache.find(AKey);
    if (it == cache.end())
        it = cache.insert(AKey, Draw(AKey));
    // QImage shares its pixels until written to, so returning by value is cheap and a caller's
    // changes do not reach the table.
    return *it;
}
