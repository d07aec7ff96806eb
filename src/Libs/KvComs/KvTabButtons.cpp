/*
 * A bar of tabs in three styles, where the tab widgets pass painting, hovering and clicks on to
 * the bar, which holds the colours, the selection and the layout. SetText() throws the tabs away
 * and builds new ones from a comma-separated text, then selects the first. A click or menu choice
 * leads to SetSelectedItem(), which updates the layout before the signals go out. The button and
 * flat styles divide the width evenly; the old style lays tabs out from FStartIndex and adds
 * arrows and a menu when they do not fit. MakeOldButtons() has to run before OldLayout() can show
 * those.
 */
#include "Libs/KvComs/KvTabButtons.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

#include "Libs/KvLib/UKvGraphics.h"
#include "Tavren/Tavren.Error.h"

namespace {
// A black triangle pointing left in a 7 x 7 square centred in the button, turned.
QImage ArrowPicture(int ASide, double AAngle)
{
    QImage img(ASide, ASide, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre before the rotation, so the arrow turns on the spot. Angles
    // run clockwise: 0 points left, 180 right, 270 down.
    p.translate(ASide / 2.0, ASide / 2.0);
    p.rotate(AAngle);
    const QRectF r(-3.5, -3.5, 7, 7);
    const double w = r.width(), h = r.height();
    QPolygonF tri;
    // With the square from -3.5 to 3.5 the tip lies at about (-1.17, 0) and the base at x 1.17
    // from y -1.75 to 1.75.
    tri << QPointF(r.left() + w / 3, r.top() + h / 2) << QPointF(r.right() - w / 3, r.top() + h / 4)
        << QPointF(r.right() - w / 3, r.bottom() - h / 4);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(tri);
    return img;
}

QFont CaptionFont(const QFont& ABase, double ASize)
{
    QFont f = ABase;
    // Fractions are cut off, so 12.9 gives 12 pixels, and the floor of 1 is there because Qt
    // rejects a pixel size of 0 or less. Measuring and painting both use this function, so widths
    // match what is drawn.
    f.setPixelSize(std::max(1, int(ASize)));
    return f;
}
} // namespace

// ---------------------------------------------------------------- tab

TKvTabButton::TKvTabButton(TKvTabButtonBar* ABar, QWidget* AParent) : QWidget(AParent), FBar(ABar)
{
    setAttribute(Qt::WA_Hover);
}

void TKvTabButton::SetText(const QString& AValue)
{
    FText = AValue;
    // Measured with the current FTextSize, so the size has to be set before the text.
    FTextWidth = QFontMetricsF(CaptionFont(font(), FTextSize)).horizontalAdvance(AValue);
    update();
}

void TKvTabButton::SetIcon(const QImage& AValue)
{
    // A deep copy, so the tab does not depend on a pixel buffer that the caller may own and free.
    FIcon = AValue.copy();
    // Decides again what to show, now that an icon may be there.
    SetIsIconOnly(FIsIconOnly);
}

void TKvTabButton::SetIsIconOnly(bool AValue)
{
    // The wish is kept even without an icon; the caption shows meanwhile, and SetIcon() applies
    // the wish later. With an icon the tab shows either the caption or the icon, not both.
    FIsIconOnly = AValue;
    if (FIcon.isNull()) {
        FCaptionShown = true;
        FIconShown = false;
    } else {
        FCaptionShown = !AValue;
        FIconShown = AValue;
    }
    update();
}

// Fits the width to the caption, rounded up, plus 20 pixels of margin: a text 41.3 wide gives 42 +
// 20 = 62. The height stays.
void TKvTabButton::ValdateNow()
{
    const double w = QFontMetricsF(CaptionFont(font(), FTextSize)).horizontalAdvance(FText);
    resize(int(std::ceil(w)) + 20, height());
}

void TKvTabButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    FBar->PaintTab(p, this);
}

