// The link areas read from a page's description, the arrow line, and the drawing board's
// painting in its show modes and colours.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "editor/interaction/UWireArrowLine.h"
#include "flowchart/UFlowChartParams.h"
#include "flowchart/ULinkLineDrawingboard.h"
#include "flowchart/UPageFlowDataHelper.h"

namespace {

// Of the six links three survive: the empty target, the include link and the area wholly outside
// the 400 x 300 page are dropped. P5 has no linkType at all and still counts as a page link.
TEST(PageLinkAreas, ReadFromTheDescription)
{
    const char* xml = R"xml(<wireup measureW="400" measureH="300"><controls>
        <control x="10" y="20"><links>
          <link targetPageID="P1" linkType="ltPageLink"><area coords="(0,0,50,30)"/></link>
          <link targetPageID="" linkType="ltPageLink"><area coords="(0,0,50,30)"/></link>
          <link targetPageID="P2" linkType="ltIncludePage"><area coords="(0,0,50,30)"/></link>
        </links></control>
        <control x="380" y="0"><links>
          <link targetPageID="P3" linkType="Unknown"><area coords="(0,10,60,40)"/></link>
        </links></control>
        <control x="900" y="900"><links>
          <link targetPageID="P4"><area coords="(0,0,10,10)"/></link>
        </links></control>
        <control x="100" y="100"><groupChildrenDescriptors>
          <control x="5" y="6"><groupChildrenDescriptors>
            <control x="1" y="2"><links><link targetPageID="P5"><area coords="(3,4,13,14)"/></link></links></control>
          </groupChildrenDescriptors></control>
        </groupChildrenDescriptors></control>
      </controls></wireup>)xml";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml));
    // The list starts with a stale entry to show that loading replaces the contents and does not
    // append.
    QList<TLinkArea> areas{{TLinkRect{1, 1, 2, 2}, "old"}};
    LoadPageLinkAreas(areas, doc);
    // Areas are relative to their control. P1 starts at (10 + 0, 20 + 0); P3 would end at 380 + 60
    // = 440 and is cut to 400; P5 starts at x = 100 + 5 + 1 + 3 = 109 and y = 100 + 6 + 2 + 4 =
    // 112.
    const QList<TLinkArea> expected = {
        {TLinkRect{10, 20, 60, 50}, "P1"},
        {TLinkRect{380, 10, 400, 40}, "P3"},    // clipped to the page; an unknown type is a page link
        {TLinkRect{109, 112, 119, 122}, "P5"},  // offset by both groups
    };
    EXPECT_EQ(areas, expected);
}

TEST(ArrowLine, HeadStrokesPointBack)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The painter ends with this block, before the pixels are read.
        QPainter p(&image);
        DrawArrowLine(p, QPointF(5, 20), QPointF(35, 20), QPen(Qt::black, 1), 10, 0.5);
    }
    EXPECT_EQ(image.pixel(20, 20), qRgb(0, 0, 0));
    // The head's strokes reach back and to both sides of the end.
    auto darkIn = [&](int x, int y0, int y1) {
        // Only pure black counts, so a blended edge pixel is no hit; the callers' three-row ranges
        // leave room for rounding.
        for (int y = y0; y <= y1; ++y)
            if (image.pixel(x, y) == qRgb(0, 0, 0))
                return true;
        return false;
    };
    // Column 28 is 7 left of the tip. With strokes 0.5 radians off the shaft they are 7 x
    // tan(0.5), about 3.8, away from row 20 there: near rows 16 and 24.
    EXPECT_TRUE(darkIn(28, 15, 17));
    EXPECT_TRUE(darkIn(28, 23, 25));
    // Rows between stroke and shaft stay free of black, so the head is two open strokes and not a
    // filled triangle.
    EXPECT_FALSE(darkIn(28, 18, 19));
    EXPECT_EQ(image.pixel(36, 20), qRgb(255, 255, 255));
}

