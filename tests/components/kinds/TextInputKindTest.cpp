// The text input, the text area and the label beside an input box: construction, text
// rules, sizing, drawing and typing in the preview.
#include "InputKindsTestSupport.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "components/kinds/UWireLabels.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <gtest/gtest.h>

namespace {
class TextInputKindFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }
    void TearDown() override { SetWireSampleTextSource(nullptr); }
    KindPageLayer Page{TWirePlatform::WtWeb};

    template <typename T>
    T* AddKind(const char* ATypeID, KindPageLayer* APage = nullptr)
    {
        return qobject_cast<T*>((APage ? APage : &Page)->Add(QString::fromLatin1(ATypeID)));
    }
};

// The preview's typing box as a page would open it over a text input: the input's text,
// its place holder as prompt, hidden text for passwords, only "0123456789.-" for numbers.
// The component counts as typed into while it is open.
class TextInputTypingBox {
public:
    TextInputTypingBox(TWireTextInput* AInput, QWidget* AParent) : FInput(AInput), FEdit(AParent)
    {
        const IComEdit* edit = AInput;
        FEdit.setPlaceholderText(edit->GetPlaceHolder());
        if (edit->GetInputModel() == TEditInputModel::emPassword)
            FEdit.setEchoMode(QLineEdit::Password);
        if (edit->GetInputModel() == TEditInputModel::emNumber)
            FEdit.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), &FEdit));
        FEdit.setText(AInput->Text());
        FEdit.setGeometry(AInput->InputRect().toRect());
        FEdit.show();
        FEdit.setFocus();
        AInput->SetIsInputingWhenPreview(true);
    }
    QLineEdit& Edit() { return FEdit; }
    // Writes the typed text back and closes.
    void End()
    {
        FInput->SetIsInputingWhenPreview(false);
        FInput->SetInputText(FEdit.text());
        FEdit.hide();
    }

private:
    TWireTextInput* FInput;
    QLineEdit FEdit;
};

TEST_F(TextInputKindFixture, CreatedWithTheSizeAndTextOfItsPlatform)
{
    const struct {
        TWirePlatform Platform;
        float InputHeight;
        float AreaHeight;
    } cases[] = {
        {TWirePlatform::WtWeb, 24, 74},
        {TWirePlatform::WtDesktop, 24, 66},
        {TWirePlatform::WtMobile, 39, 66},
        {TWirePlatform::WtPad, 39, 66},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Platform));
        KindPageLayer page(c.Platform);
        auto* input = AddKind<TWireTextInput>("TextInput", &page);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->Size(), QSizeF(138, c.InputHeight));
        EXPECT_EQ(input->DefaultHeight(), c.InputHeight);
        EXPECT_EQ(input->Text(), QString());
        EXPECT_TRUE(input->CanInput());
        EXPECT_TRUE(input->CanInputTextWhenPreview());
        EXPECT_EQ(input->GetTextVAlign(), TVertAlign::VaMiddle);
        EXPECT_EQ(input->SizeModes(), TDirection::SmHori | TDirection::SmVert);

        auto* area = AddKind<TWireTextArea>("TextArea", &page);
        EXPECT_EQ(area->Size(), QSizeF(240, c.AreaHeight));
        EXPECT_EQ(area->GetColor(), 0x00FFFFFFu);
        EXPECT_EQ(area->BorderColor(), 0xFF666666u);
        EXPECT_FALSE(area->BorderVisible());
        EXPECT_EQ(area->Text(), QString()); // no sample paragraphs here

        auto* pair = AddKind<TWireLabelTextInput>("LabelTextInput", &page);
        EXPECT_EQ(pair->Size(), QSizeF(280, c.InputHeight));
        EXPECT_EQ(pair->Text(), QStringLiteral("Name, Anna"));
        EXPECT_EQ(pair->BorderColor(), 0xFF666666u);
        EXPECT_EQ(pair->DefaultWidth(), float(pair->MeasuredW()));
    }
    // A sample text source fills every new text area.
    SetWireSampleTextSource([] { return QStringLiteral("Lorem ipsum dolor."); });
    EXPECT_EQ(AddKind<TWireTextArea>("TextArea")->Text(), QStringLiteral("Lorem ipsum dolor."));
}

