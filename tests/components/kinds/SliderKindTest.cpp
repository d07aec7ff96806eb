// The horizontal and vertical sliders: sizes, thumb drawing, stored keys, drawing on a worker
// thread, and pressing and dragging the thumb in the preview.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "Libs/KvComs/URootUI.h"
#include "components/kinds/UWireSliders.h"

#include <gtest/gtest.h>

namespace {
// Adds one shortcut to the shared fixture, so that the tests below can set a slider by its plain
// value.
class SliderKindFixture : public KindFixture {
protected:
    static void SetProgress(TWireSliderEx* ASlider, float AValue)
    {
        // The range is built with the step of 10 that a new slider has, so only the value changes.
        // Values outside 0 to 100 are passed on unaltered, which the creation test uses to check
        // that the slider itself turns them down.
        TRange r(AValue, 0, 100, 10);
        ASlider->SetProgress(&r);
    }
};

// Columns (or rows) of the image holding a pixel of the colour.
QList<int> ColoredLines(const QImage& AImage, QRgb AColor, bool AColumns)
{
    // Filled in ascending order, so front() and back() are the first and last line of the coloured
    // area and their difference is its extent. The match is exact: blended edge pixels do not
    // count, which is why callers allow about a pixel of slack.
    QList<int> lines;
    const int outer = AColumns ? AImage.width() : AImage.height();
    const int inner = AColumns ? AImage.height() : AImage.width();
    for (int a = 0; a < outer; ++a)
        for (int b = 0; b < inner; ++b)
            if (AImage.pixel(AColumns ? a : b, AColumns ? b : a) == AColor) {
                // Each line is listed once, however many of its pixels match, so the size of the
                // list is a count of lines.
                lines << a;
                break;
            }
    return lines;
}

TEST_F(SliderKindFixture, CreatedWithTheirSizesAndDefaults)
{
    for (const char* id : {"HSlider", "VSlider"})
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(id))) << id;
    auto* h = AddKind<TWireHSliderEx>("HSlider");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Size(), QSizeF(200, 14));
    EXPECT_EQ(h->MinSize(), QSizeF(50, 14));
    // A slider can be resized along its length only, which matches the minimum sizes: 50 along the
    // track, while the 14 across it equals the created size.
    EXPECT_EQ(h->SizeModes(), TComSizeModes(TDirection::SmHori));
    auto* v = AddKind<TWireVSliderEx>("VSlider");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Size(), QSizeF(14, 200));
    EXPECT_EQ(v->MinSize(), QSizeF(14, 50));
    EXPECT_EQ(v->SizeModes(), TComSizeModes(TDirection::SmVert));
    // The casts give both elements the same base type, which the braced list needs to deduce its
    // own.
    for (TWireSliderEx* s : {static_cast<TWireSliderEx*>(h), static_cast<TWireSliderEx*>(v)}) {
        EXPECT_EQ(s->Progress()->Value(), 30);
        EXPECT_EQ(s->Progress()->Frequency(), 10);
        EXPECT_EQ(s->TrackColor(), 0xFF666666u);
        EXPECT_EQ(s->SliderColor(), 0xFF666666u);
        EXPECT_EQ(s->SliderShapeType(), TWireSliderEx::SIncisive);
        EXPECT_EQ(s->Status(), TWireComStatus2::WsEnabled);
        // Values outside 0 to 100 change nothing.
        for (float bad : {-1.f, 100.5f, 1e9f, std::nanf("")})
            SetProgress(s, bad);
        // Still the created value, so bad values are neither stored nor pulled to the nearest end,
        // which would have given 0 or 100. The not-a-number case is the delicate one, because it
        // compares false against both limits.
        EXPECT_EQ(s->Progress()->Value(), 30);
    }
}

