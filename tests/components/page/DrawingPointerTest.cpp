// Component drawing (paint order, hidden look, overlay looks, geometry and the hit gap)
// and pointer handling (editing hand-overs, preview clicks, double clicks, long presses,
// hover routing, states).
#include "CanvasFake.h"

#include "Libs/KvLib/UGlobalTypes.h"
#include "components/model/UWireComOverlay.h"
#include "components/model/UWireComStates.h"

#include <QImage>
#include <functional>
#include <QPainter>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QImage Paint(TWireComponent* ACom, int w, int h, bool AOverlay = false)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    if (AOverlay)
        ACom->AfterPaint(p);
    else
        PaintItemTree(p, ACom);
    return img;
}

// A clock the test moves by hand.
struct ManualClock {
    qint64 Now = 100000;
    ManualClock() { SetWireTickSource([this] { return Now; }); }
    ~ManualClock() { SetWireTickSource(nullptr); }
};

// Records the interactions started.
struct StartedLog {
    QStringList Events;
    StartedLog()
    {
        SetInteractionStarter([this](const QString& e, TWireComponent*, TInteractiveBehaviour*, TWireComponent*) { Events << e; });
        SetWireDeferredCaller([](int, std::function<void()> f, QObject*) { f(); });
    }
    ~StartedLog()
    {
        SetInteractionStarter(nullptr);
        SetWireDeferredCaller(nullptr);
    }
};

// Gives the component's first entry events of the given types, each targeting itself.
void AddEvents(TWireComponent* ACom, const QStringList& ATypes)
{
    TInteractiveEntry* entry = ACom->InteractiveEntries()->Item(0);
    entry->FArea.SetCoords(ACom->LocalRect());
    for (const QString& t : ATypes) {
        auto ev = std::make_unique<TInteractiveEvent>();
        ev->FEventType = t;
        ev->FIsChecked = true;
        auto target = std::make_unique<TInteractiveTarget>();
        target->FTargetID = ACom->ID();
        ev->FBehaviourItems.front()->FTargetItems.push_back(std::move(target));
        entry->FData.FEventItems.Items.push_back(std::move(ev));
    }
}

void Click(TWireComponent* c, ManualClock& clock, qint64 AHold, Qt::MouseButton AButton = Qt::LeftButton)
{
    c->MouseDown(AButton, TShiftState(TShiftStateFlag::ssLeft), 5, 5);
    clock.Now += AHold;
    c->MouseUp(AButton, TShiftState(), 5, 5);
}

} // namespace

TEST(ComponentDrawing, HiddenLookAndPreview)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("H", "TestKind", 0, 0, 20, 20, 0, "<color>4278190080</color><isShow>False</isShow>"));
    TWireComponent* h = canvas.Root->GetComByID("H", false);
    QImage img = Paint(h, 20, 20);
    // Not the component's black: a faint yellow tint over white.
    const QColor inside = img.pixelColor(10, 10);
    EXPECT_EQ(inside.red(), 255);
    EXPECT_LT(inside.blue(), 255);
    canvas.Preview = true;
    img = Paint(h, 20, 20);
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::white));
}

TEST(ComponentDrawing, GeometryScrollBarsAndGap)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("S", "TestKind", 0, 0, 100, 80, 0, "<borderVisible>False</borderVisible>"));
    TWireComponent* s = canvas.Root->GetComByID("S", false);
    s->SetShowVerticalScrollBar(true);
    s->SetShowHorizontalScrollBar(true);
    EXPECT_EQ(s->VerticalScrollBarRect(), QRectF(86, 0, 14, 66));
    EXPECT_EQ(s->HorizontalScrollBarRect(), QRectF(0, 66, 86, 14));
    EXPECT_EQ(s->GetScrollBarSize(), 14);
    const QImage img = Paint(s, 100, 80);
    EXPECT_EQ(img.pixelColor(93, 73), img.pixelColor(50, 40)); // the corner square stays the component's

    struct Row {
        float X, Y;
        bool Hit;
    };
    for (const Row& r : std::vector<Row>{{-0.5f, 10, true}, {-1.5f, 10, false}, {100.5f, 10, true}, {50, 80.9f, true}, {50, 81.5f, false}})
        EXPECT_EQ(s->PointInObjectLocal(r.X, r.Y), r.Hit) << r.X << "," << r.Y;
    EXPECT_TRUE(s->shape().contains(QPointF(-0.5, 10)));
}

