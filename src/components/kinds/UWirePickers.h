/*
 * Declares four input widgets that plug into the page model by overriding its hooks for creation,
 * default text, model properties and drawing. Three of them build on TWireTextComponent and so
 * carry text, while the colour picker builds on TWireComponent directly and exposes a colour
 * alone. The search box goes furthest: it also implements IComEdit, keeps its own status, text
 * direction and radius object, and overrides the XML pair so that this extra state can travel with
 * the page.
 */
#pragma once
// The numeric stepper, the date-time picker, the colour picker and the search box: small
// input widgets drawn as pictures of themselves (the search box takes typing in preview).
#include <QImage>
#include <QString>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/kinds/UWireLabels.h"
#include "components/model/UWireTextComponent.h"
#include "components/model/UWorker.Types.h"

class TWireNumericStepper : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

protected:
    void InitModelProperties() override;
    void DrawComponent(QPainter& ACanvas) override;
};

class TWireDateTimePicker : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

protected:
    void InitModelProperties() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    QImage FCalendar;
};

// With no text base there is no default text to set, and the model properties stay those of
// TWireComponent, since only creation and drawing are overridden.
class TWireColorPicker : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};

// TWireTextComponent has to stay first in the base list, because Qt's meta-object compiler expects
// the QObject branch there and the plain interface after it.
class TWireSearchBox : public TWireTextComponent, public IComEdit {
    Q_OBJECT
    Q_PROPERTY(TWireComStatus1 Status READ BoxStatus WRITE SetBoxStatus)
    Q_PROPERTY(TRange* Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(TWireTextDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
public:
    TWireSearchBox();
    ~TWireSearchBox() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    // Clears the field directly, so nothing that SetText does beyond storing the text happens on a
    // reset.
    void ResetToDefaultText() override { FText.clear(); }

    TWireComStatus1 BoxStatus() const { return FBoxStatus; }
    void SetBoxStatus(TWireComStatus1 AValue);
    // Goes through FRadiusObject without a null check, as do RadiusIsPercent and UsedRadius, so
    // that object must exist before any of the three is read.
    TRange* Radius() const { return FRadiusObject->Radius(); }
    void SetRadius(TRange* AValue);
    bool RadiusIsPercent() const { return FRadiusObject->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    float UsedRadius() const { return FRadiusObject->UsedRadiusValue(); }
    TWireTextDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TWireTextDirection AValue);
    // Overridden because the recoloured magnifier depends on the border colour as well as on the
    // status; a new colour has to drop the cached picture.
    void SetBorderColor(TAlphaColor AValue) override;
    // The recoloured magnifier as last made (null after a status or border colour change).
    const QImage& DrawnMagnifier() const { return FMagnifierDrawn; }

    // Editors that ask through IComEdit get a null string here, so no placeholder comes from this
    // side.
    QString GetPlaceHolder() const override { return QString(); }
    TEditInputModel GetInputModel() const override { return TEditInputModel(0); }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void PrepareDraw(QPainter& ACanvas) override;
    void DoSizeChanged() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoMeasureText() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    TWireComStatus1 FBoxStatus = TWireComStatus1::CsEnabled;
    // Owned by the box and destroyed with it, so a pointer obtained from it must not be kept
    // longer than the box lives.
    std::unique_ptr<TRadiusObject> FRadiusObject;
    TWireTextDirection FTextDirection = TWireTextDirection::tdRight;
    // FMagnifierDrawn is a cache and may be null at any time between a change and the next
    // drawing; callers of DrawnMagnifier have to allow for that.
    QImage FMagnifier, FMagnifierDrawn;
    float FCreatedHeight = 24;
};
