/*
 * Makes changes to a page's components as commands and hands them to an undo sink. A new change
 * goes through Push: Bind gives the command its page worker, BindApplicable checks it, and Run
 * makes it while the sink's recording is held, then adds it to the sink. A change that is already
 * on the page goes through Replay, which undoes it first so that the same path makes and records
 * it. TWorkedOutStep collects the parts of a longer change and replays them as one command.
 * ChangeColor and ChangeProperties look for a component's session and set the value directly when
 * there is none.
 */
#include "components/model/UEditSession.h"

#include <QMetaEnum>
#include <QPointer>
#include <exception>

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "components/model/UComLookup.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireTextComponent.h"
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
    // Releasing in the destructor gives recording back also when the held work raises.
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

// FSink is taken from FHistory, so the class must declare FHistory before FSink: members are
// initialised in order of declaration.
TEditSession::TEditSession(QObject* AWorker, std::unique_ptr<IWireUndoSink> AHistory)
    : FWorker(AWorker), FHistory(std::move(AHistory)), FSink(FHistory.get())
{
}

TEditSession::TEditSession(QObject* AWorker, IWireUndoSink* ASink) : FWorker(AWorker), FSink(ASink) {}

TEditResult TEditSession::Push(std::unique_ptr<TCommandBase> ACommand)
{
    return Run(std::move(ACommand), false);
}

TEditResult TEditSession::PushOwn(std::unique_ptr<TCommandBase> ACommand)
{
    return Run(std::move(ACommand), true);
}

// An empty result means go on; a value is the outcome the caller must return. The worker is set
// before IsValid is asked. A null command or a missing worker is refused, while a command that is
// not valid counts as nothing to change.
std::optional<TEditResult> TEditSession::Bind(TCommandBase* ACommand) const
{
    if (!ACommand || !FWorker)
        return TEditResult::Refused;
    try {
        ACommand->SetPageWorker(FWorker.data());
    } catch (const std::exception& e) {
        // A canvas that is no page worker's.
        Warn(QStringLiteral("change refused"), ExceptionMessage(e));
        return TEditResult::Refused;
    }
    if (!ACommand->IsValid())
        return TEditResult::Unchanged;
    return std::nullopt;
}

// Adds CanApply to Bind, with the same meaning of the result. An exception from it becomes a
// refusal, and up to here the command has not been made.
std::optional<TEditResult> TEditSession::BindApplicable(TCommandBase* ACommand) const
{
    if (const auto stop = Bind(ACommand))
        return stop;
    try {
        if (!ACommand->CanApply())
            return TEditResult::Refused;
    } catch (const std::exception& e) {
        // A key that is none.
        Warn(QStringLiteral("change refused"), ExceptionMessage(e));
        return TEditResult::Refused;
    }
    return std::nullopt;
}

