/*
 * Implements the mind map as a graphics view in which the user edits a tree of pages and folders.
 * Node boxes are child items of one surface item, which paints the background and the links; boxes
 * and surface hand their mouse and key events to the worker. The worker holds the tree, the
 * selection, the clipboard and the drag state, and its commands check CanExecuteAction before they
 * act. The tree is kept twice, as parent and child links and as the flat list FNodes, so nodes
 * enter through CreateNode and leave through ReleaseBranch. Links are drawn from node positions,
 * so a change of the tree needs LayoutNodes to be seen properly.
 */
#include "mindmap/UMindMapContent.h"

#include "Libs/KvComs/UPromptWindows.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/USysUtils.h"
#include "mindmap/UNodeNavigation.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

namespace UMindMapContent {

namespace {

// Keeps the alpha part, which QColor's plain constructor from a QRgb would drop.
QColor ToColor(TAlphaColor AColor) { return QColor::fromRgba(AColor); }

// Sized in pixels, so text widths do not depend on the screen's resolution setting. Qt refuses a
// pixel size below 1, hence the lower limit: 12.5 becomes 13 and 0.3 becomes 1.
QFont StyleFont(const TNodeStyle& AStyle)
{
    QFont font(AStyle.FontName);
    font.setPixelSize(std::max(1, int(std::lround(AStyle.FontSize))));
    return font;
}

// A rounded box has a corner radius of 6 at the root and 4 below it; other shapes get square
// corners. The box and its selection frame both come from here, so their corners match.
void AddShape(QPainterPath& APath, TNodeShapeKind AShape, int ALevel, const QRectF& ARect)
{
    const double radius = AShape == TNodeShapeKind::skRoundRectangle ? (ALevel == 0 ? 6 : 4) : 0;
    APath.addRoundedRect(ARect, radius, radius);
}

// Meta counts too: on macOS Qt reports Command as Control and the Control key as Meta, so either
// key works there.
bool IsCtrl(Qt::KeyboardModifiers AMods) { return AMods & (Qt::ControlModifier | Qt::MetaModifier); }

// Halves to the even neighbour, as the layout rounds.
double RoundEven(double AValue) { return std::nearbyint(AValue); }

} // namespace

// ---- node ----------------------------------------------------------------------------------

TNode::TNode(TDiagramWorker* AWorker, TNode* AParentNode) : FWorker(AWorker), FParentNode(AParentNode)
{
    // Key events go to the item that has the focus, so a node must be able to take it before it
    // can pass keys on to the worker.
    setFlag(ItemIsFocusable, true);
    setAcceptDrops(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    // Only a first value from the default style; CreateNode derives it again once the node has its
    // theme.
    FSelStrokeColor = AdjustColorBrightness(FStyle.PageStrokeColor, false, 0.3);
}

// The title editor is a child of the viewport, not of the node, and would outlive it. deleteLater
// leaves it alive for an event of its own that may still be running.
TNode::~TNode()
{
    if (FEdit)
        FEdit->deleteLater();
}

// Changes the text and the box's width only. The caller has to lay out afterwards, because the
// children's positions depend on this width.
void TNode::SetTitle(const QString& AValue)
{
    FTitle = AValue;
    UpdateWidth();
}

void TNode::UpdateWidth()
{
    // The margin added to the text shrinks with the level: 50 for the root, then 40, 30, and 20
    // from level 3 on. A text 83.4 wide at level 1 gives a box of 83 + 40 = 123.
    static constexpr int margins[] = {50, 40, 30};
    const double advance = QFontMetricsF(StyleFont(FStyle)).horizontalAdvance(FTitle);
    // Must come before FWidth changes, as the scene has to note the old bounds in order to repaint
    // and index the item properly.
    prepareGeometryChange();
    FWidth = RoundEven(advance) + (FLevel < 3 ? margins[FLevel] : 20);
    update();
}

void TNode::SetShapeKind(TNodeShapeKind AValue)
{
    if (FShapeKind == AValue)
        return;
    FShapeKind = AValue;
    update();
}

// Changes the look only. The selection itself is the worker's FSelNodeItems, and the worker's
// methods keep the two in step.
void TNode::SetSelected(bool AValue)
{
    if (FSelected == AValue)
        return;
    FSelected = AValue;
    update();
}

void TNode::SetIsTarget(bool AValue)
{
    if (FIsTarget == AValue)
        return;
    FIsTarget = AValue;
    update();
}

// Takes over the whole style except the background colour, which stays the node's own.
void TNode::AssignStyle(const TNodeStyle& AStyle)
{
    const QColor keep = ToColor(FStyle.BackgroundColor);
    FStyle = AStyle;
    FStyle.BackgroundColor = keep.rgba();
    FSelStrokeColor = AdjustColorBrightness(FStyle.PageStrokeColor, false, 0.3);
    update();
}

// Nodes are all graphics children of the surface and not of their tree parent, so opacity does not
// pass down by itself and is set on each node of the branch. The flag is kept on the branch's top
// node only.
void TNode::SetIsCutStatus(bool AValue)
{
    FIsCutStatus = AValue;
    FWorker->EnumItems(this, [AValue](TNode* N) { N->setOpacity(AValue ? 0.5 : 1); });
}

// Binds the node to its project node and passes the title on if it differs, so an unrenamed page
// is not touched. Null removes the binding.
void TNode::SetPage(TWireAbstractNode* AValue)
{
    FPage = AValue;
    if (FPage && FPage->Title() != FTitle)
        FPage->SetTitle(FTitle);
}

// Searches the whole branch below, not just the direct children. A folder made in the map may hold
// project pages that were moved into it, and DeleteNode has to know of them.
bool TNode::ChildIsSourceNode() const
{
    for (const TNode* child : FItems)
        if (child->FIsSourceNode || child->ChildIsSourceNode())
            return true;
    return false;
}

// Climbs from ANode to the root. A node holds itself, and null gives false. Moves and pastes rely
// on this: putting a branch inside itself would close a ring and cut it off from the root.
bool TNode::Holds(const TNode* ANode) const
{
    for (const TNode* n = ANode; n; n = n->FParentNode)
        if (n == this)
            return true;
    return false;
}

// NodeMouseDown also calls this directly, without option or widget, to draw the drag picture, so
// neither may be used here.
void TNode::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    APainter->setRenderHint(QPainter::Antialiasing, true);
    const bool page = IsPage();
    const TAlphaColor fill = page ? FStyle.PageColor : FStyle.ModulColor;
    const TAlphaColor stroke = page ? FStyle.PageStrokeColor : FStyle.ModulStrokeColor;
    const double half = FStyle.StrokeThickness / 2.0;
    const QRectF local = boundingRect();
    // A stroke lies centred on its path. Moving the path in by half the thickness, 1 for a stroke
    // of 2, keeps the whole line inside the item's bounds.
    const QRectF r = local.adjusted(half, half, -half, -half);
    const QPen outline(ToColor(stroke), FStyle.StrokeThickness, FStyle.StrokeDash);
    if (FShapeKind == TNodeShapeKind::skRoundRectangle || FShapeKind == TNodeShapeKind::skRectangle) {
        QPainterPath path;
        AddShape(path, FShapeKind, FLevel, r);
        if (FStyle.IsGradient) {
            QLinearGradient gradient(r.topLeft(), r.bottomLeft());
            gradient.setColorAt(0, ToColor(AdjustColorBrightness(fill, true, 0.5)));
            gradient.setColorAt(1, ToColor(fill));
            APainter->fillPath(path, gradient);
        } else {
            APainter->fillPath(path, ToColor(fill));
        }
        if (FStyle.StrokeThickness > 0)
            APainter->strokePath(path, outline);
    } else if (FShapeKind == TNodeShapeKind::skBottomLine && FStyle.StrokeThickness > 0) {
        APainter->setPen(outline);
        APainter->drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));
    }
    // While the title is being edited the line editor stands here, and the old text must not show
    // behind it.
    if (!FIsEditTitle) {
        APainter->setFont(StyleFont(FStyle));
        APainter->setPen(ToColor(page ? FStyle.PageFontColor : FStyle.ModulFontColor));
        APainter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, FTitle);
    }
    // 0 means no frame. Selection goes before the drop target's mark, and a selected node turns
    // grey when it loses the focus, except while its own title editor holds it.
    TAlphaColor state = 0;
    if (FSelected)
        state = hasFocus() || FIsEditTitle ? FSelStrokeColor : 0xFFA0A0A0;
    else if (FIsTarget)
        state = 0xFF41C7D6;
    if (state) {
        QPainterPath path;
        // A node drawn as a bottom line has no box of its own and gets a rectangular frame.
        AddShape(path, FShapeKind == TNodeShapeKind::skRoundRectangle ? FShapeKind : TNodeShapeKind::skRectangle, FLevel,
                 local.adjusted(1, 1, -1, -1));
        APainter->strokePath(path, QPen(ToColor(state), 2));
    }
}

