// The page mind map: its layout rules and zoom limits, node titles and clones, editing
// with real keys and mouse on the offscreen view, and the map over the window: opened
// from the logo menu, edited, closed with Esc, written back into the project, saved and
// opened again; the picture export; a write-back that cannot resolve a node changes
// nothing.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QScrollBar>
#include <map>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Tavren.Error.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "WindowTestSupport.h"
#include "editor/canvas/UWirePageWorker.h"
#include "mindmap/Presenter.MindMap.h"
#include "mindmap/UMindMapContent.h"
#include "mindmap/UMindMapTrashContent.h"
#include "mindmap/View.MindMap.h"

using UMindMapContent::TDiagramWorker;
using UMindMapContent::TMindMapAction;
using UMindMapContent::TNode;
using UMindMapContent::TNodeShapeKind;
using UMindMapContent::TWorkerTheme;
using UMindMapContent::KTrashPageMime;

namespace {

class MindMapTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        TMindMapPresenter::SetExportChooser(nullptr);
        FPresenter.reset();
        FHost.reset();
        FWorker.reset();
        FManager.reset();
        MainWindowTest::TearDown();
    }

    // A project of the titles (a "/" nests: "A/A1" is A's child) in a map of its own.
    TDiagramWorker* BuildMap(const QStringList& ATitles)
    {
        MakeProject(ATitles);
        FWorker = std::make_unique<TDiagramWorker>();
        FWorker->resize(900, 600);
        FWorker->SetInnerPadding(4);
        FWorker->show();
        FWorker->BuildFromProject(FManager.get());
        return FWorker.get();
    }

    void MakeProject(const QStringList& ATitles)
    {
        FManager = std::make_unique<TProjectManager>();
        TWireProjectParams params;
        params.Create(TWirePlatform::WtWeb, QSizeF());
        EXPECT_TRUE(FManager->CreateNew(nullptr, nullptr, params));
        TWireAbstractDocument* doc = FManager->GetDocument();
        for (TWireAbstractNode* n : doc->MainModule()->NodeItems())
            doc->MainModule()->RemoveNode(n, true);
        QHash<QString, TWireAbstractNode*> made;
        for (const QString& path : ATitles) {
            const QStringList parts = path.split('/');
            TWireAbstractNode* parent = parts.size() > 1 ? made.value(parts.mid(0, parts.size() - 1).join('/')) : doc->MainModule();
            made.insert(path, doc->AddPage(parent, parts.last()));
        }
    }

    // The map of the project made last, with its presenter in a window of its own.
    TMindMapPresenter& OpenPresenter()
    {
        FHost = std::make_unique<QWidget>();
        FHost->resize(1000, 700);
        FHost->show();
        FPresenter = std::make_unique<TMindMapPresenter>();
        FPresenter->CreateView(FHost.get());
        FPresenter->Show();
        FPresenter->LoadProject(FManager.get());
        return *FPresenter;
    }

    TWireAbstractNode* Node(const QString& ATitle) const
    {
        for (TWireAbstractNode* n : FManager->GetDocument()->GetAllNodes({TNodeDataType::ndtPageData}))
            if (n->Title() == ATitle)
                return n;
        return nullptr;
    }

    static TNode* Find(TDiagramWorker* AWorker, const QString& ATitle)
    {
        for (TNode* n : AWorker->AllNodes())
            if (n->Title() == ATitle)
                return n;
        return nullptr;
    }

    static QPoint At(TDiagramWorker* AWorker, TNode* ANode)
    {
        // A relayout may still move the view's scroll bars: let it settle first.
        QApplication::processEvents();
        AWorker->ensureVisible(ANode->sceneBoundingRect(), 10, 10);
        QApplication::processEvents();
        return AWorker->mapFromScene(ANode->mapToScene(ANode->boundingRect().center()));
    }

    static void Click(TDiagramWorker* AWorker, TNode* ANode)
    {
        QTest::mouseClick(AWorker->viewport(), Qt::LeftButton, {}, At(AWorker, ANode));
        QApplication::processEvents();
    }

    static void Key(TDiagramWorker* AWorker, int AKey, Qt::KeyboardModifiers AMods = {})
    {
        QTest::keyClick(AWorker, Qt::Key(AKey), AMods);
        QApplication::processEvents();
    }

    static void Type(QLineEdit* AEdit, const QString& AText)
    {
        QTest::keyClick(AEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(AEdit, AText);
        QTest::keyClick(AEdit, Qt::Key_Return);
        QApplication::processEvents();
    }

    std::unique_ptr<TProjectManager> FManager;
    std::unique_ptr<TDiagramWorker> FWorker;
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TMindMapPresenter> FPresenter;
};

