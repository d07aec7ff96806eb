// The device shell kinds: vector phones and tablets drawn by the shell box, and the older
// picture kinds; sizes, turning, screens, stored keys and a page of every shell painted on
// a worker thread on every platform.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/shells/UWireShells.h"

#include <QTransform>
#include <gtest/gtest.h>

namespace {
using ShellKindFixture = KindPageFixture<TWirePlatform::WtWeb>;

void Turn(TWireComponent* ACom, TDirection ADirection)
{
    TScreenDirection d;
    d.Direction = ADirection;
    if (auto* v = qobject_cast<TWireMobileShellBase*>(ACom))
        v->SetScreenDirection(&d);
    else if (auto* p = qobject_cast<TWirePictureShell*>(ACom))
        p->SetScreenDirection(&d);
}
} // namespace

TEST_F(ShellKindFixture, EveryShellIsBuiltWithItsSize)
{
    const struct {
        const char* Type;
        QSizeF Size;
    } shells[] = {{"IPad2", {491, 702}}, {"TabletPC2", {521, 702}}, {"IPhone2", {340, 702}}, {"Android", {344, 702}},
                  {"IPad", {537, 702}},  {"TabletPC", {537, 702}},  {"IPhone", {400, 702}},  {"Phone", {400, 702}}};
    for (const auto& s : shells) {
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(s.Type))) << s.Type;
        TWireComponent* c = Page.Add(QString::fromLatin1(s.Type));
        ASSERT_NE(c, nullptr) << s.Type;
        EXPECT_EQ(c->Size(), s.Size) << s.Type;
    }
    auto* iphone = Make<TWireVectorIPhone>("IPhone2");
    EXPECT_TRUE(iphone->ShellBox()->ShowStatusBar());
    EXPECT_EQ(iphone->ShellBox()->pos(), QPointF(1, 1));
    EXPECT_EQ(iphone->ShellBox()->Size(), QSizeF(338, 700));
    EXPECT_EQ(iphone->ShellBox()->ShellType(), TShellType::stIOS);
    EXPECT_FALSE(Make<TWireVectorIPad>("IPad2")->ShellBox()->ShowStatusBar());
    // The colours go to the shell box.
    iphone->SetColor(0xFF112233);
    iphone->SetBorderColor(0xFF445566);
    EXPECT_EQ(iphone->ShellBox()->ShellBackground(), 0xFF112233u);
    EXPECT_EQ(iphone->ShellBox()->ShellBorderColor(), 0xFF445566u);
    // Settings of the vector phone.
    iphone->SetTransparent(true);
    EXPECT_EQ(iphone->ShellBox()->ScreenColor(), 0x00000000u);
    iphone->SetIsFullScreen(true);
    EXPECT_FALSE(iphone->ShellBox()->ShowStatusBar());
    // The screen is the content; snapping uses it moved by the box's place.
    EXPECT_EQ(iphone->GetContentRect(), iphone->ShellBox()->CalcScreenRect());
    EXPECT_EQ(iphone->GetSnapAlignInnerRect(), iphone->GetContentRect().translated(1, 1));
    EXPECT_GT(iphone->GetContentRect().width(), 250);
}

