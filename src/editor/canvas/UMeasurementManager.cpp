/*
 * Turns pointer and key events over the page's view into measurement records and hands them to an
 * overlay widget for painting. SetPageWorker creates that overlay and WorkerDestroyed tears it
 * down again. MouseMove picks between two searches: MeasureSelectionMove while the select frame is
 * busy, MeasureHovered while Ctrl or Command is held. Both end in ShowMeasurement, which takes its
 * numbers from group units and its line positions from view coordinates. MouseDown has to come
 * before a drag, because it stores the point from which the drag's first movement is judged. The
 * folder copy at the end shares nothing with the rest.
 */
#include "editor/canvas/UMeasurementManager.h"

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/UWireHints.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UMeasurementLayer.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireSelectFrame.h"

namespace {
// Turns null by itself when the manager it points to dies. A second manager replaces the first
// here, and destroying the second does not bring the first back.
QPointer<TMeasureMentManager> gInstance;

// Both sides are narrowed to float, as the values are when a distance record is created, so a
// difference only a double can hold yields no record.
bool SameMeasure(double A, double B) { return IsNear(0, float(A), float(B)); }

bool IsInvisualCom(const TWireComponent* ACom)
{
    return dynamic_cast<const TWireInvisualInteractiveCom*>(ACom) != nullptr;
}

// The rectangle is in the coordinates of the component's group, so it may be compared only with
// points and rectangles already mapped into that group.
QRectF MeasureBoundsOf(const TWireComponent* ACom) { return QRectF(ACom->X(), ACom->Y(), ACom->Width(), ACom->Height()); }
} // namespace

TMeasureMentManager::TMeasureMentManager(QObject* AOwner) : QObject(AOwner)
{
    FOpenMeasureMent = GetAppOption()->IsOpenMeasureMent;
    gInstance = this;
}

TMeasureMentManager::~TMeasureMentManager()
{
    // This has to precede WorkerDestroyed, which sets FPageWorker to null and leaves nothing to
    // disconnect from.
    if (FPageWorker)
        disconnect(FPageWorker, &TWirePageWorker::Scrolled, this, nullptr);
    WorkerDestroyed();
}

TMeasureMentManager* TMeasureMentManager::I() { return gInstance; }
TWirePageWorker* TMeasureMentManager::PageWorker() const { return FPageWorker; }
TKVSpeedButton* TMeasureMentManager::SwitchButton() const { return FMeasureSwitchBtn; }
TMeasureMentLayer* TMeasureMentManager::Layer() const { return FLayer; }

// Null without a worker. The callers use the result unchecked, so they may run only after a worker
// has been set.
TWirePageWorkScrollArea* TMeasureMentManager::Area() const { return FPageWorker ? FPageWorker->ScrollArea() : nullptr; }

void TMeasureMentManager::SetPageWorker(TWirePageWorker* AWorker)
{
    // Setting the same worker again must not go on: the teardown below would delete the overlay
    // and the switch button.
    if (AWorker == FPageWorker)
        return;
    if (FPageWorker)
        disconnect(FPageWorker, &TWirePageWorker::Scrolled, this, nullptr);
    // Also deletes the switch button, so InsertControlButton has to be called again after a change
    // of worker.
    WorkerDestroyed();
    if (!AWorker)
        return;
    FPageWorker = AWorker;
    // The connection is kept so that WorkerDestroyed can cut it. Otherwise the later death of a
    // replaced worker would tear down the overlay of its successor.
    FWorkerWatch = connect(AWorker, &QObject::destroyed, this, [this] { WorkerDestroyed(); });
    // The overlay lies over the page's view, which is what the user sees of the page.
    FContainer = AWorker->ScrollArea()->viewport();
    FLayer = new TMeasureMentLayer(FContainer);
    FLayer->SetParentControl(FContainer);
    // The records hold view coordinates, which no longer match the page once it has scrolled, so
    // they are dropped rather than moved.
    connect(AWorker, &TWirePageWorker::Scrolled, this, [this] {
        if (FPageWorker && FPageWorker->WorkerStatus() != TPageWorkerStatus::WsDestroy)
            ClearMeasurement();
    });
}

// Runs in three cases: the worker dies, another one is set, or the manager itself is destroyed. It
// returns the object to its state before any worker, except for the on/off setting.
void TMeasureMentManager::WorkerDestroyed()
{
    disconnect(FWorkerWatch);
    FPageWorker = nullptr;
    FExtensionCordRecs.clear();
    FMeasureRecs.clear();
    FComBounds.clear();
    FMeasureBoundsRecs.clear();
    FCtrlKey = FAltKey = false;
    FIsMeasuring = false;
    // A parent widget may have deleted these two already. The guarded pointers are then null and
    // the delete does nothing, so it does not matter who goes first.
    delete FLayer.data();
    delete FMeasureSwitchBtn.data();
    FContainer = nullptr;
    FIsInit = false;
}

