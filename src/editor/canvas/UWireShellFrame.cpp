/*
 * Draws the surroundings of a page in a graphics scene: a phone or tablet border, a desktop window
 * or nothing, plus the page's fill and the editor grid. The device setters raise a change flag and
 * call RequestShellUpdate, which at once recomputes metrics, content size and paddings, in that
 * order, and restarts a short timer. When the timer fires, ApplyShellChanges fetches the pictures,
 * places them and notifies OnShellChange, so a run of setters costs one reload. UpdateShellFace
 * does the same work synchronously. Painting and the geometry queries then read the shared
 * paddings, sizes and images, while page values arrive through TShellPageFacts, either live from
 * the page or from a stored copy.
 */
#include "editor/canvas/UWireShellFrame.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTimer>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "Tavren/USysUtils.h"

namespace {

// One loader serves every frame. Being a function-local static, it is built on first use, so it
// does not depend on the initialisation order of other globals.
TWireShellFrame::TPictureLoader& ShellPictureLoader()
{
    static TWireShellFrame::TPictureLoader loader = [](const QString& AName) { return LoadBitmapFromResourceKey(AName); };
    return loader;
}

// Device metrics in picture pixels: the screen inside the picture and the borders around it.
struct TShellMetrics {
    float ScreenW, ScreenH, Top, Bottom, Left, Right;
};

constexpr TShellMetrics kShellIOSPhone{760, 1342, 213, 214, 48, 44};
constexpr TShellMetrics kShellIOSNotched{375, 812, 18, 18, 20, 20};
constexpr TShellMetrics kShellIOSPad{1251, 1663, 162, 172, 78, 76};
constexpr TShellMetrics kShellAndroidPhone{685, 1218, 117, 99, 36, 35};
constexpr TShellMetrics kShellAndroidPad{892, 1298, 172, 164, 61, 55};

// Halves go to the even neighbour.
double ShellRound(double v)
{
    return std::nearbyint(v);
}

// Position and size are rounded separately, so the right edge is the rounded left plus the rounded
// width: left 18.4 and width 100.4 give 18 and 100, ending at 118, although 118.8 alone would
// round to 119.
QRectF ShellWholeRect(const QRectF& r)
{
    return QRectF(ShellRound(r.left()), ShellRound(r.top()), ShellRound(r.width()), ShellRound(r.height()));
}

Pages::TWirePageDocument* ShellDocumentOf(TWirePage* APage)
{
    return APage ? APage->PageDocument() : nullptr;
}

// The notched phone's outline (with cut-outs for its side buttons) and its screen with the
// notch, in the units of the picture they stand for.
QPainterPath ShellNotchedPhoneOutline()
{
    constexpr double W = 413.26, H = 842, R = 62;
    // The cuts lie inside the body's box, so the bounding rectangle stays W by H and ShellFitPath
    // scales the outline as if there were no buttons.
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, W, H), R, R);
    QPainterPath cuts;
    // Side buttons: the switch and two volume keys on the left, the power key on the right.
    cuts.addRect(QRectF(0, 150, 3, 30));
    cuts.addRect(QRectF(0, 210, 3, 60));
    cuts.addRect(QRectF(0, 285, 3, 60));
    cuts.addRect(QRectF(W - 3, 240, 3, 95));
    return body.subtracted(cuts);
}

QPainterPath ShellNotchedPhoneScreen()
{
    constexpr double L = 20, T = 16, R = 394, B = 826, Radius = 36;
    constexpr double NotchL = 130.5, NotchR = 285.2, NotchDepth = 24.6, NotchRadius = 6;
    QPainterPath screen;
    screen.addRoundedRect(QRectF(QPointF(L, T), QPointF(R, B)), Radius, Radius);
    QPainterPath notch;
    // The notch starts NotchRadius above the screen, so its upper rounded corners fall outside and
    // it meets the top edge squarely. Its lower edge lies at 16 - 6 + 24.6 + 6 = 40.6, which is
    // NotchDepth below T.
    notch.addRoundedRect(QRectF(NotchL, T - NotchRadius, NotchR - NotchL, NotchDepth + NotchRadius), NotchRadius,
                         NotchRadius);
    return screen.subtracted(notch);
}

// The path moved to the origin and stretched over ATarget.
QPainterPath ShellFitPath(const QPainterPath& APath, const QRectF& ATarget)
{
    const QRectF b = APath.boundingRect();
    // An empty or flat path has no extent to divide by, so it yields an empty path.
    if (b.width() <= 0 || b.height() <= 0)
        return {};
    // QTransform applies the last call first: the path moves to the origin, is scaled there, and
    // only then goes to the target's corner. In another order the offsets would be scaled too.
    QTransform t;
    t.translate(ATarget.left(), ATarget.top());
    t.scale(ATarget.width() / b.width(), ATarget.height() / b.height());
    t.translate(-b.left(), -b.top());
    return t.map(APath);
}

