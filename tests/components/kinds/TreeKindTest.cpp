// The tree: lines read as nodes, stored keys, rows drawn and their hot areas, the page
// painted on a worker thread, and folders opened, closed and ticked by real presses in
// the preview.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireTree.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
using TNodeType = TWireTreeEx::TNodeType;
using TNodeIcon = TWireTreeEx::TNodeIcon;

class TreeKindFixture : public KindPageFixture<TWirePlatform::WtWeb> {
protected:
    TWireTreeEx* AddTree(KindPageLayer* APage = nullptr) { return Make<TWireTreeEx>("Tree", APage); }
    static QStringList Texts(const TWireTreeEx* ATree)
    {
        QStringList t;
        for (const auto& n : ATree->Nodes())
            t << QString::number(n.Hierarchy) + QLatin1Char(':') + n.NodeText;
        return t;
    }
    static QList<bool> Shown(const TWireTreeEx* ATree)
    {
        QList<bool> v;
        for (const auto& n : ATree->Nodes())
            v << n.NodeVisiblestate;
        return v;
    }
    static QList<TCheckBoxCheckeState> Ticks(const TWireTreeEx* ATree)
    {
        QList<TCheckBoxCheckeState> v;
        for (const auto& n : ATree->Nodes())
            v << n.CheckBoxCheckeState;
        return v;
    }
};

// The centre pixel of row ARow's expand box for a node of level ALevel in a bordered tree
// with rows of 32 and square boxes (9 x 9 at 11 + 20 x level, 13 + 32 x row).
QPoint BoxCentre(int ARow, int ALevel)
{
    return QPoint(15 + 20 * ALevel, 17 + 32 * ARow);
}

TEST_F(TreeKindFixture, LinesBecomeNodesWithLevelsMarksAndParents)
{
    TWireTreeEx* tree = AddTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("Tree")));
    EXPECT_EQ(tree->Size(), QSizeF(300, 391));
    EXPECT_EQ(tree->TextSize(), 14); // web page
    EXPECT_EQ(tree->IconColor(), 0xFF666666u);
    EXPECT_TRUE(tree->BorderVisible());
    EXPECT_EQ(tree->Text(), MessageTexts[msgComDefaultTextTree]);
    EXPECT_EQ(Texts(tree), QStringList({"0:Unfold folder1", "1:Folder1", "2:File1", "2:File2", "1:File1", "1:File2",
                                        "1:Folded folder2", "2:File1"}));
    EXPECT_EQ(tree->Links()->Count(), 8);
    EXPECT_EQ(tree->InteractiveEntries()->Count(), 8);
    EXPECT_EQ(tree->Nodes()[6].NodeType, TNodeType::NtExpansion);
    EXPECT_EQ(tree->Nodes()[6].NodeIcon, TNodeIcon::NiFolder);
    EXPECT_EQ(tree->Nodes()[0].FChildIndexs, (std::vector<int>{1, 4, 5, 6}));
    EXPECT_EQ(tree->Nodes()[3].ParentIndex, 1);
    // Outside the preview a freshly parsed tree shows every node, collapsed ones included.
    EXPECT_EQ(Shown(tree), QList<bool>(8, true));

    tree->SetMultilineText(QStringLiteral("..Deep start\r\n....Three deeper\r\n\r\n[-]-Dash folder\r\n-Dashed\r\n"
                                          ".File\r\n.[+]Closed\r\n..Inside"));
    EXPECT_EQ(Texts(tree), QStringList({"0:Deep start", "1:Three deeper", "0:Dash folder", "0:Dashed", "1:File",
                                        "1:Closed", "2:Inside"}));
    EXPECT_FALSE(tree->Nodes()[0].IsLeaf);
    EXPECT_TRUE(tree->Nodes()[1].IsLeaf);
    EXPECT_EQ(tree->Nodes()[2].NodeIcon, TNodeIcon::NiFolder);
    EXPECT_EQ(tree->Nodes()[2].NodeType, TNodeType::NtClose);
    EXPECT_TRUE(tree->Nodes()[2].IsLeaf); // a folder without children
    // A file line with children is still an expanded file node.
    EXPECT_EQ(tree->Nodes()[3].NodeIcon, TNodeIcon::NiFile);
    EXPECT_FALSE(tree->Nodes()[3].IsLeaf);
    EXPECT_EQ(tree->Nodes()[5].ParentIndex, 3);
    EXPECT_EQ(tree->Links()->Count(), 7); // the blank line is gone, surplus links dropped

    // Blank texts and texts of too many lines bring the default back.
    for (const QString& bad : {QStringLiteral("\r\n  \r\n"), QStringLiteral("x\n").repeated(100000)}) {
        tree->SetMultilineText(bad);
        EXPECT_EQ(tree->Text(), MessageTexts[msgComDefaultTextTree]);
        EXPECT_EQ(tree->Nodes().size(), 8u);
        EXPECT_EQ(tree->Links()->Count(), 8);
    }
}

