/*
 * Shows the program's icons in two switchable groups, font glyphs and bitmaps, with a search box,
 * a row of tag chips, a grid and a floating magnifier in each group. BuildLibrary reads the
 * current tag from the manager's library and fills the grid with items that hold plain asset
 * addresses, so the assets must outlive the items. Choosing a chip stores the tag in the library
 * and then builds again. Pointer and key events in the grid become list signals, which the group
 * passes on as signals of the shared manager. The constructors leave the grids empty, so the owner
 * has to call BuildLibrary once the libraries have their tags.
 */
#include "libraries/icons/FrameIconPanel.h"

#include "PCommon/Language/UMessageID.h"
#include "libraries/icons/UIconManager.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Holds the asset's address as a quintptr. SetAssets writes it as a TWireBaseIconAsset pointer, so
// readers must cast back to that same type before any dynamic_cast.
constexpr int kAssetRole = Qt::UserRole + 40;
constexpr int kIconCell = 46;

// The glyph's character, drawn with the library's icon font.
QString GlyphText(const TWireSvgAsset* ASvg)
{
    // A negative code means the asset has no glyph; the empty string makes the callers draw
    // nothing.
    if (ASvg->Code() < 0)
        return QString();
    // Going through UCS-4 keeps codes above 0xFFFF whole: 0x1F600 becomes a surrogate pair of two
    // QChars, where a single QChar would cut it off.
    const char32_t code = char32_t(ASvg->Code());
    return QString::fromUcs4(&code, 1);
}

// Gives null for a null item and also for an item without the role, since a missing value reads as
// 0.
TWireBaseIconAsset* ItemAsset(const QListWidgetItem* AItem)
{
    return AItem ? reinterpret_cast<TWireBaseIconAsset*>(AItem->data(kAssetRole).value<quintptr>()) : nullptr;
}

// Draws a glyph with its icon font, or a bitmap icon, centred in the cell; nothing is
// made for an icon before it is painted.
class TIconItemDelegate : public QStyledItemDelegate {
public:
    TIconItemDelegate(QObject* AParent, bool AIsVector) : QStyledItemDelegate(AParent), FIsVector(AIsVector) {}
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        auto* asset = reinterpret_cast<TWireBaseIconAsset*>(AIndex.data(kAssetRole).value<quintptr>());
        const QRectF cell = AOption.rect;
        // The view uses one painter for its items, so the font, pen and render hint set here must
        // be undone before the next cell.
        APainter->save();
        // Selection wins over hovering when both apply. The fill stops 2 pixels short of the
        // cell's edges, which leaves gaps between neighbours.
        if (AOption.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            APainter->fillRect(cell.adjusted(2, 2, -2, -2), QColor::fromRgba((AOption.state & QStyle::State_Selected) ? 0xFFD0E4F5 : 0xFFEAEAEA));
        // A null asset fails both casts, so such a cell shows its background and nothing else.
        if (auto* svg = FIsVector ? dynamic_cast<TWireSvgAsset*>(asset) : nullptr) {
            QFont font(svg->LibName());
            font.setPixelSize(24);
            APainter->setFont(font);
            APainter->setPen(QColor::fromRgba(0xFF444444));
            APainter->drawText(cell, Qt::AlignCenter, GlyphText(svg));
        } else if (auto* png = dynamic_cast<TWireIconAsset*>(asset)) {
            const QImage bitmap = png->Bitmap();
            if (!bitmap.isNull()) {
                // Small pictures are enlarged as well as large ones reduced: 16x8 becomes 24x12
                // and 48x96 becomes 12x24.
                const QSizeF size = QSizeF(bitmap.size()).scaled(QSizeF(24, 24), Qt::KeepAspectRatio);
                const QRectF target(cell.center() - QPointF(size.width() / 2, size.height() / 2), size);
                APainter->setRenderHint(QPainter::SmoothPixmapTransform);
                APainter->drawImage(target, bitmap);
            }
        }
        APainter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(kIconCell, kIconCell); }

private:
    bool FIsVector;
};

