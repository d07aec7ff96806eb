/*
 * Moves one widget in over another with a push, slide or fade, and offers these transitions as
 * selectable tiles. Play puts both widgets at their starting places and hands each moving property
 * to AnimateFloat, which first finishes an older animation of that property. TAniSelector builds
 * its tiles in SetData, so that call has to come before SetAniType can select one. A tile plays
 * its own transition on two miniature pages while hovered; a press selects it, updates the
 * selector, clears the other tiles and only then emits the signal.
 */
#include "editor/interaction/editors/UAnimate.h"

#include <QEventLoop>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include "Tavren/USysUtils.h"

namespace {

constexpr QRgb KTile = 0xFF41C7D6, KTileSelected = 0xFF1E828C, KTargetTile = 0xFFFACF4E;

// One of a tile's two miniature pages: a fill with the tile's icon in the middle.
class TAniMiniPage : public QWidget {
public:
    TAniMiniPage(QWidget* AParent, QRgb AFill) : QWidget(AParent), Fill(AFill)
    {
        // Mouse events pass through to the tile, which would otherwise lose its presses while a
        // page covers it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QRgb Fill;
    QImage Icon;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(Fill));
        if (!Icon.isNull())
            p.drawImage(QPointF((width() - Icon.width()) / 2.0, (height() - Icon.height()) / 2.0), Icon);
    }
};

bool IsVertical(TWireLinkAnimateType AType)
{
    return AType == TWireLinkAnimateType::AmPushUp || AType == TWireLinkAnimateType::AmPushDown
        || AType == TWireLinkAnimateType::AmSlideUp || AType == TWireLinkAnimateType::AmSlideDown;
}

} // namespace

// ---- transitions ----

QGraphicsOpacityEffect* TAniUtil::OpacityEffect(QWidget* AControl)
{
    // Reusing the effect matters because setGraphicsEffect deletes the one it replaces, along with
    // its place as target of a running animation.
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(AControl->graphicsEffect()))
        return effect;
    auto* effect = new QGraphicsOpacityEffect(AControl);
    // Qt starts a new opacity effect at 0.7, which would leave the widget slightly faded.
    effect->setOpacity(1);
    AControl->setGraphicsEffect(effect);
    return effect;
}

// Finds earlier animations among the direct children of AControl, so calls for one property must
// pass the same AControl. Without AIsWait the returned animation deletes itself after it ends, so
// don't keep the pointer; with AIsWait the result is null.
QPropertyAnimation* TAniUtil::AnimateFloat(QWidget* AControl, QObject* ATarget, const QByteArray& APropName,
                                           const QVariant& AStopValue, int ADurationMs, bool AIsWait)
{
    // Newest first, as the animations were added.
    const QList<QPropertyAnimation*> running = AControl->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly);
    for (auto it = running.rbegin(); it != running.rend(); ++it) {
        QPropertyAnimation* old = *it;
        if (old->targetObject() != ATarget || old->propertyName().compare(APropName, Qt::CaseInsensitive) != 0)
            continue;
        old->setCurrentTime(old->totalDuration());
        old->stop();
        // Deleted at once, not later: if an outer call still waits for this animation, destroyed
        // ends its loop and its guard turns null.
        delete old;
    }
    auto* ani = new QPropertyAnimation(ATarget, APropName, AControl);
    ani->setDuration(std::max(0, ADurationMs));
    // Starts from the property's present value, so the caller has to place the widget or set the
    // opacity beforehand.
    ani->setStartValue(ATarget->property(APropName));
    ani->setEndValue(AStopValue);
    QPointer<QPropertyAnimation> guard = ani;
    if (!AIsWait) {
        QObject::connect(ani, &QAbstractAnimation::finished, ani, &QObject::deleteLater);
        ani->start();
        return ani;
    }
    QEventLoop loop;
    QObject::connect(ani, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
    QObject::connect(ani, &QObject::destroyed, &loop, &QEventLoop::quit);
    ani->start();
    // A duration of 0 finishes inside start(), before the loop runs. Its quit would have no effect
    // and exec() would wait without end, hence the check for Running.
    if (guard && ani->state() == QAbstractAnimation::Running)
        loop.exec();
    // Events handled in the loop may have deleted the animation, together with its widget or
    // through a newer call.
    if (guard)
        guard->deleteLater();
    return nullptr;
}

