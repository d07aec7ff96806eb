// The canvas's arranging commands: moving and sizing by keys, alignment and spacing, and
// the stacking order.
#include "components/model/UWireGroup.h"
#include "editor/canvas/UCanvasCommands.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UWirePageWorker.h"

#include <algorithm>

namespace {
using S = TCommandSignal;
// Starting from a TCommandSignals value makes | combine sets of signals, not bare enum values.
const TCommandSignals kArrangeSignals = TCommandSignals(S::Selection) | S::ActiveGroup | S::Page;
} // namespace

// Registers 24 commands: three for each of four sides, eight alignments and four stacking moves.
// The handlers capture their values by copy, so they do not depend on the local tables.
void RegisterArrangeCommands(TCommandCatalogue& ACatalogue)
{
    const auto movable = [](const TCommandContext& C) {
        // all_of is true for an empty selection, hence the count. One component that cannot move,
        // or any locked one, turns the command off for the whole selection.
        const bool canMove = C.Count() > 0
            && std::all_of(C.Selection.begin(), C.Selection.end(), [](TWireComponent* c) { return c->CanMove(); });
        return TCommandState::On(canMove && !C.AnyLocked());
    };
    const auto sizable = [](const TCommandContext& C) { return TCommandState::On(C.Count() > 0 && !C.AnyLocked()); };
    const std::pair<const char*, TPosDirection> moves[] = {
        {"Left", TPosDirection::DtLeft}, {"Right", TPosDirection::DtRight}, {"Up", TPosDirection::DtUp},
        {"Down", TPosDirection::DtDown}};
    for (const auto& [side, dir] : moves) {
        // Copied to a plain variable because a lambda could not capture a structured binding
        // before C++20.
        const TPosDirection d = dir;
        const QLatin1String s(side);
        // The side completes three names: "Left" gives Act_MoveComLeft, Act_MoveComSnapGridLeft
        // and Act_SizeComByOnePixelLeft.
        ACatalogue.AddOnPage(QStringLiteral("Act_MoveCom%1").arg(s),
                             [d](const TCommandContext& C) { C.Worker->MoveCom(d, false); }, movable, kArrangeSignals);
        ACatalogue.AddOnPage(QStringLiteral("Act_MoveComSnapGrid%1").arg(s),
                             [d](const TCommandContext& C) { C.Worker->MoveCom(d, true); }, movable, kArrangeSignals);
        ACatalogue.AddOnPage(QStringLiteral("Act_SizeComByOnePixel%1").arg(s),
                             [d](const TCommandContext& C) { C.Worker->SizeComByOnePixel(d); }, sizable, kArrangeSignals);
    }

    const std::pair<const char*, TComsAlignment> aligns[] = {
        {"Act_ComLeftAlign", TComsAlignment::CaLeft},         {"Act_ComHoriCenterAlign", TComsAlignment::CaCenter},
        {"Act_ComRightAlign", TComsAlignment::CaRight},       {"Act_ComTopAlign", TComsAlignment::CaTop},
        {"Act_ComVertCenterAlign", TComsAlignment::CaMiddle}, {"Act_ComBottomAlign", TComsAlignment::CaBottom},
        {"Act_ComSpaceHori", TComsAlignment::CaEqualSpaceHori}, {"Act_ComSpaceVert", TComsAlignment::CaEqualSpaceVert}};
    for (const auto& [name, mode] : aligns) {
        const TComsAlignment m = mode;
        // The selection frame is refreshed after the alignment, so that it follows the new
        // positions. These commands need an active group and at least two selected components.
        ACatalogue.AddOnPage(QString::fromLatin1(name), [m](const TCommandContext& C) {
            C.Active->ChangeComsAlignment(m);
            C.Worker->RefreshSelFrame();
        }, [](const TCommandContext& C) { return TCommandState::On(C.Active && C.Count() > 1); }, kArrangeSignals);
    }

    // The front commands rest while the one selected component is in front already, the
    // back commands while it is at the back.
    const auto notAt = [](bool AFront) {
        return [AFront](const TCommandContext& C) {
            TWireComponent* one = C.One();
            // In a group of five the front is ZOrder 4 and the back 0. A component alone in its
            // group is at both ends, so all four commands are off. With several selected, One() is
            // expected to give none, and then the group is not consulted.
            const bool there = one && one->ZOrder() == (AFront ? C.Active->Count() - 1 : 0);
            return TCommandState::On(C.Count() > 0 && !there);
        };
    };
    // The last field tells which end of the order turns the command off: true for the front, false
    // for the back.
    const std::tuple<const char*, TComsZOrderMode, bool> orders[] = {
        {"Act_BringToFront", TComsZOrderMode::CzBringToFront, true},
        {"Act_SendToBack", TComsZOrderMode::CzSendToBack, false},
        {"Act_MoveUpLayer", TComsZOrderMode::CzBringForward, true},
        {"Act_MoveDownLayer", TComsZOrderMode::CzBringBackward, false}};
    for (const auto& [name, mode, front] : orders) {
        const TComsZOrderMode m = mode;
        ACatalogue.AddOnPage(QString::fromLatin1(name), [m](const TCommandContext& C) {
            if (!C.Selection.isEmpty())
                C.Active->ChangeComsZOrder(m);
        }, notAt(front), kArrangeSignals);
    }
}