void TKvTabButton::enterEvent(QEnterEvent* AEvent)
{
    QWidget::enterEvent(AEvent);
    FBar->TabHover(this, true);
}

void TKvTabButton::leaveEvent(QEvent* AEvent)
{
    QWidget::leaveEvent(AEvent);
    FBar->TabHover(this, false);
}

void TKvTabButton::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QWidget::mouseReleaseEvent(AEvent);
    // Moving off the tab before letting go cancels the click.
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()))
        FBar->TabClicked(this);
}

// ---------------------------------------------------------------- bar

TKvTabButtonBar::TKvTabButtonBar(QWidget* AParent) : QWidget(AParent)
{
    resize(100, 30);
}

TKvTabButtonBar::~TKvTabButtonBar() = default;

void TKvTabButtonBar::RepaintAll()
{
    update();
    for (TKvTabButton* t : FItems)
        t->update();
}

// Also overwrites the hover colour of a tab under the mouse, until its next enter or leave event.
void TKvTabButtonBar::SetTextColor(TAlphaColor AValue)
{
    FTextColor = AValue;
    for (TKvTabButton* t : FItems)
        t->FCaptionColor = AValue;
    RepaintAll();
}

void TKvTabButtonBar::SetText(const QString& AValue)
{
    // The same text keeps the tabs, their selection and their scroll position, and raises no
    // signals.
    if (AValue == FText)
        return;
    FText = AValue;
    FStartIndex = 0;
    qDeleteAll(FItems);
    FItems.clear();
    // Pointed at a tab that has just been deleted. Clearing it also lets SetSelectedItem() below
    // accept the first new tab.
    FSelItem = nullptr;
    // Splitting an empty text would give one empty caption, so that case is turned into no tabs at
    // all.
    FButtonStringList = AValue.isEmpty() ? QStringList() : AValue.split(QLatin1Char(','));
    const int n = int(FButtonStringList.size());
    int x = 0;
    for (int i = 0; i < n; ++i) {
        auto* tab = new TKvTabButton(this, this);
        // Rounded down, so a remainder stays free at the right: 100 pixels for 3 tabs gives 33
        // each and 1 left over.
        const int w = int(std::floor(double(width()) / n));
        tab->setGeometry(x, 0, w, height());
        x += w;
        // Set before the text, whose width is measured at this size.
        tab->FTextSize = TextSize;
        tab->FCaptionColor = FTextColor;
        tab->FTabIndex = i;
        tab->SetText(FButtonStringList[i]);
        tab->show();
        FItems.append(tab);
    }
    // Replaces the even widths given above by those of the old style.
    if (FStyle == TKvTabButtonBarStyle::tsOld)
        OldLayout();
    UpdateIcons();
    RebuildMenu();
    // New tabs start without the bar's setting, so it is handed to them once their icons are in
    // place.
    SetIsIconOnly(FIsIconOnly);
    // Emits Selected and Change, so a new text that is not empty notifies listeners even if they
    // never touched the bar.
    if (!FItems.isEmpty())
        SetSelectedItem(FItems.first());
}

// Takes ownership of the entries, none of which may be null. Passing null drops the old data but
// leaves the tabs standing.
void TKvTabButtonBar::SetDataProvider(std::unique_ptr<std::vector<std::unique_ptr<TItemData>>> AValue)
{
    FDataProvider = std::move(AValue);
    if (!FDataProvider)
        return;
    QStringList texts;
    for (const auto& d : *FDataProvider)
        texts << d->Text;
    // The captions travel as one comma text and are split again, so a caption must not contain a
    // comma, or tabs and entries stop matching by index.
    SetText(texts.join(QLatin1Char(',')));
    // Runs even when SetText() returned early for an unchanged text, so the tabs then get the new
    // objects. For new tabs it comes after the Selected signal of the first one.
    for (int i = 0; i < FItems.size() && i < int(FDataProvider->size()); ++i)
        FItems[i]->TagObject = (*FDataProvider)[size_t(i)]->Data;
    // Needed for the same early return, which would leave the menu built from the previous
    // entries.
    if (FStyle == TKvTabButtonBarStyle::tsOld)
        RebuildMenu();
}

