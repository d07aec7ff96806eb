#pragma once
// The picture kinds: the image (a picture file shown through a clip shape, fitted, turned
// by right angles and mirrored, its bitmap shared through the image cache), the cover flow
// (a fixed cover-flow background with one picture in its middle) and the animated GIF
// (played frame by frame in the preview).
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/kinds/UWireShapes.h"
#include "components/model/UWireAssistToolbarCom.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorker.Types.h"
#include "editor/canvas/UCropImage.h"

class QMovie;
class QTimer;

// Kinds whose picture size the canvas can fit to.
class IImageFit {
public:
    virtual ~IImageFit() = default;
    virtual void FitToWidth() = 0;
    virtual void FitToHeight() = 0;
    virtual void ActualSize() = 0;
    virtual bool IsLoadImage() const = 0;
};

// Where a fitted picture's source part goes in the target.
struct TImageFitRects {
    QRectF Source;
    QRectF Dest;
};
// The source and destination rectangles of a bitmap of ABitmap size fitted into ATarget
// (fmTile gives the first tile).
TImageFitRects ComputeImageFitRects(TImageFitMode AMode, const QSizeF& ABitmap, const QSizeF& ATarget);
// The bitmap fitted into a new transparent picture of the target's size (cut to whole pixels).
QImage FitImageIntoTarget(const QImage& ABitmap, TImageFitMode AMode, const QSizeF& ATarget);

class TWireImage : public TWireComponent, public IAutoFitCom, public IImageFit, public IComponentDelayReleaseNotify,
                   public IAssistToolbarCom, public ICropImage {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TRotationAngle RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TShapeTypeEnum* ShapeTypeEnum READ ShapeTypeEnum WRITE SetShapeTypeEnum)
    Q_PROPERTY(TRange* Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(bool FlipHorizontal READ FlipHorizontal WRITE SetFlipHorizontal)
    Q_PROPERTY(bool FlipVertical READ FlipVertical WRITE SetFlipVertical)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(TImageFitMode FitMode READ FitMode WRITE SetFitMode)
    Q_PROPERTY(bool ShowText READ ShowText WRITE SetShowText)
public:
    TWireImage();
    ~TWireImage() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    QString URL() const { return FURL; }
    // A file the cache cannot decode (or none) empties the URL.
    void SetURL(const QString& AValue);
    // Takes a cache bitmap (its reference passes to the image) and gives the old one back.
    void SetSourceBitmap(const QImage* ABitmap);
    // Saves the bitmap into the temporary folder under a new name and shows that file;
    // false (and nothing changed) when it could not be saved.
    bool SetNewBitmap(const QImage& ABitmap, const QString& AExtension);
    const QImage* SourceBmp2() const { return FSourceBmp; }
    // The picture after flip, fit and clip (null until built).
    const QImage& DrawingBmp() const { return FDrawingBmp; }
    bool HasDrawingBmp() const { return FHasDrawingBmp; }
    // Where the drawing bitmap lands in the component: turned about its top-left corner.
    QTransform PictureTransform() const;
    QSizeF PictureSize() const;
    const QPainterPath& ClipMaskPath() const { return FClipMaskPath; }

    TRotationAngle RotationAngle() const { return FRotationAngle; }
    void SetRotationAngle(TRotationAngle AValue);
    TShapeType ShapeType() const { return FShapeType; }
    TShapeTypeEnum* ShapeTypeEnum() const;
    void SetShapeTypeEnum(TShapeTypeEnum* AValue);
    void SetShapeType(TShapeType AValue);
    TRange* Radius() const { return FRadiusObject->Radius(); }
    void SetRadius(const TRange* AValue);
    bool RadiusIsPercent() const { return FRadiusObject->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    bool FlipHorizontal() const { return FFlipHorizontal; }
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FFlipVertical; }
    void SetFlipVertical(bool AValue);
    TImageFitMode FitMode() const { return FFitMode; }
    void SetFitMode(TImageFitMode AValue);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool AValue);
    bool HasInited() const { return FHasInited; }

    void LoadImage();
    // IImageFit
    void FitToWidth() override;
    void FitToHeight() override;
    void ActualSize() override;
    bool IsLoadImage() const override { return FSourceBmp != nullptr; }
    // IAutoFitCom
    void SetAutoFitValue(const QVariant& AValue) override;
    TAutoFitType GetFitType() const override { return TAutoFitType::ftImage; }
    QString GetFitPropName() const override { return QStringLiteral("URL"); }
    // ICropImage
    const QImage* CropSourceBitmap() const override { return FSourceBmp; }
    bool CropFlipHorizontal() const override { return FFlipHorizontal; }
    bool CropFlipVertical() const override { return FFlipVertical; }
    bool SetCropBitmap(const QImage& ABitmap) override { return SetNewBitmap(ABitmap, QStringLiteral("png")); }
    void TakeCropLook(const ICropImage* AFrom, bool AWholeLook) override;
    // IAssistToolbarCom
    QList<TWireComAssistActionKind> GetAssistActionKinds() const override;
    void SetAssistValue(TWireComAssistActionKind AKind, const QVariant& AValue = QVariant()) override;
    // IComponentDelayReleaseNotify: the cache reference goes back once, on removal or
    // destruction, whichever comes first.
    void DelayReleaseNotify() override { DoComponentRemovedUINotification(); }
    void DoComponentRemovedUINotification();
    bool DoExecuteReturnKey() override;
    void DoDoubleClickAfterSelected();

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DoSizeChanged() override;

