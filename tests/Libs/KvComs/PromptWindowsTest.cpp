// Destruction test and the painter font set-up.
#include <gtest/gtest.h>

#include "Libs/KvComs/UPromptWindows.h"
#include "components/model/UWireDispatcher.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace {
// Checks, from inside its own destructor, what IsDestroying says about itself.
class Probe : public TWireDispatcherControl {
public:
    explicit Probe(bool* seen) : FSeen(seen) {}
    ~Probe() override
    {
        SetDestroying(this);
        *FSeen = IsDestroying(this);
    }
private:
    bool* FSeen;
};
} // namespace

TEST(PromptWindows, IsDestroying)
{
    EXPECT_TRUE(IsDestroying(nullptr));
    bool seen = false;
    auto* p = new Probe(&seen);
    EXPECT_FALSE(IsDestroying(p));
    delete p;
    EXPECT_TRUE(seen);
}

TEST(PromptWindows, SetCanvasFont)
{
    QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&img);
    struct Case {
        float size;
        float expect; // 0: the default size
    };
    const Case cases[] = {{18, 18}, {0, 0}, {-3, 0}};
    for (const Case& c : cases) {
        SetCanvasFont(painter, 0xFF112233, TFontStyle::fsBold | TFontStyle::fsUnderline, c.size);
        const float expect = c.expect > 0 ? c.expect : QueryDefaultFontSizeValue();
        EXPECT_FLOAT_EQ(float(painter.font().pointSizeF()), expect) << c.size;
        EXPECT_TRUE(painter.font().bold());
        EXPECT_TRUE(painter.font().underline());
        EXPECT_FALSE(painter.font().italic());
        EXPECT_EQ(painter.font().family(), QueryDefaultFontFamilyName());
        EXPECT_EQ(painter.pen().color().rgba(), 0xFF112233u);
    }
    // Not a number is passed on, not replaced by the default: the size stays as it was.
    SetCanvasFont(painter, 0xFF000000, {}, 30);
    SetCanvasFont(painter, 0xFF000000, {}, std::nanf(""));
    EXPECT_FLOAT_EQ(float(painter.font().pointSizeF()), 30.0f);
}
