// The preview's navigate bar and page remark panel on their own.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "PCommon/Consts/UWirefoldOptions.h"
#include <QCheckBox>
#include <QLineEdit>

#include "Libs/KvComs/KvColorSelectors.h"
#include "Libs/KvComs/KvPercentCombo.h"
#include "Libs/KvComs/UWireHints.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "PCommon/Language/UMessageID.h"
#include "editor/preview/FramePageRemark.h"
#include "editor/preview/FramePreviewControllerPanel.h"
#include "editor/preview/FramePreviewNavigateBar.h"
#include "editor/preview/UPreviewLayers.h"
#include <QMouseEvent>

TEST(PreviewNavigateBar, FoldingKeepsTheRightEdgeAndTheStateIsStored)
{
    // The host is declared before the bar so that the bar is destroyed first. In the other order
    // the host would try to delete a child that lives on the stack.
    QWidget host;
    host.resize(1200, 800);
    // Options are shared by the tests in this program, so the state is set before the bar is made,
    // which then comes up at its full width.
    GetAppOption()->GetPreview()->IsControllerQuickToolbarExpanded = true;
    TFrame_navigateBar bar(&host);
    EXPECT_EQ(bar.size(), QSize(344, 48));
    // Puts the right edge at 800. Folded to 44 wide, the bar must therefore move from x 456 to
    // 756.
    bar.move(800 - 344, 100);
    QTest::mouseDClick(bar.findChild<QWidget*>("Rect_Titlebar"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(bar.IsExpanded());
    EXPECT_EQ(bar.size(), QSize(44, 48));
    EXPECT_EQ(bar.x() + bar.width(), 800) << "the right edge stays";
    EXPECT_FALSE(GetAppOption()->GetPreview()->IsControllerQuickToolbarExpanded);
    // The host is never shown, so isVisible() would be false for both buttons. isVisibleTo() tells
    // whether the button itself is hidden within the bar.
    EXPECT_TRUE(bar.Button("Btn_TogglePanel")->isVisibleTo(&bar));
    EXPECT_FALSE(bar.Button("Btn_home")->isVisibleTo(&bar));
    // Unfolding a bar at the left edge cannot go below 0.
    bar.move(0, 100);
    // Keeping the right edge at 44 would put the unfolded bar at 44 - 344 = -300. It stops at 0
    // instead, and the right edge moves to 344.
    QTest::mouseClick(bar.Button("Btn_Sys"), Qt::LeftButton);
    EXPECT_TRUE(bar.IsExpanded());
    EXPECT_EQ(bar.x(), 0);
    EXPECT_EQ(bar.width(), 344);
}

TEST(PreviewNavigateBar, DragStaysInsideTheWindowAndButtonsRaiseTheirEvents)
{
    const QSizeF bar(344, 48), area(1200, 800);
    // The furthest place is the area less the bar: 1200 - 344 = 856 and 800 - 48 = 752. Each axis
    // is limited by itself.
    const struct {
        QPointF Want, Got;
    } cases[] = {{{100, 100}, {100, 100}}, {{-20, -5}, {0, 0}}, {{1000, 790}, {856, 752}}};
    for (const auto& c : cases)
        EXPECT_EQ(TFrame_navigateBar::ClampedPos(c.Want, bar, area), c.Got);

    QWidget host;
    host.resize(1200, 800);
    TFrame_navigateBar b(&host);
    QList<TNavigateType> steps;
    int exits = 0, remarks = 0;
    QObject::connect(&b, &TFrame_navigateBar::NavigateRequested, &b, [&](TNavigateType AType) { steps << AType; });
    QObject::connect(&b, &TFrame_navigateBar::ExitRequested, &b, [&] { ++exits; });
    QObject::connect(&b, &TFrame_navigateBar::PageRemarkRequested, &b, [&] { ++remarks; });
    for (const char* name : {"Btn_home", "Btn_back", "Btn_Forward", "Btn_Playback", "Btn_PageRemark"})
        QTest::mouseClick(b.Button(name), Qt::LeftButton);
    // Five buttons were clicked but four steps are expected, in click order: the remark button
    // raises its own signal and no navigation.
    EXPECT_EQ(steps, (QList<TNavigateType>{TNavigateType::stHome, TNavigateType::stBack, TNavigateType::stForward,
                                           TNavigateType::stPlayback}));
    EXPECT_EQ(remarks, 1);
    // Exit acts on the press, whatever the release.
    QTest::mousePress(b.Button("Btn_Exit"), Qt::LeftButton);
    EXPECT_EQ(exits, 1);
    // A release outside an ordinary Qt button cancels its click. Here the exit was already counted
    // on the press, and the release must neither undo it nor add a second one.
    QTest::mouseRelease(b.Button("Btn_Exit"), Qt::LeftButton, {}, QPoint(-50, -50));
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(b.Button("Btn_Exit")->toolTip().endsWith(" ( Esc )"));
    EXPECT_TRUE(b.Button("Btn_copyAllText")->toolTip().endsWith("( C )"));
}

TEST(PreviewPageRemark, ShowsAtTheRightEdgeAndCloseIsRemembered)
{
    QWidget host;
    host.resize(1000, 700);
    TFrm_PageRemark remark(&host);
    remark.InitBounds();
    // The host is 1000 wide, so x 1000 is the first place out of sight. Shown, the 280 wide panel
    // sits at 1000 - 280 = 720.
    EXPECT_EQ(remark.geometry(), QRect(1000, 0, 280, 700)) << "it waits just outside";
    int moves = 0;
    QObject::connect(&remark, &TFrm_PageRemark::PositionChanged, &remark, [&] { ++moves; });
    remark.SetText("About this page");
    remark.ShowPageRemark(false);
    EXPECT_EQ(moves, 1) << "shown at once, reported once";
    EXPECT_EQ(remark.x(), 720);
    EXPECT_EQ(remark.Memo()->toPlainText(), "About this page");
    // Showing again does nothing, also after the text changed.
    remark.SetText("Changed");
    remark.ShowPageRemark(false);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(remark.Memo()->toPlainText(), "Changed");
    // Set to true first, so that the false found after the click can come only from closing.
    GetAppOption()->GetPreview()->IsPreviewDisplayPageRemark = true;
    QTest::mouseClick(remark.CloseButton(), Qt::LeftButton);
    // The panel counts as closed at once, although it has not moved yet: the state changes before
    // the movement does.
    EXPECT_FALSE(remark.IsShow());
    EXPECT_FALSE(GetAppOption()->GetPreview()->IsPreviewDisplayPageRemark);
    // It starts to move only after 0.2 s, and ends outside.
    QTest::qWait(100);
    // 100 ms is half of the delay, so the panel must still be in its shown place.
    EXPECT_EQ(remark.x(), 720);
    // Keeps the event loop running while it polls, which the movement needs, and ends as soon as
    // the panel is outside or after 2 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return remark.x() >= 1000; }, 2000));
}

TEST(PreviewRemarkNote, SizeCutAndPlacement)
{
    // Starts as true so that the false expected below has to be written by Measure.
    bool cut = true;
    const QSizeF small = TRemarkLayer::Measure("A short remark", &cut);
    EXPECT_FALSE(cut);
    EXPECT_LT(small.height(), 100);
    EXPECT_LE(small.width(), 370 + 50);
    // Eighty copies of a 47 character sentence, 3760 characters, are long enough to be cut.
    QString longText;
    for (int i = 0; i < 80; ++i)
        longText += QStringLiteral("A remark that goes on and on, line after line. ");
    const QSizeF big = TRemarkLayer::Measure(longText, &cut);
    EXPECT_TRUE(cut) << "more than 360 high when wrapped";
    // A cut note has a fixed height and can be compared exactly, while the size of the short note
    // depends on the font and is only given bounds.
    EXPECT_EQ(big.height(), 400);

    QWidget host;
    host.resize(800, 600);
    TRemarkLayer note(&host);
    // Ten pixels are left to the right of x 790, so the note has to turn to the other side. Its y
    // is taken as given.
    note.ShowLayer("Near the right edge", 790, 100);
    EXPECT_TRUE(note.isVisibleTo(&host));
    EXPECT_LT(note.x() + note.width(), 800) << "turned to the left of the pointer";
    EXPECT_EQ(note.y(), 100);
    // With this attribute Qt passes mouse events to what lies below, so the note does not get in
    // the way of the pointer.
    EXPECT_TRUE(note.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(PreviewSelectLayer, MarqueeEitherWayAndOnlyTheLeftButton)
{
    // Both drags give the smaller x and y as the corner and the distances as the size: 100 - 20 =
    // 80 and 80 - 10 = 70.
    EXPECT_EQ(TSelectLayer::Marquee({100, 80}, {20, 10}), QRectF(20, 10, 80, 70));
    EXPECT_EQ(TSelectLayer::Marquee({20, 10}, {100, 80}), QRectF(20, 10, 80, 70));

    QWidget host;
    host.resize(800, 600);
    // On a hidden host the layer's isVisible() would be false throughout, and the check after the
    // release would prove nothing.
    host.show();
    TSelectLayer layer(&host);
    layer.setGeometry(host.rect());
    int selected = 0;
    QRectF got;
    QObject::connect(&layer, &TSelectLayer::AreaSelected, &layer, [&](const QRectF& ARect) {
        ++selected;
        got = ARect;
    });
    layer.show();
    QTest::mousePress(&layer, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(layer.IsSelecting());
    QTest::mouseRelease(&layer, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(layer.isVisible()) << "every release puts the layer away";

    // The right button's release has hidden the layer, so it is shown again before the second
    // drag.
    layer.show();
    QTest::mousePress(&layer, Qt::LeftButton, {}, QPoint(200, 150));
    // In a move event the button argument is NoButton, and the button held down goes into the
    // buttons argument. That is what makes this a left drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 40), layer.mapToGlobal(QPointF(50, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&layer, &move);
    EXPECT_TRUE(layer.IsSelecting());
    QTest::mouseRelease(&layer, Qt::LeftButton, {}, QPoint(50, 40));
    EXPECT_EQ(selected, 1);
    // Dragged up and to the left from (200, 150) to (50, 40), so the size is 150 x 110 from the
    // end point.
    EXPECT_EQ(got, QRectF(50, 40, 150, 110));
}

namespace {

// A panel on a host, made after the options are set as the test wants them.
struct PanelOnHost {
    QWidget Host;
    // Owned by Host as its Qt child and deleted with it, so it must not be deleted here.
    TFrame_PreviewControllerPanel* Panel;
    int RunConfigs = 0;
    explicit PanelOnHost(TWirePlatform APlatform)
    {
        Host.resize(900, 700);
        Panel = new TFrame_PreviewControllerPanel(&Host);
        Panel->SetWirePlatform(APlatform);
        // Connected after the platform is set, so signals raised directly by the construction or
        // by SetWirePlatform are not counted.
        QObject::connect(Panel, &TFrame_PreviewControllerPanel::RunConfigChanged, Panel, [this] { ++RunConfigs; });
        Host.show();
        // Lets the pending show and layout events run, so that sizes and visibility are settled
        // before a test clicks.
        QApplication::processEvents();
    }
    void Click(const char* ACheck) const
    {
        QCheckBox* box = Panel->Check(ACheck);
        // Clicks near the left end, where the box is drawn. The default is the centre, which in a
        // wide row can lie beyond the label, where a check box does not react.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
};

} // namespace

TEST(PreviewControllerPanel, LinkChoicesEnableEachOtherAndAreStored)
{
    TPreviewData* options = GetAppOption()->GetPreview();
    options->IsPreviewDisplayLinkArea = false;
    options->IsPreviewLinkAreaWhenHover = false;
    options->IsPreviewDisplayCommentComs = true;
    // Keeps the option rows unfolded. A true left by an earlier test would make the panel start
    // folded.
    options->IsPreviewSwitchPanel = false;
    PanelOnHost desk(TWirePlatform::WtWeb);
    TFrame_PreviewControllerPanel* panel = desk.Panel;
    desk.Click("Chk_ShowLinks");
    EXPECT_TRUE(options->IsPreviewDisplayLinkArea);
    // Showing links always includes showing them on hover, so the hover box is checked and locked
    // along with it.
    EXPECT_TRUE(panel->Check("Chk_ShowLinksWhenHovered")->isChecked());
    EXPECT_FALSE(panel->Check("Chk_ShowLinksWhenHovered")->isEnabled());
    EXPECT_FALSE(panel->Check("Chk_HintLinks")->isEnabled());
    // One click here changes more than one box, so the test asks for at least one signal and does
    // not fix the number.
    EXPECT_GE(desk.RunConfigs, 1);
    desk.Click("Chk_ShowLinks");
    EXPECT_TRUE(panel->Check("Chk_ShowLinksWhenHovered")->isEnabled());
    EXPECT_TRUE(panel->Check("Chk_ShowLinksWhenHovered")->isChecked()) << "unchecking leaves the hover box";
    EXPECT_TRUE(panel->Check("Chk_HintLinks")->isEnabled());
    // Markup scrolling is for phone and tablet pages only.
    EXPECT_FALSE(panel->Check("Chk_ScrollComments")->isEnabled());
    EXPECT_FALSE(panel->OSBox()->isVisibleTo(panel));
    PanelOnHost phone(TWirePlatform::WtMobile);
    EXPECT_TRUE(phone.Panel->Check("Chk_ScrollComments")->isEnabled());
    // The OS box is there for the phone and hidden for the web page above. isVisibleTo() looks at
    // the panel alone, not at how the host is shown.
    EXPECT_TRUE(phone.Panel->OSBox()->isVisibleTo(phone.Panel));
    PanelOnHost board(TWirePlatform::WtBlank);
    EXPECT_FALSE(board.Panel->ColorBox()->isVisibleTo(board.Panel)) << "no background colours on a whiteboard";
}

TEST(PreviewControllerPanel, SwatchesGoThroughTheColourBoxAndTheOldDarkDefaultTurnsLight)
{
    TPreviewData* options = GetAppOption()->GetPreview();
    // Must be stored before the panel is made: making the panel turns it into 0xFFC4C4C4, in the
    // options as well as in the colour box.
    options->PreviewBackgroundColor = 0xFF707070;
    options->IsPreviewSwitchPanel = false;
    PanelOnHost desk(TWirePlatform::WtWeb);
    EXPECT_EQ(options->PreviewBackgroundColor, 0xFFC4C4C4u);
    EXPECT_EQ(desk.Panel->ColorBox()->Color(), 0xFFC4C4C4u);
    auto* black = desk.Panel->findChild<QToolButton*>("Rect_color6");
    ASSERT_NE(black, nullptr);
    QTest::mouseClick(black, Qt::LeftButton);
    EXPECT_EQ(options->PreviewBackgroundColor, 0xFF000000u);
    EXPECT_EQ(desk.Panel->ColorBox()->Color(), 0xFF000000u);
    // Counts the click on the swatch alone; the change of the old default does not appear in it.
    EXPECT_EQ(desk.RunConfigs, 1);
    QTest::mouseClick(black, Qt::LeftButton);
    EXPECT_EQ(desk.RunConfigs, 1) << "the same colour again is no change";
}

// The background box's palette is made when the box is first opened, by a click, and a
// square picked there becomes the preview's background.
TEST(PreviewControllerPanel, BackgroundBoxOpensByClickAndItsPaletteSetsTheBackground)
{
    TPreviewData* options = GetAppOption()->GetPreview();
    // White is the starting colour, so the palette must open with its white square selected, and
    // picking another square is a real change.
    options->PreviewBackgroundColor = 0xFFFFFFFF;
    options->IsPreviewSwitchPanel = false;
    PanelOnHost desk(TWirePlatform::WtWeb);
    TKvComboColorBox* box = desk.Panel->ColorBox();
    ASSERT_TRUE(box->isVisible());
    // Has to be checked before the click, since opening the box fills the grid.
    EXPECT_TRUE(box->ColorGrid()->findChildren<TColorBlock*>().isEmpty()) << "the palette is made at the first opening";
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(box->IsPopupVisible());
    TColorBlock* white = box->ColorGrid()->SelectedBlock();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->Color, RGBColor(255, 255, 255));
    // Looked up by colour, so the test does not depend on where the square sits in the palette.
    TColorBlock* square = nullptr;
    for (TColorBlock* b : box->ColorGrid()->findChildren<TColorBlock*>())
        if (b->Color == RGBColor(0x33, 0x66, 0x99))
            square = b;
    ASSERT_NE(square, nullptr);
    ASSERT_TRUE(square->isVisible());
    QTest::mouseClick(square, Qt::LeftButton, {}, QPoint(5, 5));
    // The picked colour is not necessarily stored when the click returns. The options are read
    // once no update is pending, with 5 s as the limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box->IsUpdatePending(); }, 5000));
    // The square's 0x33, 0x66, 0x99 arrive as red, green and blue behind a full alpha of 0xFF.
    EXPECT_EQ(options->PreviewBackgroundColor, 0xFF336699u);
    EXPECT_EQ(box->Color(), 0xFF336699u);
    EXPECT_EQ(desk.RunConfigs, 1);
}

TEST(PreviewControllerPanel, SwitchFoldsTheOptionsAndRemembersIt)
{
    TPreviewData* options = GetAppOption()->GetPreview();
    options->IsPreviewSwitchPanel = false;
    PanelOnHost desk(TWirePlatform::WtWeb);
    TFrame_PreviewControllerPanel* panel = desk.Panel;
    EXPECT_TRUE(panel->OptionRows()->isVisible());
    EXPECT_EQ(HintManager()->HintText(panel->SwitchButton()), MessageTexts[msgPreviewSwitchBaseOption]);
    QTest::mouseClick(panel->SwitchButton(), Qt::LeftButton);
    EXPECT_TRUE(options->IsPreviewSwitchPanel);
    EXPECT_FALSE(panel->OptionRows()->isVisible());
    EXPECT_TRUE(panel->ZoomBox()->isVisible()) << "the zoom row stays";
    // The hint follows the state: the base option text while the rows are open, the more option
    // text once they are folded.
    EXPECT_EQ(HintManager()->HintText(panel->SwitchButton()), MessageTexts[msgPreviewSwitchMoreOption]);
    // The next preview starts folded.
    PanelOnHost next(TWirePlatform::WtWeb);
    EXPECT_FALSE(next.Panel->OptionRows()->isVisible());
    QTest::mouseClick(next.Panel->SwitchButton(), Qt::LeftButton);
    EXPECT_TRUE(next.Panel->OptionRows()->isVisible());
    // Unfolding is stored as well, so the shared option ends the test as it began.
    EXPECT_FALSE(options->IsPreviewSwitchPanel);
}

TEST(PreviewControllerPanel, TypedZoomIsStoredOnceAndRaisedOnce)
{
    // Starts at 100 %, so that the first 150 is a change and raises the signal.
    GetAppOption()->GetPreview()->PreviewScale = 1;
    PanelOnHost desk(TWirePlatform::WtWeb);
    std::vector<float> zooms;
    QObject::connect(desk.Panel, &TFrame_PreviewControllerPanel::ZoomChanged, desk.Panel,
                     [&](float AScale) { zooms.push_back(AScale); });
    QLineEdit* edit = desk.Panel->ZoomBox()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // The second round types the value already set. It must add nothing, which is why one entry is
    // expected in zooms after two rounds.
    for (int round = 0; round < 2; ++round) {
        edit->setFocus();
        // The typed digits replace the whole text. Without this the second round would add to the
        // "150%" already there.
        edit->selectAll();
        QTest::keyClicks(edit, "150");
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    // 1.5 has an exact float form, so the list can be compared directly: 150 typed without a sign
    // is 150 / 100.
    EXPECT_EQ(zooms, std::vector<float>{1.5f});
    EXPECT_FLOAT_EQ(GetAppOption()->GetPreview()->PreviewScale, 1.5f);
    EXPECT_EQ(edit->text(), "150%");
}
