/*
 * Puts append tabs, a detach button and a gap handle around a selected repeater and turns presses
 * on them into layout changes. The items take no mouse buttons: THander hit-tests in its own
 * coordinates, remembers the pressed item and acts on move and release. SetComp must have set a
 * repeater before hits or hovers have an effect. Hovering lets the repeater place the TGaper,
 * whose drag ends in ResetLayout and then GapChanged, which moves the detach button. The cell
 * behind that button is picked in PressHook.
 */
#include "editor/canvas/UWireRepeaterHandles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireComBase.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
constexpr TAlphaColor kHandleCyan = 0xFF41C7D6;
constexpr TAlphaColor kHandleGrey = 0xFF999999;
} // namespace

// ---- TAppendBtn ----

TAppendBtn::TAppendBtn(QGraphicsItem* AParent) : QGraphicsObject(AParent)
{
    // Keeps the scene from delivering presses here; THander finds the tab by position and handles
    // the click.
    setAcceptedMouseButtons(Qt::NoButton);
}

// boundingRect() is built from FSize, so the scene must hear of the change before the size is
// assigned.
void TAppendBtn::SetMode(TDirection AValue)
{
    prepareGeometryChange();
    FMode = AValue;
    FSize = AValue == TDirection::SmVert ? QSizeF(40, 12) : QSizeF(12, 40);
    update();
}

void TAppendBtn::SetHot(bool AValue)
{
    if (FHot == AValue)
        return;
    FHot = AValue;
    update();
}

// The last 4 units taper to a point away from the frame: 40 x 12 has its tip at (20, 12), 12 x 40
// at (12, 20).
void TAppendBtn::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const double W = FSize.width(), H = FSize.height();
    QPainterPath path;
    if (FMode == TDirection::SmVert) {
        path.moveTo(0, 0);
        path.lineTo(W, 0);
        path.lineTo(W, H - 4);
        path.lineTo(W / 2, H);
        path.lineTo(0, H - 4);
    } else {
        path.moveTo(0, 0);
        path.lineTo(W - 4, 0);
        path.lineTo(W, H / 2);
        path.lineTo(W - 4, H);
        path.lineTo(0, H);
    }
    path.closeSubpath();
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing, true);
    APainter->fillPath(path, QColor::fromRgba(FHot ? kHandleCyan : kHandleGrey));
    APainter->setPen(QPen(Qt::white, 2));
    // The plus is centred on the tab without its tip. For SmVert that is (20, 4); for SmHori c.x()
    // would be 6, so cx is worked out anew as (12 - 4) / 2 = 4.
    const QPointF c(std::nearbyint(W / 2), std::nearbyint((FMode == TDirection::SmVert ? H - 4 : H) / 2));
    const double cx = FMode == TDirection::SmHori ? std::nearbyint((W - 4) / 2) : c.x();
    APainter->drawLine(QPointF(cx - 3, c.y()), QPointF(cx + 3, c.y()));
    APainter->drawLine(QPointF(cx, c.y() - 3), QPointF(cx, c.y() + 3));
    APainter->restore();
}

// ---- TDetachedBtn ----

TDetachedBtn::TDetachedBtn(QGraphicsItem* AParent) : QGraphicsObject(AParent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    SetIsDetached(false);
}

void TDetachedBtn::SetIsDetached(bool AValue)
{
    FIsDetached = AValue;
    setToolTip(MessageTexts[AValue ? msgRepeaterReStore : msgRepeaterSeparator]);
    update();
}

// The raw interface pointer carries no lifetime, so the object is also held as a QObject in a
// QPointer. Item() then gives null after the cell is destroyed, and also for an item that is no
// QObject, because the cast fails.
void TDetachedBtn::SetItem(IRepeaterItem* AItem)
{
    FItem = AItem;
    FItemGuard = dynamic_cast<QObject*>(AItem);
    if (Item())
        SetIsDetached(AItem->IsDetached());
    update();
}

void TDetachedBtn::SetHot(bool AValue)
{
    if (FHot == AValue)
        return;
    FHot = AValue;
    update();
}

