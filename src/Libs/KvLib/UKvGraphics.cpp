/*
 * Supplies the drawing, geometry, colour, bitmap and text helpers that widgets and painters of the
 * program share. Sizes and positions pass through a few rounding helpers, so a change there moves
 * pixels in many places. Stretched pictures go through one routine that first tries a process-wide
 * store of ready-made layers and otherwise draws directly; the store is guarded by a mutex and
 * emptied when full. Pop-up placement is computed in global coordinates and mapped to the host
 * last. Most bitmap helpers build a new transparent premultiplied picture and either return it or
 * replace the caller's.
 */
#include "Libs/KvLib/UKvGraphics.h"

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "Tavren/Tavren.HandledException.h"

#include <QBrush>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLinearGradient>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <QTransform>
#include <QWidget>
#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

// Edges are kept as given: a right edge left of the left one yields a negative width, which
// DrawPiece then skips instead of mirroring.
QRectF LTRB(double l, double t, double r, double b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// Negative sizes become 0, which gives a null image. The fill is needed because QImage leaves its
// new pixels uninitialised.
QImage NewClearedImage(int w, int h)
{
    QImage img(std::max(w, 0), std::max(h, 0), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// One piece of a stretched picture; pieces of no area draw nothing (a negative
// destination would mirror the picture).
void DrawPiece(QPainter& p, const QImage& img, const QRectF& src, const QRectF& dst, double opacity,
               bool highSpeed)
{
    if (dst.width() <= 0 || dst.height() <= 0 || src.width() <= 0 || src.height() <= 0)
        return;
    // Opacity and the smoothing hint are set before DrawSharedLayer is tried, because it reads
    // both from the painter: an opacity other than 1 makes it refuse, and the hints are part of
    // its key. The save and restore keep these changes from the caller.
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
    // A piece is drawn as a fill of its rows, which Qt spreads over its thread pool once it
    // spans enough of them, stretched or not: the same piece at the same size is shared as
    // a picture instead.
    const auto draw = [&](QPainter& q) { q.drawImage(dst, img, src); };
    // The cache key of a QImage changes when its pixels are modified, so a layer stored for the
    // earlier contents is not found again. When the answer is false nothing has been drawn yet,
    // and the piece is drawn directly.
    if (!DrawSharedLayer(p, dst, {TSharedLayerKind::PicturePart, img.cacheKey(), src}, draw))
        draw(p);
    p.restore();
}

} // namespace

// Halves go to the even neighbour under the default floating-point rounding mode: 2.5 gives 2 and
// 3.5 gives 4. RoundHalfUp differs exactly there, so swapping the two can shift an edge by a
// pixel.
int RoundEven(double AValue)
{
    return static_cast<int>(std::nearbyint(AValue));
}

// ---- rectangles, points and widget geometry ----

QRect RectBySize(int ALeft, int ATop, int AWidth, int AHeight)
{
    return QRect(ALeft, ATop, AWidth, AHeight);
}

QRectF RectFBySize(double ALeft, double ATop, double AWidth, double AHeight)
{
    return QRectF(ALeft, ATop, AWidth, AHeight);
}

// Position and size are both multiplied, so the rectangle scales about the coordinate origin and
// not about its own corner or centre.
QRectF ScaleRectF(const QRectF& ARect, double AFactor)
{
    return RectFBySize(ARect.left() * AFactor, ARect.top() * AFactor, ARect.width() * AFactor,
                       ARect.height() * AFactor);
}

// The centre stays put and both sides lose twice the distance: 10 by 10 deflated by 0.5 becomes 9
// by 9. A negative distance enlarges the rectangle.
void DeflateRectF(QRectF& ARect, double ADistance)
{
    ARect.adjust(ADistance, ADistance, -ADistance, -ADistance);
}

// The top-left corner stays; the right and bottom edges move by the given amounts.
void GrowRectF(QRectF& ARect, double ADx, double ADy)
{
    ARect.setWidth(ARect.width() + ADx);
    ARect.setHeight(ARect.height() + ADy);
}

// The size is rounded by itself and not derived from rounded edges, so rectangles of equal size
// stay equal wherever they lie. Left 0.5 with width 1.5 becomes left 0 with width 2.
void RoundRectF(QRectF& ARect)
{
    const double w = RoundEven(ARect.width());
    const double h = RoundEven(ARect.height());
    ARect = QRectF(RoundEven(ARect.left()), RoundEven(ARect.top()), w, h);
}

// Halves go towards the larger number, for negative values too: 2.5 gives 3 and -2.5 gives -2,
// since the distance from the floor is exactly 0.5 and the ceiling is taken.
int RoundHalfUp(double AValue)
{
    const double f = std::floor(AValue);
    return static_cast<int>(AValue - f < 0.5 ? f : std::ceil(AValue));
}

void RoundPointF(QPointF& APoint)
{
    APoint = QPointF(RoundHalfUp(APoint.x()), RoundHalfUp(APoint.y()));
}

QRectF SnapRectToHalfPixel(const QRectF& ARect)
{
    auto snap = [](double v) {
        const double t = std::trunc(v);
        return (v - t <= 0.5) ? t + 0.5 : RoundEven(v) + 0.5;
    };
    return LTRB(snap(ARect.left()), snap(ARect.top()), ARect.right(), ARect.bottom());
}

// Rounds the top and bottom only, then pulls all four edges in by half a pixel. Top 2.4 and bottom
// 10.6 become 2 and 11, then 2.5 and 10.5; left and right keep their fraction apart from that half
// pixel.
QRectF PixelAlignRectF(const QRectF& ARect)
{
    QRectF r = LTRB(ARect.left(), RoundEven(ARect.top()), ARect.right(), RoundEven(ARect.bottom()));
    DeflateRectF(r, 0.5);
    return r;
}

// The rectangle is in the coordinates of the control's parent, as setGeometry takes it. Width and
// height are rounded on their own, so the right edge may differ by a pixel from the rounded right
// edge of ARect.
void ApplyControlRect(QWidget* AControl, const QRectF& ARect)
{
    AControl->setGeometry(RoundEven(ARect.left()), RoundEven(ARect.top()), RoundEven(ARect.width()),
                          RoundEven(ARect.height()));
}

QRectF ControlRectInParent(const QWidget* AControl)
{
    return QRectF(AControl->x(), AControl->y(), AControl->width(), AControl->height());
}

// Here absolute means relative to the control's window, not to the screen. Only the corner is
// mapped and the size is carried over unchanged, as is done in LocalToAbsoluteRect, its inverse.
QRectF AbsoluteToLocalRect(const QWidget* AControl, const QRectF& ARect)
{
    const QPointF tl = AControl->mapFrom(AControl->window(), ARect.topLeft());
    return RectFBySize(tl.x(), tl.y(), ARect.width(), ARect.height());
}

QRectF LocalToAbsoluteRect(const QWidget* AControl, const QRectF& ARect)
{
    const QPointF tl = AControl->mapTo(AControl->window(), ARect.topLeft());
    return RectFBySize(tl.x(), tl.y(), ARect.width(), ARect.height());
}

QRectF GetAbsoluteRect(const QWidget* AControl)
{
    const QWidget* w = AControl->window();
    return QRectF(AControl->mapTo(w, QPointF(0, 0)),
                  AControl->mapTo(w, QPointF(AControl->width(), AControl->height())));
}

// The point goes from the control to its window and then gets the screen origin of AForm added. It
// is the control's true screen position when AForm is that window; ScreenToControlPoint undoes the
// same two steps in reverse order.
QPointF ControlToScreenPoint(const QWidget* AForm, const QWidget* AControl, const QPointF& APoint)
{
    return AControl->mapTo(AControl->window(), APoint) + AForm->mapToGlobal(QPointF(0, 0));
}

QPointF ScreenToControlPoint(const QWidget* AForm, const QWidget* AControl, const QPointF& APoint)
{
    return AControl->mapFrom(AControl->window(), APoint - AForm->mapToGlobal(QPointF(0, 0)));
}

namespace {
// -1 asks the display; 0 and 1 are a test's answer.
std::atomic<int> GCompositionOverride{-1};
} // namespace

// The forced answer comes first, so it holds on whatever platform is running. Without one, an X11
// display is asked whether a compositing manager is present, and the other platforms count as
// composing.
bool DisplayComposesTranslucentWindows()
{
    const int forced = GCompositionOverride.load();
    if (forced >= 0)
        return forced == 1;
#if QT_CONFIG(xcb)
    // On X11 a compositing manager owns the selection "_NET_WM_CM_S<screen>".
    auto* x11 = qApp && QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    // The replies are allocated by xcb and belong to the caller, so both are freed before
    // returning. The name's length is passed without its terminating zero. A failed atom request
    // counts as no compositing; a missing owner reply does too, and freeing that null pointer is
    // harmless.
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) {
        static const char KName[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(KName) - 1, KName), nullptr);
        if (!atom)
            return false;
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
        const bool composed = owner && owner->owner != XCB_NONE;
        free(owner);
        free(atom);
        return composed;
    }
#endif
    // Wayland always composes; the offscreen and other platforms keep their pixels.
    return true;
}

