#pragma once
// Charts. Four are drawn from their text, one data row a line: columns, bars, pie slices
// or poly-lines whose values are percentages of the plot (pie: shares of the total), with
// an optional colour name or "#rgb" after the value; rows without a colour take the next
// colour of the palette. The other four show a fixed picture of a chart and take no data.
#include <QPainterPath>
#include <QString>
#include <vector>

#include "components/model/UWireTextComponent.h"

class TWireChartBase : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
    Q_PROPERTY(bool AxisVisible READ AxisVisible WRITE SetAxisVisible)
public:
    // One data row.
    struct TNodeData {
        TAlphaColor NodeColor = 0; // 0: no colour yet
        float NodeValue = 0;
        std::vector<float> NodePoints; // line chart; kMissingPoint marks a gap
        bool IsInvalidate() const { return NodeValue != 0; }
    };
    static constexpr float kMissingPoint = 101;

    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    bool AxisVisible() const { return FAxisVisible; }
    void SetAxisVisible(bool AValue);
    const std::vector<TNodeData>& Nodes() const { return FNodeList; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetPropInitiaToInspector() override;
    void DoSetText(const QString& AValue) override;
    // The kind's rows from the lines of its text (the node list is empty).
    virtual void ParseNodes(const QStringList& ALines) = 0;
    // False when the parsed rows give nothing to draw and the default data takes over.
    virtual bool AcceptsLines(const QStringList& ALines) const { return !ALines.isEmpty(); }
    // The value rows of the column, bar and pie charts; AClamp limits values to 0..100.
    void ParseValueRows(const QStringList& ALines, bool AClamp);
    void AssignMissingColors();
    // The left and bottom sides of ARect in the axis pen, when the axes are shown.
    void DrawAxes(QPainter& ACanvas, const QRectF& ARect) const;
    // A rounded bar filled in its colour and, with the border on, outlined.
    void DrawBarRect(QPainter& ACanvas, const QRectF& ARect, TAlphaColor AColor) const;

    std::vector<TNodeData> FNodeList;
    bool FAxisVisible = true;
};

// The column and bar charts: one value row a column or bar, values cut to 0..100.
class TWireRectChartBase : public TWireChartBase {
    Q_OBJECT
public:
    void SetDefaultText() override;

protected:
    void ParseNodes(const QStringList& ALines) override { ParseValueRows(ALines, true); }
};

class TWireColumnChartEx : public TWireRectChartBase {
    Q_OBJECT
    Q_PROPERTY(bool AxisVisible READ AxisVisible WRITE SetAxisVisible)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
protected:
    void DrawComponent(QPainter& ACanvas) override;
};

class TWireBarChartEx : public TWireRectChartBase {
    Q_OBJECT
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(bool AxisVisible READ AxisVisible WRITE SetAxisVisible)
protected:
    void DrawComponent(QPainter& ACanvas) override;
};

class TWirePieChartEx : public TWireChartBase {
    Q_OBJECT
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    void SetDefaultText() override;
    float Gross() const { return FGross; }
    // The total of the lines' values, each term cut to 0..10000.
    static float CalcGross(const QStringList& ALines);

protected:
    bool AcceptsLines(const QStringList& ALines) const override;
    void ParseNodes(const QStringList& ALines) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    float FGross = 0;
};

class TWireLineChartEx : public TWireChartBase {
    Q_OBJECT
    Q_PROPERTY(bool AxisVisible READ AxisVisible WRITE SetAxisVisible)
public:
    void SetDefaultText() override;
    int MaxLineLength() const { return FMaxLineLength; }

protected:
    void ParseNodes(const QStringList& ALines) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    int FMaxLineLength = 0;
};

// ---- picture charts ----

class TWireColumnChart : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};

class TWireBarChart : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};

class TWirePieChart : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

class TWireLineChart : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};
