/*
 * Builds, edits, copies, searches and stores a tree of interactions: an entry pairs an area with
 * events, an event holds behaviours, a behaviour holds targets, a target holds commands, and a
 * command holds named parameters. Each level owns the next through unique_ptr, so a raw pointer
 * handed out by a look-up or an add stays good while its list grows, but dies when that item is
 * erased or the list is cleared. Parameter values are written in two ways: SetValue announces a
 * change through the command's callbacks, while AssignParam and PutValue write silently. The
 * AssignTo chain makes deep copies level by level, and ExportXml and ImportXml walk the same
 * levels to and from XML.
 */
#include "editor/interaction/UWireInteractiveData.h"

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"

#include <stdexcept>

namespace {

// Thrown inside the reader when an entry cannot be read; never leaves ImportXml.
struct EntryReadError {};

// The AssignTo functions call this before they change anything, so a null destination ends in an
// exception with the source untouched.
void RaiseNil(const char* message)
{
    throw Exception(QString::fromLatin1(message));
}

// Shared by GetValue and doCreateCommandInit, so that the name given the fallback value is the
// same one that new commands are filled with.
const QString kDelay = QStringLiteral("Delay");

// Wraps a small number as a byte variant, not an int one; the type matters because ExportXml
// writes a varType worked out from the stored variant. The cast keeps only the low 8 bits, so
// defaults must lie in 0..255: 200 stays 200, but 300 would become 44.
QVariant U8(int v)
{
    return QVariant::fromValue<quint8>(quint8(v));
}

} // namespace

// ---- parameters and commands ----

void TInteractiveCommandParam::Assign(const TInteractiveCommandParam& source)
{
    ParamName = source.ParamName;
    Value = source.Value;
    Description = source.Description;
}

bool TInteractiveCmdParamList::HasParam(const QString& name) const
{
    return Find(name) != nullptr;
}

// Names are compared exactly and the first match wins. The result is null when there is no match,
// and it points into the list, which keeps ownership.
TInteractiveCommandParam* TInteractiveCmdParamList::Find(const QString& name) const
{
    for (const auto& p : Items)
        if (p->ParamName == name)
            return p.get();
    return nullptr;
}

// Appends without looking for an existing parameter of that name. A duplicate would be hidden from
// Find, which stops at the first, yet would still be copied and exported, so callers that need
// unique names call Find first, as PutValue does.
TInteractiveCommandParam* TInteractiveCmdParamList::Add(const QString& name, const QVariant& value,
                                                         const QString& description)
{
    auto p = std::make_unique<TInteractiveCommandParam>();
    p->ParamName = name;
    p->Value = value;
    p->Description = description;
    Items.push_back(std::move(p));
    return Items.back().get();
}

// Replaces the parameters with fresh copies, so the two commands share none. The component
// pointers, change callbacks and recovery values are not carried over. The source must be another
// object, because this command's parameters are cleared before the source's are read.
void TInteractiveCommand::Assign(const TInteractiveCommand& source)
{
    FIsChecked = source.FIsChecked;
    FCmdName = source.FCmdName;
    FDescrition = source.FDescrition;
    FParams.Items.clear();
    for (const auto& p : source.FParams.Items) {
        auto copy = std::make_unique<TInteractiveCommandParam>();
        copy->Assign(*p);
        FParams.Items.push_back(std::move(copy));
    }
}

QVariant TInteractiveCommand::GetValue(const QString& paramName) const
{
    if (const auto* p = FParams.Find(paramName))
        return p->Value;
    // A command stored without a delay reads as 0, so callers get a number; any other absent
    // parameter gives an invalid variant.
    if (paramName == kDelay)
        return 0;
    return QVariant();
}

// Changes an existing parameter and reports it; a name the command does not have is ignored, not
// added. Use PutValue to add one.
void TInteractiveCommand::SetValue(const QString& paramName, const QVariant& value)
{
    TInteractiveCommandParam* p = FParams.Find(paramName);
    // Compared by value: a frame writes "200" where 200 is stored, and that is no change
    // (nor an undo step).
    if (!p || UndoValuesEqual(p->Value, value))
        return;
    // Runs while the old value is still stored, so the receiver can capture the state before the
    // change. It must not remove this parameter, since p is used again afterwards.
    if (FOnValueChangeBefore)
        FOnValueChangeBefore(this);
    // Copied before the overwrite because the second callback receives both the new and the old
    // value.
    const QVariant old = p->Value;
    p->Value = value;
    if (FOnValueChange)
        FOnValueChange(paramName, value, old);
}

