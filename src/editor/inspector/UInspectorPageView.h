#pragma once
// The inspector as a view of the open page: it shows the selection's properties (the
// page's without one), follows the page's announcements through the page controller, and
// hands its edits to the controller, which makes them steps of the page's history.
#include "editor/canvas/UPageController.h"

class TWirePropPanelContainer;

class TInspectorPageView : public IPageView {
public:
    TInspectorPageView(TWirePropPanelContainer* AInspector, TPageController* AController);

    void ShowPageWorker(TWirePageWorker* AWorker) override;
    void PageLoaded(TWirePage* APage) override;
    void SelectionChanged(const QList<TWireComponent*>& ASelection) override;
    void PropertiesChanged(const QStringList& ANames) override;
    void PageEdited(TPageContentChangedType AKind) override;
    void PropertyShown(const QString& AName, bool AShow, bool AAtOnce) override;
    void PropertyEnabled(const QString& AName, bool AEnabled) override;
    void LinksChanged(TWireComponent* ACom, bool ARestored) override;

private:
    void LoadSelection(const QList<TWireComponent*>& ASelection);

    TWirePropPanelContainer* FInspector;
    TPageController* FController;
};
