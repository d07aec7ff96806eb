#pragma once
// Arrows and lines: a quadratic curve from a start to an end point through a control point,
// with optional heads and a label on the curve. The points live in the component's own
// coordinates and the component's box always hugs the drawn curve (stroke and heads
// included), so the box moves whenever the curve changes while the points keep their places
// on the page.
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <memory>
#include <optional>

#include "components/model/UWireCurveLine.h"
#include "components/model/UWireTextComponent.h"

// Which heads are drawn.
enum TWireArrowPointShowMode { waStartArrow = 0x1, waEndArrow = 0x2 };
using TWireArrowPointShowModes = int;

// The geometry of a curve, free of any component: the kinds draw and hit-test from it.
struct TArrowCurveGeometry {
    static constexpr int kSampleCount = 300;
    QList<QPointF> Samples;   // 300 samples at t = 0, 1/300, ... 299/300
    QPointF CenterPoint;      // the 150th sample
    QRectF CurveRect;         // the tight box around the curve, its stroke and its heads

    // Samples the curve and finds its box; AHeadSize is the head picture's size (empty: none).
    static TArrowCurveGeometry Calc(const QPointF& AStart, const QPointF& AControl, const QPointF& AEnd,
                                    float AThickness, TWireArrowPointShowModes AHeads, const QSizeF& AHeadSize);
    // The box and centre point alone, Samples left empty: what placing a line needs.
    static TArrowCurveGeometry CalcBox(const QPointF& AStart, const QPointF& AControl, const QPointF& AEnd,
                                       float AThickness, TWireArrowPointShowModes AHeads, const QSizeF& AHeadSize);
    // Just the samples, the same points Calc gives.
    static QList<QPointF> CurveSamples(const QPointF& AStart, const QPointF& AControl, const QPointF& AEnd);
    // Where a head picture of the size is drawn at the point.
    static QRectF HeadRect(const QSizeF& AHeadSize, const QPointF& APoint, float APlacementAngle = 0);
    // The turn of the head picture (its tip points up and left) at APoint so it points from
    // the control point through APoint, in degrees.
    static float HeadAngle(const QPointF& APoint, const QPointF& AControl);
    // The default points of a new line in a box of the size.
    static void DefaultPoints(const QSizeF& ASize, QPointF& AStart, QPointF& AEnd, QPointF& AControl);
};

class TWireArrowBase : public TWireTextComponent, public IWireCurveLine {
    Q_OBJECT
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TWireStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(quint32 TextBackgroundColor READ TextBackgroundColor WRITE SetTextBackgroundColor)
    Q_PROPERTY(quint32 TextBorderColor READ TextBorderColor WRITE SetTextBorderColor)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString CoordinateContent READ CoordinateContent WRITE SetCoordinateContent)
    Q_PROPERTY(bool IsCurved READ IsCurved WRITE SetIsCurved)
    Q_PROPERTY(int ArrowPointShowModes READ ArrowPointShowModes WRITE SetArrowPointShowModes)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool IsTextPosCenter READ IsTextPosCenter WRITE SetIsTextPosCenter)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
