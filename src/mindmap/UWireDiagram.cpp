/*
 * Turns a project's page tree into a tree of nodes, places them on a surface, draws them and lets
 * mouse and keyboard select, add and move them. A build copies the pages to be shown into nodes,
 * giving each its level, shape and size, and the layout pass then derives positions from those
 * sizes. Painting, hit testing and scrolling read the same stored bounds, so a change to the
 * tree's structure or to a level needs a new layout before they agree again. The worker holds the
 * state (nodes, selection, drop target, drag flag), and the surface widget inside it forwards
 * input there and paints from it.
 */
#include "mindmap/UWireDiagram.h"

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/USysUtils.h"
#include "mindmap/UNodeNavigation.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <cmath>

namespace UWireDiagram {

namespace {

QColor ToColor(TAlphaColor AColor) { return QColor::fromRgba(AColor); }

// Red, green and blue times 0.7, alpha kept.
TAlphaColor Darker(TAlphaColor AColor)
{
    // Each channel is cut out, scaled, rounded and shifted back by itself, so no channel carries
    // into its neighbour. For 0xFF2979D3 the parts 41, 121 and 211 become 29, 85 and 148, giving
    // 0xFF1D5594.
    const auto part = [AColor](int AShift) { return quint32(std::lround(((AColor >> AShift) & 0xFF) * 0.7)) << AShift; };
    return (AColor & 0xFF000000u) | part(16) | part(8) | part(0);
}

// CreateNode measures the title with this font and Paint draws with it; if the two differed,
// titles would no longer fit the widths computed for them.
QFont NodeFont(const TNodeStyle& AStyle)
{
    QFont font(AStyle.FontName);
    // Qt accepts only pixel sizes above zero, so a font size that rounds to 0 is raised to 1.
    font.setPixelSize(std::max(1, int(std::lround(AStyle.FontSize))));
    font.setBold(false);
    font.setItalic(false);
    return font;
}

// The shape's outline in the rectangle (corners by shape and level).
void AddShape(QPainterPath& APath, TNodeShapeKind AShape, int ALevel, const QRectF& ARect)
{
    // A radius of 0 makes addRoundedRect produce a plain rectangle, so one call serves both
    // shapes. The root gets 6, deeper levels 4.
    const double radius = AShape == TNodeShapeKind::skRoundRectangle ? (ALevel == 0 ? 6 : 4) : 0;
    APath.addRoundedRect(ARect, radius, radius);
}

} // namespace

// ---- style ---------------------------------------------------------------------------------

TNodeStyle::TNodeStyle() : FontName(QueryDefaultFontFamily()) { SetTheme(TWorkerTheme::wtBlue); }

void TNodeStyle::SetTheme(TWorkerTheme AValue)
{
    struct TRow {
        TAlphaColor Color, Color1, Stroke, Font;
    };
    // Rows are in the order of TWorkerTheme, which indexes them directly; a new theme needs its
    // row at the same position. The last row pairs dark fills with white text.
    static constexpr TRow rows[] = {
        {0xFFFFFFFF, 0xFFB7D8FA, 0xFF2979D3, 0xFF000000}, {0xFFFFFFFF, 0xFFBDEAA8, 0xFF59B52D, 0xFF000000},
        {0xFFFFFFFF, 0xFFFFEEAA, 0xFFB08D00, 0xFF000000}, {0xFFFFFFFF, 0xFFFED6C0, 0xFFE75303, 0xFF000000},
        {0xFFFFFFFF, 0xFFE4E4E4, 0xFF666666, 0xFF000000}, {0xFF999999, 0xFF444444, 0xFF000000, 0xFFFFFFFF}};
    FTheme = AValue;
    const TRow& row = rows[int(AValue)];
    Color = row.Color;
    Color1 = row.Color1;
    StrokeColor = row.Stroke;
    FontColor = row.Font;
}

// ---- node ----------------------------------------------------------------------------------

TNode::TNode(TNode* AParent, const QString& ATitle, TWireAbstractNode* APage)
    : FTitle(ATitle), FPage(APage), FParentNode(AParent)
{
}

// Climbs from ANode towards the root, which costs only the depth of ANode rather than a search of
// the branch. A null ANode yields false. MoveNode relies on this to avoid hanging a node below
// itself.
bool TNode::Holds(const TNode* ANode) const
{
    for (const TNode* n = ANode; n; n = n->FParentNode)
        if (n == this)
            return true;
    return false;
}

void TNode::Paint(QPainter& APainter, bool AFocused) const
{
    APainter.save();
    APainter.translate(FBounds.topLeft());
    const QRectF local(0, 0, FBounds.width(), FBounds.height());
    const double half = FStyle.StrokeThickness / 2.0;
    // A stroke is centred on its path, so the outline is drawn half a thickness inside the bounds.
    // With thickness 1, a node 100 wide has its outline from 0.5 to 99.5 and nothing spills
    // outside.
    const QRectF r = local.adjusted(half, half, -half, -half);
    QPen outline(ToColor(FStyle.StrokeColor), FStyle.StrokeThickness, FStyle.StrokeDash);
    // Only the two rectangle kinds have a filled body. skBottomLine gets just a line, and skNone
    // nothing but the title.
    if (FShapeKind == TNodeShapeKind::skRoundRectangle || FShapeKind == TNodeShapeKind::skRectangle) {
        QPainterPath path;
        AddShape(path, FShapeKind, FLevel, r);
        if (FStyle.IsGradient) {
            QLinearGradient gradient(r.topLeft(), r.bottomLeft());
            gradient.setColorAt(0, ToColor(FStyle.Color));
            gradient.setColorAt(1, ToColor(FStyle.Color1));
            APainter.fillPath(path, gradient);
        } else {
            // Without a gradient the flat fill is Color1, the colour at the gradient's bottom, not
            // Color.
            APainter.fillPath(path, ToColor(FStyle.Color1));
        }
        if (FStyle.StrokeThickness > 0)
            APainter.strokePath(path, outline);
    } else if (FShapeKind == TNodeShapeKind::skBottomLine && FStyle.StrokeThickness > 0) {
        APainter.setPen(outline);
        APainter.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));
    }
    APainter.setFont(NodeFont(FStyle));
    APainter.setPen(ToColor(FStyle.FontColor));
    APainter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, FTitle);
    // Zero stands for no frame. Selection takes precedence over being a drop target, and a
    // selected node turns grey while the surface lacks the keyboard focus.
    TAlphaColor state = 0;
    if (FSelected)
        state = AFocused ? Darker(FStyle.StrokeColor) : 0xFFA0A0A0;
    else if (FIsTarget)
        state = 0xFFFE4066;
    if (state) {
        QPainterPath path;
        // Shapes without a body still get a rectangular frame. The inset of 1 keeps the pen of
        // width 2 inside the bounds.
        AddShape(path, FShapeKind == TNodeShapeKind::skRoundRectangle ? FShapeKind : TNodeShapeKind::skRectangle,
                 FLevel, local.adjusted(1, 1, -1, -1));
        APainter.strokePath(path, QPen(ToColor(state), 2));
    }
    APainter.restore();
}

