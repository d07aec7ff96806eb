/*
 * Exercises the shape, circle and triangle controls at three levels: the controls' own state,
 * their XML form, and the pixels they end up as. The control tests share one pattern: add a
 * control to the fixture's page, change it through setters or stored XML, then read back getters,
 * written keys, or the calls recorded by the page's editor. The outline tests skip controls
 * altogether and call the path builders directly with plain rectangles. The last test goes the
 * whole way, from page XML through a worker thread to an image probed at chosen pixels. Expected
 * coordinates follow from each control's position, size and border thickness, so changing one of
 * these means recalculating the probes.
 */
#include "KindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Consts/UEnumStrUtils.h"
#include "components/kinds/UWireShapes.h"

#include <QPainterPath>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {
// GoogleTest constructs a new fixture for each test, so controls and recorded editor calls do not
// carry over from one test to the next. Within a test they do add up: controls added to the same
// Page report into the same Page.Editor.Calls list.
class ShapeKindFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }
    KindPageLayer Page;

    template <typename T>
    T* Add(const char* AID)
    {
        // The cast yields null when the control made for this type ID is not a T. The first test
        // asserts on that for all three kinds; the later tests use the pointer directly and rely
        // on the same pairs of ID and class.
        return qobject_cast<T*>(Page.Add(QString::fromLatin1(AID)));
    }
    // The returned node is only a handle into ADoc, so the caller must keep the document alive for
    // as long as it reads the node. That is why each caller declares its own named document next
    // to the call.
    static pugi::xml_node Write(TWireComponent* ACom, pugi::xml_document& ADoc)
    {
        pugi::xml_node n = ADoc.append_child("control");
        ACom->PropertyToXML(n);
        return n;
    }
};

// The points of a path in order, each element once.
QList<QPointF> PathPoints(const QPainterPath& APath)
{
    // A straight line adds one element, but a cubic curve adds three (two control points and the
    // end point), so the list gives true corners only for paths made of lines.
    QList<QPointF> pts;
    for (int i = 0; i < APath.elementCount(); ++i)
        pts << QPointF(APath.elementAt(i));
    return pts;
}

TEST_F(ShapeKindFixture, CreatedWithTheirConstructorLook)
{
    auto* shape = Add<TWireShape>("Shape");
    auto* circle = Add<TWireCircle>("Circle");
    auto* triangle = Add<TWireTriangle>("Triangle");
    // An ASSERT rather than an EXPECT, because the lines below dereference all three pointers and
    // must not run if one is null.
    ASSERT_TRUE(shape && circle && triangle);
    EXPECT_EQ(shape->Size(), QSizeF(120, 120));
    EXPECT_EQ(circle->Size(), QSizeF(120, 120));
    EXPECT_EQ(triangle->Size(), QSizeF(40, 40));
    // The type decides later expectations in this test: a rectangle snaps to its inner rectangle
    // and clips its children, which is what the two checks further down find on a new shape.
    EXPECT_EQ(shape->ShapeType(), TShapeType::SbRectangle);
    EXPECT_EQ(circle->ShapeType(), TShapeType::SbEllipse);
    EXPECT_EQ(circle->ShapeTypeEnum()->ShapeType(), TShapeType::SbEllipse);
    EXPECT_EQ(shape->BorderColor(), 0xFF666666u);
    EXPECT_EQ(shape->GetTextHAlign(), THoriAlign::HaCenter);
    EXPECT_EQ(shape->GetTextVAlign(), TVertAlign::VaMiddle);
    EXPECT_TRUE(shape->Text().isEmpty());
    EXPECT_EQ(shape->Thickness()->Value(), 1.0f);
    EXPECT_EQ(shape->Thickness()->Max(), 16.0f);
    // With all sides set the border is closed, and this is also the value a stored border mode
    // falls back to when it cannot be read.
    EXPECT_EQ(shape->BorderMode(), kAllShapeBorderSides);
    EXPECT_TRUE(shape->IsSnapAlignInnerRect());
    EXPECT_TRUE(shape->flags() & QGraphicsItem::ItemClipsChildrenToShape);
    EXPECT_EQ(triangle->TriangleType(), TTriangleType::ttRightAngle);
    // The shape picker lists one picture per shape type.
    EXPECT_EQ(shape->ShapeTypeEnum()->Icons.size(), 6);
    // Published as the inspector expects.
    for (const char* p : {"ShapeTypeEnum", "TriangleDirection", "Thickness", "DashMode", "Radius", "RadiusIsPercent",
                          "BorderMode", "MultilineText", "TextWordWrap"})
        EXPECT_TRUE(shape->HasPublishedProperty(QString::fromLatin1(p))) << p;
    // The circle still has a ShapeTypeEnum object, read a few lines above, but does not publish
    // it, so the type is not offered as an editable property.
    EXPECT_FALSE(circle->HasPublishedProperty(QStringLiteral("ShapeTypeEnum")));
    EXPECT_TRUE(triangle->HasPublishedProperty(QStringLiteral("TriangleType")));
}

