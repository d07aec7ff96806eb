#pragma once
// The page tree of the left panel, where the user edits the project's structure: new
// pages and folders, grouping into a folder, hiding pages from the demo, status colours,
// the page history, renaming, and the team editing rules. Menus and panels drive it
// through CanExecuteAction / ExecuteAction; it also answers its keys itself.
//
// Hosting: the project manager makes one per opened project through the creator that
// RegisterProjectTreeDisplay installs; the manager owns it (it is freed with the project),
// so its host closes the project before the tree's parent widget goes. The creator's
// callback is where the host puts the new tree into its layout and gives it its menu.
#include <QList>
#include <QPointer>
#include <QString>
#include <QDateTime>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "PCommon/PageTree/UWireSimpleProject.h"

class QLabel;
class QMenu;

enum class TCreatePositionType { cpAfter, cpEnter, cpInsert };
enum class TCreateNewPageAfterOpenType { cnpOpenNewPage, cnpNotOpenNewPage };

// The enlarged thumbnail of the page under the pointer, beside the page tree, with the
// page's title (and in team projects its last editor and modification time).
class TPageZoomer : public QWidget {
    Q_OBJECT
public:
    explicit TPageZoomer(QWidget* AOwner = nullptr);
    // None hides the pop-up; a picture sizes it around the picture.
    void SetBitmap(const QImage& AValue);
    void SetTitle(const QString& AValue);
    void SetAuthor(const QString& AValue);
    void SetModifiedTime(const QDateTime& AValue);
    const QImage& Bitmap() const { return FBitmap; }
    QString Title() const { return FTitle; }
    QString Author() const { return FAuthor; }
    QDateTime ModifiedTime() const { return FModifiedTime; }
    // Where the picture is drawn for the pop-up's current size.
    QRect ImageRect() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QImage FBitmap;
    QString FTitle;
    QString FAuthor;
    QDateTime FModifiedTime;
};

class TWireProjectTree : public TWireSimpleProjectTree {
    Q_OBJECT
public:
    TWireProjectTree(QWidget* AOwner, TProjectManager* AManager);
    ~TWireProjectTree() override;

    bool IsFunctionEnabled() const { return FIsFunctionEnabled; }
    void SetIsFunctionEnabled(bool AValue) { FIsFunctionEnabled = AValue; }
    // The project menu the main window shows on a right click (not owned).
    void SetPopupMenu(QMenu* AMenu);
    QMenu* PopupMenu() const;

    // ---- actions
    bool CanExecuteAction(TProjectAction AAction) override;
    TWireAbstractNode* ExecuteAction(TProjectAction AAction, const QVariant& AArgument = QVariant()) override;

    // ---- commands
    TWirePage* CreateSpecialNewPage();
    TWirePage* CreateNewPage(TCreatePositionType ACreatePosition, TCreateNewPageAfterOpenType AOpenType,
                             const std::function<void(TWirePage*)>& AProc = {});
    TWirePage* CreateNewChildPage(TCreatePositionType ACreatePosition, TCreateNewPageAfterOpenType AOpenType,
                                  const std::function<void(TWirePage*)>& AProc = {});
    // A page right after the open page, under the open page's parent (a page made from one
    // of its links is read next to it); at the current item's place without an open page.
    TWirePage* CreateNewPageAfterOpenPage(TCreateNewPageAfterOpenType AOpenType,
                                          const std::function<void(TWirePage*)>& AProc = {});
    TWireModule* CreateNewModule(TCreatePositionType ACreatePosition);
    TWireModule* CreateNewChildModule(TCreatePositionType ACreatePosition);
    TWireModule* CreateClassifyNewModule();
    void ShowNode(bool AIsShow);
    void ChangePageStatus(TWirePageStatus AStatus);
    void OpenNextPage();
    void OpenPreviousPage();
    // Starts renaming the current item; the title comes back through RenameItemTitle.
    void RenameItem(bool IsMacEnterRename);
    void RenameItemTitle(TWireTreeViewItem* AItem, const QString& ATitle);

