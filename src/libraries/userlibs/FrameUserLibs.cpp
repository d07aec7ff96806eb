/*
 * Shows the signed-in user's component libraries as a drawer with one grid per shown library, and
 * runs the menus, dialogs, renaming, deleting, importing and cloud sync that act on them. The
 * panel owns no library data: it asks UserLibManager() for the loaded group, and grid items hold
 * bare pointers to that group's components. Edits therefore go to the group or library first and
 * are followed by a BuildLibrary call that refills the grids. Mouse actions in a grid go through
 * its callbacks to the handlers in Event, while "Delete" and "F2" are handled in the panel. Work
 * that crosses the event loop carries IDs or a guarded pointer, because libraries or the panel
 * itself may be gone when it resumes.
 */
#include "libraries/userlibs/FrameUserLibs.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "libraries/userlibs/FormAddLibDlg.h"
#include "libraries/userlibs/FormPublicLibManagerDlg.h"
#include "libraries/userlibs/FormUserLibManagerDlg.h"

#include "Libs/KvComs/KvSearchEdit.h"
#include "Libs/KvComs/UWireInterface.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibManager.h"
#include "libraries/userlibs/UUserLibSync.h"
#include "Tavren/UQueuedCall.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Where a grid's item keeps the component it stands for.
constexpr int kComAssetRole = Qt::UserRole + 11;
constexpr int kDrawerTitleHeight = 25;

// One component as the search box lists it.
class TUserLibSearchEntry : public ISearchData {
public:
    // The component belongs to its library's asset list. The entry holds a bare pointer to it, so
    // it must not be used once that list has dropped the component.
    explicit TUserLibSearchEntry(TWireUserLibComAsset* ACom) : FCom(ACom) {}
    QString GetMatchContent() const override { return FCom->Info.Name; }
    QString GetDisplayName() const override { return FCom->Info.Name; }
    QString GetKey() const override { return QString(); }
    QImage GetBitmap() const override { return FCom->Thumb; }
    TWireUserLibComAsset* Com() const { return FCom; }

private:
    TWireUserLibComAsset* FCom;
};

// Every component of the shown libraries, library by library, read anew on each search.
class TUserLibSearchAdapter : public TCollectedSearchAdapter {
protected:
    void Collect(std::vector<ISearchDataPtr>& AItems) const override
    {
        // With no group loaded nothing is added, so a search finds no component instead of
        // failing.
        if (TWireUserLibGroup* group = UserLibManager().LoadedGroup())
            for (TWireUserLibAsset* lib : group->ShowUserLibList())
                for (const auto& com : lib->AssetList())
                    AItems.push_back(std::make_shared<TUserLibSearchEntry>(com.get()));
    }
};
} // namespace

// ---- one library's grid ---------------------------------------------------------------------

TUserLibComList::TUserLibComList(QWidget* AParent) : TKVGridListBox(AParent, kItemHeight)
{
    setObjectName(QStringLiteral("Lst_UserLibComs"));
    // The window takes drops from lists marked so.
    setProperty("tagString", QStringLiteral("AutoDrag"));
    setProperty("styleLookup", QStringLiteral("listboxInvertstyle"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIconSize(QSize(88, 76));
    ThumbSize = QSize(50, 50);
    // The number of columns is left to the width of the panel, with 120 as the measure for a
    // column.
    SetColumnsFollowWidth(120);
}

// The base class goes first, so the grid has done its own press handling, selection included, by
// the time OnPressed runs. A press on empty space is reported too, with a null component.
void TUserLibComList::mousePressEvent(QMouseEvent* AEvent)
{
    const QPoint at = AEvent->position().toPoint();
    TKVGridListBox::mousePressEvent(AEvent);
    if (OnPressed)
        OnPressed(this, TFrame_UserLibs::ComAssetOfItem(itemAt(at)));
}

void TUserLibComList::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // The position is taken before the base class handles the event, and the item under it is
    // looked up afterwards.
    const QPoint at = AEvent->position().toPoint();
    TKVGridListBox::mouseReleaseEvent(AEvent);
    // The callback runs for each release, so whoever followed the press learns that it ended. The
    // component is passed only when the release was near the press; after a longer drag it is
    // null, even if another item lies under the pointer.
    if (OnReleased)
        OnReleased(this, ReleasedNearPress(at) ? TFrame_UserLibs::ComAssetOfItem(itemAt(at)) : nullptr);
}

bool TUserLibComList::event(QEvent* AEvent)
{
    // Delete and F2 belong to the grid while it has the focus, not to the window's
    // shortcuts (which would delete the page's selection as well).
    if (AEvent->type() == QEvent::ShortcutOverride && OnKeyUp) {
        // OnKeyUp is set only for grids of the user's own libraries. In other grids this branch is
        // skipped and both keys stay with the window's shortcuts.
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_F2) && key->modifiers() == Qt::NoModifier) {
            // Accepting the override makes Qt deliver the key to this grid as an ordinary key
            // press instead of firing a shortcut. The action itself waits for the release, in
            // keyReleaseEvent.
            AEvent->accept();
            return true;
        }
    }
    return TKVGridListBox::event(AEvent);
}

void TUserLibComList::keyReleaseEvent(QKeyEvent* AEvent)
{
    TKVGridListBox::keyReleaseEvent(AEvent);
    // A key held down sends repeated release events marked as auto-repeat. Skipping them gives one
    // deletion or rename for one stroke.
    if (OnKeyUp && !AEvent->isAutoRepeat())
        OnKeyUp(this, AEvent->key());
}

