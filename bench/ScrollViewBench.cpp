// Scrolling a scroll view that holds 2,000 components: one wheel step over the edited view
// (the content moves, one history step is recorded) with the canvas repainted, one step of
// its scroll layer in the running page with the repaint, against scrolling the canvas
// itself over the same 2,000 components with its repaint. The target is under 16 ms a step.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "BenchSupport.h"
#include "CanvasBenchSupport.h"
#include "components/kinds/UScrollLay.h"
#include "components/kinds/UWireScrollView.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "editor/canvas/UUndoManager.h"

namespace {

constexpr int kCount = 2000;
constexpr int kViewW = 1000, kViewH = 700;

// A scroll view of 1000 x 700 whose content panel holds the components over 1000 x 6000.
const QByteArray& ScrollViewPage()
{
    static const QByteArray data = [] {
        const QString content = Controls(kCount, kViewW, 6000);
        return QStringLiteral(
                   R"(<wireup version="5.3" ID="P" platform="WtWeb" defaultW="1920" defaultH="1080" measureW="1920" measureH="1080">)"
                   R"(<controls><control controlID="v" controlTypeID="ScrollView" x="20" y="20" w="%1" h="%2" zOrder="0">)"
                   R"(<groupChildrenDescriptors>)"
                   R"(<control controlID="vc" controlTypeID="ScrollViewContentPanel" x="0" y="0" w="%1" h="6000" zOrder="0">)"
                   R"(<alias>contentPanel</alias><groupChildrenDescriptors>%3</groupChildrenDescriptors></control>)"
                   R"(<control controlID="vb" controlTypeID="Border" x="0" y="0" w="%1" h="%2" zOrder="1" thickness="1">)"
                   R"(<alias>borderLayer</alias></control></groupChildrenDescriptors></control></controls></wireup>)")
            .arg(kViewW)
            .arg(kViewH)
            .arg(content)
            .toUtf8();
    }();
    return data;
}

const QByteArray& PlainPage()
{
    static const QByteArray data = PageXml(kCount, 1920, 6000);
    return data;
}

struct TEditedView {
    TCanvas C{QSize(1280, 800), ScrollViewPage()};
    TWireScrollView* View = nullptr;
    QPointF Over;
    int Delta = -120;

    TEditedView()
    {
        C.Worker->LoadPage(C.Page, false, false);
        View = qobject_cast<TWireScrollView*>(C.Worker->RootGroup()->GetComByID(QStringLiteral("v"), false));
        C.Worker->EditGroup(View);
        Over = C.Area->SceneToView(View->mapToScene(QPointF(kViewW / 2.0, kViewH / 2.0)));
        C.Show();
    }
    // One wheel notch over the view and the repaint; turns back at either end.
    void Step()
    {
        const float before = View->ContentPanelChild()->Y();
        C.Area->RouteWheel(Delta, false, Qt::NoModifier, Over);
        if (View->ContentPanelChild()->Y() == before) {
            Delta = -Delta;
            C.Area->RouteWheel(Delta, false, Qt::NoModifier, Over);
        }
        C.Show();
    }
};

// The same view in the running page: its scroll layer moves the content by a wheel notch.
struct TRunningView {
    TCanvas C{QSize(1280, 800), ScrollViewPage()};
    TWireScrollView* View = nullptr;
    float D = 50;

    TRunningView()
    {
        C.Worker->LoadPage(C.Page, false, false);
        C.Worker->SetIsPreview(true);
        View = qobject_cast<TWireScrollView*>(C.Worker->RootGroup()->GetComByID(QStringLiteral("v"), false));
        C.Show();
    }
    ~TRunningView() { C.Worker->SetIsPreview(false); }
    void Step()
    {
        TScrollLay* layer = View->ScrollLayer();
        const float before = layer->VPosition();
        layer->ScrollBy(0, D);
        if (layer->VPosition() == before) {
            D = -D;
            layer->ScrollBy(0, D);
        }
        C.Show();
    }
};

struct TPlainCanvas {
    TCanvas C{QSize(1280, 800), PlainPage()};
    float D = 60;
    TPlainCanvas() { C.Worker->LoadPage(C.Page, false, false); }
    void Step()
    {
        C.Area->ScrollBy(0, D);
        D = -D;
        C.Show();
    }
};

void BM_ScrollViewWheelStepAndRepaint(benchmark::State& state)
{
    TEditedView v;
    for (auto _ : state)
        v.Step();
    state.counters["contentY"] = v.View->ContentPanelChild()->Y();
}
BENCHMARK(BM_ScrollViewWheelStepAndRepaint)->Unit(benchmark::kMillisecond);

void BM_RunningScrollLayerStepAndRepaint(benchmark::State& state)
{
    TRunningView v;
    for (auto _ : state)
        v.Step();
    state.counters["contentY"] = v.View->ContentPanelChild()->Y();
}
BENCHMARK(BM_RunningScrollLayerStepAndRepaint)->Unit(benchmark::kMillisecond);

void BM_CanvasScrollStepAndRepaint(benchmark::State& state)
{
    TPlainCanvas p;
    for (auto _ : state)
        p.Step();
}
BENCHMARK(BM_CanvasScrollStepAndRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QApplication app(argc, argv);
    PrepareCanvasBench();
    RegisterWireKinds();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    TEditedView v;
    TPlainCanvas p;
    const double view = MedianMs([&] { v.Step(); }, 21);
    const double canvas = MedianMs([&] { p.Step(); }, 21);
    std::printf("%d components: a scroll view wheel step with repaint %.2f ms (target under 16 ms), "
                "a canvas scroll step with repaint %.2f ms (%.2f x)\n",
                kCount, view, canvas, view / canvas);
    TRunningView r;
    const double running = MedianMs([&] { r.Step(); }, 21);
    std::printf("%d components: a scroll layer step in the running page with repaint %.2f ms (target under 16 ms, "
                "%.2f x the canvas scroll step)\n",
                kCount, running, running / canvas);
    benchmark::Shutdown();
    return 0;
}
