// Repeaters: the layout arithmetic (cell counts, appending, separators, the gap handle's
// places), the stored keys of the repeater and its cells, damaged values, cells renumbered
// on loading, detaching, the insert checks, and a page of repeaters painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireRepeater.h"

#include <gtest/gtest.h>

namespace {
using RepeaterKindFixture = KindFixture;

// Builds the geometry straight from numbers, so that the layout arithmetic is tested without a
// page or a component. The defaults give tiles without a border.
TRepeaterGeometry Geo(float AW, float AH, float AHGap, float AVGap, TRepeatLayout ALayout = TRepeatLayout::rlTile,
                      float ABorder = 0)
{
    TRepeaterGeometry g;
    g.ItemWidth = AW;
    g.ItemHeight = AH;
    g.HoriGap = AHGap;
    g.VertGap = AVGap;
    g.Layout = ALayout;
    g.Border = ABorder;
    return g;
}

// A repeater of the cells given (each a plain cell with one shape), AExtra inside its element.
QString RepeaterXml(const char* AID, int AX, int AY, int AW, int AH, const QString& AKeys, const QString& ACells)
{
    // The last call passes two strings at once, so Qt replaces both places in one pass and a
    // percent sign inside the keys is not taken for another place to fill.
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="Repeater" x="%2" y="%3" w="%4" h="%5" zOrder="0">%6)"
                          R"(<groupChildrenDescriptors>%7</groupChildrenDescriptors></control>)")
        .arg(QLatin1String(AID))
        .arg(AX)
        .arg(AY)
        .arg(AW)
        .arg(AH)
        .arg(AKeys, ACells);
}

// The shape's identifier is the cell's with an "s" added, so it is unique as long as the cells'
// are. The default colour 4294901760 is 0xFFFF0000, opaque red, which the painting tests look for
// at (5, 5) inside each cell.
QString CellXml(const char* AID, int AX, int AY, int AW, int AH, int AZ, const QString& AInner,
                const QString& AShapeColor = QStringLiteral("4294901760"), const QString& ARepeat = QString())
{
    // Without an identifier the attribute is left out entirely, which leaves it to the loading
    // code to hand one out.
    const QString rid = ARepeat.isEmpty() ? QString() : QStringLiteral(R"( repeatID="%1")").arg(ARepeat);
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="RepeaterItem" x="%2" y="%3" w="%4" h="%5" zOrder="%6"%9>%7)"
                          R"(<groupChildrenDescriptors><control controlID="%1s" controlTypeID="Shape" x="5" y="5" w="20" h="10" zOrder="0"><color>%8</color></control>)"
                          R"(</groupChildrenDescriptors></control>)")
        .arg(QLatin1String(AID))
        .arg(AX)
        .arg(AY)
        .arg(AW)
        .arg(AH)
        .arg(AZ)
        .arg(AInner, AShapeColor, rid);
}

// Gives null when nothing was created or when the first component is not a repeater, so callers
// assert the result. Only the first component is returned; a text with several elements needs
// another way in.
TWireRepeater* LoadRepeater(KindPageLayer& APage, const QString& AXml)
{
    TWireComList made;
    APage.Root->CreateComItemsByXMLStr("<c>" + AXml + "</c>", &made, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual,
                                       false);
    return made.isEmpty() ? nullptr : qobject_cast<TWireRepeater*>(made.first());
}
} // namespace

