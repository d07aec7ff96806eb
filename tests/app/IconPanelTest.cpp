// The icon panel of the left panel, driven by real mouse and key events on the shown
// window: icons found per keystroke and placed from the search results, icons dragged
// from the grid onto the page as icon components (one undo step each), the library menu
// switching to the classic icons, tags, and the recent icons.
#include "WindowTestSupport.h"

#include "Libs/KvComs/KvSearchEdit.h"
#include "app/FrameLibButtonBar.h"
#include "components/kinds/UWireIcons.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "libraries/icons/FrameIconPanel.h"
#include "libraries/icons/UIconManager.h"
#include "support/IconFixture.h"
#include "support/PageDom.h"

#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

using namespace iconfixture;

namespace {

class IconPanelTest : public MainWindowTest {
protected:
    testsupport::TempFolder FLibs;
    void SetUp() override
    {
        MainWindowTest::SetUp();
        FLibs.write(QStringLiteral("png/free.wfi2"), PngArchive());
        FLibs.write(QStringLiteral("svg/tvFix.wfi2"), SvgArchive(QStringLiteral("DejaVu Sans")));
        TIconManager* m = GetIconManager();
        // The font check has its own tests; registering fonts here would change the font
        // list for the suite's later tests.
        m->SetCheckFonts(false);
        m->SetFontFolder(FLibs.file(QStringLiteral("fonts")));
        m->IconLibrary().SetWorkerDir(FLibs.file(QStringLiteral("png")));
        m->IconLibrary().SetLoadFiles({QStringLiteral("free")});
        m->IconLibrary().SetRecentFilename(FLibs.file(QStringLiteral("png_icon.xml")));
        m->SvgLibrary().SetWorkerDir(FLibs.file(QStringLiteral("svg")));
        m->SvgLibrary().SetLoadFiles({QStringLiteral("tvFix")});
        m->SvgLibrary().SetRecentFilename(FLibs.file(QStringLiteral("svg_icon.xml")));
        // Configured, not loaded: each test's first use loads them, as a user's does.
        m->Unload();
        StartSignedInWindow();
        ASSERT_FALSE(OpenNewProject("Icons.wf").isEmpty());
        FocusPage();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        GetIconManager()->IconLibrary().ClearLibs();
        GetIconManager()->SvgLibrary().ClearLibs();
        GetIconManager()->SetCheckFonts(true);
    }
    TFrm_Main* W() const { return FWindow.get(); }
    TWirePageWorker* Worker() const { return W()->Parts().PageWorker; }
    TWirePageWorkScrollArea* Area() const { return W()->Parts().PageWorkArea; }
    int Steps() const { return Worker()->GetUndoManager()->CurrentPage()->Header(); }
    TFrame_IconPanel* Panel() const { return W()->LibraryPanel(TLibType::LtIcon)->findChild<TFrame_IconPanel*>(); }
    TWireIcon* SelectedIcon() const
    {
        const auto& sel = Worker()->ActiveGroup()->SelItems();
        return sel.size() == 1 ? qobject_cast<TWireIcon*>(sel.first()) : nullptr;
    }
    void OpenIconTab()
    {
        QFrame* tab = W()->Parts().LibButtonBar->Tab(TLibType::LtIcon);
        QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
        QApplication::processEvents();
    }
    // Drags the grid's item onto the content point of the page.
    void DragIcon(TIconList* AList, int ARow, const QPointF& AContent)
    {
        QListWidgetItem* item = AList->item(ARow);
        ASSERT_NE(item, nullptr);
        const QPoint target =
            Area()->viewport()->mapToGlobal(Area()->SceneToView(Worker()->ContentToScene(AContent)).toPoint());
        EXPECT_TRUE(DragListItemTo(W(), AList, item, target)) << "the drag started";
    }
};

TEST_F(IconPanelTest, IconsDraggedOntoThePageBecomeIconComponentsAsOneUndoStep)
{
    OpenIconTab();
    TFrame_IconPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(W()->LibraryPanel(TLibType::LtIcon)->findChild<QLabel*>("Pnl_Icons_Hint"), nullptr);
    TIconList* list = panel->VectorFrame()->List();
    ASSERT_EQ(list->count(), 3);

    const int before = Steps();
    const QString empty = PageDom(Worker());
    DragIcon(list, 1, QPointF(120, 90));
    TWireIcon* icon = SelectedIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(QPointF(icon->X(), icon->Y()), QPointF(120, 90));
    EXPECT_EQ(icon->SvgData().GetIconFontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(icon->SvgData().GetIconFontCode(), 0xE901);
    EXPECT_EQ(Steps(), before + 1);
    const QString placed = PageDom(Worker());
    EXPECT_TRUE(placed.contains(QRegularExpression(QStringLiteral("<iconCode>\\s*59649")))) << placed.toStdString();
    // The icon became the first recent one of its group.
    TIconTags* tags = GetIconManager()->SvgLibrary().GetIconTags();
    ASSERT_EQ(tags->GetRecent()->List.size(), 1);
    EXPECT_EQ(tags->GetRecent()->List.first()->ID(), QStringLiteral("DejaVu Sans_E901.svg"));

    // Undo takes it away, redo brings it back with its icon.
    QTest::keyClick(Area()->viewport(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(empty, PageDom(Worker())).toStdString(), "");
    QTest::keyClick(Area()->viewport(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(placed, PageDom(Worker())).toStdString(), "");
    // Redo builds the component anew: the one placed first is gone.
    icon = SelectedIcon();
    ASSERT_NE(icon, nullptr);

    // Recoloured in the inspector: one more step, and the glyph is drawn in the new colour.
    auto* colour = qobject_cast<TKvComboColorBox*>(W()->Parts().PropContainer->EditorOf(QStringLiteral("Color")));
    ASSERT_NE(colour, nullptr);
    ChooseColour(colour, RGBColor(255, 0, 0));
    EXPECT_EQ(icon->GetColor(), 0xFFFF0000u);
    EXPECT_EQ(Steps(), before + 2);

    // A press and release without moving is a click, not a drop: nothing is placed.
    int clicked = 0;
    TWireBaseIconAsset* clickedAsset = nullptr;
    QObject listener;
    QObject::connect(GetIconManager(), &TIconManager::IconDragEnded, &listener,
                     [&](QObject*, TWireBaseIconAsset* AAsset) {
                         ++clicked;
                         clickedAsset = AAsset;
                     });
    const QPoint at = list->visualItemRect(list->item(2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(clicked, 1);
    ASSERT_NE(clickedAsset, nullptr);
    EXPECT_EQ(clickedAsset->ID(), QStringLiteral("DejaVu Sans_E902.svg"));
    EXPECT_EQ(Steps(), before + 2);
}

TEST_F(IconPanelTest, ThePanelIsMadeWhenItsTabIsFirstChosenAndWorksAtOnce)
{
    // The idle window holds neither the icon libraries (the catalogue loaded them to draw
    // a kind's tile and let go) nor the panel (thousands of grid items) until asked for.
    EXPECT_FALSE(GetIconManager()->IsLoaded());
    EXPECT_EQ(Panel(), nullptr);
    OpenIconTab();
    TFrame_IconPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->VectorFrame()->List()->count(), 3);
    // Its first search finds and places an icon.
    TKvSearchEdit* search = panel->VectorFrame()->SearchEdit();
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("arrow,d"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return search->SearchResults().size() == 1; }));
    const int before = Steps();
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_NE(SelectedIcon(), nullptr);
    EXPECT_EQ(SelectedIcon()->SvgData().GetIconFontCode(), 0xE901);
    EXPECT_EQ(Steps(), before + 1);
    // Chosen again, the tab shows the same panel.
    QFrame* components = W()->Parts().LibButtonBar->Tab(TLibType::LtCom);
    QTest::mouseClick(components, Qt::LeftButton, Qt::NoModifier, components->rect().center());
    OpenIconTab();
    EXPECT_EQ(Panel(), panel);
}

TEST_F(IconPanelTest, SearchPerKeystrokeAndAChosenResultIsPlaced)
{
    OpenIconTab();
    TFrame_IconPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    TKvSearchEdit* search = panel->VectorFrame()->SearchEdit();
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("ARR"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return search->SearchResults().size() == 2; }));
    QTest::keyClicks(search, QStringLiteral("OW,D"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return search->SearchResults().size() == 1; }));
    EXPECT_EQ(search->SearchResults().first()->GetKey(), QStringLiteral("DejaVu Sans_E901.svg"));
    const int before = Steps();
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Return);
    QApplication::processEvents();
    TWireIcon* icon = SelectedIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->SvgData().GetIconFontCode(), 0xE901);
    EXPECT_EQ(Steps(), before + 1);
    // The grid shows the found icon selected.
    ASSERT_NE(panel->VectorFrame()->List()->currentItem(), nullptr);
    EXPECT_EQ(TFrame_IconPanel::AssetOfItem(panel->VectorFrame()->List()->currentItem())->ID(),
              QStringLiteral("DejaVu Sans_E901.svg"));
}

