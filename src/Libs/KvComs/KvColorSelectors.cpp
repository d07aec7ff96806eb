/*
 * Draws the colour drop-down's squares and turns hovering and clicking on them into signals. A
 * left release or SetSelected(true) goes through Choose to the selector's BlockChosen, which moves
 * the mark and emits Changed; entering and leaving go to BlockHover. The palette grid builds its
 * squares late, from PaletteLayout, whereas the two list rows bring theirs up to date in
 * UpdateBlocks. Square number i stands for list entry i, so code that edits the list directly has
 * to call UpdateBlocks afterwards.
 */
#include "Libs/KvComs/KvColorSelectors.h"

#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>

#include "Libs/KvComs/KvColorEditors.h"
#include "PCommon/Language/UMessageID.h"

namespace {
TColorRef RgbOf(TAlphaColor AColor) { return AlphaColorToColorRef(AColor); }
float AlphaOf(TAlphaColor AColor) { return qAlpha(AColor) / 255.0f; }
} // namespace

// ---------------------------------------------------------------- square

TColorBlock::TColorBlock(TColorSelectorBase* AMaster, QWidget* AParent) : QWidget(AParent), FMaster(AMaster)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::ClickFocus);
    resize(14, 14);
}

void TColorBlock::SetHidden(bool AValue)
{
    FHidden = AValue;
    setVisible(AValue);
}

void TColorBlock::MarkSelected(bool AValue)
{
    FSelected = AValue;
    update();
}

// Selecting goes through the selector, so the other squares lose their mark and Changed is
// emitted; deselecting only clears this square's mark and emits nothing. Without a selector,
// selecting does nothing.
void TColorBlock::SetSelected(bool AValue)
{
    if (AValue)
        Choose(false);
    else
        MarkSelected(false);
}

void TColorBlock::Choose(bool AIsCauseByMouse)
{
    if (FMaster)
        FMaster->BlockChosen(this, AIsCauseByMouse);
}

void TColorBlock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // Only a translucent square needs the checkerboard under it. The -1 has to be excluded by
    // itself, because it is also below 1 yet paints as opaque.
    if (Alpha != -1 && Alpha < 1)
        PaintCheckerboard(p, r);
    p.fillRect(r, ToQColor(ColorWithOpacity(Color, Alpha == -1 ? 1.0 : Alpha)));
    p.setBrush(Qt::NoBrush);
    if (FSelected || FHovered) {
        p.setPen(QPen(IsLightColor(ColorWithOpacity(Color, 1)) ? Qt::black : Qt::white, 1));
        // Sits just inside the white frame drawn below, in black or white to contrast with the
        // fill. The half-pixel offsets centre the 1-pixel pen on whole pixels.
        p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
    }
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

void TColorBlock::enterEvent(QEnterEvent* AEvent)
{
    QWidget::enterEvent(AEvent);
    FHovered = true;
    update();
    if (FMaster)
        FMaster->BlockHover(this, true);
}

void TColorBlock::leaveEvent(QEvent* AEvent)
{
    QWidget::leaveEvent(AEvent);
    FHovered = false;
    update();
    if (FMaster)
        FMaster->BlockHover(this, false);
}

void TColorBlock::mousePressEvent(QMouseEvent* AEvent)
{
    QWidget::mousePressEvent(AEvent);
    setFocus();
}

void TColorBlock::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QWidget::mouseReleaseEvent(AEvent);
    if (AEvent->button() == Qt::LeftButton)
        Choose(true);
}

TFavColorBlock::TFavColorBlock(TFavColorSelector* ARow, QWidget* AParent) : TColorBlock(ARow, AParent), FFavColorSelector(ARow) {}

void TFavColorBlock::mouseReleaseEvent(QMouseEvent* AEvent)
{
    TColorBlock::mouseReleaseEvent(AEvent);
    // The menu's popup() does not wait for a choice, so this handler has ended before Remove can
    // delete the square.
    if (AEvent->button() == Qt::RightButton && FFavColorSelector)
        FFavColorSelector->OpenMenu(this, AEvent->globalPosition().toPoint());
}

