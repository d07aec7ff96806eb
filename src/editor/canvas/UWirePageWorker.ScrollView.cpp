// The canvas bars of a scroll view whose content is edited, and the page's clip area.
#include "editor/canvas/UWirePageWorker.h"

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "components/model/UScrollViewContent.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UComAssistToolbar.h"
#include "editor/canvas/UScrollViewController.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {
// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundPx(double AValue) { return int(std::nearbyint(AValue)); }

// The common gate of the methods below: null unless the group is a scroll view's content, is being
// edited, has its view and allows scrolling while edited. A null group is fine, since the cast
// then gives null.
IScrollViewContentPanel* EditedScrollContent(TWireGroup* AGroup)
{
    auto* panel = dynamic_cast<IScrollViewContentPanel*>(AGroup);
    if (!panel || !AGroup->IsEditing() || !panel->ScrollViewCom() || !panel->IsSupportUsesScrollWhenEdit())
        return nullptr;
    return panel;
}
} // namespace

TScrollViewController* TWirePageWorker::ScrollViewController() const
{
    // Null until RefreshScrollViewController has first needed the bars.
    return FScrolViewController.data();
}

// Brings the bars in line with the content being edited, creating them on first use. In the run,
// or with no such content, they are hidden but kept for the next time.
void TWirePageWorker::RefreshScrollViewController()
{
    IScrollViewContentPanel* panel = FIsPreview ? nullptr : EditedScrollContent(FActiveGroup);
    if (!panel) {
        if (FScrolViewController && !FScrolViewController->isHidden())
            FScrolViewController->SetShown(false);
        return;
    }
    TWireGroup* content = FActiveGroup;
    TWireComponent* view = panel->ScrollViewCom();
    QWidget* host = FScrollArea ? FScrollArea->viewport() : nullptr;
    if (!host)
        return;
    // The signals are connected only at creation; connecting on every refresh would make one
    // scroll run its handlers several times.
    const bool firstUse = !FScrolViewController;
    if (firstUse) {
        FScrolViewController = new TScrollViewController(host);
        FScrolViewController->SetProjectPlatform(FProjectParams.WirePlatform);
        connect(FScrolViewController, &TScrollViewController::Scrolled, this,
                [this](TScrollViewController*, float AH, float AV, float, float) {
                    // The refresh below sets the bars itself; without this test that could come
                    // back as a scroll by the user.
                    if (!FRefreshingController)
                        ControllerScroll(AH, AV);
                });
        connect(FScrolViewController, &TScrollViewController::ScrollStarting, this,
                [this](TScrollViewController*, float AH, float AV, float, float) {
                    FScrollViewControllerBeforeValue = QPointF(AH, AV);
                    // The place is noted once per scroll, so the step later recorded spans the
                    // whole movement and not just its last part.
                    if (!FCtrlScrollPending && !FRefreshingController && FActiveGroup) {
                        FCtrlScrollPending = true;
                        FCtrlScrollBeforePos = FActiveGroup->pos();
                    }
                });
        // Passes back the size really applied, which may differ from the one asked for after
        // rounding and limiting.
        FScrolViewController->ApplyContentSize = [this](const QSizeF& ASize) {
            QSizeF size = ASize;
            ControllerChangeContentSize(size);
            return size;
        };
        connect(FScrolViewController, &TScrollViewController::ContentSizingEnded, this,
                [this] { CommitControllerSize(); });
        // While a slider is held, ControllerScroll leaves the step pending; letting go is what
        // closes it.
        for (QScrollBar* bar : {FScrolViewController->HScrollBar(), FScrolViewController->VScrollBar()})
            connect(bar, &QScrollBar::sliderReleased, this, [this] { CommitControllerScroll(); });
    }
    const float z = FScaleValue;
    const QRectF scene = view->mapRectToScene(view->LocalRect());
    // The view's corners in viewport coordinates, drawn in by one on each side: a view from 100 to
    // 300 gives 101 to 299.
    const QRectF bound = QRectF(FScrollArea->SceneToView(scene.topLeft()), FScrollArea->SceneToView(scene.bottomRight()))
                             .adjusted(1, 1, -1, -1);
    const bool wasHidden = FScrolViewController->isHidden();
    FRefreshingController = true;
    FScrolViewController->SetIsShowHScrollBar(panel->ViewCanHoriScroll());
    FScrolViewController->SetIsShowVScrollBar(panel->ViewCanVertScroll());
    // The controller counts the content in screen units, the panel's own size times the zoom.
    FScrolViewController->SetContentSize(QSizeF(content->Width() * z, content->Height() * z));
    FScrolViewController->SetBoundRect(bound);
    FScrolViewController->SetScaleValue(z);
    if (wasHidden)
        FScrolViewController->SetShown(true);
    else
        FScrolViewController->raise();
    // Scrolled content lies at a negative position, so the sign turns: Y of -50 at zoom 2 gives a
    // bar value of 100.
    FScrolViewController->SetVScrollValue(float(-content->Y() * z));
    FScrolViewController->SetHScrollValue(float(-content->X() * z));
    panel->SetScrollPos(-content->pos());
    FRefreshingController = false;
    FScrolViewController->update();
    // The controller may just have been raised, so the toolbar is put back on top of it.
    if (FAssistToolbar && FAssistToolbar->isVisible())
        FAssistToolbar->raise();
}

