#pragma once
// Decides when the measurement overlay shows and what it shows: while the selection is
// dragged, sized or cloned, the distances to its nearest aligned neighbours and the gaps
// that repeat them; while Ctrl (or Command) is held over the page, the distances from the
// selection (or from the page) to the component under the pointer. The window forwards its
// pointer and key events over the page's view; points are in the view's coordinates.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <vector>

#include "Tavren/UWireTypes.h"
#include "editor/canvas/UMeasurement.h"

class QWidget;
class TKVSpeedButton;
class TMeasureMentLayer;
class TWireComponent;
class TWireGroup;
class TWirePageWorker;
class TWirePageWorkScrollArea;

class TMeasureMentManager : public QObject {
    Q_OBJECT
public:
    explicit TMeasureMentManager(QObject* AOwner);
    ~TMeasureMentManager() override;
    // The instance made last and still alive; none before.
    static TMeasureMentManager* I();

    TWirePageWorker* PageWorker() const;
    void SetPageWorker(TWirePageWorker* AWorker);
    // Puts the switch button into the container once (at its right end).
    void InsertControlButton(QWidget* AContainer);
    TKVSpeedButton* SwitchButton() const;
    bool IsOpenMeasureMent() const { return FOpenMeasureMent; }
    void OpenMeasureFeature(bool AValue);
    bool IsMeasuring() const { return FIsMeasuring; }
    TMeasureMentLayer* Layer() const;

    void MouseMove(TShiftState AShift, const QPointF& APoint);
    void MouseDown(const QPointF& APoint);
    void MouseUp();
    void KeyUp(int AKey, TShiftState AShift);
    // Every wheel turn drops the overlay.
    void Cancel() { ClearMeasurement(); }

    // The component the pointer (active group's coordinates) would measure against, for a
    // reference rectangle R and reference z-order; none over an invisible interactive one.
    static TWireComponent* FindHoveredComponent(const TWireGroup* AGroup, const QPointF& APoint, const QRectF& R,
                                                int AReferenceZOrder);

private:
    void WorkerDestroyed();
    void ClearMeasurement();
    void InitViewSize();
    void MeasureSelectionMove();
    void MeasureHovered(const QPointF& APoint);
    void ShowMeasurement(const std::vector<QRectF>& ANeighbours, const QRectF& R, const TEqualSpacingRecs& ASpacings);
    QRectF MeasureNeighbour(const QRectF& N, const QRectF& R, const QRectF& RC);
    void SwitchButtonCheckChanged();
    TWirePageWorkScrollArea* Area() const;
    // Active group coordinates -> the view's, for a rectangle (size times the zoom).
    QRectF GroupToView(const QRectF& ARect) const;
    bool FrameBusy() const;

    bool FCtrlKey = false;
    bool FAltKey = false;
    QPointer<TWirePageWorker> FPageWorker;
    QPointer<QWidget> FContainer;
    bool FOpenMeasureMent = true;
    QPointer<TMeasureMentLayer> FLayer;
    TMeasureMentRecs FMeasureRecs;
    TExtensionCordRecs FExtensionCordRecs;
    TBoundsRecs FMeasureBoundsRecs;
    std::vector<QRectF> FComBounds;
    QPointer<TKVSpeedButton> FMeasureSwitchBtn;
    QPointF FDownPoint;
    bool FIsMeasuring = false;
    bool FIsInit = false;
    QMetaObject::Connection FWorkerWatch;
};

// Copies the content of the start-up folder into the target folder; files already there
// are kept. Returns false (with the failing path in AError) when a file cannot be copied.
bool CopyStartUpFolder(const QString& ASource, const QString& ATarget, QString* AError = nullptr);