TEST_F(ShapeKindFixture, ShapeTypeDrivesSnappingClippingAndInspectorRows)
{
    auto* shape = Add<TWireShape>("Shape");
    // Adding the control may already have recorded calls. Clearing the list here means that the
    // "enable:" entries found below come from the type change alone.
    Page.Editor.Calls.clear();
    shape->SetShapeType(TShapeType::SbTriangle);
    EXPECT_FALSE(shape->IsSnapAlignInnerRect());
    EXPECT_FALSE(shape->flags() & QGraphicsItem::ItemClipsChildrenToShape);
    // Each entry names an inspector row and its new state. A triangle turns the direction row on
    // (1) and the radius and border side rows off (0).
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:TriangleDirection=1")));
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:Radius=0")));
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:BorderMode=0")));
    // Accepted because the shape is a triangle at this point; the value set here is the one the
    // star case below must still hold.
    shape->SetTriangleDirection(TRotationAngle::TdNinety);
    EXPECT_EQ(shape->TriangleDirection(), TRotationAngle::TdNinety);

    // Outside the triangle type the direction is ignored.
    shape->SetShapeType(TShapeType::SbStar);
    shape->SetTriangleDirection(TRotationAngle::TdOneHundredEighty);
    // Still the 90 degree value from the triangle step: the setter call made while the shape was a
    // star left no trace, not even one that shows up later.
    EXPECT_EQ(shape->TriangleDirection(), TRotationAngle::TdNinety);
    // Cleared again, since "enable:Radius=1" must come from the return to the rectangle and not
    // from an earlier switch.
    Page.Editor.Calls.clear();
    shape->SetShapeType(TShapeType::SbRectangle);
    EXPECT_TRUE(shape->IsSnapAlignInnerRect());
    EXPECT_TRUE(shape->flags() & QGraphicsItem::ItemClipsChildrenToShape);
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:Radius=1")));
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:HScrollProgress=0")));
}

