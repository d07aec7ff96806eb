// Groups: z-order changes, listeners, selection, searches, arrange commands, deleting and
// locking with undo records, the root group and the delay-free queue.
#include "CanvasFake.h"

#include "components/model/UWireDelayFreeQueue.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWireStaticComs.h"

#include <QGraphicsScene>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A group kind for the deferred part of CloneImportAndDeferredChildren: once loaded it reports no
// children until ResolveChildNodes is called on it.
class TDeferredGroup : public TWireGroup {
public:
    void Initialize(TWireGroup* p, const QString& id, IPageWorkerLayer* l, int z) override
    {
        TWireGroup::Initialize(p, id, l, z);
        // The flag goes in after the base Initialize, so the value written here is the one left
        // standing when the load reaches the children.
        SetImmediatelyResolveChildNodes(false);
    }
};

// Searches nested groups as well as the root's own children. The cast gives null for an unknown
// identifier and for a component that is not a group, and the tests use the result unchecked, so
// the identifier has to name a group that was just loaded.
TWireGroup* Group(FakeCanvasLayer& ACanvas, const char* AID)
{
    return qobject_cast<TWireGroup*>(ACanvas.Root->GetComByID(QString::fromLatin1(AID), true));
}

// Replaces the selection of g. The old selection is dropped first, the children are added one by
// one, and SelCurrentItems then runs once for the whole set. The lookup does not descend, so the
// identifiers must belong to direct children of g; a nested one would hand a null to
// AddComToSelItems.
void Select(TWireGroup* g, const QStringList& ids)
{
    g->SelNone(false);
    for (const QString& id : ids)
        g->AddComToSelItems(g->GetComByID(id, false));
    g->SelCurrentItems();
}

// Three 10 by 10 children at x 0, 20 and 40 with z-orders 0 to 2, together 50 wide and 10 high.
// The delete tests take their expected positions from these numbers, so a change here moves them
// too.
QString Children3(const char* a, const char* b, const char* c)
{
    return "<groupChildrenDescriptors>" + Ctl(a, "TestKind", 0, 0, 10, 10, 0) + Ctl(b, "TestKind", 20, 0, 10, 10, 1)
        + Ctl(c, "TestKind", 40, 0, 10, 10, 2) + "</groupChildrenDescriptors>";
}

} // namespace

TEST(GroupZOrder, ChangeComsZOrderModesAndUndo)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    // A, B, C, D left to right; C overlaps B.
    Load(canvas, Ctl("A", "TestKind", 0, 0, 10, 10, 0) + Ctl("B", "TestKind", 100, 0, 10, 10, 1)
                     + Ctl("C", "TestKind", 105, 0, 10, 10, 2) + Ctl("D", "TestKind", 300, 0, 10, 10, 3));
    TWireGroup* root = canvas.Root.get();

    // Already the topmost run: no command.
    Select(root, {"C", "D"});
    // C and D already hold z-orders 2 and 3. As this call leaves no record, the next command is
    // the one found at index 0 below.
    root->ChangeComsZOrder(TComsZOrderMode::CzBringToFront);
    EXPECT_TRUE(canvas.Undo.empty());

    // A forward: the first overlapping child above is none, so A goes to the top.
    Select(root, {"A"});
    root->ChangeComsZOrder(TComsZOrderMode::CzBringForward);
    EXPECT_EQ(ChildIDs(root), (QStringList{"B", "C", "D", "A"}));
    ASSERT_EQ(canvas.Undo.size(), 1u);
    ASSERT_TRUE(canvas.Step<TOrderCmd>(0));
    // Only the child that was moved gets an entry. B, C and D slide from 1, 2, 3 to 0, 1, 2 as a
    // consequence and are not listed.
    ASSERT_EQ(canvas.Step<TOrderCmd>(0)->GetEntryCount(), 1);
    EXPECT_EQ(canvas.Step<TOrderCmd>(0)->Entries()[0].OldOrder, 0);
    EXPECT_EQ(canvas.Step<TOrderCmd>(0)->Entries()[0].NewOrder, 3);

    // C backward stops below B, the first child under it that overlaps.
    Select(root, {"C"});
    // The order is now B, C, D, A. C covers x 105 to 115 and B covers 100 to 110, so they overlap
    // and C takes B's place at 0.
    root->ChangeComsZOrder(TComsZOrderMode::CzBringBackward);
    EXPECT_EQ(ChildIDs(root), (QStringList{"C", "B", "D", "A"}));
    EXPECT_EQ(TreeFault(root), QString());

    // Two to the back keep their relative order.
    Select(root, {"D", "A"});
    root->ChangeComsZOrder(TComsZOrderMode::CzSendToBack);
    EXPECT_EQ(ChildIDs(root), (QStringList{"D", "A", "C", "B"}));

    // Moving one child records its step and renumbers like insert and remove.
    root->MoveComToZOrder(root->GetComByID("B", false), 0);
    EXPECT_EQ(ChildIDs(root), (QStringList{"B", "D", "A", "C"}));
    // Looked up from the end of the list, because the earlier commands of this test have left
    // their own steps there. The move needs no selection: the child is passed in, and B goes from
    // 3 to 0 while the other three move up by one.
    ASSERT_TRUE(canvas.Step<TOrderCmd>(canvas.Undo.size() - 1));
    EXPECT_EQ(canvas.Step<TOrderCmd>(canvas.Undo.size() - 1)->Entries()[0].OldOrder, 3);
    EXPECT_EQ(TreeFault(root), QString());
}