TEST(RepeaterGeometry, CellCountsAppendingAndFitting)
{
    // One step is a cell plus its gap, 120 across and 60 down. A column counts as soon as its step
    // begins: 120 still gives 1, 121 gives 2 and 241 gives 3. A width of 0 gives 1, so there is
    // always a cell. In the same way a height of 61 gives 2 rows.
    const TRepeaterGeometry g = Geo(100, 50, 20, 10);
    struct TCase {
        float Width;
        int Cols;
    } cols[] = {{100, 1}, {120, 1}, {121, 2}, {240, 2}, {241, 3}, {0, 1}};
    for (const TCase& c : cols)
        EXPECT_EQ(g.ColsFor(c.Width), c.Cols) << c.Width;
    EXPECT_EQ(g.RowsFor(61), 2);
    // One row or one column whatever the size.
    EXPECT_EQ(Geo(100, 50, 20, 10, TRepeatLayout::rlHori).RowsFor(500), 1);
    EXPECT_EQ(Geo(100, 50, 20, 10, TRepeatLayout::rlVert).ColsFor(500), 1);
    // A stored cell size of 0 counts as 10 instead of dividing by 0.
    EXPECT_EQ(Geo(0, 0, 0, 0).ColsFor(95), 10);
    // Rows come first, then columns: 3 * 100 + 2 * 20 = 340 wide and 2 * 50 + 10 = 110 high. There
    // is no gap after the last cell. A border of 2 adds 4 to each side length, hence 104 x 54.
    EXPECT_EQ(g.FitSize(2, 3), QSizeF(340, 110));
    EXPECT_EQ(Geo(100, 50, 20, 10, TRepeatLayout::rlTile, 2).FitSize(1, 1), QSizeF(104, 54));
    // Row 1 and column 2, both counted from 0: x = 2 * 120 = 240 and y = 1 * 60 = 60.
    EXPECT_EQ(g.CellRect(1, 2), QRectF(240, 60, 100, 50));
    // Appending to a repeater narrower than its columns first completes them.
    EXPECT_EQ(g.AppendedWidth(220, 2), 340);
    EXPECT_EQ(g.AppendedWidth(200, 2), 220);
    EXPECT_EQ(g.AppendedHeight(110, 2), 170);
}

TEST(RepeaterGeometry, SeparatorLinesLieHalfwayInTheGaps)
{
    // 3 rows of 100 with gaps of 20, lines 1 thick: at 109.5 and 229.5.
    const std::vector<TSeparatorLine> lines = RepeaterSeparatorLines(Geo(200, 100, 20, 20), 3, 1, QSizeF(200, 340), 1, 4);
    ASSERT_EQ(lines.size(), 2u);
    // The ends keep the margin of 4 plus half the thickness from each side: 4.5 and 200 - 4.5 =
    // 195.5. Three rows have two gaps, so there are two lines and none at the outer edges.
    EXPECT_EQ(lines[0].P1, QPointF(4.5, 109.5));
    EXPECT_EQ(lines[0].P2, QPointF(195.5, 109.5));
    EXPECT_EQ(lines[1].P1.y(), 229.5);
    // Columns: the same across, none beyond the repeater.
    const std::vector<TSeparatorLine> across = RepeaterSeparatorLines(Geo(50, 100, 10, 20), 1, 4, QSizeF(170, 100), 2, 0);
    // Four columns have three gaps, centred at 55, 115 and 175. The last lies beyond the width of
    // 170 and is left out. With a thickness of 2 and no margin the ends are 1 from the top and
    // bottom.
    ASSERT_EQ(across.size(), 2u);
    EXPECT_EQ(across[0].P1, QPointF(55, 1));
    EXPECT_EQ(across[1].P2, QPointF(115, 99));
}

TEST(RepeaterGeometry, GapHandlePlaces)
{
    // The same cells as above, three columns by two rows, with column gaps at 100 to 120 and 220
    // to 240 and the row gap at 50 to 60.
    const TRepeaterGeometry g = Geo(100, 50, 20, 10);
    const QSizeF size(340, 110), frame(340, 110);
    struct TCase {
        QPointF At;
        bool Found;
        TGaperMode Mode;
        TGaperDownMode Down;
        QRectF Bounds;
        // The lowest place the handle may be dragged to: the start of the cell before the gap plus
        // the smallest cell size of 10. For the second column this is 120 + 10 = 130.
        float MinPos;
    } cases[] = {
        // A cell's right edge: the cell width changes; the next cell's left edge: the gap.
        {{101, 20}, true, TGaperMode::gmHori, TGaperDownMode::dpLeft, QRectF(100, 0, 20, 110), 10},
        {{119, 20}, true, TGaperMode::gmHori, TGaperDownMode::dpRight, QRectF(100, 0, 20, 110), 10},
        {{221, 20}, true, TGaperMode::gmHori, TGaperDownMode::dpLeft, QRectF(220, 0, 20, 110), 130},
        {{40, 49}, true, TGaperMode::gmVert, TGaperDownMode::dpTop, QRectF(0, 50, 340, 10), 10},
        {{40, 61}, true, TGaperMode::gmVert, TGaperDownMode::dpBottom, QRectF(0, 50, 340, 10), 10},
        {{60, 20}, false, TGaperMode::gmNone, TGaperDownMode::dpTop, QRectF(), 0},
    };
    for (const TCase& c : cases) {
        const TGaperPlacement p = PlaceRepeaterGaper(g, size, frame, c.At, 3);
        EXPECT_EQ(p.Found, c.Found) << c.At.x() << "," << c.At.y();
        if (!c.Found)
            continue;
        EXPECT_EQ(p.Mode, c.Mode);
        EXPECT_EQ(p.DownPos, c.Down);
        EXPECT_EQ(p.Bounds, c.Bounds);
        EXPECT_EQ(p.MinPos, c.MinPos);
    }
    // Without a column gap the handle at a cell edge always changes the gap.
    const TGaperPlacement none = PlaceRepeaterGaper(Geo(100, 50, 0, 10), QSizeF(300, 50), QSizeF(300, 50), {100, 20}, 3);
    EXPECT_TRUE(none.Found);
    EXPECT_EQ(none.DownPos, TGaperDownMode::dpRight);
}

