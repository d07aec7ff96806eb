#pragma once
// The tree widget the page trees are built on: items bound to page and folder nodes,
// status icons, the open page in bold, modified, hidden, lock and cut marks drawn by the
// tree's delegate, a page count on folders, renaming by a slow second click, and a
// selection list of our own, kept in selection order and limited by a mode.
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QLine>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVariant>
#include <functional>
#include <memory>

#include "Libs/KvComs/UWireForm.h"
#include "PCommon/Pages/UWireProjectPageNavigation.h"
#include "Tavren/UWireTypes.h"

class QLineEdit;
class QTimer;
class TWireAbstractNode;
class TWireTreeView;

enum class TItemType { ItPage, ItModule };
enum class TItemLockType { ltLockMine, ltLockOthers, ltUnlock };
enum class TMultiSelection { stNone, stPage, stModule, stMixed };
enum class TMultiSelectionMode { MtNone, MtSameItemType, MtSameParent };
enum class TClipboardType { CtNone, CtCopyBranch, CtCopySingle, CtCut };
enum class TItemInVisualAreaMode { amContain, amUpOver, amDownOver };
enum class TTreeIconType {
    titWhite, titWhiteSelected, titBlue, titBlueSelected, titGreen, titGreenSelected, titRed, titRedSelected,
    titYellow, titYellowSelected, titGray, titGraySelected, titFolderWhite, titFolderWhiteOpen, titFolderBlue,
    titFolderBlueOpen, titFolderGreen, titFolderGreenOpen, titFolderRed, titFolderRedOpen, titFolderYellow,
    titFolderYellowOpen, titFolderGray, titFolderGrayOpen, titMainModule
};

class TWireTreeViewItem;

// Where a drop lands: behind the destination at its level, or into it as a child.
enum class TDragMarker { DmAfter, DmEnter };
using TWireTreeViewItems = QList<TWireTreeViewItem*>;
using TItemBeforeRenameEvent = std::function<void(TWireTreeViewItem* ASender, bool& CanRename)>;
using TItemRenameEvent = std::function<void(TWireTreeViewItem* ASender, const QString& ANewName)>;
using TItemNotifyEvent = std::function<void(TWireTreeViewItem* ASender)>;

// Where the parts of an item are drawn inside its row (also used for hit tests and the
// rename editor's place).
struct TTreeItemLayout {
    QRect Icon;
    QRect ShowMark;
    QRect Text;
    QRect Modified;
    QRect Lock;
};

class TWireTreeViewItem : public QTreeWidgetItem {
public:
    // The tree owns its items; ATree is only remembered for the release bookkeeping.
    explicit TWireTreeViewItem(TWireTreeView* ATree);
    ~TWireTreeViewItem() override;

    TWireAbstractNode* DataSource() const { return FDataSource; }
    // A page node makes a page item, a folder node a folder item; anything else raises.
    void SetDataSource(TWireAbstractNode* ANode);
    TItemType ItemType() const { return FItemType; }
    void SetItemType(TItemType AValue);

    bool IsModified() const { return FIsModified; }
    void SetIsModified(bool AValue);
    bool IsEditStatus() const { return FIsEditStatus; }
    void SetIsEditStatus(bool AValue);
    // Leaves the rename editor without asking and without renaming (Escape, empty text).
    void CancelEditStatus();
    bool IsCutStatus() const { return FIsCutStatus; }
    void SetIsCutStatus(bool AValue);
    bool IsBoldStatus() const { return FIsBoldStatus; }
    bool IsOpenItem() const { return FIsOpenItem; }
    void SetIsOpenItem(bool AValue);
    bool IsShowAllNode() const { return FIsShowAllNode; }
    void SetIsShowAllNode(bool AValue) { FIsShowAllNode = AValue; }
    bool DragEnter() const { return FDragEnter; }
    void SetDragEnter(bool AValue) { FDragEnter = AValue; }

