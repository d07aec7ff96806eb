/*
 * Lets the user cut a rectangle out of an image component, or slice the image at a point, with a
 * frame laid over the window. StartCrop and StartBreak keep the image in FMaster, and DoStart
 * shows the frame; from then on the frame's signals and the bars' callbacks drive everything. A
 * confirmed choice goes through DoCrop or DoBreak, which turn frame coordinates into the image's
 * own units and those into bitmap pixels, using the free functions at the top. Finish clears
 * FMaster, so the page change, or the reselection after a cancel, has to come before it.
 */
#include "editor/canvas/UImageCropManager.h"

#include "components/model/UEditSession.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.Error.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireControlXmlFixup.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"
#include "editor/canvas/UCropImage.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QApplication>
#include <QHBoxLayout>
#include "Libs/KvLib/UKvGraphics.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// The gap from the bar to the top and right edges of the canvas viewport. With the viewport's
// right edge at 1000, the crop bar of 284 starts at 1000 - 284 - 10 = 706.
constexpr int kBarMargin = 10;

void PaintBarBack(QWidget* ABar)
{
    QPainter p(ABar);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity holds for the fill and the outline only; the buttons are child widgets and paint
    // themselves at full strength.
    p.setOpacity(0.6);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor::fromRgba(0xFFC7C7C7));
    // A pen of width 1 is centred on its path, so the half pixel inset keeps the whole outline
    // inside the widget. A bar of 284 x 32 is outlined from (0.5, 0.5) to (283.5, 31.5).
    p.drawRoundedRect(QRectF(ABar->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

// The picture of a break-mode button: a square with the cuts the mode makes.
QIcon BreakModeIcon(TBreakMode AMode)
{
    QPixmap pixmap(18, 18);
    // A new pixmap has undefined content, so it must be filled before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
    p.drawRect(QRectF(1.5, 1.5, 15, 15));
    p.setPen(QPen(QColor::fromRgba(0xFFFE4066), 1, Qt::DashLine));
    // BmH divides the width, so its cut is the upright line; BmV divides the height and gets the
    // level one. BreakPieces reads the modes the same way, and the two must agree.
    if (AMode == TBreakMode::BmVH || AMode == TBreakMode::BmH)
        p.drawLine(QPointF(9.5, 2), QPointF(9.5, 16));
    if (AMode == TBreakMode::BmVH || AMode == TBreakMode::BmV)
        p.drawLine(QPointF(2, 9.5), QPointF(16, 9.5));
    return QIcon(pixmap);
}

QPointer<TImageCropManager>& TheManager()
{
    // The QPointer turns null when the window deletes its child manager, so a later I() with an
    // owner can make a new one instead of returning a dead pointer.
    static QPointer<TImageCropManager> manager;
    return manager;
}

const char* CropTypeName(TCropType AType)
{
    return AType == TCropType::ctCrop ? "ctCrop" : "ctBreak";
}

// The bitmap as the image shows it: mirrored by its flips (mirroring twice gives it back).
QImage Flipped(const QImage& ABitmap, bool AHorizontal, bool AVertical)
{
    // Without a flip the QImage is returned as it is, sharing its pixels, so the common case costs
    // no copy.
    if (!AHorizontal && !AVertical)
        return ABitmap;
    return ABitmap.mirrored(AHorizontal, AVertical);
}

// The first page link's and the first interaction entry's hot area cover the component.
void ResetHotAreas(TWireComponent* ACom)
{
    // The size is read here, so callers must set the component's new size first. Links and entries
    // after the first keep their areas.
    const QRectF own = ACom->LocalRect();
    if (ACom->Links()->Count() > 0)
        ACom->Links()->Item(0)->FArea.SetCoords(own);
    if (ACom->InteractiveEntries()->Count() > 0)
        ACom->InteractiveEntries()->Item(0)->FArea.SetCoords(own);
}
} // namespace

// ---- arithmetic ----

QRectF CropAreaInImage(const QRectF& ARect, const QSizeF& AImageSize)
{
    const QRectF image(QPointF(0, 0), AImageSize);
    // Touching edges is no overlap: nothing of the picture would be taken.
    if (ARect.width() <= 0 || ARect.height() <= 0 || ARect.left() >= image.right() || ARect.right() <= 0
        || ARect.top() >= image.bottom() || ARect.bottom() <= 0)
        return QRectF();
    // Each edge is clamped on its own. On an image of 300 x 200, a rectangle at (-20, 10) of 100 x
    // 50 becomes (0, 10) to (80, 60): it loses the 20 units on the left and is not shifted.
    return QRectF(QPointF(std::max(ARect.left(), 0.0), std::max(ARect.top(), 0.0)),
                  QPointF(std::min(ARect.right(), image.right()), std::min(ARect.bottom(), image.bottom())));
}

QRect CropSourceRect(const QRectF& AArea, const QSizeF& AImageSize, const QSize& ABitmapSize)
{
    // An empty image size would divide by zero below. The empty result tells DoCrop that there is
    // nothing to cut.
    if (AArea.isEmpty() || AImageSize.isEmpty() || ABitmapSize.isEmpty())
        return QRect();
    const double kx = ABitmapSize.width() / AImageSize.width(), ky = ABitmapSize.height() / AImageSize.height();
    // With an image of 200 x 100 and a bitmap of 400 x 300, kx is 2 and ky is 3, so the area (10,
    // 10) of 50 x 20 takes the pixels (20, 30) of 100 x 60. By default nearbyint rounds halves to
    // the even number, unlike RoundHalfUp used elsewhere here.
    const QRect source(int(std::nearbyint(AArea.left() * kx)), int(std::nearbyint(AArea.top() * ky)),
                       int(std::nearbyint(AArea.width() * kx)), int(std::nearbyint(AArea.height() * ky)));
    // Position and size are rounded apart, so together they can pass the edge. At scale 1 on 5
    // pixels, left 1.5 and width 3.5 become 2 and 4, which ends at 6; the intersection brings the
    // width back to 3.
    return source.intersected(QRect(QPoint(0, 0), ABitmapSize));
}

TBreakMode EffectiveBreakMode(TBreakMode AMode, const QPoint& APoint, const QSizeF& AImageSize)
{
    // Points on an edge do not count as inside, since a cut there would leave a piece of no width
    // or height.
    const bool inX = APoint.x() > 0 && APoint.x() < AImageSize.width();
    const bool inY = APoint.y() > 0 && APoint.y() < AImageSize.height();
    // The image's own rectangle inset by 1, its right and bottom edges outside.
    const bool inner = APoint.x() >= 1 && APoint.x() < AImageSize.width() - 1 && APoint.y() >= 1
                       && APoint.y() < AImageSize.height() - 1;
    switch (AMode) {
    case TBreakMode::BmVH:
        if (inner)
            return TBreakMode::BmVH;
        // The width is tried first. On an image of 100 x 80, the point (99, 40) is too near the
        // right edge for four pieces but still gives BmH; (120, 40) gives BmV, and (120, 90) gives
        // BmCancel.
        return inX ? TBreakMode::BmH : (inY ? TBreakMode::BmV : TBreakMode::BmCancel);
    case TBreakMode::BmH:
        return inX ? TBreakMode::BmH : TBreakMode::BmCancel;
    case TBreakMode::BmV:
        return inY ? TBreakMode::BmV : TBreakMode::BmCancel;
    default:
        return TBreakMode::BmCancel;
    }
}

QList<TBreakPiece> BreakPieces(TBreakMode AMode, const QPoint& APoint, const QRectF& ABounds, const QSize& ABitmapSize)
{
    const double W = ABounds.width(), H = ABounds.height(), L = ABounds.left(), T = ABounds.top();
    const int sw = ABitmapSize.width(), sh = ABitmapSize.height();
    // Width and height are divisors below, so an empty image or bitmap ends here with no pieces.
    if (W <= 0 || H <= 0 || sw <= 0 || sh <= 0)
        return {};
    const int x = APoint.x(), y = APoint.y();
    // Each piece keeps at least one source pixel: a bitmap smaller than the image could
    // otherwise give a piece with no picture at all.
    const auto cut = [](double AValue, int ASize) { return std::clamp(int(std::nearbyint(AValue)), 1, std::max(1, ASize - 1)); };
    // A bitmap 400 wide on an image 200 wide cut at x = 50 gives bx = 100. A bitmap only 3 wide
    // cut at x = 199 gives 2.985, rounded to 3 and clamped to 2, so the right piece keeps one
    // pixel.
    const int bx = cut(x * (sw / W), sw), by = cut(y * (sh / H), sh);
    // The bottom right corner is exclusive: the size is the plain difference of the corners.
    // Neighbours can therefore share the cut's coordinate with no pixel lost or taken twice.
    const auto piece = [&](double AL, double AT, double AW, double AH, QPoint ATopLeft, QPoint ABottomRight) {
        return TBreakPiece{QRectF(AL, AT, AW, AH), QRect(ATopLeft, QSize(ABottomRight.x() - ATopLeft.x(),
                                                                        ABottomRight.y() - ATopLeft.y()))};
    };
    switch (AMode) {
    case TBreakMode::BmVH:
        // A single pixel cannot be shared: the clamp would put the cut at 1 and leave the second
        // piece with none.
        if (sw < 2 || sh < 2)
            return {};
        // The order is top left, top right, bottom left, bottom right, and DoBreak creates the
        // pieces in it. An image of 200 x 100 at (10, 20) cut at (50, 30) gives bounds at (10,
        // 20), (60, 20), (10, 50) and (60, 50), the last one 150 x 70.
        return {piece(L, T, x, y, {0, 0}, {bx, by}), piece(L + x, T, W - x, y, {bx, 0}, {sw, by}),
                piece(L, T + y, x, H - y, {0, by}, {bx, sh}), piece(L + x, T + y, W - x, H - y, {bx, by}, {sw, sh})};
    case TBreakMode::BmH:
        if (sw < 2)
            return {};
        return {piece(L, T, x, H, {0, 0}, {bx, sh}), piece(L + x, T, W - x, H, {bx, 0}, {sw, sh})};
    case TBreakMode::BmV:
        if (sh < 2)
            return {};
        return {piece(L, T, W, y, {0, 0}, {sw, by}), piece(L, T + y, W, H - y, {0, by}, {sw, sh})};
    default:
        return {};
    }
}

// ---- tool bars ----

TFrmCropToolbar::TFrmCropToolbar(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("CropToolbar"));
    // Four buttons of 66, three gaps of 3 and two margins of 5 need 283 of the 284; 22 plus the
    // margins makes the height of 32. A longer caption or another button needs these numbers
    // changed together.
    setFixedSize(284, 32);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(3);
    const auto add = [&](const char* AName, TWireMessageID AText, TCropMode AMode) {
        auto* b = new QPushButton(MessageTexts[AText], this);
        b->setObjectName(QString::fromLatin1(AName));
        b->setFixedSize(66, 22);
        // The buttons take no focus, so a click leaves the keyboard with the frame, which handles
        // Escape and Space.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        // The callback is looked up at the click, so it can be set after the bar is built, as the
        // manager does. The test is needed because calling an empty std::function throws.
        connect(b, &QPushButton::clicked, this, [this, AMode] {
            if (OnChangeCropMode)
                OnChangeCropMode(AMode);
        });
        return b;
    };
    Btn_Crop = add("Btn_Crop", msgCrop, TCropMode::CmCrop);
    Btn_Clone = add("Btn_Clone", msgClone, TCropMode::CmClone);
    Btn_Copy = add("Btn_Copy", msgCopy, TCropMode::CmCopy);
    Btn_Cancel = add("Btn_Cancel", msgCancel, TCropMode::CmCancel);
}

