/*
 * Shows the open document's masters as tiles and turns gestures on them into renames, deletions,
 * sorting and placement. RefreshMasters rebuilds the tiles from the master module, and each tile
 * carries a raw pointer to its master, which the menus, keys, double click and zoomer read back
 * through MasterOfItem. One event filter serves the title editor, the list, its viewport and the
 * search box. Renaming runs from StartEdit through EndEdit to a delayed RenameMaster, with
 * FHasExited making sure that an edit ends once. Placing a master only raises a project event; the
 * frame does not touch the page itself.
 */
#include "PCommon/PageTree/FrameMasterDisplay.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "Libs/KvComs/KvSearchEdit.h"
#include "Libs/KvComs/UAlert.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/UThumbTileList.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

namespace {
constexpr int kMasterRole = Qt::UserRole + 8;
constexpr int kMasterTileHeight = 120;
constexpr int kMasterTileIcon = 92;
constexpr int kMasterEditHeight = 17;
} // namespace

// ---- zoomer ---------------------------------------------------------------------------------

TMasterZoomer::TMasterZoomer(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("MasterZoomer"));
    // The zoomer floats over other widgets, so it lets the mouse through to whatever lies beneath
    // it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(164, 164);
    hide();
}

// Copies the thumbnail and title when the master changes, so painting does not go back to the
// master. Null leaves an empty frame; a pointer moving within one tile costs only a repaint.
void TMasterZoomer::SetSource(TWireMasterPage* AMaster)
{
    if (AMaster != FMaster) {
        FMaster = AMaster;
        FImage = AMaster ? AMaster->Thumb() : QImage();
        FTitle = AMaster ? AMaster->Title() : QString();
        resize(164, 164);
    }
    update();
}

void TMasterZoomer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintThumbPopupFrame(p, rect());
    // At 164 by 164 the picture area is 154 by 108 and ends at y 112. A 300 by 200 thumbnail is
    // fitted to 154 by 102 and centred there; the title gets the 42 px from y 117 down.
    const QRect imageArea(5, 5, width() - 10, 108);
    if (!FImage.isNull()) {
        const QSize fitted = FImage.size().scaled(imageArea.size(), Qt::KeepAspectRatio);
        const QRect target(imageArea.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
        p.drawImage(target, FImage);
    }
    p.setPen(Qt::black);
    p.drawText(QRect(5, imageArea.bottom() + 5, width() - 10, height() - imageArea.bottom() - 10),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FTitle);
}

// ---- the frame ------------------------------------------------------------------------------

