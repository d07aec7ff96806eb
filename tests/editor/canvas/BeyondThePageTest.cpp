// Components lying outside the page area and deep in groups: the scene finds them only
// through the page content, so they must still be drawn where they lie, found by the
// scene's own searches, and hit, selected, banded and dragged through real pointer events
// on the shown view, also after they were moved, deleted or brought back; the overlay
// outlines each under the pointer and keeps its interaction entry on its link's area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <functional>
#include <vector>
#include <mutex>

#include "CanvasTestSupport.h"
#include "components/kinds/UWireAtomComs.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UUndoManager.h"

namespace {

constexpr QRgb kFill = 0xFF12AB34;
constexpr QRgb kRecoloured = 0xFFC01870;

// A component that covers its whole rectangle in its colour, so the picture shows where it is.
class TFillBox : public TWireComponent {
protected:
    void DrawComponent(QPainter& APainter) override { APainter.fillRect(LocalRect(), QColor::fromRgba(GetColor())); }
};

// A web page of 400 x 300 in an 800 x 600 view: one box right of the page, one below it,
// and one two groups deep in a group right of the page (its centre at 520, 200).
struct TBeyondFixture : TCanvasFixture {
    TPaintCounter Paints;

    TBeyondFixture()
    {
        static std::once_flag once;
        std::call_once(once, [] { TWireFactory::RegisterComponentClass<TFillBox>(QStringLiteral("FillBox")); });
        const QString deep = Ctl("deep", "FillBox", 10, 10, 60, 40, 0);
        const QString inner = Ctl("H", "__group__", 20, 20, 160, 90, 0,
                                  "<groupChildrenDescriptors>" + deep + "</groupChildrenDescriptors>");
        const QString controls = Ctl("in", "FillBox", 20, 20, 60, 40, 0) + Ctl("out", "FillBox", 460, 40, 80, 40, 1)
            + Ctl("below", "FillBox", 40, 340, 80, 40, 2)
            + Ctl("G", "__group__", 460, 150, 200, 120, 3,
                  "<groupChildrenDescriptors>" + inner + "</groupChildrenDescriptors>");
        EXPECT_TRUE(Worker->LoadPage(AddPage(controls, 400, 300), false, false));
        for (const char* id : {"in", "out", "below", "deep"})
            Com(QString::fromLatin1(id))->SetColor(kFill);
        Area->viewport()->installEventFilter(&Paints);
    }

