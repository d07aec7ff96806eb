// Kinds that keep what they drew (recoloured pictures shared between components, curve boxes,
// device shells) must draw what a freshly built component draws after any property that
// fed the kept drawing changes.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireArrows.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/kinds/shells/UWireShells.h"
#include "components/model/UWireShapePaths.h"

#include <QVariant>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {
using KindPictureCacheFixture = KindPageFixture<TWirePlatform::WtWeb>;

using TKindCacheChange = std::function<void(TWireComponent*)>;

TKindCacheChange CacheCaseProp(const char* AName, const QVariant& AValue)
{
    return [AName, AValue](TWireComponent* ACom) { ASSERT_TRUE(ACom->setProperty(AName, AValue)) << AName; };
}

TKindCacheChange CacheCaseRange(const char* AName, float AValue)
{
    return [AName, AValue](TWireComponent* ACom) {
        auto* range = ACom->property(AName).value<TRange*>();
        ASSERT_NE(range, nullptr) << AName;
        TRange changed(AValue, range->Min(), range->Max(), range->Frequency());
        ASSERT_TRUE(ACom->setProperty(AName, QVariant::fromValue(&changed))) << AName;
    };
}

TKindCacheChange CacheCaseTurn(TDirection ADirection)
{
    return [ADirection](TWireComponent* ACom) {
        TScreenDirection d;
        d.Direction = ADirection;
        ASSERT_TRUE(ACom->setProperty("ScreenDirection", QVariant::fromValue(&d)));
    };
}

TKindCacheChange CacheCaseResize(const QSizeF& ASize)
{
    return [ASize](TWireComponent* ACom) { ACom->SetSize(ASize); };
}

struct TKindCacheCase {
    const char* TypeID;
    const char* What;
    TKindCacheChange Prepare; // applied to both components before anything is painted (may be empty)
    TKindCacheChange Change;  // the property that feeds what the kind keeps
};

// Every child included, with room around for what a kind draws outside its box.
QImage PaintKindWhole(TWireComponent* ACom)
{
    QImage img(int(ACom->Width()) + 24, int(ACom->Height()) + 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.translate(12, 12);
    PaintItemTree(p, ACom);
    return img;
}
} // namespace

TEST_F(KindPictureCacheFixture, KeptDrawingFollowsEveryPropertyItIsMadeOf)
{
    const QRgb red = 0xFFDD2222, blue = 0xFF2255AA;
    const TKindCacheCase cases[] = {
        {"NavigationBar", "background colour under automatic text", {}, CacheCaseProp("Color", blue)},
        {"NavigationBar", "automatic text colour off", CacheCaseProp("ForegroundColor", red), CacheCaseProp("IsAutoTextColor", false)},
        {"NavigationBar", "text colour", CacheCaseProp("IsAutoTextColor", false), CacheCaseProp("ForegroundColor", red)},
        {"StatusBar(IOS)", "background colour", {}, CacheCaseProp("Color", 0xFFFFFFFFu)},
        {"StatusBar(Android)", "background colour", {}, CacheCaseProp("Color", 0xFFEEEEEEu)},
        {"IconButton", "icon colour", {}, CacheCaseProp("IconColor", red)},
        {"IconButton", "turn", {}, CacheCaseProp("RotationAngle", QVariant::fromValue(WireShapes::TRotationAngle::TdNinety))},
        {"IconButton", "mirrored across", {}, CacheCaseProp("FlipHorizontal", true)},
        {"IconButton", "mirrored upside down", {}, CacheCaseProp("FlipVertical", true)},
        {"AlarmIcon", "turn", {}, CacheCaseProp("RotationAngle", QVariant::fromValue(WireShapes::TRotationAngle::TdOneHundredEighty))},
        {"AlarmIcon", "size", {}, CacheCaseRange("Size", 80)},
        {"Arrow", "colour", {}, CacheCaseProp("Color", red)},
        {"Arrow", "heads", {}, CacheCaseProp("ArrowPointShowModes", int(waEndArrow))},
        {"Arrow", "thickness", {}, CacheCaseRange("Thickness", 4)},
        {"Line", "thickness", {}, CacheCaseRange("Thickness", 3)},
        {"Line", "curved", {}, CacheCaseProp("IsCurved", false)},
        {"IPhone2", "body colour", {}, CacheCaseProp("Color", 0xFF202020u)},
        {"IPhone2", "border colour", {}, CacheCaseProp("BorderColor", red)},
        {"IPhone2", "lying", {}, CacheCaseTurn(TDirection::SmHori)},
        {"IPhone2", "full screen", {}, CacheCaseProp("IsFullScreen", true)},
        {"IPhone2", "size", {}, CacheCaseResize(QSizeF(300, 500))},
        {"Android", "body colour", {}, CacheCaseProp("Color", blue)},
        {"Android", "lying", {}, CacheCaseTurn(TDirection::SmHori)},
        {"Android", "full screen", {}, CacheCaseProp("IsFullScreen", true)},
        {"IPad2", "border colour", {}, CacheCaseProp("BorderColor", blue)},
        {"IPad2", "size", {}, CacheCaseResize(QSizeF(400, 600))},
        {"TabletPC2", "lying", {}, CacheCaseTurn(TDirection::SmHori)},
        {"TabletPC2", "body colour", {}, CacheCaseProp("Color", 0xFF000000u)},
    };
    for (const TKindCacheCase& c : cases) {
        SCOPED_TRACE(std::string(c.TypeID) + ": " + c.What);
        TWireComponent* kept = Page.Add(QString::fromLatin1(c.TypeID));
        ASSERT_NE(kept, nullptr);
        if (c.Prepare)
            c.Prepare(kept);
        const QImage before = PaintKindWhole(kept);
        c.Change(kept);
        const QImage after = PaintKindWhole(kept);
        EXPECT_NE(after, before) << "the change shows";

        TWireComponent* fresh = Page.Add(QString::fromLatin1(c.TypeID));
        ASSERT_NE(fresh, nullptr);
        if (c.Prepare)
            c.Prepare(fresh);
        c.Change(fresh);
        EXPECT_EQ(after, PaintKindWhole(fresh));
    }
}