void TNode::SetIsEditTitle(bool AValue)
{
    FIsEditTitle = AValue;
    ShowTitleEditor(AValue);
}

// Goes from node to scene to viewport pixels, so the editor covers the node at the current zoom
// and scroll position. The margin of 2 leaves the selection frame visible around it.
void TNode::PlaceTitleEditor()
{
    QGraphicsView* view = FWorker;
    const QRect area = view->mapFromScene(mapToScene(boundingRect())).boundingRect();
    FEdit->setGeometry(area.adjusted(2, 2, -2, -2));
}

void TNode::ShowTitleEditor(bool AShow)
{
    if (!AShow) {
        if (FEdit)
            FEdit->hide();
        // Gives the keyboard back to the node, so that arrows, Enter and Tab work on the map
        // again.
        setFocus();
        update();
        return;
    }
    // Created at the first edit and used again for later ones.
    if (!FEdit) {
        FEdit = new QLineEdit(FWorker->viewport());
        FEdit->setObjectName(QStringLiteral("NodeTitleEditor"));
        FEdit->setMaxLength(60);
        FEdit->setFrame(false);
        FEdit->setAlignment(Qt::AlignCenter);
        // Lets the worker's eventFilter decide what Enter and Escape do; the handler below acts
        // only when the focus has left.
        FEdit->installEventFilter(FWorker);
        QObject::connect(FEdit, &QLineEdit::editingFinished, this, [this] {
            // Leaving the editor ends editing with its text.
            if (FIsEditTitle && FEdit && !FEdit->hasFocus())
                ApplyTitleEdit(FEdit->text());
        });
    }
    FEdit->setFont(StyleFont(FStyle));
    FEdit->setText(FTitle);
    FEdit->selectAll();
    PlaceTitleEditor();
    FEdit->show();
    FEdit->raise();
    FEdit->setFocus();
    update();
}

// The flag drops before the editor is hidden: hiding takes the focus away and fires
// editingFinished, whose handler would otherwise apply the text that is being cancelled.
void TNode::CancelTitleEdit()
{
    FIsEditTitle = false;
    ShowTitleEditor(false);
}

// Unchanged or blank text ends the edit and keeps the title, and so does a name that the file name
// check refuses, with an alert. An accepted text is stored as typed, untrimmed, and Renamed makes
// the worker lay out and mark the map as modified.
void TNode::ApplyTitleEdit(const QString& AText)
{
    FIsEditTitle = false;
    ShowTitleEditor(false);
    if (AText == FTitle || AText.trimmed().isEmpty())
        return;
    if (IsValidFileName(AText, true)) {
        SetTitle(AText);
        emit Renamed();
    } else {
        emit RenameRefused(this);
    }
}

// CreateNode appends the copy to AParentNode's children at once. Keeping the page ID while
// clearing the source mark is what later tells the write-back to clone the page and not to move
// it. Children are copied the same way, below the copy.
TNode* TNode::Clone(TNode* AParentNode) const
{
    TNode* copy = FWorker->CreateNode(AParentNode, FTitle, FNodeDataType);
    copy->FPageID = FPageID;
    copy->FIsSourceNode = false;
    copy->FStyle.SetTheme(FStyle.Theme());
    copy->FStyle.IsGradient = FStyle.IsGradient;
    for (const TNode* child : FItems)
        child->Clone(copy);
    return copy;
}

// The worker handles these, since drag, selection and clipboard concern the whole tree.
void TNode::keyPressEvent(QKeyEvent* AEvent) { FWorker->NodeKeyDown(this, AEvent); }
void TNode::keyReleaseEvent(QKeyEvent* AEvent) { FWorker->NodeKeyUp(this, AEvent); }
void TNode::mousePressEvent(QGraphicsSceneMouseEvent* AEvent) { FWorker->NodeMouseDown(this, AEvent); }
void TNode::mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent) { FWorker->NodeMouseMove(this, AEvent); }
void TNode::mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent) { FWorker->NodeMouseUp(this, AEvent); }

void TNode::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* AEvent)
{
    AEvent->accept();
    // The root is not a page that could be opened.
    if (this == FWorker->FRootNode)
        return;
    // Handled after the click's own handling has finished.
    QPointer<TNode> self(this);
    // The node may be deleted before the timer fires, which the QPointer catches; with the worker
    // as context the call is dropped if the view itself goes.
    QTimer::singleShot(0, FWorker, [self] {
        if (self)
            self->FWorker->NodeDbClick(self);
    });
}

void TNode::contextMenuEvent(QGraphicsSceneContextMenuEvent* AEvent)
{
    // Selection first, then the signal, then the menu: the frame refreshes its actions for the
    // node under the pointer before the menu opens.
    FWorker->SetSel(this);
    emit FWorker->NodeContextMenuShown();
    if (QMenu* menu = FWorker->FPopupMenu)
        menu->popup(AEvent->screenPos());
}

// Takes only pages dragged from the recycle bin, told by their data format. A drag that is refused
// here makes the worker clear a highlight left on another node.
void TNode::dragEnterEvent(QGraphicsSceneDragDropEvent* AEvent)
{
    if (!AEvent->mimeData()->hasFormat(QString::fromLatin1(KTrashPageMime))) {
        AEvent->ignore();
        return;
    }
    AEvent->setDropAction(Qt::MoveAction);
    AEvent->accept();
    SetIsTarget(true);
}

void TNode::dragLeaveEvent(QGraphicsSceneDragDropEvent*) { SetIsTarget(false); }

// The node changes nothing itself; the signal makes the worker add the page as this node's child.
// An empty ID adds nothing.
void TNode::dropEvent(QGraphicsSceneDragDropEvent* AEvent)
{
    const QByteArray id = AEvent->mimeData()->data(QString::fromLatin1(KTrashPageMime));
    SetIsTarget(false);
    if (id.isEmpty())
        return;
    AEvent->setDropAction(Qt::MoveAction);
    AEvent->accept();
    emit TrashDragged(this, QString::fromUtf8(id));
}

// The selection frame's colour depends on the focus, so gaining and losing it both repaint.
void TNode::focusInEvent(QFocusEvent*) { update(); }
void TNode::focusOutEvent(QFocusEvent*) { update(); }

// ---- surface -------------------------------------------------------------------------------

TDiagramWorkerContent::TDiagramWorkerContent(TDiagramWorker* AWorker) : FWorker(AWorker)
{
    // A click on empty ground has to be able to take the focus from a node; BackgroundMouseDown
    // puts it here.
    setFlag(ItemIsFocusable, true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
}

void TDiagramWorkerContent::SetSize(const QSizeF& ASize)
{
    prepareGeometryChange();
    FSize = ASize;
}

void TDiagramWorkerContent::SetFill(TAlphaColor AValue)
{
    FFill = AValue;
    update();
}

// Child items are painted after their parent, so the links drawn here run beneath the node boxes.
void TDiagramWorkerContent::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    APainter->fillRect(boundingRect(), ToColor(FFill));
    APainter->setRenderHint(QPainter::Antialiasing, true);
    if (FWorker->FRootNode)
        PaintLinks(APainter, FWorker->FRootNode);
}

