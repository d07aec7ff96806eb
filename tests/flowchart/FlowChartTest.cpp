// The flow chart's model: display parameters, line paths and their hit areas, the segment
// cache, and the routing grid (lanes against a literal pixel map, the four path shapes,
// moving segments apart, and a 50-page chart with cycles and self-links whose lines keep
// out of the cards).
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

#include "Tavren/Tavren.Error.h"
#include "flowchart/UFlowChartParams.h"
#include "flowchart/ULinkLinePath.h"
#include "flowchart/UMapArray.h"

namespace {

// ---- parameters ----

TEST(FlowChartParams, SettersReportTheirRefreshOnlyOnChange)
{
    struct Case {
        const char* Name;
        std::function<void(TFlowChartParams&)> Set;
        TParamChangeType Kind;
    };
    const std::vector<Case> cases = {
        {"ShowLinkLineMode", [](TFlowChartParams& p) { p.SetShowLinkLineMode(TShowLinkLineMode::lmNone); }, TParamChangeType::ctRepaint},
        {"LinkLineColor", [](TFlowChartParams& p) { p.SetLinkLineColor(0xFF00FF00); }, TParamChangeType::ctRepaint},
        {"PageSelectedLinkLineColor", [](TFlowChartParams& p) { p.SetPageSelectedLinkLineColor(0xFF0000FF); }, TParamChangeType::ctRepaint},
        {"SelectedPageFreezeLinkLine", [](TFlowChartParams& p) { p.SetSelectedPageFreezeLinkLine(false); }, TParamChangeType::ctRepaint},
        {"ShellScreenBorderColor", [](TFlowChartParams& p) { p.SetShellScreenBorderColor(1); }, TParamChangeType::ctRefreshShell},
        {"ShellBackgroundColor", [](TFlowChartParams& p) { p.SetShellBackgroundColor(1); }, TParamChangeType::ctRefreshShell},
        {"ShellScreenBorderVisible", [](TFlowChartParams& p) { p.SetShellScreenBorderVisible(false); }, TParamChangeType::ctRefreshShell},
        {"ShellBorderColor", [](TFlowChartParams& p) { p.SetShellBorderColor(1); }, TParamChangeType::ctRefreshShell},
        {"ShellStyle", [](TFlowChartParams& p) { p.SetShellStyle(TShellStyle::sSimulation); }, TParamChangeType::ctRefreshShell},
        {"IsShowHidePage", [](TFlowChartParams& p) { p.SetIsShowHidePage(false); }, TParamChangeType::ctMakeFlow},
        {"IsShowDeviceShell", [](TFlowChartParams& p) { p.SetIsShowDeviceShell(false); }, TParamChangeType::ctReload},
        {"FixedRowPageCount", [](TFlowChartParams& p) { p.SetFixedRowPageCount(3); }, TParamChangeType::ctReload},
        {"BackgroundColor", [](TFlowChartParams& p) { p.SetBackgroundColor(1); }, TParamChangeType::ctRepaint},
        {"PageShowMode", [](TFlowChartParams& p) { p.SetPageShowMode(TFlowChartShowMode::smFixedRowPageSize); }, TParamChangeType::ctReload},
        {"PageScale", [](TFlowChartParams& p) { p.SetPageScale(0.5f); }, TParamChangeType::ctReload},
        {"ShellIsShowVolumnButtons", [](TFlowChartParams& p) { p.SetShellIsShowVolumnButtons(false); }, TParamChangeType::ctRefreshShell},
        {"PageIndexTitleColor", [](TFlowChartParams& p) { p.SetPageIndexTitleColor(1); }, TParamChangeType::ctRefreshPageTitle},
        {"PageTitleColor", [](TFlowChartParams& p) { p.SetPageTitleColor(1); }, TParamChangeType::ctRefreshPageTitle},
        {"IsShowHideChildPage", [](TFlowChartParams& p) { p.SetIsShowHideChildPage(true); }, TParamChangeType::ctMakeFlow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFlowChartParams p;
        std::vector<TParamChangeType> kinds;
        QObject::connect(&p, &TFlowChartParams::Changed, &p, [&](TParamChangeType k) { kinds.push_back(k); });
        c.Set(p);
        c.Set(p);
        EXPECT_EQ(kinds, std::vector<TParamChangeType>{c.Kind});
    }
}

TEST(FlowChartParams, ScaleRowsAndFadedColour)
{
    TFlowChartParams p;
    EXPECT_EQ(p.NoneSecletedPageLinkLineColor(), 0x30FE4066u);
    int changes = 0;
    QObject::connect(&p, &TFlowChartParams::Changed, &p, [&](TParamChangeType) { ++changes; });
    p.SetPageScale(0.05f);
    EXPECT_FLOAT_EQ(p.PageScale(), 0.1f);
    p.SetPageScale(1.2f);
    EXPECT_FLOAT_EQ(p.PageScale(), 1.0f);
    p.SetPageScale(0.5f);
    changes = 0;
    p.SetPageScale(0.5004f);
    EXPECT_FLOAT_EQ(p.PageScale(), 0.5f);
    EXPECT_EQ(changes, 0);
    for (int bad : {0, 21, -3}) {
        p.SetFixedRowPageCount(bad);
        EXPECT_EQ(p.FixedRowPageCount(), 6);
    }
    EXPECT_EQ(changes, 0);
    // The faded colour comes from the selected-page colour, not from the new line colour.
    p.SetPageSelectedLinkLineColor(0x800000FF);
    p.SetLinkLineColor(0xFF00FF00);
    EXPECT_EQ(p.NoneSecletedPageLinkLineColor(), 0x180000FFu);  // 128 x 0.1882353 = 24
    EXPECT_EQ(TFlowChartParams::FadedColor(0xFFFE4066), 0x30FE4066u);
}

// ---- paths and cache ----

TEST(LinkLineCache, TouchingSegmentsConflictAndGapsDoNot)
{
    TLinkLineCaches cache;
    cache.AddLine(QPoint(5, 10), QPoint(5, 20));
    cache.AddLine(QPoint(10, 7), QPoint(40, 7));
    EXPECT_TRUE(cache.HasLine(QPoint(5, 30), QPoint(5, 20)));
    EXPECT_FALSE(cache.HasLine(QPoint(5, 21), QPoint(5, 30)));
    EXPECT_FALSE(cache.HasLine(QPoint(6, 10), QPoint(6, 20)));
    EXPECT_TRUE(cache.HasLine(QPoint(40, 7), QPoint(60, 7)));
    EXPECT_FALSE(cache.HasLine(QPoint(41, 7), QPoint(60, 7)));
    EXPECT_TRUE(cache.HasLine(QPoint(5, 15), QPoint(5, 15)));  // a point takes part in both tests
    // An overlapping segment is not added at all; a diagonal one is dropped.
    cache.AddLine(QPoint(5, 15), QPoint(5, 40));
    cache.AddLine(QPoint(0, 0), QPoint(3, 3));
    EXPECT_EQ(cache.VerticalCount(), 1);
    EXPECT_EQ(cache.HorizontalCount(), 1);
    EXPECT_FALSE(cache.HasLine(QPoint(5, 35), QPoint(5, 40)));
}

TEST(LinkLinePath, HitAreasAndTheLaterLineWins)
{
    TLinkLinePath path;
    path.StartRect = TLinkRect{0, 0, 10, 10};
    path.MoveTo(QPoint(5, 5));
    path.LineTo(QPoint(50, 5));
    path.LineTo(QPoint(50, 100));
    path.BuildLinkArea();
    EXPECT_TRUE(path.ContainPoint(QPoint(48, 60)));   // 2 left of the vertical line
    EXPECT_FALSE(path.ContainPoint(QPoint(52, 60)));  // 2 right of it
    EXPECT_TRUE(path.ContainPoint(QPoint(51, 60)));
    EXPECT_TRUE(path.ContainPoint(QPoint(50, 100)));  // one beyond the end
    EXPECT_FALSE(path.ContainPoint(QPoint(50, 101)));
    EXPECT_THROW(path.Item(3), Exception);

    TDocumentLinkLines lines;
    auto* a = reinterpret_cast<TWirePage*>(0x10);
    auto* b = reinterpret_cast<TWirePage*>(0x20);
    auto first = std::make_unique<TLinkLinePath>(path);
    auto second = std::make_unique<TLinkLinePath>(path);
    TLinkLinePath* later = second.get();
    lines.AddLinePath(a, std::move(first));
    lines.AddLinePath(b, std::move(second));
    lines.AddLinePath(nullptr, std::make_unique<TLinkLinePath>());
    EXPECT_EQ(lines.Lists().size(), 2u);
    EXPECT_EQ(lines.FinLinkLinePath(QPoint(50, 60)), later);
    EXPECT_EQ(lines.FinLinkLinePath(QPoint(300, 300)), nullptr);
}

// ---- routing grid ----

// A chart of cards in rows and columns, laid out as the content lays its default slots.
struct Chart {
    static constexpr int HI = 100, VI = 200, W = 190, H = 340;
    int Rows, Cols;
    TFlowChartMaps Maps;

    Chart(int ACount, int ACols, std::function<int(int)> AWidthOf = nullptr) : Rows((ACount + ACols - 1) / ACols), Cols(ACols)
    {
        Maps.HorizontalInterval = HI;
        Maps.VerticalInterval = VI;
        Maps.DefaultPageSize = QSize(W, H);
        Maps.Width = HI + Cols * (W + HI);
        Maps.Height = HI + Rows * (H + VI) - VI + HI;
        Maps.Coords().SetSize(Rows, Cols);
        for (int i = 0; i < ACount; ++i) {
            const int r = i / Cols, c = i % Cols;
            const int left = HI + c * (W + HI), top = HI + r * (H + VI);
            TCoordItem& item = Maps.Coords().Item(r, c);
            item.DefaultRect = TLinkRect{left, top, left + W, top + H};
            const int w = AWidthOf ? AWidthOf(i) : W;
            item.BoundRect = TLinkRect{left, top, left + w, top + H};
            item.ActualRect = item.BoundRect;
        }
        for (int i = ACount; i < Rows * Cols; ++i) {
            const int r = i / Cols, c = i % Cols;
            const int left = HI + c * (W + HI), top = HI + r * (H + VI);
            Maps.Coords().Item(r, c).DefaultRect = TLinkRect{left, top, left + W, top + H};
        }
        Maps.RefreshMapData();
    }
    TLinkRect Card(int AIndex) { return Maps.Coords().Item(AIndex / Cols, AIndex % Cols).ActualRect; }
    // A link area inside the card, placed by the seed.
    TLinkRect Area(int AIndex, int ASeed)
    {
        const TLinkRect c = Card(AIndex);
        const int x = c.Left + 10 + (ASeed * 37) % (c.Right - c.Left - 60);
        const int y = c.Top + 10 + (ASeed * 53) % (c.Bottom - c.Top - 40);
        return TLinkRect{x, y, x + 40, y + 20};
    }
    std::unique_ptr<TLinkLinePath> Route(int AFrom, int ATo, int ASeed)
    {
        return Maps.GetLinkLinePath(Area(AFrom, ASeed), AFrom / Cols, AFrom % Cols, ATo / Cols, ATo % Cols);
    }
};

// The grid as a literal byte map: walls, then row lanes, then column lanes laid where no
// wall is in the way.
std::vector<qint8> LiteralMap(TFlowChartMaps& M)
{
    const int W = M.Width, H = M.Height;
    std::vector<qint8> map(size_t(W) * H, 0);
    auto at = [&](int x, int y) -> qint8& { return map[size_t(x) + size_t(y) * W]; };
    for (int r = 0; r < M.Coords().Row(); ++r)
        for (int c = 0; c < M.Coords().Column(); ++c) {
            const TLinkRect b = M.Coords().Item(r, c).BoundRect;
            if (b.IsEmpty())
                continue;
            for (int x = b.Left; x <= b.Right; ++x)
                at(x, b.Top) = at(x, b.Bottom) = 1;
            for (int y = b.Top; y <= b.Bottom; ++y)
                at(b.Left, y) = at(b.Right, y) = 1;
        }
    const TTrunkPointArray& t = M.TrunkArray();
    for (int r = 0; r < t.Height(); ++r)
        for (int c = 0; c < t.Width(); ++c)
            for (int x = 0; x < W; ++x)
                at(x, t.Item(c, r).y()) = 2;
    for (int c = 0; c < t.Width(); ++c) {
        const int x = t.Item(c, 0).x();
        std::vector<int> ys{0};
        for (int r = 1; r < t.Height() - 1; ++r)
            ys.push_back(t.Item(c, r).y());
        ys.push_back(H - 1);
        for (size_t i = 1; i < ys.size(); ++i) {
            bool wall = false;
            for (int y = ys[i - 1]; y < ys[i]; ++y)
                wall = wall || at(x, y) == 1;
            if (wall)
                continue;
            const int end = i + 1 == ys.size() ? H - 2 : ys[i];
            for (int y = ys[i - 1]; y <= end; ++y)
                at(x, y) = 2;
        }
    }
    return map;
}

TEST(RoutingGrid, CellsMatchALiteralPixelMap)
{
    struct Case {
        const char* Name;
        int Count, Cols;
        std::function<int(int)> WidthOf;
    };
    const std::vector<Case> cases = {
        {"full rows", 8, 4, nullptr},
        {"a part row", 7, 3, nullptr},
        {"a single card", 1, 1, nullptr},
        {"a wide card covers a column lane", 6, 3, [](int i) { return i == 1 ? 190 + 100 + 150 : 190; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Chart chart(c.Count, c.Cols, c.WidthOf);
        const std::vector<qint8> literal = LiteralMap(chart.Maps);
        int differ = 0;
        for (int y = 0; y < chart.Maps.Height; ++y)
            for (int x = 0; x < chart.Maps.Width; ++x)
                differ += chart.Maps.MapData().Item(x, y) != literal[size_t(x) + size_t(y) * chart.Maps.Width];
        EXPECT_EQ(differ, 0);
    }
}

TEST(RoutingGrid, OffsetsTriedInTheDocumentedOrder)
{
    // Lane x = 500, horizontal interval 100 (limit 40): 0, +20, -20; then 0, -10, +20, -20,
    // +30, -30; then 0, -5, +10 ...
    const std::vector<int> order = {0, 20, -20, -10, 30, -30, -5, 10, 15, -15};
    Chart chart(4, 2);
    TFlowChartMaps& m = chart.Maps;
    for (size_t taken = 0; taken < order.size(); ++taken) {
        SCOPED_TRACE(taken);
        m.LinkLineCaches().Clear();
        for (size_t i = 0; i < taken; ++i)
            m.LinkLineCaches().AddLine(QPoint(500 + order[i], 100), QPoint(500 + order[i], 300));
        EXPECT_EQ(m.FindFreeOffset(QPoint(500, 150), QPoint(500, 250), true, 500, 40), order[taken]);
    }
    // Nothing free: the segment stays on the lane.
    m.LinkLineCaches().Clear();
    for (int off = -40; off <= 40; ++off)
        m.LinkLineCaches().AddLine(QPoint(500 + off, 100), QPoint(500 + off, 300));
    EXPECT_EQ(m.FindFreeOffset(QPoint(500, 150), QPoint(500, 250), true, 500, 40), 0);
}

bool IsOrthogonal(const TLinkLinePath& P)
{
    for (int i = 1; i < P.Count(); ++i)
        if (P.Item(i).Point.x() != P.Item(i - 1).Point.x() && P.Item(i).Point.y() != P.Item(i - 1).Point.y())
            return false;
    return true;
}

// A segment crossing the inside of the card (its edges excluded).
bool CrossesCard(QPoint A, QPoint B, const TLinkRect& C)
{
    const int x0 = std::min(A.x(), B.x()), x1 = std::max(A.x(), B.x());
    const int y0 = std::min(A.y(), B.y()), y1 = std::max(A.y(), B.y());
    return x0 < C.Right && x1 > C.Left && y0 < C.Bottom && y1 > C.Top;
}

TEST(RoutingGrid, ShapesByThePositionOfTheCards)
{
    Chart chart(12, 4);
    // Same row, neighbours: a straight line into the target's left edge.
    const TLinkRect a = TLinkRect{250, 200, 270, 220};  // in card 0, right half
    auto straight = chart.Maps.GetLinkLinePath(a, 0, 0, 0, 1);
    ASSERT_EQ(straight->Count(), 2);
    EXPECT_EQ(straight->LastPoint(), QPoint(chart.Card(1).Left, 210));
    // Adjacent rows, area in the lower half and within the target's width: straight down.
    const TLinkRect low{150, 380, 170, 400};
    auto down = chart.Maps.GetLinkLinePath(low, 0, 0, 1, 0);
    ASSERT_EQ(down->Count(), 2);
    EXPECT_EQ(down->LastPoint(), QPoint(160, chart.Card(4).Top));
    // The area in the upper half goes around through the column lane.
    auto around = chart.Maps.GetLinkLinePath(TLinkRect{150, 120, 170, 140}, 0, 0, 1, 0);
    EXPECT_EQ(around->Count(), 4);
    EXPECT_TRUE(IsOrthogonal(*around));
    // A link to its own page loops out to the lane and back into the same card.
    auto self = chart.Maps.GetLinkLinePath(TLinkRect{500, 700, 520, 720}, 1, 1, 1, 1);
    ASSERT_EQ(self->Count(), 4);
    EXPECT_EQ(self->Item(1).Point, QPoint(630, 710));  // the lane right of the card
    EXPECT_EQ(self->LastPoint(), QPoint(chart.Card(5).Right, 845));
    EXPECT_TRUE(IsOrthogonal(*self));
}

// 50 pages with links, cycles and self-links: every line is orthogonal, starts in its link
// area, ends on the target's edge, and crosses no card on its way.
TEST(RoutingGrid, FiftyPagesRouteAroundTheCards)
{
    Chart chart(50, 6);
    QRandomGenerator rng(39);
    std::vector<std::pair<int, int>> links;
    for (int i = 0; i < 50; ++i) {
        links.push_back({i, (i + 1) % 50});  // one long cycle
        links.push_back({i, int(rng.bounded(50))});
        if (i % 7 == 0)
            links.push_back({i, i});
    }
    int lines = 0;
    for (size_t n = 0; n < links.size(); ++n) {
        const auto [from, to] = links[n];
        SCOPED_TRACE(testing::Message() << from << " -> " << to);
        auto path = chart.Route(from, to, int(n));
        ASSERT_TRUE(path);
        ASSERT_GE(path->Count(), 2);
        EXPECT_TRUE(IsOrthogonal(*path));
        const TLinkRect T = chart.Card(to);
        const QPoint end = path->LastPoint();
        EXPECT_TRUE(end.x() == T.Left || end.x() == T.Right || end.y() == T.Top || end.y() == T.Bottom);
        for (int i = 1; i < path->Count(); ++i) {
            const QPoint a = path->Item(i - 1).Point, b = path->Item(i).Point;
            for (int card = 0; card < 50; ++card) {
                // The first segment leaves the start card; the last enters the target.
                if ((i == 1 && card == from) || (i == path->Count() - 1 && card == to))
                    continue;
                EXPECT_FALSE(CrossesCard(a, b, chart.Card(card))) << "segment " << i << " crosses card " << card;
            }
        }
        ++lines;
    }
    EXPECT_EQ(lines, int(links.size()));
    EXPECT_GT(chart.Maps.LinkLineCaches().VerticalCount(), 50);
}

TEST(RoutingGrid, ALayoutWithCardsInTheMarginsIsRefused)
{
    TFlowChartMaps m;
    m.HorizontalInterval = 100;
    m.VerticalInterval = 200;
    m.Width = 600;
    m.Height = 800;
    m.Coords().SetSize(1, 1);
    // Its outline runs through the top left margin cell (98, 98).
    m.Coords().Item(0, 0).BoundRect = TLinkRect{98, 98, 400, 600};
    m.Coords().Item(0, 0).DefaultRect = TLinkRect{0, 0, 500, 700};
    EXPECT_THROW(m.RefreshMapData(), Exception);
}

} // namespace
