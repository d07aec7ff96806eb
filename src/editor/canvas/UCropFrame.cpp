/*
 * Lets the user set a crop rectangle or a slice point with mouse and keys, and reports the outcome
 * through signals. In crop mode a press picks a handle or a move, mouse moves go through
 * DragHandle or a translation, and the result passes FitCropRect into SetCropRect, which rebuilds
 * the handles and the size text. In slice mode the mouse carries the slice point and a left press
 * ends the slice. The bitmap rectangle has to be set before anything is fitted, because its setter
 * does not fit the crop rectangle again.
 */
#include "editor/canvas/UCropFrame.h"

#include "PCommon/Consts/UWirefoldOptions.h"

#include "Libs/KvLib/UKvGraphics.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Position and size are rounded separately, so the right edge follows from both: left 10.4 and
// width 20.4 give 10 and 20, a right edge of 30, although 30.8 alone would round to 31. In the
// default rounding mode halves go to the even number.
QRectF Rounded(const QRectF& ARect)
{
    return QRectF(std::nearbyint(ARect.x()), std::nearbyint(ARect.y()), std::nearbyint(ARect.width()),
                  std::nearbyint(ARect.height()));
}
} // namespace

// One dashed guide line of slice mode; the mouse goes through it.
class TCropGuideLine : public QWidget {
public:
    TCropGuideLine(QWidget* AParent, bool AHorizontal) : QWidget(AParent), FHorizontal(AHorizontal)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(AHorizontal ? QStringLiteral("CropHortLine") : QStringLiteral("CropVertLine"));
        // An explicit hide keeps the line from appearing together with the frame; SetBreakMode
        // decides when it shows.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QPen pen(QColor::fromRgba(0x66000000), 1, Qt::DashLine);
        p.setPen(pen);
        // The horizontal line runs along its top edge, the vertical one along its right edge.
        if (FHorizontal)
            p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
        else
            p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
    }

private:
    bool FHorizontal;
};

TCropFrame::TCropFrame(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("CropFrame"));
    // Without tracking, moves arrive only while a button is held, and neither the cursor nor the
    // slice point could follow a free mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (AParent)
        setGeometry(AParent->rect());
    // A stored value outside 0 to 3, such as -1 or 4, falls back to BmVH.
    const int mode = GetAppOption()->ClipImageBreakMode;
    FBreakMode = mode >= 0 && mode <= int(TBreakMode::BmCancel) ? TBreakMode(mode) : TBreakMode::BmVH;
    hide();
}

// Null until the guide lines were first shown. The conversion to QWidget* needs the full guide
// line class, which the header only declares.
QWidget* TCropFrame::HortLine() const
{
    return FHortLine;
}

QWidget* TCropFrame::VertLine() const
{
    return FVertLine;
}

// ---- geometry ----

QList<QRectF> TCropFrame::HandleSquares(const QRectF& ARect)
{
    const double l = ARect.left(), t = ARect.top(), r = ARect.right(), b = ARect.bottom();
    // The middle handles sit on whole offsets from the corner: a width of 103 halves to 51.5 and
    // puts the centre at 52. The order of the eight squares is the handle index that DragHandle,
    // UpdateCursor and mousePressEvent rely on.
    const double mx = l + std::nearbyint(ARect.width() / 2), my = t + std::nearbyint(ARect.height() / 2);
    const QPointF centres[8] = {{l, t}, {mx, t}, {r, t}, {r, my}, {r, b}, {mx, b}, {l, b}, {l, my}};
    QList<QRectF> squares;
    for (const QPointF& c : centres)
        squares << QRectF(c.x() - kHandleSize / 2, c.y() - kHandleSize / 2, kHandleSize, kHandleSize);
    return squares;
}

QRectF TCropFrame::FittedRect(const QRectF& ARect, const QRectF& ABitmapRect)
{
    QRectF r = ARect;
    // The size is cut first; only then can the moves below satisfy both opposite edges. With a
    // bitmap from 0 to 100, a rectangle at 80 of width 150 becomes 100 wide and is moved back to
    // 0.
    r.setWidth(std::min(r.width(), ABitmapRect.width()));
    r.setHeight(std::min(r.height(), ABitmapRect.height()));
    if (r.left() < ABitmapRect.left())
        r.moveLeft(ABitmapRect.left());
    if (r.top() < ABitmapRect.top())
        r.moveTop(ABitmapRect.top());
    if (r.right() > ABitmapRect.right())
        r.moveRight(ABitmapRect.right());
    if (r.bottom() > ABitmapRect.bottom())
        r.moveBottom(ABitmapRect.bottom());
    return r;
}