// Each mode over a selection of children that are not next to each other is one step that
// gives the children their order back and makes the new order again.
TEST(GroupZOrder, EveryModeUndoesAndRedoesExactly)
{
    EnsureComponentEnvironment();
    struct TCase {
        TComsZOrderMode Mode;
        QStringList Sel;
        // Identifiers from the bottom of the z-order to the top, the order in which ChildIDs lists
        // them.
        QStringList After;
    };
    // A..E left to right; B, C and D overlap.
    const TCase cases[] = {
        {TComsZOrderMode::CzBringToFront, {"A", "C"}, {"B", "D", "E", "A", "C"}},
        {TComsZOrderMode::CzSendToBack, {"B", "D"}, {"B", "D", "A", "C", "E"}},
        {TComsZOrderMode::CzBringForward, {"A", "C"}, {"B", "A", "D", "C", "E"}},
        {TComsZOrderMode::CzBringBackward, {"C", "E"}, {"A", "C", "B", "E", "D"}},
    };
    for (const TCase& c : cases) {
        // A new canvas for each mode, so every case starts from A to E in order and Undo[0] is the
        // step of that case alone.
        FakeCanvasLayer canvas;
        Load(canvas, Ctl("A", "TestKind", 0, 0, 10, 10, 0) + Ctl("B", "TestKind", 100, 0, 10, 10, 1)
                         + Ctl("C", "TestKind", 105, 0, 10, 10, 2) + Ctl("D", "TestKind", 108, 0, 10, 10, 3)
                         + Ctl("E", "TestKind", 300, 0, 10, 10, 4));
        TWireGroup* root = canvas.Root.get();
        const QStringList before = ChildIDs(root);
        Select(root, c.Sel);
        // In the forward case C passes D, which it overlaps, and A also moves up by one place, to
        // 1, although it overlaps nothing. Moved alone in the test above, the same kind of child
        // went to the very top. Backward mirrors this: C passes B and E goes down one place with
        // it.
        root->ChangeComsZOrder(c.Mode);
        const QStringList after = ChildIDs(root);
        EXPECT_EQ(after, c.After) << int(c.Mode);
        ASSERT_EQ(canvas.Undo.size(), 1u);
        // Undo and Redo are called on the recorded command itself, which stays in the list, so one
        // object has to be able to go both ways. The orders are compared with the lists taken
        // before and after the command, not just with the expected table.
        canvas.Undo[0]->Undo();
        EXPECT_EQ(ChildIDs(root), before) << int(c.Mode);
        canvas.Undo[0]->Redo();
        EXPECT_EQ(ChildIDs(root), after) << int(c.Mode);
        EXPECT_EQ(TreeFault(root), QString());
    }
}

namespace {
// Each method appends its own name, so the list shows which listeners ran, how often and in which
// order.
struct ListenerLog {
    QStringList Log;
    void First(TWireGroup*) { Log << "first"; }
    void Second(TWireGroup*) { Log << "second"; }
};
} // namespace

TEST(GroupListeners, LastRegisteredFirstAndOnce)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    ListenerLog log;
    canvas.Root->AddComsZOrderChangedNotify(MakeGroupListener(&log, &ListenerLog::First));
    canvas.Root->AddComsZOrderChangedNotify(MakeGroupListener(&log, &ListenerLog::Second));
    // A repeated registration of the same object and method. It neither adds a second call nor
    // renews its place: had it counted as the latest, "first" would come before "second" in the
    // log.
    canvas.Root->AddComsZOrderChangedNotify(MakeGroupListener(&log, &ListenerLog::First));
    canvas.Root->NotificationComsZOrderChanged();
    EXPECT_EQ(log.Log, (QStringList{"second", "first"}));
    // The listener is built anew for the removal, so a match depends on the same object and method
    // and not on keeping the value that was registered.
    canvas.Root->RemoveComsZOrderChangedNotify(MakeGroupListener(&log, &ListenerLog::Second));
    log.Log.clear();
    canvas.Root->NotificationComsZOrderChanged();
    EXPECT_EQ(log.Log, QStringList{"first"});
}

