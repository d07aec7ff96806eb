// The image carousel and its image background items: the new carousel's look, the
// indicator geometry, the stored keys, applying a list of pictures, the switch commands,
// auto play, jumps and swipes in preview, and pages painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireImageCarousel.h"
#include "components/kinds/UWireStackPanels.h"
#include "Tavren/UWireNotices.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A picture file of one colour (or three bands left to right) written into the folder.
QString WritePicture(TKindTempFiles& AFiles, const QString& AName, const QSize& ASize, QList<QColor> ABands)
{
    // The image starts with undefined pixels, so the bands must cover all of it. The band width is
    // an integer division, and the last band takes what is left: 300 pixels and three colours give
    // 100 each, while 40 and three would give 13, 13 and 14.
    QImage img(ASize, QImage::Format_ARGB32);
    const int band = ASize.width() / int(ABands.size());
    QPainter p(&img);
    for (int i = 0; i < ABands.size(); ++i)
        p.fillRect(QRect(i * band, 0, i + 1 == ABands.size() ? ASize.width() - i * band : band, ASize.height()), ABands[i]);
    // The painter is still in scope here, so it is ended by hand to have the painting finished
    // before the image is saved.
    p.end();
    const QString path = AFiles.Dir.filePath(AName);
    // QImage picks the file format from the suffix, so AName has to carry one.
    img.save(path);
    return path;
}

// Fixture for carousels on a page that is not in preview unless a test sets the flag itself.
// Pictures go into a temporary folder that lives as long as the test.
class ImageCarousels : public KindFixture {
protected:
    // Creates the carousel through the group by its kind name, as a child of AIn or of the page's
    // root. The check in here does not stop the test, so a caller still has to assert the pointer
    // before using it.
    TWireImageCarousel* Place(TWireGroup* AIn = nullptr)
    {
        TWireGroup* g = AIn ? AIn : Page.Root.get();
        auto* com = qobject_cast<TWireImageCarousel*>(g->CreateNewCom(QStringLiteral("ImageCarousel"), QPointF(20, 30), QString()));
        EXPECT_NE(com, nullptr);
        return com;
    }
    TKindTempFiles Files;
};

// A carousel on a page in preview whose switches finish at once (the player's stand-in).
class CarouselPreview : public ::testing::Test {
protected:
    // Leaves three pictures of one colour each, with the first one shown. The carousel sits at (0,
    // 0) and none of this happens in preview; a test enters preview through Start, after any
    // settings of its own.
    void SetUp() override
    {
        EnsureKindEnvironment();
        // Replaces whatever would play an interaction: it notes the event name, counts the
        // commands and reports the end at once. The callback captures this fixture, so it must be
        // taken out again before the fixture goes.
        SetInteractionStarter([this](const QString& AEvent, TWireComponent* ASource, TInteractiveBehaviour* ABehaviour,
                                     TWireComponent*) {
            Started << AEvent;
            // Set back on each start, so Commands tells about the latest switch and is not a
            // running total.
            Commands = 0;
            if (ABehaviour)
                for (const auto& t : ABehaviour->FTargetItems)
                    Commands += int(t->FCommandItems.Items.size());
            // Finishing inside the same call lets a test read the selected index right after the
            // trigger, without running an event loop or waiting for an animation.
            ASource->doAfterInteractionFinish(false);
        });
        Carousel = qobject_cast<TWireImageCarousel*>(
            Page.Root->CreateNewCom(QStringLiteral("ImageCarousel"), QPointF(0, 0), QString()));
        ASSERT_NE(Carousel, nullptr);
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
        QStringList paths;
        for (int i = 0; i < 3; ++i)
            paths << WritePicture(Files, QStringLiteral("p%1.png").arg(i), QSize(40, 10), {colours[i]});
        Carousel->ApplyImageList(paths, false);
        // Applying a list leaves the last new item shown, index 2 here, so the start at the first
        // picture has to be set explicitly.
        Carousel->SetSelectedIndex(0);
        ASSERT_EQ(Carousel->Count(), 3);
    }
    // Runs even when SetUp stopped at an assertion, hence the null check. The preview is left
    // first and the starter removed last, so that anything started on the way out still finds a
    // starter.
    void TearDown() override
    {
        Page.Preview = false;
        if (Carousel)
            Carousel->SetIsPreview(false);
        SetInteractionStarter(nullptr);
    }
    // An assertion that fails in here only returns from this helper, so the test body goes on
    // after it.
    void Start()
    {
        Page.StartPreview();
        ASSERT_NE(Carousel->IndicatorLayer(), nullptr);
    }
    // Points are in the carousel's own coordinates, the ones that IndicatorRects, BackRect and
    // NextRect use.
    void Press(const QPointF& AAt) { Carousel->MouseDown(Qt::LeftButton, TShiftState(), float(AAt.x()), float(AAt.y())); }
    void Release(const QPointF& AAt) { Carousel->MouseUp(Qt::LeftButton, TShiftState(), float(AAt.x()), float(AAt.y())); }

