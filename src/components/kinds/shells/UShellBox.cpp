/*
 * Draws a phone or tablet shell around a screen area as a canvas item. The setters store a value
 * and call Changed, which drops the kept picture and asks for a repaint. The repaint enters at
 * paint, which shows the kept picture through PaintKept or draws directly with PaintTo. PaintTo
 * takes one TScale and the screen rectangle and hands them on to the helpers for the details,
 * status bar and side buttons. FScreenRect is shared state: PaintTo sets it, DrawStatusBar cuts
 * its strip off the top, and the content is placed in what remains, so the content has to come
 * last.
 */
#include "components/kinds/shells/UShellBox.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

// Design size, borders from the body edge to the screen (upright) and corner radius base.
struct TShellBoxMetrics {
    // L equals R in all four devices below, and CalcScreenRect relies on it by using L for both
    // sides.
    double W, H, L, T, R, B, Radius;
};

// Borders and size together fix the design screen. For stIOS it is 340 - 20 - 20 = 300 wide and
// 702 - 83 - 83 = 536 high, and for stAndroid it is 308 by 549. The returned references point to
// statics, so callers may hold them.
const TShellBoxMetrics& ShellBoxMetrics(TShellType AType)
{
    static const TShellBoxMetrics android{344, 702, 18, 63, 18, 90, 40};
    static const TShellBoxMetrics ios{340, 702, 20, 83, 20, 83, 45};
    static const TShellBoxMetrics tablet{521, 702, 35, 58, 35, 68, 25};
    static const TShellBoxMetrics ipad{491, 702, 32, 67, 32, 67, 25};
    switch (AType) {
    case TShellType::stIOS: return ios;
    case TShellType::stTablet: return tablet;
    case TShellType::stIPad: return ipad;
    case TShellType::stAndroid: break;
    }
    return android;
}

// Halves go to the even neighbour.
double ShellBoxRound(double v)
{
    // std::nearbyint follows the current rounding mode, which by default sends 41.5 to 42 and 42.5
    // also to 42. std::round would give 43 for the second and shift a screen edge by a pixel.
    return std::nearbyint(v);
}

QColor ShellBoxColor(TAlphaColor c)
{
    // fromRgba keeps the alpha byte. The QColor constructor that takes the same number would make
    // the colour opaque.
    return QColor::fromRgba(c);
}

bool ShellBoxIsIOSLook(TShellType t)
{
    return t == TShellType::stIOS || t == TShellType::stIPad;
}

// A rectangle rounded on one side only (the side away from the body).
QPainterPath ShellBoxOuterRoundedRect(const QRectF& ARect, double ARadius, bool AOuterIsRight)
{
    QPainterPath rounded;
    // The rectangle is first lengthened by the radius on the body side, so the two corners there
    // are rounded outside ARect and the clip cuts them off. For x from 340 to 344 and radius 2 the
    // shape starts at 338; its left corners end at 340, leaving a straight edge against the body.
    rounded.addRoundedRect(AOuterIsRight ? ARect.adjusted(-ARadius, 0, 0, 0) : ARect.adjusted(0, 0, ARadius, 0), ARadius,
                           ARadius);
    QPainterPath clip;
    clip.addRect(ARect);
    return rounded.intersected(clip);
}

// Leaves the painter with no pen and AColor as the brush. DrawDetails draws its camera circles
// right after a pill and depends on that.
void ShellBoxFillPill(QPainter* APainter, const QRectF& ARect, double ARadius, const QColor& AColor)
{
    APainter->setPen(Qt::NoPen);
    APainter->setBrush(AColor);
    APainter->drawRoundedRect(ARect, ARadius, ARadius);
}

// A filled quarter-circle Wi-Fi sign in the box: three arcs narrowing to a point.
void ShellBoxDrawWifi(QPainter* APainter, const QRectF& ABox, const QColor& AColor)
{
    QPainterPath fan;
    const QPointF tip(ABox.center().x(), ABox.bottom());
    // A quarter circle of radius r is 2 * r * sin(45°) wide, so the first term is the largest
    // radius that fits the width and the second the largest that fits the height. For a box of 13
    // by 9 they are about 9.19 and 9, so r is 9.
    const double r = std::min(ABox.width() / 2 / std::sin(M_PI / 4), ABox.height());
    fan.moveTo(tip);
    // Qt counts angles counter-clockwise from three o'clock: starting at 45 and sweeping 90
    // degrees gives a sector that opens upwards from the tip. It is one solid sector.
    fan.arcTo(QRectF(tip.x() - r, tip.y() - r, 2 * r, 2 * r), 45, 90);
    fan.closeSubpath();
    APainter->setPen(Qt::NoPen);
    APainter->setBrush(AColor);
    APainter->drawPath(fan);
}

