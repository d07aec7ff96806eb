// The stack panel and the image slider: items made, shown, moved and removed; the switch
// commands of each animation; drop squares and link sniffing; pictures added as one undo
// step; the play timer; stored keys with damaged values; pages painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWireImages.h"
#include "components/kinds/UWireScrollView.h"
#include "components/kinds/UWireStackPanels.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Fixture for the tests that share one page: the helpers work on the fixture's Page unless a test
// hands in a page of its own, which lets one test build a stack panel and an image slider next to
// each other.
class StackKinds : public KindFixture {
protected:
    // Creates the component through the page root by its type name and casts it to T. If the cast
    // fails, the EXPECT records the failure but lets the test go on with a null pointer, so a
    // caller that has to stop there asserts on the result itself.
    template <typename T = TWireStackPanel>
    T* Place(const char* AType = "StackPanel", KindPageLayer* APage = nullptr)
    {
        KindPageLayer* page = APage ? APage : &Page;
        auto* p = qobject_cast<T*>(page->Root->CreateNewCom(QString::fromLatin1(AType), QPointF(10, 10), QString()));
        EXPECT_NE(p, nullptr) << AType;
        return p;
    }
    // Lists the captions in Items() order, so one comparison checks the number, the names and the
    // order of the items together.
    static QStringList Captions(TWireGroup* AGroup)
    {
        QStringList a;
        for (TWireComponent* c : AGroup->Items())
            a << c->Caption();
        return a;
    }
    // Writes the component to XML, wraps it in a root element and creates it again on the page,
    // beside the original. The result is null unless exactly one component was made, so callers
    // must check it.
    TWireComponent* Reloaded(TWireComponent* ACom, KindPageLayer* APage = nullptr)
    {
        KindPageLayer* page = APage ? APage : &Page;
        TWireComList made;
        page->Root->CreateComItemsByXMLStr(QStringLiteral("<c>%1</c>").arg(ComponentXmlText(ACom)), &made, QPointF(),
                                           TCreateComFromXMLZOrderMode::zmAuto, false);
        return made.size() == 1 ? made.first() : nullptr;
    }
};

// A page whose history keeps what it is given.
class RecordingPreviewPage : public KindPreviewPage {
public:
    using KindPreviewPage::KindPreviewPage;
    // Takes ownership and keeps the command as long as the page lives, so a test can count the
    // commands and look at their types after the call that produced them has returned.
    void AddCommand(std::unique_ptr<TCommandBase> ACommand) override { Commands.push_back(std::move(ACommand)); }
    std::vector<std::unique_ptr<TCommandBase>> Commands;
};

