// The design-system panel's geometry: section tiles, colour swatches, the visible band.
#include "online/design/UDesignLayout.h"

#include <gtest/gtest.h>

namespace {

struct SectionCase {
    const char* Name;
    std::vector<TDesignTileBox> Tiles;
    double Width;
    std::vector<QPointF> Expected;
    double ExpectedHeight;
};

TDesignTileBox Tile(double w = 70, double h = 100) { return {QSizeF(w, h), false}; }
TDesignTileBox Row(double h) { return {QSizeF(320, h), true}; }

} // namespace

TEST(DesignSectionLayout, PlacesTilesInRowsAndStacksTextStyleRows)
{
    const std::vector<SectionCase> cases = {
        // A section without resources is as high as its title bar.
        {"empty", {}, 320, {}, 26},
        // Four 70-wide tiles in 320: x 12, 106, 200; the fourth starts a row 112 lower.
        {"four tiles wrap", {Tile(), Tile(), Tile(), Tile()}, 320,
         {{12, 12}, {106, 12}, {200, 12}, {12, 124}}, 26 + 124 + 112},
        // Three tiles fill the row exactly: the row ends after the third.
        {"one full row", {Tile(), Tile(), Tile()}, 320, {{12, 12}, {106, 12}, {200, 12}}, 26 + 124},
        {"one tile", {Tile()}, 320, {{12, 12}}, 26 + 124},
        // A wider section holds more per row.
        {"wide section", {Tile(), Tile(), Tile(), Tile(), Tile()}, 420,
         {{12, 12}, {106, 12}, {200, 12}, {294, 12}, {12, 124}}, 26 + 236},
        // Text-style rows stack from the top of the content without gaps.
        {"rows", {Row(40), Row(52), Row(30)}, 320, {{0, 0}, {0, 40}, {0, 92}}, 26 + 122},
    };
    for (const SectionCase& c : cases) {
        const TDesignLayoutResult r = LayoutSectionTiles(c.Tiles, c.Width, 26);
        ASSERT_EQ(r.Positions.size(), c.Expected.size()) << c.Name;
        for (size_t i = 0; i < c.Expected.size(); ++i)
            EXPECT_EQ(r.Positions[i], c.Expected[i]) << c.Name << " tile " << i;
        EXPECT_DOUBLE_EQ(r.Height, c.ExpectedHeight) << c.Name;
    }
}

TEST(DesignSwatchLayout, WrapsBeforeTheRightMarginAndKeepsAnEmptyArea100High)
{
    struct Case {
        const char* Name;
        int Count;
        std::vector<QPointF> Expected;
        double Height;
    };
    const std::vector<Case> cases = {
        {"none", 0, {}, 100},
        {"one", 1, {{15, 15}}, 100},
        // Five 70-wide swatches in 370: 15, 100, 185, 270, then the second row at 100.
        {"five", 5, {{15, 15}, {100, 15}, {185, 15}, {270, 15}, {15, 100}}, 185},
        {"four", 4, {{15, 15}, {100, 15}, {185, 15}, {270, 15}}, 100},
        {"nine", 9, {{15, 15}, {100, 15}, {185, 15}, {270, 15}, {15, 100}, {100, 100}, {185, 100}, {270, 100},
                     {15, 185}}, 270},
    };
    for (const Case& c : cases) {
        const TDesignLayoutResult r = LayoutSwatches(std::vector<QSizeF>(size_t(c.Count), QSizeF(70, 70)), 370);
        ASSERT_EQ(r.Positions.size(), c.Expected.size()) << c.Name;
        for (size_t i = 0; i < c.Expected.size(); ++i)
            EXPECT_EQ(r.Positions[i], c.Expected[i]) << c.Name << " swatch " << i;
        EXPECT_DOUBLE_EQ(r.Height, c.Height) << c.Name;
    }
}

TEST(DesignVisibleBand, ATileHoldsItsPictureOnlyWhileItMeetsTheBand)
{
    struct Case {
        double Top, Height, BandTop, BandBottom;
        bool Meets;
    };
    const Case cases[] = {
        {0, 100, 0, 500, true},      // inside
        {450, 100, 0, 500, true},    // reaching out below
        {500, 100, 0, 500, false},   // starts where the band ends
        {-100, 100, 0, 500, false},  // ends where the band starts
        {-99, 100, 0, 500, true},    // one unit inside from above
        {600, 100, 300, 800, true},  // scrolled band
        {100, 100, 300, 800, false}, // scrolled away above
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileMeetsBand(c.Top, c.Height, c.BandTop, c.BandBottom), c.Meets)
            << c.Top << "+" << c.Height << " in [" << c.BandTop << "," << c.BandBottom << "]";
}

TEST(DesignPanelDrag, KeepsTheCloseButtonAndTheTitleBarInsideTheWindow)
{
    // A 320-wide panel, a 20-wide close button, a 20-high title bar, in a 1000 x 700 window.
    struct Case {
        QPointF Asked, Placed;
    };
    const Case cases[] = {
        {{100, 100}, {100, 100}},
        {{-1000, 50}, {20 + 20 - 320, 50}}, // far left: the close button plus 20 stay in
        {{2000, 50}, {980, 50}},            // far right: 20 stay in
        {{100, -40}, {100, 0}},
        {{100, 5000}, {100, 680}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampPanelPosition(c.Asked, 320, QSizeF(1000, 700), 20, 20), c.Placed) << c.Asked.x() << "," << c.Asked.y();
}
