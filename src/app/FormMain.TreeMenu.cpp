// The page tree's context menu: prepared each time it opens from what the tree allows,
// each entry handing its page-tree action to the tree. Also a new program window and the
// sample text of a text area.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QProcess>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireLabels.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireProjectFragment.h"
#include "app/FormMain.h"

namespace {

// How an entry follows its action when the menu opens.
enum class TFollow { Enabled, Visible, None };

// One row of the menu, read twice: BuildProjectTreeMenu makes an action from it, and
// PrepareProjectTreeMenu finds that action again by name to set its state. Action is what the tree
// is asked about when the menu opens; it is also what a click runs, except for Mu_ProjectMoveTo.
struct TTreeMenuEntry {
    // Becomes the action's object name and the key for finding it, so it must be unique in the
    // table. Null makes the row a separator, whose other fields are then not read.
    const char* Name;
    TWireMessageID Text;
    TProjectAction Action;
    TFollow Follow;
    // Must not be null, as EntryText dereferences it; a row without a shortcut holds "".
    const char* Shortcut;
};

// The row order is the menu order. Separators are named by position, the first Mu_Sp_Edit and
// later ones Mu_Sp_LockPage, so another separator placed ahead of these would shift the names and
// break the lookups of Mu_Sp_LockPage.
const TTreeMenuEntry TreeMenuEntries[] = {
    {"Mu_ProjectNewPage", msgProjectNewPage, TProjectAction::paNewPage, TFollow::Enabled, "Ctrl+Enter"},
    {"Mu_InsertPage", msgProjectInsertPage, TProjectAction::paInsertPage, TFollow::Enabled, ""},
    {"Mu_ProjectNewChildPage", msgProjectNewChildPage, TProjectAction::paNewChildPage, TFollow::Enabled, ""},
    {"Mu_ProjectNewModule", msgProjectNewModule, TProjectAction::paNewModule, TFollow::Enabled, "Ctrl+Shift+Enter"},
    {"Mu_ProjectNewChildModule", msgProjectNewChildModule, TProjectAction::paNewChildModule, TFollow::Enabled, ""},
    {"Mu_ProjectClassifyModule", msgProjectClassifyModule, TProjectAction::paNewClassfiyModule, TFollow::Enabled, ""},
    {"Mu_ImportFragment", msgProjectImportFragment, TProjectAction::paImportFragment, TFollow::Enabled, ""},
    {nullptr, msgProjectImportFragment, TProjectAction::paNewPage, TFollow::None, ""},
    {"Mu_ProjectRename", msgRename, TProjectAction::paRename, TFollow::Enabled, "F2"},
    {"Mu_ProjectDelete", msgDelete, TProjectAction::paDelete, TFollow::Enabled, "Del"},
    {"Mu_ProjectClone", msgClone, TProjectAction::paClone, TFollow::Enabled, "Ctrl+D"},
    {"Mu_ProjectCopy", msgCopy, TProjectAction::paCopy, TFollow::Enabled, "Ctrl+C"},
    {"Mu_ProjectCut", msgCut, TProjectAction::paCut, TFollow::Enabled, "Ctrl+X"},
    {"Mu_ProjectPaste", msgPaste, TProjectAction::paPaste, TFollow::Enabled, "Ctrl+V"},
    {"Mu_ProjectCloneSingle", msgProjectCloneSingle, TProjectAction::paCloneSingle, TFollow::Visible, ""},
    {"Mu_ProjectCopySingle", msgProjectCopySingle, TProjectAction::paCopySingle, TFollow::Visible, ""},
    // Enabled exactly when cutting is.
    {"Mu_ProjectMoveTo", msgProjectMoveTo, TProjectAction::paCut, TFollow::Enabled, ""},
    {"Mu_ProjectCopyTo", msgProjectCopyTo, TProjectAction::paCopyTo, TFollow::Enabled, ""},
    {nullptr, msgProjectImportFragment, TProjectAction::paNewPage, TFollow::None, ""},
    {"Mu_ProjectLockPage", msgProjectLockPage, TProjectAction::paLockPage, TFollow::Enabled, ""},
    {"Mu_ProjectUnLockPage", msgProjectUnLockPage, TProjectAction::paUnLockPage, TFollow::Enabled, ""},
    {"Mu_ProjectUnLockAllPages", msgProjectUnLockAllPages, TProjectAction::paUnlockAllPages, TFollow::Enabled, ""},
};

// Tells by object name which entries are shown for team projects alone; an entry renamed in the
// table must be renamed here as well, or it would show for personal projects too.
bool IsTeamEntry(const QString& AName)
{
    return AName == QLatin1String("Mu_ProjectLockPage") || AName == QLatin1String("Mu_ProjectUnLockPage")
           || AName == QLatin1String("Mu_ProjectUnLockAllPages") || AName == QLatin1String("Mu_Sp_LockPage");
}

// The text with the shortcut shown in the menu's right-hand column; it is a text only, so
// the keys stay the tree's own.
QString EntryText(const TTreeMenuEntry& AEntry)
{
    QString text = MessageTexts[AEntry.Text];
    // QMenu puts what follows a tab in the shortcut column: "F2" adds "\tF2", while an empty
    // shortcut adds nothing, not even the tab.
    if (*AEntry.Shortcut)
        text += QLatin1Char('\t') + QLatin1String(AEntry.Shortcut);
    return text;
}

} // namespace