int TKvTabButtonBar::SelectedIndex() const { return FSelItem ? int(FItems.indexOf(FSelItem)) : -1; }

void TKvTabButtonBar::SetSelectedIndex(int AValue)
{
    // An empty bar has no valid index to clamp to. Otherwise out-of-range values go to the nearest
    // tab: 7 with three tabs selects index 2.
    if (FItems.isEmpty())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(AValue));
    SetSelectedItem(FItems[std::clamp(AValue, 0, int(FItems.size()) - 1)]);
}

void TKvTabButtonBar::SetSelectedItem(TKvTabButton* AItem)
{
    // Choosing the current tab again does nothing and emits nothing.
    if (!AItem || AItem == FSelItem)
        return;
    FSelItem = AItem;
    for (TKvTabButton* t : FItems) {
        t->FSelected = t == AItem;
        // The newly chosen tab keeps its caption colour, which may be the hover colour until the
        // pointer leaves it.
        if (t != AItem) {
            t->FCaptionColor = FTextColor;
            t->update();
        }
    }
    if (FStyle == TKvTabButtonBarStyle::tsOld) {
        if (!FIsShowAllItems)
            BringSelectedIntoView();
        OldLayout();
    }
    RepaintAll();
    // Sent after layout and repaint requests, so handlers see the final selection and positions;
    // Selected comes before Change.
    Q_EMIT Selected(this, SelectedIndex());
    Q_EMIT Change(this);
}

QObject* TKvTabButtonBar::GetItemWithMousePoint(double AX, double AY) const
{
    if (AY < 0 || AY > height())
        return nullptr;
    // Starts at the first tab laid out, because those scrolled off to the left are hidden but keep
    // their old geometry.
    for (int i = FStartIndex; i < FItems.size(); ++i) {
        const TKvTabButton* t = FItems[i];
        // Both edges are excluded, so a point exactly on a tab's left edge does not hit that tab.
        if (t->x() < AX && AX < t->x() + t->width())
            return t->TagObject;
    }
    return nullptr;
}

void TKvTabButtonBar::UpdateIcons()
{
    // Icons and tabs are matched by index, whichever list is shorter; a null icon leaves the tab's
    // present one alone.
    for (int i = 0; i < FItems.size() && i < FIconItems.size(); ++i)
        if (!FIconItems[i].isNull())
            FItems[i]->SetIcon(FIconItems[i]);
}

void TKvTabButtonBar::SetIsIconOnly(bool AValue)
{
    FIsIconOnly = AValue;
    for (TKvTabButton* t : FItems)
        t->SetIsIconOnly(AValue);
}

void TKvTabButtonBar::SetStyle(TKvTabButtonBarStyle AValue)
{
    FStyle = AValue;
    // Comes first because OldLayout() uses the arrow and menu buttons, and RebuildMenu() does
    // nothing without the menu.
    MakeOldButtons(AValue == TKvTabButtonBarStyle::tsOld);
    if (AValue == TKvTabButtonBarStyle::tsOld) {
        RebuildMenu();
        OldLayout();
    } else {
        // Runs the even split without a real resize; resizeEvent() accepts null for this call.
        resizeEvent(nullptr);
    }
    RepaintAll();
}

void TKvTabButtonBar::SetShowAllItems(bool AValue)
{
    FIsShowAllItems = AValue;
    if (FStyle == TKvTabButtonBarStyle::tsOld)
        OldLayout();
}

void TKvTabButtonBar::SetMonospaced(bool AValue)
{
    FMonospaced = AValue;
    if (FStyle == TKvTabButtonBarStyle::tsOld)
        OldLayout();
}

