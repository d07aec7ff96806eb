// The icon: defaults and the placeholder, the opaque colour, the stored keys and their
// round trip (retired fonts, bitmap over vector), the transform order of bitmap icons,
// icons looked up in the libraries, and a page of icons painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireIcons.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {
// The ink fills the left half only, so a test can tell from one pixel on each side whether the
// glyph was drawn and whether it was turned.
const QByteArray kGlyphSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="5" height="10"/></svg>)";

// Puts a small icon library in place of the real one for each test, so that which icons exist and
// what they look like is fixed. Icons reach it through the two callbacks, one for vector glyphs
// and one for bitmaps.
class IconKindFixture : public KindPageFixture<TWirePlatform::WtWeb> {
protected:
    // Names asked of either callback, in order, including those the library does not know.
    QStringList FAsked;
    void SetUp() override
    {
        KindPageFixture::SetUp();
        // A library of one glyph and one bitmap icon.
        SetBasicIconLibrary({[this](const QString& AID) -> std::optional<QByteArray> {
                                 // Recorded before the lookup, so a test can see the exact name an
                                 // icon asked for even when nothing is found.
                                 FAsked << AID;
                                 if (AID == QLatin1String("tvFix_E678.svg"))
                                     return kGlyphSvg;
                                 return std::nullopt;
                             },
                             [this](const QString& AID, QImage& ABitmap, QString& AURL) {
                                 FAsked << AID;
                                 // False means not found; the bitmap and the URL are then left
                                 // untouched.
                                 if (AID != QLatin1String("corner.png"))
                                     return false;
                                 ABitmap = CornerPixelBitmap();
                                 AURL = QStringLiteral("/tmp/corner.png");
                                 return true;
                             }});
    }
    // The callbacks hold a pointer to this fixture, so they must be taken out before it is
    // destroyed, or a later icon would call into a dead object.
    void TearDown() override { SetBasicIconLibrary({}); }
    // Paints twice and returns the second picture, so the tests look at a repaint, with whatever
    // the first paint changed in the icon already in effect.
    static QImage Painted(TWireIcon* AIcon)
    {
        PaintKind(AIcon);
        return PaintKind(AIcon);
    }
};

