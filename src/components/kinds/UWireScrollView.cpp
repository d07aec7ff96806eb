/*
 * Lets a user edit and scroll content larger than the view that frames it. The view makes a
 * content panel and a border, and BindChildren ties them to it by alias. On the canvas, adding,
 * moving or sizing a child makes the panel adjust its bounds, while the wheel moves the panel
 * through the edit session. In preview a scroll layer takes over, and the view reports the panel's
 * moves through ContentScrolled. Scrolling is expressed throughout by the panel's position, which
 * is the negated scroll offset.
 */
#include "components/kinds/UWireScrollView.h"
#include "components/model/UEditSession.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireContainers.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWorkerCanvas.h"
#include "components/model/UWorkerInterface.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace {
const QString kContentAlias = QStringLiteral("contentPanel");
const QString kScrollBorderAlias = QStringLiteral("borderLayer");
constexpr TAlphaColor kScrollViewBorder = 0xFF666666u;

IPageWorkerCanvas* CanvasOf(const TWireComponent* ACom)
{
    // The layer is cast across to the canvas interface, so the result is null both without a layer
    // and for a layer that is no canvas.
    IPageWorkerLayer* layer = ACom->PageLayer();
    return layer ? dynamic_cast<IPageWorkerCanvas*>(layer) : nullptr;
}

bool OnCanvas(const TWireComponent* ACom)
{
    return CanvasOf(ACom) && !ACom->IsPreview();
}

// Scroll layers hook the window's pointer: only pages shown on the main thread get one.
bool OnMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

// ---- content panel ----

void TWireScrollViewPanelContent::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                             IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWirePanelGroupBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetBorderVisible(false);
    SetBorderColor(0xFF000000u);
    SetHitTest(false);
    SetMinSize(QSizeF(10, 10));
    SetSize(QSizeF(0, 0));
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(false);
    SetCaption(MessageTexts[msgComTitleScrollViewPort]);
    // Pasted, dropped and imported children are held as moved ones are.
    AddComsAddNotify(MakeGroupListener(this, &TWireScrollViewPanelContent::ChildrenAdded));
}

void TWireScrollViewPanelContent::ChildrenAdded(TWireGroup*, const TWireComList&)
{
    // In preview, or on a layer that is no canvas, the panel keeps the bounds it has.
    if (OnCanvas(this))
        AdjustChildRect();
}

void TWireScrollViewPanelContent::SetOwnerPanel(TWireScrollView* AOwner)
{
    FOwnerPanel = AOwner;
}

TWireComponent* TWireScrollViewPanelContent::ScrollViewCom() const
{
    return FOwnerPanel.data();
}

bool TWireScrollViewPanelContent::ViewCanHoriScroll() const
{
    // Without an owner the answer is no, whereas AdjustChildRect treats a missing owner as
    // allowing horizontal scrolling.
    return FOwnerPanel && FOwnerPanel->CanHoriScroll();
}

bool TWireScrollViewPanelContent::ViewCanVertScroll() const
{
    return FOwnerPanel && FOwnerPanel->CanVertScroll();
}

TWireGroup* TWireScrollViewPanelContent::OwnerPanel()
{
    // Until SetOwnerPanel has run, the parent group stands in for the view.
    return FOwnerPanel ? static_cast<TWireGroup*>(FOwnerPanel.data()) : ParentGroup();
}

void TWireScrollViewPanelContent::SetScrollPos(const QPointF& AValue)
{
    // This records the offset but does not move the panel. Place the panel first, as
    // EditWheelScroll does, because the edit bounds take their origin from its current position
    // and keep their size.
    FScrollPos = AValue;
    SetOldBoundBeforeEdit(QRectF(pos(), OldBoundBeforeEdit().size()));
}

void TWireScrollViewPanelContent::DoPositionChanged()
{
    TWirePanelGroupBase::DoPositionChanged();
    // The signs are turned round to give a scroll offset: content at Y = -120 reports 120.
    if (FOwnerPanel && GetIsPreview())
        emit FOwnerPanel->ContentScrolled(FOwnerPanel, -X(), -Y());
}

void TWireScrollViewPanelContent::KeepEditBounds()
{
    if (IsEditing())
        SetOldBoundBeforeEdit(QRectF(pos(), Size()));
}