void TFrmCropToolbar::paintEvent(QPaintEvent*)
{
    PaintBarBack(this);
}

TFrmBreakToolBar::TFrmBreakToolBar(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("BreakToolBar"));
    setFixedSize(175, 32);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(3);
    const auto add = [&](const char* AName, TBreakMode AMode) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(AName));
        b->setFixedSize(22, 22);
        b->setCheckable(true);
        // Auto-exclusive buttons with the same parent release each other, so no button group is
        // needed. The Cancel button is not checkable and stays out of this.
        b->setAutoExclusive(true);
        b->setIcon(BreakModeIcon(AMode));
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        // The clicked signal does not come from setChecked, so SetBreakMode can change the pressed
        // button without calling OnChangeBreakMode back.
        connect(b, &QToolButton::clicked, this, [this, AMode] {
            if (OnChangeBreakMode)
                OnChangeBreakMode(AMode);
        });
        return b;
    };
    Btn_HV = add("Btn_HV", TBreakMode::BmVH);
    Btn_H = add("Btn_H", TBreakMode::BmH);
    Btn_V = add("Btn_V", TBreakMode::BmV);
    // The stretch takes the spare width and pushes Cancel to the right end, apart from the mode
    // buttons.
    layout->addStretch();
    Btn_Cancel = new QPushButton(MessageTexts[msgCancel], this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setFixedSize(66, 22);
    Btn_Cancel->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(Btn_Cancel);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] {
        if (OnChangeBreakMode)
            OnChangeBreakMode(TBreakMode::BmCancel);
    });
    // The option is a plain number, so it is checked before the cast; anything outside the modes
    // below BmCancel falls back to BmVH.
    const int mode = GetAppOption()->ClipImageBreakMode;
    SetBreakMode(mode >= 0 && mode < int(TBreakMode::BmCancel) ? TBreakMode(mode) : TBreakMode::BmVH);
}