TEST_F(SliderKindFixture, ThumbsStandWhereTheirValueSays)
{
    auto* h = AddKind<TWireHSliderEx>("HSlider");
    // Thumb and track get different pure colours, so that an exact colour match can tell them
    // apart in the image.
    h->SetSliderColor(0xFF0000FFu);
    h->SetTrackColor(0xFF00FF00u);
    // The pointed tab's tip at 4 for 0 and at 196 for 100 on a slider 200 wide.
    const struct {
        float Value;
        // The tip travels between 4 pixels from each end: 4 + 192 × value / 100 gives 4, 100 and
        // 196.
        int Tip;
    } tips[] = {{0, 4}, {50, 100}, {100, 196}};
    for (const auto& t : tips) {
        SetProgress(h, t.Value);
        const QImage img = PaintKind(h);
        // Row 8 lies just below the track's rows 6 and 7, so a blue pixel there belongs to the
        // thumb.
        EXPECT_EQ(img.pixel(t.Tip, 8), 0xFF0000FFu) << t.Value;
        const QList<int> columns = ColoredLines(img, 0xFF0000FFu, true);
        ASSERT_FALSE(columns.isEmpty());
        // The middle of the first and last blue column has to be the tip, so the tab is
        // symmetrical around its value; the next check keeps it to at most 9 columns.
        EXPECT_NEAR((columns.front() + columns.back()) / 2.0, t.Tip, 1) << t.Value;
        EXPECT_LE(columns.back() - columns.front(), 8) << t.Value;
    }
    // Round and square thumbs are as wide as the slider is high.
    for (auto shape : {TWireSliderEx::SCircle, TWireSliderEx::SSquare}) {
        h->SetSliderShapeType(shape);
        // At 100 the thumb touches the right end, so with a width of 14 it starts at column 200 -
        // 14 = 186. The checks allow one column less at each edge for blended pixels.
        SetProgress(h, 100);
        const QList<int> columns = ColoredLines(PaintKind(h), 0xFF0000FFu, true);
        ASSERT_FALSE(columns.isEmpty());
        EXPECT_GE(columns.front(), 200 - 14 - 1) << int(shape);
        EXPECT_GE(columns.back(), 198) << int(shape);
    }
    // The track runs along the middle, 2 pixels thick.
    EXPECT_EQ(ColoredLines(PaintKind(h), 0xFF00FF00u, false), (QList<int>{6, 7}));

    // Upright: 0 at the top, 100 at the bottom; 30 is 30 % of the way down.
    auto* v = AddKind<TWireVSliderEx>("VSlider");
    v->SetSliderColor(0xFF0000FFu);
    v->SetSliderShapeType(TWireSliderEx::SSquare);
    for (float value : {0.f, 30.f, 100.f}) {
        SetProgress(v, value);
        const QList<int> rows = ColoredLines(PaintKind(v), 0xFF0000FFu, false);
        ASSERT_FALSE(rows.isEmpty());
        // The thumb travels 200 - 14 = 186 rows. A value of 30 puts its top at 55.8, and 100 puts
        // it at 186.
        EXPECT_NEAR(rows.front(), (200 - 14) * value / 100, 1) << value;
        EXPECT_EQ(rows.size(), 14) << value;
    }
    // Disabled: track and thumb in grey.
    v->SetStatus(TWireComStatus2::WsDisabled);
    const QImage grey = PaintKind(v);
    EXPECT_TRUE(ColoredLines(grey, 0xFF0000FFu, false).isEmpty());
    EXPECT_EQ(grey.pixel(6, 60), 0xFFCCCCCCu); // the track
    EXPECT_EQ(grey.pixel(7, 60), 0xFFCCCCCCu);
    // Beside the track nothing is painted, so the pixel keeps the image's transparent background.
    EXPECT_EQ(grey.pixel(3, 60), 0x00000000u);
    EXPECT_EQ(grey.pixel(3, 199), 0xFFCCCCCCu); // the thumb at 100
}

