#pragma once
// The page flow chart over the main window: its tool bar (close, export, zoom), the chart
// view, and the presenter that fills it from the project and the options and ends it.
#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TKvCheckBox;
class TProjectManager;
class TWirePage;
class TPageFlowChartContent;
class TPageFlowScrollView;
class TFlowChartPageRemarkPresenter;

class TFlowChartPanel : public QWidget {
    Q_OBJECT
public:
    // AParent: the main window; the panel covers it.
    TFlowChartPanel(QWidget* AParent, TProjectManager* AProjectManager);
    ~TFlowChartPanel() override;

    // Lays out every page of the project (hidden ones by the options) and routes the lines.
    void LoadPages();
    TPageFlowChartContent* Content() const { return FContent; }
    TPageFlowScrollView* ScrollView() const { return FScrollView; }
    bool IsContentWorking() const;
    QString ProjectName() const;

signals:
    // Called once the chart has closed (Esc, the close button) or a page was chosen (double
    // click, Enter); the owner frees the panel afterwards.
    void Closed();
    void PageDoubleClicked(TWirePage*);

public:
    // Where the picture export writes; empty cancels. The default asks with a file dialog.
    using TChooser = std::function<QString(QWidget* AParent)>;
    static void SetExportChooser(TChooser AChooser);
    // What shows the written pictures (one file selected, or their folder); nullptr: the
    // file manager.
    using TShowProc = std::function<void(const QString& APath)>;
    static void SetShowInExplorerProc(TShowProc AProc);
    void CallExportBitmap();
    void ZoomBy(float ADelta);
    // Opens the options dialog over the chart (modal).
    void CallSetting();
    // Shows or hides the page remark panel beside the chart.
    void CallShowPageRemark();
    QWidget* GetPageRemarkParent() const { return FRemarkParent; }
    TFlowChartPageRemarkPresenter* PageRemarkPresenter() const { return FPageRemarkPresenter; }

protected:
    // Follows the size of the window it covers.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void LoadParamsFromOption();
    void SaveParamsToOption();
    void DoCloseEvent();
    void DoDbClickEvent(TWirePage* APage);
    void RefreshToolbar();
    // The tool bar's controls from the chart's parameters.
    void BindDataSource();
    void ShowScaleEdit();
    void ApplyScaleEdit();
    void ApplyRowPageCount();
    void DoCreatePageRemark();
    void SelectedPageChanged(TWirePage* APage);
    void MakeFlow();
    QList<TWirePage*> PageList(bool AIsContainParentHide) const;

    TProjectManager* FProjectManager;
    TPageFlowChartContent* FContent = nullptr;
    TPageFlowScrollView* FScrollView = nullptr;
    QWidget* FToolbar = nullptr;
    QToolButton* FBtnClose = nullptr;
    QToolButton* FBtnSetting = nullptr;
    QToolButton* FBtnShowPageRemark = nullptr;
    QWidget* FRemarkParent = nullptr;
    TFlowChartPageRemarkPresenter* FPageRemarkPresenter = nullptr;
    QToolButton* FBtnExport = nullptr;
    QToolButton* FBtnZoomIn = nullptr;
    QToolButton* FBtnZoomOut = nullptr;
    QLabel* FScaleText = nullptr;
    QLineEdit* FScaleEdit = nullptr;
    TKvCheckBox* FChkShowDeviceShell = nullptr;
    QLabel* FConnectLineTitle = nullptr;
    QComboBox* FShowLinkMode = nullptr;
    TKvCheckBox* FChkLineWrap = nullptr;
    QLineEdit* FRowPageCount = nullptr;
    bool FIsReceivePageScaleChange = true;
    bool FBinding = false;
    bool FEnded = false;
};
