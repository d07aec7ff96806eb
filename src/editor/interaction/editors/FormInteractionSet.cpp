/*
 * Asks the user which event on a source component should trigger which command on a target
 * component, then records the choice in one of the source's interaction entries. The selector
 * finds the target on the current page, runs the modal dialog and reads the selection before the
 * dialog is destroyed. It then reuses or adds the command and can set one of its parameters.
 * SetCom must come before the dialog is shown, because it supplies the events and the components
 * that showing the dialog needs to fill the commands and pick the initial rows. Confirmed commands
 * are remembered in the worker data and steer the next preselection.
 */
#include "editor/interaction/editors/FormInteractionSet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/interaction/UWireInteractiveCommands.h"

namespace {
// Key under which the last confirmed command is remembered regardless of the target's type; the
// other keys are type IDs.
const QString kDefaultKey = QStringLiteral("_Default_");

QListWidget* NewList(QWidget* AParent, const char* AName)
{
    auto* list = new QListWidget(AParent);
    list->setObjectName(QString::fromLatin1(AName));
    list->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #999999; background: #FAFAFA; }"
                                       "QListWidget::item:selected { background: #FE4066; color: white; }"));
    return list;
}
} // namespace

TFrm_InteractionSet::TFrm_InteractionSet(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_InteractionSet"));
    auto* back = new QWidget(this);
    back->setObjectName(QStringLiteral("Lay_Background"));
    auto* column = new QVBoxLayout(back);
    column->setContentsMargins(16, 8, 16, 8);
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    Label1 = new QLabel(back);
    Label1->setObjectName(QStringLiteral("Label1"));
    left->addWidget(Label1);
    lst_Event = NewList(back, "lst_Event");
    left->addWidget(lst_Event, 1);
    auto* right = new QVBoxLayout;
    Label2 = new QLabel(back);
    Label2->setObjectName(QStringLiteral("Label2"));
    right->addWidget(Label2);
    Lst_Command = NewList(back, "Lst_Command");
    // Commands as a grid of three columns.
    Lst_Command->setViewMode(QListView::IconMode);
    Lst_Command->setFlow(QListView::LeftToRight);
    Lst_Command->setWrapping(true);
    Lst_Command->setResizeMode(QListView::Adjust);
    Lst_Command->setMovement(QListView::Static);
    Lst_Command->setGridSize(QSize(96, 72));
    right->addWidget(Lst_Command, 1);
    lists->addLayout(left, 1);
    lists->addLayout(right, 2);
    column->addLayout(lists, 1);
    Lab_Info = new QLabel(back);
    Lab_Info->setObjectName(QStringLiteral("Lab_Info"));
    Lab_Info->setWordWrap(true);
    column->addWidget(Lab_Info);
    // Both lists lead to the same sentence, which needs a current row in each. UpdateInfo
    // therefore has to cope with one list being filled while the other is still empty.
    connect(lst_Event, &QListWidget::currentRowChanged, this, [this] { UpdateInfo(); });
    connect(Lst_Command, &QListWidget::currentRowChanged, this, [this] { UpdateInfo(); });
    // A double click on a command confirms it.
    connect(Lst_Command, &QListWidget::itemDoubleClicked, this, [this] { SetModalResult(mrOk); });
    resize(490, 350);
    DoCreateInitia(TDialogButtonTypes(BtOk), TDialogShortKeyTypes(StReturn) | StEscape, false);
}

TFrm_InteractionSet::~TFrm_InteractionSet() = default;

void TFrm_InteractionSet::InitStringResource()
{
    SetTitle(MessageTexts[msgSelect]);
    Label1->setText(MessageTexts[msgInteractionHowToTrigger]);
    Label2->setText(MessageTexts[msgInteractionWantToDo]);
}

// Fills only the event list; commands wait for showEvent. With no source the list stays empty, so
// SelEventType gives an empty string and the selector stops there.
void TFrm_InteractionSet::SetCom(TWireComponent* ASourceCom, TWireComponent* ATargetCom)
{
    FSourceCom = ASourceCom;
    FTargetCom = ATargetCom;
    lst_Event->clear();
    FEvents.clear();
    if (!ASourceCom)
        return;
    ASourceCom->QueryInteractiveEventsSupported(FEvents, ATargetCom);
    for (const auto& e : FEvents) {
        auto* item = new QListWidgetItem(e->EventCaption, lst_Event);
        // The row shows the caption, but the event type in UserRole is what preselection and
        // SelEventType work with, so captions can be translated freely.
        item->setData(Qt::UserRole, e->EventType);
        item->setSizeHint(QSize(0, 30));
    }
}

TInteractiveCommand* TFrm_InteractionSet::CommandOf(QListWidgetItem* AItem) const
{
    if (!AItem || !FTargetCom)
        return nullptr;
    return FTargetCom->InteractiveCmdsSupported()->FindByName(AItem->data(Qt::UserRole).toString());
}