// Moves the content to match the bars, whose values are in screen units. For a view 300 high,
// content 1000 high and zoom 2, a value of 400 gives Y -200, while 1500 would give -750 and is
// held at -700. Content smaller than its view stays at 0: the min keeps the lower limit from
// rising above the upper one, which std::clamp requires.
void TWirePageWorker::ControllerScroll(float AH, float AV)
{
    auto* panel = EditedScrollContent(FActiveGroup);
    if (!panel)
        return;
    TWireGroup* content = FActiveGroup;
    const float z = FScaleValue;
    TWireComponent* view = panel->ScrollViewCom();
    // Never past the content's far edge, whatever the bar says.
    const QPointF pos(std::clamp<double>(-RoundPx(AH / z), std::min(0.0, double(view->Width() - content->Width())), 0),
                      std::clamp<double>(-RoundPx(AV / z), std::min(0.0, double(view->Height() - content->Height())), 0));
    // For scrolls that come without a ScrollStarting. During sizing nothing is noted, as the
    // sizing records the position itself.
    if (!FCtrlScrollPending && !FCtrlSizePending) {
        FCtrlScrollPending = true;
        FCtrlScrollBeforePos = content->pos();
    }
    content->SetPoisition(float(pos.x()), float(pos.y()));
    panel->SetScrollPos(-pos);
    content->SetOldBoundBeforeEdit(QRectF(content->pos(), content->Size()));
    // Taken after the move, because the offset depends on where the content now lies within
    // FContent.
    if (content->ChildrenCoordinateMode() == TGroupChildCoordinateMode::cmRelative)
        content->SetPosOffset(content->mapToItem(FContent, QPointF(0, 0)));
    PlaceAssistToolbar();
    RefreshSelFrame();
    if (FScrolViewController)
        FScrolViewController->update();
    // A held slider sends many values, so the step waits for its release; any other scroll is
    // committed at once.
    const bool dragging = FScrolViewController
        && (FScrolViewController->HScrollBar()->isSliderDown() || FScrolViewController->VScrollBar()->isSliderDown());
    // A sizing step moves the bar too: that belongs to the sizing's own step.
    if (!dragging && !FCtrlSizePending)
        CommitControllerScroll();
}

void TWirePageWorker::CommitControllerScroll()
{
    if (!FCtrlScrollPending)
        return;
    // Cleared before the early return, so that an abandoned or empty scroll does not lend its
    // starting place to the next one.
    FCtrlScrollPending = false;
    TWireGroup* content = FActiveGroup;
    if (!EditedScrollContent(content) || content->pos() == FCtrlScrollBeforePos)
        return;
    // Scrolled as the bar moved: one step, made again by its redo.
    auto cmd = std::make_unique<TWorkedOutPropertyCmd>();
    cmd->SetIsAutoSelected(false);
    cmd->AddPropValue(content, QStringLiteral("X"), FCtrlScrollBeforePos.x(), content->X(), false, false);
    cmd->AddPropValue(content, QStringLiteral("Y"), FCtrlScrollBeforePos.y(), content->Y(), false, false);
    FEditSession->Replay(std::move(cmd));
    SetCurrentPageModified();
}