TEST_F(TextInputKindFixture, EmptyTextsAndNumberMode)
{
    auto* input = AddKind<TWireTextInput>("TextInput");
    input->SetText(QStringLiteral("abc"));
    input->SetText(QString());
    EXPECT_EQ(input->Text(), QString());
    auto* area = AddKind<TWireTextArea>("TextArea");
    area->SetText(QStringLiteral("x"));
    area->SetText(QString());
    EXPECT_EQ(area->Text(), QString());
    auto* pair = AddKind<TWireLabelTextInput>("LabelTextInput");
    pair->SetText(QString());
    EXPECT_EQ(pair->Text(), QString());

    input->SetInputModel(TEditInputModel::emNumber);
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {{"12.5", "12.5"}, {"-0.75", "-0.75"}, {"007", "007"}, {"0", "0"}, {"abc", "123"},
                 {"1.2.3", "123"}, {"--1", "123"}, {"", ""}};
    for (const auto& c : cases) {
        input->SetText(QString::fromLatin1(c.In));
        EXPECT_EQ(input->Text(), QString::fromLatin1(c.Out)) << c.In;
    }
    // Switching into number mode checks the text there is.
    input->SetInputModel(TEditInputModel::emText);
    input->SetText(QStringLiteral("twelve"));
    Page.Editor.Calls.clear();
    input->SetInputModel(TEditInputModel::emNumber);
    EXPECT_EQ(input->Text(), QStringLiteral("123"));
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("changed:Text")));
}

TEST_F(TextInputKindFixture, AutoSizeFollowsTheTextButNeverBelowTheCreatedHeight)
{
    auto* input = AddKind<TWireTextInput>("TextInput");
    input->SetText(QStringLiteral("A rather long entry"));
    input->SetIsAutoSize(true);
    PaintKind(input);
    const QFont font = input->CanvasFont();
    EXPECT_EQ(input->Width(), float(TextWidthWithPadding(font, input->Text()) + 12));
    EXPECT_EQ(input->Height(), std::max(24.f, float(std::ceil(QFontMetricsF(font).height())) + 6));
    EXPECT_EQ(input->SizeModes(), TComSizeModes());
    // A tiny font does not shrink it below its first height; a radius widens it.
    input->SetTextSize(6);
    TRange radius(5, 0, 100, 1);
    input->SetRadius(&radius);
    PaintKind(input);
    EXPECT_EQ(input->Height(), 24);
    EXPECT_EQ(input->Width(), float(TextWidthWithPadding(input->CanvasFont(), input->Text()) + 12 + 10));
    input->SetIsAutoSize(false);
    EXPECT_EQ(input->SizeModes(), TDirection::SmHori | TDirection::SmVert);
    // Shrinking the input cuts a radius that no longer fits.
    input->SetRadius(&radius);
    input->SetSize(QSizeF(60, 6));
    EXPECT_EQ(input->Radius()->Value(), 3);
}

