/*
 * Shows where the selected component's link leads and lets the user pick, clear or follow that
 * target. PointAt fixes the page, component and link row; later steps fetch the link afresh
 * through CurrentLink. A click on the target label opens the pop-up tree, and a picked page comes
 * back through OnSelected to TargetChosen, which reports it to the owner. Buttons, link properties
 * and transitions leave through callbacks in the same way, and an unset callback is skipped.
 * LoadProperties fills the remaining rows and leaves the link row alone.
 */
#include "editor/inspector/UPageLinkPanel.h"
#include "Libs/KvLib/UKvGraphics.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "Libs/KvComs/UWireHints.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/UWireSimpleProject.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/model/UAppRuntimeOptions.h"
#include "components/model/UWireComBase.h"
#include "editor/inspector/UInteractiveTargetComTreeSelector.h"
#include "editor/inspector/UWirePropertyBuilder.h"
#include "editor/inspector/UWirePropertyPanel.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/interaction/editors/UAnimate.h"

namespace {
// The options key that remembers the page picked last. ItemClicked writes it and PopupBelow reads
// it back when the link's own target cannot be found.
const QString kLastLinkPage = QStringLiteral("__PROP_LINK_PAGE_ID__");

QToolButton* LinkButton(QWidget* AParent, const char* AName, const QString& AGlyph)
{
    auto* b = new QToolButton(AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setText(AGlyph);
    b->setAutoRaise(true);
    b->setFixedSize(22, 20);
    return b;
}

TWireAbstractDocument* DocumentOf(TWirePage* APage)
{
    return APage ? APage->GetDocument() : nullptr;
}

// The click that picks a page closes the pop-up at once, so the second click of a double
// click lands on whatever lay under it (the splitter handle there hides the sidebar on a
// double click). That double click is the pick's own and goes no further; a single press
// that comes first means none is on its way.
class TPageLinkPickDoubleClickGuard : public QObject {
public:
    // Filters the whole application, since the second click may land on any widget. The pop-up
    // owns the guard, but it normally ends itself at the next press or at the release after a
    // swallowed double click; Qt drops the filter when it is destroyed.
    explicit TPageLinkPickDoubleClickGuard(QObject* AOwner) : QObject(AOwner) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // A window gets the press of a double click too; its widgets get the double click.
        if (!AWatched->isWidgetType())
            return false;
        // After the pick a double click brings a double click event and a release. The first sets
        // FSwallowed and is eaten; the second is eaten too and ends the guard, so the widget below
        // gets no release without its press. A release that comes before any double click passes
        // through.
        switch (AEvent->type()) {
        case QEvent::MouseButtonDblClick:
            FSwallowed = true;
            return true;
        case QEvent::MouseButtonRelease:
            if (!FSwallowed)
                return false;
            deleteLater();
            return true;
        case QEvent::MouseButtonPress:
            deleteLater();
            return false;
        default:
            return false;
        }
    }

private:
    bool FSwallowed = false;
};
} // namespace

// ---- target page selector ---------------------------------------------------------------