void TMeasureMentManager::InsertControlButton(QWidget* AContainer)
{
    // While a button lives, further calls change nothing, even with another container.
    if (FMeasureSwitchBtn || !AContainer)
        return;
    auto* b = new TKVSpeedButton(AContainer);
    b->setObjectName(QStringLiteral("Btn_MeasureMentSwitch"));
    b->setFixedWidth(24);
    b->setContentsMargins(4, 2, 4, 1);
    QImage picture(QStringLiteral(":/kit/measurement_component"));
    b->SetBitmap(picture);
    b->SetCanChecked(true);
    // Set before CheckChanged is connected, so the starting state does not come back as if the
    // user had switched it.
    b->SetIsChecked(FOpenMeasureMent);
    if (auto* layout = qobject_cast<QBoxLayout*>(AContainer->layout()))
        layout->addWidget(b);
    b->raise();
    FMeasureSwitchBtn = b;
    connect(b, &TKVSpeedButton::CheckChanged, this, [this] { SwitchButtonCheckChanged(); });
    HintManager()->SetHint(b, MessageTexts[FOpenMeasureMent ? msgMeasureMentClose : msgMeasureMentOpen]);
}

void TMeasureMentManager::SwitchButtonCheckChanged()
{
    if (!FMeasureSwitchBtn)
        return;
    OpenMeasureFeature(FMeasureSwitchBtn->IsChecked());
}

// The one place that changes the setting: field, application option, button and hint stay in step
// here. The hint names the opposite of the present state. Switching on shows nothing until the
// next pointer move.
void TMeasureMentManager::OpenMeasureFeature(bool AValue)
{
    FOpenMeasureMent = AValue;
    GetAppOption()->IsOpenMeasureMent = AValue;
    if (FMeasureSwitchBtn) {
        // If setting the button emits CheckChanged, the nested call finds the button already equal
        // to the value, and the recursion ends there.
        if (FMeasureSwitchBtn->IsChecked() != AValue)
            FMeasureSwitchBtn->SetIsChecked(AValue);
        HintManager()->SetHint(FMeasureSwitchBtn, MessageTexts[AValue ? msgMeasureMentClose : msgMeasureMentOpen]);
    }
    if (!AValue) {
        FIsMeasuring = false;
        ClearMeasurement();
    }
}

// The press point goes back to the origin too. If a wheel turn clears the overlay during a drag,
// the drag therefore measures again as soon as the pointer is more than 1 from the view's corner,
// wherever the press was.
void TMeasureMentManager::ClearMeasurement()
{
    FMeasureRecs.clear();
    FComBounds.clear();
    FExtensionCordRecs.clear();
    FDownPoint = QPointF(0, 0);
    if (FLayer)
        FLayer->HideAll();
}

void TMeasureMentManager::InitViewSize()
{
    // Without a layer FIsInit stays false, so the next pointer move tries again.
    if (!FLayer || !FContainer)
        return;
    // The view of the page without its scroll bars.
    FLayer->SetParentControl(FContainer);
    FLayer->SetViewSize(QSizeF(FContainer->size()));
    FIsInit = true;
}

// Needs a worker; both callers test for one first.
bool TMeasureMentManager::FrameBusy() const
{
    const TWireSelectFrame* frame = FPageWorker->SelFrame();
    return frame->Moving() || frame->Sizing() || frame->Cloning();
}

void TMeasureMentManager::MouseDown(const QPointF& APoint)
{
    FDownPoint = APoint;
    if (FPageWorker)
        InitViewSize();
}

void TMeasureMentManager::MouseUp()
{
    FDownPoint = QPointF(0, 0);
    // With nothing selected the overlay stays, so the distances to the page's edges survive a
    // click while Ctrl is held.
    if (FPageWorker && FPageWorker->ActiveGroup() && !FPageWorker->ActiveGroup()->SelItems().isEmpty())
        ClearMeasurement();
}

void TMeasureMentManager::KeyUp(int AKey, TShiftState AShift)
{
    // Releasing another key while Ctrl or Command is still down passes this test as well. The
    // overlay then goes and returns with the next pointer move.
    const bool ctrlKey = AKey == Qt::Key_Control || AKey == Qt::Key_Meta;
    if (!ctrlKey && !AShift.testFlag(TShiftStateFlag::ssCtrl) && !AShift.testFlag(TShiftStateFlag::ssCommand))
        return;
    FCtrlKey = false;
    FIsMeasuring = false;
    // A busy frame keeps its distances, since they belong to the drag and not to the key.
    if (FPageWorker && !FrameBusy())
        ClearMeasurement();
}