TEST_F(KindPictureCacheFixture, BarsOfOneLookShareTheirPicture)
{
    TWireComponent* first = Page.Add(QStringLiteral("NavigationBar"));
    ASSERT_NE(first, nullptr);
    first->setProperty("Color", 0xFF123456u);
    const QImage drawn = PaintKindWhole(first);
    const int made = WireSharedPicturesMade();
    for (int i = 0; i < 5; ++i) {
        TWireComponent* more = Page.Add(QStringLiteral("NavigationBar"));
        more->setProperty("Color", 0xFF123456u);
        EXPECT_EQ(PaintKindWhole(more), drawn);
    }
    EXPECT_EQ(WireSharedPicturesMade(), made);
    // Another look is a picture of its own. The store lives as long as the process, so the
    // look must be one no test (nor an earlier repeat of this one) has painted: a
    // foreground colour of its own per run (an automatic one is only black or white).
    static quint32 runs = 0;
    ++runs;
    TWireComponent* other = Page.Add(QStringLiteral("NavigationBar"));
    other->setProperty("IsAutoTextColor", false);
    other->setProperty("ForegroundColor", 0xFF5B2A00u + (runs & 0xFFu));
    EXPECT_NE(PaintKindWhole(other), drawn);
    EXPECT_EQ(WireSharedPicturesMade(), made + 1);
}

