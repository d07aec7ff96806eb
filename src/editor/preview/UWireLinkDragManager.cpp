/*
 * Lets a link be dragged from a handle to a page or component, and marks where an existing link
 * leads. A press on a hooked handle puts an overlay over the main form; moves hit-test the page
 * tree, canvas and outline and leave the result in the overlay as its active item; the release
 * queues a drop, which reads that item and changes the link's page or reports the chosen
 * interaction target. Hovering a handle outside a drag fills a second overlay with markers
 * instead. The overlays share the main form's coordinates, so hits and rectangles are mapped
 * between it and each viewport.
 */
#include "editor/preview/UWireLinkDragManager.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/UWireTreeView.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/kinds/UWireStackPanels.h"
#include "components/model/UAppRuntimeOptions.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWireLinks.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/interaction/UWireArrowLine.h"
#include "editor/interaction/UWireInteractiveCommands.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/outline/FrameOutlineTree.h"

namespace {
// The top byte is the alpha. WithOpacity replaces it, while the indicator layer's pen uses the
// colour opaque, as it stands.
constexpr QRgb kLinkRed = 0xFFFE4066;
constexpr QRgb kIdleCyan = 0xFF41C7D6;

QColor WithOpacity(QRgb AColor, double AOpacity)
{
    QColor c = QColor::fromRgba(AColor);
    // Rounded rather than cut off: 0.8 gives 204, and 0.5 gives 128 from 127.5.
    c.setAlpha(int(std::lround(AOpacity * 255)));
    return c;
}

// Key of the runtime option that is true from the press until the very end of Drop.
const QString kLinkDragingFlag = QStringLiteral("isLinkDraging");
} // namespace

// ---- TPageLinkSniffer ----

TPageLinkSniffer::TPageLinkSniffer(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("PageLinkSniffer"));
    // The overlay covers the whole form and is raised to the top, so it has to leave mouse events
    // to the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
}

void TPageLinkSniffer::SetAnchorPos(const QPointF& AValue)
{
    FAnchorPos = AValue;
    update();
}

void TPageLinkSniffer::SetStartPos(const QPointF& AValue)
{
    FStartPos = AValue;
    update();
}

void TPageLinkSniffer::SetActiveItem(const TLinkDragTarget& AValue)
{
    FActiveItem = AValue;
    update();
}

QColor TPageLinkSniffer::LineColor() const
{
    // Red needs both a target and ActiveEnabled; with either one missing the curve and its dot
    // stay cyan.
    return WithOpacity(!FActiveItem.IsNone() && ActiveEnabled ? kLinkRed : kIdleCyan, 0.8);
}

void TPageLinkSniffer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = LineColor();
    const QPointF s = FStartPos, a = FAnchorPos;
    // Both control points lie on the middle x, so the curve leaves the start and reaches the
    // anchor horizontally. From (100,50) to (300,150) m is 200 and the control points are (200,50)
    // and (200,150).
    const double m = s.x() + (a.x() - s.x()) / 2;
    QPainterPath curve(s);
    curve.cubicTo(QPointF(m, s.y()), QPointF(m, a.y()), a);
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    // A circle 10 across, centred on the anchor: an outline while nothing is hit, filled once
    // there is a target.
    const QRectF dot(a - QPointF(5, 5), QSizeF(10, 10));
    if (!FActiveItem.IsNone()) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
    }
    p.drawEllipse(dot);
    if (FActiveItem.IsNone())
        return;
    if (!FActiveItem.SubRects.isEmpty()) {
        // A stack panel's items as numbered squares, a content panel's as named rows; the
        // one under the pointer stronger.
        const bool squares = FActiveItem.SubSquares;
        if (!squares) {
            QFont font = p.font();
            font.setPointSizeF(12);
            p.setFont(font);
        }
        for (int k = 0; k < FActiveItem.SubRects.size(); ++k) {
            const bool current = k == FActiveItem.SubIndex;
            // Only the painted cell grows by 2 on each side; the rectangles used for hit-testing
            // are not touched.
            const QRectF cell = current ? FActiveItem.SubRects[k].adjusted(-2, -2, 2, 2) : FActiveItem.SubRects[k];
            p.setPen(Qt::NoPen);
            p.setBrush(WithOpacity(kLinkRed, current ? (squares ? 0.4 : 0.5) : 0.2));
            p.drawRect(cell);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(WithOpacity(kLinkRed, 0.8), 2));
            // A square's frame is pulled in by 1, half the pen's width, to stay within its fill; a
            // row's frame is centred on the edge.
            p.drawRect(squares ? cell.adjusted(1, 1, -1, -1) : cell);
            p.setPen(Qt::black);
            // Squares are numbered from 1 while SubIndex counts from 0. SubTitles.value gives
            // empty text for a row that has no title.
            if (squares)
                p.drawText(cell, Qt::AlignCenter, QString::number(k + 1));
            else
                p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FActiveItem.SubTitles.value(k));
        }
        // The items take the place of the frame around the whole target, which is drawn only when
        // there are no item rectangles, as for a page row or an empty content panel.
        return;
    }
    // Inset by half the pen's width, so that the frame stays inside Bounds.
    const QRectF r = FActiveItem.Bounds.adjusted(1, 1, -1, -1);
    p.setBrush(WithOpacity(kLinkRed, 0.2));
    p.setPen(QPen(WithOpacity(kLinkRed, 0.8), 2));
    p.drawRect(r);
}

