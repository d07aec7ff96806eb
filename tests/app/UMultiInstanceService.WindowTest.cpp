// What the start-up and the main window ask of the running instances: the hand-over of a
// command-line project, the checks around "save as" and sign-out, and bringing the
// window to the front.
#include "app/UMultiInstanceService.h"
#include "support/TestSupport.h"
#include "Tavren/LogCapture.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UUserAccess.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>

// Puts two managers over one temporary folder: the process-wide one with handle 101 and FOther
// with handle 102, which plays a second running program. A test changes state through one of them
// and checks what the other side, or a free function of the service, makes of it. Calls that may
// open a message box run inside BoxShownBy, because a modal box would otherwise hold up the test.
class MultiInstanceWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitMultiInstanceManager(Options(101));
        FOther = std::make_unique<TMultiInstanceManager>(Options(102));
        // Only 101 is registered here. FOther can hold projects without being counted, and the
        // sign-out test relies on that to go from one counted instance to two.
        GetMultiInstanceManager()->IncrementProcessCount();
    }
    void TearDown() override
    {
        // Both managers have to end before the fixture does, because their IsAlive callbacks
        // capture it and read FAlive.
        FOther.reset();
        FreeMultiInstanceManager();
    }
    TMultiInstanceOptions Options(qint64 AHandle)
    {
        FAlive.insert(AHandle);
        TMultiInstanceOptions options;
        options.Folder = FFolder.path();
        options.ConfigFolder = FFolder.file(QStringLiteral("config"));
        options.Handle = AHandle;
        options.IsAlive = [this](qint64 h) { return FAlive.count(h) > 0; };
        options.HasMainForm = [] { return true; };
        return options;
    }
    // Runs the action and returns the text of the message box it showed (answered with
    // Return), or none when it showed none.
    template <class F>
    std::optional<QString> BoxShownBy(F&& AAction)
    {
        std::optional<QString> shown;
        QTimer watch;
        watch.setInterval(5);
        // A modal box blocks the action in an event loop of its own, and this timer still fires
        // there, so it has to be started before the action. If no box appears, shown stays empty.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Once a text is recorded, later ticks do nothing, so a box that is still closing gets
            // no second Return.
            if (!box || !box->isVisible() || shown)
                return;
            QStringList texts;
            for (QLabel* l : box->findChildren<QLabel*>())
                texts << l->text();
            // The texts are read before Return is sent, as the box may be gone afterwards. All
            // labels are joined, so callers search the result with contains instead of comparing
            // it whole.
            shown = texts.join(QLatin1Char('\n'));
            QTest::keyClick(box, Qt::Key_Return);
        });
        watch.start();
        AAction();
        return shown;
    }

    testsupport::TempFolder FFolder;
    std::set<qint64> FAlive;
    std::unique_ptr<TMultiInstanceManager> FOther;
};

TEST_F(MultiInstanceWindowTest, AStartHandsOverOnlyAProjectThatAnotherInstanceHolds)
{
    const QString held = FFolder.write(QStringLiteral("held.wfp"), "PK");
    const QString free = FFolder.write(QStringLiteral("free.wfp"), "PK");
    FOther->SetOpenProject(held);
    const struct {
        const char* what;
        QString path;
        bool handed;
    } cases[] = {
        {"no argument", QString(), false},
        {"a missing file", FFolder.file(QStringLiteral("gone.wfp")), false},
        {"a folder", FFolder.path(), false},
        {"a file nobody holds", free, false},
        {"a file another instance holds", held, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Of the five paths, only the last is both an existing file and held by FOther. The folder
        // exists too, but must not pass for a project.
        EXPECT_EQ(HandOverToRunningInstance(c.path), c.handed);
    }
}

TEST_F(MultiInstanceWindowTest, SaveAsOntoAFileAnotherInstanceHoldsIsRefused)
{
    const QString mine = FFolder.write(QStringLiteral("mine.wfp"), "PK");
    const QString theirs = FFolder.write(QStringLiteral("Their Plan.v2.wfp"), "PK");
    const QString fresh = FFolder.file(QStringLiteral("fresh.wfp"));
    GetMultiInstanceManager()->SetOpenProject(mine);
    FOther->SetOpenProject(theirs);

    bool allowed = false;
    EXPECT_EQ(BoxShownBy([&] { allowed = CheckProjectBeforeSaveAs(mine, mine); }), std::nullopt);
    EXPECT_TRUE(allowed) << "saving onto the open project itself";
    EXPECT_EQ(BoxShownBy([&] { allowed = CheckProjectBeforeSaveAs(mine, fresh); }), std::nullopt);
    EXPECT_TRUE(allowed);
    // The previous call left allowed true, so the false checked next can only come from this call.
    const std::optional<QString> refused = BoxShownBy([&] { allowed = CheckProjectBeforeSaveAs(mine, theirs); });
    EXPECT_FALSE(allowed);
    ASSERT_TRUE(refused.has_value());
    // Only the last extension is cut from the name: "Their Plan.v2.wfp" is shown as "Their
    // Plan.v2".
    EXPECT_TRUE(refused->contains(QLatin1String("Their Plan.v2 is already open in another instance of Wirefold.")))
        << refused->toStdString();

    // The hold moves from the old path to the new one. It is checked through FOther, because a
    // manager does not report its own project as open.
    RecordProjectAfterSaveAs(mine, fresh);
    EXPECT_FALSE(FOther->IsProjectOpened(mine)) << "the old file is free again";
    EXPECT_TRUE(FOther->IsProjectOpened(fresh));
    EXPECT_EQ(GetAppOption()->OpenProjectFilename, fresh);
}

TEST_F(MultiInstanceWindowTest, SignOutIsRefusedWhileAnotherInstanceRuns)
{
    bool allowed = true;
    EXPECT_EQ(BoxShownBy([&] { allowed = CheckLogoutAllowedByInstances(); }), std::nullopt);
    EXPECT_TRUE(allowed) << "alone";

    // FOther existed during the first check too, but registering it is what makes sign-out
    // refused.
    FOther->IncrementProcessCount();
    const std::optional<QString> refused = BoxShownBy([&] { allowed = CheckLogoutAllowedByInstances(); });
    EXPECT_FALSE(allowed);
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->contains(MessageTexts[msgUserLogoutErrorByMultiProcess])) << refused->toStdString();
}

TEST_F(MultiInstanceWindowTest, AFailingUserReloadIsLoggedNotPassedOn)
{
    class FailingReload : public IUserInfoChange {
    public:
        void ReloadUserInfo() override { throw std::runtime_error("profile unreadable"); }
    } failing;
    TLogCapture log;
    GetMultiInstanceManager()->RegisterUserNotification(&failing);
    // The sign-in puts a new stamp into the shared block. The process-wide manager finds it
    // different from its own and calls the failing reload.
    FOther->SetUserLogin(true);
    EXPECT_NO_THROW(GetMultiInstanceManager()->CheckService());
    EXPECT_EQ(log.Messages().filter(QStringLiteral("call TMultiInstanceManager.CheckService function error.profile unreadable")).size(), 1);
    // The stamp is not adopted when the reload failed, so the next refresh tries again.
    EXPECT_NO_THROW(GetMultiInstanceManager()->RefreshServiceState());
    // The shorter filter also matches the first message, so two means one from CheckService and
    // one from the retry.
    EXPECT_EQ(log.Messages().filter(QStringLiteral("function error.")).size(), 2);
}

TEST(MultiInstanceWindow, AnActivateBringsTheWindowBackFromTheTaskBar)
{
    QMainWindow window;
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    RestoreInstanceWindow(&window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}
