// The drawer: titled sections of which one at a time is open.
#include "Libs/KvComs/KVControls.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "Libs/KvLib/UGlobalTypes.h"
#include "Libs/KvLib/UKvGraphics.h"

// ---------------------------------------------------------------- title

TWireDrawerTitle::TWireDrawerTitle(QWidget* AParent) : QWidget(AParent)
{
    // SetIsOpen returns early when the state is unchanged, so without this call a title that
    // starts closed would have no arrow to paint.
    BuildArrow();
}

// Points are in a 5 by 5 box with its origin at the top left. Open gives a triangle filling the
// lower right corner, closed gives one that points right. paintEvent shifts the polygon into
// place, so nothing here depends on the widget's size.
void TWireDrawerTitle::BuildArrow()
{
    FArrow.clear();
    if (FIsOpen)
        FArrow << QPointF(0, 5) << QPointF(5, 5) << QPointF(5, 0);
    else
        FArrow << QPointF(0, 0) << QPointF(0, 5) << QPointF(2.5, 2.5);
}

// Changes just the flag and the arrow. The height of the section belongs to the group, which has
// to lay out again after this.
void TWireDrawerTitle::SetIsOpen(bool AValue)
{
    if (AValue == FIsOpen)
        return;
    FIsOpen = AValue;
    BuildArrow();
    update();
}

void TWireDrawerTitle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the centre of a 1-wide pen on whole pixels, so the edge lines come
    // out sharp and stay inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillRect(rect(), ToQColor(FillColor));
    p.setPen(QPen(ToQColor(StrokeColor), 1));
    if (Sides & Qt::TopEdge)
        p.drawLine(r.topLeft(), r.topRight());
    if (Sides & Qt::BottomEdge)
        p.drawLine(r.bottomLeft(), r.bottomRight());
    if (Sides & Qt::LeftEdge)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (Sides & Qt::RightEdge)
        p.drawLine(r.topRight(), r.bottomRight());
    // The arrow: centred in a 10-wide strip at the left, 10 in from it.
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(FArrowColor));
    // The arrow box is 5 high, so in a title 30 high it starts at (30 - 5) / 2 = 12.5.
    p.drawPolygon(FArrow.translated(10 + 2.5, (height() - 5) / 2.0));
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(int(FTextSize));
    p.setFont(f);
    p.setPen(ToQColor(FTextColor));
    p.drawText(QRectF(15 + 10, 0, width() - 25, height()), Qt::AlignLeft | Qt::AlignVCenter, FText);
}

void TWireDrawerTitle::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QWidget::mouseReleaseEvent(AEvent);
    // A release outside the title is not a click, so the user can still back out after pressing.
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()))
        Q_EMIT Clicked(this);
}

// ---------------------------------------------------------------- item

TWireDrawerItem::TWireDrawerItem(QWidget* AParent) : QWidget(AParent)
{
    FDrawerTitle = new TWireDrawerTitle(this);
    FContentContainer = new QWidget(this);
    // Passes on the title, not the item, as the sender. TWireDrawerGroup::OnItemClick relies on
    // that when it compares the sender with Title().
    connect(FDrawerTitle, &TWireDrawerTitle::Clicked, this, [this](QObject* s) { Q_EMIT TitleClick(s); });
    resize(width(), int(FTitleHeight));
    // Qt holds back the resize event of a widget that is not yet shown, so the title is placed
    // here by hand as well as in resizeEvent.
    FDrawerTitle->setGeometry(0, 0, width(), int(FTitleHeight));
}

void TWireDrawerItem::SetTitleText(const QString& AValue)
{
    if (AValue == FDrawerTitle->TitleText())
        return;
    FDrawerTitle->SetTitleText(AValue);
    update();
}

// Also shrinks the item to its bare title, even if it was open, so the group must be laid out
// afterwards. AddItem does this by calling AnimateLayout later on.
void TWireDrawerItem::SetTitleHeight(float AValue)
{
    FTitleHeight = AValue;
    FDrawerTitle->setGeometry(0, 0, width(), int(AValue));
    resize(width(), int(AValue));
    update();
}

