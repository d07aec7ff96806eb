// The test main reads the process-wide state before each test and gives it back after it
// (support/KeptState): what one test changes must not reach the next one.
#include <gtest/gtest.h>

#include "Libs/KvComs/UAppStatus.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireProjectFile.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UAppMode.h"
#include "Tavren/UWireServices.h"
#include "app/FormMain.h"
#include "support/KeptState.h"

#include <functional>
#include <memory>

namespace {

class TProbeService : public IServiceBase {};

struct TPiece {
    const char* What;
    // Changes the piece and returns a check that it is as before the change.
    std::function<std::function<bool()>()> Change;
};

const TPiece Pieces[] = {
    {"the preview mode", [] {
         const bool before = IsPreviewAppMode();
         SetPreviewAppMode(!before);
         return std::function<bool()>([before] { return IsPreviewAppMode() == before; });
     }},
    {"the clock", [] {
         const bool hadOwn = bool(GetNowFunction());
         SetNowFunction([] { return QDateTime(QDate(2001, 2, 3), QTime(4, 5)); });
         return std::function<bool()>([hadOwn] { return bool(GetNowFunction()) == hadOwn; });
     }},
    {"the project type and the team flag", [] {
         const TWireProjectType type = CurrentProjectType();
         const bool team = IsTeamProject();
         SetCurrentProjectType(TWireProjectType::ptTeamProject);
         return std::function<bool()>([type, team] { return CurrentProjectType() == type && IsTeamProject() == team; });
     }},
    {"the app status", [] {
         const TWireAppStatus before = CurrentAppStatus();
         SetAppStatus(TWireAppStatus::asExporting);
         return std::function<bool()>([before] { return CurrentAppStatus() == before; });
     }},
    {"the log folder", [] {
         const QString before = GetLogFolder();
         SetLogFolder(QStringLiteral("/nowhere/logs"));
         return std::function<bool()>([before] { return GetLogFolder() == before; });
     }},
    {"the demo's icon folder", [] {
         const QString before = GetIconsBaseFolder();
         SetIconsBaseFolder(QStringLiteral("/nowhere/icons"));
         return std::function<bool()>([before] { return GetIconsBaseFolder() == before; });
     }},
    {"the registered services", [] {
         const int before = TWireServices::Count();
         TWireServices::RegisterService(std::make_shared<TProbeService>());
         return std::function<bool()>([before] {
             return TWireServices::Count() == before && !TWireServices::Support<TProbeService>();
         });
     }},
    {"an option", [] {
         const bool before = GetAppOption()->IsPromptLockPage;
         GetAppOption()->IsPromptLockPage = !before;
         return std::function<bool()>([before] { return GetAppOption()->IsPromptLockPage == before; });
     }},
    {"a nested option", [] {
         const int before = GetAppOption()->GetProject()->PageTrashHeight;
         GetAppOption()->GetProject()->PageTrashHeight = before + 17;
         return std::function<bool()>([before] { return GetAppOption()->GetProject()->PageTrashHeight == before; });
     }},
    {"a stand-in hook", [] {
         const bool hadOne = bool(GetFileWriteFault());
         SetFileWriteFault([](TFileWriteStage, const QString&) { return 0; });
         return std::function<bool()>([hadOne] { return bool(GetFileWriteFault()) == hadOne; });
     }},
};

// Runs the keeper as GoogleTest does around a test, with the change as the test's body.
TEST(KeptState, GivesBackWhatATestChanged)
{
    const ::testing::TestInfo& info = *::testing::UnitTest::GetInstance()->current_test_info();
    for (const TPiece& piece : Pieces) {
        std::unique_ptr<::testing::TestEventListener> keeper(testsupport::NewStateKeeper());
        keeper->OnTestStart(info);
        const std::function<bool()> isAsBefore = piece.Change();
        ASSERT_FALSE(isAsBefore()) << piece.What << ": the change did not take";
        keeper->OnTestEnd(info);
        EXPECT_TRUE(isAsBefore()) << piece.What << " was not given back";
    }
}

// Replacing the options frees the object that pointers of the program lead to: a test
// that left them as they were keeps the very same object.
TEST(KeptState, KeepsOptionsNobodyChanged)
{
    TAppOption* const before = GetAppOption();
    testsupport::TKeptState kept;
    GetAppOption()->IsPromptLockPage = GetAppOption()->IsPromptLockPage; // read and written back alike
    kept.Restore();
    EXPECT_EQ(GetAppOption(), before);
}

// A suite's own piece is given back too, and the pieces go back last read first, so that
// one that depends on another (the team flag on the project type) ends as it was.
TEST(KeptState, GivesBackASuitesOwnPieceInReverseOrder)
{
    static int value = 1;
    static std::vector<int> order;
    // Registered for the process: a repeated run must not register the pieces twice.
    static const bool registered = [] {
        testsupport::KeepAcrossTests([] { return value; }, [](int v) { value = v; order.push_back(1); });
        testsupport::KeepAcrossTests([]() -> std::function<void()> { return [] { order.push_back(2); }; });
        return true;
    }();
    ASSERT_TRUE(registered);
    testsupport::TKeptState kept;
    value = 5;
    order.clear();
    kept.Restore();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

} // namespace
