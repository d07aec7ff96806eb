// Typing into the prototype's text inputs while previewing: one edit over the pressed
// input, the typed text written into the component (and its states' old values) when the
// typing ends, number and password inputs.
#include "PreviewTestSupport.h"

#include <QLineEdit>
#include <QPointer>
#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include "components/kinds/UWireLabels.h"
#include "components/model/UWireComStates.h"
#include "components/model/UWireTextComponent.h"
#include "editor/preview/UTextInputManager.h"

namespace {
class PreviewTextInputTest : public TPlayerFixture {
public:
    void SetUp() override
    {
        TPlayerFixture::SetUp();
        LoadControls(PreviewCtl("in", "TextInput", 20, 20, 160, 30, 0) + PreviewCtl("area", "TextArea", 20, 100, 200, 120, 1)
                     + PreviewCtl("btn", "Button", 300, 20, 100, 40, 2));
        TWireComList all;
        Worker->GetRootGroup()->GetAllChildComs(all);
        for (TWireComponent* c : all)
            c->SetIsPreview(false);
        Worker->SetIsPreview(true);
        Input = TTextInputManager::Instance();
    }
    void TearDown() override
    {
        TTextInputManager::FreeSelf();
        TPlayerFixture::TearDown();
    }
    // A press on the canvas at a point of the page, as the window hands it over first.
    void Press(const QPointF& AContent)
    {
        Input->ExecMouseDown(Qt::LeftButton, Area.get(), Area->SceneToView(Worker->ContentToScene(AContent)));
    }
    TWireTextComponent* Text(const char* AID) const { return qobject_cast<TWireTextComponent*>(Com(AID)); }
    TTextInputManager* Input = nullptr;
};

TEST_F(PreviewTextInputTest, TypedTextGoesIntoTheInputAndItsStates)
{
    TWireTextComponent* in = Text("in");
    in->SetMultilineText("x");
    auto hover = std::make_unique<TWireComState>(QStringLiteral("Text"), QStringLiteral("state_mouseOver"));
    hover->SetIsChecked(true);
    hover->SetValue(QStringLiteral("hovered"));
    in->States()->UpdateItem(hover.get());
    Press({60, 35});
    QLineEdit* edit = Input->Edit();
    ASSERT_TRUE(edit && edit->isVisible());
    EXPECT_EQ(edit->text(), "x");
    EXPECT_EQ(edit->cursorPosition(), 1) << "the caret waits at the end";
    EXPECT_TRUE(in->IsInputingWhenPreview());
    QTest::keyClicks(edit, "abc");
    // A press inside the edit keeps the typing.
    Press({100, 35});
    EXPECT_TRUE(Input->IsFocusedInInput());
    EXPECT_TRUE(edit->isVisible());
    // A press elsewhere ends it.
    Press({600, 500});
    EXPECT_FALSE(edit->isVisible());
    EXPECT_FALSE(in->IsInputingWhenPreview());
    EXPECT_EQ(in->GetText(), "xabc");
    TWireComState* state = in->States()->FindItem(QStringLiteral("Text"), QStringLiteral("state_mouseOver"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->OldValue().toString(), "xabc") << "leaving the hover keeps the typed text";
}

TEST_F(PreviewTextInputTest, NumberAndPasswordInputs)
{
    auto* in = qobject_cast<TWireTextInput*>(Com("in"));
    ASSERT_TRUE(in);
    in->SetMultilineText(QString());
    in->SetInputModel(TEditInputModel::emNumber);
    Press({60, 35});
    QLineEdit* edit = Input->Edit();
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, "1a2.-b3");
    EXPECT_EQ(edit->text(), "12.-3") << "only the characters of a number";
    edit->setText("123");
    Press({600, 500});
    EXPECT_EQ(in->GetText(), "123");

    in->SetInputModel(TEditInputModel::emPassword);
    Press({60, 35});
    EXPECT_EQ(Input->Edit()->echoMode(), QLineEdit::Password);
    // Emptying the input empties the component.
    Input->Edit()->clear();
    Press({600, 500});
    EXPECT_EQ(in->GetText(), "");
}

TEST_F(PreviewTextInputTest, OnlyInputKindsTakeTypingAndStopEndsIt)
{
    // A text area and a button take no typing in preview.
    Press({60, 150});
    EXPECT_FALSE(Input->Current());
    Press({350, 40});
    EXPECT_FALSE(Input->Current());
    EXPECT_FALSE(Input->Edit() && Input->Edit()->isVisible());
    // Stopping ends the typing, writes the text and frees the edit.
    Press({60, 35});
    ASSERT_TRUE(Input->Current());
    Input->Edit()->setText("kept");
    Input->StopInput();
    EXPECT_FALSE(Input->Current());
    EXPECT_FALSE(Input->Edit());
    EXPECT_EQ(Text("in")->GetText(), "kept");
}

TEST_F(PreviewTextInputTest, HoverAndPressStatesKeepWorkingOverTheEdit)
{
    TWireTextComponent* in = Text("in");
    in->SetMultilineText("typed");
    const TAlphaColor normal = in->TextColor();
    const auto addState = [&](const QString& AType, TAlphaColor AColour) {
        auto s = std::make_unique<TWireComState>(QStringLiteral("TextColor"), AType);
        s->SetIsChecked(true);
        s->SetValue(QVariant::fromValue(AColour));
        in->States()->UpdateItem(s.get());
        in->SaveStateOldValues();
    };
    addState(kStateMouseDown, 0xFFFF0000);
    Press({60, 35});
    QLineEdit* edit = Input->Edit();
    ASSERT_TRUE(edit && edit->isVisible());
    const auto shownColour = [&] { return edit->palette().color(QPalette::Text).rgba(); };

    // Pressing on the edit puts the component into its pressed look; releasing takes it out.
    QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(in->TextColor(), 0xFFFF0000u);
    EXPECT_EQ(shownColour(), 0xFFFF0000u) << "the edit takes the pressed colours";
    QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(in->TextColor(), normal);
    EXPECT_EQ(shownColour(), normal);
    EXPECT_TRUE(edit->isVisible()) << "typing goes on";

    // The pointer over the edit shows the hover look; leaving ends the typing and the look.
    addState(kStateMouseOver, 0xFF0000FF);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(edit, &enter);
    EXPECT_EQ(in->TextColor(), 0xFF0000FFu);
    EXPECT_EQ(shownColour(), 0xFF0000FFu);
    QTest::keyClicks(edit, "!");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(edit, &leave);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(in->TextColor(), normal);
    EXPECT_EQ(in->MultilineText(), "typed!") << "the typed text is kept";
}

// The canvas going while the user types (the preview window closed): the edit goes with
// the canvas, and the input manager, which watches the edit, does not look at it while it
// is being destroyed; stopping afterwards and typing on a new canvas work.
TEST_F(PreviewTextInputTest, TheCanvasGoingWhileTypingTakesTheEditWithIt)
{
    Press({60, 35});
    QPointer<QLineEdit> edit = Input->Edit();
    ASSERT_TRUE(edit && edit->isVisible());
    QTest::keyClicks(edit, "abc");
    Area.reset();
    Worker = nullptr;
    EXPECT_FALSE(edit);
    EXPECT_FALSE(Input->Edit());
    EXPECT_FALSE(Input->Current());
    Input->StopInput();

    // A new canvas of the same page: a press there opens a new edit.
    MakeCanvas();
    LoadControls(PreviewCtl("in", "TextInput", 20, 20, 160, 30, 0));
    TWireComList all;
    Worker->GetRootGroup()->GetAllChildComs(all);
    for (TWireComponent* c : all)
        c->SetIsPreview(false);
    Worker->SetIsPreview(true);
    Press({60, 35});
    ASSERT_TRUE(Input->Edit() && Input->Edit()->isVisible());
    QTest::keyClicks(Input->Edit(), "new");
    Press({600, 500});
    EXPECT_EQ(Text("in")->GetText(), "new");
}

} // namespace