// ---------------------------------------------------------------- selector base

TColorSelectorBase::TColorSelectorBase(QWidget* AParent) : QWidget(AParent) {}

const QList<TColorBlock*>& TColorSelectorBase::Items() const
{
    const_cast<TColorSelectorBase*>(this)->EnsureBlocks();
    return FItems;
}

void TColorSelectorBase::showEvent(QShowEvent* AEvent)
{
    EnsureBlocks();
    QWidget::showEvent(AEvent);
}

TColorBlock* TColorSelectorBase::AddBlock(TColorRef AColor, float AAlpha, const QPoint& APos, int ASize)
{
    auto* b = new TColorBlock(this, this);
    b->Color = AColor;
    b->Alpha = AAlpha;
    b->setGeometry(APos.x(), APos.y(), ASize, ASize);
    b->show();
    FItems.append(b);
    return b;
}

// Only the first square of the colour is marked: black is on the palette three times, and the one
// at (26, 0) gets the mark. If no square has the colour, FColor changes but the old mark stays,
// which TColorSelector::EnsureBlocks reproduces.
void TColorSelectorBase::SetColor(TColorRef AValue)
{
    FColor = AValue;
    for (TColorBlock* b : FItems)
        if (b->Color == AValue) {
            for (TColorBlock* o : FItems)
                o->MarkSelected(o == b);
            return;
        }
}

TColorBlock* TColorSelectorBase::SelectedBlock() const
{
    for (TColorBlock* b : Items())
        if (b->Selected())
            return b;
    return nullptr;
}

void TColorSelectorBase::BlockChosen(TColorBlock* ABlock, bool AIsCauseByMouse)
{
    for (TColorBlock* o : FItems)
        o->MarkSelected(o == ABlock);
    SetColor(ABlock->Color);
    Q_EMIT Changed(this, ABlock->Color, ABlock->Alpha, AIsCauseByMouse);
}

void TColorSelectorBase::BlockHover(TColorBlock* ABlock, bool AEnter)
{
    if (AEnter) {
        SetHoveredColor(ColorWithOpacity(ABlock->Color, ABlock->Alpha == -1 ? 1.0 : ABlock->Alpha));
        Q_EMIT ShowAlphaManager(this, ABlock->Alpha == -1);
    } else {
        SetHoveredColor(ColorWithOpacity(FColor, 1.0));
        Q_EMIT ShowAlphaManager(this, true);
    }
}

// The -1 says that no opacity comes with the colour; the list rows override this to send the real
// one.
void TColorSelectorBase::SetHoveredColor(TAlphaColor AValue)
{
    FHoveredColor = AValue;
    Q_EMIT Hovered(this, RgbOf(AValue), -1, false);
}

// ---------------------------------------------------------------- palette

QList<TPaletteEntry> PaletteLayout()
{
    QList<TPaletteEntry> out;
    for (int n = 0; n < 6; ++n) {
        const int x0 = 26 + 78 * (n % 3), y0 = 78 * (n / 3);
        // Each of the six 6 by 6 groups holds one red level, with green rising to the right and
        // blue downwards. For n = 4, r = 1, c = 2 the colour is (204, 102, 51) at (104 + 26, 78 +
        // 13) = (130, 91). Squares are 14 wide at steps of 13, so neighbours share a border line.
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                out.append({RGBColor(quint8(51 * n), quint8(51 * c), quint8(51 * r)), QPoint(x0 + 13 * c, y0 + 13 * r)});
    }
    const TColorRef basics[12] = {RGBColor(0, 0, 0),       RGBColor(0x33, 0x33, 0x33), RGBColor(0x66, 0x66, 0x66),
                                  RGBColor(0x99, 0x99, 0x99), RGBColor(0xCC, 0xCC, 0xCC), RGBColor(255, 255, 255),
                                  RGBColor(0, 0, 255),     RGBColor(0, 255, 0),        RGBColor(255, 0, 0),
                                  RGBColor(0, 255, 255),   RGBColor(255, 255, 0),      RGBColor(255, 0, 255)};
    for (int i = 0; i < 12; ++i)
        out.append({basics[i], QPoint(0, 13 * i)});
    for (int i = 0; i < 20; ++i) {
        const auto level = quint8(RoundEven(i * 255.0 / 19));
        out.append({RGBColor(level, level, level), QPoint(13 * i, 166)});
    }
    return out;
}

