#pragma once
// Layers over the previewed page: the yellow note that shows a component's remark next to
// the pointer, the dimmed layer on which the user drags a marquee to copy the text of
// the components inside it, and the layer that lifts the page's markup above the page and
// the device shell.
#include <QGraphicsObject>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>

class TWireComponent;
class TWireGroup;
class TWirePageWorker;

class TRemarkLayer : public QWidget {
    Q_OBJECT
public:
    explicit TRemarkLayer(QWidget* AParent);
    // At the point in the parent (the note is drawn 20 right of and below it), turned to
    // the left or up where it would leave the parent.
    void ShowLayer(const QString& AText, double AX, double AY);
    void HideLayer() { hide(); }
    QString Text() const { return FText; }
    bool IsCut() const { return !FLastRowText.isEmpty(); }
    // The note's size for a text: its width and height, and whether the text is cut.
    static QSizeF Measure(const QString& AText, bool* ACut = nullptr);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QString FText;
    QString FLastRowText;
};

class TSelectLayer : public QWidget {
    Q_OBJECT
public:
    explicit TSelectLayer(QWidget* AParent);
    void SetPageWorker(TWirePageWorker* AWorker) { FPageWorker = AWorker; }
    bool IsSelecting() const { return FIsSelecting; }
    QRectF SelRect() const { return FSelRect; }
    const QList<QRectF>& SelComRects() const { return FSelComRects; }

signals:
    // The marquee, in the layer's coordinates, when the button is released.
    void AreaSelected(const QRectF&);

public:
    // The marquee spanned by two corners, whatever their order.
    static QRectF Marquee(const QPointF& AAnchor, const QPointF& APoint);

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void RefillHighlights();
    TWirePageWorker* FPageWorker = nullptr;
    bool FIsSelecting = false;
    QPointF FSelAnchorPoint;
    QRectF FSelRect;
    QList<QRectF> FSelComRects;
};

// Holds the page's top-level comment (markup) components while the page is previewed, so
// that they float over the page and its device shell. The layer lies in the page worker
// (whose own scale is the zoom), above the content and the shell; the components stay
// members of their group and only change where they are drawn.
class TPreviewCommontLayer : public QGraphicsObject {
    Q_OBJECT
public:
    explicit TPreviewCommontLayer(QGraphicsItem* AParent);
    ~TPreviewCommontLayer() override;

    QList<TWireComponent*> ComList() const;
    // Lifts one component into the layer: shown, and no longer hit by the pointer.
    void AppendCom(TWireComponent* ACom);
    // Every top-level comment component of the worker's page, in order.
    void AppendCom(TWirePageWorker* AWorker);
    // Puts one component back into AGroup, hit by the pointer as before.
    void RemoveCom(TWireComponent* ACom, TWireGroup* AGroup);
    // Puts every listed component back into the worker's root group.
    void RemoveCom(TWirePageWorker* AWorker);
    void InitComList();
    float ScaleValue() const { return FScaleValue; }
    void SetScaleValue(float AValue) { FScaleValue = AValue; }
    void SetSize(const QSizeF& ASize);
    void ShowLayer() { setVisible(true); }
    void HideLayer() { setVisible(false); }

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), FSize); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

private:
    struct TLifted {
        QPointer<TWireComponent> Com;
        bool HitTest = true;
    };
    QList<TLifted> FComList;
    QSizeF FSize;
    float FScaleValue = 1;
};