    TItemRenameEvent OnItemRename;
    TItemBeforeRenameEvent OnItemBeforeRename;
    TItemNotifyEvent OnLockImageClick;

    // The caption: the outline title, with the number of live pages below a folder.
    void CalcShowText();
    QString ShowText() const { return text(0); }
    // The icon by node kind, page status and expanded or open state.
    void ChangeItemStatus();
    TTreeIconType IconType() const { return FIconType; }
    void ChangeItemLockInfo();
    // Whether the lock icon is shown, which one, and its hint.
    bool IsLockVisible() const { return FLockVisible; }
    TItemLockType LockType() const { return FLockType; }
    const QString& LockHint() const { return FLockHint; }
    void ChangeItemShowInfo();
    // Width of the hidden mark: 16 for a node hidden from the demo, else next to nothing.
    double ShowMarkWidth() const { return FShowMarkWidth; }
    void SetChildrenVisible(bool AVisible);
    void SetExpanded(bool AValue);

    TWireTreeView* Tree() const;
    int GlobalIndex() const;
    int SiblingIndex() const;
    TWireTreeViewItem* ParentItem() const;
    TWireTreeViewItem* ChildItem(int AIndex) const;

private:
    friend class TWireTreeView;
    void ApplyTextStyle();

    QPointer<TWireTreeView> FTree;
    TItemType FItemType = TItemType::ItPage;
    TTreeIconType FIconType = TTreeIconType::titWhite;
    TItemLockType FLockType = TItemLockType::ltUnlock;
    QString FLockHint;
    bool FLockVisible = false;
    double FShowMarkWidth = 0.1;
    bool FIsModified = false;
    bool FIsEditStatus = false;
    bool FIsCutStatus = false;
    bool FIsBoldStatus = false;
    bool FIsOpenItem = false;
    TWireAbstractNode* FDataSource = nullptr;
    bool FDragEnter = false;
    bool FOldSelected = false;
    bool FIsShowAllNode = false;
};

// Paints an item: selection, status icon, hidden mark, caption (bold when open), the
// modified mark right of the caption and the lock icon; cut items at half opacity.
class TWireTreeViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TWireTreeViewDelegate(TWireTreeView* ATree);
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;

private:
    TWireTreeView* FTree;
};

// The drop target of a drag over the tree: the parent the drop lands under (the
// destination itself for a drop at the top level), the destination and the marker.
struct TDragData {
    TWireTreeViewItem* ParentItem = nullptr;
    TWireTreeViewItem* DestItem = nullptr;
    TDragMarker DragMarker = TDragMarker::DmAfter;
    QVariant DragSource;
};

// Dragging runs through the main form's own drag (TWireForm), never the platform's.
class TWireTreeView : public QTreeWidget, public IDragTarget {
    Q_OBJECT
public:
    static constexpr int kRenameDelay = 400;
    static constexpr int kRenameWindowMin = 400;
    static constexpr int kRenameWindowMax = 2000;
    static constexpr int kMaxRenameLength = 60;
    static constexpr int kMarkSize = 16;

    explicit TWireTreeView(QWidget* AOwner = nullptr);
    ~TWireTreeView() override;

    // ---- bitmaps (the tree keeps its own copies)
    void AddIconBitmap(TTreeIconType AType, const QImage& ABitmap);
    void AddLockBitmap(TItemLockType AType, const QImage& ABitmap);
    QImage GetIconBitmap(TTreeIconType AType) const { return FIconBmps.value(int(AType)); }
    QImage GetLockBitmap(TItemLockType AType) const { return FLockBmps.value(int(AType)); }
    bool HasIconBitmap(TTreeIconType AType) const { return FIconBmps.contains(int(AType)); }
    bool HasLockBitmap(TItemLockType AType) const { return FLockBmps.contains(int(AType)); }

