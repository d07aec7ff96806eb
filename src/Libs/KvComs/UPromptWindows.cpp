/*
 * Shows the program's transient feedback: toasts, a busy spinner, a dimming full-window alert, an
 * information panel, callout bubbles and the adapter that lets service calls use them. All are
 * child widgets laid over a form, so they are placed in its coordinates and go when it goes.
 * Toasts and rename alerts delete themselves after a timer or a press, while the spinner, the
 * information panel and the prompt exist once at a time and are reached through shared pointers.
 * Such a widget can vanish between two calls, so callers should not hold on to a plain pointer.
 */
#include "Libs/KvComs/UPromptWindows.h"

#include <QFont>
#include <QGuiApplication>
#include <QMutex>
#include <QPainter>
#include <QPen>
#include <QSet>
#include <algorithm>
#include <cmath>


// ---- feedback surfaces ----

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "Libs/KvComs/UDialogForm.h"
#include "Libs/KvComs/UFormMessages.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UWireServices.h"

namespace {

// The colour is written with its alpha first, as Qt style sheets read eight-digit values: opaque
// 0xFF1A1A1A becomes #ff1a1a1a.
QString LabelColorCss(TAlphaColor c)
{
    return QStringLiteral("color:%1;").arg(ToQColor(c).name(QColor::HexArgb));
}

// Softness is a fraction of a 20-pixel blur, so 0.3 gives a radius of 6. Distance and opacity are
// independent of it.
QGraphicsDropShadowEffect* NewShadow(QWidget* AOwner, double ADistance, double AOpacity, double ASoftness)
{
    auto* s = new QGraphicsDropShadowEffect(AOwner);
    s->setOffset(0, ADistance); // direction 90: straight down
    s->setBlurRadius(ASoftness * 20);
    s->setColor(QColor(0, 0, 0, RoundEven(AOpacity * 255)));
    return s;
}

// Uses the sizes of this moment, so it must run after the widget has its final size and again when
// the parent changes. A widget larger than its parent gets a negative position and sticks out
// evenly on both sides.
void CentreInParent(QWidget* AWidget)
{
    if (QWidget* p = AWidget->parentWidget())
        AWidget->move((p->width() - AWidget->width()) / 2, (p->height() - AWidget->height()) / 2);
}

} // namespace

// ---- TToast ----

TToast::TToast(QWidget* AOwner)
    : QWidget(AOwner)
{
    setObjectName(QStringLiteral("Toast"));
    resize(KWidth, KHeight);
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("ToastLabel"));
    FLabel->setWordWrap(true);
    FLabel->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    // Lets a press on the text reach the toast itself, which closes on it.
    FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLabel->setGeometry(KTextMargin, KTextMargin, KWidth - 2 * KTextMargin, KHeight - 2 * KTextMargin);
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TToast::StartFade);
    // The effect covers the toast with its label, so changing this one opacity fades both
    // together.
    FOpacity = new QGraphicsOpacityEffect(this);
    FOpacity->setOpacity(1.0);
    setGraphicsEffect(FOpacity);
    hide();
}

TToast* TToast::ShowToast(const QString& AText, bool AIsTextHoriCenter, int ADuration)
{
    QWidget* form = GetActiveOrMainForm();
    if (!form)
        return nullptr;
    auto* toast = new TToast(form);
    // The text comes first because it can change the height that centring uses, and it sets the
    // interval that showEvent starts the timer with. The form owns the toast, which also deletes
    // itself after fading.
    toast->SetText(AText, AIsTextHoriCenter, ADuration);
    CentreInParent(toast);
    toast->show();
    toast->raise();
    return toast;
}

int TToast::ReadingDuration(const QString& AText)
{
    // About fifteen characters a second, after a moment to notice the toast.
    constexpr int KNoticeMs = 1500, KPerCharacterMs = 65, KLeastMs = 3000, KMostMs = 15000;
    // 100 characters give 1500 + 6500 = 8000 ms. 20 characters would give 2800 and are raised to
    // 3000; from 208 characters on the limit of 15000 holds.
    return std::clamp(KNoticeMs + KPerCharacterMs * int(AText.size()), KLeastMs, KMostMs);
}

