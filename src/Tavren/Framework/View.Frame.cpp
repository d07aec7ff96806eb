/*
 * Moves a widget between parents and their layouts while keeping its visibility and alignment. A
 * client-aligned view is put into the new parent's layout again after each move.
 */
#include "Tavren/Framework/View.Frame.h"

#include <QLayout>
#include <QVBoxLayout>

namespace Mvp {

TFrameView::TFrameView(QWidget* AParent) : QWidget(AParent) {}

void TFrameView::SetViewParent(QWidget* AParent)
{
    if (parentWidget() == AParent)
        return;
    if (parentWidget() && parentWidget()->layout())
        parentWidget()->layout()->removeWidget(this);
    // setParent hides the widget, so the earlier state is read before it and restored after it.
    const bool wasHidden = isHidden();
    setParent(AParent);
    setVisible(!wasHidden);
    if (FAlign == TAlignLayout::Client)
        SetAlignLayout(FAlign);
}

void TFrameView::SetAlignLayout(TAlignLayout AAlign)
{
    FAlign = AAlign;
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    QLayout* layout = parent->layout();
    if (AAlign == TAlignLayout::None) {
        if (layout)
            layout->removeWidget(this);
        return;
    }
    // A parent without a layout gets one with no margins or spacing, so that the view can fill it.
    if (!layout) {
        layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // Aligning twice must not add the widget to the layout a second time.
    if (layout->indexOf(this) < 0)
        layout->addWidget(this);
}

void TFrameView::ShowView()
{
    BeforeShowView();
    setVisible(true);
}

void TFrameView::HideView()
{
    BeforeHideView();
    setVisible(false);
}

} // namespace Mvp

#include "moc_View.Frame.cpp"
