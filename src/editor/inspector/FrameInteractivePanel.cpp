/*
 * Shows and edits a component's interactions as three linked lists: its events, the targets of the
 * chosen event and the commands of the chosen target, with a parameter frame for the chosen
 * command below. Update fills everything from the model through LoadTargets, LoadCommands and
 * ShowParamFrame. Target and command rows hold raw pointers into the entry's data, so rows must go
 * before the objects they point to. An edit takes a Snapshot first, changes the model, then passes
 * the old state to Record for undo. FListboxCheckChangeAllowed is off while code changes the
 * lists, so that list signals are not taken for user actions.
 */
#include "editor/inspector/FrameInteractivePanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "Libs/KvComs/UWireHints.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Logger.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/kinds/UWireTimer.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWireGroupExtensions.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/inspector/UInteractiveTargetComTreeSelector.h"
#include "editor/interaction/UWireInteractiveCommands.h"
#include "editor/interaction/editors/FrameCmdParams.h"
#include "editor/interaction/editors/UInteractiveFrameCmdUtils.h"

namespace {
// What the value means depends on the list: an event row holds an index into FEventRecos, a target
// or command row holds the address of its model object.
constexpr int kObjectRole = Qt::UserRole;
// Used on target rows: the command last selected for that target, read back when the row is
// clicked again.
constexpr int kRememberedRole = Qt::UserRole + 1;

// The cast is unchecked, so T must match the list the row belongs to, and event rows must go
// through RecoOfRow instead. A null row, or one without data, gives null.
template <class T>
T* ObjectOf(QListWidgetItem* AItem)
{
    return AItem ? reinterpret_cast<T*>(AItem->data(kObjectRole).value<quintptr>()) : nullptr;
}

// The counterpart of ObjectOf. The address travels as a plain integer, so the row neither owns the
// object nor learns when it is freed.
QVariant Pointer(const void* AObject)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(AObject));
}

// Strong focus lets a click move the keyboard focus to the button, which a QToolButton by default
// does not do.
QToolButton* ToolButton(QWidget* AParent, const char* AName, const QString& AGlyph, bool ACheckable = false)
{
    auto* b = new QToolButton(AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setText(AGlyph);
    b->setAutoRaise(true);
    b->setCheckable(ACheckable);
    b->setFixedSize(22, 20);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// Builds a grey strip with a label on the left and takes over the buttons as children. The label
// is handed back through ALabel so that ResetTexts can fill it later.
QWidget* Toolbar(QWidget* AParent, const char* AName, QLabel*& ALabel, const char* ALabelName,
                 std::initializer_list<QToolButton*> AButtons)
{
    auto* bar = new QWidget(AParent);
    bar->setObjectName(QString::fromLatin1(AName));
    bar->setFixedHeight(20);
    // Without this the Window colour set on the palette below would not be painted for a plain
    // child widget.
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(0xFFE5E5E5));
    bar->setPalette(p);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    ALabel = new QLabel(bar);
    ALabel->setObjectName(QString::fromLatin1(ALabelName));
    row->addWidget(ALabel);
    row->addStretch(1);
    // The buttons are given from the right edge.
    std::vector<QToolButton*> buttons(AButtons);
    // The reverse walk puts the first button given at the right edge: {menu, parallel, add}
    // appears from left to right as add, parallel, menu.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        (*it)->setParent(bar);
        row->addWidget(*it);
    }
    return bar;
}

// True for the invisible interactive components except timers. Update lists no events for such a
// component, and UpdateMenuState does not let commands be added when it is the target.
bool IsHiddenUntilOpened(const TWireComponent* ACom)
{
    return qobject_cast<const TWireInvisualInteractiveCom*>(ACom) && !qobject_cast<const TWireTimer*>(ACom);
}
} // namespace

// ---- reorder list -----------------------------------------------------------------------