// A search result: the asset's words matched, lower-cased once.
class TIconSearchData : public ISearchData {
public:
    // The keys are joined with commas before lower-casing, so "Home" and "House" are matched as
    // "home,house".
    explicit TIconSearchData(TWireBaseIconAsset* AAsset)
        : FAsset(AAsset), FMatch(AAsset->SearchKeys.join(QLatin1Char(',')).toLower())
    {
    }
    QString GetMatchContent() const override { return FMatch; }
    QString GetDisplayName() const override
    {
        return FAsset->DisplaySearchKey.isEmpty() ? FAsset->SearchKeys.join(QLatin1Char(',')) : FAsset->DisplaySearchKey;
    }
    QString GetKey() const override { return FAsset->ID(); }
    // Font icons give a null image here; their result rows get the glyph through StyleDropItem
    // instead.
    QImage GetBitmap() const override
    {
        auto* png = dynamic_cast<TWireIconAsset*>(FAsset);
        return png ? png->Bitmap() : QImage();
    }
    TWireBaseIconAsset* Asset() const { return FAsset; }

private:
    TWireBaseIconAsset* FAsset;
    QString FMatch;
};

// Feeds the search box from a callback, which is asked at the first GetCount or GetItem and not at
// construction, so the libraries may load after the panel is made.
class TIconSearchAdapter : public ISearchDataAdapter {
public:
    explicit TIconSearchAdapter(std::function<QList<TWireBaseIconAsset*>()> AAssets) : FAssets(std::move(AAssets)) {}
    int GetCount() const override
    {
        Fill();
        return int(FItems.size());
    }
    ISearchDataPtr GetItem(int AIndex) const override
    {
        Fill();
        return AIndex >= 0 && AIndex < FItems.size() ? FItems.at(AIndex) : nullptr;
    }
    void Reset() { FItems.clear(); }

private:
    void Fill() const
    {
        // An empty answer is not remembered: while the library has no assets the callback is asked
        // again at the next call, and the first non-empty list is kept.
        if (!FItems.isEmpty())
            return;
        for (TWireBaseIconAsset* a : FAssets())
            FItems.append(std::make_shared<TIconSearchData>(a));
    }
    std::function<QList<TWireBaseIconAsset*>()> FAssets;
    mutable QList<ISearchDataPtr> FItems;
};

// The glyph or picture of an item, made when it is dragged.
class TIconDragThumb : public IListBoxItemDragThumb {
public:
    // Reuses the grid's delegate on a transparent 46x46 image. The option has no selected or hover
    // state, so no background is painted. The item must belong to a list, because its model index
    // comes from there.
    QImage GetItemDragThumb(QListWidgetItem* AItem) override
    {
        QImage img(kIconCell, kIconCell, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        QStyleOptionViewItem option;
        option.rect = img.rect();
        TIconItemDelegate(nullptr, dynamic_cast<TWireSvgAsset*>(ItemAsset(AItem)) != nullptr)
            .paint(&p, option, AItem->listWidget()->indexFromItem(AItem));
        return img;
    }
};
} // namespace

// ---- tag row ----

TWireIconTagPanel::TWireIconTagPanel(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("IconTagPanel"));
}

// Starts with the "all" tag as the checked one. The title has to be set before Relayout, which
// checks the chips by comparing titles.
void TWireIconTagPanel::SetIconTags(TIconTags* ATags)
{
    FTags = ATags;
    FCurrentTitle = ATags ? ATags->GetAll()->Title : QString();
    Relayout();
}

void TWireIconTagPanel::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    Relayout();
}

