#pragma once
// Page indicators: the rows of dots that show which page of a swiping view is current.
// The older fixed picture of five dots, and the configurable indicator with one page link
// and one interaction entry per dot, where a press on a dot in the preview selects it.
#include <QList>
#include <QRectF>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireComBase.h"

class TWirePageControl : public TWireComponent {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};

class TWirePageControl2 : public TWireComponent, public IInnerInteractiveCom {
    Q_OBJECT
    Q_PROPERTY(TRange* ColumnCount READ ColumnCount WRITE SetColumnCount)
    Q_PROPERTY(TRange* Size READ DotSize WRITE SetDotSize)
    Q_PROPERTY(TRange* Gap READ Gap WRITE SetGap)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TWirePageControlShape PageContrlShape READ PageContrlShape WRITE SetPageContrlShape)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QStringList Items READ Items)
public:
    TWirePageControl2();
    ~TWirePageControl2() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TRange* ColumnCount() const { return FColumnCount.get(); }
    void SetColumnCount(const TRange* AValue);
    TRange* DotSize() const { return FSize.get(); }
    void SetDotSize(const TRange* AValue);
    TRange* Gap() const { return FGap.get(); }
    void SetGap(const TRange* AValue);
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int AValue);
    TAlphaColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TAlphaColor AValue);
    TWirePageControlShape PageContrlShape() const { return FShape; }
    void SetPageContrlShape(TWirePageControlShape AValue);
    // The texts "1" to the dot count.
    QStringList Items() const;
    int DotCount() const { return std::max(1, int(FColumnCount->Value())); }
    float StartLeft() const { return FStartLeft; }
    // Each dot's rectangle as last drawn.
    const QList<QRectF>& DotRects() const { return FDotRects; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
    void DoPreviewItemMouseDown(int AIndex) override;
    // The drawing sets the dots' hot areas.
    void UpdateDefaultLinkArea() override {}

private:
    void UpdateSize();
    void SyncItemLinks();

    std::unique_ptr<TRange> FColumnCount;
    std::unique_ptr<TRange> FSize;
    std::unique_ptr<TRange> FGap;
    int FSelectedIndex = 3;
    TAlphaColor FSelectedColor = 0xFF41C7DB;
    TWirePageControlShape FShape = TWirePageControlShape::stRound;
    float FStartLeft = 0;
    QList<QRectF> FDotRects;
};
