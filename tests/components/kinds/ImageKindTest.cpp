/*
 * Checks how pictures are fitted, drawn, stored and shared, first with the fit calculations alone
 * and then with image, cover flow and GIF components on a page. The usual path is to write a small
 * generated picture into a temporary folder, set it as a component's URL, paint the component into
 * an image and probe single pixels. Storage is checked by writing properties to XML and reading
 * them into a second component. File dialogs are replaced by callbacks set through free functions,
 * so a test that sets one has to clear it again.
 */
#include "KindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "Tavren/Tavren.SystemUtils.h"
#include "components/kinds/UWireImageCache.h"
#include "components/kinds/UWireImages.h"
#include "components/model/UWireIconAssets.h"
#include "support/TestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {
// Gives each test a page layer and a temporary folder of its own. The environment has to be ready
// before a component is created.
class ImageKindFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }
    KindPageLayer Page;
    testsupport::TempFolder Dir;

    // Created by kind name. The cast gives null if the page returns something that is not an
    // image.
    TWireImage* AddImage() { return qobject_cast<TWireImage*>(Page.Add(QStringLiteral("Image"))); }
    // Writes a generated PNG and returns its path, ready for SetURL. AQuadrants holds two colours
    // for each half of the height, left one first; when it is empty, AColor is used.
    QString Png(const char* AName, int AW, int AH, QColor AColor, const QList<QColor>& AQuadrants = {})
    {
        return Dir.write(QString::fromLatin1(AName), MakePng(AW, AH, AColor, AQuadrants));
    }
    // The component alone painted onto a transparent image of its size.
    static QImage Shot(TWireComponent* ACom)
    {
        // The transparent ground matters: an alpha of 0 then proves that nothing was painted
        // there, which a white ground could not show.
        return PaintTreeImage(ACom, ACom->Size().toSize(), Qt::transparent);
    }
};

QRectF FitRect(qreal x, qreal y, qreal w, qreal h)
{
    return QRectF(x, y, w, h);
}

TEST(ImageFit, RectanglesOfEachModeForAWidePictureInASquare)
{
    // A 300 x 100 picture in a 150 x 150 component.
    const struct {
        // The modes differ in which ratio they take. For 300 x 100 in 150 x 150 the ratios are 0.5
        // and 1.5: fitting takes the smaller and fills 150 x 50 from y = 50, filling takes the
        // larger and uses only the middle 100 x 100 of the picture, from x = 100.
        TImageFitMode mode;
        // Source is measured in the picture and Dest in the component. Centring never scales: 150
        // of the 300 columns are used from x = 75, and the 100 rows begin at (150 - 100) / 2 = 25.
        QRectF source, dest;
    } cases[] = {
        {TImageFitMode::fmStretch, FitRect(0, 0, 300, 100), FitRect(0, 0, 150, 150)},
        {TImageFitMode::fmFit, FitRect(0, 0, 300, 100), FitRect(0, 50, 150, 50)},
        {TImageFitMode::fmFill, FitRect(100, 0, 100, 100), FitRect(0, 0, 150, 150)},
        {TImageFitMode::fmCenter, FitRect(75, 0, 150, 100), FitRect(0, 25, 150, 100)},
        {TImageFitMode::fmTile, FitRect(0, 0, 150, 100), FitRect(0, 0, 150, 100)},
    };
    for (const auto& k : cases) {
        // The picture's size comes first, then the target's; swapping them would give other
        // rectangles without any error.
        const TImageFitRects r = ComputeImageFitRects(k.mode, QSizeF(300, 100), QSizeF(150, 150));
        EXPECT_EQ(r.Source, k.source) << int(k.mode);
        EXPECT_EQ(r.Dest, k.dest) << int(k.mode);
    }
    // A small picture is centred unscaled; an empty one is stretched over the target.
    EXPECT_EQ(ComputeImageFitRects(TImageFitMode::fmCenter, QSizeF(20, 10), QSizeF(100, 50)).Dest, FitRect(40, 20, 20, 10));
    // A picture with no size offers no ratio to divide by, so the fit mode is set aside and Dest
    // is the whole target.
    EXPECT_EQ(ComputeImageFitRects(TImageFitMode::fmFit, QSizeF(0, 0), QSizeF(100, 50)).Dest, FitRect(0, 0, 100, 50));
    // A picture at least as large as the target tiles as its top-left part.
    EXPECT_EQ(ComputeImageFitRects(TImageFitMode::fmTile, QSizeF(400, 400), QSizeF(150, 150)).Source, FitRect(0, 0, 150, 150));
}

