// The light shape and icon drawn inside components: fills and borders, the icon's
// placeholder, vector icons from files or the icon library, and recoloured, mirrored and
// turned bitmap icons; also painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireBasicControls.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const char* const kBasicSquareSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
    R"(<rect x="0" y="0" width="5" height="10" fill="#000000"/></svg>)";

QImage PaintBasic(TAbstractBasicControl& AControl)
{
    QImage img(int(AControl.Width()), int(AControl.Height()), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    AControl.Paint(p);
    return img;
}

class BasicControlsFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }
    void TearDown() override { SetBasicIconLibrary({}); }
    TKindTempFiles Files;
    QString Write(const QString& AName, const QByteArray& AContent) { return Files.Write(AName, AContent); }
    static std::unique_ptr<TSvgAssetData> Glyph(const QString& AFont, int ACode, const QString& AURL)
    {
        auto d = std::make_unique<TSvgAssetData>();
        d->SetFontName(AFont);
        d->SetFontCode(ACode);
        d->SetURL(AURL);
        return d;
    }
};

TEST_F(BasicControlsFixture, ShapesFillTheirBoxAndOutlineItInsideTheBorder)
{
    TBasicShape ellipse;
    ellipse.SetSize(QSizeF(120, 120));
    ellipse.SetShapeType(TBasicShapeType::SbEllipse);
    ellipse.SetBackgroundColor(0xFF0000FF);
    ellipse.SetBorderColor(0xFFFF0000);
    ellipse.SetBorderVisible(true);
    TRange two(2, 0, 10, 1);
    ellipse.SetThickness(&two);
    const QImage e = PaintBasic(ellipse);
    e.save(QStringLiteral("%1/basic-ellipse.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    EXPECT_TRUE(IsNearColor(e.pixel(60, 60), Qt::blue, 4));
    // The outline runs on the ellipse inset by 1: at the box's edges, red.
    EXPECT_TRUE(IsNearColor(e.pixel(60, 0), Qt::red, 60)) << std::hex << e.pixel(60, 0);
    EXPECT_TRUE(IsNearColor(e.pixel(0, 60), Qt::red, 60));
    EXPECT_TRUE(IsNearColor(e.pixel(60, 3), Qt::blue, 10));
    EXPECT_EQ(qAlpha(e.pixel(2, 2)), 0);

    TBasicShape rect;
    rect.SetSize(QSizeF(40, 30));
    rect.SetRadiusX(10);
    rect.SetRadiusY(10);
    rect.SetBackgroundColor(0xFF00FF00);
    const QImage r = PaintBasic(rect);
    EXPECT_EQ(r.pixel(0, 0), 0xFF00FF00u); // square corners whatever the radii
    EXPECT_EQ(r.pixel(39, 29), 0xFF00FF00u);
    // Without a border nothing else is drawn.
    EXPECT_EQ(CountPixels(r, 0xFF00FF00u), 40 * 30);
}

TEST_F(BasicControlsFixture, AnIconWithoutDataDrawsARoundedOutlineInItsColour)
{
    TBasicIcon icon;
    icon.SetSize(QSizeF(100, 100));
    icon.SetColor(0x40FF0000);
    EXPECT_EQ(icon.Color(), 0xFFFF0000u);
    const QImage img = PaintBasic(icon);
    img.save(QStringLiteral("%1/basic-icon-placeholder.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    // Two pixels thick along the edges, corners cut by a radius of 12.5.
    for (const QPoint p : {QPoint(50, 0), QPoint(50, 1), QPoint(0, 50), QPoint(99, 50), QPoint(50, 98)})
        EXPECT_TRUE(IsNearColor(img.pixel(p), Qt::red, 30)) << p.x() << "," << p.y();
    EXPECT_EQ(qAlpha(img.pixel(50, 3)), 0);
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 0);
    // A small icon's outline is 1 thick.
    TBasicIcon small;
    small.SetSize(QSizeF(40, 40));
    small.SetColor(0xFF0000FF);
    const QImage s = PaintBasic(small);
    EXPECT_TRUE(IsNearColor(s.pixel(20, 0), Qt::blue, 30));
    EXPECT_EQ(qAlpha(s.pixel(20, 1)), 0);
}

TEST_F(BasicControlsFixture, VectorIconsComeFromTheirFileOrTheIconLibrary)
{
    QStringList asked;
    std::optional<QByteArray> library;
    SetBasicIconLibrary({[&](const QString& AID) {
                             asked << AID;
                             return library;
                         },
                         {}});
    TBasicIcon icon;
    icon.SetSize(QSizeF(40, 40));
    icon.SetColor(0xFF00FF00);

    // A missing file: the library's icon under the font name and four hex digits.
    library = QByteArray(kBasicSquareSvg);
    const auto missing = Glyph(QStringLiteral("mdi"), 0xe9, Files.Dir.filePath(QStringLiteral("gone.svg")));
    icon.SetSvgData(missing.get());
    EXPECT_EQ(icon.PendingChanges() & TBasicIcon::paSetfontIcon, TBasicIcon::paSetfontIcon);
    QImage img = PaintBasic(icon);
    EXPECT_EQ(asked, QStringList({"mdi_00E9.svg"}));
    EXPECT_EQ(icon.SvgText(), QByteArray(kBasicSquareSvg));
    EXPECT_TRUE(icon.SvgImageVisible());
    EXPECT_EQ(icon.PendingChanges(), 0);
    // The left half is drawn, in the icon's colour.
    EXPECT_TRUE(IsNearColor(img.pixel(5, 20), Qt::green, 4));
    EXPECT_EQ(qAlpha(img.pixel(35, 20)), 0);
    // Mirrored left to right.
    icon.SetFlipHorizontal(true);
    img = PaintBasic(icon);
    EXPECT_EQ(qAlpha(img.pixel(5, 20)), 0);
    EXPECT_TRUE(IsNearColor(img.pixel(35, 20), Qt::green, 4));

    // A file is read; the same path again loads the library's icon of the font reference,
    // and without one the picture stays the file's.
    asked.clear();
    const QByteArray fileSvg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10"/></svg>)";
    const auto file = Glyph(QStringLiteral("mdi"), 0x1F600, Write(QStringLiteral("face.svg"), fileSvg));
    icon.SetSvgData(file.get());
    PaintBasic(icon);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(icon.SvgText(), fileSvg);
    EXPECT_EQ(icon.SvgTag(), file->GetURL());
    library.reset();
    icon.SetSvgData(file.get());
    PaintBasic(icon);
    EXPECT_EQ(asked, QStringList({"mdi_1F600.svg"}));
    EXPECT_EQ(icon.SvgText(), fileSvg);

    // A refused file (outside references) falls back to the library too.
    asked.clear();
    library = QByteArray(kBasicSquareSvg);
    const auto unsafe = Glyph(
        QStringLiteral("x"), 1,
        Write(QStringLiteral("unsafe.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)"
                                            R"(<image xlink:href="http://example.com/a.png"/></svg>)"));
    icon.SetSvgData(unsafe.get());
    PaintBasic(icon);
    EXPECT_EQ(asked, QStringList({"x_0001.svg"}));
    EXPECT_EQ(icon.SvgText(), QByteArray(kBasicSquareSvg));

    // Clearing the vector icon hides the picture and leaves the placeholder.
    icon.SetSvgData(nullptr);
    EXPECT_FALSE(icon.SvgImageVisible());
    img = PaintBasic(icon);
    EXPECT_TRUE(IsNearColor(img.pixel(20, 0), Qt::green, 30));
}

TEST_F(BasicControlsFixture, BitmapIconsAreRecolouredMirroredAndTurned)
{
    // A 4 x 2 picture with only its left column opaque.
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixel(0, 0, 0xFF123456);
    picture.setPixel(0, 1, 0xFF123456);
    int lookups = 0;
    SetBasicIconLibrary({{}, [&](const QString& AID, QImage& ABitmap, QString& AURL) {
                             ++lookups;
                             if (AID != QLatin1String("arrow"))
                                 return false;
                             ABitmap = picture;
                             AURL = QStringLiteral("lib://arrow.png");
                             return true;
                         }});
    TIconAssetData data;
    data.SetID(QStringLiteral("arrow"));
    TBasicIcon icon;
    icon.SetSize(QSizeF(40, 20));
    icon.SetColor(0xFFFF0000);
    icon.SetIconData(&data);
    QImage img = PaintBasic(icon);
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(icon.IconData().GetURL(), QStringLiteral("lib://arrow.png"));
    ASSERT_FALSE(icon.DrawingBitmap().isNull());
    EXPECT_EQ(icon.DrawingBitmap().pixel(0, 0), 0xFFFF0000u);
    EXPECT_TRUE(IsNearColor(img.pixel(4, 10), Qt::red, 4));
    EXPECT_EQ(qAlpha(img.pixel(35, 10)), 0);
    // The drawing bitmap is kept until a change.
    PaintBasic(icon);
    EXPECT_EQ(lookups, 1);
    icon.SetFlipHorizontal(true);
    EXPECT_TRUE(icon.DrawingBitmap().isNull());
    img = PaintBasic(icon);
    EXPECT_EQ(qAlpha(img.pixel(4, 10)), 0);
    EXPECT_TRUE(IsNearColor(img.pixel(35, 10), Qt::red, 4));
    icon.SetRotationAngle(TRotationAngle::TdNinety);
    PaintBasic(icon);
    EXPECT_EQ(icon.DrawingBitmap().size(), QSize(2, 4));

    // An unknown ID finds nothing: the placeholder.
    TIconAssetData unknown;
    unknown.SetID(QStringLiteral("nothing"));
    icon.SetIconData(&unknown);
    PaintBasic(icon);
    EXPECT_TRUE(icon.DrawingBitmap().isNull());
}

TEST_F(BasicControlsFixture, ShapesAndIconsPaintOnAWorkerThread)
{
    SetBasicIconLibrary({[](const QString&) { return std::optional<QByteArray>(kBasicSquareSvg); }, {}});
    QImage shape, icon;
    const std::string failure = RunOnWorkerThread([&] {
        TBasicShape s;
        s.SetSize(QSizeF(30, 30));
        s.SetShapeType(TBasicShapeType::SbEllipse);
        s.SetBackgroundColor(0xFF0000FF);
        shape = PaintBasic(s);
        TBasicIcon i;
        i.SetSize(QSizeF(30, 30));
        i.SetColor(0xFFFF0000);
        const auto glyph = Glyph(QStringLiteral("f"), 2, QString());
        i.SetSvgData(glyph.get());
        icon = PaintBasic(i);
    });
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(IsNearColor(shape.pixel(15, 15), Qt::blue, 4));
    EXPECT_TRUE(IsNearColor(icon.pixel(5, 15), Qt::red, 4));
}

} // namespace