// The dragged edges take the mouse position, then a crossed axis is put in order again. With left
// 10 and right 50, handle 3 dragged to x = 4 gives a right edge of 4; the edges swap to 4 and 10,
// and the index becomes 7, so the next step drags the left edge.
QRectF TCropFrame::DragHandle(const QRectF& ARect, int& AFocusIndex, const QPointF& APoint, bool AShift)
{
    double L = ARect.left(), T = ARect.top(), R = ARect.right(), B = ARect.bottom();
    const double x = APoint.x(), y = APoint.y();
    switch (AFocusIndex) {
    case 0: L = x; T = y; break;
    case 1: T = y; break;
    case 2: R = x; T = y; break;
    case 3: R = x; break;
    case 4: R = x; B = y; break;
    case 5: B = y; break;
    case 6: L = x; B = y; break;
    case 7: L = x; break;
    // Index 8, a move, and -1, no handle, leave the rectangle unchanged; mouseMoveEvent does the
    // moving itself.
    default: return ARect;
    }
    const bool crossH = R < L, crossV = B < T;
    // The handle now under the mouse, mirrored across every axis crossed.
    static constexpr int kMirrorH[8] = {2, 1, 0, 7, 6, 5, 4, 3};
    static constexpr int kMirrorV[8] = {6, 5, 4, 3, 2, 1, 0, 7};
    if (crossH)
        AFocusIndex = kMirrorH[AFocusIndex];
    if (crossV)
        AFocusIndex = kMirrorV[AFocusIndex];
    if (crossH)
        std::swap(L, R);
    if (crossV)
        std::swap(T, B);
    // Even indices are corners. The longer side sets the square and the opposite corner stays put:
    // for corner 4, a rectangle from (10, 10) to (50, 30) gets side 40 and ends at (50, 50). This
    // uses the mirrored index, so the fixed corner is right after a crossing too.
    if (AShift && AFocusIndex % 2 == 0) {
        const double v = std::max(R - L, B - T);
        switch (AFocusIndex) {
        case 0: L = R - v; T = B - v; break;
        case 2: R = L + v; T = B - v; break;
        case 4: R = L + v; B = T + v; break;
        case 6: L = R - v; B = T + v; break;
        default: break;
        }
    }
    return QRectF(QPointF(L, T), QPointF(R, B));
}

QString TCropFrame::SizeInfo(const QRectF& ACropRect, const QRectF& ABitmapRect, float AScale)
{
    // Frame coordinates are divided by the scale to get image pixels: at scale 2, a crop edge 20
    // to the right of the bitmap's edge reads x: 10. A scale of zero or less counts as 1.
    const double s = AScale > 0 ? AScale : 1;
    const auto v = [s](double AValue) { return QString::number(qint64(std::nearbyint(AValue / s))); };
    return QStringLiteral("x: ") + v(ACropRect.left() - ABitmapRect.left()) + QStringLiteral("\ty: ")
           + v(ACropRect.top() - ABitmapRect.top()) + QStringLiteral("\r\n") + QStringLiteral("w: ")
           + v(ACropRect.width()) + QStringLiteral("\th: ") + v(ACropRect.height());
}

// ---- properties ----

void TCropFrame::SetCropRect(const QRectF& AValue)
{
    // Drags and arrow keys also end here, which keeps the handles and the text in step with the
    // rectangle. The text uses the bitmap rectangle and scale as they stand now, so set those
    // first.
    FCropRect = Rounded(AValue);
    FCtrPoints = HandleSquares(FCropRect);
    FInfo = SizeInfo(FCropRect, FBitmapRect, FScaleValue);
    update();
}

void TCropFrame::FitCropRect()
{
    SetCropRect(FittedRect(FCropRect, FBitmapRect));
}

void TCropFrame::SetActivityRect(const QRectF& AValue)
{
    FActivityRect = AValue;
    if (FHortLine)
        FHortLine->resize(int(AValue.width()), FHortLine->height());
    if (FVertLine)
        FVertLine->resize(FVertLine->width(), int(AValue.height()));
    // The fit works against the bitmap rectangle, not the one given here. While that is still
    // empty, the crop rectangle shrinks to zero size.
    FitCropRect();
}

