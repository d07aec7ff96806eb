#pragma once
// A line with a two-stroke arrow head at its end (page link lines).
#include <QPointF>

class QPainter;
class QPen;

// AHeadAngle: the angle in radians between the line and each stroke of the head.
void DrawArrowLine(QPainter& ACanvas, QPointF AFrom, QPointF ATo, const QPen& AStroke, double AHeadLength = 5,
                   double AHeadAngle = 0.5);
