#pragma once
// The window's commands, registered by the features they belong to: each names its action
// (`Act_…`), what it runs, the rule that enables it and the announcements that rule follows.
// The window builds its actions from the catalogue and hands each command a context; a
// rule is evaluated again only when one of the announcements it follows fires.
#include <QFlags>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>

class QAction;
class QWidget;
class TWirePageWorker;
class TWirePageWorkContainer;
class TWireGroup;
class TWireComponent;
class TProjectManager;

// What a state rule may follow.
enum class TCommandSignal : unsigned {
    Selection = 1u << 0,   // the selection of the active group changed
    ActiveGroup = 1u << 1, // a group was entered or left
    Page = 1u << 2,        // the open page or its components changed, or another page opened
    Preview = 1u << 3,     // a preview started or stopped, or may start again
    PageLock = 1u << 4,    // the open page may be edited or not (team projects)
    Clipboard = 1u << 5,   // the system clipboard changed
    UndoHistory = 1u << 6, // a step was recorded, undone or redone
    Zoom = 1u << 7,
    Project = 1u << 8,     // a project opened or closed, or its kind changed
    CoveringView = 1u << 9, // the flow chart or the mind map opened or closed over the canvas
    Guides = 1u << 10,     // rulers and guide lines
    DataFill = 1u << 11,   // the data fill resources came or went
};
Q_DECLARE_FLAGS(TCommandSignals, TCommandSignal)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCommandSignals)

// What the window offers every command beyond the page: the window implements it and
// hands it to the catalogue. What a feature's commands ask of the window besides is that
// feature's own host, declared beside its Register function.
class IWindowCommandHost {
public:
    virtual ~IWindowCommandHost() = default;
    virtual QWidget* CommandWindow() = 0;
    // The page worker of the open page, null without one.
    virtual TWirePageWorker* CommandPageWorker() const = 0;
    // True while a view (flow chart, mind map) covers the canvas.
    virtual bool CoveringViewShown() const = 0;
    virtual TProjectManager* CommandProject() const = 0;
    virtual TWirePageWorkContainer* CommandWorkContainer() const = 0;
    virtual bool CommandPageLocked() const = 0;
    // Undo and redo are offered once the inspector stands (a colour drop-down records each
    // choice as it is made, so they need not wait for it to close).
    virtual bool HistoryFree() const = 0;
    // No command runs while a tool owns the window (image crop).
    virtual bool CommandsSuspended() const = 0;
    // After a command ran: locks, order, names and visibility show in the outline.
    virtual void CommandRan() = 0;
};

// What a command and a rule see: gathered afresh for each run and each evaluation.
struct TCommandContext {
    IWindowCommandHost* Host = nullptr;
    // The open page's worker; null without a page and while a view covers the canvas.
    TWirePageWorker* Worker = nullptr;
    TWireGroup* Active = nullptr;
    QList<TWireComponent*> Selection;
    TProjectManager* Project = nullptr;
    bool HasDocument = false;
    bool TeamProject = false;
    bool Preview = false;
    bool PageLocked = false;

    int Count() const { return int(Selection.size()); }
    TWireComponent* One() const { return Selection.size() == 1 ? Selection.first() : nullptr; }
    bool AnyLocked() const;
    // The commands on the page's components run with a worker and an active group.
    bool OnPage() const { return Worker && Active; }
};

// A rule's answer: enabled, and what else the rule decides about its action.
struct TCommandState {
    bool Enabled = false;
    std::optional<bool> Checked;
    std::optional<bool> Visible;
    // Left out of the page menus (the shortcut still works while enabled).
    std::optional<bool> MenuHidden;
    std::optional<QString> Text;
    std::optional<int> Data;

    static TCommandState On(bool AEnabled)
    {
        TCommandState s;
        s.Enabled = AEnabled;
        return s;
    }
};

struct TWindowCommand {
    QString Name;
    std::function<void(const TCommandContext&)> Run;
    // Without a rule the command is always enabled.
    std::function<TCommandState(const TCommandContext&)> State;
    TCommandSignals Follows;
    // Most commands rest while a preview runs; these go on working.
    bool RunsInPreview = false;
};

class TCommandCatalogue : public QObject {
    Q_OBJECT
public:
    explicit TCommandCatalogue(IWindowCommandHost* AHost, QObject* AParent = nullptr);

    // A name registered twice keeps the later registration.
    void Add(TWindowCommand ACommand);
    // A command on the page's components: it runs only with an open page and active group.
    void AddOnPage(const QString& AName, std::function<void(const TCommandContext&)> ARun,
                   std::function<TCommandState(const TCommandContext&)> AState, TCommandSignals AFollows);
    const TWindowCommand* Find(const QString& AName) const;
    bool Contains(const QString& AName) const { return Find(AName) != nullptr; }

    TCommandContext Context() const;
    // The action shows the command's state and its trigger runs the command, after the rule
    // is asked once more: a command that is not enabled does nothing, also from its key.
    void Bind(QAction* AAction);
    // Evaluates the rules that follow any of the signals.
    void Follow(TCommandSignals ASignals);
    void EvaluateAll();
    // Evaluates one command's rule and shows it; false when the command may not run now.
    bool Evaluate(const QString& AName);

private:
    bool Apply(const TWindowCommand& ACommand, QAction* AAction, const TCommandContext& AContext);
    void Run(const QString& AName);

    IWindowCommandHost* FHost;
    std::map<QString, TWindowCommand> FCommands;
    std::map<QString, QPointer<QAction>> FActions;
};
