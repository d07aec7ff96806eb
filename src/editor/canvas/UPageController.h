#pragma once
// The page controller binds the open page to what shows and edits it: the panels that show
// the page (the inspector, the outline) follow its worker's announcements, their edits go
// through the page's edit path, and the document reaches the open page through it (the
// page is written before a save, unloaded, reloaded or opened when the tree says so).
// It holds no widget: a page worker and a controller save a page's edits without a window.
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

#include "PCommon/Pages/UWirePages.h"
#include "Tavren/UWireTypes.h"
#include "components/model/UWorkerInterface.h"

class TWirePageWorker;
class TWireComponent;
class TWireComState;
class TWireLinks;

// A panel that shows the open page. Every call but the first does nothing unless overridden.
class IPageView {
public:
    virtual ~IPageView() = default;
    // The worker whose page the panel shows; null while no page is open.
    virtual void ShowPageWorker(TWirePageWorker* AWorker) = 0;
    // Another page is about to load: the rows of the page being left go.
    virtual void PageLeaving() {}
    virtual void PageLoaded(TWirePage* APage) { Q_UNUSED(APage); }
    virtual void SelectionChanged(const QList<TWireComponent*>& ASelection) { Q_UNUSED(ASelection); }
    // Properties of the selection changed (names as the components give them).
    virtual void PropertiesChanged(const QStringList& ANames) { Q_UNUSED(ANames); }
    // A change of the page marked it modified (an undo step among them).
    virtual void PageEdited(TPageContentChangedType AKind) { Q_UNUSED(AKind); }
    // Groups were entered or left, or a tool rearranged components.
    virtual void StructureChanged() {}
    // The inspector's rows that the selection shows or enables.
    virtual void PropertyShown(const QString& AName, bool AShow, bool AAtOnce)
    {
        Q_UNUSED(AName);
        Q_UNUSED(AShow);
        Q_UNUSED(AAtOnce);
    }
    virtual void PropertyEnabled(const QString& AName, bool AEnabled)
    {
        Q_UNUSED(AName);
        Q_UNUSED(AEnabled);
    }
    // A component's links or interactions changed, or were restored by undo or redo.
    virtual void LinksChanged(TWireComponent* ACom, bool ARestored)
    {
        Q_UNUSED(ACom);
        Q_UNUSED(ARestored);
    }
};

class TPageController : public QObject, public IOpenPageProvider {
    Q_OBJECT
public:
    explicit TPageController(QObject* AParent = nullptr);
    ~TPageController() override;

    // The open project: the controller becomes its open page's provider.
    void SetProjectManager(TProjectManager* AManager);
    TProjectManager* ProjectManager() const { return FProjectManager; }
    // The worker of the open page; null unbinds the panels from the one before.
    void SetPageWorker(TWirePageWorker* AWorker);
    TWirePageWorker* PageWorker() const;
    // Panels stay bound until removed; the controller does not own them.
    void AddView(IPageView* AView);
    void RemoveView(IPageView* AView);

    // The page the tree has open, or the project's first page while no tree widget is
    // registered; none without a project.
    TWirePage* TreeOpenPage() const;
    // Loads the page into the worker, as a click in the page tree does.
    bool OpenPage(TWirePage* APage);
    bool OpenTreeOpenPage() { return OpenPage(TreeOpenPage()); }
    // The selection of the active group (empty without a page).
    QList<TWireComponent*> Selection() const;
    // The panels show the selection again (after a preview, which they did not follow).
    void ShowSelectionAgain();

    // ---- the panels' edits, each one step of the page's history ----
    // A property of the components; a change of their links keeps the target pages' back
    // references in step (AUndoValue holds the links before).
    void AssignProperty(const QList<TWireComponent*>& AComs, const QString& AName, const QVariant& AValue,
                        const IUndoValuePtr& AUndoValue, bool AIsUpdateSelection);
    void AssignState(const QList<TWireComponent*>& AComs, const TWireComState& AState);
    // Applies a change of the component's links as one "LinkContent" step, keeping the
    // target pages' back references in step; without ALearnSources the old targets forget
    // the component and the new ones are not told of it (a page shown inside a component
    // is not a page it leads to).
    void ChangeComLinks(TWireComponent* ACom, const std::function<void(TWireLinks*)>& AChange,
                        bool ALearnSources = true);
    // After an undo or redo: the target pages learn the single selected component's
    // restored links and the panels show them.
    void HistoryReplayed();
    // The page view's Apply: the values written to this page or to every page (and the
    // project's defaults). A change of every page has no undo step: AConfirmAll is asked
    // first, after the open page is written; false leaves everything as it was.
    void ApplyPageProperties(const TPageProperties& AOption, const QList<TPageProp>& AProps, bool AIsApplyToAll,
                             const std::function<bool()>& AConfirmAll);
    // Writes the worker's page size (halves rounded up) into the open page's document, and
    // the worker's project parameters into the project.
    void StorePageSize();
    // Clears the links on the open page that lead to the page named (a page being
    // deleted); the open page itself is left alone.
    void ClearLinksToPage(const QString& APageID);

    // IOpenPageProvider
    TWirePage* OpenedPage() const override;
    void WriteOpenPage(bool AClosing) override;
    void OpenPageSaved() override;
    void CloseOpenPage() override;
    void RefreshOpenPageThumb() override;
    void OpenPageChanged(TWirePage* APage, TPageChangeMode AMode) override;
    void PageRemoved(TWireAbstractNode* ANode) override;

private:
    void BindWorker();
    template <typename F>
    void ForViews(F AFunc) const
    {
        const std::vector<IPageView*> views = FViews;
        for (IPageView* view : views)
            AFunc(view);
    }

    QPointer<TProjectManager> FProjectManager;
    QPointer<TWirePageWorker> FPageWorker;
    std::vector<IPageView*> FViews;
    QList<QMetaObject::Connection> FConnections;
};