    // ---- items
    TWireTreeViewItem* FindTreeViewItem(const TWireAbstractNode* ANode) const;
    TWireTreeViewItem* TopItem(int AIndex) const;
    TWireTreeViewItem* ItemAtPoint(const QPoint& AViewportPoint) const;
    // The items in the view's order, hidden and collapsed ones included.
    TWireTreeViewItems AllItems() const;
    bool IsItemVisible(const TWireTreeViewItem* AItem) const;
    bool IsItemInVisualArea(TWireTreeViewItem* AItem) const;
    TItemInVisualAreaMode IsItemInVisualAreaDetail(TWireTreeViewItem* AItem) const;
    TTreeItemLayout ItemLayout(const TWireTreeViewItem* AItem, const QRect& ARowRect) const;
    TTreeItemLayout ItemLayout(const TWireTreeViewItem* AItem) const;

    // ---- selection
    const TWireTreeViewItems& MultiSelected() const { return FMultiSelected; }
    const TWireTreeViewItems& InternalMultiSelected() const { return FInternalMultiSelected; }
    TMultiSelection MultiSelection() const;
    QList<TWireAbstractNode*> MultiSelectedDataSource() const;
    TMultiSelectionMode MultiSelectionMode() const { return FMultiSelectionMode; }
    void SetMultiSelectionMode(TMultiSelectionMode AValue) { FMultiSelectionMode = AValue; }
    TWireTreeViewItem* Selected() const { return FSelected; }
    // Makes the item the selected one; without multi-select the rest of the selection goes.
    void SetSelected(TWireTreeViewItem* AItem);
    void ClearSelection();
    bool CanSelectByMode(const TWireTreeViewItem* AItem) const;
    bool IsMultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool AValue) { FMultiSelect = AValue; }
    void CopyMultiSelectedToInternal() { FInternalMultiSelected = FMultiSelected; }
    virtual void SelectItems(const TWireTreeViewItems& AItems);
    virtual void SortItemsByIndex(TWireTreeViewItems& AItems, bool AAscending);

    TWireTreeViewItem* CurrentClickItem() const { return FCurrentClickItem; }
    void SetCurrentClickItem(TWireTreeViewItem* AItem) { FCurrentClickItem = AItem; }
    TWireTreeViewItem* OpenItem() const { return FOpenItem; }
    void SetOpenItem(TWireTreeViewItem* AItem);

    // ---- the tree's clipboard
    TClipboardType ClipboardType() const { return FClipboardType; }
    void SetClipboardType(TClipboardType AType);
    TWireTreeViewItems& ClipboardList() { return FClipboardList; }
    const TWireTreeViewItems& ClipboardList() const { return FClipboardList; }
    virtual void ClearClipboard();

    // ---- re-inserting items
    void ReinsertMultiSelected(TWireTreeViewItem* AParent, const QList<int>& AIndexes);
    void ReinsertItems(TWireTreeViewItem* AParent, const TWireTreeViewItems& AItems, const QList<int>& AIndexes);

    // ---- settings
    bool IsUseRepeatClickRename() const { return FIsUseRepeatClickRename; }
    void SetIsUseRepeatClickRename(bool AValue) { FIsUseRepeatClickRename = AValue; }
    bool IsPreview() const { return FIsPreview; }
    void SetIsPreview(bool AValue) { FIsPreview = AValue; }
    TAlphaColor DragFlagColor() const { return FDragFlagColor; }
    void SetDragFlagColor(TAlphaColor AValue) { FDragFlagColor = AValue; }
    TAlphaColor DisableDragPromptColor() const { return FDisableDragPromptColor; }
    void SetDisableDragPromptColor(TAlphaColor AValue) { FDisableDragPromptColor = AValue; }
    TAlphaColor ConnectLineColor() const { return FConnectLineColor; }
    void SetConnectLineColor(TAlphaColor AValue) { FConnectLineColor = AValue; }
    TPageNavigation& PageNavigation() { return FPageNavigation; }
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int AValue);

    // ---- slow second click
    // The clock of the slow-click rename, in milliseconds; tests set their own.
    void SetClock(std::function<qint64()> AClock);
    QTimer* SlowDoubleClickTimer() const { return FTimer_SlowDoubleClick; }
    void SlowDoubleClickTimerFired();
    TWireTreeViewItem* OldMouseDownItem() const { return FOldMouseDownItem; }

    // ---- the rename editor (one for the tree, shown over the item being renamed)
    QLineEdit* RenameEditor() const { return FEdit; }
    TWireTreeViewItem* EditItem() const { return FEditItem; }

    // ---- operations the page trees override
    virtual bool CanExpandOnDragOver(TWireTreeViewItem* AItem) const;
    virtual int GetSlideStep() const { return 30; }
    virtual void DoOpenPage();
    virtual bool CanStartDrag() const { return FInternalMultiSelected.count() < 101; }
    virtual bool CanMoveNodeUp() { return false; }
    virtual bool CanMoveNodeDown() { return false; }
    virtual void MoveNodeUp() {}
    virtual void MoveNodeDown() {}
    virtual void MoveItemsToParent(const TWireTreeViewItems& AItems, TWireTreeViewItem* AParent)
    {
        Q_UNUSED(AItems);
        Q_UNUSED(AParent);
    }
    virtual bool CanDrop() { return false; }
    virtual void DoDrop(const QVariant& ASource) { Q_UNUSED(ASource); }

    // ---- dragging items
    // The source of a drag of this tree's own items.
    QVariant OwnDragSource() const;
    bool IsOwnDragSource(const QVariant& ASource) const;
    // The drags whose drop places are marked: this tree's own, unless a derived tree takes more.
    virtual bool IsAcceptedDragSource(const QVariant& ASource) const { return IsOwnDragSource(ASource); }
    bool IsDragAllowed() const { return FIsDragAllowed; }
    void SetDragAllowed(bool AValue) { FIsDragAllowed = AValue; }
    const TDragData& DragData() const { return FDragData; }
    const TWireTreeViewItems& DragList() const { return FDragList; }
    bool IsDropLineShown() const { return FShowDragPropmtLine; }
    // Recomputes the drop target for a point in the tree's coordinates over the hovered item.
    void UpdateDragMarker(const QPoint& ATreePoint);
    // The drop target for a target item and the pointer's X on the indent scale.
    void ResolveDropTarget(TWireTreeViewItem* ATarget, int APointerX);
    // The item's depth, 1 at the top level.
    static int ItemLevel(const TWireTreeViewItem* AItem);
    // The two ends of the drop line in viewport coordinates (empty without a target).
    QLine DropLine() const;
    void OpenSlideMode();
    void CloseSlideMode();
    QTimer* SlideTimer() const { return FContentSlideTimer; }
    void OpenMoveOverMode() { FIsMoveOverEnable = true; }
    void CloseMoveOverMode() { FIsMoveOverEnable = false; }
    TWireTreeViewItem* MoveOverItem() const { return FMoveOverItem; }
    void SetMoveOverItem(TWireTreeViewItem* AItem);
    void SetIsUseDragOverTimer(bool AValue) { FIsUseDragOverTimer = AValue; }
    // IDragTarget: the form's drag over, onto and off the tree (points in tree coordinates).
    void DragOver(const TDragObject& AData, const QPointF& APoint, TDragOperation& AOperation) override;
    void DragDrop(const TDragObject& AData, const QPointF& APoint) override;
    void DragLeave() override;

    // Called by an item that is freed or leaves the tree for good.
    void ItemReleased(TWireTreeViewItem* AItem);

