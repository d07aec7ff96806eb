// Our public component libraries, as a new user meets them: the stand-in takes the library
// files the build writes as it starts for the first time, and the public library browser
// of a freshly signed-in user lists each with its picture; one subscribed shows in the
// panel and its components go on the page.
#include "CloudEditorDriver.h"
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"
#include "support/ProjectFixture.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Language/UMessageID.h"
#include "cloud/personal/UCloudStateManager.h"
#include "components/model/UWireGroup.h"
#include "libraries/userlibs/UPublicLibSeed.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWheelEvent>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

using namespace clouddriver;

namespace {

class PublicLibrarySeedWindowTest : public AccountTest {
protected:
    void SetUp() override
    {
        EnsureWindowEnvironment();
        // Where the stand-in looks at its first start, before it starts.
        FSeeded = WritePublicLibrarySeed(QDir(FData.path()).filePath(QStringLiteral("seed/publiclibs")));
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        ReleaseAppStatusManager();
        TCloudStateManager::ReleaseInstance();
        UserLibManager().SetRootFolder(FFiles.file(QStringLiteral("user_libs")));
        Accounts()->AddUser("nia@example.com", "nia-pw-1", "Nia");
        ASSERT_TRUE(SignIn("nia@example.com", "nia-pw-1").ok);
        const QString file = FFiles.file(QStringLiteral("Shop.wf"));
        ASSERT_TRUE(testsupport::WriteFixtureProject(file));
        ASSERT_TRUE(ShowActiveWindow(FWindow));
        FWindow->OpenProjectFromFile(file, true);
        ASSERT_NE(FWindow->Parts().PageWorker, nullptr);
        ASSERT_TRUE(testsupport::waitUntil([this] { return !FWindow->PersonalCloud()->PersonalCloudManager()->IsRuning(); }, 20000));
    }
    void TearDown() override
    {
        FWindow.reset();
        UserLibManager().SetRootFolder(QString());
        ReleaseAppStatusManager();
        TCloudStateManager::ReleaseInstance();
        AccountTest::TearDown();
    }

    QStringList FSeeded;
    testsupport::TempFolder FFiles;
    std::unique_ptr<TFrm_Main> FWindow;
};

TEST_F(PublicLibrarySeedWindowTest, ANewUserFindsOurPublicLibrariesAndPlacesTheirComponents)
{
    const QStringList names = PublicLibrarySeedNames();
    ASSERT_GE(names.size(), 2);
    ASSERT_EQ(FSeeded.size(), names.size());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const TPublicLibRun run = BrowsePublicLibrary(FWindow.get(), name, TPublicLibClick::None);
        EXPECT_TRUE(run.Listed);
        // The first look fetches the pictures of every row; later ones find them fetched.
        if (name == names.first()) {
            EXPECT_TRUE(run.ThumbShown) << "the library's own picture";
        }
        EXPECT_EQ(run.Note, QString()) << "the browser is not empty";
    }

    const QString kit = names.first();
    const TPublicLibRun subscribed = BrowsePublicLibrary(FWindow.get(), kit);
    EXPECT_EQ(subscribed.Toast, MessageTexts[msgUserLibDOwnloadPublicLibSucceedHint]);
    EXPECT_TRUE(subscribed.Badge);
    QListWidget* grid = OpenLibraryGrid(FWindow.get(), kit);
    ASSERT_NE(grid, nullptr) << "the subscribed library shows in the panel";
    EXPECT_EQ(GridNames(grid), (QStringList{QStringLiteral("Button pair"), QStringLiteral("Search field"),
                                           QStringLiteral("Sign-in form")}));
    for (int i = 0; i < grid->count(); ++i)
        EXPECT_FALSE(grid->item(i)->icon().isNull()) << "a picture for " << grid->item(i)->text().toStdString();