void TWireScrollViewPanelContent::SetEditedX(float AValue)
{
    // The value is set first because KeepEditBounds reads the bounds back from the panel; the
    // three setters below keep the same order.
    SetX(AValue);
    KeepEditBounds();
}

void TWireScrollViewPanelContent::SetEditedY(float AValue)
{
    SetY(AValue);
    KeepEditBounds();
}

void TWireScrollViewPanelContent::SetEditedWidth(float AValue)
{
    SetWidth(AValue);
    KeepEditBounds();
}

void TWireScrollViewPanelContent::SetEditedHeight(float AValue)
{
    SetHeight(AValue);
    KeepEditBounds();
}

QString TWireScrollViewPanelContent::GetDisplayName() const
{
    return Caption();
}

QRectF TWireScrollViewPanelContent::GetContentAbsoluteBounds()
{
    // The answer is the view's rectangle, not the panel's full extent, which can reach far beyond
    // what is visible.
    return FOwnerPanel ? FOwnerPanel->GetAbsoluteRect() : GetAbsoluteRect();
}

void TWireScrollViewPanelContent::doAfterNewComCreated()
{
    TWirePanelGroupBase::doAfterNewComCreated();
    emit ComAdded(this, this, false);
    if (OnCanvas(this))
        AdjustChildRect();
}


void TWireScrollViewPanelContent::AdjustChildRect()
{
    if (IsPreview() || Items().isEmpty())
        return;
    // Example: a 300 x 200 panel at (0, 0) gets a 50 x 30 child at (-20, -10). Then dx = 20 and dy
    // = 10, the child moves to (0, 0), the panel to (-20, -10), and the size becomes 320 x 210.
    // The child's place on the screen is still (-20, -10).
    double W = Width(), H = Height();
    const QRectF R = GetAvailableComsRect(Items());
    // Only the left edge asks the view: with horizontal scrolling off, children lying left of the
    // panel are not shifted.
    const bool hori = !FOwnerPanel || FOwnerPanel->CanHoriScroll();
    const double dx = (R.left() < 0 && hori) ? -R.left() : 0;
    const double dy = R.top() < 0 ? -R.top() : 0;
    if (dx != 0 || dy != 0) {
        for (TWireComponent* c : Items())
            c->SetPoisition(float(c->X() + dx), float(c->Y() + dy));
        W += dx;
        H += dy;
        SetPoisition(float(X() - dx), float(Y() - dy));
    }
    // W and H start from the current size, so the panel never shrinks here.
    const QSizeF size(std::max(R.right(), W), std::max(R.bottom(), H));
    // With nothing changed, the selection and the edit bounds are left alone. Otherwise the new
    // size is set first, so that both are refreshed from the final bounds.
    if (size != Size() || dx != 0 || dy != 0) {
        SetSize(size);
        if (IWorkerEditor* editor = PageLayer() ? PageLayer()->GetWorkerEditor() : nullptr)
            editor->UpdateSelection(false);
        SetOldBoundBeforeEdit(QRectF(pos(), Size()));
    }
}

void TWireScrollViewPanelContent::doSetIsEditing(bool AValue)
{
    TWirePanelGroupBase::doSetIsEditing(AValue);
    emit EditingChanged();
    if (AValue && FOwnerPanel)
        FOwnerPanel->setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    // TipText gives another text while editing, so an empty panel has to be drawn again on either
    // change.
    Repaint();
}

void TWireScrollViewPanelContent::DoSetIsPreview(bool AValue)
{
    TWirePanelGroupBase::DoSetIsPreview(AValue);
    if (AValue)
        SetHitTest(false);
}

QString TWireScrollViewPanelContent::TipText() const
{
    if (IsPreview() || !Items().isEmpty())
        return QString();
    return IsEditing() ? MessageTexts[msgComInteractiveDragComForEdit] : MessageTexts[msgComInteractiveInfoDbClickToEdit];
}

void TWireScrollViewPanelContent::DrawComponent(QPainter& ACanvas)
{
    TWirePanelGroupBase::DrawComponent(ACanvas);
    const QString tip = TipText();
    if (tip.isEmpty())
        return;
    // Drawing uses the panel's own coordinates. With the panel at (0, -80), the view's top left
    // corner is the panel's point (0, 80), which is what -pos() yields.
    const QSizeF view = FOwnerPanel ? FOwnerPanel->Size() : Size();
    // While edited the tip stays in the visible window, wherever the content scrolled to.
    const QRectF r = IsEditing() ? QRectF(-pos(), view) : QRectF(QPointF(0, 0), view);
    DrawContainerTip(ACanvas, r, tip, FOwnerPanel ? FOwnerPanel->GetColor() : GetColor());
}

