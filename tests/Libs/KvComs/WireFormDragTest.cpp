// The main window's own drag: candidates, drag-over/drop/leave order, thumbnail, stop.
#include <gtest/gtest.h>

#include "Libs/KvComs/UWireForm.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "support/PointerMoves.h"

namespace {
// A drop target that logs its calls in order and remembers the last point and source. Tests preset
// its answer, or make it throw, before they move the pointer.
class Target : public QWidget, public IDragTarget {
public:
    explicit Target(QWidget* parent, TDragOperation answer = TDragOperation::Move) : QWidget(parent), answer(answer) {}
    void DragOver(const TDragObject& d, const QPointF& p, TDragOperation& op) override
    {
        log << "over";
        lastPoint = p;
        lastSource = d.Source;
        // The call is logged before the throw, so a throwing target still shows "over", while op
        // keeps the value the caller passed in.
        if (throws)
            throw std::runtime_error("boom");
        op = answer;
    }
    void DragDrop(const TDragObject& d, const QPointF& p) override
    {
        log << "drop";
        lastPoint = p;
        lastSource = d.Source;
    }
    void DragLeave() override { log << "leave"; }
    TDragOperation answer;
    bool throws = false;
    QStringList log;
    QPointF lastPoint;
    QVariant lastSource;
};

// A form whose find-target can be made to disagree with the candidate.
class Form : public TWireForm {
public:
    // Null leaves the normal lookup in place.
    QWidget* forcedTarget = nullptr;
protected:
    QWidget* FindTarget(const QPointF& p) const override { return forcedTarget ? forcedTarget : TWireForm::FindTarget(p); }
};

// Builds a form with two drop targets and one plain widget and starts a drag, so each test begins
// in the middle of one. The widgets belong to their Qt parents; the pointers here own nothing.
struct DragFixture {
    Form form;
    QWidget* central;
    Target* a;
    Target* b;
    QWidget* plain;
    QObject source;
    DragFixture()
    {
        central = new QWidget;
        form.setCentralWidget(central);
        form.resize(400, 300);
        a = new Target(central);
        a->setGeometry(0, 0, 100, 100);
        b = new Target(central);
        b->setGeometry(200, 0, 100, 100);
        plain = new QWidget(central);
        plain->setGeometry(0, 150, 100, 100);
        form.show();
        QImage thumb(20, 10, QImage::Format_ARGB32);
        thumb.fill(Qt::red);
        form.SetDragThumbOffset(QPointF(-5, -3));
        form.FMBeginDragDrop(QVariant::fromValue(&source), thumb, 1);
    }
    // MouseMove and MouseUp take form coordinates, so points given inside a widget are converted
    // first.
    QPointF at(QWidget* w, QPointF local) { return w->mapTo(&form, local); }
};
} // namespace

TEST(WireFormDrag, ThumbnailFollowsThePointerAtTheOffsetAndTakesNoHits)
{
    DragFixture f;
    ASSERT_TRUE(f.form.IsDragDrop());
    QLabel* thumb = f.form.DragThumbImage();
    EXPECT_TRUE(thumb->isVisible());
    EXPECT_EQ(thumb->size(), QSize(20, 10));
    const QPointF p = f.at(f.a, {50, 50});
    f.form.MouseMove({}, p.x(), p.y());
    // The offset (-5, -3) with a 20x10 picture puts the pointer inside the thumbnail.
    EXPECT_EQ(thumb->pos(), (p + QPointF(-5, -3)).toPoint());
    // The thumbnail lies under the pointer, yet the control beneath is the candidate.
    EXPECT_EQ(f.form.DragControl(), f.a);
    // The form was given its own coordinates; the target receives them converted to its local
    // ones.
    EXPECT_EQ(f.a->lastPoint, QPointF(50, 50));
    EXPECT_EQ(f.a->lastSource.value<QObject*>(), &f.source);
}

TEST(WireFormDrag, MovingBetweenControlsLeavesTheOldOneOnceAndAsksTheNewOneEachMove)
{
    DragFixture f;
    const QPointF pa = f.at(f.a, {10, 10}), pb = f.at(f.b, {10, 10});
    f.form.MouseMove({}, pa.x(), pa.y());
    f.form.MouseMove({}, pa.x() + 1, pa.y());
    f.form.MouseMove({}, pb.x(), pb.y());
    f.form.MouseMove({}, pb.x() + 1, pb.y());
    // Each target keeps its own log, so the order between the leave here and the first "over" of
    // the other target is not checked.
    EXPECT_EQ(f.a->log, QStringList({"over", "over", "leave"}));
    EXPECT_EQ(f.b->log, QStringList({"over", "over"}));
}

