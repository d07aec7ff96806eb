// The start page of the shown window with no project open: the recent projects (ten at
// most, names by kind, opened by a click, removed from the row menu), the personal and
// collaboration tabs kept across a restart, the demo link, and the blog item from its
// cache, the built-in one, or the stand-in service once a user with a session signs in.
#include "app/WindowTestSupport.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "StandInServer.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "app/FrameStartup.h"
#include "editor/canvas/UWirePageWorker.h"
#include "support/PointerMoves.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTextLayout>
#include <QUrl>


namespace {

// Checks the start page in two groups: inside the main window, and as a TFrameStartup built alone
// for the blog item. The window tests put files into the history before the window starts, then
// find rows by their shown text and click them or open their menus. The blog tests write the cache
// file that TBlogInfoManager reads, then let the page fetch an article from a local server. The
// history, the options and the cache files outlive a single test, so they are put into a known
// state first.
class StartPageTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        HistoryProjectManager()->CleanAll();
        // Tab 0 is the personal one. The option survives a window, so a 1 left by another test
        // would open the collaboration tab instead.
        GetAppOption()->StartupProjectTypeIndex = 0;
        // With neither a cached article nor a cached picture, the page cannot show what an earlier
        // test fetched.
        QFile::remove(TBlogInfoManager::CacheFileName());
        QFile::remove(BlogPictureFileName());
    }
    void TearDown() override
    {
        HistoryProjectManager()->CleanAll();
        MainWindowTest::TearDown();
    }
    // Asks FWindow on each call, so it stays right after a test has replaced the window.
    TFrameStartup* Page() const { return FWindow->Parts().StartPage; }
    // Finds a row by its exact shown text, so a team file needs its braces and a shortened name
    // its ellipsis. Gives null when no row matches.
    QLabel* Row(const QString& AText) const
    {
        for (QLabel* row : Page()->HistoryRows())
            if (row->text() == AText)
                return row;
        return nullptr;
    }
    QStringList RowTexts() const
    {
        QStringList texts;
        for (QLabel* row : Page()->HistoryRows())
            texts << row->text();
        return texts;
    }
    // Makes a one-byte file and returns its path. That is enough for a row, which needs an
    // existing file, but not for a project that is to be opened.
    QString Touch(const QString& AName)
    {
        const QString path = FFiles.file(AName);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return path;
    }
};

TEST_F(StartPageTest, TenRecentRowsNamedByKindAndAClickOpensTheProject)
{
    // A real project, because its row is clicked below.
    const QString project = WriteProject(QStringLiteral("Plan.wf"), {QStringLiteral("Second")});
    ASSERT_FALSE(project.isEmpty());
    // Added oldest first: the list holds the newest first.
    for (int i = 11; i >= 1; --i)
        HistoryProjectManager()->AddProject(Touch(QStringLiteral("P%1.wf").arg(i)));
    // A project that was deleted after it was opened.
    const QString gone = Touch(QStringLiteral("Gone.wf"));
    HistoryProjectManager()->AddProject(gone);
    HistoryProjectManager()->AddProject(Touch(QStringLiteral("Notes.zip")));
    HistoryProjectManager()->AddProject(Touch(QStringLiteral("Team.wft")));
    HistoryProjectManager()->AddProject(project);
    // Removed after it was added but before the window starts, so the rows are built with the file
    // already missing.
    QFile::remove(gone);
    StartSignedInWindow();
    ASSERT_TRUE(Page() && Page()->isVisible());
    EXPECT_EQ(RowTexts().size(), TFrameStartup::KMaxRecentRows);
    // Newest first, the 15 entries run Plan, Team, Notes, Gone, then P1 to P11. Gone is skipped,
    // so P1 comes fourth, and the 14 others are cut to the row limit. A .wf name loses its
    // extension, a .wft name stands in braces, and another kind keeps its full name.
    EXPECT_EQ(RowTexts().mid(0, 4), (QStringList{QStringLiteral("Plan"), QStringLiteral("{ Team }"),
                                                  QStringLiteral("Notes.zip"), QStringLiteral("P1")}))
        << "the missing file takes no row";
    EXPECT_TRUE(HistoryProjectManager()->HistoryList().contains(gone)) << "but stays in the list";

    QLabel* plan = Row(QStringLiteral("Plan"));
    ASSERT_TRUE(plan);
    QTest::mouseClick(plan, Qt::LeftButton);
    // PageWorker is tested first because it may still be null while the project opens.
    ASSERT_TRUE(testsupport::waitUntil([&] { return FWindow->Parts().PageWorker && FWindow->Parts().PageWorker->CurrentPage(); }, 5000));
    EXPECT_FALSE(Page()->isVisible());
    EXPECT_EQ(QDir::cleanPath(FWindow->Parts().ProjectManager->FileName()), QDir::cleanPath(project));
}

