/*
 * Runs a page as a live preview inside the editor's own page worker and puts the editor back
 * afterwards. SetPageWorker must come first, as it notes the state to restore; Start then switches
 * the worker to preview and loads the page, and ReadyContinue lets keys and presses in. Links, the
 * page tree and the history keys lead to a page load whose callback hooks the new components and
 * starts the on-load interactions. Layout reads the overlays' positions and fits the page between
 * them. Stop asks the worker to wind down, and its ready signal ends the run; the started,
 * stopping and terminate flags gate nearly all of this.
 */
#include "editor/preview/UWirePreviewController.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/UAppMode.h"
#include "components/kinds/UWireScrollView.h"
#include "components/model/UWireControlXmlFixup.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UPageWorkerParams.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/preview/FramePageRemark.h"
#include "editor/preview/UPreviewLayers.h"
#include "editor/preview/UPreviewLayout.h"
#include <QVariantAnimation>
#include "editor/preview/FramePreviewControllerPanel.h"
#include "PCommon/Pages/UWirePages.h"
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include "editor/preview/FramePreviewNavigateBar.h"
#include "editor/preview/UPreview.h"
#include "editor/preview/UTextInputManager.h"

namespace {
// A null widget gives false, since qobject_cast passes null through, so callers may hand in the
// focus widget unchecked. Spin boxes are listed on their own because the box, not its inner line
// edit, holds the keyboard focus.
bool IsEditWidget(const QWidget* AWidget)
{
    return qobject_cast<const QLineEdit*>(AWidget) || qobject_cast<const QPlainTextEdit*>(AWidget)
        || qobject_cast<const QTextEdit*>(AWidget) || qobject_cast<const QAbstractSpinBox*>(AWidget);
}

// Walks the tree depth first: each item gets the flag, and an item that is itself a group is
// entered as well. The group passed in is not changed, just what it holds; null is accepted and
// does nothing.
void SetRemarkFlagsVisible(TWireGroup* AGroup, bool AVisible)
{
    if (!AGroup)
        return;
    for (TWireComponent* c : AGroup->Items()) {
        c->SetRemarkFlagVisible(AVisible);
        if (auto* g = qobject_cast<TWireGroup*>(c))
            SetRemarkFlagsVisible(g, AVisible);
    }
}
} // namespace

namespace {
TPreviewPauses GPreviewPauses;

// The overlays of the last run (its controller panel, navigate bar and page remark), kept
// hidden on their host for the next run: building their widgets was a good part of every
// start. Each comes back as built anew (its Reset); each goes when its texts would be
// stale (a language switch) and with its host.
template <typename T>
struct TParked {
    // A QPointer, because the parked widget is still a child of its host: when the host goes, the
    // widget goes with it and this turns null, so the next Take builds a new one.
    QPointer<T> Widget;
    QMetaObject::Connection LanguageWatch;

    // Hands the widget over for a run. The language watch is cut first, or a language switch
    // during the run would delete a widget the controller still holds. A widget parked under
    // another host does not fit: it is deleted and a new one is made for AHost.
    T* Take(QWidget* AHost)
    {
        QObject::disconnect(LanguageWatch);
        T* widget = Widget.data();
        Widget = nullptr;
        if (widget && widget->parentWidget() == AHost) {
            widget->Reset();
            return widget;
        }
        delete widget;
        return new T(AHost);
    }
    // The counterpart of Take: the controller gives its widget up here and must not use it
    // afterwards. AOwner is that controller, and just the connections that lead to it are cut;
    // those the widget has within itself stay.
    void Park(T* AWidget, QObject* AOwner)
    {
        // No listener may outlive its controller.
        QObject::disconnect(AWidget, nullptr, AOwner, nullptr);
        // Reset at once too: the panel's page tree reads a project that may close before
        // the next run.
        AWidget->hide();
        AWidget->Reset();
        QObject::disconnect(LanguageWatch);
        // One widget of a type is kept. If two controllers end one after the other, the second
        // one's widget replaces the first one's, which is deleted here; the comparison keeps a
        // widget that is parked twice from being deleted while it is stored.
        if (Widget != AWidget)
            delete Widget.data();
        Widget = AWidget;
        // At once, not later: a run starting before a later deletion would take it.
        LanguageWatch = QObject::connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, AWidget,
                                         [AWidget] { delete AWidget; });
    }
};

// A static inside a template function gives one slot per widget type for the whole process, so
// controllers made one after another, even on different hosts, share it. Take therefore has to
// compare the host.
template <typename T>
TParked<T>& Parked()
{
    static TParked<T> parked;
    return parked;
}
} // namespace

TPreviewPauses PreviewPauses() { return GPreviewPauses; }

void SetPreviewPauses(const TPreviewPauses& AValue)
{
    // At least a millisecond: the first page's load stays a later call, as the start expects.
    GPreviewPauses = {std::max(AValue.FirstPageMs, 1), std::max(AValue.NextRunMs, 1)};
}

