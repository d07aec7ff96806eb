/*
 * Shows the saved styles of one component type as a grid of tiles, applies a clicked tile to the
 * selected components and saves the look of a single selected component as a new style. A
 * selection enters through SetComList, which works out the common type and lets ShowComStyles
 * rebuild the grid when needed. Changes to the libraries go to the shared manager, and its change
 * events come back through OnLibraryChanged to refill the picker and the tiles. Tiles carry only
 * identifiers, and StyleOf turns them back into an entry at the moment of use. Hovering drives the
 * delete button and the enlarged picture, and the hover must be cleared before the tiles are
 * destroyed.
 */
#include "libraries/styles/View.ComStyleLibrary.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UAccessManager.h"
#include "PCommon/Access/UOperationTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWireComBase.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "libraries/styles/View.ComStyleLibraryInfo.h"
#include "libraries/styles/View.ComStyleLibraryList.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The grid cell is 8 pixels larger than the picture, which leaves the gap between tiles.
constexpr int kTile = 64;
constexpr int kGrid = 72;
// A tile is identified by style and library identifier together; StyleOf compares both.
constexpr int kStyleIDRole = Qt::UserRole;
constexpr int kLibIDRole = Qt::UserRole + 1;

// The tile that saves a new style: a dashed rounded box with a plus sign.
QIcon AddTileIcon()
{
    QPixmap pm(kTile, kTile);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixels put the 1-pixel outline on pixel centres, so it stays sharp under
    // antialiasing. The box runs from 5.5 to 58.5, which is 53 wide.
    const QRectF r = QRectF(0, 0, kTile, kTile).adjusted(5.5, 5.5, -5.5, -5.5);
    QPen dash(QColor::fromRgba(0xFF999999), 1, Qt::CustomDashLine);
    // Dash lengths count in pen widths; with a pen of 1 this gives 4 pixels drawn and 4 left out.
    dash.setDashPattern({4, 4});
    p.setPen(dash);
    p.setBrush(QColor::fromRgba(0xFFF3F3F1));
    p.drawRoundedRect(r, 4, 4);
    // A quarter of 53 is 13.25, rounded to 13, so each bar of the plus is 26 long and crosses the
    // centre at 32.
    const double arm = std::round(r.width() / 4);
    p.setPen(QPen(QColor::fromRgba(0xFFB9B9B9), 6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(r.center().x() - arm, r.center().y()), QPointF(r.center().x() + arm, r.center().y()));
    p.drawLine(QPointF(r.center().x(), r.center().y() - arm), QPointF(r.center().x(), r.center().y() + arm));
    return QIcon(pm);
}

} // namespace

// An exclusion list: a type not named here can be saved, and an empty type also gives true.
// Callers therefore check the selection as well. The comparison is case-sensitive.
bool TFrameComStyleLibrary::SupportCacheStyle(const QString& AComTypeID)
{
    static const QSet<QString> excluded = {
        "PopupPanel", "PopupMenu", "SlidingDrawer", "AlertWindow", "Timer", "QRCode", "Graffiti",
        "FormattingToolbar", "ContentPanel", "ScrollView", "SiteMap", "Map", "TimePicker", "QuickContact",
        "Calendar", "VolumeSlider", "Media_Control", "VideoPlayer", "CoverFlow", "EditToolbar", "RedX",
        "ScratchOut", "__group__", "Master", "Repeater", "Canvas", "Form", "PieChart", "LineChart", "BarChart",
        "ColumnChart", "HotSpot", "Table", "VerticalScrollbar", "HorizontalScrollBar", "Gif", "VSplitter",
        "HSplitter"};
    return !excluded.contains(AComTypeID);
}

