/*
 * Turns a mouse point into new bounds for a control that is dragged by a grip. SizeByPoint goes by
 * the armed direction flags, gets the moved edges from LeftStep, TopStep, RightStep and
 * BottomStep, and hands the result to ApplyBounds, for corners by way of Corner. The steps start
 * from the holder's current position and size, so successive moves build on bounds already
 * applied. FMouseDownPos must hold the press point before a tracked left or top step.
 */
#include "editor/canvas/USizeMoveControl.h"

#include <algorithm>

namespace {
enum { kLT, kLB, kRT, kRB };
}

QRectF TSizeMoveControl::GripRect(const QPointF& P) const
{
    const float g = GetGripSize2();
    return QRectF(P.x() - g, P.y() - g, 2 * g, 2 * g);
}

// The widening is the smaller side less six grip half-sizes, held between 0 and 3. With a
// half-size of 3, a side of 20 gives 2, 18 or less gives 0 and 21 or more gives 3.
void TSizeMoveControl::InflateGripHitRect(QRectF& ARect) const
{
    const QSizeF s = SmSize();
    const double c = std::clamp(std::min(s.width(), s.height()) - 6.0 * GetGripSize2(), 0.0, 3.0);
    ARect.adjust(-c, -c, c, c);
}

QRectF TSizeMoveControl::GetRestrictRect() const
{
    if (FRestrictSizeWithParentControl) {
        const QSizeF p = SmParentSize();
        return QRectF(0, 0, p.width(), p.height());
    }
    return FRestrictSizeRect;
}

// For positive sizes one side is kept and the other only grows: 100 x 100 becomes 200 x 100 at
// ratio 2 and 100 x 200 at ratio 0.5. A zero height or zero ratio is kept out of the divisions.
QSizeF TSizeMoveControl::FitSizeToRatio(const QSizeF& ASize) const
{
    const double w = ASize.width(), h = ASize.height();
    if (h != 0 && FRatio >= w / h)
        return QSizeF(h * FRatio, h);
    return QSizeF(w, FRatio != 0 ? w / FRatio : h);
}

void TSizeMoveControl::ApplyBounds(const QPointF& APos, const QPointF& ASize)
{
    FSizing = true;
    DoChangeSize(ASize);
    SmSetPosition(APos);
}

bool TSizeMoveControl::HasSizingDirection() const
{
    return FCanSize_LT || FCanSize_LB || FCanSize_RT || FCanSize_RB || FCanSize_L || FCanSize_B || FCanSize_R
        || FCanSize_T;
}

void TSizeMoveControl::ClearSizingDirections()
{
    FCanSize_LT = FCanSize_LB = FCanSize_RT = FCanSize_RB = false;
    FCanSize_L = FCanSize_B = FCanSize_R = FCanSize_T = false;
}

// P is local to the control, so a tracked step measures from the press point: X 100, W 50, press
// at 2 and mouse at 12 give position 110 and length 40. With a minimum of 4 the position stops at
// 146, which holds the right edge at 150.
TSizeMoveControl::TAxis TSizeMoveControl::LeftStep(const QPointF& P, bool ATrack) const
{
    const float X = float(SmPosition().x()), W = float(SmSize().width()), M = float(FMinSize.width());
    const QRectF R = GetRestrictRect();
    float L, N;
    if (ATrack) {
        L = X + float(P.x() - FMouseDownPos.x());
        N = W + float(FMouseDownPos.x() - P.x());
    } else {
        L = X + float(P.x());
        N = W - float(P.x());
    }
    if (!FRestrictSize || L >= R.left()) {
        L = std::min(L, X + W - M);
        N = std::max(N, M);
    } else {
        // Past the restriction the edge is pinned to it and the length grows only by the distance
        // covered: X 10, W 50 and a left limit of 0 give 0 and 60.
        L = float(R.left());
        N = R.left() >= X ? W : W + (X - float(R.left()));
    }
    return {L, N};
}

