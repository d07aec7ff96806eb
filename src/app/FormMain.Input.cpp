// Keys the window handles itself (the ones no focused control took), and files dragged
// onto it from outside.
#include "app/FormMain.h"
#include "app/UPageInserter.h"
#include "app/UWindowPreview.h"
#include "components/model/UWireTextComponent.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "app/FormMainHelper.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UMeasurementManager.h"
#include "editor/canvas/UFormatPainterLayer.h"
#include "editor/canvas/UImageCropManager.h"
#include "app/UMainWorkArea.h"
#include "editor/preview/UWirePreviewController.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QUrl>

namespace {
// Routes input that arrives at the window or its work area: keys go to editing, preview, panning
// or insertion, mouse events to the measurement manager, and dropped files to the inserter. A key
// press is tested against the crop tool first, then the suspended state, then the slash, and only
// then by key code. Space is a pair: the press may start dragging and the release calls
// StopHandPanning. Enter, move and drop share one filter for local files, so the drop repeats the
// test that the drag already passed.
QStringList LocalFiles(const QMimeData* AMime)
{
    QStringList files;
    if (!AMime || !AMime->hasUrls())
        return files;
    // Web addresses are left out: two files and one http link give a list of two.
    for (const QUrl& url : AMime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}
} // namespace

// ---- keys -----------------------------------------------------------------------------------

bool TFrm_Main::MouseInWorkArea(QPointF& AViewPoint) const
{
    if (!FPageWorkArea || !FPageWorkArea->isVisible())
        return false;
    // A key event carries no mouse position, so the cursor is asked for directly. The point is in
    // viewport coordinates and is written even when it lies outside; it stays untouched only when
    // the area is missing or hidden.
    const QPoint p = FPageWorkArea->viewport()->mapFromGlobal(QCursor::pos());
    AViewPoint = p;
    return FPageWorkArea->viewport()->rect().contains(p);
}

void TFrm_Main::keyPressEvent(QKeyEvent* AEvent)
{
    // While an image is cropped or sliced the window's keys rest; Ctrl+W ends the tool.
    const TImageCropManager* crop = TImageCropManager::I();
    // Read before the base class sees the key, so a key that ends the tool in there still counts
    // as pressed during cropping.
    const bool cropping = crop && crop->IsRuning();
    TWireForm::keyPressEvent(AEvent);
    if (cropping) {
        if (AEvent->key() == Qt::Key_W && AEvent->modifiers() == Qt::ControlModifier)
            StopImageCrop();
        return;
    }
    FKeyPress = true;
    if (AppStatusManager()->AppStatus() == TWireAppStatus::asSuspend)
        return;
    const QString text = AEvent->text();
    // Compared by the typed text, not the key code, so it works wherever the keyboard layout puts
    // the slash. In preview the key is still accepted, but nothing gets the focus.
    if (text == QLatin1String("/")) {
        if (FPageWorker && !FPageWorker->IsPreview())
            FocusLibrarySearch();
        AEvent->accept();
        return;
    }
    switch (AEvent->key()) {
    case Qt::Key_Escape:
        HandleEscape();
        return;
    case Qt::Key_Space:
        // A held key sends repeated presses; only the first one may start typing or panning.
        if (!AEvent->isAutoRepeat())
            HandleSpaceDown();
        return;
    case Qt::Key_Backspace: {
        // Only where the delete command's key is in force (not while a text box types).
        QAction* del = Action(QStringLiteral("Act_DeleteCom"));
        if (FEditShortcutsEnabled && !FActionListSuspended && del && !del->shortcut().isEmpty()
            && FCommands->Evaluate(del->objectName()))
            del->trigger();
        return;
    }
    default:
        // Shift is not in the mask, so a capital letter still reaches the insertion, while Ctrl,
        // Alt or Meta combinations do not.
        if (!(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            InsertByShortcutLetter(text);
    }
}

void TFrm_Main::keyReleaseEvent(QKeyEvent* AEvent)
{
    TWireForm::keyReleaseEvent(AEvent);
    if (FMeasureManager)
        FMeasureManager->KeyUp(AEvent->key(), ShiftStateOf(AEvent->modifiers(), Qt::NoButton));
    FKeyPress = false;
    // Auto-repeat also produces release events while the bar is still down; taking those would end
    // the panning early.
    if (AEvent->key() == Qt::Key_Space && !AEvent->isAutoRepeat())
        StopHandPanning(FPageWorker);
}

// Each press undoes at most one level and returns. With items selected inside a group being
// edited, the first press clears the selection and the next one can leave the group.
void TFrm_Main::HandleEscape()
{
    // Esc ends a running preview before anything else.
    if (FPreview->Controller() && FPreview->Controller()->IsStarted()) {
        FPreview->Stop();
        return;
    }
    if (FFormatPainterLayer && FFormatPainterLayer->IsOpen()) {
        CloseFormatPainter();
        return;
    }
    if (FPageWorker && !FPageWorker->IsPreview()) {
        TWireGroup* group = FPageWorker->ActiveGroup();
        // First the selection goes, then the group being edited is left.
        if (group && !group->SelItems().isEmpty()) {
            group->SelNone(true);
            return;
        }
        // The root group is never left this way: only a group with a parent, and in editing, can
        // be ended.
        if (group && group != FPageWorker->RootGroup() && group->ParentGroup() && group->IsEditing()) {
            FPageWorker->EndEditGroup(group);
            return;
        }
    }
    if (isFullScreen())
        if (QAction* full = Action(QStringLiteral("Act_FullScreen")))
            full->trigger();
}

void TFrm_Main::HandleSpaceDown()
{
    QPointF view;
    if (!FPageWorker || FPageWorker->IsPreview())
        return;
    const bool inArea = MouseInWorkArea(view);
    // Over the single selected component that takes text, the space bar types in place.
    TWireComponent* one = FPageWorker->ActiveGroup() ? FPageWorker->ActiveGroup()->GetSelOneItem() : nullptr;
    // The cast of a null component gives null, so testing text also covers the case of no single
    // selection.
    auto* text = dynamic_cast<IComTextInputer*>(one);
    if (inArea && text && text->CanInputText()) {
        // The point goes from view to scene to the component's own coordinates. For a component
        // 100 wide and 40 high, (50, 20) opens the text input, while (120, 20) falls through to
        // panning.
        const QPointF local = one->mapFromScene(FPageWorkArea->ViewToScene(view));
        if (QRectF(0, 0, one->Width(), one->Height()).contains(local)) {
            FPageWorker->ShowTextInputer();
            return;
        }
    }
    if (!inArea)
        return;
    // While the bar is held the page follows the mouse.
    if (!FPageWorker->IsDragging())
        FPageWorker->SetIsDragging(true);
}

void TFrm_Main::InsertByShortcutLetter(const QString& AText)
{
    // Keys such as Shift alone give an empty text and stop here, as does everything while the
    // option is off.
    if (AText.size() != 1 || !GetAppOption()->IsUseSingleLetterShortcut)
        return;
    if (!FPageWorker || FPageWorker->IsPreview() || IsTextEditWidget(QApplication::focusWidget()))
        return;
    const QString type = ComponentForShortcutLetter(AText.at(0));
    QPointF view;
    // A letter with no component assigned gives an empty type; the mouse must also be over the
    // work area, since its position decides where the component goes.
    if (type.isEmpty() || !MouseInWorkArea(view))
        return;
    const QPointF content = FPageWorker->SceneToContent(FPageWorkArea->ViewToScene(view));
    // The vertical coordinate is passed first: a content point of x 120 and y 40 goes in as 40,
    // 120.
    FInserter->InsertComponentAt(type, false, float(content.y()), float(content.x()));
}

// ---- the measurement over the page ---------------------------------------------------------

void TMainWorkArea::mousePressEvent(QMouseEvent* AEvent)
{
    TWirePageWorkScrollArea::mousePressEvent(AEvent);
    // The manager may be absent, so each handler asks the window for it anew. Here the base class
    // handles the press first.
    if (TMeasureMentManager* m = FWindow->Parts().MeasureManager)
        m->MouseDown(AEvent->position());
}

void TMainWorkArea::mouseMoveEvent(QMouseEvent* AEvent)
{
    TWirePageWorkScrollArea::mouseMoveEvent(AEvent);
    if (TMeasureMentManager* m = FWindow->Parts().MeasureManager)
        m->MouseMove(ShiftStateOf(AEvent->modifiers(), AEvent->buttons()), AEvent->position());
}

void TMainWorkArea::mouseReleaseEvent(QMouseEvent* AEvent)
{
    TWirePageWorkScrollArea::mouseReleaseEvent(AEvent);
    if (TMeasureMentManager* m = FWindow->Parts().MeasureManager)
        m->MouseUp();
}

void TMainWorkArea::wheelEvent(QWheelEvent* AEvent)
{
    TWirePageWorkScrollArea::wheelEvent(AEvent);
    // A turn of the wheel drops the measurement instead of updating it.
    if (TMeasureMentManager* m = FWindow->Parts().MeasureManager)
        m->Cancel();
}

void TMainWorkArea::keyReleaseEvent(QKeyEvent* AEvent)
{
    // Unlike in the mouse handlers, the measurement is told before the base class runs.
    if (TMeasureMentManager* m = FWindow->Parts().MeasureManager)
        m->KeyUp(AEvent->key(), ShiftStateOf(AEvent->modifiers(), Qt::NoButton));
    TWirePageWorkScrollArea::keyReleaseEvent(AEvent);
}

// ---- files from outside ---------------------------------------------------------------------

namespace {
// Local files are taken (copied in) only while no dialog stands over the window.
void AnswerShellDrag(QDragMoveEvent* AEvent)
{
    if (!QApplication::activeModalWidget() && !LocalFiles(AEvent->mimeData()).isEmpty()) {
        // Copy is set explicitly, so the source does not take the drag for a move of its files.
        AEvent->setDropAction(Qt::CopyAction);
        AEvent->accept();
    } else {
        AEvent->ignore();
    }
}
} // namespace

// An enter event is also a move event in Qt, so one helper answers both. The enter has to be
// accepted for the moves and the drop to follow.
void TFrm_Main::dragEnterEvent(QDragEnterEvent* AEvent) { AnswerShellDrag(AEvent); }
void TFrm_Main::dragMoveEvent(QDragMoveEvent* AEvent) { AnswerShellDrag(AEvent); }

void TFrm_Main::dropEvent(QDropEvent* AEvent)
{
    const QStringList files = LocalFiles(AEvent->mimeData());
    // Tested again because a dialog may have opened since the last move.
    if (files.isEmpty() || QApplication::activeModalWidget()) {
        AEvent->ignore();
        return;
    }
    AEvent->setDropAction(Qt::CopyAction);
    AEvent->accept();
    // The event's position is relative to the window, while the inserter is given viewport
    // coordinates. A drop left of or above the viewport gives negative values.
    const QPointF view = FPageWorkArea->viewport()->mapFrom(this, AEvent->position());
    FInserter->DropFiles(files, view);
}
