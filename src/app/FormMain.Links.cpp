// The window's side of page links: the link drag manager hooked to the selected component,
// a dragged link recorded as one undoable change, going to a link's target page and the
// target page's card.
#include "app/FormMain.h"
#include "editor/canvas/UPageController.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Tavren.Logger.h"
#include "app/FormMainHelper.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWireLinks.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/outline/FrameOutlineTree.h"
#include "editor/preview/UWireLinkDragManager.h"
#include "editor/canvas/UMeasurementManager.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
// A prototype can come from anyone: its web addresses go to the desktop only when they are
// for a browser or a mail program, or name a document that is not a program.
bool IsSafeExternalTarget(const QUrl& AUrl)
{
    // An invalid address is refused before its scheme is read. Below, an address typed without a
    // scheme has an empty one, matches none of the listed schemes and is refused too.
    if (!AUrl.isValid())
        return false;
    const QString scheme = AUrl.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return true;
    // A web address must also name a host, so one that has a scheme and a path but no host is
    // turned away.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        return !AUrl.host().isEmpty();
    if (scheme != QLatin1String("file"))
        return false;
    // The address is turned into a local path, because the remaining tests look at the file on
    // disk and not at the text of the address.
    const QFileInfo info(AUrl.toLocalFile());
    static const QStringList launchers = {
        QStringLiteral("desktop"), QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("py"),
        QStringLiteral("pl"),      QStringLiteral("jar"), QStringLiteral("appimage"), QStringLiteral("run"),
        QStringLiteral("exe"),     QStringLiteral("bat"), QStringLiteral("cmd"),  QStringLiteral("msi")};
    // All three tests must hold: the file exists as a regular file, has no execute permission, and
    // its last suffix is not in the list. For example, "notes.PDF" gives "pdf" and passes, while
    // "setup.tar.SH" gives "sh" and is refused.
    return info.isFile() && !info.isExecutable() && !launchers.contains(info.suffix().toLower());
}
} // namespace

// Builds the manager on first use. Later calls return at once, so the handlers and connections
// below are made only once and a drag is not answered twice.
void TFrm_Main::CreateLinkDragManager()
{
    if (FLinkDragManager)
        return;
    FLinkDragManager = new TWireLinkDragManager(this);
    FLinkDragManager->SetOutline(FOutline);
    // The controller takes its arguments in another order than the manager hands them over, with
    // the value ahead of the undo value. The unnamed bool and int are not used here.
    FLinkDragManager->OnLinkPropertyChange = [this](const QList<TWireComponent*>& AComs, const QString& AName,
                                                    bool AIsUpdate, const IUndoValuePtr& AUndo, bool, int,
                                                    const QString& AValue) {
        FPageController->AssignProperty(AComs, AName, AValue, AUndo, AIsUpdate);
    };
    FLinkDragManager->OnInteractiveTargetSelect = [this](TWireComponent* ASource, TInteractiveEntry* AEntry,
                                                         const QString& ATargetID, const QString& AParamName,
                                                         const QVariant& AValue) {
        FPageController->ChangeInteractionTarget(ASource, AEntry, ATargetID, AParamName, AValue,
                                                 FInteractiveTargetSelector);
    };
    // The suspend status set here is taken back by the DragEnded handler below, so the two must
    // keep naming the same status. The panel's visibility is read again because it may have
    // changed since the component was hooked.
    connect(FLinkDragManager, &TWireLinkDragManager::DragStarted, this, [this] {
        SetAppStatus(TWireAppStatus::asSuspend);
        FLinkDragManager->SetProjectPanelVisible(LeftPanel() && LeftPanel()->isVisible());
        FLinkDragManager->UpdateStartPos();
    });
    connect(FLinkDragManager, &TWireLinkDragManager::DragEnded, this,
            [] { RestoreAppStatus(TWireAppStatus::asSuspend); });
}

// Needs a page worker, since the button bars come from it. The project manager and the worker are
// handed over on each hook, because the manager is made once while both of them can be replaced
// during its life.
void TFrm_Main::HookLinkDragManager(TWireComponent* ACom)
{
    if (!FPageWorker)
        return;
    CreateLinkDragManager();
    FLinkDragManager->SetProjectManager(FProjectManager.get());
    FLinkDragManager->SetPageWorker(FPageWorker);
    FLinkDragManager->SetProjectPanelVisible(LeftPanel() && LeftPanel()->isVisible());
    FLinkDragManager->HookButtonBar(ACom, FPageWorker->LinkDragButtonbarList());
}

