/*
 * Checks the undo history behind the page canvas, from single commands up to whole edits of a
 * page. Commands go through the worker's edit session, which applies them and hands them to the
 * undo manager; the manager keeps one history per page and runs the steps back and forth. Apart
 * from the text compression and key parsing tests, the tests share a fixture that loads a page
 * with two labels, "a" and "b". Some push fake commands that write their undo and redo runs into a
 * log, so order and limits show without a real edit. Others push property, bounds and deletion
 * commands and compare component values, selection and messages.
 */
#include <functional>
#include <gtest/gtest.h>

#include <QStringList>

#include "CanvasTestSupport.h"
#include "Tavren/Tavren.Error.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UCompressText.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "editor/canvas/UUndoManager.h"
#include "../../Tavren/LogCapture.h"
#include "support/PageDom.h"
#include "support/TestSupport.h"

namespace {

// A command that writes what it does into a shared log.
class TLogCmd : public TCommandBase {
public:
    // AValid false makes a command the session passes over when recording; AThrow true makes its
    // undo fail.
    TLogCmd(QStringList* ALog, QString AName, bool AValid = true, bool AThrow = false)
        : FLog(ALog), FName(std::move(AName)), FValid(AValid), FThrow(AThrow) {}
    bool IsValid() const override { return FValid; }
    void Undo() override
    {
        // Thrown before the log is written, so a broken step leaves no "u:" line. Redo has no such
        // branch.
        if (FThrow)
            throw Exception(QStringLiteral("broken step"));
        *FLog << "u:" + FName;
    }
    void Redo() override { *FLog << "r:" + FName; }
    // Pushed as made: the log holds what undo and redo run.
    void Make() override {}

private:
    // Not owned: points at the fixture's Log. C is declared before Log and is therefore destroyed
    // after it, so commands still held by a history at that point must not touch the log in their
    // destructor.
    QStringList* FLog;
    QString FName;
    bool FValid, FThrow;
};

// Loads the shared page before each test. The labels start at x 10 and 100, both at y 10 with size
// 50 by 20 and z-orders 0 and 1; many expected numbers below come from these values.
struct UndoFixture : ::testing::Test {
    TCanvasFixture C;
    QStringList Log;
    TWirePage* Page = nullptr;
    // Asks the worker on each call instead of keeping a pointer.
    TUndoManager& M() { return *C.Worker->GetUndoManager(); }
    TEditSession& S() { return *C.Worker->EditSession(); }
    void SetUp() override
    {
        Page = C.AddPage(Ctl("a", "Label", 10, 10, 50, 20, 0) + Ctl("b", "Label", 100, 10, 50, 20, 1), 800, 600);
        // A fatal failure here keeps the test body from running, so the tests may take a loaded
        // page for granted.
        ASSERT_TRUE(C.Worker->LoadPage(Page, false, false));
    }
    // Goes through the session, not straight to the manager, so the step passes the same validity
    // check and recording switch as a real edit.
    void Record(const QString& AName) { S().Push(std::make_unique<TLogCmd>(&Log, AName)); }
    // Selects the root group's components of these identifiers, as a click and Shift-clicks do.
    void Select(const QStringList& AIDs)
    {
        TWireGroup* root = C.Worker->RootGroup();
        // Cleared first, so the selection ends up as exactly the given identifiers, whatever was
        // selected before.
        root->SelNone(false);
        for (const QString& id : AIDs)
            root->AddComToSelItems(root->GetComByID(id, false));
        root->SelCurrentItems();
    }
};

TEST(UndoText, CompressedTextIsUtf16LeInAZlibStream)
{
    // The check mark lies outside Latin-1, so an 8-bit encoding would lose it on the way back; the
    // long run of one letter gives the compressor something to shrink.
    const QString text = QStringLiteral("Größe ✓ <control/>") + QString(3000, QLatin1Char('x'));
    const QByteArray z = CompressText(text);
    ASSERT_GE(z.size(), 2);
    EXPECT_EQ(quint8(z[0]) & 0x0F, 8) << "deflate method of an RFC 1950 header";
    // The first two bytes, read as one big-endian number, must be a multiple of 31. For example
    // 0x78 0x9C is 30876, which is 31 times 996.
    EXPECT_EQ(((quint8(z[0]) << 8) | quint8(z[1])) % 31, 0) << "RFC 1950 header check";
    // Compares bytes with UTF-16 units, so the stream must take under one byte per character, less
    // than half of the raw text.
    EXPECT_LT(z.size(), text.size());
    EXPECT_EQ(DecompressText(z), text);
    EXPECT_EQ(DecompressText(CompressText(QString())), QString());
    // The streams are kept between texts: a text after others of its size is written alike.
    const QString other = QString(3000, QLatin1Char('y')) + QStringLiteral("<other/>");
    EXPECT_EQ(DecompressText(CompressText(other)), other);
    // Byte for byte the first result again: anything left over in the kept streams from the texts
    // in between would show here.
    EXPECT_EQ(CompressText(text), z);
    EXPECT_THROW(DecompressText(QByteArray("not a stream")), Exception);
    // A stream cut in half must raise an error, not hand back the part that could be read.
    EXPECT_THROW(DecompressText(z.left(z.size() / 2)), Exception);
}

TEST(UndoKeys, ParseKeySplitsAtTheBar)
{
    QString path, id;
    TCommandBase::ParseKey(QStringLiteral("B,A|c1"), path, id);
    EXPECT_EQ(path, "B,A");
    EXPECT_EQ(id, "c1");
    // A bar in first place gives an empty path, which stands for the root group.
    TCommandBase::ParseKey(QStringLiteral("|c2"), path, id);
    EXPECT_EQ(path, "");
    EXPECT_EQ(id, "c2");
    // A key without a bar throws, but both outputs are reset before that: id still held "c2" from
    // the call above and must now read "-1", so a caller that catches the error sees no stale
    // identifier.
    EXPECT_THROW(TCommandBase::ParseKey(QStringLiteral("nobar"), path, id), Exception);
    EXPECT_EQ(path, "");
    EXPECT_EQ(id, "-1");
}

// The rows form one sequence: each starts from the history the row before it left, so they can't
// be reordered or run alone.
TEST_F(UndoFixture, HistoryEdgeCases)
{
    // Each row: what happens, then the expected header, count, can undo and can redo.
    struct Row {
        const char* Name;
        std::function<void()> Act;
        // Header is the number of steps now applied, counted from the oldest; Count also includes
        // the undone ones waiting for redo. After 99 undos and three redos they are 3 and 99;
        // recording then drops the 96 undone steps and adds one, giving 4 and 4.
        int Header, Count;
        // These follow the recording switch as well as the position: while recording is off, undo
        // is refused although four applied steps are still there, and it comes back when recording
        // is switched on.
        bool CanUndo, CanRedo;
    };
    const std::vector<Row> rows = {
        {"150 recorded keep 99", [&] { for (int i = 0; i < 150; ++i) Record(QString::number(i)); }, 99, 99, true, false},
        {"99 undo steps", [&] { for (int i = 0; i < 99; ++i) M().Undo(); }, 0, 99, false, true},
        {"the 100th does nothing", [&] { M().Undo(); }, 0, 99, false, true},
        {"redo three", [&] { M().Redo(); M().Redo(); M().Redo(); }, 3, 99, true, true},
        {"recording drops the redo tail", [&] { Record("new"); }, 4, 4, true, false},
        {"disabled recording frees", [&] { M().SetEnable(false); Record("off"); }, 4, 4, false, false},
        {"enabled again", [&] { M().SetEnable(true); }, 4, 4, true, false},
        {"invalid commands are not recorded",
         [&] { S().Push(std::make_unique<TLogCmd>(&Log, "invalid", false)); }, 4, 4, true, false},
        {"clear", [&] { M().Clear(); }, 0, 0, false, false},
    };
    for (const Row& r : rows) {
        r.Act();
        TUndoPage* p = M().CurrentPage();
        EXPECT_EQ(p->Header(), r.Header) << r.Name;
        EXPECT_EQ(p->Count(), r.Count) << r.Name;
        EXPECT_EQ(M().CanUndo(), r.CanUndo) << r.Name;
        EXPECT_EQ(M().CanRedo(), r.CanRedo) << r.Name;
    }
    EXPECT_FALSE(Log.contains("u:off"));
    EXPECT_FALSE(Log.contains("r:invalid"));
    // Undo runs the newest first; the oldest 51 were dropped at the bound.
    EXPECT_EQ(Log.first(), "u:149");
    // The 99th undo: counting down from 149, index 98 is 149 - 98 = 51, the oldest step kept once
    // 0 to 50 had been dropped.
    EXPECT_EQ(Log[98], "u:51");
}

// Undo or redo that arrives at the place marked as saved clears the page's modified flag. The rows
// raise the flag by hand shortly before that, so a false result must come from the steps that
// follow. A marker whose command has been dropped must not match again.
TEST_F(UndoFixture, SavedMarkerClearsTheModifiedFlag)
{
    struct Row {
        const char* Name;
        std::function<void()> Steps;
        // Stands for a change the history doesn't hold, such as a rename; with it set, reaching
        // the saved place must leave the flag raised.
        bool SpecialModified;
        bool ExpectModified;
    };
    const std::vector<Row> rows = {
        {"save, undo, redo", [&] { Record("1"); M().SetProjectSaveState(); M().Undo(); Page->SetIsModified(true); M().Redo(); },
         false, false},
        {"a renamed page keeps its flag",
         [&] { Record("1"); M().SetProjectSaveState(); M().Undo(); Page->SetIsModified(true); M().Redo(); }, true, true},
        {"saved with nothing applied", [&] { M().SetProjectSaveState(); Record("1"); Page->SetIsModified(true); M().Undo(); },
         false, false},
        {"saved command dropped with the redo tail",
         [&] {
             // The marker sits on "2" when two undos take the position to 0. Recording "3" then
             // drops "1" and "2", so the positions visited afterwards, 0, 1 and 0, are none of
             // them the saved state.
             Record("1"); Record("2"); M().SetProjectSaveState(); M().Undo(); M().Undo(); Record("3");
             Page->SetIsModified(true); M().Undo(); M().Redo(); M().Undo();
         },
         false, true},
        {"saved command dropped at the bound",
         [&] {
             Record("first"); M().SetProjectSaveState();
             // With "first" that makes 101 steps against a bound of 99, so "first" and "0" fall
             // out. Undoing the remaining 99 ends in the state after "0", not in the saved state
             // after "first".
             for (int i = 0; i < 100; ++i) Record(QString::number(i));
             Page->SetIsModified(true);
             for (int i = 0; i < 99; ++i) M().Undo();
         },
         false, true},
    };
    for (const Row& r : rows) {
        M().Clear();
        // Marks the empty history as saved, so each row starts alike. The last two rows end with
        // nothing applied, the very place marked here; a marker that failed to move or to be
        // dropped would show as a cleared flag.
        M().SetProjectSaveState();
        Page->SetIsSpecialModified(r.SpecialModified);
        Page->SetIsModified(false);
        r.Steps();
        EXPECT_EQ(Page->IsModified(), r.ExpectModified) << r.Name;
    }
}

TEST_F(UndoFixture, HistoriesPerPageSurviveLeavingAndComingBack)
{
    Record("on first");
    TWirePage* other = C.AddPage(Ctl("z", "Label", 0, 0, 10, 10, 0), 400, 300);
    ASSERT_TRUE(C.Worker->LoadPage(other, false, true));
    // The newly loaded page starts with an empty history although the first page has a step.
    EXPECT_FALSE(M().CanUndo());
    Record("on second");
    ASSERT_TRUE(C.Worker->LoadPage(Page, false, true));
    ASSERT_TRUE(M().CanUndo());
    M().Undo();
    // The undo reached the first page's step and not the later one recorded on the second page.
    EXPECT_EQ(Log, QStringList{"u:on first"});
    // A history is found by page ID even while another page is loaded, and the undo on the first
    // page left it alone.
    EXPECT_EQ(M().Page(other->ID())->Count(), 1);
}

TEST_F(UndoFixture, AFailingStepClearsTheHistoryAndIsLogged)
{
    // Must exist before the undo, as it collects what is logged from then on.
    TLogCapture log;
    Record("1");
    S().Push(std::make_unique<TLogCmd>(&Log, "broken", true, true));
    int happened = 0;
    QObject::connect(&M(), &TUndoManager::UndoHappened, [&] { ++happened; });
    // The exception of "broken" stays inside the manager. It empties the whole history, the intact
    // step "1" included, since the page may no longer match what the older steps expect; listeners
    // are still told once so that they can refresh.
    M().Undo();
    EXPECT_EQ(happened, 1);
    EXPECT_EQ(M().CurrentPage()->Count(), 0);
    EXPECT_FALSE(M().CanUndo());
    EXPECT_FALSE(M().CanRedo());
    EXPECT_TRUE(log.Messages().join('\n').contains("broken step"));
}

// Whoever shows the history (undo and redo commands) hears every change of it, whichever
// way a step arrived.
TEST_F(UndoFixture, EveryChangeOfTheHistoryIsAnnounced)
{
    int recorded = 0, happened = 0;
    QObject::connect(&M(), &TUndoManager::StepRecorded, [&] { ++recorded; });
    QObject::connect(&M(), &TUndoManager::UndoHappened, [&] { ++happened; });
    struct Case {
        const char* Name;
        std::function<void()> Act;
        int Recorded, Happened;
    };
    const Case cases[] = {
        {"a single record", [&] { Record("1"); }, 1, 0},
        {"a gathered step", [&] {
             M().BeginStep();
             Record("2");
             Record("3");
             M().EndStep();
         }, 1, 0},
        {"a nested step is one announcement", [&] {
             M().BeginStep();
             M().BeginStep();
             Record("4");
             M().EndStep();
             Record("5");
             M().EndStep();
         }, 1, 0},
        {"an empty step", [&] {
             M().BeginStep();
             M().EndStep();
         }, 0, 0},
        {"undo", [&] { M().Undo(); }, 0, 1},
        {"redo", [&] { M().Redo(); }, 0, 1},
        {"a record while recording is off", [&] {
             M().SetEnable(false);
             Record("6");
             M().SetEnable(true);
         }, 0, 0},
    };
    for (const Case& c : cases) {
        recorded = happened = 0;
        c.Act();
        EXPECT_EQ(recorded, c.Recorded) << c.Name;
        EXPECT_EQ(happened, c.Happened) << c.Name;
    }
    // One step each from the single, the gathered and the nested case. Undo and redo move the
    // position without changing the count, and the empty step and the record with recording off
    // add nothing.
    EXPECT_EQ(M().CurrentPage()->Count(), 3);
}

TEST_F(UndoFixture, RecordingNeedsAPageAndAWorker)
{
    // A second canvas with no page loaded, as the fixture's own already has one.
    TCanvasFixture fresh;
    {
        // Made, but a worker without a page has no history to take the step.
        TLogCapture log;
        EXPECT_EQ(fresh.Worker->EditSession()->Push(std::make_unique<TLogCmd>(&Log, "x")), TEditResult::Applied);
        EXPECT_TRUE(log.Messages().join('\n').contains("change made but not recorded: The undo page is null."))
            << log.Messages().join('\n').toStdString();
    }
    // The worker is passed as a plain QObject and its type is checked at run time, by the
    // manager's constructor and by the command alike.
    QObject notAWorker;
    EXPECT_EQ(testsupport::MessageOf<Exception>([&] { TUndoManager m(&notAWorker); }),
              "\"Worker\" not a TWirePageWorker object.");
    TLogCmd cmd(&Log, "x");
    EXPECT_EQ(testsupport::MessageOf<Exception>([&] { cmd.SetPageWorker(&notAWorker); }),
              "\"Worker\" not a TWirePageWorker object.");
}

TEST_F(UndoFixture, CompoundCommandsUndoBackwardsAndRedoForwards)
{
    auto array = std::make_unique<TCmdArray>();
    array->AddCommand(std::make_unique<TLogCmd>(&Log, "add"));
    array->AddCommand(std::make_unique<TLogCmd>(&Log, "group"));
    S().Push(std::move(array));
    S().Push(std::make_unique<TCmdArray>()); // empty: not recorded
    EXPECT_EQ(M().CurrentPage()->Count(), 1);
    M().Undo();
    M().Redo();
    // Undo takes the parts in reverse because a later part may build on an earlier one: what was
    // added and then grouped has to be ungrouped before it is removed.
    EXPECT_EQ(Log, (QStringList{"u:group", "u:add", "r:add", "r:group"}));
}

TEST_F(UndoFixture, ComponentEntriesAreKeyedAndSortedByZOrder)
{
    TWireGroup* root = C.Worker->RootGroup();
    TAddCmd cmd;
    const auto xml = [](const char* id, int z) {
        return QStringLiteral(R"(<control controlID="%1" controlTypeID="Label" zOrder="%2"/>)").arg(id).arg(z);
    };
    cmd.AddEntry("Label", "", "five", xml("five", 5));
    cmd.AddEntry("Label", "", "three", xml("three", 3));
    cmd.AddEntry("Label", "", "five-b", xml("five-b", 5));
    // No text means no z-order to read, so the entry counts as 0 and comes first although it was
    // added last.
    cmd.AddEntry("Label", "B,A", "nox", QString());
    QStringList order;
    for (const TComEntry& e : cmd.Entries())
        order << QStringLiteral("%1:%2").arg(e.ControlID).arg(e.ZOrder);
    // Equal z-orders keep the order in which they were added: "five" stays ahead of "five-b".
    EXPECT_EQ(order, (QStringList{"nox:0", "three:3", "five:5", "five-b:5"}));
    EXPECT_TRUE(TComponentCommandBase::EntryXml(cmd.Entries()[1]).contains("controlID=\"three\""));
    EXPECT_THROW(cmd.AddEntry("Label", "", "bad", R"(<control controlID="bad" zOrder="x"/>)"), Exception);
    // Text that is present must carry a numeric zOrder; both a missing and an unreadable one are
    // refused, unlike the empty text above, which counts as 0.
    EXPECT_THROW(cmd.AddEntry("Label", "", "bad", R"(<control controlID="bad"/>)"), Exception);

    // Keys: "|id" in the root group, "outer,inner|id" below two groups.
    TWireComponent* a = root->GetComByID("a", false);
    TPropertyCmd p;
    p.AddPropValue(a, "X", 10, 20, false, true);
    EXPECT_EQ(p.Keys(), QStringList{"|a"});
    // Builds group B holding group A holding the label "leaf", to get a component two levels down.
    root->CreateComItemsByXMLStr("<c>" + Ctl("B", "__group__", 0, 200, 100, 100, 2,
                                             "<groupChildrenDescriptors>" + Ctl("A", "__group__", 0, 0, 50, 50, 0,
                                             "<groupChildrenDescriptors>" + Ctl("leaf", "Label", 0, 0, 10, 10, 0) +
                                             "</groupChildrenDescriptors>") + "</groupChildrenDescriptors>") + "</c>",
                                 nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    TWireComponent* leaf = C.Worker->GetComByGroupIDPath("B,A", "leaf", false);
    ASSERT_NE(leaf, nullptr);
    p.AddPropValue(leaf, "X", 0, 5, false, true);
    // The path names the outer group first, and keys stand in the order in which components were
    // first recorded.
    EXPECT_EQ(p.Keys(), (QStringList{"|a", "B,A|leaf"}));
}

// The newest step keeps its components' texts plain; the step recorded over it compresses
// them (also inside a compound step), and both are still taken back and made again exactly.
TEST_F(UndoFixture, AStepCoveredByANewOneCompressesItsTextsAndStillUndoesExactly)
{
    TWireGroup* root = C.Worker->RootGroup();
    TEditSession& session = *C.Worker->EditSession();
    // Deletes the component itself, then returns a compound step describing that deletion. AParts
    // gets a bare pointer to the inner command; the step owns it, so the pointer is good only
    // while the history keeps the step.
    const auto deletion = [&](const char* AID, std::vector<TDeleteCmd*>& AParts) -> std::unique_ptr<TCmdArray> {
        TWireComponent* com = root->GetComByID(AID, false);
        EXPECT_NE(com, nullptr) << AID;
        auto part = std::make_unique<TDeleteCmd>();
        // The text has to be taken before DeleteCom2 below, while the component is still there to
        // be written out.
        part->AddComponent(com, ComponentXmlText(com));
        AParts.push_back(part.get());
        root->DeleteCom2(com, false, false);
        auto step = std::make_unique<TCmdArray>();
        step->AddCommand(std::move(part));
        return step;
    };
    // True while the entry holds its text uncompressed, that is with Plain filled and Source
    // empty.
    const auto plain = [](const TDeleteCmd* APart) {
        const TComEntry& e = APart->Entries().front();
        return !e.Plain.isEmpty() && e.Source.isEmpty();
    };
    std::vector<TDeleteCmd*> parts;
    // The page is captured before, between and after the two deletions, so each undo and redo can
    // be compared with the exact state it should reach.
    const QString page0 = PageDom(C.Worker);
    const QString xmlA = ComponentXmlText(root->GetComByID("a", false));
    ASSERT_EQ(session.Replay(deletion("a", parts)), TEditResult::Applied);
    EXPECT_TRUE(plain(parts[0])) << "the newest step";
    EXPECT_EQ(TComponentCommandBase::EntryXml(parts[0]->Entries().front()), xmlA);
    const QString page1 = PageDom(C.Worker);
    ASSERT_EQ(session.Replay(deletion("b", parts)), TEditResult::Applied);
    const QString page2 = PageDom(C.Worker);
    EXPECT_FALSE(plain(parts[0])) << "covered by the step after it";
    EXPECT_TRUE(parts[0]->Entries().front().HasXml());
    EXPECT_EQ(TComponentCommandBase::EntryXml(parts[0]->Entries().front()), xmlA) << "the same text compressed";
    EXPECT_TRUE(plain(parts[1])) << "the newest step";
    // From page2 the walk goes undo to page1, undo to page0, redo to page1, redo to page2. The
    // first undo reads a text still plain, the second one already compressed.
    for (const auto& [undo, page] : {std::pair(true, page1), std::pair(true, page0), std::pair(false, page1),
                                     std::pair(false, page2)}) {
        undo ? M().Undo() : M().Redo();
        EXPECT_EQ(DomDifference(page, PageDom(C.Worker)), QString()) << (undo ? "undo" : "redo");
    }
}

TEST_F(UndoFixture, PropertyCommands)
{
    TWireGroup* root = C.Worker->RootGroup();
    TWireComponent* a = root->GetComByID("a", false);
    TWireComponent* b = root->GetComByID("b", false);
    auto cmd = std::make_unique<TPropertyCmd>();
    cmd->AddPropValue(a, "X", 10, 40, false, true);
    // X is already recorded as 10 to 40, so this pair is ignored, not merged into 10 to 99;
    // applying the command below sets 40.
    cmd->AddPropValue(a, "X", 40, 99, false, true); // the first values stand
    cmd->AddPropValue(a, "Caption", "old", "new", true, true);
    cmd->AddPropValue(b, "Width", 50, 50, false, true); // equal: not recorded
    EXPECT_EQ(cmd->Keys(), QStringList{"|a"});
    // Index 1 is the Caption, as the second X added nothing. It was added with the fifth argument
    // true and is therefore held as a byte array instead of a string.
    EXPECT_TRUE(cmd->EntriesOf("|a")[1].Value.typeId() == QMetaType::QByteArray);
    // Push both applies and records: the new values are on the component right after it.
    EXPECT_EQ(S().Push(std::move(cmd)), TEditResult::Applied);
    EXPECT_EQ(a->X(), 40);
    EXPECT_EQ(a->Caption(), "new");
    M().Undo();
    EXPECT_EQ(a->X(), 10);
    EXPECT_EQ(a->Caption(), "old");
    EXPECT_EQ(C.SelectedIDs(), QStringList{"a"});
    M().Redo();
    EXPECT_EQ(a->X(), 40);
    EXPECT_EQ(a->Caption(), "new");

    // Old and new equal (numbers by value): nothing to record.
    TPropertyCmd same;
    // An int and a double of the same value count as equal, so the command stays empty and
    // therefore invalid.
    same.AddPropValueByKey("|a", "Label", "X", QVariant(5), QVariant(5.0), false, false);
    EXPECT_FALSE(same.IsValid());
    const int before = M().CurrentPage()->Count();
    // X is 40 after the redo above, so 40.0 changes nothing. Neither this nor the refused unknown
    // property may leave a step behind.
    EXPECT_EQ(ChangeProperties(a, {{"X", 40.0}}), TEditResult::Unchanged);
    EXPECT_EQ(ChangeProperties(a, {{"NoSuchProperty", 2}}), TEditResult::Refused);
    EXPECT_EQ(M().CurrentPage()->Count(), before);
    EXPECT_EQ(ChangeProperties(a, {{"Y", 12}}), TEditResult::Applied);
    EXPECT_EQ(M().CurrentPage()->Count(), before + 1);
    EXPECT_EQ(a->Y(), 12);
}

TEST_F(UndoFixture, UndoOfADeletedComponentStillSelectsTheOthers)
{
    TWireGroup* root = C.Worker->RootGroup();
    auto cmd = std::make_unique<TPropertyCmd>();
    cmd->AddPropValue(root->GetComByID("a", false), "Y", 10, 30, false, true);
    cmd->AddPropValue(root->GetComByID("b", false), "Y", 10, 30, false, true);
    S().Push(std::move(cmd));
    // Called like this, DeleteCom2 leaves no step of its own: the Undo that follows takes back the
    // Y change.
    root->DeleteCom2(root->GetComByID("a", false), false, false);
    M().Undo();
    EXPECT_EQ(root->GetComByID("b", false)->Y(), 10);
    EXPECT_EQ(C.SelectedIDs(), QStringList{"b"});
}

TEST_F(UndoFixture, BoundsMessagesOnUndoOfPositionAndSize)
{
    TWireGroup* root = C.Worker->RootGroup();
    TWireComponent* a = root->GetComByID("a", false);
    int bounds = 0, props = 0;
    // Counts the two kinds of message apart: position and size raise bounds messages, other
    // properties raise property messages.
    TWireCustomMessageEvent onBounds{this, "bounds", [&](TWireCustomMessage*) { ++bounds; }};
    TWireCustomMessageEvent onProps{this, "props", [&](TWireCustomMessage*) { ++props; }};
    a->AddEventListener(std::type_index(typeid(TWireComBoundsChangeMessage)), onBounds);
    a->AddEventListener(std::type_index(typeid(TWireComPropertyChangeMessage)), onProps);
    auto cmd = std::make_unique<TPropertyCmd>();
    for (const char* name : {"X", "Y", "Width", "Height"})
        cmd->AddPropValue(a, name, 1, 2, false, true);
    cmd->AddPropValue(a, "Caption", "p", "q", false, true);
    S().Push(std::move(cmd));
    // Push has applied the new values and may have sent messages already; the counts wanted are
    // those of the undo alone.
    bounds = props = 0;
    M().Undo();
    // Each of X, Y, Width and Height is set as its own property and sends its own message, unlike
    // a bounds step, which tells a component once.
    EXPECT_EQ(bounds, 4);
    EXPECT_EQ(props, 1);
}

TEST_F(UndoFixture, KeyboardMovesAreBoundsStepsOfTheSideThatMoved)
{
    TWireGroup* root = C.Worker->RootGroup();
    TWireComponent* a = root->GetComByID("a", false);
    TWireComponent* b = root->GetComByID("b", false);
    Select({"a", "b"});
    C.Worker->MoveCom(TPosDirection::DtRight, false);
    ASSERT_EQ(M().CurrentPage()->Header(), 1);
    // Command(0) is the oldest step. The cast shows that a keyboard move is kept as a bounds step
    // and not as a set of properties.
    auto* step = dynamic_cast<TBoundsCmd*>(M().CurrentPage()->Command(0));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->Keys(), (QStringList{"|a", "|b"}));
    // A move to the right changes x alone, by one pixel, so that is the one side recorded for both
    // labels.
    EXPECT_EQ(step->Sides(), int(TBoundsCmd::BsX));
    EXPECT_EQ(a->X(), 11);
    EXPECT_EQ(b->X(), 101);

    // Undo sets back the side it recorded and nothing else, tells each component once and
    // selects the components it touched.
    int bounds = 0;
    TWireCustomMessageEvent onBounds{this, "bounds", [&](TWireCustomMessage*) { ++bounds; }};
    a->AddEventListener(std::type_index(typeid(TWireComBoundsChangeMessage)), onBounds);
    // Changed directly, outside the recorded side. Undo must put x back to 10 while the width of
    // 77 and b's y of 40 stay as they are.
    a->SetWidth(77);
    b->SetY(40);
    root->SelNone(false);
    M().Undo();
    EXPECT_EQ(QRectF(a->X(), a->Y(), a->Width(), a->Height()), QRectF(10, 10, 77, 20));
    EXPECT_EQ(QRectF(b->X(), b->Y(), b->Width(), b->Height()), QRectF(100, 40, 50, 20));
    EXPECT_EQ(bounds, 1);
    EXPECT_EQ(C.SelectedIDs(), (QStringList{"a", "b"}));
    M().Redo();
    EXPECT_EQ(a->X(), 11);
    EXPECT_EQ(b->X(), 101);

    // A component gone meanwhile is passed over; the others still move back.
    root->DeleteCom2(b, false, false);
    M().Undo();
    EXPECT_EQ(a->X(), 10);
    EXPECT_EQ(C.SelectedIDs(), QStringList{"a"});

    // Against the area's edge nothing moves and nothing is recorded; with recording off the
    // move is made and not recorded.
    const QRectF area = C.Worker->GetComsAvailablePositionArea();
    a->SetY(float(area.top()));
    Select({"a"});
    C.Worker->MoveCom(TPosDirection::DtUp, false);
    EXPECT_EQ(a->Y(), area.top());
    EXPECT_EQ(M().CurrentPage()->Count(), 1);
    M().SetEnable(false);
    C.Worker->MoveCom(TPosDirection::DtDown, false);
    M().SetEnable(true);
    EXPECT_EQ(a->Y(), area.top() + 1);
    EXPECT_EQ(M().CurrentPage()->Count(), 1);
}

TEST_F(UndoFixture, SizeStepsRecordWidthAndHeightOfEverySelectedComponent)
{
    TWireGroup* root = C.Worker->RootGroup();
    TWireComponent* a = root->GetComByID("a", false);
    TWireComponent* b = root->GetComByID("b", false);
    a->SetIsAutoSize(false);
    b->SetIsAutoSize(false);
    // A size step covers the whole selection, so the locked label gets an entry with equal old and
    // new rectangles.
    b->SetSizeLocked(true); // selected but not sized: recorded unchanged, selected again on undo
    Select({"a", "b"});
    C.Worker->SizeComByOnePixel(TPosDirection::DtDown);
    ASSERT_EQ(M().CurrentPage()->Header(), 1);
    auto* step = dynamic_cast<TBoundsCmd*>(M().CurrentPage()->Command(0));
    ASSERT_NE(step, nullptr);
    // Both size sides are recorded although DtDown changes the height alone, from 20 to 21.
    EXPECT_EQ(step->Sides(), TBoundsCmd::BsWidth | TBoundsCmd::BsHeight);
    ASSERT_EQ(step->Entries().size(), 2u);
    EXPECT_EQ(step->Entries()[0].Old, QRectF(10, 10, 50, 20));
    EXPECT_EQ(step->Entries()[0].New, QRectF(10, 10, 50, 21));
    EXPECT_EQ(step->Entries()[1].Old, step->Entries()[1].New);
    a->SetX(30); // not a recorded side: undo leaves it
    M().Undo();
    EXPECT_EQ(QRectF(a->X(), a->Y(), a->Width(), a->Height()), QRectF(30, 10, 50, 20));
    EXPECT_EQ(C.SelectedIDs(), (QStringList{"a", "b"}));
    M().Redo();
    EXPECT_EQ(a->Height(), 21);
}

TEST_F(UndoFixture, ModelStepsRecordIntoTheHistory)
{
    TWireGroup* root = C.Worker->RootGroup();
    root->SelAll();
    const int before = M().CurrentPage()->Count();
    // Both labels go in one step, so a single undo brings them back together with their order and
    // selection.
    root->DeleteSelComs();
    ASSERT_EQ(root->Count(), 0);
    EXPECT_EQ(M().CurrentPage()->Count(), before + 1);
    M().Undo();
    EXPECT_EQ((QStringList{root->Items()[0]->ID(), root->Items()[1]->ID()}), (QStringList{"a", "b"}));
    EXPECT_EQ(root->Items()[1]->X(), 100);
    EXPECT_EQ(C.SelectedIDs(), (QStringList{"a", "b"}));
    M().Redo();
    EXPECT_EQ(root->Count(), 0);
    M().Undo();

    // Locking, and the z-order.
    TWireComponent* a = root->GetComByID("a", false);
    root->SelOneItem(a);
    root->LockComs();
    ASSERT_TRUE(a->Locked());
    M().Undo();
    EXPECT_FALSE(root->GetComByID("a", false)->Locked());
    // Fetched anew after the undo instead of reusing the old pointer, so the test doesn't rely on
    // the same object surviving.
    a = root->GetComByID("a", false);
    // Items are held in z-order, so moving "a" to 1 puts "b" in front at index 0.
    root->MoveComToZOrder(a, 1);
    ASSERT_EQ(root->Items()[1]->ID(), "a");
    M().Undo();
    EXPECT_EQ(root->Items()[0]->ID(), "a");
    M().Redo();
    EXPECT_EQ(root->Items()[1]->ID(), "a");
}

TEST_F(UndoFixture, AComponentRecordedAgainAfterOthersKeepsItsEntriesTogether)
{
    TWireGroup* root = C.Worker->RootGroup();
    TWireComponent* a = root->GetComByID("a", false);
    TWireComponent* b = root->GetComByID("b", false);
    auto cmd = std::make_unique<TPropertyCmd>();
    cmd->AddPropValue(a, "X", 10, 30, false, true);
    cmd->AddPropValue(b, "X", 100, 130, false, true);
    cmd->AddPropValue(a, "Y", 10, 40, false, true);
    cmd->AddPropValue(b, "X", 130, 999, false, true); // the first values stand
    // Recording by key joins the entries recorded through the component pointer, since both lead
    // to "|a".
    cmd->AddPropValueByKey("|a", "Label", "Width", 50, 70, false, true);
    EXPECT_EQ(cmd->Keys(), (QStringList{"|a", "|b"}));
    QStringList names;
    for (const TPropEntry& e : cmd->EntriesOf("|a"))
        names << e.PropName;
    // The entries of "a" stay together in the order added, although those of "b" were recorded in
    // between.
    EXPECT_EQ(names, (QStringList{"X", "Y", "Width"}));
    ASSERT_EQ(cmd->EntriesOf("|b").size(), 1u);
    EXPECT_EQ(cmd->EntriesOf("|b")[0].Value.toInt(), 130);
    EXPECT_TRUE(cmd->EntriesOf("|nobody").empty());

    EXPECT_EQ(S().Push(std::move(cmd)), TEditResult::Applied);
    EXPECT_EQ(QRectF(a->X(), a->Y(), a->Width(), a->Height()), QRectF(30, 40, 70, 20));
    EXPECT_EQ(b->X(), 130);
    M().Undo();
    EXPECT_EQ(QRectF(a->X(), a->Y(), a->Width(), a->Height()), QRectF(10, 10, 50, 20));
    EXPECT_EQ(b->X(), 100);
    EXPECT_EQ(C.SelectedIDs(), (QStringList{"a", "b"}));
    M().Redo();
    EXPECT_EQ(QRectF(a->X(), a->Y(), a->Width(), a->Height()), QRectF(30, 40, 70, 20));
    EXPECT_EQ(b->X(), 130);

    // One identifier in two groups stays two components.
    TPropertyCmd two;
    two.AddPropValueByKey("|a", "Label", "X", 1, 2, false, true);
    two.AddPropValueByKey("G|a", "Label", "X", 3, 4, false, true);
    two.AddPropValueByKey("G|a", "Label", "Y", 5, 6, false, true);
    two.AddPropValueByKey("|a", "Label", "X", 7, 8, false, true);
    EXPECT_EQ(two.Keys(), (QStringList{"|a", "G|a"}));
    EXPECT_EQ(two.EntriesOf("|a").size(), 1u);
    EXPECT_EQ(two.EntriesOf("G|a").size(), 2u);
    // Names are found in any case, as declared or not.
    EXPECT_EQ(a->GetComponentPropValue("x").toInt(), 30);
    EXPECT_EQ(a->GetComponentPropValue("WIDTH").toInt(), 70);
}

TEST_F(UndoFixture, UndoOfAScatteredDeletionPutsEveryComponentBackInItsPlace)
{
    QString controls;
    QStringList all, gone;
    for (int i = 0; i < 12; ++i) {
        const QString id = QStringLiteral("c%1").arg(i);
        controls += Ctl(id, "Label", 10 + i * 5, 10, 40, 20, i);
        all << id;
        // Picks c1, c4, c7 and c10, so 8 of 12 remain and each deleted label has to return between
        // others, not at the end.
        if (i % 3 == 1)
            gone << id;
    }
    TWirePage* page = C.AddPage(controls, 800, 600);
    ASSERT_TRUE(C.Worker->LoadPage(page, false, false));
    TWireGroup* root = C.Worker->RootGroup();
    // Returns the identifiers in item order and checks on the way that index, ZOrder and the
    // scene's zValue agree for each item, without gaps or duplicates.
    const auto order = [root] {
        QStringList ids;
        for (int i = 0; i < root->Count(); ++i) {
            TWireComponent* c = root->Items()[i];
            ids << c->ID();
            EXPECT_EQ(c->ZOrder(), i) << c->ID().toStdString();
            EXPECT_EQ(c->zValue(), i) << c->ID().toStdString();
        }
        return ids;
    };
    C.Worker->SelComsInSpecifiedGroup(QString(), gone.join(','));
    root->DeleteSelComs();
    EXPECT_EQ(root->Count(), 8);
    M().Undo();
    EXPECT_EQ(order(), all);
    QStringList selected = C.SelectedIDs();
    // Both lists are sorted because the test asks which labels are selected, not in what order.
    // gone may be reordered here, as its last use as a selection is above.
    selected.sort();
    gone.sort();
    EXPECT_EQ(selected, gone);
    M().Redo();
    EXPECT_EQ(root->Count(), 8);
    // A second round shows that the step can still restore the places after it has been redone.
    M().Undo();
    EXPECT_EQ(order(), all);
}

} // namespace