void TDiagramWorkerContent::PaintLinks(QPainter* APainter, const TNode* ANode) const
{
    // Rounds to whole units and steps back by half: 10.3 becomes 10 and then 9.5, the middle of a
    // pixel, where a line one pixel wide stays sharp at scale 1.
    const auto roundUp = [](QPointF P) { return QPointF(std::floor(P.x() + 0.5), std::floor(P.y() + 0.5)); };
    for (const TNode* child : ANode->FItems) {
        // A node drawn as a bottom line is joined at that line, a box at half its height. The
        // child's end below follows the same rule.
        const QPointF startLocal(ANode->FWidth, ANode->FShapeKind == TNodeShapeKind::skBottomLine
                                                    ? std::round(ANode->FHeight)
                                                    : std::round(ANode->FHeight / 2));
        const QPointF endLocal(0, child->FShapeKind == TNodeShapeKind::skBottomLine ? std::round(child->FHeight)
                                                                                   : std::round(child->FHeight / 2));
        const QPointF start = roundUp(ANode->pos() + startLocal) - QPointF(0.5, 0.5);
        const QPointF end = roundUp(child->pos() + endLocal) - QPointF(0.5, 0.5);
        // Straight for 20, a curve to the child's height, straight again for the last 6. With a
        // start at x 100 and an end at x 150 the curve runs from 120 to 144.
        QPainterPath path(start);
        path.lineTo(start.x() + 20, start.y());
        path.quadTo(QPointF(start.x() + 20, end.y()), QPointF(end.x() - 6, end.y()));
        path.lineTo(end);
        const QColor color = ToColor(ANode->FStyle.LinkColor);
        APainter->setBrush(Qt::NoBrush);
        APainter->setPen(QPen(color, 1));
        APainter->drawPath(path);
        // The circle marks where the children's links part. It is drawn again after each link,
        // which would otherwise run across it.
        APainter->setBrush(Qt::white);
        APainter->drawEllipse(QPointF(start.x() + 20, start.y()), 3, 3);
        PaintLinks(APainter, child);
    }
}

void TDiagramWorkerContent::mousePressEvent(QGraphicsSceneMouseEvent* AEvent) { FWorker->BackgroundMouseDown(AEvent); }
void TDiagramWorkerContent::mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent) { FWorker->BackgroundMouseMove(AEvent); }
void TDiagramWorkerContent::mouseReleaseEvent(QGraphicsSceneMouseEvent*) { FWorker->BackgroundMouseUp(); }

// ---- worker: building and layout ---------------------------------------------------------------

TDiagramWorker::TDiagramWorker(QWidget* AOwner) : QGraphicsView(AOwner)
{
    setObjectName(QStringLiteral("MindMapWorker"));
    FScene = new QGraphicsScene(this);
    setScene(FScene);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::NoFrame);
    setAcceptDrops(true);
    // The surface is the graphics parent of all nodes, so scaling this one item zooms the whole
    // map.
    FDiagramContent = new TDiagramWorkerContent(this);
    FScene->addItem(FDiagramContent);
    FNewSiblingNodeTimer = new QTimer(this);
    FNewSiblingNodeTimer->setInterval(100);
    connect(FNewSiblingNodeTimer, &QTimer::timeout, this, [this] { NewSiblingTick(); });
    setFocusPolicy(Qt::StrongFocus);
}

TDiagramWorker::~TDiagramWorker()
{
    // The nodes go with the scene; nothing may call back into the worker meanwhile.
    FSelNodeItems.clear();
    FClipboardList.clear();
    FNodes.clear();
    FRootNode = nullptr;
}

// Depth first, with both callbacks run on a node before its children. The child list is copied
// after the callbacks: what they change in this node's own list is seen, while later changes to it
// do not disturb the loop. A null node is an empty walk.
void TDiagramWorker::EnumItems(TNode* ANode, const std::function<void(TNode*)>& AProc,
                               const std::function<void(TNode*)>& AProc2) const
{
    if (!ANode)
        return;
    if (AProc)
        AProc(ANode);
    if (AProc2)
        AProc2(ANode);
    const std::vector<TNode*> items = ANode->FItems;
    for (TNode* child : items)
        EnumItems(child, AProc, AProc2);
}

// In map order from the root, whereas FNodes keeps the order of creation.
std::vector<TNode*> TDiagramWorker::AllNodes() const
{
    std::vector<TNode*> all;
    EnumItems(FRootNode, [&all](TNode* N) { all.push_back(N); });
    return all;
}

// Replaces the whole map. Clipboard, selection and last click are cleared before the old nodes are
// deleted; clearing the clipboard still reaches into those nodes to undo the dimming, so it cannot
// come later.
void TDiagramWorker::BuildFromProject(TProjectManager* AProjectManager)
{
    FProjectManager = AProjectManager;
    setUpdatesEnabled(false);
    ClearClipboard();
    FSelNodeItems.clear();
    FLastClickNode = nullptr;
    for (TNode* node : FNodes)
        delete node;
    FNodes.clear();
    FRootNode = nullptr;
    TWireAbstractDocument* doc = AProjectManager ? AProjectManager->GetDocument() : nullptr;
    TNode* select = nullptr;
    if (doc) {
        // Counts everything below a node. A main module with two pages, one of which has three
        // children, gives 1 + 2 + 3 = 6 with the root.
        std::function<int(const TWireAbstractNode*)> count = [&count](const TWireAbstractNode* N) {
            int n = 0;
            for (const TWireAbstractNode* child : N->NodeItems())
                n += 1 + count(child);
            return n;
        };
        FAllPageCount = 1 + count(doc->MainModule());
        std::function<void(TNode*, TWireAbstractNode*)> add = [&](TNode* AParent, TWireAbstractNode* P) {
            TNode* node = CreateNode(AParent, P->Title(), P->NodeDataType());
            // The ID and the source mark say that this node stands for an existing project node,
            // which the write-back will move and not create.
            node->FPageID = P->ID();
            node->FIsSourceNode = true;
            // If several pages are marked as last open, the last one in the walk is selected.
            if (auto* page = dynamic_cast<TWirePage*>(P); page && page->IsLastOpen())
                select = node;
            for (TWireAbstractNode* child : P->NodeItems())
                add(node, child);
        };
        add(nullptr, doc->MainModule());
    }
    LayoutNodes();
    setUpdatesEnabled(true);
    viewport()->update();
    if (select) {
        QPointer<TNode> target(select);
        // Runs from the event loop, after the caller has finished its own set-up. The QPointer
        // covers a map that is rebuilt in the meantime.
        QTimer::singleShot(10, this, [this, target] {
            // A node the user picked in the meantime keeps its selection (and the view its scroll).
            if (target && FSelNodeItems.empty())
                SetSel(target);
        });
    }
}

// The way into the tree for each node: it joins its parent's children and FNodes, and without a
// parent it becomes the root. It neither lays out nor marks the map as modified; callers do that,
// since loading a project is no change.
TNode* TDiagramWorker::CreateNode(TNode* AParent, const QString& ATitle, TNodeDataType AType)
{
    TNode* node = AParent ? new TNode(this, AParent) : new TRootNode(this, nullptr);
    // Graphics parent and tree parent differ on purpose here: positions of all nodes share the
    // surface's coordinates, so links and hit tests can compare them directly.
    node->setParentItem(FDiagramContent);
    node->FNodeDataType = AType;
    if (AParent)
        AParent->FItems.push_back(node);
    else
        FRootNode = node;
    FNodes.push_back(node);
    // Needs the parent and the type to be set: size comes from the level, shape from page or
    // folder. SetTitle then measures the width with the margin of that level.
    UpdateNodeLevel(node);
    node->SetTitle(ATitle);
    node->FStyle.SetTheme(FTheme);
    node->FStyle.IsGradient = FIsNodeGradient;
    node->FSelStrokeColor = AdjustColorBrightness(node->FStyle.PageStrokeColor, false, 0.3);
    connect(node, &TNode::Renamed, this, [this] {
        LayoutNodes();
        FIsModified = true;
    });
    connect(node, &TNode::RenameRefused, this, [this](TNode* N) { RenameRefused(N); });
    // Without the title hook the page is still added, with an empty title.
    connect(node, &TNode::TrashDragged, this, [this](TNode* N, const QString& AID) {
        AddNodeFromTrash(N, AID, TrashPageTitle ? TrashPageTitle(AID) : QString());
    });
    return node;
}

// Boxes get flatter with depth: 40 for the root, 32, 24, then 20 from level 3 on. ALevel must not
// be negative.
float TDiagramWorker::GetNodeHeight(int ALevel)
{
    static constexpr float heights[] = {40, 32, 24};
    return ALevel < 3 ? heights[ALevel] : 20;
}

// Counts from the parent's level, so in a moved branch the parent has to be updated before its
// children. EnumItems gives that order.
void TDiagramWorker::UpdateNodeLevel(TNode* ANode)
{
    ANode->FLevel = ANode->FParentNode ? ANode->FParentNode->FLevel + 1 : 0;
    ANode->prepareGeometryChange();
    ANode->FHeight = GetNodeHeight(ANode->FLevel);
    ANode->UpdateWidth();
    ANode->SetShapeKind(ANode->IsMainLevel() || !ANode->IsPage() ? TNodeShapeKind::skRoundRectangle
                                                                : TNodeShapeKind::skBottomLine);
}