// ---- surface -------------------------------------------------------------------------------

TDiagramWorkerContent::TDiagramWorkerContent(TDiagramWorker* AWorker) : FWorker(AWorker)
{
    setObjectName(QStringLiteral("DiagramContent"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TDiagramWorkerContent::SetFill(TAlphaColor AValue)
{
    if (FFill == AValue)
        return;
    FFill = AValue;
    update();
}

void TDiagramWorkerContent::paintEvent(QPaintEvent* AEvent)
{
    QPainter painter(this);
    Paint(painter, AEvent->rect());
}

// Links are drawn before the nodes so that nodes cover the line ends. Nodes outside AClip are
// skipped, but links are drawn for the whole tree, since a link can cross the clip while both of
// its nodes lie outside it.
void TDiagramWorkerContent::Paint(QPainter& APainter, const QRectF& AClip) const
{
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing, true);
    APainter.setRenderHint(QPainter::TextAntialiasing, true);
    {
        // The fill replaces what the target holds, so a transparent fill stays transparent.
        const QPainter::CompositionMode mode = APainter.compositionMode();
        APainter.setCompositionMode(QPainter::CompositionMode_Source);
        APainter.fillRect(AClip, ToColor(FFill));
        APainter.setCompositionMode(mode);
    }
    if (FWorker->FRootNode) {
        PaintLinks(APainter, FWorker->FRootNode);
        const bool focused = hasFocus();
        for (const auto& node : FWorker->FNodes)
            if (node->FBounds.intersects(AClip))
                node->Paint(APainter, focused);
    }
    APainter.restore();
}

// Draws the links from ANode to its children and recurses into each child. Bounds must already be
// laid out, as the link ends are computed from them.
void TDiagramWorkerContent::PaintLinks(QPainter& APainter, const TNode* ANode) const
{
    const TDiagramMode mode = FWorker->FMode;
    for (const TNode* child : ANode->FItems) {
        const double half = ANode->FStyle.StrokeThickness / 2.0;
        QPen pen(ToColor(ANode->FStyle.StrokeColor), 1);
        APainter.setPen(pen);
        // drawPath also fills with the current brush, and the circle of an earlier link leaves one
        // set; without this reset the area enclosed by the next path would be filled.
        APainter.setBrush(Qt::NoBrush);
        QPainterPath path;
        QRectF circle;
        if (mode == TDiagramMode::dmMindMap) {
            const double sy = ANode->FShapeKind == TNodeShapeKind::skBottomLine ? std::round(ANode->Height())
                                                                               : std::round(ANode->Height() / 2);
            const double ey = child->FShapeKind == TNodeShapeKind::skBottomLine ? std::round(child->Height())
                                                                               : std::round(child->Height() / 2);
            // The link leaves the parent's right edge, runs 20 straight, curves to the child's
            // height and ends with 6 straight. For skBottomLine nodes it joins at the bottom line
            // instead of at half height. Siblings share the first stretch, so their circles
            // coincide.
            const QPointF start = ANode->FBounds.topLeft() + QPointF(ANode->Width(), sy) - QPointF(half, half);
            const QPointF end = child->FBounds.topLeft() + QPointF(0, ey) - QPointF(half, half);
            path.moveTo(start);
            path.lineTo(start.x() + 20, start.y());
            path.quadTo(QPointF(start.x() + 20, end.y()), QPointF(end.x() - 6, end.y()));
            path.lineTo(end);
            circle = QRectF(start.x() + 20 - 3, start.y() - 3, 6, 6);
        } else {
            // The elbow drops from a point 18 right of the parent's left edge to the child's
            // middle, then runs to the child's left edge.
            const QPointF start = ANode->FBounds.topLeft() + QPointF(18, std::round(ANode->Height())) - QPointF(half, half);
            const QPointF end = child->FBounds.topLeft() + QPointF(0, std::round(child->Height() / 2)) - QPointF(half, half);
            path.moveTo(start);
            path.lineTo(start.x(), end.y());
            path.lineTo(end);
            circle = QRectF(start.x() - 3, start.y(), 6, 6);
        }
        APainter.drawPath(path);
        // Drawn after the path, so the filled circle hides the stretch of line beneath it.
        APainter.setBrush(ToColor(FLinkCirclePointFill));
        APainter.drawEllipse(circle);
        PaintLinks(APainter, child);
    }
}

void TDiagramWorkerContent::mousePressEvent(QMouseEvent* AEvent)
{
    if (FWorker->FReadonly || AEvent->button() != Qt::LeftButton)
        return;
    TNode* node = FWorker->NodeAt(AEvent->position());
    setFocus(Qt::MouseFocusReason);
    if (!node) {
        FWorker->SelNone();
        return;
    }
    FWorker->SetSel(node);
    // The drag starts at the press, without a minimum distance. A plain click still moves nothing,
    // because only a mouse move sets a drop target, and a target equal to the dragged node is
    // rejected by MoveNode.
    FWorker->FDragging = true;
    FWorker->FMouseDownPoint = AEvent->position();
    FWorker->SetDropTarget(nullptr);
    if (node != FWorker->FRootNode)
        setCursor(Qt::DragMoveCursor);
}

void TDiagramWorkerContent::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (FWorker->FReadonly || !FWorker->FDragging)
        return;
    TNode* sel = FWorker->SelNode();
    // Dragging the root pans the view sideways instead of moving a node. Positions are relative to
    // the surface, which shifts with the scroll bar: a pointer 30 to the left scrolls by 30, after
    // which the grabbed point is under it again. FMouseDownPoint therefore stays unchanged during
    // the drag.
    if (sel == FWorker->FRootNode) {
        QScrollBar* bar = FWorker->horizontalScrollBar();
        bar->setValue(bar->value() - int(AEvent->position().x() - FWorker->FMouseDownPoint.x()));
        return;
    }
    FWorker->SetDropTarget(FWorker->NodeAt(AEvent->position()));
}

void TDiagramWorkerContent::mouseReleaseEvent(QMouseEvent* AEvent)
{
    Q_UNUSED(AEvent);
    if (FWorker->FReadonly || !FWorker->FDragging)
        return;
    FWorker->FDragging = false;
    unsetCursor();
    // The target is read before SetDropTarget clears it along with its highlight.
    TNode* target = FWorker->FDropTargetNode;
    FWorker->SetDropTarget(nullptr);
    if (target && FWorker->SelNode())
        FWorker->MoveNode(FWorker->SelNode(), target);
}

void TDiagramWorkerContent::keyPressEvent(QKeyEvent* AEvent)
{
    // Keys on the numeric pad carry KeypadModifier. Without masking it, Ctrl with the pad's Enter
    // would not equal ControlModifier and would add a sibling instead of a child.
    const Qt::KeyboardModifiers mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    switch (AEvent->key()) {
    case Qt::Key_Insert:
        FWorker->NewChildNode();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::ControlModifier)
            FWorker->NewChildNode();
        else
            FWorker->NewSiblingNode();
        break;
    case Qt::Key_Left:
        FWorker->SelParentdNode();
        break;
    case Qt::Key_Right:
        FWorker->SelChildNode();
        break;
    case Qt::Key_Up:
        FWorker->SelBilingPriorNode();
        break;
    case Qt::Key_Down:
        FWorker->SelBilingNextNode();
        break;
    case Qt::Key_Home:
        FWorker->SelBilingFirstNode();
        break;
    case Qt::Key_End:
        FWorker->SelBilingLastNode();
        break;
    default:
        // Keys not handled here go to the base class, and the early return skips accept() so that
        // they can still reach a parent widget.
        QWidget::keyPressEvent(AEvent);
        return;
    }
    AEvent->accept();
}

