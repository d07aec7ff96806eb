/*
 * Holds the layers a page worker stacks on its canvas: the content that paints the component tree
 * and pans the view, the rubber band that selects components, the mask that dims all but an edited
 * group, and the sizer that drags the page's edges. They accept no mouse buttons from the scene;
 * presses, moves and releases reach them through the InputMouse methods, in that order, with a
 * press storing what the later calls measure from. Points come in view and scene coordinates, and
 * lengths meant in screen pixels are divided by the worker's ScaleValue. When the band is
 * released, the selection is rebuilt first, and then a plain click outside the mask's hole can end
 * the group editing.
 */
#include "editor/canvas/UWireCanvasLayers.h"

#include <QStyleOptionGraphicsItem>
#include <QPainter>
#include <QTimer>
#include <cmath>

#include "Tavren/Tavren.Error.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
// The comparison is exact: a modifier key or a second button held along with the left one makes it
// false.
bool OnlyLeft(TShiftState s) { return s == TShiftState(TShiftStateFlag::ssLeft); }
} // namespace

// ---- TWirePageWorkerContent ----

TWirePageWorkerContent::TWirePageWorkerContent(TWirePageWorker* AOwner) : QGraphicsObject(AOwner), FPageWorker(AOwner)
{
    setAcceptedMouseButtons(Qt::NoButton);
    // The scene keeps the components below out of its index: adding, moving and removing
    // them no longer re-indexes a page's worth of items, and showing finds them through
    // this one item. Nothing is clipped: the bounds reach past anywhere a component lies.
    setFlag(QGraphicsItem::ItemContainsChildrenInShape);
    // The exposed rectangle: the component tree is painted only where the view shows.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

QRectF TWirePageWorkerContent::boundingRect() const
{
    // The square is centred on the origin and does not depend on the page size, so components left
    // of or above the page lie inside it too.
    return QRectF(-kComponentReach, -kComponentReach, 2 * kComponentReach, 2 * kComponentReach);
}

void TWirePageWorkerContent::SetWidth(float AValue)
{
    // The worker has to allow the change first. A refused call throws before anything is touched,
    // so the size stays as it was.
    if (!FPageWorker->IsCanChangeContentSize())
        throw Exception(QStringLiteral("Can not change content Size directly,  you should do this via contentSize property."));
    prepareGeometryChange();
    FSize.setWidth(AValue);
}

void TWirePageWorkerContent::SetHeight(float AValue)
{
    if (!FPageWorker->IsCanChangeContentSize())
        throw Exception(QStringLiteral("Can not change content Size directly, you should do this via contentSize property."));
    prepareGeometryChange();
    FSize.setHeight(AValue);
}

void TWirePageWorkerContent::SetBackgroundColor(TAlphaColor AValue)
{
    FBackgroundColor = AValue;
    update();
}

void TWirePageWorkerContent::InputMouseDown(Qt::MouseButton, TShiftState AShift, const TInputPoint& APos)
{
    TWirePageWorkScrollArea* area = FPageWorker->ScrollArea();
    if (FPageWorker->IsDragging() && OnlyLeft(AShift))
        area->viewport()->setCursor(Qt::ClosedHandCursor);
    // Both starting points are kept for the whole drag. Each move is measured from them rather
    // than from the move before, so rounding cannot add up.
    FMouseOriPos = APos.View;
    FDragedBasePosition = area->PosValue();
}

void TWirePageWorkerContent::InputMouseMove(TShiftState AShift, const TInputPoint& APos)
{
    if (!OnlyLeft(AShift) || !FPageWorker->IsDragging())
        return;
    TWirePageWorkScrollArea* area = FPageWorker->ScrollArea();
    const TWirePlatform p = FPageWorker->GetPageDocumentPlatform();
    // On the other platforms the page pans vertically at most, even when there is a horizontal
    // bar.
    const bool hori = p == TWirePlatform::WtWeb || p == TWirePlatform::WtDesktop || p == TWirePlatform::WtBlank;
    double dx = area->HasHoriScroll() && hori ? APos.View.x() - FMouseOriPos.x() : 0;
    double dy = area->HasVertScroll() ? APos.View.y() - FMouseOriPos.y() : 0;
    // The pointer moves in screen pixels, the bars count page units: the page follows the
    // hand at every zoom.
    const float z = FPageWorker->ScaleValue();
    // At a zoom of 2, a pointer moved 100 pixels to the right lowers the horizontal position by 50
    // units, which shifts the page by the same 100 pixels on screen.
    area->SetPosValue(FDragedBasePosition - QPointF(dx / z, dy / z));
}

void TWirePageWorkerContent::InputMouseUp(Qt::MouseButton, TShiftState, const TInputPoint&)
{
    if (FPageWorker->IsDragging())
        FPageWorker->ScrollArea()->viewport()->setCursor(Qt::OpenHandCursor);
}

void TWirePageWorkerContent::paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget*)
{
    // The page colour is painted here just for a running preview on a mobile platform.
    if (FPageWorker->IsPreview() && IsMobilePlatform(FPageWorker->GetPageDocumentPlatform()))
        APainter->fillRect(PageRect(), QColor::fromRgba(FBackgroundColor));
    // The components: the scene passes over them (they are drawn by the page), one walk of
    // the tree paints them here.
    TWireRootGroup* root = FPageWorker->GetRootGroup();
    // The transform below holds for a root that is a direct child of this item, and a root not
    // drawn by the page would be painted twice.
    if (!root || root->parentItem() != this || !root->IsDrawnByPage())
        return;
    // Once a paint: the painter as it came, world matrix state and all, goes back.
    APainter->save();
    // Qt applies the left matrix first: from the root to this item, then on to the device with
    // what the painter already had.
    APainter->setTransform(root->itemTransform(this) * APainter->transform());
    // Without a style option (a direct call) the whole tree.
    PaintItemTree(*APainter, root, AOption ? root->mapRectFromItem(this, AOption->exposedRect) : QRectF());
    APainter->restore();
}

