/*
 * Links the worker of the open page with the views around it and with the project. BindWorker
 * turns the worker's signals into calls on the registered views, while edits from the panels
 * travel the other way through AssignProperty, AssignState, ChangeComLinks and
 * ApplyPageProperties. Registered as the project's open page provider, the controller also writes,
 * closes and redraws the open page on request. OpenPageChanged and PageRemoved keep the worker in
 * step with changes to the project's pages. SetPageWorker has to come first, since without a
 * worker the edits do nothing.
 */
#include "editor/canvas/UPageController.h"

#include "Libs/KvComs/UAppStatus.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/UAppMode.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireTextInputer.h"
#include "components/model/UEditSession.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QPointer>
#include <algorithm>
#include <memory>

namespace {
// Null without a worker or an active group, and also when two or more components are selected.
TWireComponent* SingleSelectedOn(const TWirePageWorker* AWorker)
{
    TWireGroup* active = AWorker ? AWorker->GetActiveGroup() : nullptr;
    return active && active->SelItems().size() == 1 ? active->SelItems().front() : nullptr;
}
} // namespace

TPageController::TPageController(QObject* AParent) : QObject(AParent) {}

TPageController::~TPageController()
{
    // Withdraws this object as provider, so the project's events are not left with a pointer to a
    // dead controller.
    SetProjectManager(nullptr);
    for (const QMetaObject::Connection& c : FConnections)
        disconnect(c);
}

void TPageController::SetProjectManager(TProjectManager* AManager)
{
    // Another controller may have registered itself in the meantime; its registration must survive
    // this one's departure.
    if (FProjectManager && FProjectManager->Events()->OpenPageProvider() == this)
        FProjectManager->Events()->SetOpenPageProvider(nullptr);
    FProjectManager = AManager;
    if (FProjectManager)
        FProjectManager->Events()->SetOpenPageProvider(this);
}

void TPageController::SetPageWorker(TWirePageWorker* AWorker)
{
    if (FPageWorker == AWorker)
        return;
    // Without this the replaced worker would go on reporting to the views, and setting it again
    // later would deliver each signal twice.
    for (const QMetaObject::Connection& c : FConnections)
        disconnect(c);
    FConnections.clear();
    FPageWorker = AWorker;
    // The views learn of the new worker before its signals are connected, so none of them hears
    // from a worker it has not been shown. Null is passed on too.
    ForViews([AWorker](IPageView* AView) { AView->ShowPageWorker(AWorker); });
    if (FPageWorker)
        BindWorker();
}

TWirePageWorker* TPageController::PageWorker() const
{
    return FPageWorker;
}

void TPageController::AddView(IPageView* AView)
{
    // A view listed twice would receive each notification twice.
    if (!AView || std::find(FViews.begin(), FViews.end(), AView) != FViews.end())
        return;
    FViews.push_back(AView);
    // A late view catches up at once; the worker it is given may be null.
    AView->ShowPageWorker(FPageWorker);
}

// The list holds plain pointers, so a view has to be removed before it is destroyed. Removing an
// unknown view does nothing.
void TPageController::RemoveView(IPageView* AView)
{
    FViews.erase(std::remove(FViews.begin(), FViews.end(), AView), FViews.end());
}

