#pragma once
// Per-page undo histories. Our own manager rather than QUndoStack: recording can be
// switched off, a step that throws clears the history, and the saved-state check only ever
// clears a page's modified flag. Changes are made and recorded in one move by the page's
// edit session (components/model/UEditSession.h), which runs a command and then hands it
// over; the manager itself never runs what it is given.
//
// The commands are the family of components/model/UUndoCommands.h; only the edit session
// hands them over (IWireUndoSink).
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "components/model/UUndoCommands.h"
#include "components/model/UWorkerCanvas.h"

class TWirePageWorker;

class TUndoPage {
public:
    explicit TUndoPage(const QString& APageID) : FPageID(APageID) {}
    // Histories never hold more than this many commands after an append.
    static constexpr int kMaxCommands = 99;

    const QString& PageID() const { return FPageID; }
    void AddCommand(std::unique_ptr<TCommandBase> ACmdBase);
    void Undo();
    void Redo();
    void Clear();
    bool CanUndo() const { return FHeader != 0; }
    bool CanRedo() const { return FHeader != int(FCmdList.size()); }
    int Header() const { return FHeader; }
    int Count() const { return int(FCmdList.size()); }
    TCommandBase* Command(int AIndex) const { return FCmdList.at(size_t(AIndex)).Cmd.get(); }
    bool IsOnSavedState() const;
    void MarkSavedState();

private:
    struct TItem {
        std::unique_ptr<TCommandBase> Cmd;
        // The saved marker compares serial numbers: a new command may sit at a freed one's address.
        quint64 Serial = 0;
    };
    void Dropped(const TItem& AItem);
    void Failed(const char* AStep, const QString& AMessage);

    QString FPageID;
    std::vector<TItem> FCmdList;
    int FHeader = 0;
    quint64 FLastCommand = 0; // 0: saved with nothing applied
    bool FLastCommandOverflow = false;
    quint64 FNextSerial = 1;
};

class TUndoManager : public QObject, public IWireUndoSink {
    Q_OBJECT
public:
    // Raises "\"Worker\" not a TWirePageWorker object." for anything but a page worker.
    explicit TUndoManager(QObject* AWorker);
    ~TUndoManager() override;

    QString PageID() const { return FCurrentPage ? FCurrentPage->PageID() : QString(); }
    void SetPageID(const QString& AValue);
    bool Enable() const { return FEnable; }
    void SetEnable(bool AValue) { FEnable = AValue; }
    bool CanUndo() const { return FCurrentPage && FEnable && FCurrentPage->CanUndo(); }
    bool CanRedo() const { return FCurrentPage && FEnable && FCurrentPage->CanRedo(); }
    TUndoPage* CurrentPage() const { return FCurrentPage; }
    TUndoPage* Page(const QString& APageID) const;

    void BeginStep() override;
    void EndStep() override;
    // While set (the cells of a repeater are edited) only the owner of that editing records:
    // it adds one step per edit through AddOwnRecord, which covers all the cells.
    bool OwnRecordsOnly() const { return FOwnRecordsOnly; }
    void SetOwnRecordsOnly(bool AValue) { FOwnRecordsOnly = AValue; }
    void HoldRecording() override { ++FHeld; }
    void ReleaseRecording() override
    {
        if (FHeld > 0)
            --FHeld;
    }
    void Undo();
    void Redo();
    void Clear();
    void ReleasePage(const QString&) {}
    void SetProjectSaveState();
    // True while a step runs: what it does is not recorded.
    bool IsStepping() const { return FStepping; }
    // Whether a command handed over now would be kept (recording on, no step running, no
    // owner of the recording): callers skip gathering what would be dropped anyway.
    bool IsRecording() const { return FEnable && !FStepping && !FOwnRecordsOnly && FHeld == 0; }

signals:
    void UndoHappened(TUndoManager* ASender);
    // A step (a gathered one, or a single record) went into the history.
    void StepRecorded(TUndoManager* ASender);

protected:
    // What the page's edit session hands over (IWireUndoSink). Takes ownership; raises
    // "The undo page is null." when no page was set.
    void AddCommand(std::unique_ptr<TCommandBase> ACmdBase) override;
    void AddOwnRecord(std::unique_ptr<TCommandBase> ACmdBase) override;

private:
    void Step(bool AUndo);
    void CheckSavedState();

    QHash<QString, TUndoPage*> FDictionary;
    std::vector<std::unique_ptr<TUndoPage>> FPages;
    TUndoPage* FCurrentPage = nullptr;
    QPointer<QObject> FPageWorker;
    bool FEnable = true;
    bool FStepping = false;
    bool FOwnRecordsOnly = false;
    // Depth of the pushed commands making their change (their own records are dropped).
    int FHeld = 0;
    // The commands of the step being gathered (BeginStep .. EndStep) and its nesting.
    std::unique_ptr<TCmdArray> FGathered;
    int FGatherDepth = 0;
};
