/*
 * Runs a drag inside one window without the system's drag-and-drop. FMBeginDragDrop shows the
 * thumbnail and installs an application-wide event filter, which turns pointer moves and the
 * release into MouseMove and MouseUp in form coordinates. MouseMove remembers the control under
 * the pointer and the operation it answers with; DoDrop relies on both when the button is
 * released. EndDrag is the common exit that hides the thumbnail and removes the filter.
 */
#include "Libs/KvComs/UWireForm.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <exception>

#include "Tavren/Tavren.Logger.h"

// The cast comes before the window test, so a window that is itself a target is found, but the
// walk never goes on into the window's owner.
IDragTarget* DragTargetOf(QWidget* AControl)
{
    for (QWidget* w = AControl; w; w = w->parentWidget()) {
        if (auto* t = dynamic_cast<IDragTarget*>(w))
            return t;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

namespace {
// Same walk as DragTargetOf, but it gives the widget, which the callers need for comparing
// identity and mapping coordinates.
QWidget* TargetWidgetOf(QWidget* AControl)
{
    for (QWidget* w = AControl; w; w = w->parentWidget()) {
        if (dynamic_cast<IDragTarget*>(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}
} // namespace

TWireForm::TWireForm(QWidget* AOwner) : QMainWindow(AOwner)
{
    FDragThumbImage = new QLabel(this);
    // childAt skips widgets with this attribute, so the thumbnail under the pointer does not hide
    // the control beneath it.
    FDragThumbImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    FDragThumbImage->hide();
}

TWireForm::~TWireForm()
{
    try {
        if (FFilterInstalled)
            qApp->removeEventFilter(this);
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TWireForm destroy: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TWireForm::FMBeginDragDrop(const QVariant& AObject, const QImage& ABitmap, float AScale)
{
    Q_UNUSED(AScale);
    FDragObject.Source = AObject;
    FDragThumbImage->resize(ABitmap.size());
    FDragThumbImage->setPixmap(QPixmap::fromImage(ABitmap.copy()));
    FDragThumbImage->raise();
    const QPointF p = mapFromGlobal(QCursor::pos());
    FDragThumbImage->move((p + FDragThumbOffset).toPoint());
    FDragThumbImage->show();
    FIsDragDrop = true;
    // Saved before the drag cursor is set, since MouseUp puts this one back.
    FOldCursor = cursor();
    setCursor(Qt::DragMoveCursor);
    // The filter has to sit on the application because, while a button is held, Qt sends the moves
    // to the widget that was pressed and not to the form.
    if (!FFilterInstalled) {
        qApp->installEventFilter(this);
        FFilterInstalled = true;
    }
}

// Only the flag falls here. The filter stays installed so that the next move can still reach
// EndDrag, which does the rest.
void TWireForm::FMStopDrop()
{
    FIsDragDrop = false;
}

QWidget* TWireForm::ObjectAtPoint(const QPointF& APoint) const
{
    QWidget* w = childAt(APoint.toPoint());
    if (w == FDragThumbImage)
        return nullptr;
    return w;
}

QWidget* TWireForm::FindTarget(const QPointF& APoint) const
{
    return TargetWidgetOf(ObjectAtPoint(APoint));
}

void TWireForm::SetCandidate(QWidget* AControl)
{
    FDragControl = AControl;
}

void TWireForm::MouseMove(Qt::KeyboardModifiers AShift, float X, float Y)
{
    Q_UNUSED(AShift);
    if (!FIsDragDrop) {
        if (FDragThumbImage->isVisible())
            EndDrag();
        return;
    }
    const QPointF p(X, Y);
    FDragThumbImage->move((p + FDragThumbOffset).toPoint());
    QWidget* hit = ObjectAtPoint(p);
    // Over a spot without a child control the previous candidate and its answer stay in force.
    if (!hit)
        return;
    // The control that speaks the protocol, else the bare control (which answers nothing).
    QWidget* control = TargetWidgetOf(hit);
    // Falling back to the bare control makes the candidate change when the pointer goes from a
    // target to a plain control, so the old target gets its DragLeave.
    if (!control)
        control = hit;
    if (control != FDragControl && FDragControl) {
        if (IDragTarget* old = DragTargetOf(FDragControl))
            old->DragLeave();
    }
    SetCandidate(control);
    // Reset before asking, so a control that is no target, or one that leaves the argument alone,
    // counts as a refusal.
    FDragOperation = TDragOperation::None;
    if (IDragTarget* t = dynamic_cast<IDragTarget*>(control)) {
        try {
            t->DragOver(FDragObject, control->mapFrom(this, p), FDragOperation);
        } catch (...) {
            FDragOperation = TDragOperation::None;
        }
    }
}

// Drops only if the last DragOver accepted and the target at the release point is still that same
// candidate. Without a running drag it goes straight to EndDrag.
void TWireForm::DoDrop(const QPointF& APoint)
{
    if (FDragControl && FIsDragDrop) {
        QWidget* candidate = FDragControl;
        if (FDragOperation != TDragOperation::None) {
            QWidget* target = FindTarget(APoint);
            if (target == candidate) {
                // Cleared before the call, so the drag already counts as over if the handler lets
                // further pointer events through.
                FIsDragDrop = false;
                if (auto* t = dynamic_cast<IDragTarget*>(candidate))
                    t->DragDrop(FDragObject, candidate->mapFrom(this, APoint));
            } else if (target) {
                if (auto* t = dynamic_cast<IDragTarget*>(target))
                    t->DragLeave();
            }
        } else if (auto* t = dynamic_cast<IDragTarget*>(candidate)) {
            t->DragLeave();
        }
    }
    EndDrag();
}

void TWireForm::EndDrag()
{
    FIsDragDrop = false;
    unsetCursor();
    FDragThumbImage->hide();
    FDragControl = nullptr;
    if (FFilterInstalled) {
        qApp->removeEventFilter(this);
        FFilterInstalled = false;
    }
}

void TWireForm::MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, float X, float Y)
{
    Q_UNUSED(AButton);
    Q_UNUSED(AShift);
    DoDrop(QPointF(X, Y));
    // Has to follow DoDrop, because EndDrag unsets the cursor.
    setCursor(FOldCursor);
    FIsDragDrop = false;
}

bool TWireForm::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    const QEvent::Type type = AEvent->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QMainWindow::eventFilter(AWatched, AEvent);
    auto* w = qobject_cast<QWidget*>(AWatched);
    // Events for other windows pass untouched, and so do those for objects that are not widgets. A
    // visible thumbnail alone is enough to go on, which covers a drag ended by FMStopDrop.
    if (!w || w->window() != this || !(FIsDragDrop || FDragThumbImage->isVisible()))
        return QMainWindow::eventFilter(AWatched, AEvent);
    auto* me = static_cast<QMouseEvent*>(AEvent);
    // The event's local position belongs to the watched widget, so the global one is mapped into
    // the form.
    const QPointF p = mapFromGlobal(me->globalPosition());
    if (type == QEvent::MouseMove) {
        if (!FIsDragDrop) {
            // A stopped drag: tidy up, then let the move reach its control as usual.
            EndDrag();
            return false;
        }
        MouseMove(me->modifiers(), float(p.x()), float(p.y()));
        return true;
    }
    MouseUp(me->button(), me->modifiers(), float(p.x()), float(p.y()));
    // Moves are swallowed during a drag, but the release goes on, so the pressed control can
    // finish its own press handling.
    return false;
}

void TWireForm::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (!FIsDragDrop && FDragThumbImage->isVisible())
        EndDrag();
    QMainWindow::mouseMoveEvent(AEvent);
}

#include "moc_UWireForm.cpp"
