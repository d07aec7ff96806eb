// The old icon kinds (icon button, icon label, alarm icon, avatar): sizes and defaults,
// bitmap icons only, the drawing parts and their places, the stored keys, and a page of them painted on
// a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireAbandonIcons.h"

#include <gtest/gtest.h>

namespace {
// Puts the components on a web page and adds two helpers: one that returns a picture only after
// the size has settled, and one that gives an icon whose turns and mirrors can be told apart.
class AbandonIconFixture : public KindPageFixture<TWirePlatform::WtWeb> {
protected:
    // Paints twice and returns the second picture. The icon label measures itself during its first
    // paint, so that picture may still have the old size.
    static QImage Painted(TWireComponent* ACom)
    {
        PaintKind(ACom);
        return PaintKind(ACom);
    }
    // The bitmap has one opaque pixel, at the top left, so its place after painting shows which
    // turn and mirror were applied. The ID lets a test see later which icon a component holds.
    static void MakeCorner(TIconAssetData& AAsset)
    {
        AAsset.SetID(QStringLiteral("corner.png"));
        AAsset.SetBitmap(CornerPixelBitmap());
    }
};

TEST_F(AbandonIconFixture, KindsAreMadeWithTheirSizesAndTakeBitmapIconsOnly)
{
    // The avatar is made under the type ID "Webcam". The icon label is only looked up here; its
    // defaults have their own test further down.
    for (const char* type : {"IconButton", "IconLabel", "AlarmIcon", "Webcam"})
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(type))) << type;
    auto* button = Make<TWireIconButton>("IconButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Size(), QSizeF(24, 24));
    EXPECT_TRUE(button->BorderVisible());
    EXPECT_EQ(button->IconColor(), 0xFF444444u);
    // The set built by default is empty, so neither SmHori nor SmVert may be present.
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
    // The angle is set before the icon on purpose, because taking a bitmap resets it to TdZero.
    // Tests that want a turned button icon set the angle after SetIconData.
    button->SetRotationAngle(TRotationAngle::TdNinety);
    button->SetIconData(&asset);
    EXPECT_EQ(button->RotationAngle(), TRotationAngle::TdZero);
    TSvgAssetData glyph;
    glyph.SetFontName(QStringLiteral("tvFix"));
    glyph.SetFontCode(0xE900);
    // The casts give both entries one type, so the call goes through the shared base class. The
    // alarm icon has no icon of its own at this point.
    for (TWireAbandonIconBase* com : {static_cast<TWireAbandonIconBase*>(button), static_cast<TWireAbandonIconBase*>(alarm)}) {
        EXPECT_NO_THROW(com->SetSvgData(&glyph));
    }
    // The bitmap's ID is still there, so the refused glyph neither replaced nor cleared the icon.
    EXPECT_EQ(button->IconData().GetID(), QStringLiteral("corner.png"));
    // No icon: the catalogue's picture is drawn again, in the icon colour.
    button->SetIconData(nullptr);
    EXPECT_TRUE(button->IconData().IsEmpty());
    // The drawing is examined only after a paint with the icon removed, so it can't be the corner
    // bitmap from before.
    Painted(button);
    ASSERT_FALSE(button->DrawingBmp().isNull());
    bool grey = false;
    const QImage drawing = button->DrawingBmp();
    // Edge pixels may be partly transparent, so only fully opaque ones count, and the mask drops
    // the alpha before the colour is compared. One pixel of exactly 0x444444, the default icon
    // colour, is enough.
    for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x)
            grey = grey || (qAlpha(drawing.pixel(x, y)) == 255 && (drawing.pixel(x, y) & 0xFFFFFF) == 0x444444);
    EXPECT_TRUE(grey);
}