void ShellBoxDrawBattery(QPainter* APainter, const QRectF& ABox, double AStroke, const QColor& AColor)
{
    APainter->setPen(QPen(AColor, AStroke));
    APainter->setBrush(Qt::NoBrush);
    // The stroke is centred on the path, so moving the path inwards by half its width keeps the
    // frame inside ABox.
    APainter->drawRect(ABox.adjusted(AStroke / 2, AStroke / 2, -AStroke / 2, -AStroke / 2));
    // The inside: the bounds shrunk by 1, one narrower.
    FillSolidRect(*APainter, ABox.adjusted(1, 1, -2, -1), AColor);
}

} // namespace

// The scales for one drawing pass, measured on the upright device. sx stretches across, sy along,
// and k is the single factor for parts that must keep their shape, such as corners and the home
// button.
struct TShellBox::TScale {
    double sx = 1, sy = 1, k = 1;
    // The upright device: across and along.
    double Across = 0, Along = 0;
    // True for a direction other than SmVert. Across is then the height of the item and Along its
    // width.
    bool Lying = false;
};

TShellBox::TShellBox(QGraphicsItem* AOwner) : TPageDrawnItem(AOwner)
{
    // With no accepted buttons a mouse press passes through the shell to whatever lies beneath it.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

TShellBox::~TShellBox() = default;

// PaintKept compares scale, position and resolution but no colours or options. A setter that
// skipped this call would leave the old picture on show.
void TShellBox::Changed()
{
    FKept = QImage();
    update();
}

void TShellBox::SetSize(const QSizeF& AValue)
{
    if (AValue == FSize)
        return;
    // Must come before FSize changes, because boundingRect is computed from FSize and the scene
    // still needs the old area. The other setters leave the bounds alone and do without it.
    prepareGeometryChange();
    FSize = AValue;
    Changed();
}

void TShellBox::SetShellBorderColor(TAlphaColor AValue)
{
    FShellBorderColor = AValue;
    Changed();
}

void TShellBox::SetShellBackground(TAlphaColor AValue)
{
    FShellBackground = AValue;
    const QColor c = ShellBoxColor(AValue);
    // The weighted sum is the perceived brightness from 0 to 255, with alpha left out. A white
    // shell gives 255 and gets the darker button grey 0xFF808080; a black one gives 0 and gets the
    // lighter 0xFF999999.
    const double light = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
    FButtonColor = light > 128 ? 0xFF808080 : 0xFF999999;
    Changed();
}

void TShellBox::SetScreenColor(TAlphaColor AValue)
{
    FScreenColor = AValue;
    Changed();
}

void TShellBox::SetScreenBorderColor(TAlphaColor AValue)
{
    FScreenBorderColor = AValue;
    Changed();
}

void TShellBox::SetScreenBorderVisible(bool AValue)
{
    FScreenBorderVisible = AValue;
    Changed();
}

void TShellBox::SetDirection(TDirection AValue)
{
    // Turning the device does not swap the width and height in FSize. The caller sets the new size
    // itself.
    FDirection = AValue;
    Changed();
}

void TShellBox::SetShowStatusBar(bool AValue)
{
    FShowStatusBar = AValue;
    Changed();
}

void TShellBox::SetShellType(TShellType AValue)
{
    FShellType = AValue;
    Changed();
}

void TShellBox::SetShellStyle(TShellStyle AValue)
{
    FShellStyle = AValue;
    Changed();
}

void TShellBox::SetShowVolumnButtons(bool AValue)
{
    FShowVolumnButtons = AValue;
    Changed();
}

void TShellBox::SetScreenBorderStretchMode(TScreenBorderStretchMode AValue)
{
    FScreenBorderStretchMode = AValue;
    Changed();
}

// Works from content to shell: returns the whole size and puts the place of the content into
// AScreenRect. It reads no members. With stIOS, upright, bmEquality and content of 150 by 268,
// both factors are 0.5; the shell is 170 by 351 and the content starts at x 10 and y 42, the
// latter rounded from 41.5.
QSize TShellBox::CalculateSizeByContentSize(const QSizeF& AContentSize, QRectF& AScreenRect, TShellType AShellType,
                                            TDirection ADirection, bool AShowStatusBar,
                                            TScreenBorderStretchMode AScreenStretchMode)
{
    const bool upright = ADirection == TDirection::SmVert;
    // u runs across the upright device and v along it, so the border arithmetic below is written
    // once for both directions.
    const double u = upright ? AContentSize.width() : AContentSize.height();
    const double v = upright ? AContentSize.height() : AContentSize.width();
    const TShellBoxMetrics& m = ShellBoxMetrics(AShellType);
    double kx = u / (m.W - m.L - m.R);
    double ky = v / (m.H - m.T - m.B);
    // The factors scale the borders, not the content. For stIOS content of 600 by 1072 both start
    // at 2: the modes capped at 1 and bmFiexd give 640 by 1238, while bmEqualityMin keeps 2 and
    // gives 680 by 1404.
    switch (AScreenStretchMode) {
    case TScreenBorderStretchMode::bmDifferent:
        kx = std::min(kx, 1.0);
        ky = std::min(ky, 1.0);
        break;
    case TScreenBorderStretchMode::bmEquality:
        kx = ky = std::min({kx, ky, 1.0});
        break;
    case TScreenBorderStretchMode::bmFiexd:
        kx = ky = 1;
        break;
    case TScreenBorderStretchMode::bmEqualityMin:
        kx = ky = std::min(kx, ky);
        break;
    }
    double x = ShellBoxRound(m.L * kx), y = ShellBoxRound(m.T * ky);
    double W = (m.L + m.R) * kx + u, H = (m.T + m.B) * ky + v;
    // Lying, the top border becomes the left one. Fixed borders around stIOS content of 536 by 300
    // give 702 by 340, with the content at 83, 20.
    if (!upright) {
        std::swap(W, H);
        std::swap(x, y);
    }
    // Added after the swap, because the status bar runs along the top of the screen as seen,
    // whichever way the device is turned.
    if (AShowStatusBar) {
        H += 20;
        y += 20;
    }
    AScreenRect = QRectF(x, y, AContentSize.width(), AContentSize.height());
    return QSize(int(ShellBoxRound(W)), int(ShellBoxRound(H)));
}

void TShellBox::PaintToBitmap(const QSizeF& ContentSize, const QImage& ContentBtmap, TShellType AShellType,
                              QImage& OutBitmap)
{
    // The mode, type and size set here stay on the object after the call. Fixed borders keep the
    // content at its own scale: stIOS content of 300 by 536 makes a shell of 340 by 702.
    SetScreenBorderStretchMode(TScreenBorderStretchMode::bmFiexd);
    SetShellType(AShellType);
    const TShellBoxMetrics& m = ShellBoxMetrics(AShellType);
    SetSize(QSizeF(ContentSize.width() + m.L + m.R, ContentSize.height() + m.T + m.B));
    const QSize whole(int(std::ceil(FSize.width())), int(std::ceil(FSize.height())));
    if (whole.isEmpty())
        return;
    // A picture passed in by the caller keeps its own size and is cleared; a new one is made for a
    // null picture.
    if (OutBitmap.isNull())
        OutBitmap = QImage(whole, QImage::Format_ARGB32_Premultiplied);
    OutBitmap.fill(Qt::transparent);
    QPainter p(&OutBitmap);
    p.setRenderHint(QPainter::Antialiasing);
    PaintTo(&p);
    // FScreenRect is read after PaintTo, which has just set it and taken off the status bar if one
    // is shown. The content is stretched to fill that rectangle.
    if (!ContentBtmap.isNull() && FScreenRect.width() > 0 && FScreenRect.height() > 0)
        p.drawImage(FScreenRect, ContentBtmap, QRectF(ContentBtmap.rect()));
}

TShellBox::TScale TShellBox::ComputeScale() const
{
    const TShellBoxMetrics& m = ShellBoxMetrics(FShellType);
    TScale s;
    s.Lying = FDirection != TDirection::SmVert;
    s.Across = s.Lying ? FSize.height() : FSize.width();
    s.Along = s.Lying ? FSize.width() : FSize.height();
    s.sx = s.Across / m.W;
    s.sy = s.Along / m.H;
    // For an stIOS box of 680 by 1404 both raw scales are 2. bmDifferent and bmEquality keep 2,
    // bmFiexd gives 1 and bmEqualityMin stops at 1.5.
    switch (FScreenBorderStretchMode) {
    case TScreenBorderStretchMode::bmDifferent:
        break;
    case TScreenBorderStretchMode::bmEquality:
        s.sx = s.sy = std::max(s.sx, s.sy);
        break;
    case TScreenBorderStretchMode::bmFiexd:
        s.sx = s.sy = 1;
        break;
    case TScreenBorderStretchMode::bmEqualityMin:
        s.sx = s.sy = std::min({s.sx, s.sy, 1.5});
        break;
    }
    // In bmEquality k follows the common scale and may exceed 1. In the other modes it is held to
    // 1, so corners and round parts do not outgrow their design size.
    s.k = FScreenBorderStretchMode == TScreenBorderStretchMode::bmEquality ? s.sx : std::min({s.sx, s.sy, 1.0});
    return s;
}

// The upright size; the direction of the box is not considered.
QSizeF TShellBox::DesignSize(TShellType AType)
{
    const TShellBoxMetrics& m = ShellBoxMetrics(AType);
    return QSizeF(m.W, m.H);
}

QRectF TShellBox::CalcScreenRect() const
{
    const TShellBoxMetrics& m = ShellBoxMetrics(FShellType);
    const TScale s = ComputeScale();
    const double W = FSize.width(), H = FSize.height();
    // The borders are capped at their design widths when stretching apart.
    double ex = s.sx, ey = s.sy;
    // An stIOS box of 680 by 702 has sx 2, but its side borders stay 20 wide, so the screen runs
    // from 20, 83 to 660, 619 and takes up all the extra width.
    if (FScreenBorderStretchMode == TScreenBorderStretchMode::bmDifferent) {
        ex = std::min(ex, 1.0);
        ey = std::min(ey, 1.0);
    }
    // Lying, the top border lies at the left and the bottom border at the right. A box of 702 by
    // 340 at scale 1 gives a screen from 83, 20 to 619, 320.
    const QRectF screen = s.Lying ? QRectF(QPointF(m.T * ey, m.L * ex), QPointF(W - m.B * ey, H - m.L * ex))
                                  : QRectF(QPointF(m.L * ex, m.T * ey), QPointF(W - m.L * ex, H - m.B * ey));
    // Whole coordinates keep the edges of the screen sharp. Rounding the two corners, not the
    // size, fixes each edge on its own.
    return QRectF(QPointF(ShellBoxRound(screen.left()), ShellBoxRound(screen.top())),
                  QPointF(ShellBoxRound(screen.right()), ShellBoxRound(screen.bottom())));
}

void TShellBox::PaintTo(QPainter* APainter)
{
    const TShellBoxMetrics& m = ShellBoxMetrics(FShellType);
    const TScale s = ComputeScale();
    const double W = FSize.width(), H = FSize.height();

    const QRectF screen = CalcScreenRect();
    // Stored whole, before the status bar is drawn. The local copy keeps the full rectangle, so
    // the details below do not move when the status bar is switched on.
    FScreenRect = screen;

    APainter->save();
    const QRectF bounds(0, 0, W, H);
    QPainterPath body;
    // Under the odd-even rule the screen rectangle inside the body counts as a hole. A translucent
    // screen colour therefore shows what lies behind the shell and not the shell colour.
    body.setFillRule(Qt::OddEvenFill);
    body.addRoundedRect(bounds, m.Radius * s.k, m.Radius * s.k);
    body.addRect(screen);
    APainter->setPen(Qt::NoPen);
    APainter->fillPath(body, ShellBoxColor(FShellBackground));

    // With fixed borders a narrow stIOS box, say 30 wide, has its left edge at 20 and its right at
    // 10, a width of -10. Such a screen is not filled.
    if (screen.width() > 0 && screen.height() > 0) {
        FillSolidRect(*APainter, screen, ShellBoxColor(FScreenColor));
        if (FScreenBorderVisible) {
            APainter->setPen(QPen(ShellBoxColor(FScreenBorderColor), 1));
            APainter->setBrush(Qt::NoBrush);
            // Moved out by half the one-wide pen, so the line surrounds the screen without
            // covering its edge.
            APainter->drawRect(screen.adjusted(-0.5, -0.5, 0.5, 0.5));
        }
    }

    // The body outline, inset by half its stroke.
    double outline = 1;
    if (ShellBoxIsIOSLook(FShellType) && FShellStyle == TShellStyle::sSimulation)
        outline = std::max(1.0, 2 * s.k);
    APainter->setPen(QPen(ShellBoxColor(FShellBorderColor), outline));
    APainter->setBrush(Qt::NoBrush);
    APainter->drawRoundedRect(bounds.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2), m.Radius * s.k,
                              m.Radius * s.k);

    // Device details are laid out on the upright device; lying, it is turned a quarter
    // turn counter-clockwise (its top at the left, its right edge at the top).
    QTransform upright;
    // Maps an upright point x, y to y, H - x. On a lying box of 702 by 340 the upright top right
    // corner 340, 0 lands at 0, 0.
    if (s.Lying)
        upright = QTransform().translate(0, H).rotate(-90);
    APainter->save();
    APainter->setTransform(upright, true);
    // The screen was computed on the item as it lies, so it is turned back to match the upright
    // coordinates of DrawDetails.
    const QRectF uprightScreen = upright.inverted().mapRect(screen);
    DrawDetails(APainter, s, uprightScreen);
    APainter->restore();

    // Drawn without the turn, so its text stays level on a lying device.
    if (FShowStatusBar)
        DrawStatusBar(APainter, s);

    if (FShowVolumnButtons && (FShellType == TShellType::stIOS || FShellType == TShellType::stAndroid)) {
        APainter->save();
        APainter->setTransform(upright, true);
        DrawSideButtons(APainter, s);
        APainter->restore();
    }
    APainter->restore();

    // Called after the painter is restored and FScreenRect is final, so the receiver can read the
    // free part of the screen.
    if (PaintContent)
        PaintContent(this);
}

