#pragma once
// What the measurement overlay draws, as plain value records, and the geometry that picks
// the neighbours of a reference rectangle and finds gaps that repeat its spacing. All of it
// is pure: the manager fills the records, the layer draws them.
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class TWireGroup;

enum class TMesureLineDirection { Hori, Vert };
enum class TMeasurePosition { left, top, right, bottom };

// A segment between two points with the sizes the controls are laid out from.
struct TMeasureSegment {
    QPointF StartPoint;
    QPointF EndPoint;
    int Width() const;
    int Height() const;
    QPoint Position() const;
    // Vertical when both points have the same x.
    TMesureLineDirection Direction() const;
};

// One distance line with its number.
struct TMeasureMentRec : TMeasureSegment {
    float Value = 0;
    // Orders the points (smaller x first, then smaller y); the value is |AValue| rounded.
    static TMeasureMentRec Create(const QPointF& AStartPoint, const QPointF& AEndPoint, float AValue);
    QString Text() const;
};

// One dashed extension of an edge of the reference.
struct TExtensionCordRec : TMeasureSegment {
    TMeasurePosition Mode = TMeasurePosition::left;
    static TExtensionCordRec Create(const QPointF& AStartPoint, const QPointF& AEndPoint, TMeasurePosition AMode);
};

// One gap that equals the reference gap.
struct TEqualSpacingRec {
    QPointF StartPoint;
    QPointF EndPoint;
    float Value = 0;
    TMesureLineDirection Direction = TMesureLineDirection::Hori;
    static TEqualSpacingRec Create(const QPointF& AStartPoint, const QPointF& AEndPoint);
    // The gap between two edges, drawn at the middle of both rectangles' joint extent.
    static TEqualSpacingRec Create(const QPointF& AMinStartPoint, const QPointF& AMaxStartPoint,
                                   const QPointF& AMinEndPoint, const QPointF& AMaxEndPoint,
                                   TMesureLineDirection ADirection);
    // ARec's points scaled and moved; the value stays the gap in page units.
    void Assign(const TEqualSpacingRec& ARec, const QPointF& AOffset, float AScale);
    QString Text() const;

private:
    void ComputeValue();
};

// One outlined rectangle.
struct TBoundsRec {
    QRectF RelativeBounds;
    QRectF AbsoluteBounds;
    bool NeedMeasureSize = false;
    static TBoundsRec Create(const QRectF& ARelativeBounds, const QRectF& AAbsoluteBounds, bool ANeedMeasureSize)
    {
        return TBoundsRec{ARelativeBounds, AAbsoluteBounds, ANeedMeasureSize};
    }
};

using TMeasureMentRecs = std::vector<TMeasureMentRec>;
using TExtensionCordRecs = std::vector<TExtensionCordRec>;
using TEqualSpacingRecs = std::vector<TEqualSpacingRec>;
using TBoundsRecs = std::vector<TBoundsRec>;
using TSortBoundsList = std::vector<QRectF>;

// Nearest to the reference first; equally near ones keep their order.
void SortByDirection(TSortBoundsList& AList, TMeasurePosition APosition);

// The result of FindEqualSpacings, in the group's coordinates.
struct TMeasureBounds {
    std::vector<QRectF> ComRelativeBounds;
    TEqualSpacingRecs EqualSpacingRecs;
    void Clear()
    {
        ComRelativeBounds.clear();
        EqualSpacingRecs.clear();
    }
    void AssignToComBoundsList(std::vector<QRectF>* AList) const
    {
        if (AList)
            *AList = ComRelativeBounds;
    }
    void AssignToEqualSpacingRecs(TEqualSpacingRecs* AList) const
    {
        if (AList)
            *AList = EqualSpacingRecs;
    }
};

// Tolerance above 0: a lies strictly within b ± tolerance; 0: a and b are the same value.
bool IsNear(float ATolerance, float A, float B);
bool IsInRange(float AValue, float AHigh, float ALow);
// The closed intervals share at least one point.
bool SpansOverlap(float ALowA, float AHighA, float ALowB, float AHighB);
// The rectangles share inner area (touching edges do not count).
bool RectsOverlap(const QRectF& A, const QRectF& B);
// An edge of R lies on the opposite edge of B and reaches into B along it.
bool AreRectsTouching(const QRectF& B, const QRectF& R);
// Whether a line of B lies near a line of R; ACode receives 1..9 (x lines) or 10..18.
bool GetRectRelation(const QRectF& B, const QRectF& R, int& ACode);

// One child of the group as the search sees it.
struct TMeasureItem {
    QRectF Bounds;
    bool Locked = false;
    bool Selected = false;
    // Hidden until an interaction opens it: a chain member, never a neighbour.
    bool Invisual = false;
};
std::vector<TMeasureItem> MeasureItemsOf(const TWireGroup* AGroup);

// Neighbours of R among the items (list order) and the gaps that repeat R's spacing to
// them. With AAddSelection the selection's bounding rectangle is appended last.
void FindEqualSpacings(const std::vector<TMeasureItem>& AItems, const QRectF& R, TMeasureBounds* AResult,
                       bool AAddSelection, const QRectF& ASelectionRect);
void FindEqualSpacings(const TWireGroup* AGroup, const QRectF& R, TMeasureBounds* AResult, bool AAddSelection);
