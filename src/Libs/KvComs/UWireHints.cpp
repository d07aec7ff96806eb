/*
 * Shows callout balloons for registered controls, using one shared balloon and one timer. SetHint
 * stores a record and makes the manager an event filter on the control. Entering the control fills
 * and places the hidden balloon and starts the timer; the first TimerFired shows it and the next
 * one hides it. Leaving or pressing the control stops the timer and hides the balloon at once.
 * Records are keyed by object pointer, so they must go when their control dies, which
 * ControlDestroyed takes care of.
 */
#include "Libs/KvComs/UWireHints.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cmath>

// The callout balloon: a rounded-free rectangle with a small arrow at its top or bottom
// and a painted drop shadow (no graphics effect).
class THintBalloon : public QWidget {
public:
    explicit THintBalloon(QWidget* AParent) : QWidget(AParent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    QString Text;
    THintPlacement Place;
    QColor Fill, Stroke, Font;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int cl = THintManager::kCalloutLength;
        // The widget is 6 larger each way than the computed balloon, and the half pixel centres
        // the 1-wide pen. With text 16 high the balloon is 26 and the widget 32, so the body is 32
        // - 6 - 7 = 19 high. With the arrow below, the body ends at 19.5, the tip at 25.5 and the
        // shadow, 6 lower, at 31.5, just inside the widget.
        const QRectF body = Place.ArrowAtBottom ? QRectF(0.5, 0.5, width() - 7, height() - cl - 7)
                                                : QRectF(0.5, cl + 0.5, width() - 7, height() - cl - 7);
        QPainterPath path;
        path.addRect(body);
        const double ax = Place.CalloutOffset;
        QPolygonF arrow;
        if (Place.ArrowAtBottom)
            arrow << QPointF(ax, body.bottom()) << QPointF(ax + THintManager::kCalloutWidth / 2.0, body.bottom() + cl)
                  << QPointF(ax + THintManager::kCalloutWidth, body.bottom());
        else
            arrow << QPointF(ax, body.top()) << QPointF(ax + THintManager::kCalloutWidth / 2.0, body.top() - cl)
                  << QPointF(ax + THintManager::kCalloutWidth, body.top());
        QPainterPath a;
        a.addPolygon(arrow);
        // Uniting the shapes removes the edge between body and arrow, so the outline runs round
        // both without a line across the arrow's base.
        path = path.united(a);
        QColor shadow(0, 0, 0, int(255 * 0.15));
        p.fillPath(path.translated(0, 6), shadow);
        p.fillPath(path, Fill);
        p.setPen(QPen(Stroke, 1));
        p.drawPath(path);
        p.setPen(Font);
        p.drawText(body.adjusted(THintManager::kTextMargin, 0, -THintManager::kTextMargin, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Text);
    }
};

namespace {
// Turns null when the application object deletes the manager, so it cannot dangle during shutdown.
QPointer<THintManager> gHintManager;

QWidget* FormOf(QWidget* AControl)
{
    return AControl ? AControl->window() : nullptr;
}
} // namespace

THintManager* HintManager()
{
    if (!gHintManager)
        gHintManager = new THintManager(qApp);
    return gHintManager;
}

void CancelObjectHint(QObject* AObject)
{
    // Pages built on worker threads (quick previews) never hold hints: the manager lives
    // on the main thread and is only asked there.
    THintManager* manager = gHintManager.data();
    if (manager && manager->thread() == QThread::currentThread())
        manager->CancelHint(AObject);
}

THintManager::THintManager(QObject* AOwner) : QObject(AOwner), FTimer(new QTimer(this))
{
    // The timer repeats, so TimerFired stops it explicitly before deciding on the next phase.
    FTimer->setSingleShot(false);
    connect(FTimer, &QTimer::timeout, this, &THintManager::TimerFired);
}

THintManager::~THintManager()
{
    ClearHint();
    // The balloon is a child of some form, not of the manager. If that form is already gone, the
    // QPointer is null and the delete does nothing.
    delete FCallHint;
}

// Times of zero or less keep the current value, while the colours and the dynamic flag are always
// taken. Hints already set keep their delay, because SetHint copies it into the record.
void THintManager::Init(int ATimeBeforeShow, int ATimeToShow, bool ADynamicShow, TAlphaColor AFillColor,
                        TAlphaColor AStrokeColor, TAlphaColor AFontColor)
{
    if (ATimeBeforeShow > 0)
        FCommonTimeBefore = ATimeBeforeShow;
    if (ATimeToShow > 0)
        FTimeShow = ATimeToShow;
    FDynamicTime = ADynamicShow;
    FFillColor = AFillColor;
    FStrokeColor = AStrokeColor;
    FFontColor = AFontColor;
}

void THintManager::SetHint(QWidget* AControl, const QString& AText, const QString& AHelpID, int ABeforeTime)
{
    if (!AControl)
        return;
    // Removes an earlier record together with its connection, so setting a hint twice does not
    // connect the destroyed signal twice.
    CancelHint(AControl);
    TRecord rec;
    rec.Text = AText;
    rec.HelpID = AHelpID;
    // Only -1 means the default; a delay of 0 is kept as 0.
    rec.BeforeTime = ABeforeTime == -1 ? FCommonTimeBefore : ABeforeTime;
    FRecords.insert(AControl, rec);
    connect(AControl, &QObject::destroyed, this, &THintManager::ControlDestroyed);
    FTimeShow = 5000;
    AControl->installEventFilter(this);
}

void THintManager::CancelHint(QObject* AControl)
{
    if (!AControl || !FRecords.contains(AControl))
        return;
    AControl->removeEventFilter(this);
    disconnect(AControl, &QObject::destroyed, this, &THintManager::ControlDestroyed);
    FRecords.remove(AControl);
}

void THintManager::ClearHint()
{
    // Works on a copy of the keys because CancelHint removes entries from the hash.
    const QList<const QObject*> keys = FRecords.keys();
    for (const QObject* o : keys)
        CancelHint(const_cast<QObject*>(o));
    FRecords.clear();
}

// Runs from the QObject destructor, when the widget part no longer exists, so the pointer serves
// only as a key and for comparison.
void THintManager::ControlDestroyed(QObject* AControl)
{
    FRecords.remove(AControl);
    FTimer->stop();
    // A QPointer to the dying control already reads null when the destroyed signal arrives, so the
    // null test is what recognises the balloon's own control.
    if (FBalloonControl == AControl || !FBalloonControl)
        HideBalloon();
}

QString THintManager::HintText(const QObject* AControl) const
{
    return FRecords.value(AControl).Text;
}

int THintManager::HintDelay(const QObject* AControl) const
{
    return FRecords.contains(AControl) ? FRecords.value(AControl).BeforeTime : -1;
}

bool THintManager::IsBalloonVisible() const
{
    return FCallHint && FCallHint->isVisible();
}

QWidget* THintManager::Balloon() const
{
    return FCallHint;
}

bool THintManager::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The control's own handling runs after ours, as the event goes on.
    if (FRecords.contains(AWatched)) {
        QWidget* w = qobject_cast<QWidget*>(AWatched);
        switch (AEvent->type()) {
        case QEvent::Enter:
            ControlEnter(w);
            break;
        case QEvent::Leave:
            ControlLeave(w);
            break;
        // A press also cancels a balloon that is still waiting for its delay; it takes a new Enter
        // to arm it again.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            FTimer->stop();
            HideBalloon();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

// Coordinates are those of the form. For a control at (10, 10) sized 80 x 24, text of 100 x 16 and
// a client area of 800 x 600, the balloon is 6 + 100 + 6 = 112 wide and 8 + 16 + 2 = 26 high,
// placed at (10, 36) with the arrow offset at 12.
THintPlacement THintManager::ComputePlacement(const QRect& AControlRect, const QSize& ATextSize, bool AHasHelp,
                                              const QSize& AClientSize)
{
    THintPlacement pl;
    int w = ATextSize.width();
    if (AHasHelp)
        w += kHelpButtonSize;
    w = std::min(w, kMaxTextWidth);
    int bw = kTextMargin + w + kTextMargin;
    if (AHasHelp)
        bw += kTextMargin; // the help button's margins
    const int bh = (kCalloutLength + 2) + ATextSize.height() + 2;
    const QRect& r = AControlRect;
    int x = r.left();
    int y = r.top() + r.height() + 2;
    // Shifts the balloon left to stay inside the form, and the offset grows so the arrow still
    // starts at the control's left. With left 750, width 112 and client width 800, x becomes 683
    // and the offset 67.
    if (x + bw > AClientSize.width())
        x = AClientSize.width() - bw - 5;
    pl.CalloutOffset = std::max(r.left() - x, 12);
    // For a control too narrow for the arrow's minimum offset, the balloon moves so that the
    // arrow's centre meets the control's. With left 10 and width 10, x becomes 15 - 6 - 12 = -3,
    // and the centre is -3 + 12 + 6 = 15.
    if (r.left() + r.width() < x + pl.CalloutOffset + kCalloutWidth / 2)
        x = int(std::nearbyint(r.left() + r.width() / 2.0 - kCalloutWidth / 2.0 - pl.CalloutOffset));
    // Not enough room below turns the balloon upwards: y 596 with height 26 in a client height of
    // 600 becomes 596 - 26 - 25 = 545.
    if (y + bh > AClientSize.height()) {
        y = y - bh - 25;
        pl.ArrowAtBottom = true;
    }
    pl.Balloon = QRect(x, y, bw, bh);
    return pl;
}

// Prepares the balloon but leaves it hidden; TimerFired shows it after the record's delay. Moving
// straight to another hinted control reuses the same balloon and starts the delay afresh.
void THintManager::ControlEnter(QWidget* AControl)
{
    QWidget* form = FormOf(AControl);
    if (!form)
        return;
    if (!FCallHint) {
        FCallHint = new THintBalloon(form);
        FCallHint->hide();
    } else if (FCallHint->isVisible()) {
        FCallHint->hide();
    }
    // The placement is in form coordinates, so the balloon has to be a child of the form that
    // holds the control.
    if (FCallHint->parentWidget() != form)
        FCallHint->setParent(form);
    FBalloonControl = AControl;
    const TRecord rec = FRecords.value(AControl);
    FCallHint->Text = rec.Text;
    FCallHint->Fill = QColor::fromRgba(FFillColor);
    FCallHint->Stroke = QColor::fromRgba(FStrokeColor);
    FCallHint->Font = QColor::fromRgba(FFontColor);
    const QFontMetrics fm(FCallHint->font());
    const QSize text(fm.horizontalAdvance(rec.Text), fm.height());
    const QRect r(AControl->mapTo(form, QPoint(0, 0)), AControl->size());
    const THintPlacement pl = ComputePlacement(r, text, !rec.HelpID.isEmpty(), form->size());
    FCallHint->Place = pl;
    // Room for the painted shadow below and right.
    FCallHint->setGeometry(pl.Balloon.adjusted(0, 0, 6, 6));
    FCallHint->hide();
    FTimer->stop();
    FTimer->setInterval(rec.BeforeTime);
    FTimer->start();
}

void THintManager::ControlLeave(QWidget* AControl)
{
    if (!FCallHint)
        return;
    Q_UNUSED(AControl);
    // The help button is never shown, so there is nothing to keep the balloon open for:
    // it goes at once (a balloon kept open for it could not be left again).
    FTimer->stop();
    HideBalloon();
}

// Leaves the timer alone, so callers stop it first; otherwise the next tick would show the balloon
// again.
void THintManager::HideBalloon()
{
    if (FCallHint)
        FCallHint->hide();
    FBalloonControl = nullptr;
}

void THintManager::TimerFired()
{
    FTimer->stop();
    if (!FCallHint)
        return;
    // Visibility tells the two phases apart: a visible balloon has had its time, a hidden one has
    // waited out its delay. After hiding, the timer stays stopped until the next Enter.
    if (FCallHint->isVisible()) {
        HideBalloon();
        return;
    }
    FCallHint->show();
    FCallHint->raise();
    int interval = FTimeShow;
    if (FDynamicTime)
        interval += 45 * int(FCallHint->Text.size());
    FTimer->setInterval(interval);
    FTimer->start();
}

#include "moc_UWireHints.cpp"
