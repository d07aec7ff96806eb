#pragma once
// The undo command family: the one way a change of a page is recorded. Each command knows
// how to take its change back (Undo) and how to make it again (Redo). Commands never hold
// components: a component is named by its key (group path, "|", identifier) and its state
// is kept as XML (compressed once its step is no longer the newest) or as property values,
// so a command outlives the deletion and re-creation of what it touched and the reloading
// of the page. They act through the
// editing canvas they were recorded on (IPageWorkerCanvas) with recording switched off.
#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "Tavren/UWireTypes.h"
#include "editor/interaction/UWireInteractiveData.h"

class QObject;
class TWireComponent;
class TWireGroup;
class IPageWorkerCanvas;

enum class TEditGroupType { egtEditGroup, egtEndEditGroup };

// "X", "Y", "Width" and "Height" (any case): a change of them is a bounds change.
bool IsBoundsPropName(const QString& APropName);

class TCommandBase {
public:
    TCommandBase() = default;
    virtual ~TCommandBase() = default;
    TCommandBase(const TCommandBase&) = delete;
    TCommandBase& operator=(const TCommandBase&) = delete;

    // Invalid commands are dropped instead of recorded.
    virtual bool IsValid() const { return GetEntryCount() != 0; }
    virtual int GetEntryCount() const { return 0; }
    // Binds the command to the editing canvas that recorded it; raises
    // "\"Worker\" not a TWirePageWorker object." for anything else.
    virtual void SetPageWorker(QObject* AWorker);
    // Takes the recorded change back.
    virtual void Undo() = 0;
    // Makes the recorded change again.
    virtual void Redo() = 0;
    // Whether redo finds what it acts on (every key it names is on the page): an edit
    // session refuses a command that does not, before anything changes.
    virtual bool CanApply() const { return Canvas() != nullptr; }
    // Makes the change for the first time (an edit session's push): redo, with the view
    // left where the user works; undo and redo later bring the selection to the change.
    virtual void Make();
    // The step is no longer the newest of its history: texts kept plain while it was (so
    // that recording a large step writes no compressed copy) are compressed now.
    virtual void Compact() {}

    IPageWorkerCanvas* Canvas() const;
    // Splits "path|id"; a key without "|" gives "" and "-1" and raises.
    static void ParseKey(const QString& AKey, QString& AGroupPath, QString& AControlID);
    static QString ComKey(const QString& AGroupPath, const QString& AControlID)
    {
        return AGroupPath + QLatin1Char('|') + AControlID;
    }
    static QString ComKey(const TWireComponent* ACom);

protected:
    // The component a key names, or none.
    TWireComponent* ComOfKey(const QString& AKey) const;
    // True while Make runs the redo.
    bool IsFirstRun() const { return FFirstRun; }
    QPointer<QObject> FPageWorker;

private:
    bool FFirstRun = false;
};

struct TComEntry {
    QString CtrlName;
    QString GroupPath;
    QString ControlID;
    QByteArray Source; // compressed "WireAsset" text, empty without XML or while Plain holds it
    QString Plain;     // the element text until the entry's step is compacted
    int ZOrder = 0;
    bool HasXml() const { return !Source.isEmpty() || !Plain.isEmpty(); }
};

class TComponentCommandBase : public TCommandBase {
public:
    int GetEntryCount() const override { return int(FList.size()); }
    int Count() const { return int(FList.size()); }
    const std::vector<TComEntry>& Entries() const { return FList; }
    // Records the component (with its element text when given), sorted by z-order.
    virtual void AddComponent(TWireComponent* ACom, const QString& AContent);
    // The same from what was taken of a component before it went.
    void AddEntry(const QString& ACtrlName, const QString& AGroupPath, const QString& AControlID,
                  const QString& AContent);
    // The element text of an entry (without the wrapper).
    static QString EntryXml(const TComEntry& AEntry);
    void ClearEntries() { FList.clear(); }
    void Compact() override;

protected:
    std::vector<TComEntry> FList;
};

// Several commands as one step: undone last first, redone first first.
class TCmdArray : public TCommandBase {
public:
    int GetEntryCount() const override { return int(FList.size()); }
    void AddCommand(std::unique_ptr<TCommandBase> ACmdBase);
    TCommandBase* Command(int AIndex) const { return FList.at(size_t(AIndex)).get(); }
    // Gives up the command at the index (the array keeps an empty place).
    std::unique_ptr<TCommandBase> TakeCommand(int AIndex) { return std::move(FList.at(size_t(AIndex))); }
    void SetPageWorker(QObject* AWorker) override;
    bool CanApply() const override;
    void Make() override;
    void Undo() override;
    void Redo() override;
    void Compact() override;

private:
    std::vector<std::unique_ptr<TCommandBase>> FList;
};