void TDetachedBtn::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Without a live cell, or while the frame is pressed, nothing is drawn even if the item is
    // visible.
    if (!Item() || (IsFramePressed && IsFramePressed()))
        return;
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing, true);
    APainter->setPen(Qt::NoPen);
    APainter->setBrush(QColor::fromRgba(FHot ? kHandleCyan : kHandleGrey));
    APainter->drawRoundedRect(boundingRect(), 1, 1);
    // r runs from 2 to 10. An attached cell gets an arrow to the top right, with its head at (3.6,
    // 2), (10, 2), (10, 8.4); a detached one gets an arrow back to the bottom left.
    const QRectF r = boundingRect().adjusted(2, 2, -2, -2);
    const double w = r.width(), h = r.height();
    APainter->setBrush(Qt::white);
    APainter->setPen(QPen(Qt::white, 1));
    if (!FIsDetached) {
        const QPointF tri[3] = {QPointF(r.right() - 0.8 * w, r.top()), QPointF(r.right(), r.top()),
                                QPointF(r.right(), r.top() + 0.8 * h)};
        APainter->drawPolygon(tri, 3);
        APainter->drawLine(QPointF(r.right() - 0.25 * w, r.top() + 0.25 * h), QPointF(r.left(), r.bottom()));
    } else {
        const QPointF tri[3] = {QPointF(r.left(), r.bottom() - 0.8 * h), QPointF(r.left(), r.bottom()),
                                QPointF(r.left() + 0.8 * w, r.bottom())};
        APainter->drawPolygon(tri, 3);
        APainter->drawLine(QPointF(r.left() + 0.25 * w, r.bottom() - 0.25 * h), QPointF(r.right(), r.top()));
    }
    APainter->restore();
}

// ---- TGaper ----

TGaper::TGaper(QGraphicsItem* AParent) : QGraphicsObject(AParent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setVisible(false);
}

// Drops the hover placement; unless UpdateBounds follows, the mode stays gmNone and PointerMoved
// hides the handle. Both gap values go unused.
void TGaper::Init(float, float)
{
    if (!FPressed)
        FMode = TGaperMode::gmNone;
}

// Takes bounds in THander's coordinates. FOldPos and FOldSize are the start state Move measures
// from, so calls during a drag are ignored to keep that base fixed.
void TGaper::UpdateBounds(TGaperMode AMode, const QRectF& ABounds, float AMinPos, TGaperDownMode ADownPos)
{
    if (FPressed)
        return;
    prepareGeometryChange();
    FMode = AMode;
    setPos(ABounds.topLeft());
    FSize = ABounds.size();
    FMinPos = AMinPos;
    FDownPos = ADownPos;
    FOldPos = ABounds.topLeft();
    FOldSize = FSize;
    update();
}

// AGuard must live exactly as long as ARepeater: Release uses the raw pointer while the guard is
// set.
void TGaper::SetRepeater(IRepeater* ARepeater, QObject* AGuard)
{
    FRepeater = ARepeater;
    FRepeaterGuard = AGuard;
}

bool TGaper::GripContains(const QPointF& APoint) const
{
    if (FMode == TGaperMode::gmNone || !isVisible())
        return false;
    // The grip is a strip 6 units wide about one edge, upper bound excluded. For a handle from x =
    // 100 to 110, a trailing one is held at 107 <= x < 113, a leading one at 97 <= x < 103.
    const QRectF b = Bounds();
    const float g = kGripSize;
    // The leading handle is grabbed at its leading edge, the gap at its far edge.
    if (FMode == TGaperMode::gmHori) {
        const double edge = IsLeading() ? b.left() : b.right();
        return APoint.x() >= edge - g && APoint.x() < edge + g && APoint.y() >= b.top() && APoint.y() < b.bottom();
    }
    const double edge = IsLeading() ? b.top() : b.bottom();
    return APoint.y() >= edge - g && APoint.y() < edge + g && APoint.x() >= b.left() && APoint.x() < b.right();
}

void TGaper::Press(const QPointF& APoint)
{
    FPressed = FMode != TGaperMode::gmNone;
    FPressPoint = APoint;
}

// Works from the press point and the saved start state, not from the last move, so a clamped drag
// recovers when the pointer returns. A leading handle at 50 with FMinPos 30 dragged by -35 stops
// at 30; a trailing one 10 wide dragged by -25 stops at 0.
void TGaper::Move(const QPointF& APoint)
{
    if (!FPressed)
        return;
    const float d = Along(APoint) - Along(FPressPoint);
    prepareGeometryChange();
    if (IsLeading()) {
        // The leading edge moves the whole handle, never before the least position.
        const float start = float(FMode == TGaperMode::gmHori ? FOldPos.x() : FOldPos.y());
        const float at = std::max(start + d, FMinPos);
        if (FMode == TGaperMode::gmHori)
            setPos(at, FOldPos.y());
        else
            setPos(FOldPos.x(), at);
    } else if (FMode == TGaperMode::gmHori) {
        FSize.setWidth(std::max(0.0, FOldSize.width() + d));
    } else {
        FSize.setHeight(std::max(0.0, FOldSize.height() + d));
    }
    update();
}

