// Number edits: the model's verification order, typing, commits and focus rules.
#include <gtest/gtest.h>

#include "Libs/KvComs/KvNumbers.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

TEST(NumberModel, VerificationTable)
{
    struct Step {
        QString input;
        QString text;
        bool valid;
    };
    // The steps of a case run in order on one model, because each result may depend on the text
    // accepted before it.
    struct Case {
        const char* name;
        TNumberKind kind;
        int min, max, def;
        bool allowEmpty;
        QList<Step> steps;
    };
    // The flag is false for the first input of a fresh model, even a good one, and whenever the
    // model puts in a bound or the default. It is true for a later good input and also when the
    // last accepted text is restored: "abc" after "20" gives "20" and true.
    const Case cases[] = {
        {"first input has no accepted value yet", TNumberKind::Integer, 0, 100, 7, false,
         {{"42", "42", false}, {"43", "43", true}}},
        {"clamped above and below", TNumberKind::Integer, 0, 100, 0, false,
         {{"50", "50", false}, {"150", "100", false}, {"-5", "0", false}, {"60", "60", true}}},
        {"not a number falls back to the last accepted value", TNumberKind::Integer, 0, 100, 0, false,
         {{"5", "5", false}, {"20", "20", true}, {"abc", "20", true}}},
        {"no range check with equal bounds", TNumberKind::Integer, 0, 0, 0, false,
         {{"1", "1", false}, {"-900", "-900", true}}},
        {"empty not allowed gives the default", TNumberKind::Integer, 0, 100, 9, false, {{"", "9", false}}},
        {"empty allowed keeps the previous text", TNumberKind::Integer, 0, 100, 9, true,
         {{"3", "3", false}, {"", "3", true}}},
        {"float in the fixed format", TNumberKind::Float, 0, 100, 0, false,
         {{"1.50", "1.5", false}, {"2.25", "2.25", true}, {"x", "2.25", true}, {"250.5", "100", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNumberModel m;
        m.NumberType = c.kind;
        m.MinValue = c.min;
        m.MaxValue = c.max;
        m.DefaultValue = c.def;
        m.IsAllowEmpty = c.allowEmpty;
        QList<bool> reported;
        // Verified is raised once per Verify call, whatever the outcome, so the number of reports
        // must equal the number of steps.
        QObject::connect(&m, &TNumberModel::Verified, &m, [&](TNumberModel*, bool v) { reported << v; });
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.input.toStdString());
            EXPECT_EQ(m.Verify(s.input), s.valid);
            EXPECT_EQ(m.Text(), s.text);
        }
        EXPECT_EQ(reported.size(), c.steps.size());
    }
}

TEST(NumberModel, ValueFallsBackToTheLastAcceptedTextThenTheDefault)
{
    TNumberModel m;
    m.DefaultValue = 12;
    // Nothing has been verified yet, so both readings give the default of 12. After the two inputs
    // below the latest accepted text, 31, takes precedence over it.
    EXPECT_EQ(m.Value(), 12);
    EXPECT_FLOAT_EQ(m.FloatValue(), 12.0f);
    m.MaxValue = 100;
    m.Verify("30");
    m.Verify("31");
    EXPECT_EQ(m.Value(), 31);
}

TEST(NumberEdit, AllowedCharactersByKindAndMinimum)
{
    struct Case {
        bool combo;
        TNumberKind kind;
        int min;
        const char* chars;
    };
    // The point is offered for floats only. The minus sign depends on a negative minimum, except
    // in the plain integer edit, which keeps it with a minimum of 0 as well. The combo drops it
    // there.
    const Case cases[] = {
        {false, TNumberKind::Integer, -1, "-0123456789"}, {false, TNumberKind::Integer, 0, "-0123456789"},
        {false, TNumberKind::Float, -1, "-.0123456789"},  {false, TNumberKind::Float, 0, ".0123456789"},
        {true, TNumberKind::Integer, -1, "-0123456789"},  {true, TNumberKind::Integer, 0, "0123456789"},
        {true, TNumberKind::Float, -1, "-.0123456789"},   {true, TNumberKind::Float, 0, ".0123456789"},
    };
    for (const Case& c : cases) {
        TNumberEdit e;
        TNumberComboEdit ce;
        // Both classes share TNumberEditCore, and the casts give the two branches one common type
        // so that a single loop body serves both.
        TNumberEditCore& core = c.combo ? static_cast<TNumberEditCore&>(ce) : static_cast<TNumberEditCore&>(e);
        // The minimum must be set before the kind, because SetNumberType is what works out the
        // allowed characters.
        core.Model.MinValue = c.min;
        core.SetNumberType(c.kind);
        EXPECT_EQ(core.AllowedChars(), QString(c.chars));
    }
    // A later minimum leaves the characters until the kind is set again.
    TNumberEdit e;
    e.SetNumberType(TNumberKind::Float);
    e.Model.MinValue = -5;
    EXPECT_EQ(e.AllowedChars(), ".0123456789");
}

TEST(NumberEdit, TypingAndEnterCommitWithCorrection)
{
    TNumberEdit e;
    e.show();
    QList<bool> reports;
    QObject::connect(&e.Model, &TNumberModel::Verified, &e, [&](TNumberModel*, bool v) { reports << v; });
    QSignalSpy change(&e, &TNumberEdit::Change);
    // Sets by hand the fallback text that gaining the focus would otherwise record.
    e.Model.SetOldText("0");
    // The letters are dropped one by one, leaving 150. Return then verifies it: it exceeds the
    // maximum of 100, which is not set here and so is the model's own, and the corrected input is
    // reported as false.
    QTest::keyClicks(&e, "1a5x0");
    EXPECT_EQ(e.text(), "150") << "letters are refused";
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(e.text(), "100");
    EXPECT_FALSE(reports.last());
    // Covers the typing and Return together, so the keystrokes alone raise no Change.
    EXPECT_EQ(change.count(), 1);
    e.clear();
    QTest::keyClicks(&e, "42");
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(e.text(), "42");
    EXPECT_TRUE(reports.last());
    EXPECT_EQ(e.Value(), 42);
}

TEST(NumberEdit, EmptyInputDependsOnAllowEmpty)
{
    for (bool allow : {false, true}) {
        TNumberEdit e;
        e.Model.DefaultValue = 5;
        e.Model.IsAllowEmpty = allow;
        bool last = false;
        QObject::connect(&e.Model, &TNumberModel::Verified, &e, [&](TNumberModel*, bool v) { last = v; });
        // SetText verifies its input, unlike Qt's setText. An empty text becomes the default 5 and
        // is reported false, or, when allowed, stays empty in the box and is reported true.
        e.SetText("");
        EXPECT_EQ(e.text(), allow ? "" : "5");
        EXPECT_EQ(last, allow);
    }
}

TEST(NumberEdit, LeavingWithoutAcceptExitRaisesNoChangeUntilEnteredAgain)
{
    QWidget host;
    auto* e = new TNumberEdit(&host);
    auto* other = new QLineEdit(&host);
    other->move(0, 40);
    host.show();
    // Focus events only reach widgets of the active window, so the test cannot go on before the
    // host is active.
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    e->IsAcceptExit = false;
    QSignalSpy change(e, &TNumberEdit::Change);
    e->setFocus();
    QTest::keyClicks(e, "12");
    // Leaving the box would be a commit, but with IsAcceptExit off it raises nothing.
    other->setFocus();
    EXPECT_EQ(change.count(), 0);
    // Entering the box again makes commits possible, and Return then raises exactly one Change for
    // the new text.
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, "13");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(change.count(), 1);
}