// Paints at 40 and at 50, one size on each side of 48. Fill, border and icon have clearly
// different colours, so each probed pixel tells which part covers it.
TEST_F(AbandonIconFixture, TheIconButtonInsetsItsIconAndThickensItsBorderPast48)
{
    auto* button = Make<TWireIconButton>("IconButton");
    button->SetIconBorderMode(TWireIconButtonStyle::ISRectangle);
    button->SetColor(0xFFFFFFFF);
    button->SetBorderColor(0xFF0000FF);
    TIconAssetData asset;
    asset.SetID(QStringLiteral("red.png"));
    QImage red(4, 4, QImage::Format_ARGB32);
    // Despite its name the bitmap is black. The red expected below comes from SetIconColor alone,
    // so the probes also show that the icon is recoloured.
    red.fill(Qt::black);
    asset.SetBitmap(red);
    button->SetIconData(&asset);
    button->SetIconColor(0xFFFF0000);
    // With an inset of 8 the icon is 40 - 2 x 8 = 24 wide and covers columns 8 to 31. The probes
    // at 7 and 32 lie just outside it, those at 9 and 30 just inside, and the edge columns
    // themselves, where scaling may blend colours, are left alone.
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
    // Row 1 was white at size 40 and is blue now, while row 2 is white: the border has become
    // exactly 2 wide.
    EXPECT_TRUE(IsNearColor(img.pixel(25, 1), Qt::blue, 30));
    EXPECT_TRUE(IsNearColor(img.pixel(25, 2), Qt::white, 30));
}

// Each case names the one pixel that must be opaque in the finished drawing, which fixes both the
// direction of the turn and the order of the two steps.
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
        // A new button for each case keeps the angle and mirror of the previous one from carrying
        // over.
        auto* button = Make<TWireIconButton>("IconButton");
        TIconAssetData asset;
    MakeCorner(asset);
        button->SetIconData(&asset);
        button->SetRotationAngle(c.Angle);
        // The last case depends on the order. Turning the 3 x 2 bitmap first moves the corner from
        // (0, 0) to (1, 0), and mirroring the 2 wide result brings it to (0, 0). Mirroring first
        // would give (2, 0) and then, after the turn, (1, 2).
        button->SetFlipHorizontal(c.H);
        Painted(button);
        const QImage d = button->DrawingBmp();
        ASSERT_FALSE(d.isNull());
        EXPECT_EQ(qAlpha(d.pixel(c.Opaque)), 255);
        int opaque = 0;
        // Counting the opaque pixels rules out a drawing that is filled all over, which would pass
        // the check of the single point above.
        for (int y = 0; y < d.height(); ++y)
            for (int x = 0; x < d.width(); ++x)
                opaque += qAlpha(d.pixel(x, y)) == 255;
        EXPECT_EQ(opaque, 1);
    }
}

// The places are static functions of the size alone, so they are checked without a component. At
// 70 the badge is the 20 x 20 square at the top right. The frame gives up half a badge, 10, at the
// top and at the right, so its top right corner (60, 10) is the badge's centre. The icon is the
// frame less 12 on each side: 60 - 24 = 36.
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
    // Written before anything is changed: a null value means the key is absent, as it must be for
    // properties still at their defaults.
    TKindXml fresh(button);
    for (const char* key : {"size", "iconColor", "rotationAngle", "FlipHorizontal", "FlipVertical"})
        EXPECT_EQ(fresh.Value(key), nullptr) << key;
    // The defaults name no style value, so the style is always written.
    EXPECT_STREQ(fresh.Value("buttonStyle"), "ISCircle");
    TIconAssetData asset;
    MakeCorner(asset);
    asset.SetURL(QStringLiteral("/tmp/corner.png"));
    button->SetIconData(&asset);
    // Set after the icon, since SetIconData would turn the button back to TdZero.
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
    // The ID is nested in an "icon" element of its own, whereas the URL is a key directly under
    // the control.
    EXPECT_STREQ(xml.Node.child("icon").child("ID").text().get(), "corner.png");

    // The stored size goes to the icon size only: width and height stay as stored.
    xml.Node.attribute("w").set_value(30);
    // 30 differs from the stored icon size of 48, so the checks below can tell which of the two
    // set the component's size.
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
    // The same button is read again while it holds 48 and ISRoundRectangle. Getting 32 and
    // ISCircle shows that unreadable values replace the old ones instead of leaving them.
    back->XMLToProperty(xml.Node);
    EXPECT_EQ(back->IconSize()->Value(), 32);
    EXPECT_EQ(back->IconBorderMode(), TWireIconButtonStyle::ISCircle);

    // The alarm icon's key is "Size" with a capital, the button's is "size". XML names are case
    // sensitive, so the two must not be swapped.
    auto* alarm = Make<TWireAlarmIcon>("AlarmIcon");
    TRange alarmSize(60, 48, 96, 4);
    alarm->SetAlarmSize(&alarmSize);
    TKindXml alarmXml(alarm);
    auto* alarmBack = Make<TWireAlarmIcon>("AlarmIcon");
    alarmBack->XMLToProperty(alarmXml.Node);
    EXPECT_EQ(alarmBack->Size(), QSizeF(60, 60));
    // Width and height follow the size even when the element has none or a bad one.
    alarmXml.Node.remove_child("Size");
    alarmXml.Node.attribute("w").set_value(120);
    alarmXml.Node.attribute("h").set_value(80);
    // Setting the value of a missing attribute does nothing in pugixml. Without this check the
    // next read could pass without having seen a width that disagrees with the size.
    ASSERT_STREQ(alarmXml.Node.attribute("w").value(), "120");
    alarmBack->XMLToProperty(alarmXml.Node);
    EXPECT_EQ(alarmBack->Size(), QSizeF(60, 60));
    alarmXml.Set("Size", "big");
    alarmBack->XMLToProperty(alarmXml.Node);
    EXPECT_EQ(alarmBack->Size(), QSizeF(60, 60));
    EXPECT_EQ(alarmBack->AlarmSize()->Value(), 60);
}

