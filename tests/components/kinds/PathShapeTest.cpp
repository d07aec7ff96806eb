#include "KindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireAtomComs.h"
#include "components/kinds/UWireAutoFiller.h"
#include "components/kinds/UWirePathData.h"
#include "support/TestSupport.h"

#include <QObject>
#include <QPointer>
#include <QPainterPath>
#include <gtest/gtest.h>
#include <memory>

TEST(PathDataParsing, AcceptedCommandsGiveTheirOutline)
{
    const struct {
        const char* text;
        QRectF bounds;
        int elements; // path elements after parsing
    } cases[] = {
        {"M0,0 L1,0 L1,1 L0,1Z", QRectF(0, 0, 1, 1), 5},
        // A blank instead of a comma between two numbers, as one stored star point has it.
        {"M20,0 L50,14 L34 67 L0,62Z", QRectF(0, 0, 50, 67), 5},
        // Relative commands, horizontal and vertical lines, implicit line-tos after a move.
        {"m10,10 h20 v5 l-20,0 z", QRectF(10, 10, 20, 5), 5},
        {"M0,0 10,0 10,10", QRectF(0, 0, 10, 10), 3},
        // Numbers with signs, exponents and leading points.
        {"M-5,.5 L1e1,-2.5E0", QRectF(-5, -2.5, 15, 3), 2},
        // Quadratic and smooth curves stay inside their hull.
        {"M0,0 Q50,0 50,50 T100,100", QRectF(0, 0, 100, 100), 0},
        {"M0,0 C0,10 10,10 10,0 S20,-10 20,0", QRectF(0, -7.5, 20, 15), 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        QPainterPath p;
        ASSERT_TRUE(ParseWirePathData(QString::fromLatin1(k.text), p));
        const QRectF b = p.boundingRect();
        EXPECT_NEAR(b.left(), k.bounds.left(), 0.01);
        EXPECT_NEAR(b.top(), k.bounds.top(), 0.01);
        EXPECT_NEAR(b.width(), k.bounds.width(), 0.01);
        EXPECT_NEAR(b.height(), k.bounds.height(), 0.01);
        if (k.elements > 0) {
            EXPECT_EQ(p.elementCount(), k.elements);
        }
    }
}

TEST(PathDataParsing, ArcsReachTheirEndPointOnTheRightSide)
{
    // A half circle of radius 10 from (0,10) to (20,10): sweep 1 bulges upward on the screen.
    QPainterPath up, down;
    ASSERT_TRUE(ParseWirePathData(QStringLiteral("M0,10 A10,10 0 0 1 20,10"), up));
    ASSERT_TRUE(ParseWirePathData(QStringLiteral("M0,10 A10,10 0 0 0 20,10"), down));
    EXPECT_NEAR(up.currentPosition().x(), 20, 1e-6);
    EXPECT_NEAR(up.boundingRect().top(), 0, 0.05);
    EXPECT_NEAR(down.boundingRect().bottom(), 20, 0.05);
    // Radii too small for the chord grow until the arc fits; flags may stand unseparated.
    QPainterPath grown;
    ASSERT_TRUE(ParseWirePathData(QStringLiteral("M0,0 a1,1 0 0120,0"), grown));
    EXPECT_NEAR(grown.currentPosition().x(), 20, 1e-6);
    EXPECT_NEAR(grown.boundingRect().height(), 10, 0.05);
}

TEST(PathDataParsing, MalformedTextIsRefusedWithAnEmptyPath)
{
    for (const char* bad : {"M0,0 L1", "L", "M0,0 X5,5", "M0,0 Z 5,5", "M1,2,3", "5,5 L1,1", "M0,0 L1,abc",
                            "M0,0 A10,10 0 2 1 20,10", "M0,0 C1,1 2,2", "M nan,0", "M1e999,0"}) {
        SCOPED_TRACE(bad);
        QPainterPath p;
        p.addRect(0, 0, 5, 5);
        EXPECT_FALSE(ParseWirePathData(QString::fromLatin1(bad), p));
        EXPECT_TRUE(p.isEmpty());
    }
    // Oversized text is refused before parsing.
    QString huge = QStringLiteral("M0,0");
    while (huge.size() <= kMaxPathDataChars)
        huge += QStringLiteral(" L1,1");
    QPainterPath p;
    EXPECT_FALSE(ParseWirePathData(huge, p));
    EXPECT_TRUE(p.isEmpty());
    // Empty text is an empty outline, not an error.
    EXPECT_TRUE(ParseWirePathData(QString(), p));
    EXPECT_TRUE(p.isEmpty());
}

TEST(PathDataParsing, StretchMapsTheBoundingBoxOntoTheTarget)
{
    QPainterPath p;
    ASSERT_TRUE(ParseWirePathData(QStringLiteral("M1,0 L2,1 L1,2 L0,1Z"), p));
    const QPainterPath s = StretchPathToRect(p, QRectF(10, 20, 100, 50));
    EXPECT_EQ(s.boundingRect(), QRectF(10, 20, 100, 50));
    EXPECT_EQ(s.elementAt(0).x, 60.0);
    EXPECT_EQ(s.elementAt(0).y, 20.0);
    // A flat path keeps its thickness of zero and is only moved.
    QPainterPath line;
    ASSERT_TRUE(ParseWirePathData(QStringLiteral("M0,5 L10,5"), line));
    EXPECT_EQ(StretchPathToRect(line, QRectF(0, 0, 40, 40)).boundingRect(), QRectF(0, 0, 40, 0));
}

TEST(BaseShape, OutlinesFollowTypeAndTurn)
{
    TBaseShape shape;
    shape.SetBounds(QRectF(0, 0, 40, 20));
    const struct {
        TShapeType type;
        TRotationAngle turn;
        QRectF data;
    } cases[] = {
        {TShapeType::SbEllipse, TRotationAngle::TdZero, QRectF(0.5, 0.5, 99, 99)},
        {TShapeType::SbDiamond, TRotationAngle::TdZero, QRectF(0, 0, 2, 2)},
        {TShapeType::SbParallelogram, TRotationAngle::TdZero, QRectF(0, 0, 4, 2)},
        {TShapeType::SbStar, TRotationAngle::TdOneHundredEighty, QRectF(0, 0, 100, 100)},
        {TShapeType::SbTriangle, TRotationAngle::TdNinety, QRectF(0, 0, 2, 2)},
    };
    for (const auto& k : cases) {
        shape.SetRotation(k.turn);
        shape.SetShapeType(k.type);
        EXPECT_EQ(shape.PathData().boundingRect(), k.data) << int(k.type);
        // Drawn stretched onto the bounds, inset by half the border.
        EXPECT_EQ(shape.DrawnPath().boundingRect(), QRectF(0.5, 0.5, 39, 19)) << int(k.type);
    }
    // A turn changes nothing for a diamond; a turned shape that becomes a triangle takes that turn.
    shape.SetShapeType(TShapeType::SbDiamond);
    const QPainterPath diamond = shape.PathData();
    shape.SetRotation(TRotationAngle::TdTwoHundredSeventy);
    EXPECT_EQ(shape.PathData(), diamond);
    shape.SetShapeType(TShapeType::SbTriangle);
    // Apex left: the first point is the middle of the left side.
    EXPECT_EQ(QPointF(shape.PathData().elementAt(0)), QPointF(0, 1));
    EXPECT_EQ(QPointF(shape.PathData().elementAt(1)), QPointF(2, 0));
}

TEST(BaseShape, RectangleKeepsItsCornerRadiusAtAnySize)
{
    TBaseShape shape;
    shape.SetShapeType(TShapeType::SbRectangle);
    shape.SetBounds(QRectF(5, 5, 30, 30));
    EXPECT_EQ(shape.PathData().boundingRect(), QRectF(0, 0, 30, 30));
    shape.SetBounds(QRectF(5, 5, 200, 60));
    EXPECT_EQ(shape.PathData().boundingRect(), QRectF(0, 0, 200, 60));
    EXPECT_EQ(shape.pos(), QPointF(5, 5));
    // Radius 8: the top edge starts 8 in from the corner however large the shape grows.
    shape.SetRadius(8);
    for (const QSizeF size : {QSizeF(40, 40), QSizeF(300, 90)}) {
        shape.SetBounds(QRectF(QPointF(0, 0), size));
        QPainterPath expected;
        expected.addRoundedRect(QRectF(QPointF(0, 0), size), 8, 8);
        EXPECT_EQ(shape.PathData(), expected);
        EXPECT_FALSE(shape.PathData().contains(QPointF(1, 1)));
        EXPECT_TRUE(shape.PathData().contains(QPointF(8, 1)));
    }
}

TEST(BaseShape, DownTriangleIsBlackBorderlessAndPointsDown)
{
    auto owner = std::make_unique<QObject>();
    QPointer<TBaseShape> shape = CreateDownTriangleShape(owner.get());
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->parent(), owner.get());
    EXPECT_EQ(shape->ShapeType(), TShapeType::SbTriangle);
    EXPECT_EQ(shape->Rotation(), TRotationAngle::TdOneHundredEighty);
    EXPECT_FALSE(shape->BorderVisible());
    EXPECT_EQ(shape->Color(), 0xFF000000u);
    shape->SetBounds(QRectF(0, 0, 20, 10));
    const QImage img = PaintTreeImage(shape.data(), QSize(20, 10));
    EXPECT_TRUE(IsNearColor(img.pixel(10, 1), Qt::black)); // the wide top
    EXPECT_TRUE(IsNearColor(img.pixel(1, 8), Qt::white));  // beside the apex
    EXPECT_TRUE(IsNearColor(img.pixel(18, 8), Qt::white));
    // The owner frees it.
    owner.reset();
    EXPECT_TRUE(shape.isNull());
}