namespace {
// The available area of the screen under the anchor (or of the widget's own screen).
std::optional<QRect> AvailableAreaAt(const QRect& AAnchor, const QWidget* AWidget)
{
    // screenAt gives null when the centre lies on no screen, for instance with an anchor dragged
    // past an edge; the widget's own screen then stands in. With neither, the caller has to place
    // the pop-up without a limit.
    QScreen* screen = QGuiApplication::screenAt(AAnchor.center());
    if (!screen)
        screen = AWidget->screen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}
} // namespace

// Works purely on numbers in one shared coordinate system. QRect::bottom() and right() name the
// last pixel inside, hence the + 1 throughout: an anchor at top 100 with height 20 has bottom 119,
// and a pop-up below it starts at 120. The preference for above counts only when both sides have
// room.
QPoint PopupPosition(const QSize& ASize, const QRect& AAnchor, const QRect& AArea, bool APreferAbove)
{
    const int below = AAnchor.bottom() + 1;
    const int above = AAnchor.top() - ASize.height();
    const bool fitsBelow = below + ASize.height() <= AArea.bottom() + 1;
    const bool fitsAbove = above >= AArea.top();
    int y;
    if (fitsBelow && fitsAbove)
        y = APreferAbove ? above : below;
    else if (fitsBelow || fitsAbove)
        y = fitsBelow ? below : above;
    else {
        // Room on neither side: beside the anchor where it fits, so that the pop-up never
        // covers the box that opened (and closes) it.
        const bool fitsRight = AAnchor.right() + 1 + ASize.width() <= AArea.right() + 1;
        const bool fitsLeft = AAnchor.left() - ASize.width() >= AArea.left();
        if (fitsRight || fitsLeft) {
            // Right is preferred to left when both fit. The top lines up with the anchor's top and
            // is then shifted up as far as the area's bottom requires.
            const int x = fitsRight ? AAnchor.right() + 1 : AAnchor.left() - ASize.width();
            return QPoint(x, std::clamp(AAnchor.top(), AArea.top(),
                                        std::max(AArea.top(), AArea.bottom() + 1 - ASize.height())));
        }
        // The side with more room, shifted inside below.
        y = AArea.bottom() + 1 - below >= AAnchor.top() - AArea.top() ? below : above;
    }
    int x = AAnchor.left();
    // std::clamp needs its lower bound not to exceed the upper one. The inner std::max guarantees
    // that when the pop-up is larger than the area, which then starts at the area's left or top
    // edge and runs over on the far side.
    x = std::clamp(x, AArea.left(), std::max(AArea.left(), AArea.right() + 1 - ASize.width()));
    y = std::clamp(y, AArea.top(), std::max(AArea.top(), AArea.bottom() + 1 - ASize.height()));
    return QPoint(x, y);
}

// The pop-up's current size decides the side, so it must have its final size before this call. The
// result is a global position, as a top-level window's move expects.
void PlacePopupOnScreen(QWidget* APopup, const QRect& AAnchor, bool APreferAbove)
{
    if (!APopup)
        return;
    const std::optional<QRect> area = AvailableAreaAt(AAnchor, APopup);
    // With no screen to fit into, the pop-up goes directly below the anchor and the preference for
    // above is not considered.
    if (!area) {
        APopup->move(AAnchor.left(), AAnchor.bottom() + 1);
        return;
    }
    APopup->move(PopupPosition(APopup->size(), AAnchor, *area, APreferAbove));
}

// For a pop-up that is a child of AHost: the anchor is given in global coordinates, the position
// is worked out there, and only the result is mapped into the host, because a child's move is
// relative to its parent.
void PlaceChildPopup(QWidget* APopup, QWidget* AHost, const QRect& AAnchor, bool APreferAbove)
{
    if (!APopup || !AHost)
        return;
    const QRect host = GlobalRect(AHost);
    QRect area = host;
    // A host reaching past the screen's edge keeps the pop-up on the part that shows;
    // a host wholly off the screen keeps it inside the host at least.
    if (const std::optional<QRect> screen = AvailableAreaAt(AAnchor, AHost); screen && screen->intersects(host))
        area = *screen & host;
    APopup->move(AHost->mapFromGlobal(PopupPosition(APopup->size(), AAnchor, area, APreferAbove)));
}

// A null widget gives an empty rectangle. The frame of a top-level window is not included, since
// mapToGlobal starts from the client area.
QRect GlobalRect(const QWidget* AWidget)
{
    return AWidget ? QRect(AWidget->mapToGlobal(QPoint(0, 0)), AWidget->size()) : QRect();
}

namespace {
// What the frame adds around the window: nothing until the window manager framed it once.
QSize FrameExtra(const QWidget* AWindow)
{
    return (AWindow->frameGeometry().size() - AWindow->size()).expandedTo(QSize(0, 0));
}
} // namespace

// Only shrinks, and the window's minimum size wins over the screen. With 1920 by 1040 available
// and a frame adding 10 by 40, the window may be at most 1910 by 1000. Run it before
// KeepWindowOnScreen, which moves the window but cannot make it fit.
void FitWindowToScreen(QWidget* AWindow, const QScreen* AScreen)
{
    if (!AWindow || !AScreen)
        return;
    const QSize most = (AScreen->availableGeometry().size() - FrameExtra(AWindow)).expandedTo(QSize(1, 1));
    const QSize fitted = AWindow->size().boundedTo(most).expandedTo(AWindow->minimumSize());
    if (fitted != AWindow->size())
        AWindow->resize(fitted);
}

void KeepWindowOnScreen(QWidget* AWindow, const QScreen* AScreen)
{
    if (!AWindow || !AScreen)
        return;
    const QRect area = AScreen->availableGeometry();
    // The frame's top-left is where a move puts the window.
    const QRect frame(AWindow->pos(), AWindow->size() + FrameExtra(AWindow));
    QPoint at = frame.topLeft();
    // A window wider or taller than the area is put at the area's left or top edge, which keeps
    // its title bar within reach.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    if (at != frame.topLeft())
        AWindow->move(at);
}

// Asks the X server where the window really is, which can differ from the position Qt has
// recorded. Wherever that can't be asked, Qt's own answer is returned, so the caller gets a usable
// point on every platform.
QPoint DisplayedTopLeft(const QWidget* AWindow)
{
    const QPoint known = AWindow->mapToGlobal(QPoint(0, 0));
#if QT_CONFIG(xcb)
    auto* x11 = qApp && QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    // The window must be top-level and already created natively: before that there is no window id
    // to hand to the server.
    if (!c || !AWindow->isWindow() || !AWindow->testAttribute(Qt::WA_WState_Created))
        return known;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, xcb_window_t(AWindow->internalWinId()), root, 0, 0), nullptr);
    if (!at)
        return known;
    // The server answers in device pixels while Qt's positions are in logical ones, hence the
    // division: 300 at a ratio of 2 is 150.
    const QPoint shown = QPoint(at->dst_x, at->dst_y) / AWindow->devicePixelRatio();
    free(at);
    return shown;