void TFrmBreakToolBar::SetBreakMode(TBreakMode AValue)
{
    // BmCancel has no checkable button, so it leaves the pressed one as it is.
    if (AValue == TBreakMode::BmVH)
        Btn_HV->setChecked(true);
    else if (AValue == TBreakMode::BmH)
        Btn_H->setChecked(true);
    else if (AValue == TBreakMode::BmV)
        Btn_V->setChecked(true);
}

void TFrmBreakToolBar::paintEvent(QPaintEvent*)
{
    PaintBarBack(this);
}

// ---- the tool ----

TImageCropManager* TImageCropManager::I(QWidget* AOwner)
{
    // A reference, so the assignment below fills the shared pointer itself. Without an owner the
    // call only looks up the tool and can return null; once a tool exists, the owner passed is
    // ignored.
    QPointer<TImageCropManager>& manager = TheManager();
    if (!manager && AOwner)
        manager = new TImageCropManager(AOwner);
    return manager;
}

TImageCropManager::TImageCropManager(QWidget* AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("ImageCropManager"));
    // A manager built directly, not through I(), becomes the shared one only if there is none yet.
    if (!TheManager())
        TheManager() = this;
    FCropLayer = new TCropFrame(AOwner);
    // Both bars are children of the frame: they are hidden along with it and are placed in its
    // coordinates.
    FCropBar = new TFrmCropToolbar(FCropLayer);
    FBreakBar = new TFrmBreakToolBar(FCropLayer);
    connect(FCropLayer, &TCropFrame::KeyPressed, this, [this](QKeyEvent* e) { OnCropLayerKeyDown(e); });
    connect(FCropLayer, &TCropFrame::KeyReleased, this, [this](QKeyEvent* e) { OnCropLayerKeyUp(e); });
    connect(FCropLayer, &TCropFrame::WheelTurned, this, [this](QWheelEvent* e) { OnCropLayerMouseWheel(e); });
    connect(FCropLayer, &TCropFrame::MouseMoved, this, [this](QMouseEvent* e) { OnCropLayerMouseMove(e); });
    connect(FCropLayer, &TCropFrame::MouseReleased, this, [this](QMouseEvent* e) { OnCropLayerMouseUp(e); });
    // While the tool runs, a new frame size starts the crop rectangle afresh at the picture's top
    // left, in the remembered size, instead of keeping the user's rectangle.
    connect(FCropLayer, &TCropFrame::Resized, this, [this] {
        if (FIsRuning)
            UpdateLayout(true);
    });
    connect(FCropLayer, &TCropFrame::CropEnded, this, [this](const QRectF& r, bool s) { DoEndCrop(r, s); });
    connect(FCropLayer, &TCropFrame::BreakEnded, this,
            [this](const QPointF& p, TBreakMode m, bool s) { DoEndBreak(p, m, s); });
    FCropBar->OnChangeCropMode = [this](TCropMode m) { OnCropModeChanged(m); };
    FBreakBar->OnChangeBreakMode = [this](TBreakMode m) { OnBreakModeChanged(m); };
    // The frame covers the whole window, also after it was resized.
    if (AOwner)
        AOwner->installEventFilter(this);
}

