/*
 * Checks how a control is resized by dragging its edges and corners, how large its grips' hit
 * squares become, and how a size is fitted to a ratio. A small subclass keeps position and size in
 * plain fields, which the sizing code reads and writes through the overridden methods. For a drag,
 * one direction is armed, the press point and any restriction are set, and SizeByPoint is called;
 * the fields then hold the result. Points are relative to the control's top left corner, while
 * results and restrictions are in the parent's coordinates.
 */
#include <gtest/gtest.h>

#include "editor/canvas/USizeMoveControl.h"

namespace {
// A control at (X, Y) of size W x H inside a parent; grips of half-size g.
class TBox : public TSizeMoveControl {
public:
    QPointF Pos{100, 100};
    QSizeF Size{100, 50};
    QSizeF Parent{1000, 1000};
    float G = 3;
    bool Proportional = false;
    QPointF SmPosition() const override { return Pos; }
    QSizeF SmSize() const override { return Size; }
    void SmSetPosition(const QPointF& p) override { Pos = p; }
    void SmSetSize(const QSizeF& s) override { Size = s; }
    QSizeF SmParentSize() const override { return Parent; }
    float GetGripSize2() const override { return G; }
    bool ConfirmSizeDirection() override { return false; }
    void UpdateHotStates(const QPointF&) override {}
    bool IsProportionSizingActive() const override { return Proportional; }
};

enum Dir { L, R, T, B, LT, RB, LB, RT };
void Arm(TBox& b, Dir d)
{
    // Leaves exactly one direction armed, whatever was armed before.
    b.ClearSizingDirections();
    switch (d) {
    case L: b.FCanSize_L = true; break;
    case R: b.FCanSize_R = true; break;
    case T: b.FCanSize_T = true; break;
    case B: b.FCanSize_B = true; break;
    case LT: b.FCanSize_LT = true; break;
    case RB: b.FCanSize_RB = true; break;
    case LB: b.FCanSize_LB = true; break;
    case RT: b.FCanSize_RT = true; break;
    }
}
} // namespace

TEST(SizeMoveControl, EdgeAndCornerSteps)
{
    struct Row {
        const char* Name;
        Dir D;
        QPointF Down, Point;
        bool Track;
        QRectF Restrict; // empty: the parent
        bool Proportional;
        QRectF Expect;   // position and size afterwards
    };
    // The box starts at (100, 100) with its right edge at 200 and its bottom at 150. Dragging the
    // left edge too far right leaves the minimum width of 4, so it stops at 200 - 4 = 196. The
    // proportional left-top drag asks for 200 x 50, which the ratio of 2 raises to 200 x 100; with
    // the corner (200, 150) held, the position becomes (0, 50).
    const std::vector<Row> rows = {
        {"left edge drags left", L, {0, 25}, {-20, 25}, true, {}, false, {80, 100, 120, 50}},
        {"left edge past the right edge stops at the minimum", L, {0, 25}, {150, 25}, true, {}, false, {196, 100, 4, 50}},
        {"left edge left of the restriction is pinned", L, {0, 25}, {-150, 25}, true, {50, 0, 500, 500}, false,
         {50, 100, 150, 50}},
        {"snapped left step is relative", L, {0, 25}, {10, 25}, false, {}, false, {110, 100, 90, 50}},
        {"right edge", R, {100, 25}, {130, 25}, true, {}, false, {100, 100, 130, 50}},
        {"right edge stops at the restriction", R, {100, 25}, {900, 25}, true, {0, 0, 300, 300}, false,
         {100, 100, 200, 50}},
        {"snapped right edge ignores the restriction", R, {100, 25}, {900, 25}, false, {0, 0, 300, 300}, false,
         {100, 100, 900, 50}},
        {"right edge below the minimum", R, {100, 25}, {2, 25}, true, {}, false, {100, 100, 4, 50}},
        {"top edge", T, {50, 0}, {50, -10}, true, {}, false, {100, 90, 100, 60}},
        {"bottom edge stops at the parent", B, {50, 50}, {50, 5000}, true, {}, false, {100, 100, 100, 900}},
        {"right-bottom corner", RB, {100, 50}, {150, 80}, true, {}, false, {100, 100, 150, 80}},
        {"proportional left-top keeps the bottom-right corner", LT, {0, 0}, {-100, 0}, true, {}, true,
         {0, 50, 200, 100}},
        {"proportional right-bottom covers the request", RB, {100, 50}, {150, 150}, true, {}, true,
         {100, 100, 300, 150}},
    };
    for (const Row& r : rows) {
        TBox b;
        b.Proportional = r.Proportional;
        b.FRatio = 2;
        b.FMouseDownPos = r.Down;
        // Without a rectangle the control keeps its default of being limited by the parent's 1000
        // x 1000.
        if (!r.Restrict.isNull()) {
            b.FRestrictSizeWithParentControl = false;
            b.FRestrictSizeRect = r.Restrict;
        }
        Arm(b, r.D);
        b.SizeByPoint(r.Point, r.Track);
        EXPECT_EQ(QRectF(b.Pos, b.Size), r.Expect) << r.Name;
        EXPECT_TRUE(b.Sizing()) << r.Name;
        // The requested point is remembered, even where the size stopped at a limit.
        EXPECT_EQ(b.FOldMouseDownPos, r.Point) << r.Name;
    }
}

