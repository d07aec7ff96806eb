// The annotation kinds: comment components from creation, their sizes and texts, the sticky
// note's tape, the call-out's circle, the braces' bands, stored keys and drawing on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireAnnotations.h"

#include <gtest/gtest.h>

namespace {
using AnnotationKindFixture = KindFixture;
} // namespace

TEST_F(AnnotationKindFixture, CommentComponentsFromCreationWithTheirSizesAndTexts)
{
    // HCurly appears twice because its starting height depends on the platform: 36 on the web, 51
    // on mobile.
    const struct {
        const char* TypeID;
        TWirePlatform Platform;
        QSizeF Size, MinSize;
    } kinds[] = {
        {"StickyNote", TWirePlatform::WtWeb, {109, 123}, {4, 4}}, {"CallOut", TWirePlatform::WtWeb, {28, 28}, {24, 24}},
        {"HCurly", TWirePlatform::WtWeb, {180, 36}, {10, 10}},    {"HCurly", TWirePlatform::WtMobile, {180, 51}, {10, 10}},
        {"VCurly", TWirePlatform::WtPad, {100, 180}, {10, 10}},   {"RedX", TWirePlatform::WtWeb, {120, 120}, {4, 4}},
        {"ScratchOut", TWirePlatform::WtDesktop, {265, 132}, {4, 4}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.TypeID);
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(k.TypeID)));
        // Each kind gets a page of its own platform, since the page decides which starting size it
        // takes.
        KindPageLayer page(k.Platform);
        TWireComponent* com = page.Add(QString::fromLatin1(k.TypeID));
        ASSERT_NE(com, nullptr);
        // Two separate facts are checked: the class implements the comment interface, and the flag
        // on the component is set. The flag can be cleared later while the class stays the same.
        EXPECT_NE(dynamic_cast<ICommentCom*>(com), nullptr);
        EXPECT_TRUE(com->IsCommentCom());
        EXPECT_EQ(com->Size(), k.Size);
        EXPECT_EQ(com->MinSize(), k.MinSize);
        // The flag is the type's default: not written, and a stored "False" clears it.
        TKindXml written(com);
        EXPECT_EQ(written.Value("isCommentCom"), nullptr);
        TKindXml cleared;
        FillKindElement(cleared, {{"isCommentCom", "False"}}, 100);
        // A second component is used so that the flag is still at its default, set, when the
        // stored "False" is read.
        TWireComponent* plain = page.Add(QString::fromLatin1(k.TypeID));
        plain->XMLToProperty(cleared.Node);
        EXPECT_FALSE(plain->IsCommentCom());
    }
    auto* note = AddKind<TWireStickyNote>("StickyNote");
    EXPECT_EQ(note->Text(), QStringLiteral("Sticky Note"));
    EXPECT_EQ(note->GetColor(), 0xFFF1C232u);
    EXPECT_TRUE(note->IsShowTabBar());
    auto* callout = AddKind<TWireCallOut>("CallOut");
    EXPECT_EQ(callout->Text(), QStringLiteral("1"));
    EXPECT_EQ(callout->GetColor(), 0xFFFFCC00u);
    // An empty text brings the "1" back; the call-out does not stay blank.
    callout->SetText(QString());
    EXPECT_EQ(callout->Text(), QStringLiteral("1"));
    for (const char* id : {"HCurly", "VCurly"}) {
        auto* brace = AddKind<TWireCurlyBrace>(id);
        // Both braces take their text from the same message, the one named for the horizontal
        // brace. It is compared with the message table rather than a literal, so a change of
        // wording there does not break the test.
        EXPECT_EQ(brace->Text(), MessageTexts[msgComDefaultTextHcurly]) << id;
        EXPECT_EQ(brace->GetColor(), 0xFF666666u) << id;
        EXPECT_EQ(brace->GetTextHAlign(), THoriAlign::HaCenter) << id;
    }
}