// ---- scroll view ----

void TWireScrollView::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                 int AZOrder)
{
    TWirePanelGroupBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetBorderVisible(true);
    SetBorderColor(kScrollViewBorder);
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(true);
    SetIsAllowEmpty(true);
    const TWirePlatform platform = APageLayer ? APageLayer->GetPageDocumentPlatform() : TWirePlatform::WtWeb;
    // Horizontal scrolling starts switched off on phones and tablets; XMLToProperty replaces this
    // default with the stored value.
    FCanHoriScroll = platform != TWirePlatform::WtMobile && platform != TWirePlatform::WtPad;
}

QPointF TWireScrollView::ScrollPos() const
{
    // This is the offset recorded by SetScrollPos during editing. The vertical offset of a running
    // preview is kept in FVertPosition instead.
    return FContentPanel ? FContentPanel->ScrollPos() : QPointF();
}

QSizeF TWireScrollView::MaxValue() const
{
    return FContentPanel ? FContentPanel->Size() : QSizeF();
}

TWireComponent* TWireScrollView::CreateNewContextCom(const QString& ATypeID, const QPointF& APos,
                                                     const QString& AAlias)
{
    return FContentPanel ? FContentPanel->CreateNewCom(ATypeID, APos, AAlias) : nullptr;
}

void TWireScrollView::doCreateNewComChildren()
{
    TWirePanelGroupBase::doCreateNewComChildren();
    if (!GetComByAlias(kContentAlias))
        if (auto* content = qobject_cast<TWireScrollViewPanelContent*>(
                CreateFixedChild(this, QStringLiteral("ScrollViewContentPanel"), kContentAlias))) {
            content->SetOwnerPanel(this);
            content->SetPoisition(0, 0);
            content->SetSize(Size());
            content->SetColor(0);
            // Recorded only for a panel made here; a view that already had its panel leaves this
            // rectangle as it was.
            FOldContentBound = QRectF(content->pos(), content->Size());
        }
    if (!GetComByAlias(kScrollBorderAlias))
        if (TWireComponent* border = CreateFixedChild(this, QStringLiteral("Border"), kScrollBorderAlias)) {
            border->SetBorderVisible(BorderVisible());
            border->SetBorderColor(BorderColor());
            border->SetHitTest(false);
        }
    BindChildren();
}

void TWireScrollView::doAfterNewComCreated()
{
    TWirePanelGroupBase::doAfterNewComCreated();
    BindChildren();
}

void TWireScrollView::BindChildren()
{
    // Binding runs after the children are made and again when creation ends, so each step must
    // bear repeating. The unique connection keeps ComAdded from being relayed twice.
    if (auto* content = qobject_cast<TWireScrollViewPanelContent*>(GetComByAlias(kContentAlias))) {
        FContentPanel = content;
        content->SetOwnerPanel(this);
        content->SetIsIgnoreParentGroupEdit(true);
        connect(content, &TWireScrollViewPanelContent::ComAdded, this, &TWireScrollView::ContentComAdded,
                Qt::UniqueConnection);
        // The flag is read by XMLToProperty, so only a bind that runs after the properties are
        // loaded clears the two colours.
        if (FIsClipArea) {
            content->SetColor(0);
            SetColor(0);
        }
        content->SetIsLocked(true, false);
        content->SetCanEdited(false);
        content->SetHitTest(false);
    }
    if (auto* border = qobject_cast<TWireBorder*>(GetComByAlias(kScrollBorderAlias))) {
        FBorderLayer = border;
        BindBorderChild(border, this);
        border->SetBorderVisible(BorderVisible());
        border->SetBorderColor(BorderColor());
    }
}

void TWireScrollView::DoSetBorderVisible(bool AValue)
{
    TWirePanelGroupBase::DoSetBorderVisible(AValue);
    // Initialize shows the border before the border child exists; BindChildren copies the value to
    // the child later.
    if (FBorderLayer)
        FBorderLayer->SetBorderVisible(AValue);
}

