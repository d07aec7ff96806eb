// The link drag bars of the single selected component and the card with a link's target
// page: made on every selection change, laid out around the link areas, shown and hidden
// as the selection, the zoom and the component's bounds change.
#include "editor/canvas/UWirePageWorker.h"

#include <QTimer>

#include "components/model/UWireGroup.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWireLinks.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "editor/interaction/UWireLinksData.h"

namespace {
TWireComponent* SingleSelected(TWireGroup* AGroup)
{
    return AGroup && AGroup->SelItems().size() == 1 ? AGroup->SelItems().first() : nullptr;
}
} // namespace

void TWirePageWorker::CreateLinkDragButtonbars()
{
    RemoveLinkDragButtonbars();
    TWireComponent* com = SingleSelected(FActiveGroup);
    if (!com || !com->IsShow() || FIsPreview)
        return;
    TWireLinks* links = com->Links();
    for (int i = 0; i < links->Count(); ++i) {
        auto* bar = new TWireLinkDragButtonBar(com, i, FSelFrame->Visual());
        bar->setVisible(false);
        FLinkDragButtonbarList.append(bar);
    }
    if (FLinkDragButtonbarList.isEmpty())
        return;
    ResetLinkDragButtonbars(false);
    ShowLinkDragButtonbars();
    emit LinkDragButtonbarsCreated(this, com, FLinkDragButtonbarList);
}

void TWirePageWorker::ResetLinkDragButtonbars(bool AIsNeedDelay)
{
    if (!SingleSelected(FActiveGroup))
        return;
    if (AIsNeedDelay)
        // Not cancelled by a later selection change: it shows the bars there are then.
        QTimer::singleShot(1, this, [this] { ShowLinkDragButtonbars(); });
    else
        PlaceLinkDragButtonbars();
}

void TWirePageWorker::PlaceLinkDragButtonbars()
{
    TWireComponent* com = SingleSelected(FActiveGroup);
    if (!com || !FScrollArea)
        return;
    com->update();
    const TLinkBarComRules rules = LinkBarRulesOf(com);
    const bool rowFlag = LinkAreasInOneRow(com, rules.IsComboBox);
    TWireLinks* links = com->Links();
    TLinkBarPlaceInput in;
    in.Zoom = FScaleValue;
    in.ScrollClient = QRectF(FScrollArea->viewport()->rect());
    in.ComAbsolutePos = FScrollArea->SceneToView(com->mapToScene(QPointF(0, 0)));
    in.ComSize = QSizeF(com->Width(), com->Height());
    in.LinkCount = links->Count();
    in.RowFlag = rowFlag;
    in.Rules = rules;
    QGraphicsItem* layer = FSelFrame->Visual();
    const int n = std::min(links->Count(), int(FLinkDragButtonbarList.size()));
    for (int i = 0; i < n; ++i) {
        TWireLinkDragButtonBar* bar = FLinkDragButtonbarList[i];
        TWireLink* link = links->Item(i);
        in.Area = link->FArea.Coords();
        // A first link that no paint has brought to the bounds yet (a kind selected as it is
        // placed, which sizes itself after it is made) covers the component, as its next
        // paint makes it.
        if (i == 0 && in.Area == QRectF())
            in.Area = com->GetPaddedRect();
        const TLinkBarPlacement place = PlaceLinkBar(in);
        bar->IsVertLayout = place.IsVertLayout;
        bar->IsCanShow = place.IsCanShow;
        bar->setVisible(link->FEnabled);
        // The bar keeps its screen size: its place is a page point of the component.
        bar->setPos(layer->mapFromScene(com->mapToScene(place.Pos)));
    }
}

void TWirePageWorker::ShowLinkDragButtonbars()
{
    for (TWireLinkDragButtonBar* bar : FLinkDragButtonbarList)
        if (!bar->Link())
            return;
    TWireComponent* com = SingleSelected(FActiveGroup);
    if (!com || FLinkDragButtonbarList.isEmpty())
        return;
    PlaceLinkDragButtonbars();
    const bool master = LinkBarRulesOf(com).IsMaster;
    for (TWireLinkDragButtonBar* bar : FLinkDragButtonbarList)
        bar->setVisible(bar->IsCanShow && bar->Link()->FEnabled && !master && !FIsPreview);
}

void TWirePageWorker::HideLinkDragButtonbars()
{
    if (FLinkDragButtonbarList.isEmpty() || !FLinkDragButtonbarList.first()->isVisible())
        return;
    if (FContent)
        FContent->update();
    for (TWireLinkDragButtonBar* bar : FLinkDragButtonbarList)
        bar->setVisible(false);
}

void TWirePageWorker::RemoveLinkDragButtonbars()
{
    const QList<TWireLinkDragButtonBar*> bars = FLinkDragButtonbarList;
    FLinkDragButtonbarList.clear();
    for (TWireLinkDragButtonBar* bar : bars) {
        // A bar that holds the pointer (a drag in progress) goes once the event is over.
        bar->setVisible(false);
        bar->deleteLater();
    }
}

TWireLinkDragButtonBar* TWirePageWorker::LinkDragButtonbarAt(const QPointF& AScenePos) const
{
    if (FIsPreview)
        return nullptr;
    for (TWireLinkDragButtonBar* bar : FLinkDragButtonbarList)
        if (bar->HitScene(AScenePos))
            return bar;
    return nullptr;
}

void TWirePageWorker::UpdateLinkDragButtonbarHover(const std::optional<QPointF>& AScenePos)
{
    TWireLinkDragButtonBar* over = AScenePos ? LinkDragButtonbarAt(*AScenePos) : nullptr;
    // Leave first, then enter: the indicators of the new bar replace those of the old.
    for (TWireLinkDragButtonBar* bar : FLinkDragButtonbarList)
        if (bar != over)
            bar->SetHovered(false);
    if (over)
        over->SetHovered(true);
}

void TWirePageWorker::ShowLinkTargetPageThumbPanel(TWirePage* ATargetPage, const QPointF& APos)
{
    if (!ATargetPage || !FScrollArea)
        return;
    if (!FLinkTargetPagethumbPanel)
        FLinkTargetPagethumbPanel = new TWireLinkTargetPageThumbPanel(FScrollArea->window());
    FLinkTargetPagethumbPanel->ShowThumb(ATargetPage, APos);
}

void TWirePageWorker::HideLinkTargetPagePanel()
{
    if (FLinkTargetPagethumbPanel)
        FLinkTargetPagethumbPanel->HideThumb();
}

TWireLinkTargetPageThumbPanel* TWirePageWorker::LinkTargetPageThumbPanel() const
{
    return FLinkTargetPagethumbPanel.data();
}
