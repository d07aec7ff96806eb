// The content panel: a new panel's first item, items added and removed with the selection
// following, the last item taking the panel with it, stored keys, and a page of content
// panels painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/kinds/UWireScrollArea.h"

#include <gtest/gtest.h>

namespace {

// Helpers for the content panel tests: placing a panel on a page, listing its items in order, and
// building the names that new items are expected to get.
class ContentPanelKind : public KindFixture {
protected:
    // Uses the fixture's own page unless another is given, which lets a test place a panel on a
    // different platform. The function returns a value, so it can't use ASSERT; a failed placement
    // is reported but still returned as null, and callers must check.
    TWireContentPanel* Place(KindPageLayer* APage = nullptr)
    {
        KindPageLayer* page = APage ? APage : &Page;
        auto* p = qobject_cast<TWireContentPanel*>(
            page->Root->CreateNewCom(QStringLiteral("ContentPanel"), QPointF(20, 20), QString()));
        EXPECT_NE(p, nullptr);
        return p;
    }
    static QStringList Aliases(TWireGroup* AGroup)
    {
        QStringList a;
        for (TWireComponent* c : AGroup->Items())
            a << c->Alias();
        return a;
    }
    // Item names come from the message table and count from 1, so the item at index 0 is
    // LayerName(1). Taking the word from the table keeps the tests independent of the language in
    // use.
    static QString LayerName(int AIndex) { return MessageTexts[msgLayer] + QLatin1Char(' ') + QString::number(AIndex); }
};

TEST_F(ContentPanelKind, ANewPanelHasOneItemAndAddedItemsAreNumberedAndSelected)
{
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("ContentPanel")));
    TWireContentPanel* panel = Place();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Size(), QSizeF(300, 300));
    EXPECT_EQ(panel->EditMode(), TModeGroupEditMode::emReadonly);
    ASSERT_EQ(panel->Count(), 1);
    auto* first = qobject_cast<TWireScrollArea*>(panel->Items().first());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->ViewPort(), nullptr);
    EXPECT_EQ(first->Alias(), LayerName(1));
    EXPECT_EQ(first->Size(), panel->Size());
    EXPECT_EQ(panel->SelectedItem(), first);
    EXPECT_EQ(panel->SelectedIndex(), 0);
    EXPECT_TRUE(panel->CanHoriScroll());

    // Each added item goes to the end and becomes the selected one, so two additions to a panel of
    // one leave index 2 selected.
    panel->DoAddItem();
    panel->DoAddItem();
    EXPECT_EQ(Aliases(panel), (QStringList{LayerName(1), LayerName(2), LayerName(3)}));
    EXPECT_EQ(panel->SelectedIndex(), 2);
    for (TWireComponent* c : panel->Items())
        EXPECT_EQ(c->isVisible(), c == panel->SelectedItem()) << c->Alias().toStdString();

    // Selecting shows another item; an index outside is ignored.
    QList<std::pair<int, int>> changes;
    // Records the old and new index of each change. The three calls below leave one record, 2 to
    // 0: the indexes 7 and -1 must neither move the selection nor emit the signal, and -1 does not
    // clear it.
    QObject::connect(panel, &TWireContentPanelBase::SelectedIndexChanged, panel, [&](int o, int n) {
        changes.append({o, n});
    });
    panel->SetSelectedIndex(0);
    panel->SetSelectedIndex(7);
    panel->SetSelectedIndex(-1);
    EXPECT_EQ(panel->SelectedIndex(), 0);
    EXPECT_EQ(changes, (QList<std::pair<int, int>>{{2, 0}}));
    EXPECT_TRUE(panel->Items().first()->isVisible());

    // Removing the selected item selects the one at the same index, or the new last one.
    panel->SetSelectedIndex(1);
    // With index 1 selected, layer 2 goes and layer 3 slides into index 1, keeping its name. The
    // next removal takes layer 3; index 1 is then past the end, so the selection drops to 0.
    panel->DoRemoveItem();
    EXPECT_EQ(Aliases(panel), (QStringList{LayerName(1), LayerName(3)}));
    EXPECT_EQ(panel->SelectedItem()->Alias(), LayerName(3));
    panel->DoRemoveItem();
    EXPECT_EQ(Aliases(panel), (QStringList{LayerName(1)}));
    EXPECT_EQ(panel->SelectedIndex(), 0);

    // Resizing fits every item to the panel.
    panel->SetSize(QSizeF(200, 120));
    EXPECT_EQ(panel->Items().first()->Size(), QSizeF(200, 120));

    // Horizontal scrolling starts out differently by platform: on for the fixture's page above,
    // off on a mobile page.
    KindPageLayer phone(TWirePlatform::WtMobile);
    TWireContentPanel* onPhone = Place(&phone);
    ASSERT_NE(onPhone, nullptr);
    EXPECT_FALSE(onPhone->CanHoriScroll());
}

