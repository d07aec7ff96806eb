// Text components: defaults, text and items, lazy measuring with auto-size anchoring,
// wrap and line spacing (checked by geometry), the XML form, and the item glyphs.
#include <gtest/gtest.h>

#include "CanvasFake.h"
#include "PageTestSupport.h"
#include "TextKinds.h"
#include "components/model/UWireFactory.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>

namespace {
// A page document whose default text size and family each test sets directly. A Size of 0 means
// that the page names no size, and a text component then takes its platform's figure, such as 14
// on the web and 12 on the desktop.
class TextPageDocument : public FakePageDocument {
public:
    int Size = 0;
    QString Family;
    int FontSize() const override { return Size; }
    QString FontFamily() const override { return Family; }
};

// A page layer that is not the editing canvas (like a quick preview's).
class TextLayer : public FakePageLayer {
public:
    // The inherited document and the replacement below get the same platform, so code that reaches
    // either of them sees one answer.
    explicit TextLayer(TWirePlatform p = TWirePlatform::WtWeb) { Doc.Platform = Page.Platform = p; }
    TextPageDocument Page;
    // The getter is const but hands out a mutable pointer, hence the cast. The document is a
    // member, so the pointer is valid only while the layer lives; the tests declare the layer
    // before the component.
    TWirePageDocument* GetPageDocument() const override { return const_cast<TextPageDocument*>(&Page); }
    TWirePlatform GetPageDocumentPlatform() const override { return Page.Platform; }
};

// Creates a component without a parent, owned by the caller. The explicit family ends the use of
// the page's default family, so a test of that default has to call the factory directly instead.
template <typename T = TTestLabelCom>
std::unique_ptr<T> MakeText(IPageWorkerLayer* ALayer, const QString& AType = QStringLiteral("Button"))
{
    // The cast is unchecked: T must be the class registered for AType, or a base of it.
    std::unique_ptr<T> c(static_cast<T*>(TWireFactory::CreateComponent(AType, ALayer).release()));
    c->SetTextFontFamily(KTestFont);
    return c;
}

// Creates the label under the canvas root and returns a borrowed pointer that the caller must not
// delete. Unlike a component on a TextLayer, it is measured as soon as its text changes.
TTestLabelCom* AddLabel(FakeCanvasLayer& ACanvas)
{
    auto* c = static_cast<TTestLabelCom*>(
        TWireFactory::CreateComponent(QStringLiteral("Button"), ACanvas.Root.get(), &ACanvas, -1));
    c->SetTextFontFamily(KTestFont);
    return c;
}

class TextComponents : public ::testing::Test {
protected:
    // Runs before each test, because the factory can only create the kinds once they are
    // registered.
    void SetUp() override { EnsureTextEnvironment(); }
};

TEST_F(TextComponents, TextSizeAndFamilyFollowThePage)
{
    // A page size above 0 wins over the platform: the desktop gives 12 when the page says 0, but
    // 16 when the page says 16.
    const struct { TWirePlatform platform; int pageSize; int expected; } cases[] = {
        { TWirePlatform::WtWeb, 0, 14 }, { TWirePlatform::WtMobile, 0, 14 }, { TWirePlatform::WtDesktop, 0, 12 },
        { TWirePlatform::WtDesktop, 16, 16 },
    };
    for (const auto& c : cases) {
        TextLayer layer(c.platform);
        layer.Page.Size = c.pageSize;
        layer.Page.Family = KTestFont;
        // MakeText is not used here: it sets a family, and UseDefaultFamily would then be false
        // from the start.
        auto com = TWireFactory::CreateComponent(QStringLiteral("Button"), &layer);
        auto* text = static_cast<TTestLabelCom*>(com.get());
        EXPECT_EQ(text->TextSize(), c.expected) << int(c.platform);
        EXPECT_EQ(text->TextFontFamily(), KTestFont);
        EXPECT_TRUE(text->UseDefaultFamily());
        EXPECT_TRUE(text->UseDefaultTextSize());
        // The catalogue's text colour and title.
        EXPECT_EQ(text->TextColor(), 0xFF000000u);
        EXPECT_EQ(text->Text(), "Button");
    }
}

TEST_F(TextComponents, EmptyTextGivesTheDefaultAndChangingTheFamilyLeavesThePageDefault)
{
    TextLayer layer;
    auto c = MakeText(&layer);
    // Drops whatever creation recorded, so that the list holds only the next call.
    c->DoSetTextValues.clear();
    c->SetText(QString());
    EXPECT_EQ(c->Text(), "Button");
    // The hook receives the empty string as it was given; the replacement by the type's title
    // shows only in what Text() returns.
    EXPECT_EQ(c->DoSetTextValues, QStringList({ QString() }));
    c->SetText(QStringLiteral("Save"));
    EXPECT_EQ(c->Text(), "Save");
    EXPECT_EQ(c->CountOfSetText(), 1);

    // A second layer with a family of its own, and a component from the factory, so that the
    // default is still in use until the setter names another face.
    TextLayer fresh;
    fresh.Page.Family = KTestFont;
    auto d = TWireFactory::CreateComponent(QStringLiteral("Button"), &fresh);
    auto* t = static_cast<TTestLabelCom*>(d.get());
    EXPECT_TRUE(t->UseDefaultFamily());
    t->SetTextFontFamily(QStringLiteral("DejaVu Serif"));
    EXPECT_FALSE(t->UseDefaultFamily());
}

TEST_F(TextComponents, SelectedIndexStaysInsideTheItems)
{
    TextLayer layer;
    auto c = MakeText(&layer);
    c->SetText(QStringLiteral("a,b,c"));
    // SetText alone is not relied on to build the items: this call splits the text, and mode 1
    // splits it at commas, giving a, b and c.
    c->UpdateItemLinksAndEntries(1, true);
    // The last valid index is 2. Both 5 and 3 come back as 2, 3 being the first value past the
    // end, while 1 and 0 are kept.
    const struct { int set; int expected; } cases[] = { { 5, 2 }, { 1, 1 }, { 3, 2 }, { 0, 0 } };
    for (const auto& k : cases) {
        c->SetSelectedIndex(k.set);
        EXPECT_EQ(c->SelectedIndex(), k.expected) << k.set;
    }
    // Without items there is no last index to fall back to, so the selection becomes -1 rather
    // than 0.
    c->SetItems({});
    c->SetSelectedIndex(5);
    EXPECT_EQ(c->SelectedIndex(), -1);
}

TEST_F(TextComponents, ItemsCarryOneLinkAndEntryEach)
{
    TextLayer layer;
    auto c = MakeText(&layer);
    c->SetText(QStringLiteral("a,b,c"));
    c->UpdateItemLinksAndEntries(1, true);
    ASSERT_EQ(c->Links()->Count(), 3);
    EXPECT_EQ(c->Links()->Item(0)->FTitle, "a");
    EXPECT_EQ(c->Links()->Item(2)->FTitle, "c");
    ASSERT_EQ(c->InteractiveEntries()->Count(), 3);
    EXPECT_EQ(c->InteractiveEntries()->Item(1)->FTitle, "b");
    // Both indexes now point at the third entry, so that the cut to one item below leaves them
    // past the end.
    c->LastInteractiveRec.EntryIndex = 2;
    c->SetSelectedIndex(2);

    c->SetText(QStringLiteral("a"));
    c->UpdateItemLinksAndEntries(1, true);
    EXPECT_EQ(c->Links()->Count(), 1);
    EXPECT_EQ(c->InteractiveEntries()->Count(), 1);
    // Going from three items to one pulls the selection and the remembered entry from 2 back to 0,
    // so neither refers to an entry that is gone.
    EXPECT_EQ(c->SelectedIndex(), 0);
    EXPECT_EQ(c->LastInteractiveRec.EntryIndex, 0);

    // Lines keep their empty items; the full-width comma splits when no comma does.
    const struct { const char* text; int mode; QStringList items; } cases[] = {
        { "one\r\n\r\nthree", 0, { "one", "", "three" } },
        { "x\xEF\xBC\x8Cy", 1, { "x", "y" } },
        { "p,q\xEF\xBC\x8Cr", 1, { "p", "q\xEF\xBC\x8Cr" } },
    };
    // Mode 0 splits into lines and mode 1 at commas. In the last case the ASCII comma does the
    // splitting, so the full-width one stays inside the second item.
    for (const auto& k : cases) {
        c->SetText(QString::fromUtf8(k.text));
        c->UpdateItemLinksAndEntries(k.mode, false);
        EXPECT_EQ(c->Items(), k.items) << k.text;
        // Only a lower bound is checked: with false as the second argument, this test does not ask
        // for links left from a longer text to be removed.
        EXPECT_GE(c->Links()->Count(), int(k.items.size()));
    }
}

TEST_F(TextComponents, BlankTextsAndFadedColours)
{
    const struct { QString text; bool blank; } cases[] = {
        { QStringLiteral("\r\n\r\n"), true },
        { QString(QChar(0x3000)) + QStringLiteral("\r\n ") + QChar(0x3000), true },
        { QString(), true },
        { QStringLiteral("\r\n a"), false },
    };
    // U+3000, the ideographic space, counts as blank just like an ordinary space, so lines made
    // only of these characters are blank. One visible letter on any line is enough to make the
    // text not blank.
    for (const auto& c : cases)
        EXPECT_EQ(IsBlankText(c.text), c.blank) << c.text.toStdString();

    // The input mixes both kinds of line break and ends in one. The function edits the string in
    // place, joins the remaining lines with CR LF and leaves no break at the end.
    QString t = QStringLiteral("a\r\n\r\nb\n\nc\r\n");
    RemoveBlankLines(t);
    EXPECT_EQ(t, "a\r\nb\r\nc");
    // Fading replaces the alpha and does not scale it: 0x66 is 102, which is 40 % of 255. A colour
    // that starts at 0x10 therefore becomes more opaque, also reaching 0x66.
    EXPECT_EQ(GetFadedColor(0xFF112233u), 0x66112233u);
    EXPECT_EQ(GetFadedColor(0x10FFFFFFu), 0x66FFFFFFu);
}

// ---- measuring and layout ----

TEST_F(TextComponents, MeasuringWaitsForPaintOffTheCanvasAndHappensAtOnceOnIt)
{
    // This layer is not the canvas, so a changed text only marks the size as out of date.
    TextLayer layer;
    auto c = MakeText(&layer);
    c->SetIsAutoSize(true);
    // Reset after auto-size is switched on, so that only measurements caused by the text are
    // counted.
    c->MeasureCount = 0;
    c->SetText(QStringLiteral("Longer text"));
    EXPECT_EQ(c->MeasureCount, 0);
    EXPECT_TRUE(c->IsNeedMeasureSize());
    QImage img(400, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // Painting carries out the pending measurement before the size is used, exactly once, and
    // clears the mark.
    c->paint(&p, nullptr, nullptr);
    EXPECT_EQ(c->MeasureCount, 1);
    EXPECT_FALSE(c->IsNeedMeasureSize());

    FakeCanvasLayer canvas;
    TTestLabelCom* d = AddLabel(canvas);
    d->SetIsAutoSize(true);
    // Switching auto-size on may already measure on the canvas; the reset leaves only the
    // measurement made by SetText.
    d->MeasureCount = 0;
    d->SetText(QStringLiteral("Another"));
    EXPECT_EQ(d->MeasureCount, 1);
    EXPECT_FALSE(d->IsNeedMeasureSize());
    // Suspended drawing measures nothing; resuming measures.
    d->SuspendDrawing();
    // The count stays at 1 while drawing is suspended; ResumeDrawing then makes up for it with a
    // single measurement.
    d->SetText(QStringLiteral("Third"));
    EXPECT_EQ(d->MeasureCount, 1);
    d->ResumeDrawing();
    EXPECT_EQ(d->MeasureCount, 2);
}

TEST_F(TextComponents, AutoSizeKeepsTheTextAnchored)
{
    // A canvas is needed here because the size and position must be up to date right after
    // SetText, without a paint.
    FakeCanvasLayer canvas;
    // Growth from 100 x 20 to the given size; expected move of the position.
    const struct { THoriAlign h; TVertAlign v; QSizeF grown; QPointF move; } cases[] = {
        { THoriAlign::HaCenter, TVertAlign::VaTop, { 140, 20 }, { -20, 0 } },
        { THoriAlign::HaRight, TVertAlign::VaTop, { 140, 20 }, { -40, 0 } },
        { THoriAlign::HaLeft, TVertAlign::VaTop, { 140, 20 }, { 0, 0 } },
        { THoriAlign::HaCenter, TVertAlign::VaMiddle, { 141, 31 }, { -20, -6 } },   // -20.5, -5.5: halves to even
        { THoriAlign::HaLeft, TVertAlign::VaBottom, { 100, 50 }, { 0, -30 } },
        { THoriAlign::HaRight, TVertAlign::VaMiddle, { 60, 10 }, { 40, 5 } },         // shrinking moves the other way
    };
    // The edge or centre named by the alignment stays put. Centred growth from 100 to 140 moves X
    // by -(140 - 100) / 2 = -20, right alignment moves it by the full -40, and left alignment
    // leaves it. The vertical direction works in the same way.
    for (const auto& k : cases) {
        TTestLabelCom* c = AddLabel(canvas);
        c->SetTextHAlign(k.h);
        c->SetTextVAlign(k.v);
        // The fixed size must be in place before auto-size is switched on, so that the label
        // starts at exactly 100 x 20. The position is set after that, otherwise the first resize
        // could shift it away from 300, 300.
        c->FixedMeasure = QSizeF(100, 20);
        c->SetIsAutoSize(true);
        c->SetPoisition(300, 300);
        c->FixedMeasure = k.grown;
        // The new text triggers the measurement, which now reports the grown size; the wording
        // itself does not matter.
        c->SetText(QStringLiteral("grown"));
        EXPECT_EQ(c->Size(), k.grown);
        EXPECT_EQ(QPointF(c->X(), c->Y()), QPointF(300, 300) + k.move) << int(k.h) << "/" << int(k.v);
    }

    // Without auto-size nothing moves.
    TTestLabelCom* fixed = AddLabel(canvas);
    // Auto-size is left off for this label, so even a centred text that becomes much longer keeps
    // its position.
    fixed->SetTextHAlign(THoriAlign::HaCenter);
    fixed->SetPoisition(10, 10);
    fixed->SetText(QStringLiteral("a much longer text than before"));
    EXPECT_EQ(QPointF(fixed->X(), fixed->Y()), QPointF(10, 10));
}

// Does the same as the test above with real font measurements instead of fixed sizes.
TEST_F(TextComponents, ACentredLabelGrowsToBothSidesByItsMeasuredText)
{
    FakeCanvasLayer canvas;
    TTestLabelCom* c = AddLabel(canvas);
    c->SetTextHAlign(THoriAlign::HaCenter);
    c->SetIsAutoSize(true);
    c->SetText(QStringLiteral("Hi"));
    // Placed after the first text is measured, so that the centre taken below belongs to the width
    // of "Hi".
    c->SetPoisition(500, 100);
    const float w1 = c->Width();
    const float centre1 = c->X() + w1 / 2;
    c->SetText(QStringLiteral("Hi there, a wider text"));
    EXPECT_GT(c->Width(), w1 + 50);
    // A maximum width of 0 means no limit, so the label is as wide as its unwrapped line.
    EXPECT_EQ(c->Width(), float(MeasureWireText(c->TextLayout(), c->Text(), 0).width()));
    // The move is rounded to a whole unit, which can shift the centre by up to half a unit.
    EXPECT_NEAR(c->X() + c->Width() / 2, centre1, 0.5);
}

// Checks wrapping by height alone: the total height divided by the height of one line gives the
// number of lines, so no access to the laid-out lines is needed.
TEST_F(TextComponents, WrapLinesAndSpacingByGeometry)
{
    TWireTextLayout layout;
    layout.Font = QFont(KTestFont);
    layout.Font.setPixelSize(20);
    const QFontMetricsF fm(layout.Font);
    const float lh = float(fm.height());
    // The limits below are built from measured advances, so the cases hold for whatever widths the
    // font has.
    const float word = float(fm.horizontalAdvance(QStringLiteral("word")));
    const float space = float(fm.horizontalAdvance(QLatin1Char(' ')));
    const QString four = QStringLiteral("word word word word");

    // Two words, a space and 1 spare unit hold "word word", so four words take two lines; one word
    // plus 1 gives four lines. CR LF counts as a single break, so the text with a, b, c and d has
    // four lines, not five.
    const struct { QString text; bool wrap; float maxWidth; float lineHeight; int lines; } cases[] = {
        { four, false, 0, 0, 1 },
        { four, true, 0, 0, 1 },                                    // no width: no wrap
        { four, true, word * 2 + space + 1, 0, 2 },
        { four, true, word + 1, 0, 4 },
        { four, false, word + 1, 0, 1 },                            // wrap off
        { QStringLiteral("a\r\nb\nc\rd"), false, 0, 0, 4 },         // every line break
        { QStringLiteral("a\r\n\r\nb"), true, 100, 0, 3 },          // empty lines count
        { QStringLiteral("a\nb\nc"), false, 0, 31, 3 },             // line spacing
    };
    for (const auto& k : cases) {
        layout.WordWrap = k.wrap;
        layout.LineHeight = k.lineHeight;
        const QSizeF s = MeasureWireText(layout, k.text, k.maxWidth);
        // A line height above 0 replaces the font's own height instead of adding to it: three
        // lines at 31 give 93.
        const float perLine = k.lineHeight > 0 ? k.lineHeight : lh;
        EXPECT_FLOAT_EQ(float(s.height()), perLine * k.lines) << k.text.toStdString() << " " << k.maxWidth;
        if (k.wrap && k.maxWidth > 0) {
            // Measured widths are rounded up to whole units, so the limit has to be rounded up as
            // well before comparing.
            EXPECT_LE(s.width(), std::ceil(k.maxWidth)) << k.text.toStdString();
        }
    }
    layout.WordWrap = false;
    layout.LineHeight = 0;
    // Without wrapping, the width is the advance of the whole line rounded up, so a label of this
    // width does not cut off its last letter.
    EXPECT_FLOAT_EQ(float(MeasureWireText(layout, four, 0).width()), std::ceil(float(fm.horizontalAdvance(four))));
}

// Laid-out texts are kept between draws: each input must still change what is drawn and
// measured, and drawing the first text again must give the same picture.
TEST_F(TextComponents, DrawingAgainFollowsEveryChangedInput)
{
    TWireTextLayout base;
    base.Font = QFont(KTestFont);
    base.Font.setPixelSize(14);
    const QString text = QStringLiteral("word word");
    const QRectF rect(4, 4, 190, 90);
    // Each call paints on a new white image of the same size, so two results differ only when the
    // text was drawn differently.
    auto draw = [&](const TWireTextLayout& ALayout, const QString& AText, const QRectF& ARect) {
        QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(Qt::black);
        DrawWireText(p, ARect, ALayout, AText);
        return img;
    };
    const QImage first = draw(base, text, rect);
    // A rectangle of this width plus 2 has room for one word, which puts "word word" on two lines.
    const float word = float(QFontMetricsF(base.Font).horizontalAdvance(QStringLiteral("word")));

    TWireTextLayout bigger = base;
    bigger.Font.setPixelSize(22);
    TWireTextLayout bold = base;
    bold.Font.setBold(true);
    TWireTextLayout spaced = base;
    spaced.LineHeight = 40;
    TWireTextLayout centred = base;
    centred.HAlign = THoriAlign::HaCenter;
    // Each entry differs from the first drawing in one respect, except that the line height is
    // combined with a narrow rectangle so that the spacing between two lines can be seen.
    const struct { const char* what; TWireTextLayout layout; QString text; QRectF rect; } changes[] = {
        { "text", base, QStringLiteral("word ward"), rect },
        { "size", bigger, text, rect },
        { "weight", bold, text, rect },
        { "wrap width", base, text, QRectF(4, 4, word + 2, 90) },
        { "line height and wrap", spaced, text, QRectF(4, 4, word + 2, 90) },
        { "alignment", centred, text, rect },
    };
    // The changed drawing and the first one alternate. A kept layout that ignored an input would
    // fail the first comparison, and one left over from the change would fail the second.
    for (const auto& c : changes) {
        EXPECT_NE(draw(c.layout, c.text, c.rect), first) << c.what;
        EXPECT_EQ(draw(base, text, rect), first) << c.what;
    }
    // Measured sizes follow the inputs, not the text measured before.
    spaced.WordWrap = true;
    // With room for one word per line there are two lines of 40, so 80. Without a width limit the
    // same text is one line of 40.
    EXPECT_FLOAT_EQ(float(MeasureWireText(spaced, text, word + 2).height()), 80.f);
    EXPECT_FLOAT_EQ(float(MeasureWireText(spaced, text, 0).height()), 40.f);
    EXPECT_FLOAT_EQ(float(MeasureWireText(bigger, text, 0).width()),
                    std::ceil(float(QFontMetricsF(bigger.Font).horizontalAdvance(text))));
}

// The spacing is the font's line height times the multiple, rounded to a whole number only after
// multiplying. On the canvas it is current as soon as the multiple is set.
TEST_F(TextComponents, LineSpacingValueIsTheLineHeightTimesTheMultiple)
{
    FakeCanvasLayer canvas;
    const struct { int size; float multiple; } cases[] = { { 12, 1.0f }, { 14, 1.5f }, { 20, 2.3f }, { 9, 10.0f } };
    for (const auto& k : cases) {
        TTestLabelCom* c = AddLabel(canvas);
        c->SetTextSize(k.size);
        // The multiples used are within the range of 1 to 10, and 10 is its upper end.
        const TRange r(k.multiple, 1, 10, 0.1f);
        c->SetLineSpacingMultiple(&r);
        const double h = QFontMetricsF(c->CanvasFont()).height();
        // nearbyint rounds halves to the even number in the default rounding mode, so a product
        // ending in .5 must not be checked with a function that rounds halves away from zero.
        EXPECT_EQ(c->LineSpacingValue(), float(std::nearbyint(h * k.multiple))) << k.size << " x " << k.multiple;
        // Three lines take three spaced lines.
        EXPECT_FLOAT_EQ(float(MeasureWireText(c->TextLayout(), QStringLiteral("a\nb\nc"), 0).height()),
                        3 * c->LineSpacingValue());
    }
    // A kind that does not publish the spacing keeps 0 and lays out at the font's height.
    TextLayer layer;
    auto plain = MakeText<TTestPlainTextCom>(&layer, QStringLiteral("TextArea"));
    // Measured explicitly, since nothing paints this component; otherwise the 0 could just mean
    // that no measurement has happened yet.
    plain->MeasureTextSize();
    EXPECT_EQ(plain->LineSpacingValue(), 0);
    EXPECT_EQ(plain->TextLayout().LineHeight, 0);
    EXPECT_EQ(plain->GetTextPropName(), "Text");
    EXPECT_FALSE(plain->IsMultiLineText());
}

// Follows the text settings into the QFont used for drawing, then back out through the styles
// picker.
TEST_F(TextComponents, CanvasFontFollowsFaceStylesAndSize)
{
    TextLayer layer;
    auto c = MakeText(&layer);
    c->SetTextSize(18);
    c->SetTextFontStyles(TFontStyle::fsBold | TFontStyle::fsItalic | TFontStyle::fsUnderline);
    const QFont f = c->CanvasFont();
    EXPECT_EQ(f.family(), KTestFont);
    EXPECT_EQ(f.pixelSize(), 18);
    // Only a lower bound, because the bold style may be drawn with a demi-bold or a heavier
    // weight.
    EXPECT_GE(f.weight(), QFont::DemiBold);
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_FALSE(f.strikeOut());
    EXPECT_EQ(c->GetTextPropName(), "MultilineText");
    EXPECT_EQ(c->StylesEnum()->FontStyles(), c->TextFontStyles());
    EXPECT_EQ(c->StylesEnum()->Icons.size(), 4);
    // The styles' picker reports the change only when it did not make it.
    layer.Editor.Calls.clear();
    TFontStylesEnum model;
    model.SetFontStyles(TFontStyle::fsStrikeOut);
    c->SetStylesEnum(&model);
    // Assigning another model takes over its styles, here strike-out alone, without reporting the
    // change to the editor.
    EXPECT_FALSE(layer.Editor.Calls.contains("changed:StylesEnum"));
    EXPECT_TRUE(c->CanvasFont().strikeOut());
}

// The canvas font is kept between paints: each change of the face, the styles or the size
// gives the font a new component with that change has.
TEST_F(TextComponents, CanvasFontIsBuiltAgainAfterEachChange)
{
    using TChange = std::function<void(TTestLabelCom*)>;
    // Each entry changes one input of the font, so a setter that forgot to discard the kept font
    // is named by the trace.
    const struct { const char* what; TChange change; } changes[] = {
        {"family", [](TTestLabelCom* c) { c->SetTextFontFamily(QStringLiteral("DejaVu Serif")); }},
        {"size", [](TTestLabelCom* c) { c->SetTextSize(23); }},
        {"bold", [](TTestLabelCom* c) { c->SetTextFontStyles(TFontStyles(TFontStyle::fsBold)); }},
        {"italic", [](TTestLabelCom* c) { c->SetTextFontStyles(TFontStyles(TFontStyle::fsItalic)); }},
        {"underline", [](TTestLabelCom* c) { c->SetTextFontStyles(TFontStyles(TFontStyle::fsUnderline)); }},
        {"strike out", [](TTestLabelCom* c) { c->SetTextFontStyles(TFontStyles(TFontStyle::fsStrikeOut)); }},
    };
    TextLayer layer;
    for (const auto& k : changes) {
        SCOPED_TRACE(k.what);
        auto kept = MakeText(&layer);
        // Reading the font here makes the component build and keep it. Without this read the font
        // would first be built after the change, and an outdated one could never show.
        const QFont before = kept->CanvasFont();
        k.change(kept.get());
        // This component gets the change before its font is ever read, so it gives the font that
        // the kept one must match.
        auto fresh = MakeText(&layer);
        k.change(fresh.get());
        // Shows that the change affects the font at all; otherwise the comparison with the new
        // component would prove nothing.
        EXPECT_NE(kept->CanvasFont(), before);
        EXPECT_EQ(kept->CanvasFont(), fresh->CanvasFont());
    }
}

// ---- XML ----

TEST_F(TextComponents, XmlRoundTripOfTheTextValues)
{
    TextLayer layer;
    auto c = MakeText(&layer);
    // The text has markup characters, quotes, a line break and a percent sign, which would be lost
    // or altered if written without escaping.
    c->SetText(QStringLiteral("Save & close\r\n\"now\" 100%"));
    c->SetTextColor(0xFF123456u);
    c->SetTextSize(17);
    c->SetTextHAlign(THoriAlign::HaRight);
    c->SetTextVAlign(TVertAlign::VaBottom);
    c->SetTextWordwrap(false);
    c->SetTextFontStyles(TFontStyle::fsBold | TFontStyle::fsUnderline);
    c->SetTextPadding(3);
    c->SetSelectedColor(0xFF00FF00u);
    const TRange spacing(1.5f, 1, 10, 0.1f);
    c->SetLineSpacingMultiple(&spacing);
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("control");
    c->PropertyToXML(n);
    EXPECT_STREQ(n.child("textAlign").text().get(), "HaRight");
    EXPECT_STREQ(n.child("textStyles").text().get(), "[fsBold,fsUnderline]");
    // Not measured yet: no computed spacing.
    EXPECT_FALSE(n.child("lineSpacing"));
    // MakeText named the family explicitly, so the element must say that the page's default is not
    // in use.
    EXPECT_STREQ(n.child("font").attribute("useDefaultFontFamily").value(), "False");

    auto d = MakeText(&layer);
    d->XMLToProperty(n);
    EXPECT_EQ(d->Text(), c->Text());
    EXPECT_EQ(d->TextColor(), 0xFF123456u);
    EXPECT_EQ(d->TextSize(), 17);
    EXPECT_EQ(d->GetTextHAlign(), THoriAlign::HaRight);
    EXPECT_EQ(d->GetTextVAlign(), TVertAlign::VaBottom);
    EXPECT_FALSE(d->GetTextWordwrap());
    EXPECT_EQ(d->TextFontStyles(), TFontStyle::fsBold | TFontStyle::fsUnderline);
    EXPECT_EQ(d->TextFontFamily(), KTestFont);
    EXPECT_EQ(d->GetFontWeightStyle(), c->GetFontWeightStyle());
    EXPECT_FALSE(d->UseDefaultFamily());
    EXPECT_EQ(d->TextPadding(), 3);
    EXPECT_EQ(d->SelectedColor(), 0xFF00FF00u);
    EXPECT_FLOAT_EQ(d->LineSpacingMultiple()->Value(), 1.5f);

    // After measuring, the computed spacing is written, and reading it changes nothing.
    c->MeasureTextSize();
    ASSERT_GT(c->LineSpacingValue(), 0);
    // A new document, so that the element holds only what this second write puts there.
    pugi::xml_document doc2;
    pugi::xml_node m = doc2.append_child("control");
    c->PropertyToXML(m);
    EXPECT_EQ(QString::fromUtf8(m.child("lineSpacing").text().get()), QString::number(int(c->LineSpacingValue())));
    // An obviously different number shows that the reader ignores the element: the new component
    // still has 0, because its spacing comes from measuring and not from the file.
    m.child("lineSpacing").text().set("999");
    auto e = MakeText(&layer);
    e->XMLToProperty(m);
    EXPECT_EQ(e->LineSpacingValue(), 0);
}

TEST_F(TextComponents, XmlDefaultsAndBadInput)
{
    TextLayer layer;
    auto c = MakeText(&layer);
    // A bare element: the type's defaults; the font element is added, and without
    // "useDefaultFontFamily" the page default family is in use.
    pugi::xml_document doc;
    doc.load_string(R"(<control controlID="A" controlTypeID="Button" x="1" y="2" w="50" h="20" zOrder="0"><font family="DejaVu%20Sans"/></control>)");
    // MakeText had ended the use of the default family; reading an element without the attribute
    // switches it back on.
    c->XMLToProperty(doc.document_element());
    EXPECT_EQ(c->Text(), "Button");
    EXPECT_TRUE(c->UseDefaultFamily());
    EXPECT_EQ(c->TextFontFamily(), KTestFont);
    // An element without textAlign gives the type's own alignment, centred for a Button. An
    // alignment that is present but unknown gives left instead, as the second half shows.
    EXPECT_EQ(c->GetTextHAlign(), THoriAlign::HaCenter); // the Button default
    EXPECT_TRUE(doc.document_element().child("font"));

    // Unknown names, unknown families, malformed numbers and invalid UTF-8 give defaults
    // or stand-ins, never a failure.
    const char bad[] = "<control controlID=\"B\" controlTypeID=\"Button\" x=\"0\" y=\"0\" w=\"50\" h=\"20\" zOrder=\"0\">"
                       "<text>%FF%FE%41\xC3\x28</text><textAlign>Sideways</textAlign><textVAlign>x</textVAlign>"
                       "<textSize>big</textSize><textStyles>[fsBlink]</textStyles>"
                       "<font family=\"No%20Such%20Font\" weightStyle=\"Ultra\" useDefaultFontFamily=\"maybe\"/></control>";
    // The text contains percent-coded bytes that are not UTF-8, then the raw byte C3, which must
    // be followed by a continuation byte but is followed by 28. The length is passed without the
    // closing zero of the array.
    pugi::xml_document badDoc;
    ASSERT_TRUE(badDoc.load_buffer(bad, sizeof(bad) - 1));
    auto d = MakeText(&layer);
    EXPECT_NO_THROW(d->XMLToProperty(badDoc.document_element()));
    // The exact replacement characters are left open; what counts is that some text remains.
    EXPECT_FALSE(d->Text().isEmpty());
    EXPECT_EQ(d->GetTextHAlign(), THoriAlign::HaLeft);
    EXPECT_EQ(d->GetTextVAlign(), TVertAlign::VaTop);
    EXPECT_GT(d->TextSize(), 0);
    EXPECT_EQ(d->TextFontStyles(), TFontStyles());
    // "maybe" is not accepted as false, so the page's default family is used and the unknown face
    // does not matter.
    EXPECT_TRUE(d->UseDefaultFamily());
    // Painting shows that the values put in place of the bad ones can also be laid out and drawn.
    QImage img(100, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    EXPECT_NO_THROW(d->paint(&p, nullptr, nullptr));
}

// ---- glyphs ----

namespace {
QImage White(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}
// The threshold lies at half brightness, so an edge pixel softened by antialiasing counts as dark
// only when black covers about half of it or more.
bool Dark(const QImage& img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}
} // namespace

TEST(ChoiceGlyphs, CheckOutlineThicknessFollowsTheWidth)
{
    // 20 wide: a 1-wide outline; 21 wide: 2 wide.
    const struct { int width; int darkColumns; } cases[] = { { 20, 1 }, { 21, 2 }, { 30, 2 }, { 12, 1 } };
    // The outline grows in steps: widths 12 and 20 give one dark column, 21 and 30 give two.
    for (const auto& k : cases) {
        QImage img = White(60, 60);
        {
            // The painter lives in a block of its own, so that it has finished before the pixels
            // are read.
            QPainter p(&img);
            DrawCheckGlyph(p, QRectF(10, 10, k.width, k.width), 0xFF000000u, 1, false);
        }
        int dark = 0;
        // Walks the middle row from the left edge up to, but not including, the centre. Only the
        // left side of the outline is crossed, so the number of dark pixels is its thickness.
        for (int x = 10; x < 10 + k.width / 2; ++x)
            dark += Dark(img, x, 10 + k.width / 2) ? 1 : 0;
        EXPECT_EQ(dark, k.darkColumns) << k.width;
        // The inside stays white when unchecked.
        EXPECT_FALSE(Dark(img, 10 + k.width / 2, 10 + k.width / 2)) << k.width;
    }
    // Checked: the tick passes through its corner point.
    QImage img = White(60, 60);
    {
        QPainter p(&img);
        DrawCheckGlyph(p, QRectF(10, 10, 30, 30), 0xFF000000u, 1, true);
    }
    // Repeats the glyph's geometry: 30 wide less 1 on each side is 28, and less 2.8 on each side
    // is 22.4, starting at 13.8. The corner lies at 13.8 + 0.4 * 22.4 = 22.76 across and 13.8 +
    // 0.85 * 22.4 = 32.84 down, so pixel 22, 31 is read, one row above it.
    const QRectF inner = QRectF(10, 10, 30, 30).adjusted(1, 1, -1, -1).adjusted(2.8, 2.8, -2.8, -2.8);
    EXPECT_TRUE(Dark(img, int(inner.left() + 0.4 * inner.width()), int(inner.top() + 0.85 * inner.height()) - 1));
}

TEST(ChoiceGlyphs, RadioFillsTheCentreOnlyWhenChecked)
{
    for (bool checked : { false, true }) {
        QImage img = White(40, 40);
        {
            QPainter p(&img);
            DrawRadioGlyph(p, QRectF(4, 4, 32, 32), 0xFF0000FFu, 1, checked);
        }
        // White also has full blue, so the low red value is what tells the filled centre from an
        // empty one. The point 20, 20 is the middle of the 32-wide glyph that starts at 4.
        EXPECT_EQ(qBlue(img.pixel(20, 20)) > 200 && qRed(img.pixel(20, 20)) < 50, checked);
        EXPECT_TRUE(qBlue(img.pixel(4, 20)) > 100 || qRed(img.pixel(5, 20)) < 255) << checked; // the outline
        // A pixel outside the glyph's rectangle stays untouched.
        EXPECT_EQ(img.pixel(1, 1), QColor(Qt::white).rgb());
    }
}

// The glyph is 16 wide and the gap 4, so the text loses 20 of the item's width. With tdRight the
// text starts at 10 + 20 = 30; with tdLeft the glyph ends at the right edge, at 110 - 16 = 94, and
// the text keeps the left edge.
TEST(ChoiceGlyphs, ItemRectanglesByTextDirection)
{
    const struct { TWireTextDirection dir; bool radio; QRectF item; QRectF glyph; QRectF text; } cases[] = {
        { TWireTextDirection::tdRight, false, { 10, 20, 100, 21 }, { 10, 22, 16, 16 }, { 30, 20, 80, 21 } },
        { TWireTextDirection::tdLeft, false, { 10, 20, 100, 21 }, { 94, 22, 16, 16 }, { 10, 20, 80, 21 } },
        { TWireTextDirection::tdRight, true, { 0, 0, 50, 25 }, { 0, 4, 16, 16 }, { 20, 0, 30, 25 } },
    };
    for (const auto& k : cases) {
        // The glyph is centred vertically on a whole unit: (21 - 16) / 2 = 2.5 becomes 2, giving
        // 22, and (25 - 16) / 2 = 4.5 becomes 4.
        const TWireChoiceItemRects r = ChoiceItemRects(k.item, 16, k.dir, 4, k.radio);
        EXPECT_EQ(r.Glyph, k.glyph) << int(k.dir) << k.radio;
        EXPECT_EQ(r.Text, k.text) << int(k.dir) << k.radio;
    }
}

TEST_F(TextComponents, ChoiceItemsDrawGlyphAndFadeWhenDisabled)
{
    TextLayer layer;
    auto c = MakeText(&layer);
    const TRange glyph(16, 8, 40, 1);
    QImage normal = White(120, 24), disabled = White(120, 24);
    {
        // The two calls differ in the drawing function and in the value after the glyph size, 1
        // here and 3 below; the drawing with 3 is the faded one.
        QPainter p(&normal);
        DrawCheckBoxItem(p, c.get(), QRectF(0, 0, 120, 24), &glyph, 1, 0xFF000000u, THoriAlign::HaLeft,
                         TWireTextDirection::tdRight, QStringLiteral("Option"), 0xFF000000u, 4);
    }
    {
        QPainter p(&disabled);
        DrawRadioButtonItem(p, c.get(), QRectF(0, 0, 120, 24), &glyph, 3, 0xFF000000u, THoriAlign::HaLeft,
                            TWireTextDirection::tdRight, QStringLiteral("Option"), 0xFF000000u, 4);
    }
    // The glyph's outline at the left edge, the label's ink to the right of it.
    auto darkest = [](const QImage& img, int x0, int x1) {
        int m = 255;
        for (int y = 0; y < img.height(); ++y)
            for (int x = x0; x < x1; ++x)
                m = std::min(m, qGray(img.pixel(x, y)));
        return m;
    };
    EXPECT_LT(darkest(normal, 0, 16), 60);
    EXPECT_LT(darkest(normal, 20, 120), 60);
    // Faded to 40 %: nothing near black.
    EXPECT_GT(darkest(disabled, 20, 120), 100);
    EXPECT_GT(darkest(disabled, 0, 16), 100);
}

TEST(TextForms, StylesAndAlignments)
{
    EXPECT_EQ(FontStylesToStr(TFontStyles()), "[]");
    // Styles are written in a fixed order, whatever the order in which they were combined; reading
    // accepts them in any order.
    EXPECT_EQ(FontStylesToStr(TFontStyle::fsItalic | TFontStyle::fsBold | TFontStyle::fsStrikeOut), "[fsBold,fsItalic,fsStrikeOut]");
    EXPECT_EQ(StrToFontStyles("[fsUnderline,fsBold]"), TFontStyle::fsUnderline | TFontStyle::fsBold);
    EXPECT_EQ(StrToFontStyles("[]"), TFontStyles());
    // An unknown style name throws here, while reading a component's XML with the same text ends
    // in no styles.
    EXPECT_THROW(StrToFontStyles("[fsBlink]"), std::exception);
    const struct { const char* text; THoriAlign h; TVertAlign v; } cases[] = {
        { "HaRight", THoriAlign::HaRight, TVertAlign::VaTop }, { "hacenter", THoriAlign::HaCenter, TVertAlign::VaTop },
        { "VaBottom", THoriAlign::HaLeft, TVertAlign::VaBottom }, { "vamiddle", THoriAlign::HaLeft, TVertAlign::VaMiddle },
        { "", THoriAlign::HaLeft, TVertAlign::VaTop }, { "Centre", THoriAlign::HaLeft, TVertAlign::VaTop },
    };
    // Every text goes through both parsers. Case does not matter, and a name the parser does not
    // know gives left or top, so "VaBottom" is left when read as a horizontal alignment.
    for (const auto& c : cases) {
        EXPECT_EQ(StrToHoriAlign(c.text), c.h) << c.text;
        EXPECT_EQ(StrToVertAlign(c.text), c.v) << c.text;
    }
}

// A slot keeps one laid-out text between draws: after any change of what the text is laid
// out or drawn from, it draws what a new slot draws, and the first inputs again draw the
// first picture.
TEST_F(TextComponents, ATextSlotDrawsAfterEachChangeWhatANewSlotDraws)
{
    // All the inputs of one drawing together, so that a change can be described as a copy with one
    // field altered.
    struct TInput {
        TWireTextLayout layout;
        QString text;
        QRectF rect;
        qreal dpr = 1;
    };
    auto draw = [](TWireTextSlot& ASlot, const TInput& AIn) {
        // The image has more pixels at a higher ratio but keeps its logical size: at 2 it is 400 x
        // 200 pixels, still addressed as 200 x 100, so the same rectangle fits.
        QImage img(QSize(200, 100) * AIn.dpr, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(AIn.dpr);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(Qt::black);
        ASlot.Draw(p, AIn.rect, AIn.layout, AIn.text);
        return img;
    };
    TInput base;
    base.layout.Font = QFont(KTestFont);
    base.layout.Font.setPixelSize(14);
    base.text = QStringLiteral("word word word");
    // Includes the space after the word, unlike the width in the test above. Twice this plus 2
    // takes two words, so the three words fill two lines.
    const float word = float(QFontMetricsF(base.layout.Font).horizontalAdvance(QStringLiteral("word ")));
    // Two words to a line.
    base.rect = QRectF(4, 4, word * 2 + 2, 90);

    // Copies the base input and lets the given function alter the copy, so the changes cannot
    // build up from one entry to the next.
    const auto with = [&](auto AChange) {
        TInput in = base;
        AChange(in);
        return in;
    };
    const struct { const char* what; TInput in; } changes[] = {
        {"text", with([](TInput& i) { i.text = QStringLiteral("word ward word"); })},
        {"size", with([](TInput& i) { i.layout.Font.setPixelSize(18); })},
        {"weight", with([](TInput& i) { i.layout.Font.setBold(true); })},
        {"family", with([](TInput& i) { i.layout.Font.setFamily(QStringLiteral("DejaVu Serif")); })},
        {"wrap", with([](TInput& i) { i.layout.WordWrap = false; })},
        {"wrap width", with([&](TInput& i) { i.rect.setWidth(word + 2); })},
        {"line spacing", with([](TInput& i) { i.layout.LineHeight = 30; })},
        {"horizontal alignment", with([](TInput& i) { i.layout.HAlign = THoriAlign::HaRight; })},
        {"vertical alignment", with([](TInput& i) { i.layout.VAlign = TVertAlign::VaBottom; })},
        {"device pixel ratio", with([](TInput& i) { i.dpr = 2; })},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // A new slot for each change, filled by the first drawing, so that the second one has to
        // replace a layout it already keeps.
        TWireTextSlot kept;
        const QImage first = draw(kept, base);
        const QImage changed = draw(kept, c.in);
        TWireTextSlot fresh;
        EXPECT_EQ(changed, draw(fresh, c.in));
        // Makes sure the change can be seen; otherwise a slot that ignored it would pass the
        // comparison with the new slot.
        EXPECT_NE(changed, first);
        EXPECT_EQ(draw(kept, base), first);
        // Measuring through the slot follows the inputs as well.
        const float width = float(c.in.rect.width());
        // The slot last drew the base input, so measuring the changed one cannot simply return
        // what it keeps.
        EXPECT_EQ(kept.Measure(c.in.layout, c.in.text, width), MeasureWireText(c.in.layout, c.in.text, width));
    }
}

// Labels take their width from the advance their one line measures: read from the laid-out
// text it is the figure the font's metrics give, for every text.
TEST_F(TextComponents, OneLineAdvanceIsTheFontMetricsAdvance)
{
    // The samples cover what makes an advance differ from the sum of its letters: kerning,
    // ligatures, combining marks, other scripts, right-to-left and mixed direction, an override
    // character, tabs, blanks at the ends, line breaks and the empty text.
    const QString texts[] = {
        QStringLiteral("Hi"), QStringLiteral("AVATAR Wave To."), QStringLiteral("office fix ffl"),
        QStringLiteral("  leading blanks"), QStringLiteral("Ünïcödé çà"), QString::fromUtf8("日本語のテキスト"),
        QString::fromUtf8("مرحبا بالعالم"), QString::fromUtf8("Total: שלום 12"), QString::fromUtf8("ab \u202Ecd"),
        QStringLiteral("tab\tinside"), QStringLiteral("trailing "),
        QStringLiteral("two\nlines"), QString(), QString(QChar(QChar::LineSeparator)) + QStringLiteral("x"),
    };
    TWireTextLayout layout;
    layout.WordWrap = false;
    for (const int size : {9, 12, 17, 30}) {
        for (const bool bold : {false, true}) {
            layout.Font = QFont(KTestFont);
            layout.Font.setPixelSize(size);
            layout.Font.setBold(bold);
            const QFontMetricsF fm(layout.Font);
            // One slot serves all the texts of a font, so each call has to replace the text kept
            // from the one before.
            TWireTextSlot slot;
            for (const QString& t : texts)
                EXPECT_EQ(slot.OneLineAdvance(layout, t), fm.horizontalAdvance(t)) << t.toStdString() << " " << size;
        }
    }
}

} // namespace