void TShellBox::DrawDetails(QPainter* APainter, const TScale& AScale, const QRectF& AUprightScreen)
{
    const double sx = AScale.sx, k = AScale.k;
    // p and c never exceed 1, so on a large stAndroid box the speaker and keys keep their design
    // size and move with the edges or the centre.
    const double p = std::min(AScale.sy, 1.0), c = std::min(AScale.sx, 1.0);
    const double across = AScale.Across, along = AScale.Along;
    const QColor button = ShellBoxColor(FButtonColor);
    switch (FShellType) {
    case TShellType::stAndroid: {
        // At design size the speaker spans 140 to 204 and is centred at y 28.5, which puts the
        // camera centre below at 204 + 82 + 3 = 289.
        const QRectF speaker((across - 64 * c) / 2, 25.5 * p, 64 * c, 6 * p);
        ShellBoxFillPill(APainter, speaker, 3 * p, button);
        const QPointF cam(speaker.right() + 82 * c + 3 * p, speaker.center().y());
        APainter->drawEllipse(cam, 6 * p, 6 * p);
        DrawNavigationKeys(APainter, AScale, QRectF((across - 225 * c) / 2, along - 52.5 * p, 225 * c, 15 * p));
        break;
    }
    case TShellType::stTablet: {
        const QRectF speaker((across - 50 * sx) / 2, (58 * p - 6 * p) / 2, 50 * sx, 6 * p);
        ShellBoxFillPill(APainter, speaker, 3 * p, button);
        const QPointF cam(speaker.right() + 155 * sx + 3 * p, speaker.center().y());
        APainter->drawEllipse(cam, 6 * p, 6 * p);
        // At design size the band starts at 702 - 46.5 = 655.5 and is 25 high, so its middle, 668,
        // is also the middle of the 68 high bottom border.
        DrawNavigationKeys(APainter, AScale, QRectF((across - 380 * sx) / 2, along - 46.5 * p, 380 * sx, 25 * p));
        break;
    }
    case TShellType::stIOS: {
        // Centred between the top of the body and the screen: with the screen at 83 the speaker
        // starts at 38.5.
        const QRectF speaker((across - 45 * k) / 2, (AUprightScreen.top() - 6 * k) / 2, 45 * k, 6 * k);
        ShellBoxFillPill(APainter, speaker, 3 * k, button);
        const QRectF cam(speaker.left() - 27 * sx, speaker.center().y() - 6 * k, 12 * k, 12 * k);
        APainter->drawEllipse(cam);
        APainter->drawEllipse(QRectF((across - 6 * sx) / 2, cam.top() - 12 * k, 6 * k, 6 * k));
        DrawHomeButton(APainter, AScale, QRectF(0, AUprightScreen.bottom(), across, along - AUprightScreen.bottom()));
        break;
    }
    case TShellType::stIPad: {
        APainter->setPen(Qt::NoPen);
        APainter->setBrush(button);
        APainter->drawEllipse(QPointF(across / 2, AUprightScreen.top() / 2), 6 * k, 6 * k);
        DrawHomeButton(APainter, AScale, QRectF(0, AUprightScreen.bottom(), across, along - AUprightScreen.bottom()));
        break;
    }
    }
}

