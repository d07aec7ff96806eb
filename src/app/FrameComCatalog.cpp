/*
 * Offers component types for placing: models are sorted by category into a strip and drawer lists,
 * and entries are placed by double-click or through the search box. FillCatalogLists drives a
 * refill: it rebuilds the drawer, fills each list and lays out the strip. Each entry carries its
 * type identifier in an item role, which tooltips, pictures and InsertRequested all go back to.
 * Pictures are lazy icons whose drawing runs on first paint, against the page open at that moment.
 * A cell delegate paints picture and name using rectangles computed by the list.
 */
#include "app/FrameComCatalog.h"

#include "Libs/KvComs/KvSearchEdit.h"
#include "app/UComCatalogPictures.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "Tavren/Tavren.Logger.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireFactory.h"
#include "libraries/icons/UIconManager.h"

#include <QApplication>
#include <QIconEngine>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {
// Where an entry keeps the type it stands for.
constexpr int kTypeIDRole = Qt::UserRole + 7;
// Sizes the array that FillCatalogLists indexes with the category's integer value, so it must stay
// above the highest value of TWireComsClassify; a category added beyond it would write past the
// array.
constexpr int kCategoryCount = 8; // WcBasic .. WcComment
constexpr int kJapaneseDrawerRowHeight = 84;

// Read when NewDrawerList makes a list, so a change of interface language reaches the rows at the
// next BuildComDrawer, not before. The ten extra pixels all go to the name, since the picture
// keeps its place and size.
int DrawerRowHeight()
{
    return TWireComModelManager::Instance().InterfaceLanguage() == TWireInterfaceLanguage::Japanese
        ? kJapaneseDrawerRowHeight
        : TFrame_ComCatalog::kDrawerRowHeight;
}

// A quick-search entry shown with its kind's catalogue picture.
class TKindPictureSearchData : public ISearchData {
public:
    // Forwards texts and key to the wrapped entry and replaces only the bitmap, which is requested
    // from APicture at every GetBitmap call; nothing is kept here.
    TKindPictureSearchData(ISearchDataPtr AData, std::function<QImage(const QString&)> APicture)
        : FData(std::move(AData)), FPicture(std::move(APicture)) {}
    QString GetMatchContent() const override { return FData->GetMatchContent(); }
    QString GetDisplayName() const override { return FData->GetDisplayName(); }
    QString GetKey() const override { return FData->GetKey(); }
    QImage GetBitmap() const override { return FPicture(GetKey()); }

private:
    ISearchDataPtr FData;
    std::function<QImage(const QString&)> FPicture;
};

// What the search box searches: the catalogue's quick-search entries whose type the
// factory can make (a found entry is placed at once, so it must not fail), each shown
// with the picture its catalogue entry shows.
class TBuildableModelSearch : public TCollectedSearchAdapter {
public:
    explicit TBuildableModelSearch(std::function<QImage(const QString&)> APicture) : FPicture(std::move(APicture)) {}

protected:
    void Collect(std::vector<ISearchDataPtr>& AItems) const override
    {
        // The key is tested before the item is moved into its wrapper, as item is empty
        // afterwards. Null items are skipped, and each wrapper gets its own copy of the picture
        // function.
        const TWireComModelManager& models = TWireComModelManager::Instance();
        for (int i = 0; i < models.GetCount(); ++i)
            if (ISearchDataPtr item = models.GetItem(i); item && TWireFactory::IsRegistered(item->GetKey()))
                AItems.push_back(std::make_shared<TKindPictureSearchData>(std::move(item), FPicture));
    }

private:
    std::function<QImage(const QString&)> FPicture;
};
// An entry's picture, drawn the first time it is asked for (the list paints the entry, a
// drag or a search shows it): a drawer that stays closed draws none of its kinds, and the
// idle window holds the tiles it showed. Before drawing, its size is known: the tile is
// exactly ASize. Copies share the drawing.
class TKindTileIconEngine : public QIconEngine {
public:
    // The icon starts out null, which together with a set Draw function marks the tile as still to
    // be drawn.
    TKindTileIconEngine(std::function<QImage()> ADraw, const QSize& ASize)
        : FShared(std::make_shared<TShared>(TShared{std::move(ADraw), QIcon()})), FSize(ASize) {}

