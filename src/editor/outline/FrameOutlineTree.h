#pragma once
// The outline of the open page: its components, top-most first, one row each with a
// visibility column, the name ("Caption (kind)") and a padlock for locked ones. It follows
// the canvas selection and drives it (a click selects one, Ctrl or Shift toggles one);
// renaming (F2 or a double click on the name; an empty name is refused), hiding and
// unlocking go through the page worker's edit path, so each is one undo step.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include <QTreeWidget>

class TWireComponent;
class TWireGroup;
class TWirePageWorker;

// The list itself; it tells whether a name editor is open.
class TOutlineTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    bool IsEditingRow() const { return state() == EditingState; }
};

class TOutlineTreeView : public QWidget {
    Q_OBJECT
public:
    enum TColumn { ColVisible = 0, ColName = 1, ColLock = 2 };
    explicit TOutlineTreeView(QWidget* AOwner = nullptr);
    void SetPageWorker(TWirePageWorker* AWorker) { FPageWorker = AWorker; }
    // Rebuilds the rows from the page's root group (and the groups being edited).
    void Load();
    // The same once the present event is done (rows may be in use right now).
    void ScheduleLoad();
    void Clear();
    // Marks the rows of the canvas selection.
    void SyncSelection();
    QTreeWidget* Tree() const { return FTree; }
    QTreeWidgetItem* ItemOf(const TWireComponent* ACom) const { return FItems.value(ACom); }
    TWireComponent* ComOf(const QTreeWidgetItem* AItem) const;
    // Opens the name editor of the one selected row; false without exactly one.
    bool StartEditSelectedName();
    bool IsEditing() const { return FIsEditing; }
    // After an edit made from the outline (the window offers undo at once).
    std::function<void()> OnEdited;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void AddItems(QTreeWidgetItem* AParent, TWireGroup* AGroup);
    void FillItem(QTreeWidgetItem* AItem, TWireComponent* ACom);
    void ItemPressed(QTreeWidgetItem* AItem, int AColumn, Qt::KeyboardModifiers AModifiers);
    void NameEdited(QTreeWidgetItem* AItem);
    // Reordering by dragging a row among its siblings.
    void DragMove(const QPoint& APos);
    void DragDrop(const QPoint& APos);
    void EndDrag();

    TOutlineTree* FTree;
    TWirePageWorker* FPageWorker = nullptr;
    QHash<const TWireComponent*, QTreeWidgetItem*> FItems;
    QHash<QTreeWidgetItem*, QPointer<TWireComponent>> FComs;
    bool FLoading = false;
    bool FIsEditing = false;
    bool FLoadPending = false;
    QTreeWidgetItem* FDragItem = nullptr;
    QPoint FPressPos;
    bool FDragging = false;
    QWidget* FDropLine = nullptr;
};