struct TPropEntry {
    QString CtrlName;
    QString PropName;
    QVariant Value;
    QVariant OldValue;
    bool IsCompress = false;
};

// Property changes of components: undo sets the old values, redo the new ones.
class TPropertyCmd : public TCommandBase {
public:
    bool IsValid() const override;
    int GetEntryCount() const override { return int(FComs.size()); }
    bool IsAutoSelected() const { return FIsAutoSelected; }
    void SetIsAutoSelected(bool AValue) { FIsAutoSelected = AValue; }
    void AddPropValue(TWireComponent* ACom, const QString& APropName, const QVariant& AOldValue,
                      const QVariant& ANewValue, bool AIsCompress, bool AIsCompareEqual);
    // Room for the components and entries to come, taken at once.
    void Reserve(qsizetype AComs, qsizetype AEntries);
    void AddPropValueByKey(const QString& AKey, const QString& ACtrlName, const QString& APropName,
                           const QVariant& AOldValue, const QVariant& ANewValue, bool AIsCompress,
                           bool AIsCompareEqual);
    // The components' keys in recording order, and what was recorded for one of them.
    QStringList Keys() const;
    std::vector<TPropEntry> EntriesOf(const QString& AKey) const;
    bool CanApply() const override;
    void Undo() override { Apply(true); }
    void Redo() override { Apply(false); }

private:
    // One component: its key in two parts and where its entries lie in FEntries.
    struct TComRecord {
        QString GroupPath;
        QString ControlID;
        size_t Hash = 0; // of ControlID
        int First = 0;
        int Count = 0;
    };
    void Add(const QString& AGroupPath, const QString& AControlID, const QString& ACtrlName,
             const QString& APropName, const QVariant& AOldValue, const QVariant& ANewValue, bool AIsCompress,
             bool AIsCompareEqual);
    int RecordOf(const QString& AGroupPath, const QString& AControlID);
    void Apply(bool AOld);

    // Components in recording order (it decides which group the selection lands in); the
    // entries of each lie together, in the order they were recorded.
    std::vector<TComRecord> FComs;
    std::vector<TPropEntry> FEntries;
    // Recording looks records up by identifier (no key text is made per component) in an
    // open-addressed table of record numbers (-1 free), and takes the group path of
    // consecutive components of one group once.
    std::vector<int> FSlots;
    QPointer<QObject> FLastParent;
    QString FLastParentPath;
    bool FIsAutoSelected = true;
};

// Moves and sizes of components: each component's rectangle before and after, of which
// the recorded sides (X, Y, Width, Height) are set back on undo and again on redo, each
// component then told once that its bounds changed. A keyboard step over hundreds of
// components records bare numbers in one allocation, not a property entry per side.
class TBoundsCmd : public TCommandBase {
public:
    enum TSide { BsX = 1, BsY = 2, BsWidth = 4, BsHeight = 8 };
    struct TEntry {
        int Path = 0; // into GroupPaths()
        QString ControlID;
        QRectF Old;
        QRectF New;
    };
    // ASides: the sides recorded (TSide flags); AReserve: the components to come.
    explicit TBoundsCmd(int ASides, qsizetype AReserve = 0);
    // Valid when a recorded side of some component changed.
    bool IsValid() const override;
    int GetEntryCount() const override { return int(FEntries.size()); }
    int Sides() const { return FSides; }
    // Each component once, as the selection lists it.
    void AddBounds(TWireComponent* ACom, const QRectF& AOld, const QRectF& ANew);
    const std::vector<TEntry>& Entries() const { return FEntries; }
    const QStringList& GroupPaths() const { return FPaths; }
    // The components' keys in recording order.
    QStringList Keys() const;
    bool CanApply() const override;
    void Undo() override { Apply(true); }
    void Redo() override { Apply(false); }

private:
    void Apply(bool AOld);
    int FSides;
    std::vector<TEntry> FEntries;
    // The group paths met, consecutive components of one group sharing theirs.
    QStringList FPaths;
    QPointer<QObject> FLastParent;
};

// The fill colour of components, which every kind has whether or not it lists it among its
// properties: undo sets each component's colour before, redo the one after.
class TColorCmd : public TCommandBase {
public:
    bool IsValid() const override;
    int GetEntryCount() const override { return int(FList.size()); }
    void AddColor(TWireComponent* ACom, quint32 AOld, quint32 ANew);
    bool CanApply() const override;
    void Undo() override { Apply(true); }
    void Redo() override { Apply(false); }

private:
    struct TEntry {
        QString Key;
        quint32 Old = 0;
        quint32 New = 0;
    };
    void Apply(bool AOld);
    std::vector<TEntry> FList;
};