// The height a branch needs: its leaves' heights with a gap between them, but at least the node's
// own. Inner nodes add nothing, as they are centred beside their leaves. Three leaves of height 24
// need 72 plus two gaps; a node without children needs just its own height. The result is also
// kept in FScope.
float TDiagramWorker::MeasureBranch(TNode* ANode)
{
    float sum = 0;
    bool first = true;
    std::function<void(TNode*)> leaves = [&](TNode* N) {
        for (size_t i = 0; i < N->FItems.size(); ++i) {
            TNode* child = N->FItems[i];
            if (!child->FItems.empty()) {
                leaves(child);
                continue;
            }
            sum += float(child->FHeight);
            // The very first leaf gets no gap before it. It is reached by going down first
            // children only, so the index is 0 there too.
            if (i == 0 && first)
                first = false;
            else
                sum += KVertGap;
        }
        // A lone child drawn as a bottom line ends at its parent's middle and so rises above the
        // parent's top by its height less half the parent's. That much is added: a child of 32
        // under a parent of 40 adds 32 - 20 = 12. A negative difference adds nothing.
        if (N->FItems.size() == 1)
            sum = std::max(sum, sum + float(N->FItems.front()->FHeight - N->FHeight / 2));
    };
    leaves(ANode);
    ANode->FScope = std::max(sum, float(ANode->FHeight));
    return ANode->FScope;
}

// AY0 is the top of the band for the next child and moves down by each child's band plus a gap.
// AMax collects the farthest right and bottom edges, from which LayoutNodes sizes the surface.
void TDiagramWorker::PlaceChildren(TNode* AParent, float& AY0, QPointF& AMax)
{
    for (TNode* child : AParent->FItems) {
        const double gap = AParent->IsMainLevel() ? 2 * FNodeJointGap : FNodeJointGap;
        const double x = AParent->x() + AParent->FWidth + gap;
        const float S = MeasureBranch(child);
        double y;
        // A lone child is lined up with the point where its parent's link starts, so the link runs
        // straight. A parent box at y 100 with height 40 has that point at 120, and a bottom-line
        // child of height 24 is put at 96.
        if (AParent->FItems.size() == 1) {
            const double anchor = AParent->FShapeKind == TNodeShapeKind::skBottomLine ? AParent->y() + AParent->FHeight
                                                                                     : AParent->y() + AParent->FHeight / 2;
            y = child->FShapeKind == TNodeShapeKind::skBottomLine ? RoundEven(anchor - child->FHeight)
                                                                  : RoundEven(anchor - child->FHeight / 2);
        } else {
            // Several children are each centred in their own band: with a band of 100 from y 10, a
            // child of height 32 stands at 34 + 10 = 44.
            y = RoundEven((S - child->FHeight) / 2) + AY0;
        }
        child->setPos(x, y);
        AMax.setX(std::max(AMax.x(), x + child->FWidth));
        AMax.setY(std::max({AMax.y(), y + child->FHeight, AParent->y() + AParent->FHeight}));
        // The grandchildren share the child's band, so they start from a copy of its top. Only the
        // child's own measure moves AY0 on.
        float y0 = AY0;
        PlaceChildren(child, y0, AMax);
        AY0 += S + KVertGap;
    }
}

// Places all nodes anew; it has to follow each change of tree, title or level. The root is centred
// beside its whole branch, and the surface ends one padding on each side beyond the positions
// found. A map without a root shrinks to its padding.
void TDiagramWorker::LayoutNodes()
{
    if (!FRootNode) {
        FDiagramContent->SetSize(QSizeF(2 * FInnerPadding, 2 * FInnerPadding));
        ApplyContentScale();
        return;
    }
    const float scope = MeasureBranch(FRootNode);
    FRootNode->setPos(FInnerPadding, RoundEven((scope - FRootNode->FHeight) / 2) + FInnerPadding);
    QPointF max(0, 0);
    float y0 = FInnerPadding;
    PlaceChildren(FRootNode, y0, max);
    FDiagramContent->SetSize(QSizeF(2 * FInnerPadding + max.x(), 2 * FInnerPadding + max.y()));
    ApplyContentScale();
    FDiagramContent->update();
}

double TDiagramWorker::ContentScale() const { return FDiagramContent->scale(); }

void TDiagramWorker::SetContentScale(double AValue)
{
    double value = AValue;
    if (value > 3 - 0.001)
        value = 3;
    if (value <= 0.1 + 0.001)
        value = 0.1;
    if (std::abs(value - FDiagramContent->scale()) <= 0.001)
        return;
    FDiagramContent->setScale(value);
    ApplyContentScale();
    emit ContentScaleChanged();
}

void TDiagramWorker::ApplyContentScale()
{
    // The view centres a scene smaller than itself (alignment), which is the centring of the map.
    FScene->setSceneRect(QRectF(0, 0, FDiagramContent->VirtualWidth(), FDiagramContent->VirtualHeight()));
    // An open title editor is a widget and not a scene item, so it does not follow the map and has
    // to be placed again.
    for (TNode* node : FNodes)
        if (node->FIsEditTitle && node->FEdit)
            node->PlaceTitleEditor();
}

void TDiagramWorker::resizeEvent(QResizeEvent* AEvent)
{
    QGraphicsView::resizeEvent(AEvent);
    ApplyContentScale();
}

// Without a map this only records the theme for nodes created later. With one, all nodes are
// restyled and the map's background follows the root's new style, replacing a colour set before.
void TDiagramWorker::SetTheme(TWorkerTheme AValue)
{
    if (AValue == FTheme)
        return;
    FTheme = AValue;
    if (!FRootNode)
        return;
    EnumItems(FRootNode, [AValue](TNode* N) {
        N->FStyle.SetTheme(AValue);
        N->FSelStrokeColor = AdjustColorBrightness(N->FStyle.PageStrokeColor, false, 0.3);
        N->update();
    });
    SetBackgroundColor(FRootNode->FStyle.BackgroundColor);
    emit ThemeChanged(FBackgroundColor);
    FDiagramContent->update();
}

void TDiagramWorker::SetNodeGradient(bool AValue)
{
    if (AValue == FIsNodeGradient)
        return;
    // Kept also for nodes created later; the walk below updates those that exist.
    FIsNodeGradient = AValue;
    EnumItems(FRootNode, [AValue](TNode* N) {
        N->FStyle.IsGradient = AValue;
        N->update();
    });
}

void TDiagramWorker::SetBackgroundColor(TAlphaColor AValue)
{
    FBackgroundColor = AValue;
    FDiagramContent->SetFill(AValue);
}

// Disabling the surface disables its child items too, so the nodes stop reacting. The flag also
// makes sure that closing and opening a page do not both go out.
void TDiagramWorker::SetIsEnable(bool AValue)
{
    FIsEnable = AValue;
    FDiagramContent->setEnabled(AValue);
}

// ---- picture -------------------------------------------------------------------------------

QSize TDiagramWorker::ExportImageSize(const QSizeF& AScaledMap, const QSize& AViewport)
{
    // The map must fit in both directions to get a picture of the view's size. A map of 500 x 900
    // in a view of 800 x 600 is exported at 500 x 900, narrower than the view.
    const bool fits = AViewport.width() >= AScaledMap.width() && AViewport.height() >= AScaledMap.height();
    return fits ? AViewport : QSize(int(AScaledMap.width()), int(AScaledMap.height()));
}

void TDiagramWorker::ExportImage(const QString& AFileName)
{
    const QSizeF map(FDiagramContent->VirtualWidth(), FDiagramContent->VirtualHeight());
    const QSize size = ExportImageSize(map, viewport()->size());
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // QImage does not throw when it cannot provide the size; it comes back null.
    if (picture.isNull())
        throw ETavrenError(MessageTexts[msgExportTreePictureTooLarge]);
    const TAlphaColor background = FRootNode ? FRootNode->FStyle.BackgroundColor : FBackgroundColor;
    picture.fill(ToColor(background));
    // A map smaller than the view stands in its middle, as on the screen.
    const QPointF origin((map.width() - size.width()) / 2.0, (map.height() - size.height()) / 2.0);
    const std::vector<TNode*> selected = FSelNodeItems;
    {
        // The painter lives in this block only, so drawing has ended before the picture is
        // written.
        QPainter painter(&picture);
        // Rendered in squares of at most 4000: a picture 9000 wide takes columns of 4000, 4000 and
        // 1000. The clip keeps items that cross an edge out of the neighbouring squares.
        constexpr int KTile = 4000;
        for (int y = 0; y < size.height(); y += KTile)
            for (int x = 0; x < size.width(); x += KTile) {
                const QRect tile(x, y, std::min(KTile, size.width() - x), std::min(KTile, size.height() - y));
                painter.save();
                painter.setClipRect(tile);
                // Source and target have the same size, so nothing is stretched. A map 400 wide in
                // a picture 1000 wide has an origin of -300, which puts the map's left edge at
                // 300.
                FScene->render(&painter, tile, QRectF(tile).translated(origin), Qt::IgnoreAspectRatio);
                painter.restore();
            }
    }
    // Writes beside the target and replaces it only on commit, so a failed export leaves an
    // existing file as it was.
    QSaveFile file(AFileName);
    QByteArray format = QFileInfo(AFileName).suffix().toLower().toLatin1();
    // A suffix that Qt cannot write still gives a file of the chosen name, with PNG data in it.
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "png";
    if (!file.open(QIODevice::WriteOnly))
        throw ETavrenError(file.errorString());
    QImageWriter writer(&file, format);
    if (!writer.write(picture)) {
        file.cancelWriting();
        throw ETavrenError(writer.errorString());
    }
    if (!file.commit())
        throw ETavrenError(file.errorString());
}

