// Running the prototype in the window: the run command, the start and the end of a
// preview (the window's view before it comes back after it), and full screen.
#include "app/FormMain.h"
#include "editor/canvas/UScrollClipBands.h"
#include "editor/canvas/UPageController.h"
#include "editor/canvas/UAutoFitManager.h"

#include <QAction>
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
// Runtime option held true from StartPreview until OnPreviewControllerEndAfter clears it. In
// preview app mode the window closes first, so it is not cleared there.
const QString kFreezed = QStringLiteral("isFreezedWorker");
const QString kLinkDragging = QStringLiteral("isLinkDraging");
// Commands that keep working while the prototype runs.
const QStringList kPreviewActions = {QStringLiteral("Act_FullScreen"), QStringLiteral("Act_ZoomNone")};
} // namespace

// Null until StartPreview creates a controller, and again once the delayed cleanup after a run has
// deleted it, so callers must test the result.
TWirePreviewController* TFrm_Main::PreviewController() const
{
    return FPreviewController.data();
}

void TFrm_Main::ToggleFullScreen()
{
    if (isFullScreen())
        setWindowState(FStateBeforeFullScreen);
    else {
        // Remembered so that leaving full screen brings back a maximized window as maximized, not
        // merely as a normal one.
        FStateBeforeFullScreen = windowState();
        showFullScreen();
    }
    if (FPreviewController)
        FPreviewController->SetIsFullScreen(isFullScreen());
    UpdateFullScreenButton();
}

// Entering disables the enabled actions and remembers them; leaving enables exactly those. An
// action that was already disabled is never recorded, so a preview cannot switch it on. A second
// entering call finds the recorded ones disabled and adds no duplicates.
void TFrm_Main::GateActionsForPreview(bool APreview)
{
    if (!APreview) {
        for (const QPointer<QAction>& a : FPreviewRestingActions)
            if (a)
                a->setEnabled(true);
        FPreviewRestingActions.clear();
        return;
    }
    for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!a->isEnabled() || kPreviewActions.contains(a->objectName()))
            continue;
        a->setEnabled(false);
        FPreviewRestingActions << a;
    }
}

void TFrm_Main::RunPreviewCommand()
{
    if (TAppRuntimeOptions::IsTrue(kLinkDragging) || !FPageWorker || !FPageWorker->CurrentPage())
        return;
    TInteractiveManager* player = GetInteractiveManager();
    if (!player->IsRunning()) {
        StartPreview();
        return;
    }
    // Interactions of an earlier run still going: stop them first.
    QPointer<TFrm_Main> self(this);
    CallByTimeOut(10, [self] {
        if (!self)
            return;
        TInteractiveManager* p = GetInteractiveManager();
        p->TerminateAll();
        // Termination may not succeed: the user then gets a message, and no second run starts over
        // the one still going.
        if (p->IsRunning())
            TAlert::Ok(MessageTexts[msgMainPreviewStartError]);
        else
            self->StartPreview();
    }, this);
}

void TFrm_Main::StartPreview()
{
    // Both tests are needed: FCanStartPreview stays false for a pause after the old controller is
    // gone, when the pointer alone would already allow a new run.
    if (FPreviewController || !FCanStartPreview || !FPageWorker || !FPageWorker->CurrentPage())
        return;
    TAutoFitManager::I().Hide();
    // The controller's start saves the page before it loads it for the run.
    if (TWireGroup* group = FPageWorker->ActiveGroup())
        group->SelNone(true);
    // While this status holds, DoOpenProjectFromFile turns requests away. SetPreviewLayout(false)
    // takes it back.
    SetAppStatus(TWireAppStatus::asPreview);
    FCanStartPreview = false;
    auto* controller = new TWirePreviewController(this);
    FPreviewController = controller;
    connect(controller, &TWirePreviewController::FullScreenChanged, this, [this] { ToggleFullScreen(); });
    controller->SetPageWorker(FPageWorker);
    controller->SetProjectManager(FProjectManager.get());
    // Both handlers are connected before Start, so a signal emitted during that call is not
    // missed.
    connect(controller, &TWirePreviewController::PreviewStarting, this, [this] { OnPreviewControllerStartBefore(); });
    connect(controller, &TWirePreviewController::PreviewEnded, this, [this] { OnPreviewControllerEndAfter(); });
    TAppRuntimeOptions::SetProperties(kFreezed, true);
    controller->Start(PreviewPauses().FirstPageMs);
    emit PreviewStateChanged();
    QPointer<TWirePreviewController> guard(controller);
    if (IsPreviewAppMode()) {
        controller->ReadyContinue();
        return;
    }
    // The controller may be deleted within this second, hence the guarded pointer.
    CallByTimeOut(1000, [guard] {
        if (guard)
            guard->ReadyContinue();
    }, controller);
}

void TFrm_Main::StopPreview()
{
    // Only asks the controller to stop; the window is put back when PreviewEnded reaches
    // OnPreviewControllerEndAfter.
    if (FPreviewController && FPreviewController->IsStarted())
        FPreviewController->Stop();
}