// An icon found and placed with Return goes to the view's corner; with a component there
// already, it takes the first free spot instead of covering it.
TEST_F(IconPanelTest, AnIconPlacedWithReturnLeavesTheComponentAtTheCornerUncovered)
{
    W()->resize(1400, 900);
    QApplication::processEvents();
    Worker()->RootGroup()->CreateComItemsByXMLStr(
        QStringLiteral(R"(<c><control controlID="t" controlTypeID="Shape" x="20" y="20" w="540" h="300" zOrder="0"/></c>)"),
        nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    TWireComponent* table = Worker()->RootGroup()->GetComByID(QStringLiteral("t"), true);
    ASSERT_NE(table, nullptr);
    OpenIconTab();
    TFrame_IconPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    TKvSearchEdit* search = panel->VectorFrame()->SearchEdit();
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("ARROW,D"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return search->SearchResults().size() == 1; }));
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Return);
    QApplication::processEvents();
    TWireIcon* icon = SelectedIcon();
    ASSERT_NE(icon, nullptr);
    const QRectF placed(icon->X(), icon->Y(), icon->Width(), icon->Height());
    EXPECT_FALSE(placed.intersects(QRectF(table->X(), table->Y(), table->Width(), table->Height())))
        << placed.x() << "," << placed.y();
    const QRectF visible = Worker()->GetActualVisualWorkContentRect() & QRectF(QPointF(0, 0), Worker()->GetContentSize());
    EXPECT_TRUE(visible.contains(placed)) << "where the user looks";
    EXPECT_EQ(placed.y(), 24) << "beside the component, on the corner's row";
}

