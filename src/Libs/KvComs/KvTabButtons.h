/*
 * Declares two widgets that work as a pair: a bar that holds the list of tabs, the selection and
 * the look, and a tab that keeps its own caption, icon and mouse state plus a pointer back to its
 * bar. They are friends, so the bar can write a tab's index and selected flag, which outsiders can
 * only read, and a tab can reach the bar's private click, hover and paint handlers. Most look
 * setters on the bar store a value and repaint, while its public fields are bare storage. Data
 * objects attached to tabs belong to their creators.
 */
#pragma once
// The painted tab strip: tabs made from a comma-separated caption text, one selected,
// drawn as joined segments (tsButton), flat captions with an underline (tsFlat), or
// classic tabs on a base line with scroll arrows, auto-repeat and a menu of all tabs
// (tsOld).
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Libs/KvComs/KVControls.h"
#include "Tavren/UWireTypes.h"

// The tab class comes first and takes a pointer to the bar, so the bar's name has to be known
// before its full definition. QMenu and QTimer are used only through pointers here.
class QMenu;
class QTimer;
class TKvTabButtonBar;

enum class TKvTabButtonBarStyle { tsButton, tsFlat, tsOld };
enum class TTabBarDirection { DrTop, DrBottom };

class TItemData {
public:
    // Explicit, so a bare QString is not turned into an item without notice.
    explicit TItemData(const QString& AText, QObject* AData = nullptr) : Text(AText), Data(AData) {}
    QString Text;
    // Not owned: the class has no destructor that frees it, so the object must outlive its use
    // through this item.
    QObject* Data = nullptr;
};

class TKvTabButton : public QWidget {
    Q_OBJECT
public:
    enum class TMouseState { MsNone, MsOver, MsOut, MsDown, MsUp };
    // The bar and the Qt parent are separate arguments: the parent governs lifetime and position,
    // the bar is the strip the tab refers to.
    TKvTabButton(TKvTabButtonBar* ABar, QWidget* AParent);
    QString Text() const { return FText; }
    void SetText(const QString& AValue);
    // QImage is shared until written, so returning it by value is cheap, and painting on the
    // returned image leaves the tab's own icon as it was.
    QImage Icon() const { return FIcon; }
    void SetIcon(const QImage& AValue);
    bool IsIconOnly() const { return FIsIconOnly; }
    void SetIsIconOnly(bool AValue);
    bool IsCaptionShown() const { return FCaptionShown; }
    bool IsIconShown() const { return FIconShown; }
    int TabIndex() const { return FTabIndex; }
    bool Selected() const { return FSelected; }
    TMouseState MouseState() const { return FMouseState; }
    TAlphaColor CaptionColor() const { return FCaptionColor; }
    double TextWidth() const { return FTextWidth; }
    // Free slot for the caller. The tab declares no destructor, so it does not delete this object.
    QObject* TagObject = nullptr;
    // Width := caption width + 20.
    void ValdateNow();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    friend class TKvTabButtonBar;
    TMouseState FMouseState = TMouseState::MsNone;
    // Has no default value, unlike the fields around it, so the constructor must set it before
    // anything reads it.
    TKvTabButtonBar* FBar;
    QString FText;
    QImage FIcon;
    int FTabIndex = 0;
    bool FSelected = false;
    bool FIsIconOnly = false;
    bool FCaptionShown = true;
    bool FIconShown = false;
    double FTextWidth = 0;
    // The tab's own colour. It starts equal to the bar's FTextColor but is stored apart, so a new
    // bar colour reaches CaptionColor() only when it is copied into each tab.
    TAlphaColor FCaptionColor = 0xFF1A1A1A;
    double FTextSize = 12;
};

class TKvTabButtonBar : public QWidget {
    Q_OBJECT
public:
    explicit TKvTabButtonBar(QWidget* AParent = nullptr);
    ~TKvTabButtonBar() override;

