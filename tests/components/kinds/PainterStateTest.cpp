// The subtree renderer paints components without saving and restoring the painter around
// each: every kind's paint must leave the painter as it found it. Checked field by field
// for every registered kind as built, with each of its Boolean properties flipped and each
// value of its enumerated properties, painted twice (the second paint takes what the first
// kept), from a plain painter and from one carrying a transform, clip, opacity, pen, brush
// and font of its own.
#include "KindsTestSupport.h"

#include "Libs/KvLib/UGlobalTypes.h"

#include <QImage>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <functional>
#include <sstream>
#include <string>
#include <gtest/gtest.h>

namespace {

// Everything of a painter's state that a paint could leave changed.
struct TPainterStateShot {
    QPen Pen;
    QBrush Brush, Background;
    QFont Font;
    Qt::BGMode BackgroundMode;
    QPointF BrushOrigin;
    QPainter::CompositionMode Mode;
    QPainter::RenderHints Hints;
    bool Clipping;
    QPainterPath Clip;
    qreal Opacity;
    QTransform World;
    Qt::LayoutDirection Direction;
    QRect Viewport, Window;
    bool ViewTransform, WorldMatrix;

    explicit TPainterStateShot(const QPainter& p)
        : Pen(p.pen()), Brush(p.brush()), Background(p.background()), Font(p.font()),
          BackgroundMode(p.backgroundMode()), BrushOrigin(p.brushOrigin()), Mode(p.compositionMode()),
          Hints(p.renderHints()), Clipping(p.hasClipping()), Clip(p.hasClipping() ? p.clipPath() : QPainterPath()),
          Opacity(p.opacity()), World(p.worldTransform()), Direction(p.layoutDirection()), Viewport(p.viewport()),
          Window(p.window()), ViewTransform(p.viewTransformEnabled()), WorldMatrix(p.worldMatrixEnabled())
    {
    }