TColorSelector::TColorSelector(QWidget* AParent) : TColorSelectorBase(AParent)
{
    resize(262, 180);
}

void TColorSelector::SetColor(TColorRef AValue)
{
    if (FBlocksMade) {
        TColorSelectorBase::SetColor(AValue);
        return;
    }
    FColor = AValue;
    // Built once and shared by the grids, so a colour set before the squares exist is checked
    // without making any widget.
    static const QSet<TColorRef> offered = [] {
        QSet<TColorRef> colors;
        for (const TPaletteEntry& e : PaletteLayout())
            colors.insert(e.Color);
        return colors;
    }();
    if (offered.contains(AValue))
        FMarkedColor = AValue;
}

void TColorSelector::EnsureBlocks()
{
    if (FBlocksMade)
        return;
    FBlocksMade = true;
    CreateBlocks();
    if (!FMarkedColor)
        return;
    // The base SetColor leaves FColor at the marked colour, so the current one is put back. After
    // red and then an unlisted colour, the red square is marked but the unlisted colour stays
    // current, just as if the squares had been there all along.
    const TColorRef current = FColor;
    TColorSelectorBase::SetColor(*FMarkedColor);
    FColor = current;
}

void TColorSelector::CreateBlocks()
{
    for (const TPaletteEntry& e : PaletteLayout())
        AddBlock(e.Color, -1, e.Pos, 14);
}

// ---------------------------------------------------------------- rows over a list

TUsefulColorSelector::TUsefulColorSelector(QWidget* AParent) : TColorSelectorBase(AParent)
{
    resize(262, 40);
}

void TUsefulColorSelector::SetColors(TColorValueList* AValue)
{
    FColors = AValue;
    UpdateBlocks();
}

bool TUsefulColorSelector::AddColor(std::unique_ptr<TColorValue> AValue)
{
    // The limit is two full rows; on refusal the value is destroyed with the parameter.
    if (!FColors || FItems.size() >= 2 * FColorsColMaxlCount)
        return false;
    FColors->push_back(std::move(AValue));
    UpdateBlocks();
    return true;
}

// Erases the list entry at the square's index, and its value with it. UpdateBlocks may delete
// ABlock, so the pointer must not be used after this call.
void TUsefulColorSelector::RemoveBlock(TColorBlock* ABlock)
{
    const auto i = FItems.indexOf(ABlock);
    if (!FColors || i < 0 || i >= qsizetype(FColors->size()))
        return;
    FColors->erase(FColors->begin() + i);
    UpdateBlocks();
}

void TUsefulColorSelector::SetHoveredColor(TAlphaColor AValue)
{
    FHoveredColor = AValue;
    Q_EMIT Hovered(this, RgbOf(AValue), AlphaOf(AValue), false);
}

TFavColorSelector::TFavColorSelector(QWidget* AParent) : TUsefulColorSelector(AParent)
{
    FColorBlockSize = 20;
    FColorsColMaxlCount = 12;
    FAddButton = new TFavoriteAddButton(this);
    FAddButton->resize(19, 19);
    FAddButton->SetBitmapSize(10);
    FAddButton->SetBorderVisible(true);
    connect(FAddButton, &TKVSpeedButton::Clicked, this, [this] {
        auto value = std::make_unique<TColorValue>();
        value->Color = ComboColorBox ? ComboColorBox->Color() : 0;
        value->FillKind = TColorFillKind::ftSolid;
        AddColor(std::move(value));
    });
    FPopupMenu = new QMenu(this);
    FPopupMenu->addAction(MessageTexts[msgRemove], this, &TFavColorSelector::RemoveCurrent);
    // UpdateBlocks uses FAddButton, so the button has to exist by now; as no list is set yet, this
    // only hides it.
    CreateBlocks();
}