// Builds or takes back the overlays as hidden children of the host. Their signals are connected
// with this controller as the receiver, which is what allows Park to drop them all in one call
// when the widgets outlive it.
TWirePreviewController::TWirePreviewController(QWidget* AHost) : QObject(AHost), FHost(AHost)
{
    setObjectName(QStringLiteral("PreviewController"));
    // A one-pixel widget that holds the keyboard focus during the run. The event filter treats
    // Home, Enter and the arrows as navigation just while this widget is focused, so other widgets
    // keep those keys for themselves.
    FFocusAnchor = new QWidget(AHost);
    FFocusAnchor->setObjectName(QStringLiteral("PreviewFocusAnchor"));
    FFocusAnchor->setFocusPolicy(Qt::StrongFocus);
    FFocusAnchor->setGeometry(0, 0, 1, 1);
    FFocusAnchor->hide();

    FNavigateBar = Parked<TFrame_navigateBar>().Take(AHost);
    FNavigateBar->hide();
    connect(FNavigateBar, &TFrame_navigateBar::ExitRequested, this, [this] { Stop(); });
    connect(FNavigateBar, &TFrame_navigateBar::NavigateRequested, this,
            [this](TNavigateType AType) { doNavigate(AType); });
    connect(FNavigateBar, &TFrame_navigateBar::CopyAllTextRequested, this, [this] { CopyAllText(); });
    connect(FNavigateBar, &TFrame_navigateBar::PageRemarkRequested, this, [this] { TogglePageRemark(); });
    connect(FNavigateBar, &TFrame_navigateBar::FullScreenChanged, this, &TWirePreviewController::FullScreenChanged);

    FLeftPanel = Parked<TFrame_PreviewControllerPanel>().Take(AHost);
    FLeftPanel->hide();
    connect(FLeftPanel, &TFrame_PreviewControllerPanel::RunConfigChanged, this, [this] { ApplyRunConfig(); });
    // The scale goes to the worker before the layout, because LayoutPageWorker reads it back from
    // there. The true asks the layout to reset the scroll position, which belonged to the former
    // zoom.
    connect(FLeftPanel, &TFrame_PreviewControllerPanel::ZoomChanged, this, [this](float AScale) {
        if (FPageWorker && FPageWorker->IsPreview())
            FPageWorker->SetScaleValue(AScale);
        LayoutPageWorker(true);
    });
    connect(FLeftPanel, &TFrame_PreviewControllerPanel::PositionChanged, this, [this](const QPoint& APos) {
        // The stored option decides whether the next Start opens the panel. It counts as open just
        // when it is visible and exactly at the left edge: at x = 0 it is stored as shown, at x =
        // -40 as not shown.
        GetAppOption()->GetPreview()->IsShowControllerPanel = APos.x() == 0 && FLeftPanel->isVisible();
        LayoutPageWorker();
    });
    // Pages picked in the tree never play a transition.
    connect(FLeftPanel, &TFrame_PreviewControllerPanel::OpenPageChosen, this,
            [this](TWirePage* APage) { SkipPage(APage); });
    connect(FNavigateBar, &TFrame_navigateBar::ControllerPanelRequested, this, [this] { ToggleControllerPanel(); });

    connect(FNavigateBar, &TFrame_navigateBar::CopySelTextRequested, this, [this] { StartCopySelText(); });
    FRemarkLayer = new TRemarkLayer(AHost);
    FSelectLayer = new TSelectLayer(AHost);
    // The layer reports the area in host coordinates. Each corner is taken on its own through
    // global and viewport coordinates to the scene, so zoom and scroll are accounted for, and the
    // text found in the resulting rectangle is copied.
    connect(FSelectLayer, &TSelectLayer::AreaSelected, this, [this](const QRectF& ARect) {
        if (!FPageWorker)
            return;
        TWirePageWorkScrollArea* area = FPageWorker->ScrollArea();
        const auto toScene = [&](const QPointF& P) {
            return area->ViewToScene(area->viewport()->mapFromGlobal(FHost->mapToGlobal(P.toPoint())));
        };
        CopyText(FPageWorker->GetComsText(false, false, QRectF(toScene(ARect.topLeft()), toScene(ARect.bottomRight()))));
    });

    FPageRemark = Parked<TFrm_PageRemark>().Take(AHost);
    FPageRemark->InitBounds();
    connect(FPageRemark, &TFrm_PageRemark::PositionChanged, this, [this] { LayoutPageWorker(); });
    // This filter serves the host's resizes from construction on. The application-wide one for
    // keys and the mouse is separate: ReadyContinue installs it and Stop removes it.
    AHost->installEventFilter(this);
}

// Takes the application filter off first, so that no event reaches a half-destroyed controller.
// The three costly overlays are parked, the rest is deleted. Putting the worker back into its
// editing state is the work of DoEndPreview, not of this destructor.
TWirePreviewController::~TWirePreviewController()
{
    qApp->removeEventFilter(this);
    delete FPrompt.data();
    delete FPageView;
    Parked<TFrame_PreviewControllerPanel>().Park(FLeftPanel, this);
    delete FCommontLayer.data();
    delete FRemarkLayer;
    delete FSelectLayer;
    Parked<TFrame_navigateBar>().Park(FNavigateBar, this);
    Parked<TFrm_PageRemark>().Park(FPageRemark, this);
    delete FFocusAnchor;
}

QWidget* TWirePreviewController::Prompt() const
{
    return FPrompt.data();
}

// Has to run before Start, with the page still open that the editor should return to. A comment
// layer left on another worker is deleted, since the layer is a child item of its worker; null
// just lets go of the worker and leaves the saved values alone.
void TWirePreviewController::SetPageWorker(TWirePageWorker* AWorker)
{
    FPageWorker = AWorker;
    if (FCommontLayer && FCommontLayer->parentItem() != AWorker)
        delete FCommontLayer.data();
    if (!AWorker)
        return;
    // The worker owns the layer: it goes with the worker's scene. It follows the page
    // wherever the shell or the layout move it.
    if (!FCommontLayer) {
        FCommontLayer = new TPreviewCommontLayer(AWorker);
        for (QGraphicsObject* moving : {static_cast<QGraphicsObject*>(AWorker->Content()),
                                        static_cast<QGraphicsObject*>(AWorker->GetRootGroup())}) {
            // The layer is the context of these connections, so they end with it and a later layer
            // starts without duplicates. The captured this stays valid because the destructor
            // deletes the layer.
            connect(moving, &QGraphicsObject::xChanged, FCommontLayer, [this] { PlaceCommentLayer(); });
            connect(moving, &QGraphicsObject::yChanged, FCommontLayer, [this] { PlaceCommentLayer(); });
        }
    }
    // From here on are the values DoEndPreview gives back. A call during a run would record the
    // run's own scale, shell and page as the ones to return to.
    FOldPageWorkerScale = AWorker->ScaleValue();
    FOldShellOS = AWorker->ShellFrame()->OS();
    FOldShellDrawMode = AWorker->ShellFrame()->DrawMode();
    FOldPageID = CurrentPageID();
    FLeftPanel->SetWirePlatform(AWorker->ProjectParams().WirePlatform);
    if (TWirePage* page = AWorker->CurrentPage())
        FLeftPanel->PageLabel()->setText(page->Title());
}

void TWirePreviewController::SetProjectManager(TProjectManager* AManager)
{
    if (!AManager)
        return;
    FProjectManager = AManager;
    FLeftPanel->SetProjectName(AManager->GetName());
    FLeftPanel->SetProjectManager(AManager);
}

// Empty when no worker or page is there; FindPage answers an empty ID with null, so the two fit
// together without extra checks.
QString TWirePreviewController::CurrentPageID() const
{
    return FPageWorker && FPageWorker->CurrentPage() ? FPageWorker->CurrentPage()->ID() : QString();
}

// Searches the document that the open page belongs to, so there must be an open page, and the
// result may be null when the page has been deleted. Callers look a page up again by its ID
// instead of keeping a pointer to it.
TWirePage* TWirePreviewController::FindPage(const QString& AID) const
{
    if (AID.isEmpty() || !FPageWorker || !FPageWorker->CurrentPage())
        return nullptr;
    TWireAbstractDocument* doc = FPageWorker->CurrentPage()->GetDocument();
    return doc ? doc->FindPageByID(AID) : nullptr;
}

// Covers the host until ReadyContinue deletes the prompt. The FPrompt test keeps a second call
// from stacking another window on the first.
void TWirePreviewController::ShowFullScreenAlertWindow()
{
    if (IsPreviewAppMode() || FPrompt)
        return;
    FPrompt = new TFullScreenAlertWindow(FHost);
    FPrompt->SetPrompt(MessageTexts[msgMainPreviewReady], QString());
    FPrompt->setGeometry(FHost->rect());
    FPrompt->show();
    FPrompt->raise();
}