// Each connection goes into FConnections, which is what SetPageWorker and the destructor cut. One
// made without being added there would outlast a change of worker.
void TPageController::BindWorker()
{
    TWirePageWorker* w = FPageWorker;
    using W = TWirePageWorker;
    FConnections << connect(w, &W::PageLoading, this, [this](TWirePageWorker*, TWirePage*) {
        ForViews([](IPageView* AView) { AView->PageLeaving(); });
    });
    // Every change of the open page (an undo step among them) marks it modified.
    FConnections << connect(w, &W::PageContentChanged, this, [this](QObject*, TPageContentChangedType AKind) {
        // Changes during loading or preview are not edits: they neither mark the page nor reach
        // the views.
        if (!FPageWorker || FPageWorker->WorkerStatus() != TPageWorkerStatus::WsNormal || FPageWorker->IsPreview())
            return;
        // Marked before the views are told, so a view that asks finds the page already modified.
        FPageWorker->SetCurrentPageModified();
        ForViews([AKind](IPageView* AView) { AView->PageEdited(AKind); });
    });
    FConnections << connect(w, &W::SelectionChanged, this, [this](const QList<TWireComponent*>* ASelection) {
        // A copy, so that a view which changes the selection while being notified does not alter
        // the list the next view gets. A null list counts as an empty selection.
        const QList<TWireComponent*> selection = ASelection ? *ASelection : QList<TWireComponent*>();
        ForViews([&selection](IPageView* AView) { AView->SelectionChanged(selection); });
    });
    FConnections << connect(w, &W::ComPropsChanged, this, [this](TWirePageWorker*, const QStringList& ANames) {
        ForViews([&ANames](IPageView* AView) { AView->PropertiesChanged(ANames); });
    });
    FConnections << connect(w, &W::ComVisibleChangedFromInspector, this,
                            [this](TWirePageWorker*, const QString& AName, bool AShow, bool AAtOnce) {
        ForViews([&](IPageView* AView) { AView->PropertyShown(AName, AShow, AAtOnce); });
    });
    FConnections << connect(w, &W::ComEnabledChangedFromInspector, this,
                            [this](TWirePageWorker*, const QString& AName, bool AEnabled) {
        ForViews([&](IPageView* AView) { AView->PropertyEnabled(AName, AEnabled); });
    });
    // Two signals share this handler, because both ask the views for the same thing.
    const auto structure = [this] { ForViews([](IPageView* AView) { AView->StructureChanged(); }); };
    FConnections << connect(w, &W::AssistActionExecuted, this, structure);
    // Entering or leaving a group (on the canvas, in the outline, by undo) opens its rows.
    FConnections << connect(w, &W::GroupChainChanged, this, structure);
    FConnections << connect(w, &W::PageLoaded, this, [this](TWirePageWorker*, TWirePage* APage) {
        ForViews([APage](IPageView* AView) { AView->PageLoaded(APage); });
    });
}

TWirePage* TPageController::TreeOpenPage() const
{
    if (!FProjectManager || !FProjectManager->GetDocument())
        return nullptr;
    // A current node that is not a page fails the cast and falls through to the project's first
    // page, just as a missing display does.
    if (IProjectDisplay* display = FProjectManager->Display())
        if (auto* page = dynamic_cast<TWirePage*>(display->GetCurrentOpenPage()))
            return page;
    // Without a page tree widget nothing chooses a page: the project's first one shows.
    return FProjectManager->GetDocument()->GetFirstPage();
}

bool TPageController::OpenPage(TWirePage* APage)
{
    if (!FPageWorker || !APage)
        return false;
    return FPageWorker->LoadPage(APage, false, true);
}

QList<TWireComponent*> TPageController::Selection() const
{
    TWireGroup* active = FPageWorker ? FPageWorker->GetActiveGroup() : nullptr;
    return active ? active->SelItems() : QList<TWireComponent*>();
}

// Repeats the selection to the views without touching the worker, for instance when a panel has to
// be filled again.
void TPageController::ShowSelectionAgain()
{
    const QList<TWireComponent*> selection = Selection();
    ForViews([&selection](IPageView* AView) { AView->SelectionChanged(selection); });
}

// ---- the panels' edits ----------------------------------------------------------------------

