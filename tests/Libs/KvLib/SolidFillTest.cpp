/*
 * Compares FillSolidRect with QPainter::fillRect on equal patterned images, over a table of
 * rectangles, transforms, clips, pixel formats and painter states. Paint runs one case in one of
 * three ways: the plain fill is the reference, the helper is the subject, and the aliased fill is
 * a control proving that a case can tell the two kinds of fill apart. Two further tests look at
 * region clips without the helper, and at the commands a recording painter stores.
 */
#include <gtest/gtest.h>

#include "Libs/KvLib/UGlobalTypes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <functional>

namespace {

// A background whose pixels differ, so that blending and composition show in the result.
QImage Backdrop(QImage::Format AFormat, qreal ARatio = 1)
{
    // At a ratio of 1.5 this is 96 by 72 pixels for the same 64 by 48 logical units.
    const int w = int(64 * ARatio), h = int(48 * ARatio);
    // Filled as ARGB32, where qRgba values are taken as they are, and converted to the case's
    // format afterwards. Alpha runs from 128 to 255, so the backdrop has no fully transparent
    // pixel before conversion.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 9) % 256, (y * 11) % 256, (x * 5 + y * 3) % 256, 128 + (x + y) % 128));
    img = img.convertToFormat(AFormat);
    img.setDevicePixelRatio(ARatio);
    return img;
}

// Paint applies Transform before Setup, so a clip made in Setup is given in the case's own
// coordinates and moves with them. An empty Transform is the identity, and an empty Setup is
// skipped.
struct TFillCase {
    const char* Name;
    QRectF Rect;
    QTransform Transform;
    std::function<void(QPainter&)> Setup; // clip, opacity, composition, pen
    // The aliased fill differs from the antialiased one here: taking the fast path by
    // mistake would show.
    bool AliasedDiffers = false;
    QColor Color = QColor(30, 120, 200);
    QImage::Format Format = QImage::Format_ARGB32_Premultiplied;
    qreal Ratio = 1;
    bool Antialiased = true;
};

// Aliased always takes the shortcut of turning antialiasing off, whether or not that suits the
// rectangle.
enum class TFill { Plain, Helper, Aliased };

// Each call starts from a fresh backdrop, so the images of one case differ only through the way of
// filling. The checks inside run for all three ways.
QImage Paint(const TFillCase& ACase, TFill AFill)
{
    QImage img = Backdrop(ACase.Format, ACase.Ratio);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, ACase.Antialiased);
    p.setTransform(ACase.Transform);
    if (ACase.Setup)
        ACase.Setup(p);
    // Taken after Setup, so a pen that the case itself sets counts as the state to keep.
    const QPainter::RenderHints hints = p.renderHints();
    const QPen pen = p.pen();
    switch (AFill) {
    case TFill::Plain:
        p.fillRect(ACase.Rect, ACase.Color);
        break;
    case TFill::Helper:
        FillSolidRect(p, ACase.Rect, ACase.Color);
        break;
    case TFill::Aliased:
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(ACase.Rect, ACase.Color);
        // Goes back to the case's own setting, not simply to on; otherwise the hint check below
        // would fail for the case without antialiasing.
        p.setRenderHint(QPainter::Antialiasing, ACase.Antialiased);
        break;
    }
    EXPECT_EQ(p.renderHints(), hints) << ACase.Name;
    EXPECT_EQ(p.pen(), pen) << ACase.Name;
    // What follows the fill is drawn as the painter stood before it.
    p.setPen(QPen(QColor(200, 40, 40, 180), 1.3));
    // The slanted line falls between pixels, so a lost antialiasing hint would show in the image,
    // as would a changed transform, clip, opacity or composition mode.
    p.drawLine(QPointF(2.3, 3.1), QPointF(40.6, 30.2));
    return img;
}

} // namespace

