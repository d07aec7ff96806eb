#pragma once
// The page's work area as the main window uses it: it takes part in the window's own
// drag, so that catalogue entries dragged from the left panel land on the page. Files
// dragged from outside go past it to the window.
#include "Libs/KvComs/UWireForm.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"

class TFrm_Main;

class TMainWorkArea : public TWirePageWorkScrollArea, public IDragTarget {
public:
    TMainWorkArea(TFrm_Main* AWindow, QWidget* AParent);

    // Points arrive in this widget's coordinates and go on in the viewport's.
    void DragOver(const TDragObject& AData, const QPointF& APoint, TDragOperation& AOperation) override;
    void DragDrop(const TDragObject& AData, const QPointF& APoint) override;
    void DragLeave() override {}

protected:
    // The window's measurement sees every pointer move, press, release, wheel turn and
    // key release over the page, after the canvas handled it.
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;

private:
    TFrm_Main* FWindow;
};
