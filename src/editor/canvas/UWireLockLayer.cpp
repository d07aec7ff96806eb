/*
 * Covers a widget so that edits cannot reach it: the base layer keeps itself as large as its
 * parent, swallows presses and lets the wheel pass. SetIsLocked is the one switch: it sets
 * visibility, stacking, focus and mouse transparency together, then calls the virtual hook through
 * which the derived layer closes its panel. The derived layer builds that panel once, and a press
 * or a drop on the closed area shows it. Presses on the panel's own parts are caught by an event
 * filter, and the request for the lock leaves through a callback.
 */
#include "editor/canvas/UWireLockLayer.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "PCommon/Language/UMessageID.h"

namespace {
// A child that paints itself and knows whether the pointer is over it.
class TLockPainted : public QWidget {
public:
    TLockPainted(QWidget* AParent, std::function<void(QPainter&, const TLockPainted&)> APaint)
        : QWidget(AParent), FPaint(std::move(APaint))
    {
    }
    bool Hovered = false;
    // Runs on the press, not on the release; may stay empty.
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Called without a test, so the constructor needs a non-empty function.
        FPaint(p, *this);
    }
    void enterEvent(QEnterEvent*) override
    {
        Hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        Hovered = false;
        update();
    }
    void mousePressEvent(QMouseEvent* AEvent) override
    {
        // Accepting keeps the press from climbing to the parent widget.
        AEvent->accept();
        if (OnClick)
            OnClick();
    }

private:
    std::function<void(QPainter&, const TLockPainted&)> FPaint;
};
} // namespace

// ---- TWireLockLayer ----

TWireLockLayer::TWireLockLayer(QWidget* AParent) : QWidget(AParent)
{
    setCursor(Qt::ForbiddenCursor);
    // The filter sees only later resizes, so the present size is taken over here by hand.
    if (AParent) {
        AParent->installEventFilter(this);
        setGeometry(AParent->rect());
    }
    // Within this constructor the virtual hook still resolves to the empty base version, so a
    // derived class must bring its own parts into the starting state itself.
    SetIsLocked(true);
}

// There is no early return for an unchanged value: locking again raises the layer above siblings
// added since and runs the hook once more.
void TWireLockLayer::SetIsLocked(bool AValue)
{
    FIsLocked = AValue;
    // An unlocked layer lets every press through.
    setAttribute(Qt::WA_TransparentForMouseEvents, !AValue);
    setVisible(AValue);
    if (AValue)
        raise();
    // While locked, a click moves the keyboard focus to the layer and away from what it covers.
    setFocusPolicy(AValue ? Qt::ClickFocus : Qt::NoFocus);
    DoLockedChanged(AValue);
    update();
}

bool TWireLockLayer::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The event is only watched, not consumed, so the parent still handles its own resize.
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(AWatched, AEvent);
}

void TWireLockLayer::mousePressEvent(QMouseEvent* AEvent)
{
    // QWidget ignores a press by default, which would hand it to the parent; accepting ends it
    // here.
    AEvent->accept();
}

void TWireLockLayer::mouseReleaseEvent(QMouseEvent* AEvent)
{
    AEvent->accept();
}

void TWireLockLayer::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    AEvent->accept();
}

void TWireLockLayer::contextMenuEvent(QContextMenuEvent* AEvent)
{
    // The right button's menu edits too: it never reaches what lies below.
    AEvent->accept();
}

void TWireLockLayer::wheelEvent(QWheelEvent* AEvent)
{
    // Scrolling still shows the page; only edits are closed.
    AEvent->ignore();
}

// ---- TWirePageWorkerLockLayer ----

TWirePageWorkerLockLayer::TWirePageWorkerLockLayer(QWidget* AParent) : TWireLockLayer(AParent)
{
    setObjectName(QStringLiteral("PageWorkerLockLayer"));
    // Without tracking, moves arrive only while a button is down, and the cursor could not follow
    // a plain hover.
    setMouseTracking(true);
    setAcceptDrops(true);
    // The panel must exist before HideInfo, which uses it without a null check.
    CreatePanel();
    HideInfo();
}

TWirePageWorkerLockLayer::~TWirePageWorkerLockLayer()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