void TKvTabButtonBar::MakeOldButtons(bool AMake)
{
    if (!AMake) {
        delete FLeftBtn;
        delete FRightBtn;
        delete FMenuButton;
        delete FPopupMenu;
        // Other methods test these pointers to learn whether the buttons exist, so they must not
        // keep the deleted addresses.
        FLeftBtn = FRightBtn = FMenuButton = nullptr;
        FPopupMenu = nullptr;
        return;
    }
    // The left button stands for the whole group, so setting the old style twice does not create a
    // second set.
    if (FLeftBtn)
        return;
    const int h = height();
    auto make = [this, h](double angle) {
        auto* b = new TKVSpeedButton(this);
        b->resize(h, h);
        b->SetBitmap(ArrowPicture(h, angle));
        b->SetBitmapSize(h);
        // Hidden until OldLayout() finds that the tabs do not fit.
        b->hide();
        return b;
    };
    FLeftBtn = make(0);
    FRightBtn = make(180);
    FMenuButton = make(270);
    connect(FLeftBtn, &TKVSpeedButton::Clicked, this, [this] { ArrowClicked(-1); });
    connect(FRightBtn, &TKVSpeedButton::Clicked, this, [this] { ArrowClicked(1); });
    FPopupMenu = new QMenu(this);
    connect(FMenuButton, &TKVSpeedButton::Clicked, this, [this] {
        // With the tabs on top the menu opens at the button's lower edge, otherwise at its upper
        // left corner. The direction is read at each click, so a later change counts.
        const QPoint at = FDirection == TTabBarDirection::DrTop ? QPoint(0, FMenuButton->height()) : QPoint(0, 0);
        FPopupMenu->popup(FMenuButton->mapToGlobal(at));
    });
    // Presses on the arrows start the auto-repeat; a release stops it.
    class PressFilter : public QObject {
    public:
        // The bar is also the parent, so the filter is deleted with it.
        PressFilter(TKvTabButtonBar* ABar) : QObject(ABar), FBar(ABar) {}
        bool eventFilter(QObject* AWatched, QEvent* AEvent) override
        {
            if (AEvent->type() == QEvent::MouseButtonPress) {
                if (AWatched == FBar->FLeftBtn)
                    FBar->ArrowPressed(-1);
                else if (AWatched == FBar->FRightBtn)
                    FBar->ArrowPressed(1);
            } else if (AEvent->type() == QEvent::MouseButtonRelease) {
                if (AWatched == FBar->FLeftBtn || AWatched == FBar->FRightBtn)
                    FBar->ArrowReleased();
            }
            // Lets the event go on to the button, which still needs it for its own Clicked signal.
            return false;
        }
        TKvTabButtonBar* FBar;
    };
    auto* filter = new PressFilter(this);
    FLeftBtn->installEventFilter(filter);
    FRightBtn->installEventFilter(filter);
}

void TKvTabButtonBar::RebuildMenu()
{
    if (!FPopupMenu)
        return;
    FPopupMenu->clear();
    // The data entries take precedence over the tabs as the source of menu texts.
    const int n = FDataProvider ? int(FDataProvider->size()) : int(FItems.size());
    for (int k = 0; k < n; ++k) {
        const QString text = FDataProvider ? (*FDataProvider)[size_t(k)]->Text : FItems[k]->Text();
        QAction* a = FPopupMenu->addAction(text);
        connect(a, &QAction::triggered, this, [this, k] {
            // The action remembers an index, not a tab, because tabs are replaced by SetText(); by
            // the time it is chosen there may be fewer of them.
            if (k >= FItems.size())
                return;
            TKvTabButton* tab = FItems[k];
            if (tab != FSelItem)
                SetSelectedItem(tab);
            // Choosing the tab that is already selected changes nothing above, so one that was
            // scrolled out of sight is brought back here.
            if (FSelItem && FSelItem->isHidden())
                SetStartIndex(int(FItems.indexOf(FSelItem)));
        });
    }
}