TEST(ImageFit, TilesRepeatAndTheLastRowIsCut)
{
    QImage src(300, 100, QImage::Format_ARGB32);
    src.fill(Qt::red);
    // Only the left 150 columns get the blue row, since the right half of the picture never shows
    // in a target 150 wide.
    for (int x = 0; x < 150; ++x)
        src.setPixel(x, 99, qRgb(0, 0, 255)); // the bottom row of the part that tiles
    // The first row of tiles fills y 0 to 99. The second has only 50 rows left, 100 to 149, and so
    // never reaches its own row 99.
    const QImage out = FitImageIntoTarget(src, TImageFitMode::fmTile, QSizeF(150, 150));
    ASSERT_EQ(out.size(), QSize(150, 150));
    EXPECT_EQ(QColor(out.pixel(10, 99)), QColor(Qt::blue));
    EXPECT_EQ(QColor(out.pixel(10, 100)), QColor(Qt::red)); // second row starts again at the top
    EXPECT_EQ(QColor(out.pixel(10, 149)), QColor(Qt::red)); // and is cut before its blue row
    // A one-pixel picture tiled over a large target fills it all.
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(Qt::green);
    // Twelve million tiles of one pixel each; probing the first and the last pixel shows that the
    // tiling covers the whole target.
    const QImage tiled = FitImageIntoTarget(dot, TImageFitMode::fmTile, QSizeF(4000, 3000));
    EXPECT_EQ(QColor(tiled.pixel(3999, 2999)), QColor(Qt::green));
    EXPECT_EQ(QColor(tiled.pixel(0, 0)), QColor(Qt::green));
    // The cut size is whole pixels; a target under one pixel gives no picture.
    EXPECT_EQ(FitImageIntoTarget(src, TImageFitMode::fmFit, QSizeF(10.7, 5.2)).size(), QSize(10, 5));
    // The width 0.5 is cut to 0, so there is nothing to draw into and the result is a null image.
    EXPECT_TRUE(FitImageIntoTarget(src, TImageFitMode::fmFit, QSizeF(0.5, 5)).isNull());
}

// A default is stored by leaving its key out, so a new image must write none of the keys looked at
// here.
TEST_F(ImageKindFixture, CreatedEmptyWithItsPlaceholderAndDefaultsWriteNothing)
{
    TWireImage* image = AddImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Size(), QSizeF(150, 150));
    EXPECT_FALSE(image->BorderVisible());
    EXPECT_EQ(image->FitMode(), TImageFitMode::fmStretch);
    EXPECT_EQ(image->GetAssistActionKinds(), QList<TWireComAssistActionKind>{TWireComAssistActionKind::asImg});
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("control");
    // The node starts empty, so a key found in it can only come from the component.
    image->PropertyToXML(n);
    for (const char* key : {"borderVisible", "flipHorizontal", "flipVertical", "rotationAngle", "URL", "fitMode",
                            "clipShapeType", "showText", "radius", "radiusIsPercent"})
        EXPECT_FALSE(n.child(key)) << key;
    // The placeholder: a white fill, the crisp grey outline and the diagonals.
    const QImage shot = Shot(image);
    // The component is 150 wide, so columns 0 and 149 are its outermost pixels. White at column 1
    // shows that the outline is exactly one pixel wide and not smeared over two.
    EXPECT_TRUE(IsNearColor(shot.pixel(0, 75), QColor(0x66, 0x66, 0x66), 10));
    EXPECT_TRUE(IsNearColor(shot.pixel(149, 75), QColor(0x66, 0x66, 0x66), 10));
    EXPECT_TRUE(IsNearColor(shot.pixel(1, 75), Qt::white, 10));
    // The diagonals cross in the middle, so this pixel must be clearly darker than the white fill.
    EXPECT_LT(qGray(shot.pixel(75, 75)), 200);
}