void TCropFrame::SetScaleValue(float AValue)
{
    FScaleValue = AValue;
    update();
}

void TCropFrame::SetIsSuspended(bool AValue)
{
    // Stored before the lines are touched, because ShowBreakLines ends in SetBreakMode, which
    // reads this flag to decide whether they may show.
    FIsSuspended = AValue;
    // Suspended, the page underneath takes the mouse (the hand pans it).
    setAttribute(Qt::WA_TransparentForMouseEvents, AValue);
    if (AValue)
        HideBreakLines();
    else if (FCropType == TCropType::ctBreak)
        ShowBreakLines();
    update();
}

void TCropFrame::SetCropType(TCropType AValue)
{
    FCropType = AValue;
    if (AValue == TCropType::ctBreak)
        ShowBreakLines();
    else
        HideBreakLines();
    update();
}

// The vertical line marks a cut at x and shows for BmVH and BmH; the horizontal one marks a cut at
// y and shows for BmVH and BmV. BmCancel shows neither. ShowBreakLines calls this with the current
// mode just to set the visibility.
void TCropFrame::SetBreakMode(TBreakMode AValue)
{
    FBreakMode = AValue;
    if (FVertLine)
        FVertLine->setVisible(FCropType == TCropType::ctBreak && !FIsSuspended
                              && (AValue == TBreakMode::BmVH || AValue == TBreakMode::BmH));
    if (FHortLine)
        FHortLine->setVisible(FCropType == TCropType::ctBreak && !FIsSuspended
                              && (AValue == TBreakMode::BmVH || AValue == TBreakMode::BmV));
    GetAppOption()->ClipImageBreakMode = int(AValue);
}

void TCropFrame::SetBreakPoint(const QPointF& AValue)
{
    FBreakPoint = QPointF(RoundHalfUp(AValue.x()), RoundHalfUp(AValue.y()));
    // This also pulls the stored point into the visible part of the bitmap.
    UpdateBreakLines();
    update();
}

// ---- slice guide lines ----

void TCropFrame::UpdateBreakLines()
{
    // Only the part of the bitmap inside the activity rectangle can be sliced. Without an overlap
    // there is no range to clamp to, so the point and the lines stay where they were. With the
    // bitmap from 0 to 300 and the activity from 50 to 200, an x of 250 becomes 200.
    const QRectF area = FBitmapRect.intersected(FActivityRect);
    if (area.isEmpty())
        return;
    const double x = RoundHalfUp(std::clamp(FBreakPoint.x(), area.left(), area.right()));
    const double y = RoundHalfUp(std::clamp(FBreakPoint.y(), area.top(), area.bottom()));
    FBreakPoint = QPointF(x, y);
    // Lines sit on the half pixel after the point: whole widget pixels, drawn at +0.5.
    if (FHortLine)
        FHortLine->setGeometry(int(area.left()), int(y), int(area.width()), 1);
    if (FVertLine)
        FVertLine->setGeometry(int(x), int(area.top()), 1, int(area.height()));
}

void TCropFrame::ShowBreakLines()
{
    if (!FHortLine)
        FHortLine = new TCropGuideLine(this, true);
    if (!FVertLine)
        FVertLine = new TCropGuideLine(this, false);
    // The lines get their place before SetBreakMode shows them.
    UpdateBreakLines();
    SetBreakMode(FBreakMode);
}

void TCropFrame::HideBreakLines()
{
    // The lines are kept for the next slice rather than deleted, and may not exist yet.
    if (FHortLine)
        FHortLine->hide();
    if (FVertLine)
        FVertLine->hide();
}

// ---- ends ----

void TCropFrame::EndCrop(bool ASubmit)
{
    // The signal passes a reference, so it gets a copy: a listener that sets a new crop rectangle
    // would otherwise change the argument for the listeners after it. EndBreak does the same with
    // its point.
    const QRectF rect = FCropRect;
    emit CropEnded(rect, ASubmit);
}

void TCropFrame::EndBreak(bool ASubmit)
{
    const QPointF point = FBreakPoint;
    emit BreakEnded(point, FBreakMode, ASubmit);
}

// ---- mouse ----

