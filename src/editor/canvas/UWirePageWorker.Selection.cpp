// Selection, addressing components by group path, hit testing, presses on the empty
// canvas, auto scrolling while the selection is dragged, and hand panning.
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UCurvedLineAdjuster.h"
#include "components/model/UWireComponentEditor.h"
#include "components/model/UWireCurveLine.h"
#include "editor/canvas/UWireTextInputer.h"

#include <QHash>
#include <QTimer>

#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWireSelectFrame.h"

namespace {
// Empty parts are dropped, so "a,,b" gives two ids and an empty text gives none. When both kinds
// of comma occur, the split is at "," alone. Ids are not trimmed: "a, b" gives "a" and " b", and
// the second is looked up with its space.
QStringList SplitIDs(const QString& AText)
{
    // A text without "," but with the full-width comma is split at that one.
    const QChar sep = !AText.contains(QLatin1Char(',')) && AText.contains(QChar(0xFF0C)) ? QChar(0xFF0C) : QLatin1Char(',');
    return AText.split(sep, Qt::SkipEmptyParts);
}

// The check goes by class name through Qt's meta object, so classes derived from TWireBorder count
// as well. ACom must not be null.
bool IsBorderKind(const TWireComponent* ACom)
{
    return ACom->inherits("TWireBorder");
}
} // namespace

// Brings what depends on the selection into line with the active group: the text editor, the
// frame, the link buttons, the mask and the curve adjuster. The flag decides only whether
// SelectionChanged is emitted at the end; the refresh itself runs either way.
void TWirePageWorker::UpdateSelection(bool AIsTrigerChangeEvent)
{
    // Outside the normal status, such as while a page loads, nothing is refreshed and no signal
    // goes out. Code that selects in that state must call this again once the status is back to
    // normal.
    if (FWorkerStatus != TPageWorkerStatus::WsNormal)
        return;
    // The edited component is no longer the one selection: the edit is dropped.
    if (FTextInputer && FTextInputer->isVisible()
        && (!FActiveGroup || FActiveGroup->GetSelOneItem() != FTextInputer->Master()))
        FTextInputer->Close(TWireTextInputer::crCancel);
    FSelFrame->Refresh();
    CreateLinkDragButtonbars();
    HideLinkTargetPagePanel();
    RefreshEditGroupMaskLayer();
    RefreshCurveAdjuster();
    if (FActiveGroup)
        FActiveGroup->update();
    if (!AIsTrigerChangeEvent)
        return;
    // Listeners get nullptr for an empty selection, so they need not test for an empty list.
    // Otherwise they get the address of the list SelItems() refers to, not a copy made here; a
    // listener that needs the selection later should copy it.
    if (!FActiveGroup || FActiveGroup->SelItems().isEmpty())
        emit SelectionChanged(nullptr);
    else
        emit SelectionChanged(&FActiveGroup->SelItems());
}

// Dims the page around a nested group while that group is edited. The mask is computed from the
// visible part of the scene, so it goes stale when the view moves: Scroll and SetScaleValue call
// this again while the layer is visible.
void TWirePageWorker::RefreshEditGroupMaskLayer()
{
    if (!FEditGroupMaskLayer)
        return;
    // With no active group or with the root active there is nothing to dim. The hole is emptied as
    // well, so that the last group's hole does not stay behind in the hidden layer.
    if (!FActiveGroup || FActiveGroup == FRootGroup) {
        FEditGroupMaskLayer->setVisible(false);
        FEditGroupMaskLayer->SetHollowRect(QRectF(0, 0, 0, 0));
        RefreshScrollViewController();
        return;
    }
    FEditGroupMaskLayer->SetMaskRect(FScrollArea->mapToScene(FScrollArea->viewport()->rect()).boundingRect());
    // The hole shows what the group holds: while it is edited its own bounds cover the page.
    const QRectF hole = FActiveGroup->GetContentAbsoluteBounds().adjusted(1, 1, -1, -1);
    // The hole is one unit smaller on each side than the content: content at (10, 10) sized 100 x
    // 50 gives a hole at (11, 11) sized 98 x 48.
    FEditGroupMaskLayer->SetHollowRect(hole);
    FEditGroupMaskLayer->setVisible(true);
    RefreshScrollViewController();
}

