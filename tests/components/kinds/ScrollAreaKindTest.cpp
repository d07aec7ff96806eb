// The scroll area: its view port made when placed, content laid out relatively or where it
// stands, content built once and only when loaded in the preview, links that include pages,
// the prompt, and a page of scroll areas painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireScrollArea.h"
#include "components/model/UAppRuntimeOptions.h"
#include "editor/interaction/UWireLinksData.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a scroll area in one of two ways: placed through CreateNewCom on the fixture's
// page, or read from the XML text that AreaXml builds around some content. Both ways lead to an
// area whose ViewPort() holds the content, and the checks compare that port's size, position and
// child count after layout or loading. The preview test sets the page's state before reading,
// since reading then leaves the content unbuilt. The last test sends the same kind of XML through
// a worker thread and judges the result by single pixels.
class ScrollAreaKind : public KindFixture {
protected:
    // A function that returns a value cannot use ASSERT_NE, so a failed placing is only recorded
    // here and null is returned. Callers still have to check the pointer before using it.
    TWireScrollArea* Place()
    {
        auto* a = qobject_cast<TWireScrollArea*>(
            Page.Root->CreateNewCom(QStringLiteral("ScrollArea"), QPointF(10, 10), QString()));
        EXPECT_NE(a, nullptr);
        return a;
    }
};

// AW and AH each fill two places, so the area and its view port start at the same size. The
// content is put in last, so no later arg() call can replace a percent marker inside it.
QString AreaXml(const QString& AContent, int AW = 200, int AH = 100)
{
    return QStringLiteral(R"(<c><control controlID="A" controlTypeID="ScrollArea" x="10" y="10" w="%1" h="%2" zOrder="0">)"
                          R"(<groupChildrenDescriptors>)"
                          R"(<control controlID="P" controlTypeID="ScrollViewPort" x="0" y="0" w="%1" h="%2" zOrder="0">)"
                          R"(<alias>viewPort</alias><groupChildrenDescriptors>%3</groupChildrenDescriptors></control>)"
                          R"(</groupChildrenDescriptors></control></c>)")
        .arg(AW)
        .arg(AH)
        .arg(AContent);
}

// Together the two shapes span x 40 to 260 and y 30 to 190. The expected sizes further down come
// from these edges, so changing a shape here means changing them too.
const QString kContent = QStringLiteral(
    R"(<control controlID="S1" controlTypeID="Shape" x="40" y="30" w="100" h="50" zOrder="0"/>)"
    R"(<control controlID="S2" controlTypeID="Shape" x="200" y="150" w="60" h="40" zOrder="1"/>)");

TEST_F(ScrollAreaKind, ANewAreaHasOneTransparentViewPortOfItsSize)
{
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("ScrollArea")));
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("ScrollViewPort")));
    TWireScrollArea* area = Place();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->Count(), 1);
    TWireScrollViewPort* port = area->ViewPort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->Alias(), "viewPort");
    EXPECT_EQ(port->Size(), area->Size());
    EXPECT_EQ(port->GetColor(), 0u);
    EXPECT_EQ(port->EditMode(), TModeGroupEditMode::emReadonly);
    EXPECT_FALSE(port->CanMove());
    EXPECT_EQ(area->GetColor(), 0xFFFFFFFFu);
    EXPECT_FALSE(area->AllowTransToMaster());
    EXPECT_FALSE(area->AllowTransToPopup());
    EXPECT_EQ(area->PromptShown(), MessageTexts[msgLinkDragContentPanelPrompt]);
    {
        // The inner block ends the guard's life right after the check, so the default prompt can
        // be expected again further down.
        TRuntimeFlagGuard dragging(QStringLiteral("isLinkDraging"), true);
        EXPECT_EQ(area->PromptShown(), QString());
    }
    area->SetPromptTextWhenEmpty(QStringLiteral("Own"));
    EXPECT_EQ(area->PromptShown(), "Own");
    // An empty own text does not mean an empty prompt: it brings the default message back.
    area->SetPromptTextWhenEmpty(QString());
    EXPECT_EQ(area->PromptShown(), MessageTexts[msgLinkDragContentPanelPrompt]);

    // A link added to an area includes a page; the view port is set to show it.
    TWireLink* link = area->AddLink(QStringLiteral("page-2"));
    EXPECT_EQ(link->FLinkType, TWireLinkType::ltIncludePage);
    EXPECT_FALSE(link->FIsApplyIncludePage);
    // The area's own link stays unapplied; the one that arrives on the view port carries the same
    // page but has the apply flag set.
    area->SetLinktoChildren(link);
    TWireLink* own = port->Links()->Item(0);
    EXPECT_EQ(own->FLinkType, TWireLinkType::ltIncludePage);
    EXPECT_TRUE(own->FIsApplyIncludePage);
    EXPECT_EQ(own->TargetPageID(), "page-2");
}