// Switches the worker over and starts the load; the callback below finishes the start once the
// page is there. Without a worker or an open page nothing happens, and PreviewStarting is not sent
// either. Keys and presses still pass by the controller until ReadyContinue has installed its
// filter.
void TWirePreviewController::Start(int ADelay)
{
    if (!FPageWorker || !FPageWorker->CurrentPage())
        return;
    emit PreviewStarting(this);
    FIsTerminate = false;
    FIsStopping = false;
    TWirePageWorker* w = FPageWorker;
    // The run's start changes the whole page (its load, the run's looks of every component):
    // one repaint of it, not one per component.
    TPageRepaintsHold held(w->Content());
    w->SavePageComsData(true);
    // Has to precede ApplyRunConfig and LayoutPageWorker below: the first sets the zoom and the
    // second does anything at all just while the worker says it is in preview.
    w->SetIsPreview(true);
    // The pointer reaches the page only once the page's start is over.
    FIsLoadingFirstPage = true;
    QPointer<TWirePreviewController> self(this);
    w->LoadPageInPreviewState(
        w->CurrentPage(),
        [self] {
            // The load may finish after the run has ended or the controller is gone, hence the
            // guarded pointer and the terminate test. Without them the callback would start
            // interactions on a page that is back in the editor.
            if (!self || self->FIsTerminate || !self->FPageWorker)
                return;
            SetRemarkFlagsVisible(self->FPageWorker->GetRootGroup(), GetAppOption()->GetPreview()->IsShowRemarkFlag);
            self->HookClipAreaScroll(true);
            self->FIsLoadingFirstPage = false;
            self->HookComLinks();
            self->StartOnLoad();
            self->UpdatePageRemark(false);
        },
        ADelay, false, false);
    FIsDelayStartLoadInteractive = false;
    w->ScrollArea()->SetIsPreview(true);
    ApplyRunConfig();
    PlaceCommentLayer();
    SetCommentComsInLayer(true);
    // The page's present components get their link handler now, and the load's callback repeats
    // this for whatever components are there afterwards. The handler is assigned, not added, so
    // the repeat does not make a click count twice.
    HookComLinks();
    // Link clicks, history steps, text selection and Stop are refused until this is set.
    FIsStarted = true;
    if (GetAppOption()->GetPreview()->IsShowControllerPanel) {
        FLeftPanel->setGeometry(0, 0, TFrame_PreviewControllerPanel::KWidth, FHost->height());
        FLeftPanel->show();
    }
    FLeftPanel->SelectPage(w->CurrentPage());
    FNavigateBar->InitPosition();
    FNavigateBar->show();
    BringLayersToFront();
    LayoutPageWorker();
    // The anchor has to be visible before TakeFocus, which does nothing while it is hidden.
    FFocusAnchor->show();
    TakeFocus();
}

// Called once the waiting is over. The prompt goes in any case, but a run that is stopping or has
// ended gets no filter, as nothing would take it off again. FHooked both guards against a second
// installation and tells eventFilter that the run accepts input.
void TWirePreviewController::ReadyContinue()
{
    delete FPrompt.data();
    if (FIsTerminate || FIsStopping)
        return;
    FIsBlockMoveProc = false;
    if (!FHooked) {
        qApp->installEventFilter(this);
        FHooked = true;
    }
}

// Carries the preview options over to the worker, its shell and the scroll area. It runs at the
// start, after each page load and on each change in the panel, so a repeated call with unchanged
// options must do no harm.
void TWirePreviewController::ApplyRunConfig()
{
    if (!FPageWorker)
        return;
    TWirePageWorker* w = FPageWorker;
    const TPreviewData* options = GetAppOption()->GetPreview();
    w->Params().SetIsDisplayLinkArea(options->IsPreviewDisplayLinkArea);
    w->Params().SetIsDisplayLinkAreaWhenHover(options->IsPreviewLinkAreaWhenHover);
    if (w->IsPreview())
        w->Params().SetIsDisplayCommentComs(options->IsPreviewDisplayCommentComs);
    if (!options->IsPreviewDisplayLinkArea)
        w->GetRootGroup()->SetLinkAreaOpacity(0);
    if (IsMobilePlatform(w->ProjectParams().WirePlatform)) {
        w->ShellFrame()->SetOS(options->PreviewShellOS);
        // The project keeps the device it was last previewed on.
        if (FProjectManager && FProjectManager->GetDocument())
            FProjectManager->GetDocument()->PreviewParam()->SetShellOS(options->PreviewShellOS);
    }
    w->ShellFrame()->SetDrawMode(options->PreviewShellDrawMode);
    if (IsMobilePlatform(w->ProjectParams().WirePlatform) && FLeftPanel->OSBox()->currentIndex() != int(options->PreviewShellOS))
        FLeftPanel->OSBox()->setCurrentIndex(int(options->PreviewShellOS));
    // Saved on the first call alone. A second save would pick up the preview's own colour, and
    // DoEndPreview would then leave that in the editor.
    if (!FBackgroundSaved) {
        FOldBackground = w->ScrollArea()->backgroundBrush();
        FBackgroundSaved = true;
    }
    w->ScrollArea()->setBackgroundBrush(QColor::fromRgba(options->PreviewBackgroundColor));
    const float scale = FLeftPanel->ZoomScale();
    if (w->IsPreview() && w->ScaleValue() != scale)
        w->SetScaleValue(scale);
    // Comes after the shell and the scale are set, since the layout measures the page with both.
    // The comment layer is placed after that.
    LayoutPageWorker();
    PlaceCommentLayer();
    SetRemarkFlagsVisible(w->GetRootGroup(), options->IsShowRemarkFlag);
}

// Gives each component below the root group, at whatever depth, a handler that leads its link to
// ComTriggerLink. Components belong to the loaded page, so this is needed after each load. The
// guarded pointer covers components that outlive the controller.
void TWirePreviewController::HookComLinks()
{
    if (!FPageWorker)
        return;
    TWireComList all;
    FPageWorker->GetRootGroup()->GetAllChildComs(all);
    QPointer<TWirePreviewController> self(this);
    for (TWireComponent* c : all)
        c->OnTriggerLinkEvent = [self](TWireComponent* ACom, TWireLink* ALink) {
            if (self)
                self->ComTriggerLink(ACom, ALink);
        };
}

// Decides where a clicked link leads: the back target goes through the history, an existing page
// through SkipPage, and a missing one gives a message. Clicks before the start is complete or
// after Stop are dropped.
void TWirePreviewController::ComTriggerLink(TWireComponent* ACom, const TWireLink* ALink)
{
    if (!ALink || !FIsStarted || FIsTerminate || FIsStopping)
        return;
    // A copy, because EmptyLink needs the ID after the message, when neither ALink nor the
    // component can be relied on; the component is guarded by its own QPointer.
    const QString target = ALink->FTargetPageID;
    if (target == TWireLink::BackTarget) {
        GoBack();
        return;
    }
    if (FindPage(target)) {
        SkipPage(ALink);
        return;
    }
    // The page was deleted: the links to it go, so that the next click does not ask again.
    QPointer<TWireComponent> com(ACom);
    TAlert::Ok(MessageTexts[msgPreviewPageNotExist]);
    if (com)
        com->EmptyLink(target);
}

