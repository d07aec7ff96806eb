/*
 * Declares four text components that differ in the base hooks they override and the state they
 * add. All four supply their own InitModelProperties, DoSetText and DrawComponent, and set
 * themselves up in Initialize. The menu bar, link bar and bread crumbs also supply DoMeasureText,
 * while the button bar leaves measuring to its base. The link bar, button bar and bread crumbs
 * each own a TRange and override the pair PropertyToXML and XMLToProperty; the menu bar adds no
 * fields and keeps the inherited pair.
 */
#pragma once
// The menu bar, the link bar, the button bar and the bread crumbs: one line of
// comma-separated items laid out side by side, each item with its own page link.
#include <QString>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireTextComponent.h"

class TWireMenuBar : public TWireMultiLinksTextComponent {
    Q_OBJECT
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    // Of the four classes this is the one that steps into auto-sizing, and it also publishes
    // IsAutoSize as a property.
    void DoSetIsAutoSize(bool AValue) override;
    void DoMeasureText() override;
    void DrawComponent(QPainter& ACanvas) override;
};

class TWireLinkBar : public TWireMultiLinksTextComponent {
    Q_OBJECT
    Q_PROPERTY(TRange* GAP READ GAP WRITE SetGAP)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TWireLinkBar();
    ~TWireLinkBar() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    // The returned pointer stays owned by FGap, so callers must not delete it or keep it beyond
    // the life of the component.
    TRange* GAP() const { return FGap.get(); }
    void SetGAP(TRange* AValue);

    // A field added to this class has to be handled in both of these overrides, or it is lost
    // between saving and loading.
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DoMeasureText() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    std::unique_ptr<TRange> FGap;
};

class TWireButtonBar : public TWireMultiLinksTextComponent {
    Q_OBJECT
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TWireButtonBar();
    ~TWireButtonBar() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    TRange* Thickness() const { return FThickness.get(); }
    void SetThickness(TRange* AValue);
    // The property is declared as quint32 while the accessors use TAlphaColor, so the two types
    // must stay convertible into each other for the generated property code to compile.
    TAlphaColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TAlphaColor AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    std::unique_ptr<TRange> FThickness;
    // Opaque black until set: the top byte FF is the alpha, and the three zero bytes are red,
    // green and blue.
    TAlphaColor FSelectedTextColor = 0xFF000000;
};

// Extends TWireTextComponent, not TWireMultiLinksTextComponent as the other three classes do, and
// publishes no selected index or colour properties. Code that handles the bars through the
// multi-links base therefore does not reach this class.
class TWireBreadCrumbs : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(TRange* GAP READ GAP WRITE SetGAP)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TWireBreadCrumbs();
    ~TWireBreadCrumbs() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    TRange* GAP() const { return FGap.get(); }
    void SetGAP(TRange* AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DoMeasureText() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    // Sole owner of the range; GAP() lends out a plain pointer to it.
    std::unique_ptr<TRange> FGap;
};