TInteractiveReorderList::TInteractiveReorderList(QWidget* AParent) : QListWidget(AParent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Notes where a drag could start. The row is -1 for another button or for empty space, which keeps
// mouseMoveEvent from starting a drag.
void TInteractiveReorderList::mousePressEvent(QMouseEvent* AEvent)
{
    QListWidget::mousePressEvent(AEvent);
    QListWidgetItem* item = itemAt(AEvent->position().toPoint());
    FPressRow = AEvent->button() == Qt::LeftButton && item ? row(item) : -1;
    FPressPos = AEvent->position().toPoint();
    FDragging = false;
}

void TInteractiveReorderList::mouseMoveEvent(QMouseEvent* AEvent)
{
    // Small movements below the platform's drag distance still count as a click. The row test also
    // matters because mouse tracking delivers moves with no button held.
    if (FPressRow >= 0 && AllowRowDrag
        && (AEvent->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance())
        FDragging = true;
    // While a row is dragged the base class gets no moves, so it does not change the selection
    // under the pointer.
    if (!FDragging)
        QListWidget::mouseMoveEvent(AEvent);
}

// Ends a drag by moving the row to the one under the pointer. The base class does not see the
// release of a drag, so no itemClicked follows it.
void TInteractiveReorderList::mouseReleaseEvent(QMouseEvent* AEvent)
{
    const int from = FPressRow;
    const bool dragging = FDragging;
    // The drag state is reset before anything else, so the early returns and the callback below
    // leave no half-finished drag behind.
    FPressRow = -1;
    FDragging = false;
    if (!dragging) {
        QListWidget::mouseReleaseEvent(AEvent);
        return;
    }
    QListWidgetItem* over = itemAt(AEvent->position().toPoint());
    const int to = over ? row(over) : -1;
    // The model is moved first, through OnRowMove; if it refuses, the rows stay as they are. A
    // drop on empty space or on the starting row does nothing.
    if (to < 0 || to == from || (OnRowMove && !OnRowMove(from, to)))
        return;
    // Take and insert use the same index rule as MoveOwned, so rows and model keep the same order.
    QListWidgetItem* moved = takeItem(from);
    insertItem(to, moved);
    // Taking out the current row makes a neighbour current, so the moved row is selected again.
    setCurrentRow(to);
}

// ---- panel ------------------------------------------------------------------------------

TFrame_InteractivePanel::TFrame_InteractivePanel(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("Frame_InteractivePanel"));
    RegisterInteractiveCommandFrames();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("VertScrollBox1"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    // Created without a parent because the scroll area takes ownership in setWidget.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("Rect_Container"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 0, 6, 0);
    column->setSpacing(0);
    scroll->setWidget(content);

    // The buttons must exist before the Toolbar calls, which move them from the panel to their
    // strips.
    Btn_Target_Menu = ToolButton(this, "Btn_Target_Menu", QStringLiteral("\u25BE"));
    Btn_TargetParallel = ToolButton(this, "Btn_TargetParallel", QStringLiteral("\u2225"), true);
    Btn_Add_Target = ToolButton(this, "Btn_Add_Target", QStringLiteral("+"));
    Btn_Cmd_Menu = ToolButton(this, "Btn_Cmd_Menu", QStringLiteral("\u25BE"));
    Btn_Cmd_Parallel = ToolButton(this, "Btn_Cmd_Parallel", QStringLiteral("\u2225"), true);
    Btn_AutoRecovery = ToolButton(this, "Btn_AutoRecovery", QStringLiteral("\u21BA"), true);
    Btn_Add_Cmd = ToolButton(this, "Btn_Add_Cmd", QStringLiteral("+"));

    column->addWidget(Toolbar(content, "Rect_Events_Toolbar", Lab_Events, "Lab_Events", {}));
    Lst_Events = new QListWidget(content);
    Lst_Events->setObjectName(QStringLiteral("Lst_Events"));
    Lst_Events->setFixedHeight(80);
    Lst_Events->setFlow(QListView::LeftToRight);
    Lst_Events->setWrapping(true);
    Lst_Events->setResizeMode(QListView::Adjust);
    Lst_Events->setGridSize(QSize(150, 20));
    column->addWidget(Lst_Events);
    column->addWidget(Toolbar(content, "Rect_Targets_toobar", Lab_Targets, "Lab_Targets",
                              {Btn_Target_Menu, Btn_TargetParallel, Btn_Add_Target}));
    Lst_Targets = new TInteractiveReorderList(content);
    Lst_Targets->setObjectName(QStringLiteral("Lst_Targets"));
    Lst_Targets->setFixedHeight(114);
    Lst_Targets->AllowRowDrag = true;
    // Without tracking, moves would arrive only while a button is held, and hovering a row could
    // not highlight its component.
    Lst_Targets->setMouseTracking(true);
    // A list's mouse events go to its viewport, while key presses go to the list itself; that is
    // why the filter is installed on both.
    Lst_Targets->viewport()->installEventFilter(this);
    column->addWidget(Lst_Targets);
    column->addWidget(Toolbar(content, "Rect_Cmds_toobar", Lab_Comands, "Lab_Comands",
                              {Btn_Cmd_Menu, Btn_Cmd_Parallel, Btn_AutoRecovery, Btn_Add_Cmd}));
    Lst_Commands = new TInteractiveReorderList(content);
    Lst_Commands->setObjectName(QStringLiteral("Lst_Commands"));
    Lst_Commands->setFixedHeight(114);
    Lst_Commands->AllowRowDrag = true;
    column->addWidget(Lst_Commands);
    Lay_TargetParams = new QWidget(content);
    Lay_TargetParams->setObjectName(QStringLiteral("Lay_TargetParams"));
    auto* paramLayout = new QVBoxLayout(Lay_TargetParams);
    paramLayout->setContentsMargins(0, 0, 0, 0);
    // The height kept while no parameter frame is shown; ShowParamFrame replaces it with the
    // height of the frame.
    Lay_TargetParams->setFixedHeight(10);
    column->addWidget(Lay_TargetParams);
    column->addStretch(1);

    // Targets and commands have two menus each: one opened by a right click on the list and one
    // dropped from the toolbar button. Pop_CmdItems is filled anew each time it is opened.
    Pop_Taraget = new QMenu(this);
    Mu_DeleteSelTarget = Pop_Taraget->addAction(QString());
    Pop_Target_Drop = new QMenu(this);
    Mu_DeleteTarget = Pop_Target_Drop->addAction(QString());
    Mu_DeleteAllTargets = Pop_Target_Drop->addAction(QString());
    Pop_Cmd = new QMenu(this);
    Mu_DeleteSelCmd = Pop_Cmd->addAction(QString());
    Pop_Cmd_Drop = new QMenu(this);
    Mu_DeleteCmd = Pop_Cmd_Drop->addAction(QString());
    Mu_DeleteAllCmds = Pop_Cmd_Drop->addAction(QString());
    Pop_CmdItems = new QMenu(this);
    Pop_CmdItems->setObjectName(QStringLiteral("Pop_CmdItems"));
    Mu_DeleteSelTarget->setObjectName(QStringLiteral("Mu_DeleteSelTarget"));
    Mu_DeleteTarget->setObjectName(QStringLiteral("Mu_DeleteTarget"));
    Mu_DeleteAllTargets->setObjectName(QStringLiteral("Mu_DeleteAllTargets"));
    Mu_DeleteSelCmd->setObjectName(QStringLiteral("Mu_DeleteSelCmd"));
    Mu_DeleteCmd->setObjectName(QStringLiteral("Mu_DeleteCmd"));
    Mu_DeleteAllCmds->setObjectName(QStringLiteral("Mu_DeleteAllCmds"));
    Lst_Targets->setContextMenuPolicy(Qt::CustomContextMenu);
    Lst_Commands->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Lst_Targets, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { Pop_Taraget->popup(Lst_Targets->viewport()->mapToGlobal(APos)); });
    connect(Lst_Commands, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { Pop_Cmd->popup(Lst_Commands->viewport()->mapToGlobal(APos)); });

    // Events and targets load on a mouse click, but commands follow the current row, so the arrow
    // keys also switch the parameter frame.
    connect(Lst_Events, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { EventRowClicked(); });
    connect(Lst_Targets, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { TargetRowClicked(); });
    connect(Lst_Commands, &QListWidget::currentRowChanged, this, [this](int) { CommandRowChanged(); });
    for (QListWidget* list : {Lst_Events, static_cast<QListWidget*>(Lst_Targets), static_cast<QListWidget*>(Lst_Commands)}) {
        // Qt sends itemChanged for any data stored on a row, not just for check marks, so
        // ItemCheckChanged compares with the model before it acts.
        connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* AItem) { ItemCheckChanged(AItem); });
        list->installEventFilter(this);
    }
    // The list calls these before it moves its own row; the returned flag decides whether the row
    // moves at all.
    Lst_Targets->OnRowMove = [this](int AFrom, int ATo) { return MoveRow(true, AFrom, ATo); };
    Lst_Commands->OnRowMove = [this](int AFrom, int ATo) { return MoveRow(false, AFrom, ATo); };
    connect(Btn_TargetParallel, &QToolButton::clicked, this, [this] { ToggleTargetParallel(); });
    connect(Btn_Cmd_Parallel, &QToolButton::clicked, this, [this] { ToggleCmdParallel(); });
    connect(Btn_AutoRecovery, &QToolButton::clicked, this, [this] { ToggleAutoRecovery(); });
    connect(Btn_Add_Target, &QToolButton::clicked, this, [this] { AddTarget(); });
    connect(Btn_Add_Cmd, &QToolButton::clicked, this, [this] { ShowAddCommandMenu(); });
    connect(Btn_Target_Menu, &QToolButton::clicked, this, [this] { PopupAtButton(Pop_Target_Drop, Btn_Target_Menu); });
    connect(Btn_Cmd_Menu, &QToolButton::clicked, this, [this] { PopupAtButton(Pop_Cmd_Drop, Btn_Cmd_Menu); });
    connect(Mu_DeleteSelTarget, &QAction::triggered, this, [this] { DoDeleteTarget(SelectedTarget()); });
    connect(Mu_DeleteTarget, &QAction::triggered, this, [this] { DoDeleteTarget(FCurrentTarget); });
    connect(Mu_DeleteAllTargets, &QAction::triggered, this, [this] { DeleteAllTargets(); });
    connect(Mu_DeleteSelCmd, &QAction::triggered, this, [this] { DeleteCommand(); });
    connect(Mu_DeleteCmd, &QAction::triggered, this, [this] { DeleteCommand(); });
    connect(Mu_DeleteAllCmds, &QAction::triggered, this, [this] { DeleteAllCommands(); });
    // Connected once to the menu and not to its actions, because ShowAddCommandMenu replaces the
    // actions. The action's data is the command name, its text the caption.
    connect(Pop_CmdItems, &QMenu::triggered, this, [this](QAction* AAction) { AddInteractionCommand(AAction->data().toString()); });
    ResetTexts();
    Clear();
    UpdateMenuState();
}

TFrame_InteractivePanel::~TFrame_InteractivePanel()
{
    // The selector is created without a parent, so it has to be deleted here if it is still open.
    disconnect(FComDestroyed);
    delete FTargetComSelector;
}

