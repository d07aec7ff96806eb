/*
 * Three separate layers for the previewed page. The remark note measures its text, sizes and
 * places itself, then paints. The select layer turns press, move and release into a marquee, marks
 * the text components it meets and hands the final rectangle to its listeners. The comment layer
 * takes over components as their parent item and records their hit test state, so each AppendCom
 * needs a later RemoveCom to restore both.
 */
#include "editor/preview/UPreviewLayers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Libs/KvLib/UKvGraphics.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
constexpr double kWrapWidth = 370;
// Measure adds 40 to the text height, so text at this limit gives exactly the 400 at which the
// note's height is capped.
constexpr double kMaxTextHeight = 360;
constexpr double kLastRowHeight = 24;

QFont NoteFont()
{
    QFont f;
    f.setPixelSize(12);
    return f;
}
} // namespace

// ---- the remark note ----

TRemarkLayer::TRemarkLayer(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("RemarkLayer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

QSizeF TRemarkLayer::Measure(const QString& AText, bool* ACut)
{
    const QFont font = NoteFont();
    const QSizeF wrapped = MeasureWrappedText(font, AText, kWrapWidth);
    const bool cut = wrapped.height() > kMaxTextHeight;
    if (ACut)
        *ACut = cut;
    const double single = std::nearbyint(double(TextWidthWithPadding(font, AText)));
    // The extra size covers the 20 left free at the left and top and the inset of 10 around the
    // text. Text measured at 370 by 500 gives a note of 420 by 400 and counts as cut.
    return QSizeF(std::min(single, wrapped.width()) + 50, std::min(wrapped.height() + 40, 400.0));
}

void TRemarkLayer::ShowLayer(const QString& AText, double AX, double AY)
{
    FText = AText;
    bool cut = false;
    const QSizeF size = Measure(AText, &cut);
    FLastRowText = cut ? QStringLiteral("...") : QString();
    // Resized before the placing below, which reads width() and height().
    resize(size.toSize());
    if (QWidget* p = parentWidget()) {
        // In a parent 800 wide, a note 150 wide at 700 would end at 850, so it moves to 550 and
        // ends at the point instead.
        if (AX + width() > p->width())
            AX -= width();
        if (AY + height() > p->height())
            AY -= height();
    }
    move(int(std::trunc(AX)), int(std::trunc(AY)));
    show();
    raise();
    update();
}

void TRemarkLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 20 at the left and top stays unpainted, which sets the box off from the pointer. The
    // half pixels put the one pixel outline on pixel centres.
    const QRectF box = QRectF(rect()).adjusted(20, 20, 0, 0).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setOpacity(0.9);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor::fromRgba(0xFFFACF4E));
    p.drawRoundedRect(box, 3, 3);
    p.setOpacity(1);
    QRectF text = box.adjusted(10, 10, -10, -10);
    if (!FLastRowText.isEmpty())
        text.setHeight(text.height() - kLastRowHeight);
    p.setFont(NoteFont());
    p.setPen(Qt::black);
    p.setClipRect(text);
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FText);
    // The clip must go before the dots are drawn, since their row lies just below the clipped
    // text.
    p.setClipping(false);
    if (!FLastRowText.isEmpty())
        p.drawText(QRectF(text.left(), text.bottom(), text.width(), kLastRowHeight), Qt::AlignLeft | Qt::AlignTop,
                   FLastRowText);
}

// ---- the copy marquee ----

TSelectLayer::TSelectLayer(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("SelectLayer"));
    setCursor(Qt::CrossCursor);
    hide();
}

QRectF TSelectLayer::Marquee(const QPointF& AAnchor, const QPointF& APoint)
{
    return QRectF(QPointF(std::min(AAnchor.x(), APoint.x()), std::min(AAnchor.y(), APoint.y())),
                  QPointF(std::max(AAnchor.x(), APoint.x()), std::max(AAnchor.y(), APoint.y())));
}

void TSelectLayer::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return;
    FSelComRects.clear();
    FSelAnchorPoint = AEvent->position();
    FSelRect = QRectF(FSelAnchorPoint, FSelAnchorPoint);
    FIsSelecting = true;
    update();
}

void TSelectLayer::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (!FIsSelecting)
        return;
    FSelRect = Marquee(FSelAnchorPoint, AEvent->position());
    RefillHighlights();
    update();
}

// The release of any button ends the selection. The flag falls before the signal, so listeners
// find IsSelecting false, and a press without a move reports a marquee of zero size.
void TSelectLayer::mouseReleaseEvent(QMouseEvent*)
{
    if (FIsSelecting) {
        FIsSelecting = false;
        update();
        emit AreaSelected(FSelRect);
    }
    // The layer goes after every release.
    hide();
}

