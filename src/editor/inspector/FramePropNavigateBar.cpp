/*
 * Draws a vertical strip of picture tabs and keeps track of the selected one. A left click on a
 * tab runs the callback the strip installed in it, which reports the click, moves the selection if
 * the type is a different one, and then reports the change. Calling SetPropType directly moves the
 * selection without raising either callback. Colours and picture size are held by the strip, and
 * the tabs read them from their parent while painting.
 */
#include "editor/inspector/FramePropNavigateBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "PCommon/Language/UMessageID.h"

namespace {
constexpr int kTabHeight = 32;
constexpr TAlphaColor kSelectedInk = 0xFFFE4066;
constexpr TAlphaColor kInk = 0xFF555555;

// Gives null when the parent is not the strip; paintEvent then leaves out the selected background
// and falls back to a 16 pixel picture.
TFrame_PropIconNavigateBar* BarOf(const QWidget* ATab)
{
    return qobject_cast<TFrame_PropIconNavigateBar*>(ATab->parentWidget());
}
} // namespace

TPropNavTab::TPropNavTab(TWireComPropPanelType AType, QWidget* AParent) : QWidget(AParent), FType(AType) {}

void TPropNavTab::SetSelected(bool AValue)
{
    FSelected = AValue;
    update();
}

void TPropNavTab::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // A release outside the tab does not count, so a press can be called off by dragging away
    // before letting go.
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) && OnClick)
        OnClick(this);
}

void TPropNavTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    TFrame_PropIconNavigateBar* bar = BarOf(this);
    if (FSelected && bar) {
        p.fillRect(rect(), QColor::fromRgba(bar->SelColor()));
        p.setPen(QPen(QColor::fromRgba(bar->StrokeColor()), 1));
        // Right, top and bottom edges are drawn and the left one stays open. The half-pixel
        // offsets centre the 1 pixel pen on a pixel row, which keeps the lines sharp under
        // antialiasing.
        p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }
    // Our own small pictures: lines for properties, a bolt for interactions, a chain for links.
    const float s = bar ? bar->BitmapSize() : 16;
    const QRectF r((width() - s) / 2, (height() - s) / 2, s, s);
    const QColor ink = QColor::fromRgba(FSelected ? kSelectedInk : kInk);
    p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
    switch (FType) {
    case TWireComPropPanelType::PtProperty:
        for (int i = 0; i < 3; ++i) {
            // In a tab 32 high with a 16 pixel picture, r.top() is 8, so the lines fall at 11, 16
            // and 21, and each knob sits 4 further right than the one before.
            const float y = r.top() + 3 + i * 5;
            p.drawLine(QPointF(r.left() + 1, y), QPointF(r.right() - 1, y));
            p.setBrush(ink);
            p.drawEllipse(QPointF(r.left() + 4 + i * 4, y), 1.5, 1.5);
        }
        break;
    case TWireComPropPanelType::PtInteraction: {
        QPainterPath path;
        path.moveTo(r.left() + s * 0.6, r.top());
        path.lineTo(r.left() + s * 0.2, r.top() + s * 0.55);
        path.lineTo(r.left() + s * 0.5, r.top() + s * 0.55);
        path.lineTo(r.left() + s * 0.4, r.bottom());
        path.lineTo(r.left() + s * 0.8, r.top() + s * 0.4);
        path.lineTo(r.left() + s * 0.5, r.top() + s * 0.4);
        path.closeSubpath();
        p.fillPath(path, ink);
        break;
    }
    case TWireComPropPanelType::PtLink:
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(r.left(), r.top() + s * 0.3, s * 0.6, s * 0.4), 3, 3);
        p.drawRoundedRect(QRectF(r.left() + s * 0.4, r.top() + s * 0.3, s * 0.6, s * 0.4), 3, 3);
        break;
    }
}

