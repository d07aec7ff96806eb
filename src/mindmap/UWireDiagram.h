#pragma once
// The page-tree diagram: a read-mostly drawing of the project's page tree below an entry
// node, either as a mind map (root at the left, children in columns to the right, curved
// links) or as an indented tree (elbow links), coloured by one of six themes. The export
// dialog previews it and saves it as a picture. It never writes to the project.
#include <QPointer>
#include <QRectF>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Tavren/UWireTypes.h"

class QPainter;
class TProjectManager;
class TWireAbstractNode;

namespace UWireDiagram {

enum class TDiagramMode { dmTreeView, dmMindMap };
// The same values as the mind map's enumerations.
enum class TNodeShapeKind { skNone, skBottomLine, skRoundRectangle, skRectangle };
enum class TWorkerTheme { wtBlue, wtGreen, wtYellow, wtRed, wtGrey, wtBlack };

class TNodeStyle {
public:
    TNodeStyle();
    TWorkerTheme Theme() const { return FTheme; }
    void SetTheme(TWorkerTheme AValue);

    bool IsGradient = true;
    TAlphaColor Color = 0;
    TAlphaColor Color1 = 0;
    TAlphaColor StrokeColor = 0;
    quint32 StrokeThickness = 1;
    Qt::PenStyle StrokeDash = Qt::SolidLine;
    bool BorderVisible = true;
    TAlphaColor FontColor = 0;
    float FontSize = 12;
    QString FontName;

private:
    TWorkerTheme FTheme = TWorkerTheme::wtBlue;
};

class TDiagramWorker;

// One page or folder of the diagram. Geometry is in the drawing surface's coordinates.
class TNode {
public:
    TNode(TNode* AParent, const QString& ATitle, TWireAbstractNode* APage);
    virtual ~TNode() = default;
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;

    const QString& Title() const { return FTitle; }
    TWireAbstractNode* Page() const { return FPage; }
    TNode* ParentNode() const { return FParentNode; }
    const std::vector<TNode*>& Items() const { return FItems; }
    int Level() const { return FLevel; }
    bool IsMainLevel() const { return FLevel < 3; }
    TNodeShapeKind ShapeKind() const { return FShapeKind; }
    TNodeStyle& Style() { return FStyle; }
    const TNodeStyle& Style() const { return FStyle; }
    bool Selected() const { return FSelected; }
    bool IsTarget() const { return FIsTarget; }
    float Scope() const { return FScope; }
    QRectF Bounds() const { return FBounds; }
    double X() const { return FBounds.x(); }
    double Y() const { return FBounds.y(); }
    double Width() const { return FBounds.width(); }
    double Height() const { return FBounds.height(); }
    // Whether ANode is this node or lies in its branch.
    bool Holds(const TNode* ANode) const;

    void Paint(QPainter& APainter, bool AFocused) const;

private:
    friend class TDiagramWorker;
    friend class TDiagramWorkerContent;
    QString FTitle;
    float FScope = 0;
    int FCount = 0;
    int FAvailableCount = 0;
    TWireAbstractNode* FPage;
    std::vector<TNode*> FItems;
    TNodeShapeKind FShapeKind = TNodeShapeKind::skRoundRectangle;
    int FLevel = 0;
    bool FSelected = false;
    TNode* FParentNode;
    bool FIsTarget = false;
    TNodeStyle FStyle;
    QRectF FBounds;
};

class TRootNode : public TNode {
public:
    using TNode::TNode;
};

// The drawing surface: white, with the links under the nodes. Paint draws any part of it
// into any painter, so a picture of it is made tile by tile.
class TDiagramWorkerContent : public QWidget {
    Q_OBJECT
public:
    explicit TDiagramWorkerContent(TDiagramWorker* AWorker);
    TAlphaColor Fill() const { return FFill; }
    void SetFill(TAlphaColor AValue);
    void Paint(QPainter& APainter, const QRectF& AClip) const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void PaintLinks(QPainter& APainter, const TNode* ANode) const;
    TAlphaColor FFill = 0xFFFFFFFF;
    TAlphaColor FLinkCirclePointFill = 0xFFFFFFFF;
    TDiagramWorker* FWorker;
};

// The rectangle that would frame a rubber-band selection; made hidden and never shown.
class TSelectFrame : public QWidget {
public:
    using QWidget::QWidget;
};

class TDiagramWorker : public QScrollArea {
    Q_OBJECT
public:
    explicit TDiagramWorker(QWidget* AOwner = nullptr);
    ~TDiagramWorker() override;

