/*
 * Declares a scene item that works entirely on borrowed data: the lines, the page, the parameters
 * and the selected path are raw pointers that it does not delete. Their owners must keep them
 * alive or replace them before the next paint.
 */
#pragma once
// The transparent board over the page cards of the flow chart: paints the routed lines in
// the chart's colours and passes the chart's clicks on.
#include <QGraphicsObject>
#include <functional>

#include "flowchart/ULinkLinePath.h"

class TFlowChartParams;
class TWirePage;

enum class TClickType { mtClick, mtDbClick };

class TLinkLineDrawingboard : public QGraphicsObject {
    Q_OBJECT
public:
    explicit TLinkLineDrawingboard(TDocumentLinkLines* ALines, QGraphicsItem* AParent = nullptr);

    TFlowChartParams* Params() const { return FParams; }
    void SetParams(TFlowChartParams* AValue);
    TWirePage* CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(TWirePage* AValue);
    TLinkLinePath* SelectedLinkLinePath() const { return FSelectedLinkLinePath; }
    void SetSelectedLinkLinePath(TLinkLinePath* AValue);
    void SetSize(const QSizeF& ASize);

signals:
    // APoint is in the board's own coordinates. The board does no hit test, so the receiver has to
    // look up the path under the point.
    void Clicked(TLinkLineDrawingboard* ASender, QPointF APoint, TClickType AType);
    void KeyPressed(TLinkLineDrawingboard* ASender, QKeyEvent* AEvent);

public:
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), FSize); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void PaintList(QPainter& APainter, const TPageLinkLineList& AList);

    TDocumentLinkLines* FDocumentLines;
    // Meaningful only inside paint, where PaintList uses it to recognise the current page's list.
    TPageLinkLineList* FCurrentPageLinkList = nullptr;
    TWirePage* FCurrentPage = nullptr;
    TFlowChartParams* FParams = nullptr;
    TLinkLinePath* FSelectedLinkLinePath = nullptr;
    QSizeF FSize;
};