TEST_F(ScrollAreaKind, ContentIsLaidOutRelativelyOrWhereItStands)
{
    // Relatively moves the first shape from (40, 30) to the origin, so the port needs 260 - 40 =
    // 220 by 190 - 30 = 160. Absolute keeps the shape in place, so the port reaches from its
    // origin to the far edges, 260 by 190.
    struct TCase {
        TWireContentLayout Layout;
        QPointF First;
        QSizeF Port;
    } cases[] = {{TWireContentLayout::clRelatively, {0, 0}, {220, 160}},
                 {TWireContentLayout::clAbsolute, {40, 30}, {260, 190}}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(int(t.Layout));
        KindPageLayer page;
        TWireComList made;
        page.Root->CreateComItemsByXMLStr(AreaXml(kContent), &made, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual,
                                          false);
        ASSERT_EQ(made.size(), 1);
        auto* area = qobject_cast<TWireScrollArea*>(made.first());
        ASSERT_NE(area, nullptr);
        ASSERT_NE(area->ViewPort(), nullptr);
        ASSERT_EQ(area->ViewPort()->Count(), 2) << "built at once on the editing canvas";
        // Setting the layout is enough to move the shapes and resize the port; the loop makes no
        // LayoutContent call of its own.
        area->SetContentLayout(t.Layout);
        EXPECT_EQ(area->ViewPort()->Items().first()->pos(), t.First);
        EXPECT_EQ(area->ViewPort()->Size(), t.Port);
    }
    // Content smaller than the area leaves the view port at the area's size.
    KindPageLayer page;
    TWireComList made;
    page.Root->CreateComItemsByXMLStr(
        AreaXml(QStringLiteral(R"(<control controlID="S" controlTypeID="Shape" x="5" y="5" w="20" h="20" zOrder="0"/>)")),
        &made, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    auto* area = qobject_cast<TWireScrollArea*>(made.first());
    // The shape ends at (25, 25), well inside the 200 by 100 area, so the area's size is the lower
    // bound for the port.
    area->LayoutContent();
    EXPECT_EQ(area->ViewPort()->Size(), QSizeF(200, 100));
}

TEST_F(ScrollAreaKind, InThePreviewContentIsBuiltOnceWhenLoaded)
{
    KindPageLayer page;
    // This has to come before the XML is read: with the same XML on an editing page, both shapes
    // exist as soon as reading ends.
    page.Preview = true;
    TWireComList made;
    page.Root->CreateComItemsByXMLStr(AreaXml(kContent), &made, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual,
                                      false);
    auto* area = qobject_cast<TWireScrollArea*>(made.first());
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->ViewPort(), nullptr);
    EXPECT_EQ(area->ViewPort()->Count(), 0) << "not before it is shown";
    area->LoadContent();
    EXPECT_EQ(area->ViewPort()->Count(), 2);
    // No layout was set here, and the size equals the one expected for clAbsolute above.
    EXPECT_EQ(area->ViewPort()->Size(), QSizeF(260, 190)) << "laid out after loading";
    area->LoadContent();
    EXPECT_EQ(area->ViewPort()->Count(), 2) << "loading twice builds once";
    area->ViewPort()->ClearWhenPreview();
    EXPECT_EQ(area->ViewPort()->Count(), 0);
}

TEST(ScrollAreaKindPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    // This is a plain TEST without the fixture, so it prepares the environment itself.
    EnsureKindEnvironment();
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        // The area covers x 10 to 210 of the image. The shape starts at 10 + 150 = 160 and would
        // run to 260, so x 190 hits it inside the area, while x 215 lies on the part that must be
        // cut off.
        const QImage img = PaintGroupXmlOnWorker(
            AreaXml(QStringLiteral(
                R"(<control controlID="S" controlTypeID="Shape" x="150" y="20" w="100" h="40" zOrder="0"><color>4278190335</color></control>)")),
            p.Platform, QSize(230, 130), false, failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/scrollarea-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        EXPECT_TRUE(IsNearColor(img.pixel(190, 50), Qt::blue, 8)) << "content inside the window";
        EXPECT_TRUE(IsNearColor(img.pixel(215, 50), Qt::white, 8)) << "clipped at the area's right edge";
        // Counting grey pixels along the top edge proves the outline without depending on where
        // each dash starts.
        int grey = 0;
        for (int x = 10; x < 210; ++x)
            grey += IsNearColor(img.pixel(x, 10), QColor(0xB9, 0xB9, 0xB9), 12) ? 1 : 0;
        EXPECT_GT(grey, 40) << "the dashed outline";
    }
}

} // namespace