TEST(AutoFiller, PicksAnyLineButTheLastAndAddsALineBreak)
{
    testsupport::TempFolder dir;
    const QString file = dir.write(QStringLiteral("paraDemo.dat"), "first\nsecond\nthird\n");
    TWireAutoFillTexter::LoadParagraphs(file);
    QList<int> ranges;
    auto pick = [&ranges](int AIndex) {
        return [&ranges, AIndex](int ACount) {
            ranges << ACount;
            return AIndex;
        };
    };
    EXPECT_EQ(TWireAutoFillTexter::MakeText(pick(0)), QStringLiteral("first\r\n"));
    EXPECT_EQ(TWireAutoFillTexter::MakeText(pick(1)), QStringLiteral("second\r\n"));
    EXPECT_EQ(ranges, (QList<int>{2, 2}));
    // The random source alone decides nothing outside the list.
    EXPECT_EQ(TWireAutoFillTexter::MakeText(pick(7)), QStringLiteral("second\r\n"));
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(TWireAutoFillTexter::MakeText(), QStringLiteral("third\r\n"));

    const QString one = dir.write(QStringLiteral("one.dat"), "only\n");
    TWireAutoFillTexter::LoadParagraphs(one);
    EXPECT_EQ(TWireAutoFillTexter::MakeText(), QStringLiteral("only\r\n"));

    TWireAutoFillTexter::LoadParagraphs(dir.file(QStringLiteral("missing.dat")));
    EXPECT_TRUE(TWireAutoFillTexter::Paragraphs().isEmpty());
    EXPECT_EQ(TWireAutoFillTexter::MakeText(), QString());
}