void TAniUtil::Play(TWireLinkAnimateType AAniType, QWidget* ACurrent, QWidget* ATarget, int ADurationMs, bool AIsWait)
{
    if (!ACurrent || !ATarget)
        return;
    const int w = ACurrent->width(), h = ACurrent->height();
    const bool landscape = w > h;
    // Computed in double so that large sides cannot overflow an int.
    const double area = double(w) * double(h);
    // A square counts as not landscape: a 20 x 20 tile with 500 ms takes 750 ms for up and down.
    const int vertical = landscape ? ADurationMs : int(ADurationMs * 1.5);
    ACurrent->move(0, 0);
    using A = TWireLinkAnimateType;
    auto place = [&](QPoint AAt) {
        ATarget->move(AAt);
        ATarget->raise();
    };
    switch (AAniType) {
    case A::AmPushLeft:
    case A::AmPushRight:
    case A::AmPushUp:
    case A::AmPushDown:
    case A::AmSlideLeft:
    case A::AmSlideRight:
    case A::AmSlideUp:
    case A::AmSlideDown: {
        const bool push = AAniType <= A::AmPushDown;
        // Relies on the slide types following the push types in the same order, four apart: left
        // is 5 and maps to pushLeft, 1.
        const A dir = push ? AAniType : A(int(AAniType) - 4);
        QPoint from, currentTo;
        switch (dir) {
        // At a width of 100 the target travels from 100 to 0 while the current widget goes from 0
        // to -100, so their edges stay together.
        case A::AmPushLeft: from = {w, 0}, currentTo = {-w, 0}; break;
        case A::AmPushRight: from = {-ATarget->width(), 0}, currentTo = {w, 0}; break;
        case A::AmPushUp: from = {0, h}, currentTo = {0, -h}; break;
        default: from = {0, -ATarget->height()}, currentTo = {0, h}; break;
        }
        place(from);
        const int ms = IsVertical(AAniType) ? vertical : ADurationMs;
        if (push) {
            // Only the second animation may wait. If this one did, the current widget would not
            // start to move until the target had arrived.
            AnimateFloat(ATarget, ATarget, "pos", QPoint(0, 0), ms, false);
            AnimateFloat(ACurrent, ACurrent, "pos", currentTo, ms, AIsWait);
        } else {
            AnimateFloat(ATarget, ATarget, "pos", QPoint(0, 0), ms, AIsWait);
        }
        break;
    }
    case A::AmFade: {
        place({0, 0});
        QGraphicsOpacityEffect* effect = OpacityEffect(ATarget);
        effect->setOpacity(0);
        // With 120 ms, a 100 x 100 widget fades in 120, a 500 x 500 one in 180 and anything larger
        // in 240.
        const int ms = area <= 10000 ? ADurationMs : (area <= 250000 ? int(ADurationMs * 1.5) : ADurationMs * 2);
        AnimateFloat(ATarget, effect, "opacity", 1.0, ms, AIsWait);
        break;
    }
    // Types without an animation put the target on top at once.
    default:
        place({0, 0});
        break;
    }
}

// Base times that Play may stretch: 180 becomes 270 for a push up on a portrait page.
int TAniUtil::PageAniDuration(TWireLinkAnimateType AAniType)
{
    using A = TWireLinkAnimateType;
    switch (AAniType) {
    case A::AmPushLeft:
    case A::AmPushRight:
    case A::AmSlideLeft:
    case A::AmSlideRight:
    case A::AmIris:
        return 280;
    case A::AmPushUp:
    case A::AmPushDown:
    case A::AmSlideUp:
    case A::AmSlideDown:
        return 180;
    case A::AmFade:
        return 120;
    default:
        return 0;
    }
}

