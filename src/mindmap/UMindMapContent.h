#pragma once
// The editable mind map of the page tree: node items on one drawing surface in a
// scrolling, zooming view. Every edit stays in the map (the presenter writes it back into
// the project when the map closes).
#include <QDateTime>
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "mindmap/UMindMapTypes.h"

class QLineEdit;
class QMenu;
class QTimer;
class TProjectManager;

namespace UMindMapContent {

// The mind map's own names stand before any global one of the same name.
using UMindMapTypes::TMindMapAction;
using UMindMapTypes::TMindMapSettingParams;
using UMindMapTypes::TNodeShapeKind;
using UMindMapTypes::TNodeStyle;
using UMindMapTypes::TWorkerTheme;

// What a recycle-bin tile carries when it is dragged onto a node: the page's ID.
inline constexpr const char* KTrashPageMime = "application/x-wirefold-trash-page";

class TDiagramWorker;

class TNode : public QGraphicsObject {
    Q_OBJECT
public:
    TNode(TDiagramWorker* AWorker, TNode* AParentNode);
    ~TNode() override;

    QRectF boundingRect() const override { return QRectF(0, 0, FWidth, FHeight); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& AValue);
    float Scope() const { return FScope; }
    const std::vector<TNode*>& Items() const { return FItems; }
    TNodeShapeKind ShapeKind() const { return FShapeKind; }
    void SetShapeKind(TNodeShapeKind AValue);
    int Level() const { return FLevel; }
    bool IsMainLevel() const { return FLevel < 3; }
    bool IsPage() const { return FNodeDataType == TNodeDataType::ndtPageData; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    bool IsTarget() const { return FIsTarget; }
    void SetIsTarget(bool AValue);
    TNode* ParentNode() const { return FParentNode; }
    TNodeStyle& Style() { return FStyle; }
    const TNodeStyle& Style() const { return FStyle; }
    // Takes the colours, gradient, stroke and font of AStyle (not its background).
    void AssignStyle(const TNodeStyle& AStyle);
    bool IsSourceNode() const { return FIsSourceNode; }
    void SetIsSourceNode(bool AValue) { FIsSourceNode = AValue; }
    bool IsModified() const { return FIsModified; }
    void SetIsModified(bool AValue) { FIsModified = AValue; }
    bool IsEditTitle() const { return FIsEditTitle; }
    void SetIsEditTitle(bool AValue);
    bool IsCutStatus() const { return FIsCutStatus; }
    void SetIsCutStatus(bool AValue);
    const QString& PageID() const { return FPageID; }
    void SetPageID(const QString& AValue) { FPageID = AValue; }
    TNodeDataType NodeDataType() const { return FNodeDataType; }
    void SetNodeDataType(TNodeDataType AValue) { FNodeDataType = AValue; }
    TWireAbstractNode* Page() const { return FPage; }
    // Binds the project node; it takes the node's title when they differ.
    void SetPage(TWireAbstractNode* AValue);
    bool ChildIsSourceNode() const;
    // Whether ANode is this node or lies in its branch.
    bool Holds(const TNode* ANode) const;
    QLineEdit* TitleEditor() const { return FEdit; }
    // The selection outline's colour: the page outline darkened by 0.3.
    TAlphaColor SelStrokeColor() const { return FSelStrokeColor; }
    // Deep copy of the branch: same titles, types and page IDs, no source nodes.
    TNode* Clone(TNode* AParentNode) const;
    // Ends title editing with AText (a refused title raises RenameRefused).
    void ApplyTitleEdit(const QString& AText);
    void CancelTitleEdit();

signals:
    void Renamed();
    void RenameRefused(TNode*);
    void TrashDragged(TNode*, const QString&);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* AEvent) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* AEvent) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* AEvent) override;
    void dropEvent(QGraphicsSceneDragDropEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    friend class TDiagramWorker;
    friend class TDiagramWorkerContent;
    void UpdateWidth();
    void ShowTitleEditor(bool AShow);
    void PlaceTitleEditor();

    QString FTitle;
    float FScope = 0;
    int FCount = 0;
    int FAvailableCount = 0;
    std::vector<TNode*> FItems;
    TNodeShapeKind FShapeKind = TNodeShapeKind::skRoundRectangle;
    TAlphaColor FSelStrokeColor = 0xFF41C7D6;
    int FLevel = 0;
    // The editor lives on the view's viewport, which may go before the scene's items.
    QPointer<QLineEdit> FEdit;
    TDiagramWorker* FWorker;
    bool FSelected = false;
    TNode* FParentNode;
    bool FIsTarget = false;
    TNodeStyle FStyle;
    bool FIsSourceNode = false;
    bool FIsModified = false;
    bool FIsEditTitle = false;
    bool FIsCutStatus = false;
    QString FPageID;
    TNodeDataType FNodeDataType = TNodeDataType::ndtPageData;
    TWireAbstractNode* FPage = nullptr;
    double FWidth = 20;
    double FHeight = 20;
};

