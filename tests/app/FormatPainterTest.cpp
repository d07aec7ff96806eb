// The format painter on the shown window, driven by the user's clicks, drags and keys:
// the selected component's style goes onto a clicked component or onto every component a
// band takes, one undo step each; while it runs only undo and redo keep their keys.
#include "CanvasWindowFixture.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "editor/canvas/UFormatPainterLayer.h"
#include "support/PageDom.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace {

const QString kPainterControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Shape" x="20" y="100" w="80" h="30" zOrder="0"/>)"
    R"(<control controlID="b" controlTypeID="Shape" x="120" y="160" w="60" h="30" zOrder="1"/>)"
    R"(<control controlID="c" controlTypeID="Shape" x="40" y="300" w="60" h="30" zOrder="2"/>)"
    R"(<control controlID="d" controlTypeID="Shape" x="200" y="300" w="60" h="30" zOrder="3"/>)");

constexpr quint32 kRed = 0xFFFF0000u;

class FormatPainterTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kPainterControls);
        WidenForWholeToolbar();
        GetAppOption()->IsPromptUseFormatPainter = true;
        GetAppOption()->GetWorker()->IsSelectComIntersect = false;
        Com("a")->SetComponentPropValue(QStringLiteral("Color"), kRed);
    }
    TFormatPainterLayer* Layer() const { return W()->Parts().FormatPainterLayer; }
    quint32 ColorOf(const QString& AID) const
    {
        return Com(AID)->GetComponentPropValue(QStringLiteral("Color")).toUInt();
    }
    int Steps() const { return Worker()->GetUndoManager()->CurrentPage()->Header(); }
    TWireProjectTree* Tree() const
    {
        return dynamic_cast<TWireProjectTree*>(W()->Parts().ProjectManager->Display());
    }
    // The tool bar's button, with the prompt answered (and, when asked, not to come again).
    void StartPainter(bool ADontAskAgain = false)
    {
        auto* button = W()->Parts().ToolBar->findChild<QToolButton*>(QStringLiteral("Btn_formatPainter"));
        ASSERT_NE(button, nullptr);
        W()->UpdateActionStates();
        ASSERT_TRUE(button->isEnabled());
        if (GetAppOption()->IsPromptUseFormatPainter)
            testsupport::OnModal([ADontAskAgain](QDialog* ADialog) {
                if (ADontAskAgain)
                    if (auto* box = ADialog->findChild<QCheckBox*>(QStringLiteral("CheckBox")))
                        box->setChecked(true);
                if (auto* ok = ADialog->findChild<QAbstractButton*>(QStringLiteral("BtnOk")))
                    QTest::mouseClick(ok, Qt::LeftButton);
                else
                    ADialog->reject();
            });
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        // The desktop gives the window back its activation after the box.
        ActivateAnew(W());
        ASSERT_TRUE(Layer() && Layer()->IsOpen());
    }
    // A content point of the page in the painter's coordinates.
    QPoint OnLayer(const QPointF& AContent) const
    {
        return Layer()->mapFromGlobal(Area()->viewport()->mapToGlobal(ViewOf(AContent)));
    }
    void Band(const QPointF& AFrom, const QPointF& ATo, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QTest::mousePress(Layer(), Qt::LeftButton, AModifiers, OnLayer(AFrom));
        QTest::mouseMove(Layer(), OnLayer((AFrom + ATo) / 2));
        QTest::mouseMove(Layer(), OnLayer(ATo));
        QTest::mouseRelease(Layer(), Qt::LeftButton, AModifiers, OnLayer(ATo));
        QApplication::processEvents();
    }
    void PaintClick(const QPointF& AContent, Qt::MouseButton AButton = Qt::LeftButton)
    {
        QTest::mouseClick(Layer(), AButton, Qt::NoModifier, OnLayer(AContent));
        QApplication::processEvents();
    }
    void KeyOnLayer(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        // The window's commands follow the page when its event loop waits, as between keys.
        QEventLoop idle;
        QTimer::singleShot(5, &idle, &QEventLoop::quit);
        idle.exec();
        QTest::keyClick(Layer(), AKey, AModifiers);
        QApplication::processEvents();
    }
};

