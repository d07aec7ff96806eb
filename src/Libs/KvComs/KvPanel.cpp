/*
 * Lays a panel's children out in a row and moves those that do not fit into a popup list. Nothing
 * is placed until RefreshControlList has run once, as it sets FIsRefresh; after that a change of
 * width arranges the row again. Arrange fills FPopupList and makes one list entry for each hidden
 * control, OpenList renews the texts and widths just before the popup shows, and ItemClick passes
 * a click on an entry to the control behind it. Loaded records the designed order that
 * RefreshControlList puts first.
 */
#include "Libs/KvComs/KvPanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QChildEvent>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"

namespace {
constexpr int kMoreMargin = 2;
constexpr int kTextLeftMargin = 4;
constexpr int kImageMargin = 2;
} // namespace

// ---------------------------------------------------------------- list item

TPanelListViewItem::TPanelListViewItem(QWidget* AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_Hover);
}

// Must agree with paintEvent, which starts the text after the picture and its margins. With a
// picture 16 wide and a text of 50 the result is 50 + 4 + 16 + 4 = 74; the text is drawn from 24
// and ends at 74.
double TPanelListViewItem::MeasureWidth() const
{
    return QFontMetricsF(font()).horizontalAdvance(FText) + kTextLeftMargin + FImage.width() + 2 * kImageMargin;
}

void TPanelListViewItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(FHovered ? 0xFF41C7D6 : 0xFFFFFFFF));
    const int imageWidth = FImage.width();
    if (!FImage.isNull())
        p.drawImage(QPointF(kImageMargin, (height() - FImage.height()) / 2.0), FImage);
    p.setPen(Qt::black);
    p.drawText(QRectF(imageWidth + 2 * kImageMargin + kTextLeftMargin, 0, width(), height()),
               Qt::AlignLeft | Qt::AlignVCenter, FText);
}

void TPanelListViewItem::enterEvent(QEnterEvent* AEvent)
{
    QWidget::enterEvent(AEvent);
    FHovered = true;
    update();
}

void TPanelListViewItem::leaveEvent(QEvent* AEvent)
{
    QWidget::leaveEvent(AEvent);
    FHovered = false;
    update();
}

void TPanelListViewItem::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QWidget::mouseReleaseEvent(AEvent);
    // The widget that took the press also gets the release, even when the pointer has moved away,
    // so a release outside the entry cancels the click.
    if (rect().contains(AEvent->position().toPoint()))
        Q_EMIT Clicked(this);
}

// ---------------------------------------------------------------- list view

TPanelListView::TPanelListView(QWidget* AParent) : QWidget(AParent)
{
    setContentsMargins(2, 2, 2, 2);
}

// Stacks entries by their count: with a height of 24 the third one starts at 2 + 48 = 50. The
// height is read only here, so it must be set before the entries are created.
TPanelListViewItem* TPanelListView::CreateItem()
{
    auto* item = new TPanelListViewItem(this);
    const int top = 2 + int(FItemHeight * FItems.size());
    item->setGeometry(2, top, std::max(0, width() - 4), int(FItemHeight));
    // A child added to a parent that is already visible stays hidden until it is shown.
    item->show();
    FItems.append(item);
    return item;
}

// Deletion waits for the event loop because a click on an entry may lead to this call while that
// entry is still emitting its signal. Hiding takes the entries off the screen at once.
void TPanelListView::Clear()
{
    setUpdatesEnabled(false);
    for (auto i = FItems.size() - 1; i >= 0; --i) {
        FItems[i]->hide();
        FItems[i]->deleteLater();
    }
    FItems.clear();
    setUpdatesEnabled(true);
}

void TPanelListView::ClearSelection()
{
    for (TPanelListViewItem* item : FItems)
        item->ClearHover();
}

// Entries of 24 each, two of them, the widest measuring 74, give 94 by 52: 20 spare in width, and
// 2 above and below the rows.
QSizeF TPanelListView::Measure() const
{
    double w = 0, h = 0;
    for (TPanelListViewItem* item : FItems) {
        w = std::max(w, item->MeasureWidth());
        h += item->height();
    }
    return QSizeF(w + 20, h + 2 + 2);
}

