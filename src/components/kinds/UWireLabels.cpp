#include "components/kinds/UWireLabels.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

void TWireLabel::Initialize(TWireGroup* AParentGroup, const QString&, IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, QStringLiteral("Label"), APageLayer, AZOrder);
    SetSizeModes(TComSizeModes());
    SetIsAutoSize(true);
    SetColor(0x00000000);
    SetTextVAlign(TVertAlign::VaMiddle);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
}

void TWireLabel::SetDefaultText()
{
    FText = GetModelDisplayName();
}

void TWireLabel::DoMeasureText()
{
    const QFontMetricsF fm(CanvasFont());
    FActualWidth = float(std::nearbyint(fm.horizontalAdvance(Text())));
    if (IsAutoSize())
        SetSize(QSizeF(FActualWidth, std::ceil(TextLineHeight(fm))));
}

void TWireLabel::DoSetIsAutoSize(bool AValue)
{
    TWireTextComponent::DoSetIsAutoSize(AValue);
    if (AValue)
        SetSizeModes(TComSizeModes());
    else if (!SizeLocked())
        SetSizeModes(TDirection::SmHori | TDirection::SmVert);
}

void TWireLabel::DrawComponent(QPainter& ACanvas)
{
    ACanvas.fillRect(LocalRect(), QColor::fromRgba(GetColor()));
    ApplyCanvasFont(ACanvas);
    QRectF r(0, 0, FActualWidth, Height());
    if (GetTextHAlign() == THoriAlign::HaCenter)
        r.translate(std::nearbyint((Width() - FActualWidth) / 2), 0);
    else if (GetTextHAlign() == THoriAlign::HaRight)
        r.translate(Width() - FActualWidth, 0);
    TWireTextLayout layout = TextLayout();
    layout.WordWrap = false;
    layout.HAlign = THoriAlign::HaLeft;
    layout.VAlign = TVertAlign::VaMiddle;
    DrawWireText(ACanvas, r, layout, Text());
}

#include "moc_UWireLabels.cpp"
