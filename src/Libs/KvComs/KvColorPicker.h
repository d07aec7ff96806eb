#pragma once
// The eyedropper: freezes a picture of the main window, covers the window with it and
// lets the user point at any pixel, with a magnifier card showing the pixels around the
// pointer. A left click reports the colour; Escape or a right click gives up.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvLib/UGlobalTypes.h"

class QLabel;

class TMagnifier : public QWidget, public TControlScreenshots<TMagnifier> {
    Q_OBJECT
public:
    explicit TMagnifier(QWidget* AParent = nullptr);
    const QImage* BmpData() const { return FBmpData; }
    void SetBmpData(const QImage* AValue) { FBmpData = AValue; update(); }
    QPoint MousePos() const { return FMousePos; }
    void SetMousePos(const QPoint& AValue) { FMousePos = AValue; update(); }
    // The colour of the cell in row i, column j (opaque black outside the picture).
    TAlphaColor CellColor(int ARow, int AColumn) const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    const QImage* FBmpData = nullptr;
    QPoint FMousePos;
};

class TPickPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPickPanel(QWidget* AParent);
    QImage Picture;
    QWidget* PickColorShower() const { return FPickColorShower; }
    TMagnifier* Magnifier() const { return FMagnifier; }
    QWidget* ColorBlock() const { return FColorBlock; }
    QLabel* ColorValueLabel() const { return FLab_ColorValue; }
    QLabel* CursorPosLabel() const { return FLab_CursorPos; }

Q_SIGNALS:
    void PointerMoved(const QPointF& APoint);
    void Released(Qt::MouseButton AButton, const QPointF& APoint);
    void KeyPressed(int AKey);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    QWidget* FPickColorShower;
    TMagnifier* FMagnifier;
    QWidget* FColorBlock;
    QLabel* FLab_ColorValue;
    QLabel* FLab_CursorPos;
};

class TPicker : public TKVSpeedButton {
    Q_OBJECT
public:
    explicit TPicker(QWidget* AParent = nullptr);
    ~TPicker() override;
    // Begins picking on the main window (or, without one, on this button's window).
    void Start();
    void Stop();
    TAlphaColor Color() const { return FColor; }
    TPickPanel* PickPanel() const { return FPickPanel; }
    bool IsMapped() const { return FMapBmdSuccess; }

Q_SIGNALS:
    void PickColorChanged(QObject* ASender, TAlphaColor AColor);

private:
    void Sample(const QPointF& APoint);
    void PointerMoved(const QPointF& APoint);
    void Released(Qt::MouseButton AButton, const QPointF& APoint);

    TAlphaColor FColor = 0;
    QPointer<TPickPanel> FPickPanel;
    QImage FBmpData;
    bool FMapBmdSuccess = false;
};