// Builds the controls first, then subscribes to the manager, and sets the texts last because
// InitStringResource touches the buttons. No tiles are made here; they come with the first
// selection or library event.
TFrameComStyleLibrary::TFrameComStyleLibrary(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("FrameComStyleLibrary"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 0);
    layout->setSpacing(4);
    auto* setting = new QWidget(this);
    setting->setObjectName(QStringLiteral("Lay_Setting"));
    auto* row = new QHBoxLayout(setting);
    row->setContentsMargins(0, 0, 0, 0);
    Cmb_Library = new QComboBox(setting);
    Cmb_Library->setObjectName(QStringLiteral("Cmb_Library"));
    // A long library name is cut in the box (its hint and the list show it whole) rather than
    // widen the inspector's column past the buttons beside it.
    Cmb_Library->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Cmb_Library->setMinimumContentsLength(6);
    connect(Cmb_Library, &QComboBox::currentTextChanged, Cmb_Library, &QComboBox::setToolTip);
    row->addWidget(Cmb_Library, 1);
    Btn_AddLibrary = new QToolButton(setting);
    Btn_AddLibrary->setObjectName(QStringLiteral("Btn_AddLibrary"));
    Btn_AddLibrary->setText(QStringLiteral("+"));
    Btn_AddLibrary->setAutoRaise(true);
    row->addWidget(Btn_AddLibrary);
    Btn_Manager = new QToolButton(setting);
    Btn_Manager->setObjectName(QStringLiteral("Btn_Manager"));
    Btn_Manager->setText(QStringLiteral("\u2026"));
    Btn_Manager->setAutoRaise(true);
    row->addWidget(Btn_Manager);
    Btn_Sync = new QToolButton(setting);
    Btn_Sync->setObjectName(QStringLiteral("Btn_Sync"));
    Btn_Sync->setText(QStringLiteral("\u21C5"));
    Btn_Sync->setAutoRaise(true);
    row->addWidget(Btn_Sync);
    layout->addWidget(setting);

    Lst_Styles = new QListWidget(this);
    Lst_Styles->setObjectName(QStringLiteral("Lst_Styles"));
    Lst_Styles->setViewMode(QListView::IconMode);
    Lst_Styles->setIconSize(QSize(kTile, kTile));
    Lst_Styles->setGridSize(QSize(kGrid, kGrid));
    Lst_Styles->setResizeMode(QListView::Adjust);
    Lst_Styles->setMovement(QListView::Static);
    Lst_Styles->setSelectionMode(QAbstractItemView::NoSelection);
    Lst_Styles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events arrive only while a mouse button is down, and hovering would
    // go unnoticed. The mouse events of a list go to its viewport, so the filter sits there.
    Lst_Styles->setMouseTracking(true);
    Lst_Styles->viewport()->installEventFilter(this);
    layout->addWidget(Lst_Styles, 1);

    // As a child of the viewport the button shares the coordinates of visualItemRect, so
    // SetHovered can place it without mapping.
    FDelBtn = new QToolButton(Lst_Styles->viewport());
    FDelBtn->setObjectName(QStringLiteral("Btn_DeleteStyle"));
    FDelBtn->setText(QStringLiteral("\u00D7"));
    FDelBtn->setAutoRaise(true);
    FDelBtn->setFixedSize(16, 16);
    FDelBtn->hide();
    FDelBtn->installEventFilter(this);

    connect(Lst_Styles, &QListWidget::itemClicked, this, &TFrameComStyleLibrary::ItemClicked);
    connect(Cmb_Library, qOverload<int>(&QComboBox::currentIndexChanged), this, &TFrameComStyleLibrary::LibrarySelected);
    connect(Btn_AddLibrary, &QToolButton::clicked, this, &TFrameComStyleLibrary::NewLibrary);
    connect(Btn_Manager, &QToolButton::clicked, this, &TFrameComStyleLibrary::ManageLibraries);
    connect(Btn_Sync, &QToolButton::clicked, this, [this] { Manager()->SyncAll(); });
    connect(FDelBtn, &QToolButton::clicked, this, &TFrameComStyleLibrary::DeleteHovered);

    // The registration is keyed by this object and has to be undone in the destructor, since the
    // callback captures the raw pointer.
    Manager()->RegisterChanges(this, [this](TComStyleLibraryManager*, TComStyleLibraryActionType AAction) {
        OnLibraryChanged(AAction);
    });
    connect(Manager(), &TComStyleLibraryManager::ProblemReported, this,
            [this](const QString& AText) { ShowProblem(AText); });
    connect(Manager(), &TComStyleLibraryManager::SyncEnded, this, [](const QString& AText) { TAlert::Ok(AText); });
    InitStringResource();
    connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, this, [this] { InitStringResource(); });
}

TFrameComStyleLibrary::~TFrameComStyleLibrary()
{
    // Existing() may give null, in which case there is nothing to unregister from.
    if (TComStyleLibraryManager* m = TComStyleLibraryManager::Existing()) {
        m->UnRegisterChangeEvent(this);
        disconnect(m, nullptr, this, nullptr);
    }
    // The preview is a window without a parent, so no parent deletes it. It is still null when no
    // picture was ever shown, and deleting null does nothing.
    delete FThumbPreview;
}

TComStyleLibraryManager* TFrameComStyleLibrary::Manager() const
{
    return TComStyleLibraryManager::I();
}