// Adds the parameter when it is absent and calls neither callback, so listeners learn nothing of
// this write.
void TInteractiveCommand::PutValue(const QString& paramName, const QVariant& value)
{
    if (TInteractiveCommandParam* p = FParams.Find(paramName))
        p->Value = value;
    else
        FParams.Add(paramName, value);
}

void TInteractiveCommand::ValueFromCurrent(bool flag)
{
    SetValue(QStringLiteral("ValueFromCurrent"), flag);
}

// Each of the four goes through SetValue, so one call can raise up to four separate change
// notices, and none for values that are already equal or parameters the command lacks.
void TInteractiveCommand::SetAni(int interpolation, int durationMs, bool loop, bool autoReverse)
{
    SetValue(QStringLiteral("AniInterpolation"), interpolation);
    SetValue(QStringLiteral("AniDuration"), durationMs);
    SetValue(QStringLiteral("AniAutoReverse"), autoReverse);
    SetValue(QStringLiteral("AniLoop"), loop);
}

// Returns the value of the first pair with this key, or an invalid variant when none was recorded.
QVariant TInteractiveCommand::GetRecoveryValue(const QString& key) const
{
    for (const auto& kv : RecoveryValueArray)
        if (kv.first == key)
            return kv.second;
    return QVariant();
}

// Where two commands share a name, only the first is ever returned; SetCmdParamValue is the
// function that reaches them all.
TInteractiveCommand* TInteractiveCommandList::FindByName(const QString& cmdName) const
{
    for (const auto& c : Items)
        if (c->FCmdName == cmdName)
            return c.get();
    return nullptr;
}

TInteractiveCommand* TInteractiveCommandList::Append(std::unique_ptr<TInteractiveCommand> cmd)
{
    Items.push_back(std::move(cmd));
    return Items.back().get();
}

// Creates the command and the parameter as needed, then writes the value without callbacks. The
// description is used only when the command is created here; an existing command keeps its own.
void TInteractiveCommandList::AssignParam(const QString& cmdName, const QString& paramName,
                                          const QString& cmdDescription, const QVariant& value)
{
    // An empty parameter name stands for the parameter named after the command itself.
    // GetCmdParamValue and SetCmdParamValue apply the same rule, so a value written this way is
    // found again.
    const QString param = paramName.isEmpty() ? cmdName : paramName;
    TInteractiveCommand* cmd = FindByName(cmdName);
    if (!cmd) {
        cmd = Append(std::make_unique<TInteractiveCommand>(cmdName));
        cmd->FDescrition = cmdDescription;
    }
    TInteractiveCommandParam* p = cmd->FParams.Find(param);
    // Added with an empty variant first, so that new and existing parameters share the one
    // assignment below.
    if (!p)
        p = cmd->FParams.Add(param, QVariant());
    p->Value = value;
}

// A missing command gives an invalid variant even for "Delay"; the fallback of 0 applies only once
// the command exists.
QVariant TInteractiveCommandList::GetCmdParamValue(const QString& cmdName, const QString& paramName) const
{
    const TInteractiveCommand* cmd = FindByName(cmdName);
    if (!cmd)
        return QVariant();
    return cmd->GetValue(paramName.isEmpty() ? cmdName : paramName);
}

// Writes to each command with this name, not just the first, and through SetValue, so callbacks
// fire and commands without the parameter are skipped.
void TInteractiveCommandList::SetCmdParamValue(const QString& cmdName, const QString& paramName,
                                               const QVariant& value)
{
    const QString param = paramName.isEmpty() ? cmdName : paramName;
    for (const auto& c : Items)
        if (c->FCmdName == cmdName)
            c->SetValue(param, value);
}

// Removes the first match only and returns at once, because erasing invalidates the iterator.
// Pointers to the removed command are dead afterwards.
bool TInteractiveCommandList::RemoveCmd(const QString& cmdName)
{
    for (auto it = Items.begin(); it != Items.end(); ++it)
        if ((*it)->FCmdName == cmdName) {
            Items.erase(it);
            return true;
        }
    return false;
}