TEST_F(ShapeKindFixture, XmlLeavesDefaultsOutAndRoundTripsEveryKey)
{
    // Both kinds are written straight after creation, with no setter called, so a key that appears
    // here is one whose created value differs from its stored default.
    for (const char* id : {"Shape", "Circle"}) {
        SCOPED_TRACE(id);
        pugi::xml_document fresh;
        // The kind is only known as a string here, so the control goes to Write as the base
        // pointer from Page.Add, without the typed helper.
        const pugi::xml_node n = Write(Page.Add(QString::fromLatin1(id)), fresh);
        for (const char* key : {"triangleType", "dashMode", "borderMode", "radius", "radiusIsPercent", "thickness"})
            EXPECT_FALSE(n.child(key)) << key;
        // The circle is an ellipse only through its stored type (its defaults say rectangle).
        EXPECT_EQ(bool(n.child("shapeBorderType")), QLatin1String(id) == QLatin1String("Circle"));
    }

    auto* a = Add<TWireShape>("Shape");
    // The type has to be set before the direction, because the direction setter is ignored for
    // other types. Swapping these two lines would leave the direction at its default and its key
    // out of the XML.
    a->SetShapeType(TShapeType::SbTriangle);
    a->SetTriangleDirection(TRotationAngle::TdTwoHundredSeventy);
    a->SetDashMode(TWireStrokeDash::SdDashDot);
    a->SetBorderMode(TShapeBorderModeFlag::bmTop | TShapeBorderModeFlag::bmBottom);
    // The arguments are value, minimum, maximum and step. Only the value reaches the XML: the keys
    // checked below hold just "12" and "3".
    TRange radius(12, 0, 1000, 4), thickness(3, 1, 16, 1);
    a->SetRadius(&radius);
    a->SetRadiusIsPercent(true);
    a->SetThickness(&thickness);
    a->SetText(QStringLiteral("Inside"));
    pugi::xml_document doc;
    const pugi::xml_node n = Write(a, doc);
    EXPECT_STREQ(n.child("shapeBorderType").text().get(), "SbTriangle");
    EXPECT_STREQ(n.child("triangleType").text().get(), "TdTwoHundredSeventy");
    EXPECT_STREQ(n.child("dashMode").text().get(), "SdDashDot");
    // A set of sides is written as its names in brackets, separated by commas and without spaces.
    EXPECT_STREQ(n.child("borderMode").text().get(), "[bmTop,bmBottom]");
    EXPECT_STREQ(n.child("radius").text().get(), "12");
    EXPECT_STREQ(n.child("radiusIsPercent").text().get(), "True");
    EXPECT_STREQ(n.child("thickness").text().get(), "3");

    auto* b = Add<TWireShape>("Shape");
    // Reads into a second, newly created shape, so a key that is not read back shows up as a
    // default value in the checks below instead of passing by leftover state.
    b->XMLToProperty(n);
    EXPECT_EQ(b->ShapeType(), TShapeType::SbTriangle);
    EXPECT_EQ(b->TriangleDirection(), TRotationAngle::TdTwoHundredSeventy);
    EXPECT_EQ(b->DashMode(), TWireStrokeDash::SdDashDot);
    EXPECT_EQ(b->BorderMode(), TShapeBorderModeFlag::bmTop | TShapeBorderModeFlag::bmBottom);
    EXPECT_EQ(b->Radius()->Value(), 12.0f);
    EXPECT_TRUE(b->RadiusIsPercent());
    EXPECT_EQ(b->Thickness()->Value(), 3.0f);
    EXPECT_EQ(b->Text(), QStringLiteral("Inside"));
    pugi::xml_document again;
    const pugi::xml_node m = Write(b, again);
    // Writing the copy again and comparing text catches a value that reads correctly but is
    // written differently the second time. A key absent from both documents would compare as two
    // empty strings, so the literal checks on the first document are needed as well.
    for (const char* key : {"shapeBorderType", "triangleType", "dashMode", "borderMode", "radius", "radiusIsPercent",
                            "thickness", "text"})
        EXPECT_STREQ(m.child(key).text().get(), n.child(key).text().get()) << key;
}

TEST_F(ShapeKindFixture, UnknownStoredNamesFallBack)
{
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("control");
    n.append_child("shapeBorderType").text().set("SbHexagon");
    n.append_child("triangleType").text().set("TdNinety");
    n.append_child("dashMode").text().set("wavy");
    // One known and one unknown name. The whole set is dropped, not just the unknown part: the
    // result below is all four sides and not the left side alone.
    n.append_child("borderMode").text().set("[bmLeft,bmDiagonal]");
    auto* shape = Add<TWireShape>("Shape");
    shape->XMLToProperty(n);
    // An unknown type name becomes the ellipse, whereas a missing type reads as the rectangle, as
    // the circle case below shows. The two fallbacks differ and must not be merged.
    EXPECT_EQ(shape->ShapeType(), TShapeType::SbEllipse);
    // Read under "triangleType" whatever the type.
    EXPECT_EQ(shape->TriangleDirection(), TRotationAngle::TdNinety);
    EXPECT_EQ(shape->DashMode(), TWireStrokeDash::SdSolid);
    EXPECT_EQ(shape->BorderMode(), kAllShapeBorderSides);

    // A Circle element without a stored type reads as a rectangle.
    auto* circle = Add<TWireCircle>("Circle");
    // Must be a named document that lives through the read, even though its single element has no
    // children.
    pugi::xml_document empty;
    circle->XMLToProperty(empty.append_child("control"));
    EXPECT_EQ(circle->ShapeType(), TShapeType::SbRectangle);

    auto* triangle = Add<TWireTriangle>("Triangle");
    pugi::xml_document t;
    pugi::xml_node tn = t.append_child("control");
    tn.append_child("triangleType").text().set("ttSquare");
    tn.append_child("triangleDirection").text().set("TdNorth");
    // 40 lies above the maximum of 16 that the shape test finds for a new border. Reading from XML
    // keeps it instead of cutting it back.
    tn.append_child("thickness").text().set("40");
    triangle->XMLToProperty(tn);
    EXPECT_EQ(triangle->TriangleType(), TTriangleType::ttNormal);
    EXPECT_EQ(triangle->TriangleDirection(), TRotationAngle::TdZero);
    // Stored as it is, beyond the range's maximum.
    EXPECT_EQ(triangle->Thickness()->Value(), 40.0f);
}