void TMeasureMentManager::MouseMove(TShiftState AShift, const QPointF& APoint)
{
    if (!FOpenMeasureMent || !FPageWorker || !FPageWorker->ActiveGroup() || FPageWorker->IsPreview())
        return;
    FAltKey = AShift.testFlag(TShiftStateFlag::ssAlt);
    FCtrlKey = AShift.testFlag(TShiftStateFlag::ssCtrl) || AShift.testFlag(TShiftStateFlag::ssCommand);
    if (FAltKey && FCtrlKey) {
        ClearMeasurement();
        return;
    }
    // The view may have been resized since the last press.
    if (!FIsInit || (FLayer && FContainer && FLayer->ViewSize() != QSizeF(FContainer->size())))
        InitViewSize();
    TWireGroup* g = FPageWorker->ActiveGroup();
    if (!g->SelItems().isEmpty()) {
        // Only the first selected component decides whether the selection can be measured.
        if (IsInvisualCom(g->SelItems().first())) {
            ClearMeasurement();
            return;
        }
        // A busy frame wins over Ctrl. After a press at (100, 100) a move to (101, 101) changes
        // nothing, while (102, 100) starts measuring.
        if (FrameBusy()) {
            // A press that has not moved yet measures nothing.
            if (std::fabs(APoint.x() - FDownPoint.x()) > 1 || std::fabs(APoint.y() - FDownPoint.y()) > 1)
                MeasureSelectionMove();
            return;
        }
    }
    if (FCtrlKey) {
        MeasureHovered(APoint);
        return;
    }
    ClearMeasurement();
}

// Maps only the top left corner and multiplies the size by the zoom: 40 by 20 at zoom 2 becomes 80
// by 40. This holds as long as the group adds no scale or rotation of its own.
QRectF TMeasureMentManager::GroupToView(const QRectF& ARect) const
{
    const TWireGroup* g = FPageWorker->ActiveGroup();
    const QPointF tl = Area()->SceneToView(g->mapToScene(ARect.topLeft()));
    const double s = FPageWorker->ScaleValue();
    return QRectF(tl, ARect.size() * s);
}

void TMeasureMentManager::MeasureSelectionMove()
{
    TWireGroup* g = FPageWorker->ActiveGroup();
    if (g->SelItems().isEmpty() || IsInvisualCom(g->SelItems().first()))
        return;
    const TWireSelectFrame* frame = FPageWorker->SelFrame();
    // The frame lies in the page content; the search runs in the active group.
    const QRectF content = frame->Rect();
    const QPointF tl = g->mapFromScene(FPageWorker->Content()->mapToScene(content.topLeft()));
    const QRectF R(tl, content.size());
    TMeasureBounds found;
    FindEqualSpacings(g, R, &found, frame->Cloning());
    FComBounds = found.ComRelativeBounds;
    // The found gaps are in group units; the group's origin in the view and the zoom are what
    // Assign needs to place them.
    const QPointF origin = Area()->SceneToView(g->mapToScene(QPointF(0, 0)));
    const float s = FPageWorker->ScaleValue();
    TEqualSpacingRecs spacings(found.EqualSpacingRecs.size());
    for (size_t i = 0; i < spacings.size(); ++i)
        spacings[i].Assign(found.EqualSpacingRecs[i], origin, s);
    ShowMeasurement(FComBounds, R, spacings);
}

TWireComponent* TMeasureMentManager::FindHoveredComponent(const TWireGroup* AGroup, const QPointF& APoint,
                                                         const QRectF& R, int AReferenceZOrder)
{
    const TWireComList& items = AGroup->Items();
    // Goes from the end of the list, so of two overlapping components the later one is met first.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        TWireComponent* c = items[i];
        if (c->Locked() || c->IsSelected())
            continue;
        // Grown by 1 on each side, because a rectangle without height contains no point. A flat
        // line at y 50 is hit from 49 to 51.
        if (!MeasureBoundsOf(c).adjusted(-1, -1, 1, 1).contains(APoint))
            continue;
        // Ends the search instead of passing on to whatever lies beneath.
        if (IsInvisualCom(c))
            return nullptr;
        // Under the selection only what lies above the selection counts.
        if (!R.contains(APoint) || c->ZOrder() >= AReferenceZOrder)
            return c;
    }
    return nullptr;
}

