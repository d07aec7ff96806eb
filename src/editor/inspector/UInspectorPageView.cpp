/*
 * Connects the inspector and the page controller in both directions. The constructor installs the
 * callbacks that carry edits from the inspector to the controller, and the overridden methods
 * carry the page's announcements back into the inspector. Page loads and selection changes both
 * end in LoadSelection, which decides between component properties, page properties and a hidden
 * inspector. The installed callbacks capture this object, so it has to live as long as the
 * inspector can still call them.
 */
#include "editor/inspector/UInspectorPageView.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "editor/inspector/FrameInteractivePanel.h"
#include "editor/inspector/UPageLinkPanel.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "editor/inspector/UWireInteractiveStatePopupPanel.h"

TInspectorPageView::TInspectorPageView(TWirePropPanelContainer* AInspector, TPageController* AController)
    : FInspector(AInspector), FController(AController)
{
    // Every edit in the inspector is one property step of the page's edit path.
    FInspector->SetOnPropertyValueChangeEvents(
        [this](const QList<TWireComponent*>& AComs, const QString& AName, const QVariant& AValue, TWireComState* AState,
               const IUndoValuePtr& AUndo, bool AIsUpdateSelection) {
            // A state is assigned as a whole; the name, value, undo value and selection flag are
            // then not used.
            if (AState)
                FController->AssignState(AComs, *AState);
            else
                FController->AssignProperty(AComs, AName, AValue, AUndo, AIsUpdateSelection);
        });
    FInspector->SetOnPagePropApplyChange(
        [this](const TPageProperties& AOption, const QList<TPageProp>& AProps, bool AIsApplyToAll) {
            // The question is passed along as a function, so the controller decides if and when to
            // ask it. YesNo leaves its answer in AlertModalResult; anything but mrYes or mrOk
            // counts as a refusal.
            FController->ApplyPageProperties(AOption, AProps, AIsApplyToAll, [] {
                TAlert::YesNo(MessageTexts[msgPagePropertyApplyAllTips], MessageTexts[msgPrompt]);
                return AlertModalResult == mrYes || AlertModalResult == mrOk;
            });
        });
}

// Only attaches or detaches the worker. The properties themselves are filled in by PageLoaded or
// SelectionChanged. When detaching, the component list is cleared before the worker is taken away
// and the inspector hidden.
void TInspectorPageView::ShowPageWorker(TWirePageWorker* AWorker)
{
    if (AWorker) {
        FInspector->SetPageWorker(AWorker);
        FInspector->SetProjectManager(FController->ProjectManager());
        return;
    }
    FInspector->ClearBuilderComListAfterSelComsDelete();
    FInspector->SetPageWorker(nullptr);
    FInspector->HideSelf();
}

void TInspectorPageView::PageLoaded(TWirePage*)
{
    LoadSelection(FController->Selection());
}

void TInspectorPageView::SelectionChanged(const QList<TWireComponent*>& ASelection)
{
    // A state popup belongs to the rows of the selection before.
    if (TWirePropStateManager* states = GetPropStateManager(); states->IsPopup())
        states->Close();
    LoadSelection(ASelection);
}

void TInspectorPageView::PropertiesChanged(const QStringList& ANames)
{
    FInspector->UpdatePropControlValue(ANames);
}

void TInspectorPageView::PageEdited(TPageContentChangedType AKind)
{
    // The page view shows the page's new size while it is on screen.
    TWirePageWorker* worker = FController->PageWorker();
    // These conditions mirror the case in which LoadSelection shows the page: the root group is
    // active and nothing is selected. In other cases the size fields are not on show and need no
    // refresh.
    if (AKind == TPageContentChangedType::CcContentPropChanged && worker
        && worker->ActiveGroup() == worker->GetRootGroup() && FController->Selection().isEmpty())
        FInspector->RefreshPageSizeProperty(worker->CurrentPage());
}

void TInspectorPageView::PropertyShown(const QString& AName, bool AShow, bool AAtOnce)
{
    FInspector->SetComPropVisible(AName, AShow, AAtOnce);
}

void TInspectorPageView::PropertyEnabled(const QString& AName, bool AEnabled)
{
    FInspector->SetComPropEnable(AName, AEnabled);
}

// The link panel is updated for each change. The interaction tab is reloaded only after a restore,
// and only if it shows this component or none, so a restore elsewhere leaves the component on show
// alone.
void TInspectorPageView::LinksChanged(TWireComponent* ACom, bool ARestored)
{
    FInspector->PageLinkPanel()->UpdateTarget();
    if (!ARestored)
        return;
    // The restored data replaced what the tabs pointed at: they show it afresh.
    TFrame_InteractivePanel* panel = FInspector->InteractivePanel();
    if (panel->CurrentCom() == ACom || panel->CurrentCom() == nullptr)
        FInspector->RefreshInteractionPanel(ACom);
}

// Without a worker the inspector is left as it is; ShowPageWorker has already dealt with that
// case. The enabling steps come after LoadComProperties so that they apply to the rows of this
// selection.
void TInspectorPageView::LoadSelection(const QList<TWireComponent*>& ASelection)
{
    TWirePageWorker* worker = FController->PageWorker();
    if (!worker)
        return;
    if (!ASelection.isEmpty()) {
        FInspector->LoadComProperties(worker->CurrentPage(), ASelection);
        // Rows that the component's own state rules out (a radius on an ellipse) start disabled.
        TWireGroup* active = worker->ActiveGroup();
        if (active && active->GetComSelecionMode() == TComSelectionMode::CsSameType)
            ASelection.last()->SetPropInitiaToInspector();
        // Several components none of which can be sized: no common width or height to edit.
        if (ASelection.size() > 1 && worker->SelFrame() && worker->SelFrame()->AllComsIsFixedSize()) {
            worker->EnabledPropertiesInInspector(QStringLiteral("Width"), false);
            worker->EnabledPropertiesInInspector(QStringLiteral("Height"), false);
        }
        return;
    }
    FInspector->ClearBuilderComListAfterSelComsDelete();
    // In preview the component list is cleared, but the page's properties are not loaded and the
    // inspector is not hidden.
    if (worker->IsPreview())
        return;
    // With nothing selected inside an entered group, neither a component nor the page is being
    // edited, so the inspector hides.
    if (worker->GetActiveGroup() == worker->GetRootGroup())
        FInspector->LoadPageProperties(worker->CurrentPage());
    else
        FInspector->HideSelf();
}
