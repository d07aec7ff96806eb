/*
 * Shows the components of the edited page as a tree with an eye, a name and a padlock column, and
 * turns clicks on it into page commands. Load rebuilds the rows from the page worker's root group,
 * and SyncSelection copies the active group's selection onto them as item data that the delegates
 * paint. Mouse and key events arrive in eventFilter, which passes them to selection, renaming,
 * dragging or group editing. Most edits emit Edited and queue a rebuild through ScheduleLoad, so
 * rows are not deleted under the handler using them. FLoading marks the tree's own item changes,
 * FIsEditing an open name editor.
 */
#include "editor/outline/FrameOutlineTree.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/UWireNotices.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "components/kinds/UWirePathData.h"
#include "editor/canvas/UWireLockLayer.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
// Also the width of the eye and padlock columns and the margin used when scrolling to a tall
// selection.
constexpr int kOutlineRowHeight = 24;
// Two clicks on the same row open the name editor if the time between them, in milliseconds, lies
// strictly between these limits. See CountSlowClick.
constexpr qint64 kSlowClickMin = 400;
constexpr qint64 kSlowClickMax = 2000;
constexpr QRgb kSelectedFill = 0x4041C7D6;
constexpr QRgb kHoveredFill = 0x1541C7D6;
constexpr QRgb kAccent = 0xFF41C7D6;

// Blanks and control characters off both ends (codes up to 32 only).
QString TrimCtl(const QString& AText)
{
    // Text made up of such characters alone comes out empty, which NameEdited refuses as a name.
    // Wider blanks such as the no-break space, code 160, are kept.
    int b = 0, e = int(AText.size());
    while (b < e && AText.at(b).unicode() <= 32)
        ++b;
    while (e > b && AText.at(e - 1).unicode() <= 32)
        --e;
    return AText.mid(b, e - b);
}

// The text shown in a row. It is not what the user edits: OpenNameEditor swaps in the bare caption
// first.
QString RowName(TWireComponent* ACom)
{
    return ACom->Caption() + QStringLiteral(" (") + ACom->DisplayName() + QLatin1Char(')');
}

bool IsInvisualInteractive(const TWireComponent* ACom)
{
    return ACom && TWireFactory::IsInvisualInteractiveCom(ACom->TypeID());
}

// A group the outline can open: its rows show while it is edited.
bool IsOpenableGroup(const TWireComponent* ACom)
{
    // The root group has no row of its own, and a read-only group cannot be entered. The double
    // click and the dot in the name column both rely on this test.
    const auto* g = qobject_cast<const TWireGroup*>(ACom);
    return g && !g->IsRootGroup() && g->EditMode() != TModeGroupEditMode::emReadonly;
}

// The name column: the group dot, and selected rows as one outlined block with their
// selected neighbours.
class TOutlineNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints fill, dot and outline itself and then lets the base class draw the text on top,
    // shifted to the right. Selection and hover come from the item's own roles, as the tree runs
    // without Qt's selection.
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        const bool selected = AIndex.data(TOutlineTreeView::RoleSelected).toBool();
        const bool hovered = AIndex.data(TOutlineTreeView::RoleHovered).toBool();
        const QRect r = AOption.rect;
        APainter->save();
        if (selected)
            APainter->fillRect(r, QColor::fromRgba(kSelectedFill));
        else if (hovered)
            APainter->fillRect(r, QColor::fromRgba(kHoveredFill));
        QStyleOptionViewItem o(AOption);
        // The 14 pixels are kept free in rows without a dot too, so names on one level line up.
        o.rect = r.adjusted(14, 0, 0, 0);
        if (AIndex.data(TOutlineTreeView::RoleGroup).toBool()) {
            const QRectF dot(r.left() + 3, r.center().y() - 2.5, 6, 6);
            APainter->setRenderHint(QPainter::Antialiasing);
            APainter->setPen(Qt::NoPen);
            // FillItem sets a foreground colour just for locked rows, so a valid one here means
            // locked and the dot is greyed along with the text.
            APainter->setBrush(QColor::fromRgba(AIndex.data(Qt::ForegroundRole).isValid() ? 0xFF999999 : 0xFF1B1B1B));
            APainter->drawEllipse(dot);
        }
        if (selected) {
            // Rows above and below that are selected too merge into one block.
            const QModelIndex above = AIndex.sibling(AIndex.row() - 1, AIndex.column());
            // A missing sibling gives an invalid index and so closes the outline. With rows 2 and
            // 3 selected, row 2 leaves out its bottom line and row 3 its top line. Only rows of
            // the same parent are compared.
            const QModelIndex below = AIndex.sibling(AIndex.row() + 1, AIndex.column());
            const bool joinTop = above.isValid() && above.data(TOutlineTreeView::RoleSelected).toBool();
            const bool joinBottom = below.isValid() && below.data(TOutlineTreeView::RoleSelected).toBool();
            const QRectF f = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
            APainter->setRenderHint(QPainter::Antialiasing, false);
            APainter->setPen(QPen(QColor::fromRgba(kAccent), 1));
            APainter->drawLine(f.topLeft(), f.bottomLeft());
            APainter->drawLine(f.topRight(), f.bottomRight());
            if (!joinTop)
                APainter->drawLine(f.topLeft(), f.topRight());
            if (!joinBottom)
                APainter->drawLine(f.bottomLeft(), f.bottomRight());
        }
        APainter->restore();
        o.backgroundBrush = Qt::NoBrush;
        QStyledItemDelegate::paint(APainter, o, AIndex);
    }
};

