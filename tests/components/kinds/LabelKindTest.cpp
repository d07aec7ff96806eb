/*
 * Checks the text label by building it on a fake web page, changing it through its setters and
 * reading back its fields, its XML and the pixels it paints. Width and height of an automatically
 * sized label come from measuring its text, so the tests paint or measure before they read a size.
 * Colours, alignment and clipping are judged from images drawn at the label's own origin. The last
 * test compares a label that has already been painted with a new one given the same changes, so a
 * drawing kept too long shows up as a difference.
 */
#include "InputKindsTestSupport.h"

#include "components/kinds/UWireLabels.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {
// The page is a member and is built before SetUp registers the kinds, so labels may be added only
// from SetUp onwards, as the test bodies do. Every test gets a fixture and a page of its own.
class LabelFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }
    KindPageLayer Page;

    // Gives null when the factory returns nothing or a component of another class; the first test
    // asserts against that, the later ones rely on it.
    TWireLabel* AddLabel() { return qobject_cast<TWireLabel*>(Page.Add(QStringLiteral("Label"))); }

    // Paints the component at its own origin onto a transparent image of its size.
    static QImage Paint(TWireComponent* ACom) { return PaintKind(ACom); }

    // The columns that hold a pixel darker than mid grey.
    static QPair<int, int> InkColumns(const QImage& AImage)
    {
        // Starts as an empty range, left at the width and right at -1, so an image without ink
        // returns left greater than right and the caller's check of left against right fails.
        int left = AImage.width(), right = -1;
        for (int y = 0; y < AImage.height(); ++y)
            for (int x = 0; x < AImage.width(); ++x)
                if (qAlpha(AImage.pixel(x, y)) > 128 && qGray(AImage.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return {left, right};
    }
};

TEST_F(LabelFixture, CreatedWithItsLookAndTheCatalogueNameAsText)
{
    TWireLabel* label = AddLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->TypeID(), QStringLiteral("Label"));
    EXPECT_TRUE(label->IsAutoSize());
    EXPECT_EQ(label->GetColor(), 0x00000000u);
    EXPECT_EQ(label->GetTextVAlign(), TVertAlign::VaMiddle);
    EXPECT_EQ(label->SizeModes(), TComSizeModes());
    EXPECT_EQ(label->Text(), label->GetModelDisplayName());
    EXPECT_FALSE(label->Text().isEmpty());
    // An empty text brings the catalogue name back.
    label->SetText(QStringLiteral("Other"));
    label->SetText(QString());
    EXPECT_EQ(label->Text(), label->GetModelDisplayName());
    // Auto size off gives resize handles back, unless the size is locked.
    label->SetIsAutoSize(false);
    EXPECT_EQ(label->SizeModes(), TDirection::SmHori | TDirection::SmVert);
    label->SetIsAutoSize(true);
    EXPECT_EQ(label->SizeModes(), TComSizeModes());
}

