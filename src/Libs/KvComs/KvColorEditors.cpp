/*
 * Paints and edits colours: single fields for a hexadecimal colour, an opacity and an angle, and
 * larger widgets that keep such a field in step with a slider, a gradient or a colour plane. User
 * input travels outwards: a field parses its text on Return or when it loses the focus and emits a
 * signal, on which the enclosing widget updates its other parts and emits its own. Values loaded
 * by the owner travel inwards, where dispatch flags and a signal blocker keep them from being
 * reported as finished edits.
 */
#include "Libs/KvComs/KvColorEditors.h"

#include <QBrush>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <cmath>

namespace {
bool IsReturn(const QKeyEvent* AEvent)
{
    return AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
}

// The star lets the field be emptied, so whoever reads the text must cope with an empty one. The
// edit owns the validator.
void RestrictTo(QLineEdit* AEdit, const QString& AChars)
{
    AEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[%1]*").arg(QRegularExpression::escape(AChars))), AEdit));
}
} // namespace

// Each 10 x 10 tile has two grey 5 x 5 squares on its diagonal. A rectangle 25 wide gets tiles at
// 0, 10 and 20, the last one cut by the clip, which also respects a clip the caller had set.
void PaintCheckerboard(QPainter& APainter, const QRectF& ARect)
{
    APainter.save();
    APainter.setClipRect(ARect, Qt::IntersectClip);
    APainter.fillRect(ARect, Qt::white);
    const QColor grey = QColor::fromRgba(0xFFD3D3D3);
    for (double y = ARect.top(); y < ARect.bottom(); y += 10)
        for (double x = ARect.left(); x < ARect.right(); x += 10) {
            APainter.fillRect(QRectF(x, y, 5, 5), grey);
            APainter.fillRect(QRectF(x + 5, y + 5, 5, 5), grey);
        }
    APainter.restore();
}

// ---------------------------------------------------------------- colour box

TKvColorBox::TKvColorBox(QWidget* AParent) : QWidget(AParent) {}

void TKvColorBox::SetColor(TAlphaColor AValue)
{
    if (AValue != FColor)
        DoSetColor(AValue);
}

void TKvColorBox::SetFillKind(TColorFillKind AValue)
{
    FFillKind = AValue;
    update();
}

// FGradient is kept, so SetFillKind can bring the gradient back after a solid colour.
void TKvColorBox::DoSetColor(TAlphaColor AValue)
{
    FFillKind = TColorFillKind::ftSolid;
    FColor = AValue;
    update();
}

void TKvColorBox::DoSetGradient(const TFillGradient& AValue)
{
    FFillKind = TColorFillKind::ftGradient;
    FGradient = AValue;
    update();
}

// The arrow takes 22 pixels on the right and the inner style a margin of 4. With both, a box of
// 100 x 22 is coloured from (4, 4) to (78, 18).
QRectF TKvColorBox::ColorArea() const
{
    if (FStyle == TKvColorBoxInnerStyle::isInner) {
        if (FShowArrow)
            return QRectF(QPointF(4, 4), QPointF(width() - 22, height() - 4));
        return QRectF(rect()).adjusted(4, 4, -4, -4);
    }
    if (FShowArrow)
        return QRectF(QPointF(0, 0), QPointF(width() - 22, height()));
    return QRectF(rect());
}

// Lies in the strip ColorArea leaves free, so the 22 must match there: in a box of 100 x 22 it
// spans x 86 to 94 and y 8 to 14.
QPolygonF TKvColorBox::ArrowTriangle() const
{
    const double x = width() - 22 + 8, y = (height() - 6) / 2.0;
    return QPolygonF({QPointF(x, y), QPointF(x + 8, y), QPointF(x + 4, y + 6)});
}

void TKvColorBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.save();
    const QPen grey(QColor::fromRgba(0xFF808080), 1);
    p.setPen(grey);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const QRectF area = ColorArea();
    // FColor decides this even for a gradient. It starts at 0, fully transparent, so a box that is
    // only given gradients has the checkerboard beneath them.
    if (qAlpha(FColor) != 255)
        PaintCheckerboard(p, area);
    if (FFillKind == TColorFillKind::ftGradient) {
        QBrush brush;
        ApplyGradientToBrush(brush, FGradient);
        p.fillRect(area, brush);
    } else {
        p.fillRect(area, ToQColor(FColor));
    }
    if (IsLightColor(FColor)) {
        p.setPen(grey);
        p.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (FShowArrow) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(ArrowTriangle());
    }
    p.restore();
}

