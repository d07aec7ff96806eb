/*
 * Paints the routed lines page by page and turns mouse and key input into signals. Each paint
 * looks up the line list of the current page once, and PaintList compares every list with it to
 * choose a colour. The setters only store pointers or sizes and schedule a repaint, so the state
 * is read when Qt calls paint. Until both the parameters and the document's lines are present,
 * nothing is drawn.
 */
#include "flowchart/ULinkLineDrawingboard.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "Tavren/Tavren.Error.h"
#include "editor/interaction/UWireArrowLine.h"
#include "flowchart/UFlowChartParams.h"

TLinkLineDrawingboard::TLinkLineDrawingboard(TDocumentLinkLines* ALines, QGraphicsItem* AParent)
    : QGraphicsObject(AParent), FDocumentLines(ALines)
{
    // Without this flag the setFocus call on a press would have no effect, and key presses would
    // not reach the board.
    setFlag(ItemIsFocusable, true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
}

void TLinkLineDrawingboard::SetParams(TFlowChartParams* AValue)
{
    FParams = AValue;
    update();
}

void TLinkLineDrawingboard::SetCurrentPage(TWirePage* AValue)
{
    // The current page decides the colour of all lists, not just its own, so the whole board is
    // repainted.
    FCurrentPage = AValue;
    update();
}

void TLinkLineDrawingboard::SetSelectedLinkLinePath(TLinkLinePath* AValue)
{
    // Paths are compared by address. The board does not look inside the selected path through this
    // pointer, it only matches it against the paths being painted.
    if (FSelectedLinkLinePath == AValue)
        return;
    FSelectedLinkLinePath = AValue;
    update();
}

void TLinkLineDrawingboard::SetSize(const QSizeF& ASize)
{
    // Must come before FSize changes, because boundingRect reads FSize and the scene has to see
    // the old bounds first.
    prepareGeometryChange();
    FSize = ASize;
}

void TLinkLineDrawingboard::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!FParams || !FDocumentLines)
        return;
    // Null when no page is current or the page has no lines yet. It is set for the duration of the
    // paint and reset at the end, so no pointer to a list outlives a later clearing of the lines.
    FCurrentPageLinkList = FCurrentPage ? FDocumentLines->GetLineListByPage(FCurrentPage) : nullptr;
    switch (FParams->ShowLinkLineMode()) {
    case TShowLinkLineMode::lmShowAll:
        for (const auto& list : FDocumentLines->Lists())
            if (list.get() != FCurrentPageLinkList)
                PaintList(*APainter, *list);
        // The selected page's lines on top of the others.
        if (FCurrentPageLinkList)
            PaintList(*APainter, *FCurrentPageLinkList);
        break;
    case TShowLinkLineMode::lmShowSelectPage:
        if (FCurrentPageLinkList)
            PaintList(*APainter, *FCurrentPageLinkList);
        break;
    case TShowLinkLineMode::lmNone: break;
    default: throw Exception(QStringLiteral("UnKnown Error."));
    }
    FCurrentPageLinkList = nullptr;
}

void TLinkLineDrawingboard::PaintList(QPainter& P, const TPageLinkLineList& AList)
{
    TAlphaColor colour;
    if (!FCurrentPage)
        colour = FParams->LinkLineColor();
    else if (&AList == FCurrentPageLinkList)
        colour = FParams->PageSelectedLinkLineColor();
    else if (FParams->SelectedPageFreezeLinkLine())
        colour = 0x00000000;
    else
        colour = FParams->NoneSecletedPageLinkLineColor();
    for (const auto& path : AList.Items()) {
        double thickness = 1;
        QColor c = QColor::fromRgba(colour);
        P.save();
        P.setRenderHint(QPainter::Antialiasing, false);
        const TLinkRect& a = path->StartRect;
        if (path.get() == FSelectedLinkLinePath) {
            P.fillRect(QRectF(a.Left, a.Top, a.Right - a.Left, a.Bottom - a.Top), QColor::fromRgba(0x20FF0000));
            thickness = 2;
            c = QColor::fromRgba(FParams->PageSelectedLinkLineColor());
        }
        QPen pen(c, thickness, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        // Half the pen width, so that the stroke stays inside the area. For edges 10 and 50 with
        // thickness 2 the outline runs at 11 and 49, and the stroke covers 10 to 12 and 48 to 50.
        const double h = thickness / 2;
        P.setPen(pen);
        P.setBrush(Qt::NoBrush);
        P.drawRect(QRectF(a.Left + h, a.Top + h, a.Right - a.Left - thickness, a.Bottom - a.Top - thickness));
        // The dot where the line leaves its area.
        const QPointF first = path->FirstPoint();
        const bool selected = path.get() == FSelectedLinkLinePath;
        // The dot's centre is moved by the shift, not its size. For x = 100 the selected dot spans
        // 95 to 103 and the normal one 96.5 to 102.5.
        const double r = selected ? 4 : 3, shift = selected ? -1 : -0.5;
        P.setRenderHint(QPainter::Antialiasing, true);
        P.setPen(Qt::NoPen);
        P.setBrush(c);
        P.drawEllipse(QRectF(first.x() - r + shift, first.y() - r + shift, 2 * r, 2 * r));
        P.setRenderHint(QPainter::Antialiasing, false);
        P.setBrush(Qt::NoBrush);
        P.setPen(pen);
        const int n = path->Count();
        // Aliased Qt lines fall on the pixel of their coordinate: no half-pixel shift.
        auto at = [&](int i) { return QPointF(path->Item(i).Point); };
        // Stops at the point before the last, since the final segment goes to DrawArrowLine. A
        // path of two points therefore consists of the arrow line alone.
        if (n > 2) {
            QPainterPath line;
            for (int i = 0; i <= n - 2; ++i) {
                if (path->Item(i).Kind == TLinkPathPointKind::MoveTo)
                    line.moveTo(at(i));
                else
                    line.lineTo(at(i));
            }
            P.drawPath(line);
        }
        if (n >= 2)
            DrawArrowLine(P, at(n - 2), at(n - 1), pen, 5, 0.5);
        P.restore();
    }
}

void TLinkLineDrawingboard::mousePressEvent(QGraphicsSceneMouseEvent* AEvent)
{
    // Focus is taken first, so that keys pressed after a click arrive here.
    setFocus();
    emit Clicked(this, AEvent->pos(), TClickType::mtClick);
    // Accepting keeps the press from going on to the items under the board.
    AEvent->accept();
}

void TLinkLineDrawingboard::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* AEvent)
{
    // Qt sends an ordinary press before the double click, so receivers get mtClick first and then
    // mtDbClick.
    emit Clicked(this, AEvent->pos(), TClickType::mtDbClick);
    AEvent->accept();
}

void TLinkLineDrawingboard::keyPressEvent(QKeyEvent* AEvent)
{
    // The event belongs to Qt and lives only while it is delivered, so slots must use it during
    // the emit and not through a queued connection.
    emit KeyPressed(this, AEvent);
}

#include "moc_ULinkLineDrawingboard.cpp"
