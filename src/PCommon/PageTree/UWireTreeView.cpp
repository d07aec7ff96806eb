/*
 * Shows page and folder nodes as a tree with custom drawn rows, a multiple selection with its own
 * joining rules, an in-place rename editor, and mouse and keyboard handling. Each item derives its
 * caption, icon, lock and show mark from its data node; the delegate draws them at the rectangles
 * from ItemLayout, which hit tests and the editor use as well. The selection is held in
 * FMultiSelected beside Qt's own, with selectionChanged and SetItemSelected keeping the two in
 * step. Items call ItemReleased from their destructor, so that the tree drops its pointers to
 * them.
 */
#include "PCommon/PageTree/UWireTreeView.h"

#include <QApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Tavren.SystemUtils.h"

namespace {

// Decided by the node's class, not by a stored type; null gives false.
bool IsFolderNode(const TWireAbstractNode* ANode) { return dynamic_cast<const TWireModule*>(ANode) != nullptr; }

bool HasMultiSelectModifier(Qt::KeyboardModifiers AModifiers)
{
    return AModifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
}

// Control and Meta count alike, which covers macOS, where Qt swaps the two by default.
bool HasCtrl(Qt::KeyboardModifiers AModifiers) { return AModifiers & (Qt::ControlModifier | Qt::MetaModifier); }

// The icon of a folder (collapsed, expanded) and of a page (not open, open) by status.
TTreeIconType IconOfStatus(TWirePageStatus AStatus, bool AIsFolder, bool AIsOpenOrExpanded)
{
    int base = 0;
    switch (AStatus) {
    case TWirePageStatus::psWhite: base = 0; break;
    case TWirePageStatus::psBlue: base = 1; break;
    case TWirePageStatus::psGreen: base = 2; break;
    case TWirePageStatus::psRed: base = 3; break;
    case TWirePageStatus::psYellow: base = 4; break;
    case TWirePageStatus::psGray: base = 5; break;
    default: RaiseUnknownError();
    }
    const int first = AIsFolder ? int(TTreeIconType::titFolderWhite) : int(TTreeIconType::titWhite);
    // The icon enum has to keep its order: per status a closed and an open icon side by side, in
    // the order of base. A green folder has base 2, so expanded it becomes titFolderWhite + 2 * 2
    // + 1, the sixth folder icon.
    return TTreeIconType(first + base * 2 + (AIsOpenOrExpanded ? 1 : 0));
}

} // namespace

// ---- item ---------------------------------------------------------------------------------

TWireTreeViewItem::TWireTreeViewItem(TWireTreeView* ATree) : QTreeWidgetItem(QTreeWidgetItem::UserType), FTree(ATree) {}

// Runs while the object is still a complete item, so ItemReleased can compare and remove its
// address before the base class takes it out of the widget.
TWireTreeViewItem::~TWireTreeViewItem()
{
    if (FTree)
        FTree->ItemReleased(this);
}

TWireTreeView* TWireTreeViewItem::Tree() const { return FTree.data(); }

TWireTreeViewItem* TWireTreeViewItem::ParentItem() const { return static_cast<TWireTreeViewItem*>(parent()); }

TWireTreeViewItem* TWireTreeViewItem::ChildItem(int AIndex) const
{
    return static_cast<TWireTreeViewItem*>(child(AIndex));
}

// Position among the siblings, or among the top-level items when there is no parent; -1 for an
// item that is in no tree.
int TWireTreeViewItem::SiblingIndex() const
{
    if (parent())
        return parent()->indexOfChild(const_cast<TWireTreeViewItem*>(this));
    if (treeWidget())
        return treeWidget()->indexOfTopLevelItem(const_cast<TWireTreeViewItem*>(this));
    return -1;
}

// Position in the depth-first list of all items, collapsed and hidden ones included. The list is
// rebuilt on each call, so avoid this inside loops over the tree.
int TWireTreeViewItem::GlobalIndex() const
{
    if (!FTree)
        return -1;
    return FTree->AllItems().indexOf(const_cast<TWireTreeViewItem*>(this));
}

// Null, or a node that is neither page nor folder, raises an error. The type is settled before
// ChangeItemStatus picks the icon from the node.
void TWireTreeViewItem::SetDataSource(TWireAbstractNode* ANode)
{
    if (!ANode)
        RaiseUnknownError();
    if (ANode->IsPage())
        FItemType = TItemType::ItPage;
    else if (IsFolderNode(ANode))
        FItemType = TItemType::ItModule;
    else
        RaiseUnknownError();
    FDataSource = ANode;
    ChangeItemStatus();
}

void TWireTreeViewItem::SetItemType(TItemType AValue)
{
    FItemType = AValue;
    ChangeItemStatus();
}

void TWireTreeViewItem::SetIsModified(bool AValue)
{
    // An unchanged value returns early and so spares a repaint; SetIsCutStatus does the same.
    if (FIsModified == AValue)
        return;
    FIsModified = AValue;
    emitDataChanged();
}

void TWireTreeViewItem::SetIsCutStatus(bool AValue)
{
    if (FIsCutStatus == AValue)
        return;
    FIsCutStatus = AValue;
    emitDataChanged();
}

void TWireTreeViewItem::SetIsOpenItem(bool AValue)
{
    // Folders are ignored here. For a page the open state drives both the bold font and the open
    // variant of its icon, so both are refreshed.
    if (FItemType != TItemType::ItPage)
        return;
    FIsBoldStatus = AValue;
    FIsOpenItem = AValue;
    ChangeItemStatus();
    ApplyTextStyle();
}

void TWireTreeViewItem::ApplyTextStyle()
{
    // Starts from the tree's font rather than the item's own, so a changed tree font is picked up
    // the next time the style is applied.
    QFont font = FTree ? FTree->font() : QFont();
    font.setBold(FIsBoldStatus);
    setFont(0, font);
    setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
}