TEST_F(LabelFixture, XmlLeavesDefaultsOutAndRoundTripsTheRest)
{
    TWireLabel* fresh = AddLabel();
    pugi::xml_document freshDoc;
    pugi::xml_node freshNode = freshDoc.append_child("control");
    fresh->PropertyToXML(freshNode);
    // An absent child is an empty pugixml node, which converts to false.
    EXPECT_FALSE(freshNode.child("isAutoSize"));
    EXPECT_FALSE(freshNode.child("color"));

    TWireLabel* a = AddLabel();
    a->SetIsAutoSize(false);
    a->SetColor(0xFF112233u);
    a->SetText(QStringLiteral("Total: 12 & more"));
    a->SetTextHAlign(THoriAlign::HaRight);
    a->SetTextSize(20);
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("control");
    a->PropertyToXML(node);
    EXPECT_STREQ(node.child("isAutoSize").text().get(), "False");
    // Colours are written as unsigned decimals of the whole ARGB value: 0xFF000000 is 4278190080
    // and 0x112233 is 1122867, together 4279312947.
    EXPECT_STREQ(node.child("color").text().get(), "4279312947");

    TWireLabel* b = AddLabel();
    b->XMLToProperty(node);
    EXPECT_FALSE(b->IsAutoSize());
    EXPECT_EQ(b->GetColor(), 0xFF112233u);
    EXPECT_EQ(b->Text(), a->Text());
    EXPECT_EQ(b->GetTextHAlign(), THoriAlign::HaRight);
    EXPECT_EQ(b->TextSize(), 20);
    // Writing the second label again compares all five keys as text, beyond what the getters show.
    // A missing child reads as an empty string, so a key lost on one side only is caught when the
    // other side has a value.
    pugi::xml_document again;
    pugi::xml_node againNode = again.append_child("control");
    b->PropertyToXML(againNode);
    for (const char* key : {"isAutoSize", "color", "text", "textAlign", "textSize"})
        EXPECT_STREQ(againNode.child(key).text().get(), node.child(key).text().get()) << key;

    // Missing keys read as the defaults.
    TWireLabel* c = AddLabel();
    // Both values are moved away from their defaults first; otherwise a reader that ignored
    // missing keys would pass as well.
    c->SetIsAutoSize(false);
    c->SetColor(0xFFFFFFFFu);
    pugi::xml_document empty;
    c->XMLToProperty(empty.append_child("control"));
    EXPECT_TRUE(c->IsAutoSize());
    EXPECT_EQ(c->GetColor(), 0x00000000u);
}

TEST_F(LabelFixture, AutoSizeTakesTheRoundedTextWidthAndKeepsACentredLabelsCentre)
{
    TWireLabel* label = AddLabel();
    label->SetTextHAlign(THoriAlign::HaCenter);
    label->SetText(QStringLiteral("Hi"));
    // Painting makes the label measure its text, so the position and the centre below belong to
    // its final width.
    Paint(label);
    label->SetPoisition(400, 100);
    const QFontMetricsF fm(label->CanvasFont());
    // The width is rounded to the nearest whole number but the height upwards: an advance of 17.4
    // gives 17, a line height of 17.4 gives 18.
    EXPECT_EQ(label->Width(), float(std::nearbyint(fm.horizontalAdvance(QStringLiteral("Hi")))));
    EXPECT_EQ(label->Height(), float(std::ceil(TextLineHeight(fm))));
    const float centre = label->X() + label->Width() / 2;
    label->SetText(QStringLiteral("Hi there, a wider label"));
    Paint(label);
    EXPECT_EQ(label->ActualWidth(), float(std::nearbyint(fm.horizontalAdvance(label->Text()))));
    EXPECT_EQ(label->Width(), label->ActualWidth());
    // Half a pixel is allowed because the new left edge may fall between pixels: a width of 20 at
    // 400 has its centre at 410, and a width of 151 would need a left edge of 334.5.
    EXPECT_NEAR(label->X() + label->Width() / 2, centre, 0.5);
}

