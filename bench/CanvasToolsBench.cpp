// Canvas tools on big pages: the snap candidates of one pointer move while one component
// is dragged over a page of 5,000 (the frame's budget is a 16 ms frame), and opening the
// in-place text editor on a page of 2,000.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "BenchSupport.h"
#include "CanvasBenchSupport.h"
#include "components/kinds/UWireLabels.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UMeasurement.h"
#include "editor/canvas/UMeasurementLayer.h"
#include "editor/canvas/UMeasurementManager.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "editor/canvas/UWireSnapAlign.h"
#include "editor/canvas/UWireTextInputer.h"

namespace {

// A page of plain rectangles with a label first (its text is what the editor opens on).
QByteArray PageWithLabel(int ACount, int AWidth, int AHeight)
{
    QByteArray data = PageXml(ACount, AWidth, AHeight);
    data.replace("<controls>", R"(<controls><control controlID="lab" controlTypeID="Label" x="40" y="40" w="120" h="24" zOrder="0"/>)");
    return data;
}

// The press on the selected component, as the user's drag starts.
QPointF PressOn(TCanvas& c, TWireComponent* ACom)
{
    const QPointF view = c.Area->SceneToView(ACom->mapToScene(QPointF(3, 3)));
    c.Area->RouteMouseDown(Qt::LeftButton, TShiftStateFlag::ssLeft, view);
    return view;
}

void BM_SnapCandidatesPerMove(benchmark::State& state)
{
    TCanvas c(QSize(1280, 800), PageXml(5000, 1900, 1100));
    c.Worker->LoadPage(c.Page, false, false);
    TWireComponent* one = c.Worker->RootGroup()->GetComByID(QStringLiteral("c4999"), false);
    c.Worker->RootGroup()->SelOneItem(one);
    const QRectF R(one->X(), one->Y(), one->Width(), one->Height());
    // The picture of the other components is taken once per drag.
    c.Worker->ResetSnapScene();
    c.Worker->ComputeSnapMoveCandidates(R);
    int step = 0;
    size_t found = 0;
    for (auto _ : state) {
        const double d = (step++ % 40) - 19;
        c.Worker->ComputeSnapMoveCandidates(R.translated(d, d / 2));
        found += c.Worker->SnapAlignList().size();
    }
    state.counters["candidates"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SnapCandidatesPerMove)->Unit(benchmark::kMicrosecond);

// One component pressed on a page of 5,000 and dragged to and fro.
struct TDragOver5000 {
    TCanvas C{QSize(1280, 800), PageXml(5000, 1900, 1100)};
    QPointF Start;
    int Step = 0;
    TDragOver5000()
    {
        C.Worker->LoadPage(C.Page, false, false);
        TWireComponent* one = C.Worker->RootGroup()->GetComByID(QStringLiteral("c4999"), false);
        C.Worker->RootGroup()->SelOneItem(one);
        Start = PressOn(C, one);
    }
    ~TDragOver5000() { C.Area->RouteMouseUp(Qt::LeftButton, TShiftStateFlag::ssLeft, Start); }
    void Move()
    {
        const double d = (Step++ % 40) - 19;
        C.Area->RouteMouseMove(TShiftStateFlag::ssLeft, Start + QPointF(d, d / 2));
    }
};

// A whole pointer move of the drag: the frame's position with snapping, the lines.
void BM_DragMoveWithSnapping(benchmark::State& state)
{
    TDragOver5000 drag;
    for (auto _ : state)
        drag.Move();
}
BENCHMARK(BM_DragMoveWithSnapping)->Unit(benchmark::kMicrosecond);

void BM_TextInputerOpenAndClose(benchmark::State& state)
{
    TCanvas c(QSize(1280, 800), PageWithLabel(2000, 1900, 1100));
    c.Worker->LoadPage(c.Page, false, false);
    TWireComponent* label = c.Worker->RootGroup()->GetComByID(QStringLiteral("lab"), false);
    c.Worker->RootGroup()->SelOneItem(label);
    c.Worker->UpdateSelection(false);
    for (auto _ : state) {
        c.Worker->ShowTextInputer();
        c.Worker->HideTextInputer(2);
    }
    state.counters["opened"] = c.Worker->TextInputer()->Master() == label ? 1 : 0;
}
BENCHMARK(BM_TextInputerOpenAndClose)->Unit(benchmark::kMicrosecond);

// The measurement of one pointer move over a page of 5,000: the neighbours and equal gaps
// of the dragged selection.
void BM_MeasureSpacingsPerMove(benchmark::State& state)
{
    TCanvas c(QSize(1280, 800), PageXml(5000, 1900, 1100));
    c.Worker->LoadPage(c.Page, false, false);
    TWireComponent* one = c.Worker->RootGroup()->GetComByID(QStringLiteral("c4999"), false);
    c.Worker->RootGroup()->SelOneItem(one);
    const QRectF R(one->X(), one->Y(), one->Width(), one->Height());
    TMeasureBounds found;
    int step = 0;
    size_t neighbours = 0;
    for (auto _ : state) {
        const double d = (step++ % 40) - 19;
        FindEqualSpacings(c.Worker->RootGroup(), R.translated(d, d / 2), &found, false);
        neighbours += found.ComRelativeBounds.size() + found.EqualSpacingRecs.size();
    }
    state.counters["found"] = benchmark::Counter(double(neighbours), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MeasureSpacingsPerMove)->Unit(benchmark::kMicrosecond);

// Ctrl held over a page of 5,000: the component under the pointer, its distances and the
// overlay laid out anew, as the window's pointer move runs it.
struct TCtrlHover5000 {
    TCanvas C{QSize(1280, 800), PageXml(5000, 1900, 1100)};
    TMeasureMentManager Manager{nullptr};
    int Step = 0;
    TCtrlHover5000()
    {
        C.Worker->LoadPage(C.Page, false, false);
        C.Worker->RootGroup()->SelOneItem(C.Worker->RootGroup()->GetComByID(QStringLiteral("c10"), false));
        Manager.OpenMeasureFeature(true);
        Manager.SetPageWorker(C.Worker);
    }
    int Move()
    {
        const QPointF view(100 + (Step % 40) * 20, 100 + (Step / 40 % 25) * 20);
        ++Step;
        Manager.MouseMove(TShiftStateFlag::ssCtrl, view);
        return int(Manager.Layer()->Lines().size());
    }
};

void BM_MeasureCtrlHoverPerMove(benchmark::State& state)
{
    TCtrlHover5000 hover;
    size_t lines = 0;
    for (auto _ : state)
        lines += size_t(hover.Move());
    state.counters["lines"] = benchmark::Counter(double(lines), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MeasureCtrlHoverPerMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QApplication app(argc, argv);
    PrepareCanvasBench();
    TWireFactory::RegisterComponentClass<TWireLabel>(QStringLiteral("Label"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The budget of one pointer move: one frame at 60 Hz.
    double move = 0;
    {
        TDragOver5000 drag;
        move = MedianMs([&] {
            for (int i = 0; i < 100; ++i)
                drag.Move();
        }, 5) / 100;
    }
    std::printf("5000 components: one drag move with snapping %.3f ms, %.3f of the 16 ms frame\n", move, move / 16.0);
    double hoverMs = 0;
    {
        TCtrlHover5000 hover;
        hoverMs = MedianMs([&] {
            for (int i = 0; i < 100; ++i)
                hover.Move();
        }, 5) / 100;
    }
    std::printf("5000 components: one measuring move with Ctrl %.3f ms, %.3f of the 16 ms frame\n", hoverMs, hoverMs / 16.0);
    benchmark::Shutdown();
    return 0;
}
