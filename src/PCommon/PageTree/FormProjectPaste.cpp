/*
 * Lets the user pick the page or folder that receives the clipboard's items. The constructor
 * copies the node tree into FTreeView, notes which of its items are on the clipboard and
 * preselects a likely target. Each selection change then runs UpdateOk, which enables OK only
 * while IsTargetAllowed accepts the selection. Closing with OK stores the target's ID for the
 * caller and for the next time the dialog opens.
 */
#include "PCommon/PageTree/FormProjectPaste.h"

#include <QLayout>
#include <QPushButton>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireAbstractDocument.h"

TFrmProjectPaste::TFrmProjectPaste(QWidget* AOwner, TClipboardType AClipboardType, TWireProjectTree* AProjectTree)
    : TFrm_Dialog(AOwner), FProjectTree(AProjectTree),
      FProjectManager(AProjectTree ? AProjectTree->ProjectManager() : nullptr), FClipboardType(AClipboardType)
{
    FTreeView = new TWireTreeView(this);
    FTreeView->setObjectName(QStringLiteral("TreeView"));
    FTreeView->SetItemHeight(32);
    FTreeView->SetIsUseRepeatClickRename(false);
    AddPageTreeIcons(FTreeView);
    resize(500, 650);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    ContentArea()->layout()->setContentsMargins(56, 24, 56, 24);
    // Without a document or main module the tree stays empty, and UpdateOk then leaves OK
    // disabled.
    TWireAbstractDocument* document = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (document && document->MainModule()) {
        AddItems(nullptr, document->MainModule());
        FTreeView->TopItem(0)->setExpanded(true);
    }
    // Needs the filled tree: the clipboard gives node IDs, while IsTargetAllowed compares items of
    // this dialog's own tree.
    const QStringList ids = FProjectTree ? FProjectTree->GetClipboardItemIds() : QStringList();
    for (TWireTreeViewItem* item : FTreeView->AllItems())
        if (ids.contains(item->DataSource()->ID()))
            FClipboardList.append(item);
    connect(FTreeView, &TWireTreeView::SelectionListChanged, this, &TFrmProjectPaste::UpdateOk);
    SelectInitialTarget();
    // Called directly because there may be no initial target and so no selection signal; OK must
    // start out right in that case too.
    UpdateOk();
}

void TFrmProjectPaste::InitStringResource()
{
    switch (FClipboardType) {
    case TClipboardType::CtCopyBranch: SetTitle(MessageTexts[msgProjectCopyTo]); break;
    case TClipboardType::CtCut: SetTitle(MessageTexts[msgProjectMoveTo]); break;
    default: SetTitle(QString()); break;
    }
}

// Copies a node, then its children by recursion. A deleted child is skipped together with
// everything below it.
void TFrmProjectPaste::AddItems(TWireTreeViewItem* AParent, TWireAbstractNode* ANode)
{
    auto* item = new TWireTreeViewItem(FTreeView);
    item->SetDataSource(ANode);
    item->setText(0, ANode->Title());
    item->SetIsModified(false);
    if (AParent)
        AParent->addChild(item);
    else
        FTreeView->addTopLevelItem(item);
    for (TWireAbstractNode* child : ANode->AllNodeItems())
        if (!child->IsDeleted())
            AddItems(item, child);
}

void TFrmProjectPaste::SelectInitialTarget()
{
    auto show = [this](TWireAbstractNode* ANode) {
        TWireTreeViewItem* item = ANode ? FTreeView->FindTreeViewItem(ANode) : nullptr;
        if (!item)
            return false;
        // Opens each ancestor, or the selected item could sit hidden in a collapsed branch.
        for (TWireTreeViewItem* p = item->ParentItem(); p; p = p->ParentItem())
            p->setExpanded(true);
        FTreeView->SetSelected(item);
        return true;
    };
    TWireAbstractDocument* document = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    const QString last = GetAppOption()->GetProject()->LastMoveToPageID;
    // If the remembered ID has no item in this tree, show returns false and the page now open is
    // tried instead.
    if (document && !last.isEmpty() && show(document->MainModule()->FindNodeByID(last)))
        return;
    if (FProjectTree)
        show(FProjectTree->GetCurrentOpenPage());
}

bool TFrmProjectPaste::IsTargetAllowed(const TWireTreeViewItem* AItem) const
{
    if (!AItem || FClipboardList.contains(AItem))
        return false;
    // Refuses targets below a clipboard item. If A is on the clipboard and holds B, which holds C,
    // the walk from C passes B and reaches A, so C is refused.
    for (const TWireTreeViewItem* p = AItem->ParentItem(); p; p = p->ParentItem())
        if (FClipboardList.contains(p))
            return false;
    return AItem->DataSource()->IsLockedEditor();
}

void TFrmProjectPaste::UpdateOk()
{
    // One target at a time.
    if (FTreeView->MultiSelected().count() > 1 && FTreeView->Selected()) {
        FTreeView->SetMultiSelect(false);
        FTreeView->SetSelected(FTreeView->Selected());
    }
    TWireTreeViewItem* selected = FTreeView->MultiSelected().isEmpty() ? nullptr : FTreeView->Selected();
    FBtnOk->setEnabled(IsTargetAllowed(selected));
}

void TFrmProjectPaste::done(int AResult)
{
    // Any other way of closing leaves both the dialog's target and the remembered one as they
    // were.
    if (AResult == mrOk) {
        TWireTreeViewItem* selected = FTreeView->MultiSelected().isEmpty() ? nullptr : FTreeView->Selected();
        FTargetNodeID = selected ? selected->DataSource()->ID() : QString();
        GetAppOption()->GetProject()->LastMoveToPageID = FTargetNodeID;
    }
    TFrm_Dialog::done(AResult);
}

#include "moc_FormProjectPaste.cpp"
