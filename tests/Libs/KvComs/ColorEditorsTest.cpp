// Colour box, hexadecimal field, opacity and angle editors, gradient editor, HSL panel.
#include <gtest/gtest.h>

#include "Libs/KvComs/KvColorEditors.h"

#include <QApplication>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

// Three digits are doubled one by one, so f0a becomes FF 00 AA. From four digits on, pairs are
// read from the left: 12345 gives 12 and 34, the odd 5 is dropped and blue stays 0. One or two
// digits give black, and digits after the sixth are ignored.
TEST(ColorEdit, HexTextTable)
{
    const std::pair<const char*, TColorRef> cases[] = {
        {"f0a", RGBColor(0xFF, 0x00, 0xAA)}, {"12345", RGBColor(0x12, 0x34, 0x00)}, {"1234", RGBColor(0x12, 0x34, 0x00)},
        {"1", 0},                            {"12", 0},                              {"A1B2C3", RGBColor(0xA1, 0xB2, 0xC3)},
        {"A1B2C3FF", RGBColor(0xA1, 0xB2, 0xC3)},
    };
    for (const auto& [text, color] : cases)
        EXPECT_EQ(TColorEdit::ParseHexColor(text), color) << text;
    TColorEdit e;
    // The top byte is the opacity, 0x80 here, and the field leaves it out of its text.
    e.SetColor(0x80A1B2C3);
    EXPECT_EQ(e.text(), "A1B2C3");
}

TEST(ColorEdit, ReturnCommitsOtherKeysPreview)
{
    TColorEdit e;
    QSignalSpy committed(&e, &TColorEdit::ColorChanged);
    QSignalSpy preview(&e, &TColorEdit::TestColorChanged);
    QTest::keyClicks(&e, "f0aZ");
    EXPECT_EQ(e.text(), "f0a") << "only hexadecimal digits are taken";
    // The refused Z counts too: a preview follows the key press, not a change of the text.
    EXPECT_EQ(preview.count(), 4);
    QTest::keyClick(&e, Qt::Key_Return);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.first().at(1).value<TColorRef>(), RGBColor(0xFF, 0x00, 0xAA));
    // The field holds no opacity, so it sends -1 in that place instead of a fraction from 0 to 1.
    EXPECT_FLOAT_EQ(committed.first().at(2).toFloat(), -1);
    // Leaving commits typed text only.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // The event is sent by hand, so the test does not depend on real keyboard focus. Return has
    // already committed the text, which leaves nothing to commit here; the "b" typed next makes
    // the second leave count.
    QApplication::sendEvent(&e, &out);
    EXPECT_EQ(committed.count(), 1);
    QTest::keyClicks(&e, "b");
    QApplication::sendEvent(&e, &out);
    EXPECT_EQ(committed.count(), 2);
}

TEST(AlphaEdit, TextIsRewrittenCanonically)
{
    // Too large a value is capped at 100 and leading zeros go. The signal carries a fraction, so
    // 50 is reported as 0.5.
    const std::pair<const char*, const char*> cases[] = {{"150", "100"}, {"007", "7"}, {"50", "50"}};
    for (const auto& [typed, shown] : cases) {
        TAlphaEdit e;
        QSignalSpy spy(&e, &TAlphaEdit::AlphaTextChanged);
        e.setText(typed);
        QTest::keyClick(&e, Qt::Key_Return);
        EXPECT_EQ(e.text(), shown);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_FLOAT_EQ(spy.first().first().toFloat(), QString(shown).toFloat() / 100);
    }
    TAlphaEdit e;
    e.setText("5");
    e.setCursorPosition(1);
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.text(), "0") << "an emptied field shows 0";
}

TEST(AngleEdit, CutAndClamped)
{
    // An empty field commits 0, and both 361 and 4000 end at 360. Rewriting the text to the final
    // value must not cause a second report, hence the count of one.
    const std::pair<const char*, int> cases[] = {{"4000", 360}, {"90", 90}, {"", 0}, {"361", 360}};
    for (const auto& [typed, value] : cases) {
        TAngleEdit e;
        QSignalSpy spy(&e, &TAngleEdit::AngleTextChanged);
        e.setText(typed);
        QTest::keyClick(&e, Qt::Key_Return);
        EXPECT_EQ(e.GetValue(), value) << typed;
        EXPECT_EQ(e.text(), QString::number(value));
        EXPECT_EQ(spy.count(), 1);
    }
}

