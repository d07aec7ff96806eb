// The page-tree export: the text kinds over a small tree (exact bytes), hostile titles in
// each kind, hidden and team-deleted pages, the diagram's two arrangements, the tiled
// picture, and the atomic writes.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "PWirefold/Export/FormExportTree.h"
#include "mindmap/UWireDiagram.h"
#include "support/ProjectFixture.h"

using namespace FormExportTree;
using namespace UWireDiagram;

namespace {

// Main with A (A1, A2) and B, titles without outline numbers.
struct TSmallTree {
    // Gives the text and diagram tests a tree with two levels below the root, small enough to
    // write out its whole export by hand.
    TSmallTree()
    {
        Doc.MainModule()->SetTitle(QStringLiteral("Main"));
        A = Doc.AddPage(Doc.MainModule(), QStringLiteral("A"));
        A1 = Doc.AddPage(A, QStringLiteral("A1"));
        A2 = Doc.AddPage(A, QStringLiteral("A2"));
        B = Doc.AddPage(Doc.MainModule(), QStringLiteral("B"));
        // Outline numbers would be put before the titles, so they are switched off to keep the
        // expected texts exact.
        Doc.ProjectParam()->Params.FIsShowIndexTitle = false;
    }
    testsupport::TTestDocument Doc;
    TWireAbstractNode *A, *A1, *A2, *B;
};

// The last line gets a line break as well. The XML row below therefore adds its closing tag after
// the call, as that export ends without one.
QString Crlf(const QStringList& ALines) { return ALines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

TEST(ExportTreeText, EachKindOfTheSmallTree)
{
    TSmallTree t;
    // The CSV row shows the layout: one column per level, and a parent's cell stays empty when the
    // row above already named it. A2 gives ",,A2", and B, which has no children, is filled up to
    // three columns as ",B,".
    const struct {
        TExportKind Kind;
        QString Expected;
    } rows[] = {
        {TExportKind::etText, Crlf({"[Main]", "\tA", "\t\tA1", "\t\tA2", "\tB"})},
        {TExportKind::etMarkDown, Crlf({"## [Main]", "- A", "\t- A1", "\t- A2", "- B"})},
        {TExportKind::etCsv, Crlf({"[Main],A,A1", ",,A2", ",B,"})},
        {TExportKind::etXML, Crlf({"<?xml version=\"1.0\" ?>", "<Project Title=\"[Main]\">", "\t<Page Title=\"A\">",
                                   "\t\t<Page Title=\"A1\"/>", "\t\t<Page Title=\"A2\"/>", "\t</Page>",
                                   "\t<Page Title=\"B\"/>"}) +
                                 "</Project>"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(BuildTreeText(row.Kind, t.Doc.MainModule(), false), row.Expected) << int(row.Kind);

    // The HTML export is checked in pieces: its start, its title, its body and the lack of a final
    // line break. The root's title has no brackets here, unlike in the other kinds.
    const QString html = BuildTreeText(TExportKind::etHtml, t.Doc.MainModule(), false);
    EXPECT_TRUE(html.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\""));
    EXPECT_TRUE(html.contains("<title>Main</title>\r\n"));
    EXPECT_TRUE(html.contains("<body><p>Main\r\n<ul>\r\n\t<li>A\r\n\t\t<ul>\r\n\t\t<li>A1</li>\r\n\t\t<li>A2</li>\r\n"
                              "\t\t</ul>\r\n\t</li>\r\n\t<li>B</li>\r\n\r\n</ul>\r\n</body>\r\n</html>"))
        << html.toStdString();
    EXPECT_FALSE(html.endsWith("\r\n"));

    // Pictures have no text; a folder shows in brackets at any depth.
    EXPECT_TRUE(BuildTreeText(TExportKind::etMindMapImage, t.Doc.MainModule(), false).isEmpty());
    // The folder is placed below B, two levels down, so its line has two tabs and keeps the
    // brackets that the root also has.
    t.Doc.AddModule(t.B, QStringLiteral("Sub"));
    EXPECT_TRUE(BuildTreeText(TExportKind::etText, t.Doc.MainModule(), false).endsWith("\tB\r\n\t\t[Sub]\r\n"));
    // No root (nothing selected): every kind is empty.
    for (int k = 0; k < KExportKindCount; ++k)
        EXPECT_TRUE(BuildTreeText(TExportKind(k), nullptr, true).isEmpty());
}

TEST(ExportTreeText, HostileTitlesStayDataInEveryFormat)
{
    TSmallTree t;
    t.A->SetTitle(QStringLiteral("R&D <b>\"x\"</b>"));
    t.A1->SetTitle(QStringLiteral("a,b"));
    t.A2->SetTitle(QStringLiteral("say \"hi\""));
    // The second character lies outside the 16-bit range and takes two QChars, which tests that an
    // entity is made per code point and not per half.
    t.B->SetTitle(QStringLiteral("caf\u00e9 \U0001F600"));

    // XML: well-formed, and each title reads back as it was.
    const QByteArray xml = BuildTreeText(TExportKind::etXML, t.Doc.MainModule(), false).toUtf8();
    // A real parser reads the result back, which proves both that the escaping is well formed and
    // that it can be undone without loss.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
    const pugi::xml_node first = doc.child("Project").first_child();
    EXPECT_EQ(QString::fromUtf8(first.attribute("Title").value()), t.A->Title());
    EXPECT_EQ(QString::fromUtf8(first.first_child().attribute("Title").value()), "a,b");
    EXPECT_EQ(QString::fromUtf8(doc.child("Project").last_child().attribute("Title").value()), t.B->Title());

    // HTML: markup is text, non-ASCII characters are one entity per code point.
    const QString html = BuildTreeText(TExportKind::etHtml, t.Doc.MainModule(), false);
    EXPECT_TRUE(html.contains("<li>R&amp;D &lt;b&gt;&quot;x&quot;&lt;/b&gt;\r\n"));
    // The numbers are the decimal code points: U+00E9 is 233 and U+1F600 is 128512.
    EXPECT_TRUE(html.contains("<li>caf&#233; &#128512;</li>"));
    EXPECT_FALSE(html.contains("<b>"));

    // CSV: the comma between two quotes, a quote as four.
    const QString csv = BuildTreeText(TExportKind::etCsv, t.Doc.MainModule(), false);
    EXPECT_TRUE(csv.contains(",a\",\"b\r\n"));
    EXPECT_TRUE(csv.contains(",,say \"\"\"\"hi\"\"\"\"\r\n"));
}

TEST(ExportTreeText, HtmlCutKeepsWholeEntities)
{
    // Max counts characters of the encoded text. One "&#233;" takes 6, so a second would make 12
    // and is dropped at a limit of 8, while "ab" plus one entity fits exactly. In "a&b" the entity
    // needs 5 more than the limit of 3 allows, and the cut ends there: the b is not added,
    // although it would fit.
    const struct {
        QString Title;
        int Max;
        QString Expected;
    } rows[] = {
        {QStringLiteral("\u00e9\u00e9"), 8, QStringLiteral("&#233;")},         // the second entity would not fit
        {QStringLiteral("ab\u00e9"), 8, QStringLiteral("ab&#233;")},
        {QStringLiteral("\U0001F600"), 255, QStringLiteral("&#128512;")},       // one code point, not two halves
        {QStringLiteral("a&b"), 3, QStringLiteral("a")},
        {QString(300, QLatin1Char('x')), 255, QString(255, QLatin1Char('x'))},
    };
    for (const auto& row : rows)
        EXPECT_EQ(EncodeHtmlTitle(row.Title, row.Max), row.Expected) << row.Title.toStdString();
}

TEST(ExportTreeText, HiddenAndTeamDeletedPagesAreLeftOutWithTheirBranches)
{
    TSmallTree t;
    // A1 and A2 stay shown themselves; they disappear because the branch is dropped at A.
    t.A->SetIsShowNode(false);
    EXPECT_EQ(BuildTreeText(TExportKind::etText, t.Doc.MainModule(), false), Crlf({"[Main]", "\tB"}));
    EXPECT_EQ(BuildTreeText(TExportKind::etText, t.Doc.MainModule(), true),
              Crlf({"[Main]", "\tA", "\t\tA1", "\t\tA2", "\tB"}));
    // A hidden root exports nothing unless hidden pages are wanted.
    EXPECT_TRUE(BuildTreeText(TExportKind::etMarkDown, t.A, false).isEmpty());
    // The tabs follow a page's level in the project and not its depth below the exported root: A1
    // has one tab here, just as it has when Main is the root.
    EXPECT_EQ(BuildTreeText(TExportKind::etMarkDown, t.A, true), Crlf({"## A", "\t- A1", "\t- A2"}));

    t.A->SetIsShowNode(true);
    // The deletion is tested in a team project, so the type is set first. Asking for hidden pages
    // does not bring a deleted page back.
    t.Doc.ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
    t.A2->SetIsDeleted(true);
    EXPECT_EQ(BuildTreeText(TExportKind::etText, t.Doc.MainModule(), true), Crlf({"[Main]", "\tA", "\t\tA1", "\tB"}));
    TDiagramWorker worker;
    worker.SetEntryPage(t.Doc.MainModule());
    worker.BuildFromProject(true, false);
    // The four nodes are Main, A, A1 and B, so the diagram leaves out the same page as the text.
    EXPECT_EQ(worker.AllNodes().size(), 4u);
}

TEST(ExportTreeText, OutlineNumbersPrefixTheTitles)
{
    TSmallTree t;
    t.Doc.ProjectParam()->Params.FIsShowIndexTitle = true;
    // The numbers are set after the option is switched on, and parents come before their children
    // in this list.
    for (TWireAbstractNode* n : {t.A, t.A1, t.A2, t.B})
        n->SetTitleIndex();
    const QString text = BuildTreeText(TExportKind::etText, t.Doc.MainModule(), false);
    EXPECT_TRUE(text.contains("\t\t" + t.A1->TitleWithIndex() + "\r\n"));
    // If the title with its number were the same as the plain title, the check above would prove
    // nothing about numbering.
    EXPECT_NE(t.A1->TitleWithIndex(), t.A1->Title());
}

// ---- the diagram ---------------------------------------------------------------------------

TEST(PageTreeDiagram, GapsFollowTheModeAndThePageCount)
{
    // Sixty pages and the root make 61, which falls between the limits of 50 and 200 for the mind
    // map and of 50 and 100 for the tree view.
    testsupport::TTestDocument doc;
    doc.MainModule()->SetTitle(QStringLiteral("Main"));
    for (int i = 0; i < 60; ++i)
        doc.AddPage(doc.MainModule(), QStringLiteral("P%1").arg(i));
    TDiagramWorker worker;
    worker.SetInnerPadding(4);
    worker.SetEntryPage(doc.MainModule());
    worker.BuildFromProject(false, false);
    ASSERT_TRUE(worker.RootNode());
    EXPECT_EQ(worker.AllPageCount(), 61);
    const auto& items = worker.RootNode()->Items();
    ASSERT_EQ(items.size(), 60u);
    // The gap is measured from the bottom of one node to the top of the next, and for 61 pages in
    // a mind map it is 10.
    EXPECT_DOUBLE_EQ(items[1]->Y() - items[0]->Bounds().bottom(), 10);
    // The children start 2 x 52 = 104 to the right of the root's right edge.
    EXPECT_DOUBLE_EQ(items[0]->X(), worker.RootNode()->Bounds().right() + 2 * 52);

    worker.SetMode(TDiagramMode::dmTreeView);
    // The mode alone does not change the drawing.
    EXPECT_DOUBLE_EQ(items[1]->Y() - items[0]->Bounds().bottom(), 10);
    // A new mode takes effect with the next build. The build makes the diagram anew, so the
    // children are fetched again as rows and items is not used after this point.
    worker.BuildFromProject(false, false);
    const auto& rows = worker.RootNode()->Items();
    EXPECT_DOUBLE_EQ(rows[1]->Y() - rows[0]->Bounds().bottom(), 6);
    EXPECT_DOUBLE_EQ(rows[0]->Height(), 18);
    EXPECT_DOUBLE_EQ(worker.RootNode()->Height(), 30);

    // The counts sit on both sides of the limits: 50 pages still get the wider gap and 51 the
    // narrower, and likewise for 200 and 201 and, in the tree view, 100 and 101.
    const struct {
        TDiagramMode Mode;
        int Count;
        float Gap;
    } gaps[] = {{TDiagramMode::dmMindMap, 50, 12},  {TDiagramMode::dmMindMap, 51, 10},  {TDiagramMode::dmMindMap, 200, 8},
                {TDiagramMode::dmMindMap, 201, 6},  {TDiagramMode::dmTreeView, 50, 8},  {TDiagramMode::dmTreeView, 100, 6},
                {TDiagramMode::dmTreeView, 101, 4}, {TDiagramMode::dmTreeView, 500, 2}};
    for (const auto& g : gaps)
        EXPECT_EQ(TDiagramWorker::GetNodeVertGap(g.Mode, g.Count), g.Gap) << g.Count;
}

TEST(PageTreeDiagram, TreeViewIndentsByLevelAndMindMapShapesByDepth)
{
    testsupport::TTestDocument doc;
    TWireAbstractNode* parent = doc.MainModule();
    std::vector<TWireAbstractNode*> chain;
    // Each new page becomes the parent of the next one, giving a single chain from the root down
    // to L5.
    for (int i = 0; i < 5; ++i)
        chain.push_back(parent = doc.AddPage(parent, QStringLiteral("L%1").arg(i + 1)));
    TDiagramWorker worker;
    worker.SetMode(TDiagramMode::dmTreeView);
    worker.SetEntryPage(doc.MainModule());
    worker.BuildFromProject(false, false);
    // As every node has at most one child, a node's index in this list is also its depth.
    const std::vector<TNode*> nodes = worker.AllNodes();
    ASSERT_EQ(nodes.size(), 6u);
    // The indent depends on the parent's level: 58 while that is below 3, and 38 further down, so
    // deep trees grow more slowly in width.
    for (size_t i = 1; i < nodes.size(); ++i)
        EXPECT_DOUBLE_EQ(nodes[i]->X() - nodes[i - 1]->X(), nodes[i - 1]->Level() < 3 ? 58 : 38) << i;

    worker.SetMode(TDiagramMode::dmMindMap);
    worker.BuildFromProject(false, false);
    const std::vector<TNode*> map = worker.AllNodes();
    EXPECT_EQ(map[2]->ShapeKind(), TNodeShapeKind::skRoundRectangle);
    EXPECT_EQ(map[3]->ShapeKind(), TNodeShapeKind::skBottomLine);
    // Heights by depth: the root 40, then 28 and 20, and 16 for every deeper level.
    const float heights[] = {40, 28, 20, 16, 16, 16};
    for (size_t i = 0; i < map.size(); ++i)
        EXPECT_DOUBLE_EQ(map[i]->Height(), heights[i]);
    // A single child sits on its parent's middle (or bottom line).
    EXPECT_DOUBLE_EQ(map[1]->Bounds().center().y(), map[0]->Bounds().center().y());
    // Nodes drawn as a bottom line are aligned by that line, where the rounded ones above are
    // aligned by their centres.
    EXPECT_DOUBLE_EQ(map[4]->Bounds().bottom(), map[3]->Bounds().bottom());

    // Black theme: grey-to-dark-grey nodes with white titles.
    worker.SetTheme(TWorkerTheme::wtBlack);
    // The list was taken before the theme changed, so these nodes are restyled in place; unlike
    // the mode, the theme needs no new build.
    for (TNode* n : map) {
        EXPECT_EQ(n->Style().Color, 0xFF999999u);
        EXPECT_EQ(n->Style().Color1, 0xFF444444u);
        EXPECT_EQ(n->Style().FontColor, 0xFFFFFFFFu);
    }

    // A hidden entry node gives an empty diagram unless hidden nodes are wanted.
    chain[0]->SetIsShowNode(false);
    worker.SetEntryPage(chain[0]);
    worker.BuildFromProject(false, false);
    EXPECT_EQ(worker.RootNode(), nullptr);
    worker.BuildFromProject(false, true);
    // The entry node is L1, so the five nodes are L1 to L5, and the project's root is not among
    // them.
    EXPECT_EQ(worker.AllNodes().size(), 5u);
}

TEST(PageTreeDiagram, KeysWalkAndAddNodesEvenReadOnly)
{
    TSmallTree t;
    TDiagramWorker worker;
    worker.SetReadonly(true);
    worker.SetEntryPage(t.Doc.MainModule());
    worker.BuildFromProject(false, false);
    // Moving by key starts from the selected node, so the root is selected first. The first step
    // then goes to its first child, A.
    worker.SetSel(worker.RootNode());
    worker.SelChildNode();
    ASSERT_TRUE(worker.SelNode());
    EXPECT_EQ(worker.SelNode()->Title(), "A");
    worker.SelBilingNextNode();
    EXPECT_EQ(worker.SelNode()->Title(), "B");
    worker.NewSiblingNode();
    // The new node takes over the selection, which is how the test can read its title.
    EXPECT_EQ(worker.SelNode()->Title(), "New Node");
    // The diagram now shows A, B and the new node, while the project's main module still has two
    // children.
    EXPECT_EQ(worker.RootNode()->Items().size(), 3u);
    // The project is never changed.
    EXPECT_EQ(t.Doc.MainModule()->NodeItems().size(), 2);
}

// ---- pictures and files --------------------------------------------------------------------

TEST(ExportTreePicture, TilesCoverThePictureAndPaintTheSamePixels)
{
    // A width of 9,000 is cut into 4,000, 4,000 and 1,000, and a height of 5,000 into 4,000 and
    // 1,000. That makes 3 x 2 = 6 tiles, listed row by row, so index 2 ends the first row and
    // index 5 is the bottom right corner.
    const QList<QRect> tiles = PictureTiles(QSize(9000, 5000), 4000);
    ASSERT_EQ(tiles.size(), 6);
    EXPECT_EQ(tiles[2], QRect(8000, 0, 1000, 4000));
    EXPECT_EQ(tiles[5], QRect(8000, 4000, 1000, 1000));

    TSmallTree t;
    TDiagramWorker worker;
    worker.SetInnerPadding(4);
    worker.SetEntryPage(t.Doc.MainModule());
    worker.BuildFromProject(false, false);
    QTemporaryDir dir;
    QString error;
    const QString whole = dir.filePath("whole.png"), tiled = dir.filePath("tiled.png");
    ASSERT_TRUE(SaveDiagramPicture(worker.DiagramContent(), whole, error)) << error.toStdString();
    // Tiles of 37 pixels put many seams through nodes, lines and titles, so a shift or a gap at a
    // seam would show in the comparison below.
    ASSERT_TRUE(SaveDiagramPicture(worker.DiagramContent(), tiled, error, 37)) << error.toStdString();
    const QImage a(whole), b(tiled);
    EXPECT_EQ(a.size(), worker.DiagramContent()->size());
    EXPECT_EQ(a.convertToFormat(QImage::Format_ARGB32), b.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(a.pixel(1, 1), 0xFFFFFFFFu);
    // A node's outline colour is in the picture.
    const TNode* root = worker.RootNode();
    // The pixel lies just above the middle of the root's bottom edge, on its outline. The mask
    // drops the alpha channel and leaves the colour.
    EXPECT_EQ(a.pixel(int(root->Bounds().center().x()), int(root->Bounds().bottom()) - 1) & 0xFFFFFF, 0x2979D3u);

    // Without background the fill is transparent.
    worker.DiagramContent()->SetFill(0x00FFFFFF);
    ASSERT_TRUE(SaveDiagramPicture(worker.DiagramContent(), whole, error));
    EXPECT_EQ(qAlpha(QImage(whole).pixel(1, 1)), 0);
    QDir().mkpath(QStringLiteral(WIREFOLD_BINARY_DIR "/test-artefacts"));
    // This copy outlives the temporary folder so that the picture can be looked at. Its result is
    // not checked and cannot fail the test.
    QFile::copy(tiled, QStringLiteral(WIREFOLD_BINARY_DIR "/test-artefacts/page-tree-mindmap.png"));
}

TEST(ExportTreeFiles, TextIsUtf8WithBomAndCrLfAndReplacesAtomically)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("tree.txt");
    QString error;
    ASSERT_TRUE(SaveTreeText(QStringLiteral("a\r\n\u00e9\r\nlast"), file, error));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark, and a line break is added after "last",
    // which had none. The literal is split after the mark because "a" is a hex digit and would
    // otherwise be read as part of the escape before it.
    EXPECT_EQ(in.readAll(), QByteArray("\xEF\xBB\xBF" "a\r\n\xC3\xA9\r\nlast\r\n"));
    in.close();

    // A failed write leaves no file and says why.
    const QString missing = dir.filePath("no/such/folder/tree.txt");
    EXPECT_FALSE(SaveTreeText("x", missing, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    // A target that is a folder is refused and left as it was.
    QDir().mkpath(dir.filePath("taken.txt"));
    // The message of the failed write above is cleared, or the next check on it would pass without
    // a new message.
    error.clear();
    EXPECT_FALSE(SaveTreeText("x", dir.filePath("taken.txt"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.txt")).isDir());
    // No temporary file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tree.txt"});
}

} // namespace