// Gives a command the six parameters common to all the Init functions, creating the command on the
// first call. On a command that already exists it resets these six and leaves its other parameters
// alone.
void TInteractiveCommandList::doCreateCommandInit(const QString& cmdName)
{
    AssignParam(cmdName, QStringLiteral("AniInterpolation"), QString(), U8(1));
    AssignParam(cmdName, QStringLiteral("AniDuration"), QString(), U8(200));
    AssignParam(cmdName, QStringLiteral("AniAutoReverse"), QString(), false);
    AssignParam(cmdName, QStringLiteral("AniLoop"), QString(), false);
    AssignParam(cmdName, QStringLiteral("AniInterpolationTypeOut"), QString(), false);
    AssignParam(cmdName, kDelay, QString(), U8(0));
}

namespace {
// The name is a plain literal that InitCommand converts with fromLatin1, which keeps the tables
// below short.
struct DefaultParam {
    const char* name;
    QVariant value;
};

// The common parameters go in first so that a command's own list can override them. For "Set
// Color", "AniInterpolation" is first stored as 1 and then overwritten with 0; AssignParam finds
// the existing parameter, so no duplicate arises.
void InitCommand(TInteractiveCommandList& list, const QString& cmdName, std::initializer_list<DefaultParam> params)
{
    list.doCreateCommandInit(cmdName);
    for (const auto& p : params)
        list.AssignParam(cmdName, QString::fromLatin1(p.name), QString(), p.value);
}
} // namespace

// The visibility choice is stored as the enumeration's ordinal in a byte, so reordering that
// enumeration would change the meaning of stored values.
void TInteractiveCommandList::InitVisibilityCmd()
{
    InitCommand(*this, QStringLiteral("Change Visibility"),
                {{"ValueFromCurrent", true}, {"ForceFromInitValue", false}, {"ForceSetVisible", false},
                 {"Value", U8(int(TCommandVisibility::vbToggle))}, {"TerminateLoopByClick", true}});
}

// None of the 11 names here repeats a common one, so a new "Move" ends up with 17 parameters: 6
// common and 11 of its own.
void TInteractiveCommandList::InitMoveCmd()
{
    InitCommand(*this, QStringLiteral("Move"),
                {{"MoveMode", U8(0)}, {"ValueFromCurrent", true}, {"FromX", U8(0)}, {"FromY", U8(0)},
                 {"ToX", U8(0)}, {"ToY", U8(0)}, {"ByX", U8(200)}, {"ByY", U8(0)},
                 {"TerminateLoopByClick", true}, {"MovePlaceVert", U8(3)}, {"MovePlaceHori", U8(1)}});
}

void TInteractiveCommandList::InitResizeCmd()
{
    InitCommand(*this, QStringLiteral("Resize"),
                {{"ValueFromCurrent", true}, {"ResizeDirection", U8(0)}, {"ValueMode", U8(0)},
                 {"FromWidth", U8(0)}, {"FromHeight", U8(0)}, {"ToWidth", U8(0)}, {"ToHeight", U8(0)},
                 {"ToX", U8(0)}, {"ToY", U8(0)}, {"TerminateLoopByClick", true}});
}

void TInteractiveCommandList::InitRotateCmd()
{
    InitCommand(*this, QStringLiteral("Rotate"),
                {{"ValueFromCurrent", true}, {"RotateDirection", U8(0)}, {"ValueMode", U8(0)},
                 {"CenterMode", U8(4)}, {"FromAngle", U8(0)}, {"ToAngle", U8(90)}, {"RotateCenterX", U8(0)},
                 {"RotateCenterY", U8(0)}, {"TerminateLoopByClick", true}});
}

void TInteractiveCommandList::InitScaleCmd()
{
    InitCommand(*this, QStringLiteral("Scale"),
                {{"ValueFromCurrent", true}, {"ScaleDirection", U8(0)}, {"ValueMode", U8(0)},
                 {"FromScaleX", U8(1)}, {"FromScaleY", U8(1)}, {"ToScaleX", U8(1)}, {"ToScaleY", U8(1)},
                 {"ToX", U8(0)}, {"ToY", U8(0)}, {"TerminateLoopByClick", true}});
}

