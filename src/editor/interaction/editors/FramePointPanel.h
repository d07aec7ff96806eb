#pragma once
// A square of 3 x 3 cells that picks the anchor point of a component: the point that stays
// fixed while it is resized or scaled, or the centre of a rotation.
#include <QPainterPath>
#include <QWidget>
#include <array>

enum class TPointType { ptTopLeft, ptTop, ptTopRight, ptLeft, ptCenter, ptRight, ptBottomLeft, ptBottom, ptBottomRight };
// Which cells the user gets: no corners, no edge cells, or all nine (the centre always).
enum class TPointButtonsLayoutMode { plBorder, plCorner, plAll };
// Unselected cells show arrows away from the chosen point, or stay empty.
enum class TPointButtonsMode { pbArrow, pbRotate };

class TPointPanel;

namespace PointPanel {
// Whether the layout mode gives the user this cell.
bool IsShown(TPointButtonsLayoutMode AMode, TPointType APoint);
// The direction (dx, dy in -1..1) of the arrow a cell shows with ASelected chosen; (0, 0)
// when it shows none.
QPoint ArrowDirection(TPointButtonsLayoutMode AMode, TPointButtonsMode AButtons, TPointType ASelected, TPointType ACell);
// The arrow's closed outline for a direction, stretched so that its bounds fill ARect.
QPainterPath ArrowPath(QPoint ADirection, const QRectF& ARect);
// The resize-direction order the commands store ("ResizeDirection", "CenterMode"): 0 top left,
// 1 top right, 2 bottom left, 3 bottom right, 4 centre, 5 left, 6 right, 7 top, 8 bottom;
// any other number reads as the centre.
TPointType FromResizeDirection(int AValue);
int ToResizeDirection(TPointType APoint);
// The scale-direction order ("ScaleDirection"): 0 centre, 1 top left, 2 top right, 3 bottom
// left, 4 bottom right, 5 left, 6 right, 7 top, 8 bottom; any other number reads as the centre.
TPointType FromScaleDirection(int AValue);
int ToScaleDirection(TPointType APoint);
} // namespace PointPanel

class TPointButton : public QWidget {
    Q_OBJECT
public:
    TPointButton(TPointPanel* APanel, TPointType APointType);
    TPointType PointType() const { return FPointType; }
    TPointType SelPointType() const { return FSelPointType; }
    void SetSelPointType(TPointType AValue);
    TPointButtonsMode ButtonsMode() const { return FButtonsMode; }
    void SetButtonsMode(TPointButtonsMode AValue);
    QString HintText() const { return FHintText; }
    // The arrow shown now, (0, 0) for none; read by tests and by painting alike.
    QPoint Arrow() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    TPointPanel* FPanel;
    TPointType FPointType;
    TPointType FSelPointType = TPointType::ptCenter;
    TPointButtonsMode FButtonsMode = TPointButtonsMode::pbArrow;
    QString FHintText;
};

class TPointPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPointPanel(QWidget* AOwner);
    TPointType SelPointType() const { return FSelPointType; }
    // Raises "Error SelPointType Params" for a point the layout mode hides; nothing changes then.
    void SetSelPointType(TPointType AValue);
    TPointButtonsLayoutMode ButtonsLayoutMode() const { return FButtonsLayoutMode; }
    void SetButtonsLayoutMode(TPointButtonsLayoutMode AValue);
    TPointButtonsMode ButtonsMode() const { return FButtonsMode; }
    void SetButtonsMode(TPointButtonsMode AValue);
    TPointButton* Button(TPointType APoint) const { return FButtons[static_cast<int>(APoint)]; }
    // A click on a cell: takes its point (PointChanged when it differs) and the focus.
    void ButtonClicked(TPointType APoint);
Q_SIGNALS:
    void PointChanged();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void LayoutButtons();
    std::array<TPointButton*, 9> FButtons{};
    TPointType FSelPointType = TPointType::ptCenter;
    TPointButtonsLayoutMode FButtonsLayoutMode = TPointButtonsLayoutMode::plAll;
    TPointButtonsMode FButtonsMode = TPointButtonsMode::pbArrow;
};
