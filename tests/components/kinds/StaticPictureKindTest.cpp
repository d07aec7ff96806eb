// The static picture kinds: their sizes and sizing, their pictures drawn whole, stretched or
// in slices that keep the ends unstretched, and a page of all of them painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireItemKinds.h"
#include "components/kinds/UWireStaticPictures.h"
#include "components/model/UWireComModels.h"

#include <gtest/gtest.h>

namespace {
// One row of expectations for a kind. TypeID is the name the page creates it by, while ClassName
// is compared with the class that actually comes out.
struct TPictureKind {
    const char* TypeID;
    const char* ClassName;
    QSizeF Size;
    TComSizeModes Modes;
    QSizeF MinSize;
};

// Three kinds can be sized horizontally only. The two tool bars also start at their minimum size,
// so they can become wider but neither narrower nor taller.
const TPictureKind PictureKinds[] = {
    {"QRCode", "TWireQRCode", {120, 120}, TDirection::SmHori | TDirection::SmVert, {4, 4}},
    {"Calendar", "TWireCalendar", {180, 150}, TDirection::SmHori | TDirection::SmVert, {4, 4}},
    {"VolumeSlider", "TWireVolumeSlider", {70, 18}, TDirection::SmHori, {4, 4}},
    {"VideoPlayer", "TWireVideoPlayer", {295, 197}, TDirection::SmHori | TDirection::SmVert, {4, 4}},
    {"Media_Control", "TWireMediaControl", {108, 34}, TDirection::SmHori | TDirection::SmVert, {4, 4}},
    {"Map", "TWireMap", {200, 180}, TDirection::SmHori | TDirection::SmVert, {4, 4}},
    {"EditToolbar", "TWireEditToolbar", {142, 27}, TDirection::SmHori, {142, 27}},
    {"FormattingToolbar", "TWireFormatToolbar", {258, 27}, TDirection::SmHori, {258, 27}},
};

// The picture's opaque pixels (sampled) where the image holds it with its top-left at AAt.
int MismatchedPixels(const QImage& AImage, const QPoint& AAt, const QImage& APicture, int AStep = 3)
{
    // Counts just the pixels that are fully opaque in the picture, since others would be mixed
    // with what lies behind them. With the default step of 3 it reads every third column and row;
    // callers pass 1 to compare them all. A picture without opaque pixels gives 0 as well, and the
    // picture's area has to lie inside the image.
    int bad = 0;
    for (int y = 0; y < APicture.height(); y += AStep)
        for (int x = 0; x < APicture.width(); x += AStep) {
            const QRgb p = APicture.pixel(x, y);
            if (qAlpha(p) == 255 && AImage.pixel(AAt.x() + x, AAt.y() + y) != p)
                ++bad;
        }
    return bad;
}

// Tells how much a comparison really covers, since a count of 0 mismatches means nothing for a
// picture with no opaque pixels.
int OpaquePixels(const QImage& APicture)
{
    int n = 0;
    for (int y = 0; y < APicture.height(); ++y)
        for (int x = 0; x < APicture.width(); ++x)
            n += qAlpha(APicture.pixel(x, y)) == 255 ? 1 : 0;
    return n;
}

QImage SkinOf(const char* ATypeID)
{
    // Reads the picture from the kind's model, without a component. The model is used unchecked,
    // so the type name has to be a registered one.
    return TWireComModelManager::Instance().GetModel(QString::fromLatin1(ATypeID))->AssetBmp();
}
} // namespace

TEST(StaticPictureKinds, CreatedWithTheirSizesAndSizing)
{
    EnsureKindEnvironment();
    KindPageLayer page(TWirePlatform::WtWeb);
    for (const TPictureKind& k : PictureKinds) {
        SCOPED_TRACE(k.TypeID);
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(k.TypeID)));
        TWireComponent* com = page.Add(QString::fromLatin1(k.TypeID));
        ASSERT_NE(com, nullptr);
        // Compares the name of the exact class; a qobject_cast would accept a derived class too.
        EXPECT_STREQ(com->metaObject()->className(), k.ClassName);
        EXPECT_EQ(com->Size(), k.Size);
        EXPECT_EQ(com->SizeModes(), k.Modes);
        EXPECT_EQ(com->MinSize(), k.MinSize);
        // Nothing stored beyond the base component's keys.
        TKindXml xml(com);
        // A kind that stores a key of its own at its defaults fails here, once for each element
        // and with its name.
        for (pugi::xml_node c = xml.Node.first_child(); c; c = c.next_sibling())
            ADD_FAILURE() << "wrote " << c.name();
    }
}