// Both ends start at the given colour, so the command changes nothing until one of them is edited.
// The colour is kept as a full 32-bit value; U8 would cut it to its lowest byte.
void TInteractiveCommandList::InitSetColorCmd(quint32 colour)
{
    InitCommand(*this, QStringLiteral("Set Color"),
                {{"FromValue", QVariant::fromValue<quint32>(colour)},
                 {"ToValue", QVariant::fromValue<quint32>(colour)}, {"AniInterpolation", U8(0)}});
}

void TInteractiveCommandList::InitSetTextColorCmd(quint32 colour)
{
    InitCommand(*this, QStringLiteral("Set Text Color"),
                {{"FromValue", QVariant::fromValue<quint32>(colour)},
                 {"ToValue", QVariant::fromValue<quint32>(colour)}, {"AniInterpolation", U8(0)}});
}

// As with the colours, start and end begin equal, here as text variants, and the common
// "AniInterpolation" of 1 is replaced by 0.
void TInteractiveCommandList::InitSetTextCmd(const QString& text)
{
    InitCommand(*this, QStringLiteral("Set Text"),
                {{"FromValue", text}, {"ToValue", text}, {"AniInterpolation", U8(0)}});
}

// Returns a shared prototype of a command, to be read and not changed. The list is built once, at
// the first call, and lives until the program ends, so the pointer may be kept. The result is null
// for names outside the five built here; the colour and text commands are absent because their
// defaults depend on an argument.
const TInteractiveCommand* StandardCommandDefaults(const QString& cmdName)
{
    static const TInteractiveCommandList list = [] {
        TInteractiveCommandList l;
        l.InitVisibilityCmd();
        l.InitMoveCmd();
        l.InitResizeCmd();
        l.InitRotateCmd();
        l.InitScaleCmd();
        return l;
    }();
    return list.FindByName(cmdName);
}

// ---- targets, behaviours, events ----

void TInteractiveTarget::AssignTo(TInteractiveTarget* dest) const
{
    if (!dest)
        RaiseNil("TInteractiveTarget is nil");
    dest->FCommandItems.Items.clear();
    dest->FTargetID = FTargetID;
    dest->FIsChecked = FIsChecked;
    dest->FExecMode = FExecMode;
    dest->FIsAutoRecovery = FIsAutoRecovery;
    for (const auto& c : FCommandItems.Items) {
        auto copy = std::make_unique<TInteractiveCommand>();
        copy->Assign(*c);
        dest->FCommandItems.Append(std::move(copy));
    }
}

void TInteractiveTarget::AssignParam(const QString& cmdName, const QString& paramName,
                                     const QString& cmdDescription, const QVariant& value)
{
    FCommandItems.AssignParam(cmdName, paramName, cmdDescription, value);
}

// Hands the component on to the commands present now. A command appended later does not receive
// it, so call this again after adding commands; the two setters below work the same way.
void TInteractiveTarget::SetTargetCom(TWireComponent* com)
{
    FTargetCom = com;
    for (const auto& c : FCommandItems.Items)
        c->FTargetCom = com;
}

void TInteractiveTarget::SetSourceCom(TWireComponent* com)
{
    FSourceCom = com;
    for (const auto& c : FCommandItems.Items)
        c->FSourceCom = com;
}

void TInteractiveTarget::SetRootSourceCom(TWireComponent* com)
{
    FRootSourceCom = com;
    for (const auto& c : FCommandItems.Items)
        c->FRootSourceCom = com;
}

void TInteractiveBehaviour::AssignTo(TInteractiveBehaviour* dest) const
{
    if (!dest)
        RaiseNil("TInteractiveBehaviour is nil");
    dest->FTargetItems.clear();
    dest->FTitle = FTitle;
    dest->FIsChecked = FIsChecked;
    dest->FIsWait = FIsWait;
    dest->FExecMode = FExecMode;
    for (const auto& t : FTargetItems) {
        auto copy = std::make_unique<TInteractiveTarget>();
        t->AssignTo(copy.get());
        // The copy must point at its new owner; with the source's master it would refer to another
        // tree, which may be destroyed first.
        copy->FMaster = dest;
        dest->FTargetItems.push_back(std::move(copy));
    }
}