TImageCropManager::~TImageCropManager()
{
    // Only the shared manager clears the pointer, so destroying another one leaves the shared tool
    // reachable.
    if (TheManager() == this)
        TheManager() = nullptr;
}

bool TImageCropManager::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The filter sits on the owner window and only follows its size; the event then goes on to the
    // window as usual.
    if (AEvent->type() == QEvent::Resize && AWatched == FCropLayer->parentWidget())
        FCropLayer->setGeometry(FCropLayer->parentWidget()->rect());
    return QObject::eventFilter(AWatched, AEvent);
}

TWireComponent* TImageCropManager::Master() const
{
    return FMaster.data();
}

ICropImage* TImageCropManager::Image() const
{
    // The image interface is reached by a cast across from the component, so the result is null
    // both without a master and for a component that is no image.
    return FMaster ? dynamic_cast<ICropImage*>(FMaster.data()) : nullptr;
}

TWirePageWorker* TImageCropManager::Worker() const
{
    // The worker is looked up anew each time. It turns null as soon as the image is deleted, so
    // handlers that can run late must test it.
    return FMaster ? dynamic_cast<TWirePageWorker*>(FMaster->PageLayer()) : nullptr;
}

void TImageCropManager::StartCrop(TWireComponent* ACom)
{
    // A null component fails the first cast, so its page layer is not asked for. Starting while
    // the tool already runs just swaps the master, without a call of OnFinish.
    if (dynamic_cast<ICropImage*>(ACom) && dynamic_cast<TWirePageWorker*>(ACom->PageLayer())) {
        FMaster = ACom;
        DoStart(TCropType::ctCrop);
    } else {
        Finish();
    }
}

void TImageCropManager::StartBreak(TWireComponent* ACom)
{
    if (dynamic_cast<ICropImage*>(ACom) && dynamic_cast<TWirePageWorker*>(ACom->PageLayer())) {
        // The master is set before DoStart, which reads its group and lays the frame out over it.
        FMaster = ACom;
        DoStart(TCropType::ctBreak);
    } else {
        Finish();
    }
}

void TImageCropManager::DoStart(TCropType AType)
{
    TLogger::GetInstance()->Trace(QStringLiteral("DoStart ") + QLatin1String(CropTypeName(AType)));
    try {
        FOffset = QPointF(0, 0);
        FCropBar->setVisible(AType == TCropType::ctCrop);
        FBreakBar->setVisible(AType == TCropType::ctBreak);
        if (AType == TCropType::ctBreak) {
            // The frame and the bar each hold the mode, so both are set, or the pressed button
            // would not match the cut.
            FCropLayer->SetBreakMode(TBreakMode::BmVH);
            FBreakBar->SetBreakMode(TBreakMode::BmVH);
        }
        if (QWidget* owner = FCropLayer->parentWidget())
            FCropLayer->setGeometry(owner->rect());
        FCropLayer->show();
        FCropLayer->raise();
        // Key events go to the widget with the focus, and the tool hears its keys only through the
        // frame.
        FCropLayer->setFocus(Qt::OtherFocusReason);
        FCropLayer->SetCropType(AType);
        // Type and running flag must both be set before UpdateLayout: it returns at once when the
        // tool is not running, and the type decides which bar it places.
        FIsRuning = true;
        // The selection is cleared for the time of the tool; a cancel selects the image again
        // through SelectMasterAlone.
        if (TWireGroup* parent = FMaster->ParentGroup())
            parent->SelNone(true);
        UpdateLayout(true);
        FCropLayer->SetIsSuspended(false);
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("DoStart error ") + QString::fromUtf8(e.what()));
        Finish();
    }
}