TEST(GroupSelection, SearchesAndSelectAll)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("A", "TestKind", 0, 0, 10, 10, 0)
                     + Ctl("G", "__group__", 0, 0, 60, 60, 1,
                           "<groupChildrenDescriptors>"
                               + Ctl("H", "__group__", 0, 0, 30, 30, 0,
                                     "<groupChildrenDescriptors>" + Ctl("deep", "TestKind", 0, 0, 5, 5, 0, "<alias>target</alias>")
                                         + "</groupChildrenDescriptors>")
                               + Ctl("L", "TestKind", 0, 0, 10, 10, 1, "<locked>True</locked>")
                               + "</groupChildrenDescriptors>"));
    EXPECT_EQ(canvas.Root->GetComByAlias("target")->ID(), QStringLiteral("deep"));
    // "deep" lies two groups down, in H inside G. Without the nested search only the root's own
    // children are looked at and the answer is null; the alias search above takes no such flag and
    // goes down by itself.
    EXPECT_EQ(canvas.Root->GetComByID("deep", false), nullptr);
    EXPECT_EQ(canvas.Root->GetComByID("deep", true)->ID(), QStringLiteral("deep"));
    EXPECT_EQ(canvas.Root->GetComSelecionMode(), TComSelectionMode::CsSameType);

    // The topmost editable child under the point is answered when it is locked.
    TWireGroup* g = Group(canvas, "G");
    // Both H, at z-order 0, and L, at z-order 1, cover the point (2, 2). L is the upper one and is
    // locked, so it is the answer.
    EXPECT_EQ(g->FindLockedComByPoint(QPointF(2, 2)), g->GetComByID("L", false));

    // Select all leaves pop-up kinds out unless they are the only child.
    FakeCanvasLayer popups;
    Load(popups, Ctl("P", "PopupPanel", 0, 0, 10, 10, 0));
    popups.Root->SelAll();
    EXPECT_EQ(popups.Root->SelItems().size(), 1);
    popups.Root->CreateComItemsByXMLStr("<c>" + Ctl("Q", "TestKind", 0, 0, 10, 10, 0) + "</c>", nullptr, {},
                                        TCreateComFromXMLZOrderMode::zmAuto, false);
    // The root now holds both P and Q. With an ordinary child present the pop-up kind is left out,
    // so the count is still 1 but the selected component has changed from P to Q.
    popups.Root->SelAll();
    ASSERT_EQ(popups.Root->SelItems().size(), 1);
    EXPECT_EQ(popups.Root->SelItems()[0]->TypeID(), QStringLiteral("TestKind"));
    // The pop-up kind stays above every ordinary child.
    EXPECT_EQ(popups.Root->Items().last()->TypeID(), QStringLiteral("PopupPanel"));
}

TEST(GroupCreate, NewComponentsAndPopupKinds)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("G", "__group__", 0, 0, 60, 60, 0, Children3("a", "b", "c")));
    TWireGroup* g = Group(canvas, "G");
    // A pop-up kind is refused inside a nested group, and the refusal is a null result, not an
    // exception. The root accepts the same kind in the next call.
    EXPECT_EQ(g->CreateNewCom("PopupPanel", {0, 0}, {}), nullptr);
    TWireComponent* popup = canvas.Root->CreateNewCom("PopupPanel", {5, 5}, {});
    ASSERT_TRUE(popup);
    TWireComponent* plain = canvas.Root->CreateNewCom("TestKind", {7, 8}, "alias1");
    ASSERT_TRUE(plain);
    // The plain component was made after the pop-up and still lands below it, so creation order
    // does not decide the top place when a pop-up kind is present.
    EXPECT_EQ(canvas.Root->Items().last(), popup);
    EXPECT_EQ(plain->X(), 7);
    EXPECT_EQ(plain->Alias(), QStringLiteral("alias1"));
    EXPECT_TRUE(canvas.Undo.empty()); // made without a record: whoever adds it records the step
    EXPECT_EQ(TreeFault(canvas.Root.get()), QString());
}