// Removes all targets with this ID and may leave the behaviour empty; the event's function of the
// same name then drops the empty behaviour.
void TInteractiveBehaviour::RemoveTargetByID(const QString& targetID)
{
    std::erase_if(FTargetItems, [&](const auto& t) { return t->FTargetID == targetID; });
}

bool TInteractiveBehaviour::ReplaceTarget(const QString& oldID, const QString& newID)
{
    for (const auto& t : FTargetItems)
        if (t->FTargetID == oldID)
            t->FTargetID = newID;
    return true;
}

// A new event starts with one empty behaviour, so a target can be added straight away. Code that
// rebuilds the list, such as AssignTo and ReadEvent, must clear it first or this extra behaviour
// would stay in front.
TInteractiveEvent::TInteractiveEvent()
{
    FBehaviourItems.push_back(std::make_unique<TInteractiveBehaviour>());
}

void TInteractiveEvent::AssignTo(TInteractiveEvent* dest) const
{
    if (!dest)
        RaiseNil("TInteractiveEvent is nil");
    // This also removes the behaviour that the constructor put into a freshly made copy.
    dest->FBehaviourItems.clear();
    dest->FEventType = FEventType;
    dest->FIsChecked = FIsChecked;
    for (const auto& b : FBehaviourItems) {
        auto copy = std::make_unique<TInteractiveBehaviour>();
        b->AssignTo(copy.get());
        // Moving the unique_ptr does not move the behaviour itself, so the FMaster pointers set
        // while copying its targets stay valid.
        dest->FBehaviourItems.push_back(std::move(copy));
    }
}

void TInteractiveEvent::RemoveTargetByID(const QString& targetID)
{
    for (const auto& b : FBehaviourItems)
        b->RemoveTargetByID(targetID);
    // Drops each behaviour that has no targets, including one that was already empty before this
    // call.
    std::erase_if(FBehaviourItems, [](const auto& b) { return b->FTargetItems.empty(); });
}

TInteractiveEvent* TInteractiveEventList::Find(const QString& eventType) const
{
    for (const auto& e : Items)
        if (e->FEventType == eventType)
            return e.get();
    return nullptr;
}

// Searches all behaviours of all events of this type and keeps going after a hit, so where the ID
// occurs more than once the last target is returned, unlike the other look-ups here.
TInteractiveTarget* TInteractiveEventList::FindTarget(const QString& eventType, const QString& targetID) const
{
    TInteractiveTarget* found = nullptr;
    for (const auto& e : Items) {
        if (e->FEventType != eventType)
            continue;
        for (const auto& b : e->FBehaviourItems)
            for (const auto& t : b->FTargetItems)
                if (t->FTargetID == targetID)
                    found = t.get();
    }
    return found;
}

// The checked flags play no part: a command counts even when it, its target or its event is
// unchecked.
bool TInteractiveEventList::ExistTargetCmdName(const QString& eventType, const QString& cmdName) const
{
    for (const auto& e : Items) {
        if (e->FEventType != eventType)
            continue;
        for (const auto& b : e->FBehaviourItems)
            for (const auto& t : b->FTargetItems)
                if (t->FCommandItems.FindByName(cmdName))
                    return true;
    }
    return false;
}

void TInteractiveData::AssignTo(TInteractiveData* dest) const
{
    if (!dest)
        RaiseNil("TInteractiveData is nil");
    dest->FEventItems.Items.clear();
    dest->FTitle = FTitle;
    for (const auto& e : FEventItems.Items) {
        auto copy = std::make_unique<TInteractiveEvent>();
        e->AssignTo(copy.get());
        dest->FEventItems.Items.push_back(std::move(copy));
    }
}

// ---- entries ----

bool TInteractiveEntry::IsValidEntry() const
{
    return !FData.FEventItems.Items.empty() && !FArea.IsZero();
}