// ---- TWireTopLayer ----

TWireTopLayer::TWireTopLayer(TWirePageWorker* AOwner) : FPageWorker(AOwner)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

bool TWireTopLayer::InScope(TWireComponent* ACom, const QRectF& R, bool AAlt)
{
    if (ACom->Locked() || TWireFactory::IsInvisualInteractiveCom(ACom->TypeID()))
        return false;
    // Alt swaps the two tests. With the option on, touching the band is enough and Alt demands
    // that the component lie wholly inside; with the option off it is the other way round.
    const bool intersect = GetAppOption()->GetWorker()->IsSelectComIntersect;
    if (intersect != AAlt)
        return ACom->IntersectsWith(R);
    return R.contains(QRectF(ACom->X(), ACom->Y(), ACom->Width(), ACom->Height()));
}

QRectF TWireTopLayer::GroupRect() const
{
    TWireGroup* g = FPageWorker->ActiveGroup();
    // The corner is mapped into the group, whose coordinates the components use, while the size
    // just loses the zoom: at a zoom of 2, a band of 300 by 100 becomes 150 by 50. There must be
    // an active group.
    const QPointF tl = g->mapFromScene(FSelRect.topLeft());
    const float z = FPageWorker->ScaleValue();
    return QRectF(tl, QSizeF(FSelRect.width() / z, FSelRect.height() / z));
}

void TWireTopLayer::InputMouseDown(Qt::MouseButton, TShiftState AShift, const TInputPoint& APos)
{
    // Alt is let through because it swaps the test in InScope; other modifiers start no band.
    const TShiftState leftAlt = TShiftStateFlag::ssLeft | TShiftStateFlag::ssAlt;
    if (!(OnlyLeft(AShift) || AShift == leftAlt) || FPageWorker->IsPreview())
        return;
    FSelAnchorPoint = APos.Scene;
    FSelRect = QRectF(APos.Scene, QSizeF(0, 0));
    FIsSelecting = true;
}

