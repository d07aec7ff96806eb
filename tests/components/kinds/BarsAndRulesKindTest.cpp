// The splitters, scroll bars and rules: one-axis sizing and minimum sizes, the thumb at its
// progress, crisp and dashed rules, stored keys, and a page of them painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireBarsAndRules.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireScrollBars.h"

#include <gtest/gtest.h>

namespace {
class BarsAndRulesFixture : public KindPageFixture<TWirePlatform::WtWeb> {};

// Opaque grey. Most checks compare pixels with it exactly, so an antialiased or half-covered pixel
// does not count as ink.
const QRgb kBarStroke = 0xFF666666;

// The rows (AVertical: columns) of the image that hold the colour at its middle column (row).
QList<int> LinesAcross(const QImage& AImage, bool AVertical, QRgb AColor)
{
    // Only one line through the middle is scanned, and positions are collected in ascending order,
    // so callers can compare the whole list. A 120 x 12 rule is read down column 60, giving at
    // most 12 entries.
    QList<int> lines;
    if (AVertical) {
        for (int x = 0; x < AImage.width(); ++x)
            if (AImage.pixel(x, AImage.height() / 2) == AColor)
                lines << x;
    } else {
        for (int y = 0; y < AImage.height(); ++y)
            if (AImage.pixel(AImage.width() / 2, y) == AColor)
                lines << y;
    }
    return lines;
}

// The kinds of the tree, accordion, window, bar, rule and picture families are built and
// take their catalogue entries.
TEST_F(BarsAndRulesFixture, TheFrameAndBarKindsAreBuiltAndCatalogued)
{
    for (const char* id : {"Tree", "Accordion", "TitleWindow", "BrowserWindow", "GroupBox", "HSplitter", "VSplitter",
                           "HorizontalScrollBar", "VerticalScrollbar", "HRule", "VRule", "Svg"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(id)));
        TWireComponent* com = Page.Add(QString::fromLatin1(id));
        ASSERT_NE(com, nullptr);
        ASSERT_NE(com->Model(), nullptr);
        // Compares pointers: the control must use the manager's own entry for its ID, not an equal
        // copy.
        EXPECT_EQ(com->Model(), TWireComModelManager::Instance().GetModel(QString::fromLatin1(id)));
        EXPECT_FALSE(com->DisplayName().isEmpty());
    }
}

TEST_F(BarsAndRulesFixture, EachKindStretchesAlongItsLongAxisOnly)
{
    // Sizes are those of a control just added, before any setter runs. The mode names the one
    // direction in which the user may stretch it.
    const struct {
        const char* ID;
        QSizeF Size;
        TComSizeModes Modes;
    } cases[] = {
        {"HSplitter", QSizeF(180, 10), TDirection::SmHori},
        {"VSplitter", QSizeF(10, 180), TDirection::SmVert},
        {"HorizontalScrollBar", QSizeF(200, 14), TDirection::SmHori},
        {"VerticalScrollbar", QSizeF(14, 200), TDirection::SmVert},
        {"HRule", QSizeF(120, 12), TDirection::SmHori},
        {"VRule", QSizeF(12, 120), TDirection::SmVert},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ID);
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(c.ID)));
        TWireComponent* com = Page.Add(QString::fromLatin1(c.ID));
        ASSERT_NE(com, nullptr);
        EXPECT_EQ(com->Size(), c.Size);
        EXPECT_EQ(com->SizeModes(), c.Modes);
    }
    // Scroll bars keep their minimum sizes.
    auto* h = Make<TWireHorizontalScrollBar>("HorizontalScrollBar");
    // One below the minimum on each axis. Such a size is refused, not raised to the minimum: the
    // width stays 200 and does not become 44.
    h->SetWidth(43);
    h->SetHeight(13);
    EXPECT_EQ(h->Size(), QSizeF(200, 14));
    // The minimum itself is accepted.
    h->SetWidth(44);
    EXPECT_EQ(h->Width(), 44);
    auto* v = Make<TWireVerticalScrollbar>("VerticalScrollbar");
    // The vertical bar's limit is one higher: 44 is refused here although it is a valid width for
    // the horizontal bar, and 45 is the first height taken.
    v->SetHeight(44);
    v->SetWidth(10);
    EXPECT_EQ(v->Size(), QSizeF(14, 200));
    v->SetHeight(45);
    EXPECT_EQ(v->Height(), 45);
}