// Interaction-state values of one property: undo gives each component its state entry
// back as it was (present with its value, or absent), redo as it became.
struct TStateEntry {
    QString Key;
    QString PropName;
    QString StateType;
    bool OldExists = false;
    QVariant OldValue;
    bool NewExists = false;
    QVariant NewValue;
};

class TComStateCmd : public TCommandBase {
public:
    int GetEntryCount() const override { return int(FList.size()); }
    void AddState(TWireComponent* ACom, const QString& APropName, const QString& AStateType, bool AOldExists,
                  const QVariant& AOldValue, bool ANewExists, const QVariant& ANewValue);
    const std::vector<TStateEntry>& Entries() const { return FList; }
    bool CanApply() const override;
    void Undo() override { Apply(true); }
    void Redo() override { Apply(false); }

private:
    void Apply(bool AOld);
    std::vector<TStateEntry> FList;
};

// Components that were added: undo deletes them, redo creates them again from their XML.
class TAddCmd : public TComponentCommandBase {
public:
    bool IsAutoUnGroup() const { return FAutoUnGroup; }
    void SetIsAutoUnGroup(bool AValue) { FAutoUnGroup = AValue; }
    // The groups the components go into are on the page.
    bool CanApply() const override;
    void Undo() override { DeleteEntries(); }
    void Redo() override { CreateEntries(); }

protected:
    void DeleteEntries();
    void CreateEntries();

private:
    bool FAutoUnGroup = true;
};

// Components that were deleted (entries taken before): undo creates them again, redo deletes.
class TDeleteCmd : public TAddCmd {
public:
    // The components are on the page.
    bool CanApply() const override;
    void Undo() override { CreateEntries(); }
    void Redo() override { DeleteEntries(); }
};

// A change made to a component in place, recorded as the component before (its element
// text then) and after: undo puts the first back, redo the second. Nothing is recorded
// when the text did not change.
void AddReplacedRecord(TCmdArray& AStep, TWireComponent* ACom, const QString& ABefore);

// Grouping, ungrouping, masters and group editing named by the group's key.
class TGroupCmd : public TComponentCommandBase {
public:
    bool IsValid() const override { return true; }
    TGroupType GroupType() const { return FGroupType; }
    void SetGroupType(TGroupType AValue) { FGroupType = AValue; }
    void SetGroupCom(TWireComponent* ACom);
    void SetGroupComKey(const QString& AKey) { FGroupComKey = AKey; }
    // A member as it lies before grouping, with its place in its group: taking the group
    // apart again puts every member back at that place.
    void AddMember(TWireComponent* ACom);
    const QString& GroupComKey() const { return FGroupComKey; }
    void Undo() override;
    void Redo() override;

private:
    void Regroup(bool AMaster);
    void Dissolve(bool AMaster);
    void SetEditing(bool AEnter);
    TGroupType FGroupType = TGroupType::GtGroup;
    QString FGroupComKey;
    QString FMasterID; // the master page of a master instance made again
};

// Entering or leaving group editing: the group asked for and the innermost (outermost)
// group that ended up entered (left).
class TEditGroupCmd : public TComponentCommandBase {
public:
    bool IsValid() const override { return true; }
    TEditGroupType EditGroupType() const { return FEditGroupType; }
    void SetEditGroupType(TEditGroupType AValue) { FEditGroupType = AValue; }
    void SetGroupCom(TWireComponent* ACom) { FEditGroupKey = ComKey(ACom); }
    void SetUnEditGroup(TWireComponent* ACom) { FUnEditGroupKey = ComKey(ACom); }
    const QString& EditGroupKey() const { return FEditGroupKey; }
    const QString& UnEditGroupKey() const { return FUnEditGroupKey; }
    void Undo() override;
    void Redo() override;

private:
    void Enter(const QString& AKey);
    void Leave(const QString& AKey);
    QString FEditGroupKey;
    QString FUnEditGroupKey;
    TEditGroupType FEditGroupType = TEditGroupType::egtEditGroup;
};