TEST_F(ShapeKindFixture, TriangleXmlAndEquilateralSizes)
{
    auto* fresh = Add<TWireTriangle>("Triangle");
    pugi::xml_document freshDoc;
    const pugi::xml_node f = Write(fresh, freshDoc);
    // Made as a right-angle triangle, while the stored default is the isosceles one.
    EXPECT_STREQ(f.child("triangleType").text().get(), "ttRightAngle");
    for (const char* key : {"triangleDirection", "thickness", "dashMode"})
        EXPECT_FALSE(f.child(key)) << key;

    auto* a = Add<TWireTriangle>("Triangle");
    // A square start makes the effect of the next line visible: the width of 100 is kept as the
    // side, and the height becomes 100 × √3 / 2 = 86.60, rounded to 87.
    a->SetSize(QSizeF(100, 100));
    a->SetTriangleType(TTriangleType::ttEquilateral);
    // Pointing up, 100 wide: 87 high (86.60 rounded).
    EXPECT_EQ(a->Size(), QSizeF(100, 87));
    EXPECT_TRUE(a->IsProportionAlways());
    a->SetSize(QSizeF(60, 100));
    // Turned sideways, the side of the triangle runs along the height. The height of 100 is kept
    // and the width is derived from it: 100 × √3 / 2 gives 87, which replaces the 60 set just
    // before.
    a->SetTriangleDirection(TRotationAngle::TdNinety);
    EXPECT_EQ(a->Size(), QSizeF(87, 100));
    // The call list is not cleared in this test, so the entry may stem from either of the two
    // automatic resizes.
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("changed:Width,Height")));
    TRange t(5, 1, 16, 1);
    a->SetThickness(&t);
    a->SetDashMode(TWireStrokeDash::SdDot);
    pugi::xml_document doc;
    const pugi::xml_node n = Write(a, doc);
    auto* b = Add<TWireTriangle>("Triangle");
    b->XMLToProperty(n);
    EXPECT_EQ(b->TriangleType(), TTriangleType::ttEquilateral);
    EXPECT_EQ(b->TriangleDirection(), TRotationAngle::TdNinety);
    EXPECT_EQ(b->Thickness()->Value(), 5.0f);
    EXPECT_EQ(b->DashMode(), TWireStrokeDash::SdDot);
    // The locked proportion is not compared through a key of its own; it has to follow from the
    // triangle type once that has been read.
    EXPECT_TRUE(b->IsProportionAlways());
    // The stored size stands; the equilateral size is not applied again.
    EXPECT_EQ(b->Size(), QSizeF(87, 100));

    // A thick border repaints 4.5 times its thickness around the bounds.
    TRange sixteen(16, 1, 16, 1);
    b->SetThickness(&sixteen);
    // Taken before the border is hidden, because the bounds depend on its visibility. With
    // thickness 16 the margin is 16 × 4.5 = 72 on each side, which is the amount added back to the
    // borderless bounds below.
    const QRectF bordered = b->boundingRect();
    b->SetBorderVisible(false);
    EXPECT_EQ(bordered, b->boundingRect().adjusted(-72, -72, 72, 72));
}

