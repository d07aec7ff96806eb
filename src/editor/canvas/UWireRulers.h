#pragma once
// The rulers along the top and left of the page work area and the guide lines pulled out
// of them. A ruler's painted strip is positioned so that its coordinates along the ruler
// are the scene's (the page worker's, zoom included): a guide line's value, its handle on
// the ruler and its line over the page all share that one number.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "PCommon/Pages/UWirePageDocument.h"
#include "Tavren/UWireTypes.h"

class TWirePageWorkContainer;
class TGuideLineButton;

// ---- ruler painting, as plain numbers ----

struct TRulerTick {
    int Index = 0;
    // Position along the ruler (ruler-content coordinates, before the half-pixel shift).
    double Pos = 0;
    // Where the tick starts, from the ruler's outer edge (the ruler is 20 thick).
    double Depth = 0;
    bool IsOrigin = false;
    // Empty when the tick has no label.
    QString Label;
};

struct TRulerGeometry {
    bool IsHori = true;
    TWireRulerMode Mode = TWireRulerMode::rmPixel;
    double Zoom = 1;
    // The page origin and the tick spacing along the ruler, and the ruler's length.
    double Origin = 0;
    double Spacing = 10;
    double Length = 0;
};

// The label step (in ticks) for a zoom.
int RulerLabelStep(TWireRulerMode AMode, double AZoom);
// Every tick the ruler draws, forwards from the origin and then backwards.
std::vector<TRulerTick> RulerTicks(const TRulerGeometry& AGeometry);

// ---- rulers ----

class TRuler;

class TRulerContent : public QWidget {
    Q_OBJECT
public:
    TRulerContent(TRuler* ARuler);
    TRuler* Ruler() const { return FRuler; }
    void SetRulerEdgeColor(TAlphaColor AValue);
    TRulerGeometry Geometry() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    TRuler* FRuler;
    TAlphaColor FRulerEdgeColor = 0xFFB9B9B9;
};

class TRuler : public QWidget {
    Q_OBJECT
public:
    TRuler(TWirePageWorkContainer* AContainer, bool AIsHori);
    bool IsHori() const { return FIsHori; }
    TRulerContent* Content() const { return FContent; }
    TWirePageWorkContainer* Container() const { return FContainer; }
    bool IsLocked() const { return FIsLocked; }
    void SetIsLocked(bool AValue) { FIsLocked = AValue; }
    // A new guide line is pulled out of the ruler.
    void ContentPress(QMouseEvent* AEvent);
    void ContentMove(QMouseEvent* AEvent);
    void ContentRelease(QMouseEvent* AEvent);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TWirePageWorkContainer* FContainer;
    bool FIsHori;
    TRulerContent* FContent;
    bool FIsLocked = false;
    bool FIsDrag = false;
    QPointer<TGuideLineButton> FDragged;
};

class TRulerCorner : public QWidget {
    Q_OBJECT
public:
    explicit TRulerCorner(QWidget* AParent);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
};

class TWireRulerManager {
public:
    static constexpr int kRulerSize = 20;
    explicit TWireRulerManager(TWirePageWorkContainer* AContainer);
    TWireRulerMode RulerMode() const { return FRulerMode; }
    void SetRulerMode(TWireRulerMode AValue);
    bool IsShow() const { return FIsShow; }
    TWirePageWorkContainer* Container() const { return FContainer; }
    void SetIsShow(bool AValue);
    void Repaint();
    TRuler* HoriRuler() const { return FHoriRuler; }
    TRuler* VertRuler() const { return FVertRuler; }
    TRulerCorner* Corner() const { return FRulerCorner; }
    TAlphaColor RulerEdgeColor() const { return FRulerEdgeColor; }
    void SetRulerEdgeColor(TAlphaColor AValue);

private:
    TWireRulerMode FRulerMode = TWireRulerMode::rmPixel;
    TWirePageWorkContainer* FContainer;
    bool FIsShow = false;
    TRuler* FHoriRuler;
    TRuler* FVertRuler;
    TRulerCorner* FRulerCorner;
    TAlphaColor FRulerEdgeColor = 0xFFB9B9B9;
};

