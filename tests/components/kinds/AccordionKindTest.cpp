// The accordion: sections laid out around the open one, stored keys, auto size, the page
// painted on a worker thread, and sections opened by real presses in the preview.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireAccordion.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
class AccordionKindFixture : public KindPageFixture<TWirePlatform::WtWeb> {
protected:
    TWireAccordion* AddAccordion(KindPageLayer* APage = nullptr) { return Make<TWireAccordion>("Accordion", APage); }
    static QRectF HotArea(TWireComponent* ACom, int AIndex) { return ACom->Links()->Item(AIndex)->FArea.Coords(); }
    static QList<QRectF> HotAreas(TWireComponent* ACom)
    {
        QList<QRectF> v;
        for (int i = 0; i < ACom->Links()->Count(); ++i)
            v << HotArea(ACom, i);
        return v;
    }
};

const QColor kAccordionSelected(0x41, 0xC7, 0xDB);
const QColor kAccordionStroke(0x66, 0x66, 0x66);

TEST_F(AccordionKindFixture, TheOpenSectionsLinesShowBetweenHeadersAndLaterHeadersGatherAtTheBottom)
{
    TWireAccordion* acc = AddAccordion();
    ASSERT_NE(acc, nullptr);
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("Accordion")));
    EXPECT_EQ(acc->Size(), QSizeF(150, 245));
    EXPECT_EQ(acc->ItemHeight(), 29);
    EXPECT_EQ(acc->Text(), MessageTexts[msgComDefaultTextAccordion]);
    EXPECT_EQ(acc->Items().size(), 6);
    EXPECT_EQ(acc->Links()->Count(), 6);

    // The first header is open (it has no lines): the other three sit at the bottom.
    QImage img = PaintKind(acc);
    EXPECT_EQ(HotAreas(acc), (QList<QRectF>{QRectF(1, 1, 148, 29), QRectF(1, 157, 148, 29), QRectF(), QRectF(),
                                            QRectF(1, 186, 148, 29), QRectF(1, 215, 148, 29)}));
    EXPECT_TRUE(IsNearColor(img.pixel(75, 10), kAccordionSelected, 4));
    EXPECT_TRUE(IsNearColor(img.pixel(75, 100), Qt::white, 4));
    // The open header's separator runs along its bottom, a later one's along its top (a
    // pixel line along an edge takes the pixel row above it).
    EXPECT_TRUE(IsNearColor(img.pixel(75, 29), kAccordionStroke, 4)) << std::hex << img.pixel(75, 29);
    EXPECT_TRUE(IsNearColor(img.pixel(75, 156), kAccordionStroke, 4)) << std::hex << img.pixel(75, 156);
    EXPECT_TRUE(IsNearColor(img.pixel(75, 185), kAccordionStroke, 4)) << std::hex << img.pixel(75, 185);

    // A selected line opens its section: header and line are both filled.
    acc->SetSelectedIndex(2);
    EXPECT_EQ(acc->GetSectionLayout().OpenSection, 2);
    EXPECT_EQ(acc->GetSectionLayout().VisibleRows, 6);
    img = PaintKind(acc);
    img.save(QStringLiteral("%1/accordion-open.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    EXPECT_EQ(HotAreas(acc), (QList<QRectF>{QRectF(1, 1, 148, 29), QRectF(1, 30, 148, 29), QRectF(1, 60, 148, 27),
                                            QRectF(1, 89, 148, 27), QRectF(1, 186, 148, 29), QRectF(1, 215, 148, 29)}));
    EXPECT_TRUE(IsNearColor(img.pixel(140, 40), kAccordionSelected, 4));
    EXPECT_TRUE(IsNearColor(img.pixel(140, 70), kAccordionSelected, 4));
    EXPECT_TRUE(IsNearColor(img.pixel(140, 100), Qt::white, 4));
    // Lines are indented by the width of "DD" and shown without their dash.
    EXPECT_GT(acc->Indentation(), 5);
    EXPECT_EQ(InkRuns(img, 74, 1, int(acc->Indentation()) - 1), 0);

    // With no selection only the headers show, stacked from the top, separators on top.
    acc->SetSelectedIndex(-1);
    img = PaintKind(acc);
    EXPECT_EQ(HotAreas(acc), (QList<QRectF>{QRectF(1, 1, 148, 29), QRectF(1, 30, 148, 29), QRectF(), QRectF(),
                                            QRectF(1, 59, 148, 29), QRectF(1, 88, 148, 29)}));
    EXPECT_TRUE(IsNearColor(img.pixel(75, 29), kAccordionStroke, 4));
    EXPECT_TRUE(IsNearColor(img.pixel(75, 58), kAccordionStroke, 4));
    EXPECT_TRUE(IsNearColor(img.pixel(75, 10), Qt::white, 4));

    // A blank text is the default text; a short component leaves lower rows without hot areas.
    acc->SetMultilineText(QStringLiteral(" \r\n\r\n"));
    EXPECT_EQ(acc->Text(), MessageTexts[msgComDefaultTextAccordion]);
    acc->SetSelectedIndex(-1);
    acc->SetSize(QSizeF(150, 70));
    PaintKind(acc);
    EXPECT_EQ(HotArea(acc, 1), QRectF(1, 30, 148, 29));
    EXPECT_EQ(HotArea(acc, 4), QRectF(1, 59, 148, 10));
    EXPECT_TRUE(HotArea(acc, 5).isEmpty());
}