// Follows a link to its page. The transition's data and the target's ID are noted in members, as
// DoSkipPage and the load's callback need them after the link itself is out of reach. A missing
// target clears the data again, so that no later skip plays this link's transition.
void TWirePreviewController::SkipPage(const TWireLink* ALink)
{
    if (!ALink)
        return;
    // The link lives on the page being left, which is freed later: keep its transition.
    FCurrentSkipLink = {true, ALink->FAnimate, ALink->FAnimateDuration, int(ALink->FAnimateAutoDelay)};
    TWirePage* page = FindPage(ALink->FTargetPageID);
    if (!page) {
        FCurrentSkipLink = {};
        TAlert::Ok(MessageTexts[msgPreviewPageNotExist]);
        return;
    }
    FTargetPageID = page->ID();
    if (!FPageWorker || FIsTerminate || FIsStopping || FPageWorker->WorkerStatus() != TPageWorkerStatus::WsNormal)
        return;
    // Recorded before the load, while CurrentPageID still names the page being left. The status
    // test above comes earlier, so a click that arrives during another load leaves no entry in the
    // history.
    FHistory.Skip(CurrentPageID(), FTargetPageID);
    // Holds back the remark hints of ShowComRemark while the pages change. Each way out of the
    // skip must clear it: the early returns of DoSkipPage, AfterSkipPageLoaded without a
    // transition, or OnPageViewSkiped with one.
    FIsBlockMoveProc = true;
    TTextInputManager::Instance()->StopInput();
    DoSkipPage();
}

// The way of the page tree. Clearing the link data first makes IsNeedTransition answer no; from
// there on it runs as a followed link does.
void TWirePreviewController::SkipPage(TWirePage* APage)
{
    FCurrentSkipLink = {};
    if (!APage) {
        TAlert::Ok(MessageTexts[msgPreviewPageNotExist]);
        return;
    }
    // A skip that cannot run leaves the history as it was.
    if (!FPageWorker || FIsTerminate || FIsStopping || FPageWorker->WorkerStatus() != TPageWorkerStatus::WsNormal)
        return;
    FTargetPageID = APage->ID();
    FHistory.Skip(CurrentPageID(), FTargetPageID);
    FIsBlockMoveProc = true;
    TTextInputManager::Instance()->StopInput();
    DoSkipPage();
}

// True when the link names an animation, the project is for a mobile platform, and both pages have
// the same screen orientation. It compares the open page with the target, so it has to be asked
// before the load replaces the open page.
bool TWirePreviewController::IsNeedTransition() const
{
    if (!FCurrentSkipLink.IsSet || FCurrentSkipLink.Animate == TWireLinkAnimateType::AmNone || !FPageWorker)
        return false;
    if (!IsMobilePlatform(FPageWorker->ProjectParams().WirePlatform))
        return false;
    TWirePage* current = FPageWorker->CurrentPage();
    TWirePage* target = FindPage(FTargetPageID);
    if (!current || !target || !current->PageDocument() || !target->PageDocument())
        return false;
    return current->PageDocument()->GetScreenOrientation() == target->PageDocument()->GetScreenOrientation();
}

// Harmless when no transition has been played yet, as the view is created for the first one. The
// signal is cut before Stop, so whatever Stop reports no longer reaches OnPageViewSkiped.
void TWirePreviewController::StopPageView()
{
    if (!FPageView)
        return;
    // A page change during a transition: the old pictures go, and the transition's end
    // does not start the on-load interactions a second time.
    disconnect(FPageView, &TPageView::PageSkipped, this, nullptr);
    FPageView->Stop();
    FPageView->Clear();
    FPageView->HideSelf();
}

// Lays a picture of the page being left over the page itself, so the load beneath it stays out of
// sight. It has to run before the load, since the snapshot is taken from the components there now.
void TWirePreviewController::PreparePageView()
{
    if (!FPageView)
        FPageView = new TPageView(FHost);
    connect(FPageView, &TPageView::PageSkipped, this, &TWirePreviewController::OnPageViewSkiped, Qt::UniqueConnection);
    TWirePageWorker* w = FPageWorker;
    TWirePageWorkScrollArea* area = w->ScrollArea();
    const QSizeF size = w->GetContentSize();
    const QPointF tl = area->SceneToView(w->ContentToScene(QPointF(0, 0)));
    const QPointF br = area->SceneToView(w->ContentToScene(QPointF(size.width(), size.height())));
    // Rounds outwards so that no edge of the page shows beside the picture: corners at (10.4,
    // 20.6) and (110.2, 220.3) give a rectangle from (10, 20) with the size 101 by 201.
    const QRect view = QRectF(tl, br).toAlignedRect();
    FPageView->setGeometry(QRect(FHost->mapFromGlobal(area->viewport()->mapToGlobal(view.topLeft())), view.size()));
    FPageView->Clear();
    FPageView->SetCurrentPageBmp(MakePageSnapshot(w->GetRootGroup(), w->Params().BackgroundColor()));
    FPageView->show();
    FPageView->raise();
}

// The common part of both skips. The target is looked up anew by its ID, and each refusal releases
// the block set by the caller. The old page's comments and scroll connection are taken off before
// the load, while its components still exist.
void TWirePreviewController::DoSkipPage()
{
    if (FIsTerminate || !FPageWorker || FPageWorker->WorkerStatus() != TPageWorkerStatus::WsNormal) {
        FIsBlockMoveProc = false;
        return;
    }
    TWirePage* target = FindPage(FTargetPageID);
    if (!target) {
        FIsBlockMoveProc = false;
        return;
    }
    // Before PreparePageView, not after: it disconnects and hides the same view that
    // PreparePageView then fills, connects and shows.
    StopPageView();
    const bool transition = IsNeedTransition();
    FIsDelayStartLoadInteractive = transition;
    if (transition)
        PreparePageView();
    FHistory.SetLastOpen(CurrentPageID());
    SetCommentComsInLayer(false);
    HookClipAreaScroll(false);
    QPointer<TWirePreviewController> self(this);
    FPageWorker->LoadPageInPreviewState(
        target,
        [self, transition] {
            if (self)
                self->AfterSkipPageLoaded(transition);
        },
        0, true, false);
}

// What a skip and a history step have in common once the new page is in the worker. Starting the
// on-load interactions is left to the caller, because a skip with a transition has to wait with
// them.
void TWirePreviewController::AfterPageLoaded()
{
    if (!FPageWorker)
        return;
    FPageWorker->ScrollArea()->SetPosValue(QPointF(0, 0));
    // A page just shown: its layout gives its last scroll position back.
    FScrollRestoredPageID.clear();
    HookClipAreaScroll(true);
    // Needs the two steps before it: the cleared page ID lets the layout restore this page's
    // scroll position, and HookClipAreaScroll has set the comments' scroll offset back to zero
    // before the comment layer is placed.
    ApplyRunConfig();
    SetCommentComsInLayer(true);
    FLeftPanel->SelectPage(FPageWorker->CurrentPage());
    HookComLinks();
    SetRemarkFlagsVisible(FPageWorker->GetRootGroup(), false);
    UpdatePageRemark(true);
    TakeFocus();
}

