#pragma once
// The one way a page is changed from outside the model: a change is handed over as a
// command, and pushing it runs the command's redo (which IS the change) and records it in
// one move. Undo and redo later run the same code that made the change, so the history
// cannot drift from what happened. One session per page worker; it records into the
// history of the page the worker shows.
//
// While a pushed command runs, whatever the model records on its own through the undo sink
// belongs to that command and is not recorded a second time.
#include <QList>
#include <QPair>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "components/model/UUndoCommands.h"
#include "components/model/UWorkerCanvas.h"

class TInteractiveEntry;
class TInteractiveData;

// What became of a pushed change.
enum class TEditResult {
    Applied,   // made and recorded (or made while recording is off)
    Unchanged, // the command changes nothing: neither run nor recorded
    Refused,   // the command cannot apply (a key is no longer on the page): nothing changed
    Failed     // the change raised while being made: not recorded, the failure is logged
};

// Property values of one component, by published name.
using TPropValues = QList<QPair<QString, QVariant>>;

class TEditSession {
public:
    // AWorker: the page worker the commands act through (it implements IPageWorkerCanvas).
    // The page's own session owns the page's history (AHistory); a session over another's
    // sink (EditSessionOf) only borrows it.
    TEditSession(QObject* AWorker, std::unique_ptr<IWireUndoSink> AHistory);
    TEditSession(QObject* AWorker, IWireUndoSink* ASink);
    TEditSession(TEditSession&&) = default;
    TEditSession& operator=(TEditSession&&) = default;
    TEditSession(const TEditSession&) = delete;
    TEditSession& operator=(const TEditSession&) = delete;

    IWireUndoSink* Sink() const { return FSink; }
    // A session over the same page and history that only borrows the history.
    TEditSession Borrow() const { return TEditSession(FWorker, FSink); }

    // Runs the command's redo and records it; a command that records nothing is not run,
    // one that cannot apply is refused before anything changes.
    TEditResult Push(std::unique_ptr<TCommandBase> ACommand);
    // The same for a component that owns the recording of its own edits (the cells of a
    // repeater): recorded even while only such owners record.
    TEditResult PushOwn(std::unique_ptr<TCommandBase> ACommand);

    // ---- typed changes ----
    // Sets published properties of a component; the values before are read from it.
    TEditResult SetProperties(TWireComponent* ACom, const TPropValues& AValues);
    // The fill colour of a component (every kind has one, listed among its properties or not).
    TEditResult SetColor(TWireComponent* ACom, quint32 AValue);
    // The fixed bands of a long page become ANew (AOld: what they are now).
    TEditResult SetPageClipArea(const QRectF& AOld, const QRectF& ANew);
    // The interaction entry of the component gets the data the entry holds now; AOld is
    // what it held before the edit. The entry is given its old data back first, so the
    // change is made by the command alone; its redo puts back the very objects the edit
    // worked on, so pointers into them stay good.
    TEditResult SetInteraction(TWireComponent* ACom, const TInteractiveData& AOld, TInteractiveEntry* AEntry);
    // Switches a font style (bold, italic, underline, strike-out) on (AOn) or off for the
    // text components among AComs.
    TEditResult SetFontStyle(const QList<TWireComponent*>& AComs, TFontStyle AStyle, bool AOn);