TEST_F(AbandonIconFixture, PaintedOnAWorkerThreadOnEveryPlatform)
{
    // The label D is stored as 1 x 1 on purpose: it has to grow from its icon size of 40. Its icon
    // then spans y 130 to 169, and after a gap of 4 its text starts at 174, which gives the last
    // two rectangles examined below.
    const char* page = R"(<controls>
      <control controlID="A" controlTypeID="IconButton" x="10" y="10" w="40" h="40" zOrder="0"></control>
      <control controlID="B" controlTypeID="AlarmIcon" x="60" y="10" w="60" h="60" zOrder="1"><Size>60</Size></control>
      <control controlID="C" controlTypeID="Webcam" x="130" y="10" w="200" h="180" zOrder="2"></control>
      <control controlID="D" controlTypeID="IconLabel" x="10" y="130" w="1" h="1" zOrder="3"><size>40</size></control>
    </controls>)";
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, p.Platform, QSize(340, 200), failure);
        // The worker reports trouble through this string, and the picture is of no use if it is
        // set, so the test stops here.
        ASSERT_TRUE(failure.empty()) << failure;
        // Something of each is drawn.
        // The icon label measures itself when first painted: its icon and its text.
        for (const QRect r : {QRect(10, 10, 40, 40), QRect(60, 10, 60, 60), QRect(130, 10, 200, 180),
                              QRect(10, 130, 40, 40), QRect(10, 174, 40, 16)}) {
            // Counts pixels darker than 200 in grey. The loops include right() and bottom()
            // because in a QRect these are the last pixels inside, not one past them.
            int inked = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    inked += qGray(img.pixel(x, y)) < 200;
            EXPECT_GT(inked, 10) << r.x();
        }
    }
}