// Two pages whose lines cross at (50, 50).
struct Board {
    // Lines and Params come before Item because Item keeps pointers to them: members are destroyed
    // in reverse order, so Item goes first.
    TDocumentLinkLines Lines;
    TFlowChartParams Params;
    TLinkLineDrawingboard Item{&Lines};
    // Made-up addresses used as keys only. They must be distinct and non-null, and painting must
    // not dereference them.
    TWirePage* A = reinterpret_cast<TWirePage*>(0x10);
    TWirePage* B = reinterpret_cast<TWirePage*>(0x20);

    Board()
    {
        auto h = std::make_unique<TLinkLinePath>();
        h->StartRect = TLinkRect{0, 45, 10, 55};
        h->MoveTo(QPoint(5, 50));
        h->LineTo(QPoint(60, 50));
        h->LineTo(QPoint(90, 50));
        auto v = std::make_unique<TLinkLinePath>();
        v->StartRect = TLinkRect{45, 0, 55, 10};
        v->MoveTo(QPoint(50, 5));
        v->LineTo(QPoint(50, 60));
        v->LineTo(QPoint(50, 90));
        // A goes in before B, so plain insertion order would leave B's line on top at the
        // crossing. Red at (50, 50) with A selected therefore shows that the selection decides the
        // order.
        Lines.AddLinePath(A, std::move(h));
        Lines.AddLinePath(B, std::move(v));
        Params.SetLinkLineColor(0xFF0000FF);
        Params.SetPageSelectedLinkLineColor(0xFFFF0000);
        Item.SetParams(&Params);
        Item.SetSize(QSizeF(100, 100));
    }
    QImage Paint()
    {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        // Painted directly, without a scene or view, so paint has to manage with a null option and
        // widget.
        Item.paint(&p, nullptr, nullptr);
        return image;
    }
};

TEST(DrawingBoard, ModesAndColours)
{
    Board b;
    // No page selected: every line in the line colour; crisp one-pixel lines.
    QImage all = b.Paint();
    EXPECT_EQ(all.pixel(30, 50), 0xFF0000FFu);
    EXPECT_EQ(all.pixel(50, 30), 0xFF0000FFu);
    EXPECT_EQ(all.pixel(30, 51), 0xFFFFFFFFu);

    // Page A selected: its lines on top in the selected colour; B's faded, or gone when frozen.
    b.Item.SetCurrentPage(b.A);
    // Freezing is on by default, so the faded look has to be asked for.
    b.Params.SetSelectedPageFreezeLinkLine(false);
    QImage selected = b.Paint();
    EXPECT_EQ(selected.pixel(50, 50), 0xFFFF0000u);
    // The exact blend is left open: the pixel must only differ from both the white ground and the
    // full line colour.
    EXPECT_NE(selected.pixel(50, 30), 0xFFFFFFFFu);
    EXPECT_NE(selected.pixel(50, 30), 0xFF0000FFu);
    b.Params.SetSelectedPageFreezeLinkLine(true);
    QImage frozen = b.Paint();
    EXPECT_EQ(frozen.pixel(50, 30), 0xFFFFFFFFu);
    EXPECT_EQ(frozen.pixel(30, 50), 0xFFFF0000u);

    b.Params.SetShowLinkLineMode(TShowLinkLineMode::lmShowSelectPage);
    // With freezing off, B's absence can come only from the show mode.
    b.Params.SetSelectedPageFreezeLinkLine(false);
    QImage only = b.Paint();
    EXPECT_EQ(only.pixel(50, 30), 0xFFFFFFFFu);
    EXPECT_EQ(only.pixel(30, 50), 0xFFFF0000u);

    // Page A is still selected here, so this mode hides the selected page's lines as well.
    b.Params.SetShowLinkLineMode(TShowLinkLineMode::lmNone);
    QImage none = b.Paint();
    EXPECT_EQ(none.pixel(30, 50), 0xFFFFFFFFu);
}

} // namespace