// A team project's row names the project by its title, not by its file's name with its IDs;
// a name longer than the row is cut with an ellipsis and the row's hint names the file.
TEST_F(StartPageTest, ATeamProjectRowShowsItsTitleAndALongNameEndsInAnEllipsis)
{
    const QString title = QStringLiteral("Quarterly planning of the north sales team with every region and its own pages");
    // The file name is the title and two IDs joined by underscores; only the title may reach the
    // row.
    const QString file = Touch(title + QStringLiteral("_A0000000-0000-4000-8000-000000000001_A0000000-0000-4000-8000-0000000000ff.wft"));
    HistoryProjectManager()->AddProject(file);
    StartSignedInWindow();
    const QList<QLabel*> rows = Page()->HistoryRows();
    ASSERT_EQ(rows.size(), 1);
    // This pointer is used across the resizes below, so the page has to shorten the text in the
    // same label and not build new rows.
    QLabel* row = rows.first();
    const QString whole = QStringLiteral("{ ") + title + QStringLiteral(" }");
    EXPECT_FALSE(row->text().contains(QStringLiteral("A0000000"))) << row->text().toStdString();
    EXPECT_EQ(row->toolTip(), file);
    for (const int width : {1280, 700}) {
        FWindow->resize(width, 700);
        // Lets the layout and the shortening finish before the label is measured.
        QApplication::processEvents();
        const int room = row->contentsRect().width();
        // Whether the name fits depends on the font of the system, so each width accepts both
        // outcomes and checks the one that applies. Only the last check insists on a cut.
        if (row->fontMetrics().horizontalAdvance(whole) <= room) {
            EXPECT_EQ(row->text(), whole) << width;
        } else {
            EXPECT_TRUE(row->text().endsWith(QChar(0x2026))) << width << ": " << row->text().toStdString();
            // Without its ellipsis the text must be a beginning of the whole name: "{ Quarterly
            // pl…" leaves "{ Quarterly pl".
            EXPECT_TRUE(whole.startsWith(row->text().chopped(1))) << width;
            EXPECT_LE(row->fontMetrics().horizontalAdvance(row->text()), room) << width;
        }
    }
    EXPECT_TRUE(row->text().endsWith(QChar(0x2026))) << "a 700 px window cuts the long name";
}

// A team project that cannot be opened is named in the message by its title, not by its
// file's name with its IDs: held by another instance, or gone since its row was shown.
TEST_F(StartPageTest, ATeamProjectThatCannotOpenIsNamedByItsTitle)
{
    const QString held = Touch(QStringLiteral(
        "Road map_A0000000-0000-4000-8000-000000000001_A0000000-0000-4000-8000-0000000000ff.wft"));
    // The title holds {-}{-}{-} where the row shows an underscore, so Price{-}{-}{-}list appears
    // as Price_list. The second ID is left empty.
    const QString gone = Touch(QStringLiteral("Price{-}{-}{-}list_A0000000-0000-4000-8000-000000000002_.wft"));
    HistoryProjectManager()->AddProject(gone);
    HistoryProjectManager()->AddProject(held);
    StartSignedInWindow();
    // The name marked as held is taken from the history list, in the very form the list keeps.
    for (const QString& name : HistoryProjectManager()->HistoryList())
        if (name.contains(QStringLiteral("Road map")))
            FInstances->HeldElsewhere << name;
    ASSERT_TRUE(Page() && Page()->isVisible());
    // Has to follow the start of the window: a file missing earlier would get no row to click.
    ASSERT_TRUE(QFile::remove(gone));
    const struct {
        QString Row, Message;
    } cases[] = {
        {QStringLiteral("{ Road map }"), QStringLiteral("Road map is already open in another instance of Wirefold.")},
        {QStringLiteral("{ Price_list }"), QStringLiteral("\"Price_list\", File does not exist.")},
    };
    for (const auto& c : cases) {
        QLabel* row = Row(c.Row);
        ASSERT_TRUE(row) << c.Row.toStdString() << " in " << RowTexts().join(", ").toStdString();
        QString text;
        // Prepared before the click, since the message box opens during it.
        AnswerNextBox(&text, "BtnOk");
        QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_TRUE(testsupport::waitUntil([&] { return !text.isEmpty(); }));
        EXPECT_EQ(text.toStdString(), c.Message.toStdString());
        // Neither refusal may leave a half-opened project behind.
        EXPECT_EQ(FWindow->Parts().ProjectManager, nullptr);
    }
}