// Turning by -90 degrees maps (x, y) to (y, -x), which leaves the path at negative y, so it is
// shifted back to the origin. A 413.26 by 842 outline becomes 842 by 413.26.
QPainterPath ShellTurnCounterClockwise(const QPainterPath& APath)
{
    const QPainterPath turned = QTransform().rotate(-90).map(APath);
    const QRectF b = turned.boundingRect();
    return QTransform::fromTranslate(-b.left(), -b.top()).map(turned);
}

} // namespace

// An empty loader restores the built-in one, since calling an empty std::function would throw.
// Pictures that frames have already loaded stay until their next reload.
void TWireShellFrame::SetPictureLoader(TPictureLoader ALoader)
{
    ShellPictureLoader() = ALoader ? std::move(ALoader)
                                   : TPictureLoader([](const QString& AName) { return LoadBitmapFromResourceKey(AName); });
}

TWireShellFrame::TWireShellFrame(QGraphicsItem* AParent, TWireWorkerParams* AParams, TWirePlatform APlatform)
    : QGraphicsObject(AParent), FPlatform(APlatform), FWorkerParams(AParams)
{
    FPropertiesChangeTimer = new QTimer(this);
    // A single shot of 1 ms lets setters called in a row finish before the pictures are fetched,
    // as each call restarts the timer.
    FPropertiesChangeTimer->setInterval(1);
    FPropertiesChangeTimer->setSingleShot(true);
    connect(FPropertiesChangeTimer, &QTimer::timeout, this, [this] { ApplyShellChanges(); });
    SetUseDefaultTheme(!AParams || AParams->IsShellFrameDrawDefault());
    FOSChanged = FDrawModelChanged = FPlatformChanged = FScreenOrientationChanged = false;
    FFramePadding = TBounds{};
    FPageColor = 0xFFFFFFFF;
    FFillColor = 0xFF000000;
    FBorderColor = 0xFF000000;
    FGridSize = 10;
    FDrawMode = TShellDrawMode::SmWireframe;
    FGridColor = 0xFFFFFFFF;
    FDragIndicatorVisible = true;
    setZValue(-1);
    // Without accepted buttons or hover events the shell lets mouse input through to the items
    // beneath it.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    // The editor frames device pages with the outline until a page brings its own look.
    LoadShellMetrics();
    // The metrics have to be loaded before this, because the device layout divides by FInterSizeX
    // and FInterSizeY, which start at zero.
    CalcFrameLayout();
}

TWireShellFrame::~TWireShellFrame()
{
    FPropertiesChangeTimer->stop();
}

// Changes only the content size and the size of its rectangle. The paddings and the shell size
// stay as they are, which is what RefreshSize relies on when it works inward from a given shell
// size.
void TWireShellFrame::SetContentSize(const QSizeF& AValue)
{
    if (AValue != FContentSize) {
        FContentSize = AValue;
        FContentRect.setSize(AValue);
    }
    update();
}

void TWireShellFrame::RefreshSize(const QSizeF& AShellSize)
{
    prepareGeometryChange();
    FShellSize = AShellSize;
    // Width() and Height() of the paddings are the right and bottom borders, so both sides are
    // taken off. With paddings of 20 left and 20 right, a shell 415 wide leaves 375 for the page.
    SetContentSize(QSizeF(AShellSize.width() - FFramePadding.Left - FFramePadding.Width(),
                          AShellSize.height() - FFramePadding.Top - FFramePadding.Height()));
    CalcCenterRects();
    update();
}

// Copies the values out, so the result can be used without the page. A null page, or one without a
// document, gives facts with Valid false and the defaults in the other fields.
TShellPageFacts TShellPageFacts::Of(TWirePage* APage)
{
    TShellPageFacts f;
    Pages::TWirePageDocument* doc = ShellDocumentOf(APage);
    if (!doc)
        return f;
    f.Valid = true;
    f.Orientation = doc->GetScreenOrientation();
    f.Platform = doc->GetWirePlatform();
    f.DefaultPageSize = doc->DefaultPageSize();
    f.PageSize = doc->PageSize();
    f.Background = doc->BackgroundColor();
    f.Title = APage->Title();
    return f;
}

// A set page wins over stored facts and is read again on each call, so later edits to its document
// show up without another SetPage.
TShellPageFacts TWireShellFrame::PageFacts() const
{
    return FPage ? TShellPageFacts::Of(FPage) : FFacts;
}

// The stored facts are cleared first, so nothing of an earlier page remains once FPage is null.
// With a null page the facts are invalid, and the shell keeps its last platform, orientation and
// colours.
void TWireShellFrame::SetPage(TWirePage* APage)
{
    FPage = APage;
    FFacts = TShellPageFacts();
    SetPageFacts(TShellPageFacts::Of(APage));
}

