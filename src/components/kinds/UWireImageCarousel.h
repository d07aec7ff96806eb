#pragma once
// The image carousel: a series of pictures shown one at a time. On the canvas the user
// fills it through the multi-image dialog; in preview it plays the pictures on a timer,
// switches them with the content panel's animations, shows indicator marks with back and
// next areas and follows swipes. Each picture is an image background item, a panel that
// paints one picture file stretched or cropped to fill.
#include <QGraphicsObject>
#include "components/model/UWirePageDrawn.h"
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/model/UWireAssistToolbarCom.h"

class QTimer;
class TInteractiveEntry;
class TWireImageCarousel;

// The part of a picture of APicture size that fills ATarget when cropped to fill: scaled
// by the larger ratio, centred, rounded to whole pixels.
QRectF CarouselAutoFitSource(const QSizeF& ATarget, const QSizeF& APicture);
// APicture shrunk (never enlarged, aspect kept, halves to even) to fit ABounds.
QSize ShrinkPictureSize(const QSize& APicture, const QSize& ABounds);

class TWireImageBackground : public TWirePanelGroupBase {
    Q_OBJECT
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
public:
    TWireImageBackground();
    ~TWireImageBackground() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    QString URL() const { return FURL; }
    // A new path is read at once (a file that is missing or no picture leaves it empty).
    void SetURL(const QString& AValue);
    TImageCarouselFitMode FitMode() const { return FFitMode; }
    void SetFitMode(TImageCarouselFitMode AValue);
    // The picture saved as a new PNG file in the temporary folder, which becomes the URL.
    void SetBitmap(const QImage& ABitmap);
    const QImage& Bitmap() const { return FBitmap; }
    bool IsLoaded() const { return FIsLoaded; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;

private:
    void LoadPicture();

    QString FURL;
    QImage FBitmap;
    bool FIsLoaded = false;
    TImageCarouselFitMode FFitMode = TImageCarouselFitMode::fmAutoFit;
};

// The overlay over a carousel in preview: its indicator marks and back and next chevrons.
class TCarouselIndicatorLayer : public TPageDrawnItem<QGraphicsObject> {
    Q_OBJECT
public:
    explicit TCarouselIndicatorLayer(TWireImageCarousel* ACarousel);
    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*) override;
    // The carousel was resized: the overlay covers it anew.
    void CarouselResized()
    {
        prepareGeometryChange();
        update();
    }

private:
    TWireImageCarousel* FCarousel;
};

// Asks the user for the carousel's pictures: the paths in item order and the shown index
// go in; on OK the chosen paths and index come back and the answer is true.
using TCarouselImageDialog = std::function<bool(QStringList& APaths, int& AIndex)>;
// Replaces the dialog (none restores the multi-image dialog).
void SetCarouselImageDialog(TCarouselImageDialog ADialog);

class TWireImageCarousel : public TWireContentPanelBase, public IAssistToolbarCom {
    Q_OBJECT
    Q_PROPERTY(bool IsAutoPlay READ IsAutoPlay WRITE SetIsAutoPlay)
    Q_PROPERTY(bool IsShowIndicator READ IsShowIndicator WRITE SetIsShowIndicator)
    Q_PROPERTY(TImageSliderIndicatorType IndicatorType READ IndicatorType WRITE SetIndicatorType)
    Q_PROPERTY(quint32 IndicatorColor READ IndicatorColor WRITE SetIndicatorColor)
    Q_PROPERTY(TImageSliderIndicatorDirection IndicatorDirection READ IndicatorDirection WRITE SetIndicatorDirection)
    Q_PROPERTY(TImageCarouselFitMode FitMode READ FitMode WRITE SetFitMode)
    Q_PROPERTY(TRange* PlayInterval READ PlayInterval WRITE SetPlayInterval)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    // The items' pictures, in order: what the history records when the list is applied.
    Q_PROPERTY(QStringList ImageList READ ImageList)
public:
    TWireImageCarousel();
    ~TWireImageCarousel() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    bool IsAutoPlay() const { return FIsAutoPlay; }
    void SetIsAutoPlay(bool AValue);
    bool IsShowIndicator() const { return FIsShowIndicator; }
    void SetIsShowIndicator(bool AValue);
    TImageSliderIndicatorType IndicatorType() const { return FIndicatorType; }
    void SetIndicatorType(TImageSliderIndicatorType AValue);
    TAlphaColor IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(TAlphaColor AValue);
    TImageSliderIndicatorDirection IndicatorDirection() const { return FIndicatorDirection; }
    void SetIndicatorDirection(TImageSliderIndicatorDirection AValue);
    TImageCarouselFitMode FitMode() const { return FFitMode; }
    void SetFitMode(TImageCarouselFitMode AValue);
    void SetPlayInterval(const TRange* AValue);
    QStringList ImageList() const;
    // The shown picture takes the link's target and how it is followed.
    void SetLinktoChildren(TWireLink* ALink) override;
    TInteractiveEntry* SwitchEntry() override { return FSwitchEntry.get(); }