TEST(ComponentDrawing, MoreLinksThanInteractionEntriesStillDraw)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("A", "TestKind", 0, 0, 20, 20, 0));
    TWireComponent* a = canvas.Root->GetComByID("A", false);
    a->AddLink(QStringLiteral("PAGE-1"));
    // A link read without its entry, as a damaged page file can hold.
    a->Links()->Add(std::make_unique<TWireLink>());
    ASSERT_GT(a->Links()->Count(), a->InteractiveEntries()->Count());
    EXPECT_NO_THROW(Paint(a, 20, 20, true));
}

// The page the component lies on is in the run, and so is the component.
void IntoTheRun(TWireComponent* ACom)
{
    static_cast<FakePageLayer*>(ACom->PageLayer())->Preview = true;
    ACom->SetIsPreview(true);
}

// The overlay passes over components with nothing to draw or bring up to date; each look
// or marker, and an entry behind its link's area, makes a component one the overlay draws.
TEST(ComponentDrawing, TheOverlayDrawsForMarkedComponentsOnly)
{
    EnsureComponentEnvironment();
    struct Case {
        const char* Name;
        std::function<void(TWireComponent*)> Mark;
        bool Marked, Outlined;
    };
    const std::vector<Case> cases{
        {"plain", [](TWireComponent*) {}, false, false},
        {"hovered", [](TWireComponent* c) { c->SetIsHovered(true); }, true, true},
        {"selected", [](TWireComponent* c) { c->SetIsSelected(true); }, true, true},
        {"in a band", [](TWireComponent* c) { c->SetIsInMultiSelectScope(true); }, true, true},
        // A link's flag goes with an entry of its own; one without draws nothing.
        {"linked",
         [](TWireComponent* c) {
             c->AddLink(QStringLiteral("PAGE-1"));
             c->AddEntry();
         },
         true, false},
        {"linked without an entry", [](TWireComponent* c) { c->AddLink(QStringLiteral("PAGE-1")); }, false, false},
        {"linked, flags hidden",
         [](TWireComponent* c) {
             c->SetLinkFlagVisible(false);
             c->AddLink(QStringLiteral("PAGE-1"));
             c->AddEntry();
         },
         false, false},
        {"with interactions", [](TWireComponent* c) { AddEvents(c, {QStringLiteral("OnClick")}); }, true, false},
        {"entry behind its link",
         [](TWireComponent* c) {
             c->AddLink(QString());
             c->AddEntry();
             c->Links()->Item(1)->FArea.SetCoords(2, 2, 8, 8);
         },
         true, false},
        // The run draws hot areas only: of page links, and of entries with interactions.
        {"in the run", [](TWireComponent* c) { IntoTheRun(c); }, false, false},
        {"in the run, hovered and selected",
         [](TWireComponent* c) {
             c->SetIsSelected(true);
             c->SetIsHovered(true);
             IntoTheRun(c);
         },
         false, false},
        {"in the run, page link shown",
         [](TWireComponent* c) {
             c->SetLinkAreaOpacity(1);
             c->AddLink(QStringLiteral("PAGE-1"));
             IntoTheRun(c);
         },
         true, true},
        {"in the run, interactions shown",
         [](TWireComponent* c) {
             c->SetLinkAreaOpacity(1);
             AddEvents(c, {QStringLiteral("OnClick")});
             IntoTheRun(c);
         },
         true, true},
        {"hovered while drawing is held",
         [](TWireComponent* c) {
             c->SetIsHovered(true);
             c->SuspendDrawing();
         },
         false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        FakeCanvasLayer canvas;
        Load(canvas, Ctl("A", "TestKind", 10, 10, 20, 20, 0));
        TWireComponent* a = canvas.Root->GetComByID("A", false);
        // As the page shows it first: its own drawing lays out the default areas.
        Paint(a, 20, 20);
        k.Mark(a);
        EXPECT_EQ(a->HasAfterPaint(), k.Marked);
        QImage page(40, 40, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        QPainter p(&page);
        TWireComOverlay::PaintOverlay(p, canvas.Root.get());
        p.end();
        EXPECT_EQ(page.pixelColor(10, 20) != QColor(Qt::white), k.Outlined);
    }
}

TEST(ComponentDrawing, SelectionLooksAreDrawnByTheOverlay)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("A", "TestKind", 0, 0, 20, 20, 0));
    TWireComponent* a = canvas.Root->GetComByID("A", false);
    EXPECT_EQ(a->SelectionOutlineColor(), 0xFF41C7D6u);
    a->SetIsAutoSize(true);
    EXPECT_EQ(a->SelectionOutlineColor(), 0xFF0000FFu);
    a->SetSizeLocked(true);
    EXPECT_EQ(a->SelectionOutlineColor(), 0xFFFE4066u);

    // The component's own painting never shows the selection.
    a->SetIsSelected(true);
    EXPECT_EQ(Paint(a, 20, 20).pixelColor(0, 10), QColor(Qt::white));
    EXPECT_EQ(Paint(a, 20, 20, true).pixelColor(0, 10), QColor::fromRgba(0xFFFE4066));
    a->SetIsMakingSnapShot(true);
    EXPECT_EQ(Paint(a, 20, 20, true).pixelColor(0, 10), QColor(Qt::white));
    a->SetIsInMultiSelectScope(true);
    EXPECT_EQ(Paint(a, 20, 20, true).pixelColor(0, 10), QColor::fromRgba(0xFFFE4066));

    // The page's overlay item draws the same through the components' scene transforms.
    a->SetIsMakingSnapShot(false);
    a->SetIsInMultiSelectScope(false);
    a->SetPoisition(30, 10);
    QImage page(80, 40, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter p(&page);
    TWireComOverlay::PaintOverlay(p, canvas.Root.get());
    p.end();
    EXPECT_EQ(page.pixelColor(30, 20), QColor::fromRgba(0xFFFE4066));

    // A snapshot of the feature leaves the selection and each flag as they were.
    a->SetLinkFlagVisible(false);
    a->SetRemarkFlagVisible(true);
    const QImage shot = a->MakeShotFeatureBitmap();
    EXPECT_EQ(shot.size(), QSize(20, 20));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(a->LinkFlagVisible());
    EXPECT_TRUE(a->RemarkFlagVisible());
}

TEST(ComponentPointer, EditingPressesSelectOrHandOver)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("A", "TestKind", 0, 0, 20, 20, 0) + Ctl("B", "TestKind", 40, 0, 20, 20, 1));
    TWireComponent* a = canvas.Root->GetComByID("A", false);
    a->MouseDown(Qt::LeftButton, TShiftState(TShiftStateFlag::ssLeft), 5, 5);
    EXPECT_EQ(canvas.Root->GetSelOneItem(), a);
    EXPECT_TRUE(canvas.Calls.contains("selframe"));
    // Shift adds to the selection.
    TWireComponent* b = canvas.Root->GetComByID("B", false);
    b->MouseDown(Qt::LeftButton, TShiftState(TShiftStateFlag::ssLeft) | TShiftStateFlag::ssShift, 5, 5);
    EXPECT_EQ(canvas.Root->SelItems().size(), 2);
    // A press outside every component clears the selection and goes to the top layer.
    canvas.Calls.clear();
    a->DispatchEditMouseDown(Qt::LeftButton, TShiftState(TShiftStateFlag::ssLeft), 30, 5);
    EXPECT_TRUE(canvas.Root->SelItems().isEmpty());
    EXPECT_TRUE(canvas.Calls.contains("toplayer"));
}