// Builds the caption from the node's title and, for a folder, the number of pages below it that
// count, such as "Title (3)"; a count of 0 adds nothing. Deleted pages and pages under a deleted
// parent are left out.
void TWireTreeViewItem::CalcShowText()
{
    if (!FDataSource)
        return;
    QString caption = FDataSource->TitleWithIndex();
    if (IsFolderNode(FDataSource)) {
        const bool onlyShown = (FTree && FTree->IsPreview()) || IsDemoPlayerMode();
        int count = 0;
        for (const TWireAbstractNode* node : FDataSource->GetAllVisibleNodes(false)) {
            if (node->NodeDataType() != TNodeDataType::ndtPageData || node->IsDeleted() || node->IsParentDeleted())
                continue;
            // In a preview or the demo player, pages not shown in the tree drop out of the count
            // unless FIsShowAllNode is set on this folder.
            if (onlyShown && !FIsShowAllNode && !node->IsShowNodeInTree())
                continue;
            ++count;
        }
        if (count > 0)
            caption += QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
    }
    setText(0, caption);
    // The font is set again along with the text, because ItemLayout measures the caption with the
    // item's font to place what follows it.
    ApplyTextStyle();
}

// The main module is tested first and gets its own icon whatever its page status. For folders the
// second icon of a pair means expanded, for pages it means open, so this has to run after either
// state changes.
void TWireTreeViewItem::ChangeItemStatus()
{
    TTreeIconType type = TTreeIconType::titWhite;
    if (dynamic_cast<const TWireMainModule*>(FDataSource))
        type = TTreeIconType::titMainModule;
    else if (FDataSource && IsFolderNode(FDataSource))
        type = IconOfStatus(FDataSource->PageStatus(), true, isExpanded());
    else if (FDataSource && FDataSource->IsPage())
        type = IconOfStatus(FDataSource->PageStatus(), false, FIsOpenItem);
    FIconType = type;
    emitDataChanged();
}

void TWireTreeViewItem::ChangeItemLockInfo()
{
    // Reset first, so that the early return for non-team projects, missing nodes and the main
    // module leaves no old lock or hint behind.
    FLockVisible = false;
    FLockHint.clear();
    if (!FDataSource || !IsTeamProject() || FDataSource->NodeDataType() == TNodeDataType::ndtMainModuleData) {
        emitDataChanged();
        return;
    }
    const TEnterprisePageLockInfo& lock = FDataSource->LockEidtorInfo();
    // A UserID of 0 means that nobody holds the lock. Otherwise IsLockedEditor separates our own
    // lock from someone else's, whose name replaces the %s in the hint.
    if (lock.UserID == 0) {
        FLockType = TItemLockType::ltUnlock;
        FLockHint = MessageTexts[msgEnterpriseProjectTreeClickToLock];
    } else if (FDataSource->IsLockedEditor()) {
        FLockType = TItemLockType::ltLockMine;
        FLockHint = MessageTexts[msgEnterpriseProjectTreeClickToUnLock];
    } else {
        FLockType = TItemLockType::ltLockOthers;
        FLockHint = QString(MessageTexts[msgEnterpriseProjectTreeClickToLockByLocked]).replace(QLatin1String("%s"), lock.UserName);
    }
    // Without a picture for this lock type the lock stays invisible, and then it takes no clicks
    // and shows no tooltip either.
    FLockVisible = FTree && FTree->HasLockBitmap(FLockType);
    emitDataChanged();
}

void TWireTreeViewItem::ChangeItemShowInfo()
{
    const bool hidden = FDataSource && FDataSource->NodeDataType() != TNodeDataType::ndtMainModuleData
                        && !FDataSource->IsShowNode();
    // The small width stands for "no mark": ItemLayout compares with kMarkSize and reserves no
    // space for anything narrower.
    FShowMarkWidth = hidden ? TWireTreeView::kMarkSize : 0.1;
    emitDataChanged();
}

void TWireTreeViewItem::SetExpanded(bool AValue)
{
    setExpanded(AValue);
    ChangeItemStatus();
}

// Works on all levels below the item but leaves the item's own hidden flag alone. Hiding also
// collapses each item and records that in its node; showing does not expand anything again.
void TWireTreeViewItem::SetChildrenVisible(bool AVisible)
{
    for (int i = 0; i < childCount(); ++i) {
        TWireTreeViewItem* item = ChildItem(i);
        item->setHidden(!AVisible);
        item->SetChildrenVisible(AVisible);
        if (!AVisible) {
            item->SetExpanded(false);
            if (item->FDataSource)
                item->FDataSource->SetIsExpanded(false);
        }
    }
    if (!AVisible) {
        SetExpanded(false);
        if (FDataSource)
            FDataSource->SetIsExpanded(false);
    }
}

void TWireTreeViewItem::SetIsEditStatus(bool AValue)
{
    // Stays false unless the handler grants it, so with no OnItemBeforeRename attached the edit
    // state cannot be changed here.
    bool canRename = false;
    if (OnItemBeforeRename)
        OnItemBeforeRename(this, canRename);
    if (!canRename)
        return;
    FIsEditStatus = AValue;
    TWireTreeView* tree = FTree.data();
    if (!tree)
        return;
    QLineEdit* editor = tree->FEdit;
    const bool editorVisible = editor && tree->FEditItem == this && editor->isVisible();
    // Ending an edit needs the visible editor to belong to this item; otherwise its text would
    // come from another item's rename.
    if (!AValue && !editorVisible)
        return;
    if (!AValue) {
        // The text is read before the editor is hidden and cleared. An empty text renames nothing,
        // and the rename is reported if at least part of the row is in the viewport.
        const QString text = editor->text();
        tree->HideEditor(this);
        if (!text.isEmpty()) {
            editor->clear();
            if (tree->IsItemInVisualArea(this) && OnItemRename)
                OnItemRename(this, text);
        }
        // Rebuilds the caption from the node, so the row shows the title the node now has, whether
        // or not the rename was taken over.
        CalcShowText();
        emitDataChanged();
        return;
    }
    tree->OpenEditor(this);
}

// Closes the editor without reporting its text and without asking OnItemBeforeRename, and hands
// the focus back to the tree.
void TWireTreeViewItem::CancelEditStatus()
{
    FIsEditStatus = false;
    if (FTree && FTree->FEditItem == this) {
        FTree->HideEditor(this);
        FTree->setFocus();
    }
    emitDataChanged();
}

// ---- delegate -----------------------------------------------------------------------------

TWireTreeViewDelegate::TWireTreeViewDelegate(TWireTreeView* ATree) : QStyledItemDelegate(ATree), FTree(ATree) {}

QSize TWireTreeViewDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const
{
    QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
    // The width comes from the style, the height from the tree. One height for all rows is also
    // what setUniformRowHeights in the constructor requires.
    size.setHeight(FTree->ItemHeight());
    return size;
}

void TWireTreeViewDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const
{
    auto* item = dynamic_cast<TWireTreeViewItem*>(FTree->itemFromIndex(AIndex));
    if (!item) {
        QStyledItemDelegate::paint(APainter, AOption, AIndex);
        return;
    }
    APainter->save();
    if (AOption.state & QStyle::State_Selected)
        APainter->fillRect(AOption.rect, QColor(0xFFD6EEF2));
    // Set after the selection background is filled, so a cut item fades while its highlight keeps
    // full strength. The restore at the end undoes it for the next row.
    if (item->IsCutStatus())
        APainter->setOpacity(0.5);
    const TTreeItemLayout layout = FTree->ItemLayout(item, AOption.rect);
    if (FTree->HasIconBitmap(item->IconType()))
        APainter->drawImage(layout.Icon, FTree->GetIconBitmap(item->IconType()));
    // ItemLayout gives this rectangle either kMarkSize or 0 as its width, so the test reads as
    // "has a mark".
    if (layout.ShowMark.width() >= TWireTreeView::kMarkSize) {
        // An eye with a stroke through it: hidden from the demo.
        const QRectF eye = QRectF(layout.ShowMark).adjusted(2, 5, -2, -5);
        APainter->setRenderHint(QPainter::Antialiasing);
        APainter->setPen(QPen(QColor(0xFF888888), 1.2));
        APainter->drawEllipse(eye);
        APainter->drawLine(layout.ShowMark.bottomLeft() + QPoint(2, -2), layout.ShowMark.topRight() + QPoint(-2, 2));
    }
    // While the editor lies over this row, its caption and modified dot are not drawn, or they
    // would show around the editor.
    if (!item->IsEditStatus() || FTree->EditItem() != item) {
        APainter->setFont(item->font(0));
        APainter->setPen(QColor(0xFF333333));
        APainter->drawText(layout.Text, Qt::AlignLeft | Qt::AlignVCenter, item->text(0));
        if (item->IsModified()) {
            APainter->setRenderHint(QPainter::Antialiasing);
            APainter->setPen(Qt::NoPen);
            APainter->setBrush(QColor(0xFFFF8A00));
            APainter->drawEllipse(layout.Modified);
        }
    }
    if (item->IsLockVisible())
        APainter->drawImage(layout.Lock, FTree->GetLockBitmap(item->LockType()));
    APainter->restore();
}

// ---- tree ---------------------------------------------------------------------------------

TWireTreeView::TWireTreeView(QWidget* AOwner)
    : QTreeWidget(AOwner), FClock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setDragEnabled(false);
    setUniformRowHeights(true);
    setItemDelegate(new TWireTreeViewDelegate(this));
    FTimer_SlowDoubleClick = new QTimer(this);
    FTimer_SlowDoubleClick->setInterval(kRenameDelay);
    // The timer repeats by itself, so SlowDoubleClickTimerFired stops it as its first step.
    FTimer_SlowDoubleClick->setSingleShot(false);
    connect(FTimer_SlowDoubleClick, &QTimer::timeout, this, &TWireTreeView::SlowDoubleClickTimerFired);
    // Covers expanding done by Qt itself, not just through SetExpanded, so that folder icons
    // follow in both cases.
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* AItem) { ItemExpandedChanged(static_cast<TWireTreeViewItem*>(AItem)); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* AItem) { ItemExpandedChanged(static_cast<TWireTreeViewItem*>(AItem)); });
    // A child of the viewport, so the item rectangles can be used as its geometry without
    // converting.
    FEdit = new QLineEdit(viewport());
    FEdit->setMaxLength(kMaxRenameLength);
    FEdit->hide();
    FEdit->installEventFilter(this);
    SetupDragTimers();
}

TWireTreeView::~TWireTreeView()
{
    FTimer_SlowDoubleClick->stop();
    // Forgotten before the items go, so that ItemReleased has no editor to hide.
    FEditItem = nullptr;
    blockSignals(true);
    // Clearing deselects every item; the selection reactions call into the derived tree,
    // which is already gone here.
    if (selectionModel())
        selectionModel()->blockSignals(true);
    // Items are freed while the lists they leave still exist.
    clear();
    // Set after clear, not before: ItemReleased returns at once when the flag is on, and the lists
    // would keep pointers to freed items while clear runs.
    FDestroying = true;
}

void TWireTreeView::AddIconBitmap(TTreeIconType AType, const QImage& ABitmap)
{
    // Each type takes one picture; a second one raises an error instead of replacing the first.
    if (FIconBmps.contains(int(AType)))
        RaiseError(QStringLiteral("Duplicates not allowed"));
    FIconBmps.insert(int(AType), ABitmap);
}

void TWireTreeView::AddLockBitmap(TItemLockType AType, const QImage& ABitmap)
{
    if (FLockBmps.contains(int(AType)))
        RaiseError(QStringLiteral("Duplicates not allowed"));
    FLockBmps.insert(int(AType), ABitmap);
}

void TWireTreeView::SetItemHeight(int AValue)
{
    FItemHeight = AValue;
    doItemsLayout();
}

// Replaces the time source HandleRepeatClick measures clicks with, in milliseconds. An empty
// function brings the system clock back.
void TWireTreeView::SetClock(std::function<qint64()> AClock)
{
    FClock = AClock ? std::move(AClock) : [] { return QDateTime::currentMSecsSinceEpoch(); };
}

TWireTreeViewItem* TWireTreeView::TopItem(int AIndex) const
{
    return static_cast<TWireTreeViewItem*>(topLevelItem(AIndex));
}

TWireTreeViewItem* TWireTreeView::ItemAtPoint(const QPoint& AViewportPoint) const
{
    return static_cast<TWireTreeViewItem*>(itemAt(AViewportPoint));
}

