/*
 * Surrounds a view rectangle on the canvas with two scroll bars and four shrink and expand
 * buttons, and paints the button glyphs, a size label and room marks around them. The bars and
 * buttons are children of the host widget, not of the controller, and their input comes back
 * through the event filter. Bar moves go out as signals; a held button changes the content size
 * step by step through the ApplyContentSize callback. View rectangle, content size and scale
 * together decide ranges and label, so each setter recomputes what depends on it.
 */
#include "editor/canvas/UScrollViewController.h"

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/URootUI.h"
#include "Libs/KvComs/UWireHints.h"
#include "PCommon/Language/UMessageID.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr TAlphaColor kCtrlBoxColor = 0xFFDDDDDD;
constexpr TAlphaColor kCtrlGlyphColor = 0xFF444444;
constexpr TAlphaColor kCtrlBarRoomColor = 0xAAFFFFFF;
constexpr TAlphaColor kCtrlBarRoomLine = 0xAAFF0000;
// Milliseconds: a held button waits 300 after its first step, then repeats every 5 until it is let
// go.
constexpr int kCtrlFirstRepeat = 300;
constexpr int kCtrlRepeat = 5;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int CtrlRound(double AValue) { return int(std::nearbyint(AValue)); }

// The box is the cell less 1 on each side. The horizontal stroke alone reads as minus; APlus adds
// the vertical one.
void DrawCtrlBox(QPainter& APainter, const QRectF& ACell, bool APlus)
{
    const QRectF box = ACell.adjusted(1, 1, -1, -1);
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(QColor::fromRgba(kCtrlBoxColor));
    APainter.drawRoundedRect(box, 2, 2);
    APainter.setBrush(QColor::fromRgba(kCtrlGlyphColor));
    APainter.drawRect(QRectF(box.left() + 2, box.center().y() - 1, box.width() - 4, 2));
    if (APlus)
        APainter.drawRect(QRectF(box.center().x() - 1, box.top() + 2, 2, box.height() - 4));
}
} // namespace

// The mouse transparency set here would also cover child widgets, so the bars and buttons are
// parented to the host to stay clickable. Everything starts hidden until SetShown(true).
TScrollViewController::TScrollViewController(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("ScrollViewController"));
    // Only the bars and buttons take the pointer; the canvas gets everything else.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    QWidget* host = Host();
    FHScrollBar = new QScrollBar(Qt::Horizontal, host);
    FVScrollBar = new QScrollBar(Qt::Vertical, host);
    FHScrollBar->setObjectName(QStringLiteral("ScrollViewControllerHBar"));
    FVScrollBar->setObjectName(QStringLiteral("ScrollViewControllerVBar"));
    for (QScrollBar* bar : {FHScrollBar.data(), FVScrollBar.data()}) {
        bar->setRange(0, 100);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->installEventFilter(this);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, [this] { BarChanged(); });
        // Qt raises actionTriggered before the bar takes its new value, so BarBefore still reports
        // the position the scroll starts from. Setting the value in code does not raise it, which
        // is why BarWheel calls BarBefore itself.
        connect(bar, &QScrollBar::actionTriggered, this, [this] { BarBefore(); });
        connect(bar, &QScrollBar::sliderPressed, this, [this] { BarBefore(); });
    }
    FLeftBtn = MakeButton(msgComScrollViewShrink);
    FTopBtn = MakeButton(msgComScrollViewShrink);
    FRightBtn = MakeButton(msgComScrollViewExpand);
    FBottomBtn = MakeButton(msgComScrollViewExpand);
    FLeftBtn->setObjectName(QStringLiteral("ScrollViewControllerLeftBtn"));
    FTopBtn->setObjectName(QStringLiteral("ScrollViewControllerTopBtn"));
    FRightBtn->setObjectName(QStringLiteral("ScrollViewControllerRightBtn"));
    FBottomBtn->setObjectName(QStringLiteral("ScrollViewControllerBottomBtn"));
    // The controller covers the host from its origin, so the bars' geometry, given in host
    // coordinates, can be used unchanged when painting.
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
    hide();
}

TScrollViewController::~TScrollViewController()
{
    StopTimer();
    // The bars and buttons are widgets of the viewport: they go with the controller. A widget
    // being destroyed still sends events (hide, focus, destroy) while it is no longer whole:
    // the filter lets go of each before it goes.
    if (QWidget* host = Host())
        host->removeEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{FHScrollBar, FVScrollBar, FLeftBtn, FRightBtn, FTopBtn, FBottomBtn})
        if (w) {
            w->removeEventFilter(this);
            delete w;
        }
}

