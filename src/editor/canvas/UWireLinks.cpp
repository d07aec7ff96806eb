/*
 * Draws, places and drives the small handles from which a component's link is dragged to its
 * target, and shows a thumbnail of a target page. A handle exists as a scene item and as a widget;
 * both keep a component and a link index, share hover state and painting, and report through the
 * same drag events. Pointer positions go out in window coordinates, provided the scene item has a
 * view, so a listener can treat both kinds alike. Placing the bar is plain arithmetic on its
 * input; per-component exceptions come from a registered provider, with default rules until there
 * is one.
 */
#include "editor/canvas/UWireLinks.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWirePages.h"
#include "components/model/UWireComBase.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

namespace {
constexpr QRgb kLinkRed = 0xFFFE4066;
constexpr QRgb kHoverCyan = 0xFF41C7D6;
// Colours here are ARGB, so this is black at alpha 96 of 255 and the page shows through an idle
// handle.
constexpr QRgb kIdleFill = 0x60000000;
constexpr double kButtonSide = 11;

TLinkBarRulesProvider& RulesProvider()
{
    // Created on first use, so registering a provider during another source file's static
    // initialisation does not depend on the order of the two.
    static TLinkBarRulesProvider provider;
    return provider;
}

// In the default rounding mode halves go to the even neighbour: 4.5 gives 4, 5.5 gives 6.
double Round(double AValue)
{
    return std::nearbyint(AValue);
}
} // namespace

void PaintLinkDragButton(QPainter& APainter, const QRectF& ABounds, const TWireLink* ALink,
                         const TInteractiveEntry* AEntry, bool AHovered)
{
    if (!ALink)
        return;
    const QColor stroke = QColor::fromRgba(ALink->IsValidLink() ? kLinkRed : 0xFF000000);
    // Centres the box on a whole-number offset. In a handle 20 wide, (20 - 11) / 2 = 4.5 rounds to
    // 4, leaving 4 on the left and 5 on the right.
    QRectF r(ABounds.left() + Round((ABounds.width() - kButtonSide) / 2),
             ABounds.top() + Round((ABounds.height() - kButtonSide) / 2), kButtonSide, kButtonSide);
    if (!AHovered)
        r.adjust(1, 1, -1, -1);
    // A valid entry outranks hovering, so such a handle stays red under the pointer and shows the
    // hover by its size alone: 11 across instead of 9.
    const QColor fill = QColor::fromRgba(AEntry && AEntry->IsValidEntry() ? kLinkRed
                                         : AHovered                       ? kHoverCyan
                                                                          : kIdleFill);
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing);
    const QPen outer(stroke, 1);
    const QPen inner(Qt::white, 1);
    if (ALink->FLinkType == TWireLinkType::ltIncludePage) {
        // A pen of width 1 straddles its path, so the half-unit inset puts the outer line exactly
        // on the first pixel row. The white line is drawn second and covers the inner half of it.
        r.adjust(0.5, 0.5, -0.5, -0.5);
        APainter.setPen(outer);
        APainter.setBrush(Qt::NoBrush);
        APainter.drawRect(r);
        r.adjust(0.5, 0.5, -0.5, -0.5);
        APainter.setPen(inner);
        APainter.drawRect(r);
        r.adjust(1, 1, -1, -1);
        APainter.fillRect(r, fill);
    } else {
        APainter.setBrush(Qt::NoBrush);
        APainter.setPen(outer);
        APainter.drawEllipse(r);
        r.adjust(1, 1, -1, -1);
        APainter.setPen(inner);
        APainter.drawEllipse(r);
        r.adjust(1, 1, -1, -1);
        APainter.setPen(Qt::NoPen);
        APainter.setBrush(fill);
        APainter.drawEllipse(r);
    }
    APainter.restore();
}

void RegisterLinkBarRulesProvider(TLinkBarRulesProvider AProvider)
{
    RulesProvider() = std::move(AProvider);
}