// Makes one last Move, then reads the result by kind: a leading handle passes on how far it moved,
// a trailing one its new size. Moved from 50 to 62.4, the first gives 12; stretched from 10 to
// 22.4, the second gives 22.
void TGaper::Release(const QPointF& APoint)
{
    if (!FPressed) {
        Reset();
        return;
    }
    Move(APoint);
    FPressed = false;
    const TGaperMode mode = FMode;
    float value = 0;
    bool changed = false;
    if (IsLeading()) {
        value = mode == TGaperMode::gmHori ? float(pos().x() - FOldPos.x()) : float(pos().y() - FOldPos.y());
        changed = value != 0;
    } else {
        value = float(mode == TGaperMode::gmHori ? FSize.width() : FSize.height());
        // Judged by the pointer, not the size: a gap held at 0 by the clamp still counts as
        // changed.
        changed = Along(APoint) != Along(FPressPoint);
    }
    const TGaperDownMode down = FDownPos;
    // The repeater may have been destroyed during the drag; the layout call is then skipped,
    // though GapChanged is still emitted.
    IRepeater* repeater = FRepeaterGuard ? FRepeater : nullptr;
    // Reset wipes the mode, the end and the size, so they were copied to locals first.
    Reset();
    if (mode == TGaperMode::gmNone)
        return;
    if (repeater && changed)
        repeater->ResetLayout(mode == TGaperMode::gmVert ? TDirection::SmVert : TDirection::SmHori,
                              std::nearbyint(value), down);
    emit GapChanged();
}

void TGaper::Reset()
{
    prepareGeometryChange();
    FPressed = false;
    FMode = TGaperMode::gmNone;
    FSize = QSizeF();
    FMinPos = 0;
    FDownPos = TGaperDownMode::dpTop;
    setVisible(false);
}

void TGaper::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (FMode == TGaperMode::gmNone)
        return;
    APainter->save();
    const QRectF local(QPointF(0, 0), FSize);
    const double lw = FPressed ? 2 : 1;
    if (IsLeading()) {
        // The strip from where the cell began to the dragged edge.
        const QPointF ref = mapFromParent(FOldPos) + (FMode == TGaperMode::gmHori ? QPointF(FReferencePoint, 0)
                                                                                  : QPointF(0, FReferencePoint));
        // After a move the old position has a negative local coordinate: dragged from 50 to 62
        // with reference 0, ref.x() is -12 and the strip spans -12 to 0.
        const QRectF strip = FMode == TGaperMode::gmHori ? QRectF(QPointF(ref.x(), 0), QPointF(0, FSize.height()))
                                                         : QRectF(QPointF(0, ref.y()), QPointF(FSize.width(), 0));
        // Dragged the other way, ref is positive and the rectangle has a negative side;
        // normalized() turns it round.
        APainter->fillRect(strip.normalized(), QColor::fromRgba(0x40999999));
        APainter->setPen(QPen(QColor::fromRgba(0xFFFE4066), lw));
        if (FMode == TGaperMode::gmHori)
            APainter->drawLine(QPointF(lw / 2 + 1, 0), QPointF(lw / 2 + 1, FSize.height()));
        else
            APainter->drawLine(QPointF(0, lw / 2 + 1), QPointF(FSize.width(), lw / 2 + 1));
    } else {
        APainter->fillRect(local, QColor::fromRgba(0x20FF0000));
        APainter->setPen(QPen(QColor::fromRgba(kHandleGrey), lw));
        QPointF labelAt;
        if (FMode == TGaperMode::gmHori) {
            APainter->drawLine(QPointF(FSize.width() - lw / 2, 0), QPointF(FSize.width() - lw / 2, FSize.height()));
            labelAt = QPointF(FSize.width(), FSize.height() / 2);
        } else {
            APainter->drawLine(QPointF(0, FSize.height() - lw / 2), QPointF(FSize.width(), FSize.height() - lw / 2));
            labelAt = QPointF(FSize.width() / 2, FSize.height());
        }
        // Rounded the way Release rounds, so the label shows the gap that will be set.
        const QString text = QString::number(qint64(std::nearbyint(FMode == TGaperMode::gmHori ? FSize.width()
                                                                                              : FSize.height())));
        QFont f = APainter->font();
        f.setPixelSize(10);
        APainter->setFont(f);
        const QSizeF t = QFontMetricsF(f).size(0, text);
        // The box is centred on the far edge and so sticks out of FSize, which the margins in
        // boundingRect() allow for.
        QRectF box(QPointF(0, 0), t + QSizeF(6, 6));
        box.moveCenter(labelAt);
        APainter->setPen(Qt::NoPen);
        APainter->setBrush(QColor::fromRgba(0x55000000));
        APainter->drawRoundedRect(box, 2, 2);
        APainter->setPen(Qt::white);
        APainter->drawText(box, Qt::AlignCenter, text);
    }
    APainter->restore();
}

