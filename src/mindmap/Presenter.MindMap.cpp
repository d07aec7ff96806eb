/*
 * Runs one mind map session over an open project. LoadProject puts a map and a recycle bin into
 * the frame and wires them to each other through the presenter, and the small setters pass the
 * frame's choices on to the map. The session ends by closing or by double-clicking a page; both
 * ways share FClosed, store the theme and, if the map was modified, write it back before they emit
 * their signal. The write-back plans first, then moves nodes, and deletes last. The view has to
 * exist before LoadProject, which otherwise builds nothing.
 */
#include "mindmap/Presenter.MindMap.h"

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "PWirefold/Caches/UWireCache.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "mindmap/UMindMapContent.h"
#include "mindmap/UMindMapTrashContent.h"
#include "mindmap/View.MindMap.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLayout>
#include <QSet>
#include <memory>

using namespace UMindMapTypes;
using UMindMapContent::TDiagramWorker;
using UMindMapContent::TNode;
using UMindMapTrashContent::TTrashContent;

namespace {

// A function-local static, made on first use and shared by all presenters. Returning a reference
// lets SetExportChooser replace it in place; while it is empty, ExportImage asks with its own
// dialog.
TMindMapPresenter::TChooser& ExportChooser()
{
    static TMindMapPresenter::TChooser chooser;
    return chooser;
}

} // namespace

// Holds for the whole process, not for one presenter. An empty function brings the save dialog
// back.
void TMindMapPresenter::SetExportChooser(TChooser AChooser) { ExportChooser() = std::move(AChooser); }

TMindMapPresenter::TMindMapPresenter(QObject* AOwner) : TMVPPresenter(AOwner) {}

TMindMapPresenter::~TMindMapPresenter() = default;

// The frame is kept a second time under its interface type, because the other methods here need
// the map's own calls and not just a QWidget. The pointer is a plain one, valid as long as the
// frame lives.
QWidget* TMindMapPresenter::CreateViewInstance(QWidget* AParent)
{
    auto* frame = new TFrame_MindMap(AParent);
    FMindMapView = frame;
    return frame;
}

// Gives the frame the stored theme and gradient, the same two options that LoadProject reads for
// the map, so that controls and map start out alike.
void TMindMapPresenter::DoShow()
{
    TMVPPresenter::DoShow();
    if (View())
        View()->raise();
    const TMindMapData* options = GetAppOption()->GetMindMap();
    TMindMapSettingParams params;
    params.Theme = ThemeFromName(options->Theme);
    params.IsNodeGradient = options->IsNodeGradient;
    // Not taken from the options: numbers start switched off each time the map is shown.
    params.IsShowNumber = false;
    if (FMindMapView)
        FMindMapView->SetMindMapParams(params);
}

