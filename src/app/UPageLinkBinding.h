#pragma once
// The window's side of page links: the link drag manager hooked to the selected component
// (the canvas's link bars and the inspector's link buttons), a dragged link recorded as
// one undoable change, going to a link's target page, the target page's card, and the
// hover arrows of a component's links.
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <functional>

class TFrm_Main;
class TWireComponent;
class TWireLink;
class TWireLinkDragManager;
class TInteractiveEntry;
struct TInteractiveRecord;
struct TTriggerRecord;

class TPageLinkBinding : public QObject {
    Q_OBJECT
public:
    explicit TPageLinkBinding(TFrm_Main& AWindow);

    // Makes the link drag manager, once.
    void CreateManager();
    TWireLinkDragManager* Manager() const { return FManager; }
    // The link drag bars of the component start link drags.
    void Hook(TWireComponent* ACom);
    // The link list's handles of a single selected component drag links as the bars on
    // the canvas do.
    void HookInspectorButtons(const QList<TWireComponent*>& ASelection);
    // Goes to a link's target page; a page that is gone is reported and the component's
    // links to it are emptied.
    void SkipToTargetPage(const QString& AComID, const QString& ATargetPageID);
    // Shows (or hides) the card of a link's target page at a point of the window.
    void ShowTargetPageThumb(TWireLink* ALink, const QPointF& APos, bool AIsShow);
    // Hooks a component's own events (its web address, the hover over its links) to the
    // window; with ARecursive the children of a group too.
    void BindComponentEvents(TWireComponent* ACom, bool ARecursive);
    void HideLinkTargets();

    // Asks for the event and command of a new interaction target and records them (the
    // interaction settings dialog); true when something was recorded.
    using TTargetSelector = std::function<bool(TWireComponent* ASource, TInteractiveEntry* AEntry,
                                               const QString& ATargetID, const QString& AParamName,
                                               const QVariant& AValue, TInteractiveRecord& ARecord)>;
    void SetTargetSelector(TTargetSelector AValue) { FTargetSelector = std::move(AValue); }

private:
    void ShowLinkTargets(TWireComponent* ASource, const TTriggerRecord& ATrigger);
    // The arrows point into the page tree: the manager is told whether it shows.
    bool ProjectPanelShown() const;

    TFrm_Main& FWindow;
    TWireLinkDragManager* FManager = nullptr;
    TTargetSelector FTargetSelector;
};
