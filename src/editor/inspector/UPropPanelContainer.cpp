/*
 * Fills the inspector column for a selection: property rows, the link and interaction area, or the
 * page's own properties. LoadComProperties is the main path: it stores the components, rebuilds
 * the link list, selects a row, fills the panels and then applies the stored tab. The current row
 * of the link list is shared state; EntryChanged passes it to the link panel and to
 * RefreshInteractionPanel, which rebuilds the component's last interaction record. FPropPanelList
 * carries handlers, settings and refreshes to the row panels. Components are held by guarded
 * pointers, so deleted ones drop out of CurrentComList.
 */
#include "editor/inspector/UPropPanelContainer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QResizeEvent>
#include <QScrollArea>
#include <QEvent>
#include <algorithm>
#include <QVBoxLayout>

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/UWireNotices.h"
#include "components/model/UWireComBase.h"
#include "editor/canvas/UWireLinks.h"
#include "editor/canvas/UWireLockLayer.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/inspector/FrameInteractivePanel.h"
#include "editor/inspector/UComStylePanelIntf.h"
#include "editor/inspector/FramePropNavigateBar.h"
#include "editor/inspector/UPageLinkPanel.h"
#include "components/model/UWireTextComponent.h"
#include "Libs/KvComs/UWireHints.h"
#include "PCommon/Language/UMessageID.h"
#include "editor/inspector/UWireInteractiveStatePopupPanel.h"
#include "editor/inspector/UWirePropertyPanel.h"

namespace {
constexpr int kSwitchBarWidth = 24;
// A least height, not a fixed one: LayoutTop goes above it when the text panels wrap and need more
// room. The height without text works the same way.
constexpr int kTopHighWithText = 172;
constexpr int kComStylePanelHeight = 195;
constexpr int kComStylePanelGap = 2;
constexpr int kTopHighWithoutText = 110;
// The position and size panels: two rows of 22 px, 4 px apart.
constexpr int kSizePosHeight = 48;
// Room below the last of the top rows.
constexpr int kTopBottomGap = 4;

QWidget* NewLine(QWidget* AParent)
{
    auto* line = new QFrame(AParent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(0xFFB9B9B9));
    line->setPalette(p);
    return line;
}

bool HasTextProperty(TWireComponent* ACom)
{
    return ACom->HasPublishedProperty(QStringLiteral("Text")) || ACom->HasPublishedProperty(QStringLiteral("MultilineText"));
}
} // namespace