TEST(GroupArrange, AlignDistributeAndSize)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("A", "TestKind", 0, 0, 50, 10, 0) + Ctl("B", "TestKind", 100, 20, 20, 10, 1)
                     + Ctl("C", "TestKind", 300, 40, 40, 10, 2));
    TWireGroup* root = canvas.Root.get();
    Select(root, {"A", "B", "C"});
    root->ChangeComsAlignment(TComsAlignment::CaEqualSpaceHori);
    // Gap = nearest((300 - 50 - 20) / 2) = 115: B moves to 165.
    EXPECT_EQ(root->GetComByID("B", false)->X(), 165);
    ASSERT_EQ(canvas.Undo.size(), 1u); // the spacing command; the alignment changed nothing
    ASSERT_TRUE(canvas.Step<TPropertyCmd>(0));
    // All three selected children are listed although only B moves. With B at 165 the second gap
    // ends at 165 + 20 + 115 = 300, exactly where C already stands, and A stays at 0.
    EXPECT_EQ(canvas.Step<TPropertyCmd>(0)->GetEntryCount(), 3);

    // The tops are at 0, 20 and 40, and the highest of them, A's 0, is the line the others move
    // to.
    root->ChangeComsAlignment(TComsAlignment::CaTop);
    for (TWireComponent* c : root->Items())
        EXPECT_EQ(c->Y(), 0);

    canvas.Area = QRectF(0, 0, 1000, 800);
    root->GetComByID("C", false)->SetX(900);
    // The requested 500 does not fit. C starts at 900 in an area 1000 wide, which leaves it 100,
    // and that one width is given to all three, even to A and B, which have more room to their
    // right.
    root->ChangeComsSize(TComsSizeMode::CsByValueHori, 500);
    for (TWireComponent* c : root->Items())
        EXPECT_EQ(c->Width(), 100);
    const size_t before = canvas.Undo.size();
    // A size of 0 leaves no undo step behind.
    root->ChangeComsSize(TComsSizeMode::CsByValueHori, 0);
    EXPECT_EQ(canvas.Undo.size(), before);
}

TEST(GroupArrange, SizeModesFollowChildren)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("G", "__group__", 0, 0, 200, 60, 0,
                     "<groupChildrenDescriptors>" + Ctl("fixed", "TestKind", 0, 0, 120, 40, 0)
                         + Ctl("hori", "TestKind", 0, 0, 50, 30, 1) + "</groupChildrenDescriptors>"));
    TWireGroup* g = Group(canvas, "G");
    g->GetComByID("fixed", false)->SetSizeModes({});
    TWireComponent* hori = g->GetComByID("hori", false);
    hori->SetSizeModes(TDirection::SmHori);
    hori->SetMinSize(QSizeF(30, 20));
    // The group derives both values from its children. "fixed" has no size mode and counts with
    // its full 120 by 40, while "hori" counts with its minimum of 30 by 20, so the larger of each
    // gives 120 by 40. One child that can stretch horizontally is enough for the group to take on
    // SmHori.
    g->ConfirmSizeModeAndMinSize();
    EXPECT_EQ(g->GetMinSize(), QSizeF(120, 40));
    EXPECT_EQ(g->SizeModes(), TComSizeModes(TDirection::SmHori));
}

// Deleting two of three children of an ordinary group leaves the third in the parent and
// records one step that restores both the deleted children and the group.
TEST(GroupDelete, TwoOfThreeDissolvesTheGroupInOneStep)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("X", "TestKind", 500, 0, 10, 10, 0) + Ctl("G", "__group__", 100, 100, 60, 20, 1, Children3("a", "b", "c")));
    TWireGroup* g = Group(canvas, "G");
    canvas.Active = g;
    // The group is the active one and in editing when its children are deleted, which is why the
    // recorded step also has to contain leaving the editing state.
    g->SetIsEditing(true);
    Select(g, {"a", "c"});
    g->DeleteSelComs();
    // From here on the checks go through the root and the recorded step, not through g: the group
    // has been dissolved by the call.
    EXPECT_EQ(ChildIDs(canvas.Root.get()), (QStringList{"X", "b"}));
    EXPECT_EQ(canvas.Root->GetComByID("b", false)->X(), 120); // kept its place on the page
    ASSERT_EQ(canvas.Undo.size(), 1u);
    // The parts stand in the order in which they happen: the deletion of a and c, the end of
    // editing in G, then the ungrouping, whose first entry is b, the child handed to the parent. G
    // stood at 100 and b at 20 inside it, hence the 120 checked above.
    auto* step = canvas.Step<TCmdArray>(0);
    ASSERT_TRUE(step);
    ASSERT_EQ(step->GetEntryCount(), 3);
    auto* deleted = dynamic_cast<TDeleteCmd*>(step->Command(0));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->Count(), 2);
    auto* unEdit = dynamic_cast<TGroupCmd*>(step->Command(1));
    auto* unGroup = dynamic_cast<TGroupCmd*>(step->Command(2));
    ASSERT_TRUE(unEdit && unGroup);
    EXPECT_EQ(unEdit->GroupType(), TGroupType::GtUnEditGroup);
    EXPECT_EQ(unEdit->GroupComKey(), QStringLiteral("|G"));
    EXPECT_EQ(unGroup->GroupType(), TGroupType::GtUnGroup);
    EXPECT_EQ(unGroup->Entries()[0].ControlID, QStringLiteral("b"));
    EXPECT_EQ(TreeFault(canvas.Root.get()), QString());
}