// Made one after another, kinds of different classes each come out a comment component
// exactly when their class is one, whatever was made before them.
TEST_F(AnnotationKindFixture, CommentFlagFollowsEachClassInTurn)
{
    // All components are made on one page in one run. The list has the same kind twice in a row as
    // well as changes from comment to plain and back, so an answer remembered from the previous
    // class would show up.
    KindPageLayer page(TWirePlatform::WtWeb);
    for (const char* id : {"RedX", "RedX", "Border", "ScratchOut", "HCurly", "Border", "Border", "RedX", "StickyNote"}) {
        SCOPED_TRACE(id);
        TWireComponent* com = page.Add(QString::fromLatin1(id));
        ASSERT_NE(com, nullptr);
        EXPECT_EQ(com->IsCommentCom(), dynamic_cast<ICommentCom*>(com) != nullptr);
        // Border is the only plain kind in the list. The QByteArray makes this a comparison of
        // characters; two char pointers would be compared by address.
        EXPECT_EQ(com->IsCommentCom(), QByteArray(id) != "Border");
    }
}

// Checks geometry at chosen sizes, partly through the rectangles and paths the components report
// and partly through painted pixels.
TEST_F(AnnotationKindFixture, TapeCircleAndBracesFollowTheirSize)
{
    auto* note = AddKind<TWireStickyNote>("StickyNote");
    const QRectF tape = note->TapeRect();
    EXPECT_EQ(tape.width(), 43);
    EXPECT_EQ(tape.height(), 22);
    note->SetSize(QSizeF(218, 123));
    // The tape's width grows with the note: twice 109 gives twice 43. Its centre stays in the
    // middle, 218 / 2 = 109.
    EXPECT_EQ(note->TapeRect().width(), 86);
    EXPECT_EQ(note->TapeRect().center().x(), 109);
    note->SetSize(QSizeF(20, 15));
    EXPECT_LE(note->TapeRect().width(), 20);
    // The tape is normally 22 high, so on a note of 15 it is cut to the note's height.
    EXPECT_EQ(note->TapeRect().height(), 15);
    // Without the tape the paper fills the whole note.
    note->SetSize(QSizeF(109, 123));
    note->SetColor(0xFF00FF00u);
    // The tape is 43 wide and centred, so (2, 2) lies beside it. It isn't green because the paper
    // starts lower while the tape is shown.
    EXPECT_NE(PaintKind(note).pixel(2, 2), 0xFF00FF00u);
    note->SetIsShowTabBar(false);
    EXPECT_EQ(PaintKind(note).pixel(2, 2), 0xFF00FF00u);

    auto* callout = AddKind<TWireCallOut>("CallOut");
    // Equal sides make the call-out round, whatever their length: 28 and 29 are round, 30 x 20 is
    // not.
    EXPECT_TRUE(callout->IsRound());
    callout->SetSize(QSizeF(30, 20));
    EXPECT_FALSE(callout->IsRound());
    callout->SetSize(QSizeF(29, 29));
    EXPECT_TRUE(callout->IsRound());
    EXPECT_EQ(qAlpha(PaintKind(callout).pixel(1, 1)), 0); // outside the circle
    callout->SetSize(QSizeF(60, 40));
    // Halfway down the left side, clear of the rounded corners, the shape must already be solid 4
    // pixels in.
    EXPECT_EQ(qAlpha(PaintKind(callout).pixel(4, 20)), 255);

    // A brace lower than its band takes the whole height; the tip points at the text.
    auto* h = AddKind<TWireHCurly>("HCurly");
    h->SetSize(QSizeF(180, 10));
    // The path is read after a paint each time the size or direction changes, so it belongs to the
    // current state.
    PaintKind(h);
    EXPECT_GE(h->BracePath().boundingRect().top(), 0);
    EXPECT_LE(h->BracePath().boundingRect().bottom(), 10);
    h->SetSize(QSizeF(180, 60));
    PaintKind(h);
    EXPECT_EQ(h->BracePath().boundingRect().bottom(), 14.5); // the tip at the band's edge toward the text
    h->SetHCurlyDirection(TWireHCurly::DrBottom);
    PaintKind(h);
    // The band is 15 high and the thin line runs half a pixel inside its edges. Pointing down, it
    // is mirrored in the height of 60: the tip is at 60 - 14.5 = 45.5 and the ends are at 60 - 0.5
    // = 59.5.
    EXPECT_EQ(h->BracePath().boundingRect().top(), 45.5);
    EXPECT_EQ(h->BracePath().elementAt(0).y, 59.5); // starts at the outer (bottom) edge
    auto* v = AddKind<TWireVCurly>("VCurly");
    PaintKind(v);
    EXPECT_EQ(v->BracePath().boundingRect().right(), 14.5);
    EXPECT_EQ(v->BracePath().elementAt(0).x, 0.5);
    v->SetVCurlyDirection(TWireVCurly::DrRight);
    PaintKind(v);
    // The same mirroring across the width of 100: the tip moves from 14.5 to 85.5 and the starting
    // point from 0.5 to 99.5.
    EXPECT_EQ(v->BracePath().boundingRect().left(), 85.5);
    EXPECT_EQ(v->BracePath().elementAt(0).x, 99.5);
}

