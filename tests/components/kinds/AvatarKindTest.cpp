// The avatar: the layout of its shape and silhouette, colour styles, the type's library
// icon, stored keys, and avatars painted on a worker thread on every platform.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireAvatar.h"
#include "components/kinds/UWireBasicControls.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
using AvatarFixture = KindPageFixture<TWirePlatform::WtWeb>;

// A vector library holding the given asset IDs, each a small square picture.
struct FakeIconLibrary {
    // Installs the library hook for the whole process, so two of these must not be alive at once.
    // The list is captured by value, because the lookup outlives the constructor's argument and is
    // called later, when an avatar looks for its icon.
    explicit FakeIconLibrary(QStringList AIDs)
    {
        SetBasicIconLibrary({[AIDs](const QString& AID) -> std::optional<QByteArray> {
                                 // An ID outside the list gives nullopt, not empty bytes; that is
                                 // how the library says it has no such picture.
                                 if (!AIDs.contains(AID))
                                     return std::nullopt;
                                 return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
                                                   R"(<rect x="2" y="2" width="6" height="6" fill="#000"/></svg>)");
                             },
                             nullptr});
    }
    // Puts empty hooks back. As a local object it does so even when an ASSERT leaves the test
    // early, so the tests that follow do not see these icons.
    ~FakeIconLibrary() { SetBasicIconLibrary({}); }
};
} // namespace

TEST_F(AvatarFixture, ANewAvatarIsAGreySquareWithABustOnItsBottomEdge)
{
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("AvatarEx2")));
    auto* a = Make<TWireAvatarEx>("AvatarEx2");
    EXPECT_EQ(a->Size(), QSizeF(120, 120));
    EXPECT_TRUE(a->IsProportionAlways());
    EXPECT_EQ(a->Shape()->BackgroundColor(), 0xFF999999u);
    EXPECT_EQ(a->Shape()->BorderColor(), 0xFF666666u);
    EXPECT_EQ(a->Thickness()->Value(), 2);
    EXPECT_EQ(a->Icon()->Color(), 0xFFFFFFFFu);
    // The size fits the inside of the border: 120 - 2 * 2 = 116, and 98.6 is 0.85 of that.
    EXPECT_NEAR(a->Icon()->Width(), 98.6, 1e-4);
    EXPECT_NEAR(a->Icon()->Height(), 98.6, 1e-4);
    // Exact centring would give (120 - 98.6) / 2 = 10.7; the expected 11 is a whole pixel, and the
    // tolerance is tight enough to tell them apart.
    EXPECT_NEAR(a->Icon()->pos().x(), 11, 1e-4);
    // 19.4 + 98.6 = 118, the inner edge of the lower border, so the bust stands on the border and
    // does not cover it.
    EXPECT_NEAR(a->Icon()->pos().y(), 19.4, 1e-4);
    // In a circle the icon is the square inscribed in it, centred.
    a->SetAvatarShapeStyle(TWireAvatarEx::asCircle);
    EXPECT_EQ(a->Shape()->ShapeType(), TBasicShapeType::SbEllipse);
    // The radius inside the border is 60 - 2 = 58, and a square inscribed in a circle has a side
    // of radius times the root of two, here about 82.02.
    EXPECT_NEAR(a->Icon()->Width(), 58 * std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(a->Icon()->pos().x() + a->Icon()->Width() / 2, 60, 1e-3);
    // A border too thick for the silhouette hides it; without the border it shows again.
    a->SetSize(QSizeF(30, 30));
    // Two borders of 16 need 32 of the 30 available, so no room is left for the icon.
    TRange thick(16, 1, 16, 1);
    a->SetThickness(&thick);
    EXPECT_FALSE(a->Icon()->isVisible());
    // The thickness stays at 16 here; only its visibility changes, so the icon's room must be
    // worked out from the border actually shown.
    a->SetBorderVisible(false);
    EXPECT_TRUE(a->Icon()->isVisible());
}