    // The sign-in form goes on the page whole, with its texts, as one selection.
    QListWidgetItem* form = nullptr;
    for (int i = 0; i < grid->count(); ++i)
        if (grid->item(i)->text() == QLatin1String("Sign-in form"))
            form = grid->item(i);
    ASSERT_NE(form, nullptr);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualItemRect(form).center());
    QApplication::processEvents();
    QStringList placed;
    for (TWireComponent* com : FWindow->Parts().PageWorker->ActiveGroup()->SelItems()) {
        QString text;
        for (const char* name : {"PlaceHolder", "Text", "MultilineText"})
            if (text.isEmpty() && com->HasPublishedProperty(QString::fromLatin1(name)))
                text = com->GetComponentPropValue(QString::fromLatin1(name)).toString();
        placed << com->TypeID() + QLatin1Char(':') + text;
    }
    placed.sort();
    EXPECT_EQ(placed, (QStringList{QStringLiteral("Button:Sign in"), QStringLiteral("Label:Sign in"),
                                   QStringLiteral("TextInput:E-mail address"), QStringLiteral("TextInput:Password")}));
}

// Our public libraries' pictures replaced at the stand-in by a large one (4096 x 4096, a
// small file): the browser's rows show it and keep it at the size of their 80 x 80 picture.
TEST_F(PublicLibrarySeedWindowTest, ABrowserRowKeepsALargeLibraryPictureAtItsOwnSize)
{
    int replaced = 0;
    QDirIterator files(FData.path(), {QStringLiteral("thumb.png")}, QDir::Files, QDirIterator::Subdirectories);
    const QByteArray large = testsupport::SolidPngBytes(QColor(0x30, 0x90, 0xD0), QSize(4096, 4096));
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(large), large.size());
        ++replaced;
    }
    ASSERT_GT(replaced, 0) << "the stand-in keeps our libraries' pictures";
    const QString name = PublicLibrarySeedNames().first();
    const TPublicLibRun run = BrowsePublicLibrary(FWindow.get(), name, TPublicLibClick::None);
    ASSERT_TRUE(run.Listed);
    EXPECT_TRUE(run.ThumbShown) << "the library's own picture";
    const QSize room = QSize(80, 80) * FWindow->devicePixelRatioF();
    EXPECT_LE(run.ThumbKept.width(), room.width()) << "kept " << run.ThumbKept.width() << " x " << run.ThumbKept.height();
    EXPECT_LE(run.ThumbKept.height(), room.height());
}