// The open state is kept in the title. This changes no geometry: the group reads the state through
// FirstOpen and sizes the items from it.
void TWireDrawerItem::SetIsOpen(bool AValue)
{
    if (AValue == IsOpen())
        return;
    FDrawerTitle->SetIsOpen(AValue);
    update();
}

void TWireDrawerItem::SetContentTargetCtrl(QWidget* AValue)
{
    // The former content is detached and not deleted. It then has no parent to destroy it, so
    // whoever supplied it must look after it.
    if (FContentTargetCtrl)
        FContentTargetCtrl->setParent(nullptr);
    FContentTargetCtrl = AValue;
    if (AValue) {
        AValue->setParent(FContentContainer);
        AValue->setGeometry(FContentContainer->rect());
        // Qt hides a widget when its parent changes, so it has to be shown again.
        AValue->show();
    }
}

void TWireDrawerItem::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    FDrawerTitle->setGeometry(0, 0, width(), int(FTitleHeight));
    // With a title of 30, an item 200 high leaves 170 for content. An item no higher than its
    // title gives 0, which hides the container below.
    const int content = std::max(0, height() - int(FTitleHeight));
    FContentContainer->setGeometry(0, int(FTitleHeight), width(), content);
    // A closed drawer shows only its title: its content is not squeezed to nothing, it goes.
    FContentContainer->setVisible(content > 0);
    if (FContentTargetCtrl)
        FContentTargetCtrl->setGeometry(FContentContainer->rect());
}

// ---------------------------------------------------------------- group

TWireDrawerGroup::TWireDrawerGroup(QWidget* AParent) : QWidget(AParent) {}

TWireDrawerGroup::~TWireDrawerGroup()
{
    // The slide handlers use FDrawerList and its items. They are cut off first so that no signal
    // reaches the group while the items, which own the animations, are being deleted.
    for (QVariantAnimation* a : FAnimations)
        a->disconnect(this);
    qDeleteAll(FDrawerList);
    FDrawerList.clear();
}

// The item is created as a child of the group, and the destructor deletes it. A null AContent
// gives a section with an empty container. SetTitleHeight comes after the content so the item
// enters the layout closed, and the append must precede AnimateLayout or the new item would get no
// place.
TWireDrawerItem* TWireDrawerGroup::AddItem(const QString& ATitle, QWidget* AContent)
{
    auto* item = new TWireDrawerItem(this);
    item->SetTitleText(ATitle);
    connect(item, &TWireDrawerItem::TitleClick, this, &TWireDrawerGroup::OnItemClick);
    item->SetContentTargetCtrl(AContent);
    item->SetTitleHeight(30);
    item->resize(width(), item->height());
    item->show();
    FDrawerList.append(item);
    AnimateLayout();
    update();
    return item;
}

// Takes over an existing item and keeps its title height and open state. The change of parent
// hides the item, hence the show.
void TWireDrawerGroup::AddItem(TWireDrawerItem* AItem)
{
    AItem->setParent(this);
    connect(AItem, &TWireDrawerItem::TitleClick, this, &TWireDrawerGroup::OnItemClick);
    AItem->resize(width(), AItem->height());
    AItem->show();
    FDrawerList.append(AItem);
    AnimateLayout();
    update();
}

void TWireDrawerGroup::OnItemClick(QObject* ASender)
{
    for (TWireDrawerItem* item : FDrawerList)
        if (item->Title() == ASender) {
            OpenItem(item);
            return;
        }
}

// A toggle: clicking the open section closes it and leaves none open. The others are closed before
// AnimateLayout, which works from the first open item it finds. ItemOpened follows a closing click
// too, so a handler must check IsOpen to tell the two apart.
void TWireDrawerGroup::OpenItem(TWireDrawerItem* AItem)
{
    AItem->SetIsOpen(!AItem->IsOpen());
    for (TWireDrawerItem* item : FDrawerList)
        if (item != AItem)
            item->SetIsOpen(false);
    AnimateLayout();
    Q_EMIT ItemOpened(AItem);
}

