// The recent-project list shared through its file, and the page tree's back and forward
// history.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireProjectPageNavigation.h"
#include "Tavren/Tavren.AppFolders.h"
#include "ProjectFilesTestSupport.h"
#include "support/TestSupport.h"

namespace {

// Checks the recent-project list, which several THistoryProjectManager instances share through one
// file, and the in-memory back and forward stacks of TPageNavigation. A manager reads the file
// when it is constructed, merges with it when a project is added and overwrites it when cleaned,
// so the tests build new instances to see what was stored. The fixture deletes the stored lists
// before each test and creates small project files, since paths without a file are not listed.
class TCountingObserver : public IObserver {
public:
    void DoObserverNotify(TMessageBase* AMessage) override
    {
        if (dynamic_cast<THistoryProjectChangeMessage*>(AMessage))
            ++Count;
    }
    int Count = 0;
};

class RecentProjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(THistoryProjectManager::HistoryFileName());
        // A leftover older list would be imported by the first manager a test creates.
        QFile::remove(GetConfigFolder() + QStringLiteral("/RecentProject.wfo"));
    }
    QString Project(int AIndex) { return Folder.write(QStringLiteral("p%1.wf").arg(AIndex), QByteArray("x")); }
    testsupport::TempFolder Folder;
};

TEST_F(RecentProjectsTest, AddingKeepsTheNewestFirstWithoutDuplicatesAndAtMostTwenty)
{
    THistoryProjectManager history;
    TCountingObserver observer;
    history.Observable()->RegObserver(&observer);
    const QString a = Project(1), b = Project(2);
    history.AddProject(a);
    history.AddProject(a);
    EXPECT_EQ(history.HistoryList(), QStringList{a});
    EXPECT_EQ(observer.Count, 1) << "the same file twice in a row changes nothing";
    history.AddProject(b);
    history.AddProject(a);
    EXPECT_EQ(history.HistoryList(), (QStringList{a, b}));

    history.AddProject(Folder.file(QStringLiteral("missing.wf")));
    QDir().mkpath(GetDemoFolder());
    const QString demo = GetDemoFolder() + QStringLiteral("/Demo.wf");
    QFile(demo).open(QIODevice::WriteOnly);
    history.AddProject(demo);
    EXPECT_EQ(history.HistoryList(), (QStringList{a, b}));

    // Nineteen more projects on top of a and b make 21, one above the limit. At that point b is
    // last in the list, so b drops out and a stays.
    for (int i = 3; i <= 21; ++i)
        history.AddProject(Project(i));
    ASSERT_EQ(history.HistoryList().size(), MaxHistoryProjects);
    EXPECT_EQ(history.HistoryList().first(), Folder.file(QStringLiteral("p21.wf")));
    EXPECT_FALSE(history.HistoryList().contains(b)) << "the oldest entry drops out";
    // The observer is declared after history and so is destroyed first; it must be taken off
    // before that.
    history.Observable()->UnRegObserver(&observer);

    // A listed file that was deleted is gone at the next load.
    QFile::remove(Folder.file(QStringLiteral("p21.wf")));
    THistoryProjectManager reloaded;
    EXPECT_EQ(reloaded.HistoryList().size(), MaxHistoryProjects - 1);
    EXPECT_EQ(reloaded.HistoryList().first(), Folder.file(QStringLiteral("p20.wf")));
}

TEST_F(RecentProjectsTest, InstancesMergeOnAddButCleaningOverwrites)
{
    const QString a = Project(1), b = Project(2), c = Project(3);
    THistoryProjectManager first;
    THistoryProjectManager second;
    first.AddProject(a);
    // second was created while the list was empty; its add reads the a that first stored and puts
    // its own b in front.
    second.AddProject(b);
    EXPECT_EQ(second.HistoryList(), (QStringList{b, a})) << "the other instance's entry survives the merge";

    THistoryProjectManager third;
    EXPECT_EQ(third.HistoryList(), (QStringList{b, a}));
    // first holds only a and finds b, a in the file: the new c comes first, then its own a, then
    // b, which only the file knew.
    first.AddProject(c);
    EXPECT_EQ(first.HistoryList(), (QStringList{c, a, b}));
    // second still holds b, a and knows nothing of c, so its write drops c as well.
    second.Clean(a);
    EXPECT_EQ(second.HistoryList(), QStringList{b});
    EXPECT_EQ(THistoryProjectManager().HistoryList(), QStringList{b}) << "a clean writes without merging";
    second.CleanAll();
    EXPECT_TRUE(THistoryProjectManager().HistoryList().isEmpty());
}

