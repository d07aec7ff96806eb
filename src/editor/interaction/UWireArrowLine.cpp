#include "editor/interaction/UWireArrowLine.h"

#include <QLineF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

std::pair<QPointF, QPointF> ArrowHeadPoints(QPointF AFrom, QPointF ATo, double AHeadLength, double AHeadAngle)
{
    const double dx = ATo.x() - AFrom.x(), dy = ATo.y() - AFrom.y();
    const double L = std::hypot(dx, dy), h = AHeadLength, phi = AHeadAngle;
    // The direction of the line; a vertical (or empty) one is taken by the sign of dy, so
    // that two equal points still get a head.
    double theta;
    if (dx > 0)
        theta = std::atan(dy / dx);
    else if (dx < 0)
        theta = std::atan(dy / dx) + M_PI;
    else
        theta = dy >= 0 ? M_PI / 2 : 3 * M_PI / 2;
    // The head points seen from the start: at distance r, turned by delta from the line.
    const double r = std::sqrt(std::max(0.0, L * L + h * h - 2 * L * h * std::cos(phi)));
    if (r <= 0)
        return {ATo, ATo};
    const double delta = std::acos(std::clamp((L - h * std::cos(phi)) / r, -1.0, 1.0));
    return {AFrom + r * QPointF(std::cos(theta + delta), std::sin(theta + delta)),
            AFrom + r * QPointF(std::cos(theta - delta), std::sin(theta - delta))};
}

void DrawArrowLine(QPainter& ACanvas, QPointF AFrom, QPointF ATo, const QPen& AStroke, double AHeadLength,
                   double AHeadAngle)
{
    ACanvas.save();
    ACanvas.setOpacity(1);
    ACanvas.setPen(AStroke);
    ACanvas.drawLine(AFrom, ATo);
    const auto [a, b] = ArrowHeadPoints(AFrom, ATo, AHeadLength, AHeadAngle);
    ACanvas.drawLine(ATo, a);
    ACanvas.drawLine(ATo, b);
    ACanvas.restore();
}
