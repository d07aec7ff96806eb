#include "editor/interaction/UWireArrowLine.h"

#include <QLineF>
#include <QPainter>
#include <QPen>
#include <cmath>

void DrawArrowLine(QPainter& ACanvas, QPointF AFrom, QPointF ATo, const QPen& AStroke, double AHeadLength,
                   double AHeadAngle)
{
    ACanvas.save();
    ACanvas.setPen(AStroke);
    ACanvas.drawLine(AFrom, ATo);
    const double length = QLineF(AFrom, ATo).length();
    if (length > 0) {
        // The head's strokes point back along the line, turned by the angle to each side.
        const double back = std::atan2(AFrom.y() - ATo.y(), AFrom.x() - ATo.x());
        for (const double turn : {AHeadAngle, -AHeadAngle})
            ACanvas.drawLine(ATo, ATo + QPointF(std::cos(back + turn), std::sin(back + turn)) * AHeadLength);
    }
    ACanvas.restore();
}
