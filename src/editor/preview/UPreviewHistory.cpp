/*
 * Works out which page a step leads to and keeps both stacks in line with it. Navigate changes the
 * stacks while it finds the target, so it is called once per step. Neither it nor Skip sets the
 * last open page, on which stPlayback depends; the caller does that through SetLastOpen.
 */
#include "editor/preview/UPreviewHistory.h"

void TPreviewHistory::Skip(const QString& ACurrent, const QString& ATarget)
{
    if (ATarget == ACurrent)
        return;
    if (FBack.isEmpty() || FBack.last() != ACurrent)
        FBack << ACurrent;
    FForward.clear();
}

TPreviewHistory::TStep TPreviewHistory::Navigate(TNavigateType AType, const QString& ACurrent, const QString& AHome)
{
    TStep step;
    switch (AType) {
    case TNavigateType::stHome:
        if (AHome.isEmpty())
            return step;
        if (AHome != ACurrent) {
            FBack << ACurrent;
            FForward.clear();
        }
        step.Target = AHome;
        break;
    case TNavigateType::stBack:
        if (FBack.isEmpty()) {
            step.Refusal = TRefusal::NoPreviousStep;
            return step;
        }
        if (FBack.last() == ACurrent)
            return step;
        FForward << ACurrent;
        step.Target = FBack.takeLast();
        break;
    case TNavigateType::stForward:
        if (FForward.isEmpty()) {
            step.Refusal = TRefusal::NoNextStep;
            return step;
        }
        if (FForward.last() == ACurrent)
            return step;
        FBack << ACurrent;
        step.Target = FForward.takeLast();
        break;
    case TNavigateType::stPlayback:
        if (FLastOpen.isEmpty())
            return step;
        // Goes through the stack that has the page on top, so the stacks stay in line. With A on
        // the back stack and last open, and B current, this steps back to A and puts B on the
        // forward stack.
        if (!FBack.isEmpty() && FBack.last() == FLastOpen)
            return Navigate(TNavigateType::stBack, ACurrent, AHome);
        if (!FForward.isEmpty() && FForward.last() == FLastOpen)
            return Navigate(TNavigateType::stForward, ACurrent, AHome);
        step.Target = FLastOpen;
        break;
    }
    return step;
}