// Walks down from the root, looking up each id in the group found before it. The path "g1,g2" with
// the component id "b" looks for g1 in the root, g2 in g1 and b in g2. An empty path means the
// root, and an empty component id returns the group itself. The result is null when the group or
// the component is not found.
TWireComponent* TWirePageWorker::GetComByGroupIDPath(const QString& AGroupIDPath, const QString& AComID,
                                                     bool ACreateIfNotExist)
{
    TWireGroup* group = FRootGroup;
    if (!AGroupIDPath.isEmpty()) {
        for (const QString& id : SplitIDs(AGroupIDPath)) {
            // An id that belongs to something other than a group ends the walk too, because the
            // cast then gives null.
            group = group ? qobject_cast<TWireGroup*>(group->GetComByID(id, false)) : nullptr;
            if (!group)
                break;
        }
        // A failed path yields a single new group inside the active group, however many levels
        // were missing. No id from the path is passed on to the new group, so a second call with
        // the same path must not count on finding it.
        if (!group && ACreateIfNotExist && FActiveGroup) {
            TWireComponent* made = TWireFactory::CreateComponent(QStringLiteral("__group__"), FActiveGroup, this, -1);
            group = qobject_cast<TWireGroup*>(made);
        }
    }
    if (!group)
        return nullptr;
    if (AComID.isEmpty())
        return group;
    return group->GetComByID(AComID, false);
}