void TUserLibComList::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    TKVGridListBox::mouseDoubleClickEvent(AEvent);
    // A double click on empty space finds no component and is not reported.
    if (TWireUserLibComAsset* com = TFrame_UserLibs::ComAssetOfItem(itemAt(AEvent->position().toPoint())))
        if (OnDoubleClicked)
            OnDoubleClicked(com);
}

// ---- the panel ------------------------------------------------------------------------------

TFrame_UserLibs::TFrame_UserLibs(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("Frame_UserLibs"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // The background shows only because autoFillBackground is on; without it the palette's window
    // colour would not be painted for this child widget.
    palette.setColor(QPalette::Window, QColor::fromRgba(0xFFFAFAFA));
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("Lay_Title"));
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(8, 2, 4, 2);
    Lab_LibsTitle = new QLabel(title);
    Lab_LibsTitle->setObjectName(QStringLiteral("Lab_LibsTitle"));
    titleRow->addWidget(Lab_LibsTitle, 1);
    // Adds a button at the right end of the title row, so the order of the calls below is the
    // order on screen. The title label has the stretch and pushes the buttons to the edge.
    const auto titleButton = [title, titleRow](const char* AName, const QString& AGlyph) {
        auto* button = new QToolButton(title);
        button->setObjectName(QLatin1String(AName));
        button->setText(AGlyph);
        button->setAutoRaise(true);
        titleRow->addWidget(button);
        return button;
    };
    Btn_Manager = titleButton("Btn_Manager", QStringLiteral("\u2699"));
    Btn_Sync = titleButton("Btn_Sync", QStringLiteral("\u21BB"));
    Btn_Menu = titleButton("Btn_Menu", QStringLiteral("\u2630"));
    Btn_Subscribe = titleButton("Btn_Subscribe", QStringLiteral("\u2605"));
    connect(Btn_Sync, &QToolButton::clicked, this, [this] { SyncAll(); });
    connect(Btn_Subscribe, &QToolButton::clicked, this, [this] { ShowPublicLibs(); });
    connect(Btn_Manager, &QToolButton::clicked, this, [this] { ShowManager(); });
    layout->addWidget(title);

    Edt_SearchComs = new TKvSearchEdit(this);
    Edt_SearchComs->setObjectName(QStringLiteral("Edt_SearchComs"));
    // One adapter serves for the panel's whole life. It holds no group of its own, so a rebuild or
    // a change of user needs no new adapter.
    Edt_SearchComs->SetAdapter(std::make_shared<TUserLibSearchAdapter>());
    Edt_SearchComs->SetSearchMode(TSearchMode::siBitmap);
    Edt_SearchComs->SetDropSizeMode(TDropSizeMode::ddmFllowParentSize);
    connect(Edt_SearchComs, &TKvSearchEdit::ResultChosen, this, [this](ISearchDataPtr AData) {
        // The search box hands back the general interface. An entry of another type gives null
        // here and is ignored.
        auto* entry = dynamic_cast<TUserLibSearchEntry*>(AData.get());
        if (entry && Event.OnComSearchEvent)
            Event.OnComSearchEvent(entry->Com());
    });
    layout->addWidget(Edt_SearchComs);

    // A lasting container for the drawer, which is deleted and made anew on a rebuild. The stretch
    // of 1 gives it the height left under the title and the search box.
    ScrollBox_Coms = new QWidget(this);
    ScrollBox_Coms->setObjectName(QStringLiteral("ScrollBox_Coms"));
    auto* box = new QVBoxLayout(ScrollBox_Coms);
    box->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox_Coms, 1);

    // Actions are made without a caption. InitStringResource sets the captions, so a change of
    // language can set them again without rebuilding the menus.
    const auto menuItem = [this](QMenu* AMenu, const char* AName, const std::function<void()>& AAction) {
        QAction* action = AMenu->addAction(QString());
        action->setObjectName(QLatin1String(AName));
        connect(action, &QAction::triggered, this, AAction);
        return action;
    };
    Pop_UserLib = new QMenu(this);
    Pop_UserLib->setObjectName(QStringLiteral("Pop_UserLib"));
    MenuItem_CreateNewLib = menuItem(Pop_UserLib, "MenuItem_CreateNewLib", [this] { CreateLib(); });
    MenuItem_ImportExistLibs = menuItem(Pop_UserLib, "MenuItem_ImportExistLibs", [this] { ImportLib(); });
    Pop_UserLib->addSeparator()->setObjectName(QStringLiteral("MenuItem_Sp_ImportImages"));
    MenuItem_ImportImages = menuItem(Pop_UserLib, "MenuItem_ImportImages", [this] { ImportImages(); });
    MenuItem_EditLibInfo = menuItem(Pop_UserLib, "MenuItem_EditLibInfo", [this] { EditLibInfo(); });
    MenuItem_DisplayLib = menuItem(Pop_UserLib, "MenuItem_DisplayLib", [this] { DisplayLib(); });
    MenuItem_DisplayLib->setCheckable(true);
    // Which entries are enabled is worked out as the menu opens, so code that changes a library
    // need not keep the menu up to date.
    connect(Pop_UserLib, &QMenu::aboutToShow, this, [this] { UpdateMenus(); });
    connect(Btn_Menu, &QToolButton::clicked, this, [this] {
        // Shown from the event loop, so that the click that opened it has ended.
        QTimer::singleShot(10, this, [this] { Pop_UserLib->popup(Btn_Menu->mapToGlobal(QPoint(0, Btn_Menu->height()))); });
    });
    Pop_MyLib = new QMenu(this);
    Pop_MyLib->setObjectName(QStringLiteral("Pop_MyLib"));
    MenuItem_RenameLibCom = menuItem(Pop_MyLib, "MenuItem_RenameLibCom", [this] { StartRename(); });
    MenuItem_DeleteLibCom = menuItem(Pop_MyLib, "MenuItem_DeleteLibCom", [this] { DeleteSelected(); });
    MenuItem_ImportPictures = menuItem(Pop_MyLib, "MenuItem_ImportPictures", [this] { ImportImages(); });
    connect(Pop_MyLib, &QMenu::aboutToShow, this, [this] { UpdateComponentMenu(); });

    // The in-place editor of a component's name, moved onto the item being renamed.
    FRenameEdit = new QLineEdit(this);
    // The editor is a child of the panel and not of a grid, so it outlives the grids and one
    // editor serves them all. The event filter is what ends an edit: see eventFilter.
    FRenameEdit->setObjectName(QStringLiteral("Edt_RenameLibCom"));
    FRenameEdit->setMaxLength(50);
    FRenameEdit->hide();
    FRenameEdit->installEventFilter(this);

    // Must come after all the widgets and actions are made, since it sets texts on them without
    // checking for null.
    InitStringResource();
    connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, this, [this] { InitStringResource(); });
}