TEST(GroupDelete, EmptiedGroupGoesAndItsParentDissolves)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("P", "__group__", 0, 0, 200, 200, 0,
                     "<groupChildrenDescriptors>" + Ctl("G", "__group__", 0, 0, 60, 20, 0, Children3("a", "b", "c"))
                         + Ctl("Y", "TestKind", 100, 100, 10, 10, 1) + "</groupChildrenDescriptors>"));
    TWireGroup* g = Group(canvas, "G");
    canvas.Active = g;
    Select(g, {"a", "b", "c"});
    // Taken before the deletion, because a QPointer turns null when its object is destroyed and
    // can be asked afterwards, unlike g itself.
    QPointer<TWireGroup> gone(g);
    g->DeleteSelComs();
    EXPECT_TRUE(gone.isNull());
    // Two steps follow from one deletion. G has no children left and goes; that leaves P with Y
    // alone, so P dissolves as well and Y ends up directly in the root.
    EXPECT_EQ(ChildIDs(canvas.Root.get()), QStringList{"Y"});
    EXPECT_EQ(TreeFault(canvas.Root.get()), QString());
}

TEST(GroupDelete, AllowEmptyRootAndPageClearing)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("G", "__group__", 0, 0, 60, 20, 0, Children3("a", "b", "c")) + Ctl("Z", "TestKind", 0, 0, 5, 5, 1)
                     + Ctl("W", "TestKind", 0, 0, 5, 5, 2));
    TWireGroup* g = Group(canvas, "G");
    // Has to be set before the deletion; without it the emptied group would go, as G does in the
    // test above.
    g->SetIsAllowEmpty(true);
    g->GetComByID("a", false)->SetPoisition(7, 9);
    canvas.Active = g;
    Select(g, {"a", "b", "c"});
    g->DeleteSelComs();
    EXPECT_EQ(g->Count(), 0);
    // The smallest x and the smallest y of the children are taken separately: a gives x 7, while b
    // and c give y 0. The corner is therefore a point at which no child stood.
    EXPECT_EQ(g->EmptyPos(), QPointF(7, 0));
    // An empty group still answers with a rectangle at the remembered corner. The 50 by 50 is not
    // the span its children had, which was 43 by 19.
    EXPECT_EQ(g->GetAvailableComsRect({}), QRectF(7, 0, 50, 50));

    // The root never dissolves, even with one child left.
    canvas.Active = canvas.Root.get();
    Select(canvas.Root.get(), {"Z", "W"});
    canvas.Root->DeleteSelComs();
    EXPECT_EQ(ChildIDs(canvas.Root.get()), QStringList{"G"});

    // Without a selection only clearing the page empties a group.
    canvas.Root->SelNone(false);
    // G is still there afterwards: nothing is selected and the page is not being cleared, so the
    // call changes nothing. The same method empties the root below once the status is
    // WsClearingPage.
    canvas.Root->DeleteAllComs(false);
    EXPECT_EQ(canvas.Root->Count(), 1);
    canvas.Status = TPageWorkerStatus::WsClearingPage;
    canvas.Root->DeleteAllComs(true);
    EXPECT_EQ(canvas.Root->Count(), 0);
    EXPECT_EQ(canvas.Root->DelayFreeItemCount(), 1);
    // Delayed freeing has two stages. Deleted components first wait in the root, counted by
    // DelayFreeItemCount; this call hands them to the queue as one batch, and a tick of the queue
    // then frees the batch.
    canvas.Root->DestroyDelayedFreeComs();
    EXPECT_EQ(canvas.Root->DelayFreeQueue()->BatchCount(), 1);
    canvas.Root->DelayFreeQueue()->Tick();
    EXPECT_EQ(canvas.Root->DelayFreeQueue()->BatchCount(), 0);
}

