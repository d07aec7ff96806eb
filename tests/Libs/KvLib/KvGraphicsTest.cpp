/*
 * Checks free functions that do rectangle and colour arithmetic, copy and paint pictures, measure
 * and draw text, and place pop-ups. Painting tests draw into a fully transparent image and read
 * single pixels back, so an alpha of 0 means that nothing was drawn there. Many tests walk a table
 * of inputs and expected results and name the failing row in the message. The tests share no
 * state; the small helpers at the top build a new image or font on each call. The widget and
 * pop-up tests need a running GUI application, and the on-screen ones take their expected
 * positions from the primary screen's available area.
 */
#include <gtest/gtest.h>

#include "Libs/KvLib/UKvGraphics.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include <QGuiApplication>
#include <QScreen>
#include <QFontDatabase>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include "support/TestSupport.h"

namespace {

QImage Blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so without this fill the checks for untouched pixels
    // would read garbage.
    img.fill(Qt::transparent);
    return img;
}

QRgb Px(const QImage& img, int x, int y)
{
    // Converting first makes pictures of other formats, premultiplied ones for example, comparable
    // as plain ARGB values.
    return img.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// A picture whose pixels are all different, so any scaling of a region shows.
QImage Gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // Red grows by 20 per column and green by 20 per row, both wrapping at 256. Pixel (5, 3) has
    // red 100, green 60 and blue 35 + 39 = 74.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(20 * x % 256, 20 * y % 256, (x * 7 + y * 13) % 256, 255));
    return img;
}

QFont DejaVu(int pixelSize)
{
    // A fixed family and a size in pixels keep the text tests independent of the system's default
    // font and of the screen's resolution.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    return f;
}

} // namespace

TEST(KvGraphics, RectangleArithmetic)
{
    // The last two arguments are a size, not a corner: right is 1 + 3 = 4 and bottom is 2 + 4 = 6.
    EXPECT_EQ(RectFBySize(1, 2, 3, 4), QRectF(QPointF(1, 2), QPointF(4, 6)));
    // A negative width is kept and not normalised, so the right edge 10 - 4 = 6 lies left of the
    // left edge.
    const QRectF negative = RectFBySize(10, 0, -4, 2);
    EXPECT_DOUBLE_EQ(negative.right(), 6);

    // The two roundings differ only at ties. Half up goes towards positive infinity, so 2.5 gives
    // 3 and -2.5 gives -2; the other goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    struct {
        double v;
        int up;
        int even;
    } rounds[] = {{2.5, 3, 2}, {-2.5, -2, -2}, {3.5, 4, 4}, {0.49, 0, 0}, {-0.6, -1, -1}};
    for (const auto& c : rounds) {
        EXPECT_EQ(RoundHalfUp(c.v), c.up) << c.v;
        EXPECT_EQ(RoundEven(c.v), c.even) << c.v;
    }

    QRectF r(QPointF(0.5, 0.5), QPointF(3.0, 3.0));
    RoundRectF(r);
    EXPECT_EQ(r, QRectF(0, 0, 2, 2)); // size 2.5 -> 2, position 0.5 -> 0

    // Left and top move forward to the next half pixel and never back: 3.7 becomes 4.5, not 3.5.
    // Right and bottom stay, so the rectangle shrinks; from 3.2 its width goes from 17.05 to
    // 16.75.
    struct {
        double in;
        double out;
    } snaps[] = {{3.2, 3.5}, {3.5, 3.5}, {3.7, 4.5}, {0.0, 0.5}};
    for (const auto& c : snaps) {
        const QRectF s = SnapRectToHalfPixel(QRectF(QPointF(c.in, c.in), QPointF(20.25, 30.75)));
        EXPECT_DOUBLE_EQ(s.left(), c.out) << c.in;
        EXPECT_DOUBLE_EQ(s.top(), c.out) << c.in;
        EXPECT_DOUBLE_EQ(s.right(), 20.25);
        EXPECT_DOUBLE_EQ(s.bottom(), 30.75);
    }

    // Left and right only move half a pixel inwards, 1.3 to 1.8 and 9.7 to 9.2. Top and bottom are
    // rounded first and then move inwards: 2 + 0.5 and 8 - 0.5.
    const QRectF a = PixelAlignRectF(QRectF(QPointF(1.3, 2.5), QPointF(9.7, 7.5)));
    EXPECT_EQ(a, QRectF(QPointF(1.8, 2.5), QPointF(9.2, 7.5))); // 2.5 -> 2, 7.5 -> 8, then -0.5

    QRectF g(1, 1, 4, 4);
    // Growing changes the size alone and leaves the corner in place, whereas deflating below moves
    // all four sides inwards by 1.
    GrowRectF(g, 2, -1);
    EXPECT_EQ(g, QRectF(1, 1, 6, 3));
    DeflateRectF(g, 1);
    EXPECT_EQ(g, QRectF(2, 2, 4, 1));
    // The position is scaled along with the size.
    EXPECT_EQ(ScaleRectF(QRectF(1, 2, 3, 4), 2), QRectF(2, 4, 6, 8));
}

