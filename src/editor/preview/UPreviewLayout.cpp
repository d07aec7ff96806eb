/*
 * Computes the page's place, paddings, scroll bars and scroll action from the input alone, leaving
 * the caller to apply them. Fields that a platform does not set keep their defaults, such as X for
 * a blank page.
 */
#include "editor/preview/UPreviewLayout.h"

#include <cmath>

TPreviewLayout LayoutPageWorker(const TPreviewLayoutInput& AIn)
{
    TPreviewLayout out;
    const TWirePlatform p = AIn.Platform;
    if (AIn.WithOffsets) {
        // A panel 200 wide at X -50 covers only 150. A remark panel at 900 in a width of 1200
        // takes 300.
        out.LeftPadding = AIn.LeftPanelVisible ? AIn.LeftPanelWidth + AIn.LeftPanelX : 0;
        out.RightPadding = AIn.RemarkVisible ? AIn.W - AIn.RemarkX : 0;
    }
    const double pageW = AIn.Wp * AIn.S, pageH = AIn.Hp * AIn.S;
    // trunc cuts toward zero; nearbyint rounds half to even.
    if (p != TWirePlatform::WtBlank) {
        if (AIn.WithOffsets) {
            // With those paddings and a page 400 wide, X is (1200 - 150 - 300 - 400) / 2 = 175. A
            // page too wide for the gap starts at 0.
            out.X = std::max(0.0, std::trunc((AIn.W - out.LeftPadding - out.RightPadding - pageW) / 2));
            out.RealignScrollArea = true;
        } else if (p == TWirePlatform::WtDesktop || p == TWirePlatform::WtCustom) {
            out.X = 0;
        } else {
            out.X = std::max(0.0, std::nearbyint((AIn.ScrollAreaWidth - pageW) / 2));
        }
    }
    const bool device = p == TWirePlatform::WtMobile || p == TWirePlatform::WtPad || p == TWirePlatform::WtDesktop;
    if (device || p == TWirePlatform::WtCustom)
        out.Y = AIn.WithOffsets ? std::max(0.0, std::trunc((AIn.H - pageH) / 2)) : 0.0;
    // Device platforms get scroll bars and no scroll action, even when ResetScroll is set.
    if (device) {
        out.ShowScrollBars = pageH > AIn.H || pageW > AIn.W;
        if (*out.ShowScrollBars)
            out.RealignScrollArea = true;
    } else if (AIn.ResetScroll) {
        out.Scroll = TPreviewScroll::ToOrigin;
    } else if (p == TWirePlatform::WtBlank) {
        out.Scroll = TPreviewScroll::ToPageLastPosition;
    } else if (p == TWirePlatform::WtWeb) {
        out.Scroll = TPreviewScroll::KeepHoriPageLastVert;
    }
    return out;
}