TEST_F(IconKindFixture, ANewIconIsAnOutlineInGreyAndItsColourStaysOpaque)
{
    auto* icon = Make<TWireIcon>("Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("Icon")));
    EXPECT_EQ(icon->Size(), QSizeF(24, 24));
    EXPECT_EQ(icon->MinSize(), QSizeF(8, 8));
    EXPECT_TRUE(icon->IsProportionAlways());
    EXPECT_EQ(icon->GetColor(), 0xFF666666u);
    QStringList cmds;
    // Only the number of commands is fixed here, so adding or removing one means changing the 4
    // below.
    for (const auto& c : icon->InteractiveCmdsSupported()->Items)
        cmds << c->FCmdName;
    EXPECT_EQ(cmds.size(), 4);
    const QImage img = Painted(icon);
    // The outline's edge is grey, the middle empty; corners rounded (radius 3) stay empty.
    EXPECT_TRUE(IsNearColor(img.pixel(12, 0), QColor(0x66, 0x66, 0x66), 60)) << std::hex << img.pixel(12, 0);
    // Alpha is tested instead of colour, because a fully transparent pixel has no meaningful
    // colour.
    EXPECT_EQ(qAlpha(img.pixel(12, 12)), 0);
    EXPECT_LT(qAlpha(img.pixel(0, 0)), 80);

    // The alpha 0x80 is replaced by 0xFF and the colour part is kept.
    icon->SetColor(0x80112233);
    EXPECT_EQ(icon->GetColor(), 0xFF112233u);
}

// Writes an icon with changed values, checks the raw keys, then reads them into a new icon and
// writes that one again.
TEST_F(IconKindFixture, StoredKeysRoundTripAndDefaultsAreLeftOut)
{
    auto* fresh = Make<TWireIcon>("Icon");
    TKindXml freshXml(fresh);
    for (const char* key : {"rotationAngle", "URL", "flipHorizontal", "flipVertical", "color"})
        EXPECT_EQ(freshXml.Value(key), nullptr) << key;

    auto* icon = Make<TWireIcon>("Icon");
    TIconAssetData bitmap;
    bitmap.SetID(QStringLiteral("corner.png"));
    bitmap.SetURL(QStringLiteral("/tmp/corner.png"));
    icon->SetIconData(&bitmap);
    icon->SetRotationAngle(TRotationAngle::TdNinety);
    icon->SetFlipHorizontal(true);
    icon->SetColor(0xFF0000FF);
    TKindXml xml(icon);
    EXPECT_STREQ(xml.Value("rotationAngle"), "TdNinety");
    EXPECT_STREQ(xml.Value("flipHorizontal"), "True");
    EXPECT_STREQ(xml.Value("URL"), "/tmp/corner.png");
    EXPECT_STREQ(xml.Node.child("icon").child("ID").text().get(), "corner.png");
    // A bitmap icon still writes an iconCode; -1 stands for no glyph.
    EXPECT_STREQ(xml.Node.child("icon").child("iconCode").text().get(), "-1");

    auto* back = Make<TWireIcon>("Icon");
    back->XMLToProperty(xml.Node);
    EXPECT_EQ(back->IconData().GetID(), QStringLiteral("corner.png"));
    // The library knows the icon: the stored file is not taken.
    EXPECT_TRUE(back->IconData().GetURL().isEmpty());
    EXPECT_EQ(back->RotationAngle(), TRotationAngle::TdNinety);
    EXPECT_TRUE(back->FlipHorizontal());
    EXPECT_FALSE(back->FlipVertical());
    EXPECT_EQ(back->GetColor(), 0xFF0000FFu);
    // The std::string on one side makes the comparison go by content; two plain char pointers
    // would be compared by address.
    EXPECT_EQ(TKindXml(back).Node.child("icon").child("ID").text().get(), std::string("corner.png"));
}

// Builds the stored element by hand for each row, so combinations can be read that the setters are
// not used to produce here. In the retired font row the whole icon is given up: neither its bitmap
// ID nor its TdNinety is taken over. The vector row does keep its angle, although painting a glyph
// ignores it.
TEST_F(IconKindFixture, StoredIconsAsTheyAreRead)
{
    struct TCase {
        const char* Name;
        const char* Id;
        const char* Font;
        const char* Code;
        const char* Rotation;
        bool Bitmap, Vector;
        TRotationAngle Angle;
    } cases[] = {
        {"vector", "", "tvFix", "59000", "TdNinety", false, true, TRotationAngle::TdNinety},
        {"bitmap wins over vector", "corner.png", "tvFix", "59000", "", true, false, TRotationAngle::TdZero},
        {"retired font stays empty", "corner.png", "tviconfontC", "59000", "TdNinety", false, false, TRotationAngle::TdZero},
        {"unknown rotation", "corner.png", "", "", "Sideways", true, false, TRotationAngle::TdZero},
        {"bad code", "", "tvFix", "x", "", false, false, TRotationAngle::TdZero},
    };
    for (const TCase& c : cases) {
        // Names the row in a failure, since the checks are shared.
        SCOPED_TRACE(c.Name);
        TKindXml xml;
        FillKindElement(xml, {{"rotationAngle", c.Rotation}}, 24);
        pugi::xml_node icon = xml.Node.append_child("icon");
        icon.append_child("ID").text().set(c.Id);
        icon.append_child("iconFontName").text().set(c.Font);
        icon.append_child("iconCode").text().set(c.Code);
        auto* com = Make<TWireIcon>("Icon");
        com->XMLToProperty(xml.Node);
        // An ID counts as a bitmap icon and a font with a usable code as a vector icon; at most
        // one of the two is true in each row.
        EXPECT_EQ(!com->IconData().GetID().isEmpty(), c.Bitmap);
        EXPECT_EQ(com->IsExistFontIcon(), c.Vector);
        EXPECT_EQ(com->RotationAngle(), c.Angle);
    }
}

TEST_F(IconKindFixture, AVectorIconComesFromTheLibraryByFontAndFourHexDigits)
{
    auto* icon = Make<TWireIcon>("Icon");
    TSvgAssetData svg;
    svg.SetFontName(QStringLiteral("tvFix"));
    // 59000 is E678 in hexadecimal, which together with the font name gives the file name the
    // library is asked for below.
    svg.SetFontCode(59000);
    // A missing file falls back to the library.
    svg.SetURL(QStringLiteral("/nowhere/gone.svg"));
    icon->SetSvgData(&svg);
    icon->SetColor(0xFF00FF00);
    const QImage img = Painted(icon);
    EXPECT_TRUE(FAsked.contains(QStringLiteral("tvFix_E678.svg")));
    // The glyph fills the left half, in the icon's colour.
    EXPECT_TRUE(IsNearColor(img.pixel(5, 12), Qt::green, 30)) << std::hex << img.pixel(5, 12);
    // The glyph spans x 0 to 12 of the 24 wide icon, so 19 lies in its empty half.
    EXPECT_EQ(qAlpha(img.pixel(19, 12)), 0);
    // Turning does not apply to vector icons.
    icon->SetRotationAngle(TRotationAngle::TdOneHundredEighty);
    // A half turn would move the ink to the right and leave this pixel empty, so an equal pixel
    // shows that the angle had no effect.
    EXPECT_EQ(Painted(icon).pixel(5, 12), img.pixel(5, 12));
}

// Each source pixel becomes a 10 x 10 block, and Dark is the middle of the block where the opaque
// corner must land. Mirroring moves it from (5, 5) to (25, 5); a clockwise quarter turn of the 30
// x 20 picture then takes it to (20 - 5, 25) = (15, 25). Turning first and mirroring after would
// end at (5, 5), so the last row pins the order.
TEST_F(IconKindFixture, BitmapIconsAreRecolouredMirroredThenTurned)
{
    // Icon 3 x 2 drawn into 30 x 20 (or 20 x 30 turned): the opaque corner pixel moves.
    struct TCase {
        const char* Name;
        bool H, V;
        TRotationAngle Angle;
        QSize Size;
        QPoint Dark;
    } cases[] = {
        {"as is", false, false, TRotationAngle::TdZero, {30, 20}, {5, 5}},
        {"mirrored", true, false, TRotationAngle::TdZero, {30, 20}, {25, 5}},
        {"flipped", false, true, TRotationAngle::TdZero, {30, 20}, {5, 15}},
        // Mirrored first, then turned by 90 degrees clockwise: the corner ends at the bottom right.
        {"mirrored then turned", true, false, TRotationAngle::TdNinety, {20, 30}, {15, 25}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* icon = Make<TWireIcon>("Icon");
        // Must come before SetSize: a new icon keeps its proportions, and 30 x 20 is not square.
        icon->SetIsProportionAlways(false);
        icon->SetSize(QSizeF(c.Size));
        TIconAssetData bitmap;
        // Only the ID is set, so the picture has to come from the library.
        bitmap.SetID(QStringLiteral("corner.png"));
        icon->SetIconData(&bitmap);
        icon->SetColor(0xFFFF0000);
        icon->SetFlipHorizontal(c.H);
        icon->SetFlipVertical(c.V);
        icon->SetRotationAngle(c.Angle);
        const QImage img = Painted(icon);
        EXPECT_TRUE(IsNearColor(img.pixel(c.Dark), Qt::red, 30)) << std::hex << img.pixel(c.Dark);
        // One opaque pixel in six makes about 100 red pixels out of 600, below the limit of 150.
        // Without this count an icon painted red all over would pass the check above.
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                red += IsNearColor(img.pixel(x, y), Qt::red, 30);
        EXPECT_LT(red, img.width() * img.height() / 4);
    }
}

// Icons of both kinds and a placeholder read from a page and painted on a worker thread.
TEST_F(IconKindFixture, PaintedOnAWorkerThreadOnEveryPlatform)
{
    // The colours are stored as decimal ARGB: 4278255360 is 0xFF00FF00, green, and 4294901760 is
    // 0xFFFF0000, red. The third control has neither colour nor icon, so it must show the grey
    // placeholder.
    const char* page = R"(<controls>
      <control controlID="A" controlTypeID="Icon" x="10" y="10" w="40" h="40" zOrder="0">
        <color>4278255360</color><icon><ID/><iconFontName>tvFix</iconFontName><iconCode>59000</iconCode></icon></control>
      <control controlID="B" controlTypeID="Icon" x="60" y="10" w="30" h="20" zOrder="1">
        <color>4294901760</color><icon><ID>corner.png</ID><iconFontName/><iconCode>-1</iconCode></icon></control>
      <control controlID="C" controlTypeID="Icon" x="100" y="10" w="40" h="40" zOrder="2"></control>
    </controls>)";
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, p.Platform, QSize(160, 60), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        // Icon A covers x 10 to 50, so its glyph ends at 30: 15 is inside the ink and 40 shows the
        // page through the empty half.
        EXPECT_TRUE(IsNearColor(img.pixel(15, 30), Qt::green, 30)) << std::hex << img.pixel(15, 30);
        EXPECT_TRUE(IsNearColor(img.pixel(40, 30), Qt::white, 10));
        // Icon B starts at (60, 10) with blocks of 10, so this point is in its opaque corner; the
        // next one is the middle of the placeholder's top edge.
        EXPECT_TRUE(IsNearColor(img.pixel(64, 14), Qt::red, 30)) << std::hex << img.pixel(64, 14);
        EXPECT_TRUE(IsNearColor(img.pixel(120, 10), QColor(0x66, 0x66, 0x66), 60)) << std::hex << img.pixel(120, 10);
    }
}

} // namespace
