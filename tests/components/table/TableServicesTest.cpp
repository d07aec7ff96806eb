// The property service applying properties by the selection, the table styles, the table
// text, the edit counter after a read and the rows' interactions and links.
#include "TableTestSupport.h"

#include "Tavren/USysUtils.h"
#include "components/table/UTableServices.h"

using namespace tabletest;
namespace n = tablenames;

namespace tableservices {

// The fields are set by the test and not derived from one another, so a test that sets All must
// also fill Rows, Cols and Cells itself.
class FakeSelection : public ITableSelection {
public:
    bool All = false;
    std::vector<int> Rows, Cols;
    TCellList Cells;
    bool IsSelectedAll() const override { return All; }
    std::vector<int> SelectedRowIndexes() const override { return Rows; }
    std::vector<int> SelectedColIndexes() const override { return Cols; }
    TCellList SelectedCells() const override { return Cells; }
};

} // namespace tableservices
using tableservices::FakeSelection;

// The service and the commands refer to each other through raw pointers. Members are destroyed in
// reverse order of declaration, so commands goes first, then props, and the selection and view
// they were given outlive both. Keep that order when adding members.
class TableServices : public TableTest {
protected:
    void SetUp() override
    {
        // The component model has to be started before the property service, which holds the table
        // model, is built.
        TableTest::SetUp();
        props = std::make_unique<TPropertyService>();
        commands = std::make_unique<TCommandService>(props.get(), &view);
        // This can't go into the service's constructor: the command service needs the property
        // service first, so the pair is closed here.
        props->SetService(&selection, commands.get());
    }
    TDataDaoFacade& Model() const { return props->Facade(); }
    TCellWrapper* Cell(int r, int c) const { return Model().GetCell(r, c); }
    RecordingTable view;
    FakeSelection selection;
    std::unique_ptr<TPropertyService> props;
    std::unique_ptr<TCommandService> commands;
};

TEST_F(TableServices, ApplyingWithEverythingSelectedSetsEveryLayer)
{
    selection.All = true;
    selection.Rows = {0, 1, 2};
    selection.Cols = {0, 1, 2};
    // The cells are taken from the model itself, so the loop below checks the same objects that
    // the service changes.
    Model().GetTableCells(selection.Cells);
    props->AplayVariantProperty(n::TextColor, quint32(0xFF123456));
    EXPECT_TRUE(Model().GetTableData().IsPropertyEnable(n::TextColor));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Model().GetRowData(i)->IsPropertyEnable(n::TextColor));
        EXPECT_TRUE(Model().GetColData(i)->IsPropertyEnable(n::TextColor));
    }
    for (TCellWrapper* cell : selection.Cells) {
        EXPECT_TRUE(cell->IsPropertyEnable(n::TextColor));
        EXPECT_EQ(cell->TextColor(), 0xFF123456u);
    }
    // One report more than the three runs give on their own: 4 with All set, 3 for the empty
    // selection below.
    EXPECT_EQ(view.Calls.count(QStringLiteral("PropertyChanged:TextColor")), 4);
    // The call takes a number as well as returning it, so asking a second time here would give 5.
    EXPECT_EQ(props->GetTopCellEditIndex(), 4); // three numbers taken

    // Nothing selected: no layer changes, yet the three runs report.
    view.Calls.clear();
    // Assigned in place because the service holds the address of this object. The fresh value
    // clears All and the three lists together.
    selection = FakeSelection();
    props->AplayVariantProperty(n::TextSize, 30);
    EXPECT_EQ(Cell(0, 0)->FontSize(), 12);
    EXPECT_EQ(view.Calls.count(QStringLiteral("PropertyChanged:TextSize")), 3);
    // With no cells to ask, the answer is still 12, the size that the empty selection failed to
    // change to 30.
    EXPECT_EQ(props->CheckVariantProperty({}, n::TextSize).toInt(), 12);
    EXPECT_EQ(props->CheckVariantProperty({Cell(0, 0), Cell(1, 1)}, n::TextColor).toUInt(), 0xFF123456u);

    // This overload names its cell, so it works although the selection is empty at this point.
    props->AplayVariantProperty(Cell(2, 2), n::Text, QStringLiteral("typed"));
    EXPECT_EQ(Cell(2, 2)->Text(), QStringLiteral("typed"));
}