    KindPreviewPage Page;
    TKindTempFiles Files;
    TWireImageCarousel* Carousel = nullptr;
    // One event name for each start, in order. An empty list proves that no switch was begun.
    QStringList Started;
    // Commands of the latest start, summed over its targets; 0 when it came without a behaviour.
    int Commands = 0;
};

// Plain calculations, called without a page or a component. Marks are 10 pixels apart and 10 from
// their edge, and the whole row is centred along that edge.
TEST(CarouselGeometry, MarksBackAndNextAreasAndPictureFitting)
{
    struct TCase {
        int Count;
        TImageSliderIndicatorDirection Direction;
        // Side of the square mark. With 16 the row of five is 5 * 16 + 4 * 10 = 120 long, so it
        // starts at (400 - 120) / 2 = 140, and its top is at 100 - 16 - 10 = 74.
        double Mark;
        QPointF First;
        // Distance from one mark to the next, the mark's side plus the gap: 10 + 10 = 20 or 16 +
        // 10 = 26. For the left and right edges it runs downwards, starting at (100 - 50) / 2 =
        // 25.
        QPointF Step;
    } cases[] = {
        // Five circles at the bottom of a 400-wide carousel: (400 - 90) / 2 = 155.
        {5, TImageSliderIndicatorDirection::sidBottom, 10, QPointF(155, 80), QPointF(20, 0)},
        {5, TImageSliderIndicatorDirection::sidBottom, 16, QPointF(140, 74), QPointF(26, 0)},
        {3, TImageSliderIndicatorDirection::sidTop, 10, QPointF(175, 10), QPointF(20, 0)},
        {3, TImageSliderIndicatorDirection::sidLeft, 10, QPointF(10, 25), QPointF(0, 20)},
        {3, TImageSliderIndicatorDirection::sidRight, 10, QPointF(380, 25), QPointF(0, 20)},
        {1, TImageSliderIndicatorDirection::sidBottom, 10, QPointF(195, 80), QPointF()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Count);
        const QList<QRectF> marks = IndicatorMarkRects(c.Count, QSizeF(400, 100), c.Direction, c.Mark);
        ASSERT_EQ(marks.size(), c.Count);
        EXPECT_EQ(marks.first(), QRectF(c.First, QSizeF(c.Mark, c.Mark)));
        // A single mark has no second one to measure against, and reading marks[1] would run past
        // the end of the list.
        if (c.Count > 1) {
            EXPECT_EQ(marks[1].topLeft() - marks[0].topLeft(), c.Step);
        }
    }
    // Both areas are 48 square and centred in the height, (100 - 48) / 2 = 26. The next area ends
    // at the right edge, so it begins at 400 - 48 = 352.
    EXPECT_EQ(IndicatorBackRect(QSizeF(400, 100)), QRectF(0, 26, 48, 48));
    EXPECT_EQ(IndicatorNextRect(QSizeF(400, 100)), QRectF(352, 26, 48, 48));
    // The slider keeps its own 16-pixel marks on whole pixels.
    EXPECT_EQ(TSliderIndicator::MarkRects(3, QSizeF(401, 100), TImageSliderIndicatorDirection::sidBottom).first(),
              QRectF(166, 74, 16, 16)); // (401 - 68) / 2 = 166.5, cut

    // Cropping to fill: the larger ratio, centred.
    EXPECT_EQ(CarouselAutoFitSource(QSizeF(100, 100), QSizeF(300, 100)), QRectF(100, 0, 100, 100));
    // The carousel's size comes first, then the picture's. The ratios are 400 / 200 = 2 and 100 /
    // 200 = 0.5; taking 2 leaves 200 x 50 of the picture visible, starting at (200 - 50) / 2 = 75.
    EXPECT_EQ(CarouselAutoFitSource(QSizeF(400, 100), QSizeF(200, 200)), QRectF(0, 75, 200, 50));
    // Shrinking to the page: never enlarged; 2000 x 1000 into 375 x 667 gives 375 x 188.
    EXPECT_EQ(ShrinkPictureSize(QSize(2000, 1000), QSize(375, 667)), QSize(375, 188));
    // Both sides already fit, so the size comes back unchanged although the page has room for
    // more.
    EXPECT_EQ(ShrinkPictureSize(QSize(100, 50), QSize(375, 667)), QSize(100, 50));
}

