#pragma once
// Where copied or cut pages go ("Copy to", "Move to"): the project's pages and folders as a
// tree; OK only for a target the items may go to.
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/PageTree/UWireTreeView.h"

class TProjectManager;
class TWireAbstractNode;
class TWireProjectTree;

class TFrmProjectPaste : public TFrm_Dialog {
    Q_OBJECT
public:
    TFrmProjectPaste(QWidget* AOwner, TClipboardType AClipboardType, TWireProjectTree* AProjectTree);

    // The chosen target's node ID after OK.
    QString TargetNodeID() const { return FTargetNodeID; }
    TWireTreeView* TreeView() const { return FTreeView; }
    // Whether the selected item may take the clipboard's items.
    bool IsTargetAllowed(const TWireTreeViewItem* AItem) const;

protected:
    void InitStringResource() override;
    void done(int AResult) override;

private:
    void AddItems(TWireTreeViewItem* AParent, TWireAbstractNode* ANode);
    void SelectInitialTarget();
    void UpdateOk();

    TWireTreeView* FTreeView = nullptr;
    TWireProjectTree* FProjectTree = nullptr;
    TProjectManager* FProjectManager = nullptr;
    TClipboardType FClipboardType = TClipboardType::CtNone;
    QString FTargetNodeID;
    TWireTreeViewItems FClipboardList;
};
