#pragma once
// A PNG writer for page pictures, several times faster than a general encoder: each row
// is stored as its difference to the row above (the "Up" filter), and runs of equal
// differences (a flat area, a row like the one above, a straight edge) are written as one
// difference and a copy, with the fixed codes of deflate. Interface pictures come out about
// as small as a general encoder makes them at its fastest level; the pixels are lossless.
#include <QByteArray>
#include <QImage>

namespace PngEncoder {
// RGB when AOpaque (the alpha of the picture is dropped, as a conversion to RGB888 drops
// it), RGBA otherwise. Empty for a null picture.
QByteArray Encode(const QImage& AImage, bool AOpaque);
// RGB when every pixel is opaque, RGBA otherwise: the file reads back to the same pixels.
QByteArray Encode(const QImage& AImage);
} // namespace PngEncoder
