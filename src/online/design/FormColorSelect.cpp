/*
 * Shows colours as tickable squares in two areas and reports the ticked ones. SetSelCom fills both
 * areas through AddSwatch, which also appends each square to the one list FColorControls; a
 * square's parent widget tells which area it belongs to. LayoutArea then places the squares of one
 * area and fixes its size. Each tick runs a callback that asks Colors() whether anything is chosen
 * and sets the OK button to match, and done() relies on that button state. SetSelCom only adds
 * squares, so it is meant to be called once per dialog.
 */
#include "online/design/FormColorSelect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Libs/KvComs/UWireColorsManager.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireComBase.h"
#include "online/design/UDesignLayout.h"

namespace {
constexpr int KSwatchSide = 70;
// At most five swatches fit side by side: 5 x 70 = 350, while a sixth would need 420.
constexpr int KAreaWidth = 370;
constexpr int KCheckBox = 30;
constexpr TAlphaColor KWhite = 0xFFFFFFFF;

// Gives the new label back twice, through ALabel and as the result, so the caller can store it in
// a field and add it to a layout in one expression.
QLabel* NewHeader(QWidget* AParent, const QString& AName, QLabel*& ALabel)
{
    auto* header = new QLabel(AParent);
    header->setObjectName(AName);
    header->setFixedHeight(26);
    header->setAutoFillBackground(true);
    header->setStyleSheet(QStringLiteral("background-color: #F0F0F0; padding-left: 10px;"));
    ALabel = header;
    return header;
}
} // namespace

// ---- swatch ---------------------------------------------------------------------------

TCheckColorControl::TCheckColorControl(QWidget* AParent) : QWidget(AParent)
{
    setFixedSize(KSwatchSide, KSwatchSide);
    setCursor(Qt::PointingHandCursor);
}

void TCheckColorControl::SetColor(TAlphaColor AValue)
{
    // Forcing the alpha byte makes 0x00FFFFFF into 0xFFFFFFFF, so the comparison with KWhite in
    // paintEvent also holds for a white that came without opacity.
    FColor = AValue | 0xFF000000u;
    update();
}

// The state is stored before the callback runs, so a handler that reads Colors() sees the new
// value. The callback also runs when the value is the same as before.
void TCheckColorControl::SetIsChecked(bool AValue)
{
    FIsChecked = AValue;
    update();
    if (OnCheckChanged)
        OnCheckChanged(AValue);
}

void TCheckColorControl::mousePressEvent(QMouseEvent* AEvent)
{
    // Other buttons go to the base class, which ignores the press so that it can travel on to the
    // parent.
    if (AEvent->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(AEvent);
    SetIsChecked(!FIsChecked);
    AEvent->accept();
}

void TCheckColorControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(FColor));
    // A white swatch would vanish on a white background, so it alone gets a thin outline. At side
    // 70 the rectangle runs from 0.5 to 69.5, which keeps the one-pixel pen inside the widget.
    if (FColor == KWhite) {
        p.setPen(QPen(QColor::fromRgba(0xFFDDDEDB), 1));
        p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
    if (!FIsChecked)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    // The tick is drawn in a centred square: (70 - 30) / 2 = 20, so it spans 20 to 50 both ways.
    // The line runs from (20, 35) down to (32, 47) and up to (50, 23).
    const QRectF box((width() - KCheckBox) / 2.0, (height() - KCheckBox) / 2.0, KCheckBox, KCheckBox);
    // Black on light colours and white on dark ones, so the tick stays visible on its swatch.
    p.setPen(QPen(IsLightColor(FColor) ? Qt::black : Qt::white, 2));
    p.drawPolyline(QPolygonF({QPointF(box.left(), box.center().y()),
                              QPointF(box.left() + 0.4 * box.width(), box.bottom() - 0.1 * box.height()),
                              QPointF(box.right(), box.top() + 0.1 * box.height())}));
}

// ---- dialog ---------------------------------------------------------------------------

const QStringList& TForm_ColorSelector::ColorPropertyNames()
{
    // Built on the first call and shared afterwards. A component need not have all of these;
    // SetSelCom tests each name before it reads a value.
    static const QStringList names = {
        "Color", "TextColor", "BorderColor", "IconColor", "OnColor", "OffColor", "SelectedColor",
        "SelectedTextColor", "TabColor", "AlarmColor", "AvatarColor", "SliderColor", "HeaderColor",
        "HoveredColor", "DividerColor", "SeparatorColor", "CellLineColor", "CellFillColor", "ForegroundColor",
        "HeaderTextColor", "TrackColor", "TextBackgroundColor", "TextBorderColor", "InterlaceColor",
        "AvatarBorderColor", "IndicatorColor", "BackgroundColor"};
    return names;
}

