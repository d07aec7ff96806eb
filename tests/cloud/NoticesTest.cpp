// Notices: polling, choosing what pops up, the cache file, and marking read, against the
// real stand-in; the polling timer's work is run by hand.
#include "support/AccountFixture.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/UAppMode.h"
#include "cloud/FrameAllNotices.h"
#include "cloud/UNoticesManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Checks how polled notices become list entries, pop-up panels and cache entries. Tests that use
// the fixture sign in, and those that fetch put notices into the account service, start the
// manager and run one timer tick by hand through Poll. That tick fetches, merges new entries,
// chooses a panel and tells registered listeners. The manager is a singleton, so its state lasts
// until TearDown frees it. Start has to come before Poll, and Stop empties the list and the panels
// again.
class NoticesTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        Accounts()->AddUser("reader@example.com", "reader-pw1");
        // A failed sign-in ends SetUp here, and the test framework then skips the test body.
        ASSERT_TRUE(SignIn("reader@example.com", "reader-pw1").ok);
        FMain.resize(1000, 700);
        FMain.show();
        // Set again for each test, because the option lives outside the fixture and one test turns
        // it off.
        GetAppOption()->IsPromptNotices = true;
    }
    void TearDown() override
    {
        // The manager goes first, while the account service it polls is still there. The next test
        // then gets an instance whose timer starts from the first-fetch interval.
        TNoticesManager::FreeInstance();
        AccountTest::TearDown();
    }
    void Add(const char* id, int level, const char* title = "T")
    {
        // The level is the service's own number, not the enum: 1 becomes Level1, 3 Level2, 4
        // Level3 and 5 Level4. The title may repeat, while the id tells notices apart.
        Accounts()->AddNotice({ id, title, std::string("Content of ") + id, "", "", "", "2026-12-01T10:00:00.000Z", "", level });
    }
    // One poll, waited for.
    void Poll(TNoticesManager* m)
    {
        // The count is taken before the tick, so a request sent inside OnTimer is already counted
        // as new: with 5 recorded, the wait is for 6.
        const size_t before = FServer->recorded().size();
        m->OnTimer();
        ASSERT_TRUE(FServer->waitForRequests(before + 1, 10000));
        // A request seen by the server is not yet a reply handled by the client. The lists and
        // panels are ready to check once no network service is left running.
        testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
    }
    int VisiblePanels(TNoticesManager* m)
    {
        int n = 0;
        // An entry can be null, so it is tested before its visibility.
        for (const auto& p : m->Panels())
            n += p && p->isVisible() ? 1 : 0;
        return n;
    }
    QMainWindow FMain;
};

TEST_F(NoticesTest, PollingAddsNewNoticesOnceAndPopsUpTheMostImportant)
{
    Add("a", 3, "Second level");
    Add("b", 1, "First level");
    Add("c", 5, "Fourth level");
    TNoticesManager* m = TNoticesManager::I();
    int heard = 0;
    QObject listener;
    m->RegisterNotifiction(&listener, 1, [&](TNoticesManager*) { ++heard; });
    m->Start();
    // Start arms the timer with the first-fetch interval. The tick run by hand then moves it to
    // the regular one.
    EXPECT_EQ(m->Timer()->interval(), TNoticesManager::KFirstFetchMs);
    EXPECT_TRUE(m->Timer()->isActive());
    Poll(m);
    EXPECT_EQ(m->Timer()->interval(), TNoticesManager::KFetchIntervalMs);
    ASSERT_EQ(m->Notices().Items.size(), 3u);
    EXPECT_EQ(m->Notices().Items[0]->FLevel, Level2);
    EXPECT_EQ(m->Notices().Items[1]->FLevel, Level1);
    EXPECT_EQ(m->Notices().Items[2]->FLevel, Level4);
    EXPECT_EQ(m->Notices().Items[1]->FAddTime, "12/01/2026");
    EXPECT_EQ(m->NotReadedCount(), 3);
    // Three notices arriving in one poll are announced once, not three times.
    EXPECT_EQ(heard, 1);
    ASSERT_EQ(VisiblePanels(m), 1);
    TFrame_Notice* panel = m->Panels().front();
    EXPECT_EQ(panel->NoticeID(), "b") << "Level1 before Level2";
    // isVisibleTo asks about the box relative to its panel, so the answer does not depend on
    // whether the windows above are shown.
    EXPECT_FALSE(panel->DontPromptBox()->isVisibleTo(panel));
    // QRect's bottom is top + height - 1. In a window of 1000 by 700 the panel therefore ends at
    // 699 - 20 = 679, and its right edge at 999 - 20 = 979.
    EXPECT_EQ(panel->geometry().bottom(), FMain.rect().bottom() - 20);
    EXPECT_EQ(panel->geometry().right(), FMain.rect().right() - 20);

    Poll(m);
    EXPECT_EQ(m->Notices().Items.size(), 3u) << "the same notices add nothing";
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(m->Panels().size(), 1u);

    // Closing the panel marks the notice read at the service.
    QTest::mouseClick(panel->CloseButton(), Qt::LeftButton);
    // The read mark travels to the service and back, so the count falls from 3 to 2 after a wait.
    // The two notices left unread do not pop up in the closed panel's place.
    ASSERT_TRUE(testsupport::waitUntil([&] { return m->NotReadedCount() == 2; }, 10000));
    EXPECT_EQ(Accounts()->CountRows("notice_reads"), 1);
    EXPECT_TRUE(m->Panels().empty());
    // The callback writes to a local variable and the manager outlives this function, so the
    // registration ends here.
    m->UnRegisterNotification(&listener, 1);
}