void TToast::SetText(const QString& AText, bool AIsTextHoriCenter, int ADuration)
{
    FLabel->setText(AText);
    FLabel->setAlignment((AIsTextHoriCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    // A duration of 0 selects the default of 1200 ms.
    FDuration = ADuration == 0 ? 1200 : ADuration;
    const QFontMetricsF fm(FLabel->font());
    const double textWidth = fm.horizontalAdvance(AText);
    // An estimate with room to spare: one line makes up for the truncated division and one for the
    // space that word wrapping wastes. A text 500 wide in a label 300 wide counts as 1 + 2 = 3
    // lines.
    const int lines = textWidth > 0 ? int(textWidth / FLabel->width()) + 2 : 1;
    const double textHeight = fm.height();
    // The toast only grows. A shorter text set later keeps the height reached before.
    if (FLabel->height() < lines * textHeight + 2 * KTextMargin) {
        resize(KWidth, int(std::ceil(lines * textHeight)) + 2 * KTextMargin);
        FLabel->setGeometry(KTextMargin, KTextMargin, KWidth - 2 * KTextMargin, height() - 2 * KTextMargin);
    }
    FTimer->setInterval(FDuration);
}

double TToast::BackgroundOpacity() const
{
    return FOpacity->opacity();
}

void TToast::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    // A toast that is already fading must not start its countdown again when it is shown once
    // more.
    if (!FAni)
        FTimer->start();
}

void TToast::mousePressEvent(QMouseEvent* AEvent)
{
    StartFade();
    // Accepting the press keeps it from travelling on to the form underneath.
    AEvent->accept();
}

// Reached from the timer and from a press. The animation pointer marks a fade in progress, so a
// second request changes nothing and the toast is deleted once.
void TToast::StartFade()
{
    FTimer->stop();
    if (FAni)
        return;
    FAni = new QVariantAnimation(this);
    FAni->setStartValue(FOpacity->opacity());
    FAni->setEndValue(0.0);
    FAni->setDuration(KFadeMs);
    connect(FAni, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { FOpacity->setOpacity(v.toDouble()); });
    connect(FAni, &QVariantAnimation::finished, this, [this] {
        FLabel->hide();
        // Deletion is deferred because the animation is a child of the toast and is still emitting
        // this signal.
        deleteLater();
    });
    FAni->start();
}

void TToast::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(KBackground));
    p.drawRoundedRect(QRectF(rect()), 5, 5);
}

// ---- TProgressIndicator ----

namespace {

// A 32 x 32 painted spinner that turns while it is shown.
class TBusySpinner : public QWidget {
public:
    explicit TBusySpinner(QWidget* AParent)
        : QWidget(AParent)
    {
        setObjectName(QStringLiteral("AniIndicator"));
        // Shown over whatever is busy.
        setProperty("layoutOverlay", true);
        resize(32, 32);
        FTimer.setInterval(40);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
            // Twelve steps of 30 degrees make a full turn, which at 40 ms a step takes 480 ms.
            FAngle = (FAngle + 30) % 360;
            update();
        });
    }

protected:
    // Tying the timer to visibility spares a hidden spinner from waking the event loop.
    void showEvent(QShowEvent*) override { FTimer.start(); }
    void hideEvent(QHideEvent*) override { FTimer.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(FAngle);
        for (int i = 0; i < 12; ++i) {
            // Opacity climbs from 40 for the first stroke to 40 + 11 * 18 = 238 for the last. As
            // the strokes are laid out clockwise, the brightest one leads the turn.
            p.setPen(QPen(QColor(0x41, 0xC7, 0xD6, 40 + i * 18), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -9), QPointF(0, -14));
            p.rotate(30);
        }
    }

private:
    QTimer FTimer;
    int FAngle = 0;
};

} // namespace

TProgressIndicator* ProgressIndicator()
{
    static TProgressIndicator indicator;
    return &indicator;
}

