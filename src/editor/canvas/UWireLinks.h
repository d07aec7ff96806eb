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

// One bar on the selection frame: a 13 x 13 handle of constant screen size standing for
// link AIndex of the component and the interaction entry of the same index. It looks both
// up anew each time, so an undo that rebuilds the component's links leaves no stale pointer.
class TWireLinkDragButtonBar : public QGraphicsObject, public IWireInputReceiver {
    Q_OBJECT
public:
    static constexpr int kSize = 13;

    TWireLinkDragButtonBar(TWireComponent* ACom, int AIndex, QGraphicsItem* AParent);

    TWireComponent* Com() const { return FCom.data(); }
    int Index() const { return FIndex; }
    TWireLink* Link() const;
    TInteractiveEntry* Entry() const;
    bool IsDragToPageAllowed = true;
    bool IsDragToComAllowed = true;
    bool IsCanShow = true;
    bool IsVertLayout = false;
    bool IsHovered() const { return FIsHovered; }
    void SetHovered(bool AValue);

    // A scene point on the bar (its square).
    bool HitScene(const QPointF& AScenePos) const;
    // The bar's centre in the coordinates of its view's window.
    QPointF WindowCenter() const;

    // The drag: the press, then every move and the release in window coordinates (the view
    // keeps the pointer wherever it goes while the button is down).
    std::function<void(TWireLinkDragButtonBar*, Qt::MouseButton, TShiftState, const QPointF&)> OnDragMouseDown;
    std::function<void(const QPointF&)> OnDragMouseMove;
    std::function<void(const QPointF&)> OnDragMouseUp;
    std::function<void(TWireLinkDragButtonBar*)> OnDragMouseEnter;
    std::function<void(TWireLinkDragButtonBar*)> OnDragMouseLeave;

    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

    void InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseMove(TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;

private:
    QPointF ViewToWindow(const QPointF& AViewPos) const;

    QPointer<TWireComponent> FCom;
    int FIndex;
    bool FIsHovered = false;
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
    // (component ID, target page ID)
    std::function<void(QObject*, const QString&, const QString&)> OnSkip;

protected:
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QString FTargetPageID;
    QLabel* FLabel = nullptr;
    QLabel* FThumbImage = nullptr;
};