// The fill gives the antialiased fill's pixels, byte for byte, whichever path it takes.
TEST(SolidFill, SamePixelsAsTheAntialiasedFill)
{
    // The rectangle is captured by value because the returned function is called long after this
    // call has ended.
    auto clipRect = [](QRectF r) { return [r](QPainter& p) { p.setClipRect(r); }; };
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(5.5, 4.25, 40, 30));
    // What counts is where the edges land on device pixels, not whether the numbers are whole. 4.5
    // moved by 0.5 and 5.25 moved by 0.75 give 5 and 6, both whole; 3 scaled by 1.5, or on a
    // target of ratio 1.5, gives 4.5. The 90 degree turn maps (x, y) to (-y, x), so its rectangle
    // lands on 10 to 40 across and 4 to 24 down. The last case has fractional edges but is not
    // marked as differing, because with antialiasing off the plain fill is already the aliased
    // one.
    const TFillCase cases[] = {
        {"whole pixels", QRectF(4, 5, 30, 20), {}, {}},
        {"whole pixels, translucent", QRectF(4, 5, 30, 20), {}, {}, false, QColor(30, 120, 200, 90)},
        {"whole pixels, RGB32", QRectF(4, 5, 30, 20), {}, {}, false, QColor(30, 120, 200), QImage::Format_RGB32},
        {"whole pixels, ARGB32", QRectF(4, 5, 30, 20), {}, {}, false, QColor(30, 120, 200, 90), QImage::Format_ARGB32},
        {"whole pixels, RGB16", QRectF(4, 5, 30, 20), {}, {}, false, QColor(30, 120, 200), QImage::Format_RGB16},
        {"past the picture's edges", QRectF(-10, -7, 100, 70), {}, {}},
        {"empty", QRectF(4, 5, 0, 20), {}, {}},
        {"negative size", QRectF(34, 25, -30, -20), {}, {}},
        {"fractional position", QRectF(4.5, 5.25, 30, 20), {}, {}, true},
        {"fractional size", QRectF(4, 5, 30.5, 20.3), {}, {}, true},
        {"whole translation", QRectF(4, 5, 30, 20), QTransform::fromTranslate(7, -3), {}},
        {"fractional translation", QRectF(4, 5, 30, 20), QTransform::fromTranslate(7.5, 0.25), {}, true},
        {"translation making whole pixels", QRectF(4.5, 5.25, 30, 20), QTransform::fromTranslate(0.5, 0.75), {}},
        {"scale by two", QRectF(2, 3, 15, 10), QTransform::fromScale(2, 2), {}},
        {"scale by one and a half", QRectF(3, 3, 15, 10), QTransform::fromScale(1.5, 1.5), {}, true},
        {"scale by a half", QRectF(9, 9, 41, 31), QTransform::fromScale(0.5, 0.5), {}, true},
        {"rotation by 90 degrees", QRectF(4, -40, 20, 30), QTransform().rotate(90), {}},
        {"rotation by 30 degrees", QRectF(10, 0, 20, 15), QTransform().rotate(30), {}, true},
        {"shear", QRectF(4, 5, 20, 15), QTransform().shear(0.3, 0), {}, true},
        {"whole clip", QRectF(4, 5, 30, 20), {}, clipRect(QRectF(10, 8, 20, 30))},
        {"fractional clip", QRectF(4, 5, 30, 20), {}, clipRect(QRectF(10.5, 8.3, 20.2, 30))},
        {"ellipse clip", QRectF(4, 5, 40, 30), {}, [ellipse](QPainter& p) { p.setClipPath(ellipse); }},
        {"clip under a translation", QRectF(4, 5, 30, 20), QTransform::fromTranslate(3, 2),
         [ellipse](QPainter& p) { p.setClipPath(ellipse); }},
        {"region clip", QRectF(4, 5, 30, 20), {},
         [](QPainter& p) { p.setClipRegion(QRegion(8, 6, 10, 30) + QRegion(4, 15, 40, 5)); }},
        {"clip switched off", QRectF(4, 5, 30, 20), {},
         [ellipse](QPainter& p) { p.setClipPath(ellipse); p.setClipping(false); }},
        {"opacity", QRectF(4, 5, 30, 20), {}, [](QPainter& p) { p.setOpacity(0.4); }},
        {"opacity, fractional", QRectF(4.5, 5, 30, 20), {}, [](QPainter& p) { p.setOpacity(0.4); }, true},
        {"wide pen set", QRectF(4, 5, 30, 20), {}, [](QPainter& p) { p.setPen(QPen(Qt::black, 5)); }},
        {"brush set", QRectF(4, 5, 30, 20), {}, [](QPainter& p) { p.setBrush(Qt::Dense4Pattern); }},
        {"source composition", QRectF(4, 5, 30, 20), {},
         [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Source); }, false, QColor(30, 120, 200, 90)},
        {"multiply composition", QRectF(4, 5, 30, 20), {},
         [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
        {"destination-in composition", QRectF(4, 5, 30, 20), {},
         [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_DestinationIn); }, false, QColor(30, 120, 200, 90)},
        {"device pixel ratio two", QRectF(4, 5, 30, 20), {}, {}, false, QColor(30, 120, 200), QImage::Format_ARGB32_Premultiplied, 2},
        {"device pixel ratio one and a half", QRectF(3, 3, 15, 11), {}, {}, true, QColor(30, 120, 200), QImage::Format_ARGB32_Premultiplied, 1.5},
        {"without antialiasing", QRectF(4.5, 5.25, 30, 20), {}, {}, false, QColor(30, 120, 200), QImage::Format_ARGB32_Premultiplied, 1, false},
    };
    for (const TFillCase& c : cases) {
        // The reference is painted once per case and serves both comparisons.
        const QImage plain = Paint(c, TFill::Plain);
        EXPECT_EQ(Paint(c, TFill::Helper), plain) << c.Name;
        // An unmarked case makes no claim here; it does not say that the aliased fill would match.
        if (c.AliasedDiffers) {
            EXPECT_NE(Paint(c, TFill::Aliased), plain) << c.Name << ": the case would not catch a wrong path";
        }
    }
}