TEditResult TEditSession::Run(std::unique_ptr<TCommandBase> ACommand, bool AOwn)
{
    if (const auto stop = BindApplicable(ACommand.get()))
        return *stop;
    try {
        // The hold ends with this block, before the sink is given the command below, so that it
        // covers the change and not the record.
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
        // The old values are only noted in this loop, so an unpublished name refuses the whole set
        // with nothing changed.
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
    // The checks come before the exchange, because the exchange alters the entry and a refusal
    // after it would leave the entry without the edit. Push binds and checks the command again.
    if (const auto stop = BindApplicable(cmd.get()))
        return *stop;
    // The edit was worked out on the entry itself: the entry goes back to what it held and
    // the command takes the objects worked on, which its redo puts back. Whoever points
    // into them (the interaction panel's rows, the component's last place) still does.
    cmd->ExchangeWith(AEntry->FData);
    return Push(std::move(cmd));
}

TEditResult TEditSession::SetFontStyle(const QList<TWireComponent*>& AComs, TFontStyle AStyle, bool AOn)
{
    // The styles as the published picker value reads them: "[fsBold,fsItalic]".
    const QMetaEnum names = QMetaEnum::fromType<TFontStyles>();
    const auto pickerText = [&names](TFontStyles AStyles) {
        QStringList set;
        // The zero value is skipped, since it is no flag of its own. With no style set the text is
        // "[]".
        for (int i = 0; i < names.keyCount(); ++i)
            if (names.value(i) != 0 && AStyles.testFlag(TFontStyle(names.value(i))))
                set << QString::fromLatin1(names.key(i));
        return QLatin1Char('[') + set.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    const QString name = QStringLiteral("StylesEnum");
    auto cmd = std::make_unique<TPropertyCmd>();
    for (TWireComponent* c : AComs)
        if (auto* text = qobject_cast<TWireTextComponent*>(c); text && text->HasPublishedProperty(name)) {
            TFontStyles styles = text->TextFontStyles();
            styles.setFlag(AStyle, AOn);
            // Every text is noted, changed or not: undo and redo select what the user had.
            cmd->AddPropValue(text, name, text->GetComponentPropValue(name), pickerText(styles), false, false);
        }
    return Push(std::move(cmd));
}

// Splits at the first bar: "|c1" has an empty group path and the identifier "c1". A key without a
// bar names nothing.
TWireComponent* TEditSession::ComOfKey(const QString& AKey) const
{
    auto* canvas = dynamic_cast<IPageWorkerCanvas*>(FWorker.data());
    const qsizetype bar = AKey.indexOf(QLatin1Char('|'));
    if (!canvas || bar < 0)
        return nullptr;
    return canvas->GetComByGroupIDPath(AKey.left(bar), AKey.mid(bar + 1), false);
}

// Turns drafts on the page into recorded components by replaying their add command. A stop before
// the replay returns ADrafts itself; after it, the list holds what stands under each draft's key,
// in the order of ADrafts, with null where nothing is found.
QList<TWireComponent*> TEditSession::AddDrafts(std::unique_ptr<TAddCmd> ACommand,
                                              const QList<TWireComponent*>& ADrafts, TEditResult* AResult)
{
    TEditResult result = TEditResult::Refused;
    const auto done = [&](const QList<TWireComponent*>& AComs) {
        if (AResult)
            *AResult = result;
        return AComs;
    };
    if (!ACommand || !FWorker)
        return done(ADrafts);
    if (!ACommand->IsValid()) {
        result = TEditResult::Unchanged;
        return done(ADrafts);
    }
    // Every entry is a draft on the page with its sheet: otherwise nothing is taken off.
    // One index of the page for all the entries, and another once the add has made the
    // components again: a search of the page per key is quadratic in a large paste.
    auto* canvas = dynamic_cast<IPageWorkerCanvas*>(FWorker.data());
    TComLookup before(canvas);
    QList<TWireComponent*> drafts;
    for (const TComEntry& e : ACommand->Entries()) {
        TWireComponent* draft = before.FindKey(TCommandBase::ComKey(e.GroupPath, e.ControlID));
        if (!draft || !draft->ParentGroup() || !e.HasXml())
            return done(ADrafts);
        drafts << draft;
    }
    // Only keys are carried across the replay: it takes the drafts off and makes the components
    // again, so the draft pointers are not used after it.
    QStringList keys;
    for (TWireComponent* draft : ADrafts)
        keys << TCommandBase::ComKey(draft);
    // The drafts selected now are the components selected after: the user sees no difference.
    QStringList selected;
    for (TWireComponent* draft : drafts)
        if (draft->IsSelected())
            selected << TCommandBase::ComKey(draft);
    // The add's undo takes the drafts off as it will take the components off later.
    result = Replay(std::move(ACommand));
    // Selecting adds no component and takes none: the index holds for what follows it.
    TComLookup after(canvas);
    QList<TWireGroup*> groups;
    for (const QString& key : selected)
        if (TWireComponent* com = after.FindKey(key); com && com->ParentGroup()) {
            com->ParentGroup()->AddComToSelItems(com);
            if (!groups.contains(com->ParentGroup()))
                groups << com->ParentGroup();
        }
    // Each group is told once, after all its components have joined the selected items.
    for (TWireGroup* group : groups)
        group->SelCurrentItems();
    QList<TWireComponent*> made;
    for (const QString& key : keys)
        made << after.FindKey(key);
    return done(made);
}

// Records the effect of AWork on the named properties. Their values are read before and after the
// work, then set back, and the pushed command makes the change again. If a width goes from 10 to
// 25, the command notes both, the width returns to 10, and Push sets 25. What the work does to
// properties outside ANames is not noted.
TEditResult TEditSession::ChangeWorkedOut(TWireComponent* ACom, const QStringList& ANames,
                                          const std::function<void()>& AWork)
{
    if (!ACom || !AWork)
        return TEditResult::Refused;
    QVariantList before, after;
    for (const QString& name : ANames)
        before << ACom->GetComponentPropValue(name);
    // The work may delete the component; the guarded pointer shows that, and there is then nothing
    // left to note.
    const QPointer<TWireComponent> com(ACom);
    {
        THeld held(FSink);
        AWork();
    }
    if (!com)
        return TEditResult::Failed;
    for (const QString& name : ANames)
        after << ACom->GetComponentPropValue(name);
    auto cmd = std::make_unique<TPropertyCmd>();
    for (int i = 0; i < ANames.size(); ++i)
        cmd->AddPropValue(ACom, ANames[i], before[i], after[i], false, true);
    // Asked before the values are set back, so that work without effect leaves the component
    // alone.
    if (!cmd->IsValid())
        return TEditResult::Unchanged;
    {
        // Back to where the work began: the command's redo makes the change.
        THeld held(FSink);
        for (int i = 0; i < ANames.size(); ++i)
            ACom->SetComponentPropValue(ANames[i], before[i]);
    }
    return Push(std::move(cmd));
}

// The edit has already happened live, with AStart holding the values from before it. The current
// values become the new ones, the start values are put back, and the command makes the edit.
TEditResult TEditSession::CommitLiveEdit(TWireComponent* ACom, const TPropValues& AStart)
{
    if (!ACom)
        return TEditResult::Refused;
    auto cmd = std::make_unique<TPropertyCmd>();
    for (const auto& [name, start] : AStart)
        cmd->AddPropValue(ACom, name, start, ACom->GetComponentPropValue(name), false, true);
    if (!cmd->IsValid())
        return TEditResult::Unchanged;
    {
        THeld held(FSink);
        for (const auto& [name, start] : AStart)
            ACom->SetComponentPropValue(name, start);
    }
    return Push(std::move(cmd));
}

// For a change the page already shows. Bind comes first so that Undo has its page worker; CanApply
// waits for Push, which asks it on the page as it is before the change. When Undo raises, nothing
// is pushed.
TEditResult TEditSession::Replay(std::unique_ptr<TCommandBase> ACommand)
{
    if (const auto stop = Bind(ACommand.get()))
        return *stop;
    try {
        THeld held(FSink);
        ACommand->Undo();
    } catch (const std::exception& e) {
        Warn(QStringLiteral("change could not be taken back to be made again; not recorded"), ExceptionMessage(e));
        return TEditResult::Failed;
    }
    return Push(std::move(ACommand));
}

// Runs the work first and builds the command from what it left. The work is not taken back here,
// so the command's Make runs on the page as the work left it. A null command means that there was
// nothing to record.
TEditResult TEditSession::PushWorkedOut(const std::function<void()>& AWork,
                                        const std::function<std::unique_ptr<TCommandBase>()>& ACommand, bool AOwn)
{
    if (!AWork || !ACommand)
        return TEditResult::Refused;
    {
        THeld held(FSink);
        AWork();
    }
    std::unique_ptr<TCommandBase> cmd = ACommand();
    if (!cmd)
        return TEditResult::Unchanged;
    return AOwn ? PushOwn(std::move(cmd)) : Push(std::move(cmd));
}

TEditResult TEditSession::ConvertedToRepeater(const QString& AParentID, const QString& AOldEditGroupID,
                                              const QString& AOldSheet, const QString& ARepeaterSheet,
                                              const QStringList& AComIDs, const QString& ARepeaterID)
{
    return Replay(std::make_unique<TTranstateToRepeaterCmd>(AParentID, AOldEditGroupID, AOldSheet, ARepeaterSheet,
                                                            AComIDs, ARepeaterID));
}

// Compares each component's XML text before and after the work and records a replacement for those
// that differ. With three components of which one changed, the step is a single TReplaceCmd; with
// two changed it is a TCmdArray of two.
TEditResult TEditSession::ReplaceWorkedOut(const QList<TWireComponent*>& AComs, const std::function<void()>& AWork,
                                           bool AOwn)
{
    std::vector<std::pair<QPointer<TWireComponent>, QString>> before;
    before.reserve(size_t(AComs.size()));
    for (TWireComponent* c : AComs)
        if (c)
            before.emplace_back(c, ComponentXmlText(c));
    const auto command = [&]() -> std::unique_ptr<TCommandBase> {
        std::vector<std::unique_ptr<TCommandBase>> parts;
        // A component deleted by the work has a null pointer here and is passed over.
        for (const auto& [com, xml] : before)
            if (com)
                if (QString after = ComponentXmlText(com); after != xml)
                    parts.push_back(std::make_unique<TReplaceCmd>(com, xml, after));
        if (parts.size() == 1)
            return std::move(parts.front());
        if (parts.empty())
            return nullptr;
        auto step = std::make_unique<TCmdArray>();
        for (auto& part : parts)
            step->AddCommand(std::move(part));
        return step;
    };
    return PushWorkedOut(AWork, command, AOwn);
}

TWireComponent* TEditSession::AddDraft(TWireComponent* ADraft, TEditResult* AResult)
{
    if (!ADraft) {
        if (AResult)
            *AResult = TEditResult::Refused;
        return nullptr;
    }
    return AddDrafts(QList<TWireComponent*>{ADraft}, AResult).value(0);
}

namespace {
// An add command holding each component with its sheet as it is now.
std::unique_ptr<TAddCmd> AddCommandOf(const QList<TWireComponent*>& AComs)
{
    auto cmd = std::make_unique<TAddCmd>();
    for (TWireComponent* c : AComs)
        cmd->AddComponent(c, ComponentXmlText(c));
    return cmd;
}
} // namespace

QList<TWireComponent*> TEditSession::AddDrafts(const QList<TWireComponent*>& ADrafts, TEditResult* AResult)
{
    return AddDrafts(AddCommandOf(ADrafts), ADrafts, AResult);
}

TEditResult TEditSession::AddMade(const QList<TWireComponent*>& AComs)
{
    // Unlike AddDrafts nothing is undone first: Make runs with the components already in
    // existence.
    return Push(AddCommandOf(AComs));
}

TEditResult TEditSession::SetContent(TWireComponent* ACom, TContentStatePtr ABefore, TContentStatePtr AAfter,
                                     bool AOwn)
{
    if (!dynamic_cast<IContentHolder*>(ACom) || !ABefore || !AAfter)
        return TEditResult::Refused;
    return Run(std::make_unique<TContentCmd>(ACom, std::move(ABefore), std::move(AAfter)), AOwn);
}

// Prefers the session the canvas keeps and otherwise makes one on the canvas's undo manager. An
// empty result means that there is no session to record changes to this component.
std::optional<TEditSession> EditSessionOf(const TWireComponent* ACom)
{
    IPageWorkerCanvas* canvas = WorkerCanvas(ACom);
    if (!canvas)
        return std::nullopt;
    if (TEditSession* own = canvas->EditSession())
        return own->Borrow();
    auto* worker = dynamic_cast<QObject*>(canvas);
    if (!worker || !canvas->UndoManager())
        return std::nullopt;
    return TEditSession(worker, canvas->UndoManager());
}

TEditResult ReplayChange(const TWireComponent* ACom, std::unique_ptr<TCommandBase> ACommand)
{
    if (auto session = EditSessionOf(ACom))
        return session->Replay(std::move(ACommand));
    // Without a session the change, which is on the page already, simply stays and the command is
    // dropped.
    return TEditResult::Applied;
}

TEditResult ChangeColor(TWireComponent* ACom, quint32 AValue)
{
    if (!ACom)
        return TEditResult::Refused;
    if (auto session = EditSessionOf(ACom))
        return session->SetColor(ACom, AValue);
    ACom->SetColor(TAlphaColor(AValue));
    return TEditResult::Applied;
}

TEditResult ChangeProperties(TWireComponent* ACom, const TPropValues& AValues)
{
    if (!ACom)
        return TEditResult::Refused;
    if (auto session = EditSessionOf(ACom))
        return session->SetProperties(ACom, AValues);
    // Without a session the values are set one by one in list order, with no command made.
    for (const auto& [name, value] : AValues)
        ACom->SetComponentPropValue(name, value);
    return TEditResult::Applied;
}

// ---- TWorkedOutStep ----

TWorkedOutStep::TWorkedOutStep(const TWireComponent* AOwner) : FSession(EditSessionOf(AOwner))
{
    // FStep is made only when noting, which is why the noting methods test Noting before they
    // reach Append.
    if (Noting())
        FStep = std::make_unique<TCmdArray>();
}

TWorkedOutStep::TWorkedOutStep(TEditSession* ASession)
{
    if (ASession) {
        FSession = ASession->Borrow();
        FStep = std::make_unique<TCmdArray>();
    }
}

// Closes the open property and panel parts, so that what is noted later cannot slip into a part
// before this one: a value, a component and another value make three parts, in that order.
void TWorkedOutStep::Append(std::unique_ptr<TCommandBase> APart)
{
    FLastValues = nullptr;
    FLastNames.clear();
    FLastPanel = nullptr;
    FStep->AddCommand(std::move(APart));
}

// Runs the work also without a session. It notes nothing: the caller reports the effects through
// the other methods.
void TWorkedOutStep::Work(const std::function<void()>& AWork)
{
    if (!AWork)
        return;
    THeld held(FSession ? FSession->Sink() : nullptr);
    AWork();
}

// Adds to the open property part while it can. Two names of one component noted in a row share a
// part; the first name noted again starts a second part, so that both steps of its change are
// kept.
void TWorkedOutStep::Value(TWireComponent* ACom, const QString& AName, const QVariant& AOld, const QVariant& ANew)
{
    if (!Noting() || !ACom)
        return;
    // A value noted again is a part of its own: a property step keeps the first values
    // noted for a name.
    const QString noted = TCommandBase::ComKey(ACom) + QLatin1Char('|') + AName;
    if (FLastValues && (FLastValues->IsAutoSelected() != FSelects || FLastNames.contains(noted)))
        FLastValues = nullptr;
    if (!FLastValues) {
        // Taken back quietly before the replay makes it again: the selection stays.
        auto values = std::make_unique<TWorkedOutPropertyCmd>();
        values->SetIsAutoSelected(FSelects);
        // Append clears FLastValues and takes ownership, so the raw pointer is kept aside and
        // stored after it.
        TPropertyCmd* raw = values.get();
        Append(std::move(values));
        FLastValues = raw;
    }
    FLastNames.insert(noted);
    FLastValues->AddPropValue(ACom, AName, AOld, ANew, false, false);
}

void TWorkedOutStep::Replaced(TWireComponent* ACom, const QString& ABefore)
{
    if (!Noting() || !ACom)
        return;
    TCmdArray replaced;
    AddReplacedRecord(replaced, ACom, ABefore);
    for (int i = 0; i < replaced.GetEntryCount(); ++i)
        Append(replaced.TakeCommand(i));
}

// Takes the component's XML text at once, so a removal has to be noted while the component still
// exists.
void TWorkedOutStep::Component(TWireComponent* ACom, bool ARemoving)
{
    if (!Noting() || !ACom)
        return;
    std::unique_ptr<TAddCmd> part;
    if (ARemoving)
        part = std::make_unique<TDeleteCmd>();
    else
        part = std::make_unique<TAddCmd>();
    part->SetIsAutoUnGroup(false);
    part->AddComponent(ACom, ComponentXmlText(ACom));
    Append(std::move(part));
}

void TWorkedOutStep::PanelItem(const TWireGroup* APanel, TWireComponent* AItem, bool ARemoving)
{
    if (!Noting() || !APanel || !AItem)
        return;
    // Successive items of one panel in one direction share a command; another panel identifier or
    // a switch between adding and removing starts a new one.
    if (!FLastPanel || FLastPanelRemoves != ARemoving || FLastPanelID != APanel->ID()) {
        std::unique_ptr<TMultiPanelAddCmd> part;
        if (ARemoving)
            part = std::make_unique<TMultiPanelDelCmd>(APanel->ID());
        else
            part = std::make_unique<TMultiPanelAddCmd>(APanel->ID());
        TMultiPanelAddCmd* raw = part.get();
        Append(std::move(part));
        FLastPanel = raw;
        FLastPanelRemoves = ARemoving;
        FLastPanelID = APanel->ID();
    }
    FLastPanel->AddComponent(AItem, ComponentXmlText(AItem));
}

// True also when no step is being noted, as FStep is then null.
bool TWorkedOutStep::IsEmpty() const
{
    return !FStep || FStep->GetEntryCount() == 0;
}

// Replays the noted parts as one undo step. The parts are already on the page, so without a
// session there is nothing more to do and the result is Applied.
TEditResult TWorkedOutStep::Commit()
{
    if (!Noting())
        return TEditResult::Applied;
    if (IsEmpty())
        return TEditResult::Unchanged;
    // These point into parts that FStep is about to give away.
    FLastValues = nullptr;
    FLastNames.clear();
    FLastPanel = nullptr;
    // A step of one part is that part.
    std::unique_ptr<TCommandBase> step;
    if (FStep->GetEntryCount() == 1)
        step = FStep->TakeCommand(0);
    else
        step = std::move(FStep);
    const TEditResult result = FSession->Replay(std::move(step));
    // FStep was moved from or emptied above; a fresh array lets the object note another step.
    FStep = std::make_unique<TCmdArray>();
    return result;
}
