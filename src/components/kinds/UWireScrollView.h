#pragma once
// The scroll view: a window onto a content panel that may be larger than the window. The
// content belongs to the page: double clicking the view edits the content panel, where
// the user drops and moves components, the panel growing to hold them and the wheel
// scrolling it. A border child draws the outline; a scroll view can also stand for the
// clip band of an old long page.
#include <QPointer>
#include <QRectF>
#include <functional>

#include "Tavren/UWireTypes.h"
#include "components/kinds/UScrollLay.h"
#include "components/model/UScrollViewContent.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireInteractiveTargets.h"
#include "components/model/UWireStaticComs.h"

class TWireScrollView;

class TWireScrollViewPanelContent : public TWirePanelGroupBase, public IScrollViewContentPanel {
    Q_OBJECT
    // Undo and redo set the bounds by name: the bounds the editing ends with follow them.
    Q_PROPERTY(float X READ X WRITE SetEditedX)
    Q_PROPERTY(float Y READ Y WRITE SetEditedY)
    Q_PROPERTY(float Width READ Width WRITE SetEditedWidth)
    Q_PROPERTY(float Height READ Height WRITE SetEditedHeight)
public:
    void SetEditedX(float AValue);
    void SetEditedY(float AValue);
    void SetEditedWidth(float AValue);
    void SetEditedHeight(float AValue);
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    void SetOwnerPanel(TWireScrollView* AOwner);
    TWireScrollView* OwnerScrollView() const { return FOwnerPanel; }
    TWireGroup* OwnerPanel() override;
    // IScrollViewContentPanel
    TWireComponent* ScrollViewCom() const override;
    bool ViewCanHoriScroll() const override;
    bool ViewCanVertScroll() const override;
    QPointF ScrollPos() const override { return FScrollPos; }
    void SetScrollPos(const QPointF& AValue) override;
    bool IsSupportUsesScrollWhenEdit() const override { return FIsSupportUsesScrollWhenEdit; }
    void SetIsSupportUsesScrollWhenEdit(bool AValue) { FIsSupportUsesScrollWhenEdit = AValue; }

signals:
    void EditingChanged();
    // A component joined the content (the content, the component, with children or not).
    void ComAdded(TWireGroup* AGroup, TWireComponent* ACom, bool AIncludeChildren);

public:
    // The tip the empty panel shows now; empty when none.
    QString TipText() const;
    void DoPositionChanged() override;

    // Grows to hold every child, shifting them right or down when one lies left of or
    // above the panel, so that nothing moves on the screen.
    void AdjustChildRect() override;
    void doChildComMoved(TWireComponent*) override { AdjustChildRect(); }
    void doChildComSized(TWireComponent*) override { AdjustChildRect(); }
    QRectF GetContentAbsoluteBounds() override;
    void doAfterNewComCreated() override;

protected:
    void doSetIsEditing(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DrawComponent(QPainter& ACanvas) override;
    QString GetDisplayName() const override;

private:
    void KeepEditBounds();
    void ChildrenAdded(TWireGroup* AGroup, const TWireComList& AComs);

    QPointer<TWireScrollView> FOwnerPanel;
    bool FIsSupportUsesScrollWhenEdit = true;
    QPointF FScrollPos;
};

class TWireScrollView : public TWirePanelGroupBase,
                        public ICompositeCom,
                        public IEditWheelScroll,
                        public IScrollLayOwner,
                        public IInteractiveScrollView {
    Q_OBJECT
    Q_PROPERTY(float VertPosition READ VertPosition WRITE SetVertPosition)
    Q_PROPERTY(bool CanHoriScroll READ CanHoriScroll WRITE SetCanHoriScroll)
    Q_PROPERTY(bool CanVertScroll READ CanVertScroll WRITE SetCanVertScroll)
    Q_PROPERTY(bool ShowScrollBars READ ShowScrollBars WRITE SetShowScrollBars)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    bool CanHoriScroll() const { return FCanHoriScroll; }
    void SetCanHoriScroll(bool AValue) { FCanHoriScroll = AValue; }
    bool CanVertScroll() const { return FCanVertScroll; }
    void SetCanVertScroll(bool AValue) { FCanVertScroll = AValue; }
    bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool AValue) { FShowScrollBars = AValue; }
    bool ShowScrollBarInEditing() const { return FShowScrollBarInEditing; }
    void SetShowScrollBarInEditing(bool AValue) { FShowScrollBarInEditing = AValue; }
    bool IsClipArea() const { return FIsClipArea; }
    // IInteractiveScrollView: the scroll command of a running page moves the content.
    float VertPosition() const override { return FVertPosition; }
    void SetVertPosition(float AValue) override;
    bool CanScrollVert() const override { return FCanVertScroll; }
    float ContentHeight() const override { return float(MaxValue().height()); }
    // IScrollLayOwner: the layer exists only while the page runs.
    TScrollLay* ScrollLayer() const override { return FScrollLayer; }

signals:
    // A component joined the content (the content, the component, with children or not).
    void ContentComAdded(TWireGroup* AGroup, TWireComponent* ACom, bool AIncludeChildren);
    // The content scrolled in the preview: the view and its scroll position (how far the
    // content lies left of and above the view's origin).
    void ContentScrolled(TWireScrollView* ASender, float AX, float AY);

public:
    TWireScrollViewPanelContent* ContentPanelChild() const { return FContentPanel; }
    TWireBorder* BorderLayer() const { return FBorderLayer; }
    QPointF ScrollPos() const;
    QSizeF ViewPortSize() const { return Size(); }
    QSizeF MaxValue() const;
    QRectF OldContentBound() const { return FOldContentBound; }
    // A new component inside the content panel, recorded by whoever makes it part of a step;
    // none without a content panel.
    TWireComponent* CreateNewContextCom(const QString& ATypeID, const QPointF& APos, const QString& AAlias);

    // ICompositeCom
    bool IsOwnContentContainer() const override { return true; }
    // IEditWheelScroll: while the content is edited, the wheel scrolls it by half the delta,
    // never past its edges; one step of the page's history.
    bool EditWheelScroll(const QPointF& AScenePos, int ADelta, bool AShift) override;

    void doAfterNewComCreated() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void doCreateNewComChildren() override;
    void doSetIsEditing(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSizeChanged() override;
    void DrawComponent(QPainter& ACanvas) override;
    void DoSetPropInitiaToInspector() override;

private:
    friend class TWireScrollViewPanelContent;
    void BindChildren();
    // The content may leave no gap inside the view: it is pulled back towards the origin.
    void KeepContentInView();
    void SyncScrollLayer();

    bool FShowScrollBarInEditing = true;
    bool FShowScrollBars = true;
    bool FCanHoriScroll = true;
    bool FCanVertScroll = true;
    bool FIsClipArea = false;
    bool FIsScrolling = false;
    float FVertPosition = 0;
    QRectF FOldContentBound;
    QPointer<TWireScrollViewPanelContent> FContentPanel;
    QPointer<TWireBorder> FBorderLayer;
    QPointer<TScrollLay> FScrollLayer;
};