TEST_F(TreeKindFixture, RowHeightLimitsTheIconSize)
{
    TWireTreeEx* tree = AddTree();
    TRange icon(30, 5, 32, 1);
    tree->SetIconSize(&icon);
    TRange rows(16, 16, 180, 1);
    tree->SetItemHeight(&rows);
    EXPECT_EQ(tree->IconSize()->Max(), 14);
    EXPECT_EQ(tree->IconSize()->Value(), 14);
    EXPECT_EQ(tree->GetPaintRect(), QRectF(0, 0, 48, 48));
    TRange tall(100, 16, 180, 1);
    tree->SetItemHeight(&tall);
    EXPECT_EQ(tree->IconSize()->Max(), 98);
    EXPECT_EQ(tree->IconSize()->Value(), 14);
    EXPECT_EQ(tree->GetPaintRect(), QRectF(0, 0, 200, 200));
}

TEST_F(TreeKindFixture, KeysRoundTripDefaultsWriteNothingAndBadValuesKeepThePreviousOnes)
{
    const TKindCase keys{"Tree",
                         TWirePlatform::WtWeb,
                         {{"borderStyle", "True"},
                          {"iconSize", "20"},
                          {"iconColor", "4294901760"},
                          {"iconStyle", "isArrow"},
                          {"iconVisible", "False"},
                          {"itemHeight", "40"},
                          {"checkboxvisible", "True"},
                          {"treelinevisible", "True"},
                          {"text", "A%0D%0A.B"}},
                         {"borderStyle", "iconSize", "iconColor", "iconStyle", "iconVisible", "itemHeight",
                          "checkboxvisible", "treelinevisible", "textVAlign"}};
    ExpectDefaultsLeftOut(keys, 200);

    TKindXml fixture;
    FillKindElement(fixture, keys.NonDefault, 200);
    TWireTreeEx* tree = AddTree();
    tree->XMLToProperty(fixture.Node);
    EXPECT_EQ(tree->IconSize()->Value(), 20);
    EXPECT_EQ(tree->ItemHeight()->Value(), 40);
    EXPECT_EQ(tree->NodeIconStyle(), TTreeIconStyle::isArrow);
    EXPECT_TRUE(tree->CheckBoxVisible());
    EXPECT_EQ(Texts(tree), QStringList({"0:A", "1:B"}));
    PaintKind(tree);
    TKindXml written(tree);
    for (const TKindKey& k : keys.NonDefault)
        EXPECT_STREQ(written.Value(k.Key), k.Value) << k.Key;

    const TKindKey bad[] = {{"iconSize", "-4"},  {"iconSize", "33"},       {"iconSize", "big"},
                            {"itemHeight", "0"}, {"itemHeight", "100000"}, {"itemHeight", "nan"}};
    for (const TKindKey& k : bad) {
        SCOPED_TRACE(std::string(k.Key) + "=" + k.Value);
        TWireTreeEx* t = AddTree();
        TKindXml xml;
        FillKindElement(xml, {{k.Key, k.Value}}, 200);
        t->XMLToProperty(xml.Node);
        EXPECT_EQ(t->IconSize()->Value(), 13);
        EXPECT_EQ(t->ItemHeight()->Value(), 32);
        PaintKind(t);
    }
    TWireTreeEx* unknown = AddTree();
    TKindXml style;
    FillKindElement(style, {{"iconStyle", "isHexagon"}, {"selectedIndex", "500"}}, 200);
    unknown->XMLToProperty(style.Node);
    EXPECT_EQ(unknown->NodeIconStyle(), TTreeIconStyle::isSquare);
    EXPECT_LT(unknown->SelectedIndex(), 8);
    PaintKind(unknown);
}

