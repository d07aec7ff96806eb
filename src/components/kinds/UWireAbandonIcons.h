#pragma once
// Icon kinds of the older component set, kept so that older projects open, draw and save:
// the icon button, the alarm icon with its message badge and the avatar picture. They take
// bitmap icons only (a glyph is refused) and draw their own recoloured copy.
#include <QImage>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireShapePaths.h"
#include "components/model/UWorker.Types.h"

namespace WireAbandonIcons {
Q_NAMESPACE
enum class TWireIconButtonStyle { ISCircle, ISRectangle, ISRoundRectangle };
Q_ENUM_NS(TWireIconButtonStyle)
} // namespace WireAbandonIcons
using WireAbandonIcons::TWireIconButtonStyle;

// What the old icon kinds share: the bitmap icon, its turn and mirroring, and the
// recoloured bitmap they draw.
class TWireAbandonIconBase : public TWireComponent, public IComIconAsset {
    Q_OBJECT
public:
    // A bitmap icon (none clears it); the turn goes back to none.
    void SetIconData(IIconAssetData* AValue);
    // Icon-font glyphs are not for these kinds: refused quietly (logged).
    void SetSvgData(const ISvgAssetData* AValue);
    void SetIconAsset(IIconAssetData* AValue) override { SetIconData(AValue); }
    void SetSvgAsset(const ISvgAssetData* AValue) override { SetSvgData(AValue); }
    bool TakesVectorIcons() const override { return false; }
    const TIconAssetData& IconData() const { return *FIconData; }
    TRotationAngle RotationAngle() const { return FRotationAngle; }
    void SetRotationAngle(TRotationAngle AValue);
    bool FlipHorizontal() const { return FFlipHorizontal; }
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FFlipVertical; }
    void SetFlipVertical(bool AValue);
    const QImage& DrawingBmp() const { return FDrawingBmp; }
    bool DoExecuteReturnKey() override { return false; }

protected:
    TWireAbandonIconBase();
    ~TWireAbandonIconBase() override;
    void DoSetPropInitiaToInspector() override;
    // The icon (or ADefault) in AColor, turned, then mirrored.
    void BuildDrawingBmp(const QImage& ADefault, TAlphaColor AColor);
    QImage CatalogPicture(int AIndex) const;
    void WriteIconXml(pugi::xml_node AComNode);
    void ReadIconXml(const pugi::xml_node& AComNode, bool AFlagsDirect);
    void DropDrawing();

    std::unique_ptr<TIconAssetData> FIconData;
    QImage FDrawingBmp;
    TRotationAngle FRotationAngle = TRotationAngle::TdZero;
    bool FFlipHorizontal = false;
    bool FFlipVertical = false;
};

class TWireIconButton : public TWireAbandonIconBase {
    Q_OBJECT
    Q_PROPERTY(TRange* IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TWireIconButtonStyle IconBorderMode READ IconBorderMode WRITE SetIconBorderMode)
    Q_PROPERTY(quint32 IconColor READ IconColor WRITE SetIconColor)
    Q_PROPERTY(TRotationAngle RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(bool FlipHorizontal READ FlipHorizontal WRITE SetFlipHorizontal)
    Q_PROPERTY(bool FlipVertical READ FlipVertical WRITE SetFlipVertical)
public:
    TWireIconButton();
    ~TWireIconButton() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    TRange* IconSize() const { return FIconSize.get(); }
    void SetIconSize(const TRange* AValue);
    TWireIconButtonStyle IconBorderMode() const { return FIconBorderMode; }
    void SetIconBorderMode(TWireIconButtonStyle AValue);
    TAlphaColor IconColor() const { return FIconColor; }
    void SetIconColor(TAlphaColor AValue);
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    std::unique_ptr<TRange> FIconSize;
    TWireIconButtonStyle FIconBorderMode = TWireIconButtonStyle::ISCircle;
    TAlphaColor FIconColor = 0xFF444444;
};

class TWireAlarmIcon : public TWireAbandonIconBase {
    Q_OBJECT
    Q_PROPERTY(TRange* Size READ AlarmSize WRITE SetAlarmSize)
    Q_PROPERTY(TRotationAngle RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(bool FlipHorizontal READ FlipHorizontal WRITE SetFlipHorizontal)
    Q_PROPERTY(bool FlipVertical READ FlipVertical WRITE SetFlipVertical)
public:
    TWireAlarmIcon();
    ~TWireAlarmIcon() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    TRange* AlarmSize() const { return FSize.get(); }
    void SetAlarmSize(const TRange* AValue);
    // Where the parts go in a component of that size.
    static QRectF BadgeRect(const QSizeF& ASize);
    static QRectF FrameRect(const QSizeF& ASize);
    static QRectF IconRect(const QSizeF& ASize);
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    std::unique_ptr<TRange> FSize;
    QImage FDrawingMsgBmp;
};

// The old avatar picture: its catalogue picture only.
class TWireAvatar : public TWireComponent {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};
