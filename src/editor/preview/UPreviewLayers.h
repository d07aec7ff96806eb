#pragma once
// Layers over the previewed page: the yellow note that shows a component's remark next to
// the pointer, and the dimmed layer on which the user drags a marquee to copy the text of
// the components inside it.
#include <QRectF>
#include <QWidget>
#include <functional>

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
    // The marquee, in the layer's coordinates, when the button is released.
    std::function<void(const QRectF&)> OnSelected;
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