TEST(KvGraphics, WidgetGeometry)
{
    QWidget form;
    form.resize(300, 200);
    auto* panel = new QWidget(&form);
    panel->setGeometry(20, 30, 100, 60);
    auto* child = new QWidget(panel);
    child->setGeometry(5, 7, 10, 40);

    EXPECT_EQ(ControlRectInParent(child), QRectF(5, 7, 10, 40));
    // Absolute means relative to the top-level form: 20 + 5 = 25 and 30 + 7 = 37.
    EXPECT_EQ(GetAbsoluteRect(child), QRectF(25, 37, 10, 40));
    EXPECT_EQ(LocalToAbsoluteRect(child, QRectF(1, 1, 2, 2)), QRectF(26, 38, 2, 2));
    EXPECT_EQ(AbsoluteToLocalRect(child, QRectF(26, 38, 2, 2)), QRectF(1, 1, 2, 2));
    // Half the shorter side, 10 / 2, since a larger radius would make opposite corners overlap.
    EXPECT_EQ(GetMaxCornerRadius(child), 5);
    // Only the round trip is checked, because the screen position depends on where the window
    // system would put the form.
    const QPointF screen = ControlToScreenPoint(&form, child, QPointF(1, 2));
    EXPECT_EQ(ScreenToControlPoint(&form, child, screen), QPointF(1, 2));

    // Widgets have whole-pixel geometry, so ties go to the even number: 2.5 to 2, 3.5 to 4 and
    // 11.5 to 12.
    ApplyControlRect(child, QRectF(2.5, 3.5, 11.5, 20));
    EXPECT_EQ(child->geometry(), QRect(2, 4, 12, 20));

    auto* second = new QWidget(panel);
    second->setGeometry(0, 50, 10, 30);
    auto* hidden = new QWidget(panel);
    hidden->setGeometry(0, 90, 10, 30);
    // The form is never shown, so isVisible() is false for all its children; the explicit hide()
    // is what sets this one apart. Counted, it would give 90 + 30 = 120, while the second child
    // gives 50 + 30 = 80.
    hidden->hide();
    FitHeightToChildren(panel);
    EXPECT_EQ(panel->height(), 80); // the hidden child does not count

    QWidget empty;
    empty.resize(10, 33);
    // Without children the height stays as it was and does not collapse to 0.
    FitHeightToChildren(&empty);
    EXPECT_EQ(empty.height(), 33);
}

TEST(KvGraphics, ColourArithmetic)
{
    // Red sits in the lowest byte here, the reverse of the alpha-red-green-blue order used by
    // TAlphaColor.
    EXPECT_EQ(RGBColor(0x11, 0x22, 0x33), 0x332211u);
    EXPECT_EQ(AlphaColorToColorRef(0xFF112233), 0x332211u);
    // The opacity becomes the alpha byte, 0.1 * 255 rounded to 26 = 0x1A, and the colour bytes
    // return to alpha-red-green-blue order.
    EXPECT_EQ(ColorWithOpacity(AlphaColorToColorRef(0xFF112233), 0.1), 0x1A112233u); // 25.5 -> 26
    EXPECT_EQ(ColorWithOpacity(AlphaColorToColorRef(0xFF112233), 0.5), 0x80112233u); // 127.5 -> 128

    // The limit lies between the greys 0x7F and 0x81. Alpha plays no part: a fully transparent
    // 0x81 grey still counts as light.
    struct {
        TAlphaColor c;
        bool light;
    } lights[] = {{0xFF7F7F7F, false}, {0xFF818181, true}, {0x00818181, true}, {0x807F7F7F, false},
                  {0xFFFFFFFF, true},  {0xFF000000, false}};
    for (const auto& c : lights)
        EXPECT_EQ(IsLightColor(c.c), c.light) << std::hex << c.c;

    // With true each channel moves towards 255 by the given share, with false towards 0: 0x64 is
    // 100, and a quarter less is 75 = 0x4B. Alpha is left alone, and an amount of 7.0 acts like 1.
    EXPECT_EQ(AdjustColorBrightness(0x80000000, true, 0.5), 0x80808080u);  // 127.5 -> 128
    EXPECT_EQ(AdjustColorBrightness(0xFF646464, false, 0.25), 0xFF4B4B4Bu); // 75
    EXPECT_EQ(AdjustColorBrightness(0xFF646464, false, 7.0), 0xFF000000u);  // amount clamped

    // Six digits leave out the alpha byte, eight put it first. Leading zeros are kept, so the text
    // has a fixed length.
    EXPECT_EQ(ColorToHexText(0xFF41C7D6, 6, true), QStringLiteral("#41C7D6"));
    EXPECT_EQ(ColorToHexText(0xFF41C7D6, 8, false), QStringLiteral("FF41C7D6"));
    EXPECT_EQ(ColorToHexText(0x0000000A, 8, true), QStringLiteral("#0000000A"));
    for (int digits : {7, 0, 5}) {
        try {
            ColorToHexText(0xFF41C7D6, digits, true);
            // Reached only if no exception came, which would otherwise pass unnoticed.
            ADD_FAILURE() << digits;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Digits param error. Must be 6 or 8.");
        }
    }
}

TEST(KvGraphics, NameInitials)
{
    // The colour follows from the length of the name: (length - 1) / 4 for plain letters and
    // (length - 1) / 2 for the wide character, in whole numbers. 25 letters give 6, capped to 5,
    // and an empty or blank name gets that same last colour. The leading space of " bobby" counts,
    // so its length is 6 and its index (6 - 1) / 4 = 1.
    struct {
        QString name;
        QString initial;
        TAlphaColor color;
    } cases[] = {
        {QString(), QString(), 0xFFFF7E59},
        {QStringLiteral("   "), QString(), 0xFFFF7E59},
        {QStringLiteral("ab"), QStringLiteral("A"), 0xFF9ACB5B},
        {QStringLiteral("abcde"), QStringLiteral("A"), 0xFF47BDD8},     // (5-1)/4 = 1
        {QString(25, QLatin1Char('x')), QStringLiteral("X"), 0xFFFF7E59}, // capped at 5
        {QString(9, QChar(0x5F20)), QString(QChar(0x5F20)), 0xFFF4A852}, // (9-1)/2 = 4
        {QStringLiteral(" bobby"), QStringLiteral(" "), 0xFF47BDD8},        // the name as given
    };
    for (const auto& c : cases) {
        // Reset for each row so that a colour left from the previous row cannot pass for a result.
        TAlphaColor color = 0;
        EXPECT_EQ(GetNameInitial(c.name, color), c.initial) << c.name.toStdString();
        EXPECT_EQ(color, c.color) << c.name.toStdString();
    }
}

