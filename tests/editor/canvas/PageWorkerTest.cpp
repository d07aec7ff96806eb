/*
 * Drives a page worker in an offscreen canvas and checks what it leaves in the scene, the scroll
 * position, the selection and the page's XML. Most tests add a page to the fixture's document,
 * load it, act through pointer, zoom or scroll calls, and compare the result. Components live in
 * the worker's root group while a page is open, and saving writes them back into that page's
 * control data. Text helpers render stored controls and live components in one format, so the two
 * sides can be compared directly.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QScrollBar>
#include <QTest>
#include <sstream>

#include "CanvasTestSupport.h"
#include "Tavren/Tavren.Error.h"
#include "components/model/UWireDelayFreeQueue.h"
#include "components/model/UWireRootGroup.h"
#include "Tavren/UWireNotices.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "support/TestSupport.h"
#include "../../Tavren/LogCapture.h"

namespace {
using namespace testsupport;

// The cast is unchecked, so the ID must name a page node. An unknown ID gives null.
TWirePage* FixturePage(TCanvasFixture& C, const QString& AID)
{
    return static_cast<TWirePage*>(C.Doc.FindNodeByID(AID));
}

// "id type x y w h" of every control below the element, in document order.
QStringList ControlsOf(pugi::xml_node AControls)
{
    QStringList out;
    // Walks the direct children alone, so controls inside a group's descriptors are not listed. A
    // missing attribute reads as an empty string and leaves a gap in the line, which makes the
    // comparison fail visibly.
    for (pugi::xml_node c = AControls.child("control"); c; c = c.next_sibling("control"))
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(QString::fromUtf8(c.attribute("controlID").value()),
                        QString::fromUtf8(c.attribute("controlTypeID").value()),
                        QString::fromUtf8(c.attribute("x").value()), QString::fromUtf8(c.attribute("y").value()),
                        QString::fromUtf8(c.attribute("w").value()), QString::fromUtf8(c.attribute("h").value()));
    return out;
}

// Uses the same line format as ControlsOf, but reads live components. Whole numbers print without
// decimals, so a width of 30 matches the stored text "30".
QStringList SceneOf(TWireGroup* ARoot)
{
    QStringList out;
    for (TWireComponent* c : ARoot->Items())
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(c->ID(), c->TypeID())
                   .arg(c->X())
                   .arg(c->Y())
                   .arg(c->Width())
                   .arg(c->Height());
    return out;
}

QString ControlsText(pugi::xml_node AControls)
{
    std::ostringstream out;
    // Raw format adds no indentation or line breaks, so two texts differ only if the nodes
    // themselves differ.
    AControls.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// A big page of labels in a grid.
QString Grid(int ACount, int AColumns, int AStep, int ASize)
{
    QString s;
    // The remainder gives the column and the integer division the row. Grid(4, 2, 3000, 100)
    // places c3 in column 1, row 1, at (3000, 3000), with stacking order 3.
    for (int i = 0; i < ACount; ++i)
        s += Ctl(QStringLiteral("c%1").arg(i), "Label", (i % AColumns) * AStep, (i / AColumns) * AStep, ASize, ASize, i);
    return s;
}
} // namespace

TEST(PageWorker, ConstructionAndOwner)
{
    TCanvasFixture c;
    TWirePageWorker& w = *c.Worker;
    EXPECT_EQ(w.ScaleValue(), 1);
    EXPECT_EQ(w.Status(), TPageWorkerStatus::WsNormal);
    EXPECT_EQ(w.ActiveGroup(), w.RootGroup());
    EXPECT_EQ(w.SnapAlignTolerance(), 4);
    EXPECT_EQ(w.SnapAlignMargin(), 10);
    // Zoom steps are texts with a percent sign; other tests drop the last character to get the
    // number.
    EXPECT_EQ(w.ZoomRangeList().first(), "6%");
    EXPECT_EQ(w.ZoomRangeList().last(), "400%");
    EXPECT_FALSE(w.HasRotateButton());
    // Each temporary fixture lives until the end of its statement, long enough for its worker to
    // be asked.
    EXPECT_TRUE(TCanvasFixture(TWirePlatform::WtPad).Worker->HasRotateButton());
    EXPECT_TRUE(TCanvasFixture(TWirePlatform::WtMobile).Worker->HasRotateButton());
    EXPECT_FALSE(TCanvasFixture(TWirePlatform::WtDesktop).Worker->HasRotateButton());
    // The worker insists on a scroll area as its parent. A plain QObject makes the constructor
    // throw, so no half-built worker remains.
    QObject notAnArea;
    EXPECT_EQ(MessageOf<Exception>([&] { TWirePageWorker bad(&notAnArea, QSizeF(800, 600), TWireProjectParams()); }),
              "TWirePageWorker must be created in a TScrollArea container.");
    // With no components the bound is a zero rectangle at the origin.
    EXPECT_EQ(w.GetComsValidBound(), QRectF(0, 0, 0, 0));
}

// Round trip on real pages: stored controls, live components and saved controls must all give the
// same lines, and a second save must not alter the first.
TEST(PageWorker, FixturePagesOpenSaveAndMatchTheirXml)
{
    TCanvasFixture c(TWirePlatform::WtMobile, QSize(800, 600), QSize(375, 667));
    for (const QString& id : {fixture::Home, fixture::Cart}) {
        TWirePage* page = FixturePage(c, id);
        ASSERT_NE(page, nullptr);
        // Taken before the load, so the expected lines come from the stored page and not from
        // anything the worker wrote.
        const QStringList xml = ControlsOf(page->PageDocument()->GetControlsData());
        int loaded = 0;
        QObject listener; // its connections end before the locals they capture go
        QObject::connect(c.Worker, &TWirePageWorker::PageLoaded, &listener,
                         [&](TWirePageWorker*, TWirePage* p) { loaded += p == page; });
        ASSERT_TRUE(c.Worker->LoadPage(page, false, true));
        EXPECT_EQ(loaded, 1);
        EXPECT_EQ(c.Worker->CurrentPage(), page);
        EXPECT_EQ(SceneOf(c.Worker->GetRootGroup()), xml) << id.toStdString();
        // A component's stacking order has to equal its index in the group.
        for (int i = 0; i < c.Worker->RootGroup()->Count(); ++i)
            EXPECT_EQ(c.Worker->RootGroup()->Items()[i]->ZOrder(), i);
        // The page fills the content; the worker is the page plus the shell.
        EXPECT_EQ(c.Worker->GetContentSize(), QSizeF(375, 667));
        // Both at whole pixels: the shell's paddings need not be.
        const TBounds& pad = c.Worker->ShellFramePadding();
        // Right and Bottom enlarge the worker beyond 375 by 667, while Left and Top place the
        // content inside it. Rounding is applied after adding, so a fractional padding still ends
        // on a whole pixel.
        EXPECT_EQ(c.Worker->SmSize(), QSizeF(std::nearbyint(375 + pad.Right), std::nearbyint(667 + pad.Bottom)));
        EXPECT_EQ(c.Worker->Content()->pos(), QPointF(std::nearbyint(pad.Left), std::nearbyint(pad.Top)));

        // Saved back: one "control" per top-level component, equal to what was loaded.
        const QString before = ControlsText(page->PageDocument()->GetControlsData());
        c.Worker->SavePageComsData(false);
        pugi::xml_node saved = page->PageDocument()->GetControlsData();
        EXPECT_EQ(ControlsOf(saved), xml);
        EXPECT_EQ(saved.attribute("controlCount").as_int(), c.Worker->RootGroup()->GetTotalComsCount());
        c.Worker->SavePageComsData(false);
        EXPECT_EQ(ControlsText(page->PageDocument()->GetControlsData()), ControlsText(saved)) << "saving is stable";
        Q_UNUSED(before);
    }
    // Master instances find their master page through the project.
    ASSERT_TRUE(c.Worker->LoadPage(FixturePage(c, fixture::Home), false, false));
    EXPECT_NE(qobject_cast<TWireGroup*>(c.Worker->GetComByGroupIDPath("", fixture::MasterControl, false)), nullptr);
    EXPECT_EQ(QString::fromUtf8(c.Worker->FindMasterControlNode(fixture::Header).attribute("controlID").value()),
              fixture::HeaderGroup);
    // An unknown master gives an empty node, which tests as false, so callers can check the result
    // without an exception.
    EXPECT_FALSE(c.Worker->FindMasterControlNode("no such master"));
}

TEST(PageWorker, SavingReplacesWhatControlsHeld)
{
    TCanvasFixture c;
    TWirePage* page = c.AddPage(Ctl("a", "Label", 1, 2, 30, 40, 0) + Ctl("b", "Label", 5, 6, 70, 80, 1), 800, 600);
    ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
    pugi::xml_node controls = page->PageDocument()->GetControlsData();
    // Plants a foreign child and a foreign attribute in the controls element; a save that merely
    // updated known parts would leave them there.
    controls.append_child("stale");
    controls.append_attribute("junk") = "1";
    // Deletes the live component alone. The stored page still holds "a" until the save below
    // replaces its controls.
    c.Worker->RootGroup()->DeleteCom2(c.Worker->RootGroup()->GetComByID("a", false), false, false);
    c.Worker->SavePageComsData(false);
    // Fetched again because the save may have replaced the element that the earlier handle pointed
    // to.
    controls = page->PageDocument()->GetControlsData();
    EXPECT_FALSE(controls.attribute("junk"));
    EXPECT_FALSE(controls.child("stale"));
    EXPECT_EQ(ControlsOf(controls), QStringList{"b Label 5 6 70 80"});
    EXPECT_FALSE(page->IsModified()) << "saving does not mark the page modified";
}

// A page whose only control is a group holding a group ... ALevels deep, with a label in
// the innermost one; written as compactly as a hostile file would be.
QByteArray NestedGroupsPage(int ALevels)
{
    QByteArray data = R"(<wireup version="5.3" ID="P" platform="WtWeb"><controls>)";
    data.reserve(ALevels * 64 + 256);
    // The groups carry no ID. Only the innermost label has one, so finding "leaf" proves that
    // every level was built.
    for (int i = 0; i < ALevels; ++i)
        data += R"(<control controlTypeID="__group__" w="10" h="10"><groupChildrenDescriptors>)";
    data += R"(<control controlID="leaf" controlTypeID="Label" w="10" h="10"/>)";
    for (int i = 0; i < ALevels; ++i)
        data += "</groupChildrenDescriptors></control>";
    return data + "</controls></wireup>";
}

// Whatever the reason for a failed load, the worker must report it once, drop the partial page,
// keep the stored data and accept the next page.
TEST(PageWorker, BadPagesLeaveTheCanvasEmptyAndUsable)
{
    struct Row {
        const char* Name;
        QByteArray Data;
        // How many top-level controls the stored page must still hold after the failure. The page
        // with the unknown kind has two; the nested pages have one outermost group.
        int TopControls = 2;
    };
    const QString wrap = R"(<wireup version="5.3" ID="P" platform="WtWeb"><controls>%1</controls></wireup>)";
    const std::vector<Row> rows = {
        {"malformed XML", QByteArray("<wireup><controls><control controlID=")},
        {"unknown kind", wrap.arg(Ctl("ok", "Label", 0, 0, 10, 10, 0) + Ctl("x", "NoSuchKind", 0, 0, 10, 10, 1)).toUtf8()},
        // Once a stack overflow in the renumbering before any component was made.
        {"groups nested 100,000 deep", NestedGroupsPage(100000), 1},
        {"groups nested one level deeper than pages may", NestedGroupsPage(TWireGroup::kMaxNestingDepth + 1), 1},
    };
    for (const Row& r : rows) {
        TCanvasFixture c;
        // A page is loaded first, so an empty canvas afterwards means that the failed load really
        // removed it.
        TWirePage* good = c.AddPage(Ctl("g", "Label", 0, 0, 10, 10, 0), 400, 300);
        ASSERT_TRUE(c.Worker->LoadPage(good, false, false));
        TWirePage* bad = c.AddPage(r.Data);
        QStringList errors;
        QObject listener; // its connections end before the locals they capture go
        QObject::connect(c.Worker, &TWirePageWorker::ErrorRaised, &listener,
                         [&](TWirePageWorker*, const QString& e) { errors << e; });
        // Capturing starts just before the failing load, so the message found below belongs to
        // that load.
        TLogCapture log;
        EXPECT_FALSE(c.Worker->LoadPage(bad, false, true)) << r.Name;
        EXPECT_EQ(errors, QStringList{"ErrLoadPage"}) << r.Name;
        EXPECT_TRUE(log.Messages().join('\n').contains("Parse page XML data error!")) << r.Name;
        EXPECT_EQ(c.Worker->CurrentPage(), nullptr) << r.Name;
        EXPECT_EQ(c.Worker->RootGroup()->Count(), 0) << r.Name;
        EXPECT_EQ(c.Worker->Status(), TPageWorkerStatus::WsNormal) << r.Name;
        if (bad->LoadedPageDocument()) { // the half-read components were not written over the page
            EXPECT_EQ(ControlsOf(bad->PageDocument()->GetControlsData()).size(), r.TopControls) << r.Name;
        }
        // The components' group is back in the canvas, whatever stopped the building.
        EXPECT_EQ(c.Worker->RootGroup()->scene(), c.Area->scene()) << r.Name;
        EXPECT_EQ(c.Worker->RootGroup()->parentItem(), c.Worker->Content()) << r.Name;
        // Usable afterwards.
        ASSERT_TRUE(c.Worker->LoadPage(good, false, false)) << r.Name;
        EXPECT_EQ(c.Worker->RootGroup()->Count(), 1) << r.Name;
        EXPECT_TRUE(c.Worker->isVisible()) << r.Name;
    }
}

// Loading builds the components apart and puts their group back where it was: in the view's
// scene, under the page content, and in its stacking place among equals there.
TEST(PageWorker, ALoadedPageKeepsItsPlaceInTheCanvas)
{
    TCanvasFixture c;
    TWireGroup* root = c.Worker->RootGroup();
    // An item of the canvas on the page content, at the group's height and after it: drawn above.
    auto* above = new QGraphicsRectItem(QRectF(0, 0, 100, 100), c.Worker->Content());
    // Siblings with equal z values are drawn in the order they were added. If a load put the group
    // back as the last child, its components would cover this rectangle.
    above->setZValue(root->zValue());
    // The second round replaces a page that is already filled, so taking the group out and putting
    // it back is tested from both an empty and a used canvas.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(c.Worker->LoadPage(c.AddPage(Ctl("a", "Label", 10, 10, 50, 20, 0), 800, 600), false, false));
        EXPECT_EQ(root->scene(), c.Area->scene());
        EXPECT_EQ(root->parentItem(), c.Worker->Content());
        TWireComponent* a = root->GetComByID(QStringLiteral("a"), true);
        ASSERT_NE(a, nullptr);
        // The scene lists items from the topmost down, so a smaller index means drawn above.
        const QList<QGraphicsItem*> there = c.Area->scene()->items(a->mapToScene(QPointF(5, 5)));
        EXPECT_LT(there.indexOf(above), there.indexOf(a)) << round;
        // The pointer finds it.
        QTest::mouseClick(c.Area->viewport(), Qt::LeftButton, Qt::NoModifier, c.ViewOf({20, 15}).toPoint());
        EXPECT_EQ(c.SelectedIDs(), QStringList{"a"}) << round;
    }
}

// Whatever order a stored page gives its components, they stack in document order, and the
// page's data says so: stale, padded, missing and already right values alike.
TEST(PageWorker, LoadingStacksComponentsInDocumentOrder)
{
    TCanvasFixture c;
    // The stored orders 7, 01, none, 3 and -4 must become 0, 1, 2, 3 and 4. Sorting by the stored
    // values would put e first, and keeping "01" would fail the text comparison.
    const QString controls = QStringLiteral(R"(<control controlID="a" controlTypeID="Label" zOrder="7"/>)"
                                            R"(<control controlID="b" controlTypeID="Label" zOrder="01"/>)"
                                            R"(<control controlID="c" controlTypeID="Label"/>)"
                                            R"(<control controlID="d" controlTypeID="Label" zOrder="3"/>)"
                                            R"(<control controlID="e" controlTypeID="Label" zOrder="-4"/>)");
    TWirePage* page = c.AddPage(controls, 400, 300);
    ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
    // The order is read twice, from the page's XML and from the live components, since one could
    // be corrected without the other.
    QStringList stored, built;
    for (pugi::xml_node n = page->PageDocument()->GetControlsData().child("control"); n; n = n.next_sibling("control"))
        stored << QStringLiteral("%1=%2").arg(QString::fromUtf8(n.attribute("controlID").value()),
                                              QString::fromUtf8(n.attribute("zOrder").value()));
    for (TWireComponent* com : c.Worker->RootGroup()->Items())
        built << QStringLiteral("%1=%2").arg(com->ID()).arg(com->ZOrder());
    const QStringList expected = {"a=0", "b=1", "c=2", "d=3", "e=4"};
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(built, expected);
}

// The limit is inclusive: exactly kMaxNestingDepth levels load without an error, and one more is
// refused in the test of bad pages.
TEST(PageWorker, GroupsNestedAsDeepAsPagesMayLoad)
{
    TCanvasFixture c;
    TWirePage* page = c.AddPage(NestedGroupsPage(TWireGroup::kMaxNestingDepth));
    QStringList errors;
    QObject listener; // its connections end before the locals they capture go
    QObject::connect(c.Worker, &TWirePageWorker::ErrorRaised, &listener,
                     [&](TWirePageWorker*, const QString& e) { errors << e; });
    ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_NE(c.Worker->RootGroup()->GetComByID(QStringLiteral("leaf"), true), nullptr);
}

TEST(PageWorker, LoadingWhileInOtherStatesAndPageDefaults)
{
    TCanvasFixture c;
    // A page without a size gets the content size; the default size the project's.
    TWirePage* page = c.AddPage(QByteArray(R"(<wireup version="5.3" ID="P" platform="WtWeb"><controls/></wireup>)"));
    ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
    EXPECT_EQ(page->PageDocument()->PageSize(), QSize(1024, 768));
    EXPECT_EQ(page->PageDocument()->DefaultPageSize(), QSize(1024, 768));
    // Loading null reports failure and also closes the page that was open, so it is not a call
    // without effect.
    EXPECT_FALSE(c.Worker->LoadPage(nullptr, false, false));
    EXPECT_EQ(c.Worker->CurrentPage(), nullptr);
    // A zero width is enough to have the size refused, even though the height is valid.
    EXPECT_EQ(MessageOf<Exception>([&] { c.Worker->SetContentSize(QSizeF(0, 10), false); }), "Invalid page size.");
    EXPECT_EQ(MessageOf<Exception>([&] { c.Worker->Content()->SetWidth(5); }),
              "Can not change content Size directly,  you should do this via contentSize property.");
    EXPECT_EQ(MessageOf<Exception>([&] { c.Worker->Content()->SetHeight(5); }),
              "Can not change content Size directly, you should do this via contentSize property.");
}

// Covers two things a page keeps beyond its components: the old ones wait in a queue before they
// are freed, and the scroll position survives a visit to another page.
TEST(PageWorker, ReloadFreesThroughTheQueueAndLeavingRestoresScroll)
{
    TCanvasFixture c;
    // Two columns 1500 apart on a page of 3000 by 3000, far larger than the view, so there is room
    // to scroll to (300, 400).
    TWirePage* page = c.AddPage(Grid(4, 2, 1500, 100), 3000, 3000);
    TWirePage* other = c.AddPage(Ctl("o", "Label", 0, 0, 10, 10, 0), 400, 300);
    ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
    c.Area->SetPosValue(QPointF(300, 400));
    // Checked first because a position outside the range is not taken over, which would make the
    // later comparison meaningless.
    ASSERT_EQ(c.Area->PosValue(), QPointF(300, 400));
    c.Worker->Reload();
    // The old components may wait singly or already gathered in batches, so the two counts are
    // added and either form is accepted.
    EXPECT_EQ(c.Worker->GetRootGroup()->DelayFreeItemCount() + c.Worker->GetRootGroup()->DelayFreeQueue()->BatchCount() > 0,
              true);
    EXPECT_EQ(c.Worker->RootGroup()->Count(), 4);
    ASSERT_TRUE(c.Worker->LoadPage(other, false, true));
    // The other page has no remembered position and starts at the origin; returning to the first
    // page brings back (300, 400).
    EXPECT_EQ(c.Area->PosValue(), QPointF(0, 0));
    ASSERT_TRUE(c.Worker->LoadPage(page, false, true));
    EXPECT_EQ(c.Area->PosValue(), QPointF(300, 400));
}

// Stepping moves to the neighbouring entry of the zoom list, also from a value between entries,
// and stops at both ends.
TEST(PageWorker, ZoomStepsAndBounds)
{
    TCanvasFixture c;
    TWirePageWorker& w = *c.Worker;
    struct Row {
        float From;
        bool In;
        float To;
    };
    // From 1.1, which is not a listed step, zooming out lands on 1 and not on 0.8. From 0.07 it
    // lands on the smallest step, 0.06, and from 4 zooming in changes nothing.
    for (const Row& r : {Row{1, true, 1.25f}, Row{1, false, 0.8f}, Row{4, true, 4}, Row{0.06f, false, 0.06f},
                         Row{1.1f, false, 1}, Row{0.07f, false, 0.06f}}) {
        w.SetScaleValue(r.From);
        if (r.In)
            w.ZoomIn();
        else
            w.ZoomOut();
        EXPECT_FLOAT_EQ(w.ScaleValue(), r.To) << r.From << (r.In ? " in" : " out");
    }
    // A value set directly is limited to the same range: 10 becomes 4 and 0.01 becomes 0.06.
    w.SetScaleValue(10);
    EXPECT_FLOAT_EQ(w.ScaleValue(), 4);
    w.SetScaleValue(0.01f);
    EXPECT_FLOAT_EQ(w.ScaleValue(), 0.06f);
    w.ZoomNone();
    EXPECT_FLOAT_EQ(w.ScaleValue(), 1);
}

TEST(PageWorker, ZoomKeepsTheViewCentreInPlace)
{
    TCanvasFixture c;
    // Four labels 3000 apart, so c3 covers (3000, 3000) to (3100, 3100) and its centre is (3050,
    // 3050), the point expected once it is selected.
    TWirePage* page = c.AddPage(Grid(4, 2, 3000, 100), 6000, 6000);
    ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
    int zoomEvents = 0;
    QObject listener; // its connections end before the locals they capture go
    QObject::connect(c.Worker, &TWirePageWorker::ZoomChanged, &listener, [&] { ++zoomEvents; });
    c.Area->SetPosValue(QPointF(2500, 2600));
    const QPointF centre(c.Area->ClientWidth() / 2.0, c.Area->ClientHeight() / 2.0);
    // Converts the view centre to content coordinates, which do not depend on the zoom, so the
    // same point can be compared before and after a step.
    const auto atCentre = [&] { return c.Worker->SceneToContent(c.Area->ViewToScene(centre)); };
    // Up through every step above 100 %, back down to 25 %: the point at the view centre
    // stays while the page is larger than the view; then down to 6 %, where the page fits.
    QStringList order;
    // Keeps the steps above 100 in list order, so the walk first goes up from the starting zoom of
    // 100 %.
    for (const QString& s : c.Worker->ZoomRangeList())
        if (s.chopped(1).toInt() > 100)
            order << s;
    // Adds the whole list backwards. The way up ends at 400 % and the way down begins there, so
    // that value is set twice in a row.
    for (int i = c.Worker->ZoomRangeList().size() - 1; i >= 0; --i)
        order << c.Worker->ZoomRangeList()[i];
    int steps = 0;
    for (const QString& step : order) {
        const float z = step.chopped(1).toFloat() / 100;
        const QPointF before = atCentre();
        c.Worker->SetScaleValue(z);
        ++steps;
        // The zoomed size is in view pixels, and the centre is checked only while it exceeds twice
        // the view in both directions. Pages that fit must lose their bars; sizes in between are
        // not checked.
        const QSizeF zoomed = c.Worker->SmSize() * z;
        if (zoomed.width() > 2 * c.Area->width() && zoomed.height() > 2 * c.Area->height()) {
            const QPointF now = atCentre();
            // One view pixel covers 1/z content pixels, so the tolerance grows as the zoom falls:
            // 0.75 at 400 % and 4.5 at 25 %.
            EXPECT_NEAR(now.x(), before.x(), 1.0 / z + 0.5) << step.toStdString();
            EXPECT_NEAR(now.y(), before.y(), 1.0 / z + 0.5) << step.toStdString();
        } else if (zoomed.width() <= c.Area->width() && zoomed.height() <= c.Area->height()) {
            EXPECT_FALSE(c.Area->HasHoriScroll() || c.Area->HasVertScroll()) << step.toStdString();
            EXPECT_EQ(c.Area->PosValue(), QPointF(0, 0)) << step.toStdString();
        }
    }
    // One signal for each call, including the second 400 %, so ZoomChanged is raised even when the
    // value stays the same.
    EXPECT_EQ(zoomEvents, steps);

    // With a selection, its centre comes to the view centre.
    c.Worker->SetScaleValue(1);
    c.Worker->SelComsInSpecifiedGroup("", "c3");
    c.Worker->SetScaleValue(2);
    const QPointF sel = c.Worker->SceneToContent(c.Area->ViewToScene(centre));
    EXPECT_NEAR(sel.x(), 3050, 1);
    EXPECT_NEAR(sel.y(), 3050, 1);

    // Ctrl + wheel zooms and does not scroll; Shift + wheel scrolls sideways.
    const QPointF pos = c.Area->PosValue();
    // A wheel turn of 120 with Ctrl goes one step up the list, from 200 % to 300 %, and a turn of
    // -120 goes back.
    c.Area->RouteWheel(120, false, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(c.Worker->ScaleValue(), 3);
    c.Area->RouteWheel(-120, false, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(c.Worker->ScaleValue(), 2);
    // The zoom steps may have moved the view, so scrolling is measured from a new position. The
    // later vertical check can use it too, because the Shift wheel leaves the vertical position
    // unchanged.
    const QPointF before = c.Area->PosValue();
    c.Area->RouteWheel(-120, false, Qt::ShiftModifier);
    EXPECT_NEAR(c.Area->PosValue().x() - before.x(), 60, 0.5);
    EXPECT_EQ(c.Area->PosValue().y(), before.y());
    c.Area->RouteWheel(-120, false, Qt::NoModifier);
    EXPECT_NEAR(c.Area->PosValue().y() - before.y(), 60, 0.5);
    Q_UNUSED(pos);
}

TEST(PageWorker, ScrollBarsFollowThePage)
{
    TCanvasFixture c;
    TWirePage* small = c.AddPage(Ctl("a", "Label", 0, 0, 10, 10, 0), 300, 200);
    ASSERT_TRUE(c.Worker->LoadPage(small, false, false));
    EXPECT_FALSE(c.Area->HasHoriScroll());
    EXPECT_FALSE(c.Area->HasVertScroll());
    EXPECT_EQ(c.Area->ClientWidth(), 800);
    EXPECT_EQ(c.Area->ClientHeight(), 600);
    EXPECT_EQ(c.Area->PosValue(), QPointF(0, 0));
    // Without a horizontal bar there is nothing to scroll, so the wheel turn leaves the position
    // at the origin.
    c.Area->RouteWheel(-120, false, Qt::ShiftModifier);
    EXPECT_EQ(c.Area->PosValue(), QPointF(0, 0));

    TWirePage* wide = c.AddPage(Ctl("a", "Label", 0, 0, 10, 10, 0), 2000, 200);
    ASSERT_TRUE(c.Worker->LoadPage(wide, false, false));
    EXPECT_TRUE(c.Area->HasHoriScroll());
    EXPECT_FALSE(c.Area->HasVertScroll());
    // A visible horizontal bar takes 16 pixels from the height, leaving 584 of 600 for the page.
    EXPECT_EQ(c.Area->ClientHeight(), 600 - 16);

    TWirePage* big = c.AddPage(Ctl("a", "Label", 0, 0, 10, 10, 0), 2000, 2000);
    ASSERT_TRUE(c.Worker->LoadPage(big, false, false));
    ASSERT_TRUE(c.Area->HasHoriScroll() && c.Area->HasVertScroll());
    // The axes are handled separately: the horizontal value is out of range and becomes 0, while
    // the vertical 300 is taken.
    c.Area->SetPosValue(QPointF(99999, 300));
    EXPECT_EQ(c.Area->PosValue(), QPointF(0, 300)) << "beyond the maximum becomes 0";
    // The scroll range covers the page plus the bar corner.
    const QSizeF worker = c.Worker->SmSize();
    // The maximum is the page width plus 16 for the corner, less the visible width, so the right
    // edge of the page can be scrolled clear of the vertical bar.
    EXPECT_EQ(c.Area->horizontalScrollBar()->maximum(), int(worker.width()) + 16 - int(c.Area->ClientWidth()));
    EXPECT_TRUE(c.Area->horizontalScrollBar()->isVisible());
    c.Area->SetIsShowScrollBars(false);
    EXPECT_FALSE(c.Area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(c.Area->verticalScrollBar()->isVisible());
    // Hiding the bars changes what is seen, not the range, so positions can still be set.
    c.Area->SetPosValue(QPointF(10, 20));
    EXPECT_EQ(c.Area->PosValue(), QPointF(10, 20)) << "hidden bars still scroll";
    c.Area->SetIsShowScrollBars(true);
    EXPECT_TRUE(c.Area->verticalScrollBar()->isVisible());
}

TEST(PageWorker, SelectionByClickShiftAndRubberBand)
{
    TCanvasFixture c;
    TWirePage* page = c.AddPage(Ctl("a", "Label", 10, 10, 50, 20, 0) + Ctl("b", "Label", 100, 10, 50, 20, 1) +
                                    Ctl("c", "Label", 300, 200, 50, 20, 2) +
                                    Ctl("locked", "Label", 400, 10, 50, 20, 3, "<isLocked>1</isLocked>"),
                                800, 600);
    ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
    // Locks the loaded component itself, so the band checks do not depend on how the stored lock
    // element is read.
    c.Worker->GetComByGroupIDPath("", "locked", false)->SetIsLocked(true, false);
    int changes = 0;
    QObject listener; // its connections end before the locals they capture go
    QObject::connect(c.Worker, &TWirePageWorker::SelectionChanged, &listener,
                     [&](const QList<TWireComponent*>*) { ++changes; });

    // ViewOf turns content coordinates into view coordinates, so points in this test can be read
    // against the label positions above. (20, 15) lies inside a.
    c.Click(c.ViewOf({20, 15}));
    EXPECT_EQ(c.SelectedIDs(), QStringList{"a"});
    EXPECT_TRUE(c.Worker->SelFrame()->Visible());
    EXPECT_EQ(c.Worker->SelFrame()->Rect(), QRectF(10, 10, 50, 20));
    c.Click(c.ViewOf({110, 15}), TShiftStateFlag::ssLeft | TShiftStateFlag::ssShift);
    EXPECT_EQ(c.SelectedIDs(), (QStringList{"a", "b"}));
    // The frame spans both labels: a begins at 10 and b ends at 150, which gives a width of 140.
    EXPECT_EQ(c.Worker->SelFrame()->Rect(), QRectF(10, 10, 140, 20));
    c.Click(c.ViewOf({700, 500}));
    EXPECT_TRUE(c.SelectedIDs().isEmpty());
    EXPECT_FALSE(c.Worker->SelFrame()->Visible());
    // Three clicks each changed the selection, to a, to a and b, and to nothing. More signals are
    // tolerated, fewer are not.
    EXPECT_GT(changes, 2);

    // A band enclosing a and b, and touching c: enclosing selects a and b.
    c.Press(c.ViewOf({5, 5}));
    c.Move(c.ViewOf({200, 100}));
    // While the band is being drawn the enclosed components are only marked as in scope; the
    // selection itself is checked after the release.
    EXPECT_TRUE(c.Worker->TopLayer()->IsSelecting());
    EXPECT_TRUE(c.Worker->RootGroup()->GetComByID("a", false)->IsInMultiSelectScope());
    // The band now ends inside c, which reaches from (300, 200) to (350, 220). It touches c
    // without enclosing it, so c must stay out.
    c.Move(c.ViewOf({320, 210}));
    c.Release(c.ViewOf({320, 210}));
    EXPECT_EQ(c.SelectedIDs(), (QStringList{"a", "b"}));
    EXPECT_FALSE(c.Worker->TopLayer()->isVisible());
    EXPECT_FALSE(c.Worker->RootGroup()->GetComByID("a", false)->IsInMultiSelectScope());

    // Alt turns enclosing into touching; locked components are never taken.
    const TShiftState alt = TShiftStateFlag::ssLeft | TShiftStateFlag::ssAlt;
    c.Press(c.ViewOf({5, 5}), alt);
    // This band touches both c and the locked label, which begins at 400. With Alt, touching is
    // enough for c, while the lock still keeps the other out.
    c.Move(c.ViewOf({420, 210}), alt);
    c.Release(c.ViewOf({420, 210}), alt);
    EXPECT_EQ(c.SelectedIDs(), (QStringList{"a", "b", "c"}));

    // Shift and Ctrl drags draw no band; a click without movement selects nothing.
    for (TShiftState s : {TShiftState(TShiftStateFlag::ssLeft | TShiftStateFlag::ssShift),
                          TShiftState(TShiftStateFlag::ssLeft | TShiftStateFlag::ssCtrl)}) {
        c.Press(c.ViewOf({5, 5}), s);
        c.Move(c.ViewOf({200, 100}), s);
        EXPECT_FALSE(c.Worker->TopLayer()->IsSelecting());
        c.Release(c.ViewOf({200, 100}), s);
    }
    c.Click(c.ViewOf({700, 500}));
    EXPECT_TRUE(c.SelectedIDs().isEmpty());
}

// A band marks components as it grows and shrinks. Counting repaints shows that a move costs only
// the components whose mark changed, not the whole page.
TEST(PageWorker, RubberBandRepaintsOnlyChangedComponents)
{
    TCanvasFixture c;
    TWirePage* page = c.AddPage(Grid(100, 10, 60, 40), 800, 800);
    ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
    c.Press(c.ViewOf({-5, -5}));
    // Labels are 40 wide and 60 apart, so the first two columns end at 40 and 100, and the third
    // would end at 160. The band to 130 encloses two columns and two rows, four labels.
    c.Move(c.ViewOf({130, 130})); // 4 enclosed
    const int first = c.Worker->TopLayer()->ScopeRepaints();
    EXPECT_EQ(first, 4);
    c.Move(c.ViewOf({131, 131})); // nothing changes
    EXPECT_EQ(c.Worker->TopLayer()->ScopeRepaints(), first);
    // At a right edge of 70 the second column, ending at 100, is no longer enclosed. c1 and c11
    // lose their mark, which adds two repaints.
    c.Move(c.ViewOf({70, 130})); // two leave
    EXPECT_EQ(c.Worker->TopLayer()->ScopeRepaints(), first + 2);
    c.Release(c.ViewOf({70, 130}));
    EXPECT_EQ(c.SelectedIDs(), (QStringList{"c0", "c10"}));
}

// Later components lie above earlier ones, and a child of a group is reached before the group
// itself.
TEST(PageWorker, HitTestingFromTheTop)
{
    TCanvasFixture c;
    TWirePage* page = c.AddPage(
        Ctl("under", "Label", 0, 0, 100, 100, 0) + Ctl("over", "Label", 50, 50, 100, 100, 1) +
            Ctl("G", "__group__", 300, 300, 200, 200, 2,
                "<groupChildrenDescriptors>" + Ctl("inner", "Label", 10, 10, 50, 50, 0) + "</groupChildrenDescriptors>"),
        800, 600);
    ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
    TWirePageWorker& w = *c.Worker;
    EXPECT_EQ(w.GetTopMostCom(60, 60, false, false, false)->ID(), "over");
    EXPECT_EQ(w.GetTopMostCom(20, 20, false, false, false)->ID(), "under");
    // In the group's own coordinates this is (20, 20), inside the child that covers 10 to 60. The
    // point (450, 450) is in the group but outside the child, so the group answers for it.
    EXPECT_EQ(w.GetTopMostCom(320, 320, false, false, false)->ID(), "inner");
    EXPECT_EQ(w.GetTopMostCom(450, 450, false, false, false)->ID(), "G");
    // An empty spot gives the root group and not null, so callers can use the result without a
    // null check.
    EXPECT_EQ(w.GetTopMostCom(700, 500, false, false, false), w.RootGroup());
    EXPECT_EQ(w.GetTopMostCom2(320, 320, false)->ID(), "inner");
    // Children of a group that is not edited do not take the pointer.
    EXPECT_EQ(w.GetTopMostCom2(320, 320, true)->ID(), "G");
    // With its fourth argument true, the search passes over the hidden label and finds the one
    // beneath, at the same point that gave "over" before.
    w.GetComByGroupIDPath("", "over", false)->SetVisible(false);
    EXPECT_EQ(w.GetTopMostCom(60, 60, false, true, false)->ID(), "under");

    // A missing group on a path is made when asked: one new group in the active group.
    const int before = w.RootGroup()->Count();
    // Without the create flag an unknown group gives null, and the count below shows that this
    // lookup added nothing.
    EXPECT_EQ(w.GetComByGroupIDPath("nope", "", false), nullptr);
    TWireComponent* made = w.GetComByGroupIDPath("nope", "", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->TypeID(), "__group__");
    EXPECT_EQ(w.RootGroup()->Count(), before + 1);
    EXPECT_EQ(w.GetComByGroupIDPath("G", "inner", false)->ID(), "inner");
    EXPECT_EQ(w.GetComByGroupIDPath(QStringLiteral("G"), QString(), false)->ID(), "G");
}

TEST(PageWorker, ValidBoundIsATrueUnion)
{
    TCanvasFixture c;
    TWirePage* page = c.AddPage(Ctl("a", "Label", 100, 200, 50, 50, 0) + Ctl("far", "Label", 6500, 7000, 100, 100, 1),
                                8000, 8000);
    ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
    // The right and bottom edges come from the far label, 6500 + 100 and 7000 + 100. The left and
    // top come from the near one, so the bound does not start at the origin.
    EXPECT_EQ(c.Worker->GetComsValidBound(), QRectF(QPointF(100, 200), QPointF(6600, 7100)));
}

// Panning divides the hand's movement by the zoom: 100 view pixels move the bar by 50 at 200 % and
// by 200 at 50 %. In the mobile row only the vertical bar moves.
TEST(PageWorker, HandPanningFollowsTheHandAtEveryZoom)
{
    struct Row {
        TWirePlatform Platform;
        float Zoom;
        QPointF Expect; // bar change for a hand move of (-100, -60) view pixels
    };
    for (const Row& r : {Row{TWirePlatform::WtWeb, 1, {100, 60}}, Row{TWirePlatform::WtWeb, 2, {50, 30}},
                         Row{TWirePlatform::WtWeb, 0.5f, {200, 120}}, Row{TWirePlatform::WtMobile, 2, {0, 30}}}) {
        TCanvasFixture c(r.Platform);
        TWirePage* page = c.AddPage(Ctl("a", "Label", 0, 0, 10, 10, 0), 5000, 5000);
        ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
        // The zoom comes before the position because changing the zoom scrolls the view.
        c.Worker->SetScaleValue(r.Zoom);
        c.Area->SetPosValue(QPointF(1000, 1000));
        c.Worker->SetIsDragging(true);
        // The request to pan can be refused, so it is checked before any movement is measured.
        ASSERT_TRUE(c.Worker->IsDragging());
        const QPointF start = c.Area->PosValue();
        // These are view pixels and not content coordinates, since the expected bar changes are
        // given for a hand movement in the view.
        c.Press({400, 300});
        c.Move({300, 240});
        const QPointF moved = c.Area->PosValue() - start;
        EXPECT_NEAR(moved.x(), r.Expect.x(), 1) << r.Zoom;
        EXPECT_NEAR(moved.y(), r.Expect.y(), 1) << r.Zoom;
        c.Release({300, 240});
        // A drag with a modifier does not pan.
        const QPointF here = c.Area->PosValue();
        c.Press({400, 300}, TShiftStateFlag::ssLeft | TShiftStateFlag::ssCtrl);
        c.Move({300, 240}, TShiftStateFlag::ssLeft | TShiftStateFlag::ssCtrl);
        EXPECT_EQ(c.Area->PosValue(), here);
        c.Release({300, 240});
        c.Worker->SetIsDragging(false);
    }
    // No bars: no panning.
    TCanvasFixture small;
    ASSERT_TRUE(small.Worker->LoadPage(small.AddPage(Ctl("a", "Label", 0, 0, 10, 10, 0), 100, 100), false, false));
    // A page of 100 by 100 fits the view, so the worker ignores the request and stays in its
    // ordinary state.
    small.Worker->SetIsDragging(true);
    EXPECT_FALSE(small.Worker->IsDragging());
}

TEST(PageWorker, ALargePageLoads)
{
    TCanvasFixture c;
    // 20000 labels in 200 columns make 100 rows. Index 201 is column 1, row 1, covering (30, 30)
    // to (50, 50), which contains the point clicked below.
    TWirePage* page = c.AddPage(Grid(20000, 200, 30, 20), 6000, 6000);
    ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
    EXPECT_EQ(c.Worker->RootGroup()->Count(), 20000);
    QCoreApplication::processEvents();
    c.Area->SetPosValue(QPointF(0, 0));
    c.Click(c.ViewOf({35, 35}));
    EXPECT_EQ(c.SelectedIDs(), QStringList{"c201"});
    c.Worker->Clear(false, false);
    EXPECT_EQ(c.Worker->RootGroup()->Count(), 0);
}

TEST(PageWorker, ViewAreaAndOrientation)
{
    TCanvasFixture mobile(TWirePlatform::WtMobile, QSize(800, 600), QSize(375, 667));
    // The stored area is larger than the one asked for, 2000 by 700 for 1000 by 500. A request
    // with a zero side is ignored and the earlier area is kept.
    mobile.Worker->SetViewAreaSize(QSizeF(1000, 500));
    EXPECT_EQ(mobile.Worker->ViewAreaSize(), QSizeF(2000, 700));
    mobile.Worker->SetViewAreaSize(QSizeF(0, 500));
    EXPECT_EQ(mobile.Worker->ViewAreaSize(), QSizeF(2000, 700));
    TWirePage* home = static_cast<TWirePage*>(mobile.Doc.FindNodeByID(fixture::Home));
    ASSERT_TRUE(mobile.Worker->LoadPage(home, false, false));
    int orientations = 0;
    QObject listener; // its connections end before the locals they capture go
    QObject::connect(mobile.Worker, &TWirePageWorker::OrientationChanged, &listener,
                     [&](TWirePageWorker*, TWireScreenOrientation) { ++orientations; });
    // Turning to landscape swaps 375 by 667 into 667 by 375, on the canvas and in the page
    // document alike.
    mobile.Worker->SetScreenOrientation(TWireScreenOrientation::WoLandscape);
    EXPECT_EQ(mobile.Worker->GetContentSize(), QSizeF(667, 375));
    EXPECT_EQ(home->PageDocument()->PageSize(), QSize(667, 375));
    EXPECT_EQ(orientations, 1);
    EXPECT_EQ(TWirePageWorker::ConvertMobilePageSizeByOrientation(TWireScreenOrientation::WoPortrait, QSizeF(800, 400)),
              QSizeF(400, 800));
    // A default QSizeF is invalid, with both sides -1. The conversion returns zero for it and not
    // a swapped negative size.
    EXPECT_EQ(TWirePageWorker::ConvertMobilePageSizeByOrientation(TWireScreenOrientation::WoLandscape, QSizeF()),
              QSizeF(0, 0));

    TCanvasFixture web;
    ASSERT_TRUE(web.Worker->LoadPage(web.AddPage(Ctl("a", "Label", 0, 0, 10, 10, 0), 800, 600), false, false));
    int webOrientations = 0;
    QObject::connect(web.Worker, &TWirePageWorker::OrientationChanged, &listener,
                     [&](TWirePageWorker*, TWireScreenOrientation) { ++webOrientations; });
    // On this platform the orientation leaves the content size alone, but listeners are told of
    // the change all the same.
    web.Worker->SetScreenOrientation(TWireScreenOrientation::WoLandscape);
    EXPECT_EQ(web.Worker->GetContentSize(), QSizeF(800, 600));
    EXPECT_EQ(webOrientations, 1);
}

// Runs the main operations on one page in a single session, then saves. Zooming, selecting and
// panning are not edits, so the stored controls must equal those read at the start.
TEST(PageWorker, AFixturePageEndToEnd)
{
    TCanvasFixture c(TWirePlatform::WtMobile, QSize(500, 400), QSize(375, 667));
    TWirePage* home = FixturePage(c, fixture::Home);
    const QStringList xml = ControlsOf(home->PageDocument()->GetControlsData());
    ASSERT_TRUE(c.Worker->LoadPage(home, false, true));
    ASSERT_EQ(SceneOf(c.Worker->GetRootGroup()), xml);

    // Every zoom step; the point at the view centre stays while the page outgrows the view.
    const QPointF centre(c.Area->ClientWidth() / 2.0, c.Area->ClientHeight() / 2.0);
    const auto atCentre = [&] { return c.Worker->SceneToContent(c.Area->ViewToScene(centre)); };
    for (const QString& step : c.Worker->ZoomRangeList()) {
        const float z = step.chopped(1).toFloat() / 100;
        const QPointF before = atCentre();
        // The centre can be compared only if the page outgrew the view before the step as well as
        // after it, so the earlier width is noted before the zoom changes.
        const bool wasLarge = c.Worker->SmSize().width() * c.Worker->ScaleValue() > 2 * c.Area->width();
        c.Worker->SetScaleValue(z);
        EXPECT_FLOAT_EQ(c.Worker->ScaleValue(), z);
        if (wasLarge && c.Worker->SmSize().width() * z > 2 * c.Area->width()
            && c.Worker->SmSize().height() * z > 2 * c.Area->height()) {
            EXPECT_NEAR(atCentre().x(), before.x(), 1.0 / z + 0.5) << step.toStdString();
            EXPECT_NEAR(atCentre().y(), before.y(), 1.0 / z + 0.5) << step.toStdString();
        }
    }
    // Back to 100 % at the origin, so the pointer positions below do not depend on where the zoom
    // loop ended.
    c.Worker->SetScaleValue(1);
    c.Area->SetPosValue(QPointF(0, 0));

    // Click the image, Shift-click the master, then a band around the image alone.
    c.Click(c.ViewOf({30, 90}));
    EXPECT_EQ(c.SelectedIDs(), QStringList{fixture::ImageControl});
    c.Click(c.ViewOf({300, 30}), TShiftStateFlag::ssLeft | TShiftStateFlag::ssShift);
    // Shift adds the master to the image already selected; the later click at (300, 500) hits
    // neither and clears both.
    EXPECT_EQ(c.SelectedIDs(), (QStringList{fixture::ImageControl, fixture::MasterControl}));
    c.Click(c.ViewOf({300, 500}));
    EXPECT_TRUE(c.SelectedIDs().isEmpty());
    c.Press(c.ViewOf({10, 70}));
    c.Move(c.ViewOf({150, 180}));
    c.Release(c.ViewOf({150, 180}));
    EXPECT_EQ(c.SelectedIDs(), QStringList{fixture::ImageControl});

    // Pan down by 100 view pixels at 200 %.
    c.Worker->SetScaleValue(2);
    c.Area->SetPosValue(QPointF(0, 0));
    c.Worker->SetIsDragging(true);
    ASSERT_TRUE(c.Worker->IsDragging());
    c.Press({200, 300});
    c.Move({200, 200});
    c.Release({200, 200});
    // A hand movement of 100 view pixels at 200 % moves the bar by 100 / 2 = 50.
    EXPECT_NEAR(c.Area->PosValue().y(), 50, 1);
    c.Worker->SetIsDragging(false);

    // Saved back to the same controls.
    c.Worker->SavePageComsData(true);
    EXPECT_EQ(ControlsOf(home->PageDocument()->GetControlsData()), xml);
    EXPECT_EQ(home->PageDocument()->GetControlsData().attribute("controlCount").as_int(), 2);
}

TEST(PageWorker, ScrollingTheSelectionIntoViewAndLinkFlags)
{
    TCanvasFixture c;
    ASSERT_TRUE(c.Worker->LoadPage(
        c.AddPage(Ctl("far", "Label", 2500, 1800, 50, 20, 0) + Ctl("near", "Label", 10, 10, 50, 20, 1), 3000, 3000),
        false, false));
    c.Worker->SelComsInSpecifiedGroup("", "far");
    c.Worker->ScrollToSelFrame();
    // The visible part of the scene, obtained by mapping the viewport back. The point tested is
    // the centre of the label, 2500 + 25 and 1800 + 10.
    const QRectF visible = c.Area->mapToScene(c.Area->viewport()->rect()).boundingRect();
    EXPECT_TRUE(visible.contains(c.Worker->ContentToScene(QPointF(2525, 1810))));
    const QPointF pos = c.Area->PosValue();
    c.Worker->ScrollToSelFrame(); // already in view: nothing moves
    EXPECT_EQ(c.Area->PosValue(), pos);

    int changed = 0;
    QObject listener; // its connections end before the locals they capture go
    QObject::connect(c.Worker, &TWirePageWorker::ComLinkFlagVisibleChanged, &listener,
                     [&](TWirePageWorker*) { ++changed; });
    c.Worker->SetIsShowComLinkFlag(false);
    for (const char* id : {"far", "near"}) {
        TWireComponent* com = c.Worker->GetComByGroupIDPath("", id, false);
        EXPECT_FALSE(com->LinkFlagVisible() || com->RemarkFlagVisible() || com->InteractiveFlagVisible()) << id;
    }
    // Hiding the flags touches all components but raises one signal, not one for each component.
    EXPECT_EQ(changed, 1);
}

TEST(PageWorker, ClearingTellsTheListeners)
{
    TCanvasFixture c;
    ASSERT_TRUE(c.Worker->LoadPage(c.AddPage(Ctl("a", "Label", 0, 0, 10, 10, 0), 400, 300), false, false));
    // Serves as the context object of the connection: destroying it disconnects the lambda, which
    // the second half of the test relies on.
    auto owner = std::make_unique<QObject>();
    QList<QObject*> senders;
    // -1 cannot be a component count, so it would show that the handler never ran.
    int componentsLeft = -1;
    QObject::connect(WireNotices(), &TWireNotices::PageWorkerClearing, owner.get(), [&](QObject* ASender) {
        senders << ASender;
        // The count is read inside the handler, since by the time Clear returns the components are
        // gone and the order could not be told.
        componentsLeft = qobject_cast<TWirePageWorker*>(ASender)->RootGroup()->Count();
    });
    c.Worker->Clear(false, false);
    EXPECT_EQ(senders, QList<QObject*>{c.Worker});
    EXPECT_EQ(componentsLeft, 1) << "told before the components go";
    owner.reset();
    // Loads a page again so that the second Clear has something to clear; the list of senders must
    // not grow.
    ASSERT_TRUE(c.Worker->LoadPage(c.AddPage(Ctl("b", "Label", 0, 0, 10, 10, 0), 400, 300), false, false));
    c.Worker->Clear(false, false);
    EXPECT_EQ(senders.size(), 1) << "a destroyed listener hears nothing";
}

TEST(PageWorker, PicturesOfThePageAndOfAGroup)
{
    TCanvasFixture c;
    ASSERT_TRUE(c.Worker->LoadPage(
        c.AddPage(Ctl("G", "__group__", 50, 60, 120, 80, 0,
                      "<groupChildrenDescriptors>" + Ctl("x", "Label", 0, 0, 50, 50, 0) +
                          Ctl("y", "Label", 60, 0, 50, 50, 1) + "</groupChildrenDescriptors>") +
                      Ctl("z", "Label", 300, 300, 40, 40, 1),
                  800, 600),
        false, false));
    // Another component is selected first, so the selection of G below is the work of the capture
    // call.
    c.Worker->SelComsInSpecifiedGroup("", "z");
    auto* group = qobject_cast<TWireGroup*>(c.Worker->GetComByGroupIDPath("", "G", false));
    const QImage shot = c.Worker->CaptureGroupAndSelectIt(group);
    // The picture has the group's own size, 120 by 80, and not that of its children, which reach
    // only to 110 by 50.
    EXPECT_EQ(shot.size(), QSize(120, 80));
    EXPECT_EQ(c.SelectedIDs(), QStringList{"G"});

    const QImage thumb = c.Worker->CreatePageThumb();
    EXPECT_FALSE(thumb.isNull());
    // Both sides are limited to 160, although the page is 800 by 600.
    EXPECT_LE(thumb.width(), 160);
    EXPECT_LE(thumb.height(), 160);
    EXPECT_TRUE(c.Worker->SelFrame()->Visual()->isVisible()) << "the frame comes back";

    // A picture of another page leaves the current page loaded and saved.
    TWirePage* current = c.Worker->CurrentPage();
    TWirePage* other = c.AddPage(Ctl("o", "Label", 0, 0, 10, 10, 0), 400, 300);
    // Draws a page that is not open. Afterwards the earlier page must be current again with its
    // two top-level components, G and z, both live and stored.
    const QImage otherShot = c.Worker->CreateScreenShotByScale(1, other, true, false);
    EXPECT_FALSE(otherShot.isNull());
    EXPECT_EQ(c.Worker->CurrentPage(), current);
    EXPECT_EQ(c.Worker->RootGroup()->Count(), 2);
    EXPECT_EQ(ControlsOf(current->PageDocument()->GetControlsData()).size(), 2);
}

TEST(PageWorker, AFreedPageNodeIsForgotten)
{
    TCanvasFixture c;
    TWirePage* page = c.AddPage(Ctl("a", "Label", 0, 0, 10, 10, 0), 400, 300);
    ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
    c.Worker->SelComsInSpecifiedGroup("", "a");
    // Removes the node from its parent and frees it, so page must not be used from here on. The
    // worker has to let go of the page, its components and the selection frame by itself.
    page->ParentNode()->RemoveNode(page, true);
    EXPECT_EQ(c.Worker->CurrentPage(), nullptr);
    EXPECT_EQ(c.Worker->RootGroup()->Count(), 0);
    EXPECT_FALSE(c.Worker->SelFrame()->Visible());
    TWirePage* next = c.AddPage(Ctl("b", "Label", 0, 0, 10, 10, 0), 400, 300);
    // Opening another page has to work although the previous one was freed while open.
    ASSERT_TRUE(c.Worker->LoadPage(next, false, true));
    EXPECT_EQ(SceneOf(c.Worker->GetRootGroup()), QStringList{"b Label 0 0 10 10"});
}

TEST(PageWorker, RealPointerEventsReachTheRouter)
{
    TCanvasFixture c;
    ASSERT_TRUE(c.Worker->LoadPage(c.AddPage(Ctl("a", "Label", 10, 10, 50, 20, 0), 800, 600), false, false));
    const QPoint at = c.ViewOf({20, 15}).toPoint();
    // Sends a real mouse event to the viewport, so Qt's own delivery is part of the test. The
    // position is rounded to whole pixels and still lies well inside the label.
    QTest::mouseClick(c.Area->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(c.SelectedIDs(), QStringList{"a"});
    QTest::mouseClick(c.Area->viewport(), Qt::LeftButton, Qt::NoModifier, c.ViewOf({500, 400}).toPoint());
    EXPECT_TRUE(c.SelectedIDs().isEmpty());
    // Arrow keys do not scroll the view.
    TWirePage* big = c.AddPage(Ctl("a", "Label", 10, 10, 50, 20, 0), 3000, 3000);
    ASSERT_TRUE(c.Worker->LoadPage(big, false, false));
    const QPointF pos = c.Area->PosValue();
    // The page is larger than the view, so there is room to scroll, and an unchanged position
    // means that the keys were not used for scrolling.
    QTest::keyClick(c.Area.get(), Qt::Key_Down);
    QTest::keyClick(c.Area.get(), Qt::Key_PageDown);
    EXPECT_EQ(c.Area->PosValue(), pos);
}

TEST(PageWorker, DestroyingTheWorkerSavesItsPage)
{
    for (bool player : {false, true}) {
        TCanvasFixture c;
        TWirePage* page = c.AddPage(Ctl("a", "Label", 0, 0, 10, 10, 0), 400, 300);
        ASSERT_TRUE(c.Worker->LoadPage(page, false, false));
        // Changes the live component alone; the stored page still says 0 until something saves it.
        c.Worker->RootGroup()->GetComByID("a", false)->SetX(77);
        SetDemoPlayerMode(player);
        // Destroying the area takes the worker with it, and the worker saves on its way out. The
        // document is a separate member of the fixture, so its page can still be read afterwards.
        c.Area.reset();
        // Player mode is a global switch, so it is turned off again before the checks and cannot
        // affect later tests.
        SetDemoPlayerMode(false);
        // The editor has written the new position 77, while in player mode the stored 0 remains.
        EXPECT_EQ(ControlsOf(page->PageDocument()->GetControlsData()),
                  QStringList{player ? "a Label 0 0 10 10" : "a Label 77 0 10 10"})
            << (player ? "player" : "editor");
    }
}

// The page keeps its own rules without a window listening: the pages its components link to
// know where the links come from, and a new master instance gets its master page.
TEST(PageWorker, ThePageKeepsLinkBackReferencesAndGivesMastersTheirPages)
{
    TCanvasFixture c;
    TWirePage* target = c.AddPage(Ctl("t", "Label", 0, 0, 10, 10, 0), 400, 300);
    // The raw string uses the delimiter x because the coordinates contain a closing bracket
    // followed by a quote, which would end a plain raw string too early.
    const QString links = QStringLiteral(R"x(<links><link targetPageID="%1" linkType="ltPageLink">)x"
                                         R"x(<area shape="0" coords="(0,0,50,40)"/></link></links>)x")
                              .arg(target->ID());
    TWirePage* home = c.AddPage(Ctl("A", "Label", 10, 10, 100, 40, 0, links) + Ctl("B", "Label", 200, 200, 50, 20, 1),
                                400, 300);
    ASSERT_TRUE(c.Worker->LoadPage(home, false, false));
    ASSERT_NE(target->LinkSources(), nullptr);
    EXPECT_NE(target->LinkSources()->FindComLinkSource(home->ID(), "A"), nullptr) << "learnt as the page loads";
    // B has no link, so an entry for it would mean that components are registered without regard
    // to their links.
    EXPECT_EQ(target->LinkSources()->FindComLinkSource(home->ID(), "B"), nullptr);

    c.Worker->SelComsInSpecifiedGroup("", "A");
    // Deleting the component and undoing that must change the back reference on the target page
    // too, although the target is never opened in this test.
    c.Worker->RootGroup()->DeleteSelComs();
    EXPECT_EQ(target->LinkSources()->FindComLinkSource(home->ID(), "A"), nullptr) << "forgotten when deleted";
    c.Worker->GetUndoManager()->Undo();
    EXPECT_NE(target->LinkSources()->FindComLinkSource(home->ID(), "A"), nullptr) << "learnt again on undo";

    // The fixture's document may already hold masters, so the test expects one more than this
    // count and not a fixed number.
    const int masters = int(c.Doc.MasterModule()->AllNodeItems().size());
    c.Worker->SelComsInSpecifiedGroup("", "B");
    TWireGroup* master = c.Worker->Master(QString());
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(int(c.Doc.MasterModule()->AllNodeItems().size()), masters + 1);
    // The new instance carries the ID of its master page, and looking that up in the master module
    // has to give a page of the master type; the cast is null for any other node.
    auto* page = dynamic_cast<TWireMasterPage*>(c.Doc.MasterModule()->FindNodeByID(master->MasterID()));
    ASSERT_NE(page, nullptr) << "the instance names its new master page";
    EXPECT_TRUE(page->IsModified());
}