TEST_F(RepeaterKindFixture, KeysRoundTripAndDefaultsStayOut)
{
    // Colours are stored as decimal numbers with the alpha in the top byte; 4278190335 is
    // 0xFF0000FF, opaque blue.
    ExpectKeysRoundTrip({"Repeater",
                         TWirePlatform::WtWeb,
                         {{"horiGap", "12"},
                          {"vertGap", "7"},
                          {"layout", "rlHori"},
                          {"dashMode", "SdDash"},
                          {"showSeparator", "True"},
                          {"separatorThickness", "3"},
                          {"separatorColor", "4278190335"},
                          {"separatorMargin", "6"},
                          {"separatorDashMode", "SdDot"},
                          {"thickness", "2"},
                          {"itemWidth", "80"},
                          {"itemHeight", "40"}},
                         {"horiGap", "vertGap", "layout", "showSeparator", "separatorThickness", "separatorMargin",
                          "thickness"}},
                        120);
    // The stored key is spelt "isDetched", unlike the property. It has to stay that way, or pages
    // already stored would lose the setting.
    ExpectKeysRoundTrip({"RepeaterItem", TWirePlatform::WtWeb, {{"row", "2"}, {"col", "3"}, {"isDetched", "True"}},
                         {"row", "col", "isDetched"}},
                        40);
    // A repeater read without keys has the built-in defaults.
    TWireRepeater* r = Make<TWireRepeater>("Repeater");
    TKindXml empty;
    FillKindElement(empty, {}, 100);
    r->XMLToProperty(empty.Node);
    EXPECT_EQ(r->HoriGap(), 20);
    EXPECT_EQ(r->SeparatorColor(), 0xFF999999u);
    EXPECT_EQ(r->ItemWidth(), 10);
    EXPECT_TRUE(r->CanCreateItems());
    // Hexadecimal colours read too.
    TKindXml hex;
    FillKindElement(hex, {{"separatorColor", "0xFF00FF00"}}, 100);
    r->XMLToProperty(hex.Node);
    EXPECT_EQ(r->SeparatorColor(), 0xFF00FF00u);
}

TEST_F(RepeaterKindFixture, DamagedValuesKeepTheirDefaults)
{
    TWireRepeater* r = Make<TWireRepeater>("Repeater");
    TKindXml bad;
    // Three outcomes are mixed here. Text that is no number or colour leaves the default, as
    // "wide" leaves 20. A number out of range is moved to the nearest limit: -40 becomes 0 and 99
    // becomes 5. An unknown name gives rlTile or SdSolid.
    FillKindElement(bad,
                    {{"horiGap", "wide"},
                     {"vertGap", "-40"},
                     {"layout", "rlDiagonal"},
                     {"dashMode", "dotted"},
                     {"separatorColor", "blue"},
                     {"separatorThickness", "99"},
                     {"itemWidth", "0"},
                     {"itemHeight", "x"}},
                    100);
    r->XMLToProperty(bad.Node);
    EXPECT_EQ(r->HoriGap(), 20);
    EXPECT_EQ(r->VertGap(), 0);
    EXPECT_EQ(r->RepeatLayout(), TRepeatLayout::rlTile);
    EXPECT_EQ(r->DashMode(), TWireStrokeDash::SdSolid);
    EXPECT_EQ(r->SeparatorColor(), 0xFF999999u);
    EXPECT_EQ(r->SeparatorThickness()->Value(), 5);
    // A cell narrower than 10 would divide by 0 in the cell counts.
    EXPECT_EQ(r->ItemWidth(), 10);
    EXPECT_EQ(r->ItemHeight(), 10);
}