QPointF TImageCropManager::FrameToImage(const QPointF& APoint) const
{
    // Neither the worker nor the master is tested here, so callers must know that Worker() is not
    // null. The point goes from the frame over global coordinates to the viewport, then to the
    // scene and into the image, which takes scrolling and zoom into account.
    TWirePageWorker* worker = Worker();
    QWidget* vp = worker->ScrollArea()->viewport();
    const QPointF view = vp->mapFromGlobal(FCropLayer->mapToGlobal(APoint));
    return FMaster->mapFromScene(worker->ScrollArea()->ViewToScene(view));
}

QPointF TImageCropManager::ImageToFrame(const QPointF& APoint) const
{
    TWirePageWorker* worker = Worker();
    QWidget* vp = worker->ScrollArea()->viewport();
    // The exact way back of FrameToImage, with the steps in reverse order and the same
    // precondition.
    const QPointF view = worker->ScrollArea()->SceneToView(FMaster->mapToScene(APoint));
    return FCropLayer->mapFromGlobal(vp->mapToGlobal(view));
}

QRectF TImageCropManager::ViewportInFrame() const
{
    QWidget* vp = Worker()->ScrollArea()->viewport();
    return QRectF(FCropLayer->mapFromGlobal(vp->mapToGlobal(QPointF(0, 0))), QSizeF(vp->size()));
}

QRectF TImageCropManager::ImageInFrame() const
{
    const QRectF own = FMaster->LocalRect();
    // Mapping both corners brings the zoom into the size, so the rectangle is in frame pixels and
    // not in image units.
    return QRectF(ImageToFrame(own.topLeft()), ImageToFrame(own.bottomRight())).normalized();
}

void TImageCropManager::UpdateLayout(bool AInit)
{
    if (!FIsRuning || !Worker())
        return;
    const float s = Worker()->ScaleValue();
    // Read before SetScaleValue overwrites it; the ratio of new to old scale is needed below.
    const float previous = FCropLayer->ScaleValue();
    const QRectF activity = ViewportInFrame();
    const QRectF bitmap = ImageInFrame().adjusted(1, 1, -1, -1);
    FCropLayer->SetScaleValue(s);
    FCropLayer->SetActivityRect(activity);
    FCropLayer->SetBitmapRect(bitmap);
    QWidget* bar = FCropLayer->CropType() == TCropType::ctCrop ? static_cast<QWidget*>(FCropBar) : FBreakBar;
    bar->move(int(activity.right() - bar->width() - kBarMargin), int(activity.top() + kBarMargin));
    bar->raise();
    // A slice has no crop rectangle. Its point is only handed to the frame again, now that the
    // scale and the rectangles are new.
    if (FCropLayer->CropType() != TCropType::ctCrop) {
        FCropLayer->SetBreakPoint(FCropLayer->BreakPoint());
        return;
    }
    QRectF rect;
    if (AInit) {
        const QSize last = GetAppOption()->CropSize;
        const double w = std::min(bitmap.width(), double(last.width()));
        const double h = std::min(bitmap.height(), double(last.height()));
        rect = QRectF(ImageToFrame(QPointF(0, 0)), QSizeF(w * s, h * s));
        // What shows is what a confirmation cuts: zoomed in, the first rectangle would
        // reach beyond the picture.
        rect = TCropFrame::FittedRect(rect, ImageInFrame());
    } else {
        // A zoom from 1 to 1.5 turns a rectangle of 100 x 60 into 150 x 90. FOffset is in image
        // units, so mapping it anew keeps the rectangle on the same spot of the picture after a
        // scroll or a zoom. With no earlier scale the size stays.
        const double k = previous > 0 ? s / previous : 1;
        rect = QRectF(ImageToFrame(FOffset), FCropLayer->CropRect().size() * k);
    }
    FCropLayer->SetCropRect(rect);
}

void TImageCropManager::SelectMasterAlone()
{
    // Must run before Finish, which clears FMaster; after that it does nothing.
    if (FMaster && FMaster->ParentGroup())
        FMaster->ParentGroup()->SelOneItem(FMaster);
}

// ---- the frame's events ----

void TImageCropManager::OnCropLayerKeyDown(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Escape) {
        SelectMasterAlone();
        Finish();
        return;
    }
    TWirePageWorker* worker = Worker();
    if (AEvent->key() == Qt::Key_Space) {
        // The hand pans the page under the frame while Space is held.
        if (!AEvent->isAutoRepeat()) {
            // Held until the key comes up: OnCropLayerKeyUp lifts the suspension and ends the
            // dragging.
            FCropLayer->SetIsSuspended(true);
            if (worker && !worker->IsDragging())
                worker->SetIsDragging(true);
        }
        return;
    }
    FCropLayer->SetIsSuspended(false);
    // A rectangle moved by the keys keeps its place on the picture when the page scrolls.
    if (FIsRuning && FCropLayer->CropType() == TCropType::ctCrop && worker)
        FOffset = FrameToImage(FCropLayer->CropRect().topLeft());
}

