// The device painter: shell sizes around content, the screen it leaves for the owner, and
// the pixels of body, screen, status bar, home button and side buttons.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "components/kinds/shells/UShellBox.h"

namespace {

// The box painted with a 5-unit margin for the side buttons; transparent elsewhere.
QImage PaintShellBox(TShellBox& ABox, const char* AArtefact)
{
    const QSizeF size = ABox.Size();
    QImage img(QSize(int(std::ceil(size.width())) + 10, int(std::ceil(size.height())) + 10),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.translate(5, 5);
    ABox.paint(&p, nullptr, nullptr);
    p.end();
    img.save(QStringLiteral("%1/shell-box-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(AArtefact)));
    return img;
}

// A pixel of the box's own coordinates.
QRgb BoxPixel(const QImage& AImg, double AX, double AY)
{
    return AImg.pixel(int(AX) + 5, int(AY) + 5);
}

} // namespace

TEST(ShellBox, SizeAroundContent)
{
    struct Case {
        const char* name;
        QSizeF content;
        TShellType type;
        TDirection direction;
        bool statusBar;
        TScreenBorderStretchMode mode;
        QSize size;
        QPointF screen;
    };
    using M = TScreenBorderStretchMode;
    const double ky = 320.0 / 536;
    const Case cases[] = {
        {"iOS upright, capped", {320, 568}, TShellType::stIOS, TDirection::SmVert, false, M::bmDifferent, {360, 734}, {20, 83}},
        {"iOS lying", {320, 568}, TShellType::stIOS, TDirection::SmHori, false, M::bmDifferent,
         {int(std::nearbyint(166 * ky + 320)), 608}, {std::nearbyint(83 * ky), 20}},
        {"status bar", {320, 568}, TShellType::stIOS, TDirection::SmVert, true, M::bmDifferent, {360, 754}, {20, 103}},
        {"fixed borders on small content", {100, 100}, TShellType::stAndroid, TDirection::SmVert, false, M::bmFiexd,
         {136, 253}, {18, 63}},
        {"equal scale, smaller side", {154, 549}, TShellType::stAndroid, TDirection::SmVert, false, M::bmEquality,
         {172, 626}, {9, 32}},
        {"equal scale above one", {616, 1098}, TShellType::stAndroid, TDirection::SmVert, false, M::bmEqualityMin,
         {688, 1404}, {36, 126}},
        {"tablet", {451, 576}, TShellType::stTablet, TDirection::SmVert, false, M::bmDifferent, {521, 702}, {35, 58}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRectF screen;
        const QSize size = TShellBox::CalculateSizeByContentSize(c.content, screen, c.type, c.direction, c.statusBar, c.mode);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(screen.topLeft(), c.screen);
        EXPECT_EQ(screen.size(), c.content) << "the screen keeps the content's size";
    }
}

TEST(ShellBox, ButtonColourFollowsTheBackground)
{
    TShellBox box;
    EXPECT_EQ(box.ButtonColor(), 0xFF5A5E5Fu);
    box.SetShellBackground(0xFFF0F0F0);
    EXPECT_EQ(box.ButtonColor(), 0xFF808080u);
    box.SetShellBackground(0xFF202020);
    EXPECT_EQ(box.ButtonColor(), 0xFF999999u);
}

TEST(ShellBox, UprightAndroidBodyScreenStatusBarAndSideButtons)
{
    TShellBox box;
    box.SetDirection(TDirection::SmVert);
    box.SetSize(QSizeF(344, 702));
    box.SetShowVolumnButtons(true);
    box.SetShellBorderColor(0xFFFF0000);
    QRectF seen;
    int painted = 0;
    box.PaintContent = [&](TShellBox* ABox) {
        seen = ABox->ScreenRect();
        ++painted;
    };
    const QImage img = PaintShellBox(box, "android-upright");
    EXPECT_EQ(painted, 1);
    // The design borders at the design size; the status bar takes the screen's top 20.
    EXPECT_EQ(seen, QRectF(QPointF(18, 83), QPointF(326, 612)));
    EXPECT_EQ(BoxPixel(img, 100, 300), 0xFFFFFFFFu) << "screen";
    EXPECT_EQ(BoxPixel(img, 100, 70), 0xFF000000u) << "status bar";
    EXPECT_EQ(BoxPixel(img, 8, 300), QColor::fromRgba(0xFFF8F9F9).rgba()) << "body";
    EXPECT_EQ(qAlpha(BoxPixel(img, 1, 1)), 0) << "rounded corner";
    // The screen's outline one unit outside it.
    EXPECT_EQ(BoxPixel(img, 17, 300), QColor::fromRgba(0xFF353636).rgba());
    // The speaker: a pill centred across, 25.5 below the top.
    EXPECT_EQ(BoxPixel(img, 172, 28), QColor::fromRgba(0xFF5A5E5F).rgba());
    // Side buttons outside the right edge: from 100 to 200, then from 230 to 280.
    EXPECT_EQ(BoxPixel(img, 345, 150), 0xFFFF0000u);
    EXPECT_EQ(BoxPixel(img, 345, 250), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(BoxPixel(img, 345, 215)), 0);
    EXPECT_EQ(qAlpha(BoxPixel(img, -2, 150)), 0) << "none on the left";
}

TEST(ShellBox, LyingDeviceTurnsItsDetailsButKeepsTheStatusBarOnTop)
{
    TShellBox box;
    box.SetDirection(TDirection::SmHori);
    box.SetSize(QSizeF(702, 344));
    box.SetShowVolumnButtons(true);
    box.SetShellBorderColor(0xFFFF0000);
    const QImage img = PaintShellBox(box, "android-lying");
    // The device's top lies at the left: the screen starts after the top border there.
    EXPECT_EQ(box.ScreenRect(), QRectF(QPointF(63, 38), QPointF(612, 326)));
    EXPECT_EQ(BoxPixel(img, 300, 25), 0xFF000000u) << "status bar across the screen's top";
    // The speaker runs down the left border, centred along the height.
    EXPECT_EQ(BoxPixel(img, 28, 172), QColor::fromRgba(0xFF5A5E5F).rgba());
    // The side buttons come to the top edge, from the device's top (left) on.
    EXPECT_EQ(BoxPixel(img, 150, -2), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(BoxPixel(img, 150, 346)), 0);
}

// The wireframe case takes its style from the options (the flow chart's default), as the
// flow chart hands it to the painter: one style type serves both.
TEST(ShellBox, IOSHomeButtonAndSideButtonsPerStyle)
{
    struct Case {
        const char* name;
        TShellStyle style;
        bool discFilled;
    };
    for (const Case& c : {Case{"ios-simulation", TShellStyle::sSimulation, true}, Case{"ios-wireframe", TFlowChartData().ShellStyle, false}}) {
        SCOPED_TRACE(c.name);
        TShellBox box;
        box.SetDirection(TDirection::SmVert);
        box.SetSize(QSizeF(340, 702));
        box.SetShellType(TShellType::stIOS);
        box.SetShellStyle(c.style);
        box.SetShowVolumnButtons(true);
        box.SetShellBorderColor(0xFFFF0000);
        const QImage img = PaintShellBox(box, c.name);
        // The home button is centred in the band below the screen (619 to 702).
        const QRgb centre = BoxPixel(img, 170, 660.5);
        if (c.discFilled)
            EXPECT_EQ(centre, 0xFFFF0000u);
        else
            EXPECT_EQ(centre, QColor::fromRgba(0xFFF8F9F9).rgba());
        EXPECT_LT(qGreen(BoxPixel(img, 170, 638)), 200) << "the ring";
        // The switch on the left edge from 90 to 120, the power key on the right from 150.
        EXPECT_EQ(qAlpha(BoxPixel(img, -2, 105)), c.discFilled ? 255 : 0) << "filled or only outlined";
        // Outlined, its top edge moves half a unit up onto the pixel row above.
        const double top = c.discFilled ? 150 : 149;
        const QRgb key = BoxPixel(img, 341, top);
        EXPECT_GT(qAlpha(key), 0x80);
        EXPECT_EQ(qGreen(key), 0);
        EXPECT_EQ(qRed(key), qAlpha(key)) << "pure border colour";
    }
}

TEST(ShellBox, PaintToBitmapPutsTheContentIntoTheScreen)
{
    TShellBox box;
    box.SetDirection(TDirection::SmVert);
    QImage content(100, 200, QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::green);
    QImage out;
    box.PaintToBitmap(QSizeF(100, 200), content, TShellType::stIPad, out);
    out.save(QStringLiteral("%1/shell-box-ipad-bitmap.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    // The fixed design borders around the content.
    ASSERT_EQ(out.size(), QSize(100 + 64, 200 + 134));
    EXPECT_EQ(box.ScreenRect(), QRectF(QPointF(32, 87), QPointF(132, 267)));
    EXPECT_EQ(out.pixel(82, 180), QColor(Qt::green).rgba());
    EXPECT_EQ(out.pixel(82, 70), 0xFF000000u) << "status bar";
    EXPECT_EQ(out.pixel(10, 180), QColor::fromRgba(0xFFF8F9F9).rgba());
}

TEST(ShellBox, NothingOnAScreenWithoutSize)
{
    TShellBox box;
    box.SetDirection(TDirection::SmVert);
    box.SetShowStatusBar(false);
    box.SetScreenColor(0xFF00FF00);
    box.SetScreenBorderStretchMode(TScreenBorderStretchMode::bmFiexd);
    box.SetSize(QSizeF(30, 100));
    const QImage img = PaintShellBox(box, "no-screen");
    EXPECT_LE(box.ScreenRect().width(), 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_NE(img.pixel(x, y), 0xFF00FF00u) << x << "," << y;
}