TFrame_UserLibs::~TFrame_UserLibs()
{
    // The wait windows cover the main form, which may outlive the panel.
    delete FImportWait.data();
    // Deleting a null pointer does nothing, so no check is needed when no sync or import is
    // running.
    delete FSyncOverlay.data();
}

// Starts a sync of all libraries, hidden ones included: first the cloud's list is fetched, then
// DoMultiSync sends one request after another, and FinishMultiSync reports. The wait window
// doubles as the mark that a sync is running, so a second click during a sync does nothing.
void TFrame_UserLibs::SyncAll()
{
    TWireUserLibGroup* group = Group();
    if (!group || FSyncOverlay)
        return;
    FSyncOverlay = new TFullScreenAlertWindow(window());
    FSyncOverlay->SetPrompt(MessageTexts[msgUserLibSync], MessageTexts[msgUserLibSyncHint]);
    FSyncOverlay->show();
    FSyncOverlay->raise();
    FSyncInfoList.clear();
    FSyncLibGuidList.clear();
    // The answer may come after the panel has been deleted. The guarded pointer is then null and
    // the callback leaves at once.
    const QPointer<TFrame_UserLibs> self(this);
    UserLibManager().Sync().GetAllCloudUserLibInfo(this, [self](const TUserLibSyncCallBackInfo&) {
        if (!self)
            return;
        // The group is asked for again rather than captured, since it may have changed while the
        // request was under way. The list is taken only now so that it reflects the group as it
        // stands after the cloud's answer.
        TWireUserLibGroup* current = self->Group();
        if (current)
            for (TWireUserLibAsset* lib : current->UserLibList())
                self->FSyncLibGuidList << lib->Info.ID;
        self->DoMultiSync();
    });
}

// Takes libraries off the waiting list until one needs a request, starts that request and returns;
// the answer calls this method again. With A, B and C waiting and B only browsed, the first call
// sends A, the second skips B and sends C, and the third finds the list empty and finishes.
void TFrame_UserLibs::DoMultiSync()
{
    TWireUserLibGroup* group = Group();
    while (group && !FSyncLibGuidList.isEmpty()) {
        // Taken off before any check, so a library that is skipped or fails is not tried again in
        // this run and the chain must come to an end.
        const QString guid = FSyncLibGuidList.takeFirst();
        // The list holds IDs and not pointers because a library may have been removed between two
        // requests. One that is no longer found is passed over.
        TWireUserLibAsset* lib = group->FindLib(guid);
        if (!lib)
            continue;
        const TWireUserLibInfo& info = lib->Info;
        // Gone from the cloud, or a subscription: nothing to send. A copy whose sharing
        // ended is not published again as the user's own.
        if (info.IsCloudDeleted || (!info.IsShared && (info.IsPublicLib || info.OwnerEmail != group->OwnerEmail)))
            continue;
        // A public library only browsed, never subscribed: nothing of it is the user's.
        if (info.IsPublicLib && !info.IsAddPublicLib)
            continue;
        if (FSyncOverlay)
            FSyncOverlay->SetPrompt(info.Name, MessageTexts[msgUserLibSyncHint]);
        const QPointer<TFrame_UserLibs> self(this);
        const auto next = [self](const TUserLibSyncCallBackInfo& AInfo) {
            if (!self)
                return;
            // A failed answer is recorded like a good one and the chain goes on, so one library's
            // failure does not hold up the rest.
            self->FSyncInfoList.append({ AInfo.LibGuid, AInfo.Code, AInfo.ServerMessage });
            // After the answer has returned: the next request starts on a clean stack.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->DoMultiSync();
            });
        };
        TWireUserLibSync& sync = UserLibManager().Sync();
        // The order of the tests matters. An unshared library is published whatever its other
        // flags say, and one marked both for download and as changed takes the download branch.
        // Only a shared library with neither mark is merely checked.
        if (!info.IsShared)
            sync.PublishUserLib(guid, next);
        else if (info.IsNeedDownLoad)
            sync.DownloadUserLib(guid, info.LibID, next);
        else if (info.IsMotified)
            sync.SyncUserLib(guid, next);
        else
            sync.CheckSyncInfo(guid, next);
        return;
    }
    // Reached when the waiting list is empty, and also when the group has gone, so the wait window
    // is taken down in both cases.
    FinishMultiSync();
}