    QString Text() const { return FText; }
    void SetText(const QString& AValue);
    // A reference to the live list, not a snapshot. Code that may add or remove tabs while looping
    // should loop over a copy.
    const QList<TKvTabButton*>& Items() const { return FItems; }
    // Null while no tab is selected, so test it before use.
    TKvTabButton* SelectedItem() const { return FSelItem; }
    void SetSelectedItem(TKvTabButton* AItem);
    int SelectedIndex() const;
    // Clamped to the tabs; raises with no tabs.
    void SetSelectedIndex(int AValue);
    // Gives -1 for a tab that is not in this bar, null included.
    int Indexof(TKvTabButton* AItem) const { return int(FItems.indexOf(AItem)); }
    // The result is typed as a plain QObject, so a caller that needs tab members has to cast it.
    QObject* GetItemWithMousePoint(double AX, double AY) const;
    void UpdateIcons();

    // Lends the list without giving it up: the bar still owns it, and the pointer is null when no
    // provider is held. Do not delete it or keep it across SetDataProvider.
    std::vector<std::unique_ptr<TItemData>>* DataProvider() const { return FDataProvider.get(); }
    // Takes ownership, so the caller passes the list with std::move and holds nothing afterwards.
    // Freeing the list frees its items, but not the objects their Data points to.
    void SetDataProvider(std::unique_ptr<std::vector<std::unique_ptr<TItemData>>> AValue);
    // Hands out the list itself for editing; the bar gets no notice of changes made through this
    // reference.
    QList<QImage>& IconItems() { return FIconItems; }

    TKvTabButtonBarStyle Style() const { return FStyle; }
    void SetStyle(TKvTabButtonBarStyle AValue);
    float Radius() const { return FRadius; }
    void SetRadius(float AValue) { FRadius = AValue; RepaintAll(); }
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue) { FColor = AValue; RepaintAll(); }
    TAlphaColor TextColor() const { return FTextColor; }
    void SetTextColor(TAlphaColor AValue);
    TAlphaColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TAlphaColor AValue) { FBorderColor = AValue; RepaintAll(); }
    TAlphaColor SelColor() const { return FSelColor; }
    void SetSelColor(TAlphaColor AValue) { FSelColor = AValue; RepaintAll(); }
    TAlphaColor HoverColor() const { return FHoverColor; }
    // Only stores the colour and requests no repaint, unlike the neighbouring colour setters.
    void SetHoverColor(TAlphaColor AValue) { FHoverColor = AValue; }
    // A public field: assigning it repaints nothing by itself. The same goes for TabLineVisible,
    // ItemWidth and TextSize.
    TAlphaColor SelLineColor = 0;
    TAlphaColor BottomLineColor() const { return FBottomLineColor; }
    void SetBottomLineColor(TAlphaColor AValue) { FBottomLineColor = AValue; RepaintAll(); }
    bool BottomLineVisible() const { return FBottomLineVisible; }
    void SetBottomLineVisible(bool AValue) { FBottomLineVisible = AValue; RepaintAll(); }
    bool TabLineVisible = false;
    TAlphaColor TabLineColor() const { return FTabLineColor; }
    void SetTabLineColor(TAlphaColor AValue) { FTabLineColor = AValue; RepaintAll(); }
    TAlphaColor ItemOverColor() const { return FItemOverColor; }
    void SetItemOverColor(TAlphaColor AValue) { FItemOverColor = AValue; RepaintAll(); }
    TAlphaColor ItemColor() const { return FItemColor; }
    void SetItemColor(TAlphaColor AValue) { FItemColor = AValue; RepaintAll(); }
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    // Queues a repaint of the bar through Qt instead of calling RepaintAll; several such calls
    // before the next paint are merged into one.
    void SetBackgroundColor(TAlphaColor AValue) { FBackgroundColor = AValue; update(); }
    float ItemWidth = 120;
    bool ShowAllItems() const { return FIsShowAllItems; }
    void SetShowAllItems(bool AValue);
    bool Monospaced() const { return FMonospaced; }
    void SetMonospaced(bool AValue);
    TTabBarDirection Direction() const { return FDirection; }
    void SetDirection(TTabBarDirection AValue) { FDirection = AValue; RepaintAll(); }
    bool IsIconOnly() const { return FIsIconOnly; }
    void SetIsIconOnly(bool AValue);
    double TextSize = 12;
    int StartIndex() const { return FStartIndex; }
    void SetStartIndex(int AValue);

    // The three button getters and the two below pass on members that start as null, so a caller
    // has to test the result.
    TKVSpeedButton* LeftButton() const { return FLeftBtn; }
    TKVSpeedButton* RightButton() const { return FRightBtn; }
    TKVSpeedButton* MenuButton() const { return FMenuButton; }
    QMenu* PopupMenu() const { return FPopupMenu; }
    QTimer* AutoScrollTimer() const { return FAutoScrollTimer; }
    // Runs one step of the arrows' auto-repeat, as the timer does.
    void AutoScrollTick();
    // Fixed, whatever the number or length of the captions, so a layout is not asked for more room
    // when tabs are added.
    QSize sizeHint() const override { return QSize(100, 30); }

