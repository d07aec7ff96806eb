#include "libraries/userlibs/FrameUserLibs.h"

#include "Libs/KvComs/KvSearchEdit.h"
#include "Libs/KvComs/UWireInterface.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibManager.h"

#include <QHBoxLayout>
#include <QLabel>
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
        if (TWireUserLibGroup* group = UserLibManager().LoadedGroup())
            for (TWireUserLibAsset* lib : group->ShowUserLibList())
                for (const auto& com : lib->AssetList())
                    AItems.push_back(std::make_shared<TUserLibSearchEntry>(com.get()));
    }
};
} // namespace

// ---- one library's grid ---------------------------------------------------------------------

TUserLibComList::TUserLibComList(QWidget* AParent) : TKVListBox(AParent)
{
    setObjectName(QStringLiteral("Lst_UserLibComs"));
    // The window takes drops from lists marked so.
    setProperty("tagString", QStringLiteral("AutoDrag"));
    setProperty("styleLookup", QStringLiteral("listboxInvertstyle"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setIconSize(QSize(88, 76));
    SetAllowDrag(true);
    DragThumbType = TDragThumbType::TbLeftTop;
    ThumbSize = QSize(50, 50);
}

void TUserLibComList::ApplyGrid()
{
    setGridSize(QSize(qMax(1, viewport()->width() / FColumns), kItemHeight));
}

void TUserLibComList::resizeEvent(QResizeEvent* AEvent)
{
    TKVListBox::resizeEvent(AEvent);
    FColumns = qMax(1, int(std::trunc(double(AEvent->size().width()) / 120.0)) + 1);
    ApplyGrid();
}

void TUserLibComList::mousePressEvent(QMouseEvent* AEvent)
{
    const QPoint at = AEvent->position().toPoint();
    FDownRange = QRect(at - QPoint(4, 4), at + QPoint(4, 4));
    TKVListBox::mousePressEvent(AEvent);
    if (OnPressed)
        OnPressed(this, TFrame_UserLibs::ComAssetOfItem(itemAt(at)));
}

void TUserLibComList::mouseReleaseEvent(QMouseEvent* AEvent)
{
    const QPoint at = AEvent->position().toPoint();
    TKVListBox::mouseReleaseEvent(AEvent);
    if (OnReleased)
        OnReleased(this, FDownRange.contains(at) ? TFrame_UserLibs::ComAssetOfItem(itemAt(at)) : nullptr);
}

void TUserLibComList::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    TKVListBox::mouseDoubleClickEvent(AEvent);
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
    Btn_Menu = new QToolButton(title);
    Btn_Menu->setObjectName(QStringLiteral("Btn_Menu"));
    Btn_Menu->setText(QStringLiteral("\u2630"));
    Btn_Menu->setAutoRaise(true);
    titleRow->addWidget(Btn_Menu);
    layout->addWidget(title);

    Edt_SearchComs = new TKvSearchEdit(this);
    Edt_SearchComs->setObjectName(QStringLiteral("Edt_SearchComs"));
    Edt_SearchComs->SetAdapter(std::make_shared<TUserLibSearchAdapter>());
    Edt_SearchComs->SetSearchMode(TSearchMode::siBitmap);
    Edt_SearchComs->SetDropSizeMode(TDropSizeMode::ddmFllowParentSize);
    Edt_SearchComs->OnSearchResult = [this](ISearchDataPtr AData) {
        auto* entry = dynamic_cast<TUserLibSearchEntry*>(AData.get());
        if (entry && Event.OnComSearchEvent)
            Event.OnComSearchEvent(entry->Com());
    };
    layout->addWidget(Edt_SearchComs);

    ScrollBox_Coms = new QWidget(this);
    ScrollBox_Coms->setObjectName(QStringLiteral("ScrollBox_Coms"));
    auto* box = new QVBoxLayout(ScrollBox_Coms);
    box->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox_Coms, 1);

    Pop_UserLib = new QMenu(this);
    Pop_UserLib->setObjectName(QStringLiteral("Pop_UserLib"));
    MenuItem_ImportImages = Pop_UserLib->addAction(QString());
    MenuItem_ImportImages->setObjectName(QStringLiteral("MenuItem_ImportImages"));
    connect(MenuItem_ImportImages, &QAction::triggered, this, [this] { ImportImages(); });
    connect(Pop_UserLib, &QMenu::aboutToShow, this, [this] { UpdateMenus(); });
    connect(Btn_Menu, &QToolButton::clicked, this, [this] {
        // Shown from the event loop, so that the click that opened it has ended.
        QTimer::singleShot(10, this, [this] { Pop_UserLib->popup(Btn_Menu->mapToGlobal(QPoint(0, Btn_Menu->height()))); });
    });
    Pop_MyLib = new QMenu(this);
    Pop_MyLib->setObjectName(QStringLiteral("Pop_MyLib"));
    MenuItem_ImportPictures = Pop_MyLib->addAction(QString());
    MenuItem_ImportPictures->setObjectName(QStringLiteral("MenuItem_ImportPictures"));
    connect(MenuItem_ImportPictures, &QAction::triggered, this, [this] { ImportImages(); });
    connect(Pop_MyLib, &QMenu::aboutToShow, this, [this] { UpdateMenus(); });

    InitStringResource();
    if (LanguageManager())
        LanguageManager()->Observable()->RegObserver(this);
}