TTargetPageSelector::TTargetPageSelector(QWidget* AParent) : QFrame(AParent, Qt::Popup)
{
    setObjectName(QStringLiteral("TargetPageSelector"));
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("QFrame#TargetPageSelector { border: 1px solid #999999; background: white; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    resize(360, 242);
}

// Shows the frame at once and fills it in two deferred steps, first loading the project and then
// opening a page. Without a project manager the frame opens empty.
void TTargetPageSelector::PopupBelow(QWidget* AAnchor, int AWidth)
{
    // The old tree is deleted, not reloaded. Deferred steps left from an earlier opening hold
    // guarded pointers to it, find them null and stop. As the tree is a child of this selector, a
    // live tree also means that the selector still exists.
    delete FTree;
    FTree = nullptr;
    FSelectedPage = nullptr;
    resize(AWidth, 242);
    if (AAnchor)
        PlacePopupOnScreen(this, GlobalRect(AAnchor));
    show();
    if (!ProjectManager)
        return;
    FTree = new TWireSimpleProjectTree(this, ProjectManager);
    FTree->SetItemHeight(24);
    FTree->SetIsUserControlClick(true);
    FTree->SetIsAssociationManagerStatus(false);
    FTree->OnItemClick = [this](TWireTreeViewItem* AItem) { ItemClicked(AItem); };
    layout()->addWidget(FTree);
    FTree->show();
    const QPointer<TWireSimpleProjectTree> tree(FTree);
    CallByTimeOut(2, [this, tree] {
        if (!tree)
            return;
        tree->LoadProject(true);
        CallByTimeOut(2, [this, tree] {
            if (!tree || !ProjectManager || !ProjectManager->GetDocument())
                return;
            // Three candidates are tried in turn: the link's present target, the page picked last
            // time, then the page now open. If the target was deleted but the remembered page
            // still exists, the tree opens the remembered one. With no match no page is opened.
            TWireAbstractDocument* doc = ProjectManager->GetDocument();
            TWirePage* page = CurrentPageID.isEmpty() ? nullptr : doc->FindPageByID(CurrentPageID);
            if (!page)
                page = doc->FindPageByID(TAppRuntimeOptions::GetProperties(kLastLinkPage).toString());
            if (!page && ProjectManager->Display())
                page = dynamic_cast<TWirePage*>(ProjectManager->Display()->GetCurrentOpenPage());
            if (page)
                tree->OpenPage(page);
        }, tree);
    }, FTree);
}

// An item that stands for no page is ignored and the pop-up stays open. For a page the order
// matters: the selection must be stored before OnSelected, whose handler reads it, and the guard
// must be in place before hide uncovers the widgets below. As hide runs hideEvent at once,
// OnClosed fires before OnSelected.
void TTargetPageSelector::ItemClicked(TWireTreeViewItem* AItem)
{
    auto* page = AItem ? dynamic_cast<TWirePage*>(AItem->DataSource()) : nullptr;
    if (!page)
        return;
    FTree->OpenPage(page);
    TAppRuntimeOptions::SetProperties(kLastLinkPage, page->ID());
    FSelectedPage = page;
    new TPageLinkPickDoubleClickGuard(this);
    hide();
    if (OnSelected)
        OnSelected(this);
}

void TTargetPageSelector::hideEvent(QHideEvent* AEvent)
{
    QFrame::hideEvent(AEvent);
    // The keyboard goes back to the window the pop-up came from, with its shortcuts.
    if (FTree && FTree->hasFocus())
        FTree->clearFocus();
    // The owner's window is activated only while visible, so a pop-up that closes along with its
    // window does not call that window back.
    if (QWidget* owner = parentWidget(); owner && owner->window()->isVisible())
        owner->window()->activateWindow();
    if (OnClosed)
        OnClosed();
}

// ---- target row -------------------------------------------------------------------------

TItemRect::TItemRect(QWidget* AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("Rect_Target"));
    setStyleSheet(QStringLiteral("QFrame#Rect_Target { border: 1px solid #999999; background: #F0F0F0; }"));
}

void TItemRect::SetIsPopuped(bool AValue)
{
    FIsPopuped = AValue;
    update();
}

void TItemRect::paintEvent(QPaintEvent* AEvent)
{
    QFrame::paintEvent(AEvent);
    QPainter p(this);
    p.setPen(QPen(QColor::fromRgba(0xFF666666), 1.5));
    // The sign is centred 10 px from the right edge with arms of 4 px. In a row 200 wide and 24
    // high the centre is (190, 12), the bar runs from 186 to 194 and the upright from 8 to 16. The
    // row's right margin of 22 keeps the title off it.
    const int cx = width() - 6 - 4;
    const int cy = height() / 2;
    p.drawLine(cx - 4, cy, cx + 4, cy);
    if (!FIsPopuped)
        p.drawLine(cx, cy - 4, cx, cy + 4);
}

// ---- panel ------------------------------------------------------------------------------

