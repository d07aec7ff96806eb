// The small tool bar beside the one selected component that offers tools, driven with the
// mouse: it shows the component's tools in one fixed order, each tool is one undo step,
// and it stands above the component, inside or below it without room, or not at all.
#include "CanvasWindowFixture.h"
#include "app/UPageInserter.h"

#include "Libs/KvComs/KvColorSelectors.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/kinds/UWireStackPanels.h"
#include "editor/canvas/UComAssistToolbar.h"
#include "editor/canvas/UImageCropManager.h"

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

namespace {

// Drives the canvas tool bar through real mouse events against pages built from XML strings. The
// fixture opens a page with a content panel and a plain shape, and its helpers look up the bar,
// its tools and its geometry from the live window on each call, so nothing goes stale when a page
// is reopened. A typical test opens the page, clicks a component to select it, checks that the bar
// is shown and only then uses a tool, because the helpers dereference the bar without a null
// check. Steps that change the page run inside CheckUndoRedo, and results are read from the
// components afterwards.
QString PanelXml(int AY)
{
    // Chained arg calls fill the lowest remaining marker everywhere it occurs, so the first one
    // sets both the item's ID and its view port's: "A1" gives A1 and A1v. The values must
    // therefore come in the order ID, zOrder, alias, colour.
    const QString item = QStringLiteral(
        R"(<control controlID="%1" controlTypeID="ScrollArea" x="0" y="0" w="200" h="120" zOrder="%2"><alias>%3</alias><color>%4</color>)"
        R"(<groupChildrenDescriptors><control controlID="%1v" controlTypeID="ScrollViewPort" x="0" y="0" w="200" h="120" zOrder="0"><alias>viewPort</alias></control></groupChildrenDescriptors></control>)");
    return QStringLiteral(R"(<control controlID="p" controlTypeID="ContentPanel" x="100" y="%1" w="200" h="120" zOrder="0">)")
               .arg(AY)
           + QStringLiteral("<groupChildrenDescriptors>") + item.arg("A1").arg(0).arg("First").arg(4294901760u)
           + item.arg("A2").arg(1).arg("Second").arg(4278190335u) + QStringLiteral("</groupChildrenDescriptors></control>");
}

class AssistToolbarTest : public CanvasWindowTest {
public:
    // The coordinates used by the tests depend on this layout. With APanelY at 200 the panel
    // covers x 100 to 300 and y 200 to 320, so (200, 260) is its centre; the shape's centre is
    // (440, 315). Controls passed in AMore must keep clear of both and bring their own IDs and
    // zOrder.
    void Open(int APanelY, const QString& AMore = QString())
    {
        OpenPageWith(PanelXml(APanelY)
                     + R"(<control controlID="s" controlTypeID="Shape" x="400" y="300" w="80" h="30" zOrder="1"/>)" + AMore);
    }
    TWireContentPanel* Panel() const { return qobject_cast<TWireContentPanel*>(Com("p")); }
    TAssistToolbar* Bar() const { return Worker()->AssistToolbar(); }
    bool Shown() const { return Bar() && Bar()->isVisible(); }
    // Gives null when the tool is not of the widget type T. The bar itself must exist, so check
    // Shown() first.
    template <class T = QWidget>
    T* Tool(TWireComAssistActionKind AKind) const
    {
        return qobject_cast<T*>(Bar()->ToolOf(AKind));
    }
    // The visible tools, left to right.
    QStringList ShownTools() const
    {
        // Sorted by x because the check is about what the user sees, not about the order in which
        // the bar lists its controls. The first seven characters of each object name are cut off,
        // which leaves names such as "asList".
        QList<QWidget*> tools;
        for (QWidget* c : Bar()->ControlList())
            if (c->isVisible())
                tools << c;
        std::sort(tools.begin(), tools.end(), [](QWidget* A, QWidget* B) { return A->x() < B->x(); });
        QStringList names;
        for (QWidget* c : tools)
            names << c->objectName().mid(7);
        return names;
    }
    void ClickTool(TWireComAssistActionKind AKind)
    {
        QTest::mouseClick(Tool(AKind), Qt::LeftButton);
        QApplication::processEvents();
    }
    // Goes through the arrow button and the pop-up list as a user would, so the choice takes the
    // same path as a real one. ARow must be an existing row. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void ChooseItem(int ARow)
    {
        auto* combo = Tool<TCustomEditComboBox>(TWireComAssistActionKind::asList);
        QTest::mouseClick(combo->ArrowButton(), Qt::LeftButton);
        ASSERT_TRUE(combo->IsPopup());
        QListWidget* list = combo->List();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(ARow)).center());
        QApplication::processEvents();
        EXPECT_FALSE(combo->IsPopup());
        // The window takes the activation back from the pop-up, as on a desktop.
        ASSERT_TRUE(ActivateAnew(W()));
    }
    // The bar's place in the view and the component's.
    QRect BarRect() const { return Bar()->geometry(); }
    // Both corners go through the scene into view coordinates, so scrolling is accounted for. The
    // placement checks need that, since the bar's geometry does not move with the page's own
    // coordinates.
    QRectF ComRect(const QString& AID) const
    {
        TWireComponent* c = Com(AID);
        const QRectF scene = c->mapRectToScene(c->LocalRect());
        return QRectF(Area()->SceneToView(scene.topLeft()), Area()->SceneToView(scene.bottomRight()));
    }
};

