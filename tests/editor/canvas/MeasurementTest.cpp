// The geometry of the measurement overlay: records, line relations, the search for
// neighbours and equal spacings, and where the drawn lines, labels and outlines go.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "editor/canvas/UMeasurement.h"
#include "editor/canvas/UMeasurementLayer.h"
#include "editor/canvas/UMeasurementManager.h"

namespace {

TMeasureItem MItem(double AX, double AY, double AW, double AH, bool ALocked = false, bool AInvisual = false)
{
    return TMeasureItem{QRectF(AX, AY, AW, AH), ALocked, false, AInvisual};
}

TMeasureBounds MFind(const std::vector<TMeasureItem>& AItems, const QRectF& R)
{
    TMeasureBounds b;
    FindEqualSpacings(AItems, R, &b, false, QRectF());
    return b;
}

std::vector<double> MValues(const TEqualSpacingRecs& ARecs)
{
    std::vector<double> v;
    for (const TEqualSpacingRec& r : ARecs)
        v.push_back(r.Value);
    return v;
}

} // namespace

TEST(MeasurementRecords, DistanceAndSpacingRecordsOrderTheirPointsAndRound)
{
    // Points come back ordered (smaller x, then smaller y); the value is absolute and whole.
    const TMeasureMentRec h = TMeasureMentRec::Create({80.4, 20}, {10.2, 20}, -70.6f);
    EXPECT_EQ(h.StartPoint, QPointF(10.2, 20));
    EXPECT_EQ(h.Value, 71);
    EXPECT_EQ(h.Text(), QStringLiteral("71"));
    EXPECT_EQ(h.Direction(), TMesureLineDirection::Hori);
    EXPECT_EQ(h.Width(), 70);
    EXPECT_EQ(h.Position(), QPoint(10, 20));
    const TMeasureMentRec v = TMeasureMentRec::Create({5, 90}, {5, 30}, 60);
    EXPECT_EQ(v.StartPoint, QPointF(5, 30));
    EXPECT_EQ(v.Direction(), TMesureLineDirection::Vert);
    EXPECT_EQ(v.Height(), 60);

    const TEqualSpacingRec s1 = TEqualSpacingRec::Create({50, 7}, {30, 7});
    EXPECT_EQ(s1.Direction, TMesureLineDirection::Hori);
    EXPECT_EQ(s1.Value, 20);
    const TEqualSpacingRec s2 = TEqualSpacingRec::Create({3, 50}, {3, 20});
    EXPECT_EQ(s2.Direction, TMesureLineDirection::Vert);
    EXPECT_EQ(s2.Value, 30);
    // The gap between A (0..10 high) and B (4..20 high) runs at the middle of both: y 10.
    const TEqualSpacingRec g =
        TEqualSpacingRec::Create({40, 0}, {40, 10}, {60, 4}, {60, 20}, TMesureLineDirection::Hori);
    EXPECT_EQ(g.StartPoint, QPointF(40, 10));
    EXPECT_EQ(g.EndPoint, QPointF(60, 10));
    EXPECT_EQ(g.Value, 20);
    // Moved into the view at 200 %: the points scale, the number stays the page's gap.
    TEqualSpacingRec shown;
    shown.Assign(g, QPointF(100, 50), 2);
    EXPECT_EQ(shown.StartPoint, QPointF(180, 70));
    EXPECT_EQ(shown.EndPoint, QPointF(220, 70));
    EXPECT_EQ(shown.Text(), QStringLiteral("20"));
}

