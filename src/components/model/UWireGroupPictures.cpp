/*
 * Paints a group's item tree into an image and cuts out the wanted part. PaintRootGroupToBitmap
 * either fits a screenshot into a given size or takes the full picture from PaintGroupToBitmap and
 * cuts it itself. Both log what they catch and return a null image, so callers have to test for
 * that.
 */
#include "components/model/UWireGroupPictures.h"

#include <QColor>
#include <QPainter>
#include <cmath>

#include "Libs/KvLib/UKvGraphics.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "components/model/UWireGroup.h"
#include "Tavren/Tavren.HandledException.h"

namespace {

// Stands for "no rectangle given". One with zero size but a non-zero origin does not count as
// such.
bool AllZero(const QRectF& r)
{
    return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0;
}

QRectF Scaled(const QRectF& r, float s)
{
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

} // namespace

QImage PaintGroupToBitmap(TWireGroup* AGroup, const QRectF& ARect, TAlphaColor ABackground, float AScale)
{
    try {
        if (!AGroup || AScale <= 0)
            return QImage();
        const int w = int(std::nearbyint(AScale * AGroup->Width()));
        const int h = int(std::nearbyint(AScale * AGroup->Height()));
        if (w <= 0 || h <= 0)
            return QImage();
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        if (img.isNull())
            return QImage();
        img.fill(QColor::fromRgba(ABackground));
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            // The factor comes from the rounded pixel size, not from AScale, so the group fills
            // the image exactly: a width of 100.4 at scale 1.5 gives 151 pixels and a factor of
            // 151 / 100.4.
            p.scale(w / double(AGroup->Width()), h / double(AGroup->Height()));
            PaintItemTree(p, AGroup);
        }
        const QRectF r = Scaled(ARect, AScale);
        // ARect is compared in group units, before scaling; a rectangle equal to the whole group
        // needs no cut.
        if (!AllZero(r) && ARect != AGroup->LocalRect()) {
            const QRect cut(int(std::trunc(r.left())), int(std::trunc(r.top())), int(std::trunc(r.width())),
                            int(std::trunc(r.height())));
            img = img.copy(cut); // parts outside the picture stay transparent
        }
        // With this ratio the image reports its size in group units: 200 pixels at scale 2 count
        // as 100.
        img.setDevicePixelRatio(AScale);
        return img;
    } catch (...) {
        LogHandledException(QStringLiteral("PaintGroupToBitmap"));
        return QImage();
    }
}

QImage PaintRootGroupToBitmap(TWireGroup* AGroup, const QRectF& ARect, const QSizeF& ASize, float AScale,
                              TAlphaColor ABackground)
{
    try {
        if (!AGroup || AllZero(ARect))
            return QImage();
        // On this path AScale and ABackground have no effect.
        if (ASize.width() > 0 && ASize.height() > 0) {
            const QImage shot = MakeControlScreenShot(AGroup);
            return FitBitmapRectIntoSize(shot, ARect, ASize);
        }
        QImage full = PaintGroupToBitmap(AGroup, QRectF(), ABackground, AScale);
        if (full.isNull())
            return QImage();
        QRectF r = Scaled(ARect, AScale);
        // The cut is clamped to the picture, so outside parts are dropped rather than left
        // transparent. Moving the left edge keeps the right one: left -10 with width 50 becomes
        // left 0 with width 40.
        r.setLeft(std::max(0.0, r.left()));
        r.setTop(std::max(0.0, r.top()));
        r.setRight(std::min(double(full.width()), r.right()));
        r.setBottom(std::min(double(full.height()), r.bottom()));
        const int w = int(std::trunc(r.right() - r.left())), h = int(std::trunc(r.bottom() - r.top()));
        if (w <= 0 || h <= 0)
            return QImage();
        full.setDevicePixelRatio(1);
        QImage part = full.copy(QRect(int(std::trunc(r.left())), int(std::trunc(r.top())), w, h));
        part.setDevicePixelRatio(AScale);
        return part;
    } catch (...) {
        LogHandledException(QStringLiteral("PaintRootGroupToBitmap"));
        return QImage();
    }
}