// There is one spinner for the whole program, so a second Show moves it to the new parent. Calls
// are not counted: a single Hide ends the display however many Show calls came before. A null
// parent acts as Hide.
void TProgressIndicator::Show(QWidget* AParent, Qt::Alignment AAlign)
{
    if (FParent)
        FParent->removeEventFilter(this);
    FParent = AParent;
    FAlign = AAlign;
    if (!AParent) {
        Hide();
        return;
    }
    if (!FAniIndicator)
        FAniIndicator = new TBusySpinner(AParent);
    else
        FAniIndicator->setParent(AParent);
    FAniIndicator->setEnabled(true);
    // The parent's resize events keep the spinner aligned; Hide and the next Show take the filter
    // off again.
    AParent->installEventFilter(this);
    Place();
    FAniIndicator->show();
    FAniIndicator->raise();
}

void TProgressIndicator::Hide()
{
    if (FParent)
        FParent->removeEventFilter(this);
    FParent = nullptr;
    // A spinner that went with its parent is only forgotten.
    delete FAniIndicator.data();
    FAniIndicator = nullptr;
}

QPoint TProgressIndicator::Position() const
{
    return FAniIndicator ? FAniIndicator->pos() : QPoint();
}

// The position holds until the parent is next resized, when Place returns the spinner to its
// alignment.
void TProgressIndicator::SetPosition(const QPoint& AValue)
{
    if (FAniIndicator)
        FAniIndicator->move(AValue);
}

void TProgressIndicator::Place()
{
    if (!FAniIndicator || !FParent)
        return;
    const QSize s = FAniIndicator->size(), p = FParent->size();
    // Centred unless a flag says otherwise, each axis on its own. In a 200 x 100 parent the
    // 32-pixel spinner sits at (84, 34); with only the right flag it sits at (168, 34).
    int x = (p.width() - s.width()) / 2, y = (p.height() - s.height()) / 2;
    if (FAlign & Qt::AlignLeft)
        x = 0;
    else if (FAlign & Qt::AlignRight)
        x = p.width() - s.width();
    if (FAlign & Qt::AlignTop)
        y = 0;
    else if (FAlign & Qt::AlignBottom)
        y = p.height() - s.height();
    FAniIndicator->move(x, y);
}

bool TProgressIndicator::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FParent && AEvent->type() == QEvent::Resize)
        Place();
    // Events are only observed; returning false lets the parent handle them as usual.
    return false;
}

// ---- TFullScreenAlertWindow ----

