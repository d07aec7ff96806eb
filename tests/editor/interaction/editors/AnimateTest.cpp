// Page transitions between two widgets and the transition picker.
#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "editor/interaction/editors/UAnimate.h"

namespace {

using A = TWireLinkAnimateType;

// Two sibling pages in one host, the stage for a transition. The host owns both as their Qt
// parent, so the pointers are good as long as the struct.
struct TTwoPages {
    QWidget Host;
    QWidget* Current;
    QWidget* Target;
    TTwoPages(int AW, int AH)
    {
        Host.resize(AW, AH);
        Current = new QWidget(&Host);
        Target = new QWidget(&Host);
        Current->resize(AW, AH);
        Target->resize(AW, AH);
        // Starting away from the origin shows whether Play puts the current page back to (0, 0); a
        // page already there would hide a missing reset.
        Current->move(7, 9);
    }
    // Relies on an animation being a direct child of the page it plays on. That holds for the fade
    // too, although its animation acts on an effect and not on the page.
    static QList<QPropertyAnimation*> Animations(QWidget* AWidget)
    {
        return AWidget->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly);
    }
};

} // namespace

TEST(PageTransitions, DurationsByDirectionShapeAndArea)
{
    struct Case {
        const char* Name;
        A Type;
        int W, H;
        int TargetMs, CurrentMs; // -1: no animation
        QPoint TargetStart;
    };
    // All rows ask for 500 ms. Vertical moves take 750 on a portrait page and 500 on a landscape
    // one, and sideways moves stay at 500. The fade goes by area: 100 x 100 = 10,000 keeps 500,
    // 300 x 600 = 180,000 gives 750 and 600 x 600 = 360,000 gives 1000. A push animates both
    // pages, a slide or fade only the target.
    const Case cases[] = {
        {"push up, portrait", A::AmPushUp, 300, 600, 750, 750, {0, 600}},
        {"push up, landscape", A::AmPushUp, 600, 300, 500, 500, {0, 300}},
        {"push left", A::AmPushLeft, 300, 600, 500, 500, {300, 0}},
        {"push right", A::AmPushRight, 300, 600, 500, 500, {-300, 0}},
        {"slide down, portrait", A::AmSlideDown, 300, 600, 750, -1, {0, -600}},
        {"slide left", A::AmSlideLeft, 300, 600, 500, -1, {300, 0}},
        {"fade, small", A::AmFade, 100, 100, 500, -1, {0, 0}},
        {"fade, 180,000", A::AmFade, 300, 600, 750, -1, {0, 0}},
        {"fade, 360,000", A::AmFade, 600, 600, 1000, -1, {0, 0}},
        {"iris", A::AmIris, 300, 600, -1, -1, {0, 0}},
        {"none", A::AmNone, 300, 600, -1, -1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTwoPages pages(c.W, c.H);
        // Not waiting lets the checks below see the animations at their start values, since no
        // event loop runs in between.
        TAniUtil::Play(c.Type, pages.Current, pages.Target, 500, false);
        EXPECT_EQ(pages.Current->pos(), QPoint(0, 0));
        // Qt keeps sibling widgets in stacking order and raising one moves it to the end of the
        // children, so the last child is the front one.
        EXPECT_EQ(pages.Host.children().last(), pages.Target) << "the target is in front";
        const auto targetAnis = TTwoPages::Animations(pages.Target);
        const auto currentAnis = TTwoPages::Animations(pages.Current);
        // These have to be assertions that stop the test, because the lists are indexed right
        // after. For -1 the list must be empty.
        ASSERT_EQ(targetAnis.size(), c.TargetMs < 0 ? 0 : 1);
        ASSERT_EQ(currentAnis.size(), c.CurrentMs < 0 ? 0 : 1);
        if (c.TargetMs >= 0) {
            EXPECT_EQ(targetAnis[0]->duration(), c.TargetMs);
        }
        if (c.CurrentMs >= 0) {
            EXPECT_EQ(currentAnis[0]->duration(), c.CurrentMs);
        }
        // A fade starts as an invisible target whose opacity effect is animated. The other types
        // are judged by where the target starts: for a push up on a page 600 high that is (0,
        // 600), just below the visible part.
        if (c.Type == A::AmFade) {
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(pages.Target->graphicsEffect());
            ASSERT_TRUE(effect);
            EXPECT_EQ(targetAnis[0]->targetObject(), effect);
            EXPECT_EQ(effect->opacity(), 0);
        } else {
            EXPECT_EQ(pages.Target->pos(), c.TargetStart);
        }
    }
}

TEST(PageTransitions, ASecondPlayEndsTheFirstAtItsEnd)
{
    TTwoPages pages(300, 600);
    TAniUtil::Play(A::AmPushLeft, pages.Current, pages.Target, 5000, false);
    // Runs the event loop for a moment, so the second Play meets animations that are under way.
    // With 5000 ms to go they cannot have ended by themselves.
    QTest::qWait(30);
    TAniUtil::Play(A::AmPushLeft, pages.Current, pages.Target, 5000, false);
    // One animation per page means the first pair is gone. Left alive, it would go on writing the
    // same positions as the second pair.
    EXPECT_EQ(TTwoPages::Animations(pages.Target).size(), 1);
    EXPECT_EQ(TTwoPages::Animations(pages.Current).size(), 1);
    // Waiting: the call returns when the last animation has ended, at its end value.
    TTwoPages waited(200, 100);
    // A push up on a page 100 high ends with the target at the origin and the current page one
    // height above it, at (0, -100).
    TAniUtil::Play(A::AmPushUp, waited.Current, waited.Target, 40, true);
    EXPECT_EQ(waited.Target->pos(), QPoint(0, 0));
    EXPECT_EQ(waited.Current->pos(), QPoint(0, -100));
}

TEST(PageTransitions, ReversesAndPageDurations)
{
    // Pushes and slides reverse to the opposite direction, while none, fade and iris are their own
    // reverse. These durations take no page size: 280 for sideways moves and the iris, 180 for
    // vertical moves, 120 for the fade and 0 for none.
    const std::tuple<A, A, int> rows[] = {
        {A::AmNone, A::AmNone, 0},           {A::AmPushLeft, A::AmPushRight, 280},  {A::AmPushRight, A::AmPushLeft, 280},
        {A::AmPushUp, A::AmPushDown, 180},   {A::AmPushDown, A::AmPushUp, 180},     {A::AmSlideLeft, A::AmSlideRight, 280},
        {A::AmSlideRight, A::AmSlideLeft, 280}, {A::AmSlideUp, A::AmSlideDown, 180}, {A::AmSlideDown, A::AmSlideUp, 180},
        {A::AmFade, A::AmFade, 120},         {A::AmIris, A::AmIris, 280},
    };
    for (const auto& [type, reverse, ms] : rows) {
        EXPECT_EQ(TAniUtil::GetReverseAni(type), reverse) << int(type);
        EXPECT_EQ(TAniUtil::PageAniDuration(type), ms) << int(type);
    }
}

TEST(TransitionPicker, TilesSelectionAndEvents)
{
    TAniSelector selector;
    selector.resize(200, 80);
    selector.show();
    int changes = 0;
    QObject::connect(&selector, &TAniSelector::ItemSelectedChanged, &selector, [&] { ++changes; });

    // The choice of tiles is a bit mask in which bit n stands for the type with enum value n. This
    // one asks for the AmNone tile alone.
    selector.SetData(1u << int(A::AmNone));
    ASSERT_EQ(selector.Items().size(), 1u);
    EXPECT_EQ(selector.Items()[0]->AniType(), A::AmNone);

    selector.SetData(TAniSelector::KAllTypes);
    // Four pushes, four slides, the fade and none make ten; the iris gets no tile even with all
    // types asked for.
    ASSERT_EQ(selector.Items().size(), 10u);
    EXPECT_EQ(selector.Items().back()->AniType(), A::AmNone);
    for (TAniSelectorItem* item : selector.Items()) {
        EXPECT_NE(item->AniType(), A::AmIris);
        EXPECT_EQ(item->size(), QSize(20, 20));
    }
    // Tiles flow in rows with gaps of 10.
    EXPECT_EQ(selector.Items()[1]->x() - selector.Items()[0]->x(), 30);

    selector.SetAniType(A::AmFade);
    ASSERT_TRUE(selector.SelItem());
    EXPECT_EQ(selector.SelItem()->AniType(), A::AmFade);
    // The count starts with this selection, so neither SetData call before it sent a notice.
    EXPECT_EQ(changes, 1);
    // A type without a tile keeps the selection; the selected tile again fires nothing.
    selector.SetAniType(A::AmIris);
    selector.SetAniType(A::AmFade);
    EXPECT_EQ(selector.SelItem()->AniType(), A::AmFade);
    EXPECT_EQ(changes, 1);

    // A click selects the tile under the pointer, and only it.
    TAniSelectorItem* push = selector.Items()[0];
    // The click goes to the window at the tile's mapped centre, so Qt itself has to find the
    // widget under the pointer, as with a real mouse. The window handle exists only because the
    // selector has been shown.
    QTest::mouseClick(selector.windowHandle(), Qt::LeftButton, {}, push->mapTo(&selector, QPoint(10, 10)));
    EXPECT_EQ(selector.SelItem(), push);
    EXPECT_EQ(selector.AniType(), A::AmPushLeft);
    EXPECT_EQ(changes, 2);
    // Counting over all tiles catches a former tile that stays marked, which SelItem alone would
    // not reveal.
    int selected = 0;
    for (TAniSelectorItem* item : selector.Items())
        selected += item->Selected() ? 1 : 0;
    EXPECT_EQ(selected, 1);
}

TEST(TransitionPicker, HoverPlaysTheTilesTransitionAndLeavingResetsIt)
{
    TAniSelector selector;
    selector.resize(200, 80);
    selector.SetData(TAniSelector::KAllTypes);
    selector.show();
    TAniSelectorItem* slideUp = nullptr;
    for (TAniSelectorItem* item : selector.Items())
        if (item->AniType() == A::AmSlideUp)
            slideUp = item;
    ASSERT_TRUE(slideUp);
    // Both miniature pages stand ready: the current over the tile, the target outside it.
    EXPECT_EQ(slideUp->CurrentPage()->geometry(), QRect(0, 0, 20, 20));
    // x = 20 is exactly the tile's width, so the waiting page is clipped away completely.
    EXPECT_EQ(slideUp->TargetPage()->pos(), QPoint(20, 0));

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent delivers at once and returns without running the event loop, so the position
    // checked below is still the start of the slide.
    QApplication::sendEvent(slideUp, &enter);
    EXPECT_TRUE(slideUp->TargetPage()->isVisible());
    EXPECT_EQ(slideUp->TargetPage()->pos(), QPoint(0, 20)) << "a slide up starts below the tile";
    const auto anis = slideUp->TargetPage()->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(anis.size(), 1);
    // The square tile gets the longer vertical duration, the one the portrait pages have above.
    EXPECT_EQ(anis[0]->duration(), 750);

    QEvent leave(QEvent::Leave);
    // The leave arrives while the 750 ms slide is still pending. Both miniatures have to be hidden
    // and the target put back at (20, 0), so the next hover starts from the same state as the
    // first.
    QApplication::sendEvent(slideUp, &leave);
    EXPECT_FALSE(slideUp->TargetPage()->isVisible());
    EXPECT_FALSE(slideUp->CurrentPage()->isVisible());
    EXPECT_EQ(slideUp->TargetPage()->pos(), QPoint(20, 0));
}