// A widget's paint event clips by a region the painter does not report as its clip: a
// region cuts whole pixels, and under one the aliased fill of whole pixels matches the
// antialiased one.
TEST(SolidFill, RegionClipsCutBothFillsAlike)
{
    // The two rectangles form a cross, so the clip is not a single rectangle. The translation
    // moves fill and clip together: the fill covers 6 to 36 across and 6 to 26 down, still whole
    // pixels.
    const TFillCase c{"region clip", QRectF(4, 5, 30, 20), QTransform::fromTranslate(2, 1),
                      [](QPainter& p) { p.setClipRegion(QRegion(8, 6, 10, 30) + QRegion(4, 15, 40, 5)); }};
    // The helper is left out on purpose: this checks the fact about Qt that a shortcut under such
    // a clip rests on.
    EXPECT_EQ(Paint(c, TFill::Aliased), Paint(c, TFill::Plain));
}

// A painter that records (or writes vectors) records just the fill, as fillRect would.
TEST(SolidFill, RecordsNoHintChangesOnOtherEngines)
{
    // QPicture stores the painter's calls as a byte stream, so a hint switched off and on again
    // would add bytes even though the drawing looks the same.
    auto record = [](bool AHelper) {
        QPicture picture;
        QPainter p(&picture);
        // Set in both recordings, so it cancels out in the comparison, and it puts the helper in
        // the state where changing the hint would matter.
        p.setRenderHint(QPainter::Antialiasing);
        if (AHelper)
            FillSolidRect(p, QRectF(4, 5, 30, 20), Qt::red);
        else
            p.fillRect(QRectF(4, 5, 30, 20), Qt::red);
        // The recording is completed when the painter ends, so the bytes must not be read earlier.
        // The QByteArray then takes its own copy, which outlives the picture.
        p.end();
        return QByteArray(picture.data(), int(picture.size()));
    };
    EXPECT_EQ(record(true), record(false));
}