TFullScreenAlertWindow::TFullScreenAlertWindow(QWidget* AOwner)
    : QWidget(GetMainForm() ? GetMainForm() : AOwner)
{
    // The main window is the host whenever there is one; the owner given serves only without it.
    setObjectName(QStringLiteral("FullScreenAlert"));
    QWidget* host = parentWidget();
    if (host) {
        // A picture of the form at scale 1, taken once: the overlay shows it dimmed.
        FBackgroundBitmap = QImage(host->size(), QImage::Format_ARGB32_Premultiplied);
        FBackgroundBitmap.fill(Qt::transparent);
        QPainter p(&FBackgroundBitmap);
        // The overlay is still hidden here, so it does not appear in its own picture. Rendering
        // after show would capture it too.
        host->render(&p, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
        p.end();
        setGeometry(host->rect());
        host->installEventFilter(this);
    }

    FPanel = new QFrame(this);
    FPanel->setObjectName(QStringLiteral("AlertPanel"));
    FPanel->setFixedSize(350, 120);
    FPanel->setStyleSheet(QStringLiteral("#AlertPanel{background:%1;border:1px solid %2;}")
                              .arg(ToQColor(0xECFACF4E).name(QColor::HexArgb), ToQColor(0xFFFACF4E).name(QColor::HexArgb)));
    FPanel->setGraphicsEffect(NewShadow(FPanel, 3, 0.3, 0.3));
    auto* inner = new QWidget(FPanel);
    inner->setGeometry(20, 0, 350 - 20 - 10, 120);
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    FInfoTitle = new QLabel(inner);
    FInfoTitle->setObjectName(QStringLiteral("InfoTitle"));
    QFont tf = FInfoTitle->font();
    tf.setPixelSize(20);
    FInfoTitle->setFont(tf);
    FInfoTitle->setStyleSheet(LabelColorCss(0xFF1A1A1A));
    FInfoTitle->setContentsMargins(10, 0, 0, 0);
    FInfoTitle->setFixedHeight(50);
    FPromptDetail = new QLabel(inner);
    FPromptDetail->setObjectName(QStringLiteral("PromptDetail"));
    QFont df = FPromptDetail->font();
    df.setPixelSize(12);
    FPromptDetail->setFont(df);
    FPromptDetail->setWordWrap(true);
    FPromptDetail->setStyleSheet(LabelColorCss(0xFF1A1A1A));
    FPromptDetail->setContentsMargins(10, 0, 10, 0);
    col->addSpacing(30);
    col->addWidget(FInfoTitle);
    col->addSpacing(10);
    col->addWidget(FPromptDetail);
    col->addStretch();
    FStopBtn = new QPushButton(MessageTexts[msgCancel], inner);
    FStopBtn->setObjectName(QStringLiteral("StopBtn"));
    // The button stays outside the column layout and sits in the lower right corner: inner is 320
    // wide, so x is 320 - 10 - 66 = 244 and y is 120 - 10 - 24 = 86.
    FStopBtn->setGeometry(inner->width() - 10 - 66, 120 - 10 - 24, 66, 24);
    FStopBtn->hide();
    connect(FStopBtn, &QPushButton::clicked, this, [this] {
        // A click is passed on only while cancelling is allowed and a handler is set. The overlay
        // stays up; closing it is left to others.
        if (FCanCancel && FOnCancel)
            FOnCancel();
    });
    CentreInParent(FPanel);
    show();
    raise();
}

void TFullScreenAlertWindow::SetPrompt(const QString& APromptTitle, const QString& AInfo)
{
    FInfoTitle->setText(APromptTitle);
    FPromptDetail->setText(AInfo);
    update();
}

void TFullScreenAlertWindow::SetCanCancel(bool AValue)
{
    FCanCancel = AValue;
    FStopBtn->setVisible(AValue);
    // The button overlaps the column of labels, so it is raised to stay visible and clickable.
    FStopBtn->raise();
}

void TFullScreenAlertWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The picture is stretched to the present size after a resize, not taken again. Without a host
    // there is no picture and only the dark veil is painted.
    if (!FBackgroundBitmap.isNull())
        p.drawImage(QRectF(rect()), FBackgroundBitmap);
    // The alpha of 0xB0 is 176 of 255, so about 69 % black lies over the picture.
    p.fillRect(rect(), ToQColor(0xB0000000));
}

bool TFullScreenAlertWindow::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The overlay keeps covering the whole form when the form is resized.
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        CentreInParent(FPanel);
    }
    return false;
}

// ---- TPopInfo ----

namespace {
// The one information panel and the form it was last shown on. Both pointers become null by
// themselves when their widget is deleted, for instance the panel together with its form.
QPointer<TPopInfo> GPopInfo;
QPointer<QWidget> GPopInfoForm;
} // namespace

TPopInfo::TPopInfo(QWidget* AOwner, TAlphaColor ABackgroundColor, bool AIsTranslucence, TAlphaColor ATextColor)
    : QFrame(AOwner)
{
    setObjectName(QStringLiteral("PopInfo"));
    resize(350, 120);
    setStyleSheet(QStringLiteral("#PopInfo{background:%1;border:none;}").arg(ToQColor(ABackgroundColor).name(QColor::HexArgb)));
    // Presses go through the panel to the controls beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowOpacity(AIsTranslucence ? 0.9 : 1.0);
    setProperty("opacity", AIsTranslucence ? 0.9 : 1.0);
    FLab1 = new QLabel(this);
    FLab1->setObjectName(QStringLiteral("Lab1"));
    FLab1->setWordWrap(false);
    FLab1->setStyleSheet(LabelColorCss(ATextColor));
    FLab2 = new QLabel(this);
    FLab2->setObjectName(QStringLiteral("Lab2"));
    FLab2->setWordWrap(true);
    FLab2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FLab2->setStyleSheet(LabelColorCss(ATextColor));
    setGraphicsEffect(NewShadow(this, 3, 0.2, 0.3));
    hide();
}