void TImageCropManager::OnCropLayerKeyUp(QKeyEvent* AEvent)
{
    // A held key also sends repeated releases; taking one for real would end the pan while Space
    // is still down.
    if (AEvent->isAutoRepeat())
        return;
    FCropLayer->SetIsSuspended(false);
    if (AEvent->key() == Qt::Key_Space) {
        if (TWirePageWorker* worker = Worker())
            worker->SetIsDragging(false);
        // The page may have moved under the frame, so the rectangle is placed again from FOffset.
        UpdateLayout(false);
    }
}

void TImageCropManager::OnCropLayerMouseWheel(QWheelEvent* AEvent)
{
    if (AEvent->modifiers().testFlag(Qt::ControlModifier))
        return;
    TWirePageWorker* worker = Worker();
    if (!worker)
        return;
    QWidget* vp = worker->ScrollArea()->viewport();
    const QPointF global = FCropLayer->mapToGlobal(AEvent->position());
    // The event is built anew because its position must be in the viewport's coordinates; the
    // global position and the deltas stay the same.
    QWheelEvent scroll(vp->mapFromGlobal(global), global, AEvent->pixelDelta(), AEvent->angleDelta(),
                       AEvent->buttons(), AEvent->modifiers(), AEvent->phase(), AEvent->inverted());
    // sendEvent delivers before it returns, so the event can live on the stack and UpdateLayout
    // already sees the scrolled page.
    QApplication::sendEvent(vp, &scroll);
    UpdateLayout(false);
}

void TImageCropManager::OnCropLayerMouseMove(QMouseEvent* AEvent)
{
    if (!FIsRuning || FCropLayer->CropType() != TCropType::ctCrop || !(AEvent->buttons() & Qt::LeftButton))
        return;
    // The frame moves the rectangle after this event; its place is taken a moment later.
    QTimer::singleShot(1, this, [this] {
        // The tool may have ended since the move, so both are tested again before FrameToImage
        // relies on them.
        if (FIsRuning && Worker())
            FOffset = FrameToImage(FCropLayer->CropRect().topLeft());
    });
}

void TImageCropManager::OnCropLayerMouseUp(QMouseEvent*)
{
    if (!FIsRuning || FCropLayer->CropType() != TCropType::ctCrop)
        return;
    // Stored at each release during a crop, even if the crop is cancelled later; the next first
    // layout starts from this size.
    const QRectF r = FCropLayer->CropRect();
    GetAppOption()->CropSize = QSize(int(RoundHalfUp(r.width())), int(RoundHalfUp(r.height())));
}

void TImageCropManager::DoEndCrop(const QRectF& ARect, bool ASubmit)
{
    if (ASubmit) {
        try {
            // A std::exception is logged and stops here, so Finish below runs after a failed crop
            // too.
            DoCrop(ARect, TCropMode::CmCrop);
        } catch (const std::exception& e) {
            TLogger::GetInstance()->Error(QStringLiteral("OnEndCrop error") + QString::fromUtf8(e.what()));
        }
    } else {
        SelectMasterAlone();
    }
    Finish();
}

void TImageCropManager::OnCropModeChanged(TCropMode AMode)
{
    if (AMode != TCropMode::CmCancel) {
        try {
            // The bar's buttons carry no rectangle, so the one the frame shows at the click is
            // used.
            DoCrop(FCropLayer->CropRect(), AMode);
        } catch (const std::exception& e) {
            TLogger::GetInstance()->Error(QStringLiteral("OnCropModeChanged error") + QString::fromUtf8(e.what()));
        }
    } else {
        SelectMasterAlone();
    }
    Finish();
}

void TImageCropManager::DoEndBreak(const QPointF& APoint, TBreakMode AMode, bool ASubmit)
{
    // Whatever the slice does, the tool has ended; an error goes on to the error handler.
    struct TFinally {
        TImageCropManager* M;
        ~TFinally() { M->Finish(); }
    } finally{this};
    // FMaster is still set in both branches, because Finish runs only when the guard leaves the
    // scope.
    if (ASubmit)
        DoBreak(APoint, AMode);
    else
        SelectMasterAlone();
}

void TImageCropManager::OnBreakModeChanged(TBreakMode AMode)
{
    if (AMode == TBreakMode::BmCancel) {
        SelectMasterAlone();
        Finish();
    } else {
        FCropLayer->SetBreakMode(AMode);
        FCropLayer->setFocus(Qt::OtherFocusReason);
    }
}

// ---- the page changes ----