void TShellBox::DrawHomeButton(QPainter* APainter, const TScale& AScale, const QRectF& ABand)
{
    // One diameter for both directions keeps the button round however the shell is stretched.
    const double d = 45 * AScale.k;
    const QRectF ring(ABand.center().x() - d / 2, ABand.center().y() - d / 2, d, d);
    if (FShellStyle == TShellStyle::sSimulation) {
        APainter->setPen(Qt::NoPen);
        APainter->setBrush(ShellBoxColor(FShellBackground));
        // In the simulation style a rim 1.5 wide in the shell colour stays visible around the
        // inner disc. The outline after it is drawn in both styles.
        APainter->drawEllipse(ring);
        APainter->setBrush(ShellBoxColor(FShellBorderColor));
        APainter->drawEllipse(ring.adjusted(1.5, 1.5, -1.5, -1.5));
    }
    APainter->setPen(QPen(ShellBoxColor(FShellBorderColor), 1));
    APainter->setBrush(Qt::NoBrush);
    APainter->drawEllipse(ring);
}

void TShellBox::DrawNavigationKeys(QPainter* APainter, const TScale& AScale, const QRectF& ABand)
{
    // Each icon keeps its own size times the device scale (never above 1), and shrinks
    // further only to fit the band's height.
    const double scale = std::min(AScale.k, 1.0);
    auto fitted = [&](double w, double h) {
        // In the stAndroid band of 15 at scale 1 the 14 high menu sign fits as it is, while a 16
        // high icon is reduced by 15 / 16 to 15. Width follows the same factor, so the shape is
        // kept.
        double f = scale;
        if (h * f > ABand.height() && h > 0)
            f = ABand.height() / h;
        return QSizeF(w * f, h * f);
    };
    APainter->setPen(Qt::NoPen);
    APainter->setBrush(ShellBoxColor(FButtonColor));

    const QSizeF menu = fitted(18, 14);
    const double my = ABand.center().y() - menu.height() / 2;
    // Three bars and two gaps of equal height fill the sign: 14 / 5 = 2.8, with bars starting at
    // 0, 5.6 and 11.2.
    const double bar = menu.height() / 5;
    for (int i = 0; i < 3; ++i)
        APainter->drawRect(QRectF(ABand.left(), my + i * 2 * bar, menu.width(), bar));

    const QSizeF home = fitted(16, 16);
    APainter->drawEllipse(QRectF(ABand.center().x() - home.width() / 2, ABand.center().y() - home.height() / 2,
                                 home.width(), home.height()));

    const QSizeF back = fitted(16, 16);
    QPainterPath arrow;
    const double bx = ABand.right() - back.width(), by = ABand.center().y() - back.height() / 2;
    arrow.moveTo(bx, by + back.height() / 2);
    arrow.lineTo(bx + back.width(), by);
    arrow.lineTo(bx + back.width(), by + back.height());
    arrow.closeSubpath();
    APainter->drawPath(arrow);
}

