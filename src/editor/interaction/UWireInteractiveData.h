#pragma once
// A component's interactions: entry (hot area) > events > behaviours > targets > commands >
// parameters, with their queries, edits, deep copies and the "interactiveData" element.
#include "PCommon/Consts/UWireInteractiveTypes.h"

#include <QPointF>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TWireComponent;
class TInteractiveBehaviour;

class TInteractiveCommandParam {
public:
    QString ParamName;
    QVariant Value;
    QString Description;
    void Assign(const TInteractiveCommandParam& source);
};

class TInteractiveCmdParamList {
public:
    std::vector<std::unique_ptr<TInteractiveCommandParam>> Items;
    bool HasParam(const QString& name) const;
    TInteractiveCommandParam* Find(const QString& name) const;
    TInteractiveCommandParam* Add(const QString& name, const QVariant& value, const QString& description = {});
};

class TInteractiveCommand {
public:
    TInteractiveCommand() = default;
    explicit TInteractiveCommand(const QString& name) : FCmdName(name) {}

    QString FCmdName;
    bool FIsChecked = false;
    QString FDescrition;
    TInteractiveCmdParamList FParams;
    std::function<void(TInteractiveCommand*)> FOnValueChangeBefore;
    std::function<void(const QString& paramName, const QVariant& newValue, const QVariant& oldValue)> FOnValueChange;

    // Run-time fields, never stored.
    TWireComponent* FSourceCom = nullptr;
    TWireComponent* FTargetCom = nullptr;
    TWireComponent* FRootSourceCom = nullptr;
    int FUsedDelay = 0;
    std::vector<std::pair<QString, QVariant>> RecoveryValueArray;

    // Copies checked flag, name, description and every parameter.
    void Assign(const TInteractiveCommand& source);
    // The first parameter of that name; 0 for a missing "Delay", null for any other name.
    QVariant GetValue(const QString& paramName) const;
    // Changes an existing parameter only, and only when the value differs.
    void SetValue(const QString& paramName, const QVariant& value);
    // Sets the parameter, adding it when the command has none of that name.
    void PutValue(const QString& paramName, const QVariant& value);
    void ValueFromCurrent(bool flag);
    void SetAni(int interpolation, int durationMs, bool loop, bool autoReverse);
    QVariant GetRecoveryValue(const QString& key) const;
    void SetTargetCom(TWireComponent* com) { FTargetCom = com; }
};

class TInteractiveCommandList {
public:
    std::vector<std::unique_ptr<TInteractiveCommand>> Items;

    int Count() const { return int(Items.size()); }
    TInteractiveCommand* FindByName(const QString& cmdName) const;
    // Finds or appends the command and its parameter and stores the value; an empty parameter
    // name stands for the command's own name.
    void AssignParam(const QString& cmdName, const QString& paramName, const QString& cmdDescription,
                     const QVariant& value);
    QVariant GetCmdParamValue(const QString& cmdName, const QString& paramName) const;
    void SetCmdParamValue(const QString& cmdName, const QString& paramName, const QVariant& value);
    bool RemoveCmd(const QString& cmdName);
    TInteractiveCommand* Append(std::unique_ptr<TInteractiveCommand> cmd);

    // The supported-command defaults that component kinds offer.
    void doCreateCommandInit(const QString& cmdName);
    void InitVisibilityCmd();
    void InitMoveCmd();
    void InitResizeCmd();
    void InitRotateCmd();
    void InitScaleCmd();
    void InitSetColorCmd(quint32 colour);
    void InitSetTextColorCmd(quint32 colour);
    void InitSetTextCmd(const QString& text);
};

// The built-in defaults of the move, resize, rotate, scale and visibility commands (what
// kinds offer for them), or none for another name.
const TInteractiveCommand* StandardCommandDefaults(const QString& cmdName);

class TInteractiveTarget {
public:
    QString FTargetID;
    bool FIsChecked = false;
    TInteractiveCommandList FCommandItems;
    TInteractiveBehaviour* FMaster = nullptr;
    TInteractiveExecuteMode FExecMode = TInteractiveExecuteMode::emSequence;
    bool FIsLoop = false;
    bool FIsAutoRecovery = false;

    // Run-time fields, never stored.
    TWireComponent* FTargetCom = nullptr;
    TWireComponent* FSourceCom = nullptr;
    TWireComponent* FRootSourceCom = nullptr;
    bool FShouldRecovery = false;

    // Deep copy without the loop flag and the run-time fields; raises for a null destination.
    void AssignTo(TInteractiveTarget* dest) const;
    void AssignParam(const QString& cmdName, const QString& paramName, const QString& cmdDescription,
                     const QVariant& value);
    void SetTargetCom(TWireComponent* com);
    void SetSourceCom(TWireComponent* com);
    void SetRootSourceCom(TWireComponent* com);
};

