/*
 * Draws the rulers and runs the guide lines dragged out of them. TRulerContent gathers a
 * TRulerGeometry from the container, RulerTicks turns it into tick marks, and paintEvent draws
 * those. A drag from a ruler or a default button makes a TGuideLineButton and feeds it DragPress,
 * DragMove and DragRelease, because Qt keeps sending the mouse to the widget first pressed. The
 * button moves its TGuideLine along, and the value shower shows the distance. For buttons and
 * lines FIsHori means that the position runs along x, so such a line is drawn vertically.
 */
#include "editor/canvas/UWireRulers.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <cmath>

#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireSelectFrame.h"

namespace {
constexpr TAlphaColor kRulerFill = 0xFFE5E5E5;
constexpr TAlphaColor kTickColor = 0xFFB9B9B9;
constexpr TAlphaColor kOriginColor = 0xFFFE4066;
constexpr TAlphaColor kGuideCyan = 0xFF41C7D6;

QColor RulerArgb(TAlphaColor A)
{
    return QColor::fromRgba(A);
}

// Swaps the top byte and keeps the colour: 0xFF41C7D6 with 128 becomes 0x8041C7D6. AAlpha is not
// clamped and should be 0 to 255.
TAlphaColor WithAlpha(TAlphaColor AColor, int AAlpha)
{
    return (AColor & 0x00FFFFFFu) | (TAlphaColor(AAlpha) << 24);
}

// A depth is where the tick starts, and the tick runs on from there to kRulerSize: a smaller depth
// is a longer tick, and -1 means none. Fifth ticks shorten and then vanish as the zoom falls,
// sooner on a horizontal percent ruler (0.6 and 0.3) than elsewhere (0.2 and 0.1).
double MidTickDepth(const TRulerGeometry& G)
{
    const double z = G.Zoom;
    if (G.IsHori && G.Mode == TWireRulerMode::rmPercent)
        return z > 0.6 ? 9.5 : z > 0.3 ? 14.5 : -1;
    return z > 0.2 ? 9.5 : z > 0.1 ? 14.5 : -1;
}

// The vertical ruler has one threshold for both modes; the horizontal one needs a higher zoom in
// percent mode.
double MinorTickDepth(const TRulerGeometry& G)
{
    if (!G.IsHori)
        return G.Zoom > 0.3 ? 15 : -1;
    const bool on = G.Mode == TWireRulerMode::rmPixel ? G.Zoom > 0.3 : G.Zoom > 0.6;
    return on ? 14.5 : -1;
}

// AIndex counts spacings away from the origin on either side and is not negative, so APos alone
// tells the side.
TRulerTick MakeTick(const TRulerGeometry& G, int AIndex, double APos, int AStep)
{
    TRulerTick t;
    t.Index = AIndex;
    t.Pos = APos;
    if (AIndex % AStep == 0) {
        t.Depth = 0;
        t.IsOrigin = AIndex == 0;
        if (AIndex > 0) {
            // Pixel labels come from the distance, not the index: origin 30, position 130 and zoom
            // 0.5 give 100 / 0.5 = 200. The absolute value makes ticks before the origin read as
            // positive numbers. In percent mode a spacing is 1 %, so the index is the label.
            const long long n = G.Mode == TWireRulerMode::rmPercent
                ? AIndex
                : std::llabs(std::llround(std::nearbyint((APos - G.Origin) / G.Zoom)));
            // A horizontal label too near the ruler's end is not drawn.
            if (!G.IsHori || APos + 2 * G.Spacing <= G.Length)
                t.Label = QString::number(n);
        }
    } else if (AIndex % 5 == 0) {
        t.Depth = MidTickDepth(G);
    } else {
        t.Depth = MinorTickDepth(G);
    }
    return t;
}
} // namespace

