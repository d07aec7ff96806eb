/*
 * Paints layers onto patterned images and compares whole results exactly, so a one-step difference
 * in one channel of one pixel fails a test. The first test paints each scene twice on equal
 * backdrops, once by calling the layer's own draw function and once by handing that same function
 * to DrawSharedLayer, and also watches the count of pictures made. The second test puts the
 * painter, the target or the bounds into a state that must be refused, and checks that the refusal
 * leaves both the image and the count as they were.
 */
#include <gtest/gtest.h>

#include "Libs/KvLib/UKvGraphics.h"

#include <QPainter>
#include <QTransform>
#include <functional>

namespace {

// A background whose pixels differ, so that any change in blending shows.
QImage LayerBackdrop(QImage::Format AFormat = QImage::Format_ARGB32_Premultiplied, qreal ARatio = 1)
{
    // The ratio enlarges the pixel grid, not the logical area: a ratio of 2 gives 400 by 300
    // pixels that still span 200 by 150 painter units, so the same coordinates fit at any ratio.
    const int w = int(200 * ARatio), h = int(150 * ARatio);
    // The pattern is written as plain ARGB32 because qRgba values here are not premultiplied; the
    // conversion afterwards does that for the formats that need it.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 7) % 256, (y * 13) % 256, (x * 3 + y * 5) % 256, 96 + (x + 2 * y) % 160));
    img = img.convertToFormat(AFormat);
    img.setDevicePixelRatio(ARatio);
    return img;
}

// A picture whose pixels all differ, partly translucent, so any stretching shows.
QImage LayerSource()
{
    QImage img(40, 30, QImage::Format_ARGB32);
    // No colour channel wraps: red ends at 39 * 6 = 234 and green at 29 * 8 = 232, so before
    // premultiplying red gives the column and green the row. Alpha does wrap, and starts at 0 in
    // the top left corner.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgba(x * 6, y * 8, 255 - x * 3, (x * 11 + y * 17) % 256));
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Key and Bounds go to DrawSharedLayer with Draw. Draw captures the test's locals by reference, so
// a layer must not outlive them.
struct TLayer {
    const char* Name;
    TSharedLayerKey Key;
    QRectF Bounds;
    std::function<void(QPainter&)> Draw;
};

struct TPlace {
    const char* Name;
    QTransform Transform;
    QImage::Format Format = QImage::Format_ARGB32_Premultiplied;
    qreal Ratio = 1;
    bool Antialiased = true;
};

} // namespace

// Drawn through a shared picture, a layer gives the pixels drawn directly, byte for byte:
// the draw that makes the picture and a later one elsewhere that reuses it.
TEST(SharedLayer, SamePixelsAsTheDirectDraw)
{
    const QImage source = LayerSource();
    QColor halo(40, 90, 200);
    // An alpha of 0.72, which keeps the backdrop visible through the ellipse.
    halo.setAlphaF(0.8f * 0.9f);
    const QRectF ellipse(0.5, 0.25, 31, 31), piece(2, 1.5, 57, 23.5);
    const QRectF part(5, 4, 20, 11);
    // The two picture part layers have equal keys and differ only in bounds, 57 by 23.5 against 20
    // by 11. A picture matched by key alone would therefore come out at the wrong size in one of
    // them.
    const TLayer layers[] = {
        {"translucent ellipse", {TSharedLayerKind::Ellipse, qint64(quint64(halo.rgba64())), {}}, ellipse,
         [&](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(halo);
             p.drawEllipse(ellipse);
         }},
        {"stretched picture part", {TSharedLayerKind::PicturePart, source.cacheKey(), part}, piece,
         [&](QPainter& p) { p.drawImage(piece, source, part); }},
        {"picture part as it is", {TSharedLayerKind::PicturePart, source.cacheKey(), part}, QRectF(3, 2, 20, 11),
         [&](QPainter& p) { p.drawImage(QRectF(3, 2, 20, 11), source, part); }},
    };
    // Each layer must stay inside the backdrop at both shifts, or DrawSharedLayer would decline
    // it. The widest reach is the stretched part when zoomed: its right edge at 59 lands on 59 *
    // 1.5 + 4.2 + 41 = 133.7, below 200.
    const TPlace places[] = {
        {"whole pixels", QTransform::fromTranslate(10, 12)},
        {"between pixels", QTransform::fromTranslate(10.3, 12.75)},
        {"zoomed", QTransform(1.5, 0, 0, 1.5, 4.2, 3.6)},
        {"shrunk", QTransform(0.75, 0, 0, 0.5, 7, 9.5)},
        {"aliased", QTransform::fromTranslate(10.3, 12.75), QImage::Format_ARGB32_Premultiplied, 1, false},
        {"opaque target", QTransform::fromTranslate(10.3, 12.75), QImage::Format_RGB32},
        {"double device pixels", QTransform::fromTranslate(3.25, 4.5), QImage::Format_ARGB32_Premultiplied, 2},
    };
    for (bool smooth : {true, false}) {
        for (const TLayer& layer : layers) {
            for (const TPlace& place : places) {
                SCOPED_TRACE(std::string(layer.Name) + ", " + place.Name + (smooth ? ", smooth" : ", fast"));
                auto paint = [&](bool AShared) {
                    QImage img = LayerBackdrop(place.Format, place.Ratio);
                    QPainter p(&img);
                    p.setRenderHint(QPainter::Antialiasing, place.Antialiased);
                    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                    // The counter runs on through the whole process, so only its growth during
                    // this paint means anything.
                    const int madeBefore = SharedLayerPicturesMade();
                    // The second place is whole device pixels away: the same picture serves.
                    for (const QPointF shift : {QPointF(0, 0), QPointF(41, 37)}) {
                        // The shift is multiplied in last, so the place's zoom does not scale it.
                        // At a device pixel ratio of 2 it becomes 82 by 74 device pixels, still
                        // whole, and the fraction of a pixel stays the same.
                        p.setTransform(place.Transform * QTransform::fromTranslate(shift.x(), shift.y()));
                        if (AShared) {
                            EXPECT_TRUE(DrawSharedLayer(p, layer.Bounds, layer.Key, layer.Draw));
                        } else {
                            layer.Draw(p);
                        }
                    }
                    if (AShared) {
                        // Zero is accepted as well, since a picture kept from an earlier place may
                        // serve: "between pixels" and "opaque target" use the same transform.
                        EXPECT_LE(SharedLayerPicturesMade() - madeBefore, 1);
                    }
                    // What follows is drawn as the painter stood before.
                    p.setPen(QPen(QColor(200, 40, 40, 180), 1.3));
                    // The line sets its own pen and fills nothing, so it shows a changed
                    // transform, hint, clip, opacity or composition mode, but not a changed brush.
                    p.drawLine(QPointF(2.3, 3.1), QPointF(40.6, 30.2));
                    return img;
                };
                const QImage direct = paint(false), shared = paint(true);
                EXPECT_EQ(shared, direct);
            }
        }
    }
}

// Where a picture could not give the direct draw's pixels, nothing is drawn and the caller
// is told to draw directly.
TEST(SharedLayer, DeclinesWhereThePictureWouldDiffer)
{
    const QRectF bounds(0, 0, 30, 20);
    const TSharedLayerKey key{TSharedLayerKind::Ellipse, 0x1234, {}};
    const auto draw = [&](QPainter& p) {
        p.setBrush(QColor(10, 20, 30, 100));
        p.drawEllipse(bounds);
    };
    struct TCase {
        const char* Name;
        std::function<void(QPainter&)> Setup;
        QImage::Format Format = QImage::Format_ARGB32_Premultiplied;
        qreal Ratio = 1;
        QRectF Bounds = QRectF(0, 0, 30, 20);
    };
    // Each case departs from an acceptable draw through its setup, target or bounds. The window
    // case leaves the world transform a plain translation and scales through the window instead,
    // 200 / 60 across, so only the combined transform reveals it. The edge case spans 170 + 20 =
    // 190 to 220 on a backdrop 200 wide.
    const TCase cases[] = {
        {"clipped", [](QPainter& p) { p.setClipRect(QRectF(0, 0, 12, 12)); }},
        {"translucent painter", [](QPainter& p) { p.setOpacity(0.5); }},
        {"another composition", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
        {"turned", [](QPainter& p) { p.rotate(30); }},
        {"mirrored", [](QPainter& p) { p.scale(-1, 1); }},
        {"view transform", [](QPainter& p) { p.setWindow(0, 0, 60, 45); }},
        {"fractional device pixels", {}, QImage::Format_ARGB32_Premultiplied, 1.5},
        {"another pixel format", {}, QImage::Format_RGB16},
        {"large", {}, QImage::Format_ARGB32_Premultiplied, 1, QRectF(0, 0, 400, 300)},
        {"empty", {}, QImage::Format_ARGB32_Premultiplied, 1, QRectF(0, 0, 0, 20)},
        {"cut by the picture's edge", {}, QImage::Format_ARGB32_Premultiplied, 1, QRectF(170, 0, 30, 20)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage img = LayerBackdrop(c.Format, c.Ratio);
        // Copied before the painter opens, so painting detaches img and this copy keeps the
        // untouched pixels.
        const QImage before = img;
        QPainter p(&img);
        p.translate(20, 20);
        // An empty std::function throws when called, and the cases that vary only target or bounds
        // have none.
        if (c.Setup)
            c.Setup(p);
        const int made = SharedLayerPicturesMade();
        EXPECT_FALSE(DrawSharedLayer(p, c.Bounds, key, draw));
        p.end();
        EXPECT_EQ(img, before);
        // The refusal has to come before a picture is made, not after one was made and dropped.
        EXPECT_EQ(SharedLayerPicturesMade(), made);
    }
}