void TWireShellFrame::SetPageFacts(const TShellPageFacts& AFacts)
{
    // Facts are stored only when no page is set; otherwise PageFacts would ignore them anyway.
    if (!FPage)
        FFacts = AFacts;
    if (!AFacts.Valid)
        return;
    // Each setter recomputes the layout from the fields as they stand, so intermediate
    // combinations may be laid out briefly. The last call sees all the values, and the restarted
    // timer merges the picture loading.
    SetScreenOrientation(AFacts.Orientation);
    SetProjectPlatform(AFacts.Platform);
    // Only preview takes the look and system from the application's options; editing uses the
    // Android wireframe whatever was chosen for preview.
    if (FIsPreview) {
        const TPreviewData* preview = GetAppOption()->GetPreview();
        SetDrawMode(preview->PreviewShellDrawMode);
        SetOS(preview->PreviewShellOS);
    } else {
        SetDrawMode(TShellDrawMode::SmWireframe);
        SetOS(TShellOS::SoAndroid);
    }
    const TAlphaColor bg = AFacts.Background;
    // A background of exactly 0 counts as unset and becomes opaque white. Other transparent
    // values, such as 0x00FFFFFF, are kept.
    SetPageColor(bg != 0 ? bg : TAlphaColor(0xFFFFFFFF));
    SetUseDefaultTheme(!FWorkerParams || FWorkerParams->IsShellFrameDrawDefault());
}

// The flag stays raised until ApplyShellChanges, even if the value is set back before then. The
// update is requested for an unchanged value too, because the page's size may have changed
// meanwhile. The platform, draw mode and OS setters follow the same pattern.
void TWireShellFrame::SetScreenOrientation(TWireScreenOrientation AValue)
{
    if (AValue != FOrientation)
        FScreenOrientationChanged = true;
    FOrientation = AValue;
    RequestShellUpdate();
}

void TWireShellFrame::SetProjectPlatform(TWirePlatform AValue)
{
    if (AValue != FPlatform)
        FPlatformChanged = true;
    FPlatform = AValue;
    RequestShellUpdate();
}

void TWireShellFrame::SetDrawMode(TShellDrawMode AValue)
{
    if (AValue != FDrawMode)
        FDrawModelChanged = true;
    FDrawMode = AValue;
    RequestShellUpdate();
}

void TWireShellFrame::SetOS(TShellOS AValue)
{
    if (AValue != FOS)
        FOSChanged = true;
    FOS = AValue;
    RequestShellUpdate();
}

// Entering preview takes only the draw mode from the options. The preview's system is read in
// SetPageFacts, so the flag has to be set before the page or facts are handed over for that to
// happen. Platforms without a device shell only record the flag.
void TWireShellFrame::SetIsPreview(bool AValue)
{
    FIsPreview = AValue;
    if (!IsDevicePlatform())
        return;
    if (AValue) {
        SetDrawMode(GetAppOption()->GetPreview()->PreviewShellDrawMode);
    } else {
        SetDrawMode(TShellDrawMode::SmWireframe);
        SetOS(TShellOS::SoAndroid);
    }
}

void TWireShellFrame::SetZoom(float AValue)
{
    FZoom = AValue;
    update();
}

void TWireShellFrame::SetIsShowGrid(bool AValue)
{
    FIsShowGrid = AValue;
    update();
}

void TWireShellFrame::SetGridSize(int AValue)
{
    FGridSize = AValue;
    update();
}

void TWireShellFrame::SetGridColor(TAlphaColor AValue)
{
    FGridColor = AValue;
    update();
}

void TWireShellFrame::SetFillColor(TAlphaColor AValue)
{
    FFillColor = AValue;
    update();
}

void TWireShellFrame::SetBorderColor(TAlphaColor AValue)
{
    FBorderColor = AValue;
    update();
}

// With false and no worker parameters there is nothing to read, so the current colours stay.
void TWireShellFrame::SetUseDefaultTheme(bool AValue)
{
    FUseDefaultTheme = AValue;
    if (AValue) {
        FFillColor = 0xFF666666;
        FBorderColor = 0xFF707070;
    } else if (FWorkerParams) {
        FFillColor = FWorkerParams->ShellFillColor();
        FBorderColor = FWorkerParams->ShellStrokeColor();
    }
    update();
}

void TWireShellFrame::SetPageColor(TAlphaColor AValue)
{
    FPageColor = AValue;
    update();
}

void TWireShellFrame::SetDragIndicatorVisible(bool AValue)
{
    FDragIndicatorVisible = AValue;
    update();
}

// Recognised by the default page's aspect ratio alone, short side over long side, so orientation
// does not matter: 414 by 896 gives 0.46205357 and 375 by 812 gives 0.46182266. A 360 by 640 page
// gives 0.5625 and is not notched. Without valid facts the answer is false.
bool TWireShellFrame::IsNotchedPhoneShell() const
{
    if (!IsDevicePlatform() || FOS != TShellOS::SoIOS)
        return false;
    const TShellPageFacts f = PageFacts();
    if (!f.Valid)
        return false;
    const QSize d = f.DefaultPageSize;
    const int longSide = std::max(d.width(), d.height());
    if (longSide <= 0)
        return false;
    const double ratio = double(std::min(d.width(), d.height())) / longSide;
    return std::abs(ratio - 0.46205357) <= 0.0001 || std::abs(ratio - 0.46182266) <= 0.0001;
}

