// The canvas's view commands: zoom, the grid, rulers and guide lines. The shown state of
// rulers and guide lines is kept in the options.
#include "PCommon/Consts/UWirefoldOptions.h"
#include "editor/canvas/UCanvasCommands.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UPageWorkerParams.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireRulers.h"

namespace {
using S = TCommandSignal;

// The guide line the guide menu was opened on, if it still stands.
TGuideLineButton* CurrentGuideLine(TWirePageWorkContainer* AContainer)
{
    // A null container is allowed and gives null, so the state functions below can pass theirs on
    // unchecked. A remembered button that has left the container's list counts as none.
    TGuideLineButton* current = AContainer ? AContainer->CurrentGuidelineButton() : nullptr;
    return current && AContainer->GuideLineButtons().contains(current) ? current : nullptr;
}

// Wraps a guide command so that both callbacks get the work container of the host at the time of
// the call, not one captured at registration. ARun is skipped without a container and may use it
// freely; AState is called with null too and has to check.
void AddGuideCommand(TCommandCatalogue& ACatalogue, const char* AName,
                     std::function<void(TWirePageWorkContainer*)> ARun,
                     std::function<TCommandState(const TCommandContext&, TWirePageWorkContainer*)> AState)
{
    TWindowCommand c;
    c.Name = QString::fromLatin1(AName);
    c.Run = [ARun](const TCommandContext& C) {
        if (TWirePageWorkContainer* container = C.Host->CommandWorkContainer())
            ARun(container);
    };
    c.State = [AState](const TCommandContext& C) {
        return AState(C, C.Host->CommandWorkContainer());
    };
    // The state depends on the container's rulers and lines as well as on there being a page,
    // hence both signals.
    c.Follows = TCommandSignals(S::Guides) | S::Page;
    ACatalogue.Add(std::move(c));
}
} // namespace

void RegisterViewCommands(TCommandCatalogue& ACatalogue, IViewCommandHost& AHost)
{
    // The lambda for the screen orientation keeps this pointer, so the host has to live as long as
    // that command can run.
    IViewCommandHost* host = &AHost;
    const auto onPage = [](const TCommandContext& C) { return TCommandState::On(C.Worker != nullptr); };
    ACatalogue.AddOnPage(QStringLiteral("Act_ZoomIn"), [](const TCommandContext& C) { C.Worker->ZoomIn(); }, onPage,
                         S::Page);
    ACatalogue.AddOnPage(QStringLiteral("Act_ZoomOut"), [](const TCommandContext& C) { C.Worker->ZoomOut(); }, onPage,
                         S::Page);
    TWindowCommand none;
    none.Name = QStringLiteral("Act_ZoomNone");
    none.Run = [](const TCommandContext& C) {
        // This command goes in through Add with RunsInPreview set, and its own OnPage check guards
        // the use of the worker.
        if (C.OnPage())
            C.Worker->ZoomNone();
    };
    none.State = onPage;
    none.Follows = S::Page;
    none.RunsInPreview = true; // the running prototype shows at its own size too
    ACatalogue.Add(std::move(none));
    // The grid switches flip a value in the worker's parameters. Their state tells whether they
    // are enabled and reports no check mark.
    ACatalogue.AddOnPage(QStringLiteral("Act_DisplayGrid"),
                         [](const TCommandContext& C) { C.Worker->Params().SetIsShowGrid(!C.Worker->Params().IsShowGrid()); },
                         onPage, S::Page);
    ACatalogue.AddOnPage(QStringLiteral("Act_AlignGrid"), [](const TCommandContext& C) {
        C.Worker->Params().SetIsSnapToGrid(!C.Worker->Params().IsSnapToGrid());
    }, onPage, S::Page);

    // Portrait or landscape: the rotation button beside the device triggers it too.
    TWindowCommand turn;
    turn.Name = QStringLiteral("Act_ChangeScreenOrint");
    // No state function or signals are set here; the call goes straight to the host, whatever the
    // context holds.
    turn.Run = [host](const TCommandContext&) { host->ChangeScreenOrientation(); };
    ACatalogue.Add(std::move(turn));

    AddGuideCommand(ACatalogue, "Act_ShowRuler", [](TWirePageWorkContainer* W) {
        // The new value is worked out once, before the container changes. Reading IsShowRuler
        // again for the options after the setter would be a second toggle if negated again.
        const bool show = !W->IsShowRuler();
        W->SetIsShowRuler(show);
        GetAppOption()->GetWorker()->IsShowRuler = show;
    }, [](const TCommandContext& C, TWirePageWorkContainer* W) {
        TCommandState s = TCommandState::On(C.Worker && W);
        // Without a container Checked keeps its default, and the command is disabled as well.
        if (W)
            s.Checked = W->IsShowRuler();
        return s;
    });
    AddGuideCommand(ACatalogue, "Act_ShowGuideLines", [](TWirePageWorkContainer* W) {
        const bool show = !W->IsShowGuideLines();
        W->SetIsShowGuideLines(show);
        GetAppOption()->GetWorker()->IsShowGuideLines = show;
    }, [](const TCommandContext& C, TWirePageWorkContainer* W) {
        TCommandState s = TCommandState::On(C.Worker && W);
        if (W)
            s.Checked = W->IsShowGuideLines();
        return s;
    });
    for (const auto& [name, mode] : {std::pair{"Act_RulerModePixel", TWireRulerMode::rmPixel},
                                     std::pair{"Act_RulerModePercent", TWireRulerMode::rmPercent}}) {
        // The lambdas outlive the loop and need their own copy; before C++20 a structured binding
        // such as mode cannot be captured by name. Both commands compare the manager's mode with
        // their own, so at most one of the two is checked.
        const TWireRulerMode m = mode;
        AddGuideCommand(ACatalogue, name, [m](TWirePageWorkContainer* W) {
            W->RulerManager()->SetRulerMode(m);
            GetAppOption()->GetWorker()->RulerMode = m;
        }, [m](const TCommandContext& C, TWirePageWorkContainer* W) {
            TCommandState s = TCommandState::On(C.Worker && W);
            if (W)
                s.Checked = W->RulerManager()->RulerMode() == m;
            return s;
        });
    }
    AddGuideCommand(ACatalogue, "Act_DeleteAllGuidelines", [](TWirePageWorkContainer* W) {
        // With no lines there is nothing to delete, and GuideLinesChanged is not called for an
        // unchanged page. The command stays enabled in that case.
        if (!W->GuideLineButtons().isEmpty()) {
            W->DeleteAllGuideLines();
            W->GuideLinesChanged();
        }
    }, [](const TCommandContext& C, TWirePageWorkContainer* W) { return TCommandState::On(C.Worker && W); });
    // The run part leaves the choice of line to the container; the state enables the command just
    // while CurrentGuideLine finds one.
    AddGuideCommand(ACatalogue, "Act_DeleteGuideline", [](TWirePageWorkContainer* W) { W->DeleteGuideLine(); },
                    [](const TCommandContext& C, TWirePageWorkContainer* W) {
        return TCommandState::On(C.Worker && CurrentGuideLine(W));
    });
    AddGuideCommand(ACatalogue, "Act_LockGuideLine", [](TWirePageWorkContainer* W) { W->LockGuideLine(); },
                    [](const TCommandContext& C, TWirePageWorkContainer* W) {
        TGuideLineButton* line = CurrentGuideLine(W);
        TCommandState s = TCommandState::On(C.Worker && line);
        // With a container but no current line, Checked becomes false rather than keeping the lock
        // state of an earlier line.
        if (W)
            s.Checked = line && line->IsLocked();
        return s;
    });
}