TSizeMoveControl::TAxis TSizeMoveControl::TopStep(const QPointF& P, bool ATrack) const
{
    const float Y = float(SmPosition().y()), H = float(SmSize().height()), M = float(FMinSize.height());
    const QRectF R = GetRestrictRect();
    float L, N;
    if (ATrack) {
        L = Y + float(P.y() - FMouseDownPos.y());
        N = H + float(FMouseDownPos.y() - P.y());
    } else {
        L = Y + float(P.y());
        N = H - float(P.y());
    }
    if (!FRestrictSize || L >= R.top()) {
        L = std::min(L, Y + H - M);
        N = std::max(N, M);
    } else {
        L = float(R.top());
        N = R.top() >= Y ? H : H + (Y - float(R.top()));
    }
    return {L, N};
}

// The left edge stays put, so the local x is itself the new width. Only tracked steps are cut at
// the restriction: with X 300 and a right limit of 320, a point at 50 gives 20.
float TSizeMoveControl::RightStep(const QPointF& P, bool ATrack) const
{
    const float X = float(SmPosition().x());
    const QRectF R = GetRestrictRect();
    if (FMinSize.width() > P.x())
        return float(FMinSize.width());
    float N = float(P.x());
    if (ATrack && FRestrictSize && P.x() > R.right() - X)
        N = float(R.right()) - X;
    return N;
}

float TSizeMoveControl::BottomStep(const QPointF& P, bool ATrack) const
{
    const float Y = float(SmPosition().y());
    const QRectF R = GetRestrictRect();
    if (FMinSize.height() > P.y())
        return float(FMinSize.height());
    float N = float(P.y());
    if (ATrack && FRestrictSize && P.y() > R.bottom() - Y)
        N = float(R.bottom()) - Y;
    return N;
}

void TSizeMoveControl::Corner(const TAxis& AH, const TAxis& AV, int ACorner, const QPointF& P)
{
    QPointF pos(AH.Pos, AV.Pos);
    QSizeF size(AH.Len, AV.Len);
    if (IsProportionSizingActive()) {
        const QSizeF fitted = FitSizeToRatio(size);
        // The differences are zero or negative, and adding them moves the dragged corner outward
        // so that the opposite one stays. For kLT, x 10 and width 100 fitted to 200 give x -90,
        // with the right edge still at 110.
        const double dw = size.width() - fitted.width(), dh = size.height() - fitted.height();
        if (ACorner == kLT)
            pos += QPointF(dw, dh);
        else if (ACorner == kLB)
            pos.rx() += dw;
        else if (ACorner == kRT)
            pos.ry() += dh;
        size = fitted;
    }
    ApplyBounds(pos, QPointF(size.width(), size.height()));
    FOldMouseDownPos = P;
}

void TSizeMoveControl::SizeByPoint(const QPointF& P, bool ATrack)
{
    const QPointF pos = SmPosition();
    const QSizeF size = SmSize();
    if (FCanSize_LT)
        Corner(LeftStep(P, ATrack), TopStep(P, ATrack), kLT, P);
    if (FCanSize_LB)
        Corner(LeftStep(P, ATrack), {float(pos.y()), BottomStep(P, ATrack)}, kLB, P);
    if (FCanSize_RT)
        Corner({float(pos.x()), RightStep(P, ATrack)}, TopStep(P, ATrack), kRT, P);
    if (FCanSize_RB)
        Corner({float(pos.x()), RightStep(P, ATrack)}, {float(pos.y()), BottomStep(P, ATrack)}, kRB, P);
    if (FCanSize_L) {
        const TAxis h = LeftStep(P, ATrack);
        ApplyBounds(QPointF(h.Pos, SmPosition().y()), QPointF(h.Len, SmSize().height()));
        FOldMouseDownPos = P;
    }
    if (FCanSize_R) {
        ApplyBounds(SmPosition(), QPointF(RightStep(P, ATrack), SmSize().height()));
        FOldMouseDownPos = P;
    }
    if (FCanSize_T) {
        const TAxis v = TopStep(P, ATrack);
        ApplyBounds(QPointF(SmPosition().x(), v.Pos), QPointF(SmSize().width(), v.Len));
        FOldMouseDownPos = P;
    }
    if (FCanSize_B) {
        ApplyBounds(SmPosition(), QPointF(SmSize().width(), BottomStep(P, ATrack)));
        FOldMouseDownPos = P;
    }
    Q_UNUSED(size);
}
