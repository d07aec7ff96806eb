/*
 * Declares three text components that differ mainly in how they paint themselves and where their
 * inside begins. Each sets its starting size in Initialize, its default text through
 * InitModelProperties, and its look in DrawComponent. Some getters report what the last draw left
 * behind, while others calculate from the current size, so check which kind you are using before
 * relying on a result between a resize and a repaint.
 */
#pragma once
// Kinds that frame an area of the page without holding children: the desktop window with
// its title bar, the browser window and the group box. Their text is the title or caption;
// components dropped on them snap to their inside.
#include <QImage>
#include <QRectF>
#include <QStringList>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireTextComponent.h"

// The buttons and the drag picture all start hidden. Turning one on shows it only if the catalogue
// entry supplies its picture.
class TWireTitleWindow : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRange* VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(bool ShowDrag READ ShowDrag WRITE SetShowDrag)
    Q_PROPERTY(bool ShowMin READ ShowMin WRITE SetShowMin)
    Q_PROPERTY(bool ShowMax READ ShowMax WRITE SetShowMax)
    Q_PROPERTY(bool ShowClose READ ShowClose WRITE SetShowClose)
    Q_PROPERTY(TRange* TopHeight READ TopHeight WRITE SetTopHeight)
    Q_PROPERTY(TRange* BottomHeight READ BottomHeight WRITE SetBottomHeight)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    TWireTitleWindow();
    ~TWireTitleWindow() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    bool ShowMin() const { return FShowMin; }
    void SetShowMin(bool AValue);
    bool ShowMax() const { return FShowMax; }
    void SetShowMax(bool AValue);
    bool ShowClose() const { return FShowClose; }
    void SetShowClose(bool AValue);
    bool ShowDrag() const { return FShowDrag; }
    void SetShowDrag(bool AValue);
    // The window keeps ownership. Pass changes through SetTopHeight, which also asks for the
    // repaint.
    TRange* TopHeight() const { return FTopHeight.get(); }
    void SetTopHeight(const TRange* AValue);
    TRange* BottomHeight() const { return FBottomHeight.get(); }
    void SetBottomHeight(const TRange* AValue);
    // The title's rectangle as last drawn; empty when the buttons left no room.
    QRectF TitleRect() const { return FTitleRect; }

    bool IsSnapAlignInnerRect() const override { return true; }
    QRectF GetSnapAlignInnerRect() const override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    void LoadPictures();

    bool FShowMin = false;
    bool FShowMax = false;
    bool FShowClose = false;
    bool FShowDrag = false;
    // Both ranges are created in the constructor and never replaced, so drawing and snapping use
    // them without a null test.
    std::unique_ptr<TRange> FTopHeight;
    std::unique_ptr<TRange> FBottomHeight;
    bool FPicturesLoaded = false;
    QImage FMinBmp, FMaxBmp, FCloseBmp, FDragBmp;
    // Written by DrawComponent: empty before the first draw, and out of date after a change until
    // the next one.
    QRectF FTitleRect;
};

class TWireBrowserWindow : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange* VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    const QStringList& Lines() const { return FStrList; }
    // The address bar and the scroll column for the current size, from the catalogue entry.
    QRectF AddressRect() const;
    QRectF ScrollRect() const;

    bool IsSnapAlignInnerRect() const override { return true; }
    QRectF GetSnapAlignInnerRect() const override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    // Has to run before the skin, the stretch area or the two catalogue rectangles are read; the
    // drawing and the getters that use them each call it first.
    void LoadSkin();

    bool FSkinLoaded = false;
    QImage FSkin;
    // FSkin stretched to the component's size in whole pixels, rebuilt when that size changes.
    // Code that replaces FSkin would have to clear this as well.
    QImage FSkinFrame;
    // In the pixels of FSkin, not of the component.
    QRectF FScale9;
    // Raw catalogue numbers: right() is a distance from the component's right edge. Use
    // AddressRect() for real coordinates.
    QRectF FUrlRect;
    // Also raw, but here bottom() is the distance, measured from the lower edge; ScrollRect()
    // converts it.
    QRectF FScrollRect;
    QStringList FStrList;
};

// Adds no fields: the caption is measured on every draw, so the gap in the frame follows a new
// text or font by itself.
class TWireGroupBox : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    bool IsSnapAlignInnerRect() const override { return true; }
    QRectF GetSnapAlignInnerRect() const override;

protected:
    void InitModelProperties() override;
    void DrawComponent(QPainter& ACanvas) override;
};
