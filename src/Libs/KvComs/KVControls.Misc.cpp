// Link label, line, progress bar and icon button.
#include "Libs/KvComs/KVControls.h"

#include <QDialog>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

#include "Libs/KvLib/UGlobalTypes.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "Tavren/Tavren.SystemUtils.h"

// ---------------------------------------------------------------- label

TKvlabel::TKvlabel(QWidget* AParent) : QLabel(AParent)
{
    setAttribute(Qt::WA_Hover);
    // The palette colour at construction is the resting colour that RefreshLook goes back to.
    FFontNormalColor = FromQColor(palette().color(QPalette::WindowText));
    FFontColor = FFontNormalColor;
}

// Sets the colour shown now through the palette entry that QLabel draws its text with. The resting
// colour in FFontNormalColor stays untouched, so a hover can be undone.
void TKvlabel::ApplyFontColor(TAlphaColor AColor)
{
    FFontColor = AColor;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, ToQColor(AColor));
    setPalette(pal);
}

void TKvlabel::SetIsLink(bool AValue) { FIsLink = AValue; RefreshLook(); }
void TKvlabel::SetIsUnderLine(bool AValue) { FIsUnderLine = AValue; RefreshLook(); }
void TKvlabel::SetIsUnderLineAlways(bool AValue) { FIsUnderLineAlways = AValue; RefreshLook(); }
void TKvlabel::SetIsShowLinkColor(bool AValue) { FIsShowLinkColor = AValue; RefreshLook(); }

void TKvlabel::SetFontNormalColor(TAlphaColor AValue)
{
    FFontNormalColor = AValue;
    ApplyFontColor(AValue);
}

// Derives font and colour from the flags and the hover state, so each setter and hover event can
// simply call it. An always-underlined link is underlined at rest too, but the link colour needs
// the hover.
void TKvlabel::RefreshLook()
{
    QFont f = font();
    if (FIsLink && (FIsUnderLineAlways || FIsHovered)) {
        if (FIsUnderLine) {
            f.setUnderline(true);
            setFont(f);
        }
        if (FIsShowLinkColor && FIsHovered) {
            ApplyFontColor(FLinkColor);
            // Leaves before the last line, which would put the normal colour back.
            return;
        }
    } else {
        f.setUnderline(false);
        setFont(f);
    }
    ApplyFontColor(FFontNormalColor);
}

void TKvlabel::enterEvent(QEnterEvent* AEvent)
{
    QLabel::enterEvent(AEvent);
    // The flag has to be set before RefreshLook reads it.
    FIsHovered = true;
    if (FIsLink)
        setCursor(Qt::PointingHandCursor);
    RefreshLook();
}

void TKvlabel::leaveEvent(QEvent* AEvent)
{
    QLabel::leaveEvent(AEvent);
    FIsHovered = false;
    unsetCursor();
    RefreshLook();
}

// ---------------------------------------------------------------- line

TKvLine::TKvLine(QWidget* AParent) : QWidget(AParent), FStroke(Qt::black, 1) {}

void TKvLine::SetLineType(TLineType AValue)
{
    if (AValue == FLineType)
        return;
    FLineType = AValue;
    update();
}

QLineF TKvLine::LineSegment() const
{
    // The shape's rectangle: the local one inset by half the stroke.
    const double h = FStroke.widthF() / 2;
    const QRectF r = QRectF(rect()).adjusted(h, h, -h, -h);
    switch (FLineType) {
    case TLineType::Top:
        return QLineF(r.left(), r.top(), r.right(), r.top());
    case TLineType::Left:
        return QLineF(r.left(), r.top(), r.left(), r.bottom());
    default:
        return QLineF(r.left(), r.top(), r.right(), r.bottom());
    }
}

void TKvLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(FStroke);
    p.drawLine(LineSegment());
}

// ---------------------------------------------------------------- progress bar

TKvProgressBar::TKvProgressBar(QWidget* AParent) : QWidget(AParent)
{
    resize(100, 20);
    Clamp();
    Relayout();
}

// The order matters in these three setters: Relayout derives bar width and caption from the value,
// so Clamp must have limited it first.
void TKvProgressBar::SetValue(float AValue) { FValue = AValue; Clamp(); Relayout(); }
void TKvProgressBar::SetMinValue(float AValue) { FMinValue = AValue; Clamp(); Relayout(); }
void TKvProgressBar::SetMaxValue(float AValue) { FMaxValue = AValue; Clamp(); Relayout(); }

// The maximum is applied last and wins if the limits cross: value 5 with minimum 10 and maximum 8
// ends as 8. Change goes out on each call, even when the value stays the same.
void TKvProgressBar::Clamp()
{
    FValue = std::max(FValue, FMinValue);
    FValue = std::min(FValue, FMaxValue);
    Q_EMIT Change(this);
}

