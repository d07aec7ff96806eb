// The title window, browser window and group box: their parts and inner snapping
// rectangles, stored keys, and a page of them painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/kinds/UWireWindows.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <gtest/gtest.h>

namespace {
class WindowKindsFixture : public KindPageFixture<TWirePlatform::WtDesktop> {
protected:
    static TRange Height(float AValue) { return TRange(AValue, 0, 100, 1); }
};

const QColor kWindowBar(0xDD, 0xDD, 0xDD);

TEST_F(WindowKindsFixture, TitleWindowBarsButtonsAndTitle)
{
    auto* win = Make<TWireTitleWindow>("TitleWindow");
    ASSERT_NE(win, nullptr);
    for (const char* id : {"TitleWindow", "BrowserWindow", "GroupBox"})
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(id))) << id;
    EXPECT_EQ(win->Size(), QSizeF(450, 400));
    EXPECT_EQ(win->Text(), MessageTexts[msgComDefaultTextTitleWindow]);
    EXPECT_EQ(win->TopHeight()->Value(), 30);
    EXPECT_EQ(win->BottomHeight()->Value(), 24);
    EXPECT_TRUE(win->IsSnapAlignInnerRect());
    EXPECT_EQ(win->GetSnapAlignInnerRect(), QRectF(0, 30, 450, 346));

    win->SetBorderVisible(false);
    win->SetShowClose(true);
    win->SetShowMax(true);
    win->SetShowMin(true);
    win->SetShowDrag(true);
    QImage img = PaintKind(win);
    img.save(QStringLiteral("%1/title-window.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    EXPECT_TRUE(IsNearColor(img.pixel(200, 5), kWindowBar, 4));
    EXPECT_TRUE(IsNearColor(img.pixel(200, 390), kWindowBar, 4));
    EXPECT_TRUE(IsNearColor(img.pixel(200, 200), Qt::white, 4));
    // The three buttons leave the title less room than the window's width.
    EXPECT_GT(win->TitleRect().width(), 300);
    EXPECT_LT(win->TitleRect().right(), 430);
    EXPECT_GT(InkRuns(img, 15, 4, 60), 1);

    // No bottom bar at height 0.
    TRange none = Height(0);
    win->SetBottomHeight(&none);
    img = PaintKind(win);
    EXPECT_TRUE(IsNearColor(img.pixel(200, 390), Qt::white, 4));
    EXPECT_TRUE(IsNearColor(img.pixel(200, 375), Qt::white, 4));
    EXPECT_EQ(win->GetSnapAlignInnerRect(), QRectF(0, 30, 450, 370));

    // Narrower than its buttons: no title.
    win->SetSize(QSizeF(60, 100));
    img = PaintKind(win);
    EXPECT_TRUE(win->TitleRect().isEmpty());
}

TEST_F(WindowKindsFixture, BrowserWindowShowsTitleAndAddressAndKeepsOneLink)
{
    auto* browser = Make<TWireBrowserWindow>("BrowserWindow");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->Size(), QSizeF(450, 400));
    ASSERT_EQ(browser->Lines().size(), 2);
    EXPECT_EQ(browser->Lines().at(0), MessageTexts[msgComDefaultTextBrowser]);
    EXPECT_EQ(browser->AddressRect(), QRectF(QPointF(148, 42), QPointF(450 - 38, 60)));
    EXPECT_EQ(browser->ScrollRect(), QRectF(QPointF(0, 72), QPointF(0, 400 - 29)));
    // The skin picture is 448 high with its stretch band ending at 375.
    EXPECT_EQ(browser->GetSnapAlignInnerRect(), QRectF(QPointF(2, 73), QPointF(448, 400 - (448 - 375))));
    // Not smaller than 260 x 200.
    browser->SetWidth(100);
    browser->SetHeight(50);
    EXPECT_EQ(browser->Size(), QSizeF(450, 400));

    const QImage full = PaintKind(browser);
    full.save(QStringLiteral("%1/browser-window.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    const int addressY = 51;
    EXPECT_GT(InkRuns(full, addressY, 150, 400), 3); // the address text

    // One line: the title only, the address bar left empty.
    browser->SetMultilineText(QStringLiteral("Only a title"));
    EXPECT_EQ(browser->Lines(), QStringList({"Only a title"}));
    const QImage titleOnly = PaintKind(browser);
    EXPECT_EQ(InkRuns(titleOnly, addressY, 150, 400), 0);
    // An empty address line too.
    browser->SetMultilineText(QStringLiteral("Title\r\n"));
    EXPECT_EQ(InkRuns(PaintKind(browser), addressY, 150, 400), 0);

    // A second page link from an older item list goes.
    browser->AddLink(QString());
    browser->AddEntry();
    const int links = browser->Links()->Count();
    browser->SetMultilineText(QStringLiteral("A\r\nb.example"));
    EXPECT_EQ(browser->Links()->Count(), links - 1);
    EXPECT_EQ(browser->Links()->Count(), 1);
}

TEST_F(WindowKindsFixture, GroupBoxFrameLeavesAGapForTheCaption)
{
    auto* box = Make<TWireGroupBox>("GroupBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Size(), QSizeF(200, 170));
    EXPECT_EQ(box->Text(), QStringLiteral("Group Box"));
    EXPECT_EQ(box->GetSnapAlignInnerRect(), box->GetContentRect());

    QImage img = PaintKind(box);
    img.save(QStringLiteral("%1/group-box.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    const QFont font = box->CanvasFont();
    const int h2 = int(WireTextHeight(font, box->Text()) / 2);
    const int textW = int(std::ceil(WireTextWidth(font, box->Text())));
    const QRgb frame = img.pixel(100, 169);
    EXPECT_GT(qAlpha(frame), 200);
    EXPECT_LT(qGray(frame), 160);
    EXPECT_EQ(img.pixel(5, h2), frame);
    EXPECT_EQ(img.pixel(textW + 30, h2), frame);
    EXPECT_GT(InkRuns(img, h2, 18, 18 + textW), 2); // the caption's letters
    EXPECT_EQ(qAlpha(img.pixel(100, 0)), 0); // above the frame nothing is drawn

    // A blank caption still leaves a gap from x 15, 21 wider than the caption.
    box->SetMultilineText(QStringLiteral(" "));
    img = PaintKind(box);
    const int top = int(WireTextHeight(font, QString()) / 2);
    const int gapEnd = int(std::ceil(WireTextWidth(font, QStringLiteral(" ")))) + 21;
    EXPECT_EQ(img.pixel(14, top), frame);
    EXPECT_NE(img.pixel(16, top), frame);
    EXPECT_NE(img.pixel(gapEnd - 1, top), frame);
    EXPECT_EQ(img.pixel(gapEnd + 1, top), frame);
}

TEST_F(WindowKindsFixture, KeysRoundTripDefaultsWriteNothingAndBadValuesKeepThePreviousOnes)
{
    const TKindCase cases[] = {
        {"TitleWindow",
         TWirePlatform::WtDesktop,
         {{"showMin", "True"},
          {"showMax", "True"},
          {"showClose", "True"},
          {"showDrag", "True"},
          {"topHeight", "40"},
          {"bottomHeight", "0"},
          {"text", "Settings"}},
         {"showMin", "showMax", "showClose", "showDrag", "topHeight", "bottomHeight"}},
        {"BrowserWindow", TWirePlatform::WtDesktop, {{"text", "Shop%0D%0Ashop.example"}}, {}},
        {"GroupBox", TWirePlatform::WtDesktop, {{"text", "Options"}}, {}},
    };
    for (const TKindCase& c : cases) {
        ExpectKeysRoundTrip(c, 300);
    }
    const TKindKey bad[] = {{"topHeight", "-5"},     {"topHeight", "61"},     {"topHeight", "tall"},
                            {"bottomHeight", "-1"},  {"bottomHeight", "41"},  {"bottomHeight", "inf"}};
    for (const TKindKey& k : bad) {
        SCOPED_TRACE(std::string(k.Key) + "=" + k.Value);
        auto* win = Make<TWireTitleWindow>("TitleWindow");
        TKindXml xml;
        FillKindElement(xml, {{k.Key, k.Value}}, 300);
        win->XMLToProperty(xml.Node);
        EXPECT_EQ(win->TopHeight()->Value(), 30);
        EXPECT_EQ(win->BottomHeight()->Value(), 24);
        PaintKind(win);
    }
}

// The three kinds read from a page and painted on a worker thread on every platform.
TEST(WindowKindsPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    const char* page = R"X(<controls>
      <control controlID="A" controlTypeID="TitleWindow" x="10" y="10" w="300" h="200" zOrder="0">
        <showClose>True</showClose><showDrag>True</showDrag><color>4294967040</color></control>
      <control controlID="B" controlTypeID="BrowserWindow" x="320" y="10" w="300" h="260" zOrder="1">
        <color>4278255360</color><verticalScrollbarShow>True</verticalScrollbarShow></control>
      <control controlID="C" controlTypeID="GroupBox" x="10" y="230" w="200" h="100" zOrder="2">
        <color>4278190335</color></control>
    </controls>)X";
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, p.Platform, QSize(640, 340), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/window-kinds-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        // Title window: grey bars around a yellow body, the close picture at the right.
        EXPECT_TRUE(IsNearColor(img.pixel(160, 25), kWindowBar, 4));
        EXPECT_TRUE(IsNearColor(img.pixel(160, 100), Qt::yellow, 4));
        EXPECT_TRUE(IsNearColor(img.pixel(160, 200), kWindowBar, 4));
        int closeInk = 0;
        for (int x = 270; x < 308; ++x)
            closeInk += IsNearColor(img.pixel(x, 25), kWindowBar, 20) ? 0 : 1;
        EXPECT_GT(closeInk, 0);
        // Browser window: a white top, a green page body, the scroll bar's thumb at the right.
        EXPECT_TRUE(IsNearColor(img.pixel(470, 15), Qt::white, 40));
        EXPECT_TRUE(IsNearColor(img.pixel(470, 150), Qt::green, 4)) << std::hex << img.pixel(470, 150);
        EXPECT_TRUE(IsNearColor(img.pixel(320 + 300 - 8, 10 + 72 + 30), QColor(0x66, 0x66, 0x66), 10));
        // Group box: blue below the caption's middle line, white page above it.
        EXPECT_TRUE(IsNearColor(img.pixel(100, 300), Qt::blue, 4));
        EXPECT_TRUE(IsNearColor(img.pixel(150, 231), Qt::white, 4));
    }
}

} // namespace