TEST_F(StackKinds, ItemsAreAddedShownMovedAndRemoved)
{
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("StackPanel")));
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("ImageSlider")));
    TWireStackPanel* panel = Place();
    ASSERT_NE(panel, nullptr);
    // A newly created panel already holds one item, so the counts below start from 1 and not from
    // 0.
    ASSERT_EQ(panel->Count(), 1);
    EXPECT_NE(qobject_cast<TWireScrollView*>(panel->Items().first()), nullptr);
    EXPECT_EQ(Captions(panel), QStringList{QStringLiteral("Panel 1")});
    EXPECT_EQ(panel->ItemCount(), 1);
    EXPECT_FALSE(panel->IsSupportSetAsSource());
    EXPECT_EQ(panel->Items().first()->Size(), panel->Size());

    // SetItemCount takes a total, not a number to add: the append makes two items, and asking for
    // 4 then creates the two that are missing.
    panel->AppendItem();
    panel->SetItemCount(4);
    EXPECT_EQ(Captions(panel), (QStringList{"Panel 1", "Panel 2", "Panel 3", "Panel 4"}));
    EXPECT_EQ(panel->ItemIndex(), 3) << "the new item is shown";
    EXPECT_EQ(panel->ChildTags(), Captions(panel));
    // A larger index is lowered to the last item; the shown item lies above the others.
    panel->SetItemIndex(1);
    EXPECT_EQ(panel->VisibleItem(), panel->Items()[1]);
    // Item 1 comes before item 3 in the list, so its higher z value has to come from being shown.
    // List order and stacking order are separate things here.
    EXPECT_GT(panel->Items()[1]->zValue(), panel->Items()[3]->zValue());
    EXPECT_EQ(panel->GetChildGroupIfIgnoreSelfEdit(), panel->Items()[1]) << "editing goes to the shown item";
    panel->SetItemIndex(9);
    EXPECT_EQ(panel->ItemIndex(), 3);

    // Moving the shown item keeps it shown at its new place.
    panel->SetItemIndex(0);
    // Holds the item itself, because after the moves only the pointer can tell whether the same
    // item is still shown or another one has taken its index.
    TWireComponent* first = panel->VisibleItem();
    // Forward means one place up the list, from index 0 to 1, and the shown index has to travel
    // with the item. The step backward then undoes both.
    panel->ToFrontward();
    EXPECT_EQ(panel->ItemIndex(), 1);
    EXPECT_EQ(panel->Items()[1], first);
    panel->ToBackward();
    EXPECT_EQ(panel->ItemIndex(), 0);
    EXPECT_EQ(panel->Items()[0], first);
    EXPECT_EQ(Captions(panel), (QStringList{"Panel 1", "Panel 2", "Panel 3", "Panel 4"}));
    panel->MoveToIndex(7); // outside: nothing
    EXPECT_EQ(panel->Items()[0], first);

    // The assist tool bar's values.
    EXPECT_EQ(panel->GetAssistActionKinds(), (QList<TWireComAssistActionKind>{TWireComAssistActionKind::asList,
                                                                              TWireComAssistActionKind::asUp,
                                                                              TWireComAssistActionKind::asDown}));
    panel->SetAssistValue(TWireComAssistActionKind::asList, 2);
    EXPECT_EQ(panel->GetAssistValue(TWireComAssistActionKind::asList).toInt(), 2);
    // The colour goes to the shown item, index 2 at this point, and not to the panel. It is
    // accepted although asColor is not among the kinds listed above.
    panel->SetAssistValue(TWireComAssistActionKind::asColor, QVariant::fromValue<quint32>(0xFF00FF00u));
    EXPECT_EQ(panel->VisibleItem()->GetColor(), 0xFF00FF00u);

    // Removing the shown item shows the one before it.
    panel->RemoveCurrentItem();
    // Index 2 was shown, so "Panel 3" is the one that goes. "Panel 4" moves down to index 2 but
    // keeps its caption: the remaining items are not renumbered.
    EXPECT_EQ(Captions(panel), (QStringList{"Panel 1", "Panel 2", "Panel 4"}));
    EXPECT_EQ(panel->ItemIndex(), 1);
    EXPECT_EQ(panel->ItemCount(), 3);

    // Resizing fits every item.
    panel->SetSize(QSizeF(220, 90));
    for (TWireComponent* c : panel->Items())
        EXPECT_EQ(c->Size(), QSizeF(220, 90));
}

TEST_F(StackKinds, RemovingTheOnlyItemLeavesANewEmptyOne)
{
    TWireStackPanel* panel = Place();
    ASSERT_NE(panel, nullptr);
    // The ID is read before the removal because it is the proof of a new item: the count, the
    // caption and the index come out the same as they were before.
    const QString oldID = panel->Items().first()->ID();
    panel->RemoveCurrentItem();
    ASSERT_EQ(panel->Count(), 1);
    EXPECT_NE(panel->Items().first()->ID(), oldID);
    EXPECT_EQ(Captions(panel), QStringList{QStringLiteral("Panel 1")});
    EXPECT_EQ(panel->ItemIndex(), 0);
}

