#pragma once
// The flow chart's options dialog: colours of the lines, the background and the titles, the
// device frame's look, which pages and lines show, and the two picture-export choices. Each
// change reaches the open chart at once; the export choices go to the options on close.
#include <QFrame>
#include <QPointer>

#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Consts/UWirefoldOptions.h"

class QLabel;
class QPushButton;
class TKvCheckBox;
class TKvComboColorBox;
class TFlowChartPanel;

// One of the three clickable device-frame styles, with a small sketch of the frame.
class TShellStyleFrame : public QFrame {
    Q_OBJECT
public:
    TShellStyleFrame(int ATag, QWidget* AParent);
    int Tag() const { return FTag; }
    bool IsChosen() const { return FChosen; }
    void SetChosen(bool AValue);

Q_SIGNALS:
    void Clicked(int ATag);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    int FTag;
    bool FChosen = false;
};

class TFrm_FlowChartSetting : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_FlowChartSetting(QWidget* AOwner = nullptr);
    ~TFrm_FlowChartSetting() override;

    // Keeps the chart and loads every control from it.
    void SetPresenter(TFlowChartPanel* APresenter);

    // The style (wireframe or simulation) and volume buttons of the three frames by tag.
    static void ShellStyleOfFrame(int ATag, TShellStyle& AStyle, bool& AVolumnButtons);
    // The frame that shows the style; raises for a style no frame shows.
    static int FrameOfShellStyle(TShellStyle AStyle, bool AVolumnButtons);

    TKvComboColorBox* Color_AllLinks() const { return FColor_AllLinks; }
    TKvComboColorBox* Color_FlowBackground() const { return FColor_FlowBackground; }
    TKvComboColorBox* Color_CurrentLinks() const { return FColor_CurrentLinks; }
    TKvComboColorBox* Color_PageIndexTitle() const { return FColor_PageIndexTitle; }
    TKvComboColorBox* Color_PageTitle() const { return FColor_PageTitle; }
    TKvComboColorBox* Color_ShellBackground() const { return FColor_ShellBackground; }
    TKvComboColorBox* Color_ShellBorder() const { return FColor_ShellBorder; }
    TKvComboColorBox* Color_ScreenBorder() const { return FColor_ScreenBorder; }
    TKvCheckBox* Chk_ShowScreenBorder() const { return FChk_ShowScreenBorder; }
    TKvCheckBox* Chk_ShowSelPageLinks() const { return FChk_ShowSelPageLinks; }
    TKvCheckBox* Chk_ShowAllPages() const { return FChk_ShowAllPages; }
    TKvCheckBox* Chk_ExportShowLinks() const { return FChk_ExportShowLinks; }
    TKvCheckBox* Chk_ExportTransparentBackground() const { return FChk_ExportTransparentBackground; }
    TKvCheckBox* Chk_ShowHideChildPages() const { return FChk_ShowHideChildPages; }
    TShellStyleFrame* StyleFrame(int ATag) const { return FStyleFrames[ATag]; }
    QPushButton* Btn_Close() const { return FBtn_Close; }

protected:
    void InitStringResource() override;

private:
    void StyleFrameClick(int ATag);
    void MarkStyleFrame(int ATag);
    void UpdateChildPagesEnabled();

    QPointer<TFlowChartPanel> FPresenter;
    bool FLoading = false;
    QLabel* FLab_FlowwBackground = nullptr;
    QLabel* FLab_AllLinkColor = nullptr;
    QLabel* FLab_FlowBackgroundColor = nullptr;
    QLabel* FLab_CurrentLinkColor = nullptr;
    QLabel* FLab_TextTitle = nullptr;
    QLabel* FLab_PageIndexTitle = nullptr;
    QLabel* FLab_PageTitle = nullptr;
    QLabel* FLab_Shell = nullptr;
    QLabel* FLab_ShellBgColor = nullptr;
    QLabel* FLab_ShellBorderColor = nullptr;
    QLabel* FLab_ScreenBorderColor = nullptr;
    QLabel* FLab_Other = nullptr;
    TKvComboColorBox* FColor_AllLinks = nullptr;
    TKvComboColorBox* FColor_FlowBackground = nullptr;
    TKvComboColorBox* FColor_CurrentLinks = nullptr;
    TKvComboColorBox* FColor_PageIndexTitle = nullptr;
    TKvComboColorBox* FColor_PageTitle = nullptr;
    TKvComboColorBox* FColor_ShellBackground = nullptr;
    TKvComboColorBox* FColor_ShellBorder = nullptr;
    TKvComboColorBox* FColor_ScreenBorder = nullptr;
    TKvCheckBox* FChk_ShowScreenBorder = nullptr;
    TKvCheckBox* FChk_ShowSelPageLinks = nullptr;
    TKvCheckBox* FChk_ShowAllPages = nullptr;
    TKvCheckBox* FChk_ExportShowLinks = nullptr;
    TKvCheckBox* FChk_ExportTransparentBackground = nullptr;
    TKvCheckBox* FChk_ShowHideChildPages = nullptr;
    TShellStyleFrame* FStyleFrames[3] = {};
    QPushButton* FBtn_Close = nullptr;
};