class TInteractiveBehaviour {
public:
    std::vector<std::unique_ptr<TInteractiveTarget>> FTargetItems;
    QString FTitle;
    bool FIsChecked = false;
    bool FIsWait = false;
    TInteractiveExecuteMode FExecMode = TInteractiveExecuteMode::emParallel;
    bool FIsLoop = false;

    void AssignTo(TInteractiveBehaviour* dest) const;
    void RemoveTargetByID(const QString& targetID);
    bool ReplaceTarget(const QString& oldID, const QString& newID);
};

class TInteractiveEvent {
public:
    // A new event holds one new behaviour.
    TInteractiveEvent();
    QString FEventType;
    bool FIsChecked = false;
    std::vector<std::unique_ptr<TInteractiveBehaviour>> FBehaviourItems;

    void AssignTo(TInteractiveEvent* dest) const;
    // Removes the target from every behaviour; behaviours left without targets go too.
    void RemoveTargetByID(const QString& targetID);
};

class TInteractiveEventList {
public:
    std::vector<std::unique_ptr<TInteractiveEvent>> Items;

    TInteractiveEvent* Find(const QString& eventType) const;
    // The last target under events of that type with that ID, or null.
    TInteractiveTarget* FindTarget(const QString& eventType, const QString& targetID) const;
    bool ExistTargetCmdName(const QString& eventType, const QString& cmdName) const;
};

class TInteractiveData {
public:
    TInteractiveEventList FEventItems;
    QString FTitle;

    void AssignTo(TInteractiveData* dest) const;
    TInteractiveTarget* FindTarget(const QString& eventType, const QString& targetID) const
    {
        return FEventItems.FindTarget(eventType, targetID);
    }
    bool ExistTargetCmdName(const QString& eventType, const QString& cmdName) const
    {
        return FEventItems.ExistTargetCmdName(eventType, cmdName);
    }
    TInteractiveEvent* GetEvent(const QString& eventType) const { return FEventItems.Find(eventType); }
};

// A position inside a component's interactions that the editors pass around.
struct TInteractiveRecord {
    int EntryIndex = 0;
    TInteractiveEvent* Event = nullptr;
    TInteractiveBehaviour* Behaviour = nullptr;
    TInteractiveTarget* Target = nullptr;
    TInteractiveCommand* Command = nullptr;
    TInteractiveCommandParam* Param = nullptr;
    void Clear() { *this = TInteractiveRecord(); }
};

// One event that a component kind offers.
class TEventReco {
public:
    QString EventType;
    QString EventCaption;
    TEventCategory EventCategory = TEventCategory::ecBasic;
    TInteractiveTarget* LastTarget = nullptr;
    TInteractiveCommand* LastCommand = nullptr;
    bool IsMust = false;
};

class TInteractiveEntry {
public:
    QString FTitle;
    TWireLinkArea FArea;
    TInteractiveData FData;

    // At least one event and an area that is not all zero.
    bool IsValidEntry() const;
    bool ContainsPoint(const QPointF& p) const { return FArea.ContainsPoint(p); }
    void CreateNewTarget(const QString& eventType, const QString& targetID, TInteractiveRecord& result,
                         bool isSetChecked);
    void RemoveTargetByID(const QString& targetID);
    bool RemoveInteractiveCmd(const QString& eventType, const QString& targetComID, const QString& cmdName);
    void EditInteractiveCmdParam(const QString& eventType, const QString& targetComID, const QVariant& value,
                                 const QString& paramName, const QString& cmdName);
    bool ExistTargetCmdName(const QString& eventType, const QString& cmdName) const
    {
        return FData.ExistTargetCmdName(eventType, cmdName);
    }
    TInteractiveTarget* FindTarget(const QString& eventType, const QString& targetID) const
    {
        return FData.FindTarget(eventType, targetID);
    }
    void Clear() { FData.FEventItems.Items.clear(); }
};

class TInteractiveEntries {
public:
    std::vector<std::unique_ptr<TInteractiveEntry>> FItems;

    int Count() const { return int(FItems.size()); }
    TInteractiveEntry* Item(int index) const { return FItems.at(size_t(index)).get(); }
    TInteractiveEntry* Add(std::unique_ptr<TInteractiveEntry> entry);
    void Clear() { FItems.clear(); }
    TInteractiveEntry* GetEntryByMousePoint(const QPointF& p) const;
    int GetIndexByItem(const TInteractiveEntry* entry) const;
    bool HasAvailableEntry() const;
    bool HasTerminateCmd(const TWireComponent* targetCom) const;
    // Writes every entry into the element, which is emptied first; targets that name the
    // component itself are marked so that copies can point them at the copy.
    void ExportXml(pugi::xml_node node, const QString& comID) const;
    // Replaces the entries by those of the element; an entry whose events do not read is
    // skipped, entries read before it stay.
    void ImportXml(const pugi::xml_node& node, const QString& comID);
};