void TWireShellFrame::RequestShellUpdate()
{
    // The notch covers the page in preview.
    setZValue(FIsPreview && IsNotchedPhoneShell() ? 1 : -1);
    // The order matters: the layout scales the borders by content size over the metrics' screen
    // size, so both have to be current before it runs.
    LoadShellMetrics();
    TakeContentSizeFromPage();
    CalcFrameLayout();
    // Restarting moves the deadline, so ApplyShellChanges runs after the last change of a series.
    // Until then the old pictures remain in place.
    FPropertiesChangeTimer->stop();
    FPropertiesChangeTimer->start();
    update();
}

bool TWireShellFrame::IsShellChangePending() const
{
    return FPropertiesChangeTimer->isActive();
}

void TWireShellFrame::LoadShellMetrics()
{
    TShellMetrics m;
    if (FOS == TShellOS::SoIOS) {
        if (FPlatform == TWirePlatform::WtMobile)
            m = IsNotchedPhoneShell() ? kShellIOSNotched : kShellIOSPhone;
        else
            m = kShellIOSPad;
    } else {
        m = FPlatform == TWirePlatform::WtMobile ? kShellAndroidPhone : kShellAndroidPad;
    }
    FInterSizeX = m.ScreenW;
    FInterSizeY = m.ScreenH;
    FBorderTop = m.Top;
    FBorderBottom = m.Bottom;
    FBorderLeft = m.Left;
    FBorderRight = m.Right;
}

// Leaves the content size alone when there are no valid facts. Otherwise the document's default
// size is the starting point, web, desktop and custom pages prefer their own size, and a size of 0
// by 0 falls back to a value for the platform.
void TWireShellFrame::TakeContentSizeFromPage()
{
    const TShellPageFacts f = PageFacts();
    if (!f.Valid)
        return;
    QSizeF size(f.DefaultPageSize);
    if (FPlatform == TWirePlatform::WtWeb || FPlatform == TWirePlatform::WtDesktop
        || FPlatform == TWirePlatform::WtCustom) {
        const QSize page = f.PageSize;
        if (page.width() != 0 || page.height() != 0)
            size = QSizeF(page);
    }
    if (size.width() == 0 && size.height() == 0) {
        switch (FPlatform) {
        case TWirePlatform::WtMobile:
        case TWirePlatform::WtPad: size = FContentSize; break;
        case TWirePlatform::WtWeb: size = QSizeF(1100, 6000); break;
        case TWirePlatform::WtDesktop: size = QSizeF(800, 600); break;
        case TWirePlatform::WtCustom: size = QSizeF(640, 480); break;
        case TWirePlatform::WtBlank: size = QSizeF(6000, 6000); break;
        }
    }
    // The default size is given for the default orientation, so a page in the other one swaps its
    // sides: 360 by 640 becomes 640 by 360.
    if (IsDevicePlatform() && f.Orientation != FDefaultOrientation)
        size.transpose();
    FContentSize = size;
}

void TWireShellFrame::CalcFrameLayout()
{
    const double W = FContentSize.width(), H = FContentSize.height();
    double l = 0, t = 0, r = 0, b = 0;
    if (FPlatform == TWirePlatform::WtDesktop) {
        l = 8, t = 30, r = 8, b = 8;
    } else if (!IsDevicePlatform()) {
        // web, blank and custom pages have no frame
    } else if (FDrawMode == TShellDrawMode::SmNone) {
        t = 10, b = 10;
    } else {
        const bool landscape = FOrientation == TWireScreenOrientation::WoLandscape;
        // Metrics describe the upright device, so in landscape the content's height is measured
        // against the screen's width and its width against the screen's height.
        double kx = (landscape ? H : W) / FInterSizeX;
        double ky = (landscape ? W : H) / FInterSizeY;
        // The paddings never grow beyond the picture's own borders.
        if (kx > 1) {
            // Both factors are divided by the larger one, which keeps their proportion. An Android
            // phone page of 1370 by 1218 gives kx 2 and ky 1, which become 1 and 0.5.
            ky = ky / kx;
            kx = 1;
        }
        if (ky > 1) {
            kx = kx / ky;
            ky = 1;
        }
        if (!landscape) {
            l = FBorderLeft * kx, t = FBorderTop * ky, r = FBorderRight * kx, b = FBorderBottom * ky;
        } else {
            // The device lies turned counter-clockwise: its top at the left.
            l = FBorderTop * ky, t = FBorderRight * kx, r = FBorderBottom * ky, b = FBorderLeft * kx;
        }
    }
    // The last two values are sums, so Width() yields the right padding and Height() the bottom
    // one. A 360 by 640 Android phone page has kx and ky near 0.525, hence paddings of about 18.9,
    // 61.5, 18.4 and 52.0 and a shell of about 397.3 by 753.5.
    FFramePadding = TBounds{float(l), float(t), float(l + r), float(t + b)};
    FContentRect = ShellWholeRect(QRectF(l, t, W, H));
    // The scene must be told before boundingRect changes, and that depends on FShellSize;
    // otherwise its index would keep the old area.
    prepareGeometryChange();
    FShellSize = QSizeF(W + l + r, H + t + b);
}

