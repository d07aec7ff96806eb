/*
 * Passes editor commands on to whatever can carry them out: selection commands to the active group
 * of the page worker, undo and redo to the worker's undo manager, page commands to the display of
 * the project manager. The two setters copy their pointer into the nested action objects, so a
 * target has to be changed through them and not in one place. A command whose target is not set
 * does nothing, and the two saves then return false.
 */
#include "editor/canvas/UMainManager.h"

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWirePages.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"

TMain& MainManager()
{
    // A function-local static is built by the first call, and later calls return the same object.
    static TMain facade;
    return facade;
}

TWirePageWorker* TMain::PageWorker() const
{
    return FPageWorker;
}

void TMain::SetPageWorker(TWirePageWorker* AValue)
{
    FPageWorker = AValue;
    FEditAction.PageWorker = AValue;
    FProjectAction.PageWorker = AValue;
}

void TMain::SetProjectManager(TProjectManager* AValue)
{
    // Both copies are raw pointers, so unlike the worker's QPointers they do not turn null when
    // the manager is destroyed.
    FProjectManager = AValue;
    FProjectAction.ProjectManager = AValue;
}

void TMain::ChangeAlignment(TComsAlignment AMode)
{
    if (FPageWorker && FPageWorker->ActiveGroup())
        FPageWorker->ActiveGroup()->ChangeComsAlignment(AMode);
}

void TMain::ChangeSize(TComsSizeMode AMode)
{
    if (FPageWorker && FPageWorker->ActiveGroup())
        FPageWorker->ActiveGroup()->ChangeComsSize(AMode, -1.0f);
}

void TMain::ChangeZOrder(TComsZOrderMode AMode)
{
    if (FPageWorker && FPageWorker->ActiveGroup() && !FPageWorker->ActiveGroup()->SelItems().isEmpty())
        FPageWorker->ActiveGroup()->ChangeComsZOrder(AMode);
}

// ---- TEditAction ----

void TMain::TEditAction::Group()
{
    TWireGroup* active = PageWorker ? PageWorker->ActiveGroup() : nullptr;
    if (!active)
        return;
    // Inside a group that may not be empty, some child must stay behind: with 3 children,
    // selecting 2 passes (2 < 3) and selecting all 3 does not. The root group passes whatever is
    // selected.
    if (active == PageWorker->RootGroup() || active->SelItems().size() < active->Count() || active->IsAllowEmpty())
        PageWorker->Group(QString());
}

void TMain::TEditAction::UnGroup()
{
    if (PageWorker)
        PageWorker->UnGroup();
}

void TMain::TEditAction::Undo()
{
    if (PageWorker)
        PageWorker->GetUndoManager()->Undo();
}

void TMain::TEditAction::Redo()
{
    if (PageWorker)
        PageWorker->GetUndoManager()->Redo();
}

// ---- TProject ----

void TMain::TProject::Run(TProjectAction AAction, const QVariant& AArgument)
{
    if (!ProjectManager)
        return;
    if (IProjectDisplay* display = ProjectManager->Display())
        display->ExecuteAction(AAction, AArgument);
}

void TMain::TProject::NewPage() { Run(TProjectAction::paNewPage); }
void TMain::TProject::NewModule() { Run(TProjectAction::paNewModule); }
void TMain::TProject::MoveNext() { Run(TProjectAction::paMoveNext); }
void TMain::TProject::MovePrevious() { Run(TProjectAction::paMovePrivious); }
void TMain::TProject::ShowNode(bool AIsShow) { Run(TProjectAction::paShowNode, AIsShow); }
void TMain::TProject::ImportFromTemplate(const QString& AFilePath) { Run(TProjectAction::paImportTemplate, AFilePath); }

void TMain::TProject::LockEditorCurrentPage()
{
    if (!ProjectManager || !ProjectManager->GetDocument())
        return;
    TWireEnterpriseParam* team = ProjectManager->GetDocument()->EnterpriseParams();
    if (!team || team->FSyncID.isEmpty()) {
        TToast::ShowToast(MessageTexts[msgEnterpriseProjectTreeCannotLockBySyncHint]);
        return;
    }
    // The page on the canvas, not whatever the page tree has selected.
    const TWirePage* page = PageWorker ? PageWorker->CurrentPage() : nullptr;
    // Without a current page the argument is an invalid QVariant.
    Run(TProjectAction::paLockPage, page ? QVariant(page->ID()) : QVariant());
}

void TMain::TProject::EndPendingEdits()
{
    if (PageWorker)
        PageWorker->EndEditAllGroup();
}

bool TMain::TProject::Save()
{
    if (!PageWorker || !ProjectManager)
        return false;
    // Group edits have to end before the manager is asked to save; SaveAs keeps the same order.
    EndPendingEdits();
    return ProjectManager->Save();
}

bool TMain::TProject::SaveAs()
{
    if (!PageWorker || !ProjectManager)
        return false;
    EndPendingEdits();
    return ProjectManager->SaveAs();
}
