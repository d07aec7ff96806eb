/*
 * Draws a square of nine cells and lets the user pick one as the anchor point. A left press on a
 * cell goes to the panel's ButtonClicked, which stores the point, copies it into all nine cells
 * and then emits PointChanged; each cell works out its own arrow from that copy when it next
 * paints. The panel keeps the selection on a cell that the layout mode shows, and both setters
 * that could break this throw before they change anything. The PointPanel functions hold no state
 * and also convert points to and from the two stored number orders.
 */
#include "editor/interaction/editors/FramePointPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "Libs/KvComs/UWireHints.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"

namespace {

// Depends on TPointType being declared row by row from the top left: ptRight is 5, so row 1 and
// column 2. The hints, the object names and LayoutButtons index by the same order.
int RowOf(TPointType APoint) { return static_cast<int>(APoint) / 3; }
int ColOf(TPointType APoint) { return static_cast<int>(APoint) % 3; }
bool IsCorner(TPointType APoint) { return RowOf(APoint) != 1 && ColOf(APoint) != 1; }

int Sign(int AValue) { return (AValue > 0) - (AValue < 0); }

// The arrows' seven points in a 20 x 20 box, tip first, by direction (dx + 1) + 3 * (dy + 1).
struct TArrowPoints {
    int Dx, Dy;
    QPointF Points[7];
};
const TArrowPoints kArrows[] = {
    {-1, 0, {{0, 10}, {10, 5}, {10, 9}, {20, 9}, {20, 11}, {10, 11}, {10, 15}}},
    {1, 0, {{20, 10}, {10, 5}, {10, 9}, {0, 9}, {0, 11}, {10, 11}, {10, 15}}},
    {0, -1, {{10, 0}, {5, 10}, {9, 10}, {9, 20}, {11, 20}, {11, 10}, {15, 10}}},
    {0, 1, {{10, 20}, {5, 10}, {9, 10}, {9, 0}, {11, 0}, {11, 10}, {15, 10}}},
    {-1, -1, {{0, 0}, {6, 14}, {9, 11}, {18, 20}, {20, 18}, {11, 9}, {14, 6}}},
    {1, -1, {{20, 0}, {6, 6}, {9, 9}, {0, 18}, {2, 20}, {11, 11}, {14, 14}}},
    {-1, 1, {{0, 20}, {6, 6}, {9, 9}, {18, 0}, {20, 2}, {11, 11}, {14, 14}}},
    {1, 1, {{20, 20}, {6, 14}, {9, 11}, {0, 2}, {2, 0}, {11, 9}, {14, 6}}},
};

constexpr TWireMessageID kHints[9] = {
    msgInteractionCenterModeTopLeft,    msgTop,    msgInteractionCenterModeTopRigth,
    msgLeft,                         msgInteractionCenterModeCenter, msgRight,
    msgInteractionCenterModeBottomLeft, msgBottom, msgInteractionCenterModeBottomRight};

// The two stored orders, as the point each number names.
constexpr TPointType kResizeOrder[9] = {TPointType::ptTopLeft,  TPointType::ptTopRight, TPointType::ptBottomLeft,
                                        TPointType::ptBottomRight, TPointType::ptCenter, TPointType::ptLeft,
                                        TPointType::ptRight,    TPointType::ptTop,      TPointType::ptBottom};
constexpr TPointType kScaleOrder[9] = {TPointType::ptCenter,     TPointType::ptTopLeft, TPointType::ptTopRight,
                                       TPointType::ptBottomLeft, TPointType::ptBottomRight, TPointType::ptLeft,
                                       TPointType::ptRight,      TPointType::ptTop,     TPointType::ptBottom};

// Both order tables hold all nine points, so the search finds a match; ptRight gives 6 in either.
// A table that lacked a point would yield 9, which reads back as the centre.
int IndexIn(const TPointType (&AOrder)[9], TPointType APoint)
{
    return int(std::find(std::begin(AOrder), std::end(AOrder), APoint) - std::begin(AOrder));
}

} // namespace

