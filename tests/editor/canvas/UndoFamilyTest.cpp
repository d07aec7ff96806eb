// The undo command family driven through the page worker alone (no window): each edit is
// one step, and undo and redo give back the page's XML exactly (compared as DOM).
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "CanvasTestSupport.h"
#include "support/PageDom.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UUndoManager.h"

namespace {

// Page with three labels "a", "b" and "c" and a group "G" above them that holds "g1" to "g3". The
// edits go through the worker or its groups, and the tests read the history by its step count.
struct FamilyFixture : ::testing::Test {
    TCanvasFixture C;
    TWirePage* Page = nullptr;
    TUndoManager& M() { return *C.Worker->GetUndoManager(); }
    TEditSession& S() { return *C.Worker->EditSession(); }
    TWireGroup* Root() { return C.Worker->RootGroup(); }
    // Searches nested groups too, because of the true. Tests pass false to GetComByID when they
    // mean direct children of the group alone, for example to show that a component has moved into
    // a group.
    TWireComponent* Com(const QString& AID) { return Root()->GetComByID(AID, true); }
    void SetUp() override
    {
        // Positions are relative to the group: the last child ends at 120 + 40 = 160, exactly the
        // width given to "G" below.
        const QString inner = "<groupChildrenDescriptors>" + Ctl("g1", "Label", 0, 0, 40, 20, 0)
            + Ctl("g2", "Label", 60, 0, 40, 20, 1) + Ctl("g3", "Label", 120, 0, 40, 20, 2) + "</groupChildrenDescriptors>";
        Page = C.AddPage(Ctl("a", "Label", 10, 10, 50, 20, 0) + Ctl("b", "Label", 100, 10, 50, 20, 1)
                             + Ctl("c", "Label", 200, 10, 50, 20, 2) + Ctl("G", "__group__", 300, 300, 160, 20, 3, inner),
                         1000, 800);
        ASSERT_TRUE(C.Worker->LoadPage(Page, false, false));
    }
    void Select(const QStringList& AIDs) { SelectIn(Root(), AIDs); }
    // Makes the selection of AGroup exactly the named components: the old one is cleared first and
    // the new one is put into effect when complete. Com searches the whole page, so the caller
    // must name components that are children of AGroup at that moment.
    void SelectIn(TWireGroup* AGroup, const QStringList& AIDs)
    {
        AGroup->SelNone(false);
        for (const QString& id : AIDs)
            AGroup->AddComToSelItems(Com(id));
        AGroup->SelCurrentItems();
    }
    // The edit reports nothing back, so a step that may fail has to be asserted inside it.
    void CheckRoundTrip(const char* AName, const std::function<void()>& AEdit)
    {
        CheckUndoRoundTrip(C.Worker, AName, AEdit);
    }
};

TEST_F(FamilyFixture, EveryEditIsOneStepThatUndoAndRedoRestoreExactly)
{
    // The steps run on one page without reloading, and each starts from the result of the one
    // before.
    CheckRoundTrip("group", [&] {
        Select({"a", "b"});
        ASSERT_TRUE(C.Worker->Group(QString()));
    });
    // This makes "g1" to "g3" children of the page, which the later steps depend on when they
    // select them from the root.
    CheckRoundTrip("ungroup", [&] {
        Select({"G"});
        C.Worker->UnGroup();
    });
    CheckRoundTrip("master", [&] {
        Select({"c", "g3"});
        ASSERT_TRUE(C.Worker->Master(QString()));
    });
    CheckRoundTrip("delete", [&] {
        Select({"g2"});
        Root()->DeleteSelComs();
    });
    CheckRoundTrip("lock", [&] {
        Select({"g1"});
        Root()->LockComs();
    });
    CheckRoundTrip("order", [&] {
        // Taken by position, because by now "a" and "b" are in a new group and "c" and "g3" in a
        // master, whose identifiers the test does not know.
        Select({Root()->Items().first()->ID()});
        Root()->ChangeComsZOrder(TComsZOrderMode::CzBringToFront);
    });
    CheckRoundTrip("align", [&] {
        Select({Root()->Items().first()->ID(), Root()->Items().last()->ID()});
        Root()->ChangeComsAlignment(TComsAlignment::CaLeft);
    });
}

// Structure changes that the edit session makes by their commands' redo: each is one step,
// and undo and redo give back the page exactly.
TEST_F(FamilyFixture, StructureStepsMadeByTheirRedoRestoreExactly)
{
    // Set directly, without a step. With one locked and one free, undo has to restore a separate
    // value for each; writing one value to both would show in the comparison.
    Com("a")->SetIsLocked(true, false); // a locked, b free, before the history starts
    CheckRoundTrip("locks turned over", [&] {
        Select({"a", "b"});
        Root()->LockComs();
    });
    CheckRoundTrip("size locks turned over", [&] {
        Select({"a", "c"});
        Root()->LockComsSizeSwitch();
    });
    CheckRoundTrip("everything unlocked", [&] { qobject_cast<TWireRootGroup*>(Root())->UnLockAllComs(); });
    // "a" and "c" have "b" between them, so undo must put them back into two separate places and
    // not as a block.
    CheckRoundTrip("two apart to the front", [&] {
        Select({"a", "c"});
        Root()->ChangeComsZOrder(TComsZOrderMode::CzBringToFront);
    });
    CheckRoundTrip("copies", [&] {
        Select({"a", "c"});
        Root()->CloneCom(QPointF(5, 5));
    });
    CheckRoundTrip("a sheet taken in", [&] {
        // Declared inside the edit, so the list holds just what this import made.
        TWireComList made;
        Root()->ImportCom("<s>" + Ctl("n1", "Label", 0, 0, 30, 20, 0) + "</s>", made, QPointF(40, 400));
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(made[0]->ParentGroup(), Root());
        // The imported components become the selection, in place of whatever was selected before.
        EXPECT_EQ(Root()->SelItems(), made);
    });
    // Done outside a round trip, since it only prepares the master that the next step takes apart.
    Select({"b", "c"});
    ASSERT_TRUE(C.Worker->Master(QString()));
    CheckRoundTrip("master taken apart", [&] { C.Worker->UnMaster(); });
    // Inside G two children become H; H emptied goes, and G, left with one child, goes too.
    auto* G = qobject_cast<TWireGroup*>(Com("G"));
    C.Worker->EditGroup(G);
    // Two of the three children go into H, leaving "g3" beside it in "G". That makes "G" a group
    // of one as soon as H is gone.
    SelectIn(G, {"g1", "g2"});
    TWireGroup* H = C.Worker->Group(QString());
    ASSERT_TRUE(H);
    C.Worker->EditGroup(H);
    ASSERT_EQ(C.Worker->ActiveGroup(), H);
    // One deletion sets off a chain: H loses its children and goes, "G" is left with "g3" alone
    // and goes, and "g3" becomes a child of the page. All of it must be one step, although the
    // user is editing two levels deep when it starts.
    CheckRoundTrip("an emptied group and its parent go", [&] {
        H->SelAll();
        H->DeleteSelComs();
        EXPECT_EQ(Root()->GetComByID("G", false), nullptr);
        EXPECT_EQ(Com("g3")->ParentGroup(), Root());
    });
}

TEST_F(FamilyFixture, BreakingAwayFromAMasterIsOneStep)
{
    Select({"b", "c"});
    TWireGroup* m = C.Worker->Master(QString());
    ASSERT_TRUE(m);
    const QString id = m->ID();
    // Read after the master was made, so the difference below counts the breaking away alone.
    const int steps = M().CurrentPage()->Header();
    C.Worker->UnMaster();
    EXPECT_EQ(M().CurrentPage()->Header(), steps + 1);
    EXPECT_EQ(Com("c")->ParentGroup(), Root());
    EXPECT_EQ(C.SelectedIDs(), (QStringList{"b", "c"}));
    M().Undo();
    ASSERT_TRUE(Root()->GetComByID(id, false));
    EXPECT_EQ(Root()->GetComByID(id, false)->TypeID(), "Master");
    // With false the search stays among the page's direct children, so null means that "c" is back
    // inside the master.
    EXPECT_EQ(Root()->GetComByID("c", false), nullptr);
    M().Redo();
    EXPECT_EQ(Root()->GetComByID(id, false), nullptr);
    EXPECT_EQ(Com("c")->ParentGroup(), Root());
}

TEST_F(FamilyFixture, RegroupingKeepsTheGroupsIdentifier)
{
    Select({"a", "b", "c"});
    TWireGroup* g = C.Worker->Group(QString());
    ASSERT_TRUE(g);
    // The identifier is kept as text because the group object goes with the undo; from there on
    // the test finds the group by it.
    const QString id = g->ID();
    EXPECT_EQ(g->ZOrder(), 0) << "the group sits just below G, the component above its members";
    EXPECT_EQ(Root()->SelItems(), TWireComList{g});
    // A later step names the group by its key.
    auto move = std::make_unique<TPropertyCmd>();
    move->AddPropValue(g, "X", g->X(), 40, false, true);
    // Push also carries the change out: X is 40 directly afterwards, although nothing else has set
    // it.
    ASSERT_EQ(S().Push(std::move(move)), TEditResult::Applied);
    EXPECT_EQ(g->X(), 40);
    // The first undo takes back the move, the second the grouping.
    M().Undo();
    M().Undo();
    EXPECT_EQ(Root()->GetComByID(id, false), nullptr);
    EXPECT_EQ(Com("a")->ParentGroup(), Root());
    M().Redo();
    TWireComponent* again = Root()->GetComByID(id, false);
    ASSERT_TRUE(again) << "redo makes the group with its old identifier";
    // This redo was recorded against the first group object, which no longer exists. It reaches
    // the remade one because both have the same identifier.
    M().Redo();
    EXPECT_EQ(again->X(), 40);
    M().Undo();
    // 10 is the group's place before the move, the left edge of "a", its leftmost member.
    EXPECT_EQ(again->X(), 10);
}

TEST_F(FamilyFixture, RedoOfAGroupingWhoseMemberWentSelectsTheRestAndGroupsNothing)
{
    Select({"a", "b"});
    ASSERT_TRUE(C.Worker->Group(QString()));
    M().Undo();
    // With "b" gone the recorded grouping can no longer be made in full. Going past the history
    // leaves that grouping as the next step to redo.
    Root()->DeleteCom2(Com("b"), false, false); // outside the history
    M().Redo();
    EXPECT_EQ(Com("a")->ParentGroup(), Root());
    EXPECT_EQ(C.SelectedIDs(), QStringList{"a"});
    // "a", "c" and "G": no new group was added, and the one member that could be found was left
    // where it is.
    EXPECT_EQ(Root()->Count(), 3);
}

TEST_F(FamilyFixture, EnteringAndLeavingAGroupAreSteps)
{
    auto* G = qobject_cast<TWireGroup*>(Com("G"));
    // The place on the page, 300 + 60 = 360 across and 300 down, to be compared once the group has
    // been entered.
    const QPointF g2Page = Com("g2")->mapToItem(Root(), QPointF(0, 0));
    C.Worker->EditGroup(G);
    ASSERT_EQ(C.Worker->ActiveGroup(), G);
    EXPECT_EQ(Com("g2")->mapToItem(Root(), QPointF(0, 0)), g2Page) << "entering keeps the children in place";
    EXPECT_FALSE(Com("a")->HitTest()) << "outside is frozen";
    // The last applied command is at Header() - 1. Entering a group is a command of its own in the
    // history, so undo can leave the group again.
    ASSERT_TRUE(dynamic_cast<TEditGroupCmd*>(M().CurrentPage()->Command(M().CurrentPage()->Header() - 1)));
    // A child moved while the group is edited: leaving fits the group to its children.
    auto* g3 = Com("g3");
    auto move = std::make_unique<TPropertyCmd>();
    move->AddPropValue(g3, "Y", g3->Y(), g3->Y() + 50, false, true);
    ASSERT_EQ(S().Push(std::move(move)), TEditResult::Applied);
    const QString inside = PageDom(C.Worker);
    C.Worker->EndEditGroup(G);
    EXPECT_EQ(C.Worker->ActiveGroup(), Root());
    // "g3" now reaches from 50 to 50 + 20 = 70 and the others end at 20, so the group grows from
    // 20 to 70 on leaving.
    EXPECT_EQ(G->Height(), 70);
    EXPECT_TRUE(Com("a")->HitTest());
    EXPECT_EQ(C.SelectedIDs(), QStringList{"G"});
    const QString left = PageDom(C.Worker);
    // There are three steps, entering, the move and leaving, and the undos take them back in
    // reverse order. The first must also undo the fitting of the group's size, or the page would
    // differ from "inside".
    M().Undo(); // back inside
    EXPECT_EQ(C.Worker->ActiveGroup(), G);
    EXPECT_EQ(DomDifference(inside, PageDom(C.Worker)), QString());
    M().Undo(); // the move
    M().Undo(); // outside again
    EXPECT_EQ(C.Worker->ActiveGroup(), Root());
    // The move is undone too, so the group has its first height again.
    EXPECT_EQ(G->Height(), 20);
    M().Redo();
    M().Redo();
    M().Redo();
    EXPECT_EQ(DomDifference(left, PageDom(C.Worker)), QString());
    // 300 + 120 = 420 and 300 + 50 = 350: the child keeps its place on the page through the
    // fitting, undo and redo.
    EXPECT_EQ(Com("g3")->mapToItem(Root(), QPointF(0, 0)), QPointF(420, 350));
}

TEST_F(FamilyFixture, NestedGroupsEnterByChainAndReadOnlyOnesNot)
{
    // Group g1 and g2 inside G: G > H > (g1, g2).
    auto* G = qobject_cast<TWireGroup*>(Com("G"));
    C.Worker->EditGroup(G);
    SelectIn(G, {"g1", "g2"});
    TWireGroup* H = C.Worker->Group(QString());
    ASSERT_TRUE(H);
    C.Worker->EditGroup(H);
    // Outermost first. Entering H from within "G" adds to the chain and does not replace it.
    EXPECT_EQ(C.Worker->GroupChainItems(), (QList<TWireGroup*>{G, H}));
    C.Worker->EndEditAllGroup();
    EXPECT_EQ(C.Worker->ActiveGroup(), Root());
    EXPECT_TRUE(C.Worker->GroupChainItems().isEmpty());
    // Entered directly from the page, the chain holds the inner group alone.
    C.Worker->SelComsInSpecifiedGroup(QStringLiteral("G,") + H->ID(), QStringLiteral("g1"));
    EXPECT_EQ(C.Worker->ActiveGroup(), H);
    C.Worker->EndEditAllGroup();
    // Set with no group being edited; EditGroup then has to leave the root active and not enter a
    // read-only group.
    H->SetEditMode(TModeGroupEditMode::emReadonly);
    C.Worker->EditGroup(H);
    EXPECT_EQ(C.Worker->ActiveGroup(), Root());
}

TEST_F(FamilyFixture, DeletingAllButOneChildOfAGroupIsOneStep)
{
    auto* G = qobject_cast<TWireGroup*>(Com("G"));
    C.Worker->EditGroup(G);
    // Taken while the group is being edited, because undo has to return to that state and not just
    // bring the components back.
    const QString inside = PageDom(C.Worker);
    SelectIn(G, {"g1", "g3"});
    // Read after entering the group, which is a step itself and must not be counted with the
    // deletion.
    const int steps = M().CurrentPage()->Header();
    G->DeleteSelComs();
    EXPECT_EQ(Root()->GetComByID("G", false), nullptr) << "a group never keeps a single child";
    EXPECT_EQ(Com("g2")->ParentGroup(), Root());
    EXPECT_EQ(M().CurrentPage()->Header(), steps + 1);
    M().Undo();
    // Compared by identifier, since "G" was taken off the page and made again by the undo; the old
    // pointer must not be used here.
    EXPECT_EQ(C.Worker->ActiveGroup()->ID(), "G");
    EXPECT_EQ(DomDifference(inside, PageDom(C.Worker)), QString());
}

TEST_F(FamilyFixture, LockUndoSelectsAndZOrderStopsAtAMissingComponent)
{
    Select({"a", "b"});
    Root()->LockComs();
    // Clears the selection, so that the one found after the undo must have come from the undo.
    Root()->SelNone(true);
    M().Undo();
    EXPECT_FALSE(Com("a")->Locked());
    EXPECT_FALSE(Com("b")->Locked());
    EXPECT_EQ(C.SelectedIDs(), (QStringList{"a", "b"}));
    M().Redo();
    EXPECT_TRUE(Com("a")->Locked());

    // The empty group path means the page itself. "c" already stands at 2, the new value of its
    // entry, so an undo that reached it would set it to 0. The entry before it names a component
    // that does not exist, and the undo has to end there.
    auto order = std::make_unique<TOrderCmd>();
    order->AddEntry("", "nobody", 0, 3);
    order->AddEntry("", "c", 0, 2);
    S().Push(std::move(order));
    const QStringList ids = C.SelectedIDs();
    M().Undo();
    EXPECT_EQ(Com("c")->ZOrder(), 2) << "the missing first entry stops the step";
    EXPECT_EQ(C.SelectedIDs(), ids);
}

TEST_F(FamilyFixture, InteractionStepsRestoreTheEntryAndItsPosition)
{
    TWireComponent* a = Com("a");
    TWireComponent* b = Com("b");
    // The component's own (default) entry first, then one more.
    a->AddEntry()->FTitle = QStringLiteral("second");
    TInteractiveEntry* entry = a->InteractiveEntries()->Item(0);
    entry->FTitle = QStringLiteral("first");
    TInteractiveData before;
    // A copy from before the edit. It has to be taken now, because the edit below changes the
    // entry in place.
    entry->FData.AssignTo(&before);
    a->AddInteractiveCmd(entry, QStringLiteral("atClick"), b, QStringLiteral("Hide"), true);
    // Cleared, so the step cannot take its event, target and command from here; it has to find
    // them as the difference between "before" and the entry.
    a->LastInteractiveRec.Clear();
    auto cmd = std::make_unique<TInteractiveCmd>(a, before, entry);
    EXPECT_EQ(cmd->LastEventType(), "atClick");
    EXPECT_EQ(cmd->LastTargetID(), "b");
    EXPECT_EQ(cmd->LastCmdName(), "Hide");
    // The edit was made on the entry itself: the session's step takes the objects worked on.
    ASSERT_EQ(S().SetInteraction(a, before, entry), TEditResult::Applied);
    // Another selection, so that the undo visibly selects the component whose interaction it
    // restores.
    Select({"b"});
    M().Undo();
    EXPECT_EQ(a->InteractiveEntries()->Item(0)->FData.FEventItems.Items.size(), before.FEventItems.Items.size());
    EXPECT_EQ(C.SelectedIDs(), QStringList{"a"});
    M().Redo();
    // Read after the redo, because undo and redo may rebuild the entry's contents and pointers
    // taken earlier could be stale.
    const TInteractiveData& now = a->InteractiveEntries()->Item(0)->FData;
    ASSERT_TRUE(now.FindTarget("atClick", "b"));
    // Compared as pointers: the record has to point into the entry's present data and not at a
    // target the undo removed.
    EXPECT_EQ(a->LastInteractiveRec.Target, now.FindTarget("atClick", "b"));
    ASSERT_TRUE(a->LastInteractiveRec.Command);
    EXPECT_EQ(a->LastInteractiveRec.Command->FCmdName, "Hide");
}

TEST_F(FamilyFixture, SubPanelsOfAMultiPanelComeAndGo)
{
    auto* G = qobject_cast<TWireGroup*>(Com("G"));
    // The existing children have the orders 0 to 2, so the forced order 3 puts the new panel above
    // them.
    G->CreateComItemsByXMLStr("<c>" + Ctl("p2", "__group__", 0, 0, 40, 20, 3) + "</c>", nullptr, {},
                              TCreateComFromXMLZOrderMode::zmForceEqual, false);
    TWireComponent* panel = G->GetComByID("p2", false);
    ASSERT_TRUE(panel);
    auto cmd = std::make_unique<TMultiPanelAddCmd>(QStringLiteral("G"));
    // The XML is stored with the step, since redo has to build the panel again after undo has
    // removed it.
    cmd->AddComponent(panel, ComponentXmlText(panel));
    EXPECT_EQ(cmd->Entries()[0].GroupPath, "G");
    // Made on the page already: the step takes it back and makes it again by its redo.
    ASSERT_EQ(S().Replay(std::move(cmd)), TEditResult::Applied);
    const QString with = PageDom(C.Worker);
    M().Undo();
    EXPECT_EQ(G->GetComByID("p2", false), nullptr);
    // Undo selects the group that held the panel, the panel itself being gone.
    EXPECT_EQ(C.SelectedIDs(), QStringList{"G"});
    M().Redo();
    ASSERT_TRUE(G->GetComByID("p2", false));
    EXPECT_EQ(DomDifference(with, PageDom(C.Worker)), QString());
}

TEST_F(FamilyFixture, ConversionIntoARepeaterGoesBothWays)
{
    // Taken while the two still exist; undo has nothing else to rebuild them from.
    const QString oldData = "<s>" + ComponentXmlText(Com("a")) + ComponentXmlText(Com("b")) + "</s>";
    const QString before = PageDom(C.Worker);
    // The conversion as the window makes it: the two go, a container takes their place.
    Select({"a", "b"});
    Root()->RemoveSelComs();
    TWireComList made;
    // 140 wide from 10 reaches to 150, exactly the stretch from the left edge of "a" to the right
    // edge of "b".
    const QString repeat = "<s>" + Ctl("R", "__group__", 10, 10, 140, 20, 2,
                                        "<groupChildrenDescriptors>" + Ctl("a2", "Label", 0, 0, 50, 20, 0)
                                            + "</groupChildrenDescriptors>") + "</s>";
    Root()->CreateComItemsByXMLStr(repeat, &made, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    const QString after = PageDom(C.Worker);
    // By now the page has been converted, so the step records work already done. It gets both
    // sides as XML along with the identifiers to remove when going either way.
    ASSERT_EQ(S().ConvertedToRepeater(Root()->ID(), Root()->ID(), oldData, repeat, QStringList{"a", "b"},
                                      QStringLiteral("R")),
              TEditResult::Applied);
    M().Undo();
    EXPECT_EQ(Root()->GetComByID("R", false), nullptr);
    EXPECT_EQ(C.SelectedIDs(), (QStringList{"a", "b"}));
    // Compared as sets of components, unlike the exact comparison of the other tests.
    EXPECT_EQ(DomComponentSet(before), DomComponentSet(PageDom(C.Worker)));
    M().Redo();
    EXPECT_TRUE(Root()->GetComByID("R", false));
    EXPECT_EQ(Root()->GetComByID("a", false), nullptr);
    EXPECT_EQ(C.SelectedIDs(), QStringList{"R"});
    EXPECT_EQ(DomComponentSet(after), DomComponentSet(PageDom(C.Worker)));
}

TEST_F(FamilyFixture, RecordsBetweenBeginAndEndStepAreOneStepAndASingleRecordStaysItself)
{
    const int before = M().CurrentPage()->Header();
    {
        // The step is open for the life of this object, and the block exists to end it at a known
        // place.
        TUndoStep outer(&M());
        Select({"a"});
        Root()->DeleteSelComs();
        // Opened while the outer one is still open, and destroyed before it. Neither its start nor
        // its end may split the outer step.
        TUndoStep inner(&M());
        Select({"b"});
        Root()->DeleteSelComs();
    }
    EXPECT_EQ(M().CurrentPage()->Header(), before + 1);
    // Before the block the count was "before", so that is also the index of the one command added.
    // Two records make it an array.
    EXPECT_NE(dynamic_cast<TCmdArray*>(M().CurrentPage()->Command(before)), nullptr);
    M().Undo();
    EXPECT_TRUE(Com("a") && Com("b")) << "one undo brings both back";
    {
        TUndoStep one(&M());
        Select({"c"});
        Root()->DeleteSelComs();
    }
    // With a single record the step is the delete command itself and not an array around it.
    EXPECT_NE(dynamic_cast<TDeleteCmd*>(M().CurrentPage()->Command(M().CurrentPage()->Header() - 1)), nullptr);
}

TEST_F(FamilyFixture, RemovingAGroupsInteractionsCleansOthersButNotItsMembers)
{
    TWireComponent* a = Com("a");
    TWireComponent* g1 = Com("g1");
    TInteractiveEntry* ea = a->InteractiveEntries()->Item(0);
    // Three targets with different fates: the group itself, one of its members, and "b", which has
    // nothing to do with the group.
    a->AddInteractiveCmd(ea, QStringLiteral("atClick"), Com("G"), QStringLiteral("Hide"), true);
    a->AddInteractiveCmd(ea, QStringLiteral("atClick"), Com("g2"), QStringLiteral("Hide"), true);
    a->AddInteractiveCmd(ea, QStringLiteral("atClick"), Com("b"), QStringLiteral("Hide"), true);
    TInteractiveEntry* eg = g1->InteractiveEntries()->Item(0);
    // From one member of "G" to another. It aims at the same component as one of the targets that
    // are removed from "a", so what decides is where the interaction starts and not just its
    // target.
    g1->AddInteractiveCmd(eg, QStringLiteral("atClick"), Com("g2"), QStringLiteral("Hide"), true);
    // Taken after the interactions were added, so the undo has to bring back the removed ones as
    // well.
    const QString page = PageDom(C.Worker);
    const int steps = M().CurrentPage()->Header();

    C.Worker->RemoveComInteractive(Com("G"));
    // The removed targets are the group and its member, though the call named the group alone.
    EXPECT_EQ(ea->FindTarget(QStringLiteral("atClick"), QStringLiteral("G")), nullptr);
    EXPECT_EQ(ea->FindTarget(QStringLiteral("atClick"), QStringLiteral("g2")), nullptr);
    EXPECT_NE(ea->FindTarget(QStringLiteral("atClick"), QStringLiteral("b")), nullptr);
    EXPECT_NE(eg->FindTarget(QStringLiteral("atClick"), QStringLiteral("g2")), nullptr) << "members keep theirs";
    EXPECT_EQ(M().CurrentPage()->Header(), steps + 1) << "one step for every entry changed";
    M().Undo();
    EXPECT_EQ(DomDifference(page, PageDom(C.Worker)), QString());
}

TEST_F(FamilyFixture, ACommandParameterChangesInTheFirstBehaviourOnly)
{
    TWireComponent* a = Com("a");
    TInteractiveEntry* entry = a->InteractiveEntries()->Item(0);
    a->AddInteractiveCmd(entry, QStringLiteral("atClick"), Com("b"), QStringLiteral("Move"), true);
    TInteractiveEvent* click = entry->FData.GetEvent(QStringLiteral("atClick"));
    ASSERT_NE(click, nullptr);
    // A second behaviour aimed at the same component, with the same command.
    auto second = std::make_unique<TInteractiveBehaviour>();
    // A full copy, so both behaviours fit the component and command name given below, and their
    // order alone tells them apart.
    click->FBehaviourItems.front()->AssignTo(second.get());
    click->FBehaviourItems.push_back(std::move(second));
    C.Worker->UpdateComInteractiveCmdParam(Com("b"), QStringLiteral("Move"), QStringLiteral("ByX"), 77);
    // Reads the parameter through the path behaviour, target, command. It looks into the event
    // anew at each call, so it sees the values after the update.
    const auto valueIn = [&](size_t ABehaviour) {
        return click->FBehaviourItems[ABehaviour]->FTargetItems.front()->FCommandItems.FindByName("Move")->GetValue("ByX");
    };
    EXPECT_EQ(valueIn(0).toInt(), 77);
    // The second behaviour matches just as well, so this holds only if the search stops after the
    // first match.
    EXPECT_NE(valueIn(1).toInt(), 77);
    EXPECT_FALSE(C.Worker->ComInClipAreaInPreview(Com("a"))) << "a page without a clip area";
    // A null component is answered with false as well.
    EXPECT_FALSE(C.Worker->ComInClipAreaInPreview(nullptr));
}

} // namespace