// One presenter serves one session: a call adds a new map and bin to the frame's layouts, and
// FClosed stays set once the session has ended. Both widgets belong to their parents in the frame,
// which is why the presenter holds them by QPointer and tests them before use.
void TMindMapPresenter::LoadProject(TProjectManager* AProjectManager)
{
    FProjectManager = AProjectManager;
    if (!FMindMapView)
        return;
    auto* worker = new TDiagramWorker(FMindMapView->GetMindMapParent());
    FMindMapContent = worker;
    FMindMapView->GetMindMapParent()->layout()->addWidget(worker);
    worker->SetInnerPadding(4);
    worker->SetReadonly(false);
    worker->SetMindMapPopupMenu(FMindMapView->GetMindMapPopupMenu());
    // An unset hook counts as editable. The map asks again for each action, so the answer may
    // change while the map is open.
    worker->IsProjectEditable = [this] { return !IsProjectEditable || IsProjectEditable(); };
    auto* trash = new TTrashContent(FMindMapView->GetTrashParent());
    FTrashContent = trash;
    FMindMapView->GetTrashParent()->layout()->addWidget(trash);
    // The map emits this before it takes the deleted branch apart, with the IDs of the project
    // pages in it; new and copied nodes are not among them.
    connect(worker, &TDiagramWorker::NodesRecycled, this, [this](const QStringList& AIDs) {
        if (FTrashContent)
            FTrashContent->RecycleNode(AIDs);
    });
    connect(worker, &TDiagramWorker::NodeDoubleClicked, this, [this](const QString& AID) { DoNodeDbClick(AID); });
    // The opposite way: the map has already created and laid out its node when the bin hears that
    // the page has left it.
    connect(worker, &TDiagramWorker::TrashNodeDragged, this, [this](const QString& AID) {
        if (FTrashContent)
            FTrashContent->DragTrashNode(AID);
    });
    // A drag from the bin carries only the page's ID, so the map has to ask here for the title of
    // its new node.
    worker->TrashPageTitle = [this](const QString& AID) { return FTrashContent ? FTrashContent->PageTitle(AID) : QString(); };
    connect(worker, &TDiagramWorker::ContentScaleChanged, this, [this] { FMindMapView->SetScaleLable(); });
    connect(worker, &TDiagramWorker::ThemeChanged, this,
            [this](TAlphaColor AColor) { FMindMapView->SetBackgroundColor(AColor); });
    connect(worker, &TDiagramWorker::CloseRequested, this, [this] { DoCloseEvent(); });
    connect(worker, &TDiagramWorker::NodeContextMenuShown, this, [this] { FMindMapView->UpdateActionList(); });
    worker->setUpdatesEnabled(false);
    const TMindMapData* options = GetAppOption()->GetMindMap();
    // A stored colour of 0 means that none was chosen and gives opaque white. On a map without
    // nodes SetTheme only records the theme, so the colour set here is not replaced by the theme's
    // background.
    worker->SetBackgroundColor(options->BackgroundColor ? options->BackgroundColor : 0xFFFFFFFF);
    worker->SetTheme(ThemeFromName(options->Theme));
    worker->SetNodeGradient(options->IsNodeGradient);
    worker->setUpdatesEnabled(true);
    trash->BuildFromProject(AProjectManager);
    // Comes after the theme and gradient, since each node copies both from the map when it is
    // created.
    worker->BuildFromProject(AProjectManager);
    FMindMapView->BindDataSource();
    worker->setFocus();
}

// False while there is no map. Otherwise the map decides from its selection, its clipboard and
// whether the project may change.
bool TMindMapPresenter::CanExecuteAction(TMindMapAction AAction) const
{
    return FMindMapContent && FMindMapContent->CanExecuteAction(AAction);
}

void TMindMapPresenter::ExecuteAction(TMindMapAction AAction)
{
    if (FMindMapContent)
        FMindMapContent->ExecuteAction(AAction);
}

void TMindMapPresenter::SetBackgroundColor(TAlphaColor AValue)
{
    if (FMindMapContent)
        FMindMapContent->SetBackgroundColor(AValue);
}

void TMindMapPresenter::SetTheme(TWorkerTheme AValue)
{
    if (FMindMapContent)
        FMindMapContent->SetTheme(AValue);
}

void TMindMapPresenter::SetIsNodeGradient(bool AValue)
{
    if (FMindMapContent)
        FMindMapContent->SetNodeGradient(AValue);
}

// 1 is the scale of a map that is not zoomed, so callers need no special case while there is no
// map.
double TMindMapPresenter::ContentScale() const { return FMindMapContent ? FMindMapContent->ContentScale() : 1; }

// The map limits the value to the range 0.1 to 3 and answers a real change with
// ContentScaleChanged, which refreshes the frame's scale label.
void TMindMapPresenter::SetContentScale(double AValue)
{
    if (FMindMapContent)
        FMindMapContent->SetContentScale(AValue);
}

// Reads the frame and not the map, so what its controls show at the end is what is kept. The
// background colour is not written back here.
void TMindMapPresenter::StoreMindMapParams()
{
    if (!FMindMapView)
        return;
    const TMindMapSettingParams params = FMindMapView->GetMindMapParams();
    TMindMapData* options = GetAppOption()->GetMindMap();
    options->Theme = ThemeName(params.Theme);
    options->IsNodeGradient = params.IsNodeGradient;
}

