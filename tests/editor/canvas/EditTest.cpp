// Property and keyboard edits and the selection frame's sizing, moving and cloning by drag,
// each one undo step that gives the page back exactly.
#include <gtest/gtest.h>

#include <QStringList>

#include "CanvasTestSupport.h"
#include "components/model/UWireComStates.h"
#include "components/model/UWireDispatchMessage.h"
#include "support/PageDom.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWireSelectFrame.h"

namespace {

// Each test gets its own fixture with a freshly loaded 800 by 600 page: a at (100, 100) sized 80
// by 40 and b at (300, 100) sized 60 by 30. The expected numbers below are worked out from these
// bounds, so changing them here breaks most tests. Com looks a component up by ID on each call, so
// checks after an undo or redo don't rest on a pointer taken earlier.
struct EditFixture : ::testing::Test {
    TCanvasFixture C;
    TUndoManager& M() { return *C.Worker->GetUndoManager(); }
    TWireGroup* Root() { return C.Worker->RootGroup(); }
    TWireComponent* Com(const QString& AID) { return Root()->GetComByID(AID, true); }
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a page that
        // didn't load.
        ASSERT_TRUE(C.Worker->LoadPage(C.AddPage(Ctl("a", "Label", 100, 100, 80, 40, 0)
                                                     + Ctl("b", "Label", 300, 100, 60, 30, 1),
                                                 800, 600),
                                       false, false));
    }
    void Select(const QStringList& AIDs)
    {
        // Clearing first makes the selection exactly the listed IDs, even when a test selects
        // twice. The items are gathered one by one and SelCurrentItems is called once after the
        // last.
        Root()->SelNone(false);
        for (const QString& id : AIDs)
            Root()->AddComToSelItems(Com(id));
        Root()->SelCurrentItems();
    }
    QRectF Bounds(const QString& AID) { return QRectF(Com(AID)->X(), Com(AID)->Y(), Com(AID)->Width(), Com(AID)->Height()); }
    // Undo gives the page before, redo the page after.
    void ExpectUndoRedo(const QString& ABefore, const char* AName)
    {
        // Taken before the undo, as it is what the redo is compared with. Only one step is undone,
        // so an edit that pushed two steps fails the first comparison. The page is left in its
        // redone state; a caller that needs the old page must undo once more.
        const QString after = PageDom(C.Worker);
        M().Undo();
        EXPECT_EQ(DomDifference(ABefore, PageDom(C.Worker)), QString()) << AName << " undo";
        M().Redo();
        EXPECT_EQ(DomDifference(after, PageDom(C.Worker)), QString()) << AName << " redo";
    }
};

// Hears the state changes a component announces, as a repeater's other cells do.
class TStateFollower : public QObject {
public:
    QStringList Heard;
    void OnStateChanged(TWireComStateChangedMessage* AMsg)
    {
        // An unchecked state is noted as "-", so a value being taken away can be told from a value
        // being set.
        Heard << (AMsg->State()->IsChecked() ? AMsg->State()->Value().toString() : QStringLiteral("-"));
    }
};

TEST_F(EditFixture, MoveByOneAndByTheGridStaysInsideTheArea)
{
    Select({"a"});
    const QString before = PageDom(C.Worker);
    // The second argument picks the step: false moves by one, X from 100 to 101, and true moves by
    // the grid, Y from 100 to 110.
    C.Worker->MoveCom(TPosDirection::DtRight, false);
    EXPECT_EQ(Com("a")->X(), 101);
    C.Worker->MoveCom(TPosDirection::DtDown, true);
    EXPECT_EQ(Com("a")->Y(), 110);
    EXPECT_EQ(M().CurrentPage()->Header(), 2);
    M().Undo();
    M().Undo();
    EXPECT_EQ(DomDifference(before, PageDom(C.Worker)), QString());
    M().Redo();
    M().Redo();
    EXPECT_EQ(Bounds("a"), QRectF(101, 110, 80, 40));
    // Pushed against the area's right edge it stays inside.
    const QRectF area = C.Worker->GetComsAvailablePositionArea();
    // Far more moves than the page has room for, so the later ones press against the edge and must
    // change nothing.
    for (int i = 0; i < 200; ++i)
        C.Worker->MoveCom(TPosDirection::DtRight, true);
    EXPECT_EQ(Com("a")->X() + Com("a")->Width(), area.right());
    // A component that may not move keeps the whole selection where it is.
    Select({"a", "b"});
    Com("b")->SetCanMove(false);
    // Read again here because the loop has left a at the right edge. Only b is locked, yet a is
    // the one checked.
    const float x = Com("a")->X();
    C.Worker->MoveCom(TPosDirection::DtLeft, false);
    EXPECT_EQ(Com("a")->X(), x);
}

