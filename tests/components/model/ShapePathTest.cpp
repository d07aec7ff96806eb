// Outlines of the clip and base shapes, and the help-button conversion of old pages.
#include <gtest/gtest.h>

#include "FakeComponent.h"
#include "components/model/UWireShapePaths.h"

#include <QPolygonF>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>

namespace {
// Reads the path's raw elements, so it suits straight outlines only: a curve would add its control
// points as well. A closed outline repeats its first point, which is why a diamond gives five.
QList<QPointF> Corners(const QPainterPath& APath)
{
    QList<QPointF> points;
    for (int i = 0; i < APath.elementCount(); ++i)
        points << QPointF(APath.elementAt(i).x, APath.elementAt(i).y);
    return points;
}

// The index of the polygon point nearest to P; the distance in ADist.
int Nearest(const QPolygonF& APoly, const QPointF& P, double& ADist, int AFrom = 0)
{
    // If nothing lies at or after AFrom, the answer stays -1 with a distance of 1e9, which fails
    // the callers' distance checks.
    int best = -1;
    ADist = 1e9;
    for (int i = AFrom; i < APoly.size(); ++i) {
        const double d = std::hypot(APoly[i].x() - P.x(), APoly[i].y() - P.y());
        // Strictly less, so among equally near points the earliest in drawing order wins.
        if (d < ADist) {
            ADist = d;
            best = i;
        }
    }
    return best;
}
} // namespace

TEST(ShapePaths, PolygonsByShapeAndDirection)
{
    // The sides are at x 10 and 110 and y 20 and 70, with the centre at (60, 45); the expected
    // points below derive from these.
    const QRectF r(10, 20, 100, 50);
    // The triangle's tip moves with the direction: top at zero, left at ninety, bottom at one
    // hundred eighty and right at two hundred seventy.
    const struct { TShapeType shape; TRotationAngle dir; QList<QPointF> points; } cases[] = {
        { TShapeType::SbDiamond, TRotationAngle::TdZero, { { 10, 45 }, { 60, 20 }, { 110, 45 }, { 60, 70 }, { 10, 45 } } },
        { TShapeType::SbParallelogram, TRotationAngle::TdZero, { { 27, 20 }, { 110, 20 }, { 93, 70 }, { 10, 70 }, { 27, 20 } } },
        { TShapeType::SbTriangle, TRotationAngle::TdZero, { { 10, 70 }, { 60, 20 }, { 110, 70 }, { 10, 70 } } },
        { TShapeType::SbTriangle, TRotationAngle::TdNinety, { { 10, 45 }, { 110, 20 }, { 110, 70 }, { 10, 45 } } },
        { TShapeType::SbTriangle, TRotationAngle::TdOneHundredEighty, { { 10, 20 }, { 110, 20 }, { 60, 70 }, { 10, 20 } } },
        { TShapeType::SbTriangle, TRotationAngle::TdTwoHundredSeventy, { { 10, 20 }, { 110, 45 }, { 10, 70 }, { 10, 20 } } },
        { TShapeType::SbStar, TRotationAngle::TdNinety,
          { { 60, 20 }, { 76, 36.5 }, { 110, 39 }, { 85, 51.5 }, { 90, 70 }, { 60, 61.5 }, { 30, 70 }, { 35, 51.5 },
            { 10, 38 }, { 44, 36.5 }, { 60, 20 } } },
    };
    for (const auto& k : cases) {
        QPainterPath path;
        path.addRect(0, 0, 1, 1); // cleared first
        // The radius of 30 must have no effect on these shapes; their corners stay sharp.
        BuildClipShapePath(k.shape, r, k.dir, 30, path);
        const QList<QPointF> got = Corners(path);
        // Also protects the loop below, which indexes both lists by the same number.
        ASSERT_EQ(got.size(), k.points.size()) << int(k.shape) << "/" << int(k.dir);
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x(), k.points[i].x(), 1e-9) << int(k.shape) << " point " << i;
            EXPECT_NEAR(got[i].y(), k.points[i].y(), 1e-9) << int(k.shape) << " point " << i;
        }
    }
    QPainterPath none;
    // A value outside the enumeration must give an empty path.
    BuildClipShapePath(static_cast<TShapeType>(42), r, TRotationAngle::TdZero, 0, none);
    EXPECT_TRUE(none.isEmpty());
    QPainterPath ellipse;
    BuildClipShapePath(TShapeType::SbEllipse, r, TRotationAngle::TdZero, 0, ellipse);
    EXPECT_EQ(ellipse.boundingRect(), r);
    EXPECT_TRUE(ellipse.contains(QPointF(60, 45)));
    // The point is inside the bounding box but outside the curve: (48/50)² + (23/25)² is about
    // 1.77, more than 1.
    EXPECT_FALSE(ellipse.contains(QPointF(12, 22)));
}

