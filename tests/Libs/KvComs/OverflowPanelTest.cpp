// The overflow panel: arrangement arithmetic, the list of hidden controls and choosing.
#include <gtest/gtest.h>

#include "Libs/KvComs/KvPanel.h"
#include "Libs/KvComs/KVControls.h"
#include "Tavren/Tavren.Error.h"

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// A panel with buttons of the given widths, designed (loaded) in that order.
struct OverflowFixture {
    // The panel and its buttons are children of the host and go with it, so no test frees them.
    QWidget host;
    TKvPanel* panel;
    QList<TKVSpeedButton*> buttons;
    explicit OverflowFixture(const QList<int>& widths, int panelWidth)
    {
        host.resize(600, 100);
        panel = new TKvPanel(&host);
        panel->resize(panelWidth, 30);
        for (int i = 0; i < widths.size(); ++i) {
            auto* b = new TKVSpeedButton(panel);
            b->resize(widths[i], 24);
            // Must come before Loaded, which refuses controls that are not left-aligned.
            SetControlAlign(b, TAlignLayout::Left);
            SetControlTagString(b, QStringLiteral("button %1").arg(i));
            buttons << b;
        }
        // Loaded takes in the designed order, and RefreshControlList then arranges the controls by
        // it. The host is shown in between because the more button can only report itself visible
        // inside a shown window.
        panel->Loaded();
        host.show();
        panel->RefreshControlList();
    }
    QList<QWidget*> hidden() const { return panel->PopupList(); }
};
} // namespace