void TFrame_InteractivePanel::ResetTexts()
{
    // Fills in the texts that the constructor left empty, the menu actions' included. It touches
    // no data and can be run again whenever MessageTexts changes.
    Lab_Events->setText(MessageTexts[msgTrigger]);
    Lab_Targets->setText(MessageTexts[msgTarget]);
    Lab_Comands->setText(MessageTexts[msgCommand]);
    const auto hint = [](QWidget* AControl, TWireMessageID AText) {
        AControl->setToolTip(MessageTexts[AText]);
        HintManager()->SetHint(AControl, MessageTexts[AText]);
    };
    hint(Btn_Add_Target, msgInteractionAddTarget);
    hint(Btn_Add_Cmd, msgInteractionAddCommand);
    hint(Btn_Cmd_Parallel, msgInteractionWorkerParallel);
    hint(Btn_TargetParallel, msgInteractionWorkerParallel);
    hint(Btn_AutoRecovery, msgInteractionAutoRecovery);
    Mu_DeleteCmd->setText(MessageTexts[msgInteractionDeleteCommand]);
    Mu_DeleteSelCmd->setText(MessageTexts[msgInteractionDeleteCommand]);
    Mu_DeleteAllCmds->setText(MessageTexts[msgInteractionDeleteAllCommand]);
    Mu_DeleteSelTarget->setText(MessageTexts[msgInteractionDeleteTarget]);
    Mu_DeleteTarget->setText(MessageTexts[msgInteractionDeleteTarget]);
    Mu_DeleteAllTargets->setText(MessageTexts[msgInteractionDeleteAllTarget]);
}

// ---- look-ups ---------------------------------------------------------------------------

TInteractiveEntry* TFrame_InteractivePanel::CurrentEntry() const
{
    // An index out of range falls back to the first entry: with two entries, 1 gives the second,
    // while 2 and -1 give the first. The result is null without a component or without entries.
    if (!FCurrentCom)
        return nullptr;
    TInteractiveEntries* entries = FCurrentCom->InteractiveEntries();
    if (FSelEntryIndex >= 0 && FSelEntryIndex < entries->Count())
        return entries->Item(FSelEntryIndex);
    return entries->Count() > 0 ? entries->Item(0) : nullptr;
}

TEventReco* TFrame_InteractivePanel::RecoOfRow(QListWidgetItem* AItem) const
{
    // Event rows carry a position, not a pointer. The range check covers rows whose records have
    // already been cleared.
    if (!AItem)
        return nullptr;
    const int index = AItem->data(kObjectRole).toInt();
    return index >= 0 && index < int(FEventRecos.size()) ? FEventRecos[size_t(index)].get() : nullptr;
}

TInteractiveEvent* TFrame_InteractivePanel::ModelEventOfRow(QListWidgetItem* AItem) const
{
    // Joins a row to the model by event type. Null means that the component supports the event but
    // the entry holds no data for it.
    TEventReco* reco = RecoOfRow(AItem);
    TInteractiveEntry* entry = CurrentEntry();
    return reco && entry ? entry->FData.FEventItems.Find(reco->EventType) : nullptr;
}

TInteractiveTarget* TFrame_InteractivePanel::SelectedTarget() const
{
    // A current row can be unselected, and then it does not count. Callers must expect null even
    // when the list has rows.
    QListWidgetItem* item = Lst_Targets->currentItem();
    return item && item->isSelected() ? ObjectOf<TInteractiveTarget>(item) : nullptr;
}

TInteractiveCommand* TFrame_InteractivePanel::SelectedCommand() const
{
    // Follows the same rule as SelectedTarget: the row must be both current and selected.
    QListWidgetItem* item = Lst_Commands->currentItem();
    return item && item->isSelected() ? ObjectOf<TInteractiveCommand>(item) : nullptr;
}

TWireComponent* TFrame_InteractivePanel::ComByID(const QString& AID) const
{
    // Without a page worker, a root group or an ID there is nothing to search, so the answer is
    // null, as for an unknown ID.
    if (!FPageWorker || !FPageWorker->GetRootGroup() || AID.isEmpty())
        return nullptr;
    return FPageWorker->GetRootGroup()->GetComByID(AID, true);
}

// ---- loading ----------------------------------------------------------------------------

void TFrame_InteractivePanel::FreeParamPanel()
{
    if (FParamPanel) {
        // Its command may be gone already (an undo replaces the data): the frame goes
        // without touching it.
        delete FParamPanel;
        FParamPanel = nullptr;
    }
    Lay_TargetParams->setFixedHeight(10);
}

// Empties the view without touching the model.
void TFrame_InteractivePanel::ClearLists()
{
    // The former value is restored at the end, not simply set to true, because this also runs
    // inside code that has the flag switched off.
    const bool allowed = FListboxCheckChangeAllowed;
    FListboxCheckChangeAllowed = false;
    FreeParamPanel();
    HoverTargetRow(nullptr);
    Lst_Commands->clear();
    Lst_Targets->clear();
    Lst_Events->clear();
    // Goes after the event rows, which hold indexes into this vector.
    FEventRecos.clear();
    FCurrentTarget = nullptr;
    FListboxCheckChangeAllowed = allowed;
}

// Detaches the panel from its component; the component's own data stays. FSelEntryIndex is left
// alone, and Update relies on that by setting it before the call.
void TFrame_InteractivePanel::Clear()
{
    ClearLists();
    disconnect(FComDestroyed);
    FCurrentCom = nullptr;
    // A snapshot waiting for its parameter change belongs to the old component and must not be
    // recorded against the next one.
    FCommandValueChangeBeforeInteractiveData.reset();
}

