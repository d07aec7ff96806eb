// A page holding one of every label, input and button kind, read from XML and painted by
// the subtree renderer into an image on a worker thread, on every platform.
#include "InputKindsTestSupport.h"

#include "Libs/KvLib/UGlobalTypes.h"
#include "components/kinds/UWireButtons.h"
#include "components/kinds/UWireLabels.h"
#include "components/model/UWireRootGroup.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <exception>
#include <string>
#include <thread>

namespace {
// Colours as stored: blue, red, green, dark grey, white.
constexpr const char* kPageBlue = "4278190335";
constexpr const char* kPageRed = "4294901760";
constexpr const char* kPageGreen = "4278255360";

QString InputKindsPage()
{
    const QString blue = QLatin1String(kPageBlue), red = QLatin1String(kPageRed), green = QLatin1String(kPageGreen);
    QString page = QStringLiteral("<c>");
    page += KindPageControl("I", "TextInput", 10, 10, 150, 30, 0,
                                  "<color>4294967295</color><borderColor>" + blue + "</borderColor><text>Hello</text>");
    page += KindPageControl("A", "TextArea", 10, 50, 150, 60, 1,
                                  "<color>4294967295</color><borderVisible>True</borderVisible><borderColor>" + red
                                      + "</borderColor><text>Two%0D%0Alines</text>");
    page += KindPageControl("P", "LabelTextInput", 200, 10, 200, 30, 2,
                                  "<color>4294967295</color><borderColor>" + green + "</borderColor><text>Name%2CAnna</text>");
    page += KindPageControl("B", "Button", 200, 50, 100, 40, 3,
                                  "<color>4281545523</color><radius>0</radius><borderColor>" + blue + "</borderColor>");
    page += KindPageControl("R", "RadioButton", 10, 130, 150, 30, 4,
                                  "<state>WfSelected</state><size>20</size><borderColor>" + blue + "</borderColor>");
    page += KindPageControl("G", "RadioButtonGroup", 200, 130, 150, 100, 5,
                                  "<selectedIndex>1</selectedIndex><borderColor>" + blue + "</borderColor>");
    page += KindPageControl("L", "Label", 10, 250, 80, 20, 6,
                                  "<isAutoSize>False</isAutoSize><color>" + red + "</color><text>Label</text>");
    return page + QStringLiteral("</c>");
}

struct TInputKindsPageResult {
    QImage Image;
    int Count = 0;
    QRectF GroupItem1;
    float GroupGlyph = 0;
    std::string Failure;
};

TInputKindsPageResult PaintInputKindsPageOnWorker(TWirePlatform APlatform)
{
    TInputKindsPageResult result;
    std::thread worker([&] {
        try {
            KindPageLayer layer(APlatform);
            layer.Preview = true; // a quick preview's picture
            layer.Root->SetSize(QSizeF(420, 300));
            layer.Root->CreateComItemsByXMLStr(InputKindsPage(), nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual,
                                               false);
            result.Count = layer.Root->Count();
            result.Image = QImage(420, 300, QImage::Format_ARGB32_Premultiplied);
            result.Image.fill(Qt::white);
            QPainter p(&result.Image);
            PaintItemTree(p, layer.Root.get());
            p.end();
            if (auto* g = qobject_cast<TWireRadioButtonGroup*>(layer.Root->GetComByID(QStringLiteral("G"), false))) {
                if (g->ItemRects().size() > 1)
                    result.GroupItem1 = g->ItemRects().at(1);
                result.GroupGlyph = g->GlyphSize()->Value();
            }
        } catch (const std::exception& e) {
            result.Failure = e.what();
        }
    });
    worker.join();
    return result;
}
} // namespace

TEST(InputKindsPage, EveryKindPaintsOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    for (const TKindTestPlatform& pf : KindTestPlatforms) {
        SCOPED_TRACE(pf.Name);
        const TInputKindsPageResult r = PaintInputKindsPageOnWorker(pf.Platform);
        ASSERT_TRUE(r.Failure.empty()) << r.Failure;
        ASSERT_EQ(r.Count, 7);
        const QImage& img = r.Image;
        img.save(QStringLiteral("%1/inputkinds-page-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(pf.Name)));
        const QRgb blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), white = qRgb(255, 255, 255);
        // Text input: crisp border on all four sides, white inside, dark text.
        EXPECT_EQ(img.pixel(10, 25), blue);
        EXPECT_EQ(img.pixel(159, 25), blue);
        EXPECT_EQ(img.pixel(80, 10), blue);
        EXPECT_EQ(img.pixel(80, 39), blue);
        EXPECT_EQ(img.pixel(11, 25), white);
        int dark = 0;
        for (int y = 12; y < 38; ++y)
            for (int x = 16; x < 100; ++x)
                dark += qGray(img.pixel(x, y)) < 100;
        EXPECT_GT(dark, 10);
        // Text area with its border shown.
        EXPECT_EQ(img.pixel(10, 80), red);
        EXPECT_EQ(img.pixel(159, 80), red);
        EXPECT_EQ(img.pixel(80, 109), red);
        // The label beside an input box: the box reaches the right edge.
        EXPECT_EQ(img.pixel(399, 25), green);
        EXPECT_EQ(img.pixel(300, 10), green);
        // Button: square corners (radius 0), border and dark fill with white-free text area.
        EXPECT_EQ(img.pixel(200, 50), blue);
        EXPECT_EQ(img.pixel(299, 89), blue);
        EXPECT_EQ(img.pixel(203, 53), qRgb(0x33, 0x33, 0x33));
        // Radio button: the checked dot at the centre of the 20-pixel glyph.
        EXPECT_EQ(img.pixel(20, 145), blue);
        // Group: the second item is the checked one.
        ASSERT_FALSE(r.GroupItem1.isEmpty());
        const QPoint dot(200 + int(r.GroupGlyph / 2), 130 + int(r.GroupItem1.center().y()));
        EXPECT_EQ(img.pixel(dot), blue);
        // The label's own fill.
        EXPECT_EQ(img.pixel(85, 260), red);
    }
}
