/*
 * Turns pointer presses, moves and releases into moving, sizing or cloning the active group's
 * selected components, and paints the frame around them. FPos and FSize hold the frame in
 * page-content coordinates. InputMouseDown stores the start of a drag, InputMouseMove changes just
 * the frame, and InputMouseUp carries the result over to the components and records it as one undo
 * step. Refresh rebuilds the frame from the selection and prepares the size limits and layout
 * ratios that later sizing depends on. The visual item keeps a scene-space copy of the rectangle
 * and asks the frame for the rest while painting.
 */
#include "editor/canvas/UWireSelectFrame.h"
#include "components/model/UEditSession.h"
#include "components/model/UWireCurveLine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UUndoCommands.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireRepeaterHandles.h"

namespace {
// Colours are written as alpha, red, green, blue, which is the order QColor::fromRgba expects in
// paint.
constexpr TAlphaColor kCyan = 0xFF41C7D6;
constexpr TAlphaColor kRed = 0xFFFE4066;

// The tests down to IsWide accept null and answer false. paint relies on that, since it passes
// null when several components are selected.
bool IsMasterCom(const TWireComponent* c) { return c && c->TypeID() == QLatin1String("Master"); }
bool IsRepeater(const TWireComponent* c) { return c && c->inherits("TWireRepeater"); }
bool IsArrow(const TWireComponent* c) { return c && c->inherits("TWireArrowBase"); }
bool IsWide(const TWireComponent* c) { return dynamic_cast<const IWideSelBorderCom*>(c) != nullptr; }

constexpr TFrameHandle kEdges[] = {TFrameHandle::L, TFrameHandle::T, TFrameHandle::R, TFrameHandle::B};
// UpdateHotStates walks this array in step with its own list of remembered corner flags, so the
// order LT, RT, RB, LB has to stay the same in both places.
constexpr TFrameHandle kCorners[] = {TFrameHandle::LT, TFrameHandle::RT, TFrameHandle::RB, TFrameHandle::LB};
} // namespace

namespace {
// The factory lives in a function-local static, so it is constructed on first use. A registration
// that runs while other globals are still being initialised finds it ready.
TTableEditorFactory& TableEditorFactory()
{
    static TTableEditorFactory factory;
    return factory;
}
} // namespace

// A later registration replaces the earlier one. Editors that a frame has already created are not
// touched.
void RegisterTableEditorFactory(TTableEditorFactory AFactory)
{
    TableEditorFactory() = std::move(AFactory);
}

// Gives null when no factory is registered. BindTableEditor accepts that, so tables can still be
// selected, without the cell editor.
ITableEditor* CreateTableEditor(TWirePageWorker* AWorker)
{
    return TableEditorFactory() ? TableEditorFactory()(AWorker) : nullptr;
}

// The repeater handles exist only if the page worker has its content item by now, which is why the
// other methods test FRepeaterHandles before using it.
TWireSelectFrame::TWireSelectFrame(TWirePageWorker* APageWorker) : FPageWorker(APageWorker)
{
    FRestrictSize = true;
    FRestrictSizeWithParentControl = false;
    FVisual = new TWireSelectFrameVisual(this);
    FVisual->setVisible(false);
    if (FPageWorker->Content()) {
        FRepeaterHandles = new THander(FPageWorker, FPageWorker->Content());
        // The repeater is looked up when the signal arrives, because the handles are given a
        // different component at each Refresh. Passing this as context ends the connection
        // together with the frame.
        connect(FRepeaterHandles, &THander::AppendRequested, this, [this](TDirection AMode) {
            auto* r = dynamic_cast<IRepeater*>(FRepeaterHandles->Comp());
            if (!r)
                return;
            if (AMode == TDirection::SmVert)
                r->AppendRow();
            else
                r->AppendColumn();
        });
    }
}

// The frame owns its visual. Deleting a graphics item also takes it out of its scene.
TWireSelectFrame::~TWireSelectFrame()
{
    delete FVisual;
}

// Has to follow every change of FPos or FSize, because the visual paints from its own scene-space
// copy of the rectangle.
void TWireSelectFrame::Changed()
{
    FVisual->SyncGeometry();
}

// Moves the frame alone; the selected components keep their bounds.
void TWireSelectFrame::SetBounds(const QRectF& ARect)
{
    FPos = ARect.topLeft();
    FSize = ARect.size();
    Changed();
}

TWireGroup* TWireSelectFrame::GetActiveGroup() const
{
    return FPageWorker->ActiveGroup();
}

// Null stands for both an empty and a multiple selection, so callers can use the result as the
// test for exactly one component.
TWireComponent* TWireSelectFrame::GetSelOneCom() const
{
    TWireGroup* g = GetActiveGroup();
    return g && g->SelItems().size() == 1 ? g->SelItems().first() : nullptr;
}

QSizeF TWireSelectFrame::SmParentSize() const
{
    return FPageWorker->GetContentSize();
}

// Dividing by the zoom keeps the grip the same size on screen: a grip size of 4 at zoom 2 becomes
// 2 content units.
float TWireSelectFrame::GetGripSize2() const
{
    return FGripSize / FPageWorker->ScaleValue();
}

// Brings the frame in line with the current selection, or hides it when nothing is selected. The
// bounds are set first, since the layout ratios and the repeater handles below are worked out from
// them.
void TWireSelectFrame::Refresh()
{
    TWireGroup* g = GetActiveGroup();
    if (!g || g->SelItems().isEmpty()) {
        HideSelf();
        return;
    }
    // The group reports the rectangle in its own coordinates, while the frame is kept in those of
    // the content item.
    const QRectF r = g->mapRectToItem(FPageWorker->Content(), g->GetAvailableComsRect(g->SelItems()));
    SetBounds(r);
    // HandleExists reads the fixed-size flag found here, so this has to run before the visual
    // paints its grips.
    ConfirmSizeModeAndMinSize();
    // Sizing the frame re-places the selection by each component's share of the frame.
    const QPointF origin = g->mapFromItem(FPageWorker->Content(), FPos);
    // The origin is mapped back into the group's coordinates. InputMouseUp maps FPos the same way
    // before it applies the ratios, and the two must agree or the components would land in the
    // wrong place.
    for (TWireComponent* c : g->SelItems())
        FPageWorker->RecordComLayoutRatios(c, float(origin.x()), float(origin.y()), FSize);
    FVisible = true;
    FVisual->setVisible(true);
    FVisual->update();
    BindTableEditor();
    // In preview the handles are given no component.
    if (FRepeaterHandles)
        FRepeaterHandles->SetComp(FPageWorker->IsPreview() ? nullptr : GetSelOneCom(), Rect());
    FPageWorker->RefreshAssistToolbar();
    // The callback is optional and comes last, so it sees the frame, the editor and the toolbar
    // already up to date.
    if (OnFocused)
        OnFocused();
}