void TMeasureMentManager::MeasureHovered(const QPointF& APoint)
{
    FIsMeasuring = true;
    FComBounds.clear();
    TWireGroup* g = FPageWorker->ActiveGroup();
    const int selected = int(g->SelItems().size());
    // With the whole group selected no component is left to measure against.
    if (selected > 0 && selected == g->Count()) {
        ClearMeasurement();
        return;
    }
    const QPointF p = g->mapFromScene(Area()->ViewToScene(APoint));
    TWireComponent* target = nullptr;
    QRectF R;
    // Inside a nested group with nothing selected neither branch applies, so there is no target
    // and the overlay is cleared.
    if (selected == 0 && g == FPageWorker->RootGroup()) {
        // Nothing selected: the distances to the page's edges.
        R = QRectF(g->X(), g->Y(), g->Width(), g->Height());
        // The search tests the pointer against the selection, of which there is none here:
        // against the page every component would lie under the reference.
        target = FindHoveredComponent(g, p, QRectF(), g->Count());
    } else if (selected > 0) {
        R = g->GetSelComsRect();
        // The last selected component's z-order stands for the whole selection.
        target = FindHoveredComponent(g, p, R, g->SelItems().last()->ZOrder());
    }
    if (!target) {
        ClearMeasurement();
        return;
    }
    FComBounds.push_back(MeasureBoundsOf(target));
    ShowMeasurement(FComBounds, R, {});
}

// N and R, in group units, give the number; NC and RC, in the view, give the line's ends. With N
// ending at 40 and R starting at 100 the number is 60, and at zoom 2 the line is 120 long. Lines
// run through the neighbour's centre.
QRectF TMeasureMentManager::MeasureNeighbour(const QRectF& N, const QRectF& R, const QRectF& RC)
{
    const QRectF NC = GroupToView(N);
    const double cx = NC.center().x(), cy = NC.center().y();
    const auto add = [this](const QPointF& A, const QPointF& B, double AValue) {
        FMeasureRecs.push_back(TMeasureMentRec::Create(A, B, float(AValue)));
    };
    // Overlapping rectangles get edge to edge offsets, which carry a sign: a page starting at 0
    // and a component at 20 give -20 on the left.
    if (RectsOverlap(N, R)) {
        if (!SameMeasure(R.left(), N.left()))
            add({NC.left(), cy}, {RC.left(), cy}, R.left() - N.left());
        // With equal widths the right offset would only repeat the left one: 0 to 50 against 10 to
        // 60 is 10 on both sides.
        if (!SameMeasure(R.width(), N.width()) && !SameMeasure(R.right(), N.right()))
            add({NC.right(), cy}, {RC.right(), cy}, R.right() - N.right());
        if (!SameMeasure(R.top(), N.top()))
            add({cx, NC.top()}, {cx, RC.top()}, R.top() - N.top());
        if (!SameMeasure(R.height(), N.height()) && !SameMeasure(R.bottom(), N.bottom()))
            add({cx, NC.bottom()}, {cx, RC.bottom()}, R.bottom() - N.bottom());
        return NC;
    }
    // A diagonal neighbour passes one horizontal and one vertical test and gets two lines. An edge
    // that just touches gets none.
    if (N.left() > R.right())
        add({RC.right(), cy}, {NC.left(), cy}, N.left() - R.right());
    if (N.right() < R.left())
        add({NC.right(), cy}, {RC.left(), cy}, R.left() - N.right());
    if (N.top() > R.bottom())
        add({cx, RC.bottom()}, {cx, NC.top()}, N.top() - R.bottom());
    if (N.bottom() < R.top())
        add({cx, NC.bottom()}, {cx, RC.top()}, R.top() - N.bottom());
    return NC;
}

