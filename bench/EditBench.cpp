// Editing a page of 2,000 components: each edit command (move, size, property change,
// group, paste of 500, delete of 500) and its undo, one step each, and the command against
// making the same change without recording it.
#include <QApplication>
#include <QClipboard>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

#include "BenchSupport.h"
#include "CanvasBenchSupport.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UComSheetPacker.h"
#include "editor/canvas/UUndoManager.h"

namespace {

// One edit as the user's command makes it (recorded), the same change made plainly, and
// what brings the page back after the plain change.
struct TEdit {
    const char* Name;
    std::function<void(TCanvas&)> Select;
    std::function<void(TCanvas&)> Command;
    std::function<void(TCanvas&)> Plain;
    std::function<void(TCanvas&)> UndoPlain;
};

QStringList EveryFourth(int ACount)
{
    QStringList ids;
    for (int i = 0; i < 2000 && ids.size() < ACount; i += 4)
        ids << QStringLiteral("c%1").arg(i);
    return ids;
}

void SelectIDs(TCanvas& C, const QStringList& AIDs)
{
    C.Worker->SelComsInSpecifiedGroup(QString(), AIDs.join(QLatin1Char(',')));
}

// The same call with recording switched off: the change, its notices and the selection
// frame exactly as the command makes them, without the step.
template <typename F>
void Unrecorded(TCanvas& C, F AChange)
{
    TUndoManager* undo = C.Worker->GetUndoManager();
    undo->SetEnable(false);
    AChange();
    undo->SetEnable(true);
}

std::vector<TEdit> Edits()
{
    const auto select500 = [](TCanvas& C) { SelectIDs(C, EveryFourth(500)); };
    const auto select2 = [](TCanvas& C) { SelectIDs(C, {QStringLiteral("c10"), QStringLiteral("c11")}); };
    const auto caption = [](TCanvas& C, const QString& AValue) {
        C.Worker->AssignComPropValue(C.Worker->ActiveGroup()->SelItems(), QStringLiteral("Caption"), AValue);
    };
    return {
        {"move (500 selected)", select500,
         [](TCanvas& C) { C.Worker->MoveCom(TPosDirection::DtDown, false); },
         [](TCanvas& C) { Unrecorded(C, [&] { C.Worker->MoveCom(TPosDirection::DtDown, false); }); },
         [](TCanvas& C) { Unrecorded(C, [&] { C.Worker->MoveCom(TPosDirection::DtUp, false); }); }},
        {"size by one pixel (500 selected)", select500,
         [](TCanvas& C) { C.Worker->SizeComByOnePixel(TPosDirection::DtLeft); },
         [](TCanvas& C) { Unrecorded(C, [&] { C.Worker->SizeComByOnePixel(TPosDirection::DtLeft); }); },
         [](TCanvas& C) { Unrecorded(C, [&] { C.Worker->SizeComByOnePixel(TPosDirection::DtRight); }); }},
        {"property change (500 selected)", select500,
         [caption](TCanvas& C) { caption(C, QStringLiteral("changed")); },
         [caption](TCanvas& C) { Unrecorded(C, [&] { caption(C, QStringLiteral("changed")); }); },
         [caption](TCanvas& C) { Unrecorded(C, [&] { caption(C, QString()); }); }},
        {"group (2 selected)", select2, [](TCanvas& C) { C.Worker->Group(QString()); },
         [](TCanvas& C) { Unrecorded(C, [&] { C.Worker->Group(QString()); }); },
         [](TCanvas& C) { Unrecorded(C, [&] { C.Worker->UnGroup(); }); }},
        {"paste of 500", [](TCanvas& C) { SelectIDs(C, EveryFourth(500)); C.Worker->CopyComToClipboard(); },
         [](TCanvas& C) {
             QList<TWireComponent*> made;
             C.Worker->PasteComFromClipboard(made, true, QPointF(), false);
             // As the editor's paste records it: the pasted components, standing as made,
             // become one add step.
             C.Worker->EditSession()->AddMade(made);
         },
         [](TCanvas& C) {
             QList<TWireComponent*> made;
             C.Worker->PasteComFromClipboard(made, true, QPointF(), false);
         },
         [](TCanvas& C) { C.Worker->ActiveGroup()->RemoveSelComs(); }},
        {"delete of 500", select500, [](TCanvas& C) { C.Worker->ActiveGroup()->DeleteSelComs(); },
         [](TCanvas& C) {
             // The plain deletion, and the page made whole again from a copy taken before.
             C.Worker->ActiveGroup()->RemoveSelComs();
         },
         nullptr},
    };
}

// Runs per edit: the sub-millisecond steps need a few more than the slow ones for a
// steady median on a busy machine.
constexpr int kRuns = 15;

struct TFigures {
    double Command = 0, Undo = 0, Redo = 0, Plain = 0;
};

TFigures Measure(const TEdit& AEdit)
{
    TCanvas c(QSize(1280, 800), PageXml(2000, 1920, 1080));
    c.Worker->LoadPage(c.Page, false, false);
    TUndoManager* undo = c.Worker->GetUndoManager();
    std::vector<double> cmd, und, red, plain;
    for (int run = 0; run < kRuns; ++run) {
        AEdit.Select(c);
        auto t0 = std::chrono::steady_clock::now();
        AEdit.Command(c);
        auto t1 = std::chrono::steady_clock::now();
        undo->Undo();
        auto t2 = std::chrono::steady_clock::now();
        undo->Redo();
        auto t3 = std::chrono::steady_clock::now();
        undo->Undo();
        cmd.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        und.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        red.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
        AEdit.Select(c);
        if (AEdit.UndoPlain) {
            t0 = std::chrono::steady_clock::now();
            AEdit.Plain(c);
            t1 = std::chrono::steady_clock::now();
            AEdit.UndoPlain(c);
        } else {
            // Deleting plainly leaves nothing to take back: a fresh page for each run.
            c.Worker->LoadPage(c.Page, false, false);
            AEdit.Select(c);
            t0 = std::chrono::steady_clock::now();
            AEdit.Plain(c);
            t1 = std::chrono::steady_clock::now();
            c.Worker->LoadPage(c.Page, false, false);
        }
        plain.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {median(cmd), median(und), median(red), median(plain)};
}

void BM_EditCommandAndUndo(benchmark::State& state)
{
    const TEdit edit = Edits()[size_t(state.range(0))];
    TCanvas c(QSize(1280, 800), PageXml(2000, 1920, 1080));
    c.Worker->LoadPage(c.Page, false, false);
    for (auto _ : state) {
        edit.Select(c);
        edit.Command(c);
        c.Worker->GetUndoManager()->Undo();
    }
    state.SetLabel(edit.Name);
}
BENCHMARK(BM_EditCommandAndUndo)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QApplication app(argc, argv);
    PrepareCanvasBench();
    TWireFactory::RegisterComponentClass<TWireGroup>(QStringLiteral("__group__"));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("2000 components; medians of %d runs in ms: command, its undo, its redo, the same change "
                "without recording, command / plain\n",
                kRuns);
    for (const TEdit& e : Edits()) {
        const TFigures f = Measure(e);
        std::printf("%-34s %8.2f %8.2f %8.2f %8.2f %6.2f x\n", e.Name, f.Command, f.Undo, f.Redo, f.Plain,
                    f.Plain > 0 ? f.Command / f.Plain : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