TWirePropPanelContainer::TWirePropPanelContainer(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("PropPanelContainer"));
    FSwitchBar = new TFrame_PropIconNavigateBar(this);
    FSwitchBar->SetFillColor(0xFFD9D9D9);
    FSwitchBar->SetSelColor(0xFFE5E5E5);
    FSwitchBar->SetStrokeColor(0xFF999999);
    FSwitchBar->SetBitmapSize(16);
    FSwitchBar->OnChanged = [this](QObject*) { TabChanged(); };

    FLayout_Prop = new QWidget(this);
    FLayout_Prop->setObjectName(QStringLiteral("Layout_Prop"));
    auto* propLayout = new QVBoxLayout(FLayout_Prop);
    propLayout->setContentsMargins(0, 0, 0, 0);
    propLayout->setSpacing(0);
    // The style panel, the top rows and the grouped rows scroll together: a short column
    // shows what fits and scrolls to the rest instead of squeezing the rows over each other.
    FCommonPropPanelScrollBox = new QScrollArea(FLayout_Prop);
    FCommonPropPanelScrollBox->setObjectName(QStringLiteral("CommonPropPanelScrollBox"));
    FCommonPropPanelScrollBox->setWidgetResizable(true);
    FCommonPropPanelScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FCommonPropPanelScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("PropRows"));
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->setSpacing(0);
    FLayout_Top_Prop = new QWidget(holder);
    FLayout_Top_Prop->setObjectName(QStringLiteral("Layout_Top_Prop"));
    FLayout_Top_Prop->setFixedHeight(kTopHighWithText);
    holderLayout->addWidget(FLayout_Top_Prop);
    FLayout_Top_Prop->installEventFilter(this);
    FLine_Top = NewLine(FLayout_Top_Prop);
    FLayout_SizePos_Prop = new QWidget(FLayout_Top_Prop);
    FPositionPanel = new TPositionPropertyPanel(FLayout_SizePos_Prop);
    FSizePanel = new TSizePropertyPanel(FLayout_SizePos_Prop);
    FLine_sp_Text = NewLine(FLayout_Top_Prop);
    FTextFontNamePanel = new TTextPropertyPanel(FLayout_Top_Prop);
    FTextPanel2 = new TTextPropertyPanel2(FLayout_Top_Prop);
    FTextFontNamePanel->installEventFilter(this);
    FTextPanel2->installEventFilter(this);
    auto* common = new QVBoxLayout;
    common->setContentsMargins(6, 0, 0, 0);
    FCommonPropPanel = new TCommonPropertyPanel(holder);
    common->addWidget(FCommonPropPanel);
    holderLayout->addLayout(common);
    holderLayout->addStretch(1);
    FCommonPropPanelScrollBox->setWidget(holder);
    propLayout->addWidget(FCommonPropPanelScrollBox, 1);

    FLayout_Interaction = new QWidget(this);
    FLayout_Interaction->setObjectName(QStringLiteral("Layout_Interaction"));
    FLayout_Interaction->hide();
    auto* interactionLayout = new QVBoxLayout(FLayout_Interaction);
    interactionLayout->setContentsMargins(0, 0, 0, 0);
    interactionLayout->setSpacing(0);
    FLinkListBox = new QListWidget(FLayout_Interaction);
    FLinkListBox->setObjectName(QStringLiteral("LinkListBox"));
    FLinkListBox->setFixedHeight(116);
    interactionLayout->addWidget(FLinkListBox);
    interactionLayout->setContentsMargins(6, 6, 6, 0);
    FPageLinkPanel = new TPageLinkPanel(FLayout_Interaction);
    interactionLayout->addWidget(FPageLinkPanel, 1);
    FInteractivePanel = new TFrame_InteractivePanel(FLayout_Interaction);
    interactionLayout->addWidget(FInteractivePanel, 1);
    connect(FLinkListBox, &QListWidget::currentRowChanged, this, [this](int) { EntryChanged(); });

    // Through this list loads, handlers, enabling, language changes and clearing reach the row
    // panels, so a new row panel must be added both here and in EnsurePanelsInitialised. The link
    // panel's own rows are in it too, although LoadComProperties fills them through the link
    // panel. EditorOf takes the first match in this order.
    FPropPanelList = {FPositionPanel, FSizePanel, FTextFontNamePanel, FTextPanel2, FCommonPropPanel,
                      FPageLinkPanel->LinkPropPanel()};
    // The rows (thousands of widgets, colour pickers among them) are made at the first
    // selection: an idle window shows none of them.
    SwitchComPropChildPanel(TWireComPropPanelType::PtProperty);
    LayoutTop();

    // A team page the user may not edit closes every panel here.
    FLockLayer = new TWireLockLayer(this);
    FLockLayer->setObjectName(QStringLiteral("PropLockLayer"));
    FLockLayer->SetIsLocked(false);
    connect(WireNotices(), &TWireNotices::PageLocked, this, [this](const TWirePageLockedMessage& AMessage) {
        FLockLayer->SetIsLocked(IsTeamProject() && !AMessage.IsCanEdit);
    });
}

TWirePropPanelContainer::~TWirePropPanelContainer() = default;