void TImageCropManager::DoCrop(const QRectF& ARect, TCropMode AMode)
{
    ICropImage* image = Image();
    TWirePageWorker* worker = Worker();
    TWireGroup* group = FMaster ? FMaster->ParentGroup() : nullptr;
    if (!image || !worker || !group || !image->CropSourceBitmap())
        return;
    TWireComponent* master = FMaster;
    // The old values are taken before anything changes; the undo step needs them beside the new
    // ones.
    const QString url = master->GetComponentPropValue(QStringLiteral("URL")).toString();
    const float x = master->X(), y = master->Y(), w = master->Width(), h = master->Height();
    const float s = worker->ScaleValue();
    // Only the corner is mapped; the size is divided by the zoom. At scale 2 a rectangle of 100 x
    // 60 on the frame asks for 50 x 30 units of the image.
    const QRectF asked(FrameToImage(ARect.topLeft()), QSizeF(ARect.width() / s, ARect.height() / s));
    const QRectF r = CropAreaInImage(asked, QSizeF(w, h));
    const QImage& sourceBitmap = *image->CropSourceBitmap();
    const QRect source = CropSourceRect(r, QSizeF(w, h), sourceBitmap.size());
    if (r.isEmpty() || source.isEmpty()) {
        // Nothing of the picture lies in the rectangle: the page stays as it was.
        TLogger::GetInstance()->Warn(QStringLiteral("Crop area outside the picture: nothing cut."));
        return;
    }
    const bool fh = image->CropFlipHorizontal(), fv = image->CropFlipVertical();
    // The rectangle refers to the picture as shown, the bitmap is stored unflipped. So it is
    // flipped, cut and flipped back: with a horizontal flip, the leftmost 30 of 100 shown columns
    // are the stored columns 70 to 99. The copy has its own pixels, so it does not depend on the
    // bitmap that SetCropBitmap replaces.
    const QImage part = Flipped(Flipped(sourceBitmap, fh, fv).copy(source), fh, fv);

    if (AMode == TCropMode::CmCrop) {
        // Stored first, so a failure throws while the position and size are still the old ones.
        if (!image->SetCropBitmap(part))
            throw ETavrenError(QStringLiteral("The cropped picture could not be stored."));
        // The area's corner is relative to the image: an image at X 100 cropped from 20 moves to
        // 120, and the part kept stays where the user saw it.
        master->SetPoisition(float(x + r.left()), float(y + r.top()));
        master->SetSize(r.size());
        master->update();
        ResetHotAreas(master);
        group->SelOneItem(master);
        // Cut as the user watched: one step, made again by its redo.
        auto cmd = std::make_unique<TWorkedOutPropertyCmd>();
        // Read again only after SetCropBitmap, so the step pairs the address from before the crop
        // with the one from after it.
        const QString newURL = master->GetComponentPropValue(QStringLiteral("URL")).toString();
        cmd->AddPropValue(master, QStringLiteral("URL"), url, newURL, false, false);
        cmd->AddPropValue(master, QStringLiteral("X"), x, master->X(), false, false);
        cmd->AddPropValue(master, QStringLiteral("Y"), y, master->Y(), false, false);
        cmd->AddPropValue(master, QStringLiteral("Width"), w, master->Width(), false, false);
        cmd->AddPropValue(master, QStringLiteral("Height"), h, master->Height(), false, false);
        worker->EditSession()->Replay(std::move(cmd));
        worker->SetCurrentPageModified();
        worker->NotifyPropertiesChange(master, {QStringLiteral("URL"), QStringLiteral("X"), QStringLiteral("Y"),
                                                QStringLiteral("Width"), QStringLiteral("Height")},
                                       false);
        return;
    }

    TWirePage* page = worker->CurrentPage();
    // Copy makes a component only to take it away again, so the flag is noted before the page is
    // touched and put back at the end.
    const bool modified = page && page->IsModified();
    TWireComponent* copy = group->CreateNewCom(master->TypeID(), QPointF(x + r.left(), y + r.top()), QString());
    auto* copyImage = dynamic_cast<ICropImage*>(copy);
    if (!copyImage)
        throw ETavrenError(QStringLiteral("No image could be made of the crop."));
    copyImage->TakeCropLook(image, true);
    copy->SetPoisition(float(x + r.left()), float(y + r.top()));
    copy->SetSize(r.size());
    if (!copyImage->SetCropBitmap(part)) {
        // The new component is already in the group, so it is taken out before the error goes on.
        group->DeleteCom2(copy, false, false);
        throw ETavrenError(QStringLiteral("The cropped picture could not be stored."));
    }
    copy->update();
    ResetHotAreas(copy);
    group->SelOneItem(copy);
    if (AMode == TCropMode::CmClone) {
        // The copy is made again by the add step's redo, selected as it is now.
        worker->EditSession()->AddDraft(copy);
        worker->SetCurrentPageModified();
        return;
    }
    // No component is passed: the copy is the one item selected at this point, so it has to be
    // selected before and deleted after. Nothing goes to the edit session here.
    worker->CopyComToClipboard();
    group->DeleteCom2(copy, false, false);
    group->SelNone(true);
    if (page)
        page->SetIsModified(modified);
}