void TShellBox::DrawStatusBar(QPainter* APainter, const TScale& AScale)
{
    const double s = std::min(AScale.sx, 1.0);
    const QRectF bar(FScreenRect.left(), FScreenRect.top(), FScreenRect.width(), 20 * s);
    FillSolidRect(*APainter, bar, QColor(0, 0, 0));
    // The strip is taken off the shared rectangle here, so this must run once for each time
    // PaintTo has set it.
    FScreenRect.setTop(FScreenRect.top() + bar.height());

    const QColor white(255, 255, 255);
    // 10s units high: points are three quarters of a unit.
    QFont font;
    // Qt rejects a point size of zero or less, so a tiny shell still gets a positive one.
    font.setPointSizeF(std::max(0.1, 7.5 * s));
    APainter->setFont(font);
    const QFontMetricsF fm(font);
    APainter->setPen(white);
    const double cy = bar.center().y();
    const QString time = QStringLiteral("12:00AM");

    if (ShellBoxIsIOSLook(FShellType)) {
        double x = bar.left() + 5 * s;
        const double d = 6 * s;
        APainter->setBrush(white);
        APainter->setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            APainter->drawEllipse(QRectF(x, cy - d / 2, d, d));
            x += d + 2 * s;
        }
        APainter->setBrush(Qt::NoBrush);
        APainter->setPen(QPen(white, s));
        for (int i = 0; i < 3; ++i) {
            APainter->drawEllipse(QRectF(x, cy - d / 2, d, d).adjusted(0.5, 0.5, -0.5, -0.5));
            x += d + 2.5 * s;
        }
        // The loop leaves a gap of 2.5 after the last ring, which is replaced by one of 5. At
        // scale 1 that ring ends 52 from the left and the carrier text starts at 57.
        x += 5 * s - 2.5 * s;
        const QString carrier = QStringLiteral("Wirefold");
        APainter->setPen(white);
        APainter->drawText(QRectF(x, bar.top(), fm.horizontalAdvance(carrier), bar.height()),
                           Qt::AlignLeft | Qt::AlignVCenter, carrier);
        x += fm.horizontalAdvance(carrier) + 5 * s;
        ShellBoxDrawWifi(APainter, QRectF(x, cy - 4.5 * s, 13 * s, 9 * s), white);
        // The Wi-Fi sign switched the pen off, and text is drawn with the pen.
        APainter->setPen(white);
        APainter->drawText(bar, Qt::AlignHCenter | Qt::AlignVCenter, time);
        const QString percent = QStringLiteral("100%");
        const double pw = fm.horizontalAdvance(percent);
        APainter->drawText(QRectF(bar.right() - 35 * s - pw, bar.top(), pw, bar.height()), Qt::AlignRight | Qt::AlignVCenter,
                           percent);
        ShellBoxDrawBattery(APainter, QRectF(bar.right() - 5 * s - 25 * s, cy - 4.5 * s, 25 * s, 9 * s), 1, white);
        return;
    }

    // Android: right to left.
    const double tw = fm.horizontalAdvance(time);
    double right = bar.right() - 5 * s;
    APainter->drawText(QRectF(right - tw, bar.top(), tw, bar.height()), Qt::AlignRight | Qt::AlignVCenter, time);
    right -= tw + 5 * s;
    const QRectF battery(right - 16 * s, cy - 4.5 * s, 16 * s, 9 * s);
    ShellBoxDrawBattery(APainter, battery, 1, white);
    right = battery.left() - 5 * s;
    const double barWidth = 1.4 * s, step = 2.8 * s;
    const double bottom = cy + 3.8 * s;
    // Drawn from right to left, tallest first. The base lies 3.8 below the middle, so the tallest
    // bar of 7.6 is centred in the strip.
    const double heights[4] = {7.6, 5.7, 3.8, 1.9};
    double signalLeft = right;
    for (int i = 0; i < 4; ++i) {
        const double x = right - barWidth - i * step;
        FillSolidRect(*APainter, QRectF(x, bottom - heights[i] * s, barWidth, heights[i] * s), white);
        signalLeft = x;
    }
    ShellBoxDrawWifi(APainter, QRectF(signalLeft - 5 * s - 13 * s, cy - 4.5 * s, 13 * s, 9 * s), white);
}

