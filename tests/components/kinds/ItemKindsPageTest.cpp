// A page holding one of every list, menu, bar, bread-crumb, hot spot, link, tooltip, modal
// screen, alert and progress kind, read from XML and painted on a worker thread (as the
// quick previews do), on every platform; the images are kept as test artefacts.
#include "InputKindsTestSupport.h"

#include "Libs/KvLib/UGlobalTypes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <exception>
#include <string>
#include <thread>

namespace {
constexpr const char* kBlueText = "4278190335";
constexpr const char* kRedText = "4294901760";
constexpr const char* kGreenText = "4278255360";

QString ItemKindsPage()
{
    const QString blue = QLatin1String(kBlueText), red = QLatin1String(kRedText), green = QLatin1String(kGreenText);
    QString page = QStringLiteral("<c>");
    page += KindPageControl("L", "List", 10, 10, 150, 100, 0,
                            "<itemHeight>25</itemHeight><selectedIndex>1</selectedIndex><selectedColor>" + blue
                                + "</selectedColor><borderColor>" + red + "</borderColor>");
    page += KindPageControl("M", "Menu", 200, 10, 150, 100, 1, "<itemHeight>25</itemHeight>");
    page += KindPageControl("B", "MenuBar", 10, 130, 300, 30, 2, "<borderColor>" + red + "</borderColor>");
    page += KindPageControl("K", "LinkBar", 10, 180, 200, 20, 3, "");
    page += KindPageControl("T", "ButtonBar", 330, 130, 240, 30, 4,
                            "<selectedIndex>1</selectedIndex><selectedColor>" + blue + "</selectedColor>");
    page += KindPageControl("C", "BreadCrumbs", 10, 220, 300, 20, 5, "");
    page += KindPageControl("H", "HotSpot", 400, 10, 40, 40, 6, "");
    page += KindPageControl("N", "Link", 400, 60, 60, 20, 7, "<text>Link</text>");
    page += KindPageControl("P", "ToolTip", 620, 245, 120, 50, 8, "<color>" + green + "</color>");
    page += KindPageControl("S", "ModalScreen", 600, 10, 100, 80, 9, "");
    page += KindPageControl("A", "Alert", 600, 100, 200, 130, 10, "<selection>MBYes</selection>");
    page += KindPageControl("G", "ProgressBar", 10, 260, 200, 20, 11,
                            "<progress>50</progress><indicatorColor>" + blue + "</indicatorColor><borderColor>" + red
                                + "</borderColor>");
    page += KindPageControl("R", "CircleProgressBar", 250, 260, 60, 60, 12,
                            "<value>25</value><indicatorColor>" + blue + "</indicatorColor>");
    page += KindPageControl("U", "NumericStepper", 10, 340, 100, 24, 13, "<borderColor>" + red + "</borderColor>");
    page += KindPageControl("D", "DateTimePicker", 130, 340, 160, 30, 14, "<borderColor>" + red + "</borderColor>");
    page += KindPageControl("O", "ColorPicker", 320, 340, 24, 24, 15, "");
    page += KindPageControl("F", "Search", 360, 340, 150, 30, 16, "<borderColor>" + red + "</borderColor>");
    page += KindPageControl("Y", "SiteMap", 10, 420, 100, 100, 17, "");
    return page + QStringLiteral("</c>");
}

struct TItemPageResult {
    QImage Image;
    int Count = 0;
    std::string Failure;
};

TItemPageResult PaintItemPageOnWorker(TWirePlatform APlatform)
{
    TItemPageResult result;
    std::thread worker([&] {
        try {
            KindPageLayer layer(APlatform);
            layer.Preview = true;
            layer.Root->SetSize(QSizeF(820, 720));
            layer.Root->CreateComItemsByXMLStr(ItemKindsPage(), nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual,
                                               false);
            result.Count = layer.Root->Count();
            result.Image = QImage(820, 720, QImage::Format_ARGB32_Premultiplied);
            result.Image.fill(Qt::white);
            QPainter p(&result.Image);
            PaintItemTree(p, layer.Root.get());
        } catch (const std::exception& e) {
            result.Failure = e.what();
        }
    });
    worker.join();
    return result;
}

int PixelsNear(const QImage& AImage, const QRect& AArea, QRgb AColor, int ATolerance)
{
    return CountPixels(AImage.copy(AArea), AColor | 0xFF000000u, ATolerance);
}
} // namespace