void TWireTopLayer::UpdateBand(bool AAlt)
{
    const QRectF R = GroupRect();
    TWireGroup* g = FPageWorker->ActiveGroup();
    for (TWireComponent* c : g->Items()) {
        // Just the components whose state flips are repainted, so a move over a full page costs
        // little. FScopeRepaints counts them.
        const bool in = InScope(c, R, AAlt);
        if (in != c->IsInMultiSelectScope()) {
            c->SetIsInMultiSelectScope(in);
            c->update();
            ++FScopeRepaints;
        }
    }
    // Pulling the edges in by half a unit leaves room for the outline. A band from (10, 10) to
    // (110, 60) shrinks to 99 by 49 at 10.5, and as nearbyint by default rounds halves to the even
    // number, it ends up at (10, 10).
    const QRectF shrunk = FSelRect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF rounded(std::nearbyint(shrunk.left()), std::nearbyint(shrunk.top()), std::nearbyint(shrunk.width()),
                         std::nearbyint(shrunk.height()));
    if (rounded != FBandBounds) {
        // boundingRect is built from FBandBounds, so the scene has to be told before the value
        // changes or the old outline could stay behind.
        prepareGeometryChange();
        FBandBounds = rounded;
        FBandVisible = true;
        update();
    }
}

void TWireTopLayer::InputMouseMove(TShiftState AShift, const TInputPoint& APos)
{
    if (!isVisible())
        setVisible(true);
    if (!FIsSelecting || !AShift.testFlag(TShiftStateFlag::ssLeft))
        return;
    // Dragging up or to the left would give negative sizes. From an anchor at (100, 100) to (40,
    // 70), normalizing yields a rectangle at (40, 70) of 60 by 30.
    FSelRect = QRectF(FSelAnchorPoint, APos.Scene).normalized();
    UpdateBand(AShift.testFlag(TShiftStateFlag::ssAlt));
}

void TWireTopLayer::InputMouseUp(Qt::MouseButton, TShiftState AShift, const TInputPoint& APos)
{
    bool canEnd = FIsCanEndEditGroupWhenMouseUp;
    // The permission holds for one release: it is copied and cleared before anything else, whether
    // or not a band was drawn.
    FIsCanEndEditGroupWhenMouseUp = false;
    if (FIsSelecting) {
        FIsSelecting = false;
        TWireGroup* g = FPageWorker->ActiveGroup();
        g->SelNone(false);
        const QRectF R = GroupRect();
        // A band with any width or height was a drag, and a drag does not end the group editing.
        canEnd = canEnd && R.width() == 0 && R.height() == 0;
        const bool alt = AShift.testFlag(TShiftStateFlag::ssAlt);
        for (TWireComponent* c : g->Items()) {
            c->SetIsInMultiSelectScope(false);
            c->SetIsSelected(false);
            // The selection was just emptied: no component is in it twice.
            if (InScope(c, R, alt))
                g->AddComToSelItems(c);
            c->update();
        }
        // Called once after the loop, when the list is complete, instead of once per component.
        g->SelCurrentItems();
    }
    TWireEditGroupMaskLayer* mask = FPageWorker->EditGroupMaskLayer();
    // This comes after the selection because both work on the active group, which ending the edit
    // may change. A click inside the hole stays in the group.
    if (canEnd && !FPageWorker->IsPreview() && mask && mask->isVisible() && !mask->HollowRect().contains(APos.Scene))
        FPageWorker->EndEditGroup(FPageWorker->ActiveGroup());
    if (FBandVisible) {
        prepareGeometryChange();
        FBandVisible = false;
        // Without the reset, a later band with the same bounds would look unchanged to UpdateBand
        // and stay hidden.
        FBandBounds = QRectF();
    }
    FPageWorker->HideTopLayer();
}

