#pragma once
// The push button, the single radio button, the radio button group and the part of it
// that the check box group shares.
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

#include "Tavren/UWireTypes.h"
#include "components/kinds/UWireGridData.h"
#include "components/model/UWireTextComponent.h"
#include "components/model/UWorker.Types.h"

// The page canvas asks these before it places a link drag button beside an item: true
// means the button may not go above (or to the right of) the items.
class IInvalidDragButtonOverTopRule {
public:
    virtual ~IInvalidDragButtonOverTopRule() = default;
    virtual bool IsInvalidDragButtonOverTop() const = 0;
};
class IInvalidDragButtonOverRightRule {
public:
    virtual ~IInvalidDragButtonOverRightRule() = default;
    virtual bool IsInvalidDragButtonOverRight() const = 0;
};

class TWireButton : public TWireTextComponent, public IAutoResetPositionCom {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TButtonStatus ButtonStatus READ ButtonStatus WRITE SetButtonStatus)
    Q_PROPERTY(TRange* Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(bool IsAutoTextColor READ IsAutoTextColor WRITE SetIsAutoTextColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum* TextVAlignEnum READ TextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(bool TextWordWrap READ GetTextWordwrap WRITE SetTextWordwrap)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
public:
    TWireButton();
    ~TWireButton() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    void ResetToDefaultText() override { FText.clear(); }

    TButtonStatus ButtonStatus() const { return FButtonStatus; }
    void SetButtonStatus(TButtonStatus AValue);
    TRange* Radius() const { return FRadiusObject->Radius(); }
    void SetRadius(TRange* AValue);
    bool RadiusIsPercent() const { return FRadiusObject->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    TRange* Thickness() const { return FThickness.get(); }
    void SetThickness(TRange* AValue);
    bool IsAutoTextColor() const { return FIsAutoTextColor; }
    void SetIsAutoTextColor(bool AValue);
    // The colour the text is drawn in: the text colour, or black or white against the fill.
    TAlphaColor UsedTextColor() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoMeasureText() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DoSetTextWordWrap() override { Repaint(); }
    // Auto size counts the border.
    void DoSetBorderVisible(bool) override { SetIsNeedMeasureSize(true); }
    void DoSizeChanged() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    TButtonStatus FButtonStatus = TButtonStatus::BsNormal;
    std::unique_ptr<TRadiusObject> FRadiusObject;
    std::unique_ptr<TRange> FThickness;
    bool FIsAutoTextColor = false;
};

// One glyph beside its text: the common part of the single radio button and check box.
class TWireChoiceButton : public TWireTextComponent, public IInnerInteractiveCom {
    Q_OBJECT
    Q_PROPERTY(TWireComStatus CheckBoxStatus READ CheckBoxStatus WRITE SetCheckBoxStatus)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TWireTextDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange* Size READ GlyphSize WRITE SetGlyphSize)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    ~TWireChoiceButton() override;

    TWireComStatus CheckBoxStatus() const { return FCheckBoxStatus; }
    void SetCheckBoxStatus(TWireComStatus AValue);
    TWireTextDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TWireTextDirection AValue);
    // The glyph's side or diameter.
    TRange* GlyphSize() const { return FSize.get(); }
    virtual void SetGlyphSize(TRange* AValue) = 0;
    QRectF GetPaintRect() const override;

protected:
    // The glyph's size range: its default value, and its bounds.
    TWireChoiceButton(float AMin, float AMax);
    // The button's own part of construction, at the width given and the platform's height.
    void InitChoiceButton(float AWidth);
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DoMeasureText() override;
    // Sizes the button to its glyph and text.
    virtual void UpdateLayout() = 0;

    TWireComStatus FCheckBoxStatus = TWireComStatus::WfSelected;
    TWireTextDirection FTextDirection = TWireTextDirection::tdRight;
    std::unique_ptr<TRange> FSize;
    float FDefaultSize = 13;
    bool FIsCanUpdateLayout = true;
};

