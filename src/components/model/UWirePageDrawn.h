#pragma once
// Items the page draws: a page's components and the items below them are painted by the
// page's content item in one walk of the tree, and the scene keeps them as items without
// contents. The scene drops the repaints of such items, so theirs go through the nearest
// item above that the scene draws.
#include <QGraphicsItem>
#include <QRectF>
#include <QVariant>

class QGraphicsObject;
class QGraphicsScene;

// While held (a page worker building or clearing its page), items drawn by the page leave
// their repaints to the holder, which repaints the whole page (AWhole) instead. GUI thread only.
inline int PageRepaintsHeldCount = 0;
class TPageRepaintsHold {
public:
    explicit TPageRepaintsHold(QGraphicsItem* AWhole)
    {
        ++PageRepaintsHeldCount;
        AWhole->update();
    }
    ~TPageRepaintsHold() { --PageRepaintsHeldCount; }
    TPageRepaintsHold(const TPageRepaintsHold&) = delete;
    TPageRepaintsHold& operator=(const TPageRepaintsHold&) = delete;
};

// Repaints ALocal (the item's bounds when null) as QGraphicsItem::update does; for an item
// the page draws, the nearest item above that the scene draws repaints it.
void RepaintItemOnPage(QGraphicsItem* AItem, const QRectF& ALocal = QRectF());
// Repaints where the item and the items below it show.
void RepaintItemAreaOnPage(QGraphicsItem* AItem);
// The same once the present change is done (at the next turn of the event loop).
void RepaintItemAreaOnPageLater(QGraphicsObject* AItem);
// What a change told to itemChange repaints for an item the page draws: where it was before
// it moves, turns, hides or leaves, and where it is after.
void RepaintItemOnPageForChange(QGraphicsItem* AItem, QGraphicsItem::GraphicsItemChange AChange,
                                const QVariant& AValue);

// The items at a scene point, topmost first, as QGraphicsScene::items gives them (shapes,
// descending order) with the items the page draws among them, where the item that draws
// them stacks: the scene's own search passes over items without contents.
QList<QGraphicsItem*> ItemsAtOnPage(QGraphicsScene* AScene, const QPointF& AScenePos);

// A graphics object that may lie below a component: its repaints, geometry changes, moves,
// showing and hiding go through the page while the page draws it.
template <class TBase>
class TPageDrawnItem : public TBase {
public:
    using TBase::TBase;
    void update(const QRectF& ARect = QRectF()) { RepaintItemOnPage(this, ARect); }
    void update(qreal AX, qreal AY, qreal AW, qreal AH) { update(QRectF(AX, AY, AW, AH)); }

protected:
    void prepareGeometryChange()
    {
        if (this->flags() & QGraphicsItem::ItemHasNoContents) {
            RepaintItemOnPage(this);
            RepaintItemAreaOnPageLater(this);
        }
        TBase::prepareGeometryChange();
    }
    QVariant itemChange(QGraphicsItem::GraphicsItemChange AChange, const QVariant& AValue) override
    {
        RepaintItemOnPageForChange(this, AChange, AValue);
        return TBase::itemChange(AChange, AValue);
    }
};