TEST_F(ContentPanelKind, RemovingTheOnlyItemTakesThisPanelAwayLater)
{
    std::vector<std::function<void()>> pending;
    // Replaces the deferred caller with one that only queues the call and ignores the delay, so
    // the test decides when it runs and can look at the page in between.
    SetWireDeferredCaller([&](int, std::function<void()> AProc, QObject*) { pending.push_back(std::move(AProc)); });
    TWireContentPanel* panel = Place();
    TWireComponent* other = Page.Root->CreateNewCom(QStringLiteral("Shape"), QPointF(400, 20), QString());
    ASSERT_NE(panel, nullptr);
    // Kept as a string because the panel is gone after the queued call, and its pointer can't be
    // used to look it up.
    const QString id = panel->ID();
    panel->DoRemoveItem();
    EXPECT_NE(Page.Root->GetComByID(id, false), nullptr) << "not at once";
    ASSERT_EQ(pending.size(), 1u);
    // Whatever the user selected meanwhile stays.
    Page.Root->SelOneItem(other);
    // The shape is the selected component by now. A removal that worked on the page's selection
    // would delete the shape, so the queued call has to find its own panel.
    pending.front()();
    EXPECT_EQ(Page.Root->GetComByID(id, false), nullptr);
    EXPECT_NE(Page.Root->GetComByID(other->ID(), false), nullptr);
    // The queueing caller holds a reference to the local list, so it must not stay installed once
    // this test returns.
    SetWireDeferredCaller(nullptr);
}

TEST_F(ContentPanelKind, KeysRoundTrip)
{
    TWireContentPanel* panel = Place();
    ASSERT_NE(panel, nullptr);
    panel->DoAddItem();
    panel->SetSelectedIndex(1);
    panel->SetAniType(TStackPanelAniType::spaFade);
    panel->SetContentLayout(TWireContentLayout::clRelatively);
    panel->SetCanVertScroll(false);
    TKindXml written(panel);
    EXPECT_STREQ(written.Value("selectedIndex"), "1");
    EXPECT_STREQ(written.Value("aniType"), "spaFade");
    EXPECT_STREQ(written.Value("contentLayout"), "clRelatively");
    EXPECT_STREQ(written.Value("canVertScroll"), "False");
    EXPECT_EQ(written.Value("playInterval"), nullptr) << "the default is not written";

    TWireComList made;
    // The reader takes the components from inside a root element, so the panel's XML is wrapped in
    // one. The copy goes on the same page as the original and is returned through the list.
    Page.Root->CreateComItemsByXMLStr(QStringLiteral("<c>%1</c>").arg(ComponentXmlText(panel)), &made, QPointF(),
                                      TCreateComFromXMLZOrderMode::zmAuto, false);
    ASSERT_EQ(made.size(), 1);
    auto* again = qobject_cast<TWireContentPanel*>(made.first());
    ASSERT_NE(again, nullptr);
    // A newly placed panel makes a first item by itself; a reread one must not, or the count would
    // be 3 here.
    EXPECT_EQ(again->Count(), 2);
    EXPECT_EQ(again->SelectedIndex(), 1);
    // Compared by alias, since the copy has item objects of its own.
    EXPECT_EQ(again->SelectedItem()->Alias(), panel->SelectedItem()->Alias());
    EXPECT_EQ(again->AniType(), TStackPanelAniType::spaFade);
    EXPECT_EQ(again->ContentLayout(), TWireContentLayout::clRelatively);
    EXPECT_FALSE(again->CanVertScroll());

    // Unknown names don't fail the read. The animation falls back to spaNone and the layout to
    // clRelatively.
    TKindXml odd;
    odd.Set("aniType", "spaWobble");
    odd.Set("contentLayout", "clNowhere");
    auto* p = Make<TWireContentPanel>("ContentPanel");
    p->XMLToProperty(odd.Node);
    EXPECT_EQ(p->AniType(), TStackPanelAniType::spaNone);
    EXPECT_EQ(p->ContentLayout(), TWireContentLayout::clRelatively);
}

TEST(ContentPanelKindPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    // No fixture here, so the environment is prepared by hand.
    EnsureKindEnvironment();
    // Both scroll areas fill the whole panel, the first red and the second blue, and selectedIndex
    // 1 picks the second. Each carries its own view port child under the alias "viewPort", as a
    // saved page would.
    const QString page = QStringLiteral(R"(<controls>
      <control controlID="C" controlTypeID="ContentPanel" x="10" y="10" w="120" h="80" zOrder="0">
        <selectedIndex>1</selectedIndex><groupChildrenDescriptors>
          <control controlID="A1" controlTypeID="ScrollArea" x="0" y="0" w="120" h="80" zOrder="0"><color>4294901760</color>
            <groupChildrenDescriptors><control controlID="P1" controlTypeID="ScrollViewPort" x="0" y="0" w="120" h="80" zOrder="0"><alias>viewPort</alias></control></groupChildrenDescriptors></control>
          <control controlID="A2" controlTypeID="ScrollArea" x="0" y="0" w="120" h="80" zOrder="1"><color>4278190335</color>
            <groupChildrenDescriptors><control controlID="P2" controlTypeID="ScrollViewPort" x="0" y="0" w="120" h="80" zOrder="0"><alias>viewPort</alias></control></groupChildrenDescriptors></control>
        </groupChildrenDescriptors></control>
    </controls>)");
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        // The panel covers 10 to 130 across and 10 to 90 down, so the point probed below, 70,50,
        // is its centre and lies within both items.
        const QImage img = PaintGroupXmlOnWorker(page, p.Platform, QSize(150, 110), true, failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/contentpanel-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        // The selected (second, blue) item shows; the red one does not.
        EXPECT_TRUE(IsNearColor(img.pixel(70, 50), Qt::blue, 8)) << std::hex << img.pixel(70, 50);
    }
}

} // namespace