    // Cloning, deleting, the tree's own clipboard and moving among siblings.
    virtual void CloneItems(bool ACloneBranch);
    // Clones the open page alone, right after it; true when it did.
    bool CloneCurrentPage(const std::function<void(TWirePage*)>& AProc, TCreateNewPageAfterOpenType AOpenType,
                          const QString& ATitle);
    virtual void DeleteItem();
    virtual void Copy(bool ACopyBranch);
    virtual void Cut();
    virtual void Paste();
    // Copy or cut, then the paste-target dialog chooses where the items go.
    virtual void CopyTo() { PasteToChosenTarget(true); }
    virtual void MoveTo() { PasteToChosenTarget(false); }
    void MoveItemToNext() { MoveNodeDown(); }
    void MoveItemToPrivious() { MoveNodeUp(); }
    // The node IDs of the clipboard's items, in clipboard order.
    QStringList GetClipboardItemIds() const;
    // ---- the thumbnail zoomer
    // Shows the page's thumbnail beside the tree unless the pop-up would meet ADenyRect
    // (an empty rectangle allows any place).
    void DisplayThumbInZoomer(TWirePage* APage, const QRect& ADenyRect) override;
    void CloseZoomer() override;
    void SetPageZoomerParent(QWidget* AParent);
    TPageZoomer* PageZoomer() const { return FPageZoomer.data(); }

    // Team page locks. With a node they act on that node (its lock icon was clicked),
    // with none on the selection. Locking first asks the team service for a newer
    // revision and for everybody's locks; each step runs when the previous one answers.
    virtual void LockPage(TWireAbstractNode* ANode);
    virtual void UnLockPage(TWireAbstractNode* ANode);
    // Frees every lock the signed-in user holds in the project.
    virtual void UnlockAllPages();
    // A click on an item's lock icon: the item becomes the selection, then its lock is
    // taken or freed.
    void LockImageClick(TWireTreeViewItem* AItem) override;
    // The page open on the canvas asks for its own lock (its lock layer's "Click here to
    // edit."): the page's item becomes the selection, then its lock is taken.
    void LockOpenPage(const QString& APageID);

    // ---- predicates
    bool IsRunningWorker() const { return FProjectStatus != TProjectStatus::psNormal; }
    bool CanNewPage();
    bool CanNewChildPage();
    bool CanNewModule();
    bool CanNewChildModule() { return CanNewChildPage(); }
    bool CanClassifyToNewModule();
    bool CanChangePageStatus();
    bool CanShowNode();
    bool IsShowNode();
    bool CanImportFragment();
    bool CanRename();
    virtual bool CanClone();
    virtual bool CanSingleClone();
    virtual bool CanDelete();
    virtual bool CanCopy();
    virtual bool CanSingleCopy();
    virtual bool CanCut();
    virtual bool CanPaste();
    virtual bool CanCopyTo();
    virtual bool CanMoveNext() { return CurrentClickItem() && CanMoveNodeDown(); }
    virtual bool CanMovePrevious() { return CurrentClickItem() && CanMoveNodeUp(); }
    bool CanMoveNodeUp() override;
    bool CanMoveNodeDown() override;
    void MoveNodeUp() override;
    void MoveNodeDown() override;

    // ---- dragging and dropping
    bool CanStartDrag() const override;
    bool CanExpandOnDragOver(TWireTreeViewItem* AItem) const override;
    bool CanDrop() override;
    void DoDrop(const QVariant& ASource) override;
    bool IsAcceptedDragSource(const QVariant& ASource) const override;
    // A copy (new IDs) of a trashed node under ATarget at AIndex (-1: the end), with its
    // items selected; the trashed node itself stays where it is. None when it failed.
    TWireAbstractNode* RestoreTrashNode(TWireAbstractNode* ANode, TWireAbstractNode* ATarget, int AIndex = -1);
    void MoveItemsToParent(const TWireTreeViewItems& AItems, TWireTreeViewItem* AParent) override;

    // Operations over many pages show a wait notice: P pages in the project, N concerned.
    static bool IsLargeOperation(int AProjectPages, int APagesConcerned);
    virtual bool CanLockPage();
    virtual bool CanUnLockPage();
    virtual bool CanUnlockAllPages();
    bool CanAddTemplate() { return CanClone(); }

    // Team editing rules.
    static bool IsParentEditable(const TWireAbstractNode* ANode);
    bool IsSelectionEditable() const;

