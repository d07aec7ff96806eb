// Fill values, screenshots, resource pictures, colour names and run-time flags.
#include <gtest/gtest.h>

#include "FakeComponent.h"
#include "components/model/UAppRes.h"
#include "components/model/UAppRuntimeOptions.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QGraphicsRectItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QUrl>
#include <vector>

TEST(ColorValue, UndoValueRoundTrip)
{
    TColorValue a;
    a.Color = 0x80FF0000;
    a.FillKind = TColorFillKind::ftGradient;
    a.Gradient = {0xFFFF0000, 0xFF0000FF, 0.25f, 0.75f, 45};
    a.UseGradient = true;
    const QString text = a.ToValue().toString();
    // URL-encoded compact JSON with the members in their order.
    const QString json = QUrl::fromPercentEncoding(text.toUtf8());
    EXPECT_TRUE(json.startsWith(R"({"color":2164195328,"fillKind":"ftGradient","gradient":{"color":4294901760,)")) << json.toStdString();
    EXPECT_TRUE(json.endsWith(R"("angle":45},"useGradient":true})")) << json.toStdString();
    EXPECT_FALSE(text.contains('{'));

    TColorValue b;
    b.ParseValue(text);
    EXPECT_TRUE(b.IsEqual(&a));
    EXPECT_FALSE(b.UseGradient); // not read back
    b.ParseValue(QVariant());     // empty: nothing changes
    EXPECT_TRUE(b.IsEqual(&a));

    TColorValue c;
    c.ParseValue(QUrl::toPercentEncoding(R"({"color":5,"fillKind":"linear"})"));
    EXPECT_EQ(c.Color, 5u);
    EXPECT_EQ(c.FillKind, TColorFillKind::ftSolid);
    EXPECT_EQ(c.Gradient.Angle, 0);
    EXPECT_THROW(c.ParseValue(QStringLiteral("%5B1%5D")), Exception); // an array
    EXPECT_THROW(c.ParseValue(QStringLiteral("nope")), Exception);
    EXPECT_THROW((void)c.ToString(), Exception);
}

TEST(ColorValue, EqualityAssignCloneAndGradientText)
{
    TColorValue a;
    a.Color = 0xFF00FF00;
    a.Gradient = {0xFFFF0000, 0xFF00FF00, 0.1f, 0.9f, 180};
    TColorValue b;
    b.Assign(&a);
    b.UseGradient = true;
    EXPECT_TRUE(a.IsEqual(&b));
    b.Gradient.ColorRatio1 = 0.9f + 1e-6f;
    EXPECT_TRUE(a.IsEqual(&b)); // within the single tolerance
    b.Gradient.Angle = 181;
    EXPECT_FALSE(a.IsEqual(&b));
    b.Assign(nullptr);
    EXPECT_EQ(b.Gradient.Angle, 181);
    std::unique_ptr<TColorValue> clone(a.Clone());
    EXPECT_TRUE(clone->IsEqual(&a));
    EXPECT_EQ(clone->parent(), nullptr);

    EXPECT_EQ(a.Gradient.ToString(), "#FFFF0000,#FF00FF00,0.100000001490116,0.899999976158142,180");
    TFillGradient g;
    g.ParseString("#80112233,#FF445566,0.5,1,90");
    EXPECT_EQ(g.Color, 0x80112233u);
    EXPECT_EQ(g.Color1, 0xFF445566u);
    EXPECT_FLOAT_EQ(g.ColorRatio, 0.5f);
    EXPECT_FLOAT_EQ(g.ColorRatio1, 1.0f);
    EXPECT_EQ(g.Angle, 90);
    TFillGradient back;
    back.ParseString(a.Gradient.ToString());
    EXPECT_EQ(back.Color, a.Gradient.Color);
    EXPECT_FLOAT_EQ(back.ColorRatio1, a.Gradient.ColorRatio1);
}

TEST(ControlScreenShot, SizesRoundHalfToEvenAndPaintChildren)
{
    QGraphicsRectItem item(0, 0, 100.5, 40);
    item.setPen(Qt::NoPen);
    item.setBrush(QColor(255, 0, 0));
    auto* child = new QGraphicsRectItem(0, 0, 10, 10, &item);
    child->setPos(50, 20);
    child->setPen(Qt::NoPen);
    child->setBrush(QColor(0, 0, 255));
    const QImage shot = MakeControlScreenShot(&item);
    EXPECT_EQ(shot.size(), QSize(100, 40));
    EXPECT_EQ(shot.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(55, 25), qRgb(0, 0, 255));
    const QImage scaled = MakeControlScreenShotScaled(&item, QSizeF(2, 2));
    EXPECT_EQ(scaled.size(), QSize(201, 80));
    EXPECT_EQ(scaled.pixel(110, 50), qRgb(0, 0, 255));

    QGraphicsRectItem empty(0, 0, 0, 0);
    empty.setPen(Qt::NoPen);
    EXPECT_TRUE(MakeControlScreenShot(&empty).isNull()); // nothing to paint, no crash
}