// ---- worker --------------------------------------------------------------------------------

TDiagramWorker::TDiagramWorker(QWidget* AOwner) : QScrollArea(AOwner)
{
    setObjectName(QStringLiteral("DiagramWorker"));
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    // The surface keeps the size LayoutNodes gives it rather than being stretched to the viewport.
    setWidgetResizable(false);
    FDiagramContent = new TDiagramWorkerContent(this);
    FDiagramContent->resize(1, 1);
    setWidget(FDiagramContent);
    FSelFrame = new TSelectFrame(FDiagramContent);
    FSelFrame->hide();
}

TDiagramWorker::~TDiagramWorker() = default;

// Drops every plain pointer into the node list before the nodes themselves are destroyed, and ends
// a drag in progress, whose next mouse event would otherwise use them.
void TDiagramWorker::ClearNodes()
{
    FSelNodeItems.clear();
    FDropTargetNode = nullptr;
    FDragging = false;
    FRootNode = nullptr;
    FNodes.clear();
}

void TDiagramWorker::BuildFromProject(bool IsShowHideNode, bool IsSelectedNode)
{
    FIsShowHideNode = IsShowHideNode;
    ClearNodes();
    if (!FEntryPage) {
        FDiagramContent->resize(1, 1);
        Repaint();
        return;
    }
    FDiagramContent->setUpdatesEnabled(false);
    // Counts all pages below a node, hidden and deleted ones included, so the gap derived from the
    // count does not depend on the filter below. An entry page with two children, one of which has
    // three, gives 1 + 5 = 6.
    std::function<int(const TWireAbstractNode*)> count = [&count](const TWireAbstractNode* ANode) {
        int n = 0;
        for (const TWireAbstractNode* child : ANode->NodeItems())
            n += 1 + count(child);
        return n;
    };
    FAllPageCount = 1 + count(FEntryPage);
    const TWireAbstractDocument* doc = FEntryPage->GetDocument();
    const bool team = doc && doc->IsTeamProjectType();
    // In team projects deleted pages are left out whatever the flags say. Either flag brings in
    // pages that are marked as not shown.
    const auto shown = [&](const TWireAbstractNode* N) {
        return (!team || !N->IsDeleted()) && (IsSelectedNode || IsShowHideNode || N->IsShowNode());
    };
    // A page that is not shown drops its whole branch. If that is the entry page itself, there is
    // no root and the layout shrinks the surface to 1 by 1. Parents are created before their
    // children because a child's level is taken from its parent.
    std::function<void(TNode*, TWireAbstractNode*)> add = [&](TNode* AParent, TWireAbstractNode* N) {
        if (!shown(N))
            return;
        TNode* node = CreateNode(AParent, N->TitleWithIndex(), N);
        for (TWireAbstractNode* child : N->NodeItems())
            add(node, child);
    };
    add(nullptr, FEntryPage);
    LayoutNodes();
    FDiagramContent->setUpdatesEnabled(true);
    Repaint();
}

