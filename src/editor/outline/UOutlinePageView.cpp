#include "editor/outline/UOutlinePageView.h"

#include "Tavren/UAppMode.h"
#include "editor/outline/FrameOutlineTree.h"

void TOutlinePageView::ShowPageWorker(TWirePageWorker* AWorker)
{
    if (AWorker) {
        FOutline->SetPageWorker(AWorker);
        FOutline->SetOutlineState(TOutlineState::otsWorking);
        return;
    }
    FOutline->SetOutlineState(TOutlineState::otsSuppend);
    FOutline->Clear();
    FOutline->SetPageWorker(nullptr);
}

void TOutlinePageView::PageLeaving()
{
    // The rows name the components of the page being left.
    if (!IsPreviewAppMode())
        FOutline->Clear();
}

void TOutlinePageView::PageLoaded(TWirePage*)
{
    FOutline->Load();
}

void TOutlinePageView::SelectionChanged(const QList<TWireComponent*>&)
{
    FOutline->SyncSelection();
}

void TOutlinePageView::PageEdited(TPageContentChangedType)
{
    // Names, visibility, locks and order show in the outline at once.
    FOutline->ScheduleLoad();
}

void TOutlinePageView::StructureChanged()
{
    FOutline->ScheduleLoad();
}