TEST(OverflowPanel, ArrangementTable)
{
    struct Case {
        const char* name;
        QList<int> widths;
        int panelWidth;
        QList<int> popupIndexes;
        int morePos; // -1: more button hidden
    };
    // A control fits while its right end plus 20 for the more button does not exceed the panel
    // width: 30 + 30 + 20 = 80 just fits into 80, but 90 + 20 = 110 is too much for 100.
    // Everything after the first misfit goes too, even the 10 wide one. The more button stands 2
    // pixels behind the last control kept: 60 + 2 = 62.
    const Case cases[] = {
        {"all fit", {30, 30, 30}, 200, {}, -1},
        // 30+30+30+20 = 110 > 100: the third and every later one go.
        {"overflow starts at the first that does not fit", {30, 30, 30, 5}, 100, {2, 3}, 62},
        {"exact fit with room for the more button", {30, 30}, 80, {}, -1},
        {"first control already too wide", {90, 10}, 100, {0, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverflowFixture f(c.widths, c.panelWidth);
        QList<QWidget*> expected;
        for (int i : c.popupIndexes)
            expected << f.buttons[i];
        EXPECT_EQ(f.hidden(), expected);
        for (int i = 0; i < f.buttons.size(); ++i)
            EXPECT_EQ(f.buttons[i]->isHidden(), c.popupIndexes.contains(i)) << i;
        EXPECT_EQ(f.panel->MoreButton()->isVisible(), c.morePos >= 0);
        if (c.morePos >= 0) {
            EXPECT_EQ(f.panel->MoreButton()->x(), c.morePos);
        }
        // The list has one row per hidden control, in the same order and with the control's tag
        // string as its text.
        EXPECT_EQ(f.panel->ListView()->Items().size(), c.popupIndexes.size());
        if (!c.popupIndexes.isEmpty()) {
            EXPECT_EQ(f.panel->ListView()->Items().first()->Text(), QStringLiteral("button %1").arg(c.popupIndexes.first()));
        }
    }
}

TEST(OverflowPanel, RearrangesOnlyWhenTheRoundedWidthChanges)
{
    OverflowFixture f({30, 30, 30}, 200);
    // Moved by hand to show whether an arrangement has run: one would put x back to 0. It leaves y
    // alone, hence the 3 in both checks.
    f.buttons[0]->move(7, 3);
    f.panel->resize(200, 40); // same width: nothing moves
    EXPECT_EQ(f.buttons[0]->pos(), QPoint(7, 3));
    // At 95 the first two still fit with 30 + 30 + 20 = 80, while the third would need 110.
    f.panel->resize(95, 30);
    EXPECT_EQ(f.buttons[0]->pos(), QPoint(0, 3));
    EXPECT_EQ(f.hidden(), QList<QWidget*>({f.buttons[2]}));
}

TEST(OverflowPanel, RefusedControlsStayHiddenAndRuntimeControlsComeLast)
{
    OverflowFixture f({30, 30}, 300);
    // Created after Loaded, so it is not in the designed order. Although it is moved to the front
    // of the children, it has to be arranged behind the designed controls.
    auto* late = new TKVSpeedButton(f.panel);
    late->resize(30, 24);
    // Reorder the children so the late control comes first among them.
    late->stackUnder(f.buttons[0]);
    // A control the filter refuses is hidden but does not count as overflow: it is missing from
    // the popup list and takes no room, so the late one follows directly at x = 30.
    f.panel->RefreshControlList([&](QWidget* c) { return c != f.buttons[1]; });
    EXPECT_TRUE(f.buttons[1]->isHidden());
    EXPECT_EQ(f.panel->ControlList(), QList<QWidget*>({f.buttons[0], late}));
    EXPECT_EQ(late->x(), 30);
    EXPECT_TRUE(f.hidden().isEmpty());
}

TEST(OverflowPanel, ChoosingFromTheList)
{
    // One button needs 60 + 20 = 80 of the 100 pixels, a second would need 140, so the last three
    // are hidden.
    OverflowFixture f({60, 60, 60, 60}, 100);
    ASSERT_EQ(f.hidden().size(), 3);
    // A checkable button with a check handler toggles once.
    TKVSpeedButton* checkable = f.buttons[1];
    checkable->SetCanChecked(true);
    QSignalSpy checks(checkable, &TKVSpeedButton::CheckChanged);
    QSignalSpy clicks(checkable, &TKVSpeedButton::Clicked);
    // A button with an action runs the action; a plain one runs its click.
    QAction action;
    QSignalSpy triggered(&action, &QAction::triggered);
    f.buttons[2]->SetAction(&action);
    QSignalSpy plainClicks(f.buttons[3], &TKVSpeedButton::Clicked);

    f.panel->OpenList();
    EXPECT_TRUE(f.panel->Popup()->isVisible());
    // These row pointers are used again after the list is reopened, so OpenList must keep its rows
    // as long as the same controls are hidden.
    const auto items = f.panel->ListView()->Items();
    QTest::mouseClick(items[0], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(f.panel->Popup()->isVisible());
    EXPECT_TRUE(checkable->IsChecked());
    // Choosing a row must toggle and click the button once each. A second toggle on the way would
    // leave it unchecked again.
    EXPECT_EQ(checks.count(), 1);
    EXPECT_EQ(clicks.count(), 1);
    f.panel->OpenList();
    QTest::mouseClick(items[1], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(triggered.count(), 1);
    f.panel->OpenList();
    QTest::mouseClick(items[2], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(plainClicks.count(), 1);
}

TEST(OverflowPanel, ListMeasureAndTexts)
{
    OverflowFixture f({60, 60, 60}, 100);
    // Renamed after the arrangement, so the row only shows the new text if opening the list reads
    // the tag string again.
    SetControlTagString(f.buttons[2], "renamed");
    f.panel->OpenList();
    const auto items = f.panel->ListView()->Items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1]->Text(), "renamed");
    double widest = 0;
    for (auto* i : items)
        widest = std::max(widest, i->MeasureWidth());
    const QSizeF m = f.panel->ListView()->Measure();
    // The list is as wide as its widest row plus 20, and has 24 pixels per row plus 4, so 52 for
    // two rows.
    EXPECT_DOUBLE_EQ(m.width(), widest + 20);
    EXPECT_DOUBLE_EQ(m.height(), 24 * 2 + 4);
}

TEST(OverflowPanel, LoadingRequiresLeftAlignedControls)
{
    TKvPanel panel;
    // No alignment is set, and Loaded reports that by an exception, which a caller can catch.
    auto* b = new QPushButton(&panel);
    Q_UNUSED(b);
    EXPECT_THROW(panel.Loaded(), EAssertionFailed);
}
