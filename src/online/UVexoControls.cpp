/*
 * A drop-down box whose popup holds a tree. SetData takes the nodes over into FData and Rebuild
 * mirrors them as tree items, which carry plain pointers to their nodes; FSelected is such a
 * pointer too, so items and selection must go whenever the data does. A choice made in the tree
 * goes through TreeSelectionChanged and calls OnChange, while SetSelected and SelectBy change box
 * and tree silently.
 */
#include "online/UVexoControls.h"

#include "online/UVexoTypes.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr QRgb KBoxFill = 0xFFF0F0F0;
constexpr QRgb KBoxStroke = 0xFF999999;
constexpr QRgb KTextColour = 0xFF1A1A1A;

} // namespace

std::vector<TTreeData*> FlattenTreeData(const TTreeDataList& AList)
{
    // The pointers are borrowed from AList and hold only as long as it keeps its nodes.
    std::vector<TTreeData*> out;
    AppendLevelOrder(AList, out);
    return out;
}

TTreeViewComboBox::TTreeViewComboBox(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("TreeViewComboBox"));
    setMinimumHeight(KItemHeight);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 0, 5 + KButtonWidth, 0);
    FText = new QLabel(this);
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    FText->setStyleSheet(QStringLiteral("color: #1A1A1A; background: transparent;"));
    layout->addWidget(FText);

    // As a Qt popup this is a window of its own, which closes on a click outside it.
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setObjectName(QStringLiteral("TreeViewComboBoxPopup"));
    FPopup->setStyleSheet(QStringLiteral("QFrame#TreeViewComboBoxPopup { background: #F0F0F0; border: 1px solid #C7C7C7; }"));
    auto* popupLayout = new QVBoxLayout(FPopup);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    FTreeView = new QTreeWidget(FPopup);
    FTreeView->setObjectName(QStringLiteral("treeviewprojectstyle"));
    FTreeView->header()->hide();
    FTreeView->setUniformRowHeights(true);
    FTreeView->setFrameShape(QFrame::NoFrame);
    // The popup is as wide as the box: long names are cut rather than scrolled, so that
    // every row of the popup's height stays visible.
    FTreeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FTreeView->setTextElideMode(Qt::ElideRight);
    FTreeView->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(KItemHeight));
    popupLayout->addWidget(FTreeView);
    connect(FTreeView, &QTreeWidget::itemSelectionChanged, this, [this] { TreeSelectionChanged(); });
    // A click on the chosen node changes no selection, but still closes the popup.
    connect(FTreeView, &QTreeWidget::itemClicked, this, [this] { HidePopup(); });
}

TTreeViewComboBox::~TTreeViewComboBox()
{
    HidePopup();
}

void TTreeViewComboBox::SetData(TTreeDataList AData)
{
    // Reset before the old nodes go, since it points at one of them. The tree's items hold old
    // pointers until Rebuild, which therefore follows at once.
    FSelected = nullptr;
    FText->clear();
    FData = std::move(AData);
    Rebuild();
}

void TTreeViewComboBox::Rebuild()
{
    // Clearing the tree can report a changed selection; blocked, it cannot reach
    // TreeSelectionChanged with items of the old data.
    const QSignalBlocker block(FTreeView);
    FTreeItemList.clear();
    FTreeView->clear();
    AddItems(FData, nullptr);
}

void TTreeViewComboBox::AddItems(const TTreeDataList& ANodes, QTreeWidgetItem* AParent)
{
    for (const auto& node : ANodes) {
        auto* item = AParent ? new QTreeWidgetItem(AParent) : new QTreeWidgetItem(FTreeView);
        item->setText(0, node->Text);
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(node.get())));
        item->setSizeHint(0, QSize(0, KItemHeight));
        item->setChildIndicatorPolicy(node->Children.empty() ? QTreeWidgetItem::DontShowIndicator
                                                             : QTreeWidgetItem::ShowIndicator);
        FTreeItemList.push_back(item);
        // The recursion keeps the list in display order: A with a child A1, then B, gives A, A1,
        // B.
        AddItems(node->Children, item);
        // Nodes start open, so the rows on show match the count PopupHeight uses.
        item->setExpanded(true);
    }
}