void TWirePageWorkerLockLayer::CreatePanel()
{
    FBackground = new QWidget(this);
    FBackground->setObjectName(QStringLiteral("LockInfoPanel"));
    // The column needs 30 + 48 + 10 + 20 + 24 + 10 = 142 of the 150 in height; a taller row has to
    // fit into the remaining 8 or the panel must grow.
    FBackground->setFixedSize(240, 150);
    FBackground->setAutoFillBackground(true);
    // The selector by object name keeps the border off the child labels.
    FBackground->setStyleSheet(QStringLiteral("#LockInfoPanel { background: #FFFFFF; border: 1px solid #808080; }"));
    FBackground->setCursor(Qt::ArrowCursor);
    FBackground->installEventFilter(this);

    auto* close = new TLockPainted(FBackground, [](QPainter& p, const TLockPainted& w) {
        if (w.Hovered)
            p.fillRect(w.rect(), QColor::fromRgba(0x20000000));
        p.setPen(QPen(QColor::fromRgba(0xFF666666), 1));
        // Leaves a 9 x 9 square of the 16 x 16 icon, from 3.5 to 12.5, so the cross does not touch
        // the edge.
        const QRectF r = QRectF(w.rect()).adjusted(3.5, 3.5, -3.5, -3.5);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    });
    close->setObjectName(QStringLiteral("LockInfoClose"));
    close->setFixedSize(16, 16);
    // Placed by hand outside the layout, at x = 219; the fixed panel width keeps this valid.
    close->move(240 - 16 - 5, 5);
    close->setCursor(Qt::ArrowCursor);
    close->OnClick = [this] { HideInfo(); };
    FCloseIcon = close;

    auto* layout = new QVBoxLayout(FBackground);
    layout->setContentsMargins(0, 30, 0, 10);
    layout->setSpacing(0);
    // The colour is asked for at each painting, so a change of state needs only a repaint.
    auto* sign = new TLockPainted(FBackground, [this](QPainter& p, const TLockPainted& w) {
        constexpr double thick = 5;
        p.setPen(QPen(QColor::fromRgba(SignColor()), thick));
        const double side = std::min(w.width(), w.height());
        QRectF sq((w.width() - side) / 2, (w.height() - side) / 2, side, side);
        // The pen straddles the outline, so half its width is taken off each side: 48 becomes 43
        // and the ring stays within the widget.
        sq.adjust(thick / 2, thick / 2, -thick / 2, -thick / 2);
        p.drawEllipse(sq);
        const QPointF c = sq.center();
        const double r = sq.width() / 2;
        // Angles run clockwise because y grows downwards: 225 degrees is the upper left and 45 the
        // lower right, so the bar crosses the centre.
        const auto at = [&](double deg) {
            const double a = deg * M_PI / 180;
            return QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        };
        p.drawLine(at(225), at(45));
    });
    sign->setObjectName(QStringLiteral("LockInfoSign"));
    sign->setFixedSize(48, 48);
    // A press on the sign falls through to the panel, where the filter swallows it.
    sign->setAttribute(Qt::WA_TransparentForMouseEvents);
    FIcon = sign;
    layout->addWidget(sign, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    FText = new QLabel(FBackground);
    FText->setObjectName(QStringLiteral("LockInfoText"));
    FText->setAlignment(Qt::AlignCenter);
    FText->setFixedHeight(20);
    FText->setContentsMargins(10, 0, 10, 0);
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(FText);
    FLockText = new QLabel(FBackground);
    FLockText->setObjectName(QStringLiteral("LockInfoLockText"));
    FLockText->setAlignment(Qt::AlignCenter);
    FLockText->setFixedHeight(24);
    FLockText->setContentsMargins(10, 0, 10, 0);
    FLockText->setCursor(Qt::PointingHandCursor);
    // Black, the accent colour while the pointer is over it.
    FLockText->setStyleSheet(QStringLiteral("QLabel { color: #000000; } QLabel:hover { color: #FE4066; }"));
    // A plain label reports no click; eventFilter picks up its press instead.
    FLockText->installEventFilter(this);
    layout->addWidget(FLockText);
    // The widgets created after the icon would otherwise lie above it.
    close->raise();
}

// Returning true stops a press before it climbs to the layer, whose own handler would open the
// panel. Everything else goes to the base, which needs the parent's resize.
bool TWirePageWorkerLockLayer::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonPress) {
        if (AWatched == FLockText) {
            if (OnChangeLock)
                OnChangeLock(this);
            return true;
        }
        // A press on the panel itself leaves it open.
        if (AWatched == FBackground)
            return true;
    }
    return TWireLockLayer::eventFilter(AWatched, AEvent);
}

void TWirePageWorkerLockLayer::SetIsCanUnlock(bool AValue)
{
    FIsCanUnlock = AValue;
    FIcon->update();
}

// Sets the texts and centres the panel at each showing: a layer of 1000 x 600 puts it at 380, 225.
void TWirePageWorkerLockLayer::ShowInfo()
{
    FText->setText(MessageTexts[msgEnterpriseProjectCanNotEdit]);
    FLockText->setText(MessageTexts[msgEnterpriseProjectClickToLockEdit]);
    FBackground->move((width() - FBackground->width()) / 2, (height() - FBackground->height()) / 2);
    FBackground->show();
    FBackground->raise();
}

void TWirePageWorkerLockLayer::HideInfo()
{
    FBackground->hide();
}

bool TWirePageWorkerLockLayer::IsInfoShown() const
{
    // Also false while the layer itself is hidden, whatever the panel's own state.
    return FBackground->isVisible();
}

void TWirePageWorkerLockLayer::DoLockedChanged(bool)
{
    // Runs on each SetIsLocked call, even one that changes nothing, so an open panel closes then
    // too.
    if (FBackground)
        HideInfo();
}

void TWirePageWorkerLockLayer::mousePressEvent(QMouseEvent* AEvent)
{
    AEvent->accept();
    ShowInfo();
}

void TWirePageWorkerLockLayer::mouseMoveEvent(QMouseEvent* AEvent)
{
    // The panel's geometry and the event position are both in the layer's coordinates, so no
    // mapping is needed.
    const bool overPanel = FBackground->isVisible() && FBackground->geometry().contains(AEvent->position().toPoint());
    setCursor(overPanel ? Qt::ArrowCursor : Qt::ForbiddenCursor);
}

void TWirePageWorkerLockLayer::resizeEvent(QResizeEvent* AEvent)
{
    TWireLockLayer::resizeEvent(AEvent);
    // Done for a hidden panel too, and keeps an open one centred.
    FBackground->move((width() - FBackground->width()) / 2, (height() - FBackground->height()) / 2);
}

void TWirePageWorkerLockLayer::dragEnterEvent(QDragEnterEvent* AEvent)
{
    // A locked page takes no drop; the drop shows why.
    if (IsLocked())
        AEvent->acceptProposedAction();
}

void TWirePageWorkerLockLayer::dropEvent(QDropEvent* AEvent)
{
    // The ignore action tells the drag's source that nothing was taken, so a move does not remove
    // its data; accepting then ends the event here.
    AEvent->setDropAction(Qt::IgnoreAction);
    AEvent->accept();
    if (IsLocked() && !IsInfoShown())
        ShowInfo();
}