TEST_F(MindMapTest, LayoutRulesAndZoomLimits)
{
    // The root alone sits at the padding; the surface counts only children.
    TDiagramWorker* w = BuildMap({});
    ASSERT_TRUE(w->RootNode());
    EXPECT_EQ(w->RootNode()->pos(), QPointF(4, 4));
    EXPECT_EQ(w->DiagramContent()->boundingRect().size(), QSizeF(8, 8));

    w = BuildMap({"A", "A/A1", "A/A2", "B", "B/B1", "B/B1/C", "B/B1/C/D"});
    TNode *A = Find(w, "A"), *A1 = Find(w, "A1"), *A2 = Find(w, "A2"), *B1 = Find(w, "B1"), *C = Find(w, "C"),
          *D = Find(w, "D");
    ASSERT_TRUE(A && A1 && A2 && B1 && C && D);
    // Two leaves under a level-1 parent: 24 high, 12 apart, their band from the parent's.
    EXPECT_EQ(A1->boundingRect().height(), 24);
    EXPECT_EQ(A2->y() - (A1->y() + 24), 12);
    EXPECT_EQ(A1->x(), A->x() + A->boundingRect().width() + 104);
    // A single child lines up with its parent's centre line (bottom lines with bottom lines).
    EXPECT_DOUBLE_EQ(B1->y() + B1->boundingRect().height() / 2, Find(w, "B")->y() + 16);
    EXPECT_EQ(C->ShapeKind(), TNodeShapeKind::skBottomLine);
    EXPECT_DOUBLE_EQ(D->y() + 20, C->y() + 20);
    EXPECT_EQ(D->x(), C->x() + C->boundingRect().width() + 52);
    // Folders stay boxes at any depth.
    const float heights[] = {40, 32, 24, 20, 20};
    for (int level = 0; level < 5; ++level)
        EXPECT_EQ(TDiagramWorker::GetNodeHeight(level), heights[level]);

    const struct {
        double Ask, Get;
    } zooms[] = {{5, 3}, {0.05, 0.1}, {0.1, 0.1}, {1.5, 1.5}};
    for (const auto& z : zooms) {
        w->SetContentScale(z.Ask);
        EXPECT_DOUBLE_EQ(w->ContentScale(), z.Get) << z.Ask;
    }
    // The picture's size: the view when the map is smaller both ways, else the map.
    EXPECT_EQ(TDiagramWorker::ExportImageSize(QSizeF(300, 200), QSize(900, 600)), QSize(900, 600));
    EXPECT_EQ(TDiagramWorker::ExportImageSize(QSizeF(9000, 3000), QSize(900, 600)), QSize(9000, 3000));
    EXPECT_EQ(TDiagramWorker::ExportImageSize(QSizeF(300, 2000), QSize(900, 600)), QSize(300, 2000));
}