TEST_F(FormatPainterTest, ABandPaintsTheSourcesStyleInOneStepUndoneRedoneAndSaved)
{
    W()->UpdateActionStates();
    EXPECT_FALSE(W()->Action("Act_FormatPainter")->isEnabled()) << "nothing selected";
    Click({60, 115}); // a
    const QString before = PageDom(Worker());
    const int steps = Steps();
    StartPainter();

    // Only undo and redo keep their keys; the page tree stands still.
    EXPECT_TRUE(W()->Action("Act_CopyCom")->shortcut().isEmpty());
    EXPECT_TRUE(W()->Action("Act_DeleteCom")->shortcut().isEmpty());
    EXPECT_FALSE(W()->Action("Act_Undo")->shortcut().isEmpty());
    ASSERT_NE(Tree(), nullptr);
    EXPECT_FALSE(Tree()->IsFunctionEnabled());
    KeyOnLayer(Qt::Key_Delete);
    EXPECT_EQ(Root()->Count(), 4) << "Del does nothing while painting";

    // A band from empty page over a (the source) and b: b takes the style, a is skipped.
    QTest::mousePress(Layer(), Qt::LeftButton, Qt::NoModifier, OnLayer({10, 90}));
    QTest::mouseMove(Layer(), OnLayer({190, 200}));
    EXPECT_TRUE(Layer()->IsSelecting());
    EXPECT_TRUE(Com("b")->IsInMultiSelectScope()) << "the band shows what it takes";
    EXPECT_FALSE(Com("c")->IsInMultiSelectScope());
    QTest::mouseRelease(Layer(), Qt::LeftButton, Qt::NoModifier, OnLayer({190, 200}));
    QApplication::processEvents();
    EXPECT_FALSE(Com("b")->IsInMultiSelectScope());
    EXPECT_EQ(ColorOf("b"), kRed);
    EXPECT_NE(ColorOf("c"), kRed);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Com("b")->Width(), 60) << "only style properties travel";
    const QString painted = PageDom(Worker());

    KeyOnLayer(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "") << "Ctrl+Z";
    KeyOnLayer(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(painted, PageDom(Worker())).toStdString(), "") << "Ctrl+Y";
    EXPECT_TRUE(Layer()->IsOpen()) << "the painter stays open";

    // A click on a component paints it alone.
    PaintClick({70, 315}); // c
    EXPECT_EQ(ColorOf("c"), kRed);
    EXPECT_NE(ColorOf("d"), kRed);
    EXPECT_EQ(Steps(), steps + 2);

    // Escape ends it: the keys and the page tree are back.
    KeyOnLayer(Qt::Key_Escape);
    EXPECT_FALSE(Layer()->IsOpen());
    EXPECT_FALSE(Layer()->isVisible());
    EXPECT_TRUE(Tree()->IsFunctionEnabled());
    EXPECT_EQ(W()->Action("Act_CopyCom")->shortcut(), QKeySequence(QKeySequence::fromString("Ctrl+C")));
    EXPECT_EQ(W()->Action("Act_DeleteCom")->shortcut(), QKeySequence(QKeySequence::fromString("Del")));

    ASSERT_NO_FATAL_FAILURE(SaveAndReopenEqual());
    EXPECT_EQ(ColorOf("b"), kRed);
    EXPECT_EQ(ColorOf("c"), kRed);
}

TEST_F(FormatPainterTest, WithoutOneSourceOrOnTheSourceNothingChangesAndThePainterStays)
{
    // All selected: no source.
    Key(Qt::Key_A, Qt::ControlModifier);
    const QString page = PageDom(Worker());
    const int steps = Steps();
    // The command wants one component; with several it is off.
    W()->UpdateActionStates();
    EXPECT_FALSE(W()->Action("Act_FormatPainter")->isEnabled());
    Key(Qt::Key_Escape);
    Click({60, 115});
    StartPainter();
    Root()->SelAll(); // the selection changes under the painter: no single source any more
    PaintClick({150, 175});
    Band({10, 280}, {300, 340});
    EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(Layer()->IsOpen());

    Root()->SelOneItem(Com("a"));
    PaintClick({60, 115}); // the source itself
    Band({5, 400}, {8, 420}); // over no component
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(Layer()->IsOpen());
}