TEST_F(AnnotationKindFixture, KeysRoundTripAndBadValuesReadAsDefaults)
{
    // Colours are stored as decimal ARGB numbers, so 4278190335 is 0xFF0000FF, opaque blue. The
    // values in each row differ from the kind's defaults, as a default would not be written at
    // all.
    const std::vector<TKindCase> cases{
        {"StickyNote", TWirePlatform::WtWeb,
         {{"isShowTabBar", "False"}, {"color", "4278190335"}, {"text", "Check+this"}},
         {"isShowTabBar", "color", "isCommentCom", "textVAlign"}},
        {"CallOut", TWirePlatform::WtWeb, {{"text", "7"}, {"color", "4278190335"}}, {"isCommentCom", "textVAlign"}},
        {"HCurly", TWirePlatform::WtWeb, {{"direction", "DrBottom"}, {"color", "4278190335"}},
         {"direction", "color", "isCommentCom", "textAlign", "textVAlign"}},
        {"VCurly", TWirePlatform::WtWeb, {{"direction", "DrRight"}}, {"direction", "color", "isCommentCom"}},
        {"RedX", TWirePlatform::WtWeb, {{"isCommentCom", "False"}}, {"isCommentCom"}},
        {"ScratchOut", TWirePlatform::WtWeb, {{"isCommentCom", "False"}}, {"isCommentCom"}},
    };
    for (const TKindCase& c : cases)
        ExpectKeysRoundTrip(c, 120);
    // Names the enumerations lack read as their first value; a malformed flag as its default.
    auto* h = AddKind<TWireHCurly>("HCurly");
    auto* v = AddKind<TWireVCurly>("VCurly");
    auto* note = AddKind<TWireStickyNote>("StickyNote");
    TKindXml xml;
    // One element serves all three components: the braces read the direction, the note reads the
    // flag, and a key meant for another kind does no harm.
    FillKindElement(xml, {{"direction", "DrSideways"}, {"isShowTabBar", "perhaps"}}, 120);
    h->XMLToProperty(xml.Node);
    v->XMLToProperty(xml.Node);
    note->XMLToProperty(xml.Node);
    EXPECT_EQ(h->HCurlyDirection(), TWireHCurly::DrTop);
    EXPECT_EQ(v->VCurlyDirection(), TWireVCurly::DrLeft);
    // "perhaps" reads as false, although a new note starts with its tape shown.
    EXPECT_FALSE(note->IsShowTabBar());
    // No pixels are compared here; painting just has to work after the bad values.
    PaintKind(h);
    PaintKind(v);
    PaintKind(note);
}