// The number of spacings between labels, which grows as the zoom falls so that the numbers keep
// apart. In pixel mode zoom 0.5 gives 10 spacings of 5, a label each 50 units; zoom 0.1 gives 60
// of 1. The results are multiples of 10, so MakeTick must test the step before it tests for fifth
// ticks.
int RulerLabelStep(TWireRulerMode AMode, double AZoom)
{
    const bool px = AMode == TWireRulerMode::rmPixel;
    if (AZoom <= 0.1) return px ? 60 : 100;
    if (AZoom <= 0.2) return px ? 40 : 50;
    if (AZoom <= 0.3) return 20;
    if (AZoom <= 0.6) return px ? 10 : 20;
    return 10;
}

std::vector<TRulerTick> RulerTicks(const TRulerGeometry& G)
{
    std::vector<TRulerTick> out;
    // With a spacing of 0 the position would not advance and the loops below could run for ever.
    if (G.Spacing <= 0)
        return out;
    const int n = RulerLabelStep(G.Mode, G.Zoom);
    for (int i = 0;; ++i) {
        const double p = G.Origin + i * G.Spacing;
        if (p > G.Length)
            break;
        if (TRulerTick t = MakeTick(G, i, p, n); t.Depth >= 0)
            out.push_back(t);
    }
    // Walks back from the origin, starting at 1 so that the origin is not listed twice. With
    // origin 30 and spacing 10 it gives 20, 10 and 0 and stops at -10. A tick less than one
    // spacing before the ruler's start is kept.
    for (int i = 1;; ++i) {
        const double p = G.Origin - i * G.Spacing;
        if (p <= -G.Spacing)
            break;
        if (TRulerTick t = MakeTick(G, i, p, n); t.Depth >= 0)
            out.push_back(t);
    }
    return out;
}

// ---- TRulerContent ----

TRulerContent::TRulerContent(TRuler* ARuler) : QWidget(ARuler), FRuler(ARuler)
{
    setObjectName(ARuler->IsHori() ? QStringLiteral("HoriRulerContent") : QStringLiteral("VertRulerContent"));
}

void TRulerContent::SetRulerEdgeColor(TAlphaColor AValue)
{
    FRulerEdgeColor = AValue;
    update();
}

TRulerGeometry TRulerContent::Geometry() const
{
    TRulerGeometry g;
    TWirePageWorkContainer* c = FRuler->Container();
    TWirePageWorker* w = c->Worker();
    g.IsHori = FRuler->IsHori();
    g.Mode = c->RulerManager()->RulerMode();
    g.Zoom = w ? w->ScaleValue() : 1;
    g.Origin = c->RulerOrigin(g.IsHori);
    const QSizeF zoomed = c->GetWorkerVirtualZoomSize();
    // One spacing is 10 page pixels or 1 % of the zoomed size: zoom 0.5 gives 5, a zoomed width of
    // 400 gives 4.
    g.Spacing = g.Mode == TWireRulerMode::rmPixel ? g.Zoom * 10 : (g.IsHori ? zoomed.width() : zoomed.height()) / 100;
    g.Length = g.IsHori ? width() : height();
    return g;
}

void TRulerContent::paintEvent(QPaintEvent*)
{
    TWirePageWorker* w = FRuler->Container()->Worker();
    if (!w || !w->Content())
        return;
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QFont f = font();
    f.setPixelSize(9);
    f.setBold(false);
    f.setItalic(false);
    p.setFont(f);
    const TRulerGeometry g = Geometry();
    const bool hori = g.IsHori;
    for (const TRulerTick& t : RulerTicks(g)) {
        // Puts the 1 wide line on a pixel centre: 30.3 rounds to 30 and gives 29.5.
        const double c = std::nearbyint(t.Pos) - 0.5;
        p.setPen(QPen(RulerArgb(t.IsOrigin ? kOriginColor : kTickColor), 1));
        if (hori)
            p.drawLine(QPointF(c, t.Depth), QPointF(c, TWireRulerManager::kRulerSize));
        else
            p.drawLine(QPointF(t.Depth, c), QPointF(TWireRulerManager::kRulerSize, c));
        if (t.Label.isEmpty())
            continue;
        p.setPen(RulerArgb(0xFF1A1A1A));
        if (hori) {
            p.drawText(QRectF(t.Pos + 2, 0, 100, 20), Qt::AlignLeft | Qt::AlignTop, t.Label);
        } else {
            QFont small = f;
            small.setPixelSize(8);
            p.setFont(small);
            p.drawText(QRectF(0, t.Pos - 10, 20, 100), Qt::AlignRight | Qt::AlignTop, t.Label);
            p.setFont(f);
        }
    }
    p.setPen(QPen(RulerArgb(FRulerEdgeColor), 1));
    if (hori)
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    else
        p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
}