TEST_F(ImageKindFixture, PicturesFitTheirModeAndTurnWithTheComponent)
{
    // Left half red, right half blue (top and bottom alike).
    const QString file = Png("wide.png", 300, 100, Qt::white, {Qt::red, Qt::blue, Qt::red, Qt::blue});
    TWireImage* image = AddImage();
    image->SetURL(file);
    // Stops here if the picture did not load; the probes below would otherwise be looking at the
    // placeholder.
    ASSERT_TRUE(image->IsLoadImage());
    EXPECT_EQ(image->URL(), file);

    // At half size the picture covers rows 50 to 99 over the full width, with red changing to blue
    // at x = 75.
    image->SetFitMode(TImageFitMode::fmFit);
    QImage shot = Shot(image);
    EXPECT_EQ(qAlpha(shot.pixel(75, 20)), 0);   // above the 150 x 50 band
    EXPECT_TRUE(IsNearColor(shot.pixel(20, 75), Qt::red));
    EXPECT_TRUE(IsNearColor(shot.pixel(130, 75), Qt::blue));
    EXPECT_EQ(qAlpha(shot.pixel(75, 130)), 0);

    // Unscaled, the picture's columns 75 to 224 are visible. Its colour change at column 150
    // therefore lands at x = 75, between the probes at 60 and 90.
    image->SetFitMode(TImageFitMode::fmCenter);
    shot = Shot(image);
    EXPECT_EQ(qAlpha(shot.pixel(75, 20)), 0); // 100 high, centred: rows 25 to 124
    EXPECT_TRUE(IsNearColor(shot.pixel(60, 30), Qt::red));
    EXPECT_TRUE(IsNearColor(shot.pixel(90, 30), Qt::blue));

    // The flip exchanges the colours inside the same rectangle, so the probe that was red is now
    // blue.
    image->SetFlipHorizontal(true);
    shot = Shot(image);
    EXPECT_TRUE(IsNearColor(shot.pixel(60, 30), Qt::blue));

    // A quarter turn keeps the centre and swaps width and height; a half turn keeps the size.
    image->SetPropInitiaToInspector();
    // The turns below are only tried once the image counts as initialised, which the call before
    // has to bring about.
    ASSERT_TRUE(image->HasInited());
    image->SetSize(QSizeF(200, 100));
    // The centre is (100 + 100, 100 + 50) = (200, 150). After the turn the size is 100 x 200, so
    // the corner moves to (200 - 50, 150 - 100) = (150, 50).
    image->SetPoisition(100, 100);
    image->SetRotationAngle(TRotationAngle::TdNinety);
    EXPECT_EQ(image->Size(), QSizeF(100, 200));
    EXPECT_EQ(QPointF(image->X(), image->Y()), QPointF(150, 50));
    // From 90 to 270 degrees the image lies on its side before and after, so width and height must
    // not be exchanged again.
    image->SetRotationAngle(TRotationAngle::TdTwoHundredSeventy);
    EXPECT_EQ(image->Size(), QSizeF(100, 200));
    // Coming back to upright exchanges them once more and restores the first size.
    image->SetRotationAngle(TRotationAngle::TdZero);
    EXPECT_EQ(image->Size(), QSizeF(200, 100));
    // Stretched and turned a quarter to the right: the picture's left (now blue after the
    // flip) lies at the top.
    image->SetFitMode(TImageFitMode::fmStretch);
    // A square keeps its size when turned, so the probes below depend on the painting alone.
    image->SetSize(QSizeF(100, 100));
    image->SetRotationAngle(TRotationAngle::TdNinety);
    shot = Shot(image);
    EXPECT_TRUE(IsNearColor(shot.pixel(50, 10), Qt::blue));
    EXPECT_TRUE(IsNearColor(shot.pixel(50, 90), Qt::red));
}

TEST_F(ImageKindFixture, ClipShapesMakeTheCornersTransparent)
{
    const QString file = Png("green.png", 50, 50, Qt::green);
    TWireImage* image = AddImage();
    // Prepares the image for the inspector, whose reactions are checked through the recorded
    // calls.
    image->SetPropInitiaToInspector();
    image->SetURL(file);
    // Empties the record so that the calls found below come from the change of shape and not from
    // the setup.
    Page.Editor.Calls.clear();
    image->SetShapeType(TShapeType::SbEllipse);
    // An ellipse has no corners to round, so both radius fields have to be switched off in the
    // editor.
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:Radius=0")));
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:RadiusIsPercent=0")));
    QImage shot = Shot(image);
    // The ellipse has its centre at 75 and a radius of 75. The pixel (3, 3) is 72 away in both
    // directions, and twice (72 / 75) squared is about 1.84, well over 1 and so outside.
    EXPECT_EQ(qAlpha(shot.pixel(3, 3)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(146, 146)), 0);
    EXPECT_TRUE(IsNearColor(shot.pixel(75, 75), Qt::green));
    // Close to the rim, where smoothing may mix the colour, hence the wide tolerance.
    EXPECT_TRUE(IsNearColor(shot.pixel(75, 2), Qt::green, 90));

    // A rounded rectangle: the corners clear, the edges' middles filled.
    image->SetShapeType(TShapeType::SbRectangle);
    // The first number is the value, the next two are its limits. With a radius of 30, the pixel
    // (2, 2) is about 40 away from the corner's centre at (30, 30) and is cut off.
    TRange radius(30, 0, 1000, 4);
    image->SetRadius(&radius);
    shot = Shot(image);
    EXPECT_EQ(qAlpha(shot.pixel(2, 2)), 0);
    EXPECT_TRUE(IsNearColor(shot.pixel(75, 1), Qt::green));
    EXPECT_FALSE(image->ClipMaskPath().isEmpty());
}