// ---- editing -------------------------------------------------------------------------------

bool TDiagramWorker::ProjectEditable() const
{
    // Without a project nothing may change. An unset hook counts as permission.
    return FProjectManager && (!IsProjectEditable || IsProjectEditable());
}

// The one place for the rules of the commands: most commands below ask here again before they act,
// so a call that is not allowed simply does nothing.
bool TDiagramWorker::CanExecuteAction(TMindMapAction AAction) const
{
    TNode* sel = SelNode();
    // The root can be neither deleted, copied, cut nor renamed, and it has no siblings.
    const bool child = sel && sel != FRootNode && sel->FParentNode;
    switch (AAction) {
    case TMindMapAction::maNewChild:
    case TMindMapAction::maNewChildModul:
        return ProjectEditable() && sel;
    case TMindMapAction::maNewSibling:
    case TMindMapAction::maNewSiblingModul:
    case TMindMapAction::maDelete:
    case TMindMapAction::maCopy:
    case TMindMapAction::maCut:
        return ProjectEditable() && child;
    // A branch cannot be pasted into itself: with A on the clipboard, paste is refused while A or
    // anything below it is selected.
    case TMindMapAction::maPasteChild:
        return sel && !FClipboardList.empty() &&
               std::none_of(FClipboardList.begin(), FClipboardList.end(), [sel](TNode* N) { return N->Holds(sel); });
    case TMindMapAction::maRename:
        return child;
    }
    throw ETavrenError(QStringLiteral("UnKnown Error."));
}

void TDiagramWorker::ExecuteAction(TMindMapAction AAction)
{
    switch (AAction) {
    case TMindMapAction::maNewChild:
        return NewChildNode();
    case TMindMapAction::maNewSibling:
        return NewSiblingNode();
    case TMindMapAction::maNewChildModul:
        return NewChildModul();
    case TMindMapAction::maNewSiblingModul:
        return NewSiblingModul();
    case TMindMapAction::maDelete:
        return DeleteNode();
    case TMindMapAction::maCopy:
        return Copy();
    case TMindMapAction::maCut:
        return Cut();
    case TMindMapAction::maPasteChild:
        return PasteChild();
    case TMindMapAction::maRename:
        return Rename();
    }
    throw ETavrenError(QStringLiteral("UnKnown Error."));
}

// Leaves exactly this node selected and gives it the focus, so that the next keys act on it. Null
// keeps the selection as it is.
void TDiagramWorker::SetSel(TNode* ANode)
{
    if (!ANode)
        return;
    FSelNodeItems.clear();
    EnumItems(FRootNode, [this, ANode](TNode* N) {
        N->SetSelected(N == ANode);
        if (N == ANode)
            FSelNodeItems.push_back(N);
    });
    ANode->setFocus();
    ScrollNodeIntoView(ANode);
}

void TDiagramWorker::ScrollNodeIntoView(TNode* ANode)
{
    ensureVisible(ANode->sceneBoundingRect(), 0, 0);
}

void TDiagramWorker::SelAll()
{
    FSelNodeItems.clear();
    EnumItems(FRootNode, [this](TNode* N) {
        N->SetSelected(true);
        FSelNodeItems.push_back(N);
    });
}

void TDiagramWorker::SelNone()
{
    for (TNode* node : FSelNodeItems)
        node->SetSelected(false);
    FSelNodeItems.clear();
    // The next click on the same node then counts as a first one and cannot start a rename.
    FLastClickNode = nullptr;
}

void TDiagramWorker::SelParentdNode()
{
    if (TNode* sel = SelNode(); sel && sel->ParentNode())
        SetSel(sel->ParentNode());
}

// Each move selects a node only where there is one.
void TDiagramWorker::SelChildNode()
{
    if (TNode* next = UNodeNavigation::FirstChild(SelNode()))
        SetSel(next);
}

void TDiagramWorker::SelBilingPriorNode()
{
    if (TNode* next = UNodeNavigation::Sibling(SelNode(), -1))
        SetSel(next);
}

void TDiagramWorker::SelBilingNextNode()
{
    if (TNode* next = UNodeNavigation::Sibling(SelNode(), 1))
        SetSel(next);
}

void TDiagramWorker::SelBilingFirstNode()
{
    if (TNode* next = UNodeNavigation::EndSibling(SelNode(), false))
        SetSel(next);
}

void TDiagramWorker::SelBilingLastNode()
{
    if (TNode* next = UNodeNavigation::EndSibling(SelNode(), true))
        SetSel(next);
}

// The clipboard is emptied first, which also undoes the dimming of a cut branch. Without
// AOpenEditorNow the title editor opens after about 400 ms; a further add in that time restarts
// the wait, so only the newest node gets the editor.
void TDiagramWorker::AddNewNode(TNode* AParent, TNodeDataType AType, bool AOpenEditorNow)
{
    ClearClipboard();
    const QString title = MessageTexts[AType == TNodeDataType::ndtPageData ? msgPage : msgModule];
    TNode* node = CreateNode(AParent, title, AType);
    FIsModified = true;
    LayoutNodes();
    SetSel(node);
    FLastClickNode = nullptr;
    if (AOpenEditorNow) {
        node->SetIsEditTitle(true);
        return;
    }
    FNewSiblingNodeTimer->stop();
    FNewSiblingTag = 0;
    FNewSiblingNode = node;
    FNewSiblingNodeTimer->start();
}

// Called every 100 ms: the first three ticks return, the fourth reaches 400 and opens the editor.
// If another node has been selected by then, no editor opens.
void TDiagramWorker::NewSiblingTick()
{
    FNewSiblingTag += 100;
    if (FNewSiblingTag < 400)
        return;
    FNewSiblingNodeTimer->stop();
    FNewSiblingTag = 0;
    TNode* node = FNewSiblingNode;
    FNewSiblingNode = nullptr;
    if (node && SelNode() == node)
        node->SetIsEditTitle(true);
}

void TDiagramWorker::NewChildNode()
{
    if (CanExecuteAction(TMindMapAction::maNewChild))
        AddNewNode(SelNode(), TNodeDataType::ndtPageData, true);
}

void TDiagramWorker::NewChildModul()
{
    if (CanExecuteAction(TMindMapAction::maNewChildModul))
        AddNewNode(SelNode(), TNodeDataType::ndtModuleData, true);
}

// The one adding command that delays the editor: until it opens, keys still reach the node, so
// pressing Enter again adds another sibling.
void TDiagramWorker::NewSiblingNode()
{
    if (CanExecuteAction(TMindMapAction::maNewSibling))
        AddNewNode(SelNode()->FParentNode, TNodeDataType::ndtPageData, false);
}

void TDiagramWorker::NewSiblingModul()
{
    if (CanExecuteAction(TMindMapAction::maNewSiblingModul))
        AddNewNode(SelNode()->FParentNode, TNodeDataType::ndtModuleData, true);
}

// Project pages in the branch are reported to the bin by ID before the branch goes. Folders, new
// pages and pasted copies are not reported and vanish with it.
void TDiagramWorker::DeleteNode()
{
    if (!CanExecuteAction(TMindMapAction::maDelete))
        return;
    TNode* node = SelNode();
    ClearClipboard();
    if (node->FIsSourceNode || node->ChildIsSourceNode()) {
        QStringList ids;
        EnumItems(node, [&ids](TNode* N) {
            if (N->FIsSourceNode && N->IsPage())
                ids << N->FPageID;
        });
        emit NodesRecycled(ids);
    }
    RemoveNode(node);
}