void TWirePropPanelContainer::EnsurePanelsInitialised()
{
    // The rows come from the property map, which the first language load builds; they are
    // made at the first selection.
    if (FPanelsInitialised)
        return;
    TPropMap::Initialize();
    // An empty map leaves the flag unset, so the next selection tries again. Once the map has
    // entries, each panel makes its rows a single time.
    if (TPropMap::Count() == 0)
        return;
    FPanelsInitialised = true;
    for (TWirePropPanelBase* p : {static_cast<TWirePropPanelBase*>(FCommonPropPanel),
                                  static_cast<TWirePropPanelBase*>(FPageLinkPanel->LinkPropPanel()),
                                  static_cast<TWirePropPanelBase*>(FTextFontNamePanel),
                                  static_cast<TWirePropPanelBase*>(FTextPanel2),
                                  static_cast<TWirePropPanelBase*>(FSizePanel),
                                  static_cast<TWirePropPanelBase*>(FPositionPanel)})
        p->Initia();
}

void TWirePropPanelContainer::SetLayoutPanel(QWidget* APanel)
{
    // A panel here moves everything below it down by 50 px, 44 for itself and 6 for the gap. Qt
    // hides a widget that is given a new parent, so it has to be shown again once it is placed.
    FLayoutPanel = APanel;
    if (APanel)
        APanel->setParent(FLayout_Top_Prop);
    LayoutTop();
    if (APanel)
        APanel->show();
}

// Places the top rows by hand, with y as the running edge. Without the layout panel the position
// and size row starts at 7 and the line above the text panels is at 61; with it they are at 57 and
// 111. The text panels keep their own heights and are placed even while hidden.
void TWirePropPanelContainer::LayoutTop()
{
    // Resizing the text panels and the container below sends resize events back through
    // eventFilter. The flag keeps them from starting the layout again, and the guard object clears
    // it on leaving.
    FLayingOutTop = true;
    const struct Done {
        bool& Flag;
        ~Done() { Flag = false; }
    } done{FLayingOutTop};
    const int w = FLayout_Top_Prop->width() - 12;
    int y = 0;
    if (FLayoutPanel) {
        FLayoutPanel->setGeometry(6, 0, w, 44);
        y = 44 + 6;
    }
    FLine_Top->setGeometry(6, y, w, 1);
    y += 1 + 6;
    FLayout_SizePos_Prop->setGeometry(6, y, w, kSizePosHeight);
    // Position and size side by side; a narrow column narrows the gap between them first.
    const int panelW = std::min(116, std::max(0, (w - 4) / 2));
    // With w at 258 each panel is 116 wide and the gap is 26. At 240 the panels keep 116 and the
    // gap shrinks to 8. At 200 the gap has reached its least, 4, and the panels give way to 98
    // each.
    const int gap = std::clamp(w - 2 * panelW, 4, 26);
    FPositionPanel->setGeometry(0, 0, panelW, kSizePosHeight);
    FSizePanel->setGeometry(panelW + gap, 0, panelW, kSizePosHeight);
    y += kSizePosHeight + 6;
    const int withoutText = y;
    FLine_sp_Text->setGeometry(6, y, w, 1);
    y += 1 + 6;
    // The text panels take a second line where the column is too narrow for their rows.
    FTextFontNamePanel->setGeometry(6, y, w, FTextFontNamePanel->height());
    y += FTextFontNamePanel->height() + 6;
    FTextPanel2->setGeometry(6, y, w, FTextPanel2->height());
    y += FTextPanel2->height();
    // Takes the larger of the least height and what the rows use. Below a layout panel, two text
    // panels of 22 px end at 168 and with the bottom gap give exactly 172; if one of them wraps to
    // 48 px the height grows to 198. Without text, the 6 px added after the size row is taken off
    // again.
    FLayout_Top_Prop->setFixedHeight(std::max(FTextPanelsShown ? kTopHighWithText : kTopHighWithoutText,
                                              (FTextPanelsShown ? y : withoutText - 6) + kTopBottomGap));
}