TEST_F(ImageKindFixture, ImagesOfOneFileShareTheBitmapUntilBothAreGone)
{
    const QString file = Png("shared.png", 20, 20, Qt::cyan);
    // The shared cache is asked by the MD5 of the file's content, so the key does not depend on
    // the file's name.
    const QString key = GetFileMD5(file);
    TWireImage* a = AddImage();
    TWireImage* b = AddImage();
    a->SetURL(file);
    b->SetURL(file);
    ASSERT_NE(a->SourceBmp2(), nullptr);
    // The same address and not merely equal pixels: the second image must not have decoded the
    // file again.
    EXPECT_EQ(a->SourceBmp2(), b->SourceBmp2());
    EXPECT_EQ(WireImageCache().RefCount(key), 2);
    // Removal, then destruction, gives the reference back once.
    Page.Root->DeleteCom2(a, false, false);
    // From here on a must not be used. Its reference is gone, and b's alone has to keep the bitmap
    // alive.
    EXPECT_EQ(WireImageCache().RefCount(key), 1);
    // Painting b now would fail to show cyan if the removal of a had taken the shared bitmap with
    // it.
    EXPECT_TRUE(IsNearColor(Shot(b).pixel(10, 10), Qt::cyan));
    // Taking another picture gives the old one back.
    b->SetURL(Png("other.png", 20, 20, Qt::yellow));
    EXPECT_EQ(WireImageCache().RefCount(key), 0);
    // Destroys the component directly while its page is still alive, so the destructor has to cope
    // without a removal beforehand.
    delete b;
}

// Sets each property to something other than its default, because a default would not be written
// and so could not be followed through the file.
TEST_F(ImageKindFixture, XmlRoundTripsEveryKeyAndDropsAPictureThatCannotBeRead)
{
    const QString file = Png("rt.png", 30, 20, Qt::red);
    TWireImage* a = AddImage();
    a->SetURL(file);
    a->SetFitMode(TImageFitMode::fmTile);
    a->SetShapeType(TShapeType::SbStar);
    TRange radius(6, 0, 1000, 4);
    a->SetRadius(&radius);
    a->SetRadiusIsPercent(true);
    a->SetFlipHorizontal(true);
    a->SetFlipVertical(true);
    a->SetShowText(false);
    a->SetRotationAngle(TRotationAngle::TdOneHundredEighty);
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("control");
    a->PropertyToXML(n);
    // Used twice, for the first writing and for the writing after the reading, so both are held to
    // the same text.
    const struct {
        const char* key;
        const char* text;
    } expected[] = {{"fitMode", "fmTile"}, {"clipShapeType", "SbStar"}, {"radius", "6"}, {"radiusIsPercent", "True"},
                    {"flipHorizontal", "True"}, {"flipVertical", "True"}, {"showText", "False"},
                    {"rotationAngle", "TdOneHundredEighty"}};
    for (const auto& e : expected)
        EXPECT_STREQ(n.child(e.key).text().get(), e.text) << e.key;
    EXPECT_EQ(QString::fromUtf8(n.child("URL").text().get()), file);

    // Put in by hand, so that the reading below has a True to turn down.
    n.append_child("borderVisible").text().set("True");
    TWireImage* b = AddImage();
    // The second image starts from defaults, so whatever it has afterwards came out of the XML.
    b->XMLToProperty(n);
    EXPECT_EQ(b->URL(), file);
    EXPECT_EQ(b->FitMode(), TImageFitMode::fmTile);
    EXPECT_EQ(b->ShapeType(), TShapeType::SbStar);
    EXPECT_EQ(b->Radius()->Value(), 6.0f);
    EXPECT_TRUE(b->RadiusIsPercent());
    EXPECT_TRUE(b->FlipHorizontal() && b->FlipVertical());
    EXPECT_FALSE(b->ShowText());
    EXPECT_EQ(b->RotationAngle(), TRotationAngle::TdOneHundredEighty);
    // Reading counts as initialising; no call to the inspector was made for this image.
    EXPECT_TRUE(b->HasInited());
    // Every reading hides the border.
    EXPECT_FALSE(b->BorderVisible());
    // Goes into a new document, since leftovers in the first one could hide a key that was not
    // written.
    pugi::xml_document again;
    pugi::xml_node m = again.append_child("control");
    b->PropertyToXML(m);
    for (const auto& e : expected)
        EXPECT_STREQ(m.child(e.key).text().get(), e.text) << e.key;

    // Pictures that cannot be read empty the URL: the component shows its placeholder.
    for (const QString& bad : {Dir.write(QStringLiteral("bad.png"), "garbage"),
                               Dir.write(QStringLiteral("huge.png"), MakePngHeaderOnly(30000, 30000)),
                               Dir.file(QStringLiteral("missing.png"))}) {
        // The three cases fail at different points: content that is no picture, a header that
        // claims 30000 x 30000, and no file at all. That header stands for 900 million pixels,
        // about 3.6 GB at four bytes each, so it has to be refused rather than given memory.
        SCOPED_TRACE(bad.toStdString());
        pugi::xml_document d;
        pugi::xml_node c = d.append_child("control");
        c.append_child("URL").text().set(bad.toUtf8().constData());
        TWireImage* img = AddImage();
        img->XMLToProperty(c);
        EXPECT_TRUE(img->URL().isEmpty());
        EXPECT_FALSE(img->IsLoadImage());
        // Painting still has to work without a picture, and the grey outline shows that the
        // placeholder took over.
        EXPECT_TRUE(IsNearColor(Shot(img).pixel(0, 75), QColor(0x66, 0x66, 0x66), 10));
    }
}

