// Component sheets on the clipboard: their exact text, cascading pastes, placement in the
// work space, and sheets from outside that are refused without changing the page.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "CanvasTestSupport.h"
#include "support/PageDom.h"
#include "editor/canvas/UComSheetPacker.h"

namespace {

// A page of 800 x 600 with label a at (100, 100) and label b at (300, 100). The expected places
// and counts in the tests start from these two.
struct ClipboardFixture : ::testing::Test {
    TCanvasFixture C;
    TWirePage* Page = nullptr;
    TWireGroup* Root() { return C.Worker->RootGroup(); }
    void SetUp() override
    {
        Page = C.AddPage(Ctl("a", "Label", 100, 100, 80, 40, 0) + Ctl("b", "Label", 300, 100, 60, 30, 1), 800, 600);
        ASSERT_TRUE(C.Worker->LoadPage(Page, false, false));
        // The clipboard outlives a test, so a sheet left by an earlier one could otherwise be
        // pasted here.
        QGuiApplication::clipboard()->clear();
    }
    void SelectOne(const QString& AID) { Root()->SelOneItem(Root()->GetComByID(AID, false)); }
    QPointF PastedTopLeft(QString& AMessage)
    {
        QList<TWireComponent*> made;
        AMessage = C.Worker->PasteComFromClipboard(made, true, QPointF(), false);
        // A paste that made nothing gives (-1, -1), which no test expects as a place. Otherwise
        // the first component made stands for the whole paste.
        return made.isEmpty() ? QPointF(-1, -1) : made.first()->pos();
    }
};

// Writes a sheet by hand. The default page id differs from the loaded page's, so a paste treats
// the sheet as coming from another page. The controls are joined on rather than passed through
// arg, so percent signs in them stay as they are.
QString Sheet(const QString& AControls, const QString& APageID = QStringLiteral("elsewhere"))
{
    return QStringLiteral("<%1 version=\"5.3\" minAllowVersion=\"5.3\" platform=\"WtWeb\" pageID=\"%2\" projectID=\"p\">\r\n")
               .arg(QLatin1String(kClipboardSheetTag), APageID)
        + AControls + QStringLiteral("</%1>").arg(QLatin1String(kClipboardSheetTag));
}

TEST_F(ClipboardFixture, TheSheetIsWrittenExactly)
{
    SelectOne("a");
    ASSERT_TRUE(C.Worker->CopyComToClipboard());
    const QString text = QGuiApplication::clipboard()->text();
    // The expected head stops at the opening quote of the project id, whose value comes from the
    // fixture project and is not fixed here.
    const QString head = QStringLiteral("<%1 version=\"5.3\" minAllowVersion=\"5.3\" platform=\"WtWeb\" pageID=\"%2\" projectID=\"")
                             .arg(QLatin1String(kClipboardSheetTag), Page->ID());
    EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\">\r\n<control")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</%1>").arg(QLatin1String(kClipboardSheetTag))));
    EXPECT_EQ(C.Worker->CurrentSourceStyleCom(), Root()->GetComByID("a", false));
    Root()->SelNone(true);
    EXPECT_FALSE(C.Worker->CopyComToClipboard()) << "nothing selected copies nothing";
    // A copy that fails must leave the earlier sheet on the clipboard, not empty it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

// The label copied stands at (100, 100), and a sheet from the same page is offset from its first
// paste on: 106, then 112, then 118. This keeps a paste from hiding its source.
TEST_F(ClipboardFixture, PastesOnTheSamePageCascadeBySix)
{
    SelectOne("a");
    ASSERT_TRUE(C.Worker->CopyComToClipboard());
    QString message;
    EXPECT_EQ(PastedTopLeft(message), QPointF(106, 106));
    EXPECT_EQ(PastedTopLeft(message), QPointF(112, 112));
    EXPECT_EQ(PastedTopLeft(message), QPointF(118, 118));
    EXPECT_EQ(message, QString());
    // The two labels of the page and three pastes.
    EXPECT_EQ(Root()->Count(), 5);
    EXPECT_EQ(Root()->SelItems().size(), 1) << "the pasted components are the selection";
    SelectOne("a");
    ASSERT_TRUE(C.Worker->CopyComToClipboard());
    // The cascade counts pastes since the last copy, not what stands on the page: 106 comes back
    // although an earlier paste is already there.
    EXPECT_EQ(PastedTopLeft(message), QPointF(106, 106)) << "a new copy starts again";
}

TEST_F(ClipboardFixture, AnotherPageKeepsThePlaceFirstThenCascades)
{
    // Setting the text directly, without a copy, makes the sheet one from another page. Nothing
    // there can be covered, so the first paste has no offset and the second adds 6: (20, 30), then
    // (26, 36).
    QGuiApplication::clipboard()->setText(Sheet(Ctl("x", "Label", 20, 30, 50, 20, 0)));
    QString message;
    EXPECT_EQ(PastedTopLeft(message), QPointF(20, 30));
    EXPECT_EQ(PastedTopLeft(message), QPointF(26, 36));
    EXPECT_EQ(PastedTopLeft(message), QPointF(32, 42));
    EXPECT_NE(Root()->Items().last()->ID(), "x") << "pasted components get fresh identifiers";
}

TEST_F(ClipboardFixture, OutsideSheetsAreRefusedWithAMessageAndChangeNothing)
{
    const QString before = PageDom(C.Worker);
    QString many;
    // Small controls at one place, so that their number is what makes this sheet unusual. The row
    // shows that 50,000 are refused, not where the limit lies.
    for (int i = 0; i < 50000; ++i)
        many += QStringLiteral("<control controlID=\"m%1\" controlTypeID=\"Label\" x=\"0\" y=\"0\" w=\"5\" h=\"5\"/>").arg(i);
    struct Row {
        const char* Name;
        QString Text;
        bool Message;
    };
    // Message tells whether the user hears of the refusal. Text that is no sheet and a sheet with
    // nothing in it are passed over silently; a sheet that is broken, too large or of an unknown
    // kind gives a message.
    const std::vector<Row> rows = {
        {"plain text is no sheet", QStringLiteral("just some words"), false},
        {"a broken sheet", QStringLiteral("<%1><control x=").arg(QLatin1String(kClipboardSheetTag)), true},
        {"50,000 components", Sheet(many), true},
        {"an unknown kind", Sheet(Ctl("u", "NoSuchKind", 0, 0, 10, 10, 0)), true},
        {"a sheet without components", Sheet(QString()), false},
    };
    // The rows share one page and one earlier state, which works because each must leave the page
    // as it was.
    for (const Row& r : rows) {
        QGuiApplication::clipboard()->setText(r.Text);
        QList<TWireComponent*> made;
        const QString message = C.Worker->PasteComFromClipboard(made, true, QPointF(), false);
        // Compares whether there is a message, not its wording.
        EXPECT_EQ(!message.isEmpty(), r.Message) << r.Name << ": " << message.toStdString();
        EXPECT_TRUE(made.isEmpty()) << r.Name;
        EXPECT_EQ(DomDifference(before, PageDom(C.Worker)), QString()) << r.Name;
    }
}

// The helper takes sheet text and returns it with new positions, so the placement is read from the
// returned text and nothing is pasted.
TEST_F(ClipboardFixture, PlacementKeepsSheetsInsideTheArea)
{
    const QRectF area = C.Worker->GetComsAvailablePositionArea();
    // Outside the visible part: brought into view, then kept inside the area.
    QString out = TCopyHelper::DoAdjustComsXMLDataToWorkSpace(Sheet(Ctl("x", "Label", 5000, 5000, 50, 20, 0)),
                                                              C.Worker, false, QPoint(0, 0));
    QRectF r = TCopyHelper::SourceComBounds(out);
    EXPECT_TRUE(area.contains(r)) << r.x() << "," << r.y();
    // Given a point, the sheet's top-left lands there.
    out = TCopyHelper::DoAdjustComsXMLDataToWorkSpace(
        Sheet(Ctl("x", "Label", 40, 40, 50, 20, 0) + Ctl("y", "Label", 100, 60, 50, 20, 1)), C.Worker, true, QPoint(200, 150));
    // The two labels together start at (40, 40), the least x and the least y, so the sheet has to
    // shift by 160 across and 110 down.
    EXPECT_EQ(TCopyHelper::SourceComBounds(out).topLeft(), QPointF(200, 150));
    // Wider than the area: every component is placed on its own inside it.
    out = TCopyHelper::DoAdjustComsXMLDataToWorkSpace(
        Sheet(Ctl("x", "Label", 0, 0, 50, 20, 0) + Ctl("y", "Label", 9000, 0, 50, 20, 1)), C.Worker, false, QPoint(0, 0));
    // The labels span 0 to 9050 across, so no common shift could bring both inside.
    r = TCopyHelper::SourceComBounds(out);
    EXPECT_LE(r.right(), area.right());
    // Empty text is the answer when there is nothing to place.
    EXPECT_EQ(TCopyHelper::DoAdjustComsXMLDataToWorkSpace(Sheet(QString()), C.Worker, false, QPoint()), QString());
    EXPECT_EQ(TCopyHelper::DoAdjustComsXMLDataToWorkSpace(Sheet(R"(<control x="a"/>)"), C.Worker, false, QPoint()),
              QString())
        << "unreadable positions paste nothing";
}

} // namespace