TEST_F(NoticesTest, SecondLevelNoticesPopUpOnlyWhenWanted)
{
    Add("x", 3, "Tip");
    GetAppOption()->IsPromptNotices = false;
    TNoticesManager* m = TNoticesManager::I();
    m->Start();
    Poll(m);
    // A notice held back from popping up still counts as unread.
    EXPECT_EQ(m->NotReadedCount(), 1);
    EXPECT_EQ(VisiblePanels(m), 0);
    Add("y", 1, "Important");
    Poll(m);
    // With prompting off, a first-level notice still pops up.
    ASSERT_EQ(VisiblePanels(m), 1);
    EXPECT_EQ(m->Panels().front()->NoticeID(), "y");
    m->Stop();
    EXPECT_TRUE(m->Notices().Items.empty());
    EXPECT_TRUE(m->Panels().empty());
    EXPECT_FALSE(m->Timer()->isActive());
}

// A second-level notice offers to stay quiet, in the pack's own words.
TEST_F(NoticesTest, ASecondLevelNoticeOffersToStayQuiet)
{
    Add("q", 3, "Tip");
    TNoticesManager* m = TNoticesManager::I();
    m->Start();
    Poll(m);
    ASSERT_EQ(VisiblePanels(m), 1);
    TFrame_Notice* panel = m->Panels().front();
    EXPECT_EQ(panel->NoticeID(), "q");
    ASSERT_TRUE(panel->DontPromptBox()->isVisibleTo(panel));
    EXPECT_EQ(panel->DontPromptBox()->text(), "Don't prompt me about this again");
    m->Stop();
}

TEST_F(NoticesTest, TheCacheServesWhenTheServiceIsAway)
{
    Add("k1", 4, "Cached & kept");
    TNoticesManager* m = TNoticesManager::I();
    m->Start();
    Poll(m);
    ASSERT_TRUE(QFile::exists(m->CacheFile()));
    const QByteArray cache = testsupport::readFile(m->CacheFile());
    // %26 is the URL encoding of the ampersand in the title.
    EXPECT_TRUE(cache.contains("%26")) << "titles are stored URL-encoded: " << cache.toStdString();
    EXPECT_FALSE(cache.contains("Cached & kept"));
    EXPECT_TRUE(cache.contains("<level>Level3</level>"));

    m->Stop();
    // Stop has emptied the list in memory, so with the server down the entry found below can come
    // from the cache file alone.
    FServer->stop();
    m->Start();
    m->OnTimer();
    ASSERT_TRUE(testsupport::waitUntil([&] { return m->Notices().Items.size() == 1; }, 15000));
    EXPECT_EQ(m->Notices().Items[0]->FTitle, "Cached & kept");
    // A second failure with an unchanged file does not read it again.
    const_cast<TCustomNotices&>(m->Notices()).Items[0]->FTitle = "changed in memory";
    m->OnTimer();
    testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 15000);
    // The title changed in memory works as a marker: reading the file again would have put the
    // stored title back.
    EXPECT_EQ(m->Notices().Items[0]->FTitle, "changed in memory");
    FServer->start(0);
}