// Runs from the constructor and again at each language switch. The picker is refilled only after a
// first fill, because FIsFirstLoaded stays true until ReloadLibrarys has run once.
void TFrameComStyleLibrary::InitStringResource()
{
    Btn_AddLibrary->setToolTip(MessageTexts[msgComStyleLibraryInfoNew]);
    Btn_Manager->setToolTip(MessageTexts[msgUserLibManageUserLibs]);
    Btn_Sync->setToolTip(MessageTexts[msgUserLibSync]);
    FDelBtn->setToolTip(MessageTexts[msgDelete]);
    if (!FIsFirstLoaded)
        ReloadLibrarys();
}

// The permissions are read only when this runs, which OnLibraryChanged does after the libraries
// were loaded.
void TFrameComStyleLibrary::UpdateButtons()
{
    Btn_Manager->setVisible(AccessManager()->HaveTeamPermission(soComStyleLibManager, false));
    Btn_Sync->setVisible(AccessManager()->HaveTeamPermission(soComStyleLibSync, false));
    Btn_AddLibrary->setVisible(AccessManager()->HaveTeamPermission(soComStyleLibAdd, false));
}

void TFrameComStyleLibrary::ShowProblem(const QString& AText)
{
    TToast::ShowToast(AText, true, 4000);
}

bool TFrameComStyleLibrary::CanSupportAddStyle() const
{
    return AccessManager()->HaveTeamPermission(soComStyleAdd, false);
}

// Reduces the selection to one type: two buttons give the button type, a button and a label give
// an empty one. Once cleared the type stays empty, because a later component's type no longer
// matches it. The components are kept as QPointers, which turn null when one is destroyed.
void TFrameComStyleLibrary::SetComList(const QList<TWireComponent*>& AComs)
{
    FComList.clear();
    QString type;
    for (TWireComponent* c : AComs) {
        FComList << c;
        if (c == AComs.first())
            type = c->TypeID();
        else if (c->TypeID() != type)
            type.clear();
    }
    // The libraries of a user signed in since the last look are loaded first.
    try {
        // The state before the call tells whether this call did the loading; the picker is
        // refilled only then. A failure to load is shown as a message and the selection is still
        // taken over.
        const bool wasLoaded = Manager()->IsLoaded();
        Manager()->ValidateLoad();
        if (!wasLoaded && Manager()->IsLoaded())
            ReloadLibrarys();
    } catch (const std::exception& e) {
        ShowProblem(ExceptionMessage(e));
    }
    ShowComStyles(type);
    SetHovered(nullptr);
}

void TFrameComStyleLibrary::ShowComStyles(const QString& AComTypeID)
{
    // The tiles are kept while the type stays the same. With an empty type there is no add tile,
    // so that case goes through RefreshStyles each time, which then just empties the list.
    if (AComTypeID != FComTypeID || !FAddItm) {
        FComTypeID = AComTypeID;
        RefreshStyles();
    }
    // Set even without a rebuild: going from one selected component to two of the same type keeps
    // the tiles but must hide the add tile.
    if (FAddItm)
        FAddItm->setHidden(!(FComList.size() == 1 && SupportCacheStyle(FComTypeID) && CanSupportAddStyle()));
}

// Looks the entry up again in the current library on each call, so a tile whose style or library
// has gone gives null instead of a stale pointer. The result still belongs to the library.
TComStyleEntry* TFrameComStyleLibrary::StyleOf(QListWidgetItem* AItem) const
{
    if (!AItem || AItem == FAddItm || !Manager()->CurrentLibrary())
        return nullptr;
    TComStyleList* list = Manager()->CurrentLibrary()->FilterByComTypeID(FComTypeID);
    if (!list)
        return nullptr;
    const QString id = AItem->data(kStyleIDRole).toString(), lib = AItem->data(kLibIDRole).toString();
    for (const auto& e : list->ComStyleEntryList)
        if (e->StyleID == id && e->LibID == lib)
            return e.get();
    return nullptr;
}