TEST_F(MindMapTest, TitlesThemesAndClones)
{
    TDiagramWorker* w = BuildMap({"A", "A/A1", "A/A1/A11"});
    TNode* A = Find(w, "A");
    QStringList refused;
    for (TNode* n : w->AllNodes())
        QObject::connect(n, &TNode::RenameRefused, n, [&refused](TNode* N) { refused << N->Title(); });
    for (const QString& bad : {QStringLiteral("a.b"), QStringLiteral("x/y"), QStringLiteral(".x")}) {
        A->ApplyTitleEdit(bad);
        EXPECT_EQ(A->Title(), "A") << bad.toStdString();
    }
    EXPECT_EQ(refused.size(), 3);
    A->ApplyTitleEdit(QStringLiteral("   "));
    EXPECT_EQ(A->Title(), "A");
    EXPECT_FALSE(w->IsModified());
    A->ApplyTitleEdit(QStringLiteral(" Spaced "));
    EXPECT_EQ(A->Title(), " Spaced ");
    EXPECT_TRUE(w->IsModified());

    // Without a map only the theme is stored; with one every node takes it.
    TDiagramWorker empty;
    empty.SetTheme(TWorkerTheme::wtBlack);
    EXPECT_EQ(empty.Theme(), TWorkerTheme::wtBlack);
    TAlphaColor told = 0;
    QObject::connect(w, &TDiagramWorker::ThemeChanged, w, [&told](TAlphaColor C) { told = C; });
    w->SetTheme(TWorkerTheme::wtRed);
    EXPECT_EQ(A->Style().PageColor, 0xFFF6EEEEu);
    EXPECT_EQ(A->Style().ModulStrokeColor, 0xFFBF7373u);
    EXPECT_EQ(told, 0xFFFFFFFFu);
    EXPECT_EQ(UMindMapTypes::ThemeFromName("wtNoSuch"), TWorkerTheme::wtBlue);
    EXPECT_EQ(UMindMapTypes::ThemeName(TWorkerTheme::wtRed), "wtRed");

    // A clone of three levels: same titles, types and page IDs, no source nodes.
    TNode* copy = A->Clone(w->RootNode());
    std::vector<TNode*> from, to;
    w->EnumItems(A, [&from](TNode* N) { from.push_back(N); });
    w->EnumItems(copy, [&to](TNode* N) { to.push_back(N); });
    ASSERT_EQ(from.size(), 3u);
    ASSERT_EQ(to.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(to[i]->Title(), from[i]->Title());
        EXPECT_EQ(to[i]->PageID(), from[i]->PageID());
        EXPECT_EQ(to[i]->NodeDataType(), from[i]->NodeDataType());
        EXPECT_FALSE(to[i]->IsSourceNode());
    }

    // Cutting makes the branch half transparent; clearing restores it.
    A->SetIsCutStatus(true);
    EXPECT_DOUBLE_EQ(Find(w, "A11")->opacity(), 0.5);
    A->SetIsCutStatus(false);
    EXPECT_DOUBLE_EQ(Find(w, "A11")->opacity(), 1);
}