// Depth-first, each parent before its children, which is the order of the rows when everything is
// expanded. Range selection and the key steps depend on that order.
TWireTreeViewItems TWireTreeView::AllItems() const
{
    TWireTreeViewItems items;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* AItem) {
        items.append(static_cast<TWireTreeViewItem*>(AItem));
        for (int i = 0; i < AItem->childCount(); ++i)
            walk(AItem->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        walk(topLevelItem(i));
    return items;
}

// Walks the whole tree and returns the first item with this node; null gives null.
TWireTreeViewItem* TWireTreeView::FindTreeViewItem(const TWireAbstractNode* ANode) const
{
    if (!ANode)
        return nullptr;
    for (TWireTreeViewItem* item : AllItems())
        if (item->DataSource() == ANode)
            return item;
    return nullptr;
}

// True if the item is in this tree, not hidden, and has every ancestor shown and expanded.
// Scrolling plays no part; IsItemInVisualArea adds that.
bool TWireTreeView::IsItemVisible(const TWireTreeViewItem* AItem) const
{
    if (!AItem || AItem->treeWidget() != this || AItem->isHidden())
        return false;
    for (QTreeWidgetItem* p = AItem->parent(); p; p = p->parent())
        if (p->isHidden() || !p->isExpanded())
            return false;
    return true;
}

bool TWireTreeView::IsItemInVisualArea(TWireTreeViewItem* AItem) const
{
    if (!IsItemVisible(AItem))
        return false;
    const QRect rect = visualItemRect(AItem);
    const QRect area = viewport()->rect();
    return area.contains(rect) || area.intersects(rect);
}

TItemInVisualAreaMode TWireTreeView::IsItemInVisualAreaDetail(TWireTreeViewItem* AItem) const
{
    const QRect rect = visualItemRect(AItem);
    const QRect area = viewport()->rect();
    const int middle = rect.top() + rect.height() / 2;
    // A row counts as contained once its middle is inside. In a viewport starting at 0, a 24 high
    // row at top -10 has its middle at 2 and counts; at top -20 the middle is -8 and the answer is
    // amUpOver.
    if (area.contains(rect) || (area.top() < middle && area.bottom() > middle))
        return TItemInVisualAreaMode::amContain;
    if (area.top() > rect.top())
        return TItemInVisualAreaMode::amUpOver;
    return TItemInVisualAreaMode::amDownOver;
}

TTreeItemLayout TWireTreeView::ItemLayout(const TWireTreeViewItem* AItem) const
{
    return ItemLayout(AItem, visualItemRect(AItem));
}

// Lays the parts out from left to right, while the lock is placed from the viewport's right edge
// and so stays put whatever the depth. The delegate passes in the row it is painting; the other
// overload looks it up.
TTreeItemLayout TWireTreeView::ItemLayout(const TWireTreeViewItem* AItem, const QRect& ARowRect) const
{
    TTreeItemLayout layout;
    const int middle = ARowRect.top() + ARowRect.height() / 2;
    int x = ARowRect.left() + 2;
    layout.Icon = QRect(x, middle - kMarkSize / 2, kMarkSize, kMarkSize);
    // QRect::right() is the last pixel inside, hence the + 1 before the gap of 4. With a row at
    // left 20 and a mark size of 16, the icon covers 22 to 37 and the next part starts at 42.
    x = layout.Icon.right() + 1 + 4;
    const int showWidth = AItem->ShowMarkWidth() >= kMarkSize ? kMarkSize : 0;
    layout.ShowMark = QRect(x, middle - kMarkSize / 2, showWidth, kMarkSize);
    x += showWidth + (showWidth ? 2 : 0);
    const QFontMetrics metrics(AItem->font(0));
    layout.Text = QRect(x, ARowRect.top(), metrics.horizontalAdvance(AItem->text(0)) + 2, ARowRect.height());
    layout.Modified = QRect(layout.Text.right() + 1 + 3, middle - 3, 6, 6);
    // Left as an empty rectangle otherwise, so a contains test on it fails.
    if (AItem->IsLockVisible())
        layout.Lock = QRect(viewport()->width() - kMarkSize - 6, middle - kMarkSize / 2, kMarkSize, kMarkSize);
    return layout;
}

// ---- selection ----------------------------------------------------------------------------

TMultiSelection TWireTreeView::MultiSelection() const
{
    if (FMultiSelected.isEmpty())
        return TMultiSelection::stNone;
    bool pages = false;
    bool folders = false;
    for (const TWireTreeViewItem* item : FMultiSelected)
        (item->ItemType() == TItemType::ItPage ? pages : folders) = true;
    if (pages && folders)
        return TMultiSelection::stMixed;
    return pages ? TMultiSelection::stPage : TMultiSelection::stModule;
}

QList<TWireAbstractNode*> TWireTreeView::MultiSelectedDataSource() const
{
    QList<TWireAbstractNode*> nodes;
    for (const TWireTreeViewItem* item : FMultiSelected)
        nodes.append(item->DataSource());
    return nodes;
}

// The first selected item sets the standard: in every mode but MtNone a new item needs the same
// parent, and in MtSameItemType the same type as well. An empty selection accepts any item.
bool TWireTreeView::CanSelectByMode(const TWireTreeViewItem* AItem) const
{
    if (FMultiSelected.isEmpty() || FMultiSelectionMode == TMultiSelectionMode::MtNone)
        return true;
    const TWireTreeViewItem* first = FMultiSelected.first();
    if (AItem->parent() != first->parent())
        return false;
    if (FMultiSelectionMode == TMultiSelectionMode::MtSameItemType)
        return AItem->ItemType() == first->ItemType();
    return true;
}

void TWireTreeView::SetItemSelected(TWireTreeViewItem* AItem, bool ASelected)
{
    if (!AItem)
        return;
    // This may already run selectionChanged, which updates FMultiSelected and emits the signal.
    // The checks below then find nothing left to do, so no duplicate entry or second signal
    // results.
    AItem->setSelected(ASelected);
    // Hidden items may not take the view's selection; the list follows our rules anyway.
    if (ASelected && !FMultiSelected.contains(AItem)) {
        FMultiSelected.append(AItem);
        emit SelectionListChanged();
    } else if (!ASelected && FMultiSelected.removeAll(AItem) > 0) {
        emit SelectionListChanged();
    }
}

void TWireTreeView::SetSelected(TWireTreeViewItem* AItem)
{
    if (!FMultiSelect) {
        // Iterates over a copy, because SetItemSelected removes entries from FMultiSelected as it
        // goes.
        const TWireTreeViewItems old = FMultiSelected;
        for (auto it = old.crbegin(); it != old.crend(); ++it)
            if (*it != AItem)
                SetItemSelected(*it, false);
    }
    FSelected = AItem;
    if (!AItem)
        return;
    FCurrentClickItem = AItem;
    SetItemSelected(AItem, true);
    // Selecting another item breaks off a pending slow second click, so the rename does not start
    // on the wrong row.
    if (FOldMouseDownItem != AItem)
        FOldMouseDownItem = nullptr;
    // Moving the current item is for keyboard focus and must not touch the list, so
    // selectionChanged is muted for this one call.
    FSyncingSelection = true;
    setCurrentItem(AItem, 0, QItemSelectionModel::NoUpdate);
    FSyncingSelection = false;
    scrollToItem(AItem);
}

void TWireTreeView::ClearSelection()
{
    const TWireTreeViewItems old = FMultiSelected;
    clearSelection();
    // clearSelection empties the list through selectionChanged for items Qt had selected; the loop
    // then takes out those that stood in our list alone, such as hidden ones.
    for (auto it = old.crbegin(); it != old.crend(); ++it)
        SetItemSelected(*it, false);
    FMultiSelected.clear();
    FSelected = nullptr;
}

// Makes the selection exactly this list. Items staying selected are not touched, so they cause no
// needless deselect and select; the last one becomes FSelected.
void TWireTreeView::SelectItems(const TWireTreeViewItems& AItems)
{
    const TWireTreeViewItems old = FMultiSelected;
    for (TWireTreeViewItem* item : old)
        if (!AItems.contains(item))
            SetItemSelected(item, false);
    for (TWireTreeViewItem* item : AItems)
        SetItemSelected(item, true);
    FSelected = AItems.isEmpty() ? nullptr : AItems.last();
}

// Compares sibling indexes alone. Items under different parents can tie, and the stable sort then
// keeps their given order.
void TWireTreeView::SortItemsByIndex(TWireTreeViewItems& AItems, bool AAscending)
{
    std::stable_sort(AItems.begin(), AItems.end(), [AAscending](TWireTreeViewItem* A, TWireTreeViewItem* B) {
        return AAscending ? A->SiblingIndex() < B->SiblingIndex() : A->SiblingIndex() > B->SiblingIndex();
    });
}

void TWireTreeView::selectionChanged(const QItemSelection& ASelected, const QItemSelection& ADeselected)
{
    QTreeWidget::selectionChanged(ASelected, ADeselected);
    // The base class has already run, so the view is repainted even when our list is to stay as it
    // is.
    if (FSyncingSelection)
        return;
    bool changed = false;
    for (const QModelIndex& index : ADeselected.indexes()) {
        // An item leaves the selection while it is being destroyed, when it is no longer
        // one of ours: find it in the list by address and never convert it (our items
        // derive from QTreeWidgetItem alone, so the addresses are one).
        const void* raw = itemFromIndex(index);
        if (!raw)
            continue;
        // Runs backwards so that removing an entry does not shift the ones still to be checked.
        for (qsizetype i = FMultiSelected.size() - 1; i >= 0; --i) {
            TWireTreeViewItem* item = FMultiSelected.at(i);
            if (static_cast<const void*>(item) != raw)
                continue;
            FMultiSelected.removeAt(i);
            changed = true;
            if (item->IsEditStatus())
                item->SetIsEditStatus(false);
        }
    }
    for (const QModelIndex& index : ASelected.indexes()) {
        auto* item = static_cast<TWireTreeViewItem*>(itemFromIndex(index));
        if (item && !FMultiSelected.contains(item)) {
            FMultiSelected.append(item);
            changed = true;
        }
    }
    if (changed)
        emit SelectionListChanged();
}

// Selects the rows between the two items, whichever comes first, and deselects everything else.
// AFrom sets the parent and type the others must match, and becomes the anchor for the next range.
void TWireTreeView::SelectRange(TWireTreeViewItem* AFrom, TWireTreeViewItem* ATo)
{
    if (!AFrom || !ATo)
        return;
    TWireTreeViewItems range;
    bool inside = false;
    for (TWireTreeViewItem* item : AllItems()) {
        const bool edge = item == AFrom || item == ATo;
        // The first end met opens the range, the second closes it. With rows A, B, C, D, a call
        // from D to B opens at B, takes C and stops after D.
        if (edge && !inside) {
            inside = true;
            range.append(item);
            if (AFrom == ATo)
                break;
            continue;
        }
        if (inside)
            range.append(item);
        if (edge && inside)
            break;
    }
    TWireTreeViewItems joined;
    for (TWireTreeViewItem* item : range) {
        // Rows inside collapsed or hidden branches are skipped, so a range never selects something
        // the user cannot unfold to by eye.
        if (!IsItemVisible(item))
            continue;
        bool mayJoin = item == AFrom || FMultiSelectionMode == TMultiSelectionMode::MtNone;
        if (!mayJoin) {
            mayJoin = item->parent() == AFrom->parent();
            if (mayJoin && FMultiSelectionMode == TMultiSelectionMode::MtSameItemType)
                mayJoin = item->ItemType() == AFrom->ItemType();
        }
        if (mayJoin)
            joined.append(item);
    }
    const TWireTreeViewItems old = FMultiSelected;
    for (TWireTreeViewItem* item : old)
        if (!joined.contains(item))
            SetItemSelected(item, false);
    for (TWireTreeViewItem* item : joined)
        SetItemSelected(item, true);
    FSelected = ATo;
    FCurrentClickItem = ATo;
    FRangeAnchor = AFrom;
}

void TWireTreeView::SetOpenItem(TWireTreeViewItem* AItem)
{
    if (AItem == FOpenItem)
        return;
    if (FOpenItem) {
        // The old page loses its open state first, and its ID is recorded as the last open page
        // while FOpenItem still points to it.
        FOpenItem->SetIsOpenItem(false);
        if (FOpenItem->IsEditStatus())
            FOpenItem->CancelEditStatus();
        if (FOpenItem->DataSource())
            FPageNavigation.SetLastOpenPage(FOpenItem->DataSource()->ID());
    }
    if (AItem && FSelected != AItem)
        SetSelected(AItem);
    FOpenItem = AItem;
    if (AItem) {
        // FOpenItem is already set at this point, so whatever reacts to OpenPageRequested finds
        // the new item there. Null closes the old page and requests nothing.
        AItem->SetIsOpenItem(true);
        viewport()->update();
        DoOpenPage();
    }
}

void TWireTreeView::DoOpenPage() { emit OpenPageRequested(); }

bool TWireTreeView::CanExpandOnDragOver(TWireTreeViewItem* AItem) const
{
    return AItem && AItem->ItemType() == TItemType::ItModule;
}

void TWireTreeView::ItemExpandedChanged(TWireTreeViewItem* AItem)
{
    if (AItem)
        AItem->ChangeItemStatus();
}

// ---- clipboard and re-inserting -------------------------------------------------------

void TWireTreeView::SetClipboardType(TClipboardType AType)
{
    FClipboardType = AType;
    // Any type other than CtCut takes the faded look off the listed items again.
    for (TWireTreeViewItem* item : FClipboardList)
        item->SetIsCutStatus(AType == TClipboardType::CtCut);
}

void TWireTreeView::ClearClipboard()
{
    FClipboardType = TClipboardType::CtNone;
    for (TWireTreeViewItem* item : FClipboardList)
        item->SetIsCutStatus(false);
    FClipboardList.clear();
}

namespace {
// Takes the item out of its parent or the top level without deleting it; the caller owns it until
// it is inserted again. An item that is in neither place is returned unchanged.
QTreeWidgetItem* Detach(QTreeWidget* ATree, QTreeWidgetItem* AItem)
{
    if (AItem->parent())
        return AItem->parent()->takeChild(AItem->parent()->indexOfChild(AItem));
    const int index = ATree->indexOfTopLevelItem(AItem);
    return index >= 0 ? ATree->takeTopLevelItem(index) : AItem;
}

bool InsertAt(QTreeWidget* ATree, QTreeWidgetItem* AParent, int AIndex, QTreeWidgetItem* AItem)
{
    const int count = AParent ? AParent->childCount() : ATree->topLevelItemCount();
    // An index equal to the count is valid and appends.
    if (AIndex < 0 || AIndex > count)
        return false;
    if (AParent)
        AParent->insertChild(AIndex, AItem);
    else
        ATree->insertTopLevelItem(AIndex, AItem);
    return true;
}
} // namespace

void TWireTreeView::ReinsertMultiSelected(TWireTreeViewItem* AParent, const QList<int>& AIndexes)
{
    // A copy, because taking an item out of the tree deselects it and so changes FMultiSelected
    // during the loop.
    const TWireTreeViewItems items = FMultiSelected;
    for (int i = 0; i < items.count() && i < AIndexes.count(); ++i) {
        TWireTreeViewItem* item = items.at(i);
        if (item->parent() == AParent)
            Detach(this, item);
        if (!InsertAt(this, AParent, AIndexes.at(i), item))
            return;
    }
}

void TWireTreeView::ReinsertItems(TWireTreeViewItem* AParent, const TWireTreeViewItems& AItems, const QList<int>& AIndexes)
{
    // All items leave before the first one is inserted, so the indexes count without them. To move
    // A and B behind C and D, pass 2 and 3: C, D remain, A goes in at 2 and B at 3.
    for (TWireTreeViewItem* item : AItems)
        Detach(this, item);
    for (int i = 0; i < AItems.count(); ++i)
        if (i >= AIndexes.count() || !InsertAt(this, AParent, AIndexes.at(i), AItems.at(i)))
            return;
}

// Drops every pointer the tree keeps to an item being deleted. A new member that holds an item has
// to be cleared here too.
void TWireTreeView::ItemReleased(TWireTreeViewItem* AItem)
{
    if (FDestroying)
        return;
    if (FOpenItem == AItem)
        FOpenItem = nullptr;
    if (FSelected == AItem)
        FSelected = nullptr;
    if (FCurrentClickItem == AItem)
        FCurrentClickItem = nullptr;
    if (FOldMouseDownItem == AItem)
        FOldMouseDownItem = nullptr;
    if (FRangeAnchor == AItem)
        FRangeAnchor = nullptr;
    if (FPressedItem == AItem)
        FPressedItem = nullptr;
    if (FEditItem == AItem) {
        // Cleared before hide, because losing the focus ends in EditorExit, which would otherwise
        // commit a rename on the dying item.
        FEditItem = nullptr;
        FEdit->hide();
    }
    if (FMultiSelected.removeAll(AItem) > 0)
        emit SelectionListChanged();
    FInternalMultiSelected.removeAll(AItem);
    // Losing one item voids the whole clipboard. It is removed from the list first, so
    // ClearClipboard touches the surviving items alone.
    if (FClipboardList.removeAll(AItem) > 0)
        ClearClipboard();
    // The drag list is likewise given up as a whole rather than carried on with a part of the
    // items.
    if (FDragList.contains(AItem))
        FDragList.clear();
    if (FDragHoverItem == AItem)
        FDragHoverItem = nullptr;
    if (FMoveOverItem == AItem)
        FMoveOverItem = nullptr;
    if (FDragData.DestItem == AItem || FDragData.ParentItem == AItem) {
        FDragData.DestItem = nullptr;
        FDragData.ParentItem = nullptr;
    }
}

// ---- the rename editor --------------------------------------------------------------------

void TWireTreeView::OpenEditor(TWireTreeViewItem* AItem)
{
    // An edit still open on another item is abandoned: its text is not reported, and its flag is
    // reset directly.
    if (FEditItem && FEditItem != AItem) {
        TWireTreeViewItem* previous = FEditItem;
        HideEditor(previous);
        previous->FIsEditStatus = false;
    }
    FEditItem = AItem;
    // Scrolling comes before PlaceEditor, which needs the row's final position.
    scrollToItem(AItem);
    PlaceEditor();
    // Takes the node's plain title, since the shown caption may carry an index and a page count
    // that must not end up in the name.
    FEdit->setText(AItem->DataSource() ? AItem->DataSource()->Title() : AItem->text(0));
    FEdit->show();
    FEdit->selectAll();
    FEdit->setFocus();
    ClearClipboard();
    AItem->emitDataChanged();
}

void TWireTreeView::HideEditor(TWireTreeViewItem* AItem)
{
    if (FEditItem != AItem)
        return;
    // Cleared before hide, so the focus loss that hiding brings finds no item in EditorExit and
    // commits nothing.
    FEditItem = nullptr;
    FEdit->hide();
    viewport()->update();
}

void TWireTreeView::PlaceEditor()
{
    if (!FEditItem)
        return;
    const QRect row = visualItemRect(FEditItem);
    const TTreeItemLayout layout = ItemLayout(FEditItem, row);
    // Reaches from the caption to 4 pixels before the viewport's edge, but is at least 40 wide:
    // with the text at 150 in a viewport of 180, 26 is raised to 40.
    FEdit->setGeometry(QRect(layout.Text.left(), row.top(), std::max(40, viewport()->width() - layout.Text.left() - 4),
                             row.height()));
}

void TWireTreeView::scrollContentsBy(int ADx, int ADy)
{
    QTreeWidget::scrollContentsBy(ADx, ADy);
    // Follows the row after the base class has scrolled, as the row's rectangle is then up to
    // date.
    PlaceEditor();
}

void TWireTreeView::EditorKeyDown(QKeyEvent* AEvent)
{
    TWireTreeViewItem* item = FEditItem;
    if (!item)
        return;
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        // An empty name is treated as giving up, the same as Escape.
        if (!FEdit->text().isEmpty())
            item->SetIsEditStatus(false);
        else
            item->CancelEditStatus();
    } else if (AEvent->key() == Qt::Key_Escape) {
        item->CancelEditStatus();
    }
}