// The eye and the padlock columns: the eye of a shown component (greyed while it is locked,
// struck through while a hidden group around it hides it), a sunken box for a hidden one, and
// the padlock of a locked one.
class TOutlineMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // One delegate serves both narrow columns and tells them apart by the index. The eye's state
    // is read from the name FillItem stored: empty for hidden, ending in "disabled" for locked,
    // containing "deny" when a group around it is hidden. The name with both parts gives a grey,
    // struck-through eye.
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        const QRect r = AOption.rect;
        APainter->save();
        APainter->setRenderHint(QPainter::Antialiasing);
        if (AIndex.column() == TOutlineTreeView::ColVisible) {
            APainter->fillRect(r, QColor::fromRgba(0xFFE5E5E5));
            APainter->setPen(QColor::fromRgba(0xFFB9B9B9));
            APainter->drawLine(r.topRight(), r.bottomRight());
            const QString eye = AIndex.data(TOutlineTreeView::RoleEye).toString();
            const QRectF box(r.center().x() - 7.5, r.center().y() - 7.5, 16, 16);
            if (eye.isEmpty()) {
                // Hidden: a sunken box.
                const bool locked = AIndex.data(TOutlineTreeView::RoleLocked).toBool();
                APainter->setOpacity(locked ? 0.8 : 1.0);
                const QRectF b(r.center().x() - 5, r.center().y() - 5, 11, 11);
                APainter->setRenderHint(QPainter::Antialiasing, false);
                APainter->setPen(QColor::fromRgba(0xFF999999));
                APainter->drawLine(b.topLeft(), b.topRight());
                APainter->drawLine(b.topLeft(), b.bottomLeft());
                APainter->setPen(QColor::fromRgba(0xFFFAFAFA));
                APainter->drawLine(b.bottomLeft(), b.bottomRight());
                APainter->drawLine(b.topRight(), b.bottomRight());
            } else {
                const bool disabled = eye.endsWith(QLatin1String("disabled"));
                const QColor ink = QColor::fromRgba(disabled ? 0xFF999999 : 0xFF1B1B1B);
                const QRectF e = box.adjusted(1.5, 4.5, -1.5, -4.5);
                QPainterPath lid;
                // Two curves from corner to corner, one bent up and one down, form the outline of
                // the eye. The pupil is drawn over it.
                lid.moveTo(e.left(), e.center().y());
                lid.quadTo(e.center().x(), e.top() - 3, e.right(), e.center().y());
                lid.quadTo(e.center().x(), e.bottom() + 3, e.left(), e.center().y());
                APainter->setPen(QPen(ink, 1.2));
                APainter->setBrush(Qt::NoBrush);
                APainter->drawPath(lid);
                APainter->setBrush(ink);
                APainter->drawEllipse(e.center(), 2, 2);
                if (eye.contains(QLatin1String("deny"))) {
                    APainter->setPen(QPen(ink, 1.4));
                    APainter->drawLine(QPointF(box.left() + 2, box.bottom() - 2), QPointF(box.right() - 2, box.top() + 2));
                }
            }
        } else if (AIndex.data(TOutlineTreeView::RoleLocked).toBool()) {
            // Parsed once at the first locked row and shared by all later ones, as paint runs for
            // each visible cell. With odd-even filling, a shape inside another is left open.
            static const QPainterPath padlock = [] {
                QPainterPath path;
                ParseWirePathData(QStringLiteral(
                    "M138.59301 960.087365 138.59301 465.652416l97.399307 0L235.992317 311.13011c0-136.544863 "
                    "116.324332-247.217475 259.780605-247.217475l32.454156 0c143.455249 0 259.779581 110.672612 "
                    "259.779581 247.217475l0 154.522306 97.398284 0 0 494.434949L138.59301 960.087365zM690.571536 "
                    "326.591243c0-93.880157-79.93147-169.966043-178.608887-169.966043-98.601692 0-178.534186 "
                    "76.085886-178.534186 169.966043l0 139.061173L690.571536 465.652416 690.571536 326.591243z"),
                    path);
                path.setFillRule(Qt::OddEvenFill);
                return path;
            }();
            const QRectF box(r.center().x() - 5.5, r.center().y() - 5.5, 12, 12);
            APainter->setPen(Qt::NoPen);
            APainter->setBrush(QColor::fromRgba(0xFF1B1B1B));
            APainter->drawPath(StretchPathToRect(padlock, box));
        }
        APainter->restore();
    }
};

// The small square of the title bar that gives the outline the whole column or takes it back.
class TExpandIcon : public QWidget {
    Q_OBJECT
public:
    // The hover attribute makes Qt repaint the icon when the pointer enters or leaves, which
    // paintEvent needs to show the right background.
    explicit TExpandIcon(QWidget* AParent) : QWidget(AParent)
    {
        setObjectName(QStringLiteral("Rect_Layout"));
        setFixedSize(15, 15);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    // Chooses the picture alone. SetExpandState sets it and asks for the repaint.
    bool Maximised = false;

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(underMouse() ? 0xFFDDDDDD : 0xFFF0F0F0));
        p.setPen(QColor::fromRgba(0xFFC9C9C9));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(QColor::fromRgba(0xFF666666));
        if (Maximised) {
            // Restore: two overlapping frames.
            p.drawRect(5, 3, 6, 6);
            // The front frame's area is filled first, so the lines of the frame behind do not show
            // through.
            p.fillRect(3, 6, 7, 6, QColor::fromRgba(0xFFF0F0F0));
            p.drawRect(3, 6, 6, 6);
        } else {
            p.drawRect(3, 3, 8, 8);
            p.drawLine(3, 4, 11, 4);
        }
    }
    // The click counts on release, and only inside the square, so dragging off the icon before
    // letting go cancels it.
    void mouseReleaseEvent(QMouseEvent* AEvent) override
    {
        if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()))
            emit Clicked();
    }
};
} // namespace