// The styles run one after another on the same table. Two fill styles must leave the border set
// here alone, and the line style must then replace it while leaving a fill alone.
TEST_F(TableServices, TableStylesResetFillsOrBorders)
{
    Cell(0, 1)->SetVariantProperty(n::CellFillColor, quint32(0xFFFF0000));
    // The flag is set along with the value so that the cell has a fill of its own for the style to
    // reset.
    Cell(0, 1)->SetFlag(TTableFlag::BackColor, true);
    Cell(2, 0)->SetVariantProperty(n::CellFillColor, quint32(0xFF00FF00));
    Cell(2, 0)->SetFlag(TTableFlag::BackColor, true);
    Cell(1, 1)->SetVariantProperty(n::CellLineColor, quint32(0xFF0000FF));
    Cell(1, 1)->SetFlag(TTableFlag::BorderColor, true);

    props->AplayTableProperty(QStringLiteral("TableStyle"), int(TTableStyle::tsTitle));
    EXPECT_EQ(props->GetTableProperty(QStringLiteral("TableStyle")).toInt(), int(TTableStyle::tsTitle));
    // The first row takes the title fill in place of the cell's own 0xFFFF0000, and the last row
    // below goes from 0xFF00FF00 to white.
    EXPECT_EQ(Cell(0, 1)->BackColor(), 0xFF999999u);
    EXPECT_EQ(Cell(2, 0)->BackColor(), 0xFFFFFFFFu);
    EXPECT_EQ(Cell(1, 1)->BorderColor(), 0xFF0000FFu); // borders untouched

    props->AplayTableProperty(QStringLiteral("TableStyle"), int(TTableStyle::tsInterlace));
    // Row 0 had the title fill a moment ago, so white here also shows that a style replaces the
    // one before it. Rows 0 and 2 get white, row 1 the grey.
    EXPECT_EQ(Cell(0, 0)->BackColor(), 0xFFFFFFFFu);
    EXPECT_EQ(Cell(1, 0)->BackColor(), 0xFFEEEEEEu);
    EXPECT_EQ(Cell(2, 0)->BackColor(), 0xFFFFFFFFu);

    // The earlier fills were reset by the two styles, so a new one is needed to show that the line
    // style leaves fills alone.
    Cell(2, 2)->SetVariantProperty(n::CellFillColor, quint32(0xFF00FF00));
    Cell(2, 2)->SetFlag(TTableFlag::BackColor, true);
    props->AplayTableProperty(QStringLiteral("TableStyle"), int(TTableStyle::tsHiddenRowLine));
    EXPECT_EQ(Cell(1, 1)->BorderColor(), 0xFFC5C5C5u);
    EXPECT_TRUE(Cell(1, 1)->BorderVisible());
    EXPECT_EQ(Cell(1, 1)->BorderLineWidth(), 1.0f);
    EXPECT_EQ(Cell(2, 2)->BackColor(), 0xFF00FF00u); // fills untouched
    // Three styles have been applied by now and none of them reported to the view, unlike the
    // properties applied through the selection.
    EXPECT_TRUE(view.Calls.isEmpty());
    EXPECT_TRUE(props->GetTableProperty(QStringLiteral("IsShow")).toBool());
    // A name without a value gives back the default passed in, here 5.
    EXPECT_EQ(props->GetTableProperty(QStringLiteral("Other"), 5).toInt(), 5);
}

TEST_F(TableServices, TableTextSpreadsRowByRow)
{
    Model().LoadContent(TableXml({30, 30}, {100, 100, 100}, {}));
    // The cases share one table and build on each other, so their order matters. Fields go left to
    // right, then down: four fields fill the first row and (1,0). An empty text changes nothing,
    // "x" replaces just the first position and keeps the rest, and of eight fields the last two
    // find no position in a 2 by 3 table.
    const struct {
        const char* Text;
        const char* Texts;
    } cases[] = {
        {"a\tb\tc\td", "a,b,c|d,,"},
        {"", "a,b,c|d,,"},
        {"x", "x,b,c|d,,"},
        {"1\t2\t3\t4\t5\t6\t7\t8", "1,2,3|4,5,6"},
    };
    for (const auto& c : cases) {
        props->AplayTableProperty(n::Text, QString::fromUtf8(c.Text));
        EXPECT_EQ(Texts(Model()), QLatin1String(c.Texts)) << c.Text;
    }
    // A merged cell ends with the field of its last position.
    ASSERT_TRUE(Model().MatrixCellsMap().ComboCell({0, 0, 1, 1}, false));
    // The five fields go to (0,0), (0,1), (0,2), (1,0) and (1,1). The merged cell covers four of
    // these and receives p, q, s and t in turn, so t stays.
    props->AplayTableProperty(n::Text, QStringLiteral("p\tq\tr\ts\tt"));
    EXPECT_EQ(Cell(0, 0)->Text(), QStringLiteral("t"));
}