void TShellBox::DrawSideButtons(QPainter* APainter, const TScale& AScale)
{
    const double sx = AScale.sx, sy = AScale.sy, across = AScale.Across;
    const bool filled = FShellType == TShellType::stAndroid || FShellStyle == TShellStyle::sSimulation;
    const QColor color = ShellBoxColor(FShellBorderColor);
    auto draw = [&](double y, double len, double thick, bool right) {
        QRectF r = right ? QRectF(across, y, thick, len) : QRectF(-thick, y, thick, len);
        // An outline one wide looks sharp when its path runs through pixel centres, hence the half
        // pixel shift for buttons that are not filled.
        if (!filled)
            r.translate(right ? -0.5 : 0.5, -0.5);
        const QPainterPath path = ShellBoxOuterRoundedRect(r, thick / 2, right);
        if (filled) {
            APainter->fillPath(path, color);
        } else {
            APainter->setPen(QPen(color, 1));
            APainter->setBrush(Qt::NoBrush);
            APainter->drawPath(path);
        }
    };
    if (FShellType == TShellType::stIOS) {
        const double thick = std::trunc((AScale.Lying && filled ? 5 : 4) * sx);
        // At scale 1 the right side has one button from 150 to 200. The left has three: 90 to 120,
        // 150 to 200 and 210 to 260. Truncation keeps the ends on whole units.
        draw(std::trunc(150 * sy), std::trunc(50 * sy), thick, true);
        const double sw = std::trunc(90 * sy), swLen = std::trunc(30 * sy);
        draw(sw, swLen, thick, false);
        const double b1 = sw + swLen + std::trunc(30 * sy), b1Len = std::trunc(50 * sy);
        draw(b1, b1Len, thick, false);
        draw(b1 + b1Len + std::trunc(10 * sy), std::trunc(50 * sy), thick, false);
        return;
    }
    // Android: upright on the right edge; lying on the top edge, placed along by sx and
    // thickened by sy.
    const double along = AScale.Lying ? sx : sy;
    const double thick = std::trunc(4 * (AScale.Lying ? sy : sx));
    const double y1 = std::trunc(100 * along), l1 = std::trunc(100 * along);
    // On an upright device at scale 1 the two buttons run from 100 to 200 and from 230 to 280.
    draw(y1, l1, thick, true);
    draw(y1 + l1 + std::trunc(30 * along), std::trunc(50 * along), thick, true);
}