TEST_F(AccordionKindFixture, AutoSizeGrowsToTheVisibleRows)
{
    TWireAccordion* acc = AddAccordion();
    acc->SetMultilineText(QStringLiteral("One\r\nTwo\r\n-a\r\n-b\r\n-c\r\n-d\r\n-e\r\n-f\r\n-A much longer line of text "
                                         "than the default width"));
    acc->SetIsAutoSize(true);
    acc->SetSelectedIndex(3);
    PaintKind(acc);
    // Two headers and seven lines: (9 + 2) x 29.
    EXPECT_EQ(acc->Height(), 11 * 29);
    EXPECT_GT(acc->Width(), 150);
    EXPECT_EQ(acc->SizeModes(), TComSizeModes());
    acc->SetSelectedIndex(0);
    PaintKind(acc);
    EXPECT_LT(acc->Height(), 11 * 29);
    acc->SetIsAutoSize(false);
    PaintKind(acc);
    EXPECT_EQ(acc->SizeModes(), TDirection::SmHori | TDirection::SmVert);
}

TEST_F(AccordionKindFixture, KeysRoundTripDefaultsWriteNothingAndBadValuesKeepThePreviousOnes)
{
    const TKindCase keys{"Accordion",
                         TWirePlatform::WtWeb,
                         {{"itemHeight", "40"},
                          {"separatorColor", "4294901760"},
                          {"showSeparator", "False"},
                          {"text", "A%0D%0A-a%0D%0AB"},
                          {"selectedIndex", "1"}},
                         {"itemHeight", "separatorColor", "showSeparator", "textVAlign"}};
    ExpectDefaultsLeftOut(keys, 245);
    TKindXml fixture;
    FillKindElement(fixture, keys.NonDefault, 245);
    TWireAccordion* acc = AddAccordion();
    acc->XMLToProperty(fixture.Node);
    EXPECT_EQ(acc->ItemHeight(), 40);
    EXPECT_EQ(acc->SeparatorColor(), 0xFFFF0000u);
    EXPECT_FALSE(acc->ShowSeparator());
    EXPECT_EQ(acc->Items(), QStringList({"A", "-a", "B"}));
    PaintKind(acc);
    TKindXml written(acc);
    for (const TKindKey& k : keys.NonDefault)
        EXPECT_STREQ(written.Value(k.Key), k.Value) << k.Key;

    const TKindKey bad[] = {{"itemHeight", "-29"}, {"itemHeight", "0"}, {"itemHeight", "1e9"},
                            {"itemHeight", "tall"}, {"selectedIndex", "99"}, {"selectedIndex", "-5"}};
    for (const TKindKey& k : bad) {
        SCOPED_TRACE(std::string(k.Key) + "=" + k.Value);
        TWireAccordion* a = AddAccordion();
        TKindXml xml;
        FillKindElement(xml, {{k.Key, k.Value}}, 245);
        a->XMLToProperty(xml.Node);
        EXPECT_EQ(a->ItemHeight(), 29);
        EXPECT_LT(a->SelectedIndex(), 6);
        PaintKind(a);
    }
    QString huge;
    for (int i = 0; i < 100000; ++i)
        huge += QStringLiteral("-Line%0D%0A");
    TWireAccordion* many = AddAccordion();
    TKindXml xml;
    FillKindElement(xml, {}, 245);
    xml.Set("text", huge.toStdString().c_str());
    many->XMLToProperty(xml.Node);
    EXPECT_EQ(many->Text(), MessageTexts[msgComDefaultTextAccordion]);
    EXPECT_EQ(many->Links()->Count(), 6);
}