// The constructor sizes the panel before its labels exist. That is harmless, because Qt holds back
// the resize event of a hidden widget until it is shown.
void TPopInfo::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    FLab1->setGeometry(30, 32, width() - 60, FLab1->sizeHint().height());
    FLab2->setGeometry(30, 56, width() - 60, 50);
}

void TPopInfo::ShowPopInfo(QWidget* AForm, const QString& AText, const QString& ADetailText)
{
    // The panel is a child of its form, so another form needs a new one. On the same form the
    // existing panel is reused and only its texts change.
    if (AForm != GPopInfoForm.data()) {
        ReleaseSelf();
        GPopInfoForm = AForm;
    }
    // A null form thus serves to take the panel away: it was released just above if one was up on
    // a form.
    if (!AForm)
        return;
    if (!GPopInfo)
        GPopInfo = new TPopInfo(AForm, 0xFFFACF4E, true, 0xFF1A1A1A);
    TPopInfo* pop = GPopInfo;
    CentreInParent(pop);
    pop->setVisible(true);
    pop->FLab1->setText(AText);
    pop->FLab2->setVisible(!ADetailText.isEmpty());
    if (!ADetailText.isEmpty())
        pop->FLab2->setText(ADetailText);
    pop->raise();
    // Paint at once: the caller usually keeps the main thread busy next.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TPopInfo::ReleaseSelf()
{
    // Deleted at once, not deferred, so a pointer obtained from Current is invalid after this.
    // Deleting null does nothing.
    delete GPopInfo.data();
    GPopInfo = nullptr;
}

TPopInfo* TPopInfo::Current()
{
    return GPopInfo;
}

// ---- TCalloutBubble ----

TCalloutBubble::TCalloutBubble(QWidget* AParent)
    : QWidget(AParent)
{
}

QPainterPath TCalloutBubble::OutlinePath() const
{
    const double w = width(), h = height(), L = CalloutLength;
    const bool top = CalloutPosition == TCalloutPosition::cpTop;
    // The body leaves a strip of CalloutLength for the pointer, above or below. The half-pixel
    // inset keeps a one-pixel outline inside the widget.
    const QRectF body = top ? QRectF(0.5, L + 0.5, w - 1, h - L - 1) : QRectF(0.5, 0.5, w - 1, h - L - 1);
    QPainterPath path;
    path.addRoundedRect(body, CornerRadius, CornerRadius);
    QPainterPath pointer;
    const double x0 = CalloutOffset, x1 = CalloutOffset + CalloutWidth, mid = (x0 + x1) / 2;
    if (top) {
        // The pointer's base lies half a pixel inside the body, so the two shapes overlap and
        // united gives one outline without a seam. With length 10, the body starts at 10.5 and the
        // base is at 11.
        pointer.moveTo(x0, L + 1);
        pointer.lineTo(mid, 0.5);
        pointer.lineTo(x1, L + 1);
    } else {
        pointer.moveTo(x0, h - L - 1);
        pointer.lineTo(mid, h - 0.5);
        pointer.lineTo(x1, h - L - 1);
    }
    pointer.closeSubpath();
    return path.united(pointer);
}

void TCalloutBubble::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(ToQColor(Fill));
    // A stroke value of 0 means no outline.
    p.setPen(Stroke ? QPen(ToQColor(Stroke), 1) : QPen(Qt::NoPen));
    p.drawPath(OutlinePath());
}

// ---- TPromptMessage ----

namespace {
QPointer<TPromptMessage> GPrompt;
} // namespace

