#pragma once
// Where the previewed page sits beside the docked panels, whether the view shows scroll
// bars and where it scrolls to: a pure function of the sizes, the zoom and the platform.
#include <optional>

#include "Tavren/UWireTypes.h"

struct TPreviewLayoutInput {
    double W = 0, H = 0;                 // the preview's area
    bool LeftPanelVisible = false;       // the controller panel
    double LeftPanelX = 0, LeftPanelWidth = 0;
    bool RemarkVisible = false;          // the page remark panel
    double RemarkX = 0;
    double Wp = 0, Hp = 0;               // the page worker's size
    double S = 1;                        // its zoom
    TWirePlatform Platform = TWirePlatform::WtWeb;
    bool WithOffsets = false;
    bool ResetScroll = false;
    double ScrollAreaWidth = 0;          // for the placing without offsets
};

enum class TPreviewScroll {
    Unchanged,
    ToOrigin,
    ToPageLastPosition,      // the page's last scroll position
    KeepHoriPageLastVert     // the horizontal scroll stays, vertical = the page's last
};

struct TPreviewLayout {
    double LeftPadding = 0, RightPadding = 0;
    // The page worker's place; none keeps the current coordinate.
    std::optional<double> X, Y;
    // The scroll area re-aligns after the horizontal place changed with offsets, or when
    // the bars come back.
    bool RealignScrollArea = false;
    // Whether the scroll bars show; none leaves them as they are.
    std::optional<bool> ShowScrollBars;
    TPreviewScroll Scroll = TPreviewScroll::Unchanged;
};

TPreviewLayout LayoutPageWorker(const TPreviewLayoutInput& AIn);