TFrame_MasterDisplay::TFrame_MasterDisplay(QWidget* AParent, TProjectManager* AProjectManager)
    : QFrame(AParent), FProjectManager(AProjectManager), FAdapter(std::make_shared<TTitleSearchAdapter>())
{
    setObjectName(QStringLiteral("Frame_MasterDisplay"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFFAFAFA));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("Layout1"));
    auto* title = new QHBoxLayout(titleBar);
    title->setContentsMargins(8, 2, 4, 2);
    Lab_MasterTitle = new QLabel(titleBar);
    Lab_MasterTitle->setObjectName(QStringLiteral("Lab_MasterTitle"));
    title->addWidget(Lab_MasterTitle, 1);
    BtnMasterSort = new QToolButton(titleBar);
    BtnMasterSort->setObjectName(QStringLiteral("BtnMasterSort"));
    BtnMasterSort->setText(QStringLiteral("\u21C5"));
    BtnMasterSort->setAutoRaise(true);
    title->addWidget(BtnMasterSort);
    layout->addWidget(titleBar);
    Edt_Search = new TKvSearchEdit(this);
    Edt_Search->setObjectName(QStringLiteral("Edt_Search"));
    Edt_Search->SetAdapter(FAdapter);
    layout->addWidget(Edt_Search);
    Lst_Master = new TKVListBox(this);
    Lst_Master->setObjectName(QStringLiteral("Lst_Master"));
    // Tiles of lists so tagged may be dropped on the canvas.
    Lst_Master->setProperty("tagString", QStringLiteral("AutoDrag"));
    SetUpThumbTileList(Lst_Master, kMasterTileIcon);
    Lst_Master->installEventFilter(this);
    Lst_Master->viewport()->installEventFilter(this);
    layout->addWidget(Lst_Master, 1);

    // A child of the viewport, so that the tile rectangles from visualItemRect can be used as they
    // are.
    FEdit = new QLineEdit(Lst_Master->viewport());
    FEdit->setObjectName(QStringLiteral("Edt_MasterTitle"));
    FEdit->setMaxLength(kMaxTitleLength);
    FEdit->setFixedHeight(kMasterEditHeight + 4);
    FEdit->hide();
    FEdit->installEventFilter(this);

    Popup_Options = new QMenu(this);
    Popup_Options->setObjectName(QStringLiteral("Popup_Options"));
    Mem_SortByName = Popup_Options->addAction(QString());
    Mem_SortByName->setObjectName(QStringLiteral("Mem_SortByName"));
    Mem_SortByDate = Popup_Options->addAction(QString());
    Mem_SortByDate->setObjectName(QStringLiteral("Mem_SortByDate"));
    for (QAction* a : {Mem_SortByName, Mem_SortByDate})
        a->setCheckable(true);
    connect(Mem_SortByName, &QAction::triggered, this, [this] { SortBy(TAssetSortType::stSortByName); });
    connect(Mem_SortByDate, &QAction::triggered, this, [this] { SortBy(TAssetSortType::stSortByDate); });
    // The marks are set from the document just before the menu opens, since a click on a checkable
    // action flips its mark whatever the sort order is.
    connect(BtnMasterSort, &QToolButton::clicked, this, [this] {
        UpdateOptionsPopup();
        Popup_Options->popup(BtnMasterSort->mapToGlobal(QPoint(0, BtnMasterSort->height())));
    });

    Popup_Items = new QMenu(this);
    Popup_Items->setObjectName(QStringLiteral("Popup_Items"));
    Mem_Rename = Popup_Items->addAction(QString());
    Mem_Rename->setObjectName(QStringLiteral("Mem_Rename"));
    Mem_Delete = Popup_Items->addAction(QString());
    Mem_Delete->setObjectName(QStringLiteral("Mem_Delete"));
    connect(Mem_Rename, &QAction::triggered, this, [this] { StartEdit(); });
    connect(Mem_Delete, &QAction::triggered, this, [this] {
        if (TWireMasterPage* m = SelectedMaster())
            DeleteMaster(m);
    });
    connect(Lst_Master, &TKVListBox::ContextMenuAt, this, [this](const QPoint& AGlobal) {
        UpdateItemsPopup();
        Popup_Items->popup(AGlobal);
    });
    connect(Lst_Master, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* AItem) {
        if (AItem && AItem->isSelected())
            PlaceMaster(MasterOfItem(AItem));
    });

    // The master is looked up by the entry's ID, not kept as a pointer, so search data gathered
    // earlier cannot lead to a destroyed master; if the lookup gives null, nothing is placed.
    connect(Edt_Search, &TKvSearchEdit::ResultChosen, this, [this](ISearchDataPtr AData) {
        auto* data = dynamic_cast<TTitleSearchAdapter::TEntry*>(AData.get());
        TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
        if (!data || !doc)
            return;
        if (TWireMasterPage* master = doc->FindMasterByID(data->ID))
            PlaceMaster(master);
    });
    Edt_Search->installEventFilter(this);

    QWidget* form = MainWindowOrNone();
    // A child widget is clipped to its parent, and the zoomer stands to the right of the list,
    // where it may leave this frame; hence the main window as parent, or this frame's own window
    // when there is none.
    FMasterZoomer = new TMasterZoomer(form ? form : window());
    UpdateTexts();
    if (AParent) {
        if (!AParent->layout()) {
            auto* host = new QVBoxLayout(AParent);
            host->setContentsMargins(0, 0, 0, 0);
        }
        AParent->layout()->addWidget(this);
    }
}

// The search box is a child and outlives the members, so it lets go of the adapter while FAdapter
// is still there. The zoomer belongs to another widget and would outlive the frame; if that widget
// has already deleted it, the QPointer is null and the delete does nothing.
TFrame_MasterDisplay::~TFrame_MasterDisplay()
{
    Edt_Search->SetAdapter(nullptr);
    delete FMasterZoomer.data();
}

void TFrame_MasterDisplay::RegisterMasterDisplay()
{
    TProjectManager::RegisterMasterDisplayCreator(
        [](TProjectManager* AManager, QWidget* AParent) -> std::unique_ptr<IMasterDisplay> {
            return std::make_unique<TFrame_MasterDisplay>(AParent, AManager);
        });
}

void TFrame_MasterDisplay::UpdateTexts()
{
    Lab_MasterTitle->setText(MessageTexts[msgMaster]);
    Edt_Search->SetPromptText(MessageTexts[msgSearch]);
    Mem_Rename->setText(MessageTexts[msgRename]);
    Mem_Delete->setText(MessageTexts[msgDelete]);
    Mem_SortByName->setText(MessageTexts[msgSortByName]);
    Mem_SortByDate->setText(MessageTexts[msgSortByTime]);
}

// The address was stored as an integer and is valid only while the master lives, so tiles must be
// rebuilt after a master is destroyed. A null item gives null, which lets itemAt results be passed
// straight in.
TWireMasterPage* TFrame_MasterDisplay::MasterOfItem(const QListWidgetItem* AItem)
{
    return AItem ? reinterpret_cast<TWireMasterPage*>(AItem->data(kMasterRole).value<quintptr>()) : nullptr;
}