TEST(AlphaWorker, SliderAndFieldReport)
{
    TAlphaWorker w;
    QSignalSpy changed(&w, &TAlphaWorker::Changed);
    QSignalSpy changing(&w, &TAlphaWorker::Changing);
    w.SetValue(0.4f);
    EXPECT_EQ(w.AlphaEdit()->text(), "40");
    EXPECT_EQ(changed.count(), 0) << "a value set by the owner is not reported back";
    // Holding the slider down imitates a drag. Moves made meanwhile go out through Changing, and
    // the release sends the final value once through Changed.
    w.TrackBar()->setSliderDown(true);
    w.TrackBar()->setSliderPosition(70);
    EXPECT_EQ(w.AlphaEdit()->text(), "70");
    ASSERT_EQ(changing.count(), 1);
    EXPECT_FLOAT_EQ(changing.first().at(1).toFloat(), 0.7f);
    w.TrackBar()->setSliderDown(false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FLOAT_EQ(changed.first().at(1).toFloat(), 0.7f);
    w.AlphaEdit()->setText("25");
    // The field and the slider mirror each other: a committed 25 moves the slider to 25 and
    // reports 0.25 through the same Changed signal.
    QTest::keyClick(w.AlphaEdit(), Qt::Key_Return);
    EXPECT_EQ(w.TrackBar()->value(), 25);
    EXPECT_FLOAT_EQ(changed.last().at(1).toFloat(), 0.25f);
}

TEST(ColorBox, CheckerboardOnlyForTranslucentColours)
{
    TKvColorBox box;
    box.resize(40, 40);
    box.SetColor(0xFF0000FF);
    QImage opaque = box.grab().toImage();
    // Two points far enough apart to meet different tiles are both plain blue, so an opaque colour
    // hides the pattern completely.
    EXPECT_EQ(QColor(opaque.pixel(2, 2)), QColor(Qt::blue));
    EXPECT_EQ(QColor(opaque.pixel(7, 7)), QColor(Qt::blue));
    box.SetColor(0x800000FF);
    QImage half = box.grab().toImage();
    // White and grey tiles show through the half-transparent blue.
    EXPECT_NE(QColor(half.pixel(2, 2)), QColor(half.pixel(7, 2)));
}

TEST(ColorBox, AreasAndArrow)
{
    TKvColorBox box;
    box.resize(60, 22);
    EXPECT_EQ(box.ColorArea(), QRectF(0, 0, 60, 22));
    box.SetShowArrow(true);
    // The arrow takes 22 of the 60 pixels, so the colour ends at x = 38. These rectangles are
    // built from two corner points, while the four-number form used elsewhere in this test gives
    // width and height.
    EXPECT_EQ(box.ColorArea(), QRectF(QPointF(0, 0), QPointF(38, 22)));
    box.SetBoxStyle(TKvColorBoxInnerStyle::isInner);
    // The inner style moves the edges in by 4, except the one beside the arrow, which stays at 38.
    // Without the arrow the area is 60 - 8 = 52 wide and 22 - 8 = 14 high.
    EXPECT_EQ(box.ColorArea(), QRectF(QPointF(4, 4), QPointF(38, 18)));
    // The triangle points down: 8 wide at y = 8, with its tip at (50, 14), inside the strip from
    // 38 to 60.
    EXPECT_EQ(box.ArrowTriangle(), QPolygonF({QPointF(46, 8), QPointF(54, 8), QPointF(50, 14)}));
    box.SetShowArrow(false);
    EXPECT_EQ(box.ColorArea(), QRectF(4, 4, 52, 14));
}

TEST(GradientWorker, SelectedStopDecidesTheColour)
{
    TGradientWorker w;
    TFillGradient g;
    g.Color = 0xFF111111;
    g.Color1 = 0xFF222222;
    g.Angle = 45;
    w.SetGradient(g);
    EXPECT_EQ(w.AngleEdit()->text(), "45");
    EXPECT_TRUE(w.IsStartPointSelected());
    EXPECT_EQ(w.GradientColor(), 0xFF111111u);
    QSignalSpy select(&w, &TGradientWorker::SelectChanged);
    // The press goes to the marker widget itself, since the markers are what selects a stop. The
    // start stop is selected until then.
    QTest::mousePress(w.Tracker()->StopPoint(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(select.count(), 1);
    EXPECT_TRUE(w.IsStopPointSelected());
    EXPECT_FALSE(w.IsStartPointSelected());
    EXPECT_EQ(w.GradientColor(), 0xFF222222u);
    // The colour is written to the selected stop, so Color1 changes while Color keeps its value.
    w.SetGradientColor(0xFF333333);
    EXPECT_EQ(w.Gradient().Color1, 0xFF333333u);
    EXPECT_EQ(w.Gradient().Color, 0xFF111111u);
    // Selecting the selected stop again reports nothing.
    QTest::mousePress(w.Tracker()->StopPoint(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(select.count(), 1);
    QSignalSpy angle(&w, &TGradientWorker::AngleChanged);
    w.AngleEdit()->setText("90");
    QTest::keyClick(w.AngleEdit(), Qt::Key_Return);
    EXPECT_EQ(w.Gradient().Angle, 90);
    EXPECT_EQ(angle.count(), 1);
}

TEST(GradientTracker, MarkersSitUnderTheBarEnds)
{
    TGradientTracker t;
    t.resize(200, 36);
    t.show();
    EXPECT_EQ(t.ColorBox()->geometry(), QRect(0, 0, 200, 22));
    // A marker is centred on its end of the bar, so half of the start marker lies at negative x.
    // The bar takes the top 22 of the 36 pixels and the markers hang below it.
    EXPECT_EQ(t.StartPoint()->x() + t.StartPoint()->width() / 2, 0);
    EXPECT_EQ(t.StopPoint()->x() + t.StopPoint()->width() / 2, 200);
    EXPECT_EQ(t.StartPoint()->y(), 22);
}

TEST(AdvColorPanel, SetColorReportsOnlyChanges)
{
    TAdvColorPanel panel;
    QSignalSpy changing(&panel, &TAdvColorPanel::Changing);
    // The first call differs from the panel's starting colour and is reported once; repeating the
    // same colour is silent.
    panel.SetColor(0xFFFF0000);
    EXPECT_EQ(changing.count(), 1);
    EXPECT_EQ(panel.GetColor(), 0xFFFF0000u);
    panel.SetColor(0xFFFF0000);
    EXPECT_EQ(changing.count(), 1);
    QSignalSpy changed(&panel, &TAdvColorPanel::Changed);
    // A full press and release in the quad must end in a single Changed, not one for each half of
    // the click.
    QTest::mouseClick(panel.Quad(), Qt::LeftButton, {}, QPoint(229, 63));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.first().at(1).toBool());
}