// Lists the supported commands that make sense for this pair of components. For colour and text
// commands it also writes the target's present value into ToValue of the supported command itself,
// so the offered default starts from what the component shows now. The type-specific tests only
// narrow the list; a command with no test is offered.
void TFrm_InteractionSet::FillCommands()
{
    Lst_Command->clear();
    if (!FTargetCom)
        return;
    TInteractiveCommandList* supported = FTargetCom->InteractiveCmdsSupported();
    for (const auto& cmd : supported->Items) {
        const QString& name = cmd->FCmdName;
        bool offered = true;
        if (name == QLatin1String("Popup State Change") || name == QLatin1String("Hover")) {
            // These two are left out when a component targets itself.
            offered = FSourceCom != FTargetCom;
        } else if (name == QLatin1String("Set Color")) {
            offered = FTargetCom->HasPublishedProperty(QStringLiteral("Color"));
            if (offered)
                cmd->SetValue(QStringLiteral("ToValue"), QVariant::fromValue<quint32>(FTargetCom->GetColor()));
        } else if (name == QLatin1String("Set Text Color")) {
            offered = FTargetCom->HasPublishedProperty(QStringLiteral("TextColor"));
            if (offered)
                cmd->SetValue(QStringLiteral("ToValue"), QVariant::fromValue<quint32>(quint32(
                                  FTargetCom->GetComponentPropValue(QStringLiteral("TextColor")).toLongLong())));
        } else if (name == QLatin1String("Set Text")) {
            auto* text = qobject_cast<TWireTextComponent*>(FTargetCom);
            // Needs a text component that publishes either text property, does not parse its text
            // and is not a LabelTextInput.
            offered = text
                && (text->HasPublishedProperty(QStringLiteral("Text"))
                    || text->HasPublishedProperty(QStringLiteral("MultilineText")))
                && !text->IsParseText() && text->TypeID() != QLatin1String("LabelTextInput");
            if (offered)
                cmd->SetValue(QStringLiteral("ToValue"), text->Text());
        }
        if (!offered)
            continue;
        auto* item = new QListWidgetItem(FindInteractiveCommand(name), Lst_Command);
        item->setData(Qt::UserRole, name);
        item->setTextAlignment(Qt::AlignCenter);
    }
}

// Chooses the starting rows from the most specific hint to the least. For events: the source's
// last used event, or atClick if it has none, then the one remembered for the target's type, then
// the first row. For commands: the last one confirmed on any target, then the last for this type,
// then the first row. For example, if "Set Text" was confirmed last and this target does not offer
// it, the command stored under the target's type is tried next.
void TFrm_InteractionSet::PreSelect()
{
    TWorkerData* worker = GetAppOption()->GetWorker();
    const auto rowOf = [](QListWidget* AList, const QString& AData) {
        // Empty data never matches, so a lookup that remembers nothing falls through to the next
        // choice.
        for (int i = 0; i < AList->count(); ++i)
            if (!AData.isEmpty() && AList->item(i)->data(Qt::UserRole).toString() == AData)
                return i;
        return -1;
    };
    const QString type = FTargetCom ? FTargetCom->TypeID() : QString();
    QString event = FSourceCom && FSourceCom->LastInteractiveRec.Event ? FSourceCom->LastInteractiveRec.Event->FEventType
                                                                      : QStringLiteral("atClick");
    int row = rowOf(lst_Event, event);
    if (row < 0)
        row = rowOf(lst_Event, worker->InteractiveEventType->Get(type));
    // An empty list keeps row -1, which means no current item.
    lst_Event->setCurrentRow(row < 0 && lst_Event->count() > 0 ? 0 : row);
    row = rowOf(Lst_Command, worker->InteractiveCmdName->Get(kDefaultKey));
    if (row < 0)
        row = rowOf(Lst_Command, worker->InteractiveCmdName->Get(type));
    Lst_Command->setCurrentRow(row < 0 && Lst_Command->count() > 0 ? 0 : row);
}

void TFrm_InteractionSet::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (!FTargetCom)
        return;
    // The order matters: PreSelect can only find rows that FillCommands has already added.
    // UpdateInfo runs at the end because currentRowChanged is not emitted when the row stays the
    // same.
    FillCommands();
    PreSelect();
    UpdateInfo();
}

void TFrm_InteractionSet::UpdateInfo()
{
    QListWidgetItem* event = lst_Event->currentItem();
    QListWidgetItem* command = Lst_Command->currentItem();
    if (!FTargetCom || !event || !command) {
        Lab_Info->clear();
        return;
    }
    // The sentence names the event, then the command, each in place of a "%s".
    QString info = MessageTexts[msgInteractionInputDlgInfo];
    for (const QString& part : {event->text(), command->text()}) {
        const int at = info.indexOf(QLatin1String("%s"));
        if (at >= 0)
            info.replace(at, 2, part);
    }
    Lab_Info->setText(info);
}

