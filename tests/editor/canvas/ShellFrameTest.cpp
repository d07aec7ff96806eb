// The device shell around the page: paddings and shell sizes per device, batched picture
// reloads, turned pictures, the grid, and what is painted on each device platform.
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

#include "CanvasTestSupport.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "editor/canvas/UWireShellFrame.h"

namespace {

// A project document with pages of one platform, and a frame on its own (no canvas).
struct ShellFrameFixture {
    explicit ShellFrameFixture(TWirePlatform APlatform) : Params(nullptr), Platform(APlatform)
    {
        EnsureCanvasEnvironment();
        testsupport::LoadFixtureProject(Doc);
        Frame = std::make_unique<TWireShellFrame>(nullptr, &Params, APlatform);
    }
    // The picture loader is static and so shared between frames. Tests hand it lambdas that hold
    // local lists by reference, so it is cleared here; left in place, a frame of a later test
    // could call into a list that no longer exists.
    ~ShellFrameFixture() { TWireShellFrame::SetPictureLoader(nullptr); }

    // An omitted page size is QSize(), which is -1 by -1 in Qt, so measureW and measureH are then
    // written as -1. That differs from a row that passes 0 by 0 on purpose.
    TWirePage* Page(QSize ADefault, QSize APageSize = QSize(),
                    TWireScreenOrientation AOrientation = TWireScreenOrientation::WoPortrait)
    {
        // The last branch takes whatever is not mobile, pad or desktop, so a platform added to the
        // enum would be written as a web page until it gets a branch here.
        const char* platform = Platform == TWirePlatform::WtMobile ? "WtMobile"
            : Platform == TWirePlatform::WtPad                     ? "WtPad"
            : Platform == TWirePlatform::WtDesktop                 ? "WtDesktop"
                                                                   : "WtWeb";
        // Each arg call fills the lowest numbered marker still in the text, so the calls have to
        // stay in the order of %1 to %6.
        const QString xml = QStringLiteral(R"(<wireup version="5.3" minAllowVersion="5.3" ID="P" platform="%1" )"
                                           R"(defaultW="%2" defaultH="%3" measureW="%4" measureH="%5" )"
                                           R"(screenOrientation="%6"><controls/></wireup>)")
                                .arg(QLatin1String(platform))
                                .arg(ADefault.width())
                                .arg(ADefault.height())
                                .arg(APageSize.width())
                                .arg(APageSize.height())
                                .arg(AOrientation == TWireScreenOrientation::WoPortrait ? "WoPortrait" : "WoLandscape");
        TWirePage* page = Doc.AddPage(Doc.MainModule(), QStringLiteral("Shell page"));
        Doc.Store().AddResource(page->GetPath(), xml.toUtf8());
        // Recycling sits between two writes of the same XML, so the last thing stored under the
        // page's path is this XML, whatever recycling does there.
        page->RecyclePage();
        Doc.Store().AddResource(page->GetPath(), xml.toUtf8());
        return page;
    }