QTreeWidgetItem* TTreeViewComboBox::ItemOf(const TTreeData* ANode) const
{
    if (!ANode)
        return nullptr;
    // Found by the node's address, not its text, so nodes with equal names stay apart.
    for (QTreeWidgetItem* item : FTreeItemList)
        if (item->data(0, Qt::UserRole).value<void*>() == ANode)
            return item;
    return nullptr;
}

void TTreeViewComboBox::SetSelected(TTreeData* ANode)
{
    FSelected = ANode;
    FText->setText(ANode ? ANode->Text : QString());
    // The tree follows without reporting a change: the box chose, not the user.
    const QSignalBlocker block(FTreeView);
    FTreeView->clearSelection();
    if (QTreeWidgetItem* item = ItemOf(ANode)) {
        item->setSelected(true);
        FTreeView->setCurrentItem(item);
    }
}

void TTreeViewComboBox::SelectBy(const std::function<TTreeData*(const TTreeDataList& AData)>& AFind)
{
    // The node found must belong to FData. No function, or one that finds nothing, clears the box.
    SetSelected(AFind ? AFind(FData) : nullptr);
}

void TTreeViewComboBox::TreeSelectionChanged()
{
    const QList<QTreeWidgetItem*> chosen = FTreeView->selectedItems();
    if (chosen.isEmpty())
        return;
    HidePopup();
    auto* node = static_cast<TTreeData*>(chosen.first()->data(0, Qt::UserRole).value<void*>());
    // Choosing the current node again closes the popup but reports nothing.
    if (!node || node == FSelected)
        return;
    // Set before OnChange, so the handler sees the new choice; the signal blocker in there keeps
    // this method from running again.
    SetSelected(node);
    if (OnChange)
        OnChange(this, node);
}

int TTreeViewComboBox::PopupHeight() const
{
    // Three nodes give three rows plus 4 pixels; above KMaxRows the height stops growing and the
    // tree scrolls.
    return KItemHeight * std::min<int>(int(FTreeItemList.size()), KMaxRows) + 4;
}

void TTreeViewComboBox::ShowPopup()
{
    if (FPopup->isVisible())
        return;
    // Sized at every opening, as the width of the box and the number of nodes may have changed.
    FPopup->resize(width(), PopupHeight());
    // A popup window is placed in screen coordinates; this point is the box's lower left corner.
    FPopup->move(mapToGlobal(QPoint(0, height())));
    FPopup->show();
    FTreeView->setFocus();
}

void TTreeViewComboBox::HidePopup()
{
    if (FPopup)
        FPopup->hide();
}

bool TTreeViewComboBox::IsPopupVisible() const
{
    return FPopup->isVisible();
}

void TTreeViewComboBox::mousePressEvent(QMouseEvent* AEvent)
{
    QWidget::mousePressEvent(AEvent);
    if (AEvent->button() == Qt::LeftButton && isEnabled())
        ShowPopup();
}

void TTreeViewComboBox::hideEvent(QHideEvent* AEvent)
{
    // A popup left open over a closed dialog would take the next clicks.
    HidePopup();
    QWidget::hideEvent(AEvent);
}

void TTreeViewComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor::fromRgba(KBoxStroke));
    painter.setBrush(QColor::fromRgba(KBoxFill));
    // Half a pixel inwards puts the 1-pixel outline on whole pixels inside the widget, so no side
    // is cut off.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // The drop-down triangle, 8 x 8, centred in the button area at the right edge.
    const QPointF origin(width() - KButtonWidth + (KButtonWidth - 8) / 2.0, (height() - 8) / 2.0);
    QPainterPath arrow;
    arrow.moveTo(origin + QPointF(0, 1));
    arrow.lineTo(origin + QPointF(8, 1));
    arrow.lineTo(origin + QPointF(4, 7));
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor::fromRgba(KTextColour));
}

#include "moc_UVexoControls.cpp"