// Leaving the editor commits the text. When the edit was ended by a key, FEditItem is already null
// and nothing happens twice.
void TWireTreeView::EditorExit()
{
    if (FEditItem && FEdit->isVisible())
        FEditItem->SetIsEditStatus(false);
}

bool TWireTreeView::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FEdit) {
        if (AEvent->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
                EditorKeyDown(key);
                // These keys are consumed here; passed on, Return could reach the tree's
                // keyPressEvent, which opens the selected page.
                return true;
            }
        } else if (AEvent->type() == QEvent::FocusOut) {
            EditorExit();
        }
    }
    return QTreeWidget::eventFilter(AWatched, AEvent);
}

// ---- slow second click --------------------------------------------------------------------

void TWireTreeView::HandleRepeatClick(TWireTreeViewItem* AItem)
{
    if (!FIsUseRepeatClickRename) {
        FOldMouseDownItem = nullptr;
        return;
    }
    const qint64 now = FClock();
    const qint64 elapsed = now - FClickOnTheIntervalTime;
    // A second click on the same item starts a rename if it comes neither too soon, as in a double
    // click, nor too late. Outside the window it counts as a new first click and restarts the
    // measurement.
    if (AItem == FOldMouseDownItem && elapsed >= kRenameWindowMin && elapsed <= kRenameWindowMax) {
        // A further click inside the window while the timer runs calls the rename off.
        if (FTimer_SlowDoubleClick->isActive())
            FTimer_SlowDoubleClick->stop();
        else
            FTimer_SlowDoubleClick->start();
        return;
    }
    FOldMouseDownItem = AItem;
    FClickOnTheIntervalTime = now;
}