TEST_F(MindMapTest, KeysAndMouseEditTheMap)
{
    TDiagramWorker* w = BuildMap({"A", "A/A1", "A/A2", "B"});
    QStringList recycled;
    QObject::connect(w, &TDiagramWorker::NodesRecycled, w, [&recycled](const QStringList& AIDs) { recycled << AIDs; });
    QDateTime now = QDateTime::currentDateTime();
    w->SetClock([&now] { return now; });

    // The root: Enter, Delete, Ctrl+C and F2 do nothing; Insert adds a child page and
    // opens its title editor.
    Click(w, w->RootNode());
    ASSERT_EQ(w->SelNode(), w->RootNode());
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Delete), int(Qt::Key_F2)})
        Key(w, key);
    Key(w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(w->RootNode()->Items().size(), 2u);
    EXPECT_FALSE(w->IsModified());
    Key(w, Qt::Key_Insert);
    ASSERT_EQ(w->RootNode()->Items().size(), 3u);
    TNode* added = w->RootNode()->Items().back();
    EXPECT_EQ(added->Title(), "Page");
    ASSERT_TRUE(added->IsEditTitle());
    // 60 characters can be typed, not 61.
    QLineEdit* edit = added->TitleEditor();
    QTest::keyClicks(edit, QString(61, QLatin1Char('x')));
    EXPECT_EQ(edit->text().size(), 60);
    Type(edit, QStringLiteral("Login"));
    EXPECT_EQ(added->Title(), "Login");
    EXPECT_TRUE(w->IsModified());

    // Arrows walk the map; Enter on a page adds a sibling whose editor opens after 400 ms.
    Click(w, Find(w, "A"));
    Key(w, Qt::Key_Right);
    EXPECT_EQ(w->SelNode(), Find(w, "A1"));
    Key(w, Qt::Key_Down);
    EXPECT_EQ(w->SelNode(), Find(w, "A2"));
    Key(w, Qt::Key_Return);
    TNode* sibling = w->SelNode();
    ASSERT_NE(sibling, Find(w, "A2"));
    EXPECT_EQ(sibling->ParentNode(), Find(w, "A"));
    EXPECT_FALSE(sibling->IsEditTitle());
    EXPECT_TRUE(testsupport::waitUntil([sibling] { return sibling->IsEditTitle(); }, 2000));
    QTest::keyClick(sibling->TitleEditor(), Qt::Key_Escape);
    EXPECT_FALSE(sibling->IsEditTitle());

    // Copy, paste, paste again: two independent copies; the clipboard still holds it.
    Click(w, Find(w, "A1"));
    Key(w, Qt::Key_C, Qt::ControlModifier);
    Click(w, Find(w, "B"));
    Key(w, Qt::Key_V, Qt::ControlModifier);
    Key(w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Find(w, "B")->Items().size(), 2u);
    EXPECT_EQ(w->ClipboardList().size(), 1u);

    // A cut branch cannot go into itself.
    Click(w, Find(w, "A"));
    Key(w, Qt::Key_X, Qt::ControlModifier);
    w->SetSel(Find(w, "A1"));
    EXPECT_FALSE(w->CanExecuteAction(TMindMapAction::maPasteChild));

    // Dragging B onto A makes it A's last child; onto its own child changes nothing.
    TNode *A = Find(w, "A"), *B = Find(w, "B");
    const QPoint from = At(w, B), to = At(w, A);
    QTest::mousePress(w->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(w->viewport(), from + QPoint(15, 15));
    QTest::mouseMove(w->viewport(), to);
    QTest::mouseRelease(w->viewport(), Qt::LeftButton, {}, to);
    QApplication::processEvents();
    EXPECT_EQ(B->ParentNode(), A);
    EXPECT_EQ(A->Items().back(), B);
    EXPECT_EQ(B->Level(), 2);

    // A second click on the same node after 1 s opens its editor; after 3 s it does not.
    TNode* A1 = Find(w, "A1");
    Click(w, A1);
    now = now.addMSecs(1000);
    Click(w, A1);
    EXPECT_TRUE(A1->IsEditTitle());
    QTest::keyClick(A1->TitleEditor(), Qt::Key_Escape);
    Click(w, A1);
    now = now.addMSecs(3000);
    Click(w, A1);
    EXPECT_FALSE(A1->IsEditTitle());

    // Deleting A (with its pages) hands the existing pages' IDs on, depth first.
    const QString idA = A->PageID(), idA1 = A1->PageID(), idB = B->PageID();
    Click(w, A);
    Key(w, Qt::Key_Delete);
    EXPECT_FALSE(Find(w, "A"));
    ASSERT_GE(recycled.size(), 3);
    EXPECT_EQ(recycled.mid(0, 2), (QStringList{idA, idA1}));
    EXPECT_TRUE(recycled.contains(idB));
    EXPECT_EQ(w->SelNode(), w->RootNode());
}

TEST_F(MindMapTest, TheLastOpenPageIsSelectedUnlessTheUserPickedANodeFirst)
{
    MakeProject({"A", "B", "C"});
    dynamic_cast<TWirePage*>(Node("B"))->SetIsLastOpen(true);
    for (const bool clickFirst : {false, true}) {
        SCOPED_TRACE(clickFirst ? "a click right after opening" : "no click");
        FWorker = std::make_unique<TDiagramWorker>();
        FWorker->resize(900, 600);
        FWorker->show();
        FWorker->BuildFromProject(FManager.get());
        TDiagramWorker* w = FWorker.get();
        // The click lands before or after the deferred selection; either way it wins.
        if (clickFirst)
            QTest::mouseClick(w->viewport(), Qt::LeftButton, {},
                              w->mapFromScene(Find(w, "C")->sceneBoundingRect().center()));
        // Long enough for the deferred selection to have run, however busy the machine.
        QTest::qWait(60);
        testsupport::waitUntil([w] { return w->SelNode() != nullptr; });
        ASSERT_TRUE(w->SelNode());
        EXPECT_EQ(w->SelNode()->Title(), clickFirst ? "C" : "B");
    }
}

TEST_F(MindMapTest, DeletingTheLastChildLeavesANewPage)
{
    TDiagramWorker* w = BuildMap({"Only"});
    Click(w, Find(w, "Only"));
    Key(w, Qt::Key_Delete);
    ASSERT_EQ(w->RootNode()->Items().size(), 1u);
    TNode* page = w->RootNode()->Items().front();
    EXPECT_EQ(page->Title(), "Page");
    EXPECT_TRUE(page->IsEditTitle());
    QTest::keyClick(page->TitleEditor(), Qt::Key_Escape);
}

TEST_F(MindMapTest, DraggingNearAnEdgeScrollsAndARefusedTitleShowsTheCallout)
{
    QStringList titles;
    for (int i = 0; i < 60; ++i)
        titles << QStringLiteral("P%1").arg(i);
    TDiagramWorker* w = BuildMap(titles);
    QApplication::processEvents();
    ASSERT_TRUE(w->verticalScrollBar()->isVisible());
    w->verticalScrollBar()->setValue(0);
    TNode* first = Find(w, "P0");
    const QPoint from = At(w, first);
    const int before = w->verticalScrollBar()->value();
    QTest::mousePress(w->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(w->viewport(), from + QPoint(0, 20));
    QTest::mouseMove(w->viewport(), QPoint(from.x(), w->viewport()->height() - 10));
    EXPECT_TRUE(w->IsAutoScrolling());
    // The node's picture follows the pointer while it is dragged.
    EXPECT_TRUE(w->IsDragThumbVisible());
    EXPECT_TRUE(testsupport::waitUntil([w, before] { return w->verticalScrollBar()->value() >= before + 100; }, 2000));
    QTest::mouseRelease(w->viewport(), Qt::LeftButton, {}, QPoint(from.x(), w->viewport()->height() - 10));
    EXPECT_FALSE(w->IsAutoScrolling());
    EXPECT_FALSE(w->IsDragThumbVisible());

    // A title with a slash is refused: the callout says why, the title stays.
    TNode* node = Find(w, "P1");
    w->SetSel(node);
    Key(w, Qt::Key_F2);
    ASSERT_TRUE(node->IsEditTitle());
    Type(node->TitleEditor(), QStringLiteral("a/b"));
    EXPECT_EQ(node->Title(), "P1");
    auto* callout = w->findChild<QWidget*>(QStringLiteral("__MINDMAP_RENAME_ALERT__"));
    ASSERT_TRUE(callout);
    EXPECT_TRUE(callout->isVisible());
}

TEST_F(MindMapTest, TheNodeMenuAddsAFolder)
{
    MakeProject({"A", "B"});
    TMindMapPresenter& presenter = OpenPresenter();
    TDiagramWorker* w = presenter.MindMapContent();
    TNode* A = Find(w, "A");
    ASSERT_TRUE(A);
    const QPoint at = At(w, A);
    const bool chosen = ChooseFromMenu(
        [w, at] {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->viewport()->mapToGlobal(at));
            QApplication::sendEvent(w->viewport(), &menu);
        },
        QStringLiteral("Act_NewChildModul"));
    EXPECT_TRUE(chosen);
    QApplication::processEvents();
    ASSERT_EQ(A->Items().size(), 1u);
    TNode* folder = A->Items().front();
    EXPECT_FALSE(folder->IsPage());
    EXPECT_EQ(folder->Title(), "Folder");
    EXPECT_TRUE(folder->IsEditTitle());
    QTest::keyClick(folder->TitleEditor(), Qt::Key_Escape);
    // The root offers no delete.
    w->SetSel(w->RootNode());
    presenter.MindMapView()->UpdateActionList();
    auto* frame = dynamic_cast<TFrame_MindMap*>(presenter.View());
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->NodeAction("Act_Delete")->isEnabled());
    EXPECT_TRUE(frame->NodeAction("Act_NewChild")->isEnabled());
}