// Returns -1 when no section is open; the layout methods test for that before they index the list.
int TWireDrawerGroup::FirstOpen() const
{
    for (int i = 0; i < FDrawerList.size(); ++i)
        if (FDrawerList[i]->IsOpen())
            return i;
    return -1;
}

int TWireDrawerGroup::OpenItemIndex() const { return FirstOpen(); }

// An index outside the list, such as -1, closes every section. Unlike OpenItem, this emits no
// ItemOpened.
void TWireDrawerGroup::SetOpenItemIndex(int AValue)
{
    for (int i = 0; i < FDrawerList.size(); ++i)
        FDrawerList[i]->SetIsOpen(i == AValue);
    AnimateLayout();
}

// The lower limit for an item: the top of the next one, or the group's bottom edge for the last.
float TWireDrawerGroup::NextTop(int AIndex) const
{
    if (AIndex + 1 < FDrawerList.size())
        return float(FDrawerList[AIndex + 1]->y());
    return float(height());
}

// With nothing open, the titles are stacked from the top at once, without a slide. Otherwise items
// up to the open one slide to the top and later ones to the bottom. Four titles of 30 in a height
// of 300 with index 1 open get the tops 0, 30, 240 and 270, which leaves 30 to 240 for the open
// item.
void TWireDrawerGroup::AnimateLayout()
{
    const int open = FirstOpen();
    if (open < 0) {
        float y = 0;
        for (TWireDrawerItem* item : FDrawerList) {
            item->setGeometry(0, int(y), width(), int(item->TitleHeight()));
            y += item->TitleHeight();
        }
        update();
        return;
    }
    float top = 0;
    for (int k = 0; k <= open; ++k) {
        StartSlide(FDrawerList[k], top);
        top += FDrawerList[k]->TitleHeight();
    }
    // The lowest stop is worked out from the first item's title height, so the layout counts on
    // titles of equal height.
    float stop = height() - (FDrawerList.isEmpty() ? 0 : FDrawerList[0]->TitleHeight());
    for (int k = int(FDrawerList.size()) - 1; k > open; --k) {
        StartSlide(FDrawerList[k], stop);
        stop -= FDrawerList[k]->TitleHeight();
    }
    update();
}

// Animates the position alone; heights follow in SlideStep. Scroll bars are switched off while the
// height changes, and SlideFinished sets them back to as-needed. The animation is a child of the
// item, so it is destroyed with it.
void TWireDrawerGroup::StartSlide(TWireDrawerItem* AItem, float AStop)
{
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(AItem->ContentTargetCtrl())) {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    auto* ani = new QVariantAnimation(AItem);
    ani->setStartValue(double(AItem->y()));
    ani->setEndValue(double(AStop));
    // FAniDuration is in seconds and Qt wants milliseconds: 0.25 becomes 250. The floor of 1 keeps
    // a zero duration from being passed on.
    ani->setDuration(std::max(1, int(FAniDuration * 1000)));
    // The handlers hold a guarded pointer, which turns null if the item is deleted, so they can
    // tell that it is gone.
    QPointer<TWireDrawerItem> item(AItem);
    connect(ani, &QVariantAnimation::valueChanged, this, [this, item](const QVariant& v) {
        if (!item)
            return;
        item->move(0, qRound(v.toDouble()));
        SlideStep(item);
    });
    connect(ani, &QVariantAnimation::finished, this, [this, item, ani] { SlideFinished(item, ani); });
    FAnimations.append(ani);
    ani->start();
}

void TWireDrawerGroup::SlideStep(TWireDrawerItem* AItem)
{
    const int k = int(FDrawerList.indexOf(AItem));
    if (k < 0)
        return;
    // Closed items that are already at title height just move. The open item, and one still
    // closing, stretch or shrink to the gap below: at y 30 with the next item at 240, the height
    // becomes 210. The title height is the lower limit.
    if (AItem->height() > AItem->TitleHeight() || k == FirstOpen())
        AItem->resize(width(), std::max(int(AItem->TitleHeight()), int(NextTop(k) - AItem->y())));
    // The item before this one may have to shrink to the new gap.
    if (k > 0) {
        TWireDrawerItem* prev = FDrawerList[k - 1];
        if (prev->height() > prev->TitleHeight())
            prev->resize(width(), std::max(int(prev->TitleHeight()), int(AItem->y() - prev->y())));
    }
}

