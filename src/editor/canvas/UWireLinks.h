#pragma once
// The small controls of link editing on the canvas: the handle from which the user drags a
// page link or an interaction target, its carrier on the selection frame (one per link of
// the single selected component), and the card with a link's target page.
#include <QGraphicsObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>

#include "editor/canvas/UWirePageWorkScrollArea.h"

class QLabel;
class QPainter;
class TWireComponent;
class TWireLink;
class TInteractiveEntry;
class TWirePage;

// Paints a link drag handle into ABounds: nothing without a link; a ring red for a valid
// link (else black) around a centre red for a valid entry (else cyan while hovered, else
// translucent black); square for an include-page link, round otherwise.
void PaintLinkDragButton(QPainter& APainter, const QRectF& ABounds, const TWireLink* ALink,
                         const TInteractiveEntry* AEntry, bool AHovered);

// What a component answers about where its link bars may go (the kinds register it: the
// canvas does not know them).
struct TLinkBarComRules {
    bool IsComboBox = false;
    bool IsTopActionBar = false;
    bool IsMaster = false;
    bool HasAssistToolbar = false;
    bool InvalidOverTop = false;
    bool InvalidOverRight = false;
};
using TLinkBarRulesProvider = std::function<TLinkBarComRules(const TWireComponent*)>;
void RegisterLinkBarRulesProvider(TLinkBarRulesProvider AProvider);
TLinkBarComRules LinkBarRulesOf(const TWireComponent* ACom);

// The placement of one bar (page units; the bar keeps its screen size, so its gaps are
// divided by the zoom).
struct TLinkBarPlaceInput {
    double Zoom = 1;
    QRectF Area;            // the link area, in the component's coordinates
    QRectF ScrollClient;    // the scroll area's client rectangle, absolute
    QPointF ComAbsolutePos; // the component's top-left, absolute
    QSizeF ComSize;
    int LinkCount = 1;
    bool RowFlag = false;
    TLinkBarComRules Rules;
    double BarWidth = 13;
    double BarHeight = 13;
};
struct TLinkBarPlacement {
    QPointF Pos; // in the component's (the selection frame's) coordinates, whole numbers
    bool IsVertLayout = false;
    bool IsCanShow = false;
};
TLinkBarPlacement PlaceLinkBar(const TLinkBarPlaceInput& AIn);
// The row flag: the link areas lie in one row (exact comparison of their tops).
bool LinkAreasInOneRow(const TWireComponent* ACom, bool AIsComboBox);

class TLinkDragHandle;

// What a link handle tells: a QObject of its own, since the handles are a graphics item
// and a widget, each a QObject already.
class TLinkDragEvents : public QObject {
    Q_OBJECT
signals:
    // The drag: the press, then every move and the release in window coordinates (the
    // handle keeps the pointer wherever it goes while the button is down).
    void Pressed(TLinkDragHandle* AHandle, Qt::MouseButton AButton, TShiftState AShift, const QPointF& AWindowPos);
    void Moved(const QPointF& AWindowPos);
    void Released(const QPointF& AWindowPos);
    void Entered(TLinkDragHandle* AHandle);
    void Left(TLinkDragHandle* AHandle);
};

// A handle from which the user drags a page link or an interaction target: it stands for
// link AIndex of the component and the interaction entry of the same index, and looks both
// up anew each time, so an undo that rebuilds the component's links leaves no stale pointer.
// The bars on the selection frame and the rows of the inspector's link list carry one.
class TLinkDragHandle {
public:
    TLinkDragHandle(TWireComponent* ACom, int AIndex);
    virtual ~TLinkDragHandle() = default;

    TWireComponent* Com() const;
    int Index() const { return FIndex; }
    TWireLink* Link() const;
    TInteractiveEntry* Entry() const;
    bool IsDragToPageAllowed = true;
    bool IsDragToComAllowed = true;
    // The handle's centre in the coordinates of its window.
    virtual QPointF WindowCenter() const = 0;
    // The object behind the handle, watched while a drag from it runs.
    virtual QObject* HandleObject() = 0;
    bool IsHovered() const { return FIsHovered; }
    // Repaints and tells the enter or the leave.
    void SetHovered(bool AValue);
    TLinkDragEvents* DragEvents() { return &FDragEvents; }

protected:
    virtual void RepaintHandle() = 0;

private:
    QPointer<QObject> FCom;
    int FIndex;
    bool FIsHovered = false;
    TLinkDragEvents FDragEvents;
};

// One bar on the selection frame: a 13 x 13 handle of constant screen size.
class TWireLinkDragButtonBar : public QGraphicsObject, public IWireInputReceiver, public TLinkDragHandle {
    Q_OBJECT
public:
    static constexpr int kSize = 13;

    TWireLinkDragButtonBar(TWireComponent* ACom, int AIndex, QGraphicsItem* AParent);

    bool IsCanShow = true;
    bool IsVertLayout = false;

    // A scene point on the bar (its square).
    bool HitScene(const QPointF& AScenePos) const;
    QPointF WindowCenter() const override;
    QObject* HandleObject() override { return this; }

    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

    void InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseMove(TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;

protected:
    void RepaintHandle() override { update(); }

private:
    QPointF ViewToWindow(const QPointF& AViewPos) const;
};

// The handle at the left of a row of the inspector's link list, 20 wide.
class TWireLinkDragButton : public QWidget, public TLinkDragHandle {
    Q_OBJECT
public:
    TWireLinkDragButton(TWireComponent* ACom, int AIndex, QWidget* AParent);
    QPointF WindowCenter() const override;
    QObject* HandleObject() override { return this; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void RepaintHandle() override { update(); }

private:
    QPointF ToWindow(const QPointF& ALocal) const;
};

// The card with a link's target page: its title and thumbnail; a click goes to the page.
class TWireLinkTargetPageThumbPanel : public QWidget {
    Q_OBJECT
public:
    explicit TWireLinkTargetPageThumbPanel(QWidget* AParent);
    const QString& TargetPageID() const { return FTargetPageID; }
    // Shows the page at a point of the parent; a null page only forgets the page.
    void ShowThumb(TWirePage* ATargetPage, const QPointF& APos);
    void HideThumb() { hide(); }

signals:
    // A click on the card: go to the page (the component ID is empty here).
    void SkipRequested(const QString& AComID, const QString& ATargetPageID);

protected:
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QString FTargetPageID;
    QLabel* FLabel = nullptr;
    QLabel* FThumbImage = nullptr;
};
