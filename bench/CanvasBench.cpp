// The page canvas: loading and showing a page of 2,000 components relative to building and
// painting the same components without the canvas; a zoom step and a scroll with their
// repaint; undo and redo of deleting 5,000 components. Showing is what the window does: the
// view's viewport painted by its own paint event from the event loop (offscreen), only
// where something changed.
#include <QApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <pugixml.hpp>

#include "BenchSupport.h"
#include "CanvasBenchSupport.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireSelectFrame.h"

namespace {

const QByteArray& Page2000()
{
    static const QByteArray data = PageXml(2000, 1920, 1080);
    return data;
}

// Building the same components without a canvas and painting them.
void BuildAndPaintPlain(QImage& AImage)
{
    BenchLayer layer;
    std::unique_ptr<TWireRootGroup> root(TWireRootGroup::Create(nullptr, static_cast<IPageWorkerLayer*>(&layer)));
    root->SetSize(QSizeF(1920, 1080));
    pugi::xml_document doc;
    const QByteArray& data = Page2000();
    doc.load_buffer(data.constData(), size_t(data.size()));
    root->CreateComItemsByXMLNode(doc.document_element().child("controls"), nullptr, QPointF(),
                                  TCreateComFromXMLZOrderMode::zmForceEqual, false);
    AImage.fill(Qt::white);
    QPainter p(&AImage);
    PaintItemTree(p, root.get());
}

// The number of viewport paints the load took to show.
int LoadAndShow(TCanvas& C)
{
    C.Worker->LoadPage(C.Page, false, false);
    return C.PaintAsTheWindow();
}

void BM_LoadAndShowOnCanvas(benchmark::State& state)
{
    TCanvas c(QSize(1960, 1140), Page2000());
    c.PaintAsTheWindow(); // the view's first showing, not timed
    int paints = 0;
    for (auto _ : state)
        paints = LoadAndShow(c);
    state.counters["paints"] = paints;
}
BENCHMARK(BM_LoadAndShowOnCanvas)->Unit(benchmark::kMillisecond);

void BM_BuildAndPaintWithoutCanvas(benchmark::State& state)
{
    QImage img(1960, 1140, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        BuildAndPaintPlain(img);
}
BENCHMARK(BM_BuildAndPaintWithoutCanvas)->Unit(benchmark::kMillisecond);

void BM_ZoomStepAndRepaint(benchmark::State& state)
{
    TCanvas c(QSize(1280, 800), Page2000());
    c.Worker->LoadPage(c.Page, false, false);
    bool in = true;
    for (auto _ : state) {
        if (in)
            c.Worker->ZoomIn();
        else
            c.Worker->ZoomOut();
        in = !in;
        c.PaintAsTheWindow();
    }
}
BENCHMARK(BM_ZoomStepAndRepaint)->Unit(benchmark::kMillisecond);

void BM_ScrollAndRepaint(benchmark::State& state)
{
    TCanvas c(QSize(1280, 800), Page2000());
    c.Worker->LoadPage(c.Page, false, false);
    float d = 40;
    for (auto _ : state) {
        c.Area->ScrollBy(0, d);
        d = -d;
        c.PaintAsTheWindow();
    }
}
BENCHMARK(BM_ScrollAndRepaint)->Unit(benchmark::kMillisecond);

// Dragging 500 selected components over a page of 5,000: one pointer move, with and
// without repainting the whole view (the frame spans most of the page, so a move dirties
// most of the view).
void DragMoves(benchmark::State& state, bool ARepaint)
{
    TCanvas c(QSize(1280, 800), PageXml(5000, 1900, 1100));
    c.Worker->LoadPage(c.Page, false, false);
    QStringList ids;
    for (int i = 9; i < 5000; i += 10)
        ids << QStringLiteral("c%1").arg(i);
    c.Worker->SelComsInSpecifiedGroup(QString(), ids.join(QLatin1Char(',')));
    // A selected component well inside the view and topmost where it is pressed: the press
    // takes the whole selection and no auto scroll starts.
    TWireComponent* top = nullptr;
    QPointF start;
    const QRectF inner = QRectF(c.Area->viewport()->rect()).adjusted(100, 100, -100, -100);
    const TWireComList& sel = c.Worker->ActiveGroup()->SelItems();
    for (auto it = sel.crbegin(); it != sel.crend() && !top; ++it) {
        const QPointF scene = (*it)->mapToScene(QPointF(5, 5));
        if (inner.contains(c.Area->SceneToView(scene)) && c.Worker->RootGroup()->GetTopZOrderCom(scene, true) == *it) {
            top = *it;
            start = c.Area->SceneToView(scene);
        }
    }
    if (!top) {
        state.SkipWithError("no selected component to press");
        return;
    }
    c.Area->RouteMouseDown(Qt::LeftButton, TShiftStateFlag::ssLeft, start);
    if (c.Worker->ActiveGroup()->SelItems().size() != 500)
        state.SkipWithError("the press did not keep the selection");
    int step = 0;
    // While dragging only the selection frame follows the pointer (the components follow at
    // the release): count the moves that left it somewhere new, so a drag that stopped
    // following the pointer reads as such rather than as fast.
    int moved = 0;
    QPointF lastFrame = c.Worker->SelFrame()->Rect().topLeft();
    for (auto _ : state) {
        const double dx = (step++ % 40) - 19;
        c.Area->RouteMouseMove(TShiftStateFlag::ssLeft, start + QPointF(dx, dx / 2));
        if (ARepaint)
            c.PaintAsTheWindow();
        const QPointF frame = c.Worker->SelFrame()->Rect().topLeft();
        if (frame != lastFrame) {
            ++moved;
            lastFrame = frame;
        }
    }
    c.Area->RouteMouseUp(Qt::LeftButton, TShiftStateFlag::ssLeft, start);
    state.counters["moved"] = step > 0 ? double(moved) / step : 0;
    if (step > 1 && moved == 0)
        state.SkipWithError("the drag did not move the selection frame");
}

void BM_DragSelectionMoveAndRepaint(benchmark::State& state) { DragMoves(state, true); }
BENCHMARK(BM_DragSelectionMoveAndRepaint)->Unit(benchmark::kMillisecond);
void BM_DragSelectionMoveOnly(benchmark::State& state) { DragMoves(state, false); }
BENCHMARK(BM_DragSelectionMoveOnly)->Unit(benchmark::kMicrosecond);

void BM_UndoRedoDeleteOf5000(benchmark::State& state)
{
    TCanvas c(QSize(1280, 800), PageXml(5000, 6000, 6000));
    c.Worker->LoadPage(c.Page, false, false);
    c.Worker->RootGroup()->SelAll();
    c.Worker->RootGroup()->DeleteSelComs();
    for (auto _ : state) {
        c.Worker->GetUndoManager()->Undo();
        c.Worker->GetUndoManager()->Redo();
    }
    state.counters["left"] = c.Worker->RootGroup()->Count();
}
BENCHMARK(BM_UndoRedoDeleteOf5000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QApplication app(argc, argv);
    PrepareCanvasBench();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    TCanvas c(QSize(1960, 1140), Page2000());
    c.PaintAsTheWindow(); // the view's first showing, not timed
    QImage img(1960, 1140, QImage::Format_ARGB32_Premultiplied);
    int paints = 0;
    const double canvas = MedianMs([&] { paints = LoadAndShow(c); }, 7);
    if (paints < 1) {
        std::printf("FAILED: the load was not shown (no viewport paint)\n");
        return 1;
    }
    const double plain = MedianMs([&] { BuildAndPaintPlain(img); }, 7);
    std::printf("2000 components: load and show on the canvas %.2f ms (%d viewport paint%s), build and paint without it "
                "%.2f ms (%.2f x)\n",
                canvas, paints, paints == 1 ? "" : "s", plain, canvas / plain);
    benchmark::Shutdown();
    return 0;
}