// Lays out one row per item, 20 high at steps of 30, starting 10 in from the panel's corner. For a
// panel at (100,200) row 0 begins at (110,210) and row 2 at (110,270). The same function serves
// hit-testing and painting, so both agree on where rows begin; a count of 0 gives an empty list.
QList<QRectF> ContentPanelDropRows(const QPointF& APanelPos, double APanelWidth, int ACount, bool AForPaint)
{
    QList<QRectF> rows;
    // Painted rows shrink with a narrow panel: a width of 150 gives rows 140 wide. Rows for
    // hit-testing keep 200 at any panel width.
    const double width = AForPaint ? std::min(APanelWidth - 10, 200.0) : 200.0;
    for (int k = 0; k < ACount; ++k)
        rows << QRectF(APanelPos.x() + 10, APanelPos.y() + 10 + 30 * k, width, 20);
    return rows;
}

// Returns the first row holding the point, or -1 in the gaps of 10 between rows and outside them.
// Drop takes a negative index on a canvas item panel as no choice and does nothing.
int ContentPanelRowAt(const QList<QRectF>& ARows, const QPointF& APoint)
{
    for (int k = 0; k < ARows.size(); ++k)
        if (ARows[k].contains(APoint))
            return k;
    return -1;
}

// ---- the indicators ----