// Rebuilds the tiles in the order of the module's nodes, so a new sort order shows up only through
// here. The selection is lost on the way.
void TFrame_MasterDisplay::RefreshMasters()
{
    // An open edit is dropped first: its box lies over a tile that is about to go.
    EndEdit(false);
    Lst_Master->setUpdatesEnabled(false);
    Lst_Master->clear();
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (doc && doc->MasterModule()) {
        for (TWireAbstractNode* node : doc->MasterModule()->NodeItems()) {
            auto* master = dynamic_cast<TWireMasterPage*>(node);
            // Masters deleted in a team project keep their node but get no tile.
            if (!master || master->IsDeleted())
                continue;
            auto* item = new QListWidgetItem(master->Title());
            item->setData(kMasterRole, QVariant::fromValue(reinterpret_cast<quintptr>(master)));
            item->setToolTip(master->Title());
            const QImage& thumb = master->Thumb();
            if (!thumb.isNull())
                item->setIcon(QIcon(QPixmap::fromImage(FitPictureToArea(thumb, QSize(kMasterTileIcon, kMasterTileIcon)))));
            Lst_Master->addItem(item);
        }
    }
    LayoutColumns();
    Lst_Master->setUpdatesEnabled(true);
}

// Runs each time the search box gets the focus, so new and renamed masters are found. The adapter
// is cleared before the document test, so that no entries of a closed project remain.
void TFrame_MasterDisplay::RefreshSearchData()
{
    FAdapter->Clear();
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (!doc)
        return;
    // The key stays empty: a chosen result is found again by the master's ID.
    doc->TraverseAllNodes(
        [this](TWireAbstractNode* N) { FAdapter->Add(N->ID(), QString(), N->Title(), N->GetTreePath(QStringLiteral("/"))); },
        {TNodeDataType::ndtMasterPageData}, false);
}

void TFrame_MasterDisplay::SetSearchFocus() { Edt_Search->setFocus(); }

void TFrame_MasterDisplay::LayoutColumns() { LayoutThumbTileColumns(Lst_Master, kMasterTileHeight); }

TWireMasterPage* TFrame_MasterDisplay::SelectedMaster() const
{
    const QList<QListWidgetItem*> selected = Lst_Master->selectedItems();
    return selected.isEmpty() ? nullptr : MasterOfItem(selected.first());
}

void TFrame_MasterDisplay::UpdateItemsPopup()
{
    const bool selected = SelectedMaster() != nullptr;
    Mem_Rename->setEnabled(selected);
    Mem_Delete->setEnabled(selected);
}

void TFrame_MasterDisplay::UpdateOptionsPopup()
{
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    const TAssetSortType type = doc && doc->MasterModule() ? doc->MasterModule()->SortType() : TAssetSortType::stSortByName;
    Mem_SortByName->setChecked(type == TAssetSortType::stSortByName);
    Mem_SortByDate->setChecked(type == TAssetSortType::stSortByDate);
}

void TFrame_MasterDisplay::SortBy(TAssetSortType AType)
{
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (!doc || !doc->MasterModule())
        return;
    doc->MasterModule()->SetSortType(AType);
    RefreshMasters();
}

void TFrame_MasterDisplay::PlaceMaster(TWireMasterPage* AMaster)
{
    if (AMaster && FProjectManager)
        FProjectManager->Events()->DoProjectCreateMasterEvent(AMaster);
}

// Opens the editor over the current tile, which must also be selected, as a current item can be
// unselected. The box is shown before it is given the focus, as a hidden widget cannot hold it.
void TFrame_MasterDisplay::StartEdit()
{
    QListWidgetItem* item = Lst_Master->currentItem();
    if (!item || !item->isSelected())
        return;
    FEditMaster = MasterOfItem(item);
    if (!FEditMaster)
        return;
    // Arms EndEdit, which ignores calls while this is true.
    FHasExited = false;
    const QRect tile = Lst_Master->visualItemRect(item);
    // For a tile 100 px wide and 120 high at the origin the box is at (6, 96), 88 wide and 21
    // high, near the tile's lower edge.
    FEdit->setGeometry(tile.left() + 6, tile.bottom() - kMasterEditHeight - 6, tile.width() - 12, kMasterEditHeight + 4);
    FEdit->setText(FEditMaster->Title());
    FEdit->show();
    FEdit->raise();
    FEdit->setFocus();
    FEdit->selectAll();
}