TPromptMessage::TPromptMessage(QWidget* AForm)
    : TCalloutBubble(AForm)
{
    setObjectName(QStringLiteral("PromptMessage"));
    CalloutOffset = 10;
    CalloutLength = 7;
    CalloutWidth = 13;
    CornerRadius = 2;
    // The prompt does not take presses itself; they reach the control below, whose form then
    // reports them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    FText = new QLabel(this);
    FText->setObjectName(QStringLiteral("PromptText"));
    FText->setWordWrap(true);
    FText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Tab, or a press anywhere in any form, closes the prompt.
    connect(GetFormMessageNotifier(), &TFormMessageNotifier::FormKeyDown, this,
            [](QObject*, const TFormKeyDownMessage& m) {
                if (m.Key == VkTab)
                    HidePrompt();
            });
    // Passing this as context ends the connection with the prompt, so a later notice does not
    // reach a deleted one.
    connect(GetFormMessageNotifier(), &TFormMessageNotifier::FormMouseDown, this,
            [](QObject*, const TFormMouseDownMessage&) { HidePrompt(); });
}

void TPromptMessage::ShowPrompt(QWidget* AOwner, const QString& AMsg, TAlphaColor ABackground,
                                TAlphaColor ABorderColor)
{
    // Only one prompt is up at a time. Because this comes before the owner check, a null owner
    // simply closes the current prompt.
    HidePrompt();
    if (!AOwner)
        return;
    QWidget* form = AOwner->window();
    auto* prompt = new TPromptMessage(form);
    GPrompt = prompt;
    prompt->Fill = ABackground;
    prompt->Stroke = ABorderColor;
    // Black text on a light background and white on a dark one keep the message readable for
    // whatever colour the caller picks.
    prompt->FText->setStyleSheet(LabelColorCss(IsLightColor(ABackground) ? 0xFF000000 : 0xFFFFFFFF));
    prompt->FText->setText(AMsg);
    prompt->PlaceAt(AOwner, form, AMsg);
    prompt->show();
    prompt->raise();
    // Focus goes to the control the prompt points at, unless that control is disabled or takes no
    // focus.
    if (AOwner->focusPolicy() != Qt::NoFocus && AOwner->isEnabled())
        AOwner->setFocus();
}

void TPromptMessage::PlaceAt(QWidget* AOwner, QWidget* AForm, const QString& AMsg)
{
    // The owner's lower left corner in form coordinates, so the bubble hangs right below the
    // control.
    QPointF pos = AForm->mapFromGlobal(AOwner->mapToGlobal(QPointF(0, AOwner->height())));
    // Moving left by the callout offset puts the left foot of the pointer at the owner's left
    // edge.
    pos.rx() -= CalloutOffset;
    RoundPointF(pos);
    const QFont font = FText->font();
    const double fontSize = FontSizeOf(font);
    double w = TextWidthWithPadding(font, AMsg);
    // Limits the width to the room up to the form's right edge. With a form 800 wide and x at 290,
    // at most 800 - 290 + 10 = 520 remain, and a longer message wraps.
    w = std::min(w, AForm->width() - pos.x() + CalloutOffset);
    const QRectF measured = QFontMetricsF(font).boundingRect(
        QRectF(0, 0, std::ceil(fontSize / 3 + w), 1000), Qt::TextWordWrap, AMsg);
    const int h = RoundEven(measured.height()) + 18;
    const int bw = RoundEven(KTextLeft + w + KTextRight + fontSize / 3);
    setGeometry(int(pos.x()), int(pos.y()), bw, h);
    // Close to the form's right edge the width can fall below the margins; the label then gets
    // size 0 instead of a negative one.
    FText->setGeometry(KTextLeft, KTextTop, std::max(0, bw - KTextLeft - KTextRight),
                       std::max(0, h - KTextTop - KTextBottom));
}

void TPromptMessage::HidePrompt()
{
    if (GPrompt)
        GPrompt->deleteLater(); // may be running inside one of its own notices
    // Cleared at once although deletion is deferred, so Current reports none, a second notice does
    // nothing and ShowPrompt can set a new prompt straight away.
    GPrompt = nullptr;
}