QWidget* TScrollViewController::Host() const
{
    return parentWidget();
}

// The background is fully transparent because paintEvent draws the box and glyph on the controller
// underneath. Strong focus lets the button get key events while held, which the event filter needs
// to follow Ctrl.
TKVSpeedButton* TScrollViewController::MakeButton(int AHint)
{
    auto* b = new TKVSpeedButton(Host());
    b->resize(kButtonSize, kButtonSize);
    b->SetBackgroundColor(0);
    b->setFocusPolicy(Qt::StrongFocus);
    b->installEventFilter(this);
    b->hide();
    HintManager()->SetHint(b, MessageTexts[TWireMessageID(AHint)]);
    return b;
}

// ---- settings ----

void TScrollViewController::SetBoundRect(const QRectF& AValue)
{
    FBoundRect = AValue;
    QWidget* host = Host();
    const double parentW = host ? host->width() : width();
    const double parentH = host ? host->height() : height();
    QRectF v(AValue.right(), AValue.top() + kBarSize, kBarSize, std::max(0.0, AValue.height() - 2 * kBarSize));
    QRectF h(AValue.left() + kBarSize, AValue.bottom(), std::max(0.0, AValue.width() - 2 * kBarSize), kBarSize);
    // At the canvas's bottom or right edge the bar goes to the other side of the view.
    if (AValue.bottom() >= parentH - kBarSize)
        h.moveTop(AValue.top() - kBarSize);
    if (AValue.right() >= parentW - kBarSize)
        v.moveLeft(AValue.left() - kBarSize);
    // A new range can push a bar's value down and so raise valueChanged. The flag makes BarChanged
    // ignore that, so a change of layout is not announced as a scroll.
    FSetting = true;
    FVScrollBar->setGeometry(v.toRect());
    FHScrollBar->setGeometry(h.toRect());
    // The window the bars show is the view itself: the rectangle is the view shrunk by 1.
    FVScrollBar->setPageStep(std::max(1, CtrlRound(AValue.height() + 2)));
    FHScrollBar->setPageStep(std::max(1, CtrlRound(AValue.width() + 2)));
    // The range ends where the last page meets the content's end: a rectangle 598 high gives a
    // page step of 600, and content 1000 high then gives a maximum of 400. Content that fits gives
    // 0.
    FVScrollBar->setMaximum(std::max(0, CtrlRound(FContentSize.height()) - FVScrollBar->pageStep()));
    FHScrollBar->setMaximum(std::max(0, CtrlRound(FContentSize.width()) - FHScrollBar->pageStep()));
    FSetting = false;
    PlaceButtons();
    update();
}

// Uses the page steps left by SetBoundRect, which in turn uses the size kept here, so the two may
// be called in either order.
void TScrollViewController::SetContentSize(const QSizeF& AValue)
{
    FContentSize = AValue;
    FSetting = true;
    FHScrollBar->setMaximum(std::max(0, CtrlRound(AValue.width()) - FHScrollBar->pageStep()));
    FVScrollBar->setMaximum(std::max(0, CtrlRound(AValue.height()) - FVScrollBar->pageStep()));
    FSetting = false;
    UpdateInfo();
    PlaceButtons();
    update();
}

// Zero and negative scales become 1, since UpdateInfo divides by this value.
void TScrollViewController::SetScaleValue(float AValue)
{
    FScaleValue = AValue > 0 ? AValue : 1;
    UpdateInfo();
    update();
}

// A bar switched off counts as scrolled to 0, though the bar itself keeps its value and shows it
// again once switched on.
float TScrollViewController::HScrollValue() const
{
    return FIsShowHScrollBar ? float(FHScrollBar->value()) : 0;
}

// The bar limits the value to its range, and a real change runs BarChanged just as a user's scroll
// does.
void TScrollViewController::SetHScrollValue(float AValue)
{
    FHScrollBar->setValue(CtrlRound(AValue));
}

float TScrollViewController::VScrollValue() const
{
    return FIsShowVScrollBar ? float(FVScrollBar->value()) : 0;
}