// Without a transition the page comes alive at once. With one, the on-load interactions wait for
// the view's PageSkipped signal, so that they do not play unseen beneath the pictures.
void TWirePreviewController::AfterSkipPageLoaded(bool ATransition)
{
    AfterPageLoaded();
    if (FPageWorker)
        SetRemarkFlagsVisible(FPageWorker->GetRootGroup(), GetAppOption()->GetPreview()->IsShowRemarkFlag);
    if (!ATransition) {
        if (!FIsTerminate)
            StartOnLoad();
        FIsBlockMoveProc = false;
        return;
    }
    // With nothing left to play, the end of the transition is called directly; otherwise its
    // signal would not come and the block would stay on.
    if (FIsTerminate || !FPageView || !FCurrentSkipLink.IsSet) {
        OnPageViewSkiped();
        return;
    }
    // The new page is loaded underneath; the transition plays over it on two pictures.
    FPageView->SetNextPageBmp(MakePageSnapshot(FPageWorker->GetRootGroup(), FPageWorker->Params().BackgroundColor()));
    FPageView->Skip(FCurrentSkipLink.Animate, FCurrentSkipLink.Duration, FCurrentSkipLink.Delay);
}

// Reached through the view's signal or directly from AfterSkipPageLoaded. The view is disconnected
// first, so one transition ends once, and the interactions start after the pictures are gone.
void TWirePreviewController::OnPageViewSkiped()
{
    if (FPageView) {
        disconnect(FPageView, &TPageView::PageSkipped, this, nullptr);
        FPageView->HideSelf();
        FPageView->Clear();
    }
    if (!FIsTerminate)
        StartOnLoad();
    FIsBlockMoveProc = false;
}

void TWirePreviewController::StartOnLoad()
{
    if (FPageWorker && FPageWorker->IsPreview() && !FIsTerminate)
        FPageWorker->StartOnLoadInteraction(nullptr);
}

// Takes one step through the history. It loads the page itself instead of calling SkipPage, which
// would record the step as a new visit. Nothing happens while a page is loading or text is being
// selected.
void TWirePreviewController::doNavigate(TNavigateType AType)
{
    if (!FPageWorker || !FIsStarted || FIsTerminate || FIsStopping || IsSelecting()
        || FPageWorker->WorkerStatus() != TPageWorkerStatus::WsNormal)
        return;
    TWirePage* current = FPageWorker->CurrentPage();
    TWireAbstractDocument* doc = current ? current->GetDocument() : nullptr;
    TWirePage* home = doc ? doc->GetFirstPage() : nullptr;
    // The document's first page serves as home. The answer is either a refusal, shown as a toast,
    // or an optional target; no target, or the page already open, ends the step silently.
    const TPreviewHistory::TStep step = FHistory.Navigate(AType, CurrentPageID(), home ? home->ID() : QString());
    if (step.Refusal != TPreviewHistory::TRefusal::None) {
        TToast::ShowToast(MessageTexts[step.Refusal == TPreviewHistory::TRefusal::NoPreviousStep ? msgPreviewNoPreviousStep
                                                                                               : msgPreviewNoNextStep]);
        return;
    }
    if (!step.Target || *step.Target == CurrentPageID())
        return;
    TWirePage* target = FindPage(*step.Target);
    if (!target)
        return;
    // History steps never play a transition.
    StopPageView();
    FCurrentSkipLink = {};
    FHistory.SetLastOpen(CurrentPageID());
    SetCommentComsInLayer(false);
    HookClipAreaScroll(false);
    TTextInputManager::Instance()->StopInput();
    QPointer<TWirePreviewController> self(this);
    FPageWorker->LoadPageInPreviewState(
        target,
        [self] {
            if (!self)
                return;
            self->AfterPageLoaded();
            self->StartOnLoad();
            // A skip whose transition this step cut short is over too.
            self->FIsBlockMoveProc = false;
        },
        0, true, false);
}

// The text is set even when the remark stays hidden, and a page without a document gives an empty
// one, so the former page's remark does not linger.
void TWirePreviewController::UpdatePageRemark(bool AUseAnimation)
{
    TWirePage* page = FPageWorker ? FPageWorker->CurrentPage() : nullptr;
    FPageRemark->SetText(page && page->PageDocument() ? page->PageDocument()->Remark() : QString());
    if (GetAppOption()->GetPreview()->IsPreviewDisplayPageRemark)
        FPageRemark->ShowPageRemark(AUseAnimation);
    else
        FPageRemark->HidePageRemark();
}

// Flips the option itself rather than the widget, so the choice also holds for the pages opened
// next: UpdatePageRemark reads it after each load.
void TWirePreviewController::TogglePageRemark()
{
    TPreviewData* options = GetAppOption()->GetPreview();
    options->IsPreviewDisplayPageRemark = !options->IsPreviewDisplayPageRemark;
    UpdatePageRemark(true);
}

// A panel slid out to the left may still be visible to Qt, so its position counts too: visible at
// x = 0 it is closed, visible at x = -200 it is opened.
void TWirePreviewController::ToggleControllerPanel()
{
    FLeftPanel->SetControllerPanelVisible(!FLeftPanel->isVisible() || FLeftPanel->x() < 0);
}

TPreviewCommontLayer* TWirePreviewController::CommentLayer() const
{
    return FCommontLayer.data();
}

// Puts the layer's origin on the page's, moved up by what the page's clip area has scrolled if
// comments are to scroll along. With the page at (20, 50) and a scroll of 120 the layer goes to
// (20, -70); with the option off it stays at (20, 50).
void TWirePreviewController::PlaceCommentLayer()
{
    if (!FCommontLayer || !FPageWorker)
        return;
    TWirePageWorker* w = FPageWorker;
    const TPreviewData* options = GetAppOption()->GetPreview();
    // The layer lies in the worker, whose scale is the zoom: it takes the page's own units.
    const QPointF origin = w->mapFromItem(w->GetRootGroup(), QPointF(0, 0));
    const double scrolled = options->IsScrollComments ? FClipAreaScrollValue.y() : 0;
    FCommontLayer->SetSize(w->GetContentSize());
    FCommontLayer->SetScaleValue(w->ScaleValue());
    FCommontLayer->setPos(origin - QPointF(0, scrolled));
    FCommontLayer->setVisible(w->IsPreview() && options->IsPreviewDisplayCommentComs);
}

// Moves the page's comments into the layer or back out. Taking them out has to happen before a
// load replaces the page or the run ends. On a whiteboard they stay where they are and just the
// overlays are raised.
void TWirePreviewController::SetCommentComsInLayer(bool AIn)
{
    BringLayersToFront();
    if (!FCommontLayer || !FPageWorker || FPageWorker->ProjectParams().WirePlatform == TWirePlatform::WtBlank)
        return;
    if (AIn) {
        FCommontLayer->AppendCom(FPageWorker.data());
        PlaceCommentLayer();
    } else {
        FCommontLayer->RemoveCom(FPageWorker.data());
    }
}