#else
    return known;
#endif
}

// Adds the difference between the owner's displayed and recorded positions to the pop-up's present
// position. It has to follow the placing of the pop-up, once for each placing, because a second
// call would add the same difference again.
void FollowOwnerOnDisplay(QWidget* APopup)
{
    QWidget* owner = APopup && APopup->parentWidget() ? APopup->parentWidget()->window() : nullptr;
    if (!owner || owner == APopup)
        return;
    const QPoint off = DisplayedTopLeft(owner) - owner->mapToGlobal(QPoint(0, 0));
    if (!off.isNull())
        APopup->move(APopup->pos() + off);
}

// An empty optional returns to asking the display; true and false are stored as 1 and 0. The
// setting is process-wide and stays until it is changed again.
void OverrideDisplayComposition(std::optional<bool> AComposes)
{
    GCompositionOverride.store(AComposes ? (*AComposes ? 1 : 0) : -1);
}

// Half the shorter side, rounded down: a control of 25 by 40 gives 12, the largest whole radius
// whose two arcs still fit along that side.
int GetMaxCornerRadius(const QWidget* AControl)
{
    return static_cast<int>(std::floor(std::min(AControl->width(), AControl->height()) / 2.0));
}

// The new height is the lowest bottom edge among the children that are not hidden; the width
// stays. Without children nothing changes, but if all of them are hidden a height of 0 is
// requested.
void FitHeightToChildren(QWidget* AControl)
{
    if (AControl->children().isEmpty())
        return;
    int bottom = 0;
    for (QObject* o : AControl->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // isHidden is asked and not isVisible, because the children of a window that is not shown
        // yet are not visible although they will appear with it.
        if (w && !w->isHidden())
            bottom = std::max(bottom, w->y() + w->height());
    }
    AControl->resize(AControl->width(), bottom);
}

// ---- colours ----

TColorRef RGBColor(quint8 ARed, quint8 AGreen, quint8 ABlue)
{
    // Red sits in the lowest byte, the reverse of TAlphaColor: red 0x11, green 0x22 and blue 0x33
    // give 0x332211. Mixing up the two layouts swaps red and blue.
    return TColorRef(ARed) | (TColorRef(AGreen) << 8) | (TColorRef(ABlue) << 16);
}

quint8 RedOf(TColorRef AColor) { return quint8(AColor & 0xFF); }
quint8 GreenOf(TColorRef AColor) { return quint8((AColor >> 8) & 0xFF); }
quint8 BlueOf(TColorRef AColor) { return quint8((AColor >> 16) & 0xFF); }

// The alpha byte is dropped and the order of the channels reversed: 0xFF112233 becomes 0x332211.
// ColorWithOpacity is the way back and needs the opacity given anew.
TColorRef AlphaColorToColorRef(TAlphaColor AColor)
{
    return RGBColor(quint8(AColor >> 16), quint8(AColor >> 8), quint8(AColor));
}

// The opacity runs from 0 to 1 and is clamped after rounding, so values outside give fully
// transparent or fully opaque. For example 0.5 is 127.5, which rounds to the even 128, or 0x80.
TAlphaColor ColorWithOpacity(TColorRef AColor, double AOpacity)
{
    const quint32 a = quint32(std::clamp(RoundEven(AOpacity * 255.0), 0, 255));
    return (a << 24) | (TAlphaColor(RedOf(AColor)) << 16) | (TAlphaColor(GreenOf(AColor)) << 8) |
           BlueOf(AColor);
}

// Weighs the channels by how bright the eye sees them. Pure green gives about 150 and counts as
// light, pure red about 76 and counts as dark. Alpha is ignored, so a nearly transparent colour is
// judged as if it were opaque.
bool IsLightColor(TAlphaColor AColor)
{
    const double r = (AColor >> 16) & 0xFF, g = (AColor >> 8) & 0xFF, b = AColor & 0xFF;
    return 0.299 * r + 0.587 * g + 0.114 * b > 128.0;
}

// The amount is the share of the way to white or black, clamped to 0 to 1. A channel of 100 with
// amount 0.5 becomes 100 + 78 = 178 towards white (77.5 rounds to the even 78) and 50 towards
// black. Alpha is carried through.
TAlphaColor AdjustColorBrightness(TAlphaColor AColor, bool ATowardsWhite, double AAmount)
{
    const double amount = std::clamp(AAmount, 0.0, 1.0);
    auto adjust = [&](int c) {
        return ATowardsWhite ? c + RoundEven(amount * (255 - c)) : RoundEven(c * (1.0 - amount));
    };
    const int r = adjust((AColor >> 16) & 0xFF), g = adjust((AColor >> 8) & 0xFF),
              b = adjust(AColor & 0xFF);
    return ColorWithOpacity(RGBColor(quint8(r), quint8(g), quint8(b)), ((AColor >> 24) & 0xFF) / 255.0);
}

QString ColorToHexText(TAlphaColor AColor, int ADigits, bool AWithHash)
{
    if (ADigits != 6 && ADigits != 8)
        throw Exception(QStringLiteral("Digits param error. Must be 6 or 8."));
    // Padding to eight digits keeps alpha in the first two places even when it is 0, which the
    // six-digit form relies on when it cuts them off. 0x80FF0000 becomes 80FF0000, or FF0000 with
    // six digits.
    QString hex = QStringLiteral("%1").arg(AColor, 8, 16, QLatin1Char('0')).toUpper();
    if (ADigits == 6)
        hex = hex.mid(2);
    return AWithHash ? QLatin1Char('#') + hex : hex;
}

// Turns an angle in degrees into a start and a stop point in the unit square. 0 runs left to
// right, 90 top to bottom and 180 right to left. Since the square is stretched over the filled
// shape, the visible angle follows the shape's proportions.
void ApplyGradientToBrush(QBrush& ABrush, const TFillGradient& AGradient)
{
    TAlphaColor c0 = AGradient.Color, c1 = AGradient.Color1;
    double a = AGradient.Angle;
    // An angle past 180 is the opposite direction with the colours exchanged: 225 becomes 45 with
    // the two colours swapped. The four cases below therefore need to cover only the half circle.
    if (a > 180) {
        std::swap(c0, c1);
        a -= 180;
    }
    constexpr double KRad = M_PI / 180.0;
    QPointF start(0, 0), stop(0, 0);
    // In each case the stop point lies where the ray leaves the unit square. At 45 the tangent is
    // 1 and the stop is the corner (1, 1), where the second case takes over with the reciprocal,
    // so that the point stays on the edge. Past 90 the start moves to the top right corner.
    if (a >= 0 && a <= 45) {
        stop = QPointF(1, std::tan(a * KRad));
    } else if (a > 45 && a <= 90) {
        stop = QPointF(1.0 / std::tan(a * KRad), 1);
    } else if (a > 90 && a <= 135) {
        start = QPointF(1, 0);
        stop = QPointF(1 - std::tan((a - 90) * KRad), 1);
    } else if (a > 135 && a <= 180) {
        start = QPointF(1, 0);
        stop = QPointF(0, 1 - std::tan((a - 135) * KRad));
    }
    // Points in the unit square of whatever the brush fills.
    QLinearGradient g(start, stop);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    // ColorRatio and ColorRatio1 are not read here: the two colours sit at the very ends of the
    // line.
    g.setColorAt(0, ToQColor(c0));
    g.setColorAt(1, ToQColor(c1));
    ABrush = QBrush(g);
}