private:
    bool IsPlainRectangle() const;
    void DropDrawingBitmap();
    void BuildDrawingBitmap();
    void RebuildDrawingBitmap();
    // One step of the page's history, the inspector told.
    void ChangeByAssist(const QString& APropName, const QVariant& AValue);

    const QImage* FSourceBmp = nullptr;
    QImage FDrawingBmp;
    bool FHasDrawingBmp = false;
    QString FURL;
    bool FHasInited = false;
    TRotationAngle FRotationAngle = TRotationAngle::TdZero;
    std::unique_ptr<TShapeTypeEnum> FShapeTypeEnum;
    TShapeType FShapeType = TShapeType::SbRectangle;
    std::unique_ptr<TRadiusObject> FRadiusObject;
    QPainterPath FClipMaskPath;
    bool FFlipHorizontal = false, FFlipVertical = false;
    TImageFitMode FFitMode = TImageFitMode::fmStretch;
    bool FShowText = true;
    bool FInResize = false;
};

class TWireCoverFlow : public TWireComponent, public IAutoFitCom {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(bool ShowHorizontalScrollBar READ ShowHorizontalScrollBar WRITE SetShowHorizontalScrollBar)
    Q_PROPERTY(TRange* HScrollProgress READ HScrollProgress WRITE SetHScrollProgress)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    QString URL() const { return FURL; }
    void SetURL(const QString& AValue);
    void SetCoverPicture(const QImage& ABitmap);
    const QImage& CoverPicture() const { return FImage; }
    const QImage& Background() const { return FBgBmp; }
    // Where the cover picture is drawn for the present size.
    QRectF CoverRect() const;
    Q_INVOKABLE void LoadImage();
    void SetAutoFitValue(const QVariant& AValue) override { SetURL(AValue.toString()); }
    TAutoFitType GetFitType() const override { return TAutoFitType::ftImage; }
    QString GetFitPropName() const override { return QStringLiteral("URL"); }
    bool DoExecuteReturnKey() override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
    void DoSetPropInitiaToInspector() override;

private:
    QRectF BackgroundRect() const;

    QImage FImage;
    QImage FBgBmp;
    QRectF FPictureRect{310, 45, 373, 292};
    QString FURL;
    bool FHasInited = false;
};

// Plays a GIF file frame by frame: frames are decoded one at a time as they are shown, the
// next one after the frame's own delay (or at once through NextFrame).
class TWireGifPlayer : public QObject {
    Q_OBJECT
public:
    explicit TWireGifPlayer(QObject* AOwner = nullptr);
    ~TWireGifPlayer() override;
    // False (and cleared) for a file that is no GIF or whose screen is too large.
    bool LoadFromFile(const QString& AFileName);
    void Clear();
    void Play();
    void Stop();
    bool IsPlaying() const { return FPlaying; }
    int FrameCount() const { return FFrameCount; }
    int CurrentFrameNumber() const { return FCurrent; }
    QSize ScreenSize() const { return FScreenSize; }
    const QImage& CurrentFrame() const { return FFrame; }
    // Shows the next frame (the first after the last).
    void NextFrame();

signals:
    // Another frame is shown.
    void FrameShown();

private:
    void ScheduleNext();

    std::unique_ptr<QMovie> FMovie;
    QTimer* FTimer = nullptr;
    QImage FFrame;
    QSize FScreenSize;
    int FFrameCount = 0;
    int FCurrent = -1;
    bool FPlaying = false;
};

class TWireGif : public TWireComponent, public IImageFit {
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
public:
    // GIF files larger than this, or with more frames, are refused when picked.
    static constexpr qint64 kMaxGifBytes = 512000;
    static constexpr int kMaxGifFrames = 50;

    TWireGif();
    ~TWireGif() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    QString URL() const { return FURL; }
    void SetURL(const QString& AValue);
    bool IsLoaded() const { return FIsLoaded; }
    TWireGifPlayer* Player() const { return FPlayer; }
    // 0 usable (ASize the screen size, 0 x 0 without frames), 1 missing, 2 too large,
    // 3 too many frames or unreadable.
    static int ValidateGIF(const QString& AFileName, QSize& ASize);
    // ValidateGIF with an alert for each refusal; true only for a usable file.
    static bool CheckGifFile(const QString& AFileName, QSize& ASize);
    QSize SourceBitmapSize() const;
    void LoadImage();
    // IImageFit
    void FitToWidth() override;
    void FitToHeight() override;
    void ActualSize() override;
    bool IsLoadImage() const override { return !FURL.isEmpty(); }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoSetPropInitiaToInspector() override;

private:
    void UpdateAutoSize();

    QString FURL;
    TWireGifPlayer* FPlayer = nullptr;
    bool FIsLoaded = false;
};

// Draws the "no picture" cross of a picture kind in ARect: the fill, grey diagonals of
// ADiagonalWidth inset by 3 and a crisp 1-pixel grey outline.
void DrawPicturePlaceholder(QPainter& ACanvas, const QRectF& ARect, TAlphaColor AFill, qreal ADiagonalWidth);
// The caption box: the text grown by 5 on every side, centred, drawn only when it fits
// inside ABounds.
void DrawPictureCaption(QPainter& ACanvas, const QRectF& ABounds, const QString& ACaption);

// The file picker of the GIF kind: the chosen file, or empty; replaceable for tests.
using TGifFilePicker = std::function<QString()>;
void SetGifFilePicker(TGifFilePicker APicker);
TGifFilePicker GetGifFilePicker();