TOutlineTreeView::TOutlineTreeView(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("OutlineTreeView"));
    // Milliseconds, the unit of the slow click limits. CountSlowClick reads the time through this
    // member and nowhere else.
    Clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    // The title bar: the panel's name and the size switch.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Lay_Toolbar"));
    bar->setFixedHeight(24);
    bar->setAutoFillBackground(true);
    QPalette barPal = bar->palette();
    barPal.setColor(QPalette::Window, QColor::fromRgba(0xFFD9D9D9));
    bar->setPalette(barPal);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(5, 0, 4, 0);
    FTitle = new QLabel(bar);
    FTitle->setObjectName(QStringLiteral("Lab_Title"));
    barLayout->addWidget(FTitle);
    barLayout->addStretch(1);
    // The options: the hierarchy lines on or off.
    FOptionsMenu = new QMenu(this);
    FOptionsMenu->setObjectName(QStringLiteral("PopupMenu_Opation"));
    FMenuItemExpand = FOptionsMenu->addAction(QString());
    FMenuItemExpand->setObjectName(QStringLiteral("MenuItem_Expand"));
    // Says how the outline works: a group's rows open while it is edited.
    FMenuItemExpand->setCheckable(true);
    FMenuItemExpand->setChecked(true);
    FMenuItemExpand->setEnabled(false);
    FMenuItemShowLeaveLine = FOptionsMenu->addAction(QString());
    FMenuItemShowLeaveLine->setObjectName(QStringLiteral("MenuItem_ShowLeaveLine"));
    FMenuItemShowLeaveLine->setCheckable(true);
    // The flag itself lives in the tree, so the check mark is read afresh each time the menu
    // opens.
    connect(FOptionsMenu, &QMenu::aboutToShow, this,
            [this] { FMenuItemShowLeaveLine->setChecked(ShowLeaveLine()); });
    connect(FMenuItemShowLeaveLine, &QAction::triggered, this, [this] { SetShowLeaveLine(!ShowLeaveLine()); });
    auto* options = new QToolButton(bar);
    options->setObjectName(QStringLiteral("Btn_Opation"));
    options->setArrowType(Qt::DownArrow);
    options->setAutoRaise(true);
    options->setFixedSize(26, 20);
    options->setMenu(FOptionsMenu);
    options->setPopupMode(QToolButton::InstantPopup);
    options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    FOptionsButton = options;
    barLayout->addWidget(options);
    auto* icon = new TExpandIcon(bar);
    connect(icon, &TExpandIcon::Clicked, this, [this] {
        // A name being edited is kept before the panel changes size.
        if (FTree->IsEditingRow())
            FTree->setFocus();
        SetExpandState(FExpandState == TLibsExpandState::esMax ? TLibsExpandState::esNormal : TLibsExpandState::esMax);
    });
    FExpandIcon = icon;
    barLayout->addWidget(icon);
    l->addWidget(bar);

    FTree = new TOutlineTree(this);
    FTree->setObjectName(QStringLiteral("OutlineTree"));
    FTree->setColumnCount(3);
    FTree->setHeaderHidden(true);
    FTree->setRootIsDecorated(false);
    FTree->setIndentation(20);
    // The user cannot fold rows by hand: which groups are open follows from the group being
    // edited, and Load expands whatever it built.
    FTree->setItemsExpandable(false);
    FTree->setExpandsOnDoubleClick(false);
    FTree->setUniformRowHeights(true);
    // The selection belongs to the active group on the page. The rows merely mirror it through
    // RoleSelected, so Qt's own selection is switched off. Editing is started from code for the
    // same reason of control, through OpenNameEditor.
    FTree->setSelectionMode(QAbstractItemView::NoSelection);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    FTree->setItemDelegateForColumn(ColName, new TOutlineNameDelegate(FTree));
    auto* marks = new TOutlineMarkDelegate(FTree);
    FTree->setItemDelegateForColumn(ColVisible, marks);
    FTree->setItemDelegateForColumn(ColLock, marks);
    // A row's level indents its name; the eye column stays at the left edge.
    FTree->setTreePosition(ColName);
    FTree->header()->setStretchLastSection(false);
    FTree->header()->setSectionResizeMode(ColVisible, QHeaderView::Fixed);
    FTree->header()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    FTree->header()->setSectionResizeMode(ColLock, QHeaderView::Fixed);
    FTree->setColumnWidth(ColVisible, kOutlineRowHeight);
    FTree->setColumnWidth(ColLock, kOutlineRowHeight);
    // Without tracking, moves with no button pressed would not be reported and hovering would not
    // work.
    FTree->viewport()->setMouseTracking(true);
    // Mouse events go to the viewport and keys to the tree itself, so the filter has to sit on
    // both.
    FTree->viewport()->installEventFilter(this);
    FTree->installEventFilter(this);
    l->addWidget(FTree, 1);
    // The drop indicator: a 2-pixel line in the accent colour where the row would go.
    FDropLine = new QWidget(FTree->viewport());
    FDropLine->setObjectName(QStringLiteral("DropLine"));
    FDropLine->setAutoFillBackground(true);
    QPalette pal = FDropLine->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kAccent));
    FDropLine->setPalette(pal);
    FDropLine->hide();
    // Any data change of an item lands here, not just a typed name. Load, SyncSelection and
    // OpenNameEditor raise FLoading so their own changes are passed over.
    connect(FTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* AItem, int AColumn) {
        if (!FLoading && AColumn == ColName && FIsEditing)
            NameEdited(AItem);
    });
    // An editor closed without a change (Escape) shows the row's name again.
    connect(FTree->itemDelegateForColumn(ColName), &QAbstractItemDelegate::closeEditor, this, [this] {
        // After a committed change NameEdited has already cleared the flag and there is nothing to
        // do. If it is still set, the row shows the bare caption, and the rebuild brings back its
        // full text.
        if (!FIsEditing)
            return;
        FIsEditing = false;
        ScheduleLoad();
    });

    FEditorTimer = new QTimer(this);
    FEditorTimer->setObjectName(QStringLiteral("DelayEditorTimer"));
    FEditorTimer->setSingleShot(true);
    // The wait leaves room for a double click, which stops the timer and opens the group instead
    // of the name editor.
    FEditorTimer->setInterval(400);
    connect(FEditorTimer, &QTimer::timeout, this, [this] {
        // Taken and cleared before use. The row is looked up only now, because a rebuild may have
        // replaced or removed it while the timer ran.
        TWireComponent* com = FEditorCom;
        FEditorCom = nullptr;
        if (QTreeWidgetItem* item = com ? ItemOf(com) : nullptr)
            OpenNameEditor(item);
    });
    FScrollTimer = new QTimer(this);
    FScrollTimer->setSingleShot(true);
    // Restarting the timer merges requests that come in quick succession, and the last distance
    // set in FScrollBy is the one used. The scroll bar limits the result to its range.
    FScrollTimer->setInterval(30);
    connect(FScrollTimer, &QTimer::timeout, this, [this] {
        QScrollBar* bar = FTree->verticalScrollBar();
        bar->setValue(bar->value() + FScrollBy);
    });

    // The row menu; until the window binds its commands, clone and the layer steps work on
    // the group being edited.
    FItemMenu = new QMenu(this);
    FItemMenu->setObjectName(QStringLiteral("ItemPopupMenu"));
    FRenameAction = new QAction(this);
    FRenameAction->setObjectName(QStringLiteral("Mn_Rename"));
    connect(FRenameAction, &QAction::triggered, this, [this] { StartEditSelectedName(); });
    // Makes an action that runs on the active group and does nothing without one. The visible text
    // is the object name without its first eight letters, so "MenuItemClone" reads "Clone".
    const auto fallback = [this](const char* AName, std::function<void(TWireGroup*)> ARun) {
        auto* a = new QAction(QString::fromLatin1(AName).mid(8), this);
        a->setObjectName(QString::fromLatin1(AName));
        connect(a, &QAction::triggered, this, [this, ARun] {
            if (TWireGroup* g = FPageWorker ? FPageWorker->ActiveGroup() : nullptr) {
                ARun(g);
                emit Edited();
                ScheduleLoad();
            }
        });
        return a;
    };
    FCloneFallback = fallback("MenuItemClone", [](TWireGroup* G) { G->CloneCom(QPointF(6, 6)); });
    FForwardFallback = fallback("MenuItemForward", [](TWireGroup* G) { G->ChangeComsZOrder(TComsZOrderMode::CzBringForward); });
    FBackwardFallback = fallback("MenuItemBackward", [](TWireGroup* G) { G->ChangeComsZOrder(TComsZOrderMode::CzBringBackward); });
    BindAction(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ResetStringResource();

    // A team page the user may not edit closes the rows; the wheel still scrolls them.
    FLockLayer = new TWireLockLayer(FTree->viewport());
    FLockLayer->setObjectName(QStringLiteral("OutlineLockLayer"));
    FLockLayer->SetIsLocked(false);
    connect(WireNotices(), &TWireNotices::PageLocked, this, [this](const TWirePageLockedMessage& AMessage) {
        // The lock is remembered for any project, but the rows are covered just for a team
        // project.
        FIsLocked = !AMessage.IsCanEdit;
        SetCovered(FIsLocked && IsTeamProject());
    });
}

