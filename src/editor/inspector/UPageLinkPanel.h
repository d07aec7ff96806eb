#pragma once
// The link tab of the right panel: the target page of the selected component's link, a
// pop-up page tree to pick another, buttons to remove the target, make the link go back,
// make a new target page and jump to the target, the link's properties and, for phone
// and tablet projects, the page transition. The panel changes nothing itself: every
// change leaves as an event for the window, which records it as one undo step.
#include <QFrame>
#include <QList>
#include <QPointer>
#include <functional>

#include "editor/inspector/UWirePropertyTypes.h"

class QLabel;
class QToolButton;
class TAniSelector;
class TAniSelectorItem;
class TClickLabel;
class TLinkPropertyPanel;
class TProjectManager;
class TWireComponent;
class TWireLink;
class TWirePage;
class TWireSimpleProjectTree;
class TWireTreeViewItem;

// The pop-up page tree from which a link's target page is picked.
class TTargetPageSelector : public QFrame {
    Q_OBJECT
public:
    explicit TTargetPageSelector(QWidget* AParent);
    TProjectManager* ProjectManager = nullptr;
    QString CurrentPageID;
    TWirePage* SelectedPage() const { return FSelectedPage; }
    TWireSimpleProjectTree* Tree() const { return FTree; }
    std::function<void(TTargetPageSelector*)> OnSelected;
    std::function<void()> OnClosed;
    // Builds a fresh tree and opens below the anchor, at the given width.
    void PopupBelow(QWidget* AAnchor, int AWidth);

protected:
    void hideEvent(QHideEvent* AEvent) override;

private:
    void ItemClicked(TWireTreeViewItem* AItem);
    TWireSimpleProjectTree* FTree = nullptr;
    TWirePage* FSelectedPage = nullptr;
};

// The framed target row with its plus (closed) or minus (open) sign.
class TItemRect : public QFrame {
    Q_OBJECT
public:
    explicit TItemRect(QWidget* AParent);
    bool IsPopuped() const { return FIsPopuped; }
    void SetIsPopuped(bool AValue);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    bool FIsPopuped = false;
};

using TLinkTargetPageChangeEvent = std::function<void(QObject* ASender, TWireLink* ALink, TWirePage* ANewTargetPage)>;
using TCreateNewPageWithLinkEvent = std::function<void(QObject* ASender, const QString& ASourceComID, TWireLink* ALink)>;
using TCreateGoBackLinkEvent = std::function<void(QObject* ASender, TWireComponent* ASelCom, TWireLink* ALink)>;
using TSkipToTargetPageEvent = std::function<void(QObject* ASender, const QString& AComID, const QString& ATargetPageID)>;

class TPageLinkPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPageLinkPanel(QWidget* AOwner);

    void LoadProperties(const QList<TWireComponent*>& AComList);
    // Points the panel at the component's link of that row (-1: none).
    void PointAt(TWirePage* APage, TWireComponent* ACom, int ALinkIndex);
    void SetIsMobilePlatForm(bool AValue);
    bool IsMobilePlatForm() const { return FIsMobilePlatForm; }
    void SetProjectManager(TProjectManager* AManager);
    void ResetPropTitleString();
    // The target row shows the link's present target.
    void UpdateTarget();

    TWirePage* CurrentPage() const { return FCurrentPage; }
    TWireComponent* CurrentCom() const { return FCurrentCom; }
    TWireLink* CurrentLink() const;
    TLinkPropertyPanel* LinkPropPanel() const { return FLinkPropPanel; }
    TAniSelector* AniSelector() const { return FAniSelector; }
    TTargetPageSelector* TargetPageSelector() const { return FTargetPageSelector; }
    TClickLabel* TargetLabel() const { return FLab_Target; }
    TItemRect* TargetRect() const { return FRect_Target; }
    QWidget* Toolbar() const { return FPageLinkToolbar; }
    QToolButton *FBtn_Remove, *FBtn_NewPage, *FBtn_Skip, *FBtn_Back;

    TWirePropValueChangeEvent OnPropertyValueChange;
    std::function<void(QObject* ASender, TAniSelectorItem* AItem)> OnAniSelectedChange;
    TLinkTargetPageChangeEvent OnTargetLinkSelected;
    TCreateNewPageWithLinkEvent OnCreateNewPageFromLink;
    TCreateGoBackLinkEvent OnCreateGoBackLink;
    TSkipToTargetPageEvent OnSkipToTargetPage;

private:
    void ShowTargetPageSelector();
    void TargetChosen(TWirePage* APage);
    void FitHeight();

    QWidget* FPageLinkToolbar;
    QLabel* FLab_Title;
    QWidget* FLinkSetBar;
    TItemRect* FRect_Target;
    TClickLabel* FLab_Target;
    TTargetPageSelector* FTargetPageSelector;
    TLinkPropertyPanel* FLinkPropPanel;
    TAniSelector* FAniSelector;
    TWirePage* FCurrentPage = nullptr;
    QPointer<TWireComponent> FCurrentCom;
    int FCurrentLinkIndex = -1;
    bool FIsMobilePlatForm = false;
    TProjectManager* FProjectManager = nullptr;
};
