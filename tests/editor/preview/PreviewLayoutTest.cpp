// Where the previewed page sits, as a table of cases.
#include <gtest/gtest.h>

#include "editor/preview/UPreviewLayout.h"

namespace {
// A phone page of 375 x 667 in a 1200 x 800 preview with the controller panel (260 wide)
// at the left and the remark panel hidden.
TPreviewLayoutInput Phone(double AScale)
{
    // The common start of the rows below. At 100 % the free width is 1200 - 260 = 940, so X is
    // (940 - 375) / 2 = 282.5, expected as 282. Y is (800 - 667) / 2 = 66.5, expected as 66.
    TPreviewLayoutInput in;
    in.W = 1200, in.H = 800;
    in.LeftPanelVisible = true, in.LeftPanelX = 0, in.LeftPanelWidth = 260;
    in.Wp = 375, in.Hp = 667, in.S = AScale;
    in.Platform = TWirePlatform::WtMobile;
    in.WithOffsets = true;
    in.ScrollAreaWidth = 940;
    return in;
}
} // namespace

TEST(PreviewLayout, PlacesThePageByPlatformOffsetsAndZoom)
{
    struct Case {
        const char* Name;
        TPreviewLayoutInput In;
        double Left, Right;
        // An empty value means the layout must give no place at all. The comparison is between
        // optionals, so a result of 0 does not match an empty one.
        std::optional<double> X, Y;
        std::optional<bool> Bars;
        TPreviewScroll Scroll;
    };
    // Works on its own copy of the input, so a row states just what differs from the phone.
    auto with = [](TPreviewLayoutInput in, auto change) {
        change(in);
        return in;
    };
    // At 200 % the page is 750 x 1334: X is (940 - 750) / 2 = 95, and the negative Y becomes 0.
    // The remark panel at 920 takes 1200 - 920 = 280 at the right, leaving (660 - 375) / 2 =
    // 142.5, so 142. A panel at -130 still covers 130, which gives 347.5 and is expected as 347:
    // with offsets the half is dropped, not rounded to even.
    const Case cases[] = {
        {"phone at 100 %", Phone(1), 260, 0, 282, 66, false, TPreviewScroll::Unchanged},
        {"phone at 200 %: bars, no negative place", Phone(2), 260, 0, 95, 0, true, TPreviewScroll::Unchanged},
        {"remark panel shown at the right", with(Phone(1), [](auto& i) { i.RemarkVisible = true, i.RemarkX = 920; }),
         260, 280, 142, 66, false, TPreviewScroll::Unchanged},
        {"left panel slid half out", with(Phone(1), [](auto& i) { i.LeftPanelX = -130; }), 130, 0, 347, 66, false,
         TPreviewScroll::Unchanged},
        {"without offsets, phone centred in the scroll area (half to even)",
         with(Phone(1), [](auto& i) { i.WithOffsets = false, i.ScrollAreaWidth = 900; }), 0, 0, 262, 0, false,
         TPreviewScroll::Unchanged},
        {"without offsets, a page wider than the area", with(Phone(3), [](auto& i) { i.WithOffsets = false; }), 0, 0, 0,
         0, true, TPreviewScroll::Unchanged},
        {"desktop without offsets sits at the origin",
         with(Phone(1), [](auto& i) { i.Platform = TWirePlatform::WtDesktop, i.WithOffsets = false; }), 0, 0, 0, 0,
         false, TPreviewScroll::Unchanged},
        {"web keeps its Y and its scroll but for the page's last vertical",
         with(Phone(1), [](auto& i) { i.Platform = TWirePlatform::WtWeb; }), 260, 0, 282, std::nullopt, std::nullopt,
         TPreviewScroll::KeepHoriPageLastVert},
        {"web after a zoom from the panel scrolls to the origin",
         with(Phone(1), [](auto& i) { i.Platform = TWirePlatform::WtWeb, i.ResetScroll = true; }), 260, 0, 282,
         std::nullopt, std::nullopt, TPreviewScroll::ToOrigin},
        {"whiteboard is neither centred nor moved",
         with(Phone(1), [](auto& i) { i.Platform = TWirePlatform::WtBlank; }), 260, 0, std::nullopt, std::nullopt,
         std::nullopt, TPreviewScroll::ToPageLastPosition},
        {"custom keeps its scroll", with(Phone(1), [](auto& i) { i.Platform = TWirePlatform::WtCustom; }), 260, 0, 282,
         66, std::nullopt, TPreviewScroll::Unchanged},
    };
    for (const Case& c : cases) {
        // Puts the row's name on failures within this pass of the loop, as the checks themselves
        // show just values.
        SCOPED_TRACE(c.Name);
        const TPreviewLayout out = LayoutPageWorker(c.In);
        EXPECT_EQ(out.LeftPadding, c.Left);
        EXPECT_EQ(out.RightPadding, c.Right);
        EXPECT_EQ(out.X, c.X);
        EXPECT_EQ(out.Y, c.Y);
        EXPECT_EQ(out.ShowScrollBars, c.Bars);
        EXPECT_EQ(out.Scroll, c.Scroll);
    }
}