// Runs from the animation's own finished signal, so the object may not be deleted on the spot;
// deleteLater waits for the event loop. It leaves FAnimations first, since resizeEvent takes an
// empty list to mean that nothing is sliding.
void TWireDrawerGroup::SlideFinished(TWireDrawerItem* AItem, QVariantAnimation* AAnimation)
{
    FAnimations.removeOne(AAnimation);
    AAnimation->deleteLater();
    if (!AItem)
        return;
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(AItem->ContentTargetCtrl())) {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    // The exact placement hangs on the slide of the last item, so it is not repeated for the
    // others. It clears up rounding and any change of the group's size during the slide.
    if (!FDrawerList.isEmpty() && AItem == FDrawerList.last()) {
        Realign();
        UpdateItemsPosition();
    }
}

// Places everything without animation: titles before the open item from the top, titles after it
// from the bottom, and the open item in what is left. With four titles of 30, a height of 300 and
// index 1 open, top is 30, bottom is 240 and the open item gets 210.
void TWireDrawerGroup::Realign()
{
    const int open = FirstOpen();
    if (open < 0)
        return;
    float top = 0;
    for (int k = 0; k < open; ++k) {
        FDrawerList[k]->setGeometry(0, int(top), width(), int(FDrawerList[k]->TitleHeight()));
        top += FDrawerList[k]->TitleHeight();
    }
    float bottom = height();
    for (int k = int(FDrawerList.size()) - 1; k > open; --k) {
        bottom -= FDrawerList[k]->TitleHeight();
        FDrawerList[k]->setGeometry(0, int(bottom), width(), int(FDrawerList[k]->TitleHeight()));
    }
    // When the titles need more than the group's height, bottom falls below top, and the height is
    // held at 0.
    FDrawerList[open]->setGeometry(0, int(top), width(), std::max(0, int(bottom - top)));
}

void TWireDrawerGroup::UpdateItemsPosition()
{
    const int a = FirstOpen();
    if (a < 0)
        return;
    const int n = int(FDrawerList.size());
    for (int k = 0; k < n; ++k) {
        TWireDrawerItem* item = FDrawerList[k];
        const float t = item->TitleHeight();
        // Positions come from the index here, not from running sums as in Realign. Of four titles
        // of 30 in a height of 300, index 2 lands at 300 - 30 * 2 = 240.
        if (k < a)
            item->move(0, int(t * k));
        else if (k > a)
            item->move(0, int(height() - t * (n - k)));
    }
    TWireDrawerItem* open = FDrawerList[a];
    const float y = (a > 0 ? FDrawerList[a - 1]->y() : 0) + FDrawerList[0]->TitleHeight();
    // The first item has no title above it.
    const float openY = a == 0 ? 0 : y;
    // NextTop reads the following item's position, so this must come after the loop that moved it.
    open->setGeometry(0, int(openY), width(), std::max(0, int(NextTop(a) - openY)));
}

void TWireDrawerGroup::FinishAnimations()
{
    // Jumping to the end fires finished, and SlideFinished then removes the animation from
    // FAnimations. The loop therefore walks a copy, and the contains test skips entries that have
    // left the list meanwhile.
    const QList<QVariantAnimation*> running = FAnimations;
    for (QVariantAnimation* a : running)
        if (FAnimations.contains(a))
            a->setCurrentTime(a->duration());
}

void TWireDrawerGroup::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    for (TWireDrawerItem* item : FDrawerList)
        item->resize(width(), item->height());
    // During a slide just the widths follow; the placement at the end of the slide uses the new
    // height. With no open section the titles are stacked from the top, so the group's height does
    // not matter.
    if (FAnimations.isEmpty()) {
        if (FirstOpen() >= 0) {
            Realign();
            UpdateItemsPosition();
        }
    }
}