TEST_F(SliderKindFixture, KeysRoundTripAndBadValuesKeepThePreviousOnes)
{
    for (const char* id : {"HSlider", "VSlider"}) {
        // The values differ from those of a new slider (30, grey, the pointed tab, enabled), so a
        // key that is not read or written cannot pass unnoticed.
        const TKindCase c{id, TWirePlatform::WtWeb,
                          {{"progress", "70"}, {"sliderColor", "4278190335"}, {"trackColor", "4294901760"},
                           {"sliderShapeType", "SSquare"}, {"state", "WsDisabled"}},
                          {"progress", "sliderColor", "trackColor", "sliderShapeType", "state"}};
        ExpectKeysRoundTrip(c, 200);
        const struct {
            const char* Key;
            const char* Value;
        } bad[] = {{"progress", "-10"}, {"progress", "101"}, {"progress", "1e30"}, {"progress", "half"},
                   {"progress", "nan"}};
        for (const auto& b : bad) {
            SCOPED_TRACE(std::string(id) + " " + b.Key + "=" + b.Value);
            // A new slider for each bad value, so the 30 expected below is its created value and
            // cannot be left over from an earlier pass.
            auto* s = AddKind<TWireSliderEx>(id);
            TKindXml xml;
            FillKindElement(xml, {{b.Key, b.Value}}, 14);
            s->XMLToProperty(xml.Node);
            EXPECT_EQ(s->Progress()->Value(), 30);
            // The image is not examined; the call shows that the slider can still be drawn after
            // reading a bad value.
            PaintKind(s);
        }
        // An unknown name reads as the first value.
        auto* s = AddKind<TWireSliderEx>(id);
        TKindXml xml;
        FillKindElement(xml, {{"sliderShapeType", "STriangle"}, {"state", "WsHalf"}}, 14);
        s->XMLToProperty(xml.Node);
        // Names behave differently from progress: the bad name does not keep the created pointed
        // tab but turns it into the round thumb, the first value of the type.
        EXPECT_EQ(s->SliderShapeType(), TWireSliderEx::SCircle);
        EXPECT_EQ(s->Status(), TWireComStatus2::WsEnabled);
    }
}

// Both kinds loaded from a page and painted on a worker thread, as quick previews do.
TEST(SliderPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    // The third slider has no progress key and so stays at 30, with its tab around 4 + 0.3 × 192 =
    // 61.6. The second is 20 high instead of 14, which makes its round thumb 20 wide and puts its
    // centre 10 pixels in.
    const char* page = R"X(<controls>
      <control controlID="H" controlTypeID="HSlider" x="10" y="10" w="200" h="14" zOrder="0">
        <progress>50</progress><sliderColor>4278190335</sliderColor><trackColor>4294901760</trackColor></control>
      <control controlID="C" controlTypeID="HSlider" x="10" y="40" w="200" h="20" zOrder="1">
        <progress>0</progress><sliderShapeType>SCircle</sliderShapeType><sliderColor>4278190335</sliderColor></control>
      <control controlID="D" controlTypeID="HSlider" x="10" y="80" w="200" h="14" zOrder="2">
        <state>WsDisabled</state><sliderColor>4278190335</sliderColor><trackColor>4294901760</trackColor></control>
      <control controlID="V" controlTypeID="VSlider" x="240" y="10" w="14" h="200" zOrder="3">
        <progress>100</progress><sliderShapeType>SSquare</sliderShapeType><sliderColor>4278190335</sliderColor>
        <trackColor>4294901760</trackColor></control>
    </controls>)X";
    for (const TKindTestPlatform& platform : KindTestPlatforms) {
        SCOPED_TRACE(platform.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, platform.Platform, QSize(280, 230), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/sliders-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(platform.Name)));
        // Coordinates are written as the control's position plus an offset inside it. Thumb probes
        // on the 14-high sliders use row 9, below the track's rows 6 and 7, so that they cannot
        // hit the track by mistake.
        ExpectPixelProbes(img, {
            {10 + 100, 10 + 9, Qt::blue, "the pointed tab at 50"},
            {10 + 30, 10 + 7, Qt::red, "the track left of it"},
            {10 + 170, 10 + 6, Qt::red, "the track right of it"},
            {10 + 30, 10 + 2, Qt::white, "above the track"},
            {10 + 10, 40 + 10, Qt::blue, "the round thumb at 0"},
            {10 + 60, 80 + 7, QColor(0xCC, 0xCC, 0xCC), "a disabled track"},
            {10 + 64, 80 + 9, QColor(0xCC, 0xCC, 0xCC), "a disabled thumb"},
            {240 + 3, 10 + 195, Qt::blue, "the square thumb at the bottom"},
            {240 + 7, 10 + 100, Qt::red, "the upright track"},
            {240 + 2, 10 + 100, Qt::white, "beside the upright track"},
        });
    }
}