TEST_F(ImageCarousels, ANewCarouselPromptsOnTheCanvasAndShowsAPlaceholderInPreview)
{
    // Both kinds have to be missing from the list of kinds without an implementation, or creating
    // them would prove little.
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("ImageCarousel")));
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("ImageBackground")));
    TWireImageCarousel* carousel = Place();
    ASSERT_NE(carousel, nullptr);
    EXPECT_EQ(carousel->Size(), QSizeF(400, 100));
    EXPECT_EQ(carousel->Count(), 0);
    EXPECT_FALSE(carousel->IsSupportSetAsSource()) << "no link source without pictures";
    EXPECT_TRUE(carousel->IsSupportSetAsTarget());
    EXPECT_EQ(carousel->GetAssistActionKinds(), QList<TWireComAssistActionKind>{TWireComAssistActionKind::asMultiImage});
    // Moved to the origin so that the carousel's pixels and those of the painted image have the
    // same coordinates.
    carousel->SetPoisition(0, 0);

    const QImage edit = PaintTreeImage(Page.Root.get(), QSize(400, 100));
    EXPECT_GT(InkRuns(edit, 50, 100, 300), 5) << "the prompt's letters";
    // Column 0 runs along the left outline. Counting its grey pixels tells the line styles apart:
    // a solid line would match nearly all 100 rows and no line would match none, so the count has
    // to lie between.
    int dashes = 0;
    for (int y = 0; y < 100; ++y)
        dashes += IsNearColor(edit.pixel(0, y), QColor(0xB9, 0xB9, 0xB9), 40) ? 1 : 0;
    EXPECT_GT(dashes, 20) << "the dashed outline";
    EXPECT_LT(dashes, 90);

    // Only the page's flag changes and StartPreview is not called, so this looks at the painting
    // alone, without timer or indicator layer.
    Page.Preview = true;
    const QImage preview = PaintTreeImage(Page.Root.get(), QSize(400, 100));
    EXPECT_EQ(InkRuns(preview, 30, 100, 300), 2) << "the two diagonals";
    // Three probes on one row, 25 pixels apart: the middle one has to be darker than its two
    // neighbours.
    EXPECT_TRUE(IsNearColor(preview.pixel(207, 87), QColor(0xC7, 0xC7, 0xC7), 8));
    EXPECT_TRUE(IsNearColor(preview.pixel(182, 87), QColor(0xF0, 0xF0, 0xF0), 8));
    EXPECT_TRUE(IsNearColor(preview.pixel(232, 87), QColor(0xF0, 0xF0, 0xF0), 8));
    Page.Preview = false;
}

