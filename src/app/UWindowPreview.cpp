/*
 * Runs the prototype inside the main window and puts the editor back afterwards. Run clears
 * leftover interactions and calls Start, which creates a controller and connects its signals. The
 * controller's PreviewStarting leads to OnStartBefore, which records the window's view in FBefore
 * and hides the editor. PreviewEnded leads to OnEndAfter, which restores that view and deletes the
 * controller after a short delay. FController and FCanStart together keep a second run from
 * starting too early, and StateChanged tells listeners when to look again.
 */
#include "app/UWindowPreview.h"
#include "app/FormMain.h"
#include "app/FormMainHelper.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "editor/canvas/UScrollClipBands.h"
#include "editor/canvas/UPageController.h"
#include "editor/canvas/UAutoFitManager.h"

#include <QAction>
#include <QPalette>
#include <QSplitter>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Language/UMessageID.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UAppMode.h"
#include "components/model/UAppRuntimeOptions.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/preview/UTextInputManager.h"
#include "editor/preview/UWireInteractiveWorker.h"
#include "editor/preview/UWirePreviewController.h"

namespace {
// Runtime option names: Start sets the first and OnEndAfter clears it, while the second blocks Run
// for as long as it is true.
const QString kFreezed = QStringLiteral("isFreezedWorker");
const QString kLinkDragging = QStringLiteral("isLinkDraging");
// Commands that keep working while the prototype runs.
const QStringList kPreviewActions = {QStringLiteral("Act_FullScreen"), QStringLiteral("Act_ZoomNone")};
} // namespace

TWindowPreview::TWindowPreview(TFrm_Main& AWindow) : FWindow(AWindow) {}

TWirePreviewController* TWindowPreview::Controller() const { return FController.data(); }

// Only commands that were enabled are switched off and remembered, so one that was already
// disabled isn't enabled by the return. A second call with true adds nothing, as the remembered
// ones are disabled by then.
void TWindowPreview::GateActions(bool APreview)
{
    if (!APreview) {
        // An action may have been destroyed during the run; its guarded pointer is then null and
        // is skipped.
        for (const QPointer<QAction>& a : FRestingActions)
            if (a)
                a->setEnabled(true);
        FRestingActions.clear();
        return;
    }
    for (QAction* a : FWindow.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!a->isEnabled() || kPreviewActions.contains(a->objectName()))
            continue;
        a->setEnabled(false);
        FRestingActions << a;
    }
}

void TWindowPreview::CoverWindow()
{
    FCover = new QWidget(&FWindow);
    FCover->setObjectName(QStringLiteral("Rect_PreviewCover"));
    // Without this a plain child widget would not paint its palette's window colour, and the
    // editor would show through.
    FCover->setAutoFillBackground(true);
    QPalette palette = FCover->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(GetAppOption()->GetPreview()->PreviewBackgroundColor));
    FCover->setPalette(palette);
    LayCover();
    FCover->raise();
    FCover->show();
}

void TWindowPreview::LayCover()
{
    // The cover is a child of the window, so it takes the window's own rectangle, which starts at
    // 0,0. Call this again whenever the window changes size.
    if (FCover)
        FCover->setGeometry(FWindow.rect());
}

void TWindowPreview::Run()
{
    const TWirePageWorker* worker = FWindow.Parts().PageWorker;
    if (TAppRuntimeOptions::IsTrue(kLinkDragging) || !worker || !worker->CurrentPage())
        return;
    TInteractiveManager* player = GetInteractiveManager();
    if (!player->IsRunning()) {
        Start();
        return;
    }
    // Interactions of an earlier run still going: stop them first.
    QPointer<TWindowPreview> self(this);
    // The old interactions are ended from a timer, and the state is tested again: Start follows
    // only if nothing is running any more, otherwise the user gets a message.
    CallByTimeOut(10, [self] {
        if (!self)
            return;
        TInteractiveManager* p = GetInteractiveManager();
        p->TerminateAll();
        if (p->IsRunning())
            TAlert::Ok(MessageTexts[msgMainPreviewStartError]);
        else
            self->Start();
    }, this);
}

void TWindowPreview::Start()
{
    const TMainParts parts = FWindow.Parts();
    TWirePageWorker* worker = parts.PageWorker;
    // A run needs a page, no controller left from the last run, and the pause after that run to be
    // over.
    if (FController || !FCanStart || !worker || !worker->CurrentPage())
        return;
    TAutoFitManager::I().Hide();
    // The controller's start saves the page before it loads it for the run.
    if (TWireGroup* group = worker->ActiveGroup())
        group->SelNone(true);
    SetAppStatus(TWireAppStatus::asPreview);
    // Stays false until the pause that OnEndAfter begins has run out.
    FCanStart = false;
    auto* controller = new TWirePreviewController(&FWindow);
    FController = controller;
    connect(controller, &TWirePreviewController::FullScreenChanged, this, [this] { FWindow.ToggleFullScreen(); });
    controller->SetPageWorker(worker);
    controller->SetProjectManager(parts.ProjectManager);
    // Both signals are connected before Start is called, because PreviewStarting may come from
    // within that call and OnStartBefore must not miss it.
    connect(controller, &TWirePreviewController::PreviewStarting, this, [this] { OnStartBefore(); });
    connect(controller, &TWirePreviewController::PreviewEnded, this, [this] { OnEndAfter(); });
    TAppRuntimeOptions::SetProperties(kFreezed, true);
    controller->Start(PreviewPauses().FirstPageMs);
    emit StateChanged();
    QPointer<TWirePreviewController> guard(controller);
    // In preview mode the run continues at once; in the editor it waits a second. The timer's
    // guard covers a run that ended and lost its controller within that second.
    if (IsPreviewAppMode()) {
        controller->ReadyContinue();
        return;
    }
    CallByTimeOut(1000, [guard] {
        if (guard)
            guard->ReadyContinue();
    }, controller);
}