TNode* TDiagramWorker::CreateNode(TNode* AParent, const QString& ATitle, TWireAbstractNode* APage)
{
    std::unique_ptr<TNode> made = AParent ? std::make_unique<TNode>(AParent, ATitle, APage)
                                          : std::make_unique<TRootNode>(nullptr, ATitle, APage);
    TNode* node = made.get();
    // Moving the unique_ptr does not move the node, so the plain pointers in the tree stay valid
    // when this vector grows.
    FNodes.push_back(std::move(made));
    if (AParent)
        AParent->FItems.push_back(node);
    else
        FRootNode = node;
    // A new node starts blue whatever FTheme holds. AddTitledNode applies FTheme afterwards; after
    // a build, another theme takes effect through SetTheme.
    node->FStyle.SetTheme(TWorkerTheme::wtBlue);
    UpdateNodeLevel(node);
    // Halves go to the even neighbour (the default rounding mode).
    const double width = std::nearbyint(QFontMetricsF(NodeFont(node->FStyle)).horizontalAdvance(ATitle)) + 20;
    // The extra 20 leaves about 10 on each side of the centred title. An advance of 61.5 rounds to
    // 62 and gives a width of 82. The position is left to LayoutNodes.
    node->FBounds.setWidth(width);
    return node;
}