TEST(SizeMoveControl, LeftEdgeAlreadyLeftOfTheRestrictionKeepsItsWidth)
{
    TBox b;
    b.Pos = QPointF(20, 100);
    b.FRestrictSizeWithParentControl = false;
    b.FRestrictSizeRect = QRectF(50, 0, 500, 500);
    b.FMouseDownPos = QPointF(0, 25);
    Arm(b, L);
    b.SizeByPoint(QPointF(-40, 25), true);
    // The box spans 20 to 120 and is moved to the restriction's edge at 50 with its width of 100
    // kept. Holding the right edge at 120 would have left only 70.
    EXPECT_EQ(QRectF(b.Pos, b.Size), QRectF(50, 100, 100, 50));
}

TEST(SizeMoveControl, GripHitSquaresShrinkOnSmallControls)
{
    struct Row {
        QSizeF Size;
        float G;
        double Grow;
    };
    // The shorter side decides. On a side of 20 a half-size of 3 + 2 = 5 lets the squares at both
    // corners and in the middle just meet, as 4 * 5 = 20. Sides of 10 with grips of 3, or 100 with
    // grips of 30, leave no room to grow.
    for (const Row& r : {Row{{10, 10}, 3, 0}, Row{{100, 100}, 3, 3}, Row{{20, 200}, 3, 2}, Row{{100, 100}, 30, 0}}) {
        TBox b;
        b.Size = r.Size;
        b.G = r.G;
        QRectF sq = b.GripRect(QPointF(0, 0));
        EXPECT_EQ(sq, QRectF(-r.G, -r.G, 2 * r.G, 2 * r.G));
        b.InflateGripHitRect(sq);
        EXPECT_EQ(sq, QRectF(-r.G - r.Grow, -r.G - r.Grow, 2 * (r.G + r.Grow), 2 * (r.G + r.Grow)))
            << r.Size.width() << "x" << r.Size.height();
    }
}

TEST(SizeMoveControl, FittedSizeCoversTheRequest)
{
    TBox b;
    b.FRatio = 2;
    // The ratio is width to height, and the side that falls short is raised: 100 x 100 gets wider,
    // 300 x 100 gets higher.
    EXPECT_EQ(b.FitSizeToRatio(QSizeF(100, 100)), QSizeF(200, 100));
    EXPECT_EQ(b.FitSizeToRatio(QSizeF(300, 100)), QSizeF(300, 150));
}
