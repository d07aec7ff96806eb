#pragma once
// A line with a two-stroke arrow head at its end (page link lines, link target indicators).
#include <QPointF>
#include <utility>

class QPainter;
class QPen;

// The two outer points of the head: each lies AHeadLength from ATo, at AHeadAngle (radians)
// on either side of the direction back to AFrom. Equal points count as pointing down, so
// their head opens upwards.
std::pair<QPointF, QPointF> ArrowHeadPoints(QPointF AFrom, QPointF ATo, double AHeadLength, double AHeadAngle);

// Draws the shaft, then the two strokes of the head, with the pen given.
void DrawArrowLine(QPainter& ACanvas, QPointF AFrom, QPointF ATo, const QPen& AStroke, double AHeadLength = 5,
                   double AHeadAngle = 0.5);