TEST_F(BarsAndRulesFixture, SplittersDrawTwoEdgesAndThreeGripDots)
{
    auto* h = Make<TWireHSplitter>("HSplitter");
    const QImage hi = PaintKind(h);
    hi.save(QStringLiteral("%1/hsplitter.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    // The edges lie one pixel inside the 10 pixel height, on rows 1 and 8, and the space between
    // them stays transparent.
    EXPECT_EQ(hi.pixel(20, 1), kBarStroke);
    EXPECT_EQ(hi.pixel(20, 8), kBarStroke);
    EXPECT_EQ(qAlpha(hi.pixel(20, 4)), 0);
    // Dots at the centre (90, 5) less (6, 1), (1, 1) and plus (4, -1).
    for (const int x : {84, 85, 89, 90, 94, 95})
        EXPECT_EQ(hi.pixel(x, 4), kBarStroke) << x;
    // These columns lie right beside the dots, so a dot that is wider, shifted or blurred fails
    // here. Each dot is two pixels wide: 90 - 6 gives 84 and 85.
    for (const int x : {83, 86, 88, 91, 93, 96})
        EXPECT_EQ(qAlpha(hi.pixel(x, 4)), 0) << x;

    auto* v = Make<TWireVSplitter>("VSplitter");
    const QImage vi = PaintKind(v);
    EXPECT_EQ(vi.pixel(1, 20), kBarStroke);
    EXPECT_EQ(vi.pixel(8, 20), kBarStroke);
    // The same layout with the axes swapped: the dots start at 84, 89 and 94 down the bar, and 87
    // falls in a gap.
    for (const int y : {84, 89, 94})
        EXPECT_EQ(vi.pixel(4, y), kBarStroke) << y;
    EXPECT_EQ(qAlpha(vi.pixel(4, 87)), 0);
}

TEST_F(BarsAndRulesFixture, TheThumbFollowsTheProgressFromTheNearToTheFarButton)
{
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        // Both bars are held through the horizontal class, so one pointer serves either
        // orientation and the rest of the loop differs only in the axis it reads.
        auto* bar = vertical ? Make<TWireHorizontalScrollBar>("VerticalScrollbar")
                             : Make<TWireHorizontalScrollBar>("HorizontalScrollBar");
        // The same bar is painted at both ends of the range, so the second pass also shows that a
        // new progress moves a thumb already drawn.
        for (const float progress : {0.f, 100.f}) {
            TRange p(progress, 0, 100, 10);
            bar->SetProgress(&p);
            const QImage img = PaintKind(bar);
            // Asks the geometry functions for the same rectangle and progress as the bar, so the
            // picture is checked against the layout and no button sizes are repeated here.
            const TScrollBarGeometry g = vertical ? VerticalScrollBarGeometry(bar->LocalRect(), progress)
                                                  : HorizontalScrollBarGeometry(bar->LocalRect(), progress);
            // An empty rectangle at the start of the track; only its left or top edge is used, as
            // the near end.
            const QRectF near = vertical ? QRectF(g.Track.topLeft(), QSizeF(g.Track.width(), 0))
                                         : QRectF(g.Track.topLeft(), QSizeF(0, g.Track.height()));
            EXPECT_EQ(img.pixel(g.Thumb.center().toPoint()), kBarStroke);
            // 40 % of the track, touching the near or the far end.
            const double along = vertical ? g.Thumb.height() : g.Thumb.width();
            const double track = vertical ? g.Track.height() : g.Track.width();
            // The thumb's length does not depend on the progress; one pixel is allowed for
            // rounding to the grid.
            EXPECT_NEAR(along, track * 0.4, 1);
            if (progress == 0)
                EXPECT_NEAR(vertical ? g.Thumb.top() : g.Thumb.left(), vertical ? near.top() : near.left(), 1);
            else
                EXPECT_NEAR(vertical ? g.Thumb.bottom() : g.Thumb.right(),
                            vertical ? g.Track.bottom() : g.Track.right(), 1);
            // The track is white beside the thumb.
            const QPointF beside = progress == 0 ? (vertical ? QPointF(7, g.Track.bottom() - 4)
                                                            : QPointF(g.Track.right() - 4, 7))
                                                 : (vertical ? QPointF(7, g.Track.top() + 4)
                                                             : QPointF(g.Track.left() + 4, 7));
            // The sample lies 4 pixels from the end the thumb has left, and at 7, the middle of
            // the bar's 14 pixel breadth. A thumb of 40 % cannot reach it.
            EXPECT_EQ(img.pixel(beside.toPoint()), 0xFFFFFFFFu);
        }
    }
}

TEST_F(BarsAndRulesFixture, RulesAreCrispAndFollowTheirPattern)
{
    auto* h = Make<TWireHRule>("HRule");
    EXPECT_EQ(h->GetColor(), 0xFF666666u);
    // Thickness 2 on a whole pixel: rows 5 and 6 of 12.
    EXPECT_EQ(LinesAcross(PaintKind(h), false, kBarStroke), QList<int>({5, 6}));
    // An odd thickness cannot be centred on 12 pixels: 3 about the middle would run from 4.5 to
    // 7.5. The horizontal rule puts the extra row below the middle.
    TRange three(3, 1, 12, 1);
    h->SetThickness(&three);
    EXPECT_EQ(LinesAcross(PaintKind(h), false, kBarStroke), QList<int>({5, 6, 7}));
    auto* v = Make<TWireVRule>("VRule");
    EXPECT_EQ(LinesAcross(PaintKind(v), true, kBarStroke), QList<int>({5, 6}));
    v->SetThickness(&three);
    // The vertical rule settles the same half pixel the other way, towards the left, so the two
    // lists differ by one.
    EXPECT_EQ(LinesAcross(PaintKind(v), true, kBarStroke), QList<int>({4, 5, 6}));

    // A solid rule is one run of ink, a dashed one many.
    TRange one(1, 1, 12, 1);
    // Thickness and width are fixed before both pictures, so the dash mode is the only difference
    // between them.
    h->SetThickness(&one);
    h->SetWidth(120);
    const QImage solid = PaintKind(h);
    EXPECT_EQ(InkRuns(solid, 6), 1);
    h->SetDashMode(TWireStrokeDash::SdDash);
    const QImage dashed = PaintKind(h);
    dashed.save(QStringLiteral("%1/hrule-dashed.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    EXPECT_GT(InkRuns(dashed, 6), 5);
}

TEST_F(BarsAndRulesFixture, KeysRoundTripDefaultsWriteNothingAndBadValuesKeepThePreviousOnes)
{
    // Each case gives the stored keys, then the keys to compare. The second list may be longer:
    // the vertical rule stores no colour but still compares it. Its thickness of 12 is the top of
    // the range and must be accepted. The splitters have no keys of their own.
    const TKindCase cases[] = {
        {"HorizontalScrollBar", TWirePlatform::WtWeb, {{"progress", "70"}}, {"progress"}},
        {"VerticalScrollbar", TWirePlatform::WtWeb, {{"progress", "30"}}, {"progress"}},
        {"HRule", TWirePlatform::WtWeb, {{"color", "4294901760"}, {"thickness", "5"}, {"dashMode", "SdDot"}},
         {"color", "thickness", "dashMode"}},
        {"VRule", TWirePlatform::WtWeb, {{"thickness", "12"}, {"dashMode", "SdDashDotDot"}},
         {"color", "thickness", "dashMode"}},
        {"HSplitter", TWirePlatform::WtWeb, {}, {}},
        {"VSplitter", TWirePlatform::WtWeb, {}, {}},
    };
    for (const TKindCase& c : cases) {
        ExpectKeysRoundTrip(c, 14);
    }
    // One value just past each end or well below it, one that is no number, and "nan", which a
    // number parser may accept and which compares false with both limits, so it needs more than a
    // plain range test.
    for (const char* bad : {"-10", "101", "half", "nan"}) {
        SCOPED_TRACE(bad);
        // A new bar for each value, so the 0 expected below is its starting progress and not the
        // result of an earlier round.
        auto* bar = Make<TWireHorizontalScrollBar>("HorizontalScrollBar");
        TKindXml xml;
        FillKindElement(xml, {{"progress", bad}}, 14);
        bar->XMLToProperty(xml.Node);
        EXPECT_EQ(bar->Progress()->Value(), 0);
        // Nothing is compared here; painting must simply get through after a bad value was read.
        PaintKind(bar);
    }
    // 0 and 13 lie just outside the range of 1 to 12. The unknown dash name is read along with
    // them, and must fall back to solid without disturbing the thickness.
    for (const char* bad : {"0", "13", "-2", "thick"}) {
        SCOPED_TRACE(bad);
        auto* rule = Make<TWireHRule>("HRule");
        TKindXml xml;
        FillKindElement(xml, {{"thickness", bad}, {"dashMode", "SdWavy"}}, 12);
        rule->XMLToProperty(xml.Node);
        EXPECT_EQ(rule->Thickness()->Value(), 2);
        EXPECT_EQ(rule->DashMode(), TWireStrokeDash::SdSolid);
        PaintKind(rule);
    }
    // A negative stored width keeps a bar usable: it is not made narrower than its minimum.
    auto* bar = Make<TWireHorizontalScrollBar>("HorizontalScrollBar");
    TKindXml negative;
    FillKindElement(negative, {}, 14);
    // Set after the element is filled, because pugixml ignores a value set on an attribute that
    // does not exist yet.
    negative.Node.attribute("w").set_value(-50);
    bar->XMLToProperty(negative.Node);
    // Only the lower limit is checked, so either keeping the old width or taking the minimum would
    // pass.
    EXPECT_GE(bar->Width(), 44);
    PaintKind(bar);
}

// All six read from a page and painted on a worker thread on every platform.
TEST(BarsAndRulesPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    // There is no fixture behind this test, so the environment is prepared here, before the worker
    // thread starts.
    EnsureKindEnvironment();
    // The D bar gives no progress and stays at its start, while C is stored at 100, so the two
    // thumbs are looked for at opposite ends.
    const char* page = R"X(<controls>
      <control controlID="A" controlTypeID="HSplitter" x="10" y="10" w="180" h="10" zOrder="0"></control>
      <control controlID="B" controlTypeID="VSplitter" x="200" y="10" w="10" h="180" zOrder="1"></control>
      <control controlID="C" controlTypeID="HorizontalScrollBar" x="10" y="40" w="180" h="14" zOrder="2">
        <progress>100</progress></control>
      <control controlID="D" controlTypeID="VerticalScrollbar" x="230" y="10" w="14" h="180" zOrder="3"></control>
      <control controlID="E" controlTypeID="HRule" x="10" y="70" w="120" h="12" zOrder="4">
        <color>4294901760</color><thickness>4</thickness></control>
      <control controlID="F" controlTypeID="VRule" x="260" y="10" w="12" h="120" zOrder="5">
        <color>4278190335</color><dashMode>SdDash</dashMode></control>
    </controls>)X";
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, p.Platform, QSize(290, 200), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/bars-and-rules-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        // Page positions are the control's corner plus a local one: the splitter lies at (10, 10),
        // so row 11 is its row 1, the upper edge.
        EXPECT_EQ(img.pixel(50, 11), kBarStroke);          // splitter edge
        EXPECT_EQ(img.pixel(201, 50), kBarStroke);         // vertical splitter edge
        EXPECT_EQ(img.pixel(174, 47), kBarStroke);         // thumb at the far end
        // Twenty pixels into the bar: past its first button and, with the thumb at the other end,
        // on bare track.
        EXPECT_EQ(img.pixel(30, 47), 0xFFFFFFFFu);      // the track near the start
        EXPECT_EQ(img.pixel(237, 40), kBarStroke);         // vertical thumb near the top
        // Four pixels thick about the middle of its 12: rows 4 to 7.
        EXPECT_TRUE(IsNearColor(img.pixel(60, 74), Qt::red, 4));
        EXPECT_TRUE(IsNearColor(img.pixel(60, 77), Qt::red, 4));
        // The rows next to the line must be white, so a line shifted by half a pixel, which would
        // tint one of them, fails.
        EXPECT_TRUE(IsNearColor(img.pixel(60, 73), Qt::white, 4));
        EXPECT_TRUE(IsNearColor(img.pixel(60, 78), Qt::white, 4));
        // Counts blue pixels down the rule's middle column, 260 + 6, over its full height of 120.
        int blue = 0;
        for (int y = 10; y < 130; ++y)
            blue += IsNearColor(img.pixel(266, y), Qt::blue, 4);
        // The two limits together show dashes: a solid rule would give about 120 and fail the
        // upper one, a missing rule would give 0 and fail the lower. The exact dash lengths are
        // left open.
        EXPECT_GT(blue, 40);
        EXPECT_LT(blue, 115);
    }
}

} // namespace