void TScrollViewController::SetVScrollValue(float AValue)
{
    FVScrollBar->setValue(CtrlRound(AValue));
}

void TScrollViewController::SetIsShowHScrollBar(bool AValue)
{
    FIsShowHScrollBar = AValue;
    PlaceButtons();
}

void TScrollViewController::SetIsShowVScrollBar(bool AValue)
{
    FIsShowVScrollBar = AValue;
    PlaceButtons();
}

// Hiding first ends a running press, so its timer stops and ContentSizingEnded still goes out.
// PlaceButtons must come last: it reads the new hidden state and lifts the bars and buttons back
// above the controller just raised.
void TScrollViewController::SetShown(bool AValue)
{
    if (!AValue)
        StopPress();
    setVisible(AValue);
    if (AValue)
        raise();
    PlaceButtons();
}

// Dividing by the scale turns canvas size into page units: 750 wide at scale 0.5 is shown as 1500.
void TScrollViewController::UpdateInfo()
{
    FInfo = QStringLiteral("w : %1  h : %2")
                .arg(CtrlRound(FContentSize.width() / FScaleValue))
                .arg(CtrlRound(FContentSize.height() / FScaleValue));
}

void TScrollViewController::PlaceButtons()
{
    // isHidden tells whether the controller itself was hidden, whatever the state of its parents,
    // so the bars get the right state even while the host is not yet on screen.
    const bool h = !isHidden() && FIsShowHScrollBar;
    const bool v = !isHidden() && FIsShowVScrollBar;
    FHScrollBar->setVisible(h);
    FVScrollBar->setVisible(v);
    FLeftBtn->setVisible(h);
    FRightBtn->setVisible(h);
    FTopBtn->setVisible(v);
    FBottomBtn->setVisible(v);
    const QRect hb = FHScrollBar->geometry();
    const QRect vb = FVScrollBar->geometry();
    FLeftBtn->move(hb.x() - kBarSize, hb.y());
    FRightBtn->move(hb.x() + hb.width(), hb.y());
    FTopBtn->move(vb.x(), vb.y() - kBarSize);
    FBottomBtn->move(vb.x(), vb.y() + vb.height());
    for (QWidget* w : std::initializer_list<QWidget*>{FHScrollBar, FVScrollBar, FLeftBtn, FRightBtn, FTopBtn, FBottomBtn})
        if (w->isVisible())
            w->raise();
}

// ---- the bars ----

void TScrollViewController::BarChanged()
{
    if (FSetting)
        return;
    const float h = float(CtrlRound(HScrollValue()));
    const float v = float(CtrlRound(VScrollValue()));
    emit Scrolled(this, h, v, FOldHScrollValue, FOldVScrollValue);
    FOldHScrollValue = h;
    FOldVScrollValue = v;
    update();
}

void TScrollViewController::BarBefore()
{
    emit ScrollStarting(this, float(CtrlRound(HScrollValue())), float(CtrlRound(VScrollValue())), 0, 0);
}

// Shift picks the horizontal bar and Ctrl the full delta. A delta of 120 moves the value from 100
// to 64 without Ctrl (120 * 0.3 = 36) and to 0 with it. A delta of 1 without Ctrl rounds back to
// the same value, so nothing moves.
void TScrollViewController::BarWheel(int ADelta, Qt::KeyboardModifiers AModifiers)
{
    // The canvas does not scroll as well.
    if (TFormUIManager* ui = (RootUI(), TRootUI::Manager()))
        ui->StopMainMouseWheel = true;
    const double step = AModifiers.testFlag(Qt::ControlModifier) ? ADelta : ADelta * 0.3;
    QScrollBar* bar = AModifiers.testFlag(Qt::ShiftModifier) ? FHScrollBar.data() : FVScrollBar.data();
    BarBefore();
    bar->setValue(std::clamp(CtrlRound(bar->value() - step), 0, bar->maximum()));
}

// ---- shorten and lengthen ----

void TScrollViewController::ButtonDown(TKVSpeedButton* AButton, Qt::MouseButton AMouse,
                                       Qt::KeyboardModifiers AModifiers)
{
    FPress = true;
    StopTimer();
    if (AMouse != Qt::LeftButton) {
        FPress = false;
        return;
    }
    AButton->setFocus();
    FStep = AModifiers.testFlag(Qt::ControlModifier) ? 10 : 1;
    FScrollDirection = (AButton == FLeftBtn || AButton == FTopBtn) ? -1 : 1;
    FDelay = kCtrlFirstRepeat;
    FSized = false;
    ChangeContent(AButton == FLeftBtn || AButton == FRightBtn);
}