QString TKvProgressBar::CaptionFor(double AValue, double AMaxValue)
{
    // The share is taken of the maximum alone; the minimum plays no part. A maximum of 0 or less
    // gives 0 and avoids the division.
    const double p = AMaxValue > 0 ? AValue / AMaxValue * 100 : 0;
    QString pattern = p < 10 ? QStringLiteral("#") : QStringLiteral("##");
    // Decimals are asked for when the percentage is not whole: 50 of 200 is 25 and uses the short
    // pattern, 1 of 3 uses the one with two decimals.
    if (p != std::floor(p))
        pattern = p < 10 ? QStringLiteral("#.##") : QStringLiteral("##.##");
    // The patterns have no mandatory digit, so a zero may come back as empty text; it is then
    // written as 0.
    QString text = FormatFloatInv(pattern, p).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("0");
    return text + QLatin1Char('%');
}

// Computes bar width and caption once for paintEvent to use. The 2 leaves a pixel for the border
// on either side: at width 100 and a value of half the maximum, the bar is 49 of 98 wide.
void TKvProgressBar::Relayout()
{
    const int w = width() - 2;
    FBarWidth = FMaxValue <= 0 ? 0 : std::min(RoundEven(FValue / FMaxValue * w), w);
    FCaption = CaptionFor(FValue, FMaxValue);
    update();
}

void TKvProgressBar::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    Relayout();
}

void TKvProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(FTrackColorSet ? ToQColor(FTrackColor) : QColor(Qt::white));
    p.setPen(FBorderVisible ? QPen(ToQColor(FBorderColor), 1) : QPen(Qt::NoPen));
    p.drawRect(track);
    // Painted after the track and inset by 1, so the bar covers the background but not the border.
    if (FBarWidth > 0)
        p.fillRect(QRectF(1, 1, FBarWidth, height() - 2), ToQColor(FProgressColor));
    if (FShowValue) {
        QFont f = font();
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(ToQColor(FValueColor));
        p.drawText(rect(), Qt::AlignCenter, FCaption);
    }
}

// ---------------------------------------------------------------- icon button

TKvIconButton::TKvIconButton(QWidget* AParent) : QWidget(AParent), FStroke(Qt::black, 1)
{
    setAttribute(Qt::WA_Hover);
    // Lets the button take focus by Tab as well as by click, which keyPressEvent and the focus
    // fade depend on.
    setFocusPolicy(Qt::StrongFocus);
    FTextFont = font();
    FTextFont.setPixelSize(12);
    FAnimate = new QVariantAnimation(this);
    FAnimate->setDuration(100);
    // Each animation step becomes the current background, so paintEvent needs to know nothing
    // about the fade.
    connect(FAnimate, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        FBgColor = FromQColor(v.value<QColor>());
        update();
    });
    resize(80, 28);
}

// Keeps a deep copy, so later changes to the caller's pixels have no effect. The icon square takes
// the longer side, 24 for a 24 x 16 image, and replaces an earlier SetBitmapSize. A null image
// leaves the size alone.
void TKvIconButton::SetBitmap(const QImage& AValue)
{
    FBitmap = AValue.copy();
    if (!FBitmap.isNull())
        FBitmapSize = std::max(FBitmap.width(), FBitmap.height());
    update();
    AutoSize();
}

void TKvIconButton::SetBitmapSize(float AValue)
{
    FBitmapSize = AValue;
    update();
    AutoSize();
}

void TKvIconButton::SetText(const QString& AValue)
{
    FText = AValue;
    update();
    AutoSize();
}

void TKvIconButton::SetTextFont(const QFont& AValue)
{
    FTextFont = AValue;
    update();
    AutoSize();
}

void TKvIconButton::SetFillColor(TAlphaColor AValue)
{
    FFillColor = AValue;
    // FFillColor is the resting colour and FBgColor the one on screen; setting both shows the
    // change without a fade.
    FBgColor = AValue;
    update();
}

void TKvIconButton::SetAutoSize(bool AValue)
{
    FAutoSize = AValue;
    AutoSize();
}

void TKvIconButton::SetIconVisible(bool AValue)
{
    FIconVisible = AValue;
    update();
    AutoSize();
}

void TKvIconButton::SetIconPosition(TKvIconPostion AValue)
{
    FIconPosition = AValue;
    update();
}

// The icon is a square inside a margin of 6, centred in height. In an 80 x 28 button with a size
// of 16 it sits at x 6 on the left or 74 - 16 = 58 on the right, with y 6. A null rectangle tells
// paintEvent to draw no icon.
QRectF TKvIconButton::IconRect() const
{
    if (!FIconVisible)
        return QRectF();
    const QRectF inner = QRectF(rect()).adjusted(6, 6, -6, -6);
    const double x = FIconPosition == TKvIconPostion::ipLeft ? inner.left() : inner.right() - FBitmapSize;
    return QRectF(x, inner.top() + (inner.height() - FBitmapSize) / 2, FBitmapSize, FBitmapSize);
}

