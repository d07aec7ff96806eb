// Data fill on the shown window, driven by the user's clicks and keys: the tool bar button
// opens the panel under it, a choice fills the selected components as one undo step that
// Ctrl+Z takes back whole, the page saves and reopens with the values, and resources that
// lack what was asked leave the page as it was with a message.
#include "CanvasWindowFixture.h"
#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/KvTabButtons.h"
#include "components/kinds/UWireRepeater.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/FrameAutoFitSetting.h"
#include "editor/canvas/UAutoFitManager.h"
#include "support/PageDom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QImage>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

namespace {

const QString kFillControls = QStringLiteral(
    R"(<control controlID="l1" controlTypeID="Label" x="40" y="60" w="120" h="24" zOrder="0"/>)"
    R"(<control controlID="l2" controlTypeID="Label" x="40" y="120" w="120" h="24" zOrder="1"/>)"
    R"(<control controlID="l3" controlTypeID="Label" x="40" y="180" w="120" h="24" zOrder="2"/>)"
    R"(<control controlID="area" controlTypeID="TextArea" x="40" y="240" w="200" h="120" zOrder="3"/>)"
    R"(<control controlID="i1" controlTypeID="Image" x="300" y="60" w="80" h="60" zOrder="4"/>)"
    R"(<control controlID="i2" controlTypeID="Image" x="300" y="180" w="80" h="60" zOrder="5"/>)"
    R"(<control controlID="s" controlTypeID="Shape" x="300" y="300" w="80" h="40" zOrder="6"/>)"
    R"(<control controlID="top" controlTypeID="Label" x="40" y="400" w="120" h="24" zOrder="7"/>)");

QStringList Names(const QString& AKind)
{
    TStringResourceCategory* text = TAutoFitCategorys::I().TextCategory();
    TStringResourceChildCategory* names = text ? text->GetItem(TAutoFitTextDataType::dtPeopleName) : nullptr;
    TStringResourceAdditionlInfo* entry = names ? names->GetItem(AKind == "male" ? 0 : 1) : nullptr;
    return entry ? entry->FInfo.split(',') : QStringList();
}

class AutoFitWindowTest : public CanvasWindowTest {
protected:
    virtual QString Controls() const { return kFillControls; }
    void SetUp() override
    {
        OpenPageWith(Controls());
        WidenForWholeToolbar();
        // The packaged resources in the user's data folder, as the start prepares them; a
        // test may have damaged the folder: the catalogue's removal has it extracted anew.
        TAutoFitManager& fill = TAutoFitManager::I();
        QFile::remove(QDir(GetAutoFitResourceDir()).filePath("resource.cfg"));
        fill.ExtractResource(QStringLiteral(WIREFOLD_AUTOFIT_ARCHIVE), GetAutoFitResourceDir());
        fill.WaitForExtraction();
        ASSERT_GE(fill.ResourceCount(), 2);
        fill.OnNothingMade = [this](const QString& AMessage) { FMessages << AMessage; };
    }
    void TearDown() override
    {
        TAutoFitManager::I().OnNothingMade = nullptr;
        CanvasWindowTest::TearDown();
    }
    TFrame_AutoFitSetting* Panel() const { return TAutoFitManager::I().Panel(); }
    QToolButton* FillButton() const { return W()->Parts().ToolBar->findChild<QToolButton*>(QStringLiteral("Btn_AutoFit")); }
    QString TextOf(const QString& AID) const
    {
        TWireComponent* c = Com(AID);
        return c->GetComponentPropValue(dynamic_cast<IAutoFitCom*>(c)->GetFitPropName()).toString();
    }
    // Selects the components by clicks near their left edge (filled labels grow wide), the
    // first plain, the others with Shift.
    void Select(const QStringList& AIDs)
    {
        Click(QPointF(700, 500));
        for (int i = 0; i < AIDs.size(); ++i) {
            const QRectF r = Bounds(AIDs[i]);
            Click(QPointF(r.left() + 10, r.center().y()), i == 0 ? Qt::NoModifier : Qt::ShiftModifier);
        }
        const TWireComList& sel = Worker()->ActiveGroup()->SelItems();
        ASSERT_EQ(sel.size(), AIDs.size());
        for (const QString& id : AIDs)
            ASSERT_TRUE(sel.contains(Com(id))) << id.toStdString();
    }
    void OpenPanel()
    {
        W()->UpdateActionStates();
        ASSERT_NE(FillButton(), nullptr);
        ASSERT_TRUE(FillButton()->isVisible());
        ASSERT_TRUE(FillButton()->isEnabled());
        if (!TAutoFitManager::I().Visible())
            QTest::mouseClick(FillButton(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(Panel() && Panel()->isVisible());
    }
    void ClickOn(QWidget* AWidget)
    {
        ASSERT_TRUE(AWidget && AWidget->isVisible());
        QTest::mouseClick(AWidget, Qt::LeftButton, Qt::NoModifier, AWidget->rect().center());
        QApplication::processEvents();
    }
    // The tab of that index (0 texts, 1 pictures), clicked.
    void ChooseTab(int AIndex)
    {
        TKvTabButton* tab = Panel()->TabBar()->Items().value(AIndex);
        ClickOn(tab);
        ASSERT_EQ(Panel()->TabBar()->SelectedIndex(), AIndex);
    }

    QStringList FMessages;
};

TEST_F(AutoFitWindowTest, NamesFillTheSelectedLabelsAsOneStepThatUndoTakesBack)
{
    Select({"l1", "l2", "l3"});
    OpenPanel();
    // It opens under its tool bar button.
    const QPoint under = FillButton()->mapTo(W(), QPoint(0, FillButton()->height()));
    EXPECT_EQ(Panel()->pos(), under + QPoint(0, 6));
    EXPECT_TRUE(Panel()->TextFrame()->isEnabled());
    EXPECT_FALSE(Panel()->ImageFrame()->isEnabled());

    const QStringList men = Names("male");
    ASSERT_GE(men.size(), 3);
    const QString before = PageDom(Worker());
    CheckUndoRedo("names for three labels", [&] {
        ClickOn(Panel()->TextFrame()->PeopleNameRow());
        ASSERT_TRUE(Panel()->TextFrame()->PeopleBox()->isVisible());
        ClickOn(Panel()->TextFrame()->PeopleBox()->findChild<QPushButton*>(QStringLiteral("Btn_People0")));
    });
    // Undo and redo ran through the keys; the labels hold three different men's names.
    QSet<QString> given;
    for (const char* id : {"l1", "l2", "l3"}) {
        EXPECT_TRUE(men.contains(TextOf(id))) << TextOf(id).toStdString();
        given << TextOf(id);
    }
    EXPECT_EQ(given.size(), 3);
    EXPECT_FALSE(Panel()->TextFrame()->PeopleBox()->isVisible()) << "the choice closes its box";
    EXPECT_NE(before, PageDom(Worker()));
    EXPECT_TRUE(FMessages.isEmpty());
    SaveAndReopenEqual();
}

TEST_F(AutoFitWindowTest, PicturesFillTheImagesAndUndoGivesBackTheirPictureAndFit)
{
    Select({"i1", "i2"});
    OpenPanel();
    EXPECT_FALSE(Panel()->TextFrame()->isEnabled());
    EXPECT_TRUE(Panel()->ImageFrame()->isEnabled());
    ChooseTab(1);
    EXPECT_EQ(GetAppOption()->GetAutoFitData()->FitType, TAutoFitType::ftImage) << "the tab is remembered";
    ASSERT_FALSE(Panel()->ImageFrame()->CategoryItems().isEmpty());
    TAutoFitCategoryItem* people = Panel()->ImageFrame()->CategoryItems().first();
    CheckUndoRedo("pictures for two images", [&] { ClickOn(people); });
    const QString folder = QDir(GetAutoFitResourceDir()).filePath("image");
    const QString a = TextOf("i1"), b = TextOf("i2");
    EXPECT_TRUE(a.startsWith(folder)) << a.toStdString();
    EXPECT_NE(a, b) << "each picture once before a repeat";
    EXPECT_EQ(Com("i1")->GetComponentPropValue("FitMode").toString(), "fmFill");
    // Saved and opened again, the project carries the pictures themselves.
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    for (const auto& [id, file] : {std::pair{"i1", a}, std::pair{"i2", b}}) {
        const QString url = TextOf(id);
        EXPECT_TRUE(QFileInfo::exists(url)) << id;
        EXPECT_EQ(QImage(url).convertToFormat(QImage::Format_ARGB32), QImage(file).convertToFormat(QImage::Format_ARGB32)) << id;
        EXPECT_EQ(Com(id)->GetComponentPropValue("FitMode").toString(), "fmFill") << id;
    }
}

TEST_F(AutoFitWindowTest, TheViewsFollowTheSelectionAndTheLastTextKindDecidesParagraphs)
{
    OpenPanel();
    // A label and an image: both views.
    Select({"l1", "i1"});
    EXPECT_TRUE(Panel()->TextFrame()->isEnabled());
    EXPECT_TRUE(Panel()->ImageFrame()->isEnabled());
    // Nothing that takes data: neither, and an open box closes.
    ClickOn(Panel()->TextFrame()->DateRow());
    ASSERT_TRUE(Panel()->TextFrame()->DateBox()->isVisible());
    Select({"s"});
    EXPECT_FALSE(Panel()->TextFrame()->isEnabled());
    EXPECT_FALSE(Panel()->ImageFrame()->isEnabled());
    EXPECT_FALSE(Panel()->TextFrame()->DateBox()->isVisible());

    // Two labels under the text area: several paragraphs for all three. With every draw
    // its highest, the paragraphs are long: one is cut at the most, 400 letters; several
    // are made for the drawn length, 399.
    SetAutoFitRandom([](int ACount) { return ACount - 1; });
    const auto resetRandom = qScopeGuard([] { SetAutoFitRandom(nullptr); });
    Select({"l1", "l2", "area"});
    ClickOn(Panel()->TextFrame()->TextRow());
    TKvSpinBox* low = Panel()->TextFrame()->MinLengthBox();
    TKvSpinBox* high = Panel()->TextFrame()->MaxLengthBox();
    low->setValue(300);
    high->setValue(400);
    // Each entered length fills at once; OK fills again (here the same texts: no step).
    ClickOn(Panel()->TextFrame()->TextBox()->findChild<QPushButton*>(QStringLiteral("Btn_TextOk")));
    EXPECT_EQ(GetAppOption()->GetAutoFitData()->MinTextLength, 300) << "the lengths are kept";
    for (const char* id : {"l1", "l2", "area"})
        EXPECT_EQ(TextOf(id).size(), 399) << id;
    // A label last (the selection runs in layer order): one paragraph each.
    Select({"area", "top"});
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().last(), Com("top"));
    ClickOn(Panel()->TextFrame()->TextRow());
    ASSERT_TRUE(Panel()->TextFrame()->TextBox()->isVisible());
    ClickOn(Panel()->TextFrame()->TextBox()->findChild<QPushButton*>(QStringLiteral("Btn_TextOk")));
    for (const char* id : {"area", "top"})
        EXPECT_EQ(TextOf(id).size(), 400) << id;
    SetAutoFitRandom(nullptr);

    // The dates list: Enter on the chosen line fills and closes.
    Select({"l3"});
    ClickOn(Panel()->TextFrame()->DateRow());
    QListWidget* dates = Panel()->TextFrame()->DateList();
    ASSERT_GT(dates->count(), 0);
    EXPECT_EQ(dates->currentRow(), 0);
    dates->currentItem()->setSelected(true);
    const QString old = TextOf("l3");
    QTest::keyClick(dates, Qt::Key_Return);
    EXPECT_NE(TextOf("l3"), old);
    EXPECT_FALSE(Panel()->TextFrame()->DateBox()->isVisible());
    // Ctrl+Z in the page gives the old text back.
    Area()->viewport()->setFocus();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TextOf("l3"), old);