TEST(MeasurementRecords, IsNearRangesAndSorting)
{
    EXPECT_TRUE(IsNear(15, 34.9f, 20));
    EXPECT_FALSE(IsNear(15, 35, 20)) << "strictly inside the tolerance";
    EXPECT_TRUE(IsNear(0, 100.00001f, 100));
    EXPECT_FALSE(IsNear(0, 100.1f, 100));
    EXPECT_TRUE(IsInRange(5, 5, 0));
    EXPECT_FALSE(IsInRange(6, 5, 0));
    EXPECT_TRUE(SpansOverlap(0, 10, 10, 20)) << "closed intervals";
    EXPECT_FALSE(SpansOverlap(0, 10, 10.5f, 20));

    const TSortBoundsList base{QRectF(0, 0, 10, 10), QRectF(50, 50, 10, 10), QRectF(20, 20, 10, 10)};
    const struct {
        TMeasurePosition Position;
        std::vector<double> FirstLefts;
    } rows[] = {
        {TMeasurePosition::left, {50, 20, 0}},
        {TMeasurePosition::top, {50, 20, 0}},
        {TMeasurePosition::right, {0, 20, 50}},
        {TMeasurePosition::bottom, {0, 20, 50}},
    };
    for (const auto& row : rows) {
        TSortBoundsList list = base;
        SortByDirection(list, row.Position);
        std::vector<double> lefts;
        for (const QRectF& r : list)
            lefts.push_back(r.left());
        EXPECT_EQ(lefts, row.FirstLefts) << int(row.Position);
    }
}

TEST(MeasurementRelations, RectRelationCodesFollowTheTestOrder)
{
    const QRectF R(100, 100, 100, 50); // centre (150, 125)
    const struct {
        QRectF B;
        int Code;
    } rows[] = {
        {QRectF(120, 300, 60, 20), 5},   // centres in x
        {QRectF(70, 300, 60, 20), 2},    // B's centre x on R's left
        {QRectF(100, 300, 300, 20), 1},  // left on left (B's centre far off)
        {QRectF(150, 300, 200, 20), 4},  // B's left on R's centre x
        {QRectF(200, 300, 100, 20), 7},  // B's left on R's right
        {QRectF(-100, 300, 300, 20), 9}, // right on right
        {QRectF(400, 115, 20, 20), 14},  // centres in y
        {QRectF(400, 100, 20, 200), 10}, // top on top
        {QRectF(400, 150, 20, 300), 16}, // B's top on R's bottom
        {QRectF(400, -150, 20, 300), 18},
    };
    for (const auto& row : rows) {
        int code = 0;
        ASSERT_TRUE(GetRectRelation(row.B, R, code)) << row.Code;
        EXPECT_EQ(code, row.Code);
    }
    int code = 0;
    EXPECT_FALSE(GetRectRelation(QRectF(400, 400, 20, 20), R, code));

    EXPECT_TRUE(AreRectsTouching(QRectF(200, 90, 50, 20), R)) << "edge to edge on the right";
    EXPECT_TRUE(AreRectsTouching(QRectF(80, 150, 50, 20), R)) << "R's bottom on B's top";
    EXPECT_FALSE(AreRectsTouching(QRectF(200, 110, 50, 20), R)) << "R's corners must reach into B's side";
    EXPECT_FALSE(AreRectsTouching(QRectF(201, 110, 50, 20), R));
}