    // As an icon of the drawn tile answers: the tile, scaled down to fit ASize.
    QSize actualSize(const QSize& ASize, QIcon::Mode, QIcon::State) override
    {
        // Answers from the declared size without calling Drawn(), so measuring an entry does not
        // draw it. A 64x40 tile asked to fit 32x32 gives 32x20; asked for 100x100 it stays 64x40,
        // as it is never enlarged.
        QSize size = FSize;
        if (!size.isEmpty() && (size.width() > ASize.width() || size.height() > ASize.height()))
            size.scale(ASize, Qt::KeepAspectRatio);
        return size;
    }
    void paint(QPainter* APainter, const QRect& ARect, QIcon::Mode AMode, QIcon::State AState) override
    {
        Drawn().paint(APainter, ARect, Qt::AlignCenter, AMode, AState);
    }
    QPixmap pixmap(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        return Drawn().pixmap(ASize, 1.0, AMode, AState);
    }
    QPixmap scaledPixmap(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState, qreal AScale) override
    {
        // ASize arrives already multiplied by the scale, while QIcon::pixmap multiplies by the
        // ratio itself, so it is divided first. A request of 128x80 at scale 2 becomes 64x40 at
        // ratio 2; undivided, it would ask for 256x160.
        return AScale > 1.0 ? Drawn().pixmap(ASize / AScale, AScale, AMode, AState) : pixmap(ASize, AMode, AState);
    }
    QList<QSize> availableSizes(QIcon::Mode AMode, QIcon::State AState) override
    {
        // Unlike actualSize and isNull, this needs the real icon and so triggers the drawing.
        return Drawn().availableSizes(AMode, AState);
    }
    // Judged by the declared size, so an entry not drawn yet does not count as having no icon, and
    // asking costs no drawing.
    bool isNull() override { return FSize.isEmpty(); }
    // The copy shares the TShared block through its pointer, so whichever copy is painted first
    // draws the tile for all of them.
    QIconEngine* clone() const override { return new TKindTileIconEngine(*this); }
    QString key() const override { return QStringLiteral("TKindTileIconEngine"); }

private:
    // Holds either the pending Draw function or, once that has run, its result.
    struct TShared {
        std::function<QImage()> Draw;
        QIcon Icon;
    };
    const QIcon& Drawn()
    {
        // Draw is dropped after its first run, which frees what it captured and also means that a
        // drawing that gave an empty image is not tried again at every paint.
        if (FShared->Icon.isNull() && FShared->Draw) {
            FShared->Icon = QIcon(QPixmap::fromImage(FShared->Draw()));
            FShared->Draw = nullptr;
        }
        return FShared->Icon;
    }
    std::shared_ptr<TShared> FShared;
    QSize FSize;
};

constexpr int kPictureTop = 4;
constexpr int kNameGap = 3;
constexpr int kCellMargin = 2;

// The name wrapped into ARoom: word by word where it can, anywhere where a word is wider
// than the room; the last line that fits takes the rest of the name, elided.
QStringList WrapName(const QString& AName, const QFont& AFont, const QRect& ARoom)
{
    QStringList lines;
    // An empty name or a room without width yields no lines, so callers draw nothing.
    if (AName.isEmpty() || ARoom.width() <= 0)
        return lines;
    const QFontMetrics metrics(AFont);
    // At least one line is given even when the room is lower than a line. With 12 px line spacing,
    // a room 25 px high holds 2 lines.
    const int maxLines = qMax(1, ARoom.height() / qMax(1, metrics.lineSpacing()));
    QTextLayout layout(AName, AFont);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's text range is read, because setting it is what
        // decides where the line breaks.
        line.setLineWidth(ARoom.width());
        // On the last allowed line the text runs from the line's start to the end of the name, not
        // just to the break, so that elidedText can see the overflow; a rest that fits comes back
        // unchanged. With two lines allowed, this happens on the second pass.
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(AName.mid(line.textStart()).trimmed(), Qt::ElideRight, ARoom.width());
            break;
        }
        // The space at a wrap belongs to the line's text and would shift the centred line if it
        // were kept.
        lines << AName.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Paints a catalogue cell: the kind's picture at the top, its name below in up to two lines