// Two left releases on a web page: within 150..400 ms a double click follows the second
// click; otherwise two clicks.
TEST(ComponentPointer, DoubleClickByReleaseTiming)
{
    EnsureComponentEnvironment();
    struct Case {
        qint64 Gap;
        QStringList Expected;
    };
    const std::vector<Case> cases{
        {200, {"atClick", "atClick", "atDoubleClick"}},
        {100, {"atClick", "atClick"}},
        {500, {"atClick", "atClick"}},
    };
    for (const Case& c : cases) {
        FakeCanvasLayer canvas(TWirePlatform::WtWeb);
        Load(canvas, Ctl("A", "TestKind", 0, 0, 20, 20, 0));
        TWireComponent* a = canvas.Root->GetComByID("A", false);
        AddEvents(a, {"atClick", "atDoubleClick"});
        canvas.Preview = true;
        a->SetIsPreview(true);
        ManualClock clock;
        StartedLog log;
        Click(a, clock, 50);
        clock.Now += c.Gap - 50;
        Click(a, clock, 50);
        EXPECT_EQ(log.Events, c.Expected) << "gap " << c.Gap;
    }
}

TEST(ComponentPointer, LongPressAndRightClickByPlatform)
{
    EnsureComponentEnvironment();
    {
        FakeCanvasLayer canvas(TWirePlatform::WtPad);
        Load(canvas, Ctl("A", "TestKind", 0, 0, 20, 20, 0));
        TWireComponent* a = canvas.Root->GetComByID("A", false);
        AddEvents(a, {"atClick", "atLongPress"});
        canvas.Preview = true;
        a->SetIsPreview(true);
        ManualClock clock;
        StartedLog log;
        a->MouseDown(Qt::LeftButton, TShiftState(TShiftStateFlag::ssLeft), 5, 5);
        ASSERT_TRUE(a->LongPressTimer());
        EXPECT_TRUE(a->LongPressTimer()->isActive());
        EXPECT_EQ(a->LongPressTimer()->interval(), 800);
        clock.Now += 900;
        a->LongPressTimerFired(); // what the timer does at 800 ms
        a->MouseUp(Qt::LeftButton, TShiftState(), 5, 5);
        EXPECT_EQ(log.Events, QStringList{"atLongPress"});
        log.Events.clear();
        Click(a, clock, 300);
        EXPECT_EQ(log.Events, QStringList{"atClick"});
        EXPECT_FALSE(a->LongPressTimer()->isActive());
        // Ignoring the long press, a late release still clicks once.
        log.Events.clear();
        a->SetIsIgnoreLongPress(true);
        Click(a, clock, 900);
        EXPECT_EQ(log.Events, QStringList{"atClick"});
    }
    for (TWirePlatform platform : {TWirePlatform::WtMobile, TWirePlatform::WtDesktop}) {
        FakeCanvasLayer canvas(platform);
        Load(canvas, Ctl("A", "TestKind", 0, 0, 20, 20, 0));
        TWireComponent* a = canvas.Root->GetComByID("A", false);
        AddEvents(a, {"atClick", "atRightClick"});
        canvas.Preview = true;
        a->SetIsPreview(true);
        ManualClock clock;
        StartedLog log;
        Click(a, clock, 50, Qt::RightButton);
        EXPECT_EQ(log.Events, QStringList{platform == TWirePlatform::WtMobile ? "atClick" : "atRightClick"});
    }
}

