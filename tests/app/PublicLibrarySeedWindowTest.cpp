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
#include "cloud/UCloudStateManager.h"
#include "components/model/UWireGroup.h"
#include "libraries/userlibs/UPublicLibSeed.h"

#include <QDir>
#include <QScopeGuard>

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
        ASSERT_NE(FWindow->PageWorker(), nullptr);
        ASSERT_TRUE(testsupport::waitUntil([this] { return !FWindow->PersonalCloudManager()->IsRuning(); }, 20000));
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
    for (TWireComponent* com : FWindow->PageWorker()->ActiveGroup()->SelItems()) {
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

} // namespace