TEST_F(RepeaterKindFixture, LoadingRenumbersCellsByTheirOrderAndDropsStrangers)
{
    // Four cells stored with muddled places, a stray label and a second origin cell; the
    // repeater is two columns wide.
    const QString cells = CellXml("c1", 0, 0, 100, 50, 0, "<row>0</row><col>0</col>")
        + CellXml("c2", 0, 0, 100, 50, 1, "<row>0</row><col>0</col>")
        + CellXml("c3", 0, 0, 100, 50, 2, "<row>5</row><col>7</col>")
        + QStringLiteral(R"(<control controlID="stray" controlTypeID="Label" x="0" y="0" w="40" h="20" zOrder="3"/>)")
        + CellXml("c4", 0, 0, 100, 50, 4, "<row>0</row><col>1</col>")
        + CellXml("c5", 0, 0, 100, 50, 5, "");
    TWireRepeater* r = LoadRepeater(Page, RepeaterXml("r", 10, 10, 220, 110,
                                                      "<itemWidth>100</itemWidth><itemHeight>50</itemHeight><borderVisible>False</borderVisible>",
                                                      cells));
    ASSERT_NE(r, nullptr);
    // Five cells and a label go in and four cells come out. The width of 220 holds two columns of
    // 100 with the default gap of 20, which sets where the rows break when the cells are
    // renumbered.
    const QList<TWireRepeaterItem*> got = r->Cells();
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(r->Count(), 4) << "the label and the second origin cell are gone";
    // Cell i belongs at row i / 2 and column i % 2. The stored places do not count: no cell ends
    // up at the stored row 5 and column 7.
    const int expected[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i]->RowIndex(), expected[i][0]) << i;
        EXPECT_EQ(got[i]->ColIndex(), expected[i][1]) << i;
    }
    // One step across is 100 + 20 = 120 and one step down 50 + 20 = 70. The bounds are measured
    // inside the repeater, so its own place at (10, 10) does not appear in them.
    EXPECT_EQ(got[3]->CellBounds(), QRectF(120, 70, 100, 50));
    // The cells had no repeat identifiers: all get the template's, and their shapes match up.
    const QString rid = got[0]->RepeatID();
    ASSERT_FALSE(rid.isEmpty());
    for (TWireRepeaterItem* c : got)
        EXPECT_EQ(c->RepeatID(), rid);
    const QString shape = got[0]->Items().first()->RepeatID();
    EXPECT_FALSE(shape.isEmpty());
    // The repeat identifier ties a shape to its counterparts in the other cells. The search is
    // limited to the cell passed in, so the template's identifier finds the third cell's own
    // shape.
    EXPECT_EQ(TWireRepeater::FindByRepeatID(got[2], shape), got[2]->Items().first());
    EXPECT_EQ(TWireRepeater::FindByRepeatID(got[2], QStringLiteral("nothing")), nullptr);
}