// (the basic strip shows the picture alone).
class TCatalogCellDelegate : public QStyledItemDelegate {
public:
    explicit TCatalogCellDelegate(TComCatalogList* AList) : QStyledItemDelegate(AList), FList(AList) {}

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        // Icon and text are taken out of a copy of the option before the style draws it, so the
        // style paints only the cell itself, such as background and selection. Left in, they would
        // be drawn a second time in the style's own layout.
        QStyleOptionViewItem option = AOption;
        initStyleOption(&option, AIndex);
        const QIcon icon = option.icon;
        const QString name = option.text;
        const QFont font = option.font;
        option.icon = QIcon();
        option.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, widget);
        const bool enabled = option.state.testFlag(QStyle::State_Enabled);
        // For an entry not shown before, this is where its tile gets drawn.
        icon.paint(APainter, FList->PictureRectOf(AOption.rect), Qt::AlignCenter,
                   enabled ? QIcon::Normal : QIcon::Disabled);
        if (FList->IsBasic() || name.isEmpty())
            return;
        const QRect room = FList->NameRectOf(AOption.rect);
        const QStringList lines = WrapName(name, font, room);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        // The view uses the same painter for the other cells, so font and pen must be restored.
        APainter->save();
        APainter->setFont(font);
        APainter->setPen(option.palette.color(enabled ? QPalette::Normal : QPalette::Disabled,
                                              selected ? QPalette::HighlightedText : QPalette::Text));
        // The same line spacing that WrapName divided the room by, so the lines it returned fit
        // one below the other.
        const int lineHeight = QFontMetrics(font).lineSpacing();
        int top = room.top();
        for (const QString& line : lines) {
            APainter->drawText(QRect(room.left(), top, room.width(), lineHeight), int(Qt::AlignHCenter | Qt::AlignTop), line);
            top += lineHeight;
        }
        APainter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        // Cells take the list's grid size whatever their name's length; the default hint, which
        // depends on the content, serves only while no grid is set.
        const QSize grid = FList->gridSize();
        return grid.isValid() ? grid : QStyledItemDelegate::sizeHint(AOption, AIndex);
    }

private:
    TComCatalogList* FList;
};

} // namespace

// ---- TComCatalogList ----------------------------------------------------------------------

TComCatalogList::TComCatalogList(QWidget* AParent, int ARowHeight, bool AIsBasic)
    : TKVGridListBox(AParent, ARowHeight), FIsBasic(AIsBasic)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The icon size is also the tile size: PictureRectOf places a rectangle of it and SetPictures
    // has tiles drawn to it, so a change here changes all three together.
    setIconSize(AIsBasic ? QSize(24, 24) : QSize(64, 40));
    setItemDelegate(new TCatalogCellDelegate(this));
    IsShowSnapToGuide = true;
    // Drawer lists show as many columns as 120 px cells fit, plus one.
    if (!AIsBasic)
        SetColumnsFollowWidth(120);
}

QRect TComCatalogList::PictureRectOf(const QRect& ACell) const
{
    // In a basic cell 32 px high, the 24 px picture starts at (32 - 24) / 2 = 4. In a drawer cell
    // the top is fixed, so a taller row leaves more room below for the name.
    const QSize size = iconSize();
    const int top = IsBasic() ? ACell.top() + (ACell.height() - size.height()) / 2 : ACell.top() + kPictureTop;
    return QRect(QPoint(ACell.left() + (ACell.width() - size.width()) / 2, top), size);
}

QRect TComCatalogList::NameRectOf(const QRect& ACell) const
{
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. In a cell 74 px high
    // starting at 0, the picture covers rows 4 to 43 and the name rows 47 to 71, which is 25 px; a
    // cell of 84 px gives 35 px.
    const int top = PictureRectOf(ACell).bottom() + 1 + kNameGap;
    return QRect(QPoint(ACell.left() + kCellMargin, top), QPoint(ACell.right() - kCellMargin, ACell.bottom() - kCellMargin));
}

QStringList TComCatalogList::ShownNameLines(const QListWidgetItem* AItem) const
{
    if (!AItem || IsBasic())
        return {};
    // Wraps with the same function and rectangle as the delegate's paint, so the two must change
    // together to keep the answer true to the screen.
    return WrapName(AItem->text(), AItem->font(), NameRectOf(visualItemRect(AItem)));
}

void TComCatalogList::mousePressEvent(QMouseEvent* AEvent)
{
    // Sent before the base class handles the press, so the other lists are already cleared and the
    // drag thumbnail values reset when it does.
    emit Pressed(this);
    TKVGridListBox::mousePressEvent(AEvent);
}

void TComCatalogList::mouseReleaseEvent(QMouseEvent* AEvent)
{
    TKVGridListBox::mouseReleaseEvent(AEvent);
    emit Released(this);
}

void TComCatalogList::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    TKVGridListBox::mouseDoubleClickEvent(AEvent);
    // Looked up after the base class has handled the event, so the test sees the selection as it
    // stands then. A double-click on empty space finds no item and sends nothing.
    QListWidgetItem* item = itemAt(AEvent->position().toPoint());
    if (item && item->isSelected())
        emit ItemDoubleClicked(this, item);
}

