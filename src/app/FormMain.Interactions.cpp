// The link and interaction tabs of the right panel as the window runs them: a changed
// link target, a back link, a new target page, a jump to the target, a transition, and a
// picked interaction target completed through the trigger and command dialog. Every
// change is one step of the page's undo history.
#include "app/FormMain.h"
#include "app/UPageLinkBinding.h"
#include "editor/canvas/UPageController.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UDialogForm.h"
#include "Tavren/USysUtils.h"
#include "app/FormCreateNewPageWithLink.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireDocument.h"
#include "Tavren/Tavren.Logger.h"
#include "app/FormMainHelper.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/inspector/FrameInteractivePanel.h"
#include "editor/inspector/UPageLinkPanel.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/interaction/editors/FormInteractionSet.h"
#include "editor/interaction/editors/UAnimate.h"

namespace {
// The row of the link among the component's links, -1 when it is none of them.
int LinkIndexOf(TWireComponent* ACom, const TWireLink* ALink)
{
    for (int i = 0; i < ACom->Links()->Count(); ++i)
        if (ACom->Links()->Item(i) == ALink)
            return i;
    return -1;
}

TWireComponent* SingleSelected(TWirePageWorker* AWorker)
{
    TWireGroup* active = AWorker ? AWorker->GetActiveGroup() : nullptr;
    return active && active->SelItems().size() == 1 ? active->SelItems().front() : nullptr;
}

// A kind that shows one child at a time hands a link set on it on to the child it shows.
void HandLinkToShownChild(TWireComponent* ACom, TWireLink* ALink)
{
    if (auto* stack = dynamic_cast<IStackCom*>(ACom))
        stack->SetLinktoChildren(ALink);
}

// A page title as the tree takes it: without the characters a file name may not hold, nor
// full stops.
QString CleanPageTitle(const QString& ATitle)
{
    return ReplaceInvalidNameChars(ATitle, QString()).remove(QLatin1Char('\\')).trimmed();
}
} // namespace

void TFrm_Main::CreatePageFromLink(const QString& AComID, TWireLink* ALink)
{
    auto* tree = FProjectManager ? dynamic_cast<TWireProjectTree*>(FProjectManager->Display()) : nullptr;
    TWireComponent* com = FPageWorker ? FPageWorker->GetRootGroup()->GetComByID(AComID, true) : nullptr;
    if (!tree || !com)
        return;
    // A component that shows a page inside itself shows the new page: it is no clone of the
    // page it is shown in, and it is not linked to.
    const bool including = dynamic_cast<IIncludePage*>(com) != nullptr;
    // Rows, not pointers: the dialog runs modally, and an undo replaces the links wholesale.
    const int given = ALink ? LinkIndexOf(com, ALink) : -1;
    const int index = including || given < 0 ? 0 : given;
    TAppOption* options = GetAppOption();
    TFrm_CreateNewPageWithLink dialog(this);
    dialog.SetShowClone(!including);
    dialog.SetValues(options->IsCreatePageWithLinkByClone, options->CreatePageWithLinkTitle,
                     options->IsCreatePageAfterOpenPage);
    if (dialog.exec() != mrOk)
        return;
    const bool clone = dialog.GetIsClone();
    const bool open = dialog.GetIsAfterOpenPage();
    options->IsCreatePageWithLinkByClone = clone;
    options->CreatePageWithLinkTitle = dialog.GetPageTitle();
    options->IsCreatePageAfterOpenPage = open;
    const QString title = CleanPageTitle(dialog.GetPageTitle());
    if (title.isEmpty())
        return;
    // The component may have gone while the dialog was open.
    com = FPageWorker ? FPageWorker->GetRootGroup()->GetComByID(AComID, true) : nullptr;
    if (!com)
        return;
    // The link is pointed at the new page first, while the source page is still open: the
    // change is a step of that page's history.
    TWirePage* created = nullptr;
    const auto made = [&created, title](TWirePage* APage) {
        created = APage;
        if (APage)
            APage->SetTitle(title);
    };
    if (clone) {
        FPageWorker->SavePageComsData(false);
        tree->CloneCurrentPage(made, TCreateNewPageAfterOpenType::cnpNotOpenNewPage, title);
    } else {
        tree->CreateNewPageAfterOpenPage(TCreateNewPageAfterOpenType::cnpNotOpenNewPage, made);
    }
    if (!created)
        return;
    const QString id = created->ID();
    FPageController->ChangeComLinks(
        com,
        [com, index, id, title, including](TWireLinks* ALinks) {
            // A component without links yet (a content panel) gets its first one.
            TWireLink* link = index < ALinks->Count() ? ALinks->Item(index)
                              : ALinks->Count() > 0   ? ALinks->Item(0)
                                                      : com->AddLink(QString());
            link->SetTargetPageID(id);
            link->FTitle = title;
            HandLinkToShownChild(com, ALinks->Item(0));
            if (including)
                dynamic_cast<IIncludePage*>(com)->ContentFit();
        },
        !including);
    if (open)
        if (IProjectDisplay* display = FProjectManager->Display())
            display->OpenPage(created);
}

void TFrm_Main::AfterUndoRedo()
{
    FPageController->HistoryReplayed();
}