void TWireTreeView::SlowDoubleClickTimerFired()
{
    FTimer_SlowDoubleClick->stop();
    // The item must still be the one clicked last; selecting another in the meantime cancels the
    // rename.
    if (FOldMouseDownItem && FCurrentClickItem == FOldMouseDownItem) {
        TWireTreeViewItem* item = FOldMouseDownItem;
        FOldMouseDownItem = nullptr;
        // The flag is true once the button has been released and false during a press or after a
        // double click, so the editor does not open in the middle of another mouse action.
        item->SetIsEditStatus(FIsFullOperationMouseClick);
    }
}

// ---- mouse and keys -----------------------------------------------------------------------

void TWireTreeView::mousePressEvent(QMouseEvent* AEvent)
{
    FIsFullOperationMouseClick = false;
    FMouseDownPoint = AEvent->position().toPoint();
    TWireTreeViewItem* item = ItemAtPoint(FMouseDownPoint);
    // Remembered so that the release counts as a click if it lands on the same item. The branch
    // mark and the lock set it back to null, which keeps their presses from becoming clicks.
    FPressedItem = item;
    FStartDrag = false;
    setFocus(Qt::MouseFocusReason);
    if (!item || AEvent->button() != Qt::LeftButton)
        return;
    if (FMouseDownPoint.x() < visualItemRect(item).left()) {
        // The branch mark left of the item.
        item->SetExpanded(!item->isExpanded());
        FPressedItem = nullptr;
        return;
    }
    const TTreeItemLayout layout = ItemLayout(item);
    if (item->IsLockVisible() && layout.Lock.contains(FMouseDownPoint)) {
        FPressedItem = nullptr;
        if (item->OnLockImageClick)
            item->OnLockImageClick(item);
        return;
    }
    const Qt::KeyboardModifiers modifiers = AEvent->modifiers();
    // Armed here, past the branch mark and lock branches, so a drag cannot start from either.
    FStartDrag = true;
    if (!HasMultiSelectModifier(modifiers)) {
        FMultiSelect = false;
        // A plain press on one of several selected items changes nothing yet, because it may begin
        // a drag of them all; the release reduces the selection if no drag followed.
        if (!FMultiSelected.contains(item)) {
            SetSelected(item);
            FRangeAnchor = item;
        } else if (FMultiSelected.count() <= 1) {
            SetSelected(item);
        }
        return;
    }
    FMultiSelect = true;
    if (item->IsEditStatus())
        item->SetIsEditStatus(false);
    if (HasCtrl(modifiers)) {
        if (FMultiSelected.contains(item)) {
            SetItemSelected(item, false);
        } else if (CanSelectByMode(item)) {
            SetItemSelected(item, true);
            FSelected = item;
            FCurrentClickItem = item;
            FRangeAnchor = item;
        }
    } else {
        // Shift extends from the last anchor, else from the selected item, else from the pressed
        // item itself, which gives a range of one.
        TWireTreeViewItem* anchor = FRangeAnchor ? FRangeAnchor : FSelected;
        if (!anchor)
            anchor = item;
        SelectRange(anchor, item);
    }
}