// In the mind map levels 0 to 2 use the table and deeper ones are 16 high. ALevel must not be
// negative, as it is used as an index.
float TDiagramWorker::GetNodeHeight(TDiagramMode AMode, int ALevel)
{
    if (AMode == TDiagramMode::dmTreeView)
        return ALevel == 0 ? 30 : 18;
    static constexpr float heights[] = {40, 28, 20};
    return ALevel < 3 ? heights[ALevel] : 16;
}

// Larger trees are packed more tightly, by 2 per step. With 120 pages the step is 2, so the gap is
// 12 - 4 = 8 in the mind map and 4 in the tree.
float TDiagramWorker::GetNodeVertGap(TDiagramMode AMode, int AAllPageCount)
{
    const int step = AAllPageCount <= 50 ? 0 : AAllPageCount <= 100 ? 1 : AAllPageCount <= 200 ? 2 : 3;
    return (AMode == TDiagramMode::dmMindMap ? 12 : 8) - 2 * step;
}

// The parent's level must already be right, so a branch has to be updated from its top down.
// Height and shape follow from level and mode, which is why a layout has to come after a level
// change.
void TDiagramWorker::UpdateNodeLevel(TNode* ANode)
{
    ANode->FLevel = ANode->FParentNode ? ANode->FParentNode->FLevel + 1 : 0;
    ANode->FBounds.setHeight(GetNodeHeight(FMode, ANode->FLevel));
    if (FMode == TDiagramMode::dmMindMap) {
        if (ANode->FLevel < 3) {
            ANode->FShapeKind = TNodeShapeKind::skRoundRectangle;
            ANode->FStyle.IsGradient = true;
        } else {
            ANode->FShapeKind = TNodeShapeKind::skBottomLine;
        }
    } else {
        ANode->FShapeKind = FNodeShapeKind;
    }
}

