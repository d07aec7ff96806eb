#pragma once
// The scroll area: a window onto the components of another page. It holds one child, its
// view port, which receives the included page's components when the page is built and
// makes them only when the content is first shown. In edit mode it shows a prompt and a
// dashed outline.
#include <QPointF>
#include <QPointer>
#include <QString>

#include "Tavren/UWireTypes.h"
#include "components/kinds/UScrollLay.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireGroupExtensions.h"

class TWireScrollViewPort : public TWirePanelGroupBase {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // Detaches and frees every child.
    void ClearWhenPreview();

protected:
    void DoSetIsPreview(bool AValue) override;
};

class TWireScrollArea : public TWirePanelGroupBase,
                        public IIncludePage,
                        public IStackCom,
                        public ICompositeCom,
                        public IScrollLayOwner {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool CanHoriScroll READ CanHoriScroll WRITE SetCanHoriScroll)
    Q_PROPERTY(bool CanVertScroll READ CanVertScroll WRITE SetCanVertScroll)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TWireScrollViewPort* ViewPort() const { return FViewPort; }
    bool CanHoriScroll() const { return FCanHoriScroll; }
    void SetCanHoriScroll(bool AValue);
    bool CanVertScroll() const { return FCanVertScroll; }
    void SetCanVertScroll(bool AValue);
    bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool AValue);
    // IScrollLayOwner: the layer exists only while the page runs.
    TScrollLay* ScrollLayer() const override { return FScrollLayer; }
    TWireContentLayout ContentLayout() const { return FContentLayout; }
    void SetContentLayout(TWireContentLayout AValue);
    QString PromptTextWhenEmpty() const { return FPromptTextWhenEmpty; }
    // An empty text brings the default prompt back.
    void SetPromptTextWhenEmpty(const QString& AValue);
    // The prompt the area writes now; empty when none.
    QString PromptShown() const;

    // Builds the view port's deferred children once.
    void LoadContent();
    void ClearContent() {}
    // Shows the page the link names: the view port's first link includes it.
    void SetLinktoChildren(TWireLink* ALink) override;
    // One thing shown, always.
    int GetSelectedIndex() const override { return 0; }
    // Places the content in the view port and grows the view port to hold it.
    void LayoutContent();

    // IIncludePage: the content is laid out again.
    void ContentFit() override { LayoutContent(); }
    // ICompositeCom: a scroll area may become neither a pop-up panel nor a master.
    bool AllowTransToPopup() const override { return false; }
    bool AllowTransToMaster() const override { return false; }

    void doAfterNewComCreated() override;

protected:
    void doCreateNewComChildren() override;
    void DoInitNewLink(TWireLink* ALink) override;
    void DrawComponent(QPainter& ACanvas) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSizeChanged() override;

private:
    void SetUpScrollLayer();

    QPointer<TWireScrollViewPort> FViewPort;
    QPointer<TScrollLay> FScrollLayer;
    QPointF FViewPortPosBeforePreview;
    bool FCanHoriScroll = false;
    bool FCanVertScroll = false;
    bool FShowScrollBars = true;
    TWireContentLayout FContentLayout = TWireContentLayout::clAbsolute;
    QString FPromptTextWhenEmpty;
};
