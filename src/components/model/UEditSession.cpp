#include "components/model/UEditSession.h"

#include <exception>

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "components/model/UWireComBase.h"
#include "editor/interaction/UWireInteractiveData.h"

namespace {
// Holds the sink's recording while a pushed command makes its change.
class THeld {
public:
    explicit THeld(IWireUndoSink* ASink) : FSink(ASink)
    {
        if (FSink)
            FSink->HoldRecording();
    }
    ~THeld()
    {
        if (FSink)
            FSink->ReleaseRecording();
    }
    THeld(const THeld&) = delete;
    THeld& operator=(const THeld&) = delete;

private:
    IWireUndoSink* FSink;
};

void Warn(const QString& AWhat, const QString& AMessage)
{
    TLogger::GetInstance()->Warn(QStringLiteral("TEditSession: %1: %2").arg(AWhat, AMessage));
}
} // namespace

TEditSession::TEditSession(QObject* AWorker, IWireUndoSink* ASink) : FWorker(AWorker), FSink(ASink) {}

TEditResult TEditSession::Push(std::unique_ptr<TCommandBase> ACommand)
{
    return Run(std::move(ACommand), false);
}

TEditResult TEditSession::PushOwn(std::unique_ptr<TCommandBase> ACommand)
{
    return Run(std::move(ACommand), true);
}

TEditResult TEditSession::Run(std::unique_ptr<TCommandBase> ACommand, bool AOwn)
{
    if (!ACommand || !FWorker)
        return TEditResult::Refused;
    try {
        ACommand->SetPageWorker(FWorker.data());
    } catch (const std::exception& e) {
        Warn(QStringLiteral("change refused"), ExceptionMessage(e));
        return TEditResult::Refused;
    }
    if (!ACommand->IsValid())
        return TEditResult::Unchanged;
    if (!ACommand->CanApply())
        return TEditResult::Refused;
    try {
        THeld held(FSink);
        ACommand->Make();
    } catch (const std::exception& e) {
        // What the command made before it raised stays; without a record it cannot be
        // taken back step by step, which the log says.
        Warn(QStringLiteral("change failed and is not recorded"), ExceptionMessage(e));
        return TEditResult::Failed;
    }
    if (!FSink)
        return TEditResult::Applied;
    try {
        if (AOwn)
            FSink->AddOwnRecord(std::move(ACommand));
        else
            FSink->AddCommand(std::move(ACommand));
    } catch (const std::exception& e) {
        // A worker without a page has no history to take the step; the change is made.
        Warn(QStringLiteral("change made but not recorded"), ExceptionMessage(e));
    }
    return TEditResult::Applied;
}

TEditResult TEditSession::SetProperties(TWireComponent* ACom, const TPropValues& AValues)
{
    if (!ACom)
        return TEditResult::Refused;
    auto cmd = std::make_unique<TPropertyCmd>();
    for (const auto& [name, value] : AValues) {
        if (!ACom->HasPublishedProperty(name))
            return TEditResult::Refused;
        cmd->AddPropValue(ACom, name, ACom->GetComponentPropValue(name), value, false, true);
    }
    return Push(std::move(cmd));
}

TEditResult TEditSession::SetColor(TWireComponent* ACom, quint32 AValue)
{
    if (!ACom)
        return TEditResult::Refused;
    auto cmd = std::make_unique<TColorCmd>();
    cmd->AddColor(ACom, quint32(ACom->GetColor()), AValue);
    return Push(std::move(cmd));
}

TEditResult TEditSession::SetPageClipArea(const QRectF& AOld, const QRectF& ANew)
{
    return Push(std::make_unique<TPageClipAreaCmd>(AOld, ANew));
}

TEditResult TEditSession::SetInteraction(TWireComponent* ACom, const TInteractiveData& AOld, TInteractiveEntry* AEntry)
{
    if (!ACom || !AEntry)
        return TEditResult::Refused;
    auto cmd = std::make_unique<TInteractiveCmd>(ACom, AOld, AEntry);
    // The edit was worked out on the entry itself: it goes back to what it held, and the
    // command's redo makes the change.
    AEntry->FData = TInteractiveData();
    AOld.AssignTo(&AEntry->FData);
    return Push(std::move(cmd));
}

TEditSession* EditSessionOf(const TWireComponent* ACom)
{
    IPageWorkerCanvas* canvas = WorkerCanvas(ACom);
    return canvas ? canvas->EditSession() : nullptr;
}

TEditResult ChangeColor(TWireComponent* ACom, quint32 AValue)
{
    if (!ACom)
        return TEditResult::Refused;
    if (TEditSession* session = EditSessionOf(ACom))
        return session->SetColor(ACom, AValue);
    ACom->SetColor(TAlphaColor(AValue));
    return TEditResult::Applied;
}

TEditResult ChangeProperties(TWireComponent* ACom, const TPropValues& AValues)
{
    if (!ACom)
        return TEditResult::Refused;
    if (TEditSession* session = EditSessionOf(ACom))
        return session->SetProperties(ACom, AValues);
    for (const auto& [name, value] : AValues)
        ACom->SetComponentPropValue(name, value);
    return TEditResult::Applied;
}