TEST(ShapePaths, RoundedCornersRunClockwiseFromTheTop)
{
    // 100 x 40 with radius 50 uses 20: each corner arc starts where the side before it ends
    // and turns clockwise on the screen.
    const QRectF r(0, 0, 100, 40);
    QPainterPath path;
    BuildClipShapePath(TShapeType::SbRectangle, r, TRotationAngle::TdZero, 50, path);
    EXPECT_EQ(path.boundingRect(), r);
    // The outline sampled densely along its length, in drawing order.
    QPolygonF poly;
    // The outline is about 245.7 long (two sides of 60 and a full circle of radius 20), so 4000
    // steps put the samples about 0.06 apart, well within the tolerance of 0.2.
    for (int i = 0; i <= 4000; ++i)
        poly << path.pointAtPercent(i / 4000.0);
    // The shift from a corner's centre to the middle of its arc, about 14.14; the first middle
    // point is therefore near (94.14, 5.86).
    const double s = std::sqrt(0.5) * 20;
    // Corner centres (80, 20), (80, 20), (20, 20), (20, 20) with r = 20: start, middle and end.
    const struct { QPointF from, mid, to; } corners[] = {
        { { 80, 0 }, { 80 + s, 20 - s }, { 100, 20 } },
        { { 100, 20 }, { 80 + s, 20 + s }, { 80, 40 } },
        { { 20, 40 }, { 20 - s, 20 + s }, { 0, 20 } },
        { { 0, 20 }, { 20 - s, 20 - s }, { 20, 0 } },
    };
    int previous = 0;
    for (const auto& c : corners) {
        double d1, d2, d3;
        // Each search begins at the last point found, so the points must appear in clockwise
        // order. An arc that bulged inwards or ran the wrong way would miss a distance or an order
        // check.
        const int a = Nearest(poly, c.from, d1, previous);
        const int b = Nearest(poly, c.mid, d2, a);
        const int e = Nearest(poly, c.to, d3, b);
        EXPECT_LT(d1, 0.2);
        EXPECT_LT(d2, 0.2); // the arc passes through its middle
        EXPECT_LT(d3, 0.2);
        EXPECT_LT(a, b);
        EXPECT_LT(b, e);
        // Equality is allowed because the height is used up by two radii of 20: the first arc ends
        // at (100, 20), where the second one starts.
        EXPECT_GE(a, previous);
        previous = e;
    }
    // The corner itself is cut off; the centre is inside.
    EXPECT_FALSE(path.contains(QPointF(1, 1)));
    EXPECT_TRUE(path.contains(QPointF(50, 20)));

    // Without a radius the corners are square.
    QPainterPath square;
    BuildClipShapePath(TShapeType::SbRectangle, r, TRotationAngle::TdZero, 0, square);
    // These points lie outside the rounded outline, so they tell the two shapes apart.
    EXPECT_TRUE(square.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(square.contains(QPointF(99.5, 39.5)));
}

TEST(HelpButtons, ConvertedAtAnyDepthOthersUntouched)
{
    pugi::xml_document doc;
    // A lies at the top level and B inside a group, so the conversion has to descend. B also
    // brings a radius of 9 that must be replaced, and C is another type that must be left alone.
    doc.load_string(R"(<wireup><controls>
        <control controlID="A" controlTypeID="HelpButton" x="1" y="1" w="20" h="20" zOrder="0"/>
        <control controlID="G" controlTypeID="__group__" x="0" y="0" w="50" h="50" zOrder="1">
          <groupChildrenDescriptors>
            <control controlID="B" controlTypeID="HelpButton" x="2" y="2" w="20" h="20" zOrder="0">
              <controlProperties><radius>9</radius></controlProperties>
            </control>
            <control controlID="C" controlTypeID="Button" x="2" y="2" w="20" h="20" zOrder="1"/>
          </groupChildrenDescriptors>
        </control></controls></wireup>)");
    ReplaceHelpButtonsWithImages(doc.document_element());
    for (const char* id : { "A", "B" }) {
        pugi::xml_node n = doc.find_node([&](pugi::xml_node x) {
            return std::string(x.attribute("controlID").value()) == id;
        });
        EXPECT_STREQ(n.attribute("controlTypeID").value(), "Image") << id;
        pugi::xml_node props = n.child("controlProperties");
        // As ARGB these numbers are 0xFFFFFFFF, opaque white, and below it 0xFF808080, opaque mid
        // grey.
        EXPECT_STREQ(props.child("basic").attribute("color").value(), "4294967295");
        EXPECT_STREQ(props.child("basic").attribute("borderColor").value(), "4286611584");
        EXPECT_STREQ(props.child("radius").text().get(), "0");
        EXPECT_STREQ(props.child("clipShapeType").text().get(), "SbRectangle");
        EXPECT_STREQ(props.child("fitMode").text().get(), "2");
        // B already had a radius element; its value must be overwritten, not followed by a second
        // element.
        EXPECT_EQ(std::distance(props.children("radius").begin(), props.children("radius").end()), 1);
        // The element is there even when no picture could be written; only its text is empty then.
        EXPECT_TRUE(props.child("URL"));
        // The page is marked as changed exactly when the picture was written.
        const bool written = *props.child("URL").text().get() != 0;
        // The mark sits on the root and is shared, so this holds for both A and B only if their
        // pictures were both written or both not.
        EXPECT_EQ(doc.document_element().attribute("___page__update__flag__").empty(), !written);
    }
    pugi::xml_node c = doc.find_node([](pugi::xml_node x) { return std::string(x.attribute("controlID").value()) == "C"; });
    EXPECT_STREQ(c.attribute("controlTypeID").value(), "Button");
    // Not even an empty properties element may be added to a control of another type.
    EXPECT_FALSE(c.child("controlProperties"));
}