// Besides hiding the visual this empties the rectangle, so that later hit tests do not work with
// the old bounds. BindTableEditor looks at the selection itself and lets go of the table when a
// single table is no longer selected.
void TWireSelectFrame::HideSelf()
{
    FVisible = false;
    FVisual->setVisible(false);
    SetBounds(QRectF(0, 0, 0, 0));
    BindTableEditor();
    if (FRepeaterHandles)
        FRepeaterHandles->HideHandles();
    FPageWorker->HideAssistToolbar();
}

// Ties the table editor to the selected table, or detaches it when the selection is not exactly
// one table or the page is in preview.
void TWireSelectFrame::BindTableEditor()
{
    TWireComponent* one = GetSelOneCom();
    ITable* table = one && !FPageWorker->IsPreview() ? dynamic_cast<ITable*>(one) : nullptr;
    ITableEditor* editor = TableEditor();
    // The editor is created when a table is first selected and then reused for other tables.
    if (!editor && table) {
        editor = CreateTableEditor(FPageWorker);
        FTableEditor = editor;
        FTableEditorGuard = editor ? editor->AsObject() : nullptr;
    }
    if (!editor)
        return;
    // The editor is hidden before it loses its table.
    if (!table) {
        editor->HideSelf();
        editor->SetMaster(nullptr);
        return;
    }
    editor->SetMaster(table);
    editor->UpdatePlace();
}

// Returns the single selected table when its cells, not the table as a whole, are being selected;
// otherwise null.
ITable* TWireSelectFrame::CellModeTable() const
{
    TWireComponent* one = GetSelOneCom();
    ITable* table = one ? dynamic_cast<ITable*>(one) : nullptr;
    return table && !table->IsSelectTable() ? table : nullptr;
}

// Finds the smallest size the frame may shrink to and whether nothing in the selection can be
// sized. HandleExists uses the second result for multiple selections.
void TWireSelectFrame::ConfirmSizeModeAndMinSize()
{
    TWireGroup* g = GetActiveGroup();
    if (!g || g->SelItems().isEmpty())
        return;
    const TWireComList& sel = g->SelItems();
    if (sel.size() == 1) {
        // An empty set of size modes means that the component can be sized in neither direction.
        FAllComsIsFixedSize = sel.first()->SizeModes() == TComSizeModes();
        FMinSize = sel.first()->GetMinSize();
        return;
    }
    double W = 0, H = 0;
    FAllComsIsFixedSize = true;
    // The limit is the largest demand on each axis. A component that cannot be sized along an axis
    // asks for its present size there, one that can asks for its minimum. A fixed component of 120
    // x 40 next to a freely sizable one with minimum 20 x 60 gives 120 x 60.
    for (TWireComponent* c : sel) {
        const TComSizeModes m = c->SizeModes();
        const QSizeF min = c->GetMinSize();
        const bool h = m.testFlag(TDirection::SmHori), v = m.testFlag(TDirection::SmVert);
        if (!h && !v) {
            W = std::max<double>(W, c->Width());
            H = std::max<double>(H, c->Height());
        } else if (h && !v) {
            W = std::max(W, min.width());
            H = std::max(H, std::max<double>(min.height(), c->Height()));
        } else if (v && !h) {
            W = std::max(W, std::max<double>(min.width(), c->Width()));
            H = std::max(H, min.height());
        } else {
            W = std::max(W, min.width());
            H = std::max(H, min.height());
        }
        if (h || v)
            FAllComsIsFixedSize = false;
    }
    FMinSize = QSizeF(W, H);
}

// For several components either all eight handles exist or none do. For one component an edge
// needs its own axis to be sizable and a corner needs both.
bool TWireSelectFrame::HandleExists(TFrameHandle AHandle) const
{
    TWireGroup* g = GetActiveGroup();
    if (!g || g->SelItems().isEmpty())
        return false;
    if (g->SelItems().size() > 1)
        return !FAllComsIsFixedSize;
    const TComSizeModes m = g->SelItems().first()->SizeModes();
    switch (AHandle) {
    case TFrameHandle::L: case TFrameHandle::R: return m.testFlag(TDirection::SmHori);
    case TFrameHandle::T: case TFrameHandle::B: return m.testFlag(TDirection::SmVert);
    default: return m.testFlag(TDirection::SmHori) && m.testFlag(TDirection::SmVert);
    }
}

// Points are relative to the frame's top left corner, in content units without the zoom. paint
// multiplies them by the zoom itself.
QPointF TWireSelectFrame::HandlePoint(TFrameHandle AHandle) const
{
    const double w = FSize.width(), h = FSize.height();
    switch (AHandle) {
    case TFrameHandle::L: return QPointF(0, h / 2);
    case TFrameHandle::T: return QPointF(w / 2, 0);
    case TFrameHandle::R: return QPointF(w, h / 2);
    case TFrameHandle::B: return QPointF(w / 2, h);
    case TFrameHandle::LT: return QPointF(0, 0);
    case TFrameHandle::RT: return QPointF(w, 0);
    case TFrameHandle::RB: return QPointF(w, h);
    case TFrameHandle::LB: return QPointF(0, h);
    }
    return QPointF();
}

// Returns a reference so that UpdateHotStates can read and write the separate flags while looping
// over handles.
bool& TWireSelectFrame::HotFlag(TFrameHandle AHandle)
{
    switch (AHandle) {
    case TFrameHandle::L: return FHot_L;
    case TFrameHandle::T: return FHot_T;
    case TFrameHandle::R: return FHot_R;
    case TFrameHandle::B: return FHot_B;
    case TFrameHandle::LT: return FHot_LT;
    case TFrameHandle::RT: return FHot_RT;
    case TFrameHandle::RB: return FHot_RB;
    case TFrameHandle::LB: return FHot_LB;
    }
    return FHot_L;
}

// Chooses the handle under the press and sets its direction flag. FMouseDownPos and
// FIsProportionSizing have to be set first, and old flags cleared, because at most one is set here
// and none is reset.
bool TWireSelectFrame::ConfirmSizeDirection()
{
    TWireGroup* g = GetActiveGroup();
    if (!g || g->SelItems().isEmpty())
        return false;
    if (g->SelItems().size() > 1 && FPageWorker->IsPreview())
        return false;
    const auto hit = [&](TFrameHandle h) {
        if (!HandleExists(h))
            return false;
        // The widened rectangle makes the grip easier to catch than its drawn size suggests.
        QRectF r = GripRect(HandlePoint(h));
        InflateGripHitRect(r);
        return r.contains(FMouseDownPos);
    };
    // Proportional sizing works from the corners alone. Otherwise edges are tried first, so on a
    // small frame, where the widened zones overlap, the edge wins.
    if (!FIsProportionSizing) {
        if (hit(TFrameHandle::L)) return FCanSize_L = true;
        if (hit(TFrameHandle::T)) return FCanSize_T = true;
        if (hit(TFrameHandle::R)) return FCanSize_R = true;
        if (hit(TFrameHandle::B)) return FCanSize_B = true;
    }
    if (hit(TFrameHandle::LT)) return FCanSize_LT = true;
    if (hit(TFrameHandle::RT)) return FCanSize_RT = true;
    if (hit(TFrameHandle::RB)) return FCanSize_RB = true;
    if (hit(TFrameHandle::LB)) return FCanSize_LB = true;
    return false;
}