TEST_F(ImageCarousels, KeysRoundTripDefaultsStayOutAndDamagedValuesKeepDefaults)
{
    // The first list gives the values to store, the second names the keys to look at, which
    // include selectedIndex. The colour is stored as an unsigned decimal: 4294901760 is
    // 0xFFFF0000, too large for a signed 32-bit number.
    TKindCase keys{"ImageCarousel",
                   TWirePlatform::WtWeb,
                   {{"playInterval", "3500"},
                    {"isAutoPlay", "False"},
                    {"indicatorDirection", "sidLeft"},
                    {"indicatorType", "SiNumber"},
                    {"indicatorColor", "4294901760"},
                    {"isShowIndicator", "False"},
                    {"fitMode", "fmStretchFit"},
                    {"aniType", "spaPush"}},
                   {"playInterval", "isAutoPlay", "indicatorDirection", "indicatorType", "indicatorColor",
                    "isShowIndicator", "fitMode", "aniType", "selectedIndex"}};
    ExpectKeysRoundTrip(keys, 100);

    // The round trip compares stored text; reading the same values into a fresh carousel shows
    // that each one reaches its property with the right meaning.
    auto* read = Make<TWireImageCarousel>("ImageCarousel");
    TKindXml fixture;
    FillKindElement(fixture, keys.NonDefault, 100);
    read->XMLToProperty(fixture.Node);
    EXPECT_EQ(read->PlayInterval()->Value(), 3500);
    // Reading changes the value and leaves the limits of the range as they are.
    EXPECT_EQ(read->PlayInterval()->Min(), 1000);
    EXPECT_EQ(read->PlayInterval()->Max(), 100000);
    EXPECT_FALSE(read->IsAutoPlay());
    EXPECT_EQ(read->IndicatorDirection(), TImageSliderIndicatorDirection::sidLeft);
    EXPECT_EQ(read->IndicatorType(), TImageSliderIndicatorType::SiNumber);
    EXPECT_EQ(read->IndicatorColor(), 0xFFFF0000u);
    EXPECT_FALSE(read->IsShowIndicator());
    EXPECT_EQ(read->FitMode(), TImageCarouselFitMode::fmStretchFit);
    EXPECT_EQ(read->AniType(), TStackPanelAniType::spaPush);

    // The first row holds values that cannot be understood, the second unusual ones that can.
    // Names of directions and types are matched without regard to case, so SIDRIGHT is read as
    // sidRight.
    struct TCase {
        const char* Interval;
        const char* Direction;
        const char* Type;
        const char* Color;
        const char* Fit;
        float IntervalValue;
        TImageSliderIndicatorDirection DirectionValue;
        TImageSliderIndicatorType TypeValue;
        TAlphaColor ColorValue;
    } cases[] = {
        {"soon", "sidMiddle", "SiStar", "red", "fmTile", 6000, TImageSliderIndicatorDirection::sidTop,
         TImageSliderIndicatorType::SiRectangle, 0},
        // A stored interval is kept as it is, below the range too; hexadecimal colours read.
        {"200", "SIDRIGHT", "sinumber", "0x8000FF00", "fmAutoFit", 200, TImageSliderIndicatorDirection::sidRight,
         TImageSliderIndicatorType::SiNumber, 0x8000FF00u},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Interval);
        // A new carousel for each row, so that a value kept from the row before cannot pass for a
        // default.
        auto* com = Make<TWireImageCarousel>("ImageCarousel");
        TKindXml xml;
        xml.Set("playInterval", c.Interval);
        xml.Set("indicatorDirection", c.Direction);
        xml.Set("indicatorType", c.Type);
        xml.Set("indicatorColor", c.Color);
        xml.Set("fitMode", c.Fit);
        com->XMLToProperty(xml.Node);
        EXPECT_EQ(com->PlayInterval()->Value(), c.IntervalValue);
        EXPECT_EQ(com->IndicatorDirection(), c.DirectionValue);
        EXPECT_EQ(com->IndicatorType(), c.TypeValue);
        // A 0 in the table means that the row makes no claim about the colour.
        if (c.ColorValue) {
            EXPECT_EQ(com->IndicatorColor(), c.ColorValue);
        }
        // The same for both rows: fmTile is no mode of the carousel and falls back to fmAutoFit,
        // which the second row names outright.
        EXPECT_EQ(com->FitMode(), TImageCarouselFitMode::fmAutoFit);
    }

    // The background item stores its path only; a fresh one writes nothing of its own.
    auto* item = Make<TWireImageBackground>("ImageBackground");
    // Built from a component, the helper holds what that component writes. Value gives null for a
    // key that was not written, which is different from an empty one.
    TKindXml empty(item);
    for (const char* key : {"URL", "color", "borderVisible"})
        EXPECT_EQ(empty.Value(key), nullptr) << key;
    const QString path = WritePicture(Files, QStringLiteral("one.png"), QSize(8, 8), {Qt::red});
    item->SetURL(path);
    // The picture can be had straight after the path is set, without painting first.
    EXPECT_FALSE(item->Bitmap().isNull());
    TKindXml stored(item);
    EXPECT_EQ(QString::fromUtf8(stored.Value("URL")), path);
}

