/*
 * Filters an adapter's entries by the typed text and shows the matches page by page in a popup
 * under the field. Releasing an ordinary key starts a short timer; when it fires, Search collects
 * the matches and counts the pages, and ShowPage fills a fixed set of entries and opens the popup.
 * Each filled entry carries in Tag its index in FSearchResultList, which ChooseItem uses to find
 * the data. Hiding the popup raises its closed signal, which resets results and page, so anything
 * still needed must be copied first.
 */
#include "Libs/KvComs/KvSearchEdit.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <stdexcept>

// ---- TSearchButton ----

TSearchButton::TSearchButton(QWidget* AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_Hover);
}

void TSearchButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), FFill);
    if (!FBitmap.isNull()) {
        // The picture is as large as the button is high, unscaled in the centre.
        const QSize s = FBitmap.size();
        p.drawImage(QPointF((width() - s.width()) / 2.0, (height() - s.height()) / 2.0), FBitmap);
    }
}

void TSearchButton::enterEvent(QEnterEvent*)
{
    FFill = FMouseOverColor;
    update();
}

void TSearchButton::leaveEvent(QEvent*)
{
    FFill = Qt::white;
    update();
}

void TSearchButton::mousePressEvent(QMouseEvent*)
{
    FFill = FCheckedColor;
    // Brings the release here even if the pointer leaves the button, so the grab is always given
    // back in mouseReleaseEvent.
    grabMouse();
    update();
}

void TSearchButton::mouseReleaseEvent(QMouseEvent* AEvent)
{
    FFill = FMouseOverColor;
    releaseMouse();
    update();
    // Only a release over the button counts, so the user can cancel by dragging off it.
    if (isEnabled() && rect().contains(AEvent->position().toPoint()))
        Q_EMIT clicked();
}

// ---- TSearchListViewItem ----

TSearchListViewItem::TSearchListViewItem(QWidget* AParent) : QWidget(AParent) {}

void TSearchListViewItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(FItemOpacity);
    int left = 2;
    // The picture is a square with 4 free above and below: an entry 30 high gives a side of 22 and
    // text from 22 + 8 + 2 = 32. Without a picture or icon the text starts at 2.
    const int side = height() - 8;
    if (FSearchMode == TSearchMode::siBitmap && !FBitmap.isNull()) {
        p.drawImage(QRect(4, 4, side, side), FBitmap);
        left = side + 8 + 2;
    } else if (FSearchMode == TSearchMode::siFontIcon && !FFontIconCode.isEmpty()) {
        QFont f(FFontIconFamily);
        f.setPixelSize(20);
        p.setFont(f);
        p.drawText(QRect(4, 4, side, side), Qt::AlignCenter, FFontIconCode);
        p.setFont(font());
        left = side + 8 + 2;
    }
    const QRect textRect(left, 4, width() - left, height() - 8);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(FText, Qt::ElideNone, textRect.width()));
}

void TSearchListViewItem::mouseReleaseEvent(QMouseEvent*)
{
    Q_EMIT clicked(this);
}

// ---- TSearchListView ----

TSearchListView::TSearchListView(QWidget* AParent) : QWidget(AParent), FSelection(new QWidget(this))
{
    // A coloured band that lies behind the entries and marks the current one; the entries do not
    // paint a highlight themselves.
    FSelection->setAutoFillBackground(true);
    QPalette pal = FSelection->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFF41C7D6));
    FSelection->setPalette(pal);
    FSelection->setAttribute(Qt::WA_TransparentForMouseEvents);
    FSelection->hide();
}

// Deletes the old entries at once, so pointers from GetItem end here, and it must not run from
// within an entry's clicked signal.
void TSearchListView::SetCreateItemCount(int ACount)
{
    qDeleteAll(FItems);
    FItems.clear();
    for (int i = 0; i < ACount; ++i) {
        auto* item = new TSearchListViewItem(this);
        connect(item, &TSearchListViewItem::clicked, this, [this](TSearchListViewItem* it) { emit ItemClicked(it); });
        FItems.append(item);
    }
    // New children are stacked on top of older ones, but the band is kept lowest so it cannot
    // cover the texts.
    FSelection->lower();
    Relayout();
}