TEST_F(RepeaterKindFixture, DetachingKeepsOneCellAttachedAndReattachingCopiesTheTemplate)
{
    // The cells start with different colours, red and blue, so that after re-attaching it is plain
    // whose content the second cell holds.
    const QString cells = CellXml("a", 0, 0, 100, 50, 0, "", QStringLiteral("4294901760"))
        + CellXml("b", 120, 0, 100, 50, 1, "<col>1</col>", QStringLiteral("4278190335"));
    TWireRepeater* r = LoadRepeater(Page, RepeaterXml("r", 0, 0, 220, 50,
                                                      "<itemWidth>100</itemWidth><itemHeight>50</itemHeight>", cells));
    ASSERT_NE(r, nullptr);
    TWireRepeaterItem* a = r->Cells()[0];
    TWireRepeaterItem* b = r->Cells()[1];
    b->SetIsDetached(true);
    EXPECT_TRUE(b->IsDetached());
    // With the second cell already detached this one is the last attached, and the request is
    // ignored. The repeater would otherwise have no template left to copy from.
    a->SetIsDetached(true);
    EXPECT_FALSE(a->IsDetached()) << "the last attached cell stays attached";
    EXPECT_EQ(r->GetTemplateItem(), a);
    // Re-attaching replaces the detached cell's content by the template's, repeat ids included.
    b->SetIsDetached(false);
    EXPECT_FALSE(b->IsDetached());
    ASSERT_EQ(b->Count(), 1);
    TWireComponent* copy = b->Items().first();
    // Red shows that the blue shape was replaced. The copy shares the template shape's repeat
    // identifier but has an identifier of its own, so the two remain separate components on the
    // page.
    EXPECT_EQ(copy->GetColor(), 0xFFFF0000u);
    EXPECT_EQ(copy->RepeatID(), a->Items().first()->RepeatID());
    EXPECT_NE(copy->ID(), a->Items().first()->ID());
}

TEST_F(RepeaterKindFixture, InsertChecksRefuseContainersAndEmptyText)
{
    for (const char* id : {"Panel", "ImageCarousel", "ContentPanel", "PopupPanel", "PopupMenu", "AlertWindow",
                           "SlidingDrawer", "StackPanel", "ImageSlider", "ScrollView", "Repeater", "RepeaterItem"})
        EXPECT_FALSE(TWireRepeater::ValidateInsertComType(QString::fromLatin1(id))) << id;
    // A group passes this check by its type alone. What it contains is looked at only by the check
    // on the XML below.
    for (const char* id : {"Button", "Label", "__group__", "Table"})
        EXPECT_TRUE(TWireRepeater::ValidateInsertComType(QString::fromLatin1(id))) << id;
    EXPECT_TRUE(TWireRepeater::ValidateInsertXML(
        QStringLiteral(R"(<Sheet><control controlTypeID="__group__"><groupChildrenDescriptors>)"
                       R"(<control controlTypeID="Label"/></groupChildrenDescriptors></control></Sheet>)")));
    // The forbidden kind sits one level down inside an allowed group, so the check has to go
    // through the child descriptors and not just the top elements.
    EXPECT_FALSE(TWireRepeater::ValidateInsertXML(
        QStringLiteral(R"(<Sheet><control controlTypeID="__group__"><groupChildrenDescriptors>)"
                       R"(<control controlTypeID="ScrollView"/></groupChildrenDescriptors></control></Sheet>)")));
    // Text without any control is refused, and so is text that does not parse, so a caller that
    // gets true has something to insert.
    EXPECT_FALSE(TWireRepeater::ValidateInsertXML(QStringLiteral("<Sheet><other/></Sheet>")));
    EXPECT_FALSE(TWireRepeater::ValidateInsertXML(QStringLiteral("<Sheet><control")));
}

TEST_F(RepeaterKindFixture, RepeaterAndCellAreBuiltKindsWithTheirNames)
{
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("Repeater")));
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("RepeaterItem")));
    TWireRepeater* r = Make<TWireRepeater>("Repeater");
    EXPECT_EQ(r->DisplayName(), QStringLiteral("Repeater"));
    EXPECT_FALSE(r->BorderVisible());
    EXPECT_EQ(r->EditMode(), TModeGroupEditMode::emCreateDeleteChildDeny);
    EXPECT_EQ(Make<TWireRepeaterItem>("RepeaterItem", &Page)->DisplayName(), QStringLiteral("Cell"));
}