TLinkBarComRules LinkBarRulesOf(const TWireComponent* ACom)
{
    return ACom && RulesProvider() ? RulesProvider()(ACom) : TLinkBarComRules();
}

// Works in two scales. ScrollClient, ComAbsolutePos and the bar's size are in view pixels, while
// Area, ComSize and the resulting position are in the component's own units. Pixel lengths are
// therefore divided by the zoom for the position, and component lengths multiplied by it for the
// room tests.
TLinkBarPlacement PlaceLinkBar(const TLinkBarPlaceInput& AIn)
{
    const double z = AIn.Zoom > 0 ? AIn.Zoom : 1;
    const QRectF& A = AIn.Area;
    const QRectF& R = AIn.ScrollClient;
    const QPointF& P = AIn.ComAbsolutePos;
    const double bw = AIn.BarWidth, bh = AIn.BarHeight;
    const bool oneLink = AIn.LinkCount == 1;
    TLinkBarPlacement out;
    out.IsVertLayout = AIn.RowFlag;
    // A row of areas, or a single link, puts the bar above or below unless an assist toolbar is
    // there; a top action bar forces that choice whatever the other flags say. Everything else
    // goes to the side.
    const bool aboveOrBelow =
        ((AIn.RowFlag || oneLink) && !AIn.Rules.HasAssistToolbar) || AIn.Rules.IsTopActionBar;
    double x = 0, y = 0;
    bool left = false, below = false;
    if (aboveOrBelow) {
        // The bar needs its height plus a gap of 2 pixels above the component. With the client top
        // at 0, the component at y 15 and a bar 20 high, 0 > -7 holds, so it flips below unless
        // InvalidOverTop keeps it above.
        const bool noRoomAbove = R.top() > P.y() - 2 - bh;
        below = noRoomAbove && !AIn.Rules.InvalidOverTop;
        y = below ? AIn.ComSize.height() + 2 / z : A.top() - (bh + 2) / z;
        x = oneLink ? A.right() - (bw + 4) / z : A.left() + (A.width() - bw / z) / 2;
    } else {
        // Example at zoom 2: client right 800, component 100 wide at x 50, bar 40 wide. 800 < 200
        // + 50 + 6 + 40 = 296 is false, so the bar stays on the right, at x = 100 + 6 / 2 = 103
        // when the area ends at 100.
        const bool noRoomRight = R.right() < z * AIn.ComSize.width() + P.x() + 6 + bw;
        left = noRoomRight && !AIn.Rules.InvalidOverRight;
        x = left ? -(bw + 6) / z : A.right() + 6 / z;
        y = oneLink ? A.top() : A.top() + (A.height() - bh / z) / 2;
    }
    out.Pos = QPointF(Round(x), Round(y));
    const QRectF bar(out.Pos, QSizeF(bw, bh));
    const double W = AIn.ComSize.width(), H = AIn.ComSize.height();
    // The order matters: an all-zero area hides the bar even for one link, and one link then skips
    // the fit tests that several links must pass.
    if (A.left() == 0 && A.top() == 0 && A.width() == 0 && A.height() == 0)
        out.IsCanShow = false;
    else if (oneLink)
        out.IsCanShow = true;
    else if (left)
        out.IsCanShow = bar.bottom() <= H;
    else if (below)
        out.IsCanShow = bar.right() <= W;
    else
        out.IsCanShow = bar.bottom() <= H && A.right() <= W;
    return out;
}

// Tells whether two or more link areas share exactly the same top; no tolerance is applied. No
// links, a single link and a combo box all give false.
bool LinkAreasInOneRow(const TWireComponent* ACom, bool AIsComboBox)
{
    const TWireLinks* links = ACom ? ACom->Links() : nullptr;
    if (!links || links->Count() == 1 || AIsComboBox || links->Count() == 0)
        return false;
    const double top = links->Item(0)->FArea.Coords().top();
    for (int i = 1; i < links->Count(); ++i)
        if (links->Item(i)->FArea.Coords().top() != top)
            return false;
    return true;
}