// Rebuilds the row for the present width. LayoutIconTagChips places a leading run of the tags as
// chips, and the remaining ones go into the menu behind the "more" button.
void TWireIconTagPanel::Relayout()
{
    // Setting the height at the end can cause a resize event that calls back into this method; the
    // flag ends that inner call.
    if (!FTags || FIsChanging)
        return;
    FIsChanging = true;
    qDeleteAll(FChips);
    FChips.clear();
    QFont font = this->font();
    font.setPixelSize(12);
    const QFontMetricsF fm(font);
    const QList<TIconTagSource*>& tags = FTags->GetTags();
    std::vector<double> widths;
    // Text width rounded up, plus 7: a title 30.2 wide gives 31 + 6 + 1 = 38.
    for (TIconTagSource* t : tags)
        widths.push_back(std::ceil(fm.horizontalAdvance(t->Title)) + 6 + 1);
    const TIconTagChipLayout layout = LayoutIconTagChips(widths, width());
    for (size_t i = 0; i < layout.Chips.size(); ++i) {
        // Chip i stands for tag i, so the layout must keep the order of the tags.
        TIconTagSource* tag = tags.at(qsizetype(i));
        auto* chip = new QToolButton(this);
        chip->setObjectName(QStringLiteral("IconTag_") + tag->Title);
        chip->setText(tag->Title);
        chip->setFont(font);
        chip->setCheckable(true);
        chip->setAutoRaise(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 3px; background: #FFFFFF; padding: 0; }"
                                           "QToolButton:checked { background: #C0C0C0; }"));
        chip->setGeometry(int(layout.Chips[i].X), int(layout.Chips[i].Y), int(layout.Chips[i].Width), int(kIconTagChipHeight));
        // The chips are new after every resize, so the choice is restored from the stored title
        // and not from the old buttons.
        chip->setChecked(tag->Title == FCurrentTitle);
        // The tag pointer is kept in the connection and must stay valid as long as the chip does.
        connect(chip, &QToolButton::clicked, this, [this, tag] { Choose(tag); });
        chip->show();
        FChips.append(chip);
    }
    if (layout.HasMore) {
        // The button and its menu are made at the first overflow and then reused; later layouts
        // just refill, move, show or hide them.
        if (!FMore) {
            FMore = new QToolButton(this);
            FMore->setObjectName(QStringLiteral("IconTagMore"));
            FMore->setText(QStringLiteral("\u2026"));
            FMore->setAutoRaise(true);
            FMenu = new QMenu(FMore);
            connect(FMore, &QToolButton::clicked, this, [this] { FMenu->popup(FMore->mapToGlobal(QPoint(0, FMore->height()))); });
        }
        FMenu->clear();
        // Continues where the chips ended: with 12 tags and 8 chips, the menu gets tags 8 to 11.
        for (qsizetype i = qsizetype(layout.Chips.size()); i < tags.size(); ++i) {
            TIconTagSource* tag = tags.at(i);
            QAction* a = FMenu->addAction(tag->Title);
            a->setCheckable(true);
            a->setChecked(tag->Title == FCurrentTitle);
            connect(a, &QAction::triggered, this, [this, tag] { Choose(tag); });
        }
        FMore->setGeometry(int(layout.MoreX), int(layout.MoreY), int(kIconTagMoreWidth), int(kIconTagChipHeight));
        FMore->show();
    } else if (FMore) {
        FMore->hide();
    }
    FMeasureHeight = layout.MeasureHeight;
    // The height is touched only when it changes, which spares the parent layout a pass at each
    // resize.
    if (minimumHeight() != FMeasureHeight)
        setFixedHeight(FMeasureHeight);
    FIsChanging = false;
}

// Updates check marks without rebuilding the row, since it runs inside the click of a chip that
// Relayout would delete.
void TWireIconTagPanel::Choose(TIconTagSource* ATag)
{
    FCurrentTitle = ATag->Title;
    // A click on the current chip has already switched it off, as checkable buttons toggle; this
    // loop switches it on again.
    for (QToolButton* chip : FChips)
        chip->setChecked(chip->text() == FCurrentTitle);
    // The menu does not exist until the tags have overflowed once.
    if (FMenu)
        for (QAction* a : FMenu->actions())
            a->setChecked(a->text() == FCurrentTitle);
    emit TagChanged(ATag);
}

// ---- magnifier ----

TIconZoomerText::TIconZoomerText(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("IconZoomerText"));
}

void TIconZoomerText::SetText(const QString& AText)
{
    FText = AText;
    update();
}

QStringList TIconZoomerText::Lines() const
{
    // Takes the first five comma-separated parts; at 14 pixels a line they need 70 pixels of
    // height.
    return FText.isEmpty() ? QStringList() : FText.split(QLatin1Char(',')).mid(0, 5);
}

void TIconZoomerText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(Qt::black);
    const QStringList lines = Lines();
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(0, 14 * i, 144, 14), Qt::AlignCenter | Qt::TextSingleLine, lines[i]);
}

TIconZoomer::TIconZoomer(QWidget* AParent) : QWidget(AParent), FText(new TIconZoomerText(this))
{
    setObjectName(QStringLiteral("IconZoomer"));
    // Pointer events pass through to what lies beneath, so the floating magnifier does not take
    // them from other widgets.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(164, 164);
    // The text starts at 85, below the picture area, and is 164 - 85 - 4 = 75 high, enough for the
    // five lines.
    FText->setGeometry(10, 5 + 76 + 4, 144, 164 - (5 + 76 + 4) - 4);
    hide();
}

