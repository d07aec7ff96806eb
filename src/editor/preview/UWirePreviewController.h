#pragma once
// The preview: the editor's own page worker runs the prototype (there is no second
// canvas). The controller switches it into preview and back, keeps the history of visited
// pages, follows page links with their transitions, starts on-load interactions and shows
// its overlays (navigate bar, page remark panel, transition view) over the window.
// Stopping gives the editor back the page, zoom and shell it had before the start.
#include <QBrush>
#include <QMargins>
#include <QPalette>
#include <QPointF>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "PCommon/Consts/UWireInteractiveTypes.h"
#include "Tavren/UWireTypes.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/preview/UPreviewHistory.h"
#include "editor/preview/UPreviewLayout.h"

class QWidget;
class TWireComponent;
class TWireLink;
class TWirePage;
class TWirePageWorker;
class TWirePageWorkScrollArea;
class TFrame_navigateBar;
class TRemarkLayer;
class TSelectLayer;
class TPreviewCommontLayer;
class TWireScrollView;
class QVariantAnimation;
class TFrame_PreviewControllerPanel;
class TProjectManager;
class TFrm_PageRemark;
class TPageView;
class TFullScreenAlertWindow;

// The pauses of a run: the first page loads a moment after the run starts (its
// "Loading..." prompt), and the next run may start a moment after the last one ended.
// Tests that check neither shorten them; they wait for the state, never for the time.
struct TPreviewPauses {
    int FirstPageMs = 1000;
    int NextRunMs = 1500;
};
TPreviewPauses PreviewPauses();
void SetPreviewPauses(const TPreviewPauses& AValue);

class TWirePreviewController : public QObject {
    Q_OBJECT
public:
    // AHost: the main window; the overlays are its children.
    explicit TWirePreviewController(QWidget* AHost);
    ~TWirePreviewController() override;

    void SetPageWorker(TWirePageWorker* AWorker);
    // The project's title and page tree for the controller panel.
    void SetProjectManager(TProjectManager* AManager);
    TWirePageWorker* PageWorker() const { return FPageWorker; }
    // Starts the preview of the worker's current page; its on-load interactions start
    // ADelay ms after the page has loaded.
    void Start(int ADelay);
    // The start is over: the "Loading..." window goes and the keys and presses reach the
    // controller.
    void ReadyContinue();
    void Stop();
    void SkipPage(const TWireLink* ALink);
    void SkipPage(TWirePage* APage);
    void GoBack() { doNavigate(TNavigateType::stBack); }
    void doNavigate(TNavigateType AType);
    void SetIsFullScreen(bool AValue);
    void ShowFullScreenAlertWindow();
    void TogglePageRemark();
    void ToggleControllerPanel();
    // The user drags a marquee over the page; the text inside it goes to the clipboard.
    void StartCopySelText();
    void CopyAllText();

    bool IsStarted() const { return FIsStarted; }
    bool IsTerminate() const { return FIsTerminate; }
    bool IsSkipping() const { return FIsBlockMoveProc; }
    const TPreviewHistory& History() const { return FHistory; }
    TFrame_navigateBar* NavigateBar() const { return FNavigateBar; }
    TFrm_PageRemark* PageRemark() const { return FPageRemark; }
    TFrame_PreviewControllerPanel* ControllerPanel() const { return FLeftPanel; }
    TRemarkLayer* RemarkLayer() const { return FRemarkLayer; }
    TSelectLayer* SelectLayer() const { return FSelectLayer; }
    TPreviewCommontLayer* CommentLayer() const;
    QPointF ClipAreaScrollValue() const { return FClipAreaScrollValue; }
    bool IsHintingLinkAreas() const;
    TPageView* PageView() const { return FPageView; }
    QWidget* FocusAnchor() const { return FFocusAnchor; }
    QWidget* Prompt() const;
    // The first page's start (its delayed load and on-load step) is still under way:
    // the pointer does not reach the page yet.
    bool IsLoadingFirstPage() const { return FIsLoadingFirstPage; }