// In the run a component inside a plain group passes the click to its group unless it
// has something of its own to do: a page link, an interaction, an address, or states that
// are all checked. Components elsewhere always take the click.
TEST(ComponentPointer, PreviewHitTestInsidePlainGroups)
{
    EnsureComponentEnvironment();
    struct Case {
        const char* Name;
        std::function<void(TWireComponent*)> Give;
        bool Hit;
    };
    const auto state = [](TWireComponent* c, const char* AProp, bool AChecked) {
        TWireComState s(QString::fromLatin1(AProp), QStringLiteral("state_mouseOver"));
        s.SetValue(QVariant::fromValue<quint32>(0xFF00FF00));
        s.SetIsChecked(true);
        c->States()->UpdateItem(&s);
        // The list keeps only checked states it is given; one read unchecked stays in it.
        c->States()->FindItem(s.PropName(), s.StateType())->SetIsChecked(AChecked);
    };
    const std::vector<Case> cases = {
        {"nothing of its own", [](TWireComponent*) {}, false},
        {"an address", [](TWireComponent* c) { c->SetExternalURL(QStringLiteral("https://example.com")); }, true},
        {"an interaction", [](TWireComponent* c) { AddEvents(c, {"atClick"}); }, true},
        {"all states checked", [&](TWireComponent* c) { state(c, "Color", true); state(c, "BorderColor", true); }, true},
        {"one state unchecked", [&](TWireComponent* c) { state(c, "Color", true); state(c, "BorderColor", false); }, false},
        {"forced", [](TWireComponent* c) { c->SetIsForceHitTestInPreview(true); }, true},
    };
    for (const Case& k : cases) {
        FakeCanvasLayer canvas;
        Load(canvas, Ctl("T", "TestKind", 0, 0, 20, 20, 0)
                         + Ctl("G", "__group__", 0, 50, 40, 40, 1,
                               "<groupChildrenDescriptors>" + Ctl("P", "TestKind", 0, 0, 20, 20, 0)
                                   + "</groupChildrenDescriptors>"));
        TWireComponent* top = canvas.Root->GetComByID("T", false);
        TWireComponent* inner = canvas.Root->GetComByID("P", true);
        k.Give(inner);
        const bool editing = inner->HitTest();
        canvas.Preview = true;
        TWireComList all;
        canvas.Root->GetAllChildComs(all);
        for (TWireComponent* c : all)
            c->SetIsPreview(true);
        EXPECT_EQ(inner->HitTest(), k.Hit) << k.Name;
        EXPECT_TRUE(top->HitTest()) << k.Name;
        canvas.Preview = false;
        for (TWireComponent* c : all)
            c->SetIsPreview(false);
        EXPECT_EQ(inner->HitTest(), editing) << k.Name << ": the editor's hit test comes back";
    }
}