class TRootNode : public TNode {
    Q_OBJECT
public:
    using TNode::TNode;
};

// The drawing surface: its fill and the links; the nodes are its children.
class TDiagramWorkerContent : public QGraphicsObject {
    Q_OBJECT
public:
    explicit TDiagramWorkerContent(TDiagramWorker* AWorker);
    QRectF boundingRect() const override { return QRectF(QPointF(), FSize); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;
    void SetSize(const QSizeF& ASize);
    TAlphaColor Fill() const { return FFill; }
    void SetFill(TAlphaColor AValue);
    // Width and height times the zoom.
    double VirtualWidth() const { return FSize.width() * scale(); }
    double VirtualHeight() const { return FSize.height() * scale(); }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent) override;

private:
    void PaintLinks(QPainter* APainter, const TNode* ANode) const;
    QSizeF FSize;
    TAlphaColor FFill = 0xFFFFFFFF;
    TDiagramWorker* FWorker;
};

// The clock of click-to-rename and the new-sibling ticks; tests set their own.
using TClock = std::function<QDateTime()>;

class TDiagramWorker : public QGraphicsView {
    Q_OBJECT
public:
    explicit TDiagramWorker(QWidget* AOwner = nullptr);
    ~TDiagramWorker() override;

    void BuildFromProject(TProjectManager* AProjectManager);
    TNode* CreateNode(TNode* AParent, const QString& ATitle, TNodeDataType AType);
    void EnumItems(TNode* ANode, const std::function<void(TNode*)>& AProc,
                   const std::function<void(TNode*)>& AProc2 = nullptr) const;
    std::vector<TNode*> AllNodes() const;

    // ---- layout (rules of the arrangement, exposed for their tests)
    static float GetNodeHeight(int ALevel);
    static constexpr float KVertGap = 12;
    void UpdateNodeLevel(TNode* ANode);
    float MeasureBranch(TNode* ANode);
    void LayoutNodes();

    // ---- properties
    TDiagramWorkerContent* DiagramContent() const { return FDiagramContent; }
    TProjectManager* ProjectManager() const { return FProjectManager; }
    TNode* RootNode() const { return FRootNode; }
    TNode* SelNode() const { return FSelNodeItems.size() == 1 ? FSelNodeItems.front() : nullptr; }
    const std::vector<TNode*>& SelNodeItems() const { return FSelNodeItems; }
    int AllPageCount() const { return FAllPageCount; }
    int AllNodeCount() const { return int(FNodes.size()); }
    float InnerPadding() const { return FInnerPadding; }
    void SetInnerPadding(float AValue) { FInnerPadding = AValue; }
    float NodeHoriGap() const { return FNodeJointGap; }
    TWorkerTheme Theme() const { return FTheme; }
    void SetTheme(TWorkerTheme AValue);
    bool IsNodeGradient() const { return FIsNodeGradient; }
    void SetNodeGradient(bool AValue);
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TAlphaColor AValue);
    double ContentScale() const;
    void SetContentScale(double AValue);
    bool Readonly() const { return FReadonly; }
    void SetReadonly(bool AValue) { FReadonly = AValue; }
    bool IsEnable() const { return FIsEnable; }
    void SetIsEnable(bool AValue);
    bool IsModified() const { return FIsModified; }
    void SetIsModified(bool) { FIsModified = true; }
    bool IsPresenterReleased() const { return FIsPresenterReleased; }
    void SetIsPresenterReleased(bool AValue) { FIsPresenterReleased = AValue; }
    UMindMapTypes::TClipboardType ClipboardType() const { return FClipboardType; }
    void SetClipboardType(UMindMapTypes::TClipboardType AValue);
    const std::vector<TNode*>& ClipboardList() const { return FClipboardList; }
    QMenu* MindMapPopupMenu() const { return FPopupMenu; }
    void SetMindMapPopupMenu(QMenu* AValue) { FPopupMenu = AValue; }
    // Whether the open project may change its tree (not the built-in demo project).
    std::function<bool()> IsProjectEditable;
    void SetClock(TClock AClock) { FClock = std::move(AClock); }
    bool Dragging() const { return FDragging; }
    bool IsAutoScrolling() const;
    bool IsDragThumbVisible() const;
    TNode* DropTargetNode() const { return FDropTargetNode; }

    // ---- picture
    // The picture's size: the visible area when the zoomed map is smaller in both
    // directions, else the zoomed map.
    static QSize ExportImageSize(const QSizeF& AScaledMap, const QSize& AViewport);
    // Writes the whole map into an image file (format by extension); raises on failure.
    void ExportImage(const QString& AFileName);

    // ---- editing
    bool CanExecuteAction(TMindMapAction AAction) const;
    void ExecuteAction(TMindMapAction AAction);
    void SetSel(TNode* ANode);
    void SelAll();
    void SelNone();
    void SelParentdNode();
    void SelChildNode();
    void SelBilingPriorNode();
    void SelBilingNextNode();
    void SelBilingFirstNode();
    void SelBilingLastNode();
    void NewChildNode();
    void NewSiblingNode();
    void NewChildModul();
    void NewSiblingModul();
    void DeleteNode();
    void Copy();
    void Cut();
    void PasteChild();
    void PasteSibling();
    void Rename();
    void ClearClipboard();
    void MoveNode(TNode* ANode, TNode* ATarget);
    void InsertNode(TNode* ANode, TNode* AAfter);
    void ReorderNode(TNode* ANode, TNode* ABefore);
    void AddNodeFromTrash(TNode* ANode, const QString& APageID, const QString& ATitle);
    void DragTargetNone();
    void CloseRequest();