void TMeasureMentManager::ShowMeasurement(const std::vector<QRectF>& ANeighbours, const QRectF& R,
                                          const TEqualSpacingRecs& ASpacings)
{
    // FComBounds must not be cleared along with these, because ANeighbours is a reference to it.
    FMeasureRecs.clear();
    FExtensionCordRecs.clear();
    FMeasureBoundsRecs.clear();
    if (!FLayer)
        return;
    const QRectF RC = GroupToView(R);
    // How far each edge of the reference has to be extended to reach the neighbours.
    double leftTop = RC.top(), leftBottom = RC.bottom(), rightTop = RC.top(), rightBottom = RC.bottom();
    double topLeft = RC.left(), topRight = RC.right(), bottomLeft = RC.left(), bottomRight = RC.right();
    for (const QRectF& N : ANeighbours) {
        const QRectF NC = MeasureNeighbour(N, R, RC);
        // Lets a distance line end on something. If the reference spans 100 to 150 and a left
        // neighbour 60 to 90, the line at 75 misses the reference, so its left edge is extended up
        // to 60.
        if (NC.right() < RC.left()) {
            leftTop = std::min(leftTop, NC.top());
            leftBottom = std::max(leftBottom, NC.bottom());
        } else if (NC.left() > RC.right()) {
            rightTop = std::min(rightTop, NC.top());
            rightBottom = std::max(rightBottom, NC.bottom());
        }
        if (NC.bottom() < RC.top()) {
            topLeft = std::min(topLeft, NC.left());
            topRight = std::max(topRight, NC.right());
        } else if (NC.top() > RC.bottom()) {
            bottomLeft = std::min(bottomLeft, NC.left());
            bottomRight = std::max(bottomRight, NC.right());
        }
    }
    const TWireSelectFrame* frame = FPageWorker->SelFrame();
    // Outlines accompany distances only. Cloning outlines the moving copy and the selection it
    // came from; Ctrl alone outlines just the selection.
    if (!FMeasureRecs.empty()) {
        if (frame->Cloning())
            FMeasureBoundsRecs.push_back(TBoundsRec::Create(R, RC, false));
        if (frame->Cloning() || FCtrlKey) {
            const QRectF sel = FPageWorker->ActiveGroup()->GetSelComsRect();
            FMeasureBoundsRecs.push_back(TBoundsRec::Create(sel, GroupToView(sel), frame->Cloning()));
        }
    }
    const auto cord = [this](double AX1, double AY1, double AX2, double AY2, TMeasurePosition AMode) {
        FExtensionCordRecs.push_back(TExtensionCordRec::Create({AX1, AY1}, {AX2, AY2}, AMode));
    };
    using P = TMeasurePosition;
    // Only an edge that was pushed past the reference gets a cord, running from the far point back
    // to the corner.
    if (!SameMeasure(leftTop, RC.top()))
        cord(RC.left(), leftTop, RC.left(), RC.top(), P::left);
    if (!SameMeasure(leftBottom, RC.bottom()))
        cord(RC.left(), leftBottom, RC.left(), RC.bottom(), P::left);
    if (!SameMeasure(rightTop, RC.top()))
        cord(RC.right(), rightTop, RC.right(), RC.top(), P::right);
    if (!SameMeasure(rightBottom, RC.bottom()))
        cord(RC.right(), rightBottom, RC.right(), RC.bottom(), P::right);
    if (!SameMeasure(topLeft, RC.left()))
        cord(topLeft, RC.top(), RC.left(), RC.top(), P::top);
    if (!SameMeasure(bottomLeft, RC.left()))
        cord(bottomLeft, RC.bottom(), RC.left(), RC.bottom(), P::bottom);
    if (!SameMeasure(topRight, RC.right()))
        cord(topRight, RC.top(), RC.right(), RC.top(), P::top);
    if (!SameMeasure(bottomRight, RC.right()))
        cord(bottomRight, RC.bottom(), RC.right(), RC.bottom(), P::bottom);
    // Each list is sent even when empty, since that is what removes the records of the previous
    // move.
    FLayer->SetMeasureMnetCordRecs(FMeasureRecs);
    FLayer->SetExtensionRecs(FExtensionCordRecs);
    FLayer->SetEqualSpacingRecs(ASpacings);
    FLayer->SetMeasureBoundsRecs(FMeasureBoundsRecs);
}

// ---- the start-up folder ----------------------------------------------------------------------

bool CopyStartUpFolder(const QString& ASource, const QString& ATarget, QString* AError)
{
    const QDir source(ASource);
    // A missing source counts as success: there is nothing to copy.
    if (!source.exists())
        return true;
    if (!QDir().mkpath(ATarget)) {
        if (AError)
            *AError = ATarget;
        return false;
    }
    // Hidden entries are listed explicitly, because QDir leaves them out by default.
    const QFileInfoList entries = source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& e : entries) {
        const QString target = QDir(ATarget).filePath(e.fileName());
        if (e.isDir()) {
            // The first failure ends the whole copy. What was copied stays, and a later run skips
            // it and carries on with the rest.
            if (!CopyStartUpFolder(e.filePath(), target, AError))
                return false;
            continue;
        }
        // What the user already has is never replaced.
        if (QFileInfo::exists(target))
            continue;
        if (!QFile::copy(e.filePath(), target)) {
            if (AError)
                *AError = target;
            return false;
        }
    }
    return true;
}