// Every kind loaded from a page and painted on a worker thread, as quick previews do.
TEST(AnnotationPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    // This test has no fixture, so it prepares the environment itself before the worker starts.
    EnsureKindEnvironment();
    // The call-outs cover both shapes, a circle of 28 x 28 and a rounded 60 x 40. The braces are
    // red, 4294901760 being 0xFFFF0000, so their thin lines can be found on the white page.
    const char* page = R"X(<controls>
      <control controlID="N" controlTypeID="StickyNote" x="10" y="10" w="109" h="123" zOrder="0">
        <text>Note</text></control>
      <control controlID="C" controlTypeID="CallOut" x="140" y="10" w="28" h="28" zOrder="1">
        <color>4294954240</color></control>
      <control controlID="K" controlTypeID="CallOut" x="180" y="10" w="60" h="40" zOrder="2">
        <color>4278190335</color></control>
      <control controlID="H" controlTypeID="HCurly" x="140" y="60" w="180" h="40" zOrder="3">
        <color>4294901760</color></control>
      <control controlID="V" controlTypeID="VCurly" x="140" y="110" w="100" h="120" zOrder="4">
        <direction>DrRight</direction><color>4294901760</color></control>
      <control controlID="X" controlTypeID="RedX" x="10" y="150" w="120" h="120" zOrder="5"></control>
      <control controlID="S" controlTypeID="ScratchOut" x="260" y="110" w="265" h="132" zOrder="6"></control>
    </controls>)X";
    for (const TKindTestPlatform& platform : KindTestPlatforms) {
        SCOPED_TRACE(platform.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, platform.Platform, QSize(540, 280), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        // Saved for looking at by eye; the result of saving is not checked.
        img.save(QStringLiteral("%1/annotations-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(platform.Name)));
        // Each point is written as the control's origin plus an offset inside it. For example 10 +
        // 54 is the middle of the 109 wide note, where the tape sits, and 10 + 5 is near its left
        // edge, beside the tape.
        ExpectPixelProbes(img, {
            {10 + 54, 10 + 5, QColor(0xFE, 0x40, 0x66), "the note's tape"},
            {10 + 5, 10 + 5, Qt::white, "beside the tape, above the paper"},
            {10 + 5, 10 + 100, QColor(0xF1, 0xC2, 0x32), "the paper"},
            {140 + 14, 10 + 24, QColor(0xFF, 0xCC, 0x00), "the call-out circle"},
            {140 + 1, 10 + 1, Qt::white, "outside the circle"},
            {180 + 3, 10 + 20, Qt::blue, "the rounded call-out's side"},
            {140 + 90, 60 + 3, Qt::white, "above the tip"},
        });
        // The braces' thin lines: some ink of theirs at each end and at the tip.
        const struct {
            // The point is in page coordinates. The upright brace points right and is 100 wide, so
            // its ends are at offset 99 and its tip is at 85, halfway down its height of 120.
            int x, y;
            const char* what;
        } ink[] = {{140, 60, "the brace's left end"},
                   {140 + 90, 60 + 14, "the brace's tip"},
                   {140 + 179, 60, "the brace's right end"},
                   {140 + 99, 110, "the upright brace's top end"},
                   {140 + 85, 110 + 60, "the upright brace's tip"},
                   {140 + 99, 110 + 119, "the upright brace's bottom end"}};
        for (const auto& i : ink) {
            // A line this thin may fall between pixels and be mixed with white. So the 3 x 3 block
            // around the point is searched with a wide tolerance of 110, and one reddish pixel is
            // enough.
            int red = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    red += IsNearColor(img.pixel(i.x + dx, i.y + dy), Qt::red, 110) ? 1 : 0;
            EXPECT_GT(red, 0) << i.what;
        }
        // The pictures of the red cross and the scratch-out fill their bounds.
        for (const QRect& r : {QRect(10, 150, 120, 120), QRect(260, 110, 265, 132)}) {
            const QImage part = img.copy(r);
            // All pixels less the pure white ones leaves the drawn ones. More than 50 are asked
            // for, so a blank or nearly blank area fails.
            EXPECT_GT(part.width() * part.height() - CountPixels(part, 0xFFFFFFFFu), 50) << r.x();
        }
    }
}