// Accordions read from a page and painted on a worker thread on every platform.
TEST(AccordionKindPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    const char* page = R"X(<controls>
      <control controlID="A" controlTypeID="Accordion" x="10" y="10" w="150" h="245" zOrder="0">
        <selectedIndex>2</selectedIndex><selectedColor>4278190335</selectedColor></control>
      <control controlID="B" controlTypeID="Accordion" x="180" y="10" w="150" h="200" zOrder="1">
        <text>First%0D%0ASecond</text><selectedIndex>-1</selectedIndex><separatorColor>4294901760</separatorColor>
        <verticalScrollbarShow>True</verticalScrollbarShow></control>
    </controls>)X";
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, p.Platform, QSize(340, 270), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/accordion-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        // A: "Item2 " open with its first line selected; both are blue.
        EXPECT_TRUE(IsNearColor(img.pixel(150, 10 + 40), Qt::blue, 4));
        EXPECT_TRUE(IsNearColor(img.pixel(140, 10 + 70), Qt::blue, 4));
        EXPECT_TRUE(IsNearColor(img.pixel(140, 10 + 100), Qt::white, 4));
        // The outline.
        EXPECT_TRUE(IsNearColor(img.pixel(10, 100), kAccordionStroke, 4));
        // B: two headers from the top with red separators on their top edges, nothing filled.
        EXPECT_TRUE(IsNearColor(img.pixel(250, 10 + 29), Qt::red, 4)) << std::hex << img.pixel(250, 39);
        EXPECT_TRUE(IsNearColor(img.pixel(250, 10 + 15), Qt::white, 4));
        EXPECT_TRUE(IsNearColor(img.pixel(250, 10 + 120), Qt::white, 4));
    }
}

TEST_F(AccordionKindFixture, PressesInThePreviewOpenSectionsUnlessTheHeaderLinksToAPage)
{
    KindPreviewPage page(TWirePlatform::WtWeb);
    TWireAccordion* acc = AddAccordion(&page);
    acc->SetPoisition(40, 30);
    acc->Links()->Item(4)->SetTargetPageID(QStringLiteral("page-3"));
    QStringList followed;
    acc->OnTriggerLinkEvent = [&](TWireComponent*, TWireLink* ALink) { followed << ALink->TargetPageID(); };
    page.StartPreview();
    PaintKind(acc);

    // A press on "Item2 " opens its section.
    page.ClickAt(acc->pos() + HotArea(acc, 1).center());
    EXPECT_EQ(acc->SelectedIndex(), 1);
    PaintKind(acc);
    EXPECT_FALSE(HotArea(acc, 2).isEmpty());
    // A press on one of its lines selects that line; the section stays open.
    page.ClickAt(acc->pos() + HotArea(acc, 3).center());
    EXPECT_EQ(acc->SelectedIndex(), 3);
    const QImage img = PaintKind(acc);
    img.save(QStringLiteral("%1/accordion-preview.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    EXPECT_TRUE(IsNearColor(img.pixel(140, int(HotArea(acc, 3).center().y())), kAccordionSelected, 4));
    EXPECT_TRUE(IsNearColor(img.pixel(140, int(HotArea(acc, 1).center().y())), kAccordionSelected, 4));

    // "Item3" links to a page: the press follows the link and leaves the selection.
    QTest::qWait(450);
    page.ClickAt(acc->pos() + HotArea(acc, 4).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !followed.isEmpty(); }, 5000));
    EXPECT_EQ(acc->SelectedIndex(), 3);
    EXPECT_EQ(followed, QStringList({"page-3"}));

    // "Item4" has no link: it opens (its section has no lines).
    page.ClickAt(acc->pos() + HotArea(acc, 5).center());
    EXPECT_EQ(acc->SelectedIndex(), 5);
    PaintKind(acc);
    EXPECT_TRUE(HotArea(acc, 2).isEmpty());
}

} // namespace
