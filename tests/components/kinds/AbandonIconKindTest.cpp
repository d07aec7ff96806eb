// The old icon kinds (icon button, alarm icon, avatar): sizes and defaults, bitmap icons
// only, the drawing parts and their places, the stored keys, and a page of them painted on
// a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireAbandonIcons.h"

#include <gtest/gtest.h>

namespace {
class AbandonIconFixture : public KindPageFixture<TWirePlatform::WtWeb> {
protected:
    static QImage Painted(TWireComponent* ACom)
    {
        PaintKind(ACom);
        return PaintKind(ACom);
    }
    static void MakeCorner(TIconAssetData& AAsset)
    {
        AAsset.SetID(QStringLiteral("corner.png"));
        AAsset.SetBitmap(CornerPixelBitmap());
    }
};
} // namespace

TEST_F(AbandonIconFixture, KindsAreMadeWithTheirSizesAndTakeBitmapIconsOnly)
{
    for (const char* type : {"IconButton", "AlarmIcon", "Webcam"})
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(type))) << type;
    auto* button = Make<TWireIconButton>("IconButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Size(), QSizeF(24, 24));
    EXPECT_TRUE(button->BorderVisible());
    EXPECT_EQ(button->IconColor(), 0xFF444444u);
    EXPECT_EQ(button->SizeModes(), TComSizeModes());
    auto* alarm = Make<TWireAlarmIcon>("AlarmIcon");
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->Size(), QSizeF(28, 28));
    auto* avatar = Make<TWireAvatar>("Webcam");
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->Size(), QSizeF(200, 180));

    // A glyph is refused quietly; a bitmap icon is taken and turns back to no turn.
    TIconAssetData asset;
    MakeCorner(asset);
    button->SetRotationAngle(TRotationAngle::TdNinety);
    button->SetIconData(&asset);
    EXPECT_EQ(button->RotationAngle(), TRotationAngle::TdZero);
    TSvgAssetData glyph;
    glyph.SetFontName(QStringLiteral("tvFix"));
    glyph.SetFontCode(0xE900);
    for (TWireAbandonIconBase* com : {static_cast<TWireAbandonIconBase*>(button), static_cast<TWireAbandonIconBase*>(alarm)}) {
        EXPECT_NO_THROW(com->SetSvgData(&glyph));
    }
    EXPECT_EQ(button->IconData().GetID(), QStringLiteral("corner.png"));
    // No icon: the catalogue's picture is drawn again, in the icon colour.
    button->SetIconData(nullptr);
    EXPECT_TRUE(button->IconData().IsEmpty());
    Painted(button);
    ASSERT_FALSE(button->DrawingBmp().isNull());
    bool grey = false;
    const QImage drawing = button->DrawingBmp();
    for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x)
            grey = grey || (qAlpha(drawing.pixel(x, y)) == 255 && (drawing.pixel(x, y) & 0xFFFFFF) == 0x444444);
    EXPECT_TRUE(grey);
}

TEST_F(AbandonIconFixture, TheIconButtonInsetsItsIconAndThickensItsBorderPast48)
{
    auto* button = Make<TWireIconButton>("IconButton");
    button->SetIconBorderMode(TWireIconButtonStyle::ISRectangle);
    button->SetColor(0xFFFFFFFF);
    button->SetBorderColor(0xFF0000FF);
    TIconAssetData asset;
    asset.SetID(QStringLiteral("red.png"));
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::black);
    asset.SetBitmap(red);
    button->SetIconData(&asset);
    button->SetIconColor(0xFFFF0000);
    button->SetSize(QSizeF(40, 40));
    QImage img = Painted(button);
    // Border 1 wide, icon in the square inset by 8.
    EXPECT_TRUE(IsNearColor(img.pixel(20, 0), Qt::blue, 30));
    EXPECT_TRUE(IsNearColor(img.pixel(20, 1), Qt::white, 30));
    EXPECT_TRUE(IsNearColor(img.pixel(7, 20), Qt::white, 30));
    EXPECT_TRUE(IsNearColor(img.pixel(9, 20), Qt::red, 30));
    EXPECT_TRUE(IsNearColor(img.pixel(30, 20), Qt::red, 30));
    EXPECT_TRUE(IsNearColor(img.pixel(32, 20), Qt::white, 30));
    button->SetSize(QSizeF(50, 50));
    img = Painted(button);
    EXPECT_TRUE(IsNearColor(img.pixel(25, 1), Qt::blue, 30));
    EXPECT_TRUE(IsNearColor(img.pixel(25, 2), Qt::white, 30));
}