// ---------------------------------------------------------------- hexadecimal field

TColorEdit::TColorEdit(QWidget* AParent) : QLineEdit(AParent)
{
    setObjectName(QStringLiteral("editStyle"));
    RestrictTo(this, QStringLiteral("0123456789abcdefABCDEF"));
}

// setText also clears the modified flag, so a colour set from code is not committed when the focus
// leaves.
void TColorEdit::SetColor(TAlphaColor AValue)
{
    setText(ColorToHexText(AValue, 6, false).toUpper());
}

// Only the first six characters count. "abc" becomes aabbcc, while "12345" keeps 1234 and becomes
// 123400, which is split into 0x12, 0x34 and 0. A leading # is not skipped: the conversion fails
// and gives 0.
TColorRef TColorEdit::ParseHexColor(const QString& AText)
{
    QString t = AText.left(6);
    switch (t.size()) {
    case 3:
        t = QString(t[0]) + t[0] + t[1] + t[1] + t[2] + t[2];
        break;
    case 4:
    case 5:
        t = t.left(4) + QStringLiteral("00");
        break;
    case 6:
        break;
    default:
        return 0;
    }
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok)
        return 0;
    return RGBColor(quint8(v >> 16), quint8(v >> 8), quint8(v));
}

// The base class runs first, so GetColor sees the new key in the text. Return clears the modified
// flag, which keeps focusOutEvent from committing the same text again; other keys, even arrows,
// report a trial colour.
void TColorEdit::keyPressEvent(QKeyEvent* AEvent)
{
    QLineEdit::keyPressEvent(AEvent);
    if (IsReturn(AEvent)) {
        setModified(false);
        Q_EMIT ColorChanged(this, GetColor(), -1, false);
    }
    else
        Q_EMIT TestColorChanged(this, GetColor(), -1, false);
}

void TColorEdit::focusInEvent(QFocusEvent* AEvent)
{
    // Before the base class selects the text, so that a Tab selects the text shown.
    Q_EMIT EditingStarted();
    QLineEdit::focusInEvent(AEvent);
    FIsEditting = true;
}

void TColorEdit::focusOutEvent(QFocusEvent* AEvent)
{
    QLineEdit::focusOutEvent(AEvent);
    FIsEditting = false;
    // Only typed text is committed: a field merely passed through (or losing the focus
    // while its window closes) changes nothing.
    if (isModified()) {
        setModified(false);
        Q_EMIT ColorChanged(this, GetColor(), -1, false);
    }
}

// ---------------------------------------------------------------- opacity

TAlphaEdit::TAlphaEdit(QWidget* AParent) : QLineEdit(AParent)
{
    setObjectName(QStringLiteral("editStyle"));
    setMaxLength(3);
    RestrictTo(this, QStringLiteral("0123456789"));
    // An emptied field shows 0 at once. setText raises no textEdited, so this does not call itself
    // again.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.isEmpty())
            setText(QStringLiteral("0"));
    });
}

// "45" gives 0.45. The clamp matters before Confirm has rewritten the text, when the field may
// still hold "250".
float TAlphaEdit::GetValue() const
{
    bool ok = false;
    const int v = text().toInt(&ok);
    return ok ? float(std::clamp(v, 0, 100)) / 100.0f : 0.0f;
}

// The text is rewritten before the signal, so a listener reading the field finds the clamped
// number: "007" becomes 7 and "250" becomes 100. The signal goes out even if the value is
// unchanged.
void TAlphaEdit::Confirm()
{
    bool ok = false;
    int v = text().toInt(&ok);
    if (!ok)
        v = 0;
    v = std::clamp(v, 0, 100);
    if (text() != QString::number(v))
        setText(QString::number(v));
    Q_EMIT AlphaTextChanged(float(v) / 100.0f);
}

void TAlphaEdit::keyPressEvent(QKeyEvent* AEvent)
{
    QLineEdit::keyPressEvent(AEvent);
    if (IsReturn(AEvent))
        Confirm();
}

void TAlphaEdit::focusOutEvent(QFocusEvent* AEvent)
{
    QLineEdit::focusOutEvent(AEvent);
    Confirm();
}