// isHidden() reports an explicit hide, so the answer holds even while the bar itself is not yet on
// screen, when isVisible() would be false.
bool TKvTabButtonBar::ArrowsShown() const { return FLeftBtn && !FLeftBtn->isHidden(); }

void TKvTabButtonBar::OldLayout()
{
    if (FStyle != TKvTabButtonBarStyle::tsOld)
        return;
    const int n = int(FItems.size());
    double L = 0, W = ItemWidth, total = 0;
    if (FIsShowAllItems) {
        // With total equal to the bar's width the arrows cannot appear. W shrinks when the tabs
        // would not fit: five of 80 in a bar of 300 get 60 each.
        total = width();
        if (n * ItemWidth > total && n > 0)
            W = double(width()) / n;
    } else if (FMonospaced) {
        total = n * ItemWidth;
    } else {
        for (TKvTabButton* t : FItems) {
            t->ValdateNow();
            // Neighbours overlap by one pixel so that their borders coincide; tabs of 62 and 50
            // add 61 + 49.
            total += t->width() - 1;
        }
    }
    const int h = height();
    // Total becomes the right limit for the tabs while the buttons take their space. In a bar of
    // 300 x 30 with buttons 30 wide, the left arrow takes 0 to 30, the menu 270 to 300 and the
    // right arrow 240 to 270, which leaves 30 to 240 for tabs.
    if (total > width()) {
        total = width();
        FLeftBtn->setGeometry(0, 0, h, h);
        FLeftBtn->show();
        L += FLeftBtn->width();
        FMenuButton->setGeometry(int(total) - h, 0, h, h);
        FMenuButton->show();
        total -= FMenuButton->width();
        FRightBtn->setGeometry(int(total) - FRightBtn->width(), 0, FRightBtn->width(), h);
        FRightBtn->show();
        total -= FRightBtn->width();
    } else if (FLeftBtn) {
        FLeftBtn->hide();
        FRightBtn->hide();
        FMenuButton->hide();
    }
    // Leaves one pixel row free on the side of the content for the line that paintEvent() draws.
    // At height 30 the tabs cover rows 2 to 28 in the top direction and 1 to 27 in the bottom one.
    const int top = FDirection == TTabBarDirection::DrBottom ? 1 : 2;
    const int bottom = FDirection == TTabBarDirection::DrBottom ? h - 2 : h - 1;
    for (int i = 0; i < n; ++i) {
        TKvTabButton* t = FItems[i];
        if (i < FStartIndex) {
            t->hide();
            continue;
        }
        const double w = FMonospaced ? W : t->width();
        t->setGeometry(int(L), top, int(w), bottom - top);
        // A tab that would be cut off at the right limit is hidden as a whole.
        t->setVisible(L + w <= total);
        L = L + w - 1;
    }
    update();
}

// Finds the smallest start index from which all the remaining tabs fit, walking back from the last
// one. With 210 pixels free and tabs of 80, five tabs leave 130, 50 and then -30 at index 2, so
// the result is 3. If all fit, it is 0.
int TKvTabButtonBar::StartLimit() const
{
    double A = width();
    if (ArrowsShown())
        A -= FLeftBtn->width() + FRightBtn->width() + FMenuButton->width();
    for (int i = int(FItems.size()) - 1; i >= 0; --i) {
        A -= FItems[i]->width();
        if (A < 0)
            return i + 1;
    }
    return 0;
}

void TKvTabButtonBar::SetStartIndex(int AValue)
{
    // Callers may pass values beyond either end, as the wheel and the auto-scroll do.
    const int v = std::clamp(AValue, 0, StartLimit());
    if (v == FStartIndex)
        return;
    FStartIndex = v;
    OldLayout();
}