void TPageController::AssignProperty(const QList<TWireComponent*>& AComs, const QString& AName, const QVariant& AValue,
                                     const IUndoValuePtr& AUndoValue, bool AIsUpdateSelection)
{
    if (AComs.isEmpty() || !FPageWorker)
        return;
    const bool isLink = AName == QLatin1String("LinkContent");
    // The page hears of the link change before the assignment below, with the old links taken from
    // the undo value. Without an undo value it gets an empty list.
    if (isLink)
        if (TWirePage* page = FPageWorker->CurrentPage())
            page->ComsLinksAssigned(AComs, AUndoValue ? AUndoValue->GetValues() : QList<QVariant>());
    FPageWorker->AssignComPropValue(AComs, AName, AValue, AUndoValue, AIsUpdateSelection);
    // Other properties skip this refresh, and so do links and texts when the caller asks for no
    // update of the selection.
    if (AIsUpdateSelection
        && (isLink || AName == QLatin1String("Text") || AName == QLatin1String("MultilineText")
            || AName == QLatin1String("RemarkText")))
        // The bars and the inspector show the new links and texts.
        FPageWorker->UpdateSelection(true);
}

void TPageController::AssignState(const QList<TWireComponent*>& AComs, const TWireComState& AState)
{
    if (AComs.isEmpty() || !FPageWorker)
        return;
    FPageWorker->AssignComStateValue(AComs, AState);
}

// AChange edits the component's links in place, so everything needed for undo has to be read
// before it runs. Afterwards the new state is compared with what was read, and the difference goes
// to the worker as one step.
void TPageController::ChangeComLinks(TWireComponent* ACom, const std::function<void(TWireLinks*)>& AChange,
                                     bool ALearnSources)
{
    if (!FPageWorker || !ACom || FPageWorker->IsPreview())
        return;
    TWirePage* page = FPageWorker->CurrentPage();
    auto undo = std::make_shared<TUndoValueImpl>(QStringLiteral("LinkContent"));
    // The first undo value belongs to the component itself; values for children follow in the
    // order in which they join the changed list.
    undo->AddValue(ACom->GetLinkContent());
    // A kind that shows one child at a time hands the link on to that child: the children's
    // links as they were, so that the step gives back theirs too.
    // A page shown inside may be laid out anew by the change: children are held weakly.
    TWireComList all;
    if (auto* group = qobject_cast<TWireGroup*>(ACom))
        group->GetAllChildComs(all);
    // The two lists run in parallel: entry i of the texts is the old link of entry i of the
    // children, even if that child has died since.
    QList<QPointer<TWireComponent>> children;
    QStringList childLinks;
    children.reserve(all.size());
    childLinks.reserve(all.size());
    for (TWireComponent* c : all) {
        children << c;
        childLinks << c->GetLinkContent();
    }
    // The target pages keep where links come from: the old targets forget it, the new learn it.
    if (page)
        page->UpdateComLinkSources(ACom, false);
    AChange(ACom->Links());
    // When ALearnSources is false, the old sources stay forgotten and no new ones are entered
    // here.
    if (page && ALearnSources)
        page->UpdateComLinkSources(ACom, true);
    // Components and undo values grow together. If only the second of three children changed, both
    // lists hold two entries: the component's and that child's.
    QList<TWireComponent*> changed{ACom};
    for (qsizetype i = 0; i < children.size(); ++i)
        if (children[i] && children[i]->GetLinkContent() != childLinks[i]) {
            changed << children[i];
            undo->AddValue(childLinks[i]);
        }
    // The links already have their new content at this point; the undo value brings in what they
    // were before.
    FPageWorker->AssignComPropValue(changed, QStringLiteral("LinkContent"), ACom->GetLinkContent(), undo, false);
    ACom->update();
    // The false marks a fresh edit; HistoryReplayed sends the same notification with true.
    ForViews([ACom](IPageView* AView) { AView->LinksChanged(ACom, false); });
}

void TPageController::HistoryReplayed()
{
    // Works for exactly one selected component. With none or several, neither the link sources nor
    // the views are updated.
    TWireComponent* com = SingleSelectedOn(FPageWorker);
    if (!com)
        return;
    // The target pages learn the restored links: the component's old entries go, the
    // entries of its links now come.
    if (TWirePage* page = FPageWorker->CurrentPage())
        page->RenewComLinkSources(com);
    ForViews([com](IPageView* AView) { AView->LinksChanged(com, true); });
}