    // A page link of a component fired while previewing.
    void ComTriggerLink(TWireComponent* ACom, const TWireLink* ALink);

signals:
    void PreviewStarting(TWirePreviewController*);
    void PreviewEnded(TWirePreviewController*);
    void FullScreenChanged(bool);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TSkipLink {
        bool IsSet = false;
        TWireLinkAnimateType Animate = TWireLinkAnimateType::AmNone;
        int Duration = 0;
        int Delay = 0;
    };
    bool IsNeedTransition() const;
    void DoSkipPage();
    void PreparePageView();
    void StopPageView();
    void AfterPageLoaded();
    void AfterSkipPageLoaded(bool ATransition);
    void OnPageViewSkiped();
    void StartOnLoad();
    void UpdatePageRemark(bool AUseAnimation);
    void HookComLinks();
    void DoEndPreview();
    void ApplyRunConfig();
    void TakeFocus();
    void RelayoutOverlays();
    // The page beside the docked panels: the work container keeps their widths free. The
    // view shows its bars where a device page does not fit, and a web page or whiteboard
    // scrolls back to where it was last left (to its top with AResetScroll).
    void LayoutPageWorker(bool AResetScroll = false);
    void ApplyLayoutScroll(TPreviewScroll AScroll);
    void BringLayersToFront();
    // The markup layer over the page: the content's size and place, moved up by the clip
    // area's scroll when the markup rolls with the page; shown as the panel's box says.
    void PlaceCommentLayer();
    // The page's top-level markup into the layer (AIn) or back onto the page.
    void SetCommentComsInLayer(bool AIn);
    // Follows (AHook) or stops following the scrolling of the page's clip area.
    void HookClipAreaScroll(bool AHook);
    void OnClipAreaScroll(TWireScrollView* ASender, float AX, float AY);
    void ShowComRemark(const QPointF& AViewPos);
    void HintLinkAreas();
    void CopyText(const QString& AText);
    bool IsSelecting() const;
    QString CurrentPageID() const;
    TWirePage* FindPage(const QString& AID) const;

    QWidget* FHost;
    QPointer<TWirePageWorker> FPageWorker;
    // The one wait for the components to finish their stop work.
    QMetaObject::Connection FStopReadyConnection;
    TFrame_navigateBar* FNavigateBar = nullptr;
    TFrm_PageRemark* FPageRemark = nullptr;
    TFrame_PreviewControllerPanel* FLeftPanel = nullptr;
    QPointer<TProjectManager> FProjectManager;
    TRemarkLayer* FRemarkLayer = nullptr;
    TSelectLayer* FSelectLayer = nullptr;
    QPointer<TPreviewCommontLayer> FCommontLayer;
    // How far the page's clip area (the scroll view of a long phone page) is scrolled.
    QPointF FClipAreaScrollValue;
    QVariantAnimation* FFadeAni = nullptr;
    QMargins FOldContainerMargins;
    bool FContainerMarginsSaved = false;
    // The page whose last scroll position was given back since it loaded: the user's
    // scrolling on it stands from then on.
    QString FScrollRestoredPageID;
    QBrush FOldBackground;
    bool FBackgroundSaved = false;
    QPalette FOldAreaPalette;
    bool FOldAreaAutoFill = false;
    bool FAreaPaletteSaved = false;
    QPalette FOldContainerPalette;
    bool FOldContainerAutoFill = false;
    bool FContainerPaletteSaved = false;
    // The view's container while the run places the page in it.
    QPointer<QWidget> FWatchedContainer;
    TPageView* FPageView = nullptr;
    QWidget* FFocusAnchor = nullptr;
    QPointer<TFullScreenAlertWindow> FPrompt;
    TPreviewHistory FHistory;
    QString FTargetPageID;
    TSkipLink FCurrentSkipLink;
    QString FOldPageID;
    float FOldPageWorkerScale = 1;
    TShellOS FOldShellOS = TShellOS::SoIOS;
    TShellDrawMode FOldShellDrawMode = TShellDrawMode::SmNormal;
    std::function<void(TWirePageWorker*, float, float)> FOldPageworkerZoomChange;
    bool FIsStarted = false;
    bool FIsTerminate = false;
    bool FIsBlockMoveProc = false;
    bool FIsDelayStartLoadInteractive = false;
    bool FKeyPress = false;
    bool FIsLoadingFirstPage = false;
    bool FHooked = false;
    bool FIsStopping = false;
};