TEST_F(StackKinds, DropSquaresWrapAtThePanelsWidthAndSniffingRestoresTheShownItem)
{
    TWireStackPanel* panel = Place();
    panel->SetItemCount(5);
    // The squares are 24 wide and start at 10 with gaps of 10, so they step by 34. A third one in
    // the first row would reach from 78 to 102, past the width of 100, and therefore wraps. Five
    // items give rows of two, two and one at y 10, 44 and 78.
    panel->SetWidth(100);
    EXPECT_EQ(panel->ChildLaySniffRects(),
              (QList<QRectF>{QRectF(10, 10, 24, 24), QRectF(44, 10, 24, 24), QRectF(10, 44, 24, 24),
                             QRectF(44, 44, 24, 24), QRectF(10, 78, 24, 24)}));
    panel->SetItemIndex(2);
    // Index 2 is remembered here. The second Begin call comes while item 0 is previewed; if it
    // stored the index again, the later stop would return to 0 instead of 2.
    panel->BeginWhenSnifferLinkTarget();
    panel->PreviewWithLinkDrag(0);
    panel->BeginWhenSnifferLinkTarget(); // already sniffing: the first index is kept
    panel->PreviewWithLinkDrag(4);
    EXPECT_EQ(panel->ItemIndex(), 4);
    panel->StopPreviewWithLinkDrag();
    EXPECT_EQ(panel->ItemIndex(), 2);
    // After the stop another preview works without a new Begin call, and ending the sniffing must
    // still lead back to index 2.
    panel->PreviewWithLinkDrag(3);
    panel->EndWhenSnifferLinkTarget();
    EXPECT_EQ(panel->ItemIndex(), 2);
    EXPECT_FALSE(panel->IsSniffing());
}

TEST_F(StackKinds, SwitchCommandsFollowTheAnimation)
{
    TWireStackPanel* panel = Place();
    panel->SetItemCount(3);
    // The width shows up again as the distance of the push animation below, 250 to the right and
    // -250 to the left.
    panel->SetWidth(250);
    const QString a = panel->Items()[0]->ID(), c = panel->Items()[2]->ID();
    // Turns each row into "command@target", so one list comparison checks which commands come, for
    // which items and in what order.
    auto names = [](const QList<TStackSwitchCommand>& AList) {
        QStringList n;
        for (const auto& r : AList)
            n << r.CmdName + QLatin1Char('@') + r.TargetID;
        return n;
    };
    // Looks a parameter up by name. A missing one gives an invalid QVariant, which toInt() reads
    // as 0 and toBool() as false.
    auto param = [](const TStackSwitchCommand& ARow, const char* AName) {
        for (const auto& [n, v] : ARow.Params)
            if (n == QLatin1String(AName))
                return v;
        return QVariant();
    };
    const QString vis = QStringLiteral("Change Visibility@"), move = QStringLiteral("Move@");
    // The first argument is the index to show and the second the index it replaces. The row of the
    // incoming item c comes first with Value 0, then the row of the outgoing item a with Value 1.
    auto none = panel->SwitchCommands(2, 0, TStackPanelAniType::spaNone);
    EXPECT_EQ(names(none), (QStringList{vis + c, vis + a}));
    EXPECT_EQ(param(none[0], "Value").toInt(), 0);
    EXPECT_EQ(param(none[1], "Value").toInt(), 1);
    // A fade has the same commands and targets as no animation at all, so just the parameters can
    // tell the two apart.
    auto fade = panel->SwitchCommands(2, 0, TStackPanelAniType::spaFade);
    EXPECT_EQ(names(fade), (QStringList{vis + c, vis + a}));
    EXPECT_EQ(param(fade[0], "AniInterpolation").toInt(), 1);
    EXPECT_TRUE(param(fade[1], "ForceFromInitValue").toBool());
    // Push: the new item comes in from the right edge while the old one leaves to the left.
    auto push = panel->SwitchCommands(2, 0, TStackPanelAniType::spaPush);
    EXPECT_EQ(names(push), (QStringList{move + c, move + a}));
    EXPECT_EQ(param(push[0], "FromX").toDouble(), 250);
    EXPECT_EQ(param(push[0], "ToX").toDouble(), 0);
    EXPECT_EQ(param(push[1], "ToX").toDouble(), -250);
    // Slide: the old item stays under the incoming one.
    EXPECT_EQ(names(panel->SwitchCommands(2, 0, TStackPanelAniType::spaSlide)), QStringList{move + c});
    // The same index: a plain show of that item, whatever the animation.
    EXPECT_EQ(names(panel->SwitchCommands(2, 2, TStackPanelAniType::spaPush)), QStringList{vis + c});

    // The command value builds entry 0; an index outside the items changes nothing.
    panel->SetItemIndex(0);
    // The shown index and the animation are set before the command value, because the entry is
    // built from them at that moment. Going from 0 to 2 with a push gives targets for both c and
    // a; a slide would have given one for c alone.
    panel->SetAniType(TStackPanelAniType::spaPush);
    panel->SetCurrentCmdParamValue(2);
    TInteractiveEntry* entry = panel->InteractiveEntries()->Item(0);
    ASSERT_NE(entry->FindTarget(QStringLiteral("atFire"), c), nullptr);
    EXPECT_NE(entry->FindTarget(QStringLiteral("atFire"), a), nullptr);
    // With three items 7 is out of range. Unlike SetItemIndex, which lowers such a value to the
    // last item, this call leaves the entry as it was.
    panel->SetCurrentCmdParamValue(7);
    EXPECT_NE(entry->FindTarget(QStringLiteral("atFire"), c), nullptr) << "kept from before";
    ASSERT_EQ(panel->InteractiveCmdsSupported()->Count(), 1);
    EXPECT_NE(panel->InteractiveCmdsSupported()->FindByName(QStringLiteral("Switch Stack Panel")), nullptr);
}

