// The text kinds of older projects: title, subtitle, form and the old drop-down box. Their
// parsing and sizes, the drop-down's links, stored keys, and a page of them painted on a
// worker thread on every platform.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "components/kinds/UWireAbandon.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <gtest/gtest.h>

namespace {
using SupersededFixture = KindPageFixture<TWirePlatform::WtWeb>;
using Row = TWireFormComponent::TFormRow;
} // namespace

// Checks four controls: how form text becomes rows, how each one sizes itself, which links are
// live and what stored values load as. The parser is called directly with a table of lines. The
// fixture tests create a control with Make, change it through its setters and read its state back,
// painting it first where a text-dependent width or pixels are checked. The last test runs from
// page XML to an image drawn off the main thread, and prepares the environment itself because it
// has no fixture.
TEST(SupersededForm, RowsAreReadFromTheText)
{
    // Handed to ParseRows and expected back as the width of two rows: ",30" equals it, and the
    // "=3x" row expects the larger of 5 and 30, which is 30.
    const int aaa = 30;
    // The last field can set both type and width. "City,London,v80" is a drop-down 80 wide;
    // "Town,Leeds,Venice" also becomes one, since its last field starts with V, but without a
    // number the width stays 100 and Venice is left out of the value. In "Name,John, Smith" the
    // tail is no marker, so it stays in the value. A number that is too large, 150, is still
    // removed from the value while the width stays 100.
    const struct {
        const char* Line;
        const char* Label;
        const char* Value;
        TWireFormComponent::TFormType Type;
        int Width;
    } cases[] = {
        {"Notes=", "Notes", "", TWireFormComponent::FmArea, 100},
        {"Notes\\=", "Notes\\=", "", TWireFormComponent::FmInput, 100},
        {"Gender,Male,Female,(o)", "Gender", "Male,Female", TWireFormComponent::FmRadioSelect, 100},
        {"Pets,Cat,Dog,[]", "Pets", "Cat,Dog", TWireFormComponent::FmCheck, 100},
        {"Pets,Cat,[X]", "Pets", "Cat", TWireFormComponent::FmCheckSelect, 100},
        {"Town,Leeds,Venice", "Town", "Leeds", TWireFormComponent::FmCombo, 100},
        {"City,London,v80", "City", "London", TWireFormComponent::FmCombo, 80},
        {"Name,John, Smith", "Name", "John, Smith", TWireFormComponent::FmInput, 100},
        {"Name,John,30", "Name", "John", TWireFormComponent::FmInput, aaa},
        {"Name,John,50", "Name", "John", TWireFormComponent::FmInput, 50},
        {"Name,John,150", "Name", "John", TWireFormComponent::FmInput, 100},
        {"Age,42", "Age", "42", TWireFormComponent::FmInput, 100},
        {"Remark,=", "Remark", "", TWireFormComponent::FmArea, 100},
        {"Bio,Long,=3x", "Bio", "Long", TWireFormComponent::FmArea, 5 < aaa ? aaa : 5},
        {"", "", "", TWireFormComponent::FmNone, 0},
    };
    for (const auto& c : cases) {
        const QList<Row> rows = TWireFormComponent::ParseRows(QString::fromLatin1(c.Line), aaa);
        // A wrong count must end the test here, because rows[0] is read below. An empty text gives
        // no row at all, so the fields of the last case are not compared.
        ASSERT_EQ(rows.size(), c.Line[0] ? 1 : 0) << c.Line;
        if (rows.isEmpty())
            continue;
        EXPECT_EQ(rows[0].Label, QString::fromLatin1(c.Label)) << c.Line;
        EXPECT_EQ(rows[0].Value, QString::fromLatin1(c.Value)) << c.Line;
        EXPECT_EQ(rows[0].Type, c.Type) << c.Line;
        EXPECT_EQ(rows[0].Width, c.Width) << c.Line;
    }
    // An empty line between rows is an empty row.
    const QList<Row> rows = TWireFormComponent::ParseRows(QStringLiteral("A\r\n\r\nB"), aaa);
    // A blank line in the middle counts as a row, unlike a text that is empty as a whole.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].Type, TWireFormComponent::FmNone);
}