void TRulerContent::mousePressEvent(QMouseEvent* AEvent)
{
    FRuler->ContentPress(AEvent);
}

void TRulerContent::mouseMoveEvent(QMouseEvent* AEvent)
{
    FRuler->ContentMove(AEvent);
}

void TRulerContent::mouseReleaseEvent(QMouseEvent* AEvent)
{
    FRuler->ContentRelease(AEvent);
}

// ---- TRuler ----

TRuler::TRuler(TWirePageWorkContainer* AContainer, bool AIsHori)
    : QWidget(AContainer), FContainer(AContainer), FIsHori(AIsHori)
{
    setObjectName(AIsHori ? QStringLiteral("HoriRuler") : QStringLiteral("VertRuler"));
    if (AIsHori)
        setFixedHeight(TWireRulerManager::kRulerSize);
    else
        setFixedWidth(TWireRulerManager::kRulerSize);
    FContent = new TRulerContent(this);
}

void TRuler::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), RulerArgb(kRulerFill));
}

// Just arms the drag; the guide line is made on the first move, so a plain click on the ruler
// leaves none.
void TRuler::ContentPress(QMouseEvent* AEvent)
{
    FIsDrag = false;
    FDragged = nullptr;
    if (FIsLocked || AEvent->button() != Qt::LeftButton)
        return;
    FIsDrag = true;
}

void TRuler::ContentMove(QMouseEvent* AEvent)
{
    const QPointF global = AEvent->globalPosition();
    if (FDragged) {
        FDragged->DragMove(global);
        return;
    }
    if (!FIsDrag || !(AEvent->buttons() & Qt::LeftButton))
        return;
    // Out of the top ruler comes a horizontal line, whose handle sits on the left ruler.
    FIsDrag = false;
    // The top ruler makes a line with IsHori false, placed by its y; the left ruler makes one
    // placed by its x.
    const bool lineIsHori = !FIsHori;
    FDragged = FContainer->CreateGuideLine({lineIsHori, false, float(FContainer->GlobalToRuler(lineIsHori, global))}, true);
    // The new button needs a press first, since DragMove does nothing until DragPress has stored
    // the start point.
    FDragged->DragPress(Qt::LeftButton, global);
    FDragged->DragMove(global);
}

void TRuler::ContentRelease(QMouseEvent* AEvent)
{
    FIsDrag = false;
    if (TGuideLineButton* b = FDragged.data()) {
        // Forgotten before the release is passed on, because DragRelease may remove the button.
        FDragged = nullptr;
        b->DragRelease(AEvent->button(), AEvent->globalPosition());
    }
}

// ---- TRulerCorner ----

TRulerCorner::TRulerCorner(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("RulerCorner"));
    setFixedSize(TWireRulerManager::kRulerSize, TWireRulerManager::kRulerSize);
}

void TRulerCorner::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), RulerArgb(kRulerFill));
}

// ---- TWireRulerManager ----

TWireRulerManager::TWireRulerManager(TWirePageWorkContainer* AContainer)
    : FContainer(AContainer),
      FHoriRuler(new TRuler(AContainer, true)),
      FVertRuler(new TRuler(AContainer, false)),
      FRulerCorner(new TRulerCorner(AContainer))
{
    SetRulerEdgeColor(0xFFB9B9B9);
}

void TWireRulerManager::SetRulerMode(TWireRulerMode AValue)
{
    FRulerMode = AValue;
    Repaint();
}