TPromptMessage* TPromptMessage::Current()
{
    return GPrompt;
}

// ---- TPageRenameAlert ----

TPageRenameAlert::TPageRenameAlert(QWidget* AOwner)
    : TCalloutBubble(AOwner)
{
    setObjectName(QStringLiteral("PageRenameAlert"));
    Fill = 0xFFFACF4E;
    CornerRadius = 6;
    CalloutWidth = 12;
    CalloutLength = 10;
    CalloutOffset = 8;
    resize(250, 40);
    FText = new QLabel(this);
    FText->setObjectName(QStringLiteral("RenameText"));
    FText->setWordWrap(false);
    FText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Presses on the text fall through to the alert, which closes on them.
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The top margin includes the pointer: 10 + 4 = 14 above and 4 below leave 22 of the 40 pixels
    // for the text.
    FTextMargins = QMargins(10, int(CalloutLength) + 4, 10, 4);
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    FTimer->setInterval(KLifetimeMs);
    connect(FTimer, &QTimer::timeout, this, &TPageRenameAlert::ReleaseAlert);
    hide();
    raise();
}

// Fits the width to the single line of text and leaves the height alone: a text 80 wide gives 80 +
// 10 + 10 = 100.
void TPageRenameAlert::MeasureText(const QString& AText)
{
    FText->setText(AText);
    const int textWidth = int(std::ceil(QFontMetricsF(FText->font()).horizontalAdvance(AText)));
    resize(textWidth + FTextMargins.left() + FTextMargins.right(), height());
}

void TPageRenameAlert::ShowAlert(const QString& AText)
{
    show();
    raise();
    MeasureText(AText);
    const int L = int(CalloutLength);
    // The larger margin goes to the side where the pointer is drawn, so text and pointer do not
    // overlap.
    if (CalloutPosition == TCalloutPosition::cpBottom)
        FTextMargins = QMargins(FTextMargins.left(), 4, FTextMargins.right(), L + 4);
    else
        FTextMargins = QMargins(FTextMargins.left(), L + 4, FTextMargins.right(), 4);
    // Needed besides resizeEvent, which ran with the earlier margins, or not at all if the width
    // stayed the same.
    FText->setGeometry(rect().marginsRemoved(FTextMargins));
    // Starting a running timer restarts it, so every call gives the alert its full lifetime again.
    FTimer->start();
}

void TPageRenameAlert::ReleaseAlert()
{
    FTimer->stop();
    hide();
    // Deferred, since this runs inside the alert's own press handler or its timer's signal. The
    // alert is used up afterwards.
    deleteLater();
}

void TPageRenameAlert::mousePressEvent(QMouseEvent* AEvent)
{
    AEvent->accept();
    ReleaseAlert();
}

void TPageRenameAlert::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    FText->setGeometry(rect().marginsRemoved(FTextMargins));
}

namespace {
// Service calls run in programs with no widgets too (the stand-in's tests, tools):
// they show nothing there.
class TCallFeedback : public ICallFeedback {
public:
    bool ShowBusy(QObject* AOwner) override
    {
        // The cast gives null when there is no application object or it is not a QApplication, and
        // widgets must not be created then.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return false;
        QWidget* over = qobject_cast<QWidget*>(AOwner);
        // An owner that is no widget, or none at all, falls back to the active window. If that is
        // missing too, false tells the caller that nothing is shown.
        if (!over)
            over = QApplication::activeWindow();
        if (!over)
            return false;
        ProgressIndicator()->Show(over);
        return true;
    }
    void HideBusy() override
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            ProgressIndicator()->Hide();
    }
    void ShowNotice(const QString& AText) override { TToast::ShowToast(AText); }
};
} // namespace

void RegisterCallFeedback()
{
    // Registers only when nothing provides this service yet, so an implementation installed
    // earlier stays in place and repeated calls add nothing.
    if (!TWireServices::Support<ICallFeedback>())
        TWireServices::RegisterService(std::make_shared<TCallFeedback>());
}

#include "moc_UPromptWindows.cpp"