TEST_F(IconPanelTest, TheLibraryMenuSwitchesToClassicIconsAndTagsFilterTheGrid)
{
    OpenIconTab();
    TFrame_IconPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsVectorShown());
    // The chips: all, recent, then the groups by priority.
    QStringList chips;
    for (QToolButton* chip : panel->VectorFrame()->TagPanel()->Chips())
        chips << chip->text();
    EXPECT_EQ(chips, (QStringList{QStringLiteral("All"), QStringLiteral("Recent"), QStringLiteral("Letter"),
                                  QStringLiteral("Direction/Arrow")}));
    const int builds = panel->VectorFrame()->BuildCount();
    QToolButton* letter = panel->VectorFrame()->TagPanel()->Chips().at(2);
    QTest::mouseClick(letter, Qt::LeftButton);
    EXPECT_EQ(panel->VectorFrame()->List()->count(), 1);
    QToolButton* all = panel->VectorFrame()->TagPanel()->Chips().at(0);
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(panel->VectorFrame()->List()->count(), 3);
    EXPECT_EQ(panel->VectorFrame()->BuildCount(), builds + 2);

    // The library menu: classic icons, chosen twice, built once.
    EXPECT_TRUE(ChooseFromMenu([panel] { QTest::mouseClick(panel->LibraryButton(), Qt::LeftButton); }, "MenuItem_ClassicIcon"));
    ASSERT_FALSE(panel->IsVectorShown());
    EXPECT_EQ(panel->LibraryButton()->text(), QStringLiteral("Classic"));
    EXPECT_TRUE(panel->ClassicFrame()->isVisible());
    EXPECT_EQ(panel->ClassicFrame()->List()->count(), 3);
    const int classicBuilds = panel->ClassicFrame()->BuildCount();
    EXPECT_TRUE(ChooseFromMenu([panel] { QTest::mouseClick(panel->LibraryButton(), Qt::LeftButton); }, "MenuItem_ClassicIcon"));
    EXPECT_EQ(panel->ClassicFrame()->BuildCount(), classicBuilds);
    // A classic icon dragged onto the page.
    DragIcon(panel->ClassicFrame()->List(), 0, QPointF(40, 40));
    TWireIcon* icon = SelectedIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->IconData().GetID(), QStringLiteral("Back.png"));
    EXPECT_FALSE(icon->IsExistFontIcon());
}