// The offset is zeroed in both directions, even if the page has no such scroll view, so that one
// page's scroll does not shift the next page's comments. The unique connection allows hooking
// twice, as a start and a load may do.
void TWirePreviewController::HookClipAreaScroll(bool AHook)
{
    if (!FPageWorker || !FPageWorker->GetRootGroup())
        return;
    FClipAreaScrollValue = QPointF();
    auto* clip = qobject_cast<TWireScrollView*>(FPageWorker->GetRootGroup()->GetComByAlias(kClipAreaScrollViewAlias));
    if (!clip)
        return;
    if (AHook)
        connect(clip, &TWireScrollView::ContentScrolled, this, &TWirePreviewController::OnClipAreaScroll,
                Qt::UniqueConnection);
    else
        disconnect(clip, &TWireScrollView::ContentScrolled, this, nullptr);
}

void TWirePreviewController::OnClipAreaScroll(TWireScrollView* ASender, float AX, float AY)
{
    if (!ASender || !ASender->ParentGroup() || !FPageWorker)
        return;
    FClipAreaScrollValue = QPointF(AX, AY);
    PlaceCommentLayer();
}

// Each raise puts its widget on top, so the last call wins: the remark layer lies over the
// navigate bar, that over the page remark, and the controller panel is lowest of the four.
void TWirePreviewController::BringLayersToFront()
{
    FLeftPanel->raise();
    FPageRemark->raise();
    FNavigateBar->raise();
    FRemarkLayer->raise();
}

// Measures what the overlays cover, lets the free function of the same name work out the numbers,
// and applies them: margins, page offset, scroll bars, scroll position, then colours. It needs a
// scroll area whose parent has a layout, and does nothing outside preview.
void TWirePreviewController::LayoutPageWorker(bool AResetScroll)
{
    if (!FPageWorker || !FPageWorker->IsPreview())
        return;
    QWidget* container = FPageWorker->ScrollArea()->parentWidget();
    QLayout* layout = container ? container->layout() : nullptr;
    if (!layout)
        return;
    // As with the palettes further down, the editor's value is saved on the first layout alone;
    // later ones would save the run's own margins.
    if (!FContainerMarginsSaved) {
        FOldContainerMargins = layout->contentsMargins();
        FContainerMarginsSaved = true;
    }
    // The window's side panels go as the run starts, and the container grows only once
    // its parents have laid out again: the page is placed anew then.
    if (FWatchedContainer != container) {
        if (FWatchedContainer)
            FWatchedContainer->removeEventFilter(this);
        FWatchedContainer = container;
        container->installEventFilter(this);
    }
    // The widths the panels cover, in the container's coordinates.
    const QRect area(container->mapTo(FHost, QPoint(0, 0)), container->size());
    // With the container at x = 100 in the host and the panel at x = 0, 240 wide, 140 of the
    // container's pixels are covered. A panel that ends left of the container gives a negative
    // number, which is cut to 0.
    const int left = FLeftPanel->isVisible() ? std::max(0, FLeftPanel->x() + FLeftPanel->width() - area.left()) : 0;
    // QRect's right() is the last pixel inside, hence the + 1. A container from x = 100, 1000
    // wide, with the remark at x = 900 gives 1099 + 1 - 900 = 200 covered, so RemarkX below
    // becomes 800.
    const int right = FPageRemark->isVisible() ? std::max(0, area.right() + 1 - FPageRemark->x()) : 0;
    TPreviewLayoutInput in;
    in.W = area.width();
    in.H = area.height();
    in.LeftPanelVisible = left > 0;
    in.LeftPanelWidth = left;
    in.RemarkVisible = right > 0;
    in.RemarkX = area.width() - right;
    const QSizeF page = FPageWorker->SmSize();
    in.Wp = page.width();
    in.Hp = page.height();
    in.S = FPageWorker->ScaleValue();
    in.Platform = FPageWorker->ProjectParams().WirePlatform;
    in.WithOffsets = true;
    in.ResetScroll = AResetScroll;
    const TPreviewLayout place = ::LayoutPageWorker(in);
    layout->setContentsMargins(int(place.LeftPadding), 0, int(place.RightPadding), 0);
    // The page sits centred in the room the panels leave (a web page keeps its top, a
    // whiteboard its place).
    TWirePageWorkScrollArea* view = FPageWorker->ScrollArea();
    // An axis for which the layout gives no value keeps its offset: X = 40 without a Y turns an
    // offset of (0, 12) into (40, 12).
    view->SetPreviewOffset(QPoint(int(place.X.value_or(view->PreviewOffset().x())),
                                  int(place.Y.value_or(view->PreviewOffset().y()))));
    if (place.ShowScrollBars && *place.ShowScrollBars != view->IsShowScrollBars())
        view->SetIsShowScrollBars(*place.ShowScrollBars);
    ApplyLayoutScroll(place.Scroll);
    if (!FAreaPaletteSaved) {
        FOldAreaPalette = view->palette();
        FOldAreaAutoFill = view->autoFillBackground();
        FAreaPaletteSaved = true;
    }
    QPalette pal = view->palette();
    const QColor room = QColor::fromRgba(GetAppOption()->GetPreview()->PreviewBackgroundColor);
    pal.setColor(QPalette::Window, room);
    // The view's margins (the page's offset) are painted in its base colour.
    pal.setColor(QPalette::Base, room);
    view->setPalette(pal);
    view->setAutoFillBackground(true);
    // The strips the panels' margins leave beside the view are the room too.
    if (!FContainerPaletteSaved) {
        FOldContainerPalette = container->palette();
        FOldContainerAutoFill = container->autoFillBackground();
        FContainerPaletteSaved = true;
    }
    QPalette around = container->palette();
    around.setColor(QPalette::Window, room);
    container->setPalette(around);
    container->setAutoFillBackground(true);
}

// The page ID noted here marks a page whose position is settled. AfterPageLoaded clears it, so
// each newly shown page gets its position once.
void TWirePreviewController::ApplyLayoutScroll(TPreviewScroll AScroll)
{
    TWirePageWorkScrollArea* view = FPageWorker->ScrollArea();
    const QString page = CurrentPageID();
    switch (AScroll) {
    case TPreviewScroll::Unchanged:
        return;
    case TPreviewScroll::ToOrigin:
        view->SetPosValue(QPointF(0, 0));
        // Going to the origin settles the page as well: a later layout that asks for the last
        // position then leaves the view alone.
        FScrollRestoredPageID = page;
        return;
    case TPreviewScroll::ToPageLastPosition:
    case TPreviewScroll::KeepHoriPageLastVert: {
        // Given back once as the page shows; a later layout (a resize, an option) leaves
        // where the user scrolled since.
        if (page.isEmpty() || page == FScrollRestoredPageID)
            return;
        FScrollRestoredPageID = page;
        const QPointF last = FPageWorker->PageLastPosition(page);
        // The second case keeps the present horizontal position and restores the vertical one: a
        // view at (30, 0) with a last position of (5, 400) goes to (30, 400).
        view->SetPosValue(AScroll == TPreviewScroll::ToPageLastPosition ? last : QPointF(view->PosValue().x(), last.y()));
        return;
    }
    }
}

void TWirePreviewController::CopyAllText()
{
    if (FPageWorker)
        CopyText(FPageWorker->GetComsText(true, false));
}