TEST(NumberEdit, FocusReadsTheLastGoodValueInTheBoxKind)
{
    // A float box keeps its fraction as the fallback instead of dropping to 0.
    QWidget host;
    auto* e = new TNumberEdit(&host);
    e->SetNumberType(TNumberKind::Float);
    // Qt's setText only puts the text in. The model takes it as its fallback when the box gains
    // the focus, read as a float because the kind was set first.
    e->setText("2.5");
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    e->setFocus();
    EXPECT_EQ(e->Model.OldText(), "2.5");
    e->selectAll();
    // Points pass the character filter of a float box, but two of them are no number, so Return
    // brings back the recorded 2.5.
    QTest::keyClicks(e, "..");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(e->text(), "2.5");
    EXPECT_FLOAT_EQ(e->FloatValue(), 2.5f);
}

TEST(NumberComboEdit, WheelMovesTheIndexWithinTheList)
{
    TNumberComboEdit ce;
    auto wheel = [&](int dy) {
        QWheelEvent ev(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(&ce, &ev);
    };
    // An empty list has no index to move to, so it stays at -1.
    wheel(-120);
    EXPECT_EQ(ce.currentIndex(), -1);
    ce.addItems({"1", "2", "3"});
    ce.setCurrentIndex(2);
    // Turning the wheel up moves towards the end of the list. At the last index, 2, it has no
    // effect and does not wrap round, while turning it down goes back to 1.
    wheel(120);
    EXPECT_EQ(ce.currentIndex(), 2);
    wheel(-120);
    EXPECT_EQ(ce.currentIndex(), 1);
}

TEST(NumberComboEdit, ClosingTheListCommits)
{
    TNumberComboEdit ce;
    ce.Model.SetOldText("0");
    QSignalSpy change(&ce, &TNumberComboEdit::Change);
    ce.lineEdit()->setText("300");
    // Closing the list verifies the edit text just as Return does, also when the list was never
    // opened: 300 is brought down to 100 and raises one Change.
    ce.hidePopup();
    EXPECT_EQ(ce.lineEdit()->text(), "100");
    EXPECT_EQ(change.count(), 1);
}