TEST_F(ShellKindFixture, ShellsTurnBetweenUprightAndLying)
{
    auto* iphone = Make<TWireVectorIPhone>("IPhone2");
    Turn(iphone, TDirection::SmHori);
    EXPECT_EQ(iphone->Size(), QSizeF(702, 340));
    EXPECT_EQ(iphone->ShellBox()->Direction(), TDirection::SmHori);
    EXPECT_EQ(iphone->ShellBox()->Size(), QSizeF(700, 338));
    auto* android = Make<TWireVectorAndroid>("Android");
    android->SetSize(QSizeF(300, 500));
    android->SetIsAutoSize(true);
    EXPECT_EQ(android->Size(), QSizeF(344, 702));
    Turn(android, TDirection::SmHori);
    EXPECT_EQ(android->Size(), QSizeF(702, 344));

    // A picture phone at its catalogue size turns with its picture turned by 270 degrees.
    auto* phone = Make<TWireAndroidPhone>("Phone");
    const QImage upright = phone->DrawBitmap();
    ASSERT_FALSE(upright.isNull());
    Turn(phone, TDirection::SmHori);
    EXPECT_EQ(phone->Size(), QSizeF(702, 400));
    EXPECT_EQ(phone->DrawBitmap(), upright.transformed(QTransform().rotate(270)));
    EXPECT_EQ(phone->DrawBitmap().size(), QSize(702, 400));
    // Lying screen (t, W - r, b - t, r - l) of the upright (30, 60, 372, 607).
    EXPECT_EQ(phone->PictureScreenRect(), QRectF(60, 400 - 372, 547, 342));
    EXPECT_EQ(phone->GetContentRect(), QRectF(60, 28, 547, 342));
    // At any other size the size stays.
    auto* other = Make<TWireIPhone>("IPhone");
    other->SetSize(QSizeF(300, 500));
    Turn(other, TDirection::SmHori);
    EXPECT_EQ(other->Size(), QSizeF(300, 500));
    EXPECT_EQ(other->DrawBitmap().size(), QSize(702, 400));
    // Back upright, the picture is the catalogue's again.
    Turn(phone, TDirection::SmVert);
    EXPECT_EQ(phone->Size(), QSizeF(400, 702));
    EXPECT_EQ(phone->DrawBitmap(), upright);
}

TEST_F(ShellKindFixture, PicturePhonesDrawTheirBarsAndScreens)
{
    auto* phone = Make<TWireIPhone>("IPhone");
    // The snapping rectangle's top lies 20 below unless full screen.
    EXPECT_EQ(phone->GetSnapAlignInnerRect().top(), phone->LocalRect().top() + 20);
    phone->SetIsFullScreen(true);
    EXPECT_EQ(phone->GetSnapAlignInnerRect().top(), phone->LocalRect().top());
    phone->SetIsFullScreen(false);
    const QRectF screen = phone->GetContentRect();
    EXPECT_EQ(screen, QRectF(30, 87, 342, 522));
    QImage img = PaintKind(phone);
    EXPECT_EQ(img.pixel(200, 87 + 100), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(35, 87 + 10), qRgb(0, 0, 0)); // the status bar, its text and glyphs on black
    TPhoneStatus dark;
    dark.PhoneType = TPhoneStatus::PtAllBlack;
    phone->SetPhoneStatus(&dark);
    img = PaintKind(phone);
    EXPECT_EQ(img.pixel(200, 87 + 100), qRgb(0x3F, 0x3F, 0x3F));
    // Stored, read back and written unchanged.
    TKindXml xml(phone);
    EXPECT_STREQ(xml.Value("phoneType"), "PtAllBlack");
    auto* back = Make<TWireIPhone>("IPhone");
    back->XMLToProperty(xml.Node);
    EXPECT_EQ(back->PhoneType(), TPhoneStatus::PtAllBlack);
    EXPECT_EQ(PaintKind(back).pixel(200, 87 + 100), qRgb(0x3F, 0x3F, 0x3F));
    // Transparent: the screen is not filled.
    back->SetPhoneType(TPhoneStatus::PtAllWhite);
    back->SetTransparent(true);
    img = PaintKind(back);
    EXPECT_EQ(qAlpha(img.pixel(200, 87 + 100)), 0);
    // Top bar line: the line picture at (40 - 1) below the status bar.
    back->SetTransparent(false);
    back->SetPhoneType(TPhoneStatus::PtTopOnly);
    img = PaintKind(back);
    EXPECT_EQ(img.pixel(200, 87 + 20 + 39), qRgb(0x66, 0x66, 0x66));
}