TEST_F(StackKinds, KeysRoundTripTheTopItemIsShownAndDamagedValuesLoad)
{
    TWireStackPanel* panel = Place();
    TKindXml fresh(panel);
    // An animation that was never set is not written, so the key is missing from the XML
    // altogether.
    EXPECT_EQ(fresh.Value("aniType"), nullptr);
    panel->SetItemCount(3);
    panel->SetAniType(TStackPanelAniType::spaSlide);
    // The colour marks the third item, so that after the reload the shown item can be recognised
    // by more than its index.
    panel->Items()[2]->SetColor(0xFF0000FFu);
    EXPECT_STREQ(TKindXml(panel).Value("aniType"), "spaSlide");
    auto* again = qobject_cast<TWireStackPanel*>(Reloaded(panel));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->AniType(), TStackPanelAniType::spaSlide);
    EXPECT_EQ(again->ItemCount(), 3);
    EXPECT_EQ(again->ItemIndex(), 2) << "the last child lies on top";
    EXPECT_EQ(again->VisibleItem()->GetColor(), 0xFF0000FFu);

    auto* slider = Place<TWireImageSlider>("ImageSlider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->Size(), QSizeF(400, 100));
    TKindXml sliderFresh(slider);
    // A new slider differs from one loaded without these keys, which gets no auto play,
    // SiRectangle and 6000, as the damaged rows below show. The three values must therefore be
    // written even when nobody has changed them, or a reload would alter the slider.
    EXPECT_STREQ(sliderFresh.Value("isAutoPlay"), "True") << "built on, stored off by default";
    EXPECT_STREQ(sliderFresh.Value("indicatorType"), "SiCircle");
    EXPECT_STREQ(sliderFresh.Value("playInterval"), "3000");

    TKindXml fixture;
    // Both animation keys are present with different values, so the result shows which of them
    // decides. The interval of 250 is kept as stored here, while the running timer does not go
    // below 1000, as the play test further down shows.
    fixture.Set("aniType", "spaPush");
    fixture.Set("animate", "spaFade");
    fixture.Set("playInterval", "250");
    fixture.Set("indicatorType", "SiNumber");
    fixture.Set("indicatorDirection", "sidLeft");
    fixture.Set("isAutoPlay", "False");
    slider->XMLToProperty(fixture.Node);
    EXPECT_EQ(slider->AniType(), TStackPanelAniType::spaFade) << "animate is read last and wins";
    EXPECT_EQ(slider->PlayInterval()->Value(), 250) << "not clamped";
    EXPECT_EQ(slider->IndicatorType(), TImageSliderIndicatorType::SiNumber);
    EXPECT_EQ(slider->IndicatorDirection(), TImageSliderIndicatorDirection::sidLeft);
    EXPECT_FALSE(slider->IsAutoPlay());
    TKindXml written(slider);
    EXPECT_STREQ(written.Value("animate"), "spaFade");
    EXPECT_STREQ(written.Value("playInterval"), "250");
    EXPECT_STREQ(written.Value("indicatorType"), "SiNumber");
    EXPECT_STREQ(written.Value("indicatorDirection"), "sidLeft");
    // Off is what a slider gets when the key is missing, so it is left out when written and still
    // comes back as off.
    EXPECT_EQ(written.Value("isAutoPlay"), nullptr);

    // Each row damages one key. The other keys are missing from the control, so the same checks
    // also show the values a loaded control falls back to.
    struct TDamaged {
        const char* Type;
        const char* Key;
        const char* Value;
    };
    const TDamaged damaged[] = {{"StackPanel", "aniType", "spaWobble"},       {"StackPanel", "aniType", ""},
                                {"ImageSlider", "playInterval", "fast"},      {"ImageSlider", "indicatorType", "SiStar"},
                                {"ImageSlider", "indicatorDirection", "up"}, {"ImageSlider", "isAutoPlay", "perhaps"},
                                {"ImageSlider", "animate", "spaWarp"}};
    for (const TDamaged& d : damaged) {
        SCOPED_TRACE(std::string(d.Type) + "." + d.Key);
        // The key fills both %2 places, as opening and closing tag. An empty value gives an empty
        // element, which is a different case from a missing key.
        const QString page = QStringLiteral(
                                 R"(<c><control controlID="S" controlTypeID="%1" x="5" y="5" w="200" h="80" zOrder="0"><%2>%3</%2></control></c>)")
                                 .arg(QString::fromLatin1(d.Type), QString::fromLatin1(d.Key), QString::fromUtf8(d.Value));
        TWireComList loaded;
        Page.Root->CreateComItemsByXMLStr(page, &loaded, QPointF(), TCreateComFromXMLZOrderMode::zmAuto, false);
        ASSERT_EQ(loaded.size(), 1);
        auto* s = qobject_cast<TWireStackPanel*>(loaded.first());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->AniType(), TStackPanelAniType::spaNone);
        // Loading does not add the first item that creating a new panel does, so a panel with no
        // items is a valid state that the methods have to cope with.
        EXPECT_EQ(s->ItemCount(), 0) << "a stored panel without items";
        // With no items there is nothing to show: both calls must simply return, and the index
        // reads 0. An index of 0 is therefore no proof that an item exists.
        s->SetItemIndex(3);
        s->SetCurrentCmdParamValue(0);
        EXPECT_EQ(s->ItemIndex(), 0);
        // The slider is a kind of stack panel, so the checks above hold for both types and this
        // block adds those for the slider's own keys.
        if (auto* sl = qobject_cast<TWireImageSlider*>(s)) {
            // Names that are no value read as the first value, which is also the default.
            EXPECT_EQ(sl->IndicatorType(), TImageSliderIndicatorType::SiRectangle);
            EXPECT_EQ(sl->IndicatorDirection(), TImageSliderIndicatorDirection::sidTop);
            EXPECT_FALSE(sl->IsAutoPlay());
            // Text that is no number reads as 0, which is not the default; 6000 is what a missing
            // key gives.
            EXPECT_EQ(sl->PlayInterval()->Value(),
                      QLatin1String(d.Key) == QLatin1String("playInterval") ? 0 : 6000);
        }
    }
}