TEST_F(EditFixture, SizeByOnePixelStopsAtTheMinimum)
{
    Select({"a"});
    // One less than a's 80 by 40 in each direction, so the first step to the left reaches 79 and
    // the second must do nothing. The height goes 40, 41, then 40, 39 and stays at 39 on the third
    // step up.
    Com("a")->SetMinSize(QSizeF(79, 39));
    ASSERT_TRUE(Com("a")->SizeModes().testFlag(TDirection::SmHori)) << int(Com("a")->SizeModes());
    Com("a")->SetIsAutoSize(false); // the stand-in kind sizes itself by default
    // Taken after the minimum and auto size are set directly, so the undo loop only has to take
    // back the sizing steps.
    const QString before = PageDom(C.Worker);
    C.Worker->SizeComByOnePixel(TPosDirection::DtLeft);
    C.Worker->SizeComByOnePixel(TPosDirection::DtLeft);
    EXPECT_EQ(Com("a")->Width(), 79);
    C.Worker->SizeComByOnePixel(TPosDirection::DtDown);
    EXPECT_EQ(Com("a")->Height(), 41);
    C.Worker->SizeComByOnePixel(TPosDirection::DtUp);
    C.Worker->SizeComByOnePixel(TPosDirection::DtUp);
    C.Worker->SizeComByOnePixel(TPosDirection::DtUp);
    EXPECT_EQ(Com("a")->Height(), 39);
    while (M().CanUndo())
        M().Undo();
    EXPECT_EQ(DomDifference(before, PageDom(C.Worker)), QString());
}

TEST_F(EditFixture, AssignedValuesAreClampedIntoTheAreaAndUndoable)
{
    const QRectF area = C.Worker->GetComsAvailablePositionArea();
    Select({"a"});
    const QString before = PageDom(C.Worker);
    C.Worker->AssignComPropValue({Com("a")}, QStringLiteral("X"), -50);
    EXPECT_EQ(Com("a")->X(), area.left());
    // X already sits at the area's left edge, so the width is cut to what remains up to the right
    // edge.
    C.Worker->AssignComPropValue({Com("a")}, QStringLiteral("Width"), 100000);
    EXPECT_EQ(Com("a")->X() + Com("a")->Width(), area.right());
    Com("b")->SetIsProportionAlways(true);
    // b starts at 60 by 30, but with this flag the height follows the width one to one: 120 by
    // 120, not 120 by 60.
    C.Worker->AssignComPropValue({Com("b")}, QStringLiteral("Width"), 120);
    EXPECT_EQ(Bounds("b").size(), QSizeF(120, 120));
    C.Worker->AssignComPropValue({Com("b")}, QStringLiteral("Caption"), QStringLiteral("new"));
    EXPECT_EQ(Com("b")->Caption(), "new");
    // Four assignments, four steps; setting the proportion flag directly adds none.
    EXPECT_EQ(M().CurrentPage()->Header(), 4);
    while (M().CanUndo())
        M().Undo();
    EXPECT_EQ(DomDifference(before, PageDom(C.Worker)), QString());
}