void TPanelListView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0xFFF3F3F1));
}

// ---------------------------------------------------------------- panel

TKvPanel::TKvPanel(QWidget* AParent) : QWidget(AParent)
{
    FSpeedButton = new TKVSpeedButton(this);
    FSpeedButton->resize(16, 24);
    FSpeedButton->hide();
    connect(FSpeedButton, &TKVSpeedButton::Clicked, this, [this] { OpenList(); });
    // A window of its own, yet still a child of the panel, so loops over children() meet it and
    // have to skip it through IsOwnPart.
    FPopup = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    FListView = new TPanelListView(FPopup);
}

TKvPanel::~TKvPanel()
{
    // Takes the list view with it, while the panel's own members still exist for childEvent to
    // use.
    delete FPopup;
    FPopup = nullptr;
}

bool TKvPanel::IsOwnPart(QObject* AChild) const
{
    return AChild == FSpeedButton || AChild == FPopup;
}

QImage TKvPanel::Bitmap() const { return FSpeedButton->Bitmap(); }

void TKvPanel::SetBitmap(const QImage& AValue)
{
    FSpeedButton->SetBitmap(AValue);
    FSpeedButton->SetBitmapSize(AValue.width());
}

// Call it before a filtered RefreshControlList: a control the callback refuses is left at
// TAlignLayout::None and would fail the check below. A second call starts the order afresh.
void TKvPanel::Loaded()
{
    FOriginalList.clear();
    for (QObject* o : children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || IsOwnPart(c))
            continue;
        AssertCondition(ControlAlign(c) == TAlignLayout::Left,
                        QStringLiteral("The controls of a panel must be aligned left: %1").arg(c->objectName()));
        FOriginalList.append(c);
    }
}

// FControlList and FPopupList hold plain pointers, so a removed child must leave them before the
// next Arrange touches it. The row itself does not close up here, only at that next Arrange.
void TKvPanel::childEvent(QChildEvent* AEvent)
{
    QWidget::childEvent(AEvent);
    if (AEvent->removed()) {
        for (auto i = FOriginalList.size() - 1; i >= 0; --i)
            if (FOriginalList[i].isNull() || FOriginalList[i] == AEvent->child())
                FOriginalList.removeAt(i);
        // A child removed while it is being destroyed is no longer a QWidget: compare
        // addresses only, never convert it (QObject is QWidget's first base).
        const void* removed = AEvent->child();
        const auto isRemoved = [removed](QWidget* w) { return static_cast<const void*>(w) == removed; };
        FControlList.removeIf(isRemoved);
        FPopupList.removeIf(isRemoved);
    }
}

void TKvPanel::RefreshControlList()
{
    RefreshControlList([](QWidget*) { return true; });
}

void TKvPanel::RefreshControlList(const TCanAddPanelCallback& ACallback)
{
    // From here on resizeEvent may arrange the row too.
    FIsRefresh = true;
    FControlList.clear();
    for (QObject* o : children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || IsOwnPart(c))
            continue;
        // A refused control is hidden and stays out of FControlList, so Arrange will not show it
        // again.
        if (ACallback(c))
            FControlList.append(c);
        else
            c->hide();
        SetControlAlign(c, TAlignLayout::None);
    }
    // The designed controls first, in their designed order; the others after them.
    QList<QWidget*> ordered;
    for (const QPointer<QWidget>& c : FOriginalList)
        if (c && FControlList.contains(c.data()))
            ordered.append(c.data());
    // If the designed order is A, B, C and the accepted children come as D, C, A, the first loop
    // gives A, C and this one adds D.
    for (QWidget* c : FControlList)
        if (!ordered.contains(c))
            ordered.append(c);
    FControlList = ordered;
    // Forced, because the width is usually the same as last time and the call would otherwise
    // return early.
    Arrange(true);
}

void TKvPanel::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    Arrange(false);
}