TEST_F(TableServices, ReadingRaisesTheEditCounterPastStoredNumbers)
{
    pugi::xml_document doc;
    LoadXmlFromText(doc, QStringLiteral("<c><cells><cell><editIndex>41</editIndex></cell></cells>"
                                        "<rows><row/></rows><cols><col/></cols></c>"));
    props->ReadFromXML(doc.child("c"));
    EXPECT_EQ(props->GetTopCellEditIndex(), 42);
    // Takes the numbers 43 to 102, which puts the counter well past the stored 41.
    for (int i = 0; i < 60; ++i)
        props->GetTopCellEditIndex();
    // Reading 41 again must not pull the counter back, or numbers already given out would come up
    // twice. The next one is 103.
    props->ReadFromXML(doc.child("c"));
    EXPECT_EQ(props->GetTopCellEditIndex(), 103);

    pugi::xml_document out;
    props->SaveToXML(out.append_child("c"));
    EXPECT_TRUE(out.child("c").child("cells").child("cell").child("editIndex"));
}

TEST_F(TableServices, RowsKeepTheirInteractionsAndLinksThroughInserts)
{
    std::vector<std::unique_ptr<TInteractiveEntry>> entries;
    std::vector<std::unique_ptr<TWireLink>> links;
    // New entries and links go to the end of the lists, whatever row they are meant for. Putting
    // them into row order is left to UpdateInteractiveLinks.
    const auto grow = [&](size_t ACount) {
        while (entries.size() < ACount) {
            entries.push_back(std::make_unique<TInteractiveEntry>());
            entries.back()->FTitle = QStringLiteral("e%1").arg(entries.size() - 1);
            links.push_back(std::make_unique<TWireLink>());
        }
    };
    grow(3);
    props->UpdateInteractiveLinks(entries, links);
    // Plain pointers are kept because the update moves the owners around in the lists, while the
    // objects stay at their addresses.
    const TInteractiveEntry* e0 = entries[0].get();
    const TInteractiveEntry* e1 = entries[1].get();
    const TInteractiveEntry* e2 = entries[2].get();
    const TWireLink* l1 = links[1].get();
    EXPECT_EQ(Model().GetRowData(1)->Interactive(), e1);

    TInsertRowCommand& insert = commands->InsertRowCommand();
    // One row goes in before row 1, so the old rows 1 and 2 become rows 2 and 3.
    insert.MultiIndexList = {1};
    insert.InsertMode = TTableInsertMode::timPrepend;
    insert.InsertNum = 1;
    ASSERT_TRUE(insert.Execute());
    grow(4);
    const TInteractiveEntry* fresh = entries[3].get();
    // Rows 0, 2 and 3 still know e0, e1 and e2, and the new row 1 knows none. The entry left over
    // at the end of the list goes to it, which turns e0, e1, e2, fresh into e0, fresh, e1, e2.
    props->UpdateInteractiveLinks(entries, links);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].get(), e0);
    EXPECT_EQ(entries[1].get(), fresh);
    EXPECT_EQ(entries[2].get(), e1);
    EXPECT_EQ(entries[3].get(), e2);
    EXPECT_EQ(links[2].get(), l1);
    EXPECT_EQ(Model().GetRowData(2)->Link(), l1);

    TDeleteRowCommand& del = commands->DeleteRowCommand();
    del.MultiIndexList = {0};
    ASSERT_TRUE(del.Execute());
    // Four entries now meet three rows: the list shrinks to three, and e1 and e2 move up one place
    // with their rows.
    props->UpdateInteractiveLinks(entries, links);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].get(), e1);
    EXPECT_EQ(entries[2].get(), e2);

    // Too few entries for the rows: nothing is taken from outside the lists.
    insert.Execute();
    // The insert adds a row but grow is not called, so there are more rows than entries. The lists
    // must keep their length.
    props->UpdateInteractiveLinks(entries, links);
    EXPECT_EQ(entries.size(), 3u);
}