TEST_F(ImageCarousels, ApplyingAListKeepsUnchangedItemsAndShrinksPicturesToThePage)
{
    TWireImageCarousel* carousel = Place();
    ASSERT_NE(carousel, nullptr);
    // Larger than the page in both directions, so this one has to be shrunk while the other two
    // keep their size.
    const QString a = WritePicture(Files, QStringLiteral("alpha.png"), QSize(2000, 1000), {Qt::red});
    const QString b = WritePicture(Files, QStringLiteral("beta.png"), QSize(40, 20), {Qt::green});
    const QString c = WritePicture(Files, QStringLiteral("gamma.png"), QSize(40, 20), {Qt::blue});
    carousel->ApplyImageList({a, b, c}, false);
    ASSERT_EQ(carousel->Count(), 3);
    EXPECT_TRUE(carousel->IsSupportSetAsSource());
    EXPECT_EQ(carousel->SelectedIndex(), 2) << "the last new item is shown";
    // Looks into the list anew on each call, so it stays right after items were added or removed.
    auto item = [carousel](int i) { return qobject_cast<TWireImageBackground*>(carousel->Items()[i]); };
    EXPECT_EQ(item(0)->Caption(), "alpha");
    EXPECT_EQ(item(2)->Caption(), "gamma");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(item(i)->URL().endsWith(QLatin1String(".png"))) << "stored as a PNG of its own";
        EXPECT_EQ(item(i)->Size(), QSizeF(400, 100));
        // The pictures let the mouse through, so that presses and swipes reach the carousel
        // itself.
        EXPECT_FALSE(item(i)->HitTest());
        EXPECT_EQ(item(i)->isVisible(), i == 2);
    }
    // The page here is 1200 x 800: the big picture is kept at 1200 x 600.
    EXPECT_EQ(item(0)->Bitmap().size(), QSize(1200, 600));
    EXPECT_EQ(item(1)->Bitmap().size(), QSize(40, 20));
    // The paths of the copies and not of the source files. Handing these back is what counts as
    // unchanged below.
    const QStringList stored = carousel->ImageList();

    // A shorter list takes items from the end; unchanged paths keep their items and pictures.
    TWireComponent* first = carousel->Items()[0];
    carousel->ApplyImageList({stored[0], stored[1]}, false);
    ASSERT_EQ(carousel->Count(), 2);
    EXPECT_EQ(carousel->Items()[0], first);
    EXPECT_EQ(carousel->ImageList(), (QStringList{stored[0], stored[1]}));
    // The shown item, index 2, was taken away, so the selection moves to the new last one.
    EXPECT_EQ(carousel->SelectedIndex(), 1);
    // A changed path gives the item a new picture; a missing file leaves it as it was.
    carousel->ApplyImageList({stored[0], c}, false);
    // c is the source file and not a stored copy, so item 1 gets a fresh copy with a path of its
    // own, and the caption follows the new file.
    EXPECT_NE(carousel->ImageList()[1], stored[1]);
    EXPECT_EQ(item(1)->Caption(), "gamma");
    const QStringList now = carousel->ImageList();
    carousel->ApplyImageList({Files.Dir.filePath(QStringLiteral("gone.png")), now[1]}, false);
    EXPECT_EQ(carousel->ImageList(), now);
    EXPECT_EQ(carousel->Items()[0], first);

    // The tool bar's delete removes the shown item; the last one leaves no link source.
    carousel->SetAssistValue(TWireComAssistActionKind::asDelete);
    // Two items are left at this point, so the second delete removes the last one.
    carousel->SetAssistValue(TWireComAssistActionKind::asDelete);
    EXPECT_EQ(carousel->Count(), 0);
    EXPECT_FALSE(carousel->IsSupportSetAsSource());
}