// Clearing the page without delay frees every component, nested ones too, and leaves
// neither the root group nor the scene holding any of them.
TEST(GroupDelete, ClearingThePageFreesEveryComponentOutOfTheScene)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("G", "__group__", 0, 0, 60, 20, 0, Children3("a", "b", "c")) + Ctl("Z", "TestKind", 0, 0, 5, 5, 1)
                     + Ctl("W", "TestKind", 10, 10, 5, 5, 2));
    QGraphicsScene scene;
    scene.addItem(canvas.Root.get());
    // Children of G are in the list beside top-level components, so the test also notices a nested
    // child that outlives its group.
    const QList<QPointer<TWireComponent>> coms = {Group(canvas, "G"), canvas.Root->GetComByID("a", true),
                                                  canvas.Root->GetComByID("c", true), canvas.Root->GetComByID("Z", true),
                                                  canvas.Root->GetComByID("W", true)};
    for (const QPointer<TWireComponent>& c : coms)
        ASSERT_FALSE(c.isNull());
    ASSERT_GT(scene.items().size(), 1);
    canvas.Status = TPageWorkerStatus::WsClearingPage;
    // With false there is no waiting stage: the pointers must be null as soon as the call returns,
    // and the count of delayed items stays 0.
    canvas.Root->DeleteAllComs(false);
    for (const QPointer<TWireComponent>& c : coms)
        EXPECT_TRUE(c.isNull());
    EXPECT_EQ(canvas.Root->Count(), 0);
    EXPECT_TRUE(canvas.Root->childItems().isEmpty());
    EXPECT_EQ(scene.items(), QList<QGraphicsItem*>{canvas.Root.get()});
    EXPECT_EQ(canvas.Root->DelayFreeItemCount(), 0);
    // A QGraphicsScene deletes the items it still holds when it is destroyed, and it is destroyed
    // before the canvas, being declared later. The root belongs to the canvas, so it is taken out
    // first or it would be freed twice.
    scene.removeItem(canvas.Root.get());
}

TEST(GroupLock, LockSwapsAndUnlockAllIsOneStep)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("L", "TestKind", 0, 0, 5, 5, 0, "<locked>True</locked>") + Ctl("U", "TestKind", 0, 0, 5, 5, 1)
                     + Ctl("G", "__group__", 0, 0, 60, 20, 2,
                           "<groupChildrenDescriptors>" + Ctl("inner", "TestKind", 0, 0, 5, 5, 0, "<locked>True</locked>")
                               + Ctl("other", "TestKind", 0, 0, 5, 5, 1) + "</groupChildrenDescriptors>"));
    TWireGroup* root = canvas.Root.get();
    Select(root, {"L", "U"});
    // The selection is mixed, so each component is turned over for itself: L from locked to
    // unlocked, U the other way.
    root->LockComs();
    EXPECT_FALSE(root->GetComByID("L", false)->Locked());
    EXPECT_TRUE(root->GetComByID("U", false)->Locked());
    EXPECT_TRUE(root->SelItems().isEmpty()); // the last step locked
    ASSERT_EQ(canvas.Undo.size(), 1u);
    EXPECT_TRUE(canvas.PageModified);
    // One step that gives each its own lock back, and turns each over again.
    canvas.Undo[0]->Undo();
    EXPECT_TRUE(root->GetComByID("L", false)->Locked());
    EXPECT_FALSE(root->GetComByID("U", false)->Locked());
    canvas.Undo[0]->Redo();
    EXPECT_FALSE(root->GetComByID("L", false)->Locked());
    EXPECT_TRUE(root->GetComByID("U", false)->Locked());
    // Both locked: one unlock step for the two.
    root->GetComByID("L", false)->SetIsLocked(true, false);
    // LockComs emptied the selection when its last step locked a component, so both have to be
    // selected again.
    Select(root, {"L", "U"});
    root->LockComs();
    EXPECT_FALSE(root->GetComByID("L", false)->Locked());
    EXPECT_FALSE(root->GetComByID("U", false)->Locked());
    ASSERT_EQ(canvas.Undo.size(), 2u);
    ASSERT_TRUE(canvas.Step<TLockCmd>(1));
    EXPECT_EQ(canvas.Step<TLockCmd>(1)->LockType(), TLockType::LtUnLock);
    EXPECT_EQ(canvas.Step<TLockCmd>(1)->Count(), 2);
    // Locking a component directly adds no step of its own: the list grows from 2 to 3 by the
    // UnLockAllComs call alone.
    root->GetComByID("U", false)->SetIsLocked(true, false);

    canvas.Root->UnLockAllComs();
    ASSERT_EQ(canvas.Undo.size(), 3u);
    ASSERT_TRUE(canvas.Step<TLockCmd>(2));
    EXPECT_EQ(canvas.Step<TLockCmd>(2)->LockType(), TLockType::LtUnLock);
    // The search for locked components goes into groups. L was unlocked before and does not count.
    EXPECT_EQ(canvas.Step<TLockCmd>(2)->Count(), 2); // U and inner
    TWireComponent* inner = root->GetComByID("inner", true);
    EXPECT_FALSE(inner->Locked());
    EXPECT_FALSE(inner->HitTest()); // its group is not being edited
    EXPECT_TRUE(root->GetComByID("U", false)->HitTest());
    // Nothing is locked any more, so a second call records no empty step.
    canvas.Root->UnLockAllComs();
    EXPECT_EQ(canvas.Undo.size(), 3u);
}