TEST_F(AbandonIconFixture, TheIconLabelStartsWithItsTextAndSizesItselfToIconAndText)
{
    auto* label = Make<TWireIconLabel>("IconLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), QStringLiteral("Text"));
    EXPECT_FALSE(label->BorderVisible());
    EXPECT_EQ(label->SizeModes(), TComSizeModes());
    EXPECT_EQ(label->TextSize(), 14) << "web pages take 14";
    EXPECT_EQ(label->TextDirection(), TWireIconLabelDirection::WiTextBottom);
    EXPECT_EQ(label->IconSize()->Value(), 24);
    // An empty text brings the default text back.
    label->SetText(QStringLiteral("Inbox"));
    // "Inbox" was set first, so the default text has to be restored here and is not merely left
    // over.
    label->SetText(QString());
    EXPECT_EQ(label->Text(), QStringLiteral("Text"));

    // Worked for an icon of 24 with a gap of 4. Beside the icon, the width is 30 + 4 + 24 = 58 and
    // the height the larger of 24 and 16 + 4. Below it, the width is the larger of 24 and 30 + 4 =
    // 34, the height 24 + 4 + 16 = 44, and the icon is centred at (34 - 24) / 2 = 5.
    struct TCase {
        TWireIconLabelDirection Direction;
        QSizeF Size;
        QRectF Icon, Text;
    } cases[] = {
        {TWireIconLabelDirection::WiTextLeft, {58, 24}, {34, 0, 24, 24}, {0, 0, 30, 24}},
        {TWireIconLabelDirection::WiTextRight, {58, 24}, {0, 0, 24, 24}, {28, 0, 30, 24}},
        {TWireIconLabelDirection::WiTextBottom, {34, 44}, {5, 0, 24, 24}, {0, 28, 34, 16}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Direction));
        // Icon 24, padded text 30 wide and 16 high.
        EXPECT_EQ(TWireIconLabel::MeasuredSize(24, c.Direction, 30, 16), c.Size);
        EXPECT_EQ(TWireIconLabel::IconSquare(c.Size, 24, c.Direction), c.Icon);
        EXPECT_EQ(TWireIconLabel::LabelTextRect(c.Size, 24, c.Direction), c.Text);
    }
    // A tall text beside the icon sets the height.
    EXPECT_EQ(TWireIconLabel::MeasuredSize(24, TWireIconLabelDirection::WiTextLeft, 30, 30), QSizeF(58, 34));

    // The component follows its text, direction and icon size once painted.
    label->SetText(QStringLiteral("Inbox"));
    Painted(label);
    const QSizeF bottom = label->Size();
    // The real text height depends on the font, so only a lower bound is checked: icon, gap and at
    // least 10 for the text.
    EXPECT_GE(bottom.height(), 24 + 4 + 10);
    label->SetTextDirection(TWireIconLabelDirection::WiTextRight);
    Painted(label);
    EXPECT_GT(label->Width(), bottom.width());
    // Taking icon and gap from the earlier height leaves the text height, and text beside the icon
    // needs 4 more. With the numbers of the table: 44 - 24 - 4 + 4 = 20, so the icon's 24 wins.
    EXPECT_EQ(label->Height(), std::max(24.0, bottom.height() - 24 - 4 + 4));
    TRange big(40, 8, 128, 2);
    label->SetIconSize(&big);
    Painted(label);
    // The text is still at the right, so the icon of 40, now taller than the text, sets the height
    // alone.
    EXPECT_EQ(label->Height(), 40);
}

TEST_F(AbandonIconFixture, TheIconLabelRecoloursItsIconAndDrawsTheFrameWhenBordered)
{
    auto* label = Make<TWireIconLabel>("IconLabel");
    label->SetText(QStringLiteral("A"));
    TIconAssetData asset;
    asset.SetID(QStringLiteral("black.png"));
    QImage black(4, 4, QImage::Format_ARGB32);
    black.fill(Qt::black);
    asset.SetBitmap(black);
    label->SetIconData(&asset);
    // The label colours its icon through SetColor, where the button uses SetIconColor. The bitmap
    // is solid black, so red can only come from here.
    label->SetColor(0xFFFF0000);
    QImage img = Painted(label);
    // Computed after painting, because the label's size is not settled before then.
    const QRectF icon = TWireIconLabel::IconSquare(label->Size(), 24, TWireIconLabelDirection::WiTextBottom);
    EXPECT_TRUE(IsNearColor(img.pixel(icon.center().toPoint()), Qt::red, 30));
    EXPECT_TRUE(IsNearColor(img.pixel(icon.topLeft().toPoint() + QPoint(1, 1)), Qt::red, 30));
    // With the border the icon shrinks by a tenth of its size on every side.
    label->SetBorderVisible(true);
    img = Painted(label);
    // The icon rectangle is the one from before the border. A tenth of 24 is 2.4, so a point 1
    // pixel inside the old corner is now outside the icon, while the centre stays covered.
    EXPECT_FALSE(IsNearColor(img.pixel(icon.topLeft().toPoint() + QPoint(1, 1)), Qt::red, 30));
    EXPECT_TRUE(IsNearColor(img.pixel(icon.center().toPoint()), Qt::red, 30));

    // A glyph is refused quietly; no icon gives the catalogue picture again.
    TSvgAssetData glyph;
    glyph.SetFontName(QStringLiteral("tvFix"));
    glyph.SetFontCode(0xE900);
    EXPECT_NO_THROW(label->SetSvgData(&glyph));
    EXPECT_EQ(label->IconData().GetID(), QStringLiteral("black.png"));
    label->SetIconData(nullptr);
    EXPECT_TRUE(label->IconData().IsEmpty());
}