void TFrm_Main::OnPreviewControllerStartBefore()
{
    // The player's prototype takes the window now.
    if (FPreviewCtrl) {
        FPreviewCtrl->deleteLater();
        FPreviewCtrl = nullptr;
    }
    // These values must be read before the lines below change them: full screen before the toggle,
    // guides and rulers before they are switched off.
    FPreviewStattusData.ShowGuide = FPageWorkContainer && FPageWorkContainer->IsShowGuideLines();
    FPreviewStattusData.ShowRule = FPageWorkContainer && FPageWorkContainer->IsShowRuler();
    FPreviewStattusData.FullScreen = isFullScreen();
    if (!IsPreviewAppMode() && !isFullScreen())
        ToggleFullScreen();
    if (FPreviewController)
        FPreviewController->ShowFullScreenAlertWindow();
    // Read before SetPreviewLayout hides the panels, which would otherwise be recorded as
    // invisible. The widths are taken after the switch to full screen.
    FPreviewStattusData.LeftVisible = Rect_LeftPanel->isVisible();
    FPreviewStattusData.RightVisible = Pnl_Right->isVisible();
    FPreviewStattusData.Columns = Splitter_Main->sizes();
    // Guide lines and rulers go for the run; their options stay as they are.
    if (FPageWorkContainer) {
        FPageWorkContainer->SetIsShowGuideLines(false);
        FPageWorkContainer->SetIsShowRuler(false);
    }
    if (FClipBands)
        FClipBands->SetPreview(true);
    SetPreviewLayout(true);
}

void TFrm_Main::SetPreviewLayout(bool AEntering)
{
    if (AEntering) {
        Rect_LeftPanel->hide();
        Pnl_Right->hide();
        Rect_Toolbar->hide();
        if (FFunctionModules)
            FFunctionModules->StopMobilePreview();
        return;
    }
    // In preview app mode the panels stay hidden, as the window closes next, but the status below
    // is released in both modes.
    if (!IsPreviewAppMode()) {
        Rect_LeftPanel->setVisible(FPreviewStattusData.LeftVisible);
        Pnl_Right->setVisible(FPreviewStattusData.RightVisible);
        Rect_Toolbar->show();
        RestoreColumns(FPreviewStattusData.Columns);
    }
    RestoreAppStatus(TWireAppStatus::asPreview);
}

void TFrm_Main::RestoreColumns(const QList<int>& AWidths)
{
    // Shown again, the splitter would hand the side columns back a few pixels off each
    // run: they take their widths from before and the work area the rest.
    if (AWidths.size() != 3)
        return;
    // Asks whether a panel would show within this window, so the answer does not depend on the
    // window itself being visible.
    const bool shown[3] = {Rect_LeftPanel->isVisibleTo(this), true, Pnl_Right->isVisibleTo(this)};
    const int left = shown[0] ? AWidths[0] : 0;
    const int right = shown[2] ? AWidths[2] : 0;
    // A hidden side column takes its handle with it, so handles are counted per shown side.
    const int handles = Splitter_Main->handleWidth() * ((shown[0] ? 1 : 0) + (shown[2] ? 1 : 0));
    // With saved widths 200, 900, 250, a handle of 4 and a splitter of 1400, the middle gets 1400
    // - 8 - 200 - 250 = 942; with the left panel hidden, 1400 - 4 - 250 = 1146. The lower bound of
    // 1 covers side columns wider than the splitter.
    const int middle = qMax(1, Splitter_Main->width() - handles - left - right);
    Splitter_Main->setSizes({left, middle, right});
}

void TFrm_Main::OnPreviewControllerEndAfter()
{
    // Comes before full screen is left, because the saved column widths were measured in full
    // screen.
    SetPreviewLayout(false);
    if (IsPreviewAppMode()) {
        close();
        return;
    }
    Rect_StatusBar->show();
    // A window that was in full screen before the run stays there; one the user already took out
    // during the run is not toggled back in.
    if (!FPreviewStattusData.FullScreen && isFullScreen())
        ToggleFullScreen();
    if (FPageWorkContainer) {
        FPageWorkContainer->SetIsShowRuler(FPreviewStattusData.ShowRule);
        FPageWorkContainer->SetIsShowGuideLines(FPreviewStattusData.ShowGuide);
    }
    if (FClipBands)
        FClipBands->SetPreview(false);
    FPageController->ShowSelectionAgain();
    TAppRuntimeOptions::SetProperties(kFreezed, false);
    TTextInputManager::FreeSelf();
    emit PreviewStateChanged();
    // The controller goes once its own call has returned; the next run may start a moment later.
    QPointer<TFrm_Main> self(this);
    QPointer<TWirePreviewController> controller(FPreviewController);
    CallByTimeOut(10, [self, controller] {
        // Comes before the window test, so the controller is freed either way; if it is already
        // gone, the pointer is null and the delete does nothing.
        delete controller.data();
        if (!self)
            return;
        self->FPreviewController = nullptr;
        // Only after this further pause does StartPreview accept a run again; the second signal
        // tells listeners so, as the first went out while starting was still barred.
        CallByTimeOut(PreviewPauses().NextRunMs, [self] {
            if (self) {
                self->FCanStartPreview = true;
                emit self->PreviewStateChanged();
            }
        }, self);
    }, this);
}