bool TWirePropPanelContainer::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if ((AWatched == FLayout_Top_Prop || AWatched == FTextFontNamePanel || AWatched == FTextPanel2)
        && AEvent->type() == QEvent::Resize && !FLayingOutTop)
        LayoutTop();
    return QWidget::eventFilter(AWatched, AEvent);
}

void TWirePropPanelContainer::resizeEvent(QResizeEvent*)
{
    // The switch bar keeps 24 px at the right edge. The property and interaction areas overlap in
    // the rest, as the tab switch shows at most one of them. The page panel takes the full width
    // because the bar is hidden while it shows.
    const int w = std::max(0, width() - kSwitchBarWidth);
    FSwitchBar->setGeometry(w, 0, kSwitchBarWidth, height());
    FLayout_Prop->setGeometry(0, 0, w, height());
    FLayout_Interaction->setGeometry(0, 0, w, height());
    if (FPagePropertyPanel)
        FPagePropertyPanel->setGeometry(0, 0, width(), height());
    LayoutTop();
}

QList<TWireComponent*> TWirePropPanelContainer::CurrentComList() const
{
    QList<TWireComponent*> list;
    for (const QPointer<TWireComponent>& c : FCurrentComList)
        if (c)
            list << c;
    return list;
}

void TWirePropPanelContainer::LoadComProperties(TWirePage* APage, const QList<TWireComponent*>& AComList)
{
    // The style panel hears of an empty selection too, while the return below leaves the other
    // panels and the stored components as they were.
    if (FComStylePanel)
        FComStylePanel->SetComList(AComList);
    if (AComList.isEmpty())
        return;
    EnsurePanelsInitialised();
    // A new selection closes the state popup of the last one.
    GetPropStateManager()->Close();
    // Must be filled before SwitchPanel, which reads it and hides both areas when it holds no live
    // component.
    FCurrentComList.clear();
    for (TWireComponent* c : AComList)
        FCurrentComList << c;
    FCurrentPage = APage;
    for (TWirePropPanelBase* p : FPropPanelList)
        p->Builder()->IsUpdateProperties = true;
    const struct Reset {
        QList<TWirePropPanelBase*>& Panels;
        ~Reset()
        {
            for (TWirePropPanelBase* p : Panels)
                p->Builder()->IsUpdateProperties = false;
        }
    } reset{FPropPanelList};
    // Updates stay off while the rows are filled: one repaint at the end.
    setUpdatesEnabled(false);
    SwitchPanel(false);
    ShowSelf();
    bool text = true;
    for (TWireComponent* c : AComList)
        text = text && HasTextProperty(c);
    if (text != FTextPanelsShown) {
        FTextPanelsShown = text;
        FTextFontNamePanel->setVisible(text);
        FTextPanel2->setVisible(text);
        FLine_sp_Text->setVisible(text);
    }
    // The list is rebuilt with its signals blocked, so no row is reported from here and the branch
    // below has to bring EntryChanged about itself.
    LoadLinkList(AComList, APage);
    if (FLinkListBox->count() > 0) {
        // Has to be shown before a row is chosen, since RefreshInteractionPanel gives up while
        // this area is hidden. SwitchComPropChildPanel settles the final visibility further down.
        FLayout_Interaction->setVisible(true);
        // Returns to the row last used on this component. A remembered index of 4 in a list of 3
        // rows falls back to row 0, and a negative one counts as 0.
        int entry = std::max(0, AComList.front()->LastInteractiveRec.EntryIndex);
        if (entry >= FLinkListBox->count())
            entry = 0;
        // Qt reports a row change only when the row differs, so an unchanged row needs the direct
        // call.
        if (entry == FLinkListBox->currentRow())
            EntryChanged();
        else
            FLinkListBox->setCurrentRow(entry);
    } else {
        FLayout_Interaction->hide();
    }
    // The link panel decides from the selection whether its rows can be used at all, so they are
    // loaded through it and left out of the loop that follows.
    FPageLinkPanel->LoadProperties(AComList);
    for (TWirePropPanelBase* p : FPropPanelList)
        if (p != FPageLinkPanel->LinkPropPanel())
            p->LoadProperties(AComList);
    // The tab comes from the option that TabChanged writes, so the user's choice carries over from
    // one selection to the next.
    SwitchComPropChildPanel(GetAppOption()->GetProperties()->ComPropertiesShow);
    // The loaded rows may take another number of lines in the text panels.
    LayoutTop();
    setUpdatesEnabled(true);
}