TEST(KvGraphics, PixelLinesAreCrisp)
{
    QImage img = Blank(12, 12);
    {
        // The inner block ends the painter before the pixels are read; an image must not be used
        // elsewhere while a painter is active on it.
        QPainter p(&img);
        DrawPixelLine(p, 0xFFFF0000, true, 1, 5, 9, 5);
        DrawPixelLine(p, 0xFF0000FF, false, 3, 7, 3, 11);
    }
    // Horizontal: one full row above Y, pixels X1..X2-1, nothing around it.
    for (int x = 0; x < 12; ++x) {
        const QRgb want = (x >= 1 && x <= 8) ? 0xFFFF0000 : 0;
        EXPECT_EQ(Px(img, x, 4), want) << x;
        EXPECT_EQ(qAlpha(Px(img, x, 3)), 0) << x;
        EXPECT_EQ(qAlpha(Px(img, x, 5)), 0) << x;
    }
    // Vertical: one full column at X, pixels Y1..Y2-1.
    for (int y = 6; y < 12; ++y) {
        // The loop starts at row 6, below the horizontal line in row 4 that also crosses column 3.
        const QRgb want = (y >= 7 && y <= 10) ? 0xFF0000FF : 0;
        EXPECT_EQ(Px(img, 3, y), want) << y;
        EXPECT_EQ(qAlpha(Px(img, 2, y)), 0) << y;
        EXPECT_EQ(qAlpha(Px(img, 4, y)), 0) << y;
    }
    // Fractional ends are rounded half up first.
    QImage img2 = Blank(12, 12);
    {
        QPainter p(&img2);
        // 1.5 becomes 2, 4.4 becomes 4 and 5.4 becomes 5, so pixels 2 and 3 of row 4 are painted.
        // Half opacity gives an alpha near 128, with 1 allowed for rounding.
        DrawPixelLine(p, 0xFF00FF00, true, 1.5, 5.4, 4.4, 5.4, 0.5);
    }
    EXPECT_EQ(qAlpha(Px(img2, 1, 4)), 0);
    EXPECT_NEAR(qAlpha(Px(img2, 2, 4)), 128, 1);
    EXPECT_NEAR(qAlpha(Px(img2, 3, 4)), 128, 1);
    EXPECT_EQ(qAlpha(Px(img2, 4, 4)), 0);
}

TEST(KvGraphics, NineSliceKeepsCornersUnscaled)
{
    const QImage src = Gradient(12, 12);
    // The centre from 4 to 8 of a 12x12 picture leaves four corners of 4x4 pixels, with borders 4
    // pixels long between them.
    const QRectF centre(QPointF(4, 4), QPointF(8, 8));

    // In the last row a 6x6 target cannot hold two 4-pixel borders side by side, so the corners
    // shrink to half, 2 pixels each.
    struct {
        QRectF dest;
        bool shrink;
        double scale; // corner scale expected
    } cases[] = {
        {QRectF(0, 0, 40, 30), false, 1.0},
        {QRectF(5, 3, 20, 16), false, 1.0},
        {QRectF(0, 0, 6, 6), true, 0.5},
    };
    for (const auto& c : cases) {
        QImage img = Blank(50, 40);
        {
            QPainter p(&img);
            DrawBitmapInRect(p, src, centre, c.dest, BpAllSides, true, false, c.shrink, false, true);
        }
        const int dl = int(c.dest.left()), dt = int(c.dest.top()), dr = int(c.dest.right()),
                  db = int(c.dest.bottom());
        const int n = int(4 * c.scale);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Maps a target pixel back to its source. At scale 0.5 the target pixels 0 and 1
                // come from source pixels 0 and 2, which holds only if the pixels are picked and
                // not blended.
                const int sx = int(x / c.scale), sy = int(y / c.scale);
                EXPECT_EQ(Px(img, dl + x, dt + y), src.pixel(sx, sy)) << "top-left " << x << "," << y;
                EXPECT_EQ(Px(img, dr - n + x, dt + y), src.pixel(8 + sx, sy)) << "top-right";
                EXPECT_EQ(Px(img, dl + x, db - n + y), src.pixel(sx, 8 + sy)) << "bottom-left";
                EXPECT_EQ(Px(img, dr - n + x, db - n + y), src.pixel(8 + sx, 8 + sy)) << "bottom-right";
            }
        if (!c.shrink) {
            // The top border stretches along x only: each column of it is a source column.
            const int mid = (dl + dr) / 2;
            // Green depends on the row alone, so it stays exact under horizontal stretching; red
            // and blue would depend on which source column was picked.
            for (int y = 0; y < 4; ++y)
                EXPECT_EQ(qGreen(Px(img, mid, dt + y)), qGreen(src.pixel(5, y)));
            // Nothing is painted outside the destination.
            EXPECT_EQ(qAlpha(Px(img, dr, dt)), 0);
            EXPECT_EQ(qAlpha(Px(img, dl, db)), 0);
        }
    }

    // Whole-if-smaller: a destination smaller than the picture gets the whole picture.
    QImage whole = Blank(6, 6);
    {
        QPainter p(&whole);
        DrawBitmapInRect(p, src, centre, QRectF(0, 0, 6, 6), BpAllSides, true, true, false, false, true);
    }
    // 12 pixels squeezed into 6 take every second one, so target pixel 5 comes from source pixel
    // 10.
    EXPECT_EQ(Px(whole, 5, 5), src.pixel(10, 10));

    // Only the parts asked for are drawn: without the left flag the left border stays empty.
    QImage noLeft = Blank(40, 30);
    {
        QPainter p(&noLeft);
        DrawBitmapInRect(p, src, centre, QRectF(0, 0, 40, 30), BpTop | BpRight | BpBottom, false);
    }
    // Column 1 is in the left border, 20 in the centre and 38 in the right border, which covers 36
    // to 39.
    EXPECT_EQ(qAlpha(Px(noLeft, 1, 15)), 0);
    EXPECT_EQ(qAlpha(Px(noLeft, 20, 15)), 0); // no centre
    EXPECT_EQ(Px(noLeft, 38, 15) != 0, true);
}

