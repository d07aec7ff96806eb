#pragma once
// How the page worker shows the page being edited or previewed: snapping, grid, colours,
// frozen members, link areas, comment components, shell frame and background.
#include <functional>

#include "Tavren/UWireTypes.h"

// What the worker does after one of its display parameters changed.
class IPageWorkerParams {
public:
    virtual ~IPageWorkerParams() = default;
    virtual void ApplyParamChange() = 0;
    virtual void ApplySnapAlignLinesColor() = 0;
    virtual void ApplyFreezeState() = 0;
    virtual void ApplyIsDispalyLinkArea() = 0;
    virtual void ApplyIsDisplayLinkAreaWhenHover() = 0;
    virtual void ApplyIsDisplayCommentComs() = 0;
};

class TWireWorkerParams {
public:
    // AOwner may be null: the values are then only stored, written to the options and
    // announced through OnChange.
    explicit TWireWorkerParams(IPageWorkerParams* AOwner) : FOwner(AOwner) {}

    // Raised after a change that repaints the worker (Sender: these parameters).
    std::function<void(TWireWorkerParams* ASender)> OnChange;

    bool IsSnapAlign() const { return FIsSnapAlign; }
    void SetIsSnapAlign(bool AValue);
    bool IsSnapToGrid() const { return FIsSnapToGrid; }
    void SetIsSnapToGrid(bool AValue);
    bool IsShowGrid() const { return FIsShowGrid; }
    void SetIsShowGrid(bool AValue);
    int SnapGridSize() const { return FSnapGridSize; }
    void SetSnapGridSize(int AValue);
    TFreezeState FreezeState() const { return FFreezeState; }
    void SetFreezeState(TFreezeState AValue);
    bool IsDisplayLinkArea() const { return FIsDisplayLinkArea; }
    void SetIsDisplayLinkArea(bool AValue);
    bool IsDisplayLinkAreaWhenHover() const { return FIsDisplayLinkAreaWhenHover; }
    void SetIsDisplayLinkAreaWhenHover(bool AValue);
    TAlphaColor SnapLineColor() const { return FSnapLineColor; }
    void SetSnapLineColor(TAlphaColor AValue);
    TAlphaColor GridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(TAlphaColor AValue);
    bool IsShellFrameDrawDefault() const { return FIsShellFrameDrawDefault; }
    void SetIsShellFrameDrawDefault(bool AValue);
    TAlphaColor ShellFillColor() const { return FShellFillColor; }
    void SetShellFillColor(TAlphaColor AValue);
    TAlphaColor ShellStrokeColor() const { return FShellStrokeColor; }
    void SetShellStrokeColor(TAlphaColor AValue);
    TMultiComAdjustBoundMode MultiComAdjustBoundMode() const { return FMultiComAdjustBoundMode; }
    void SetMultiComAdjustBoundMode(TMultiComAdjustBoundMode AValue);
    // 0xFFFFFFFF (-1) stands for no colour of the page's own.
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TAlphaColor AValue);
    bool IsDisplayCommentComs() const { return FIsDisplayCommentComs; }
    // Always acts, also with the current value: the worker re-applies it to a new page.
    void SetIsDisplayCommentComs(bool AValue);

    // Copies the saved options into the parameters, in the order the window applies them
    // to the worker of an opened project.
    void LoadFromOptions();

private:
    void Notify();

    IPageWorkerParams* FOwner;
    bool FIsSnapAlign = true;
    bool FIsSnapToGrid = false;
    bool FIsShowGrid = false;
    int FSnapGridSize = 10;
    TFreezeState FFreezeState = TFreezeState::FsLightVisible;
    bool FIsDisplayLinkArea = true;
    bool FIsDisplayLinkAreaWhenHover = false;
    TAlphaColor FSnapLineColor = 0xFF41C7D6;
    TAlphaColor FGridLineColor = 0xFFC0C0C0;
    bool FIsShellFrameDrawDefault = false;
    TAlphaColor FShellFillColor = 0xFF666666;
    TAlphaColor FShellStrokeColor = 0xFF707070;
    TMultiComAdjustBoundMode FMultiComAdjustBoundMode = TMultiComAdjustBoundMode::csmPerCom;
    TAlphaColor FBackgroundColor = TAlphaColor(-1);
    bool FIsDisplayCommentComs = false;
};