TEST_F(TextInputKindFixture, DrawsBoxPlaceHolderTextOrPasswordDots)
{
    auto* input = AddKind<TWireTextInput>("TextInput");
    input->SetSize(QSizeF(200, 30));
    input->SetColor(0xFFFFFFFFu);
    input->SetBorderColor(0xFF0000FFu);
    input->SetTextColor(0xFF000000u);
    input->SetPlaceHolder(QStringLiteral("Search"));

    // Blank text: the place holder in grey.
    input->SetText(QStringLiteral("   "));
    QImage img = PaintKind(input);
    img.save(QStringLiteral("%1/textinput-placeholder.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    EXPECT_EQ(img.pixel(0, 15), 0xFF0000FFu); // crisp 1-pixel border
    EXPECT_EQ(img.pixel(199, 15), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(100, 0), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(100, 1), 0xFFFFFFFFu);
    EXPECT_GT(CountPixels(img, 0xFFAAAAAA, 10), 5);
    EXPECT_EQ(CountPixels(img, 0xFF000000, 60), 0);
    // The typing box goes over the text rectangle, 3 pixels wider on each side.
    EXPECT_EQ(input->InputRect(), QRectF(3, 0, 194, 30));

    // A password shows only dots in the text colour; an empty one the place holder.
    input->SetInputModel(TEditInputModel::emPassword);
    input->SetText(QStringLiteral("hunter2"));
    img = PaintKind(input);
    EXPECT_EQ(InkRuns(img, 15, 2, 197), 7);
    EXPECT_EQ(CountPixels(img, 0xFFAAAAAA, 10), 0);
    input->SetText(QString());
    img = PaintKind(input);
    EXPECT_GT(CountPixels(img, 0xFFAAAAAA, 10), 5);

    // Text right-aligned ends near the right edge, inside 6 pixels and the radius.
    input->SetInputModel(TEditInputModel::emText);
    input->SetText(QStringLiteral("MMM"));
    input->SetTextHAlign(THoriAlign::HaRight);
    img = PaintKind(input);
    int right = -1;
    for (int y = 2; y < 28; ++y)
        for (int x = 2; x < 198; ++x)
            if (qGray(img.pixel(x, y)) < 100)
                right = std::max(right, x);
    EXPECT_GE(right, 185);
    EXPECT_LE(right, 194);
}

TEST_F(TextInputKindFixture, TypingInThePreviewGoesThroughARealTextField)
{
    KindPreviewPage page(TWirePlatform::WtWeb);
    auto* input = AddKind<TWireTextInput>("TextInput", &page);
    input->SetPoisition(20, 20);
    input->SetSize(QSizeF(200, 30));
    input->SetInputModel(TEditInputModel::emNumber);
    input->SetPlaceHolder(QStringLiteral("Amount"));
    page.StartPreview();
    PaintKind(input);

    {
        TextInputTypingBox box(input, page.View.viewport());
        EXPECT_EQ(box.Edit().placeholderText(), QStringLiteral("Amount"));
        QTest::keyClicks(&box.Edit(), QStringLiteral("4a2.5x"));
        EXPECT_EQ(box.Edit().text(), QStringLiteral("42.5"));
        // While the box is open the component draws its box but no text.
        input->SetText(QStringLiteral("99"));
        const QImage typing = PaintKind(input);
        EXPECT_EQ(CountPixels(typing, 0xFF000000, 60), 0);
        box.End();
    }
    EXPECT_EQ(input->Text(), QStringLiteral("42.5"));
    EXPECT_FALSE(input->IsInputingWhenPreview());
    EXPECT_GT(CountPixels(PaintKind(input), 0xFF000000, 60), 0);

    // A password box hides what is typed; the component keeps the text and shows dots.
    input->SetInputModel(TEditInputModel::emPassword);
    input->SetText(QString());
    {
        TextInputTypingBox box(input, page.View.viewport());
        EXPECT_EQ(box.Edit().echoMode(), QLineEdit::Password);
        QTest::keyClicks(&box.Edit(), QStringLiteral("pa55"));
        box.End();
    }
    EXPECT_EQ(input->Text(), QStringLiteral("pa55"));
    EXPECT_EQ(InkRuns(PaintKind(input), 15, 2, 197), 4);
}

TEST_F(TextInputKindFixture, TextAreaBorderGovernsTheScrollBarAndTheTextMargins)
{
    auto* area = AddKind<TWireTextArea>("TextArea");
    area->SetText(QStringLiteral("First line\r\nSecond line"));
    area->SetSize(QSizeF(200, 100));
    Page.Editor.Calls.clear();
    area->SetBorderVisible(true);
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:ShowVerticalScrollBar=1")));
    area->SetShowVerticalScrollBar(true);
    PaintKind(area);
    EXPECT_EQ(area->TextLayer().Margins, QMarginsF(1, 1, 14, 1));

    // Hiding the border switches the scroll bar off and disables its row.
    Page.Editor.Calls.clear();
    area->SetBorderVisible(false);
    EXPECT_FALSE(area->ShowVerticalScrollBar());
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("changed:ShowVerticalScrollBar")));
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:ShowVerticalScrollBar=0")));
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:VScrollProgress=0")));
    EXPECT_EQ(area->TextLayer().Margins, QMarginsF(0, 0, 0, 0));

    // The text starts at the top-left corner (top alignment) and wraps inside the width.
    area->SetTextColor(0xFF000000u);
    QImage img = PaintKind(area);
    img.save(QStringLiteral("%1/textarea.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    int top = -1, left = 1000;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 128 && qGray(img.pixel(x, y)) < 100) {
                if (top < 0)
                    top = y;
                left = std::min(left, x);
            }
    EXPECT_GE(top, 0);
    EXPECT_LT(top, 8);
    EXPECT_LT(left, 4);
    EXPECT_EQ(qAlpha(img.pixel(199, 99)), 0); // white at alpha 0 fills nothing
    // With the border shown the box and its border are drawn; a hidden area draws no text.
    area->SetBorderVisible(true);
    area->SetColor(0xFFFFFFFFu);
    img = PaintKind(area);
    EXPECT_EQ(img.pixel(0, 50), 0xFF666666u);
    area->SetIsShow(false);
    EXPECT_FALSE(area->TextLayer().Visible);
}

TEST_F(TextInputKindFixture, LabelAndInputSplitAtTheFirstCommaAndPlaceTheBox)
{
    auto* pair = AddKind<TWireLabelTextInput>("LabelTextInput");
    const struct {
        const char* Text;
        const char* Label;
        const char* Input;
    } cases[] = {{"A,B,C", "A", "B,C"}, {"No comma", "No comma", ""}, {"Name, Anna", "Name", " Anna"}, {",x", "", "x"}};
    for (const auto& c : cases) {
        pair->SetText(QString::fromLatin1(c.Text));
        PaintKind(pair);
        EXPECT_EQ(pair->LabelText(), QString::fromLatin1(c.Label)) << c.Text;
        EXPECT_EQ(pair->InputText(), QString::fromLatin1(c.Input)) << c.Text;
    }

    pair->SetText(QStringLiteral("Email,me@example.com"));
    pair->SetSize(QSizeF(300, 30));
    pair->SetBorderColor(0xFF0000FFu);
    pair->SetColor(0xFFFFFFFFu);
    const float w = float(std::ceil(QFontMetricsF(pair->CanvasFont()).horizontalAdvance(QStringLiteral("Email")))) + 5;
    for (TWireTextDirection dir : {TWireTextDirection::tdLeft, TWireTextDirection::tdRight}) {
        SCOPED_TRACE(int(dir));
        pair->SetTextDirection(dir);
        const QImage img = PaintKind(pair);
        img.save(QStringLiteral("%1/labeltextinput-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)).arg(int(dir)));
        EXPECT_EQ(pair->LabWidth(), w);
        const int boxLeft = dir == TWireTextDirection::tdLeft ? int(w) + 5 : 0;
        const int boxRight = dir == TWireTextDirection::tdLeft ? 299 : 300 - int(w) - 5 - 1;
        EXPECT_EQ(img.pixel(boxLeft, 15), 0xFF0000FFu);
        EXPECT_EQ(img.pixel(boxRight, 15), 0xFF0000FFu);
        EXPECT_EQ(pair->GetContentRect(),
                  dir == TWireTextDirection::tdLeft ? QRectF(w + 5, 0, 300 - w - 5, 30) : QRectF(0, 0, 300 - w - 5, 30));
    }
    // Disabled: a light grey box border.
    pair->SetTextDirection(TWireTextDirection::tdLeft);
    pair->SetStatus(TWireComStatus2::WsDisabled);
    EXPECT_EQ(PaintKind(pair).pixel(int(w) + 5, 15), 0xFFCCCCCCu);
    // A label wider than the component takes it all; the box is left with a negative width.
    pair->SetText(QStringLiteral("A label far wider than the component,x"));
    pair->SetSize(QSizeF(40, 30));
    PaintKind(pair);
    EXPECT_EQ(pair->LabWidth(), 40);
    EXPECT_LT(pair->GetContentRect().width(), 0);
}

TEST_F(TextInputKindFixture, TextInputOffersItsOwnInteractionCommands)
{
    auto* input = AddKind<TWireTextInput>("TextInput");
    input->SetText(QStringLiteral("typed"));
    const TInteractiveCommandList* cmds = input->InteractiveCmdsSupported();
    for (const char* name : {"Change Visibility", "Move", "Scale", "Resize", "Set Color", "Set Text"})
        EXPECT_NE(cmds->FindByName(QString::fromLatin1(name)), nullptr) << name;
    // Neither turning nor a text colour of its own.
    for (const char* name : {"Rotate", "Set Text Color"})
        EXPECT_EQ(cmds->FindByName(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(cmds->Count(), 6);
}

} // namespace