void TWireRulerManager::SetIsShow(bool AValue)
{
    FIsShow = AValue;
    FRulerCorner->setVisible(AValue);
    FHoriRuler->setVisible(AValue);
    FVertRuler->setVisible(AValue);
    for (bool hori : {true, false})
        if (TGuideLineDefaultButton* b = FContainer->DefaultButton(hori)) {
            b->setVisible(AValue);
            b->update();
        }
    // Guide line buttons are repainted here, not hidden.
    for (TGuideLineButton* b : FContainer->GuideLineButtons())
        b->update();
}

void TWireRulerManager::Repaint()
{
    FHoriRuler->Content()->update();
    FVertRuler->Content()->update();
}

void TWireRulerManager::SetRulerEdgeColor(TAlphaColor AValue)
{
    FRulerEdgeColor = AValue;
    FHoriRuler->Content()->SetRulerEdgeColor(AValue);
    FVertRuler->Content()->SetRulerEdgeColor(AValue);
}

// ---- TGuideLineBaseButton ----

TGuideLineBaseButton::TGuideLineBaseButton(QWidget* AParent, TWirePageWorkContainer* AContainer, bool AIsHori)
    : QWidget(AParent), FContainer(AContainer), FIsHori(AIsHori)
{
    if (AIsHori)
        setFixedSize(8, 20);
    else
        setFixedSize(20, 8);
}

void TGuideLineBaseButton::SetIsLocked(bool AValue)
{
    FIsLocked = AValue;
    update();
}

// Hides without setVisible: nothing is painted and the mouse passes through, while the widget
// keeps its place.
void TGuideLineBaseButton::SetIsShow(bool AValue)
{
    FIsShow = AValue;
    setAttribute(Qt::WA_TransparentForMouseEvents, !AValue);
    update();
}

double TGuideLineBaseButton::Centre() const
{
    return FIsHori ? x() + width() / 2.0 : y() + height() / 2.0;
}

// Rounds to whole pixels, so Centre() may differ from what was passed: 100.3 on an 8 wide button
// moves it to 96 and reads back as 100.
void TGuideLineBaseButton::SetCentre(double AValue)
{
    if (FIsHori)
        move(int(std::nearbyint(AValue) - width() / 2), y());
    else
        move(x(), int(std::nearbyint(AValue) - height() / 2));
}

void TGuideLineBaseButton::paintEvent(QPaintEvent*)
{
    if (!FIsShow)
        return;
    QPainterPath path;
    if (FIsHori)
        path.addPolygon(QPolygonF({{0, 0}, {8, 0}, {8, 5}, {4, 10}, {0, 5}, {0, 0}}));
    else
        path.addPolygon(QPolygonF({{0, 0}, {5, 0}, {10, 4}, {5, 8}, {0, 8}, {0, 0}}));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TAlphaColor fill = FIsLocked ? WithAlpha(kOriginColor, 128) : FillColor();
    const TAlphaColor stroke = FIsLocked ? kOriginColor : StrokeColor();
    p.fillPath(path, RulerArgb(fill));
    p.strokePath(path, QPen(RulerArgb(stroke), 1));
}

// ---- TGuideLineButton ----

TGuideLineButton::TGuideLineButton(QWidget* AParent, TWirePageWorkContainer* AContainer, bool AIsHori)
    : TGuideLineBaseButton(AParent, AContainer, AIsHori)
{
    setObjectName(QStringLiteral("GuideLineButton"));
    FLine = new TGuideLine(AContainer->ScrollArea()->viewport(), this, AIsHori);
    setCursor(AIsHori ? Qt::SplitHCursor : Qt::SplitVCursor);
}

TGuideLineButton::~TGuideLineButton()
{
    // The line is a child of the viewport, not of this button, so it has to be deleted here.
    delete FLine.data();
}

TAlphaColor TGuideLineButton::FillColor() const
{
    return WithAlpha(kGuideCyan, 178);
}

void TGuideLineButton::SetLineColor(TAlphaColor AValue)
{
    FLine->SetColor(AValue);
}