TEST(RootGroup, IdentityCentreAndDelayQueue)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    canvas.Root->SetSize(QSizeF(375, 667));
    EXPECT_EQ(canvas.Root->CenterPoint(), QPointF(187.5, 333.5));
    EXPECT_EQ(canvas.Root->ID(), TWireComponent::RootGroupID);
    EXPECT_EQ(canvas.Root->ZOrder(), -1);
    EXPECT_TRUE(canvas.Root->IsEditing());
    EXPECT_EQ(canvas.Root->DisplayName(), QStringLiteral("Root"));
    // Any exception will do here; the text is only compared with the placeholder for none.
    EXPECT_NE(testsupport::MessageOf<Exception>([] { TWireRootGroup::Create(nullptr, static_cast<QObject*>(nullptr)); }),
              QStringLiteral("<no exception>"));

    // Five batches before a tick: the tick frees the oldest and two more.
    TWireComponentDelayFreeQueue queue;
    // The queue deletes the objects, so QPointers are kept to see which are gone without touching
    // freed memory.
    std::vector<QPointer<QObject>> objects;
    for (int i = 0; i < 5; ++i) {
        auto* o = new QObject;
        objects.emplace_back(o);
        queue.PushDelayFreeQueue({o});
    }
    EXPECT_TRUE(queue.Timer()->isActive());
    EXPECT_EQ(queue.Timer()->interval(), 3000);
    // Objects 0, 1 and 2 go and 3 and 4 remain, which gives the 2 batches below. As some are still
    // waiting, the timer keeps running.
    queue.Tick();
    EXPECT_EQ(queue.BatchCount(), 2);
    EXPECT_TRUE(objects[2].isNull());
    EXPECT_FALSE(objects[3].isNull());
    EXPECT_TRUE(queue.Timer()->isActive());
    // Clear does not wait for further ticks: it frees what is left at once and stops the timer.
    queue.Clear();
    EXPECT_TRUE(objects[4].isNull());
    EXPECT_FALSE(queue.Timer()->isActive());
}