// For several components the proportional flag alone decides; a single component must also allow
// it.
bool TWireSelectFrame::IsProportionSizingActive() const
{
    TWireGroup* g = GetActiveGroup();
    if (g && g->SelItems().size() > 1)
        return FIsProportionSizing;
    TWireComponent* one = GetSelOneCom();
    return one && FIsProportionSizing && one->IsSizingProportionAllowed();
}

// Works out which grips the pointer is over and which cursor goes with them. P is relative to the
// frame's top left corner.
void TWireSelectFrame::UpdateHotStates(const QPointF& P)
{
    TWireGroup* g = GetActiveGroup();
    if (!g || g->SelItems().isEmpty())
        return;
    const bool several = g->SelItems().size() > 1;
    bool changed = false;
    const auto widened = [&](TFrameHandle h) {
        QRectF r = GripRect(HandlePoint(h));
        InflateGripHitRect(r);
        return r.contains(P);
    };
    const auto exists = [&](TFrameHandle h) {
        // Several components: the edge and corner zones answer even when all are fixed.
        return several ? true : HandleExists(h);
    };
    for (TFrameHandle h : kEdges) {
        if (!exists(h))
            continue;
        const bool v = widened(h);
        changed |= HotFlag(h) != v;
        HotFlag(h) = v;
    }
    bool* kept[] = {&FHot_LT_Old, &FHot_RT_Old, &FHot_RB_old, &FHot_LB_Old};
    int i = 0;
    for (TFrameHandle h : kCorners) {
        bool& old = *kept[i++];
        if (!exists(h))
            continue;
        bool v;
        // During a proportional sizing a corner that was hot stays hot even when the pointer is
        // off its grip, because a fixed ratio can keep the corner from following the pointer
        // exactly.
        if (FIsProportionSizing && FSizing && old)
            v = old;
        else {
            v = widened(h);
            old = v;
        }
        changed |= HotFlag(h) != v;
        HotFlag(h) = v;
    }
    // Edges are switched off after the loops, as proportional sizing leaves only the corners to
    // grab.
    if (FIsProportionSizing)
        FHot_L = FHot_T = FHot_R = FHot_B = false;
    // False only when proportional sizing is wanted but not available for the selection; none of
    // the sizing cursors is then shown for a single component.
    const bool A = FIsProportionSizing ? IsProportionSizingActive() : true;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // A single component shows a sizing cursor just for the directions it can be sized in. One
    // with a wide border gets the move cursor outside the rectangle, where PointInObjectLocal
    // still counts it as hit.
    if (!several) {
        const TComSizeModes m = g->SelItems().first()->SizeModes();
        const bool both = m.testFlag(TDirection::SmHori) && m.testFlag(TDirection::SmVert);
        if ((FHot_RB || FHot_LT) && both && A)
            cursor = Qt::SizeFDiagCursor;
        else if ((FHot_RT || FHot_LB) && both && A)
            cursor = Qt::SizeBDiagCursor;
        else if ((FHot_L || FHot_R) && m.testFlag(TDirection::SmHori) && A)
            cursor = Qt::SizeHorCursor;
        else if ((FHot_T || FHot_B) && m.testFlag(TDirection::SmVert) && A)
            cursor = Qt::SizeVerCursor;
        else if (!QRectF(QPointF(0, 0), FSize).contains(P) && IsWide(g->SelItems().first()))
            cursor = Qt::SizeAllCursor;
    } else {
        if (FHot_RB || FHot_LT)
            cursor = Qt::SizeFDiagCursor;
        else if (FHot_RT || FHot_LB)
            cursor = Qt::SizeBDiagCursor;
        else if (FHot_L || FHot_R)
            cursor = Qt::SizeHorCursor;
        else if (FHot_T || FHot_B)
            cursor = Qt::SizeVerCursor;
    }
    FCursor = cursor;
    // The visual is repainted when a hot flag changed; a different cursor alone needs no repaint.
    if (changed)
        FVisual->update();
}

// Tests all eight zones, whether or not the selection can be sized by them. HitHandle is the
// variant that skips missing handles.
bool TWireSelectFrame::IsSizeHotContainPoint(const QPointF& AContentPos) const
{
    const QPointF P = AContentPos - FPos;
    for (TFrameHandle h : {TFrameHandle::L, TFrameHandle::T, TFrameHandle::R, TFrameHandle::B, TFrameHandle::LT,
                           TFrameHandle::RT, TFrameHandle::RB, TFrameHandle::LB}) {
        QRectF r = GripRect(HandlePoint(h));
        InflateGripHitRect(r);
        if (r.contains(P))
            return true;
    }
    return false;
}

// Answers only for handles that can be used, so a component of fixed size has no zone here.
bool TWireSelectFrame::HitHandle(const QPointF& AContentPos) const
{
    const QPointF P = AContentPos - FPos;
    for (TFrameHandle h : {TFrameHandle::L, TFrameHandle::T, TFrameHandle::R, TFrameHandle::B, TFrameHandle::LT,
                           TFrameHandle::RT, TFrameHandle::RB, TFrameHandle::LB}) {
        if (!HandleExists(h))
            continue;
        QRectF r = GripRect(HandlePoint(h));
        InflateGripHitRect(r);
        if (r.contains(P))
            return true;
    }
    return false;
}

// Decides whether a point belongs to the frame. A single component with a wide border answers in a
// band of 8 units all round, so on a 100 x 50 frame the point (-5, 20) counts; for others the
// grips at their drawn size are added to the rectangle.
bool TWireSelectFrame::PointInObjectLocal(const QPointF& ALocal) const
{
    if (QRectF(QPointF(0, 0), FSize).contains(ALocal))
        return true;
    TWireComponent* one = GetSelOneCom();
    if (one && IsWide(one))
        return QRectF(QPointF(0, 0), FSize).adjusted(-8, -8, 8, 8).contains(ALocal);
    for (TFrameHandle h : {TFrameHandle::L, TFrameHandle::R, TFrameHandle::T, TFrameHandle::B, TFrameHandle::LT,
                           TFrameHandle::LB, TFrameHandle::RT, TFrameHandle::RB})
        if (GripRect(HandlePoint(h)).contains(ALocal))
            return true;
    return false;
}