TEST(ShapeOutlines, BorderPathDrawsOnlyTheChosenSides)
{
    // A 100 by 50 area pulled in by half a pixel on each side, as for the centre line of a 1-pixel
    // pen. The right edge is at 0.5 + 99 = 99.5 and the bottom edge at 49.5.
    const QRectF r(0.5, 0.5, 99, 49);
    // Only the top: one line from the right end to the left end of the top edge.
    const QPainterPath top = BuildShapeBorderPath(r, 1, 10);
    // The radius of 10 has no effect here, because neither neighbouring side is drawn and so no
    // corner joins two lines. The order of the points matters: the path runs from right to left.
    EXPECT_EQ(PathPoints(top), (QList<QPointF>{QPointF(99.5, 0.5), QPointF(0.5, 0.5)}));
    // Left and bottom meet: one arc there, square ends elsewhere.
    const QPainterPath lb = BuildShapeBorderPath(r, 2 | 4, 10);
    // The path starts at the top of the left side, runs down, rounds the bottom-left corner and
    // ends at the right end of the bottom side. The corner lies inside the rectangle, so the
    // bounds are still r.
    EXPECT_EQ(QPointF(lb.elementAt(0)), QPointF(0.5, 0.5));
    EXPECT_EQ(lb.currentPosition(), QPointF(99.5, 49.5));
    EXPECT_TRUE(lb.boundingRect() == r);
    // All four sides with a radius beyond half the smaller side: clamped to it.
    const QPainterPath all = BuildShapeBorderPath(r, 15, 500);
    // The smaller side is 49, so the radius of 500 is cut to 24.5. The path starts on a vertical
    // side just past the rounded corner, at y = 0.5 + 24.5 = 25.
    EXPECT_NEAR(all.pointAtPercent(0).y(), 0.5 + 24.5, 1e-6);
    EXPECT_TRUE(all.boundingRect() == r);
    // Fill corners are round only where both sides are drawn.
    const QPainterPath fill = BuildShapeFillPath(QRectF(0, 0, 100, 50), TShapeBorderModeFlag::bmTop, 10);
    // The corner circle would have its centre at (10, 10), about 13.9 away from this point and so
    // beyond the radius of 10. The point is filled only because the corner stays square when the
    // top side is drawn alone.
    EXPECT_TRUE(fill.contains(QPointF(0.2, 0.2)));
    const QPainterPath round = BuildShapeFillPath(QRectF(0, 0, 100, 50), kAllShapeBorderSides, 10);
    // This point is about 12.7 from the corner centre (10, 10), so outside the radius of 10. The
    // next one, at (10, 1), is only 9 away and must be filled.
    EXPECT_FALSE(round.contains(QPointF(1, 1)));
    EXPECT_TRUE(round.contains(QPointF(10, 1)));
}

// The directions turn anticlockwise: for the isosceles kind, zero points up and ninety points
// left, and for the equilateral kind two hundred and seventy points right. For the right-angle
// kind zero puts the right angle at the bottom left, and a half turn moves it to the top right.
TEST(ShapeOutlines, TriangleKindsPointWhereTheirDirectionSays)
{
    const QRectF r(0, 0, 40, 20);
    const struct {
        TTriangleType type;
        TRotationAngle dir;
        // Both points lie 2 units from an edge or corner of the 40 by 20 rectangle. For the upward
        // isosceles case, the triangle is only 4 wide at y = 2, so (20, 2) is in it and (2, 2) is
        // not.
        QPointF inside, outside;
    } cases[] = {
        {TTriangleType::ttRightAngle, TRotationAngle::TdZero, QPointF(2, 18), QPointF(38, 2)},
        {TTriangleType::ttRightAngle, TRotationAngle::TdOneHundredEighty, QPointF(38, 2), QPointF(2, 18)},
        {TTriangleType::ttNormal, TRotationAngle::TdZero, QPointF(20, 2), QPointF(2, 2)},
        {TTriangleType::ttNormal, TRotationAngle::TdNinety, QPointF(2, 10), QPointF(2, 2)},
        {TTriangleType::ttEquilateral, TRotationAngle::TdTwoHundredSeventy, QPointF(38, 10), QPointF(38, 2)},
    };
    for (const auto& k : cases) {
        const QPainterPath p = BuildTrianglePath(r, k.type, k.dir);
        EXPECT_TRUE(p.contains(k.inside)) << int(k.type) << int(k.dir);
        EXPECT_FALSE(p.contains(k.outside)) << int(k.type) << int(k.dir);
    }
}

