/*
 * Shows another page's components inside a panel and lets them scroll while the page is previewed.
 * The area makes one view port child, finds it again by alias once creation is done and keeps it
 * in FViewPort, which the later steps depend on. A link's target page is copied to the view port's
 * own link, LoadContent makes the deferred children, and LayoutContent places them and sizes the
 * view port. Entering preview creates a scroll layer from the stored settings; leaving it deletes
 * the layer and puts the view port back where it was.
 */
#include "components/kinds/UWireScrollArea.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireContainers.h"
#include "components/model/UAppRuntimeOptions.h"
#include "editor/interaction/UWireLinksData.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <algorithm>

namespace {
const QString kViewPortAlias = QStringLiteral("viewPort");
} // namespace

// ---- view port ----

void TWireScrollViewPort::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                     IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWirePanelGroupBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The included page's components are made when first shown in the preview. On the
    // editing canvas they are made at once: unbuilt children would be lost on saving.
    SetImmediatelyResolveChildNodes(!(APageLayer && APageLayer->GetIsPreview()));
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(false);
}

void TWireScrollViewPort::ClearWhenPreview()
{
    // The loop walks a copy of the child list, so removing items cannot disturb it. Each child
    // leaves the group before it is deleted, so the group keeps no pointer to freed memory.
    const TWireComList items = Items();
    for (TWireComponent* c : items) {
        RemoveItem(c);
        delete c;
    }
}

void TWireScrollViewPort::DoSetIsPreview(bool AValue)
{
    TWirePanelGroupBase::DoSetIsPreview(AValue);
    if (TWireGroup* area = ParentGroup())
        SetHitTest(area->HitTest());
}

// ---- scroll area ----

void TWireScrollArea::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                 int AZOrder)
{
    TWirePanelGroupBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetColor(0xFFFFFFFFu);
    SetBackgroundVisible(true);
    SetIsForceHitTestInPreview(true);
    SetIsSupportSetAsTarget(false);
    FPromptTextWhenEmpty = MessageTexts[msgLinkDragContentPanelPrompt];
}

void TWireScrollArea::SetCanHoriScroll(bool AValue)
{
    // The field holds the value while no layer exists; SetUpScrollLayer hands it to the next one.
    // A live layer is told at once.
    FCanHoriScroll = AValue;
    if (FScrollLayer)
        FScrollLayer->SetCanHoriScroll(AValue);
}

void TWireScrollArea::SetCanVertScroll(bool AValue)
{
    FCanVertScroll = AValue;
    if (FScrollLayer)
        FScrollLayer->SetCanVertScroll(AValue);
}

void TWireScrollArea::SetShowScrollBars(bool AValue)
{
    FShowScrollBars = AValue;
    if (FScrollLayer)
        FScrollLayer->SetShowScrollBars(AValue);
}

void TWireScrollArea::SetContentLayout(TWireContentLayout AValue)
{
    FContentLayout = AValue;
    LayoutContent();
}

void TWireScrollArea::SetPromptTextWhenEmpty(const QString& AValue)
{
    FPromptTextWhenEmpty = AValue.isEmpty() ? MessageTexts[msgLinkDragContentPanelPrompt] : AValue;
    Repaint();
}

