/*
 * Pairs a line edit with a pop-up list whose rows, page buttons and frame are small widgets of
 * their own. TKvSearchEdit keeps the adapter, the result list and the page counters, while
 * TSearchListView holds the row widgets and the index of the current one. TimerFired(), ShowPage()
 * and CloseDropDown() are public, so the drop-down can also be driven without keyboard input.
 * Inline setters of rows and buttons schedule a repaint, whereas the inline ones of the edit store
 * a value or pass it on to a button.
 */
#pragma once
// The type-to-search field: as the user types it asks an adapter for the searchable
// items, keeps those whose match text contains the typed text, and shows them page by
// page in a drop-down list under the field; choosing an entry hands it to the owner.
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QTimer>
#include <functional>
#include <memory>

#include "Libs/KvComs/UWireInterface.h"

// siBitmap is the starting mode both of the edit and of a row, so a row whose mode was never set
// agrees with an edit left at its defaults.
enum class TSearchMode { siBitmap, siFontIcon, siNone };
enum class TDropSizeMode { ddmFixedSize, ddmFllowParentSize };
enum class TNavigationBarMode { nbmUseBar, nbmNoneBar };

// A page button of the navigation bar.
class TSearchButton : public QWidget {
    Q_OBJECT
public:
    explicit TSearchButton(QWidget* AParent = nullptr);
    // update() queues a repaint instead of painting at once, so several changes in a row cost one
    // paint.
    void SetBitmap(const QImage& ABitmap) { FBitmap = ABitmap; update(); }
    QImage Bitmap() const { return FBitmap; }
    QColor FillColor() const { return FFill; }
Q_SIGNALS:
    void clicked();
protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
private:
    QImage FBitmap;
    // fromRgba reads 0xAARRGGBB and keeps the alpha, here FF for opaque; the QColor constructor
    // taking a QRgb would ignore it.
    QColor FMouseOverColor = QColor::fromRgba(0xFFD8D8D8);
    QColor FCheckedColor = QColor::fromRgba(0xFFC0C0C0);
    QColor FFill = Qt::white;
};

// One entry of the drop-down list.
class TSearchListViewItem : public QWidget {
    Q_OBJECT
public:
    explicit TSearchListViewItem(QWidget* AParent = nullptr);
    QString Text() const { return FText; }
    void SetText(const QString& AText) { FText = AText; update(); }
    QImage Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage& ABitmap) { FBitmap = ABitmap; update(); }
    QString FontIconFamily() const { return FFontIconFamily; }
    void SetFontIconFamily(const QString& AFamily) { FFontIconFamily = AFamily; update(); }
    QString FontIconCode() const { return FFontIconCode; }
    void SetFontIconCode(const QString& ACode) { FFontIconCode = ACode; update(); }
    float ItemOpacity() const { return FItemOpacity; }
    void SetItemOpacity(float AValue) { FItemOpacity = AValue; update(); }
    TSearchMode SearchMode() const { return FSearchMode; }
    void SetSearchMode(TSearchMode AMode) { FSearchMode = AMode; update(); }
    // Starts at -1, which no list index takes, so a row not yet assigned can be told from row 0.
    int Tag = -1;
Q_SIGNALS:
    // Carries the row itself, so one slot can serve many rows.
    void clicked(TSearchListViewItem* AItem);
protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
private:
    QString FText;
    QImage FBitmap;
    QString FFontIconFamily;
    QString FFontIconCode;
    float FItemOpacity = 1;
    TSearchMode FSearchMode = TSearchMode::siBitmap;
};

// Count() is the number of row widgets that exist, ShowCount() a number set from outside. Nothing
// in the setter ties the second to the first, so the caller has to keep them in step.
class TSearchListView : public QWidget {
    Q_OBJECT
public:
    explicit TSearchListView(QWidget* AParent = nullptr);
    void SetCreateItemCount(int ACount);
    // Raises std::out_of_range outside the entries.
    TSearchListViewItem* GetItem(int Index) const;
    int Count() const { return int(FItems.size()); }
    int ShowCount() const { return FShowCount; }
    // Unlike a resize, this does not run Relayout(); calling it is left to the code that changes
    // the number.
    void SetShowCount(int AValue) { FShowCount = AValue; }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int AValue);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int AValue);
    void Relayout();
    QWidget* Selection() const { return FSelection; }

signals:
    void ItemClicked(TSearchListViewItem* AItem);

protected:
    // Qt holds back the resize event of a hidden widget until it is shown, so a size set before
    // that reaches Relayout() only then.
    void resizeEvent(QResizeEvent*) override { Relayout(); }
private:
    void PlaceSelection();
    // -1 lies before the first entry: a new list has no current one.
    int FItemIndex = -1;
    QList<TSearchListViewItem*> FItems;
    int FItemHeight = 22;
    // Has no initialiser, so the constructor must set it; Selection() hands it out unchecked.
    QWidget* FSelection;
    int FShowCount = 0;
};

class TSearchPopup : public QFrame {
    Q_OBJECT
public:
    explicit TSearchPopup(QWidget* AParent = nullptr);
Q_SIGNALS:
    void closed();
protected:
    // Runs however the frame disappears, by hide(), by close() or with its parent, so one override
    // covers all these ways.
    void hideEvent(QHideEvent*) override;
};

class TKvSearchEdit : public QLineEdit {
    Q_OBJECT
public:
    using TDropItemStyler = std::function<void(TSearchListViewItem* AItem, ISearchDataPtr AData)>;

