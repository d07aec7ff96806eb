#pragma once
// Plain geometric shapes on a page: the Shape (one of six outlines, rectangle by default,
// with text inside), the Circle (the same family, an ellipse from creation) and the
// text-less Triangle with right-angle, isosceles and equilateral variants. Also the picture
// enumeration of the six shape types that the inspector shows as picture buttons.
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireShapePaths.h"
#include "components/model/UWireTextComponent.h"
#include "components/model/UWorker.Types.h"

namespace WireShapeKinds {
Q_NAMESPACE
// The sides a rectangle's border draws.
enum class TShapeBorderModeFlag { bmLeft = 0x1, bmTop = 0x2, bmRight = 0x4, bmBottom = 0x8 };
Q_DECLARE_FLAGS(TShapeBorderModes, TShapeBorderModeFlag)
Q_FLAG_NS(TShapeBorderModes)
} // namespace WireShapeKinds
Q_DECLARE_OPERATORS_FOR_FLAGS(WireShapeKinds::TShapeBorderModes)
using WireShapeKinds::TShapeBorderModeFlag;
using WireShapeKinds::TShapeBorderModes;

inline constexpr TShapeBorderModes kAllShapeBorderSides =
    TShapeBorderModeFlag::bmLeft | TShapeBorderModeFlag::bmTop | TShapeBorderModeFlag::bmRight
    | TShapeBorderModeFlag::bmBottom;

// The picker model of the six shape types: one picture per value, in value order.
class TShapeTypeEnum : public QObject, public TIconEnum {
    Q_OBJECT
    Q_PROPERTY(TShapeType ShapeType READ ShapeType WRITE SetShapeType)
public:
    TShapeTypeEnum();
    TShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TShapeType AValue) { FShapeType = AValue; }

private:
    TShapeType FShapeType = TShapeType::SbEllipse;
};

// The open border path of a rectangle: the drawn sides of ARect (flags top 1, left 2,
// bottom 4, right 8) with arcs of radius ARadius only where two drawn sides meet.
QPainterPath BuildShapeBorderPath(const QRectF& ARect, int ASideFlags, float ARadius);
// A closed rectangle with round corners of ARadius at the corners of the set (a corner is
// round when both of its sides are in the set).
QPainterPath BuildShapeFillPath(const QRectF& ARect, TShapeBorderModes ASides, float ARadius);

class TWireShapeBase : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum* TextVAlignEnum READ TextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
public:
    TWireShapeBase();
    ~TWireShapeBase() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    // The shape's own default text is empty.
    void SetDefaultText() override { FText.clear(); }

    TShapeType ShapeType() const { return FShapeType; }
    TShapeTypeEnum* ShapeTypeEnum() const;
    void SetShapeTypeEnum(TShapeTypeEnum* AValue);
    // The same as handing the picker model that value.
    void SetShapeType(TShapeType AValue);
    TRotationAngle TriangleDirection() const { return FTriangleDirection; }
    // Only while the shape is a triangle.
    void SetTriangleDirection(TRotationAngle AValue);
    TRange* Thickness() const { return FThickness.get(); }
    void SetThickness(const TRange* AValue);
    TWireStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TWireStrokeDash AValue);
    TRange* Radius() const { return FRadiusObject->Radius(); }
    void SetRadius(const TRange* AValue);
    bool RadiusIsPercent() const { return FRadiusObject->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    TRadiusObject* RadiusObject() const { return FRadiusObject.get(); }
    TShapeBorderModes BorderMode() const { return FBorderModes; }
    void SetBorderMode(TShapeBorderModes AValue);
    bool TextWordWrap() const { return GetTextWordwrap(); }
    void SetTextWordWrap(bool AValue) { SetTextWordwrap(AValue); }
    // Snapping aligns to the inner rectangle while the shape is a rectangle.
    bool IsSnapAlignInnerRect() const override { return FIsSnapAlignInnerRect; }
    // The content rectangle inset by the page canvas's snap-align margin.
    QRectF GetSnapAlignInnerRect() const override;
    // The outline of the last drawing (non-rectangle types).
    const QPainterPath& PathData() const { return FPathData; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    // The kind's own type identifier, used when the factory passes none.
    virtual QString InitTypeID() const = 0;
    void DrawComponent(QPainter& ACanvas) override;
    void DoSetPropInitiaToInspector() override;
    void DoSizeChanged() override;
    void DoSetTextWordWrap() override { Repaint(); }
    void DoSetText(const QString&) override { Repaint(); }

private:
    void ApplyShapeType(TShapeType AValue);

    std::unique_ptr<TShapeTypeEnum> FShapeTypeEnum;
    TShapeType FShapeType = TShapeType::SbRectangle;
    TRotationAngle FTriangleDirection = TRotationAngle::TdZero;
    std::unique_ptr<TRange> FThickness;
    TWireStrokeDash FDashMode = TWireStrokeDash::SdSolid;
    std::unique_ptr<TRadiusObject> FRadiusObject;
    TShapeBorderModes FBorderModes = kAllShapeBorderSides;
    QPainterPath FPathData;
    bool FIsSnapAlignInnerRect = true;
};

class TWireShape : public TWireShapeBase {
    Q_OBJECT
    Q_PROPERTY(TShapeTypeEnum* ShapeTypeEnum READ ShapeTypeEnum WRITE SetShapeTypeEnum)
    Q_PROPERTY(TRotationAngle TriangleDirection READ TriangleDirection WRITE SetTriangleDirection)
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TWireStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(bool ShowHorizontalScrollBar READ ShowHorizontalScrollBar WRITE SetShowHorizontalScrollBar)
    Q_PROPERTY(TRange* HScrollProgress READ HScrollProgress WRITE SetHScrollProgress)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange* VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(TRange* LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ TextWordWrap WRITE SetTextWordWrap)
    Q_PROPERTY(TRange* Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(TShapeBorderModes BorderMode READ BorderMode WRITE SetBorderMode)

protected:
    QString InitTypeID() const override { return QStringLiteral("Shape"); }
};

class TWireCircle : public TWireShapeBase {
    Q_OBJECT
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TWireStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(TRange* LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ TextWordWrap WRITE SetTextWordWrap)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    QString InitTypeID() const override { return QStringLiteral("Circle"); }
};

// The closed outline of a triangle kind in ARect.
QPainterPath BuildTrianglePath(const QRectF& ARect, TTriangleType AType, TRotationAngle ADirection);

class TWireTriangle : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TWireStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(TTriangleType TriangleType READ TriangleType WRITE SetTriangleType)
    Q_PROPERTY(TRotationAngle TriangleDirection READ TriangleDirection WRITE SetTriangleDirection)
public:
    TWireTriangle();
    ~TWireTriangle() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    static QSizeF GetDefaultSize() { return QSizeF(40, 40); }

    TTriangleType TriangleType() const { return FTriangleType; }
    void SetTriangleType(TTriangleType AValue);
    TRotationAngle TriangleDirection() const { return FTriangleDirection; }
    void SetTriangleDirection(TRotationAngle AValue);
    TRange* Thickness() const { return FThickness.get(); }
    void SetThickness(const TRange* AValue);
    TWireStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TWireStrokeDash AValue);

    // Mitred corners reach beyond the bounds: the repainted area grows with the border.
    QRectF boundingRect() const override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;

private:
    void ApplyEquilateralSize();

    std::unique_ptr<TRange> FThickness;
    TWireStrokeDash FDashMode = TWireStrokeDash::SdSolid;
    TRotationAngle FTriangleDirection = TRotationAngle::TdZero;
    TTriangleType FTriangleType = TTriangleType::ttRightAngle;
};
