// The painted tab strip: captions, selection events, widths and the classic style's
// scrolling.
#include <gtest/gtest.h>

#include "Libs/KvComs/KvTabButtons.h"
#include "Tavren/Tavren.Error.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

TEST(TabBar, CaptionsAreSplitStrictlyAtCommas)
{
    TKvTabButtonBar bar;
    bar.resize(301, 30);
    QSignalSpy selected(&bar, &TKvTabButtonBar::Selected);
    // Nothing is trimmed or dropped: the empty middle part becomes a tab of its own and the third
    // caption keeps its leading space.
    bar.SetText("a,, b");
    ASSERT_EQ(bar.Items().size(), 3);
    EXPECT_EQ(bar.Items()[1]->Text(), "");
    EXPECT_EQ(bar.Items()[2]->Text(), " b");
    // 301 / 3 is 100.33 and rounds down to 100, so the third tab starts at 2 * 100 = 200.
    EXPECT_EQ(bar.Items()[0]->width(), 100) << "Floor(301 / 3)";
    EXPECT_EQ(bar.Items()[2]->x(), 200);
    // Setting the text selects the first tab by itself and reports it once; the second signal
    // argument is the index.
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().at(1).toInt(), 0);
    bar.SetSelectedIndex(2);
    bar.SetText("a,, b");
    EXPECT_EQ(bar.SelectedIndex(), 2) << "the same text keeps tabs and selection";
    // Two reports are the automatic selection of tab 0 and the call with 2. A rebuild on the
    // repeated text would have added a third.
    EXPECT_EQ(selected.count(), 2);
}

TEST(TabBar, SelectedIndexIsClampedAndReselectingIsSilent)
{
    TKvTabButtonBar bar;
    // With no tabs there is no index to clamp to, so the call throws.
    EXPECT_THROW(bar.SetSelectedIndex(0), Exception);
    bar.SetText("x,y,z");
    // The spies are attached after SetText so that its automatic selection of tab 0 is not
    // counted.
    QSignalSpy selected(&bar, &TKvTabButtonBar::Selected);
    QSignalSpy change(&bar, &TKvTabButtonBar::Change);
    bar.SetSelectedIndex(10);
    EXPECT_EQ(bar.SelectedIndex(), 2);
    bar.SetSelectedIndex(-5);
    EXPECT_EQ(bar.SelectedIndex(), 0);
    bar.SetSelectedIndex(0);
    // 10 is clamped to 2 and -5 to 0, two real changes; asking for 0 again emits neither signal.
    EXPECT_EQ(selected.count(), 2);
    EXPECT_EQ(change.count(), 2);
}

TEST(TabBar, ClickSelectsAndReportsTheAttachedData)
{
    TKvTabButtonBar bar;
    bar.resize(300, 30);
    QObject one, two;
    auto provider = std::make_unique<std::vector<std::unique_ptr<TItemData>>>();
    provider->push_back(std::make_unique<TItemData>("One", &one));
    provider->push_back(std::make_unique<TItemData>("Two", &two));
    // Ownership of the entries moves into the bar here, and the caption text is built from their
    // names joined by commas.
    bar.SetDataProvider(std::move(provider));
    EXPECT_EQ(bar.Text(), "One,Two");
    bar.show();
    QSignalSpy clicked(&bar, &TKvTabButtonBar::ItemClick);
    QTest::mouseClick(bar.Items()[1], Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(bar.SelectedIndex(), 1);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().at(1).value<QObject*>(), &two);
    // Two tabs share 300 pixels, 150 each, so x 200 lies in the second one. A y of 40 is below the
    // 30-pixel bar and finds nothing.
    EXPECT_EQ(bar.GetItemWithMousePoint(200, 10), &two);
    EXPECT_EQ(bar.GetItemWithMousePoint(200, 40), nullptr);
}

TEST(TabBar, HoverColoursOnlyUnselectedCaptions)
{
    TKvTabButtonBar bar;
    bar.SetText("a,b");
    // The event is sent straight to the tab, so the result does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(bar.Items()[1], &enter);
    EXPECT_EQ(bar.Items()[1]->CaptionColor(), bar.HoverColor());
    EXPECT_EQ(bar.Items()[1]->MouseState(), TKvTabButton::TMouseState::MsOver);
    // Tab 0 has been selected since SetText, so it keeps the normal text colour even under the
    // pointer.
    QApplication::sendEvent(bar.Items()[0], &enter);
    EXPECT_EQ(bar.Items()[0]->CaptionColor(), bar.TextColor());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar.Items()[1], &leave);
    EXPECT_EQ(bar.Items()[1]->MouseState(), TKvTabButton::TMouseState::MsOut);
}

TEST(TabBar, IconOnlyShowsThePictureWhereThereIsOne)
{
    TKvTabButtonBar bar;
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // One picture for two tabs: tab 1 has none and must fall back to its caption, or it would show
    // nothing.
    bar.IconItems() = {icon};
    bar.SetText("a,b");
    bar.SetIsIconOnly(true);
    EXPECT_TRUE(bar.Items()[0]->IsIconShown());
    EXPECT_FALSE(bar.Items()[0]->IsCaptionShown());
    EXPECT_TRUE(bar.Items()[1]->IsCaptionShown());
}