// Adds up the heights of the leaves below ANode with a gap between each two; inner nodes add
// nothing themselves. Three leaves of 28 with a gap of 12 give 84 + 24 = 108. A node without
// children adds up to 0 and so gets its own height.
float TDiagramWorker::MeasureBranch(TNode* ANode)
{
    float sum = 0;
    bool first = true;
    const float gap = NodeVertGap();
    std::function<void(TNode*)> measure = [&](TNode* AParent) {
        for (size_t i = 0; i < AParent->FItems.size(); ++i) {
            TNode* child = AParent->FItems[i];
            if (!child->FItems.empty()) {
                measure(child);
                continue;
            }
            sum += float(child->Height());
            // The first leaf met in depth-first order is reached through index 0 at each level, so
            // only that one goes without a gap.
            if (i == 0 && first)
                first = false;
            else
                sum += gap;
        }
    };
    measure(ANode);
    ANode->FScope = std::max(sum, float(ANode->Height()));
    return ANode->FScope;
}

// AY0 is the top of the band for the next child. Each child is placed inside a band as high as its
// measured branch, and AMax collects the largest right and bottom edges. AParent must already be
// in place.
void TDiagramWorker::LayoutMindMap(TNode* AParent, float& AY0, QPointF& AMax)
{
    const float gap = NodeVertGap();
    for (TNode* child : AParent->FItems) {
        // Columns are twice as far apart below levels 0 to 2: 104 against 52 with the default gap.
        const double x = AParent->X() + AParent->Width() + (AParent->FLevel < 3 ? 2 * FNodeJointGap : FNodeJointGap);
        const float S = MeasureBranch(child);
        double y;
        // An only child is lined up with the point where the parent's link starts, which keeps the
        // link straight. A parent at y 2040 and 28 high has its anchor at 2054, so a child 20 high
        // goes to 2044.
        if (AParent->FItems.size() == 1) {
            const double anchor = AParent->FShapeKind == TNodeShapeKind::skBottomLine
                                      ? AParent->Y() + AParent->Height()
                                      : AParent->Y() + AParent->Height() / 2;
            y = child->FShapeKind == TNodeShapeKind::skBottomLine ? std::round(anchor - child->Height())
                                                                  : std::round(anchor - child->Height() / 2);
        } else {
            // Centres the child in its band: with S 108, height 28 and AY0 2000 it lands at 2040,
            // and with a gap of 12 the next band starts at 2120.
            y = std::round((S - child->Height()) / 2) + AY0;
        }
        child->FBounds.moveTo(x, y);
        AMax.setX(std::max(AMax.x(), child->FBounds.right()));
        AMax.setY(std::max(AMax.y(), child->FBounds.bottom()));
        // The recursion advances a copy, because the child's descendants share its band; AY0
        // itself moves on once, by the whole band.
        float y0 = AY0;
        LayoutMindMap(child, y0, AMax);
        AY0 += S + gap;
    }
}

