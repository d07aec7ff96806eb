#pragma once
// The floating design-system panel over the main window: a dark title bar that drags it,
// a search box and the library menu, the entity bar, the scrolling resource panel, a
// status line with a refresh button and a busy mask. It is the presenter's view.
#include "online/design/UDesignPresenter.h"
#include "online/design/UDesignSystemPluginManager.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class TEntityBar;
class TResPanel;

class TFrameDesign : public QFrame, public IDesignView, public IDesignPanelView {
    Q_OBJECT
public:
    static constexpr int KWidth = 320;
    static constexpr int KHeight = 590;
    static constexpr int KTitleBarHeight = 20;

    explicit TFrameDesign(QWidget* AParent);
    ~TFrameDesign() override;

    void SwitchUserLib(bool AIsNeedLoad) override;

    // IDesignView
    void ShowLibs(const std::vector<TLibRec>& ALibs) override;
    void ShowLib(TLibData* ALib) override;
    void SelectEntity(TEntityType AType) override;
    std::vector<TAlphaColor> SelectColors() override;
    TSectionRec InputNewSection() override;
    void AppendSection(TSectionData* ASection) override;
    void AppendResource(TResDataBase* AData, const QString& ASectionID) override;
    void ShowError(const QString& AText) override;
    void PromptNoSelection(const QString& AText) override;
    void ShowToast(const QString& AText) override;
    void ShowStatus(const QString& AText, bool AIsError) override;
    void ClearView() override;
    QWidget* GetControl() override { return this; }
    void SetReady(bool AReady) override;
    void ShowProgress(int APercent) override;

    TDesignPersenter* Persenter() const { return FPersenter; }
    TResPanel* ResPanel() const { return FResPanel; }
    TEntityBar* EntityBar() const { return FEntityBar; }
    TLibData* CurrentLib() const { return FCurrentLib; }
    QMenu* LibMenu() const { return FPop_Libs; }
    QLabel* Title() const { return FLab_Title; }
    QLabel* StatusLabel() const { return FLab_ConnectionState; }
    QWidget* TitleBar() const { return FRect_TitleBar; }
    QScrollArea* Scroll() const { return FScroll_Resource; }
    bool IsMasked() const;
    // The mask's indicator: going round, or how far the reading of a library has come.
    QProgressBar* MaskIndicator() const { return FAni_Indicator; }
    // Rebuilds the resource panel from the library on show, the kind and the search text.
    void RebuildResources();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void BuildControls();
    void EntityChanged();
    void UpdateTitle();
    void ViewportMoved(int ATop);
    int BandHeight() const;

    QWidget* FRect_TitleBar = nullptr;
    QLabel* FLab_Title = nullptr;
    QToolButton* FBtn_Close = nullptr;
    QToolButton* FBtn_Menu = nullptr;
    QLineEdit* FEdt_Search = nullptr;
    QLabel* FLab_Prompt = nullptr;
    QScrollArea* FScroll_Resource = nullptr;
    QWidget* FLay_NoRes = nullptr;
    QLabel* FLab_NoRes = nullptr;
    QLabel* FLab_ConnectionState = nullptr;
    QPushButton* FBtn_Refresh = nullptr;
    QWidget* FLay_Mask = nullptr;
    QProgressBar* FAni_Indicator = nullptr;
    QMenu* FPop_Libs = nullptr;
    QTimer* FTimer_Delay = nullptr;
    QTimer* FTimer_DelayLoadImage = nullptr;

    TEntityBar* FEntityBar = nullptr;
    TResPanel* FResPanel = nullptr;
    TLibData* FCurrentLib = nullptr;
    TDesignPersenter* FPersenter = nullptr;
    QPointF FMouseDownPos;
    bool FCanDrag = false;
};
