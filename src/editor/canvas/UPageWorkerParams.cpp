/*
 * Holds the display settings of a page worker and passes each change on to the owner, the OnChange
 * listener and, where the setter names one, a field of the saved worker options. The setters share
 * ChangeParam, except the one for comment components, and the three macros supply the lambdas for
 * its steps. LoadFromOptions runs the other way: it reads the saved options and calls the same
 * setters, so loading can notify and apply just as an edit does.
 */
#include "editor/canvas/UPageWorkerParams.h"

#include "PCommon/Consts/UWirefoldOptions.h"

namespace {

// One setter's steps: an equal value does nothing; otherwise store, notify, apply and
// write the option, in that order.
template <typename T, typename TNotify, typename TApply, typename TWrite>
void ChangeParam(T& AField, T AValue, TNotify ANotify, TApply AApply, TWrite AWrite)
{
    // This test also ends recursion, as a callback that sets the same value again returns here.
    // With a grid size of 10, setting 10 touches nothing, while setting 8 stores it, notifies and
    // writes 8 to the options.
    if (AField == AValue)
        return;
    AField = AValue;
    // The field already holds the new value, so callbacks can read it through the getter.
    ANotify();
    AApply();
    AWrite();
}

TWorkerData* WorkerOptions() { return GetAppOption()->GetWorker(); }

void Nothing() {}

} // namespace

void TWireWorkerParams::Notify()
{
    // The owner reacts before the listener is called; either may be absent.
    if (FOwner)
        FOwner->ApplyParamChange();
    if (OnChange)
        OnChange(this);
}

#define WF_NOTIFY [this] { Notify(); }
#define WF_APPLY(op) [this] { if (FOwner) FOwner->op(); }
// The lambda captures AValue by name, so a setter that uses this macro must give its parameter
// that name.
#define WF_OPTION(name) [AValue] { WorkerOptions()->name = AValue; }

void TWireWorkerParams::SetIsSnapAlign(bool AValue)
{
    ChangeParam(FIsSnapAlign, AValue, WF_NOTIFY, Nothing, WF_OPTION(IsSnapAlign));
}

void TWireWorkerParams::SetIsSnapToGrid(bool AValue)
{
    ChangeParam(FIsSnapToGrid, AValue, WF_NOTIFY, Nothing, WF_OPTION(IsSnapToGrid));
}

void TWireWorkerParams::SetIsShowGrid(bool AValue)
{
    ChangeParam(FIsShowGrid, AValue, WF_NOTIFY, Nothing, WF_OPTION(IsShowGrid));
}

void TWireWorkerParams::SetSnapGridSize(int AValue)
{
    ChangeParam(FSnapGridSize, AValue, WF_NOTIFY, Nothing, WF_OPTION(GridSize));
}

void TWireWorkerParams::SetFreezeState(TFreezeState AValue)
{
    ChangeParam(FFreezeState, AValue, WF_NOTIFY, WF_APPLY(ApplyFreezeState), WF_OPTION(GroupFreezeBgTransparency));
}

void TWireWorkerParams::SetIsDisplayLinkArea(bool AValue)
{
    // Both link area flags are loaded from the preview options, but a change made here is not
    // written back to them.
    ChangeParam(FIsDisplayLinkArea, AValue, WF_NOTIFY, WF_APPLY(ApplyIsDispalyLinkArea), Nothing);
}

void TWireWorkerParams::SetIsDisplayLinkAreaWhenHover(bool AValue)
{
    ChangeParam(FIsDisplayLinkAreaWhenHover, AValue, WF_NOTIFY, WF_APPLY(ApplyIsDisplayLinkAreaWhenHover), Nothing);
}

void TWireWorkerParams::SetSnapLineColor(TAlphaColor AValue)
{
    ChangeParam(FSnapLineColor, AValue, WF_NOTIFY, WF_APPLY(ApplySnapAlignLinesColor), WF_OPTION(SnapLineColor));
}

void TWireWorkerParams::SetGridLineColor(TAlphaColor AValue)
{
    ChangeParam(FGridLineColor, AValue, WF_NOTIFY, Nothing, WF_OPTION(GridLineColor));
}

void TWireWorkerParams::SetIsShellFrameDrawDefault(bool AValue)
{
    ChangeParam(FIsShellFrameDrawDefault, AValue, WF_NOTIFY, Nothing, WF_OPTION(IsPageWorkShellFrameDefault));
}

void TWireWorkerParams::SetShellFillColor(TAlphaColor AValue)
{
    ChangeParam(FShellFillColor, AValue, WF_NOTIFY, Nothing, WF_OPTION(PageWorkerShellFrameFillColor));
}

void TWireWorkerParams::SetShellStrokeColor(TAlphaColor AValue)
{
    ChangeParam(FShellStrokeColor, AValue, WF_NOTIFY, Nothing, WF_OPTION(PageWorkerShellFrameStrokeColor));
}

void TWireWorkerParams::SetMultiComAdjustBoundMode(TMultiComAdjustBoundMode AValue)
{
    // This mode is stored and saved without a notification, so neither the owner nor OnChange
    // hears of it.
    ChangeParam(FMultiComAdjustBoundMode, AValue, Nothing, Nothing, WF_OPTION(MultiComAdjustBoundMode));
}

void TWireWorkerParams::SetBackgroundColor(TAlphaColor AValue)
{
    ChangeParam(FBackgroundColor, AValue, WF_NOTIFY, Nothing, Nothing);
}

void TWireWorkerParams::SetIsDisplayCommentComs(bool AValue)
{
    FIsDisplayCommentComs = AValue;
    if (FOwner)
        FOwner->ApplyIsDisplayCommentComs();
}

#undef WF_NOTIFY
#undef WF_APPLY
#undef WF_OPTION

void TWireWorkerParams::LoadFromOptions()
{
    const TWorkerData* w = WorkerOptions();
    const TPreviewData* p = GetAppOption()->GetPreview();
    // An option equal to the value already held causes no call. One that differs notifies at once,
    // before the settings below it are loaded, and is written back unchanged to the field it came
    // from.
    SetIsSnapAlign(w->IsSnapAlign);
    SetIsSnapToGrid(w->IsSnapToGrid);
    SetIsShowGrid(w->IsShowGrid);
    SetSnapGridSize(w->GridSize);
    SetFreezeState(w->GroupFreezeBgTransparency);
    SetIsDisplayLinkArea(p->IsPreviewDisplayLinkArea);
    SetIsDisplayLinkAreaWhenHover(p->IsPreviewLinkAreaWhenHover);
    SetSnapLineColor(w->SnapLineColor);
    SetGridLineColor(w->GridLineColor);
    SetIsShellFrameDrawDefault(w->IsPageWorkShellFrameDefault);
    SetShellFillColor(w->PageWorkerShellFrameFillColor);
    SetShellStrokeColor(w->PageWorkerShellFrameStrokeColor);
    SetMultiComAdjustBoundMode(w->MultiComAdjustBoundMode);
}
