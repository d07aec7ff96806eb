// The image import dialog in the window: "Import image..." in an image's menu opens it;
// a picture from a file, from a web address or from the photo search becomes the image's
// picture in one step of the history. Web addresses that fail say why; the search runs
// against the local service stand-in.
#include "CanvasWindowFixture.h"

#include "StandInServer.h"
#include "Tavren/Service/UURLHelper.h"
#include "components/kinds/UWireImages.h"
#include "components/model/UWireIconAssets.h"
#include "libraries/icons/FormImportImage.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {
// The image has no URL of its own, so the tests can read an empty URL as "nothing was imported".
// Its centre is (200, 175), from 100 + 200/2 and 100 + 150/2, which is the point ImportThroughMenu
// clicks; moving or resizing the control means changing that point too.
const char* const kImportImagePage =
    R"(<control controlID="IMG" controlTypeID="Image" x="100" y="100" w="200" h="150" zOrder="0"/>)";

// Encodes a plain picture in memory, for writing to a file or serving over HTTP. PNG is lossless
// and the format has no alpha channel, so the tests can compare an imported pixel with AColor
// exactly.
QByteArray ImportPngBytes(QColor AColor, QSize ASize)
{
    QImage img(ASize, QImage::Format_RGB32);
    img.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// An item view takes its mouse events on the viewport, and visualItemRect is in viewport
// coordinates, hence the click there. The tests use row 0 for a file, 1 for a web address and 2
// for the photo search.
void ClickImportSource(TFrm_ImportImage* ADialog, int ARow)
{
    QListWidget* list = ADialog->SourceList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(ARow)).center());
}

// Does nothing when no button has this name; the dialog then stays open, and ImportThroughMenu
// cancels it.
void ClickImportOk(QDialog* ADialog)
{
    if (auto* ok = ADialog->findChild<QAbstractButton*>(QStringLiteral("BtnOk")))
        QTest::mouseClick(ok, Qt::LeftButton);
}

void ClickImportCancel(QDialog* ADialog)
{
    if (auto* cancel = ADialog->findChild<QAbstractButton*>(QStringLiteral("BtnCancel")))
        QTest::mouseClick(cancel, Qt::LeftButton);
}

// Each channel may be off by at most 23 and alpha is ignored. For the expected photo colour
// F08020, green 128 accepts 105 to 151. An exact comparison would not survive lossy picture
// compression.
bool NearColour(QColor A, QColor B)
{
    return std::abs(A.red() - B.red()) < 24 && std::abs(A.green() - B.green()) < 24 && std::abs(A.blue() - B.blue()) < 24;
}
} // namespace