void TFavColorSelector::OpenMenu(TColorBlock* ABlock, const QPoint& AGlobalPos)
{
    CurrentBlock = ABlock;
    FPopupMenu->popup(AGlobalPos);
}

void TFavColorSelector::RemoveCurrent()
{
    if (CurrentBlock)
        RemoveBlock(CurrentBlock);
    CurrentBlock = nullptr;
}

// Makes the squares anew, so pointers to earlier ones, CurrentBlock among them, end here. Entries
// beyond two rows get no square but stay in the list.
void TFavColorSelector::UpdateBlocks()
{
    qDeleteAll(FItems);
    FItems.clear();
    CurrentBlock = nullptr;
    FAddButton->setVisible(FColors != nullptr);
    if (!FColors)
        return;
    const int max = 2 * FColorsColMaxlCount;
    for (int k = 0; k < int(FColors->size()) && k < max; ++k) {
        const TColorValue* v = (*FColors)[size_t(k)].get();
        auto* b = new TFavColorBlock(this, this);
        b->Color = RgbOf(v->Color);
        b->Alpha = AlphaOf(v->Color);
        const int col = k % FColorsColMaxlCount, row = k / FColorsColMaxlCount;
        b->setGeometry((FColorBlockSize + 2) * col, 2 + (FColorBlockSize - 1) * row, FColorBlockSize, FColorBlockSize);
        b->show();
        FItems.append(b);
    }
    if (FItems.isEmpty())
        FAddButton->move(0, 0);
    else {
        const QPoint last = FItems.last()->pos();
        // In a part-filled row the button follows the last square: after 13 squares, the last at
        // (22, 21) puts it at (45, 22). After a full first row, whose last square is at y = 2, it
        // starts the next row at (0, 22).
        if (FItems.size() % FColorsColMaxlCount != 0)
            FAddButton->move(last.x() + 23, last.y() + 1);
        else
            FAddButton->move(0, last.y() + 20);
    }
    FAddButton->setVisible(FItems.size() < max);
    FAddButton->raise();
    // The new squares carry no mark, so the current colour's mark is set again.
    SetColor(FColor);
}

TRecentColorSelector::TRecentColorSelector(QWidget* AParent) : TUsefulColorSelector(AParent)
{
    resize(262, 16);
    FColorsColMaxlCount = 20;
    FColorBlockSize = 14;
}

void TRecentColorSelector::UpdateBlocks()
{
    const int n = FColors ? int(FColors->size()) : 0;
    // Squares are kept and recoloured, so a square survives even when this runs from a handler of
    // its own click, provided the list has not become shorter.
    while (FItems.size() > n)
        delete FItems.takeLast();
    while (FItems.size() < n)
        AddBlock(0, -1, QPoint(13 * int(FItems.size()), 2), 14);
    for (int j = 0; j < n; ++j) {
        const TColorValue* v = (*FColors)[size_t(j)].get();
        FItems[j]->Color = RgbOf(v->Color);
        FItems[j]->Alpha = AlphaOf(v->Color);
        FItems[j]->update();
    }
}

// Puts the colour at the front of the list. Opacity is ignored in the comparison, and the entry is
// stored opaque.
void TRecentColorSelector::AddRecentColor(TAlphaColor AColor)
{
    if (!FColors)
        return;
    const TColorRef rgb = RgbOf(AColor);
    auto same = std::find_if(FColors->begin(), FColors->end(),
                             [rgb](const std::unique_ptr<TColorValue>& v) { return RgbOf(v->Color) == rgb; });
    // A repeated colour frees its own place, so the last entry is dropped only for a new colour in
    // a full list of 20.
    if (same != FColors->end())
        FColors->erase(same);
    else if (FColors->size() == 20)
        FColors->pop_back();
    auto value = std::make_unique<TColorValue>();
    value->Color = ColorWithOpacity(rgb, 1.0);
    value->FillKind = TColorFillKind::ftSolid;
    FColors->insert(FColors->begin(), std::move(value));
    UpdateBlocks();
}

#include "moc_KvColorSelectors.cpp"