// The event filter is installed before the lock layer is made, and creating children of the
// viewport already sends events through it, hence the test for null.
bool TOutlineTreeView::IsCovered() const
{
    return FLockLayer && FLockLayer->IsLocked();
}

// Acts on a change of state alone. Covering twice would otherwise save the already disabled focus
// policy, and uncovering could not restore the real one.
void TOutlineTreeView::SetCovered(bool AValue)
{
    const bool was = IsCovered();
    FLockLayer->SetIsLocked(AValue);
    if (AValue == was)
        return;
    if (!AValue) {
        FTree->setFocusPolicy(FFocusPolicy);
        return;
    }
    // What the rows started before the cover came is dropped: a pending or open name editor
    // (its text is not applied), a drag, the hover mark on the canvas, and the keyboard focus,
    // so keys typed from now on never reach the rows.
    FFocusPolicy = FTree->focusPolicy();
    FTree->setFocusPolicy(Qt::NoFocus);
    FEditorTimer->stop();
    FEditorCom = nullptr;
    ResetSlowClick();
    EndDrag();
    SetHovered(nullptr);
    if (FTree->IsEditingRow()) {
        // Cleared before the editor closes, so the close handler and the item change handler do
        // not treat this as a finished edit. The rebuild then replaces the bare caption in the
        // row.
        FIsEditing = false;
        for (QLineEdit* editor : FTree->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            emit FTree->itemDelegateForColumn(ColName)->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        ScheduleLoad();
    }
    if (QWidget* focus = QApplication::focusWidget(); focus && (focus == FTree || FTree->isAncestorOf(focus)))
        focus->clearFocus();
}

TOutlineTreeView::~TOutlineTreeView() = default;

// Needs the title, menu and button to exist. Rows already in the tree are refilled in place,
// without a rebuild. On the call from the constructor there are none yet.
void TOutlineTreeView::ResetStringResource()
{
    FTitle->setText(MessageTexts[msgComOutline]);
    FRenameAction->setText(MessageTexts[msgRename]);
    FOptionsButton->setToolTip(MessageTexts[msgOutlineOptions]);
    FMenuItemExpand->setText(MessageTexts[msgOutlineEditGroupWhenExpanded]);
    FMenuItemShowLeaveLine->setText(MessageTexts[msgOutlineShowHierarchyLines]);
    // The rows' hints are in the language too.
    for (auto it = FComs.constBegin(); it != FComs.constEnd(); ++it)
        if (it.value())
            FillItem(it.key(), it.value());
}

void TOutlineTreeView::SetShowLeaveLine(bool AValue)
{
    FTree->ShowLeaveLine = AValue;
    FTree->viewport()->update();
}

// Draws the dashed lines in the indent area. Rows on the top level have no parent and get none.
void TOutlineTree::drawBranches(QPainter* APainter, const QRect& ARect, const QModelIndex& AIndex) const
{
    if (!ShowLeaveLine || !AIndex.parent().isValid())
        return;
    // One column of the indent per level: the line of each group above this row runs on
    // while that group has rows below; this row's own group turns toward it.
    const int step = indentation();
    const int midY = ARect.center().y();
    APainter->save();
    APainter->setPen(QPen(QColor::fromRgba(0xFFB9B9B9), 1, Qt::DashLine));
    QModelIndex child = AIndex;
    // Level is the number of ancestors. With an indent of 20, a row at level 2 has its own line at
    // x = 20 + 6 = 26, turning right as far as 42, while its parent's line runs at x = 6.
    int level = 0;
    for (QModelIndex p = AIndex.parent(); p.isValid(); p = p.parent())
        ++level;
    for (int l = level; l >= 1; --l) {
        // The line under the group's dot (the dot sits 6 pixels into the group's name).
        const int x = ARect.left() + (l - 1) * step + 6;
        // `child` climbs one ancestor per pass, in step with l. On the first pass it is the row
        // itself, later the group whose following siblings decide if the line goes on downwards.
        const bool more = child.sibling(child.row() + 1, 0).isValid();
        if (l == level) {
            APainter->drawLine(x, ARect.top(), x, more ? ARect.bottom() : midY);
            APainter->drawLine(x, midY, ARect.left() + l * step + 2, midY);
        } else if (more) {
            APainter->drawLine(x, ARect.top(), x, ARect.bottom());
        }
        child = child.parent();
    }
    APainter->restore();
}

// The hover is ended first, so the old page's component still gets its mouse-leave call. The rows
// are not touched here and show the old page until the next Load.
void TOutlineTreeView::SetPageWorker(TWirePageWorker* AWorker)
{
    if (FPageWorker == AWorker)
        return;
    SetHovered(nullptr);
    FEditorTimer->stop();
    FEditorCom = nullptr;
    ResetSlowClick();
    FPageWorker = AWorker;
}

// Clears the menu and fills it again in fixed order. Null actions are left out, except that clone
// and the two layer steps fall back to the built-in ones. Those survive the clearing because they
// belong to this widget and not to the menu. The unlock action is not put in the menu. Its text
// becomes the padlock hint, which existing rows take over when they are next filled.
void TOutlineTreeView::BindAction(QAction* ACopy, QAction* ACopyImg, QAction* ACut, QAction* APaste, QAction* AClone,
                                  QAction* ADel, QAction* AForward, QAction* ABackward, QAction* ALock,
                                  QAction* AUnLock)
{
    FItemMenu->clear();
    FBound = {ACopy, ACopyImg, ACut, APaste, AClone, ADel, AForward, ABackward, ALock, AUnLock};
    const auto add = [this](QAction* A) {
        if (A)
            FItemMenu->addAction(A);
    };
    add(ACopy);
    add(ACopyImg);
    add(ACut);
    add(APaste);
    add(AClone ? AClone : FCloneFallback);
    add(ADel);
    FItemMenu->addSeparator();
    add(AForward ? AForward : FForwardFallback);
    add(ABackward ? ABackward : FBackwardFallback);
    FItemMenu->addSeparator();
    add(FRenameAction);
    add(ALock);
    // The padlock's hint names the unlock command.
    if (AUnLock)
        FTree->setProperty("unlockHint", AUnLock->text());
}

// Changes the icon and reports the state. The resizing is left to whoever listens to
// ExpandChanged, which is sent even if the state stays the same.
void TOutlineTreeView::SetExpandState(TLibsExpandState AValue)
{
    FExpandState = AValue;
    static_cast<TExpandIcon*>(FExpandIcon)->Maximised = AValue == TLibsExpandState::esMax;
    FExpandIcon->update();
    emit ExpandChanged(AValue);
}

// Null for a null row, a row not in the map, or one without a component. Callers test for that.
// The cast is needed for the lookup alone.
TWireComponent* TOutlineTreeView::ComOf(const QTreeWidgetItem* AItem) const
{
    return FComs.value(const_cast<QTreeWidgetItem*>(AItem));
}

// Drag and hover are ended first because both refer to rows that are about to be deleted. The two
// maps are emptied together with the tree, so no key is left pointing to a deleted item.
void TOutlineTreeView::Clear()
{
    EndDrag();
    SetHovered(nullptr);
    FEditorTimer->stop();
    FEditorCom = nullptr;
    FScrollTimer->stop();
    FLoading = true;
    FTree->clear();
    FItems.clear();
    FComs.clear();
    FLoading = false;
    FIsEditing = false;
}

// Writes all of a row's texts, hints and marks except selection and hover, which SyncSelection and
// SetHovered set. It can run again on an existing row.
void TOutlineTreeView::FillItem(QTreeWidgetItem* AItem, TWireComponent* ACom)
{
    // The eye: shown, or hidden by a hidden group around it; greyed while locked. A hidden
    // component has none.
    const bool locked = ACom->Locked();
    // Three cases: shown gives an eye, shown inside a hidden group gives a struck-through one, and
    // hidden leaves the name empty, which the delegate paints as a box.
    QString eye;
    QString eyeHint = MessageTexts[msgOutlineClickToShow];
    if (ACom->IsShow() && ACom->IsShowInParent()) {
        eye = locked ? QStringLiteral("outline_eye_disabled") : QStringLiteral("outline_eye_normal");
        eyeHint = MessageTexts[msgOutlineClickToHide];
    } else if (ACom->IsShow()) {
        eye = locked ? QStringLiteral("outline_eye_deny_disabled") : QStringLiteral("outline_eye_deny");
        eyeHint = MessageTexts[locked ? msgOutlineLockedHiddenByParent : msgOutlineHiddenByParent];
    }
    AItem->setData(ColVisible, RoleEye, eye);
    AItem->setData(ColVisible, RoleLocked, locked);
    AItem->setToolTip(ColVisible, eyeHint);
    AItem->setText(ColName, RowName(ACom));
    // The padlock of a component the user may unlock; its hint names the unlock command.
    const bool padlock = locked && ACom->CanEdited();
    QString unlock = FTree->property("unlockHint").toString();
    if (unlock.isEmpty())
        unlock = MessageTexts[msgUnlock];
    // The same role means something narrower here than in the eye column: locked and also open to
    // editing by this user. A locked component without that right is greyed but has no padlock.
    AItem->setData(ColLock, RoleLocked, padlock);
    AItem->setToolTip(ColLock, padlock ? unlock : QString());
    AItem->setData(ColName, RoleGroup, IsOpenableGroup(ACom));
    // Locked rows are greyed.
    if (ACom->Locked())
        AItem->setForeground(ColName, QColor::fromRgba(0xFF999999));
    else
        AItem->setData(ColName, Qt::ForegroundRole, QVariant());
    AItem->setSizeHint(ColName, QSize(10, kOutlineRowHeight));
    // Editable is needed for editItem to work. The selectable and drag flags are left out because
    // this class handles both itself.
    AItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
}

// Adds the rows of one group and calls itself for groups that are open. A null parent puts them on
// the top level. Both maps are filled here, so a row and its component can be found from either
// side.
void TOutlineTreeView::AddItems(QTreeWidgetItem* AParent, TWireGroup* AGroup)
{
    // A copy, so the sorting does not disturb the group's own order. Components with equal ZOrder
    // keep that order.
    QList<TWireComponent*> items = AGroup->Items();
    // The top-most component first.
    std::stable_sort(items.begin(), items.end(),
                     [](const TWireComponent* A, const TWireComponent* B) { return A->ZOrder() > B->ZOrder(); });
    for (TWireComponent* c : items) {
        auto* item = AParent ? new QTreeWidgetItem(AParent) : new QTreeWidgetItem(FTree);
        FillItem(item, c);
        FItems.insert(c, item);
        FComs.insert(item, c);
        // A group's rows show once it is entered (or while a group inside it is).
        if (auto* g = qobject_cast<TWireGroup*>(c);
            g && (g->IsEditing() || (FPageWorker && FPageWorker->GroupChainItems().contains(g))))
            AddItems(item, g);
    }
}

void TOutlineTreeView::Load()
{
    // Never under an open name editor: its row would go.
    if (FTree->IsEditingRow()) {
        // Tries again on a later pass of the event loop, until the editor has closed.
        ScheduleLoad();
        return;
    }
    // A build asked for before the project closed builds nothing after it.
    if (FOutlineState == TOutlineState::otsSuppend) {
        TLogger::GetInstance()->Info(QStringLiteral("TOutlineState.otsSuppend state."));
        Clear();
        return;
    }
    // Scroll position and hover do not survive Clear, so both are noted first. The hovered
    // component is held by a QPointer, which turns null if it is deleted in the meantime.
    const int scroll = FTree->verticalScrollBar()->value();
    QPointer<TWireComponent> hovered = FHoverCom;
    Clear();
    if (!FPageWorker || !FPageWorker->GetRootGroup())
        return;
    FLoading = true;
    FTree->setUpdatesEnabled(false);
    AddItems(nullptr, FPageWorker->GetRootGroup());
    FTree->expandAll();
    FTree->setUpdatesEnabled(true);
    FTree->verticalScrollBar()->setValue(scroll);
    FLoading = false;
    if (hovered)
        if (QTreeWidgetItem* item = ItemOf(hovered))
            SetHovered(item);
    // New rows carry no selection mark, so it has to be applied after each build.
    SyncSelection();
}

// Copies the active group's selection onto the rows, never the other way round. Without an active
// group the marks stay as they are. A value is written only where it differs, which spares
// needless item changes.
void TOutlineTreeView::SyncSelection()
{
    if (!FPageWorker || !FPageWorker->ActiveGroup())
        return;
    const QList<TWireComponent*> sel = FPageWorker->ActiveGroup()->SelItems();
    FLoading = true;
    QList<QTreeWidgetItem*> marked;
    for (auto it = FComs.constBegin(); it != FComs.constEnd(); ++it) {
        const bool on = it.value() && sel.contains(it.value());
        QFont f = it.key()->font(ColName);
        if (f.bold() != on) {
            f.setBold(on);
            it.key()->setFont(ColName, f);
        }
        if (it.key()->data(ColName, RoleSelected).toBool() != on)
            it.key()->setData(ColName, RoleSelected, on);
    }
    FLoading = false;
    for (TWireComponent* c : sel)
        if (QTreeWidgetItem* item = ItemOf(c))
            marked.append(item);
    // The whole viewport is repainted because a row's outline depends on its neighbours: selecting
    // row 3 removes the bottom line of selected row 2, whose own data did not change.
    FTree->viewport()->update();
    ScrollIntoView(marked);
}

void TOutlineTreeView::ScrollIntoView(const QList<QTreeWidgetItem*>& AItems)
{
    if (FStopAutoScroll || AItems.isEmpty() || !AItems.first())
        return;
    // The area around all given rows in viewport coordinates, so negative values lie above the
    // visible part.
    QRect I;
    for (QTreeWidgetItem* item : AItems)
        I = I.united(FTree->visualItemRect(item));
    const QRect V = FTree->viewport()->rect();
    const int H = kOutlineRowHeight;
    const bool taller = I.height() > V.height();
    // The distance to scroll, positive for down. In a view from 0 to 239, a row at 250 to 273
    // gives 273 - 239 = 34 and ends at the bottom edge, one at -30 to -7 gives -30 and ends at the
    // top. A block taller than the view that starts inside or below it is placed with one row
    // height free above.
    int d = 0;
    if (V.top() > I.top())
        d = I.top() - V.top() + (taller ? H : 0);
    else if (I.top() <= V.bottom())
        d = taller ? I.top() - V.top() - H : (V.bottom() >= I.bottom() ? 0 : I.bottom() - V.bottom());
    else
        d = taller ? I.top() - V.top() - H : I.bottom() - V.bottom();
    if (d == 0)
        return;
    FScrollBy = d;
    FScrollTimer->start();
}

// Works out the new selection in a list, then writes it to the active group in one go. With A and
// B selected, a plain click on B leaves B, while Ctrl and B leaves A. A row outside the active
// group is never added, so a plain click there clears the selection.
void TOutlineTreeView::SelectionClick(TWireComponent* ACom, Qt::KeyboardModifiers AModifiers)
{
    TWireGroup* active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (!active)
        return;
    // A name being edited is kept; one about to open is not opened.
    FEditorTimer->stop();
    FEditorCom = nullptr;
    const bool inActive = ACom->ParentGroup() == active;
    QList<TWireComponent*> sel = active->SelItems();
    // A plain click picks its row alone, even among several selected ones: what the next
    // command (Delete above all) acts on is what the user just pointed at. Ctrl and Shift
    // toggle one row; the row menu keeps a selection that holds its row.
    if (!(AModifiers & (Qt::ControlModifier | Qt::ShiftModifier)))
        sel.clear();
    // A component that only carries interactions is selected alone.
    if (IsInvisualInteractive(ACom) || std::any_of(sel.begin(), sel.end(), IsInvisualInteractive))
        sel.clear();
    if (inActive) {
        if (sel.contains(ACom))
            sel.removeAll(ACom);
        else
            sel.append(ACom);
    }
    // Keeps ScrollIntoView quiet while the group's selection passes through its intermediate
    // states. The SyncSelection below runs with scrolling allowed again.
    FStopAutoScroll = true;
    active->SelNone(false);
    for (TWireComponent* c : sel)
        active->AddComToSelItems(c);
    active->SelCurrentItems();
    FStopAutoScroll = false;
    SyncSelection();
    if (!sel.isEmpty())
        FPageWorker->ScrollToSelFrame();
}

// The column decides: eye toggles visibility, padlock unlocks, anything else selects. The eye also
// works for rows outside the active group, the padlock does not. A press in the lock column of an
// unlocked row counts as a selection click.
void TOutlineTreeView::ItemPressed(QTreeWidgetItem* AItem, int AColumn, Qt::KeyboardModifiers AModifiers)
{
    TWireComponent* com = ComOf(AItem);
    TWireGroup* active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (!com || !active)
        return;
    if (AColumn == ColVisible) {
        if (com->Locked())
            return;
        // Hiding and showing is one undo step of the page.
        FPageWorker->AssignComPropValue({com}, QStringLiteral("IsShow"), !com->IsShow(), nullptr, false);
        emit Edited();
        ScheduleLoad();
        return;
    }
    if (AColumn == ColLock && com->Locked() && com->ParentGroup() == active) {
        active->UnLockCom(com);
        emit Edited();
        ScheduleLoad();
        return;
    }
    // Locked rows take no selection clicks (the padlock unlocks them).
    if (com->Locked())
        return;
    SelectionClick(com, AModifiers);
}

void TOutlineTreeView::ResetSlowClick()
{
    FClickCom = nullptr;
    FClickCount = 0;
}

// Detects two separate clicks on one row. A first click at 0 and a second at 900 ms start the
// editor timer. A second at 200 ms is too quick and becomes the new first click, so another at 800
// ms, 600 later, does open the editor. A click after 2000 ms or more also starts over.
void TOutlineTreeView::CountSlowClick(QTreeWidgetItem* AItem)
{
    TWireComponent* com = ComOf(AItem);
    const qint64 now = Clock();
    if (!com || com != FClickCom) {
        FClickCom = com;
        FClickCount = 1;
        FFirstClick = now;
        return;
    }
    ++FClickCount;
    const qint64 elapsed = now - FFirstClick;
    if (elapsed > kSlowClickMin && elapsed < kSlowClickMax && FClickCount % 2 == 0) {
        ResetSlowClick();
        TWireGroup* active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
        // The row must by now be the single selected component of the active group. That is why
        // eventFilter calls ItemPressed first, whose SelectionClick would also stop a timer
        // started earlier.
        if (active && active->SelItems().size() == 1 && !com->Locked() && com->ParentGroup() == active) {
            FEditorCom = com;
            FEditorTimer->start();
        }
        return;
    }
    FClickCount = 1;
    FFirstClick = now;
}

// Leaves the active group if AGroup is that group, or if AGroup is its parent and the active group
// is locked. Other groups are ignored, and the root group is never left.
void TOutlineTreeView::EndGroupEditing(TWireGroup* AGroup)
{
    TWirePageWorker* worker = FPageWorker;
    TWireGroup* active = worker ? worker->ActiveGroup() : nullptr;
    if (!AGroup || !active || active == worker->GetRootGroup())
        return;
    TWireGroup* target = nullptr;
    if (AGroup == active)
        target = AGroup;
    else if (active->ParentGroup() == AGroup && active->Locked())
        target = active;
    if (!target)
        return;
    const auto leave = [this, worker, g = QPointer<TWireGroup>(target)] {
        // Checked again because the call may run later: by then the group may be deleted, the page
        // changed or another group active.
        if (g && FPageWorker == worker && worker->ActiveGroup() == g) {
            worker->EndEditGroup(g);
            emit Edited();
        }
    };
    // A master is left at once; other groups once the click is over.
    if (target->TypeID() == QLatin1String("Master"))
        leave();
    else
        CallByTimeOut(1, leave, this);
}

void TOutlineTreeView::ItemDoubleClicked(QTreeWidgetItem* AItem)
{
    TWireComponent* com = AItem ? ComOf(AItem) : nullptr;
    TWireGroup* active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    // The first click of the pair may have started the timer for renaming, which the double click
    // overrides.
    FEditorTimer->stop();
    FEditorCom = nullptr;
    ResetSlowClick();
    if (!active) {
        return;
    }
    // On no row: the group being edited is left.
    if (!com) {
        EndGroupEditing(active);
        return;
    }
    if (com->Locked() || !com->ParentGroup())
        return;
    // A row outside the group being edited leaves that group.
    if (!com->ParentGroup()->IsEditing()) {
        EndGroupEditing(active);
        return;
    }
    // The first press of the double click normally selected the row alone. If the selection is
    // different, nothing is opened.
    if (active->SelItems().size() != 1 || active->SelItems().front() != com)
        return;
    auto* group = qobject_cast<TWireGroup*>(com);
    if (!IsOpenableGroup(com)) {
        // Text is typed in place as after a double click on the canvas.
        FPageWorker->SelComDblClick(com, QPointF());
        return;
    }
    // `group` cannot be null here, since IsOpenableGroup made the same cast and returned true.
    if (group->IsEditing())
        EndGroupEditing(group);
    else {
        FPageWorker->EditGroup(group);
        emit Edited();
    }
}

// The menu acts on the active group's selection, so it opens just for unlocked rows directly in
// that group and not over the eye column. A row outside the selection is selected alone first,
// while a selection that contains the row is kept.
void TOutlineTreeView::ShowItemMenu(const QPoint& AViewportPos)
{
    // A name being edited is kept first, one about to open is dropped.
    FEditorTimer->stop();
    FEditorCom = nullptr;
    if (FTree->IsEditingRow())
        FTree->setFocus();
    QTreeWidgetItem* item = FTree->itemAt(AViewportPos);
    TWireComponent* com = item ? ComOf(item) : nullptr;
    TWireGroup* active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (!com || !active || com->Locked() || com == active || com->ParentGroup() != active
        || FTree->columnAt(AViewportPos.x()) == ColVisible)
        return;
    if (!active->SelItems().contains(com))
        SelectionClick(com, Qt::NoModifier);
    // Sent before the menu appears, so a listener can bring the actions up to date.
    emit ItemMenuShowing();
    FItemMenu->popup(FTree->viewport()->mapToGlobal(AViewportPos));
}

// Moves the hover mark from the old component to the new one, and null merely removes it. The old
// one gets its leave call before the new one is entered, even if it was never told of the entry
// because it was locked.
void TOutlineTreeView::SetHovered(QTreeWidgetItem* AItem)
{
    TWireComponent* com = AItem ? ComOf(AItem) : nullptr;
    if (com == FHoverCom)
        return;
    if (TWireComponent* old = FHoverCom) {
        old->DoMouseLeave();
        if (QTreeWidgetItem* oldItem = ItemOf(old))
            oldItem->setData(ColName, RoleHovered, false);
    }
    FHoverCom = nullptr;
    if (!com)
        return;
    AItem->setData(ColName, RoleHovered, true);
    FHoverCom = com;
    // The canvas marks it as under the pointer, when the user could pick it there.
    if (!com->Locked() && com->ParentGroup() && com->ParentGroup()->IsEditing())
        com->DoMouseEnter();
}

// Shared by F2 and the rename command. False means there is not exactly one selected component
// with a row, and the F2 key then goes on to the tree.
bool TOutlineTreeView::StartEditSelectedName()
{
    if (!FPageWorker || !FPageWorker->ActiveGroup() || FPageWorker->ActiveGroup()->SelItems().size() != 1)
        return false;
    QTreeWidgetItem* item = ItemOf(FPageWorker->ActiveGroup()->SelItems().front());
    if (!item)
        return false;
    OpenNameEditor(item);
    return true;
}

void TOutlineTreeView::OpenNameEditor(QTreeWidgetItem* AItem)
{
    TWireComponent* com = ComOf(AItem);
    if (!com || FTree->IsEditingRow())
        return;
    FIsEditing = true;
    // The text change is the tree's own and must not be taken for a typed name. It puts the bare
    // caption in the editor, without the part in brackets that RowName adds.
    FLoading = true;
    AItem->setText(ColName, com->Caption());
    FLoading = false;
    FTree->editItem(AItem, ColName);
}

void TOutlineTreeView::NameEdited(QTreeWidgetItem* AItem)
{
    // Cleared at once, so the close signal that follows the commit does not ask for another
    // rebuild.
    FIsEditing = false;
    TWireComponent* com = ComOf(AItem);
    if (!com)
        return;
    // Typing blanks around the old name changes the item but trims back to the caption, so it
    // makes no undo step.
    const QString name = TrimCtl(AItem->text(ColName));
    if (name.isEmpty() || name == com->Caption()) {
        // An empty name is refused: the row shows the name it had.
        FLoading = true;
        FillItem(AItem, com);
        FLoading = false;
        return;
    }
    FPageWorker->AssignComPropValue({com}, QStringLiteral("Caption"), name, nullptr, false);
    emit Edited();
    // The row is rebuilt after the editor has let go of it.
    ScheduleLoad();
}

// Several requests in one event end in a single rebuild. The call is queued because callers are
// often still handling an event on a row that Load would delete. The flag is cleared before Load,
// which may itself have to schedule again.
void TOutlineTreeView::ScheduleLoad()
{
    if (FLoadPending)
        return;
    FLoadPending = true;
    QMetaObject::invokeMethod(this, [this] {
        FLoadPending = false;
        Load();
    }, Qt::QueuedConnection);
}

// Forgets the drag without moving anything. A drop has to be carried out before this is called.
void TOutlineTreeView::EndDrag()
{
    FDragItem = nullptr;
    FDragging = false;
    if (FDropLine)
        FDropLine->hide();
}

// Places the line at the upper or lower edge of the row under the pointer, whichever half the
// pointer is in. It is hidden where the row has another parent, since DragDrop refuses that.
// FDragItem must be set.
void TOutlineTreeView::DragMove(const QPoint& APos)
{
    QTreeWidgetItem* target = FTree->itemAt(APos);
    if (!target || target->parent() != FDragItem->parent()) {
        FDropLine->hide();
        return;
    }
    const QRect r = FTree->visualItemRect(target);
    const int y = APos.y() > r.center().y() ? r.bottom() : r.top();
    // Starts to the right of the eye column. Two pixels high from y - 1, it straddles the edge.
    FDropLine->setGeometry(r.left() + FTree->columnWidth(ColVisible), y - 1, FTree->viewport()->width(), 2);
    FDropLine->show();
    FDropLine->raise();
}

void TOutlineTreeView::DragDrop(const QPoint& APos)
{
    TWireComponent* com = ComOf(FDragItem);
    QTreeWidgetItem* parent = FDragItem->parent();
    const int count = parent ? parent->childCount() : FTree->topLevelItemCount();
    QTreeWidgetItem* target = FTree->itemAt(APos);
    // Above the first row or below the last one: that row.
    if (!target && count > 0)
        target = APos.y() < 0 ? (parent ? parent->child(0) : FTree->topLevelItem(0))
                              : (parent ? parent->child(count - 1) : FTree->topLevelItem(count - 1));
    TWireComponent* over = target ? ComOf(target) : nullptr;
    // Only among its siblings: a drop never moves a component into another group.
    if (!com || !over || over == com || target->parent() != parent || !com->ParentGroup() || over->Locked())
        return;
    const QRect r = FTree->visualItemRect(target);
    const bool lowerHalf = APos.y() > r.center().y();
    // The target order depends on the direction, because the formula counts on the orders closing
    // up when the component is taken out. Moving order 0 onto the row with order 3 asks for 3 in
    // the upper half and 2 in the lower. Moving order 4 onto order 1 asks for 2 or 1.
    const int z = over->ZOrder();
    // Rows higher up stand in front: the upper half of a row puts the component above it.
    const int to = com->ZOrder() < z ? (lowerHalf ? z - 1 : z) : (lowerHalf ? z : z + 1);
    if (to == com->ZOrder())
        return;
    com->ParentGroup()->MoveComToZOrder(com, to);
    emit Edited();
    ScheduleLoad();
}

// The tests run from the most special state to the most general: covered rows, a drag in progress,
// hover, release, double click, menu, press, F2. Returning true keeps the event from the tree.
bool TOutlineTreeView::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    const bool onList = AWatched == FTree->viewport();
    // Covered rows neither mark components under the pointer nor take keys; the layer
    // itself takes the presses, and the wheel still scrolls.
    if (IsCovered() && (onList || AWatched == FTree)) {
        switch (AEvent->type()) {
        case QEvent::MouseMove:
            SetHovered(nullptr);
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            break;
        }
    }
        if (onList && AEvent->type() == QEvent::MouseMove && FDragItem) {
        auto* e = static_cast<QMouseEvent*>(AEvent);
        // The button was let go without a release arriving here, so the drag is dropped and
        // nothing is moved.
        if (!(e->buttons() & Qt::LeftButton)) {
            EndDrag();
        } else {
            if (!FDragging && (e->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance())
                FDragging = true;
            if (FDragging)
                DragMove(e->position().toPoint());
        }
        // Moves below the drag distance still reach the tree. Once dragging has begun they are
        // swallowed.
        return FDragging;
    }
    if (onList && AEvent->type() == QEvent::MouseMove) {
        auto* e = static_cast<QMouseEvent*>(AEvent);
        if (e->buttons() == Qt::NoButton)
            SetHovered(FTree->itemAt(e->position().toPoint()));
    }
    if (onList && AEvent->type() == QEvent::Leave)
        SetHovered(nullptr);
    if (onList && AEvent->type() == QEvent::MouseButtonRelease && FDragItem) {
        // Remembered because EndDrag clears it. The drop needs FDragItem and so comes before
        // EndDrag. A press and release without a drag goes on to the tree.
        const bool dragging = FDragging;
        if (dragging)
            DragDrop(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
        EndDrag();
        if (dragging)
            return true;
    }
    if (onList && AEvent->type() == QEvent::MouseButtonDblClick) {
        auto* e = static_cast<QMouseEvent*>(AEvent);
        if (e->button() != Qt::LeftButton || FIsEditing)
            return false;
        const QPoint at = e->position().toPoint();
        QTreeWidgetItem* item = FTree->itemAt(at);
        // The eye and the padlock are plain buttons: a quick second click there is a click.
        if (item && FTree->columnAt(at.x()) != ColName) {
            ItemPressed(item, FTree->columnAt(at.x()), e->modifiers());
            return true;
        }
        ItemDoubleClicked(item);
        return true;
    }
    if (onList && AEvent->type() == QEvent::ContextMenu) {
        ShowItemMenu(static_cast<QContextMenuEvent*>(AEvent)->pos());
        return true;
    }
    if (onList && AEvent->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(AEvent);
        const QPoint at = e->position().toPoint();
        QTreeWidgetItem* item = FTree->itemAt(at);
        if (e->button() == Qt::LeftButton && item && !FIsEditing) {
            TWireComponent* com = ComOf(item);
            TWireGroup* active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
            const int column = FTree->columnAt(at.x());
            // A row not selected yet starts counting slow clicks anew.
            if (!com || !active || !active->SelItems().contains(com))
                ResetSlowClick();
            // Comes after the check of the old selection and before the count: the click that
            // first selects a row is click one, and a slow second click then opens the editor.
            ItemPressed(item, column, e->modifiers());
            if (column == ColName && !(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) && com
                && !com->Locked())
                CountSlowClick(item);
            else
                ResetSlowClick();
            // A drag starts from the one selected row of the group being edited, unlocked.
            if (com && active && com->ParentGroup() == active && !com->Locked() && active->SelItems().size() == 1
                && column == ColName) {
                // This only arms the drag. It begins when the pointer has moved far enough, and a
                // rebuild in between cancels it through Clear.
                FDragItem = item;
                FPressPos = at;
            }
            return false;
        }
        if (e->button() == Qt::RightButton)
            ResetSlowClick();
        // A press on the empty area with any mouse button clears the selection, unless a name is
        // being edited.
        if (!item && FPageWorker && FPageWorker->ActiveGroup() && !FIsEditing) {
            FEditorTimer->stop();
            FPageWorker->ActiveGroup()->SelNone(true);
        }
    }
    if (AWatched == FTree && AEvent->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_F2 && !FIsEditing)
        return StartEditSelectedName();
    return QWidget::eventFilter(AWatched, AEvent);
}

#include "FrameOutlineTree.moc"
