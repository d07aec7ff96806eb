/*
 * Joins page links on the canvas and in the inspector to the main window. Hook and
 * HookInspectorButtons create one link drag manager on demand and hand it the current project and
 * page worker; its callbacks turn a link change into a property assignment or the choice of an
 * interaction target. BindComponentEvents sets the handlers that open a component's web address
 * and show or hide its link arrows. The card opened by ShowTargetPageThumb leads to
 * SkipToTargetPage when the user asks to go there. Methods fetch the window's parts anew when they
 * run, because project and page can change between calls.
 */
#include "app/UPageLinkBinding.h"
#include "app/FormMain.h"
#include "editor/inspector/UPropPanelContainer.h"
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
    if (!AUrl.isValid())
        return false;
    const QString scheme = AUrl.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return true;
    // A web address needs a host, so "http:page" is refused although its scheme is accepted.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        return !AUrl.host().isEmpty();
    // Text without a scheme, such as "page.html", also ends here: its scheme is empty and none is
    // added.
    if (scheme != QLatin1String("file"))
        return false;
    const QFileInfo info(AUrl.toLocalFile());
    static const QStringList launchers = {
        QStringLiteral("desktop"), QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("py"),
        QStringLiteral("pl"),      QStringLiteral("jar"), QStringLiteral("appimage"), QStringLiteral("run"),
        QStringLiteral("exe"),     QStringLiteral("bat"), QStringLiteral("cmd"),  QStringLiteral("msi")};
    // A folder or a missing path fails isFile(). The suffix is what follows the last dot, so
    // "notes.pdf.SH" is compared as "sh" and refused.
    return info.isFile() && !info.isExecutable() && !launchers.contains(info.suffix().toLower());
}
} // namespace

TPageLinkBinding::TPageLinkBinding(TFrm_Main& AWindow) : FWindow(AWindow) {}

bool TPageLinkBinding::ProjectPanelShown() const
{
    // isVisible() is also false while a parent of the panel is hidden, so this tells what is
    // really on screen.
    QWidget* left = FWindow.Parts().LeftPanel;
    return left && left->isVisible();
}

void TPageLinkBinding::CreateManager()
{
    // Hook comes through here on every call; without this guard a second manager would replace the
    // first and the hooks already made would stay with the old one.
    if (FManager)
        return;
    FManager = new TWireLinkDragManager(&FWindow);
    FManager->SetOutline(FWindow.Parts().Outline);
    FManager->OnLinkPropertyChange = [this](const QList<TWireComponent*>& AComs, const QString& AName,
                                            bool AIsUpdate, const IUndoValuePtr& AUndo, bool, int,
                                            const QString& AValue) {
        // The controller is looked up when the link changes, not when the manager is made, so the
        // change goes to the one in use then.
        FWindow.Parts().PageController->AssignProperty(AComs, AName, AValue, AUndo, AIsUpdate);
    };
    FManager->OnInteractiveTargetSelect = [this](TWireComponent* ASource, TInteractiveEntry* AEntry,
                                                 const QString& ATargetID, const QString& AParamName,
                                                 const QVariant& AValue) {
        // FTargetSelector is read at the time of the choice, so a selector set after the manager
        // was created still counts.
        FWindow.ChooseInteractionTarget(ASource, AEntry, ATargetID, AParamName, AValue, FTargetSelector);
    };
    // The status set here is taken back by DragEnded, so the two must stay paired. The panel may
    // have been shown or hidden since Hook, so its visibility is passed again before the start
    // position is worked out.
    connect(FManager, &TWireLinkDragManager::DragStarted, this, [this] {
        SetAppStatus(TWireAppStatus::asSuspend);
        FManager->SetProjectPanelVisible(ProjectPanelShown());
        FManager->UpdateStartPos();
    });
    connect(FManager, &TWireLinkDragManager::DragEnded, this,
            [] { RestoreAppStatus(TWireAppStatus::asSuspend); });
}

void TPageLinkBinding::Hook(TWireComponent* ACom)
{
    const TMainParts parts = FWindow.Parts();
    if (!parts.PageWorker)
        return;
    CreateManager();
    // The manager outlives a single page, so it gets the current project and page worker before
    // the bars are hooked.
    FManager->SetProjectManager(parts.ProjectManager);
    FManager->SetPageWorker(parts.PageWorker);
    FManager->SetProjectPanelVisible(ProjectPanelShown());
    FManager->HookButtonBar(ACom, parts.PageWorker->LinkDragButtonbarList());
}

void TPageLinkBinding::HookInspectorButtons(const QList<TWireComponent*>& ASelection)
{
    const TMainParts parts = FWindow.Parts();
    if (!parts.PropContainer || !parts.PageWorker || ASelection.size() != 1
        || parts.PropContainer->LinkDragBtnItems().isEmpty())
        return;
    // Hook goes first because it creates the manager and gives it the current project and page;
    // the inspector's buttons are then added for the same component.
    Hook(ASelection.front());
    if (FManager)
        FManager->HookButtons(ASelection.front(), parts.PropContainer->LinkDragBtnItems());
}