// ---- TFrame_ComCatalog --------------------------------------------------------------------

TFrame_ComCatalog::TFrame_ComCatalog(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("Frame_ComCatalog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Edt_SearchCom = new TKvSearchEdit(this);
    Edt_SearchCom->setObjectName(QStringLiteral("Edt_SearchCom"));
    // The function captures the frame as a plain pointer, so neither the adapter nor its entries
    // may be asked for a picture once the frame is gone.
    Edt_SearchCom->SetAdapter(std::make_shared<TBuildableModelSearch>([this](const QString& AType) { return SearchPicture(AType); }));
    Edt_SearchCom->SetDropSizeMode(TDropSizeMode::ddmFllowParentSize);
    // The key of a search entry is the type identifier itself, so a chosen result leaves through
    // the same signal as a double-clicked entry.
    connect(Edt_SearchCom, &TKvSearchEdit::ResultChosen, this, [this](ISearchDataPtr AData) {
        if (AData)
            emit InsertRequested(AData->GetKey());
    });
    layout->addWidget(Edt_SearchCom);
    Lst_BasicComs = new TComCatalogList(this, kBasicRowHeight, true);
    Lst_BasicComs->setObjectName(QStringLiteral("Lst_BasicComs"));
    Lst_BasicComs->setFixedHeight(kBasicRowHeight);
    // The strip needs no scroll bar, since LayoutBasicList makes it as high as its rows.
    Lst_BasicComs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WireList(Lst_BasicComs);
    layout->addWidget(Lst_BasicComs);
    // Stays an empty holder until BuildComDrawer puts a drawer in it; its stretch of 1 gives it
    // the height the search box and strip leave over.
    CalloutRectangle_Coms = new QWidget(this);
    CalloutRectangle_Coms->setObjectName(QStringLiteral("CalloutRectangle_Coms"));
    auto* callout = new QVBoxLayout(CalloutRectangle_Coms);
    callout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CalloutRectangle_Coms, 1);
    ResetString();
}

void TFrame_ComCatalog::ResetString()
{
    Edt_SearchCom->SetPromptText(MessageTexts[msgMainSearchComponents]);
}

QList<TComCatalogList*> TFrame_ComCatalog::DrawerLists() const
{
    return FDrawerLists;
}

QList<TComCatalogList*> TFrame_ComCatalog::AllLists() const
{
    QList<TComCatalogList*> lists{Lst_BasicComs};
    lists += FDrawerLists;
    return lists;
}

// Compares addresses only, so any list may be passed in.
bool TFrame_ComCatalog::IsCatalogList(const QListWidget* AList) const
{
    if (!AList)
        return false;
    for (const TComCatalogList* list : AllLists())
        if (list == AList)
            return true;
    return false;
}

QString TFrame_ComCatalog::TypeIDOfItem(const QListWidgetItem* AItem)
{
    return AItem ? AItem->data(kTypeIDRole).toString() : QString();
}

void TFrame_ComCatalog::WireList(TComCatalogList* AList)
{
    connect(AList, &TComCatalogList::Pressed, this, [this](TComCatalogList* AThis) {
        // Each list has its own selection; clearing the others at every press keeps at most one
        // entry marked across the strip and the drawer.
        ClearSelections(AThis);
        AThis->DragThumbOffset = QPoint(0, 0);
        AThis->ThumbSize = QSize(40, 40);
        emit ListPressed();
    });
    connect(AList, &TComCatalogList::Released, this, &TFrame_ComCatalog::ListReleased);
    connect(AList, &TComCatalogList::ItemDoubleClicked, this, [this](TComCatalogList*, QListWidgetItem* AItem) {
        // The callback is optional, and left unset it blocks nothing.
        if (IsInsertBlocked && IsInsertBlocked())
            return;
        const QString type = TypeIDOfItem(AItem);
        if (!type.isEmpty())
            emit InsertRequested(type);
    });
}

TComCatalogList* TFrame_ComCatalog::NewDrawerList()
{
    // Made without a parent; BuildComDrawer must hand it to a drawer entry, which then takes it
    // over.
    auto* list = new TComCatalogList(nullptr, DrawerRowHeight(), false);
    list->setObjectName(QStringLiteral("Lst_DrawerComs"));
    list->setProperty("styleLookup", QStringLiteral("listboxInvertstyle"));
    WireList(list);
    return list;
}