TEST_F(StackKinds, PicturesGoIntoAnEmptyOnlyItemThenNewItemsInOneHistoryStep)
{
    RecordingPreviewPage page;
    TKindTempFiles files;
    QStringList paths{files.Write(QStringLiteral("a.png"), testsupport::SolidPngBytes(Qt::red)),
                      files.Write(QStringLiteral("b.png"), testsupport::SolidPngBytes(Qt::green)),
                      files.Write(QStringLiteral("c.png"), testsupport::SolidPngBytes(Qt::blue))};
    auto* slider = qobject_cast<TWireImageSlider*>(
        page.Root->CreateNewCom(QStringLiteral("ImageSlider"), QPointF(10, 10), QString()));
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->Count(), 1);
    // The new slider has one empty item, which takes a.png; b.png and c.png get new items, so 1 +
    // 2 makes 3. Appending an item for each picture would give 4. The list is emptied by the call,
    // so the paths cannot be read from it afterwards.
    slider->AppendImage(paths);
    EXPECT_TRUE(paths.isEmpty());
    ASSERT_EQ(slider->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* view = qobject_cast<TWireScrollView*>(slider->Items()[i]);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->ContentPanelChild(), nullptr);
        // The picture is not the item itself: it is found by its alias on the content panel inside
        // the item's scroll view.
        TWireComponent* img = view->ContentPanelChild()->GetComByAlias(QStringLiteral("backgroundImage"));
        ASSERT_NE(img, nullptr) << i;
        // Taking one letter at i gives a.png, b.png and c.png in turn, so the pictures must also
        // keep the order of the list.
        EXPECT_EQ(img->GetComponentPropValue(QStringLiteral("URL")).toString(),
                  files.Dir.filePath(QStringLiteral("abc").mid(i, 1) + QStringLiteral(".png")));
        EXPECT_EQ(img->Size(), slider->Size());
    }
    // One step of the history for all three (undone on a real canvas in the preview tests).
    ASSERT_EQ(page.Commands.size(), 1u);
    EXPECT_NE(dynamic_cast<TMultiPanelAddCmd*>(page.Commands.front().get()), nullptr);
}