// Takes the icon and a gap of 3 off the same margin of 6: with a left icon of 16, text starts at
// 25. The margins and gap here, in IconRect and in AutoSize must be changed together.
QRectF TKvIconButton::TextRect() const
{
    QRectF inner = QRectF(rect()).adjusted(6, 6, -6, -6);
    if (FIconVisible) {
        if (FIconPosition == TKvIconPostion::ipLeft)
            inner.setLeft(inner.left() + FBitmapSize + 3);
        else
            inner.setRight(inner.right() - FBitmapSize - 3);
    }
    return inner;
}

void TKvIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(FStroke);
    p.setBrush(ToQColor(FBgColor));
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, FRadius, FRadius);
    const QRectF icon = IconRect();
    if (!icon.isNull() && !FBitmap.isNull()) {
        // Fitted into the square, keeping its proportions.
        QSizeF s = QSizeF(FBitmap.size()).scaled(icon.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(icon.center().x() - s.width() / 2, icon.center().y() - s.height() / 2, s.width(), s.height()),
                    FBitmap);
    }
    p.setFont(FTextFont);
    p.setPen(Qt::black);
    p.drawText(TextRect(), Qt::AlignCenter, FText);
}

// Starts from the colour on screen and not from the resting one, so a fade reversed halfway
// carries on without a jump.
void TKvIconButton::Animate(bool ATowardsHover)
{
    FAnimate->stop();
    FAnimate->setStartValue(ToQColor(FBgColor));
    FAnimate->setEndValue(ToQColor(ATowardsHover ? FHoverColor : FFillColor));
    FAnimate->start();
}

void TKvIconButton::enterEvent(QEnterEvent* AEvent)
{
    QWidget::enterEvent(AEvent);
    Animate(true);
}

void TKvIconButton::leaveEvent(QEvent* AEvent)
{
    QWidget::leaveEvent(AEvent);
    Animate(false);
}

// Focus and hover share one fade, and whichever event came last sets its target.
void TKvIconButton::focusInEvent(QFocusEvent* AEvent)
{
    QWidget::focusInEvent(AEvent);
    Animate(true);
}

void TKvIconButton::focusOutEvent(QFocusEvent* AEvent)
{
    Animate(false);
    QWidget::focusOutEvent(AEvent);
}

void TKvIconButton::mousePressEvent(QMouseEvent* AEvent)
{
    // Pressing another button clears the flag, so its release cannot count as a click.
    FPressed = AEvent->button() == Qt::LeftButton;
    QWidget::mousePressEvent(AEvent);
}

void TKvIconButton::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QWidget::mouseReleaseEvent(AEvent);
    const bool click = FPressed && rect().contains(AEvent->position().toPoint());
    // Cleared before the signal goes out, so a handler that runs its own event loop finds the
    // button in its resting state.
    FPressed = false;
    if (!click)
        return;
    // A Clicked handler may delete this button. The guarded pointer is tested before FModalResult,
    // because reading a member of a deleted object would be invalid.
    QPointer<TKvIconButton> alive(this);
    Q_EMIT Clicked(this);
    if (alive && FModalResult != 0) {
        // Climbs to the nearest dialog around the button and closes it with the result. A result
        // of 0 means that the button closes nothing.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* dlg = qobject_cast<QDialog*>(w)) {
                dlg->done(FModalResult);
                break;
            }
    }
}

void TKvIconButton::keyPressEvent(QKeyEvent* AEvent)
{
    QWidget::keyPressEvent(AEvent);
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        // The base handler ignores the key, which would let it travel on to the parent, where a
        // dialog may press its default button. Accepting it afterwards ends its journey here.
        AEvent->accept();
        Q_EMIT Clicked(this);
    }
}

void TKvIconButton::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    // With auto size on, a size set from outside is replaced by the computed one.
    AutoSize();
}

// Adds up the margins and gap that IconRect and TextRect use, plus one spare pixel. Text 40 wide
// and 14 high with an icon of 16 gives 40 + 12 + 19 + 1 = 72 by 6 + 16 + 6 = 28.
void TKvIconButton::AutoSize()
{
    if (!FAutoSize)
        return;
    const QFontMetricsF fm(FTextFont);
    double w = fm.horizontalAdvance(FText) + 6 + 6;
    if (FIconVisible)
        w += FBitmapSize + 3;
    w += 1;
    double h = 6 + std::max(fm.height(), FIconVisible ? double(FBitmapSize) : 0.0) + 6;
    const QSize s(int(std::ceil(w)), int(std::ceil(h)));
    // resize leads back here through resizeEvent, and this test ends the round.
    if (s != size())
        resize(s);
}