signals:
    void NodesRecycled(const QStringList&);
    void NodeDoubleClicked(const QString&);
    void TrashNodeDragged(const QString&);
    void ThemeChanged(TAlphaColor);
    void CloseRequested();
    void NodeContextMenuShown();
    void ContentScaleChanged();

public:
    // Finds the page shown by a recycle-bin tile (its title); the presenter sets it.
    std::function<QString(const QString& APageID)> TrashPageTitle;

protected:
    bool focusNextPrevChild(bool) override { return false; }
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;

private:
    friend class TNode;
    friend class TDiagramWorkerContent;
    bool ProjectEditable() const;
    void AddNewNode(TNode* AParent, TNodeDataType AType, bool AOpenEditorNow);
    void RemoveNode(TNode* ANode);
    void ReleaseBranch(TNode* ANode);
    void DoPaste(bool AAsSibling);
    void PlaceChildren(TNode* AParent, float& AY0, QPointF& AMax);
    void ApplyContentScale();
    void ScrollNodeIntoView(TNode* ANode);
    void RenameRefused(TNode* ANode);
    void CheckClickRename(TNode* ANode);
    void NodeKeyDown(TNode* ANode, QKeyEvent* AEvent);
    void NodeKeyUp(TNode* ANode, QKeyEvent* AEvent);
    void NodeMouseDown(TNode* ANode, QGraphicsSceneMouseEvent* AEvent);
    void NodeMouseMove(TNode* ANode, QGraphicsSceneMouseEvent* AEvent);
    void NodeMouseUp(TNode* ANode, QGraphicsSceneMouseEvent* AEvent);
    void NodeDbClick(TNode* ANode);
    void BackgroundMouseDown(QGraphicsSceneMouseEvent* AEvent);
    void BackgroundMouseMove(QGraphicsSceneMouseEvent* AEvent);
    void BackgroundMouseUp();
    TNode* FindNodeMousePoint(const QPointF& ASurfacePoint) const;
    void NewSiblingTick();
    // While a node is dragged near an edge the view scrolls that way, every 10 ms.
    void CheckAutoScroll(const QPoint& AViewPoint);
    void AutoScrollTick();
    void StopAutoScroll();
    QDateTime Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }

    QGraphicsScene* FScene;
    TDiagramWorkerContent* FDiagramContent;
    TProjectManager* FProjectManager = nullptr;
    TNodeShapeKind FNodeShapeKind = TNodeShapeKind::skRoundRectangle;
    float FNodeJointGap = 52;
    QMenu* FPopupMenu = nullptr;
    bool FIsDraggingBackground = false;
    float FInnerPadding = 2000;
    QPoint FNodeMouseDownPoint;
    std::vector<TNode*> FSelNodeItems;
    TNode* FRootNode = nullptr;
    bool FDragging = false;
    TNode* FDropTargetNode = nullptr;
    QPoint FMouseDownPoint;
    int FAllPageCount = 0;
    TWorkerTheme FTheme = TWorkerTheme::wtBlue;
    bool FReadonly = false;
    bool FIsNodeGradient = false;
    TAlphaColor FBackgroundColor = 0xFFFFFFFF;
    QTimer* FNewSiblingNodeTimer;
    QTimer* FAutoScrollTimer = nullptr;
    // The picture of a dragged node under the pointer; made on the first drag.
    class QGraphicsPixmapItem* FDragThumb = nullptr;
    QPoint FAutoScrollStep;
    int FNewSiblingTag = 0;
    QPointer<TNode> FNewSiblingNode;
    TNode* FLastClickNode = nullptr;
    QDateTime FLastClickTime;
    UMindMapTypes::TClipboardType FClipboardType = UMindMapTypes::TClipboardType::CtNone;
    std::vector<TNode*> FClipboardList;
    bool FIsModified = false;
    bool FIsPresenterReleased = false;
    bool FIsEnable = true;
    // Every node of the map, in creation order; the surface owns them.
    std::vector<TNode*> FNodes;
    TClock FClock;
};

} // namespace UMindMapContent