public:
    TWireArrowBase();
    ~TWireArrowBase() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    // ---- points (component coordinates) ----
    QPointF ControlPoint() const { return FControlPoint; }
    QPointF StartPoint() const { return FStartPoint; }
    QPointF EndPoint() const { return FEndPoint; }
    void SetControlPoint(const QPointF& AValue);
    // Ignored until a handle layer was attached once (a stored line is read directly).
    void SetStartPoint(const QPointF& AValue);
    void SetEndPoint(const QPointF& AValue);
    QPointF CurveCenterPoint() const { return FGeometry.CenterPoint; }
    QRectF CurveRect() const { return FGeometry.CurveRect; }
    // Sampled on first use after the curve changed: only hit testing reads them.
    const QList<QPointF>& CurvePoints() const;
    // Control, start and end point and the position, "|"-joined.
    QString CoordinateContent() const { return FCoordinateContent; }
    void SetCoordinateContent(const QString& AValue);

    // ---- look ----
    TRange* Thickness() const { return FThickness.get(); }
    void SetThickness(TRange* AValue);
    TWireStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TWireStrokeDash AValue);
    TAlphaColor TextBackgroundColor() const { return FTextBackgroundColor; }
    void SetTextBackgroundColor(TAlphaColor AValue);
    TAlphaColor TextBorderColor() const { return FTextBorderColor; }
    void SetTextBorderColor(TAlphaColor AValue);
    TWireArrowPointShowModes ArrowPointShowModes() const { return FArrowPointShowModes; }
    void SetArrowPointShowModes(TWireArrowPointShowModes AValue);
    bool IsCurved() const override { return FIsCurved; }
    // True makes the line straight (one undo step when the points change).
    void SetIsCurved(bool AValue);
    bool IsTextPosCenter() const { return FIsTextPosCenter; }
    void SetIsTextPosCenter(bool AValue);
    bool IsDrawTextAllowed() const { return FIsDrawTextAllowed; }
    void SetIsDrawTextAllowed(bool AValue) override;
    void SetColor(TAlphaColor AValue) override;
    QRectF TextRect() const { return FTextRect; }
    QRectF StartArrowRect() const { return FStartArrowRect; }
    QRectF EndArrowRect() const { return FEndArrowRect; }
    float StartRotationAngle() const { return FStartRotationAngle; }
    float EndRotationAngle() const { return FEndRotationAngle; }

    // ---- the handle layer ----
    ICurveAdjuster* CurveAdjuster() const;
    void SetCurveAdjuster(ICurveAdjuster* AAdjuster) override;
    void WHVisibleOnInspector() override;
    bool IsChanging() const { return FIsChanging; }
    // Reads the line from the element (a repeater mirrors its cells this way).
    void Reload(const pugi::xml_node& ANode) { XMLToProperty(ANode); }

    // ---- component ----
    void SetWidth(float AValue) override;
    void SetHeight(float AValue) override;
    QRectF boundingRect() const override;
    bool contains(const QPointF& APoint) const override;
    QRectF GetValidBound() const override;
    bool IntersectsWith(const QRectF& ARect) const override;
    QPainterPath GetSelectionPath() const;
    float GetSelectionStrokeThickness() const override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;
    void DrawSelectionState(QPainter& ACanvas) override;
    void DrawHoverBorder(QPainter& ACanvas) override;
    void DoSetSizeLocked(bool) override {}
    bool DoContainSelectionPoints(const QPointF& APoint) const override;
    void DoSetText(const QString& AValue) override;
    QPointF GetTextInputPos() const override { return FTextRect.topLeft(); }
    void DoPositionChanged() override;
    void DoSizeChanged() override;

private:
    bool IsAttached() const;
    // An end point's setter: waits for a handle layer, then moves the handle too.
    void SetEnd(QPointF& AField, const QPointF& AValue, void (ICurveAdjuster::*AHandle)(const QPointF&));
    bool IsDefaultText(const QString& AText) const;
    void CalcCurvePoints();
    void CalcTextRect();
    void UpdateCurveBounds();
    void UpdateArrowAngles();
    void PushPointsToAdjuster();
    void PullPointsFromAdjuster();
    void RefreshAdjusterRect();
    void AdjusterChanging();
    void AdjusterChanged();
    void AddCoordinateUndo(const QString& AOld);
    QString MakeCoordinateContent() const;
    QSizeF HeadSize() const;
    // The hit boxes of the samples, text and heads, in component coordinates.
    bool HitsAt(const std::function<bool(const QRectF&)>& ATest) const;

    TWireStrokeDash FDashMode = TWireStrokeDash::SdSolid;
    std::unique_ptr<TRange> FThickness;
    bool FIsCurved = false; // true: straight
    ICurveAdjuster* FCurveAdjuster = nullptr;
    QPointer<QObject> FCurveAdjusterGuard;
    bool FAdjusterEverAttached = false;
    // The samples are filled by CurvePoints from the points the geometry was made of.
    mutable TArrowCurveGeometry FGeometry;
    struct TCurveInputs {
        QPointF Start, Control, End;
        float Thickness = 0;
        TWireArrowPointShowModes Heads = 0;
        QSizeF HeadSize;
        // Exact, where QPointF's own comparison is fuzzy: a nearly equal point may box
        // differently.
        bool operator==(const TCurveInputs& AOther) const;
    };
    // What FGeometry was made of; equal inputs make no new geometry.
    std::optional<TCurveInputs> FGeometryInputs;
    QPointF FControlPoint, FStartPoint, FEndPoint;
    bool FIsChanging = false;
    bool FUpdatingBounds = false;
    QImage FArrowOriginBmp;
    QImage FStartArrowBmp, FEndArrowBmp;
    float FStartRotationAngle = 0, FEndRotationAngle = 0;
    QRectF FTextRect;
    QRectF FStartArrowRect, FEndArrowRect;
    TAlphaColor FTextBackgroundColor = 0xFFFFFFFF;
    TAlphaColor FTextBorderColor = 0xFF666666;
    TWireArrowPointShowModes FArrowPointShowModes = waStartArrow | waEndArrow;
    QString FCoordinateContent;
    bool FIsTextPosCenter = true;
    bool FIsDrawTextAllowed = true;
};

// A comment component: left out of exports unless asked for.
class TWireArrow : public TWireArrowBase, public ICommentCom {
    Q_OBJECT
};

// A line: no heads, and straight when new.
class TWireLine : public TWireArrowBase {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};
