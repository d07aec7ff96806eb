#pragma once
// Pictures of a page's root group (page images, thumbnails): the whole group painted by the
// subtree renderer, then cropped or fitted. Null pictures stand for failure.
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include "Tavren/UWireTypes.h"

class TWireGroup;

// The whole group at the scale on the background colour, cropped to ARect times the scale
// when ARect is not all zero and differs from the group's local rectangle.
QImage PaintGroupToBitmap(TWireGroup* AGroup, const QRectF& ARect, TAlphaColor ABackground, float AScale);
// A rectangle of the group: fitted into ASize when that is positive, else cut from the whole
// group painted at the scale.
QImage PaintRootGroupToBitmap(TWireGroup* AGroup, const QRectF& ARect, const QSizeF& ASize, float AScale,
                              TAlphaColor ABackground);