// Drives the real dialog from the image's context menu. A test prepares a source (FChosen or a
// route of FServer), passes its dialog steps to ImportThroughMenu, and then looks at Image() and
// Picture() on the page. The file chooser, dialog registration and service addresses are set
// outside the fixture object, so TearDown has to put them back for the tests that follow.
class ImportImageWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QString::fromLatin1(kImportImagePage));
        // A fatal assertion in a helper only leaves that helper, so SetUp has to stop by itself
        // when the page did not open.
        if (HasFatalFailure())
            return;
        // A known start value: the tests read this option after an import and expect the row of
        // the source that was used, so a 1 after a web import can only come from that import.
        GetAppOption()->Worker->ImportImageMethod = 0;
        GetAppOption()->Worker->IsImportImageComIsOriginSize = false;
        // The chooser reads FChosen when it is called, not now, so a test can name its file later
        // and change it between imports. It holds this fixture's pointer, which is why TearDown
        // must remove it.
        TFrm_ImportImage::SetFileChooser([this](QWidget*) { return FChosen; });
        // The program's start-up registers the dialog; the window tests leave that out.
        RegisterImportImageDialog();
    }
    void TearDown() override
    {
        TFrm_ImportImage::SetFileChooser(nullptr);
        SetImportImageDialog({});
        SetServiceAddress(TServiceAddress::saPhotoSearchHost, QString());
        SetServiceAddress(TServiceAddress::saPhotoStaticHost, QString());
        FServer.stop();
        CanvasWindowTest::TearDown();
    }
    TWireImage* Image() const { return qobject_cast<TWireImage*>(Com("IMG")); }
    // Gives a null picture both when the control is not an image and when it has no bitmap yet.
    // Callers assert that it is not null before they read a pixel.
    QImage Picture() const
    {
        const QImage* p = Image() ? Image()->CropSourceBitmap() : nullptr;
        return p ? *p : QImage();
    }
    // Selects the image and chooses "Import image..." in its menu; the dialog runs AAction.
    bool ImportThroughMenu(std::function<void(TFrm_ImportImage*)> AAction)
    {
        bool seen = false;
        FocusPage();
        // Registered before the menu is opened, because the dialog is modal and its steps have to
        // run while it is up. A dialog of another type is rejected and leaves seen false, so the
        // import counts as failed.
        testsupport::OnModal([&](QDialog* ADialog) {
            auto* dlg = qobject_cast<TFrm_ImportImage*>(ADialog);
            if (!dlg) {
                ADialog->reject();
                return;
            }
            seen = true;
            AAction(dlg);
            // Closes the dialog when AAction left it open, either on purpose to test cancelling or
            // because an ASSERT inside it returned early; that ASSERT leaves only the lambda, not
            // the test.
            if (dlg->isVisible())
                ClickImportCancel(dlg);
        });
        const QPointF at(200, 175);
        Click(at);
        const bool chosen = ChooseFromMenu(
            [&] {
                QWidget* vp = Area()->viewport();
                QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier, vp->mapTo(W(), ViewOf(at)));
            },
            QStringLiteral("Act_ImageComInsertPicture"));
        // True only if the menu command was found and the import dialog really came up; one
        // without the other is a failure.
        return chosen && seen;
    }
    // Returns an empty string when the server got no port, which the callers assert against before
    // they build addresses from it.
    QString StartServer()
    {
        FServer.setControlEnabled(true);
        const int port = FServer.start();
        return port > 0 ? FServer.baseUrl() : QString();
    }
    // Types the address, asks for it with the button (or Enter) and waits for the outcome.
    void DownloadWeb(TFrm_ImportImage* ADialog, const QString& AURL, bool AEnter = false)
    {
        // Selecting the source and clearing the field each time lets one open dialog try several
        // addresses in a row without the previous text running into the next.
        ClickImportSource(ADialog, 1);
        QLineEdit* edit = ADialog->EdtWeb();
        edit->clear();
        QTest::keyClicks(edit, AURL);
        if (AEnter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            QTest::mouseClick(ADialog->BtnWebDownload(), Qt::LeftButton);
        // qWaitFor tests its condition before it waits, so this relies on the loading state being
        // set already within the click or key press. A timeout is recorded but does not end the
        // test.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ADialog->IsWebLoading(); }, 20000)) << AURL.toStdString();
    }

    StandInServer FServer;
    QTemporaryDir FFolder;
    QString FChosen;
};