    // The frame painted into a transparent picture of its shell size.
    QImage Paint(const char* AArtefact = nullptr) const
    {
        // Rounded up, because shell sizes are often fractions and cutting them would lose the last
        // row or column. A lying Android phone of about 753.5 by 397.3 gets a picture of 754 by
        // 398.
        const QSize size(int(std::ceil(Frame->ShellSize().width())), int(std::ceil(Frame->ShellSize().height())));
        // An image without a size is null and cannot be painted on, so an empty shell still gets
        // one pixel.
        QImage img(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. The checks for an alpha of 0 depend on this fill
        // wherever the frame paints nothing.
        img.fill(Qt::transparent);
        QPainter p(&img);
        Frame->paint(&p, nullptr, nullptr);
        // Painting has to end before the image is saved and returned, since the painter would
        // otherwise still be active on it.
        p.end();
        if (AArtefact)
            img.save(QStringLiteral("%1/shell-frame-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(AArtefact)));
        return img;
    }

    testsupport::TTestDocument Doc;
    TWireWorkerParams Params;
    TWirePlatform Platform;
    // Declared last and so destroyed first, while the Params it was given a pointer to and the
    // document of its page still exist.
    std::unique_ptr<TWireShellFrame> Frame;
};

// Pictures made on request: the top half red, the bottom half blue, the size by name.
QImage TwoToneDevicePicture(const QString& AName)
{
    // The whole pictures are tested for first, and their sizes matter to the checks. The notched
    // phone's 1245 x 2544 is three times its shell of 415 x 848, so a length in that picture is a
    // third as long on the frame.
    QSize size(400, 800);
    if (AName.endsWith(QLatin1String("_whole")))
        size = AName.startsWith(QLatin1String("iphone_x")) ? QSize(1245, 2544) : QSize(756, 1434);
    else if (AName.contains(QLatin1String("center")))
        size = QSize(200, 100);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so the image is no longer being
    // painted on when it is returned.
    QPainter(&img).fillRect(QRect(0, 0, size.width(), size.height() / 2), Qt::red);
    return img;
}

QRgb ShellPixel(const QImage& AImg, double AX, double AY)
{
    // Coordinates are cut, not rounded: 397.9 reads column 397. They must lie inside the image, so
    // callers subtract at least one from a right or bottom edge.
    return AImg.pixel(int(AX), int(AY));
}

} // namespace

TEST(ShellFrame, PaddingsAndShellSizePerDevice)
{
    struct Case {
        const char* name;
        TWirePlatform platform;
        TShellOS os;
        TShellDrawMode mode;
        QSize defaultSize, pageSize;
        TWireScreenOrientation orientation;
        float left, top, right, bottom; // paddings
        double shellW, shellH;
    };
    // Factors from picture pixels to page units, one for each axis. The iOS phone's left border of
    // 48 becomes 48 * 750 / 760, about 47.37. On the iPad only the widths are scaled, by about
    // 0.997; its 162 and 172 stay as they are.
    const double iosKx = 750.0 / 760, iosKy = 1334.0 / 1342;
    const double padK = 1 / ((2048.0 / 1663) / (1536.0 / 1251));
    const double andK = 360.0 / 685, andKy = 640.0 / 1218;
    // The lying phone takes its left and right paddings from the long axis: 117 and 99 scaled by
    // 640 / 1218 give about 61.5 and 52.0, and 640 + 113.5 is the shell's width. The notched phone
    // has fixed paddings, so its shell is 375 + 40 by 812 + 36. A web page with no sizes falls
    // back to 1100 x 6000.
    const Case cases[] = {
        {"notched phone", TWirePlatform::WtMobile, TShellOS::SoIOS, TShellDrawMode::SmNormal, {375, 812}, {}, TWireScreenOrientation::WoPortrait,
         20, 18, 20, 18, 415, 848},
        {"iOS phone", TWirePlatform::WtMobile, TShellOS::SoIOS, TShellDrawMode::SmWireframe, {750, 1334}, {}, TWireScreenOrientation::WoPortrait,
         float(48 * iosKx), float(213 * iosKy), float(44 * iosKx), float(214 * iosKy), 750 + 92 * iosKx, 1334 + 427 * iosKy},
        {"iPad", TWirePlatform::WtPad, TShellOS::SoIOS, TShellDrawMode::SmWireframe, {1536, 2048}, {}, TWireScreenOrientation::WoPortrait,
         float(78 * padK), 162, float(76 * padK), 172, 1536 + 154 * padK, 2048 + 334},
        {"Android phone lying", TWirePlatform::WtMobile, TShellOS::SoAndroid, TShellDrawMode::SmWireframe, {360, 640}, {},
         TWireScreenOrientation::WoLandscape, float(117 * andKy), float(35 * andK), float(99 * andKy), float(36 * andK),
         640 + 216 * andKy, 360 + 71 * andK},
        {"phone without device", TWirePlatform::WtMobile, TShellOS::SoAndroid, TShellDrawMode::SmNone, {360, 640}, {},
         TWireScreenOrientation::WoPortrait, 0, 10, 0, 10, 360, 660},
        {"desktop", TWirePlatform::WtDesktop, TShellOS::SoIOS, TShellDrawMode::SmWireframe, {800, 600}, {800, 600},
         TWireScreenOrientation::WoPortrait, 8, 30, 8, 8, 816, 638},
        {"web without sizes", TWirePlatform::WtWeb, TShellOS::SoIOS, TShellDrawMode::SmWireframe, {0, 0}, {0, 0},
         TWireScreenOrientation::WoPortrait, 0, 0, 0, 0, 1100, 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFrameFixture f(c.platform);
        f.Frame->SetPage(f.Page(c.defaultSize, c.pageSize, c.orientation));
        // Device and look are set after the page, because taking a page can choose the device
        // itself, as it does in preview; the row's values have to come last.
        f.Frame->SetOS(c.os);
        f.Frame->SetDrawMode(c.mode);
        // Read without ApplyShellChanges: the layout has to be current as soon as the setters
        // return, and only the pictures wait for the timer.
        const TBounds& pad = f.Frame->FramePadding();
        EXPECT_NEAR(pad.Left, c.left, 1e-3);
        EXPECT_NEAR(pad.Top, c.top, 1e-3);
        // The right and bottom paddings are kept as the width and height of the bounds, not as
        // edges. A shell's width is therefore content + Left + Width(), for the desktop 800 + 8 +
        // 8 = 816.
        EXPECT_NEAR(pad.Width(), c.right, 1e-3);
        EXPECT_NEAR(pad.Height(), c.bottom, 1e-3);
        EXPECT_NEAR(f.Frame->ShellSize().width(), c.shellW, 1e-2);
        EXPECT_NEAR(f.Frame->ShellSize().height(), c.shellH, 1e-2);
        // The content lies at the paddings, rounded to whole pixels.
        EXPECT_EQ(f.Frame->ContentRect().topLeft(), QPointF(std::nearbyint(c.left), std::nearbyint(c.top)));
    }
}

TEST(ShellFrame, DeviceChangesInARowReloadThePicturesOnceAndSignalOnce)
{
    ShellFrameFixture f(TWirePlatform::WtMobile);
    QStringList loads;
    TWireShellFrame::SetPictureLoader([&](const QString& AName) {
        loads << AName;
        return TwoToneDevicePicture(AName);
    });
    int changes = 0;
    f.Frame->OnShellChange = [&](TWireShellFrame*) { ++changes; };
    f.Frame->SetPage(f.Page({360, 640}));
    // Brings the starting device in place, so that the counts below cover only the changes made
    // after it.
    f.Frame->ApplyShellChanges();
    loads.clear();
    changes = 0;

    f.Frame->SetOS(TShellOS::SoIOS);
    f.Frame->SetDrawMode(TShellDrawMode::SmNormal);
    f.Frame->SetScreenOrientation(TWireScreenOrientation::WoLandscape);
    EXPECT_TRUE(f.Frame->IsShellChangePending());
    EXPECT_TRUE(loads.isEmpty()) << "nothing is reloaded before the timer runs";
    // Called directly in place of the timer's tick, so the test needs no event loop and no
    // waiting.
    f.Frame->ApplyShellChanges();
    // Three changes give one round of loading, with each name once. The landscape orientation does
    // not show in the names: the same pictures are loaded and then turned.
    EXPECT_EQ(loads, (QStringList{"iphone_top_center", "iphone_bottom_center", "iphone_whole"}));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(f.Frame->IsShellChangePending());

    // A tick without a change and with every picture in place does nothing.
    loads.clear();
    f.Frame->ApplyShellChanges();
    EXPECT_TRUE(loads.isEmpty());
    EXPECT_EQ(changes, 1);
    // Setting the same values again reloads nothing either.
    f.Frame->SetOS(TShellOS::SoIOS);
    f.Frame->ApplyShellChanges();
    EXPECT_TRUE(loads.isEmpty());
}

TEST(ShellFrame, PictureNamesFollowDeviceAndLook)
{
    struct Case {
        TWirePlatform platform;
        TShellOS os;
        TShellDrawMode mode;
        QSize defaultSize;
        QStringList names;
    };
    // The normal look adds a whole picture, while the wireframe look has none and marks its names
    // with a suffix. The notched phone has no bottom picture, and its wireframe loads nothing at
    // all. Without a device look, or on the desktop, nothing is loaded either.
    const Case cases[] = {
        {TWirePlatform::WtMobile, TShellOS::SoAndroid, TShellDrawMode::SmWireframe, {360, 640},
         {"android_top_center_wireframe", "android_bottom_center_wireframe"}},
        {TWirePlatform::WtPad, TShellOS::SoAndroid, TShellDrawMode::SmNormal, {800, 1280},
         {"tablet_top_center", "tablet_bottom_center", "tablet_whole"}},
        {TWirePlatform::WtPad, TShellOS::SoIOS, TShellDrawMode::SmWireframe, {768, 1024},
         {"ipad_top_center_wireframe", "ipad_bottom_center_wireframe"}},
        {TWirePlatform::WtMobile, TShellOS::SoIOS, TShellDrawMode::SmNormal, {375, 812}, {"iphone_x_top_center", "iphone_x_whole"}},
        {TWirePlatform::WtMobile, TShellOS::SoIOS, TShellDrawMode::SmWireframe, {414, 896}, {}},
        {TWirePlatform::WtMobile, TShellOS::SoIOS, TShellDrawMode::SmNone, {375, 667}, {}},
        {TWirePlatform::WtDesktop, TShellOS::SoIOS, TShellDrawMode::SmNormal, {800, 600}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(',').toStdString());
        ShellFrameFixture f(c.platform);
        QStringList loads;
        TWireShellFrame::SetPictureLoader([&](const QString& AName) {
            loads << AName;
            return TwoToneDevicePicture(AName);
        });
        f.Frame->SetPage(f.Page(c.defaultSize, c.defaultSize));
        f.Frame->SetOS(c.os);
        f.Frame->SetDrawMode(c.mode);
        // Drops whatever was requested while the frame was being set up, so the list holds just
        // what the apply below asks for, in its order.
        loads.clear();
        // The first row asks for the look a device page already has in the editor and must still
        // load its two pictures here, because no apply has run before.
        f.Frame->ApplyShellChanges();
        EXPECT_EQ(loads, c.names);
    }
}

TEST(ShellFrame, MissingPicturesFallBackToTheOutline)
{
    ShellFrameFixture f(TWirePlatform::WtMobile);
    // A null image is how the loader says that it has no picture of that name.
    TWireShellFrame::SetPictureLoader([](const QString&) { return QImage(); });
    f.Frame->SetPage(f.Page({360, 640}));
    f.Frame->ApplyShellChanges();
    EXPECT_FALSE(f.Frame->HasWholePicture());
    const QImage img = f.Paint();
    // The editor's outline: the fill colour in the border, the page in the content.
    const QRectF content = f.Frame->ContentRect();
    // Halfway between the frame's left edge and the content, clear of both the outline and the
    // page.
    EXPECT_EQ(ShellPixel(img, content.left() / 2, content.center().y()), QColor::fromRgba(0xFF666666).rgba());
    EXPECT_EQ(ShellPixel(img, content.center().x(), content.center().y()), 0xFFFFFFFFu);
    EXPECT_EQ(qAlpha(ShellPixel(img, 0, 0)), 0) << "the rounded corner stays clear";

    // A frame of no size paints nothing.
    f.Frame->RefreshSize(QSizeF(0, 0));
    // A picture of fixed size is used here because Paint() would shrink its own to one pixel for
    // an empty shell, and (5, 5) would then lie outside it.
    QImage none(10, 10, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    QPainter p(&none);
    f.Frame->paint(&p, nullptr, nullptr);
    p.end();
    EXPECT_EQ(none.pixel(5, 5), 0u);
}

TEST(ShellFrame, LandscapeSwapsTheContentAndTurnsThePictures)
{
    ShellFrameFixture f(TWirePlatform::WtMobile);
    TWireShellFrame::SetPictureLoader(TwoToneDevicePicture);
    f.Frame->SetDefaultOrientation(TWireScreenOrientation::WoPortrait);
    f.Frame->SetPage(f.Page({360, 640}, {}, TWireScreenOrientation::WoLandscape));
    // The page is stored as 360 x 640. Its orientation differs from the default one, so width and
    // height change places.
    EXPECT_EQ(f.Frame->ContentSize(), QSizeF(640, 360));
    // Preview comes before the look is chosen: entering it takes the draw mode from the preview
    // options, which would undo an earlier SetDrawMode.
    f.Frame->SetIsPreview(true);
    f.Frame->SetDrawMode(TShellDrawMode::SmNormal);
    f.Frame->SetOS(TShellOS::SoAndroid);
    f.Frame->ApplyShellChanges();
    ASSERT_TRUE(f.Frame->HasWholePicture());
    const QImage img = f.Paint("android-phone-landscape-preview");
    // The picture's top (red) now lies at the left, its bottom (blue) at the right.
    const double midY = img.height() / 2.0;
    // The picture is turned a quarter to the left. Three pixels in from either end lies inside the
    // border, where only the device picture can give these colours.
    EXPECT_EQ(ShellPixel(img, 3, midY), QColor(Qt::red).rgba());
    EXPECT_EQ(ShellPixel(img, img.width() - 4, midY), QColor(Qt::blue).rgba());
    // In preview a device page shows the picture over the content: no page fill.
    const QRectF content = f.Frame->ContentRect();
    EXPECT_NE(ShellPixel(img, content.center().x(), content.center().y()), 0xFFFFFFFFu);
    // The centre pictures sit in the left and right borders.
    EXPECT_LT(f.Frame->TopCenterRect().right(), content.left());
    EXPECT_GT(f.Frame->BottomCenterRect().left(), content.right());
}

TEST(ShellFrame, NotchedPhoneDrawsItsPictureInNineSlices)
{
    ShellFrameFixture f(TWirePlatform::WtMobile);
    TWireShellFrame::SetPictureLoader(TwoToneDevicePicture);
    f.Frame->SetPage(f.Page({375, 812}));
    f.Frame->SetIsPreview(true);
    f.Frame->SetOS(TShellOS::SoIOS);
    f.Frame->SetDrawMode(TShellDrawMode::SmNormal);
    f.Frame->ApplyShellChanges();
    // The pixel positions below hold for this kind of shell only, so the test stops here if the
    // frame has not recognised 375 x 812 with iOS as one.
    ASSERT_TRUE(f.Frame->IsNotchedPhoneShell());
    const QImage img = f.Paint("iphone-notched-preview");
    // Corners come from the picture's corners: red at the top, blue at the bottom; the
    // centre slice is left out, and in preview the page is not filled.
    EXPECT_EQ(ShellPixel(img, 5, 5), QColor(Qt::red).rgba());
    EXPECT_EQ(ShellPixel(img, 5, img.height() - 6), QColor(Qt::blue).rgba());
    EXPECT_EQ(qAlpha(ShellPixel(img, img.width() / 2.0, img.height() / 2.0)), 0);
    // The notch's picture spans the middle of the top edge (two units wider to the right).
    const QRectF top = f.Frame->TopCenterRect();
    EXPECT_NEAR(top.center().x(), img.width() / 2.0 + 1, 1.0);
    // The notch is 617 pixels wide in a picture of 1245, and the shell is 415 wide, so about 205.7
    // units are expected. The tolerance leaves room for rounding to whole pixels.
    EXPECT_NEAR(top.width(), 617.0 * 415 / 1245, 2.0);
}

TEST(ShellFrame, GridStartsOneStepInAndStressesEveryFourthLine)
{
    ShellFrameFixture f(TWirePlatform::WtWeb);
    f.Frame->SetPage(f.Page({200, 120}, {200, 120}));
    f.Frame->SetPageColor(0xFFFFFFFF);
    f.Frame->SetGridColor(0xFF000000);
    f.Frame->SetGridSize(10);
    f.Frame->SetIsShowGrid(true);
    const QImage img = f.Paint("grid");
    // Row 55 lies between the horizontal lines at 50 and 60, so it crosses vertical lines only. A
    // web page has no paddings, which makes picture and content coordinates the same.
    const int y = 55;
    EXPECT_EQ(ShellPixel(img, 0, y), 0xFFFFFFFFu) << "no line on the content's own edge";
    // A line at x lies on the pixel column left of it.
    const int faint = qRed(ShellPixel(img, 9, y)), strong = qRed(ShellPixel(img, 39, y));
    // With a step of 10 the first line, at x = 10, is in column 9 and the fourth, at x = 40, in
    // column 39. The fourth has the full grid colour, so its red falls to 0, while the first is a
    // weaker mix with the white page.
    EXPECT_LT(faint, 255);
    EXPECT_LT(strong, faint);
    EXPECT_EQ(strong, 0);
    EXPECT_EQ(ShellPixel(img, 14, y), 0xFFFFFFFFu);
    // Lines stop one pixel short of the content's top and bottom.
    EXPECT_EQ(ShellPixel(img, 39, 0), 0xFFFFFFFFu);

    f.Frame->SetIsPreview(true);
    EXPECT_EQ(ShellPixel(f.Paint(), 39, y), 0xFFFFFFFFu) << "no grid in preview";
}

// What the editor shows on each device platform: the Android outline in both orientations.
TEST(ShellFrame, EditorDevicePagesShowTheOutlineFramePageAndDragIndicator)
{
    struct Case {
        const char* name;
        TWirePlatform platform;
        QSize defaultSize;
        TWireScreenOrientation orientation;
    };
    const Case cases[] = {
        {"mobile-portrait", TWirePlatform::WtMobile, {375, 667}, TWireScreenOrientation::WoPortrait},
        {"mobile-landscape", TWirePlatform::WtMobile, {375, 667}, TWireScreenOrientation::WoLandscape},
        {"pad-portrait", TWirePlatform::WtPad, {768, 1024}, TWireScreenOrientation::WoPortrait},
        {"pad-landscape", TWirePlatform::WtPad, {768, 1024}, TWireScreenOrientation::WoLandscape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFrameFixture f(c.platform);
        f.Frame->SetDefaultOrientation(TWireScreenOrientation::WoPortrait);
        f.Frame->SetPage(f.Page(c.defaultSize, {}, c.orientation));
        f.Frame->SetPageColor(0xFF00FF00);
        f.Frame->ApplyShellChanges();
        EXPECT_EQ(f.Frame->OS(), TShellOS::SoAndroid);
        EXPECT_EQ(f.Frame->DrawMode(), TShellDrawMode::SmWireframe);
        // The row's name is also the name of the saved picture, so it has to be unique and fit for
        // a file name.
        const QImage img = f.Paint(c.name);
        const QRectF content = f.Frame->ContentRect();
        const bool landscape = c.orientation == TWireScreenOrientation::WoLandscape;
        EXPECT_EQ(content.size(), landscape ? QSizeF(c.defaultSize).transposed() : QSizeF(c.defaultSize));
        // The page colour fills the content to its edges, the shell fill lies around it.
        EXPECT_EQ(ShellPixel(img, content.left(), content.top()), 0xFF00FF00u);
        // The right and bottom of a QRectF are the edges after the last pixel, hence the step back
        // by one.
        EXPECT_EQ(ShellPixel(img, content.right() - 1, content.bottom() - 1), 0xFF00FF00u);
        EXPECT_EQ(ShellPixel(img, content.left() - 3, content.center().y()), QColor::fromRgba(0xFF666666).rgba());
        EXPECT_EQ(ShellPixel(img, content.center().x(), content.top() - 3), QColor::fromRgba(0xFF666666).rgba());
        // The outline in the border colour on the frame's edge, halfway down.
        EXPECT_EQ(ShellPixel(img, 0, img.height() / 2.0), QColor::fromRgba(0xFF707070).rgba());
        // The drag indicator's top line: two pixels high, centred across the frame.
        const TBounds& pad = f.Frame->FramePadding();
        const double top = std::trunc(f.Frame->ShellSize().height() - (pad.Top + pad.Height()) / 4 - 5) + 1;
        // The line starts five units above the middle of the averaged top and bottom border, and
        // the added 1 picks its second row. Paddings of 60 and 50 in a shell 760 high give
        // trunc(760 - 27.5 - 5) + 1 = 728.
        EXPECT_EQ(ShellPixel(img, img.width() / 2.0, top), QColor::fromRgba(0xFFFAFAFA).rgba());
        // The indicator is short: 25 pixels left of the middle the shell fill shows again.
        EXPECT_EQ(ShellPixel(img, img.width() / 2.0 - 25, top), QColor::fromRgba(0xFF666666).rgba());
    }
}

TEST(ShellFrame, DesktopWindowHasACaptionBarAndACloseCross)
{
    ShellFrameFixture f(TWirePlatform::WtDesktop);
    f.Frame->SetPage(f.Page({800, 600}, {800, 600}));
    const QImage img = f.Paint("desktop");
    // The positions below are worked out from this size, so a different one ends the test.
    ASSERT_EQ(img.size(), QSize(816, 638));
    EXPECT_EQ(ShellPixel(img, 400, 25), 0xFF505050u) << "the caption bar";
    EXPECT_EQ(ShellPixel(img, 400, 300), 0xFFFFFFFFu) << "the page";
    // The cross's two strokes meet at the centre of its 8 x 8 box.
    const double cx = 816 - 8 - 16 + 4, cy = (30 - 8) / 2.0 + 4;
    // The centre works out as (796, 15). The bar's own red is 0x50, so a value above 0x80 shows a
    // stroke there without fixing its exact shade, which smoothing can change.
    EXPECT_GT(qRed(ShellPixel(img, cx, cy)), 0x80);
}

TEST(ShellFrame, PreviewTakesThePreviewLookAndLeavingReturnsToTheEditorLook)
{
    ShellFrameFixture f(TWirePlatform::WtMobile);
    f.Frame->SetPage(f.Page({360, 640}));
    // These options are shared by the whole process. The old values are put back at the end, so
    // the checks in between must be EXPECT: a failing ASSERT would leave the test early and skip
    // that.
    TPreviewData* preview = GetAppOption()->GetPreview();
    const TShellDrawMode keepMode = preview->PreviewShellDrawMode;
    const TShellOS keepOS = preview->PreviewShellOS;
    preview->PreviewShellDrawMode = TShellDrawMode::SmNone;
    preview->PreviewShellOS = TShellOS::SoIOS;
    f.Frame->SetIsPreview(true);
    EXPECT_EQ(f.Frame->DrawMode(), TShellDrawMode::SmNone);
    EXPECT_EQ(f.Frame->FramePadding().Top, 10);
    // A page taken in preview takes the preview's device too.
    f.Frame->SetPage(f.Page({360, 640}));
    EXPECT_EQ(f.Frame->OS(), TShellOS::SoIOS);
    // The options still name the preview's look at this point, so the editor's look has to come
    // from elsewhere than the options.
    f.Frame->SetIsPreview(false);
    EXPECT_EQ(f.Frame->DrawMode(), TShellDrawMode::SmWireframe);
    EXPECT_EQ(f.Frame->OS(), TShellOS::SoAndroid);
    preview->PreviewShellDrawMode = keepMode;
    preview->PreviewShellOS = keepOS;
}

TEST(ShellFrame, UpdateShellFaceAppliesEverythingAtOnce)
{
    ShellFrameFixture f(TWirePlatform::WtMobile);
    QStringList loads;
    TWireShellFrame::SetPictureLoader([&](const QString& AName) {
        loads << AName;
        return TwoToneDevicePicture(AName);
    });
    f.Frame->SetPage(f.Page({360, 640}));
    f.Frame->ApplyShellChanges();
    int changes = 0;
    f.Frame->OnShellChange = [&](TWireShellFrame*) { ++changes; };
    loads.clear();
    // A landscape page of a portrait project: the content turns, and the pictures with it.
    f.Frame->UpdateShellFace(QSizeF(360, 640), TWireScreenOrientation::WoLandscape, TWireScreenOrientation::WoPortrait,
                             TShellOS::SoIOS, TShellDrawMode::SmNormal);
    // No ApplyShellChanges is needed here: unlike the single setters, this call loads the pictures
    // and signals before it returns.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(loads, (QStringList{"iphone_top_center", "iphone_bottom_center", "iphone_whole"}));
    EXPECT_EQ(f.Frame->ContentSize(), QSizeF(640, 360));
    const TBounds& pad = f.Frame->FramePadding();
    // Lying, the iOS phone's top border (213 picture pixels) is on the left.
    const double ky = 640.0 / 1342, kx = 360.0 / 760;
    // The turn to the left brings the upright top border to the left and the right border to the
    // top: 213 * 640 / 1342 is about 101.6 and 44 * 360 / 760 about 20.8, which puts the content
    // at (102, 21).
    EXPECT_NEAR(pad.Left, 213 * ky, 1e-3);
    EXPECT_NEAR(pad.Top, 44 * kx, 1e-3);
    EXPECT_EQ(f.Frame->ContentRect(), QRectF(std::nearbyint(213 * ky), std::nearbyint(44 * kx), 640, 360));
    // The same face again reloads nothing but still reports the layout.
    loads.clear();
    f.Frame->UpdateShellFace(QSizeF(360, 640), TWireScreenOrientation::WoLandscape, TWireScreenOrientation::WoPortrait,
                             TShellOS::SoIOS, TShellDrawMode::SmNormal);
    EXPECT_TRUE(loads.isEmpty());
    EXPECT_EQ(changes, 2);
}