QRectF TWireTopLayer::boundingRect() const
{
    // The extra unit on each side covers the outline, which is drawn centred on the edge and so
    // reaches past it.
    return FBandVisible ? FBandBounds.adjusted(-1, -1, 1, 1) : QRectF();
}

void TWireTopLayer::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!FBandVisible)
        return;
    // The view does not save the painter around its items: each leaves it as it found it.
    APainter->save();
    APainter->setPen(QPen(QColor::fromRgba(0xFF41C7D6), 1));
    // An alpha of 0x20 is about an eighth, so the components under the band stay visible.
    APainter->setBrush(QColor::fromRgba(0x2041C7D6));
    APainter->drawRect(FBandBounds);
    APainter->restore();
}

// ---- TWireEditGroupMaskLayer ----

TWireEditGroupMaskLayer::TWireEditGroupMaskLayer(QGraphicsItem* AParent) : QGraphicsObject(AParent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void TWireEditGroupMaskLayer::SetHollowRect(const QRectF& AValue)
{
    FHollowRect = AValue;
    update();
}

void TWireEditGroupMaskLayer::SetMaskRect(const QRectF& AValue)
{
    prepareGeometryChange();
    FMaskRect = AValue;
    update();
}

void TWireEditGroupMaskLayer::SetMaskColor(TAlphaColor AValue)
{
    FMaskColor = AValue;
    update();
}

void TWireEditGroupMaskLayer::SetMaskAlpha(float AValue)
{
    FMaskAlpha = AValue;
    update();
}

void TWireEditGroupMaskLayer::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The old path is dropped before the check, so FPath is empty whenever no mask is drawn. An
    // all-zero hollow rectangle switches the mask off.
    FPath = QPainterPath();
    if (FHollowRect == QRectF(0, 0, 0, 0))
        return;
    // A point inside both rectangles is enclosed twice and, under the odd-even rule, not filled:
    // that makes the hole.
    FPath.setFillRule(Qt::OddEvenFill);
    FPath.addRect(FMaskRect);
    FPath.addRect(FHollowRect);
    const qreal opacity = APainter->opacity();
    // setOpacity replaces the painter's value instead of multiplying it, so the old one is put
    // back by hand below.
    APainter->setOpacity(FMaskAlpha);
    APainter->fillPath(FPath, QColor::fromRgba(FMaskColor));
    APainter->setOpacity(opacity);
}

// ---- TPageWorkerSizer ----

