/*
 * Holds the chart's display settings behind setters that store a value only if it differs, then
 * emit Changed with the kind of refresh it calls for. A receiver can thus repaint for a colour but
 * lay out again for a scale. The new value is in place before the signal goes out, so slots read
 * the current state.
 */
#include "flowchart/UFlowChartParams.h"

#include <cmath>

TFlowChartParams::TFlowChartParams()
{
    FNoneSelectedLinkLineColor = FadedColor(FPageSelectedLinkLineColor);
}

// Keeps the colour channels and scales alpha to about 19 percent, rounding down: 0xFFFE4066 has
// alpha 255, which becomes 48, giving 0x30FE4066.
TAlphaColor TFlowChartParams::FadedColor(TAlphaColor AColor)
{
    const quint32 alpha = quint32(std::trunc(double(AColor >> 24) * 0.1882353));
    return (AColor & 0x00FFFFFFu) | (alpha << 24);
}

template <typename T>
void TFlowChartParams::Change(T& AField, const T& AValue, TParamChangeType AKind)
{
    if (AField == AValue)
        return;
    AField = AValue;
    emit Changed(AKind);
}

void TFlowChartParams::SetShowLinkLineMode(TShowLinkLineMode AValue)
{
    Change(FShowLinkLineMode, AValue, TParamChangeType::ctRepaint);
}

void TFlowChartParams::SetLinkLineColor(TAlphaColor AValue)
{
    // Written out instead of using Change, because the faded colour must be set before the signal
    // triggers a repaint.
    if (FLinkLineColor == AValue)
        return;
    FLinkLineColor = AValue;
    // Faded from the selected-page colour, not from the new colour.
    FNoneSelectedLinkLineColor = FadedColor(FPageSelectedLinkLineColor);
    emit Changed(TParamChangeType::ctRepaint);
}

void TFlowChartParams::SetPageSelectedLinkLineColor(TAlphaColor AValue)
{
    Change(FPageSelectedLinkLineColor, AValue, TParamChangeType::ctRepaint);
}

void TFlowChartParams::SetSelectedPageFreezeLinkLine(bool AValue)
{
    Change(FSelectedPageFreezeLinkLine, AValue, TParamChangeType::ctRepaint);
}

void TFlowChartParams::SetShellScreenBorderColor(TAlphaColor AValue)
{
    Change(FShellScreenBorderColor, AValue, TParamChangeType::ctRefreshShell);
}

void TFlowChartParams::SetShellBackgroundColor(TAlphaColor AValue)
{
    Change(FShellBackgroundColor, AValue, TParamChangeType::ctRefreshShell);
}

void TFlowChartParams::SetShellScreenBorderVisible(bool AValue)
{
    Change(FShellScreenBorderVisible, AValue, TParamChangeType::ctRefreshShell);
}

void TFlowChartParams::SetShellBorderColor(TAlphaColor AValue)
{
    Change(FShellBorderColor, AValue, TParamChangeType::ctRefreshShell);
}

void TFlowChartParams::SetShellStyle(TShellStyle AValue)
{
    Change(FShellStyle, AValue, TParamChangeType::ctRefreshShell);
}

void TFlowChartParams::SetIsShowHidePage(bool AValue)
{
    // Changes which pages belong to the chart, so a new page list is needed rather than a reload.
    Change(FIsShowHidePage, AValue, TParamChangeType::ctMakeFlow);
}

void TFlowChartParams::SetIsShowDeviceShell(bool AValue)
{
    Change(FIsShowDeviceShell, AValue, TParamChangeType::ctReload);
}

void TFlowChartParams::SetFixedRowPageCount(int AValue)
{
    // Out-of-range counts are ignored, not clamped: 0 or 21 keeps the old value.
    if (AValue < 1 || AValue > 20)
        return;
    Change(FFixedRowPageCount, AValue, TParamChangeType::ctReload);
}

void TFlowChartParams::SetBackgroundColor(TAlphaColor AValue)
{
    Change(FBackgroundColor, AValue, TParamChangeType::ctRepaint);
}

void TFlowChartParams::SetPageShowMode(TFlowChartShowMode AValue)
{
    Change(FPageShowMode, AValue, TParamChangeType::ctReload);
}

void TFlowChartParams::SetPageScale(float AValue)
{
    float v = AValue;
    if (v - 1.0f > 0.001f)
        v = 1.0f;
    // Negated so that NaN, which fails each comparison, also ends up as 0.1.
    if (!(v - 0.1f > 0.001f))
        v = 0.1f;
    // Differences within 0.001 are treated as float noise and don't cost a reload.
    if (std::abs(v - FPageScale) <= 0.001f)
        return;
    FPageScale = v;
    emit Changed(TParamChangeType::ctReload);
}

void TFlowChartParams::SetShellIsShowVolumnButtons(bool AValue)
{
    Change(FShellIsShowVolumnButtons, AValue, TParamChangeType::ctRefreshShell);
}

void TFlowChartParams::SetPageIndexTitleColor(TAlphaColor AValue)
{
    Change(FPageIndexTitleColor, AValue, TParamChangeType::ctRefreshPageTitle);
}

void TFlowChartParams::SetPageTitleColor(TAlphaColor AValue)
{
    Change(FPageTitleColor, AValue, TParamChangeType::ctRefreshPageTitle);
}

void TFlowChartParams::SetIsShowHideChildPage(bool AValue)
{
    Change(FIsShowHideChildPage, AValue, TParamChangeType::ctMakeFlow);
}

#include "moc_UFlowChartParams.cpp"
