#pragma once
// The outline as a view of the open page: its rows follow the page the worker loads, the
// selection, and every change that may rename, hide, lock or reorder components.
#include "editor/canvas/UPageController.h"

class TOutlineTreeView;

class TOutlinePageView : public IPageView {
public:
    explicit TOutlinePageView(TOutlineTreeView* AOutline) : FOutline(AOutline) {}

    void ShowPageWorker(TWirePageWorker* AWorker) override;
    void PageLeaving() override;
    void PageLoaded(TWirePage* APage) override;
    void SelectionChanged(const QList<TWireComponent*>& ASelection) override;
    void PageEdited(TPageContentChangedType AKind) override;
    void StructureChanged() override;

private:
    TOutlineTreeView* FOutline;
};