TEST_F(ImageKindFixture, AssistButtonsAndFitsFollowThePicture)
{
    TWireImage* image = AddImage();
    image->SetURL(Png("fit.png", 40, 20, Qt::red));
    using K = TWireComAssistActionKind;
    // The lists are compared in order, so this fixes the sequence of the buttons as well as their
    // choice.
    EXPECT_EQ(image->GetAssistActionKinds(),
              (QList<K>{K::asCrop, K::asBreak, K::asImg, K::asRotation, K::asHFlip, K::asVFlip}));
    // With a repeat ID set, cropping and breaking are no longer offered; the other four stay in
    // their order.
    image->SetRepeatID(QStringLiteral("R1"));
    EXPECT_EQ(image->GetAssistActionKinds(), (QList<K>{K::asImg, K::asRotation, K::asHFlip, K::asVFlip}));
    // The buttons call the component with the action alone. Rotation steps from 0 to 90 degrees,
    // and the flip turns from off to on.
    image->SetAssistValue(K::asRotation);
    EXPECT_EQ(image->RotationAngle(), TRotationAngle::TdNinety);
    image->SetAssistValue(K::asHFlip);
    EXPECT_TRUE(image->FlipHorizontal());

    image->SetSize(QSizeF(100, 100));
    // The width stays at 100 and the height follows from the picture's 40 x 20: 100 * 20 / 40 =
    // 50.
    image->FitToWidth();
    EXPECT_EQ(image->Size(), QSizeF(100, 50));
    // Now the height of 50 is kept, and the width becomes 50 * 40 / 20 = 100, so the size does not
    // change.
    image->FitToHeight();
    EXPECT_EQ(image->Size(), QSizeF(100, 50));
    image->ActualSize();
    EXPECT_EQ(image->Size(), QSizeF(40, 20));
}

TEST_F(ImageKindFixture, CoverFlowShowsItsPictureInTheBackgroundsWindow)
{
    auto* flow = qobject_cast<TWireCoverFlow*>(Page.Add(QStringLiteral("CoverFlow")));
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->Size(), QSizeF(482, 197));
    flow->SetURL(Png("cover.png", 10, 10, Qt::red));
    ASSERT_FALSE(flow->CoverPicture().isNull());
    const QRectF cover = flow->CoverRect();
    // Without a background picture there is no scale to check, and the division below would be by
    // zero.
    if (!flow->Background().isNull()) {
        // The window is laid out in the background picture's pixels, so its left edge at 310 is
        // scaled by the component's width over the background's width.
        const qreal sx = 482.0 / flow->Background().width();
        EXPECT_NEAR(cover.left(), 310 * sx, 0.01);
    }
    const QImage shot = PaintTreeImage(flow, QSize(482, 197));
    EXPECT_TRUE(IsNearColor(shot.pixel(int(cover.center().x()), int(cover.center().y())), Qt::red));
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("control");
    flow->PropertyToXML(n);
    auto* other = qobject_cast<TWireCoverFlow*>(Page.Add(QStringLiteral("CoverFlow")));
    other->XMLToProperty(n);
    EXPECT_EQ(other->URL(), flow->URL());
    // A file that is no picture must clear both the URL and the cover, and not leave the former
    // red one showing.
    flow->SetURL(Dir.write(QStringLiteral("no.png"), "not a picture"));
    EXPECT_TRUE(flow->URL().isEmpty());
    EXPECT_TRUE(flow->CoverPicture().isNull());
}

