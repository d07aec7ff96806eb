#pragma once
// Link dragging: the user presses a link drag bar of the selected component and drags a
// rubber line to a page of the page tree (the link's target) or to a component on the
// canvas or in the outline (an interaction target). While the pointer rests on a bar,
// indicators show where its link and interaction already point.
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "Tavren/UWireTypes.h"

class TInteractiveEntry;
class TOutlineTreeView;
class TProjectManager;
class TWireComponent;
class TWireLinkDragButtonBar;
class TWireLinkDragButton;
class TLinkDragHandle;
class TWirePageWorker;
class TWireTreeView;
struct TTriggerRecord;

// What the rubber line points at.
struct TLinkDragTarget {
    enum class TKind { None, PageRow, Component, OutlineItem };
    TKind Kind = TKind::None;
    QString PageID;              // a page row's page
    QPointer<TWireComponent> Com; // a component, on the canvas or in the outline
    QRectF Bounds;               // what the sniffer outlines, in window coordinates
    // A content panel's items as drop rows (window coordinates), their names, and the row
    // under the pointer (-1: none).
    QList<QRectF> SubRects;
    QStringList SubTitles;
    int SubIndex = -1;
    // A stack panel's items are numbered squares rather than named rows.
    bool SubSquares = false;
    bool IsNone() const { return Kind == TKind::None; }
};

// The drop rows of a content panel whose top-left lies at APanelPos (window coordinates):
// row k at (10, 10 + 30 k) from it, 200 wide (narrower in a narrow panel when painted) and
// 20 high; the first that holds APoint gives the index, -1 when none does.
QList<QRectF> ContentPanelDropRows(const QPointF& APanelPos, double APanelWidth, int ACount, bool AForPaint);
int ContentPanelRowAt(const QList<QRectF>& ARows, const QPointF& APoint);

// The rubber line: a paint-only overlay over the whole window (the canvas keeps the pointer
// during the drag, so the overlay takes no input).
class TPageLinkSniffer : public QWidget {
    Q_OBJECT
public:
    explicit TPageLinkSniffer(QWidget* AParent);
    QPointF AnchorPos() const { return FAnchorPos; }
    void SetAnchorPos(const QPointF& AValue);
    QPointF StartPos() const { return FStartPos; }
    void SetStartPos(const QPointF& AValue);
    const TLinkDragTarget& ActiveItem() const { return FActiveItem; }
    void SetActiveItem(const TLinkDragTarget& AValue);
    bool ActiveEnabled = false;
    // The line's colour: red at 0.8 while over a target, else cyan at 0.8.
    QColor LineColor() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QPointF FAnchorPos;
    QPointF FStartPos;
    TLinkDragTarget FActiveItem;
};

// One marker of a link's or an entry's target.
struct TLinkTargetIndicatorRec {
    bool TargetIsPage = false;
    // A page row: 0 shown, 1 above the visible part of the tree, 2 below it.
    int TargetInTreeViewMode = 0;
    QPointF LineStartPos, LineEndPos; // window coordinates
    QRectF TargetBound;
    QString InteractiveCmdText;
    bool Visible = true;
};

// The indicators, painted by one mouse-transparent overlay over the window.
class TWireLinkTargetIndicatorLayer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInflate = 8;
    explicit TWireLinkTargetIndicatorLayer(QWidget* AParent);
    const QList<TLinkTargetIndicatorRec>& Indicators() const { return FIndicators; }
    void SetIndicators(const QList<TLinkTargetIndicatorRec>& AValue);
    void HideAll();
    int VisibleCount() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QList<TLinkTargetIndicatorRec> FIndicators;
};

// The titles of the commands through which the source's interactions act on a target: in
// each behaviour the first target of that ID gives its first three command titles (then
// "..." when there are more), joined with " , ".
QString LinkTargetCommandSummary(const TWireComponent* ASource, const QString& ATargetID);