// Gives each node a row of its own in depth-first order. AY is shared through the recursion, so a
// child's branch pushes the next sibling down.
void TDiagramWorker::LayoutTreeView(TNode* AParent, float& AY, QPointF& AMax)
{
    const float gap = NodeVertGap();
    for (TNode* child : AParent->FItems) {
        // The 18 matches the offset at which PaintLinks drops the vertical line, so the remaining
        // 40 or 20 is the length of the horizontal stretch.
        child->FBounds.moveTo(AParent->X() + 18 + (AParent->FLevel < 3 ? 40 : 20), AY);
        AY += float(child->Height()) + gap;
        AMax.setX(std::max(AMax.x(), child->FBounds.right()));
        AMax.setY(std::max(AMax.y(), child->FBounds.bottom()));
        LayoutTreeView(child, AY, AMax);
    }
}

void TDiagramWorker::LayoutNodes()
{
    if (!FRootNode) {
        FDiagramContent->resize(1, 1);
        return;
    }
    QPointF max = FRootNode->FBounds.bottomRight();
    if (FMode == TDiagramMode::dmMindMap) {
        // Centres the root beside its branch. MeasureBranch returns at least the root's height, so
        // the root does not rise above the padding: 108 measured and a root of 40 give 34 plus the
        // padding. The root is moved first because its children's positions start from it.
        const double y = (MeasureBranch(FRootNode) - FRootNode->Height()) / 2 + FInnerPadding;
        FRootNode->FBounds.moveTo(FInnerPadding, y);
        max = FRootNode->FBounds.bottomRight();
        float y0 = FInnerPadding;
        LayoutMindMap(FRootNode, y0, max);
    } else {
        FRootNode->FBounds.moveTo(FInnerPadding, FInnerPadding);
        max = FRootNode->FBounds.bottomRight();
        float y = FInnerPadding + float(FRootNode->Height()) + NodeVertGap();
        LayoutTreeView(FRootNode, y, max);
    }
    // The surface takes the padding on both sides of the largest edges.
    FDiagramContent->resize(int(std::ceil(2 * FInnerPadding + max.x())), int(std::ceil(2 * FInnerPadding + max.y())));
    FDiagramContent->update();
}

// Themes change colours only, while sizes come from font, level and mode, so a repaint is enough.
void TDiagramWorker::SetTheme(TWorkerTheme AValue)
{
    FTheme = AValue;
    for (const auto& node : FNodes)
        node->FStyle.SetTheme(AValue);
    Repaint();
}

void TDiagramWorker::EnumItems(TNode* ANode, const std::function<void(TNode*)>& AProc,
                               const std::function<void(TNode*)>& AProc2)
{
    if (!ANode)
        return;
    if (AProc)
        AProc(ANode);
    if (AProc2)
        AProc2(ANode);
    // Iterates over a copy, taken after the callbacks ran on ANode, so a callback on a child may
    // change ANode's list without breaking the loop.
    const std::vector<TNode*> items = ANode->FItems;
    for (TNode* child : items)
        EnumItems(child, AProc, AProc2);
}

std::vector<TNode*> TDiagramWorker::AllNodes() const
{
    std::vector<TNode*> all;
    std::function<void(TNode*)> walk = [&](TNode* ANode) {
        all.push_back(ANode);
        for (TNode* child : ANode->FItems)
            walk(child);
    };
    if (FRootNode)
        walk(FRootNode);
    return all;
}

