/*
 * Declares three pairs of components, each with a horizontal and a vertical form, built in
 * different ways. The splitters are independent siblings without state of their own. The vertical
 * scroll bar derives from the horizontal one and reuses its progress and XML handling, while the
 * two rules share a base that holds thickness and dash pattern. Ranges are owned by the component,
 * lent out as plain pointers and changed through setters that copy, so a caller keeps ownership of
 * what it passes in.
 */
#pragma once
// Small drawn kinds without text that stretch along one axis only: the splitter bars, the
// scroll bars with their thumb at a progress, and the solid or dashed rules.
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireComBase.h"

// Adds no fields and so has no XML overrides; its length is published as Width, whereas the
// vertical splitter publishes Height.
class TWireHSplitter : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};

class TWireVSplitter : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};

class TWireHorizontalScrollBar : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(TRange* Progress READ Progress WRITE SetProgress)
public:
    TWireHorizontalScrollBar();
    ~TWireHorizontalScrollBar() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    // Changing the range through this pointer bypasses SetProgress and the repaint requested
    // there.
    TRange* Progress() const { return FProgress.get(); }
    void SetProgress(const TRange* AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
    // The step that depends on orientation. DrawComponent calls it after the base drawing, so an
    // override should paint the bar and nothing else.
    virtual void DrawScrollBar(QPainter& ACanvas);

private:
    std::unique_ptr<TRange> FProgress;
};

// Inherits the progress range and its XML key, so both orientations store their position in the
// same form. The inherited Width property is still published here too.
class TWireVerticalScrollbar : public TWireHorizontalScrollBar {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawScrollBar(QPainter& ACanvas) override;
};

// What the two rules share: colour, thickness and dash pattern.
class TWireRuleBase : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TWireStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
public:
    TWireRuleBase();
    ~TWireRuleBase() override;
    // Sets the default colour after the base setup; the derived rules call this first and then add
    // direction and size.
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TWireStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TWireStrokeDash AValue);
    TRange* Thickness() const { return FThickness.get(); }
    void SetThickness(const TRange* AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    // The line's pen: colour, thickness and pattern.
    QPen RulePen() const;

private:
    // Read by RulePen when drawing, so a change shows at the next repaint without any other
    // update.
    TWireStrokeDash FDashMode = TWireStrokeDash::SdSolid;
    std::unique_ptr<TRange> FThickness;
};

class TWireHRule : public TWireRuleBase {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};

// Differs from the horizontal rule in the axis it stretches along, its minimum size and its
// drawing; pen and storage come from TWireRuleBase.
class TWireVRule : public TWireRuleBase {
    Q_OBJECT
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};