// Applies one bound, given by property name, to the whole selection. X and Y shift every component
// by the frame's own change, which keeps their distances: a frame going from 100 to 120 moves a
// component at 130 to 150. Width and Height resize the frame and let the page worker fit the
// components to it. A size below 1 is ignored.
void TWireSelectFrame::ChangeSelComBound(const QString& APropName, int AValue)
{
    TWireGroup* g = GetActiveGroup();
    if (!g)
        return;
    if (APropName == QLatin1String("X")) {
        const double d = AValue - FPos.x();
        for (TWireComponent* c : g->SelItems())
            c->SetX(float(c->X() + d));
        // The frame has to take the new value too, or the next change would be measured from the
        // old position.
        FPos.setX(AValue);
    } else if (APropName == QLatin1String("Y")) {
        const double d = AValue - FPos.y();
        for (TWireComponent* c : g->SelItems())
            c->SetY(float(c->Y() + d));
        FPos.setY(AValue);
    } else if (APropName == QLatin1String("Width") && AValue >= 1) {
        FSize.setWidth(AValue);
        for (TWireComponent* c : g->SelItems())
            FPageWorker->AdjustComBound(c, g);
    } else if (APropName == QLatin1String("Height") && AValue > 0) {
        FSize.setHeight(AValue);
        for (TWireComponent* c : g->SelItems())
            FPageWorker->AdjustComBound(c, g);
    }
    Changed();
    g->update();
}

// Gives an empty text when no label is to be drawn, either because nothing calls for it or because
// it would not fit inside the frame.
QString TWireSelectFrame::SizeLabelText() const
{
    const bool shown = FSizing || FHot_RB || (FCloning && FPageWorker->IsPreview());
    if (!shown || !FVisible)
        return QString();
    const float z = FPageWorker->ScaleValue();
    const QString text = QStringLiteral("%1 x %2").arg(qint64(std::nearbyint(FSize.width()))).arg(
        qint64(std::nearbyint(FSize.height())));
    QFont f;
    // The frame's size is in content units, so the text is measured at the font size divided by
    // the zoom. At zoom 2 the 14-point label is measured at 7 points and the margin of 4 shrinks
    // to 2. paint draws at the full 14, and the two sizes must be changed together.
    f.setPointSizeF(14.0 / z);
    const QSizeF t = QFontMetricsF(f).size(0, text);
    const double h = t.height() + 2 * 3.5 / z;
    if (t.width() < FSize.width() - 4 / z && h < FSize.height() - 4 / z)
        return text;
    return QString();
}

void TWireSelectFrame::MouseEnter()
{
    FShowHovered = true;
    FVisual->update();
}

// The hot flags have to go as well as the highlight: InputMouseDown and HitAvailable read them,
// and a leftover one would make the next press look like a press on a grip.
void TWireSelectFrame::MouseLeave()
{
    FCursor = Qt::ArrowCursor;
    FShowHovered = false;
    FHot_L = FHot_T = FHot_R = FHot_B = FHot_LT = FHot_RT = FHot_RB = FHot_LB = false;
    FHot_LT_Old = FHot_LB_Old = FHot_RT_Old = FHot_RB_old = false;
    FVisual->update();
}

// Return and F2 act only without modifier keys.
void TWireSelectFrame::KeyDown(int AKey, TShiftState AShift)
{
    if ((AKey == Qt::Key_Return || AKey == Qt::Key_Enter) && AShift == TShiftState()) {
        FPageWorker->ExecuteReturnKey();
        return;
    }
    if (AKey == Qt::Key_F2 && AShift == TShiftState()) {
        FPageWorker->ExecuteF2Key();
        return;
    }
    if (AKey == Qt::Key_Shift || AShift.testFlag(TShiftStateFlag::ssShift)) {
        // Proportional sizing has no edge handles.
        if (FHot_L || FHot_T || FHot_R || FHot_B) {
            // Clearing the edges here changes the picture as soon as Shift goes down, without
            // waiting for the next pointer move.
            FHot_L = FHot_T = FHot_R = FHot_B = false;
            FCursor = Qt::ArrowCursor;
            FVisual->update();
        }
    }
}

// Tells whether a press may start a drag. Left and right must come alone, so Ctrl with left fails
// and goes to the selection toggle. Alt is accepted in any combination, for cloning. Shift passes
// only over a hot corner, where it means proportional sizing and not a toggle.
bool TWireSelectFrame::HitAvailable(TShiftState AShift) const
{
    return AShift == TShiftState(TShiftStateFlag::ssLeft) || AShift == TShiftState(TShiftStateFlag::ssRight)
        || AShift.testFlag(TShiftStateFlag::ssAlt)
        || (AShift.testFlag(TShiftStateFlag::ssShift) && (FHot_LT || FHot_RT || FHot_RB || FHot_LB));
}

// Callers subtract this from content positions before they ask the page worker for snap
// candidates.
QPointF TWireSelectFrame::SnapOffset() const
{
    TWireGroup* g = GetActiveGroup();
    return g ? g->PosOffset() : QPointF();
}

// Picks between the free, the aligned and the grid position. The snap list must still be the one
// that AAlign was worked out from. With both kinds of snapping on, an alignment takes over one
// axis: aligned (103, 57) and grid (100, 60) give (103, 60) when the alignment is horizontal. The
// result is rounded to whole units even when nothing snaps.
QPointF TWireSelectFrame::ChooseSnapped(const QPointF& ARaw, const QPointF& AAlign, const QPointF& AGrid) const
{
    TWireWorkerParams& params = FPageWorker->Params();
    const bool align = params.IsSnapAlign();
    const bool grid = params.IsSnapToGrid() && params.SnapGridSize() > 0;
    QPointF P = ARaw;
    if (align && grid) {
        P = AGrid;
        if (!FPageWorker->SnapAlignList().empty()) {
            // The grid keeps one axis, the alignment the other.
            if (FPageWorker->IsSnapAlignHori())
                P.setX(AAlign.x());
            else
                P.setY(AAlign.y());
        }
    } else if (align) {
        P = AAlign;
    } else if (grid) {
        P = AGrid;
    }
    return QPointF(std::nearbyint(P.x()), std::nearbyint(P.y()));
}