void TWirePropPanelContainer::LoadPageProperties(TWirePage* APage)
{
    ShowSelf();
    FCurrentPage = APage;
    FCurrentComList.clear();
    // Made on first use. Earlier resizes and handler changes could not reach it, so it receives
    // the stored handler and the present size here.
    if (!FPagePropertyPanel) {
        FPagePropertyPanel = new TFrame_PageProperty(this);
        FPagePropertyPanel->setObjectName(QStringLiteral("PagePropertyPanel"));
        FPagePropertyPanel->OnApply = FOnPagePropApplyChange;
        FPagePropertyPanel->setGeometry(0, 0, width(), height());
        // Made after the lock layer: the layer stays on top.
        if (FLockLayer->IsLocked())
            FLockLayer->raise();
    }
    FPagePropertyPanel->SetProjectManager(FProjectManager);
    FPagePropertyPanel->SetPage(APage);
    SwitchPanel(true);
}

void TWirePropPanelContainer::SetOnPagePropApplyChange(const TApplyPagePropertiesEvent& AHandler)
{
    FOnPagePropApplyChange = AHandler;
    if (FPagePropertyPanel)
        FPagePropertyPanel->OnApply = AHandler;
}

void TWirePropPanelContainer::SwitchPanel(bool AIsShowPageProperty)
{
    if (FPagePropertyPanel) {
        FPagePropertyPanel->setVisible(AIsShowPageProperty);
        // A hidden page view forgets its page.
        if (!AIsShowPageProperty)
            FPagePropertyPanel->SetPage(nullptr);
    }
    if (AIsShowPageProperty) {
        FLayout_Prop->hide();
        FLayout_Interaction->hide();
    } else {
        SwitchComPropChildPanel(FSwitchBar->GetPropType());
    }
    FSwitchBar->setVisible(!AIsShowPageProperty);
}

void TWirePropPanelContainer::SwitchComPropChildPanel(TWireComPropPanelType AType)
{
    if (int(AType) == 255)
        AType = TWireComPropPanelType::PtProperty;
    FSwitchBar->SetPropType(AType);
    if (CurrentComList().isEmpty()) {
        FLayout_Prop->hide();
        FLayout_Interaction->hide();
        return;
    }
    FLayout_Prop->setVisible(AType == TWireComPropPanelType::PtProperty);
    const QList<TWireComponent*> list = CurrentComList();
    // Links and interactions belong to a single source component. With two components selected, or
    // one that cannot be a source, this area stays hidden on both tabs. The link and interaction
    // panels share the area, and the lines below pick the one for the tab.
    FLayout_Interaction->setVisible(AType != TWireComPropPanelType::PtProperty && list.size() == 1
                                    && list.front()->IsSupportSetAsSource());
    FPageLinkPanel->setVisible(AType == TWireComPropPanelType::PtLink);
    FInteractivePanel->setVisible(AType == TWireComPropPanelType::PtInteraction);
}

void TWirePropPanelContainer::TabChanged()
{
    const TWireComPropPanelType t = FSwitchBar->GetPropType();
    SwitchComPropChildPanel(t);
    const QList<TWireComponent*> list = CurrentComList();
    TWireComponent* current = list.isEmpty() ? nullptr : list.front();
    if (current != FOldCom) {
        FOldCom = current;
        RefreshInteractionPanel(current);
    } else if (current && !FInteractivePanel->CurrentCom()) {
        RefreshInteractionPanel(current);
    }
    GetAppOption()->GetProperties()->ComPropertiesShow = t;
}