// A null picture leaves the previous picture and text in place. A valid one clears the glyph, so
// one kind of content is held at a time.
void TIconZoomer::SetSourceData(const QImage& ABmp, const QString& AName)
{
    if (!ABmp.isNull()) {
        FBitmap = ABmp.copy();
        FGlyph.clear();
        resize(164, 164);
        FText->SetText(AName);
    }
    update();
}

void TIconZoomer::SetSourceData(TWireSvgAsset* AAsset)
{
    if (AAsset) {
        // The bitmap must be emptied, because paintEvent looks at it first and would keep drawing
        // the old picture instead of the glyph.
        FBitmap = QImage();
        FFamily = AAsset->LibName();
        FGlyph = GlyphText(AAsset);
        resize(164, 164);
        FText->SetText(AAsset->DisplaySearchKey);
    }
    update();
}

void TIconZoomer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(0.8);
    p.setPen(QColor::fromRgba(0xFF393939));
    p.setBrush(QColor::fromRgba(0xFFF3F3F3));
    // Half a pixel inwards, so that the one-pixel outline lies on whole pixels inside the widget.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // The translucency is meant for the frame and its fill; the icon is drawn opaque.
    p.setOpacity(1);
    // The top area: margins 10, 5, 10 and 76 high.
    const QRectF top(10, 5, width() - 20, 76);
    if (!FBitmap.isNull()) {
        const QSizeF size = QSizeF(FBitmap.size()).scaled(QSizeF(60, 60), Qt::KeepAspectRatio);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(top.center() - QPointF(size.width() / 2, size.height() / 2), size), FBitmap);
    } else if (!FGlyph.isEmpty()) {
        QFont font(FFamily);
        font.setPixelSize(60);
        p.setFont(font);
        p.setPen(QColor::fromRgba(0xFF444444));
        p.drawText(top, Qt::AlignCenter, FGlyph);
    }
}

// ---- grid ----

TIconList::TIconList(QWidget* AParent, bool AIsVector) : TKVListBox(AParent), FIsVector(AIsVector)
{
    setProperty("tagString", QStringLiteral("AutoDrag"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // Without tracking, moves arrive only while a button is held and Hovered would not follow the
    // pointer.
    viewport()->setMouseTracking(true);
    setItemDelegate(new TIconItemDelegate(this, AIsVector));
    SetAllowDrag(true);
    DragThumbType = TDragThumbType::TbLeftTop;
    RegisterItemDragThumb(std::make_shared<TIconDragThumb>());
}

// Replaces the grid's content. The old items are deleted, so item pointers kept from before become
// invalid, and the selection is lost.
void TIconList::SetAssets(const QList<TWireBaseIconAsset*>& AAssets)
{
    setUpdatesEnabled(false);
    clear();
    for (TWireBaseIconAsset* a : AAssets) {
        auto* item = new QListWidgetItem();
        item->setData(kAssetRole, QVariant::fromValue(reinterpret_cast<quintptr>(a)));
        item->setToolTip(a->DisplaySearchKey);
        item->setSizeHint(QSize(kIconCell, kIconCell));
        addItem(item);
    }
    setUpdatesEnabled(true);
}

void TIconList::resizeEvent(QResizeEvent* AEvent)
{
    TKVListBox::resizeEvent(AEvent);
    // One column for every full 80 pixels plus one, so cells stay narrower than 80: a width of 239
    // gives 3 columns of 79, and 240 gives 4 of 60.
    const int columns = int(std::trunc(double(AEvent->size().width()) / 80.0)) + 1;
    if (columns != FColumns)
        FColumns = columns;
    // The width is kept at 1 or more, because an empty grid size would switch the view's grid
    // layout off.
    setGridSize(QSize(qMax(1, viewport()->width() / FColumns), kIconCell));
}

void TIconList::enterEvent(QEnterEvent* AEvent)
{
    TKVListBox::enterEvent(AEvent);
    emit Entered();
}

void TIconList::leaveEvent(QEvent* AEvent)
{
    TKVListBox::leaveEvent(AEvent);
    emit Left();
}

void TIconList::mouseMoveEvent(QMouseEvent* AEvent)
{
    TKVListBox::mouseMoveEvent(AEvent);
    // Between items nothing is emitted, so the magnifier keeps the last icon.
    if (TWireBaseIconAsset* asset = ItemAsset(itemAt(AEvent->position().toPoint())))
        emit Hovered(asset);
}

// DragStarted is emitted at the press itself, before it is known whether a drag follows. Its asset
// is null when the press hits no item.
void TIconList::mousePressEvent(QMouseEvent* AEvent)
{
    const QPoint at = AEvent->position().toPoint();
    // Both corners belong to the rectangle, which makes it 9x9: a press at (100, 50) covers 96 to
    // 104 across and 46 to 54 down.
    FDownRange = QRect(at - QPoint(4, 4), at + QPoint(4, 4));
    TKVListBox::mousePressEvent(AEvent);
    emit DragStarted(ItemAsset(itemAt(at)));
}

void TIconList::mouseReleaseEvent(QMouseEvent* AEvent)
{
    const QPoint at = AEvent->position().toPoint();
    TKVListBox::mouseReleaseEvent(AEvent);
    // A release near the press counts as a click and carries the asset. After a press at (100,
    // 50), a release at (110, 50) reports null, so receivers must accept null.
    TWireBaseIconAsset* asset = FDownRange.contains(at) ? ItemAsset(itemAt(at)) : nullptr;
    emit DragEnded(asset);
}

void TIconList::keyPressEvent(QKeyEvent* AEvent)
{
    // Enter acts as a click on the current item: DragEnded comes without a DragStarted before it,
    // and the base class does not see the key.
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) && currentItem()) {
        emit DragEnded(ItemAsset(currentItem()));
        return;
    }
    TKVListBox::keyPressEvent(AEvent);
}