// FClosed is shared with DoNodeDbClick: whichever ending comes first wins and the other does
// nothing. The map is told before the write-back that its presenter has finished, so that it
// ignores keys from then on.
void TMindMapPresenter::DoCloseEvent()
{
    if (FClosed || Released() || !FMindMapContent)
        return;
    FClosed = true;
    FMindMapContent->SetIsPresenterReleased(true);
    StoreMindMapParams();
    const bool changed = FMindMapContent->IsModified();
    if (changed)
        ApplyToProject();
    emit Closed(changed);
}

// The same ending as DoCloseEvent, but with a page to open. APageID is the ID the node carries:
// empty for a page made in the map, the source page's for a pasted copy.
void TMindMapPresenter::DoNodeDbClick(const QString& APageID)
{
    if (FClosed || !FMindMapContent)
        return;
    FClosed = true;
    FMindMapContent->SetIsPresenterReleased(true);
    StoreMindMapParams();
    const bool changed = FMindMapContent->IsModified();
    if (changed)
        ApplyToProject();
    // Lets the window repaint after the wait window has gone and before the receiver starts to
    // open the page. FClosed is already set, so an event handled here cannot end the session a
    // second time.
    QApplication::processEvents();
    emit PageOpenRequested(changed, APageID);
}

// An exception from MapProjectTree passes through, and the document is then not marked as modified
// by this method.
void TMindMapPresenter::ApplyToProject()
{
    QWidget* main = View() ? View()->window() : nullptr;
    std::unique_ptr<TFullScreenAlertWindow> wait;
    if (main) {
        wait = std::make_unique<TFullScreenAlertWindow>(main);
        wait->SetPrompt(MessageTexts[msgMindMapMapProjectHint], QString());
        wait->setObjectName(QStringLiteral("MindMapWriteBackWait"));
        // The wait window appears for large maps only: with 200 nodes it stays hidden, with 201 it
        // is shown.
        wait->setVisible(FMindMapContent->AllNodeCount() > 200);
        // Painted at once, because MapProjectTree runs without returning to the event loop and a
        // normal update would come too late.
        if (wait->isVisible())
            wait->repaint();
    }
    MapProjectTree();
    FProjectManager->GetDocument()->SetIsModified(true);
}