TEST_F(TreeKindFixture, RowsBelowTheBottomAreNotDrawnAndHaveNoHotArea)
{
    TWireTreeEx* tree = AddTree();
    tree->SetSize(QSizeF(200, 130)); // room for four rows of 32 inside the border
    tree->SetSelectedIndex(1);
    TRange none(1, 0, 1, 1);
    const QImage img = PaintKind(tree);
    img.save(QStringLiteral("%1/tree-rows.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tree->Links()->Item(i)->FArea.Coords(), QRectF(1, 1 + 32 * i, 198, 32)) << i;
    for (int i = 4; i < 8; ++i)
        EXPECT_TRUE(tree->Links()->Item(i)->FArea.Coords().isEmpty()) << i;
    // The selected row is filled; the row under it is not.
    EXPECT_TRUE(IsNearColor(img.pixel(190, 40), QColor(0x41, 0xC7, 0xDB), 4));
    EXPECT_TRUE(IsNearColor(img.pixel(190, 80), Qt::white, 4));
    // The first folder's box: outline and the "-" bar, no "|" bar.
    const QPoint box = BoxCentre(0, 0);
    EXPECT_TRUE(IsNearColor(img.pixel(box.x() - 4, box.y()), QColor(0x66, 0x66, 0x66), 30));
    EXPECT_TRUE(IsNearColor(img.pixel(box.x() - 1, box.y()), QColor(0x66, 0x66, 0x66), 30));
    EXPECT_TRUE(IsNearColor(img.pixel(box.x(), box.y() - 1), Qt::white, 30));
    // Leaves have no box.
    EXPECT_TRUE(tree->Nodes()[2].NodeArea.isEmpty());
    EXPECT_EQ(tree->Nodes()[1].NodeArea, QRectF(31, 45, 9, 9));
}

// The tree read from a page and painted on a worker thread, with check boxes, arrows and
// connector lines, on every platform.
TEST(TreeKindPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    const char* page = R"X(<controls>
      <control controlID="A" controlTypeID="Tree" x="10" y="10" w="200" h="200" zOrder="0">
        <text>%5B-%5DRoot%0D%0A.%5B%2B%5DClosed%0D%0A..Hidden%0D%0A.Leaf</text><selectedIndex>3</selectedIndex>
        <selectedColor>4278190335</selectedColor><checkboxvisible>True</checkboxvisible>
        <treelinevisible>True</treelinevisible></control>
      <control controlID="B" controlTypeID="Tree" x="220" y="10" w="200" h="100" zOrder="1">
        <text>%5B-%5DOpen%0D%0A.File</text><iconStyle>isArrow</iconStyle><iconColor>4294901760</iconColor>
        <itemHeight>40</itemHeight><borderVisible>False</borderVisible><selectedIndex>1</selectedIndex></control>
    </controls>)X";
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, p.Platform, QSize(440, 220), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/tree-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        // Tree A in the preview: the closed folder hides its child, so the selected third
        // row is "Leaf", drawn where the hidden row would have been.
        const int selRow = 10 + 1 + 2 * 32 + 16;
        EXPECT_TRUE(IsNearColor(img.pixel(200, selRow), Qt::blue, 4)) << std::hex << img.pixel(200, selRow);
        // Row 1's box shows "+": both bars.
        const QPoint closed = QPoint(10, 10) + BoxCentre(1, 1);
        EXPECT_TRUE(IsNearColor(img.pixel(closed.x(), closed.y() - 1), QColor(0x66, 0x66, 0x66), 40));
        // Check box of row 0, right of its box.
        const int cbx = 10 + 11 + 9 + 6 + 6, cby = 10 + 1 + 16;
        EXPECT_TRUE(IsNearColor(img.pixel(cbx - 6, cby), QColor(0x66, 0x66, 0x66), 60)) << std::hex << img.pixel(cbx - 6, cby);
        EXPECT_TRUE(IsNearColor(img.pixel(cbx, cby), Qt::white, 4));
        // A connector runs down from the root's box.
        int dashes = 0;
        for (int y = 10 + 1 + 32; y < 10 + 1 + 64; ++y)
            dashes += IsNearColor(img.pixel(10 + 11 + 4, y), QColor(0x66, 0x66, 0x66), 40);
        EXPECT_GT(dashes, 4);
        // Tree B without border: rows of 40, a red folder icon, a filled arrow.
        EXPECT_TRUE(IsNearColor(img.pixel(221, 11), Qt::white, 4));
        int red = 0;
        for (int x = 240; x < 280; ++x)
            for (int y = 10; y < 50; ++y)
                red += IsNearColor(img.pixel(x, y), Qt::red, 60);
        EXPECT_GT(red, 10);
        const QPoint arrow(220 + 4 + 6 + 8, 10 + 20);
        EXPECT_TRUE(IsNearColor(img.pixel(arrow), QColor(0x66, 0x66, 0x66), 40)) << std::hex << img.pixel(arrow);
    }
}