// ---- one group ----

TFrame_IconGroup::TFrame_IconGroup(QWidget* AParent, TIconManager* AManager, bool AIsVector)
    : QWidget(AParent), FManager(AManager), FIsVector(AIsVector)
{
    setObjectName(AIsVector ? QStringLiteral("Frame_VectorIcons") : QStringLiteral("Frame_ClassicIcons"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FSearch = new TKvSearchEdit(this);
    FSearch->setObjectName(QStringLiteral("Edt_Search"));
    FSearch->SetPromptText(MessageTexts[msgIconSearchHint]);
    FSearch->SetDropItemHeight(30);
    FSearch->SetDropDownCount(10);
    FSearch->SetSearchMode(AIsVector ? TSearchMode::siFontIcon : TSearchMode::siBitmap);
    // The adapter gets a callback and not a list, so nothing is read from the manager while the
    // group is being built.
    FSearch->SetAdapter(std::make_shared<TIconSearchAdapter>([this] { return AllAssets(); }));
    connect(FSearch, &TKvSearchEdit::ResultChosen, this, [this](ISearchDataPtr AData) {
        if (AData)
            SearchResultChosen(AData->GetKey());
    });
    FSearch->StyleDropItem = [AIsVector](TSearchListViewItem* AItem, ISearchDataPtr AData) {
        auto* data = dynamic_cast<TIconSearchData*>(AData.get());
        auto* svg = data ? dynamic_cast<TWireSvgAsset*>(data->Asset()) : nullptr;
        // Bitmap results keep their ordinary row, and so does any data that is not a font icon.
        if (!AIsVector || !svg)
            return;
        AItem->SetFontIconFamily(svg->LibName());
        AItem->SetFontIconCode(GlyphText(svg));
    };
    FTagPanel = new TWireIconTagPanel(this);
    connect(FTagPanel, &TWireIconTagPanel::TagChanged, this, [this](TIconTagSource* ATag) {
        // The library must learn the new tag first, because BuildLibrary reads the tag back from
        // it.
        if (TIconTags* tags = Tags())
            tags->SetCurrent(ATag);
        BuildLibrary();
    });
    FList = new TIconList(this, AIsVector);
    FList->setObjectName(AIsVector ? QStringLiteral("Lst_IconFonts") : QStringLiteral("Lst_Icons"));
    // Both groups emit through the same manager, so the list is passed along to tell the receiver
    // which grid the icon came from.
    connect(FList, &TIconList::DragStarted, this,
            [this](TWireBaseIconAsset* AAsset) { emit FManager->IconDragStarted(FList, AAsset); });
    connect(FList, &TIconList::DragEnded, this,
            [this](TWireBaseIconAsset* AAsset) { emit FManager->IconDragEnded(FList, AAsset); });
    // The magnifier floats in the window beside the grid while the pointer is over it.
    FZoomer = new TIconZoomer(this);
    connect(FList, &TIconList::Entered, this, [this] {
        TIconTags* tags = Tags();
        // With nothing in the current tag there is nothing to magnify, so the magnifier stays
        // hidden.
        if (!tags || !tags->GetCurrent() || tags->GetCurrent()->List.isEmpty())
            return;
        QWidget* form = window();
        // As a child of the group it would be clipped at the group's edge. The parent is compared
        // at each entry, because the group may have been put into another window since.
        if (FZoomer->parentWidget() != form)
            FZoomer->setParent(form);
        // Placed with its left edge at the grid's right edge and their tops level. setParent hides
        // a widget, so the show call has to follow it.
        FZoomer->move(FList->mapTo(form, QPoint(FList->width(), 0)));
        FZoomer->show();
        FZoomer->raise();
        FZoomer->update();
    });
    connect(FList, &TIconList::Left, this, [this] { FZoomer->hide(); });
    connect(FList, &TIconList::Hovered, this, [this](TWireBaseIconAsset* AAsset) {
        if (auto* svg = dynamic_cast<TWireSvgAsset*>(AAsset))
            FZoomer->SetSourceData(svg);
        else if (auto* png = dynamic_cast<TWireIconAsset*>(AAsset))
            FZoomer->SetSourceData(png->Bitmap(), png->DisplaySearchKey);
    });
    auto* searchRow = new QWidget(this);
    auto* sl = new QHBoxLayout(searchRow);
    sl->setContentsMargins(6, 4, 6, 6);
    sl->addWidget(FSearch);
    layout->addWidget(searchRow);
    auto* tagRow = new QWidget(this);
    auto* tl = new QHBoxLayout(tagRow);
    tl->setContentsMargins(6, 2, 6, 0);
    tl->addWidget(FTagPanel);
    layout->addWidget(tagRow);
    layout->addWidget(FList, 1);
}

TFrame_IconGroup::~TFrame_IconGroup()
{
    // After the first hover the magnifier can belong to the window, so it would not go away with
    // the group's own children.
    delete FZoomer;
}

// Can be null, and the callers in this group check for that before using it.
TIconTags* TFrame_IconGroup::Tags() const
{
    return FIsVector ? FManager->SvgLibrary().GetIconTags() : FManager->IconLibrary().GetIconTags();
}

QList<TWireBaseIconAsset*> TFrame_IconGroup::AllAssets() const
{
    QList<TWireBaseIconAsset*> list;
    if (FIsVector)
        for (TWireSvgAsset* a : FManager->SvgLibrary().GetAllAssets())
            list.append(a);
    else
        for (TWireIconAsset* a : FManager->IconLibrary().GetAllAssets())
            list.append(a);
    return list;
}

// Brings the grid in line with the library's current tag, and can be called repeatedly.
void TFrame_IconGroup::BuildLibrary()
{
    TIconTags* tags = Tags();
    if (!tags) {
        FList->clear();
        // Forgetting the shown tag makes the next call fill the grid again, even if the same tag
        // comes back.
        FShownTag = nullptr;
        return;
    }
    // An empty chip row is the sign that the tags have not been handed over yet. Later calls skip
    // this, which keeps the user's choice in the row.
    if (FTagPanel->Chips().isEmpty())
        FTagPanel->SetIconTags(tags);
    TIconTagSource* current = tags->GetCurrent();
    // The all tag's grid is filled once and kept; the others whenever they are chosen.
    if (current == tags->GetAll() && FShownTag == current && FAllBuilt)
        return;
    FShownTag = current;
    FAllBuilt = current == tags->GetAll();
    ++FBuildCount;
    FList->SetAssets(current->List);
}

void TFrame_IconGroup::SetSearchFocus()
{
    FSearch->setFocus(Qt::OtherFocusReason);
}

// Selects the found icon if the shown tag contains it. Otherwise the selection stays as it is, but
// IconSearched is still emitted. An unknown key does nothing.
void TFrame_IconGroup::SearchResultChosen(const QString& AKey)
{
    // The casts bring the two asset types to their common base, which the conditional expression
    // needs and which the comparison with the stored address relies on.
    TWireBaseIconAsset* asset = FIsVector ? static_cast<TWireBaseIconAsset*>(FManager->FindSvgAsset(AKey))
                                          : static_cast<TWireBaseIconAsset*>(FManager->FindPngAsset(AKey));
    if (!asset)
        return;
    for (int i = 0; i < FList->count(); ++i)
        if (ItemAsset(FList->item(i)) == asset) {
            FList->setCurrentRow(i);
            break;
        }
    emit FManager->IconSearched(asset);
}

// ---- panel ----

TFrame_IconPanel::TFrame_IconPanel(QWidget* AParent, TIconManager* AManager) : QWidget(AParent), FManager(AManager)
{
    setObjectName(QStringLiteral("Frame_IconPanel"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFFAFAFA));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QWidget(this);
    header->setFixedHeight(28);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(6, 2, 6, 2);
    auto* title = new QLabel(MessageTexts[msgIcon], header);
    title->setObjectName(QStringLiteral("Lab_IconTitle"));
    title->setStyleSheet(QStringLiteral("color: #707070;"));
    hl->addWidget(title, 1);
    FLibButton = new QToolButton(header);
    FLibButton->setObjectName(QStringLiteral("Btn_IconLibMenu"));
    FLibButton->setText(MessageTexts[msgMainVectorIcon]);
    FLibButton->setAutoRaise(true);
    FLibButton->setPopupMode(QToolButton::InstantPopup);
    FLibMenu = new QMenu(FLibButton);
    FVectorAction = FLibMenu->addAction(MessageTexts[msgMainVectorIcon]);
    FClassicAction = FLibMenu->addAction(MessageTexts[msgMainClassicIcon]);
    FVectorAction->setObjectName(QStringLiteral("MenuItem_VectorIcon"));
    FClassicAction->setObjectName(QStringLiteral("MenuItem_ClassicIcon"));
    FVectorAction->setCheckable(true);
    FClassicAction->setCheckable(true);
    FVectorAction->setChecked(true);
    FLibButton->setMenu(FLibMenu);
    connect(FVectorAction, &QAction::triggered, this, [this] { ShowVector(true); });
    connect(FClassicAction, &QAction::triggered, this, [this] { ShowVector(false); });
    hl->addWidget(FLibButton);
    layout->addWidget(header);
    FStack = new QStackedWidget(this);
    FVector = new TFrame_IconGroup(FStack, AManager, true);
    FClassic = new TFrame_IconGroup(FStack, AManager, false);
    // The order matters: ShowVector expects the vector group at index 0 and the classic one at 1.
    FStack->addWidget(FVector);
    FStack->addWidget(FClassic);
    layout->addWidget(FStack, 1);
}

void TFrame_IconPanel::ShowVector(bool AVector)
{
    // The marks are set before the early return, because choosing the entry already checked has
    // just unchecked it.
    FVectorAction->setChecked(AVector);
    FClassicAction->setChecked(!AVector);
    if (IsVectorShown() == AVector)
        return;
    FStack->setCurrentIndex(AVector ? 0 : 1);
    FLibButton->setText(MessageTexts[AVector ? msgMainVectorIcon : msgMainClassicIcon]);
    // Must follow the switch, as BuildLibrary fills whichever group is shown. The classic grid is
    // therefore not filled through the panel until it is first opened.
    BuildLibrary();
}

void TFrame_IconPanel::BuildLibrary()
{
    (IsVectorShown() ? FVector : FClassic)->BuildLibrary();
}

void TFrame_IconPanel::SetSearchFocus()
{
    (IsVectorShown() ? FVector : FClassic)->SetSearchFocus();
}

// Items of other kinds of list may keep something else under the same role number, so their data
// is not read as an address; they give null, as does an item that is in no list.
TWireBaseIconAsset* TFrame_IconPanel::AssetOfItem(const QListWidgetItem* AItem)
{
    return AItem && AItem->listWidget() && qobject_cast<TIconList*>(AItem->listWidget()) ? ItemAsset(AItem) : nullptr;
}

#include "moc_FrameIconPanel.cpp"
