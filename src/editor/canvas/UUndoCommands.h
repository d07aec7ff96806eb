#pragma once
// Undo commands. They never hold components: a component is named by its key (group
// path, "|", identifier) and its state is kept as compressed XML or property values, so a
// command outlives the deletion and re-creation of what it touched.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "editor/canvas/UUndoManager.h"

class TWireComponent;
class TWireGroup;

// Property values compared as the recorders mean them: numbers by value, texts exactly.
bool UndoValuesEqual(const QVariant& A, const QVariant& B);

struct TComEntry {
    QString CtrlName;
    QString GroupPath;
    QString ControlID;
    QByteArray Source; // compressed "WireAsset" text, empty without XML
    int ZOrder = 0;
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

protected:
    std::vector<TComEntry> FList;
};

class TCmdArray : public TCommandBase {
public:
    int GetEntryCount() const override { return int(FList.size()); }
    void AddCommand(std::unique_ptr<TCommandBase> ACmdBase) { FList.push_back(std::move(ACmdBase)); }
    void SetPageWorker(QObject* AWorker) override;
    void Execute() override;
    void UnExecute() override;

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

class TPropertyCmd : public TCommandBase {
public:
    bool IsValid() const override;
    int GetEntryCount() const override { return int(FKeys.size()); }
    bool IsAutoSelected() const { return FIsAutoSelected; }
    void SetIsAutoSelected(bool AValue) { FIsAutoSelected = AValue; }
    void AddPropValue(TWireComponent* ACom, const QString& APropName, const QVariant& AOldValue,
                      const QVariant& ANewValue, bool AIsCompress, bool AIsCompareEqual);
    void AddPropValueByKey(const QString& AKey, const QString& ACtrlName, const QString& APropName,
                           const QVariant& AOldValue, const QVariant& ANewValue, bool AIsCompress,
                           bool AIsCompareEqual);
    const QStringList& Keys() const { return FKeys; }
    const std::vector<TPropEntry>& EntriesOf(const QString& AKey) const;
    void Execute() override { Apply(true); }
    void UnExecute() override { Apply(false); }

private:
    void Apply(bool AOld);

    // Keys in recording order: they decide which group the selection lands in.
    QStringList FKeys;
    QHash<QString, std::vector<TPropEntry>> FPropContent;
    bool FIsAutoSelected = true;
};

class TAddCmd : public TComponentCommandBase {
public:
    bool IsUseRootGroup() const { return FUseRootGroup; }
    void SetIsUseRootGroup(bool AValue) { FUseRootGroup = AValue; }
    bool IsAutoUnGroup() const { return FAutoUnGroup; }
    void SetIsAutoUnGroup(bool AValue) { FAutoUnGroup = AValue; }
    void Execute() override { DeleteEntries(); }
    void UnExecute() override { CreateEntries(); }

protected:
    void DeleteEntries();
    void CreateEntries();

private:
    bool FUseRootGroup = false;
    bool FAutoUnGroup = true;
};

class TDeleteCmd : public TAddCmd {
public:
    void Execute() override { CreateEntries(); }
    void UnExecute() override { DeleteEntries(); }
};

class TLockCmd : public TComponentCommandBase {
public:
    TLockType LockType() const { return FLockType; }
    void SetLockType(TLockType AValue) { FLockType = AValue; }
    void Execute() override { Apply(true); }
    void UnExecute() override { Apply(false); }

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
    void Execute() override { Apply(true); }
    void UnExecute() override { Apply(false); }

private:
    void Apply(bool AUndo);
    std::vector<TOrderEntry> FContentList;
};

// ---- recording routines: each records one command on the component's page worker ----
void AddPropChangeUndo(TWireComponent* ACom, const QString& APropName, const QVariant& AOldValue,
                       const QVariant& ANewValue);
void AddComAddUndo(TWireComponent* ACom);
void AddComsAddUndo(const QList<TWireComponent*>& AComs);
void AddComLockUndo(TWireComponent* ACom, TLockType ALockType);
void AddComsLockUndo(const QList<TWireComponent*>& AComs, TLockType ALockType);
void AddComLockSizeUndo(TWireComponent* ACom, TLockType ALockType);
void AddComOrderUndo(TWireComponent* ACom, int AOldZOrder);

// The command the component model's step stands for; none for a kind that cannot be
// replayed here.
std::unique_ptr<TCommandBase> CommandFromComUndo(const TComUndoCommand& ACommand);
