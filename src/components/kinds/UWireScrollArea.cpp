#include "components/kinds/UWireScrollArea.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireContainers.h"
#include "components/model/UAppRuntimeOptions.h"
#include "editor/interaction/UWireLinksData.h"

#include <QPainter>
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
}

void TWireScrollArea::DoInitNewLink(TWireLink* ALink)
{
    // Whatever a scroll area links to is the page it shows.
    ALink->FLinkType = TWireLinkType::ltIncludePage;
    ALink->FIsApplyIncludePage = false;
}

void TWireScrollArea::SetLinktoChildren(const TWireLink* ALink)
{
    if (!FViewPort || !ALink || FViewPort->Links()->Count() == 0)
        return;
    TWireLink* own = FViewPort->Links()->Item(0);
    own->FLinkType = TWireLinkType::ltIncludePage;
    own->FIsApplyIncludePage = true;
    own->SetTargetPageID(ALink->TargetPageID());
    LayoutContent();
}

void TWireScrollArea::LoadContent()
{
    if (!FViewPort || FViewPort->ImmediatelyResolveChildNodes())
        return;
    const bool shown = FViewPort->IsShow();
    FViewPort->SetIsShow(true);
    FViewPort->ResolveChildNodes();
    FViewPort->SetIsShow(shown);
    DoSetIsShowInParent(IsShowInParent());
    LayoutContent();
}

void TWireScrollArea::LayoutContent()
{
    if (!FViewPort || FViewPort->Items().isEmpty())
        return;
    QRectF R = FViewPort->GetAvailableComsRect(FViewPort->Items());
    if (FContentLayout == TWireContentLayout::clRelatively) {
        for (TWireComponent* c : FViewPort->Items())
            c->SetPoisition(float(c->X() - R.left()), float(c->Y() - R.top()));
        R.moveTopLeft(QPointF(0, 0));
    }
    FViewPort->SetSize(QSizeF(std::max(double(Width()), R.right()), std::max(double(Height()), R.bottom())));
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