// Called on Return, on Escape, on loss of focus and by RefreshMasters. With AAccept false the
// typed text is dropped.
void TFrame_MasterDisplay::EndEdit(bool AAccept)
{
    if (FHasExited)
        return;
    // Set before hiding: hide and setFocus take the focus from the box, and the FocusOut that
    // follows calls EndEdit(true) again. Without the flag Escape would still rename.
    FHasExited = true;
    FEdit->hide();
    TWireMasterPage* master = FEditMaster;
    FEditMaster = nullptr;
    const QString name = FEdit->text().trimmed();
    Lst_Master->setFocus();
    if (!AAccept || !master || name == master->Title())
        return;
    // Renamed a moment later, once the edit's own events are over.
    CallByTimeOut(10, [self = QPointer<TFrame_MasterDisplay>(this), master, name] {
        // The frame may be gone by the time the call comes; the QPointer is null then.
        if (self)
            self->RenameMaster(master, name);
    }, this);
}

// Needs a selected tile and a name that is valid once trimmed; otherwise the old title stays. Only
// the tile's text is changed, so it keeps its place until the next rebuild.
void TFrame_MasterDisplay::RenameMaster(TWireMasterPage* AMaster, const QString& AName)
{
    if (!AMaster || !SelectedMaster())
        return;
    const QString name = AName.trimmed();
    // The title names files of exports: it must be a valid file name.
    if (name.isEmpty() || !IsValidFileName(name, true))
        return;
    AMaster->SetTitle(name);
    for (int i = 0; i < Lst_Master->count(); ++i)
        if (MasterOfItem(Lst_Master->item(i)) == AMaster)
            Lst_Master->item(i)->setText(AMaster->Title());
}

// A master goes only when no page refers to it; otherwise the pages that do are named in an alert
// and nothing is removed.
void TFrame_MasterDisplay::DeleteMaster(TWireMasterPage* AMaster)
{
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (!AMaster || !doc)
        return;
    // The open page's master references are written first, so they are current.
    if (IProjectDisplay* display = FProjectManager->Display())
        FProjectManager->Events()->DoProjectPageChangeEvent(display->GetCurrentOpenPage(), TPageChangeMode::PmOnlySave);
    if (AMaster->PageReferences().isEmpty()) {
        doc->MasterModule()->RemoveNode(AMaster, true);
        RefreshMasters();
        return;
    }
    QString text = MessageTexts[msgProjectMasterRemoverErrorByPageUsing];
    for (const auto& reference : AMaster->PageReferences()) {
        // A page in the trash still counts as a user, so an ID not among the pages is looked up
        // there too. An ID found in neither adds no line, yet still blocks the deletion.
        const TWireAbstractNode* page = doc->FindPageByID(reference.first);
        if (!page && doc->TrashModule())
            page = doc->TrashModule()->FindNodeByID(reference.first);
        if (page)
            text += QStringLiteral("\r\n") + page->GetTreePath(QStringLiteral("/"));
    }
    TAlert::Show(TDialogButtonTypes(BtOk), text, MessageTexts[msgProjectRemoverErrorTitle]);
}

// Watches rather than replaces: except for Return, Enter and Escape in the editor, events go on to
// their widgets.
bool TFrame_MasterDisplay::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FEdit) {
        if (AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(AEvent)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                EndEdit(true);
                return true;
            }
            if (key == Qt::Key_Escape) {
                EndEdit(false);
                return true;
            }
        } else if (AEvent->type() == QEvent::FocusOut) {
            EndEdit(true);
        }
    } else if (AWatched == Lst_Master) {
        if (AEvent->type() == QEvent::KeyRelease && SelectedMaster()) {
            const int key = static_cast<QKeyEvent*>(AEvent)->key();
            if (key == Qt::Key_Delete)
                DeleteMaster(SelectedMaster());
            else if (key == Qt::Key_F2)
                StartEdit();
        }
    } else if (AWatched == Lst_Master->viewport() && AEvent->type() == QEvent::Resize) {
        // The columns share the viewport's width, which the list sets after its own resize.
        LayoutColumns();
    } else if (AWatched == Edt_Search && AEvent->type() == QEvent::FocusIn) {
        RefreshSearchData();
    } else if (AWatched == Lst_Master->viewport() && FMasterZoomer) {
        switch (AEvent->type()) {
        case QEvent::Enter:
            // Puts the zoomer's left edge at the list's right side and its top level with the
            // list, in the coordinates of the zoomer's parent. mapTo needs that parent to be an
            // ancestor of the list.
            FMasterZoomer->move(Lst_Master->mapTo(FMasterZoomer->parentWidget(), QPoint(Lst_Master->width(), 0)));
            break;
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(AEvent)->position().toPoint();
            if (TWireMasterPage* master = MasterOfItem(Lst_Master->itemAt(at))) {
                FMasterZoomer->SetSource(master);
                FMasterZoomer->show();
                FMasterZoomer->raise();
            } else {
                FMasterZoomer->hide();
            }
            break;
        }
        case QEvent::Leave: FMasterZoomer->hide(); break;
        default: break;
        }
    }
    return QFrame::eventFilter(AWatched, AEvent);
}