void TKvTabButtonBar::BringSelectedIntoView()
{
    // Widths are refreshed and laid out first, because the sums below depend on them and on
    // whether the arrows are shown.
    for (TKvTabButton* t : FItems)
        t->ValdateNow();
    OldLayout();
    // While the bar is not on screen isVisible() is false for every tab, so the start is worked
    // out then as well.
    if (!FSelItem || FSelItem->isVisible())
        return;
    const int sel = int(FItems.indexOf(FSelItem));
    if (sel < FStartIndex)
        FStartIndex = sel;
    else {
        // Makes the selected tab the last one shown by walking back from it until the space is
        // used up. With 210 pixels free, tabs of 80 and index 5 selected, 130 and 50 remain, then
        // -30 at index 3, so the start is 4.
        double A = width();
        for (TKVSpeedButton* b : {FLeftBtn, FRightBtn, FMenuButton})
            if (b && !b->isHidden())
                A -= b->width();
        int start = 0;
        for (int i = sel; i >= 0; --i) {
            A -= FItems[i]->width();
            if (A < 0) {
                start = i + 1;
                break;
            }
        }
        FStartIndex = start;
    }
    OldLayout();
}

void TKvTabButtonBar::ArrowClicked(int AStep)
{
    if (FItems.isEmpty())
        return;
    // An arrow scrolls only while the tab at its end is out of sight.
    if (AStep < 0 && !FItems.first()->isVisible())
        SetStartIndex(FStartIndex - 1);
    else if (AStep > 0 && !FItems.last()->isVisible())
        SetStartIndex(FStartIndex + 1);
    OldLayout();
}

void TKvTabButtonBar::ArrowPressed(int AStep)
{
    FAutoScrollStep = AStep;
    // Removes a timer left from an earlier press, so two never run at once.
    delete FAutoScrollTimer;
    FAutoScrollTimer = new QTimer(this);
    // The first repeat waits a second, so a short press moves by its click alone; AutoScrollTick()
    // then shortens the interval to 150 ms.
    FAutoScrollTimer->setInterval(1000);
    connect(FAutoScrollTimer, &QTimer::timeout, this, &TKvTabButtonBar::AutoScrollTick);
    FAutoScrollTimer->start();
}

void TKvTabButtonBar::ArrowReleased()
{
    delete FAutoScrollTimer;
    FAutoScrollTimer = nullptr;
}

void TKvTabButtonBar::AutoScrollTick()
{
    if (FAutoScrollTimer)
        FAutoScrollTimer->setInterval(150);
    const int requested = FStartIndex + FAutoScrollStep;
    SetStartIndex(requested);
    // To the left it stops once index 0 was asked for: from 2, the first tick asks for 1 and goes
    // on, the second asks for 0 and ends. To the right it goes on until the last tab is shown.
    const bool goOn = (FAutoScrollStep == -1 && requested > 0)
                      || (FAutoScrollStep == 1 && !FItems.isEmpty() && FItems.last()->isHidden());
    if (!goOn)
        ArrowReleased();
}

void TKvTabButtonBar::TabClicked(TKvTabButton* ATab)
{
    SetSelectedItem(ATab);
    // Also sent for a tab that was already selected, when Selected and Change are not.
    Q_EMIT ItemClick(ATab, ATab->TagObject);
}

void TKvTabButtonBar::TabHover(TKvTabButton* ATab, bool AEnter)
{
    if (AEnter) {
        // A selected tab gets no hover look; its caption returns to the normal colour even if it
        // was hovered when chosen.
        if (!ATab->FSelected) {
            ATab->FCaptionColor = FHoverColor;
            ATab->FMouseState = TKvTabButton::TMouseState::MsOver;
        } else {
            ATab->FCaptionColor = FTextColor;
            ATab->FMouseState = TKvTabButton::TMouseState::MsNone;
        }
    } else {
        ATab->FCaptionColor = FTextColor;
        ATab->FMouseState = TKvTabButton::TMouseState::MsOut;
    }
    ATab->update();
}