// Places the two small pictures in the borders. It needs current paddings, shell size and loaded
// images, so it runs after the layout and after ReloadPictures. Rectangles left empty here are not
// drawn by paint.
void TWireShellFrame::CalcCenterRects()
{
    FTopCenterRect = FBottomCenterRect = QRectF();
    if (!IsDevicePlatform() || FDrawMode == TShellDrawMode::SmNone)
        return;
    const double fw = FShellSize.width(), fh = FShellSize.height();
    const double l = FFramePadding.Left, t = FFramePadding.Top, r = FFramePadding.Width(), b = FFramePadding.Height();
    const bool notched = IsNotchedPhoneShell();
    const bool landscape = FOrientation == TWireScreenOrientation::WoLandscape;
    // The pictures are turned with the device: their width and height as loaded.
    const double tw = FTopCenter.width(), th = FTopCenter.height();
    const double bw = FBottomCenter.width(), bh = FBottomCenter.height();
    QRectF top, bottom;
    if (!landscape) {
        if (notched) {
            const double e = fw / 1245;
            // For a 375 by 812 page the shell is 415 wide, so e is 1/3 and the rectangle is about
            // 104.67, 17, 207.67, 29.33. Rounded and inset by one at the end, it becomes 106, 18,
            // 206, 27.
            top = QRectF((fw - 617 * e) / 2, t - 1, 617 * e + 2, 88 * e);
        } else if (th > 0) {
            const double e = t / th;
            // The scale makes the picture exactly as high as the top padding, so the vertical
            // offset comes out as zero and only the horizontal centring has an effect. The bottom
            // picture and the landscape cases work alike.
            top = QRectF((fw - tw * e) / 2, (t - th * e) / 2, tw * e, th * e);
        }
        if (bh > 0) {
            const double e = b / bh;
            bottom = QRectF((fw - bw * e) / 2, fh - (b - bh * e) / 2 - bh * e, bw * e, bh * e);
        }
    } else {
        if (notched) {
            const double e = fh / 1245;
            top = QRectF(l - 1, (fh - 617 * e) / 2, 88 * e, 617 * e + 2);
        } else if (tw > 0) {
            const double e = l / tw;
            top = QRectF((l - tw * e) / 2, (fh - th * e) / 2, tw * e, th * e);
        }
        if (bw > 0) {
            const double e = r / bw;
            bottom = QRectF(fw - r + (r - bw * e) / 2, (fh - bh * e) / 2, bw * e, bh * e);
        }
    }
    if (!top.isNull())
        FTopCenterRect = ShellWholeRect(top).adjusted(1, 1, -1, -1);
    if (!bottom.isNull())
        FBottomCenterRect = ShellWholeRect(bottom).adjusted(1, 1, -1, -1);
}

QString TWireShellFrame::DeviceKey() const
{
    if (FOS == TShellOS::SoIOS) {
        if (FPlatform == TWirePlatform::WtPad)
            return QStringLiteral("ipad");
        return IsNotchedPhoneShell() ? QStringLiteral("iphone_x") : QStringLiteral("iphone");
    }
    return FPlatform == TWirePlatform::WtPad ? QStringLiteral("tablet") : QStringLiteral("android");
}

// An empty name gives a null image, which is how ReloadPictures clears a picture that the new look
// does not use.
QImage TWireShellFrame::LoadPicture(const QString& AName) const
{
    if (!IsDevicePlatform() || AName.isEmpty())
        return {};
    QImage img = ShellPictureLoader()(AName);
    // A negative angle turns counter-clockwise in Qt, matching CalcFrameLayout, which puts the
    // device's top border on the left.
    if (!img.isNull() && FOrientation == TWireScreenOrientation::WoLandscape)
        img = img.transformed(QTransform().rotate(-90));
    return img;
}

// Builds the resource names from the device key. An Android phone in normal mode asks for
// android_whole, android_top_center and android_bottom_center; in wireframe mode it asks for the
// last two with _wireframe added and no whole picture. The notched phone has pictures in normal
// mode only, and no bottom one.
void TWireShellFrame::ReloadPictures()
{
    QString whole, top, bottom;
    if (IsDevicePlatform() && FDrawMode != TShellDrawMode::SmNone) {
        const QString key = DeviceKey();
        const bool normal = FDrawMode == TShellDrawMode::SmNormal;
        const bool notched = key == QLatin1String("iphone_x");
        if (normal)
            whole = key + QStringLiteral("_whole");
        if (notched) {
            if (normal)
                top = key + QStringLiteral("_top_center");
        } else {
            const QString suffix = normal ? QString() : QStringLiteral("_wireframe");
            top = key + QStringLiteral("_top_center") + suffix;
            bottom = key + QStringLiteral("_bottom_center") + suffix;
        }
    }
    FTopCenter = LoadPicture(top);
    FBottomCenter = LoadPicture(bottom);
    FBorderBmp = LoadPicture(whole);
}