// Gives the frame's next top left corner for a movement of ADX, ADY from where it is now. It
// changes the snap list but not FPos.
QPointF TWireSelectFrame::CalcMovePosition(bool AIgnoreSnap, float ADX, float ADY, float AW, float AH)
{
    // Cleared before the early return, so that a move without snapping does not show the lines of
    // the previous one.
    FPageWorker->ClearSnapAlignList();
    const double X0 = FPos.x(), Y0 = FPos.y();
    const QPointF raw(X0 + ADX, Y0 + ADY);
    if (AIgnoreSnap)
        return raw;
    TWireWorkerParams& params = FPageWorker->Params();
    QPointF A(X0, Y0), G(X0, Y0);
    if (params.IsSnapAlign()) {
        A = raw;
        const QPointF O = SnapOffset();
        FPageWorker->ComputeSnapMoveCandidates(QRectF(raw - O, QSizeF(AW, AH)));
        // A record gives the line to align with, and the left or top edge is derived from it. With
        // a centre line at 200 and a width of 51, half the width rounds to 26 and the left edge
        // goes to 174.
        for (const TSnapAlignRec& r : FPageWorker->SnapAlignList()) {
            switch (r.Align) {
            case TSnapAlign::AlLeft: A.setX(r.Value); break;
            case TSnapAlign::AlRight: A.setX(r.Value - AW); break;
            case TSnapAlign::AlCenter: A.setX(r.Value - std::nearbyint(AW / 2.0)); break;
            case TSnapAlign::AlTop: A.setY(r.Value); break;
            case TSnapAlign::AlBottom: A.setY(r.Value - AH); break;
            case TSnapAlign::AlMiddle: A.setY(r.Value - std::nearbyint(AH / 2.0)); break;
            }
        }
    }
    if (params.IsSnapToGrid() && params.SnapGridSize() > 0) {
        const double S = params.SnapGridSize();
        const auto onGrid = [S](double v) { return std::fmod(v / S, 1.0) == 0; };
        if (!FPageWorker->SnapAlignList().empty() || (onGrid(X0) && onGrid(Y0))) {
            // Only whole grid steps count, cut towards zero: with a grid of 10 a movement of 27
            // from 100 gives 120, and one of -7 stays at 100.
            G = QPointF(std::trunc(ADX / S) * S + X0, std::trunc(ADY / S) * S + Y0);
        } else if (!onGrid(X0)) {
            // A frame off the grid is brought onto it one axis at a time, X first. From 103 with a
            // grid of 10 it goes to 110 once the movement exceeds 7, to 100 once it is below -3,
            // and stays put in between.
            const double next = (std::trunc(X0 / S) + 1) * S, prev = std::trunc(X0 / S) * S;
            if (ADX > next - X0)
                G.setX(next);
            else if (ADX < prev - X0)
                G.setX(prev);
        } else {
            const double next = (std::trunc(Y0 / S) + 1) * S, prev = std::trunc(Y0 / S) * S;
            if (ADY > next - Y0)
                G.setY(next);
            else if (ADY < prev - Y0)
                G.setY(prev);
        }
    }
    return ChooseSnapped(raw, A, G);
}

// Keeps the state twice, because InputMouseMove alters FIsMouseDown during the drag and restores
// it from FOriginIsMouseDown. Selected curve lines may not draw their text while the state is on.
void TWireSelectFrame::SetMouseDownState(bool AValue)
{
    FOriginIsMouseDown = FIsMouseDown = AValue;
    if (TWireGroup* g = GetActiveGroup())
        for (TWireComponent* c : g->SelItems())
            if (auto* line = dynamic_cast<IWireCurveLine*>(c))
                line->SetIsDrawTextAllowed(!AValue);
}

// Decides what a press means: toggling the selection, sizing, cloning, moving, or selecting
// another component. It leaves the outcome in flags that InputMouseMove and InputMouseUp read.
void TWireSelectFrame::InputMouseDown(Qt::MouseButton, TShiftState AShift, const TInputPoint& APos)
{
    TWireGroup* g = GetActiveGroup();
    if (!g || g->SelItems().isEmpty())
        return;
    FPageWorker->ResetSnapScene();
    // The bars sit at the frame's old place while it moves: they show again at the release.
    FPageWorker->HideLinkDragButtonbars();
    FPageWorker->HideAssistToolbar();
    // In cell mode the overlay takes presses on the cells; one that reaches the frame
    // grabbed its border: the table is selected as a whole again.
    if (ITable* table = CellModeTable())
        table->SwitchToCheckTable();
    const QPointF local = FPageWorker->SceneToContent(APos.Scene) - FPos;
    // A press on the selected repeater picks the cell that its detach button acts on.
    if (auto* repeater = dynamic_cast<IRepeater*>(GetSelOneCom()); repeater && FRepeaterHandles) {
        const QPointF at = GetSelOneCom()->mapFromScene(APos.Scene);
        repeater->TriggerMouseDown(Qt::LeftButton, AShift, float(at.x()), float(at.y()));
        FRepeaterHandles->PressHook();
    }
    FDownPosOfPageWorker = local + FPos;
    // Kept in view coordinates, so the release can tell real pointer travel from a frame that was
    // scrolled.
    FScreenMouseDownPos = APos.View;
    FRestrictSizeRect = FPageWorker->GetComsAvailablePositionArea();
    // In preview a press still reaches a repeater above, but it prepares no drag.
    if (FPageWorker->IsPreview())
        return;
    FMouseDownPos = FOldMouseDownPos = local;
    // The place where the frame starts. The release moves the components by the difference from
    // it, and a cancelled clone returns to it.
    FOldPositionPoint = FPos;
    FIsProportionSizing = AShift.testFlag(TShiftStateFlag::ssShift);
    SetMouseDownState(false);
    if (!HitAvailable(AShift)) {
        // Shift or Ctrl toggles the component under the pointer in the selection.
        if (AShift.testFlag(TShiftStateFlag::ssShift) || AShift.testFlag(TShiftStateFlag::ssCtrl)) {
            if (TWireComponent* t = g->GetTopZOrderCom(APos.Scene, true)) {
                if (g->SelItems().contains(t))
                    g->RemoveComToSelItems(t);
                else
                    g->AddComToSelItems(t);
                g->SelCurrentItems();
            }
        }
        return;
    }
    // A press on another component inside the frame selects that one and may move it.
    TWireComponent* t = FIsMouseDownDispatchedFromCom ? nullptr : g->GetTopZOrderCom(APos.Scene, true);
    // A hot grip takes precedence over a component lying beneath it; otherwise a press meant for
    // sizing would select that component.
    const bool anyHot = FHot_L || FHot_T || FHot_R || FHot_B || FHot_LT || FHot_RT || FHot_RB || FHot_LB;
    const bool reselect = t && !t->Locked() && !g->SelItems().contains(t) && !anyHot;
    if (reselect) {
        // The frame is about to close around the other component, so the starting point of the
        // drag is restated relative to it.
        FMouseDownPos = FOldMouseDownPos = t->mapFromScene(APos.Scene);
        FOldPositionPoint = t->mapToItem(FPageWorker->Content(), QPointF(0, 0));
    }
    // The ratio is fixed at the press: 200 x 100 gives 2. A frame without height uses 1 to avoid
    // dividing by zero.
    FRatio = FSize.height() != 0 ? float(FSize.width() / FSize.height()) : 1;
    FCanMove = true;
    // One component that cannot move holds back the whole selection.
    for (TWireComponent* c : g->SelItems())
        FCanMove = FCanMove && c->CanMove();
    ClearSizingDirections();
    // On a hit FIsMouseDown remains false. That, with the direction flag just set, sends
    // InputMouseMove into its sizing branch.
    if (!reselect && ConfirmSizeDirection())
        return;
    // A right press may change the selection but starts no drag.
    if (AShift == TShiftState(TShiftStateFlag::ssRight)) {
        if (t)
            g->SelOneItem(t);
        return;
    }
    if (AShift.testFlag(TShiftStateFlag::ssAlt)) {
        FCloning = true;
    } else if (reselect) {
        // Asked again, because the loop above looked at the previous selection.
        FCanMove = t->CanMove();
        SetMouseDownState(t->CanMove());
        g->SelOneItem(t);
    } else {
        SetMouseDownState(true);
    }
    FVisual->update();
}