TEST(ItemKindsPage, EveryKindPaintsOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    const QRgb blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), white = qRgb(255, 255, 255);
    const QRgb selected = qRgb(0x41, 0xC7, 0xDB), grey = qRgb(0x66, 0x66, 0x66), light = qRgb(0xCC, 0xCC, 0xCC);
    for (const TKindTestPlatform& pf : KindTestPlatforms) {
        SCOPED_TRACE(pf.Name);
        const TItemPageResult r = PaintItemPageOnWorker(pf.Platform);
        ASSERT_TRUE(r.Failure.empty()) << r.Failure;
        ASSERT_EQ(r.Count, 18);
        const QImage& img = r.Image;
        img.save(QStringLiteral("%1/itemkinds-page-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(pf.Name)));
        // List: red border, the second row's band in the selected colour, white first row.
        EXPECT_EQ(img.pixel(10, 60), red);
        EXPECT_EQ(img.pixel(159, 60), red);
        EXPECT_EQ(img.pixel(150, 11 + 25 + 12), blue);
        EXPECT_EQ(img.pixel(150, 11 + 12), white);
        // Menu: first row selected, grey separator under the third row.
        EXPECT_EQ(img.pixel(345, 10 + 12), selected);
        EXPECT_GT(PixelsNear(img, QRect(205, 10 + 75, 140, 3), grey, 0), 130); // one line across the row
        EXPECT_EQ(img.pixel(200, 40), grey);
        // Menu bar: red border, first item selected.
        EXPECT_EQ(img.pixel(10, 145), red);
        EXPECT_EQ(img.pixel(13, 145), selected);
        // Link bar: text in its colour and grey separator bars.
        EXPECT_GT(PixelsNear(img, QRect(10, 180, 200, 20), qRgb(0x08, 0x53, 0x94), 60), 5);
        EXPECT_GT(PixelsNear(img, QRect(10, 180, 200, 20), grey, 0), 3);
        // Button bar: the second button filled blue, grey outline at the left.
        EXPECT_EQ(img.pixel(330 + 100, 133), blue);
        EXPECT_EQ(img.pixel(330, 145), grey);
        // Bread crumbs: coloured links and a black last crumb.
        EXPECT_GT(PixelsNear(img, QRect(10, 220, 300, 20), qRgb(0x25, 0x6B, 0xA9), 60), 5);
        EXPECT_GT(PixelsNear(img, QRect(10, 220, 300, 20), qRgb(0, 0, 0), 60), 5);
        // Hot spot: nothing at all in a preview.
        EXPECT_EQ(PixelsNear(img, QRect(400, 10, 40, 40), white, 0), 40 * 40);
        // Link: underlined text in the link colour.
        EXPECT_GT(PixelsNear(img, QRect(400, 60, 60, 20), qRgb(0x0E, 0x6C, 0x9C), 60), 5);
        // Tooltip: green body, page white beside the tip, green inside the tip.
        EXPECT_EQ(img.pixel(680, 255), green);
        EXPECT_EQ(img.pixel(720, 292), white);
        EXPECT_EQ(img.pixel(642, 288), green);
        // Modal screen: 40 % black over white.
        EXPECT_EQ(PixelsNear(img, QRect(640, 40, 10, 10), qRgb(153, 153, 153), 2), 100);
        // Alert: grey frame, light left button outline, dark (selected) right button outline.
        EXPECT_EQ(img.pixel(600, 165), grey);
        EXPECT_EQ(img.pixel(605, 210), light);
        EXPECT_EQ(img.pixel(705, 210), grey);
        // Progress bar: red border, blue up to half, white track after it.
        EXPECT_EQ(img.pixel(10, 270), red);
        EXPECT_EQ(img.pixel(60, 270), blue);
        EXPECT_EQ(img.pixel(160, 270), white);
        // Circle: the first quarter blue, the bottom of the ring in the track grey.
        EXPECT_EQ(img.pixel(250 + 49, 260 + 11), blue);
        EXPECT_EQ(img.pixel(250 + 30, 260 + 57), qRgb(0xDD, 0xDD, 0xDD));
        // Numeric stepper: red border, grey arrows at the right.
        EXPECT_EQ(img.pixel(10, 352), red);
        EXPECT_EQ(img.pixel(100, 350), grey);
        // Date-time picker: red field border and the calendar picture in its box.
        EXPECT_EQ(img.pixel(130, 355), red);
        EXPECT_LT(PixelsNear(img, QRect(262, 342, 26, 26), white, 0), 26 * 26);
        // Colour picker: grey outline round the blue swatch.
        EXPECT_EQ(img.pixel(320, 352), grey);
        EXPECT_EQ(img.pixel(330, 350), qRgb(0x2B, 0x78, 0xE4));
        // Search box: red rounded border and the magnifier at the left.
        EXPECT_EQ(img.pixel(435, 340), red);
        EXPECT_GT(340 - PixelsNear(img, QRect(368, 347, 16, 16), white, 0), 5);
        // Site map: the root box's grey top edge, white inside, and the boxes of the
        // second level 50 pixels below the first level.
        EXPECT_GT(PixelsNear(img, QRect(10, 420, 800, 1), grey, 0), 59);
        EXPECT_GT(PixelsNear(img, QRect(10, 421, 800, 1), white, 0), 700);
        EXPECT_GT(PixelsNear(img, QRect(10, 420 + 100, 800, 1), grey, 0), 4 * 59);
    }
}