TForm_ColorSelector::TForm_ColorSelector(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Rectangle1"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(20, 20, 20, 10);
    FScroll_Color = new QScrollArea(frame);
    FScroll_Color->setObjectName(QStringLiteral("Scroll_Color"));
    FScroll_Color->setStyleSheet(QStringLiteral("QScrollArea#Scroll_Color { border: 1px solid #909090; }"));
    FScroll_Color->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScroll_Color->setWidgetResizable(true);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("Lay_ScrollContent"));
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(NewHeader(inner, QStringLiteral("Lab_ComColor"), FLab_ComColor));
    FLay_ComColor = new QWidget(inner);
    FLay_ComColor->setObjectName(QStringLiteral("Lay_ComColor"));
    col->addWidget(FLay_ComColor);
    col->addWidget(NewHeader(inner, QStringLiteral("Lab_GlobalColor"), FLab_GlobalColor));
    FLay_GlobalColor = new QWidget(inner);
    FLay_GlobalColor->setObjectName(QStringLiteral("Lay_GlobalColor"));
    col->addWidget(FLay_GlobalColor);
    col->addStretch();
    // The content was made without a parent and the scroll area takes ownership here. Its layout
    // is already in place, which the scroll area needs to size it properly.
    FScroll_Color->setWidget(inner);
    // The swatches are laid out at a fixed width: the view shows all of it, with room for
    // the scroll bar that comes with many colours (it does not scroll sideways).
    FScroll_Color->setMinimumWidth(KAreaWidth + 2 * FScroll_Color->frameWidth() +
                                   FScroll_Color->verticalScrollBar()->sizeHint().width());
    frameLayout->addWidget(FScroll_Color, 1);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("Lay_Btn"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(20, 0, 20, 20);
    row->addStretch();
    FBtn_Ok = new QPushButton(buttons);
    FBtn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    FBtn_Ok->setFixedSize(80, 30);
    // Nothing is ticked at the start; from here on the callback set in AddSwatch switches the
    // button.
    FBtn_Ok->setEnabled(false);
    FBtn_Cancel = new QPushButton(buttons);
    FBtn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    FBtn_Cancel->setFixedSize(80, 30);
    row->addWidget(FBtn_Ok);
    row->addSpacing(10);
    row->addWidget(FBtn_Cancel);
    connect(FBtn_Ok, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(FBtn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Sizes both areas while they are still empty, so they have their fixed width even before
    // SetSelCom is called.
    LayoutArea(FLay_ComColor);
    LayoutArea(FLay_GlobalColor);
    resize(410, 470);
    // No standard buttons are requested, because the dialog has built its own OK and Cancel above.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StReturn) | StEscape, false);
}

void TForm_ColorSelector::InitStringResource()
{
    SetTitle(MessageTexts[msgDesignSystemSelectColors]);
    FLab_ComColor->setText(MessageTexts[msgDesignSystemComColors]);
    FLab_GlobalColor->setText(MessageTexts[msgDesignSystemFavoriteColors]);
    FBtn_Ok->setText(MessageTexts[msgOK]);
    FBtn_Cancel->setText(MessageTexts[msgCancel]);
}

void TForm_ColorSelector::done(int AResult)
{
    // A refused OK leaves the dialog open, while cancelling and other results always pass.
    if ((AResult == mrOk || AResult == mrYes) && !FBtn_Ok->isEnabled())
        return;
    TFrm_Dialog::done(AResult);
}

// A null component is allowed and leaves only the favourites. Property values are read as 64-bit
// numbers because an opaque colour can exceed a signed 32-bit integer: 0xFF000000 is 4278190080.
void TForm_ColorSelector::SetSelCom(TWireComponent* ACom)
{
    FCom = ACom;
    if (ACom)
        for (const QString& name : ColorPropertyNames())
            if (ACom->HasPublishedProperty(name))
                AddSwatch(FLay_ComColor, TAlphaColor(ACom->GetComponentPropValue(name).toLongLong()));
    for (const auto& favourite : ColorsManager().FavoriteColors())
        if (favourite)
            AddSwatch(FLay_GlobalColor, favourite->Color);
    // Placed only after all swatches exist, since AddSwatch gives them no position.
    LayoutArea(FLay_ComColor);
    LayoutArea(FLay_GlobalColor);
}

void TForm_ColorSelector::AddSwatch(QWidget* AArea, TAlphaColor AColor)
{
    auto* swatch = new TCheckColorControl(AArea);
    // The number is taken before the swatch joins the list, so names start at Swatch0 and run on
    // across both areas.
    swatch->setObjectName(QStringLiteral("Swatch%1").arg(FColorControls.size()));
    swatch->SetColor(AColor);
    // The new state of this swatch alone is not enough: unticking one of two ticked swatches must
    // leave OK enabled, so the whole list is asked.
    swatch->OnCheckChanged = [this](bool) { FBtn_Ok->setEnabled(!Colors().empty()); };
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    swatch->show();
    FColorControls.push_back(swatch);
}

void TForm_ColorSelector::LayoutArea(QWidget* AArea)
{
    // The two vectors run in parallel, so position i of the layout result belongs to swatch i.
    std::vector<TCheckColorControl*> swatches;
    std::vector<QSizeF> sizes;
    for (TCheckColorControl* c : FColorControls)
        if (c->parentWidget() == AArea) {
            swatches.push_back(c);
            sizes.emplace_back(c->size());
        }
    const TDesignLayoutResult layout = LayoutSwatches(sizes, KAreaWidth);
    for (size_t i = 0; i < swatches.size(); ++i)
        swatches[i]->move(layout.Positions[i].toPoint());
    AArea->setFixedSize(KAreaWidth, int(layout.Height));
}

// The same colour appears twice in the result if it was ticked in two swatches.
std::vector<TAlphaColor> TForm_ColorSelector::Colors() const
{
    std::vector<TAlphaColor> out;
    for (const TCheckColorControl* c : FColorControls)
        if (c->IsChecked())
            out.push_back(c->Color());
    return out;
}

#include "moc_FormColorSelect.cpp"