// Rebuilds the whole panel for a component. The position comes from ARec if it names an event,
// else from the component's remembered record when AIsClearAll is set, else from the first checked
// event.
void TFrame_InteractivePanel::Update(TWireComponent* ACurrentCom, const TInteractiveRecord& ARec, bool AIsClearAll)
{
    // The copy is needed because RefreshAfterDelete passes the component's own LastInteractiveRec,
    // which may be cleared further down.
    const TInteractiveRecord rec = ARec;
    HoverTargetRow(nullptr);
    FSelEntryIndex = rec.EntryIndex;
    Clear();
    FCurrentCom = ACurrentCom;
    if (ACurrentCom)
        FComDestroyed = connect(ACurrentCom, &QObject::destroyed, this, [this] {
            // The pointer is dropped first, so that UpdateMenuState does not ask a component that
            // is being destroyed.
            FCurrentCom = nullptr;
            ClearLists();
            UpdateMenuState();
        });
    if (ACurrentCom && !IsHiddenUntilOpened(ACurrentCom)) {
        FListboxCheckChangeAllowed = false;
        TInteractiveRecord& last = ACurrentCom->LastInteractiveRec;
        // A remembered position is valid only for its own entry; for another entry, or none, its
        // pointers would lead to the wrong data.
        if (FSelEntryIndex == -1 || FSelEntryIndex != last.EntryIndex)
            last.Clear();
        ACurrentCom->QueryInteractiveEventsSupported(FEventRecos, nullptr);
        for (int i = 0; i < int(FEventRecos.size()); ++i) {
            auto* item = new QListWidgetItem(FEventRecos[size_t(i)]->EventCaption, Lst_Events);
            // The index must be stored before ModelEventOfRow is called, since that finds the
            // record through it.
            item->setData(kObjectRole, i);
            TInteractiveEvent* event = ModelEventOfRow(item);
            const bool live = event && !event->FBehaviourItems.empty();
            // An event without behaviours is shown but not enabled, so it can be neither selected
            // nor checked until it gets a target.
            item->setFlags(live ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable);
            item->setCheckState(live && event->FIsChecked ? Qt::Checked : Qt::Unchecked);
        }
        TInteractiveRecord pos;
        if (rec.Event) {
            pos = rec;
        } else if (AIsClearAll) {
            pos = last;
        } else {
            pos.EntryIndex = FSelEntryIndex;
        }
        if (!pos.Event) {
            // With no position given, the first checked event opens: for rows unchecked, checked,
            // checked it is the second. If none is checked, the target and command lists stay
            // empty.
            for (int i = 0; i < Lst_Events->count(); ++i)
                if (Lst_Events->item(i)->checkState() == Qt::Checked) {
                    pos.Event = ModelEventOfRow(Lst_Events->item(i));
                    break;
                }
        }
        QListWidgetItem* row = nullptr;
        // The event is read through its pointer here, so a position passed in must not name a
        // freed event; after a deletion RepairLastRec sees to that.
        if (pos.Event) {
            for (int i = 0; i < Lst_Events->count() && !row; ++i)
                if (RecoOfRow(Lst_Events->item(i))->EventType == pos.Event->FEventType)
                    row = Lst_Events->item(i);
            if (row) {
                row->setCheckState(pos.Event->FIsChecked ? Qt::Checked : Qt::Unchecked);
                Lst_Events->setCurrentItem(row);
                LoadTargets(pos.Event, pos.Target, pos.Command);
                // LoadTargets may have fallen back to the first target or command, so what is
                // really shown gets remembered, not what was asked for.
                TInteractiveRecord copy = pos;
                copy.Target = FCurrentTarget;
                copy.Command = SelectedCommand();
                last = copy;
            }
        }
        if (!row)
            Lst_Events->setCurrentRow(-1);
        // Set outright, because the load methods above only restore the false they found. From
        // here on the user's clicks and check marks count.
        FListboxCheckChangeAllowed = true;
    }
    UpdateMenuState();
}

// Fills the target list from the event's first behaviour and goes on to the commands. ATarget and
// ACommand are only compared with existing objects, so outdated pointers do no harm; they just
// lead to the first row.
void TFrame_InteractivePanel::LoadTargets(TInteractiveEvent* AEvent, TInteractiveTarget* ATarget, TInteractiveCommand* ACommand)
{
    const bool allowed = FListboxCheckChangeAllowed;
    FListboxCheckChangeAllowed = false;
    Lst_Commands->clear();
    Lst_Targets->clear();
    FreeParamPanel();
    HoverTargetRow(nullptr);
    FCurrentTarget = ATarget;
    // An event with nothing to run cannot stay checked, so its mark is taken off in the model too.
    if (!AEvent || AEvent->FBehaviourItems.empty()) {
        if (AEvent)
            AEvent->FIsChecked = false;
        FCurrentTarget = nullptr;
        FListboxCheckChangeAllowed = allowed;
        return;
    }
    // The panel shows and edits the first behaviour; MoveRow and ToggleTargetParallel work on the
    // same one.
    TInteractiveBehaviour* behaviour = AEvent->FBehaviourItems.front().get();
    Btn_TargetParallel->setChecked(behaviour->FExecMode == TInteractiveExecuteMode::emParallel);
    QListWidgetItem* wished = nullptr;
    for (const auto& target : behaviour->FTargetItems) {
        QString caption;
        // A target with the component's own ID is shown with the "self" text and needs no search.
        // Any other is looked up by ID, and one that is not found keeps its row with an empty
        // caption.
        if (FCurrentCom && target->FTargetID != FCurrentCom->ID()) {
            TWireComponent* com = ComByID(target->FTargetID);
            target->SetTargetCom(com);
            caption = com ? com->Caption() : QString();
        } else {
            target->SetTargetCom(FCurrentCom);
            caption = MessageTexts[msgSelf];
        }
        auto* item = new QListWidgetItem(caption, Lst_Targets);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setData(kObjectRole, Pointer(target.get()));
        item->setCheckState(target->FIsChecked ? Qt::Checked : Qt::Unchecked);
        if (target.get() == ATarget)
            wished = item;
    }
    if (!wished && Lst_Targets->count() > 0)
        wished = Lst_Targets->item(0);
    TInteractiveTarget* target = ObjectOf<TInteractiveTarget>(wished);
    // Lets a later click on this event return to the same target. It relies on the event's row
    // being current already, so callers select the row first.
    if (TEventReco* reco = RecoOfRow(Lst_Events->currentItem()))
        reco->LastTarget = target;
    if (wished)
        Lst_Targets->setCurrentItem(wished);
    // Must be set before LoadCommands, because ShowParamFrame shows nothing without a current
    // target.
    FCurrentTarget = target;
    // The wished command belongs to the wished target; if another target was chosen instead, its
    // first command is taken.
    if (target)
        LoadCommands(target, target == ATarget ? ACommand : nullptr);
    FListboxCheckChangeAllowed = allowed;
}

// Fills the command list of a target, which must not be null, and shows the parameters of the
// wished command. ACommand is only compared, so an outdated pointer selects the first command.
void TFrame_InteractivePanel::LoadCommands(TInteractiveTarget* ATarget, TInteractiveCommand* ACommand)
{
    const bool allowed = FListboxCheckChangeAllowed;
    FListboxCheckChangeAllowed = false;
    Lst_Commands->clear();
    FreeParamPanel();
    // setChecked does not send clicked, so showing the stored state does not run the toggle
    // handlers.
    Btn_Cmd_Parallel->setChecked(ATarget->FExecMode == TInteractiveExecuteMode::emParallel);
    Btn_AutoRecovery->setChecked(ATarget->FIsAutoRecovery);
    QListWidgetItem* wished = nullptr;
    for (const auto& cmd : ATarget->FCommandItems.Items) {
        auto* item = new QListWidgetItem(FindInteractiveCommand(cmd->FCmdName), Lst_Commands);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setData(kObjectRole, Pointer(cmd.get()));
        item->setCheckState(cmd->FIsChecked ? Qt::Checked : Qt::Unchecked);
        if (cmd.get() == ACommand)
            wished = item;
    }
    if (!wished && Lst_Commands->count() > 0)
        wished = Lst_Commands->item(0);
    TInteractiveCommand* command = ObjectOf<TInteractiveCommand>(wished);
    if (TEventReco* reco = RecoOfRow(Lst_Events->currentItem()))
        reco->LastCommand = command;
    // Kept on the target's row, so that switching between targets brings back the command last
    // used in each.
    Remember(Lst_Targets->currentItem(), command);
    if (wished)
        Lst_Commands->setCurrentItem(wished);
    ShowParamFrame(command);
    // A "Terminate" command cannot be combined with auto recovery; UpdateMenuState applies the
    // same rule.
    if (command)
        Btn_AutoRecovery->setEnabled(command->FCmdName != QLatin1String("Terminate"));
    FListboxCheckChangeAllowed = allowed;
}

