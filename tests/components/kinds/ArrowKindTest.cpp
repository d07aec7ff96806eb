// Arrows and lines: the curve's samples, box and heads; new arrows and lines; the box that
// follows the curve while the points keep their page places; stored keys and the point text;
// the label; hit tests; and drawing on a worker thread on every platform.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "Tavren/Tavren.SystemUtils.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "components/kinds/UWireArrows.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {
using ArrowKindFixture = KindFixture;

void ExpectNear(const QPointF& AActual, const QPointF& AExpected, double ATolerance = 1e-3)
{
    EXPECT_NEAR(AActual.x(), AExpected.x(), ATolerance);
    EXPECT_NEAR(AActual.y(), AExpected.y(), ATolerance);
}

QString ArrowXml(const char* AID, const char* AType, int AX, int AY, const QString& AKeys)
{
    return KindPageControl(AID, AType, AX, AY, 10, 10, 0, AKeys);
}
} // namespace

TEST(ArrowCurveGeometry, SamplesBoxHeadsAndAngles)
{
    QPointF s, e, c;
    TArrowCurveGeometry::DefaultPoints(QSizeF(120, 120), s, e, c);
    ExpectNear(s, {0, 0});
    ExpectNear(e, {120, 120});
    ExpectNear(c, {96, 24});

    // A straight line: 300 samples, the last short of the end, the middle one at t = 149/300.
    const TArrowCurveGeometry flat =
        TArrowCurveGeometry::Calc({0, 0}, {50, 0}, {100, 0}, 1, 0, QSizeF());
    ASSERT_EQ(flat.Samples.size(), 300);
    EXPECT_NEAR(flat.Samples.last().x(), 100.0 * 299 / 300, 1e-3);
    EXPECT_NEAR(flat.CenterPoint.x(), 100.0 * 149 / 300, 1e-3);
    // Left and top rounded half to even (-0.5 gives 0), right and bottom kept, and a box
    // thinner than the stroke is widened to it.
    EXPECT_EQ(flat.CurveRect.left(), 0);
    EXPECT_EQ(flat.CurveRect.top(), 0);
    EXPECT_NEAR(flat.CurveRect.right(), 100.0 * 299 / 300 + 0.5, 1e-3);
    EXPECT_EQ(flat.CurveRect.height(), 1);

    // A 12 x 12 head sits about its point: moved by 4 at 45 degrees from (P - 0.75 size).
    const QRectF head = TArrowCurveGeometry::HeadRect(QSizeF(12, 12), {0, 10});
    EXPECT_NEAR(head.left(), -9 + 4 * std::cos(3.14159265358979 / 4), 1e-6);
    EXPECT_EQ(head.size(), QSizeF(12, 12));
    EXPECT_TRUE(TArrowCurveGeometry::HeadRect(QSizeF(), {0, 10}).isNull());
    const TArrowCurveGeometry headed =
        TArrowCurveGeometry::Calc({0, 0}, {50, 0}, {100, 0}, 1, waStartArrow | waEndArrow, QSizeF(12, 12));
    EXPECT_EQ(headed.CurveRect.left(), -6);
    EXPECT_EQ(headed.CurveRect.top(), -6);
    EXPECT_NEAR(headed.CurveRect.bottom(), -9 + 2.8284 + 12, 1e-3);

    // The head picture points up and left; these turns point it along the curve.
    const struct {
        QPointF P, C;
        float Angle;
    } angles[] = {
        {{100, 10}, {50, 10}, 135},                     // rightwards
        {{0, 10}, {50, 10}, -45},                       // leftwards
        {{50, 100}, {50, 0}, float(180 + 89.427 - 45)}, // straight down: x nudged by one
        {{100, 100}, {0, 0}, 180},                      // down and right
    };
    for (const auto& a : angles)
        EXPECT_NEAR(TArrowCurveGeometry::HeadAngle(a.P, a.C), a.Angle, 0.01) << a.P.x() << "," << a.P.y();
}

TEST_F(ArrowKindFixture, NewArrowsBendWithBothHeadsAndNewLinesAreStraightWithout)
{
    auto* arrow = AddKind<TWireArrow>("Arrow");
    auto* line = AddKind<TWireLine>("Line");
    ASSERT_TRUE(arrow && line);
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("Arrow")));
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("Line")));
    EXPECT_TRUE(arrow->IsCommentCom());
    EXPECT_EQ(arrow->ArrowPointShowModes(), waStartArrow | waEndArrow);
    EXPECT_FALSE(arrow->IsCurved());
    EXPECT_EQ(line->ArrowPointShowModes(), 0);
    EXPECT_TRUE(line->IsCurved());
    ExpectNear(line->ControlPoint(), (line->StartPoint() + line->EndPoint()) / 2);
    for (TWireArrowBase* a : {static_cast<TWireArrowBase*>(arrow), static_cast<TWireArrowBase*>(line)}) {
        SCOPED_TRACE(a->TypeID().toStdString());
        EXPECT_EQ(a->GetColor(), 0xFF666666u);
        EXPECT_EQ(a->Thickness()->Value(), 1);
        EXPECT_EQ(a->SizeModes(), TComSizeModes());
        // The box starts at the curve box's rounded corner, stroke and heads included.
        EXPECT_EQ(a->CurveRect().topLeft(), QPointF(0, 0));
        EXPECT_EQ(a->Width(), RoundEven(a->CurveRect().width()));
        EXPECT_EQ(a->Height(), RoundEven(a->CurveRect().height()));
        // The catalogue name never shows as a label.
        EXPECT_EQ(a->Text(), QString());
    }
    // The default bend: control at (96, 24) of a 120 x 120 box, moved with the box.
    ExpectNear(arrow->ControlPoint() - arrow->StartPoint(), {96, 24});
    ExpectNear(arrow->EndPoint() - arrow->StartPoint(), {120, 120});
}