TEST_F(MindMapTest, FiveHundredPagesLayOutWithoutOverlap)
{
    QStringList titles;
    for (int f = 0; f < 25; ++f) {
        titles << QStringLiteral("F%1").arg(f);
        for (int p = 0; p < 19; ++p)
            titles << QStringLiteral("F%1/P%1-%2").arg(f).arg(p);
    }
    TDiagramWorker* w = BuildMap(titles);
    ASSERT_EQ(w->AllNodeCount(), 501);
    // Nodes of one column never overlap, and every child stands right of its parent.
    std::map<int, std::vector<QRectF>> columns;
    for (TNode* n : w->AllNodes()) {
        columns[n->Level()].push_back(n->sceneBoundingRect());
        if (n->ParentNode()) {
            EXPECT_GT(n->x(), n->ParentNode()->x() + n->ParentNode()->boundingRect().width());
        }
    }
    for (auto& [level, rects] : columns) {
        std::sort(rects.begin(), rects.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
        for (size_t i = 1; i < rects.size(); ++i)
            EXPECT_GE(rects[i].top(), rects[i - 1].bottom()) << level << " " << i;
    }
    EXPECT_TRUE(w->DiagramContent()->boundingRect().contains(w->AllNodes().back()->sceneBoundingRect()));
}

TEST_F(MindMapTest, TrashTilesComeBackAndTeamDeletionsSurviveTheWriteBack)
{
    MakeProject({"A", "A/A1", "A/A2", "B", "Old"});
    TWireAbstractDocument* doc = FManager->GetDocument();
    Node("Old")->MoveToTrash();
    doc->ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
    // The open project is a team project while this test runs.
    SetTeamProject(true);
    const std::shared_ptr<void> solo(nullptr, [](void*) { SetTeamProject(false); });
    TWireAbstractNode* A2 = Node("A2");
    A2->SetIsDeleted(true);

    TMindMapPresenter& presenter = OpenPresenter();
    bool closedChanged = false;
    QObject::connect(&presenter, &TMindMapPresenter::Closed, &presenter,
                     [&closedChanged](bool AChanged) { closedChanged = AChanged; });
    TDiagramWorker* w = presenter.MindMapContent();
    UMindMapTrashContent::TTrashContent* trash = presenter.TrashContent();
    ASSERT_TRUE(w && trash);
    EXPECT_FALSE(Find(w, "A2"));
    ASSERT_EQ(trash->count(), 1);
    // A page without a thumbnail gets a white one.
    TWirePage* old = UMindMapTrashContent::TTrashContent::ItemPage(trash->item(0));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->Title(), "Old");
    EXPECT_EQ(old->Thumb().pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_FALSE(trash->RecycleNode({}));
    const QString oldID = trash->TrashPageList().first();
    EXPECT_TRUE(trash->RecycleNode({oldID}));
    EXPECT_EQ(trash->count(), 1);

    // The tile dropped on B: the page joins the map under B and leaves the bin.
    QMimeData mime;
    mime.setData(QString::fromLatin1(KTrashPageMime), oldID.toUtf8());
    const QPointF at = At(w, Find(w, "B"));
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(w->viewport(), &enter);
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(w->viewport(), &move);
    EXPECT_TRUE(Find(w, "B")->IsTarget());
    QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(w->viewport(), &drop);
    QApplication::processEvents();
    ASSERT_TRUE(Find(w, "Old"));
    EXPECT_EQ(Find(w, "Old")->ParentNode(), Find(w, "B"));
    EXPECT_EQ(trash->count(), 0);

    // Esc closes; the project takes the map; A keeps its deleted child for the sync.
    Click(w, Find(w, "Old"));
    Key(w, Qt::Key_Escape);
    EXPECT_TRUE(closedChanged);
    EXPECT_EQ(Node("Old")->ParentNode(), Node("B"));
    EXPECT_TRUE(doc->TrashModule()->AllNodeItems().empty());
    const auto& underA = Node("A")->AllNodeItems();
    EXPECT_EQ(underA.size(), 2u);
    EXPECT_TRUE(std::find(underA.begin(), underA.end(), A2) != underA.end());
    EXPECT_TRUE(A2->IsDeleted());
    EXPECT_TRUE(doc->IsModified());
}

// ---- over the window -------------------------------------------------------------------------

class MindMapWindowTest : public MindMapTest {
protected:
    TMindMapPresenter* OpenMap()
    {
        EXPECT_TRUE(ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_MindMap")));
        QApplication::processEvents();
        return FWindow->Parts().MindMap;
    }
    TWireAbstractNode* PageTitled(const QString& ATitle) const
    {
        for (TWireAbstractNode* n : FWindow->Parts().ProjectManager->GetDocument()->GetAllNodes(
                 {TNodeDataType::ndtPageData, TNodeDataType::ndtModuleData}))
            if (n->Title() == ATitle)
                return n;
        return nullptr;
    }
};

TEST_F(MindMapWindowTest, EditCloseSaveAndReopen)
{
    StartSignedInWindow();
    const QString file = WriteProject("Map.wf", {"Shop", "Cart", "Pay", "About"});
    ASSERT_FALSE(file.isEmpty());
    FWindow->OpenProjectFromFile(file, true);
    TWireAbstractDocument* doc = FWindow->Parts().ProjectManager->GetDocument();
    ASSERT_TRUE(doc);
    // Cart and Pay hang below Shop.
    doc->FindNodeByID(PageTitled("Cart")->ID())->MoveToParent(PageTitled("Shop"));
    doc->FindNodeByID(PageTitled("Pay")->ID())->MoveToParent(PageTitled("Shop"));
    const int trashBefore = int(doc->TrashModule()->NodeItems().size());

    // Opening and closing without a change leaves the project alone.
    TMindMapPresenter* map = OpenMap();
    ASSERT_TRUE(map);
    TDiagramWorker* w = map->MindMapContent();
    ASSERT_TRUE(w);
    doc->SetIsModified(false);
    Click(w, w->RootNode());
    Key(w, Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntil([this] { return !FWindow->Parts().MindMap; }));
    EXPECT_FALSE(doc->IsModified());

    // Rename About with F2, delete Shop with its two pages, close with Esc.
    ActivateAnew(FWindow.get());
    map = OpenMap();
    ASSERT_TRUE(map);
    w = map->MindMapContent();
    Click(w, Find(w, "About"));
    Key(w, Qt::Key_F2);
    ASSERT_TRUE(Find(w, "About")->IsEditTitle());
    Type(Find(w, "About")->TitleEditor(), QStringLiteral("Team"));
    Click(w, Find(w, "Shop"));
    ASSERT_TRUE(w->SelNode());
    EXPECT_EQ(w->SelNode()->Title(), "Shop");
    Key(w, Qt::Key_Delete);
    EXPECT_EQ(map->TrashContent()->count(), trashBefore + 3);
    // The recycle bin shows with its button.
    auto* frame = dynamic_cast<TFrame_MindMap*>(map->View());
    ASSERT_TRUE(frame);
    QTest::mouseClick(frame->Btn_Trash(), Qt::LeftButton);
    EXPECT_TRUE(frame->Rect_Trash()->isVisible());
    // The picture of the map.
    const QString picture = QStringLiteral(WIREFOLD_BINARY_DIR "/test-artefacts/mind-map.png");
    QDir().mkpath(QFileInfo(picture).absolutePath());
    QFile::remove(picture);
    TMindMapPresenter::SetExportChooser([picture](QWidget*, const QString&, const QString&) { return picture; });
    QString message;
    AnswerNextBox(&message, "BtnOk");
    QTest::mouseClick(frame->Btn_ExportBitmap(), Qt::LeftButton);
    EXPECT_EQ(message, "Export completed.");
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(1, 1), 0xFFFFFFFFu);
    const QPoint root = w->RootNode()->sceneBoundingRect().center().toPoint() -
                        QPoint(int((w->DiagramContent()->VirtualWidth() - image.width()) / 2),
                               int((w->DiagramContent()->VirtualHeight() - image.height()) / 2));
    EXPECT_NE(image.pixel(root), 0xFFFFFFFFu);

    Click(w, Find(w, "Team"));
    Key(w, Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntil([this] { return !FWindow->Parts().MindMap; }));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(PageTitled("Team"));
    EXPECT_FALSE(PageTitled("About"));
    QStringList trashed;
    for (TWireAbstractNode* n : doc->TrashModule()->NodeItems()) {
        trashed << n->Title();
        EXPECT_TRUE(n->NodeItems().isEmpty());
    }
    for (const char* t : {"Shop", "Cart", "Pay"})
        EXPECT_TRUE(trashed.contains(t)) << t;
    EXPECT_EQ(GetAppOption()->GetMindMap()->Theme, "wtBlue");

    // A map still open when the project closes gives its edits to the project first.
    ActivateAnew(FWindow.get());
    map = OpenMap();
    ASSERT_TRUE(map);
    w = map->MindMapContent();
    Click(w, Find(w, "Team"));
    Key(w, Qt::Key_Tab);
    ASSERT_EQ(Find(w, "Team")->Items().size(), 1u);
    QTest::keyClick(Find(w, "Team")->Items().front()->TitleEditor(), Qt::Key_Escape);
    // Closing asks to save the changed project; Yes writes the map's edit too.
    AnswerNextBox(nullptr, "BtnYes");
    ASSERT_TRUE(FWindow->Projects()->CloseProject(true));
    EXPECT_FALSE(FWindow->Parts().MindMap);
    FWindow->OpenProjectFromFile(file, true);
    doc = FWindow->Parts().ProjectManager->GetDocument();
    ASSERT_TRUE(doc);
    ASSERT_TRUE(PageTitled("Team"));
    ASSERT_EQ(PageTitled("Team")->NodeItems().size(), 1);
    EXPECT_EQ(PageTitled("Team")->NodeItems().first()->Title(), "Page");

    // Saved and opened again, the tree is the edited one.
    QStringList top;
    for (TWireAbstractNode* n : doc->MainModule()->NodeItems())
        top << n->Title();
    EXPECT_TRUE(top.contains("Team"));
    EXPECT_FALSE(top.contains("Shop"));
    EXPECT_EQ(int(doc->TrashModule()->NodeItems().size()), trashBefore + 3);
}

TEST_F(MindMapWindowTest, DoubleClickOnAPageClosesTheMapAndOpensIt)
{
    StartSignedInWindow();
    const QString file = WriteProject("Open.wf", {"First", "Second"});
    ASSERT_FALSE(file.isEmpty());
    FWindow->OpenProjectFromFile(file, true);
    TMindMapPresenter* map = OpenMap();
    ASSERT_TRUE(map);
    TDiagramWorker* w = map->MindMapContent();
    TNode* second = Find(w, "Second");
    ASSERT_TRUE(second);
    QTest::mouseDClick(w->viewport(), Qt::LeftButton, {}, At(w, second));
    EXPECT_TRUE(testsupport::waitUntil([this] { return !FWindow->Parts().MindMap; }));
    ASSERT_TRUE(FWindow->Parts().PageWorker->CurrentPage());
    EXPECT_EQ(FWindow->Parts().PageWorker->CurrentPage()->Title(), "Second");
}

TEST_F(MindMapWindowTest, PasteMakesANewPageAndAnUnknownNodeChangesNothing)
{
    StartSignedInWindow();
    const QString file = WriteProject("Paste.wf", {"One", "Two"});
    ASSERT_FALSE(file.isEmpty());
    FWindow->OpenProjectFromFile(file, true);
    TWireAbstractDocument* doc = FWindow->Parts().ProjectManager->GetDocument();
    TMindMapPresenter* map = OpenMap();
    ASSERT_TRUE(map);
    TDiagramWorker* w = map->MindMapContent();
    // Copy One and paste it under Two.
    Click(w, Find(w, "One"));
    Key(w, Qt::Key_C, Qt::ControlModifier);
    Click(w, Find(w, "Two"));
    Key(w, Qt::Key_V, Qt::ControlModifier);
    TNode* copy = Find(w, "Two")->Items().front();
    ASSERT_TRUE(copy);

    // A node whose page the project does not hold: the write-back refuses it whole.
    TNode* stray = w->CreateNode(w->RootNode(), QStringLiteral("Stray"), TNodeDataType::ndtPageData);
    stray->SetPageID(QStringLiteral("NO-SUCH-PAGE"));
    stray->SetIsSourceNode(true);
    const int before = doc->GetAllPageCount();
    EXPECT_THROW(map->MapProjectTree(), ETavrenError);
    EXPECT_EQ(doc->GetAllPageCount(), before);
    EXPECT_FALSE(PageTitled("Stray"));

    // Without it the paste becomes a new page with a new ID under Two.
    stray->SetIsSourceNode(false);
    stray->SetPageID(QString());
    w->SetSel(stray);
    Key(w, Qt::Key_Delete);
    Click(w, Find(w, "Two"));
    Key(w, Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntil([this] { return !FWindow->Parts().MindMap; }));
    TWireAbstractNode* two = PageTitled("Two");
    ASSERT_TRUE(two);
    ASSERT_EQ(two->NodeItems().size(), 1);
    TWireAbstractNode* pasted = two->NodeItems().first();
    EXPECT_EQ(pasted->Title(), "One");
    EXPECT_NE(pasted->ID(), PageTitled("One")->ID());
    EXPECT_EQ(doc->GetAllPageCount(), before + 1);
}

} // namespace