    // The e-mail row fills at once.
    ClickOn(Panel()->TextFrame()->EmailRow());
    EXPECT_TRUE(TextOf("l3").contains('@')) << TextOf("l3").toStdString();
}

TEST_F(AutoFitWindowTest, ThePanelDragsByItsTitleStaysReachableAndClosesByButtonOrCommand)
{
    OpenPanel();
    QWidget* title = Panel()->TitleBar();
    const auto drag = [&](const QPoint& ABy) {
        const QPoint from(40, 10);
        QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + ABy), title->mapToGlobal(QPointF(from + ABy)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(title, &move);
        QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, from + ABy);
    };
    const QRect form = W()->rect();
    // Far right and down: 20 pixels of it and its title stay inside.
    drag(QPoint(5000, 5000));
    EXPECT_EQ(Panel()->x(), form.right() - 20);
    EXPECT_EQ(Panel()->y(), form.bottom() - TFrame_AutoFitSetting::KTitleHeight);
    // Far left and up: its close button plus 20 inside, its top at 0.
    drag(QPoint(-10000, -10000));
    EXPECT_EQ(Panel()->x() + Panel()->width(), TFrame_AutoFitSetting::KCloseSize + 20);
    EXPECT_EQ(Panel()->y(), 0);
    EXPECT_TRUE(GetAppOption()->GetAutoFitData()->IsCustomPositon);
    EXPECT_EQ(GetAppOption()->GetAutoFitData()->LastPosition, QPointF(Panel()->pos()));