TEST_F(ImportImageWindowTest, ALocalFileBecomesThePictureInOneStepAndOversizedFilesAreRefused)
{
    ASSERT_NE(Image(), nullptr);
    // A ".jpg" above 1 MB is refused with the size message; the dialog stays.
    FChosen = FFolder.filePath(QStringLiteral("big.jpg"));
    {
        QFile big(FChosen);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // 1536 * 1024 is 1,572,864 bytes, 1.5 MB, and so above the limit of 1,048,576.
        big.write(QByteArray(1536 * 1024, 'x'));
    }
    QString refusal;
    ASSERT_TRUE(ImportThroughMenu([&](TFrm_ImportImage* dlg) {
        ClickImportSource(dlg, 0);
        // Set up before the click, since the message box is answered while the click is still
        // being handled. It stores the message in refusal, which is checked after the dialog has
        // closed.
        AnswerBoxOver(TFrm_ImportImage::staticMetaObject, &refusal, "BtnOk");
        QTest::mouseClick(dlg->BtnOpenFile(), Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(dlg->EdtLocal()->text().isEmpty());
    }));
    EXPECT_TRUE(refusal.contains(QLatin1String("1MB"))) << refusal.toStdString();
    EXPECT_TRUE(Image()->URL().isEmpty());

    // A ".png" of 1.5 MB is within its 2 MB; a small red one is taken with OK.
    FChosen = FFolder.filePath(QStringLiteral("red.png"));
    {
        QFile png(FChosen);
        ASSERT_TRUE(png.open(QIODevice::WriteOnly));
        png.write(ImportPngBytes(Qt::red, QSize(40, 30)));
    }
    CheckUndoRedo("a picture from a file", [&] {
        ASSERT_TRUE(ImportThroughMenu([&](TFrm_ImportImage* dlg) {
            ClickImportSource(dlg, 0);
            QTest::mouseClick(dlg->BtnOpenFile(), Qt::LeftButton);
            // Until OK is pressed the dialog reports the chosen path itself; the copy inside the
            // project appears only afterwards, as the check on URL() below shows.
            EXPECT_EQ(dlg->EdtLocal()->text(), FChosen);
            EXPECT_FALSE(dlg->BtnOpenFile()->isVisible());
            EXPECT_EQ(dlg->GetImageURL(), FChosen);
            ClickImportOk(dlg);
        }));
        ASSERT_FALSE(Picture().isNull());
        EXPECT_EQ(QColor(Picture().pixel(5, 5)), QColor(Qt::red));
        // The file became the project's own copy.
        EXPECT_NE(Image()->URL(), FChosen);
        EXPECT_FALSE(Image()->URL().isEmpty());
        FocusPage();
    });
    EXPECT_EQ(GetAppOption()->Worker->ImportImageMethod, 0);
}

TEST_F(ImportImageWindowTest, AWebAddressIsDownloadedAndEachFailureSaysWhy)
{
    ASSERT_NE(Image(), nullptr);
    const std::string green = ImportPngBytes(Qt::green, QSize(50, 20)).toStdString();
    FServer.addRoute("GET", "/pic.png", {[green](const StandInRequest&, StandInServer&) {
        StandInReply r;
        r.contentType = "image/png";
        r.body = green;
        return r;
    }});
    // The same bytes as "/pic.png", so only the content type can make the outcome differ.
    FServer.addRoute("GET", "/charset.png", {[green](const StandInRequest&, StandInServer&) {
        StandInReply r;
        r.contentType = "image/png; charset=binary";
        r.body = green;
        return r;
    }});
    FServer.addRoute("GET", "/page.png", {[](const StandInRequest&, StandInServer&) {
        return StandInServer::plainText("<html>no picture</html>");
    }});
    FServer.addRoute("GET", "/huge.png", {[](const StandInRequest&, StandInServer&) {
        StandInReply r;
        r.contentType = "image/png";
        // 21 << 20 is 22,020,096 bytes, just over the 20,971,520 of 20 MB. The content type is an
        // accepted one, leaving the size as the reason expected.
        r.body.assign(size_t(21) << 20, '\0');
        return r;
    }});
    const QString base = StartServer();
    ASSERT_FALSE(base.isEmpty());

    struct Case {
        const char* path;
        bool enter;
        const char* reason;   // empty: the picture arrives
    };
    // "/missing.png" has no route, which gives the 404. The successful download comes last because
    // every failing case expects GetImageURL() to be empty.
    const Case cases[] = {
        {"/missing.png", false, "status 404"},
        {"/page.png", false, "JPEG or PNG"},
        {"/huge.png", false, "larger than 20 MB"},
        // A content type with a parameter is not one of the picture types for the
        // button, but Enter downloads without asking first.
        {"/charset.png", false, "JPEG or PNG"},
        {"/charset.png", true, ""},
    };
    ASSERT_TRUE(ImportThroughMenu([&](TFrm_ImportImage* dlg) {
        for (const Case& c : cases) {
            DownloadWeb(dlg, base + QLatin1String(c.path), c.enter);
            const QString info = dlg->LabWebInfo()->text();
            if (*c.reason) {
                EXPECT_TRUE(dlg->LabWebInfo()->isVisible()) << c.path;
                EXPECT_TRUE(info.startsWith(QLatin1String("Failed to download image."))) << info.toStdString();
                EXPECT_TRUE(info.contains(QLatin1String(c.reason))) << c.path << ": " << info.toStdString();
                EXPECT_FALSE(dlg->ImgWeb()->isVisible());
                EXPECT_TRUE(dlg->GetImageURL().isEmpty());
            } else {
                EXPECT_TRUE(dlg->ImgWeb()->isVisible()) << c.path;
                EXPECT_FALSE(dlg->LabWebInfo()->isVisible());
            }
        }
        // Cancel keeps the page as it was.
    }));
    // The last case did download a picture, so this also shows that a finished download reaches
    // the page only through OK.
    EXPECT_TRUE(Image()->URL().isEmpty());

    CheckUndoRedo("a picture from a web address", [&] {
        ASSERT_TRUE(ImportThroughMenu([&](TFrm_ImportImage* dlg) {
            DownloadWeb(dlg, base + QStringLiteral("/pic.png"));
            EXPECT_EQ(dlg->GetImageURL(), base + QStringLiteral("/pic.png"));
            ClickImportOk(dlg);
        }));
        ASSERT_FALSE(Picture().isNull());
        EXPECT_EQ(QColor(Picture().pixel(3, 3)), QColor(Qt::green));
        // The dialog reported the web address, but the image now refers to a file that exists on
        // disk: the page does not depend on the server any more.
        EXPECT_TRUE(QFileInfo::exists(Image()->URL()));
        FocusPage();
    });
    EXPECT_EQ(GetAppOption()->Worker->ImportImageMethod, 1);
}

TEST_F(ImportImageWindowTest, ThePhotoSearchOfTheStandInFillsTheGridAndTheChosenPhotoIsThePicture)
{
    ASSERT_NE(Image(), nullptr);
    AddStandardRoutes(FServer);
    const QString base = StartServer();
    ASSERT_FALSE(base.isEmpty());
    SetServiceAddress(TServiceAddress::saPhotoSearchHost, base);
    SetServiceAddress(TServiceAddress::saPhotoStaticHost, QUrl(base).authority());

    CheckUndoRedo("a photo of the search", [&] {
        ASSERT_TRUE(ImportThroughMenu([&](TFrm_ImportImage* dlg) {
            ClickImportSource(dlg, 2);
            // Nothing found: the info label, no thumbnails.
            QTest::keyClicks(dlg->EdtFlickr(), QStringLiteral("nothing like it"));
            QTest::keyClick(dlg->EdtFlickr(), Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsFlickerLoading(); }, 10000));
            EXPECT_TRUE(dlg->LabFlickrInfo()->isVisible());
            EXPECT_TRUE(dlg->ImageGrid()->Items().isEmpty());
            // Three photos of the sky: three thumbnails load, three stay empty.
            dlg->EdtFlickr()->clear();
            QTest::keyClicks(dlg->EdtFlickr(), QStringLiteral("Sky"));
            QTest::mouseClick(dlg->BtnFlickrSearch(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->IsFlickerLoading(); }, 10000));
            EXPECT_FALSE(dlg->LabFlickrInfo()->isVisible());
            const QList<TWireImageGridItem*> items = dlg->ImageGrid()->Items();
            // Fatal on purpose: the indexes below run up to 5. The six items match the per_page of
            // 6 checked in the recorded request.
            ASSERT_EQ(items.size(), 6);
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return std::all_of(items.begin(), items.begin() + 3,
                                   [](TWireImageGridItem* i) { return i->Status() == TLoadingStatus::LsSuccess; });
            }, 10000));
            for (int i = 3; i < 6; ++i)
                EXPECT_TRUE(items[i]->URL().isEmpty());
            // The first photo is selected without a click. Clicking the second must move the
            // selection, not add to it, since GetImageURL() gives a single photo.
            EXPECT_TRUE(items[0]->Selected());
            EXPECT_FALSE(dlg->BtnPrePage()->isEnabled());
            EXPECT_TRUE(dlg->BtnNextPage()->isEnabled());
            // The second photo (the orange sunset) is chosen with a click.
            QTest::mouseClick(items[1], Qt::LeftButton, {}, items[1]->rect().center());
            EXPECT_TRUE(items[1]->Selected());
            EXPECT_FALSE(items[0]->Selected());
            // Only the end is compared, because the start of the address contains the server's
            // port.
            EXPECT_TRUE(dlg->GetImageURL().endsWith(QLatin1String("/photos/7004_d4c6.jpg")));
            ClickImportOk(dlg);
        }));
        ASSERT_FALSE(Picture().isNull());
        EXPECT_TRUE(NearColour(QColor(Picture().pixel(10, 10)), QColor::fromRgb(0xFFF08020)));
        FocusPage();
    });
    // The search asked the stand-in with the service's parameters, pages counted from 1.
    bool asked = false;
    // The recording also holds the "nothing like it" search and the photo requests, so the text
    // picks out the right one. Without asked, the loop would pass even if no request matched.
    for (const StandInRequest& r : FServer.recorded())
        if (r.path == "/services/rest" && r.queryValue("text") == "Sky") {
            asked = true;
            EXPECT_EQ(r.queryValue("page"), "1");
            EXPECT_EQ(r.queryValue("per_page"), "6");
            EXPECT_EQ(r.queryValue("format"), "json");
        }
    EXPECT_TRUE(asked);
}

