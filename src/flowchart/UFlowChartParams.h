/*
 * Keeps the look settings of the flow chart in one object and announces changes through a single
 * signal that carries the kind of refresh. Most settings are private values behind a getter and a
 * setter, while a few are plain public fields whose writes raise no signal. The link line board
 * reads its mode and colours from here each time it paints, but it does not connect to the signal
 * itself, so something else has to turn a change into a repaint. Colours are 0xAARRGGBB, with the
 * alpha in the top byte.
 */
#pragma once
// How the page flow chart looks. Every setter reports the refresh its change needs, and only
// when the value really changes.
#include <QObject>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/UWireTypes.h"

enum class TParamChangeType { ctRepaint, ctReload, ctMakeFlow, ctRefreshShell, ctRefreshPageTitle };

class TFlowChartParams : public QObject {
    Q_OBJECT
public:
    TFlowChartParams();

signals:
    // One signal serves all the settings, so a listener learns how much to redo but not which
    // setting changed, and has to read the values again.
    void Changed(TParamChangeType AChangeType);

public:
    TShowLinkLineMode ShowLinkLineMode() const { return FShowLinkLineMode; }
    void SetShowLinkLineMode(TShowLinkLineMode AValue);
    TAlphaColor LinkLineColor() const { return FLinkLineColor; }
    // Also fades the selected-page line colour into the colour of the other pages' lines.
    void SetLinkLineColor(TAlphaColor AValue);
    // A plain field: assigning it emits nothing, so the writer has to request the repaint itself.
    TAlphaColor PageSelectedBorderColor = 0xFF41C7D6;
    TAlphaColor PageSelectedLinkLineColor() const { return FPageSelectedLinkLineColor; }
    void SetPageSelectedLinkLineColor(TAlphaColor AValue);
    // There is no setter for this colour, because it is derived from another one when the link
    // line colour is set.
    TAlphaColor NoneSecletedPageLinkLineColor() const { return FNoneSelectedLinkLineColor; }
    // When true, the board paints the lines of pages other than the current one fully transparent
    // instead of in the faded colour. It has no effect while no page is current.
    bool SelectedPageFreezeLinkLine() const { return FSelectedPageFreezeLinkLine; }
    void SetSelectedPageFreezeLinkLine(bool AValue);
    TAlphaColor ShellScreenBorderColor() const { return FShellScreenBorderColor; }
    void SetShellScreenBorderColor(TAlphaColor AValue);
    TAlphaColor ShellBackgroundColor() const { return FShellBackgroundColor; }
    void SetShellBackgroundColor(TAlphaColor AValue);
    bool ShellScreenBorderVisible() const { return FShellScreenBorderVisible; }
    void SetShellScreenBorderVisible(bool AValue);
    TAlphaColor ShellBorderColor() const { return FShellBorderColor; }
    void SetShellBorderColor(TAlphaColor AValue);
    TShellStyle ShellStyle() const { return FShellStyle; }
    void SetShellStyle(TShellStyle AValue);
    bool IsShowHidePage() const { return FIsShowHidePage; }
    void SetIsShowHidePage(bool AValue);
    bool IsShowDeviceShell() const { return FIsShowDeviceShell; }
    void SetIsShowDeviceShell(bool AValue);
    bool IsShowPageIndexTitle = false;
    int FixedRowPageCount() const { return FFixedRowPageCount; }
    // 1 to 20; other values are ignored.
    void SetFixedRowPageCount(int AValue);
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TAlphaColor AValue);
    TFlowChartShowMode PageShowMode() const { return FPageShowMode; }
    void SetPageShowMode(TFlowChartShowMode AValue);
    bool IsUseDefaultPageScale = false;
    float DefaultPageScale = 0;
    float PageScale() const { return FPageScale; }
    // Clamped to 0.1 ... 1; changes under 0.001 are ignored.
    void SetPageScale(float AValue);
    bool ShellIsShowVolumnButtons() const { return FShellIsShowVolumnButtons; }
    void SetShellIsShowVolumnButtons(bool AValue);
    TAlphaColor PageIndexTitleColor() const { return FPageIndexTitleColor; }
    void SetPageIndexTitleColor(TAlphaColor AValue);
    TAlphaColor PageTitleColor() const { return FPageTitleColor; }
    void SetPageTitleColor(TAlphaColor AValue);
    bool IsShowHideChildPage() const { return FIsShowHideChildPage; }
    void SetIsShowHideChildPage(bool AValue);

    // The selected-page colour with its alpha times 0.1882353, truncated (255 gives 48).
    static TAlphaColor FadedColor(TAlphaColor AColor);

private:
    // T is deduced from both the field and the value, so their types must match exactly. An int
    // passed for a float field does not compile.
    template <typename T>
    void Change(T& AField, const T& AValue, TParamChangeType AKind);

    TShowLinkLineMode FShowLinkLineMode = TShowLinkLineMode::lmShowAll;
    TAlphaColor FLinkLineColor = 0xFFFE4066;
    TAlphaColor FPageSelectedLinkLineColor = 0xFFFE4066;
    // Matches what FadedColor gives for the selected colour above: alpha 0xFF becomes 48, which is
    // 0x30, and the other three bytes stay FE4066. Keep the two initial values in step.
    TAlphaColor FNoneSelectedLinkLineColor = 0x30FE4066;
    bool FSelectedPageFreezeLinkLine = true;
    TAlphaColor FShellScreenBorderColor = 0xFFBBBBBB;
    TAlphaColor FShellBackgroundColor = 0xFFFAFAFA;
    bool FShellScreenBorderVisible = true;
    TAlphaColor FShellBorderColor = 0xFF999999;
    TShellStyle FShellStyle = TShellStyle::sWireframe;
    bool FIsShowHidePage = true;
    bool FIsShowDeviceShell = true;
    int FFixedRowPageCount = 6;
    TAlphaColor FBackgroundColor = 0xFFE5E5E5;
    TFlowChartShowMode FPageShowMode = TFlowChartShowMode::smAutoLineWarp;
    float FPageScale = 0;
    bool FShellIsShowVolumnButtons = true;
    TAlphaColor FPageIndexTitleColor = 0xFF000000;
    TAlphaColor FPageTitleColor = 0xFF000000;
    bool FIsShowHideChildPage = false;
};