namespace {
// How far two images of one size are apart: the pixels that differ and the largest
// difference of one channel.
struct TImageDistance {
    int Pixels = 0;
    int Largest = 0;
};

TImageDistance DistanceOf(const QImage& A, const QImage& B)
{
    TImageDistance d;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            if (a == b)
                continue;
            ++d.Pixels;
            d.Largest = std::max({d.Largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    return d;
}
} // namespace

// The kept picture of a device shell lands where the drawing does, on whole and half pixels,
// zoomed in and out. A painter with a view transform always draws afresh, so it gives the
// drawing. Smoothed edges and text are blended over the page once instead of stroke by
// stroke, so they may be a few levels (of 255) apart; everything else is the same.
TEST_F(KindPictureCacheFixture, KeptShellIsItsDrawingAtAnyPlaceAndZoom)
{
    const QTransform places[] = {QTransform::fromTranslate(12, 12), QTransform::fromTranslate(12.5, 7.25),
                                 QTransform::fromScale(1.5, 1.5) * QTransform::fromTranslate(3.3, 4.7),
                                 QTransform::fromScale(0.4, 0.4) * QTransform::fromTranslate(2, 2)};
    for (const char* type : {"IPhone2", "Android", "IPad2", "TabletPC2"}) {
        auto* shell = Make<TWireMobileShellBase>(type);
        ASSERT_NE(shell, nullptr);
        for (const QTransform& place : places) {
            SCOPED_TRACE(std::string(type) + " at " + std::to_string(place.dx()) + " x" + std::to_string(place.m11()));
            const QSize size = place.mapRect(QRectF(0, 0, shell->Width() + 24, shell->Height() + 24)).toAlignedRect().size();
            const auto paint = [&](bool AFresh) {
                QImage img(size, QImage::Format_ARGB32_Premultiplied);
                img.fill(QColor(230, 240, 250));
                QPainter p(&img);
                if (AFresh) {
                    p.setWindow(QRect(QPoint(0, 0), size));
                    p.setViewport(QRect(QPoint(0, 0), size));
                }
                p.setWorldTransform(place);
                PaintItemTree(p, shell);
                EXPECT_EQ(shell->ShellBox()->LastPaintWasKept(), !AFresh);
                return img;
            };
            const QImage drawn = paint(true);
            const QImage first = paint(false);
            ASSERT_EQ(first.size(), drawn.size());
            const TImageDistance d = DistanceOf(first, drawn);
            EXPECT_LE(d.Largest, 3);
            // Zoomed far out a phone is mostly edges; one pixel in twenty is still far above that.
            EXPECT_LT(d.Pixels, drawn.width() * drawn.height() / 20) << "only edges differ";
            EXPECT_EQ(paint(false), first) << "the kept picture again";
        }
    }
}

// Lines keep only their box until something hit-tests them; the box, the centre and the
// samples made later are exactly those of the whole sampling, and the samples are the
// curve's single-precision sums at t = 0, 1/300, ... (the stored boxes of saved pages).
TEST(ArrowCurveBoxTest, BoxAloneIsTheWholeSamplingsBox)
{
    const struct {
        QPointF Start, Control, End;
        float Thickness;
    } curves[] = {{{0, 0}, {96, 24}, {120, 120}, 1},
                  {{3.25, 7.5}, {-40.125, 13}, {77.7, -5.3}, 3},
                  {{1000.1, 20.2}, {1000.1, 20.2}, {13, 900.9}, 5}};
    for (const auto& c : curves) {
        const TArrowCurveGeometry whole =
            TArrowCurveGeometry::Calc(c.Start, c.Control, c.End, c.Thickness, waEndArrow, QSizeF(12, 12));
        const TArrowCurveGeometry box =
            TArrowCurveGeometry::CalcBox(c.Start, c.Control, c.End, c.Thickness, waEndArrow, QSizeF(12, 12));
        EXPECT_TRUE(box.Samples.isEmpty());
        EXPECT_EQ(box.CurveRect.left(), whole.CurveRect.left());
        EXPECT_EQ(box.CurveRect.top(), whole.CurveRect.top());
        EXPECT_EQ(box.CurveRect.right(), whole.CurveRect.right());
        EXPECT_EQ(box.CurveRect.bottom(), whole.CurveRect.bottom());
        EXPECT_EQ(box.CenterPoint.x(), whole.CenterPoint.x());
        EXPECT_EQ(box.CenterPoint.y(), whole.CenterPoint.y());
        const QList<QPointF> later = TArrowCurveGeometry::CurveSamples(c.Start, c.Control, c.End);
        ASSERT_EQ(later.size(), whole.Samples.size());
        const float sx = float(c.Start.x()), sy = float(c.Start.y()), cx = float(c.Control.x()),
                    cy = float(c.Control.y()), ex = float(c.End.x()), ey = float(c.End.y());
        float t = 0;
        for (int i = 0; i < later.size(); ++i) {
            const float u = 1 - t;
            const float px = u * u * sx + 2 * t * u * cx + t * t * ex;
            const float py = u * u * sy + 2 * t * u * cy + t * t * ey;
            t += 1.f / TArrowCurveGeometry::kSampleCount;
            ASSERT_EQ(whole.Samples[i].x(), double(px)) << i;
            ASSERT_EQ(whole.Samples[i].y(), double(py)) << i;
            ASSERT_EQ(later[i].x(), whole.Samples[i].x()) << i;
            ASSERT_EQ(later[i].y(), whole.Samples[i].y()) << i;
        }
    }
}