TEST_F(AvatarFixture, ColourStylesOverrideTheAvatarColours)
{
    auto* a = Make<TWireAvatarEx>("AvatarEx2");
    a->SetAvatarBorderColor(0xFF00FF00);
    a->SetAvatarColor(0xFFFF0000);
    // The normal style comes last on purpose: it shows that the two fixed styles only covered the
    // colours set above and did not overwrite them. In that style the border colour, green, fills
    // the shape.
    const struct {
        TWireAvatarEx::TWireAvatarColorStyle Style;
        TAlphaColor Background, Icon;
    } styles[] = {{TWireAvatarEx::asBlack, 0xFFFFFFFF, 0xFF000000},
                  {TWireAvatarEx::asGray, 0xFFCCCCCC, 0xFFFFFFFF},
                  {TWireAvatarEx::asNormal, 0xFF00FF00, 0xFFFF0000}};
    for (const auto& s : styles) {
        a->SetIconColorStyle(s.Style);
        EXPECT_EQ(a->Shape()->BackgroundColor(), s.Background) << int(s.Style);
        EXPECT_EQ(a->Icon()->Color(), s.Icon) << int(s.Style);
    }
    // Without the library icon the silhouette is the placeholder outline in the icon colour.
    a->SetBorderVisible(false);
    // The loop ended in the normal style, so this picture has a green ground and a red silhouette.
    // The pixel at (60, 5) lies above the head.
    const QImage img = PaintTreeImage(a, QSize(120, 120));
    img.save(QStringLiteral("%1/avatar-placeholder.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    EXPECT_EQ(img.pixel(60, 5), qRgb(0, 255, 0));
    EXPECT_GT(CountPixels(img, qRgb(255, 0, 0), 60), 100);
}

TEST_F(AvatarFixture, TheTypeTakesTheLibraryIconAndAStoredIconWins)
{
    // Holds the Person icon only, and is in place before the first avatar is made, so an empty
    // icon below means a failed lookup and not an absent library.
    FakeIconLibrary library({QStringLiteral("tviconfontB_E901.svg")});
    auto* a = Make<TWireAvatarEx>("AvatarEx2");
    EXPECT_TRUE(a->Icon()->SvgData().IsEmpty()); // the library has no contact icon
    a->SetAvatarType(TAvatarTypeEnum::Person);
    // Font name and code both come from the asset ID: "tviconfontB_E901.svg" splits at the
    // underscore, and its second part is read as hexadecimal.
    EXPECT_EQ(a->Icon()->SvgData().GetIconFontName(), QStringLiteral("tviconfontB"));
    EXPECT_EQ(a->Icon()->SvgData().GetIconFontCode(), 0xE901);
    a->SetAvatarType(TAvatarTypeEnum::Secret); // missing: the icon keeps what it had
    EXPECT_EQ(a->Icon()->SvgData().GetIconFontCode(), 0xE901);

    TKindXml stored;
    FillKindElement(stored, {{"avatarType", "Person"}}, 200);
    // The stored icon is a nested element with its own keys, which is why it is appended by hand
    // after the flat keys.
    pugi::xml_node icon = stored.Node.append_child("icon");
    icon.append_child("iconFontName").text().set("myfont");
    // Stored codes are decimal, unlike those in asset IDs: 4660 is 0x1234.
    icon.append_child("iconCode").text().set("4660");
    auto* b = Make<TWireAvatarEx>("AvatarEx2");
    // The library is still installed and could supply 0xE901 for Person, so this checks that
    // reading the type does not replace the icon stored beside it.
    b->XMLToProperty(stored.Node);
    EXPECT_EQ(b->AvatarType(), TAvatarTypeEnum::Person);
    EXPECT_EQ(b->Icon()->SvgData().GetIconFontName(), QStringLiteral("myfont"));
    EXPECT_EQ(b->Icon()->SvgData().GetIconFontCode(), 4660);
    TKindXml written(b);
    EXPECT_STREQ(written.Node.child("icon").child("iconFontName").text().get(), "myfont");
    EXPECT_STREQ(written.Node.child("icon").child("iconCode").text().get(), "4660");
}

TEST_F(AvatarFixture, KeysRoundTripAndDamagedValuesKeepTheirDefaults)
{
    // The first list is what gets stored, the second what is compared afterwards. "URL" is only in
    // the second, so it is compared without having been given a value.
    ExpectKeysRoundTrip({"AvatarEx2",
                         TWirePlatform::WtWeb,
                         {{"avatarType", "Doctor"},
                          {"avatarColorStyle", "asGray"},
                          {"avatarShapeStyle", "asCircle"},
                          {"avatarColor", "4278190335"},
                          {"thickness", "5"},
                          {"avatarBackgroundColor", "4294901760"}},
                         {"avatarType", "avatarColorStyle", "avatarShapeStyle", "avatarColor", "thickness",
                          "avatarBackgroundColor", "URL"}},
                        200);
    auto* a = Make<TWireAvatarEx>("AvatarEx2");
    TKindXml bad;
    // 40 is above 16, the top of the range used for a thick border earlier, and "Robot" names no
    // type. Each key falls back by itself to the value of a new avatar.
    FillKindElement(bad, {{"thickness", "40"}, {"avatarType", "Robot"}}, 200);
    a->XMLToProperty(bad.Node);
    EXPECT_EQ(a->Thickness()->Value(), 2);
    EXPECT_EQ(a->AvatarType(), TAvatarTypeEnum::Contact);
}

TEST(AvatarPage, AvatarsPaintOnAWorkerThreadOnEveryPlatform)
{
    // This test has no fixture, so it prepares the environment itself, before the worker thread
    // starts.
    EnsureKindEnvironment();
    QString page = QStringLiteral("<c>");
    page += KindPageControl("A", "AvatarEx2", 10, 10, 120, 120, 0, "");
    page += KindPageControl("B", "AvatarEx2", 150, 10, 120, 120, 1,
                            "<avatarShapeStyle>asCircle</avatarShapeStyle><avatarColorStyle>asBlack</avatarColorStyle>");
    page += QStringLiteral("</c>");
    for (const TKindTestPlatform& pf : KindTestPlatforms) {
        SCOPED_TRACE(pf.Name);
        std::string failure;
        const QImage img = PaintGroupXmlOnWorker(page, pf.Platform, QSize(300, 140), true, failure);
        // Stops before any pixel is read, since a failed worker may leave no usable picture.
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/avatar-page-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(pf.Name)));
        // Five pixels in from the left is past the 2 pixel border and short of the silhouette,
        // which starts at 11.
        EXPECT_EQ(img.pixel(10 + 5, 10 + 10), qRgb(0x99, 0x99, 0x99)); // grey inside the border
        EXPECT_EQ(img.pixel(10, 10 + 60), qRgb(0x66, 0x66, 0x66));      // the border
        EXPECT_GT(CountPixels(img.copy(150, 10, 120, 120), qRgb(0, 0, 0), 60), 50); // the black outline
        // This point is about 82 from the circle's centre, well beyond its radius of 60, so the
        // page shows through.
        EXPECT_EQ(img.pixel(150 + 2, 10 + 2), qRgb(255, 255, 255));     // outside the circle
    }
}

TEST_F(AvatarFixture, TheColourRowsAreEnabledOnlyInTheNormalStyle)
{
    auto* a = Make<TWireAvatarEx>("AvatarEx2");
    // Drops what making the avatar recorded, so the calls found below can only come from the style
    // change.
    Page.Editor.Calls.clear();
    a->SetIconColorStyle(TWireAvatarEx::asBlack);
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:AvatarBorderColor=0")));
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:AvatarColor=0")));
    Page.Editor.Calls.clear();
    a->SetIconColorStyle(TWireAvatarEx::asNormal);
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:AvatarColor=1")));
    // The colour row is hidden; the border rows follow the border.
    a->SetBorderVisible(false);
    // Cleared after the border is hidden, so that the rows must be set by filling the inspector
    // and not by the earlier setter.
    Page.Editor.Calls.clear();
    a->SetPropInitiaToInspector();
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("display:Color=0")));
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:Thickness=0")));
}