class TWireLinkDragManager : public QObject {
    Q_OBJECT
public:
    explicit TWireLinkDragManager(QWidget* AMainForm);
    ~TWireLinkDragManager() override;

    TWirePageWorker* PageWorker() const;
    void SetPageWorker(TWirePageWorker* AValue);
    TProjectManager* ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager* AValue) { FProjectManager = AValue; }
    bool ProjectPanelVisible() const { return FProjectPanelVisible; }
    void SetProjectPanelVisible(bool AValue) { FProjectPanelVisible = AValue; }
    void SetOutline(TOutlineTreeView* AValue);

    // Hooks the bars of the selected component: their press starts a drag, their hover
    // shows the indicators.
    void HookButtonBar(TWireComponent* ASelCom, const QList<TWireLinkDragButtonBar*>& ABars);
    // The handles of the inspector's link list, hooked as the bars are.
    void HookButtons(TWireComponent* ASelCom, const QList<TWireLinkDragButton*>& AButtons);
    void ShowLinkTargetIndicator(TWireComponent* ASourceCom, const TTriggerRecord& ATrigger, bool AIsShowPageTarget,
                                 bool AIsShowComTarget);
    void HideLinkTargetIndicator();
    void UpdateStartPos();
    // Retargets the dragged bar's link to the page (an empty ID clears it).
    void UpdateComLink(const QString& ANewTargetID, const QString& ANewTargetTitle);

    bool IsDragging() const { return FIsDragging; }
    TPageLinkSniffer* Sniffer() const { return FLinkSniffer.data(); }
    TWireLinkTargetIndicatorLayer* IndicatorLayer() const { return FIndicatorLayer.data(); }

    // (components, property name, record undo, undo value, target empty, link index, value)
    std::function<void(const QList<TWireComponent*>&, const QString&, bool, const IUndoValuePtr&, bool, int,
                       const QString&)>
        OnLinkPropertyChange;
    // (source, entry, target ID, parameter name, value)
    std::function<void(TWireComponent*, TInteractiveEntry*, const QString&, const QString&, const QVariant&)>
        OnInteractiveTargetSelect;

signals:
    void DragStarted();
    void DragEnded();

private:
    void HookHandle(TLinkDragHandle* AHandle);
    void DragMouseDown(TLinkDragHandle* ABar, Qt::MouseButton AButton);
    // The handle a drag runs from, while it exists.
    TLinkDragHandle* CurrentHandle() const;
    void AnchorMove(const QPointF& AWindowPos);
    void Release(const QPointF& AWindowPos);
    void Drop();
    void SelectInteractiveTarget(TWireComponent* ATarget, int ASubIndex);
    // Content and stack panels are aimed at one of their items.
    static bool IsItemPanel(const TWireComponent* ACom);
    // Ends the sniffing of the stack panel found before unless AFound lies inside it, and
    // begins AFound's when it is a stack panel.
    void FollowSniffedStackPanel(TWireComponent* AFound);
    void BarEnter(TLinkDragHandle* ABar);
    TWireTreeView* PageTree() const;
    QRectF WindowRectOf(const QWidget* AWidget) const;

    QWidget* FMainForm;
    QPointer<TWirePageWorker> FPageWorker;
    TProjectManager* FProjectManager = nullptr;
    QPointer<TOutlineTreeView> FOutline;
    bool FProjectPanelVisible = true;
    QPointer<TWireComponent> FSelCom;
    // The component last found under the dragged link: a stack panel shows the item of the
    // square under the pointer until the link leaves it.
    QPointer<TWireComponent> FBeforActiveItem;
    TLinkDragHandle* FCurrentLnkDragBtn = nullptr;
    QPointer<QObject> FCurrentHandleObject;
    QPointer<TPageLinkSniffer> FLinkSniffer;
    QPointer<TWireLinkTargetIndicatorLayer> FIndicatorLayer;
    bool FIsDragging = false;
    bool FDropPending = false;
};