// Takes the wanted size in screen units and replaces it with the applied one. It runs repeatedly
// during one sizing; CommitControllerSize then records the whole.
void TWirePageWorker::ControllerChangeContentSize(QSizeF& ASize)
{
    auto* panel = EditedScrollContent(FActiveGroup);
    if (!panel)
        return;
    TWireGroup* content = FActiveGroup;
    TWireComponent* view = panel->ScrollViewCom();
    if (!FCtrlSizePending) {
        FCtrlSizePending = true;
        FCtrlSizeBefore = QRectF(content->pos(), content->Size());
        // The rectangle just noted holds the position too, so a scroll must not record a step of
        // its own alongside.
        FCtrlScrollPending = false;
    }
    const float z = FScaleValue;
    // Whole page units: a step smaller than one (zoomed in) still moves by one.
    auto toPage = [z](double AScreen, double ANow) {
        const double exact = AScreen / z;
        double v = RoundPx(exact);
        // At zoom 4 a width of 100 shows as 400; dragged to 401 it is 100.25, which rounds back to
        // 100, so it becomes 101. The tolerance keeps a side that was not dragged from creeping by
        // a unit through division error.
        if (v == ANow && std::abs(exact - ANow) > 1e-6)
            v += exact > ANow ? 1 : -1;
        return v;
    };
    // Never smaller than the view that shows it.
    const double w = std::max<double>(toPage(ASize.width(), content->Width()), view->Width());
    const double h = std::max<double>(toPage(ASize.height(), content->Height()), view->Height());
    content->SetSize(QSizeF(w, h));
    content->SetOldBoundBeforeEdit(QRectF(content->pos(), content->Size()));
    // A shorter content keeps no gap at the view's far edge.
    double x = content->X(), y = content->Y();
    // For a view 300 wide and content at -500 cut to 600, the right edge would fall at 100, so x
    // becomes -300. As w is at least the view's width, x never turns positive here.
    if (x + w < view->Width())
        x = view->Width() - w;
    if (y + h < view->Height())
        y = view->Height() - h;
    if (x != content->X() || y != content->Y()) {
        content->SetPoisition(float(x), float(y));
        panel->SetScrollPos(-content->pos());
    }
    ASize = QSizeF(w * z, h * z);
    SetCurrentPageModified();
    RefreshSelFrame();
}

void TWirePageWorker::CommitControllerSize()
{
    if (!FCtrlSizePending)
        return;
    // Both flags go before any return, so the next gesture starts from its own noted values.
    FCtrlSizePending = false;
    FCtrlScrollPending = false;
    TWireGroup* content = FActiveGroup;
    if (!EditedScrollContent(content))
        return;
    const QRectF now(content->pos(), content->Size());
    if (now == FCtrlSizeBefore)
        return;
    // Sized as the handles moved: one step, made again by its redo.
    auto cmd = std::make_unique<TWorkedOutPropertyCmd>();
    cmd->SetIsAutoSelected(false);
    // Position is recorded along with size, since shrinking may have moved the content; undoing
    // the size alone would leave it displaced.
    cmd->AddPropValue(content, QStringLiteral("Width"), FCtrlSizeBefore.width(), now.width(), false, false);
    cmd->AddPropValue(content, QStringLiteral("Height"), FCtrlSizeBefore.height(), now.height(), false, false);
    cmd->AddPropValue(content, QStringLiteral("X"), FCtrlSizeBefore.x(), now.x(), false, false);
    cmd->AddPropValue(content, QStringLiteral("Y"), FCtrlSizeBefore.y(), now.y(), false, false);
    FEditSession->Replay(std::move(cmd));
    ContentChanged(this, TPageContentChangedType::CcContentPropChanged);
}

void TWirePageWorker::SetPageClipArea(const QRectF& AValue)
{
    if (Pages::TWirePageDocument* doc = FCurrentPage ? FCurrentPage->PageDocument() : nullptr) {
        doc->SetClipArea(AValue);
        SetCurrentPageModified();
    }
    // Sent even when there is no page or document to store the area in.
    emit ClipAreaChanged(this);
}
