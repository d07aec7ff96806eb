// The edit session of a page: a pushed change is made by its command's redo and recorded
// in one move, a change that cannot apply leaves page and history as they were, a macro is
// one step, and what is pushed while a pushed command runs is not recorded again.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "CanvasTestSupport.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "support/PageDom.h"

namespace {

struct EditSessionFixture : ::testing::Test {
    TCanvasFixture C;
    TWirePage* Page = nullptr;
    TEditSession& S() { return *C.Worker->EditSession(); }
    TUndoManager& M() { return *C.Worker->GetUndoManager(); }
    TWireGroup* Root() { return C.Worker->RootGroup(); }
    TWireComponent* Com(const QString& AID) { return Root()->GetComByID(AID, true); }
    int Steps() { return M().CurrentPage()->Header(); }
    void SetUp() override
    {
        Page = C.AddPage(Ctl("a", "Label", 10, 10, 50, 20, 0) + Ctl("b", "Label", 100, 10, 50, 20, 1)
                             + Ctl("c", "Label", 200, 10, 50, 20, 2),
                         1000, 800);
        ASSERT_TRUE(C.Worker->LoadPage(Page, false, false));
        ASSERT_NE(C.Worker->EditSession(), nullptr);
    }
    // In place of the fixture's page: its first ALabels labels and after them a group "G"
    // of four labels g0 to g3. The group, none if the page did not load.
    TWireGroup* LoadLabelsAndGroup(int ALabels)
    {
        const int xs[] = {10, 100, 200};
        QString labels, inner;
        for (int i = 0; i < ALabels; ++i)
            labels += Ctl(QString(QChar(u'a' + i)), "Label", xs[i], 10, 50, 20, i);
        for (int i = 0; i < 4; ++i)
            inner += Ctl(QStringLiteral("g%1").arg(i), "Label", 10 + 60 * i, 10, 50, 20, i);
        TWirePage* page = C.AddPage(labels
                                        + Ctl("G", "__group__", 10, 300, 400, 200, ALabels,
                                              "<groupChildrenDescriptors>" + inner + "</groupChildrenDescriptors>"),
                                    1000, 800);
        if (!C.Worker->LoadPage(page, false, false))
            return nullptr;
        return qobject_cast<TWireGroup*>(Com("G"));
    }
};

// Only the session hands commands to a history: neither the undo manager nor the sink lets
// anyone else record.
template <typename TSink>
concept RecordsForAnyone = requires(TSink& ASink, std::unique_ptr<TCommandBase> ACommand) {
    ASink.AddCommand(std::move(ACommand));
};
template <typename TSink>
concept RecordsOwnForAnyone = requires(TSink& ASink, std::unique_ptr<TCommandBase> ACommand) {
    ASink.AddOwnRecord(std::move(ACommand));
};
static_assert(!RecordsForAnyone<IWireUndoSink> && !RecordsForAnyone<TUndoManager>);
static_assert(!RecordsOwnForAnyone<IWireUndoSink> && !RecordsOwnForAnyone<TUndoManager>);

// A command that counts its runs and, while it makes its change, pushes a change of its
// own through the page's session (as a command built of others does): that inner push is
// part of the outer command's change, not a step.
class TCountingCmd : public TCommandBase {
public:
    TCountingCmd(int& ARedos, int& AUndos, TWireComponent* ACom) : FRedos(ARedos), FUndos(AUndos), FCom(ACom) {}
    int GetEntryCount() const override { return 1; }
    void Redo() override
    {
        ++FRedos;
        ChangeProperties(FCom, {{QStringLiteral("Caption"), QStringLiteral("counted")}});
    }
    void Undo() override { ++FUndos; }

private:
    int& FRedos;
    int& FUndos;
    TWireComponent* FCom;
};

TEST_F(EditSessionFixture, APushedChangeIsMadeAndTakenBackByItsCommand)
{
    struct TCase {
        const char* Name;
        std::function<TEditResult()> Edit;
        std::function<bool()> Made;
    };
    const std::vector<TCase> cases = {
        {"property", [&] { return S().SetProperties(Com("a"), {{"Caption", "pushed"}, {"Width", 70}}); },
         [&] { return Com("a")->Caption() == "pushed" && Com("a")->Width() == 70; }},
        {"bounds",
         [&] {
             auto cmd = std::make_unique<TBoundsCmd>(TBoundsCmd::BsX | TBoundsCmd::BsY);
             cmd->AddBounds(Com("b"), QRectF(100, 10, 50, 20), QRectF(300, 40, 50, 20));
             return S().Push(std::move(cmd));
         },
         [&] { return Com("b")->X() == 300 && Com("b")->Y() == 40; }},
        {"delete",
         [&] {
             auto cmd = std::make_unique<TDeleteCmd>();
             cmd->AddComponent(Com("c"), ComponentXmlText(Com("c")));
             return S().Push(std::move(cmd));
         },
         [&] { return Com("c") == nullptr; }},
        {"colour", [&] { return S().SetColor(Com("b"), 0xFF112233u); },
         [&] { return quint32(Com("b")->GetColor()) == 0xFF112233u; }},
        {"macro of two",
         [&] {
             TEditSession::TMacro macro(&S());
             S().SetProperties(Com("a"), {{"Caption", "first"}});
             return S().SetProperties(Com("b"), {{"Caption", "second"}});
         },
         [&] { return Com("a")->Caption() == "first" && Com("b")->Caption() == "second"; }},
    };
    for (const TCase& c : cases) {
        CheckUndoRoundTrip(C.Worker, c.Name, [&] {
            EXPECT_EQ(c.Edit(), TEditResult::Applied) << c.Name;
            EXPECT_TRUE(c.Made()) << c.Name << ": the push made the change";
        });
        EXPECT_TRUE(c.Made()) << c.Name << ": redone at the end";
    }
}

TEST_F(EditSessionFixture, AChangeThatCannotApplyLeavesPageAndHistoryUntouched)
{
    const QString original = Com("a")->Caption();
    ASSERT_EQ(S().SetProperties(Com("a"), {{"Caption", "kept"}}), TEditResult::Applied);
    struct TCase {
        const char* Name;
        std::function<TEditResult()> Edit;
        TEditResult Expected;
    };
    const std::vector<TCase> cases = {
        {"property of a key not on the page",
         [&] {
             auto cmd = std::make_unique<TPropertyCmd>();
             cmd->AddPropValueByKey("|gone", "Label", "Caption", "x", "y", false, true);
             cmd->AddPropValueByKey(TCommandBase::ComKey(Com("b")), "Label", "Caption", "", "y", false, true);
             return S().Push(std::move(cmd));
         },
         TEditResult::Refused},
        {"delete of a key not on the page",
         [&] {
             auto cmd = std::make_unique<TDeleteCmd>();
             cmd->AddComponent(Com("c"), ComponentXmlText(Com("c")));
             cmd->AddEntry("Label", "", "gone", QString());
             return S().Push(std::move(cmd));
         },
         TEditResult::Refused},
        {"a property not published", [&] { return S().SetProperties(Com("b"), {{"NoSuchThing", 1}}); },
         TEditResult::Refused},
        {"a value that is already set", [&] { return S().SetProperties(Com("b"), {{"Caption", Com("b")->Caption()}}); },
         TEditResult::Unchanged},
    };
    for (const TCase& c : cases) {
        const int steps = Steps();
        const int count = M().CurrentPage()->Count();
        const QString before = PageDom(C.Worker);
        EXPECT_EQ(c.Edit(), c.Expected) << c.Name;
        EXPECT_EQ(DomDifference(before, PageDom(C.Worker)), QString()) << c.Name;
        EXPECT_EQ(Steps(), steps) << c.Name;
        EXPECT_EQ(M().CurrentPage()->Count(), count) << c.Name << ": the redo steps are kept";
    }
    // The history still ends on the change made before: undo takes it back.
    M().Undo();
    EXPECT_EQ(Com("a")->Caption(), original);
}

TEST_F(EditSessionFixture, WhatIsPushedWhileAPushedCommandRunsIsNotRecordedAgain)
{
    int redos = 0, undos = 0;
    const int steps = Steps();
    ASSERT_EQ(S().Push(std::make_unique<TCountingCmd>(redos, undos, Com("a"))), TEditResult::Applied);
    EXPECT_EQ(redos, 1) << "the push ran the redo once";
    EXPECT_EQ(Com("a")->Caption(), "counted");
    EXPECT_EQ(Steps(), steps + 1) << "one record: the pushed command";
    M().Undo();
    EXPECT_EQ(undos, 1) << "undo reached the pushed command, not the inner push";
    EXPECT_EQ(Steps(), steps);
    M().Redo();
    EXPECT_EQ(redos, 2);

    // Inside a macro the same holds, and a push records normally again afterwards.
    {
        TEditSession::TMacro macro(&S());
        S().Push(std::make_unique<TCountingCmd>(redos, undos, Com("b")));
        S().SetProperties(Com("c"), {{"Caption", "macro"}});
    }
    EXPECT_EQ(Steps(), steps + 2) << "the macro is one step";
    ASSERT_EQ(ChangeProperties(Com("c"), {{"Caption", "plain"}}), TEditResult::Applied);
    EXPECT_EQ(Steps(), steps + 3) << "recording is no longer held";
}

TEST_F(EditSessionFixture, APushMakesTheChangeWhereTheUserIsAndUndoShowsIt)
{
    Root()->SelNone(false);
    Root()->AddComToSelItems(Com("a"));
    Root()->SelCurrentItems();
    ASSERT_EQ(S().SetProperties(Com("b"), {{"Caption", "aside"}}), TEditResult::Applied);
    EXPECT_EQ(C.SelectedIDs(), QStringList{"a"}) << "the push leaves the selection alone";
    M().Undo();
    EXPECT_EQ(C.SelectedIDs(), QStringList{"b"}) << "undo brings the selection to what it changed";
}

TEST_F(EditSessionFixture, RecordingOffMakesTheChangeWithoutAStep)
{
    const int steps = Steps();
    M().SetEnable(false);
    EXPECT_EQ(S().SetProperties(Com("a"), {{"Caption", "unrecorded"}}), TEditResult::Applied);
    M().SetEnable(true);
    EXPECT_EQ(Com("a")->Caption(), "unrecorded");
    EXPECT_EQ(Steps(), steps);
}

TEST_F(EditSessionFixture, ChangesWorkedOutOnThePageAreMadeAgainByTheirCommand)
{
    // The components the adds below made, by id (the cases share one page).
    QStringList together;
    QString standing;
    struct TCase {
        const char* Name;
        std::function<TEditResult()> Edit;
        std::function<bool()> Made;
    };
    const std::vector<TCase> cases = {
        {"worked out by the component",
         [&] {
             return S().ChangeWorkedOut(Com("a"), {"Caption", "Width"}, [&] {
                 Com("a")->SetCaption("worked");
                 Com("a")->SetWidth(90);
             });
         },
         [&] { return Com("a")->Caption() == "worked" && Com("a")->Width() == 90; }},
        {"end of a live edit",
         [&] {
             const QVariant start = Com("b")->GetComponentPropValue("Caption");
             Com("b")->SetCaption("dragged");
             return S().CommitLiveEdit(Com("b"), {{"Caption", start}});
         },
         [&] { return Com("b")->Caption() == "dragged"; }},
        {"a draft added",
         [&] {
             TWireComponent* draft = Root()->CreateNewCom("Label", QPointF(400, 300), QString());
             EXPECT_NE(draft, nullptr);
             const QString id = draft->ID();
             TEditResult result = TEditResult::Refused;
             TWireComponent* made = S().AddDraft(draft, &result);
             EXPECT_EQ(made, Com(id)) << "the component the redo made is given back";
             return result;
         },
         [&] { return Root()->Count() == 4; }},
        {"drafts added together",
         [&] {
             TWireComponent* first = Root()->CreateNewCom("Label", QPointF(400, 300), QString());
             TWireComponent* second = Root()->CreateNewCom("Label", QPointF(500, 300), QString());
             EXPECT_TRUE(first && second);
             together = {first->ID(), second->ID()};
             TEditResult result = TEditResult::Refused;
             const QList<TWireComponent*> made = S().AddDrafts(QList<TWireComponent*>{first, second}, &result);
             EXPECT_EQ(made, (QList<TWireComponent*>{Com(together[0]), Com(together[1])})) << "in the drafts' order";
             return result;
         },
         [&] { return together.size() == 2 && Com(together[0]) && Com(together[1]); }},
        {"a component standing as made",
         [&] {
             TWireComponent* com = Root()->CreateNewCom("Label", QPointF(400, 400), QString());
             EXPECT_NE(com, nullptr);
             standing = com->ID();
             const TEditResult result = S().AddMade({com});
             EXPECT_EQ(Com(standing), com) << "the redo keeps the very component made";
             return result;
         },
         [&] { return !standing.isEmpty() && Com(standing); }},
        {"a replayed deletion",
         [&] {
             auto cmd = std::make_unique<TDeleteCmd>();
             cmd->AddComponent(Com("c"), ComponentXmlText(Com("c")));
             Root()->DeleteCom2(Com("c"), false, false);
             return S().Replay(std::move(cmd));
         },
         [&] { return Com("c") == nullptr; }},
    };
    for (const TCase& c : cases) {
        CheckUndoRoundTrip(C.Worker, c.Name, [&] {
            EXPECT_EQ(c.Edit(), TEditResult::Applied) << c.Name;
            EXPECT_TRUE(c.Made()) << c.Name;
        });
        EXPECT_TRUE(c.Made()) << c.Name << ": redone at the end";
    }
}

// A paste of many, on the page and in an edited group among siblings: the drafts become one
// step whose components come back in the drafts' order, the selected drafts are the
// selection after, and undo and redo give the page before and after. A command naming a
// component that is not on the page is refused with the drafts left as they stand.
TEST_F(EditSessionFixture, ManyDraftsBecomeOneStepInTheirOrderWithTheirSelection)
{
    TWireGroup* group = LoadLabelsAndGroup(2);
    ASSERT_NE(group, nullptr);

    // Thirty drafts in the group, every third one selected.
    const auto makeDrafts = [](TWireGroup* AIn, QStringList& AIDs, QStringList& ASelected) {
        QList<TWireComponent*> drafts;
        AIn->SelNone(false);
        for (int i = 0; i < 30; ++i) {
            TWireComponent* d = AIn->CreateNewCom("Label", QPointF(20 + 10 * i, 40 + 3 * i), QString());
            EXPECT_NE(d, nullptr);
            if (!d)
                return drafts;
            drafts << d;
            AIDs << d->ID();
            if (i % 3 == 0) {
                AIn->AddComToSelItems(d);
                ASelected << d->ID();
            }
        }
        AIn->SelCurrentItems();
        ASelected.sort();
        return drafts;
    };
    for (const bool inGroup : {false, true}) {
        const char* name = inGroup ? "in the edited group" : "on the page";
        if (inGroup)
            C.Worker->EditGroup(group);
        TWireGroup* target = inGroup ? group : Root();
        ASSERT_EQ(C.Worker->ActiveGroup(), target) << name;
        QStringList ids, selected;
        CheckUndoRoundTrip(C.Worker, name, [&] {
            const QList<TWireComponent*> drafts = makeDrafts(target, ids, selected);
            TEditResult result = TEditResult::Refused;
            const QList<TWireComponent*> made = S().AddDrafts(drafts, &result);
            EXPECT_EQ(result, TEditResult::Applied) << name;
            ASSERT_EQ(made.size(), ids.size()) << name;
            for (int i = 0; i < made.size(); ++i) {
                ASSERT_NE(made[i], nullptr) << name << " " << i;
                EXPECT_EQ(made[i]->ID(), ids[i]) << name << ": in the drafts' order";
                EXPECT_EQ(made[i]->ParentGroup(), target) << name;
                EXPECT_EQ(made[i], target->GetComByID(ids[i], false)) << name << ": what stands is given back";
            }
            EXPECT_EQ(C.SelectedIDs(), selected) << name;
        });
        for (const QString& id : ids)
            EXPECT_NE(target->GetComByID(id, false), nullptr) << name << ": redone at the end";
    }

    // Refused: the last entry names no component on the page.
    QStringList ids, selected;
    const QList<TWireComponent*> drafts = makeDrafts(group, ids, selected);
    auto cmd = std::make_unique<TAddCmd>();
    for (TWireComponent* d : drafts)
        cmd->AddComponent(d, ComponentXmlText(d));
    cmd->AddEntry("Label", group->GetGroupPathToRootGroup(), "ghost", ComponentXmlText(drafts.first()));
    const QString before = PageDom(C.Worker);
    const int steps = Steps();
    TEditResult result = TEditResult::Applied;
    EXPECT_EQ(S().AddDrafts(std::move(cmd), drafts, &result), drafts) << "the drafts are given back";
    EXPECT_EQ(result, TEditResult::Refused);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(DomDifference(before, PageDom(C.Worker)), QString());
    EXPECT_EQ(C.SelectedIDs(), selected);
}

// A deletion whose components lie in two groups with interleaved places is taken off group
// by group in turn, and undo and redo give the page before and after.
TEST_F(EditSessionFixture, ADeletionAcrossGroupsUndoesExactly)
{
    TWireGroup* group = LoadLabelsAndGroup(3);
    ASSERT_NE(group, nullptr);
    // Undo selects the last of what it made again, entering its group: the group is edited
    // from the start, so the page before and after undo match.
    C.Worker->EditGroup(group);
    CheckUndoRoundTrip(C.Worker, "across groups", [&] {
        auto cmd = std::make_unique<TDeleteCmd>();
        // Kept in order of place: a, g0, b, g1 (root, group, root, group).
        for (TWireComponent* c : {Com("a"), Com("g0"), Com("b"), Com("g1")}) {
            ASSERT_NE(c, nullptr);
            cmd->AddComponent(c, ComponentXmlText(c));
        }
        ASSERT_EQ(S().Push(std::move(cmd)), TEditResult::Applied);
        for (const char* gone : {"a", "b", "g0", "g1"})
            EXPECT_EQ(Com(gone), nullptr) << gone;
        EXPECT_EQ(Root()->Count(), 2);
        EXPECT_EQ(group->Count(), 2);
    });
}

TEST_F(EditSessionFixture, AReplayRunsUndoThenRedoAndADraftKeepsItsSelection)
{
    int redos = 0, undos = 0;
    ASSERT_EQ(S().Replay(std::make_unique<TCountingCmd>(redos, undos, Com("a"))), TEditResult::Applied);
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(redos, 1) << "what stands is what the redo made";

    TWireComponent* draft = Root()->CreateNewCom("Label", QPointF(400, 300), QString());
    ASSERT_NE(draft, nullptr);
    Root()->SelOneItem(draft);
    const QString id = draft->ID();
    TWireComponent* made = S().AddDraft(draft);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(C.SelectedIDs(), QStringList{id}) << "the selected draft is the selected component after";
}

// A live edit (a drag, a scroll) replayed at its end: taking the work back to make it again
// moves no selection, so the user keeps what they chose; undo later selects the component
// as a property step does, and undo and redo give the page before and after.
TEST_F(EditSessionFixture, AReplayedLiveEditLeavesTheSelectionAndUndoesExactly)
{
    Root()->SelOneItem(Com("b"));
    const QString before = PageDom(C.Worker);
    const int steps = Steps();
    Com("a")->SetPoisition(30, 40);
    auto cmd = std::make_unique<TWorkedOutPropertyCmd>();
    cmd->AddPropValue(Com("a"), QStringLiteral("X"), 10, Com("a")->X(), false, false);
    cmd->AddPropValue(Com("a"), QStringLiteral("Y"), 10, Com("a")->Y(), false, false);
    ASSERT_EQ(S().Replay(std::move(cmd)), TEditResult::Applied);
    EXPECT_EQ(Com("a")->pos(), QPointF(30, 40));
    EXPECT_EQ(C.SelectedIDs(), QStringList{"b"}) << "the take-back selects nothing";
    EXPECT_EQ(Steps(), steps + 1);
    const QString after = PageDom(C.Worker);
    M().Undo();
    EXPECT_EQ(DomDifference(before, PageDom(C.Worker)), QString());
    EXPECT_EQ(C.SelectedIDs(), QStringList{"a"}) << "undo shows what it changed";
    M().Redo();
    EXPECT_EQ(DomDifference(after, PageDom(C.Worker)), QString());
}

// An edit worked out on the page and noted part by part (a value set twice on the way, a
// component that went, one that was made) is one step at its end: its redo makes what
// stands, undo gives the page before, in the order the parts were noted.
TEST_F(EditSessionFixture, AWorkedOutStepIsOneStepOfItsPartsInTheirOrder)
{
    const QString before = PageDom(C.Worker);
    const int steps = Steps();
    TWorkedOutStep step(&S());
    TWireComponent* a = Com("a");
    a->SetComponentPropValue(QStringLiteral("X"), 20);
    step.Value(a, QStringLiteral("X"), 10, 20);
    a->SetComponentPropValue(QStringLiteral("X"), 30);
    step.Value(a, QStringLiteral("X"), 20, 30);
    step.Removing(Com("c"));
    Root()->DeleteCom2(Com("c"), false, false);
    TWireComponent* made = Root()->CreateNewCom("Label", QPointF(400, 300), QString());
    ASSERT_NE(made, nullptr);
    const QString madeID = made->ID();
    step.Added(made);
    EXPECT_EQ(Steps(), steps) << "nothing is recorded before the end";
    const QString after = PageDom(C.Worker);
    ASSERT_EQ(step.Commit(), TEditResult::Applied);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(DomDifference(after, PageDom(C.Worker)), QString()) << "the redo makes what stood";
    EXPECT_EQ(Com("a")->X(), 30) << "the value noted last stands";
    M().Undo();
    EXPECT_EQ(DomDifference(before, PageDom(C.Worker)), QString());
    EXPECT_EQ(Com(madeID), nullptr);
    ASSERT_NE(Com("c"), nullptr);
    M().Redo();
    EXPECT_EQ(DomDifference(after, PageDom(C.Worker)), QString());
    EXPECT_EQ(step.Commit(), TEditResult::Unchanged) << "a step made is not made again";
}

// An interaction edited in place (as the interaction panel does, whose rows point into the
// entry's data) is made by the command's redo, which puts back the very objects edited:
// the pointers stay good, and undo and redo still give the data before and after.
TEST_F(EditSessionFixture, AnInteractionEditedInPlaceKeepsTheObjectsEdited)
{
    TWireComponent* a = Com("a");
    TInteractiveEntry* entry = a->InteractiveEntries()->Item(0);
    TInteractiveData before;
    entry->FData.AssignTo(&before);
    a->AddInteractiveCmd(entry, QStringLiteral("atClick"), Com("b"), QStringLiteral("Hide"), true);
    TInteractiveTarget* target = entry->FData.FindTarget(QStringLiteral("atClick"), QStringLiteral("b"));
    ASSERT_NE(target, nullptr);
    ASSERT_FALSE(target->FCommandItems.Items.empty());
    TInteractiveCommand* command = target->FCommandItems.Items.front().get();
    const int steps = Steps();
    ASSERT_EQ(S().SetInteraction(a, before, entry), TEditResult::Applied);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(entry->FData.FindTarget(QStringLiteral("atClick"), QStringLiteral("b")), target)
        << "the entry holds the objects edited, not copies";
    EXPECT_EQ(target->FCommandItems.Items.front().get(), command);
    EXPECT_EQ(a->LastInteractiveRec.Target, target);

    // A second edit in place through the same pointer, as the panel's next click makes it.
    TInteractiveData between;
    entry->FData.AssignTo(&between);
    command->FIsChecked = !command->FIsChecked;
    const bool checked = command->FIsChecked;
    ASSERT_EQ(S().SetInteraction(a, between, entry), TEditResult::Applied);
    EXPECT_EQ(target->FCommandItems.Items.front().get(), command);

    M().Undo();
    TInteractiveTarget* undone = entry->FData.FindTarget(QStringLiteral("atClick"), QStringLiteral("b"));
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->FCommandItems.Items.front()->FIsChecked, !checked);
    M().Undo();
    EXPECT_EQ(entry->FData.FindTarget(QStringLiteral("atClick"), QStringLiteral("b")), nullptr);
    M().Redo();
    M().Redo();
    TInteractiveTarget* redone = entry->FData.FindTarget(QStringLiteral("atClick"), QStringLiteral("b"));
    ASSERT_NE(redone, nullptr);
    EXPECT_EQ(redone->FCommandItems.Items.front()->FIsChecked, checked);
}

