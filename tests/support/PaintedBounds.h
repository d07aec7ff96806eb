#pragma once
// Where a picture landed in a painted widget: the extent of the pixels of its colour, so
// that a test measures what the user sees rather than the size a widget was given.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace testsupport {

// The smallest rectangle of AArea (image coordinates) that holds every pixel whose red,
// green and blue each lie within ATolerance of AColour's; empty when no pixel does.
inline QRect PaintedBounds(const QImage& AImage, const QRect& AArea, const QColor& AColour, int ATolerance = 24)
{
    const QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
    const QRect area = AArea.intersected(image.rect());
    int left = area.right() + 1, top = area.bottom() + 1, right = area.left() - 1, bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) < 128 || std::abs(qRed(p) - AColour.red()) > ATolerance
                || std::abs(qGreen(p) - AColour.green()) > ATolerance || std::abs(qBlue(p) - AColour.blue()) > ATolerance)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The painted bounds of a shown widget's own grab, in the widget's coordinates.
inline QRect PaintedBounds(QWidget* AWidget, const QRect& AArea, const QColor& AColour, int ATolerance = 24)
{
    return PaintedBounds(AWidget->grab().toImage(), AArea, AColour, ATolerance);
}

} // namespace testsupport