// A page of shapes built from XML and painted on a worker thread, as quick previews do, on
// every platform.
TEST(ShapeKindPictures, PaintedByTheSubtreeRendererOnAWorkerThread)
{
    // This test has no fixture to prepare the environment for it, so it does so itself before a
    // control is created from the XML.
    EnsureKindEnvironment();
    // Colours are stored as decimal ARGB: 4294901760 is opaque red, 4278190335 blue, 4278255360
    // green and 4278190080 black. A control at x = 10 with width 100 covers columns 10 to 109,
    // which gives the edge columns probed below. The circle carries its type explicitly, because
    // without it it would load as a rectangle and fill its corners.
    const char* page = R"X(<controls>
      <control controlID="R" controlTypeID="Shape" x="10" y="10" w="100" h="60" zOrder="0">
        <color>4294901760</color><borderColor>4278190335</borderColor></control>
      <control controlID="T" controlTypeID="Shape" x="130" y="10" w="100" h="60" zOrder="1">
        <color>4294901760</color><borderColor>4278190335</borderColor><borderMode>[bmTop]</borderMode>
        <thickness>2</thickness></control>
      <control controlID="C" controlTypeID="Circle" x="10" y="90" w="100" h="60" zOrder="2">
        <shapeBorderType>SbEllipse</shapeBorderType><color>4278255360</color></control>
      <control controlID="G" controlTypeID="Shape" x="130" y="90" w="100" h="60" zOrder="3">
        <radius>10</radius><color>4294901760</color><borderVisible>False</borderVisible></control>
      <control controlID="D" controlTypeID="Triangle" x="250" y="10" w="40" h="40" zOrder="4">
        <color>4278190080</color><borderVisible>False</borderVisible><triangleType>ttNormal</triangleType></control>
    </controls>)X";
    for (const TWirePlatform platform : {TWirePlatform::WtDesktop, TWirePlatform::WtWeb, TWirePlatform::WtMobile,
                                         TWirePlatform::WtPad}) {
        SCOPED_TRACE(int(platform));
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, platform, QSize(300, 160), failure);
        // Stops the whole test at the first platform that fails, since probing an image that was
        // not painted would only bury the message under further failures.
        ASSERT_TRUE(failure.empty()) << failure;
        // Kept for looking at by eye. The platform number in the name stops one pass from
        // overwriting the image of another.
        img.save(QStringLiteral("%1/shape-kinds-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)).arg(int(platform)));
        const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0), white(255, 255, 255), black(0, 0, 0);
        const struct {
            int x, y;
            QColor color;
            // Pixels fully inside one colour use 10. The two at the rounded corner are blended by
            // antialiasing and need more: at radius 12 about an eighth of pixel 137 is filled, at
            // radius 10 about two thirds, so 110 accepts the first and rejects the second.
            int tolerance;
            const char* what;
        } probes[] = {
            {10, 40, blue, 10, "crisp 1-pixel border on the outermost left column"},
            {109, 40, blue, 10, "crisp border on the outermost right column"},
            {60, 10, blue, 10, "crisp border on the top row"},
            {11, 40, red, 10, "fill just inside the border"},
            {9, 40, white, 10, "nothing outside the bounds"},
            {180, 10, blue, 10, "top side only: first row of the 2-pixel line"},
            {180, 11, blue, 10, "top side only: second row of the line"},
            {130, 40, red, 10, "top side only: the fill reaches the left edge"},
            {229, 69, red, 10, "top side only: square bottom-right corner"},
            {60, 120, green, 10, "ellipse fill"},
            {12, 92, white, 10, "ellipse leaves the box corner empty"},
            {131, 91, white, 10, "rounded fill corner is clear"},
            {180, 90, red, 10, "rounded fill along the top edge"},
            // Radius 10 and thickness 1 fill with radius 12: clear up to 8.6 in, where 10 ends at 6.9.
            {137, 90, white, 110, "fill corner radius is 12, not 10"},
            {140, 90, red, 60, "fill resumes after the corner"},
            {270, 45, black, 10, "isosceles triangle base"},
            {252, 12, white, 10, "apex up: the top corners empty"},
        };
        // Expectations rather than assertions, so one run reports each wrong probe by its
        // description.
        for (const auto& p : probes)
            EXPECT_TRUE(IsNearColor(img.pixel(p.x, p.y), p.color, p.tolerance)) << p.what;
    }
}

} // namespace