TFrame_PropIconNavigateBar::TFrame_PropIconNavigateBar(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("PropNavigateBar"));
    for (auto t : {TWireComPropPanelType::PtProperty, TWireComPropPanelType::PtInteraction, TWireComPropPanelType::PtLink}) {
        auto* tab = new TPropNavTab(t, this);
        tab->setObjectName(t == TWireComPropPanelType::PtProperty        ? QStringLiteral("Rect_Property")
                           : t == TWireComPropPanelType::PtInteraction ? QStringLiteral("Rect_Interactive")
                                                                        : QStringLiteral("Rect_PageLink"));
        // OnItemClick fires for the selected tab too, and before the selection moves, so a handler
        // that asks GetPropType still gets the old type. OnChanged fires only for a different
        // type, after the move.
        tab->OnClick = [this](TPropNavTab* ATab) {
            if (OnItemClick)
                OnItemClick(ATab);
            if (ATab->Type() != GetPropType()) {
                SetPropType(ATab->Type());
                if (OnChanged)
                    OnChanged(this);
            }
        };
        FTabs.append(tab);
    }
    // Has to follow the loop, because ResetTexts uses the tabs of all three types without a null
    // check.
    ResetTexts();
}

void TFrame_PropIconNavigateBar::ResetTexts()
{
    Tab(TWireComPropPanelType::PtProperty)->setToolTip(MessageTexts[msgPropertyTitle]);
    Tab(TWireComPropPanelType::PtInteraction)->setToolTip(MessageTexts[msgInteractionTitle]);
    Tab(TWireComPropPanelType::PtLink)->setToolTip(MessageTexts[msgPageLink]);
}

TPropNavTab* TFrame_PropIconNavigateBar::Tab(TWireComPropPanelType AType) const
{
    for (TPropNavTab* t : FTabs)
        if (t->Type() == AType)
            return t;
    return nullptr;
}

TWireComPropPanelType TFrame_PropIconNavigateBar::GetPropType() const
{
    // Until something is selected the answer is PtProperty, so the caller needs no case for an
    // empty selection.
    return FSelItem ? FSelItem->Type() : TWireComPropPanelType::PtProperty;
}

void TFrame_PropIconNavigateBar::SetPropType(TWireComPropPanelType AValue)
{
    if (FSelItem)
        FSelItem->SetSelected(false);
    FSelItem = Tab(AValue);
    // A type without a tab falls back to the properties tab, which the constructor always makes,
    // so FSelItem is not null from here on.
    if (!FSelItem)
        FSelItem = Tab(TWireComPropPanelType::PtProperty);
    FSelItem->SetSelected(true);
    update();
}

void TFrame_PropIconNavigateBar::SetFillColor(TAlphaColor AValue)
{
    FFillColor = AValue;
    update();
}

void TFrame_PropIconNavigateBar::SetSelColor(TAlphaColor AValue)
{
    FSelColor = AValue;
    // The selected tab is the only one that paints with this colour; without one there is nothing
    // to redraw.
    if (FSelItem)
        FSelItem->update();
}

void TFrame_PropIconNavigateBar::SetStrokeColor(TAlphaColor AValue)
{
    FStrokeColor = AValue;
    update();
}

void TFrame_PropIconNavigateBar::SetBitmapSize(float AValue)
{
    FBitmapSize = AValue;
    for (TPropNavTab* t : FTabs)
        t->update();
}

void TFrame_PropIconNavigateBar::resizeEvent(QResizeEvent*)
{
    // The tabs start 8 pixels down, which puts them at y 8, 40 and 72.
    for (int i = 0; i < FTabs.size(); ++i)
        FTabs[i]->setGeometry(0, 8 + i * kTabHeight, width(), kTabHeight);
}

void TFrame_PropIconNavigateBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(FFillColor));
    // The stroke runs along the strip except beside the selected tab.
    p.setPen(QPen(QColor::fromRgba(FStrokeColor), 1));
    // With the second tab selected, top is 40 and bottom is 72 (QRect::bottom() is one less than y
    // plus height, hence the + 1), so the line runs from 0 to 40 and from 72 down. With no
    // selection both equal height() and the first line covers the whole strip.
    const int top = FSelItem ? FSelItem->y() : height();
    const int bottom = FSelItem ? FSelItem->geometry().bottom() + 1 : height();
    p.drawLine(QPointF(0.5, 0), QPointF(0.5, top));
    p.drawLine(QPointF(0.5, bottom), QPointF(0.5, height()));
}