TEST_F(AssistToolbarTest, AContentPanelShowsItsToolsAndItsItemsInTheDropDown)
{
    Open(200);
    ASSERT_EQ(Panel()->Count(), 2);
    Click(QPointF(200, 260));
    ASSERT_EQ(Worker()->ActiveGroup()->GetSelOneItem(), Panel());
    ASSERT_TRUE(Shown());
    EXPECT_EQ(ShownTools(), (QStringList{"asList", "asAdd", "asDelete", "asColor", "asUp", "asDown"}));
    EXPECT_EQ(Tool(TWireComAssistActionKind::asAdd)->toolTip(), MessageTexts[msgAdd]);
    auto* combo = Tool<TCustomEditComboBox>(TWireComAssistActionKind::asList);
    EXPECT_EQ(combo->Items(), (QStringList{"First", "Second"})) << "the items' aliases";
    EXPECT_EQ(combo->ItemIndex(), Panel()->SelectedIndex());
    EXPECT_EQ(combo->GetText(), combo->Items().at(Panel()->SelectedIndex()));
    EXPECT_EQ(Tool<TKvComboColorBox>(TWireComAssistActionKind::asColor)->Color(), Panel()->SelectedItem()->GetColor());
}

// Each tool on a fresh page: one step, undone and redone, saved and read back.
TEST_F(AssistToolbarTest, EachContentPanelToolIsOneStep)
{
    using K = TWireComAssistActionKind;
    // Prepare may be null and runs before the undo check, so whatever it does is not counted as
    // part of the tool's step. Check receives the index that was selected after Prepare and before
    // Use.
    struct TCase {
        const char* Name;
        std::function<void(AssistToolbarTest*)> Prepare;
        std::function<void(AssistToolbarTest*)> Use;
        std::function<void(AssistToolbarTest*, int AShownBefore)> Check;
    };
    const TCase cases[] = {
        {"choose the other item", nullptr, [](AssistToolbarTest* T) { T->ChooseItem(T->Panel()->SelectedIndex() == 0 ? 1 : 0); },
         [](AssistToolbarTest* T, int AShown) { EXPECT_EQ(T->Panel()->SelectedIndex(), AShown == 0 ? 1 : 0); }},
        {"add an item", nullptr, [](AssistToolbarTest* T) { T->ClickTool(K::asAdd); },
         [](AssistToolbarTest* T, int) {
             EXPECT_EQ(T->Panel()->Count(), 3);
             EXPECT_EQ(T->Tool<TCustomEditComboBox>(K::asList)->Items().size(), 3) << "the drop-down follows";
             EXPECT_TRUE(T->Tool(K::asAdd)->isEnabled()) << "a button is back on after its action";
         }},
        {"colour the item", nullptr,
         [](AssistToolbarTest* T) {
             auto* box = T->Tool<TKvComboColorBox>(K::asColor);
             QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
             QApplication::processEvents();
             ASSERT_TRUE(box->IsPopupVisible());
             QTest::mouseClick(box->ColorGrid()->Items().at(9), Qt::LeftButton, {}, QPoint(5, 5));
             QApplication::processEvents();
             // The pop-up may still be open after a colour is picked; a second click on the box
             // closes it, so that the choice is finished before the undo check goes on.
             if (box->IsPopupVisible())
                 QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
             QApplication::processEvents();
         },
         [](AssistToolbarTest* T, int) {
             auto* box = T->Tool<TKvComboColorBox>(K::asColor);
             EXPECT_EQ(T->Panel()->SelectedItem()->GetColor(), box->Color()) << "the box shows the colour chosen";
             // This is the colour PanelXml gives the first item, so equality would mean that the
             // click changed nothing.
             EXPECT_NE(T->Panel()->SelectedItem()->GetColor(), 4294901760u);
         }},
        {"item one step forward", nullptr, [](AssistToolbarTest* T) { T->ClickTool(K::asUp); },
         [](AssistToolbarTest* T, int AShown) {
             // The selection follows the moved item: A1 goes from index 0 to 1 and stays selected.
             EXPECT_EQ(T->Panel()->SelectedIndex(), AShown + 1);
             EXPECT_EQ(T->Panel()->SelectedItem()->ID(), "A1") << "the same item, one place on";
         }},
        {"item one step back", [](AssistToolbarTest* T) { T->ChooseItem(1); },
         [](AssistToolbarTest* T) { T->ClickTool(K::asDown); },
         [](AssistToolbarTest* T, int) {
             EXPECT_EQ(T->Panel()->SelectedIndex(), 0);
             EXPECT_EQ(T->Panel()->SelectedItem()->ID(), "A2");
         }},
        {"delete the item", nullptr, [](AssistToolbarTest* T) { T->ClickTool(K::asDelete); },
         [](AssistToolbarTest* T, int) { EXPECT_EQ(T->Panel()->Count(), 1); }},
    };
    // Each round opens its own page and tears it down at the end, so no case sees the items or the
    // history of the one before. The framework calls TearDown once more after the last round, so
    // it has to bear being called twice in a row.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(200);
        Click(QPointF(200, 260));
        ASSERT_TRUE(Shown());
        if (c.Prepare)
            c.Prepare(this);
        // Taken after Prepare, because Prepare may itself change the selected item.
        const int shown = Panel()->SelectedIndex();
        CheckUndoRedo(c.Name, [&] { c.Use(this); });
        c.Check(this, shown);
        SaveAndReopenEqual();
        MainWindowTest::TearDown();
    }
}