// Makes one step along one axis and arms the next while the press lasts.
void TScrollViewController::ChangeContent(bool AHorizontal)
{
    if (!FPress)
        return;
    QSizeF size = FContentSize;
    const int a = FScrollDirection * FStep;
    if (AHorizontal)
        size.setWidth(size.width() + a);
    else
        size.setHeight(size.height() + a);
    // Never beyond 6,000 page units, never smaller than the view.
    const double maxSide = kMaxContentSide * FScaleValue;
    // The view's size is applied last and so wins over the upper limit. With a view 800 wide and
    // content 800 wide, a shrink step gives 799 and is brought back to 800.
    size.setWidth(std::max(std::min(size.width(), maxSide), FBoundRect.width()));
    size.setHeight(std::max(std::min(size.height(), maxSide), FBoundRect.height()));
    // The callback's answer, not the size asked for, becomes the content size. This must precede
    // the scroll below: with value and maximum both at 400, a step of 10 first raises the maximum
    // to 410, and only then can the value follow.
    if (ApplyContentSize)
        SetContentSize(ApplyContentSize(size));
    FSized = true;
    // The end that grows or shrinks stays in view.
    if (AHorizontal)
        SetHScrollValue(HScrollValue() + a);
    else
        SetVScrollValue(VScrollValue() + a);
    update();
    // The callback and the scroll signal run outside code that may end the press, for instance by
    // hiding the controller; the timer must not be armed after that.
    if (!FPress)
        return;
    if (!FAutoTimer) {
        FAutoTimer = new QTimer(this);
        FAutoTimer->setSingleShot(true);
    }
    // The handler holds the axis of this press, so the old one is dropped before the new one is
    // connected. Otherwise handlers would pile up and one timeout would make several steps.
    FAutoTimer->disconnect(this);
    connect(FAutoTimer, &QTimer::timeout, this, [this, AHorizontal] {
        if (!FPress)
            return;
        FDelay = kCtrlRepeat;
        ChangeContent(AHorizontal);
    });
    FAutoTimer->setInterval(FDelay);
    FAutoTimer->start();
}

void TScrollViewController::StopTimer()
{
    if (FAutoTimer)
        FAutoTimer->stop();
}

// ContentSizingEnded is sent if the press made at least one step. The flags are cleared before the
// signal, so a Leave after the release, or a receiver that calls back, does not send it twice.
void TScrollViewController::StopPress()
{
    const bool sized = FPress && FSized;
    FPress = false;
    FSized = false;
    StopTimer();
    if (sized)
        emit ContentSizingEnded(this);
}

bool TScrollViewController::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == Host()) {
        if (AEvent->type() == QEvent::Resize)
            setGeometry(Host()->rect());
        return false;
    }
    // Only a whole bar is compared with the bars held: a bar in its destructor is no longer
    // one, and reaching it through its typed guard would be a cast to what it no longer is.
    if (qobject_cast<QScrollBar*>(AWatched)) {
        if (AWatched != FHScrollBar && AWatched != FVScrollBar)
            return QWidget::eventFilter(AWatched, AEvent);
        if (AEvent->type() == QEvent::Wheel) {
            auto* e = static_cast<QWheelEvent*>(AEvent);
            const QPoint d = e->angleDelta();
            // Sideways wheels deliver their delta in x with y at 0. Taking the event keeps the
            // bar's own wheel handling from moving it a second time.
            BarWheel(d.y() != 0 ? d.y() : d.x(), e->modifiers());
            e->accept();
            return true;
        }
        return false;
    }
    auto* button = qobject_cast<TKVSpeedButton*>(AWatched);
    if (!button || (button != FLeftBtn && button != FRightBtn && button != FTopBtn && button != FBottomBtn))
        return QWidget::eventFilter(AWatched, AEvent);
    // The buttons' presses are the controller's alone: none reaches the canvas under them.
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(AEvent);
        ButtonDown(button, e->button(), e->modifiers());
        e->accept();
        return true;
    }
    case QEvent::MouseButtonRelease:
        StopPress();
        update();
        AEvent->accept();
        return true;
    case QEvent::Leave:
        StopPress();
        break;
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(AEvent);
        // For the Ctrl key's own events the modifier state can lag behind, so the key is tested
        // too. The new step counts from the next repeat, letting a held button switch between 1
        // and 10.
        FStep = e->modifiers().testFlag(Qt::ControlModifier) || e->key() == Qt::Key_Control ? 10 : 1;
        break;
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(AEvent);
        if (!e->modifiers().testFlag(Qt::ControlModifier) || e->key() == Qt::Key_Control)
            FStep = 1;
        break;
    }
    default:
        break;
    }
    return false;
}

