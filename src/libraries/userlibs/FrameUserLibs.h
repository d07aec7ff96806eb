#pragma once
// The "My Libraries" page of the left panel: one drawer entry per shown library of the
// signed-in user, each opening into a grid of the library's components with their
// thumbnails, and a search box over all of them. Components are dragged from a grid onto
// the page (the grid's items carry their component) or double-clicked; the panel keeps
// no data of its own and reports the user's gestures through its events.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "Libs/KvComs/KVControls.h"
#include "Tavren/Tavren.Types.h"

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QToolButton;
class QListWidgetItem;
class TKvSearchEdit;
class TWireDrawerGroup;
class TWireUserLibAsset;
class TWireUserLibComAsset;
class TWireUserLibGroup;
class TWireUserLibFileImport;
class TFullScreenAlertWindow;

// What the user does in the panel, for the window that shows it.
struct TWireUserLibEvent {
    std::function<void(TWireUserLibComAsset*)> OnComSearchEvent;
    std::function<void(TWireUserLibComAsset*)> OnComDbClickEvent;
    // Press and release in a grid: the component under the pointer, none over empty
    // space (and on release after a move of more than 4 pixels).
    std::function<void(QObject*, TWireUserLibComAsset*)> OnComStartDragEvent;
    std::function<void(QObject*, TWireUserLibComAsset*)> OnComEndDragEvent;
    std::function<void(TWireUserLibAsset*)> OnImportImageToLibEvent;
};

// The grid of one library: 100-pixel rows, as many 120-pixel columns as fit, plus one.
class TUserLibComList : public TKVGridListBox {
    Q_OBJECT
public:
    explicit TUserLibComList(QWidget* AParent = nullptr);
    std::function<void(TUserLibComList*, TWireUserLibComAsset*)> OnPressed;
    std::function<void(TUserLibComList*, TWireUserLibComAsset*)> OnReleased;
    std::function<void(TWireUserLibComAsset*)> OnDoubleClicked;
    // A key released while the grid has the focus.
    std::function<void(TUserLibComList*, int AKey)> OnKeyUp;

    static constexpr int kItemHeight = 100;

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    bool event(QEvent* AEvent) override;
};

class TFrame_UserLibs : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_UserLibs(QWidget* AParent = nullptr);
    ~TFrame_UserLibs() override;

    // Rebuilds the grids from the loaded libraries (AIsRefreshDrawerInfo, or a changed
    // number of libraries: the drawer too) and opens the library given, if any.
    void BuildLibrary(bool AIsRefreshDrawerInfo, const QString& AShowLibGuid);
    // Lets go of every component shown (the libraries are about to be freed).
    void ClearLibrary();
    void SetSearchFocus();

    TWireUserLibEvent Event;
    // True while the window can take pictures into a library (a page is open).
    std::function<bool()> CanImportImages;

    // The component an item of a grid carries; none for other items.
    static TWireUserLibComAsset* ComAssetOfItem(const QListWidgetItem* AItem);
    TWireDrawerGroup* Drawer() const { return FUserLibDrawer; }
    const QList<TUserLibComList*>& Lists() const { return FLists; }
    TUserLibComList* CurrentListBox() const { return FCurrentListBox; }
    // The library whose entry is open; none when no entry is open.
    TWireUserLibAsset* OpenLibrary() const;
    TKvSearchEdit* SearchEdit() const { return Edt_SearchComs; }
    QToolButton* MenuButton() const { return Btn_Menu; }
    QToolButton* ManagerButton() const { return Btn_Manager; }
    QToolButton* SyncButton() const { return Btn_Sync; }
    QToolButton* SubscribeButton() const { return Btn_Subscribe; }
    // True while a sync-all run goes on.
    bool IsSyncing() const { return !FSyncOverlay.isNull(); }
    QMenu* LibraryMenu() const { return Pop_UserLib; }
    QMenu* ComponentMenu() const { return Pop_MyLib; }
    // The in-place editor of a component's name; hidden while no rename runs.
    QLineEdit* RenameEdit() const { return FRenameEdit; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void InitStringResource();
    void ListKeyUp(TUserLibComList* AList, int AKey);
    void StartRename();
    void FinishRename(bool AApply);
    void CloseRenameEdit();
    void RenameLibCom(const QString& ALibID, const QString& AComID, const QString& AName);
    bool DeleteLibCom(TWireUserLibComAsset* ACom, bool ARebuild);
    void DeleteSelected();
    bool SelectedComsEditable() const;
    QList<TWireUserLibComAsset*> SelectedComs() const;
    bool IsOwnLibrary(const TWireUserLibAsset* ALib) const;
    void ShowManager();
    void ShowPublicLibs();
    void CreateLib();
    // Asks for a library file and imports it off the window's thread.
    void ImportLib();
    void FinishImportLib(TWireUserLibFileImport& AImport);
    void EditLibInfo();
    void DisplayLib();
    bool CheckIndexAvailable();
    void RebuildDrawer(const QString& AShowLibGuid);
    void OpenItemChanged();
    void FillList(TUserLibComList* AList, TWireUserLibAsset* ALib);
    void ImportImages();
    void UpdateMenus();
    void UpdateComponentMenu();
    TWireUserLibGroup* Group() const;
    // Sync all: the cloud list first, then each library in turn by its state, the
    // failures reported together at the end.
    void SyncAll();
    void DoMultiSync();
    void FinishMultiSync();

    QLabel* Lab_LibsTitle = nullptr;
    QToolButton* Btn_Menu = nullptr;
    QToolButton* Btn_Manager = nullptr;
    QToolButton* Btn_Sync = nullptr;
    QToolButton* Btn_Subscribe = nullptr;
    TKvSearchEdit* Edt_SearchComs = nullptr;
    QWidget* ScrollBox_Coms = nullptr;
    QMenu* Pop_UserLib = nullptr;
    QMenu* Pop_MyLib = nullptr;
    QAction* MenuItem_CreateNewLib = nullptr;
    QAction* MenuItem_ImportExistLibs = nullptr;
    QAction* MenuItem_ImportImages = nullptr;
    QAction* MenuItem_EditLibInfo = nullptr;
    QAction* MenuItem_DisplayLib = nullptr;
    QAction* MenuItem_RenameLibCom = nullptr;
    QAction* MenuItem_DeleteLibCom = nullptr;
    QAction* MenuItem_ImportPictures = nullptr;
    QLineEdit* FRenameEdit = nullptr;
    QListWidgetItem* FRenameItem = nullptr;
    bool FHasExited = true;
    bool FIsShowAddLibDlg = false;
    bool FIsShowEditDlg = false;
    TWireDrawerGroup* FUserLibDrawer = nullptr;
    QList<TUserLibComList*> FLists;
    TUserLibComList* FCurrentListBox = nullptr;
    bool FIsBuilding = false;
    // Shown while a library file is imported; none otherwise.
    QPointer<TFullScreenAlertWindow> FImportWait;
    // Shown during a sync-all run; none otherwise.
    QPointer<TFullScreenAlertWindow> FSyncOverlay;
    QStringList FSyncLibGuidList;
    struct TSyncResult {
        QString LibGuid;
        int Code = 0;
        QString Message;
    };
    QList<TSyncResult> FSyncInfoList;
};