// A container taken apart where a group step could not put it together again (a repeater,
// whose cells go; a master instance, which keeps its master page): redo takes it apart
// through the canvas and notes what that freed, undo takes those off and makes the
// container again from its element text.
class TDissolveCmd : public TCommandBase {
public:
    TDissolveCmd(TWireGroup* AContainer, bool AMaster);
    bool IsValid() const override { return true; }
    int GetEntryCount() const override { return 1; }
    void SetPageWorker(QObject* AWorker) override;
    // The container is on the page.
    bool CanApply() const override;
    void Undo() override;
    void Redo() override;
    void Compact() override;

private:
    bool FMaster;
    TDeleteCmd FContainer;
    TAddCmd FFreed;
};

class TLockCmd : public TComponentCommandBase {
public:
    TLockType LockType() const { return FLockType; }
    void SetLockType(TLockType AValue) { FLockType = AValue; }
    void Undo() override { Apply(true); }
    void Redo() override { Apply(false); }

protected:
    virtual void Lock(TWireComponent* ACom, bool ARepaint);
    virtual void UnLock(TWireGroup* AActive, TWireComponent* ACom);

private:
    void Apply(bool AUndo);
    TLockType FLockType = TLockType::LtLock;
};

class TLockSizeCmd : public TLockCmd {
protected:
    void Lock(TWireComponent* ACom, bool ARepaint) override;
    void UnLock(TWireGroup* AActive, TWireComponent* ACom) override;
};

struct TOrderEntry {
    QString GroupPath;
    QString ControlID;
    int OldOrder = 0;
    int NewOrder = 0;
};

class TOrderCmd : public TCommandBase {
public:
    int GetEntryCount() const override { return int(FContentList.size()); }
    void AddComponent(TWireComponent* ACom, int AOldZOrder, int ANewZOrder);
    void AddEntry(const QString& AGroupPath, const QString& AControlID, int AOldZOrder, int ANewZOrder);
    const std::vector<TOrderEntry>& Entries() const { return FContentList; }
    void Undo() override { Apply(true); }
    void Redo() override { Apply(false); }

private:
    void Apply(bool AUndo);
    std::vector<TOrderEntry> FContentList;
};

// A change of one interaction entry of a component: its data before and after.
class TInteractiveCmd : public TCommandBase {
public:
    // Recorded after the edit: the entry holds its new data, AOldData what it held before.
    TInteractiveCmd(TWireComponent* ACom, const TInteractiveData& AOldData, const TInteractiveEntry* AEntry);
    bool IsValid() const override { return true; }
    // The component and its entry are on the page.
    bool CanApply() const override;
    // Undo and redo exchange the entry's data with the data the command holds: the objects
    // an editor points into come back themselves, not as copies.
    void Undo() override { Exchange(); }
    void Redo() override { Exchange(); }
    // Exchanges AData with the data the command holds, outside the page: an edit worked out on
    // an entry hands its objects to the command, whose redo puts them back.
    void ExchangeWith(TInteractiveData& AData);
    const QString& LastEventType() const { return FLastEventType; }
    const QString& LastTargetID() const { return FLastTargetID; }
    const QString& LastCmdName() const { return FLastCmdName; }

private:
    void Exchange();
    // The data the entry does not hold now: its old data while the change stands.
    TInteractiveData FHeld;
    QString FEntryTitle;
    QString FComID;
    int FLastEntryIndex = 0;
    QString FLastEventType;
    QString FLastTargetID;
    QString FLastCmdName;
};

// Hook of multi-panel components (content panels) that show their sub-panels afresh.
class IMultiPanelRefresh {
public:
    virtual ~IMultiPanelRefresh() = default;
    virtual void RefreshPanels() = 0;
};

// A sub-panel added to a multi-panel component: undo deletes it, redo creates it again.
class TMultiPanelAddCmd : public TComponentCommandBase {
public:
    explicit TMultiPanelAddCmd(const QString& AComID) : FParentGroupID(AComID) {}
    void AddComponent(TWireComponent* ACom, const QString& AContent) override;
    bool CanApply() const override { return MultiPanel() != nullptr; }
    void Undo() override { DeletePanels(); }
    void Redo() override { CreatePanels(); }

protected:
    void DeletePanels();
    void CreatePanels();
    TWireGroup* MultiPanel() const;
    QString FParentGroupID;
};

class TMultiPanelDelCmd : public TMultiPanelAddCmd {
public:
    using TMultiPanelAddCmd::TMultiPanelAddCmd;
    void Undo() override { CreatePanels(); }
    void Redo() override { DeletePanels(); }
};

