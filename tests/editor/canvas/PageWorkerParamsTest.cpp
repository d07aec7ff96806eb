// The page worker's display parameters: defaults, and what each setter notifies, applies
// and writes to the options, for a new value and for the value already held.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "editor/canvas/UPageWorkerParams.h"

namespace {

// Records the owner callbacks in call order. Tests compare the whole list, so an extra, missing or
// swapped call fails, and the texts must equal those in SetterCase::Apply.
struct RecordingOwner : IPageWorkerParams {
    std::vector<std::string> Calls;
    void ApplyParamChange() override { Calls.push_back("ParamChange"); }
    void ApplySnapAlignLinesColor() override { Calls.push_back("SnapAlignLinesColor"); }
    void ApplyFreezeState() override { Calls.push_back("FreezeState"); }
    void ApplyIsDispalyLinkArea() override { Calls.push_back("LinkArea"); }
    void ApplyIsDisplayLinkAreaWhenHover() override { Calls.push_back("LinkAreaWhenHover"); }
    void ApplyIsDisplayCommentComs() override { Calls.push_back("CommentComs"); }
};

// One row for each setter that reacts to a change of value. The tests run the same steps over
// every row, so a new setter of this kind needs only a new row here.
struct SetterCase {
    const char* Name;
    // Sets a value different from the default.
    std::function<void(TWireWorkerParams&)> SetOther;
    // Sets the default value again.
    std::function<void(TWireWorkerParams&)> SetDefault;
    // Covers two effects together: the ParamChange call on the owner and the OnChange callback.
    // The tests expect both or neither.
    bool Notifies;
    const char* Apply;  // nullptr: none
    // True when the option holds the new value; nullptr: the setter writes no option.
    std::function<bool(const TWorkerData&)> OptionWritten;
};

// A row works only if SetOther differs from the constructor's value, SetDefault repeats that
// value, and OptionWritten is false for the restored options. Otherwise the unchanged-value check
// or the written check proves nothing.
std::vector<SetterCase> Cases()
{
    using P = TWireWorkerParams;
    using W = TWorkerData;
    // Taking the SnapGridSize row: setting 10 repeats the default and must do nothing, setting 17
    // must notify and leave GridSize at 17, and setting 17 again must do nothing.
    return {
        {"IsSnapAlign", [](P& p) { p.SetIsSnapAlign(false); }, [](P& p) { p.SetIsSnapAlign(true); }, true, nullptr,
         [](const W& w) { return !w.IsSnapAlign; }},
        {"IsSnapToGrid", [](P& p) { p.SetIsSnapToGrid(true); }, [](P& p) { p.SetIsSnapToGrid(false); }, true, nullptr,
         [](const W& w) { return w.IsSnapToGrid; }},
        {"IsShowGrid", [](P& p) { p.SetIsShowGrid(true); }, [](P& p) { p.SetIsShowGrid(false); }, true, nullptr,
         [](const W& w) { return w.IsShowGrid; }},
        {"SnapGridSize", [](P& p) { p.SetSnapGridSize(17); }, [](P& p) { p.SetSnapGridSize(10); }, true, nullptr,
         [](const W& w) { return w.GridSize == 17; }},
        {"FreezeState", [](P& p) { p.SetFreezeState(TFreezeState::FsInvisible); },
         [](P& p) { p.SetFreezeState(TFreezeState::FsLightVisible); }, true, "FreezeState",
         [](const W& w) { return w.GroupFreezeBgTransparency == TFreezeState::FsInvisible; }},
        {"IsDisplayLinkArea", [](P& p) { p.SetIsDisplayLinkArea(false); }, [](P& p) { p.SetIsDisplayLinkArea(true); },
         true, "LinkArea", nullptr},
        {"IsDisplayLinkAreaWhenHover", [](P& p) { p.SetIsDisplayLinkAreaWhenHover(true); },
         [](P& p) { p.SetIsDisplayLinkAreaWhenHover(false); }, true, "LinkAreaWhenHover", nullptr},
        {"SnapAlignLineColor", [](P& p) { p.SetSnapLineColor(0xFF112233); }, [](P& p) { p.SetSnapLineColor(0xFF41C7D6); },
         true, "SnapAlignLinesColor", [](const W& w) { return w.SnapLineColor == 0xFF112233; }},
        {"GridLineColor", [](P& p) { p.SetGridLineColor(0xFF445566); }, [](P& p) { p.SetGridLineColor(0xFFC0C0C0); },
         true, nullptr, [](const W& w) { return w.GridLineColor == 0xFF445566; }},
        {"IsShellFrameDrawDefault", [](P& p) { p.SetIsShellFrameDrawDefault(true); },
         [](P& p) { p.SetIsShellFrameDrawDefault(false); }, true, nullptr,
         [](const W& w) { return w.IsPageWorkShellFrameDefault; }},
        {"ShellFrameFillColor", [](P& p) { p.SetShellFillColor(0xFF010203); }, [](P& p) { p.SetShellFillColor(0xFF666666); },
         true, nullptr, [](const W& w) { return w.PageWorkerShellFrameFillColor == 0xFF010203; }},
        {"ShellFrameStrokeColor", [](P& p) { p.SetShellStrokeColor(0xFF040506); },
         [](P& p) { p.SetShellStrokeColor(0xFF707070); }, true, nullptr,
         [](const W& w) { return w.PageWorkerShellFrameStrokeColor == 0xFF040506; }},
        {"MultiComAdjustBoundMode", [](P& p) { p.SetMultiComAdjustBoundMode(TMultiComAdjustBoundMode::csmWhole); },
         [](P& p) { p.SetMultiComAdjustBoundMode(TMultiComAdjustBoundMode::csmPerCom); }, false, nullptr,
         [](const W& w) { return w.MultiComAdjustBoundMode == TMultiComAdjustBoundMode::csmWhole; }},
        {"BackgroundColor", [](P& p) { p.SetBackgroundColor(0xFF00FF00); },
         [](P& p) { p.SetBackgroundColor(TAlphaColor(-1)); }, true, nullptr, nullptr},
    };
}

// The options belong to the application and not to a test, so they are restored before and after
// each test; a value written by one setter would otherwise leak into the next test.
class PageWorkerParams : public ::testing::Test {
protected:
    void SetUp() override { GetAppOption()->GetWorker()->RestoreDefaultOption(TOptions{}); }
    void TearDown() override { GetAppOption()->GetWorker()->RestoreDefaultOption(TOptions{}); }
};

TEST_F(PageWorkerParams, DefaultsAreTheDocumentedOnes)
{
    // Without a call to LoadFromOptions the values come from the constructor, so this test does
    // not depend on the options. A null owner is allowed.
    TWireWorkerParams p(nullptr);
    EXPECT_TRUE(p.IsSnapAlign());
    EXPECT_FALSE(p.IsSnapToGrid());
    EXPECT_FALSE(p.IsShowGrid());
    EXPECT_EQ(p.SnapGridSize(), 10);
    EXPECT_EQ(p.FreezeState(), TFreezeState::FsLightVisible);
    EXPECT_TRUE(p.IsDisplayLinkArea());
    EXPECT_FALSE(p.IsDisplayLinkAreaWhenHover());
    // The values checked here are repeated as the SetDefault values in Cases(). Changing a default
    // means changing both places.
    EXPECT_EQ(p.SnapLineColor(), 0xFF41C7D6u);
    EXPECT_EQ(p.GridLineColor(), 0xFFC0C0C0u);
    EXPECT_FALSE(p.IsShellFrameDrawDefault());
    EXPECT_EQ(p.ShellFillColor(), 0xFF666666u);
    EXPECT_EQ(p.ShellStrokeColor(), 0xFF707070u);
    EXPECT_EQ(p.MultiComAdjustBoundMode(), TMultiComAdjustBoundMode::csmPerCom);
    EXPECT_EQ(p.BackgroundColor(), TAlphaColor(-1));
    EXPECT_FALSE(p.IsDisplayCommentComs());
}

TEST_F(PageWorkerParams, EachSetterNotifiesAppliesAndWritesInOrderOnlyOnChange)
{
    for (const SetterCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        // Rows share the application's options, so each row starts from restored ones and cannot
        // pass on a value that an earlier row wrote.
        GetAppOption()->GetWorker()->RestoreDefaultOption(TOptions{});
        // The options' own default differs from the parameters' here.
        GetAppOption()->GetWorker()->IsPageWorkShellFrameDefault = false;
        // Declared before the parameters that keep its address, so it is still alive when they are
        // destroyed.
        RecordingOwner owner;
        TWireWorkerParams p(&owner);
        int changes = 0;
        p.OnChange = [&](TWireWorkerParams* ASender) {
            EXPECT_EQ(ASender, &p);
            // OnChange follows the worker's repaint and comes before the named apply.
            EXPECT_EQ(owner.Calls, std::vector<std::string>{"ParamChange"});
            ++changes;
        };

        // The value already held: nothing happens and no option is written.
        c.SetDefault(p);
        EXPECT_TRUE(owner.Calls.empty());
        EXPECT_EQ(changes, 0);
        if (c.OptionWritten) {
            // The option must still differ from SetOther's value here, which also shows that the
            // later true result was caused by the setter.
            EXPECT_FALSE(c.OptionWritten(*GetAppOption()->GetWorker()));
        }

        c.SetOther(p);
        // Built from the row: FreezeState expects ParamChange then FreezeState, GridLineColor
        // expects ParamChange alone, and MultiComAdjustBoundMode expects an empty list although it
        // does write its option.
        std::vector<std::string> expected;
        if (c.Notifies)
            expected.push_back("ParamChange");
        if (c.Apply)
            expected.push_back(c.Apply);
        EXPECT_EQ(owner.Calls, expected);
        EXPECT_EQ(changes, c.Notifies ? 1 : 0);
        if (c.OptionWritten) {
            EXPECT_TRUE(c.OptionWritten(*GetAppOption()->GetWorker()));
        }

        // The same value once more changes nothing.
        owner.Calls.clear();
        c.SetOther(p);
        EXPECT_TRUE(owner.Calls.empty());
        EXPECT_EQ(changes, c.Notifies ? 1 : 0);
    }
}

// The owner callbacks are the only part that may drop out with a null owner; OnChange and the
// option write have to happen as before.
TEST_F(PageWorkerParams, WithoutOwnerStillStoresWritesAndRaisesOnChange)
{
    for (const SetterCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        GetAppOption()->GetWorker()->RestoreDefaultOption(TOptions{});
        TWireWorkerParams p(nullptr);
        int changes = 0;
        p.OnChange = [&](TWireWorkerParams*) { ++changes; };
        c.SetOther(p);
        EXPECT_EQ(changes, c.Notifies ? 1 : 0);
        if (c.OptionWritten) {
            EXPECT_TRUE(c.OptionWritten(*GetAppOption()->GetWorker()));
        }
    }
}

// This setter has no check for an unchanged value. The first call repeats the default false and
// the third repeats true, yet all three reach the owner, and OnChange stays silent throughout.
TEST_F(PageWorkerParams, CommentComponentsAlwaysApplyAndNeverNotify)
{
    RecordingOwner owner;
    TWireWorkerParams p(&owner);
    int changes = 0;
    p.OnChange = [&](TWireWorkerParams*) { ++changes; };
    p.SetIsDisplayCommentComs(false);
    p.SetIsDisplayCommentComs(true);
    p.SetIsDisplayCommentComs(true);
    EXPECT_EQ(owner.Calls, (std::vector<std::string>{"CommentComs", "CommentComs", "CommentComs"}));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(p.IsDisplayCommentComs());
}

TEST_F(PageWorkerParams, LoadFromOptionsTakesTheSavedValues)
{
    // The options are changed directly, with values that differ from the constructor's, such as 25
    // against 10 for the grid size, so a field that LoadFromOptions skipped would show.
    TWorkerData* w = GetAppOption()->GetWorker();
    w->IsSnapToGrid = true;
    w->GridSize = 25;
    w->GridLineColor = 0xFF123456;
    w->GroupFreezeBgTransparency = TFreezeState::FsVisible;
    w->MultiComAdjustBoundMode = TMultiComAdjustBoundMode::csmWhole;
    TWireWorkerParams p(nullptr);
    p.LoadFromOptions();
    EXPECT_TRUE(p.IsSnapToGrid());
    EXPECT_EQ(p.SnapGridSize(), 25);
    EXPECT_EQ(p.GridLineColor(), 0xFF123456u);
    EXPECT_EQ(p.FreezeState(), TFreezeState::FsVisible);
    EXPECT_EQ(p.MultiComAdjustBoundMode(), TMultiComAdjustBoundMode::csmWhole);
    // This value comes from the preview options, which the fixture does not restore, so it is
    // compared with the current option and not with a constant.
    EXPECT_EQ(p.IsDisplayLinkArea(), GetAppOption()->GetPreview()->IsPreviewDisplayLinkArea);
}

} // namespace
