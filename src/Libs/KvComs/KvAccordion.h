/*
 * Declares four nested widgets tied together by Qt parenting: the accordion owns its items, and
 * each item owns one bar and one content, so deleting the accordion deletes the whole tree with
 * the controls in it. The expanded state is kept in the bar alone, and the item asks the bar for
 * it. User clicks travel up as signals from bar to item to accordion, while sizes are set by
 * explicit ReCalcLayout calls, since no Qt layout is involved.
 */
#pragma once
// A vertical list of collapsible groups: each group has a bar (title and expand button)
// and a content area as high as its visible children. The accordion places its items
// itself; an item without a visible child takes no room at all.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class TKvAccordionItem;

enum class TButtonDirection { bdLeft, bdRight };
enum class TButtonIcon { biPlus, biArrow };

class TKvAccordionItemBar : public QWidget {
    Q_OBJECT
public:
    explicit TKvAccordionItemBar(QWidget* AParent);
    QString Title() const { return FTitle; }
    void SetTitle(const QString& AValue);
    bool IsExpand() const { return FIsExpand; }
    // Repaints but emits nothing, unlike a click, so code can set the state without triggering the
    // handlers.
    void SetIsExpand(bool AValue);
    // The button's rectangle of the last paint.
    QRectF ButtonRect() const { return FButtonRect; }

signals:
    void ExpandChanged();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

private:
    void Toggle();
    QRectF ButtonRectFor() const;
    QString FTitle;
    bool FIsExpand = true;
    QRectF FButtonRect;
    // Set when a release on the button has already toggled, to keep the following double click
    // from toggling again.
    bool FStopDblClick = false;
};

class TKvAccordionItemContent : public QWidget {
    Q_OBJECT
public:
    explicit TKvAccordionItemContent(QWidget* AParent) : QWidget(AParent) {}
    void ReCalcLayout();
    // Only stores the values; they take effect at the next ReCalcLayout.
    void SetPadding(float ATop, float ABottom, float ALeft, float ARight);
    float PaddingLeft() const { return FPadLeft; }
    float PaddingRight() const { return FPadRight; }

private:
    float FPadTop = 0, FPadBottom = 0, FPadLeft = 0, FPadRight = 0;
};

class TKvAccordion : public QWidget {
    Q_OBJECT
public:
    explicit TKvAccordion(QWidget* AParent = nullptr);

    const QList<TKvAccordionItem*>& Items() const { return FItems; }
    TKvAccordionItem* FindItem(const QString& AID) const;
    TKvAccordionItem* AddAccordionItem(const QString& ACategoryID, bool AIsRefreshLayoutAtOnce);
    void ReCalcLayout();

signals:
    // Sender, IsExpand, the item.
    void ItemExpandChanged(QObject*, bool, TKvAccordionItem*);

public:
    // When true, a double click on the bar or a single click on its button toggles; when false,
    // each left-button release on the bar does.
    bool IsDoubleClickSwitchItem = true;
    // Height and gap are handed to an item when it is added, so later changes reach only items
    // added afterwards.
    float ItemBarHeight = 26;
    float ItemContentGap = 0;
    // Read while painting and hit testing; after a change the bars need a repaint to show it.
    TButtonDirection ButtonDirection = TButtonDirection::bdLeft;
    TButtonIcon ButtonIcon = TButtonIcon::biPlus;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    // In display order from top to bottom. The pointers do not own the items; Qt parenting does.
    QList<TKvAccordionItem*> FItems;
};

class TKvAccordionItem : public QWidget {
    Q_OBJECT
public:
    TKvAccordionItem(TKvAccordion* AOwner, const QString& AID);
    QString ID() const { return FID; }
    TKvAccordionItemBar* Bar() const { return FBar; }
    TKvAccordionItemContent* Content() const { return FContent; }
    void AddControl(QWidget* AControl);
    bool GetIsExpand() const { return FBar->IsExpand(); }
    // Sets the state without raising the change.
    void SetIsExpand(bool AValue);
    void SetBarHeight(float AValue);
    void SetContentGap(float AValue) { FContentGap = AValue; }
    void SetTitle(const QString& AValue) { FBar->SetTitle(AValue); }
    bool IsLast() const { return FIsLast; }
    void SetIsLast(bool AValue);
    TKvAccordionItem* GetNext() const;
    TKvAccordionItem* GetPrior() const;
    void ReCalcLayout();

signals:
    void ExpandChanged();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void BarExpandChanged();
    TKvAccordion* FOwner;
    QString FID;
    TKvAccordionItemBar* FBar;
    TKvAccordionItemContent* FContent;
    float FBarHeight = 26;
    float FContentGap = 0;
    bool FIsLast = false;
};