QRectF TShellBox::boundingRect() const
{
    // The side buttons lie outside the body.
    return QRectF(QPointF(0, 0), FSize).adjusted(-5, -5, 5, 5);
}

void TShellBox::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Cleared first, so it also reads false after an empty paint.
    FLastPaintKept = false;
    if (FSize.isEmpty())
        return;
    // The canvas's view does not save the painter around its items: the hint set here is
    // taken back.
    const bool antialiased = APainter->testRenderHint(QPainter::Antialiasing);
    APainter->setRenderHint(QPainter::Antialiasing);
    // Content painted into the screen follows the drawing: that owner draws afresh.
    if (!PaintContent && PaintKept(APainter))
        FLastPaintKept = true;
    else
        PaintTo(APainter);
    if (!antialiased)
        APainter->setRenderHint(QPainter::Antialiasing, false);
}

// Returns false, having drawn nothing, when a kept picture could differ from a direct drawing;
// paint then calls PaintTo. Otherwise it draws the picture, renewing it first if scale, position
// within the pixel, size or resolution has changed.
bool TShellBox::PaintKept(QPainter* APainter)
{
    // A 702-high phone at 1:1 is a quarter of a million pixels (a megabyte); past about
    // 2.8 times that zoom it is drawn afresh rather than kept, so a page of phones zoomed
    // in holds no large pictures.
    constexpr qint64 kMaxKeptPixels = 2'000'000;
    QPaintDevice* device = APainter->device();
    // The view transform is not part of worldTransform. Opacity and other blend modes act on each
    // shape in turn, so overlapping parts would look different from one finished picture.
    if (!device || APainter->viewTransformEnabled() || APainter->opacity() != 1.0
        || APainter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // Only whole device pixel ratios put a kept pixel exactly on a device pixel.
    const double dpr = device->devicePixelRatio();
    // A ratio of 1.5 is refused, while 1 and 2 pass.
    if (dpr < 1 || dpr != std::floor(dpr))
        return false;
    // Unturned and unsheared: the picture is the drawing moved by whole device pixels.
    const QTransform toDevice = APainter->worldTransform() * QTransform::fromScale(dpr, dpr);
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0)
        return false;
    const QRectF area = toDevice.mapRect(boundingRect());
    const QPoint origin(int(std::floor(area.left())), int(std::floor(area.top())));
    const QSize size(int(std::ceil(area.right())) - origin.x(), int(std::ceil(area.bottom())) - origin.y());
    if (size.isEmpty() || qint64(size.width()) * size.height() > kMaxKeptPixels)
        return false;
    // The drawing origin inside the picture, with its fraction of a pixel. At scale 1 a shift of
    // 10.5 gives origin 5 and offset 5.5, and a shift of 11.5 gives 6 and 5.5, so a move by whole
    // pixels reuses the picture.
    const double offsetX = toDevice.dx() - origin.x(), offsetY = toDevice.dy() - origin.y();
    const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    if (FKept.isNull() || FKept.size() != size || FKeptScaleX != toDevice.m11() || FKeptScaleY != toDevice.m22()
        || FKeptOffsetX != offsetX || FKeptOffsetY != offsetY || FKeptDpiX != dpiX || FKeptDpiY != dpiY) {
        QImage kept(size, QImage::Format_ARGB32_Premultiplied);
        // The status bar's text is sized in points: the device's resolution.
        kept.setDotsPerMeterX(qRound(dpiX / 0.0254));
        kept.setDotsPerMeterY(qRound(dpiY / 0.0254));
        kept.fill(Qt::transparent);
        QPainter p(&kept);
        p.setRenderHints(APainter->renderHints());
        p.setTransform(QTransform(toDevice.m11(), 0, 0, toDevice.m22(), offsetX, offsetY));
        PaintTo(&p);
        // The painter ends before the image is assigned, as copying an image that is still being
        // painted would duplicate its pixels.
        p.end();
        FKept = kept;
        FKeptScaleX = toDevice.m11();
        FKeptScaleY = toDevice.m22();
        FKeptOffsetX = offsetX;
        FKeptOffsetY = offsetY;
        FKeptDpiX = dpiX;
        FKeptDpiY = dpiY;
        FKeptScreenRect = FScreenRect;
    }
    // A reused picture does not run PaintTo, so the screen rectangle left by the drawing that made
    // it is put back.
    FScreenRect = FKeptScreenRect;
    FKept.setDevicePixelRatio(dpr);
    APainter->save();
    APainter->setWorldTransform(QTransform());
    // The painter now works in logical units, so device pixels are divided by the ratio: at 2, an
    // origin of 11 becomes 5.5, which is device pixel 11 again.
    APainter->drawImage(QPointF(origin.x() / dpr, origin.y() / dpr), FKept);
    APainter->restore();
    return true;
}

#include "moc_UShellBox.cpp"