TNode* TDiagramWorker::NodeAt(const QPointF& APoint) const
{
    for (TNode* node : AllNodes())
        if (node->FBounds.contains(APoint))
            return node;
    return nullptr;
}

void TDiagramWorker::Repaint() { FDiagramContent->update(); }

// FSelected on the nodes mirrors FSelNodeItems, and both must change together: painting reads the
// flag, commands read the list. Null just clears the selection.
void TDiagramWorker::SetSel(TNode* ANode)
{
    for (TNode* node : FSelNodeItems)
        node->FSelected = false;
    FSelNodeItems.clear();
    if (ANode) {
        ANode->FSelected = true;
        FSelNodeItems.push_back(ANode);
        FDiagramContent->setFocus();
        // The margins are half the node's size plus 20 around its centre, so the whole node comes
        // into view, not just its middle. A node of 100 by 28 uses 70 and 34.
        ensureVisible(int(ANode->FBounds.center().x()), int(ANode->FBounds.center().y()),
                      int(ANode->Width() / 2) + 20, int(ANode->Height() / 2) + 20);
    }
    Repaint();
}

// Old flags need no clearing, since all nodes become selected anyway. With more than one node
// selected SelNode returns null, so the commands that work on a single node do nothing.
void TDiagramWorker::SelAll()
{
    FSelNodeItems = AllNodes();
    for (TNode* node : FSelNodeItems)
        node->FSelected = true;
    Repaint();
}

void TDiagramWorker::SelNone() { SetSel(nullptr); }

void TDiagramWorker::SetDropTarget(TNode* ANode)
{
    // Rewriting the flag on all nodes keeps at most one target marked; null removes the mark.
    for (const auto& node : FNodes)
        node->FIsTarget = node.get() == ANode;
    FDropTargetNode = ANode;
    Repaint();
}

void TDiagramWorker::MoveNode(TNode* ANode, TNode* ATarget)
{
    // A target inside the moved branch would close a loop that the recursive walks could not
    // leave, and the root has no parent to be taken from.
    if (ANode->Holds(ATarget) || !ANode->FParentNode)
        return;
    auto& siblings = ANode->FParentNode->FItems;
    // Only the tree's plain pointers change; ownership stays with FNodes. A node dropped on its
    // current parent ends up last among its siblings.
    siblings.erase(std::find(siblings.begin(), siblings.end(), ANode));
    ATarget->FItems.push_back(ANode);
    ANode->FParentNode = ATarget;
    // EnumItems visits a parent before its children, the order UpdateNodeLevel needs.
    EnumItems(ANode, [this](TNode* N) { UpdateNodeLevel(N); });
    LayoutNodes();
}

// Nodes added by hand have no page behind them, so Page() is null for them. They are appended
// after the parent's existing children.
void TDiagramWorker::AddTitledNode(TNode* AParent)
{
    TNode* node = CreateNode(AParent, QStringLiteral("New Node"), nullptr);
    node->FStyle.SetTheme(FTheme);
    SetSel(node);
    LayoutNodes();
}

void TDiagramWorker::NewChildNode()
{
    if (TNode* sel = SelNode())
        AddTitledNode(sel);
}

void TDiagramWorker::NewSiblingNode()
{
    // The root gets no sibling, which keeps the diagram at a single root. The new node goes to the
    // end of the row, not directly after the selected one.
    if (TNode* sel = SelNode(); sel && sel->FParentNode)
        AddTitledNode(sel->FParentNode);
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
    // The helper accepts a null node, so no selection, a multiple selection, the root and the
    // first sibling all leave the selection as it is.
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
    // For the root, which has no parent, the helper returns null and the selection stays.
    if (TNode* next = UNodeNavigation::EndSibling(SelNode(), true))
        SetSel(next);
}

} // namespace UWireDiagram