// The search reply read into addresses; a named static host has farm sub-domains.
TEST(PhotoSearchReply, JsonpBecomesAddresses)
{
    SetServiceAddress(TServiceAddress::saPhotoStaticHost, QStringLiteral("static.example.test"));
    struct Case {
        const char* reply;
        std::optional<QStringList> urls;
    };
    // An empty list means a readable reply with no photos, while nullopt means the reply could not
    // be used. The first case shows the order: farm 3, server 7, id 1 and secret s give farm3,
    // then /7/1_s.jpg. The wrapper's name may be in any case or absent, and a photo lacking its
    // fields makes the whole reply unusable.
    const Case cases[] = {
        {R"(jsonFlickrApi({"photos":{"page":1,"photo":[{"id":"1","secret":"s","server":"7","farm":3}]}}))",
         QStringList{QStringLiteral("http://farm3.static.example.test/7/1_s.jpg")}},
        {R"(JSONFLICKRAPI({"photos":{"photo":[]}}))", QStringList{}},
        {R"({"photos":{"photo":[]}})", QStringList{}},
        {R"(jsonFlickrApi({"photos":{"photo":[{"id":1}]}}))", std::nullopt},
        {R"(jsonFlickrApi(not json))", std::nullopt},
        {R"(jsonFlickrApi({"stat":"fail"}))", std::nullopt},
    };
    for (const Case& c : cases) {
        const TWireFlickrImageBean bean(QString::fromLatin1(c.reply));
        EXPECT_EQ(bean.ImageURLs, c.urls) << c.reply;
    }
    // With a numeric address the farm number is left out, since an IP address cannot have
    // sub-domains: farm 2 does not appear in the result.
    SetServiceAddress(TServiceAddress::saPhotoStaticHost, QStringLiteral("127.0.0.1:8080"));
    EXPECT_EQ(PhotoStaticURL(2, QStringLiteral("p"), QStringLiteral("9"), QStringLiteral("x")),
              QStringLiteral("http://127.0.0.1:8080/p/9_x.jpg"));
    // This test has no fixture and so no TearDown; it must reset the shared address itself.
    SetServiceAddress(TServiceAddress::saPhotoStaticHost, QString());
    // A picture of 100 x 50 in an inner area of 200 x 150: 200 x 100, 25 below the top.
    EXPECT_EQ(TWireImageGridItem::FitRect(QSizeF(100, 50), QRectF(7, 7, 200, 150)), QRectF(7, 32, 200, 100));
}