void TWirePreviewController::CopyText(const QString& AText)
{
    // An empty text leaves the clipboard as it was.
    if (AText.isEmpty())
        return;
    QApplication::clipboard()->setText(AText);
    TToast::ShowToast(MessageTexts[msgPreviewTextHasBeenCopied], true, 500);
}

// Just opens the selection layer over the whole host; the copying happens when the layer reports
// its area to the handler set up in the constructor.
void TWirePreviewController::StartCopySelText()
{
    if (!FPageWorker || !FIsStarted)
        return;
    FSelectLayer->SetPageWorker(FPageWorker);
    FSelectLayer->setGeometry(FHost->rect());
    FSelectLayer->show();
    FSelectLayer->raise();
}

// While this is true, Stop and doNavigate refuse, so the page under a selection is not changed. A
// layer that is hidden does not count, whatever state it holds.
bool TWirePreviewController::IsSelecting() const
{
    return FSelectLayer->isVisible() && FSelectLayer->IsSelecting();
}

bool TWirePreviewController::IsHintingLinkAreas() const
{
    return FFadeAni && FFadeAni->state() == QAbstractAnimation::Running;
}

// Started by a press that hits no link or interaction. A press during a running flash does not
// restart it, and with the option turned off a leftover animation is removed instead.
void TWirePreviewController::HintLinkAreas()
{
    if (!GetAppOption()->GetPreview()->IsHintLinksWhenClick) {
        delete FFadeAni;
        FFadeAni = nullptr;
        return;
    }
    if (IsHintingLinkAreas() || !FPageWorker)
        return;
    // Every hot area of the page flashes and fades out.
    FFadeAni = new QVariantAnimation(this);
    // The opacity falls evenly from 0.5 to 0 over 800 ms, so it is 0.25 after 400 ms, and the
    // areas end invisible without a closing step.
    FFadeAni->setStartValue(0.5);
    FFadeAni->setEndValue(0.0);
    FFadeAni->setDuration(800);
    QPointer<TWirePageWorker> worker(FPageWorker);
    connect(FFadeAni, &QVariantAnimation::valueChanged, this, [worker](const QVariant& AValue) {
        if (!worker)
            return;
        for (TWireComponent* c : worker->GetRootGroup()->Items())
            c->SetLinkAreaOpacity(float(AValue.toDouble()));
    });
    QVariantAnimation* ani = FFadeAni;
    connect(ani, &QVariantAnimation::finished, this, [this, ani] {
        // Deleted later, since this runs inside the animation's own signal. The member is cleared
        // just if it still points to this animation and not to a newer one.
        ani->deleteLater();
        if (FFadeAni == ani)
            FFadeAni = nullptr;
    });
    FFadeAni->start();
}

// AViewPos is in the viewport's coordinates. It goes through the scene to the page's content to
// find the component, and separately to the host, where the remark layer is placed.
void TWirePreviewController::ShowComRemark(const QPointF& AViewPos)
{
    TWirePageWorker* w = FPageWorker;
    if (!w || FIsBlockMoveProc || !GetAppOption()->GetPreview()->IsPreviewDisplayRemark) {
        FRemarkLayer->HideLayer();
        return;
    }
    const QPointF content = w->SceneToContent(w->ScrollArea()->ViewToScene(AViewPos));
    TWireComponent* com = w->GetTopMostCom(float(content.x()), float(content.y()), true, false, false);
    // A component without a remark shows the one of the nearest group around it.
    while (com && com->RemarkText().trimmed().isEmpty()) {
        TWireGroup* parent = com->ParentGroup();
        // The walk ends before the root group, so a remark on the root itself is not shown for
        // each component of the page.
        com = parent && parent != w->GetRootGroup() ? parent : nullptr;
    }
    const QString text = com ? com->RemarkText().trimmed() : QString();
    if (text.isEmpty()) {
        FRemarkLayer->HideLayer();
        return;
    }
    const QPoint at = FHost->mapFromGlobal(w->ScrollArea()->viewport()->mapToGlobal(AViewPos.toPoint()));
    FRemarkLayer->ShowLayer(text, at.x(), at.y());
}

void TWirePreviewController::SetIsFullScreen(bool AValue)
{
    FNavigateBar->SetIsFullScreen(AValue);
}

// Before Start and after the run the anchor is hidden, so a call then leaves the editor's focus
// where it is.
void TWirePreviewController::TakeFocus()
{
    if (FFocusAnchor->isVisible())
        FFocusAnchor->setFocus(Qt::OtherFocusReason);
}

// The first half of the end. Input is cut off and the transition dropped at once, but the page is
// restored in DoEndPreview when the worker reports that it is ready. FIsStopping turns away a
// second Stop in between; without a worker there is nothing to wait for.
void TWirePreviewController::Stop()
{
    if (!FIsStarted || FIsStopping || FIsTerminate || IsSelecting())
        return;
    FIsStopping = true;
    qApp->removeEventFilter(this);
    FHooked = false;
    TTextInputManager::Instance()->StopInput();
    StopPageView();
    FNavigateBar->hide();
    if (!FPageWorker) {
        DoEndPreview();
        return;
    }
    disconnect(FStopReadyConnection);
    // Connected before BeforeStopPreviewAction is called, so that a signal sent from within that
    // call is not missed. Dropping the former connection first keeps DoEndPreview from being
    // attached twice.
    FStopReadyConnection
        = connect(FPageWorker, &TWirePageWorker::PreviewStopReady, this, [this](TWirePageWorker*) { DoEndPreview(); });
    FPageWorker->BeforeStopPreviewAction();
}

