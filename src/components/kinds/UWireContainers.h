#pragma once
// Containers with fixed children and the bordered panel. A composite names its children
// once (type and alias) and creates them when placed; the user edits it as one component,
// never its children. The panel holds what the user drops into it, its outline drawn by a
// border child that lies above the content while the panel is not edited and below it
// while it is. The top and bottom fields are empty-allowed groups of mobile pages.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireStaticComs.h"

struct TChildMap {
    QString TypeID;
    QString Alias;
};

class TWireCompositeComBase : public TWirePanelGroupBase, public ICompositeCom {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // Type identifier and alias in pairs; an odd count raises before anything is kept.
    void SetChildComMap(const QStringList& ATypesAndAliases);
    const std::vector<TChildMap>& ChildMap() const { return FChildMapList; }
    TWireComponent* GetChildByAlias(const QString& AAlias) const;
    bool HasAllChildren() const;
    void doAfterNewComCreated() override;

protected:
    void doCreateNewComChildren() override;
    void DrawComponent(QPainter&) override {}
    // Selected and hovered, it looks like one component rather than a group.
    void DrawSelectionState(QPainter& ACanvas) override;

private:
    std::vector<TChildMap> FChildMapList;
};

// A bar of four icon buttons spread evenly over its width, each centred in its cell.
class TWireIconbar : public TWireCompositeComBase {
    Q_OBJECT
    Q_PROPERTY(TRange* HoriMargin READ HoriMargin WRITE SetHoriMargin)
public:
    TWireIconbar();
    ~TWireIconbar() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // The free space left and right of the buttons (kept in memory only).
    TRange* HoriMargin() const { return FHoriMargin.get(); }
    void SetHoriMargin(const TRange* AValue);
    void LayoutButtons();
    void doAfterNewComCreated() override;

protected:
    void doCreateNewComChildren() override;
    void DoSizeChanged() override;

private:
    std::unique_ptr<TRange> FHoriMargin;
};

// Where the bar puts child i of ACount (each ASize) in a bar of ABarSize with AMargin.
QPointF IconbarButtonPos(const QSizeF& ABarSize, double AMargin, int ACount, int AIndex, const QSizeF& ASize);

class TWireAlignContainerGroup : public TWireCanEmptyGroup {
    Q_OBJECT
};

class TWireTopField : public TWireAlignContainerGroup {
    Q_OBJECT
};

class TWireBottomField : public TWireAlignContainerGroup {
    Q_OBJECT
};

// Creates a fixed child at the owner's origin, without an undo step, also where the
// owner refuses children to the user.
TWireComponent* CreateFixedChild(TWireGroup* AOwner, const QString& ATypeID, const QString& AAlias);

// Binds a fixed border child: it takes no input, is skipped by preview hits, is never a
// link end, is not edited on its own and covers its owner.
void BindBorderChild(TWireBorder* ABorder, TWireGroup* AOwner);

class TWirePanel : public TWirePanelGroupBase, public ICompositeCom {
    Q_OBJECT
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TWireStrokeDash DashMode READ DashMode WRITE SetDashMode)
public:
    TWirePanel();
    ~TWirePanel() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TRange* Thickness() const { return FThickness.get(); }
    void SetThickness(const TRange* AValue);
    TWireStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TWireStrokeDash AValue);
    void SetBorderColor(TAlphaColor AValue) override;
    bool IsShowTip() const { return FIsShowTip; }
    void SetIsShowTip(bool AValue);
    bool IsHoverShowTip() const { return FIsHoverShowTip; }
    void SetIsHoverShowTip(bool AValue);
    void SetIsRecursionSetChildIsShow(bool AValue) { FIsRecursionSetChildIsShow = AValue; }
    TWireBorder* BorderLayer() const { return FBorderLayer; }
    // The tip the panel shows now; empty when none.
    QString TipText() const;

    // ICompositeCom
    bool IsOwnContentContainer() const override { return true; }

    QRectF GetContentAbsoluteBounds() override;
    void doAfterNewComCreated() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void doCreateNewComChildren() override;
    void doSetIsEditing(bool AValue) override;
    void DoSetIsShow(bool AValue) override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSizeChanged() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    void ApplyToBorder();

    bool FIsHoverShowTip = true;
    bool FIsShowTip = true;
    QPointer<TWireBorder> FBorderLayer;
    std::unique_ptr<TRange> FThickness;
    TWireStrokeDash FDashMode = TWireStrokeDash::SdSolid;
    bool FIsRecursionSetChildIsShow = true;
};

// The dashed grey outline of a container without a border of its own, half a pixel in.
void DrawDashedOutline(QPainter& ACanvas, const QRectF& ARect);
// A crisp 1-pixel outline in the colour, half a pixel in.
void DrawSolidOutline(QPainter& ACanvas, const QRectF& ARect, TAlphaColor AColor);

// The tip an empty container writes over itself: centred, 12 pixels, black on a light
// colour and white on a dark one.
void DrawContainerTip(QPainter& ACanvas, const QRectF& ARect, const QString& AText, TAlphaColor ABackground);