void TGuideLineButton::UpdateAbsoluteOffset()
{
    FAbsoluteOffsetValue = float(FContainer->RulerToPageValue(FIsHori, Centre()));
}

// Any press makes the button current, even on a locked line or with another mouse button; a drag
// needs the left one and an unlocked line.
void TGuideLineButton::DragPress(Qt::MouseButton AButton, const QPointF& AGlobal)
{
    FContainer->SetCurrentGuidelineButton(this);
    if (FIsLocked || AButton != Qt::LeftButton)
        return;
    FIsDrag = true;
    FMouseDownPos = AGlobal;
    FDownCentre = Centre();
    FContainer->ValueShower()->Pop(this);
}

// Adds the way from the press point to the centre held then: 100 plus 12.4 lands on 112. The line
// takes the rounded Centre(), not the raw sum, so it stays in step with its handle.
void TGuideLineButton::DragMove(const QPointF& AGlobal)
{
    if (!FIsDrag)
        return;
    const QPointF d = AGlobal - FMouseDownPos;
    SetCentre(FDownCentre + (FIsHori ? d.x() : d.y()));
    FLine->SetValue(Centre());
    FContainer->LayoutGuideLines();
    // Outside the page area both are hidden but not removed, so they come back if the pointer
    // returns before the release.
    const bool inside = FLine->IsInsideContent();
    setVisible(inside);
    FLine->setVisible(inside);
    FContainer->SyncGuideLineList();
    FContainer->ValueShower()->UpdateFor(this);
}

void TGuideLineButton::DragRelease(Qt::MouseButton AButton, const QPointF& AGlobal)
{
    FContainer->SetCurrentGuidelineButton(this);
    // Handled before the drag check, so the menu opens on a locked line too.
    if (AButton == Qt::RightButton) {
        if (QMenu* menu = FContainer->GuideLinePopupMenu())
            menu->popup(AGlobal.toPoint());
        return;
    }
    if (!FIsDrag)
        return;
    FIsDrag = false;
    // The page value is stored before the signal, so a listener finds the new one. The test for
    // removal comes last because the button may be gone after it.
    UpdateAbsoluteOffset();
    emit FContainer->GuideLineValueChanged(this, FLine->Value());
    FContainer->ValueShower()->Close();
    // A line dropped outside the page area goes.
    if (!FLine->IsInsideContent())
        FContainer->RemoveGuideLine(this);
    else
        FContainer->GuideLinesChanged();
}

void TGuideLineButton::mousePressEvent(QMouseEvent* AEvent)
{
    DragPress(AEvent->button(), AEvent->globalPosition());
}

void TGuideLineButton::mouseMoveEvent(QMouseEvent* AEvent)
{
    DragMove(AEvent->globalPosition());
}

void TGuideLineButton::mouseReleaseEvent(QMouseEvent* AEvent)
{
    DragRelease(AEvent->button(), AEvent->globalPosition());
}

// ---- TGuideLine ----

TGuideLine::TGuideLine(QWidget* AParent, TGuideLineButton* AButton, bool AIsHori)
    : QWidget(AParent), FButton(AButton), FIsHori(AIsHori)
{
    setObjectName(QStringLiteral("GuideLine"));
    setCursor(AIsHori ? Qt::SplitHCursor : Qt::SplitVCursor);
    // Moves must arrive with no button held too, since the cursor depends on what lies under the
    // line.
    setMouseTracking(true);
}

void TGuideLine::SetColor(TAlphaColor AValue)
{
    FColor = AValue;
    update();
}

// The whole band must lie strictly between 0 and the area's end, so a line on the very border
// counts as outside. DragMove hides by this test and DragRelease removes by it.
bool TGuideLine::IsInsideContent() const
{
    TWirePageWorkContainer* c = FButton->Container();
    const QSizeF area = c->ContentAreaSize(true);
    const double lead = FValue - kBand / 2;
    return FIsHori ? lead > 0 && lead + kBand < area.width() : lead > 0 && lead + kBand < area.height();
}

void TGuideLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(RulerArgb(FColor), 1));
    if (FIsHori)
        p.drawLine(QPointF(2.5, 0), QPointF(2.5, height()));
    else
        p.drawLine(QPointF(0, 2.5), QPointF(width(), 2.5));
}

// The line would otherwise take presses meant for the selection frame's grips. The point goes from
// view to scene to content coordinates; without a worker, group, selection or visible frame there
// is no grip to find.
bool TGuideLine::OverSizeHandle(const QPointF& AViewPos) const
{
    TWirePageWorker* w = FButton->Container()->Worker();
    if (!w || !w->ActiveGroup() || w->ActiveGroup()->SelItems().isEmpty() || !w->SelFrame()->Visible())
        return false;
    const QPointF scene = w->ScrollArea()->ViewToScene(AViewPos);
    return w->SelFrame()->IsSizeHotContainPoint(w->SceneToContent(scene));
}

void TGuideLine::mousePressEvent(QMouseEvent* AEvent)
{
    const QPointF view = mapToParent(AEvent->position());
    // Decided once at the press and kept to the release, so a resize goes on even when the pointer
    // leaves the grip.
    FHandedToFrame = OverSizeHandle(view);
    if (FHandedToFrame) {
        TWirePageWorkScrollArea* area = FButton->Container()->ScrollArea();
        area->RouteMouseDown(AEvent->button(), ShiftStateOf(AEvent->modifiers(), AEvent->buttons()), view);
        return;
    }
    FButton->DragPress(AEvent->button(), AEvent->globalPosition());
}

void TGuideLine::mouseMoveEvent(QMouseEvent* AEvent)
{
    const QPointF view = mapToParent(AEvent->position());
    TWirePageWorkScrollArea* area = FButton->Container()->ScrollArea();
    if (FHandedToFrame) {
        area->RouteMouseMove(ShiftStateOf(AEvent->modifiers(), AEvent->buttons()), view);
        return;
    }
    if (FButton->IsDragging()) {
        FButton->DragMove(AEvent->globalPosition());
        return;
    }
    // Over the frame's grips the line shows the frame's cursor.
    if (OverSizeHandle(view)) {
        // Routed first so that the frame can update its cursor before it is read. OverSizeHandle
        // has already made sure of the worker.
        area->RouteMouseMove(ShiftStateOf(AEvent->modifiers(), AEvent->buttons()), view);
        setCursor(FButton->Container()->Worker()->SelFrame()->Cursor());
    } else {
        setCursor(FIsHori ? Qt::SplitHCursor : Qt::SplitVCursor);
    }
}

void TGuideLine::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (FHandedToFrame) {
        FHandedToFrame = false;
        FButton->Container()->ScrollArea()->RouteMouseUp(
            AEvent->button(), ShiftStateOf(AEvent->modifiers(), AEvent->buttons()), mapToParent(AEvent->position()));
        return;
    }
    // Must stay last: a drop outside can remove the button, whose destructor deletes this line.
    FButton->DragRelease(AEvent->button(), AEvent->globalPosition());
}

// ---- TGuideLineDefaultButton ----

TGuideLineDefaultButton::TGuideLineDefaultButton(TWirePageWorkContainer* AContainer, bool AIsHori)
    : TGuideLineBaseButton(AContainer, AContainer, AIsHori)
{
    setObjectName(AIsHori ? QStringLiteral("DefaultHoriGuideButton") : QStringLiteral("DefaultVertGuideButton"));
    setToolTip(MessageTexts[msgMainGuideLineDragPrompt]);
    // Its centre 10 past the ruler corner.
    const int at = TWireRulerManager::kRulerSize + 10;
    if (AIsHori)
        move(at - width() / 2, 0);
    else
        move(0, at - height() / 2);
}

TAlphaColor TGuideLineDefaultButton::FillColor() const
{
    // Of 255, 102 is 40 % and 51 is 20 %, so the button stands out more under the pointer.
    return WithAlpha(kGuideCyan, FHovered ? 102 : 51);
}