TFrame_UserLibs::~TFrame_UserLibs()
{
    if (LanguageManager())
        LanguageManager()->Observable()->UnRegObserver(this);
}

void TFrame_UserLibs::DoObserverNotify(TMessageBase* AMessage)
{
    if (dynamic_cast<TLanguageChangedMessage*>(AMessage))
        InitStringResource();
}

void TFrame_UserLibs::InitStringResource()
{
    Lab_LibsTitle->setText(MessageTexts[msgUserLibMyLibs]);
    Edt_SearchComs->SetPromptText(MessageTexts[msgSearch]);
    const QString importImage = MessageTexts[msgImportImage] + QStringLiteral("...");
    MenuItem_ImportImages->setText(importImage);
    MenuItem_ImportPictures->setText(importImage);
}

TWireUserLibGroup* TFrame_UserLibs::Group() const
{
    return UserLibManager().LoadedGroup();
}

TWireUserLibComAsset* TFrame_UserLibs::ComAssetOfItem(const QListWidgetItem* AItem)
{
    // Other lists keep other things under their roles: only a library grid's items count.
    if (!AItem || !qobject_cast<const TUserLibComList*>(AItem->listWidget()))
        return nullptr;
    return reinterpret_cast<TWireUserLibComAsset*>(AItem->data(kComAssetRole).value<quintptr>());
}

void TFrame_UserLibs::SetSearchFocus()
{
    Edt_SearchComs->setFocus(Qt::ShortcutFocusReason);
}

void TFrame_UserLibs::ClearLibrary()
{
    FLists.clear();
    FCurrentListBox = nullptr;
    delete FUserLibDrawer;
    FUserLibDrawer = nullptr;
}

TWireUserLibAsset* TFrame_UserLibs::OpenLibrary() const
{
    TWireUserLibGroup* group = Group();
    if (!group || !FUserLibDrawer)
        return nullptr;
    const int index = FUserLibDrawer->OpenItemIndex();
    const QList<TWireUserLibAsset*>& libs = group->ShowUserLibList();
    if (index < 0 || index >= libs.size() || index >= FUserLibDrawer->Items().size())
        return nullptr;
    return group->FindLib(FUserLibDrawer->Items().at(index)->property("tagString").toString());
}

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
        TWireDrawerItem* item = FUserLibDrawer->AddItem(lib->Info.Name, list);
        item->setProperty("tagString", lib->Info.ID);
        item->SetTitleHeight(kDrawerTitleHeight);
        item->Title()->Sides = Qt::TopEdge;
        item->Title()->FillColor = 0;
        item->Title()->StrokeColor = 0xFFB9B9B9;
        FLists << list;
        if (lib->Info.ID == AShowLibGuid)
            options->UserLibOpenedIndex = i;
    }
    const int index = options->UserLibOpenedIndex;
    if (index >= 0 && index < FLists.size()) {
        FUserLibDrawer->SetOpenItemIndex(index);
        FUserLibDrawer->FinishAnimations();
        FCurrentListBox = FLists.at(index);
    }
    connect(FUserLibDrawer, &TWireDrawerGroup::ItemOpened, this, [this](QObject*) { OpenItemChanged(); });
    FUserLibDrawer->show();
}

