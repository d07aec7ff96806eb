/*
 * Keeps one undo history per page and steps the current one back and forth. A record enters
 * through AddCommand or AddOwnRecord, passes the recording switches, and lands in the current
 * page's list or, between BeginStep and EndStep, in a gathered array that becomes one step. A
 * page's FHeader counts the applied commands at the front of its list; what lies behind them can
 * be redone. SetPageID has to come before recording, since a valid record without a page raises an
 * exception. After an undo or redo the serial of the last applied command is compared with the
 * saved one to clear the page's modified flag.
 */
#include "editor/canvas/UUndoManager.h"

#include <exception>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
const QString kNotAWorker = QStringLiteral("\"Worker\" not a TWirePageWorker object.");

} // namespace

// ---- TUndoPage ----

void TUndoPage::Dropped(const TItem& AItem)
{
    // Once the saved command is gone, no undo or redo can lead back to it. The flag keeps the
    // zeroed marker from being read as "saved with nothing applied".
    if (FLastCommand != 0 && AItem.Serial == FLastCommand) {
        FLastCommand = 0;
        FLastCommandOverflow = true;
    }
}

void TUndoPage::AddCommand(std::unique_ptr<TCommandBase> ACmdBase)
{
    // A new command cuts off the redoable tail: with five commands and a header of 3, the last two
    // go before the append.
    while (int(FCmdList.size()) > FHeader) {
        Dropped(FCmdList.back());
        FCmdList.pop_back();
    }
    // Only the newest step keeps its texts plain: the one it covers now compresses them.
    if (!FCmdList.empty())
        FCmdList.back().Cmd->Compact();
    FCmdList.push_back(TItem{std::move(ACmdBase), FNextSerial++});
    ++FHeader;
    // The hundredth command pushes out the oldest, so 99 remain and the header goes from 100 back
    // to 99.
    if (FCmdList.size() >= size_t(kMaxCommands + 1)) {
        Dropped(FCmdList.front());
        FCmdList.erase(FCmdList.begin());
        --FHeader;
    }
}

void TUndoPage::Failed(const char* AStep, const QString& AMessage)
{
    // A half-applied step leaves the page in a state no command knows: start afresh.
    TLogger::GetInstance()->Warn(QStringLiteral("TUndoPage.%1: %2; the history of page %3 is cleared")
                                     .arg(QLatin1String(AStep), AMessage, FPageID));
    Clear();
}

void TUndoPage::Undo()
{
    if (!CanUndo())
        return;
    // The header moves first because it then is the index to undo: from 3 to 2, and command 2
    // runs. Redo runs the command at the header and moves afterwards.
    --FHeader;
    try {
        FCmdList[size_t(FHeader)].Cmd->Undo();
    } catch (const std::exception& e) {
        Failed("Undo", ExceptionMessage(e));
    } catch (...) {
        Failed("Undo", QStringLiteral("unknown failure"));
    }
}

void TUndoPage::Redo()
{
    if (!CanRedo())
        return;
    try {
        FCmdList[size_t(FHeader)].Cmd->Redo();
        ++FHeader;
    } catch (const std::exception& e) {
        Failed("Redo", ExceptionMessage(e));
    } catch (...) {
        Failed("Redo", QStringLiteral("unknown failure"));
    }
}

void TUndoPage::Clear()
{
    for (const TItem& item : FCmdList)
        Dropped(item);
    // FNextSerial goes on counting, so a later command cannot match an old marker.
    FCmdList.clear();
    FHeader = 0;
}

bool TUndoPage::IsOnSavedState() const
{
    const quint64 applied = FHeader > 0 ? FCmdList[size_t(FHeader - 1)].Serial : 0;
    if (FLastCommand != 0 && FLastCommand == applied)
        return true;
    return !FLastCommandOverflow && applied == FLastCommand;
}

void TUndoPage::MarkSavedState()
{
    FLastCommand = 0;
    FLastCommandOverflow = false;
    if (!FCmdList.empty() && FHeader >= 1)
        FLastCommand = FCmdList[size_t(FHeader - 1)].Serial;
}

// ---- TUndoManager ----