// Places controls until one would leave no room for the "more" button; that one and all after it
// go to the list, even narrower ones, so the order is kept. Room for the button is reserved for
// the last control as well. With a width of 100, controls of 40, 30 and 30 and a button taking 20,
// the third needs 100 + 20 and moves to the list.
void TKvPanel::Arrange(bool AForce)
{
    if (!FIsRefresh)
        return;
    if (!AForce && RoundEven(width()) == RoundEven(FLastWidth))
        return;
    FLastWidth = float(width());
    setUpdatesEnabled(false);
    FPopupList.clear();
    double x = 0, p = 0;
    bool overflow = false;
    const double moreWidth = FSpeedButton->width() + 2 * kMoreMargin;
    for (QWidget* c : FControlList) {
        SetControlAlign(c, TAlignLayout::Left);
        c->show();
        c->move(int(x), c->y());
        // Stops following x at the first control that does not fit, so p is where the button goes:
        // 70 in the example above, plus its margin.
        if (!overflow)
            p = x;
        x += c->width();
        if (overflow)
            FPopupList.append(c);
        else if (width() < moreWidth + x) {
            FPopupList.append(c);
            overflow = true;
        }
    }
    FSpeedButton->setVisible(!FPopupList.isEmpty());
    FSpeedButton->move(int(p) + kMoreMargin, FSpeedButton->y());
    FSpeedButton->raise();
    // Closed before its entries are replaced, so an open list does not change under the pointer.
    FPopup->hide();
    FListView->Clear();
    FListView->SetItemHeight(24);
    for (QWidget* c : FPopupList) {
        c->hide();
        TPanelListViewItem* item = FListView->CreateItem();
        // Read as a Qt property, so any kind of control may supply a picture; one without it
        // yields an invalid variant and an entry with text only.
        const QVariant bmp = c->property("Bitmap");
        if (bmp.canConvert<QImage>())
            item->SetBitmap(bmp.value<QImage>());
        item->SetText(ControlTagString(c));
        connect(item, &TPanelListViewItem::Clicked, this, &TKvPanel::ItemClick);
        item->Control = c;
    }
    const QSizeF m = FListView->Measure();
    FPopup->resize(m.toSize());
    FListView->setGeometry(QRect(QPoint(0, 0), m.toSize()));
    setUpdatesEnabled(true);
    update();
}

// The tag texts are read again since they may have changed after the last Arrange, and the list is
// measured anew to suit them.
void TKvPanel::OpenList()
{
    FListView->ClearSelection();
    for (TPanelListViewItem* item : FListView->Items())
        item->SetText(ControlTagString(item->Control));
    const QSizeF m = FListView->Measure();
    FPopup->resize(m.toSize());
    FListView->setGeometry(QRect(QPoint(0, 0), m.toSize()));
    // Entries got the list's width at the time they were created; widening them makes the hover
    // colour and the click area cover the whole row.
    for (TPanelListViewItem* item : FListView->Items())
        item->resize(FListView->width() - 4, item->height());
    PlacePopupOnScreen(FPopup, GlobalRect(FSpeedButton));
    FPopup->show();
}

void TKvPanel::ItemClick(TPanelListViewItem* AItem)
{
    FPopup->hide();
    // The entry holds a guarded pointer, so it is null if the control was destroyed after the list
    // was built.
    QWidget* c = AItem->Control;
    if (!c)
        return;
    auto runClick = [c] {
        if (auto* sb = qobject_cast<TKVSpeedButton*>(c))
            sb->Click();
        else if (auto* b = qobject_cast<QAbstractButton*>(c))
            b->click();
    };
    // A checkable control gets its click first and then has its checked state flipped here. Other
    // controls run their action if they have one, and are clicked only if not.
    if (auto* child = dynamic_cast<IPanelChild*>(c); child && child->GetCanCheck()) {
        runClick();
        child->SetIsChecked(!child->GetIsChecked());
        return;
    }
    if (auto* action = qobject_cast<QAction*>(c->property("Action").value<QObject*>())) {
        action->trigger();
        return;
    }
    runClick();
}

#include "moc_KvPanel.cpp"