void TWireScrollView::KeepContentInView()
{
    if (!FContentPanel)
        return;
    // A view 200 high with content 500 high allows Y down to -300, so content at -350 is pulled
    // back to -300. Content smaller than the view has a limit of 0 and cannot lie above or left of
    // the origin.
    const double y = std::max(double(FContentPanel->Y()), std::min(0.0, double(Height() - FContentPanel->Height())));
    const double x = std::max(double(FContentPanel->X()), std::min(0.0, double(Width() - FContentPanel->Width())));
    if (x != FContentPanel->X() || y != FContentPanel->Y())
        FContentPanel->SetPoisition(float(x), float(y));
}

void TWireScrollView::DoSizeChanged()
{
    TWirePanelGroupBase::DoSizeChanged();
    if (FContentPanel) {
        // An empty panel on the canvas follows the view exactly, even when the view shrinks. A
        // panel with children, or one in preview, only grows, so its content area is not cut off.
        if (!IsPreview() && FContentPanel->Items().isEmpty())
            FContentPanel->SetSize(Size());
        else
            FContentPanel->SetSize(QSizeF(std::max(FContentPanel->Width(), Width()),
                                          std::max(FContentPanel->Height(), Height())));
        // The panel has its new size by now, which the limits are computed from. The scroll layer
        // is synchronised afterwards so that it receives the corrected position.
        KeepContentInView();
    }
    SyncScrollLayer();
    if (FBorderLayer)
        FBorderLayer->SetSize(Size());
}

void TWireScrollView::SyncScrollLayer()
{
    if (!IsPreview() || !FScrollLayer || !FContentPanel)
        return;
    FScrollLayer->SetLayerSize(Size());
    FScrollLayer->SetMaxValue(FContentPanel->Size());
    FScrollLayer->SetViewportSize(Size());
    FScrollLayer->SetViewPort(FContentPanel);
    // Scrolled content lies at zero or negative coordinates, so its distance from the origin is
    // the scroll position: X = -50 gives 50.
    FScrollLayer->SetHPosition(float(std::abs(FContentPanel->X())));
    FScrollLayer->SetVPosition(float(std::abs(FContentPanel->Y())));
}

void TWireScrollView::SetVertPosition(float AValue)
{
    FVertPosition = AValue;
    // The horizontal offset is passed back unchanged. Without a layer the value is merely stored
    // and nothing moves.
    if (FScrollLayer && FContentPanel)
        FScrollLayer->ScrollTo(float(-FContentPanel->X()), AValue);
}

void TWireScrollView::doSetIsEditing(bool AValue)
{
    TWirePanelGroupBase::doSetIsEditing(AValue);
    // Children selected inside the panel must not stay selected once its editing is over.
    if (!AValue && FContentPanel)
        FContentPanel->SelNone(false);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
}

void TWireScrollView::DoSetIsPreview(bool AValue)
{
    TWirePanelGroupBase::DoSetIsPreview(AValue);
    FIsScrolling = AValue;
    if (AValue) {
        // FShowScrollBarInEditing decides whether a layer is made at all, while FShowScrollBars
        // only sets an option on it. An existing layer is kept, so a repeated call does not create
        // a second one.
        if (!FShowScrollBarInEditing || FScrollLayer || !OnMainThread())
            return;
        const TWirePlatform platform = PageLayer() ? PageLayer()->GetPageDocumentPlatform() : TWirePlatform::WtWeb;
        FScrollLayer = new TScrollLay(this);
        FScrollLayer->SetTrackMode(TMobileScrollTrackMode::StNone);
        FScrollLayer->SetIsMobilePlatform(platform == TWirePlatform::WtMobile || platform == TWirePlatform::WtPad);
        // SyncScrollLayer returns early while FScrollLayer is null, so it has to follow the
        // assignment.
        SyncScrollLayer();
        FScrollLayer->SetCanHoriScroll(FCanHoriScroll);
        FScrollLayer->SetCanVertScroll(FCanVertScroll);
        FScrollLayer->SetShowScrollBars(FShowScrollBars);
        FScrollLayer->SetPageWorker(dynamic_cast<QObject*>(PageLayer()));
        // Mirrors scrolling done through the layer, so VertPosition reports where the content
        // really is. The connection goes away with the layer, and each new layer gets its own.
        connect(FScrollLayer, &TScrollLay::VerticalScrolled, this,
                [this](TScrollLay* ALayer) { FVertPosition = ALayer->VPosition(); });
        FScrollLayer->SetIsLocked(false);
        return;
    }
    delete FScrollLayer.data();
    FScrollLayer = nullptr;
    FVertPosition = 0;
    // The content returns to the origin, not to an offset it had before the preview, in step with
    // the zeroed FVertPosition.
    if (FContentPanel)
        FContentPanel->SetPoisition(0, 0);
}