void TKvTabButtonBar::resizeEvent(QResizeEvent* AEvent)
{
    if (AEvent)
        QWidget::resizeEvent(AEvent);
    if (FStyle == TKvTabButtonBarStyle::tsOld) {
        OldLayout();
        return;
    }
    const int n = int(FItems.size());
    int x = 0;
    for (TKvTabButton* t : FItems) {
        // Without tabs the loop body is not entered, so n is never 0 here.
        const int w = int(std::floor(double(width()) / n));
        t->setGeometry(x, 0, w, height());
        // Brings back tabs that the old style had scrolled out and hidden.
        t->show();
        x += w;
    }
}

void TKvTabButtonBar::wheelEvent(QWheelEvent* AEvent)
{
    // Without arrows there is nothing to scroll, so the event goes to QWidget, which lets a parent
    // have it.
    if (FStyle == TKvTabButtonBarStyle::tsOld && !FIsShowAllItems && ArrowsShown()) {
        SetStartIndex(FStartIndex + (AEvent->angleDelta().y() <= 0 ? 1 : -1));
        AEvent->accept();
        return;
    }
    QWidget::wheelEvent(AEvent);
}

void TKvTabButtonBar::PaintTab(QPainter& APainter, TKvTabButton* ATab)
{
    APainter.setRenderHint(QPainter::Antialiasing);
    // Moves the edges to pixel centres, so that a one-pixel border is drawn sharp despite
    // antialiasing.
    const QRectF r = QRectF(ATab->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPen border(ToQColor(FBorderColor), 1);
    const int n = int(FItems.size());
    const int i = ATab->FTabIndex;
    const double rad = FRadius;
    switch (FStyle) {
    case TKvTabButtonBarStyle::tsButton: {
        const QColor fill = ToQColor(ATab->FSelected ? FSelColor : FItemColor);
        const bool first = i == 0, last = i == n - 1;
        // The row's outer ends are rounded; with two tabs the last one is rounded all round.
        bool roundLeft = first, roundRight = last && !first;
        // Each inner border is drawn by one of its two neighbours, so it does not come out double.
        // With three tabs the first draws its left side, the middle one both and the last its
        // right side; with two, the first draws its left side and the last both.
        bool lineLeft, lineRight;
        if (n == 1) {
            lineLeft = false;
            lineRight = true;
        } else if (first) {
            lineLeft = true;
            lineRight = false;
        } else if (last) {
            lineLeft = n == 2;
            lineRight = true;
            roundLeft = n == 2;
        } else {
            lineLeft = true;
            lineRight = i == n - 2;
        }
        // A radius of 0 collapses the curves below into square corners, so one path serves all
        // positions.
        const double tl = roundLeft ? rad : 0, bl = tl, tr = roundRight ? rad : 0, br = tr;
        QPainterPath path;
        path.moveTo(r.left() + tl, r.top());
        path.lineTo(r.right() - tr, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + tr);
        path.lineTo(r.right(), r.bottom() - br);
        path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
        path.lineTo(r.left() + bl, r.bottom());
        path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
        path.lineTo(r.left(), r.top() + tl);
        path.quadTo(r.left(), r.top(), r.left() + tl, r.top());
        APainter.fillPath(path, fill);
        APainter.setPen(border);
        APainter.drawLine(QPointF(r.left() + tl, r.top()), QPointF(r.right() - tr, r.top()));
        APainter.drawLine(QPointF(r.left() + bl, r.bottom()), QPointF(r.right() - br, r.bottom()));
        if (lineLeft)
            APainter.drawLine(QPointF(r.left(), r.top() + tl), QPointF(r.left(), r.bottom() - bl));
        if (lineRight)
            APainter.drawLine(QPointF(r.right(), r.top() + tr), QPointF(r.right(), r.bottom() - br));
        break;
    }
    case TKvTabButtonBarStyle::tsFlat: {
        const QRect full = ATab->rect();
        if (FBottomLineVisible)
            APainter.fillRect(QRect(0, full.height() - 1, full.width(), 1), ToQColor(FSelColor));
        // Covers the bottom line as well: in a tab 30 high it fills rows 26 to 29.
        if (ATab->FSelected)
            APainter.fillRect(QRect(0, full.height() - 4, full.width(), 4), ToQColor(FSelColor));
        break;
    }
    case TKvTabButtonBarStyle::tsOld: {
        QRectF t = r;
        // Extends the fill over the edge towards the content. Without this the half-pixel inset
        // would leave the tab's last pixel row only half covered, and a seam would show.
        if (ATab->FSelected) {
            if (FDirection == TTabBarDirection::DrTop)
                t.setBottom(t.bottom() + 1);
            else
                t.setTop(t.top() - 1);
        }
        const QColor fill = ToQColor(ATab->FSelected ? FSelColor
                                     : ATab->FMouseState == TKvTabButton::TMouseState::MsOver ? FItemOverColor
                                                                                                 : FItemColor);
        // Left open towards the content, so the border is not drawn there; a closed copy is used
        // for the fill.
        QPainterPath path;
        if (FDirection == TTabBarDirection::DrTop) {
            path.moveTo(t.left(), t.bottom());
            path.lineTo(t.left(), t.top() + rad);
            path.quadTo(t.left(), t.top(), t.left() + rad, t.top());
            path.lineTo(t.right() - rad, t.top());
            path.quadTo(t.right(), t.top(), t.right(), t.top() + rad);
            path.lineTo(t.right(), t.bottom());
        } else {
            path.moveTo(t.left(), t.top());
            path.lineTo(t.left(), t.bottom() - rad);
            path.quadTo(t.left(), t.bottom(), t.left() + rad, t.bottom());
            path.lineTo(t.right() - rad, t.bottom());
            path.quadTo(t.right(), t.bottom(), t.right(), t.bottom() - rad);
            path.lineTo(t.right(), t.top());
        }
        QPainterPath closed = path;
        closed.closeSubpath();
        APainter.fillPath(closed, fill);
        APainter.setPen(border);
        APainter.drawPath(path);
        break;
    }
    }
    // Drawn centred at its own size, without scaling.
    if (ATab->FIconShown && !ATab->FIcon.isNull()) {
        const QImage& icon = ATab->FIcon;
        APainter.drawImage(QPointF((ATab->width() - icon.width()) / 2.0, (ATab->height() - icon.height()) / 2.0), icon);
    }
    if (ATab->FCaptionShown) {
        APainter.setFont(CaptionFont(ATab->font(), ATab->FTextSize));
        APainter.setPen(ToQColor(ATab->FCaptionColor));
        const QRectF textRect = QRectF(ATab->rect()).adjusted(4, 0, -4, 0);
        APainter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                          APainter.fontMetrics().elidedText(ATab->FText, Qt::ElideNone, int(textRect.width())));
    }
}

void TKvTabButtonBar::paintEvent(QPaintEvent*)
{
    // The other styles are painted entirely by their tabs, and without a selected tab there is no
    // gap to leave in the line.
    if (FStyle != TKvTabButtonBarStyle::tsOld || !FSelItem)
        return;
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FBackgroundColor));
    p.setPen(QPen(ToQColor(FBorderColor), 1));
    const double y = FDirection == TTabBarDirection::DrTop ? height() - 0.5 : 0.5;
    if (FSelItem->isHidden()) {
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
        return;
    }
    // The line breaks off at the selected tab, which so appears joined to the content. For a tab
    // at 61 with width 50 in a bar of 300 the parts run from 0 to 61 and from 111 to 300.
    p.drawLine(QPointF(0, y), QPointF(FSelItem->x(), y));
    p.drawLine(QPointF(FSelItem->x() + FSelItem->width(), y), QPointF(width(), y));
}

#include "moc_KvTabButtons.cpp"