// Follows the pointer during a drag, or updates the hot grips when no button is down. The
// components themselves stay in place until InputMouseUp.
void TWireSelectFrame::InputMouseMove(TShiftState AShift, const TInputPoint& APos)
{
    if (FPageWorker->IsPreview())
        return;
    const QPointF local = FPageWorker->SceneToContent(APos.Scene) - FPos;
    // The flag is used up by the first move after such a press, which counts as not pressed. Later
    // moves take the state of the press again.
    if (FIsMouseDownDispatchedFromCom) {
        FIsMouseDown = false;
        FIsMouseDownDispatchedFromCom = false;
    } else {
        FIsMouseDown = FOriginIsMouseDown;
    }
    if (FCloning || FIsMouseDown) {
        // Alt pressed or released during the drag switches between cloning and moving.
        FCloning = AShift.testFlag(TShiftStateFlag::ssAlt);
        FIsMouseDown = !FCloning;
    }
    // FPos moves along with the drag, so this is the distance still to catch up and not the whole
    // travel. What snapping holds back is kept: with a grid of 10 and the frame at 100, a pointer
    // 7 ahead moves nothing, and at 12 ahead the frame goes to 110.
    QPointF d = local - FMouseDownPos;
    if (AShift.testFlag(TShiftStateFlag::ssShift)) {
        // Shift keeps the axis with the longer travel since the press: 30 to the right and 12 down
        // moves horizontally. On a tie the move is vertical.
        const QPointF m = local + FPos;
        if (std::abs(m.y() - FDownPosOfPageWorker.y()) >= std::abs(m.x() - FDownPosOfPageWorker.x()))
            d.setX(0);
        else
            d.setY(0);
    }
    if (FIsMouseDown && FPageWorker->AutoScrollByDrag(APos.Scene, float(d.x()), float(d.y())))
        return;
    FPageWorker->HideSnapAlignlines();
    TWireComponent* one = GetSelOneCom();
    FIsProportionSizing = AShift.testFlag(TShiftStateFlag::ssShift) || (one && one->IsProportionAlways());
    const bool noButton = !AShift.testFlag(TShiftStateFlag::ssLeft) && !AShift.testFlag(TShiftStateFlag::ssRight);
    // Hot grips are not updated while a button is down, so the grabbed one keeps its state.
    if (noButton && !FIsMouseDown && !FCloning)
        UpdateHotStates(local);
    // FCanMove stands in front of the sizing branch too, so a selection with an unmovable
    // component is not sized by dragging either.
    if (!AShift.testFlag(TShiftStateFlag::ssLeft) || !FCanMove)
        return;
    if (!FIsMouseDown && !FCloning) {
        if (!HasSizingDirection())
            return;
        // Sizing: only the frame changes; the components are re-placed at the release.
        if (!FIsMoving)
            FPageWorker->BeginDragBackdrop();
        FIsMoving = true;
        const QPointF P = CalcSizingPoint(local);
        // The second argument tells whether the point came through without being changed by
        // snapping or rounding.
        SizeByPoint(P, P == local);
        if (!FPageWorker->SnapAlignList().empty())
            FPageWorker->ShowSnapAlignLines(true);
        return;
    }
    // Only the frame moves while dragging; the components follow at the release.
    if (!FIsMoving)
        FPageWorker->BeginDragBackdrop();
    FIsMoving = true;
    // Ctrl switches snapping off for this move.
    QPointF P = CalcMovePosition(AShift.testFlag(TShiftStateFlag::ssCtrl), float(d.x()), float(d.y()),
                                 float(FSize.width()), float(FSize.height()));
    // Snapping may have shifted the axis that Shift holds, so the shorter one is put back to where
    // the drag began.
    if (AShift.testFlag(TShiftStateFlag::ssShift)) {
        if (std::abs(FOldPositionPoint.y() - P.y()) > std::abs(FOldPositionPoint.x() - P.x()))
            P.setX(FOldPositionPoint.x());
        else
            P.setY(FOldPositionPoint.y());
    }
    if (!FPageWorker->SnapAlignList().empty())
        FPageWorker->ShowSnapAlignLines(false);
    if (FPageWorker->IsAllowOverContentBounds()) {
        const QRectF area = FPageWorker->GetComsAvailablePositionArea();
        if (!area.isEmpty())
            P = FPageWorker->VerifyComPos(float(P.x()), float(P.y()), float(FSize.width()), float(FSize.height()));
    }
    FPos = P;
    Changed();
}