// ---- painting ----

void TScrollViewController::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const bool h = FIsShowHScrollBar && FHScrollBar->isVisible();
    const bool v = FIsShowVScrollBar && FVScrollBar->isVisible();
    if (h) {
        const QRectF bar = FHScrollBar->geometry();
        DrawCtrlBox(p, QRectF(bar.left() - kBarSize, bar.top(), kBarSize, kBarSize), false);
        DrawCtrlBox(p, QRectF(bar.right() + 1, bar.top(), kBarSize, kBarSize), true);
    }
    if (v) {
        const QRectF bar = FVScrollBar->geometry();
        DrawCtrlBox(p, QRectF(bar.left(), bar.top() - kBarSize, kBarSize, kBarSize), false);
        DrawCtrlBox(p, QRectF(bar.left(), bar.bottom() + 1, kBarSize, kBarSize), true);
    }
    if (h || v) {
        QFont font = p.font();
        font.setPixelSize(12);
        p.setFont(font);
        // The label sits above the view's top left corner, shifted by 5 to leave room for its
        // backing. With a view top of 10 and text 15 high its top would be at -10, off the canvas,
        // so it moves below the horizontal bar.
        const QSizeF textSize = QFontMetricsF(font).size(Qt::TextSingleLine, FInfo);
        const QRectF hbar = FHScrollBar->geometry();
        QRectF r(QPointF(FBoundRect.left(), FBoundRect.top() - textSize.height()), textSize);
        // With the bar moved above the view, the text goes above the bar.
        if (FBoundRect.top() > hbar.top())
            r.moveTopLeft(QPointF(FBoundRect.left(), hbar.top() - hbar.height()));
        r.translate(5, -5);
        if (r.top() < 0)
            r.moveTopLeft(QPointF(FBoundRect.left(), hbar.top() + hbar.height() + 5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 102));
        p.drawRect(r.adjusted(-5, -5, 5, 5));
        p.setPen(QColor(Qt::black));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FInfo);
    }
    // Web and desktop pages: where the view's own bars will take room.
    if (FProjectPlatform >= TWirePlatform::WtWeb) {
        const double s = kBarSize * FScaleValue;
        const bool wider = FContentSize.width() > FBoundRect.width();
        const bool taller = FContentSize.height() > FBoundRect.height();
        p.setRenderHint(QPainter::Antialiasing, false);
        if (wider || taller)
            p.fillRect(QRectF(FBoundRect.right() - s, FBoundRect.bottom() - s, s, s), QColor::fromRgba(kCtrlBarRoomColor));
        QPen dash(QColor::fromRgba(kCtrlBarRoomLine), 1, Qt::DashLine);
        // The half pixel inset keeps the 1 wide outline within the view's rectangle.
        const QRectF inner = FBoundRect.adjusted(0.5, 0.5, -0.5, -0.5);
        // When both strips are drawn, each stops short of the corner square filled above: the
        // colour is translucent, and a second coat would make the corner denser.
        const bool vStrip = v && taller;
        if (vStrip) {
            QRectF strip(inner.right() - s, inner.top(), s, inner.height());
            if (wider && h)
                strip.setBottom(strip.bottom() - s);
            p.fillRect(strip, QColor::fromRgba(kCtrlBarRoomColor));
            p.setPen(dash);
            p.setBrush(Qt::NoBrush);
            p.drawRect(strip);
        }
        if (h && wider) {
            QRectF strip(inner.left(), inner.bottom() - s, inner.width(), s);
            if (vStrip)
                strip.setRight(strip.right() - s);
            p.fillRect(strip, QColor::fromRgba(kCtrlBarRoomColor));
            p.setPen(dash);
            p.setBrush(Qt::NoBrush);
            p.drawRect(strip);
        }
    }
}

#include "moc_UScrollViewController.cpp"