TSearchListViewItem* TSearchListView::GetItem(int Index) const
{
    if (Index < 0 || Index >= FItems.size())
        throw std::out_of_range("List index out of bounds");
    return FItems[Index];
}

void TSearchListView::SetItemIndex(int AValue)
{
    if (AValue == FItemIndex)
        return;
    FItemIndex = AValue;
    PlaceSelection();
}

void TSearchListView::SetItemHeight(int AValue)
{
    if (AValue == FItemHeight)
        return;
    FItemHeight = AValue;
    Relayout();
}

void TSearchListView::Relayout()
{
    for (int i = 0; i < FItems.size(); ++i)
        FItems[i]->setGeometry(0, i * FItemHeight, width(), FItemHeight);
    PlaceSelection();
}

// An index outside the entries becomes -1, which means nothing is marked. The test uses all
// created entries, not just the filled ones, so callers must keep the index below ShowCount
// themselves.
void TSearchListView::PlaceSelection()
{
    if (FItemIndex < 0 || FItemIndex >= FItems.size()) {
        FItemIndex = -1;
        FSelection->hide();
        return;
    }
    FSelection->setGeometry(0, FItemHeight * FItemIndex, width(), FItemHeight);
    FSelection->show();
    FSelection->lower();
}

// ---- TSearchPopup ----

TSearchPopup::TSearchPopup(QWidget* AParent)
    : QFrame(AParent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // The field keeps the keyboard while the list is open.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

// Raised here rather than by the callers, so the results are reset whichever call hides the popup.
void TSearchPopup::hideEvent(QHideEvent* AEvent)
{
    QFrame::hideEvent(AEvent);
    Q_EMIT closed();
}

// ---- TKvSearchEdit ----

TKvSearchEdit::TKvSearchEdit(QWidget* AParent) : QLineEdit(AParent)
{
    FPopup = new TSearchPopup(this);
    FBackground = CreateBackground(FPopup);
    FNavigationBarLayout = new QWidget(FBackground);
    FNavigationBarLayout->hide();
    FListView = new TSearchListView(FBackground);
    FListView->SetItemHeight(FDropItemHeight);
    // Creates the entries once per page size; paging only refills them.
    FListView->SetCreateItemCount(FDropDownCount);
    connect(FListView, &TSearchListView::ItemClicked, this, [this](TSearchListViewItem* item) { ChooseItem(item); });
    FPageToolbarLayout = new QWidget(FNavigationBarLayout);
    FPreviousSearch = new TSearchButton(FPageToolbarLayout);
    FNextSearch = new TSearchButton(FPageToolbarLayout);
    connect(FPreviousSearch, &TSearchButton::clicked, this, [this] { ShowPage(FCurrentShowIndex - 1); });
    connect(FNextSearch, &TSearchButton::clicked, this, [this] { ShowPage(FCurrentShowIndex + 1); });
    connect(FPopup, &TSearchPopup::closed, this, [this] { ResetResults(); });

    FPrompt = new QLabel(this);
    // Lets clicks on the prompt reach the field below it.
    FPrompt->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = FPrompt->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(0xFFC0C0C0));
    FPrompt->setPalette(pal);
    FPrompt->move(2, 2);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { FPrompt->setVisible(t.isEmpty()); });

    FTimer = new QTimer(this);
    // Each key release restarts the 10 ms, so quick typing ends in one search instead of several.
    FTimer->setSingleShot(true);
    FTimer->setInterval(10);
    connect(FTimer, &QTimer::timeout, this, &TKvSearchEdit::TimerFired);
    ApplyBackgroundColors();
}

TKvSearchEdit::~TKvSearchEdit()
{
    // The popup is a child and is destroyed by the base class, after this class's members are
    // gone. A closed signal at that point would run ResetResults on them.
    disconnect(FPopup, nullptr, this, nullptr);
}

QWidget* TKvSearchEdit::CreateBackground(QWidget* AParent)
{
    auto* bg = new QFrame(AParent);
    bg->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return bg;
}

void TKvSearchEdit::ApplyBackgroundColors()
{
    FBackground->setAutoFillBackground(true);
    QPalette pal = FBackground->palette();
    pal.setColor(QPalette::Window, FDropBackgoundColor);
    FBackground->setPalette(pal);
    FBackground->setStyleSheet(QStringLiteral("QFrame { border: 1px solid %1; }").arg(FDropBorderColor.name()));
}