TEST_F(ArrowKindFixture, MovingKeepsPointsAndChangesOnlyThePosition)
{
    auto* arrow = AddKind<TWireArrow>("Arrow");
    const QPointF start = arrow->StartPoint(), inParent = arrow->mapToParent(start);
    arrow->SetPoisition(arrow->X() + 30, arrow->Y() + 40);
    EXPECT_EQ(arrow->StartPoint(), start);
    ExpectNear(arrow->mapToParent(arrow->StartPoint()), inParent + QPointF(30, 40));
    // The point text carries the position as its fourth part, and setting it moves back.
    const QString moved = arrow->CoordinateContent();
    EXPECT_TRUE(moved.endsWith(u'(' + FloatToStrInv(arrow->X()) + u',' + FloatToStrInv(arrow->Y()) + u')'))
        << moved.toStdString();
    EXPECT_EQ(moved.count(u'|'), 3);
    arrow->SetPoisition(0, 0);
    arrow->SetCoordinateContent(moved);
    EXPECT_EQ(arrow->CoordinateContent(), moved);
    ExpectNear(arrow->mapToParent(arrow->StartPoint()), inParent + QPointF(30, 40));
    // Parts that do not read become the origin.
    arrow->SetCoordinateContent(QStringLiteral("(a,b)|(0,0)|(100,0)|(7,8)"));
    ExpectNear(arrow->mapToParent(arrow->EndPoint()) - arrow->mapToParent(arrow->StartPoint()), {100, 0});
}