    // The item under a screen point becomes the current one (and the only selection
    // when it was not selected).
    void CalcCurrentClickItem(const QPoint& AScreenPosition);
    // Whether the project is big enough for the size warning of its platform.
    bool IsSavePropAlert() const;

    // ---- hooks of the project manager
    TWireTreeViewItem* CreatePageItem(TWireAbstractNode* ANode, TWireTreeViewItem* AParent, bool AIsLock) override;
    TWireTreeViewItem* CreatePageItem(TWireAbstractNode* ANode, TWireTreeViewItem* AParent, int AIndex,
                                      const std::function<void(TWireTreeViewItem*)>& AProc, bool AIsLock,
                                      bool AIsSkipShowText) override;
    void UpdatePageModified(TWireAbstractNode* APageItem) override;
    void UpdatePageItemTitle(TWireAbstractNode* APageItem) override;
    void UpdateItemLockInfo(TWireAbstractNode* AItem) override;
    void BeforeSave() override;
    void AfterSave() override;
    void BeforeImportFragment() override;
    void AfterImportFragment(TWireAbstractNode* AParentItem, const QList<TWireAbstractNode*>& ASourceList) override;
    // Items for nodes added under the parent item's node (an import), optionally opening
    // the first page among them.
    void DoCreateTreeItemBySourceList(TWireTreeViewItem* AParentItem, const QList<TWireAbstractNode*>& ANodes,
                                      bool AIsOpen);

    // Makes the project manager create this tree as its page tree; AOnCreated sees each
    // new tree (the host lays it out and gives it its menu).
    static void RegisterProjectTreeDisplay(std::function<void(TWireProjectTree*)> AOnCreated = {});

    // The still image shown over the main window while a fragment is imported.
    QLabel* ConvertProjectImage() const { return FConvertProjectImage; }

protected:
    void ItemDoubleClick(TWireTreeViewItem* AItem) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    // Hooks the rename events of an item and gives it the node's modified mark.
    void PrepareItem(TWireTreeViewItem* AItem, bool AIsLock, bool ABranch);
    // The current item, made from the selected one when there is none.
    TWireTreeViewItem* EnsureCurrentItem();
    bool IsMine(const TWireAbstractNode* ANode) const;
    void ShowRenameAlert(TWireTreeViewItem* AItem, const QString& AText);
    // Selected items that all hang under the first one's parent, none of them the main module.
    bool IsSiblingSelection() const;
    void DoPasteCopy(bool ABranch);
    void PasteToChosenTarget(bool ACopy);
    void DoPasetCut();
    void MoveSelection(bool AUp);
    void MoveDraggedItems();
    // Opens the page that follows a delete (remembered parent and index of the first deleted item).
    void OpenPageAfterDelete(TWireTreeViewItem* AParentItem, int AIndex);

private:
    // The third lock step, once the fresh lock list is in: ANode is none for the selection.
    void DoLockPage(TWireAbstractNode* ANode);
    // The item alone becomes the selection and the item the lock commands act on.
    void SelectLockItem(TWireTreeViewItem* AItem);
    // The signed-in user's ID in a lock record; 0 when nobody is signed in.
    static bool IsMyLock(const TWireAbstractNode* ANode);
    // Asks for the locks of nodes the user just created (they already show as the user's).
    void LockCreatedNodes(TWireAbstractNode* ANode, bool ABranch);

    // AAfter: the sibling the new page follows (with cpAfter, when it is a page of the target).
    TWirePage* DoCreateNewPage(TCreatePositionType ACreatePosition, TCreateNewPageAfterOpenType AOpenType,
                               const std::function<void(TWirePage*)>& AProc, TWireTreeViewItem* AAfter = nullptr);
    TWireModule* DoCreateNewModule(TCreatePositionType ACreatePosition);

    bool FIsFunctionEnabled = true;
    QPointer<QMenu> FPopupMenu;
    QLabel* FConvertProjectImage = nullptr;
    // Lives on the main form once shown there; the tree frees it.
    QPointer<TPageZoomer> FPageZoomer;
    // Depth of the recursive item creation, so that a new branch asks for its locks once.
    int FCreateItemDepth = 0;
};