void SetSolidBrush(QBrush& ABrush, TAlphaColor AColor)
{
    ABrush = QBrush(ToQColor(AColor), Qt::SolidPattern);
}

// Picks one of six colours by the length of the name and returns its first character in upper
// case. A blank name gives an empty string and the last colour.
QString GetNameInitial(const QString& AName, TAlphaColor& AColor)
{
    static const TAlphaColor KColors[6] = {0xFF9ACB5B, 0xFF47BDD8, 0xFFF4BE48,
                                          0xFF6CC64F, 0xFFF4A852, 0xFFFF7E59};
    AColor = KColors[5];
    if (AName.trimmed().isEmpty())
        return QString();
    // Names with characters outside ASCII step through the colours twice as fast. With 10
    // characters, 9 / 4 gives index 2 for an ASCII name and 9 / 2 gives index 4 otherwise; longer
    // names stop at 5.
    const int divisor = HasMultiByteChars(AName) ? 2 : 4;
    const int k = std::min(static_cast<int>(std::trunc((AName.length() - 1) / double(divisor))), 5);
    AColor = KColors[k];
    return QLocale().toUpper(AName.left(1));
}

// fromRgba keeps the alpha byte, whereas the QColor constructor taking a QRgb would make the
// colour opaque.
QColor ToQColor(TAlphaColor AColor)
{
    return QColor::fromRgba(AColor);
}

TAlphaColor FromQColor(const QColor& AColor)
{
    return AColor.rgba();
}

// ---- bitmaps ----

QImage FitBitmapRectIntoSize(const QImage& ABitmap, const QRectF& ASource, const QSizeF& ASize)
{
    // An empty target gives a null image, while an empty source rectangle gives a transparent
    // picture of the asked size. Callers can thus tell "no picture" from "nothing to show".
    if (ABitmap.isNull() || ASize.width() * ASize.height() <= 0)
        return QImage();
    QImage result = NewClearedImage(RoundEven(ASize.width()), RoundEven(ASize.height()));
    if (ASource.width() <= 0 || ASource.height() <= 0)
        return result; // nothing of the picture to show
    const double r = ASource.width() / ASource.height();
    QRectF dst;
    // The longer side of the source spans the target and the other follows from the ratio,
    // centred. A 200 by 100 part in a 100 by 100 target has ratio 2 and height 50, so it is drawn
    // at (0, 25).
    if (r > 1) {
        const double h = RoundEven(ASize.width() / r);
        dst = RectFBySize(0, (ASize.height() - h) / 2, ASize.width(), h);
    } else {
        const double w = RoundEven(r * ASize.height());
        dst = RectFBySize((ASize.width() - w) / 2, 0, w, ASize.height());
    }
    QPainter p(&result);
    DrawPiece(p, ABitmap, ASource, dst, 1.0, false);
    return result;
}

// The result has the asked size whatever the picture's; the picture is centred on it and never
// enlarged. A 400 by 200 picture in 100 by 100 gets factor 0.25 and is drawn 100 by 50 at y 25,
// while a 40 by 20 one keeps its size.
QImage ScaleBitmapIntoSize(const QImage& ABitmap, const QSizeF& ASize)
{
    if (ABitmap.isNull())
        return QImage();
    QImage result = NewClearedImage(RoundEven(ASize.width()), RoundEven(ASize.height()));
    const double W = ABitmap.width(), H = ABitmap.height();
    const double s = std::min(ASize.width() / W, ASize.height() / H);
    const double w = s >= 1 ? W : W * s, h = s >= 1 ? H : H * s;
    QPainter p(&result);
    DrawPiece(p, ABitmap, QRectF(0, 0, W, H),
              RectFBySize((ASize.width() - w) / 2, (ASize.height() - h) / 2, w, h), 1.0, false);
    return result;
}

