#pragma once
// Snapping the moving or sizing selection to the page's edges, margins and centre, to the
// guide lines and to the edges, centres and spacing of the other components of the active
// group; and the alignment lines that show what it snapped to.
//
// The candidates are found over a flat picture of the active group taken when a drag
// starts (the other components cannot change while the selection is dragged), so that a
// pointer move costs one scan of plain rectangles. Their order is behaviour: the frame
// applies them in order and a later one wins on its axis.
#include <QGraphicsObject>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <optional>
#include <vector>

#include "PCommon/Pages/UWirePageDocument.h"
#include "Tavren/UWireTypes.h"

enum class TSnapAlign { AlLeft, AlCenter, AlRight, AlTop, AlMiddle, AlBottom };

struct TSnapAlignRec {
    int Value = 0;
    TSnapAlign Align = TSnapAlign::AlLeft;
    bool IsShowLine = true;
};
using TSnapAlignList = std::vector<TSnapAlignRec>;

inline bool IsHoriSnapAlign(TSnapAlign A)
{
    return A == TSnapAlign::AlLeft || A == TSnapAlign::AlCenter || A == TSnapAlign::AlRight;
}

// Guide lines in page coordinates; one with IsHori stands for an x position.
using TGuideLineList = QList<TGuideLineValue>;

// One component of the active group that does not move.
struct TSnapItem {
    float X = 0, Y = 0, W = 0, H = 0;
    bool HasInner = false;
    // The inner snap rectangle, relative to the component's position.
    float InnerLeft = 0, InnerTop = 0, InnerRight = 0, InnerBottom = 0;
};

struct TSnapScene {
    // The container for moving (the group with relative children, else the page) and the
    // page content for sizing.
    QSizeF Container;
    QSizeF Page;
    bool AllowCentre = false;
    // The active group's position offset (rounded), added to every value.
    QPoint Offset;
    bool HasComponents = false;
    // The components that do not move, in list order; "Last" marks whether the group's last
    // component is among them (sizing repeats page and guide rules for every component).
    std::vector<TSnapItem> Items;
    bool LastIsItem = false;
    TGuideLineList Guides;
    float Tolerance = 4;
    float Margin = 10;
};

struct TSizingEdges {
    bool Left = false, Right = false, Top = false, Bottom = false;
};

enum TSnapSizeFlag { sfHori = 1, sfVert = 2 };

// Candidates for the moving rectangle R (group coordinates less the offset).
void SnapMoveCandidates(const TSnapScene& AScene, const QRectF& R, TSnapAlignList& AList);
// Candidates for a sized edge at x and/or y (AFlags of TSnapSizeFlag); R is the frame's
// rectangle for the overlap tests.
void SnapSizeCandidates(const TSnapScene& AScene, const QRectF& R, int AFlags, float AX, float AY,
                        const TSizingEdges& AEdges, TSnapAlignList& AList);

// The six alignment lines, drawn one screen pixel wide above the page.
class TWireSnapAlignLines : public QGraphicsObject {
    Q_OBJECT
public:
    enum TLine { Left, Right, Center, Top, Bottom, Middle };
    TWireSnapAlignLines();
    // Lines in content coordinates: vertical ones span [AStart.y, +AExtent.height] at their
    // x, horizontal ones [AStart.x, +AExtent.width] at their y.
    void SetExtent(const QPointF& AStart, const QSizeF& AExtent);
    void Place(TLine ALine, float AValue);
    void HideAll();
    bool IsShown(TLine ALine) const { return FValues[ALine].has_value(); }
    float Value(TLine ALine) const { return FValues[ALine].value_or(0); }
    void SetColor(TAlphaColor AValue);
    TAlphaColor Color() const { return FColor; }
    // Content -> scene mapping (the worker's content item).
    void SetMapper(QGraphicsItem* AContent) { FContent = AContent; }
    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    QLineF SceneLine(int ALine) const;
    std::array<std::optional<float>, 6> FValues;
    QPointF FStart;
    QSizeF FExtent;
    TAlphaColor FColor = 0xFF41C7D6;
    QGraphicsItem* FContent = nullptr;
};