void TWindowPreview::Stop()
{
    // Between runs, or before the controller has started, there is nothing to stop.
    if (FController && FController->IsStarted())
        FController->Stop();
}

void TWindowPreview::OnStartBefore()
{
    // The player's prototype takes the window now.
    if (FCover) {
        FCover->deleteLater();
        FCover = nullptr;
    }
    const TMainParts parts = FWindow.Parts();
    TWirePageWorkContainer* container = parts.PageWorkContainer;
    // The view is recorded before anything below changes it. Full screen in particular must be
    // read before the toggle, or the window would stay full screen after the run.
    FBefore.ShowGuide = container && container->IsShowGuideLines();
    FBefore.ShowRule = container && container->IsShowRuler();
    FBefore.FullScreen = FWindow.isFullScreen();
    if (!IsPreviewAppMode() && !FWindow.isFullScreen())
        FWindow.ToggleFullScreen();
    if (FController)
        FController->ShowFullScreenAlertWindow();
    FBefore.LeftVisible = parts.LeftPanel->isVisible();
    FBefore.RightVisible = parts.RightPanel->isVisible();
    // The widths are read while the side panels are still in place, because hiding them changes
    // the splitter's sizes.
    FBefore.Columns = parts.MainSplitter->sizes();
    // Guide lines and rulers go for the run; their options stay as they are.
    if (container) {
        container->SetIsShowGuideLines(false);
        container->SetIsShowRuler(false);
    }
    if (parts.ClipBands)
        parts.ClipBands->SetPreview(true);
    SetLayout(true);
}

void TWindowPreview::SetLayout(bool AEntering)
{
    const TMainParts parts = FWindow.Parts();
    if (AEntering) {
        parts.LeftPanel->hide();
        parts.RightPanel->hide();
        parts.ToolBar->hide();
        if (parts.FunctionModules)
            parts.FunctionModules->StopMobilePreview();
        return;
    }
    // In preview mode the editor's panels stay hidden, since OnEndAfter closes the window right
    // after this.
    if (!IsPreviewAppMode()) {
        parts.LeftPanel->setVisible(FBefore.LeftVisible);
        parts.RightPanel->setVisible(FBefore.RightVisible);
        parts.ToolBar->show();
        RestoreColumns(parts.MainSplitter, FBefore.Columns);
    }
    // Undoes the asPreview status set in Start, in both modes.
    RestoreAppStatus(TWireAppStatus::asPreview);
}

void TWindowPreview::OnEndAfter()
{
    SetLayout(false);
    if (IsPreviewAppMode()) {
        FWindow.close();
        return;
    }
    const TMainParts parts = FWindow.Parts();
    parts.StatusBar->show();
    // Leaves full screen only if the run entered it: a window that was full screen before stays
    // so.
    if (!FBefore.FullScreen && FWindow.isFullScreen())
        FWindow.ToggleFullScreen();
    if (TWirePageWorkContainer* container = parts.PageWorkContainer) {
        container->SetIsShowRuler(FBefore.ShowRule);
        container->SetIsShowGuideLines(FBefore.ShowGuide);
    }
    if (parts.ClipBands)
        parts.ClipBands->SetPreview(false);
    parts.PageController->ShowSelectionAgain();
    TAppRuntimeOptions::SetProperties(kFreezed, false);
    TTextInputManager::FreeSelf();
    // FCanStart is still false here; a second signal follows when the next run may start.
    emit StateChanged();
    // The controller goes once its own call has returned; the next run may start a moment later.
    QPointer<TWindowPreview> self(this);
    QPointer<TWirePreviewController> controller(FController);
    // Two delays in a row: after 10 ms the controller is deleted, and NextRunMs later FCanStart
    // turns true. Deleting it here directly would destroy an object whose signal is still being
    // delivered.
    CallByTimeOut(10, [self, controller] {
        // The controller is deleted even if this object has gone; a null pointer does no harm to
        // delete.
        delete controller.data();
        if (!self)
            return;
        self->FController = nullptr;
        CallByTimeOut(PreviewPauses().NextRunMs, [self] {
            if (self) {
                self->FCanStart = true;
                emit self->StateChanged();
            }
        }, self);
    }, this);
}