TEST(ComBoundPlan, ReplacesByRatiosFlushEdgesAndCaps)
{
    // R holds left, top, width and height as fractions of the container, then the flush flags.
    // Bounds is the component's old rectangle and Control the container's new size.
    struct Row {
        const char* Name;
        TRectRatios R;
        QRectF Bounds;
        TComSizeModes Modes;
        bool Proportion;
        QSizeF Control;
        QRectF Expected;
    };
    const TComSizeModes both = TDirection::SmHori | TDirection::SmVert;
    // In the first row a 200 by 200 container gives 0.25 * 200 = 50, 0.5 * 200 = 100, and a size
    // of 100 by 50. With no size modes the position still follows the ratios but the size stays 50
    // by 25. The flush row ends at 150 + 150 = 300, the container's right edge.
    const std::vector<Row> rows = {
        {"half of a doubled container", {0.25f, 0.5f, 0.5f, 0.25f, false, false}, {25, 50, 50, 25}, both, false,
         {200, 200}, {50, 100, 100, 50}},
        {"fixed size keeps its size", {0.25f, 0.5f, 0.5f, 0.25f, false, false}, {25, 50, 50, 25}, {}, false,
         {200, 200}, {50, 100, 50, 25}},
        {"flush right stays flush", {0.5f, 0, 0.5f, 1, true, false}, {50, 0, 50, 100}, both, false, {300, 100},
         {150, 0, 150, 100}},
        {"capped at 6000", {0, 0, 1, 1, false, false}, {0, 0, 100, 100}, both, false, {9000, 50}, {0, 0, 6000, 50}},
        {"keeps proportions", {0, 0, 0.5f, 0.5f, false, false}, {0, 0, 50, 25}, both, true, {200, 100},
         {0, 0, 100, 50}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PlanComBound(r.R, r.Bounds, r.Modes, QSizeF(1, 1), r.Proportion, QPointF(), r.Control).Rect,
                  r.Expected)
            << r.Name;
}

TEST_F(EditFixture, DragSizingFromEveryGripAndShiftKeepsTheRatio)
{
    struct Row {
        TFrameHandle Handle;
        QPointF Drag;
        QRectF Expected; // a's bounds after the drag, from (100, 100, 80, 40)
    };
    const std::vector<Row> rows = {
        {TFrameHandle::L, {-20, 0}, {80, 100, 100, 40}},   {TFrameHandle::T, {0, -10}, {100, 90, 80, 50}},
        {TFrameHandle::R, {30, 0}, {100, 100, 110, 40}},   {TFrameHandle::B, {0, 20}, {100, 100, 80, 60}},
        {TFrameHandle::LT, {-20, -10}, {80, 90, 100, 50}}, {TFrameHandle::RT, {20, -10}, {100, 90, 100, 50}},
        {TFrameHandle::RB, {20, 10}, {100, 100, 100, 50}}, {TFrameHandle::LB, {-20, 10}, {80, 100, 100, 50}},
    };
    TWireSelectFrame* frame = C.Worker->SelFrame();
    for (const Row& r : rows) {
        C.Click(C.ViewOf({140, 120}));
        ASSERT_EQ(C.SelectedIDs(), QStringList{"a"});
        const QString before = PageDom(C.Worker);
        // HandlePoint is relative to the frame's corner, so the corner is added before ViewOf
        // converts the point for the mouse.
        const QPointF grip = frame->Rect().topLeft() + frame->HandlePoint(r.Handle);
        C.Press(C.ViewOf(grip));
        // The stop halfway checks that sizing follows the total drag and doesn't add up the moves:
        // for R, 15 then 30 must give a width of 110, not 125.
        C.Move(C.ViewOf(grip + r.Drag / 2));
        C.Move(C.ViewOf(grip + r.Drag));
        C.Release(C.ViewOf(grip + r.Drag));
        EXPECT_EQ(Bounds("a"), r.Expected) << int(r.Handle);
        ExpectUndoRedo(before, "grip");
        // ExpectUndoRedo ends on the redone page, and the next row again expects to start from
        // (100, 100, 80, 40).
        M().Undo();
    }
    // Shift on a corner keeps width : height (2 : 1).
    C.Click(C.ViewOf({140, 120}));
    const QPointF corner = frame->Rect().bottomRight();
    C.Move(C.ViewOf(corner), TShiftState());
    C.Press(C.ViewOf(corner), TShiftState(TShiftStateFlag::ssLeft) | TShiftStateFlag::ssShift);
    // The drag is off the ratio on purpose: sized freely, a would become 120 by 44.
    C.Move(C.ViewOf(corner + QPointF(40, 4)), TShiftState(TShiftStateFlag::ssLeft) | TShiftStateFlag::ssShift);
    C.Release(C.ViewOf(corner + QPointF(40, 4)), TShiftState(TShiftStateFlag::ssLeft) | TShiftStateFlag::ssShift);
    EXPECT_EQ(Com("a")->Width(), 2 * Com("a")->Height());
    // Without this an a left at 80 by 40 would pass the ratio check too.
    EXPECT_GT(Com("a")->Width(), 80);
}

TEST_F(EditFixture, DragMovesAndAltDragClones)
{
    C.Click(C.ViewOf({140, 120}));
    const QString before = PageDom(C.Worker);
    C.Press(C.ViewOf({140, 120}));
    C.Move(C.ViewOf({150, 125}));
    C.Move(C.ViewOf({170, 140}));
    C.Release(C.ViewOf({170, 140}));
    // The pointer went from (140, 120) to (170, 140), so a shifts by (30, 20). The clone part
    // below starts from this position.
    EXPECT_EQ(Bounds("a"), QRectF(130, 120, 80, 40));
    ExpectUndoRedo(before, "move");

    const int count = Root()->Count();
    const QString beforeClone = PageDom(C.Worker);
    const TShiftState alt = TShiftState(TShiftStateFlag::ssLeft) | TShiftStateFlag::ssAlt;
    // Less than 4 units: nothing is cloned and the frame goes back.
    C.Press(C.ViewOf({150, 140}), alt);
    C.Move(C.ViewOf({152, 141}), alt);
    C.Release(C.ViewOf({152, 141}), alt);
    EXPECT_EQ(Root()->Count(), count);
    EXPECT_EQ(C.Worker->SelFrame()->Rect().topLeft(), QPointF(130, 120));
    // Far enough: a copy lands where the frame went, the original stays.
    C.Press(C.ViewOf({150, 140}), alt);
    // A shift of (50, 50) puts the copy at (180, 170), while a stays at (130, 120).
    C.Move(C.ViewOf({200, 190}), alt);
    C.Release(C.ViewOf({200, 190}), alt);
    ASSERT_EQ(Root()->Count(), count + 1);
    EXPECT_EQ(Bounds("a"), QRectF(130, 120, 80, 40));
    TWireComponent* copy = nullptr;
    // The copy has an ID of its own, so it is found as the item that is neither a nor b.
    for (TWireComponent* c : Root()->Items())
        if (c->ID() != "a" && c->ID() != "b")
            copy = c;
    ASSERT_TRUE(copy);
    EXPECT_EQ(QRectF(copy->X(), copy->Y(), copy->Width(), copy->Height()), QRectF(180, 170, 80, 40));
    // beforeClone dates from before the short drag, so a change left behind by that drag would
    // show up here as well.
    ExpectUndoRedo(beforeClone, "clone");
}

TEST_F(EditFixture, AStateValueIsOneStepWhoseUndoAndRedoAreAnnouncedToo)
{
    TStateFollower follower;
    Com("a")->AddEventListener<TWireComStateChangedMessage>(&follower, &TStateFollower::OnStateChanged);
    const QString before = PageDom(C.Worker);
    TWireComState hover(QStringLiteral("Caption"), QStringLiteral("Hover"));
    hover.SetIsChecked(true);
    hover.SetValue(QStringLiteral("over"));
    C.Worker->AssignComStateValue({Com("a"), Com("b")}, hover);
    for (const char* id : {"a", "b"}) {
        const TWireComState* set = Com(id)->States()->FindItem(QStringLiteral("Caption"), QStringLiteral("Hover"));
        ASSERT_NE(set, nullptr) << id;
        EXPECT_EQ(set->Value().toString(), "over") << id;
    }
    // Two components were given the value by one call, which must make one step.
    EXPECT_EQ(M().CurrentPage()->Header(), 1);
    ExpectUndoRedo(before, "state value");
    // Those that follow the component's states hear the undo and the redo as well.
    EXPECT_EQ(follower.Heard, (QStringList{"over", "-", "over"}));
    // The follower is local to the test while a belongs to the fixture and outlives it, so the
    // listener is taken off first.
    Com("a")->RemoveEventListener<TWireComStateChangedMessage>(&follower, &TStateFollower::OnStateChanged);
}

} // namespace