TEST_F(SupersededFixture, FormHeightAndDefaultRows)
{
    auto* form = Make<TWireFormComponent>("Form");
    EXPECT_EQ(form->Width(), 400);
    ASSERT_EQ(form->Rows().size(), 6);
    EXPECT_EQ(form->Rows()[0].Type, TWireFormComponent::FmInput);
    EXPECT_EQ(form->Rows()[0].Width, 50);
    EXPECT_EQ(form->Rows()[1].Type, TWireFormComponent::FmRadioSelect);
    EXPECT_EQ(form->Rows()[2].Type, TWireFormComponent::FmCombo);
    EXPECT_EQ(form->Rows()[2].Width, 80);
    EXPECT_EQ(form->Rows()[4].Type, TWireFormComponent::FmCheck);
    EXPECT_EQ(form->Rows()[5].Type, TWireFormComponent::FmArea);
    EXPECT_EQ(form->Rows()[5].Value, QString());
    // One link per row: six for the default text, three after the three-line text below.
    EXPECT_EQ(form->Links()->Count(), 6);
    form->SetText(QStringLiteral("A,x\r\nB=\r\nC"));
    // An input row is 24 high and an area 72, with gaps between rows but none after the last: 24 +
    // 72 + 24 + 2 * 10 = 140.
    EXPECT_EQ(form->Height(), 24 + 72 + 24 + 2 * 10);
    TRange gap(20, 2, 40, 1);
    form->SetGAP(&gap);
    // Setting the gap recomputes the height without a new text or a paint: 140 becomes 160.
    EXPECT_EQ(form->Height(), 24 + 72 + 24 + 2 * 20);
    EXPECT_EQ(form->Links()->Count(), 3);
    // The radio pair is drawn selected, both items.
    form->SetText(QStringLiteral("Gender,Male,Female,(o)"));
    form->SetSize(QSizeF(400, 24));
    const QImage img = PaintKind(form);
    img.save(QStringLiteral("%1/superseded-form.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    EXPECT_GE(InkRuns(img, 12, 40, 399), 4); // two glyphs and two texts
    // The fixture's page is a web one, so the taller mobile rows need their own page: 36 + 36 plus
    // one gap of 10 gives 82.
    KindPageLayer mobile(TWirePlatform::WtMobile);
    auto* tall = Make<TWireFormComponent>("Form", &mobile);
    tall->SetText(QStringLiteral("A\r\nB"));
    EXPECT_EQ(tall->Height(), 36 + 36 + 10);
}

TEST_F(SupersededFixture, TitlesSizeThemselvesToTheirText)
{
    auto* title = Make<TWireTitle>("BigTitle");
    EXPECT_EQ(title->Text(), QStringLiteral("Title"));
    EXPECT_TRUE(title->IsAutoSize());
    // While the title follows its text no resize direction is offered; with auto size off, the
    // horizontal one appears.
    EXPECT_EQ(title->SizeModes(), TComSizeModes());
    title->SetText(QStringLiteral("A longer title"));
    PaintKind(title);
    // The width is read after a paint, and the expected value is measured with the control's own
    // font, so the check holds whatever font the machine has.
    EXPECT_EQ(title->Width(), std::ceil(double(TextWidthWithPadding(title->CanvasFont(), title->Text()))));
    title->SetIsAutoSize(false);
    EXPECT_EQ(title->SizeModes(), TComSizeModes(TDirection::SmHori));
    auto* sub = Make<TWireSubtitle>("Subtitle");
    EXPECT_EQ(sub->Text(), QStringLiteral("Subtitle"));
    sub->SetText(QString());
    // An empty text is replaced by the default one, so a subtitle cannot end up blank.
    EXPECT_EQ(sub->Text(), QStringLiteral("Subtitle"));
}

TEST_F(SupersededFixture, OldDropDownShowsTheChosenLineAndListsTheRest)
{
    auto* box = Make<TWireComboBox>("ComboBox");
    EXPECT_EQ(box->Size(), QSizeF(102, 24));
    box->SetText(QStringLiteral("Apple\r\nPear"));
    // The shown line comes first; the lines' links follow link 0.
    EXPECT_EQ(box->Links()->Count(), 3);
    EXPECT_EQ(box->InteractiveEntries()->Count(), 3);
    box->SetSelectedIndex(1);
    // Index 1 is "Apple", the first line of the text, because item 0 stands for the shown line.
    EXPECT_EQ(box->Items().at(box->SelectedIndex()), QStringLiteral("Apple"));
    EXPECT_TRUE(box->Links()->Item(0)->FEnabled);
    // While folded, a line's link must be off, or a hidden line could be followed. Unfolding turns
    // the lines' links on.
    EXPECT_FALSE(box->Links()->Item(1)->FEnabled);
    box->SetSelectedColor(0xFF0000FF);
    box->SetIsUnfolded(true);
    EXPECT_TRUE(box->Links()->Item(2)->FEnabled);
    EXPECT_GT(box->Height(), 24);
    EXPECT_EQ(box->SizeModes(), TComSizeModes(TDirection::SmHori));
    const QImage img = PaintKind(box);
    img.save(QStringLiteral("%1/superseded-combo.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    // y = 27 lies 3 pixels below the 24 high box, inside the first listed line, which index 1
    // selects. The probe near the bottom falls in the last line and must not have the highlight
    // colour.
    EXPECT_EQ(img.pixel(60, 24 + 3), qRgb(0, 0, 255)); // the first line highlighted
    EXPECT_NE(img.pixel(60, int(box->Height()) - 3), qRgb(0, 0, 255));
    box->SetIsUnfolded(false);
    EXPECT_EQ(box->Height(), 24);
    // Disabled: border, arrow and text in light grey.
    box->SetStatus(TWireComStatus2::WsDisabled);
    const QImage off = PaintKind(box);
    EXPECT_EQ(off.pixel(0, 12), qRgb(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(off.pixel(102 - 10, 12), qRgb(0xCC, 0xCC, 0xCC));
    // No pixel may keep the normal 0x666666 grey, which proves that no part was missed when the
    // disabled colour was applied.
    EXPECT_EQ(CountPixels(off, qRgb(0x66, 0x66, 0x66), 0), 0);
}

TEST_F(SupersededFixture, KeysRoundTripAndDefaultsAreLeftOut)
{
    const TWirePlatform w = TWirePlatform::WtWeb;
    ExpectKeysRoundTrip({"Form", w, {{"gap", "20"}}, {"gap"}}, 120);
    ExpectKeysRoundTrip({"ComboBox", w, {{"state", "WsDisabled"}, {"unfolded", "True"}, {"baseHeight", "30"}},
                         {"state", "unfolded"}},
                        80);
    // A damaged gap keeps the default; a damaged base height takes the height.
    auto* form = Make<TWireFormComponent>("Form");
    TKindXml bad;
    FillKindElement(bad, {{"gap", "99"}}, 120);
    form->XMLToProperty(bad.Node);
    // 99 is refused, not cut to the nearest allowed value: the gap stays at 10.
    EXPECT_EQ(form->GAP()->Value(), 10);
    auto* box = Make<TWireComboBox>("ComboBox");
    TKindXml odd;
    FillKindElement(odd, {{"baseHeight", "tall"}}, 30);
    box->XMLToProperty(odd.Node);
    // The element's height of 30 differs from the box's default height of 24, so this result can
    // be told apart from an untouched default.
    EXPECT_EQ(box->BaseHeight(), 30);
}

TEST(SupersededPage, EveryKindPaintsOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    QString page = QStringLiteral("<c>");
    page += KindPageControl("A", "BigTitle", 10, 10, 200, 50, 0, "<text>Title</text>");
    page += KindPageControl("B", "Subtitle", 10, 70, 120, 30, 1, "");
    page += KindPageControl("C", "Form", 10, 110, 400, 240, 2,
                            "<text>Name,John,50%0D%0ACity,London,v80%0D%0ARemark,=</text>");
    page += KindPageControl("D", "ComboBox", 450, 10, 120, 24, 3,
                            "<text>Apple%0D%0APear</text><selectedIndex>1</selectedIndex><unfolded>True</unfolded>"
                            "<baseHeight>24</baseHeight><borderColor>4294901760</borderColor>");
    page += QStringLiteral("</c>");
    const QRgb grey = qRgb(0x66, 0x66, 0x66);
    for (const TKindTestPlatform& pf : KindTestPlatforms) {
        SCOPED_TRACE(pf.Name);
        std::string failure;
        const QImage img = PaintGroupXmlOnWorker(page, pf.Platform, QSize(600, 400), true, failure);
        // Ends the test at the first platform that fails, before any pixel of its image is read.
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/superseded-page-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(pf.Name)));
        EXPECT_GT(CountPixels(img.copy(10, 10, 200, 50), qRgb(0, 0, 0), 80), 30);  // the big title
        EXPECT_GT(CountPixels(img.copy(10, 70, 120, 30), qRgb(0, 0, 0), 80), 10);  // the subtitle
        EXPECT_GT(CountPixels(img.copy(10, 110, 400, 240), grey, 0), 200);        // the form's boxes
        // x = 450 is the box's left edge; the stored 4294901760 is 0xFFFF0000, opaque red.
        EXPECT_EQ(img.pixel(450, 20), qRgb(255, 0, 0));                            // the box's red border
        // The list starts at 34, the box's top of 10 plus its base height of 24.
        EXPECT_GT(CountPixels(img.copy(450, 34, 120, 40), qRgb(0, 0, 0), 80), 10); // its listed lines
    }
}