void TFrame_UserLibs::FinishMultiSync()
{
    // The wait window goes first: it would cover the message below, and while it exists SyncAll
    // refuses to start again.
    delete FSyncOverlay.data();
    TWireUserLibGroup* group = Group();
    QString report;
    // Code 0 counts as success. Each failure adds one line of the form "name: message", and a
    // library that has been removed since its answer is left out because its name can no longer be
    // looked up.
    for (const TSyncResult& result : FSyncInfoList) {
        TWireUserLibAsset* lib = group ? group->FindLib(result.LibGuid) : nullptr;
        if (lib && result.Code != 0)
            report += lib->Info.Name + QStringLiteral(": ") + result.Message + QLatin1Char('\n');
    }
    // Failures are shown in an alert that must be closed. Otherwise a brief toast tells whether
    // there was nothing to sync or all went well.
    if (!report.isEmpty())
        TAlert::Ok(report.trimmed());
    else
        TToast::ShowToast(FSyncInfoList.isEmpty() ? MessageTexts[msgUserLibNoSyncLibHint] : MessageTexts[msgUserLibSyncSucceedHint]);
    FSyncInfoList.clear();
    // The drawer is refreshed even after failures, since some libraries may have changed before
    // another one failed.
    UserLibManager().BuildLibrary(true, QString());
}

// Runs once from the constructor and again on each change of language, so a text that is to follow
// the language belongs here.
void TFrame_UserLibs::InitStringResource()
{
    Lab_LibsTitle->setText(MessageTexts[msgUserLibMyLibs]);
    Edt_SearchComs->SetPromptText(MessageTexts[msgSearch]);
    const QString importImage = MessageTexts[msgImportImage] + QStringLiteral("...");
    MenuItem_ImportImages->setText(importImage);
    MenuItem_ImportPictures->setText(importImage);
    MenuItem_RenameLibCom->setText(MessageTexts[msgRename]);
    MenuItem_DeleteLibCom->setText(MessageTexts[msgDelete]);
    MenuItem_CreateNewLib->setText(MessageTexts[msgUserLibCreateLib] + QStringLiteral("..."));
    MenuItem_ImportExistLibs->setText(MessageTexts[msgUserLibImportLib] + QStringLiteral("..."));
    MenuItem_DisplayLib->setText(MessageTexts[msgUserLibShowUserLib]);
    MenuItem_EditLibInfo->setText(MessageTexts[msgEdit]);
    Btn_Manager->setToolTip(MessageTexts[msgUserLibManageUserLibs]);
    Btn_Sync->setToolTip(MessageTexts[msgUserLibSync]);
    Btn_Subscribe->setToolTip(MessageTexts[msgUserLibDownloadPublicLibs]);
}

// Null while no group is loaded. Callers check for this, and they ask again after a dialog or a
// request instead of keeping the pointer.
TWireUserLibGroup* TFrame_UserLibs::Group() const
{
    return UserLibManager().LoadedGroup();
}

TWireUserLibComAsset* TFrame_UserLibs::ComAssetOfItem(const QListWidgetItem* AItem)
{
    // Other lists keep other things under their roles: only a library grid's items count.
    if (!AItem || !qobject_cast<const TUserLibComList*>(AItem->listWidget()))
        return nullptr;
    // An item without data under this role yields 0 and so null. Otherwise this is the address
    // FillList stored, good only while the library still holds that component.
    return reinterpret_cast<TWireUserLibComAsset*>(AItem->data(kComAssetRole).value<quintptr>());
}

void TFrame_UserLibs::SetSearchFocus()
{
    Edt_SearchComs->setFocus(Qt::ShortcutFocusReason);
}

// Closes the editor while the current grid still exists, because closing gives the focus back to
// that grid. The pointers to the grids are dropped before the drawer goes, so none is left
// pointing at a deleted one.
void TFrame_UserLibs::ClearLibrary()
{
    CloseRenameEdit();
    FLists.clear();
    FCurrentListBox = nullptr;
    delete FUserLibDrawer;
    FUserLibDrawer = nullptr;
}

// The library whose drawer item is open, or null when none is. The index finds the drawer item,
// and the ID kept on that item finds the library, so an item does not stand for another library
// just because the order changed.
TWireUserLibAsset* TFrame_UserLibs::OpenLibrary() const
{
    TWireUserLibGroup* group = Group();
    if (!group || !FUserLibDrawer)
        return nullptr;
    const int index = FUserLibDrawer->OpenItemIndex();
    const QList<TWireUserLibAsset*>& libs = group->ShowUserLibList();
    // The drawer and the shown list can differ in length until the next rebuild. An index of -1,
    // or one past the end of either, gives null.
    if (index < 0 || index >= libs.size() || index >= FUserLibDrawer->Items().size())
        return nullptr;
    return group->FindLib(FUserLibDrawer->Items().at(index)->property("tagString").toString());
}