// Replaces the parameter frame with the one registered for the command. Without a component,
// target, command or matching frame, the area stays empty.
void TFrame_InteractivePanel::ShowParamFrame(TInteractiveCommand* ACommand)
{
    FreeParamPanel();
    if (!FCurrentCom || !ACommand || !FCurrentTarget)
        return;
    const TInteractiveFrameFactory factory = FindInteractiveCommandFrameClass(ACommand->FCmdName);
    if (!factory)
        return;
    try {
        FParamPanel = factory(Lay_TargetParams);
        auto* frame = dynamic_cast<IInteractiveCmdParamPanel*>(FParamPanel);
        // A widget without the parameter interface could not be given its command, so it is
        // dropped.
        if (!frame) {
            delete FParamPanel;
            FParamPanel = nullptr;
            return;
        }
        Lay_TargetParams->layout()->addWidget(FParamPanel);
        // The search by ID may miss the edited component itself, so its own ID is checked
        // separately. Target and command both get the result before the frame reads them.
        TWireComponent* target = ComByID(FCurrentTarget->FTargetID);
        if (!target && FCurrentTarget->FTargetID == FCurrentCom->ID())
            target = FCurrentCom;
        FCurrentTarget->SetTargetCom(target);
        ACommand->FTargetCom = target;
        // Change reports are held back while the values are loaded, and the callbacks are in place
        // before they are allowed again.
        frame->SetIsChangeAllow(false);
        frame->SetCommandValue(FCurrentTarget, ACommand);
        // Uses up the snapshot taken by the callback below. A change that comes without a new
        // snapshot marks the page but records no undo step, because Record ignores null.
        frame->SetOnCmdValueChange([this](QObject*) {
            MarkPage();
            Record(std::move(FCommandValueChangeBeforeInteractiveData));
        });
        // Runs before the frame writes its value, the last moment at which the old state can still
        // be copied.
        frame->SetOnCommandValueChangeBefore([this](QObject*) { FCommandValueChangeBeforeInteractiveData = Snapshot(); });
        frame->SetIsChangeAllow(true);
        FParamPanel->show();
        Lay_TargetParams->setFixedHeight(FParamPanel->height());
        // The frame may change its height later; the filter then adjusts the surrounding area.
        FParamPanel->installEventFilter(this);
    } catch (const std::exception&) {
        // A frame that cannot show this command leaves the panel usable without it.
        delete FParamPanel;
        FParamPanel = nullptr;
        Lay_TargetParams->setFixedHeight(10);
    }
}