TPageLinkPanel::TPageLinkPanel(QWidget* AOwner) : QFrame(AOwner)
{
    setObjectName(QStringLiteral("PageLinkPanel"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFE5E5E5));
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(4);

    FPageLinkToolbar = new QWidget(this);
    FPageLinkToolbar->setObjectName(QStringLiteral("PageLinkToolbar"));
    FPageLinkToolbar->setFixedHeight(20);
    auto* bar = new QHBoxLayout(FPageLinkToolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(4);
    FLab_Title = new QLabel(FPageLinkToolbar);
    FLab_Title->setObjectName(QStringLiteral("Lab_Title"));
    bar->addWidget(FLab_Title);
    bar->addStretch(1);
    FBtn_Back = LinkButton(FPageLinkToolbar, "Btn_Back", QStringLiteral("\u21A9"));
    FBtn_Skip = LinkButton(FPageLinkToolbar, "Btn_Skip", QStringLiteral("\u21AA"));
    FBtn_NewPage = LinkButton(FPageLinkToolbar, "Btn_NewPage", QStringLiteral("+"));
    FBtn_Remove = LinkButton(FPageLinkToolbar, "Btn_Remove", QStringLiteral("\u2715"));
    for (QToolButton* b : {FBtn_Back, FBtn_Skip, FBtn_NewPage, FBtn_Remove})
        bar->addWidget(b);
    column->addWidget(FPageLinkToolbar);

    FLinkSetBar = new QWidget(this);
    FLinkSetBar->setObjectName(QStringLiteral("LinkSetBar"));
    FLinkSetBar->setFixedHeight(24);
    auto* setRow = new QHBoxLayout(FLinkSetBar);
    setRow->setContentsMargins(0, 0, 3, 0);
    FRect_Target = new TItemRect(FLinkSetBar);
    auto* rectRow = new QHBoxLayout(FRect_Target);
    rectRow->setContentsMargins(4, 2, 22, 2);
    FLab_Target = new TClickLabel(FRect_Target);
    FLab_Target->setObjectName(QStringLiteral("Lab_Target"));
    FLab_Target->SetIsLink(true);
    FLab_Target->SetIsUnderLineAlways(true);
    FLab_Target->setCursor(Qt::PointingHandCursor);
    FLab_Target->setTextFormat(Qt::PlainText);
    // With its width ignored, a long title is clipped instead of forcing the panel wider.
    FLab_Target->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rectRow->addWidget(FLab_Target);
    setRow->addWidget(FRect_Target);
    column->addWidget(FLinkSetBar);

    FLinkPropPanel = new TLinkPropertyPanel(this);
    column->addWidget(FLinkPropPanel);
    FAniSelector = new TAniSelector(this);
    FAniSelector->setObjectName(QStringLiteral("AniSelector"));
    column->addWidget(FAniSelector);
    column->addStretch(1);

    FTargetPageSelector = new TTargetPageSelector(this);
    FTargetPageSelector->hide();
    FTargetPageSelector->OnSelected = [this](TTargetPageSelector* ASelector) { TargetChosen(ASelector->SelectedPage()); };
    FTargetPageSelector->OnClosed = [this] { FRect_Target->SetIsPopuped(false); };

    connect(FLab_Target, &TClickLabel::Clicked, this, [this] {
        if (!FTargetPageSelector->isVisible())
            ShowTargetPageSelector();
    });
    connect(FBtn_Remove, &QToolButton::clicked, this, [this] {
        // The row shows no target at once, before the owner acts. A null page in the event means
        // removal, and the link is null when no row is pointed at.
        FLab_Target->setText(MessageTexts[msgNone]);
        if (OnTargetLinkSelected)
            OnTargetLinkSelected(this, CurrentLink(), nullptr);
    });
    connect(FBtn_Back, &QToolButton::clicked, this, [this] {
        if (OnCreateGoBackLink)
            OnCreateGoBackLink(FPageLinkToolbar, FCurrentCom, CurrentLink());
    });
    connect(FBtn_NewPage, &QToolButton::clicked, this, [this] {
        if (OnCreateNewPageFromLink && FCurrentCom)
            OnCreateNewPageFromLink(FPageLinkToolbar, FCurrentCom->ID(), CurrentLink());
    });
    connect(FBtn_Skip, &QToolButton::clicked, this, [this] {
        TWireLink* link = CurrentLink();
        if (!OnSkipToTargetPage || !link || !FCurrentCom || !link->IsValidLink())
            return;
        // IDs are carried into the later call because the component and link may be gone by then.
        // The panel is guarded for the same reason.
        const QString comID = FCurrentCom->ID();
        const QString target = link->TargetPageID();
        const QPointer<TPageLinkPanel> self(this);
        // After the click is over: the jump changes the page under the panel.
        CallBySyncThread([self, comID, target] {
            if (self && self->OnSkipToTargetPage)
                self->OnSkipToTargetPage(self, comID, target);
        });
    });
    connect(FAniSelector, &TAniSelector::ItemSelectedChanged, this, [this](TAniSelector*, TAniSelectorItem* AItem) {
        if (OnAniSelectedChange)
            OnAniSelectedChange(FAniSelector, AItem);
    });
    FLinkPropPanel->Builder()->OnPropertyValueChange =
        [this](const QList<TWireComponent*>& AComs, const QString& AName, const QVariant& AValue, TWireComState* AState,
               const IUndoValuePtr& AUndo, bool AIsUpdateSelection) {
            if (OnPropertyValueChange)
                OnPropertyValueChange(AComs, AName, AValue, AState, AUndo, AIsUpdateSelection);
        };
    ResetPropTitleString();
    SetIsMobilePlatForm(false);
}

void TPageLinkPanel::ResetPropTitleString()
{
    FLab_Title->setText(MessageTexts[msgTarget]);
    const auto hint = [](QWidget* AControl, TWireMessageID AText) {
        AControl->setToolTip(MessageTexts[AText]);
        HintManager()->SetHint(AControl, MessageTexts[AText]);
    };
    hint(FBtn_Remove, msgRemove);
    hint(FBtn_NewPage, msgLinkBarCreateNewTargetPage);
    hint(FBtn_Back, msgLinkBarCreateBackLink);
    hint(FBtn_Skip, msgLinkBarSkipTargetPage);
}

// Null when the component was deleted or the row lies outside its links: row 2 of a component left
// with two links gives null, since rows 0 and 1 are valid. Callers must test for this and not keep
// the pointer across a change.
TWireLink* TPageLinkPanel::CurrentLink() const
{
    // Looked up by row: an undo replaces the component's links wholesale.
    if (!FCurrentCom || FCurrentLinkIndex < 0 || FCurrentLinkIndex >= FCurrentCom->Links()->Count())
        return nullptr;
    return FCurrentCom->Links()->Item(FCurrentLinkIndex);
}

void TPageLinkPanel::SetProjectManager(TProjectManager* AManager)
{
    FProjectManager = AManager;
    FTargetPageSelector->ProjectManager = AManager;
}

void TPageLinkPanel::SetIsMobilePlatForm(bool AValue)
{
    FIsMobilePlatForm = AValue;
    FAniSelector->SetData(AValue ? TAniSelector::KAllTypes : 1u);
    // Indexed by the number of the animation type, so the order must follow that enumeration. With
    // 11 entries, types 0 to 10 get a tool tip and others are left as they were.
    static const TWireMessageID texts[] = {msgLinkAniNone,      msgLinkAniPushLeft,   msgLinkAniPushRight, msgLinkAniPushUp,
                                           msgLinkAniPushDown,  msgLinkAniSlideLeft,  msgLinkAniSlideRight,
                                           msgLinkAniSlideUp,   msgLinkAniSlideDown,  msgLinkAniFade,      msgLinkAniIris};
    for (TAniSelectorItem* item : FAniSelector->Items()) {
        const int type = int(item->AniType());
        if (type >= 0 && type < int(std::size(texts)))
            item->setToolTip(MessageTexts[texts[type]]);
    }
    FAniSelector->setVisible(AValue);
}

// One unsuitable component disables the whole selection: a button together with a content panel
// greys the target row and toolbar and hides the link properties and transitions. Unsuitable
// components without a content panel among them leave the tool tip empty.
void TPageLinkPanel::LoadProperties(const QList<TWireComponent*>& AComList)
{
    bool usable = true, contentPanel = false;
    for (TWireComponent* c : AComList) {
        contentPanel = contentPanel || qobject_cast<TWireContentPanel*>(c);
        usable = usable && c->IsSupportSetAsSource() && !qobject_cast<TWireContentPanel*>(c);
    }
    FLinkSetBar->setEnabled(usable);
    FPageLinkToolbar->setEnabled(usable);
    // A content panel takes its page from its link point dragged onto the page tree, not
    // from here: the greyed rows say so.
    const QString how = contentPanel ? MessageTexts[msgLinkDragContentPanelPrompt] : QString();
    FRect_Target->setToolTip(how);
    FPageLinkToolbar->setToolTip(how);
    if (!usable) {
        FLinkPropPanel->hide();
        FAniSelector->hide();
        return;
    }
    FLinkPropPanel->show();
    FLinkPropPanel->LoadProperties(AComList);
    FLinkPropPanel->SetPropEnable(QStringLiteral("LinkAniAutoDelay"), FIsMobilePlatForm);
    FLinkPropPanel->SetPropEnable(QStringLiteral("LinkAniDuration"), FIsMobilePlatForm);
    // Several components have no single transition to mark, so the selector then keeps what it
    // showed before.
    if (AComList.size() == 1) {
        // Marked without a change report.
        const QSignalBlocker quiet(FAniSelector);
        FAniSelector->SetAniType(AComList.front()->Links()->Animate());
    }
    FAniSelector->setVisible(FIsMobilePlatForm);
}

// A null page or component leaves the previous target in place. A row of -1 is accepted and makes
// the target row show none.
void TPageLinkPanel::PointAt(TWirePage* APage, TWireComponent* ACom, int ALinkIndex)
{
    if (!APage || !ACom)
        return;
    FCurrentPage = APage;
    FCurrentCom = ACom;
    FCurrentLinkIndex = ALinkIndex;
    UpdateTarget();
}

void TPageLinkPanel::UpdateTarget()
{
    if (!FCurrentPage || !FCurrentCom) {
        FLab_Target->setText(MessageTexts[msgErrorInfo]);
        return;
    }
    TWireLink* link = CurrentLink();
    TWireAbstractDocument* doc = DocumentOf(FCurrentPage);
    // Looked up by ID in the current page's document, so a target page that was deleted shows as
    // none, just like a link without a target.
    TWirePage* target = link && doc ? doc->FindPageByID(link->TargetPageID()) : nullptr;
    if (target) {
        FLab_Target->setText(target->Title());
        FLab_Target->setToolTip(target->Title());
    } else {
        FLab_Target->setText(MessageTexts[msgNone]);
        FLab_Target->setToolTip(QString());
    }
}

void TPageLinkPanel::ShowTargetPageSelector()
{
    FRect_Target->SetIsPopuped(true);
    TWireLink* link = CurrentLink();
    if (!link)
        return;
    // Must be set before PopupBelow, whose deferred step reads it to find the page to open.
    FTargetPageSelector->CurrentPageID = link->TargetPageID();
    // As wide as the panel but at least 360: a panel of 280 gives 360, one of 420 gives 420.
    FTargetPageSelector->PopupBelow(FLinkSetBar, width() <= 360 ? 360 : width());
}

void TPageLinkPanel::TargetChosen(TWirePage* APage)
{
    TWireLink* link = CurrentLink();
    // Picking the page the link already leads to is dropped here, so it does not reach the owner
    // as a change and adds no undo step.
    if (!link || !APage || APage->ID() == link->TargetPageID())
        return;
    FLab_Target->setText(APage->Title());
    if (OnTargetLinkSelected)
        OnTargetLinkSelected(this, link, APage);
}

#include "moc_UPageLinkPanel.cpp"