// With AIsApplyToAll the order is: write the open page, ask, change the project, then bring the
// worker's own copy of the defaults up to date. A refusal stops before the project is changed.
void TPageController::ApplyPageProperties(const TPageProperties& AOption, const QList<TPageProp>& AProps,
                                          bool AIsApplyToAll, const std::function<bool()>& AConfirmAll)
{
    if (!FPageWorker || !FProjectManager || !FProjectManager->GetDocument() || FPageWorker->IsPreview())
        return;
    TPagePropSet set = 0;
    // One bit per property, so a repeated entry makes no difference and an empty list gives 0,
    // which skips the question.
    for (TPageProp p : AProps)
        set |= PagePropBit(p);
    // The open page's components are in its document before the question, whatever the answer.
    if (AIsApplyToAll && set != 0) {
        FPageWorker->SavePageComsData(false);
        // Without a callback the change goes ahead unasked.
        if (AConfirmAll && !AConfirmAll())
            return;
    }
    TProjectPropertities(FProjectManager).SetPagePropertites(AOption, AIsApplyToAll, set);
    if (AIsApplyToAll && FPageWorker) {
        // The worker hands its copy of the defaults back to the document when saving.
        TWireProjectParams params = FPageWorker->ProjectParams();
        const TWireProjectParams& defaults = FProjectManager->GetDocument()->ProjectParam()->Params;
        // Only these four defaults are taken over; the rest of the worker's parameters stays as it
        // is. StorePageSize writes the worker's copy over the document's, so old defaults left
        // here would undo the change.
        params.FDefaultPageSize = defaults.FDefaultPageSize;
        params.FBackgroundColor = defaults.FBackgroundColor;
        params.FDefaultFontSize = defaults.FDefaultFontSize;
        params.FDefaultFontFamily = defaults.FDefaultFontFamily;
        FPageWorker->ResetProjectParams(params);
    }
}

void TPageController::StorePageSize()
{
    if (!FPageWorker || !FProjectManager || !FProjectManager->GetDocument())
        return;
    if (TWirePage* page = FPageWorker->CurrentPage()) {
        Pages::TWirePageDocument* document = page->PageDocument();
        const QSizeF size = FPageWorker->GetContentSize();
        document->SetPageSize(QSize(RoundHalfUp(size.width()), RoundHalfUp(size.height())));
        // Filled only while empty, so a page keeps the default size it first received even when
        // the project's default changes later.
        if (document->DefaultPageSize().isEmpty())
            document->SetDefaultPageSize(FPageWorker->ProjectParams().FDefaultPageSize);
    }
    // Replaces the document's parameters as a whole, also when no page is open.
    FProjectManager->GetDocument()->ProjectParam()->Params = FPageWorker->ProjectParams();
}

// ---- the document's open page ---------------------------------------------------------------

TWirePage* TPageController::OpenedPage() const
{
    return FPageWorker ? FPageWorker->CurrentPage() : nullptr;
}

void TPageController::WriteOpenPage(bool AClosing)
{
    if (FPageWorker && FPageWorker->CurrentPage())
        FPageWorker->SavePageComsData(AClosing);
}

void TPageController::OpenPageSaved()
{
    if (FPageWorker)
        FPageWorker->GetUndoManager()->SetProjectSaveState();
}

void TPageController::CloseOpenPage()
{
    if (FPageWorker)
        FPageWorker->Clear(false, true);
}

void TPageController::RefreshOpenPageThumb()
{
    TWirePage* page = OpenedPage();
    // A page that needs no new picture is left alone, which spares the save and the rendering
    // below.
    if (!page || !page->IsNeedMakeThumb())
        return;
    // Rendering saves the page, which would end a text being typed in place; the pointer
    // can reach the tree (or the window come back under it) in the middle of typing.
    if (FPageWorker->TextInputer() && FPageWorker->TextInputer()->isVisible())
        return;
    const TWirePlatform platform = FPageWorker->ProjectParams().WirePlatform;
    // On these three platforms an empty page gets a null image. On others even an empty page is
    // rendered.
    const bool emptyShowsNothing =
        platform == TWirePlatform::WtWeb || platform == TWirePlatform::WtBlank || platform == TWirePlatform::WtCustom;
    if (emptyShowsNothing && FPageWorker->RootGroup()->Count() == 0) {
        page->SetThumb(QImage());
        return;
    }
    TLogger::GetInstance()->Debug(QStringLiteral("make page : ") + page->Title() + QStringLiteral(" thumb."));
    // The components are written before the picture is made, and the text check above has to stay
    // ahead of this call.
    FPageWorker->SavePageComsData(false);
    page->SetThumb(FPageWorker->CreatePageThumb());
}

