#pragma once
// The mind map's recycle bin: the trashed pages as a grid of tiles. Pages deleted in the
// map appear here at once; a tile dragged onto a node takes the page back into the map.
// The list holds page IDs only; the write-back rebuilds the project's trash from it.
#include <QStringList>

#include "Libs/KvComs/KVControls.h"

class TProjectManager;
class TWirePage;

namespace UMindMapTrashContent {

class TTrashContent : public TKVListBox {
    Q_OBJECT
public:
    explicit TTrashContent(QWidget* AOwner = nullptr);

    void BuildFromProject(TProjectManager* AProjectManager);
    // Adds the pages deleted in the map; false for an empty list.
    bool RecycleNode(const QStringList& APageIDs);
    // Drops the tile of a page taken back into the map.
    void DragTrashNode(const QString& APageID);
    // The pages of the tiles keep no children (before the write-back).
    void CheckNodes();
    const QStringList& TrashPageList() const { return FTrashPageList; }
    // The page a tile shows.
    static TWirePage* ItemPage(const QListWidgetItem* AItem);
    // The title of a page in the list (empty when it is not listed).
    QString PageTitle(const QString& APageID) const;

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;

private:
    void FillTrash();
    void FreshTrash();
    void AddTrashItem(TWirePage* APage);

    TProjectManager* FProjectManager = nullptr;
    QStringList FTrashPageList;
    QPoint FPressPoint;
};

} // namespace UMindMapTrashContent