// Falls back to the first row when nothing is current, so the result is empty only for an empty
// list. SelCommandName follows the same rule.
QString TFrm_InteractionSet::SelEventType() const
{
    QListWidgetItem* item = lst_Event->currentItem() ? lst_Event->currentItem() : lst_Event->item(0);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString TFrm_InteractionSet::SelCommandName() const
{
    QListWidgetItem* item = Lst_Command->currentItem() ? Lst_Command->currentItem() : Lst_Command->item(0);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Only a confirmed choice is remembered, under the shared key and under the target's type, the two
// places PreSelect looks. Cancelling leaves both as they were.
void TFrm_InteractionSet::done(int AResult)
{
    if (AResult == mrOk && FTargetCom) {
        const QString name = SelCommandName();
        if (!name.isEmpty()) {
            TWorkerData* worker = GetAppOption()->GetWorker();
            worker->InteractiveCmdName->Push(kDefaultKey, name);
            worker->InteractiveCmdName->Push(FTargetCom->TypeID(), name);
        }
    }
    TFrm_Dialog::done(AResult);
}

// ---- selector ---------------------------------------------------------------------------

bool TInteractiveTargetComSelector::Done(TWireComponent* ASelCom, TInteractiveEntry* AEntry,
                                         const QString& ANewTargetID, const QString& AParamName,
                                         const QVariant& AValue, TInteractiveRecord& ResultRec)
{
    // Each return of false leaves ResultRec as the caller passed it.
    if (!ASelCom || !AEntry || !PageWorker || !PageWorker->GetRootGroup())
        return false;
    TWireComponent* target = PageWorker->GetRootGroup()->GetComByID(ANewTargetID, true);
    if (!target)
        return false;
    QString eventType, cmdName;
    int result = mrNone;
    {
        // The inner block destroys the dialog before the owner window is activated again, so both
        // selections are copied out first.
        TFrm_InteractionSet dialog(Owner);
        dialog.SetCom(ASelCom, target);
        result = dialog.exec();
        eventType = dialog.SelEventType();
        cmdName = dialog.SelCommandName();
    }
    if (Owner && Owner->isVisible())
        Owner->activateWindow();
    if (result != mrOk || cmdName.isEmpty() || eventType.isEmpty())
        return false;
    // The source or the target may have gone while the dialog was open.
    if (!PageWorker || !PageWorker->GetRootGroup() || !PageWorker->GetRootGroup()->GetComByID(ANewTargetID, true))
        return false;
    // The entry is looked up again after the dialog; a negative index means it no longer belongs
    // to the source.
    const int entryIndex = ASelCom->InteractiveEntries()->GetIndexByItem(AEntry);
    if (entryIndex < 0)
        return false;
    // Sent before the refusal check, so listeners learn the entry index even if the command is
    // then refused.
    emit EntryIndexChosen(entryIndex);
    const QString refusal = ASelCom->QueryCanSetAsInteractiveTarget(AEntry, eventType, target, cmdName);
    if (!refusal.isEmpty()) {
        TAlert::Ok(refusal);
        return false;
    }
    // Only a content panel reuses a command of the same name under the same event. For other
    // targets existing stays null and AddInteractiveCmd is called.
    TInteractiveTarget* existing = qobject_cast<TWireContentPanel*>(target) ? AEntry->FindTarget(eventType, target->ID())
                                                                            : nullptr;
    TInteractiveCommand* reused = existing ? existing->FCommandItems.FindByName(cmdName) : nullptr;
    if (reused) {
        // The record starts blank and Behaviour and Param are not filled on this path, so callers
        // must expect null there.
        ResultRec = TInteractiveRecord();
        ResultRec.EntryIndex = entryIndex;
        ResultRec.Event = AEntry->FData.GetEvent(eventType);
        ResultRec.Target = existing;
        ResultRec.Command = reused;
        existing->SetTargetCom(target);
    } else {
        ResultRec = ASelCom->AddInteractiveCmd(AEntry, eventType, target, cmdName, true);
    }
    if (AParamName.isEmpty())
        return true;
    TInteractiveCommandParam* param = ResultRec.Command ? ResultRec.Command->FParams.Find(AParamName) : nullptr;
    // By now the command has been found or added, and the exception does not undo that. Callers
    // must pass a parameter name that the chosen command has, or an empty name to set none.
    if (!param)
        throw Exception(QStringLiteral("TInteractiveTargetComSelector.Done - AValue miss, please check it."));
    param->Value = AValue;
    return true;
}

#include "moc_FormInteractionSet.cpp"