TEST(NoticeCache, LevelsAndReadMarksAsStored)
{
    testsupport::TempFolder folder;
    const QString file = folder.write("notices.xml", R"(<?xml version="1.0"?>
<notices>
  <notice><ID>1</ID><title>A%20b</title><level>Level9</level><readed>True</readed></notice>
  <notice><ID>2</ID><title>C</title><readed>maybe</readed></notice>
  <notice><ID>3</ID><level>Level2</level></notice>
</notices>)");
    TCustomNotices notices;
    ASSERT_TRUE(notices.LoadFromFile(file));
    ASSERT_EQ(notices.Items.size(), 3u);
    EXPECT_EQ(notices.Items[0]->FTitle, "A b");
    // The two defaults differ: an unknown level name becomes the most important level, a missing
    // level the least.
    EXPECT_EQ(notices.Items[0]->FLevel, Level1) << "an unknown level name";
    EXPECT_TRUE(notices.Items[0]->FReaded);
    EXPECT_EQ(notices.Items[1]->FLevel, Level4) << "no level";
    EXPECT_FALSE(notices.Items[1]->FReaded);
    EXPECT_EQ(notices.Items[2]->FLevel, Level2);

    const QString broken = folder.write("broken.xml", "<notices><notice>");
    EXPECT_FALSE(notices.LoadFromFile(broken));
    // A failed load also drops the three entries read before, so stale notices do not stay behind.
    EXPECT_TRUE(notices.Items.empty());
    // Service level 2 shares Level4 with service level 5.
    EXPECT_EQ(NoticeLevelOfService(2), Level4);
    EXPECT_EQ(NoticeLevelOfService(4), Level3);
}

TEST_F(NoticesTest, ADemoPlayerNeverFetchesNotices)
{
    TNoticesManager* m = TNoticesManager::I();
    SetPreviewAppMode(true);
    m->Start();
    EXPECT_FALSE(m->IsStarted());
    EXPECT_FALSE(m->Timer()->isActive());
    // The mode is program-wide, so it is switched back here. The same manager, refused a moment
    // ago, can then start.
    SetPreviewAppMode(false);
    m->Start();
    EXPECT_TRUE(m->IsStarted());
    EXPECT_TRUE(m->Timer()->isActive());
}

TEST_F(NoticesTest, DetailAreaIsAsTallAsItsContent)
{
    Add("short", 5, "Short");
    QString longText;
    // Forty sentences of 45 characters give 1800, enough to wrap over many lines in an area 450
    // wide.
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("A sentence that takes some room on the line. ");
    Accounts()->AddNotice({ "long", "Long", longText.toStdString(), "", "", "", "2026-12-02T10:00:00.000Z", "", 5 });
    TNoticesManager* m = TNoticesManager::I();
    m->Start();
    Poll(m);
    ASSERT_EQ(m->Notices().Items.size(), 2u);

    TFrame_Notices frame(nullptr);
    frame.resize(800, 600);
    frame.show();
    frame.LoadNotices();
    QWidget* detail = frame.Detail();
    int heights[2] = {};
    for (int row = 0; row < 2; ++row) {
        frame.List()->setCurrentRow(row);
        // Lets the pending layout work for the new row finish before sizes are read.
        QApplication::processEvents();
        SCOPED_TRACE(frame.DetailTitle()->text().toStdString());
        EXPECT_EQ(detail->width(), 450);
        EXPECT_EQ(detail->height(), frame.DetailHeight());
        EXPECT_TRUE(frame.DetailPicture()->isHidden()) << "no picture";
        // Nothing is cut: the whole text and the link row lie inside the area.
        QLabel* text = frame.DetailText();
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        EXPECT_LE(frame.DetailLink()->geometry().bottom(), detail->height());
        heights[row] = detail->height();
    }
    const int line = frame.DetailText()->fontMetrics().lineSpacing();
    // The order of the two notices is not assumed: the long one is looked up, and 1 - longRow is
    // the other row.
    const int longRow = m->Notices().Items[0]->FID == "long" ? 0 : 1;
    EXPECT_GE(heights[longRow] - heights[1 - longRow], 5 * line);
}
