#pragma once
// The sizing arithmetic shared by every on-canvas control that is sized by grip handles
// (the selection frame, the page worker's page edges, the page sizer): which handle is
// armed and hot, the press point, ratio, minimum size and restriction rectangle, and the
// steps for four edges and four corners. Plain geometry: the holder supplies position,
// size and parent size.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class TSizeMoveControl {
public:
    TSizeMoveControl() = default;
    virtual ~TSizeMoveControl() = default;

    // ---- geometry of the holder ----
    virtual QPointF SmPosition() const = 0;
    virtual QSizeF SmSize() const = 0;
    virtual void SmSetPosition(const QPointF& APos) = 0;
    virtual void SmSetSize(const QSizeF& ASize) = 0;
    virtual QSizeF SmParentSize() const = 0;

    // ---- the hooks of the subclasses ----
    virtual void DoChangeSize(const QPointF& ASize) { SmSetSize(QSizeF(ASize.x(), ASize.y())); }
    virtual float GetGripSize2() const = 0;
    virtual bool ConfirmSizeDirection() = 0;
    virtual void UpdateHotStates(const QPointF& APoint) = 0;
    virtual bool IsProportionSizingActive() const { return false; }

    // One sizing step for the mouse at APoint (local); ATrack false means a snapping step moved it.
    void SizeByPoint(const QPointF& APoint, bool ATrack);
    // Widens a handle's hit square, less on small controls so that squares do not overlap.
    void InflateGripHitRect(QRectF& ARect) const;
    // The handle square around a point.
    QRectF GripRect(const QPointF& APoint) const;
    QRectF GetRestrictRect() const;
    QSizeF FitSizeToRatio(const QSizeF& ASize) const;
    void ApplyBounds(const QPointF& APos, const QPointF& ASize);
    bool HasSizingDirection() const;
    void ClearSizingDirections();

    QSizeF MinSize() const { return FMinSize; }
    void SetMinSize(const QSizeF& AValue) { FMinSize = AValue; }
    bool Sizing() const { return FSizing; }
    bool RestrictSize() const { return FRestrictSize; }
    void SetRestrictSize(bool AValue) { FRestrictSize = AValue; }
    bool RestrictSizeWithParentControl() const { return FRestrictSizeWithParentControl; }
    void SetRestrictSizeWithParentControl(bool AValue) { FRestrictSizeWithParentControl = AValue; }
    QRectF RestrictSizeRect() const { return FRestrictSizeRect; }
    void SetRestrictSizeRect(const QRectF& AValue) { FRestrictSizeRect = AValue; }

    bool FRestrictSize = true;
    bool FRestrictSizeWithParentControl = true;
    QSizeF FMinSize{4, 4};
    bool FCanSize = true;
    bool FCanMove = false;
    bool FIsMouseDown = false;
    bool FSizing = false;
    float FGripSize = 3;
    bool FIsProportionSizing = false;
    QPointF FOldMouseDownPos;
    QPointF FMouseDownPos;
    float FRatio = 1;
    bool FCanSize_LT = false, FCanSize_LB = false, FCanSize_RT = false, FCanSize_RB = false;
    bool FCanSize_L = false, FCanSize_B = false, FCanSize_R = false, FCanSize_T = false;
    bool FHot_LT = false, FHot_LB = false, FHot_RT = false, FHot_RB = false;
    bool FHot_L = false, FHot_B = false, FHot_R = false, FHot_T = false;
    QRectF FRestrictSizeRect;

private:
    struct TAxis {
        float Pos;
        float Len;
    };
    TAxis LeftStep(const QPointF& P, bool ATrack) const;
    TAxis TopStep(const QPointF& P, bool ATrack) const;
    float RightStep(const QPointF& P, bool ATrack) const;
    float BottomStep(const QPointF& P, bool ATrack) const;
    void Corner(const TAxis& AH, const TAxis& AV, int ACorner, const QPointF& P);
};