    // Components made on the page outside the history (drafts, each entered in ACommand
    // with its sheet) become one add step: the drafts are taken off again and the
    // command's redo makes the components from their sheets. Gives the components made,
    // in the order of ADrafts (none for one the redo did not make); where the change is
    // refused or changes nothing the drafts stay and are given back.
    QList<TWireComponent*> AddDrafts(std::unique_ptr<TAddCmd> ACommand, const QList<TWireComponent*>& ADrafts,
                                     TEditResult* AResult = nullptr);
    // A change a component works out itself (fitting a picture, filling a text) to the
    // named properties: the work runs, the properties go back to their values before, and
    // the command's redo sets the values the work arrived at.
    TEditResult ChangeWorkedOut(TWireComponent* ACom, const QStringList& ANames, const std::function<void()>& AWork);
    // The end of a live edit (a drag that showed its result as it went): the component's
    // named properties go back to the values at the start, AStart, and the command's redo
    // sets the values the edit arrived at.
    TEditResult CommitLiveEdit(TWireComponent* ACom, const TPropValues& AStart);
    // A change that had to be worked out on the page itself (a conversion that builds
    // components as it goes) and that ACommand describes whole: the command's undo takes
    // the work back and the push makes the change again by its redo, so what stands is
    // what redo makes. Refused after the undo: the page is as before the work.
    TEditResult Replay(std::unique_ptr<TCommandBase> ACommand);
    // A change worked out on the page by AWork while nothing is recorded, that ACommand
    // (asked after the work; none: nothing to record) describes whole. The command's redo
    // finds its state standing and keeps it, so what the user works on stays; undo and redo
    // later restore. AOwn: recorded as the edit owner's own (PushOwn).
    TEditResult PushWorkedOut(const std::function<void()>& AWork,
                              const std::function<std::unique_ptr<TCommandBase>()>& ACommand, bool AOwn = false);
    // The drafts, each with its sheet as it is now, as one add step (AddDrafts above).
    QList<TWireComponent*> AddDrafts(const QList<TWireComponent*>& ADrafts, TEditResult* AResult = nullptr);
    // Components made into a repeater on the page, the conversion worked out there: in the
    // group AParentID, the components AComIDs whose sheet was AOldSheet became the repeater
    // ARepeaterID of sheet ARepeaterSheet (AOldEditGroupID: the group edited before). Made
    // again by the conversion's redo (Replay).
    TEditResult ConvertedToRepeater(const QString& AParentID, const QString& AOldEditGroupID, const QString& AOldSheet,
                                    const QString& ARepeaterSheet, const QStringList& AComIDs,
                                    const QString& ARepeaterID);
    // Components that change in a way only their elements tell (an icon taken from a
    // library, cells made or dropped by a repeater's new size), worked out by AWork while
    // nothing is recorded: one step that gives each changed component its element before
    // back and its element after again. The components the user works on stay themselves.
    // AOwn: recorded as the edit owner's own (PushOwn).
    TEditResult ReplaceWorkedOut(const QList<TWireComponent*>& AComs, const std::function<void()>& AWork,
                                 bool AOwn = false);
    // One draft, with its sheet as it is now.
    TWireComponent* AddDraft(TWireComponent* ADraft, TEditResult* AResult = nullptr);
    // Components made on the page that stand as made, recorded as one add step with their
    // sheets as they are now: the add's redo finds them standing and keeps them (a pasted
    // component was made from its sheet already, so keeping it spares making it twice).
    // Nothing is recorded for an empty list.
    TEditResult AddMade(const QList<TWireComponent*>& AComs);
    // The component a key names on the session's page, or none.
    TWireComponent* ComOfKey(const QString& AKey) const;

    // Everything pushed while the macro lives is one undo step.
    class TMacro {
    public:
        explicit TMacro(TEditSession* ASession) : FStep(ASession ? ASession->FSink : nullptr) {}

    private:
        TUndoStep FStep;
    };
    TMacro Macro() { return TMacro(this); }

    // The content of a component that keeps its own states for the history (IContentHolder:
    // the cells of a table, of a repeater) goes from ABefore to AAfter: the step's redo puts
    // AAfter in place, leaving a component that holds it already as it is. Refused for a
    // component that holds no content of its own. AOwn: recorded as the edit owner's own
    // (PushOwn).
    TEditResult SetContent(TWireComponent* ACom, TContentStatePtr ABefore, TContentStatePtr AAfter,
                           bool AOwn = false);

private:
    TEditResult Run(std::unique_ptr<TCommandBase> ACommand, bool AOwn);
    // Binds the command to the session's worker: none when the change may go on, else its
    // result (refused, or unchanged for a command that changes nothing).
    std::optional<TEditResult> Bind(TCommandBase* ACommand) const;
    // Bind, then the command's own check that it can apply (refused when not).
    std::optional<TEditResult> BindApplicable(TCommandBase* ACommand) const;