    // The marks, in carousel coordinates, for the present size and items (pure geometry).
    QList<QRectF> IndicatorRects() const;
    double IndicatorMarkSize() const;
    QRectF BackRect() const;
    QRectF NextRect() const;
    bool IsShowBack() const { return FShowBack; }
    bool IsShowNext() const { return FShowNext; }
    bool CanSkip() const { return FCanSkip; }
    bool IsStoped() const { return FIsStoped; }
    QTimer* AutoPlayTimer() const { return FAutoPlayTimer; }
    TCarouselIndicatorLayer* IndicatorLayer() const { return FIndicatorLayer; }
    void PaintIndicator(QPainter& APainter);

    // Opens the picture dialog and applies what the user chose, as one step of the history.
    void OpenImageDialog();
    // Makes the items show the paths (items kept where the path is unchanged); ARecord
    // adds the change to the history as one step.
    void ApplyImageList(const QStringList& APaths, bool ARecord);
    void Stop();
    // Preview: the switch to item AIndex, or a jump that the user asked for.
    void SwitchTo(int AIndex);
    void JumpTo(int AIndex);
    void UpdateAutoPlay();
    void OnAutoPlayTimer();
    // Gives up the timer and the overlay (a released carousel no longer plays).
    void ReleasePreview();

    void DoAddItem() override;
    void DoRemoveItem() override;

    QList<TWireComAssistActionKind> GetAssistActionKinds() const override;
    QVariant GetAssistValue(TWireComAssistActionKind AKind) const override;
    void SetAssistValue(TWireComAssistActionKind AKind, const QVariant& AValue = QVariant()) override;

    void SetBorderColor(TAlphaColor AValue) override;
    void doAfterNewComCreated() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;
    void MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void MouseMove(TShiftState AShift, float AX, float AY) override;
    void MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void DoMouseLeave() override;
    // In preview the carousel takes every press over itself.
    TWireComponent* HitTestComponent(const QPointF& AScenePos) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
    void DoSizeChanged() override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DoBeforeSelectItem(int AIndex) override;
    void DoAfterSelectItem(int AIndex) override;
    void DoBuildPreviewSwitch(int AOld, int ANew) override;
    void doAfterInteractionFinish(bool AIsByTerminate) override;

private:
    void SetUpItem(TWireComponent* AItem);
    TWireComponent* NewItem(const QString& APath);
    void FitItems();

    bool FIsAutoPlay = true;
    bool FIsShowIndicator = true;
    TImageSliderIndicatorDirection FIndicatorDirection = TImageSliderIndicatorDirection::sidBottom;
    TAlphaColor FIndicatorColor = 0xFFFFFFFFu;
    TImageSliderIndicatorType FIndicatorType = TImageSliderIndicatorType::SiCircle;
    TImageCarouselFitMode FFitMode = TImageCarouselFitMode::fmAutoFit;
    QPointer<TCarouselIndicatorLayer> FIndicatorLayer;
    QTimer* FAutoPlayTimer = nullptr;
    bool FShowBack = false;
    bool FShowNext = false;
    QPointF FDownPos;
    bool FPress = false;
    bool FCanSkip = false;
    bool FIsStoped = false;
    bool FIsTerminate = false;
    bool FSubscribed = false;
    bool FApplying = false;
    // The switch commands live apart from the user's own interactions, which they must
    // never replace.
    std::unique_ptr<TInteractiveEntry> FSwitchEntry;
    QPointer<TWireComponent> FPressed;
};
