#pragma once
// The mind map's presenter: builds the map and the recycle bin from the open project in
// the frame over the main window, relays the frame's commands, stores the theme, exports
// the map as a picture and, when the map closes, writes the edited tree back into the
// project's page tree and trash.
#include <QPointer>
#include <functional>

#include "Tavren/Framework/__mvp.framework.h"
#include "mindmap/UMindMapContent.h"
#include "mindmap/UMindMapTrashContent.h"
#include "mindmap/UMindMapTypes.h"

class TProjectManager;
class IMindMapView;

class TMindMapPresenter : public MvpFirst::TMVPPresenter {
    Q_OBJECT
public:
    explicit TMindMapPresenter(QObject* AOwner = nullptr);
    ~TMindMapPresenter() override;

    void LoadProject(TProjectManager* AProjectManager);
    bool CanExecuteAction(UMindMapTypes::TMindMapAction AAction) const;
    void ExecuteAction(UMindMapTypes::TMindMapAction AAction);
    void DoCloseEvent();
    void ExportImage();
    // Writes the map into the project: the page tree from the map, the trash from the
    // recycle bin. Every node is resolved before anything in the project changes.
    void MapProjectTree();

    void SetBackgroundColor(TAlphaColor AValue);
    void SetTheme(UMindMapTypes::TWorkerTheme AValue);
    void SetIsNodeGradient(bool AValue);
    double ContentScale() const;
    void SetContentScale(double AValue);

    UMindMapContent::TDiagramWorker* MindMapContent() const { return FMindMapContent; }
    UMindMapTrashContent::TTrashContent* TrashContent() const { return FTrashContent; }
    IMindMapView* MindMapView() const { return FMindMapView; }

signals:
    // The map closed; true when the project changed.
    void Closed(bool);
    // A page was double-clicked: whether the project changed, and the page's ID.
    void PageOpenRequested(bool, const QString&);

public:
    // Whether the open project may change its tree (the main window knows the demo project).
    std::function<bool()> IsProjectEditable;
    // Where the picture goes; empty cancels. The default asks with a save dialog.
    using TChooser = std::function<QString(QWidget* AParent, const QString& AFilter, const QString& AProposed)>;
    static void SetExportChooser(TChooser AChooser);

protected:
    QWidget* CreateViewInstance(QWidget* AParent) override;
    void DoShow() override;

private:
    void StoreMindMapParams();
    void ApplyToProject();
    void DoNodeDbClick(const QString& APageID);

    TProjectManager* FProjectManager = nullptr;
    IMindMapView* FMindMapView = nullptr;
    QPointer<UMindMapContent::TDiagramWorker> FMindMapContent;
    QPointer<UMindMapTrashContent::TTrashContent> FTrashContent;
    bool FClosed = false;
};