TEST_F(StackKinds, TheSliderPlaysOnlyWithTwoPicturesAndNeverFasterThanASecond)
{
    KindPreviewPage page;
    auto* one = qobject_cast<TWireImageSlider*>(
        page.Root->CreateNewCom(QStringLiteral("ImageSlider"), QPointF(10, 10), QString()));
    auto* two = qobject_cast<TWireImageSlider*>(
        page.Root->CreateNewCom(QStringLiteral("ImageSlider"), QPointF(10, 200), QString()));
    ASSERT_TRUE(one && two);
    // No picture is loaded in this test: what decides about playing is the number of items, one in
    // the first slider against two in this one.
    two->AppendItem();
    TRange fast(0, 1000, 1000000, 500);
    // Set before the preview starts; the timer then runs at 1000 and not at the 500 given above.
    two->SetPlayInterval(&fast);
    page.StartPreview();
    EXPECT_FALSE(one->IsPlaying());
    ASSERT_NE(one->Indicator(), nullptr);
    // The indicator does not depend on playing: the slider that stands still has one too, with a
    // mark for its single item.
    EXPECT_EQ(one->Indicator()->Count(), 1);
    ASSERT_TRUE(two->IsPlaying());
    EXPECT_EQ(two->PlayTimer()->interval(), 1000);
    EXPECT_EQ(two->ItemIndex(), 0);
    EXPECT_EQ(two->Indicator()->Count(), 2);
    // Leaving the preview stops it and takes the marks away.
    for (TWireComponent* c : page.Root->Items())
        c->SetIsPreview(false);
    // Both sliders lie directly on the root, so the loop above reaches them. Nested ones need a
    // recursive walk, as in the last stack panel test.
    page.Preview = false;
    EXPECT_FALSE(two->IsPlaying());
    EXPECT_EQ(two->Indicator(), nullptr);
}

TEST_F(StackKinds, IndicatorMarksLieAlongTheirEdge)
{
    struct TRow {
        TImageSliderIndicatorDirection Dir;
        QRectF First, Second;
    };
    const QSizeF size(400, 100);
    // The marks are 16 wide with gaps of 10, so two of them take 42. Along an edge of 400 they
    // start at (400 - 42) / 2 = 179 and then at 205; along 100 they start at 29 and 55. Across the
    // edge they keep 10 away: 100 - 10 - 16 = 74 at the bottom, 400 - 10 - 16 = 374 at the right.
    const TRow rows[] = {
        {TImageSliderIndicatorDirection::sidBottom, QRectF(179, 74, 16, 16), QRectF(205, 74, 16, 16)},
        {TImageSliderIndicatorDirection::sidTop, QRectF(179, 10, 16, 16), QRectF(205, 10, 16, 16)},
        {TImageSliderIndicatorDirection::sidLeft, QRectF(10, 29, 16, 16), QRectF(10, 55, 16, 16)},
        {TImageSliderIndicatorDirection::sidRight, QRectF(374, 29, 16, 16), QRectF(374, 55, 16, 16)},
    };
    for (const TRow& r : rows) {
        const QList<QRectF> marks = TSliderIndicator::MarkRects(2, size, r.Dir);
        ASSERT_EQ(marks.size(), 2);
        EXPECT_EQ(marks[0], r.First) << int(r.Dir);
        EXPECT_EQ(marks[1], r.Second) << int(r.Dir);
    }
}