// Ends the drag. The order matters: old bounds are noted, the components are moved and sized, the
// group reacts, and only then is the undo step built from the old and new values.
void TWireSelectFrame::InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos)
{
    // This cleanup comes before the early return, so the backdrop and the snap lines also go away
    // in preview or without a group.
    FPageWorker->EndDragBackdrop();
    FPageWorker->HideSnapAlignlines();
    FPageWorker->ResetSnapScene();
    FIsMoving = false;
    FIsProportionSizing = false;
    if (FRepeaterHandles && FRepeaterHandles->IsMouseDown())
        FRepeaterHandles->ReleaseHook();
    TWireGroup* g = GetActiveGroup();
    if (!g || FPageWorker->IsPreview()) {
        SetMouseDownState(false);
        FSizing = FCloning = false;
        ClearSizingDirections();
        return;
    }
    // A copy, so the steps below work on the components that were dragged even if the group's
    // selection changes on the way.
    const TWireComList sel = g->SelItems();
    struct TNoted {
        float X, Y, W, H;
    };
    std::vector<TNoted> noted;
    for (TWireComponent* c : sel)
        noted.push_back({c->X(), c->Y(), c->Width(), c->Height()});
    // Handles on the left or top side shift the frame's origin while sizing, so the components
    // have to be moved as well. This is read before the direction flags are cleared below.
    const bool movingEdge = FCanSize_L || FCanSize_LT || FCanSize_LB || FCanSize_T || FCanSize_RT;
    const bool moved = (FIsMouseDown || movingEdge) && APos.View != FScreenMouseDownPos;
    const bool wasSizing = FSizing;
    if (FIsMouseDown || HasSizingDirection())
        ClearSizingDirections();
    SetMouseDownState(false);
    // A frame dragged from (100, 50) to (120, 50) moves each component by 20 to the right.
    const QPointF delta = FPos - FOldPositionPoint;
    if (moved)
        for (TWireComponent* c : sel)
            c->SetPoisition(float(c->X() + delta.x()), float(c->Y() + delta.y()));
    FPageWorker->StopAutoScroll();
    if (FSizing) {
        FSizing = false;
        // The ratios recorded by Refresh are applied to the new frame, with the origin in the
        // group's coordinates as it was there.
        const QPointF origin = g->mapFromItem(FPageWorker->Content(), FPos);
        for (TWireComponent* c : sel)
            FPageWorker->AdjustComBound(c, float(origin.x()), float(origin.y()), FSize);
    }
    // Sent after both moving and sizing, so receivers find the final bounds.
    if (moved || wasSizing)
        for (TWireComponent* c : sel)
            c->DispatchEvent(std::make_unique<TWireComBoundsChangeMessage>());
    // A container that grows to hold what moved records its own new bounds in the same step.
    const QRectF groupBefore(g->X(), g->Y(), g->Width(), g->Height());
    for (TWireComponent* c : sel) {
        g->doChildComMoved(c);
        g->doChildComSized(c);
    }
    // The drag showed its result as it went: one step, made again by its redo.
    auto cmd = std::make_unique<TWorkedOutPropertyCmd>();
    // The noted values and the copied selection share one order, so the index pairs each component
    // with its old bounds.
    for (int i = 0; i < sel.size(); ++i) {
        TWireComponent* c = sel[i];
        cmd->AddPropValue(c, QStringLiteral("X"), noted[size_t(i)].X, c->X(), false, false);
        cmd->AddPropValue(c, QStringLiteral("Y"), noted[size_t(i)].Y, c->Y(), false, false);
        cmd->AddPropValue(c, QStringLiteral("Width"), noted[size_t(i)].W, c->Width(), false, false);
        cmd->AddPropValue(c, QStringLiteral("Height"), noted[size_t(i)].H, c->Height(), false, false);
    }
    if (groupBefore != QRectF(g->X(), g->Y(), g->Width(), g->Height())) {
        cmd->AddPropValue(g, QStringLiteral("X"), groupBefore.x(), g->X(), false, false);
        cmd->AddPropValue(g, QStringLiteral("Y"), groupBefore.y(), g->Y(), false, false);
        cmd->AddPropValue(g, QStringLiteral("Width"), groupBefore.width(), g->Width(), false, false);
        cmd->AddPropValue(g, QStringLiteral("Height"), groupBefore.height(), g->Height(), false, false);
    }
    // A plain click gets here too, with equal old and new values. The session's answer decides
    // whether the page counts as modified.
    const bool changed = FPageWorker->EditSession()->Replay(std::move(cmd)) == TEditResult::Applied;
    if (changed)
        FPageWorker->SetCurrentPageModified();
    if (moved && g->SelItemsCanMove())
        FPageWorker->NotifyPropertiesChange(nullptr, {QStringLiteral("X"), QStringLiteral("Y")}, false);
    if (wasSizing && g->SelItemsCanSize())
        FPageWorker->NotifyPropertiesChange(nullptr, {QStringLiteral("Width"), QStringLiteral("Height")}, false);
    if (FCloning) {
        // The originals have not moved, as FIsMouseDown is off while cloning. Letting go of Alt
        // before the button, or ending within 4 units of the start on both axes, puts the frame
        // back without a copy. A frame dropped 10 to the right makes a copy offset by (10, 0).
        const QRectF near(FPos - QPointF(4, 4), QSizeF(8, 8));
        if (!AShift.testFlag(TShiftStateFlag::ssAlt) || near.contains(FOldPositionPoint))
            SmSetPosition(FOldPositionPoint);
        else
            g->CloneCom(FPos - FOldPositionPoint);
        FCloning = false;
    }
    if (g->IsEditing())
        FPageWorker->RefreshSelFrame();
    FPageWorker->UpdateSelection(changed);
    FVisual->update();
    FPageWorker->HideTopLayer();
    // A plain left click that did not move goes on to a single selected table's cells.
    const QPointF travel = APos.View - FScreenMouseDownPos;
    const bool plain = !AShift.testFlag(TShiftStateFlag::ssShift) && !AShift.testFlag(TShiftStateFlag::ssCtrl)
                    && !AShift.testFlag(TShiftStateFlag::ssAlt) && !AShift.testFlag(TShiftStateFlag::ssRight);
    // Travel counts as a click while it stays under 4 view pixels on both axes: (3, -3) does, (4,
    // 0) does not. The editor must already be bound to this table.
    if (plain && AButton == Qt::LeftButton && std::abs(travel.x()) < 4 && std::abs(travel.y()) < 4)
        if (TWireComponent* one = GetSelOneCom(); one && dynamic_cast<ITable*>(one))
            if (ITableEditor* editor = TableEditor(); editor && editor->Master() == dynamic_cast<ITable*>(one)) {
                const QPointF local = one->mapFromScene(APos.Scene);
                editor->DispatchCellClick(AButton, AShift, float(local.x()), float(local.y()));
            }
}

// Snaps the pointer position for sizing. Both the argument and the result are relative to the
// frame's top left corner, while the snapping in between works in content coordinates.
QPointF TWireSelectFrame::CalcSizingPoint(const QPointF& ALocal)
{
    // Ctrl does not switch snapping off while sizing.
    FPageWorker->ClearSnapAlignList();
    TWireWorkerParams& params = FPageWorker->Params();
    const QPointF Q = ALocal + FPos;
    QPointF A = ALocal;
    if (params.IsSnapAlign()) {
        const bool hori = FCanSize_L || FCanSize_R, vert = FCanSize_T || FCanSize_B;
        // An edge handle looks for alignments on its own axis and a corner on both.
        const int flags = hori ? sfHori : vert ? sfVert : (sfHori | sfVert);
        // A corner counts for the two sides it joins, so LT marks both the left and the top edge
        // as moving.
        const TSizingEdges edges{FCanSize_L || FCanSize_LT || FCanSize_LB, FCanSize_R || FCanSize_RT || FCanSize_RB,
                                 FCanSize_T || FCanSize_LT || FCanSize_RT, FCanSize_B || FCanSize_LB || FCanSize_RB};
        const QPointF O = SnapOffset();
        FPageWorker->ComputeSnapSizeCandidates(QRectF(FPos - O, FSize), flags, Q - O, edges);
        if (!FPageWorker->SnapAlignList().empty()) {
            QPointF S = Q;
            for (const TSnapAlignRec& r : FPageWorker->SnapAlignList()) {
                // Left and top records supply the x and y of the dragged point here, whichever
                // handle is held; other kinds are passed over.
                if (r.Align == TSnapAlign::AlLeft)
                    S.setX(r.Value);
                else if (r.Align == TSnapAlign::AlTop)
                    S.setY(r.Value);
            }
            A = S - FPos;
        }
    }
    QPointF G = ALocal;
    const double S = params.SnapGridSize();
    const auto onGrid = [S](double v) { return std::fmod(v / S, 1.0) == 0; };
    if (params.IsSnapToGrid() && S > 0 && FPageWorker->SnapAlignList().empty() && !onGrid(Q.y())) {
        const bool right = FCanSize_R || FCanSize_RT || FCanSize_RB;
        const bool bottom = FCanSize_B || FCanSize_RB || FCanSize_LB;
        // The held side goes outwards to a grid line. With a grid of 10, the pointer at 103 and
        // the frame starting at 40, a right handle gives 110 - 40 = 70 and a left one 100 - 40 =
        // 60.
        G.setX((right ? (std::trunc(Q.x() / S) + 1) * S : std::trunc(Q.x() / S) * S) - FPos.x());
        G.setY((bottom ? (std::trunc(Q.y() / S) + 1) * S : std::trunc(Q.y() / S) * S) - FPos.y());
    }
    return ChooseSnapped(ALocal, A, G);
}