TEST_F(AssistToolbarTest, TheBarStandsAboveItsComponentOrInsideOrNotAtAll)
{
    Open(200);
    // Nothing for a component without tools, nor for several.
    Click(QPointF(440, 315));
    EXPECT_FALSE(Shown());
    Click(QPointF(200, 260));
    ASSERT_TRUE(Shown());
    const int H = Bar()->height();
    EXPECT_EQ(H, 22);
    // The offset is the bar's height plus the gap: 22 + 4 puts it 26 pixels over the component's
    // top edge.
    EXPECT_EQ(BarRect().top(), qRound(ComRect("p").top()) - H - 4) << "4 pixels above";
    EXPECT_EQ(BarRect().left(), qRound(ComRect("p").left()));
    Click(QPointF(440, 315), Qt::ShiftModifier);
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 2);
    EXPECT_FALSE(Shown());

    // While the frame drags the component the bar steps aside; it comes back at the new place.
    Click(QPointF(700, 500));
    // The click on the empty page before this one drops the pair, so this click selects the panel
    // alone.
    Click(QPointF(200, 260));
    ASSERT_TRUE(Shown());
    Mouse(QEvent::MouseMove, QPointF(200, 260), Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, QPointF(200, 260), Qt::LeftButton);
    // The button stays held over two moves, 30 pixels each way in total, and the bar is checked
    // before the release, while the drag is still going on.
    Mouse(QEvent::MouseMove, QPointF(210, 270), Qt::LeftButton);
    Mouse(QEvent::MouseMove, QPointF(230, 290), Qt::LeftButton);
    EXPECT_FALSE(Shown());
    Mouse(QEvent::MouseButtonRelease, QPointF(230, 290), Qt::NoButton);
    QApplication::processEvents();
    ASSERT_TRUE(Shown());
    EXPECT_EQ(BarRect().top(), qRound(ComRect("p").top()) - H - 4);

    // At the top of the view there is no room above: the panel (higher than two bars) has it
    // inside its top.
    MainWindowTest::TearDown();
    Open(0);
    // Scrolled fully up, so that the panel at y 0 comes as close to the view's top edge as it can.
    Area()->verticalScrollBar()->setValue(Area()->verticalScrollBar()->minimum());
    Click(QPointF(200, 60));
    ASSERT_TRUE(Shown());
    // Guards the set-up: only when the panel's top is less than 26 pixels down is there no room
    // above, and only then does the next check test the inside position.
    ASSERT_LT(ComRect("p").top() - H - 4, 0);
    EXPECT_EQ(BarRect().top(), qRound(ComRect("p").top()) + 4);
}