// Takes a branch apart from the leaves up and out of the lists that may point to it: siblings,
// FNodes, selection, clipboard, last click and drop target. It does not lay out; the caller does.
void TDiagramWorker::ReleaseBranch(TNode* ANode)
{
    // Walks a copy, because each call takes the child out of this very list.
    for (TNode* child : std::vector<TNode*>(ANode->FItems))
        ReleaseBranch(child);
    ANode->FItems.clear();
    if (ANode->FParentNode) {
        auto& siblings = ANode->FParentNode->FItems;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), ANode), siblings.end());
    }
    FNodes.erase(std::remove(FNodes.begin(), FNodes.end(), ANode), FNodes.end());
    FSelNodeItems.erase(std::remove(FSelNodeItems.begin(), FSelNodeItems.end(), ANode), FSelNodeItems.end());
    FClipboardList.erase(std::remove(FClipboardList.begin(), FClipboardList.end(), ANode), FClipboardList.end());
    if (FLastClickNode == ANode)
        FLastClickNode = nullptr;
    if (FDropTargetNode == ANode)
        FDropTargetNode = nullptr;
    // Gone from the screen and the scene at once, while the object itself lives on until the event
    // loop runs, since the call may come from the node's own key handler.
    ANode->hide();
    ANode->setParentItem(nullptr);
    FScene->removeItem(ANode);
    ANode->deleteLater();
}

// ANode must not be the root. Afterwards its parent is selected, or, if nothing is left below the
// root, a new page with its editor open.
void TDiagramWorker::RemoveNode(TNode* ANode)
{
    TNode* parent = ANode->FParentNode;
    ReleaseBranch(ANode);
    if (!FRootNode->FItems.empty()) {
        LayoutNodes();
        SetSel(parent);
        FIsModified = true;
        return;
    }
    // The map keeps at least one page.
    FIsModified = true;
    SetSel(FRootNode);
    AddNewNode(FRootNode, TNodeDataType::ndtPageData, true);
}

// Dims the listed branches for a cut and restores them for any other type. The list must therefore
// be filled before this is called and emptied only after it.
void TDiagramWorker::SetClipboardType(UMindMapTypes::TClipboardType AValue)
{
    FClipboardType = AValue;
    for (TNode* node : FClipboardList)
        node->SetIsCutStatus(AValue == UMindMapTypes::TClipboardType::CtCut);
}

// The type is reset while the list still names the nodes, or a cut branch would stay dimmed.
void TDiagramWorker::ClearClipboard()
{
    SetClipboardType(UMindMapTypes::TClipboardType::CtNone);
    FClipboardList.clear();
}

// Notes the node itself and clones nothing yet. DoPaste makes the clones, so one copy can be
// pasted several times until the clipboard is cleared.
void TDiagramWorker::Copy()
{
    if (!CanExecuteAction(TMindMapAction::maCopy))
        return;
    ClearClipboard();
    FClipboardList.push_back(SelNode());
    SetClipboardType(UMindMapTypes::TClipboardType::CtCopyBranch);
}

// The branch stays in the tree, dimmed, until a paste moves it. That paste empties the clipboard,
// so a cut can be pasted once.
void TDiagramWorker::Cut()
{
    if (!CanExecuteAction(TMindMapAction::maCut))
        return;
    ClearClipboard();
    FClipboardList.push_back(SelNode());
    SetClipboardType(UMindMapTypes::TClipboardType::CtCut);
}

// A cut moves the branches themselves, a copy moves fresh clones. The rule for pasting children
// guards the sibling case too, which also needs a selected node with a parent.
void TDiagramWorker::DoPaste(bool AAsSibling)
{
    TNode* sel = SelNode();
    if (!CanExecuteAction(TMindMapAction::maPasteChild) || (AAsSibling && !sel->FParentNode))
        return;
    setUpdatesEnabled(false);
    const auto place = [&](TNode* ANode, TNode*& AAfter) {
        if (AAsSibling) {
            // Each node goes behind the one before it, which keeps their order: with S selected
            // and X, Y on the clipboard the result is S, X, Y.
            InsertNode(ANode, AAfter);
            AAfter = ANode;
        } else {
            MoveNode(ANode, sel);
        }
    };
    TNode* after = sel;
    if (FClipboardType == UMindMapTypes::TClipboardType::CtCut) {
        for (TNode* node : std::vector<TNode*>(FClipboardList))
            place(node, after);
        ClearClipboard();
    } else {
        std::vector<TNode*> clones;
        try {
            for (TNode* node : FClipboardList) {
                // The clone starts beside its source and moves to its place.
                TNode* clone = node->Clone(node->FParentNode);
                // Noted before it is placed, so that the handler below also removes a clone whose
                // placing failed.
                clones.push_back(clone);
                place(clone, after);
            }
        } catch (...) {
            // Clones already noted are taken out again and painting is switched back on before the
            // error goes on to the caller.
            for (TNode* clone : clones)
                ReleaseBranch(clone);
            setUpdatesEnabled(true);
            throw;
        }
    }
    setUpdatesEnabled(true);
    viewport()->update();
}

void TDiagramWorker::PasteChild() { DoPaste(false); }
void TDiagramWorker::PasteSibling() { DoPaste(true); }

// Makes ANode the last child of ATarget. A move onto itself or into its own branch is refused
// without a word, so a drop there changes nothing. Node, old parent and new parent are marked, and
// the write-back passes these marks to the project.
void TDiagramWorker::MoveNode(TNode* ANode, TNode* ATarget)
{
    if (!ANode || !ATarget || ANode == ATarget || ANode->Holds(ATarget))
        return;
    if (TNode* old = ANode->FParentNode) {
        old->FItems.erase(std::remove(old->FItems.begin(), old->FItems.end(), ANode), old->FItems.end());
        old->FIsModified = true;
    }
    ATarget->FItems.push_back(ANode);
    ATarget->FIsModified = true;
    ANode->FParentNode = ATarget;
    ANode->FIsModified = true;
    // The whole branch changes its depth. A node moved from level 1 to level 3 shrinks from 32 to
    // 20, and its children from 24 to 20.
    EnumItems(ANode, [this](TNode* N) { UpdateNodeLevel(N); });
    FIsModified = true;
    LayoutNodes();
    viewport()->update();
}

// Puts ANode directly behind AAfter, under AAfter's parent. The caller must make sure that ANode
// does not hold AAfter; DoPaste does so through CanExecuteAction.
void TDiagramWorker::InsertNode(TNode* ANode, TNode* AAfter)
{
    if (!ANode || ANode == AAfter || !ANode->FParentNode || !AAfter || !AAfter->FParentNode)
        return;
    auto& old = ANode->FParentNode->FItems;
    old.erase(std::remove(old.begin(), old.end(), ANode), old.end());
    auto& items = AAfter->FParentNode->FItems;
    // Looked up after the removal above: both lists may be the same one, and erasing shifts its
    // positions.
    items.insert(std::find(items.begin(), items.end(), AAfter) + 1, ANode);
    ANode->FParentNode = AAfter->FParentNode;
    EnumItems(ANode, [this](TNode* N) { UpdateNodeLevel(N); });
    FIsModified = true;
    LayoutNodes();
    viewport()->update();
}

// Works among the children of one parent only; other pairs are ignored.
void TDiagramWorker::ReorderNode(TNode* ANode, TNode* ABefore)
{
    if (ANode == ABefore || !ANode->FParentNode || ANode->FParentNode != ABefore->FParentNode)
        return;
    ClearClipboard();
    TNode* parent = ANode->FParentNode;
    parent->FIsModified = true;
    auto& items = parent->FItems;
    items.erase(std::find(items.begin(), items.end(), ANode));
    // The place is looked up after the erase. With A, B, C, D and A moved before D, the list
    // becomes B, C, A, D.
    items.insert(std::find(items.begin(), items.end(), ABefore), ANode);
    ANode->FIsModified = true;
    FIsModified = true;
    LayoutNodes();
    viewport()->update();
}

void TDiagramWorker::Rename()
{
    if (!CanExecuteAction(TMindMapAction::maRename))
        return;
    ClearClipboard();
    SelNode()->SetIsEditTitle(true);
}

