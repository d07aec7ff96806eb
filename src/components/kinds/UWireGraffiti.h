#pragma once
// Graffiti: a free-hand drawing of strokes in one colour and width. Its strokes are edited
// only in its in-place editor (TGraffitiCanvas), opened by a double click; a kept drawing is
// one undo step of its point text, which is also what the page stores.
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <memory>

#include "components/model/UWireComBase.h"
#include "components/model/UWireComponentEditor.h"

// One point of a stroke: type 1 begins a stroke, any other continues it.
struct TGraffitiPoint {
    float X = 0, Y = 0;
    int CoordinateType = 1;

    TGraffitiPoint Clone(float AXIncrement, float AYIncrement) const
    {
        return {X + AXIncrement, Y + AYIncrement, CoordinateType};
    }
    // "(x,y,type)"; raises "TGraffitiPoint, invalid string." for a text that does not read.
    static TGraffitiPoint ReadString(const QString& AText);
    QString WriteString() const;
};
using TGraffitiPointList = QList<TGraffitiPoint>;
Q_DECLARE_METATYPE(TGraffitiPointList)

// The points' texts joined by "|"; pieces that do not read are skipped.
QString GraffitiPointsToText(const TGraffitiPointList& APoints);
TGraffitiPointList GraffitiPointsFromText(const QString& AText);
// The strokes as paths: each starts at (x + 0.5, y + 0.5); a one-point stroke is drawn as
// the pen's round dot.
void DrawGraffitiStrokes(QPainter& ACanvas, const TGraffitiPointList& APoints, const QPointF& AOffset = {});

// Where the segment from the inside point to the outside point crosses the rectangle's
// border (0, 0, ASize); (-1, -1) when it does not.
QPointF GraffitiBorderPoint(const QSizeF& ASize, const QPointF& AInside, const QPointF& AOutside);

// What the graffiti's editor asks of it.
class IGraffitiCallback : public IEditorCallback {
public:
    virtual float GetStrokeThickness() = 0;
    virtual TAlphaColor GetStrokeColor() = 0;
    virtual float GetMasterScaleValue() = 0;
    virtual int GetMasterIndentSize() = 0;
};

class TWireGraffiti;

class TGraffitiCallback : public IGraffitiCallback {
public:
    explicit TGraffitiCallback(TWireGraffiti* AGraffiti) : FGraffiti(AGraffiti) {}
    QVariant GetComponentValue() override;
    void SetComponentValue(const QVariant& AValue) override;
    void BeforeCloseEditor() override;
    float GetStrokeThickness() override;
    TAlphaColor GetStrokeColor() override;
    float GetMasterScaleValue() override;
    int GetMasterIndentSize() override { return 2; }

private:
    TWireGraffiti* FGraffiti;
};

class TWireGraffiti : public TWireComponent, public ICommentCom {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRange* StrokeThickness READ StrokeThickness WRITE SetStrokeThickness)
    Q_PROPERTY(QString PointListContent READ PointListContent WRITE SetPointListContent)
public:
    TWireGraffiti();
    ~TWireGraffiti() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    const TGraffitiPointList& PointList() const { return FPointList; }
    // The commit from the editor: points in drawing-area coordinates, one undo step when the
    // drawing changed.
    void SetPointList(const TGraffitiPointList& AValue);
    QString PointListContent() const { return FPointListContent; }
    void SetPointListContent(const QString& AValue);
    TRange* StrokeThickness() const { return FStrokeThickness.get(); }
    void SetStrokeThickness(TRange* AValue);
    void SetColor(TAlphaColor AValue) override;
    // True while the canvas has an open in-place editor.
    bool IsEditStatus() const;
    void ClearPointList();
    void DropDrawCache() { FBitmap = QImage(); }
    // The cached strokes (null until painted after a change).
    const QImage& DrawCache() const { return FBitmap; }
    IGraffitiCallback* Callback() const { return FCallback.get(); }
    // Opens the in-place editor over the page.
    void DoDoubleClickAfterSelected();

    void MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    TGraffitiPointList FPointList;
    std::unique_ptr<TRange> FStrokeThickness;
    QImage FBitmap;
    QString FPointListContent;
    std::unique_ptr<TGraffitiCallback> FCallback;
};