void TFrm_Main::BindInteractionPanels()
{
    if (!FPropContainer)
        return;
    if (!FInteractiveTargetComSelector)
        FInteractiveTargetComSelector = std::make_shared<TInteractiveTargetComSelector>();
    FInteractiveTargetComSelector->Owner = this;
    connect(FInteractiveTargetComSelector.get(), &TInteractiveTargetComSelector::EntryIndexChosen, this,
            [this](int AIndex) {
                if (FPropContainer)
                    FPropContainer->ChangeSelectedLinkIndex(AIndex, false);
            });
    // A component dropped on by a link drag asks for its trigger and command here too.
    FLinks->SetTargetSelector(AskInteractionTarget());
    TPageLinkPanel* links = FPropContainer->PageLinkPanel();
    links->OnTargetLinkSelected = [this](QObject*, TWireLink* ALink, TWirePage* APage) {
        TWireComponent* com = SingleSelected(FPageWorker);
        if (!com || !ALink)
            return;
        const int index = LinkIndexOf(com, ALink);
        if (index < 0)
            return;
        const QString id = APage ? APage->ID() : QString();
        const QString title = APage ? APage->Title() : QString();
        FPageController->ChangeComLinks(com, [com, index, id, title](TWireLinks* ALinks) {
            TWireLink* link = ALinks->Item(index);
            link->SetTargetPageID(id);
            link->FTitle = title;
            HandLinkToShownChild(com, link);
        });
    };
    links->OnCreateGoBackLink = [this](QObject*, TWireComponent* ACom, TWireLink* ALink) {
        if (!ACom || !ALink || !FPageWorker)
            return;
        TAppOption* options = GetAppOption();
        if (options->IsPromptShowLinkedSourcePage) {
            bool again = true;
            const int answer =
                TAlert::PromptAgain(TDialogButtonTypes(BtOk), MessageTexts[msgLinkLinkedSourcePageWill], again);
            options->IsPromptShowLinkedSourcePage = again;
            // Closing the question without OK declines the link.
            if (answer != mrOk)
                return;
        }
        // The prompt may have outlived the component.
        TWireComponent* com = SingleSelected(FPageWorker);
        if (com != ACom)
            return;
        const int index = LinkIndexOf(com, ALink);
        if (index < 0)
            return;
        FPageController->ChangeComLinks(com, [com, index](TWireLinks* ALinks) {
            TWireLink* link = ALinks->Item(index);
            link->SetTargetPageID(TWireLink::BackTarget);
            link->FTitle.clear();
            HandLinkToShownChild(com, link);
        });
    };
    links->OnCreateNewPageFromLink = [this](QObject*, const QString& AComID, TWireLink* ALink) {
        CreatePageFromLink(AComID, ALink);
    };
    // The same road as the canvas's link bar: a target page that is gone is said and unlinked.
    links->OnSkipToTargetPage = [this](QObject*, const QString& AComID, const QString& ATargetPageID) {
        FLinks->SkipToTargetPage(AComID, ATargetPageID);
    };
    links->OnAniSelectedChange = [this](QObject*, TAniSelectorItem* AItem) {
        if (!FPageWorker || !AItem)
            return;
        for (TWireComponent* com : FPageWorker->GetActiveGroup()->SelItems())
            com->Links()->SetAnimate(AItem->AniType());
        GetAppOption()->GetWorker()->LastLinkAnimateType = AItem->AniType();
        FPageWorker->SetCurrentPageModified();
    };

    TFrame_InteractivePanel* interactions = FPropContainer->InteractivePanel();
    interactions->OnInteractiveTargetSelect = [this](QObject*, TWireComponent* ASourceCom, TInteractiveEntry* AEntry,
                                                     const QString& ANewTargetID, const QString& AParamName,
                                                     const QVariant& AValue) {
        ChooseInteractionTarget(ASourceCom, AEntry, ANewTargetID, AParamName, AValue, AskInteractionTarget());
    };
}

TFrm_Main::TInteractionTargetAsk TFrm_Main::AskInteractionTarget()
{
    return [this](TWireComponent* ASource, TInteractiveEntry* AEntry, const QString& ATargetID,
                  const QString& AParamName, const QVariant& AValue, TInteractiveRecord& ARecord) {
        if (!FInteractiveTargetComSelector)
            return false;
        FInteractiveTargetComSelector->PageWorker = FPageWorker;
        return FInteractiveTargetComSelector->Done(ASource, AEntry, ATargetID, AParamName, AValue, ARecord);
    };
}

void TFrm_Main::ChooseInteractionTarget(TWireComponent* ASourceCom, TInteractiveEntry* AEntry, const QString& ANewTargetID,
                                        const QString& AParamName, const QVariant& AValue,
                                        const TInteractionTargetAsk& AAsk)
{
    if (!FPageWorker || !ASourceCom || !AEntry || !FPropContainer || !AAsk)
        return;
    TInteractiveData before;
    AEntry->FData.AssignTo(&before);
    TInteractiveRecord rec;
    bool done = false;
    const QPointer<TWireComponent> source(ASourceCom);
    try {
        done = AAsk(ASourceCom, AEntry, ANewTargetID, AParamName, AValue, rec);
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QString::fromUtf8(e.what()));
    }
    // The dialog ran its own loop: the page may have gone meanwhile.
    if (done && source && FPageWorker && FPropContainer) {
        source->LastInteractiveRec = rec;
        FPropContainer->ChangeSelectedLinkIndex(rec.EntryIndex, false);
        // The session's change makes the entry's new data anew: the record is read back
        // from the component, the one the selector gave points into the data replaced.
        FPageWorker->EditSession()->SetInteraction(source, before, AEntry);
        FPageWorker->SetCurrentPageModified();
        FPropContainer->SwitchComPropChildPanel(TWireComPropPanelType::PtInteraction);
        GetAppOption()->GetProperties()->ComPropertiesShow = TWireComPropPanelType::PtInteraction;
        FPropContainer->InteractivePanel()->Update(source, source->LastInteractiveRec, true);
        source->update();
    }
    if (FPageWorker)
        FPageWorker->FocusSelFrame();
}