// Makes the drawer with one empty grid per shown library. BuildLibrary calls it and fills the
// grids afterwards. FLists, the drawer's items and the shown list run in the same order, and the
// rest of the class relies on one index serving all three.
void TFrame_UserLibs::RebuildDrawer(const QString& AShowLibGuid)
{
    ClearLibrary();
    TWireUserLibGroup* group = Group();
    if (!group)
        return;
    FUserLibDrawer = new TWireDrawerGroup(ScrollBox_Coms);
    FUserLibDrawer->setObjectName(QStringLiteral("FUserLibDrawer"));
    ScrollBox_Coms->layout()->addWidget(FUserLibDrawer);
    TAppOption* options = GetAppOption();
    const QList<TWireUserLibAsset*>& libs = group->ShowUserLibList();
    for (int i = 0; i < libs.size(); ++i) {
        TWireUserLibAsset* lib = libs.at(i);
        auto* list = new TUserLibComList(nullptr);
        connect(list, &TKVListBox::ContextMenuAt, this, [this](const QPoint& AGlobal) { Pop_MyLib->popup(AGlobal); });
        // A press in one grid clears the selection in the others, so components of two libraries
        // are not selected together. This happens before the drag handler is told.
        list->OnPressed = [this](TUserLibComList* AList, TWireUserLibComAsset* ACom) {
            for (TUserLibComList* other : FLists)
                if (other != AList)
                    other->clearSelection();
            if (Event.OnComStartDragEvent)
                Event.OnComStartDragEvent(AList, ACom);
        };
        list->OnReleased = [this](TUserLibComList* AList, TWireUserLibComAsset* ACom) {
            if (Event.OnComEndDragEvent)
                Event.OnComEndDragEvent(AList, ACom);
        };
        list->OnDoubleClicked = [this](TWireUserLibComAsset* ACom) {
            if (Event.OnComDbClickEvent)
                Event.OnComDbClickEvent(ACom);
        };
        // Delete and F2 act only in the user's own libraries.
        if (IsOwnLibrary(lib))
            list->OnKeyUp = [this](TUserLibComList* AList, int AKey) { ListKeyUp(AList, AKey); };
        TWireDrawerItem* item = FUserLibDrawer->AddItem(lib->Info.Name, list);
        // OpenLibrary reads this ID back to find the library of the open item.
        item->setProperty("tagString", lib->Info.ID);
        item->SetTitleHeight(kDrawerTitleHeight);
        item->Title()->Sides = Qt::TopEdge;
        item->Title()->FillColor = 0;
        item->Title()->StrokeColor = 0xFFB9B9B9;
        item->Title()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(item->Title(), &QWidget::customContextMenuRequested, this,
                [this, title = item->Title()](const QPoint& AAt) { Pop_UserLib->popup(title->mapToGlobal(AAt)); });
        FLists << list;
        if (lib->Info.ID == AShowLibGuid)
            options->UserLibOpenedIndex = i;
    }
    // The remembered index comes from the application's options and may be out of date. If it is 2
    // and only two libraries are shown, no item is opened here and the current grid stays null.
    const int index = options->UserLibOpenedIndex;
    if (index >= 0 && index < FLists.size()) {
        FUserLibDrawer->SetOpenItemIndex(index);
        FUserLibDrawer->FinishAnimations();
        FCurrentListBox = FLists.at(index);
    }
    // Connected after the first item has been opened, so that opening it does not count as a
    // choice by the user.
    connect(FUserLibDrawer, &TWireDrawerGroup::ItemOpened, this, [this](QObject*) { OpenItemChanged(); });
    FUserLibDrawer->show();
}

// Runs when the user opens another library. BuildLibrary opens items too, and FIsBuilding keeps
// those from clearing selections or overwriting the options.
void TFrame_UserLibs::OpenItemChanged()
{
    if (FIsBuilding || !FUserLibDrawer)
        return;
    // A selection left in a grid that is now folded away could not be seen, so all grids start
    // without one.
    for (TUserLibComList* list : FLists)
        list->clearSelection();
    const int index = FUserLibDrawer->OpenItemIndex();
    GetAppOption()->UserLibOpenedIndex = index;
    FCurrentListBox = index >= 0 && index < FLists.size() ? FLists.at(index) : nullptr;
    // The open library is where "Add to my libraries" proposes to add next.
    if (TWireUserLibAsset* lib = OpenLibrary(); lib && lib->CheckPermission())
        GetAppOption()->UserLibAddComLibGuid = lib->Info.ID;
}

// Clearing the grid deletes its items, so the rename editor must be closed before this runs;
// BuildLibrary sees to that. Updates are off meanwhile so the grid is painted once and not for
// each item.
void TFrame_UserLibs::FillList(TUserLibComList* AList, TWireUserLibAsset* ALib)
{
    AList->setUpdatesEnabled(false);
    AList->clear();
    for (const auto& com : ALib->AssetList()) {
        auto* item = new QListWidgetItem(AList);
        // A component without a picture is still listed, by its name alone.
        if (!com->Thumb.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(com->Thumb)));
        item->setText(com->Info.Name);
        item->setToolTip(com->Info.Name);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        // The item does not own the component. After a component is removed, the grid must be
        // filled again before this pointer is used.
        item->setData(kComAssetRole, QVariant::fromValue(reinterpret_cast<quintptr>(com.get())));
    }
    AList->setUpdatesEnabled(true);
}

// Brings the panel in line with the loaded group. The drawer is made anew when there is none, when
// the caller asks for it, or when the number of shown libraries has changed; otherwise titles, IDs
// and grids are renewed in place, which keeps the open item. AShowLibGuid names a library to open.
void TFrame_UserLibs::BuildLibrary(bool AIsRefreshDrawerInfo, const QString& AShowLibGuid)
{
    TWireUserLibGroup* group = Group();
    if (!group) {
        ClearLibrary();
        return;
    }
    CloseRenameEdit();
    // Set before anything can open a drawer item, and cleared only once all grids are filled.
    FIsBuilding = true;
    const QList<TWireUserLibAsset*>& libs = group->ShowUserLibList();
    if (!FUserLibDrawer || AIsRefreshDrawerInfo || FUserLibDrawer->Items().size() != libs.size())
        RebuildDrawer(AShowLibGuid);
    for (int i = 0; i < libs.size() && i < FLists.size(); ++i) {
        TWireUserLibAsset* lib = libs.at(i);
        TWireDrawerItem* item = FUserLibDrawer->Items().at(i);
        item->SetTitleText(lib->Info.Name);
        item->setProperty("tagString", lib->Info.ID);
        // After a rebuild the wanted library is normally open already. This branch serves the case
        // where the drawer was kept and another item is open.
        if (lib->Info.ID == AShowLibGuid && FUserLibDrawer->OpenItemIndex() != i) {
            FUserLibDrawer->SetOpenItemIndex(i);
            FUserLibDrawer->FinishAnimations();
            GetAppOption()->UserLibOpenedIndex = i;
            FCurrentListBox = FLists.at(i);
        }
        // The library must be loaded before FillList walks its asset list.
        lib->Load();
        FillList(FLists.at(i), lib);
    }
    FIsBuilding = false;
}