TEST_F(ShellKindFixture, KeysRoundTripAndDefaultsAreLeftOut)
{
    const TWirePlatform w = TWirePlatform::WtWeb;
    const std::vector<TKindCase> cases = {
        {"IPad2", w, {{"direction", "SmHori"}}, {"direction", "color", "borderColor"}},
        {"TabletPC2", w, {{"direction", "SmHori"}, {"color", "4278190335"}}, {"direction", "color"}},
        {"IPhone2", w, {{"isTransparent", "True"}, {"fullScreen", "True"}, {"direction", "SmHori"}},
         {"isTransparent", "fullScreen", "direction"}},
        {"Android", w, {{"isTransparent", "True"}, {"borderColor", "4294901760"}}, {"isTransparent", "borderColor"}},
        {"IPad", w, {{"direction", "SmHori"}}, {"direction"}},
        {"TabletPC", w, {{"direction", "SmHori"}}, {"direction"}},
        {"IPhone", w, {{"phoneType", "PtTopAndBottom"}, {"isTransparent", "True"}, {"fullScreen", "True"}},
         {"phoneType", "isTransparent", "fullScreen", "direction"}},
        {"Phone", w, {{"phoneType", "PtAllBlack"}, {"direction", "SmHori"}}, {"phoneType", "direction"}},
    };
    for (const TKindCase& c : cases)
        ExpectKeysRoundTrip(c, 702);
    // Reading a direction applies it without turning the stored size; unknown names lie,
    // an unknown phone type is all white.
    auto* phone = Make<TWireAndroidPhone>("Phone");
    TKindXml xml;
    FillKindElement(xml, {{"direction", "Diagonal"}, {"phoneType", "PtStriped"}}, 400);
    phone->XMLToProperty(xml.Node);
    EXPECT_EQ(phone->Direction(), TDirection::SmHori);
    EXPECT_EQ(phone->Size(), QSizeF(200, 400));
    EXPECT_EQ(phone->PhoneType(), TPhoneStatus::PtAllWhite);
    auto* pad = Make<TWireVectorIPad>("IPad2");
    TKindXml lying;
    FillKindElement(lying, {{"direction", "SmHori"}}, 491);
    pad->XMLToProperty(lying.Node);
    EXPECT_EQ(pad->Size(), QSizeF(200, 491));
    EXPECT_EQ(pad->ShellBox()->Direction(), TDirection::SmHori);
}

TEST(DeviceShellPage, EveryShellPaintsOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    QString page = QStringLiteral("<c>");
    page += KindPageControl("A", "IPad2", 10, 10, 245, 351, 0, "");
    page += KindPageControl("B", "TabletPC2", 270, 10, 260, 351, 1, "");
    page += KindPageControl("C", "IPhone2", 540, 10, 170, 351, 2, "");
    page += KindPageControl("D", "Android", 720, 10, 351, 172, 3, "<direction>SmHori</direction>");
    page += KindPageControl("E", "IPad", 10, 380, 268, 351, 4, "");
    page += KindPageControl("F", "TabletPC", 290, 380, 268, 351, 5, "");
    page += KindPageControl("G", "IPhone", 570, 380, 200, 351, 6, "<phoneType>PtAllBlack</phoneType>");
    page += KindPageControl("H", "Phone", 780, 380, 351, 200, 7, "<direction>SmHori</direction>");
    page += QStringLiteral("</c>");
    for (const TKindTestPlatform& pf : KindTestPlatforms) {
        SCOPED_TRACE(pf.Name);
        std::string failure;
        const QImage img = PaintGroupXmlOnWorker(page, pf.Platform, QSize(1140, 740), true, failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/shellkinds-page-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(pf.Name)));
        // Vector shells: the body's colour near the top edge, a white screen in the middle.
        for (const QPoint& body : {QPoint(130, 18), QPoint(400, 18), QPoint(625, 16), QPoint(725, 95)})
            EXPECT_TRUE(NearbyColor(img, body, QColor(0xF8, 0xF9, 0xF9), 1, 6)) << body.x();
        for (const QPoint& screen : {QPoint(130, 185), QPoint(400, 185), QPoint(625, 185), QPoint(895, 95)})
            EXPECT_EQ(img.pixel(screen), qRgb(255, 255, 255)) << screen.x();
        // Picture shells: the device outline and the screens; the black phone's dark screen.
        EXPECT_EQ(img.pixel(10 + 134, 380 + 175), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(570 + 100, 380 + 200), qRgb(0x3F, 0x3F, 0x3F));
        EXPECT_LT(CountPixels(img.copy(780, 380, 351, 200), qRgb(255, 255, 255)), 351 * 200);
        EXPECT_LT(CountPixels(img.copy(290, 380, 268, 351), qRgb(255, 255, 255)), 268 * 351);
    }
}