TEST(MeasurementSpacings, ChainsOfEqualGapsAndPreferredNeighbours)
{
    const QRectF R(0, 0, 50, 50);
    // Right of the selection: gap 20 to the neighbour, then 28 (within 15 of 20) -> a mark.
    {
        const TMeasureBounds b = MFind({MItem(70, 0, 50, 50), MItem(148, 0, 50, 50)}, R);
        ASSERT_EQ(b.ComRelativeBounds.size(), 1u);
        EXPECT_EQ(b.ComRelativeBounds[0], QRectF(70, 0, 50, 50));
        EXPECT_EQ(MValues(b.EqualSpacingRecs), std::vector<double>{28});
        EXPECT_EQ(b.EqualSpacingRecs[0].StartPoint, QPointF(120, 25));
    }
    // Gaps 20 and 35: the second differs by 15, not under it.
    EXPECT_TRUE(MFind({MItem(70, 0, 50, 50), MItem(155, 0, 50, 50)}, R).EqualSpacingRecs.empty());
    // Three in a row at 20: two marks; below works the same way.
    EXPECT_EQ(MFind({MItem(70, 0, 50, 50), MItem(140, 0, 50, 50), MItem(210, 0, 50, 50)}, R).EqualSpacingRecs.size(), 2u);
    {
        const TMeasureBounds b = MFind({MItem(0, 70, 50, 50), MItem(0, 140, 50, 50)}, R);
        ASSERT_EQ(b.EqualSpacingRecs.size(), 1u);
        EXPECT_EQ(b.EqualSpacingRecs[0].Direction, TMesureLineDirection::Vert);
        EXPECT_EQ(b.EqualSpacingRecs[0].StartPoint, QPointF(25, 120));
        EXPECT_EQ(b.EqualSpacingRecs[0].Value, 20);
    }
    // A component centred on the selection hides everything, the selection rectangle too.
    {
        TMeasureBounds b;
        FindEqualSpacings({MItem(70, 0, 50, 50), MItem(-10, -10, 70, 70)}, R, &b, true, R);
        EXPECT_TRUE(b.ComRelativeBounds.empty());
        EXPECT_TRUE(b.EqualSpacingRecs.empty());
    }
    // Touching edge to edge is no neighbour; one apart is.
    EXPECT_TRUE(MFind({MItem(50, 0, 50, 50)}, R).ComRelativeBounds.empty());
    EXPECT_EQ(MFind({MItem(51, 0, 50, 50)}, R).ComRelativeBounds.size(), 1u);
    // Locked: neither neighbour nor chain member.
    EXPECT_TRUE(MFind({MItem(70, 0, 50, 50, true)}, R).ComRelativeBounds.empty());
    EXPECT_TRUE(MFind({MItem(70, 0, 50, 50), MItem(140, 0, 50, 50, true)}, R).EqualSpacingRecs.empty());
    // Invisible interactive: never the neighbour, but a chain member.
    EXPECT_TRUE(MFind({MItem(70, 0, 50, 50, false, true)}, R).ComRelativeBounds.empty());
    EXPECT_EQ(MFind({MItem(70, 0, 50, 50), MItem(140, 0, 50, 50, false, true)}, R).EqualSpacingRecs.size(), 1u);
    // Top-aligned on the right wins over a nearer centre-aligned one.
    {
        const TMeasureBounds b = MFind({MItem(80, 10, 30, 30), MItem(100, 0, 30, 200)}, R);
        ASSERT_EQ(b.ComRelativeBounds.size(), 1u);
        EXPECT_EQ(b.ComRelativeBounds[0], QRectF(100, 0, 30, 200));
    }
    // The selection is added last when asked for.
    {
        TMeasureBounds b;
        FindEqualSpacings({MItem(70, 0, 50, 50)}, R, &b, true, QRectF(1, 2, 3, 4));
        ASSERT_EQ(b.ComRelativeBounds.size(), 2u);
        EXPECT_EQ(b.ComRelativeBounds.back(), QRectF(1, 2, 3, 4));
    }
    // No holder, nothing happens.
    FindEqualSpacings({MItem(70, 0, 50, 50)}, R, nullptr, false, QRectF());
}