void TWirePropPanelContainer::LoadLinkList(const QList<TWireComponent*>& AComList, TWirePage* APage)
{
    // Keeps the clearing and refilling from reaching EntryChanged while the rows do not yet match
    // the component.
    const QSignalBlocker blocker(FLinkListBox);
    FLinkListBox->clear();
    FLinkDragButtonItems.clear();
    if (!APage || AComList.size() != 1 || !AComList.front()->IsSupportSetAsSource()) {
        FLinkListBox->hide();
        return;
    }
    TWireComponent* com = AComList.front();
    const int links = com->Links()->Count();
    int rows = links;
    QStringList lines;
    auto* text = qobject_cast<TWireTextComponent*>(com);
    if (text && links > 1) {
        // A text component names its rows by its text lines (a table by its rows).
        lines = text->Items();
        // Captions are read from the text lines by row number, so there may not be more rows than
        // lines: four links and three lines give three rows.
        rows = std::min(rows, int(lines.size()));
    }
    for (int i = 0; i < rows; ++i) {
        QString caption;
        if (links == 1)
            caption = com->DisplayName();
        else if (text)
            caption = QString(lines[i]).remove(QStringLiteral("\r\n"));
        else
            caption = com->DisplayName() + QLatin1Char(' ') + QString::number(i + 1);
        auto* item = new QListWidgetItem(FLinkListBox);
        item->setSizeHint(QSize(0, 20));
        item->setData(Qt::AccessibleTextRole, caption);
        // The row: the handle at its left edge, then its caption cut to the width.
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        auto* handle = new TWireLinkDragButton(com, i, row);
        auto* label = new QLabel(caption, row);
        label->setObjectName(QStringLiteral("LinkRowCaption"));
        // Lets the label shrink below the width of its text, which would otherwise set the least
        // width of the row.
        label->setMinimumWidth(1);
        // Presses pass through the caption to what lies behind it, so a click there can still
        // select the row.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(handle);
        layout->addWidget(label, 1);
        FLinkListBox->setItemWidget(item, row);
        FLinkDragButtonItems << handle;
    }
    // Room for one to six rows of 20 px plus 4: one row gives 24, three give 64 and ten give 124,
    // the rest being reached by scrolling.
    FLinkListBox->setFixedHeight(20 * std::min(6, std::max(rows, 1)) + 4);
    FLinkListBox->setVisible(rows > 0);
}

// Handles go with their rows when the list is rebuilt, so entries that have become null are left
// out.
QList<TWireLinkDragButton*> TWirePropPanelContainer::LinkDragBtnItems() const
{
    QList<TWireLinkDragButton*> list;
    for (const QPointer<TWireLinkDragButton>& b : FLinkDragButtonItems)
        if (b)
            list << b.data();
    return list;
}

void TWirePropPanelContainer::EntryChanged()
{
    const int row = FLinkListBox->currentRow();
    const QList<TWireComponent*> list = CurrentComList();
    if (row < 0 || list.isEmpty())
        return;
    TWireComponent* com = list.front();
    const int last = com->Links()->Count() - 1;
    // The list may hold more rows than the component now has links. With row 3 current and two
    // links left, row 1 is chosen, and that change runs this method again. With no links left the
    // panels are not touched.
    if (row > last) {
        if (last >= 0)
            FLinkListBox->setCurrentRow(last);
        return;
    }
    FPageLinkPanel->PointAt(FCurrentPage, com, row);
    RefreshInteractionPanel(com);
}

void TWirePropPanelContainer::ChangeSelectedLinkIndex(int AIndex, bool AIsChanged)
{
    if (AIndex == FLinkListBox->currentRow())
        return;
    // A blocker given a null pointer does nothing, so with AIsChanged set the new row reaches
    // EntryChanged. Otherwise just the marked row moves and the panels keep the link they had.
    const QSignalBlocker blocker(AIsChanged ? nullptr : FLinkListBox);
    FLinkListBox->setCurrentRow(AIndex);
}