TEST_F(ImageCarousels, SwitchCommandsFollowTheAnimationAndTheDirection)
{
    TWireImageCarousel* carousel = Place();
    ASSERT_NE(carousel, nullptr);
    const QString p = WritePicture(Files, QStringLiteral("p.png"), QSize(4, 4), {Qt::red});
    // The same file three times still makes three items, each with an ID of its own; nothing is
    // merged because the paths are equal.
    carousel->ApplyImageList({p, p, p}, false);
    const QString id0 = carousel->Items()[0]->ID(), id2 = carousel->Items()[2]->ID();
    auto param = [](const TStackSwitchCommand& ACmd, const char* AName) {
        for (const auto& [name, value] : ACmd.Params)
            if (name == QLatin1String(AName))
                return value;
        return QVariant();
    };
    carousel->SetAniType(TStackPanelAniType::spaPush);
    // The incoming item's command comes first, the outgoing one's second. Going from 0 to 2 counts
    // as forwards: the new item starts one carousel width to the right, at 400, while the old one
    // leaves to -400.
    QList<TStackSwitchCommand> rows = carousel->SwitchCommands(0, 2);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].TargetID, id2);
    EXPECT_EQ(rows[0].CmdName, "Move");
    EXPECT_EQ(param(rows[0], "FromX").toDouble(), 400);
    EXPECT_EQ(param(rows[0], "ToX").toDouble(), 0);
    EXPECT_EQ(param(rows[0], "AniDuration").toInt(), 200);
    EXPECT_EQ(rows[1].TargetID, id0);
    EXPECT_EQ(param(rows[1], "ToX").toDouble(), -400);
    // The direction follows from the indices alone: 2 to 0 is backwards, and both signs turn
    // round.
    rows = carousel->SwitchCommands(2, 0);
    EXPECT_EQ(param(rows[0], "FromX").toDouble(), -400) << "backwards comes in from the left";
    EXPECT_EQ(param(rows[1], "ToX").toDouble(), 400);

    carousel->SetAniType(TStackPanelAniType::spaSlide);
    EXPECT_EQ(carousel->SwitchCommands(0, 2).size(), 1) << "the shown item stays under the sliding one";
    carousel->SetAniType(TStackPanelAniType::spaFade);
    // Fading needs a command for both items but moves neither; the order of the values, 0 and then
    // 1, is fixed here.
    rows = carousel->SwitchCommands(0, 2);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].CmdName, "Change Visibility");
    EXPECT_EQ(param(rows[0], "Value").toInt(), 0);
    EXPECT_EQ(param(rows[1], "Value").toInt(), 1);
    EXPECT_TRUE(param(rows[1], "ForceFromInitValue").toBool());
    carousel->SetAniType(TStackPanelAniType::spaNone);
    // -1 stands for no former item, so there is nothing to take away and a single command is left.
    rows = carousel->SwitchCommands(-1, 1);
    ASSERT_EQ(rows.size(), 1) << "without a former item only the incoming one";
    EXPECT_EQ(param(rows[0], "AniInterpolation").toInt(), 0);
}

TEST_F(CarouselPreview, AutoPlayCyclesThroughThePicturesAndStopsWhenReleased)
{
    Start();
    QTimer* timer = Carousel->AutoPlayTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 6000);
    QList<int> shown;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(timer->isActive()) << "armed again after each switch";
        // Raises the timer's signal directly, so four turns pass without waiting 6 seconds for
        // each.
        QMetaObject::invokeMethod(timer, "timeout");
        shown << Carousel->SelectedIndex();
        EXPECT_TRUE(Carousel->Items()[Carousel->SelectedIndex()]->isVisible());
    }
    // Starting from 0, the index goes up by one and returns to 0 after the last picture.
    EXPECT_EQ(shown, (QList<int>{1, 2, 0, 1}));
    EXPECT_EQ(Started.size(), 4);
    EXPECT_EQ(Started.first(), "atFire");
    EXPECT_EQ(Commands, 2) << "show the new item, hide the old";
    // The carousel starts its switches with behaviours of its own. If they were added to its
    // interactive entries, they would turn up among what the user has set.
    for (int i = 0; i < Carousel->InteractiveEntries()->Count(); ++i)
        EXPECT_TRUE(Carousel->InteractiveEntries()->Item(i)->FData.FEventItems.Items.empty())
            << "the switches never land among the user's own interactions";

    // Clearing the canvas releases the machinery: nothing plays any more.
    emit WireNotices()->PageWorkerClearing(nullptr);
    // The notice alone has to drop the timer and the layer, with the carousel still alive and
    // never told to leave the preview.
    EXPECT_EQ(Carousel->AutoPlayTimer(), nullptr);
    EXPECT_EQ(Carousel->IndicatorLayer(), nullptr);
    EXPECT_TRUE(Carousel->IsStoped());
}