// ---- THander ----

THander::THander(TWirePageWorker* AWorker, QGraphicsItem* AParent) : QGraphicsObject(AParent), FWorker(AWorker)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setZValue(1e6 - 1);
    FVertBtn = new TAppendBtn(this);
    FVertBtn->SetMode(TDirection::SmVert);
    FHorBtn = new TAppendBtn(this);
    FHorBtn->SetMode(TDirection::SmHori);
    FDetachedButton = new TDetachedBtn(this);
    FDetachedButton->IsFramePressed = [this] { return FIsMouseDown; };
    FGaper = new TGaper(this);
    connect(FGaper, &TGaper::GapChanged, this, [this] { PlaceDetachButton(); });
    setVisible(false);
}

IRepeater* THander::Repeater() const
{
    return dynamic_cast<IRepeater*>(FCom.data());
}

// A call for the same component keeps the pressed cell and the gap handle's placement; a different
// one clears both. Null fails the cast too and hides the handles.
void THander::SetComp(TWireComponent* ACom, const QRectF& AFrameRect)
{
    if (!dynamic_cast<IRepeater*>(ACom)) {
        HideHandles();
        return;
    }
    if (FCom != ACom) {
        FDetachedButton->SetItem(nullptr);
        FGaper->Reset();
    }
    FCom = ACom;
    FGaper->SetRepeater(Repeater(), ACom);
    setPos(AFrameRect.topLeft());
    FSize = AFrameRect.size();
    setVisible(true);
    // Placed first, because UpdateButtons shows the detach button by where it stands.
    PlaceButtons();
    UpdateButtons();
}

void THander::HideHandles()
{
    setVisible(false);
    FCom = nullptr;
    FDetachedButton->SetItem(nullptr);
    FGaper->Reset();
    FGaper->SetRepeater(nullptr, nullptr);
}

// Centres the tabs 4 units outside the frame: for 200 x 100 they go to (80, 104) and (204, 30).
void THander::PlaceButtons()
{
    const double W = FSize.width(), H = FSize.height();
    FVertBtn->setPos(std::nearbyint((W - FVertBtn->Size().width()) / 2), H + 4);
    FHorBtn->setPos(W + 4, std::nearbyint((H - FHorBtn->Size().height()) / 2));
    PlaceDetachButton();
}

// Puts the button 2 units inside the cell's top right corner, kept within the component and then
// the frame. A cell from 0 to 100 gives x = 88, then 86. A cell narrower than the button pushes it
// one button width right: 0 to 8 gives -4, -6 and then 6.
void THander::PlaceDetachButton()
{
    IRepeaterItem* item = FDetachedButton->Item();
    if (!item || !FCom)
        return;
    const QRectF R = item->CellBounds();
    const double B = FDetachedButton->boundingRect().width();
    double x = R.right() - B, y = R.top();
    if (x + B > FCom->Width())
        x = FCom->Width() - B;
    x -= 2;
    y += 2;
    if (B > R.width())
        x += B;
    if (x + B > FSize.width())
        x = FSize.width() - B;
    FDetachedButton->setPos(x, y);
}

// Any layout but rlHori offers a new row and any but rlVert a new column, so other layouts offer
// both. The detach button also goes when its corner falls outside the frame.
void THander::UpdateButtons()
{
    IRepeater* r = Repeater();
    if (!r)
        return;
    const TRepeatLayout layout = r->RepeatLayout();
    FVertBtn->setVisible(!FIsMouseDown && layout != TRepeatLayout::rlHori);
    FHorBtn->setVisible(!FIsMouseDown && layout != TRepeatLayout::rlVert);
    const QRectF frame(QPointF(0, 0), FSize);
    FDetachedButton->setVisible(!FIsMouseDown && FDetachedButton->Item() != nullptr
                                && frame.contains(FDetachedButton->pos()));
}