TEST_F(ArrowKindFixture, StoredKeysRoundTripAndBadValuesKeepDefaults)
{
    KindPageLayer page;
    page.Root->CreateComItemsByXMLStr(
        "<c>"
            + ArrowXml("a", "Arrow", 40, 50,
                       "<startPoint>(10,20)</startPoint><endPoint>(110,80)</endPoint><controlPoint>(90,10)</controlPoint>"
                       "<thickness>3</thickness><dashMode>SdDash</dashMode><textBackgroundColor>4294901760</textBackgroundColor>"
                       "<showStartArrow>1</showStartArrow><isTextPosCenter>False</isTextPosCenter><text>Go</text>")
            + ArrowXml("b", "Arrow", 0, 0,
                       "<startPoint>(x,20)</startPoint><endPoint>(100,0)</endPoint><thickness>9</thickness>"
                       "<dashMode>SdWavy</dashMode>")
            + ArrowXml("l", "Line", 0, 0, "<startPoint>(0,0)</startPoint><endPoint>(100,40)</endPoint><controlPoint>(5,5)</controlPoint>")
            + "</c>",
        nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    auto* a = qobject_cast<TWireArrowBase*>(page.Root->GetComByID(QStringLiteral("a"), false));
    auto* b = qobject_cast<TWireArrowBase*>(page.Root->GetComByID(QStringLiteral("b"), false));
    auto* l = qobject_cast<TWireArrowBase*>(page.Root->GetComByID(QStringLiteral("l"), false));
    ASSERT_TRUE(a && b && l);
    EXPECT_EQ(a->Thickness()->Value(), 3);
    EXPECT_EQ(a->DashMode(), TWireStrokeDash::SdDash);
    EXPECT_EQ(a->TextBackgroundColor(), 0xFFFF0000u);
    EXPECT_EQ(a->ArrowPointShowModes(), waStartArrow); // no "showEndArrow": no end head
    EXPECT_FALSE(a->IsTextPosCenter());
    EXPECT_EQ(a->Text(), QStringLiteral("Go"));
    // The points keep their page places while the box hugs the curve.
    ExpectNear(a->mapToParent(a->StartPoint()), {50, 70});
    ExpectNear(a->mapToParent(a->EndPoint()), {150, 130});
    ExpectNear(a->mapToParent(a->ControlPoint()), {130, 60});
    EXPECT_EQ(a->CurveRect().topLeft(), QPointF(0, 0));
    // An unreadable point is the origin, an unknown dash solid, an out-of-range thickness kept.
    ExpectNear(b->mapToParent(b->StartPoint()), {0, 0});
    EXPECT_EQ(b->DashMode(), TWireStrokeDash::SdSolid);
    EXPECT_EQ(b->Thickness()->Value(), 1);
    // A line without "isCurved" is straight: its control point sits in the middle.
    EXPECT_TRUE(l->IsCurved());
    ExpectNear(l->ControlPoint(), (l->StartPoint() + l->EndPoint()) / 2);

    // Written and read on another page: the same keys.
    TKindXml written(a);
    EXPECT_STREQ(written.Value("showStartArrow"), "1");
    EXPECT_EQ(written.Value("showEndArrow"), nullptr); // the default is not written
    EXPECT_STREQ(written.Value("dashMode"), "SdDash");
    KindPageLayer other;
    auto* back = qobject_cast<TWireArrowBase*>(other.Add(QStringLiteral("Arrow")));
    back->XMLToProperty(written.Node);
    TKindXml again(back);
    for (const char* key : {"startPoint", "endPoint", "controlPoint", "thickness", "dashMode", "textBackgroundColor",
                            "showStartArrow", "showEndArrow", "isCurved", "isTextPosCenter", "text"})
        EXPECT_STREQ(again.Value(key), written.Value(key)) << key;
    EXPECT_EQ(QPointF(back->X(), back->Y()), QPointF(a->X(), a->Y()));
}

TEST_F(ArrowKindFixture, LabelHitTestsAndValidBounds)
{
    auto* line = AddKind<TWireLine>("Line");
    line->SetCoordinateContent(QStringLiteral("(50,0)|(0,0)|(100,0)|(100,100)"));
    // The display name in any case is no label.
    line->SetMultilineText(QStringLiteral("LINE"));
    EXPECT_EQ(line->Text(), QString());
    line->SetMultilineText(QStringLiteral("A rather long label"));
    EXPECT_EQ(line->Text(), QStringLiteral("A rather long label"));
    PaintKind(line);
    const QRectF text = line->TextRect();
    EXPECT_FALSE(text.isEmpty());
    ExpectNear(text.center(), line->CurveCenterPoint(), 1);
    // The label sticks out of the thin box: the valid bounds take it in.
    const QRectF valid = line->GetValidBound();
    EXPECT_LT(valid.top(), line->Y());
    EXPECT_GT(valid.bottom(), line->Y() + line->Height());

    auto* arrow = AddKind<TWireArrow>("Arrow");
    arrow->SetCoordinateContent(QStringLiteral("(100,0)|(0,0)|(100,100)|(300,300)"));
    PaintKind(arrow);
    const QPointF onCurve = arrow->CurvePoints()[150];
    EXPECT_TRUE(arrow->ContainSelectionPoints(onCurve));
    EXPECT_TRUE(arrow->ContainSelectionPoints(onCurve + QPointF(0, 6))); // 8 - thickness around a sample
    // The empty corner of the box is no part of the arrow: presses there reach what lies below.
    const QPointF corner(2, arrow->Height() - 2);
    EXPECT_FALSE(arrow->ContainSelectionPoints(corner));
    EXPECT_FALSE(arrow->contains(corner));
    EXPECT_TRUE(arrow->IntersectsWith(QRectF(arrow->mapToParent(onCurve) - QPointF(2, 2), QSizeF(4, 4))));
    EXPECT_FALSE(arrow->IntersectsWith(QRectF(arrow->mapToParent(corner) - QPointF(1, 1), QSizeF(2, 2))));
}

TEST(ArrowKindPage, ArrowsAndLinesPaintOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    const QString page = "<c>"
        + ArrowXml("h", "Line", 0, 0,
                   "<startPoint>(20,20)</startPoint><endPoint>(180,20)</endPoint><color>4294901760</color>")
        + ArrowXml("a", "Arrow", 0, 0,
                   "<startPoint>(20,60)</startPoint><endPoint>(180,160)</endPoint><controlPoint>(180,60)</controlPoint>"
                   "<color>4278190335</color><showEndArrow>1</showEndArrow><thickness>3</thickness>")
        + "</c>";
    for (const TKindTestPlatform& pf : KindTestPlatforms) {
        SCOPED_TRACE(pf.Name);
        std::string failure;
        const QImage img = PaintGroupXmlOnWorker(page, pf.Platform, QSize(220, 200), true, failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/arrowkinds-page-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(pf.Name)));
        // A straight one-pixel line lies on the pixel grid: one full row, none half-covered.
        EXPECT_EQ(img.pixel(100, 19), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(100, 20), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(100, 18), qRgb(255, 255, 255));
        // The bent arrow: blue along its curve and at its end head, nothing in its empty corner.
        EXPECT_TRUE(NearbyColor(img, QPoint(135, 84), QColor(0, 0, 255), 3, 60));
        EXPECT_TRUE(NearbyColor(img, QPoint(178, 157), QColor(0, 0, 255), 3, 60));
        EXPECT_EQ(img.pixel(40, 150), qRgb(255, 255, 255));
    }
}