TPageWorkerSizer::TPageWorkerSizer(TWirePageWorker* AOwner) : QGraphicsObject(AOwner), FPageWorker(AOwner)
{
    setAcceptedMouseButtons(Qt::NoButton);
    FMinSize = QSizeF(200, 200);
    FRestrictSize = false;
    FTimer = new QTimer(this);
    // Twenty ticks a second at 10 units each let the page grow by about 200 units a second.
    FTimer->setInterval(50);
    connect(FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
}

TPageWorkerSizer::~TPageWorkerSizer()
{
    FTimer->stop();
}

void TPageWorkerSizer::SmSetSize(const QSizeF& ASize)
{
    prepareGeometryChange();
    FSize = ASize;
}

void TPageWorkerSizer::DoChangeSize(const QPointF& ASize)
{
    SmSetSize(QSizeF(ASize.x(), ASize.y()));
    FPageWorker->RefreshSize(FSize);
}

float TPageWorkerSizer::GetGripSize2() const
{
    // Divided by the zoom, the grip keeps its size on the screen: 10 pixels are 5 units at a zoom
    // of 2.
    return FGripSize / FPageWorker->ScaleValue();
}

bool TPageWorkerSizer::ConfirmSizeDirection()
{
    if (!FCanSize)
        return false;
    const double W = FSize.width(), H = FSize.height();
    const TBounds& pad = FPageWorker->ShellFramePadding();
    const double PL = pad.Left, PT = pad.Top, PW = pad.Width(), PH = pad.Height(), G = GetGripSize2();
    const TWirePlatform p = FPageWorker->GetPageDocumentPlatform();
    const auto hit = [&](QRectF r) {
        InflateGripHitRect(r);
        return r.contains(FMouseDownPos);
    };
    bool armed = false;
    if (p == TWirePlatform::WtWeb || p == TWirePlatform::WtDesktop) {
        // The corner is tested first because it overlaps the right strip. With W 1000, H 800, PW
        // and PH 20 and G 10, the corner starts at (950, 760) and the strip runs down to 780, so a
        // press at (990, 770) hits both and has to size both ways.
        if (hit(QRectF(QPointF(W - 2 * PW - G, H - 2 * PH), QPointF(W, H))))
            armed = FCanSize_RB = true;
        else if (hit(QRectF(QPointF(W - PW, PT), QPointF(W, H - PH))))
            armed = FCanSize_R = true;
        else if (hit(QRectF(QPointF(PL, H - PH), QPointF(W - 2 * PW, H))))
            armed = FCanSize_B = true;
    } else if (FPageWorker->GetScreenOrientation() == TWireScreenOrientation::WoLandscape) {
        // In landscape PT stands in for PL and PW for PH. Here and in the last branch the bottom
        // edge is the one that can be dragged.
        armed = FCanSize_B = hit(QRectF(QPointF(PT, H - PW), QPointF(W, H)));
    } else {
        armed = FCanSize_B = hit(QRectF(QPointF(PL, H - PH), QPointF(W, H)));
    }
    // A group in edit mode blocks page sizing.
    return armed && FPageWorker->ActiveGroup() == FPageWorker->RootGroup();
}

void TPageWorkerSizer::KeyDown(int, TShiftState AShift)
{
    FCtrlPress = AShift.testFlag(TShiftStateFlag::ssCtrl);
}

void TPageWorkerSizer::KeyUp(int AKey, TShiftState AShift)
{
    // The speed must not stay tripled once Ctrl is let go.
    if (AKey == Qt::Key_Control || !AShift.testFlag(TShiftStateFlag::ssCtrl))
        FCtrlPress = false;
}

void TPageWorkerSizer::InputMouseDown(Qt::MouseButton, TShiftState, const TInputPoint& APos)
{
    const QPointF local = mapFromScene(APos.Scene);
    FMouseDownPos = FOldMouseDownPos = FMouseMovePos = local;
    // The direction flags may be set although this comes out false, namely while a group is
    // edited; InputMouseUp therefore clears them on its own check.
    FIsMouseDown = ConfirmSizeDirection();
}

void TPageWorkerSizer::InputMouseMove(TShiftState AShift, const TInputPoint& APos)
{
    const QPointF local = mapFromScene(APos.Scene);
    // With no button or key held this is hovering, and the worker updates its hot states instead.
    if (AShift == TShiftState()) {
        FPageWorker->UpdateHotStates(FPageWorker->mapFromScene(APos.Scene));
        return;
    }
    if (!FIsMouseDown || !AShift.testFlag(TShiftStateFlag::ssLeft))
        return;
    // While the timer grows the page, moves do not size it. Moving up from the last point stops
    // the timer, and the next move sizes by hand again.
    if (FTimer->isActive()) {
        if (local.y() < FMouseMovePos.y())
            FTimer->stop();
        return;
    }
    TWirePageWorkScrollArea* area = FPageWorker->ScrollArea();
    const TWirePlatform p = FPageWorker->GetPageDocumentPlatform();
    const bool growable = IsMobilePlatform(p) || p == TWirePlatform::WtDesktop;
    const QPointF inParent = APos.View;
    // Once the page fills the view's height, the last 20 pixels at the bottom start the automatic
    // growth: with a client height of 600, that is from a y above 580. Without it the drag would
    // end at the view's edge.
    if (growable && FPageWorker->SmSize().height() * FPageWorker->ScaleValue() >= area->height()
        && inParent.y() > area->ClientHeight() - 20) {
        FCtrlPress = AShift.testFlag(TShiftStateFlag::ssCtrl);
        FTimer->start();
    } else if (pos().y() + local.y() < kMaxPageSide && pos().x() + local.x() < kMaxPageSide) {
        SizeByPoint(local, true);
    }
    FMouseMovePos = local;
    update();
}

void TPageWorkerSizer::TimerTick()
{
    // At the limit the ticks do nothing, but the timer runs on until the pointer moves up or the
    // button is released.
    if (pos().y() + FMouseMovePos.y() + 10 >= kMaxPageSide)
        return;
    // The stored point moves on as if the pointer had, so the page keeps growing under a hand that
    // holds still.
    FMouseMovePos.ry() += 10;
    SizeByPoint(FMouseMovePos, true);
    FPageWorker->ScrollArea()->ReAlign(0, FCtrlPress ? 30 : 10);
}

void TPageWorkerSizer::InputMouseUp(Qt::MouseButton, TShiftState, const TInputPoint&)
{
    // The timer goes first, so that no tick can size the page after the release.
    FTimer->stop();
    if (FIsMouseDown || HasSizingDirection()) {
        FIsMouseDown = false;
        ClearSizingDirections();
    }
    if (FSizing) {
        FSizing = false;
        FPageWorker->ScrollArea()->ReAlign();
        FPageWorker->StopAutoScroll();
        const QSizeF s = FPageWorker->SmSize();
        // Dragging at a zoom can leave fractions; the final size is rounded to whole units, 800.4
        // to 800.
        FPageWorker->RefreshSize(QSizeF(std::nearbyint(s.width()), std::nearbyint(s.height())));
    }
    setVisible(false);
    update();
}

QString TPageWorkerSizer::SizeText() const
{
    if (!FIsMouseDown && !FSizing)
        return QString();
    const QSizeF c = FPageWorker->GetContentSize();
    // The cast to an integer matters: arg with a double writes six significant digits and would
    // turn 1234567 into 1.23457e+06.
    return QStringLiteral("%1 * %2").arg(qint64(std::nearbyint(c.width()))).arg(qint64(std::nearbyint(c.height())));
}

QRectF TPageWorkerSizer::boundingRect() const
{
    // Grip and margin are screen pixels, so the border around the page widens in page units as the
    // view zooms out.
    const float g = (FGripSize + 4) / FPageWorker->ScaleValue();
    return QRectF(QPointF(0, 0), FSize).adjusted(-g, -g, g, g);
}

void TPageWorkerSizer::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QString text = SizeText();
    if (text.isEmpty())
        return;
    TWirePageWorkScrollArea* area = FPageWorker->ScrollArea();
    const float z = FPageWorker->ScaleValue();
    const QPointF centre =
        mapFromScene(area->ViewToScene(QPointF(area->ClientWidth() / 2.0, area->ClientHeight() / 2.0)));
    // Box and font are divided by the zoom to look the same at any scale: at 2 the box is 70 by 25
    // units and the font 8 points.
    const double w = 140 / z, h = 50 / z;
    const QRectF box(std::nearbyint(centre.x() - w / 2), std::nearbyint(centre.y() - h / 2), std::nearbyint(w),
                     std::nearbyint(h));
    APainter->save();
    APainter->setOpacity(0.2);
    APainter->fillRect(box, Qt::black);
    APainter->setOpacity(1);
    QFont f = APainter->font();
    f.setPointSizeF(16 / z);
    APainter->setFont(f);
    APainter->setPen(QColor::fromRgba(0xFFFE4066));
    APainter->drawText(box, Qt::AlignCenter, text);
    APainter->restore();
}

#include "moc_UWireCanvasLayers.cpp"
