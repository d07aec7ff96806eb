#pragma once
// The scroll clip editor of long phone and tablet pages: two markers at the page's right
// edge set the lower edge of the fixed top band and the upper edge of the fixed bottom
// band; the part between them scrolls when the page runs. While a marker is held the page
// shows the fixed bands darkened, the scrolling part tinted and the screen's viewport over
// it. The clip area (between the markers) is reported to the window, which keeps it in the
// page document.
#include <QGraphicsObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <functional>

#include "Tavren/UWireTypes.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"

class QGraphicsSimpleTextItem;
class TClipScrollWorker;
class TWirePageWorker;

// A marker: a small tag pointing left at the page's edge; its value is the y of its centre.
class TClipScrollControlPoint : public QGraphicsObject, public IWireInputReceiver {
    Q_OBJECT
public:
    static constexpr float kWidth = 120;
    static constexpr float kHeight = 12;

    TClipScrollControlPoint(TClipScrollWorker* AWorker, bool AIsTop);

    float Value() const { return float(y() + kHeight / 2); }
    void SetValue(float AValue) { setY(AValue - kHeight / 2); }
    bool IsTop() const { return FIsTop; }
    bool IsDrag() const { return FIsDrag; }
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue);
    TAlphaColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(TAlphaColor AValue) { FHoverColor = AValue; }
    TAlphaColor DownColor() const { return FDownColor; }
    void SetDownColor(TAlphaColor AValue) { FDownColor = AValue; }
    TAlphaColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TAlphaColor AValue);
    // The fill shown now (rest, hover or held).
    TAlphaColor FillColor() const { return FFill; }
    // The label shown while dragging: the marker's position in page units.
    QString LabelText() const;
    bool IsLabelVisible() const;
    void SetHovered(bool AValue);

    // Pointer in the marker's own coordinates (local y of the press and of the moves).
    void MouseDown(const QPointF& ALocal);
    // Raises "ProjectDefaultSize missed." while the project's default page size is 0 x 0.
    void MouseMove(const QPointF& ALocal);
    void MouseUp();

    void InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseMove(TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;

signals:
    void Pressed(TClipScrollControlPoint*);
    void Released(TClipScrollControlPoint*);
    void Dragged(TClipScrollControlPoint*);

public:
    QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    void UpdateLabel();

    TClipScrollWorker* FWorker;
    bool FIsTop;
    TAlphaColor FColor = 0x60FE4066;
    TAlphaColor FHoverColor = 0xA0FE4066;
    TAlphaColor FDownColor = 0xE0FE4066;
    TAlphaColor FBorderColor = 0xFFFE4066;
    TAlphaColor FFill = 0x60FE4066;
    bool FIsDrag = false;
    bool FHovered = false;
    QPointF FOldPoint;
    QGraphicsSimpleTextItem* FText = nullptr;
};

// The overlay over the page content: the markers, and the bands painted while one is held.
class TClipScrollWorker : public QGraphicsObject {
    Q_OBJECT
public:
    // Room right of the page for the markers.
    static constexpr float kMarkerRoom = 24;

    explicit TClipScrollWorker(QGraphicsItem* AParent);

    TClipScrollControlPoint* TopCtrlPoint() const { return FTopCtrlPoint; }
    TClipScrollControlPoint* BottomCtrlPoint() const { return FBottomCtrlPoint; }
    TWirePageWorkerContent* SourceControl() const { return FSourceControl; }
    void SetSourceControl(TWirePageWorkerContent* AValue);
    QSize ProjectDefaultSize() const { return FProjectDefaultSize; }
    void SetProjectDefaultSize(const QSize& AValue) { FProjectDefaultSize = AValue; }
    bool Actived() const { return FActived; }
    void SetActived(bool AValue);
    bool IsAreaVisible() const { return FIsAreaVisible; }
    void SetIsAreaVisible(bool AValue);
    bool IsShowClipAreaOnly() const { return FIsShowClipAreaOnly; }
    void SetIsShowClipAreaOnly(bool AValue);
    bool IsCtrlPointVisible() const { return FIsCtrlPointVisible; }
    void SetIsCtrlPointVisible(bool AValue);
    QPointF PosOffset() const { return FPosOffset; }
    void SetPosOffset(const QPointF& AValue) { FPosOffset = AValue; }
    QSizeF SizeOffset() const { return FSizeOffset; }
    void SetSizeOffset(const QSizeF& AValue) { FSizeOffset = AValue; }

    // A: the source control's rectangle (its own coordinates, with the offsets).
    QRectF SourceRect() const;
    // S: the screen height (the default width on a landscape page).
    double ScreenHeight() const;
    // C: the scrolling part between the markers, (0, top) to (width - 24, bottom).
    QRectF ClipAreaRect() const;
    // The empty rectangle puts the markers at the page's top and bottom.
    void SetClipAreaRect(const QRectF& AValue);
    // V: the screen's viewport at the top of the scrolling part; empty when it does not fit.
    QRectF ViewportRect() const;
    void ResetLayout(bool AIsInitCtrlPointValue);
    void ChangeLayout(bool AChangeValue, float ATopPointValue, float ABottomPointValue);

signals:
    void Changed(TClipScrollWorker*);
    void MarkerPressed(TClipScrollWorker*);
    void MarkerReleased(TClipScrollWorker*);

public:
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), FSize); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    void UpdateMarkersVisible();

    TClipScrollControlPoint* FTopCtrlPoint;
    TClipScrollControlPoint* FBottomCtrlPoint;
    QPointer<TWirePageWorkerContent> FSourceControl;
    TAlphaColor FClipLineColor = 0xFFFE4066;
    TAlphaColor FClipAreaColor = 0x60FFD600;
    TAlphaColor FScrollViewAreaColor = 0x90FFD600;
    TAlphaColor FFixViewAreaColor = 0xA0000000;
    bool FActived = false;
    bool FIsAreaVisible = true;
    QSize FProjectDefaultSize;
    bool FIsShowClipAreaOnly = false;
    QPointF FPosOffset;
    QSizeF FSizeOffset{0, 0};
    bool FIsCtrlPointVisible = true;
    QSizeF FSize;
};

class TScrollClipManager : public QObject {
    Q_OBJECT
public:
    explicit TScrollClipManager(QObject* AOwner = nullptr);
    ~TScrollClipManager() override;

    TClipScrollWorker* ClipScrollWorker() const { return FClipScrollWorker; }
    TWirePageWorker* PageWorker() const { return FPageWorker; }
    void SetPageWorker(TWirePageWorker* AValue);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue) { FEnabled = AValue; }
    bool IsPreview() const { return FIsPreview; }
    void SetIsPreview(bool AValue);
    void Reset();
    void ChangeLayout(float ATopPointValue, float ABottomPointValue);
    float TopValue() const;
    float BottomValue() const;
    // C while the markers show, else the empty rectangle.
    QRectF ClipAreaRect() const;
    bool IsCtrlPointVisible() const;
    void SetIsCtrlPointVisible(bool AValue);

signals:
    // (sender, previous clip area, new clip area), on every marker release.
    void ClipAreaRectChanged(TScrollClipManager*, const QRectF&, const QRectF&);
    void MarkerPressed(TScrollClipManager*);

private:
    void ReportChange();
    void Unbind();

    QPointer<TClipScrollWorker> FClipScrollWorker;
    QPointer<TWirePageWorker> FPageWorker;
    QRectF FOldClipAreaRectValue;
    bool FEnabled = true;
    bool FIsPreview = false;
};