// A change worked out on the page while nothing is recorded becomes one step of its
// command, whose redo finds it made; undo takes it back, redo makes it again. A work that
// leaves nothing to record records nothing.
TEST_F(EditSessionFixture, AChangeWorkedOutWithoutRecordingIsOneStepOfItsCommand)
{
    TWireComponent* a = Com("a");
    CheckUndoRoundTrip(C.Worker, "worked out", [&] {
        const int steps = Steps();
        const QString before = a->Caption();
        const TEditResult result = S().PushWorkedOut(
            [&] {
                // A change pushed through the session during the work is part of the
                // work, not a step.
                ChangeProperties(a, {{QStringLiteral("Caption"), QStringLiteral("worked")}});
            },
            [&]() -> std::unique_ptr<TCommandBase> {
                auto cmd = std::make_unique<TPropertyCmd>();
                cmd->AddPropValue(a, QStringLiteral("Caption"), before, a->Caption(), false, true);
                return cmd;
            });
        EXPECT_EQ(result, TEditResult::Applied);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(a->Caption(), QStringLiteral("worked"));
    });
    EXPECT_EQ(a->Caption(), QStringLiteral("worked"));
    const int steps = Steps();
    EXPECT_EQ(S().PushWorkedOut([] {}, [] { return std::unique_ptr<TCommandBase>(); }), TEditResult::Unchanged);
    EXPECT_EQ(Steps(), steps);
}

} // namespace
