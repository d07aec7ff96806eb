#pragma once
// The outline of the open page: its components, top-most first, one row each with a
// visibility column, the name ("Caption (kind)") and a padlock for locked ones. It follows
// the canvas selection and drives it (a click selects one, Ctrl or Shift toggles one);
// renaming (F2, the context menu, or two slow clicks on a selected name; an empty name is
// refused), hiding and unlocking go through the page worker's edit path, so each is one
// undo step. A double click enters a group (and leaves it again) as on the canvas; hovering
// a row marks its component on the canvas.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include <QTreeWidget>

#include "PCommon/Consts/UWirefoldOptions.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
class TWireComponent;
class TWireGroup;
class TWirePageWorker;
class TWireLockLayer;

// The list itself; it tells whether a name editor is open and draws the hierarchy lines.
class TOutlineTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    bool IsEditingRow() const { return state() == EditingState; }
    // Dashed lines from each opened group down to its rows.
    bool ShowLeaveLine = false;

protected:
    void drawBranches(QPainter* APainter, const QRect& ARect, const QModelIndex& AIndex) const override;
};

// A project being closed leaves the outline suspended: a build asked for before the close
// and run after it builds nothing.
enum class TOutlineState { otsWorking, otsSuppend };

class TOutlineTreeView : public QWidget {
    Q_OBJECT
public:
    enum TColumn { ColVisible = 0, ColName = 1, ColLock = 2 };
    // The roles a row keeps besides its texts: selected, a group that opens, hovered.
    enum TRole { RoleSelected = Qt::UserRole, RoleGroup, RoleHovered, RoleEye, RoleLocked };
    explicit TOutlineTreeView(QWidget* AOwner = nullptr);
    ~TOutlineTreeView() override;
    void SetPageWorker(TWirePageWorker* AWorker);
    // Rebuilds the rows from the page's root group (and the groups being edited).
    void Load();
    // The same once the present event is done (rows may be in use right now).
    void ScheduleLoad();
    void Clear();
    // Marks the rows of the canvas selection and scrolls them into view.
    void SyncSelection();
    QTreeWidget* Tree() const { return FTree; }
    QTreeWidgetItem* ItemOf(const TWireComponent* ACom) const { return FItems.value(ACom); }
    TWireComponent* ComOf(const QTreeWidgetItem* AItem) const;
    // Opens the name editor of the one selected row; false without exactly one.
    bool StartEditSelectedName();
    bool IsEditing() const { return FIsEditing; }

signals:
    // After an edit made from the outline (the window offers undo at once).
    void Edited();

public:
    // The row menu runs the window's commands: copy, copy as picture, cut, paste, clone,
    // delete, one layer up, one layer down, lock; unlock names the padlock.
    void BindAction(QAction* ACopy, QAction* ACopyImg, QAction* ACut, QAction* APaste, QAction* AClone,
                    QAction* ADel, QAction* AForward, QAction* ABackward, QAction* ALock, QAction* AUnLock);
    QMenu* ItemPopupMenu() const { return FItemMenu; }

signals:
    // Before the row menu shows (the window refreshes its commands' states).
    void ItemMenuShowing();

public:
    // The size of the outline in the right column: normal, or the whole column.
    TLibsExpandState ExpandState() const { return FExpandState; }
    void SetExpandState(TLibsExpandState AValue);

signals:
    void ExpandChanged(TLibsExpandState);

public:
    QWidget* ExpandIcon() const { return FExpandIcon; }
    void ResetStringResource();

    TOutlineState OutlineState() const { return FOutlineState; }
    void SetOutlineState(TOutlineState AValue) { FOutlineState = AValue; }
    // The hierarchy lines, switched in the options menu of the title bar.
    bool ShowLeaveLine() const { return FTree->ShowLeaveLine; }
    void SetShowLeaveLine(bool AValue);
    QWidget* OptionsButton() const { return FOptionsButton; }
    QMenu* OptionsMenu() const { return FOptionsMenu; }

    // Covers the rows while the open team page may not be edited.
    TWireLockLayer* LockLayer() const { return FLockLayer; }
    bool IsCovered() const;

    // The clock of slow clicks (milliseconds); tests put their own.
    std::function<qint64()> Clock;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void AddItems(QTreeWidgetItem* AParent, TWireGroup* AGroup);
    void FillItem(QTreeWidgetItem* AItem, TWireComponent* ACom);
    void ItemPressed(QTreeWidgetItem* AItem, int AColumn, Qt::KeyboardModifiers AModifiers);
    void SelectionClick(TWireComponent* ACom, Qt::KeyboardModifiers AModifiers);
    void NameEdited(QTreeWidgetItem* AItem);
    void OpenNameEditor(QTreeWidgetItem* AItem);
    // Two clicks on the name of a selected row, more than 400 ms and less than 2 s apart,
    // open the name editor 400 ms after the second.
    void CountSlowClick(QTreeWidgetItem* AItem);
    void ResetSlowClick();
    void ItemDoubleClicked(QTreeWidgetItem* AItem);
    void EndGroupEditing(TWireGroup* AGroup);
    void ShowItemMenu(const QPoint& AViewportPos);
    void SetHovered(QTreeWidgetItem* AItem);
    void SetCovered(bool AValue);
    void ScrollIntoView(const QList<QTreeWidgetItem*>& AItems);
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

    TOutlineState FOutlineState = TOutlineState::otsWorking;
    QWidget* FOptionsButton = nullptr;
    QMenu* FOptionsMenu = nullptr;
    QAction* FMenuItemExpand = nullptr;
    QAction* FMenuItemShowLeaveLine = nullptr;
    QLabel* FTitle = nullptr;
    QWidget* FExpandIcon = nullptr;
    TLibsExpandState FExpandState = TLibsExpandState::esNormal;

    QMenu* FItemMenu = nullptr;
    QAction* FRenameAction = nullptr;
    QAction* FCloneFallback = nullptr;
    QAction* FForwardFallback = nullptr;
    QAction* FBackwardFallback = nullptr;
    QList<QPointer<QAction>> FBound;

    // Slow clicks: the component clicked, how often, since when; the pending editor.
    QPointer<TWireComponent> FClickCom;
    int FClickCount = 0;
    qint64 FFirstClick = 0;
    QTimer* FEditorTimer = nullptr;
    QPointer<TWireComponent> FEditorCom;

    QPointer<TWireComponent> FHoverCom;
    QTimer* FScrollTimer = nullptr;
    int FScrollBy = 0;
    // While the outline itself hands a selection to the canvas.
    bool FStopAutoScroll = false;
    // The last page-locked notice said the page may not be edited.
    bool FIsLocked = false;
    TWireLockLayer* FLockLayer = nullptr;
    // The rows' focus policy, given back when the cover goes.
    Qt::FocusPolicy FFocusPolicy = Qt::StrongFocus;
};