TEST_F(AbandonIconFixture, TheIconLabelsKeysRoundTripAndBadValuesReadAsDefaults)
{
    auto* label = Make<TWireIconLabel>("IconLabel");
    TKindXml fresh(label);
    // Unlike the button's style, the text direction has a default that is left out when written.
    for (const char* key : {"iconDirection", "size", "rotationAngle", "FlipHorizontal", "FlipVertical"})
        EXPECT_EQ(fresh.Value(key), nullptr) << key;
    TIconAssetData asset;
    MakeCorner(asset);
    asset.SetURL(QStringLiteral("/tmp/corner.png"));
    label->SetIconData(&asset);
    label->SetRotationAngle(TRotationAngle::TdTwoHundredSeventy);
    label->SetFlipHorizontal(true);
    label->SetTextDirection(TWireIconLabelDirection::WiTextLeft);
    label->SetText(QStringLiteral("Mail"));
    TRange size(48, 8, 128, 2);
    label->SetIconSize(&size);
    TKindXml xml(label);
    EXPECT_STREQ(xml.Value("iconDirection"), "WiTextLeft");
    EXPECT_STREQ(xml.Value("size"), "48");
    EXPECT_STREQ(xml.Value("rotationAngle"), "TdTwoHundredSeventy");
    EXPECT_STREQ(xml.Value("FlipHorizontal"), "True");
    EXPECT_STREQ(xml.Value("URL"), "/tmp/corner.png");
    EXPECT_STREQ(xml.Node.child("icon").child("ID").text().get(), "corner.png");

    auto* back = Make<TWireIconLabel>("IconLabel");
    back->XMLToProperty(xml.Node);
    EXPECT_EQ(back->Text(), QStringLiteral("Mail"));
    EXPECT_EQ(back->TextDirection(), TWireIconLabelDirection::WiTextLeft);
    EXPECT_EQ(back->RotationAngle(), TRotationAngle::TdTwoHundredSeventy);
    EXPECT_TRUE(back->FlipHorizontal());
    EXPECT_FALSE(back->FlipVertical());
    EXPECT_EQ(back->IconData().GetID(), QStringLiteral("corner.png"));
    // A stored size takes the older range: step 4 up to 64.
    EXPECT_EQ(back->IconSize()->Value(), 48);
    EXPECT_EQ(back->IconSize()->Frequency(), 4);
    EXPECT_EQ(back->IconSize()->Max(), 64);
    // Written a second time from the component just read. The narrower range must not alter the
    // stored size; 48 fits it, being a multiple of 4 below 64.
    TKindXml again(back);
    for (const char* key : {"iconDirection", "size", "rotationAngle", "FlipHorizontal", "URL"})
        EXPECT_STREQ(again.Value(key), xml.Value(key)) << key;

    xml.Set("size", "big");
    xml.Set("iconDirection", "WiSideways");
    xml.Set("rotationAngle", "TdSome");
    back->XMLToProperty(xml.Node);
    // An unreadable size gives 32, not the 24 a new label starts with.
    EXPECT_EQ(back->IconSize()->Value(), 32);
    // Names the enumerations lack replace the WiTextLeft and the 270 degree turn held until now.
    EXPECT_EQ(back->TextDirection(), TWireIconLabelDirection::WiTextBottom);
    EXPECT_EQ(back->RotationAngle(), TRotationAngle::TdZero);
}

} // namespace