TAlphaWorker::TAlphaWorker(QWidget* AParent) : QWidget(AParent)
{
    resize(120, 22);
    FAlphaEdit = new TAlphaEdit(this);
    FAlphaEdit->setText(QStringLiteral("100"));
    FTrackBar = new QSlider(Qt::Horizontal, this);
    FTrackBar->setRange(0, 100);
    FTrackBar->setSingleStep(1);
    FTrackBar->setValue(100);
    // With tracking off, a drag raises only sliderMoved, reported as Changing; valueChanged
    // follows on release and is reported as Changed.
    FTrackBar->setTracking(false);
    connect(FTrackBar, &QSlider::sliderMoved, this, [this](int v) {
        FAlphaEdit->setText(QString::number(v));
        Q_EMIT Changing(this, FAlphaEdit->GetValue());
    });
    connect(FTrackBar, &QSlider::valueChanged, this, [this](int v) {
        FAlphaEdit->setText(QString::number(v));
        if (IsTrackBarCanDispath)
            Q_EMIT Changed(this, FAlphaEdit->GetValue());
    });
    // The slider may already stand at the confirmed value and would then raise nothing, so Changed
    // is emitted here. Lowering the flag around setValue prevents a second Changed when the slider
    // does move.
    connect(FAlphaEdit, &TAlphaEdit::AlphaTextChanged, this, [this](float v) {
        IsTrackBarCanDispath = false;
        FTrackBar->setValue(RoundEven(v * 100));
        IsTrackBarCanDispath = true;
        Q_EMIT Changed(this, v);
    });
}

void TAlphaWorker::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    FAlphaEdit->setGeometry(0, 0, 32, height());
    FTrackBar->setGeometry(32, 2, std::max(0, width() - 32), std::max(0, height() - 2));
}

float TAlphaWorker::GetValue() const { return FTrackBar->value() / 100.0f; }

// Loads a value without emitting Changed. The text is set directly because the slider raises
// valueChanged only for a different value: an unconfirmed 7 typed over a slider at 50 would
// otherwise survive SetValue(0.5).
void TAlphaWorker::SetValue(float AValue)
{
    FAlphaEdit->setText(QString::number(RoundEven(AValue * 100)));
    IsTrackBarCanDispath = false;
    FTrackBar->setValue(RoundEven(AValue * 100));
    IsTrackBarCanDispath = true;
}

// ---------------------------------------------------------------- angle

TAngleEdit::TAngleEdit(QWidget* AParent) : QLineEdit(AParent)
{
    setObjectName(QStringLiteral("editStyle"));
    RestrictTo(this, QStringLiteral("0123456789"));
    setText(QStringLiteral("0"));
}

int TAngleEdit::GetValue() const
{
    bool ok = false;
    const int v = text().toInt(&ok);
    return ok ? v : 0;
}

// The text is cut to three digits before the limit is applied, so "1234" gives 123, while "400"
// gives 360 and an empty field 0. Leading zeros stay in the text but not in the reported value.
void TAngleEdit::Confirm()
{
    QString t = text();
    if (t.size() > 3)
        t = t.left(3);
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        t = QStringLiteral("0");
    else if (v > 360)
        t = QStringLiteral("360");
    setText(t);
    Q_EMIT AngleTextChanged(this, GetValue());
}

void TAngleEdit::keyPressEvent(QKeyEvent* AEvent)
{
    QLineEdit::keyPressEvent(AEvent);
    if (IsReturn(AEvent))
        Confirm();
}

void TAngleEdit::focusOutEvent(QFocusEvent* AEvent)
{
    QLineEdit::focusOutEvent(AEvent);
    Confirm();
}

// ---------------------------------------------------------------- gradient stops

TControlPoint::TControlPoint(TGradientTracker* ATracker, QWidget* AParent) : QWidget(AParent), FTracker(ATracker)
{
    setAttribute(Qt::WA_Hover);
    resize(10, 14);
}

// Selecting a stop deselects its siblings through this same method, whose false branch neither
// loops nor emits, so one change raises one SelectChanged. It comes last, when both stops hold
// their final state. A parent widget is required.
void TControlPoint::SetSelected(bool AValue)
{
    if (AValue == FSelected)
        return;
    FSelected = AValue;
    if (AValue) {
        FFill = FSelColor;
        for (QObject* o : parentWidget()->children())
            if (auto* other = qobject_cast<TControlPoint*>(o); other && other != this)
                other->SetSelected(false);
        update();
        if (FTracker)
            Q_EMIT FTracker->SelectChanged(FTracker);
    } else {
        FFill = FNormalColor;
        update();
    }
}