TEST_F(TreeKindFixture, PressesInThePreviewOpenCloseAndTickNodes)
{
    KindPreviewPage page(TWirePlatform::WtWeb);
    TWireTreeEx* tree = AddTree(&page);
    tree->SetPoisition(100, 50);
    tree->SetCheckBoxVisible(true);
    page.StartPreview();
    // "Folded folder2" starts collapsed: its file is hidden in the preview.
    EXPECT_EQ(Shown(tree), QList<bool>({true, true, true, true, true, true, true, false}));
    PaintKind(tree);
    const QPointF origin(100, 50);

    // A press on the first folder's box closes it: everything below it but the root hides.
    page.ClickAt(origin + QPointF(BoxCentre(0, 0)));
    EXPECT_EQ(tree->Nodes()[0].NodeType, TNodeType::NtExpansion);
    EXPECT_EQ(Shown(tree), QList<bool>({true, false, false, false, false, false, false, false}));
    const QImage closed = PaintKind(tree);
    closed.save(QStringLiteral("%1/tree-preview-closed.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    EXPECT_TRUE(tree->Links()->Item(1)->FArea.Coords().isEmpty());
    // The "+" has its upright bar now.
    const QPoint box = BoxCentre(0, 0);
    EXPECT_TRUE(IsNearColor(closed.pixel(box.x(), box.y() - 1), QColor(0x66, 0x66, 0x66), 40));

    // A double click on the root's text opens it again; the nested closed folder stays closed.
    const QPoint text = page.View.mapFromScene(origin + QPointF(150, 17));
    MovePointer(page.View.viewport(), text);
    QTest::mouseDClick(page.View.viewport(), Qt::LeftButton, Qt::NoModifier, text);
    // The button goes up again, as a user's does (the test library keeps it down otherwise).
    QTest::mouseRelease(page.View.viewport(), Qt::LeftButton, Qt::NoModifier, text);
    EXPECT_EQ(tree->Nodes()[0].NodeType, TNodeType::NtClose);
    EXPECT_EQ(Shown(tree), QList<bool>({true, true, true, true, true, true, true, false}));
    EXPECT_EQ(tree->SelectedIndex(), 0);
    PaintKind(tree);

    // Ticking "Folder1" ticks its two files and half-ticks the root.
    const QPointF folderCheck = origin + QPointF(31 + 9 + 6 + 6, 45 + 4);
    page.ClickAt(folderCheck);
    using S = TCheckBoxCheckeState;
    EXPECT_EQ(Ticks(tree), QList<S>({S::HalfCheacked, S::Checked, S::Checked, S::Checked, S::NoChecked, S::NoChecked,
                                     S::NoChecked, S::NoChecked}));
    // Unticking one of its files makes "Folder1" half-ticked too.
    page.ClickAt(origin + QPointF(51 + 9 + 6 + 6, 13 + 64 + 4));
    EXPECT_EQ(Ticks(tree).mid(0, 4), QList<S>({S::HalfCheacked, S::HalfCheacked, S::NoChecked, S::Checked}));
    const QImage ticks = PaintKind(tree);
    ticks.save(QStringLiteral("%1/tree-preview-ticks.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    // The half-ticked box has its filled square.
    const QRectF half = tree->Nodes()[1].CheckBoxArea;
    EXPECT_TRUE(IsNearColor(ticks.pixel(half.center().toPoint()), QColor(0x66, 0x66, 0x66), 10));
    // Ticking every remaining node of the root makes it ticked.
    for (int i : {2, 4, 5, 6}) {
        page.ClickAt(origin + tree->Nodes()[size_t(i)].CheckBoxArea.center());
    }
    EXPECT_EQ(Ticks(tree), QList<S>(8, S::Checked));

    // A text change starts again from the marks with every box unticked.
    tree->SetMultilineText(tree->Text());
    EXPECT_EQ(Ticks(tree), QList<S>(8, S::NoChecked));
    EXPECT_FALSE(Shown(tree).at(7));
}

} // namespace
