// Palette geometry, recent and favourite rows over lists owned elsewhere.
#include <gtest/gtest.h>

#include "Libs/KvComs/KvColorEditors.h"
#include "Libs/KvComs/KvColorSelectors.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {
// Returns a value that the caller owns and moves into a list or a row.
std::unique_ptr<TColorValue> Value(TAlphaColor c)
{
    auto v = std::make_unique<TColorValue>();
    v->Color = c;
    return v;
}
} // namespace

TEST(Palette, GeometryTable)
{
    const QList<TPaletteEntry> p = PaletteLayout();
    // 216 squares of the colour cube, 12 basic colours and 20 greys.
    ASSERT_EQ(p.size(), 248);
    struct Case {
        int index;
        TColorRef color;
        QPoint pos;
    };
    // In the cube the index is 36 * red + 6 * blue + green, with steps of 51 from 0 to 5.
    // Sub-grids are 78 pixels apart, three across, starting at x = 26. Index 143 is red 3, blue 5,
    // green 5: colour (153, 255, 255) at x = 26 + 65, y = 78 + 65. Grey number k is 255 * k / 19
    // rounded, so k = 3 gives 40.
    const Case cases[] = {
        {0, RGBColor(0, 0, 0), {26, 0}},
        {1, RGBColor(0, 51, 0), {39, 0}},            // column: green
        {6, RGBColor(0, 0, 51), {26, 13}},           // row: blue
        {36, RGBColor(51, 0, 0), {104, 0}},          // second sub-grid: red 51
        {3 * 36 + 35, RGBColor(153, 255, 255), {26 + 65, 78 + 65}},
        {216, RGBColor(0, 0, 0), {0, 0}},            // basic colours
        {216 + 6, RGBColor(0, 0, 255), {0, 78}},
        {216 + 11, RGBColor(255, 0, 255), {0, 143}},
        {228, RGBColor(0, 0, 0), {0, 166}},          // greys
        {229, RGBColor(13, 13, 13), {13, 166}},
        {231, RGBColor(40, 40, 40), {39, 166}},
        {247, RGBColor(255, 255, 255), {247, 166}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p[c.index].Color, c.color) << c.index;
        EXPECT_EQ(p[c.index].Pos, c.pos) << c.index;
    }
}

TEST(Palette, ChoosingAndSettingTheColour)
{
    TColorSelector grid;
    grid.show();
    QSignalSpy changed(&grid, &TColorSelectorBase::Changed);
    TColorBlock* red = nullptr;
    // A colour can occur more than once, as black does at 0, 216 and 228, so the search stops at
    // the first match.
    for (TColorBlock* b : grid.Items())
        if (b->Color == RGBColor(255, 0, 0)) {
            red = b;
            break;
        }
    ASSERT_NE(red, nullptr);
    QTest::mouseClick(red, Qt::LeftButton, {}, QPoint(5, 5));
    // Clicking the selected square again reports again, but still leaves exactly one square
    // selected.
    QTest::mouseClick(red, Qt::LeftButton, {}, QPoint(5, 5));
    int selected = 0;
    for (TColorBlock* b : grid.Items())
        selected += b->Selected() ? 1 : 0;
    EXPECT_EQ(selected, 1);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed.first().at(3).toBool());
    // A palette square says nothing about opacity and sends -1 in its place.
    EXPECT_FLOAT_EQ(changed.first().at(2).toFloat(), -1);
    // A colour without a square leaves the old selection standing and reports nothing.
    grid.SetColor(RGBColor(1, 2, 3)); // not in the palette
    EXPECT_EQ(grid.SelectedBlock(), red);
    EXPECT_EQ(changed.count(), 2);
}

TEST(Palette, HoverReportsTheSquare)
{
    TColorSelector grid;
    QSignalSpy hovered(&grid, &TColorSelectorBase::Hovered);
    QSignalSpy alpha(&grid, &TColorSelectorBase::ShowAlphaManager);
    TColorBlock* b = grid.Items()[5];
    // The enter event is sent directly, so the real pointer plays no part. HoveredColor() carries
    // full opacity, while the signal passes the plain colour of the square.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(grid.HoveredColor(), ColorWithOpacity(b->Color, 1));
    ASSERT_EQ(hovered.count(), 1);
    EXPECT_EQ(hovered.first().at(1).value<TColorRef>(), b->Color);
    EXPECT_TRUE(alpha.first().at(1).toBool());
}

TEST(Palette, SelectedSquareShowsItsFrame)
{
    TColorSelector grid;
    // Greys that appear once in the palette (a chosen colour selects its first square).
    TColorBlock* white = grid.Items()[228 + 18];
    TColorBlock* black = grid.Items()[228 + 1];
    // SetSelected and MarkSelected must both draw the frame. The pixels probed are the outer frame
    // at x = 0, the inner frame at x = 1 and the fill at (7, 7).
    white->SetSelected(true);
    black->MarkSelected(true);
    const QImage w = white->grab().toImage();
    const QImage k = black->grab().toImage();
    EXPECT_EQ(QColor(w.pixel(1, 7)), QColor(Qt::black)) << "dark frame on a light colour";
    EXPECT_EQ(QColor(k.pixel(1, 7)), QColor(Qt::white));
    EXPECT_EQ(QColor(k.pixel(7, 7)), QColor(13, 13, 13));
    EXPECT_EQ(QColor(k.pixel(0, 7)), QColor(Qt::white)) << "the outer white frame";
}