// Cuts away the transparent border and scales the rest to fit the area, enlarging too. The result
// is not padded, so one side may be shorter than the area. In a 100 by 100 thumbnail whose page
// covers columns 20 to 79, the part is 60 by 100, and an area of 300 by 300 yields 180 by 300.
QImage FitPictureToArea(const QImage& APicture, const QSize& AArea)
{
    if (APicture.isNull() || AArea.isEmpty())
        return APicture;
    // Page thumbnails are kept square, the page centred on a transparent ground: only the
    // page itself is fitted.
    QRect used;
    if (APicture.hasAlphaChannel()) {
        // The scan reads pixels as QRgb, which needs 32 bits per pixel in this layout; pictures in
        // another format would be misread without the conversion.
        const QImage argb = APicture.convertToFormat(QImage::Format_ARGB32);
        // The bounds start inside out, so the first visible pixel sets all four. If right is still
        // -1 afterwards, the picture is wholly transparent and is returned as it came.
        int left = argb.width(), top = argb.height(), right = -1, bottom = -1;
        for (int y = 0; y < argb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(line[x]) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        if (right < left)
            return APicture;
        used = QRect(QPoint(left, top), QPoint(right, bottom));
    } else {
        used = APicture.rect();
    }
    const QImage part = used == APicture.rect() ? APicture : APicture.copy(used);
    const QSize fitted = part.size().scaled(AArea, Qt::KeepAspectRatio);
    return fitted == part.size() ? part : part.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Paints the controls into one picture the size of their common bounds. Positions come from x()
// and y(), so the controls need the same parent for their arrangement to be right. An exception is
// logged and gives a null image, the same as an empty list.
QImage PaintControlsToBitmap(const QList<QWidget*>& AControls)
{
    if (AControls.isEmpty())
        return QImage();
    try {
        const double scale = AControls.first()->devicePixelRatioF();
        double l = 2147483648.0, t = 2147483648.0, r = 0, b = 0;
        for (QWidget* c : AControls) {
            l = std::min<double>(l, c->x());
            t = std::min<double>(t, c->y());
            r = std::max<double>(r, c->x() + c->width());
            b = std::max<double>(b, c->y() + c->height());
        }
        // The picture is allocated in device pixels and then told its ratio, before the painter
        // begins, so the drawing below can stay in logical units and still come out sharp. The
        // first control's ratio is used for the whole list.
        QImage img = NewClearedImage(RoundEven((r - l) * scale), RoundEven((b - t) * scale));
        img.setDevicePixelRatio(scale);
        QPainter p(&img);
        // Controls are painted in list order, so a later one covers an earlier one where they
        // overlap.
        for (QWidget* c : AControls)
            c->render(&p, QPoint(c->x() - int(l), c->y() - int(t)));
        return img;
    } catch (...) {
        LogHandledException(QStringLiteral("PaintControlsToBitmap"));
        return QImage();
    }
}

QImage CropBitmap(const QImage& ABitmap, const QRectF& ARect)
{
    QImage result = NewClearedImage(RoundEven(ARect.width()), RoundEven(ARect.height()));
    if (ABitmap.isNull())
        return result;
    QPainter p(&result);
    // Source mode copies alpha as it is and does not blend. It also makes DrawSharedLayer refuse,
    // so a crop is drawn directly and does not fill the store.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    DrawPiece(p, ABitmap, ARect, QRectF(0, 0, result.width(), result.height()), 1.0, true);
    return result;
}

// Only shrinks, and leaves the picture untouched if it is already small enough. Keeping the
// aspect, 400 by 200 into 100 by 100 becomes 100 by 50; without it each side is limited on its own
// and the result is 100 by 100.
void ScaleBitmapTo(QImage& ABitmap, const QSizeF& ASize, bool AKeepAspect)
{
    if (ABitmap.isNull() || ABitmap.width() * ABitmap.height() == 0)
        return;
    const int W = ABitmap.width(), H = ABitmap.height();
    int nw, nh;
    if (AKeepAspect) {
        const double s = std::min(ASize.width() / W, ASize.height() / H);
        if (s >= 1)
            return;
        nw = RoundEven(W * s);
        nh = RoundEven(H * s);
    } else {
        nw = std::min(W, RoundEven(ASize.width()));
        nh = std::min(H, RoundEven(ASize.height()));
    }
    if (nw == W && nh == H)
        return;
    QImage tmp = NewClearedImage(nw, nh);
    {
        // The inner block ends the painter before its picture is assigned onward; the same pattern
        // is used in the other functions that replace the caller's bitmap.
        QPainter p(&tmp);
        DrawPiece(p, ABitmap, QRectF(0, 0, W, H), QRectF(0, 0, nw, nh), 1.0, false);
    }
    ABitmap = tmp;
}

// Shrinks the picture until neither side exceeds AMaxSide, then centres it on a transparent square
// as wide as its longer side. With a limit of 100, 400 by 200 becomes 100 by 50 drawn at y 25; a
// 30 by 20 picture is not enlarged and gets a square of 30.
void MakeSquareThumbnail(QImage& ABitmap, int AMaxSide)
{
    if (ABitmap.isNull())
        return;
    ScaleBitmapTo(ABitmap, QSizeF(std::min(ABitmap.width(), AMaxSide), std::min(ABitmap.height(), AMaxSide)),
                  true);
    const int side = std::max(ABitmap.width(), ABitmap.height());
    QImage square = NewClearedImage(side, side);
    {
        QPainter p(&square);
        // The offset is cut to whole pixels, so the picture is copied without resampling; an odd
        // remainder leaves the extra pixel on the right or bottom.
        p.drawImage(QPointF(std::trunc((side - ABitmap.width()) / 2.0),
                            std::trunc((side - ABitmap.height()) / 2.0)),
                    ABitmap);
    }
    ABitmap = square;
}

void RotateBitmap(QImage& ABitmap, double AAngle)
{
    if (AAngle == 0 || ABitmap.isNull())
        return;
    const double W = ABitmap.width(), H = ABitmap.height();
    // In a QTransform product the left factor acts first: the centre moves to the origin and then
    // the picture turns about it. The turned outline is symmetric about the origin, so shifting by
    // half its bounds brings its top left to (0, 0). A 100 by 50 picture turned by 90 degrees
    // needs 50 by 100.
    QTransform t = QTransform::fromTranslate(-W / 2, -H / 2) * QTransform().rotate(AAngle);
    QPolygonF corners;
    corners << QPointF(0, 0) << QPointF(W, 0) << QPointF(W, H) << QPointF(0, H);
    const QRectF bounds = t.map(corners).boundingRect();
    t *= QTransform::fromTranslate(bounds.width() / 2, bounds.height() / 2);
    QImage result = NewClearedImage(int(std::trunc(bounds.width())), int(std::trunc(bounds.height())));
    {
        QPainter p(&result);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(t);
        p.drawImage(QPointF(0, 0), ABitmap);
    }
    ABitmap = result;
}

// Kind 1 swaps left and right, kind 2 top and bottom; any other value leaves the picture as it is.
void FlipBitmap(QImage& ABitmap, int AKind)
{
    if (ABitmap.isNull() || ABitmap.width() * ABitmap.height() == 0 || (AKind != 1 && AKind != 2))
        return;
    ABitmap = ABitmap.mirrored(AKind == 1, AKind == 2);
}

// Gives the visible pixels one colour and multiplies their alpha by that of the colour: coverage
// 128 with a colour alpha of 0x80 gives 64. The work is done in plain ARGB32 because the channels
// are written unmultiplied; the premultiplied form is made once at the end.
QImage ReplaceBitmapColor(const QImage& ABitmap, TAlphaColor AColor)
{
    if (ABitmap.isNull())
        return QImage();
    QImage src = ABitmap.convertToFormat(QImage::Format_ARGB32);
    QImage result = NewClearedImage(src.width(), src.height()).convertToFormat(QImage::Format_ARGB32);
    const double colorAlpha = ((AColor >> 24) & 0xFF) / 255.0;
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const int a = qAlpha(in[x]);
            if (a > 0) // keeps the pixel's coverage so that smooth edges stay smooth
                out[x] = qRgba(qRed(AColor), qGreen(AColor), qBlue(AColor), RoundEven(a * colorAlpha));
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Recolours an icon for its background: black on a light one, white on a dark one, with the
// shape's alpha kept.
QImage MakeContrastBitmap(const QImage& ABitmap, TAlphaColor ABackground)
{
    return ReplaceBitmapColor(ABitmap, IsLightColor(ABackground) ? 0xFF000000 : 0xFFFFFFFF);
}

// A file that doesn't exist is passed over quietly, but one that can't be read or decoded raises.
// Decoding goes into a local image first, so the caller's bitmap keeps its contents on failure.
void LoadBitmapFromFile(QImage* ABitmap, const QString& AFileName)
{
    if (!ABitmap)
        RaiseUnknownError();
    if (!QFileInfo::exists(AFileName))
        return;
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1.").arg(AFileName));
    // The format is recognised from the bytes, so a file with a misleading extension still loads.
    QImage img;
    if (!img.loadFromData(f.readAll()))
        throw Exception(QStringLiteral("%1 is not a picture.").arg(AFileName));
    *ABitmap = img;
}

// Unlike a missing file, a missing resource raises. A name without a leading colon gets ":/" put
// in front, so both spellings reach the same resource.
void LoadBitmapFromResource(QImage* ABitmap, const QString& AResName)
{
    if (!ABitmap)
        RaiseUnknownError();
    const QString path = AResName.startsWith(QLatin1Char(':')) ? AResName : QStringLiteral(":/") + AResName;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Resource %1 not found.").arg(AResName));
    QImage img;
    if (!img.loadFromData(f.readAll()))
        throw Exception(QStringLiteral("Resource %1 is not a picture.").arg(AResName));
    *ABitmap = img;
}

// For pictures that may be absent: a failure is logged and the bitmap keeps what it held before.
void TryLoadBitmapFromResource(QImage* ABitmap, const QString& AResName)
{
    if (!ABitmap)
        return;
    try {
        LoadBitmapFromResource(ABitmap, AResName);
    } catch (...) {
        LogHandledException(QStringLiteral("TryLoadBitmapFromResource"));
    }
}

// ---- stretch drawing ----

// ---- shared layers ----

namespace {
// Holds what decides the pixels of a layer; a new input to the drawing has to be added here and to
// qHash, or different layers would be taken for the same. The comparison is exact, so values that
// may differ by rounding must be rounded before they go in.
struct TLayerPictureKey {
    int Kind;
    qint64 Source;
    double PartX, PartY, PartWidth, PartHeight;
    double Width, Height;    // the bounds, in local units
    double ScaleX, ScaleY;   // local units to device pixels
    // Stored as a count of steps of 1/1048576 pixel, not as the fraction itself: an offset of 0.5
    // is 524288.
    double OffsetX, OffsetY; // the bounds' top left within its device pixel
    int Hints;
    int Ratio;
    bool operator==(const TLayerPictureKey&) const = default;
};

// Covers the same fields as the comparison. A field hashed but not compared could make equal keys
// hash differently, and QHash would then miss stored pictures.
size_t qHash(const TLayerPictureKey& AKey, size_t ASeed = 0)
{
    return qHashMulti(ASeed, AKey.Kind, AKey.Source, AKey.PartX, AKey.PartY, AKey.PartWidth, AKey.PartHeight,
                      AKey.Width, AKey.Height, AKey.ScaleX, AKey.ScaleY, AKey.OffsetX, AKey.OffsetY, AKey.Hints,
                      AKey.Ratio);
}

// Past either limit the store starts again: a page's kinds use a few hundred small layers.
constexpr qsizetype kMaxLayerPictures = 4096;
// At four bytes a pixel this limits the store to about 32 MB.
constexpr qint64 kMaxLayerPixels = 8'000'000;
// A larger layer is drawn directly: its fill outweighs the hand-over to the pool.
constexpr qint64 kMaxPixelsPerLayer = 256 * 256;

// Lock guards both the table and Pixels. Pixels is the summed area of the stored pictures, so it
// changes together with the table and is reset when the table is cleared.
struct TLayerPictures {
    std::mutex Lock;
    QHash<TLayerPictureKey, QImage> Pictures;
    qint64 Pixels = 0;
};

// Created on first use, which the language makes safe against two threads arriving at once, and
// then shared by the whole process.
TLayerPictures& LayerPictures()
{
    static TLayerPictures store;
    return store;
}
// Atomic because it is raised outside the store's lock.
std::atomic<int> gLayerPicturesMade{0};

// Whether blending a premultiplied picture onto the painter's target is the arithmetic its
// own fills use: the 32-bit formats the editor and its pictures paint into.
bool BlendsLikeItsFills(QPaintEngine* AEngine)
{
    // The device type is checked before the cast, which is valid for an image only.
    QPaintDevice* target = AEngine->paintDevice();
    if (!target || target->devType() != QInternal::Image)
        return false;
    const QImage::Format f = static_cast<QImage*>(target)->format();
    return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32;
}
} // namespace

// Draws a layer from the store, making it first if needed, and returns true; false means nothing
// was drawn and the caller must do it. ADraw runs only when the picture is missing, on a fresh
// painter that gets the hints and the transform but not the pen, brush or font. Whatever it draws
// must therefore follow from AKey, the bounds and those two, and stay within the bounds.
bool DrawSharedLayer(QPainter& APainter, const QRectF& ABounds, const TSharedLayerKey& AKey,
                     const std::function<void(QPainter&)>& ADraw)
{
    QPaintEngine* engine = APainter.paintEngine();
    QPaintDevice* device = APainter.device();
    // Each condition rules out a state the stored picture doesn't record or couldn't reproduce.
    // The sizes are tested as "not greater than 0", so that NaN is refused as well.
    if (!engine || engine->type() != QPaintEngine::Raster || !device || APainter.hasClipping()
        || APainter.viewTransformEnabled() || APainter.opacity() != 1.0
        || APainter.compositionMode() != QPainter::CompositionMode_SourceOver || !(ABounds.width() > 0)
        || !(ABounds.height() > 0) || !BlendsLikeItsFills(engine))
        return false;
    // Only whole device pixel ratios put a picture's pixel exactly on a device pixel.
    const double ratio = device->devicePixelRatio();
    if (ratio < 1 || ratio != std::floor(ratio))
        return false;
    const QTransform toDevice = APainter.worldTransform() * QTransform::fromScale(ratio, ratio);
    // Anything beyond moving and scaling, such as rotation or shear, is refused, and so is
    // mirroring through a negative scale.
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0)
        return false;
    const QPointF corner = toDevice.map(ABounds.topLeft());
    // Splits the corner into a whole device pixel and the rest within it. A corner at 10.25 gives
    // cell 10 and offset 0.25. With a width of 30 device pixels the picture is ceil(30.25) + 2 =
    // 33 wide and starts at 9, one pixel before the cell.
    const double cellX = std::floor(corner.x()), cellY = std::floor(corner.y());
    const double offsetX = corner.x() - cellX, offsetY = corner.y() - cellY;
    // A device pixel of room on every side: antialiased edges reach into the pixels the
    // bounds only touch.
    const double w = std::ceil(offsetX + ABounds.width() * toDevice.m11()) + 2;
    const double h = std::ceil(offsetY + ABounds.height() * toDevice.m22()) + 2;
    // The negated comparison refuses NaN too, and the limits on the cell keep the conversions to
    // int below in range.
    if (!(w * h <= double(kMaxPixelsPerLayer)) || std::abs(cellX) > 1e6 || std::abs(cellY) > 1e6)
        return false;
    const QPoint origin(int(cellX) - 1, int(cellY) - 1);
    const QSize size{int(w), int(h)};
    // Only wholly inside the target: where the target cuts a fill, Qt's sampling of a
    // stretched picture may differ in its last bit from the picture's.
    const QImage* target = static_cast<const QImage*>(engine->paintDevice());
    if (!QRect(QPoint(0, 0), target->size()).contains(QRect(origin, size)))
        return false;
    // The same place within a pixel reached by other sums differs in its last bits: those
    // are not told apart.
    constexpr double kPlaceSteps = 1 << 20;
    // The whole-pixel position is left out, so the same layer drawn elsewhere is found again as
    // long as its offset within a pixel matches.
    const TLayerPictureKey key{int(AKey.Kind), AKey.Source, AKey.Part.x(), AKey.Part.y(), AKey.Part.width(),
                               AKey.Part.height(), ABounds.width(), ABounds.height(), toDevice.m11(),
                               toDevice.m22(), std::round(offsetX * kPlaceSteps), std::round(offsetY * kPlaceSteps),
                               int(APainter.renderHints()), int(ratio)};
    TLayerPictures& store = LayerPictures();
    QImage picture;
    {
        // The lock is held for the lookup only. Drawing under it would make other threads wait,
        // and would deadlock if ADraw drew a shared layer of its own. The copy taken here shares
        // its pixels with the stored one and survives a clearing of the store.
        std::lock_guard<std::mutex> lock(store.Lock);
        picture = store.Pictures.value(key);
    }
    if (picture.isNull()) {
        picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter p(&picture);
            p.setRenderHints(APainter.renderHints());
            // The device transform shifted by the picture's origin: a corner at 10.25 with origin
            // 9 lands at 1.25, the same place within its pixel as on the target.
            p.setTransform(QTransform(toDevice.m11(), 0, 0, toDevice.m22(), toDevice.dx() - origin.x(),
                                      toDevice.dy() - origin.y()));
            ADraw(p);
        }
        // Set after drawing, because the transform above already contains the ratio; set earlier,
        // it would be applied twice.
        picture.setDevicePixelRatio(ratio);
        ++gLayerPicturesMade;
        std::lock_guard<std::mutex> lock(store.Lock);
        const qint64 pixels = qint64(size.width()) * size.height();
        // Both limits are checked before inserting, so the new picture goes into the emptied store
        // and the limits hold afterwards.
        if (store.Pictures.size() >= kMaxLayerPictures || store.Pixels + pixels > kMaxLayerPixels) {
            store.Pictures.clear();
            store.Pixels = 0;
        }
        // Two threads may both make it; they store the same picture.
        if (!store.Pictures.contains(key)) {
            // The area is added only with a real insertion; counting a replaced picture again
            // would make the store look full too soon.
            store.Pictures.insert(key, picture);
            store.Pixels += pixels;
        }
    }
    // Unmoved and unscaled, the picture is blended pixel for pixel; under the smoothing hint
    // Qt would still take the fill of rows that its thread pool shares.
    const QTransform world = APainter.worldTransform();
    const bool smooth = APainter.testRenderHint(QPainter::SmoothPixmapTransform);
    APainter.setWorldTransform(QTransform());
    if (smooth)
        APainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // With the world transform reset, positions are in logical units, hence the division: origin 9
    // at a ratio of 2 is 4.5, which is device pixel 9 again. The hint and the transform are put
    // back afterwards, as the caller goes on with the same painter.
    APainter.drawImage(QPointF(origin.x() / ratio, origin.y() / ratio), picture);
    if (smooth)
        APainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    APainter.setWorldTransform(world);
    return true;
}

// Counts the pictures made since the start; clearing the store doesn't lower it, and a picture two
// threads made at once counts twice.
int SharedLayerPicturesMade()
{
    return gLayerPicturesMade;
}

// Draws a bitmap in nine parts: ACenter, in bitmap pixels, separates the borders from the
// stretchable middle. The corners belong to the top and bottom parts; the left and right parts
// cover only the stretch between them. With a bitmap 30 wide, a centre from 10 to 20 and a target
// 100 wide, the borders keep 10 each and the middle takes 80.
void DrawBitmapInRect(QPainter& ACanvas, const QImage& ABitmap, const QRectF& ACenter, const QRectF& ADest,
                      int AParts, bool ADrawCenter, bool AWholeIfSmaller, bool AShrink, bool AOverlap,
                      bool AHighSpeed, double AOpacity)
{
    if (ABitmap.isNull())
        return;
    const double W = ABitmap.width(), H = ABitmap.height();
    const QRectF& C = ACenter;
    const QRectF& D = ADest;
    auto piece = [&](const QRectF& src, const QRectF& dst) {
        DrawPiece(ACanvas, ABitmap, src, dst, AOpacity, AHighSpeed);
    };
    // Both sides of the bitmap must exceed the target for this; the borders are then scaled along
    // with everything else and AParts has no effect.
    if (AWholeIfSmaller && W > D.width() && H > D.height()) {
        piece(QRectF(0, 0, W, H), D);
        return;
    }
    // Borders shrink in proportion, per axis, when the target is smaller than the bitmap: a 30
    // wide bitmap in a 15 wide target has factor 0.5, so a border of 10 takes 5. They are not
    // enlarged.
    const double sx = (AShrink && D.width() < W) ? D.width() / W : 1.0;
    const double sy = (AShrink && D.height() < H) ? D.height() / H : 1.0;
    // With overlap, the stretched pieces reach one unit under their neighbours, which hides seams
    // where edges fall between pixels.
    const double g = AOverlap ? 1.0 : 0.0;

    if ((AParts & BpLeft) && C.left() != 0)
        piece(LTRB(0, C.top(), C.left(), C.bottom()),
              LTRB(D.left(), D.top() + C.top() * sy - g, D.left() + C.left() * sx,
                   D.bottom() - (H - C.bottom()) * sy + g));

    if ((AParts & BpTop) && C.top() != 0) {
        do {
            if (C.left() > 0)
                piece(LTRB(0, 0, C.left(), C.top()),
                      LTRB(D.left(), D.top(), D.left() + C.left() * sx, D.top() + C.top() * sy));
            const QRectF border = LTRB(D.left() + C.left() * sx - g, D.top(),
                                       D.right() - (W - C.right()) * sx + g, D.top() + C.top() * sy);
            // When the two corners meet or cross so far that the middle would have negative width,
            // the middle and the right corner are left out and only the left corner stays.
            if (border.width() < 0)
                break;
            piece(LTRB(C.left(), 0, C.right(), C.top()), border);
            piece(LTRB(C.right(), 0, W, C.top()),
                  LTRB(D.right() - (W - C.right()) * sx, D.top(), D.right(), D.top() + C.top() * sy));
        } while (false);
    }

    const double rightEdge = D.right() - (W - C.right()) * sx;
    if ((AParts & BpRight) && C.right() != W && rightEdge >= 0)
        piece(LTRB(C.right(), C.top(), W, C.bottom()),
              LTRB(rightEdge, C.top() * sy + D.top() - g, D.right(), D.bottom() - (H - C.bottom()) * sy + g));

    if ((AParts & BpBottom) && C.bottom() != H) {
        // The bottom row starts one unit higher with overlap, except when the centre ends at 0 and
        // there is nothing above it in the bitmap to overlap.
        double y0 = D.bottom() - (H - C.bottom()) * sy;
        if (C.bottom() != 0)
            y0 -= g;
        piece(LTRB(0, C.bottom(), C.left(), H), LTRB(D.left(), y0, D.left() + C.left() * sx, D.bottom()));
        const QRectF border = LTRB(D.left() + C.left() * sx - g, y0, D.right() - (W - C.right()) * sx + g,
                                   D.bottom());
        if (border.width() >= 0) {
            piece(LTRB(C.left(), C.bottom(), C.right(), H), border);
            piece(LTRB(C.right(), C.bottom(), W, H),
                  LTRB(D.right() - (W - C.right()) * sx, y0, D.right(), D.bottom()));
        }
    }

    if (ADrawCenter)
        piece(C, LTRB(std::trunc(D.left() + C.left() - g), D.top() + C.top() - g,
                      RoundEven(D.right() - (W - C.right()) + g), D.bottom() - (H - C.bottom()) + g));
}

// Draws a bitmap in up to three slices along one axis, with the other axis stretched over the
// whole target. A first cut of -1 stretches the bitmap as one piece. Smoothing is off throughout,
// so enlarged pixels stay hard-edged.
void DrawBitmapScaled(QPainter* ACanvas, const QImage& ABitmap, const QRectF& ADest, double AFirstCut,
                      double ASecondCut, bool AVertical, double AOpacity, bool AAnchorAtEnd)
{
    if (!ACanvas || ABitmap.isNull())
        return;
    const double W = ABitmap.width(), H = ABitmap.height();
    // A target without width or height takes that measure from the bitmap and keeps its left and
    // top.
    QRectF R = ADest;
    if (R.width() <= 0)
        R.setWidth(W);
    if (R.height() <= 0)
        R.setHeight(H);
    // Slices are given along one axis; (a0, a1) in the bitmap go to (d0, d1) in R.
    auto slice = [&](double a0, double a1, double d0, double d1) {
        if (AVertical)
            DrawPiece(*ACanvas, ABitmap, LTRB(0, a0, W, a1), LTRB(R.left(), d0, R.right(), d1), AOpacity, true);
        else
            DrawPiece(*ACanvas, ABitmap, LTRB(a0, 0, a1, H), LTRB(d0, R.top(), d1, R.bottom()), AOpacity, true);
    };
    const double len = AVertical ? H : W;
    const double start = AVertical ? R.top() : R.left();
    const double end = AVertical ? R.bottom() : R.right();
    const double c = AFirstCut, b = ASecondCut;
    if (c == -1) {
        DrawPiece(*ACanvas, ABitmap, QRectF(0, 0, W, H), R, AOpacity, true);
    } else if (c >= b) {
        // One cut makes two slices, of which one keeps its size and the other fills the rest. By
        // default the part before the cut keeps it; with AAnchorAtEnd it is the part after the
        // cut.
        if (!AAnchorAtEnd) {
            slice(0, c, start, start + c);
            slice(c, len, start + c, end);
        } else {
            slice(0, c, start, end - (len - c));
            slice(c, len, end - (len - c), end);
        }
    } else {
        slice(0, c, start, start + c);
        slice(b, len, end - (len - b), end);
        // Both ends keep their size and the middle stretches, one unit over each end to close
        // seams. With length 30, cuts 10 and 20 and a target from 0 to 100, the ends take 0 to 10
        // and 90 to 100, and the middle 9 to 91.
        slice(c, b, start + c - 1, end - (len - b) + 1);
    }
}

// ---- text ----

double FontSizeOf(const QFont& AFont)
{
    // A font set in points reports a pixel size of -1, and its point size is returned then. The
    // unit of the result thus depends on how the font was set.
    return AFont.pixelSize() > 0 ? AFont.pixelSize() : AFont.pointSizeF();
}

// Works in two passes: the text is first broken into lines with a QTextLayout, then each line is
// drawn in its own strip. The breaks come from the first pass, using the painter's own font and
// device so that the widths agree.
void DrawTextLayout(QPainter& ACanvas, const QRectF& ARect, const QString& AText, bool AWordWrap,
                    double AOpacity, int AFlags, TTextAlign AHAlign, TTextAlign AVAlign,
                    TTextTrimming ATrimming)
{
    const QFont font = ACanvas.font();
    const QFontMetricsF fm(font, ACanvas.device());
    const bool rtl = AFlags & FtRightToLeft;
    Qt::Alignment h = AHAlign == TTextAlign::Center    ? Qt::AlignHCenter
                      : AHAlign == TTextAlign::Leading ? Qt::AlignLeft
                                                       : Qt::AlignRight;
    // Leading and trailing trade sides for right-to-left text; centred text stays.
    if (rtl && AHAlign != TTextAlign::Center)
        h = h == Qt::AlignLeft ? Qt::AlignRight : Qt::AlignLeft;

    QTextOption opt;
    opt.setWrapMode(AWordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    opt.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    opt.setAlignment(h);

    // Lay the text out line by line; with trimming, lines stop at the rectangle's
    // bottom and the last kept line is elided when text is left over.
    QStringList lines;
    {
        QTextLayout layout(AText, font, ACanvas.device());
        layout.setTextOption(opt);
        layout.beginLayout();
        double y = 0;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width must be set before the line's height and length are read, since setting it
            // is what fills the line with text.
            line.setLineWidth(ARect.width());
            // The first line is kept even if it is taller than the rectangle, so that a low box
            // still shows something.
            if (ATrimming != TTextTrimming::None && !lines.isEmpty() && y + line.height() > ARect.height())
                break;
            lines << AText.mid(line.textStart(), line.textLength());
            y += line.height();
        }
        layout.endLayout();
        if (ATrimming != TTextTrimming::None && !lines.isEmpty()) {
            // Adds up the lines before the last kept one; the rest then begins at the start of
            // that last line and includes the text that found no room. If it is longer than the
            // line, or too wide, the line is replaced by its elided form.
            int used = 0;
            for (int i = 0; i + 1 < lines.size(); ++i)
                used += lines[i].length();
            const QString rest = AText.mid(used);
            if (fm.horizontalAdvance(rest) > ARect.width() || rest.length() > lines.last().length()) {
                // simplified turns line breaks and runs of spaces into single spaces, so what is
                // left of several paragraphs can be shown on one line.
                QString elided = fm.elidedText(rest.simplified(), Qt::ElideRight, ARect.width());
                if (ATrimming == TTextTrimming::Word && elided.endsWith(QChar(0x2026))) {
                    // Word trimming goes back to the last space, so "Hello wor…" becomes "Hello…".
                    // Without a space the cut inside the word remains.
                    const int cut = elided.lastIndexOf(QLatin1Char(' '));
                    if (cut > 0)
                        elided = elided.left(cut) + QChar(0x2026);
                }
                lines.last() = elided;
            }
        }
    }
    const double lineHeight = fm.height();
    const double total = lineHeight * lines.size();
    double y = ARect.top();
    // If the lines are taller than the rectangle the difference is negative, and centred or
    // trailing text begins above its top.
    if (AVAlign == TTextAlign::Center)
        y += (ARect.height() - total) / 2;
    else if (AVAlign == TTextAlign::Trailing)
        y += ARect.height() - total;

    ACanvas.save();
    ACanvas.setOpacity(ACanvas.opacity() * AOpacity);
    ACanvas.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    for (const QString& l : lines) {
        // Trimming matters here: a space left at the end of a wrapped line would push centred or
        // right-aligned text aside.
        ACanvas.drawText(QRectF(ARect.left(), y, ARect.width(), lineHeight), l.trimmed(),
                         QTextOption(h | Qt::AlignTop));
        y += lineHeight;
    }
    ACanvas.restore();
}

void FillRoundRectWithBorder(QPainter& ACanvas, const QRectF& ARect, TAlphaColor ABorderColor, double ARadius,
                             double AOpacity, TAlphaColor AFillColor, bool ADrawBorder)
{
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing);
    ACanvas.setOpacity(ACanvas.opacity() * AOpacity);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(ToQColor(AFillColor));
    ACanvas.drawRoundedRect(ARect, ARadius, ARadius);
    if (ADrawBorder) {
        QRectF r = ARect;
        // A pen of width 1 covers half a unit on each side of its path, so moving the path in by
        // 0.5 puts the border's outer edge on the edge of ARect and not outside it.
        DeflateRectF(r, 0.5);
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.setPen(QPen(ToQColor(ABorderColor), 1.0));
        ACanvas.drawRoundedRect(r, ARadius, ARadius);
    }
    ACanvas.restore();
}

