#pragma once
// Sliders: a track and a thumb showing a percentage, across or upright. In the preview a
// press on the slider moves the thumb there and a drag follows the pointer, even outside
// the slider, until the button is released.
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireComBase.h"

class TWireSliderEx : public TWireComponent {
    Q_OBJECT
public:
    // The thumb: a round dot, a tab pointing at the track, a square.
    enum TSliderShapeType { SCircle, SIncisive, SSquare };
    Q_ENUM(TSliderShapeType)
    Q_PROPERTY(TRange* Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(quint32 TrackColor READ TrackColor WRITE SetTrackColor)
    Q_PROPERTY(quint32 SliderColor READ SliderColor WRITE SetSliderColor)
    Q_PROPERTY(TSliderShapeType SliderShapeType READ SliderShapeType WRITE SetSliderShapeType)
    Q_PROPERTY(TWireComStatus2 Status READ Status WRITE SetStatus)

    ~TWireSliderEx() override;

    TRange* Progress() const { return FProgress.get(); }
    // A value its bounds (0 to 100) do not hold changes nothing.
    void SetProgress(TRange* AValue);
    TAlphaColor TrackColor() const { return FTrackColor; }
    void SetTrackColor(TAlphaColor AValue);
    TAlphaColor SliderColor() const { return FSliderColor; }
    void SetSliderColor(TAlphaColor AValue);
    TSliderShapeType SliderShapeType() const { return FSliderShapeType; }
    void SetSliderShapeType(TSliderShapeType AValue);
    // True while the thumb is dragged in the preview.
    bool IsDragging() const { return FMouseState; }

    void MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void MouseMove(TShiftState AShift, float AX, float AY) override;
    void MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    TWireSliderEx();
    // The slider's own part of construction: its size, and the least it may be sized to.
    void InitSlider(const QSizeF& ASize, const QSizeF& AMinSize, TComSizeModes AModes);
    void DoSetIsPreview(bool AValue) override;
    // The value for a press or a drag at the local point.
    virtual float ProgressAtPress(const QPointF& APoint) const = 0;
    virtual float ProgressAtMove(const QPointF& APoint) const = 0;
    // Track and thumb colours: grey when the slider is disabled.
    TAlphaColor UsedTrackColor() const;
    TAlphaColor UsedSliderColor() const;

    std::unique_ptr<TRange> FProgress;
    TAlphaColor FTrackColor = 0xFF666666;
    TAlphaColor FSliderColor = 0xFF666666;
    TSliderShapeType FSliderShapeType = SIncisive;

private:
    void SetDragging(bool AValue);
    void TakeProgress(float AValue);

    bool FMouseState = false;
};

class TWireHSliderEx : public TWireSliderEx {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
    float ProgressAtPress(const QPointF& APoint) const override;
    float ProgressAtMove(const QPointF& APoint) const override;
};

class TWireVSliderEx : public TWireSliderEx {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
    float ProgressAtPress(const QPointF& APoint) const override;
    float ProgressAtMove(const QPointF& APoint) const override;
};