TEST(RecentColors, NewestFirstOnceEachAtFullOpacity)
{
    TColorValueList list;
    TRecentColorSelector row;
    row.AddRecentColor(0xFF112233); // no list: nothing
    row.SetColors(&list);
    list.push_back(Value(0x80AABBCC));
    list.push_back(Value(0xFF010101));
    // The list was changed directly, without the row taking part, so the squares have to be
    // brought in line by hand.
    row.UpdateBlocks();
    // Entries are compared without their opacity: 0x40AABBCC matches the stored 0x80AABBCC, which
    // gives way to one opaque entry at the front.
    row.AddRecentColor(0x40AABBCC);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Color, 0xFFAABBCCu);
    EXPECT_EQ(list[1]->Color, 0xFF010101u);
    ASSERT_EQ(row.Items().size(), 2);
    EXPECT_EQ(row.Items()[1]->pos(), QPoint(13, 2));
    // Twenty entries and a new colour: still twenty, the oldest gone.
    list.clear();
    for (int i = 0; i < 20; ++i)
        list.push_back(Value(0xFF000000u + i));
    row.AddRecentColor(0xFFFFFFFF);
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front()->Color, 0xFFFFFFFFu);
    // The new colour pushes the others back by one, so entry 19 falls off the end and entry 18
    // becomes the last.
    EXPECT_EQ(list.back()->Color, 0xFF000000u + 18);
    EXPECT_EQ(row.Items().size(), 20);
}

TEST(FavoriteColors, LayoutAddAndRemove)
{
    // The list and the colour box are declared before the row, so they are destroyed after it and
    // the pointers it holds stay valid.
    TColorValueList list;
    TKvColorBox current;
    current.SetColor(0x80123456);
    TFavColorSelector row;
    row.show();
    EXPECT_TRUE(row.Items().isEmpty());
    EXPECT_FALSE(row.AddButton()->isVisible()) << "no list, no add button";
    // The add button stores the colour this box shows at the moment of the click.
    row.ComboColorBox = &current;
    row.SetColors(&list);
    EXPECT_TRUE(row.AddButton()->isVisible());
    EXPECT_EQ(row.AddButton()->pos(), QPoint(0, 0));
    QTest::mouseClick(row.AddButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(row.AddButton(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->Color, 0x80123456u) << "duplicates and alpha are kept";
    EXPECT_EQ(row.Items()[1]->pos(), QPoint(22, 2));
    // Squares are 22 pixels apart. The add button stands 23 to the right of the last one and a
    // pixel lower.
    EXPECT_EQ(row.AddButton()->pos(), QPoint(22 + 23, 3));
    for (int i = 0; i < 10; ++i)
        row.AddColor(Value(0xFF000000u + i));
    // Twelve: a full first row sends the add button to the next row.
    EXPECT_EQ(row.AddButton()->pos(), QPoint(0, 2 + 20));
    // These twelve fill the second row. At 24 the row is full: the button disappears and AddColor
    // returns false without touching the list.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(row.AddColor(Value(0xFF000100u + i)));
    EXPECT_EQ(row.Items().size(), 24);
    // Index 23 is column 11 of the second row, so x = 242 and y = 21.
    EXPECT_EQ(row.Items()[23]->pos(), QPoint(22 * 11, 2 + 19));
    EXPECT_FALSE(row.AddButton()->isVisible());
    EXPECT_FALSE(row.AddColor(Value(0xFFFFFFFF)));
    EXPECT_EQ(list.size(), 24u);
    // Removing the first shifts the others one place left.
    const TColorRef second = row.Items()[1]->Color;
    // Removing a square also removes its entry from the owner's list, so the two keep the same
    // length and order.
    row.RemoveBlock(row.Items()[0]);
    EXPECT_EQ(list.size(), 23u);
    EXPECT_EQ(row.Items()[0]->Color, second);
    EXPECT_EQ(row.Items()[0]->pos(), QPoint(0, 2));
}

TEST(FavoriteColors, RemoveThroughTheMenu)
{
    TColorValueList list;
    list.push_back(Value(0xFF0000FF));
    list.push_back(Value(0xFF00FF00));
    TFavColorSelector row;
    row.SetColors(&list);
    row.show();
    // The right click records the square in CurrentBlock, and the menu's action then works on that
    // square. Triggering the action directly stands in for choosing it with the mouse.
    QTest::mouseClick(row.Items()[0], Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(row.CurrentBlock, row.Items()[0]);
    ASSERT_EQ(row.PopupMenu()->actions().size(), 1);
    EXPECT_EQ(row.PopupMenu()->actions()[0]->text(), "Remove");
    row.PopupMenu()->actions()[0]->trigger();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Color, 0xFF00FF00u);
}