// Makes the actions once, in three steps that depend on their order: the table rows first, then
// the extra entries placed relative to rows found by name, then the hook that refreshes their
// states at each opening.
void TFrm_Main::BuildProjectTreeMenu()
{
    Pop_Projects = new QMenu(this);
    Pop_Projects->setObjectName(QStringLiteral("Pop_Projects"));
    int separators = 0;
    for (const TTreeMenuEntry& entry : TreeMenuEntries) {
        if (!entry.Name) {
            QAction* separator = Pop_Projects->addSeparator();
            separator->setObjectName(separators++ == 0 ? QStringLiteral("Mu_Sp_Edit") : QStringLiteral("Mu_Sp_LockPage"));
            continue;
        }
        QAction* action = Pop_Projects->addAction(EntryText(entry));
        action->setObjectName(QLatin1String(entry.Name));
        action->setProperty("textId", int(entry.Text));
        // What EntryText added after the message, such as "\tDel" for Mu_ProjectDelete, or empty
        // without a shortcut. With textId it is enough to compose the label again from another
        // message text.
        action->setProperty("textSuffix", EntryText(entry).mid(MessageTexts[entry.Text].size()));
        const QString name = QLatin1String(entry.Name);
        TProjectAction treeAction = entry.Action;
        // The table holds paCut for this entry because that is what decides whether it is enabled;
        // the click has to run the move itself.
        if (name == QLatin1String("Mu_ProjectMoveTo"))
            treeAction = TProjectAction::paMoveTo;
        // The action is captured by value, but the tree is looked up at each click, since the
        // project manager or its document may be gone or replaced since the menu was built.
        connect(action, &QAction::triggered, this, [this, treeAction] {
            IProjectDisplay* tree = FProjectManager ? FProjectManager->Display() : nullptr;
            if (!tree || !FProjectManager->GetDocument())
                return;
            tree->ExecuteAction(treeAction);
        });
    }
    // Back and forward through the page history, and the fragment export.
    auto* back = new QAction(MessageTexts[msgProjectPageBack] + QStringLiteral("\tAlt+Left"), Pop_Projects);
    back->setObjectName(QStringLiteral("Mu_ProjectPageBack"));
    auto* forward = new QAction(MessageTexts[msgProjectPageForward] + QStringLiteral("\tAlt+Right"), Pop_Projects);
    forward->setObjectName(QStringLiteral("Mu_ProjectPageForward"));
    auto* exportFragment = new QAction(MessageTexts[msgProjectExportFragment], Pop_Projects);
    exportFragment->setObjectName(QStringLiteral("Mu_ExportFragment"));
    // Back and forward land between Mu_ProjectPaste and Mu_ProjectCloneSingle, and the export just
    // after Mu_ProjectCopyTo. Were a name not found, Qt would append the actions at the end of the
    // menu instead.
    QAction* before = Pop_Projects->findChild<QAction*>(QStringLiteral("Mu_ProjectCloneSingle"));
    Pop_Projects->insertActions(before, {back, forward});
    QAction* lockSeparator = Pop_Projects->findChild<QAction*>(QStringLiteral("Mu_Sp_LockPage"));
    Pop_Projects->insertAction(lockSeparator, exportFragment);
    connect(back, &QAction::triggered, this, [this] {
        // The page history is reached through TWireProjectTree, so with any other display the cast
        // gives null and the click does nothing. The history is asked again here because the
        // enabled state dates from the last opening.
        if (auto* tree = FProjectManager ? dynamic_cast<TWireProjectTree*>(FProjectManager->Display()) : nullptr)
            if (tree->PageNavigation().CanPrevious())
                tree->OpenPreviousPage();
    });
    connect(forward, &QAction::triggered, this, [this] {
        if (auto* tree = FProjectManager ? dynamic_cast<TWireProjectTree*>(FProjectManager->Display()) : nullptr)
            if (tree->PageNavigation().CanNext())
                tree->OpenNextPage();
    });
    connect(exportFragment, &QAction::triggered, this, [this] {
        if (FProjectManager && FProjectManager->GetDocument())
            TProjectFragment(FProjectManager.get()).ExportFragment();
    });
    connect(Pop_Projects, &QMenu::aboutToShow, this, &TFrm_Main::PrepareProjectTreeMenu);
}