    TDiagramMode Mode() const { return FMode; }
    // Stored only: the next build uses it.
    void SetMode(TDiagramMode AValue) { FMode = AValue; }
    TDiagramWorkerContent* DiagramContent() const { return FDiagramContent; }
    TProjectManager* Project() const { return FProjectManager; }
    void SetProject(TProjectManager* AValue) { FProjectManager = AValue; }
    float InnerPadding() const { return FInnerPadding; }
    void SetInnerPadding(float AValue) { FInnerPadding = AValue; }
    TNodeShapeKind NodeShapeKind() const { return FNodeShapeKind; }
    void SetNodeShapeKind(TNodeShapeKind AValue) { FNodeShapeKind = AValue; }
    float NodeHoriGap() const { return FNodeJointGap; }
    void SetNodeHoriGap(float AValue) { FNodeJointGap = AValue; }
    TWireAbstractNode* EntryPage() const { return FEntryPage; }
    void SetEntryPage(TWireAbstractNode* AValue) { FEntryPage = AValue; }
    int AllPageCount() const { return FAllPageCount; }
    TWorkerTheme Theme() const { return FTheme; }
    void SetTheme(TWorkerTheme AValue);
    bool Readonly() const { return FReadonly; }
    void SetReadonly(bool AValue) { FReadonly = AValue; }
    TNode* RootNode() const { return FRootNode; }
    const std::vector<TNode*>& SelNodeItems() const { return FSelNodeItems; }
    TNode* SelNode() const { return FSelNodeItems.size() == 1 ? FSelNodeItems.front() : nullptr; }
    bool Dragging() const { return FDragging; }
    TNode* DropTargetNode() const { return FDropTargetNode; }

    void BuildFromProject(bool IsShowHideNode, bool IsSelectedNode);
    void LayoutNodes();
    // Calls AProc, then AProc2 (each when given) for ANode, then for its branch in order.
    void EnumItems(TNode* ANode, const std::function<void(TNode*)>& AProc,
                   const std::function<void(TNode*)>& AProc2 = nullptr);
    // Nothing: the export dialog writes the picture itself.
    void CreateBitmap(const QString& AFileName) { Q_UNUSED(AFileName); }
    // All nodes, depth first.
    std::vector<TNode*> AllNodes() const;
    // The node whose bounds hold the surface point, depth first; none when there is none.
    TNode* NodeAt(const QPointF& APoint) const;

    // Selection and keys.
    void SetSel(TNode* ANode);
    void SelAll();
    void SelNone();
    void NewChildNode();
    void NewSiblingNode();
    void SelParentdNode();
    void SelChildNode();
    void SelBilingPriorNode();
    void SelBilingNextNode();
    void SelBilingFirstNode();
    void SelBilingLastNode();

    // Rules of the two arrangements.
    static float GetNodeHeight(TDiagramMode AMode, int ALevel);
    static float GetNodeVertGap(TDiagramMode AMode, int AAllPageCount);
    float NodeVertGap() const { return GetNodeVertGap(FMode, FAllPageCount); }
    float MeasureBranch(TNode* ANode);

private:
    friend class TDiagramWorkerContent;
    TNode* CreateNode(TNode* AParent, const QString& ATitle, TWireAbstractNode* APage);
    void ClearNodes();
    void UpdateNodeLevel(TNode* ANode);
    void LayoutMindMap(TNode* AParent, float& AY0, QPointF& AMax);
    void LayoutTreeView(TNode* AParent, float& AY, QPointF& AMax);
    void AddTitledNode(TNode* AParent);
    void SetDropTarget(TNode* ANode);
    void MoveNode(TNode* ANode, TNode* ATarget);
    void Repaint();

    TDiagramMode FMode = TDiagramMode::dmMindMap;
    TDiagramWorkerContent* FDiagramContent = nullptr;
    TProjectManager* FProjectManager = nullptr;
    float FInnerPadding = 2000;
    TNodeShapeKind FNodeShapeKind = TNodeShapeKind::skRoundRectangle;
    float FNodeJointGap = 52;
    TSelectFrame* FSelFrame = nullptr;
    std::vector<TNode*> FSelNodeItems;
    TNode* FRootNode = nullptr;
    bool FDragging = false;
    TNode* FDropTargetNode = nullptr;
    QPointF FMouseDownPoint;
    TWireAbstractNode* FEntryPage = nullptr;
    int FAllPageCount = 0;
    TWorkerTheme FTheme = TWorkerTheme::wtBlue;
    bool FReadonly = false;
    bool FIsShowHideNode = false;
    // The surface owns the nodes; the tree above holds plain pointers into this list.
    std::vector<std::unique_ptr<TNode>> FNodes;
};

} // namespace UWireDiagram
