/*
 * Keeps commands and the actions that show them in two maps joined by name, and writes each rule's
 * answer onto its action. Announcements come in through Follow, which applies the rules concerned
 * with one shared context; a trigger comes in through Run, which asks the rule again, runs the
 * command and then announces a page change. Adding and binding may happen in either order, since
 * the pair is looked up at each evaluation, but a bound action shows its state only after Follow,
 * Evaluate or EvaluateAll has reached it.
 */
#include "editor/canvas/UCommandCatalogue.h"

#include "PCommon/Pages/UWirePages.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAction>
#include <algorithm>

namespace {
// The context of every rule changes with these: the canvas may be covered, the preview
// rests most commands, and a project's end takes its page.
constexpr TCommandSignals kEveryRuleFollows =
    TCommandSignals(TCommandSignal::Preview) | TCommandSignal::CoveringView | TCommandSignal::Project;
} // namespace

bool TCommandContext::AnyLocked() const
{
    return std::any_of(Selection.begin(), Selection.end(), [](TWireComponent* c) { return c->Locked(); });
}

TCommandCatalogue::TCommandCatalogue(IWindowCommandHost* AHost, QObject* AParent) : QObject(AParent), FHost(AHost) {}

void TCommandCatalogue::Add(TWindowCommand ACommand)
{
    const QString name = ACommand.Name;
    FCommands[name] = std::move(ACommand);
}

void TCommandCatalogue::AddOnPage(const QString& AName, std::function<void(const TCommandContext&)> ARun,
                                  std::function<TCommandState(const TCommandContext&)> AState,
                                  TCommandSignals AFollows)
{
    TWindowCommand c;
    c.Name = AName;
    // The guard stands apart from the rule: even where AState answers enabled without a page, ARun
    // is not entered without a worker and an active group.
    c.Run = [ARun = std::move(ARun)](const TCommandContext& AContext) {
        if (AContext.OnPage())
            ARun(AContext);
    };
    c.State = std::move(AState);
    c.Follows = AFollows;
    Add(std::move(c));
}

const TWindowCommand* TCommandCatalogue::Find(const QString& AName) const
{
    // The pointer leads into a map node, so later additions leave it valid; adding the same name
    // again overwrites what it points to.
    const auto it = FCommands.find(AName);
    return it == FCommands.end() ? nullptr : &it->second;
}

TCommandContext TCommandCatalogue::Context() const
{
    TCommandContext c;
    c.Host = FHost;
    // Dropping the worker under a covering view also leaves Active null, Selection empty and
    // Preview false, so page rules see no page at all.
    c.Worker = FHost->CoveringViewShown() ? nullptr : FHost->CommandPageWorker();
    c.Active = c.Worker ? c.Worker->ActiveGroup() : nullptr;
    if (c.Active)
        c.Selection = c.Active->SelItems();
    c.Project = FHost->CommandProject();
    c.HasDocument = c.Project && c.Project->GetDocument();
    c.TeamProject = c.Project && c.Project->GetIsTeamProject();
    c.Preview = c.Worker && c.Worker->IsPreview();
    c.PageLocked = FHost->CommandPageLocked();
    return c;
}

void TCommandCatalogue::Bind(QAction* AAction)
{
    // The name is the key to the command, so the action needs its object name before it is bound.
    const QString name = AAction->objectName();
    FActions[name] = AAction;
    connect(AAction, &QAction::triggered, this, [this, name] { Run(name); });
}

bool TCommandCatalogue::Apply(const TWindowCommand& ACommand, QAction* AAction, const TCommandContext& AContext)
{
    TCommandState s = ACommand.State ? ACommand.State(AContext) : TCommandState::On(true);
    // The preview overrides the rule's answer; the other fields of the state are still applied.
    if (AContext.Preview && !ACommand.RunsInPreview)
        s.Enabled = false;
    // An unset optional leaves that property of the action as it was. Setting the check mark emits
    // toggled, not triggered, so it does not run the command.
    if (s.Checked)
        AAction->setChecked(*s.Checked);
    if (s.Visible)
        AAction->setVisible(*s.Visible);
    if (s.MenuHidden)
        AAction->setProperty("menuHidden", *s.MenuHidden);
    if (s.Text)
        AAction->setText(*s.Text);
    if (s.Data)
        AAction->setData(*s.Data);
    AAction->setEnabled(s.Enabled);
    return s.Enabled;
}

void TCommandCatalogue::Follow(TCommandSignals ASignals)
{
    const bool every = ASignals & kEveryRuleFollows;
    // Gathered at the first rule that needs it, then shared: a signal that no bound command
    // follows costs no context.
    std::optional<TCommandContext> context;
    for (const auto& [name, action] : FActions) {
        const TWindowCommand* command = Find(name);
        // The action pointer turns null once its action is destroyed; such entries stay in the map
        // and are skipped.
        if (!action || !command || (!every && !(command->Follows & ASignals)))
            continue;
        if (!context)
            context = Context();
        Apply(*command, action, *context);
    }
}

void TCommandCatalogue::EvaluateAll()
{
    const TCommandContext context = Context();
    for (const auto& [name, action] : FActions)
        if (const TWindowCommand* command = Find(name); action && command)
            Apply(*command, action, context);
}

bool TCommandCatalogue::Evaluate(const QString& AName)
{
    const TWindowCommand* command = Find(AName);
    const auto it = FActions.find(AName);
    if (!command || it == FActions.end() || !it->second)
        return false;
    return Apply(*command, it->second, Context());
}

void TCommandCatalogue::Run(const QString& AName)
{
    if (FHost->CommandsSuspended() || !Evaluate(AName))
        return;
    // A command may close the window that holds the catalogue (its dialogs run an event loop).
    const QPointer<TCommandCatalogue> self(this);
    // Evaluate returned true, so the name is known here. The context is gathered anew, after the
    // rule was applied.
    Find(AName)->Run(Context());
    if (!self)
        return;
    FHost->CommandRan();
    // What the command changed on the page shows in the rules that look at the page.
    Follow(TCommandSignal::Page);
}