// Finds or creates the event, its first behaviour and the target, and returns all three in the
// result. Calling it twice with the same type and ID gives the same target, not a second one. The
// pointers in the result belong to this entry.
void TInteractiveEntry::CreateNewTarget(const QString& eventType, const QString& targetID,
                                        TInteractiveRecord& result, bool isSetChecked)
{
    // Checked before anything is created, so a refused call leaves no empty event behind.
    if (targetID.isEmpty())
        throw Exception(QStringLiteral("TargetID can not be a null string."));
    TInteractiveEvent* event = FData.FEventItems.Find(eventType);
    if (!event) {
        auto created = std::make_unique<TInteractiveEvent>();
        created->FEventType = eventType;
        // Taken before the move, after which the unique_ptr is null; the event keeps its address
        // inside the list.
        event = created.get();
        FData.FEventItems.Items.push_back(std::move(created));
    }
    if (event->FBehaviourItems.empty())
        event->FBehaviourItems.push_back(std::make_unique<TInteractiveBehaviour>());
    TInteractiveBehaviour* behaviour = event->FBehaviourItems.front().get();
    // The flag only ever switches the event and behaviour on; false leaves them as they are. A
    // target that already exists keeps its own flag, since the value is applied to new targets
    // alone.
    if (isSetChecked) {
        event->FIsChecked = true;
        behaviour->FIsChecked = true;
    }
    TInteractiveTarget* target = FData.FEventItems.FindTarget(eventType, targetID);
    if (!target) {
        auto created = std::make_unique<TInteractiveTarget>();
        created->FMaster = behaviour;
        created->FIsChecked = isSetChecked;
        created->FTargetID = targetID;
        target = created.get();
        behaviour->FTargetItems.push_back(std::move(created));
    }
    result.Clear();
    result.Event = event;
    result.Behaviour = behaviour;
    result.Target = target;
}

// Works upwards: targets go first, then behaviours left without targets, then events left without
// behaviours. Removing the only target of the only event therefore leaves the entry without
// events, and IsValidEntry turns false.
void TInteractiveEntry::RemoveTargetByID(const QString& targetID)
{
    auto& events = FData.FEventItems.Items;
    for (const auto& e : events)
        e->RemoveTargetByID(targetID);
    std::erase_if(events, [](const auto& e) { return e->FBehaviourItems.empty(); });
}

bool TInteractiveEntry::RemoveInteractiveCmd(const QString& eventType, const QString& targetComID,
                                             const QString& cmdName)
{
    TInteractiveTarget* target = FindTarget(eventType, targetComID);
    return target && target->FCommandItems.RemoveCmd(cmdName);
}

// Does nothing when the target or the command is missing. The write goes through SetValue, so the
// parameter must already exist, and an actual change is announced.
void TInteractiveEntry::EditInteractiveCmdParam(const QString& eventType, const QString& targetComID,
                                                const QVariant& value, const QString& paramName,
                                                const QString& cmdName)
{
    TInteractiveTarget* target = FindTarget(eventType, targetComID);
    if (!target)
        return;
    if (TInteractiveCommand* cmd = target->FCommandItems.FindByName(cmdName))
        cmd->SetValue(paramName, value);
}

TInteractiveEntry* TInteractiveEntries::Add(std::unique_ptr<TInteractiveEntry> entry)
{
    FItems.push_back(std::move(entry));
    return FItems.back().get();
}

// Where areas overlap, the entry earlier in the list wins, so the order of the entries matters.
TInteractiveEntry* TInteractiveEntries::GetEntryByMousePoint(const QPointF& p) const
{
    for (const auto& e : FItems)
        if (e->IsValidEntry() && e->ContainsPoint(p))
            return e.get();
    return nullptr;
}

// Compares addresses, not contents; a copy of an entry, or one not in this list, gives -1.
int TInteractiveEntries::GetIndexByItem(const TInteractiveEntry* entry) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == entry)
            return int(i);
    return -1;
}

bool TInteractiveEntries::HasAvailableEntry() const
{
    for (const auto& e : FItems)
        if (e->IsValidEntry())
            return true;
    return false;
}

// Matches the resolved component pointer, not the target ID, so targets must have been given their
// component through SetTargetCom before this is asked.
bool TInteractiveEntries::HasTerminateCmd(const TWireComponent* targetCom) const
{
    for (const auto& entry : FItems)
        for (const auto& e : entry->FData.FEventItems.Items)
            for (const auto& b : e->FBehaviourItems)
                for (const auto& t : b->FTargetItems)
                    if (t->FTargetCom == targetCom && t->FCommandItems.FindByName(QStringLiteral("Terminate")))
                        return true;
    return false;
}

// ---- XML ----

using X = TInteractiveText;