TEST_F(IconPanelTest, AChosenResultGoesToTheSelectedIconsAsOneStep)
{
    OpenIconTab();
    TFrame_IconPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    DragIcon(panel->VectorFrame()->List(), 2, QPointF(120, 90));
    TWireIcon* icon = SelectedIcon();
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->SvgData().GetIconFontCode(), 0xE902);
    const int count = Worker()->RootGroup()->Count();
    const QString before = PageDom(Worker());
    const int steps = Steps();
    TWireIcon* const placed = icon;

    // The result chosen while an icon is selected becomes that icon's glyph, on the icon
    // itself: the component the user works on is not made anew.
    TKvSearchEdit* search = panel->VectorFrame()->SearchEdit();
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("ARROW,D"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return search->SearchResults().size() == 1; }));
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Worker()->RootGroup()->Count(), count) << "nothing new is placed";
    icon = SelectedIcon();
    ASSERT_EQ(icon, placed);
    EXPECT_EQ(icon->SvgData().GetIconFontCode(), 0xE901);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(Worker()->CurrentPage()->IsModified());
    const QString after = PageDom(Worker());
    QTest::keyClick(Area()->viewport(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    QTest::keyClick(Area()->viewport(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(after, PageDom(Worker())).toStdString(), "");

    // An icon button of an earlier version takes no glyph: a message, and no step.
    Worker()->RootGroup()->CreateComItemsByXMLStr(
        QStringLiteral(R"(<c><control controlID="old" controlTypeID="IconButton" x="300" y="300" w="24" h="24" zOrder="9"/></c>)"),
        nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    TWireComponent* old = Worker()->RootGroup()->GetComByID(QStringLiteral("old"), false);
    ASSERT_NE(old, nullptr);
    QTest::mouseClick(Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      Area()->SceneToView(Worker()->ContentToScene(QPointF(312, 312))).toPoint());
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems(), QList<TWireComponent*>{old});
    const QString unchanged = PageDom(Worker());
    const int stepsNow = Steps();
    QString text;
    AnswerNextBox(&text, "BtnOk");
    search->setFocus();
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(search, QStringLiteral("ARROW,D"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return search->SearchResults().size() == 1; }));
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(text.startsWith("This component was created by an earlier version of Wirefold")) << text.toStdString();
    EXPECT_TRUE(text.contains("Please replace it with the new \"" + old->DisplayName() + "\"")) << text.toStdString();
    EXPECT_EQ(DomDifference(unchanged, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(Steps(), stepsNow);
}

// The magnifier shows beside the grid while the pointer is over it, with the icon under
// the pointer and its keywords; it hides when the pointer leaves, and a grid of an empty
// tag (a fresh recent tag) does not show it.
TEST_F(IconPanelTest, TheMagnifierFollowsThePointerOverTheGrid)
{
    OpenIconTab();
    TFrame_IconPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    TIconList* list = panel->VectorFrame()->List();
    ASSERT_GE(list->count(), 1);
    QWindow* window = W()->windowHandle();
    const auto pointAt = [&](const QPoint& AInList) { return list->mapTo(W(), AInList); };
    QTest::mouseMove(window, W()->rect().center() + QPoint(W()->width() / 4, 0));
    QApplication::processEvents();
    TIconZoomer* zoomer = panel->VectorFrame()->Zoomer();
    ASSERT_NE(zoomer, nullptr);
    EXPECT_FALSE(zoomer->isVisible());

    QListWidgetItem* first = list->item(0);
    const QPoint onItem = list->viewport()->mapTo(list, list->visualItemRect(first).center());
    QTest::mouseMove(window, pointAt(onItem));
    QTest::mouseMove(window, pointAt(onItem + QPoint(1, 1)));
    QApplication::processEvents();
    ASSERT_TRUE(zoomer->isVisible());
    EXPECT_EQ(zoomer->parentWidget(), W());
    EXPECT_EQ(zoomer->pos(), list->mapTo(W(), QPoint(list->width(), 0)));
    EXPECT_EQ(zoomer->size(), QSize(164, 164));
    auto* svg = dynamic_cast<TWireSvgAsset*>(TFrame_IconPanel::AssetOfItem(first));
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(zoomer->GlyphFamily(), svg->LibName());
    EXPECT_FALSE(zoomer->Glyph().isEmpty());
    EXPECT_EQ(zoomer->KeywordText()->Text(), svg->DisplaySearchKey);

    // Six keywords: the first five are painted, one a line.
    zoomer->KeywordText()->SetText(QStringLiteral("a,b,c,d,e,f"));
    EXPECT_EQ(zoomer->KeywordText()->Lines(), (QStringList{"a", "b", "c", "d", "e"}));
    const QImage painted = zoomer->KeywordText()->grab().toImage();
    const auto inkInRow = [&painted](int ATop) {
        for (int y = ATop; y < ATop + 14 && y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                if (qGray(painted.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(inkInRow(14 * i)) << "line " << i;
    EXPECT_FALSE(inkInRow(14 * 5));

    // Out of the grid: hidden.
    QTest::mouseMove(window, panel->VectorFrame()->SearchEdit()->mapTo(W(), QPoint(5, 5)));
    QApplication::processEvents();
    EXPECT_FALSE(zoomer->isVisible());

    // The recent tag holds nothing yet: the grid shows no magnifier.
    QTest::mouseClick(panel->VectorFrame()->TagPanel()->Chips().at(1), Qt::LeftButton);
    ASSERT_EQ(list->count(), 0);
    QTest::mouseMove(window, pointAt(QPoint(20, 20)));
    QTest::mouseMove(window, pointAt(QPoint(21, 21)));
    QApplication::processEvents();
    EXPECT_FALSE(zoomer->isVisible());
}

} // namespace