TEST_F(SliderKindFixture, APressMovesTheThumbAndADragFollowsThePointerBeyondTheEnds)
{
    RootUI(); // the manager whose flag stops the preview scrolling during a drag
    KindPreviewPage page(TWirePlatform::WtWeb);
    auto* h = AddKind<TWireHSliderEx>("HSlider", &page);
    h->SetPoisition(100, 100);
    h->SetSliderColor(0xFF0000FFu);
    auto* v = AddKind<TWireVSliderEx>("VSlider", &page);
    v->SetPoisition(400, 100);
    auto* off = AddKind<TWireHSliderEx>("HSlider", &page);
    off->SetPoisition(100, 300);
    off->SetStatus(TWireComStatus2::WsDisabled);
    // Started once the three sliders are placed and the third is disabled, so the preview begins
    // with their final state.
    page.StartPreview();
    QWidget* port = page.View.viewport();
    // Mouse events need viewport coordinates, while the positions here are scene coordinates, so
    // each point is converted at the moment it is used.
    auto at = [&](double x, double y) { return page.View.mapFromScene(QPointF(x, y)); };

    // Press at 96 of 196: the value is taken from the press, and dragging starts.
    MovePointer(port, at(100 + 96, 107));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at(100 + 96, 107));
    EXPECT_TRUE(h->IsDragging());
    EXPECT_TRUE(TRootUI::Manager()->StopScrollWhenDrag);
    // The press divides by 196: 96 / 196 is 48.98. The drag back to the same x further down
    // divides by 192 and gives exactly 50, and the tolerance of 0.01 keeps the two scales apart.
    EXPECT_NEAR(h->Progress()->Value(), 96.0 / 196 * 100, 0.01);
    // Dragged past the right end, then far to the left and below the slider.
    QTest::mouseMove(port, at(100 + 400, 120));
    EXPECT_EQ(h->Progress()->Value(), 100);
    // The pointer is now 46 pixels below the slider's lower edge. The drag keeps following it, and
    // only its x position counts.
    QTest::mouseMove(port, at(100 + 96, 160));
    EXPECT_NEAR(h->Progress()->Value(), 96.0 / 192 * 100, 0.01);
    QTest::mouseMove(port, at(20, 160));
    EXPECT_EQ(h->Progress()->Value(), 0);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at(20, 160));
    EXPECT_FALSE(h->IsDragging());
    // The flag is shared by the whole preview, so the release has to clear it again or scrolling
    // would stay blocked after the drag.
    EXPECT_FALSE(TRootUI::Manager()->StopScrollWhenDrag);
    // After the release moves change nothing.
    MovePointer(port, at(100 + 150, 107));
    EXPECT_EQ(h->Progress()->Value(), 0);
    const QImage img = PaintKind(h);
    img.save(QStringLiteral("%1/slider-preview.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    // At 0 the tip of the tab is at column 4, and row 9 is clear of the track.
    EXPECT_EQ(img.pixel(4, 9), 0xFF0000FFu);

    // Upright: a press near the top is 0, a drag below the bottom 100.
    MovePointer(port, at(407, 102));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at(407, 102));
    EXPECT_EQ(v->Progress()->Value(), 0);
    QTest::mouseMove(port, at(407, 100 + 150));
    // Measured from the lower end: the pointer is 50 above the bottom edge, so the value is 50 /
    // 192 = 26.04 short of 100, about 73.96.
    EXPECT_NEAR(v->Progress()->Value(), 100 - 50.0 / 192 * 100, 0.01);
    // Far below the slider and also to the right of it, so both the limit at 100 and the
    // indifference to sideways movement are covered.
    QTest::mouseMove(port, at(420, 500));
    EXPECT_EQ(v->Progress()->Value(), 100);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at(420, 500));
    EXPECT_FALSE(v->IsDragging());

    // A disabled slider neither moves nor starts a drag.
    page.ClickAt(QPointF(100 + 150, 307));
    // The click lands three quarters along the slider, where an enabled one would have jumped to
    // about 76; the created value of 30 shows that it was ignored.
    EXPECT_EQ(off->Progress()->Value(), 30);
    EXPECT_FALSE(off->IsDragging());
}

} // namespace