void TInteractiveEntries::ExportXml(pugi::xml_node node, const QString& comID) const
{
    // Old children are removed first, so exporting twice into the same node replaces the entries
    // instead of doubling them.
    X::EmptyNode(node);
    for (const auto& entry : FItems) {
        pugi::xml_node en = node.append_child("entry");
        // Titles and descriptions are URL-encoded here and decoded again on reading, while IDs,
        // names and event types are written as they are. Both sides must change together.
        X::SetAttr(en, "title", X::UrlEncode(entry->FTitle));
        entry->FArea.WriteXml(en.append_child("area"));
        pugi::xml_node events = en.append_child("events");
        X::SetAttr(events, "title", X::UrlEncode(entry->FData.FTitle));
        for (const auto& ev : entry->FData.FEventItems.Items) {
            // An event without behaviours is not written, which matches ImportXml, where such an
            // event is dropped.
            if (ev->FBehaviourItems.empty())
                continue;
            pugi::xml_node evn = events.append_child("event");
            X::SetAttr(evn, "eventType", ev->FEventType);
            X::SetAttr(evn, "isChecked", X::BoolText(ev->FIsChecked));
            for (const auto& b : ev->FBehaviourItems) {
                pugi::xml_node bn = evn.append_child("behaviour");
                X::SetAttr(bn, "title", X::UrlEncode(b->FTitle));
                X::SetAttr(bn, "isChecked", X::BoolText(b->FIsChecked));
                X::SetAttr(bn, "isWait", X::BoolText(b->FIsWait));
                X::SetAttr(bn, "isLoop", X::BoolText(b->FIsLoop));
                X::SetAttr(bn, "execMode", WireEnumName(b->FExecMode));
                for (const auto& t : b->FTargetItems) {
                    pugi::xml_node tn = bn.append_child("target");
                    X::SetAttr(tn, "targetID", t->FTargetID);
                    // Marks targets that point at the component being exported, so that a reader
                    // can tell a reference to itself from one to another component.
                    if (t->FTargetID == comID)
                        X::SetAttr(tn, "IsNeedReplaceAsSelfID", QStringLiteral("True"));
                    X::SetAttr(tn, "isChecked", X::BoolText(t->FIsChecked));
                    X::SetAttr(tn, "isAutoRecovery", X::BoolText(t->FIsAutoRecovery));
                    X::SetAttr(tn, "isLoop", X::BoolText(t->FIsLoop));
                    X::SetAttr(tn, "execMode", WireEnumName(t->FExecMode));
                    for (const auto& c : t->FCommandItems.Items) {
                        pugi::xml_node cn = tn.append_child("command");
                        X::SetAttr(cn, "name", c->FCmdName);
                        X::SetAttr(cn, "isChecked", X::BoolText(c->FIsChecked));
                        // The attribute's spelling is part of the stored format: ReadEvent looks
                        // for the same text, and changing one side alone would lose the
                        // descriptions.
                        X::SetAttr(cn, "descrition", X::UrlEncode(c->FDescrition));
                        for (const auto& p : c->FParams.Items) {
                            pugi::xml_node pn = cn.append_child("param");
                            X::SetAttr(pn, "name", p->ParamName);
                            X::SetAttr(pn, "value", X::VariantText(p->Value));
                            // The type number is stored beside the text because the text alone
                            // cannot tell a number from a string; the reader needs it to rebuild
                            // the variant.
                            X::SetAttr(pn, "varType", QString::number(X::VarTypeOf(p->Value)));
                            X::SetAttr(pn, "description", X::UrlEncode(p->Description));
                        }
                    }
                }
            }
        }
    }
}