// The drag and the selection end for every mode, even for a rename or for a page that is not the
// open one. Only then does the mode decide what happens to the worker.
void TPageController::OpenPageChanged(TWirePage* APage, TPageChangeMode AMode)
{
    if (!APage || !FPageWorker)
        return;
    // A hand-pan in progress belongs to the page being left or changed.
    if (FPageWorker->IsDragging())
        FPageWorker->SetIsDragging(false);
    if (TWireGroup* root = FPageWorker->GetRootGroup())
        root->SelNone(true);
    const bool isOpen = APage == FPageWorker->CurrentPage();
    const bool preview = AppStatusManager()->AppStatus() == TWireAppStatus::asPreview;
    switch (AMode) {
    case TPageChangeMode::PmOnlySave:
        if (isOpen)
            FPageWorker->SavePageComsData(false);
        break;
    // Saving comes first, while the worker still holds the page. Links are cleared only when some
    // other page goes, since ClearLinksToPage returns at once for the open page; in that case the
    // worker is emptied instead.
    case TPageChangeMode::PmRemove:
        if (isOpen)
            FPageWorker->SavePageComsData(false);
        // The open page keeps no link to a page that is gone.
        ClearLinksToPage(APage->ID());
        if (isOpen)
            FPageWorker->Clear(false, true);
        break;
    case TPageChangeMode::PmRename:
        break;
    case TPageChangeMode::PmReload:
        // The worker reloads the page it has open, whether or not that is APage. In preview it is
        // left as it is.
        if (!preview)
            FPageWorker->Reload();
        break;
    case TPageChangeMode::PmNone:
        // A click on a page in the tree opens it.
        if (!isOpen && !preview)
            FPageWorker->LoadPage(APage, false, true);
        break;
    }
}

// Takes any node: one that is not the open page only loses the links pointing to it.
void TPageController::PageRemoved(TWireAbstractNode* ANode)
{
    // A removed open page leaves the worker empty; the next page of the tree loads.
    if (!FPageWorker || !ANode)
        return;
    ClearLinksToPage(ANode->ID());
    if (FPageWorker->CurrentPage() == ANode) {
        FPageWorker->Clear(false, false);
        // Queued, so the next page is looked up after the removal has returned to the event loop
        // and not in the middle of it. With this object as context, the call is dropped if the
        // controller dies first.
        QMetaObject::invokeMethod(this, [this] { OpenTreeOpenPage(); }, Qt::QueuedConnection);
    }
}

void TPageController::ClearLinksToPage(const QString& APageID)
{
    // The test for an empty ID matters: a link without a target page would match it and be
    // cleared.
    if (!FPageWorker || !FPageWorker->GetRootGroup() || APageID.isEmpty())
        return;
    // Links from the open page to itself are kept, as they go together with the page.
    if (FPageWorker->CurrentPage() && FPageWorker->CurrentPage()->ID() == APageID)
        return;
    TWireComList coms;
    FPageWorker->GetRootGroup()->GetAllChildComs(coms);
    for (TWireComponent* com : coms) {
        // A component may have no links object at all.
        TWireLinks* links = com->Links();
        if (!links)
            continue;
        // The loop does not stop at the first match. With targets A, B, A and page A gone, the
        // first and third links are cleared and the second stays.
        for (int i = 0; i < links->Count(); ++i)
            if (links->Item(i)->TargetPageID() == APageID)
                links->Item(i)->Clear();
    }
}