void TDiagramWorker::RenameRefused(TNode* ANode)
{
    // Found by its object name, so a new alert replaces the one before.
    if (auto* old = findChild<TPageRenameAlert*>(QStringLiteral("__MINDMAP_RENAME_ALERT__")))
        old->deleteLater();
    auto* alert = new TPageRenameAlert(this);
    alert->setObjectName(QStringLiteral("__MINDMAP_RENAME_ALERT__"));
    alert->CalloutOffset = 28;
    alert->MeasureText(MessageTexts[msgProjectRenamePageErrorByFormat]);
    const QRect node = mapFromScene(ANode->sceneBoundingRect()).boundingRect();
    // The alert goes below the node if at least two and a half node heights are free there,
    // otherwise above. A node 40 high that ends at 500 in a view 600 high has exactly 100 left and
    // still gets it below.
    const bool below = height() - node.bottom() >= 2.5 * node.height();
    alert->CalloutPosition = below ? TCalloutPosition::cpTop : TCalloutPosition::cpBottom;
    alert->move(node.left() - 20, below ? node.bottom() : node.top() - alert->height());
    alert->ShowAlert(MessageTexts[msgProjectRenamePageErrorByFormat]);
}

// A second click on the same node after more than 400 ms and less than 2 s starts a rename. Clicks
// at 0 and 700 ms rename; at 0 and 200 ms they do not, which leaves double-clicks alone, and the
// later click becomes the new first one.
void TDiagramWorker::CheckClickRename(TNode* ANode)
{
    const QDateTime now = Now();
    if (ANode == FLastClickNode && FLastClickTime.isValid()) {
        const qint64 ms = FLastClickTime.msecsTo(now);
        if (ms > 400 && ms < 2000) {
            if (!ANode->FIsEditTitle && SelNode() == ANode)
                Rename();
            // Forgotten after use, so a third click does not pair with the second.
            FLastClickNode = nullptr;
            return;
        }
    }
    FLastClickNode = ANode;
    FLastClickTime = now;
}

void TDiagramWorker::AddNodeFromTrash(TNode* ANode, const QString& APageID, const QString& ATitle)
{
    DragTargetNone();
    TNode* node = CreateNode(ANode, ATitle, TNodeDataType::ndtPageData);
    // ID and source mark together let the write-back find the page in the project's trash and move
    // it back, where a new node would create a page.
    node->FPageID = APageID;
    node->FIsSourceNode = true;
    FIsModified = true;
    LayoutNodes();
    SetSel(node);
    emit TrashNodeDragged(APageID);
}

void TDiagramWorker::DragTargetNone()
{
    for (TNode* node : FNodes)
        node->SetIsTarget(false);
}

void TDiagramWorker::dragEnterEvent(QDragEnterEvent* AEvent)
{
    QGraphicsView::dragEnterEvent(AEvent);
    // Not accepted means that no node under the pointer takes the drag, so a highlight left from
    // an earlier one has to go.
    if (!AEvent->isAccepted())
        DragTargetNone();
}

void TDiagramWorker::dragMoveEvent(QDragMoveEvent* AEvent)
{
    QGraphicsView::dragMoveEvent(AEvent);
    if (!AEvent->isAccepted())
        DragTargetNone();
}

// Works once, as it disables the map itself. The timer is stopped so that no title editor opens
// while the map is closing.
void TDiagramWorker::CloseRequest()
{
    if (!FIsEnable)
        return;
    FNewSiblingNodeTimer->stop();
    SetIsEnable(false);
    emit CloseRequested();
}

// ---- keys and mouse ------------------------------------------------------------------------

void TDiagramWorker::NodeKeyDown(TNode* ANode, QKeyEvent* AEvent)
{
    Q_UNUSED(ANode);
    if (FDragging || FIsPresenterReleased)
        return;
    // Clipboard keys act on the press; the other commands wait for the release in NodeKeyUp.
    if (IsCtrl(AEvent->modifiers())) {
        switch (AEvent->key()) {
        case Qt::Key_C:
            return Copy();
        case Qt::Key_V:
            return PasteChild();
        case Qt::Key_X:
            return Cut();
        default:
            break;
        }
    }
    AEvent->accept();
}

void TDiagramWorker::NodeKeyUp(TNode* ANode, QKeyEvent* AEvent)
{
    Q_UNUSED(ANode);
    // Holding a key down must not make a page per repeat.
    if (AEvent->isAutoRepeat() || FDragging || FIsPresenterReleased)
        return;
    // Ctrl makes the new node a folder instead of a page: Tab adds it as a child, Enter as a
    // sibling.
    const bool ctrl = IsCtrl(AEvent->modifiers());
    switch (AEvent->key()) {
    case Qt::Key_Tab:
        return ctrl ? NewChildModul() : NewChildNode();
    case Qt::Key_Insert:
        return NewChildNode();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ctrl ? NewSiblingModul() : NewSiblingNode();
    case Qt::Key_Delete:
        return DeleteNode();
    case Qt::Key_F2:
        return Rename();
    case Qt::Key_Left:
        return SelParentdNode();
    case Qt::Key_Right:
        return SelChildNode();
    case Qt::Key_Up:
        return SelBilingPriorNode();
    case Qt::Key_Down:
        return SelBilingNextNode();
    case Qt::Key_Home:
        return SelBilingFirstNode();
    case Qt::Key_End:
        return SelBilingLastNode();
    case Qt::Key_Escape:
        return CloseRequest();
    default:
        break;
    }
}

void TDiagramWorker::keyPressEvent(QKeyEvent* AEvent)
{
    // Tab adds a node on release; the scene must not move the focus on the press.
    if (AEvent->key() == Qt::Key_Tab || AEvent->key() == Qt::Key_Backtab) {
        AEvent->accept();
        return;
    }
    QGraphicsView::keyPressEvent(AEvent);
}

// The focused item gets the key first. Escape closes the map from here only when no item was there
// to handle it, and CloseRequest ignores a second request.
void TDiagramWorker::keyReleaseEvent(QKeyEvent* AEvent)
{
    QGraphicsView::keyReleaseEvent(AEvent);
    if (AEvent->isAccepted() && FScene->focusItem())
        return;
    if (AEvent->key() == Qt::Key_Escape && !AEvent->isAutoRepeat() && !FDragging && !FIsPresenterReleased)
        CloseRequest();
}

bool TDiagramWorker::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The title editor's Enter and Esc end or cancel the edit on key release.
    if (auto* edit = qobject_cast<QLineEdit*>(AWatched); edit && AEvent->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // One filter serves the editors of all nodes, so the node is found by its editor.
        for (TNode* node : FNodes)
            if (node->FEdit == edit && node->FIsEditTitle && !key->isAutoRepeat()) {
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    // An emptied title counts as a cancelled edit.
                    if (edit->text().isEmpty())
                        node->CancelTitleEdit();
                    else
                        node->ApplyTitleEdit(edit->text());
                    return true;
                }
                if (key->key() == Qt::Key_Escape) {
                    node->CancelTitleEdit();
                    return true;
                }
            }
    }
    // The presses are swallowed, so the line editor does not finish by itself and the key does not
    // travel on to the map; the release above does the work.
    if (auto* edit = qobject_cast<QLineEdit*>(AWatched); edit && AEvent->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(AEvent)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape)
            return true;
    }
    return QGraphicsView::eventFilter(AWatched, AEvent);
}

// Selects the node and prepares a drag that becomes visible only after some movement. Another
// button ends a running drag, and a read-only map ignores the press.
void TDiagramWorker::NodeMouseDown(TNode* ANode, QGraphicsSceneMouseEvent* AEvent)
{
    AEvent->accept();
    if (FReadonly)
        return;
    if (AEvent->button() != Qt::LeftButton) {
        FDragging = false;
        return;
    }
    FDragging = true;
    FMouseDownPoint = AEvent->screenPos();
    SetSel(ANode);
    FDropTargetNode = nullptr;
    if (ANode != FRootNode) {
        // One picture item serves all drags. It lies above all nodes and takes no mouse buttons,
        // so it stays out of the way of clicks.
        if (!FDragThumb) {
            FDragThumb = new QGraphicsPixmapItem(FDiagramContent);
            FDragThumb->setZValue(1e6);
            FDragThumb->setOpacity(0.7);
            FDragThumb->setAcceptedMouseButtons(Qt::NoButton);
        }
        QPixmap shot(ANode->boundingRect().size().toSize());
        shot.fill(Qt::transparent);
        {
            QPainter painter(&shot);
            // Drawn by the node itself after it was selected, so the picture shows its selection
            // frame.
            ANode->paint(&painter, nullptr, nullptr);
        }
        FDragThumb->setPixmap(shot);
        FDragThumb->hide();
    }
    if (ANode == FRootNode && (horizontalScrollBar()->isVisible() || verticalScrollBar()->isVisible()))
        viewport()->setCursor(Qt::OpenHandCursor);
}