void TWireTreeView::mouseReleaseEvent(QMouseEvent* AEvent)
{
    FIsFullOperationMouseClick = true;
    FStartDrag = false;
    if (AEvent->button() != Qt::LeftButton)
        return;
    TWireTreeViewItem* item = ItemAtPoint(AEvent->position().toPoint());
    if (!item || item != FPressedItem)
        return;
    FPressedItem = nullptr;
    // A plain click on one of several selected items (no drag followed) keeps that one alone.
    if (!HasMultiSelectModifier(AEvent->modifiers()) && FMultiSelected.count() > 1 && FMultiSelected.contains(item)) {
        // The press has set FMultiSelect to false, so SetSelected drops the other items.
        SetSelected(item);
        FRangeAnchor = item;
    }
    HandleRepeatClick(item);
    ItemClick(item);
}

void TWireTreeView::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    // Keeps a pending rename timer from opening the editor on top of the double click's action.
    FIsFullOperationMouseClick = false;
    if (AEvent->button() != Qt::LeftButton)
        return;
    TWireTreeViewItem* item = ItemAtPoint(AEvent->position().toPoint());
    FPressedItem = item;
    if (!item || AEvent->position().toPoint().x() < visualItemRect(item).left())
        return;
    ItemDoubleClick(item);
}