// Safe to call directly as well as from the timer, which it stops first so that the same change is
// not handled twice.
void TWireShellFrame::ApplyShellChanges()
{
    FPropertiesChangeTimer->stop();
    const bool changed = FOSChanged || FDrawModelChanged || FPlatformChanged || FScreenOrientationChanged;
    // Pictures exist only for device looks: without a change there is nothing to fetch.
    const bool wantsPictures = IsDevicePlatform() && FDrawMode != TShellDrawMode::SmNone;
    // A picture the loader could not supply is asked for again on the next request, even without a
    // change. The notched phone's bottom picture does not count, as none is ever requested.
    const bool missing = wantsPictures
        && (FTopCenter.isNull() || (FBottomCenter.isNull() && !IsNotchedPhoneShell())
            || (FBorderBmp.isNull() && FDrawMode == TShellDrawMode::SmNormal));
    if (!changed && !missing)
        return;
    ReloadPictures();
    // The placement reads the pictures' sizes, so it has to follow the reload.
    CalcCenterRects();
    FOSChanged = FDrawModelChanged = FPlatformChanged = FScreenOrientationChanged = false;
    // Listeners hear only of real device changes, not of a repeated attempt to fetch missing
    // pictures.
    if (changed)
        Changed();
    update();
    if (QGraphicsItem* p = parentItem())
        p->update();
}

void TWireShellFrame::UpdateShellFace(const QSizeF& AContentSize, TWireScreenOrientation APageScreenOrientation,
                                      TWireScreenOrientation AProjectScreenOrientation, TShellOS AShellOS,
                                      TShellDrawMode ADrawMode)
{
    const bool changed = APageScreenOrientation != FOrientation || AShellOS != FOS || ADrawMode != FDrawMode;
    FOrientation = APageScreenOrientation;
    FOS = AShellOS;
    FDrawMode = ADrawMode;
    QSizeF size = AContentSize;
    // The size arrives in the project's orientation, so it is turned when the page's differs.
    if (APageScreenOrientation != AProjectScreenOrientation)
        size.transpose();
    const bool resized = size != FContentSize;
    FContentSize = size;
    if (changed || resized) {
        LoadShellMetrics();
        ReloadPictures();
    }
    CalcFrameLayout();
    Changed();
    // The layout is done before the callback so that the listener sees current sizes, and again
    // after it because the listener receives the frame itself and may alter it.
    CalcFrameLayout();
    CalcCenterRects();
    FContentRect = ShellWholeRect(QRectF(FFramePadding.Left, FFramePadding.Top, FContentSize.width(), FContentSize.height()));
    update();
}

void TWireShellFrame::Changed()
{
    if (OnShellChange)
        OnShellChange(this);
}

QRectF TWireShellFrame::boundingRect() const
{
    const QRectF r(QPointF(0, 0), FShellSize);
    // The notched shell's edges reach past the frame in preview.
    if (FIsPreview && IsNotchedPhoneShell())
        return r.adjusted(-5, -5, 5, 5);
    return r;
}

QRectF TWireShellFrame::PageFillRect() const
{
    return ShellWholeRect(QRectF(FFramePadding.Left, FFramePadding.Top, FContentSize.width(), FContentSize.height()));
}

bool TWireShellFrame::FillsPage() const
{
    return !FIsPreview || !IsDevicePlatform();
}

QRectF TWireShellFrame::OpaquePageRect() const
{
    // These conditions mirror those in paint, and the rectangle is the one paint fills. Change
    // them together, or the area reported as opaque will no longer match what is drawn.
    if (FShellSize.width() * FShellSize.height() == 0 || !FillsPage() || qAlpha(FPageColor) != 255)
        return QRectF();
    return PageFillRect();
}