TUndoManager::TUndoManager(QObject* AWorker)
{
    if (!qobject_cast<TWirePageWorker*>(AWorker))
        throw Exception(kNotAWorker);
    FPageWorker = AWorker;
    FDictionary.reserve(5);
}

TUndoManager::~TUndoManager() = default;

TUndoPage* TUndoManager::Page(const QString& APageID) const
{
    return FDictionary.value(APageID, nullptr);
}

void TUndoManager::SetPageID(const QString& AValue)
{
    if (AValue.isEmpty())
        return;
    TUndoPage* page = FDictionary.value(AValue, nullptr);
    if (!page) {
        // The vector owns the pages and the dictionary just points at them; unique_ptr keeps those
        // addresses valid when the vector grows.
        FPages.push_back(std::make_unique<TUndoPage>(AValue));
        page = FPages.back().get();
        FDictionary.insert(AValue, page);
    }
    FCurrentPage = page;
    // Choosing a page also switches recording back on after SetEnable(false).
    FEnable = true;
}

void TUndoManager::AddCommand(std::unique_ptr<TCommandBase> ACmdBase)
{
    if (!ACmdBase)
        throw EAssertionFailed(QStringLiteral("Assertion failed: no command (UUndoManager.cpp)"));
    if (FOwnRecordsOnly)
        return;
    AddOwnRecord(std::move(ACmdBase));
}

void TUndoManager::AddOwnRecord(std::unique_ptr<TCommandBase> ACmdBase)
{
    if (!ACmdBase)
        throw EAssertionFailed(QStringLiteral("Assertion failed: no command (UUndoManager.cpp)"));
    // A record dropped here raises nothing even when no page is set, because the page is checked
    // later.
    if (!FEnable || FStepping || FHeld > 0)
        return;
    if (!ACmdBase->IsValid())
        return;
    if (!FCurrentPage)
        throw Exception(QStringLiteral("The undo page is null."));
    ACmdBase->SetPageWorker(FPageWorker.data());
    if (FGatherDepth > 0) {
        FGathered->AddCommand(std::move(ACmdBase));
        return;
    }
    FCurrentPage->AddCommand(std::move(ACmdBase));
    emit StepRecorded(this);
}

void TUndoManager::BeginStep()
{
    if (FGatherDepth++ == 0)
        FGathered = std::make_unique<TCmdArray>();
}

void TUndoManager::EndStep()
{
    if (FGatherDepth == 0 || --FGatherDepth > 0)
        return;
    std::unique_ptr<TCmdArray> gathered = std::move(FGathered);
    if (!FCurrentPage || gathered->GetEntryCount() == 0)
        return;
    // A step of one record stays that record.
    if (gathered->GetEntryCount() == 1)
        FCurrentPage->AddCommand(gathered->TakeCommand(0));
    else {
        gathered->SetPageWorker(FPageWorker.data());
        FCurrentPage->AddCommand(std::move(gathered));
    }
    // What looked at the history while the step was gathered saw it without the step.
    emit StepRecorded(this);
}

void TUndoManager::Step(bool AUndo)
{
    if (!FCurrentPage || !FEnable)
        return;
    // Whatever the command records while it runs is dropped by AddOwnRecord. TUndoPage catches a
    // throwing command, so the flag is reset after a failed step too.
    FStepping = true;
    if (AUndo)
        FCurrentPage->Undo();
    else
        FCurrentPage->Redo();
    FStepping = false;
    emit UndoHappened(this);
    CheckSavedState();
}

void TUndoManager::Undo() { Step(true); }
void TUndoManager::Redo() { Step(false); }

void TUndoManager::Clear()
{
    if (FCurrentPage && FEnable)
        FCurrentPage->Clear();
}

void TUndoManager::SetProjectSaveState()
{
    for (const auto& page : FPages)
        page->MarkSavedState();
}

void TUndoManager::CheckSavedState()
{
    if (!FCurrentPage || !FCurrentPage->IsOnSavedState())
        return;
    auto* worker = qobject_cast<TWirePageWorker*>(FPageWorker.data());
    TWirePage* page = worker ? worker->CurrentPage() : nullptr;
    if (page && !page->IsSpecialModified())
        page->SetIsModified(false);
}
