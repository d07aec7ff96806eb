#pragma once
// The page flow chart over the main window: its tool bar (close, export, zoom), the chart
// view, and the presenter that fills it from the project and the options and ends it.
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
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

    // Called once the chart has closed (Esc, the close button) or a page was chosen (double
    // click, Enter); the owner frees the panel afterwards.
    std::function<void()> OnCloseProc;
    std::function<void(TWirePage*)> OnDoubleClickPage;

    // Where the picture export writes; empty cancels. The default asks with a file dialog.
    using TChooser = std::function<QString(QWidget* AParent)>;
    static void SetExportChooser(TChooser AChooser);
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
    bool FEnded = false;
};