TEST(StaticPictureKinds, PicturesKeepTheirEndsUnstretched)
{
    EnsureKindEnvironment();
    KindPageLayer page(TWirePlatform::WtWeb);
    // Whole pictures at their own size, pixel for pixel.
    for (const char* id : {"QRCode", "Map", "Media_Control"}) {
        SCOPED_TRACE(id);
        const QImage skin = SkinOf(id);
        ASSERT_FALSE(skin.isNull());
        TWireComponent* com = page.Add(QString::fromLatin1(id));
        // The component takes the size of its picture, so nothing is scaled and every pixel can be
        // compared exactly.
        com->SetSize(QSizeF(skin.size()));
        const QImage img = PaintKind(com);
        EXPECT_GT(OpaquePixels(skin), 100);
        EXPECT_EQ(MismatchedPixels(img, QPoint(0, 0), skin, 1), 0);
    }

    // The volume slider widened: its ends at their own width, the middle stretched.
    TWireComponent* volume = page.Add(QStringLiteral("VolumeSlider"));
    const QImage bar = WireFirstAssetPicture(volume);
    ASSERT_FALSE(bar.isNull());
    volume->SetWidth(200);
    const QImage wide = PaintKind(volume);
    wide.save(QStringLiteral("%1/volume-slider-200.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    // One row through the middle is enough for slices that are stretched sideways. The row is
    // converted to the picture's height, which may differ from that of the painted image.
    const int row = wide.height() / 2, srcRow = row * bar.height() / wide.height();
    int matched = 0;
    for (int x = 0; x < 48; ++x)
        matched += wide.pixel(x, row) == bar.pixel(x, srcRow) ? 1 : 0;
    // The right slice starts at column 65 of the picture and is drawn against the right edge; its
    // first column is skipped. In a picture 70 wide the slice would be 5 columns, starting at 195,
    // so columns 196 to 199 are compared with 66 to 69.
    for (int k = 1; k < bar.width() - 65; ++k)
        matched += wide.pixel(200 - (bar.width() - 65) + k, row) == bar.pixel(65 + k, srcRow) ? 1 : 0;
    // The 48 left columns and the compared right ones should all match, with room for 4 misses.
    // For a width of 70 that is 48 + 4 - 4, so at least 48.
    EXPECT_GE(matched, 48 + (bar.width() - 65 - 1) - 4);

    // The video player made taller: the screen stays white above the picture's bottom slice,
    // which keeps its height.
    TWireComponent* video = page.Add(QStringLiteral("VideoPlayer"));
    const QImage player = WireFirstAssetPicture(video);
    ASSERT_FALSE(player.isNull());
    video->SetSize(QSizeF(player.width(), 400));
    const QImage tall = PaintKind(video);
    tall.save(QStringLiteral("%1/video-player-400.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    // The bottom slice starts at row 166 of the picture and must end at the lower edge of the
    // control. For a picture 197 rows high it would have 31 rows, starting at y 369.
    const int bottomRows = player.height() - 166;
    QImage bottom = player.copy(0, 166, player.width(), bottomRows);
    EXPECT_EQ(MismatchedPixels(tall, QPoint(0, 400 - bottomRows), bottom, 1), 0);
    EXPECT_EQ(MismatchedPixels(tall, QPoint(0, 0), player.copy(0, 0, player.width(), 2), 1), 0);
    EXPECT_EQ(qAlpha(tall.pixel(20, 300)), 255); // the screen filled

    // A tool bar widened: white behind its picture, the left 140 columns unstretched.
    TWireComponent* tools = page.Add(QStringLiteral("EditToolbar"));
    const QImage skin = SkinOf("EditToolbar");
    ASSERT_FALSE(skin.isNull());
    tools->SetWidth(400);
    const QImage bars = PaintKind(tools);
    bars.save(QStringLiteral("%1/edit-toolbar-400.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    // The comparison takes a strip two rows high from the left 140 columns, the part that must not
    // move or stretch when the bar is widened.
    EXPECT_EQ(MismatchedPixels(bars, QPoint(0, 0), skin.copy(0, 0, 140, 2), 1), 0);
    EXPECT_EQ(CountPixels(bars, 0), 0); // nothing left transparent

    // A calendar is its picture stretched over it.
    TWireComponent* calendar = page.Add(QStringLiteral("Calendar"));
    const QImage days = WireFirstAssetPicture(calendar);
    ASSERT_FALSE(days.isNull());
    // At four times the size each picture pixel covers a block of 4 by 4. The loop reads near the
    // middle of each block, so pixel (3, 5) is looked up at (14, 22), where neighbouring pixels
    // have the least influence.
    calendar->SetSize(QSizeF(days.width() * 4, days.height() * 4));
    const QImage big = PaintKind(calendar);
    int same = 0, opaque = 0;
    for (int y = 0; y < days.height(); ++y)
        for (int x = 0; x < days.width(); ++x)
            if (qAlpha(days.pixel(x, y)) == 255) {
                ++opaque;
                same += IsNearColor(big.pixel(x * 4 + 2, y * 4 + 2), QColor::fromRgba(days.pixel(x, y)), 60) ? 1 : 0;
            }
    // Without this check a picture with no opaque pixels would pass the next line as 0 >= 0. That
    // line asks for nine pixels in ten to be near their colour, so 90 out of 100.
    EXPECT_GT(opaque, 10);
    EXPECT_GE(same, opaque * 9 / 10);
}

// Every kind loaded from a page and painted on a worker thread, as quick previews do.
TEST(StaticPicturePictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    const QImage qr = SkinOf("QRCode"), map = SkinOf("Map"), media = SkinOf("Media_Control");
    // The positions and sizes here are repeated in the checks below and have to change together
    // with them. The QR code, the map and the media control are compared with their pictures
    // unscaled, so their sizes cannot be chosen freely. The volume slider and the edit tool bar
    // are wider than they are by default, which brings in their stretched form.
    const char* page = R"X(<controls>
      <control controlID="Q" controlTypeID="QRCode" x="10" y="10" w="120" h="120" zOrder="0"></control>
      <control controlID="M" controlTypeID="Map" x="140" y="10" w="200" h="180" zOrder="1"></control>
      <control controlID="P" controlTypeID="Media_Control" x="10" y="140" w="108" h="34" zOrder="2"></control>
      <control controlID="C" controlTypeID="Calendar" x="350" y="10" w="180" h="150" zOrder="3"></control>
      <control controlID="S" controlTypeID="VolumeSlider" x="10" y="200" w="140" h="18" zOrder="4"></control>
      <control controlID="V" controlTypeID="VideoPlayer" x="10" y="230" w="295" h="197" zOrder="5"></control>
      <control controlID="E" controlTypeID="EditToolbar" x="320" y="230" w="200" h="27" zOrder="6"></control>
      <control controlID="F" controlTypeID="FormattingToolbar" x="320" y="270" w="258" h="27" zOrder="7"></control>
    </controls>)X";
    for (const TKindTestPlatform& platform : KindTestPlatforms) {
        SCOPED_TRACE(platform.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, platform.Platform, QSize(600, 440), failure);
        // A failed ASSERT leaves the whole test, so the platforms after this one are not painted.
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/static-pictures-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(platform.Name)));
        EXPECT_EQ(MismatchedPixels(img, QPoint(10, 10), qr), 0);
        EXPECT_EQ(MismatchedPixels(img, QPoint(140, 10), map), 0);
        EXPECT_EQ(MismatchedPixels(img, QPoint(10, 140), media), 0);
        // Each of the others draws within its bounds, and nothing beyond them.
        const struct {
            QRect Bounds;
            const char* What;
        } drawn[] = {{QRect(350, 10, 180, 150), "calendar"},
                     {QRect(10, 200, 140, 18), "volume slider"},
                     {QRect(10, 230, 295, 197), "video player"},
                     {QRect(320, 230, 200, 27), "edit tool bar"},
                     {QRect(320, 270, 258, 27), "formatting tool bar"}};
        for (const auto& d : drawn) {
            // Counts what is not white inside the bounds. The volume slider has 140 * 18 = 2520
            // pixels, of which more than 20 must differ from the white page.
            const QImage part = img.copy(d.Bounds);
            EXPECT_GT(part.width() * part.height() - CountPixels(part, 0xFFFFFFFFu), 20) << d.What;
        }
        // The calendar ends at x 350 + 180 = 530, so this strip from 540 to 600 lies clear to its
        // right and above the formatting tool bar. All 12000 pixels must have stayed white.
        EXPECT_EQ(CountPixels(img.copy(540, 10, 60, 200), 0xFFFFFFFFu), 60 * 200);
    }
}