TEST(RepeaterKindPage, RepeatersPaintOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    // Two by two red cells with separators; a one-row repeater with a blue border.
    QString cells;
    // The steps are 60 + 20 across and 40 + 20 down, with the default gaps. The temporary byte
    // array holding the identifier lives until the end of the whole expression, by which time the
    // text has been copied into the cell's XML.
    for (int i = 0; i < 4; ++i)
        cells += CellXml(QStringLiteral("t%1").arg(i).toLatin1().constData(), (i % 2) * 80, (i / 2) * 60, 60, 40, i,
                         QStringLiteral("<row>%1</row><col>%2</col>").arg(i / 2).arg(i % 2));
    const QString page = "<c>"
        + RepeaterXml("tile", 0, 0, 140, 100,
                      "<itemWidth>60</itemWidth><itemHeight>40</itemHeight><showSeparator>True</showSeparator>"
                      "<separatorColor>4278255360</separatorColor>",
                      cells)
        + RepeaterXml("row", 0, 120, 140, 44,
                      "<layout>rlHori</layout><itemWidth>60</itemWidth><itemHeight>40</itemHeight>"
                      "<borderVisible>1</borderVisible><borderColor>4278190335</borderColor><thickness>2</thickness>",
                      CellXml("r0", 2, 2, 60, 40, 0, "") + CellXml("r1", 82, 2, 60, 40, 1, "<col>1</col>"))
        + "</c>";
    for (const TKindTestPlatform& pf : KindTestPlatforms) {
        SCOPED_TRACE(pf.Name);
        std::string failure;
        const QImage img = PaintGroupXmlOnWorker(page, pf.Platform, QSize(200, 200), true, failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/repeater-page-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(pf.Name)));
        // The shapes of the four cells: (5, 5) in each cell, cells 80 apart across and 60 down.
        for (const QPoint at : {QPoint(10, 10), QPoint(90, 10), QPoint(10, 70), QPoint(90, 70)})
            EXPECT_TRUE(IsNearColor(img.pixel(at), QColor(255, 0, 0))) << at.x() << "," << at.y();
        // The green separators halfway in the gaps.
        EXPECT_TRUE(NearbyColor(img, QPoint(70, 20), QColor(0, 255, 0), 1));
        EXPECT_TRUE(NearbyColor(img, QPoint(30, 50), QColor(0, 255, 0), 1));
        // The bordered row: blue at its edge.
        EXPECT_TRUE(NearbyColor(img, QPoint(50, 121), QColor(0, 0, 255), 1));
    }
}

TEST(RepeaterKindPage, AThousandCellsLoadAndPaint)
{
    EnsureKindEnvironment();
    // 25 columns and 40 rows of 30 x 20 cells, 10 apart, each with its red shape at (5, 5).
    QString cells;
    for (int i = 0; i < 1000; ++i)
        cells += CellXml(QStringLiteral("k%1").arg(i).toLatin1().constData(), (i % 25) * 40, (i / 25) * 30, 30, 20, i,
                         QStringLiteral("<row>%1</row><col>%2</col>").arg(i / 25).arg(i % 25), QStringLiteral("4294901760"),
                         QStringLiteral("RC"));
    // The size fits exactly: 25 * 30 + 24 * 10 = 990 wide and 40 * 20 + 39 * 10 = 1190 high. One
    // pixel more either way would begin another column or row once the last gap is passed.
    const QString xml = RepeaterXml("big", 0, 0, 990, 1190,
                                    "<itemWidth>30</itemWidth><itemHeight>20</itemHeight><horiGap>10</horiGap>"
                                    "<vertGap>10</vertGap><borderVisible>False</borderVisible>",
                                    cells);
    KindPageLayer page;
    TWireRepeater* r = LoadRepeater(page, xml);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Cells().size(), 1000);
    EXPECT_EQ(r->Rows(), 40);
    EXPECT_EQ(r->Cols(), 25);
    // The last cell is at row 39 and column 24: 24 * 40 = 960 and 39 * 30 = 1170. A cell lost or
    // misnumbered on loading would shift it.
    EXPECT_EQ(r->Cells().last()->CellBounds(), QRectF(960, 1170, 30, 20));
    std::string failure;
    // The painting loads the text once more by itself; the repeater above serves only the checks
    // of the layout.
    const QImage img = PaintGroupXmlOnWorker("<c>" + xml + "</c>", TWirePlatform::WtWeb, QSize(1000, 1200), true, failure);
    ASSERT_TRUE(failure.empty()) << failure;
    // The shapes of the first, a middle and the last cell.
    for (const QPoint at : {QPoint(10, 10), QPoint(12 * 40 + 10, 20 * 30 + 10), QPoint(24 * 40 + 10, 39 * 30 + 10)})
        EXPECT_TRUE(IsNearColor(img.pixel(at), QColor(255, 0, 0))) << at.x() << "," << at.y();
}