void TControlPoint::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(0, 4);
    path.lineTo(4.5, 0);
    path.lineTo(9, 4);
    path.lineTo(9, 13);
    path.lineTo(0, 13);
    path.closeSubpath();
    p.setPen(QPen(QColor::fromRgba(0xFF202020), 1));
    p.setBrush(ToQColor(FFill));
    p.drawPath(path.translated(0.5, 0.5));
}

void TControlPoint::enterEvent(QEnterEvent* AEvent)
{
    QWidget::enterEvent(AEvent);
    if (!FSelected) {
        FFill = FHoveredColor;
        update();
    }
}

void TControlPoint::leaveEvent(QEvent* AEvent)
{
    QWidget::leaveEvent(AEvent);
    if (!FSelected) {
        FFill = FNormalColor;
        update();
    }
}

void TControlPoint::mousePressEvent(QMouseEvent* AEvent)
{
    QWidget::mousePressEvent(AEvent);
    SetSelected(true);
}

TGradientTracker::TGradientTracker(QWidget* AParent) : QWidget(AParent)
{
    resize(200, 36);
    FColorBox = new TKvColorBox(this);
    FColorBox->SetFillKind(TColorFillKind::ftGradient);
    FStartPoint = new TControlPoint(this, this);
    FStartPoint->IsStartPoint = true;
    FStopPoint = new TControlPoint(this, this);
}

void TGradientTracker::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    FColorBox->setGeometry(0, 0, width(), 22);
    FStartPoint->move(-FStartPoint->width() / 2, 22);
    FStopPoint->move(width() - FStopPoint->width() / 2, 22);
}

TGradientWorker::TGradientWorker(QWidget* AParent) : QWidget(AParent)
{
    FAnlgeIcon = new QWidget(this);
    FAnlgeEdit = new TAngleEdit(this);
    FGradientTracker = new TGradientTracker(this);
    FGradient.ColorRatio = 0;
    FGradient.ColorRatio1 = 1;
    FGradient.Angle = 0;
    resize(262, 36);
    // Only Confirm raises this signal, so SetGradient can write the field without coming back
    // here. IsCanDispath is false while AngleChanged is delivered, which lets a listener recognise
    // a change made in the angle field.
    connect(FAnlgeEdit, &TAngleEdit::AngleTextChanged, this, [this](QObject*, int angle) {
        FGradient.Angle = angle;
        IsCanDispath = false;
        Q_EMIT AngleChanged(this, angle);
        IsCanDispath = true;
    });
    connect(FGradientTracker, &TGradientTracker::SelectChanged, this, [this] { Q_EMIT SelectChanged(this); });
    // Makes one stop selected from the beginning, which GradientColor and SetGradientColor build
    // on.
    FGradientTracker->StartPoint()->SetSelected(true);
}

void TGradientWorker::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    FAnlgeEdit->setGeometry(width() - 40, 0, 40, std::max(0, height() - 14));
    FAnlgeIcon->setGeometry(width() - 40 - 20, 0, 20, std::max(0, height() - 16));
    FGradientTracker->setGeometry(6, 0, std::max(0, width() - 40 - 20 - 6), height());
}

void TGradientWorker::SetGradient(const TFillGradient& AValue)
{
    FGradient = AValue;
    FGradientTracker->ColorBox()->SetGradient(AValue);
    FAnlgeEdit->setText(QString::number(AValue.Angle));
}

TAlphaColor TGradientWorker::GradientColor() const
{
    return IsStopPointSelected() ? FGradient.Color1 : FGradient.Color;
}

// Goes through SetGradient so that the stored gradient and the colour bar change together. No
// signal is emitted.
void TGradientWorker::SetGradientColor(TAlphaColor AValue)
{
    TFillGradient g = FGradient;
    if (IsStopPointSelected())
        g.Color1 = AValue;
    else
        g.Color = AValue;
    SetGradient(g);
}

bool TGradientWorker::IsStartPointSelected() const { return FGradientTracker->StartPoint()->Selected(); }
bool TGradientWorker::IsStopPointSelected() const { return FGradientTracker->StopPoint()->Selected(); }

// False selects the other stop instead of clearing this one, so a stop stays selected.
void TGradientWorker::SetIsStartPointSelected(bool AValue)
{
    if (AValue)
        FGradientTracker->StartPoint()->SetSelected(true);
    else
        FGradientTracker->StopPoint()->SetSelected(true);
}

// ---------------------------------------------------------------- advanced panel