// Both menus use this. The library entries follow the open library, while creating and importing
// need only a drawer, which exists once a group has been shown.
void TFrame_UserLibs::UpdateMenus()
{
    TWireUserLibAsset* lib = OpenLibrary();
    const bool drawer = FUserLibDrawer != nullptr;
    MenuItem_CreateNewLib->setEnabled(drawer);
    MenuItem_ImportExistLibs->setEnabled(drawer);
    MenuItem_EditLibInfo->setEnabled(lib != nullptr);
    MenuItem_DisplayLib->setEnabled(lib != nullptr);
    MenuItem_DisplayLib->setChecked(lib && lib->Info.IsShow);
    // Importing pictures needs an open library the user may change. A CanImportImages hook that is
    // not set counts as consent; one that is set can refuse.
    const bool can = lib && lib->CheckPermission() && (!CanImportImages || CanImportImages());
    MenuItem_ImportImages->setEnabled(can);
    MenuItem_ImportPictures->setEnabled(can);
}

void TFrame_UserLibs::UpdateComponentMenu()
{
    // Comes first because it also sets the picture entry of this menu, which is then narrowed
    // below when no grid is open.
    UpdateMenus();
    TWireUserLibAsset* lib = OpenLibrary();
    const bool open = lib && FCurrentListBox && lib->CheckPermission();
    const int selected = open ? int(FCurrentListBox->selectedItems().size()) : 0;
    const bool editable = open && SelectedComsEditable();
    // Renaming needs exactly one component and deleting at least one. With three selected only
    // deleting is offered, and with none neither is.
    MenuItem_RenameLibCom->setEnabled(selected == 1 && editable);
    MenuItem_DeleteLibCom->setEnabled(selected >= 1 && editable);
    if (!open)
        MenuItem_ImportPictures->setEnabled(false);
}

QList<TWireUserLibComAsset*> TFrame_UserLibs::SelectedComs() const
{
    QList<TWireUserLibComAsset*> coms;
    if (!FCurrentListBox)
        return coms;
    // From the last item to the first, as the grid lists them.
    for (int i = FCurrentListBox->count() - 1; i >= 0; --i)
        if (QListWidgetItem* item = FCurrentListBox->item(i); item->isSelected())
            if (TWireUserLibComAsset* com = ComAssetOfItem(item))
                coms << com;
    return coms;
}

// One component of another owner blocks the whole selection. For user 7, owners 0 and 7 pass,
// while 0, 7 and 9 do not. An owner of 0 is open to any user, and an empty selection gives false.
bool TFrame_UserLibs::SelectedComsEditable() const
{
    const QList<TWireUserLibComAsset*> coms = SelectedComs();
    if (coms.isEmpty())
        return false;
    // An owner ID that is not a number becomes 0, and then only components with owner 0 can be
    // edited.
    const int user = Group() ? Group()->OwnerID.toInt() : 0;
    for (const TWireUserLibComAsset* com : coms)
        if (com->Info.Owner != 0 && com->Info.Owner != user)
            return false;
    return true;
}

// Compares the e-mail of the library's owner with the group's. It is false for a null library or
// when no group is loaded.
bool TFrame_UserLibs::IsOwnLibrary(const TWireUserLibAsset* ALib) const
{
    TWireUserLibGroup* group = Group();
    return ALib && group && ALib->Info.OwnerEmail == group->OwnerEmail;
}

void TFrame_UserLibs::ListKeyUp(TUserLibComList* AList, int AKey)
{
    // Keys count only in the open library's grid, and not while a name is being edited, where they
    // belong to the editor.
    if (AList != FCurrentListBox || FRenameEdit->isVisible())
        return;
    const int selected = int(AList->selectedItems().size());
    if (selected == 0 || !SelectedComsEditable())
        return;
    if (AKey == Qt::Key_Delete)
        DeleteSelected();
    else if (AKey == Qt::Key_F2 && selected == 1)
        StartRename();
}

// Puts the editor over the selected item. Library, component and old name are kept on the editor
// as properties, so finishing the rename needs neither the item nor the component pointer.
void TFrame_UserLibs::StartRename()
{
    TWireUserLibAsset* lib = OpenLibrary();
    if (!lib || !lib->CheckPermission() || !FCurrentListBox || FCurrentListBox->selectedItems().size() != 1)
        return;
    QListWidgetItem* item = FCurrentListBox->selectedItems().first();
    TWireUserLibComAsset* com = ComAssetOfItem(item);
    if (!com)
        return;
    FRenameItem = item;
    // Arms FinishRename, which does nothing while this is true.
    FHasExited = false;
    // Over the item's caption: the bottom 17 pixels of its cell, 5 pixels in from the sides.
    const QRect cell = FCurrentListBox->visualItemRect(item);
    // The cell is measured in the grid's viewport but the editor is a child of the panel, so the
    // corner has to be converted.
    const QPoint topLeft = FCurrentListBox->viewport()->mapTo(this, QPoint(cell.left() + 5, cell.bottom() - 20));
    // The editor is 10 pixels narrower than the cell but at least 40 wide: a cell of 120 gives
    // 110, and one of 45 gives 40 instead of 35.
    FRenameEdit->setGeometry(QRect(topLeft, QSize(qMax(40, cell.width() - 10), 20)));
    FRenameEdit->setProperty("libID", lib->Info.ID);
    FRenameEdit->setProperty("comID", com->Info.ID);
    FRenameEdit->setProperty("oldName", com->Info.Name);
    FRenameEdit->setText(com->Info.Name);
    FRenameEdit->show();
    FRenameEdit->raise();
    FRenameEdit->setFocus(Qt::OtherFocusReason);
    FRenameEdit->selectAll();
}