// Rebuilds the list on each move from the page's current components, going down into nested
// groups. The rectangles are in layer coordinates, like the marquee they are tested against.
void TSelectLayer::RefillHighlights()
{
    FSelComRects.clear();
    if (!FPageWorker || !FPageWorker->ScrollArea())
        return;
    TWirePageWorkScrollArea* area = FPageWorker->ScrollArea();
    std::function<void(TWireGroup*)> walk = [&](TWireGroup* AGroup) {
        for (TWireComponent* c : AGroup->Items()) {
            if (auto* t = qobject_cast<TWireTextComponent*>(c); t && !t->GetText().isEmpty()) {
                const QRectF scene = c->mapRectToScene(QRectF(0, 0, c->Width(), c->Height()));
                // The page lies in another widget, so each corner goes from scene to view, then to
                // global and back into this layer. That takes in the page's scroll and zoom as
                // well as the place of both widgets.
                const QPointF tl = mapFromGlobal(area->viewport()->mapToGlobal(area->SceneToView(scene.topLeft()).toPoint()));
                const QPointF br = mapFromGlobal(area->viewport()->mapToGlobal(area->SceneToView(scene.bottomRight()).toPoint()));
                const QRectF r(tl, br);
                // A partial overlap is enough, but a marquee without width or height meets
                // nothing.
                if (r.intersects(FSelRect))
                    FSelComRects << r;
            }
            if (auto* g = qobject_cast<TWireGroup*>(c))
                walk(g);
        }
    };
    walk(FPageWorker->GetRootGroup());
}

void TSelectLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0x40000000));
    if (!FIsSelecting)
        return;
    for (const QRectF& r : FSelComRects) {
        const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setOpacity(0.2);
        p.fillRect(inner, QColor::fromRgba(0xFF41C7D6));
        p.setOpacity(1);
        p.setPen(QPen(QColor::fromRgba(0xFF41C7D6), 1));
        p.drawRect(inner);
    }
    p.setPen(QPen(QColor::fromRgba(0xFFFE4066), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(FSelRect.adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---- the comment layer ----

TPreviewCommontLayer::TPreviewCommontLayer(QGraphicsItem* AParent) : QGraphicsObject(AParent)
{
    setObjectName(QStringLiteral("PreviewCommentLayer"));
    setFlag(QGraphicsItem::ItemHasNoContents, true);
    setAcceptedMouseButtons(Qt::NoButton);
    // Above the page content and the device shell (a notched shell draws at 1 in preview).
    setZValue(2);
    setVisible(false);
}

TPreviewCommontLayer::~TPreviewCommontLayer()
{
    // Components still lifted belong to their group: they must not go with the layer.
    for (const TLifted& lifted : FComList)
        if (lifted.Com && lifted.Com->parentItem() == this)
            lifted.Com->setParentItem(lifted.Com->ParentGroup());
}

QList<TWireComponent*> TPreviewCommontLayer::ComList() const
{
    QList<TWireComponent*> list;
    for (const TLifted& lifted : FComList)
        if (lifted.Com)
            list << lifted.Com.data();
    return list;
}

// Only forgets the entries; it gives no component back to its group, so RemoveCom has to come
// first.
void TPreviewCommontLayer::InitComList()
{
    FComList.clear();
}

void TPreviewCommontLayer::SetSize(const QSizeF& ASize)
{
    if (ASize == FSize)
        return;
    // Qt needs this call before the bounding rectangle changes, and boundingRect reads FSize.
    prepareGeometryChange();
    FSize = ASize;
}

void TPreviewCommontLayer::AppendCom(TWireComponent* ACom)
{
    if (!ACom)
        return;
    // The hit test state is stored before it is switched off below. Lifting a component that is
    // already listed would store false as its earlier state.
    FComList.append({ACom, ACom->HitTest()});
    ACom->setParentItem(this);
    ACom->SetHitTest(false);
}

void TPreviewCommontLayer::AppendCom(TWirePageWorker* AWorker)
{
    // Components left in the layer by an earlier call go back first, so none is lifted twice.
    if (AWorker && !FComList.isEmpty())
        RemoveCom(AWorker);
    InitComList();
    TWireGroup* root = AWorker ? AWorker->GetRootGroup() : nullptr;
    if (!root)
        return;
    for (TWireComponent* c : root->Items())
        if (c->IsCommentCom()) {
            // Shows markup that was hidden too; RemoveCom does not restore the earlier visibility.
            c->SetVisible(true);
            AppendCom(c);
        }
}

void TPreviewCommontLayer::RemoveCom(TWireComponent* ACom, TWireGroup* AGroup)
{
    if (!ACom || !AGroup)
        return;
    for (qsizetype i = 0; i < FComList.size(); ++i)
        if (FComList[i].Com == ACom) {
            // Read before removeAt, which destroys the entry. A component that is not listed is
            // left untouched.
            const bool hit = FComList[i].HitTest;
            FComList.removeAt(i);
            ACom->setParentItem(AGroup);
            ACom->SetHitTest(hit);
            return;
        }
}

void TPreviewCommontLayer::RemoveCom(TWirePageWorker* AWorker)
{
    TWireGroup* root = AWorker ? AWorker->GetRootGroup() : nullptr;
    // A copy, because the inner RemoveCom takes entries out of FComList during the loop.
    const QList<TLifted> lifted = FComList;
    // Components deleted in the meantime read as null and are passed over; InitComList then drops
    // their entries.
    for (const TLifted& l : lifted)
        if (l.Com)
            RemoveCom(l.Com, root ? root : l.Com->ParentGroup());
    InitComList();
}