// ---- TLinkDragHandle ----

TLinkDragHandle::TLinkDragHandle(TWireComponent* ACom, int AIndex) : FCom(ACom), FIndex(AIndex) {}

TWireComponent* TLinkDragHandle::Com() const
{
    return static_cast<TWireComponent*>(FCom.data());
}

// Looks the link up by index on each call instead of keeping a pointer, so a vanished component or
// a shortened list gives null. After a reorder the handle stands for whichever link now has that
// index.
TWireLink* TLinkDragHandle::Link() const
{
    TWireComponent* com = Com();
    if (!com)
        return nullptr;
    TWireLinks* links = com->Links();
    return FIndex >= 0 && FIndex < links->Count() ? links->Item(FIndex) : nullptr;
}

// Uses the same index as Link, so the entries must stay in step with the links for the two to
// belong together.
TInteractiveEntry* TLinkDragHandle::Entry() const
{
    TWireComponent* com = Com();
    if (!com)
        return nullptr;
    TInteractiveEntries* entries = com->InteractiveEntries();
    return FIndex >= 0 && FIndex < int(entries->FItems.size()) ? entries->FItems[size_t(FIndex)].get() : nullptr;
}

// Signals only real changes, and sets the state before emitting, so a slot that asks the handle
// sees the new value.
void TLinkDragHandle::SetHovered(bool AValue)
{
    if (FIsHovered == AValue)
        return;
    FIsHovered = AValue;
    RepaintHandle();
    if (FIsHovered)
        emit FDragEvents.Entered(this);
    else
        emit FDragEvents.Left(this);
}

// ---- TWireLinkDragButtonBar ----

TWireLinkDragButtonBar::TWireLinkDragButtonBar(TWireComponent* ACom, int AIndex, QGraphicsItem* AParent)
    : QGraphicsObject(AParent), TLinkDragHandle(ACom, AIndex)
{
    // Qt's own mouse and hover delivery is switched off; presses, moves and releases arrive
    // through the InputMouse methods, and hovering through SetHovered.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setToolTip(MessageTexts[msgInteractionDragHereSetTarget]);
}

bool TWireLinkDragButtonBar::HitScene(const QPointF& AScenePos) const
{
    return isVisible() && (!parentItem() || parentItem()->isVisible()) && sceneBoundingRect().contains(AScenePos);
}

// Takes viewport coordinates of the scene's first view. Without a view the position is returned
// unchanged.
QPointF TWireLinkDragButtonBar::ViewToWindow(const QPointF& AViewPos) const
{
    QGraphicsView* view = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
    if (!view)
        return AViewPos;
    return view->viewport()->mapTo(view->window(), AViewPos);
}

QPointF TWireLinkDragButtonBar::WindowCenter() const
{
    QGraphicsView* view = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
    if (!view)
        return sceneBoundingRect().center();
    return ViewToWindow(QPointF(view->mapFromScene(sceneBoundingRect().center())));
}

QRectF TWireLinkDragButtonBar::boundingRect() const
{
    return QRectF(0, 0, kSize, kSize);
}

void TWireLinkDragButtonBar::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    PaintLinkDragButton(*APainter, boundingRect(), Link(), Entry(), IsHovered());
}

void TWireLinkDragButtonBar::InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos)
{
    emit DragEvents()->Pressed(this, AButton, AShift, ViewToWindow(APos.View));
}

void TWireLinkDragButtonBar::InputMouseMove(TShiftState, const TInputPoint& APos)
{
    emit DragEvents()->Moved(ViewToWindow(APos.View));
}

void TWireLinkDragButtonBar::InputMouseUp(Qt::MouseButton, TShiftState, const TInputPoint& APos)
{
    emit DragEvents()->Released(ViewToWindow(APos.View));
}

// ---- TWireLinkDragButton ----