// ---- TWireSelectFrameVisual ----

TWireSelectFrameVisual::TWireSelectFrameVisual(TWireSelectFrame* AFrame) : FFrame(AFrame)
{
    // The visual takes no presses, so they pass through to what lies beneath it.
    setAcceptedMouseButtons(Qt::NoButton);
}

void TWireSelectFrameVisual::SyncGeometry()
{
    TWirePageWorker* w = FFrame->PageWorker();
    if (!w || !w->Content())
        return;
    // Qt requires this call before the bounding rectangle changes; otherwise the scene would keep
    // the old area and leave traces of the frame behind.
    prepareGeometryChange();
    FSceneRect = w->Content()->mapRectToScene(FFrame->Rect());
    update();
}

QRectF TWireSelectFrameVisual::boundingRect() const
{
    // Grips and the outline reach past the rectangle by a few pixels.
    return FSceneRect.adjusted(-8, -8, 8, 8);
}

// Paints in scene coordinates, where the zoom is already part of the rectangle. Fill, outline,
// grips and size label follow one another, so the label lies on top.
void TWireSelectFrameVisual::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    TWirePageWorker* w = FFrame->PageWorker();
    TWireGroup* g = FFrame->GetActiveGroup();
    if (!w || w->IsPreview() || !g || g->SelItems().isEmpty())
        return;
    const TWireComList& sel = g->SelItems();
    TWireComponent* one = sel.size() == 1 ? sel.first() : nullptr;
    // Pulling the sides in by half a pixel puts the one-pixel outline on pixel centres and inside
    // the rectangle.
    const QRectF R = FSceneRect.adjusted(0.5, 0.5, -0.5, -0.5);
    // Pairs with the restore at the end; an early return added after this point would have to
    // restore the painter first.
    APainter->save();
    // Fill while pressing, cloning or sizing.
    if (FFrame->IsMouseDown() || FFrame->Cloning() || FFrame->Sizing()) {
        TAlphaColor c = kCyan;
        double op = 0.2;
        bool fill = true;
        // A single component that cannot move gets no fill, so a press on it shows no sign of a
        // drag.
        if (one && (!one->CanMove()))
            fill = false;
        else if (IsMasterCom(one))
            c = 0xFFFF33CC, op = 0.1;
        else if (IsRepeater(one))
            c = 0xFF007FFF, op = 0.1;
        if (fill) {
            APainter->setOpacity(op);
            APainter->fillRect(R, QColor::fromRgba(c));
            APainter->setOpacity(1);
        }
    }
    // Outline.
    if (!IsArrow(one)) {
        TAlphaColor c = kCyan;
        double op = 1;
        if (one) {
            // The first match wins: a locked size shows red even on a component that also sizes
            // itself automatically.
            if (one->SizeLocked())
                c = kRed;
            else if (one->IsAutoSize())
                c = 0xFF0000FF;
            else if (IsMasterCom(one))
                c = 0xFFFF33CC;
            else if (IsRepeater(one))
                c = 0xFF007FFF;
        }
        APainter->setOpacity(op);
        APainter->setPen(QPen(QColor::fromRgba(c), 1));
        APainter->setBrush(Qt::NoBrush);
        APainter->drawRect(R);
    }
    // Grips of constant screen size.
    if (!FFrame->IsMouseDown() && !FFrame->Cloning() && !IsArrow(one)) {
        const bool canMove = !one || one->CanMove();
        const bool noEdges = sel.first()->IsProportionAlways();
        const float z = w->ScaleValue();
        for (TFrameHandle h : {TFrameHandle::L, TFrameHandle::R, TFrameHandle::T, TFrameHandle::B, TFrameHandle::LT,
                               TFrameHandle::RT, TFrameHandle::LB, TFrameHandle::RB}) {
            if (!FFrame->HandleExists(h))
                continue;
            const bool edge = h == TFrameHandle::L || h == TFrameHandle::R || h == TFrameHandle::T || h == TFrameHandle::B;
            if (edge && noEdges)
                continue;
            // Handle points are in content units and need the zoom; the grip size is used as it
            // is, which keeps it constant on screen.
            const QPointF p = FSceneRect.topLeft() + FFrame->HandlePoint(h) * z;
            const double g = FFrame->FGripSize;
            const QRectF sq(p.x() - g, p.y() - g, 2 * g, 2 * g);
            if (!canMove)
                continue; // fully transparent grips
            APainter->setPen(QPen(Qt::black, 1));
            APainter->setBrush(QColor::fromRgba(0xFFFFFFFF));
            APainter->drawEllipse(sq);
        }
    }
    const QString label = FFrame->SizeLabelText();
    if (!label.isEmpty()) {
        QFont f = APainter->font();
        f.setPointSizeF(14);
        APainter->setFont(f);
        const QSizeF t = QFontMetricsF(f).size(0, label);
        // The extra height of 7 is the padding of 3.5 above and below that SizeLabelText allows
        // for when it checks the fit.
        QRectF box(QPointF(0, 0), QSizeF(t.width(), t.height() + 7));
        box.moveCenter(FSceneRect.center());
        APainter->setOpacity(0.4);
        APainter->fillRect(box.translated(0.5, 0.5), Qt::black);
        APainter->setOpacity(1);
        APainter->setPen(Qt::white);
        APainter->drawText(box, Qt::AlignCenter, label);
    }
    APainter->restore();
}

#include "moc_UWireSelectFrame.cpp"