TEST(MeasurementLayer, LinesLabelsCordsAndRectanglesAreCutToTheView)
{
    const QSizeF view(400, 300);
    // A horizontal distance line inside the view: ticks at both ends, label above the middle.
    {
        const auto l = LayoutMeasuringLine(TMeasureMentRec::Create({100, 50}, {200, 50}, 100), view, 18);
        EXPECT_TRUE(l.Drawn);
        EXPECT_EQ(l.Bounds, QRectF(100, 45, 100, 10));
        EXPECT_TRUE(l.StartTick && l.EndTick && l.MainLine);
        EXPECT_EQ(l.MainLine->p1(), QPointF(100.5, 49.5));
        EXPECT_EQ(l.Label, QRectF(140, 30, 20, 20));
        EXPECT_TRUE(l.LabelVisible);
    }
    // At the view's edge across its direction nothing is drawn.
    for (double y : {1.0, 0.5, 299.0}) {
        const auto l = LayoutMeasuringLine(TMeasureMentRec::Create({100, y}, {200, y}, 100), view, 18);
        EXPECT_FALSE(l.Drawn) << y;
    }
    // Past the right edge: cut there, no end tick.
    {
        const auto l = LayoutMeasuringLine(TMeasureMentRec::Create({300, 50}, {500, 50}, 200), view, 18);
        EXPECT_FALSE(l.EndTick.has_value());
        ASSERT_TRUE(l.MainLine);
        EXPECT_EQ(l.MainLine->p2().x(), 399.5);
    }
    // A label that would start left of the view starts at x 1; one sticking out is hidden.
    {
        const auto l = LayoutMeasuringLine(TMeasureMentRec::Create({-50, 50}, {10, 50}, 60), view, 40);
        EXPECT_EQ(l.Label.left(), 1);
        const auto v = LayoutMeasuringLine(TMeasureMentRec::Create({395, 40}, {395, 80}, 40), view, 18);
        EXPECT_TRUE(v.Drawn);
        EXPECT_FALSE(v.LabelVisible);
    }
    // Extension cords and rectangles.
    EXPECT_EQ(*LayoutExtensionCord(TExtensionCordRec::Create({50, 20}, {50, 100}, TMeasurePosition::left), view),
              QLineF(50.5, 20.5, 50.5, 99.5));
    EXPECT_EQ(LayoutMeasureRectangle(TBoundsRec::Create({}, QRectF(350, 10, 100, 20), false), view),
              QRectF(350, 10, 50, 20));
    EXPECT_TRUE(LayoutMeasureRectangle(TBoundsRec::Create({}, QRectF(410, 10, 100, 20), false), view).isEmpty());

    // Showing fewer records after more leaves only those.
    TMeasureMentLayer layer(nullptr);
    layer.SetViewSize(view);
    TMeasureMentRecs five;
    for (int i = 0; i < 5; ++i)
        five.push_back(TMeasureMentRec::Create({10, 20.0 + 30 * i}, {110, 20.0 + 30 * i}, 100 + i));
    layer.SetMeasureMnetCordRecs(five);
    EXPECT_EQ(layer.ShownTexts().size(), 5);
    layer.SetMeasureMnetCordRecs(TMeasureMentRecs(five.begin(), five.begin() + 3));
    EXPECT_EQ(layer.ShownTexts(), (QStringList{"100", "101", "102"}));
    layer.HideAll();
    EXPECT_TRUE(layer.IsEmpty());
    EXPECT_FALSE(layer.isVisible());
}

TEST(MeasurementStartUp, CopiesMissingFilesAndKeepsTheUsersOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath("StartUp"), dst = dir.filePath("data");
    QDir().mkpath(src + "/sub/deeper");
    const auto write = [](const QString& APath, const QByteArray& AData) {
        QFile f(APath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
    };
    write(src + "/a.txt", "new a");
    write(src + "/sub/deeper/b.txt", "new b");
    QDir().mkpath(dst);
    write(dst + "/a.txt", "mine");
    ASSERT_TRUE(CopyStartUpFolder(src, dst));
    const auto read = [](const QString& APath) {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(read(dst + "/a.txt"), "mine");
    EXPECT_EQ(read(dst + "/sub/deeper/b.txt"), "new b");
    EXPECT_TRUE(CopyStartUpFolder(dir.filePath("missing"), dst)) << "no start-up folder, nothing to do";
    // A target that cannot be written reports the file.
    write(dir.filePath("blocker"), "x");
    QString failed;
    EXPECT_FALSE(CopyStartUpFolder(src, dir.filePath("blocker") + "/inside", &failed));
    EXPECT_FALSE(failed.isEmpty());
}