TEST_F(StartPageTest, TheRowMenuRemovesARowAndHidesTheFolderEntryForTeamFiles)
{
    HistoryProjectManager()->AddProject(Touch(QStringLiteral("A.wf")));
    HistoryProjectManager()->AddProject(Touch(QStringLiteral("B.wft")));
    StartSignedInWindow();
    // Builds the function that ChooseFromMenu calls to open the menu. The row is captured by value
    // because the parameter is gone by the time the inner function runs.
    const auto rightClick = [&](QLabel* ARow) {
        return [ARow] {
            QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), ARow->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(ARow, &e);
        };
    };
    QLabel* team = Row(QStringLiteral("{ B }"));
    ASSERT_TRUE(team);
    EXPECT_FALSE(ChooseFromMenu(rightClick(team), QStringLiteral("Mem_OpenDir"))) << "hidden for a team file";
    QLabel* plain = Row(QStringLiteral("A"));
    ASSERT_TRUE(plain);
    ASSERT_TRUE(ChooseFromMenu(rightClick(plain), QStringLiteral("Mem_RemoveProject")));
    EXPECT_EQ(RowTexts(), QStringList{QStringLiteral("{ B }")});
    // The entry must leave the stored history too, not just the page.
    EXPECT_FALSE(HistoryProjectManager()->HistoryList().contains(FFiles.file(QStringLiteral("A.wf"))));
    // The row is looked up again, as the removal may have rebuilt the rows.
    ASSERT_TRUE(ChooseFromMenu(rightClick(Row(QStringLiteral("{ B }"))), QStringLiteral("Mem_CleanAll")));
    EXPECT_TRUE(RowTexts().isEmpty());
}

TEST_F(StartPageTest, TheChosenTabComesBackAfterARestart)
{
    StartSignedInWindow();
    QTabBar* tabs = Page()->ProjectTypeTabs();
    EXPECT_TRUE(Page()->PersonalLayout()->isVisible());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_TRUE(Page()->CollaborationLayout()->isVisible());
    EXPECT_FALSE(Page()->PersonalLayout()->isVisible());
    // The choice is stored at the click, not when the window closes.
    EXPECT_EQ(GetAppOption()->StartupProjectTypeIndex, 1);
    // The first window is destroyed before the second starts, so the tab can only come back
    // through the option. From here on tabs points to a deleted widget and must not be used.
    FWindow.reset();
    StartWindow();
    EXPECT_EQ(Page()->ProjectTypeTabs()->currentIndex(), 1);
    EXPECT_TRUE(Page()->CollaborationLayout()->isVisible());
}