void TWireShellFrame::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF bounds(QPointF(0, 0), FShellSize);
    if (bounds.width() * bounds.height() == 0)
        return;
    FContentRect = PageFillRect();
    // The zoom is used as a divisor for line widths, so zero is treated as 1.
    const double s = FZoom == 0 ? 1.0 : double(FZoom);
    const bool notched = IsNotchedPhoneShell();
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    APainter->setRenderHint(QPainter::SmoothPixmapTransform);

    // A loaded whole picture takes precedence; the drawn variants are used only without one.
    if (!FBorderBmp.isNull()) {
        if (notched)
            DrawNinePatchShell(APainter, bounds);
        else
            APainter->drawImage(bounds, FBorderBmp, QRectF(FBorderBmp.rect()));
    } else if (FPlatform == TWirePlatform::WtDesktop) {
        DrawDesktopWindow(APainter, bounds, s);
    } else if (IsDevicePlatform() && FDrawMode == TShellDrawMode::SmWireframe) {
        if (FIsPreview && notched) {
            DrawVectorShell(APainter, bounds, s);
        } else {
            // The corner radius follows the page's short side, with 384 standing in when the page
            // gives no usable size. A 375 wide iOS phone gets 375 / 6 = 62.5, a 360 wide Android
            // phone 360 / 16 = 22.5.
            double shortSide = 384;
            if (const TShellPageFacts f = PageFacts(); f.Valid) {
                const QSize d = f.DefaultPageSize;
                if (d.width() > 0 && d.height() > 0)
                    shortSide = std::min(d.width(), d.height());
            }
            const bool iosPhone = FOS == TShellOS::SoIOS && FPlatform == TWirePlatform::WtMobile;
            const double radius = shortSide / (iosPhone ? 6 : 16);
            const double stroke = 1 / s;
            // A pen is centred on its path, so an inset of half its width keeps the outline within
            // the bounds.
            const QRectF body = bounds.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
            APainter->setBrush(FIsPreview ? QBrush(Qt::NoBrush) : QBrush(QColor::fromRgba(FFillColor)));
            APainter->setPen(QPen(QColor::fromRgba(FIsPreview ? 0xFFE0E0E0 : FBorderColor), stroke));
            APainter->drawRoundedRect(body, radius, radius);
        }
    }

    if (FIsPreview) {
        if (!FTopCenter.isNull() && !FTopCenterRect.isEmpty())
            APainter->drawImage(FTopCenterRect, FTopCenter, QRectF(FTopCenter.rect()));
        if (!FBottomCenter.isNull() && !FBottomCenterRect.isEmpty())
            APainter->drawImage(FBottomCenterRect, FBottomCenter, QRectF(FBottomCenter.rect()));
    } else if (IsDevicePlatform() && FDragIndicatorVisible) {
        DrawDragIndicator(APainter, bounds);
    }

    // The fill comes after the shell's body and covers its middle, leaving only the border
    // visible.
    if (FillsPage())
        APainter->fillRect(FContentRect, QColor::fromRgba(FPageColor));
    APainter->restore();
    // Drawn after the restore, so the grid starts from the caller's painter state and not from the
    // hints set above.
    DrawGrid(APainter);
}

void TWireShellFrame::DrawDesktopWindow(QPainter* APainter, const QRectF& ABounds, double AScale) const
{
    const double stroke = 1 / AScale;
    QPainterPath window;
    window.addRoundedRect(ABounds, 6, 6);
    APainter->fillPath(window, QColor::fromRgba(0xFF505050));
    APainter->setBrush(Qt::NoBrush);
    APainter->setPen(QPen(QColor::fromRgba(FIsPreview ? 0xFFE0E0E0 : FBorderColor), stroke));
    APainter->drawRoundedRect(ABounds.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), 6, 6);
    // Both side paddings together, 16 for a desktop window. An 800 by 600 page has a window of 816
    // by 638, so the title ends at 816 - 28 - 16 = 772 and the closing cross spans 792 to 800,
    // starting at y (30 - 8) / 2 = 11.
    const double lr = FFramePadding.Left + FFramePadding.Width();
    if (const TShellPageFacts f = PageFacts(); f.Valid) {
        APainter->setPen(QColor(255, 255, 255));
        APainter->setFont(QFont());
        APainter->drawText(QRectF(QPointF(10, 5), QPointF(ABounds.width() - 28 - lr, 20)), Qt::AlignLeft | Qt::AlignVCenter,
                           f.Title);
    }
    const QRectF cross(ABounds.width() - 8 - lr, (FFramePadding.Top - 8) / 2, 8, 8);
    QPen pen(QColor::fromRgba(0xAAFFFFFF), 2, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
    APainter->setPen(pen);
    APainter->drawLine(cross.topLeft(), cross.bottomRight());
    APainter->drawLine(cross.topRight(), cross.bottomLeft());
}

void TWireShellFrame::DrawDragIndicator(QPainter* APainter, const QRectF& ABounds) const
{
    const double t = FFramePadding.Top, b = FFramePadding.Height(), l = FFramePadding.Left;
    // With a height of 740 and paddings of 60 and 40 the top is trunc(740 - 25 - 5) + 1 = 711, so
    // the bars lie at 711, 716 and 721. They stay at the bottom in both orientations; only the
    // circle moves to the left border in landscape.
    const QRectF box(ABounds.width() / 2 - 20, std::trunc(ABounds.height() - (t + b) / 4 - 5) + 1, 40, 10);
    const QColor c = QColor::fromRgba(0xFFFAFAFA);
    APainter->setPen(QPen(c, 2));
    for (const double y : {box.top(), box.center().y(), box.bottom()})
        APainter->drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    const QPointF centre = FOrientation == TWireScreenOrientation::WoLandscape ? QPointF(l / 2, ABounds.height() / 2)
                                                                               : QPointF(ABounds.width() / 2, t / 2);
    APainter->setPen(QPen(c, 1));
    APainter->setBrush(Qt::NoBrush);
    APainter->drawEllipse(QRectF(centre.x() - 3, centre.y() - 3, 6, 6).adjusted(0.5, 0.5, -0.5, -0.5));
}

