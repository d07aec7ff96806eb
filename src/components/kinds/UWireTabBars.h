#pragma once
// Tab strips: a row of tabs along the top or bottom edge of a body, and a column of tabs
// along its left or right edge. The text's comma-separated items are the tabs, each with
// its own page link and interaction entry; a press on a tab in the preview selects it.
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/kinds/UWireButtons.h"
#include "components/model/UWireTextComponent.h"

// The parts both tab strips share: tab colours, the tab height that limits the corner
// radius, and the ranges read from a page without trusting it.
class TWireTabStrip : public TWireMultiLinksTextComponent {
    Q_OBJECT
public:
    ~TWireTabStrip() override;

    TAlphaColor TabColor() const { return FTabColor; }
    void SetTabColor(TAlphaColor AValue);
    TAlphaColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TAlphaColor AValue);
    // Takes value, bounds and step; the radius may then be at most half of it.
    TRange* TabHeight() const { return FTabHeight.get(); }
    void SetTabHeight(TRange* AValue);
    TRange* TabWidth() const { return FTabWidth.get(); }
    void SetTabWidth(TRange* AValue);
    TRange* TabEdge() const { return FTabEdge.get(); }
    void SetTabEdge(TRange* AValue);
    TRange* Radius() const { return FRadius.get(); }
    void SetRadius(TRange* AValue);
    void SetColor(TAlphaColor AValue) override;
    // Each tab's rectangle as last drawn (empty for a tab not drawn).
    const QList<QRectF>& TabRects() const { return FTabRects; }

protected:
    TWireTabStrip(float ATabHeight, float ATabWidthMax, float ARadiusMax);
    // Construction common to both: the size and the colours.
    void InitTabStrip(float AWidth, float AHeight);
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    // The drawing gives each tab's link its hot area.
    void UpdateDefaultLinkArea() override {}
    // A tab drawn, or one left out when it does not lie wholly inside: its link's hot area.
    void PlaceTab(QPainter& ACanvas, int AIndex, const QRectF& ARect);
    // Reads the keys both strips store, tab height first so that the radius keeps its room.
    void ReadTabStripKeys(TWireComXmlReader& AReader);
    void WriteTabStripKeys(TWireComXmlReader& AReader);

    std::unique_ptr<TRange> FTabHeight, FTabWidth, FTabEdge, FRadius;
    TAlphaColor FTabColor = 0xFFDDDDDD;
    TAlphaColor FSelectedTextColor = 0xFF000000;
    QList<QRectF> FTabRects;
};

class TWireTabBar : public TWireTabStrip {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(THoriAlign TabPosition READ TabPosition WRITE SetTabPosition)
    Q_PROPERTY(TVertDirection HTabDirection READ HTabDirection WRITE SetHTabDirection)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 TabColor READ TabColor WRITE SetTabColor)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange* TabHeight READ TabHeight WRITE SetTabHeight)
    Q_PROPERTY(THoriTabBarTabStyle TabStyle READ TabStyle WRITE SetTabStyle)
    Q_PROPERTY(TRange* TabEdge READ TabEdge WRITE SetTabEdge)
    Q_PROPERTY(TRange* Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(TRange* TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
public:
    TWireTabBar();
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    THoriAlign TabPosition() const { return FTabPosition; }
    void SetTabPosition(THoriAlign AValue);
    TVertDirection HTabDirection() const { return FHTabDirection; }
    void SetHTabDirection(TVertDirection AValue);
    THoriTabBarTabStyle TabStyle() const { return FTabStyle; }
    void SetTabStyle(THoriTabBarTabStyle AValue);
    QRectF GetPaintRect() const override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;

private:
    // The outline of one tab (open toward the body) in its rectangle.
    QPainterPath TabPath(const QRectF& ARect) const;
    void DrawTab(QPainter& ACanvas, int AIndex, const QRectF& ARect, bool ASelected);

    THoriAlign FTabPosition = THoriAlign::HaLeft;
    TVertDirection FHTabDirection = TVertDirection::VdTop;
    THoriTabBarTabStyle FTabStyle = THoriTabBarTabStyle::csSquare;
};

class TWireVerticalTabBar : public TWireTabStrip, public IInvalidDragButtonOverRightRule {
    Q_OBJECT
public:
    // How a tab's label reads: across the strip, or turned a quarter along it.
    enum TTabDirection { FromBeginning, FromEnd };
    Q_ENUM(TTabDirection)
    Q_PROPERTY(THoriDirection VTabDirection READ VTabDirection WRITE SetVTabDirection)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange* TabHeight READ TabHeight WRITE SetTabHeight)
    Q_PROPERTY(TRange* TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(TTabDirection TabDirection READ TabDirection WRITE SetTabDirection)
    Q_PROPERTY(TRange* TabEdge READ TabEdge WRITE SetTabEdge)
    Q_PROPERTY(TRange* Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(quint32 TabColor READ TabColor WRITE SetTabColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
public:
    TWireVerticalTabBar();
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    THoriDirection VTabDirection() const { return FVTabDirection; }
    void SetVTabDirection(THoriDirection AValue);
    TTabDirection TabDirection() const { return FTabDirection; }
    void SetTabDirection(TTabDirection AValue);
    // Each tab's label: its item with backslash-r turned into a line break.
    const QStringList& TabLabels() const { return FTabLabels; }
    // The strip's width as last drawn.
    float ItemWidth() const { return FItemWidth; }
    QRectF GetPaintRect() const override;
    QRectF GetContentRect() const override;
    bool IsInvalidDragButtonOverRight() const override { return true; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DoSetText(const QString& AValue) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    float StripWidth(const QFont& AFont) const;
    void DrawTab(QPainter& ACanvas, int AIndex, const QRectF& ARect, bool ASelected);

    THoriDirection FVTabDirection = THoriDirection::HdLeft;
    TTabDirection FTabDirection = FromBeginning;
    float FItemWidth = 0;
    QStringList FTabLabels;
};

// A vertical tab's label: backslash-r (or R) is a line break, a doubled backslash before
// it keeps the two characters.
QString UnescapeTabText(const QString& AText);
