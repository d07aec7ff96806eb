#pragma once
// Icon kinds of the older component set, kept so that older projects open, draw and save:
// the icon button, the icon with a text, the alarm icon with its message badge and the
// avatar picture. They take bitmap icons only (a glyph is refused) and draw their own
// recoloured copy.
#include <QImage>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/kinds/UWireIconButtons.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireShapePaths.h"
#include "components/model/UWireTextComponent.h"
#include "components/model/UWorker.Types.h"

namespace WireAbandonIcons {
Q_NAMESPACE
enum class TWireIconButtonStyle { ISCircle, ISRectangle, ISRoundRectangle };
Q_ENUM_NS(TWireIconButtonStyle)
} // namespace WireAbandonIcons
using WireAbandonIcons::TWireIconButtonStyle;

// What the old icon kinds share: the bitmap icon, its turn and mirroring, and the
// recoloured bitmap they draw. The icon label is a text component, the others are not.
template <class TBase>
class TWireAbandonIconOf : public TBase, public IComIconAsset {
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

protected:
    TWireAbandonIconOf();
    ~TWireAbandonIconOf() override;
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

extern template class TWireAbandonIconOf<TWireComponent>;
extern template class TWireAbandonIconOf<TWireTextComponent>;

class TWireAbandonIconBase : public TWireAbandonIconOf<TWireComponent> {
    Q_OBJECT
public:
    bool DoExecuteReturnKey() override { return false; }

protected:
    TWireAbandonIconBase() = default;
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

// An icon with a one-line text beside or below it, sized to both.
class TWireIconLabel : public TWireAbandonIconOf<TWireTextComponent> {
    Q_OBJECT
    Q_PROPERTY(TRange* IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(TWireIconLabelDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TRotationAngle RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool FlipHorizontal READ FlipHorizontal WRITE SetFlipHorizontal)
    Q_PROPERTY(bool FlipVertical READ FlipVertical WRITE SetFlipVertical)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TWireIconLabel();
    ~TWireIconLabel() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    TRange* IconSize() const { return FIconSize.get(); }
    void SetIconSize(const TRange* AValue);
    TWireIconLabelDirection TextDirection() const { return FDirection; }
    void SetTextDirection(TWireIconLabelDirection AValue);
    void SetColor(TAlphaColor AValue) override;
    // The size for an icon of side AIconSize and a text of padded width ATextWidth and
    // height ATextHeight.
    static QSizeF MeasuredSize(float AIconSize, TWireIconLabelDirection ADirection, int ATextWidth, int ATextHeight);
    // Where the icon square and the text go in a component of ASize.
    static QRectF IconSquare(const QSizeF& ASize, float AIconSize, TWireIconLabelDirection ADirection);
    static QRectF LabelTextRect(const QSizeF& ASize, float AIconSize, TWireIconLabelDirection ADirection);
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoMeasureText() override;
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    std::unique_ptr<TRange> FIconSize;
    TWireIconLabelDirection FDirection = TWireIconLabelDirection::WiTextBottom;
};

// The old avatar picture: its catalogue picture only.
class TWireAvatar : public TWireComponent {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};
