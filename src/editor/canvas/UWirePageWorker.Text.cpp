// The page worker's side of the in-place text editor: when it opens, where, and what
// closes it.
#include "editor/canvas/UWirePageWorker.h"
#include "components/model/UWireRepeaterIntf.h"

#include "components/model/UWireGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "editor/canvas/UWireTableInterface.h"
#include "editor/canvas/UWireTextInputer.h"

// The pointer may be null, so callers have to test it, as the methods below do.
TWireTextInputer* TWirePageWorker::TextInputer() const
{
    return FTextInputer.data();
}

// Opens the editor for a single selected component that accepts text. Tables are refused, and
// nothing happens in preview.
void TWirePageWorker::ShowTextInputer()
{
    if (!FTextInputer || FIsPreview || !FActiveGroup || !FScrollArea)
        return;
    TWireComponent* one = FActiveGroup->GetSelOneItem();
    auto* inputer = dynamic_cast<IComTextInputer*>(one);
    if (!inputer || dynamic_cast<ITable*>(one))
        return;
    // The input position is given in the selection frame's coordinates.
    const QPointF content = FSelFrame->Rect().topLeft() + inputer->GetInputPos();
    // The point passes from content to scene to viewport, and then into the top-level window,
    // whose coordinates place the editor.
    const QPointF view = FScrollArea->SceneToView(ContentToScene(content));
    QWidget* form = FScrollArea->window();
    const QPointF at = FScrollArea->viewport()->mapTo(form, view);
    // The master is set before the editor appears: UpdateSelection cancels a visible editor whose
    // master is not the selected component.
    FTextInputer->SetMaster(one);
    FTextInputer->Popup(float(at.x()), float(at.y()));
}

void TWirePageWorker::HideTextInputer(int ACloseResult)
{
    if (FTextInputer)
        FTextInputer->Close(ACloseResult);
}

// A press outside the open editor commits the text, and one inside leaves it open. Without a
// single selected component the edit is cancelled, as there is none to take the text. Both
// rectangle and point are in screen coordinates.
void TWirePageWorker::HideTextInputerWithPoint(const QPointF& AGlobalPos)
{
    if (!FTextInputer || !FTextInputer->isVisible())
        return;
    if (!FActiveGroup || !FActiveGroup->GetSelOneItem()) {
        FTextInputer->Close(TWireTextInputer::crCancel);
        return;
    }
    const QRect bounds(FTextInputer->mapToGlobal(QPoint(0, 0)), FTextInputer->size());
    if (FTextInputer->parentWidget() && !bounds.contains(AGlobalPos.toPoint()))
        FTextInputer->Close(TWireTextInputer::crCommit);
}

// ShowTextInput does the further checks, so F2 on a component without text input does nothing.
void TWirePageWorker::ExecuteF2Key()
{
    if (FActiveGroup && FActiveGroup->GetSelOneItem())
        ShowTextInputer();
}

// Text input comes before entering a group. A component whose CanInputText() is false still gets
// the chance to be entered as a group.
void TWirePageWorker::SelComDblClick(TWireComponent* ACom, const QPointF& AScenePos)
{
    if (FIsPreview || !FActiveGroup || FActiveGroup->GetSelOneItem() != ACom)
        return;
    auto* inputer = dynamic_cast<IComTextInputer*>(ACom);
    if (inputer && inputer->CanInputText()) {
        ShowTextInputer();
        return;
    }
    // Otherwise a group (a container) is entered, as Return enters it.
    auto* group = qobject_cast<TWireGroup*>(ACom);
    // The root, a group already being edited and a read-only group are not entered.
    if (group && !group->IsRootGroup() && !group->IsEditing() && group->EditMode() != TModeGroupEditMode::emReadonly) {
        // A repeater opens the cell that was double-clicked.
        if (auto* repeater = dynamic_cast<IRepeater*>(ACom)) {
            // The repeater is told the position in its own coordinates before EditGroup makes it
            // the edited group.
            const QPointF local = ACom->mapFromScene(AScenePos);
            repeater->DoDoubleClickAfterSelected(float(local.x()), float(local.y()));
        }
        EditGroup(group);
    }
}

void TWirePageWorker::FocusSelFrame()
{
    if (FScrollArea)
        FScrollArea->viewport()->setFocus(Qt::OtherFocusReason);
}