TEST_F(ImageKindFixture, GifFilesAreCheckedForSizeAndFrames)
{
    const QList<QColor> palette{Qt::red, Qt::green, Qt::blue, Qt::white};
    // Colour indices for n frames, going round through the first three colours, so that
    // neighbouring frames differ.
    auto frames = [](int n) {
        QList<int> f;
        for (int i = 0; i < n; ++i)
            f << i % 3;
        return f;
    };
    // Fifty frames is the highest number accepted; the table also has a file with one frame more.
    const QByteArray fifty = MakeSolidGif(6, 4, palette, frames(50));
    const struct {
        const char* name;
        QByteArray bytes;
        // 0 means accepted, 2 a file over 512000 bytes, which is 500 * 1024, and 3 a file with too
        // many frames or one that cannot be read as a GIF. A missing file gives 1 and is checked
        // after the loop.
        int code;
        QSize size;
    } cases[] = {
        {"fifty.gif", PadGifTo(fifty, 512000), 0, QSize(6, 4)},
        {"too-big.gif", PadGifTo(fifty, 512001), 2, QSize(0, 0)},
        {"fifty-one.gif", MakeSolidGif(6, 4, palette, frames(51)), 3, QSize(0, 0)},
        {"ten-thousand.gif", MakeSolidGif(1, 1, palette, frames(10000)), 3, QSize(0, 0)},
        {"not-a-gif.gif", MakePng(4, 4, Qt::red), 3, QSize(0, 0)},
        {"text.gif", QByteArray("GIF89a but nothing else"), 3, QSize(0, 0)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString file = Dir.write(QString::fromLatin1(k.name), k.bytes);
        // Starts at a value that no case expects, so the check proves that the size is written on
        // failure too, as 0 x 0.
        QSize size(-1, -1);
        EXPECT_EQ(TWireGif::ValidateGIF(file, size), k.code);
        EXPECT_EQ(size, k.size);
    }
    QSize size;
    EXPECT_EQ(TWireGif::ValidateGIF(Dir.file(QStringLiteral("missing.gif")), size), 1);
    // Makes sure that the padding really hit the limit; with a smaller file the accepted case
    // would say nothing about it.
    EXPECT_EQ(QFileInfo(Dir.file(QStringLiteral("fifty.gif"))).size(), 512000);
}

TEST_F(ImageKindFixture, GifPlaysFrameByFrameInThePreview)
{
    auto* gif = qobject_cast<TWireGif*>(Page.Add(QStringLiteral("Gif")));
    ASSERT_NE(gif, nullptr);
    // Without a file: the placeholder with its "Gif" box.
    QImage shot = PaintTreeImage(gif, QSize(150, 150));
    EXPECT_TRUE(IsNearColor(shot.pixel(0, 75), QColor(0x66, 0x66, 0x66), 10));

    const QString file = Dir.write(QStringLiteral("rgb.gif"),
                                   MakeSolidGif(10, 10, {Qt::red, Qt::green, Qt::blue, Qt::white}, {0, 1, 2}));
    // Set before the picture arrives, because the size is taken over when the GIF is loaded.
    gif->SetIsAutoSize(true);
    gif->SetURL(file);
    // Setting the URL only notes the path. The file is read at the next painting, which is why
    // each change in this test is followed by one.
    EXPECT_FALSE(gif->IsLoaded());
    shot = PaintTreeImage(gif, QSize(150, 150));
    ASSERT_TRUE(gif->IsLoaded());
    // Auto size takes the GIF's screen size.
    EXPECT_EQ(gif->Size(), QSizeF(10, 10));
    EXPECT_EQ(gif->SourceBitmapSize(), QSize(10, 10));
    EXPECT_EQ(gif->Player()->FrameCount(), 3);
    // Paints again on each call, so the colour belongs to the player's current frame. The frames
    // are of one colour, so one pixel is enough.
    auto colourNow = [&] { return PaintTreeImage(gif, QSize(10, 10)).pixel(5, 5); };
    EXPECT_TRUE(IsNearColor(colourNow(), Qt::red));

    gif->SetIsPreview(true);
    // Entering the preview starts the player. The test then steps by hand, since no event loop is
    // running here to move the frames on by time.
    EXPECT_TRUE(gif->Player()->IsPlaying());
    gif->Player()->NextFrame();
    EXPECT_TRUE(IsNearColor(colourNow(), Qt::green));
    gif->Player()->NextFrame();
    EXPECT_TRUE(IsNearColor(colourNow(), Qt::blue));
    gif->Player()->NextFrame(); // after the last comes the first
    EXPECT_TRUE(IsNearColor(colourNow(), Qt::red));
    gif->SetIsPreview(false);
    EXPECT_FALSE(gif->Player()->IsPlaying());

    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("control");
    gif->PropertyToXML(n);
    EXPECT_EQ(QString::fromUtf8(n.child("URL").text().get()), file);
    // An empty URL clears what was loaded.
    gif->SetURL(QString());
    // The clearing is carried out by the painting as well; the player keeps no frames afterwards.
    PaintTreeImage(gif, QSize(10, 10));
    EXPECT_FALSE(gif->IsLoaded());
    EXPECT_EQ(gif->Player()->FrameCount(), 0);
}

TEST_F(ImageKindFixture, StoredGifsBeyondTheLimitsStillLoadFrameByFrame)
{
    // A page may name a GIF that was never checked: frames are decoded one at a time.
    const QString many = Dir.write(QStringLiteral("many.gif"),
                                   MakeSolidGif(2, 2, {Qt::red, Qt::green, Qt::blue, Qt::white}, QList<int>(10000, 1)));
    // A valid GIF of one frame whose header is changed to claim a giant screen.
    const QString huge = Dir.write(QStringLiteral("huge.gif"), [] {
        QByteArray g = MakeSolidGif(1, 1, {Qt::red}, {0});
        // Bytes 6 and 7 hold the width and bytes 8 and 9 the height, low byte first: 0x30 and 0x75
        // make 0x7530, which is 30000.
        g[6] = char(0x30); // logical screen 30,000 x 30,000
        g[7] = char(0x75);
        g[8] = char(0x30);
        g[9] = char(0x75);
        return g;
    }());
    auto* gif = qobject_cast<TWireGif*>(Page.Add(QStringLiteral("Gif")));
    gif->SetURL(many);
    PaintTreeImage(gif, QSize(150, 150));
    ASSERT_TRUE(gif->IsLoaded());
    // ValidateGIF refuses a file with this many frames, but the component does not apply that
    // limit when it loads.
    EXPECT_EQ(gif->Player()->FrameCount(), 10000);
    for (int i = 0; i < 5; ++i)
        gif->Player()->NextFrame();
    // Numbers count from 0, so five steps from the first frame lead to number 5.
    EXPECT_EQ(gif->Player()->CurrentFrameNumber(), 5);
    EXPECT_TRUE(IsNearColor(PaintTreeImage(gif, QSize(150, 150)).pixel(75, 75), Qt::green));

    gif->SetURL(huge);
    PaintTreeImage(gif, QSize(150, 150));
    // Nothing of the former GIF may remain either: the null frame shows that the player was
    // emptied and does not go on with the old file.
    EXPECT_FALSE(gif->IsLoaded());
    EXPECT_TRUE(gif->Player()->CurrentFrame().isNull());
}

// A page with one image per fit mode, built from XML and painted on a worker thread.
TEST_F(ImageKindFixture, PaintedOnAWorkerThreadWithTheirFitRectangles)
{
    const QString file = Png("page.png", 300, 100, Qt::red);
    // The path is put in for each %1, so three images share one file. The fourth has no URL and
    // has to show its placeholder.
    QString page = QStringLiteral(R"X(<controls>
      <control controlTypeID="Image" x="0" y="0" w="150" h="150"><fitMode>fmFit</fitMode><URL>%1</URL></control>
      <control controlTypeID="Image" x="160" y="0" w="150" h="150"><fitMode>fmCenter</fitMode><URL>%1</URL></control>
      <control controlTypeID="Image" x="320" y="0" w="150" h="150"><clipShapeType>SbEllipse</clipShapeType><URL>%1</URL></control>
      <control controlTypeID="Image" x="480" y="0" w="150" h="150"></control>
    </controls>)X").arg(file);
    QImage img;
    // The layer and its components are created, painted and destroyed inside the callback, so they
    // belong to the worker thread for their whole life; only the finished image comes out.
    const std::string failure = RunOnWorkerThread([&] {
        KindPageLayer layer;
        layer.Preview = true;
        pugi::xml_document doc;
        // pugixml copies the text here, so the temporary byte array may go at the end of the line.
        doc.load_string(page.toUtf8().constData());
        for (pugi::xml_node c = doc.child("controls").child("control"); c; c = c.next_sibling("control")) {
            TWireComponent* com = layer.Add(QStringLiteral("Image"));
            // The loop sets the position from the attributes itself, and the component then reads
            // its properties from the same element.
            com->SetPoisition(c.attribute("x").as_float(), c.attribute("y").as_float());
            com->XMLToProperty(c);
        }
        img = PaintTreeImage(layer.Root.get(), QSize(640, 160));
    });
    // Comes before the probes, since the image may be empty if the worker failed.
    ASSERT_TRUE(failure.empty()) << failure;
    img.save(QStringLiteral("%1/image-kinds.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    const QColor red(255, 0, 0), white(255, 255, 255);
    const struct {
        // Page coordinates. The second image starts at x = 160, so its middle is at 235; the third
        // starts at 320 and the fourth at 480. The rows lie close to the edges of the pictures:
        // the fitted band covers 50 to 99, and the centred picture begins at 25.
        int x, y;
        QColor color;
        const char* what;
    } probes[] = {
        {75, 48, white, "fit: above the centred band"},
        {75, 52, red, "fit: inside the band"},
        {75, 101, white, "fit: below the band"},
        {235, 24, white, "centre: above the 100-pixel rows"},
        {235, 26, red, "centre: first picture row"},
        {323, 3, white, "ellipse clip: corner clear"},
        {395, 75, red, "ellipse clip: middle"},
        {480, 75, QColor(0x66, 0x66, 0x66), "no picture: placeholder outline"},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(IsNearColor(img.pixel(p.x, p.y), p.color, 30)) << p.what;
}

TEST_F(ImageKindFixture, PickedPicturesAreCopiedUnderANewNameAndShown)
{
    const QString source = Png("photo.png", 64, 32, Qt::magenta);
    TImportImageRequest asked;
    // Plays the user: it fills in the chosen picture and returns true, which means accepted.
    SetImportImageDialog([&](TImportImageRequest& r) {
        // Copied before the answer is filled in, so that it holds only what the component asked
        // for.
        asked = r;
        r.Bitmap = QImage(source);
        r.SourceURL = source;
        r.IsOriginSize = true;
        return true;
    });
    TWireImage* image = AddImage();
    image->SetAssistValue(TWireComAssistActionKind::asImg);
    // Cleared before the first assertion. The callback refers to local variables, and a failed
    // assertion would leave the test with it still set.
    SetImportImageDialog({});
    // The dialog is given the page's size, 1200 x 800, and not the component's 150 x 150.
    EXPECT_EQ(asked.TargetSize, QSize(1200, 800));
    EXPECT_FALSE(asked.IsMobileProject);
    ASSERT_FALSE(image->URL().isEmpty());
    // The image works on a copy of its own, so the user may move or delete the source file later.
    EXPECT_NE(image->URL(), source);
    EXPECT_TRUE(image->URL().endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(QFileInfo::exists(image->URL()));
    // Original size chosen: the component takes the picture's size.
    EXPECT_EQ(image->Size(), QSizeF(64, 32));
    EXPECT_TRUE(IsNearColor(Shot(image).pixel(32, 16), Qt::magenta));

    // A cancelled dialog leaves the picture as it was.
    const QString kept = image->URL();
    // Returning false stands for a cancelled dialog, whatever the request holds by then.
    SetImportImageDialog([](TImportImageRequest&) { return false; });
    image->SetAssistValue(TWireComAssistActionKind::asImg);
    SetImportImageDialog({});
    EXPECT_EQ(image->URL(), kept);
}

TEST_F(ImageKindFixture, PickedGifsAreCopiedCheckedAndSized)
{
    const QString source = Dir.write(QStringLiteral("pick.gif"),
                                     MakeSolidGif(12, 8, {Qt::red, Qt::green, Qt::blue, Qt::white}, {0, 1}));
    auto* gif = qobject_cast<TWireGif*>(Page.Add(QStringLiteral("Gif")));
    SetGifFilePicker([&] { return source; });
    // The same path as in use: ask for a file, copy it under a new name, then show the copy.
    gif->LoadImage();
    EXPECT_TRUE(gif->URL().endsWith(QStringLiteral(".gif")));
    EXPECT_NE(gif->URL(), source);
    // Taken over from the file without auto size having been set, and without a painting first.
    EXPECT_EQ(gif->Size(), QSizeF(12, 8));
    // A chosen file that vanished gives no path; the URL stays.
    const QString kept = gif->URL();
    SetGifFilePicker([&] { return Dir.file(QStringLiteral("gone.gif")); });
    gif->LoadImage();
    EXPECT_EQ(gif->URL(), kept);
    SetGifFilePicker({});
    // With no picker set there is no answer at all, which has to end like a cancelled choice.
    gif->LoadImage();
    EXPECT_EQ(gif->URL(), kept);
}

TEST_F(ImageKindFixture, HugeComponentsKeepTheirPictureBounded)
{
    TWireImage* image = AddImage();
    image->SetURL(Png("small.png", 8, 8, Qt::red));
    image->SetFitMode(TImageFitMode::fmTile);
    // At full size this would be 2.4 billion pixels, nearly 10 GB at four bytes each, so the
    // drawing has to be kept smaller than the component.
    image->SetSize(QSizeF(60000, 40000));
    // A small window on the top-left corner is enough; painting into an image of the component's
    // size would need the very memory that the test wants to avoid.
    QImage strip(100, 100, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has finished before the strip is
        // read.
        QPainter p(&strip);
        PaintItemTree(p, image);
    }
    ASSERT_TRUE(image->HasDrawingBmp());
    // One side is widened before the multiplication, because a product of two int values could
    // overflow and pass by mistake. Area and width have separate limits, since a long thin picture
    // could keep to the first alone.
    EXPECT_LE(qint64(image->DrawingBmp().width()) * image->DrawingBmp().height(), kMaxImagePixels);
    EXPECT_LE(image->DrawingBmp().width(), kMaxImageSide);
    // Still painted over the whole component.
    EXPECT_TRUE(IsNearColor(strip.pixel(50, 50), Qt::red));
}

} // namespace