void TWireShellFrame::DrawVectorShell(QPainter* APainter, const QRectF& ABounds, double AScale) const
{
    // At least one unit, and one screen pixel when zoomed out: a zoom of 0.5 gives 2 units.
    const double t = std::max(1.0, 1 / AScale);
    const bool landscape = FOrientation == TWireScreenOrientation::WoLandscape;
    QPainterPath outline = ShellNotchedPhoneOutline();
    outline = ShellFitPath(landscape ? ShellTurnCounterClockwise(outline) : outline, ABounds);
    QPainterPath screen = ShellFitPath(ShellNotchedPhoneScreen(), QRectF(QPointF(0, 0), ShellNotchedPhoneScreen().boundingRect().size()));
    if (landscape)
        screen = ShellTurnCounterClockwise(screen);
    // The screen is turned before it is fitted, since fitting stretches it to the target's
    // proportions. The half-stroke margin puts the line just outside the content rectangle.
    screen = ShellFitPath(screen, QRectF(FContentRect).adjusted(-t / 2, -t / 2, t / 2, t / 2));
    QPainterPath both = outline;
    // With the odd-even rule the screen becomes a hole in the outline. The notch is not part of
    // the screen path, so it is filled together with the border.
    both.setFillRule(Qt::OddEvenFill);
    both.addPath(screen);
    APainter->fillPath(both, QColor::fromRgba(GetAppOption()->GetPreview()->PreviewBackgroundColor));
    APainter->strokePath(both, QPen(QColor::fromRgba(0xFFFAFAFA), t));
}

void TWireShellFrame::DrawNinePatchShell(QPainter* APainter, const QRectF& ABounds) const
{
    const QImage& img = FBorderBmp;
    const double pw = img.width(), ph = img.height();
    constexpr double P = 180, F = 60;
    // Corners of 180 picture pixels are drawn at 60 units. A picture under 360 or a frame under
    // 120 in either direction would leave a negative middle part, so nothing is drawn.
    if (pw < 2 * P || ph < 2 * P || ABounds.width() < 2 * F || ABounds.height() < 2 * F)
        return;
    const double fw = ABounds.width(), fh = ABounds.height();
    // Corners as they are (shrunk), edges stretched between them, the centre left out.
    const double srcX[3] = {0, P, pw - P}, srcW[3] = {P, pw - 2 * P, P};
    const double srcY[3] = {0, P, ph - P}, srcH[3] = {P, ph - 2 * P, P};
    const double dstX[3] = {0, F, fw - F}, dstW[3] = {F, fw - 2 * F, F};
    const double dstY[3] = {0, F, fh - F}, dstH[3] = {F, fh - 2 * F, F};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // The centre is where the page lies, so it stays uncovered.
            if (row == 1 && col == 1)
                continue;
            APainter->drawImage(QRectF(dstX[col], dstY[row], dstW[col], dstH[row]), img,
                                QRectF(srcX[col], srcY[row], srcW[col], srcH[row]));
        }
}

void TWireShellFrame::DrawGrid(QPainter* APainter) const
{
    // A step of zero or less would keep the loops below from ever reaching the far edge.
    if (FGridSize <= 0 || FIsPreview || !FIsShowGrid)
        return;
    const double x0 = ShellRound(FContentRect.left()), y0 = ShellRound(FContentRect.top());
    const double right = FContentRect.right(), bottom = FContentRect.bottom();
    // Above a zoom of 1 the lines are thinned to one screen pixel, for example 0.25 units at zoom
    // 4; below that they stay one unit wide.
    const double thickness = FZoom > 1 ? 1 / double(FZoom) : 1.0;
    const QColor c = QColor::fromRgba(FGridColor);
    const double opacity = APainter->opacity();
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing, false);
    APainter->setPen(QPen(c, thickness));
    // Every fourth line, counted from the content's corner, is drawn fully opaque.
    int i = 1;
    for (double x = x0 + FGridSize; x < right; x += FGridSize, ++i) {
        // The factor multiplies the painter's own opacity, so a translucent item keeps a
        // translucent grid. With a grid size of 10, the lines at 10, 20 and 30 get 0.4 and the one
        // at 40 gets 1.
        APainter->setOpacity(opacity * (i % 4 == 0 ? 1.0 : 0.4));
        APainter->drawLine(QPointF(x - thickness / 2, y0 + 1), QPointF(x - thickness / 2, bottom - 1));
    }
    i = 1;
    for (double y = y0 + FGridSize; y < bottom; y += FGridSize, ++i) {
        APainter->setOpacity(opacity * (i % 4 == 0 ? 1.0 : 0.4));
        APainter->drawLine(QPointF(x0 + 1, y - thickness / 2), QPointF(right - 1, y - thickness / 2));
    }
    APainter->restore();
}

#include "moc_UWireShellFrame.cpp"
