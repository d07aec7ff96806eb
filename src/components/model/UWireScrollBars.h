#pragma once
// The simple scroll bars that components draw in the prototype: a white track, an arrow
// button at each end and a thumb 40 % of the track long that follows a progress 0..100.
#include <QRectF>

class QPainter;

// Where the parts of a drawn bar go; the paint routines draw exactly these.
struct TScrollBarGeometry {
    QRectF StartButton;  // left or top button
    QRectF EndButton;    // right or bottom button
    QRectF Track;
    QRectF Thumb;
};

TScrollBarGeometry HorizontalScrollBarGeometry(const QRectF& ARect, float AProgress);
TScrollBarGeometry VerticalScrollBarGeometry(const QRectF& ARect, float AProgress);

void DrawHorizontalScrollBar(QPainter& ACanvas, const QRectF& ARect, float AProgress, float AOpacity);
void DrawVerticalScrollBar(QPainter& ACanvas, const QRectF& ARect, float AProgress, float AOpacity);