// A long public list shows a page of rows, and the next one as the user turns the wheel to
// its end; only the rows that came into view fetch their pictures, and a listed library
// gets its folder only once it is subscribed.
TEST_F(PublicLibrarySeedWindowTest, ALongPublicListShowsAPageAtATimeAndFetchesPicturesOfRowsInView)
{
    // The stand-in's own list, and a long tail of libraries named to sort after it.
    httplib::Client client("127.0.0.1", FServer->port());
    const auto own = client.Get("/v6/lib/publiclibs?Token=" + GetHttpToken().toStdString());
    ASSERT_TRUE(own);
    nlohmann::json list = nlohmann::json::parse(own->body, nullptr, false);
    ASSERT_TRUE(list.is_object() && list["libs"].is_array());
    const int seeded = int(list["libs"].size());
    ASSERT_GE(seeded, 1);
    constexpr int KTail = 150;
    const std::string thumb = FServer->baseUrl().toStdString() + "/test/thumb?n=";
    for (int i = 0; i < KTail; ++i)
        list["libs"].push_back({ { "id", "Tail-" + std::to_string(i) }, { "name", "Zz tail " + std::to_string(1000 + i) },
                                 { "description", "" }, { "version", 1 }, { "SharedCount", 0 },
                                 { "thumbURL", thumb + std::to_string(i) }, { "userID", 9 }, { "userName", "Eve" },
                                 { "userEmail", "eve@example.com" }, { "isAdded", false }, { "previewURL", "" } });
    const std::string body = list.dump();
    FServer->addRoute("GET", "/lib/publiclibs", { [body](const StandInRequest&, StandInServer&) {
        StandInReply reply;
        reply.body = body;
        return reply;
    } });
    QByteArray png;
    {
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        picture.save(&out, "PNG");
    }
    auto asked = std::make_shared<std::pair<std::mutex, std::set<std::string>>>();
    FServer->addRoute("GET", "/test/thumb", { [asked, png](const StandInRequest& r, StandInServer&) {
        {
            std::lock_guard<std::mutex> guard(asked->first);
            asked->second.insert("Zz tail " + std::to_string(1000 + std::stoi(r.queryValue("n"))));
        }
        StandInReply reply;
        reply.contentType = "image/png";
        reply.body = png.toStdString();
        return reply;
    } });
    const auto askedNames = [asked] {
        std::lock_guard<std::mutex> guard(asked->first);
        QSet<QString> out;
        for (const std::string& name : asked->second)
            out.insert(QString::fromStdString(name));
        return out;
    };

    TFrame_UserLibs* panel = OpenMyLibraries(FWindow.get());
    ASSERT_NE(panel, nullptr);
    bool shown = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* browser = qobject_cast<TFrm_PublicLibManagerDlg*>(ADialog);
        ASSERT_NE(browser, nullptr) << ADialog->metaObject()->className();
        shown = true;
        const auto closeAtEnd = qScopeGuard([browser] { QTest::mouseClick(browser->Btn_Cancel, Qt::LeftButton); });
        ASSERT_TRUE(testsupport::waitUntil([browser] { return !browser->IsBusy() && !browser->Rows().isEmpty(); }, 30000));
        ASSERT_GE(browser->ListedCount(), seeded + KTail);
        EXPECT_LT(browser->Rows().size(), browser->ListedCount()) << "a page of rows, not the whole list";
        QWidget* viewport = browser->ScrollBox_Download->viewport();
        // The rows the test sees in view (once the layout has placed them), as the user does.
        QSet<QString> seen;
        const auto inView = [&] {
            QSet<QString> names;
            for (TFrame_PublicLibItem* row : browser->Rows())
                if (row->testAttribute(Qt::WA_Moved)
                    && QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()).intersects(viewport->rect()))
                    names.insert(row->Lab_Name->text());
            return names;
        };
        const auto look = [&] {
            QApplication::processEvents();
            seen.unite(inView());
        };
        look();

        // A listed library has no folder; subscribed, it gets one.
        TFrame_PublicLibItem* first = nullptr;
        for (TFrame_PublicLibItem* row : browser->Rows())
            if (!first && row->Lab_Name->text() == PublicLibrarySeedNames().first())
                first = row;
        ASSERT_NE(first, nullptr) << "our own library is on the first page";
        ASSERT_NE(first->UserLib(), nullptr);
        const QString folder = first->UserLib()->GetPath();
        for (TFrame_PublicLibItem* row : browser->Rows())
            EXPECT_FALSE(QFileInfo::exists(row->UserLib()->GetPath())) << row->Lab_Name->text().toStdString();
        QTest::mouseClick(first->Lab_Subscrib, Qt::LeftButton, {}, first->Lab_Subscrib->rect().center());
        ASSERT_TRUE(testsupport::waitUntil([browser] { return !browser->IsBusy(); }, 30000));
        EXPECT_TRUE(first->Img_IsDownload->isVisible()) << "subscribed";
        EXPECT_TRUE(QFileInfo(folder).isDir()) << "the subscribed library's folder";

        // The wheel turned over the list until more rows than the first page show.
        const int firstPage = browser->Rows().size();
        for (int turn = 0; turn < 400 && browser->Rows().size() <= firstPage; ++turn) {
            const QPointF at = QRectF(viewport->rect()).center();
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            look();
        }
        EXPECT_GT(browser->Rows().size(), firstPage) << "the next page came as the list was scrolled to its end";
        EXPECT_GT(browser->ScrollBox_Download->verticalScrollBar()->value(), 0);
        // The pictures of the rows in view arrive; no row out of view asked for one.
        QSet<QString> tail;
        EXPECT_TRUE(testsupport::waitUntil([&] {
            look();
            tail.clear();
            for (const QString& name : inView())
                if (name.startsWith(QLatin1String("Zz tail ")))
                    tail.insert(name);
            return !tail.isEmpty() && askedNames().contains(tail);
        }, 30000)) << askedNames().size() << " asked, " << QStringList(tail.values()).join(QLatin1Char(',')).toStdString();
        for (const QString& name : askedNames())
            EXPECT_TRUE(seen.contains(name)) << name.toStdString() << " was never in view";
    });
    QTest::mouseClick(panel->SubscribeButton(), Qt::LeftButton);
    EXPECT_TRUE(shown);
    testsupport::waitUntil([] { return !qobject_cast<TFrm_PublicLibManagerDlg*>(QApplication::activeModalWidget()); }, 30000);
}
} // namespace