void TFrameComStyleLibrary::RefreshStyles()
{
    // clear() below destroys the items, so the hover must let go of its item first; otherwise
    // FHoverdItem would point to freed memory.
    SetHovered(nullptr);
    const int keep = Lst_Styles->verticalScrollBar() ? Lst_Styles->verticalScrollBar()->value() : 0;
    Lst_Styles->setUpdatesEnabled(false);
    Lst_Styles->clear();
    // The add tile was destroyed by clear(), and it is made again only for a type that is not
    // empty.
    FAddItm = nullptr;
    if (!FComTypeID.isEmpty()) {
        TStyleLibrary* lib = Manager()->CurrentLibrary();
        if (TComStyleList* list = lib ? lib->FilterByComTypeID(FComTypeID) : nullptr) {
            for (const auto& e : list->ComStyleEntryList) {
                // Entries marked as deleted stay in the library's list and are just not shown.
                if (e->IsDeleted)
                    continue;
                // The picture is read from disk when first needed and then kept in the entry, so
                // later refreshes reuse it. One that failed to load is tried again at the next
                // refresh.
                if (e->Thumb.isNull())
                    e->Thumb = QImage(e->ThumbFile());   // a damaged picture leaves the tile blank
                // Constructing the item with the list as parent appends it and hands over
                // ownership.
                auto* item = new QListWidgetItem(Lst_Styles);
                item->setData(kStyleIDRole, e->StyleID);
                item->setData(kLibIDRole, e->LibID);
                item->setToolTip(e->StyleName);
                if (!e->Thumb.isNull())
                    item->setIcon(QIcon(QPixmap::fromImage(
                        e->Thumb.scaled(kTile, kTile, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
            }
        }
        // Added after the styles, so it is the last tile. It exists even when hidden, which lets
        // ShowComStyles switch it without a rebuild.
        FAddItm = new QListWidgetItem(Lst_Styles);
        FAddItm->setIcon(AddTileIcon());
        FAddItm->setToolTip(MessageTexts[msgComStyleLibraryAddStyle]);
        FAddItm->setHidden(!(FComList.size() == 1 && SupportCacheStyle(FComTypeID) && CanSupportAddStyle()));
    }
    Lst_Styles->setUpdatesEnabled(true);
    // Puts back the scroll position from before the rebuild; the scroll bar clamps a value past
    // its end when there are fewer tiles now.
    if (Lst_Styles->verticalScrollBar())
        Lst_Styles->verticalScrollBar()->setValue(keep);
}

void TFrameComStyleLibrary::ReloadLibrarys()
{
    // Clearing, adding and selecting emit currentIndexChanged. The flag makes LibrarySelected
    // ignore these, since otherwise a refill would switch the manager's library.
    FFilling = true;
    Cmb_Library->clear();
    // The first entry is chosen when no entry matches the open library. An entry without a library
    // carries an empty identifier.
    int selected = 0;
    if (!Manager()->CurrentUser().isEmpty()) {
        const auto items = Manager()->LibraryIndex()->BuilderItems();
        const QString open = Manager()->CurrentLibrary() ? Manager()->CurrentLibrary()->ID : QString();
        for (int i = 0; i < items.size(); ++i) {
            Cmb_Library->addItem(items[i].first, items[i].second ? items[i].second->ID : QString());
            if (items[i].second && items[i].second->ID == open)
                selected = i;
        }
    }
    // With no user signed in the box is empty and gets -1, meaning no selection.
    Cmb_Library->setCurrentIndex(Cmb_Library->count() > 0 ? selected : -1);
    FFilling = false;
    FIsFirstLoaded = false;
}

// The tiles are rebuilt after every kind of change, the picker only after those that can alter its
// entries or the open library. The buttons go first on a load because the permissions may be those
// of another user.
void TFrameComStyleLibrary::OnLibraryChanged(TComStyleLibraryActionType AAction)
{
    using A = TComStyleLibraryActionType;
    if (AAction == A::atLoadLibrarys)
        UpdateButtons();
    if (AAction == A::atLoadLibrarys || AAction == A::atAddLibrary || AAction == A::atChangeLibrary)
        ReloadLibrarys();
    RefreshStyles();
}

void TFrameComStyleLibrary::LibrarySelected(int AIndex)
{
    // Skips the signals of a refill and the -1 of an emptied box; what remains is a choice by the
    // user.
    if (FFilling || AIndex < 0)
        return;
    Manager()->SwitchLibrary(Cmb_Library->itemData(AIndex).toString());
}

void TFrameComStyleLibrary::ItemClicked(QListWidgetItem* AItem)
{
    if (!AItem)
        return;
    if (AItem == FAddItm) {
        // The pointer is null when the selected component was destroyed after the selection was
        // made.
        if (FComList.isEmpty() || !FComList.first())
            return;
        try {
            Manager()->AddComStyle(FComList.first());
        } catch (const std::exception& e) {
            ShowProblem(FillPercent(MessageTexts[msgComStyleLibraryAddStyleFailed], {ExceptionMessage(e)}));
        }
        return;
    }
    const TComStyleEntry* style = StyleOf(AItem);
    if (!style)
        return;
    // Only components that still exist are passed on; with none left nothing is applied.
    QList<TWireComponent*> coms;
    for (const auto& c : FComList)
        if (c)
            coms << c;
    if (coms.isEmpty())
        return;
    Manager()->ApplyStyle2Com(coms, style);
}

void TFrameComStyleLibrary::ManageLibraries()
{
    if (FDialogOpen || Manager()->CurrentUser().isEmpty())
        return;
    FDialogOpen = true;
    // Clears the flag on every way out, an exception included; a flag left set would block both
    // library dialogs.
    const auto reset = qScopeGuard([this] { FDialogOpen = false; });
    TFormComStyleLibrarys dialog(window());
    dialog.exec();
}

void TFrameComStyleLibrary::NewLibrary()
{
    if (FDialogOpen || Manager()->CurrentUser().isEmpty())
        return;
    FDialogOpen = true;
    const auto reset = qScopeGuard([this] { FDialogOpen = false; });
    TFormComStyleLibraryInfo dialog(window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Ownership of the new record comes here. The manager is handed a plain pointer, and the
    // record is freed when this method returns.
    std::unique_ptr<TLibraryRec> rec = dialog.Lib();
    if (!rec)
        return;
    try {
        Manager()->AddLibrary(rec.get());
    } catch (const std::exception& e) {
        ShowProblem(ExceptionMessage(e));
    }
}

void TFrameComStyleLibrary::SetHovered(QListWidgetItem* AItem)
{
    // The add tile counts as no tile, so it gets neither delete button nor preview.
    if (AItem == FAddItm)
        AItem = nullptr;
    // Mouse moves within the same tile end here, so the work below runs only when the tile
    // changes.
    if (AItem == FHoverdItem)
        return;
    FHoverdItem = AItem;
    TComStyleEntry* style = StyleOf(AItem);
    const bool canRemove = AccessManager()->HaveTeamPermission(soComStyleLibManager, false);
    if (style && canRemove) {
        const QRect r = Lst_Styles->visualItemRect(AItem);
        // Places the button in the top right corner of the tile: with a right edge of 71 and a
        // width of 16 its left side is at 55.
        FDelBtn->move(r.right() - FDelBtn->width(), r.top());
        FDelBtn->show();
        FDelBtn->raise();
    } else {
        FDelBtn->hide();
    }
    // The enlarged picture of the hovered style, left of the list.
    if (style && !style->Thumb.isNull()) {
        // Made at the first hover and reused after that. It must neither take the activation from
        // the main window nor catch the mouse, or showing it would disturb the hover that opened
        // it.
        if (!FThumbPreview) {
            FThumbPreview = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
            FThumbPreview->setObjectName(QStringLiteral("ComStyleThumbPreview"));
            FThumbPreview->setAttribute(Qt::WA_ShowWithoutActivating);
            FThumbPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
            FThumbPreview->setStyleSheet(QStringLiteral("background:#F0F0F0;border:1px solid #999999;"));
            FThumbPreview->setContentsMargins(10, 10, 10, 10);
            FThumbPreview->setAlignment(Qt::AlignCenter);
        }
        FThumbPreview->setPixmap(QPixmap::fromImage(style->Thumb));
        // Adds the margin of 10 on each side: a picture of 100 by 80 gives a window of 120 by 100.
        FThumbPreview->resize(style->Thumb.size() + QSize(20, 20));
        const QPoint topLeft = Lst_Styles->mapToGlobal(QPoint(0, 0));
        FThumbPreview->move(topLeft.x() - FThumbPreview->width() - 5, topLeft.y());
        FThumbPreview->show();
    } else if (FThumbPreview) {
        FThumbPreview->hide();
        FThumbPreview->clear();
    }
}

void TFrameComStyleLibrary::DeleteHovered()
{
    TComStyleEntry* style = StyleOf(FHoverdItem);
    if (!style)
        return;
    // The option is passed by reference, so the user's choice not to be asked again is stored in
    // it.
    if (!ConfirmStyleRemoval(GetAppOption()->GetComStyleLibrary()->IsPromptRemoveComStyle,
                             MessageTexts[msgComStyleLibraryConfirmDeleteStyle]))
        return;
    // Hides the button and the preview of the style before it is removed.
    SetHovered(nullptr);
    Manager()->RemoveComStyle(style);
}

bool TFrameComStyleLibrary::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == Lst_Styles->viewport()) {
        if (AEvent->type() == QEvent::MouseMove)
            SetHovered(Lst_Styles->itemAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint()));
        else if (AEvent->type() == QEvent::Leave && !FDelBtn->underMouse())
            SetHovered(nullptr);
    }
    // The events are only watched, so the list still gets them for its own clicks and scrolling.
    return QWidget::eventFilter(AWatched, AEvent);
}