Q_SIGNALS:
    void Selected(QObject* ASender, int ASelectedIndex);
    // Carries no index, so a receiver that needs one asks the bar.
    void Change(QObject* ASender);
    void ItemClick(QObject* ASender, QObject* AData);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    friend class TKvTabButton;
    void RepaintAll();
    void OldLayout();
    void MakeOldButtons(bool AMake);
    void RebuildMenu();
    void BringSelectedIntoView();
    void TabClicked(TKvTabButton* ATab);
    void TabHover(TKvTabButton* ATab, bool AEnter);
    void PaintTab(QPainter& APainter, TKvTabButton* ATab);
    void ArrowPressed(int AStep);
    void ArrowReleased();
    void ArrowClicked(int AStep);
    bool ArrowsShown() const;
    int StartLimit() const;

    QList<TKvTabButton*> FItems;
    // A raw pointer that does not clear itself: code that deletes the selected tab must also reset
    // this, or SelectedItem() returns a dead object.
    TKvTabButton* FSelItem = nullptr;
    QString FText;
    QStringList FButtonStringList;
    TKvTabButtonBarStyle FStyle = TKvTabButtonBarStyle::tsButton;
    float FRadius = 0;
    TAlphaColor FTabLineColor = 0xFF41C7D6;
    TAlphaColor FBottomLineColor = 0xFF41C7D6;
    // Starts equal to the two line colours above but is not tied to them. SetSelColor changes this
    // one alone, so a full recolouring also needs SetTabLineColor and SetBottomLineColor.
    TAlphaColor FSelColor = 0xFF41C7D6;
    TAlphaColor FHoverColor = 0xFF2EADBC;
    bool FBottomLineVisible = true;
    TAlphaColor FBorderColor = 0xFF606060;
    TAlphaColor FColor = 0xFFF0F0F0;
    TAlphaColor FTextColor = 0xFF1A1A1A;
    bool FIsShowAllItems = true;
    bool FMonospaced = true;
    TTabBarDirection FDirection = TTabBarDirection::DrTop;
    // Owns both the list and, through it, each TItemData.
    std::unique_ptr<std::vector<std::unique_ptr<TItemData>>> FDataProvider;
    TKVSpeedButton* FMenuButton = nullptr;
    TKVSpeedButton* FLeftBtn = nullptr;
    TKVSpeedButton* FRightBtn = nullptr;
    int FStartIndex = 0;
    TAlphaColor FItemOverColor = 0xFFEEEEEE;
    TAlphaColor FBackgroundColor = 0xFFF0F0F0;
    QMenu* FPopupMenu = nullptr;
    QList<QImage> FIconItems;
    bool FIsIconOnly = false;
    QTimer* FAutoScrollTimer = nullptr;
    int FAutoScrollStep = 0;
    TAlphaColor FItemColor = 0xFFF0F0F0;
};