// Rebuilds the component's last interaction record from objects that exist now and shows it. It
// acts on the interaction tab alone. isVisibleTo asks whether the area would show if this
// container did, so a hidden container does not prevent the refresh.
void TWirePropPanelContainer::RefreshInteractionPanel(TWireComponent* ACom)
{
    if (!ACom || !FLayout_Interaction->isVisibleTo(this)
        || FSwitchBar->GetPropType() != TWireComPropPanelType::PtInteraction)
        return;
    FLayout_Interaction->show();
    TInteractiveRecord rec;
    rec.EntryIndex = std::max(0, FLinkListBox->currentRow());
    TInteractiveEntries* entries = ACom->InteractiveEntries();
    // Rows and entries need not agree in number: row 2 of a component with two entries leaves the
    // entry null, and the record then gets no event, target or command.
    TInteractiveEntry* entry = rec.EntryIndex < entries->Count() ? entries->Item(rec.EntryIndex) : nullptr;
    const TInteractiveRecord& last = ACom->LastInteractiveRec;
    // The last record's pointers may be stale: only its event type and target ID are read,
    // through the entry's own data.
    QString eventType = QStringLiteral("atClick");
    QString targetID;
    QString cmdName;
    if (entry && last.Event && last.EntryIndex < FLinkListBox->count()) {
        // The remembered event is compared by address and not followed. A match means that it
        // still belongs to this entry, and its type is read from the live object; otherwise the
        // type stays atClick.
        for (const auto& e : entry->FData.FEventItems.Items)
            if (e.get() == last.Event)
                eventType = e->FEventType;
    }
    if (entry) {
        rec.Event = entry->FData.GetEvent(eventType);
        if (rec.Event && last.Target) {
            // The target is matched the same way within the event just found, and its ID then
            // leads to the live target. If the event or target is no longer there, no command is
            // looked for either.
            for (const auto& b : rec.Event->FBehaviourItems)
                for (const auto& t : b->FTargetItems)
                    if (t.get() == last.Target)
                        targetID = t->FTargetID;
            rec.Target = targetID.isEmpty() ? nullptr : entry->FindTarget(eventType, targetID);
        }
        if (rec.Target)
            for (const auto& c : rec.Target->FCommandItems.Items)
                if (c.get() == last.Command)
                    rec.Command = c.get();
    }
    // The name last refers to this very record, so the write must come after the final read
    // through it.
    ACom->LastInteractiveRec = rec;
    FInteractivePanel->Update(ACom, rec, true);
}

void TWirePropPanelContainer::UpdatePropControlValue(const QStringList& APropNames)
{
    for (TWirePropPanelBase* p : FPropPanelList)
        p->UpdatePropControlValue(APropNames);
}

void TWirePropPanelContainer::SetComPropEnable(const QString& APropName, bool AIsEnabled)
{
    for (TWirePropPanelBase* p : FPropPanelList) {
        p->SetPropEnable(APropName, AIsEnabled);
        p->update();
    }
}

void TWirePropPanelContainer::SetComPropVisible(const QString& APropName, bool AIsVisible, bool AIsUpdateAtOnce)
{
    for (TWirePropPanelBase* p : FPropPanelList) {
        p->SetPropVisible(APropName, AIsVisible, AIsUpdateAtOnce);
        p->update();
    }
}

void TWirePropPanelContainer::SetComStylePanel(IComStylePanel* APanel)
{
    // The panel becomes the first row of the scrolled column, above the top rows. Its fixed height
    // is 197: 195 for the content and 2 for the margin below it. Null just makes later selections
    // skip the style panel.
    FComStylePanel = APanel;
    if (!APanel)
        return;
    QWidget* w = APanel->PanelWidget();
    QWidget* rows = FCommonPropPanelScrollBox->widget();
    w->setParent(rows);
    w->setFixedHeight(kComStylePanelHeight + kComStylePanelGap);
    w->setContentsMargins(0, 0, 0, kComStylePanelGap);
    if (auto* layout = qobject_cast<QVBoxLayout*>(rows->layout()))
        layout->insertWidget(0, w);
}