QString TWireScrollArea::PromptShown() const
{
    if (IsPreview() || TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging")))
        return QString();
    return FPromptTextWhenEmpty;
}

void TWireScrollArea::doCreateNewComChildren()
{
    TWirePanelGroupBase::doCreateNewComChildren();
    // A view port that is already there is kept, so a repeated call adds no second one.
    if (GetComByAlias(kViewPortAlias))
        return;
    if (TWireComponent* port = CreateFixedChild(this, QStringLiteral("ScrollViewPort"), kViewPortAlias)) {
        port->SetCaption(QStringLiteral("ScrollViewPort"));
        port->SetPoisition(0, 0);
        port->SetSize(Size());
        port->SetColor(0);
        port->SetBorderVisible(false);
    }
}

void TWireScrollArea::doAfterNewComCreated()
{
    TWirePanelGroupBase::doAfterNewComCreated();
    FViewPort = qobject_cast<TWireScrollViewPort*>(GetComByAlias(kViewPortAlias));
    if (!FViewPort)
        return;
    FViewPort->SetHitTest(IsPreview());
    FViewPort->SetCanEdited(false);
    FViewPort->SetCanMove(false);
    FViewPort->SetEditMode(TModeGroupEditMode::emReadonly);
    FViewPort->SetBorderVisible(false);
    FViewPort->SetLinkFlagVisible(false);
    if (!FViewPort->IsShow())
        FViewPort->SetIsShow(true);
    // If preview was switched on before FViewPort was bound, SetUpScrollLayer returned without a
    // layer, so it gets another chance here.
    if (IsPreview())
        SetUpScrollLayer();
}

void TWireScrollArea::SetUpScrollLayer()
{
    // The layer hooks the window's pointer: pages painted off the main thread get none.
    if (!FViewPort || !QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    // Both creation and the switch to preview can lead here, so an existing layer is reused and
    // merely configured again.
    if (!FScrollLayer)
        FScrollLayer = new TScrollLay(this);
    const TWirePlatform platform = PageLayer() ? PageLayer()->GetPageDocumentPlatform() : TWirePlatform::WtWeb;
    FScrollLayer->SetLayerSize(Size());
    FScrollLayer->SetViewPort(FViewPort);
    FScrollLayer->SetCanHoriScroll(FCanHoriScroll);
    FScrollLayer->SetCanVertScroll(FCanVertScroll);
    FScrollLayer->SetShowScrollBars(FShowScrollBars);
    FScrollLayer->SetViewportSize(Size());
    FScrollLayer->SetMaxValue(FViewPort->Size());
    FScrollLayer->SetIsMobilePlatform(platform == TWirePlatform::WtMobile || platform == TWirePlatform::WtPad);
    FScrollLayer->SetPageWorker(dynamic_cast<QObject*>(PageLayer()));
    FScrollLayer->SetIsLocked(false);
    // The scroll offset is the negated position: a view port at Y = -40 is scrolled down by 40.
    FScrollLayer->ScrollTo(float(-FViewPort->X()), float(-FViewPort->Y()));
    FScrollLayer->SetTrackMode(TMobileScrollTrackMode::StNone);
}

void TWireScrollArea::DoSetIsPreview(bool AValue)
{
    TWirePanelGroupBase::DoSetIsPreview(AValue);
    if (AValue) {
        // Taken before the layer is set up, since scrolling moves the view port itself.
        FViewPortPosBeforePreview = FViewPort ? FViewPort->pos() : QPointF();
        SetUpScrollLayer();
        return;
    }
    // Remembered before the layer goes. Without a layer nothing was scrolled, and the saved
    // position may never have been set, so the view port then stays put.
    const bool scrolled = FScrollLayer != nullptr;
    delete FScrollLayer.data();
    FScrollLayer = nullptr;
    // Scrolling while the page ran leaves the saved page as it was.
    if (scrolled && FViewPort)
        FViewPort->SetPoisition(float(FViewPortPosBeforePreview.x()), float(FViewPortPosBeforePreview.y()));
}

void TWireScrollArea::DoSizeChanged()
{
    TWirePanelGroupBase::DoSizeChanged();
    if (FScrollLayer) {
        FScrollLayer->SetLayerSize(Size());
        FScrollLayer->SetViewportSize(Size());
    }
}

void TWireScrollArea::DoInitNewLink(TWireLink* ALink)
{
    // Whatever a scroll area links to is the page it shows.
    ALink->FLinkType = TWireLinkType::ltIncludePage;
    // This link only names the page. The flag is turned on for the view port's own link, in
    // SetLinktoChildren.
    ALink->FIsApplyIncludePage = false;
}

void TWireScrollArea::SetLinktoChildren(TWireLink* ALink)
{
    if (!FViewPort || !ALink)
        return;
    // The first link is reused, so calling this again changes the page shown instead of adding
    // another link.
    TWireLink* own = FViewPort->Links()->Count() > 0 ? FViewPort->Links()->Item(0) : FViewPort->AddLink(QString());
    own->FLinkType = TWireLinkType::ltIncludePage;
    own->FIsApplyIncludePage = true;
    own->SetTargetPageID(ALink->TargetPageID());
    LayoutContent();
}

void TWireScrollArea::LoadContent()
{
    // A view port that resolves its children immediately has nothing deferred to build.
    if (!FViewPort || FViewPort->ImmediatelyResolveChildNodes())
        return;
    const bool shown = FViewPort->IsShow();
    FViewPort->SetIsShow(true);
    FViewPort->ResolveChildNodes();
    FViewPort->SetIsShow(shown);
    // Runs the handler again with an unchanged value, because the children just made did not exist
    // when it last ran.
    DoSetIsShowInParent(IsShowInParent());
    LayoutContent();
}

void TWireScrollArea::LayoutContent()
{
    if (!FViewPort || FViewPort->Items().isEmpty())
        return;
    // Example for an area of 300 x 200 whose content spans (20, 30) to (420, 130): the relative
    // layout shifts the children by (-20, -30) and gives a view port of 400 x 200, the absolute
    // one leaves them and gives 420 x 200. A second relative pass finds the corner at (0, 0) and
    // moves nothing.
    QRectF R = FViewPort->GetAvailableComsRect(FViewPort->Items());
    if (FContentLayout == TWireContentLayout::clRelatively) {
        for (TWireComponent* c : FViewPort->Items())
            c->SetPoisition(float(c->X() - R.left()), float(c->Y() - R.top()));
        R.moveTopLeft(QPointF(0, 0));
    }
    FViewPort->SetSize(QSizeF(std::max(double(Width()), R.right()), std::max(double(Height()), R.bottom())));
    if (FScrollLayer)
        FScrollLayer->SetMaxValue(FViewPort->Size());
}

void TWireScrollArea::DrawComponent(QPainter& ACanvas)
{
    TWirePanelGroupBase::DrawComponent(ACanvas);
    const QString prompt = PromptShown();
    if (!prompt.isEmpty())
        DrawContainerTip(ACanvas, LocalRect().adjusted(10, 10, -10, -10), prompt, GetColor());
    if (IsPreview())
        return;
    DrawDashedOutline(ACanvas, LocalRect());
}

#include "moc_UWireScrollArea.cpp"