namespace {

// Builds one event from its node. Child elements are taken by depth, whatever their tag names, and
// comments or text between them are skipped. A bad parameter value throws, and the unique_ptrs
// then free the half-built event.
std::unique_ptr<TInteractiveEvent> ReadEvent(const pugi::xml_node& evn)
{
    auto ev = std::make_unique<TInteractiveEvent>();
    const QString type = X::Attr(evn, "eventType");
    // A missing or empty type is read as a click event.
    ev->FEventType = type.isEmpty() ? QStringLiteral("atClick") : type;
    ev->FIsChecked = X::AttrBool(evn, "isChecked");
    // Removes the constructor's empty behaviour, so that the event holds just what the node lists
    // and ImportXml can recognise an event without behaviours.
    ev->FBehaviourItems.clear();
    for (pugi::xml_node bn = evn.first_child(); bn; bn = bn.next_sibling()) {
        if (bn.type() != pugi::node_element)
            continue;
        auto b = std::make_unique<TInteractiveBehaviour>();
        b->FTitle = X::UrlDecode(X::Attr(bn, "title"));
        b->FIsChecked = X::AttrBool(bn, "isChecked");
        b->FIsWait = X::AttrBool(bn, "isWait");
        b->FIsLoop = X::AttrBool(bn, "isLoop");
        b->FExecMode = InteractiveEnumFromText<TInteractiveExecuteMode>(bn.attribute("execMode").value());
        for (pugi::xml_node tn = bn.first_child(); tn; tn = tn.next_sibling()) {
            if (tn.type() != pugi::node_element)
                continue;
            auto t = std::make_unique<TInteractiveTarget>();
            t->FTargetID = X::Attr(tn, "targetID");
            t->FIsChecked = X::AttrBool(tn, "isChecked");
            t->FIsAutoRecovery = X::AttrBool(tn, "isAutoRecovery");
            t->FIsLoop = X::AttrBool(tn, "isLoop");
            t->FExecMode = InteractiveEnumFromText<TInteractiveExecuteMode>(tn.attribute("execMode").value());
            for (pugi::xml_node cn = tn.first_child(); cn; cn = cn.next_sibling()) {
                if (cn.type() != pugi::node_element)
                    continue;
                auto c = std::make_unique<TInteractiveCommand>(X::Attr(cn, "name"));
                c->FIsChecked = X::AttrBool(cn, "isChecked");
                c->FDescrition = X::UrlDecode(X::Attr(cn, "descrition"));
                for (pugi::xml_node pn = cn.first_child(); pn; pn = pn.next_sibling()) {
                    if (pn.type() != pugi::node_element)
                        continue;
                    bool ok = true;
                    const int varType = X::AttrInt(pn, "varType");
                    const QVariant value = X::AttrVariant(pn, "value", varType, &ok);
                    // Giving up here discards the whole entry, not just this parameter, so no
                    // command is loaded with a value missing.
                    if (!ok)
                        throw EntryReadError();
                    c->FParams.Add(X::Attr(pn, "name"), value, X::UrlDecode(X::Attr(pn, "description")));
                }
                t->FCommandItems.Append(std::move(c));
            }
            // Must come before b is moved into the event, which leaves b null; the behaviour's
            // address is unaffected by that move.
            t->FMaster = b.get();
            b->FTargetItems.push_back(std::move(t));
        }
        ev->FBehaviourItems.push_back(std::move(b));
    }
    return ev;
}

} // namespace

// Replaces the present entries, so entry pointers obtained earlier are invalid after this call.
// Entries without events or without an area are still kept, which preserves them for the next
// export.
void TInteractiveEntries::ImportXml(const pugi::xml_node& node, const QString& /*comID*/)
{
    FItems.clear();
    for (pugi::xml_node en = node.first_child(); en; en = en.next_sibling()) {
        if (en.type() != pugi::node_element)
            continue;
        auto entry = std::make_unique<TInteractiveEntry>();
        entry->FTitle = X::UrlDecode(X::Attr(en, "title"));
        if (pugi::xml_node area = en.child("area"))
            entry->FArea.ReadXml(area);
        // Only the reader's own error is caught here; any other exception leaves the function with
        // the entries read so far already in the list.
        try {
            if (pugi::xml_node events = en.child("events")) {
                entry->FData.FTitle = X::UrlDecode(X::Attr(events, "title"));
                for (pugi::xml_node evn = events.first_child(); evn; evn = evn.next_sibling()) {
                    if (evn.type() != pugi::node_element)
                        continue;
                    auto ev = ReadEvent(evn);
                    if (!ev->FBehaviourItems.empty())
                        entry->FData.FEventItems.Items.push_back(std::move(ev));
                }
            }
        } catch (const EntryReadError&) {
            // An entry with a parameter value that does not read is left out; the others load.
            TLogger::GetInstance()->Debug(QStringLiteral("TInteractiveEntries.ImportXml: an entry with an unreadable parameter value is left out"));
            continue;
        }
        // Reached only when the entry was read completely, because the handler above continues
        // with the next node.
        FItems.push_back(std::move(entry));
    }
}
