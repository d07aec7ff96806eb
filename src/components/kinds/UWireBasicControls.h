#pragma once
// Light controls drawn inside a page component (the avatar's shape and icon); they are no
// page components: no stored form and no interaction, their owner sets them and places them.
// A basic control prepares, then draws, on every paint.
#include <QByteArray>
#include <QGraphicsObject>
#include "components/model/UWirePageDrawn.h"
#include <QImage>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireShapePaths.h"
#include "components/model/UWorker.Types.h"

class TAbstractBasicControl : public TPageDrawnItem<QGraphicsObject> {
    Q_OBJECT
public:
    explicit TAbstractBasicControl(QGraphicsItem* AParentItem = nullptr);

    QSizeF Size() const { return FSize; }
    float Width() const { return float(FSize.width()); }
    float Height() const { return float(FSize.height()); }
    void SetSize(const QSizeF& ASize);

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), FSize); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;
    // Prepares, then draws, at the painter's origin.
    void Paint(QPainter& ACanvas);

protected:
    virtual void PrepareDraw() {}
    virtual void DrawContent(QPainter&) {}
    virtual void DoResized() {}
    void Repaint() { update(); }

private:
    QSizeF FSize{50, 50};
};

enum class TBasicShapeType { SbRectangle, SbEllipse };

class TBasicShape : public TAbstractBasicControl {
    Q_OBJECT
public:
    explicit TBasicShape(QGraphicsItem* AParentItem = nullptr);
    ~TBasicShape() override;

    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TAlphaColor AValue);
    TAlphaColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TAlphaColor AValue);
    bool BorderVisible() const { return FBorderVisible; }
    void SetBorderVisible(bool AValue);
    float RadiusX() const { return FRadiusX; }
    void SetRadiusX(float AValue);
    float RadiusY() const { return FRadiusY; }
    void SetRadiusY(float AValue);
    TBasicShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TBasicShapeType AValue);
    TRange* Thickness() const { return FThickness.get(); }
    void SetThickness(const TRange* AValue);

protected:
    void DrawContent(QPainter& ACanvas) override;

private:
    bool FBorderVisible = false;
    std::unique_ptr<TRange> FThickness;
    TBasicShapeType FShapeType = TBasicShapeType::SbRectangle;
    TAlphaColor FBorderColor = 0xFF000000;
    TAlphaColor FBackgroundColor = 0xFFFFFFFF;
    // Kept for the owner; corners stay square.
    float FRadiusX = 0, FRadiusY = 0;
};

// Changes of a vector picture that wait for the next paint.
enum TSvgPropChangeAction : int {
    paSetfontIcon = 1,
    paSetColor = 2,
    paSetFlipVertical = 4,
    paSetFlipHorizontal = 8,
    paSetRotation = 16
};

// The SVG file's text when it is within the size bound, has no entities or outside
// references and the bounded reader takes it as a document; none otherwise.
std::optional<QByteArray> ReadSafeSvgFile(const QString& APath);

// Where an icon finds what its data names in the icon libraries: a vector icon's SVG by
// asset ID ("<font>_<code as 4 hex digits>.svg"), a bitmap icon's picture and URL by ID.
struct TBasicIconLibrary {
    std::function<std::optional<QByteArray>(const QString& AAssetID)> FindSvg;
    std::function<bool(const QString& AID, QImage& ABitmap, QString& AURL)> FindPng;
};
void SetBasicIconLibrary(TBasicIconLibrary ALibrary);
TBasicIconLibrary GetBasicIconLibrary();
// True when the icon library holds the vector icon of the asset ID.
bool BasicIconLibraryHasSvg(const QString& AAssetID);
// The registered look-up of a bitmap icon; false when there is none or it does not know the ID.
bool FindLibraryPngIcon(const QString& AID, QImage& ABitmap, QString& AURL);

class TBasicIcon : public TAbstractBasicControl {
    Q_OBJECT
public:
    using TPropChangeAction = TSvgPropChangeAction;
    using enum TSvgPropChangeAction;

    explicit TBasicIcon(QGraphicsItem* AParentItem = nullptr);
    ~TBasicIcon() override;

    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue);
    bool FlipHorizontal() const { return FFlipHorizontal; }
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FFlipVertical; }
    void SetFlipVertical(bool AValue);
    TRotationAngle RotationAngle() const { return FRotationAngle; }
    void SetRotationAngle(TRotationAngle AValue);
    // A vector icon (none clears it); it replaces a bitmap icon.
    void SetSvgData(const ISvgAssetData* AValue);
    // A bitmap icon (none clears it); it replaces a vector icon.
    void SetIconData(IIconAssetData* AValue);
    void SetSvgImageVisible(bool AValue);
    void Invalidate();

    const TSvgAssetData& SvgData() const { return *FSvgData; }
    const TIconAssetData& IconData() const { return *FIconData; }
    int PendingChanges() const { return FPropChangeActions; }
    // The vector picture shown and the file it was read from (empty for a library icon).
    const QByteArray& SvgText() const { return FSvgText; }
    QString SvgTag() const { return FSvgTag; }
    bool SvgImageVisible() const { return FHasSvgImage && FSvgImageVisible; }
    const QImage& DrawingBitmap() const { return FDrawingBmp; }

protected:
    void PrepareDraw() override;
    void DrawContent(QPainter& ACanvas) override;

private:
    void LoadSvgText();
    void PrepareBitmap();

    QImage FDrawingBmp;
    std::unique_ptr<TIconAssetData> FIconData;
    std::unique_ptr<TSvgAssetData> FSvgData;
    TRotationAngle FRotationAngle = TRotationAngle::TdZero;
    bool FFlipHorizontal = false;
    bool FFlipVertical = false;
    // The vector picture as the picture control holds it.
    bool FHasSvgImage = false;
    bool FSvgImageVisible = false;
    bool FSvgMirrorH = false, FSvgMirrorV = false;
    QByteArray FSvgText;
    QString FSvgTag;
    int FPropChangeActions = 0;
    TAlphaColor FColor = 0xFF000000;
};