// The ends are rounded first and then moved to pixel centres, so the line fills one row or column
// without blur. A horizontal line from (0, 10) to (20, 10) runs at 9.5 from 0.5 to 19.5 and fills
// row 9; a vertical one at x 10 fills column 10. The start must be the left or upper end for the
// half pixels to point inwards.
void DrawPixelLine(QPainter& ACanvas, TAlphaColor AColor, bool AHorizontal, double AX1, double AY1, double AX2,
                   double AY2, double AOpacity)
{
    QPointF p1(AX1, AY1), p2(AX2, AY2);
    RoundPointF(p1);
    RoundPointF(p2);
    if (AHorizontal) {
        p1 += QPointF(0.5, -0.5);
        p2 += QPointF(-0.5, -0.5);
    } else {
        p1 += QPointF(0.5, 0.5);
        p2 += QPointF(0.5, -0.5);
    }
    QPainterPath path(p1);
    path.lineTo(p2);
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing);
    ACanvas.setOpacity(ACanvas.opacity() * AOpacity);
    // The square cap covers the half pixels at both ends, so the end pixels are as solid as the rest.
    ACanvas.strokePath(path, QPen(ToQColor(AColor), 1.0, Qt::SolidLine, Qt::SquareCap));
    ACanvas.restore();
}