TEST(KvGraphics, ThreeSliceStretch)
{
    // Columns 0..2 red, 3..6 green, 7..9 blue.
    QImage src(10, 4, QImage::Format_ARGB32);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 4; ++y)
            src.setPixel(x, y, x < 3 ? 0xFFFF0000 : x < 7 ? 0xFF00FF00 : 0xFF0000FF);
    // Draws one row of the table and turns the image's second pixel row into letters: r, g or b
    // for the colour and a dot where nothing was painted.
    auto draw = [&](double c, double b, bool anchor, const QRectF& dest) {
        QImage img = Blank(40, 8);
        QPainter p(&img);
        DrawBitmapScaled(&p, src, dest, c, b, false, 1.0, anchor);
        // The painter has to end before the image is read below.
        p.end();
        QString row;
        for (int x = 0; x < 40; ++x) {
            const QRgb v = Px(img, x, 1);
            row += qAlpha(v) == 0 ? '.' : qRed(v) == 255 ? 'r' : qGreen(v) == 255 ? 'g' : 'b';
        }
        return row;
    };
    // The first two values are the source columns where the picture is cut; -1 as the first turns
    // slicing off. Cuts at 3 and 7 give three slices, and equal cuts give two. With three slices
    // on 30 pixels each 3-pixel cap loses one to the overlapping middle: 2 + 26 + 2. With two
    // slices on 20 pixels the first 3 columns keep their size and the other 7 stretch over 17.
    struct {
        double c, b;
        bool anchor;
        QRectF dest;
        QString row;
    } cases[] = {
        // whole picture stretched 3x
        {-1, 5, false, QRectF(0, 0, 30, 4), "rrrrrrrrrggggggggggggbbbbbbbbb.........."},
        // three slices: caps keep their size, the middle overlaps each by a pixel
        {3, 7, false, QRectF(0, 0, 30, 4), "rr" + QString(26, QLatin1Char('g')) + "bb.........."},
        // two slices, first at natural size
        {3, 3, false, QRectF(0, 0, 20, 4), "rrrggggggggggbbbbbbb...................."},
        // two slices anchored at the end: the second keeps its 7 pixels
        {3, 3, true, QRectF(0, 0, 20, 4), "rrrrrrrrrrrrrggggbbb...................."},
        // a width of 0 means the picture's own width
        {-1, 0, false, QRectF(0, 0, 0, 4), "rrrggggbbb.............................."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(draw(c.c, c.b, c.anchor, c.dest), c.row) << c.c << " " << c.b << " " << c.anchor;

    DrawBitmapScaled(nullptr, src, QRectF(0, 0, 10, 10), 1, 2, false); // no canvas: nothing happens
}

TEST(KvGraphics, BitmapCopies)
{
    const QImage src = Gradient(20, 10);

    const QImage crop = CropBitmap(src, QRectF(2, 3, 4.5, 3.5)); // 4.5 -> 4, 3.5 -> 4
    ASSERT_EQ(crop.size(), QSize(4, 4));
    EXPECT_EQ(Px(crop, 0, 0), src.pixel(2, 3));

    // Pictures are only ever made smaller. With the proportions kept, the tighter side decides: 50
    // / 100 = 0.5 gives 50x25. Without them each side is limited on its own, so for 60x80 the
    // width drops to 60 and the height stays 50.
    struct {
        QSize size;
        QSizeF target;
        bool keep;
        QSize want;
    } scales[] = {
        {{100, 50}, {200, 200}, true, {100, 50}}, {{100, 50}, {200, 200}, false, {100, 50}},
        {{100, 50}, {50, 50}, true, {50, 25}},    {{100, 50}, {60, 80}, false, {60, 50}},
        {{100, 50}, {33, 100}, true, {33, 16}},   // 16.5 -> 16
    };
    for (const auto& c : scales) {
        QImage img = Gradient(c.size.width(), c.size.height());
        ScaleBitmapTo(img, c.target, c.keep);
        EXPECT_EQ(img.size(), c.want) << c.target.width() << "x" << c.target.height() << " " << c.keep;
    }
    QImage untouched = src;
    ScaleBitmapTo(untouched, QSizeF(500, 500), true);
    // The pixels are compared too, not just the size, so a needless resampling would fail here.
    EXPECT_EQ(untouched, src);

    QImage thumb = Gradient(100, 50);
    // The factor 40 / 100 gives 40x20, and (40 - 20) / 2 = 10 puts the picture in rows 10 to 29.
    // The rest of the square stays transparent.
    MakeSquareThumbnail(thumb, 40);
    ASSERT_EQ(thumb.size(), QSize(40, 40));
    EXPECT_EQ(qAlpha(Px(thumb, 20, 9)), 0);  // picture 40x20 placed at y 10
    EXPECT_EQ(qAlpha(Px(thumb, 20, 10)), 255);
    EXPECT_EQ(qAlpha(Px(thumb, 20, 30)), 0);

    // This one does enlarge: 20x10 grows by 2.5 to 50x25. Rows 12 and 37 are half covered, so the
    // checks use the rows on either side of them.
    const QImage fitted = FitBitmapRectIntoSize(src, QRectF(0, 0, 20, 10), QSizeF(50, 50));
    ASSERT_EQ(fitted.size(), QSize(50, 50));
    EXPECT_EQ(qAlpha(Px(fitted, 25, 11)), 0); // height 25 centred: 12.5 .. 37.5
    EXPECT_EQ(qAlpha(Px(fitted, 25, 13)), 255);
    EXPECT_EQ(qAlpha(Px(fitted, 25, 36)), 255);
    EXPECT_EQ(qAlpha(Px(fitted, 25, 38)), 0);
    // A null picture or a target without width yields a null image and no exception.
    EXPECT_TRUE(FitBitmapRectIntoSize(QImage(), QRectF(0, 0, 1, 1), QSizeF(5, 5)).isNull());
    EXPECT_TRUE(FitBitmapRectIntoSize(src, QRectF(0, 0, 1, 1), QSizeF(0, 5)).isNull());

    const QImage small = ScaleBitmapIntoSize(src, QSizeF(40, 40)); // never enlarged
    ASSERT_EQ(small.size(), QSize(40, 40));
    // The 20x10 picture keeps its size and is centred in 40x40: its corner lands at (20 / 2, 30 /
    // 2) = (10, 15).
    EXPECT_EQ(Px(small, 10, 15), src.pixel(0, 0));
    EXPECT_EQ(qAlpha(Px(small, 9, 15)), 0);
    EXPECT_TRUE(ScaleBitmapIntoSize(QImage(), QSizeF(4, 4)).isNull());
}

TEST(KvGraphics, RotateFlipRecolour)
{
    QImage img = Gradient(20, 10);
    const QImage orig = img;
    RotateBitmap(img, 0);
    EXPECT_EQ(img, orig);
    RotateBitmap(img, 90);
    // A quarter turn swaps width and height; an angle of 0 above leaves the image unchanged.
    ASSERT_EQ(img.size(), QSize(10, 20));
    EXPECT_EQ(Px(img, 9, 0), orig.pixel(0, 0)); // clockwise: top-left goes to top-right

    QImage flip = orig;
    // Mode 1 mirrors left to right, mode 2 top to bottom, and 0 does nothing.
    FlipBitmap(flip, 1);
    EXPECT_EQ(flip.pixel(0, 0), orig.pixel(19, 0));
    flip = orig;
    FlipBitmap(flip, 2);
    EXPECT_EQ(flip.pixel(0, 0), orig.pixel(0, 9));
    flip = orig;
    FlipBitmap(flip, 0);
    EXPECT_EQ(flip, orig);

    QImage icon = Blank(3, 1);
    icon.setPixel(0, 0, qRgba(10, 200, 30, 255));
    icon.setPixel(1, 0, qRgba(0, 0, 0, 128));
    // A dark background gives a white icon, a light one a black icon. Only the colour is replaced:
    // each pixel keeps its alpha, so soft edges stay soft.
    const QImage white = MakeContrastBitmap(icon, 0xFF202020);
    EXPECT_EQ(Px(white, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(qAlpha(Px(white, 1, 0)), 128);
    EXPECT_EQ(qAlpha(Px(white, 2, 0)), 0);
    const QImage black = MakeContrastBitmap(icon, 0xFFF0F0F0);
    EXPECT_EQ(Px(black, 0, 0), 0xFF000000u);
    EXPECT_TRUE(ReplaceBitmapColor(QImage(), 0xFF000000).isNull());
}

TEST(KvGraphics, LoadingPictures)
{
    QImage img;
    LoadBitmapFromResource(&img, QStringLiteral("kit/winClose"));
    EXPECT_EQ(img.size(), QSize(16, 16));

    QImage keep = Gradient(2, 2);
    // For an unknown name the strict loader throws, while the "Try" variant returns quietly and
    // leaves the 2x2 picture as it was. The two differ in the same way for a null target.
    EXPECT_THROW(LoadBitmapFromResource(&keep, QStringLiteral("kit/noSuchPicture")), std::exception);
    TryLoadBitmapFromResource(&keep, QStringLiteral("kit/noSuchPicture"));
    EXPECT_EQ(keep.size(), QSize(2, 2));
    TryLoadBitmapFromResource(nullptr, QStringLiteral("kit/winClose"));
    EXPECT_THROW(LoadBitmapFromResource(nullptr, QStringLiteral("kit/winClose")), std::exception);

    testsupport::TempFolder tmp;
    const QString file = tmp.file(QStringLiteral("p.png"));
    ASSERT_TRUE(Gradient(7, 3).save(file));
    // The missing file is tried first, while the picture still has the known size 2x2.
    LoadBitmapFromFile(&keep, tmp.file(QStringLiteral("missing.png")));
    EXPECT_EQ(keep.size(), QSize(2, 2)); // a missing file changes nothing
    LoadBitmapFromFile(&keep, file);
    EXPECT_EQ(keep.size(), QSize(7, 3));
    // A null target throws even though the file exists, unlike a missing file, which is ignored.
    EXPECT_THROW(LoadBitmapFromFile(nullptr, file), std::exception);
}

TEST(KvGraphics, MeasuringText)
{
    const QFont font = DejaVu(14);
    // Qt silently substitutes another family when the font is not installed, and the checks after
    // this one would then fail for no visible reason.
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    const QFontMetricsF fm(font);

    // Empty text gets no padding either.
    EXPECT_EQ(TextWidthWithPadding(font, QString()), 0);
    EXPECT_EQ(TextWidthWithPadding(font, QStringLiteral("Hello")),
              int(std::ceil(fm.horizontalAdvance(QStringLiteral("Hello")))) + 5); // ceil(14/3)

    try {
        // A width of 0 leaves no room for even one character, so the call throws before it
        // measures anything.
        MeasureWrappedText(font, QStringLiteral("x"), 0);
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Width is too small!");
    }
    // Text made only of spaces and line breaks counts as empty and takes no height.
    EXPECT_EQ(MeasureWrappedText(font, QStringLiteral(" \r\n "), 100), QSizeF(0, 0));

    const double line = fm.boundingRect(QRectF(0, 0, 1000, 1000), Qt::TextWordWrap, QStringLiteral("jp")).height();
    const QSizeF one = MeasureWrappedText(font, QStringLiteral("word"), 300);
    EXPECT_EQ(one.height(), std::ceil(line));
    // An empty line in the middle still takes a line's height.
    const QSizeF three = MeasureWrappedText(font, QStringLiteral("a\r\n\r\nb"), 300);
    // The heights are added first and rounded up once; rounding each line separately could come
    // out up to 2 pixels higher.
    EXPECT_EQ(three.height(), std::ceil(3 * line));
    // A long line wraps within the width and grows downwards.
    const QString longText = QStringLiteral("several words that cannot fit on a single short line");
    const QSizeF wrapped = MeasureWrappedText(font, longText, 120);
    EXPECT_LE(wrapped.width(), 120);
    // Three lines is a lower bound, since the exact number of lines depends on the font's widths.
    EXPECT_GE(wrapped.height(), 3 * line);

    EXPECT_FALSE(HasMultiByteChars(QStringLiteral("  plain  ")));
    // U+00E9 is a single UTF-16 unit but lies outside ASCII, and that is enough to count.
    EXPECT_TRUE(HasMultiByteChars(QString(QChar(0x00E9))));
}

TEST(KvGraphics, DrawingText)
{
    const QString text = QStringLiteral("one two three four five six seven");
    // Returns the first and last row that hold any ink, or -1 for both if the image is empty.
    auto inkRows = [](const QImage& img) {
        int first = -1, last = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(Px(img, x, y)) > 0) {
                    if (first < 0)
                        first = y;
                    last = y;
                    // Leaves only the loop over x; one painted pixel is enough to mark the row.
                    break;
                }
        return std::pair(first, last);
    };
    // The image is 80 pixels wide, too narrow for the whole text at this size, so wrapping makes a
    // visible difference.
    auto draw = [&](bool wrap, TTextTrimming trim, TTextAlign v, int height) {
        QImage img = Blank(80, height);
        QPainter p(&img);
        p.setFont(DejaVu(12));
        p.setPen(Qt::black);
        DrawTextLayout(p, QRectF(0, 0, 80, height), text, wrap, 1.0, 0, TTextAlign::Leading, v, trim);
        return img;
    };
    const int lineHeight = int(QFontMetricsF(DejaVu(12)).height());
    // Without wrapping the text stays on one line.
    auto [f1, l1] = inkRows(draw(false, TTextTrimming::None, TTextAlign::Leading, 100));
    // Ink spanning less than one line height can only be a single line.
    EXPECT_LT(l1 - f1, lineHeight);
    // With wrapping it takes several lines.
    auto [f2, l2] = inkRows(draw(true, TTextTrimming::None, TTextAlign::Leading, 100));
    EXPECT_GT(l2 - f2, 2 * lineHeight);
    // Trimming keeps it inside a two-line box.
    auto [f3, l3] = inkRows(draw(true, TTextTrimming::Character, TTextAlign::Leading, 2 * lineHeight + 2));
    EXPECT_LT(l3, 2 * lineHeight + 2);
    // Makes sure that some text is left: trimming everything away would give a span of 0.
    EXPECT_GT(l3 - f3, lineHeight / 2);
    // Bottom alignment moves a single line down.
    auto [f4, l4] = inkRows(draw(false, TTextTrimming::None, TTextAlign::Trailing, 100));
    // The ink must begin within the last line height of the 100 rows, with 2 pixels of tolerance.
    EXPECT_GT(f4, 100 - lineHeight - 2);
    (void)l4;
}

TEST(KvGraphics, RoundRectFillAndPaths)
{
    QImage img = Blank(20, 20);
    {
        QPainter p(&img);
        // The first colour is the border and the second the fill, so the centre comes out red and
        // the edge row blue.
        FillRoundRectWithBorder(p, QRectF(0, 0, 20, 20), 0xFF0000FF, 4, 1.0, 0xFFFF0000, true);
    }
    EXPECT_EQ(Px(img, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(qBlue(Px(img, 10, 0)), 255); // border on the edge row
    EXPECT_EQ(qAlpha(Px(img, 0, 0)), 0);   // rounded corner

    QPainterPath path;
    path.addRect(10, 20, 30, 10);
    // The path's top-left corner is taken to the origin before the turn, so its old position is
    // lost. The 30x10 box at (0, 0) turns clockwise into x from -10 to 0 and y from 0 to 30.
    RotatePathData(path, 90);
    const QRectF b = path.boundingRect();
    EXPECT_NEAR(b.width(), 10, 1e-9);
    EXPECT_NEAR(b.height(), 30, 1e-9);
    EXPECT_NEAR(b.left(), -10, 1e-9);
    EXPECT_NEAR(b.top(), 0, 1e-9);
}

TEST(KvGraphics, ControlsToBitmap)
{
    // An empty list has no union rectangle, hence a null image.
    EXPECT_TRUE(PaintControlsToBitmap({}).isNull());
    QWidget host;
    host.resize(100, 100);
    auto* a = new QWidget(&host);
    a->setGeometry(10, 10, 20, 20);
    a->setAutoFillBackground(true);
    a->setStyleSheet(QStringLiteral("background: #ff0000"));
    auto* b = new QWidget(&host);
    b->setGeometry(40, 20, 10, 30);
    b->setAutoFillBackground(true);
    b->setStyleSheet(QStringLiteral("background: #0000ff"));
    const QImage img = PaintControlsToBitmap({a, b});
    ASSERT_EQ(img.size(), QSize(40, 40)); // union (10,10)-(50,50)
    // Image pixels are offset by the union's corner (10, 10): (5, 5) is (15, 15) in the host,
    // inside the red widget, and (35, 35) is (45, 45), inside the blue one.
    EXPECT_EQ(Px(img, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(Px(img, 35, 35), 0xFF0000FFu);
    // (45, 15) in the host lies above the blue widget, which starts at y 20. The gap stays
    // transparent because the host itself is not painted.
    EXPECT_EQ(qAlpha(Px(img, 35, 5)), 0);
}

TEST(KvGraphics, GradientBrushFollowsTheAngle)
{
    // The points are corners of a unit square with y pointing down. Each angle up to 180 has its
    // own pair; 225 reuses the line of 45 and swaps the colours instead, and a negative angle
    // leaves both points at the origin.
    struct {
        int angle;
        QPointF start, stop;
        bool swapped;
    } cases[] = {
        {0, {0, 0}, {1, 0}, false},
        {45, {0, 0}, {1, 1}, false},
        {90, {0, 0}, {0, 1}, false},
        {135, {1, 0}, {0, 1}, false},
        {180, {1, 0}, {0, 0}, false},
        {225, {0, 0}, {1, 1}, true}, // 45 with the colours swapped
        {-10, {0, 0}, {0, 0}, false},
    };
    for (const auto& c : cases) {
        TFillGradient g;
        g.Color = 0xFFFF0000;
        g.Color1 = 0xFF0000FF;
        g.Angle = c.angle;
        QBrush brush;
        ApplyGradientToBrush(brush, g);
        const auto* lg = static_cast<const QLinearGradient*>(brush.gradient());
        ASSERT_NE(lg, nullptr);
        // In this mode the coordinates run from 0 to 1 over the painted shape's box, so one brush
        // fits shapes of any size.
        EXPECT_EQ(lg->coordinateMode(), QGradient::ObjectBoundingMode);
        EXPECT_NEAR(lg->start().x(), c.start.x(), 1e-9) << c.angle;
        EXPECT_NEAR(lg->start().y(), c.start.y(), 1e-9) << c.angle;
        EXPECT_NEAR(lg->finalStop().x(), c.stop.x(), 1e-9) << c.angle;
        EXPECT_NEAR(lg->finalStop().y(), c.stop.y(), 1e-9) << c.angle;
        // The colour of the first stop tells whether the two were swapped; the points alone cannot
        // show it.
        EXPECT_EQ(lg->stops().first().second.rgba(), c.swapped ? 0xFF0000FFu : 0xFFFF0000u) << c.angle;
    }
    QBrush solid;
    SetSolidBrush(solid, 0x80102030);
    EXPECT_EQ(solid.style(), Qt::SolidPattern);
    // The alpha byte must survive, so that a half-transparent colour does not turn opaque.
    EXPECT_EQ(solid.color().rgba(), 0x80102030u);
}

// A pop-up opens beside its anchor and never reaches past the screen's available area.
TEST(KvGraphics, PopupsStayOnTheScreen)
{
    QWidget popup(nullptr, Qt::Popup);
    popup.resize(300, 200);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect's right() is the last column inside, left + width - 1, so right() + 1 - 300 lines the
    // pop-up up exactly with the screen's edge. The preferred side is a wish only: an anchor at
    // top + 50 has no room for 200 pixels above it, so the pop-up opens below at 50 + 20 = 70.
    struct {
        const char* name;
        QRect anchor;
        bool preferAbove;
        QPoint expected;
    } cases[] = {
        {"room below", QRect(area.left() + 100, area.top() + 100, 80, 20), false,
         QPoint(area.left() + 100, area.top() + 120)},
        {"right edge: moved left", QRect(area.right() - 110, area.top() + 100, 80, 20), false,
         QPoint(area.right() + 1 - 300, area.top() + 120)},
        {"no room below: above", QRect(area.left() + 100, area.bottom() - 50, 80, 20), false,
         QPoint(area.left() + 100, area.bottom() - 50 - 200)},
        {"above as asked", QRect(area.left() + 100, area.top() + 300, 80, 20), true,
         QPoint(area.left() + 100, area.top() + 100)},
        {"no room above: below", QRect(area.left() + 100, area.top() + 50, 80, 20), true,
         QPoint(area.left() + 100, area.top() + 70)},
        {"left of the screen", QRect(area.left() - 40, area.top() + 100, 80, 20), false,
         QPoint(area.left(), area.top() + 120)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlacePopupOnScreen(&popup, c.anchor, c.preferAbove);
        EXPECT_EQ(popup.pos(), c.expected);
        // The whole pop-up has to be inside, not just its corner.
        EXPECT_TRUE(area.contains(QRect(popup.pos(), popup.size())));
    }
}

// Where neither above nor below has room, the pop-up goes beside its anchor rather than
// over it: a click on the box must reach the box, not a swatch laid over it.
TEST(KvGraphics, APopupTooTallForEitherSideGoesBesideItsAnchor)
{
    const QSize size(280, 250);
    // In the first row 140 pixels are free above the anchor and 300 - 162 = 138 below, too few for
    // 250. To the right x is 100 + 60 = 160, and y moves up from 140 to 300 - 250 = 50. From x 600
    // the right side would end at 940, so the left is taken: 600 - 280 = 320. In the third row
    // only 248 pixels are free below. In the last row neither side has 280 pixels, and the pop-up
    // has to cover its anchor.
    struct {
        const char* name;
        QRect area;
        QRect anchor;
        QPoint expected;
    } cases[] = {
        {"room on the right", QRect(0, 0, 800, 300), QRect(100, 140, 60, 22), QPoint(160, 50)},
        {"room on the left only", QRect(0, 0, 800, 300), QRect(600, 140, 60, 22), QPoint(320, 50)},
        {"beside, at the anchor's height", QRect(0, 0, 800, 300), QRect(600, 30, 60, 22), QPoint(320, 30)},
        {"no room beside either: shifted inside", QRect(0, 0, 500, 300), QRect(200, 140, 60, 22),
         QPoint(200, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The calculation takes the area as an argument, so these cases do not depend on the real
        // screen.
        const QPoint at = PopupPosition(size, c.anchor, c.area);
        EXPECT_EQ(at, c.expected);
        EXPECT_TRUE(c.area.contains(QRect(at, size)));
    }
    // The pop-up covers x 320 to 599 and the anchor starts at 600: they touch without overlapping.
    EXPECT_FALSE(QRect(PopupPosition(size, QRect(600, 140, 60, 22), QRect(0, 0, 800, 300)), size)
                     .intersects(QRect(600, 140, 60, 22)));
}

// A pop-up that is a child of its window opens by the same rule, inside the part of the
// window that is on the screen; a window wholly off the screen keeps it inside the window.
TEST(KvGraphics, ChildPopupsStayOnTheShownPartOfTheirWindow)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // bottomRight() is the last pixel inside the area, so one more in each direction gives the
    // first point outside it.
    const QPoint corner = area.bottomRight() + QPoint(1, 1);
    QWidget host;
    host.resize(600, 700);
    auto* popup = new QWidget(&host);
    popup->resize(280, 300);
    host.show();
    // The frame's offset read next is only reliable once the window system has shown the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Where the window's inside lies against the position its frame is moved to.
    const QPoint frame = host.mapToGlobal(QPoint(0, 0)) - host.pos();
    // In the second row 400 of the host's 700 rows are on the screen and 80 are free below the
    // anchor, so the pop-up ends at the anchor's top and begins 300 above it. In the last row no
    // part of the host is on the screen and its own 600x700 area sets the limits: the pop-up goes
    // above the anchor and moves left to 600 - 280 = 320 inside the host.
    struct {
        const char* name;
        QPoint hostAt; // the window's inside, in screen coordinates
        QRect anchor; // in screen coordinates
        QRect expected;
    } cases[] = {
        {"room below", area.topLeft() + QPoint(20, 20), QRect(area.topLeft() + QPoint(50, 50), QSize(40, 20)),
         QRect(area.topLeft() + QPoint(50, 70), QSize(280, 300))},
        {"host past the bottom: above", corner - QPoint(600, 400), QRect(corner - QPoint(560, 100), QSize(40, 20)),
         QRect(corner - QPoint(560, 400), QSize(280, 300))},
        {"host past the right: moved left", QPoint(corner.x() - 300, area.top() + 20),
         QRect(QPoint(corner.x() - 100, area.top() + 50), QSize(40, 20)),
         QRect(QPoint(corner.x() - 280, area.top() + 70), QSize(280, 300))},
        {"host off the screen: inside the host", corner + QPoint(100, 100),
         QRect(corner + QPoint(500, 650), QSize(40, 20)), QRect(corner + QPoint(420, 350), QSize(280, 300))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // move() places the window's frame, so the offset is subtracted to bring the inside to the
        // wanted point.
        host.move(c.hostAt - frame);
        // Window systems may carry out a move later, and placing the pop-up before that would use
        // the old position.
        ASSERT_TRUE(testsupport::waitUntil([&] { return GlobalRect(&host).topLeft() == c.hostAt; }));
        PlaceChildPopup(popup, &host, c.anchor);
        // The pop-up's own geometry is relative to the host, so it is converted back to screen
        // coordinates for the comparison.
        EXPECT_EQ(GlobalRect(popup), c.expected);
        EXPECT_TRUE(GlobalRect(&host).contains(GlobalRect(popup)));
    }
}