TEST_F(CarouselPreview, AShortIntervalOrASinglePictureNeverSpinsTheTimer)
{
    // The value 0 lies under the minimum of 1000. A QTimer with interval 0 fires whenever the
    // event loop is idle, so the timer has to be held at the minimum.
    TRange fast(0, 1000, 100000, 500);
    Carousel->SetPlayInterval(&fast);
    Start();
    ASSERT_NE(Carousel->AutoPlayTimer(), nullptr);
    EXPECT_EQ(Carousel->AutoPlayTimer()->interval(), 1000);
    Carousel->SetIsPreview(false);
    Page.Preview = false;
    EXPECT_EQ(Carousel->AutoPlayTimer(), nullptr);

    // The path is the stored one of the first item, so that item stays and the other two are
    // removed.
    Carousel->ApplyImageList({Carousel->ImageList().first()}, false);
    Start();
    EXPECT_EQ(Carousel->AutoPlayTimer(), nullptr) << "one picture does not play";
    // Switching to the item already shown starts nothing. The list is also still empty from the
    // first preview, where no timeout was delivered.
    Carousel->SwitchTo(0);
    EXPECT_TRUE(Started.isEmpty());
}

TEST_F(CarouselPreview, MarksArrowsAndSwipesJumpAndShortMovesAreClicks)
{
    // With auto play off, a change of the index can only come from the mouse.
    Carousel->SetIsAutoPlay(false);
    Start();
    EXPECT_EQ(Carousel->AutoPlayTimer(), nullptr);
    const QList<QRectF> marks = Carousel->IndicatorRects();
    ASSERT_EQ(marks.size(), 3);
    Press(marks[2].center());
    Release(marks[2].center());
    EXPECT_EQ(Carousel->SelectedIndex(), 2);
    // The next area after the last item does nothing; the back area goes one back.
    Press(Carousel->NextRect().center());
    // Looked at after the press alone, because the arrow areas act without waiting for the
    // release. Unlike auto play, the next arrow does not go round to the first item.
    EXPECT_EQ(Carousel->SelectedIndex(), 2);
    Press(Carousel->BackRect().center());
    EXPECT_EQ(Carousel->SelectedIndex(), 1);
    // 60 to the left is a swipe to the next, 60 to the right one back; 40 is a click.
    Press(QPointF(200, 40));
    // The swipe stays between x = 140 and 200, clear of the back area (0 to 48) and the next area
    // (352 to 400), so the press is not taken for an arrow.
    Release(QPointF(140, 40));
    EXPECT_EQ(Carousel->SelectedIndex(), 2);
    Press(QPointF(140, 40));
    Release(QPointF(200, 40));
    EXPECT_EQ(Carousel->SelectedIndex(), 1);
    // Counted beforehand because the earlier jumps are in the list too; a click must not add a
    // start, even one that leads to the same index.
    const int before = Started.size();
    Press(QPointF(200, 40));
    Release(QPointF(160, 40));
    EXPECT_EQ(Carousel->SelectedIndex(), 1);
    EXPECT_EQ(Started.size(), before);
    // Hovering the back area shows its chevron.
    Carousel->MouseMove(TShiftState(), 10, 50);
    // (10, 50) lies inside the back area, which covers x 0 to 48 and y 26 to 74; (200, 50) lies
    // outside it.
    EXPECT_TRUE(Carousel->IsShowBack());
    Carousel->MouseMove(TShiftState(), 200, 50);
    EXPECT_FALSE(Carousel->IsShowBack());

    // Leaving the preview gives the items back as they were, the switches forgotten.
    Page.Preview = false;
    Carousel->SetIsPreview(false);
    EXPECT_EQ(Carousel->IndicatorLayer(), nullptr);
    for (TWireComponent* c : Carousel->Items())
        EXPECT_EQ(c->pos(), QPointF(0, 0));
}