    // The close button hides it; the command shows it again, and hides it.
    ClickOn(Panel()->TextFrame()->PeopleNameRow());
    ClickOn(Panel()->CloseButton());
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_FALSE(Panel()->TextFrame()->PeopleBox()->isVisible());
    QTest::mouseClick(FillButton(), Qt::LeftButton);
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Panel()->pos(), GetAppOption()->GetAutoFitData()->LastPosition.toPoint()) << "where the user left it";
    QTest::mouseClick(FillButton(), Qt::LeftButton);
    EXPECT_FALSE(Panel()->isVisible());
    // Closing the project hides it.
    QTest::mouseClick(FillButton(), Qt::LeftButton);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    EXPECT_FALSE(Panel()->isVisible());
}

TEST_F(AutoFitWindowTest, ResourcesThatLackWhatWasAskedLeaveThePageAsItWasWithAMessage)
{
    // The user's resource folder lost a picture folder and holds a damaged picture.
    const QString image = QDir(GetAutoFitResourceDir()).filePath("image");
    TResourceCategory* pictures = TAutoFitCategorys::I().GetResourceCfg(TAutoFitType::ftImage);
    ASSERT_TRUE(pictures && !pictures->FItems.empty());
    const QString key = static_cast<TImageResourceChildCategory*>(pictures->FItems.front().get())->FCategory;
    ASSERT_TRUE(QDir(QDir(image).filePath(key)).removeRecursively());
    ASSERT_TRUE(QDir(QDir(image).filePath(key + "_e")).removeRecursively());
    QDir().mkpath(QDir(image).filePath(key));
    QFile broken(QDir(image).filePath(key + "/broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n damaged");
    broken.close();

    Select({"i1"});
    OpenPanel();
    ChooseTab(1);
    const QString before = PageDom(Worker());
    const int steps = Steps();
    ClickOn(Panel()->ImageFrame()->CategoryItems().first());
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(Steps(), steps) << "no empty step";
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages.first(), MessageTexts[msgAutoFitNoData]);

    // The next start finds the catalogue well and leaves the folder; a damaged catalogue
    // is replaced by the packaged one, and the pictures come back with it.
    QFile cfg(QDir(GetAutoFitResourceDir()).filePath("resource.cfg"));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write(R"({"version": 5, "categorys": {"ftText": 1}})");
    cfg.close();
    TAutoFitManager::I().ExtractResource(QStringLiteral(WIREFOLD_AUTOFIT_ARCHIVE), GetAutoFitResourceDir());
    TAutoFitManager::I().WaitForExtraction();
    EXPECT_EQ(TAutoFitManager::I().ResourceCount(), 2);
    TAutoFitImageResourceBuilder builder;
    EXPECT_GE(builder.Candidates(key).size(), 3);
}