void TPageLinkBinding::SkipToTargetPage(const QString& AComID, const QString& ATargetPageID)
{
    const TMainParts parts = FWindow.Parts();
    TWireAbstractDocument* doc = parts.ProjectManager ? parts.ProjectManager->GetDocument() : nullptr;
    // An empty page ID is not looked up; it takes the same way as a page that no longer exists.
    TWirePage* page = doc && !ATargetPageID.isEmpty() ? doc->FindPageByID(ATargetPageID) : nullptr;
    if (page) {
        // The selection is cleared while the old page is still the active one; after OpenPage the
        // active group may be another.
        if (parts.PageWorker && parts.PageWorker->GetActiveGroup())
            parts.PageWorker->GetActiveGroup()->SelNone(true);
        // A project with a display of its own opens the page there; the page controller is the
        // fallback. ProjectManager cannot be null here, since the page was found through its
        // document.
        if (IProjectDisplay* display = parts.ProjectManager->Display())
            display->OpenPage(page);
        else
            parts.PageController->OpenPage(page);
        return;
    }
    TWireComponent* com = parts.PageWorker ? parts.PageWorker->GetRootGroup()->GetComByID(AComID, true) : nullptr;
    if (!com)
        return;
    TAlert::Ok(MessageTexts[msgPreviewPageNotExist]);
    // The box ran its own loop: the page and the component may have gone meanwhile.
    TWirePageWorker* worker = FWindow.Parts().PageWorker;
    // Both are looked up again by ID because the pointers taken before the box may no longer be
    // valid.
    if (worker && (com = worker->GetRootGroup()->GetComByID(AComID, true)))
        com->EmptyLink(ATargetPageID);
}

void TPageLinkBinding::ShowTargetPageThumb(TWireLink* ALink, const QPointF& APos, bool AIsShow)
{
    const TMainParts parts = FWindow.Parts();
    if (!parts.PageWorker)
        return;
    // Hiding is handled before the link and document are checked, so the card can be closed with a
    // null link or after the document has gone.
    if (!AIsShow) {
        parts.PageWorker->HideLinkTargetPagePanel();
        return;
    }
    TWireAbstractDocument* doc = parts.ProjectManager ? parts.ProjectManager->GetDocument() : nullptr;
    if (!ALink || !ALink->IsValidLink() || !doc)
        return;
    if (TWirePage* page = doc->FindPageByID(ALink->TargetPageID())) {
        parts.PageWorker->ShowLinkTargetPageThumbPanel(page, APos);
        // The panel may be the same object at the next showing. The unique connection keeps one
        // request from opening the page several times, and it works only with a member function as
        // slot, not with a lambda.
        if (TWireLinkTargetPageThumbPanel* panel = parts.PageWorker->LinkTargetPageThumbPanel())
            connect(panel, &TWireLinkTargetPageThumbPanel::SkipRequested, this, &TPageLinkBinding::SkipToTargetPage,
                    Qt::UniqueConnection);
    }
}

void TPageLinkBinding::BindComponentEvents(TWireComponent* ACom, bool ARecursive)
{
    if (!ACom)
        return;
    // The handlers are assigned, not added, so binding a component twice leaves one of each.
    ACom->OnTriggerExternalLinkEvent = [](TWireComponent* ASender) {
        const QUrl url(ASender->ExternalURL(), QUrl::TolerantMode);
        if (IsSafeExternalTarget(url))
            QDesktopServices::openUrl(url);
        else
            TLogger::GetInstance()->Warn(QStringLiteral("External link not opened: ") + url.toDisplayString());
    };
    ACom->OnComLinkEnter = [this](TWireComponent* ASender, const TTriggerRecord& ATrigger) {
        ShowLinkTargets(ASender, ATrigger);
    };
    ACom->OnComLinkLeave = [this](TWireComponent*, const TTriggerRecord&) { HideLinkTargets(); };
    if (auto* group = qobject_cast<TWireGroup*>(ACom); group && ARecursive) {
        TWireComList children;
        group->GetAllChildComs(children);
        // Children are bound without recursion, so nested groups are covered as far as
        // GetAllChildComs lists their contents.
        for (TWireComponent* child : children)
            BindComponentEvents(child, false);
    }
}

void TPageLinkBinding::ShowLinkTargets(TWireComponent* ASource, const TTriggerRecord& ATrigger)
{
    const TMainParts parts = FWindow.Parts();
    // No manager is made here: arrows appear only after a Hook has created it, and not during a
    // measurement.
    if (!parts.PageWorker || !FManager || (parts.MeasureManager && parts.MeasureManager->IsMeasuring()))
        return;
    FManager->SetPageWorker(parts.PageWorker);
    FManager->SetProjectManager(parts.ProjectManager);
    // The arrows point into the page tree and the inspector: only while both can show them.
    if (FWindow.CurrentFuncPanelType() == TFuncPanelType::fpProject && parts.RightPanel && parts.RightPanel->isVisible())
        FManager->ShowLinkTargetIndicator(ASource, ATrigger, true, true);
}

void TPageLinkBinding::HideLinkTargets()
{
    // Unlike showing, hiding does not ask which panels are visible, so arrows also go when a panel
    // was closed in between.
    if (!FManager)
        return;
    // The manager closes the page tree's zoomer of the project that is open now.
    FManager->SetProjectManager(FWindow.Parts().ProjectManager);
    FManager->HideLinkTargetIndicator();
}