void TFrame_ComCatalog::BuildComDrawer()
{
    // The drawer is built anew every time: its lists belong to it.
    FDrawerLists.clear();
    // The list pointers were dropped just before because this destroys the lists. On the first
    // build the pointer is null and the delete does nothing. Pointers obtained earlier from
    // DrawerLists() or AllLists() are invalid from here on.
    delete FWireComDrawer;
    FWireComDrawer = new TWireDrawerGroup(CalloutRectangle_Coms);
    FWireComDrawer->setObjectName(QStringLiteral("FWireComDrawer"));
    CalloutRectangle_Coms->layout()->addWidget(FWireComDrawer);
    // Relies on the categories from WcInteractive to WcComment having consecutive values. The
    // basic category is left out, as the strip shows it.
    for (int category = int(TWireComsClassify::WcInteractive); category <= int(TWireComsClassify::WcComment);
         ++category) {
        TComCatalogList* list = NewDrawerList();
        const QString title = EnumStrManager()->GetEnumStr(TWireComsClassify(category));
        TWireDrawerItem* item = FWireComDrawer->AddItem(title, list);
        item->setProperty("tagString", QString::number(category));
        item->setProperty("tag", category);
        item->SetTitleHeight(kDrawerTitleHeight);
        item->Title()->Sides = Qt::TopEdge;
        item->Title()->FillColor = 0;
        item->Title()->StrokeColor = 0xFFB9B9B9;
        // FillCatalogLists reads this property back to choose the models for the list; without it
        // toInt() would give 0 for every list.
        list->setProperty("category", category);
        FDrawerLists << list;
    }
    // Connected before the remembered entry is opened below, so a signal sent by that opening is
    // handled too.
    connect(FWireComDrawer, &TWireDrawerGroup::ItemOpened, this, [this](QObject* AItem) { DrawerItemOpened(AItem); });
    TAppOption* options = GetAppOption();
    // The stored index may not match the drawer. With seven entries 0 to 6 are accepted, while -1
    // or 7 opens the first entry and corrects the option.
    const int index = options->ComClassifyOpenedIndex;
    if (index >= 0 && index < FWireComDrawer->Items().size()) {
        FWireComDrawer->SetOpenItemIndex(index);
    } else {
        FWireComDrawer->SetOpenItemIndex(0);
        options->ComClassifyOpenedIndex = 0;
    }
    FWireComDrawer->FinishAnimations();
    FWireComDrawer->show();
}

void TFrame_ComCatalog::DrawerItemOpened(QObject* AItem)
{
    // A selection left in an entry that is now closed would be out of sight, so all lists are
    // cleared. The position saved next is what BuildComDrawer opens the next time.
    ClearSelections(nullptr);
    GetAppOption()->ComClassifyOpenedIndex = FWireComDrawer->Items().indexOf(static_cast<TWireDrawerItem*>(AItem));
    emit DrawerOpened();
}

int TFrame_ComCatalog::MinimumLibsHeight() const
{
    // With seven entries this gives 7 * 25 + 100 = 275, or 345 while one is open; before the
    // drawer is built it is 100.
    const int entries = FWireComDrawer ? int(FWireComDrawer->Items().size()) : 0;
    const bool open = FWireComDrawer && FWireComDrawer->OpenItemIndex() >= 0;
    return kDrawerTitleHeight * entries + 100 + (open ? 70 : 0);
}

void TFrame_ComCatalog::FillCatalogLists(const QList<TWireComModel*>& AModels)
{
    // By category in the models' order; a type the factory cannot make is never offered.
    QList<TWireComModel*> byCategory[kCategoryCount];
    // The models must not be null. One without a category is left out of every list.
    for (TWireComModel* model : AModels) {
        const std::optional<TWireComsClassify> category = model->ComClassify();
        if (!category || !TWireFactory::IsRegistered(model->GetTypeID()))
            continue;
        byCategory[int(*category)] << model;
    }
    // Must come before the filling, as it replaces the drawer lists that are filled below.
    BuildComDrawer();
    LayoutBasicList(width());
    FillList(Lst_BasicComs, byCategory[int(TWireComsClassify::WcBasic)]);
    for (TComCatalogList* list : FDrawerLists)
        FillList(list, byCategory[list->property("category").toInt()]);
    // Repeated because a wide panel uses one column per entry, and the number of entries has only
    // now changed.
    LayoutBasicList(width());
}