// Takes the deleted components away from those that were given them: the style panel, the state
// popup's builder and the builder of each row panel. Until the next load CurrentComList is empty,
// so tab switches show no rows.
void TWirePropPanelContainer::ClearBuilderComListAfterSelComsDelete()
{
    if (FComStylePanel)
        FComStylePanel->SetComList({});
    GetPropStateManager()->Close();
    GetPropStateManager()->Builder()->SetCurrentComList(nullptr);
    for (TWirePropPanelBase* p : FPropPanelList)
        p->Builder()->SetCurrentComList(nullptr);
    FCurrentComList.clear();
}

void TWirePropPanelContainer::SetOnPropertyValueChangeEvents(const TWirePropValueChangeEvent& AHandler)
{
    // The link rows are in this list as well, so their builder now calls the handler directly, in
    // place of the forwarding that the link panel's constructor set up.
    for (TWirePropPanelBase* p : FPropPanelList)
        p->Builder()->OnPropertyValueChange = AHandler;
    FPageLinkPanel->OnPropertyValueChange = AHandler;
    GetPropStateManager()->Builder()->OnPropertyValueChange = AHandler;
    GetPropStateManager()->OnStateChanged = [this] {
        for (TWirePropPanelBase* p : FPropPanelList)
            p->RefreshStateFlags();
    };
}

void TWirePropPanelContainer::SetOnDeactiveShortCutEvents(const std::function<void(QObject*)>& AHandler)
{
    for (TWirePropPanelBase* p : FPropPanelList)
        p->Builder()->OnDeactiveShortCut = AHandler;
}

void TWirePropPanelContainer::SetPageWorker(TWirePageWorker* AWorker)
{
    FPageWorker = AWorker;
    FInteractivePanel->SetPageWorker(AWorker);
    if (AWorker)
        FPageLinkPanel->SetIsMobilePlatForm(IsMobileProjectParams(AWorker->ProjectParams()));
    for (TWirePropPanelBase* p : FPropPanelList)
        p->Builder()->PageWorker = AWorker;
}

void TWirePropPanelContainer::SetProjectManager(TProjectManager* AManager)
{
    FProjectManager = AManager;
    FPageLinkPanel->SetProjectManager(AManager);
    if (FPagePropertyPanel)
        FPagePropertyPanel->SetProjectManager(AManager);
}

void TWirePropPanelContainer::RefreshPageSizeProperty(TWirePage* APage)
{
    ShowSelf();
    if (FPagePropertyPanel)
        FPagePropertyPanel->RefreshPageSize(APage);
}

void TWirePropPanelContainer::NotifyLanguageChanged()
{
    for (TWirePropPanelBase* p : FPropPanelList)
        p->ResetPropTitleString();
    FSwitchBar->ResetTexts();
    FPageLinkPanel->ResetPropTitleString();
    FInteractivePanel->ResetTexts();
    if (FPagePropertyPanel)
        FPagePropertyPanel->ResetTexts();
}

void TWirePropPanelContainer::ShowSelf()
{
    setVisible(true);
    update();
}

void TWirePropPanelContainer::HideSelf()
{
    setVisible(false);
}

QWidget* TWirePropPanelContainer::EditorOf(const QString& APropName) const
{
    // Takes the first row of that name that has an editor and is not hidden itself. isHidden looks
    // at the row alone, so a row on a tab that is not showing still counts.
    for (TWirePropPanelBase* p : FPropPanelList)
        if (TPropLayout* row = p->RowOf(APropName); row && row->Editor && !row->isHidden())
            return row->Editor;
    return nullptr;
}
