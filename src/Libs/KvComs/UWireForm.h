#pragma once
// The main window's base: a drag-and-drop of its own inside the window. A thumbnail
// follows the pointer and the control under the pointer is asked, through IDragTarget,
// whether and how it takes the dragged object. It never leaves the window, so it runs
// without a nested system loop.
#include <QCursor>
#include <QMainWindow>
#include <QPointF>
#include <QPointer>
#include <QVariant>

class QLabel;
class QImage;

enum class TDragOperation { None, Move, Copy, Link };

// What is being dragged; only the source is set by the form.
struct TDragObject {
    QVariant Source;
};

// A control that takes part in the form's drag: points are in its own coordinates.
class IDragTarget {
public:
    virtual ~IDragTarget() = default;
    virtual void DragOver(const TDragObject& AData, const QPointF& APoint, TDragOperation& AOperation) = 0;
    virtual void DragDrop(const TDragObject& AData, const QPointF& APoint) = 0;
    virtual void DragLeave() = 0;
};

class TWireForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TWireForm(QWidget* AOwner = nullptr);
    ~TWireForm() override;

    // Starts a drag of AObject showing a copy of ABitmap; AScale is accepted and unused.
    void FMBeginDragDrop(const QVariant& AObject, const QImage& ABitmap, float AScale);
    // No longer dragging; the thumbnail goes at the next pointer move.
    void FMStopDrop();

    QPointF DragThumbOffset() const { return FDragThumbOffset; }
    void SetDragThumbOffset(const QPointF& AValue) { FDragThumbOffset = AValue; }

    bool IsDragDrop() const { return FIsDragDrop; }
    QWidget* DragControl() const { return FDragControl; }
    TDragOperation DragOperation() const { return FDragOperation; }
    QLabel* DragThumbImage() const { return FDragThumbImage; }
    const TDragObject& DragObject() const { return FDragObject; }

    // Pointer moves and releases in client coordinates (the form routes the real events
    // of its whole window here while a drag runs).
    void MouseMove(Qt::KeyboardModifiers AShift, float X, float Y);
    void MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, float X, float Y);

protected:
    // The control under a client point (the thumbnail never takes hits).
    virtual QWidget* ObjectAtPoint(const QPointF& APoint) const;
    // The control that takes a drop at a client point: the nearest drag target there.
    virtual QWidget* FindTarget(const QPointF& APoint) const;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;

private:
    void DoDrop(const QPointF& APoint);
    void EndDrag();
    void SetCandidate(QWidget* AControl);

    QLabel* FDragThumbImage = nullptr;
    TDragObject FDragObject;
    bool FIsDragDrop = false;
    QPointer<QWidget> FDragControl;
    QPointF FDragThumbOffset;
    QCursor FOldCursor;
    TDragOperation FDragOperation = TDragOperation::None;
    bool FFilterInstalled = false;
};

// The drag target of a control: the control itself or its nearest ancestor that is one.
IDragTarget* DragTargetOf(QWidget* AControl);