class TWireRadioButton : public TWireChoiceButton {
    Q_OBJECT
public:
    TWireRadioButton();
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override { FText = GetModelDisplayName(); }
    void SetGlyphSize(TRange* AValue) override;
    float TextIconGap() const { return FTextIconGap; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DoPreviewMouseDown() override;
    void DrawComponent(QPainter& ACanvas) override;
    void UpdateLayout() override;

private:
    float FTextIconGap = 5;
};

// Items laid out in rows and columns, each a glyph beside its text with a page link and an
// interaction entry of its own: the common part of the radio button and check box groups.
class TWireChoiceGroup : public TWireMultiLinksTextComponent,
                         public IInvalidDragButtonOverTopRule,
                         public IInvalidDragButtonOverRightRule {
    Q_OBJECT
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TWireTextDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange* Size READ GlyphSize WRITE SetGlyphSize)
    Q_PROPERTY(TRange* ColumnCount READ ColumnCount WRITE SetColumnCount)
    Q_PROPERTY(TRange* ColumnGap READ ColumnGap WRITE SetColumnGap)
    Q_PROPERTY(TRange* RowGap READ RowGap WRITE SetRowGap)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(TRange* ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
public:
    ~TWireChoiceGroup() override;

    TWireTextDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TWireTextDirection AValue);
    TRange* GlyphSize() const { return FSize.get(); }
    void SetGlyphSize(TRange* AValue);
    TRange* ColumnCount() const { return FColumnCount.get(); }
    virtual void SetColumnCount(TRange* AValue);
    TRange* ColumnGap() const { return FColumnGap.get(); }
    void SetColumnGap(TRange* AValue);
    TRange* RowGap() const { return FRowGap.get(); }
    void SetRowGap(TRange* AValue);
    TRange* ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(TRange* AValue);
    // Each item's rectangle as last drawn.
    const QList<QRectF>& ItemRects() const { return FItemRect; }
    const TGridData& GridData() const { return FGridData; }
    QRectF GetPaintRect() const override;

    bool IsInvalidDragButtonOverTop() const override;
    bool IsInvalidDragButtonOverRight() const override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    TWireChoiceGroup();
    // The group's own part of construction: its width and item height.
    void InitChoiceGroup(float AWidth, float AItemHeight);
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DoMeasureText() override;
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;
    // An item's text as shown, its markers taken off.
    virtual QString ShownItemText(int AIndex) const = 0;
    // One item, glyph and text, in its rectangle.
    virtual void DrawItem(QPainter& ACanvas, const QRectF& AItemRect, int AIndex, const QString& AShown) = 0;
    // The drawing gives each item's link its hot area.
    void UpdateDefaultLinkArea() override {}
    // The items were split again from a new text, before they are laid out.
    virtual void ItemsChanged() {}
    void RequestItemLayout(bool ANow);

    TWireTextDirection FTextDirection = TWireTextDirection::tdRight;
    std::unique_ptr<TRange> FSize, FColumnCount, FColumnGap, FRowGap, FItemHeight;
    float FTextIconGap = 5;

private:
    // Takes a layout value (size, columns, gaps, item height) and lays the items out again.
    void SetLayoutRange(TRange& ATarget, const TRange* AValue);
    void UpdateItemLayout();

    bool FIsResetLayout = true;
    bool FIsCanUpdateLayout = true;
    TGridData FGridData;
    TGridData FGridBounds;
    QList<QRectF> FItemRect;
};

class TWireRadioButtonGroup : public TWireChoiceGroup {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

protected:
    QString ShownItemText(int AIndex) const override;
    void DrawItem(QPainter& ACanvas, const QRectF& AItemRect, int AIndex, const QString& AShown) override;
    void DoQueryInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents) override;
    void DoQueryTargetInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents) override;
};

// The rectangle the catalogue picture of a glyph-and-text kind is drawn in: at most 80
// wide at the glyph's end (and, for groups, at most 80 high).
QRectF ChoicePaintRect(const QRectF& ALocal, TWireTextDirection ADirection, bool ACapHeight);

// An item text without the check markers older pages wrote in front of it.
QString StripItemMarkers(const QString& AText);