TEST(StackKindPictures, TheShownItemPaintsOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        QString page;
        {
            // This layer exists just to produce the XML and is gone at the end of the block, so
            // the painting below works from the text and not from these components.
            KindPageLayer layer(p.Platform);
            auto* panel = qobject_cast<TWireStackPanel*>(
                layer.Root->CreateNewCom(QStringLiteral("StackPanel"), QPointF(10, 10), QString()));
            ASSERT_NE(panel, nullptr);
            panel->SetSize(QSizeF(120, 80));
            panel->AppendItem();
            panel->Items()[0]->SetColor(0xFFFF0000u);
            panel->Items()[1]->SetColor(0xFF0000FFu);
            auto* slider = qobject_cast<TWireImageSlider*>(
                layer.Root->CreateNewCom(QStringLiteral("ImageSlider"), QPointF(10, 100), QString()));
            ASSERT_NE(slider, nullptr);
            slider->SetSize(QSizeF(120, 60));
            slider->Items()[0]->SetColor(0xFF00A000u);
            page = QStringLiteral("<controls>%1%2</controls>").arg(ComponentXmlText(panel), ComponentXmlText(slider));
        }
        std::string failure;
        // The panel covers 120 by 80 from (10, 10) and the slider 120 by 60 from (10, 100). The
        // pixels read below, (70, 50) and (70, 130), are their centres, away from borders and
        // marks near the edge.
        const QImage img = PaintGroupXmlOnWorker(page, p.Platform, QSize(150, 180), false, failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/stackpanel-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        // The item on top (blue) shows, not the red one under it; the slider's picture
        // area is its item's green.
        EXPECT_TRUE(IsNearColor(img.pixel(70, 50), Qt::blue, 8)) << std::hex << img.pixel(70, 50);
        EXPECT_TRUE(IsNearColor(img.pixel(70, 130), QColor(0, 0xA0, 0), 8)) << std::hex << img.pixel(70, 130);
    }
}

// Every slider on the shown item of a stack panel follows the panel: all pause when another
// item is shown and play again when theirs comes back, not only the last one to start.
TEST_F(StackKinds, EverySliderInAStackPanelFollowsThePanelsShownItem)
{
    KindPreviewPage page;
    auto* outer = qobject_cast<TWireStackPanel*>(
        page.Root->CreateNewCom(QStringLiteral("StackPanel"), QPointF(10, 10), QString()));
    ASSERT_NE(outer, nullptr);
    outer->SetItemCount(2);
    ASSERT_EQ(outer->Count(), 2);
    // Raising the count shows the newest item, so the first one is chosen again before the sliders
    // are placed on it.
    outer->SetItemIndex(0);
    QList<TWireImageSlider*> sliders;
    for (int i = 0; i < 3; ++i) {
        auto* s = qobject_cast<TWireImageSlider*>(
            outer->GetItem(0)->CreateNewCom(QStringLiteral("ImageSlider"), QPointF(5, 5 + 40 * i), QString()));
        ASSERT_NE(s, nullptr) << i;
        // A slider with a single item does not play, so each needs a second one before the preview
        // starts.
        s->AppendItem();
        ASSERT_EQ(s->ItemCount(), 2) << i;
        sliders << s;
    }
    // Preview reaches every component of the page, nested ones too, as the canvas starts it.
    page.Preview = true;
    // A std::function, because the walk has to call itself by name. A group gets its flag before
    // its children do, so the outer panel is in preview by the time the sliders on it start.
    std::function<void(TWireGroup*)> preview = [&](TWireGroup* AGroup) {
        AGroup->SetIsPreview(true);
        for (TWireComponent* c : AGroup->Items())
            if (auto* g = qobject_cast<TWireGroup*>(c))
                preview(g);
            else
                c->SetIsPreview(true);
    };
    preview(page.Root.get());
    for (TWireImageSlider* s : sliders)
        ASSERT_TRUE(s->IsPlaying()) << "each slider plays on the shown item";

    // The panel switches as its interaction does: the requested item, then the switch.
    outer->SetCurrentCmdParamValue(1);
    outer->SetItemIndex(1);
    for (int i = 0; i < sliders.size(); ++i) {
        EXPECT_FALSE(sliders[i]->IsPlaying()) << "slider " << i << " pauses while its item is hidden";
        // A pause must not move a slider on: it stays at the item it was showing.
        EXPECT_EQ(sliders[i]->ItemIndex(), 0) << i;
    }
    outer->SetCurrentCmdParamValue(0);
    outer->SetItemIndex(0);
    for (int i = 0; i < sliders.size(); ++i)
        EXPECT_TRUE(sliders[i]->IsPlaying()) << "slider " << i << " plays again when its item is shown";
}

} // namespace