    // What the window shows once the view has painted what changed, by its own paint events.
    QImage Shown()
    {
        const int before = Paints.Count;
        for (int i = 0; i < 100 && Paints.Count == before; ++i)
            QApplication::processEvents();
        QApplication::processEvents();
        return Area->screen()->grabWindow(Area->window()->winId()).toImage();
    }
    bool FilledAt(const QImage& AShot, QPointF AContent, QRgb AColour = kFill) const
    {
        const QPoint at = Area->viewport()->mapTo(Area->window(), ViewOf(AContent).toPoint());
        return AShot.pixel(at) == AColour;
    }
    // Real pointer events on the view's viewport, at content points.
    void Mouse(QEvent::Type AType, QPointF AContent, Qt::MouseButtons AButtons)
    {
        QWidget* vp = Area->viewport();
        const QPointF local = ViewOf(AContent);
        QMouseEvent e(AType, local, vp->mapToGlobal(local), AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      AButtons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    void ClickAt(QPointF AContent)
    {
        Mouse(QEvent::MouseMove, AContent, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, AContent, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, AContent, Qt::NoButton);
    }
    void DragAt(QPointF AFrom, QPointF ATo)
    {
        Mouse(QEvent::MouseMove, AFrom, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, AFrom, Qt::LeftButton);
        Mouse(QEvent::MouseMove, (AFrom + ATo) / 2, Qt::LeftButton);
        Mouse(QEvent::MouseMove, ATo, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, ATo, Qt::NoButton);
    }
    TWireComponent* Com(const QString& AID) const { return Worker->RootGroup()->GetComByID(AID, true); }
    // A change, and what the window shows after it at a point: the colour, or (0) neither the
    // fill nor the other colour.
    struct TShowStep {
        const char* What;
        std::function<void()> Do;
        QPointF At;
        QRgb Shows;
    };
    void CheckSteps(const std::vector<TShowStep>& ASteps, QRgb AOther)
    {
        for (const TShowStep& s : ASteps) {
            SCOPED_TRACE(s.What);
            s.Do();
            const QImage shot = Shown();
            if (s.Shows)
                EXPECT_TRUE(FilledAt(shot, s.At, s.Shows));
            else
                EXPECT_FALSE(FilledAt(shot, s.At) || FilledAt(shot, s.At, AOther));
        }
    }
    // Whether a search of the scene at the point finds the component.
    bool SceneFinds(QPointF AContent, const QString& AID) const
    {
        for (QGraphicsItem* item : ItemsAtOnPage(Area->scene(), Worker->ContentToScene(AContent)))
            if (item == Com(AID))
                return true;
        return false;
    }
};

struct TSpot {
    const char* ID;
    QPointF Centre;
    const char* Selects;
};
const TSpot kSpots[] = {
    {"in", {50, 40}, "in"},
    {"out", {500, 60}, "out"},
    {"below", {80, 360}, "below"},
    {"deep", {520, 200}, "G"},
};

} // namespace

TEST(CanvasBeyondThePage, ComponentsAreDrawnFoundAndHitWhereTheyLie)
{
    TBeyondFixture c;
    const QImage shot = c.Shown();
    for (const TSpot& s : kSpots) {
        SCOPED_TRACE(s.ID);
        EXPECT_TRUE(c.FilledAt(shot, s.Centre)) << "drawn";
        EXPECT_TRUE(c.SceneFinds(s.Centre, s.ID)) << "found by the scene";
        c.ClickAt(s.Centre);
        EXPECT_EQ(c.SelectedIDs(), QStringList{s.Selects}) << "hit";
    }
    // Empty room beyond the page shows no box and hits nothing.
    EXPECT_FALSE(c.FilledAt(shot, {700, 60}));
    c.ClickAt({700, 60});
    EXPECT_TRUE(c.SelectedIDs().isEmpty());

    // A change that repaints only what lies beyond the page shows there.
    c.Shown();
    const QStringList beyond{"out", "below", "deep"};
    for (const QString& id : beyond)
        c.Com(id)->SetColor(kRecoloured);
    const QImage recoloured = c.Shown();
    for (const TSpot& s : kSpots)
        EXPECT_EQ(c.FilledAt(recoloured, s.Centre, kRecoloured), beyond.contains(QString::fromLatin1(s.ID))) << s.ID;
}

TEST(CanvasBeyondThePage, ABandBeyondThePageSelectsWhatItEncloses)
{
    TBeyondFixture c;
    c.Shown();
    // From empty room right of the page around the box and the group, not the page's own.
    c.Mouse(QEvent::MouseMove, {440, 20}, Qt::NoButton);
    c.Mouse(QEvent::MouseButtonPress, {440, 20}, Qt::LeftButton);
    c.Mouse(QEvent::MouseMove, {560, 150}, Qt::LeftButton);
    c.Mouse(QEvent::MouseMove, {700, 300}, Qt::LeftButton);
    c.Mouse(QEvent::MouseButtonRelease, {700, 300}, Qt::NoButton);
    EXPECT_EQ(c.SelectedIDs(), (QStringList{"G", "out"}));
}

TEST(CanvasBeyondThePage, MovedDeletedAndRestoredComponentsAreDrawnAndHitWhereTheyAre)
{
    TBeyondFixture c;
    c.Shown();

    // The box right of the page dragged further right; the group, with its deep box, below it.
    c.DragAt({500, 60}, {600, 80});
    EXPECT_EQ(c.Com("out")->X(), 560);
    EXPECT_EQ(c.Com("out")->Y(), 60);
    c.ClickAt({700, 60});
    c.DragAt({520, 200}, {520, 330});
    EXPECT_EQ(c.Com("G")->Y(), 280);
    c.ClickAt({700, 60});
    QImage shot = c.Shown();
    struct TMove {
        const char* ID;
        QPointF Was, Is;
        const char* Selects;
    };
    for (const TMove& m : {TMove{"out", {480, 50}, {600, 80}, "out"}, TMove{"deep", {500, 200}, {520, 330}, "G"}}) {
        SCOPED_TRACE(m.ID);
        EXPECT_FALSE(c.FilledAt(shot, m.Was)) << "gone from where it was";
        EXPECT_FALSE(c.SceneFinds(m.Was, m.ID));
        EXPECT_TRUE(c.FilledAt(shot, m.Is)) << "drawn where it is";
        EXPECT_TRUE(c.SceneFinds(m.Is, m.ID));
        c.ClickAt(m.Is);
        EXPECT_EQ(c.SelectedIDs(), QStringList{m.Selects});
    }

    // Deleted: neither drawn nor hit; brought back by undo: both again.
    c.ClickAt({80, 360});
    ASSERT_EQ(c.SelectedIDs(), QStringList{"below"});
    c.Worker->RootGroup()->DeleteSelComs();
    shot = c.Shown();
    EXPECT_FALSE(c.FilledAt(shot, {80, 360}));
    c.ClickAt({80, 360});
    EXPECT_TRUE(c.SelectedIDs().isEmpty());
    c.Worker->GetUndoManager()->Undo();
    shot = c.Shown();
    EXPECT_TRUE(c.FilledAt(shot, {80, 360}));
    EXPECT_TRUE(c.SceneFinds({80, 360}, "below"));
    c.ClickAt({80, 360});
    EXPECT_EQ(c.SelectedIDs(), QStringList{"below"});
}

// The overlay draws only for components with something to show or bring up to date: the
// outline of the one under the real pointer, in and beyond the page, and nothing once the
// pointer has left; an entry follows its link's moved area though nothing is drawn for it.
TEST(CanvasBeyondThePage, TheOverlayOutlinesWhatThePointerIsOverAndKeepsEntriesOnTheirLinks)
{
    TBeyondFixture c;
    constexpr QRgb kOutline = 0xFF41C7D6;
    struct TEdge {
        const char* ID;
        QPointF LeftEdge, Inside;
    };
    for (const TEdge& e : {TEdge{"in", {20.2, 40}, {50, 40}}, TEdge{"out", {460.2, 60}, {500, 60}},
                           TEdge{"below", {40.2, 360}, {80, 360}}}) {
        SCOPED_TRACE(e.ID);
        c.Mouse(QEvent::MouseMove, e.Inside, Qt::NoButton);
        const QImage over = c.Shown();
        EXPECT_TRUE(c.Com(QString::fromLatin1(e.ID))->IsHovered());
        EXPECT_TRUE(c.FilledAt(over, e.LeftEdge, kOutline)) << "outlined under the pointer";
        EXPECT_TRUE(c.FilledAt(over, e.Inside)) << "its own drawing inside";
        c.Mouse(QEvent::MouseMove, {700, 60}, Qt::NoButton);
        const QImage away = c.Shown();
        EXPECT_FALSE(c.Com(QString::fromLatin1(e.ID))->IsHovered());
        EXPECT_TRUE(c.FilledAt(away, e.LeftEdge)) << "no outline once the pointer left";
    }

    // A second hot area without a target: no flag, only its entry to bring along.
    TWireComponent* in = c.Com("in");
    TWireLinkArea& link = in->AddLink(QString())->FArea;
    in->AddEntry();
    c.Shown();
    link.SetCoords(5, 6, 30, 20);
    link.Shape = TWireLinkAreaShape::StPath;
    in->update();
    c.Shown();
    const TWireLinkArea& entry = in->InteractiveEntries()->Item(1)->FArea;
    EXPECT_EQ(entry.Coords(), QRectF(QPointF(5, 6), QPointF(30, 20)));
    EXPECT_EQ(entry.Shape, TWireLinkAreaShape::StPath);
}

// The page's content item paints the components, so each change must repaint the window
// both where a component was and where it now is: a resize either way, hiding and showing,
// a change of stacking order and of opacity, each seen in the window's own repaint.
TEST(CanvasBeyondThePage, ChangesRepaintWhereTheComponentWasAndIs)
{
    TBeyondFixture c;
    ASSERT_TRUE(c.Com("in")->IsDrawnByPage());
    ASSERT_TRUE(c.Com("deep")->IsDrawnByPage()) << "deep in groups too";
    // "below" laid over the lower right of "in" in its own colour: above it, as it is later.
    c.Com("below")->SetPoisition(50, 40);
    c.Com("below")->SetColor(kRecoloured);
    QImage shot = c.Shown();
    ASSERT_TRUE(c.FilledAt(shot, {30, 30}));
    ASSERT_TRUE(c.FilledAt(shot, {70, 50}, kRecoloured));

    c.CheckSteps({
                     {"wider", [&] { c.Com("out")->SetWidth(200); }, {640, 60}, kFill},
                     {"narrower", [&] { c.Com("out")->SetWidth(20); }, {500, 60}, 0},
                     {"hidden", [&] { c.Com("deep")->SetVisible(false); }, {520, 200}, 0},
                     {"shown", [&] { c.Com("deep")->SetVisible(true); }, {520, 200}, kFill},
                     {"to front", [&] { c.Com("in")->BringtoFrontSelf(); }, {70, 50}, kFill},
                     {"to back", [&] { c.Com("in")->SendToBackSelf(); }, {70, 50}, kRecoloured},
                     {"clear", [&] { c.Com("below")->setOpacity(0); }, {70, 50}, kFill},
                     {"opaque", [&] { c.Com("below")->setOpacity(1); }, {70, 50}, kRecoloured},
                 },
                 kRecoloured);
}

// Items below a component that are not components themselves (a shape here, as avatars and
// basic controls hold) are painted by the page with it: their own repaints, moves and
// showing must reach the window too, where they were and where they are.
TEST(CanvasBeyondThePage, AnItemBelowAComponentRepaintsWhereItWasAndIs)
{
    TBeyondFixture c;
    auto* shape = new TBaseShape(c.Com("in")); // "in" covers the content from (20, 20) to (80, 60)
    shape->SetBorderVisible(false);
    shape->SetColor(kRecoloured);
    shape->SetBounds(QRectF(5, 5, 20, 15));
    ASSERT_TRUE(shape->flags() & QGraphicsItem::ItemHasNoContents) << "drawn by the page with its component";
    QImage shot = c.Shown();
    ASSERT_TRUE(c.FilledAt(shot, {35, 32}, kRecoloured));

    constexpr QRgb kShade = 0xFF2040C0;
    c.CheckSteps({
                     {"recoloured", [&] { shape->SetColor(kShade); }, {35, 32}, kShade},
                     {"moved away", [&] { shape->SetBounds(QRectF(35, 20, 20, 15)); }, {35, 32}, kFill},
                     {"moved to", [] {}, {65, 47}, kShade},
                     {"hidden", [&] { shape->setVisible(false); }, {65, 47}, kFill},
                     {"shown", [&] { shape->setVisible(true); }, {65, 47}, kShade},
                     {"its component moved", [&] { c.Com("in")->SetPoisition(120, 120); }, {65, 47}, 0},
                     {"and shows there", [] {}, {165, 147}, kShade},
                 },
                 kShade);
}

// The scene's own search passes over what the page draws; the search the wheel and the
// tests use finds components and the items below them, topmost first.
TEST(CanvasBeyondThePage, ThePointSearchFindsWhatThePageDrawsTopmostFirst)
{
    TBeyondFixture c;
    auto* shape = new TBaseShape(c.Com("in"));
    shape->SetBounds(QRectF(5, 5, 20, 15));
    const QList<QGraphicsItem*> found = ItemsAtOnPage(c.Area->scene(), c.Worker->ContentToScene({35, 32}));
    const qsizetype atShape = found.indexOf(shape), atIn = found.indexOf(c.Com("in"));
    ASSERT_GE(atShape, 0);
    ASSERT_GE(atIn, 0);
    EXPECT_LT(atShape, atIn) << "the shape lies above its component";
    EXPECT_EQ(found.indexOf(c.Com("out")), -1) << "nothing found away from the point";
    // Hidden, the component and what lies below it are not found.
    c.Com("in")->SetVisible(false);
    const QList<QGraphicsItem*> hidden = ItemsAtOnPage(c.Area->scene(), c.Worker->ContentToScene({35, 32}));
    EXPECT_EQ(hidden.indexOf(shape), -1);
    EXPECT_EQ(hidden.indexOf(c.Com("in")), -1);
}