void TCropFrame::UpdateCursor(const QPointF& APoint)
{
    // Tested before the handles, as in mousePressEvent, so the cursor over a handle's inner half
    // announces a move.
    if (FCropRect.contains(APoint)) {
        setCursor(Qt::SizeAllCursor);
        return;
    }
    static constexpr Qt::CursorShape kShapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                   Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                   Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    for (int i = 0; i < FCtrPoints.size(); ++i)
        if (FCtrPoints.at(i).contains(APoint)) {
            setCursor(kShapes[i]);
            return;
        }
    unsetCursor();
}

void TCropFrame::mousePressEvent(QMouseEvent* AEvent)
{
    const QPointF p = AEvent->position();
    if (FIsSuspended || !isVisible())
        return;
    if (FCropType == TCropType::ctBreak) {
        // The slice ends at the stored point, which the last mouse move set, not at the position
        // of this press.
        if (AEvent->button() == Qt::LeftButton && FActivityRect.contains(p))
            EndBreak(true);
        return;
    }
    // The margin of 6 is half a handle, so the outer halves of the handles count as a grab.
    // Further out no drag begins.
    if (AEvent->button() == Qt::LeftButton && FCropRect.adjusted(-6, -6, 6, 6).contains(p))
        FIsButtonDown = true;
    FState = TState::none;
    for (int i = 0; i < FCtrPoints.size(); ++i)
        if (FCtrPoints.at(i).contains(p)) {
            FFocusIndex = i;
            // Even indices are the corners, 1 and 5 the top and bottom edges, 3 and 7 the sides.
            FState = i % 2 == 0 ? TState::resizeAll : (i == 1 || i == 5 ? TState::resizeH : TState::resizeW);
            break;
        }
    // Inside the rectangle a press moves it, so only the outer half of a handle resizes.
    if (FCropRect.contains(p)) {
        FState = TState::Cmove;
        // A double click confirms the crop only if the press before it landed inside the
        // rectangle.
        FCanCrop = true;
        FStartPoint = p;
        FFocusIndex = 8;
    } else {
        FCanCrop = false;
    }
    if (FIsButtonDown)
        update();
}

void TCropFrame::mouseMoveEvent(QMouseEvent* AEvent)
{
    emit MouseMoved(AEvent);
    if (FIsSuspended)
        return;
    const QPointF p = AEvent->position();
    if (FCropType == TCropType::ctBreak) {
        if (FActivityRect.contains(p)) {
            SetBreakPoint(p);
            setCursor(Qt::CrossCursor);
        } else {
            unsetCursor();
        }
        return;
    }
    if (!FIsButtonDown) {
        UpdateCursor(p);
        return;
    }
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // does not allow.
    const QPointF clamped(std::clamp(p.x(), FBitmapRect.left(), std::max(FBitmapRect.left(), FBitmapRect.right())),
                          std::clamp(p.y(), FBitmapRect.top(), std::max(FBitmapRect.top(), FBitmapRect.bottom())));
    QRectF r = DragHandle(FCropRect, FFocusIndex, clamped, AEvent->modifiers().testFlag(Qt::ShiftModifier));
    if (FState == TState::Cmove) {
        // Each step moves by the distance since the last one: from 100 to 108 shifts by 8, and 108
        // becomes the new start. The start follows the mouse even when the fit holds the rectangle
        // at an edge, so turning back moves it at once.
        r.translate(clamped - FStartPoint);
        FStartPoint = clamped;
    }
    FCropRect = r;
    FitCropRect();
}

void TCropFrame::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton) {
        FIsButtonDown = false;
        FState = TState::none;
        FFocusIndex = -1;
        update();
    }
    // A left release has already cleared the drag state, so a listener finds IsButtonDown false.
    emit MouseReleased(AEvent);
}

void TCropFrame::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    // Qt sends a double click in place of the second press, so outside an active crop it is
    // treated as an ordinary press.
    if (FCropType != TCropType::ctCrop || FIsSuspended) {
        mousePressEvent(AEvent);
        return;
    }
    if (FCanCrop && FCropRect.contains(AEvent->position())) {
        // The drag state is cleared before the signal, so listeners find the frame at rest.
        FIsButtonDown = false;
        FState = TState::none;
        FFocusIndex = -1;
        EndCrop(true);
    }
}

void TCropFrame::wheelEvent(QWheelEvent* AEvent)
{
    // Accepting keeps the wheel event from travelling on to the parent widget; listeners of the
    // signal handle it.
    AEvent->accept();
    emit WheelTurned(AEvent);
}