TEST_F(RecentProjectsTest, TheOlderFileIsTakenOverOnceAndTheProjectManagerFeedsTheList)
{
    const QString a = Project(1);
    QDir().mkpath(GetConfigFolder());
    QFile older(GetConfigFolder() + QStringLiteral("/RecentProject.wfo"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    // arg replaces both %1 markers with the path, so the older list names it twice and the import
    // has to drop one.
    older.write(QStringLiteral("{\"history\":[\"%1\",\"%1\"]}").arg(a).toUtf8());
    older.close();
    THistoryProjectManager history;
    EXPECT_EQ(history.HistoryList(), QStringList{a});
    EXPECT_TRUE(QFile::exists(THistoryProjectManager::HistoryFileName()));

    // Opening a project through the project manager puts it on the process-wide list.
    RegisterRecentProjectList();
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    const QString b = Folder.write(QStringLiteral("Demo Shop.wf"), pagestest::FixtureArchive());
    {
        TProjectManager manager;
        ASSERT_TRUE(manager.OpenProject(nullptr, nullptr, b, true));
    }
    EXPECT_EQ(HistoryProjectManager()->HistoryList().first(), b);
    EXPECT_TRUE(THistoryProjectManager().HistoryList().contains(b));
    // The hook is static and would go on feeding the list from later tests.
    TProjectManager::SetRecentProjectHook(nullptr);
}

TEST(PageNavigationTest, StacksKeepFiftyAndRemoveFromTheTop)
{
    TPageNavigation navigation;
    EXPECT_FALSE(navigation.CanPrevious());
    EXPECT_EQ(navigation.GetPreviousPageID(), QString());
    // Pages 0 to 50 are 51 entries, so 0 falls off the bottom, 1 becomes the first and 50 is on
    // top.
    for (int i = 0; i <= 50; ++i)
        navigation.SetLastOpenPage(QString::number(i));
    ASSERT_EQ(navigation.PreviousPages().size(), MaxNavigationPages);
    EXPECT_EQ(navigation.PreviousPages().first(), QStringLiteral("1"));
    EXPECT_EQ(navigation.GetPreviousPageID(), QStringLiteral("50"));

    struct TCase {
        QStringList Stack;
        bool All;
        QStringList After;
    };
    const QString a = QStringLiteral("a"), b = QStringLiteral("b");
    // Without All only the topmost a goes, so a, b, a becomes a, b; with All just b is left. An id
    // not on the stack leaves it as it is.
    for (const TCase& c : {TCase{{a, b, a}, false, {a, b}}, TCase{{a, b, a}, true, {b}}, TCase{{b}, false, {b}}}) {
        TPageNavigation n;
        for (const QString& id : c.Stack)
            n.SetNextOpenPage(id);
        n.RemoveNextPage(a, c.All);
        EXPECT_EQ(n.NextPages(), c.After) << c.Stack.join(QLatin1Char(',')).toStdString() << c.All;
    }

    TPageNavigation n;
    for (const QString& id : {a, b, a})
        n.SetLastOpenPage(id), n.SetNextOpenPage(id);
    n.RemovePage(a);
    EXPECT_EQ(n.PreviousPages(), QStringList{b});
    EXPECT_EQ(n.NextPages(), QStringList{b});
    // Taking the next page also removes it from the stack, so nothing is left afterwards.
    EXPECT_EQ(n.GetNextPageID(), b);
    EXPECT_FALSE(n.CanNext());
}

} // namespace