// AComList may be null. When it is given, the new components are appended and its earlier entries
// stay, so one list can collect the results of several calls.
void TWirePageWorker::CreateComInSpecifiedGroup(const QString& AGroupIDPath, const QString& AComXML,
                                                QList<TWireComponent*>* AComList)
{
    if (AComXML.isEmpty())
        return;
    auto* group = qobject_cast<TWireGroup*>(GetComByGroupIDPath(AGroupIDPath, QString(), true));
    if (!group)
        return;
    TWireComList created;
    // AComXML may hold several sibling elements, while XML allows a single root element; the
    // wrapping "controls" element supplies it.
    group->CreateComItemsByXMLStr(QStringLiteral("<controls>") + AComXML + QStringLiteral("</controls>"), &created,
                                  QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    if (AComList)
        *AComList += created;
}

// Replaces the group's selection with the listed components. Ids that match nothing are skipped,
// and if none match, the old selection stays. By then the group may already have been entered for
// editing.
void TWirePageWorker::SelComsInSpecifiedGroup(const QString& AGroupIDPath, const QString& AComIDs)
{
    auto* group = qobject_cast<TWireGroup*>(GetComByGroupIDPath(AGroupIDPath, QString(), false));
    if (!group)
        return;
    // A nested group has to be the edited one first: UpdateSelection reads the selection of the
    // active group, not of the group named by the path. The root needs no entering.
    if (!group->IsRootGroup() && !group->IsEditing())
        EditGroup(group);
    const QStringList ids = SplitIDs(AComIDs);
    // One index per call: undo steps over thousands of components select them all.
    QHash<QString, TWireComponent*> index;
    index.reserve(group->Count());
    // Should two components share an id, the later one in the list replaces the earlier one in the
    // index and is the one selected.
    for (TWireComponent* c : group->Items())
        index.insert(c->ID(), c);
    TWireComList found;
    for (const QString& id : ids)
        if (TWireComponent* c = index.value(id, nullptr))
            found.append(c);
    if (found.isEmpty())
        return;
    group->SelNone(false);
    // An id listed twice puts its component into the found list twice; the IsSelected test keeps
    // it from being added to the selection a second time.
    for (TWireComponent* c : found)
        if (!c->IsSelected())
            group->AddComToSelItems(c);
    // Runs once after the loop, so that the frame and the listeners see the complete selection
    // instead of one update for each component.
    UpdateSelection(true);
    group->NotificationComsSelecteChanged();
    group->update();
}

// Unlike selecting, this does not enter the group, and a path that leads nowhere is ignored.
void TWirePageWorker::SelNoneInSpecifiedGroup(const QString& AGroupIDPath)
{
    if (auto* group = qobject_cast<TWireGroup*>(GetComByGroupIDPath(AGroupIDPath, QString(), false)))
        group->SelNone(true);
}

// Searches the items from last to first, so the later of two overlapping components wins, and goes
// down into groups to return the deepest hit. A group whose children are all missed is returned
// itself, and the root stands in when nothing is hit. A group skipped by one of the flags hides
// its children from the search too. AX and AY are in the root group's coordinates.
TWireComponent* TWirePageWorker::GetTopMostCom(float AX, float AY, bool ASkipNonHitTestable, bool ASkipInvisible,
                                               bool ASkipHidden)
{
    // The lambda calls itself for nested groups, which needs a named std::function; a plain auto
    // lambda could not refer to itself.
    std::function<TWireComponent*(TWireGroup*, QPointF)> search = [&](TWireGroup* g, QPointF p) -> TWireComponent* {
        const TWireComList& items = g->Items();
        for (int i = int(items.size()) - 1; i >= 0; --i) {
            TWireComponent* c = items[i];
            if ((ASkipNonHitTestable && !c->HitTest()) || (ASkipInvisible && !c->Visible())
                || (ASkipHidden && !c->IsShowInParent()) || IsBorderKind(c))
                continue;
            if (!QRectF(c->X(), c->Y(), c->Width(), c->Height()).contains(p))
                continue;
            // The point is moved into the group's own coordinates before going down: for a group
            // at (100, 50), the point (120, 70) is searched at (20, 20).
            if (auto* cg = qobject_cast<TWireGroup*>(c))
                if (TWireComponent* inner = search(cg, p - QPointF(c->X(), c->Y())))
                    return inner;
            return c;
        }
        return nullptr;
    };
    TWireComponent* hit = search(FRootGroup, QPointF(AX, AY));
    return hit ? hit : FRootGroup;
}

// Differs from GetTopMostCom in when it filters: it goes into a group first and tests HitTest on
// what came back. A child that takes hits is therefore found even inside a group that does not.
// Visibility and border components play no part here.
TWireComponent* TWirePageWorker::GetTopMostCom2(float AX, float AY, bool ASkipNonHitTestable)
{
    std::function<TWireComponent*(TWireGroup*, QPointF)> search = [&](TWireGroup* g, QPointF p) -> TWireComponent* {
        const TWireComList& items = g->Items();
        for (int i = int(items.size()) - 1; i >= 0; --i) {
            TWireComponent* c = items[i];
            if (!QRectF(c->X(), c->Y(), c->Width(), c->Height()).contains(p))
                continue;
            TWireComponent* result = c;
            if (auto* cg = qobject_cast<TWireGroup*>(c))
                result = search(cg, p - QPointF(c->X(), c->Y()));
            // For a group in which no child was hit, the result is the group itself, so it is the
            // group's own HitTest that counts. On failure the search goes on with the component
            // below.
            if (ASkipNonHitTestable && !result->HitTest())
                continue;
            return result;
        }
        // Here a miss returns the group that was searched rather than null, so the caller above
        // can use the result without a null test.
        return g;
    };
    return search(FRootGroup, QPointF(AX, AY));
}

// True only if exactly one component is selected and it is also the topmost one at the position.
// The position comes in content coordinates and is converted, since the group's lookup is given
// scene coordinates.
bool TWirePageWorker::IsTopComOnPos(const QPointF& AContentPos)
{
    if (!FActiveGroup || FActiveGroup->SelItems().size() != 1)
        return false;
    const QPointF scene = ContentToScene(AContentPos);
    return FActiveGroup->GetTopZOrderCom(scene, true) == FActiveGroup->SelItems().first();
}

// A press on the empty canvas clears the selection and then starts either resizing the page or the
// top layer's own handling. In preview it stops after clearing. With a page loaded, an active
// group is required, as it is used without a test.
void TWirePageWorker::MouseDown(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos)
{
    if (!FCurrentPage)
        return;
    // Must be read before SelNone empties the list; afterwards the answer would no longer tell
    // whether something had been selected at the press.
    FTopLayer->SetIsCanEndEditGroupWhenMouseUp(FActiveGroup->SelItems().isEmpty());
    FActiveGroup->SelNone(true);
    if (FIsPreview)
        return;
    const TWirePlatform p = FProjectParams.WirePlatform;
    const bool sizable = p == TWirePlatform::WtMobile || p == TWirePlatform::WtPad || p == TWirePlatform::WtDesktop;
    const TInputPoint pt{AScenePos, FScrollArea->SceneToView(AScenePos)};
    // The resize zones are defined in the worker's own coordinates, hence the mapping from the
    // scene. Elsewhere the press goes on to the top layer.
    if (sizable && IsInPageResizeArea(mapFromScene(AScenePos))) {
        FPageWorkerSizer->SmSetSize(FSize);
        FPageWorkerSizer->setPos(0, 0);
        FPageWorkerSizer->FMinSize = QSizeF(200, 200);
        // On mobile platforms the height may not shrink below the default page plus the shell's
        // bottom padding. With a 375 x 667 default and a padding of 60 the minimum is 727, or 435
        // when the page is turned against the project's orientation, since the default's width
        // then counts as its height.
        if (IsMobilePlatform(p)) {
            const QSizeF def(FProjectParams.FDefaultPageSize);
            const bool same = GetScreenOrientation() == FProjectParams.ScreenOrientation;
            FPageWorkerSizer->FMinSize =
                QSizeF(0, std::nearbyint(ShellFramePadding().Bottom + (same ? def.height() : def.width())));
        }
        FPageWorkerSizer->setVisible(true);
        FScrollArea->SetCapture(FPageWorkerSizer, FPageWorkerSizer);
        FPageWorkerSizer->InputMouseDown(AButton, AShift, pt);
        return;
    }
    TopLayerMouseDown(AButton, AShift, AScenePos);
}

// Shows the layer and gives it the capture before passing the press on. HideTopLayer is the
// counterpart that gives both back.
void TWirePageWorker::TopLayerMouseDown(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos)
{
    ShowTopLayer();
    FScrollArea->SetCapture(FTopLayer, FTopLayer);
    FTopLayer->InputMouseDown(AButton, AShift, TInputPoint{AScenePos, FScrollArea->SceneToView(AScenePos)});
}

void TWirePageWorker::DblClick(const QPointF& AScenePos)
{
    if (FIsPreview)
        return;
    // Double clicks within the page area are ignored here; one in the space around it goes to the
    // active group.
    const QPointF c = SceneToContent(AScenePos);
    if (!QRectF(QPointF(0, 0), GetContentSize()).contains(c) && FActiveGroup)
        FActiveGroup->OnSelfDblClick();
}

void TWirePageWorker::ShowTopLayer()
{
    FTopLayer->setVisible(true);
}

void TWirePageWorker::HideTopLayer()
{
    FTopLayer->setVisible(false);
    // The capture is released only if the top layer holds it, so hiding the layer does not cut off
    // a drag owned by the selection frame or the page sizer.
    if (FScrollArea && FScrollArea->Captured() == FTopLayer)
        FScrollArea->ReleaseCapture();
}

void TWirePageWorker::ShowSelFrame()
{
    FSelFrame->Refresh();
}

void TWirePageWorker::HideSelFrame()
{
    FSelFrame->HideSelf();
}

// The selection's rectangle is relative to the active group, so the group's offset is added: a
// selection at (5, 5) in a group offset by (100, 40) puts the frame at (105, 45). With nothing
// selected the frame keeps its bounds.
void TWirePageWorker::ResetSelFrameSize()
{
    if (FActiveGroup && !FActiveGroup->SelItems().isEmpty())
        FSelFrame->SetBounds(FActiveGroup->GetSelComsRect().translated(FActiveGroup->PosOffset()));
}

// The frame takes no presses during hand panning or in preview; button and modifiers do not
// matter.
bool TWirePageWorker::SelFrameHitAvailable(Qt::MouseButton, TShiftState)
{
    return !FIsDragging && !FIsPreview;
}

// Hands a press that landed on a component over to the frame, so the same press can start a drag.
// The selection is updated first, because the frame must fit the pressed component before it
// handles the press.
void TWirePageWorker::SelFrameMouseDownFromCom(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos)
{
    UpdateSelection(true);
    FScrollArea->SetCapture(FSelFrame, FSelFrame);
    FSelFrame->InputMouseDown(AButton, AShift, TInputPoint{AScenePos, FScrollArea->SceneToView(AScenePos)});
    FSelFrame->SetIsMouseDownDispatchedFromCom(true);
}

void TWirePageWorker::RefreshSelFrame()
{
    FSelFrame->Refresh();
}

void TWirePageWorker::SetSelFrameShown(bool AValue)
{
    if (AValue)
        FSelFrame->Refresh();
    else
        FSelFrame->HideSelf();
}

// The adjuster is open for exactly one selected component that is a curve line, outside preview.
// Any other selection closes it; casting a null component gives null as well, so no separate test
// is needed.
void TWirePageWorker::RefreshCurveAdjuster()
{
    TWireComponent* one =
        FActiveGroup && FActiveGroup->SelItems().size() == 1 ? FActiveGroup->SelItems().first() : nullptr;
    auto* line = dynamic_cast<IWireCurveLine*>(one);
    if (!line || FIsPreview) {
        CloseCurveAdjuster();
        return;
    }
    // UpdateSelection gets here often; an adjuster already open on this line is left as it is
    // instead of being set up again.
    if (FCurveAdjuster->Arrow() == one && FCurveAdjuster->isVisible())
        return;
    FCurveAdjuster->SetArrow(one);
    FCurveAdjuster->ShowSelf();
    line->SetCurveAdjuster(FCurveAdjuster);
    FCurveAdjuster->SetControlPointVisible(!line->IsCurved());
    line->WHVisibleOnInspector();
}

void TWirePageWorker::SetCurrentComponentEditor(IComponentEditor* AEditor)
{
    FComponentEditor = AEditor;
    // The same object is also kept as a QObject. The cast gives null for a null editor, or for one
    // whose class does not derive from QObject.
    FComponentEditorGuard = dynamic_cast<QObject*>(AEditor);
}

// Clearing the arrow matters as much as closing: RefreshCurveAdjuster returns early for an arrow
// it already has, so the next selection of the same line gets a full setup.
void TWirePageWorker::CloseCurveAdjuster()
{
    if (!FCurveAdjuster)
        return;
    FCurveAdjuster->CloseSelf();
    FCurveAdjuster->SetArrow(nullptr);
}

// ---- auto scroll ----

bool TWirePageWorker::AutoScrollByDrag(const QPointF& AMouseScenePos, float AOffsetX, float AOffsetY)
{
    // The return value tells whether the canvas is scrolling by itself. It does so for drags on
    // the root only, not inside a nested group.
    if (FActiveGroup != FRootGroup)
        return false;
    const QPointF workerInArea = FScrollArea->SceneToView(mapToScene(QPointF(0, 0)));
    // With the worker's top exactly at the view's top, a purely upward drag has nothing more to
    // reveal; the next test does the same for the left side.
    if (AOffsetX == 0 && workerInArea.y() == 0 && AOffsetY < 0)
        return false;
    if (AOffsetY == 0 && workerInArea.x() == 0 && AOffsetX < 0)
        return false;
    FAutoScrollDirections = TAutoScrollDirections();
    const QPointF P = FScrollArea->SceneToView(AMouseScenePos);
    const TWirePlatform p = FProjectParams.WirePlatform;
    if (p != TWirePlatform::WtWeb && p != TWirePlatform::WtBlank) {
        StopAutoScroll();
        return false;
    }
    const QRectF frame = FSelFrame->Rect();
    // The pointer must be within 40 pixels of the view's edge, and the frame must still have more
    // than 40 units left to the worker's edge. In a view 600 high, y = 561 starts scrolling down
    // and y = 560 does not.
    if (frame.bottom() < FSize.height() - 40 && P.y() + 40 > FScrollArea->ClientHeight()) {
        FAutoScrollDirections.Orientation |= int(TAutoScrollOrientation::Vert);
        FAutoScrollDirections.IsForward = true;
    } else if (frame.top() > 40 && P.y() < 40) {
        FAutoScrollDirections.Orientation |= int(TAutoScrollOrientation::Vert);
        FAutoScrollDirections.IsForward = false;
    }
    // Sideways scrolling exists on the blank platform only. Orientation is a set of bits, so this
    // adds to a vertical direction found above instead of replacing it.
    if (p == TWirePlatform::WtBlank) {
        if (frame.right() < FSize.width() - 40 && P.x() + 40 > FScrollArea->ClientWidth()) {
            FAutoScrollDirections.Orientation |= int(TAutoScrollOrientation::Hori);
            FAutoScrollDirections.IsForward = true;
        } else if (frame.left() > 40 && P.x() < 40) {
            FAutoScrollDirections.Orientation |= int(TAutoScrollOrientation::Hori);
            FAutoScrollDirections.IsForward = false;
        }
    }
    if (FAutoScrollDirections.Orientation == 0) {
        StopAutoScroll();
        return false;
    }
    FOldSize = GetContentSize();
    // A running timer is not restarted; its next tick reads the directions just set.
    if (FAutoScrollTimer && FAutoScrollTimer->isActive())
        return true;
    // Created at the first need and reused afterwards. One tick every 10 ms with steps of 10 makes
    // about 1000 units per second at most.
    if (!FAutoScrollTimer) {
        FAutoScrollTimer = new QTimer();
        FAutoScrollTimer->setInterval(10);
        QObject::connect(FAutoScrollTimer, &QTimer::timeout, this, [this] { AutoScrollTick(); });
    }
    FAutoScrollTimer->start();
    // While this is set, DoAdjustSize does not report or store content size changes.
    FIsAutoScrolling = true;
    return true;
}

void TWirePageWorker::StopAutoScroll()
{
    if (FAutoScrollTimer)
        FAutoScrollTimer->stop();
    FIsAutoScrolling = false;
    FAutoScrollDirections = TAutoScrollDirections();
}

void TWirePageWorker::AutoScrollTick()
{
    // The picture shows only what was visible when the drag started.
    EndDragBackdrop();
    // Outside 0 to 6000 the tick does nothing, though the timer goes on. The test comes before the
    // step, so a right edge at 5995 still moves to 6005.
    const QRectF f = FSelFrame->Rect();
    if (!(f.left() > 0 && f.top() > 0 && f.right() < 6000 && f.bottom() < 6000))
        return;
    const float step = FAutoScrollDirections.IsForward ? 10 : -10;
    if (FAutoScrollDirections.Orientation & int(TAutoScrollOrientation::Hori)) {
        // Frame and view move by opposite signs: ScrollBy shifts the content, so scrolling by -10
        // reveals 10 units further on, which is where the frame went.
        FSelFrame->SmSetPosition(FSelFrame->SmPosition() + QPointF(step, 0));
        FScrollArea->ScrollBy(-step, 0);
    }
    if (FAutoScrollDirections.Orientation & int(TAutoScrollOrientation::Vert)) {
        FSelFrame->SmSetPosition(FSelFrame->SmPosition() + QPointF(0, step));
        FScrollArea->ScrollBy(0, -step);
    }
}

// ---- hand panning ----

void TWirePageWorker::SetIsDragging(bool AValue)
{
    // Without a scroll bar there is nothing to pan.
    if (!FScrollArea->HasHoriScroll() && !FScrollArea->HasVertScroll())
        return;
    // A running move, resize, clone or rubber band selection must not lose its input halfway, so
    // the mode cannot change during one.
    if (FSelFrame->IsMouseDown() || FSelFrame->Sizing() || FSelFrame->Cloning() || FTopLayer->IsSelecting())
        return;
    if (AValue == FIsDragging)
        return;
    FIsDragging = AValue;
    FRootGroup->SetHitTest(!AValue);
    // Components stop taking hits so that a press pans instead of selecting. Switching back leaves
    // locked ones without hit testing, which is why the lock is part of the expression.
    for (TWireComponent* c : FRootGroup->Items())
        c->SetHitTest(!AValue && !c->Locked());
    FScrollArea->viewport()->setCursor(AValue ? Qt::OpenHandCursor : Qt::ArrowCursor);
}