void TGuideLineDefaultButton::enterEvent(QEnterEvent*)
{
    FHovered = true;
    update();
}

void TGuideLineDefaultButton::leaveEvent(QEvent*)
{
    FHovered = false;
    update();
}

void TGuideLineDefaultButton::mousePressEvent(QMouseEvent* AEvent)
{
    FPressed = !FIsLocked && AEvent->button() == Qt::LeftButton;
    FMouseDownPos = AEvent->globalPosition();
    FDragged = nullptr;
}

void TGuideLineDefaultButton::mouseMoveEvent(QMouseEvent* AEvent)
{
    const QPointF global = AEvent->globalPosition();
    if (FDragged) {
        FDragged->DragMove(global);
        return;
    }
    if (!FPressed)
        return;
    const QPointF d = global - FMouseDownPos;
    // Up to 3 units on both axes is still a click and makes no line; 4 on either starts one.
    if (std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3)
        return;
    FPressed = false;
    // The new line has this button's own direction, while a ruler makes the crossing one. The drag
    // starts from the current point, not the press, so the threshold does not set the line off
    // from the pointer.
    FDragged = FContainer->CreateGuideLine({FIsHori, false, float(FContainer->GlobalToRuler(FIsHori, global))}, true);
    FDragged->DragPress(Qt::LeftButton, global);
    FDragged->DragMove(global);
}

void TGuideLineDefaultButton::mouseReleaseEvent(QMouseEvent* AEvent)
{
    FPressed = false;
    if (TGuideLineButton* b = FDragged.data()) {
        FDragged = nullptr;
        b->DragRelease(AEvent->button(), AEvent->globalPosition());
    }
}

// ---- TGuideLineValueShower ----

TGuideLineValueShower::TGuideLineValueShower(TWirePageWorkContainer* AContainer)
    : QWidget(AContainer), FContainer(AContainer)
{
    setObjectName(QStringLiteral("GuideLineValueShower"));
    setFixedSize(50, 22);
    // Sits near the dragged button and must not take the mouse from what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TGuideLineValueShower::Pop(TGuideLineButton* AButton)
{
    // Percent mode shows no value; UpdateFor sets the text in pixel mode alone.
    if (FContainer->RulerManager()->RulerMode() == TWireRulerMode::rmPercent)
        return;
    UpdateFor(AButton);
    raise();
    show();
}

// Places the box beside the button, past the ruler, then pulls it back inside the scroll area:
// with the right end at 800 and a width of 50, x = 780 becomes 750.
void TGuideLineValueShower::UpdateFor(TGuideLineButton* AButton)
{
    if (!AButton)
        return;
    QPoint at = AButton->mapTo(FContainer, QPoint(0, 0));
    if (AButton->IsHori())
        at += QPoint(8, TWireRulerManager::kRulerSize + 4);
    else
        at += QPoint(TWireRulerManager::kRulerSize + 4, 8);
    TWirePageWorkScrollArea* area = FContainer->ScrollArea();
    const QPoint areaAt = area->mapTo(FContainer, QPoint(0, 0));
    const int right = areaAt.x() + int(area->ClientWidth()), bottom = areaAt.y() + int(area->ClientHeight());
    if (at.x() + width() > right)
        at.setX(right - width());
    if (at.y() + height() > bottom)
        at.setY(bottom - height());
    move(at);
    if (FContainer->RulerManager()->RulerMode() == TWireRulerMode::rmPixel) {
        TWirePageWorker* w = FContainer->Worker();
        const double z = w ? w->ScaleValue() : 1;
        // Worked out like the ruler's pixel labels, so both agree: centre 130, origin 30 and zoom
        // 0.5 give 200. The sign is dropped below, and without a worker the zoom counts as 1.
        const double distance = (AButton->Centre() - FContainer->RulerOrigin(AButton->IsHori())) / z;
        FText = QString::number(std::llabs(std::llround(std::nearbyint(distance))));
        update();
    }
}

void TGuideLineValueShower::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(RulerArgb(0xFFFACF4E));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignCenter, FText);
}