    explicit TKvSearchEdit(QWidget* AParent = nullptr);
    ~TKvSearchEdit() override;

signals:
    // A result was chosen from the drop-down.
    void ResultChosen(ISearchDataPtr AData);

public:
    // Shares ownership of the adapter. Results already found and an open drop-down stay as they
    // are when the adapter is replaced.
    void SetAdapter(std::shared_ptr<ISearchDataAdapter> AAdapter) { FAdapter = std::move(AAdapter); }
    QString PromptText() const { return FPromptText; }
    void SetPromptText(const QString& AText);
    int DropItemWidth() const { return FDropItemWidth; }
    // Stores the width without resizing a drop-down that is already open.
    void SetDropItemWidth(int AValue) { FDropItemWidth = AValue; }
    int DropItemHeight() const { return FDropItemHeight; }
    void SetDropItemHeight(int AValue);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int AValue);
    QColor DropBackgoundColor() const { return FDropBackgoundColor; }
    void SetDropBackgoundColor(const QColor& AColor);
    QColor DropBorderColor() const { return FDropBorderColor; }
    void SetDropBorderColor(const QColor& AColor);
    int DropNavigationBarHeight() const { return FNavigationBarHeight; }
    void SetDropNavigationBarHeight(int AValue);
    TDropSizeMode DropSizeMode() const { return FDropSizeMode; }
    void SetDropSizeMode(TDropSizeMode AMode) { FDropSizeMode = AMode; }
    TNavigationBarMode NavigationBarMode() const { return FNavigationBarMode; }
    void SetNavigationBarMode(TNavigationBarMode AMode);
    TSearchMode SearchMode() const { return FSearchMode; }
    void SetSearchMode(TSearchMode AMode) { FSearchMode = AMode; }
    // Needs the button to exist, so it may be called only once the constructor has built it.
    void SetPreviousSearchBitmap(const QImage& ABitmap) { FPreviousSearch->SetBitmap(ABitmap); }
    void SetNextSearchBitmap(const QImage& ABitmap) { FNextSearch->SetBitmap(ABitmap); }
    // Dresses a drop-down row for its result before its picture and text are set (a
    // font glyph, say); unset, rows show the result's picture and name only.
    TDropItemStyler StyleDropItem;

    // State that the owner and tests read.
    bool IsDropDownOpen() const;
    int CurrentShowIndex() const { return FCurrentShowIndex; }
    int TotalNumberPages() const { return FTotalNumberPages; }
    // Refers to the live list, which a later search may change; take a copy to keep a result set,
    // which is cheap because QList shares its data until one side is written.
    const QList<ISearchDataPtr>& SearchResults() const { return FSearchResultList; }
    TSearchListView* ListView() const { return FListView; }
    TSearchButton* PreviousButton() const { return FPreviousSearch; }
    TSearchButton* NextButton() const { return FNextSearch; }
    QWidget* NavigationBar() const { return FNavigationBarLayout; }
    QWidget* DropDown() const { return FPopup; }
    QLabel* Prompt() const { return FPrompt; }
    int ImageButtonSize() const { return FImageButtonSize; }
    // TimerFired() can be called directly, so a test need not wait for this timer.
    QTimer* SearchTimer() const { return FTimer; }

    // Runs the search for the current text and shows the first page (the timer's work).
    void TimerFired();
    void ShowPage(int APage);
    void CloseDropDown();

protected:
    // A call made while this class's constructor runs reaches this version and not a subclass's
    // override, because the derived part does not exist yet.
    virtual QWidget* CreateBackground(QWidget* AParent);
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void ResetResults();
    void Search();
    void ChooseItem(TSearchListViewItem* AItem);
    void UpdateNavigationBar(int AWidth);
    void SizeDropDown();
    int DropWidth() const;
    void ApplyBackgroundColors();

    // The widget pointers have no initialisers, so the constructor must set each of them before
    // the accessors above are used.
    TSearchPopup* FPopup;
    QWidget* FBackground;
    QWidget* FNavigationBarLayout;
    TSearchListView* FListView;
    QLabel* FPrompt;
    QString FPromptText;
    int FDropItemWidth = 350;
    // Equals the default row height in TSearchListView, so edit and list agree until one of them
    // is changed.
    int FDropItemHeight = 22;
    QColor FDropBackgoundColor = QColor::fromRgba(0xFFF0F0F0);
    // Null until SetAdapter() is called, so code that searches has to allow for an edit without an
    // adapter.
    std::shared_ptr<ISearchDataAdapter> FAdapter;
    // Ten rows at the default height of 22 come to 220 pixels.
    int FDropDownCount = 10;
    // Together with a page count of 0 this is the state before a search: no page is current.
    int FCurrentShowIndex = -1;
    int FTotalNumberPages = 0;
    QWidget* FPageToolbarLayout;
    TSearchButton* FPreviousSearch;
    TSearchButton* FNextSearch;
    TDropSizeMode FDropSizeMode = TDropSizeMode::ddmFixedSize;
    TNavigationBarMode FNavigationBarMode = TNavigationBarMode::nbmNoneBar;
    int FNavigationBarHeight = 50;
    // Centred in a bar of the default height 50, a button of 30 leaves 10 pixels above and below.
    int FImageButtonSize = 30;
    QList<ISearchDataPtr> FSearchResultList;
    QColor FDropBorderColor = QColor::fromRgba(0xFFD3D3D3);
    QTimer* FTimer;
    bool FIsReturnKeyDown = false;
    TSearchMode FSearchMode = TSearchMode::siBitmap;
};