void TFrame_UserLibs::CloseRenameEdit()
{
    // Set before the editor is hidden. Hiding it takes the focus away, and the resulting FocusOut
    // would otherwise reach FinishRename(true) and apply a name that was meant to be dropped.
    FHasExited = true;
    FRenameItem = nullptr;
    if (FRenameEdit && FRenameEdit->isVisible()) {
        FRenameEdit->hide();
        if (FCurrentListBox)
            FCurrentListBox->setFocus(Qt::OtherFocusReason);
    }
}

// Ends an edit once. "Enter" hides the editor, which also makes it lose the focus and calls this a
// second time; FHasExited stops that second call.
void TFrame_UserLibs::FinishRename(bool AApply)
{
    if (FHasExited)
        return;
    FHasExited = true;
    const QString name = FRenameEdit->text().trimmed();
    const QString libID = FRenameEdit->property("libID").toString();
    const QString comID = FRenameEdit->property("comID").toString();
    // An empty name or an unchanged one is dropped without a message. Spaces at the ends are cut
    // first, so " R1 " over the old name "R1" is no change.
    const bool changed = AApply && !name.isEmpty() && name != FRenameEdit->property("oldName").toString();
    CloseRenameEdit();
    // Applied from the event loop, once the editor's own events have ended.
    if (changed)
        QTimer::singleShot(10, this, [this, libID, comID, name] { RenameLibCom(libID, comID, name); });
}