void TAniUtil::PlayPageAni(TWireLinkAnimateType AAniType, QWidget* ACurrent, QWidget* ATarget)
{
    Play(AAniType, ACurrent, ATarget, PageAniDuration(AAniType), false);
}

TWireLinkAnimateType TAniUtil::GetReverseAni(TWireLinkAnimateType AAni)
{
    using A = TWireLinkAnimateType;
    switch (AAni) {
    case A::AmPushLeft: return A::AmPushRight;
    case A::AmPushRight: return A::AmPushLeft;
    case A::AmPushUp: return A::AmPushDown;
    case A::AmPushDown: return A::AmPushUp;
    case A::AmSlideLeft: return A::AmSlideRight;
    case A::AmSlideRight: return A::AmSlideLeft;
    case A::AmSlideUp: return A::AmSlideDown;
    case A::AmSlideDown: return A::AmSlideUp;
    // Types without a direction are their own reverse.
    default: return AAni;
    }
}

// ---- flow layout ----

TFlowLayout::TFlowLayout(QWidget* AParent, int AGap) : QLayout(AParent), FGap(AGap)
{
    setContentsMargins(0, 0, 0, 0);
}

TFlowLayout::~TFlowLayout()
{
    // The layout owns its items and QLayout does not free them. Deleting an item leaves its widget
    // alone.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem* AItem)
{
    FItems.append(AItem);
}

QLayoutItem* TFlowLayout::itemAt(int AIndex) const
{
    // value() gives null past the end, which is how Qt's own loops over a layout know to stop.
    return FItems.value(AIndex);
}

QLayoutItem* TFlowLayout::takeAt(int AIndex)
{
    return AIndex >= 0 && AIndex < FItems.size() ? FItems.takeAt(AIndex) : nullptr;
}

// The largest single item, not a full row, so the layout can shrink to one column; heightForWidth
// gives the height that results.
QSize TFlowLayout::minimumSize() const
{
    QSize size(0, 0);
    for (const QLayoutItem* item : FItems)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void TFlowLayout::setGeometry(const QRect& ARect)
{
    QLayout::setGeometry(ARect);
    Place(ARect, true);
}

// Measures and places with the same steps, so heightForWidth agrees with the real layout. Three
// 20-pixel tiles with a gap of 10 in a width of 50 put two in the first row and the third at y 30,
// for a height of 50.
int TFlowLayout::Place(const QRect& ARect, bool AApply) const
{
    int x = ARect.x(), y = ARect.y(), rowHeight = 0;
    for (QLayoutItem* item : FItems) {
        const QSize hint = item->sizeHint();
        // The first item of a row never wraps, even when it is too wide. QRect::right() is one
        // less than the true edge, hence the + 1.
        if (x > ARect.x() && x + hint.width() > ARect.right() + 1) {
            x = ARect.x();
            y += rowHeight + FGap;
            rowHeight = 0;
        }
        if (AApply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + FGap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight - ARect.y();
}

// ---- picker ----

QString AniIconKey(TWireLinkAnimateType AAniType)
{
    // Indexed by the enum value, so the order has to follow TWireLinkAnimateType; a value past the
    // table gives an empty key.
    static const char* const KKeys[] = {"none", "pushLeft", "pushRight", "pushUp", "pushDown", "left",
                                        "right", "up",       "down",      "fade"};
    const int i = int(AAniType);
    return i >= 0 && i < int(std::size(KKeys)) ? QLatin1String(KKeys[i]) : QString();
}

TAniSelectorItem::TAniSelectorItem(TAniSelector* ASelector)
    : QWidget(ASelector), FSelector(ASelector), FCurrent(new TAniMiniPage(this, KTile)),
      FTarget(new TAniMiniPage(this, KTargetTile))
{
    resize(20, 20);
    setFixedSize(20, 20);
    FCurrent->setGeometry(0, 0, width(), height());
    // Starts just outside the tile, where the parent clips it away.
    FTarget->setGeometry(width(), 0, width(), height());
}

void TAniSelectorItem::SetAniType(TWireLinkAnimateType AValue)
{
    FAniType = AValue;
    FIcon = LoadBitmapFromResourceKey(AniIconKey(AValue));
    static_cast<TAniMiniPage*>(FCurrent)->Icon = FIcon;
    static_cast<TAniMiniPage*>(FTarget)->Icon = FIcon;
    update();
}

void TAniSelectorItem::ApplyColours()
{
    static_cast<TAniMiniPage*>(FCurrent)->Fill = FSelected ? KTileSelected : KTile;
    static_cast<TAniMiniPage*>(FTarget)->Fill = FSelected ? KTileSelected : KTargetTile;
    FCurrent->update();
    FTarget->update();
    update();
}

void TAniSelectorItem::SetSelected(bool AValue)
{
    // Ends the call when nothing changes, so selecting the same tile again emits no signal.
    if (FSelected == AValue)
        return;
    FSelected = AValue;
    if (AValue) {
        FSelector->FSelItem = this;
        FSelector->FAniType = FAniType;
        // The other tiles are called with false, so they neither loop over the selector again nor
        // emit.
        for (TAniSelectorItem* other : FSelector->FItems)
            if (other != this)
                other->SetSelected(false);
    }
    ApplyColours();
    if (AValue)
        emit FSelector->ItemSelectedChanged(FSelector, this);
}

void TAniSelectorItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(FSelected ? KTileSelected : KTile));
    if (!FIcon.isNull())
        p.drawImage(QPointF((width() - FIcon.width()) / 2.0, (height() - FIcon.height()) / 2.0), FIcon);
}

void TAniSelectorItem::enterEvent(QEnterEvent* AEvent)
{
    QWidget::enterEvent(AEvent);
    FCurrent->show();
    FTarget->show();
    // Does not wait, since a nested event loop inside an enter event would hold up its handling.
    TAniUtil::Play(FAniType, FCurrent, FTarget, 500, false);
}

void TAniSelectorItem::leaveEvent(QEvent* AEvent)
{
    QWidget::leaveEvent(AEvent);
    FCurrent->hide();
    FTarget->hide();
    FCurrent->move(0, 0);
    FTarget->move(width(), 0);
}

void TAniSelectorItem::mousePressEvent(QMouseEvent* AEvent)
{
    QWidget::mousePressEvent(AEvent);
    // The button is not checked, so any mouse button selects.
    SetSelected(true);
}

void TAniSelectorItem::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    FCurrent->resize(size());
    FTarget->resize(size());
}

TAniSelector::TAniSelector(QWidget* AParent) : QWidget(AParent), FLayout(new TFlowLayout(this, 10)) {}

void TAniSelector::SetAniType(TWireLinkAnimateType AValue)
{
    for (TAniSelectorItem* item : FItems)
        if (item->AniType() == AValue) {
            // Set here as well because SetSelected returns early for a tile that is already
            // selected.
            FAniType = AValue;
            item->SetSelected(true);
            return;
        }
}

// The selection does not survive: FSelItem becomes null while FAniType keeps its old value, so
// call SetAniType afterwards to mark a tile.
void TAniSelector::SetData(quint32 AValue)
{
    for (TAniSelectorItem* item : FItems) {
        FLayout->removeWidget(item);
        delete item;
    }
    FItems.clear();
    // The tile it pointed to has just been deleted.
    FSelItem = nullptr;
    FData = AValue;
    using A = TWireLinkAnimateType;
    // The iris never gets a tile; "none" comes last.
    const A order[] = {A::AmPushLeft, A::AmPushRight, A::AmPushUp, A::AmPushDown, A::AmSlideLeft,
                       A::AmSlideRight, A::AmSlideUp, A::AmSlideDown, A::AmFade, A::AmNone};
    for (A type : order) {
        // Bit 9 is the fade and bit 0 "none", so 513 gives those two tiles in that order.
        if (!(AValue & (1u << int(type))))
            continue;
        auto* item = new TAniSelectorItem(this);
        item->SetAniType(type);
        FLayout->addWidget(item);
        FItems.push_back(item);
        // A child added to a widget that is already visible stays hidden until it is shown.
        item->show();
    }
}

#include "moc_UAnimate.cpp"