namespace PointPanel {

bool IsShown(TPointButtonsLayoutMode AMode, TPointType APoint)
{
    if (APoint == TPointType::ptCenter || AMode == TPointButtonsLayoutMode::plAll)
        return true;
    // The centre is already dealt with, so this only separates the four edge cells from the four
    // corners.
    return AMode == TPointButtonsLayoutMode::plBorder ? !IsCorner(APoint) : IsCorner(APoint);
}

// With the top left selected and all cells shown, the top cell gets (1, 0), an arrow to the right,
// while the right cell is two columns away and gets none. In plCorner the top right cell, also two
// columns away, does get (1, 0).
QPoint ArrowDirection(TPointButtonsLayoutMode AMode, TPointButtonsMode AButtons, TPointType ASelected, TPointType ACell)
{
    if (AButtons != TPointButtonsMode::pbArrow || ACell == ASelected || !IsShown(AMode, ACell))
        return {};
    const int dx = ColOf(ACell) - ColOf(ASelected), dy = RowOf(ACell) - RowOf(ASelected);
    const bool neighbour = std::abs(dx) <= 1 && std::abs(dy) <= 1;
    // Without edge cells, the corner across the row or column is the next one along.
    const bool cornerAcross = AMode == TPointButtonsLayoutMode::plCorner && IsCorner(ACell) && IsCorner(ASelected)
                              && (dx == 0 || dy == 0);
    if (!neighbour && !cornerAcross)
        return {};
    // Sign cuts a distance of 2 down to 1; ArrowPath has entries for unit steps only.
    return {Sign(dx), Sign(dy)};
}

QPainterPath ArrowPath(QPoint ADirection, const QRectF& ARect)
{
    QPainterPath path;
    // Entries are found by their Dx and Dy, not by position. There is none for (0, 0), so that
    // direction returns an empty path.
    for (const TArrowPoints& a : kArrows) {
        if (a.Dx != ADirection.x() || a.Dy != ADirection.y())
            continue;
        QPolygonF poly;
        for (const QPointF& p : a.Points)
            poly << p;
        // Scaling uses the arrow's real bounds, not the 20 x 20 box. The left arrow spans y 5 to
        // 15, so its tip at y 10 lands at (10 - 5) / 10, half the height of ARect.
        const QRectF bounds = poly.boundingRect();
        for (QPointF& p : poly)
            p = QPointF(ARect.left() + (p.x() - bounds.left()) / bounds.width() * ARect.width(),
                        ARect.top() + (p.y() - bounds.top()) / bounds.height() * ARect.height());
        path.addPolygon(poly);
        path.closeSubpath();
    }
    return path;
}

// A number out of range is not kept: 9 becomes the centre, which ToResizeDirection then writes as
// 4.
TPointType FromResizeDirection(int AValue)
{
    return AValue >= 0 && AValue < 9 ? kResizeOrder[AValue] : TPointType::ptCenter;
}

int ToResizeDirection(TPointType APoint) { return IndexIn(kResizeOrder, APoint); }

TPointType FromScaleDirection(int AValue)
{
    return AValue >= 0 && AValue < 9 ? kScaleOrder[AValue] : TPointType::ptCenter;
}

int ToScaleDirection(TPointType APoint) { return IndexIn(kScaleOrder, APoint); }

} // namespace PointPanel

// ---- one cell ---------------------------------------------------------------------------

TPointButton::TPointButton(TPointPanel* APanel, TPointType APointType)
    : QWidget(APanel), FPanel(APanel), FPointType(APointType)
{
    static const char* const names[9] = {"TopLeftBtn", "TopBtn",    "TopRightBtn",   "LeftBtn",       "CenterBtn",
                                         "RightBtn",   "BottomLeftBtn", "BottomBtn", "BottomRightBtn"};
    setObjectName(QString::fromLatin1(names[static_cast<int>(APointType)]));
    FHintText = MessageTexts[kHints[static_cast<int>(APointType)]];
    // The shared hint manager shows the hint; the widget's own tool tip stays off.
    HintManager()->SetHint(this, FHintText);
}

void TPointButton::SetSelPointType(TPointType AValue)
{
    FSelPointType = AValue;
    update();
}

void TPointButton::SetButtonsMode(TPointButtonsMode AValue)
{
    FButtonsMode = AValue;
    update();
}