TWireLinkTargetIndicatorLayer::TWireLinkTargetIndicatorLayer(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("LinkTargetIndicators"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

// Replaces the whole set of markers. The geometry is taken from the form at each call, since the
// form may have been resized since the last one, and the layer shows only if at least one record
// is visible.
void TWireLinkTargetIndicatorLayer::SetIndicators(const QList<TLinkTargetIndicatorRec>& AValue)
{
    FIndicators = AValue;
    if (QWidget* form = parentWidget())
        setGeometry(form->rect());
    setVisible(VisibleCount() > 0);
    raise();
    update();
}

// The records stay in the list with Visible cleared, so VisibleCount gives 0 afterwards and a
// repaint draws none of them.
void TWireLinkTargetIndicatorLayer::HideAll()
{
    for (TLinkTargetIndicatorRec& r : FIndicators)
        r.Visible = false;
    hide();
}

int TWireLinkTargetIndicatorLayer::VisibleCount() const
{
    int n = 0;
    for (const TLinkTargetIndicatorRec& r : FIndicators)
        n += r.Visible ? 1 : 0;
    return n;
}

void TWireLinkTargetIndicatorLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = kInflate;
    const QPen stroke(QColor::fromRgba(kLinkRed), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    for (const TLinkTargetIndicatorRec& r : FIndicators) {
        if (!r.Visible)
            continue;
        QPointF e = r.LineEndPos, s = r.LineStartPos;
        p.setPen(stroke);
        p.setBrush(Qt::NoBrush);
        if (r.TargetIsPage) {
            e += QPointF(0, stroke.widthF() / 2);
            s -= QPointF(4 * u, 0);
            if (r.TargetInTreeViewMode == 0) {
                // The tail takes its y from the head, so the arrow runs level into the row
                // whatever y the start position holds.
                DrawArrowLine(p, QPointF(s.x(), e.y()), e, stroke, 8, 0.5);
                p.drawRect(r.TargetBound);
            } else {
                const bool below = r.TargetInTreeViewMode == 2;
                const double y = below ? e.y() - 5 * u : e.y() + 3 * u;
                const double x = e.x() + 2 * u;
                p.drawLine(QPointF(s.x(), y), QPointF(x, y));
                DrawArrowLine(p, QPointF(x, y), QPointF(x, below ? y + 2 * u : y - 2 * u), stroke, 8, 0.5);
            }
            continue;
        }
        QFont font = p.font();
        font.setPointSizeF(11);
        font.setBold(false);
        font.setItalic(false);
        p.setFont(font);
        p.drawText(QRectF(s.x() + 30, s.y() - 12, 200, 20), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   r.InteractiveCmdText);
        // Shifted only after the text is placed, so the tail of the arrow moves right while the
        // caption stays put and the head keeps pointing at the middle of the target's top edge.
        s += QPointF(3 * u, 0);
        DrawArrowLine(p, s, e, stroke, 8, 0.5);
        p.drawRect(r.TargetBound);
    }
}

// Builds the caption for a target from all the source's entries, events and behaviours, not just
// from the hovered entry. A matching target adds up to three commands, so five commands give the
// first three joined by " , " and then "...". A null source gives empty text.
QString LinkTargetCommandSummary(const TWireComponent* ASource, const QString& ATargetID)
{
    QString text;
    if (!ASource)
        return text;
    TInteractiveEntries* entries = ASource->InteractiveEntries();
    for (const auto& entry : entries->FItems)
        for (const auto& event : entry->FData.FEventItems.Items)
            for (const auto& behaviour : event->FBehaviourItems)
                for (const auto& target : behaviour->FTargetItems) {
                    if (target->FTargetID != ATargetID)
                        continue;
                    const auto& cmds = target->FCommandItems.Items;
                    for (size_t i = 0; i < cmds.size() && i < 3; ++i) {
                        if (!text.isEmpty())
                            text += QStringLiteral(" , ");
                        text += FindInteractiveCommand(cmds[i]->FCmdName);
                    }
                    if (cmds.size() > 3)
                        text += QStringLiteral("...");
                    break; // only the first target of that ID in each behaviour
                }
    return text;
}

// ---- TWireLinkDragManager ----

TWireLinkDragManager::TWireLinkDragManager(QWidget* AMainForm) : QObject(AMainForm), FMainForm(AMainForm) {}

// Both overlays are children of the main form, so they would stay on it if the manager went first
// without deleting them.
TWireLinkDragManager::~TWireLinkDragManager()
{
    delete FLinkSniffer.data();
    delete FIndicatorLayer.data();
}

TWirePageWorker* TWireLinkDragManager::PageWorker() const
{
    return FPageWorker.data();
}

void TWireLinkDragManager::SetPageWorker(TWirePageWorker* AValue)
{
    FPageWorker = AValue;
}

void TWireLinkDragManager::SetOutline(TOutlineTreeView* AValue)
{
    FOutline = AValue;
}

// Null without a project manager or a display, or when the display's control is no TWireTreeView.
// Callers have to test the result before using it.
TWireTreeView* TWireLinkDragManager::PageTree() const
{
    IProjectDisplay* display = FProjectManager ? FProjectManager->Display() : nullptr;
    return display ? qobject_cast<TWireTreeView*>(display->GetControl()) : nullptr;
}

// Turns a widget's place into main form coordinates, the space in which the pointer, the curve and
// the target bounds are compared. A null widget gives an empty rectangle, which contains no point.
QRectF TWireLinkDragManager::WindowRectOf(const QWidget* AWidget) const
{
    if (!AWidget)
        return {};
    return QRectF(QRect(AWidget->mapTo(FMainForm, QPoint(0, 0)), AWidget->size()));
}

void TWireLinkDragManager::HookButtonBar(TWireComponent* ASelCom, const QList<TWireLinkDragButtonBar*>& ABars)
{
    FSelCom = ASelCom;
    for (TWireLinkDragButtonBar* bar : ABars)
        HookHandle(bar);
}

void TWireLinkDragManager::HookButtons(TWireComponent* ASelCom, const QList<TWireLinkDragButton*>& AButtons)
{
    FSelCom = ASelCom;
    for (TWireLinkDragButton* button : AButtons)
        HookHandle(button);
}

void TWireLinkDragManager::HookHandle(TLinkDragHandle* AHandle)
{
    // A handle hooked again (the inspector's list is hooked on every selection) is heard once.
    TLinkDragEvents* events = AHandle->DragEvents();
    // Qt recognises a duplicate connection only when the slot is a member function, so these slots
    // cannot become lambdas without being called once per hooking.
    connect(events, &TLinkDragEvents::Pressed, this, &TWireLinkDragManager::DragMouseDown, Qt::UniqueConnection);
    connect(events, &TLinkDragEvents::Moved, this, &TWireLinkDragManager::AnchorMove, Qt::UniqueConnection);
    connect(events, &TLinkDragEvents::Released, this, &TWireLinkDragManager::Release, Qt::UniqueConnection);
    connect(events, &TLinkDragEvents::Entered, this, &TWireLinkDragManager::BarEnter, Qt::UniqueConnection);
    connect(events, &TLinkDragEvents::Left, this, &TWireLinkDragManager::HideLinkTargetIndicator, Qt::UniqueConnection);
}

// Gives the pressed handle only while the object recorded with it at the press is still set. Read
// the handle through here and test for null, because the raw field alone does not tell whether the
// handle still exists.
TLinkDragHandle* TWireLinkDragManager::CurrentHandle() const
{
    return FCurrentHandleObject ? FCurrentLnkDragBtn : nullptr;
}

void TWireLinkDragManager::DragMouseDown(TLinkDragHandle* ABar, Qt::MouseButton AButton)
{
    if (!ABar || !ABar->Link())
        return;
    // A press with any button on a linked handle clears the markers. Starting a drag also needs
    // the left button and no drag still open, and a drag counts as open until its drop has
    // finished, including any question put to the user.
    HideLinkTargetIndicator();
    if (AButton != Qt::LeftButton || FIsDragging)
        return;
    FCurrentLnkDragBtn = ABar;
    FCurrentHandleObject = ABar->HandleObject();
    FBeforActiveItem = nullptr;
    // The pressed handle's own component replaces the one stored at hooking, so the drop changes
    // the component the drag began on.
    FSelCom = ABar->Com();
    // Drop only hides the overlay, so the one from the previous drag is still there and is deleted
    // before a new one takes its place.
    delete FLinkSniffer.data();
    FLinkSniffer = new TPageLinkSniffer(FMainForm);
    FLinkSniffer->setGeometry(FMainForm->rect());
    // Both tree modes are opened for the drag only; Drop closes them and clears the highlighted
    // row.
    if (TWireTreeView* tree = PageTree()) {
        tree->OpenSlideMode();
        tree->OpenMoveOverMode();
    }
    // Start and anchor coincide at first, so the curve has no length until the pointer moves.
    const QPointF start = ABar->WindowCenter();
    FLinkSniffer->SetStartPos(start);
    FLinkSniffer->SetAnchorPos(start);
    FLinkSniffer->show();
    FLinkSniffer->raise();
    // Set before the signal goes out, so that listeners of DragStarted already find the drag open,
    // in this field and in the runtime option.
    FIsDragging = true;
    TAppRuntimeOptions::SetProperties(kLinkDragingFlag, true);
    emit DragStarted();
}

// Reads the handle's centre again, so that the curve stays attached when the handle has moved
// within the window. It does nothing once the overlay or the handle is gone.
void TWireLinkDragManager::UpdateStartPos()
{
    if (FLinkSniffer && CurrentHandle())
        FLinkSniffer->SetStartPos(CurrentHandle()->WindowCenter());
}

// Builds the target afresh on each move, so nothing of the previous hit is carried over. The
// visible page tree is tested first, then the canvas, then the outline. The first area holding the
// pointer decides, even if it yields no target: over the tree, a handle that may not link to pages
// gets none.
void TWireLinkDragManager::AnchorMove(const QPointF& AWindowPos)
{
    if (!FIsDragging || !FLinkSniffer)
        return;
    FLinkSniffer->SetAnchorPos(AWindowPos);
    TLinkDragTarget target;
    IProjectDisplay* display = FProjectManager ? FProjectManager->Display() : nullptr;
    TLinkDragHandle* bar = CurrentHandle();
    TWireTreeView* tree = PageTree();
    bool onCanvas = false;
    if (display && bar) {
        if (FProjectPanelVisible && tree && tree->isVisible() && WindowRectOf(tree).contains(AWindowPos)) {
            if (bar->IsDragToPageAllowed) {
                const QPoint vp = tree->viewport()->mapFrom(FMainForm, AWindowPos.toPoint());
                TWireTreeViewItem* row = tree->ItemAtPoint(vp);
                if (!row) {
                    display->CloseZoomer();
                } else {
                    tree->SetMoveOverItem(row);
                    // The row under the pointer is highlighted in any case, but only one whose
                    // data source is a page becomes a target.
                    if (auto* page = dynamic_cast<TWirePage*>(row->DataSource())) {
                        target.Kind = TLinkDragTarget::TKind::PageRow;
                        // The page is kept by ID, not by pointer. Drop looks it up again, so a
                        // page that has gone from the document by then leaves the link unchanged.
                        target.PageID = page->ID();
                        const QRect r = tree->visualItemRect(row);
                        target.Bounds = QRectF(QRect(tree->viewport()->mapTo(FMainForm, r.topLeft()), r.size()));
                        display->DisplayThumbInZoomer(page, QRect());
                    }
                }
            }
        } else if (bar->IsDragToComAllowed && !dynamic_cast<IIncludePage*>(FSelCom.data())) {
            // Reached only if the handle may link to components and the source is no IIncludePage;
            // such a source can be dropped on page rows alone. The page thumbnail belongs to the
            // tree, so it is closed here.
            display->CloseZoomer();
            TWirePageWorkScrollArea* view = FPageWorker ? FPageWorker->ScrollArea() : nullptr;
            const QRectF client = view ? WindowRectOf(view->viewport()) : QRectF();
            TOutlineTreeView* outline = FOutline;
            if (view && client.contains(AWindowPos)) {
                const QPointF local = QPointF(view->viewport()->mapFrom(FMainForm, AWindowPos.toPoint()));
                TWireComponent* com = nullptr;
                FPageWorker->GetRootGroup()->FindTopInteractiveTargetCom(view->ViewToScene(local), com);
                // Called for a hit and for a miss alike, with null for a miss, so that the
                // followed component changes along with the pointer.
                FollowSniffedStackPanel(com);
                onCanvas = true;
                if (com) {
                    target.Kind = TLinkDragTarget::TKind::Component;
                    target.Com = com;
                    const QRectF scene = com->mapRectToScene(com->LocalRect());
                    // Both corners are converted, so the rectangle has the zoomed size. It is then
                    // moved by the viewport's origin and clipped to the viewport. With the
                    // viewport at (200,80), a rectangle at (-50,20) sized 200 by 100 moves to
                    // (150,100) and is cut to (200,100) sized 150 by 100.
                    const QRectF inView(view->SceneToView(scene.topLeft()), view->SceneToView(scene.bottomRight()));
                    target.Bounds = inView.translated(client.topLeft()).intersected(client);
                    if (auto* panel = dynamic_cast<TWireContentPanelBase*>(com)) {
                        // The rows keep their screen size at any zoom.
                        const QPointF corner = inView.topLeft() + client.topLeft();
                        const int n = panel->Count();
                        // The corner comes from the rectangle before clipping, so the rows keep
                        // their place on a panel that is partly scrolled out of view. Hits are
                        // tested on the full-width rows, while the overlay gets the rows meant for
                        // painting.
                        target.SubIndex = ContentPanelRowAt(ContentPanelDropRows(corner, inView.width(), n, false),
                                                            AWindowPos);
                        target.SubRects = ContentPanelDropRows(corner, inView.width(), n, true);
                        for (int k = 0; k < n; ++k)
                            target.SubTitles << panel->Items()[k]->Alias();
                    } else if (auto* stack = qobject_cast<TWireStackPanel*>(com)) {
                        // The squares keep their screen size at any zoom, like the rows above.
                        const QPointF corner = inView.topLeft() + client.topLeft();
                        target.SubSquares = true;
                        for (const QRectF& r : stack->ChildLaySniffRects())
                            target.SubRects << r.translated(corner);
                        // Ends at the first square hit, because a found index is no longer
                        // negative.
                        for (int i = 0; i < target.SubRects.size() && target.SubIndex < 0; ++i)
                            if (target.SubRects[i].contains(AWindowPos))
                                target.SubIndex = i;
                        // On a square the stack panel previews that item; between the squares, but
                        // still on the panel, a running preview is stopped.
                        if (target.SubIndex >= 0)
                            stack->PreviewWithLinkDrag(target.SubIndex);
                        else if (stack->IsSniffing())
                            stack->StopPreviewWithLinkDrag();
                    }
                }
            } else if (outline && outline->isVisible() && WindowRectOf(outline->Tree()).contains(AWindowPos)) {
                QTreeWidget* t = outline->Tree();
                const QPoint vp = t->viewport()->mapFrom(FMainForm, AWindowPos.toPoint());
                // An outline row without a component gives no target. Bounds are mapped from the
                // tree's viewport, since item rectangles are relative to it.
                if (QTreeWidgetItem* item = t->itemAt(vp))
                    if (TWireComponent* com = outline->ComOf(item)) {
                        target.Kind = TLinkDragTarget::TKind::OutlineItem;
                        target.Com = com;
                        const QRect r = t->visualItemRect(item);
                        target.Bounds = QRectF(QRect(t->viewport()->mapTo(FMainForm, r.topLeft()), r.size()));
                    }
            }
        }
    }
    // Off the canvas nothing is being followed. Without the flag this call would undo at once what
    // the canvas branch has just set up.
    if (!onCanvas)
        FollowSniffedStackPanel(nullptr);
    // A plain field that asks for no repaint itself; SetActiveItem does that for both.
    FLinkSniffer->ActiveEnabled = !target.IsNone();
    FLinkSniffer->SetActiveItem(target);
}

// Ends the drag at most once per queued drop: further releases are ignored while one is waiting.
// If the pointer was released away from the last position seen, the target is worked out again for
// the release point.
void TWireLinkDragManager::Release(const QPointF& AWindowPos)
{
    if (!FIsDragging || FDropPending)
        return;
    if (FLinkSniffer && FLinkSniffer->AnchorPos() != AWindowPos)
        AnchorMove(AWindowPos);
    // The drop may ask the user: it runs once the view's release handler is done.
    FDropPending = true;
    // With this as the context object, Qt discards the call if the manager is destroyed before it
    // runs.
    QTimer::singleShot(0, this, [this] { Drop(); });
}

// Carries out the drop on the target found last. Errors are caught and logged so that the closing
// steps still run; otherwise FIsDragging would stay set and DragMouseDown would refuse any new
// drag.
void TWireLinkDragManager::Drop()
{
    FDropPending = false;
    try {
        if (TWireTreeView* tree = PageTree()) {
            tree->CloseSlideMode();
            tree->CloseMoveOverMode();
            tree->SetMoveOverItem(nullptr);
        }
        if (IProjectDisplay* display = FProjectManager ? FProjectManager->Display() : nullptr)
            display->CloseZoomer();
        // Taken as a copy, so that a later change of the overlay's item does not alter the drop in
        // progress.
        const TLinkDragTarget target = FLinkSniffer ? FLinkSniffer->ActiveItem() : TLinkDragTarget();
        switch (target.Kind) {
        case TLinkDragTarget::TKind::Component:
            // The stack panel shows its own item again before the user is asked anything.
            FollowSniffedStackPanel(nullptr);
            // Content and stack panels take a link to one of their items: nothing without one named.
            if (target.Com && (!IsItemPanel(target.Com) || target.SubIndex >= 0))
                SelectInteractiveTarget(target.Com, target.SubIndex);
            break;
        case TLinkDragTarget::TKind::PageRow: {
            TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
            if (TWirePage* page = doc ? doc->FindPageByID(target.PageID) : nullptr; page && CurrentHandle())
                UpdateComLink(page->ID(), page->Title());
            break;
        }
        case TLinkDragTarget::TKind::OutlineItem:
            // From the outline a content or stack panel's first item is meant.
            if (target.Com)
                SelectInteractiveTarget(target.Com, 0);
            break;
        case TLinkDragTarget::TKind::None:
            // The notice for a drop on nothing appears only while the option is set, and the value
            // of again is stored as the option for the next time.
            if (TWorkerData* options = GetAppOption()->GetWorker(); options->IsDisplayBadLinkFrm) {
                bool again = true;
                TAlert::PromptAgain(TDialogButtonTypes(BtOk), MessageTexts[msgLinkNoTargetPage], again,
                                    MessageTexts[msgSetInteractionLinkHelper],
                                    WireAddress(TWireAddress::HelpBase) + QStringLiteral("/link-point"));
                options->IsDisplayBadLinkFrm = again;
            }
            break;
        }
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TWireLinkDragManager.Drop ") + QString::fromUtf8(e.what()));
    } catch (...) {
        TLogger::GetInstance()->Error(QStringLiteral("TWireLinkDragManager.Drop failed."));
    }
    // Covers the other target kinds and a drop cut short by an exception. After a component drop
    // nothing is followed any more and the call returns at once.
    FollowSniffedStackPanel(nullptr);
    // Cleared before DragEnded, so a listener may start from a closed drag; the runtime option,
    // however, is still true during that signal.
    FIsDragging = false;
    emit DragEnded();
    if (FLinkSniffer) {
        FLinkSniffer->SetActiveItem(TLinkDragTarget());
        FLinkSniffer->hide();
    }
    TAppRuntimeOptions::SetProperties(kLinkDragingFlag, false);
}

void TWireLinkDragManager::UpdateComLink(const QString& ANewTargetID, const QString& ANewTargetTitle)
{
    TWireComponent* source = FSelCom;
    TLinkDragHandle* handle = CurrentHandle();
    TWireLink* link = handle ? handle->Link() : nullptr;
    if (!source || !link)
        return;
    auto undo = std::make_shared<TUndoValueImpl>(QStringLiteral("LinkContent"));
    // The old link list has to be read before the link is touched. The new one is read in the
    // notification, after the children have been given the link, so it includes what they hand
    // back.
    undo->AddValue(source->GetLinkListXMLStr());
    link->SetTargetPageID(ANewTargetID);
    link->FTitle = ANewTargetTitle;
    // A kind that shows one child at a time hands the link on to the child shown (and may
    // hand a link to its own page back).
    if (auto* stack = dynamic_cast<IStackCom*>(source))
        stack->SetLinktoChildren(link);
    // The listener gets the state before the change in undo and the state after it as the last
    // argument. An empty target ID is reported through a flag of its own.
    if (OnLinkPropertyChange)
        OnLinkPropertyChange({source}, QStringLiteral("LinkContent"), true, undo, ANewTargetID.isEmpty(),
                             handle->Index(), source->GetLinkListXMLStr());
}

void TWireLinkDragManager::SelectInteractiveTarget(TWireComponent* ATarget, int ASubIndex)
{
    TInteractiveEntry* entry = CurrentHandle() ? CurrentHandle()->Entry() : nullptr;
    // Does nothing unless the handle has an entry, a listener is set and the target's ID is found
    // under the current page's root group. The last test also rejects a component that is not on
    // the page being edited.
    if (!entry || !ATarget || !FPageWorker || !OnInteractiveTargetSelect
        || !FPageWorker->GetRootGroup()->GetComByID(ATarget->ID(), true))
        return;
    // Item panels pass a zero-based index, so a drop on the square painted as 3 passes 2. Other
    // targets pass an empty parameter name and an empty string.
    if (IsItemPanel(ATarget))
        // The stored parameter name keeps its historical spelling.
        OnInteractiveTargetSelect(FSelCom, entry, ATarget->ID(), QStringLiteral("SelecedIndex"),
                                  QVariant(qint32(ASubIndex)));
    else
        OnInteractiveTargetSelect(FSelCom, entry, ATarget->ID(), QString(), QVariant(QString()));
}

// Has to name the same kinds for which AnchorMove fills in item rectangles: on the canvas Drop
// refuses an item panel without an index, so a kind added only here could never be dropped on.
bool TWireLinkDragManager::IsItemPanel(const TWireComponent* ACom)
{
    return dynamic_cast<const TWireContentPanelBase*>(ACom) || qobject_cast<const TWireStackPanel*>(ACom);
}

void TWireLinkDragManager::FollowSniffedStackPanel(TWireComponent* AFound)
{
    // Finding the same component again changes nothing, so a stack panel's begin call is made when
    // it is entered and not on each move across it.
    if (AFound == FBeforActiveItem)
        return;
    auto* before = qobject_cast<TWireStackPanel*>(FBeforActiveItem.data());
    // A component inside the stack panel keeps the panel's sniffing going.
    if (before && (!AFound || !before->isAncestorOf(AFound)))
        before->EndWhenSnifferLinkTarget();
    FBeforActiveItem = AFound;
    if (auto* stack = qobject_cast<TWireStackPanel*>(AFound))
        stack->BeginWhenSnifferLinkTarget();
}

void TWireLinkDragManager::BarEnter(TLinkDragHandle* ABar)
{
    if (!FPageWorker || FIsDragging || !ABar || !ABar->Link() || !ABar->Entry())
        return;
    try {
        TTriggerRecord trigger;
        trigger.Link = ABar->Link();
        trigger.Entry = ABar->Entry();
        // The source is the active group's selected item, not the handle's own component. With no
        // active group it is null, no records are collected and the layer hides.
        TWireGroup* active = FPageWorker->GetActiveGroup();
        ShowLinkTargetIndicator(active ? active->GetSelOneItem() : nullptr, trigger, ABar->IsDragToPageAllowed,
                                ABar->IsDragToComAllowed);
    } catch (...) {
        // A marker is only a hint: nothing of it may break the hover.
        LogHandledException(QStringLiteral("TWireLinkDragManager.BarEnter"));
    }
}

// Closes the page thumbnail as well, since showing a page marker opens it. Runs when the pointer
// leaves a handle and at a press.
void TWireLinkDragManager::HideLinkTargetIndicator()
{
    if (IProjectDisplay* display = FProjectManager ? FProjectManager->Display() : nullptr)
        display->CloseZoomer();
    if (FIndicatorLayer)
        FIndicatorLayer->HideAll();
}

// Collects the marker of the link's page and those of the entry's target components in one list
// and hands it over at the end. The list replaces the old one even when empty, so markers from the
// previous hover do not remain.
void TWireLinkDragManager::ShowLinkTargetIndicator(TWireComponent* ASourceCom, const TTriggerRecord& ATrigger,
                                                   bool AIsShowPageTarget, bool AIsShowComTarget)
{
    IProjectDisplay* display = FProjectManager ? FProjectManager->Display() : nullptr;
    if (!FPageWorker || !display)
        return;
    if (!GetAppOption()->GetWorker()->IsShowComInteractiveTargetFlag) {
        HideLinkTargetIndicator();
        return;
    }
    if (auto* group = qobject_cast<TWireGroup*>(ASourceCom); group && group->IsEditing())
        return;
    if (!FIndicatorLayer)
        FIndicatorLayer = new TWireLinkTargetIndicatorLayer(FMainForm);
    QList<TLinkTargetIndicatorRec> records;
    TWireTreeView* tree = PageTree();
    const QRectF treeRect = WindowRectOf(tree);
    const QPointF S = treeRect.topLeft();
    TWireAbstractDocument* doc = FProjectManager->GetDocument();
    // Where the link's page lies in the page tree.
    if (ASourceCom && ATrigger.Link && AIsShowPageTarget && GetAppOption()->IsLeftPanelVisible && tree && doc) {
        TWirePage* page = doc->FindPageByID(ATrigger.Link->TargetPageID());
        TWireTreeViewItem* row = page ? tree->FindTreeViewItem(page) : nullptr;
        // A page without a row in the tree, or whose row has no parent item, gets no marker.
        if (row && row->ParentItem()) {
            TWireTreeViewItem* shown = row;
            while (shown->ParentItem() && !shown->ParentItem()->isExpanded())
                shown = shown->ParentItem();
            const int mode = int(tree->IsItemInVisualAreaDetail(row));
            const QRect r = tree->visualItemRect(shown);
            const QRectF rowRect(QRect(tree->viewport()->mapTo(FMainForm, r.topLeft()), r.size()));
            TLinkTargetIndicatorRec rec;
            rec.TargetIsPage = true;
            rec.TargetInTreeViewMode = mode;
            // For a page the painter uses only the x of this point, to begin the arrow left of the
            // tree.
            rec.LineStartPos = S;
            // Mode 0 aims at the middle of the row's left edge: a row at y 100 with a height of 24
            // gives 112. Modes 1 and 2 aim at the tree's top left and bottom left corner, from
            // which the painter sets off its short arrow.
            rec.LineEndPos = mode == 0   ? QPointF(rowRect.left(), rowRect.top() + rowRect.height() / 2)
                           : mode == 1 ? treeRect.topLeft()
                                       : treeRect.bottomLeft();
            rec.TargetBound = rowRect;
            TWirePageWorkScrollArea* view = FPageWorker->ScrollArea();
            const QRectF sceneRect = ASourceCom->mapRectToScene(ASourceCom->LocalRect());
            const QPointF tl = view->viewport()->mapTo(FMainForm, view->SceneToView(sceneRect.topLeft()));
            display->DisplayThumbInZoomer(page, QRectF(tl, sceneRect.size()).toRect());
            records << rec;
        }
    }
    // The components the entry's interactions act on.
    TWirePageWorkScrollArea* view = FPageWorker->ScrollArea();
    if (ATrigger.Entry && AIsShowComTarget && view) {
        const QRectF visible = WindowRectOf(view->viewport());
        const auto toWindow = [&](TWireComponent* ACom, const QPointF& ALocal) {
            return view->viewport()->mapTo(FMainForm, view->SceneToView(ACom->mapToScene(ALocal)));
        };
        for (const auto& event : ATrigger.Entry->FData.FEventItems.Items) {
            // Only the first behaviour of an event is marked, and front() on an empty list would
            // be undefined.
            if (event->FBehaviourItems.empty())
                continue;
            for (const auto& target : event->FBehaviourItems.front()->FTargetItems) {
                TWireComponent* com = FPageWorker->GetRootGroup()->GetComByID(target->FTargetID, true);
                if (!com || !ASourceCom)
                    continue;
                TLinkTargetIndicatorRec rec;
                rec.InteractiveCmdText = LinkTargetCommandSummary(ASourceCom, com->ID());
                // Rounded to a whole unit; in the default rounding mode a half goes to the even
                // neighbour, so a width of 101 gives 50 and 103 gives 52. The line starts 30 units
                // above the component in its own coordinates, so its length on screen follows the
                // zoom.
                const double mid = std::nearbyint(com->Width() / 2);
                rec.LineStartPos = toWindow(com, QPointF(mid, -30));
                rec.LineEndPos = toWindow(com, QPointF(mid, 0));
                // Width and Height are unscaled, so the size is multiplied by the scale: 100 by 40
                // at 1.5 becomes 150 by 60.
                const QRectF bound(toWindow(com, QPointF(0, 0)),
                                   QSizeF(com->Width(), com->Height()) * FPageWorker->ScaleValue());
                rec.TargetBound = bound;
                // A component scrolled out of view keeps its record but is not painted. One partly
                // in view is drawn with its full rectangle, as the layer does not clip to the
                // viewport.
                rec.Visible = visible.contains(bound) || visible.intersects(bound);
                records << rec;
            }
        }
    }
    FIndicatorLayer->SetIndicators(records);
}