TEST_F(AssistToolbarTest, AnImagesToolsKeepTheBarsOrderAndTurnAndMirrorItOneStepEach)
{
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString file = FFiles.file("picture.png");
    ASSERT_TRUE(picture.save(file));
    // The path is escaped because it is placed inside XML, where a character such as & would break
    // the page.
    Open(200, QStringLiteral(R"(<control controlID="i" controlTypeID="Image" x="100" y="420" w="80" h="40" zOrder="2"><URL>%1</URL></control>)")
                  .arg(file.toHtmlEscaped()));
    Click(QPointF(140, 440));
    ASSERT_TRUE(Shown());
    // The image asks for crop, slice, import, turn and flips; the bar keeps its own order.
    EXPECT_EQ(ShownTools(), (QStringList{"asImg", "asCrop", "asBreak", "asRotation", "asVFlip", "asHFlip"}));
    CheckUndoRedo("turn the image", [&] { ClickTool(TWireComAssistActionKind::asRotation); });
    EXPECT_EQ(Com("i")->GetComponentPropValue("RotationAngle").toString(), "TdNinety");
    CheckUndoRedo("mirror the image", [&] { ClickTool(TWireComAssistActionKind::asHFlip); });
    EXPECT_TRUE(Com("i")->GetComponentPropValue("FlipHorizontal").toBool());
    // The crop tool starts over the window; Esc leaves the image as it was.
    const QString page = PageDom(Worker());
    // The page text was taken after the turn and the flip, so the comparison below shows only what
    // the cancelled crop would have changed.
    ClickTool(TWireComAssistActionKind::asCrop);
    TImageCropManager* crop = TImageCropManager::I();
    ASSERT_TRUE(crop && crop->IsRuning());
    QTest::keyClick(crop->CropLayer(), Qt::Key_Escape);
    EXPECT_FALSE(crop->IsRuning());
    EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "");
    // Saved and read back (the picture itself moves into the project's files).
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    // The component is looked up again after reopening. Only the two properties are compared here,
    // not the whole page, because the picture's path changes on saving.
    ASSERT_TRUE(Worker() && Com("i"));
    EXPECT_EQ(Com("i")->GetComponentPropValue("RotationAngle").toString(), "TdNinety");
    EXPECT_TRUE(Com("i")->GetComponentPropValue("FlipHorizontal").toBool());
}

TEST(AssistToolbarParts, TheDropDownRefusesAnIndexBeyondItsItems)
{
    TCustomEditComboBox combo;
    combo.SetItemText("a,b,c");
    EXPECT_EQ(combo.Items(), (QStringList{"a", "b", "c"}));
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.GetText(), "b");
    // With three items the valid indexes are 0 to 2. Index 3 is still accepted and means no item,
    // while 4 throws.
    combo.SetItemIndex(3);
    EXPECT_EQ(combo.GetText(), "") << "one past the end shows nothing";
    EXPECT_THROW(combo.SetItemIndex(4), std::out_of_range);
    // A new delimiter splits the same text again.
    combo.SetDelimiter(';');
    // The text has no semicolon, so it becomes one single item.
    EXPECT_EQ(combo.Items(), QStringList{"a,b,c"});
}

TEST_F(AssistToolbarTest, AStackPanelsChosenItemIsOneStep)
{
    Open(200);
    // Placed as the catalogue places it: a new stack panel with its items.
    TWireComponent* placed = W()->Parts().Inserter->InsertComponentAt(QStringLiteral("StackPanel"), false, 400, 100);
    auto* stack = qobject_cast<TWireStackPanel*>(placed);
    ASSERT_NE(stack, nullptr);
    // Three items make sure that both index 0 and index 1 exist for the choice below.
    stack->SetItemCount(3);
    ASSERT_EQ(stack->ItemCount(), 3);
    const QString id = stack->ID();
    Click(QPointF(stack->X() + 10, stack->Y() + 10));
    ASSERT_EQ(Worker()->ActiveGroup()->GetSelOneItem(), stack);
    ASSERT_TRUE(Shown());
    const int shown = stack->ItemIndex();
    const int other = shown == 0 ? 1 : 0;
    // The shown item is not part of the file: the history alone must hold the choice.
    const int steps = Steps();
    ChooseItem(other);
    EXPECT_EQ(Steps(), steps + 1);
    // Finds the panel by its ID on each call rather than keeping the pointer across undo and redo;
    // a missing panel gives -1.
    const auto index = [&] {
        auto* s = qobject_cast<TWireStackPanel*>(Com(id));
        return s ? s->ItemIndex() : -1;
    };
    EXPECT_EQ(index(), other);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(index(), shown);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(index(), other);
}

} // namespace