void THander::PressHook()
{
    FIsMouseDown = true;
    // Cleared first, so that without a DownItem the button of the previous press goes.
    FDetachedButton->SetItem(nullptr);
    if (IRepeater* r = Repeater())
        if (IRepeaterItem* item = r->DownItem()) {
            FDetachedButton->SetItem(item);
            PlaceDetachButton();
        }
    FGaper->Reset();
    UpdateButtons();
}

void THander::ReleaseHook()
{
    FIsMouseDown = false;
    UpdateButtons();
}

// The order settles overlaps: the gap grip wins, then the detach button, then the tabs.
QGraphicsItem* THander::ItemAt(const QPointF& ALocal) const
{
    if (FGaper->GripContains(ALocal))
        return FGaper;
    for (QGraphicsItem* b : {static_cast<QGraphicsItem*>(FDetachedButton), static_cast<QGraphicsItem*>(FVertBtn),
                             static_cast<QGraphicsItem*>(FHorBtn)})
        if (b->isVisible() && QRectF(b->pos(), b->boundingRect().size()).contains(ALocal))
            return b;
    return nullptr;
}

bool THander::HitTest(const QPointF& AScenePos) const
{
    if (!isVisible() || !FCom)
        return false;
    return ItemAt(mapFromScene(AScenePos)) != nullptr;
}

// Updates the hover looks, then lets the repeater place the gap handle through IGaper; a handle
// left at gmNone is hidden. During a frame press the repeater is not asked, and during a gap drag
// nothing is touched.
Qt::CursorShape THander::PointerMoved(const QPointF& AScenePos)
{
    if (!isVisible() || !FCom || FGaper->IsPressed())
        return Qt::ArrowCursor;
    const QPointF local = mapFromScene(AScenePos);
    FVertBtn->SetHot(FVertBtn->isVisible() && QRectF(FVertBtn->pos(), FVertBtn->Size()).contains(local));
    FHorBtn->SetHot(FHorBtn->isVisible() && QRectF(FHorBtn->pos(), FHorBtn->Size()).contains(local));
    FDetachedButton->SetHot(FDetachedButton->isVisible()
                            && QRectF(FDetachedButton->pos(), FDetachedButton->boundingRect().size()).contains(local));
    IRepeater* r = Repeater();
    if (!r || FIsMouseDown)
        return Qt::ArrowCursor;
    // The repeater and the frame share their origin while the repeater alone is selected.
    const Qt::CursorShape cursor = r->UpdateGaperRect(FGaper, FSize, FCom->mapFromScene(AScenePos));
    FGaper->setVisible(FGaper->Mode() != TGaperMode::gmNone);
    return cursor;
}

void THander::InputMouseDown(Qt::MouseButton AButton, TShiftState, const TInputPoint& APos)
{
    // Other buttons leave FPressed null, so the moves and release that follow do nothing.
    FPressed = nullptr;
    if (AButton != Qt::LeftButton)
        return;
    const QPointF local = mapFromScene(APos.Scene);
    FPressed = ItemAt(local);
    if (FPressed == FGaper)
        FGaper->Press(local);
}

void THander::InputMouseMove(TShiftState, const TInputPoint& APos)
{
    if (FPressed == FGaper)
        FGaper->Move(mapFromScene(APos.Scene));
}

void THander::InputMouseUp(Qt::MouseButton, TShiftState, const TInputPoint& APos)
{
    QGraphicsItem* pressed = FPressed;
    FPressed = nullptr;
    const QPointF local = mapFromScene(APos.Scene);
    if (pressed == FGaper) {
        FGaper->Release(local);
        return;
    }
    // A click: released on the handle it pressed.
    if (!pressed || ItemAt(local) != pressed)
        return;
    if (pressed == FVertBtn || pressed == FHorBtn) {
        emit AppendRequested(static_cast<TAppendBtn*>(pressed)->Mode());
        return;
    }
    if (pressed == FDetachedButton) {
        IRepeater* r = Repeater();
        IRepeaterItem* item = FDetachedButton->Item();
        if (r && item) {
            r->SetItemDetached(item, !item->IsDetached());
            // Asked again because switching the cell may destroy it; the guard then yields null
            // and the button is left alone.
            if ((item = FDetachedButton->Item()))
                FDetachedButton->SetIsDetached(item->IsDetached());
        }
    }
}

#include "moc_UWireRepeaterHandles.cpp"
