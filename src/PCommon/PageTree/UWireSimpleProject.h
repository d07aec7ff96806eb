#pragma once
// The open project as a page tree: one item per page and folder under the main module,
// outline numbers, status icons, the open page in bold; a click opens the page. The
// project manager and the main window drive it through IProjectDisplay. On its own it
// is the read-only page list of pickers; the editable tree of the left panel derives
// from it.
#include <QList>
#include <QString>
#include <functional>

#include "PCommon/PageTree/UWireTreeView.h"
#include "PCommon/Pages/UWirePages.h"

class TWirePage;

// The status and folder icons every page tree shows.
void AddPageTreeIcons(TWireTreeView* ATree);

enum class TTreeClickType { tctClick = 1, tctDoubleClick = 2 };
// A set of TTreeClickType values.
using TTreeClickTypes = int;

class TWireSimpleProjectTree : public TWireTreeView, public IProjectDisplay {
    Q_OBJECT
public:
    // The project's last open pages kept in the options, at most this many projects.
    static constexpr int kMaxLastOpenPages = 20;
    // Pages with more components than this show a notice while they open.
    static constexpr int kLargePageComponents = 200;

    TWireSimpleProjectTree(QWidget* AOwner, TProjectManager* AManager);
    ~TWireSimpleProjectTree() override;

    TProjectManager* ProjectManager() const { return FProjectManager; }

    // ---- items
    virtual TWireTreeViewItem* CreatePageItem(TWireAbstractNode* ANode, TWireTreeViewItem* AParent, bool AIsLock);
    // The item of ANode and of all its descendants; AProc sees each new item first.
    virtual TWireTreeViewItem* CreatePageItem(TWireAbstractNode* ANode, TWireTreeViewItem* AParent, int AIndex,
                                              const std::function<void(TWireTreeViewItem*)>& AProc, bool AIsLock,
                                              bool AIsSkipShowText);
    virtual void LockImageClick(TWireTreeViewItem* AItem) { Q_UNUSED(AItem); }

    // ---- IProjectDisplay
    bool CanExecuteAction(TProjectAction AAction) override
    {
        Q_UNUSED(AAction);
        return false;
    }
    TWireAbstractNode* ExecuteAction(TProjectAction AAction, const QVariant& AArgument = QVariant()) override
    {
        Q_UNUSED(AAction);
        Q_UNUSED(AArgument);
        return nullptr;
    }
    void OpenPage(TWirePage* APage) override;
    void OpenPage(const QString& APageID) override;
    void EnsurePageVisualArea(TWirePage* APage) override;
    int GetSelectedPageCount() override;
    int GetSelectedModuleWithoutChildCount() override;
    void LoadProject(bool AIsShowAllNode) override;
    TWireAbstractNode* GetCurrentOpenPage() override;
    void UpdatePageItemIndex() override;
    void UpdatePageIndexTile() override;
    QWidget* GetParent() const override { return parentWidget(); }
    QWidget* GetControl() override { return this; }
    TProjectStatus GetProjectStatus() const override { return FProjectStatus; }
    void SetProjectStatus(TProjectStatus AStatus) override;
    void RefreshSelectedPages() override;
    QList<TWireAbstractNode*> GetSelectedPages() const override { return FSelectedPageItems; }
    void UpdateLastOpenPage() override;
    void UpdatePageModified(TWireAbstractNode* APageItem) override { Q_UNUSED(APageItem); }
    void BeforeSave() override {}
    void AfterSave() override {}
    void UpdatePageItemTitle(TWireAbstractNode* APageItem) override { Q_UNUSED(APageItem); }
    void UpdateItemLockInfo(TWireAbstractNode* AItem) override { Q_UNUSED(AItem); }

    // ---- settings
    bool IsUserControlClick() const { return FIsUserControlClick; }
    void SetIsUserControlClick(bool AValue) { FIsUserControlClick = AValue; }
    TTreeClickTypes ClickTypes() const { return FClickTypes; }
    void SetClickTypes(TTreeClickTypes AValue) { FClickTypes = AValue; }
    bool IsAssociationManagerStatus() const { return FIsAssociationManagerStatus; }
    void SetIsAssociationManagerStatus(bool AValue) { FIsAssociationManagerStatus = AValue; }
    std::function<void(TWireTreeViewItem*)> OnItemClick;

    // The remembered page of a project ID (trimmed, case ignored), empty when none.
    static QString RememberedPageID(const QString& AProjectID);
    // Remembers the page as the project's last open one (moved to the end, oldest dropped).
    static void RememberPage(const QString& AProjectID, const QString& APageID);

    void DoOpenPage() override;

signals:
    void ItemClicked(TWireTreeViewItem* AItem);

protected:
    void ItemClick(TWireTreeViewItem* AItem) override;
    void ItemDoubleClick(TWireTreeViewItem* AItem) override;
    // Click and double click of a page item, as ClickTypes says.
    void HandleItemClick(TWireTreeViewItem* AItem);
    // The document shown; none without a project.
    TWireAbstractDocument* Document() const;
    void RegisterIcons();

    TProjectManager* FProjectManager;
    QList<TWireAbstractNode*> FSelectedPageItems;
    TProjectStatus FProjectStatus = TProjectStatus::psNormal;

private:
    // One item for the node, set up as every page tree wants it.
    TWireTreeViewItem* NewItem(TWireAbstractNode* ANode, TWireTreeViewItem* AParent,
                               const std::function<void(TWireTreeViewItem*)>& AProc, bool AIsSkipShowText);
    void BuildChildren(TWireTreeViewItem* AParentItem, bool AIsShowAllNode, bool AIsTeam, bool AIsUnsynced);
    void WriteOrder(TWireTreeViewItem* AItem);

    bool FIsUserControlClick = false;
    TTreeClickTypes FClickTypes = int(TTreeClickType::tctClick) | int(TTreeClickType::tctDoubleClick);
    bool FIsAssociationManagerStatus = true;
};