void TKvSearchEdit::SetPromptText(const QString& AText)
{
    FPromptText = AText;
    FPrompt->setText(AText);
    FPrompt->adjustSize();
}

void TKvSearchEdit::SetDropItemHeight(int AValue)
{
    FDropItemHeight = AValue;
    FListView->SetItemHeight(AValue);
}

void TKvSearchEdit::SetDropDownCount(int AValue)
{
    // The count divides the results into pages.
    FDropDownCount = std::max(1, AValue);
    // ShowPage asks GetItem for up to FDropDownCount entries, so the list must hold that many.
    FListView->SetCreateItemCount(FDropDownCount);
}

void TKvSearchEdit::SetDropBackgoundColor(const QColor& AColor)
{
    if (AColor == FDropBackgoundColor)
        return;
    FDropBackgoundColor = AColor;
    ApplyBackgroundColors();
}

void TKvSearchEdit::SetDropBorderColor(const QColor& AColor)
{
    if (AColor == FDropBorderColor)
        return;
    FDropBorderColor = AColor;
    ApplyBackgroundColors();
}

void TKvSearchEdit::SetDropNavigationBarHeight(int AValue)
{
    if (AValue == FNavigationBarHeight)
        return;
    FNavigationBarHeight = AValue;
    FNavigationBarLayout->setVisible(FNavigationBarMode == TNavigationBarMode::nbmUseBar);
}

void TKvSearchEdit::SetNavigationBarMode(TNavigationBarMode AMode)
{
    if (AMode == FNavigationBarMode)
        return;
    FNavigationBarMode = AMode;
    FNavigationBarLayout->setVisible(AMode == TNavigationBarMode::nbmUseBar);
}

bool TKvSearchEdit::IsDropDownOpen() const
{
    return FPopup->isVisible();
}

// A page index of -1 means no page is shown, and with 0 pages ShowPage closes the list for any
// index.
void TKvSearchEdit::ResetResults()
{
    FListView->SetItemIndex(-1);
    FSearchResultList.clear();
    FCurrentShowIndex = -1;
    FTotalNumberPages = 0;
}

// A popup that is already hidden sends no closed signal, so the results are reset directly in that
// case.
void TKvSearchEdit::CloseDropDown()
{
    if (FPopup->isVisible())
        FPopup->hide(); // resets the results through the closed signal
    else
        ResetResults();
}

void TKvSearchEdit::keyReleaseEvent(QKeyEvent* AEvent)
{
    QLineEdit::keyReleaseEvent(AEvent);
    // Enter chooses an entry only if it was also pressed in this field; a release left over from a
    // press elsewhere is ignored. The flag is cleared before the modifier test, so it does not
    // stay set when that test returns early.
    const bool returnDown = FIsReturnKeyDown;
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        FIsReturnKeyDown = false;
    if (AEvent->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier) || !FAdapter)
        return;
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (returnDown && IsDropDownOpen() && FListView->ShowCount() > 0) {
            if (FListView->ItemIndex() < 0)
                FListView->SetItemIndex(0);
            ChooseItem(FListView->GetItem(FListView->ItemIndex()));
        }
        return;
    case Qt::Key_Escape:
        CloseDropDown();
        return;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return;
    default:
        // Reached by letters, digits, Backspace and other editing keys. The search reads the text
        // when the timer fires, not now.
        FTimer->start();
    }
}

void TKvSearchEdit::keyPressEvent(QKeyEvent* AEvent)
{
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FIsReturnKeyDown = true;
        // Not passed to QLineEdit, so the field emits no returnPressed, and the choice itself
        // waits for the key release.
        AEvent->accept();
        return;
    case Qt::Key_PageUp:
        if (FCurrentShowIndex > 0)
            ShowPage(FCurrentShowIndex - 1);
        return;
    case Qt::Key_PageDown:
        if (FCurrentShowIndex >= 0 && FCurrentShowIndex < FTotalNumberPages - 1)
            ShowPage(FCurrentShowIndex + 1);
        return;
    case Qt::Key_Up:
        if (IsDropDownOpen()) {
            // Moving up from the first entry goes to the previous page. ShowPage marks the first
            // entry there, so the mark is then moved to the last one.
            if (FListView->ItemIndex() > 0)
                FListView->SetItemIndex(FListView->ItemIndex() - 1);
            else if (FCurrentShowIndex > 0) {
                ShowPage(FCurrentShowIndex - 1);
                FListView->SetItemIndex(FListView->ShowCount() - 1);
            }
        }
        return;
    case Qt::Key_Down:
        if (IsDropDownOpen()) {
            // ShowCount is the number of filled entries, which can be smaller than the number
            // created on the last page.
            if (FListView->ItemIndex() < FListView->ShowCount() - 1)
                FListView->SetItemIndex(FListView->ItemIndex() + 1);
            else if (FCurrentShowIndex < FTotalNumberPages - 1)
                ShowPage(FCurrentShowIndex + 1); // highlights the first entry
        }
        return;
    default:
        QLineEdit::keyPressEvent(AEvent);
    }
}