// Joins the panel's layout mode with the cell's own copies of the selection and buttons mode, so
// the panel has to push changes of those two to every cell.
QPoint TPointButton::Arrow() const
{
    return PointPanel::ArrowDirection(FPanel->ButtonsLayoutMode(), FButtonsMode, FSelPointType, FPointType);
}

void TPointButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel inset puts the one-pixel pen on whole pixels, so the antialiased border stays
    // sharp.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPen pen(QColor::fromRgba(0xFF999999), 1);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(outline);
    const QRectF inner = outline.adjusted(3.5, 3.5, -3.5, -3.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    if (FPointType == FSelPointType) {
        // The dot takes half the inner size but at least 8 pixels: a 31-pixel cell has 23 inside
        // and a dot of 11.5, a 20-pixel cell has 12 inside and a dot of 8.
        QRectF dot(0, 0, std::max(inner.width() / 2, 8.0), std::max(inner.height() / 2, 8.0));
        dot.moveCenter(inner.center());
        p.drawEllipse(dot);
        return;
    }
    const QPoint arrow = Arrow();
    if (!arrow.isNull())
        p.drawPath(PointPanel::ArrowPath(arrow, inner));
}

void TPointButton::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton)
        FPanel->ButtonClicked(FPointType);
    // Other buttons are accepted too, so Qt does not pass the press on to the parent.
    AEvent->accept();
}

// ---- the panel --------------------------------------------------------------------------

TPointPanel::TPointPanel(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("PointPanel"));
    setFocusPolicy(Qt::StrongFocus);
    // Created in enum order because Button() uses the point as the index. The panel is their
    // parent, so Qt deletes them with it.
    for (int i = 0; i < 9; ++i)
        FButtons[i] = new TPointButton(this, static_cast<TPointType>(i));
    for (TPointButton* b : FButtons)
        b->SetSelPointType(FSelPointType);
}

// Emits nothing; PointChanged comes only from ButtonClicked, so code can load a point without
// seeming to be the user.
void TPointPanel::SetSelPointType(TPointType AValue)
{
    if (!PointPanel::IsShown(FButtonsLayoutMode, AValue))
        throw Exception(QStringLiteral("Error SelPointType Params"));
    FSelPointType = AValue;
    for (TPointButton* b : FButtons)
        b->SetSelPointType(AValue);
}

void TPointPanel::SetButtonsLayoutMode(TPointButtonsLayoutMode AValue)
{
    // Move the selection first when the new mode would hide it: plCorner with ptTop selected
    // throws.
    if (!PointPanel::IsShown(AValue, FSelPointType))
        throw Exception(QStringLiteral("Error SelPointType Params"));
    FButtonsLayoutMode = AValue;
    for (TPointButton* b : FButtons) {
        b->setVisible(PointPanel::IsShown(AValue, b->PointType()));
        b->update();
    }
}

void TPointPanel::SetButtonsMode(TPointButtonsMode AValue)
{
    FButtonsMode = AValue;
    for (TPointButton* b : FButtons)
        b->SetButtonsMode(AValue);
}

void TPointPanel::ButtonClicked(TPointType APoint)
{
    if (APoint != FSelPointType) {
        SetSelPointType(APoint);
        // Emitted after the selection is stored, so a listener reads the new point.
        Q_EMIT PointChanged();
    }
    setFocus(Qt::MouseFocusReason);
}

void TPointPanel::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    int w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    // The panel stays square, its side a multiple of three so the cells come out whole.
    if (h % 3 != 0)
        h = h / 3 * 3;
    if (w != h)
        w = h;
    if (QSize(w, h) != size()) {
        // The height decides: 100 x 62 becomes 60 x 60. The resize brings another resizeEvent,
        // which finds the size right and lays out the cells, hence the return.
        resize(w, h);
        return;
    }
    LayoutButtons();
}

void TPointPanel::LayoutButtons()
{
    const int side = std::min(width(), height());
    // A side of 60 gives cells of 21 pixels placed 20 apart, each starting on the last pixel of
    // the one before.
    const int cell = side / 3 + 1;
    // Neighbouring cells share their one-pixel border.
    for (int i = 0; i < 9; ++i)
        FButtons[i]->setGeometry((i % 3) * (cell - 1), (i / 3) * (cell - 1), cell, cell);
}

#include "moc_FramePointPanel.cpp"
