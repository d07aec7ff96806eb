/*
 * Declares two components that show a range value, each keeping its look in private fields that
 * are offered as Qt properties and saved as XML. The TRange objects are created in the
 * constructors and never replaced: getters lend the raw pointer, setters copy into the object, so
 * a lent pointer stays valid until the component is destroyed. Callers change the state through
 * the setters, which ask for a repaint, and the protected DrawComponent overrides then read the
 * fields.
 */
#pragma once
// The progress bar (a track filled up to the value, or covered by stripes) and the circle
// progress bar (a ring filled clockwise with the percentage in its middle).
#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireTextComponent.h"

// The bar style uses the range and both colours, the stripe style the track colour and the model's
// picture.
class TWireProgressBar : public TWireComponent {
    Q_OBJECT
public:
    // Saved in the XML as the text WireEnumName gives for the value; Q_ENUM registers the names
    // with Qt's meta-object system.
    enum class TWireProgressStyle { WfBar, WfStripe };
    Q_ENUM(TWireProgressStyle)
private:
    Q_PROPERTY(TRange* Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(TWireProgressStyle BarStyle READ BarStyle WRITE SetBarStyle)
    Q_PROPERTY(quint32 IndicatorColor READ IndicatorColor WRITE SetIndicatorColor)
    Q_PROPERTY(quint32 TrackColor READ TrackColor WRITE SetTrackColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    TWireProgressBar();
    ~TWireProgressBar() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TRange* Progress() const { return FProgress.get(); }
    void SetProgress(TRange* AValue);
    TWireProgressStyle BarStyle() const { return FBarStyle; }
    void SetBarStyle(TWireProgressStyle AValue);
    TAlphaColor IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(TAlphaColor AValue);
    TAlphaColor TrackColor() const { return FTrackColor; }
    void SetTrackColor(TAlphaColor AValue);
    // The stripe tile as last made (null until a wide stripe bar is drawn).
    const QImage& StripeTile() const { return FStripeTile; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DoSetPropInitiaToInspector() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    std::unique_ptr<TRange> FProgress;
    TWireProgressStyle FBarStyle = TWireProgressStyle::WfBar;
    // Colours carry alpha in the high byte, as QColor::fromRgba reads them, so 0xFF999999 is an
    // opaque grey.
    TAlphaColor FIndicatorColor = 0xFF999999;
    TAlphaColor FTrackColor = 0xFFFFFFFF;
    // The model's picture as loaded, null if there is none. FStripeTile is derived from it at the
    // bar's height.
    QImage FStripe;
    QImage FStripeTile;
};

// The text base supplies font and text colour, while the caption is the rounded value and not
// Text().
class TWireCircleProgresser : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(TRange* Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(quint32 IndicatorColor READ IndicatorColor WRITE SetIndicatorColor)
    Q_PROPERTY(quint32 TrackColor READ TrackColor WRITE SetTrackColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TWireCircleProgresser();
    ~TWireCircleProgresser() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TRange* Progress() const { return FProgress.get(); }
    void SetProgress(TRange* AValue);
    TRange* Thickness() const { return FThickness.get(); }
    void SetThickness(TRange* AValue);
    TAlphaColor IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(TAlphaColor AValue);
    TAlphaColor TrackColor() const { return FTrackColor; }
    void SetTrackColor(TAlphaColor AValue);
    // The path is empty at 0 or below and the whole ring from 100 upwards.
    QPainterPath BuildIndicatorPath() const;
    // The centre and the outer and inner radii of the ring, in the square within the bounds.
    struct TRing {
        QPointF Centre;
        double Outer = 0;
        double Inner = 0;
    };
    TRing Ring() const;
    // The caption follows FProgress, so typing into the component is refused.
    bool CanInputText() override { return false; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitInteractiveCmdsSupported() override;
    void DoSetPropInitiaToInspector() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    // FThickness is the width of the ring band, which Ring() takes off every side of the square.
    std::unique_ptr<TRange> FProgress, FThickness;
    TAlphaColor FIndicatorColor = 0xFF41C7DB;
    TAlphaColor FTrackColor = 0xFFDDDDDD;
};