void TFrame_UserLibs::OpenItemChanged()
{
    if (FIsBuilding || !FUserLibDrawer)
        return;
    for (TUserLibComList* list : FLists)
        list->clearSelection();
    const int index = FUserLibDrawer->OpenItemIndex();
    GetAppOption()->UserLibOpenedIndex = index;
    FCurrentListBox = index >= 0 && index < FLists.size() ? FLists.at(index) : nullptr;
    // The open library is where "Add to my libraries" proposes to add next.
    if (TWireUserLibAsset* lib = OpenLibrary(); lib && lib->CheckPermission())
        GetAppOption()->UserLibAddComLibGuid = lib->Info.ID;
}

void TFrame_UserLibs::FillList(TUserLibComList* AList, TWireUserLibAsset* ALib)
{
    AList->setUpdatesEnabled(false);
    AList->clear();
    for (const auto& com : ALib->AssetList()) {
        auto* item = new QListWidgetItem(AList);
        if (!com->Thumb.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(com->Thumb)));
        item->setText(com->Info.Name);
        item->setToolTip(com->Info.Name);
        item->setTextAlignment(int(Qt::AlignHCenter | Qt::AlignBottom));
        item->setData(kComAssetRole, QVariant::fromValue(reinterpret_cast<quintptr>(com.get())));
    }
    AList->setUpdatesEnabled(true);
}

void TFrame_UserLibs::BuildLibrary(bool AIsRefreshDrawerInfo, const QString& AShowLibGuid)
{
    TWireUserLibGroup* group = Group();
    if (!group) {
        ClearLibrary();
        return;
    }
    FIsBuilding = true;
    const QList<TWireUserLibAsset*>& libs = group->ShowUserLibList();
    if (!FUserLibDrawer || AIsRefreshDrawerInfo || FUserLibDrawer->Items().size() != libs.size())
        RebuildDrawer(AShowLibGuid);
    for (int i = 0; i < libs.size() && i < FLists.size(); ++i) {
        TWireUserLibAsset* lib = libs.at(i);
        TWireDrawerItem* item = FUserLibDrawer->Items().at(i);
        item->SetTitleText(lib->Info.Name);
        item->setProperty("tagString", lib->Info.ID);
        if (lib->Info.ID == AShowLibGuid && FUserLibDrawer->OpenItemIndex() != i) {
            FUserLibDrawer->SetOpenItemIndex(i);
            FUserLibDrawer->FinishAnimations();
            GetAppOption()->UserLibOpenedIndex = i;
            FCurrentListBox = FLists.at(i);
        }
        lib->Load();
        FillList(FLists.at(i), lib);
    }
    FIsBuilding = false;
}

void TFrame_UserLibs::UpdateMenus()
{
    TWireUserLibAsset* lib = OpenLibrary();
    const bool can = lib && lib->CheckPermission() && (!CanImportImages || CanImportImages());
    MenuItem_ImportImages->setEnabled(can);
    MenuItem_ImportPictures->setEnabled(can);
}

void TFrame_UserLibs::ImportImages()
{
    TWireUserLibAsset* lib = OpenLibrary();
    if (lib && Event.OnImportImageToLibEvent)
        Event.OnImportImageToLibEvent(lib);
}

#include "moc_FrameUserLibs.cpp"