TEST(WireFormDrag, ReleaseOutcomes)
{
    // One release per row. In the last row the move still picks the first target, but the lookup
    // at the release returns the second: nobody gets a drop, and the leave goes to the control
    // that was found.
    struct Case {
        const char* name;
        TDragOperation answer;
        bool throws;
        bool otherTarget;
        QStringList aLog;
        QStringList bLog;
    };
    const Case cases[] = {
        {"accepted", TDragOperation::Copy, false, false, {"over", "drop"}, {}},
        {"refused", TDragOperation::None, false, false, {"over", "leave"}, {}},
        {"throwing candidate", TDragOperation::Move, true, false, {"over", "leave"}, {}},
        {"find-target disagrees", TDragOperation::Move, false, true, {"over"}, {"leave"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per row gives empty logs and a running drag, since the release ends it.
        DragFixture f;
        f.a->answer = c.answer;
        f.a->throws = c.throws;
        if (c.otherTarget)
            f.form.forcedTarget = f.b;
        const QPointF p = f.at(f.a, {30, 40});
        f.form.MouseMove({}, p.x(), p.y());
        f.form.MouseUp(Qt::LeftButton, {}, p.x(), p.y());
        EXPECT_EQ(f.a->log, c.aLog);
        EXPECT_EQ(f.b->log, c.bLog);
        EXPECT_FALSE(f.form.IsDragDrop());
        EXPECT_FALSE(f.form.DragThumbImage()->isVisible());
        if (c.aLog.contains("drop")) {
            EXPECT_EQ(f.a->lastPoint, QPointF(30, 40));
        }
    }
}

TEST(WireFormDrag, OverAPlainControlNothingIsAskedAndTheCandidateChanges)
{
    DragFixture f;
    const QPointF pa = f.at(f.a, {10, 10}), pp = f.at(f.plain, {10, 10});
    f.form.MouseMove({}, pa.x(), pa.y());
    f.form.MouseMove({}, pp.x(), pp.y());
    // The plain widget is no IDragTarget, yet it becomes the candidate; that change is what sends
    // the leave to the previous one.
    EXPECT_EQ(f.form.DragControl(), f.plain);
    EXPECT_EQ(f.a->log, QStringList({"over", "leave"}));
    f.form.MouseUp(Qt::LeftButton, {}, pp.x(), pp.y());
    EXPECT_FALSE(f.form.IsDragDrop());
}

TEST(WireFormDrag, AFreedCandidateIsForgottenAndTheReleaseOnlyEndsTheDrag)
{
    DragFixture f;
    const QPointF p = f.at(f.a, {10, 10});
    f.form.MouseMove({}, p.x(), p.y());
    // Deleting a child widget also removes it from its parent, so the form will not delete it
    // again. The fixture's pointer dangles from here on and must not be used.
    delete f.a;
    EXPECT_EQ(f.form.DragControl(), nullptr);
    f.form.MouseUp(Qt::LeftButton, {}, p.x(), p.y());
    EXPECT_FALSE(f.form.IsDragDrop());
    EXPECT_TRUE(f.b->log.isEmpty());
}

TEST(WireFormDrag, StopThenARealMoveHidesTheThumbnailAndTheMoveReachesItsControl)
{
    DragFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
    // Without mouse tracking Qt delivers moves only while a button is held, and none is held here.
    f.plain->setMouseTracking(true);
    struct MoveSpy : QObject {
        int moves = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseMove)
                ++moves;
            // Returning false lets the event go on to the widget.
            return false;
        }
    } spy;
    f.plain->installEventFilter(&spy);
    f.form.FMStopDrop();
    // Stopping does not hide the thumbnail at once; the next pointer move does.
    EXPECT_TRUE(f.form.DragThumbImage()->isVisible());
    MovePointer(f.plain, QPoint(20, 20));
    EXPECT_FALSE(f.form.DragThumbImage()->isVisible());
    // At least one, because the platform may deliver more than one move for a single pointer
    // change.
    EXPECT_GE(spy.moves, 1);
    EXPECT_EQ(f.form.cursor().shape(), Qt::ArrowCursor);
}

TEST(WireFormDrag, RealPointerEventsDriveTheDrag)
{
    DragFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
    // Off every target first: a move to where the last test left the pointer would not arrive.
    QTest::mouseMove(f.plain, QPoint(5, 5));
    QTest::mouseMove(f.b, QPoint(15, 15));
    // One move over the target gives exactly one "over"; the release below then adds the drop
    // without asking again.
    EXPECT_EQ(f.b->log, QStringList({"over"}));
    QTest::mouseRelease(f.b, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(f.b->log, QStringList({"over", "drop"}));
    EXPECT_FALSE(f.form.IsDragDrop());
}