TEST(ComponentPointer, PreviewHitTestMissingTargetsAndStates)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("A", "TestKind", 0, 0, 20, 20, 0)
                     + Ctl("G", "__group__", 0, 50, 40, 40, 1,
                           "<groupChildrenDescriptors>" + Ctl("P", "TestKind", 0, 0, 20, 20, 0) + "</groupChildrenDescriptors>"));
    TWireComponent* a = canvas.Root->GetComByID("A", false);
    TWireComponent* plain = canvas.Root->GetComByID("P", true);
    // Mouse-over colour applies in preview and is undone when the preview ends.
    TWireComState over(QStringLiteral("Color"), QStringLiteral("state_mouseOver"));
    over.SetValue(QVariant::fromValue<quint32>(0xFF00FF00));
    over.SetIsChecked(true);
    a->States()->UpdateItem(&over);
    a->SetColor(0xFFFF0000);
    canvas.Preview = true;
    TWireComList all;
    canvas.Root->GetAllChildComs(all);
    for (TWireComponent* c : all)
        c->SetIsPreview(true);
    EXPECT_TRUE(a->HitTest());
    EXPECT_FALSE(plain->HitTest()); // the plain group takes the click
    a->DoMouseEnter();
    EXPECT_EQ(a->GetColor(), 0xFF00FF00u);
    canvas.Preview = false;
    for (TWireComponent* c : all)
        c->SetIsPreview(false);
    EXPECT_EQ(a->GetColor(), 0xFFFF0000u);

    // An interaction whose target no longer exists does not start.
    canvas.Preview = true;
    a->SetIsPreview(true);
    AddEvents(a, {"atClick"});
    a->InteractiveEntries()->Item(0)->FData.FEventItems.Items.back()->FBehaviourItems.front()->FTargetItems.front()->FTargetID =
        QStringLiteral("GONE");
    ManualClock clock;
    StartedLog log;
    Click(a, clock, 50);
    EXPECT_TRUE(log.Events.isEmpty());
    // While a content panel loads its page, nothing is triggered.
    canvas.LoadingContentPanel = true;
    EXPECT_FALSE(a->TriggerInteraction(QStringLiteral("atClick"), TTriggerRecord(), true));
}

// One hovered component at a time: moving from a child onto its neighbour leaves the first
// before entering the second, and a parent group is not hovered with its child.
TEST(ComponentPointer, HoverRouterKeepsOneHovered)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("G", "__group__", 0, 0, 100, 40, 0,
                     "<groupChildrenDescriptors>" + Ctl("L", "TestKind", 0, 0, 40, 40, 0) + Ctl("R", "TestKind", 60, 0, 40, 40, 1)
                         + "</groupChildrenDescriptors>"));
    TWireComList all;
    canvas.Root->GetAllChildComs(all);
    for (TWireComponent* c : all)
        c->SetHitTest(true);
    TWireComponent* l = canvas.Root->GetComByID("L", true);
    TWireComponent* r = canvas.Root->GetComByID("R", true);
    TWireComponent* g = canvas.Root->GetComByID("G", false);
    TWireHoverRouter router(canvas.Root.get());
    router.PointerMoved({10, 10});
    EXPECT_EQ(router.Hovered(), l);
    EXPECT_TRUE(l->IsHovered());
    EXPECT_FALSE(g->IsHovered());
    router.PointerMoved({50, 10});
    EXPECT_EQ(router.Hovered(), g);
    EXPECT_FALSE(l->IsHovered());
    router.PointerMoved({70, 10});
    EXPECT_TRUE(r->IsHovered());
    EXPECT_FALSE(g->IsHovered());
    router.PointerLeft();
    EXPECT_FALSE(r->IsHovered());
}