// The path is moved to the origin and turned about it, and not moved back: a path of 10 by 20
// turned by 90 degrees ends up between -20 and 0 in x. The caller has to place the result.
void RotatePathData(QPainterPath& APath, double AAngle)
{
    const QRectF b = APath.boundingRect();
    APath.translate(-b.topLeft());
    APath = QTransform().rotate(AAngle).map(APath);
}

// The padding is a third of the font size. An advance of 50.2 with a 12 pixel font gives 51 + 4 =
// 55. Empty text gets no padding either.
int TextWidthWithPadding(const QFont& AFont, const QString& AText)
{
    if (AText.isEmpty())
        return 0;
    const QFontMetricsF fm(AFont);
    return static_cast<int>(std::ceil(fm.horizontalAdvance(AText)) + std::ceil(FontSizeOf(AFont) / 3.0));
}

// Takes only the font from the painter; the measuring doesn't use the painter's device.
int TextWidthWithPadding(const QPainter& ACanvas, const QString& AText)
{
    return TextWidthWithPadding(ACanvas.font(), AText);
}

// Measures line by line and adds up the heights, wrapping at a width 10 less than given. A width
// of 0 or less raises, even for blank text, since that check comes first.
QSizeF MeasureWrappedText(const QFont& AFont, const QString& AText, double AWidth)
{
    if (AWidth <= 0)
        throw Exception(QStringLiteral("Width is too small!"));
    if (AText.trimmed().isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF fm(AFont);
    QStringList lines;
    SplitDelimitedText(lines, SplitModeLines, AText);
    auto measure = [&](const QString& line, double w) {
        return fm.boundingRect(QRectF(0, 0, w, 10000), Qt::TextWordWrap, line).size();
    };
    double sum = 0, widest = 0;
    QString last;
    for (const QString& raw : lines) {
        last = raw.trimmed();
        if (last.isEmpty())
            last = QStringLiteral("jp");
        const QSizeF s = measure(last, AWidth - 10);
        sum += s.height();
        widest = std::max(widest, s.width());
    }
    // The last line is measured once more with 5 units more room, and the larger width and height
    // win. Both are rounded up so that the text is not cut by a fraction.
    const QSizeF again = measure(last, AWidth - 5);
    return QSizeF(std::ceil(std::max(again.width(), widest)), std::ceil(std::max(again.height(), sum)));
}

// Compares the count of UTF-16 units with that of UTF-8 bytes, which agree only for pure ASCII.
// Accented letters therefore count as well: "é" is one unit but two bytes. Surrounding white space
// is ignored, and blank text gives false.
bool HasMultiByteChars(const QString& AText)
{
    const QString t = AText.trimmed();
    return t.length() != t.toUtf8().size();
}
