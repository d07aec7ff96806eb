// Snap candidates: what a moving rectangle or a sized edge snaps to, in which order, and
// the page worker's picture of the active group (selected components never count).
#include <gtest/gtest.h>

#include "CanvasTestSupport.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWireSnapAlign.h"

namespace {

// Builds the scene the tests share: page and container are one 1000 by 1000 square, so the two
// give the same edges. With no items both component flags are false, which stands for an empty
// page.
TSnapScene Page1000(std::vector<TSnapItem> AItems = {}, TGuideLineList AGuides = {})
{
    TSnapScene s;
    s.Container = s.Page = QSizeF(1000, 1000);
    s.AllowCentre = true;
    // Read before AItems is moved from below; asked after the move, empty() would no longer tell
    // whether items were given.
    s.HasComponents = !AItems.empty();
    s.LastIsItem = s.HasComponents;
    s.Items = std::move(AItems);
    s.Guides = std::move(AGuides);
    return s;
}

// Writes the candidates in list order as edge letter and value, "L300 T100", with a minus behind a
// value that draws no line. Order, edge, value and line flag are thus checked by one string
// comparison.
std::string Text(const TSnapAlignList& AList)
{
    // Indexed by the numeric value of TSnapAlign, so the letters must stay in the order of its
    // enumerators.
    static const char* names[] = {"L", "C", "R", "T", "M", "B"};
    std::string out;
    for (const TSnapAlignRec& r : AList)
        out += std::string(out.empty() ? "" : " ") + names[int(r.Align)] + std::to_string(r.Value)
            + (r.IsShowLine ? "" : "-");
    return out;
}

} // namespace

TEST(SnapAlignTest, MoveCandidatesFollowTheRulesInOrder)
{
    // Its lines are left 300, centre 350, right 400, top 300, middle 325 and bottom 350; the
    // expected values below derive from these.
    const TSnapItem c{300, 300, 100, 50};
    struct Row {
        const char* Name;
        TSnapScene Scene;
        QRectF R;
        std::string Expect;
    };
    TSnapScene blank = Page1000();
    blank.AllowCentre = false;
    TSnapScene offset = Page1000({c});
    offset.Offset = QPoint(7, 11);
    TSnapItem inner = c;
    inner.HasInner = true;
    inner.InnerLeft = 10;
    inner.InnerRight = 90;
    inner.InnerTop = 10;
    inner.InnerBottom = 40;
    // The rectangles are x, y, width, height, so right and bottom edges are sums. In the right
    // margin row 948 + 40 = 988 snaps to 990, ten in from the page edge, and 970 + 20 = 990
    // already lies on it. The guide row's bottom edge is 598 + 20 = 618, near 620. The offset row
    // finds 300 and reports 300 + 7 = 307.
    const Row rows[] = {
        {"left edge 3 px off", Page1000({c}), {303, 600, 40, 20}, "L300"},
        {"left edge 5 px off", Page1000({c}), {305, 600, 40, 20}, ""},
        // Centres only within 2 px: 352 - 350 snaps, 353 does not.
        {"centre 2 px off", Page1000({c}), {332, 600, 40, 20}, "C350"},
        {"centre 3 px off", Page1000({c}), {333, 600, 40, 20}, ""},
        {"page margin", Page1000(), {9, 500, 40, 20}, "L10"},
        {"page edge", Page1000(), {1, 500, 40, 20}, "L0"},
        {"page right margin and bottom", Page1000(), {948, 970, 40, 20}, "R990 B990"},
        {"page centre", Page1000(), {479, 489, 40, 20}, "C500 M500"},
        {"no centre on a blank page", blank, {479, 489, 40, 20}, ""},
        {"guide lines draw no line", Page1000({}, {{true, false, 600}, {false, false, 620}}), {598, 598, 40, 20},
         "L600- B620-"},
        // Beside the component (it overlaps vertically): its right edge and the spacing after it.
        {"right of it", Page1000({c}), {402, 310, 40, 20}, "L400"},
        {"a margin right of it", Page1000({c}), {411, 310, 40, 20}, "L410"},
        {"not beside it: no spacing", Page1000({c}), {411, 500, 40, 20}, ""},
        {"below it, tops and bottoms", Page1000({c}), {350, 352, 40, 20}, "T350"},
        {"inner rectangle", Page1000({inner}), {311, 500, 40, 20}, "L310"},
        {"offset added", offset, {303, 600, 40, 20}, "L307"},
        {"several in order", Page1000({c, {100, 100, 50, 50}}), {297, 101, 40, 20}, "L300 T100"},
    };
    for (const Row& r : rows) {
        TSnapAlignList list;
        SnapMoveCandidates(r.Scene, r.R, list);
        EXPECT_EQ(Text(list), r.Expect) << r.Name;
    }
}