// Components converted into a repeater: their sheet before and the repeater's sheet after.
class TTranstateToRepeaterCmd : public TCommandBase {
public:
    TTranstateToRepeaterCmd(const QString& ARepeatParentID, const QString& AOldEditGroupID, const QString& AOldData,
                            const QString& ARepeatData, const QStringList& ASelComIDs, const QString& ARepeatID);
    bool IsValid() const override { return true; }
    void Undo() override;
    void Redo() override;

private:
    TWireGroup* HoldingGroup() const;
    void RestoreEditState(const QString& AGroupID);
    QString FGroupID;
    QString FRepeatID;
    QString FOldData;
    QString FRepeatData;
    QStringList FSelComIDs;
    QString FOldEditGroupID;
};

// The fixed bands of a long page changed: undo and redo set the page's clip area.
class TPageClipAreaCmd : public TCommandBase {
public:
    TPageClipAreaCmd(const QRectF& AOld, const QRectF& ANew) : FOld(AOld), FNew(ANew) {}
    bool IsValid() const override { return FOld != FNew; }
    int GetEntryCount() const override { return 1; }
    void Undo() override;
    void Redo() override;
    QRectF OldValue() const { return FOld; }
    QRectF NewValue() const { return FNew; }

private:
    QRectF FOld;
    QRectF FNew;
};

// Property changes worked out on the page as the user watched (a drag, a scroll, a fill,
// values that others follow), recorded at their end by the edit session's replay: its
// first undo, which takes the work back so that the push makes it again by redo, moves no
// selection; later undos select as a property step does.
class TWorkedOutPropertyCmd : public TPropertyCmd {
public:
    void Make() override;
    void Undo() override;

private:
    bool FMade = false;
};

// A component changed in a way only its element tells (an icon taken from a library): its
// element before and after. Undo and redo put the component of that element in its place;
// the push finds the change standing and keeps the component the user works on.
class TReplaceCmd : public TCommandBase {
public:
    TReplaceCmd(TWireComponent* ACom, const QString& ABefore, const QString& AAfter);
    int GetEntryCount() const override { return FBefore != FAfter ? 1 : 0; }
    bool CanApply() const override;
    void Undo() override { Apply(FBefore); }
    void Redo() override { Apply(FAfter); }

private:
    void Apply(const QString& AXml);
    QString FKey;
    QString FBefore, FAfter;
};

// What a component keeps of its own content for the history where only the component can
// read that content and make it again (the cells of a table, of a repeater). The history
// compares states and hands them back; it never looks inside one.
class TContentState {
public:
    virtual ~TContentState() = default;
    virtual bool SameAs(const TContentState& AOther) const = 0;
};
using TContentStatePtr = std::shared_ptr<const TContentState>;

// A state that is a value of type T (compared with ==).
template <typename T>
class TContentStateOf final : public TContentState {
public:
    explicit TContentStateOf(T AValue) : FValue(std::move(AValue)) {}
    const T& Value() const { return FValue; }
    bool SameAs(const TContentState& AOther) const override
    {
        const auto* other = dynamic_cast<const TContentStateOf*>(&AOther);
        return other && other->FValue == FValue;
    }

private:
    T FValue;
};

template <typename T>
TContentStatePtr MakeContentState(T AValue)
{
    return std::make_shared<const TContentStateOf<T>>(std::move(AValue));
}

// The value a state holds; none for a state of another type.
template <typename T>
const T* ContentValue(const TContentState& AState)
{
    const auto* state = dynamic_cast<const TContentStateOf<T>*>(&AState);
    return state ? &state->Value() : nullptr;
}

// A component whose content the history keeps as states the component takes and restores.
class IContentHolder {
public:
    virtual ~IContentHolder() = default;
    // The content as it is now.
    virtual TContentStatePtr TakeContentState() const = 0;
    // Puts back a state taken before (a state of another component's kind is ignored).
    virtual void RestoreContentState(const TContentState& AState) = 0;
};

// A component's content going from one state to another: undo restores the state before,
// redo the state after. A component that holds the state already is left as it is on the
// first run, so the cells the user works on stay.
class TContentCmd : public TCommandBase {
public:
    TContentCmd(const TWireComponent* ACom, TContentStatePtr ABefore, TContentStatePtr AAfter);
    bool IsValid() const override;
    int GetEntryCount() const override { return 1; }
    // The component is on the page and holds its content.
    bool CanApply() const override { return Holder() != nullptr; }
    void Undo() override { Apply(*FBefore); }
    void Redo() override { Apply(*FAfter); }

private:
    IContentHolder* Holder() const;
    void Apply(const TContentState& AState);
    QString FKey;
    TContentStatePtr FBefore;
    TContentStatePtr FAfter;
};

// The undo sink of the component's canvas, none off the canvas.
class IWireUndoSink;
IWireUndoSink* UndoSinkOf(const TWireComponent* ACom);