    // The fields that differ from AOther, by name; empty when none does.
    std::string DifferencesFrom(const TPainterStateShot& o) const
    {
        std::ostringstream out;
        const auto field = [&out](bool same, const char* name) {
            if (!same)
                out << name << ' ';
        };
        field(Pen == o.Pen, "pen");
        field(Brush == o.Brush, "brush");
        field(Background == o.Background, "background");
        field(Font == o.Font, "font");
        field(BackgroundMode == o.BackgroundMode, "background-mode");
        field(BrushOrigin == o.BrushOrigin, "brush-origin");
        field(Mode == o.Mode, "composition-mode");
        field(Hints == o.Hints, "render-hints");
        field(Clipping == o.Clipping, "clipping");
        field(Clip == o.Clip, "clip");
        field(Opacity == o.Opacity, "opacity");
        field(World == o.World, "transform");
        field(Direction == o.Direction, "layout-direction");
        field(Viewport == o.Viewport, "viewport");
        field(Window == o.Window, "window");
        field(ViewTransform == o.ViewTransform, "view-transform");
        field(WorldMatrix == o.WorldMatrix, "world-matrix");
        return out.str();
    }
};

// The painters a component is painted from: as the page and the canvas hand it over, and
// one carrying state of its own that a paint must neither reset nor keep changed.
using TPainterSetup = std::function<void(QPainter&)>;
const std::pair<const char*, TPainterSetup> kPainterSetups[] = {
    {"plain", [](QPainter&) {}},
    {"carrying state",
     [](QPainter& p) {
         p.translate(13, 7);
         p.scale(1.5, 1.25);
         p.setClipRect(QRectF(-5, -5, 500, 400));
         p.setOpacity(0.8);
         p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
         p.setPen(QPen(QColor(200, 10, 10), 2.5, Qt::DashLine));
         p.setBrush(QBrush(QColor(10, 200, 10), Qt::Dense4Pattern));
         QFont font = p.font();
         font.setItalic(true);
         font.setPixelSize(17);
         p.setFont(font);
     }},
};

// The kind's own paint, twice, from each painter; the differences found, one line each.
std::string PaintLeavesPainter(TWireComponent* ACom)
{
    std::string found;
    QImage img(int(std::max<float>(ACom->Width(), 1)) + 40, int(std::max<float>(ACom->Height(), 1)) + 40,
               QImage::Format_ARGB32_Premultiplied);
    for (const auto& [setupName, setup] : kPainterSetups) {
        img.fill(Qt::white);
        QPainter p(&img);
        setup(p);
        const QStyleOptionGraphicsItem option;
        for (const char* round : {"first paint", "second paint"}) {
            const TPainterStateShot before(p);
            ACom->paint(&p, &option, nullptr);
            const std::string diff = TPainterStateShot(p).DifferencesFrom(before);
            if (!diff.empty())
                found += std::string(setupName) + ", " + round + ": " + diff + "\n";
        }
    }
    return found;
}

// The property changes a kind is painted under: each Boolean property flipped, each value
// of each enumerated property, and the shadow and scroll bars, which have no property.
struct TStateCase {
    std::string What;
    std::function<void(TWireComponent*)> Apply;
};

std::vector<TStateCase> CasesOf(const TWireComponent* ACom)
{
    std::vector<TStateCase> cases;
    cases.push_back({"as built", [](TWireComponent*) {}});
    cases.push_back({"shadow", [](TWireComponent* c) { c->SetUseShadowEffect(true); }});
    cases.push_back({"scroll bars", [](TWireComponent* c) {
                         c->SetShowVerticalScrollBar(true);
                         c->SetShowHorizontalScrollBar(true);
                     }});
    const QMetaObject* meta = ACom->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        if (!prop.isWritable() || !prop.isReadable())
            continue;
        const std::string name = prop.name();
        if (prop.metaType().id() == QMetaType::Bool) {
            cases.push_back({name + " flipped", [prop](TWireComponent* c) {
                                 prop.write(c, !prop.read(c).toBool());
                             }});
        } else if (prop.isEnumType() && !prop.isFlagType()) {
            const QMetaEnum e = prop.enumerator();
            for (int k = 0; k < e.keyCount(); ++k) {
                const int value = e.value(k);
                cases.push_back({name + " = " + e.key(k), [prop, value](TWireComponent* c) {
                                     prop.write(c, QVariant(prop.metaType(), &value));
                                 }});
            }
        }
    }
    return cases;
}

void ExpectEveryKindLeavesThePainterAsItFoundIt(TWirePlatform APlatform, bool APreview)
{
    EnsureKindEnvironment();
    int painted = 0;
    for (const TWireKindRow& row : WireKindTable()) {
        KindPageLayer probe(APlatform);
        TWireComponent* first = probe.Add(row.TypeID);
        ASSERT_NE(first, nullptr) << row.TypeID.toStdString();
        const std::vector<TStateCase> cases = CasesOf(first);
        for (const TStateCase& c : cases) {
            // A page of its own for each case: a change stays with its own component.
            KindPageLayer page(APlatform);
            page.Preview = APreview;
            TWireComponent* com = page.Add(row.TypeID);
            ASSERT_NE(com, nullptr);
            c.Apply(com);
            const std::string found = PaintLeavesPainter(com);
            EXPECT_EQ(found, std::string()) << row.TypeID.toStdString() << ", " << c.What;
            ++painted;
        }
    }
    EXPECT_GT(painted, 3 * int(WireKindTable().size()));
}

} // namespace

TEST(PainterState, EveryKindLeavesThePainterAsItFoundItWhileEditing)
{
    // Kinds draw differently mostly by whether the document is a mobile one.
    for (const TWirePlatform platform : {TWirePlatform::WtWeb, TWirePlatform::WtMobile}) {
        SCOPED_TRACE(int(platform));
        ExpectEveryKindLeavesThePainterAsItFoundIt(platform, false);
    }
}

TEST(PainterState, EveryKindLeavesThePainterAsItFoundItInPreview)
{
    ExpectEveryKindLeavesThePainterAsItFoundIt(TWirePlatform::WtWeb, true);
}
