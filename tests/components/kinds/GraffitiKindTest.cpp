// Graffiti: the point and list texts, where a stroke crosses the drawing area's border, the
// stroke cache and its bounds, stored keys, and drawing on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireGraffiti.h"

#include <gtest/gtest.h>

namespace {
using GraffitiKindFixture = KindFixture;
}

// The parts of a point are not read equally strictly. A coordinate that is no number becomes 0,
// while a third part that is missing or unreadable, or text without parentheses, makes ReadString
// throw. The list reader turns such a failure into a skipped piece.
TEST(GraffitiPoints, TextsReadWriteAndSkipWhatDoesNotRead)
{
    EXPECT_EQ((TGraffitiPoint{12.5f, 40, 1}).WriteString(), QStringLiteral("(12.5,40,1)"));
    const struct {
        const char* Text;
        bool Reads;
        TGraffitiPoint Point;
    } cases[] = {
        {"(12.5,40,1)", true, {12.5f, 40, 1}},
        {"(3,4,2)", true, {3, 4, 2}},
        {"(a,b,2)", true, {0, 0, 2}},        // numbers that do not read are 0
        {"(1e999,-3,7)", true, {0, -3, 7}},  // and so is one that is not finite
        {"(1,2,3,4)", true, {1, 2, 3}},      // further parts are ignored
        {"(1,2)", false, {}},
        {"(1,2,z)", false, {}},
        {"1,2,1", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // A failing row has no point to compare. Moving on here also avoids the second ReadString
        // call, whose exception nothing in this loop would catch.
        if (!c.Reads) {
            EXPECT_THROW(TGraffitiPoint::ReadString(QString::fromLatin1(c.Text)), std::exception);
            continue;
        }
        const TGraffitiPoint p = TGraffitiPoint::ReadString(QString::fromLatin1(c.Text));
        // Exact comparison is fine for these floats, since 12.5 and the small whole numbers have
        // exact binary forms.
        EXPECT_EQ(p.X, c.Point.X);
        EXPECT_EQ(p.Y, c.Point.Y);
        EXPECT_EQ(p.CoordinateType, c.Point.CoordinateType);
    }
    // Three pieces give two points: "word" has no parentheses and is left out, and the order of
    // the others is kept.
    const TGraffitiPointList list = GraffitiPointsFromText(QStringLiteral("(1,1,1)|word|(2,2,2)"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(GraffitiPointsToText(list), QStringLiteral("(1,1,1)|(2,2,2)"));
    // Empty text is a valid empty list here, although ReadString throws for the same text.
    EXPECT_TRUE(GraffitiPointsFromText(QString()).isEmpty());
    EXPECT_EQ(GraffitiPointsToText({}), QString());
}

TEST(GraffitiPoints, BorderPointOfALeavingStroke)
{
    const QSizeF area(100, 50);
    // No point of the area has a negative coordinate, so (-1,-1) can stand for "no crossing"
    // without being mistaken for a result.
    const QPointF none(-1, -1);
    // Slanted rows follow the line between the two points. From (80,30) to (120,10) y falls by 0.5
    // for each pixel of x, so x = 100 is met at y = 20. From (50,25) to (75,-25) the top edge is
    // met halfway, at x = 62.5. Vertical rows need their own cases because a slope over x would
    // divide by zero.
    const struct {
        QPointF Inside, Outside, Border;
        const char* What;
    } cases[] = {
        {{100, 20}, {130, 10}, {100, 20}, "the inside point on the border"},
        {{50, 20}, {100, 60}, {100, 60}, "the outside point on the border"},
        {{50, 20}, {50, -30}, {50, 0}, "straight up"},
        {{50, 20}, {50, 80}, {50, 50}, "straight down"},
        {{50, 20}, {50, 30}, none, "vertical, not leaving"},
        {{50, 20}, {-10, 20}, {0, 20}, "straight left"},
        {{50, 20}, {140, 20}, {100, 20}, "straight right"},
        {{80, 30}, {120, 10}, {100, 20}, "out through the right edge upward"},
        {{50, 25}, {75, -25}, {62.5, 0}, "out through the top"},
        {{90, 5}, {130, -15}, {100, 0}, "out at the top right corner"},
        {{10, 40}, {-10, 60}, {0, 50}, "out at the bottom left corner"},
    };
    for (const auto& c : cases) {
        const QPointF b = GraffitiBorderPoint(area, c.Inside, c.Outside);
        EXPECT_NEAR(b.x(), c.Border.x(), 1e-9) << c.What;
        EXPECT_NEAR(b.y(), c.Border.y(), 1e-9) << c.What;
    }
}

// Painting builds the stroke cache, and a new colour or width drops it. That is why the size
// checks come after a PaintKind call and the null checks directly after a setter.
TEST_F(GraffitiKindFixture, CacheFollowsPointsColourAndWidthAndStaysWithinTheComponent)
{
    auto* g = AddKind<TWireGraffiti>("Graffiti");
    ASSERT_TRUE(g);
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("Graffiti")));
    EXPECT_TRUE(g->IsCommentCom());
    EXPECT_EQ(g->Size(), QSizeF(400, 400));
    EXPECT_EQ(g->GetColor(), 0xFFFF0000u);
    EXPECT_EQ(g->StrokeThickness()->Value(), 6);

    // A third part of 1 starts a stroke and 2 continues it: this text is a line from (10,10) to
    // (50,30) and a separate single point at (80,80).
    g->SetPointListContent(QStringLiteral("(10,10,1)|(50,30,2)|(80,80,1)"));
    QImage img = PaintKind(g);
    // Extent of the strokes plus the width: 80 + 6, plus one.
    EXPECT_EQ(g->DrawCache().size(), QSize(87, 87));
    EXPECT_TRUE(NearbyColor(img, QPoint(30, 20), Qt::red, 1));
    // A one-point stroke is a dot of the stroke's width.
    EXPECT_TRUE(NearbyColor(img, QPoint(80, 80), Qt::red, 0));
    // This pixel lies outside the 87 x 87 cache, so it must still be fully transparent.
    EXPECT_EQ(img.pixel(150, 150), 0u);

    // The strokes are cached in their colour, so a cache that outlived this call would go on
    // painting red.
    g->SetColor(0xFF0000FF);
    EXPECT_TRUE(g->DrawCache().isNull());
    img = PaintKind(g);
    EXPECT_TRUE(NearbyColor(img, QPoint(30, 20), Qt::blue, 1));
    TRange wide(12, 1, 20, 1);
    g->SetStrokeThickness(&wide);
    EXPECT_TRUE(g->DrawCache().isNull());
    img = PaintKind(g);
    // The probe is 5 pixels below the dot's centre. A width of 6 reaches only 3 pixels from the
    // centre, a width of 12 reaches 6, so ink here proves that the new width was used.
    EXPECT_TRUE(NearbyColor(img, QPoint(80, 85), Qt::blue, 0));

    // A point far away does not make a huge cache, and what lies beyond the component is cut.
    g->SetPointListContent(QStringLiteral("(-50,-50,1)|(10000000,20,2)"));
    PaintKind(g);
    // The width is limited by the component, 400 + 12 + 1 = 413, instead of the ten million the
    // far point would ask for. The height follows the lowest point, 20 + 12 + 1 = 33.
    EXPECT_LE(g->DrawCache().width(), 400 + 12 + 1);
    EXPECT_LE(g->DrawCache().height(), 20 + 12 + 1);
}

TEST_F(GraffitiKindFixture, StoredKeysAndTheEmptyState)
{
    auto* g = AddKind<TWireGraffiti>("Graffiti");
    TKindXml fresh(g);
    // A null value means the key was not written: an empty drawing and the default thickness of 6
    // leave no trace in the stored element.
    EXPECT_EQ(fresh.Value("pointList"), nullptr);
    EXPECT_EQ(fresh.Value("strokeThickness"), nullptr);
    TKindXml stored;
    FillKindElement(stored, {{"strokeThickness", "30"}, {"pointList", "(1,2,1)|bad|(3,4,2)"}}, 300);
    g->XMLToProperty(stored.Node);
    // Taken as stored, beyond the inspector's range; the bad piece is dropped.
    EXPECT_EQ(g->StrokeThickness()->Value(), 30);
    EXPECT_EQ(g->PointListContent(), QStringLiteral("(1,2,1)|(3,4,2)"));
    // Writing again shows that 30 is not pulled back into a range on the way out, and that the
    // dropped piece does not return.
    TKindXml written(g);
    EXPECT_STREQ(written.Value("strokeThickness"), "30");
    EXPECT_STREQ(written.Value("pointList"), "(1,2,1)|(3,4,2)");

    // Empty: a light frame and the hint on the editing canvas, nothing in a preview.
    std::string failure;
    const QString empty = KindPageControl("g", "Graffiti", 10, 10, 200, 100, 0, "");
    const QImage editing = PaintGroupXmlOnWorker("<c>" + empty + "</c>", TWirePlatform::WtWeb, QSize(230, 130), false, failure);
    ASSERT_TRUE(failure.empty()) << failure;
    // The control covers x 10 to 210 and y 10 to 110, so this rectangle lies well inside it and
    // the frame cannot add to the count. A low limit is enough, as the number of dark pixels
    // depends on the font.
    EXPECT_GT(CountPixels(editing.copy(60, 40, 110, 40), qRgb(0, 0, 0) | 0xFF000000u, 90), 10) << "the hint";
    // Three rows around the top edge at y = 10, kept away from the corners. More than 150 of the
    // 540 pixels must differ from white, which is most of one 180-pixel frame line.
    const QImage top = editing.copy(20, 9, 180, 3);
    EXPECT_LT(CountPixels(top, qRgb(255, 255, 255) | 0xFF000000u, 0), 180 * 3 - 150) << "the frame";
    // The same page is painted again with only the preview flag changed, so any difference from
    // the first image comes from that mode.
    const QImage preview = PaintGroupXmlOnWorker("<c>" + empty + "</c>", TWirePlatform::WtWeb, QSize(230, 130), true, failure);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(CountPixels(preview, qRgb(255, 255, 255) | 0xFF000000u, 0), 230 * 130);
}

TEST(GraffitiKindPage, DrawingsPaintOnAWorkerThreadOnEveryPlatform)
{
    // This test has no fixture, so it sets up the environment itself before anything is painted.
    EnsureKindEnvironment();
    const QString page = "<c>"
        + KindPageControl("g", "Graffiti", 20, 20, 150, 100, 0,
                          "<color>4278190335</color><strokeThickness>4</strokeThickness>"
                          "<pointList>(10,10,1)|(140,10,2)|(140,90,2)|(75,50,1)</pointList>")
        + "</c>";
    for (const TKindTestPlatform& pf : KindTestPlatforms) {
        SCOPED_TRACE(pf.Name);
        std::string failure;
        const QImage img = PaintGroupXmlOnWorker(page, pf.Platform, QSize(200, 150), true, failure);
        ASSERT_TRUE(failure.empty()) << failure;
        // The picture is saved before the probes, so it is there to look at when one of them
        // fails. The platform's name keeps the rounds from overwriting each other.
        img.save(QStringLiteral("%1/graffiti-page-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(pf.Name)));
        // Stored points count from the control's corner, hence the added 20. The first two probes
        // are halfway along the top line and halfway down the right one.
        EXPECT_TRUE(NearbyColor(img, QPoint(20 + 75, 20 + 10), Qt::blue, 1));
        EXPECT_TRUE(NearbyColor(img, QPoint(20 + 140, 20 + 50), Qt::blue, 1));
        EXPECT_TRUE(NearbyColor(img, QPoint(20 + 75, 20 + 50), Qt::blue, 1)) << "the dot";
        // No stroke passes here, so the white page must show through the drawing.
        EXPECT_EQ(img.pixel(20 + 40, 20 + 70), qRgb(255, 255, 255));
    }
}