TEST_F(LabelFixture, DrawsOneLineInsideTheAlignedTextRectangleOverATransparentFill)
{
    // Wider than its text: the text sits left, centred or right within the label.
    const struct { THoriAlign align; const char* name; } cases[] = {
        {THoriAlign::HaLeft, "left"}, {THoriAlign::HaCenter, "centre"}, {THoriAlign::HaRight, "right"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TWireLabel* label = AddLabel();
        label->SetText(QStringLiteral("MMMM"));
        Paint(label);
        // Taken while auto size is still on, so it is the measured width of the text and not the
        // wider box set next.
        const float textWidth = label->ActualWidth();
        label->SetIsAutoSize(false);
        label->SetSize(QSizeF(textWidth + 100, 40));
        label->SetTextHAlign(k.align);
        const QImage img = Paint(label);
        // Saved for looking at only; no check reads the file.
        img.save(QStringLiteral("%1/label-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(k.name)));
        const auto [left, right] = InkColumns(img);
        ASSERT_LE(left, right);
        // The box is 100 wider than the text, so the text starts after none, half or all of that.
        // With a text 60 wide, the centred case allows ink from column 49 to 111, one pixel of
        // slack at each end.
        const int offset = k.align == THoriAlign::HaLeft ? 0 : k.align == THoriAlign::HaCenter ? 50 : 100;
        EXPECT_GE(left, offset - 1);
        EXPECT_LE(right, offset + int(textWidth) + 1);
        // The fill is transparent: the corners stay clear.
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, img.height() - 1)), 0);
    }
    // A filled label fills its whole rectangle; the long text is cut at the edge, not wrapped.
    TWireLabel* filled = AddLabel();
    filled->SetIsAutoSize(false);
    filled->SetSize(QSizeF(60, 30));
    filled->SetColor(0xFF00FF00u);
    filled->SetText(QStringLiteral("a long text that would wrap"));
    const QImage img = Paint(filled);
    EXPECT_EQ(img.pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(img.pixel(59, 29), 0xFF00FF00u);
    EXPECT_EQ(img.pixel(30, 2), 0xFF00FF00u); // nothing above the one centred line
}

// A label keeps its laid-out text and its font between paints: after each change, painting
// again gives the picture of a new label made with the changed values.
TEST_F(LabelFixture, PaintingAgainAfterAChangeMatchesANewLabel)
{
    using TChange = std::function<void(TWireLabel*)>;
    // Fixes family, size and text, so that each row below differs from the base in what it names.
    const TChange base = [](TWireLabel* l) {
        l->SetTextFontFamily(QStringLiteral("DejaVu Sans"));
        l->SetTextSize(16);
        l->SetText(QStringLiteral("Save the form"));
    };
    // Off the canvas a label measures its text as it is painted: measured first here, so that
    // the picture has the size the label takes.
    auto paintAt = [](TWireLabel* ALabel, qreal ADpr) {
        // Clearing the flag keeps an unchanged label from being measured again, so the repaint
        // below runs on what the label already holds.
        if (ALabel->IsNeedMeasureSize()) {
            ALabel->MeasureTextSize();
            ALabel->SetIsNeedMeasureSize(false);
        }
        // The image is sized in device pixels: a label of 100 x 20 at ratio 2 gets 200 x 40. The
        // ratio is set before the painter opens, so the label still draws in its own units.
        QImage img(QSize(int(std::ceil(ALabel->Width())), int(std::ceil(ALabel->Height()))) * ADpr,
                   QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(ADpr);
        img.fill(Qt::transparent);
        QPainter p(&img);
        ALabel->paint(&p, nullptr, nullptr);
        return img;
    };
    const struct { const char* what; TChange change; qreal dpr; } cases[] = {
        {"text", [](TWireLabel* l) { l->SetText(QStringLiteral("Save the farm")); }, 1},
        {"size", [](TWireLabel* l) { l->SetTextSize(22); }, 1},
        {"bold", [](TWireLabel* l) { l->SetTextFontStyles(TFontStyles(TFontStyle::fsBold)); }, 1},
        {"italic", [](TWireLabel* l) { l->SetTextFontStyles(TFontStyles(TFontStyle::fsItalic)); }, 1},
        {"width and alignment",
         [](TWireLabel* l) {
             l->SetIsAutoSize(false);
             l->SetSize(QSizeF(240, 40));
             l->SetTextHAlign(THoriAlign::HaRight);
         },
         1},
        {"colour", [](TWireLabel* l) { l->SetTextColor(0xFFFF0000u); }, 1},
        {"device pixel ratio", [](TWireLabel*) {}, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TWireLabel* kept = AddLabel();
        base(kept);
        // This paint fills whatever the label keeps. Without it the change would reach a label
        // that has nothing old to show.
        const QImage first = paintAt(kept, 1);
        k.change(kept);
        const QImage changed = paintAt(kept, k.dpr);
        // Painted once more, as a repaint gives it.
        EXPECT_EQ(paintAt(kept, k.dpr), changed);
        TWireLabel* fresh = AddLabel();
        base(fresh);
        k.change(fresh);
        EXPECT_EQ(changed, paintAt(fresh, k.dpr));
        // Guards against a change that has no visible effect. Images of different size are unequal
        // at once, as in the ratio row; the colour row has to differ in its pixels.
        EXPECT_NE(changed, first);
    }
}

} // namespace