// Binds each map node to a project node, empties the old child lists, then fills them again in the
// map's order. It relies on EnumItems visiting a parent before its children. Without a document, a
// map or a root it changes nothing.
void TMindMapPresenter::MapProjectTree()
{
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (!doc || !FMindMapContent || !FMindMapContent->RootNode())
        return;
    const TNodeDataTypes kinds{TNodeDataType::ndtPageData, TNodeDataType::ndtModuleData};

    // 1. Resolve every node before anything in the project changes: a node the project
    // cannot take leaves the project as it was.
    QHash<QString, TWireAbstractNode*> all, trashed;
    for (TWireAbstractNode* node : TWireDocumentFinder::GetAllNodes(doc->MainModule(), true, kinds, false))
        all.insert(node->ID(), node);
    for (TWireAbstractNode* node :
         TWireDocumentFinder::GetAllNodes(doc->TrashModule(), true, {TNodeDataType::ndtPageData}, false))
        trashed.insert(node->ID(), node);
    // The main tree is asked first; the trash answers for pages that were dragged from the bin
    // back into the map.
    const auto find = [&](const QString& AID) -> TWireAbstractNode* {
        if (TWireAbstractNode* node = all.value(AID))
            return node;
        return trashed.value(AID);
    };
    // How a map node gets its project node: Source takes the existing one, Copy clones it, and the
    // two New kinds create one with the node's title.
    enum class TBind { Source, Copy, NewPage, NewFolder };
    struct TPlan {
        TNode* Node;
        TBind Bind;
        TWireAbstractNode* From;
    };
    std::vector<TPlan> plans;
    FMindMapContent->EnumItems(FMindMapContent->RootNode(), [&](TNode* N) {
        // The root stands for the main module, which is bound separately, so it needs no plan.
        if (N == FMindMapContent->RootNode())
            return;
        if (N->NodeDataType() != TNodeDataType::ndtPageData && N->NodeDataType() != TNodeDataType::ndtModuleData)
            throw ETavrenError(QStringLiteral("UnKnown Error."));
        // A pasted node keeps the page ID but loses its source mark, and a node made in the map
        // has neither. Copying page P and pasting it thus gives two plans with the same From:
        // Source for the original, Copy for the pasted one.
        if (N->IsSourceNode() || !N->PageID().isEmpty()) {
            TWireAbstractNode* from = find(N->PageID());
            if (!from)
                throw ETavrenError(QStringLiteral("UnKnown Error."));
            plans.push_back({N, N->IsSourceNode() ? TBind::Source : TBind::Copy, from});
        } else {
            plans.push_back({N, N->IsPage() ? TBind::NewPage : TBind::NewFolder, nullptr});
        }
    });
    QList<TWirePage*> trashPages;
    if (FTrashContent)
        for (int i = 0; i < FTrashContent->count(); ++i) {
            // Collected before the apply step, so that a bin entry without a page also throws
            // while the project is still unchanged.
            TWirePage* page = TTrashContent::ItemPage(FTrashContent->item(i));
            if (!page)
                throw ETavrenError(QStringLiteral("TTrashContent CheckNodes Failed."));
            trashPages << page;
        }

    // 2. Apply.
    const TNotificationSuspension quiet(doc);
    const bool team = doc->IsTeamProjectType();
    // Each node taken out of a child list is noted here. What has not found a new place by the end
    // is deleted from this list.
    QList<TWireAbstractNode*> detached;
    // Takes a node out of its parent's list and keeps it alive. A node that its parent does not
    // list, for example because it has been taken out already, is neither removed nor noted again.
    const auto detach = [&detached](TWireAbstractNode* ANode) {
        TWireAbstractNode* parent = ANode->ParentNode();
        const auto& items = parent ? parent->AllNodeItems() : std::vector<TWireAbstractNode*>();
        if (parent && std::find(items.begin(), items.end(), ANode) != items.end()) {
            parent->RemoveNode(ANode, false);
            detached << ANode;
        }
    };
    // The root has to be bound before the loop, as the first plan asks its parent for Page().
    // SetPage also hands over the map's title, which is how a rename reaches the project.
    FMindMapContent->RootNode()->SetPage(doc->MainModule());
    {
        std::unique_ptr<TCloneBracket> bracket;
        for (const TPlan& plan : plans) {
            // Plans stand in map order, so the parent was bound in an earlier round and its Page()
            // is set.
            TWireAbstractNode* parent = plan.Node->ParentNode()->Page();
            switch (plan.Bind) {
            case TBind::Source:
                plan.Node->SetPage(plan.From);
                break;
            case TBind::Copy: {
                // Made for the first copy and kept until the block ends, so that all clones of one
                // write-back share a single bracket.
                if (!bracket)
                    bracket = std::make_unique<TCloneBracket>(doc->CloneHubs());
                TWireAbstractNode* copy = plan.From->Clone(false, true);
                if (!copy)
                    throw ETavrenError(QStringLiteral("UnKnown Error."));
                plan.Node->SetPage(copy);
                break;
            }
            case TBind::NewPage:
                plan.Node->SetPage(doc->AddPage(parent, plan.Node->Title()));
                break;
            case TBind::NewFolder:
                plan.Node->SetPage(doc->AddModule(parent, plan.Node->Title()));
                break;
            }
        }
    }
    if (FTrashContent)
        FTrashContent->CheckNodes();

    // Every placed node leaves its old place first, so that no node stands in two lists.
    QHash<TWireAbstractNode*, std::vector<TWireAbstractNode*>> keptDeleted;
    FMindMapContent->EnumItems(FMindMapContent->RootNode(), [&](TNode* N) {
        TWireAbstractNode* P = N->Page();
        // The main module itself stays where it is; only its children are taken out.
        if (N != FMindMapContent->RootNode())
            detach(P);
        // A team project keeps its deleted nodes for the sync: they stay after the map's children.
        for (TWireAbstractNode* child : std::vector<TWireAbstractNode*>(P->AllNodeItems())) {
            if (team && child->IsDeleted())
                keptDeleted[P].push_back(child);
            detach(child);
        }
    });
    FMindMapContent->EnumItems(FMindMapContent->RootNode(), [&](TNode* N) {
        TWireAbstractNode* P = N->Page();
        // Nodes that were moved, reordered or lost or gained a child by a move carry this mark;
        // here it passes to the project node.
        if (N->IsModified())
            P->SetIsModified(true);
        for (TNode* C : N->Items()) {
            if (C->IsModified())
                C->Page()->SetIsModified(true);
            P->AddNode(C->Page(), false, false);
        }
        // With map children A and B and a kept deleted node D, the list becomes A, B, D.
        for (TWireAbstractNode* deleted : keptDeleted.value(P))
            P->AddNode(deleted, false, false);
    });

    // 3. The trash holds the recycle bin's pages, in its order.
    for (TWireAbstractNode* node : std::vector<TWireAbstractNode*>(doc->TrashModule()->AllNodeItems()))
        detach(node);
    for (TWirePage* page : trashPages) {
        // Needed for a page whose folder was deleted from the map along with it: that folder's
        // list was not emptied above, so the page would otherwise stand in the folder and in the
        // trash.
        detach(page);
        doc->TrashModule()->AddNode(page, true, true);
    }

    // What the tree no longer reaches goes, its pages with their archive entries.
    QSet<TWireAbstractNode*> reachable;
    // Both walks feed the set, so a node counts as kept as soon as either of them finds it from
    // the main tree or the trash.
    for (TWireAbstractNode* root : {static_cast<TWireAbstractNode*>(doc->MainModule()),
                                    static_cast<TWireAbstractNode*>(doc->TrashModule())}) {
        reachable.insert(root);
        TWireDocumentFinder::Walk(root, [&reachable](TWireAbstractNode* N) { reachable.insert(N); });
        for (TWireAbstractNode* node : TWireDocumentFinder::GetAllNodes(root, true, kinds, false))
            reachable.insert(node);
    }
    // The parent pointer alone proves nothing after the moves: the parent must itself be reachable
    // and must really list the node.
    const std::function<bool(TWireAbstractNode*)> placed = [&](TWireAbstractNode* N) {
        TWireAbstractNode* parent = N->ParentNode();
        if (!parent || !reachable.contains(parent))
            return false;
        const auto& items = parent->AllNodeItems();
        return std::find(items.begin(), items.end(), N) != items.end();
    };
    for (TWireAbstractNode* node : detached) {
        if (placed(node) || reachable.contains(node))
            continue;
        // The page IDs are gathered before the delete, while the branch can still be walked, and
        // each is entered only once.
        for (TWireAbstractNode* gone : TWireDocumentFinder::GetAllNodes(node, true, {TNodeDataType::ndtPageData}, true))
            if (!doc->RemoveItems().contains(gone->ID()))
                doc->RemoveItems().append(gone->ID());
        delete node;
    }
}