TColorQuad::TColorQuad(QWidget* AParent) : QWidget(AParent)
{
    resize(230, 127);
}

void TColorQuad::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Saturation grows to the right, luminance upwards.
    QLinearGradient sat(0, 0, width(), 0);
    sat.setColorAt(0, QColor::fromHslF(float(Hue), 0, 0.5f));
    sat.setColorAt(1, QColor::fromHslF(float(Hue), 1, 0.5f));
    p.fillRect(rect(), sat);
    QLinearGradient lum(0, 0, 0, height());
    lum.setColorAt(0, QColor(255, 255, 255, 255));
    lum.setColorAt(0.5, QColor(255, 255, 255, 0));
    lum.setColorAt(0.5, QColor(0, 0, 0, 0));
    lum.setColorAt(1, QColor(0, 0, 0, 255));
    p.fillRect(rect(), lum);
    // The inverse of PickAt: in a plane of 230 x 127, full saturation lies at x 229 and full
    // luminance at y 0.
    const QPointF mark(Sat * (width() - 1), (1 - Lum) * (height() - 1));
    p.setPen(QPen(Lum > 0.5 ? Qt::black : Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(mark, 4, 4);
}

// Clamping holds a drag that leaves the widget at the nearest edge, and the divisor of at least 1
// avoids a division by zero in a plane one pixel wide. The owner hears of the result only on
// release.
void TColorQuad::PickAt(const QPointF& APoint)
{
    Sat = std::clamp(APoint.x() / std::max(1, width() - 1), 0.0, 1.0);
    Lum = std::clamp(1 - APoint.y() / std::max(1, height() - 1), 0.0, 1.0);
    update();
}

void TColorQuad::mousePressEvent(QMouseEvent* AEvent) { PickAt(AEvent->position()); }
void TColorQuad::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (AEvent->buttons() & Qt::LeftButton)
        PickAt(AEvent->position());
}
void TColorQuad::mouseReleaseEvent(QMouseEvent* AEvent)
{
    PickAt(AEvent->position());
    Q_EMIT Released();
}

TAdvColorPanel::TAdvColorPanel(QWidget* AParent) : QWidget(AParent)
{
    resize(262, 128);
    FQuad = new TColorQuad(this);
    FQuad->setGeometry(0, 0, 230, 127);
    FHueTrack = new QSlider(Qt::Vertical, this);
    FHueTrack->setRange(0, 360);
    FHueTrack->setTracking(false);
    FHueTrack->setFocusPolicy(Qt::NoFocus);
    FHueTrack->setGeometry(242, 0, 16, 127);
    // The hue is written before the signal, so GetColor is current when a listener asks. A slider
    // at 180 means hue 0.5.
    connect(FHueTrack, &QSlider::sliderMoved, this, [this](int v) {
        FQuad->Hue = v / 360.0;
        FQuad->update();
        Q_EMIT Changing(this);
    });
    connect(FHueTrack, &QSlider::valueChanged, this, [this](int v) {
        FQuad->Hue = v / 360.0;
        FQuad->update();
        Q_EMIT Changed(this, false);
    });
    connect(FQuad, &TColorQuad::Released, this, [this] { Q_EMIT Changed(this, true); });
}

// The plane holds the whole state; the slider feeds and follows its hue. Alpha stays as the last
// SetColor left it, since picking does not touch it.
TAlphaColor TAdvColorPanel::GetColor() const
{
    QColor c = QColor::fromHslF(float(std::clamp(FQuad->Hue, 0.0, 1.0)), float(FQuad->Sat), float(FQuad->Lum));
    c.setAlphaF(float(FQuad->Alpha));
    return FromQColor(c);
}

// A grey has no hue, and getHslF reports a negative one, replaced by 0. Without the blocker the
// slider would raise valueChanged, report Changed and overwrite the exact hue with one rounded to
// a whole degree.
void TAdvColorPanel::SetColor(TAlphaColor AValue)
{
    if (AValue == GetColor())
        return;
    const QColor c = ToQColor(AValue).toHsl();
    float h, s, l, a;
    c.getHslF(&h, &s, &l, &a);
    FQuad->SetHSL(h < 0 ? 0 : h, s, l);
    FQuad->Alpha = qAlpha(AValue) / 255.0;
    const QSignalBlocker block(FHueTrack);
    FHueTrack->setValue(RoundEven(FQuad->Hue * 360));
    Q_EMIT Changing(this);
}

#include "moc_KvColorEditors.cpp"