TEST_F(FormatPainterTest, AltInvertsTouchAndEnclose)
{
    Click({60, 115});
    StartPainter();
    // From empty page into the middle of b and c: touching only.
    Band({110, 150}, {150, 175});
    EXPECT_NE(ColorOf("b"), kRed) << "enclosing is the rule";
    Band({110, 150}, {150, 175}, Qt::AltModifier);
    EXPECT_EQ(ColorOf("b"), kRed) << "Alt: touching is enough";
    GetAppOption()->GetWorker()->IsSelectComIntersect = true;
    Band({30, 290}, {50, 310}, Qt::AltModifier);
    EXPECT_NE(ColorOf("c"), kRed) << "the option on and Alt: enclosing again";
    Band({30, 290}, {50, 310});
    EXPECT_EQ(ColorOf("c"), kRed);
}

TEST_F(FormatPainterTest, ARightClickAClickOffTheCanvasOrResizingTheWindowEndsIt)
{
    struct Row {
        const char* Name;
        std::function<void()> Press;
    };
    const Row rows[] = {
        {"right click on a component", [this] { PaintClick({150, 175}, Qt::RightButton); }},
        {"left click on the tool bar",
         [this] {
             const QPoint p = Layer()->mapFromGlobal(W()->Parts().ToolBar->mapToGlobal(QPoint(300, 10)));
             QTest::mouseClick(Layer(), Qt::LeftButton, Qt::NoModifier, p);
         }},
        {"the window resized", [this] { W()->resize(W()->size() + QSize(40, 20)); }},
    };
    Click({60, 115});
    bool ask = false;
    for (const Row& row : rows) {
        Root()->SelOneItem(Com("a"));
        StartPainter(!ask); // the first time the box is told not to come again
        ask = true;
        EXPECT_FALSE(GetAppOption()->IsPromptUseFormatPainter) << row.Name;
        const QString page = PageDom(Worker());
        row.Press();
        QApplication::processEvents();
        EXPECT_FALSE(Layer()->IsOpen()) << row.Name;
        EXPECT_TRUE(Tree()->IsFunctionEnabled()) << row.Name;
        EXPECT_FALSE(W()->Action("Act_CopyCom")->shortcut().isEmpty()) << row.Name;
        EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "") << row.Name;
    }
}

TEST_F(FormatPainterTest, ScrollingWithTheMirrorBarsKeepsThePositionAfterClosing)
{
    Click({60, 115});
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Equal, Qt::ControlModifier);
    QScrollBar* canvasBar = Area()->verticalScrollBar();
    ASSERT_TRUE(canvasBar->isVisible()) << "zoomed in, the page scrolls";
    StartPainter();
    QScrollBar* mirror = Layer()->VScrollBar();
    ASSERT_TRUE(mirror->isVisible());
    EXPECT_EQ(mirror->geometry(),
              QRect(Layer()->mapFromGlobal(canvasBar->mapToGlobal(QPoint(0, 0))), canvasBar->size()))
        << "the mirror lies over the canvas's bar";
    const int start = canvasBar->value();
    // The mirror's arrow, clicked a few times, and the wheel over the page.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(mirror, Qt::LeftButton, Qt::NoModifier, QPoint(mirror->width() / 2, mirror->height() - 4));
    QApplication::processEvents();
    EXPECT_GT(canvasBar->value(), start) << "the canvas follows the mirror";
    const int afterArrows = canvasBar->value();
    const QPointF at = OnLayer({60, 115});
    QWheelEvent wheel(at, Layer()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Layer(), &wheel);
    EXPECT_EQ(mirror->value(), afterArrows + 60) << "half the wheel's delta";
    const int position = mirror->value();
    PaintClick({5, 5}, Qt::RightButton);
    ASSERT_FALSE(Layer()->IsOpen());
    EXPECT_EQ(canvasBar->value(), position);
}

} // namespace
