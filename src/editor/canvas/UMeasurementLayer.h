#pragma once
// The measurement overlay over the page's view: distance lines with end ticks and a number,
// dashed extension lines and outlined rectangles, in the measurement colour. One widget
// that never takes the mouse paints every record; a pointer move only replaces records.
// The placement of each record is a pure function, cut to the visible view.
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <optional>

#include "editor/canvas/UMeasurement.h"

// Alpha FF, red FE, green 40, blue 66.
inline constexpr unsigned kMeasureColor = 0xFFFE4066;

// A distance line as drawn: all coordinates in the view.
struct TMeasuringLineLayout {
    QRectF Bounds;
    // Nothing at all is drawn when the line lies outside the view across its direction.
    bool Drawn = false;
    std::optional<QLineF> StartTick, EndTick, MainLine;
    QString Text;
    QRectF Label;
    bool LabelVisible = false;
};
// AViewSize: the visible view; ATextWidth: the width of the record's text in the label font.
TMeasuringLineLayout LayoutMeasuringLine(const TMeasureMentRec& ARec, const QSizeF& AViewSize, double ATextWidth);

// A dashed extension line as drawn; none when nothing of it is visible.
std::optional<QLineF> LayoutExtensionCord(const TExtensionCordRec& ARec, const QSizeF& AViewSize);

// An outlined rectangle as drawn (view coordinates); empty when hidden.
QRectF LayoutMeasureRectangle(const TBoundsRec& ARec, const QSizeF& AViewSize);

class TMeasureMentLayer : public QWidget {
    Q_OBJECT
public:
    explicit TMeasureMentLayer(QWidget* AParent);

    // The control that holds the overlay; the layer covers it.
    void SetParentControl(QWidget* AParent);
    void SetViewSize(const QSizeF& AValue);
    QSizeF ViewSize() const { return FViewSize; }
    void SetMeasureMnetCordRecs(const TMeasureMentRecs& AValue);
    void SetExtensionRecs(const TExtensionCordRecs& AValue);
    void SetEqualSpacingRecs(const TEqualSpacingRecs& AValue);
    void SetMeasureBoundsRecs(const TBoundsRecs& AValue);
    void HideAll();

    // What is shown now, as laid out for painting.
    const std::vector<TMeasuringLineLayout>& Lines() const { return FLines; }
    const std::vector<TMeasuringLineLayout>& SpacingLines() const { return FSpacingLines; }
    const std::vector<QLineF>& Cords() const { return FCords; }
    const std::vector<QRectF>& Rectangles() const { return FRects; }
    // The numbers whose labels are visible, distance lines first, then spacing marks.
    QStringList ShownTexts() const;
    bool IsEmpty() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    std::vector<TMeasuringLineLayout> LayoutLines(const TMeasureMentRecs& ARecs) const;
    void Changed();

    QSizeF FViewSize{0, 0};
    TMeasureMentRecs FLineRecs, FSpacingRecs;
    TExtensionCordRecs FCordRecs;
    TBoundsRecs FBoundsRecs;
    std::vector<TMeasuringLineLayout> FLines, FSpacingLines;
    std::vector<QLineF> FCords;
    std::vector<QRectF> FRects;
};
