// The subtree renderer and the canvas's view paint components (and the canvas's view every
// other item) without saving and restoring the painter around each: every kind's paint,
// and the paint of each item a kind puts below itself, must leave the painter as it found
// it. Checked field by field for every registered kind as built, with each of its Boolean
// properties flipped and each value of its enumerated properties, painted twice (the second
// paint takes what the first kept), from a plain painter and from one carrying a transform,
// clip, opacity, pen, brush and font of its own.
#include "KindsTestSupport.h"

#include "Libs/KvLib/UGlobalTypes.h"
#include "support/PainterStateCheck.h"

#include <QImage>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPainter>
#include <functional>
#include <typeinfo>
#include <string>
#include <gtest/gtest.h>

namespace {

// The kind's own paint, twice, from each painter; then every item of its own it puts
// below itself that is not a component (scroll layers, indicators, shells, shapes, editors):
// the canvas paints those one by one without saving the painter around them either. The
// differences found, one line each.
std::string PaintLeavesPainter(TWireComponent* ACom)
{
    const QSize size(int(std::max<float>(ACom->Width(), 1)), int(std::max<float>(ACom->Height(), 1)));
    std::string found = testsupport::PaintLeavesPainter(ACom, size);
    std::vector<QGraphicsItem*> walk{ACom};
    while (!walk.empty()) {
        QGraphicsItem* item = walk.back();
        walk.pop_back();
        for (QGraphicsItem* child : item->childItems()) {
            walk.push_back(child);
            if (child->type() == kPainterKeepingItemType)
                continue; // a component: checked as a kind of its own
            if (const std::string lines = testsupport::PaintLeavesPainter(child, size); !lines.empty())
                found += std::string("its ") + typeid(*child).name() + " item: " + lines;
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