void TKvSearchEdit::focusInEvent(QFocusEvent* AEvent)
{
    QLineEdit::focusInEvent(AEvent);
    // The text is dropped on entering and again on leaving, so each visit starts with an empty
    // query. If the timer is still running then, it finds no text and closes the list.
    clear();
}

void TKvSearchEdit::focusOutEvent(QFocusEvent* AEvent)
{
    QLineEdit::focusOutEvent(AEvent);
    clear();
    // Set directly because clearing a field that is already empty emits no textChanged.
    FPrompt->setVisible(true);
}

void TKvSearchEdit::resizeEvent(QResizeEvent* AEvent)
{
    QLineEdit::resizeEvent(AEvent);
    FPrompt->setFixedHeight(std::max(0, height() - 4));
}

void TKvSearchEdit::TimerFired()
{
    FTimer->stop();
    if (text().trimmed().isEmpty()) {
        CloseDropDown();
        return;
    }
    // Old matches and page numbers go first, so nothing of them is left if Search returns early.
    ResetResults();
    Search();
    // Without matches there are 0 pages, so this call closes the list instead of opening it.
    ShowPage(0);
}

// Matches any entry whose content contains the trimmed query, ignoring case, and keeps the
// adapter's order. Null items are skipped.
void TKvSearchEdit::Search()
{
    const QString q = text().trimmed().toLower();
    if (q.isEmpty() || !FAdapter)
        return;
    FSearchResultList.clear();
    const int count = FAdapter->GetCount();
    for (int i = 0; i < count; ++i) {
        const ISearchDataPtr item = FAdapter->GetItem(i);
        if (item && item->GetMatchContent().toLower().contains(q))
            FSearchResultList.append(item);
    }
    // Rounds up: 17 matches at 8 a page give (17 + 7) / 8 = 3 pages, and no matches give 7 / 8 =
    // 0.
    FTotalNumberPages = int((FSearchResultList.size() + FDropDownCount - 1) / FDropDownCount);
}

// Fills the entries from one page of the results, sizes the popup and shows it. A page out of
// range closes the list, which also covers a previous or next call beyond either end.
void TKvSearchEdit::ShowPage(int APage)
{
    if (APage < 0 || APage >= FTotalNumberPages) {
        CloseDropDown();
        return;
    }
    FCurrentShowIndex = APage;
    int filled = 0;
    // With 17 matches and 8 a page, page 2 starts at result 16 and fills a single entry.
    for (int r = APage * FDropDownCount; r < FSearchResultList.size() && filled < FDropDownCount; ++r, ++filled) {
        TSearchListViewItem* entry = FListView->GetItem(filled);
        const ISearchDataPtr& data = FSearchResultList[r];
        entry->setVisible(true);
        entry->SetSearchMode(FSearchMode);
        // Runs before the text is set, so a text assigned by the callback is replaced below.
        if (StyleDropItem)
            StyleDropItem(entry, data);
        if (FSearchMode == TSearchMode::siBitmap)
            entry->SetBitmap(data->GetBitmap());
        entry->SetText(data->GetDisplayName());
        entry->Tag = r;
    }
    FListView->SetShowCount(filled);
    // Entries beyond the filled ones still hold the text and Tag of an earlier page, so they must
    // not be visible.
    for (int i = filled; i < FListView->Count(); ++i)
        FListView->GetItem(i)->setVisible(false);
    FListView->Relayout();
    // Passing through -1 makes the band be placed anew, since setting an unchanged index does
    // nothing.
    FListView->SetItemIndex(-1);
    if (filled > 0)
        FListView->SetItemIndex(0);
    // Must come before SizeDropDown, which reads whether the bar is hidden and how large its
    // toolbar is.
    UpdateNavigationBar(DropWidth());
    SizeDropDown();
    FPreviousSearch->setEnabled(FCurrentShowIndex > 0 && FCurrentShowIndex < FTotalNumberPages);
    FNextSearch->setEnabled(FCurrentShowIndex >= 0 && FCurrentShowIndex < FTotalNumberPages - 1);
    FPopup->show();
}