void TFrm_Main::OnWorkerSkipToTargetPage(const QString& AComID, const QString& ATargetPageID)
{
    // A missing project, an empty id and an unknown id all leave page null, and so all lead to the
    // branch for a page that does not exist.
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    TWirePage* page = doc && !ATargetPageID.isEmpty() ? doc->FindPageByID(ATargetPageID) : nullptr;
    if (page) {
        if (FPageWorker && FPageWorker->GetActiveGroup())
            FPageWorker->GetActiveGroup()->SelNone(true);
        // A page was found, so the project manager is known to exist here. Its display opens the
        // page when there is one, otherwise the page controller does.
        if (IProjectDisplay* display = FProjectManager->Display())
            display->OpenPage(page);
        else
            FPageController->OpenPage(page);
        return;
    }
    TWireComponent* com = FPageWorker ? FPageWorker->GetRootGroup()->GetComByID(AComID, true) : nullptr;
    // When no component carries the id there is no link to empty, so the method ends without a
    // message.
    if (!com)
        return;
    TAlert::Ok(MessageTexts[msgPreviewPageNotExist]);
    // The box ran its own loop: the component may have gone meanwhile.
    if (FPageWorker && (com = FPageWorker->GetRootGroup()->GetComByID(AComID, true)))
        com->EmptyLink(ATargetPageID);
}

void TFrm_Main::OnPageLinkPanelShowTargetPageThumb(TWireLink* ALink, const QPointF& APos, bool AIsShow)
{
    if (!FPageWorker)
        return;
    // Hiding comes before the checks on the link and the document, so the card can be taken away
    // even when either of them is gone.
    if (!AIsShow) {
        FPageWorker->HideLinkTargetPagePanel();
        return;
    }
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (!ALink || !ALink->IsValidLink() || !doc)
        return;
    if (TWirePage* page = doc->FindPageByID(ALink->TargetPageID())) {
        FPageWorker->ShowLinkTargetPageThumbPanel(page, APos);
        // The same panel may come back for many cards. The unique connection keeps one click from
        // running the jump several times, and Qt can only tell duplicates apart for a member
        // function, not for a lambda.
        if (TWireLinkTargetPageThumbPanel* panel = FPageWorker->LinkTargetPageThumbPanel())
            connect(panel, &TWireLinkTargetPageThumbPanel::SkipRequested, this, &TFrm_Main::OnWorkerSkipToTargetPage,
                    Qt::UniqueConnection);
    }
}

// Sets the link handlers of a component and, with ARecursive, those of the children its group
// reports. The handlers are assigned, not added, so binding a component twice leaves one handler
// of each kind.
void TFrm_Main::BindComponentEvents(TWireComponent* ACom, bool ARecursive)
{
    if (!ACom)
        return;
    ACom->OnTriggerExternalLinkEvent = [](TWireComponent* ASender) {
        const QUrl url(ASender->ExternalURL(), QUrl::TolerantMode);
        if (IsSafeExternalTarget(url))
            QDesktopServices::openUrl(url);
        else
            TLogger::GetInstance()->Warn(QStringLiteral("External link not opened: ") + url.toDisplayString());
    };
    ACom->OnComLinkEnter = [this](TWireComponent* ASender, const TTriggerRecord& ATrigger) {
        ShowComLinkTargets(ASender, ATrigger);
    };
    ACom->OnComLinkLeave = [this](TWireComponent*, const TTriggerRecord&) { HideComLinkTargets(); };
    if (auto* group = qobject_cast<TWireGroup*>(ACom); group && ARecursive) {
        TWireComList children;
        // The children are bound without recursion: the list from GetAllChildComs alone decides
        // how deep the binding goes.
        group->GetAllChildComs(children);
        for (TWireComponent* child : children)
            BindComponentEvents(child, false);
    }
}

void TFrm_Main::ShowComLinkTargets(TWireComponent* ASource, const TTriggerRecord& ATrigger)
{
    // The manager is not created here, so entering a component shows nothing until a first hook
    // has built it. Nothing shows during a measurement either.
    if (!FPageWorker || !FLinkDragManager || (FMeasureManager && FMeasureManager->IsMeasuring()))
        return;
    FLinkDragManager->SetPageWorker(FPageWorker);
    FLinkDragManager->SetProjectManager(FProjectManager.get());
    // The arrows point into the page tree and the inspector: only while both can show them.
    if (FCurrentFuncPanelType == TFuncPanelType::fpProject && Pnl_Right && Pnl_Right->isVisible())
        FLinkDragManager->ShowLinkTargetIndicator(ASource, ATrigger, true, true);
}

void TFrm_Main::HideComLinkTargets()
{
    if (!FLinkDragManager)
        return;
    // The manager closes the page tree's zoomer of the project that is open now.
    FLinkDragManager->SetProjectManager(FProjectManager.get());
    FLinkDragManager->HideLinkTargetIndicator();
}