TEST_F(AbandonIconFixture, BitmapsAreTurnedThenMirrored)
{
    struct TCase {
        const char* Name;
        TRotationAngle Angle;
        bool H;
        QPoint Opaque;
    } cases[] = {
        {"as is", TRotationAngle::TdZero, false, {0, 0}},
        // Turned by 90 degrees the corner goes to the top right of the 2 x 3 bitmap; mirrored, back to the left.
        {"turned", TRotationAngle::TdNinety, false, {1, 0}},
        {"turned then mirrored", TRotationAngle::TdNinety, true, {0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* button = Make<TWireIconButton>("IconButton");
        TIconAssetData asset;
    MakeCorner(asset);
        button->SetIconData(&asset);
        button->SetRotationAngle(c.Angle);
        button->SetFlipHorizontal(c.H);
        Painted(button);
        const QImage d = button->DrawingBmp();
        ASSERT_FALSE(d.isNull());
        EXPECT_EQ(qAlpha(d.pixel(c.Opaque)), 255);
        int opaque = 0;
        for (int y = 0; y < d.height(); ++y)
            for (int x = 0; x < d.width(); ++x)
                opaque += qAlpha(d.pixel(x, y)) == 255;
        EXPECT_EQ(opaque, 1);
    }
}

TEST_F(AbandonIconFixture, TheAlarmIconPlacesBadgeFrameAndIcon)
{
    const QSizeF size(70, 70);
    EXPECT_EQ(TWireAlarmIcon::BadgeRect(size), QRectF(50, 0, 20, 20));
    EXPECT_EQ(TWireAlarmIcon::FrameRect(size).top(), 10);
    EXPECT_EQ(TWireAlarmIcon::FrameRect(size), QRectF(0, 10, 60, 60));
    EXPECT_EQ(TWireAlarmIcon::IconRect(size), QRectF(12, 22, 36, 36));
    // Too small for 12 on each side: 4.
    EXPECT_EQ(TWireAlarmIcon::IconRect(QSizeF(28, 28)), TWireAlarmIcon::FrameRect(QSizeF(28, 28)).adjusted(4, 4, -4, -4));
}

TEST_F(AbandonIconFixture, StoredKeysRoundTrip)
{
    auto* button = Make<TWireIconButton>("IconButton");
    TKindXml fresh(button);
    for (const char* key : {"size", "iconColor", "rotationAngle", "FlipHorizontal", "FlipVertical"})
        EXPECT_EQ(fresh.Value(key), nullptr) << key;
    // The defaults name no style value, so the style is always written.
    EXPECT_STREQ(fresh.Value("buttonStyle"), "ISCircle");
    TIconAssetData asset;
    MakeCorner(asset);
    asset.SetURL(QStringLiteral("/tmp/corner.png"));
    button->SetIconData(&asset);
    button->SetRotationAngle(TRotationAngle::TdOneHundredEighty);
    button->SetFlipVertical(true);
    button->SetIconBorderMode(TWireIconButtonStyle::ISRoundRectangle);
    button->SetIconColor(0xFF00FF00);
    TRange size(48, 8, 128, 2);
    button->SetIconSize(&size);
    TKindXml xml(button);
    EXPECT_STREQ(xml.Value("size"), "48");
    EXPECT_STREQ(xml.Value("buttonStyle"), "ISRoundRectangle");
    EXPECT_STREQ(xml.Value("rotationAngle"), "TdOneHundredEighty");
    EXPECT_STREQ(xml.Value("FlipVertical"), "True");
    EXPECT_STREQ(xml.Value("URL"), "/tmp/corner.png");
    EXPECT_STREQ(xml.Node.child("icon").child("ID").text().get(), "corner.png");

    // The stored size goes to the icon size only: width and height stay as stored.
    xml.Node.attribute("w").set_value(30);
    xml.Node.attribute("h").set_value(30);
    auto* back = Make<TWireIconButton>("IconButton");
    back->XMLToProperty(xml.Node);
    EXPECT_EQ(back->IconSize()->Value(), 48);
    EXPECT_EQ(back->Size(), QSizeF(30, 30));
    EXPECT_EQ(back->IconBorderMode(), TWireIconButtonStyle::ISRoundRectangle);
    EXPECT_EQ(back->IconColor(), 0xFF00FF00u);
    EXPECT_EQ(back->RotationAngle(), TRotationAngle::TdOneHundredEighty);
    EXPECT_TRUE(back->FlipVertical());
    EXPECT_EQ(back->IconData().GetID(), QStringLiteral("corner.png"));
    // Values that are no values read as the defaults.
    xml.Set("size", "big");
    xml.Set("buttonStyle", "buttonStyle");
    back->XMLToProperty(xml.Node);
    EXPECT_EQ(back->IconSize()->Value(), 32);
    EXPECT_EQ(back->IconBorderMode(), TWireIconButtonStyle::ISCircle);

    auto* alarm = Make<TWireAlarmIcon>("AlarmIcon");
    TRange alarmSize(60, 48, 96, 4);
    alarm->SetAlarmSize(&alarmSize);
    TKindXml alarmXml(alarm);
    auto* alarmBack = Make<TWireAlarmIcon>("AlarmIcon");
    alarmBack->XMLToProperty(alarmXml.Node);
    EXPECT_EQ(alarmBack->Size(), QSizeF(60, 60));
}

TEST_F(AbandonIconFixture, PaintedOnAWorkerThreadOnEveryPlatform)
{
    const char* page = R"(<controls>
      <control controlID="A" controlTypeID="IconButton" x="10" y="10" w="40" h="40" zOrder="0"></control>
      <control controlID="B" controlTypeID="AlarmIcon" x="60" y="10" w="60" h="60" zOrder="1"><Size>60</Size></control>
      <control controlID="C" controlTypeID="Webcam" x="130" y="10" w="200" h="180" zOrder="2"></control>
    </controls>)";
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, p.Platform, QSize(340, 200), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        // Something of each is drawn.
        for (const QRect r : {QRect(10, 10, 40, 40), QRect(60, 10, 60, 60), QRect(130, 10, 200, 180)}) {
            int inked = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    inked += qGray(img.pixel(x, y)) < 200;
            EXPECT_GT(inked, 10) << r.x();
        }
    }
}