namespace {

// A repeater of two cells, each a shape and a label that pair up across the cells.
QString RepeaterCell(int ACol)
{
    return QStringLiteral(
               R"(<control controlID="c%1" controlTypeID="RepeaterItem" x="%2" y="0" w="100" h="50" zOrder="%1" repeatID="RC">)"
               R"(<locked>True</locked><borderVisible>False</borderVisible><row>0</row><col>%1</col><groupChildrenDescriptors>)"
               R"(<control controlID="c%1s" controlTypeID="Shape" x="0" y="0" w="40" h="20" zOrder="0" repeatID="RS"/>)"
               R"(<control controlID="c%1l" controlTypeID="Label" x="50" y="10" w="40" h="20" zOrder="1" repeatID="RL"><text>c%1</text></control>)"
               R"(</groupChildrenDescriptors></control>)")
        .arg(ACol)
        .arg(ACol * 120);
}

class AutoFitRepeaterTest : public AutoFitWindowTest {
protected:
    QString Controls() const override
    {
        return QStringLiteral(R"(<control controlID="rep" controlTypeID="Repeater" x="100" y="100" w="220" h="50" zOrder="0">)"
                              R"(<borderVisible>False</borderVisible><itemWidth>100</itemWidth><itemHeight>50</itemHeight>)"
                              R"(<groupChildrenDescriptors>)")
               + RepeaterCell(0) + RepeaterCell(1) + QStringLiteral("</groupChildrenDescriptors></control>");
    }
    TWireComponent* LabelIn(int ACell) const
    {
        auto* rep = qobject_cast<TWireRepeater*>(Com(QStringLiteral("rep")));
        return TWireRepeater::FindByRepeatID(rep->Cells().at(ACell), QStringLiteral("RL"));
    }
};

} // namespace

TEST_F(AutoFitRepeaterTest, AFillInsideARepeaterCellFillsTheOtherCellsInTheSameStep)
{
    // Into the first cell, as the user goes: a double click, then a click on its label.
    DoubleClick({115, 110});
    Click({155, 120});
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems(), TWireComList{LabelIn(0)});
    OpenPanel();
    const QStringList women = Names("female");
    CheckUndoRedo("names in a repeater cell", [&] {
        ClickOn(Panel()->TextFrame()->PeopleNameRow());
        ClickOn(Panel()->TextFrame()->PeopleBox()->findChild<QPushButton*>(QStringLiteral("Btn_People1")));
    });
    // Each cell's label got a name of its own from the list.
    for (int cell : {0, 1}) {
        const QString text = LabelIn(cell)->GetComponentPropValue("Text").toString();
        EXPECT_TRUE(women.contains(text)) << cell << " " << text.toStdString();
    }
}

} // namespace