void TImageCropManager::DoBreak(const QPointF& APoint, TBreakMode AMode)
{
    ICropImage* image = Image();
    TWirePageWorker* worker = Worker();
    TWireGroup* group = FMaster ? FMaster->ParentGroup() : nullptr;
    if (!image || !worker || !group)
        return;
    TWireComponent* master = FMaster;
    // Unlike DoCrop, which returns quietly, a missing picture is an error here, and DoEndBreak
    // lets it through.
    if (!image->CropSourceBitmap() || image->CropSourceBitmap()->isNull())
        throw ETavrenError(QStringLiteral("TImageCropManager.DoBreak~~~DoCloneSourceBitmap fail."));
    const bool fh = image->CropFlipHorizontal(), fv = image->CropFlipVertical();
    // The whole picture is flipped once so that the cuts fall where the user sees them; each piece
    // is flipped back on its own below.
    const QImage flipped = Flipped(*image->CropSourceBitmap(), fh, fv);
    group->SelOneItem(master);
    // This sheet is the pattern for every piece, so each starts with the image's own properties.
    QString sheet = group->GetComXmlDataSheet(master);
    group->SelNone(false);

    const QPointF at = FrameToImage(APoint);
    // Whole units, halves up: a point at 40.5 cuts at 41, so the first piece is exactly 41 wide.
    const QPoint point(int(RoundHalfUp(at.x())), int(RoundHalfUp(at.y())));
    const QSizeF size(master->Width(), master->Height());
    const TBreakMode mode = EffectiveBreakMode(AMode, point, size);
    const QList<TBreakPiece> pieces = BreakPieces(mode, point, QRectF(QPointF(master->X(), master->Y()), size),
                                                  flipped.size());
    // No cut remains at this point, for example outside the image. The page is unchanged and only
    // the selection is put back.
    if (pieces.isEmpty()) {
        group->SelOneItem(master);
        return;
    }

    TWireComList made;
    // Switched off while several components are made; both the error path and the normal path must
    // switch it on again.
    group->SetIsStopZOrdeChangedNotify(true);
    try {
        for (const TBreakPiece& p : pieces) {
            const QImage bitmap = Flipped(flipped.copy(p.Source), fh, fv);
            QString text = sheet;
            // Each piece gets a fresh copy of the sheet with new IDs, since the image and the
            // other pieces from the same sheet are on the page at the same time.
            RenewControlIDsInXML(text, -1);
            TWireComList created;
            group->CreateComItemsByXMLStr(text, &created, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmReferenceEx,
                                          false);
            auto* piece = created.isEmpty() ? nullptr : dynamic_cast<ICropImage*>(created.first());
            if (!piece)
                throw ETavrenError(QStringLiteral("A piece of the sliced image could not be made."));
            TWireComponent* com = created.first();
            piece->TakeCropLook(image, false);
            com->SetSize(p.Bounds.size());
            com->SetPoisition(float(p.Bounds.x()), float(p.Bounds.y()));
            if (!piece->SetCropBitmap(bitmap))
                throw ETavrenError(QStringLiteral("A piece of the sliced image could not be stored."));
            ResetHotAreas(com);
            made << com;
        }
    } catch (...) {
        // Nothing half done stays: the pieces made so far go, the image stays.
        for (TWireComponent* c : made)
            group->DeleteCom2(c, false, false);
        group->SetIsStopZOrdeChangedNotify(false);
        group->SelOneItem(master);
        throw;
    }
    group->SetIsStopZOrdeChangedNotify(false);
    // The pieces in, the image out, as one step: the pieces are drafts made again from their
    // sheets by the add's redo, the image goes by the delete's redo.
    auto add = std::make_unique<TAddCmd>();
    add->SetIsAutoUnGroup(false);
    for (TWireComponent* c : made)
        add->AddComponent(c, ComponentXmlText(c));
    auto gone = std::make_unique<TDeleteCmd>();
    gone->SetIsAutoUnGroup(false);
    // The image's sheet is taken while it is still on the page, for the undo to bring it back.
    gone->AddComponent(master, ComponentXmlText(master));
    // Let go before the delete step removes the image, so the tool no longer points at it.
    FMaster = nullptr;
    TEditSession* session = worker->EditSession();
    {
        // The macro lasts as long as this object, so the braces decide what belongs to the one
        // undo step: the add and the delete, but not the selection after them.
        const auto step = session->Macro();
        // The list is replaced by the one returned; from here on only these components may be
        // used, and the loop below skips null entries.
        made = session->AddDrafts(std::move(add), made);
        session->Push(std::move(gone));
    }
    group->SelNone(false);
    for (TWireComponent* c : made)
        if (c)
            group->AddComToSelItems(c);
    // The pieces are added to the selection one by one, and the change is announced once at the
    // end.
    group->NotificationComsSelecteChanged();
    worker->UpdateSelection(true);
    worker->SetCurrentPageModified();
}

void TImageCropManager::Finish()
{
    FCropLayer->unsetCursor();
    FCropLayer->hide();
    FMaster = nullptr;
    // The flag is cleared before the callback, so OnFinish sees the tool as ended and a second
    // Finish does not call it again. A Finish without a running tool, as from StartCrop on
    // something that is no image, stays silent.
    const bool wasRunning = FIsRuning;
    FIsRuning = false;
    FCropLayer->SetIsSuspended(false);
    if (wasRunning && OnFinish)
        OnFinish();
}