TEST_F(StartPageTest, TheStartedWindowsButtonsNeedNoIdeographicFont)
{
    // A sign the interface font lacks is drawn from a fallback font, for full-width forms a
    // font of Chinese, Japanese and Korean ideographs: megabytes mapped for one sign, and a
    // box where the system has none. The English window's button signs need none.
    StartSignedInWindow();
    // This count and the flag below prove that the loop met real buttons; with none found, the
    // font check would pass without testing anything.
    int texts = 0;
    bool newPageSeen = false;
    for (const QAbstractButton* button : FWindow->findChildren<QAbstractButton*>()) {
        const QString text = button->text();
        if (text.trimmed().isEmpty())
            continue;
        ++texts;
        newPageSeen = newPageSeen || button->objectName() == QStringLiteral("Btn_NewPage");
        // Lays the text out as Qt would, so the fallback fonts are chosen for real. Without a
        // created line, glyphRuns() would return nothing.
        QTextLayout layout(text, button->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        // A run has a single font, so mixed text is checked piece by piece. U+4E00 is the first of
        // the common ideographs, and a font that has it counts as an ideographic one.
        for (const QGlyphRun& run : layout.glyphRuns())
            EXPECT_FALSE(run.rawFont().supportsCharacter(0x4E00u))
                << button->objectName().toStdString() << " \"" << text.toStdString() << "\" is drawn with "
                << run.rawFont().familyName().toStdString();
    }
    EXPECT_TRUE(newPageSeen);
    EXPECT_GT(texts, 1);
}

TEST_F(StartPageTest, AMissingDemoSaysItsFileName)
{
    // Removed before the start, so the demo is missing however the page looks for it.
    QFile::remove(TFrameStartup::DemoProjectFile());
    StartSignedInWindow();
    auto* demo = Page()->findChild<QLabel*>(QStringLiteral("Txt_OpenDemo"));
    ASSERT_TRUE(demo && demo->isVisible());
    QString said;
    AnswerNextBox(&said, "BtnOk");
    QTest::mouseClick(demo, Qt::LeftButton);
    // The message gives the bare file name, not the folder.
    EXPECT_EQ(said, QStringLiteral("\"Demo.wf\", File does not exist."));
    EXPECT_FALSE(FWindow->Parts().PageWorker && FWindow->Parts().PageWorker->CurrentPage());
}

TEST(StartPageBlog, TheCacheItsLanguageAndTheBuiltInItem)
{
    // No window is started here, so the test makes the folder itself.
    QDir().mkpath(GetBlogFolder());
    const auto writeCache = [](const char* ALanguage) {
        QFile f(TBlogInfoManager::CacheFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Percent-encoding keeps & and < out of the XML: "New & shiny" is stored as
        // New%20%26%20shiny. The three texts go into one arg() call because chained calls would
        // take the %20 of an inserted text for a place marker.
        f.write(QStringLiteral(R"(<ServerBlog><Item URL="https://blog.example/1" title="%1" description="%2" )"
                               R"(imageURL="/tmp/none.png" language="%3"/></ServerBlog>)")
                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("New & shiny"))),
                         QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("Read <more>"))),
                         QString::fromLatin1(ALanguage))
                    .toUtf8());
    };
    writeCache("en");
    {
        TBlogInfoManager blog;
        EXPECT_EQ(blog.LastServerItem().Title, QStringLiteral("New & shiny"));
        EXPECT_EQ(blog.LastServerItem().Description, QStringLiteral("Read <more>"));
        // Saved and read back the same.
        blog.Save(QStringLiteral("A \"quoted\" title"), QStringLiteral("100% new"), QStringLiteral("/p.png"),
                  QStringLiteral("https://blog.example/2"));
        // A second object has to read the file, so these checks cover the whole way through the
        // cache. The quotes and the bare percent sign are the characters that need the encoding.
        TBlogInfoManager again;
        EXPECT_EQ(again.LastServerItem().Title, QStringLiteral("A \"quoted\" title"));
        EXPECT_EQ(again.LastServerItem().Description, QStringLiteral("100% new"));
        EXPECT_EQ(again.LastServerItem().URL, QStringLiteral("https://blog.example/2"));
        // Save() was given no language, yet the entry carries one.
        EXPECT_EQ(again.LastServerItem().Language, QStringLiteral("en"));
    }
    // Another language, or a damaged file: the built-in item.
    writeCache("de");
    TStartupCommands none;
    {
        TFrameStartup page(none, nullptr);
        page.RefreshBlogInfo(false); // nobody signed in: no request
        EXPECT_FALSE(page.IsShowBlog());
        EXPECT_EQ(page.BlogTitle(), QStringLiteral("Wirefold v3.2 Released!"));
        EXPECT_FALSE(page.BlogImage().isNull()) << "the built-in picture";
    }
    QFile f(TBlogInfoManager::CacheFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<ServerBlog><Item");
    // Closing flushes the text, so the reader below meets the cut-off element and not an empty
    // file.
    f.close();
    TBlogInfoManager damaged;
    EXPECT_TRUE(damaged.LastServerItem().Title.isEmpty());
    EXPECT_EQ(damaged.DefaultItem().Title, QStringLiteral("Wirefold v3.2 Released!"));
    // A picture is shown as its centred square.
    QImage wide(300, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // Marks the centre. Going from 300 to 200 columns drops 50 on each side, so x 150 becomes 100
    // while y stays 100.
    wide.setPixel(150, 100, qRgb(0, 0, 255));
    const QImage square = CentredSquare(wide);
    EXPECT_EQ(square.size(), QSize(200, 200));
    EXPECT_EQ(square.pixel(100, 100), qRgb(0, 0, 255));
}

TEST(StartPageBlog, ASignInFetchesTheArticleAndItsPictureOnce)
{
    testsupport::TempFolder data;
    StandInServer server(data.path());
    AddStandardRoutes(server);
    server.setControlEnabled(true);
    // Port 0 lets the system pick a free one, so the base address can be used only after this
    // call.
    ASSERT_GT(server.start(0), 0);
    SetServiceAddress(TServiceAddress::saIntlApiHost, server.baseUrl());
    // Rebuilds the addresses after the host has changed; the page must be created after this.
    TURLHelper::RefreshURLs(mslEnglish);
    QFile::remove(BlogPictureFileName());
    {
        TStartupCommands none;
        TFrameStartup page(none, nullptr);
        TUserInfo user;
        user.SetEmail(QStringLiteral("ann@example.org"));
        user.FSID = QStringLiteral("session-1");
        UserManager()->SetCurrentUser(&user);
        page.DoUserLogin();
        // The blog shows at once, before the article has arrived.
        EXPECT_TRUE(page.IsShowBlog());
        ASSERT_TRUE(testsupport::waitUntil([&] { return page.BlogTitle() == QLatin1String("Welcome to Wirefold"); }, 10000));
        // The picture has a wait of its own because it can arrive later than the title.
        ASSERT_TRUE(testsupport::waitUntil([&] { return page.BlogImage().size() == QSize(200, 200); }, 10000))
            << "the 300 x 200 picture as its centred square";
        EXPECT_TRUE(page.BlogURL().endsWith(QLatin1String("/blog/welcome")));
        EXPECT_EQ(TBlogInfoManager().LastServerItem().Title, QStringLiteral("Welcome to Wirefold"));
        // The cache names the local picture file, not the address it came from.
        EXPECT_EQ(TBlogInfoManager().LastServerItem().ImageURL, BlogPictureFileName());
        size_t articles = 0;
        for (const StandInRequest& r : server.recorded())
            if (r.path == "/article/random") {
                ++articles;
                // The session ID of the signed-in user travels as the token of the request.
                EXPECT_EQ(r.queryValue("Token"), "session-1");
            }
        EXPECT_EQ(articles, 1u);
        // A second sign-in asks no more.
        page.DoUserLogin();
        // A request that must not come cannot be waited for, so a short pause gives it time to
        // show up before the count.
        QTest::qWait(200);
        articles = 0;
        for (const StandInRequest& r : server.recorded())
            articles += r.path == "/article/random";
        EXPECT_EQ(articles, 1u);
        // Signs out while user still exists, so the manager is not left with the address of a dead
        // object.
        UserManager()->SetCurrentUser(nullptr);
    }
    // Lets the running network services end before their server goes away.
    testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
    server.stop();
    // The address is shared by the whole process, so it must stop naming the server that has just
    // ended, and the addresses are rebuilt once more for later tests.
    SetServiceAddress(TServiceAddress::saIntlApiHost, QString());
    TURLHelper::RefreshURLs(mslEnglish);
}

} // namespace
