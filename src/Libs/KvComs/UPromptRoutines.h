#pragma once
// Two routines that drawing and clean-up code everywhere uses: whether an object is on
// its way out, and the one-call set-up of a painter's font in the default family.
#include <QColor>
#include "Tavren/UWireTypes.h"

class QObject;
class QPainter;

// True for no object, and for an object whose destruction has begun (see SetDestroying).
bool IsDestroying(const QObject* AObject);

// Destructors of our own objects announce that they have begun, so that code running
// during the teardown (listeners, deferred calls) leaves the object alone. The mark is
// dropped by ClearDestroying at the end of the destruction.
void SetDestroying(const QObject* AObject);
void ClearDestroying(const QObject* AObject);

// Sets the painter's font style, pen colour, the platform's default family and the size
// (the platform's default size when ASize is 0 or below; a size that is not a number is
// passed on as it comes).
void SetCanvasFont(QPainter& ACanvas, TAlphaColor AColor, TFontStyles AStyle, float ASize);

// The platform's default font family and size.
QString QueryDefaultFontFamilyName();
float QueryDefaultFontSizeValue();