TWireLinkDragButton::TWireLinkDragButton(TWireComponent* ACom, int AIndex, QWidget* AParent)
    : QWidget(AParent), TLinkDragHandle(ACom, AIndex)
{
    setObjectName(QStringLiteral("LinkDragButton"));
    setFixedWidth(20);
    setToolTip(MessageTexts[msgInteractionDragHereSetTarget]);
}

QPointF TWireLinkDragButton::ToWindow(const QPointF& ALocal) const
{
    // Maps only the origin in whole pixels and adds the local point afterwards, which keeps its
    // fraction: origin (100, 40) and local (3.5, 2) give (103.5, 42).
    return QPointF(mapTo(window(), QPoint(0, 0))) + ALocal;
}

QPointF TWireLinkDragButton::WindowCenter() const
{
    return ToWindow(QRectF(rect()).center());
}

void TWireLinkDragButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    PaintLinkDragButton(p, QRectF(rect()), Link(), Entry(), IsHovered());
}

void TWireLinkDragButton::mousePressEvent(QMouseEvent* AEvent)
{
    // Accepting keeps the press from travelling on to the parent widget.
    AEvent->accept();
    emit DragEvents()->Pressed(this, AEvent->button(), ShiftStateOf(AEvent->modifiers(), AEvent->buttons()),
                               ToWindow(AEvent->position()));
}

void TWireLinkDragButton::mouseMoveEvent(QMouseEvent* AEvent)
{
    // The handle has the pointer while its button is down, wherever it goes.
    if (AEvent->buttons() != Qt::NoButton)
        emit DragEvents()->Moved(ToWindow(AEvent->position()));
}

void TWireLinkDragButton::mouseReleaseEvent(QMouseEvent* AEvent)
{
    emit DragEvents()->Released(ToWindow(AEvent->position()));
}

void TWireLinkDragButton::enterEvent(QEnterEvent*)
{
    SetHovered(true);
}

void TWireLinkDragButton::leaveEvent(QEvent*)
{
    SetHovered(false);
}

// ---- TWireLinkTargetPageThumbPanel ----

TWireLinkTargetPageThumbPanel::TWireLinkTargetPageThumbPanel(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("LinkTargetPageThumbPanel"));
    resize(220, 220);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    FLabel = new QLabel(this);
    FLabel->setFixedHeight(34);
    FLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FLabel->setWordWrap(true);
    FThumbImage = new QLabel(this);
    FThumbImage->setAlignment(Qt::AlignCenter);
    FThumbImage->setMinimumSize(1, 1);
    // The label ignores its pixmap's size, so a large thumbnail cannot push the layout or the
    // panel wider.
    FThumbImage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(FLabel);
    layout->addWidget(FThumbImage, 1);
    hide();
}

void TWireLinkTargetPageThumbPanel::ShowThumb(TWirePage* ATargetPage, const QPointF& APos)
{
    // A null page only forgets the remembered ID; the panel's visibility and contents are not
    // touched.
    if (!ATargetPage) {
        FTargetPageID.clear();
        return;
    }
    FTargetPageID = ATargetPage->ID();
    const QImage& thumb = ATargetPage->Thumb();
    // Must match the constructor's layout: 220 less two margins of 10 gives 200, and the title's
    // 34 plus the spacing of 10 leaves 156 in height. A 400 by 300 thumbnail becomes 200 by 150.
    const QSize room(200, 200 - 34 - 10);
    FThumbImage->setPixmap(thumb.isNull() ? QPixmap()
                                          : QPixmap::fromImage(thumb.scaled(room, Qt::KeepAspectRatio,
                                                                            Qt::SmoothTransformation)));
    FLabel->setText(ATargetPage->Title());
    move(APos.toPoint());
    show();
    raise();
}

void TWireLinkTargetPageThumbPanel::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // A release outside the panel does nothing, so a press can be cancelled by dragging away. The
    // request carries the stored ID, so the page object need not still exist.
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()))
        emit SkipRequested(QString(), FTargetPageID);
}

void TWireLinkTargetPageThumbPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}