// Carousels read and painted on a worker thread: the shown item's picture stretched or
// cropped to fill, the indicator only in preview.
TEST(ImageCarouselPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    TKindTempFiles files;
    // Each band is 100 wide, so the colour found at a probe tells which part of the picture was
    // drawn there.
    const QString bands = WritePicture(files, QStringLiteral("bands.png"), QSize(300, 100), {Qt::red, Qt::green, Qt::blue});
    // C1 crops its one picture into a square. C2 stretches and has item 1 selected; its item 0
    // names a missing file, so showing the wrong item could not produce the bands.
    const QString page = QStringLiteral(R"(<controls>
      <control controlID="C1" controlTypeID="ImageCarousel" x="0" y="0" w="100" h="100" zOrder="0">
        <fitMode>fmAutoFit</fitMode><isShowIndicator>False</isShowIndicator>
        <groupChildrenDescriptors>
          <control controlID="I1" controlTypeID="ImageBackground" x="0" y="0" w="100" h="100" zOrder="0"><URL>%1</URL></control>
        </groupChildrenDescriptors></control>
      <control controlID="C2" controlTypeID="ImageCarousel" x="120" y="0" w="150" h="100" zOrder="1">
        <fitMode>fmStretchFit</fitMode><selectedIndex>1</selectedIndex>
        <groupChildrenDescriptors>
          <control controlID="I2" controlTypeID="ImageBackground" x="0" y="0" w="150" h="100" zOrder="0"><URL>%2</URL></control>
          <control controlID="I3" controlTypeID="ImageBackground" x="0" y="0" w="150" h="100" zOrder="1"><URL>%1</URL></control>
        </groupChildrenDescriptors></control>
    </controls>)")
                             .arg(bands, files.Dir.filePath(QStringLiteral("missing.png")));
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        // The image is just large enough for both carousels: C2 ends at 120 + 150 = 270.
        const QImage img = PaintGroupXmlOnWorker(page, p.Platform, QSize(280, 110), false, failure);
        ASSERT_TRUE(failure.empty()) << failure;
        // Kept in the build folder, one picture for each platform, to be looked at by eye.
        img.save(QStringLiteral("%1/carousels-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        // Cropped to fill: the middle band only.
        EXPECT_TRUE(IsNearColor(img.pixel(5, 50), Qt::green, 30)) << std::hex << img.pixel(5, 50);
        // Filling 100 x 100 from 300 x 100 uses a ratio of 1 and the columns 100 to 199, the green
        // band. Red or blue near an edge would mean that the picture was squeezed or not centred.
        EXPECT_TRUE(IsNearColor(img.pixel(95, 50), Qt::green, 30));
        // Stretched, item 1 shown: all three bands across the width.
        EXPECT_TRUE(IsNearColor(img.pixel(125, 50), Qt::red, 30)) << std::hex << img.pixel(125, 50);
        // C2 begins at 120 and its bands are 50 wide: red from 120, green from 170, blue from 220.
        // The probes stay at least 4 pixels inside their band.
        EXPECT_TRUE(IsNearColor(img.pixel(195, 50), Qt::green, 30));
        EXPECT_TRUE(IsNearColor(img.pixel(265, 50), Qt::blue, 30));
    }
}

// A page link set on the carousel goes on to the picture shown, with how it is followed;
// the other pictures keep theirs.
TEST_F(ImageCarousels, ALinkGoesOnToThePictureShown)
{
    TWireImageCarousel* carousel = Place();
    const QString a = WritePicture(Files, QStringLiteral("a.png"), QSize(40, 30), {Qt::red});
    const QString b = WritePicture(Files, QStringLiteral("b.png"), QSize(40, 30), {Qt::blue});
    carousel->ApplyImageList({a, b}, false);
    ASSERT_EQ(carousel->Count(), 2);
    carousel->SetSelectedIndex(1);
    // A carousel may come with a link or without one; either way the first link is the one used.
    TWireLink* link = carousel->Links()->Count() > 0 ? carousel->Links()->Item(0) : carousel->AddLink(QString());
    link->SetTargetPageID(QStringLiteral("page-7"));
    link->FEventType = TPageLinkEventType::AtDoubleClick;
    link->FAnimate = TWireLinkAnimateType::AmFade;
    link->FAnimateDuration = 900;
    link->FAnimateAutoDelay = 40;
    // Goes through the stack interface, so the check covers what callers see that do not know the
    // carousel's class.
    IStackCom* stack = carousel;
    EXPECT_EQ(stack->GetSelectedIndex(), 1);
    stack->SetLinktoChildren(link);
    TWireComponent* shown = carousel->Items()[1];
    ASSERT_GT(shown->Links()->Count(), 0);
    const TWireLink* own = shown->Links()->Item(0);
    EXPECT_EQ(own->TargetPageID(), QStringLiteral("page-7"));
    EXPECT_EQ(own->FEventType, TPageLinkEventType::AtDoubleClick);
    EXPECT_EQ(own->FAnimate, TWireLinkAnimateType::AmFade);
    EXPECT_EQ(own->FAnimateDuration, 900);
    EXPECT_EQ(own->FAnimateAutoDelay, 40u);
    TWireComponent* other = carousel->Items()[0];
    // The other picture may have no link at all or one without a target; both mean that nothing
    // was passed on to it.
    EXPECT_TRUE(other->Links()->Count() == 0 || other->Links()->Item(0)->TargetPageID().isEmpty());
}

} // namespace