// ---- guide lines ----

class TGuideLineBaseButton : public QWidget {
    Q_OBJECT
public:
    TGuideLineBaseButton(QWidget* AParent, TWirePageWorkContainer* AContainer, bool AIsHori);
    bool IsHori() const { return FIsHori; }
    bool IsLocked() const { return FIsLocked; }
    void SetIsLocked(bool AValue);
    bool IsShow() const { return FIsShow; }
    TWirePageWorkContainer* Container() const { return FContainer; }
    void SetIsShow(bool AValue);
    // The centre along its ruler, and putting it there.
    double Centre() const;
    void SetCentre(double AValue);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    virtual TAlphaColor FillColor() const = 0;
    virtual TAlphaColor StrokeColor() const = 0;
    TWirePageWorkContainer* FContainer;
    bool FIsHori;
    bool FIsLocked = false;
    bool FIsShow = true;
};

class TGuideLine;

class TGuideLineButton : public TGuideLineBaseButton {
    Q_OBJECT
public:
    TGuideLineButton(QWidget* AParent, TWirePageWorkContainer* AContainer, bool AIsHori);
    ~TGuideLineButton() override;
    TGuideLine* Line() const { return FLine.data(); }
    void SetLineColor(TAlphaColor AValue);
    // The line's position in page units, kept when the zoom changes.
    float AbsoluteOffsetValue() const { return FAbsoluteOffsetValue; }
    void UpdateAbsoluteOffset();
    void SetAbsoluteOffsetValue(float AValue) { FAbsoluteOffsetValue = AValue; }
    bool IsDragging() const { return FIsDrag; }

    // The drag of the handle or its line (global pointer positions).
    void DragPress(Qt::MouseButton AButton, const QPointF& AGlobal);
    void DragMove(const QPointF& AGlobal);
    void DragRelease(Qt::MouseButton AButton, const QPointF& AGlobal);

protected:
    TAlphaColor FillColor() const override;
    TAlphaColor StrokeColor() const override { return 0xFF1E828C; }
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    // The view it lies on may go first when the window closes.
    QPointer<TGuideLine> FLine;
    float FAbsoluteOffsetValue = 0;
    bool FIsDrag = false;
    QPointF FMouseDownPos;
    double FDownCentre = 0;
};

// The line over the page: a 5-pixel band on the canvas's view, drawn as one pixel.
class TGuideLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBand = 5;
    TGuideLine(QWidget* AParent, TGuideLineButton* AButton, bool AIsHori);
    bool IsHori() const { return FIsHori; }
    TGuideLineButton* Button() const { return FButton; }
    // In scene coordinates along its axis.
    double Value() const { return FValue; }
    void SetValue(double AValue) { FValue = AValue; }
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue);
    bool IsInsideContent() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    // Presses on the selection frame's size grips under the line are the frame's.
    bool OverSizeHandle(const QPointF& AViewPos) const;
    TGuideLineButton* FButton;
    bool FIsHori;
    double FValue = 0;
    TAlphaColor FColor = 0xFF41C7D6;
    bool FHandedToFrame = false;
};

// The fixed handle on each ruler out of which new guide lines are pulled.
class TGuideLineDefaultButton : public TGuideLineBaseButton {
    Q_OBJECT
public:
    TGuideLineDefaultButton(TWirePageWorkContainer* AContainer, bool AIsHori);

protected:
    TAlphaColor FillColor() const override;
    TAlphaColor StrokeColor() const override { return 0xFF41C7D6; }
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    bool FHovered = false;
    bool FPressed = false;
    QPointF FMouseDownPos;
    QPointer<TGuideLineButton> FDragged;
};

// The distance label shown while a guide line is dragged.
class TGuideLineValueShower : public QWidget {
    Q_OBJECT
public:
    explicit TGuideLineValueShower(TWirePageWorkContainer* AContainer);
    void Pop(TGuideLineButton* AButton);
    void UpdateFor(TGuideLineButton* AButton);
    void Close() { hide(); }
    QString Text() const { return FText; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TWirePageWorkContainer* FContainer;
    QString FText;
};