// "Enter" applies the name, "Escape" drops it, and losing the focus applies it, as when the user
// clicks elsewhere. The keys are swallowed by returning true; FocusOut is passed on because the
// editor needs it too.
bool TFrame_UserLibs::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FRenameEdit) {
        if (AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(AEvent)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FinishRename(true);
                return true;
            }
            if (key == Qt::Key_Escape) {
                FinishRename(false);
                return true;
            }
        } else if (AEvent->type() == QEvent::FocusOut) {
            FinishRename(true);
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFrame_UserLibs::RenameLibCom(const QString& ALibID, const QString& AComID, const QString& AName)
{
    // The component is looked up again: the libraries may have changed meanwhile.
    TWireUserLibGroup* group = Group();
    TWireUserLibAsset* lib = group ? group->FindLib(ALibID) : nullptr;
    TWireUserLibComAsset* com = lib ? lib->FindComAsset(AComID) : nullptr;
    if (!com)
        return;
    if (!lib->Rename(com, AName))
        TToast::ShowToast(MessageTexts[msgUserLibRenameComFailedHint]);
    // Runs after a failure as well, so the grid shows the name the library really holds.
    UserLibManager().BuildLibrary(false, QString());
}

// Tells whether the component was removed; a null component or a library the user may not change
// gives false. A caller deleting several passes false for ARebuild and rebuilds once at the end.
bool TFrame_UserLibs::DeleteLibCom(TWireUserLibComAsset* ACom, bool ARebuild)
{
    TWireUserLibAsset* lib = ACom ? ACom->Lib() : nullptr;
    bool removed = false;
    if (lib && lib->CheckPermission())
        removed = lib->Remove(ACom);
    if (ARebuild)
        UserLibManager().BuildLibrary(false, QString());
    return removed;
}

void TFrame_UserLibs::DeleteSelected()
{
    // The selection is copied before the first removal. Until the rebuild below, the grid's items
    // may point at removed components, so nothing in the loop goes back to them.
    const QList<TWireUserLibComAsset*> coms = SelectedComs();
    if (coms.isEmpty())
        return;
    bool failed = false;
    // One failure does not stop the loop. If the second of three cannot be removed, the other two
    // are still tried and a single message follows.
    for (TWireUserLibComAsset* com : coms)
        failed |= !DeleteLibCom(com, false);
    UserLibManager().BuildLibrary(false, QString());
    if (failed)
        TToast::ShowToast(MessageTexts[msgUserLibDeleteComFailedHint]);
}

// Shows the alert itself when the libraries cannot be used, so callers just return on false.
bool TFrame_UserLibs::CheckIndexAvailable()
{
    if (UserLibManager().CheckUserLibsAvailable())
        return true;
    TAlert::Ok(MessageTexts[msgUserLibLoadErrorHint], MessageTexts[msgPrompt]);
    return false;
}

void TFrame_UserLibs::ShowManager()
{
    TWireUserLibManager& manager = UserLibManager();
    if (!CheckIndexAvailable() || manager.IsShowManagerDlg())
        return;
    // The dialog runs its own event loop, in which the button or another caller could ask for it
    // again. The mark stays set until the rebuild is done.
    manager.SetIsShowManagerDlg(true);
    int result = mrCancel;
    {
        // The dialog has its own scope so that it is destroyed before the rebuild below.
        TFrm_UserLibManagerDlg dialog(window());
        dialog.SetUserLibGroup(manager.Group());
        result = dialog.exec();
    }
    if (result != 0 && manager.IsNeedBuildLibrary)
        manager.BuildLibrary(true, QString());
    manager.SetIsShowManagerDlg(false);
}

void TFrame_UserLibs::ShowPublicLibs()
{
    TWireUserLibManager& manager = UserLibManager();
    if (manager.IsShowPublicDlg())
        return;
    TWireUserLibGroup* group = manager.Group();
    if (!group)
        return;
    manager.SetIsShowPublicDlg(true);
    // The guard clears the mark on each way out, after the dialog and any rebuild have ended.
    const auto clear = qScopeGuard([&manager] { manager.SetIsShowPublicDlg(false); });
    int result = mrCancel;
    {
        TFrm_PublicLibManagerDlg dialog(window());
        dialog.SetUserLibGroup(group);
        result = dialog.exec();
    }
    if (result != 0 && manager.IsNeedBuildLibrary)
        manager.BuildLibrary(true, QString());
}

void TFrame_UserLibs::CreateLib()
{
    if (!CheckIndexAvailable() || FIsShowAddLibDlg)
        return;
    FIsShowAddLibDlg = true;
    QString name, description;
    QImage thumb;
    {
        // Name, description and picture are copied out before the dialog is destroyed. The picture
        // stays null unless the user changed it.
        TFrm_AddLibDlg dialog(window());
        const bool ok = dialog.exec() == mrOk;
        FIsShowAddLibDlg = false;
        if (!ok)
            return;
        name = dialog.LibName();
        description = dialog.LibDescription();
        if (dialog.IsThumbMotified())
            thumb = dialog.Thumb();
    }
    // Asked for only after the dialog, since the group may have changed while it was open.
    TWireUserLibGroup* group = Group();
    const QString id = group ? group->Add(name, description, thumb) : QString();
    // Success is judged by finding the new library in the group under the returned ID, and that
    // library is then opened.
    if (group && group->FindLib(id))
        UserLibManager().BuildLibrary(true, id);
    else
        TToast::ShowToast(MessageTexts[msgUserLibCreateLibFailedHint]);
}

void TFrame_UserLibs::ImportLib()
{
    TWireUserLibGroup* group = Group();
    // The wait window also marks a running import, so a second one cannot start until it is gone.
    if (!group || FImportWait)
        return;
    const QString file = UserLibManager().ChooseFile(window(), TWireUserLibManager::TFileChoice::fcImportLib);
    if (file.isEmpty())
        return;
    // Reading, checking and unpacking a large file takes long: it runs on a worker while
    // the window goes on drawing under the wait window. Only the last step, the library
    // joining the group, runs here.
    auto import = std::make_shared<TWireUserLibFileImport>(file, group->GetPath());
    FImportWait = new TFullScreenAlertWindow(window());
    FImportWait->SetPrompt(MessageTexts[msgUserLibImportLibProgress], QFileInfo(file).fileName());
    // The worker keeps its own share of the import: a panel gone meanwhile leaves it to
    // clear its folder away when it ends.
    RunAside(
        this, [import] { return import->Run(); },
        [this, import](bool) {
            // Taken down before the result is handled, so the messages of FinishImportLib are not
            // hidden behind it.
            delete FImportWait.data();
            FinishImportLib(*import);
        });
}

// Adds the unpacked library to the group and opens it. If that fails, a problem with a text of its
// own is shown in an alert, and one without gets the general toast.
void TFrame_UserLibs::FinishImportLib(TWireUserLibFileImport& AImport)
{
    // The user may have signed in as someone else meanwhile: the group says so.
    TWireUserLibGroup* group = Group();
    QString problem;
    TWireUserLibAsset* lib = group ? group->InstallLib(AImport, nullptr, &problem) : nullptr;
    if (lib) {
        UserLibManager().BuildLibrary(true, lib->Info.ID);
        TToast::ShowToast(MessageTexts[msgUserLibImportLibCompletedHint]);
    } else if (!problem.isEmpty()) {
        TAlert::Ok(problem);
    } else {
        TToast::ShowToast(MessageTexts[msgUserLibImportLibFailedHint]);
    }
}

void TFrame_UserLibs::EditLibInfo()
{
    TWireUserLibAsset* lib = OpenLibrary();
    TWireUserLibGroup* group = Group();
    if (!lib || !group || FIsShowEditDlg)
        return;
    FIsShowEditDlg = true;
    // Clears the mark on each way out, including when the user cancels.
    const auto clear = qScopeGuard([this] { FIsShowEditDlg = false; });
    if (!EditUserLibInDialog(window(), *group, lib))
        return;
    // A hidden library has no place in the drawer, so editing it calls for no rebuild.
    if (lib->Info.IsShow)
        UserLibManager().BuildLibrary(true, lib->Info.ID);
}

void TFrame_UserLibs::DisplayLib()
{
    TWireUserLibAsset* lib = OpenLibrary();
    TWireUserLibGroup* group = Group();
    if (!lib || !group)
        return;
    // Turns the present state round: a shown library is hidden and a hidden one shown. The drawer
    // is rebuilt even if this fails, so it matches what the group holds.
    if (!group->ShowLib(lib->Info.ID, !lib->Info.IsShow))
        TToast::ShowToast(MessageTexts[msgUserLibEditLibFailedHint]);
    UserLibManager().BuildLibrary(true, QString());
}

// Both menus lead here. The panel only names the open library; choosing and adding the pictures is
// left to the handler, and without one nothing happens.
void TFrame_UserLibs::ImportImages()
{
    TWireUserLibAsset* lib = OpenLibrary();
    if (lib && Event.OnImportImageToLibEvent)
        Event.OnImportImageToLibEvent(lib);
}

#include "moc_FrameUserLibs.cpp"
