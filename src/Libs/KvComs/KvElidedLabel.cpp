/*
 * Keeps the whole text apart from the shown one: Fit cuts FFullText to the present width and hands
 * the result to QLabel, and it runs again after each new text, resize or font change. Text has to
 * come in through SetFullText, as the next Fit overwrites what a plain setText put there.
 */
#include "Libs/KvComs/KvElidedLabel.h"

#include <QEvent>

#include <cmath>

TKvElidedLabel::TKvElidedLabel(QWidget* AParent) : QLabel(AParent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void TKvElidedLabel::SetFullText(const QString& AText)
{
    FFullText = AText;
    Fit();
    // The size hint follows the whole text, so the layout must be told to ask for it again.
    updateGeometry();
}

QSize TKvElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // Whole pixels up: the mark comes in only where the text's exact width passes the label's.
    const int text = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(FFullText)));
    return {text + m.left() + m.right(), QLabel::sizeHint().height()};
}

QSize TKvElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(QChar(0x2026)) + m.left() + m.right(), QLabel::minimumSizeHint().height()};
}

void TKvElidedLabel::resizeEvent(QResizeEvent* AEvent)
{
    QLabel::resizeEvent(AEvent);
    Fit();
}

void TKvElidedLabel::changeEvent(QEvent* AEvent)
{
    QLabel::changeEvent(AEvent);
    if (AEvent->type() == QEvent::FontChange)
        Fit();
}

void TKvElidedLabel::Fit()
{
    const QString shown = fontMetrics().elidedText(FFullText, Qt::ElideRight, contentsRect().width());
    QLabel::setText(shown);
    setToolTip(shown == FFullText ? QString() : FFullText);
}