void TWireTreeView::mouseMoveEvent(QMouseEvent* AEvent)
{
    // Dragging items runs through the form's drag; the view's rubber band stays off.
    FContentSlideTimer->stop();
    // Comes after the slide timer is stopped, since a drag that starts here starts that timer
    // again.
    TryStartDrag(AEvent->position().toPoint(), AEvent->buttons());
    AEvent->accept();
}

// The lock is the one part of a row with a tooltip; anywhere else a tooltip still showing is
// hidden. The event is consumed in both cases.
bool TWireTreeView::viewportEvent(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(AEvent);
        TWireTreeViewItem* item = ItemAtPoint(help->pos());
        if (item && item->IsLockVisible() && ItemLayout(item).Lock.contains(help->pos()))
            QToolTip::showText(help->globalPos(), item->LockHint(), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QTreeWidget::viewportEvent(AEvent);
}

TWireTreeViewItem* TWireTreeView::VisibleItemAbove(TWireTreeViewItem* AItem) const
{
    const TWireTreeViewItems items = AllItems();
    // An item that is not in the tree has index -1, so the loop does not run and the result is
    // null.
    for (int i = items.indexOf(AItem) - 1; i >= 0; --i)
        if (IsItemVisible(items.at(i)))
            return items.at(i);
    return nullptr;
}

TWireTreeViewItem* TWireTreeView::VisibleItemBelow(TWireTreeViewItem* AItem) const
{
    const TWireTreeViewItems items = AllItems();
    const int start = items.indexOf(AItem);
    if (start < 0)
        return nullptr;
    for (int i = start + 1; i < items.count(); ++i)
        if (IsItemVisible(items.at(i)))
            return items.at(i);
    return nullptr;
}

namespace {
// Null for an empty list; among equal indexes the first one found stays.
TWireTreeViewItem* BySiblingIndex(const TWireTreeViewItems& AItems, bool ASmallest)
{
    TWireTreeViewItem* found = nullptr;
    for (TWireTreeViewItem* item : AItems)
        if (!found || (ASmallest ? item->SiblingIndex() < found->SiblingIndex() : item->SiblingIndex() > found->SiblingIndex()))
            found = item;
    return found;
}
} // namespace

void TWireTreeView::StepUp() { Step(true); }

void TWireTreeView::StepDown() { Step(false); }

// One step up or down; the step down mirrors the step up (largest index for smallest).
void TWireTreeView::Step(bool AUp)
{
    // After a modifier key press with several items selected, the step leaves from the outer edge
    // in its direction: the topmost sibling going up, the bottommost going down.
    if (FMultiSelect && FOldSelected && FMultiSelected.count() > 1)
        FSelected = BySiblingIndex(FMultiSelected, AUp);
    FOldSelected = false;
    TWireTreeViewItem* target = nullptr;
    if (FSelected)
        target = AUp ? VisibleItemAbove(FSelected) : VisibleItemBelow(FSelected);
    if (!target)
        return;
    if (!FMultiSelect) {
        SetSelected(target);
        FRangeAnchor = target;
        return;
    }
    // In a mode that requires one parent, stepping into another branch is refused and the
    // selection stays as it was.
    if (!CanSelectByMode(target))
        return;
    const bool targetSelected = FMultiSelected.contains(target);
    // Picked before SetSelected adds the target to the list. With siblings 2 and 3 selected, a
    // step up goes from 2 to 1, takes 3 as the anchor, and SelectRange yields 1 to 3.
    TWireTreeViewItem* anchor = BySiblingIndex(FMultiSelected, AUp ? targetSelected : !targetSelected);
    SetSelected(target);
    SelectRange(anchor ? anchor : target, target);
}

void TWireTreeView::keyPressEvent(QKeyEvent* AEvent)
{
    const Qt::KeyboardModifiers modifiers = AEvent->modifiers();
    if (HasMultiSelectModifier(modifiers)) {
        FMultiSelect = true;
        // Noted before the step, which uses it once and resets it.
        FOldSelected = FMultiSelected.count() > 1;
    }
    switch (AEvent->key()) {
    case Qt::Key_End: {
        FMultiSelect = false;
        const TWireTreeViewItems items = AllItems();
        if (!items.isEmpty()) {
            SetSelected(items.last());
            // The last item may sit in a collapsed or hidden branch; StepUp then moves on to the
            // nearest visible row above it.
            if (!IsItemVisible(items.last()))
                StepUp();
        }
        AEvent->accept();
        return;
    }
    case Qt::Key_Home: {
        FMultiSelect = false;
        const TWireTreeViewItems items = AllItems();
        if (!items.isEmpty()) {
            SetSelected(items.first());
            if (!IsItemVisible(items.first()))
                StepDown();
        }
        AEvent->accept();
        return;
    }
    case Qt::Key_Up:
        // With Ctrl the arrows move the node itself instead of the selection.
        if (HasCtrl(modifiers))
            MoveNodeUp();
        else
            StepUp();
        AEvent->accept();
        return;
    case Qt::Key_Down:
        if (HasCtrl(modifiers))
            MoveNodeDown();
        else
            StepDown();
        AEvent->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (FSelected && !(modifiers & Qt::AltModifier))
            FSelected->SetExpanded(AEvent->key() == Qt::Key_Right);
        break;
    default:
        break;
    }
    // Return on a folder, or on the page that is already open, does nothing.
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) && FSelected
        && FSelected->ItemType() == TItemType::ItPage && FSelected != FOpenItem) {
        SetOpenItem(FSelected);
        // Brings the keyboard focus back to the tree after the page has been requested, so arrow
        // keys go on working here.
        setFocus();
    }
}

void TWireTreeView::keyReleaseEvent(QKeyEvent* AEvent)
{
    // Releasing any one of the modifiers ends multi-select mode, even while another is still held;
    // the next key press with a modifier turns it on again.
    if (AEvent->key() == Qt::Key_Shift || AEvent->key() == Qt::Key_Control || AEvent->key() == Qt::Key_Meta)
        FMultiSelect = false;
    QTreeWidget::keyReleaseEvent(AEvent);
}

#include "moc_UWireTreeView.cpp"