void TWireScrollView::DrawComponent(QPainter& ACanvas)
{
    TWirePanelGroupBase::DrawComponent(ACanvas);
    if (IsPreview() || BorderVisible())
        return;
    DrawDashedOutline(ACanvas, LocalRect());
}

void TWireScrollView::DoSetPropInitiaToInspector()
{
    TWirePanelGroupBase::DoSetPropInitiaToInspector();
    EnablePropertyInInspector(QStringLiteral("IsCommentCom"), false);
    EnablePropertyInInspector(QStringLiteral("ExternalURL"), false);
}

bool TWireScrollView::EditWheelScroll(const QPointF& AScenePos, int ADelta, bool AShift)
{
    // False means the wheel was not used here: the content is not being edited, it opted out of
    // wheel scrolling, or, as tested next, the pointer is outside the view.
    if (!FContentPanel || !FContentPanel->IsEditing() || !FContentPanel->IsSupportUsesScrollWhenEdit())
        return false;
    if (!mapRectToScene(LocalRect()).contains(AScenePos))
        return false;
    // Example: a delta of -120 gives s = -60, so a 500 high panel at Y = -20 in a 200 high view
    // goes to -80, within the limits of -300 and 0. A delta of 120 would reach 40 and is held at
    // 0.
    const double s = ADelta / 2.0;
    const QPointF old = FContentPanel->pos();
    double x = old.x(), y = old.y();
    if (AShift)
        x = std::max(std::min(x + s, 0.0), std::min(0.0, double(Width() - FContentPanel->Width())));
    else
        y = std::max(std::min(y + s, 0.0), std::min(0.0, double(Height() - FContentPanel->Height())));
    // At the edge the wheel still counts as used, but no history step is recorded and the page is
    // not marked as modified.
    if (QPointF(x, y) == old)
        return true;
    IPageWorkerCanvas* canvas = CanvasOf(this);
    // Both coordinates go into one SetProperties call, so that one turn of the wheel is one step.
    // Without a session the panel is moved directly.
    if (auto session = canvas ? EditSessionOf(this) : std::nullopt)
        session->SetProperties(FContentPanel, {{QStringLiteral("X"), x}, {QStringLiteral("Y"), y}});
    else
        FContentPanel->SetPoisition(float(x), float(y));
    // Follows the move, because SetScrollPos reads the panel's new position for the edit bounds.
    FContentPanel->SetScrollPos(QPointF(-x, -y));
    if (canvas) {
        canvas->SetCurrentPageModified();
        canvas->RefreshSelFrame();
        canvas->RefreshScrollViewController();
    }
    return true;
}

void TWireScrollView::PropertyToXML(pugi::xml_node AComNode)
{
    TWirePanelGroupBase::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    // The reader works on the node last given to it, so it is pointed at this component's node
    // before the values are written.
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("canHoriScroll"), FCanHoriScroll);
    r.WriteXmlBoolean(QStringLiteral("canVertScroll"), FCanVertScroll);
    r.WriteXmlBoolean(QStringLiteral("showScrollBars"), FShowScrollBars);
}

void TWireScrollView::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWirePanelGroupBase::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The fields are set directly; a scroll layer picks the values up when the next preview
    // creates it.
    FCanHoriScroll = r.ReadXmlBoolean(QStringLiteral("canHoriScroll"));
    FCanVertScroll = r.ReadXmlBoolean(QStringLiteral("canVertScroll"));
    FShowScrollBars = r.ReadXmlBoolean(QStringLiteral("showScrollBars"));
    // A page without this attribute yields an ordinary scroll view, since false is the fallback.
    FIsClipArea = WireTextToBool(AComNode.attribute("isClipArea").value(), false);
    // A clip area always scrolls up and down.
    if (FIsClipArea)
        FCanVertScroll = true;
}

#include "moc_UWireScrollView.cpp"