namespace {
// A square that notes, each time it is painted, the exposed rectangle it was handed. A
// keeping one says by its type that its paint leaves the painter as it found it (and does):
// the renderer then paints it without a save and restore of its own.
class TNotingItem : public QGraphicsRectItem {
public:
    TNotingItem(bool AKeeping, const QRectF& ARect, QColor AColor, QGraphicsItem* AParent = nullptr)
        : QGraphicsRectItem(ARect, AParent), FKeeping(AKeeping)
    {
        setPen(Qt::NoPen);
        setBrush(AColor);
    }
    int type() const override { return FKeeping ? kPainterKeepingItemType : QGraphicsRectItem::type(); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override
    {
        Exposed.push_back(AOption ? AOption->exposedRect : QRectF());
        const QPen pen = APainter->pen();
        const QBrush brush = APainter->brush();
        QGraphicsRectItem::paint(APainter, AOption, AWidget);
        if (FKeeping) {
            APainter->setPen(pen);
            APainter->setBrush(brush);
        }
    }
    std::vector<QRectF> Exposed;

private:
    bool FKeeping;
};
} // namespace

// The subtree renderer paints as the scene does: children behind a parent that asks for it,
// the rest above in z order; hidden items and their children left out; opacity multiplied
// down the tree; children clipped to a clipping parent; each child in its own transform; the
// exposed rectangle handed to the items that ask for one; the painter given back as it was.
TEST(ControlScreenShot, SubtreeRendererFollowsStackingVisibilityOpacityClipAndTransforms)
{
    // Items painted inside a save and restore each, then items that keep the painter themselves.
    for (const bool keeping : {false, true}) {
        SCOPED_TRACE(keeping ? "keeping the painter" : "saved around each");
        TNotingItem root(keeping, QRectF(0, 0, 100, 100), Qt::white);
        root.setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
        auto* behind = new TNotingItem(keeping, QRectF(0, 0, 20, 20), Qt::red, &root);
        behind->setPos(-10, -10);
        behind->setFlag(QGraphicsItem::ItemStacksBehindParent);
        auto* high = new TNotingItem(keeping, QRectF(0, 0, 30, 30), Qt::blue, &root);
        high->setPos(10, 10);
        high->setZValue(2);
        auto* low = new TNotingItem(keeping, QRectF(0, 0, 30, 30), Qt::green, &root); // added later, below by z
        low->setPos(20, 20);
        low->setZValue(1);
        auto* hidden = new TNotingItem(keeping, QRectF(0, 0, 10, 10), Qt::black, &root);
        hidden->setPos(60, 5);
        hidden->setVisible(false);
        auto* underHidden = new TNotingItem(keeping, QRectF(0, 0, 5, 5), Qt::black, hidden);
        auto* faded = new TNotingItem(keeping, QRectF(0, 0, 20, 20), Qt::black, &root);
        faded->setPos(60, 60);
        faded->setOpacity(0.5);
        auto* fadedChild = new TNotingItem(keeping, QRectF(0, 0, 10, 10), Qt::black, faded);
        fadedChild->setPos(5, 5);
        fadedChild->setOpacity(0.5);
        auto* clipper = new TNotingItem(keeping, QRectF(0, 0, 20, 20), Qt::yellow, &root);
        clipper->setPos(5, 70);
        clipper->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
        auto* clipped = new TNotingItem(keeping, QRectF(0, 0, 40, 10), Qt::magenta, clipper);
        clipped->setPos(10, 5);
        auto* turned = new TNotingItem(keeping, QRectF(0, 0, 10, 4), Qt::cyan, &root);
        turned->setPos(90, 30);
        turned->setRotation(90); // stands from (86, 30) to (90, 40)

        QImage img(120, 120, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.translate(10, 10);
        const QTransform before = p.transform();
        PaintItemTree(p, &root);
        EXPECT_EQ(p.transform(), before);
        EXPECT_DOUBLE_EQ(p.opacity(), 1.0);
        EXPECT_EQ(p.clipRegion(), QRegion());
        p.end();

        auto at = [&](int x, int y) { return QColor::fromRgba(img.pixel(x + 10, y + 10)); };
        auto near = [](QColor AGot, QColor AWant) {
            return std::abs(AGot.red() - AWant.red()) <= 2 && std::abs(AGot.green() - AWant.green()) <= 2
                && std::abs(AGot.blue() - AWant.blue()) <= 2 && std::abs(AGot.alpha() - AWant.alpha()) <= 2;
        };
        const int kOpaque = 255;
        EXPECT_TRUE(near(at(-5, -5), QColor(255, 0, 0, kOpaque)));   // behind, outside the parent
        EXPECT_TRUE(near(at(5, 5), QColor(255, 255, 255, kOpaque))); // the parent over the part behind it
        EXPECT_TRUE(near(at(25, 25), QColor(0, 0, 255, kOpaque)));   // higher z above lower z
        EXPECT_TRUE(near(at(45, 45), QColor(0, 255, 0, kOpaque)));
        EXPECT_TRUE(near(at(62, 7), QColor(255, 255, 255, kOpaque))); // hidden, and its child with it
        EXPECT_TRUE(hidden->Exposed.empty());
        EXPECT_TRUE(underHidden->Exposed.empty());
        // Black at 0.5 over white (127); then black at 0.5 x 0.5 over that (95, where 0.5 alone
        // would give 64).
        const QColor once = at(62, 62), twice = at(70, 70);
        EXPECT_NEAR(once.red(), 127, 3);
        EXPECT_NEAR(twice.red(), 95, 3);
        EXPECT_TRUE(near(at(7, 72), QColor(255, 255, 0, kOpaque)));   // whole again after the faded ones
        EXPECT_TRUE(near(at(40, 77), QColor(255, 255, 255, kOpaque))); // clipped to its parent
        EXPECT_TRUE(near(at(20, 77), QColor(255, 0, 255, kOpaque)));
        EXPECT_TRUE(near(at(88, 38), QColor(0, 255, 255, kOpaque)));   // rotated about its position
        EXPECT_TRUE(near(at(95, 32), QColor(255, 255, 255, kOpaque)));

        // Each visible item painted once; the exposed rectangle for the item that asks for it.
        ASSERT_EQ(root.Exposed.size(), 1u);
        EXPECT_EQ(root.Exposed.front(), root.boundingRect());
        for (TNotingItem* i : {behind, high, low, faded, fadedChild, clipper, clipped, turned})
            EXPECT_EQ(i->Exposed.size(), 1u);
    }
}

TEST(ResourcePictures, CacheLoadsOnceAndRemembersMisses)
{
    TResourceManager cache;
    const QImage a = cache.GetPicRes("linkFlag");
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.size(), QSize(16, 16));
    EXPECT_EQ(cache.GetPicRes("linkFlag"), a);
    EXPECT_EQ(cache.LoadCount(), 1);
    EXPECT_TRUE(cache.GetPicRes("noSuchPicture").isNull());
    EXPECT_TRUE(cache.GetPicRes("noSuchPicture").isNull());
    EXPECT_EQ(cache.LoadCount(), 2);
    EXPECT_TRUE(cache.GetBmpData("remarkFlag").isNull()); // no loading
    QImage own(3, 3, QImage::Format_ARGB32);
    cache.AddBitmap("own", own);
    EXPECT_EQ(cache.GetBmpData("own").size(), QSize(3, 3));
    cache.Clear();
    EXPECT_FALSE(cache.Contains("own"));

    EXPECT_EQ(ResourceKeyOfPath("components/wireframe/StatusBar(IOS)"), "components_wireframe_StatusBar_IOS_");
    EXPECT_EQ(ResourceKeyOfPath("a//b\\\\c d"), "a_b_c_d");
    EXPECT_FALSE(SyncStatePicture(TSyncState::SyFinish).isNull());
    EXPECT_FALSE(SyncStatePicture(TSyncState::SyConflict).isNull());
    EXPECT_NE(SyncStatePicture(TSyncState::SyFinish), SyncStatePicture(TSyncState::SyPull));
    EXPECT_TRUE(SyncStatePicture(TSyncState::SyNone).isNull());
}

TEST(ResourcePictures, AScopeDropsThePicturesOnlyItsWorkReadAndKeepsTheHeldOnes)
{
    TResourceManager cache;
    const QImage before = cache.GetPicRes("linkFlag");
    ASSERT_FALSE(before.isNull());
    QImage held;
    {
        TResourceManager::TScope scope(cache);
        EXPECT_FALSE(cache.GetPicRes("remarkFlag").isNull()); // read and let go
        held = cache.GetPicRes("entryFlag");                   // read and still held
        ASSERT_FALSE(held.isNull());
        EXPECT_TRUE(cache.GetPicRes("noSuchPicture").isNull()); // a miss
        cache.AddBitmap("own", QImage(3, 3, QImage::Format_ARGB32));
        EXPECT_EQ(cache.Count(), 5);
    }
    // Kept: what was there before, what a caller still holds, the remembered miss.
    EXPECT_TRUE(cache.Contains("linkFlag"));
    EXPECT_TRUE(cache.Contains("entryFlag"));
    EXPECT_EQ(cache.GetBmpData("entryFlag"), held);
    EXPECT_TRUE(cache.Contains("noSuchPicture"));
    EXPECT_FALSE(cache.Contains("remarkFlag"));
    EXPECT_FALSE(cache.Contains("own"));
    EXPECT_EQ(cache.Count(), 3);
    // A dropped picture is read again on the next request.
    const int loads = cache.LoadCount();
    EXPECT_FALSE(cache.GetPicRes("remarkFlag").isNull());
    EXPECT_EQ(cache.LoadCount(), loads + 1);
    EXPECT_EQ(cache.GetPicRes("noSuchPicture").isNull(), true);
    EXPECT_EQ(cache.LoadCount(), loads + 1);
}

TEST(ColorNames, NamesAndHexTexts)
{
    struct Case {
        const char* text;
        TAlphaColor byKey;
        TAlphaColor byText;
    };
    const Case cases[] = {
        {"Red", 0xFFED5555, 0xFFED5555},
        {"  red ", 0xFFED5555, 0xFFED5555},
        {"#ED5555", 0xFFED5555, 0xFFED5555},
        {"$ed5555", 0xFFED5555, 0xFFED5555},
        {"青", 0xFF48CFAE, 0xFF48CFAE}, // the first entry holding the name wins
        {"蓝色", 0xFF5D9CEC, 0xFF5D9CEC},
        {"LightGrey", 0xFFE6E6E6, 0xFFE6E6E6},
        {"#f80", 0, 0xFFFF8800},
        {"#ff8800", 0, 0xFFFF8800},
        {"#12345", 0, 0},
        {"ff8800", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindColorByKey(QString::fromUtf8(c.text)), c.byKey);
        EXPECT_EQ(GetColorByText(QString::fromUtf8(c.text)), c.byText);
    }
    EXPECT_TRUE(IsHexColorText(" #ABC "));
    EXPECT_FALSE(IsHexColorText("#ABCD"));
    EXPECT_FALSE(IsHexColorText("#GGGGGG"));
}

TEST(ColorNames, PaletteCycling)
{
    int index = 11;
    EXPECT_EQ(NextPaletteColor(0xFFA0A0A0, 0, index), 0xFFA0A0A0u);
    EXPECT_EQ(index, 12);
    EXPECT_EQ(NextPaletteColor(0, 0, index), 0xFFED5555u); // restarts
    EXPECT_EQ(index, 1);
    index = 0;
    EXPECT_EQ(NextPaletteColor(0xFFED5555, 0xFFFC8D52, index), 0xFFFFCE55u);
    EXPECT_EQ(index, 3);
}

TEST(RuntimeOptions, FlagsAndNestedFreezing)
{
    TAppRuntimeOptions::Reset();
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue("isFreezedWorker"));
    EXPECT_TRUE(TAppRuntimeOptions::GetProperties("__PROP_LINK_PAGE_ID__").isNull());
    TAppRuntimeOptions::SetProperties("isLinkDraging", true);
    EXPECT_TRUE(TAppRuntimeOptions::IsTrue("isLinkDraging"));
    TAppRuntimeOptions::SetProperties("isLinkDraging", false);
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue("isLinkDraging"));
    TAppRuntimeOptions::SetProperties("previewAppOS", 1);
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue("previewAppOS"));
    EXPECT_EQ(TAppRuntimeOptions::GetProperties("previewAppOS").toInt(), 1);
    {
        TRuntimeFlagGuard outer("isFreezedWorker", true);
        try {
            TRuntimeFlagGuard inner("isFreezedWorker", true);
            throw std::runtime_error("export failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(TAppRuntimeOptions::IsTrue("isFreezedWorker")); // inner put back true
    }
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue("isFreezedWorker"));
    EXPECT_EQ(WireFormatSettings().ShortDateFormat, "yyyy-MM-dd hh:mm:ss");
    EXPECT_FALSE(IsTeamProject());
}