void TFrame_ComCatalog::FillList(TComCatalogList* AList, const QList<TWireComModel*>& AModels)
{
    const bool chinese = TWireComModelManager::Instance().InterfaceLanguage() == TWireInterfaceLanguage::Chinese;
    QFont font = AList->font();
    font.setPixelSize(chinese ? 11 : 10);
    // Repainting is held back until the list is complete with its pictures.
    AList->setUpdatesEnabled(false);
    AList->clear();
    for (TWireComModel* model : AModels) {
        QString name;
        try {
            name = model->GetDisplayName();
        } catch (const std::exception& e) {
            // A title missing from the language pack leaves the entry nameless, not the list empty.
            TLogger::GetInstance()->Error(QStringLiteral("Catalogue entry %1: %2")
                                              .arg(model->GetTypeID(), QString::fromUtf8(e.what())));
        }
        auto* item = new QListWidgetItem(AList);
        // The basic strip shows pictures only; the name is its hint.
        if (!AList->IsBasic())
            item->setText(name);
        item->setToolTip(name);
        item->setFont(font);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        // Must be set before SetPictures runs, which reads the type from the item to know what to
        // draw.
        item->setData(kTypeIDRole, model->GetTypeID());
    }
    SetPictures(AList);
    AList->setUpdatesEnabled(true);
}

void TFrame_ComCatalog::SetPictures(TComCatalogList* AList)
{
    const QSize tile = AList->iconSize();
    for (int i = 0; i < AList->count(); ++i) {
        QListWidgetItem* item = AList->item(i);
        const QString type = TypeIDOfItem(item);
        // The icon owns the engine, and copies of the icon may outlive the frame. The function
        // therefore holds a guarded pointer and falls back to drawing without a page once the
        // frame is gone. Type and tile size are captured by value, so the item may go as well.
        item->setIcon(QIcon(new TKindTileIconEngine(
            [frame = QPointer<const TFrame_ComCatalog>(this), type, tile] {
                return frame ? frame->KindTile(type, tile) : TFrame_ComCatalog::KindTileOn(nullptr, type, tile);
            },
            tile)));
    }
}

QImage TFrame_ComCatalog::KindTile(const QString& ATypeID, const QSize& ATile) const
{
    // The page is asked for now, at drawing time, so a tile first shown after a page switch
    // follows the new page. With no callback set, the kind is drawn without a page.
    return KindTileOn(PageDocument ? PageDocument() : nullptr, ATypeID, ATile);
}

QImage TFrame_ComCatalog::KindTileOn(const TWirePageDocument* APage, const QString& ATypeID, const QSize& ATile)
{
    // A kind that shows a library icon loads the icon libraries to draw its tile; unless
    // something else had loaded them, they go again once the tile is drawn.
    const TIconManager::TPassingUse icons(*GetIconManager());
    // The returned image is finished before the icons object goes out of scope, so the libraries
    // stay in use for the whole drawing.
    return TComCatalogPictures::Instance().KindTile(ATypeID, APage, ATile);
}

QImage TFrame_ComCatalog::SearchPicture(const QString& ATypeID) const
{
    return KindTile(ATypeID, QSize(kSearchPictureSide, kSearchPictureSide));
}

void TFrame_ComCatalog::RefreshPictures()
{
    // Gives each entry a fresh, undrawn icon, which discards the tile drawn earlier; the work
    // itself waits until the entry is next painted.
    for (TComCatalogList* list : AllLists())
        SetPictures(list);
}

void TFrame_ComCatalog::LayoutBasicList(int APanelWidth)
{
    int columns = Lst_BasicComs->count();
    if (APanelWidth <= 120)
        columns = 3;
    else if (APanelWidth <= 200)
        columns = 4;
    // Columns are set before the rows are counted. In a 200 px panel, 10 entries stand in 4
    // columns, and 3 rows make the strip 96 px high; in a wider one they take a single row of 32
    // px. An empty strip still keeps one column and one row.
    Lst_BasicComs->SetColumns(qMax(1, columns));
    Lst_BasicComs->setFixedHeight(kBasicRowHeight * qMax(1, Lst_BasicComs->RowsNeeded()));
}

void TFrame_ComCatalog::ClearSelections(const QListWidget* AExcept)
{
    // With a null AExcept, no list is spared.
    for (TComCatalogList* list : AllLists())
        if (list != AExcept)
            list->clearSelection();
}

void TFrame_ComCatalog::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    LayoutBasicList(AEvent->size().width());
}

#include "moc_FrameComCatalog.cpp"