    QPointer<QObject> FWorker;
    std::unique_ptr<IWireUndoSink> FHistory;
    IWireUndoSink* FSink;
};

// The edit session of the component's editing canvas, none off one. A session holds no
// state beyond its canvas and undo sink, so a canvas that keeps none of its own gets one
// over its sink.
std::optional<TEditSession> EditSessionOf(const TWireComponent* ACom);
// Sets published properties of the component through its page's edit session, one step of
// the history; off an editing canvas (no history to keep) they are set as they are.
TEditResult ChangeProperties(TWireComponent* ACom, const TPropValues& AValues);
// A change worked out on the component's page that the command describes whole, made again
// by the command's redo through the page's edit session (TEditSession::Replay); off an
// editing canvas (no history) the change stands as worked out.
TEditResult ReplayChange(const TWireComponent* ACom, std::unique_ptr<TCommandBase> ACommand);
// The same for the fill colour.
TEditResult ChangeColor(TWireComponent* ACom, quint32 AValue);

// An edit worked out on the page (a conversion, the items of a multi-panel component
// changed), noted part by part as the edit goes, each part once it is done (a component
// that goes, before it goes), and made one step of the page's history at its end: the
// step's redo makes the change again, so what stands is what redo makes (Replay). Off an
// editing canvas nothing is noted and the change stands as worked out.
class TWorkedOutStep {
public:
    // The step goes into the history of the component's page.
    explicit TWorkedOutStep(const TWireComponent* AOwner);
    // The step goes through the session.
    explicit TWorkedOutStep(TEditSession* ASession);

    // Runs the edit while the model's own recording is held: what the components record of
    // it themselves belongs to this step.
    void Work(const std::function<void()>& AWork);
    // Whether undo and redo of the values noted from now on select their components (they
    // do unless told otherwise).
    void SetSelectsOnUndo(bool AValue) { FSelects = AValue; }
    // A property of the component went from AOld to ANew.
    void Value(TWireComponent* ACom, const QString& AName, const QVariant& AOld, const QVariant& ANew);
    // The component changed in place; ABefore: its element before (nothing is noted when the
    // element is the same).
    void Replaced(TWireComponent* ACom, const QString& ABefore);
    // The component is about to go (its element is taken now), or was made.
    void Removing(TWireComponent* ACom) { Component(ACom, true); }
    void Added(TWireComponent* ACom) { Component(ACom, false); }
    // An item of a multi-panel component is about to go, or was made.
    void PanelItemRemoving(const TWireGroup* APanel, TWireComponent* AItem) { PanelItem(APanel, AItem, true); }
    void PanelItemAdded(const TWireGroup* APanel, TWireComponent* AItem) { PanelItem(APanel, AItem, false); }
    // Whether anything is noted.
    bool IsEmpty() const;
    // Makes the noted step (none noted: Unchanged); the parts' commands are dropped after.
    TEditResult Commit();

private:
    bool Noting() const { return FSession.has_value(); }
    void Append(std::unique_ptr<TCommandBase> APart);
    void Component(TWireComponent* ACom, bool ARemoving);
    void PanelItem(const TWireGroup* APanel, TWireComponent* AItem, bool ARemoving);
    std::optional<TEditSession> FSession;
    std::unique_ptr<TCmdArray> FStep;
    // The last part when it can take more of its kind.
    TPropertyCmd* FLastValues = nullptr;
    QSet<QString> FLastNames; // key|name of the values in it
    TMultiPanelAddCmd* FLastPanel = nullptr; // a removal when FLastPanelRemoves
    bool FLastPanelRemoves = false;
    QString FLastPanelID;
    bool FSelects = true;
};