// Duplicating the children at z-orders 1 and 3 of four puts each copy directly above its
// original, selects the copies and records them as one addition.
TEST(GroupCreate, CloneImportAndDeferredChildren)
{
    EnsureComponentEnvironment();
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("E0", "TestKind", 0, 0, 5, 5, 0) + Ctl("E1", "TestKind", 10, 0, 5, 5, 1)
                     + Ctl("E2", "TestKind", 20, 0, 5, 5, 2) + Ctl("E3", "TestKind", 30, 0, 5, 5, 3));
    TWireGroup* root = canvas.Root.get();
    Select(root, {"E1", "E3"});
    root->CloneCom(QPointF(4, 4));
    ASSERT_EQ(root->Count(), 6);
    // The copy of E1 takes index 2 and pushes E2 to 3 and E3 to 4; the copy of E3 follows at 5.
    // The copies have identifiers of their own, so they are found by index below.
    const QStringList ids = ChildIDs(root);
    EXPECT_EQ(ids[1], QStringLiteral("E1"));
    EXPECT_EQ(ids[4], QStringLiteral("E3"));
    EXPECT_NE(ids[2], QStringLiteral("E1"));
    EXPECT_EQ(root->Items()[2]->X(), 14); // moved by the offset
    EXPECT_EQ(root->SelItems(), (TWireComList{root->Items()[2], root->Items()[5]}));
    ASSERT_FALSE(canvas.Undo.empty());
    ASSERT_TRUE(canvas.Step<TAddCmd>(canvas.Undo.size() - 1));
    EXPECT_EQ(canvas.Step<TAddCmd>(canvas.Undo.size() - 1)->Count(), 2);
    EXPECT_EQ(TreeFault(root), QString());

    // Imported components come on top with fresh identifiers.
    TWireComList imported;
    root->ImportCom("<sheet>" + Ctl("E0", "TestKind", 0, 0, 5, 5, 0) + "</sheet>", imported, QPointF(50, 50));
    ASSERT_EQ(imported.size(), 1);
    EXPECT_EQ(root->Items().last(), imported[0]);
    EXPECT_NE(imported[0]->ID(), QStringLiteral("E0"));
    EXPECT_EQ(root->GetSelOneItem(), imported[0]);

    // Into a repeater's cell (here the root given a repeat identifier): containers are
    // refused before anything changes; what is taken gets a fresh repeat identifier.
    root->SetRepeatID(QStringLiteral("CELL"));
    // Taken after the earlier clone and import, so the comparison shows only what the refused
    // import does.
    const int before = root->Count();
    TWireComList refused;
    root->ImportCom("<sheet>" + Ctl("P", "Panel", 0, 0, 5, 5, 0) + "</sheet>", refused, QPointF(1, 1));
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_EQ(root->Count(), before);
    TWireComList taken;
    root->ImportCom(QStringLiteral(R"(<sheet><control controlID="R" controlTypeID="TestKind" x="0" y="0" w="5" h="5" )"
                                   R"(zOrder="0" repeatID="OLD"/></sheet>)"),
                    taken, QPointF(1, 1));
    ASSERT_EQ(taken.size(), 1);
    EXPECT_FALSE(taken[0]->RepeatID().isEmpty());
    EXPECT_NE(taken[0]->RepeatID(), QStringLiteral("OLD"));
    // Cleared again so that the rest of the test works on an ordinary root and not on a repeater's
    // cell.
    root->SetRepeatID(QString());

    // A kind that keeps its children in its element until it resolves them, once.
    TWireFactory::RegisterComponentClass<TDeferredGroup>(QStringLiteral("DeferredContent"));
    // The test goes on using root after this second Load, so it relies on the same root object
    // staying in place.
    Load(canvas, Ctl("S", "DeferredContent", 0, 0, 10, 10, 0,
                     "<groupChildrenDescriptors>" + Ctl("k", "TestKind", 0, 0, 5, 5, 0) + "</groupChildrenDescriptors>"));
    auto* lazy = dynamic_cast<TWireGroup*>(root->GetComByID("S", false));
    ASSERT_TRUE(lazy);
    EXPECT_EQ(lazy->Count(), 0);
    lazy->ResolveChildNodes();
    EXPECT_EQ(lazy->Count(), 1);
    EXPECT_TRUE(canvas.Calls.contains("onload"));
    // The children have already been taken from the element; a second resolve must not create "k"
    // again, which would give a count of 2.
    lazy->ResolveChildNodes();
    EXPECT_EQ(lazy->Count(), 1);
}

TEST(StaticComponents, BorderXmlAndPreview)
{
    EnsureComponentEnvironment();
    TWireFactory::RegisterComponentClass<TWireBorder>(QStringLiteral("Border"));
    FakeCanvasLayer canvas;
    auto* border = qobject_cast<TWireBorder*>(canvas.Root->CreateNewCom("Border", {0, 0}, {}));
    ASSERT_TRUE(border);
    // A new border is locked and takes no hits from the start, without any call that asks for it.
    EXPECT_TRUE(border->Locked());
    EXPECT_FALSE(border->HitTest());
    EXPECT_FALSE(border->IsSupportSetAsTarget());
    EXPECT_FALSE(border->BorderVisible());
    // A fraction does not survive saving: 2.5 is written as "2", and reading the element back
    // leaves the border with a thickness of 2. The dash mode is stored under its enumerator's
    // name.
    border->SetThickness(2.5f);
    border->SetDashMode(TWireStrokeDash::SdDot);
    pugi::xml_document doc;
    border->PropertyToXML(doc.append_child("control"));
    EXPECT_STREQ(doc.document_element().attribute("thickness").value(), "2");
    EXPECT_STREQ(doc.document_element().attribute("dashMode").value(), "SdDot");
    border->XMLToProperty(doc.document_element());
    EXPECT_EQ(border->Thickness(), 2);
    // A round trip through preview. The canvas switches before the component is told, both ways,
    // and the end of preview must bring back the border's own state, no hits, instead of turning
    // the hit test on.
    canvas.Preview = true;
    border->SetIsPreview(true);
    canvas.Preview = false;
    border->SetIsPreview(false);
    EXPECT_FALSE(border->HitTest());
}