void TCropFrame::leaveEvent(QEvent* AEvent)
{
    unsetCursor();
    QWidget::leaveEvent(AEvent);
}

void TCropFrame::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    // The stored rectangles are not adjusted to the new size here; that is left to whoever
    // listens.
    emit Resized();
}

// ---- keys ----

bool TCropFrame::event(QEvent* AEvent)
{
    // Tab and the arrows are the frame's own keys, not focus moves.
    if (AEvent->type() == QEvent::KeyPress) {
        // QWidget::event would use Tab to move the focus before keyPressEvent saw it, so the key
        // is handed over directly and KeyPressed reports it.
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(AEvent);
}

void TCropFrame::keyPressEvent(QKeyEvent* AEvent)
{
    emit KeyPressed(AEvent);
    // Checked after the signal, because a listener may have hidden the frame in answer to the key.
    if (!isVisible())
        return;
    const double step = AEvent->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
    QPointF by;
    switch (AEvent->key()) {
    case Qt::Key_Left: by = QPointF(-step, 0); break;
    case Qt::Key_Right: by = QPointF(step, 0); break;
    case Qt::Key_Up: by = QPointF(0, -step); break;
    case Qt::Key_Down: by = QPointF(0, step); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The press is only consumed here; the crop or slice ends in keyReleaseEvent.
        AEvent->accept();
        return;
    default:
        // Keys the frame does not use go on to the window (Ctrl+W closes the tool there).
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    FCropRect.translate(by);
    // The fit stops the move at the bitmap's edge: with the right edge at 95 and the bitmap ending
    // at 100, Shift+Right first gives 105 and then comes back to 100.
    FitCropRect();
}

void TCropFrame::keyReleaseEvent(QKeyEvent* AEvent)
{
    emit KeyReleased(AEvent);
    // A key held down repeats its release events too; only the real release may end the tool.
    if (!isVisible() || AEvent->isAutoRepeat())
        return;
    const Qt::KeyboardModifiers held =
        AEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Enter or Escape ends the tool only when released without a modifier, so Ctrl+Enter does
    // nothing here.
    if (held != Qt::NoModifier)
        return;
    const bool enter = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
    if (!enter && AEvent->key() != Qt::Key_Escape)
        return;
    // Enter submits and Escape cancels: the flag goes out as ASubmit.
    if (FCropType == TCropType::ctBreak)
        EndBreak(enter);
    else
        EndCrop(enter);
}

// ---- painting ----

void TCropFrame::paintEvent(QPaintEvent*)
{
    if (FCropType != TCropType::ctCrop || FIsSuspended)
        return;
    QPainter p(this);
    // Moving in by half a pixel centres the one pixel pen on whole pixels, inside the rectangle's
    // edge.
    const QRectF r = FCropRect.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(Qt::NoBrush);
    // A light solid line lies under the dark dashes, so the frame shows on both dark and light
    // pictures.
    p.setPen(QPen(QColor::fromRgba(0xAAFFFFFF), 1));
    p.drawRect(r);
    p.setPen(QPen(QColor::fromRgba(0xAA000000), 1, Qt::DashLine));
    p.drawRect(r);
    p.setPen(QPen(QColor::fromRgba(0xAA000000), 1));
    p.setBrush(QColor::fromRgba(0x88FFFFFF));
    // The visible square is 12 - 2 * 2.5 = 7 wide, while the mouse can grab the full 12.
    for (const QRectF& h : FCtrPoints)
        p.drawRect(h.adjusted(2.5, 2.5, -2.5, -2.5));
    if (!FIsButtonDown)
        return;
    // The size box is 90 x 40 and sits 10 inside the lower right corner. It needs 110 x 60 with
    // that margin on both sides; in a direction where the rectangle is smaller, the box moves 5
    // outside it.
    QRectF box(FCropRect.right() - 10 - 90, FCropRect.bottom() - 10 - 40, 90, 40);
    if (FCropRect.width() < 110)
        box.moveLeft(FCropRect.right() + 5);
    if (FCropRect.height() < 60)
        box.moveTop(FCropRect.bottom() + 5);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(0x44FFFFFF), 1));
    p.setBrush(QColor::fromRgba(0x66000000));
    p.drawRoundedRect(box, 6, 6);
    p.setPen(Qt::white);
    QString text = FInfo;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\t'), QStringLiteral("    "));
    p.drawText(box, Qt::AlignCenter, text);
}