signals:
    void OpenPageRequested();
    void SelectionListChanged();

protected:
    // A left click (release over the pressed item) and a double click on an item.
    virtual void ItemClick(TWireTreeViewItem* AItem) { Q_UNUSED(AItem); }
    virtual void ItemDoubleClick(TWireTreeViewItem* AItem) { Q_UNUSED(AItem); }
    virtual void ItemExpandedChanged(TWireTreeViewItem* AItem);

    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    bool viewportEvent(QEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void selectionChanged(const QItemSelection& ASelected, const QItemSelection& ADeselected) override;
    void scrollContentsBy(int ADx, int ADy) override;

    void StepUp();
    void StepDown();
    void Step(bool AUp);
    void SelectRange(TWireTreeViewItem* AFrom, TWireTreeViewItem* ATo);
    TWireTreeViewItem* VisibleItemAbove(TWireTreeViewItem* AItem) const;
    TWireTreeViewItem* VisibleItemBelow(TWireTreeViewItem* AItem) const;
    void SetItemSelected(TWireTreeViewItem* AItem, bool ASelected);
    // Forgets which item is the selected one, keeping the selection list.
    void ForgetSelectedItem() { FSelected = nullptr; }

private:
    friend class TWireTreeViewItem;
    void OpenEditor(TWireTreeViewItem* AItem);
    void HideEditor(TWireTreeViewItem* AItem);
    void PlaceEditor();
    void EditorKeyDown(QKeyEvent* AEvent);
    void EditorExit();
    void HandleRepeatClick(TWireTreeViewItem* AItem);
    // Starts dragging the selection when the pointer left the press square; true when it did.
    bool TryStartDrag(const QPoint& AViewportPoint, Qt::MouseButtons AButtons);
    QImage DragImage(const TWireTreeViewItems& AItems) const;
    void ItemDragEnter(TWireTreeViewItem* AItem, const TDragObject& AData, const QPoint& ATreePoint);
    void ItemDragLeave(TWireTreeViewItem* AItem);
    void ClearDropTarget();
    void SlideTimerFired();
    void DragOverTimerFired();
    void PaintDropLine();
    void SetupDragTimers();

    QHash<int, QImage> FLockBmps;
    QHash<int, QImage> FIconBmps;
    TMultiSelectionMode FMultiSelectionMode = TMultiSelectionMode::MtSameParent;
    TWireTreeViewItem* FOpenItem = nullptr;
    TWireTreeViewItem* FSelected = nullptr;
    TWireTreeViewItems FMultiSelected;
    TWireTreeViewItems FInternalMultiSelected;
    TWireTreeViewItems FDragList;
    TClipboardType FClipboardType = TClipboardType::CtNone;
    TWireTreeViewItems FClipboardList;
    TWireTreeViewItem* FCurrentClickItem = nullptr;
    TWireTreeViewItem* FRangeAnchor = nullptr;
    QPoint FMouseDownPoint;
    TAlphaColor FDragFlagColor = 0xFFFE4066;
    TAlphaColor FDisableDragPromptColor = 0xFFFE4066;
    bool FOldSelected = false;
    TAlphaColor FConnectLineColor = 0x66444444;
    QTimer* FTimer_SlowDoubleClick = nullptr;
    TWireTreeViewItem* FOldMouseDownItem = nullptr;
    qint64 FClickOnTheIntervalTime = 0;
    bool FIsFullOperationMouseClick = false;
    bool FIsUseRepeatClickRename = true;
    TPageNavigation FPageNavigation;
    bool FIsPreview = false;
    bool FMultiSelect = false;
    bool FSyncingSelection = false;
    bool FDestroying = false;
    int FItemHeight = 24;
    TWireTreeViewItem* FPressedItem = nullptr;
    QLineEdit* FEdit = nullptr;
    TWireTreeViewItem* FEditItem = nullptr;
    std::function<qint64()> FClock;
    bool FStartDrag = false;
    bool FIsDragAllowed = false;
    TDragData FDragData;
    bool FShowDragPropmtLine = false;
    TWireTreeViewItem* FDragHoverItem = nullptr;
    TWireTreeViewItem* FMoveOverItem = nullptr;
    bool FIsMoveOverEnable = false;
    bool FIsUseDragOverTimer = false;
    QTimer* FContentSlideTimer = nullptr;
    QTimer* FDragOverTimer = nullptr;
};