TEST(TabBar, StylesPaintTheirSelection)
{
    TKvTabButtonBar bar;
    bar.resize(200, 30);
    bar.SetText("a,b");
    bar.show();
    // Joined segments: the selected one is filled with the selection colour.
    QImage first = bar.Items()[0]->grab().toImage();
    QImage second = bar.Items()[1]->grab().toImage();
    // Each tab is 100 pixels wide, so x 50 is its middle. Tab 0 is the selected one.
    EXPECT_EQ(QColor(first.pixel(50, 5)), QColor::fromRgba(0xFF41C7D6));
    EXPECT_EQ(QColor(second.pixel(50, 5)), QColor::fromRgba(0xFFF0F0F0));
    // Flat: a 4-pixel bar under the selected tab, a 1-pixel line under the others.
    bar.SetStyle(TKvTabButtonBarStyle::tsFlat);
    first = bar.Items()[0]->grab().toImage();
    second = bar.Items()[1]->grab().toImage();
    // In a tab 30 pixels high the thick bar fills rows 26 to 29 and the thin line only row 29, so
    // row 26 tells the two apart.
    EXPECT_EQ(QColor(first.pixel(50, 26)), QColor::fromRgba(0xFF41C7D6));
    EXPECT_NE(QColor(second.pixel(50, 26)), QColor::fromRgba(0xFF41C7D6));
    EXPECT_EQ(QColor(second.pixel(50, 29)), QColor::fromRgba(0xFF41C7D6));
}

namespace {
// A classic bar that overflows: ten tabs of 80 pixels need 800, and the bar has 300.
struct Old {
    TKvTabButtonBar bar;
    Old()
    {
        bar.resize(300, 30);
        bar.SetStyle(TKvTabButtonBarStyle::tsOld);
        bar.ItemWidth = 80;
        bar.SetShowAllItems(false);
        bar.SetText("t0,t1,t2,t3,t4,t5,t6,t7,t8,t9");
        bar.show();
    }
};
} // namespace

TEST(TabBarClassic, OverflowShowsArrowsAndMenuAndScrollsTheSelectionIntoView)
{
    Old o;
    ASSERT_TRUE(o.bar.LeftButton()->isVisible());
    EXPECT_TRUE(o.bar.RightButton()->isVisible());
    EXPECT_TRUE(o.bar.MenuButton()->isVisible());
    // The buttons are squares as high as the bar. The menu takes 270 to 299 and the right arrow
    // 240 to 269; the left arrow fills the first 30 pixels, so the tabs begin at x 30.
    EXPECT_EQ(o.bar.MenuButton()->geometry(), QRect(270, 0, 30, 30));
    EXPECT_EQ(o.bar.RightButton()->geometry(), QRect(240, 0, 30, 30));
    EXPECT_EQ(o.bar.Items()[0]->x(), 30);
    EXPECT_TRUE(o.bar.Items()[0]->isVisible());
    EXPECT_FALSE(o.bar.Items()[9]->isVisible());
    // The menu lists every tab, hidden ones included, which makes tab 8 reachable without
    // scrolling. Choosing it has to move the start index so that the tab comes into view.
    ASSERT_EQ(o.bar.PopupMenu()->actions().size(), 10);
    o.bar.PopupMenu()->actions()[8]->trigger();
    EXPECT_EQ(o.bar.SelectedIndex(), 8);
    EXPECT_TRUE(o.bar.Items()[8]->isVisible());
    EXPECT_GT(o.bar.StartIndex(), 0);
}

TEST(TabBarClassic, ArrowsWheelAndAutoRepeat)
{
    Old o;
    QTest::mouseClick(o.bar.RightButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(o.bar.StartIndex(), 1);
    QTest::mouseClick(o.bar.LeftButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(o.bar.StartIndex(), 0);
    // An angle delta of -120 is one wheel notch towards the user and scrolls one tab forward.
    QWheelEvent towardsUser(QPointF(50, 10), o.bar.mapToGlobal(QPointF(50, 10)), QPoint(), QPoint(0, -120),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&o.bar, &towardsUser);
    EXPECT_EQ(o.bar.StartIndex(), 1);
    // Pressing an arrow starts the repeat: 1,000 ms first, then every 150 ms.
    QTest::mousePress(o.bar.RightButton(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_NE(o.bar.AutoScrollTimer(), nullptr);
    EXPECT_EQ(o.bar.AutoScrollTimer()->interval(), 1000);
    // The tick is called directly, so the test need not wait a second. The index was 1 before the
    // press and is 2 now: the tick scrolled, the press alone did not.
    o.bar.AutoScrollTick();
    EXPECT_EQ(o.bar.AutoScrollTimer()->interval(), 150);
    EXPECT_EQ(o.bar.StartIndex(), 2);
    QTest::mouseRelease(o.bar.RightButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(o.bar.AutoScrollTimer(), nullptr);
}

TEST(TabBarClassic, HoveredTabUsesTheItemOverColour)
{
    Old o;
    o.bar.SetItemOverColor(0xFF123456);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(o.bar.Items()[1], &enter);
    // Tab 1 is not selected, so the hover colour applies to it. The check reads a painted pixel,
    // which proves that the colour reaches the screen and is not merely stored.
    const QImage shot = o.bar.Items()[1]->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(8, 22)), QColor::fromRgba(0xFF123456));
}