// An empty choice ends the export without a message. Failures reported by the map are shown in the
// frame and do not reach the caller.
void TMindMapPresenter::ExportImage()
{
    if (!FMindMapContent)
        return;
    const QString filter = QStringLiteral("PNG %1 (*.png)").arg(MessageTexts[msgFile]);
    const QString name = WireCache::SafeTitle(FProjectManager ? FProjectManager->GetName() : QString());
    const QString proposed = QDir(GetDocumentsFolder()).filePath(name + QStringLiteral(".png"));
    QString chosen;
    if (ExportChooser()) {
        // The path is used as the chooser returns it; the default suffix applies to the dialog
        // only. The map later takes the picture format from this path's suffix.
        chosen = ExportChooser()(View(), filter, proposed);
    } else {
        QFileDialog dialog(View(), QString(), proposed, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A typed name such as "map" comes back as "map.png".
        dialog.setDefaultSuffix(QStringLiteral("png"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty())
        return;
    try {
        FMindMapContent->ExportImage(chosen);
        // ShowError is also the way a success is announced.
        FMindMapView->ShowError(MessageTexts[msgExportCompleted]);
    } catch (const EIngoreInfoError& e) {
        // Shown to the user but not logged, unlike the two cases below.
        FMindMapView->ShowError(e.Message());
    } catch (const ETavrenError& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TDiagramWorker.ExportImage: ") + e.Message());
        FMindMapView->ShowError(e.Message());
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TDiagramWorker.ExportImage: ") + QString::fromUtf8(e.what()));
        FMindMapView->ShowError(MessageTexts[msgExportFail]);
    }
}