int TKvSearchEdit::DropWidth() const
{
    return FDropSizeMode == TDropSizeMode::ddmFixedSize ? FDropItemWidth : width();
}

void TKvSearchEdit::UpdateNavigationBar(int AWidth)
{
    if (FNavigationBarMode != TNavigationBarMode::nbmUseBar)
        return;
    // Below 120 there is no room for the bar. From 120 to 169 the buttons are 40 wide in a toolbar
    // of 90, the second at 50; from 170 they are 60 wide in 150, the second at 90.
    if (AWidth < 120) {
        FNavigationBarLayout->hide();
        return;
    }
    FNavigationBarLayout->show();
    int toolbarWidth;
    if (AWidth < 170) {
        FImageButtonSize = 20;
        toolbarWidth = 90;
    } else {
        FImageButtonSize = 30;
        toolbarWidth = 150;
    }
    FPageToolbarLayout->resize(toolbarWidth, FImageButtonSize);
    FPreviousSearch->setGeometry(0, 0, 2 * FImageButtonSize, FImageButtonSize);
    FNextSearch->setGeometry(toolbarWidth - 2 * FImageButtonSize, 0, 2 * FImageButtonSize, FImageButtonSize);
}

void TKvSearchEdit::SizeDropDown()
{
    const int w = DropWidth();
    const int margins = 2; // the list's top and bottom margins of 1
    int h = FPopup->height();
    const QPoint below = mapToGlobal(QPoint(0, height()));
    // A popup already open above the field keeps its position and height; otherwise it goes
    // directly below the field.
    const bool openAbove = FPopup->isVisible() && FPopup->y() < mapToGlobal(QPoint(0, 0)).y();
    // Asks isHidden rather than isVisible, because a child of a popup not yet shown is not visible
    // even when it is meant to appear.
    const bool barShown = FNavigationBarMode == TNavigationBarMode::nbmUseBar && !FNavigationBarLayout->isHidden();
    if (!openAbove) {
        // With a bar the height allows for a full page, so the buttons stay in place on a short
        // last page: 8 entries of 30 and a bar of 40 give 282 with margins. Without one it follows
        // the filled entries, so 3 give 92.
        h = barShown ? FNavigationBarHeight + FDropDownCount * FDropItemHeight
                     : FDropItemHeight * FListView->ShowCount();
        h += margins;
    }
    FPopup->setGeometry(openAbove ? FPopup->x() : below.x(), openAbove ? FPopup->y() : below.y(), w, h);
    FBackground->setGeometry(0, 0, w, h);
    const int barHeight = barShown ? FNavigationBarHeight : 0;
    FNavigationBarLayout->setGeometry(0, h - barHeight, w, barHeight);
    FPageToolbarLayout->move((w - FPageToolbarLayout->width()) / 2, (barHeight - FPageToolbarLayout->height()) / 2);
    // Leaves 1 free on each side. In the example above, 282 - 40 - 2 = 240 is exactly 8 entries of
    // 30.
    FListView->setGeometry(1, 1, w - 2, h - barHeight - 2);
}

void TKvSearchEdit::ChooseItem(TSearchListViewItem* AItem)
{
    // Guards against an entry whose Tag no longer matches the results, for example after they were
    // reset.
    if (!AItem || AItem->Tag < 0 || AItem->Tag >= FSearchResultList.size())
        return;
    // Copied, not referenced, because closing the list clears FSearchResultList. The signal goes
    // out last, so a receiver finds the list closed and may start something new.
    const ISearchDataPtr chosen = FSearchResultList[AItem->Tag];
    CloseDropDown();
    emit ResultChosen(chosen);
}

#include "moc_KvSearchEdit.cpp"