TEST(SnapAlignTest, SizeCandidatesTakeOneEdgeAndLetTheLastWin)
{
    const TSnapItem c{300, 300, 100, 50};
    // One list serves all the calls, and the expected texts hold the latest call's results alone,
    // so a call must drop what the previous one left.
    TSnapAlignList list;
    const QRectF R(200, 310, 98, 20); // beside the component, sized by its right edge
    // The sized edge is tested by the position passed in, 297, and not by the rectangle's own
    // right edge at 298. It is 3 px from the component's left at 300.
    SnapSizeCandidates(Page1000({c}), R, sfHori, 297, 0, {false, true, false, false}, list);
    EXPECT_EQ(Text(list), "L300");
    // 291 is 1 px from 290, the component's left of 300 less the spacing of 10.
    SnapSizeCandidates(Page1000({c}), R, sfHori, 291, 0, {false, true, false, false}, list);
    EXPECT_EQ(Text(list), "L290") << "a margin before it while the right edge is sized";
    SnapSizeCandidates(Page1000({c}), R, sfHori, 291, 0, {true, false, false, false}, list);
    EXPECT_EQ(Text(list), "") << "the margin test matched and ends the search";
    // 335 is 2 px from the guide at 333. The same kind of guide comes without a line while moving,
    // as the first test shows.
    SnapSizeCandidates(Page1000({c}, {{false, false, 333}}), R, sfVert, 0, 335, {false, false, false, true}, list);
    EXPECT_EQ(Text(list), "T333") << "guide lines keep their lines while sizing";
    EXPECT_TRUE(list[0].IsShowLine);
    // A page candidate follows every component but the last: it wins over the first's.
    SnapSizeCandidates(Page1000({{8, 600, 30, 30}, {700, 700, 20, 20}}), R, sfHori, 9, 0, {true, false, false, false},
                       list);
    // 9 is 1 px from both the first component's left at 8 and the page margin at 10; the margin
    // must stand last, since the last candidate wins.
    EXPECT_EQ(list.back().Value, 10);
    EXPECT_EQ(list.back().Align, TSnapAlign::AlLeft);
    // An empty group yields nothing, not even the page.
    SnapSizeCandidates(Page1000(), R, sfHori, 9, 0, {true, false, false, false}, list);
    EXPECT_TRUE(list.empty());
}

TEST(SnapAlignTest, WorkerCountsOnlyComponentsThatDoNotMove)
{
    EnsureCanvasEnvironment();
    TCanvasFixture C;
    TWirePage* page = C.AddPage(Ctl("a", "HotSpot", 300, 300, 100, 50, 0) + Ctl("b", "HotSpot", 600, 300, 100, 50, 1),
                                1000, 1000);
    ASSERT_TRUE(C.Worker->LoadPage(page, false, false));
    TWireGroup* root = C.Worker->RootGroup();
    // Selected before the scene is reset, so the scene the worker then builds has to leave this
    // component out.
    root->SelOneItem(root->GetComByID("a", false));
    C.Worker->ResetSnapScene();
    // 302 is 2 px from the left edge of "a" at 300 and would give a candidate if "a" were counted.
    C.Worker->ComputeSnapMoveCandidates(QRectF(302, 700, 40, 20));
    EXPECT_TRUE(C.Worker->SnapAlignList().empty()) << "the selected component is the one moving";
    // The same distance from "b", which is not selected and so counts: 602 against 600.
    C.Worker->ComputeSnapMoveCandidates(QRectF(602, 700, 40, 20));
    ASSERT_FALSE(C.Worker->SnapAlignList().empty());
    EXPECT_EQ(C.Worker->SnapAlignList().front().Value, 600);
    EXPECT_TRUE(C.Worker->IsSnapAlignHori());
    C.Worker->ShowSnapAlignLines(false);
    EXPECT_TRUE(C.Worker->SnapAlignLines()->IsShown(TWireSnapAlignLines::Left));
    EXPECT_EQ(C.Worker->SnapAlignLines()->Value(TWireSnapAlignLines::Left), 600);
    C.Worker->HideSnapAlignlines();
    EXPECT_FALSE(C.Worker->SnapAlignLines()->IsShown(TWireSnapAlignLines::Left));
}