// Expects surface coordinates, that is, without the zoom. The dragged node can be found as well;
// MoveNode then refuses the move onto itself.
TNode* TDiagramWorker::FindNodeMousePoint(const QPointF& ASurfacePoint) const
{
    for (TNode* node : AllNodes())
        if (QRectF(node->pos(), QSizeF(node->FWidth, node->FHeight)).contains(ASurfacePoint))
            return node;
    return nullptr;
}

void TDiagramWorker::NodeMouseMove(TNode* ANode, QGraphicsSceneMouseEvent* AEvent)
{
    if (FReadonly || !FDragging)
        return;
    // Dragging the root scrolls the map: a pointer moved 15 to the right lowers the scroll bar by
    // 15, so the map follows the hand.
    if (ANode == FRootNode) {
        const QPoint delta = AEvent->screenPos() - FMouseDownPoint;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
        FMouseDownPoint = AEvent->screenPos();
        return;
    }
    TNode* target = FindNodeMousePoint(FDiagramContent->mapFromScene(AEvent->scenePos()));
    for (TNode* node : FNodes)
        node->SetIsTarget(node == target);
    FDropTargetNode = target;
    const QPoint moved = AEvent->screenPos() - FMouseDownPoint;
    // The drag shows once the pointer has moved more than 10 pixels in either direction from the
    // press, and stays visible even if it comes back.
    if (FDragThumb && (FDragThumb->isVisible() || std::abs(moved.x()) > 10 || std::abs(moved.y()) > 10)) {
        viewport()->setCursor(Qt::DragMoveCursor);
        FDragThumb->setPos(FDiagramContent->mapFromScene(AEvent->scenePos()));
        FDragThumb->show();
        // Keeps the click time fresh during a drag, so that a release soon after the last movement
        // is not taken for a slow second click.
        FLastClickTime = Now();
    }
    CheckAutoScroll(mapFromScene(AEvent->scenePos()));
}

bool TDiagramWorker::IsDragThumbVisible() const { return FDragThumb && FDragThumb->isVisible(); }

bool TDiagramWorker::IsAutoScrolling() const { return FAutoScrollTimer && FAutoScrollTimer->isActive(); }

// Within 40 pixels of an edge the map scrolls by 20 per tick, as long as the scroll bar has room
// that way. In a viewport 600 high that means above 40 or below 560. The timer goes on scrolling
// while the pointer rests there.
void TDiagramWorker::CheckAutoScroll(const QPoint& AViewPoint)
{
    constexpr int KBand = 40, KStep = 20;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    QPoint step;
    if (v->isVisible()) {
        if (AViewPoint.y() > viewport()->height() - KBand && v->value() < v->maximum())
            step.setY(KStep);
        else if (AViewPoint.y() < KBand && v->value() > v->minimum())
            step.setY(-KStep);
    }
    if (h->isVisible()) {
        if (AViewPoint.x() > viewport()->width() - KBand && h->value() < h->maximum())
            step.setX(KStep);
        else if (AViewPoint.x() < KBand && h->value() > h->minimum())
            step.setX(-KStep);
    }
    FAutoScrollStep = step;
    if (step.isNull()) {
        StopAutoScroll();
        return;
    }
    if (!FAutoScrollTimer) {
        FAutoScrollTimer = new QTimer(this);
        FAutoScrollTimer->setInterval(10);
        connect(FAutoScrollTimer, &QTimer::timeout, this, [this] { AutoScrollTick(); });
    }
    if (!FAutoScrollTimer->isActive())
        FAutoScrollTimer->start();
}

// Runs every 10 ms. Scroll bars hold their value within range, so the limit is met exactly. A
// direction without a step counts as finished, and the timer stops when both are.
void TDiagramWorker::AutoScrollTick()
{
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setValue(h->value() + FAutoScrollStep.x());
    v->setValue(v->value() + FAutoScrollStep.y());
    const bool endX = FAutoScrollStep.x() == 0 || h->value() == (FAutoScrollStep.x() > 0 ? h->maximum() : h->minimum());
    const bool endY = FAutoScrollStep.y() == 0 || v->value() == (FAutoScrollStep.y() > 0 ? v->maximum() : v->minimum());
    if (endX && endY)
        StopAutoScroll();
}

void TDiagramWorker::StopAutoScroll()
{
    if (FAutoScrollTimer)
        FAutoScrollTimer->stop();
}

// Ends a drag in one of three ways: released over a node it becomes that node's last child,
// elsewhere it is sorted among its own siblings by height, and with little movement it was a
// click.
void TDiagramWorker::NodeMouseUp(TNode* ANode, QGraphicsSceneMouseEvent* AEvent)
{
    BackgroundMouseUp();
    if (!FDragging)
        return;
    StopAutoScroll();
    FDragging = false;
    if (FDragThumb)
        FDragThumb->hide();
    viewport()->unsetCursor();
    if (ANode != FRootNode) {
        if (TNode* target = FDropTargetNode) {
            ClearClipboard();
            MoveNode(ANode, target);
            target->SetIsTarget(false);
            FDropTargetNode = nullptr;
        } else if (TNode* parent = ANode->FParentNode) {
            // In surface coordinates, the ones the siblings' positions use, so zoom and scrolling
            // do not matter.
            const double pointerY = FDiagramContent->mapFromScene(AEvent->scenePos()).y();
            const QPoint moved = AEvent->screenPos() - FMouseDownPoint;
            // A plain click is no drop.
            if (std::abs(moved.x()) > 10 || std::abs(moved.y()) > 10) {
                const auto& items = parent->FItems;
                TNode* before = nullptr;
                // The first sibling whose top lies below the pointer is the one to stand before;
                // with none, the node goes to the end. Dragging B in A, B, C above A gives B, A,
                // C; below C it gives A, C, B.
                for (TNode* sibling : items)
                    if (sibling->y() > pointerY) {
                        before = sibling;
                        break;
                    }
                const auto at = std::find(items.begin(), items.end(), ANode);
                // The node stands there already: the sibling found is its next one, or it is last
                // and nothing lies below. Naming the node itself makes both cases below skip, so
                // the map is not marked as modified.
                if ((before && at + 1 != items.end() && *(at + 1) == before) || (!before && items.back() == ANode))
                    before = ANode;
                if (before && before != ANode) {
                    ReorderNode(ANode, before);
                } else if (!before) {
                    ClearClipboard();
                    // To the end of its own parent's children.
                    auto& list = parent->FItems;
                    list.erase(std::find(list.begin(), list.end(), ANode));
                    list.push_back(ANode);
                    parent->FIsModified = true;
                    ANode->FIsModified = true;
                    FIsModified = true;
                    LayoutNodes();
                }
            }
        }
    }
    CheckClickRename(ANode);
}

// Folders do not open. Disabling the map before the signal lets only one page opening or closing
// go out.
void TDiagramWorker::NodeDbClick(TNode* ANode)
{
    if (!FIsEnable || !ANode->IsPage())
        return;
    SetIsEnable(false);
    emit NodeDoubleClicked(ANode->FPageID);
}

void TDiagramWorker::BackgroundMouseDown(QGraphicsSceneMouseEvent* AEvent)
{
    AEvent->accept();
    if (FReadonly)
        return;
    FDragging = false;
    if (FDragThumb)
        FDragThumb->hide();
    FDiagramContent->setFocus();
    SelNone();
    // Panning starts only when a scroll bar is shown, that is, when there is something to scroll.
    if (AEvent->button() == Qt::LeftButton &&
        (horizontalScrollBar()->isVisible() || verticalScrollBar()->isVisible())) {
        viewport()->setCursor(Qt::ClosedHandCursor);
        FIsDraggingBackground = true;
        FMouseDownPoint = AEvent->screenPos();
    }
}

void TDiagramWorker::BackgroundMouseMove(QGraphicsSceneMouseEvent* AEvent)
{
    if (!FIsDraggingBackground)
        return;
    const QPoint delta = AEvent->screenPos() - FMouseDownPoint;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
    // Moves along with the pointer, so each event scrolls by the distance since the last one.
    FMouseDownPoint = AEvent->screenPos();
}

// NodeMouseUp calls this as well; without a running pan it leaves the cursor alone.
void TDiagramWorker::BackgroundMouseUp()
{
    if (!FIsDraggingBackground)
        return;
    FIsDraggingBackground = false;
    viewport()->unsetCursor();
}

} // namespace UMindMapContent