// Runs before each showing, so the states follow the current selection, project and project type
// without anything having to update the menu in between.
void TFrm_Main::PrepareProjectTreeMenu()
{
    // Null without a manager or an open document. Every entry then counts as not allowed: those
    // following Visible disappear, the others are greyed.
    IProjectDisplay* tree = FProjectManager && FProjectManager->GetDocument() ? FProjectManager->Display() : nullptr;
    const bool team = CurrentProjectType() == TWireProjectType::ptTeamProject;
    for (const TTreeMenuEntry& entry : TreeMenuEntries) {
        if (!entry.Name)
            continue;
        // Used without a null check: each named row was given an action by BuildProjectTreeMenu,
        // and the two must go on sharing the one table.
        QAction* action = Pop_Projects->findChild<QAction*>(QLatin1String(entry.Name));
        const bool allowed = tree && tree->CanExecuteAction(entry.Action);
        if (entry.Follow == TFollow::Visible) {
            action->setVisible(allowed);
        } else {
            action->setEnabled(allowed);
            // Two separate tests: in a team project a lock entry the tree refuses stays visible
            // but greyed, while in a personal project it is hidden whatever the tree says.
            // Visibility is set both ways because the type can change between openings.
            action->setVisible(!IsTeamEntry(action->objectName()) || team);
        }
    }
    if (QAction* separator = Pop_Projects->findChild<QAction*>(QStringLiteral("Mu_Sp_LockPage")))
        separator->setVisible(team);
    // Casting a null tree gives null, so the two history entries below are disabled without a
    // project too.
    auto* projectTree = dynamic_cast<TWireProjectTree*>(tree);
    Pop_Projects->findChild<QAction*>(QStringLiteral("Mu_ProjectPageBack"))
        ->setEnabled(projectTree && projectTree->PageNavigation().CanPrevious());
    Pop_Projects->findChild<QAction*>(QStringLiteral("Mu_ProjectPageForward"))
        ->setEnabled(projectTree && projectTree->PageNavigation().CanNext());
    Pop_Projects->findChild<QAction*>(QStringLiteral("Mu_ExportFragment"))->setEnabled(tree != nullptr);
}

// The menu owns the new action. CreateActions passes the save action as ABefore, which puts this
// entry between the separator and saving.
void TFrm_Main::AddNewWindowEntry(QMenu* AMenu, QAction* ABefore)
{
    auto* entry = new QAction(MessageTexts[msgMainNewWindow], AMenu);
    entry->setObjectName(QStringLiteral("Mu_NewWindowApp"));
    AMenu->insertAction(ABefore, entry);
    connect(entry, &QAction::triggered, this, [] {
        // The program itself again, started directly: no shell reads its path.
        const QString program = QCoreApplication::applicationFilePath();
        // A start function set in MainFormDialogs takes the place of the real launch. Otherwise
        // the program starts detached, so it outlives this window, and without arguments, so
        // FormShow finds no project file to open in it.
        const auto& start = MainFormDialogs().StartProgram;
        const bool started = start ? start(program) : QProcess::startDetached(program, {});
        if (!started)
            TAlert::Ok(MessageTexts[msgMainNewWindowFailed]);
    });
}

void TFrm_Main::AddAutoFillMenu(QMenu* AMenu)
{
    QMenu* fill = AMenu->addMenu(MessageTexts[msgAutoFill]);
    fill->setObjectName(QStringLiteral("Pop_AutoFill"));
    // A submenu and the action that shows it in its parent are two objects, each with its own name
    // to be found by.
    fill->menuAction()->setObjectName(QStringLiteral("Mu_AutoFill"));
    QAction* again = fill->addAction(MessageTexts[msgFillAlign]);
    again->setObjectName(QStringLiteral("Mu_AutoFillAgain"));
    QAction* clear = fill->addAction(MessageTexts[msgClear]);
    clear->setObjectName(QStringLiteral("Mu_AutoFIllClear"));
    AMenu->addSeparator()->setObjectName(QStringLiteral("Mu_Sp_AutoFill"));
    connect(again, &QAction::triggered, this, [this] { AutoFillSelectedText(false); });
    connect(clear, &QAction::triggered, this, [this] { AutoFillSelectedText(true); });
}

// Fills or clears the sample text of the selected component, and does nothing without an active
// group, in preview, or unless exactly one component is selected.
void TFrm_Main::AutoFillSelectedText(bool AClear)
{
    if (!FPageWorker || !FPageWorker->ActiveGroup() || FPageWorker->IsPreview())
        return;
    const QList<TWireComponent*>& selected = FPageWorker->ActiveGroup()->SelItems();
    if (selected.size() != 1)
        return;
    TWireComponent* com = selected.first();
    // Both views of the component are needed: ITextAutoFill changes the text, and
    // TWireTextComponent names the property that holds it. A component lacking either is left
    // alone.
    auto* fill = dynamic_cast<ITextAutoFill*>(com);
    auto* text = dynamic_cast<TWireTextComponent*>(com);
    if (!fill || !text)
        return;
    const QString prop = text->GetTextPropName();
    // The new text is worked out by the component itself, so the session is given the property's
    // name and a function that makes the change, rather than a finished value.
    const TEditResult result = FPageWorker->EditSession()->ChangeWorkedOut(com, {prop}, [&] {
        if (AClear)
            fill->ClearFill();
        else
            fill->AutoFill();
    });
    // With any other result, the property views are not notified and the page is not marked as
    // modified.
    if (result != TEditResult::Applied)
        return;
    FPageWorker->NotifyPropertiesChange(com, {prop}, false);
    FPageWorker->SetCurrentPageModified();
}
