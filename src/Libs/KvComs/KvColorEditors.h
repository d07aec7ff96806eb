#pragma once
// The pieces of the colour drop-down: the colour box that paints a solid or gradient
// fill, the hexadecimal field, the opacity editor (number and slider), the angle field,
// the two-stop gradient editor and the hue-saturation-luminance panel. Each reports
// changes through its signals and leaves the decisions to its owner.
#include <QImage>
#include <QLineEdit>
#include <QPolygonF>
#include <QWidget>

#include "Libs/KvLib/UGlobalTypes.h"
#include "Libs/KvLib/UKvGraphics.h"

class QSlider;

enum class TKvColorBoxInnerStyle { isNone, isInner };

class TKvColorBox : public QWidget {
    Q_OBJECT
public:
    explicit TKvColorBox(QWidget* AParent = nullptr);

    TAlphaColor Color() const { return FColor; }
    // Runs DoSetColor only for a different colour.
    void SetColor(TAlphaColor AValue);
    TColorFillKind FillKind() const { return FFillKind; }
    void SetFillKind(TColorFillKind AValue);
    const TFillGradient& Gradient() const { return FGradient; }
    void SetGradient(const TFillGradient& AValue) { DoSetGradient(AValue); }
    TKvColorBoxInnerStyle BoxStyle() const { return FStyle; }
    void SetBoxStyle(TKvColorBoxInnerStyle AValue) { FStyle = AValue; update(); }
    bool ShowArrow() const { return FShowArrow; }
    void SetShowArrow(bool AValue) { FShowArrow = AValue; update(); }

    // Where the colour is painted, and the arrow's corners.
    QRectF ColorArea() const;
    QPolygonF ArrowTriangle() const;

protected:
    virtual void DoSetColor(TAlphaColor AValue);
    virtual void DoSetGradient(const TFillGradient& AValue);
    void paintEvent(QPaintEvent* AEvent) override;

    TAlphaColor FColor = 0;
    TColorFillKind FFillKind = TColorFillKind::ftSolid;
    TFillGradient FGradient;

private:
    TKvColorBoxInnerStyle FStyle = TKvColorBoxInnerStyle::isNone;
    bool FShowArrow = false;
};

// Paints the transparency checkerboard (10 x 10 tiles) over a rectangle.
void PaintCheckerboard(QPainter& APainter, const QRectF& ARect);

class TColorEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TColorEdit(QWidget* AParent = nullptr);
    void SetColor(TAlphaColor AValue);
    // The RGB value of the text (see ParseHexColor).
    TColorRef GetColor() const { return ParseHexColor(text()); }
    bool IsEditting() const { return FIsEditting; }
    // Three digits abc mean aabbcc, four and five are padded with "00", six as they are;
    // fewer than three, or digits that do not convert, give black.
    static TColorRef ParseHexColor(const QString& AText);

Q_SIGNALS:
    void ColorChanged(QObject* ASender, TColorRef AColor, float AAlpha, bool AIsCauseByMouse);
    void TestColorChanged(QObject* ASender, TColorRef AColor, float AAlpha, bool AIsCauseByMouse);
    // The field takes the focus: its owner puts back the colour a hovered swatch previewed.
    void EditingStarted();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    bool FIsEditting = false;
};

class TAlphaEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TAlphaEdit(QWidget* AParent = nullptr);
    float GetValue() const;
    // Parses, clamps to 0..100, rewrites the text canonically and reports.
    void Confirm();

Q_SIGNALS:
    void AlphaTextChanged(float AAlphaValue);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
};

class TAlphaWorker : public QWidget, public TControlScreenshots<TAlphaWorker> {
    Q_OBJECT
public:
    explicit TAlphaWorker(QWidget* AParent = nullptr);
    float GetValue() const;
    void SetValue(float AValue);
    TAlphaEdit* AlphaEdit() const { return FAlphaEdit; }
    QSlider* TrackBar() const { return FTrackBar; }
    bool IsTrackBarCanDispath = true;

Q_SIGNALS:
    void Changed(QObject* ASender, float AValue);
    void Changing(QObject* ASender, float AValue);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    TAlphaEdit* FAlphaEdit;
    QSlider* FTrackBar;
};

class TAngleEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TAngleEdit(QWidget* AParent = nullptr);
    int GetValue() const;
    void Confirm();

Q_SIGNALS:
    void AngleTextChanged(QObject* ASender, int AAngleValue);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
};

class TGradientTracker;

class TControlPoint : public QWidget {
    Q_OBJECT
public:
    TControlPoint(TGradientTracker* ATracker, QWidget* AParent);
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    bool IsStartPoint = false;
    TAlphaColor FillColor() const { return FFill; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    TGradientTracker* FTracker;
    bool FSelected = false;
    TAlphaColor FSelColor = 0xFF606060;
    TAlphaColor FHoveredColor = 0xFF808080;
    TAlphaColor FNormalColor = 0xFFB9B9B9;
    TAlphaColor FFill = 0xFFB9B9B9;
};

class TGradientTracker : public QWidget, public TControlScreenshots<TGradientTracker> {
    Q_OBJECT
public:
    explicit TGradientTracker(QWidget* AParent = nullptr);
    TControlPoint* StartPoint() const { return FStartPoint; }
    TControlPoint* StopPoint() const { return FStopPoint; }
    TKvColorBox* ColorBox() const { return FColorBox; }

Q_SIGNALS:
    void SelectChanged(QObject* ASender);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    friend class TControlPoint;
    TControlPoint* FStartPoint;
    TControlPoint* FStopPoint;
    TKvColorBox* FColorBox;
};

class TGradientWorker : public QWidget, public TControlScreenshots<TGradientWorker> {
    Q_OBJECT
public:
    explicit TGradientWorker(QWidget* AParent = nullptr);
    const TFillGradient& Gradient() const { return FGradient; }
    void SetGradient(const TFillGradient& AValue);
    // The colour of the selected stop.
    TAlphaColor GradientColor() const;
    void SetGradientColor(TAlphaColor AValue);
    bool IsStartPointSelected() const;
    void SetIsStartPointSelected(bool AValue);
    bool IsStopPointSelected() const;
    TAngleEdit* AngleEdit() const { return FAnlgeEdit; }
    TGradientTracker* Tracker() const { return FGradientTracker; }
    bool IsCanDispath = true;

Q_SIGNALS:
    void SelectChanged(QObject* ASender);
    void AngleChanged(QObject* ASender, int AAngle);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    QWidget* FAnlgeIcon;
    TAngleEdit* FAnlgeEdit;
    TGradientTracker* FGradientTracker;
    TFillGradient FGradient;
};

// The saturation-luminance plane of one hue.
class TColorQuad : public QWidget {
    Q_OBJECT
public:
    explicit TColorQuad(QWidget* AParent = nullptr);
    double Hue = 0, Sat = 0, Lum = 0, Alpha = 1;
    void SetHSL(double AHue, double ASat, double ALum) { Hue = AHue; Sat = ASat; Lum = ALum; update(); }

Q_SIGNALS:
    void Released();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    void PickAt(const QPointF& APoint);
};

class TAdvColorPanel : public QWidget {
    Q_OBJECT
public:
    explicit TAdvColorPanel(QWidget* AParent = nullptr);
    TAlphaColor GetColor() const;
    void SetColor(TAlphaColor AValue);
    QVariant GetData() const { return QVariant::fromValue(quint32(GetColor())); }
    TColorQuad* Quad() const { return FQuad; }
    QSlider* HueTrack() const { return FHueTrack; }

Q_SIGNALS:
    void Changing(QObject* ASender);
    void Changed(QObject* ASender, bool AIsCauseMouse);

private:
    TColorQuad* FQuad;
    QSlider* FHueTrack;
};