// Serves three purposes: following the frame's height, highlighting the component of the hovered
// target row, and the Delete key in the target and command lists.
bool TFrame_InteractivePanel::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FParamPanel && AEvent->type() == QEvent::Resize)
        Lay_TargetParams->setFixedHeight(FParamPanel->height());
    if (AWatched == Lst_Targets->viewport()) {
        if (AEvent->type() == QEvent::MouseMove)
            HoverTargetRow(Lst_Targets->itemAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint()));
        else if (AEvent->type() == QEvent::Leave)
            HoverTargetRow(nullptr);
    }
    if (AEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Delete) {
        if (AWatched == Lst_Commands && SelectedCommand()) {
            DeleteCommand();
            // Deleting rebuilds the lists and the frame, so the focus is put back and a further
            // press acts on the row selected next. Returning true keeps the list from handling the
            // key as well.
            Lst_Commands->setFocus();
            return true;
        }
        if (AWatched == Lst_Targets && SelectedTarget()) {
            DoDeleteTarget(SelectedTarget());
            Lst_Targets->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// Moves the highlight on the canvas from the last hovered target's component to that of the new
// row; null just removes it.
void TFrame_InteractivePanel::HoverTargetRow(QListWidgetItem* AItem)
{
    if (AItem == FHoverdTargetListItem)
        return;
    // The component is found by its stored ID and not by a pointer, so one deleted in the meantime
    // is simply not found. The old row is not read either, as it may be gone.
    if (TWireComponent* com = ComByID(FHoveredTargetComID))
        com->SetIsHovered(false);
    FHoverdTargetListItem = AItem;
    FHoveredTargetComID.clear();
    if (TInteractiveTarget* target = ObjectOf<TInteractiveTarget>(AItem)) {
        FHoveredTargetComID = target->FTargetID;
        if (TWireComponent* com = ComByID(FHoveredTargetComID))
            com->SetIsHovered(true);
    }
}

// Brings buttons and menu items into line with the selection. Call it after any change of rows or
// selection, since nothing else refreshes all of them.
void TFrame_InteractivePanel::UpdateMenuState()
{
    const bool targetSelected = SelectedTarget() != nullptr;
    Mu_DeleteTarget->setEnabled(targetSelected);
    Mu_DeleteSelTarget->setEnabled(targetSelected);
    Mu_DeleteAllTargets->setEnabled(Lst_Targets->count() > 0);
    Btn_TargetParallel->setEnabled(Lst_Targets->count() > 0);
    // Content panels are ruled out as the source of an interaction even if they report support for
    // it.
    const bool source = FCurrentCom && FCurrentCom->IsSupportSetAsSource()
        && !qobject_cast<TWireContentPanelBase*>(FCurrentCom.data());
    Btn_Add_Target->setEnabled(source);
    Btn_Target_Menu->setEnabled(source);
    const bool cmdSelected = SelectedCommand() != nullptr;
    Mu_DeleteCmd->setEnabled(cmdSelected);
    Mu_DeleteSelCmd->setEnabled(cmdSelected);
    const bool hasCmds = Lst_Commands->count() > 0;
    Mu_DeleteAllCmds->setEnabled(hasCmds);
    Btn_Cmd_Parallel->setEnabled(hasCmds);
    TInteractiveCommand* cmd = SelectedCommand();
    Btn_AutoRecovery->setEnabled(hasCmds && !(cmd && cmd->FCmdName == QLatin1String("Terminate")));
    TInteractiveTarget* target = SelectedTarget();
    TWireComponent* targetCom = target ? target->FTargetCom : nullptr;
    // Stricter than the menu button next to it: the target's component must exist and must also
    // not be one that stays hidden until opened.
    Btn_Add_Cmd->setEnabled(targetCom && !IsHiddenUntilOpened(targetCom));
    Btn_Cmd_Menu->setEnabled(targetCom != nullptr);
    Btn_AutoRecovery->setChecked(target && target->FIsAutoRecovery);
}

// ---- editing ----------------------------------------------------------------------------

std::unique_ptr<TInteractiveData> TFrame_InteractivePanel::Snapshot() const
{
    // Copies the current entry's data before an edit. Null without a component or with entry index
    // -1, even though CurrentEntry would then fall back to the first entry; Record skips a null
    // snapshot.
    TInteractiveEntry* entry = CurrentEntry();
    if (!FCurrentCom || FSelEntryIndex == -1 || !entry)
        return nullptr;
    auto copy = std::make_unique<TInteractiveData>();
    entry->FData.AssignTo(copy.get());
    return copy;
}

void TFrame_InteractivePanel::Record(std::unique_ptr<TInteractiveData> AOld)
{
    // Call it after the model has changed: AOld is the state before, and the entry itself supplies
    // the state after. With a null snapshot or no edit session, OnChanged is not called either.
    if (!AOld || !FCurrentCom || !FPageWorker || !FPageWorker->EditSession())
        return;
    // The rows keep pointing into the entry's data: the change puts back the objects edited.
    FPageWorker->EditSession()->SetInteraction(FCurrentCom, *AOld, CurrentEntry());
    if (OnChanged)
        OnChanged();
}

void TFrame_InteractivePanel::MarkPage()
{
    if (FPageWorker)
        FPageWorker->SetCurrentPageModified();
}

void TFrame_InteractivePanel::WritePageData()
{
    if (FPageWorker)
        FPageWorker->SavePageComsData(false);
}

void TFrame_InteractivePanel::Remember(QListWidgetItem* ATargetRow, TInteractiveCommand* ACommand)
{
    if (!ATargetRow)
        return;
    // Storing data on a row reports it as changed: that is no check mark of the user.
    const bool allowed = FListboxCheckChangeAllowed;
    FListboxCheckChangeAllowed = false;
    ATargetRow->setData(kRememberedRole, Pointer(ACommand));
    FListboxCheckChangeAllowed = allowed;
}

// Shows the targets of the chosen event and stores the position in the component. ItemCheckChanged
// calls it too, after a check mark has been changed.
void TFrame_InteractivePanel::EventRowClicked()
{
    if (Lst_Events->count() == 0 || !FListboxCheckChangeAllowed || !FCurrentCom)
        return;
    QListWidgetItem* row = Lst_Events->currentItem();
    TInteractiveEvent* event = row && row->isSelected() ? ModelEventOfRow(row) : nullptr;
    if (row && row->isSelected()) {
        Lst_Targets->clear();
        TEventReco* reco = RecoOfRow(row);
        // The event's record supplies the target and command last used there. For a row without
        // model data the event is null, and LoadTargets empties the lists.
        LoadTargets(event, reco ? reco->LastTarget : nullptr, reco ? reco->LastCommand : nullptr);
    }
    FCurrentCom->LastInteractiveRec.Event = event;
    FCurrentCom->LastInteractiveRec.Target = FCurrentTarget;
    FCurrentCom->LastInteractiveRec.Command = SelectedCommand();
    UpdateMenuState();
}

void TFrame_InteractivePanel::TargetRowClicked()
{
    QListWidgetItem* row = Lst_Targets->currentItem();
    if (!row || !row->isSelected() || !FListboxCheckChangeAllowed || !FCurrentCom)
        return;
    FCurrentTarget = ObjectOf<TInteractiveTarget>(row);
    // A row without a remembered command gives null here, and LoadCommands then takes the first
    // one.
    LoadCommands(FCurrentTarget, reinterpret_cast<TInteractiveCommand*>(row->data(kRememberedRole).value<quintptr>()));
    FCurrentCom->LastInteractiveRec.Target = FCurrentTarget;
    FCurrentCom->LastInteractiveRec.Command = SelectedCommand();
    if (TEventReco* reco = RecoOfRow(Lst_Events->currentItem()))
        reco->LastTarget = FCurrentTarget;
    UpdateMenuState();
}

void TFrame_InteractivePanel::CommandRowChanged()
{
    // The signal also arrives while the list is being filled or emptied; the flag and the
    // selection test filter out those cases.
    TInteractiveCommand* cmd = SelectedCommand();
    if (!cmd || !FListboxCheckChangeAllowed || !FCurrentCom)
        return;
    ShowParamFrame(cmd);
    FCurrentCom->LastInteractiveRec.Command = cmd;
    if (TEventReco* reco = RecoOfRow(Lst_Events->currentItem()))
        reco->LastCommand = cmd;
    Remember(Lst_Targets->currentItem(), cmd);
    UpdateMenuState();
}

// Applies a check mark to the model object behind the row and makes that row the current one. For
// example, ticking an unselected target sets its flag and then loads its commands.
void TFrame_InteractivePanel::ItemCheckChanged(QListWidgetItem* AItem)
{
    if (!FListboxCheckChangeAllowed || !FCurrentCom || !AItem)
        return;
    QListWidget* list = AItem->listWidget();
    const bool checked = AItem->checkState() == Qt::Checked;
    bool* flag = nullptr;
    // Changing the current command row would run CommandRowChanged at once; it is held back here,
    // and the matching handler runs once at the end.
    FListboxCheckChangeAllowed = false;
    list->setCurrentItem(AItem);
    FListboxCheckChangeAllowed = true;
    if (list == Lst_Events) {
        if (TInteractiveEvent* e = ModelEventOfRow(AItem))
            flag = &e->FIsChecked;
    } else if (list == Lst_Targets) {
        if (auto* t = ObjectOf<TInteractiveTarget>(AItem))
            flag = &t->FIsChecked;
    } else if (auto* c = ObjectOf<TInteractiveCommand>(AItem)) {
        flag = &c->FIsChecked;
    }
    // Data changes other than a new check state end here without an undo step. The snapshot must
    // be taken before the flag is written.
    if (flag && *flag != checked) {
        auto old = Snapshot();
        *flag = checked;
        MarkPage();
        WritePageData();
        Record(std::move(old));
    }
    // The row has become current without a click, so the lists that depend on it still have to be
    // loaded.
    if (list == Lst_Events)
        EventRowClicked();
    else if (list == Lst_Targets)
        TargetRowClicked();
    else
        CommandRowChanged();
}

namespace {
// Moves an item of a vector of owners from one index to another; false out of range.
template <class T>
bool MoveOwned(std::vector<std::unique_ptr<T>>& AItems, int AFrom, int ATo)
{
    // ATo is the index the item ends up with: in A, B, C, D a move from 0 to 2 first leaves B, C,
    // D and then gives B, C, A, D.
    if (AFrom < 0 || ATo < 0 || AFrom >= int(AItems.size()) || ATo >= int(AItems.size()))
        return false;
    // The owners change places but the objects stay where they are in memory, so the pointers held
    // by the rows remain valid.
    auto moved = std::move(AItems[size_t(AFrom)]);
    AItems.erase(AItems.begin() + AFrom);
    AItems.insert(AItems.begin() + ATo, std::move(moved));
    return true;
}
} // namespace

// Repeats a row drag in the model. Row numbers serve as vector indexes because the lists are
// filled in vector order. False tells the list to leave its rows alone.
bool TFrame_InteractivePanel::MoveRow(bool ATargets, int AFrom, int ATo)
{
    TInteractiveEvent* event = SelectedEvent();
    TInteractiveTarget* target = SelectedTarget();
    // Targets need an event with a behaviour, commands need a selected target; each case tests
    // only what it uses.
    if (ATargets ? !event || event->FBehaviourItems.empty() : !target)
        return false;
    auto old = Snapshot();
    const bool moved = ATargets ? MoveOwned(event->FBehaviourItems.front()->FTargetItems, AFrom, ATo)
                                : MoveOwned(target->FCommandItems.Items, AFrom, ATo);
    if (!moved)
        return false;
    Record(std::move(old));
    MarkPage();
    return true;
}

bool TFrame_InteractivePanel::Toggle(QToolButton* AButton, const std::function<bool(bool AWasChecked)>& AApply)
{
    // The button has toggled already: its state before the click is the opposite.
    const bool wasChecked = !AButton->isChecked();
    // AApply changes the model, so the copy has to be taken first. If AApply refuses, the copy is
    // dropped.
    auto old = Snapshot();
    if (!AApply(wasChecked)) {
        // Puts the button back to match the unchanged model. This sends no clicked signal, so the
        // handler does not run again.
        AButton->setChecked(wasChecked);
        return false;
    }
    MarkPage();
    Record(std::move(old));
    return true;
}

void TFrame_InteractivePanel::ToggleTargetParallel()
{
    // Sets how the event's targets run. If the button was up, AWasChecked is false and the mode
    // becomes parallel; the next click returns it to sequence.
    Toggle(Btn_TargetParallel, [this](bool AWasChecked) {
        TInteractiveEvent* event = SelectedEvent();
        if (!event || event->FBehaviourItems.empty())
            return false;
        event->FBehaviourItems.front()->FExecMode =
            AWasChecked ? TInteractiveExecuteMode::emSequence : TInteractiveExecuteMode::emParallel;
        return true;
    });
}

void TFrame_InteractivePanel::ToggleCmdParallel()
{
    // The same switch one level down: it sets how the commands of the selected target run among
    // themselves.
    Toggle(Btn_Cmd_Parallel, [this](bool AWasChecked) {
        TInteractiveTarget* target = SelectedTarget();
        if (!target)
            return false;
        target->FExecMode = AWasChecked ? TInteractiveExecuteMode::emSequence : TInteractiveExecuteMode::emParallel;
        return true;
    });
}

void TFrame_InteractivePanel::ToggleAutoRecovery()
{
    Toggle(Btn_AutoRecovery, [this](bool AWasChecked) {
        TInteractiveTarget* target = SelectedTarget();
        if (!target)
            return false;
        target->FIsAutoRecovery = !AWasChecked;
        return true;
    });
}

void TFrame_InteractivePanel::AddTarget()
{
    // Takes the focus from an editor inside the panel, which thereby gets its focus-out before the
    // selector opens.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // A selector left from an earlier click is replaced, so at most one is open for this panel.
    delete FTargetComSelector;
    FTargetComSelector = new TInteractiveComSelector;
    FTargetComSelector->FOnSelected = [this](QObject*, TWireComponent* ACom) { TargetPicked(ACom); };
    FTargetComSelector->FCloseSelf = [this] {
        // This callback is stored in the selector, so deleting the selector at once would destroy
        // the function while it runs. The field is cleared first, so AddTarget and the destructor
        // do not delete it a second time.
        TInteractiveComSelector* selector = FTargetComSelector;
        FTargetComSelector = nullptr;
        if (selector)
            selector->deleteLater();
    };
    const TEventReco* reco = RecoOfRow(Lst_Events->currentItem());
    FTargetComSelector->Popup(this, Btn_Add_Target, reco ? reco->EventType : QString(), FPageWorker);
}

void TFrame_InteractivePanel::TargetPicked(TWireComponent* APicked)
{
    if (FTargetComSelector)
        FTargetComSelector->ClosePopup();
    TWireGroup* active = FPageWorker ? FPageWorker->GetActiveGroup() : nullptr;
    TInteractiveEntry* entry = CurrentEntry();
    // The choice counts only while exactly one component is selected in the active group;
    // otherwise the selector just closes.
    if (active && active->SelItems().size() == 1 && APicked && FCurrentCom && entry) {
        // The picked component is looked up again by ID in the page, and one not found there is
        // ignored. The panel adds nothing itself: the callback receives the source, its entry and
        // the target.
        if (TWireComponent* picked = ComByID(APicked->ID()); picked && OnInteractiveTargetSelect) {
            TWireGroup* parent = picked->ParentGroup();
            const bool pickedIsPanel = qobject_cast<TWireContentPanel*>(picked);
            const bool inPanel = parent && qobject_cast<TWireContentPanel*>(parent);
            // A content panel becomes the target with index 0. A direct child of a panel stands
            // for its position: picking the child at index 2 passes the panel's ID and 2. Any
            // other component is passed without a property.
            if (pickedIsPanel)
                OnInteractiveTargetSelect(this, FCurrentCom, entry, picked->ID(), QStringLiteral("SelecedIndex"), 0);
            else if (inPanel)
                OnInteractiveTargetSelect(this, FCurrentCom, entry, parent->ID(), QStringLiteral("SelecedIndex"),
                                          parent->IndexOf(picked));
            else
                OnInteractiveTargetSelect(this, FCurrentCom, entry, picked->ID(), QString(), QString());
        }
    }
    // Tested again because closing the popup may have cleared the field.
    if (FTargetComSelector)
        FTargetComSelector->Release();
}

void TFrame_InteractivePanel::PopupAtButton(QMenu* AMenu, QToolButton* AButton)
{
    AMenu->popup(AButton->mapToGlobal(QPoint(0, AButton->height())));
}

void TFrame_InteractivePanel::ShowAddCommandMenu()
{
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // After a refresh no target row may be selected, so the current target serves as a fallback.
    TInteractiveTarget* target = SelectedTarget() ? SelectedTarget() : FCurrentTarget;
    TWireComponent* com = target ? target->FTargetCom : nullptr;
    if (!com)
        return;
    TInteractiveCommandList* supported = com->InteractiveCmdsSupported();
    if (supported->Items.empty())
        return;
    // Also deletes the actions of the previous opening, which the menu owns.
    Pop_CmdItems->clear();
    for (const auto& cmd : supported->Items) {
        QAction* a = Pop_CmdItems->addAction(FindInteractiveCommand(cmd->FCmdName));
        a->setData(cmd->FCmdName);
        a->setObjectName(cmd->FCmdName);
    }
    PopupAtButton(Pop_CmdItems, Btn_Add_Cmd);
}

// Adds a command to the selected target under the selected event. It does nothing unless both
// exist and the target's component is known.
void TFrame_InteractivePanel::AddInteractionCommand(const QString& ACmdName)
{
    TInteractiveTarget* target = SelectedTarget();
    TInteractiveEvent* event = SelectedEvent();
    TInteractiveEntry* entry = CurrentEntry();
    if (!target || !target->FTargetCom || !event || !entry || !FCurrentCom)
        return;
    auto old = Snapshot();
    TInteractiveRecord rec = FCurrentCom->AddInteractiveCmd(entry, event->FEventType, target->FTargetCom, ACmdName, true);
    MarkPage();
    FCurrentCom->LastInteractiveRec = rec;
    Record(std::move(old));
    // The record returned for the new command leads Update to its rows, so the command is selected
    // and its parameters are shown at once.
    Update(FCurrentCom, rec, true);
}

void TFrame_InteractivePanel::RemoveCommandRow(QListWidgetItem* AItem)
{
    // The pointer is read before the row is deleted, and the row goes before the command, so that
    // no row is left pointing to a freed command.
    auto* cmd = ObjectOf<TInteractiveCommand>(AItem);
    delete Lst_Commands->takeItem(Lst_Commands->row(AItem));
    if (!FCurrentTarget || !cmd)
        return;
    auto& items = FCurrentTarget->FCommandItems.Items;
    for (auto it = items.begin(); it != items.end(); ++it)
        if (it->get() == cmd) {
            items.erase(it);
            break;
        }
}

// Removes a target from list and model and clears everything that shows its commands. If it was
// the event's last target, the event is removed as well.
void TFrame_InteractivePanel::RemoveTargetRow(QListWidgetItem* AItem)
{
    QListWidgetItem* eventRow = Lst_Events->currentItem();
    TInteractiveEvent* event = ModelEventOfRow(eventRow);
    TInteractiveEntry* entry = CurrentEntry();
    auto* target = ObjectOf<TInteractiveTarget>(AItem);
    if (!event || !target || !entry)
        return;
    // The target owns its commands: removing it from the model frees both, once.
    const QString id = target->FTargetID;
    HoverTargetRow(nullptr);
    delete Lst_Targets->takeItem(Lst_Targets->row(AItem));
    // The frame and the command rows refer to commands that the removal below frees.
    FreeParamPanel();
    if (FCurrentTarget == target)
        FCurrentTarget = nullptr;
    Lst_Commands->clear();
    // The copied ID is passed because the target's own string is freed together with the target.
    event->RemoveTargetByID(id);
    if (Lst_Targets->count() == 0) {
        // Unchecking the event row would otherwise reach ItemCheckChanged and be handled as a
        // user's edit in the middle of the removal.
        FListboxCheckChangeAllowed = false;
        Lst_Targets->setCurrentRow(-1);
        eventRow->setCheckState(Qt::Unchecked);
        auto& events = entry->FData.FEventItems.Items;
        for (auto it = events.begin(); it != events.end(); ++it)
            if (it->get() == event) {
                // The event pointer is invalid from here on. The remembered record may still hold
                // it, which is why RepairLastRec compares it without reading through it.
                events.erase(it);
                break;
            }
        Lst_Events->setCurrentRow(-1);
        FListboxCheckChangeAllowed = true;
    }
}

// Deletes the selected command. With three commands only its row goes; if it is the last, its
// target goes too, and with the last target also the event.
void TFrame_InteractivePanel::DeleteCommand()
{
    QListWidgetItem* row = Lst_Commands->currentItem();
    auto* cmd = SelectedCommand();
    if (!row || !cmd || !FCurrentCom)
        return;
    auto old = Snapshot();
    // The remembered pointer is cleared before the object it names is freed.
    if (FCurrentCom->LastInteractiveRec.Command == cmd)
        FCurrentCom->LastInteractiveRec.Command = nullptr;
    if (Lst_Commands->count() == 1) {
        if (QListWidgetItem* targetRow = Lst_Targets->currentItem()) {
            if (FCurrentCom->LastInteractiveRec.Target == ObjectOf<TInteractiveTarget>(targetRow))
                FCurrentCom->LastInteractiveRec.Target = nullptr;
            RemoveTargetRow(targetRow);
        }
    } else {
        RemoveCommandRow(row);
    }
    RefreshAfterDelete(std::move(old));
}

void TFrame_InteractivePanel::DeleteAllCommands()
{
    if (Lst_Commands->count() == 0 || !FCurrentCom)
        return;
    auto old = Snapshot();
    FCurrentCom->LastInteractiveRec.Command = nullptr;
    // Runs from the end, so that a removal does not shift the rows still to come.
    for (int i = Lst_Commands->count() - 1; i >= 0; --i)
        RemoveCommandRow(Lst_Commands->item(i));
    if (QListWidgetItem* targetRow = Lst_Targets->currentItem()) {
        Remember(targetRow, nullptr);
        if (FCurrentCom->LastInteractiveRec.Target == ObjectOf<TInteractiveTarget>(targetRow))
            FCurrentCom->LastInteractiveRec.Target = nullptr;
        // A target without commands is not kept, as in DeleteCommand.
        RemoveTargetRow(targetRow);
    }
    RefreshAfterDelete(std::move(old));
}

void TFrame_InteractivePanel::DoDeleteTarget(TInteractiveTarget* ATarget)
{
    if (!ATarget || !FCurrentCom)
        return;
    auto old = Snapshot();
    try {
        // The target is found by comparing addresses, so one no longer in the list changes
        // nothing, and the unused snapshot is dropped.
        QListWidgetItem* row = nullptr;
        for (int i = 0; i < Lst_Targets->count() && !row; ++i)
            if (ObjectOf<TInteractiveTarget>(Lst_Targets->item(i)) == ATarget)
                row = Lst_Targets->item(i);
        if (!row)
            return;
        if (FCurrentCom->LastInteractiveRec.Target == ATarget) {
            FCurrentCom->LastInteractiveRec.Target = nullptr;
            FCurrentCom->LastInteractiveRec.Command = nullptr;
        }
        RemoveTargetRow(row);
    } catch (const std::exception& e) {
        // After an exception neither an undo step nor a refresh follows.
        TLogger::GetInstance()->Error(QStringLiteral("TFrame_InteractivePanel.DoDeleteTarget : ") + QString::fromUtf8(e.what()));
        return;
    }
    RefreshAfterDelete(std::move(old));
}

void TFrame_InteractivePanel::DeleteAllTargets()
{
    if (Lst_Targets->count() == 0 || !SelectedEvent() || !FCurrentCom)
        return;
    auto old = Snapshot();
    FCurrentCom->LastInteractiveRec.Target = nullptr;
    FCurrentCom->LastInteractiveRec.Command = nullptr;
    // From the end as well; removing the last remaining row also takes the event out of the model.
    for (int i = Lst_Targets->count() - 1; i >= 0; --i)
        RemoveTargetRow(Lst_Targets->item(i));
    RefreshAfterDelete(std::move(old));
}

// Rebuilds the remembered position from objects that still exist, replacing lost ones by the first
// available. Example: if the remembered target of three was deleted, the first of the remaining
// two is taken with its first command.
void TFrame_InteractivePanel::RepairLastRec()
{
    TWireGroup* active = FPageWorker ? FPageWorker->GetActiveGroup() : nullptr;
    // Only done while the component is the single selected one in the active group; otherwise the
    // record stays as it is.
    if (!FCurrentCom || !active || active->SelItems().size() != 1 || active->SelItems().front() != FCurrentCom)
        return;
    TInteractiveRecord& last = FCurrentCom->LastInteractiveRec;
    TInteractiveEntries* entries = FCurrentCom->InteractiveEntries();
    TInteractiveEntry* entry = last.EntryIndex >= 0 && last.EntryIndex < entries->Count() ? entries->Item(last.EntryIndex) : nullptr;
    TInteractiveEvent* event = nullptr;
    if (entry && last.Event) {
        // The search goes through the living events and compares addresses, because the remembered
        // event may have been freed.
        for (const auto& e : entry->FData.FEventItems.Items)
            if (e.get() == last.Event && !e->FEventType.isEmpty())
                event = e.get();
    }
    TInteractiveBehaviour* behaviour = nullptr;
    if (event && !event->FBehaviourItems.empty())
        behaviour = event->FBehaviourItems.front().get();
    else if (!event && Lst_Events->currentItem())
        if (TInteractiveEvent* rowEvent = ModelEventOfRow(Lst_Events->currentItem()); rowEvent && !rowEvent->FBehaviourItems.empty())
            behaviour = rowEvent->FBehaviourItems.front().get();
    TInteractiveTarget* target = nullptr;
    if (behaviour) {
        // The remembered target counts only if its event survived as well; otherwise the first
        // target is used.
        for (const auto& t : behaviour->FTargetItems)
            if (event && t.get() == last.Target && !t->FTargetID.isEmpty())
                target = t.get();
        if (!target && !behaviour->FTargetItems.empty())
            target = behaviour->FTargetItems.front().get();
    }
    TInteractiveCommand* command = nullptr;
    if (target && !target->FCommandItems.Items.empty()) {
        // The remembered command may be freed: compare its name only while it is still one of them.
        for (const auto& c : target->FCommandItems.Items)
            if (c.get() == last.Command)
                command = c.get();
        if (!command)
            command = target->FCommandItems.Items.front().get();
    }
    TInteractiveRecord rec;
    rec.EntryIndex = last.EntryIndex;
    rec.Event = event;
    rec.Behaviour = behaviour;
    rec.Target = target;
    rec.Command = command;
    // The reference is overwritten last, since the look-ups above still read the old values from
    // it.
    last = rec;
}

// The common end of the deletions. The record is repaired before Update, which reads the event
// through it, and AOld must have been taken before the first removal.
void TFrame_InteractivePanel::RefreshAfterDelete(std::unique_ptr<TInteractiveData> AOld)
{
    RepairLastRec();
    WritePageData();
    MarkPage();
    FreeParamPanel();
    Record(std::move(AOld));
    if (FCurrentCom) {
        // If the event was deleted too, the record names none, and Update opens the first event
        // still checked.
        Update(FCurrentCom, FCurrentCom->LastInteractiveRec, true);
        FCurrentCom->update();
    }
}

#include "moc_FrameInteractivePanel.cpp"