// The second half of the end: gives back what the start and the layouts changed, then reloads the
// editor's page. If the worker is already gone that part is skipped, but the overlays still close
// and PreviewEnded is still sent.
void TWirePreviewController::DoEndPreview()
{
    if (FIsTerminate)
        return;
    // Set before anything is torn down, so that load callbacks and StartOnLoad, should they run
    // during the steps below, find the run over and do nothing.
    FIsTerminate = true;
    if (IInteractionRunner* runner = InteractionRunner()) {
        runner->ClearTerminateFinishProc();
        runner->TerminateAll();
    }
    delete FPrompt.data();
    StopPageView();
    FPageRemark->hide();
    FLeftPanel->hide();
    FRemarkLayer->HideLayer();
    FSelectLayer->hide();
    delete FFadeAni;
    FFadeAni = nullptr;
    if (TWirePageWorker* w = FPageWorker) {
        if (QWidget* container = w->ScrollArea()->parentWidget()) {
            if (FContainerMarginsSaved && container->layout())
                container->layout()->setContentsMargins(FOldContainerMargins);
            if (FContainerPaletteSaved) {
                container->setPalette(FOldContainerPalette);
                container->setAutoFillBackground(FOldContainerAutoFill);
            }
        }
        if (FWatchedContainer)
            FWatchedContainer->removeEventFilter(this);
        FWatchedContainer = nullptr;
        if (FBackgroundSaved)
            w->ScrollArea()->setBackgroundBrush(FOldBackground);
        w->ScrollArea()->SetPreviewOffset(QPoint(0, 0));
        w->ScrollArea()->SetIsShowScrollBars(true);
        if (FAreaPaletteSaved) {
            w->ScrollArea()->setPalette(FOldAreaPalette);
            w->ScrollArea()->setAutoFillBackground(FOldAreaAutoFill);
        }
        disconnect(FStopReadyConnection);
        // The comments leave the layer and the scroll view is disconnected while the run's
        // components are still there; LoadPage below replaces them.
        SetCommentComsInLayer(false);
        HookClipAreaScroll(false);
        if (FCommontLayer)
            FCommontLayer->HideLayer();
        w->RestoreComsState(w->GetRootGroup());
        w->Params().SetIsDisplayCommentComs(true);
        w->GetRootGroup()->SetLinkAreaOpacity(0);
        w->ScrollArea()->SetIsPreview(false);
        w->SetIsPreview(false);
        w->ShellFrame()->SetOS(FOldShellOS);
        w->ShellFrame()->SetDrawMode(FOldShellDrawMode);
        if (w->ScaleValue() != FOldPageWorkerScale)
            w->SetScaleValue(FOldPageWorkerScale);
        // The page the editor had open comes back, rebuilt from its document: nothing the
        // run changed stays on it.
        TWirePage* page = FindPage(FOldPageID);
        // Comes after the preview flags are off, so the page is loaded for editing. If the page
        // open before the run cannot be found any more, the one shown last is reloaded instead.
        w->LoadPage(page ? page : w->CurrentPage(), true, false);
        // The run's components outlive this call (the stop may come from inside one of
        // them), then go with the free queue's next turn instead of staying in memory
        // until the editor opens another page.
        w->GetRootGroup()->DestroyDelayedFreeComs();
    }
    FFocusAnchor->hide();
    FIsStarted = false;
    // Sent last, when flags, overlays and page are settled, so a listener finds the run completely
    // over.
    emit PreviewEnded(this);
}

// The remark and the panel get their new bounds first, because LayoutPageWorker works from their
// positions. The navigate bar keeps its place as far as the host's new size allows.
void TWirePreviewController::RelayoutOverlays()
{
    FPageRemark->InitBounds();
    FLeftPanel->resize(FLeftPanel->width(), FHost->height());
    LayoutPageWorker();
    if (FPrompt)
        FPrompt->setGeometry(FHost->rect());
    const QPointF p = TFrame_navigateBar::ClampedPos(FNavigateBar->pos(), FNavigateBar->size(), FHost->size());
    FNavigateBar->move(p.toPoint());
}

// Serves three filters: on the host, on the page's container and, during a run, on the whole
// application. The two resize cases come before the run's gate, so they also work before
// ReadyContinue. The application filter sees the events of all widgets, so each case below first
// checks whom the event is for.
bool TWirePreviewController::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FHost && AEvent->type() == QEvent::Resize) {
        RelayoutOverlays();
        return false;
    }
    if (FWatchedContainer && AWatched == FWatchedContainer && AEvent->type() == QEvent::Resize) {
        LayoutPageWorker();
        return false;
    }
    if (!FHooked || FIsTerminate || FIsStopping || !FPageWorker)
        return false;
    switch (AEvent->type()) {
    case QEvent::KeyPress: {
        QWidget* focused = QApplication::focusWidget();
        // Key events travel up from the focused widget: act on the first delivery only.
        if (AWatched != focused)
            return false;
        auto* e = static_cast<QKeyEvent*>(AEvent);
        // Letter shortcuts act once per press. Holding W toggles the panel a single time: the
        // first press sets FKeyPress, the repeats find it set, and the real release clears it.
        if (!IsEditWidget(focused) && !FKeyPress) {
            switch (e->key()) {
            case Qt::Key_W:
                ToggleControllerPanel();
                break;
            case Qt::Key_P:
                TogglePageRemark();
                break;
            case Qt::Key_C:
                // Just the plain key copies the page's text; Ctrl+C is left to its usual meaning.
                if (e->modifiers() == Qt::NoModifier)
                    CopyAllText();
                break;
            default:
                break;
            }
            if (!e->isAutoRepeat())
                FKeyPress = true;
        }
        // These keys are consumed, unlike the letters above, and FKeyPress does not hold them
        // back: a held arrow keeps stepping, with doNavigate refusing while a page is still
        // loading.
        if (focused == FFocusAnchor) {
            switch (e->key()) {
            case Qt::Key_Home:
                doNavigate(TNavigateType::stHome);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                doNavigate(TNavigateType::stPlayback);
                return true;
            case Qt::Key_Left:
                doNavigate(TNavigateType::stBack);
                return true;
            case Qt::Key_Right:
                doNavigate(TNavigateType::stForward);
                return true;
            default:
                break;
            }
        }
        return false;
    }
    case QEvent::KeyRelease:
        // X11 repeats a held key as release and press pairs: only the real release counts.
        if (!static_cast<QKeyEvent*>(AEvent)->isAutoRepeat())
            FKeyPress = false;
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        TWirePageWorkScrollArea* area = FPageWorker->ScrollArea();
        if (!area || AWatched != area->viewport())
            return false;
        // The page takes no presses while its start or a transition is under way.
        if (FIsLoadingFirstPage)
            return true;
        auto* e = static_cast<QMouseEvent*>(AEvent);
        TTextInputManager* input = TTextInputManager::Instance();
        // The input manager sees the press first, because it may begin or end a text input on the
        // page. If an input has the focus afterwards, or an edit widget inside the view does,
        // TakeFocus must not pull it away.
        input->ExecMouseDown(e->button(), area, e->position());
        if (input->IsFocusedInInput())
            return false;
        QWidget* focused = QApplication::focusWidget();
        if (IsEditWidget(focused) && area->isAncestorOf(focused))
            return false;
        TakeFocus();
        // Link areas that are already displayed need no hint.
        if (FPageWorker->Params().IsDisplayLinkArea())
            return false;
        // A press beside every link and interaction shows where they are.
        const QPointF scene = area->ViewToScene(e->position());
        TWireComponent* com = FPageWorker->GetRootGroup()->HitTestComponent(scene);
        TTriggerRecord trigger;
        if (com)
            com->FillTrigger(trigger, com->mapFromScene(scene));
        // A press on no component counts as a miss too. An external address makes a component a
        // link even without a page link or an interaction, so it gives no hint.
        if (!com || (!com->HasPageLinkOrComInteraction(trigger) && com->ExternalURL().isEmpty()))
            HintLinkAreas();
        return false;
    }
    case QEvent::MouseMove: {
        TWirePageWorkScrollArea* area = FPageWorker->ScrollArea();
        if (area && AWatched == area->viewport())
            ShowComRemark(static_cast<QMouseEvent*>(AEvent)->position());
        return false;
    }
    case QEvent::Leave:
        if (FPageWorker->ScrollArea() && AWatched == FPageWorker->ScrollArea()->viewport())
            FRemarkLayer->HideLayer();
        return false;
    default:
        return false;
    }
}
